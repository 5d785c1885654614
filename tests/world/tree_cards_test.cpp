#include "world/tree_cards.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "world/ProceduralWorld.h"
#include "world/TerrainParams.h"
#include "world/procedural_textures.h"
#include "world/terrain.h"
#include "world/tree_batches.h"
#include "world/trees.h"

#include <gtest/gtest.h>

namespace {

// A texture of w x h texels from RGBA bytes, level 0 only.
MipTexture texture(int w, int h, std::vector<uint8_t> bytes, bool srgb = false) {
    MipTexture t;
    t.width = w;
    t.height = h;
    t.srgb = srgb;
    t.levels.push_back(std::move(bytes));
    return t;
}

// Appends the quad x0..x1, y0..y1 at depth z with one uv, normal, kind and ambient for all corners.
void quad(std::vector<TreeVertex>& v, std::vector<uint32_t>& i, float x0, float x1, float y0, float y1, float z,
          glm::vec2 uv, float leaf, float ambient, glm::vec3 normal = {0.0f, 0.0f, 1.0f}) {
    const uint32_t b = uint32_t(v.size());
    for (const glm::vec2 corner : {glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x1, y1), glm::vec2(x0, y1)}) {
        TreeVertex t;
        t.position = {corner.x, corner.y, z};
        t.normal = normal;
        t.uv = uv;
        t.leaf = leaf;
        t.ambient = ambient;
        v.push_back(t);
    }
    i.insert(i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// A unit normal as the shapes image stores it.
glm::vec3 stored(glm::vec3 n) { return glm::normalize(n) * 0.5f + 0.5f; }

void expectNear(glm::vec4 got, glm::vec4 want) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f) << "channel " << k;
}

glm::vec4 texelOf(const FloatImage& image, int x, int y) {
    return image.texels[size_t(y) * size_t(image.width) + size_t(x)];
}

}  // namespace

TEST(TreeCards, CardSpansTheReachOverItsCell) {
    std::vector<TreeVertex> vertices(3);
    std::vector<uint32_t> indices{7};
    TreeMeshBuilder builder{vertices, indices, 3};
    const TreeMeshReach reach{4.0f, -1.0f, 9.0f};
    appendTreeCard(builder, reach, 2, 5);
    ASSERT_EQ(vertices.size(), 7u);
    const std::vector<uint32_t> expectedIndices{7, 0, 1, 2, 0, 2, 3};
    EXPECT_EQ(indices, expectedIndices);
    const glm::vec3 corners[4] = {{-4.0f, -1.0f, 0.0f}, {4.0f, -1.0f, 0.0f}, {4.0f, 9.0f, 0.0f}, {-4.0f, 9.0f, 0.0f}};
    const glm::vec2 uvs[4] = {{0.4f, 1.0f}, {0.6f, 1.0f}, {0.6f, 0.0f}, {0.4f, 0.0f}};
    for (int k = 0; k < 4; ++k) {
        const TreeVertex& v = vertices[3 + size_t(k)];
        EXPECT_EQ(v.position, corners[k]);
        EXPECT_NEAR(v.uv.x, uvs[k].x, 1e-6f);
        EXPECT_EQ(v.uv.y, uvs[k].y);
        EXPECT_EQ(v.leaf, 1.0f);
        EXPECT_EQ(v.ambient, 1.0f);
        EXPECT_EQ(v.sway, 0.0f);
    }
}

