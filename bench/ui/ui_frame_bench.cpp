// CPU time of one user-interface frame without the device: the library's frame with a menu bar, a
// styled window of widgets and a heads-up-like overlay, then the draw-step plan and the copy of the
// vertices and indices into (host) buffers as the renderer uploads them. The Vulkan command
// recording itself is a few calls per step on top of this.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "ui/ui_draw_plan.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

// Builds one library frame: a main menu bar with seven closed menus, the styled Graphics window,
// and foreground lines and text. It ends with ImGui::Render, so GetDrawData is valid for the
// caller.
void buildFrame() {
    ImGuiIO& io = ImGui::GetIO();
    // NewFrame reads the display size and delta time, so both are set before each frame.
    io.DisplaySize = ImVec2(1920, 1080);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    clearBackdropRects();
    if (ImGui::BeginMainMenuBar()) {
        for (const char* menu : {"Main", "Camera", "Controller", "Multiplayer", "Training", "Playback", "App"})
            if (ImGui::BeginMenu(menu)) ImGui::EndMenu();
        ImGui::EndMainMenuBar();
    }
    // ImGuiCond_FirstUseEver applies the position only the first time, so later frames keep the
    // window where it is.
    ImGui::SetNextWindowPos(ImVec2(300, 200), ImGuiCond_FirstUseEver);
    // These are static so their values carry over from one frame to the next.
    static bool open = true;
    if (beginStyledWindow("Graphics", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        static int level = 1;
        static float distance = 3000.0f;
        static bool vsync = true;
        // PushID(i) gives each row's "##on" and "Distance" widgets their own IDs. Without it, all
        // eight rows would share the same two IDs.
        for (int i = 0; i < 8; ++i) {
            ImGui::PushID(i);
            ImGui::Text("Setting row %d", i);
            ImGui::SameLine();
            ImGui::Checkbox("##on", &vsync);
            ImGui::SliderFloat("Distance", &distance, 100.0f, 5000.0f);
            ImGui::PopID();
        }
        // The items string lists Low, Medium, High and User, each ending in a null, with an extra
        // null closing the list.
        ImGui::Combo("Level", &level, "Low\0Medium\0High\0User\0");
        roundIconButton("##play", IconShape::Play, 36.0f, IM_COL32(10, 132, 255, 255), true);
    }
    ImGui::End();
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    // Draws 120 short lines, starting at x = 40 and moving 2 each, up to x = 278. Their end
    // heights cycle from 905 to 911 with i % 7.
    for (int i = 0; i < 120; ++i) fg->AddLine(ImVec2(40.0f + i * 2, 900), ImVec2(42.0f + i * 2, 905 + (i % 7)), 0xFFFFFFFF, 2);
    fg->AddText(ImVec2(1800, 60), 0xEBFFFFFF, "60 FPS");
    ImGui::Render();
}

// Sets the context up once. Each iteration then times the frame build, the draw-step plan and the
// copy of all lists into host vectors.
void BM_UiFrame(benchmark::State& state) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // A null IniFilename means no settings file is read or written.
    io.IniFilename = nullptr;
    addUiFonts(*io.Fonts, {}, kUiBaseFontSize);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // GetTexDataAsRGBA32 builds the font atlas, which must exist before NewFrame. The texture ID
    // is a dummy 1 because there is no device.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    // This flag tells the library the renderer honours VtxOffset, so large lists can keep 16-bit
    // indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    applyUiStyle(ImGui::GetStyle(), 1.0f);
    // Window state is reset here and again after the loop, so no state leaks in from another run
    // or out of this one.
    resetUiWindowState();
    std::vector<UiDrawStep> steps;
    // Preallocating 262,144 vertices and 524,288 indices keeps resizes out of the timed loop for
    // frames of ordinary size.
    std::vector<ImDrawVert> vertices(1 << 18);
    std::vector<ImDrawIdx> indices(1 << 19);
    for (auto _ : state) {
        buildFrame();
        const ImDrawData* data = ImGui::GetDrawData();
        planDrawSteps(*data, VkExtent2D{1920, 1080}, steps);
        size_t v = 0, i = 0;
        for (int n = 0; n < data->CmdListsCount; ++n) {
            const ImDrawList* list = data->CmdLists[n];
            // Grows to twice the needed size. For example, v = 262,000 plus a list of 500 resizes
            // to 525,000, which keeps later resizes rare.
            if (v + size_t(list->VtxBuffer.Size) > vertices.size()) vertices.resize(2 * (v + size_t(list->VtxBuffer.Size)));
            if (i + size_t(list->IdxBuffer.Size) > indices.size()) indices.resize(2 * (i + size_t(list->IdxBuffer.Size)));
            // The lists are copied back to back, one after another.
            std::memcpy(vertices.data() + v, list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
            std::memcpy(indices.data() + i, list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
            v += size_t(list->VtxBuffer.Size);
            i += size_t(list->IdxBuffer.Size);
        }
        benchmark::DoNotOptimize(steps.data());
        benchmark::DoNotOptimize(vertices.data());
        // These counters are overwritten every iteration, so they report the last frame.
        state.counters["steps"] = double(steps.size());
        state.counters["vertices"] = double(v);
    }
    resetUiWindowState();
    ImGui::DestroyContext();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
