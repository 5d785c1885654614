// Shapes into part kinds, de-duplicated vertices with texture slots, and the model's boxes and point
// lists, from a small OBJ fixture read through the content loader.
#include "scene/model_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/model_files.h"
#include "scene/model_materials.h"
#include "support/loose_content.h"
#include "support/temp_home.h"

namespace {

using halvex::test::LooseContentDir;
using halvex::test::noiseBytes;
using halvex::test::writeFileBytes;
using K = ModelPartKind;

// Name lists for the fixture shapes. A pattern starting with '*' matches any shape name containing
// the rest, as 'tail_rotor_hub' matching '*tail_rotor' shows. A pattern without the star must
// equal the whole name.
ModelPartConfig fixtureNames() {
    ModelPartConfig c;
    c.partNames.mainRotorNames = {"main_hub"};
    c.partNames.mainBladeNames = {"*main_blade"};
    c.partNames.mainClipNames = {"*main_grip"};
    c.partNames.tailRotorNames = {"*tail_rotor"};
    c.partNames.tailBladeNames = {"*blade"};
    c.partNames.tailClipNames = {"*grip"};
    c.partNames.canopyNames = {"canopy"};
    c.partNames.skidNames = {"*skid"};
    c.partNames.boomNames = {"*boom", "tail_fin"};
    return c;
}

TEST(PartKindTest, ShapeNamesByList) {
    const ModelPartConfig names = fixtureNames();
    const struct {
        const char* shape;
        K expected;
    } cases[] = {
        {"main_hub", K::MainRotor},          {"main_hub_2", K::Body},  // no star: the whole name
        {"main_blade", K::MainBlades},       {"left_main_blade", K::MainBlades},
        {"main_grip_a", K::MainClip},        {"tail_rotor_hub", K::TailRotor},
        {"tail_rotor_blade", K::TailBlades}, {"tail_rotor_grip", K::TailClip},
        {"canopy", K::Canopy},               {"Canopy", K::Body},      // case matters
        {"skid_left", K::Skids},             {"tail_boom", K::Boom},
        {"tail_fin", K::Boom},               {"frame", K::Body},
        {"blade", K::Body},                  // tail blade pattern without the tail rotor: falls through
        {"", K::Body},
    };
    // Each shape is checked against the lists in turn; a shape matching none, including the empty
    // name, comes back as Body.
    for (const auto& c : cases) EXPECT_EQ(partKindForShape(names, c.shape), c.expected) << c.shape;
}

TEST(PartKindTest, FirstListWinsAndTailRefinementsOverride) {
    ModelPartConfig names;
    // Both lists match 'rotor'. The main rotor list is tried first, so it decides.
    names.partNames.mainRotorNames = {"*rotor"};
    names.partNames.mainBladeNames = {"*rotor"};
    EXPECT_EQ(partKindForShape(names, "rotor"), K::MainRotor);

    ModelPartConfig tail;
    // A match on the tail rotor list is refined by the blade list and then the clip list, each
    // later match replacing the earlier one.
    tail.partNames.tailRotorNames = {"*tail"};
    tail.partNames.tailBladeNames = {"*tail"};
    tail.partNames.tailClipNames = {"*tail"};
    EXPECT_EQ(partKindForShape(tail, "tail"), K::TailClip);  // the clip pattern is tried last

    ModelPartConfig star;
    // A lone '*' matches every name, the empty one too.
    star.partNames.skidNames = {"*"};
    EXPECT_EQ(partKindForShape(star, "anything"), K::Skids);
    EXPECT_EQ(partKindForShape(star, ""), K::Skids);
}

TEST(PartKindTest, RotorKinds) {
    // The six rotor kinds are the main and tail rotor together with their blades and clips; the
    // other four kinds are not rotor kinds.
    for (K k : {K::MainRotor, K::TailRotor, K::MainBlades, K::MainClip, K::TailBlades, K::TailClip})
        EXPECT_TRUE(isRotorKind(k));
    for (K k : {K::Body, K::Canopy, K::Skids, K::Boom}) EXPECT_FALSE(isRotorKind(k));
}

TEST(ModelVertexTest, EqualityIgnoresSlotAndFollowsFloatEquality) {
    // Equality compares position, normal and uv with float ==, so -0.0 equals 0.0, and the hash
    // must agree for such vertices to merge into one. A NaN component makes a vertex unequal even
    // to itself. The texture slot takes no part in either.
    ModelVertex a;
    a.position = {1.0f, 0.0f, 2.0f};
    a.slot = 3;
    ModelVertex b = a;
    b.slot = 7;
    b.position.y = -0.0f;
    EXPECT_TRUE(ModelVertexEqual{}(a, b));
    EXPECT_EQ(ModelVertexHash{}(a), ModelVertexHash{}(b));
    ModelVertex n = a;
    n.uv.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ModelVertexEqual{}(n, n));
    ModelVertex c = a;
    c.normal.x = 0.5f;
    EXPECT_FALSE(ModelVertexEqual{}(a, c));
}

