// The program's own pictures, the stick-gimbal mesh and the two misc sounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "generators.h"
#include "image.h"
#include "params.h"
#include "sound.h"

namespace {

constexpr float kPi = 3.14159265358979f;
const Rgba kAccent = rgb8(60, 170, 240);

// Emblem: a ring with two swept rotor blades, centred at (cx, cy), radius r.
void drawEmblem(Image& img, float cx, float cy, float r, const Rgba& ring, const Rgba& blades) {
    fillRing(img, cx, cy, r * 0.82f, r, ring);
    for (int k = 0; k < 2; ++k) {
        // A swept blade: leading edge curving forward, trailing edge behind it, a rounded tip.
        const float a = 0.35f + kPi * k;
        std::vector<float> blade;
        for (int i = 0; i <= 16; ++i) {
            const float t = i / 16.0f;
            const float rr = r * (0.12f + 0.6f * t), ang = a + 0.35f * t * t;
            blade.push_back(cx + std::cos(ang) * rr);
            blade.push_back(cy + std::sin(ang) * rr);
        }
        for (int i = 16; i >= 0; --i) {
            const float t = i / 16.0f;
            const float rr = r * (0.12f + 0.6f * t), ang = a + 0.35f * t * t - (0.55f - 0.3f * t);
            blade.push_back(cx + std::cos(ang) * rr);
            blade.push_back(cy + std::sin(ang) * rr);
        }
        fillPolygon(img, blade, blades);
    }
    fillDisc(img, cx, cy, r * 0.17f, blades);
    fillDisc(img, cx, cy, r * 0.07f, ring);
}

Image intro(const Font& bold, const Font& regular, const Image& heli) {
    const int W = 1280, H = 720;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float t = y / float(H - 1);
            Rgba c = mix(rgb8(10, 22, 44), rgb8(24, 58, 104), std::pow(t, 1.3f));
            const float glow = std::exp(-std::pow((x - W * 0.68f) / (W * 0.35f), 2.0f) - std::pow((y - H * 0.45f) / (H * 0.4f), 2.0f));
            c = mix(c, rgb8(60, 120, 180), 0.45f * glow);
            img.at(x, y) = c;
        }
    // Faint rotor-disc arcs behind the helicopter.
    for (int k = 0; k < 4; ++k)
        fillRing(img, W * 0.68f, H * 0.5f, 250.0f + 70.0f * k, 252.0f + 70.0f * k, rgb(1, 1, 1, 0.06f));
    composite(img, heli, W - heli.width + 20, (H - heli.height) / 2 + 40);
    drawEmblem(img, 120, 190, 62, rgb(1, 1, 1), kAccent);
    const Image title = tinted(bold.render("HALVEX AIR", 104), rgb(1, 1, 1));
    composite(img, title, 205, 190 - title.height / 2);
    const Image sub = tinted(regular.render("R/C Helicopter Simulator", 40), rgb8(180, 210, 240));
    composite(img, sub, 212, 190 + title.height / 2 + 14);
    fillRect(img, 60, H - 120, W - 60, H - 118, rgb(1, 1, 1, 0.15f));
    return img;
}

Image logo(const Font& bold, const Font& regular) {
    const Image title = tinted(bold.render("HALVEX AIR", 110), rgb(1, 1, 1));
    const Image sub = tinted(regular.render("R/C HELICOPTER SIMULATOR", 34), kAccent);
    // As wide as the longer line needs, with the emblem's margin on the right too: a fixed width
    // cut the last letter off.
    const int margin = 24;
    Image img(std::max(240 + title.width, 246 + sub.width) + margin, 240);
    drawEmblem(img, 120, 120, 96, rgb(1, 1, 1), kAccent);
    composite(img, title, 240, 118 - title.height + 36);
    composite(img, sub, 246, 170);
    return img;
}

