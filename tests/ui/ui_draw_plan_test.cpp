// Clip rectangles to scissors, per-frame buffer growth and the step list of a recorded draw list.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ui/ui_draw_plan.h"

namespace {

struct ScissorCase {
    const char* what;
    ImVec4 clip;
    ImVec2 displayPos;
    ImVec2 scale;
    bool inside;
    VkRect2D expected;
};

// The clip rectangle (x1, y1, x2, y2) has the display origin subtracted, is multiplied by the
// scale, clamped to the framebuffer and truncated. For "display origin subtracted", the offset is
// (110 − 100, 70 − 50) = (10, 20) and the extent is (40, 20). For "fractional edges truncate",
// 10.7 and 30.9 become 10 and 30, giving width 20. For "under one pixel", 30.2 and 30.8 both
// truncate to 30, so the rectangle is empty.
TEST(ClipRectToScissor, ShiftsScalesAndClampsToTheFramebuffer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const VkExtent2D fb{200, 100};
    const ScissorCase cases[] = {
        {"inside as is", {10, 20, 50, 60}, {0, 0}, {1, 1}, true, {{10, 20}, {40, 40}}},
        {"display origin subtracted", {110, 70, 150, 90}, {100, 50}, {1, 1}, true, {{10, 20}, {40, 20}}},
        {"framebuffer scale 2", {10, 5, 40, 30}, {0, 0}, {2, 2}, true, {{20, 10}, {60, 50}}},
        {"clamped left and top", {-30, -10, 20, 10}, {0, 0}, {1, 1}, true, {{0, 0}, {20, 10}}},
        {"clamped right and bottom", {150, 80, 400, 300}, {0, 0}, {1, 1}, true, {{150, 80}, {50, 20}}},
        {"whole screen and more", {-1e9f, -1e9f, 1e9f, 1e9f}, {0, 0}, {1, 1}, true, {{0, 0}, {200, 100}}},
        {"fractional edges truncate", {10.7f, 20.2f, 30.9f, 40.5f}, {0, 0}, {1, 1}, true, {{10, 20}, {20, 20}}},
        {"entirely right of it", {210, 10, 260, 20}, {0, 0}, {1, 1}, false, {}},
        {"entirely above it", {10, -40, 20, -5}, {0, 0}, {1, 1}, false, {}},
        {"empty width", {30, 10, 30, 20}, {0, 0}, {1, 1}, false, {}},
        {"inverted", {40, 10, 30, 20}, {0, 0}, {1, 1}, false, {}},
        {"under one pixel", {30.2f, 10, 30.8f, 20}, {0, 0}, {1, 1}, false, {}},
        {"not a number", {nan, 10, 30, 20}, {0, 0}, {1, 1}, false, {}},
        {"infinite", {0, 0, std::numeric_limits<float>::infinity(), 20}, {0, 0}, {1, 1}, false, {}},
    };
    for (const ScissorCase& c : cases) {
        // got is preset to nonsense values; it is only compared when a scissor is reported.
        VkRect2D got{{-1, -1}, {0, 0}};
        ASSERT_EQ(clipRectToScissor(c.clip, c.displayPos, c.scale, fb, got), c.inside) << c.what;
        if (!c.inside) continue;
        EXPECT_EQ(got.offset.x, c.expected.offset.x) << c.what;
        EXPECT_EQ(got.offset.y, c.expected.offset.y) << c.what;
        EXPECT_EQ(got.extent.width, c.expected.extent.width) << c.what;
        EXPECT_EQ(got.extent.height, c.expected.extent.height) << c.what;
        // The sums are taken in 64 bits so they cannot wrap. Every reported scissor lies wholly
        // inside the framebuffer.
        EXPECT_LE(uint64_t(got.offset.x) + got.extent.width, fb.width) << c.what;
        EXPECT_LE(uint64_t(got.offset.y) + got.extent.height, fb.height) << c.what;
    }
}

// A size that already fits is kept. Otherwise the result is the largest of the need, twice the
// current size and kUiBufferMinBytes, rounded up to a multiple of 256. For example, 100000 →
// 100001 doubles to 200000, which rounds up to 782 × 256 = 200192.
TEST(GrownBufferSize, KeepsWhatFitsElseAtLeastDoublesInWholeBlocks) {
    const VkDeviceSize max = std::numeric_limits<VkDeviceSize>::max();
    struct Case {
        VkDeviceSize current, needed, expected;
    } const cases[] = {
        {0, 0, kUiBufferMinBytes},                  // first use: the smallest buffer
        {0, 1, kUiBufferMinBytes},
        {0, kUiBufferMinBytes + 1, kUiBufferMinBytes + 256},
        {kUiBufferMinBytes, kUiBufferMinBytes, kUiBufferMinBytes},  // fits: kept
        {kUiBufferMinBytes, 10, kUiBufferMinBytes},
        {kUiBufferMinBytes, kUiBufferMinBytes + 1, 2 * kUiBufferMinBytes},  // doubles
        {100000, 100001, 200192},                   // 200000 rounded up to 256
        {kUiBufferMinBytes, 5 * kUiBufferMinBytes + 3, 5 * kUiBufferMinBytes + 256},  // the need wins
        {max / 2 + 1, max - 10, max - 10},           // no doubling or rounding past the top
    };
    for (const Case& c : cases) {
        const VkDeviceSize got = grownBufferSize(c.current, c.needed);
        EXPECT_EQ(got, c.expected) << c.current << " -> " << c.needed;
        EXPECT_GE(got, c.needed);
    }
}

// A draw list filled by hand: `vertices` vertices, 3 indices per command unless given.
struct ListBuilder {
    // Only the buffers are filled by hand here; the list is built without shared draw data.
    ImDrawList list{nullptr};
    ListBuilder(int vertices, int indices) {
        list.VtxBuffer.resize(vertices);
        list.IdxBuffer.resize(indices);
        // The command buffer is cleared so the list holds only the commands added through add and
        // callback.
        list.CmdBuffer.clear();
    }
    // Sets the fields the planner reads. The returned reference is only good until the next
    // push_back, which may reallocate.
    ImDrawCmd& add(ImVec4 clip, ImTextureID tex, unsigned idxOffset, unsigned count, unsigned vtxOffset = 0) {
        ImDrawCmd cmd;
        cmd.ClipRect = clip;
        cmd.TextureId = tex;
        cmd.IdxOffset = idxOffset;
        cmd.ElemCount = count;
        cmd.VtxOffset = vtxOffset;
        list.CmdBuffer.push_back(cmd);
        return list.CmdBuffer.back();
    }
    void callback(ImDrawCallback fn) {
        ImDrawCmd cmd;
        cmd.UserCallback = fn;
        list.CmdBuffer.push_back(cmd);
    }
};

void someCallback(const ImDrawList*, const ImDrawCmd*) {}

// Turns small integers into distinct texture ids, which are compared by value only.
ImTextureID tex(uintptr_t n) { return reinterpret_cast<ImTextureID>(n); }

// Indices and vertex offsets are made global across lists. List b's commands are shifted by a's 12
// indices and 8 vertices, so b's command at index 6, vertex 2 becomes firstIndex 18, vertexOffset
// 10. A texture is bound again after any callback or reset, even if it matches the last one.
// Commands that are off screen, have no indices, have no texture, or reach past their buffers are
// dropped. In b, 7 + 3 = 10 exceeds 9 indices, and vertex offset 6 is not below 6 vertices.
TEST(PlanDrawSteps, OffsetsAcrossListsTexturesScissorsAndCallbacks) {
    const ImVec4 full(0, 0, 100, 100);
    ListBuilder a(8, 12);
    a.add(full, tex(1), 0, 3);
    a.add(ImVec4(10, 10, 20, 20), tex(1), 3, 3);     // same texture: no new binding
    a.add(ImVec4(200, 200, 300, 300), tex(2), 6, 3); // off screen: left out
    a.add(full, tex(2), 6, 0);                       // no indices: left out
    a.add(full, nullptr, 6, 3);                      // no texture: left out
    a.add(full, tex(2), 9, 3, 4);
    ListBuilder b(6, 9);
    b.add(full, tex(2), 0, 3);                       // same texture as before: kept bound
    b.callback(someCallback);
    b.add(full, tex(2), 3, 3);                       // after a callback: bound again
    b.callback(ImDrawCallback_ResetRenderState);
    b.add(full, tex(3), 6, 3, 2);
    b.add(full, tex(3), 7, 3);                       // reaches past the index buffer: left out
    b.add(full, tex(3), 0, 3, 6);                    // vertex offset past the vertex buffer: left out

    ImDrawList* lists[] = {&a.list, &b.list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 2;
    data.DisplaySize = ImVec2(100, 100);
    data.FramebufferScale = ImVec2(1, 1);
    std::vector<UiDrawStep> steps;
    planDrawSteps(data, VkExtent2D{100, 100}, steps);

    struct Expect {
        UiDrawStepKind kind;
        uintptr_t texture;
        bool bind;
        uint32_t firstIndex;
        int32_t vertexOffset;
    } const expected[] = {
        {UiDrawStepKind::Draw, 1, true, 0, 0},
        {UiDrawStepKind::Draw, 1, false, 3, 0},
        {UiDrawStepKind::Draw, 2, true, 9, 4},
        {UiDrawStepKind::Draw, 2, false, 12, 8},
        {UiDrawStepKind::UserCallback, 0, false, 0, 0},
        {UiDrawStepKind::Draw, 2, true, 15, 8},
        {UiDrawStepKind::ResetRenderState, 0, false, 0, 0},
        {UiDrawStepKind::Draw, 3, true, 18, 10},
    };
    // Eight steps remain from the 13 commands after the five drops.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].kind, expected[i].kind);
        // Callback and reset steps carry a pointer back to their command instead of draw data.
        if (steps[i].kind != UiDrawStepKind::Draw) {
            EXPECT_NE(steps[i].command, nullptr);
            continue;
        }
        EXPECT_EQ(steps[i].texture, tex(expected[i].texture));
        EXPECT_EQ(steps[i].bindTexture, expected[i].bind);
        EXPECT_EQ(steps[i].firstIndex, expected[i].firstIndex);
        EXPECT_EQ(steps[i].vertexOffset, expected[i].vertexOffset);
        EXPECT_EQ(steps[i].indexCount, 3u);
    }
    // Step 1's clip (10, 10, 20, 20) on a 100 × 100 framebuffer becomes a scissor at x 10 with
    // width 10.
    EXPECT_EQ(steps[1].scissor.offset.x, 10);
    EXPECT_EQ(steps[1].scissor.extent.width, 10u);
    EXPECT_EQ(steps[4].command->UserCallback, &someCallback);
}

TEST(PlanDrawSteps, NothingForInvalidOrEmptyData) {
    ListBuilder a(3, 3);
    a.add(ImVec4(0, 0, 10, 10), tex(1), 0, 3);
    ImDrawList* lists[] = {&a.list};
    ImDrawData data;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.DisplaySize = ImVec2(10, 10);
    data.FramebufferScale = ImVec2(1, 1);
    // The output starts with three entries, so an empty result shows the planner clears it first.
    std::vector<UiDrawStep> steps(3);
    data.Valid = false;
    planDrawSteps(data, VkExtent2D{10, 10}, steps);
    EXPECT_TRUE(steps.empty());
    data.Valid = true;
    // A framebuffer of zero width yields no steps even for valid data.
    planDrawSteps(data, VkExtent2D{0, 10}, steps);
    EXPECT_TRUE(steps.empty());
    planDrawSteps(data, VkExtent2D{10, 10}, steps);
    EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
