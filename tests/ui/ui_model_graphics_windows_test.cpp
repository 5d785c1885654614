// The selection, configuration, Graphics and Screen Sharing windows drawn headless through the
// application object: the reload steps, the model row's resynchronisation, and every window at
// every layout drawing with balanced library state.
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/Settings.h"
#include "app/entry/ReloadState.h"
#include "app/graphics_settings.h"
#include "capture/screen_share.h"
#include "headless_ui.h"
#include "render/HelloTriangleApplication.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"
#include "ui/graphics_logic.h"
#include "ui/model_windows_logic.h"
#include "ui/screen_share_logic.h"
#include "ui/ui_frame.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

// Builds on the shared application-window fixture and resets each window module's state, so every
// test starts with windows closed and no text fields filled yet.
class UiWindowsTest : public halvex::test::AppWindowsTest {
protected:
    void SetUp() override {
        AppWindowsTest::SetUp();
        resetUiFrameState();
        resetModelWindowsState();
        resetScreenShareWindowState();
        resetFpsAdviceState();
        resetScreenShare();
        settings.language = "en";
        // Scene ready at the start, so the reload tests can see it being cleared.
        app.frameControl.sceneReady = true;
        app.gpuChoice.maxMsaaSamples = 8;
        // Two named GPUs with the automatic choice already in use, so at the start the GPU choice
        // gives graphicsRestartNeeded no reason for a restart.
        app.gpuChoice.choices = {{"Fast Card", 2}, {"Slow Chip", 1}};
        app.gpuChoice.automaticName = "Fast Card";
        app.gpuChoice.inUse = "Fast Card";
        app.gpuChoice.restartRequested = false;
        // The active graphics values start from a known set; a test that changes them resets them
        // again at its end.
        resetActiveGraphics();
    }
    void TearDown() override {
        // Clears the GPU list that SetUp filled and that a test may have replaced.
        app.gpuChoice.choices.clear();
        resetUiFrameState();
        resetScreenShare();
        AppWindowsTest::TearDown();
    }
    // One UI frame with the windows of this file, in the frame composition's order.
    static void frame() {
        halvex::test::uiFrame([] {
            app.drawFpsAdvice();
            app.drawSelectionWindows();
            app.drawModelConfigurationWindow();
            app.drawCameraConfigurationWindow();
            if (uiFrameState().showGraphicsWindow) {
                // The Graphics window has no draw call of its own, so the frame opens it here; End
                // is called whether or not the window began, as ImGui::Begin requires.
                if (beginStyledWindow("Graphics", &uiFrameState().showGraphicsWindow,
                                      ImGuiWindowFlags_AlwaysAutoResize))
                    app.drawGraphicsSettings();
                ImGui::End();
            }
            app.drawScreenSharingWindow();
        });
        // After a frame, every pushed colour and style value must have been popped and every
        // window ended; any unbalanced push in a window shows as a non-zero size here.
        ImGuiContext& g = *ImGui::GetCurrentContext();
        EXPECT_EQ(g.ColorStack.Size, 0);
        EXPECT_EQ(g.StyleVarStack.Size, 0);
        EXPECT_EQ(g.CurrentWindowStack.Size, 0);
    }
    // Moves the mouse over the item `label` of the window titled `title` (scanning the window) and
    // clicks it; false when no such item was found.
    bool clickItem(const char* title, const char* label) {
        frame();  // auto-sized windows take a new size a frame late
        frame();
        ImGuiWindow* w = halvex::test::styledWindow(title);
        // The item is found by the ID its label has inside that window, so the label must match
        // the text the window used.
        return w && halvex::test::clickInWindow(frame, w, w->GetID(label), ImVec2(5.0f, 5.0f));
    }
    static bool drawn(const char* title) { return halvex::test::styledWindowDrawn(title); }
};

// After ReloadReloaded, one frame moves the model reload to the loading screen, closes the window
// and marks the scene as not ready.
TEST_F(UiWindowsTest, ModelReloadStepTwoClosesTheWindowAndShowsTheLoadingScreen) {
    uiFrameState().showModelSelectionWindow = true;
    frame();
    EXPECT_TRUE(drawn("Model Selection"));
    heli.modelReload = ReloadReloaded;
    frame();
    EXPECT_EQ(heli.modelReload, ReloadLoadingScreen);
    EXPECT_FALSE(uiFrameState().showModelSelectionWindow);
    EXPECT_FALSE(app.frameControl.sceneReady);
}

