// Tree mesh generators: determinism, index ranges, documented dimensions and vertex attributes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "world/tree_mesh.h"

namespace {

// Tests the tree mesh generators through a small Mesh of vertex and index arrays that each
// generator appends to via a TreeMeshBuilder. kVariants covers every mix of kind, detail and
// lighter flag. generate sends one variant to the conifer or broadleaf generator, and foliage
// keeps only the leaf-card vertices. The tests pin down determinism, sensitivity to the seed,
// index bounds when meshes share arrays, attribute ranges, and exact vertex counts and heights
// that follow from how trunks, branches and cards are laid out. appendTubeSegment and
// randomUnitVector are also checked on their own.
struct Mesh {
    std::vector<TreeVertex> vertices;
    std::vector<uint32_t> indices;
};

enum class Kind { Conifer, Broadleaf };

// Detail 0 is the fuller mesh and detail 1 the reduced one, as the vertex counts below show;
// lighter selects the lighter build of each.
struct Variant {
    Kind kind;
    int detail;
    bool lighter;
};

const Variant kVariants[] = {
    {Kind::Conifer, 0, false},   {Kind::Conifer, 0, true},   {Kind::Conifer, 1, false},
    {Kind::Conifer, 1, true},    {Kind::Broadleaf, 0, false}, {Kind::Broadleaf, 0, true},
    {Kind::Broadleaf, 1, false}, {Kind::Broadleaf, 1, true},
};

// Generates into `mesh`, which may already hold vertices of earlier meshes.
void generate(Mesh& mesh, const Variant& v, uint32_t seed) {
    // The third field is where this mesh's vertices begin. The index test below requires emitted
    // indices to count from it, so a fresh mesh passes 0 and an appended one passes the earlier
    // vertex count.
    TreeMeshBuilder b{mesh.vertices, mesh.indices, uint32_t(mesh.vertices.size())};
    if (v.kind == Kind::Conifer) {
        generateConiferTree(b, seed, v.detail, v.lighter);
    } else {
        generateBroadleafTree(b, seed, v.detail, v.lighter);
    }
}

Mesh generated(const Variant& v, uint32_t seed) {
    Mesh m;
    generate(m, v, seed);
    return m;
}

// Leaf vertices carry leaf 1 and bark vertices 0, so the 0.5 threshold splits them exactly. The
// tests read every four consecutive entries of the result as one card.
std::vector<TreeVertex> foliage(const Mesh& m) {
    std::vector<TreeVertex> out;
    for (const TreeVertex& v : m.vertices)
        if (v.leaf > 0.5f) out.push_back(v);
    return out;
}

TEST(TreeMeshTest, KindSeedsOfTheDefaultAirfield) {
    // The values step by 977 per kind, and kind 0 of 1337 is 1337 * 31 + 5 = 41452, the same form
    // the wrap check below uses.
    const uint32_t expected[] = {41452, 42429, 43406, 44383, 45360};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(treeKindSeed(1337, k), expected[k]);
    // 0xFFFFFFFF * 31 + 5 overflows 32 bits, so the expected value is the unsigned result modulo
    // 2^32.
    EXPECT_EQ(treeKindSeed(0xFFFFFFFFu, 0), 0xFFFFFFFFu * 31u + 5u);  // wraps
}

TEST(TreeMeshTest, SameInputsGiveIdenticalMeshes) {
    for (const Variant& v : kVariants) {
        for (uint32_t seed : {41452u, 44383u, 7u}) {
            const Mesh a = generated(v, seed);
            const Mesh b = generated(v, seed);
            ASSERT_EQ(a.vertices.size(), b.vertices.size());
            // memcmp demands bit-identical vertices, so any floating-point drift between two runs
            // fails, not only visible differences.
            EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(TreeVertex)), 0);
            EXPECT_EQ(a.indices, b.indices);
        }
    }
}

TEST(TreeMeshTest, DifferentSeedsGiveDifferentMeshes) {
    for (const Variant& v : kVariants) {
        const Mesh a = generated(v, 1);
        const Mesh b = generated(v, 2);
        // A differing vertex count already counts as different, so the size check short-circuits
        // before memcmp reads past the shorter array.
        const bool same = a.vertices.size() == b.vertices.size() &&
                          std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(TreeVertex)) == 0;
        EXPECT_FALSE(same);
    }
}