Image brand(const Font& bold) {
    const Image t = tinted(bold.render("HALVEX AIR", 92), rgb(1, 1, 1));
    // Wide enough for the whole name and a margin, a multiple of the downsampling factor.
    const int width = (186 + t.width + 24 + 3) / 4 * 4;
    Image big(std::max(704, width), 176);
    drawEmblem(big, 88, 88, 76, rgb(1, 1, 1), kAccent);
    composite(big, t, 186, 88 - t.height / 2);
    return downsample(big, 4);
}

Image switchIcon() {
    Image big(512, 512);
    fillRoundRect(big, 96, 300, 416, 440, 40, rgb8(70, 76, 88));
    fillRoundRect(big, 112, 316, 400, 424, 28, rgb8(44, 48, 58));
    for (int i = 0; i < 3; ++i) fillDisc(big, 176.0f + 80.0f * i, 290, 10, rgb8(200, 206, 214));
    fillDisc(big, 256, 370, 46, rgb8(190, 196, 206));
    drawLine(big, 256, 370, 330, 120, 34, rgb8(214, 220, 228));
    fillDisc(big, 334, 108, 34, rgb8(240, 244, 248));
    fillDisc(big, 326, 100, 12, rgb(1, 1, 1, 0.8f));
    return downsample(big, 4);
}

Image radio(const Font& bold) {
    Image big(1024, 768);
    const Rgba body = rgb8(46, 50, 58), edge = rgb8(90, 96, 108), light = rgb8(210, 216, 226);
    drawLine(big, 820, 230, 900, 30, 18, rgb8(30, 30, 34));
    fillDisc(big, 900, 30, 14, rgb8(30, 30, 34));
    fillRoundRect(big, 90, 170, 934, 700, 90, edge);
    fillRoundRect(big, 104, 184, 920, 686, 80, body);
    for (float cx : {272.0f, 752.0f}) {
        fillDisc(big, cx, 470, 128, rgb8(30, 32, 38));
        fillRing(big, cx, 470, 118, 128, edge);
        fillRoundRect(big, cx - 70, 400, cx + 70, 540, 18, rgb8(60, 64, 74));
        drawLine(big, cx, 470, cx + 30, 400, 22, light);
        fillDisc(big, cx + 34, 392, 26, light);
    }
    fillRoundRect(big, 402, 250, 622, 380, 16, rgb8(20, 24, 30));
    fillRoundRect(big, 414, 262, 610, 368, 10, rgb8(40, 120, 180));
    const Image t = tinted(bold.render("HALVEX", 44), rgb(1, 1, 1));
    composite(big, t, 512 - t.width / 2, 315 - t.height / 2);
    for (int i = 0; i < 4; ++i) {
        const float x = i < 2 ? 160.0f + 70.0f * i : 794.0f + 70.0f * (i - 2);
        fillRoundRect(big, x - 14, 210, x + 14, 290, 10, edge);
        drawLine(big, x, 250, x + (i % 2 ? 16 : -16), 200, 12, light);
    }
    fillRoundRect(big, 420, 600, 604, 640, 14, rgb8(70, 76, 88));
    return downsample(big, 2);
}

