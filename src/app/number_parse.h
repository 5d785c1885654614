#pragma once
// Locale-independent readers of decimal numbers with the C library's leading-number rules, for the
// text files of the system (the settings file and others). Whatever locale the process runs under,
// the decimal separator is '.'.
#include <cstdint>
#include <string_view>

// Like atoi: optional white space and sign, then the leading digits; 0 when there are none. Values
// beyond the 32-bit range saturate.
int32_t parseLeadingInt(std::string_view text);

// Like atof in the "C" locale (decimal, hexadecimal, inf, nan); 0 when there is no number.
double parseLeadingDouble(std::string_view text);

// The longest leading decimal number (optional white space and sign, digits with an optional point,
// optional exponent); 0 when there is none. Hexadecimal, "inf" and "nan" are not numbers here, so the
// result is infinite only when a decimal number overflows.
double parseLeadingDecimal(std::string_view text);

// Like sscanf "%d": skips white space, reads one integer and removes it from the front of text.
// Returns false (text unchanged) when no integer stands there. Values beyond the range saturate.
bool scanInt(std::string_view& text, int32_t& out);

// Like sscanf "%f" in the "C" locale: skips white space, reads one number and removes it from the
// front of text. Returns false (text unchanged) when no number stands there.
bool scanFloat(std::string_view& text, float& out);

// Removes one expected character from the front of text; false (text unchanged) when it differs.
bool scanChar(std::string_view& text, char c);

// A double narrowed to float with IEEE rounding: values beyond the float range become infinite.
float narrowToFloat(double value);
