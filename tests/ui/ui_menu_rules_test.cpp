// The menu bar's rules: when it shows, what shortcuts and items change, and which items are enabled.
#include <clocale>

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "net/GameConnectionState.h"
#include "sim/HeliState.h"
#include "sim/HoverTrainerMode.h"
#include "sim/InputState.h"
#include "ui/ui_menu_rules.h"

namespace {

// Adds the window flags as integers (true counts 1), so a test can check that exactly one window
// changed.
int openWindows(const UiFrameState& f) {
    return f.showModelSelectionWindow + f.showAirfieldSelectionWindow + f.showModelConfigurationWindow +
           f.showCameraConfigurationWindow + f.showGraphicsWindow + f.showControllerSettingsWindow +
           f.showScreenSharingWindow + f.showAboutWindow + f.showServerBrowserWindow + f.showChatWindow +
           f.showRecordingsWindow;
}

// As the calls below use it, the second argument is whether the cursor shows and the third whether
// this is a first start, which hides the bar whatever else is true.
TEST(MenuBarVisible, CursorOrAnyMenuWindowButNeverAtAFirstStart) {
    UiFrameState closed;
    EXPECT_FALSE(menuBarVisible(closed, false, false));
    EXPECT_TRUE(menuBarVisible(closed, true, false));
    EXPECT_FALSE(menuBarVisible(closed, true, true));

    // Each window of the menu brings the bar back with the cursor hidden ...
    bool UiFrameState::*const listed[] = {
        &UiFrameState::showModelSelectionWindow,      &UiFrameState::showAirfieldSelectionWindow,
        &UiFrameState::showModelConfigurationWindow,  &UiFrameState::showAboutWindow,
        &UiFrameState::showCameraConfigurationWindow, &UiFrameState::showServerBrowserWindow,
        &UiFrameState::showChatWindow,                &UiFrameState::showScreenSharingWindow,
        &UiFrameState::showRecordingsWindow,          &UiFrameState::showGraphicsWindow,
    };
    // Pointers to members let one loop set each flag on its own in a fresh state.
    for (auto flag : listed) {
        UiFrameState f;
        f.*flag = true;
        EXPECT_TRUE(menuBarVisible(f, false, false));
        EXPECT_FALSE(menuBarVisible(f, true, true));
    }
    // ... the Controller Settings window does not.
    UiFrameState controller;
    // This window is kept out of `listed` on purpose: opening it alone does not bring the bar
    // back.
    controller.showControllerSettingsWindow = true;
    EXPECT_FALSE(menuBarVisible(controller, false, false));
}

TEST(WindowShortcuts, EachChordFlipsItsWindowAndNothingElse) {
    struct Case {
        UiShortcut action;
        bool UiFrameState::*flag;
    } const cases[] = {
        {UiShortcut::ToggleRecordingsWindow, &UiFrameState::showRecordingsWindow},
        {UiShortcut::ToggleModelSelectionWindow, &UiFrameState::showModelSelectionWindow},
        {UiShortcut::ToggleModelConfigurationWindow, &UiFrameState::showModelConfigurationWindow},
        {UiShortcut::ToggleAirfieldSelectionWindow, &UiFrameState::showAirfieldSelectionWindow},
        {UiShortcut::ToggleCameraConfigurationWindow, &UiFrameState::showCameraConfigurationWindow},
        {UiShortcut::ToggleControllerSettingsWindow, &UiFrameState::showControllerSettingsWindow},
        {UiShortcut::ToggleServerBrowserWindow, &UiFrameState::showServerBrowserWindow},
        {UiShortcut::ToggleChatWindow, &UiFrameState::showChatWindow},
        {UiShortcut::ToggleAboutWindow, &UiFrameState::showAboutWindow},
    };
    // The first call opens the window and the second closes it; both return true because the
    // shortcut was handled.
    for (const Case& c : cases) {
        UiFrameState f;
        EXPECT_TRUE(applyWindowShortcut(c.action, f));
        EXPECT_TRUE(f.*c.flag);
        EXPECT_EQ(openWindows(f), 1);
        EXPECT_TRUE(applyWindowShortcut(c.action, f));
        EXPECT_FALSE(f.*c.flag);
    }
    // Shortcuts that are not window toggles return false and leave every window flag as it was.
    for (UiShortcut other : {UiShortcut::None, UiShortcut::ToggleRecording, UiShortcut::Screenshot}) {
        UiFrameState f;
        EXPECT_FALSE(applyWindowShortcut(other, f));
        EXPECT_EQ(openWindows(f), 0);
    }
}

TEST(ShortcutsForPresses, EachPressWithItsOwnModifiersAboutOnceF10Always) {
    using S = UiShortcut;
    const uint16_t ctrl = KMOD_LCTRL;
    // Either Ctrl key counts, and Shift may come from the other side of the keyboard: right Ctrl
    // with left Shift still forms the chord.
    const uint16_t ctrlShift = KMOD_RCTRL | KMOD_LSHIFT;
    // Ctrl released between two presses of one frame: only the first is a chord.
    EXPECT_EQ(shortcutsForPresses({{SDL_SCANCODE_T, SDLK_t, ctrl}, {SDL_SCANCODE_M, SDLK_m, 0}}, true),
              (std::vector<S>{S::ToggleModelConfigurationWindow}));
    // Two About chords in one frame toggle it once; F10 keeps its place among the presses.
    EXPECT_EQ(shortcutsForPresses({{SDL_SCANCODE_SLASH, SDLK_SLASH, ctrl},
                                   {SDL_SCANCODE_F10, SDLK_F10, 0},
                                   {SDL_SCANCODE_COMMA, SDLK_COMMA, ctrlShift},
                                   {SDL_SCANCODE_R, SDLK_r, ctrl}},
                                  true),
              (std::vector<S>{S::ToggleAboutWindow, S::Screenshot, S::ToggleRecording}));
    // With a text field active (or at a first start) only F10 acts, with or without modifiers.
    EXPECT_EQ(shortcutsForPresses({{SDL_SCANCODE_H, SDLK_h, ctrl}, {SDL_SCANCODE_F10, SDLK_F10, ctrl}}, false),
              (std::vector<S>{S::Screenshot}));
    // An empty press list gives no shortcuts.
    EXPECT_TRUE(shortcutsForPresses({}, true).empty());
}

TEST(ScreenshotRequest, F10ArmsTwoTheMenuThreeAndAPendingOneIsKept) {
    // A non-zero countdown is a pending request, so a later request leaves it as it is: 2 stays 2
    // even though 3 was asked for.
    int countdown = 0;
    requestScreenshot(countdown, 2);
    EXPECT_EQ(countdown, 2);
    requestScreenshot(countdown, 3);
    EXPECT_EQ(countdown, 2);
    countdown = 0;
    requestScreenshot(countdown, 3);
    EXPECT_EQ(countdown, 3);
}

// Fires only on the change into Connected, so staying connected does not reopen a chat the pilot
// closed.
TEST(ChatOpensOnConnect, OnlyOnTheChangeIntoConnected) {
    using S = GameConnectionState;
    EXPECT_TRUE(chatOpensOnConnect(S::Connecting, S::Connected));
    EXPECT_TRUE(chatOpensOnConnect(S::Disconnected, S::Connected));
    EXPECT_FALSE(chatOpensOnConnect(S::Connected, S::Connected));
    EXPECT_FALSE(chatOpensOnConnect(S::Disconnected, S::Connecting));
    EXPECT_FALSE(chatOpensOnConnect(S::Connected, S::Failed));
}

TEST(OtherModes, TheCurrentModeIsLeftOutAndAClickFlipsItsBit) {
    // Lists modes 1 to 4 in order without the current one.
    EXPECT_EQ(otherStickModes(2), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(otherStickModes(1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(otherStickModes(4), (std::vector<int>{1, 2, 3}));
    // Flips bit 1 << mode in the mask: 0 with mode 1 gives 2, 2 with mode 4 gives 2 | 16 = 18, 18
    // with mode 3 gives 18 | 8 = 26.
    EXPECT_EQ(toggledOtherModes(0, 1), 2);
    EXPECT_EQ(toggledOtherModes(2, 1), 0);
    EXPECT_EQ(toggledOtherModes(2, 4), 18);
    EXPECT_EQ(toggledOtherModes(18, 3), 26);
    // Bits outside modes 1..4 are never touched.
    EXPECT_EQ(toggledOtherModes(1, 0), 1);
    // Mode 0 and mode 5 lie outside 1..4, so masks 1 and 0 come back unchanged.
    EXPECT_EQ(toggledOtherModes(0, 5), 0);
}

TEST(ResetPosition, EnabledOnlyStandingStillOnDryGroundWithoutAReplay) {
    struct Case {
        bool replaying;
        // Compared against a bound between 0.24 and 0.25: below it counts as standing, at 0.25 or
        // above as flying.
        float airborne;
        bool crashed, water, underWater, expected;
    } const cases[] = {
        {false, 0.0f, false, false, false, true},
        {false, 0.24f, false, false, false, true},
        {false, 0.25f, false, false, false, false},  // in flight
        {false, 1e9f, false, false, false, false},   // never touched the ground since the reset
        {true, 0.0f, false, false, false, false},    // replaying
        {false, 0.0f, true, false, false, false},    // crashed
        {false, 0.0f, false, true, false, false},    // water contact
        {false, 0.0f, false, false, true, false},    // standing in water
    };
    // The case's fields go into the failure message, since the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(canSetResetPosition(c.replaying, c.airborne, c.crashed, c.water, c.underWater), c.expected)
            << c.replaying << " " << c.airborne << " " << c.crashed << " " << c.water << " " << c.underWater;
}

TEST(ResetPosition, ValueHasThreeDecimalsWhateverTheLocale) {
    EXPECT_EQ(resetPositionValue(12.5f, -3.25f, 1.5707964f), "12.500,-3.250,1.571");
    // Rounding to three places keeps the sign of a small negative value: -0.0004 gives "-0.000".
    EXPECT_EQ(resetPositionValue(0.0f, 0.0f, -0.0004f), "0.000,0.000,-0.000");
    // A locale with a decimal comma must not change the file's numbers.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied into a string because the pointer setlocale returns may be overwritten by
    // the next setlocale call.
    const std::string saved = previous ? previous : "C";
    // The check runs only when one of these decimal-comma locales is installed; otherwise it is
    // skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8")) {
        EXPECT_EQ(resetPositionValue(1.0f, 2.0f, 3.0f), "1.000,2.000,3.000");
    }
    // Restores the saved numeric locale so later tests format numbers as before.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StartRecording, RefusedWhileReplayingOrReloading) {
    // Any non-zero second or third argument refuses the start, whether 1, 3 or 10.
    EXPECT_TRUE(canStartRecording(false, 0, 0));
    EXPECT_FALSE(canStartRecording(true, 0, 0));
    EXPECT_FALSE(canStartRecording(false, 1, 0));
    EXPECT_FALSE(canStartRecording(false, 0, 3));
    EXPECT_FALSE(canStartRecording(false, 10, 0));
}

TEST(TrainingMenu, RandomFailureAndTheOtherTrainingsExcludeEachOther) {
    InputState input;
    HeliState heli;
    heli.failuresPassed = 3;
    heli.failuresAttempted = 5;
    // Starts at -1 so that the reset to 0 can be seen.
    heli.lastFailureResult = -1;
    input.noCrashes = true;
    input.trainerMode = HoverTrainerCyclic;

    // Random Failure on: No Crashes off, trainer off, the score cleared.
    toggleTrainingOption(TrainingOption::RandomFailure, input, heli);
    // Turning Random Failure on clears No Crashes, switches the trainer off and zeroes the score.
    EXPECT_TRUE(input.randomFailures);
    EXPECT_FALSE(input.noCrashes);
    EXPECT_EQ(input.trainerMode, HoverTrainerOff);
    EXPECT_EQ(heli.failuresPassed, 0);
    EXPECT_EQ(heli.failuresAttempted, 0);
    EXPECT_EQ(heli.lastFailureResult, 0);

    // A trainer turns Random Failure off; the same trainer again turns itself off.
    chooseHoverTrainer(HoverTrainerRudder, input);
    EXPECT_EQ(input.trainerMode, HoverTrainerRudder);
    EXPECT_FALSE(input.randomFailures);
    // Choosing the trainer that is already active switches it off.
    chooseHoverTrainer(HoverTrainerRudder, input);
    EXPECT_EQ(input.trainerMode, HoverTrainerOff);

    // No Crashes on clears Random Failure; off leaves it alone.
    toggleTrainingOption(TrainingOption::RandomFailure, input, heli);
    toggleTrainingOption(TrainingOption::NoCrashes, input, heli);
    EXPECT_TRUE(input.noCrashes);
    EXPECT_FALSE(input.randomFailures);
    // Turning No Crashes off does not bring Random Failure back.
    toggleTrainingOption(TrainingOption::NoCrashes, input, heli);
    EXPECT_FALSE(input.noCrashes);

    // Wind combines with everything.
    toggleTrainingOption(TrainingOption::RandomFailure, input, heli);
    // Wind is toggled on top of Random Failure without clearing it.
    toggleTrainingOption(TrainingOption::Wind, input, heli);
    EXPECT_TRUE(input.wind);
    EXPECT_TRUE(input.randomFailures);

    // Random Failure off keeps the score.
    heli.failuresPassed = 2;
    // Only switching Random Failure on clears the score; switching it off leaves failuresPassed at
    // 2.
    toggleTrainingOption(TrainingOption::RandomFailure, input, heli);
    EXPECT_FALSE(input.randomFailures);
    EXPECT_EQ(heli.failuresPassed, 2);
}

TEST(RadioPopup, OpensOnceWhileNoRadioAndAgainAfterAConnection) {
    // `opened` carries state from call to call: OpenAndDraw sets it, later calls give Draw, and a
    // call with the first argument true gives Hidden and clears it, so the next call with that
    // argument false opens the popup again.
    bool opened = false;
    EXPECT_EQ(radioPopupStep(false, true, opened), RadioPopupStep::Hidden);  // first start
    EXPECT_FALSE(opened);
    EXPECT_EQ(radioPopupStep(false, false, opened), RadioPopupStep::OpenAndDraw);
    EXPECT_TRUE(opened);
    EXPECT_EQ(radioPopupStep(false, false, opened), RadioPopupStep::Draw);
    EXPECT_EQ(radioPopupStep(true, false, opened), RadioPopupStep::Hidden);
    EXPECT_FALSE(opened);
    EXPECT_EQ(radioPopupStep(false, false, opened), RadioPopupStep::OpenAndDraw);
}

}  // namespace
