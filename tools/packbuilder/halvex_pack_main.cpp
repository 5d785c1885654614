// halvex-pack <output.dat> <root-folder>: packs every file under the folder into a data pack.
#include "packbuilder/pack_builder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: halvex-pack <output.dat> <root-folder>\n");
        return 2;
    }
    std::string error;
    size_t count = 0;
    if (!packFolder(argv[2], argv[1], error, &count)) {
        std::fprintf(stderr, "halvex-pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("halvex-pack: %zu files into %s\n", count, argv[1]);
    return 0;
}