TEST(TreeCards, PaintsTheNearestCoveringSurface) {
    // Cell 1 of two; the reach is 8 wide and 8 high, so each texel is 1/16 unit.
    const TreeMeshReach reach{4.0f, 0.0f, 8.0f};
    const MipTexture bark = texture(1, 1, {255, 0, 0, 255});
    // Foliage: an opaque green texel on the left of the atlas, a see-through one on the right.
    const MipTexture atlas = texture(2, 1, {0, 200, 0, 255, 0, 0, 255, 0});
    const glm::vec3 side(1.0f, 0.0f, 0.0f);
    std::vector<TreeVertex> v;
    std::vector<uint32_t> i;
    quad(v, i, -4.0f, 0.0f, 0.0f, 8.0f, 0.0f, {0.5f, 0.5f}, 0.0f, 0.5f, side);  // bark on the left half
    // Nearer opaque foliage top left, its normal away from the viewer; nearest see-through foliage
    // bottom left; bark behind everything.
    quad(v, i, -4.0f, 0.0f, 4.0f, 8.0f, 1.0f, {0.25f, 0.5f}, 1.0f, 0.9f, {0.0f, 0.0f, -1.0f});
    quad(v, i, -4.0f, 0.0f, 0.0f, 4.0f, 2.0f, {0.75f, 0.5f}, 1.0f, 1.0f);
    quad(v, i, -4.0f, 4.0f, 0.0f, 8.0f, -1.0f, {0.5f, 0.5f}, 0.0f, 0.25f);
    FloatImage colours = makeFloatImage(2 * kTreeCardCellWidth, kTreeCardCellHeight, glm::vec4(9.0f));
    FloatImage shapes = colours;
    paintTreeCard(colours, shapes, 1, v, i, 0, uint32_t(i.size()), 0, reach, atlas, bark);

    struct Case {
        int x, y;  // texel in the cell
        glm::vec4 colour, shape;
    };
    const int right = kTreeCardCellWidth - 10, bottom = kTreeCardCellHeight - 10;
    const Case cases[] = {
        // The foliage covers the bark, lit from the side it is seen from and bent upwards.
        {10, 10, {0.0f, 200.0f / 255.0f, 0.0f, 1.0f}, glm::vec4(stored({0.0f, 0.6f, 1.0f}), 0.9f)},
        // Seen through the cut-out foliage: the bark, with its own normal.
        {10, bottom, {1.0f, 0.0f, 0.0f, 1.0f}, glm::vec4(stored(side), 0.5f)},
        {right, 60, {1.0f, 0.0f, 0.0f, 1.0f}, glm::vec4(stored({0.0f, 0.0f, 1.0f}), 0.25f)},  // the bark behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "texel " << c.x << ", " << c.y);
        expectNear(texelOf(colours, kTreeCardCellWidth + c.x, c.y), c.colour);
        expectNear(texelOf(shapes, kTreeCardCellWidth + c.x, c.y), c.shape);
    }
    // The other cell is left as it was.
    EXPECT_EQ(texelOf(colours, 5, 5), glm::vec4(9.0f));
    EXPECT_EQ(texelOf(shapes, 5, 5), glm::vec4(9.0f));

    // Nothing covers the right half: alpha 0 with the covered texels' mean colour, and their mean shape.
    std::vector<TreeVertex> half;
    std::vector<uint32_t> halfIndices;
    quad(half, halfIndices, -4.0f, 0.0f, 0.0f, 8.0f, 0.0f, {0.5f, 0.5f}, 0.0f, 0.5f, side);
    paintTreeCard(colours, shapes, 0, half, halfIndices, 0, uint32_t(halfIndices.size()), 0, reach, atlas, bark);
    expectNear(texelOf(colours, kTreeCardCellWidth - 5, 5), {1.0f, 0.0f, 0.0f, 0.0f});
    expectNear(texelOf(shapes, kTreeCardCellWidth - 5, 5), glm::vec4(stored(side), 0.5f));
}

