/*
 * Builds the scene's device-free data: the sky-box cube's corner table, the two rotor-disc quads
 * placed in the model's frame, and the sky cube's mip chain with its staging layout. A photo face
 * goes through writeCubeFaceLevels, which halves it with downsampleRgba2x2 down to the kept side
 * and then writes each further level with halveSrgbFace. halveSrgbFace averages colour in linear
 * light through two lookup tables that are built once, on first use, and then shared. The levels
 * are written one right after another, which is the per-face order that cubeStagingOffset counts.
 * The two readback checks only classify swap-chain formats.
 */
#include "render/scene_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/texture_pixels.h"
#include "scene/rotor_disc.h"
#include "world/procedural_textures.h"

// clang-format off
const std::array<float, 108> skyboxVertices = {
    -1,  1, -1,  -1, -1, -1,   1, -1, -1,    1, -1, -1,   1,  1, -1,  -1,  1, -1,  // -z
    -1, -1,  1,  -1, -1, -1,  -1,  1, -1,   -1,  1, -1,  -1,  1,  1,  -1, -1,  1,  // -x
     1, -1, -1,   1, -1,  1,   1,  1,  1,    1,  1,  1,   1,  1, -1,   1, -1, -1,  // +x
    -1, -1,  1,  -1,  1,  1,   1,  1,  1,    1,  1,  1,   1, -1,  1,  -1, -1,  1,  // +z
    -1,  1, -1,   1,  1, -1,   1,  1,  1,    1,  1,  1,  -1,  1,  1,  -1,  1, -1,  // +y
    -1, -1, -1,  -1, -1,  1,   1, -1, -1,    1, -1, -1,  -1, -1,  1,   1, -1,  1,  // -y
};
// clang-format on

namespace {

// The unit square's six corners (a, b) and their uv, two triangles.
constexpr float kCorners[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, -1}, {-1, 1}, {1, 1}};
// The entries pair with kCorners in the same order, -1 mapping to 0 and 1 to 1, so corner i gets
// uv i.
constexpr float kUv[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};

ModelVertex discVertex(const glm::vec3& position, const glm::vec3& normal, int corner) {
    ModelVertex v;
    v.position = position;
    v.normal = normal;
    v.uv = glm::vec2(kUv[corner][0], kUv[corner][1]);
    v.slot = 0;
    return v;
}

}  // namespace

std::array<ModelVertex, 6> placedMainDiscQuad(float modelScale, float mainPos) {
    std::array<ModelVertex, 6> quad;
    // Example: modelScale 2 gives k = 1.5, so the corners lie at ±1.5.
    const float k = 3.0f / safeModelScale(modelScale);
    for (int i = 0; i < 6; ++i)
        quad[i] = discVertex({kCorners[i][0] * k, mainPos - 3.0f, kCorners[i][1] * k}, {0.0f, 1.0f, 0.0f}, i);
    return quad;
}

std::array<ModelVertex, 6> placedTailDiscQuad(float modelScale, float tailDiscRadius, float tailPos, float tailPos2) {
    std::array<ModelVertex, 6> quad;
    // Example: tailDiscRadius 0.5 with modelScale 1 gives k = 1.5.
    const float k = 3.0f * tailDiscRadius / safeModelScale(modelScale);
    for (int i = 0; i < 6; ++i)
        quad[i] = discVertex({tailPos2, kCorners[i][0] * k, kCorners[i][1] * k + tailPos}, {1.0f, 0.0f, 0.0f}, i);
    return quad;
}

namespace {

// One output texel of the 2 x 2 box at (x, y): the rows and columns it reads, clamped to the face.
struct BoxTaps {
    size_t t00, t01, t10, t11;  // byte offsets of the four texels
};

BoxTaps boxTaps(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    // The clamp only matters for a 1-texel side. With width 1, x0 = x1 = 0, so the one column is
    // counted twice. For larger sides the output count width / 2 never reaches past the edge.
    const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
    const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    return {(size_t(y0) * width + x0) * 4, (size_t(y0) * width + x1) * 4, (size_t(y1) * width + x0) * 4,
            (size_t(y1) * width + x1) * 4};
}

// sRGB bytes to linear light in 16 bits, and 16-bit linear light back to the nearest sRGB byte.
struct SrgbTables {
    // toLinear gives a 16-bit linear value per sRGB byte. toSrgb is indexed by that 16-bit value
    // and has 65536 entries.
    std::array<uint16_t, 256> toLinear{};
    std::vector<uint8_t> toSrgb = std::vector<uint8_t>(65536);
};

const SrgbTables& srgbTables() {
    // A function-local static is built once, and its initialisation is thread-safe under C++11 and
    // later.
    static const SrgbTables tables = [] {
        SrgbTables t;
        for (int v = 0; v < 256; ++v)
            t.toLinear[size_t(v)] = uint16_t(std::lround(srgbToLinear(float(v), 0.0f, 0.0f).x * 65535.0f));
        for (size_t i = 0; i < t.toSrgb.size(); ++i)
            t.toSrgb[i] = uint8_t(std::lround(std::clamp(linearToSrgb(float(i) / 65535.0f), 0.0f, 1.0f) * 255.0f));
        return t;
    }();
    return tables;
}

}  // namespace