Image icon(int kind) {
    Image big(256, 256);
    const Rgba w = rgb(1, 1, 1);
    if (kind == 0) {  // cyclic: a tilted swashplate with arrows to all sides
        std::vector<float> disc;
        for (int i = 0; i < 48; ++i) {
            const float a = 2 * kPi * i / 48;
            disc.push_back(128 + 70 * std::cos(a));
            disc.push_back(128 + 28 * std::sin(a) + 0.3f * 70 * std::cos(a));
        }
        fillPolygon(big, disc, w);
        for (int k = 0; k < 4; ++k) {
            const float a = kPi * 0.5f * k;
            const float ex = 128 + 118 * std::cos(a), ey = 128 + 118 * std::sin(a);
            drawLine(big, 128 + 84 * std::cos(a), 128 + 84 * std::sin(a), ex, ey, 12, w);
            const std::vector<float> head = {ex + 10 * std::cos(a), ey + 10 * std::sin(a),
                                             ex - 18 * std::cos(a) + 16 * std::sin(a), ey - 18 * std::sin(a) - 16 * std::cos(a),
                                             ex - 18 * std::cos(a) - 16 * std::sin(a), ey - 18 * std::sin(a) + 16 * std::cos(a)};
            fillPolygon(big, head, w);
        }
    } else if (kind == 1) {  // pitch: a blade section with its angle
        std::vector<float> foil;
        for (int i = 0; i <= 40; ++i) {
            const float xi = i / 40.0f;
            const float t = 5 * 0.16f * (0.2969f * std::sqrt(xi) - 0.126f * xi - 0.3516f * xi * xi + 0.2843f * xi * xi * xi - 0.1036f * xi * xi * xi * xi);
            foil.push_back(xi);
            foil.push_back(t);
        }
        std::vector<float> poly;
        const float a = -0.38f, ca = std::cos(a), sa = std::sin(a);
        auto put = [&](float x, float y) {
            const float px = 36 + 190 * x, py = 190 * y;
            poly.push_back(36 + (px - 36) * ca - py * sa);
            poly.push_back(150 + (px - 36) * sa + py * ca);
        };
        for (size_t i = 0; i < foil.size(); i += 2) put(foil[i], -foil[i + 1]);
        for (size_t i = foil.size(); i >= 2; i -= 2) put(foil[i - 2], foil[i - 1]);
        fillPolygon(big, poly, w);
        drawLine(big, 24, 150, 236, 150, 8, rgb(1, 1, 1, 0.7f));
        for (int i = 0; i < 14; ++i) {
            const float t0 = -0.38f * i / 14, t1 = -0.38f * (i + 1) / 14;
            drawLine(big, 36 + 150 * std::cos(t0), 150 + 150 * std::sin(t0), 36 + 150 * std::cos(t1), 150 + 150 * std::sin(t1), 8, w);
        }
    } else {  // tail: a two-bladed tail rotor with a turning arrow
        fillDisc(big, 128, 128, 20, w);
        for (int k = 0; k < 2; ++k) {
            const float a = 1.1f + kPi * k;
            drawLine(big, 128 + 20 * std::cos(a), 128 + 20 * std::sin(a), 128 + 104 * std::cos(a), 128 + 104 * std::sin(a), 26, w);
        }
        for (int i = 0; i < 20; ++i) {
            const float t0 = 2.2f + 1.8f * i / 20, t1 = 2.2f + 1.8f * (i + 1) / 20;
            drawLine(big, 128 + 116 * std::cos(t0), 128 + 116 * std::sin(t0), 128 + 116 * std::cos(t1), 128 + 116 * std::sin(t1), 10, w);
        }
        const float e = 4.0f, ex = 128 + 116 * std::cos(e), ey = 128 + 116 * std::sin(e);
        const std::vector<float> head = {ex + 22 * std::sin(e) * -1, ey + 22 * std::cos(e), ex - 14 * std::cos(e), ey - 14 * std::sin(e),
                                         ex + 14 * std::cos(e), ey + 14 * std::sin(e)};
        fillPolygon(big, head, w);
    }
    return downsample(big, 4);
}