TEST_F(UiWindowsTest, AirfieldReloadStepTwoReplacesTheWindowForThatFrame) {
    uiFrameState().showAirfieldSelectionWindow = true;
    frame();
    EXPECT_TRUE(drawn("Airfield Selection"));
    settings.airfieldReload = ReloadReloaded;
    frame();
    EXPECT_EQ(settings.airfieldReload, ReloadLoadingScreen);
    EXPECT_FALSE(uiFrameState().showAirfieldSelectionWindow);
    EXPECT_FALSE(app.frameControl.sceneReady);
    // The window is not drawn in that frame at all, not just marked closed.
    EXPECT_FALSE(drawn("Airfield Selection"));
}

// "vortex-580" is row 2; an unknown model keeps the row it had, and a change while the window
// stays open is not followed.
TEST_F(UiWindowsTest, ModelRowFollowsTheCurrentModelWhenTheWindowOpens) {
    settings.model = "vortex-580";
    uiFrameState().showModelSelectionWindow = true;
    frame();
    EXPECT_EQ(modelWindowsState().selectedModelRow, 2);
    uiFrameState().showModelSelectionWindow = false;
    frame();
    settings.model = "not-a-built-in";
    uiFrameState().showModelSelectionWindow = true;
    frame();
    EXPECT_EQ(modelWindowsState().selectedModelRow, 2);
    settings.model = "il-700";  // only when the window opens
    frame();
    EXPECT_EQ(modelWindowsState().selectedModelRow, 2);
}

// A Select click during a replay clears the saved choice, so ending the replay has nothing to
// bring back and the settings file never gets the old name.
TEST_F(UiWindowsTest, AChoiceMadeDuringAReplayIsKeptWhenTheReplayEnds) {
    struct Case {
        const char* title;
        bool* open;
        std::string* saved;
    } const cases[] = {
        {"Model Selection", &uiFrameState().showModelSelectionWindow, &app.savedModel},
        {"Airfield Selection", &uiFrameState().showAirfieldSelectionWindow, &app.savedAirfield},
    };
    for (const Case& c : cases) {
        // The replay switched away from the pilot's choice, which it would bring back at its end.
        *c.saved = "from-before-the-replay";
        *c.open = true;
        ASSERT_TRUE(clickItem(c.title, "Select")) << c.title;
        EXPECT_TRUE(c.saved->empty()) << c.title;
        *c.open = false;
        frame();
    }
    // Closing the replay writes the settings; the old name must not reach the file.
    app.closeReplay();
    EXPECT_EQ(settingsFile().find("from-before-the-replay"), std::string::npos) << settingsFile();
}

// A deferred tuning reload waits while any model reload step is under way and becomes
// ReloadSettingsOnly only once the step is Idle, clearing the deferral flag.
TEST_F(UiWindowsTest, ADeferredTuningReloadRunsOnceTheModelReloadIsOver) {
    modelWindowsState().settingsReloadDeferred = true;
    heli.modelReload = ReloadGraphicsRebuild;
    frame();
    EXPECT_EQ(heli.modelReload, ReloadGraphicsRebuild);
    heli.modelReload = ReloadIdle;
    frame();
    EXPECT_EQ(heli.modelReload, ReloadSettingsOnly);
    EXPECT_FALSE(modelWindowsState().settingsReloadDeferred);
}

