/*
 * Tests the number parsers against the C library. parseLeadingDouble follows strtod, including
 * hexadecimal, inf and nan. parseLeadingDecimal accepts only decimal forms. parseLeadingInt
 * follows strtol and saturates to 32 bits. The scan functions take a number or a character off the
 * front of a string_view only when they succeed. Fixed tables cover the edge cases, and randomised
 * texts are compared with strtod and strtol and checked for reads beyond the text.
 */
#include "app/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

const double kInf = std::numeric_limits<double>::infinity();

struct DoubleCase {
    const char* text;
    double expected;  // NaN: the result must be NaN
};

TEST(NumberParse, LeadingDoubleFollowsTheCLibrary) {
    // Parsing stops at the first character that cannot extend a number. '1e' and '1e+' give 1
    // because the exponent has no digits. Overflow gives a signed infinity, so 0.0001e400 is still
    // too big, and underflow gives 0. Texts with no hexadecimal digits after 0x, such as '0xinf'
    // and '0x.p1', give 0.
    const DoubleCase cases[] = {
        {"  -2.5x", -2.5},     {"+7", 7.0},           {".5", 0.5},        {"1e", 1.0},
        {"1e+", 1.0},          {"2.5E2", 250.0},      {"", 0.0},          {".", 0.0},
        {"--1", 0.0},          {"+-1", 0.0},          {"abc", 0.0},       {"0x", 0.0},
        {"0x-1", 0.0},         {"0x1p4", 16.0},       {"0X.8", 0.5},      {"-infinity", -kInf},
        {"inf", kInf},         {"1e400", kInf},       {"-1e400", -kInf},  {"0.0001e400", kInf},
        {"1e-400", 0.0},       {"0x1p5000", kInf},    {"0x1p-5000", 0.0}, {"nan", NAN},
        {"1,5", 1.0},          {"0xinf", 0.0},        {"-0XNaN", 0.0},    {"0x.p1", 0.0},
    };
    for (const DoubleCase& c : cases) {
        double v = parseLeadingDouble(c.text);
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(v)) << c.text;
        else EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(NumberParse, LeadingDecimalTakesOnlyDecimalNumbers) {
    // Unlike parseLeadingDouble, hexadecimal, inf and nan forms give 0; '0x1A' reads only the 0.
    // Decimal overflow still gives infinity. '5.' is a number, while '.e1' has no digits and gives
    // 0.
    const DoubleCase cases[] = {
        {"  -2.5x", -2.5}, {"+7", 7.0},       {".5", 0.5},       {"5.", 5.0},       {"1e", 1.0},
        {"2.5E2", 250.0},  {"", 0.0},         {".", 0.0},        {".e1", 0.0},      {"-", 0.0},
        {"abc", 0.0},      {"0x1A", 0.0},     {"0x1p4", 0.0},    {"inf", 0.0},      {"-infinity", 0.0},
        {"nan", 0.0},      {"NAN(1)", 0.0},   {"1e999", kInf},   {"-1e999", -kInf}, {"1e-999", 0.0},
        {"3000000000", 3e9}, {"1,5", 1.0},
    };
    for (const DoubleCase& c : cases) EXPECT_EQ(parseLeadingDecimal(c.text), c.expected) << c.text;
}

TEST(NumberParse, LeadingIntFollowsTheCLibraryAndSaturates) {
    // Overflow clamps instead of wrapping, so 2147483648 gives 2147483647. '3.9' gives 3 because
    // the point ends the digits, and '- 1' gives 0 because no blank may follow the sign.
    const std::pair<const char*, int32_t> cases[] = {
        {"42", 42}, {" \t-17z", -17}, {"+3", 3}, {"x1", 0}, {"", 0}, {"- 1", 0}, {"3.9", 3},
        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseLeadingInt(text), expected) << text;
}

TEST(NumberParse, ScannersConsumeOnlyWhatTheyRead) {
    // scanInt skips the leading blanks, reads -12 and removes it from the view.
    std::string_view text = "  -12,3.5;x";
    int32_t i = 0;
    float f = 0;
    ASSERT_TRUE(scanInt(text, i));
    EXPECT_EQ(i, -12);
    // scanChar looks only at the very next character. With ',' ahead, ';' fails and nothing is
    // consumed.
    EXPECT_FALSE(scanChar(text, ';'));
    ASSERT_TRUE(scanChar(text, ','));
    ASSERT_TRUE(scanFloat(text, f));
    EXPECT_FLOAT_EQ(f, 3.5f);
    // scanFloat stopped at ';' and left it in the view. The failed scans below must leave the view
    // exactly as it is.
    EXPECT_EQ(text, ";x");
    EXPECT_FALSE(scanInt(text, i));
    EXPECT_FALSE(scanFloat(text, f));
    EXPECT_EQ(text, ";x");
}

TEST(NumberParse, NarrowToFloatRoundsLikeIeee) {
    // Values beyond float range become a signed infinity.
    EXPECT_EQ(narrowToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
    // 3.4028235e38 lies just above FLT_MAX but within half a unit of it, so round-to-nearest gives
    // FLT_MAX, not infinity.
    EXPECT_EQ(narrowToFloat(3.4028235e38), std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(narrowToFloat(0.3), 0.3f);
    EXPECT_TRUE(std::isnan(narrowToFloat(NAN)));
}

// Texts built from the pieces of numbers, compared with the C library itself (tests run in the "C"
// locale); integers against strtol saturated to 32 bits.
TEST(NumberParse, AgreesWithTheCLibraryOnPiecesOfNumbers) {
    // Fragments of numbers, so random joins produce prefixes such as '0x', 'e-' and 'inf' followed
    // by 'inity'.
    static const char* const pieces[] = {"0", "1", "9", "f", "a", "x", "X", "0x", ".", "e", "E", "p", "+", "-",
                                         "inf", "INF", "inity", "nan", "(", ")", " ", "\t", "1e400", "e-"};
    // The fixed seed keeps the 100000 texts the same on every run.
    std::mt19937 rng(11);
    for (int round = 0; round < 100000; ++round) {
        std::string text;
        for (int n = static_cast<int>(rng() % 6); n > 0; --n) text += pieces[rng() % std::size(pieces)];
        const double expected = std::strtod(text.c_str(), nullptr);
        const double got = parseLeadingDouble(text);
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got)) << "[" << text << "]";
        else EXPECT_EQ(got, expected) << "[" << text << "]";
        const long wide = std::strtol(text.c_str(), nullptr, 10);
        // strtol returns a long, which may be wider than 32 bits, so its result is clamped the way
        // parseLeadingInt saturates.
        const int32_t expectedInt = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : static_cast<int32_t>(wide);
        EXPECT_EQ(parseLeadingInt(text), expectedInt) << "[" << text << "]";
    }
}

TEST(NumberParse, ArbitraryBytesNeverReadOutsideTheText) {
    // Two thirds of the bytes come from this number-like alphabet and one third are arbitrary.
    static const char alphabet[] = "0123456789xXpPeE.+-,naif( )\t";
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = static_cast<int>(rng() % 24); n > 0; --n)
            text.push_back(rng() % 3 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng()));
        std::string_view view(text);
        parseLeadingDouble(view);
        parseLeadingInt(view);
        float f;
        int32_t i;
        // The loop ends only when no scanner succeeds, so a scanner that succeeded without
        // consuming anything would hang the test.
        while (scanFloat(view, f) || scanInt(view, i) || scanChar(view, ',')) {
        }
        EXPECT_LE(view.size(), text.size());
    }
}

}  // namespace
