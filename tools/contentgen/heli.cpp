// The parametric helicopter: one generator for every model. Lengths are millimetres (model units),
// y up, the nose towards +z, the main rotor shaft on the y axis and the tail rotor shaft at y = 0.
// A rotor blade tip lies at rotor_radius, so modelScale = 3 / rotor_radius puts the tip on the
// drawn rotor disc's rim (3 world units) and worldScale = 1000 * modelScale keeps the world at scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "generators.h"
#include "image.h"
#include "params.h"
#include "raster.h"
#include "sound.h"

namespace {

// Single-precision pi. It is used for every angle in the geometry, the texture painters and the
// canopy section sweep.
constexpr float kPi = 3.14159265358979f;
// Tail rotor disc radius as a fraction of the main rotor radius: the renderer's fixed tail disc
// (0.22 world units x 3) over the main disc (3 world units).
constexpr float kTailRadiusRatio = 0.22f;

// Holds every shape and colour of one helicopter. All lengths except R are fractions of the main
// rotor radius, and mm() turns them into millimetres. The default values apply only to fields that
// readDesign leaves unset.
struct HeliDesign {
    std::string id, obj, title, brand, style;
    // Main rotor radius in millimetres; mm() multiplies every ratio field by it.
    float R = 785;              // main rotor radius, mm
    float hub = 0.245f;         // hub height above the tail shaft, x R
    float chord = 0.079f;       // main blade chord, x R
    float bladeRoot = 0.115f;   // blade root station, x R
    // Canopy stations along z (nose, rear) and section sizes, all fractions of R. canopyExponent
    // is the superellipse exponent: 2 gives an ellipse and larger values a squarer section.
    float canopyNose = 0.56f, canopyRear = -0.20f, canopyWidth = 0.085f, canopyTop = 0.10f,
          canopyBottom = -0.17f, canopyExponent = 2.6f, canopyNoseHeight = -0.05f;
    float skidY = -0.29f, skidX = 0.16f;
    float boomFront = -0.19f;
    float tailChord = 0.038f;
    Rgba paintBase, paintAccent, paintStripe, paintDark, canopyWindow;
    Rgba bladeBase, bladeTipA, bladeTipB, anodised, boomBase, boomStripe, skidColour;

