#pragma once
// One user-interface language of the built-in table (UTF-8 texts).
#include <string>

struct LanguageInfo {
    std::string code;         // "en", "cs", "de", "pl", "fr"
    std::string nativeName;   // the language's name in itself
    std::string englishName;  // the language's name in English
    std::string welcomeText;  // first-start welcome screen, in this language
    std::string chooseText;
    std::string hintText;
};