// Round flag badge: the flag inside a disc of 0.4 x the side, centred 0.47 x the side from the top,
// over a soft shadow.
Image flag(const std::string& code) {
    const int S = 512;
    Image big(S, S);
    const float cx = S * 0.5f, cy = S * 0.47f, r = S * 0.4f;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - (cy + S * 0.025f));
            big.at(x, y) = rgb(0, 0, 0, 0.35f * smoothstep(r + 14, r - 6, d));
        }
    Image f(S, S);
    const float x0 = cx - r, y0 = cy - r, w = 2 * r;
    fillRect(f, x0, y0, x0 + w, y0 + w, rgb(1, 1, 1));  // opaque under the bands' shared edges
    auto band = [&](float a, float b, const Rgba& c, bool vertical) {
        if (vertical) fillRect(f, x0 + a * w, y0, x0 + b * w, y0 + w, c);
        else fillRect(f, x0, y0 + a * w, x0 + w, y0 + b * w, c);
    };
    if (code == "de") {
        band(0, 1 / 3.0f, rgb8(0, 0, 0), false);
        band(1 / 3.0f, 2 / 3.0f, rgb8(221, 0, 0), false);
        band(2 / 3.0f, 1, rgb8(255, 206, 0), false);
    } else if (code == "fr") {
        band(0, 1 / 3.0f, rgb8(0, 35, 149), true);
        band(1 / 3.0f, 2 / 3.0f, rgb8(255, 255, 255), true);
        band(2 / 3.0f, 1, rgb8(237, 41, 57), true);
    } else if (code == "pl") {
        band(0, 0.5f, rgb8(255, 255, 255), false);
        band(0.5f, 1, rgb8(220, 20, 60), false);
    } else if (code == "cs") {
        band(0, 0.5f, rgb8(255, 255, 255), false);
        band(0.5f, 1, rgb8(215, 20, 26), false);
        fillPolygon(f, {x0, y0, x0 + 0.55f * w, y0 + 0.5f * w, x0, y0 + w}, rgb8(17, 69, 126));
    } else {  // en: the Union Flag
        const Rgba blue = rgb8(1, 33, 105), red = rgb8(200, 16, 46), white = rgb8(255, 255, 255);
        fillRect(f, x0, y0, x0 + w, y0 + w, blue);
        drawLine(f, x0, y0, x0 + w, y0 + w, w * 0.2f, white);
        drawLine(f, x0 + w, y0, x0, y0 + w, w * 0.2f, white);
        drawLine(f, x0, y0, x0 + w, y0 + w, w * 0.07f, red);
        drawLine(f, x0 + w, y0, x0, y0 + w, w * 0.07f, red);
        fillRect(f, cx - w * 0.11f, y0, cx + w * 0.11f, y0 + w, white);
        fillRect(f, x0, cy - w * 0.11f, x0 + w, cy + w * 0.11f, white);
        fillRect(f, cx - w * 0.065f, y0, cx + w * 0.065f, y0 + w, red);
        fillRect(f, x0, cy - w * 0.065f, x0 + w, cy + w * 0.065f, red);
    }
    // Clip the flag to the disc, with a light rim.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Rgba c = f.at(x, y);
            c.a *= clamp01(r - d + 0.5f);
            // A soft sheen from the top left.
            const float sheen = 0.12f * clamp01(1.0f - std::hypot(x - cx + r * 0.4f, y - cy + r * 0.5f) / r);
            c.r = std::min(1.0f, c.r + sheen);
            c.g = std::min(1.0f, c.g + sheen);
            c.b = std::min(1.0f, c.b + sheen);
            big.blend(x, y, Rgba{c.r, c.g, c.b, 1}, c.a);
        }
    fillRing(big, cx, cy, r - 5, r, rgb(1, 1, 1, 0.35f));
    return downsample(big, 4);
}