    // Converts a fraction of R to millimetres. For example, with R = 785 and hub = 0.245,
    // mainPos() gives 192.3 mm above the tail shaft.
    float mm(float ratio) const { return ratio * R; }
    float mainPos() const { return mm(hub); }
    // The tail rotor radius follows the main radius by the fixed ratio, so the model's tail disc
    // matches the renderer's. With R = 785 it is 172.7 mm.
    float tailRadius() const { return kTailRadiusRatio * R; }
    // Places the tail shaft behind the main shaft: the main radius, plus the tail radius, plus a
    // 0.055 R gap, so the two discs clear each other. With R = 785 this gives -(785 + 172.7 +
    // 43.2) = -1000.9 mm.
    float tailPos() const { return -(R + tailRadius() + mm(0.055f)); }
    // Sideways offset of the tail rotor along x. The model.cfg template receives it as tailPos2.
    float tailOffset() const { return mm(0.056f); }
};

// Reads a design from heli.params. An unknown style ends the whole program with exit status 1,
// because later code branches on "electric", "nitro" and "scale". bladeRoot is not among the keys
// read, so every model keeps its 0.115 default.
HeliDesign readDesign(const Params& p) {
    HeliDesign d;
    d.id = p.text("id");
    d.obj = p.text("obj");
    d.title = p.text("title");
    d.brand = p.text("brand");
    d.style = p.text("style");
    if (d.style != "electric" && d.style != "nitro" && d.style != "scale") {
        std::fprintf(stderr, "contentgen: unknown style %s\n", d.style.c_str());
        std::exit(1);
    }
    d.R = p.number("rotor_radius");
    d.hub = p.number("hub_height");
    d.chord = p.number("blade_chord");
    d.canopyNose = p.number("canopy_nose");
    d.canopyRear = p.number("canopy_rear");
    d.canopyWidth = p.number("canopy_half_width");
    d.canopyTop = p.number("canopy_top");
    d.canopyBottom = p.number("canopy_bottom");
    d.canopyExponent = p.number("canopy_exponent");
    d.canopyNoseHeight = p.number("canopy_nose_height");
    d.skidY = p.number("skid_height");
    d.skidX = p.number("skid_half_track");
    d.tailChord = p.number("tail_blade_chord");
    d.paintBase = p.colour("paint_base");
    d.paintAccent = p.colour("paint_accent");
    d.paintStripe = p.colour("paint_stripe");
    d.paintDark = p.colour("paint_dark");
    d.canopyWindow = p.colour("canopy_window");
    d.bladeBase = p.colour("blade_base");
    d.bladeTipA = p.colour("blade_tip_a");
    d.bladeTipB = p.colour("blade_tip_b");
    d.anodised = p.colour("anodised");
    d.boomBase = p.colour("boom_base");
    d.boomStripe = p.colour("boom_stripe");
    d.skidColour = p.colour("skid_colour");
    return d;
}

// Drops the alpha channel. The result is the diffuse colour of a plain material.
glm::vec3 toVec(const Rgba& c) { return glm::vec3(c.r, c.g, c.b); }

// ---------------------------------------------------------------- geometry

struct CanopyProfile {
    // The profile keeps a reference to the design, so it must not outlive it. buildHeli and
    // paintCanopy use it only within their own scope.
    const HeliDesign& d;
    // s runs from 0 at the nose to 1 at the rear, and z falls linearly from canopyNose to
    // canopyRear.
    float zAt(float s) const { return d.mm(d.canopyNose) - s * (d.mm(d.canopyNose) - d.mm(d.canopyRear)); }
    float width(float s) const {
        // The half width rises from 0 at the nose to full width by s = 0.38, following a softened
        // sine. After s = 0.55 it tapers by up to 25 percent, or 55 percent for a scale pod.
        // Because the width is 0 at s = 0, the first ring collapses to a point.
        const float grow = std::pow(std::sin(0.5f * kPi * std::min(1.0f, s / 0.38f)), 0.55f);
        const float taper = d.style == "scale" ? 0.55f : 0.25f;
        return d.mm(d.canopyWidth) * grow * (1.0f - taper * smoothstep(0.55f, 1.0f, s));
    }
    float top(float s) const {
        const float nose = d.mm(d.canopyNoseHeight);
        // The top rises from the nose height to canopyTop by s = 0.55. From s = 0.6 onward it
        // sinks back by a fraction of that rise: 18 percent, or 45 percent for a scale pod.
        const float rise = std::pow(std::sin(0.5f * kPi * std::min(1.0f, s / 0.55f)), 0.75f);
        const float drop = d.style == "scale" ? 0.45f : 0.18f;
        return nose + (d.mm(d.canopyTop) - nose) * rise - drop * (d.mm(d.canopyTop) - nose) * smoothstep(0.6f, 1.0f, s);
    }
    float bottom(float s) const {
        const float nose = d.mm(d.canopyNoseHeight);
        // The bottom mirrors top(): it falls to canopyBottom by s = 0.3, then climbs back by 10
        // percent (55 percent for scale) from s = 0.65. At s = 0, top and bottom both equal the
        // nose height.
        const float fall = std::pow(std::sin(0.5f * kPi * std::min(1.0f, s / 0.3f)), 0.6f);
        const float rise = d.style == "scale" ? 0.55f : 0.1f;
        return nose + (d.mm(d.canopyBottom) - nose) * fall + rise * (nose - d.mm(d.canopyBottom)) * smoothstep(0.65f, 1.0f, s);
    }
    // Surface point of the section at s and angle phi (0 bottom, pi/2 the +x side, pi the top).
    glm::vec3 point(float s, float phi) const {
        // Uses a superellipse: each of sin and cos is raised to 2 / exponent with its sign kept.
        // With the exponent at 2.6, e is about 0.77, which pushes points out towards the corners
        // of the section box.
        const float e = 2.0f / d.canopyExponent;
        const float sp = std::sin(phi), cp = std::cos(phi);
        const float sx = (sp < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(sp), e);
        const float sy = (cp < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(cp), e);
        // At phi = 0, sy is 1, so y = cy - half = bottom(s). At phi = pi, y = top(s). The section
        // box therefore spans exactly from bottom to top.
        const float cy = 0.5f * (top(s) + bottom(s));
        const float half = 0.5f * (top(s) - bottom(s));
        return glm::vec3(width(s) * sx, cy - half * sy, zAt(s));
    }
};

// Convex polygon in a plane, extruded by `thickness` along `normal`; planar texture coordinates.
void addPlate(Model& m, int mat, const std::vector<glm::vec3>& outline, const glm::vec3& normal, float thickness,
              float uvPerUnit) {
    // Builds two copies of the outline, shifted half the thickness each way along the normal, so
    // the plate stays centred on the given plane.
    std::vector<LoftRing> rings(2);
    for (const glm::vec3& p : outline) {
        rings[0].points.push_back(p - normal * (0.5f * thickness));
        rings[1].points.push_back(p + normal * (0.5f * thickness));
    }
    // The sides as a loft, the faces as caps.
    addLoft(m, mat, rings, true, [&](size_t i, size_t j) {
        // Adding x and z gives usable planar coordinates both for side plates (normal along x,
        // where z varies) and for flat plates (normal along y). Each ring is shifted by its offset
        // of i times the thickness in v.
        const glm::vec3& p = outline[j % outline.size()];
        return glm::vec2((p.x + p.z) * uvPerUnit, (p.y + float(i) * thickness) * uvPerUnit);
    }, true, true);
}

// One blade along `dir` (unit, in the rotor plane) from span r0 to r1, chord direction `chordDir`
// (towards the leading edge) and thickness direction `up`; centre of the root at `origin`.
void addBlade(Model& m, int mat, const glm::vec3& origin, const glm::vec3& dir, const glm::vec3& chordDir,
              const glm::vec3& up, float r0, float r1, float chord, float rootChord, float rootThick,
              float tipThick) {
    // Each blade section is a ring of 28 points. Its first half lies on the +up surface and its
    // second half on the -up surface.
    const int np = 28;
    std::vector<float> stations;
    // The chord reaches its full value 12 percent of the way along the span. The stations are
    // packed tight near the root and the tip, where the shape changes.
    const float fullAt = r0 + 0.12f * (r1 - r0);
    for (float f : {0.0f, 0.03f, 0.07f, 0.12f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 0.9f, 0.95f, 0.985f, 1.0f})
        stations.push_back(r0 + f * (r1 - r0));
    std::vector<LoftRing> rings;
    for (float r : stations) {
        const float k = smoothstep(r0, fullAt, r);
        float c = rootChord + (chord - rootChord) * k;
        // Only stations past 98.5 percent of the span are narrowed. With the listed fractions,
        // that is in practice only the tip ring.
        if (r > r1 - 0.015f * (r1 - r0)) c *= 0.93f;  // rounded trailing corner at the tip
        // The thickness ratio blends from root to tip over a slightly longer stretch (22 percent
        // of the span) than the chord does.
        const float t = rootThick + (tipThick - rootThick) * smoothstep(r0, fullAt + 0.1f * (r1 - r0), r);
        LoftRing ring;
        for (int j = 0; j < np; ++j) {
            const float th = 2.0f * kPi * j / np;
            // As th goes round the ring, xi sweeps from 1 at the trailing edge (j = 0) to 0 at the
            // leading edge (j = 14) and back. This matches the v = 0.5 leading edge that
            // paintBlade assumes.
            const float xi = 0.5f * (1.0f + std::cos(th));  // 1 at the trailing edge, 0 at the leading edge
            // A polynomial half-thickness distribution for a symmetric airfoil, scaled by the
            // thickness ratio t. It is 0 at the leading edge and close to 0 at the trailing edge.
            const float yt = 5.0f * t * (0.2969f * std::sqrt(xi) - 0.1260f * xi - 0.3516f * xi * xi +
                                         0.2843f * xi * xi * xi - 0.1036f * xi * xi * xi * xi);
            const float side = j < np / 2 ? 1.0f : -1.0f;
            // Offsetting by (0.25 - xi) times the chord puts the quarter-chord point on the span
            // axis. The leading edge sits at +0.25 c along chordDir and the trailing edge at -0.75
            // c.
            ring.points.push_back(origin + dir * r + chordDir * ((0.25f - xi) * c) + up * (side * yt * c));
        }
        rings.push_back(ring);
    }
    addLoft(m, mat, rings, true, [&](size_t i, size_t j) {
        // u is the span fraction from root to tip, and v goes around the section. paintBlade and
        // paintRotorDisc both read the blade texture in these coordinates.
        return glm::vec2((stations[i] - r0) / (r1 - r0), float(j) / np);
    }, true, true);
}

// The mesh plus data that only model.cfg needs. The smoke position and direction keep their
// defaults (origin, straight down) unless the nitro branch sets them.
struct HeliModel {
    Model model;
    glm::vec3 smokePos{0.0f};
    glm::vec3 smokeDir{0.0f, -1.0f, 0.0f};
    std::string canopyTex, bladeTex, boomTex, carbonTex;
};

HeliModel buildHeli(const HeliDesign& d) {
    HeliModel h;
    Model& m = h.model;
    // Texture file names are keyed by the obj name. buildAll paints images under exactly these
    // names, and generateModel writes them with these names, so the MTL references resolve.
    h.canopyTex = "canopy_" + d.obj + ".png";
    h.bladeTex = "blade_" + d.obj + ".png";
    h.boomTex = "boom_" + d.obj + ".png";
    h.carbonTex = "carbon_weave.png";

    // Textured materials use a white diffuse colour so the map shows unchanged. Plain materials
    // carry the colour in kd instead.
    auto textured = [&](const std::string& name, const std::string& tex, float ns, float ks) {
        Material mat;
        mat.name = name;
        mat.kd = glm::vec3(1.0f);
        mat.ks = glm::vec3(ks);
        mat.ns = ns;
        mat.mapKd = tex;
        return m.addMaterial(mat);
    };
    auto plain = [&](const std::string& name, const Rgba& c, float ns, float ks) {
        Material mat;
        mat.name = name;
        mat.kd = toVec(c);
        mat.ks = glm::vec3(ks);
        mat.ns = ns;
        return m.addMaterial(mat);
    };
    const int mCanopy = textured("canopy_paint", h.canopyTex, 64, 0.5f);
    const int mBlade = textured("blade_paint", h.bladeTex, 48, 0.35f);
    const int mBoom = textured("boom_paint", h.boomTex, 64, 0.45f);
    // The frame and the fins are separate materials that share one carbon weave image.
    const int mCarbon = textured("carbon_frame", h.carbonTex, 40, 0.3f);
    const int mFin = textured("carbon_fin", h.carbonTex, 40, 0.3f);
    const int mAnod = plain("alu_anodised", d.anodised, 48, 0.5f);
    const int mAlu = plain("alu_silver", rgb8(196, 198, 204), 60, 0.6f);
    const int mSteel = plain("steel_shaft", rgb8(150, 154, 160), 90, 0.8f);
    const int mPlastic = plain("black_plastic", rgb8(26, 26, 28), 20, 0.15f);
    const int mRubber = plain("rubber_tips", rgb8(18, 18, 18), 8, 0.05f);
    const int mBrass = plain("brass_bearing", rgb8(190, 150, 70), 70, 0.6f);
    const int mGear = plain("main_gear_nylon", rgb8(235, 232, 220), 16, 0.1f);
    const int mTailBlade = plain("tail_blade_nylon", d.bladeBase, 24, 0.2f);
    const int mSkid = plain("skid_pipe_paint", d.skidColour, 40, 0.4f);

    const float R = d.R;
    const float hubY = d.mainPos();
    // The frame spans from 0.16 R below the hub down to 0.10 R above the skids. With R = 785,
    // skidY = -0.29 and hub = 0.245, that is y 66.7 to -149.2 mm.
    const float frameTop = hubY - d.mm(0.16f);
    const float frameBottom = d.mm(d.skidY + 0.10f);
    const float plateX = d.mm(0.045f);

    // Fuselage: canopy or scale pod.
    m.beginShape("canopy");
    {
        // Lofts 45 sections (i = 0..44) of 40 points each. The s = 0 section collapses to a point,
        // which closes the nose without a cap.
        const CanopyProfile prof{d};
        const int nr = 44, np = 40;
        std::vector<LoftRing> rings;
        for (int i = 0; i <= nr; ++i) {
            const float s = float(i) / nr;
            LoftRing ring;
            for (int j = 0; j < np; ++j) ring.points.push_back(prof.point(s, 2.0f * kPi * j / np));
            rings.push_back(ring);
        }
        addLoft(m, mCanopy, rings, true, [&](size_t i, size_t j) { return glm::vec2(float(i) / nr, float(j) / np); },
                false, true);
    }

    // Frame: carbon side plates, bottom plate, boom block, servos, main shaft and gear, swashplate.
    m.beginShape("frame");
    const float frameFront = d.mm(0.16f), frameRear = d.mm(-0.24f);
    for (float side : {-1.0f, 1.0f}) {
        // Hexagonal side plate, chamfered at the rear bottom and front top. It is listed in one
        // winding order and mirrored to both sides only through x.
        std::vector<glm::vec3> outline = {
            {side * plateX, frameBottom, frameFront},
            {side * plateX, frameBottom, frameRear + d.mm(0.04f)},
            {side * plateX, frameBottom + d.mm(0.05f), frameRear},
            {side * plateX, frameTop, frameRear + d.mm(0.07f)},
            {side * plateX, frameTop, frameFront - d.mm(0.06f)},
            {side * plateX, frameBottom + d.mm(0.12f), frameFront},
        };
        addPlate(m, mCarbon, outline, glm::vec3(side, 0, 0), d.mm(0.003f), 1.0f / 60.0f);
    }
    addBox(m, mCarbon, {0, frameBottom + d.mm(0.004f), d.mm(-0.02f)}, {plateX, d.mm(0.004f), d.mm(0.17f)},
           Mat4(1.0f), 1.0f / 60.0f);
    addBox(m, mAnod, {0, d.mm(0.005f), frameRear + d.mm(0.035f)}, {plateX * 0.95f, d.mm(0.035f), d.mm(0.04f)});
    // Three servos spaced 120 degrees apart, offset 0.5 rad, on a 0.075 R circle. The rotation
    // about y by the same angle turns each one to face the shaft.
    for (int i = 0; i < 3; ++i) {
        const float a = 2.0f * kPi * i / 3.0f + 0.5f;
        const glm::vec3 c(std::sin(a) * d.mm(0.075f), frameTop - d.mm(0.02f), std::cos(a) * d.mm(0.075f));
        addBox(m, mPlastic, glm::vec3(0.0f), {d.mm(0.02f), d.mm(0.03f), d.mm(0.01f)}, translation(c) * rotationY(a));
    }
    m.beginShape("main_shaft");
    addCylinder(m, mSteel, {0, frameBottom + d.mm(0.05f), 0}, {0, hubY + d.mm(0.02f), 0}, d.mm(0.0065f), d.mm(0.0065f), 16);
    addCylinder(m, mGear, {0, d.mm(-0.035f), 0}, {0, d.mm(-0.02f), 0}, d.mm(0.085f), d.mm(0.085f), 40);
    addCylinder(m, mBrass, {0, frameTop + d.mm(0.004f), 0}, {0, frameTop + d.mm(0.014f), 0}, d.mm(0.018f), d.mm(0.018f), 20);
    m.beginShape("swashplate");
    addCylinder(m, mAlu, {0, hubY - d.mm(0.095f), 0}, {0, hubY - d.mm(0.082f), 0}, d.mm(0.032f), d.mm(0.032f), 28);
    addCylinder(m, mAnod, {0, hubY - d.mm(0.082f), 0}, {0, hubY - d.mm(0.07f), 0}, d.mm(0.026f), d.mm(0.024f), 28);
    // Links run from the swashplate edge (0.03 R) out to the servo positions, using the same
    // angles as the servo loop. The two loops must stay in step.
    for (int i = 0; i < 3; ++i) {
        const float a = 2.0f * kPi * i / 3.0f + 0.5f;
        addCylinder(m, mSteel, {std::sin(a) * d.mm(0.03f), hubY - d.mm(0.09f), std::cos(a) * d.mm(0.03f)},
                    {std::sin(a) * d.mm(0.075f), frameTop - d.mm(0.01f), std::cos(a) * d.mm(0.075f)}, d.mm(0.0025f),
                    d.mm(0.0025f), 8);
    }

    // Power plant.
    if (d.style == "nitro") {
        m.beginShape("engine");
        const float ez = d.mm(0.075f), ey = d.mm(-0.02f);
        const int mHead = plain("engine_head_alu", rgb8(170, 172, 178), 50, 0.5f);
        const int mMuffler = plain("muffler_chrome", rgb8(210, 212, 218), 120, 0.9f);
        const int mTank = plain("fuel_tank_tint", rgb8(236, 206, 120), 80, 0.6f);
        const int mPlug = plain("glow_plug_brass", rgb8(200, 160, 80), 70, 0.6f);
        addCylinder(m, mHead, {0, ey - d.mm(0.06f), ez}, {0, ey + d.mm(0.03f), ez}, d.mm(0.032f), d.mm(0.03f), 24);
        // Six cooling fins stacked 0.011 R apart, each 0.002 R smaller in radius than the one
        // below it.
        for (int i = 0; i < 6; ++i) {
            const float y = ey + d.mm(0.035f) + i * d.mm(0.011f);
            addCylinder(m, mHead, {0, y, ez}, {0, y + d.mm(0.005f), ez}, d.mm(0.05f - 0.002f * i), d.mm(0.05f - 0.002f * i), 24);
        }
        addCylinder(m, mPlug, {0, ey + d.mm(0.1f), ez}, {0, ey + d.mm(0.118f), ez}, d.mm(0.007f), d.mm(0.005f), 10);
        addCylinder(m, mPlastic, {0, ey - d.mm(0.11f), ez}, {0, ey - d.mm(0.06f), ez}, d.mm(0.07f), d.mm(0.06f), 28);
        // The muffler runs from beside the head, back and down along the boom. Its last point sets
        // where the exhaust smoke starts.
        const std::vector<glm::vec3> muffler = {
            {d.mm(0.03f), ey, ez + d.mm(0.01f)},
            {d.mm(0.075f), ey - d.mm(0.015f), ez - d.mm(0.03f)},
            {d.mm(0.085f), ey - d.mm(0.05f), d.mm(-0.06f)},
            {d.mm(0.07f), ey - d.mm(0.07f), d.mm(-0.2f)},
            {d.mm(0.06f), ey - d.mm(0.075f), d.mm(-0.27f)},
        };
        addTube(m, mMuffler, muffler, d.mm(0.026f), 20);
        // Smoke starts 0.01 R behind the muffler's end and drifts rearwards, slightly down and to
        // +x. The direction is normalised, so model.cfg receives a unit vector.
        h.smokePos = muffler.back() + glm::vec3(0, 0, -d.mm(0.01f));
        h.smokeDir = glm::normalize(glm::vec3(0.1f, -0.3f, -1.0f));
        addEllipsoid(m, mTank, {0, d.mm(-0.135f), d.mm(0.2f)}, {d.mm(0.045f), d.mm(0.035f), d.mm(0.075f)}, 20, 12);
    } else {
        m.beginShape("motor");
        const int mCan = plain("motor_can_alu", d.anodised, 60, 0.7f);
        const float mz = d.mm(0.085f);
        addCylinder(m, mCan, {0, d.mm(-0.1f), mz}, {0, d.mm(0.01f), mz}, d.mm(0.036f), d.mm(0.036f), 28);
        addCylinder(m, mPlastic, {0, d.mm(0.01f), mz}, {0, d.mm(0.02f), mz}, d.mm(0.033f), d.mm(0.028f), 28);
        addCylinder(m, mSteel, {0, d.mm(-0.13f), mz}, {0, d.mm(-0.1f), mz}, d.mm(0.005f), d.mm(0.005f), 10);
        addBox(m, mPlastic, {0, d.mm(-0.13f), d.mm(0.2f)}, {d.mm(0.04f), d.mm(0.03f), d.mm(0.09f)});
    }

    // Landing gear: two skid tubes with rubber end caps, two bows.
    const float skidY = d.mm(d.skidY), skidX = d.mm(d.skidX), tubeR = d.mm(0.0085f);
    const float skidFront = d.mm(0.34f), skidRear = d.mm(-0.33f);
    m.beginShape("skid_tubes");
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec3> path = {{side * skidX, skidY, skidRear}};
        const float bend = d.mm(0.06f);
        // The skid path is straight from the rear, then turns up through a quarter circle of
        // radius 0.06 R at the front, in seven points (i = 0..6).
        for (int i = 0; i <= 6; ++i) {
            const float a = 0.5f * kPi * i / 6.0f;
            path.push_back({side * skidX, skidY + bend * (1.0f - std::cos(a)), skidFront + bend * std::sin(a)});
        }
        addTube(m, mSkid, path, tubeR, 14);
        // The rubber cap sits only on the rear end, where the tube is straight.
        addCylinder(m, mRubber, {side * skidX, skidY, skidRear - d.mm(0.012f)}, {side * skidX, skidY, skidRear + d.mm(0.004f)},
                    tubeR * 1.25f, tubeR * 1.25f, 14);
    }
    m.beginShape("skid_struts");
    for (float z : {d.mm(0.17f), d.mm(-0.15f)}) {
        std::vector<glm::vec3> path;
        const float yTop = frameBottom - d.mm(0.005f);
        const float inner = plateX * 1.3f, r = d.mm(0.05f);
        // Bow: straight legs from the skids up to rounded shoulders under the frame.
        const int n = 6;
        // The bow starts at the left skid and runs up to a rounded shoulder: a quarter arc about
        // (-inner, yTop - r) ending at (-inner, yTop). It then crosses to the mirrored right
        // shoulder, which ends at (inner + r, yTop - r), and comes down to the right skid.
        path.push_back({-skidX, skidY, z});
        for (int i = 0; i <= n; ++i) {
            const float a = 0.5f * kPi * i / n;
            path.push_back({-inner - r * std::cos(a), yTop - r + r * std::sin(a), z});
        }
        for (int i = 0; i <= n; ++i) {
            const float a = 0.5f * kPi * i / n;
            path.push_back({inner + r * std::sin(a), yTop - r + r * std::cos(a), z});
        }
        path.push_back({skidX, skidY, z});
        addTube(m, mSkid, path, tubeR * 1.1f, 12);
        addBox(m, mPlastic, {0, yTop + d.mm(0.006f), z}, {inner * 0.9f, d.mm(0.006f), d.mm(0.014f)});
    }

