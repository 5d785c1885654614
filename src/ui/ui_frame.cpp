// Placeholder until the user interface lands: nothing is set up, built or drawn; the UI pass still
// runs and leaves the image ready to present.
#include "render/HelloTriangleApplication.h"

void HelloTriangleApplication::initUi() {}

void HelloTriangleApplication::buildUiFrame(VkCommandBuffer, uint32_t) {}

void HelloTriangleApplication::renderUiDrawData(VkCommandBuffer) {}

#include "ui/ui_frame.h"

namespace {
UiFrameState g_frame;
}

UiFrameState& uiFrameState() { return g_frame; }

void resetUiFrameState() { g_frame = UiFrameState{}; }
