// X11 implementation of the window-system watch.
#include "arch/window_system.h"

#include <atomic>
#include <cstdio>

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

struct WindowSystemState {
    std::atomic<bool> failed{false};  // an X error arrived
    void* display = nullptr;          // the X display of the watched window (Display*); null when none
};
WindowSystemState g_windowSystem;

#if defined(SDL_VIDEO_DRIVER_X11)
// Runs inside Xlib with the display handed over to it: a request from here (SDL's own handler restores the
// display mode through XRandR) waits forever on the display's lock, and Xlib's default handler calls exit,
// which skips the shutdown. So the error is only noted, and the frame loop ends the run through the normal
// shutdown, which also gives the display mode back as SDL's handler meant to. An error that reached the
// handler SDL installed was already fatal, so taking every one as the window's loss ends no run that would
// have gone on.
int noteWindowSystemError(Display*, XErrorEvent* error) {
    if (!g_windowSystem.failed.exchange(true))
        std::fprintf(stderr, "X error %d (request %d.%d, resource 0x%lx): the window is gone\n",
                     int(error->error_code), int(error->request_code), int(error->minor_code),
                     static_cast<unsigned long>(error->resourceid));
    return 0;
}
#endif

}  // namespace

void watchWindowSystemErrors(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_windowSystem.display = info.info.x11.display;
    XSetErrorHandler(noteWindowSystemError);
#else
    (void)window;
#endif
}

bool windowSystemFailed() { return g_windowSystem.failed.load(); }

void finishWindowSystemWatch() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_windowSystem.display) XSync(static_cast<Display*>(g_windowSystem.display), False);
#endif
    g_windowSystem.display = nullptr;  // SDL_Quit closes it
}