// Shapes in this order: main hub (before any material: untextured), fuselage (two textured faces that
// share an edge), canopy (untextured: palette), main blade, tail rotor hub, tail blade and grip, skid
// (texture past the array: palette), boom.
const char* const kFixtureObj = R"(mtllib test.mtl
v 0 5 0
v 0.5 5 0
v 0 5 0.5
v 0 0 0
v 1 0 0
v 0 0 1
v 1 0 1
v -1 1 2
v 1 1 2
v 0 2 3
v 0 6 0
v 10 6 0
v 10 6 1
v 0 1 -8
v 0 2 -8
v 0 1 -7
v 0 0 -9
v 0 3 -9
v 0 0 -8.5
v 0 1 -9
v 0 1.5 -9
v 0 1 -8.8
v -1 -1 -1
v 1 -1 -1
v 1 -1 2
v 0 0.5 -2
v 0 0.5 -6
v 0 1 -6
vn 0 0 1
vt 0 0
vt 1 0
vt 0 1
o main_hub
f 1 2 3
o fuselage
usemtl paint
f 4/1/1 5/2/1 6/3/1
usemtl steel_decal
f 5/2/1 7/2/1 6/3/1
o canopy
usemtl grey
f 8 9 10
o main_blade
usemtl paint
f 11/1 12/2 13/3
o tail_rotor_hub
usemtl grey
f 14 15 16
o tail_rotor_blade
f 17 18 19
o tail_rotor_grip
f 20 21 22
o skid_left
usemtl far
f 23 24 25
o tail_boom
usemtl grey
f 26 27 28
)";

// Four materials in order: paint, steel_decal, grey and far. Only grey has no diffuse texture, and
// its index 2 matches the -1 slot that build gives it.
const char* const kFixtureMtl = R"(newmtl paint
Kd 1 1 1
map_Kd paint.png

newmtl steel_decal
Kd 1 1 1
map_Kd decal.png

newmtl grey
Kd 0.5 0.5 0.5

newmtl far
Kd 0.25 0.25 0.25
map_Kd far.png
)";

// Writes the fixture OBJ and MTL into a loose content directory and loads them through the pack
// loader. SetUp then asserts the nine shapes and four materials that the tests index into by
// position.
class ModelFixtureTest : public testing::Test {
protected:
    void SetUp() override {
        writeFileBytes(dir / "model/test/test.obj", kFixtureObj);
        writeFileBytes(dir / "model/test/test.mtl", kFixtureMtl);
        std::string warnings;
        std::string error;
        ASSERT_TRUE(loadObjFromPack(&attrib, &shapes, &materials, &warnings, &error, "./model/test/test.obj",
                                    "./model/test"))
            << error;
        ASSERT_EQ(materials.size(), 4u);
        ASSERT_EQ(shapes.size(), 9u);
    }

    // withPalette false swaps in an empty palette, to show what untextured and out-of-array faces
    // get without one.
    std::vector<ModelPart> build(uint32_t slotCount, bool withPalette = true) {
        const std::vector<int32_t> slots = {0, 1, -1, 40};  // paint, steel_decal, grey, far
        // Three textures in use leave room for the palette in the array's last slot. Grey takes
        // row-0 entry 0, and far, whose slot 40 lies beyond row 1, takes entry 1.
        MaterialPalette palette = classifyMaterials(materials, slots, 3, int32_t(slotCount));
        if (!withPalette) palette = MaterialPalette{};
        return buildModelParts(attrib, shapes, fixtureNames(), slots, palette, slotCount);
    }

