// The proxy box's geometry.
#include "scene/proxy_box.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

TEST(ProxyBox, AppendQuadWritesFourCornersAndTwoTriangles) {
    ModelPart part;
    part.vertices.resize(3);  // quads continue after what the part holds
    // Slot 5 and the normal go onto all four new corners, which follow the part's three existing
    // vertices.
    appendQuad(part, 5, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    ASSERT_EQ(part.vertices.size(), 7u);
    // The indices are offset by the three vertices already present: triangles (0, 2, 1) and (0, 3,
    // 2) over the new corners.
    EXPECT_EQ(part.indices, (std::vector<uint32_t>{3, 5, 4, 3, 6, 5}));
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const ModelVertex& v = part.vertices[size_t(3 + i)];
        EXPECT_EQ(v.uv, uvs[i]);
        EXPECT_EQ(v.slot, 5);
        EXPECT_EQ(v.normal, glm::vec3(0, 0, 1));
        EXPECT_EQ(v.padding[0] | v.padding[1] | v.padding[2], 0);
    }
}

TEST(ProxyBox, SixOutwardFacesOverTheModelsSize) {
    // Four vertices and two triangles per face give 24 vertices and 36 indices, spanning x ±130, y
    // −200..280 and z −620..100.
    const ModelPart box = proxyBoxPart(0);
    EXPECT_EQ(box.kind, ModelPartKind::Body);
    ASSERT_EQ(box.vertices.size(), 24u);
    ASSERT_EQ(box.indices.size(), 36u);
    // The first vertex is the (+x, +y, +z) corner and the last is the (−x, −y, −z) corner.
    EXPECT_EQ(box.vertices[0].position, glm::vec3(130, 280, 100));
    EXPECT_EQ(box.vertices[23].position, glm::vec3(-130, -200, -620));
    // Each face's four corners share one normal, and every corner sits on one of the box's extents
    // on each axis.
    for (size_t face = 0; face < 6; ++face) {
        const glm::vec3 n = box.vertices[face * 4].normal;
        glm::vec3 centre(0.0f);
        for (size_t k = 0; k < 4; ++k) {
            const ModelVertex& v = box.vertices[face * 4 + k];
            EXPECT_EQ(v.normal, n);
            EXPECT_EQ(v.slot, 0);
            EXPECT_TRUE(v.position.x == 130 || v.position.x == -130);
            EXPECT_TRUE(v.position.y == 280 || v.position.y == -200);
            EXPECT_TRUE(v.position.z == 100 || v.position.z == -620);
            centre += v.position * 0.25f;
        }
        // Each face lies on the side its normal points to (the box's centre is (0, 40, -260)).
        EXPECT_GT(glm::dot(centre - glm::vec3(0, 40, -260), n), 0.0f) << face;
    }
}

}  // namespace
