#include "render/scene_geometry.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "render/spirv_inputs.h"
#include "render/texture_pixels.h"

namespace {

TEST(SkyboxCube, ThirtySixCornersOfTheUnitCube) {
    ASSERT_EQ(skyboxVertices.size(), 108u);
    for (float v : skyboxVertices) EXPECT_TRUE(v == 1.0f || v == -1.0f);
    // Faces in the order -z, -x, +x, +z, +y, -y: each face's six corners share that coordinate.
    const int axis[6] = {2, 0, 0, 2, 1, 1};
    const float side[6] = {-1, -1, 1, 1, 1, -1};
    for (int f = 0; f < 6; ++f)
        for (int v = 0; v < 6; ++v) EXPECT_EQ(skyboxVertices[size_t((f * 6 + v) * 3 + axis[f])], side[f]) << f;
    // The first triangle as the table gives it.
    const float first[9] = {-1, 1, -1, -1, -1, -1, 1, -1, -1};
    EXPECT_EQ(std::memcmp(skyboxVertices.data(), first, sizeof first), 0);
}

TEST(RotorDiscQuads, PlacedInTheModelFrame) {
    // Start-up values: modelScale 0.004, mainPos 182.675, tailDiscRadius 0.22, tailPos -951.079, tailPos2 0.
    const auto mainQuad = placedMainDiscQuad(0.004f, 182.675f);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const ModelVertex& v : mainQuad) {
        EXPECT_NEAR(v.position.y, 179.675f, 1e-3f);
        EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
        EXPECT_EQ(v.slot, 0);
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minZ = std::min(minZ, v.position.z);
        maxZ = std::max(maxZ, v.position.z);
    }
    EXPECT_NEAR(minX, -750.0f, 1e-3f);
    EXPECT_NEAR(maxX, 750.0f, 1e-3f);
    EXPECT_NEAR(minZ, -750.0f, 1e-3f);
    EXPECT_NEAR(maxZ, 750.0f, 1e-3f);
    EXPECT_EQ(mainQuad[1].uv, glm::vec2(0, 1));
    EXPECT_NEAR(mainQuad[1].position.x, -750.0f, 1e-3f);
    EXPECT_NEAR(mainQuad[1].position.z, 750.0f, 1e-3f);

    const auto tailQuad = placedTailDiscQuad(0.004f, 0.22f, -951.079f, 0.0f);
    float minY = 1e9f, maxY = -1e9f;
    minZ = 1e9f;
    maxZ = -1e9f;
    for (const ModelVertex& v : tailQuad) {
        EXPECT_EQ(v.position.x, 0.0f);
        EXPECT_EQ(v.normal, glm::vec3(1, 0, 0));
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        minZ = std::min(minZ, v.position.z);
        maxZ = std::max(maxZ, v.position.z);
    }
    EXPECT_NEAR(minY, -165.0f, 1e-3f);
    EXPECT_NEAR(maxY, 165.0f, 1e-3f);
    EXPECT_NEAR(minZ, -1116.079f, 1e-2f);
    EXPECT_NEAR(maxZ, -786.079f, 1e-2f);
}

// Six faces of w x h, texel (x, y) of face f holding (f, x, y, 255) capped at 255.
std::vector<uint8_t> facePattern(uint32_t w, uint32_t h) {
    std::vector<uint8_t> faces(size_t(w) * h * 4 * 6);
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p = &faces[((size_t(f) * h + y) * w + x) * 4];
                p[0] = uint8_t(f * 40);
                p[1] = uint8_t(std::min<uint32_t>(x, 255));
                p[2] = uint8_t(std::min<uint32_t>(y, 255));
                p[3] = 255;
            }
    return faces;
}