    LooseContentDir dir;
    // Filled by SetUp and passed unchanged to every build call.
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
};

TEST_F(ModelFixtureTest, PartsInShapeOrderWithKinds) {
    // One part per shape, in file order, and every part's index count is a whole number of
    // triangles.
    const std::vector<ModelPart> parts = build(28);
    const std::vector<K> expected = {K::MainRotor, K::Body,      K::Canopy,   K::MainBlades, K::TailRotor,
                                     K::TailBlades, K::TailClip, K::Skids,    K::Boom};
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].kind, expected[i]) << shapes[i].name;
        EXPECT_EQ(parts[i].indices.size() % 3, 0u);
    }
}

TEST_F(ModelFixtureTest, SharedCornersAreOneVertexKeepingTheFirstSlot) {
    // The two fuselage faces share corners 5/2/1 and 6/3/1, so four distinct vertices give indices
    // 0 1 2 and 1 3 2. A shared vertex keeps the slot of the face that first made it.
    const std::vector<ModelPart> parts = build(28);
    const ModelPart& fuselage = parts[1];
    ASSERT_EQ(fuselage.vertices.size(), 4u);
    EXPECT_EQ(fuselage.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(fuselage.vertices[1].slot, 0) << "shared with the paint face that made it";
    EXPECT_EQ(fuselage.vertices[3].slot, 1) << "made by the decal face";
    // uv is (u, 1 - v); the normal comes from the OBJ.
    EXPECT_FLOAT_EQ(fuselage.vertices[1].uv.x, 1.0f);
    // vt 2 is (1, 0), so its uv becomes (1, 1 - 0) = (1, 1). Vertex 2 uses vt 3, (0, 1), which
    // gives v = 0.
    EXPECT_FLOAT_EQ(fuselage.vertices[1].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(fuselage.vertices[2].uv.y, 0.0f);
    EXPECT_FLOAT_EQ(fuselage.vertices[0].normal.z, 1.0f);
}

TEST_F(ModelFixtureTest, UntexturedFacesUseThePaletteOrNothing) {
    const std::vector<ModelPart> parts = build(28);
    // Before any material: no texture, no palette entry.
    for (const ModelVertex& v : parts[0].vertices) {
        EXPECT_EQ(v.slot, kNoTextureSlot);
        EXPECT_FLOAT_EQ(v.normal.y, 1.0f) << "no OBJ normal: (0, 1, 0)";
        EXPECT_FLOAT_EQ(v.uv.x, 0.0f);
    }
    // Untextured grey: the palette, in the array's last slot, entry 0.
    for (const ModelVertex& v : parts[2].vertices) {
        // The palette sits in slot slotCount - 1, here 28 - 1 = 27. A palette entry's uv is its
        // texel centre: for row 0, entry 0, u = (0 + 0.5) / 16 = 0.03125 and v = 0.5 / 2 = 0.25.
        EXPECT_EQ(v.slot, 27);
        EXPECT_FLOAT_EQ(v.uv.x, 0.03125f);
        EXPECT_FLOAT_EQ(v.uv.y, 0.25f);
    }
    // A texture past the array is drawn from its palette colour (entry 1).
    for (const ModelVertex& v : parts[7].vertices) {
        EXPECT_EQ(v.slot, 27);
        // For entry 1: u = (1 + 0.5) / 16 = 0.09375.
        EXPECT_FLOAT_EQ(v.uv.x, 0.09375f);
    }
    // With 32 slots the palette is slot 31.
    EXPECT_EQ(build(32)[2].vertices[0].slot, 31);
    // Without a palette both stay untextured; a slot is never wrapped into the array.
    const std::vector<ModelPart> bare = build(28, false);
    EXPECT_EQ(bare[2].vertices[0].slot, kNoTextureSlot);
    EXPECT_EQ(bare[7].vertices[0].slot, kNoTextureSlot);
    // The paint face's slot 0 lies inside the array and is kept as it is.
    EXPECT_EQ(bare[1].vertices[0].slot, 0);
}

TEST_F(ModelFixtureTest, BoundsBoxesAndPointLists) {
    const std::vector<ModelPart> parts = build(28);
    HeliState heli;
    heli.partVertexLists[PartPointsBlades].push_back({99, 99, 99});  // from a previous model
    ModelBounds bounds;
    // Scale 0.5. Rotor parts feed the part boxes and point lists but not the model bounds, which
    // span only body, canopy, skid and boom. So z runs from the boom's -6 to the canopy's 3, and y
    // tops out at the canopy's 2, not the hub's 5.
    fillModelExtents(parts, 0.5f, bounds, heli);

    const float bmin[3] = {-1, -1, -6};
    const float bmax[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(bounds.min[i], bmin[i]) << i;
        EXPECT_FLOAT_EQ(bounds.max[i], bmax[i]) << i;
    }
    EXPECT_FLOAT_EQ(heli.modelHeight, 0.75f);  // |(-6 + 3) / 2 x 0.5|
    EXPECT_TRUE(heli.partsLoaded);

    // Each part box is min x, y, z then max x, y, z. The main rotor box spans hub and main blade,
    // the tail rotor box only the tail hub's three corners, and the blades box only the main
    // blade.
    const struct {
        int box;
        PartBounds expected;
    } boxes[] = {
        {PartBoxBody, {0, 0, 0, 1, 0, 1}},        {PartBoxMainRotor, {0, 5, 0, 10, 6, 1}},
        {PartBoxTailRotor, {0, 1, -8, 0, 2, -7}}, {PartBoxCanopy, {-1, 1, 2, 1, 2, 3}},
        {PartBoxLandingGear, {-1, -1, -1, 1, -1, 2}}, {PartBoxTailBoom, {0, 0.5f, -6, 0, 1, -2}},
        {PartBoxBlades, {0, 6, 0, 10, 6, 1}},
    };
    for (const auto& b : boxes) {
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(heli.partBoxes[size_t(b.box)][size_t(i)], b.expected[size_t(i)]) << b.box;
    }
    // The stale point from a previous model is gone because each list is rebuilt. The blades list
    // holds just the main blade's three corners.
    EXPECT_EQ(heli.partVertexLists[PartPointsBlades].size(), 3u);
    EXPECT_EQ(heli.partVertexLists[PartPointsLandingGear].size(), 3u);
    EXPECT_EQ(heli.partVertexLists[PartPointsCanopy].size(), 3u);
    EXPECT_EQ(heli.partVertexLists[PartPointsFuselage].size(), 3u + 4u);  // hub, then body
    EXPECT_EQ(heli.partVertexLists[PartPointsTailBoom].size(), 12u);     // tail rotor parts and boom
    // The hub's points come first in the fuselage list, all of them at y = 5.
    EXPECT_FLOAT_EQ(heli.partVertexLists[PartPointsFuselage][0].y, 5.0f);

    // Without a boom the tail rotor belongs to the fuselage.
    std::vector<ModelPart> noBoom = parts;
    noBoom.pop_back();
    // Without the boom, the tail hub, blade and grip move their 3 x 3 = 9 points to the fuselage
    // list, and the tail boom box stays empty.
    fillModelExtents(noBoom, 0.5f, bounds, heli);
    EXPECT_EQ(heli.partVertexLists[PartPointsTailBoom].size(), 0u);
    EXPECT_EQ(heli.partVertexLists[PartPointsFuselage].size(), 3u + 4u + 9u);
    EXPECT_EQ(heli.partBoxes[PartBoxTailBoom], kEmptyPartBounds);

    // Each part's own box, in list order; a part without vertices keeps an empty one.
    std::vector<ModelPart> withEmpty = parts;
    withEmpty.push_back(ModelPart{});
    // Checked against a plain min and max taken over each part's own vertices.
    const std::vector<ModelBounds> perPart = partBoundsOf(withEmpty);
    ASSERT_EQ(perPart.size(), withEmpty.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        for (int a = 0; a < 3; ++a) {
            float least = 1e9f, most = -1e9f;
            for (const ModelVertex& v : parts[i].vertices) {
                least = std::min(least, v.position[a]);
                most = std::max(most, v.position[a]);
            }
            EXPECT_FLOAT_EQ(perPart[i].min[a], least) << i;
            EXPECT_FLOAT_EQ(perPart[i].max[a], most) << i;
        }
    }
    // The empty part's box keeps min above max.
    EXPECT_GT(perPart.back().min[0], perPart.back().max[0]);
}

TEST(ModelPartsTest, FacesWithBadIndicesAreLeftOutAndMissingMaterialsKeepSlotZero) {
    tinyobj::attrib_t attrib;
    attrib.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    tinyobj::shape_t shape;
    shape.name = "body";
    // Builds one OBJ corner from a position index, a normal index and a texcoord index.
    const auto corner = [](int v, int n, int t) {
        tinyobj::index_t i;
        i.vertex_index = v;
        i.normal_index = n;
        i.texcoord_index = t;
        return i;
    };
    shape.mesh.indices = {corner(0, 5, 9), corner(1, -1, -1), corner(2, -1, -1),  // bad normal/uv: defaults
                          corner(0, -1, -1), corner(7, -1, -1), corner(2, -1, -1),  // bad position: skipped
                          corner(-3, -1, -1), corner(1, -1, -1), corner(2, -1, -1),
                          corner(0, -1, -1), corner(1, -1, -1)};                    // a stray pair: ignored
    shape.mesh.material_ids = {};  // faces past the material list
    const std::vector<ModelPart> parts =
        buildModelParts(attrib, {shape}, ModelPartConfig{}, {}, MaterialPalette{}, 28);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].indices.size(), 3u);
    EXPECT_EQ(parts[0].vertices.size(), 3u);
    for (const ModelVertex& v : parts[0].vertices) {
        // With an empty material id list the faces keep slot 0, and the out-of-range normal gives
        // way to the default (0, 1, 0).
        EXPECT_EQ(v.slot, 0);
        EXPECT_FLOAT_EQ(v.normal.y, 1.0f);
    }
    // A material id outside the list is untextured.
    shape.mesh.material_ids = {12, 12, 12};
    EXPECT_EQ(buildModelParts(attrib, {shape}, ModelPartConfig{}, {}, MaterialPalette{}, 28)[0].vertices[0].slot,
              kNoTextureSlot);
}

