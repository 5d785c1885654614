#pragma once
// The headless user-interface context the window tests draw in: a 1600 x 1000 display with the font
// atlas built against a stand-in texture and no settings file; frames of 1/60 s; the mouse moved over
// a window until the library reports an item hovered; and the application's records pointed at a
// test's own.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"

struct ImGuiWindow;

namespace halvex::test {

// Passed as `draw`: the windows of one frame, between its start and its render. Passed as `frame`: a
// whole frame with the mouse as it is now.
using UiFrame = std::function<void()>;

// Creates the library context (1600 x 1000, fonts built, no ini file) and a fresh styled-window state at scale 1.
void startHeadlessUi();
// Clears the styled-window state and destroys the library context.
void stopHeadlessUi();

// One frame of 1/60 s built by `draw`, the backdrop list cleared first as the frame composition does.
void uiFrame(const UiFrame& draw);
// The same with the mouse moved to `mouse` and the left button down or up.
void uiFrame(const UiFrame& draw, ImVec2 mouse, bool down);
// Hover, press and release at `at`: three frames built by `draw`.
void clickAt(const UiFrame& draw, ImVec2 at);

// Moves the mouse over the points from `min` towards `max` (exclusive) in steps of `step`, row by row,
// one `frame` at each, until the library reports `id` hovered; the mouse stays there. False when never.
bool hoverScan(const UiFrame& frame, ImVec2 min, ImVec2 max, ImVec2 step, ImGuiID id);
// Scans `window` from 2 pixels inside its corner for `id` and clicks it: a press frame, a release frame.
// False when `window` is null or `id` was never hovered.
bool clickInWindow(const UiFrame& frame, const ImGuiWindow* window, ImGuiID id, ImVec2 step);
// The styled window titled `title` ("title###title"), or null when it was never begun.
ImGuiWindow* styledWindow(const char* title);
// True when the styled window titled `title` was drawn in the last frame.
bool styledWindowDrawn(const char* title);

// The application's record pointers and UI scale, as a test found them.
struct AppRecordPointers {
    Settings* settings;
    HeliState* heli;
    CameraState* camera;
    InputState* input;
    FlightParams* params;
    float uiScale;
};
// Points the application at the given records with UI scale 1; returns what it pointed at before.
AppRecordPointers pointAppAt(Settings& settings, HeliState& heli, CameraState& camera, InputState& input,
                             FlightParams& params);
// Puts back the pointers and scale that pointAppAt returned.
void restoreApp(const AppRecordPointers& saved);

// Windows drawn through the application object: a headless context, a settings folder of the test's
// own, and the application's records pointing at the fixture's from SetUp to TearDown.
class AppWindowsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What the program saved to the settings file; empty when nothing was saved.
    std::string settingsFile() const;

    Settings settings;
    HeliState heli;
    CameraState camera;
    InputState input;
    FlightParams params;

private:
    ScratchConfigHome configHome_;
    AppRecordPointers savedApp_{};
};

}  // namespace halvex::test