TEST(CubeFaces, HalvingAndLimit) {
    struct Case {
        uint32_t side;
        int32_t limit;
        uint32_t kept;
    };
    const Case cases[] = {{2048, 1024, 1024}, {1025, 1000, 512}, {512, 1024, 512}, {300, 0, 300}, {8, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(limitedFaceSide(c.side, c.limit), c.kept) << c.side << " limit " << c.limit;

    // The photo limit's box filter (a + b + c + d + 2) >> 2 on the stored bytes; an odd side's last
    // column is dropped.
    const std::vector<uint8_t> faces = facePattern(5, 4);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> half = downsampleRgba2x2(&faces[size_t(3) * 5 * 4 * 4], 5, 4, w, h);
    EXPECT_EQ(half[0], 120);                       // every source texel of face 3 has red 120
    EXPECT_EQ(half[4 + 1], (2 + 3 + 2 + 3 + 2) >> 2);  // texel (1, 0): columns 2 and 3
    EXPECT_EQ(half[2 * 4 * 1 + 2], (2 + 2 + 3 + 3 + 2) >> 2);  // texel (0, 1): rows 2 and 3
    // One texel wide: its single column is read for both texels of the pair.
    const uint8_t thin[2 * 4] = {10, 0, 0, 0, 21, 0, 0, 0};
    const std::vector<uint8_t> thinHalf = downsampleRgba2x2(thin, 1, 2, w, h);
    EXPECT_EQ(thinHalf[0], (10 + 10 + 21 + 21 + 2) >> 2);
}

TEST(CubeFaces, MipLevelsAverageInLinearLight) {
    // One white texel of four: a quarter of the light is sRGB 137 (0.25 encoded is 0.537); alpha is
    // averaged as stored.
    const uint8_t quarter[4 * 4] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
    uint8_t out[4];
    halveSrgbFace(quarter, 2, 2, out);
    EXPECT_EQ(out[0], 137);
    EXPECT_EQ(out[2], 137);
    EXPECT_EQ(out[3], 64);
    // A flat face keeps its colour at every byte value.
    for (int v = 0; v < 256; ++v) {
        const std::vector<uint8_t> flat(2 * 2 * 4, uint8_t(v));
        halveSrgbFace(flat.data(), 2, 2, out);
        EXPECT_EQ(out[1], v);
    }
}

TEST(CubeFaces, StagingLayout) {
    // 4 x 4 faces with 3 levels: 64, 16 and 4 bytes, 84 a face.
    EXPECT_EQ(cubeStagingOffset(4, 3, 4, 0, 1), 64u);
    EXPECT_EQ(cubeStagingOffset(4, 3, 4, 1, 0), 84u);
    EXPECT_EQ(cubeStagingOffset(4, 3, 4, 5, 2), 5u * 84 + 80);
    EXPECT_EQ(cubeStagingOffset(4, 3, 4, 6, 0), 6u * 84);
    EXPECT_EQ(cubeStagingOffset(1024, 1, 8, 6, 0), 6u * 1024 * 1024 * 8);

    // A face's block: the photo limit's halvings, then the linear-light levels, one after another.
    struct Case {
        uint32_t side, kept, levels;
    };
    for (const Case c : {Case{8, 8, 4}, Case{8, 4, 3}, Case{8, 2, 2}, Case{8, 4, 1}}) {
        const std::vector<uint8_t> faces = facePattern(c.side, c.side);
        std::vector<uint8_t> expected(faces.begin(), faces.begin() + ptrdiff_t(c.side) * c.side * 4);
        for (uint32_t side = c.side; side > c.kept; side /= 2) {
            uint32_t w = 0, h = 0;
            expected = downsampleRgba2x2(expected.data(), side, side, w, h);
        }
        for (uint32_t l = 1, side = c.kept; l < c.levels; ++l, side /= 2) {
            const size_t at = size_t(cubeStagingOffset(c.kept, c.levels, 4, 0, l - 1));
            expected.resize(size_t(cubeStagingOffset(c.kept, c.levels, 4, 0, l + 1)));
            halveSrgbFace(&expected[at], side, side, &expected[size_t(cubeStagingOffset(c.kept, c.levels, 4, 0, l))]);
        }
        std::vector<uint8_t> out(size_t(cubeStagingOffset(c.kept, c.levels, 4, 1, 0)), 0xCD);
        writeCubeFaceLevels(faces.data(), c.side, c.kept, c.levels, out.data());
        EXPECT_EQ(out, expected) << c.side << " kept " << c.kept << " levels " << c.levels;
    }
}

TEST(CubeFaces, MipLevels) {
    EXPECT_EQ(cubeMipLevels(1536, 1536, true), 11u);
    EXPECT_EQ(cubeMipLevels(2048, 2048, true), 12u);
    EXPECT_EQ(cubeMipLevels(128, 128, true), 8u);
    EXPECT_EQ(cubeMipLevels(1024, 1024, true), 11u);
    EXPECT_EQ(cubeMipLevels(1, 1, true), 1u);
    EXPECT_EQ(cubeMipLevels(2048, 2048, false), 1u);
}

TEST(Readback, FormatsAndChannelOrder) {
    struct Case {
        VkFormat format;
        bool supported, rgba;
    };
    const Case cases[] = {{VK_FORMAT_R8G8B8A8_UNORM, true, true},    {VK_FORMAT_R8G8B8A8_SRGB, true, true},
                          {VK_FORMAT_B8G8R8A8_UNORM, true, false},   {VK_FORMAT_B8G8R8A8_SRGB, true, false},
                          {VK_FORMAT_A2B10G10R10_UNORM_PACK32, false, false}, {VK_FORMAT_R16G16B16A16_SFLOAT, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(readbackFormatSupported(c.format), c.supported) << c.format;
        EXPECT_EQ(readbackIsRgba(c.format), c.rgba) << c.format;
    }
}

// A hand-assembled vertex shader module: inputs at locations 0 and 3 in the entry point's interface,
// an input at location 1 that the entry point does not list, and an output at location 0.
std::vector<unsigned char> moduleBytes() {
    const uint32_t mainName = 0x6E69616D;  // "main"
    const std::vector<uint32_t> words = {
        0x07230203, 0x00010000, 0, 20, 0,
        (8u << 16) | 15, 0, 1, mainName, 0, 2, 3, 5,  // OpEntryPoint Vertex %1 "main" %2 %3 %5
        (4u << 16) | 71, 2, 30, 0,                    // OpDecorate %2 Location 0
        (4u << 16) | 71, 3, 30, 3,                    // OpDecorate %3 Location 3
        (4u << 16) | 71, 4, 30, 1,                    // OpDecorate %4 Location 1
        (4u << 16) | 71, 5, 30, 0,                    // OpDecorate %5 Location 0
        (4u << 16) | 59, 10, 2, 1,                    // %2 = OpVariable Input
        (4u << 16) | 59, 10, 3, 1,                    // %3 = OpVariable Input
        (4u << 16) | 59, 10, 4, 1,                    // %4 = OpVariable Input
        (4u << 16) | 59, 11, 5, 3,                    // %5 = OpVariable Output
    };
    std::vector<unsigned char> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST(SpirvInputs, LocationsOfTheEntryPointsInputsAndOutputs) {
    EXPECT_EQ(spirvInputLocations(moduleBytes()), (std::set<uint32_t>{0, 3}));
    EXPECT_EQ(spirvOutputLocations(moduleBytes()), (std::set<uint32_t>{0}));
}

TEST(SpirvInputs, SurvivesAnyBytes) {
    std::vector<unsigned char> bytes = moduleBytes();
    EXPECT_TRUE(spirvInputLocations({}).empty());
    EXPECT_TRUE(spirvInputLocations(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 22)).empty());
    bytes[0] ^= 1;  // wrong magic
    EXPECT_TRUE(spirvInputLocations(bytes).empty());
    // Every truncation and a word count that runs past the end.
    bytes = moduleBytes();
    for (size_t n = 0; n <= bytes.size(); n += 4)
        spirvInputLocations(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(n)));
    bytes[20 + 2] = 0xFF;  // the entry point's word count becomes huge
    bytes[20 + 3] = 0xFF;
    EXPECT_TRUE(spirvInputLocations(bytes).empty());
    // Random words after the header.
    uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::vector<unsigned char> noise = moduleBytes();
        for (size_t i = 20; i < noise.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 7 == 0) noise[i] = uint8_t(seed >> 24);
        }
        spirvInputLocations(noise);
    }
}

}  // namespace
