/*
 * Tests how environment-variable text is read into InputState. applySwitchEnvironment maps channel
 * numbers 6 to 13 onto button indexes for hold and rescue. applyStickModeEnvironment stores the
 * stick mode as read. readDecimal parses like atoi but clamps on overflow. A null value means the
 * variable is unset, and it leaves the field as it was.
 */
#include "app/entry/environment.h"

#include <string>

#include <gtest/gtest.h>

#include "sim/InputState.h"

namespace {

struct SwitchCase {
    const char* value;  // null = variable unset
    int32_t expected;
};

// Channels 6 to 11 map to 0 to 5, while 12 maps to 7 and 13 to 6. Leading spaces and trailing text
// are accepted as atoi would accept them. An overflowing number clamps to INT32_MAX and so falls
// outside the table.
TEST(ZemraSwitches, ChannelSixToThirteenSelectsItsButton) {
    const InputState defaults;
    const SwitchCase hold[] = {
        {"6", 0}, {"7", 1}, {"8", 2}, {"9", 3}, {"10", 4}, {"11", 5}, {"12", 7}, {"13", 6},
        {"5", defaults.holdChannel}, {"14", defaults.holdChannel}, {"x", defaults.holdChannel},
        {"", defaults.holdChannel}, {"-12", defaults.holdChannel}, {" 12", 7}, {"12abc", 7},
        {"99999999999999999999", defaults.holdChannel}, {nullptr, defaults.holdChannel},
    };
    for (const SwitchCase& c : hold) {
        InputState input;
        applySwitchEnvironment(input, c.value, nullptr);
        EXPECT_EQ(input.holdChannel, c.expected) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(input.rescueChannel, defaults.rescueChannel);
    }
}

// The out-of-range rows ("5", "x") show that the default rescue channel is 7.
TEST(ZemraSwitches, RescueUsesTheSameTable) {
    const SwitchCase rescue[] = {{"12", 7}, {"13", 6}, {"6", 0}, {"5", 7}, {"x", 7}};
    for (const SwitchCase& c : rescue) {
        InputState input;
        applySwitchEnvironment(input, nullptr, c.value);
        EXPECT_EQ(input.rescueChannel, c.expected) << c.value;
    }
}

TEST(ZemraSwitches, OutOfRangeLeavesAnEarlierValue) {
    InputState input;
    input.holdChannel = 3;
    // "0" is outside 6 to 13, so rescue keeps its default of 7, and hold keeps the 3 set just
    // before.
    applySwitchEnvironment(input, "14", "0");
    EXPECT_EQ(input.holdChannel, 3);
    EXPECT_EQ(input.rescueChannel, 7);
}

TEST(ZemraMode, IsTakenWithoutRangeTest) {
    // Any int is stored, even negative ones. Unreadable text gives 0, and an overflow clamps to
    // INT32_MAX.
    const SwitchCase cases[] = {{"7", 7}, {"3", 3}, {"0", 0}, {"-2", -2}, {"x", 0}, {"99999999999", INT32_MAX}};
    for (const SwitchCase& c : cases) {
        InputState input;
        applyStickModeEnvironment(input, c.value);
        EXPECT_EQ(input.stickMode, c.expected) << c.value;
    }
    InputState unset;
    applyStickModeEnvironment(unset, nullptr);
    EXPECT_EQ(unset.stickMode, InputState{}.stickMode);
}

TEST(ReadDecimal, ReadsLikeAtoiWithoutOverflow) {
    EXPECT_EQ(readDecimal("42"), 42);
    EXPECT_EQ(readDecimal("  -17xyz"), -17);
    EXPECT_EQ(readDecimal("+8"), 8);
    EXPECT_EQ(readDecimal("abc"), 0);
    EXPECT_EQ(readDecimal(""), 0);
    EXPECT_EQ(readDecimal(nullptr), 0);
    EXPECT_EQ(readDecimal("-99999999999999999999999"), INT32_MIN);
}

}  // namespace

namespace {

// Feeds random text of 0 to 29 bytes, built by a linear congruential step, to both readers. It
// checks that holdChannel never leaves 0 to 7, the range of the switch table.
TEST(ReadDecimal, SurvivesAnyText) {
    uint32_t seed = 99;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = 0; i < round % 30; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const char pool[] = {'9', '9', '-', '+', ' ', '0', 'x', '\t', char(0x80), '1'};
            // seed >> 28 is 0 to 15. Values below 10 pick from the pool, which includes a high
            // byte. Larger values give 1 + (seed >> 24) % 255, a byte from 1 to 255, so no NUL
            // cuts the string short.
            text.push_back((seed >> 28) < 10 ? pool[seed >> 28] : char(1 + (seed >> 24) % 255));
        }
        InputState input;
        applySwitchEnvironment(input, text.c_str(), text.c_str());
        applyStickModeEnvironment(input, text.c_str());
        EXPECT_TRUE(input.holdChannel >= 0 && input.holdChannel <= 7) << text;
    }
}

}  // namespace
