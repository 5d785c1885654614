// Helper of the multiplayer end-to-end script: measurements on its screenshots (PNG).
//   mp_shot_tool colour <png> <x0> <y0> <x1> <y1> <r> <g> <b> <tolerance>
//       prints how many pixels of the box [x0, x1) x [y0, y1) lie within tolerance of the colour in
//       every channel
//   mp_shot_tool over <png> <x0> <y0> <x1> <y1> <r> <g> <b> <opacity> <tolerance>
//       prints how many pixels of the box can be the user interface's colour r g b (0..1, as it is
//       written) laid at opacity (0..1) over any background, within tolerance (0..255)
//   mp_shot_tool diff <a.png> <b.png> <x0> <y0> <x1> <y1>
//       prints the fraction of the box's pixels that differ by more than 24 in some channel
// Exit 0 after printing, 2 on bad use or an unreadable or mismatched picture.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screenshot_pixels.h"

using halvex::e2e::PixelBox;
using halvex::e2e::Screenshot;

namespace {

PixelBox boxFrom(char** argv) {
    return {std::atoi(argv[0]), std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "colour" && argc == 11) {
        Screenshot p;
        if (!halvex::e2e::loadScreenshot(argv[2], p)) return 2;
        std::printf("%ld\n", halvex::e2e::countNear(p, boxFrom(argv + 3), std::atoi(argv[7]), std::atoi(argv[8]),
                                                    std::atoi(argv[9]), std::atoi(argv[10])));
        return 0;
    }
    if (what == "over" && argc == 12) {
        Screenshot p;
        if (!halvex::e2e::loadScreenshot(argv[2], p)) return 2;
        const double fill[3] = {std::atof(argv[7]), std::atof(argv[8]), std::atof(argv[9])};
        std::printf("%ld\n", halvex::e2e::countOver(p, boxFrom(argv + 3), fill, std::atof(argv[10]), std::atoi(argv[11])));
        return 0;
    }
    if (what == "diff" && argc == 8) {
        Screenshot a, b;
        if (!halvex::e2e::loadScreenshot(argv[2], a) || !halvex::e2e::loadScreenshot(argv[3], b)) return 2;
        if (a.width != b.width || a.height != b.height) {
            std::fprintf(stderr, "the pictures differ in size\n");
            return 2;
        }
        const PixelBox box = halvex::e2e::clampBox(boxFrom(argv + 4), a);
        long differing = 0;
        const long total = long(box.x1 - box.x0) * (box.y1 - box.y0);
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const unsigned char* pa = a.pixel(x, y);
                const unsigned char* pb = b.pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(pa[c]) - int(pb[c])) > 24) {
                        ++differing;
                        break;
                    }
            }
        std::printf("%.4f\n", total > 0 ? double(differing) / double(total) : 0.0);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: mp_shot_tool colour <png> <x0> <y0> <x1> <y1> <r> <g> <b> <tolerance>\n"
                 "       mp_shot_tool over <png> <x0> <y0> <x1> <y1> <r> <g> <b> <opacity> <tolerance>\n"
                 "       mp_shot_tool diff <a.png> <b.png> <x0> <y0> <x1> <y1>\n");
    return 2;
}
