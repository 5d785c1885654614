// The stick-gimbal display without the GPU: mesh sorting and colours, slots per stick mode, the row
// layout, stick deflections and the part transforms.
#include "scene/gimbal_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <glm/geometric.hpp>

#include "sim/InputState.h"
#include "support/loose_content.h"

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

glm::vec3 pos(const GimbalVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

constexpr const char* kMtl =
    "newmtl Steel_-_Satin_1\nKd 0.7 0.7 0.7\n"
    "newmtl Aluminum_-_Satin\nKd 0.8 0.8 0.8\n"
    "newmtl Opaque(204,204,204)\nKd 0.8 0.8 0.8\n"
    "newmtl Rubber\nKd 0.1 0.1 0.1\n";

// Four shapes: a base triangle (steel), the stick shaft (aluminium, shown as steel), a cradle
// triangle without material and a cradle triangle of an unknown material. File axes: z up.
constexpr const char* kObj =
    "mtllib gimbal.mtl\n"
    "v 0 0 0\nv 2 0 0\nv 0 4 0\nv 0 0 6\nv 1 1 1\n"
    "vn 0 0 1\n"
    "o stick2\nusemtl Steel_-_Satin_1\nf 1//1 2//1 3//1\n"
    "o stick6\nusemtl Aluminum_-_Satin\nf 1 2 4\n"
    "o stick1\nf 2 3 5\n"
    "o stick9\nusemtl Rubber\nf 3 4 5\nusemtl Opaque(204,204,204)\nf 1 3 5\n";

GimbalModel parse(const char* obj) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, error;
    std::istringstream objStream(obj), mtlStream(kMtl);
    tinyobj::MaterialStreamReader reader(mtlStream);
    EXPECT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &error, &objStream, &reader)) << error;
    GimbalModel model;
    gimbalModelFromObj(attrib, shapes, materials, model);
    return model;
}

TEST(GimbalModelTest, ShapesSortedAxesSwappedAndColouredByMaterial) {
    const GimbalModel m = parse(kObj);
    ASSERT_EQ(m.base.size(), 3u);
    ASSERT_EQ(m.stick.size(), 3u);
    ASSERT_EQ(m.cradle.size(), 9u);

    // (x, y, z) becomes (x, -z, y); the file normal (0, 0, 1) becomes (0, -1, 0).
    expectNear(pos(m.base[2]), {0, 0, 4});
    expectNear(pos(m.stick[2]), {0, -6, 0});
    EXPECT_EQ(m.base[0].normal[1], -1.0f);
    EXPECT_EQ(m.cradle[0].normal[1], 1.0f);  // no normal in the file: up

    const struct {
        const GimbalVertex& v;
        float grey, material;
    } cases[] = {
        {m.base[0], 0.882353f, 0.55f},   // steel
        {m.stick[0], 0.882353f, 0.55f},  // stick6 always steel
        {m.cradle[0], 1.0f, 0.85f},      // no material
        {m.cradle[3], 0.164706f, 0.45f}, // any other material
        {m.cradle[6], 1.0f, 0.6f},       // Opaque(204,204,204)
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(c.v.colour[0], c.grey);
        EXPECT_FLOAT_EQ(c.v.colour[2], c.grey);
        EXPECT_FLOAT_EQ(c.v.colour[3], c.material);
    }

    // Box over converted positions: x 0..2, y -6..0, z 0..4.
    expectNear(m.centre, {1, -3, 2});
    expectNear(m.pivot, {1, -6, 2});
    EXPECT_NEAR(m.scale, 1.4f / 6.0f, 1e-6f);
}

TEST(GimbalModelTest, BrokenIndicesAndFlatModels) {
    tinyobj::attrib_t attrib;
    attrib.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    tinyobj::shape_t shape;
    shape.name = "stick3";
    tinyobj::index_t good{0, -1, -1}, bad{7, 9, -1};
    shape.mesh.indices = {good, good, bad, good, good, good, good};  // one broken triangle, one loose index
    shape.mesh.material_ids = {42, 42};
    GimbalModel m;
    gimbalModelFromObj(attrib, {shape}, {}, m);
    EXPECT_EQ(m.base.size(), 3u);
    EXPECT_FLOAT_EQ(m.base[0].colour[3], 0.85f);  // out-of-range material counts as none
    EXPECT_EQ(m.scale, 1.0f);                     // all at one point: scale stays 1
}

TEST(GimbalModelTest, LoadingReportsMissingAndEmptyFiles) {
    halvex::test::LooseContentDir dir;
    GimbalModel m;
    EXPECT_FALSE(loadGimbalObjModel(m));
    std::filesystem::create_directories(dir / "misc");
    std::ofstream(dir / "misc/gimbal.obj") << "# nothing\nv 1 2 3\n";
    EXPECT_FALSE(loadGimbalObjModel(m));
    std::ofstream(dir / "misc/gimbal.obj") << kObj;
    std::ofstream(dir / "misc/gimbal.mtl") << kMtl;
    ASSERT_TRUE(loadGimbalObjModel(m));
    EXPECT_EQ(m.cradle.size(), 9u);
    EXPECT_FLOAT_EQ(m.base[0].colour[3], 0.55f);
}

TEST(GimbalSlotsTest, CurrentModeAndChosenOtherModes) {
    const struct {
        int32_t current;
        bool show;
        int32_t other;
        std::vector<int32_t> modes;
    } cases[] = {
        {2, true, 0, {2}},         {0, true, 0, {2}},  // outside 1..4 counts as 2
        {7, true, 0, {2}},         {2, false, 0, {}},
        {1, true, 20, {1, 2, 4}},  {3, false, 30, {1, 2, 4}},
        {2, true, 1, {2}},         {2, false, 4, {}},  // the current mode's bit does not show it
        {4, true, 30, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gimbalSlotModes(c.current, c.show, c.other), c.modes) << c.current << " " << c.show << " " << c.other;
    }
}