    // Tail boom with its gearbox, fins and the two supports.
    const float tailZ = d.tailPos();
    const float boomStartY = d.mm(0.01f);
    m.beginShape("tail_boom");
    // The boom tapers from radius 0.0215 R at z = -0.19 R down to 0.016 R, ending 0.03 R ahead of
    // the tail shaft. buildAll computes the boom texture length from these same two z values, so a
    // change here must be made there too.
    addCylinder(m, mBoom, {0, boomStartY, d.mm(-0.19f)}, {0, 0, tailZ + d.mm(0.03f)}, d.mm(0.0215f), d.mm(0.016f), 28, true);
    m.beginShape("tail_boom_case");
    addBox(m, mAnod, {d.mm(0.004f), 0, tailZ}, {d.mm(0.022f), d.mm(0.026f), d.mm(0.04f)});
    addCylinder(m, mAlu, {0, 0, tailZ + d.mm(0.03f)}, {0, 0, tailZ + d.mm(0.07f)}, d.mm(0.024f), d.mm(0.018f), 20);
    m.beginShape("tail_fin");
    {
        const float z0 = tailZ + d.mm(0.02f);
        std::vector<glm::vec3> fin = {
            {0, d.mm(-0.02f), z0},
            {0, d.mm(-0.02f), z0 - d.mm(0.07f)},
            {0, d.mm(-0.2f), z0 - d.mm(0.13f)},
            {0, d.mm(-0.21f), z0 - d.mm(0.06f)},
        };
        // Sporty models hang the fin below the boom (negative y). The scale pod instead carries it
        // above, as a four-point plate.
        if (d.style == "scale")
            fin = {{0, d.mm(0.02f), z0 + d.mm(0.05f)}, {0, d.mm(0.02f), z0 - d.mm(0.06f)},
                   {0, d.mm(0.2f), z0 - d.mm(0.12f)}, {0, d.mm(0.2f), z0 - d.mm(0.05f)}};
        addPlate(m, mFin, fin, glm::vec3(1, 0, 0), d.mm(0.003f), 1.0f / 60.0f);
    }
    m.beginShape("tail_stabiliser");
    {
        // A horizontal stabiliser 0.26 R ahead of the tail shaft, extruded along y.
        const float z0 = tailZ + d.mm(0.26f), y = d.mm(0.005f);
        const std::vector<glm::vec3> stab = {
            {d.mm(-0.11f), y, z0 - d.mm(0.03f)}, {d.mm(-0.11f), y, z0 - d.mm(0.085f)},
            {d.mm(0.11f), y, z0 - d.mm(0.085f)}, {d.mm(0.11f), y, z0 - d.mm(0.03f)},
            {d.mm(0.02f), y, z0 + d.mm(0.03f)}, {d.mm(-0.02f), y, z0 + d.mm(0.03f)},
        };
        addPlate(m, mFin, stab, glm::vec3(0, 1, 0), d.mm(0.003f), 1.0f / 60.0f);
    }
    m.beginShape("boom_supports");
    // Each support runs from the rear bottom corner of a side plate to 55 percent of the way back
    // to the tail shaft, meeting just below the boom.
    for (float side : {-1.0f, 1.0f})
        addCylinder(m, mCarbon, {side * plateX, frameBottom + d.mm(0.02f), frameRear + d.mm(0.03f)},
                    {side * d.mm(0.012f), -d.mm(0.012f), tailZ * 0.55f}, d.mm(0.0055f), d.mm(0.005f), 10);