TEST(TreeCards, BrokenInputPaintsNothingUnsafe) {
    const MipTexture none;
    std::vector<TreeVertex> v;
    std::vector<uint32_t> i;
    quad(v, i, -1.0f, 1.0f, 0.0f, 2.0f, 0.0f, {0.5f, 0.5f}, 0.0f, 1.0f);
    const TreeMeshReach reach{1.0f, 0.0f, 2.0f};
    FloatImage image = makeFloatImage(kTreeCardCellWidth, kTreeCardCellHeight, glm::vec4(3.0f));
    const FloatImage untouched = image;
    FloatImage shapes = image;
    struct Case {
        int cell;
        uint32_t first, count;
        int32_t offset;
        TreeMeshReach reach;
    };
    const Case cases[] = {
        {1, 0, 6, 0, reach},                          // a cell past the image
        {-1, 0, 6, 0, reach},
        {0, 0, 6, 100, reach},                        // vertices past the list
        {0, 0, 6, -100, reach},
        {0, 6, 6, 0, reach},                          // indices past the list
        {0, 0, 6, 0, TreeMeshReach{0.0f, 0.0f, 2.0f}},  // no width
        {0, 0, 6, 0, TreeMeshReach{1.0f, 2.0f, 2.0f}},  // no height
        {0, 0, 6, 0, TreeMeshReach{NAN, 0.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        FloatImage painted = image;
        paintTreeCard(painted, shapes, c.cell, v, i, c.first, c.count, c.offset, c.reach, none, none);
        // Either untouched, or (indices past the list) a cell with nothing covered.
        for (size_t k = 0; k < painted.texels.size(); ++k) {
            ASSERT_TRUE(painted.texels[k] == untouched.texels[k] || painted.texels[k].a == 0.0f) << c.cell;
        }
    }
    // A shapes image too small for the cell stops the painting of both.
    FloatImage small = makeFloatImage(kTreeCardCellWidth / 2, kTreeCardCellHeight, glm::vec4(0.0f));
    FloatImage kept = image;
    paintTreeCard(kept, small, 0, v, i, 0, 6, 0, reach, none, none);
    EXPECT_TRUE(kept.texels == untouched.texels);
    // A texture without texels reads as an opaque green.
    FloatImage painted = image;
    paintTreeCard(painted, shapes, 0, v, i, 0, 6, 0, reach, none, none);
    const glm::vec4 t = texelOf(painted, 64, 64);
    EXPECT_EQ(t.a, 1.0f);
    EXPECT_GT(t.g, t.r);
}

TEST(TreeCards, EveryKindHasItsCardInTheAtlas) {
    TerrainParams p;
    p.water = true;
    applyTerrainParams(true, &p);
    ProceduralWorld world;
    world.treeAtlas = generateTreeTextureAtlas(p.seed);
    world.barkTexture = generateBarkTexture(p.seed);
    buildTreeMeshes(p, 0.0f, 0.0f, world);
    const MipTexture& cards = world.treeCardAtlas;
    EXPECT_EQ(cards.width, 5 * kTreeCardCellWidth);
    EXPECT_EQ(cards.height, kTreeCardCellHeight);
    EXPECT_TRUE(cards.srgb);
    ASSERT_FALSE(cards.levels.empty());
    const MipTexture& shapes = world.treeCardShapes;
    EXPECT_EQ(shapes.width, cards.width);
    EXPECT_EQ(shapes.height, cards.height);
    EXPECT_FALSE(shapes.srgb);
    EXPECT_EQ(shapes.levels.size(), cards.levels.size());
    // Each cell is partly covered: a crown with gaps and open sky around it.
    for (int kind = 0; kind < 5; ++kind) {
        int covered = 0;
        for (int y = 0; y < kTreeCardCellHeight; ++y)
            for (int x = 0; x < kTreeCardCellWidth; ++x) {
                const size_t texel = size_t(y) * size_t(cards.width) + size_t(kind * kTreeCardCellWidth + x);
                covered += cards.levels[0][texel * 4 + 3] >= 128;
            }
        const int all = kTreeCardCellWidth * kTreeCardCellHeight;
        EXPECT_GT(covered, all / 8) << kind;
        EXPECT_LT(covered, all * 7 / 8) << kind;
    }
    // Without water no tree is mirrored, and nothing is painted.
    p.water = false;
    applyTerrainParams(true, &p);
    buildTreeMeshes(p, 0.0f, 0.0f, world);
    EXPECT_TRUE(world.treeCardAtlas.levels.empty());
    EXPECT_TRUE(world.treeCardShapes.levels.empty());
    EXPECT_EQ(world.mirroredTreeBatches.size(), world.treeDrawBatches.size());
    resetTreeWorld();
}
