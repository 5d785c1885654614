// Looks at a screenshot of the user interface: the menu bar band along the top edge has the menu bar's
// colour, the open menu below its first title has the popup colour, and the scene further down has
// neither (so a dark scene cannot pass for the bar).
// Usage: ui_menu_probe <png> <bar height px> <bar r,g,b> <popup r,g,b | - | absent>
// ("-": no menu is expected open; "absent": the bar itself must be missing). Prints the share of matching pixels of each region; exit 0 when
// every check holds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screenshot_pixels.h"

namespace {

struct Rgb {
    int r, g, b;
};

bool parseRgb(const char* text, Rgb& out) { return std::sscanf(text, "%d,%d,%d", &out.r, &out.g, &out.b) == 3; }

// Share of the pixels in the box (clamped to the picture) within `tolerance` of `colour` in every channel.
double share(const halvex::e2e::Screenshot& shot, halvex::e2e::PixelBox box, Rgb colour, int tolerance) {
    box = halvex::e2e::clampBox(box, shot);
    const long total = long(box.x1 - box.x0) * (box.y1 - box.y0);
    const long matched = halvex::e2e::countNear(shot, box, colour.r, colour.g, colour.b, tolerance);
    return total > 0 ? double(matched) / double(total) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    Rgb bar{};
    Rgb popup{};
    const std::string mode = argc == 5 ? argv[4] : "";
    const bool barAbsent = mode == "absent";
    const bool menuOpen = mode != "-" && !barAbsent;
    if (argc != 5 || !parseRgb(argv[3], bar) || (menuOpen && !parseRgb(argv[4], popup))) {
        std::fprintf(stderr, "usage: ui_menu_probe <png> <bar height px> <bar r,g,b> <popup r,g,b | - | absent>\n");
        return 2;
    }
    const int barHeight = std::atoi(argv[2]);
    halvex::e2e::Screenshot shot;
    if (!halvex::e2e::loadScreenshot(argv[1], shot) || barHeight < 8 || shot.height < barHeight * 8) {
        std::fprintf(stderr, "cannot use %s (%dx%d)\n", argv[1], shot.width, shot.height);
        return 1;
    }
    const int width = shot.width;
    const int height = shot.height;
    const int tolerance = 10;
    // The bar without its top and bottom rows (antialiased edges); its titles and picture are a
    // small part of it.
    const double barShare = share(shot, {0, 2, width, barHeight - 2}, bar, tolerance);
    // The open menu under the first title.
    const double popupShare = share(shot, {12, barHeight + 6, 110, barHeight + 40}, popup, tolerance);
    // The scene in the lower half.
    const double sceneShare = share(shot, {0, height / 2, width, height}, bar, tolerance);
    const unsigned char* sample = shot.pixel(200, 8);
    std::printf("%dx%d: menu bar %.2f, open menu %.2f, scene %.2f; bar pixel at (200, 8) %d,%d,%d\n", width, height,
                barShare, popupShare, sceneShare, sample[0], sample[1], sample[2]);
    const bool ok = barAbsent ? barShare < 0.3
                              : barShare >= 0.6 && (!menuOpen || popupShare >= 0.6) && sceneShare < 0.3;
    return ok ? 0 : 1;
}