TEST_F(UiWindowsTest, EveryWindowDrawsInBothLayoutsAndEveryLevel) {
    UiFrameState& f = uiFrameState();
    f.showModelSelectionWindow = f.showAirfieldSelectionWindow = f.showModelConfigurationWindow = true;
    f.showCameraConfigurationWindow = f.showGraphicsWindow = f.showScreenSharingWindow = true;
    fpsAdviceState().shown = true;
    fpsAdviceState().measuredFps = 21.0f;
    input.headspeedChannelA = 3;
    // Two display sizes times four graphics levels; each pair of frames lets auto-sized windows
    // settle before the checks.
    for (ImVec2 display : {ImVec2(1600, 1000), ImVec2(800, 600)}) {
        ImGui::GetIO().DisplaySize = display;
        for (int level = 0; level < 4; ++level) {
            settings.graphics = level;
            settings.fps_advice = true;
            // The frame-rate advice is shown only for levels above 0, and it must still be shown
            // after the frames are drawn.
            fpsAdviceState().shown = level > 0;
            frame();
            frame();
            EXPECT_TRUE(drawn("Model Configuration"));
            EXPECT_TRUE(drawn("Graphics"));
            EXPECT_TRUE(drawn("Screen Sharing"));
            if (level > 0) {
                EXPECT_TRUE(fpsAdviceState().shown) << level;
            }
        }
        // The second display size is drawn with a single GPU choice, so both the one-choice and
        // the many-choice layouts are drawn.
        app.gpuChoice.choices = {{"Only Card", 2}};
    }
    // Drawing alone writes nothing and asks for no restart.
    EXPECT_FALSE(app.gpuChoice.restartRequested);
    EXPECT_EQ(heli.modelReload, ReloadIdle);
    EXPECT_EQ(settings.airfieldReload, ReloadIdle);
    // The window's rectangle is kept for the Headspeed window.
    EXPECT_GT(app.modelConfigWindowRect[1].x, 0.0f);
    EXPECT_GT(app.modelConfigWindowRect[1].y, 0.0f);
}

TEST_F(UiWindowsTest, SelectionListsAreMeasuredWithTheBaseFontSize) {
    applyUiStyle(ImGui::GetStyle(), 1.0f);  // the system's sizes at scale 1: frame padding 9, item spacing 10
    uiFrameState().showModelSelectionWindow = true;
    uiFrameState().showAirfieldSelectionWindow = true;
    frame();
    frame();
    struct Case {
        const char* window;
        const char* list;
        // Worked through: six airfields give 2 × 9 + 40 × 6 + 4 = 262; four models give 2 × 9 + 40
        // × 4 + 4 = 182, which is raised to the 200 minimum.
        float height;  // pixels: max(200, 2 x 9 + (30 + 10) x rows + 4)
    } const cases[] = {
        {"Airfield Selection", "##Airfield List", 262.0f},  // six airfields
        {"Model Selection", "##Model List", 200.0f},        // four models: 182, at least 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ImGuiWindow* page = halvex::test::styledWindow(c.window);
        ASSERT_NE(page, nullptr);
        const ImGuiID id = page->GetID(c.list);
        ImGuiWindow* list = nullptr;
        // A child list is a window of its own in the context's list, so it is found by its parent
        // and by the ID the page gives its label.
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->ParentWindow == page && w->ChildId == id) list = w;
        ASSERT_NE(list, nullptr);
        EXPECT_NEAR(list->Size.y, c.height, 0.01f);
    }
}

