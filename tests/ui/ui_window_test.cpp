// The styled window's placement, close dot, title-bar drag and backdrop, and the icon button fill.
#include <vector>

#include <gtest/gtest.h>

#include "headless_ui.h"
#include "ui/ui_window.h"

namespace {

// y is first pulled up so the bottom meets the display height, but only when the window fits. The
// top is then pushed down to at least the menu-bar height m. Hence 900 + 980 > 1000 is pulled to
// 20 and then pushed to 48. x moves left only when the window is narrower than the display.
TEST(KeepWindowOnScreen, BottomAndRightPulledInTopBelowTheMenuBar) {
    const ImVec2 display(1600, 1000);
    const float m = 48.0f;
    struct Case {
        const char* what;
        ImVec2 pos, size, expected;
    } const cases[] = {
        {"inside stays", {100, 100}, {400, 300}, {100, 100}},
        {"below the bottom moves up", {100, 900}, {400, 300}, {100, 700}},
        {"past the right moves left", {1400, 100}, {400, 300}, {1200, 100}},
        {"above the bar moves down", {100, 10}, {400, 300}, {100, 48}},
        {"taller than the display keeps its top below the bar", {100, 0}, {400, 1200}, {100, 48}},
        {"taller than the display is not pulled up", {100, 200}, {400, 1200}, {100, 200}},
        {"wider than the display keeps x", {300, 100}, {2000, 300}, {300, 100}},
        {"left edge not clamped", {-150, 100}, {400, 300}, {-150, 100}},
        {"tall window near the bottom stops at the bar", {100, 900}, {400, 980}, {100, 48}},
    };
    for (const Case& c : cases) {
        const ImVec2 got = keepWindowOnScreen(c.pos, c.size, display, m);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
    }
}

// Hover multiplies RGB by 1.18, and active multiplies it by 1.35 and wins over hover. Each channel
// is capped at 1; for example, 250/255 × 1.35 ≈ 1.32 becomes 1. A disabled button keeps its RGB
// and has its alpha times 0.4, whatever its hover or active state.
TEST(IconButtonFill, BrightenedWhenHoveredOrActiveFadedWhenDisabled) {
    const ImU32 colour = IM_COL32(100, 200, 250, 200);
    struct Case {
        bool enabled, hovered, active;
        float factor, alphaFactor;
    } const cases[] = {
        {true, false, false, 1.0f, 1.0f}, {true, true, false, 1.18f, 1.0f}, {true, true, true, 1.35f, 1.0f},
        {true, false, true, 1.35f, 1.0f}, {false, false, false, 1.0f, 0.4f}, {false, true, true, 1.0f, 0.4f},
    };
    for (const Case& c : cases) {
        const ImVec4 got = iconButtonFill(colour, c.enabled, c.hovered, c.active);
        EXPECT_NEAR(got.x, std::min(1.0f, 100.0f / 255.0f * c.factor), 1e-5f);
        EXPECT_NEAR(got.y, std::min(1.0f, 200.0f / 255.0f * c.factor), 1e-5f);
        EXPECT_NEAR(got.z, std::min(1.0f, 250.0f / 255.0f * c.factor), 1e-5f);  // capped at 1
        EXPECT_NEAR(got.w, 200.0f / 255.0f * c.alphaFactor, 1e-5f);
    }
}

// The counter is only incremented. The tests identify the callback by its address in the draw
// commands.
int backdropCalls = 0;
void countBackdrop(const ImDrawList*, const ImDrawCmd*) { ++backdropCalls; }

// A headless library context: 1600 x 1000 display, fonts built, no settings file.
class StyledWindowTest : public ::testing::Test {
protected:
    // Each test starts its own headless context, so the window, drag and card state begin empty.
    void SetUp() override { halvex::test::startHeadlessUi(); }
    void TearDown() override { halvex::test::stopHeadlessUi(); }
    // One frame with the mouse at `mouse`, the left button as given; the window at (200, 200).
    bool frame(ImVec2 mouse, bool down, bool* open) {
        bool shown = false;
        halvex::test::uiFrame(
            [&] {
                // FirstUseEver applies the position only on the first frame, so later drags are
                // not overwritten.
                ImGui::SetNextWindowPos(ImVec2(200, 200), ImGuiCond_FirstUseEver);
                ImGui::SetNextWindowSize(ImVec2(400, 300), ImGuiCond_FirstUseEver);
                shown = beginStyledWindow("Test Window", open, 0);
                // The position is read while the window is current, which is before End.
                pos = ImGui::GetWindowPos();
                ImGui::End();
            },
            mouse, down);
        return shown;
    }
    // This holds the window's screen position from the most recent frame() call.
    ImVec2 pos;
};

// The first frame creates the window. The hover frame comes before the press, so the press lands
// on an already-hovered dot 20 px in from the top-right corner.
TEST_F(StyledWindowTest, CloseDotClearsTheFlagWithoutDragging) {
    bool open = true;
    frame(ImVec2(0, 0), false, &open);
    frame(ImVec2(200 + 400 - 20, 200 + 20), false, &open);  // hover the dot
    frame(ImVec2(200 + 400 - 20, 200 + 20), true, &open);   // click it
    EXPECT_FALSE(open);
    // The press on the dot must not start a title-bar drag.
    EXPECT_EQ(uiWindowState().windowDragId, 0u);
}

// Dragging needs a press frame and then two frames at each new mouse position before the moved
// position can be read.
TEST_F(StyledWindowTest, TitleBarDragMovesTheWindowAndStopsAtTheMenuBar) {
    bool open = true;
    frame(ImVec2(0, 0), false, &open);
    frame(ImVec2(300, 210), false, &open);
    frame(ImVec2(300, 210), true, &open);  // press on the bar
    EXPECT_NE(uiWindowState().windowDragId, 0u);
    frame(ImVec2(350, 260), true, &open);
    frame(ImVec2(350, 260), true, &open);
    EXPECT_FLOAT_EQ(pos.x, 250.0f);
    EXPECT_FLOAT_EQ(pos.y, 250.0f);
    frame(ImVec2(350, 0), true, &open);  // dragged upward past the bar
    frame(ImVec2(350, 0), true, &open);
    const ImGuiIO& io = ImGui::GetIO();
    // The top stops at the menu-bar height, which is the default font size plus twice the vertical
    // frame padding.
    EXPECT_FLOAT_EQ(pos.y, io.Fonts->Fonts[0]->FontSize + 2.0f * ImGui::GetStyle().FramePadding.y);
    frame(ImVec2(350, 0), false, &open);  // released
    EXPECT_EQ(uiWindowState().windowDragId, 0u);
    EXPECT_TRUE(open);
}

// One styled window records one backdrop rectangle: x from 200, bottom at 200 + 300 = 500, using
// the style's rounding. Its draw command carries that rectangle as user data and is followed by a
// render-state reset, so the renderer's own state is restored after the custom draw.
TEST_F(StyledWindowTest, BackdropCallbackWithItsRectangleThenAResetOfTheRenderState) {
    setBackdropCallback(countBackdrop, nullptr);
    bool open = true;
    frame(ImVec2(0, 0), false, &open);
    ASSERT_EQ(uiWindowState().backdropRects.size(), 1u);
    const BackdropRect& rect = uiWindowState().backdropRects.front();
    EXPECT_FLOAT_EQ(rect.minX, 200.0f);
    EXPECT_FLOAT_EQ(rect.maxY, 500.0f);
    EXPECT_FLOAT_EQ(rect.rounding, ImGui::GetStyle().WindowRounding);
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    std::vector<ImDrawCallback> callbacks;
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer)
            if (cmd.UserCallback) {
                callbacks.push_back(cmd.UserCallback);
                if (cmd.UserCallback == countBackdrop) {
                    EXPECT_EQ(cmd.UserCallbackData, &rect);
                }
            }
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0], &countBackdrop);
    EXPECT_EQ(callbacks[1], ImDrawCallback_ResetRenderState);
    frame(ImVec2(0, 0), false, &open);
    // The second frame still holds one rectangle, so the list is replaced each frame rather than
    // appended to.
    EXPECT_EQ(uiWindowState().backdropRects.size(), 1u);  // cleared each frame
}

