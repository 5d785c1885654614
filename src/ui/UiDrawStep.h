#pragma once
// One step of recording the user-interface library's draw data into a command buffer.
#include <cstdint>

#include <imgui.h>
#include <vulkan/vulkan.h>

enum class UiDrawStepKind : uint8_t {
    Draw,              // indexed draw of the command's triangles under `scissor` with `texture`
    ResetRenderState,  // bind the UI pipeline, buffers, viewport and transform again
    UserCallback,      // call the command's own callback (it may bind anything)
};

struct UiDrawStep {
    UiDrawStepKind kind = UiDrawStepKind::Draw;
    VkRect2D scissor{};              // framebuffer pixels, inside the framebuffer (Draw only)
    ImTextureID texture = nullptr;   // a VkDescriptorSet of the UI renderer (Draw only)
    bool bindTexture = false;        // the texture differs from what the previous steps left bound
    uint32_t indexCount = 0;
    uint32_t firstIndex = 0;         // into the frame's whole index buffer
    int32_t vertexOffset = 0;        // into the frame's whole vertex buffer
    const ImDrawList* list = nullptr;  // UserCallback: the callback's arguments
    const ImDrawCmd* command = nullptr;
};