TEST_F(UiWindowsTest, GraphicsColumnsHeadingIsTheTablesHeaderRow) {
    settings.graphics = GraphicsUser;
    uiFrameState().showGraphicsWindow = true;
    frame();
    frame();
    ImGuiWindow* page = halvex::test::styledWindow("Graphics");
    ASSERT_NE(page, nullptr);
    // The table is looked up by the ID the page gives "##gfxcols"; a header row means the columns'
    // heading is drawn by the table itself.
    ImGuiTable* table = ImGui::TableFindByID(page->GetID("##gfxcols"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsUsingHeaders);
}

TEST_F(UiWindowsTest, GraphicsLevelsActiveClickWritesNothingFirstUserCopiesThePreviousLevel) {
    settings.graphics = GraphicsMedium;
    activeGraphics = graphicsPreset(GraphicsMedium);
    uiFrameState().showGraphicsWindow = true;
    frame();
    frame();  // auto-sized windows take their size in the second frame
    ASSERT_TRUE(clickItem("Graphics", "Medium"));
    // Clicking the level already active writes no settings at all.
    EXPECT_EQ(settingsFile(), "");  // the active level: nothing written
    ASSERT_TRUE(clickItem("Graphics", "User"));
    EXPECT_EQ(settings.graphics, GraphicsUser);
    EXPECT_TRUE(settings.graphicsUserRead);
    // The first switch to User copies the values of the previous level, here Medium, and saves
    // them at once with the level.
    EXPECT_EQ(formatGraphicsUser(settings.graphics_user), formatGraphicsUser(graphicsPreset(GraphicsMedium)));
    EXPECT_NE(settingsFile().find("graphics 3\ngraphics_user 4,1024,0,0,2048,0,1,0,2048,0,1,3000,0\n"),
              std::string::npos)
        << settingsFile();
    EXPECT_FALSE(graphicsRestartNeeded(settings.graphics, settings.graphics_user, activeGraphics, settings.gpu,
                                       app.gpuChoice.choices, app.gpuChoice.automaticName, app.gpuChoice.inUse));
    // With values equal to the active ones no restart is needed, so no "Restart Now" button is
    // drawn and the click finds nothing.
    EXPECT_FALSE(clickItem("Graphics", "Restart Now"));  // no prompt for that click alone
    // A user value that differs: saved at once, and the restart prompt's button restarts.
    ASSERT_TRUE(clickItem("Graphics", "Simplified other pilots"));
    EXPECT_TRUE(settings.graphics_user.simplifiedPilots);
    // Only the last value of the saved line changes, from 0 to 1, when Simplified other pilots is
    // ticked.
    EXPECT_NE(settingsFile().find("graphics_user 4,1024,0,0,2048,0,1,0,2048,0,1,3000,1\n"), std::string::npos);
    ASSERT_TRUE(clickItem("Graphics", "Restart Now"));
    EXPECT_TRUE(app.gpuChoice.restartRequested);
    // The test set activeGraphics itself, so it puts the known set back.
    resetActiveGraphics();
}

TEST_F(UiWindowsTest, TypedTuningValueIsClampedSavedAndReloadsTheSettings) {
    // Starts at 300, so typing 5000 shows both the clamp and the write.
    app.uiHandOver.tuning.cyclicRate = 300.0f;
    uiFrameState().showModelConfigurationWindow = true;
    frame();
    frame();
    ImGuiWindow* card = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).find("##CyclicGroup") != std::string::npos) card = w;
    ASSERT_NE(card, nullptr);
    // The card's first text field is Cyclic Rate; a click selects its whole text.
    ImGuiIO& io = ImGui::GetIO();
    bool editing = false;
    // Scans down the card at 30 pixels in from its left edge, 4 pixels at a time, pressing and
    // releasing the mouse over three frames, until the library asks for text input, which means a
    // text field took the click.
    for (float y = card->Pos.y + 2.0f; y < card->Pos.y + card->Size.y && !editing; y += 4.0f) {
        io.MousePos = ImVec2(card->Pos.x + 30.0f, y);
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        editing = io.WantTextInput;
    }
    ASSERT_TRUE(editing);
    // Each character is typed in a frame of its own; since the click selected the whole text,
    // "5000" replaces the 300.
    for (char c : std::string("5000")) {
        io.AddInputCharacter(static_cast<unsigned>(c));
        frame();
    }
    // 5000 is clamped to 1000, which is stored, saved and starts a settings-only reload.
    EXPECT_FLOAT_EQ(app.uiHandOver.tuning.cyclicRate, 1000.0f);
    EXPECT_EQ(heli.modelReload, ReloadSettingsOnly);
    EXPECT_NE(settingsFile().find("cyclic_rate 1000.000000\n"), std::string::npos) << settingsFile();
    // The key is written once only, not once per typed character.
    EXPECT_EQ(settingsFile().find("cyclic_rate", settingsFile().find("cyclic_rate") + 1), std::string::npos);
}

TEST_F(UiWindowsTest, ScreenSharingFieldsComeFromTheSavedTargetOnce) {
    settings.stream_url = "10.0.0.4:6000";
    uiFrameState().showScreenSharingWindow = true;
    frame();
    // The saved target is split at the colon into the address and the port text on the first frame
    // the window draws.
    EXPECT_STREQ(screenShareWindowState().viewerIpText, "10.0.0.4");
    EXPECT_STREQ(screenShareWindowState().viewerPortText, "6000");
    EXPECT_TRUE(screenShareWindowState().targetValid);
    // A later change to the saved target does not overwrite the fields once they are filled.
    settings.stream_url = "10.9.9.9:7000";
    frame();
    EXPECT_STREQ(screenShareWindowState().viewerIpText, "10.0.0.4");
}

}  // namespace
