// The controller, switch-detection and headspeed windows drawn headless through the application
// object, without a joystick or a network radio: every state draws with balanced library state, and
// the pick lists reach InputState, Settings and the settings file.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/Settings.h"
#include "headless_ui.h"
#include "render/HelloTriangleApplication.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"
#include "ui/ui_frame.h"
#include "ui/ui_window.h"

namespace {

class ControllerWindowsTest : public halvex::test::AppWindowsTest {
protected:
    void SetUp() override {
        AppWindowsTest::SetUp();
        resetUiFrameState();
        settings.language = "en";
        resetSwitchWindows();
    }
    void TearDown() override {
        resetSwitchWindows();
        resetUiFrameState();
        AppWindowsTest::TearDown();
    }
    static void resetSwitchWindows() {
        app.switchDetectTarget = 0;
        app.detectedSwitch = -2;
        app.manualSwitchPick = false;
        app.functionSwitchBaseline.clear();
        app.switchFrameOn.clear();
        app.showHeadspeedWindow = false;
        app.headspeedWindowWasOpen = false;
        app.showHeadspeedSwitchWindow = false;
        app.switchManualPick = false;
        app.switchPicks = {-2, -2};
        app.switchPickSlot = 0;
        app.switchBaseline.clear();
        app.modelConfigWindowRect = {};
    }
    // One UI frame with this file's windows, in the frame composition's order.
    static void frame() {
        halvex::test::uiFrame([] {
            app.drawHeadspeedWindow();
            if (uiFrameState().showControllerSettingsWindow) {
                if (beginStyledWindow("Controller Settings", &uiFrameState().showControllerSettingsWindow,
                                      ImGuiWindowFlags_AlwaysAutoResize))
                    app.drawControllerSettings();
                ImGui::End();
            }
        });
        ImGuiContext& g = *ImGui::GetCurrentContext();
        EXPECT_EQ(g.ColorStack.Size, 0);
        EXPECT_EQ(g.StyleVarStack.Size, 0);
        EXPECT_EQ(g.CurrentWindowStack.Size, 0);
    }
    static ImGuiWindow* window(const char* title) { return halvex::test::styledWindow(title); }
    static bool drawn(const char* title) { return halvex::test::styledWindowDrawn(title); }
    // Scans `area` for the item `id` and clicks it; false when no such item was found.
    static bool clickIn(const ImGuiWindow* area, ImGuiID id) {
        return halvex::test::clickInWindow(frame, area, id, ImVec2(6.0f, 6.0f));
    }
    // The child windows of `page` whose names hold `part` (the cards of a settings page).
    static std::vector<ImGuiWindow*> cardsOf(const ImGuiWindow* page, const char* part) {
        std::vector<ImGuiWindow*> cards;
        for (ImGuiWindow* child : ImGui::GetCurrentContext()->Windows)
            if (page && child->ParentWindow == page && std::string(child->Name).find(part) != std::string::npos)
                cards.push_back(child);
        return cards;
    }
    // Clicks the item `id` of the window titled `title`; false when no such item was found.
    bool clickId(const char* title, ImGuiID id) {
        frame();  // auto-sized windows take a new size a frame late
        frame();
        return clickIn(window(title), id);
    }
    bool click(const char* title, const char* label) {
        ImGuiWindow* w = window(title);
        if (!w) frame();
        w = window(title);
        return w && clickId(title, w->GetID(label));
    }
    // The "Set" button of a function-switch row (its id scope is the row id).
    bool clickSetOfRow(int row) {
        frame();  // an auto-sized window shows from its second frame
        frame();
        // The rows live in the switch card, a child window of the page.
        for (ImGuiWindow* card : cardsOf(window("Controller Settings"), "SwitchCard")) {
            const ImGuiID id = ImHashStr("Set", 0, ImHashData(&row, sizeof(row), card->ID));
            if (clickIn(card, id)) return true;
        }
        return false;
    }
};

TEST_F(ControllerWindowsTest, EveryStateDrawsBalanced) {
    uiFrameState().showControllerSettingsWindow = true;
    input.aileron = 1.7f;
    input.collective = -0.5f;
    input.hold = true;
    input.rescueChannel = -1;
    for (bool wifi : {false, true}) {
        settings.sim_over_wifi = wifi;
        frame();
    }
    EXPECT_TRUE(drawn("Controller Settings"));
    for (int target : {1, 2}) {
        for (bool manual : {false, true}) {
            app.switchDetectTarget = target;
            app.manualSwitchPick = manual;
            app.detectedSwitch = manual ? -2 : 5;
            frame();
            frame();
            EXPECT_TRUE(drawn("Switch Detection")) << target << manual;
        }
    }
    app.showHeadspeedWindow = true;
    app.modelConfigWindowRect = {ImVec2(60, 60), ImVec2(500, 400)};
    struct Channels {
        int a, b;
    } const switches[] = {{-1, -1}, {3, -1}, {3, 11}, {-1, 11}};
    for (const Channels& c : switches) {
        input.headspeedChannelA = c.a;
        input.headspeedChannelB = c.b;
        frame();
        EXPECT_TRUE(drawn("Headspeed"));
    }
    for (bool list : {true, false}) {
        app.showHeadspeedSwitchWindow = true;
        app.switchManualPick = list;
        app.switchPicks = {2, -2};
        frame();
        frame();
        EXPECT_TRUE(drawn("Headspeed Switch")) << list;
    }
    // Closing the Headspeed window closes the switch window with it.
    app.showHeadspeedWindow = false;
    frame();
    EXPECT_FALSE(app.showHeadspeedSwitchWindow);
    EXPECT_FALSE(app.headspeedWindowWasOpen);
}

TEST_F(ControllerWindowsTest, WithoutARadioSetOpensTheGridAndApplyWritesThePick) {
    uiFrameState().showControllerSettingsWindow = true;
    input.rescueChannel = 7;
    ASSERT_TRUE(clickSetOfRow(2));
    EXPECT_EQ(app.switchDetectTarget, 2);
    EXPECT_TRUE(app.manualSwitchPick);
    frame();
    EXPECT_EQ(app.detectedSwitch, 7);  // the present assignment preselected
    // Detection cannot start without a source.
    ASSERT_TRUE(click("Switch Detection", "Detect"));
    EXPECT_TRUE(app.manualSwitchPick);
    ASSERT_TRUE(click("Switch Detection", "RU rev.##pick14"));
    EXPECT_EQ(app.detectedSwitch, 14);
    ASSERT_TRUE(click("Switch Detection", "Apply"));
    EXPECT_EQ(app.switchDetectTarget, 0);
    EXPECT_EQ(input.rescueChannel, 14);
    EXPECT_NE(settingsFile().find("rescue_switch 14\n"), std::string::npos);
}

TEST_F(ControllerWindowsTest, StickModeAndSimOverWifiAreWrittenAtOnce) {
    uiFrameState().showControllerSettingsWindow = true;
    input.stickMode = 2;
    frame();
    frame();  // an auto-sized window takes its size in the second frame
    // The selectable of mode 3 is in the sticks card under the id scope 3.
    ImGuiWindow* page = window("Controller Settings");
    ASSERT_NE(page, nullptr);
    bool clicked = false;
    const int mode = 3;
    for (ImGuiWindow* card : cardsOf(page, "SticksCard")) {
        const ImGuiID id = ImHashStr("Mode 3", 0, ImHashData(&mode, sizeof(mode), card->ID));
        // One column 30 pixels inside the card's left edge crosses every mode row.
        const ImVec2 min(card->Pos.x + 30.0f, card->Pos.y + 2.0f);
        const ImVec2 max(min.x + 1.0f, card->Pos.y + card->Size.y);
        if (!halvex::test::hoverScan(frame, min, max, ImVec2(4.0f, 4.0f), id)) continue;
        ImGui::GetIO().MouseDown[0] = true;
        frame();
        ImGui::GetIO().MouseDown[0] = false;
        frame();
        clicked = true;
        break;
    }
    ASSERT_TRUE(clicked);
    EXPECT_EQ(input.stickMode, 3);
    EXPECT_NE(settingsFile().find("stick_mode 3\n"), std::string::npos);

    ASSERT_TRUE(click("Controller Settings", "Sim Over WiFi support"));
    EXPECT_TRUE(settings.sim_over_wifi);
    EXPECT_NE(settingsFile().find("sim_over_wifi 1\n"), std::string::npos);
}

TEST_F(ControllerWindowsTest, HeadspeedSwitchFromTheListAndItsIdleHeadspeeds) {
    app.showHeadspeedWindow = true;
    params.ratedRpm = 2100.0f;
    settings.model = "vortex-nitro";
    frame();
    EXPECT_TRUE(drawn("Headspeed"));
    // No source: the list opens with the present (empty) assignment, and detection is unavailable.
    ImGuiWindow* headspeed = window("Headspeed");
    ASSERT_NE(headspeed, nullptr);
    bool opened = false;
    for (ImGuiWindow* card : cardsOf(headspeed, "hsSwitchCard")) opened = clickId("Headspeed", card->GetID("Set##hs"));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(app.showHeadspeedSwitchWindow);
    EXPECT_TRUE(app.switchManualPick);
    ASSERT_TRUE(click("Headspeed Switch", "Detect"));
    EXPECT_TRUE(app.switchManualPick);
    ASSERT_TRUE(click("Headspeed Switch", "LL##hspick2"));
    EXPECT_EQ(app.switchPickSlot, 1);  // IDLE 1 filled, on to IDLE 3
    ASSERT_TRUE(click("Headspeed Switch", "LL rev.##hspick10"));
    EXPECT_EQ(app.switchPicks, (std::array<int, 2>{2, 10}));
    ASSERT_TRUE(click("Headspeed Switch", "Swap"));
    EXPECT_EQ(app.switchPicks, (std::array<int, 2>{10, 2}));
    ASSERT_TRUE(click("Headspeed Switch", "Apply"));
    EXPECT_FALSE(app.showHeadspeedSwitchWindow);
    EXPECT_EQ(input.headspeedChannelA, 10);
    EXPECT_EQ(input.headspeedChannelB, 2);
    EXPECT_NE(settingsFile().find("headspeed_switch 10,2\n"), std::string::npos);

    app.saveIdleHeadspeeds(1500, 2100, 2400);
    ASSERT_EQ(settings.headspeeds.count("vortex-nitro"), 1u);
    EXPECT_EQ(settings.headspeeds.at("vortex-nitro"), (std::array<int32_t, 3>{1500, 2100, 2400}));
    EXPECT_NE(settingsFile().find("headspeed_vortex-nitro 1500,2100,2400\n"), std::string::npos);
}

TEST_F(ControllerWindowsTest, CardsDrawAtTheWindowsTextScaleWithScaledRounding) {
    // At scale 0.5, a rounding of 10 pixels and one of 10 s differ.
    const float s = 0.5f;
    app.uiHandOver.scale = s;
    setUiWindowScale(s);
    uiFrameState().showControllerSettingsWindow = true;
    app.showHeadspeedWindow = true;
    input.headspeedChannelA = 3;  // the idle card shows too
    frame();
    frame();
    struct Case {
        const char* window;
        const char* card;
    } const cases[] = {
        {"Controller Settings", "SticksCard"},
        {"Controller Settings", "SwitchCard"},
        {"Headspeed", "hsSwitchCard"},
        {"Headspeed", "hsIdleCard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        ImGuiWindow* page = window(c.window);
        ASSERT_NE(page, nullptr);
        const std::vector<ImGuiWindow*> cards = cardsOf(page, c.card);
        ASSERT_EQ(cards.size(), 1u);
        // The card's text is the window's (0.85 of the base size), with no second 0.85 on top.
        EXPECT_NEAR(cards[0]->CalcFontSize(), page->CalcFontSize(), 1e-4f);
        EXPECT_NEAR(cards[0]->WindowRounding, 10.0f * s, 1e-4f);
    }
}

}  // namespace