TEST(ModelPartsTest, AnyBytesInObjAndMtlAreSurvived) {
    LooseContentDir dir;
    // OBJ-like lines with damaged numbers and indices, and plain noise, through the loader and builder.
    const std::string damaged =
        "mtllib n.mtl\nv 1 2\nv nan inf -inf\nv 1e40 0 0\nvt 0.5\nvn\no a\nusemtl x\nf 1 2 3\n"
        "f -7 2/9/9 3//4\nf 99 1 2\no *\nusemtl\nf 1/1/1 2/2/2 3/3/3 1/1/1\nf 0 0 0\ng\ns off\nf 2 3\n";
    std::string noise;
    // A fixed-seed linear congruential sequence, so the noise is the same on every run. Every 97th
    // step splices in a face line and a vertex line.
    uint32_t x = 12345;
    for (int i = 0; i < 6000; ++i) {
        x = x * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(x >> 24));
        if (i % 97 == 0) noise += "\nf 1 2 3\nv 0 0 0\n";
    }
    // Covers damaged lines, noise, and both joined. The only checks are that every built index is
    // inside its part's vertex list and that every call returns.
    for (const std::string& obj : {damaged, noise, damaged + noise}) {
        writeFileBytes(dir / "model/n/n.obj", obj);
        writeFileBytes(dir / "model/n/n.mtl", "newmtl x\nKd nan 2 -1\nmap_Kd\n" + noise.substr(0, 500));
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warnings;
        std::string error;
        // The loader's result is ignored: whatever it yields must still build without harm.
        loadObjFromPack(&attrib, &shapes, &materials, &warnings, &error, "./model/n/n.obj", "./model/n");
        std::vector<int32_t> slots(materials.size(), -1);
        const MaterialPalette palette = classifyMaterials(materials, slots, 0, 28);
        const std::vector<ModelPart> parts = buildModelParts(attrib, shapes, fixtureNames(), slots, palette, 28);
        for (const ModelPart& part : parts) {
            for (const uint32_t index : part.indices) ASSERT_LT(index, part.vertices.size());
        }
        HeliState heli;
        ModelBounds bounds;
        fillModelExtents(parts, 0.004f, bounds, heli);
    }
}

