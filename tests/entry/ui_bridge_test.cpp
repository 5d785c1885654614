#include "app/entry/ui_bridge.h"

#include <gtest/gtest.h>

#include "render/HelloTriangleApplication.h"

namespace {

SDL_Event keyDown(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    return e;
}

// Until the user interface takes its shortcuts, F10 asks for a screenshot of the next frame.
TEST(UiBridge, F10ArmsTheScreenshotOnce) {
    app.readback.screenshotCountdown = 0;
    uiProcessEvent(keyDown(SDL_SCANCODE_F9));
    EXPECT_EQ(app.readback.screenshotCountdown, 0);
    SDL_Event up = keyDown(SDL_SCANCODE_F10);
    up.type = SDL_KEYUP;
    uiProcessEvent(up);
    EXPECT_EQ(app.readback.screenshotCountdown, 0);
    uiProcessEvent(keyDown(SDL_SCANCODE_F10));
    EXPECT_EQ(app.readback.screenshotCountdown, 2);
    // A request still counting down is left alone.
    app.readback.screenshotCountdown = 1;
    uiProcessEvent(keyDown(SDL_SCANCODE_F10));
    EXPECT_EQ(app.readback.screenshotCountdown, 1);
    app.readback.screenshotCountdown = 0;
}

}  // namespace
