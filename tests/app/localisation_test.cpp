/*
 * Tests the localisation module: the fixed language table, the trim and unescape helpers, the
 * language-file parser and its check of printf conversions, the choice of a language from a locale
 * list, and the lookups tr and trId. Fixture tests write language files into a scratch folder and
 * select a language with setLanguage, which reads a language's file only once. tr returns the
 * translated text with any '##' suffix kept, or returns the caller's own pointer when there is
 * nothing to translate. The module is reset before and after each fixture test, so one test's
 * language cannot leak into another.
 */
#include "app/localisation.h"

#include "app/data_pack.h"
#include "support/loose_content.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Feeds the text to parseLanguageFile through a stream and passes no list for dropped keys.
Entries parse(const std::string& text) {
    std::istringstream in(text);
    return parseLanguageFile(in);
}

// Runs with the working folder in a scratch folder holding the given language files, so they are
// read as loose files (no pack there); English and no tables before and after.
class LanguageFiles : public testing::Test {
protected:
    // Resetting on both sides keeps a language chosen here out of later tests, even when a test
    // ends early through a failed ASSERT.
    void SetUp() override { resetLocalisationForTests(); }
    void TearDown() override { resetLocalisationForTests(); }
    // The file goes to misc/lang/<code>.txt under the scratch folder, the same path that appears
    // in the parser's report further down.
    void writeLanguage(const std::string& code, const std::string& text) {
        halvex::test::writeFileBytes(dir / ("misc/lang/" + code + ".txt"), text);
    }
    halvex::test::LooseContentDir dir;
};

}  // namespace

// Later tests index the table by position, so the order en, cs, de, pl, fr matters.
TEST(LanguageTable, FiveLanguagesInListOrder) {
    const auto& table = languageTable();
    ASSERT_EQ(table.size(), 5u);
    const char* codes[] = {"en", "cs", "de", "pl", "fr"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table[i].code, codes[i]);
    EXPECT_EQ(table[0].hintText, "You can change it any time in App > Language");
    EXPECT_EQ(table[1].nativeName, "Čeština");
    EXPECT_EQ(table[2].englishName, "German");
    EXPECT_EQ(table[3].chooseText, "Wybierz swój język");
    EXPECT_EQ(table[4].welcomeText, "Bienvenue dans Halvex Air");
    EXPECT_EQ(table[1].welcomeText, "Vítejte v Halvex Air");
}

// Trimming removes only the outer blanks and never unescapes. Unescaping keeps the blanks and
// turns backslash-n, backslash-t and a doubled backslash into a line feed, a tab and one
// backslash. Before any other character the backslash is dropped, so backslash-q gives q. A lone
// backslash at the end is kept.
TEST(LanguageText, TrimAndUnescape) {
    struct Case {
        std::string in, trimmed, unescaped;
    } cases[] = {
        {"  a b \t\r\n", "a b", "  a b \t\r\n"},
        {"", "", ""},
        {" \t ", "", " \t "},
        {"line\\nbreak", "line\\nbreak", "line\nbreak"},
        {"tab\\there", "tab\\there", "tab\there"},
        {"\\\\ and \\= and \\q", "\\\\ and \\= and \\q", "\\ and = and q"},
        {"ends\\", "ends\\", "ends\\"},
        {"\\", "\\", "\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimLangText(c.in), c.trimmed) << c.in;
        EXPECT_EQ(unescapeLangText(c.in), c.unescaped) << c.in;
    }
}

TEST(LanguageFile, ParsesEntriesAndSkipsTheRest) {
    // A byte-order mark is skipped at the start of the first line and also at the start of a later
    // line. Lines starting with '#', even indented, are comments, and carriage returns before the
    // line feed are ignored.
    Entries e = parse(
        "\xEF\xBB\xBFSettings = Einstellungen\r\n"
        "# Settings = Kommentar\n"
        "   # indented comment = x\n"
        "\n"
        "Save =  Speichern \n"
        "Open=Offnen\n"
        "Close =Schliessen\n"
        "no separator at all\n"
        " = no key\n"
        "No value = \n"
        "Two\\nLines = Zwei\\nZeilen\\tTab\n"
        "a = b = c\n"
        "\xEF\xBB\xBFQuit = Beenden");
    // 'Open=Offnen' and 'Close =Schliessen' are missing because the separator needs a blank on
    // each side. Only the first separator splits the line, so 'a = b = c' gives the value 'b = c'.
    // Lines with an empty key or an empty value are dropped.
    Entries expected = {{"Settings", "Einstellungen"}, {"Save", "Speichern"}, {"Two\nLines", "Zwei\nZeilen\tTab"},
                        {"a", "b = c"}, {"Quit", "Beenden"}};
    EXPECT_EQ(e, expected);
}

// Random bytes weighted toward line feeds, backslashes, blanks and '='. Neither the whole text nor
// any prefix may crash the parser or yield an empty key or value.
TEST(LanguageFile, AnyBytesParseWithoutHarm) {
    std::string bytes;
    unsigned seed = 7;
    for (int i = 0; i < 20000; ++i) {
        // A linear congruential step with a fixed seed, so every run parses the same bytes.
        seed = seed * 1103515245u + 12345u;
        int pick = (seed >> 16) % 8;
        bytes += pick == 0 ? '\n' : pick == 1 ? '\\' : pick == 2 ? ' ' : pick == 3 ? '=' : static_cast<char>(seed >> 8);
    }
    // Cuts at 0, 1, 5000 and the full length cover empty input and texts that end at arbitrary
    // points.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(5000), bytes.size()}) {
        Entries e = parse(bytes.substr(0, cut));
        for (const auto& [k, v] : e) {
            EXPECT_FALSE(k.empty());
            EXPECT_FALSE(v.empty());
        }
    }
}