// The stick gimbal. Shapes stick2..stick5 are the fixed base, stick6, stick7 and stick10 the stick,
// the rest the cradle that tilts with one axis. The loader turns a file point (x, y, z) into
// (x, -z, y) and looks down on the result from +y, so in the file the stick stands along -z (towards
// the viewer) and the far side of the gimbal lies towards -y (the top of the screen).
Model gimbal() {
    Model m;
    auto mat = [&](const std::string& name, const glm::vec3& kd, float ks) {
        Material x;
        x.name = name;
        x.kd = kd;
        x.ks = glm::vec3(ks);
        return m.addMaterial(x);
    };
    const int alu = mat("Aluminum_-_Satin", glm::vec3(0.8f, 0.81f, 0.83f), 0.5f);
    const int steel = mat("Steel_-_Satin_1", glm::vec3(0.7f, 0.71f, 0.73f), 0.7f);
    const int light = mat("Opaque(204,204,204)", glm::vec3(0.8f), 0.2f);
    const int dark = mat("Black_Plastic", glm::vec3(0.05f), 0.1f);
    // Modelling axes: x right, y away from the pilot, z up.
    m.beginShape("stick2");  // base plate with a round opening, as a frame of four bars
    addBox(m, alu, {0, 21, 1.5f}, {25, 4, 1.5f});
    addBox(m, alu, {0, -21, 1.5f}, {25, 4, 1.5f});
    addBox(m, alu, {21, 0, 1.5f}, {4, 17, 1.5f});
    addBox(m, alu, {-21, 0, 1.5f}, {4, 17, 1.5f});
    m.beginShape("stick3");  // bearing posts for the cradle's axis (x)
    addBox(m, alu, {19, 0, 8}, {2.5f, 5, 6});
    m.beginShape("stick4");
    addBox(m, alu, {-19, 0, 8}, {2.5f, 5, 6});
    m.beginShape("stick5");  // centring spring housing
    addBox(m, dark, {0, -19, 6}, {9, 3, 4});
    m.beginShape("stick1");  // cradle: a half ring over the opening, turning about x
    {
        std::vector<glm::vec3> arc;
        for (int i = 0; i <= 16; ++i) {
            const float a = kPi * i / 16;
            arc.push_back({16 * std::cos(a), 0, 8 + 12 * std::sin(a)});
        }
        addTube(m, alu, arc, 2.2f, 12);
    }
    m.beginShape("stick8");  // axle pins
    addCylinder(m, steel, {-21.5f, 0, 8}, {21.5f, 0, 8}, 1.4f, 1.4f, 12);
    m.beginShape("stick9");  // spring arm
    addBox(m, light, {0, -12, 8}, {6, 7, 1});
    m.beginShape("stick6");  // the stick shaft
    addCylinder(m, steel, {0, 0, 4}, {0, 0, 44}, 2.0f, 1.7f, 16);
    m.beginShape("stick7");  // stick end
    addCylinder(m, dark, {0, 0, 38}, {0, 0, 50}, 4.0f, 4.2f, 20);
    addEllipsoid(m, dark, {0, 0, 0}, {4.2f, 2.0f, 4.2f}, 20, 8, translation({0, 0, 50}) * rotationX(kPi * 0.5f));
    m.beginShape("stick10");  // collar where the stick leaves the cradle
    addCylinder(m, alu, {0, 0, 17}, {0, 0, 22}, 4.2f, 3.6f, 16);
    // Modelled above with x right, y away from the pilot and z up; half a turn about x gives the
    // file's axes (a rotation, so the triangles keep their winding).
    for (MeshShape& s : m.shapes)
        for (MeshVertex& v : s.verts) {
            v.p = glm::vec3(v.p.x, -v.p.y, -v.p.z);
            v.n = glm::vec3(v.n.x, -v.n.y, -v.n.z);
        }
    return m;
}

std::vector<float> batterySound(int rate) {
    // Three rising beeps, as a speed controller greets a connected battery.
    const int n = static_cast<int>(rate * 0.75);
    std::vector<float> out(n, 0.0f);
    const double freqs[3] = {1318.5, 1568.0, 2093.0};
    for (int k = 0; k < 3; ++k) {
        const int s0 = static_cast<int>(rate * 0.2 * k), len = static_cast<int>(rate * 0.16);
        for (int i = 0; i < len && s0 + i < n; ++i) {
            const double t = double(i) / rate;
            const double env = std::min(1.0, t * 400.0) * std::min(1.0, (double(len - i) / rate) * 400.0);
            const double sq = std::sin(6.283185307 * freqs[k] * t);
            out[s0 + i] += static_cast<float>(0.45 * env * (sq + 0.3 * std::sin(3 * 6.283185307 * freqs[k] * t)));
        }
    }
    normalise(out, 0.7f);
    return out;
}

