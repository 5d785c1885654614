// X11 implementation of the window-system watch.
#include "arch/window_system.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

struct WindowSystemState {
    std::atomic<bool> failed{false};          // an X error arrived
    std::atomic<bool> displayLost{false};     // the connection to the X server was lost
    void* display = nullptr;                  // the X display of the watched window (Display*); null when none
    DisplayLostAction onDisplayLost = nullptr;
};
WindowSystemState g_windowSystem;

#if defined(SDL_VIDEO_DRIVER_X11)
// Runs inside Xlib with the display handed over to it: a request from here (SDL's own handler restores the
// display mode through XRandR) waits forever on the display's lock, and Xlib's default handler calls exit,
// which skips the shutdown. So the error is only noted, and the frame loop ends the run through the normal
// shutdown. An error that reached the handler SDL installed was already fatal, so taking every one as the
// window's loss ends no run that would have gone on.
int noteWindowSystemError(Display*, XErrorEvent* error) {
    if (!g_windowSystem.failed.exchange(true))
        std::fprintf(stderr, "X error %d (request %d.%d, resource 0x%lx): the window is gone\n",
                     int(error->error_code), int(error->request_code), int(error->minor_code),
                     static_cast<unsigned long>(error->resourceid));
    return 0;
}

// Xlib's default prints a line; the exit handler below decides what follows.
int noteDisplayLost(Display*) { return 0; }

// Xlib's default exit handler calls exit from inside whichever X call met the loss: the exit handlers then
// run with the worker threads and the CPU renderer's threads alive (an abort or a crash), and nothing the
// pilot had open is finished. Returning instead is no better: the toolkit goes on with the frame, and its
// next request writes into the dead connection's buffer. So the program finishes here what needs no
// display, and the process ends without running exit handlers.
void endAfterDisplayLost(Display*, void*) {
    if (!g_windowSystem.displayLost.exchange(true)) {
        std::fprintf(stderr, "The connection to the X server was lost: ending the run\n");
        if (g_windowSystem.onDisplayLost) g_windowSystem.onDisplayLost();
    }
    // Only the console's lines: flushing every stream would wait on the lock of a file that a reader left
    // to end on its own (a recording check blocked on a slow medium) holds for its whole read.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}
#endif

}  // namespace

void watchWindowSystemErrors(SDL_Window* window, DisplayLostAction onDisplayLost) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_windowSystem.display = info.info.x11.display;
    g_windowSystem.onDisplayLost = onDisplayLost;
    XSetErrorHandler(noteWindowSystemError);
    XSetIOErrorHandler(noteDisplayLost);
    XSetIOErrorExitHandler(info.info.x11.display, endAfterDisplayLost, nullptr);
#else
    (void)window;
    (void)onDisplayLost;
#endif
}

bool windowSystemFailed() { return g_windowSystem.failed.load(); }

void closeWindowSystem(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    auto* display = static_cast<Display*>(g_windowSystem.display);
    if (display) XSync(display, False);
#endif
    if (windowSystemFailed()) {
        // SDL_DestroyWindow hides the window first and waits for its UnmapNotify; SDL_Quit would destroy it
        // the same way. The process ends soon, and the X server frees what the connection held.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return;
    }
    SDL_DestroyWindow(window);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (display) XSync(display, False);
#endif
    g_windowSystem.display = nullptr;  // SDL_Quit closes it
    SDL_Quit();
}