// A translation is kept only if its printf conversions match the key's in kind and order.
// Otherwise no entry is made and the key goes to the dropped list. Widths and precisions of up to
// two digits pass; '*', positional '$' numbers, a type-changing length modifier such as L or l,
// and a trailing '%' are refused.
TEST(LanguageFile, TranslationsWhoseConversionsDifferAreDropped) {
    struct Case {
        const char* line;
        bool kept;
    } cases[] = {
        {"%d FPS = %d FPS", true},
        {"%d FPS = %i BpS", true},                      // same argument kinds
        {"%d FPS = %d FPS %n%n%n", false},              // extra conversions writing through pointers
        {"%d FPS = %s FPS", false},                     // another kind
        {"%d FPS = FPS", false},                        // one missing
        {"%s - %s. Stop = %s - %s. Halt", true},
        {"%s - %d. Stop = %d - %s. Halt", false},       // order swapped
        {"%s - %d. Stop = %2$d - %1$s. Halt", false},   // argument numbers
        {"gusts %.1f = Böen %.1f", true},
        {"gusts %.1f = Böen %5.2f", true},
        {"gusts %.1f = Böen %.1Lf", false},             // long double
        {"gusts %.1f = Böen %.*f", false},              // a '*' takes an int of its own
        {"%d FPS = %99d FPS", true},                    // two digits of width are enough for us
        {"%d FPS = %999999999d FPS", false},            // a width that keeps snprintf busy for seconds
        {"gusts %.1f = Böen %.999999999f", false},      // so does a precision
        {"gusts %.1f = Böen %100.1f", false},
        {"100%% sure = 100%% sicher", true},
        {"100%% sure = 100% sicher", false},            // "% s" is a string conversion
        {"Mode %d = Modus %d %", false},                // a '%' at the very end
        {"Mode %d = Modus %ld", false},
        {"Plain = Ganz %s", false},
        {"Plain = Ganz", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> dropped;
        std::istringstream in(c.line);
        const Entries e = parseLanguageFile(in, &dropped);
        EXPECT_EQ(e.size(), c.kept ? 1u : 0u) << c.line;
        EXPECT_EQ(dropped.size(), c.kept ? 0u : 1u) << c.line;
        if (!dropped.empty()) {
            // A dropped entry is reported by its key, which is the text before ' = '.
            EXPECT_EQ(dropped[0], std::string(c.line).substr(0, std::string(c.line).find(" = ")));
        }
    }
    // There is one comma-ended tag per consumed argument. %% takes none, %.*f yields d for the
    // star's int and then f, %lu is tagged ld, and %c and %p keep their letters.
    EXPECT_EQ(formatConversions("%d x %s %% %.*f %lu %c %p"), "d,s,d,f,ld,c,p,");
}

// pickLanguageForLocales returns the first locale whose language code is in the table and ignores
// the region. Matching is case-sensitive, so 'DE' is passed over for 'fr'. An empty list or a list
// with no match gives en.
TEST(SystemLanguage, FirstKnownLanguageOfTheLocaleList) {
    using Locales = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        Locales locales;
        std::string expected;
    } cases[] = {
        {{{"en", "GB"}, {"cs", ""}}, "en"},
        {{{"de", "AT"}}, "de"},
        {{{"pt", ""}}, "en"},
        {{{"pt", "BR"}, {"pl", "PL"}, {"fr", ""}}, "pl"},
        {{{"DE", ""}, {"fr", "CA"}}, "fr"},
        {{}, "en"},
    };
    for (const Case& c : cases) EXPECT_EQ(pickLanguageForLocales(c.locales), c.expected);
    // systemLanguage depends on the machine, so only its result set is checked.
    std::string system = systemLanguage();
    EXPECT_TRUE(system == "en" || system == "cs" || system == "de" || system == "pl" || system == "fr") << system;
}