void halveSrgbFace(const uint8_t* face, uint32_t width, uint32_t height, uint8_t* out) {
    const SrgbTables& s = srgbTables();
    const uint32_t nw = std::max(1u, width / 2), nh = std::max(1u, height / 2);
    for (uint32_t y = 0; y < nh; ++y) {
        for (uint32_t x = 0; x < nw; ++x) {
            const BoxTaps t = boxTaps(x, y, width, height);
            for (size_t c = 0; c < 3; ++c) {
                // Four 16-bit values add up to at most 262140, which fits in 32 bits. Adding 2
                // before the shift rounds to the nearest average, so the index stays at or below
                // 65535.
                const uint32_t sum = s.toLinear[face[t.t00 + c]] + s.toLinear[face[t.t01 + c]] +
                                     s.toLinear[face[t.t10 + c]] + s.toLinear[face[t.t11 + c]];
                *out++ = s.toSrgb[(sum + 2u) >> 2];
            }
            *out++ = uint8_t((face[t.t00 + 3] + face[t.t01 + 3] + face[t.t10 + 3] + face[t.t11 + 3] + 2u) >> 2);
        }
    }
}

uint32_t limitedFaceSide(uint32_t side, int32_t limit) {
    while (limit > 0 && side > uint32_t(limit)) side = std::max(1u, side / 2);
    return side;
}

void writeCubeFaceLevels(const uint8_t* face, uint32_t side, uint32_t keptSide, uint32_t levels, uint8_t* out) {
    std::vector<uint8_t> halved;
    const uint8_t* level = face;
    uint32_t w = side, h = side;
    // `level` may point into `halved`. The call reads it before its result replaces `halved`.
    while (w > keptSide) {
        uint32_t halfW = 0, halfH = 0;
        halved = downsampleRgba2x2(level, w, h, halfW, halfH);
        level = halved.data();
        w = halfW;
        h = halfH;
    }
    side = keptSide;
    // Level 0 is copied as it is. The face is treated as square, since h is never read after the
    // loop.
    std::memcpy(out, level, size_t(side) * side * 4);
    // Each level follows right after the last, and its side halves by floor down to at least 1, as
    // levelBytes counts it.
    for (uint32_t l = 1; l < levels; ++l) {
        uint8_t* next = out + size_t(side) * side * 4;
        halveSrgbFace(out, side, side, next);
        out = next;
        side = std::max(1u, side / 2);
    }
}

// Example: side 4, 3 levels and 4 bytes per pixel give 64 + 16 + 4 = 84 bytes per face. Face 2,
// level 1 is then at 168 + 64 = 232, and face 6, level 0 at 504.
VkDeviceSize cubeStagingOffset(uint32_t side, uint32_t levels, uint32_t bytesPerPixel, uint32_t face, uint32_t level) {
    auto levelBytes = [&](uint32_t l) {
        const VkDeviceSize s = std::max(1u, side >> l);
        return s * s * bytesPerPixel;
    };
    VkDeviceSize faceBytes = 0, before = 0;
    for (uint32_t l = 0; l < levels; ++l) {
        if (l == level) before = faceBytes;
        faceBytes += levelBytes(l);
    }
    // A level past the last one gives the face's end, which is where the next face starts.
    if (level >= levels) before = faceBytes;
    return faceBytes * face + before;
}

uint32_t cubeMipLevels(uint32_t width, uint32_t height, bool generateMips) {
    return generateMips ? mipLevelCount(width, height) : 1;
}

bool readbackIsRgba(VkFormat format) {
    return format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB;
}

bool readbackFormatSupported(VkFormat format) {
    return format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB ||
           format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
}
