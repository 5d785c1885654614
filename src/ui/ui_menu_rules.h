#pragma once
// The rules of the menu bar and the frame composition that are not drawing: when the bar shows, what
// the shortcuts and menu items change, when items are enabled, and how values are written.
#include <string>
#include <vector>

#include "ui/UiFrameState.h"
#include "ui/UiKeyPress.h"
#include "ui/UiShortcut.h"

struct InputState;
struct HeliState;

// The menu bar (and the pilot list) is built: never at a first start; otherwise while the cursor is
// shown or any window of the menu is open (the controller and headspeed windows do not count).
bool menuBarVisible(const UiFrameState& frame, bool cursorShown, bool firstStart);
// The shortcuts of one frame's key presses in press order, each with the modifiers held at its press:
// F10 always, the chords only when allowed (no text input, not the first start), the About box at
// most once.
std::vector<UiShortcut> shortcutsForPresses(const std::vector<UiKeyPress>& presses, bool chordsAllowed);
// Flips the open flag a shortcut names; false for the actions that are no window (recording,
// screenshot, none).
bool applyWindowShortcut(UiShortcut action, UiFrameState& frame);
// F10 and the menu item: a screenshot request arms `countdown` (frames) only while none is pending.
void requestScreenshot(int& countdown, int frames);
// The Chat window opens on each change into Connected (game-client states).
bool chatOpensOnConnect(int previousState, int state);
// The stick modes offered under Other Modes: 1 to 4 without the current one.
std::vector<int> otherStickModes(int currentMode);
// The gimbal_other_modes mask with the bit of stick mode `mode` flipped.
int toggledOtherModes(int mask, int mode);
// "Set to the Model's Position" is enabled: no replay, off the ground for less than 0.25 s, not
// crashed, no water contact and not standing in water.
bool canSetResetPosition(bool replaying, float airborneSeconds, bool crashed, bool waterContact, bool underWater);
// The reset_pos_ value: x, z and heading (radians) with 3 decimals joined by ",", in the classic locale.
std::string resetPositionValue(float x, float z, float heading);
// "Start Recording" is enabled: no replay and neither the model nor the airfield is reloading.
bool canStartRecording(bool replaying, int modelReload, int airfieldReload);
// The training menu's three options (the game client Connecting or Connected disables them).
enum class TrainingOption { NoCrashes, RandomFailure, Wind };
// A click on a training option: flips it; No Crashes on clears Random Failure; Random Failure on
// clears No Crashes, turns the hovering trainer off and clears the failure score and result.
void toggleTrainingOption(TrainingOption option, InputState& input, HeliState& heli);
// A click on a hovering trainer: the same mode again turns it off; another mode is taken, and a mode
// other than off clears Random Failure.
void chooseHoverTrainer(int mode, InputState& input);
// What the radio popup does this frame.
enum class RadioPopupStep {
    Hidden,       // a radio is connected or it is the first start: nothing drawn
    OpenAndDraw,  // open the popup now, then draw it
    Draw,         // keep drawing the open popup
};
// The radio popup's step from the connection and first-start state; keeps `opened` (cleared while a
// radio is connected or at a first start, set when the popup opens).
RadioPopupStep radioPopupStep(bool radioConnected, bool firstStart, bool& opened);