    // Main rotor: hub (turns), one grip and one blade (drawn twice by the renderer).
    m.beginShape("main_hub");
    // Only one grip and one blade are built, pointing along -z. withSecondBlades adds the mirrored
    // copies for the preview.
    addBox(m, mAnod, {0, hubY, 0}, {d.mm(0.022f), d.mm(0.02f), d.mm(0.028f)});
    addCylinder(m, mSteel, {0, hubY, d.mm(-0.085f)}, {0, hubY, d.mm(0.085f)}, d.mm(0.0065f), d.mm(0.0065f), 14);
    addCylinder(m, mAlu, {0, hubY + d.mm(0.02f), 0}, {0, hubY + d.mm(0.034f), 0}, d.mm(0.014f), d.mm(0.01f), 18);
    for (float side : {-1.0f, 1.0f})
        addCylinder(m, mAnod, {side * d.mm(0.022f), hubY - d.mm(0.01f), 0}, {side * d.mm(0.04f), hubY - d.mm(0.03f), 0},
                    d.mm(0.004f), d.mm(0.004f), 8);
    m.beginShape("main_grip");
    {
        const float z0 = d.mm(-0.04f), z1 = d.mm(-0.105f), z2 = d.mm(-0.15f);
        addCylinder(m, mAnod, {0, hubY, z0}, {0, hubY, z1}, d.mm(0.019f), d.mm(0.017f), 22);
        addCylinder(m, mBrass, {0, hubY, z0 + d.mm(0.004f)}, {0, hubY, z0 - d.mm(0.004f)}, d.mm(0.021f), d.mm(0.021f), 22);
        for (float side : {-1.0f, 1.0f})
            addBox(m, mAnod, {0, hubY + side * d.mm(0.0125f), 0.5f * (z1 + z2)}, {d.mm(0.02f), d.mm(0.004f), 0.5f * (z1 - z2)});
        addCylinder(m, mSteel, {0, hubY - d.mm(0.02f), d.mm(-0.135f)}, {0, hubY + d.mm(0.02f), d.mm(-0.135f)},
                    d.mm(0.0045f), d.mm(0.0045f), 10);
        addBox(m, mAnod, {d.mm(0.028f), hubY - d.mm(0.004f), d.mm(-0.07f)}, {d.mm(0.018f), d.mm(0.004f), d.mm(0.006f)});
    }
    m.beginShape("main_blade");
    // The blade runs from bladeRoot x R out to the full radius R, so its tip lies on the rotor
    // disc rim. Its thickness ratio goes from 0.24 at the root to 0.11 at the tip.
    addBlade(m, mBlade, {0, hubY, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, d.mm(d.bladeRoot), R, d.mm(d.chord),
             d.mm(0.034f), 0.24f, 0.11f);

    // Tail rotor at (tailPos2, 0, tailPos): shaft along x, blades along +y, leading edge towards -z.
    const float tx = d.tailOffset(), tr = d.tailRadius();
    m.beginShape("tail_rotor_hub");
    addCylinder(m, mSteel, {d.mm(0.02f), 0, tailZ}, {tx + d.mm(0.012f), 0, tailZ}, d.mm(0.004f), d.mm(0.004f), 10);
    addBox(m, mAnod, {tx, 0, tailZ}, {d.mm(0.007f), d.mm(0.012f), d.mm(0.009f)});
    addCylinder(m, mSteel, {tx, -d.mm(0.03f), tailZ}, {tx, d.mm(0.03f), tailZ}, d.mm(0.0028f), d.mm(0.0028f), 10);
    m.beginShape("tail_rotor_grip");
    addBox(m, mAnod, {tx, d.mm(0.03f), tailZ}, {d.mm(0.008f), d.mm(0.017f), d.mm(0.011f)});
    addBox(m, mAnod, {tx - d.mm(0.006f), d.mm(0.022f), tailZ - d.mm(0.017f)}, {d.mm(0.002f), d.mm(0.004f), d.mm(0.008f)});
    m.beginShape("tail_rotor_blade");
    addBlade(m, mTailBlade, {tx, 0, tailZ}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, d.mm(0.045f), tr, d.mm(d.tailChord),
             d.mm(0.02f), 0.2f, 0.1f);
    return h;
}

// ---------------------------------------------------------------- textures

// Samples a coverage image at text-space coordinates (0..1 each, y down); 0 outside.
float textAt(const Image& text, float tx, float ty) {
    // Returning 0 outside the unit square keeps text from repeating or smearing past its box,
    // whatever sample() does at its edges.
    if (tx < 0 || ty < 0 || tx >= 1 || ty >= 1) return 0.0f;
    return text.sample(tx, ty).a;
}

Image paintCanopy(const HeliDesign& d, const Font& bold) {
    // The texture maps s along the canopy to u and the section angle phi to v. This matches the
    // loft coordinates i / nr and j / np.
    const int W = 1024, H = 512;
    Image img(W, H);
    const CanopyProfile prof{d};
    const float length = d.mm(d.canopyNose - d.canopyRear);
    const Image brand = bold.render(d.brand, 96);
    const Image title = bold.render(d.title, 72);
    // The half height of the section at s = 0.6 converts eta spans into millimetres when text
    // boxes are sized.
    const float sideHalf = 0.5f * (prof.top(0.6f) - prof.bottom(0.6f));
    // Text boxes in (s, eta): eta spans the given range, s follows from the text's aspect.
    auto box = [&](const Image& t, float s0, float eta0, float eta1) {
        // The box width in s comes from its height: the eta span times sideHalf gives millimetres,
        // dividing by the canopy length gives s, and the text's aspect scales that. For example,
        // an eta span of 0.26 with 4:1 text gives ds = 0.26 x sideHalf / length x 4.
        const float ds = (eta1 - eta0) * sideHalf / length * float(t.width) / t.height;
        return std::array<float, 4>{s0, s0 + ds, eta0, eta1};
    };
    const bool scale = d.style == "scale";
    // Sporty canopies: the brand below the rising band, the model's name inside it near the rear.
    // Scale fuselage: the brand under the cheat line, the registration on the tail end.
    const auto brandBox = scale ? box(brand, 0.46f, -0.45f, -0.22f) : box(brand, 0.33f, -0.73f, -0.47f);
    const auto titleBox = scale ? box(title, 0.74f, 0.02f, 0.2f) : box(title, 0.74f, -0.11f, 0.03f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // eta = -cos(phi) runs from -1 at the bottom to +1 at the top. Both sides of the
            // canopy share it, so each text box appears on both sides.
            const float s = (x + 0.5f) / W, phi = 2.0f * kPi * (y + 0.5f) / H;
            const float eta = -std::cos(phi);
            const bool plusSide = std::sin(phi) > 0.0f;
            Rgba c = d.paintBase;
            // Swoosh: a broad accent band rising towards the rear, a thin stripe beside it.
            const float centre = scale ? -0.08f : -0.5f + 0.6f * s;
            const float band = scale ? 0.07f : 0.12f + 0.04f * s;
            const float dist = std::fabs(eta - centre);
            // Passing the smoothstep edges in reverse order gives 1 inside the band and 0 outside,
            // with a soft edge 0.024 wide.
            c = mix(c, d.paintAccent, smoothstep(band + 0.012f, band - 0.012f, dist));
            const float stripe = std::fabs(eta - (centre + band + 0.07f));
            c = mix(c, d.paintStripe, smoothstep(0.03f, 0.018f, stripe));
            // Belly.
            c = mix(c, d.paintDark, smoothstep(-0.78f, -0.84f, eta));
            // Windows.
            float window = 0.0f;
            if (scale) {
                const float ws = (s - 0.13f) / 0.09f;
                window = smoothstep(1.0f, 0.93f, ws * ws + ((eta - 0.62f) / 0.5f) * ((eta - 0.62f) / 0.5f));
                for (int k = 0; k < 3; ++k) {
                    const float cs = 0.28f + 0.085f * k;
                    const float qx = std::fabs(s - cs) / 0.032f, qy = std::fabs(eta - 0.35f) / 0.17f;
                    window = std::max(window, smoothstep(1.0f, 0.9f, std::max(qx, qy)));
                }
            } else {
                const float ws = (s - 0.25f) / 0.2f;
                // Sporty window: glass above a parabola in s that is lowest at s = 0.25 (eta
                // 0.25), faded in from s = 0.05 so the nose tip stays painted.
                window = smoothstep(0.02f, -0.02f, 0.25f + 0.55f * ws * ws - eta) * smoothstep(0.05f, 0.08f, s);
            }
            c = mix(c, d.canopyWindow, window);
            // Text, reading towards the rear on the +x side and towards the nose on the -x side.
            auto drawText = [&](const Image& t, const std::array<float, 4>& b, const Rgba& col) {
                // u follows s on the +x side and is reversed on the -x side, so the text reads
                // correctly from outside on both. v is 0 at the top of the box (eta1).
                const float u = plusSide ? (s - b[0]) / (b[1] - b[0]) : (b[1] - s) / (b[1] - b[0]);
                const float v = (b[3] - eta) / (b[3] - b[2]);
                const float k = textAt(t, u, v);
                if (k > 0) c = mix(c, col, k);
            };
            drawText(brand, brandBox, d.paintStripe);
            drawText(title, titleBox, scale ? d.paintDark : d.paintBase);
            c.a = 1.0f;
            img.at(x, y) = c;
        }
    return img;
}

Image paintBlade(const HeliDesign& d, const Font& bold) {
    const int W = 512, H = 64;
    Image img(W, H);
    // The blade's length in millimetres, as blades are labelled.
    const Image label = bold.render(d.brand + " " + std::to_string(int(std::lround(d.R * (1.0f - d.bladeRoot) / 10.0f) * 10)), 48);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            Rgba c = d.bladeBase;
            // Tip stripes, visible from both sides.
            if (u > 0.88f && u < 0.915f) c = d.bladeTipA;
            if (u > 0.935f && u < 0.975f) c = d.bladeTipB;
            // Leading-edge protection tape: a lighter strip around the leading edge (v = 0.5).
            c = mix(c, scaled(c, 1.35f), smoothstep(0.06f, 0.02f, std::fabs(v - 0.5f)) * 0.4f);
            // Label on the upper surface (v 0..0.5), reading from root to tip as seen from above,
            // which puts its top towards the trailing edge (v = 0).
            if (v < 0.5f) {
                // The label takes the span from u = 0.16 to 0.46 and v from 0.12 to 0.38, all on
                // the upper surface.
                const float tu = (u - 0.16f) / 0.3f, tv = (v - 0.12f) / 0.26f;
                const float k = textAt(label, tu, tv);
                if (k > 0) c = mix(c, d.bladeTipA, k * 0.9f);
            }
            c.a = 1.0f;
            img.at(x, y) = c;
        }
    return img;
}

