#pragma once
// Module state of the styled windows and widgets (main thread only; tests reset it).
#include <deque>
#include <unordered_map>

#include <imgui.h>

#include "ui/BackdropRect.h"

class HelloTriangleApplication;

struct UiWindowState {
    float scale = 1.0f;                    // the UI scale s
    ImGuiID windowDragId = 0;              // window dragged by its title bar; 0 = none
    ImVec2 windowDragOffset{0.0f, 0.0f};   // mouse minus window position at the drag's start
    std::deque<BackdropRect> backdropRects;  // this frame's; a deque so callbacks' pointers stay valid
    ImDrawCallback backdropCallback = nullptr;  // the renderer's backdrop drawer; null = no backdrop
    HelloTriangleApplication* app = nullptr;    // handed to the backdrop drawer
    std::unordered_map<ImGuiID, float> cardHeights;  // last frame's measured card heights
    ImGuiID openCard = 0;                            // the card between beginCard and endCard
};
