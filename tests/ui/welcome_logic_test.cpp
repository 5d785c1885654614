// The first-start welcome's rules: timing, the card's geometry, the greeting cycle and the choice.
#include <cmath>

#include <gtest/gtest.h>

#include "app/localisation.h"
#include "ui/ui_anim.h"
#include "ui/welcome_logic.h"

namespace {

TEST(EaseOut, ClampedCubic) {
    EXPECT_FLOAT_EQ(easeOut(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(easeOut(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(easeOut(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(easeOut(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(easeOut(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(easeOut(std::nanf("")), 0.0f);
    EXPECT_NEAR(approachExp(0.0f, 1.0f, 14.0f, 1.0f / 60.0f), 1.0f - std::exp(-14.0f / 60.0f), 1e-6f);
    EXPECT_FLOAT_EQ(approachExp(0.3f, 1.0f, 14.0f, 0.0f), 0.3f);
}

TEST(LanguageIndexOf, LastMatchElseFirst) {
    const std::vector<LanguageInfo>& table = languageTable();
    EXPECT_EQ(languageIndexOf(table, "en"), 0);
    EXPECT_EQ(languageIndexOf(table, "pl"), 3);
    EXPECT_EQ(languageIndexOf(table, "xx"), 0);
    std::vector<LanguageInfo> twice(3);
    twice[0].code = twice[2].code = "de";
    twice[1].code = "cs";
    EXPECT_EQ(languageIndexOf(twice, "de"), 2);
}

TEST(WelcomeTiming, FadesInThenOutOverTheExitAndEndsAfterIt) {
    WelcomeState w;
    startWelcome(w, 10.0, 2);
    EXPECT_EQ(w.greetingIndex, 2);
    EXPECT_EQ(w.defaultIndex, 2);
    EXPECT_FLOAT_EQ(welcomeAlpha(w, 10.0), 0.0f);
    EXPECT_FLOAT_EQ(welcomeAlpha(w, 10.3), 0.875f);
    EXPECT_FLOAT_EQ(welcomeAlpha(w, 11.0), 1.0f);
    EXPECT_FLOAT_EQ(welcomeExitProgress(w, 11.0), 0.0f);
    EXPECT_FALSE(welcomeFinished(w, 100.0));

    ASSERT_TRUE(chooseWelcomeFlag(w, 4, 5, 20.0));
    EXPECT_NEAR(welcomeExitProgress(w, 20.225), 0.5f, 1e-5f);
    EXPECT_NEAR(welcomeAlpha(w, 20.225), 0.75f, 1e-5f);  // 1 - m^2
    EXPECT_FALSE(welcomeFinished(w, 20.44));
    EXPECT_TRUE(welcomeFinished(w, 20.45));
    EXPECT_FLOAT_EQ(welcomeAlpha(w, 21.0), 0.0f);
}

TEST(WelcomeChoice, FirstClickWinsAtOnceEnterWaitsForPointFourSeconds) {
    WelcomeState w;
    startWelcome(w, 0.0, 1);
    EXPECT_EQ(welcomeEnterChoice(w, 5, 0.3f), -1);  // Enter ignored at first
    EXPECT_EQ(welcomeEnterChoice(w, 5, 0.41f), 1);  // then a bare Enter takes the default flag
    w.flagHover[3] = 0.8f;
    EXPECT_EQ(welcomeEnterChoice(w, 5, 0.41f), 3);  // or the hovered one
    EXPECT_FALSE(chooseWelcomeFlag(w, 5, 5, 0.1));  // no such flag
    EXPECT_TRUE(chooseWelcomeFlag(w, 2, 5, 0.1));   // a click before 0.4 s counts
    EXPECT_EQ(w.welcomeChoice, 2);
    EXPECT_FALSE(chooseWelcomeFlag(w, 3, 5, 0.2));  // during the exit nothing more is chosen
    EXPECT_EQ(w.welcomeChoice, 2);
    EXPECT_DOUBLE_EQ(w.welcomeExitTime, 0.1);
    EXPECT_EQ(welcomeEnterChoice(w, 5, 2.0f), -1);
}

TEST(WelcomeGreeting, CyclesEveryTwoPointEightSecondsFollowsHoverAndChoice) {
    WelcomeState w;
    startWelcome(w, 0.0, 4);
    advanceGreeting(w, 5, 2.8);
    EXPECT_EQ(w.greetingIndex, 4);  // not yet more than 2.8 s
    advanceGreeting(w, 5, 2.81);
    EXPECT_EQ(w.greetingIndex, 0);  // wraps round
    EXPECT_EQ(w.previousGreetingIndex, 4);
    EXPECT_DOUBLE_EQ(w.greetingSwitchTime, 2.81);
    EXPECT_NEAR(greetingCrossfade(w, 2.81 + 0.2), 0.875f, 1e-5f);

    w.flagHover[1] = 0.6f;
    w.flagHover[3] = 0.7f;  // the last hovered flag wins
    advanceGreeting(w, 5, 3.0);
    EXPECT_EQ(w.greetingIndex, 3);
    EXPECT_EQ(w.previousGreetingIndex, 0);
    w.flagHover[1] = w.flagHover[3] = 0.0f;
    advanceGreeting(w, 5, 5.7);
    EXPECT_EQ(w.greetingIndex, 3);  // the cycle resumes from the hovered language
    advanceGreeting(w, 5, 5.81);
    EXPECT_EQ(w.greetingIndex, 4);

    chooseWelcomeFlag(w, 1, 5, 6.0);
    advanceGreeting(w, 5, 6.0);
    EXPECT_EQ(w.greetingIndex, 1);  // the chosen language greets
    advanceGreeting(w, 5, 60.0);
    EXPECT_EQ(w.greetingIndex, 1);  // and stays
}

TEST(WelcomeCardGeometry, NaturalRowShrunkRowAndSmallDisplays) {
    // 1600 x 1000 at s = 1, f = 30, five languages: J = 5 x 108 + 4 x 30 = 660; card 748 wide.
    const WelcomeCardGeometry big = welcomeCardGeometry(1600, 1000, 1.0f, 30.0f, 5, true, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(big.flagCell, 108.0f);
    EXPECT_FLOAT_EQ(big.rowWidth, 660.0f);
    EXPECT_FLOAT_EQ(big.width, 748.0f);
    EXPECT_FLOAT_EQ(big.logoHeight, 84.0f);
    EXPECT_FLOAT_EQ(big.left, 426.0f);
    const float height = 84 + 18 + 35.2f + 1.9f * 30 + 8 + 1.15f * 30 + 30 + 1.12f * 108 + 12 + 1.02f * 30 +
                         0.84f * 30 + 26 + 0.84f * 30 + 30.8f;
    EXPECT_NEAR(big.height, height, 1e-3f);
    EXPECT_FLOAT_EQ(big.top, std::floor((1000 - height) / 2));
    // Without the logo the card loses its logo block.
    EXPECT_NEAR(welcomeCardGeometry(1600, 1000, 1.0f, 30.0f, 5, false, 2.0f, 0.0f).height, height - 102.0f, 1e-3f);

    // A display narrower than the row shrinks cells and gaps in proportion; the card never exceeds
    // the display width less 32 s.
    const WelcomeCardGeometry narrow = welcomeCardGeometry(640, 480, 1.0f, 30.0f, 5, true, 2.0f, 0.0f);
    EXPECT_NEAR(narrow.rowWidth + 88.0f, 640.0f - 32.0f, 1e-3f);
    EXPECT_NEAR(narrow.width, 640.0f - 32.0f, 1e-3f);
    EXPECT_NEAR(narrow.flagCell / narrow.flagGap, 108.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(narrow.flagCell, 108.0f * 520.0f / 660.0f, 1e-3f);
    EXPECT_FLOAT_EQ(narrow.logoHeight, 50.0f);  // under 600 high: 50 s
    EXPECT_FLOAT_EQ(welcomeCardGeometry(640, 480, 0.5f, 15.0f, 5, true, 2.0f, 0.0f).flagCell, 54.0f);  // fits

    // The slide: 26 s lower at the start, in place after 0.7 s; the exit lifts it by 10 s.
    const WelcomeCardGeometry start = welcomeCardGeometry(1600, 1000, 1.0f, 30.0f, 5, true, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(start.top, std::floor(26.0f + (1000 - height) / 2));
    const WelcomeCardGeometry leaving = welcomeCardGeometry(1600, 1000, 1.0f, 30.0f, 5, true, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(leaving.top, std::floor(-10.0f + (1000 - height) / 2));
}

TEST(WelcomeFlags, AppearanceAndSizeWithOvershoot) {
    EXPECT_FLOAT_EQ(flagAppearance(0.25f, 0), 0.0f);
    EXPECT_FLOAT_EQ(flagAppearance(0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(flagAppearance(0.32f + 0.5f, 1), 1.0f);  // 0.07 s later per flag, 0.5 s each
    EXPECT_FLOAT_EQ(flagAppearance(0.3f, 1), 0.0f);
    EXPECT_FLOAT_EQ(flagSizeFactor(0.0f, 0.0f, false, false, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(flagSizeFactor(1.0f, 0.0f, false, false, 0.0f), 1.0f);
    EXPECT_GT(flagSizeFactor(0.8f, 0.0f, false, false, 0.0f), 1.0f);  // overshoots before settling
    EXPECT_FLOAT_EQ(flagSizeFactor(1.0f, 1.0f, false, false, 0.0f), 1.12f);
    EXPECT_FLOAT_EQ(flagSizeFactor(1.0f, 1.0f, true, false, 0.0f), 1.12f * 0.95f);
    EXPECT_FLOAT_EQ(flagSizeFactor(1.0f, 0.0f, false, true, 1.0f), 1.18f);
}

}  // namespace
