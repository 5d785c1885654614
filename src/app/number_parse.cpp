// Readers of leading numbers. What each gives for a kind of input (all skip leading white space; the
// scanners report "no number" where the table says 0 for want of one):
//
//   input              parseLeadingInt   parseLeadingDouble, scanFloat   parseLeadingDecimal
//   "42", "+42"        42                42                              42
//   "-3.75kg"          -3                -3.75                           -3.75
//   ".5", "5."         0, 5              0.5, 5                          0.5, 5
//   "2.5e2", "1e"      2, 1              250, 1                          250, 1
//   "0x1A", "0x1p4"    0                 26, 16                          0
//   "inf", "nan"       0                 infinity, NaN                   0
//   "1e999", "1e-999"  1                 infinity, 0                     infinity, 0
//   "3000000000"       2147483647        3e9                             3e9
//   "", "abc", "-"     0                 0                               0
#include "app/number_parse.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c, int base) {
    if (c >= '0' && c <= '9') return true;
    char l = static_cast<char>(c | 0x20);
    return base == 16 && l >= 'a' && l <= 'f';
}

// For a sequence that std::from_chars found out of range: true when it is too large (the C library
// then gives infinity), false when too small (it gives zero). Decides by the position of the first
// significant digit plus the exponent, in digits of the base (hexadecimal exponents count in bits).
bool magnitudeOverflows(const char* p, const char* end, int base) {
    long long magnitude = 0;  // digits of the base before the point, negative for leading fraction zeros
    bool significant = false;
    for (; p < end && isDigit(*p, base); ++p) {
        if (*p != '0' || significant) {
            significant = true;
            ++magnitude;
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p, base); ++p) {
            if (significant) continue;
            if (*p == '0') --magnitude;
            else significant = true;
        }
    }
    char e = base == 16 ? 'p' : 'e';
    long long exponent = 0;
    if (p < end && (*p | 0x20) == e) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (exponent < 1000000000LL) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    if (base == 16) return magnitude * 4 + exponent > 0;
    return magnitude + exponent > 0;
}

enum class NumberSyntax { CLibrary, DecimalOnly };

// The number at p (no white space, no sign); sets `used` to the characters taken, 0 when none.
double readUnsignedNumber(const char* p, const char* end, NumberSyntax syntax, size_t& used) {
    used = 0;
    double value = 0.0;
    if (p >= end || *p == '+' || *p == '-') return 0.0;
    if (syntax == NumberSyntax::DecimalOnly) {
        // A digit, or a point before a digit, must start it; from_chars then stops at an "x" or
        // anything else that is not decimal, and never sees "inf" or "nan".
        const bool starts = isDigit(*p, 10) || (*p == '.' && end - p >= 2 && isDigit(p[1], 10));
        if (!starts) return 0.0;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x') {
        const char* digits = p + 2;
        // Only a hexadecimal digit or point continues the number: "0xinf" is the 0 before the x, as
        // for the C library, although from_chars would take the "inf".
        if (digits < end && (isDigit(*digits, 16) || *digits == '.')) {
            auto r = std::from_chars(digits, end, value, std::chars_format::hex);
            if (r.ec == std::errc()) {
                used = static_cast<size_t>(r.ptr - p);
                return value;
            }
            if (r.ec == std::errc::result_out_of_range) {
                used = static_cast<size_t>(r.ptr - p);
                return magnitudeOverflows(digits, r.ptr, 16) ? HUGE_VAL : 0.0;
            }
        }
        used = 1;  // "0x" without hexadecimal digits reads as the 0 before the x
        return 0.0;
    }
    auto r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc()) {
        used = static_cast<size_t>(r.ptr - p);
        return value;
    }
    if (r.ec == std::errc::result_out_of_range) {
        used = static_cast<size_t>(r.ptr - p);
        return magnitudeOverflows(p, r.ptr, 10) ? HUGE_VAL : 0.0;
    }
    return 0.0;
}

// White space, sign and number; `used` counts every character taken, 0 when there is no number.
double readNumber(std::string_view text, NumberSyntax syntax, size_t& used) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = begin;
    while (p < end && isCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    size_t digits = 0;
    double value = readUnsignedNumber(p, end, syntax, digits);
    if (digits == 0) {
        used = 0;
        return 0.0;
    }
    used = static_cast<size_t>(p - begin) + digits;
    return negative ? -value : value;
}

// White space, sign and decimal digits; `used` is 0 when there are no digits.
int32_t readInt(std::string_view text, size_t& used) {
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t first = i;
    long long value = 0;
    const long long limit = 1LL << 31;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= limit) value = value * 10 + (text[i] - '0');
    if (i == first) {
        used = 0;
        return 0;
    }
    used = i;
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t parseLeadingInt(std::string_view text) {
    size_t used;
    return readInt(text, used);
}

double parseLeadingDouble(std::string_view text) {
    size_t used;
    return readNumber(text, NumberSyntax::CLibrary, used);
}

double parseLeadingDecimal(std::string_view text) {
    size_t used;
    return readNumber(text, NumberSyntax::DecimalOnly, used);
}

bool scanInt(std::string_view& text, int32_t& out) {
    size_t used;
    int32_t value = readInt(text, used);
    if (used == 0) return false;
    out = value;
    text.remove_prefix(used);
    return true;
}

bool scanFloat(std::string_view& text, float& out) {
    size_t used;
    double value = readNumber(text, NumberSyntax::CLibrary, used);
    if (used == 0) return false;
    out = narrowToFloat(value);
    text.remove_prefix(used);
    return true;
}

bool scanChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

float narrowToFloat(double value) {
    // Halfway between the largest float and the next power of two rounds up to infinity.
    const double limit = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value >= limit) return std::numeric_limits<float>::infinity();
    if (value <= -limit) return -std::numeric_limits<float>::infinity();
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}
