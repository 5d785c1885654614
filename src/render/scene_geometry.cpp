#include "render/scene_geometry.h"

#include <algorithm>

#include "scene/rotor_disc.h"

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
    const float k = 3.0f / safeModelScale(modelScale);
    for (int i = 0; i < 6; ++i)
        quad[i] = discVertex({kCorners[i][0] * k, mainPos - 3.0f, kCorners[i][1] * k}, {0.0f, 1.0f, 0.0f}, i);
    return quad;
}

std::array<ModelVertex, 6> placedTailDiscQuad(float modelScale, float tailDiscRadius, float tailPos, float tailPos2) {
    std::array<ModelVertex, 6> quad;
    const float k = 3.0f * tailDiscRadius / safeModelScale(modelScale);
    for (int i = 0; i < 6; ++i)
        quad[i] = discVertex({tailPos2, kCorners[i][0] * k, kCorners[i][1] * k + tailPos}, {1.0f, 0.0f, 0.0f}, i);
    return quad;
}

std::vector<uint8_t> halveCubeFaces(const std::vector<uint8_t>& faces, uint32_t& width, uint32_t& height) {
    const uint32_t w = width, h = height;
    const uint32_t nw = w < 2 ? 1 : w / 2;
    const uint32_t nh = h < 2 ? 1 : h / 2;
    std::vector<uint8_t> out(size_t(nw) * nh * 4 * 6);
    const size_t faceIn = size_t(w) * h * 4;
    const size_t faceOut = size_t(nw) * nh * 4;
    for (size_t f = 0; f < 6; ++f) {
        const uint8_t* src = faces.data() + f * faceIn;
        uint8_t* dst = out.data() + f * faceOut;
        for (uint32_t y = 0; y < nh; ++y) {
            const uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (uint32_t x = 0; x < nw; ++x) {
                const uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                for (int c = 0; c < 4; ++c) {
                    const unsigned sum = src[(size_t(y0) * w + x0) * 4 + c] + src[(size_t(y0) * w + x1) * 4 + c] +
                                         src[(size_t(y1) * w + x0) * 4 + c] + src[(size_t(y1) * w + x1) * 4 + c];
                    dst[(size_t(y) * nw + x) * 4 + c] = uint8_t((sum + 2) >> 2);
                }
            }
        }
    }
    width = nw;
    height = nh;
    return out;
}

void limitCubeFaces(std::vector<uint8_t>& faces, uint32_t& width, uint32_t& height, int32_t limit) {
    while (limit > 0 && (width > uint32_t(limit) || height > uint32_t(limit)))
        faces = halveCubeFaces(faces, width, height);
}

uint32_t cubeMipLevels(uint32_t width, uint32_t height, bool generateMips) {
    if (!generateMips) return 1;
    uint32_t side = std::max(width, height);
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

bool readbackIsRgba(VkFormat format) {
    return format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB;
}

bool readbackFormatSupported(VkFormat format) {
    return format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB ||
           format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
}
