#pragma once
// The user data of one window-backdrop draw callback: where the blurred scene goes behind a window.
class HelloTriangleApplication;

struct BackdropRect {
    HelloTriangleApplication* app = nullptr;  // the renderer that draws the backdrop
    float minX = 0.0f, minY = 0.0f;           // window's top-left corner, UI pixels
    float maxX = 0.0f, maxY = 0.0f;           // window's bottom-right corner, UI pixels
    float rounding = 0.0f;                    // the style's window rounding, UI pixels
};