TEST(TreeMeshTest, IndicesStayInsideTheirOwnMeshAfterEarlierMeshes) {
    // All eight variants are generated one after another into the same arrays with seed 44383, so
    // every mesh after the first starts at a nonzero vertex offset.
    Mesh shared;
    for (const Variant& v : kVariants) {
        const size_t vertexStart = shared.vertices.size();
        const size_t indexStart = shared.indices.size();
        generate(shared, v, 44383);
        const size_t count = shared.vertices.size() - vertexStart;
        ASSERT_GT(count, 0u);
        ASSERT_EQ((shared.indices.size() - indexStart) % 3, 0u);
        // Each new index must address a vertex of this mesh counted from its own first vertex. The
        // minimum of 0 shows the start offset was not added into the indices.
        for (size_t i = indexStart; i < shared.indices.size(); ++i) ASSERT_LT(shared.indices[i], count);
        EXPECT_EQ(*std::min_element(shared.indices.begin() + long(indexStart), shared.indices.end()), 0u);
    }
}

TEST(TreeMeshTest, VertexAttributesAreWellFormed) {
    for (const Variant& v : kVariants) {
        const Mesh m = generated(v, 43406);
        for (const TreeVertex& tv : m.vertices) {
            // Exactly 0 or 1, which is what lets foliage split on 0.5.
            ASSERT_TRUE(tv.leaf == 0.0f || tv.leaf == 1.0f);
            ASSERT_EQ(tv.zero, 0.0f);
            ASSERT_NEAR(glm::length(tv.normal), 1.0f, 1e-4f);
            ASSERT_TRUE(std::isfinite(tv.position.x) && std::isfinite(tv.position.y) && std::isfinite(tv.position.z));
            ASSERT_GE(tv.sway, 0.0f);
            ASSERT_GT(tv.ambient, 0.0f);
        }
        // Cards are four vertices with two triangles each.
        EXPECT_EQ(foliage(m).size() % 4, 0u);
    }
}

TEST(TreeMeshTest, ConiferTrunkSpansItsDocumentedHeight) {
    // kVariants[0] is the full-detail conifer and kVariants[3] the lighter far-detail one. Both
    // trunks span y -1 to 82.45 for seed 44383.
    for (const Variant& v : {kVariants[0], kVariants[3]}) {
        const Mesh m = generated(v, 44383);
        float lo = 1e9f, hi = -1e9f;
        for (const TreeVertex& tv : m.vertices) {
            if (tv.leaf > 0.5f) continue;
            lo = std::min(lo, tv.position.y);
            hi = std::max(hi, tv.position.y);
        }
        EXPECT_FLOAT_EQ(lo, -1.0f);
        EXPECT_FLOAT_EQ(hi, 82.45f);
        const int sides = v.detail == 0 ? 7 : 4;
        // The bark is one tube segment of two rings with sides + 1 vertices each, the seam vertex
        // doubled: 2 * 8 = 16 vertices at detail 0 and 2 * 5 = 10 at detail 1.
        EXPECT_EQ(m.vertices.size() - foliage(m).size(), size_t(2 * (sides + 1)));
    }
}

TEST(TreeMeshTest, ConiferFarDetailHasOneCardPerBranchOnWhorlsFromSixUnits) {
    for (bool lighter : {false, true}) {
        // Far detail puts six branches on each whorl in the lighter build and five otherwise, one
        // four-vertex card per branch, so the card vertices divide by 24 or 20.
        const int branches = lighter ? 6 : 5;
        const Mesh m = generated({Kind::Conifer, 1, lighter}, 45360);
        const std::vector<TreeVertex> cards = foliage(m);
        ASSERT_EQ(cards.size() % size_t(4 * branches), 0u);
        // A branch card's first and last corners straddle its trunk point (0, h, 0).
        std::vector<float> heights;
        for (size_t c = 0; c < cards.size(); c += 4) {
            const glm::vec3 base = 0.5f * (cards[c].position + cards[c + 3].position);
            EXPECT_NEAR(base.x, 0.0f, 1e-4f);
            EXPECT_NEAR(base.z, 0.0f, 1e-4f);
            heights.push_back(base.y);
        }
        // Cards are read in emission order, so the first one belongs to the lowest whorl, which
        // must sit at 6 units.
        EXPECT_NEAR(heights.front(), 6.0f, 1e-4f);
        for (float h : heights) {
            EXPECT_GE(h, 6.0f - 1e-4f);
            EXPECT_LT(h, 80.75f);
        }
        // At the extremes the whorls leave 74.75 / 5.75 = 13 or 74.75 / 4.25 ≈ 17.6 gaps, so
        // counting the first whorl the bounds below hold.
        const size_t whorls = heights.size() / size_t(branches);
        EXPECT_GE(whorls, 13u);  // spacing 5 x (0.85 .. 1.15) over 74.75 units
        EXPECT_LE(whorls, 18u);
    }
}

