// Counts the frames a program shows through its window's own pixel buffer (SDL_UpdateWindowSurface), for
// bench/scene_fps.sh: loaded with LD_PRELOAD, it appends "window, shm, F" to $HALVEX_WINDOW_FRAMES every half
// second, F being frames per second over that half second (the layout of the Vulkan overlay layer's lines).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

static double seconds_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*next)(SDL_Window*);
    static double since;
    static int frames;
    if (!next) next = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    const int result = next ? next(window) : -1;
    const double now = seconds_now();
    if (since == 0.0) since = now;
    ++frames;
    if (now - since >= 0.5) {
        const char* path = getenv("HALVEX_WINDOW_FRAMES");
        FILE* out = path ? fopen(path, "a") : NULL;
        if (out) {
            fprintf(out, "window, shm, %.1f\n", frames / (now - since));
            fclose(out);
        }
        since = now;
        frames = 0;
    }
    return result;
}