Image paintBoom(const HeliDesign& d, const Font& bold, float boomLength, float boomRadius) {
    const int W = 256, H = 512;
    Image img(W, H);
    const Image text = bold.render("HALVEX AIR", 72);
    const float circumference = 2.0f * kPi * boomRadius;
    // The text height is 42 percent of half the boom's circumference. Its length follows from the
    // rendered text's aspect.
    const float textHeight = 0.42f * circumference * 0.5f;  // mm across, on one side
    const float textLength = textHeight * text.width / text.height;
    const float l0 = 0.28f * boomLength;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float t = (x + 0.5f) / W;                  // around: 0 the -x side, 0.25 top, 0.5 the +x side
            const float along = (1.0f - (y + 0.5f) / H) * boomLength;  // from the front
            Rgba c = d.boomBase;
            // This measure is 0.25 on the two side lines (t = 0 and 0.5) and 0 at top and bottom.
            // Testing for 0.18 places four stripes, at t of about 0.07, 0.43, 0.57 and 0.93, which
            // is two flanking each side. They fade in between 12 and 18 percent of the boom
            // length.
            const float side = std::fabs(std::fabs(t - 0.5f) - 0.25f);  // 0.25 at the sides
            c = mix(c, d.boomStripe, smoothstep(0.04f, 0.03f, std::fabs(side - 0.18f)) * smoothstep(0.12f, 0.18f, along / boomLength));
            // Text on both sides, reading to the rear on +x and to the front on -x, up towards the top.
            const bool plus = t > 0.25f && t < 0.75f;
            // around is the arc distance from the side line, taken with a sign. v centres the text
            // on the side line, and t values past 0.75 wrap to negative distances on the -x side.
            const float around = plus ? (0.5f - t) * circumference : (t < 0.5f ? t : t - 1.0f) * circumference;
            const float u = plus ? (along - l0) / textLength : (l0 + textLength - along) / textLength;
            const float v = 0.5f - around / textHeight;
            const float k = textAt(text, u, v);
            // The luma of the base colour picks dark text on a light boom and white text on a dark
            // one.
            const float luma = 0.3f * d.boomBase.r + 0.6f * d.boomBase.g + 0.1f * d.boomBase.b;
            if (k > 0) c = mix(c, luma > 0.55f ? rgb(0.06f, 0.06f, 0.07f) : rgb(1, 1, 1), k);
            c.a = 1.0f;
            img.at(x, y) = c;
        }
    return img;
}