// A model whose OBJ yields no face the parts keep draws nothing; the loaders refuse it by this test,
// which must agree with what buildModelParts builds.
TEST(ModelPartsTest, UsableFaceMeansTheBuiltPartsHoldATriangle) {
    LooseContentDir dir;
    const std::string noise = noiseBytes(20000, 777);
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        const char* name;
        std::string obj;
        bool usable;
    } cases[] = {
        {"empty file", "", false},
        {"random bytes", noise, false},
        {"positions only", triangle, false},
        {"lines and points", triangle + "l 1 2\np 3\n", false},
        {"a corner past the positions", triangle + "f 1 2 4\n", false},
        {"faces before any position", "f 1 2 3\n", false},
        {"one triangle", triangle + "f 1 2 3\n", true},
        {"relative corners", triangle + "f -3 -2 -1\n", true},
        {"a quad", triangle + "v 1 1 0\nf 1 2 4 3\n", true},
        {"a face in the second shape", "o empty\n" + triangle + "o full\nf 1 2 3\n", true},
        {"a face among noise", noise.substr(0, 3000) + "\n" + triangle + "f 1 2 3\n", true},
    };
    // The loader must accept every case, even the empty file and noise. Usability comes from
    // hasUsableFace and must match whether buildModelParts produced any index.
    for (const auto& c : cases) {
        writeFileBytes(dir / "model/n/n.obj", c.obj);
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warnings;
        std::string error;
        ASSERT_TRUE(loadObjFromPack(&attrib, &shapes, &materials, &warnings, &error, "./model/n/n.obj", "./model/n"))
            << c.name << ": " << error;
        EXPECT_EQ(hasUsableFace(attrib, shapes), c.usable) << c.name;
        std::vector<int32_t> slots(materials.size(), -1);
        const MaterialPalette palette = classifyMaterials(materials, slots, 0, 28);
        const std::vector<ModelPart> parts = buildModelParts(attrib, shapes, fixtureNames(), slots, palette, 28);
        const bool built =
            std::any_of(parts.begin(), parts.end(), [](const ModelPart& p) { return !p.indices.empty(); });
        EXPECT_EQ(built, c.usable) << c.name;
    }
}

