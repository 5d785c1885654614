/*
 * Builds the per-frame uniform blocks for terrain drawing and the helpers used to cull and batch
 * its draws. takeHeliInputs copies helicopter state into TerrainViewInputs, and
 * terrainUniformBlock turns those inputs into the main block, advancing the caller's WindDrift
 * from frame to frame. reflectionUniformBlock starts from a finished main block and changes only
 * what the mirrored pass needs. The remaining functions produce shadow and cube-bake matrices,
 * ocean staging bytes, split index batches and water grid indices, and screen-space culling
 * results such as visible boxes, clip areas, scissor pixels, azimuth wedges and filtered instance
 * runs.
 */
#include "scene/terrain_uniforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "effects/heli_fields.h"
#include "render/camera_math.h"
#include "world/instance_sectors.h"
#include "world/ocean.h"

namespace {

// out must have room for three floats.
void put3(float* out, const glm::vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Zeroing the translation column means that inverting projection times this matrix maps clip
// points to directions from the eye rather than to world positions, which is what the sky-ray
// matrix needs.
glm::mat4 withoutTranslation(const glm::mat4& view) {
    glm::mat4 v = view;
    v[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return v;
}

// Wraps into [0, 4096), including for negative values: -10 gives -10 - (-1)·4096 = 4086.
float wrap4096(float x) { return x - std::floor(x / 4096.0f) * 4096.0f; }

}  // namespace

// The first call only records the time. Later calls step by the elapsed time, clamped to [0, 0.1]
// s. A 0.5 s stall therefore moves the offset as if only 0.1 s had passed, and a clock that runs
// backwards moves nothing.
void advanceWindDrift(WindDrift& drift, glm::vec2 direction, float speed, double nowSeconds) {
    double dt = 0.0;
    if (drift.started) dt = std::clamp(nowSeconds - drift.lastSeconds, 0.0, 0.1);
    drift.started = true;
    drift.lastSeconds = nowSeconds;
    drift.offset += direction * speed * float(dt);
    drift.offset.x = wrap4096(drift.offset.x);
    drift.offset.y = wrap4096(drift.offset.y);
}

// Preset 0 or below gives 0.45, 1 gives 0.55, 2 gives 1.0, and 3 or above gives 0.75.
float gustFactorOfPreset(int preset) {
    if (preset <= 0) return 0.45f;
    if (preset == 1) return 0.55f;
    if (preset == 2) return 1.0f;
    return 0.75f;
}

void takeHeliInputs(TerrainViewInputs& in, const HeliState& heli, float mainPos) {
    // The hub is the point (0, mainPos, 0) in the helicopter's local frame, carried into world
    // space by its pose.
    in.rotorHub = glm::vec3(heli.pose * glm::vec4(0.0f, mainPos, 0.0f, 1.0f));
    in.crashed = heli.crashed;
    in.rotorThrust = mainRotorThrust(heli);  // the field a replay writes too
    in.spoolUp = heli.rotorLoad;
    // The wind's faded output, gusts included, as the pilot feels and hears it.
    in.windActive = heli.wind.running;
    in.windDirection = heli.wind.outDirection;
    in.windSpeed = heli.wind.outSpeed;
    in.windPreset = heli.wind.preset;
    for (size_t i = 0; i < 4; ++i) {
        const SplashRing& r = heli.splashRings[i];
        // Each ring is stored as (x, z, age, strength). terrainUniformBlock relies on this order:
        // it reads age from z and strength from w.
        in.splashRings[i] = glm::vec4(r.x, r.z, r.age, r.strength);
    }
}

// When in.live is false, shadows point beyond the map and time, downwash, splash rings, wind
// offset, wind speed and gust factor stay at zero. The drift is not advanced in that case.
TerrainUniforms terrainUniformBlock(const TerrainViewInputs& in, WindDrift& drift, double nowSeconds) {
    TerrainUniforms u{};  // every member starts at zero
    u.viewProj = in.projection * in.view;
    // reflectionUniformBlock copies this field unchanged, so the mirrored pass keeps the main
    // view's matrix here.
    u.reflectionLookup = u.viewProj;
    u.skyRayMatrix = glm::inverse(in.projection * withoutTranslation(in.view));
    if (in.live) {
        u.shadowMatrix = in.lightViewProjection;
        u.time = in.timeSeconds;
    } else {
        u.shadowMatrix = glm::mat4(0.0f);
        u.shadowMatrix[3] = glm::vec4(0.0f, 0.0f, 10.0f, 1.0f);  // every point beyond the model shadow map
        u.time = 0.0f;
    }
    u.terrainShadowMatrix = in.terrainShadowMatrix;
    put3(u.eyePosition, in.eye);
    put3(u.sunDirection, safeSunDirection(in.sunDir));
    u.exposure = in.exposure;
    put3(u.sunColour, in.sunColour);
    // A fog setting of 1 gives a density of 1/9000, about 0.000111.
    u.fogDensity = in.fog * (1.0f / 9000.0f);
    put3(u.skyColour, in.skyColour);
    u.grassRadius = in.grassRadius;
    put3(u.groundBounceColour, in.groundBounceColour);
    u.cloudAmount = std::clamp(in.clouds, 0.0f, 1.0f);
    put3(u.rotorHub, in.rotorHub);

    float downwash = 0.0f;
    if (in.live && !in.crashed) {
        // The thrust-to-weight ratio is scaled by 0.45, and a weight that is zero or negative
        // gives 0 instead of a division by zero. For example, thrust equal to weight gives 0.45,
        // and thrust of about 2.22 times the weight or more clamps to 1 before spoolUp scales it.
        const float ratio = in.massTimesGravity > 0.0f ? 0.45f * std::fabs(in.rotorThrust) / in.massTimesGravity : 0.0f;
        downwash = std::clamp(ratio, 0.0f, 1.0f) * in.spoolUp;
    }
    u.downwash = downwash;

    if (in.live && in.windActive) {
        // An angle of 0 gives (0, -1) and an angle of π/2 gives (-1, 0).
        const glm::vec2 dir(-std::sin(in.windDirection), -std::cos(in.windDirection));
        u.windDirection[0] = dir.x;
        u.windDirection[1] = dir.y;
        // A speed of 9 gives strength 1, and the value is capped at 1.4, which is reached at speed
        // 12.6.
        u.windStrength = std::clamp(in.windSpeed / 9.0f, 0.0f, 1.4f);
        // The offset advances along the same direction as the uniform, at windSpeed units per
        // second.
        advanceWindDrift(drift, dir, in.windSpeed, nowSeconds);
        u.windOffset[0] = drift.offset.x;
        u.windOffset[1] = drift.offset.y;
        // The uploaded speed never drops below 0.05, even in calm wind.
        u.windSpeed = std::max(0.05f, in.windSpeed);
        u.gustFactor = gustFactorOfPreset(in.windPreset);
    } else {
        // The clock runs on while the wind is still, so turning it on moves the pattern by one frame.
        if (in.live) advanceWindDrift(drift, glm::vec2(0.0f), 0.0f, nowSeconds);
        // In this branch the direction is fixed and only the strength comes from the inputs;
        // windOffset, windSpeed and gustFactor keep their zero start.
        u.windDirection[0] = 0.943858f;
        u.windDirection[1] = 0.330350f;
        u.windStrength = in.terrainWind;
    }
    u.washRadius = 750.0f * in.modelScale;
    u.waterLevel = in.waterLevel;
    u.waterFlag = in.waterPresent ? 1.0f : 0.0f;
    u.reflectionFlag = 0.0f;
    u.coastFlag = in.coast ? 1.0f : 0.0f;
    u.waterMapCentre[0] = in.waterMapCentre.x;
    u.waterMapCentre[1] = in.waterMapCentre.y;
    // The half size uses only the x extent, while the reach takes the larger of the two extents.
    u.waterMapHalfSize = in.waterHalfExtent.x;
    u.waterReach = std::max(in.waterHalfExtent.x, in.waterHalfExtent.y);
    u.viewportSize[0] = in.width;
    u.viewportSize[1] = in.height;
    u.oceanFlag = in.oceanEnabled ? 1.0f : 0.0f;
    if (in.live) {
        for (size_t i = 0; i < 4; ++i) {
            const glm::vec4& r = in.splashRings[i];
            u.splashRings[i][0] = r.x;
            u.splashRings[i][1] = r.y;
            u.splashRings[i][2] = r.z;
            // Once a ring's age reaches 8, its strength is sent as 0.
            u.splashRings[i][3] = r.z >= 8.0f ? 0.0f : r.w;
        }
    }
    return u;
}

TerrainUniforms reflectionUniformBlock(const TerrainUniforms& main, const TerrainViewInputs& in,
                                       float reflectionWidth, float reflectionHeight) {
    // Copying main keeps time, wind, downwash and flags identical between passes, and the drift is
    // not advanced a second time. For this reason it must be called after terrainUniformBlock for
    // the same frame.
    TerrainUniforms u = main;
    const glm::mat4 reflectedView = in.view * waterReflection(in.waterLevel);
    u.viewProj = in.projection * reflectedView;
    u.skyRayMatrix = glm::inverse(in.projection * withoutTranslation(reflectedView));
    u.eyePosition[0] = in.eye.x;
    // The eye is mirrored through the water plane: an eye at height 12 over water at height 2
    // gives 2·2 - 12 = -8, which is 10 below the water.
    u.eyePosition[1] = 2.0f * in.waterLevel - in.eye.y;
    u.eyePosition[2] = in.eye.z;
    u.reflectionFlag = 1.0f;
    u.viewportSize[0] = reflectionWidth;
    u.viewportSize[1] = reflectionHeight;
    return u;
}

// The light camera sits 4000 units from the origin along -sun and looks at the origin. Depths from
// 10 to 8000 keep everything from 3990 units in front of the origin to 4000 units behind it. The
// square covers ±halfExtent on each side.
glm::mat4 terrainShadowMatrix(const glm::vec3& sunDir, float halfExtent) {
    const glm::vec3 sun = safeSunDirection(sunDir);
    // When the sun is almost vertical (|y| > 0.99), the y up vector would be nearly parallel to
    // the view direction and lookAt would degenerate, so +z is used instead.
    const glm::vec3 up = std::fabs(sun.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::mat4 view = glm::lookAtRH(-sun * 4000.0f, glm::vec3(0.0f), up);
    const glm::mat4 projection = glm::orthoRH_ZO(-halfExtent, halfExtent, -halfExtent, halfExtent, 10.0f, 8000.0f);
    return projection * view;
}

// A right-handed perspective with a 90° field of view on both axes and depth from zero to one. A
// point 0.25 in front of the eye maps to depth 0 and one 26000 in front maps to depth 1.
glm::mat4 bakeProjection() {
    const float nearPlane = 0.25f;
    const float farPlane = 26000.0f;
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f;
    p[1][1] = 1.0f;
    p[2][2] = farPlane / (nearPlane - farPlane);
    p[2][3] = -1.0f;
    p[3][2] = -(farPlane * nearPlane) / (farPlane - nearPlane);
    return p;
}

glm::mat4 bakeFaceView(int face, const glm::vec3& eye) {
    static const glm::vec3 directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const glm::vec3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    // Faces are ordered +x, -x, +y, -y, +z, -z, each with its own up vector. An out-of-range face
    // is clamped to the nearest valid index instead of reading past the tables.
    const int f = std::clamp(face, 0, 5);
    return glm::lookAtRH(eye, eye + directions[f], ups[f]);
}

size_t oceanStagingBytes(bool mipChain) {
    // The mip-chain size counts every value of the chain at two bytes each.
    return mipChain ? oceanMipChainFloatCount(kOceanGridSize) * sizeof(uint16_t) : kOceanStagingBytes;
}

// The staging area is always written in full: copy as much as fits, then zero-fill the rest. The
// function returns true only when the sizes match exactly, so a short or long source still fills
// the buffer but reports false. staging must be writable for stagingBytes.
bool packOceanStaging(const std::vector<uint16_t>& halves, void* staging, size_t stagingBytes) {
    const size_t bytes = halves.size() * sizeof(uint16_t);
    const size_t copied = std::min(bytes, stagingBytes);
    if (copied > 0) std::memcpy(staging, halves.data(), copied);
    if (copied < stagingBytes) std::memset(static_cast<uint8_t*>(staging) + copied, 0, stagingBytes - copied);
    return bytes == stagingBytes;
}

std::vector<TreeDrawBatch> splitIndexedDraw(std::vector<uint32_t>& indices, uint32_t maxIndices) {
    std::vector<TreeDrawBatch> draws;
    // The batch size is rounded down to whole triangles, with a minimum of 3, so maxIndices of 0
    // or 1 still gives 3. Trailing indices that do not complete a triangle are dropped.
    const uint32_t step = std::max<uint32_t>(3, maxIndices - maxIndices % 3);
    // For example, maxIndices 10 with 20 indices gives a step of 9, a total of 18, and batches [0,
    // 9) and [9, 18).
    const size_t total = indices.size() - indices.size() % 3;
    for (size_t first = 0; first < total; first += step) {
        const size_t end = std::min(total, first + step);
        uint32_t lowest = indices[first];
        for (size_t i = first; i < end; ++i) lowest = std::min(lowest, indices[i]);
        // Each batch is rebased in place: its smallest index moves into vertexOffset, so the
        // stored indices start at 0 within the batch.
        for (size_t i = first; i < end; ++i) indices[i] -= lowest;
        TreeDrawBatch d;
        d.firstIndex = uint32_t(first);
        d.indexCount = uint32_t(end - first);
        d.vertexOffset = int32_t(lowest);
        d.firstInstance = 0;
        d.instanceCount = 1;
        draws.push_back(d);
    }
    return draws;
}

// Vertex (s, r) sits at s·(rings + 1) + r, so segments + 1 columns of rings + 1 vertices are
// addressed. With rings = 2, the quad at s = 0, r = 0 yields 0 3 1 3 4 1.
std::vector<uint32_t> waterGridIndices(uint32_t segments, uint32_t rings) {
    // Corner k of a quad is (du, dv) = (k in {1, 3, 4}, k in {2, 4, 5}): triangles (0,0) (1,0) (0,1) and
    // (1,0) (1,1) (0,1).
    constexpr uint32_t kDu[6] = {0, 1, 0, 1, 1, 0};
    constexpr uint32_t kDv[6] = {0, 0, 1, 0, 1, 1};
    std::vector<uint32_t> indices;
    indices.reserve(size_t(segments) * rings * 6);
    for (uint32_t s = 0; s < segments; ++s)
        for (uint32_t r = 0; r < rings; ++r)
            for (uint32_t k = 0; k < 6; ++k) indices.push_back((s + kDu[k]) * (rings + 1) + r + kDv[k]);
    return indices;
}

uint32_t firstWaterRing(float outerRadius, float clearRadius, uint32_t rings) {
    constexpr float kInnerRadius = 0.25f;
    // The function returns 0 when there are fewer than two rings or when either radius is not
    // above 0.25, and the negated comparisons also send NaN there.
    if (rings < 2 || !(clearRadius > kInnerRadius) || !(outerRadius > kInnerRadius)) return 0;
    // Ring quad q spans radii r(q) .. r(q + 1), r(k) = 0.25 f^(k - 1) with f^(rings - 1) = outer / 0.25.
    const double growth = std::pow(double(outerRadius) / kInnerRadius, 1.0 / double(rings - 1));
    uint32_t first = 0;
    double outerEdge = kInnerRadius;  // r(first + 1)
    // Each ring whose outer edge lies below clearRadius is skipped. For example, with outer 64 and
    // 9 rings the growth is 2, and a clear radius of 3 passes edges 0.25, 0.5, 1 and 2, then stops
    // at 4, giving 4. If every ring is inside, the result can reach rings.
    while (first < rings && outerEdge < double(clearRadius)) {
        ++first;
        outerEdge *= growth;
    }
    return first;
}

glm::vec3 boxCorner(const glm::vec3& least, const glm::vec3& most, int k) {
    // Bit 0 of k picks x, bit 1 picks y and bit 2 picks z, so k = 0 is the least corner and k = 7
    // the most.
    return glm::vec3((k & 1) ? most.x : least.x, (k & 2) ? most.y : least.y, (k & 4) ? most.z : least.z);
}

// A box is rejected only when all eight corners lie beyond the same clip plane, using near at z =
// 0 and far at z = w. A box that lies outside only across a frustum corner still counts as maybe
// seen.
bool boxMayBeSeen(const glm::mat4& viewProjection, const glm::vec3& least, const glm::vec3& most) {
    if (!std::isfinite(least.x + least.y + least.z + most.x + most.y + most.z)) return true;  // may be anywhere
    int beyond[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        const glm::vec4 c = viewProjection * glm::vec4(boxCorner(least, most, k), 1.0f);
        beyond[0] += c.x < -c.w;
        beyond[1] += c.x > c.w;
        beyond[2] += c.y < -c.w;
        beyond[3] += c.y > c.w;
        beyond[4] += c.z < 0.0f;
        beyond[5] += c.z > c.w;
    }
    return std::none_of(beyond, beyond + 6, [](int n) { return n == 8; });
}

// Returns (least x, least y, most x, most y) of the corners after the perspective divide. If any
// corner is not finite, such as one with w = 0, the result is an unbounded area, which meets every
// other area.
glm::vec4 mapFootprint(const glm::mat4& map, const glm::vec3& least, const glm::vec3& most) {
    const float inf = std::numeric_limits<float>::infinity();
    glm::vec4 area(inf, inf, -inf, -inf);
    for (int k = 0; k < 8; ++k) {
        const glm::vec4 c = map * glm::vec4(boxCorner(least, most, k), 1.0f);
        const glm::vec2 p = glm::vec2(c) / c.w;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return glm::vec4(-inf, -inf, inf, inf);
        area = glm::vec4(glm::min(glm::vec2(area), p), glm::max(glm::vec2(area.z, area.w), p));
    }
    return area;
}

// Whether two areas (least x, least y, most x, most y) share a point, growing the first by slack.
bool areasMeet(const glm::vec4& a, const glm::vec4& b, float slack) {
    // For example, a = (0, 0, 1, 1) and b = (1.5, 0, 2, 1) with slack 0.5 meet, because 1 is not
    // below 1.5 - 0.5.
    return !(a.x > b.z + slack || a.z < b.x - slack || a.y > b.w + slack || a.w < b.y - slack);
}

// Each box is an x/z rectangle (least x, least z, most x, most z) raised from yLow to yHigh. An
// empty list gives the whole screen, no visible box gives nullopt, and otherwise the result is the
// union of the visible boxes' clip-space bounds, clamped to [-1, 1].
std::optional<glm::vec4> boxesScreenArea(const glm::mat4& viewProjection, const std::vector<glm::vec4>& boxes,
                                         float yLow, float yHigh) {
    const glm::vec4 whole(-1.0f, -1.0f, 1.0f, 1.0f);
    if (boxes.empty()) return whole;
    glm::vec2 least(std::numeric_limits<float>::infinity());
    glm::vec2 most(-std::numeric_limits<float>::infinity());
    bool seen = false;
    for (const glm::vec4& b : boxes) {
        const glm::vec3 lo(b.x, yLow, b.y), hi(b.z, yHigh, b.w);
        if (!boxMayBeSeen(viewProjection, lo, hi)) continue;
        std::array<glm::vec4, 8> corners;
        for (int k = 0; k < 8; ++k)
            corners[size_t(k)] = viewProjection * glm::vec4(boxCorner(lo, hi, k), 1.0f);
        // The box's part in front of the near plane (clip z >= 0) is the hull of its corners there and of
        // the points where its edges cross the plane; the hull projects inside the bounds of theirs.
        int taken = 0;
        const auto take = [&](const glm::vec4& c) {
            ++taken;
            if (!(c.w > 1e-6f)) {  // at the eye: anything may show
                least = glm::vec2(-1.0f);
                most = glm::vec2(1.0f);
                return;
            }
            least = glm::min(least, glm::vec2(c) / c.w);
            most = glm::max(most, glm::vec2(c) / c.w);
        };
        for (const glm::vec4& c : corners)
            if (c.z >= 0.0f) take(c);
        for (int a = 0; a < 8; ++a)
            for (int bit = 1; bit < 8; bit <<= 1) {
                // Each corner gains one bit it lacks, so each of the twelve edges is visited once,
                // from its lower corner.
                const int e = a | bit;
                if (e == a) continue;
                const glm::vec4& p = corners[size_t(a)];
                const glm::vec4& q = corners[size_t(e)];
                if ((p.z >= 0.0f) == (q.z >= 0.0f)) continue;
                // The interpolation finds the point on the edge where clip z is 0: with p.z = 2
                // and q.z = -2, the factor is 0.5, which is the midpoint.
                take(p + (q - p) * (p.z / (p.z - q.z)));
            }
        if (taken == 0) {  // corners without a number: nothing known
            least = glm::vec2(-1.0f);
            most = glm::vec2(1.0f);
        }
        seen = true;
    }
    if (!seen) return std::nullopt;
    least = glm::clamp(least, glm::vec2(-1.0f), glm::vec2(1.0f));
    most = glm::clamp(most, glm::vec2(-1.0f), glm::vec2(1.0f));
    // After clamping, a box wholly off one side collapses to an empty or inverted area, and that
    // is reported as nothing seen.
    if (!(least.x <= most.x && least.y <= most.y)) return std::nullopt;
    return glm::vec4(least, most);
}

// The crop maps area onto the full [-1, 1] range. For example, area (0, 0, 0.5, 0.5) gives x' = 4x
// - 1, which sends 0 to -1 and 0.5 to 1. The 1e-6 floor on the half size avoids dividing by zero
// for a flat area.
glm::mat4 cropToArea(const glm::vec4& area) {
    const glm::vec2 centre((area.x + area.z) * 0.5f, (area.y + area.w) * 0.5f);
    const glm::vec2 half(std::max((area.z - area.x) * 0.5f, 1e-6f), std::max((area.w - area.y) * 0.5f, 1e-6f));
    glm::mat4 crop(1.0f);
    crop[0][0] = 1.0f / half.x;
    crop[1][1] = 1.0f / half.y;
    crop[3][0] = -centre.x / half.x;  // x' = (x - centre.x w) / half.x
    crop[3][1] = -centre.y / half.y;
    return crop;
}

// Converts normalized device coordinates to pixels, widened by margin and one extra pixel each
// side and clamped to the viewport, returned as (x, y, width, height). Clamping the far edge to at
// least the near edge keeps the size non-negative. For example, with width 100 and area.x = -0.5,
// x0 is 25 - 1 = 24.
glm::uvec4 areaPixels(const glm::vec4& area, float margin, uint32_t width, uint32_t height) {
    const auto pixel = [](float ndc, float pixels) { return (ndc * 0.5f + 0.5f) * pixels; };
    const float w = float(width), h = float(height);
    const float x0 = std::clamp(std::floor(pixel(area.x - margin, w)) - 1.0f, 0.0f, w);
    const float x1 = std::clamp(std::ceil(pixel(area.z + margin, w)) + 1.0f, x0, w);
    const float y0 = std::clamp(std::floor(pixel(area.y - margin, h)) - 1.0f, 0.0f, h);
    const float y1 = std::clamp(std::ceil(pixel(area.w + margin, h)) + 1.0f, y0, h);
    return glm::uvec4(uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0));
}

glm::vec4 pixelsArea(const glm::uvec4& pixels, uint32_t width, uint32_t height) {
    // This is the inverse of the pixel mapping, without margins, and a zero width or height is
    // treated as 1.
    const glm::vec2 size(2.0f / float(std::max(width, 1u)), 2.0f / float(std::max(height, 1u)));
    return glm::vec4(glm::vec2(pixels.x, pixels.y) * size - 1.0f,
                     glm::vec2(pixels.x + pixels.z, pixels.y + pixels.w) * size - 1.0f);
}

// Segments split the circle evenly from azimuth 0, measured as atan2(z, x). The result is a first
// segment and a count, and the span may run past segments - 1.
WaterWedge visibleWaterWedge(const glm::mat4& viewProjection, uint32_t segments, float marginRadians) {
    const WaterWedge whole{0, segments};
    if (segments == 0) return whole;
    // A direction inside the view's cone: in front of the eye and within the clip box.
    const auto seen = [&viewProjection](const glm::vec3& dir) {
        // Using w = 0 tests a direction rather than a point. If straight down or straight up is in
        // view, every azimuth can show.
        const glm::vec4 c = viewProjection * glm::vec4(dir, 0.0f);
        return c.w > 0.0f && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w;
    };
    if (seen({0.0f, -1.0f, 0.0f}) || seen({0.0f, 1.0f, 0.0f})) return whole;
    const glm::mat4 inverse = glm::inverse(viewProjection);
    const auto unproject = [&inverse](float x, float y, float z) {
        const glm::vec4 p = inverse * glm::vec4(x, y, z, 1.0f);
        return glm::vec3(p) / p.w;
    };
    // The cone's edges are its four corner rays; without the vertical inside, their azimuths span it.
    std::array<float, 4> azimuths{};
    int n = 0;
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            // The two unprojected depths lie on the same corner ray, so their difference points
            // along it.
            const glm::vec3 dir = unproject(x, y, 0.5f) - unproject(x, y, 0.0f);
            const float horizontal = std::hypot(dir.x, dir.z);
            if (!(horizontal > 1e-4f * glm::length(dir))) return whole;  // an edge (nearly) vertical, or NaN
            azimuths[size_t(n++)] = std::atan2(dir.z, dir.x);
        }
    }
    std::sort(azimuths.begin(), azimuths.end());
    // The arc that holds all four is the circle less the widest gap between neighbours.
    constexpr float kTwoPi = 6.28318530718f;
    // The starting gap is the wrap-around from the largest azimuth back to the smallest. For
    // example, with azimuths -0.5, -0.2, 0.2 and 0.5 that gap of 5.28 is widest, so the arc starts
    // at -0.5 and spans 1.0 plus both margins.
    float widestGap = azimuths[0] + kTwoPi - azimuths[3];
    float arcStart = azimuths[0];
    for (size_t i = 1; i < azimuths.size(); ++i) {
        const float gap = azimuths[i] - azimuths[i - 1];
        if (gap > widestGap) {
            widestGap = gap;
            arcStart = azimuths[i];
        }
    }
    const float arc = kTwoPi - widestGap + 2.0f * marginRadians;
    if (arc >= kTwoPi) return whole;
    const float step = kTwoPi / float(segments);
    float start = std::fmod(arcStart - marginRadians, kTwoPi);
    if (start < 0.0f) start += kTwoPi;
    const uint32_t first = std::min(uint32_t(start / step), segments - 1);
    // Whole segments from the one holding the start to the one holding the end.
    const uint32_t count = uint32_t(std::floor((start + arc) / step)) - first + 1;
    return count >= segments ? whole : WaterWedge{first, count};
}