std::vector<float> splashSound(int rate) {
    Rng rng(0x5A1A5Au);
    const int n = static_cast<int>(rate * 1.6);
    std::vector<float> out(n, 0.0f);
    // The impact: a noise burst whose brightness falls as the water closes.
    double lp = 0.0, lp2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double cutoff = 300.0 + 5000.0 * std::exp(-t / 0.25);
        const double a = 1.0 - std::exp(-6.283185 * cutoff / rate);
        lp += (rng.unit() * 2.0 - 1.0 - lp) * a;
        lp2 += (lp - lp2) * a;
        const double env = std::min(1.0, t * 300.0) * (std::exp(-t / 0.18) + 0.25 * std::exp(-t / 0.7));
        out[i] += static_cast<float>(lp2 * env);
    }
    // Bubbles: short rising chirps.
    for (int k = 0; k < 28; ++k) {
        const double start = 0.08 + rng.unit() * 1.1, f0 = 500.0 + rng.unit() * 1400.0, len = 0.03 + rng.unit() * 0.05;
        const double gain = 0.12 * (1.0 - start / 1.4);
        double phase = 0.0;
        for (int i = static_cast<int>(start * rate); i < n; ++i) {
            const double t = double(i) / rate - start;
            if (t > len) break;
            phase += 6.283185 * f0 * (1.0 + 2.5 * t / len) / rate;
            out[i] += static_cast<float>(gain * std::sin(phase) * std::exp(-t / (len * 0.4)));
        }
    }
    normalise(out, 0.85f);
    return out;
}

}  // namespace

bool generateMisc(const std::string& fontDir, const std::string& contentDir, const std::string& outRoot) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string misc = outRoot + "/misc";
    fs::remove_all(misc + "/flags", ec);
    fs::create_directories(misc + "/flags", ec);
    fs::create_directories(outRoot + "/model", ec);
    if (ec) {
        std::fprintf(stderr, "contentgen: cannot create %s\n", misc.c_str());
        return false;
    }
    const Font bold(fontDir + "/DejaVuSans-Bold.ttf");
    const Font regular(fontDir + "/DejaVuSans.ttf");
    const Params p(contentDir + "/misc/misc.params");
    Image heli;
    renderHeliPicture(fontDir, contentDir + "/models/" + p.text("intro_model"), 900, 600, true, 0.78f, heli);
    bool ok = writePng(misc + "/intro_pc.png", intro(bold, regular, heli));
    ok = writePng(misc + "/logo.png", logo(bold, regular)) && ok;
    ok = writePng(misc + "/halvex-air-b.png", brand(bold)) && ok;
    ok = writePng(misc + "/switch.png", switchIcon()) && ok;
    ok = writePng(misc + "/radio.png", radio(bold)) && ok;
    ok = writePng(misc + "/icon_cyclic.png", icon(0)) && ok;
    ok = writePng(misc + "/icon_pitch.png", icon(1)) && ok;
    ok = writePng(misc + "/icon_tail.png", icon(2)) && ok;
    for (const char* code : {"en", "cs", "de", "pl", "fr"}) ok = writePng(misc + "/flags/" + code + ".png", flag(code)) && ok;
    ok = writeObj(gimbal(), misc, "gimbal") && ok;
    ok = writeWav(misc + "/battery.wav", batterySound(22050), 22050) && ok;
    ok = writeWav(misc + "/water_crash.wav", splashSound(22050), 22050) && ok;
    ok = writePng(outRoot + "/model/blank.png", Image(1, 1, rgb(1, 1, 1))) && ok;
    return ok;
}
