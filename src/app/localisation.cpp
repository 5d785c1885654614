#include "app/localisation.h"

#include "app/data_ifstream.h"

#include <SDL_locale.h>
#include <SDL_stdinc.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int kLanguageCount = 5;

// The loaded texts of one language. Every key and text handed out lives in the pool, whose strings
// never move (a deque keeps its elements in place as it grows).
struct LanguageTexts {
    std::deque<std::string> pool;
    std::unordered_map<std::string_view, const char*> texts;  // English -> translation
    std::unordered_map<std::string_view, const char*> cache;  // composed request -> composed answer

    const std::string& store(std::string text) {
        pool.push_back(std::move(text));
        return pool.back();
    }
};

struct LocalisationModule {
    // Filled once per code and kept until exit: switching back reuses a table and its cache.
    std::map<std::string, std::unique_ptr<LanguageTexts>> tables;
    // Null while English is active. Published only after its texts are complete, so a plain tr
    // on another thread reads a finished table.
    std::atomic<LanguageTexts*> current{nullptr};
    std::atomic<int> currentIndex{0};  // into languageCodes()
    std::unique_ptr<LanguageTexts> trIdEnglish;  // trId's own cache while English is active
    std::string trIdKey;                         // reused so a cached trId does not allocate
};

LocalisationModule g;

// The five codes, as strings that never change, so currentLanguage can hand out a reference that
// any thread may read while the main thread switches languages.
const std::string* languageCodes() {
    static const std::string codes[kLanguageCount] = {"en", "cs", "de", "pl", "fr"};
    return codes;
}

int languageIndex(const std::string& code) {
    const std::string* codes = languageCodes();
    for (int i = 0; i < kLanguageCount; ++i)
        if (codes[i] == code) return i;
    return -1;
}

void fillTexts(LanguageTexts& table, std::istream& in, const std::string& path) {
    std::vector<std::string> dropped;
    for (auto& [key, value] : parseLanguageFile(in, &dropped)) {
        const std::string& k = table.store(std::move(key));
        const std::string& v = table.store(std::move(value));
        table.texts[std::string_view(k)] = v.c_str();
    }
    for (const std::string& key : dropped) {
        std::printf("%s: the translation of \"%s\" is not used: its %%-conversions differ from the English text's\n",
                    path.c_str(), key.c_str());
    }
    if (!dropped.empty()) std::fflush(stdout);
}

void loadLanguageFile(LanguageTexts& table, const std::string& code) {
    const std::string path = "misc/lang/" + code + ".txt";
    DataIfstream in("./" + path);
    if (!in.opened) return;  // a missing file leaves the language without texts, silently
    fillTexts(table, in, path);
}

}  // namespace

std::string trimLangText(const std::string& text) {
    const char* space = " \t\r\n";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::string unescapeLangText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

std::string formatConversions(std::string_view text) {
    std::string kinds;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        std::string kind;
        // An argument number ("%1$d") reorders the arguments: its own kind, never equal to a plain one.
        std::size_t digits = j;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        if (digits > j && digits < text.size() && text[digits] == '$') {
            kind += '$';
            j = digits + 1;
        }
        while (j < text.size() && std::strchr("-+ #0'I", text[j])) ++j;
        // A width or precision of three digits or more is a kind of its own: no text of ours needs
        // one, and "%999999999d" keeps snprintf busy for seconds.
        auto widthOrPrecision = [&] {
            if (j < text.size() && text[j] == '*') {
                kinds += "d,";  // a '*' takes an int argument of its own
                ++j;
            }
            const std::size_t first = j;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            if (j - first > 2 && kind.find('w') == std::string::npos) kind += 'w';
        };
        widthOrPrecision();
        if (j < text.size() && text[j] == '.') {
            ++j;
            widthOrPrecision();
        }
        while (j < text.size() && std::strchr("hlLqjzt", text[j])) kind += text[j++];
        if (j >= text.size()) {
            kinds += "?,";  // a '%' the text ends in
            break;
        }
        const char c = text[j];
        if (std::strchr("diouxX", c)) kind += 'd';
        else if (std::strchr("fFeEgGaA", c)) kind += 'f';
        else if (std::strchr("cspnm", c)) kind += c;
        else kind += std::string("?") + c;
        kinds += kind + ',';
        i = j;
    }
    return kinds;
}