TEST(GimbalLayoutTest, RowPlacement) {
    const float e = 86.36363f;
    struct Case {
        const char* name;
        size_t n;
        GimbalScreen screen;
        float x, y, width, height, sceneWidth, halfSpacing;
    } cases[] = {
        {"one slot", 1, {1600, 1000, 0, 0, 0, 1}, 800 - 2.2f * e, 1000 - 2.2f * e - 20, 4.4f * e, 2.2f * e, 4.4f, 1.3f},
        {"one slot over a replay bar", 1, {1600, 1000, 50, 0, 0, 1}, 800 - 2.2f * e, 1000 - 2.2f * e - 70, 4.4f * e,
         2.2f * e, 4.4f, 1.3f},
        {"two slots between panels", 2, {1600, 1000, 0, 100, 700, 2}, 800 - 5.4f * e, 1000 - 2.2f * e - 20,
         10.8f * e, 2.2f * e, 5.4f, 1.2f},
        // d = 0.5; q stops at 0.45 and the row is wider than the window.
        {"four slots on a narrow window", 4, {400, 600, 0, 0, 0, 0}, 0, 600 - 2.2f * 0.5f * e * 0.45f - 10,
         4 * 5.4f * 0.5f * e * 0.45f, 2.2f * 0.5f * e * 0.45f, 5.4f, 1.2f},
    };
    for (const Case& c : cases) {
        const GimbalLayout l = gimbalLayout(std::vector<int32_t>(c.n, 2), c.screen);
        EXPECT_NEAR(l.x, c.x, 0.01f) << c.name;
        EXPECT_NEAR(l.y, c.y, 0.01f) << c.name;
        EXPECT_NEAR(l.width, c.width, 0.01f) << c.name;
        EXPECT_NEAR(l.height, c.height, 0.01f) << c.name;
        EXPECT_EQ(l.sceneWidth, c.sceneWidth) << c.name;
        EXPECT_EQ(l.halfSpacing, c.halfSpacing) << c.name;
    }
    EXPECT_EQ(gimbalLayout({}, GimbalScreen{1600, 1000}).width, 0.0f);
}

TEST(GimbalSticksTest, DeflectionsPerStickMode) {
    InputState in;
    in.elevator = 0.1f;   // pitch
    in.aileron = 0.2f;    // roll
    in.rudder = 0.3f;     // yaw
    in.collective = 0.4f;
    const struct {
        int32_t mode;
        glm::vec2 left, right;
    } cases[] = {
        {1, {-0.3f, -0.1f}, {0.2f, 0.4f}},
        {2, {-0.3f, 0.4f}, {0.2f, -0.1f}},
        {3, {0.2f, -0.1f}, {-0.3f, 0.4f}},
        {4, {0.2f, 0.4f}, {-0.3f, -0.1f}},
    };
    for (const auto& c : cases) {
        const auto d = gimbalDeflections(c.mode, in);
        EXPECT_EQ(d[0], c.left) << c.mode;
        EXPECT_EQ(d[1], c.right) << c.mode;
    }
}

TEST(GimbalTransformTest, RotationsAndPartPlacement) {
    // Full forward throw tilts the cradle 30 degrees about x; full right throw turns the stick about z.
    const auto r = gimbalRotations(1.0f, 1.0f);
    expectNear(r[0] * glm::vec3(0, 1, 0), {0, 0.866025f, -0.5f});
    expectNear(r[1] * glm::vec3(1, 0, 0), r[0] * glm::vec3(0.866025f, -0.5f, 0));
    expectNear(gimbalRotations(0.0f, 0.0f)[1] * glm::vec3(1, 2, 3), {1, 2, 3});

    GimbalModel m;
    m.centre = {1, 2, 3};
    m.pivot = {1, 0, 3};
    m.scale = 0.5f;
    const glm::vec3 at(2, 0, 0);
    for (const glm::mat3& R : {glm::mat3(1.0f), r[1]}) {
        const GimbalPush p = gimbalPartPush(m, at, R, glm::mat4(1.0f));
        const glm::mat4& M = p.viewProjectionModel;
        const glm::vec3 T = at + (m.pivot - m.centre) * m.scale;  // the pivot's place: it stays put
        expectNear(glm::vec3(M * glm::vec4(m.pivot, 1)), T);
        expectNear(glm::vec3(M * glm::vec4(p.eye.x, p.eye.y, p.eye.z, 1)), kGimbalEye);
        expectNear(R * glm::vec3(p.lightDirection), kGimbalLight);
        EXPECT_EQ(p.eye.w, 0.0f);
    }
    const GimbalPush still = gimbalPartPush(m, at, glm::mat3(1.0f), glm::mat4(1.0f));
    expectNear(glm::vec3(still.viewProjectionModel * glm::vec4(m.centre, 1)), at);  // centred on its place
}

TEST(GimbalTransformTest, SceneProjection) {
    const glm::mat4 vp = gimbalViewProjection(2, 5.4f);
    const auto ndc = [&](glm::vec3 p) {
        const glm::vec4 c = vp * glm::vec4(p, 1);
        return glm::vec3(c) / c.w;
    };
    expectNear(ndc({0, 0, 0}), {0, 0, 2.1f / 9.9f});
    expectNear(ndc({5.4f, 0, 0}), {1, 0, 2.1f / 9.9f});  // half the row's width
    EXPECT_NEAR(ndc({0, 0, -1.1f}).y, -1.0f, 1e-5f);     // the far side is at the top of the screen
}

}  // namespace
