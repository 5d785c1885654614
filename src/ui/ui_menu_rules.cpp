/*
 * Holds the menu bar's decision and formatting helpers. They take plain state and return what to
 * show, enable or change, and they modify only the references passed to them. The drawing code
 * uses the can-predicates for the enabled state of items and calls the toggle functions on clicks,
 * so the exclusions between training options live in one place. Shortcuts are handled in two
 * steps: shortcutsForPresses filters one frame's presses, then applyWindowShortcut flips window
 * flags and leaves recording and screenshots to the caller.
 */
#include "ui/ui_menu_rules.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "net/GameConnectionState.h"
#include "sim/HeliState.h"
#include "sim/HoverTrainerMode.h"
#include "sim/InputState.h"
#include "ui/ui_shortcuts.h"

bool menuBarVisible(const UiFrameState& f, bool cursorShown, bool firstStart) {
    // A first start hides the bar whatever else is open. The controller settings window is not in
    // the list, so opening it alone does not show the bar.
    if (firstStart) return false;
    return cursorShown || f.showModelSelectionWindow || f.showAirfieldSelectionWindow ||
           f.showModelConfigurationWindow || f.showAboutWindow || f.showCameraConfigurationWindow ||
           f.showServerBrowserWindow || f.showChatWindow || f.showScreenSharingWindow || f.showRecordingsWindow ||
           f.showGraphicsWindow;
}

std::vector<UiShortcut> shortcutsForPresses(const std::vector<UiKeyPress>& presses, bool chordsAllowed) {
    std::vector<UiShortcut> actions;
    bool about = false;
    for (const UiKeyPress& press : presses) {
        const UiShortcut action = shortcutForKey(press);
        if (action == UiShortcut::None) continue;
        // Screenshot passes even when chords are blocked. Every other action is dropped unless
        // chords are allowed.
        if (action != UiShortcut::Screenshot && !chordsAllowed) continue;
        // A second About toggle in the same frame is dropped, so two presses cannot open the box
        // and close it again at once.
        if (action == UiShortcut::ToggleAboutWindow) {
            if (about) continue;
            about = true;
        }
        actions.push_back(action);
    }
    return actions;
}

// Returns true only when a window flag was flipped. The caller handles recording and screenshot
// actions itself.
bool applyWindowShortcut(UiShortcut action, UiFrameState& f) {
    bool* flag = nullptr;
    switch (action) {
    case UiShortcut::ToggleRecordingsWindow: flag = &f.showRecordingsWindow; break;
    case UiShortcut::ToggleModelSelectionWindow: flag = &f.showModelSelectionWindow; break;
    case UiShortcut::ToggleModelConfigurationWindow: flag = &f.showModelConfigurationWindow; break;
    case UiShortcut::ToggleAirfieldSelectionWindow: flag = &f.showAirfieldSelectionWindow; break;
    case UiShortcut::ToggleCameraConfigurationWindow: flag = &f.showCameraConfigurationWindow; break;
    case UiShortcut::ToggleControllerSettingsWindow: flag = &f.showControllerSettingsWindow; break;
    case UiShortcut::ToggleServerBrowserWindow: flag = &f.showServerBrowserWindow; break;
    case UiShortcut::ToggleChatWindow: flag = &f.showChatWindow; break;
    case UiShortcut::ToggleAboutWindow: flag = &f.showAboutWindow; break;
    case UiShortcut::None:
    case UiShortcut::ToggleRecording:
    case UiShortcut::Screenshot: return false;
    }
    // Guards against a value that no case matched.
    if (!flag) return false;
    *flag = !*flag;
    return true;
}

void requestScreenshot(int& countdown, int frames) {
    // A nonzero countdown means a request is already pending and is left alone: countdown 2 with
    // frames 3 stays 2.
    if (countdown == 0) countdown = frames;
}

bool chatOpensOnConnect(int previousState, int state) {
    // Edge-triggered: Connecting to Connected gives true, while Connected to Connected gives
    // false, so the Chat window opens once per connection.
    return state == GameConnectionState::Connected && previousState != GameConnectionState::Connected;
}

std::vector<int> otherStickModes(int currentMode) {
    std::vector<int> modes;
    // A currentMode outside 1 to 4, such as 0, excludes nothing and yields all four modes.
    for (int mode = 1; mode <= 4; ++mode)
        if (mode != currentMode) modes.push_back(mode);
    return modes;
}

int toggledOtherModes(int mask, int mode) {
    // Out-of-range modes leave the mask unchanged. XOR makes a second call undo the first: mask 2
    // with mode 1 gives 0.
    if (mode < 1 || mode > 4) return mask;
    return mask ^ (1 << mode);
}

bool canSetResetPosition(bool replaying, float airborneSeconds, bool crashed, bool waterContact, bool underWater) {
    return !replaying && airborneSeconds < 0.25f && !crashed && !waterContact && !underWater;
}

std::string resetPositionValue(float x, float z, float heading) {
    std::ostringstream out;
    // The classic locale forces '.' as the decimal point, so the text never mixes decimal commas
    // with the ',' separators. For example, (1.23456, -7, 3.14159) becomes "1.235,-7.000,3.142".
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(3) << x << ',' << z << ',' << heading;
    return out.str();
}

bool canStartRecording(bool replaying, int modelReload, int airfieldReload) {
    return !replaying && modelReload == 0 && airfieldReload == 0;
}

void toggleTrainingOption(TrainingOption option, InputState& input, HeliState& heli) {
    switch (option) {
    case TrainingOption::NoCrashes:
        input.noCrashes = !input.noCrashes;
        if (input.noCrashes) input.randomFailures = false;
        break;
    case TrainingOption::RandomFailure:
        input.randomFailures = !input.randomFailures;
        // Switching Random Failure on starts its pass and attempt counts afresh. Switching any
        // option off clears nothing else.
        if (input.randomFailures) {
            input.noCrashes = false;
            input.trainerMode = HoverTrainerOff;
            heli.failuresPassed = 0;
            heli.failuresAttempted = 0;
            heli.lastFailureResult = 0;
        }
        break;
    case TrainingOption::Wind:
        input.wind = !input.wind;
        break;
    }
}

void chooseHoverTrainer(int mode, InputState& input) {
    if (input.trainerMode == mode) {
        input.trainerMode = HoverTrainerOff;
        return;
    }
    input.trainerMode = mode;
    if (mode != HoverTrainerOff) input.randomFailures = false;
}

// opened makes OpenAndDraw happen once per change from hidden to shown. Three frames without a
// radio give OpenAndDraw, Draw, Draw. A connect clears opened, so the next disconnect opens the
// popup again.
RadioPopupStep radioPopupStep(bool radioConnected, bool firstStart, bool& opened) {
    if (radioConnected || firstStart) {
        opened = false;
        return RadioPopupStep::Hidden;
    }
    if (!opened) {
        opened = true;
        return RadioPopupStep::OpenAndDraw;
    }
    return RadioPopupStep::Draw;
}
