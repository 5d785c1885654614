// CPU time of the program's own user-interface frame: buildUiFrame (overlays, menu bar, heads-up
// display, shortcuts, every window function, popups) and the recording of its draw data into a
// command buffer inside the UI pass, with the menu bar, the frame-rate box, the heads-up display and
// the Graphics window up. The renderer comes up the way the program brings it up, so run it from the
// program's folder (content and shaders beside it) under an X server with a settings file that names
// a language, e.g.:
//   cd build/bin
//   HOME=/tmp/h XDG_CONFIG_HOME=/tmp/h xvfb-run -a -s "-screen 0 1280x720x24" ../bench/bench_ui_composition
// Nothing is submitted: only the CPU side of the frame is measured.
#include <cstdio>

#include <SDL.h>
#include <SDL_vulkan.h>
#include <benchmark/benchmark.h>

#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "sim/model_cfg.h"
#include "ui/ui_frame.h"

namespace {

HeliState heli;
Settings settings;
CameraState camera;
FlightParams params;
InputState input;

bool bringUp() {
    static bool tried = false;
    static bool ok = false;
    if (tried) return ok;
    tried = true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_Vulkan_LoadLibrary(nullptr) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return false;
    }
    const int width = 1280;
    const int height = 720;
    SDL_Window* window = SDL_CreateWindow("ui composition bench", 0, 0, width, height,
                                          SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return false;
    }
    settings.language = "en";  // not a first start: no welcome, the menu bar may show
    settings.model = "raw-700";
    settings.airfield = "base";
    settings.show_fps = true;
    settings.cursorShown = true;
    input.inputActive = true;  // a radio is connected: no radio popup
    loadModelCfg(&params, &heli, &settings);
    ok = initRenderer(window, width, height, &heli, &settings, &camera, &params, &input);
    if (!ok) std::fprintf(stderr, "renderer set-up failed\n");
    return ok;
}

void BM_UiCompositionFrame(benchmark::State& state) {
    if (!bringUp()) {
        state.SkipWithError("no renderer");
        return;
    }
    uiFrameState().showGraphicsWindow = true;
    for (int i = 0; i < 3; ++i) renderFrame();  // pictures and window sizes settle

    VkCommandBufferAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocate.commandPool = app.commandPool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    if (vkAllocateCommandBuffers(app.device, &allocate, &cmd) != VK_SUCCESS) {
        state.SkipWithError("no command buffer");
        return;
    }
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = app.uiRenderPass;
    pass.framebuffer = app.uiFramebuffers[0];
    pass.renderArea = {{0, 0}, app.swapChainExtent};
    for (auto _ : state) {
        vkBeginCommandBuffer(cmd, &begin);
        vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
        app.frameControl.recording = cmd;
        app.buildUiFrame(0);
        app.renderUiDrawData(cmd);
        vkCmdEndRenderPass(cmd);
        vkEndCommandBuffer(cmd);
        vkResetCommandBuffer(cmd, 0);
    }
    const ImDrawData* data = ImGui::GetDrawData();
    if (data) {
        state.counters["vertices"] = double(data->TotalVtxCount);
        state.counters["lists"] = double(data->CmdListsCount);
    }
    vkFreeCommandBuffers(app.device, app.commandPool, 1, &cmd);
}
BENCHMARK(BM_UiCompositionFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bringUp()) cleanupRenderer();
    return 0;
}
