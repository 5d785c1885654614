#pragma once
// The window system under SDL's window: X errors are noted, never answered with a request, so a
// window destroyed under the program (by another client) ends the run instead of wedging it.
struct SDL_Window;

// Installs the program's X error handler over SDL's, once SDL has made the window; a no-op when the
// window is not an X11 one. Every X error reaching it is taken as the window gone or unusable.
void watchWindowSystemErrors(SDL_Window* window);

// True once an X error arrived after watchWindowSystemErrors; any thread may have set it.
bool windowSystemFailed();

// Call after SDL_DestroyWindow and before SDL_Quit: waits for the answers to every request made so far,
// so that their errors (those of a window destroyed under the program) still reach the program's handler;
// SDL_Quit puts Xlib's default handler back, which would end the process with exit status 1.
void finishWindowSystemWatch();
