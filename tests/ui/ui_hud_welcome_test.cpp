// The heads-up display's panel edges (read by the gimbal row), and the first-start welcome driven
// through a headless user-interface context: a click on a flag writes the language and the welcome
// then ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/localisation.h"
#include "headless_ui.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "support/temp_home.h"
#include "ui/hud_logic.h"
#include "ui/ui_window.h"
#include "ui/welcome_logic.h"

namespace {

// A 1600 x 1000 display at UI scale 1, the application's records pointing at the fixture's.
class HudAndWelcomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        halvex::test::startHeadlessUi();
        resetHudState();
        resetLocalisationForTests();
        saved = halvex::test::pointAppAt(settings, heli, camera, input, params);
        savedExtent = app.swapChainExtent;
        app.swapChainExtent = {1600, 1000};
        app.uiHandOver.replayBarHeight = 0.0f;
        app.uiHandOver.headspeedPanelRight = app.uiHandOver.windPanelLeft = 0.0f;
        app.welcome = WelcomeState{};
        app.firstStart = app.firstStartAsked = false;
    }
    void TearDown() override {
        halvex::test::restoreApp(saved);
        app.swapChainExtent = savedExtent;
        app.uiHandOver.replayBarHeight = 0.0f;
        app.uiHandOver.headspeedPanelRight = app.uiHandOver.windPanelLeft = 0.0f;
        app.welcome = WelcomeState{};
        app.firstStart = app.firstStartAsked = false;
        resetLocalisationForTests();
        resetHudState();
        halvex::test::stopHeadlessUi();
    }
    // One user-interface frame of 1/60 s with the mouse as given; `draw` builds it.
    void frame(const halvex::test::UiFrame& draw, ImVec2 mouse = ImVec2(-FLT_MAX, -FLT_MAX), bool down = false) {
        halvex::test::uiFrame(draw, mouse, down);
    }

    HeliState heli;
    Settings settings;
    CameraState camera;
    InputState input;
    FlightParams params;
    halvex::test::AppRecordPointers saved{};
    VkExtent2D savedExtent{};
};

TEST_F(HudAndWelcomeTest, HeadspeedPanelWritesItsRightEdgeWindPanelItsLeftEdgeOnlyWhileShown) {
    frame([] { app.drawHeadspeedHud(); });
    EXPECT_GE(app.uiHandOver.headspeedPanelRight, 16.0f + 300.0f);  // at least 300 s wide, 16 s from the left
    EXPECT_LT(app.uiHandOver.headspeedPanelRight, 800.0f);

    app.uiHandOver.windPanelLeft = 123.0f;
    frame([] { app.drawWindHud(); });
    EXPECT_FLOAT_EQ(app.uiHandOver.windPanelLeft, 0.0f);  // no wind: hidden, edge cleared

    heli.wind.running = true;
    heli.wind.outSpeed = 4.0f;
    for (int i = 0; i < 30; ++i) frame([] { app.drawWindHud(); });
    EXPECT_GT(app.uiHandOver.windPanelLeft, 1600.0f - 16.0f - 600.0f);
    EXPECT_LT(app.uiHandOver.windPanelLeft, 1600.0f - 16.0f - 250.0f);  // compass and text column
    EXPECT_FLOAT_EQ(hudState().wind.gustPeak, 4.0f);

    heli.wind.running = false;
    for (int i = 0; i < 120; ++i) frame([] { app.drawWindHud(); });
    EXPECT_FLOAT_EQ(app.uiHandOver.windPanelLeft, 0.0f);
    EXPECT_FLOAT_EQ(hudState().wind.gustPeak, 0.0f);
}

TEST_F(HudAndWelcomeTest, PanelsMoveUpWithTheReplayBarAndTheRingSamplesOnlyWhileDrawn) {
    heli.rotorRpm = 1800.0f;
    frame([] { app.drawHeadspeedHud(); });
    EXPECT_EQ(hudState().headspeed.count, 1);
    for (int i = 0; i < 10; ++i) frame([] { app.drawHeadspeedHud(); });
    EXPECT_EQ(hudState().headspeed.count, 1 + 10 / 2);  // two 1/60 s frames per 1/30 s sample
    const float right = app.uiHandOver.headspeedPanelRight;
    app.uiHandOver.replayBarHeight = 80.0f;
    frame([] { app.drawHeadspeedHud(); });
    EXPECT_FLOAT_EQ(app.uiHandOver.headspeedPanelRight, right);  // the bar moves the panel up, not sideways
}

TEST_F(HudAndWelcomeTest, WelcomeOnlyOnAFirstStart) {
    settings.language = "de";
    frame([] { app.drawWelcomeScreen(); });
    EXPECT_LT(app.welcome.welcomeStartTime, 0.0);  // never started
    EXPECT_FALSE(isFirstStart());
}

TEST_F(HudAndWelcomeTest, ClickOnAFlagWritesTheLanguageAndEndsTheWelcome) {
    ASSERT_TRUE(settings.language.empty());
    const std::vector<LanguageInfo>& table = languageTable();
    const int polish = languageIndexOf(table, "pl");
    frame([] { app.drawWelcomeScreen(); });
    ASSERT_TRUE(isFirstStart());
    ASSERT_GE(app.welcome.welcomeStartTime, 0.0);

    // Where the Polish flag is: the geometry the welcome draws with (no logo in the tests).
    for (int i = 0; i < 30; ++i) frame([] { app.drawWelcomeScreen(); });
    const float f = ImGui::GetFontSize();
    const WelcomeCardGeometry g = welcomeCardGeometry(1600, 1000, 1.0f, f, int(table.size()), false, 1.0f, 0.0f);
    const float cx = g.left + g.width / 2.0f;
    const float y0 = g.top + 35.2f + 1.9f * f + 8.0f + 1.15f * f + 30.0f;
    const ImVec2 flag(cx - g.rowWidth / 2.0f + (g.flagCell + g.flagGap) * float(polish) + g.flagCell / 2.0f,
                      y0 + g.flagCell / 2.0f);

    // Enter before 0.4 s would have been ignored; here a click chooses at once.
    halvex::test::clickAt([] { app.drawWelcomeScreen(); }, flag);
    EXPECT_EQ(app.welcome.welcomeChoice, polish);
    EXPECT_EQ(settings.language, "pl");
    EXPECT_EQ(currentLanguage(), "pl");
    // The test process runs in a temporary home of its own.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string file =
        halvex::test::readFileBytes(std::filesystem::path(config) / "halvex-air" / "halvex-air.cfg");
    EXPECT_NE(file.find("language pl\n"), std::string::npos) << file;

    // A second click during the exit chooses nothing more; after 0.45 s the welcome is over.
    const ImVec2 other(flag.x - g.flagCell - g.flagGap, flag.y);
    frame([] { app.drawWelcomeScreen(); }, other, true);
    frame([] { app.drawWelcomeScreen(); }, other, false);
    EXPECT_EQ(app.welcome.welcomeChoice, polish);
    for (int i = 0; i < 30 && isFirstStart(); ++i) frame([] { app.drawWelcomeScreen(); });
    EXPECT_FALSE(isFirstStart());
}

}  // namespace
