// Every literal text the code hands to tr(...) or trId(...) is listed in tests/content/ui_texts.txt,
// the list every language file must translate: a text added to the code without a translation fails
// here. The sources are scanned as they stand in the tree.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/localisation.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceRoot = HALVEX_TEST_SOURCE_DIR;

// The source with comments blanked out (string and character literals kept whole).
std::string withoutComments(const std::string& src) {
    std::string out = src;
    enum { Code, Line, Block, String, Char } state = Code;
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i], next = i + 1 < src.size() ? src[i + 1] : '\0';
        switch (state) {
            case Code:
                if (c == '/' && next == '/')
                    state = Line, out[i] = ' ';
                else if (c == '/' && next == '*')
                    state = Block, out[i] = ' ', out[++i] = ' ';
                else if (c == '"')
                    state = String;
                else if (c == '\'')
                    state = Char;
                break;
            case Line:
                if (c == '\n')
                    state = Code;
                else
                    out[i] = ' ';
                break;
            case Block:
                if (c == '*' && next == '/')
                    state = Code, out[i] = ' ', out[++i] = ' ';
                else if (c != '\n')
                    out[i] = ' ';
                break;
            case String:
            case Char:
                if (c == '\\')
                    ++i;
                else if ((state == String && c == '"') || (state == Char && c == '\''))
                    state = Code;
                break;
        }
    }
    return out;
}

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void skipSpace(const std::string& s, size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// Reads one C string literal at s[i] (on its opening quote), unescaping the C escapes a text uses.
bool readLiteral(const std::string& s, size_t& i, std::string& out) {
    if (i >= s.size() || s[i] != '"') return false;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    if (i >= s.size()) return false;
    ++i;
    return true;
}

struct Use {
    std::string text, where;
};

// The literal arguments of tr( and trId( calls: one literal or adjacent literals, nothing else.
// Calls with any other argument (a variable, a table entry) are not this test's business.
std::vector<Use> literalUses(const std::string& code, const std::string& file) {
    std::vector<Use> uses;
    for (const std::string name : {"tr", "trId"}) {
        for (size_t at = code.find(name + "("); at != std::string::npos; at = code.find(name + "(", at + 1)) {
            if (at > 0 &&
                (isIdentChar(code[at - 1]) || code[at - 1] == '.' || code[at - 1] == '>' || code[at - 1] == ':'))
                continue;
            size_t i = at + name.size() + 1;
            skipSpace(code, i);
            std::string text;
            bool any = false;
            while (i < code.size() && code[i] == '"') {
                if (!readLiteral(code, i, text)) break;
                any = true;
                skipSpace(code, i);
            }
            if (!any || i >= code.size() || code[i] != ')') continue;
            const size_t line = size_t(std::count(code.begin(), code.begin() + long(at), '\n')) + 1;
            uses.push_back({text, file + ":" + std::to_string(line)});
        }
    }
    return uses;
}

std::set<std::string> listedTexts() {
    std::ifstream in(kSourceRoot + "/tests/content/ui_texts.txt", std::ios::binary);
    std::set<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        line = trimLangText(line);
        if (line.empty() || line[0] == '#') continue;
        out.insert(unescapeLangText(line));
    }
    return out;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every .cpp and .h under src/.
std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    return files;
}

TEST(UiTextsScanner, FindsLiteralCallsAndSkipsTheRest) {
    const std::string code = withoutComments(
        "a = tr(\"Main\");\n"
        "// tr(\"In a comment\")\n"
        "/* trId(\"In a block\") */ b = trId( \"Zemra Radio\" );\n"
        "c = tr(\"Long \"\n  \"text\"); d = tr(variable); e = str(\"not tr\"); f = x.tr(\"member\");\n"
        "g = tr(\"Line\\nbreak\"); h = tr(\"Settings##page\"); i = tr(\"a \\\"q\\\" \" \"b\" + 1);\n");
    const std::vector<Use> uses = literalUses(code, "x.cpp");
    std::vector<std::string> texts;
    for (const Use& u : uses) texts.push_back(u.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Main", "Long text", "Line\nbreak", "Settings##page", "Zemra Radio"}));
}

TEST(UiTexts, EveryLiteralTheCodeTranslatesIsListed) {
    const std::set<std::string> listed = listedTexts();
    ASSERT_GT(listed.size(), 200u) << "cannot read " << kSourceRoot << "/tests/content/ui_texts.txt";
    const std::vector<fs::path> files = sourceFiles();
    ASSERT_FALSE(files.empty());
    size_t checked = 0;
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, kSourceRoot).string();
        // The lookup's own implementation is not a user of it.
        if (rel == "src/app/localisation.cpp" || rel == "src/app/localisation.h") continue;
        for (const Use& use : literalUses(withoutComments(readAll(file)), rel)) {
            // A "##" suffix is the widget's hidden identity; the key is the label before it.
            const std::string key = use.text.substr(0, use.text.find("##"));
            if (key.empty()) continue;
            ++checked;
            EXPECT_TRUE(listed.count(key)) << use.where << ": \"" << key << "\" is not in tests/content/ui_texts.txt";
        }
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