// tr translates the text before the first '##' and appends the rest unchanged, whether it is '##'
// or '###'. trId appends '###' plus the whole English text, so the identifier part is the same in
// every language.
TEST_F(LanguageFiles, TranslatesWithIdentitySuffixes) {
    writeLanguage("de", "Settings = Einstellungen\n");
    ASSERT_TRUE(setLanguage("de"));
    EXPECT_EQ(currentLanguage(), "de");
    EXPECT_STREQ(tr("Settings"), "Einstellungen");
    EXPECT_STREQ(tr("Settings##page"), "Einstellungen##page");
    EXPECT_STREQ(tr("Settings###page"), "Einstellungen###page");
    EXPECT_STREQ(tr("##page"), "##page");
    // An unknown text still gets the '###' suffix: 'Unknown###Unknown'.
    EXPECT_STREQ(trId("Settings"), "Einstellungen###Settings");
    EXPECT_STREQ(trId("Unknown"), "Unknown###Unknown");
    EXPECT_STREQ(trId("Settings##x"), "Einstellungen##x###Settings##x");
    // Answers are stable: the same request returns the same stored text.
    EXPECT_EQ(tr("Settings##page"), tr("Settings##page"));
    EXPECT_EQ(trId("Settings"), trId("Settings"));
}

// Pointers are compared by address. When nothing is translated, tr hands back the very pointer it
// was given, both in English and for texts the German file lacks. Null comes back as null.
TEST_F(LanguageFiles, UntranslatedTextsReturnTheCallersPointer) {
    writeLanguage("de", "Settings = Einstellungen\n");
    const char* texts[] = {"Missing", "Missing##id", "", "##only", "Settings"};
    for (const char* t : texts) EXPECT_EQ(tr(t), t) << "English: " << t;
    EXPECT_EQ(tr(nullptr), nullptr);
    ASSERT_TRUE(setLanguage("de"));
    // texts[4] is left out here because 'Settings' is translated once German is active.
    for (const char* t : {texts[0], texts[1], texts[2], texts[3]}) EXPECT_EQ(tr(t), t) << "German: " << t;
    EXPECT_EQ(tr(nullptr), nullptr);
}

// A failed setLanguage falls back to English, not to the language that was active before. An
// unknown code and a wrong-case code both fail.
TEST_F(LanguageFiles, SelectingLanguages) {
    writeLanguage("de", "Save = Speichern\n");
    writeLanguage("cs", "Save = Uložit\n");
    EXPECT_EQ(currentLanguage(), "en");
    ASSERT_TRUE(setLanguage("de"));
    const char* german = tr("Save");
    const char* germanId = trId("Save");
    EXPECT_STREQ(german, "Speichern");

    EXPECT_FALSE(setLanguage("xx"));
    EXPECT_EQ(currentLanguage(), "en");
    EXPECT_STREQ(tr("Save"), "Save");
    EXPECT_FALSE(setLanguage("DE"));
    EXPECT_EQ(currentLanguage(), "en");

    ASSERT_TRUE(setLanguage("cs"));
    EXPECT_STREQ(tr("Save"), "Uložit");
    EXPECT_STREQ(trId("Save"), "Uložit###Save");
    EXPECT_TRUE(setLanguage("en"));
    EXPECT_EQ(currentLanguage(), "en");
    EXPECT_STREQ(trId("Save"), "Save###Save");

    // Earlier answers stay valid, and the file is read once: a changed file is not re-read.
    writeLanguage("de", "Save = Sichern\n");
    // Selecting de again returns the same pointers as before, so a language's stored strings
    // outlive switching away from it, and the file written above with 'Sichern' is not read.
    ASSERT_TRUE(setLanguage("de"));
    EXPECT_EQ(tr("Save"), german);
    EXPECT_EQ(trId("Save"), germanId);
    EXPECT_STREQ(german, "Speichern");
    EXPECT_STREQ(germanId, "Speichern###Save");
}

