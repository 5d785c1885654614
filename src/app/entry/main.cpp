// Halvex Air: the program entry.
#include <cstdio>

#include <SDL.h>

#include "app/entry/program.h"

int main(int argc, char** argv) {
    // Console lines appear as they are written, also when the output goes to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return runProgram(argc, argv);
}
