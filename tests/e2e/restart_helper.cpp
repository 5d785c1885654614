// Stands in for the program at a restart: it saves its command line like the program does, and on
// its first run starts itself again through the same exec path. Each run prints one line with its
// process id, working directory and arguments, so the caller can compare the two runs.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "arch/platform.h"

int main(int argc, char** argv) {
    saveProgramArguments(argc, argv);
    enterProgramFolder();
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    std::printf("run pid=%ld cwd=%s args=", long(getpid()), cwd);
    for (int i = 1; i < argc; ++i) std::printf("[%s]", argv[i]);
    std::printf("\n");
    std::fflush(stdout);

    const char* marker = std::getenv("HALVEX_RESTART_MARKER");
    if (!marker) return 2;
    struct stat info;
    if (stat(marker, &info) == 0) return 0;  // second run: done
    if (FILE* f = std::fopen(marker, "w")) std::fclose(f);
    restartProgram();
    std::printf("restart failed\n");
    return 1;
}