// A language without a file is still selected: tr returns the caller's pointer, and trId still
// builds the '###' form.
TEST_F(LanguageFiles, MissingFileSelectsTheLanguageWithoutTexts) {
    EXPECT_TRUE(setLanguage("pl"));
    EXPECT_EQ(currentLanguage(), "pl");
    const char* text = "Save";
    EXPECT_EQ(tr(text), text);
    EXPECT_STREQ(trId(text), "Save###Save");
}

TEST_F(LanguageFiles, LaterEntryWinsAndByteOrderMarkIsIgnored) {
    writeLanguage("fr", "\xEF\xBB\xBFQuit = Quitter\nSave = Enregistrer\nSave = Sauver\n");
    ASSERT_TRUE(setLanguage("fr"));
    // The byte-order mark before 'Quit' is skipped, so the first key still matches.
    EXPECT_STREQ(tr("Quit"), "Quitter");
    EXPECT_STREQ(tr("Save"), "Sauver");
}

// One thread switches languages while another keeps calling tr and currentLanguage. Every answer
// must be one of the possible values.
TEST_F(LanguageFiles, PlainLookupsFromAnotherThreadWhileSwitching) {
    writeLanguage("de", "Save = Speichern\n");
    writeLanguage("cs", "Save = Uložit\n");
    // Both files are read here, before the reader starts, so the loop below only switches between
    // languages already loaded.
    setLanguage("de");
    setLanguage("cs");
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            std::string s = tr("Save");
            EXPECT_TRUE(s == "Save" || s == "Speichern" || s == "Uložit") << s;
            const std::string& code = currentLanguage();
            EXPECT_TRUE(code == "en" || code == "de" || code == "cs") << code;
        }
    });
    // i % 3 cycles through de, cs and en, 2000 switches in all.
    for (int i = 0; i < 2000; ++i) setLanguage(i % 3 == 0 ? "de" : i % 3 == 1 ? "cs" : "en");
    stop.store(true);
    reader.join();
}

// The dropped translation is reported once on standard output, naming the file and the quoted key,
// in a single line. The dropped key falls back to the caller's pointer, and the well-formed
// 'Version %s' entry still loads.
TEST_F(LanguageFiles, ATranslationWithOtherConversionsShowsTheEnglishFormat) {
    writeLanguage("de", "%d FPS = %d FPS %n%n%n\nVersion %s = Version %s\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(setLanguage("de"));
    const std::string out = testing::internal::GetCapturedStdout();
    const char* fps = "%d FPS";
    EXPECT_EQ(tr(fps), fps);
    EXPECT_STREQ(tr("Version %s"), "Version %s");
    EXPECT_NE(out.find("misc/lang/de.txt"), std::string::npos) << out;
    EXPECT_NE(out.find("\"%d FPS\""), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// 50000 pseudo-random bytes followed by a valid line: the junk must not keep the parser from
// reaching 'Save'.
TEST_F(LanguageFiles, FileOfAnyBytesLoads) {
    std::string bytes;
    unsigned seed = 99;
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 16);
    }
    bytes += "\nSave = Speichern\n";
    writeLanguage("de", bytes);
    ASSERT_TRUE(setLanguage("de"));
    EXPECT_STREQ(tr("Save"), "Speichern");
    EXPECT_STREQ(tr("Save##x"), "Speichern##x");
    const char* plain = "Plain";
    // A key absent from the file still returns the caller's pointer, even after the junk.
    EXPECT_EQ(tr(plain), plain);
}