Image paintCarbon() {
    const int S = 256, cells = 16;
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // A grid of 16 by 16 cells. The twill test uses integer division iy / 2, so the
            // over-under pattern steps one cell every two rows.
            const float fx = (x + 0.5f) / S * cells, fy = (y + 0.5f) / S * cells;
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            const bool warp = ((ix + iy / 2) & 1) == 0;  // 2/2 twill
            const float along = warp ? fy - std::floor(fy) : fx - std::floor(fx);
            const float across = warp ? fx - std::floor(fx) : fy - std::floor(fy);
            // Brightness peaks in the middle of each tow and falls to the base sheen at its edges.
            // Warp tows get a little extra.
            const float tow = std::sin(kPi * across);
            const float sheen = 0.06f + 0.1f * tow * (0.6f + 0.4f * std::sin(kPi * along)) + (warp ? 0.03f : 0.0f);
            img.at(x, y) = rgb(sheen, sheen, sheen * 1.05f);
        }
    return img;
}

// Needs the painted blade texture: each disc radius looks up the blade's mean colour at the same
// span fraction.
Image paintRotorDisc(const HeliDesign& d, const Image& blade) {
    const int S = 256;
    Image img(S, S);
    // Mean blade colour per span station.
    std::vector<Rgba> span(blade.width);
    for (int x = 0; x < blade.width; ++x) {
        Rgba sum{0, 0, 0, 0};
        for (int y = 0; y < blade.height; ++y) {
            const Rgba& p = blade.at(x, y);
            sum.r += p.r;
            sum.g += p.g;
            sum.b += p.b;
        }
        // The alpha of the sums is ignored, and each mean is stored opaque.
        span[x] = Rgba{sum.r / blade.height, sum.g / blade.height, sum.b / blade.height, 1};
    }
    const float root = d.bladeRoot;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // px and py run over -1..1, so rho is the radius as a fraction of R, the same unit as
            // bladeRoot and chord.
            const float px = (x + 0.5f) / S * 2.0f - 1.0f, py = (y + 0.5f) / S * 2.0f - 1.0f;
            const float rho = std::sqrt(px * px + py * py);
            Rgba c{0, 0, 0, 0};
            if (rho < root) {
                // Inside the blade root, the disc shows a translucent hub colour that fades in
                // from the centre.
                c = mix(d.anodised, rgb(0.2f, 0.2f, 0.2f), 0.4f);
                c.a = 0.55f * smoothstep(0.02f, 0.06f, rho);
            } else if (rho <= 1.0f) {
                // Maps the blade region rho = root..1 onto the blade texture's u = 0..1, clamping
                // the column index to the image.
                const float f = (rho - root) / (1.0f - root);
                c = span[std::clamp(static_cast<int>(f * blade.width), 0, blade.width - 1)];
                // Two blades sweep 2 chord / (2 pi r) of every circle; drawn denser so the disc reads.
                const float solidity = 2.0f * d.chord / (2.0f * kPi * std::max(rho, 0.15f));
                // The last 1.5 percent of the radius fades out, softening the rim. Pixels outside
                // rho = 1 stay fully transparent.
                c.a = std::clamp(3.2f * solidity, 0.08f, 0.6f) * smoothstep(1.0f, 0.985f, rho);
            }
            img.at(x, y) = c;
        }
    return img;
}

// ---------------------------------------------------------------- sounds

struct SoundPlan {
    // The loop is synthesised at frequencies divided by pitch, so that playback at this pitch
    // sounds at the rpm's true frequencies.
    double rpm;        // rotor rpm the engine loop stands for
    double pitch;      // playback pitch at that rpm
    double tailRatio;
    bool nitro;
};

