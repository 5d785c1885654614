#pragma once
// The window system under SDL's window: X errors are noted, never answered with a request, so a
// window destroyed under the program (by another client) ends the run instead of wedging it; a lost
// connection to the X server ends the process after the program has finished what it can without it.
struct SDL_Window;

// What the program finishes when the connection to the X server is lost (a recording's header, the
// pilot's settings, its worker threads). It runs on the thread whose X call met the loss, from inside
// Xlib, and may make no X call: Xlib would write into the dead connection's buffer.
using DisplayLostAction = void (*)();

// Installs the program's X error and I/O error handlers over SDL's and Xlib's, once SDL has made the
// window; a no-op when the window is not an X11 one. Every X error reaching them is taken as the window
// gone or unusable. On a lost connection `onDisplayLost` runs (when not null) and the process then ends
// with exit status 1, in place of Xlib's exit from the middle of the frame.
void watchWindowSystemErrors(SDL_Window* window, DisplayLostAction onDisplayLost);

// True once an X error arrived after watchWindowSystemErrors; any thread may have set it.
bool windowSystemFailed();

// Ends the window and SDL: destroys the window and quits SDL, or, once the window system has failed,
// leaves both alone (SDL would wait forever for an UnmapNotify of a window that is gone) and quits only
// SDL's joystick part. First it waits for the answers to every request made, so that the errors of a
// window destroyed meanwhile reach the program's handler; SDL_Quit puts Xlib's default handler back,
// which would end the process with exit status 1.
void closeWindowSystem(SDL_Window* window);