// Slot runs follow each triangle's first corner (the one a flat slot comes from), in index order; a run
// restarts when a slot comes back, and a corner past the vertex list reads as untextured.
TEST(ModelPartsTest, SlotRunsFollowTheFirstCornerInOrder) {
    ModelPart part;
    for (const uint8_t slot : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        ModelVertex v;
        v.slot = slot;
        part.vertices.push_back(v);
    }
    // Triangles led by slots 0, 0, 1 (its other corners on slot 0), 0, 2; then one past the list.
    part.indices = {0, 1, 2, 0, 2, 1, 1, 0, 0, 0, 1, 1, 2, 2, 2, 9, 0, 0};
    const std::vector<ModelSlotRun> runs = slotRunsOf(part);
    // Runs are slot, first index and index count. The first two triangles share slot 0 for 6
    // indices. Slot 0 coming back after slot 1 starts a new run at index 9. Index 9, past the
    // three vertices, gives kNoTextureSlot.
    const ModelSlotRun expected[] = {{0, 0, 6}, {1, 6, 3}, {0, 9, 3}, {2, 12, 3}, {kNoTextureSlot, 15, 3}};
    ASSERT_EQ(runs.size(), std::size(expected));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].slot, expected[i].slot) << i;
        EXPECT_EQ(runs[i].firstIndex, expected[i].firstIndex) << i;
        EXPECT_EQ(runs[i].indexCount, expected[i].indexCount) << i;
    }
    // A trailing partial triangle is no triangle.
    part.indices = {0, 1};
    EXPECT_TRUE(slotRunsOf(part).empty());
}

TEST(ModelPartsTest, GrowBounds) {
    PartBounds box = kEmptyPartBounds;
    // The empty box takes the first point as both corners (min x, y, z then max); later points
    // only widen it.
    growBounds(box, 1, 2, 3);
    EXPECT_EQ(box, (PartBounds{1, 2, 3, 1, 2, 3}));
    growBounds(box, -1, 5, 0);
    EXPECT_EQ(box, (PartBounds{-1, 2, 0, 1, 5, 3}));
    ModelBounds m;
    // The ModelBounds overload grows its min and max arrays the same way.
    growBounds(m, 4, -4, 0);
    EXPECT_FLOAT_EQ(m.min[0], 4);
    EXPECT_FLOAT_EQ(m.max[1], -4);
}

}  // namespace