// The frame asks for the blurred backdrop only while a styled window (or card) is drawn.
TEST_F(StyledWindowTest, DrawDataCallsTheBackdropOnlyWhileAStyledWindowIsDrawn) {
    setBackdropCallback(countBackdrop, nullptr);
    // Null draw data, or a null callback at 612, reports no call.
    EXPECT_FALSE(drawDataCalls(nullptr, countBackdrop));
    bool open = true;
    frame(ImVec2(0, 0), false, &open);
    EXPECT_TRUE(drawDataCalls(ImGui::GetDrawData(), countBackdrop));
    EXPECT_FALSE(drawDataCalls(ImGui::GetDrawData(), nullptr));
    halvex::test::uiFrame([] {
        ImGui::Begin("Plain", nullptr, ImGuiWindowFlags_NoTitleBar);
        ImGui::TextUnformatted("no backdrop");
        ImGui::End();
    });
    // A plain library window adds no backdrop callback.
    EXPECT_FALSE(drawDataCalls(ImGui::GetDrawData(), countBackdrop));
}

// One frame of a plain window at (0, 0) holding a 40-pixel round button; returns its click result.
bool iconFrame(ImVec2 mouse, bool down, bool enabled) {
    // The click result is filled in from inside the frame's lambda.
    bool clicked = false;
    halvex::test::uiFrame(
        [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(200, 200));
            ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
            // The 40 px button then spans 50–90 on each axis, so the mouse at (70, 70) is at its
            // centre.
            ImGui::SetCursorScreenPos(ImVec2(50, 50));
            // The "##" label gives the button an identity with no visible text.
            clicked = roundIconButton("##rec", IconShape::Record, 40.0f, IM_COL32(200, 40, 40, 255), enabled);
            ImGui::End();
        },
        mouse, down);
    return clicked;
}

// A click takes three frames: hover, press, then release over the button. A disabled button must
// report no click across that sequence.
TEST_F(StyledWindowTest, RoundIconButtonClicksOnlyWhenEnabled) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        bool clicked = false;
        iconFrame(ImVec2(70, 70), false, enabled);
        clicked |= iconFrame(ImVec2(70, 70), true, enabled);
        clicked |= iconFrame(ImVec2(70, 70), false, enabled);  // released over it
        EXPECT_EQ(clicked, enabled);
    }
}

// The card's height is measured at endConfigGroup and stored for the following frame. The third
// frame shows the height is stable, and the state holds a single entry for the card's id.
TEST_F(StyledWindowTest, ConfigCardTakesLastFramesMeasuredHeight) {
    float heights[3] = {};
    for (float& height : heights) {
        halvex::test::uiFrame([&] {
            ImGui::Begin("Cards");
            beginConfigGroup(300.0f, 150.0f, "##card");
            for (int i = 0; i < 6; ++i) ImGui::Text("Row %d", i);
            height = ImGui::GetWindowSize().y;
            endConfigGroup();
            ImGui::End();
        });
    }
    EXPECT_GT(heights[1], heights[0]);   // the first frame guessed three rows
    EXPECT_FLOAT_EQ(heights[2], heights[1]);  // then it holds its content
    EXPECT_EQ(uiWindowState().cardHeights.size(), 1u);
}

}  // namespace