// Builds a seamless loop of n samples. Every component is placed on a bin of the loop through
// binOf, and harmonics are whole multiples of the base bin.
std::vector<float> engineLoop(const HeliDesign& d, const SoundPlan& sp, int rate, int n, uint64_t seed) {
    LoopSynth s(rate, n);
    Rng rng(seed);
    // Two blades pass per revolution. For example, at 2100 rpm with pitch 1.64 this gives 70 /
    // 1.64 = 42.7 Hz before the bin is chosen.
    const double bladePass = 2.0 * sp.rpm / 60.0 / sp.pitch;
    const int kb = s.binOf(bladePass);
    for (int h = 1; h <= 14; ++h) s.tone(kb * h, 0.22 / std::pow(h, 0.9), rng.unit() * 6.283);
    const int kt = s.binOf(2.0 * sp.rpm * sp.tailRatio / 60.0 / sp.pitch);
    for (int h = 1; h <= 6; ++h) s.tone(kt * h, 0.07 / h, rng.unit() * 6.283);
    if (sp.nitro) {
        // Two-stroke glow engine: firing once a revolution, a buzzy harmonic series.
        const int kf = s.binOf(sp.rpm * 8.4 / 60.0 / sp.pitch);
        for (int h = 1; h <= 24; ++h) s.tone(kf * h, 0.16 / std::pow(h, 0.75), rng.unit() * 6.283);
        s.noise(300.0, 6000.0, 0.05, 0.4, rng);
    } else {
        // Rotors over 700 mm radius use the 9.6 factor, smaller ones 11.
        const double motorRev = sp.rpm * (d.R > 700 ? 9.6 : 11.0) / 60.0 / sp.pitch;
        s.tone(s.binOf(motorRev * 5.0), 0.05, rng.unit() * 6.283);   // electrical commutation whine
        s.tone(s.binOf(motorRev * 10.0), 0.025, rng.unit() * 6.283);
        s.tone(s.binOf(motorRev * 12.0), 0.03, rng.unit() * 6.283);  // pinion mesh
    }
    std::vector<float> tonal = s.render();
    LoopSynth wash(rate, n);
    wash.noise(60.0, 5000.0, 0.18, 0.7, rng);
    std::vector<float> noise = wash.render();
    // The wash noise is modulated at the blade-pass bin, which gives the slap the same period as
    // the rotor tones.
    modulate(noise, kb, 0.9, 3.0, 0.0);  // blade slap once per blade pass
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) out[i] = tonal[i] + noise[i];
    normalise(out, 0.8f);
    return out;
}

std::vector<float> flipLoop(const SoundPlan& sp, int rate, int n, uint64_t seed) {
    LoopSynth s(rate, n);
    Rng rng(seed);
    // Heard at 0.75 of the engine pitch: the blades' flap in a flip, low and breathy.
    const double bladePass = 2.0 * sp.rpm / 60.0 / (0.75 * sp.pitch);
    const int kb = s.binOf(bladePass);
    s.noise(40.0, 2500.0, 0.3, 1.0, rng);
    std::vector<float> out = s.render();
    modulate(out, kb, 1.6, 6.0, 0.0);
    LoopSynth thump(rate, n);
    for (int h = 1; h <= 8; ++h) thump.tone(kb * h, 0.12 / h, 0.0);
    const std::vector<float> t = thump.render();
    for (int i = 0; i < n; ++i) out[i] += t[i];
    normalise(out, 0.75f);
    return out;
}

std::vector<float> idleLoop(double idleRpm, int rate, int n, uint64_t seed) {
    LoopSynth s(rate, n);
    Rng rng(seed);
    // Engine idling with the clutch slipping: slow firing, a faint rotor thump.
    const int kf = s.binOf(idleRpm * 6.5 / 60.0);
    for (int h = 1; h <= 30; ++h) s.tone(kf * h, 0.2 / std::pow(h, 0.8), rng.unit() * 6.283);
    const int kb = s.binOf(2.0 * idleRpm / 60.0);
    for (int h = 1; h <= 4; ++h) s.tone(kb * h, 0.06 / h, rng.unit() * 6.283);
    s.noise(200.0, 5000.0, 0.04, 0.5, rng);
    std::vector<float> out = s.render();
    // kf / 4 is integer division, so the modulation stays on a whole bin.
    modulate(out, kf / 4, 0.25, 1.0, 0.0);
    normalise(out, 0.7f);
    return out;
}

// A burst of decaying noise events: the rotor strikes the ground, plastic cracks, parts rattle.
std::vector<float> crashSound(int rate, uint64_t seed) {
    Rng rng(seed);
    // A 1.8-second buffer. Bursts that would run past its end are cut off.
    const int n = static_cast<int>(rate * 1.8);
    std::vector<float> out(n, 0.0f);
    auto burst = [&](double start, double decay, double gain, double cutoff) {
        double lp = 0.0;
        // The coefficient of a one-pole low-pass filter with cutoff at the given frequency,
        // applied to white noise in the loop below.
        const double a = 1.0 - std::exp(-6.283185 * cutoff / rate);
        const int s0 = static_cast<int>(start * rate);
        for (int i = s0; i < n; ++i) {
            const double t = double(i - s0) / rate;
            if (t > 10.0 * decay) break;
            // Exponential decay with a linear 0.5 ms attack (t x 2000 reaches 1), so the click has
            // no step at the start. Each burst stops after 10 decay times.
            const double env = std::exp(-t / decay) * std::min(1.0, t * 2000.0);
            const double w = rng.unit() * 2.0 - 1.0;
            lp += (w - lp) * a;
            out[i] += static_cast<float>(gain * env * lp);
        }
    };
    burst(0.0, 0.35, 1.0, 1800.0);
    burst(0.0, 0.08, 0.8, 7000.0);
    // Every burst draws from the one shared Rng, so the crash depends only on the seed and the
    // order of the calls.
    for (int k = 0; k < 5; ++k) burst(0.05 + 0.07 * k + rng.range(0.0f, 0.03f), 0.05, 0.7 - 0.1 * k, 4000.0);
    for (int k = 0; k < 14; ++k) burst(0.1 + rng.range(0.0f, 1.2f), 0.02 + rng.range(0.0f, 0.04f), rng.range(0.15f, 0.45f), rng.range(2000.0f, 8000.0f));
    normalise(out, 0.9f);
    return out;
}

bool writeSounds(const HeliDesign& d, const std::string& cfg, const std::string& outDir) {
    // Reads the first value of a key from the filled model.cfg as a number. It falls back to the
    // given value when the key is absent.
    auto number = [&](const std::string& key, double fallback) {
        const std::vector<std::string> v = findKey(cfg, key);
        return v.empty() ? fallback : std::atof(v[0].c_str());
    };
    const bool hasIdle = !findKey(cfg, "sound_idle").empty();
    SoundPlan sp;
    // A cfg with an idle sound names its engine rpm directly. Otherwise the governor base rpm
    // stands for it.
    sp.rpm = hasIdle ? number("sound_engine_rpm", 2100) : number("govRpmBase", 2100);
    // Pitch rises linearly from 0.8 to 2.0 as rpm goes from 0 to 3000, and holds at 2.0 above
    // that.
    sp.pitch = 0.8 + 1.2 * std::min(1.0, sp.rpm / 3000.0);
    sp.tailRatio = number("tailRpmRatio", 3.5);
    sp.nitro = d.style == "nitro";
    const int rate = 22050, n = 65536;
    // The seed comes from the model id, so each model sounds different but repeatably so. Or-ing
    // in 1 keeps it odd and never zero. Each loop uses its own offset from it.
    const uint64_t seed = hash32(static_cast<uint32_t>(std::hash<std::string>{}(d.id) & 0xFFFFFFFFu)) | 1u;
    // Every write is attempted even after an earlier one fails, because the call comes before &&
    // ok. ok records whether any write failed.
    bool ok = writeWav(outDir + "/heli_loop.wav", engineLoop(d, sp, rate, n, seed), rate);
    ok = writeWav(outDir + "/flip_loop.wav", flipLoop(sp, rate, n, seed + 2), rate) && ok;
    ok = writeWav(outDir + "/heli_crash.wav", crashSound(rate, seed + 3), rate) && ok;
    if (hasIdle)
        ok = writeWav(outDir + "/" + findKey(cfg, "sound_idle")[0], idleLoop(number("sound_idle_rpm", 750), rate, n, seed + 4), rate) && ok;
    return ok;
}

