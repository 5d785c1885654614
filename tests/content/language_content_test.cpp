// misc/lang/<code>.txt: the four translations, read from the data pack by the program's own
// localisation. Every file must translate every text of ui_texts.txt (the list of English texts the
// user interface passes to the lookup), keep each text's format specifiers in order, and use only
// characters of the glyph ranges the user interface bakes (Latin-1 and Latin Extended-A).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/data_ifstream.h"
#include "app/localisation.h"
#include "content_test_util.h"

using namespace content_test;

namespace {

const char* const kTranslatedCodes[] = {"cs", "de", "pl", "fr"};

// The English keys of ui_texts.txt, unescaped like the language files' keys.
std::vector<std::string> uiTexts() {
    std::ifstream in(kContentDir + "/../tests/content/ui_texts.txt", std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        line = trimLangText(line);
        if (line.empty() || line[0] == '#') continue;
        out.push_back(unescapeLangText(line));
    }
    return out;
}

std::string langPath(const std::string& code) { return "misc/lang/" + code + ".txt"; }

// The lines of a language file that are neither empty nor comments.
int entryLines(const std::string& code) {
    const std::vector<char> bytes = packBytes(langPath(code));
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    int count = 0;
    std::string line;
    while (std::getline(in, line)) {
        line = trimLangText(line);
        if (!line.empty() && line[0] != '#') ++count;
    }
    return count;
}

std::vector<std::pair<std::string, std::string>> entries(const std::string& code) {
    DataIfstream in("./" + langPath(code));
    if (!in.opened) return {};
    return parseLanguageFile(in);
}

// printf conversions in order, "%%" included: flags, width, precision, length, conversion.
std::vector<std::string> formatSpecifiers(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0").find(text[j]) != std::string::npos) ++j;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*')) ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*')) ++j;
        }
        while (j < text.size() && std::string("hlLqjzt").find(text[j]) != std::string::npos) ++j;
        // A '%' that ends the text or has no conversion letter is kept as it stands, so a lone
        // '%' in one text and not the other still differs.
        const size_t end = j < text.size() ? j + 1 : j;
        out.push_back(text.substr(i, end - i));
        i = end - 1;
    }
    return out;
}

// Decodes UTF-8; false on any malformed or overlong sequence.
bool decodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra]) return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

// The glyphs the user interface bakes: printable Latin-1 and Latin Extended-A; LF breaks a line.
bool inBakedRanges(char32_t cp) {
    if (cp == U'\n') return true;
    return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0x17F);
}

class LanguageContent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(usePack());
        resetLocalisationForTests();
    }
    void TearDown() override { resetLocalisationForTests(); }
};

}  // namespace

TEST_F(LanguageContent, UiTextListIsUsable) {
    const std::vector<std::string> texts = uiTexts();
    ASSERT_GT(texts.size(), 200u);
    std::set<std::string> seen;
    for (const std::string& text : texts) {
        EXPECT_TRUE(seen.insert(text).second) << "listed twice: " << text;
        EXPECT_EQ(text.find("##"), std::string::npos) << "identity suffix in a key: " << text;
    }
}

TEST_F(LanguageContent, EveryFileIsPackedAndEveryLineParses) {
    for (const char* code : kTranslatedCodes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(packHas(langPath(code)));
        const auto pairs = entries(code);
        ASSERT_FALSE(pairs.empty());
        // The reader skips a malformed line silently; here every entry line must give a pair.
        EXPECT_EQ(static_cast<int>(pairs.size()), entryLines(code));
        std::set<std::string> keys;
        for (const auto& [key, value] : pairs) EXPECT_TRUE(keys.insert(key).second) << "duplicate key: " << key;
    }
}

TEST_F(LanguageContent, EveryFileTranslatesExactlyTheUiTexts) {
    const std::vector<std::string> texts = uiTexts();
    const std::set<std::string> listed(texts.begin(), texts.end());
    for (const char* code : kTranslatedCodes) {
        SCOPED_TRACE(code);
        resetLocalisationForTests();
        ASSERT_TRUE(setLanguage(code));
        for (const std::string& text : texts) {
            // tr hands back the very pointer it was given when the language has no entry.
            EXPECT_NE(tr(text.c_str()), text.c_str()) << "untranslated: " << text;
        }
        for (const auto& [key, value] : entries(code))
            EXPECT_TRUE(listed.count(key)) << "not a user-interface text: " << key;
    }
}

TEST_F(LanguageContent, TranslationsKeepTheFormatSpecifiersInOrder) {
    for (const char* code : kTranslatedCodes) {
        SCOPED_TRACE(code);
        for (const auto& [key, value] : entries(code))
            EXPECT_EQ(formatSpecifiers(value), formatSpecifiers(key)) << key << " -> " << value;
    }
}

TEST_F(LanguageContent, TranslationsUseOnlyBakedGlyphs) {
    for (const char* code : kTranslatedCodes) {
        SCOPED_TRACE(code);
        for (const auto& [key, value] : entries(code)) {
            std::vector<char32_t> points;
            ASSERT_TRUE(decodeUtf8(value, points)) << "not UTF-8: " << key;
            for (char32_t cp : points)
                EXPECT_TRUE(inBakedRanges(cp)) << key << " -> " << value << ": U+" << std::hex
                                               << static_cast<unsigned>(cp);
        }
    }
}

TEST(LanguageFormatSpecifiers, AreFoundInOrder) {
    struct Case {
        const char* text;
        std::vector<std::string> specifiers;
    };
    const Case cases[] = {
        {"Mode %d", {"%d"}},
        {"%+d%%", {"%+d", "%%"}},
        {"gusts %.1f", {"%.1f"}},
        {"%02d:%04.1f", {"%02d", "%04.1f"}},
        {"Connected - airfield: %s - %d other pilot(s) visible", {"%s", "%d"}},
        {"%.0f %", {"%.0f", "%"}},
        {"no specifiers", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(formatSpecifiers(c.text), c.specifiers) << c.text;
}