WaterWedge visibleInstanceWedge(const glm::mat4& viewProjection, float eyeOffset) {
    const WaterWedge whole{0, kInstanceSectors};
    // Seen from the eye, an instance beyond the always-drawn radius lies at most asin(reach / radius)
    // to the side of its base's azimuth around the centre; the eye's offset adds to the reach.
    const float treeSide = (eyeOffset + kTreeReach) / kTreeAlwaysRadius;
    const float grassSide = (eyeOffset + kGrassReach) / kGrassAlwaysRadius;
    const float side = std::max(treeSide, grassSide);
    // A ratio of 0.9 or more, or NaN, leaves asin too wide or undefined, so all sectors are drawn.
    // With a reach of 10 at a radius of 100 and no offset, the margin would be about 0.1 + 0.05
    // radians.
    if (!(side < 0.9f)) return whole;
    constexpr float kSwayMargin = 0.05f;  // radians: crowns and tufts bend with the wind
    return visibleWaterWedge(viewProjection, kInstanceSectors, kSwayMargin + std::asin(side));
}

// blocks must be ordered by offset for partition_point. Parts of a run covered by a block are kept
// only when the block's box may be seen, while gaps between blocks are always kept.
std::vector<InstanceRange> seenInstanceRuns(const std::vector<InstanceBlock>& blocks,
                                            const std::vector<InstanceRange>& runs, const glm::mat4& viewProjection) {
    std::vector<InstanceRange> out;
    for (const InstanceRange& r : runs) {
        const uint32_t end = r.offset + r.count;
        // The first block that ends past the run's start.
        auto k = std::partition_point(blocks.begin(), blocks.end(),
                                      [&r](const InstanceBlock& b) { return b.offset + b.count <= r.offset; });
        for (uint32_t i = r.offset; i < end;) {
            // A block that starts at or before i covers i up to its end; otherwise the stretch up
            // to the next block's start belongs to no block.
            if (k != blocks.end() && k->offset <= i) {
                const uint32_t to = std::min(end, k->offset + k->count);
                if (boxMayBeSeen(viewProjection, k->least, k->most)) appendRun(out, i, to);
                i = to;
                ++k;
            } else {
                const uint32_t to = k != blocks.end() ? std::min(end, k->offset) : end;
                appendRun(out, i, to);
                i = to;
            }
        }
    }
    return out;
}
