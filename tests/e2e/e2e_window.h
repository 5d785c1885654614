// What the round-trip programs share: checks that count their failures, and a Vulkan window on the
// X server. Each program prints one line per failed check and exits 1 when any failed.
#pragma once

#include <cstdio>
#include <string>

#include <SDL.h>
#include <SDL_vulkan.h>

// Failed checks so far.
inline int failures = 0;

// Prints "FAIL: " + what unless ok, and counts it.
inline void check(bool ok, const std::string& what) {
    if (ok) return;
    ++failures;
    std::printf("FAIL: %s\n", what.c_str());
    std::fflush(stdout);
}

// SDL's video and Vulkan loader, then a shown Vulkan window of width x height pixels at the origin
// (with extraFlags added); null after printing why when either cannot start.
inline SDL_Window* openTestWindow(const char* title, int width, int height, Uint32 extraFlags = 0) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_Vulkan_LoadLibrary(nullptr) != 0) {
        std::printf("FAIL: no video: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN | extraFlags);
    if (!window) std::printf("FAIL: no window: %s\n", SDL_GetError());
    return window;
}
