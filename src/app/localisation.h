#pragma once
// User-interface texts in five languages, keyed by the English text. Every pointer handed out stays
// valid until the program ends. tr with a plain text may run on any thread; tr with a "##" text,
// trId and setLanguage run on the main thread only.
#include "app/LanguageInfo.h"

#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The current language's text for english; english itself (the same pointer) when untranslated.
// A "##" or "###" identity suffix is kept as it stands.
const char* tr(const char* english);
// tr(english) + "###" + english: a widget label whose identity does not change with the language.
const char* trId(const char* english);
// Selects a language by code, loading its file (misc/lang/<code>.txt) once; true when the code is
// one of the five. An unknown code selects English and returns false.
bool setLanguage(const std::string& code);
// The first of the system's preferred locales whose language is one of the five, else "en".
std::string systemLanguage();
// systemLanguage's choice from a preferred-locale list of (language, country) codes, in order.
std::string pickLanguageForLocales(const std::vector<std::pair<std::string, std::string>>& locales);
// The current language code; safe to read from any thread (the string itself never changes).
const std::string& currentLanguage();
// The five languages, in list order: en, cs, de, pl, fr.
const std::vector<LanguageInfo>& languageTable();
// The language file's unescaping: \n -> LF, \t -> TAB, \x -> x; a trailing backslash stays.
std::string unescapeLangText(const std::string& text);
// Trims spaces, tabs, CR and LF at both ends.
std::string trimLangText(const std::string& text);
// The printf conversions of a text in order, one token each ("d," int, "ld," long, "f," double,
// "s," string, ...; '*' adds an int token of its own; a width or precision of three digits or more
// marks its conversion with 'w'); "%%" is none. Equal strings take the same arguments.
std::string formatConversions(std::string_view text);
// Reads language-file lines into (english, translation) pairs in file order (later pairs win). A
// translation whose conversions differ from its key's is left out, and its key goes to droppedKeys.
std::vector<std::pair<std::string, std::string>> parseLanguageFile(std::istream& in,
                                                                   std::vector<std::string>* droppedKeys = nullptr);
// Back to English with no tables loaded; pointers handed out before become invalid. For tests.
void resetLocalisationForTests();