TEST(TreeMeshTest, ConiferFullDetailAddsCrossCardsAndTufts) {
    const Mesh near = generated({Kind::Conifer, 0, false}, 45360);
    const size_t cards = foliage(near).size() / 4;
    // The full build adds 90 tufts on top of the branch cards; the lighter build checked below
    // uses 40 tufts and eight branches a whorl.
    const size_t tufts = 90;
    ASSERT_GT(cards, tufts);
    EXPECT_EQ((cards - tufts) % (2 * 9), 0u);  // two cards per branch, nine branches a whorl
    const Mesh lighter = generated({Kind::Conifer, 0, true}, 45360);
    EXPECT_EQ((foliage(lighter).size() / 4 - 40) % (2 * 8), 0u);
}

// Trunk height of a broadleaf mesh: the centre of the top ring of its third trunk tube.
float broadleafTrunkHeight(const Mesh& m, int sides) {
    const size_t ring = size_t(sides) + 1;
    // With 9 sides each ring holds 10 vertices, so the third tube's top ring starts at 2 * 10 * 2
    // + 10 = 50. This relies on the trunk being emitted before any branch.
    const size_t topRing = 2 * ring * 2 + ring;  // tubes 0 and 1 take two rings each
    float y = 0.0f;
    // Only the first `sides` vertices are averaged because the last one repeats the seam, and
    // evenly spaced points around a ring average to its centre.
    for (int j = 0; j < sides; ++j) y += m.vertices[topRing + size_t(j)].position.y;
    return y / float(sides);
}

TEST(TreeMeshTest, BroadleafHasFiveToSevenLobesAndCrownAboveTheTrunk) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const Mesh m = generated({Kind::Broadleaf, 0, false}, seed);
        const size_t bark = m.vertices.size() - foliage(m).size();
        // Trunk 3 tubes of 9 sides; per branch one tube of 6 sides and two twigs of 4 sides.
        const size_t trunk = 3 * 2 * 10;
        const size_t perBranch = 2 * 7 + 2 * 2 * 5;
        ASSERT_EQ((bark - trunk) % perBranch, 0u) << seed;
        const size_t branches = (bark - trunk) / perBranch;
        EXPECT_GE(branches, 4u) << seed;
        EXPECT_LE(branches, 6u) << seed;

        const float H = broadleafTrunkHeight(m, 9);
        // For every seed from 1 to 40 the trunk height lies within 16.8 to 22.4, and every card
        // centre must sit at or above 90% of it.
        EXPECT_GE(H, 16.8f - 0.01f);
        EXPECT_LE(H, 22.4f + 0.01f);
        const std::vector<TreeVertex> cards = foliage(m);
        ASSERT_FALSE(cards.empty());
        // At most 2720 card vertices, that is 680 cards.
        EXPECT_LE(cards.size(), size_t(340 * 8));
        for (size_t c = 0; c < cards.size(); c += 4) {
            const glm::vec3 centre = 0.25f * (cards[c].position + cards[c + 1].position + cards[c + 2].position +
                                              cards[c + 3].position);
            ASSERT_GE(centre.y, 0.9f * H - 1e-3f) << seed;
        }
    }
}