// ---------------------------------------------------------------- model.cfg and preview

std::string formatNumber(float v, int decimals) {
    char buf[64];
    // Fixed-point output with the given number of decimals, as written into model.cfg.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string fillTemplate(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values) {
        const std::string token = "@" + key + "@";
        // The search resumes after the inserted value, so a value that contains its own token
        // cannot loop forever.
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
    // Any '@' left after all replacements ends the program, which catches a placeholder that
    // values does not supply.
    if (text.find('@') != std::string::npos) {
        std::fprintf(stderr, "contentgen: model.cfg.in has an unknown @placeholder@\n");
        std::exit(1);
    }
    return text;
}

// A copy with the second main blade and grip and the second tail blade and grip, as drawn.
Model withSecondBlades(const Model& m, float mainAngle, const HeliDesign& d) {
    Model out;
    out.materials = m.materials;
    const glm::vec3 tp(d.tailOffset(), 0.0f, d.tailPos());
    for (const MeshShape& s : m.shapes) {
        // main_hub is turned by mainAngle but not duplicated. Grips and blades get a second copy
        // turned by a further pi.
        const bool main = s.name == "main_blade" || s.name == "main_grip" || s.name == "main_hub";
        const bool tail = s.name == "tail_rotor_blade" || s.name == "tail_rotor_grip";
        const int copies = (main && s.name != "main_hub") || tail ? 2 : 1;
        for (int k = 0; k < copies; ++k) {
            Mat4 xf(1.0f);
            if (main) xf = rotationY(mainAngle + kPi * k);
            // Tail parts are turned about the tail shaft: moved so the shaft point is at the
            // origin, rotated about x, then moved back.
            if (tail) xf = translation(tp) * rotationX(0.7f + kPi * k) * translation(-tp);
            MeshShape c = s;
            // The transforms are rigid rotations and translations, so their upper 3x3 also
            // transforms the normals correctly.
            const glm::mat3 nm = glm::mat3(xf);
            for (MeshVertex& v : c.verts) {
                v.p = glm::vec3(xf * glm::vec4(v.p, 1.0f));
                v.n = nm * v.n;
            }
            out.shapes.push_back(c);
        }
    }
    return out;
}

struct Built {
    HeliDesign design;
    HeliModel heli;
    std::map<std::string, Image> textures;
};

Built buildAll(const std::string& fontDir, const std::string& sourceDir) {
    const Params p(sourceDir + "/heli.params");
    // The design must be read first: buildHeli and every painter depend on it.
    Built b{readDesign(p), {}, {}};
    b.heli = buildHeli(b.design);
    const Font bold(fontDir + "/DejaVuSans-Bold.ttf");
    b.textures[b.heli.canopyTex] = paintCanopy(b.design, bold);
    b.textures[b.heli.bladeTex] = paintBlade(b.design, bold);
    // The boom's length along z, from its front at -0.19 R to its end 0.03 R ahead of the tail
    // shaft, matching the tail_boom cylinder.
    const float boomLength = b.design.mm(-0.19f) - (b.design.tailPos() + b.design.mm(0.03f));
    // 0.019 R lies close to the mean of the boom's two end radii, 0.0215 R and 0.016 R.
    b.textures[b.heli.boomTex] = paintBoom(b.design, bold, boomLength, b.design.mm(0.019f));
    b.textures[b.heli.carbonTex] = paintCarbon();
    return b;
}

Image renderBuilt(const Built& b, int width, int height, bool transparent, float zoom) {
    const HeliDesign& d = b.design;
    const Model shown = withSecondBlades(b.heli.model, 0.55f, d);
    PreviewView v;
    v.width = width;
    v.height = height;
    // Framed on the fuselage and boom; the rotor may run past the edges.
    const glm::vec3 centre(0.0f, d.mm(0.0f), d.mm(-0.32f));
    const glm::vec3 dir = glm::normalize(glm::vec3(1.0f, 0.42f, 0.62f));
    v.fovYDegrees = 28.0f;
    const float dist = d.mm(2.35f) / zoom;
    v.eye = centre + dir * dist;
    v.target = centre + glm::vec3(0, d.mm(0.02f), 0);
    Image model = renderPreview(shown, b.textures, v);
    if (transparent) return model;
    Image bg(width, height);
    fillVerticalGradient(bg, rgb8(206, 220, 236), rgb8(244, 246, 248));
    // Soft ground shadow under the skids.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A soft elliptical shadow centred at 47 percent of the width and 80 percent of the
            // height, much wider than it is tall.
            const float ex = (x - width * 0.47f) / (width * 0.36f), ey = (y - height * 0.8f) / (height * 0.07f);
            const float k = std::exp(-2.5f * (ex * ex + ey * ey));
            bg.blend(x, y, rgb(0.1f, 0.12f, 0.16f), 0.35f * k);
        }
    composite(bg, model, 0, 0);
    // The composite result is forced opaque, whatever alpha the model image carried.
    for (Rgba& p : bg.px) p.a = 1.0f;
    return bg;
}

}  // namespace

bool renderHeliPicture(const std::string& fontDir, const std::string& sourceDir, int width, int height, bool transparent,
                       float zoom, Image& out) {
    // Builds the whole model, including its textures, then renders it. This path always returns
    // true.
    const Built b = buildAll(fontDir, sourceDir);
    out = renderBuilt(b, width, height, transparent, zoom);
    return true;
}

bool generateModel(const std::string& fontDir, const std::string& sourceDir, const std::string& outDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Deletes the old output first, so nothing stale survives. Only the result of
    // create_directories is checked.
    fs::remove_all(outDir, ec);
    fs::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "contentgen: cannot create %s\n", outDir.c_str());
        return false;
    }
    const Built b = buildAll(fontDir, sourceDir);
    const HeliDesign& d = b.design;
    bool ok = writeObj(b.heli.model, outDir, d.obj);
    for (const auto& [name, img] : b.textures) ok = writePng(outDir + "/" + name, img) && ok;
    // The rotor disc is painted from the blade texture already in the map, so it shares the
    // blade's colours.
    ok = writePng(outDir + "/rotor_disk.png", paintRotorDisc(d, b.textures.at(b.heli.bladeTex))) && ok;
    ok = writePng(outDir + "/view.png", renderBuilt(b, 480, 320, false, 1.0f)) && ok;

    // For example, R = 785 gives modelScale = 0.0038217 and worldScale = 3.8217.
    const float modelScale = 3.0f / d.R;
    const std::map<std::string, std::string> values = {
        {"obj", d.obj},
        {"modelScale", formatNumber(modelScale, 7)},
        {"worldScale", formatNumber(modelScale * 1000.0f, 4)},
        {"mainPos", formatNumber(d.mainPos(), 3)},
        {"tailPos", formatNumber(d.tailPos(), 3)},
        {"tailPos2", formatNumber(d.tailOffset(), 3)},
        {"smokePos", formatNumber(b.heli.smokePos.x, 2) + " " + formatNumber(b.heli.smokePos.y, 2) + " " +
                         formatNumber(b.heli.smokePos.z, 2)},
        {"smokeDir", formatNumber(b.heli.smokeDir.x, 4) + " " + formatNumber(b.heli.smokeDir.y, 4) + " " +
                         formatNumber(b.heli.smokeDir.z, 4)},
    };
    // The sounds are planned from the filled cfg, so they use the same rpm and idle settings that
    // the game reads.
    const std::string cfg = fillTemplate(readTextFile(sourceDir + "/model.cfg.in"), values);
    ok = writeTextFile(outDir + "/model.cfg", cfg) && ok;
    ok = writeSounds(d, cfg, outDir) && ok;
    return ok;
}
