/*
 * Turns ImGui draw data into a flat list of steps without touching any Vulkan object, and does the
 * scissor and buffer-size arithmetic. planDrawSteps walks the command lists in order. Each
 * callback becomes a callback step, and each drawable command becomes a Draw step with a scissor
 * from clipRectToScissor and offsets into one combined buffer that lays all lists end to end. It
 * remembers the last texture bound, so a Draw step asks for a bind only after a texture change or
 * a callback. grownBufferSize gives the size of the per-frame vertex and index buffers.
 */
#include "ui/ui_draw_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool clipRectToScissor(const ImVec4& clip, ImVec2 displayPos, ImVec2 framebufferScale, VkExtent2D framebuffer,
                       VkRect2D& scissor) {
    // For example, clip x 100 with display origin 0 and scale 2 gives x0 200.
    float x0 = (clip.x - displayPos.x) * framebufferScale.x;
    float y0 = (clip.y - displayPos.y) * framebufferScale.y;
    float x1 = (clip.z - displayPos.x) * framebufferScale.x;
    float y1 = (clip.w - displayPos.y) * framebufferScale.y;
    // Non-finite values are rejected here, before the casts to uint32_t below, which could not
    // represent them.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, float(framebuffer.width));
    y1 = std::min(y1, float(framebuffer.height));
    // Whole pixels: a pixel is inside when its left (top) edge is; both edges truncate the same way.
    const auto left = uint32_t(x0);
    const auto top = uint32_t(y0);
    // A right or bottom edge at or below 0 becomes 0 rather than being cast from a negative value,
    // and the test below then rejects the rectangle.
    const auto right = x1 > 0.0f ? uint32_t(x1) : 0u;
    const auto bottom = y1 > 0.0f ? uint32_t(y1) : 0u;
    // A rectangle that is empty or inverted after clamping and truncating draws nothing. x0 10.7
    // and x1 10.9 both truncate to 10 and give false.
    if (right <= left || bottom <= top) return false;
    scissor.offset = {int32_t(left), int32_t(top)};
    scissor.extent = {right - left, bottom - top};
    return true;
}

VkDeviceSize grownBufferSize(VkDeviceSize current, VkDeviceSize needed) {
    // A zero-sized buffer always grows, even when 0 bytes are needed, so the first buffer is at
    // least kUiBufferMinBytes.
    if (needed <= current && current > 0) return current;
    constexpr VkDeviceSize kMax = std::numeric_limits<VkDeviceSize>::max();
    VkDeviceSize size = std::max(needed, kUiBufferMinBytes);
    // Doubling is skipped when it would overflow. For example, current 64 KiB and needed 100 KiB
    // give max(100 KiB, 64 KiB, 128 KiB) = 128 KiB.
    if (current <= kMax / 2) size = std::max(size, current * 2);
    if (size > kMax - 255) return size;  // cannot round up; never below what is needed
    // Rounds up to a multiple of 256: 1000 becomes 1024.
    return (size + 255) & ~VkDeviceSize(255);
}

void planDrawSteps(const ImDrawData& data, VkExtent2D framebuffer, std::vector<UiDrawStep>& steps) {
    steps.clear();
    // Invalid draw data, no lists, or a zero-sized framebuffer leave the steps empty.
    if (!data.Valid || data.CmdListsCount <= 0 || !data.CmdLists || framebuffer.width == 0 || framebuffer.height == 0)
        return;
    ImTextureID bound = nullptr;
    bool anyBound = false;
    // Running totals of the indices and vertices in earlier lists. Each list's buffers sit after
    // the previous lists' buffers in the combined buffer.
    uint64_t globalIndex = 0;
    uint64_t globalVertex = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // A null list adds no step and no offset.
        if (!list) continue;
        const auto indexTotal = uint64_t(list->IdxBuffer.Size);
        const auto vertexTotal = uint64_t(list->VtxBuffer.Size);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Callback steps keep pointers into the draw data, so they are valid only while that
            // data is.
            if (cmd.UserCallback) {
                UiDrawStep step;
                step.kind = cmd.UserCallback == ImDrawCallback_ResetRenderState ? UiDrawStepKind::ResetRenderState
                                                                                 : UiDrawStepKind::UserCallback;
                step.list = list;
                step.command = &cmd;
                steps.push_back(step);
                anyBound = false;  // both leave the descriptor binding unknown or reset
                continue;
            }
            // Commands with no elements or no texture are left out.
            if (cmd.ElemCount == 0 || !cmd.TextureId) continue;
            // A command whose indices run past its list's index buffer, or whose vertex offset
            // lies past its vertex buffer, is left out.
            if (uint64_t(cmd.IdxOffset) + cmd.ElemCount > indexTotal || uint64_t(cmd.VtxOffset) >= vertexTotal) continue;
            UiDrawStep step;
            if (!clipRectToScissor(cmd.ClipRect, data.DisplayPos, data.FramebufferScale, framebuffer, step.scissor))
                continue;
            // The first index in the combined buffer: with 300 indices in earlier lists and
            // IdxOffset 12, first is 312.
            const uint64_t first = globalIndex + cmd.IdxOffset;
            const uint64_t offset = globalVertex + cmd.VtxOffset;
            // vkCmdDrawIndexed takes firstIndex and indexCount as uint32_t and vertexOffset as
            // int32_t. Commands whose values do not fit those types are dropped.
            if (first + cmd.ElemCount > std::numeric_limits<uint32_t>::max() ||
                offset > uint64_t(std::numeric_limits<int32_t>::max()))
                continue;
            step.kind = UiDrawStepKind::Draw;
            step.texture = cmd.TextureId;
            // A command whose texture matches the one already bound skips the bind, so consecutive
            // commands that share a texture bind it once.
            step.bindTexture = !anyBound || bound != cmd.TextureId;
            step.indexCount = cmd.ElemCount;
            step.firstIndex = uint32_t(first);
            step.vertexOffset = int32_t(offset);
            step.list = list;
            step.command = &cmd;
            bound = cmd.TextureId;
            anyBound = true;
            steps.push_back(step);
        }
        // Advanced after every list, even when all its commands were dropped, so the next list's
        // offsets stay in line with the combined buffers.
        globalIndex += indexTotal;
        globalVertex += vertexTotal;
    }
}