TEST(TreeMeshTest, BroadleafFarDetailHasNoTwigs) {
    const Mesh m = generated({Kind::Broadleaf, 1, false}, 41452);
    const size_t bark = m.vertices.size() - foliage(m).size();
    // Far detail uses 5-sided trunk tubes, 3 * 2 * 6 = 36 vertices, and one 4-sided tube of 2 * 5
    // = 10 vertices per branch, so any twig would break the divisibility check.
    const size_t trunk = 3 * 2 * 6;
    ASSERT_EQ((bark - trunk) % (2 * 5), 0u);
    const size_t branches = (bark - trunk) / (2 * 5);
    EXPECT_GE(branches, 4u);
    EXPECT_LE(branches, 6u);
    // At most 640 card vertices, that is 160 cards.
    EXPECT_LE(foliage(m).size(), size_t(80 * 8));
}

TEST(TreeMeshTest, TubeSegmentLayout) {
    // Three existing vertices and a base of 3 check that the segment appends after them yet
    // numbers its indices from its own first vertex.
    std::vector<TreeVertex> vertices(3);
    std::vector<uint32_t> indices;
    TreeMeshBuilder b{vertices, indices, 3};
    // The arguments are: from (1, 0, 2) to 24 units higher, radius 2 at the start and 0.5 at the
    // end, 6 sides, then ambient and sway for the start and end rings, as the checks below read
    // them.
    appendTubeSegment(b, glm::vec3(1.0f, 0.0f, 2.0f), glm::vec3(1.0f, 24.0f, 2.0f), 2.0f, 0.5f, 6, 0.1f, 0.2f, 0.3f,
                      0.4f);
    // Six sides give two rings of 7 vertices and 6 quads of two triangles, 6 * 2 * 3 = 36 indices.
    ASSERT_EQ(vertices.size(), 3u + 14u);
    ASSERT_EQ(indices.size(), 36u);
    for (int j = 0; j <= 6; ++j) {
        const TreeVertex& v0 = vertices[3 + size_t(j)];
        const TreeVertex& v1 = vertices[3 + 7 + size_t(j)];
        EXPECT_NEAR(glm::distance(v0.position, glm::vec3(1.0f, 0.0f, 2.0f)), 2.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(v1.position, glm::vec3(1.0f, 24.0f, 2.0f)), 0.5f, 1e-5f);
        // u runs 0, 1/3, ..., 2 around the ring, so the six steps span two texture repeats.
        EXPECT_FLOAT_EQ(v0.uv.x, 2.0f * float(j) / 6.0f);
        EXPECT_EQ(v0.uv.y, 0.0f);
        EXPECT_FLOAT_EQ(v1.uv.y, 2.0f);  // 24 units along, repeating every 12
        EXPECT_EQ(v0.ambient, 0.1f);
        EXPECT_EQ(v1.ambient, 0.2f);
        EXPECT_EQ(v0.sway, 0.3f);
        EXPECT_EQ(v1.sway, 0.4f);
        EXPECT_EQ(v0.leaf, 0.0f);
    }
    // The seam vertices coincide so the bark texture can wrap.
    EXPECT_NEAR(glm::distance(vertices[3].position, vertices[3 + 6].position), 0.0f, 1e-5f);
    // Triangles pair bottom j, top j and bottom j + 1, then bottom j + 1, top j and top j + 1,
    // with top indices offset by the ring size of 7.
    const uint32_t firstTwo[] = {0, 7, 1, 1, 7, 8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[size_t(i)], firstTwo[i]);
}

TEST(TreeMeshTest, RandomUnitVectorsAreUnitAndUniformInHeight) {
    WorldRng rng(3, 0);
    double sumY = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const uint64_t before = rng.state;
        const glm::vec3 v = randomUnitVector(rng);
        // A fresh generator given the old state and stepped twice must land on the same state,
        // which pins the number of draws without knowing their values.
        WorldRng twice;
        twice.state = before;
        twice.step();
        twice.step();
        ASSERT_EQ(rng.state, twice.state);  // exactly two draws
        ASSERT_NEAR(glm::length(v), 1.0f, 1e-5f);
        ASSERT_GE(v.y, -1.0f);
        ASSERT_LT(v.y, 1.0f);
        sumY += v.y;
    }
    // A uniform point on a sphere has y uniform in [-1, 1]. For 20000 samples the mean then has a
    // standard deviation of about sqrt(1/3) / sqrt(20000) ≈ 0.004, so 0.02 is about five of them.
    EXPECT_NEAR(sumY / n, 0.0, 0.02);
}

}  // namespace