std::vector<std::pair<std::string, std::string>> parseLanguageFile(std::istream& in,
                                                                   std::vector<std::string>* droppedKeys) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        line = trimLangText(line);
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        std::string key = unescapeLangText(trimLangText(line.substr(0, eq)));
        std::string value = unescapeLangText(trimLangText(line.substr(eq + 3)));
        if (key.empty() || value.empty()) continue;
        // The translation is used as a printf format with the key's arguments.
        if (formatConversions(key) != formatConversions(value)) {
            if (droppedKeys) droppedKeys->push_back(std::move(key));
            continue;
        }
        entries.emplace_back(std::move(key), std::move(value));
    }
    return entries;
}

const char* tr(const char* english) {
    LanguageTexts* table = g.current.load(std::memory_order_acquire);
    if (!table) return english;
    if (!english || !*english) return english;

    std::string_view text(english);
    std::size_t mark = text.find("##");
    if (mark == std::string_view::npos) {
        auto it = table->texts.find(text);
        return it != table->texts.end() ? it->second : english;
    }
    if (mark == 0) return english;
    auto cached = table->cache.find(text);
    if (cached != table->cache.end()) return cached->second;
    auto it = table->texts.find(text.substr(0, mark));
    if (it == table->texts.end()) return english;
    const std::string& key = table->store(std::string(text));
    const std::string& answer = table->store(std::string(it->second) + std::string(text.substr(mark)));
    table->cache[std::string_view(key)] = answer.c_str();
    return answer.c_str();
}

const char* trId(const char* english) {
    if (!english) return nullptr;
    LanguageTexts* table = g.current.load(std::memory_order_acquire);
    if (!table) {
        if (!g.trIdEnglish) g.trIdEnglish = std::make_unique<LanguageTexts>();
        table = g.trIdEnglish.get();
    }
    g.trIdKey.assign("###");
    g.trIdKey.append(english);
    auto cached = table->cache.find(std::string_view(g.trIdKey));
    if (cached != table->cache.end()) return cached->second;
    const std::string& key = table->store(g.trIdKey);
    const std::string& answer = table->store(std::string(tr(english)) + key);
    table->cache[std::string_view(key)] = answer.c_str();
    return answer.c_str();
}

bool setLanguage(const std::string& code) {
    int index = languageIndex(code);
    if (index > 0) {
        auto& slot = g.tables[code];
        if (!slot) {
            slot = std::make_unique<LanguageTexts>();
            loadLanguageFile(*slot, code);
        }
        g.current.store(slot.get(), std::memory_order_release);
        g.currentIndex.store(index);
        return true;
    }
    g.current.store(nullptr, std::memory_order_release);
    g.currentIndex.store(0);
    return index == 0;
}

std::string pickLanguageForLocales(const std::vector<std::pair<std::string, std::string>>& locales) {
    for (const auto& locale : locales)
        if (languageIndex(locale.first) >= 0) return locale.first;
    return "en";
}

std::string systemLanguage() {
    std::vector<std::pair<std::string, std::string>> locales;
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        for (const SDL_Locale* l = list; l->language; ++l)
            locales.emplace_back(l->language, l->country ? l->country : "");
        SDL_free(list);
    }
    return pickLanguageForLocales(locales);
}

const std::string& currentLanguage() {
    return languageCodes()[g.currentIndex.load()];
}

const std::vector<LanguageInfo>& languageTable() {
    static const std::vector<LanguageInfo> table = {
        {"en", "English", "English", "Welcome to Halvex Air", "Choose your language",
         "You can change it any time in App > Language"},
        {"cs", "Čeština", "Czech", "Vítejte v Halvex Air", "Vyberte si jazyk",
         "Změnit ho můžete kdykoli v Aplikace > Jazyk"},
        {"de", "Deutsch", "German", "Willkommen bei Halvex Air", "Wählen Sie Ihre Sprache",
         "Sie können sie jederzeit unter App > Sprache ändern"},
        {"pl", "Polski", "Polish", "Witamy w Halvex Air", "Wybierz swój język",
         "Możesz go zmienić w każdej chwili w Aplikacja > Język"},
        {"fr", "Français", "French", "Bienvenue dans Halvex Air", "Choisissez votre langue",
         "Vous pouvez la changer à tout moment dans App > Langue"},
    };
    return table;
}

void resetLocalisationForTests() {
    g.current.store(nullptr);
    g.currentIndex.store(0);
    g.tables.clear();
    g.trIdEnglish.reset();
}
