// misc/: the pictures the user interface and the loading screen show, the flags, the font and the
// stick-gimbal mesh with the shape and material names its loader sorts by.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <tiny_obj_loader.h>

#include "app/data_ifstream.h"
#include "content_test_util.h"
#include "support/temp_home.h"

using namespace content_test;

namespace {

double coverage(const Picture& p) {
    double a = 0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) a += p.rgba[i] / 255.0;
    return a / (double(p.width) * p.height);
}

}  // namespace

TEST(MiscContent, PicturesDecodeWithTheirShapes) {
    ASSERT_TRUE(usePack());
    struct Case {
        const char* path;
        double minAspect, maxAspect;  // width / height
        bool transparent;             // has clear areas
    };
    const Case cases[] = {
        {"misc/intro_pc.png", 1.7, 1.8, false},  {"misc/logo.png", 2.0, 5.0, true},
        {"misc/halvex-air-b.png", 2.0, 6.0, true}, {"misc/switch.png", 0.8, 1.25, true},
        {"misc/radio.png", 1.0, 1.6, true},      {"misc/icon_cyclic.png", 1.0, 1.0, true},
        {"misc/icon_pitch.png", 1.0, 1.0, true}, {"misc/icon_tail.png", 1.0, 1.0, true},
        {"misc/flags/en.png", 1.0, 1.0, true},   {"misc/flags/cs.png", 1.0, 1.0, true},
        {"misc/flags/de.png", 1.0, 1.0, true},   {"misc/flags/pl.png", 1.0, 1.0, true},
        {"misc/flags/fr.png", 1.0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture p = decodePicture(packBytes(c.path));
        ASSERT_TRUE(p.ok());
        const double aspect = double(p.width) / p.height;
        EXPECT_GE(aspect, c.minAspect - 1e-9);
        EXPECT_LE(aspect, c.maxAspect + 1e-9);
        const double cov = coverage(p);
        if (c.transparent) {
            EXPECT_GT(cov, 0.03);  // something is drawn
            EXPECT_LT(cov, 0.9);   // around a clear background
        } else {
            EXPECT_EQ(cov, 1.0);
        }
    }
}

TEST(MiscContent, LogoAndBrandAreNotCutAtTheirEdges) {
    ASSERT_TRUE(usePack());
    for (const char* path : {"misc/logo.png", "misc/halvex-air-b.png"}) {
        SCOPED_TRACE(path);
        const Picture p = decodePicture(packBytes(path));
        ASSERT_TRUE(p.ok());
        // A letter or the emblem cut by the picture's border leaves coverage on the outermost pixels.
        int edgePixels = 0;
        for (int x = 0; x < p.width; ++x) edgePixels += (p.at(x, 0)[3] > 0) + (p.at(x, p.height - 1)[3] > 0);
        for (int y = 0; y < p.height; ++y) edgePixels += (p.at(0, y)[3] > 0) + (p.at(p.width - 1, y)[3] > 0);
        EXPECT_EQ(edgePixels, 0);
    }
}

TEST(MiscContent, FlagsAreRoundBadgesCentredWhereTheListDrawsThem) {
    ASSERT_TRUE(usePack());
    for (const char* code : {"en", "cs", "de", "pl", "fr"}) {
        SCOPED_TRACE(code);
        const Picture p = decodePicture(packBytes(std::string("misc/flags/") + code + ".png"));
        ASSERT_TRUE(p.ok());
        const int s = p.width;
        // Opaque at the disc's centre (0.5, 0.47 of the side), clear in the corners.
        EXPECT_EQ(p.at(s / 2, static_cast<int>(0.47 * s))[3], 255);
        EXPECT_EQ(p.at(0, 0)[3], 0);
        EXPECT_EQ(p.at(s - 1, 0)[3], 0);
    }
}

TEST(MiscContent, FontIsDejaVuSans) {
    ASSERT_TRUE(usePack());
    const std::vector<char> font = packBytes("misc/font.ttf");
    ASSERT_GT(font.size(), 100000u);
    EXPECT_EQ(std::string(font.data(), 4), std::string("\0\1\0\0", 4));  // TrueType outlines
    // The very file of fonts-dejavu-core, not just some TrueType font.
    const std::string dejavu = halvex::test::readFileBytes(std::string(HALVEX_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_FALSE(dejavu.empty());
    EXPECT_TRUE(std::string(font.begin(), font.end()) == dejavu);
}

TEST(MiscContent, GimbalMeshHasTheShapesAndMaterialsItsLoaderSortsBy) {
    ASSERT_TRUE(usePack());
    DataIfstream in("./misc/gimbal.obj");
    ASSERT_TRUE(in.opened);
    DataMaterialReader reader("./misc/");
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    ASSERT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &reader, true, true)) << err;
    std::set<std::string> names;
    for (const tinyobj::shape_t& s : shapes) {
        names.insert(s.name);
        EXPECT_FALSE(s.mesh.indices.empty()) << s.name;
        for (const tinyobj::index_t& i : s.mesh.indices) EXPECT_GE(i.normal_index, 0);
        for (int m : s.mesh.material_ids) EXPECT_GE(m, 0);
    }
    // Base, stick and cradle groups all present.
    for (const char* n : {"stick2", "stick3", "stick4", "stick5", "stick6", "stick7", "stick10"}) EXPECT_TRUE(names.count(n)) << n;
    EXPECT_GT(names.size(), 7u);  // and at least one cradle shape
    std::set<std::string> mats;
    for (const tinyobj::material_t& m : materials) mats.insert(m.name);
    for (const char* n : {"Aluminum_-_Satin", "Steel_-_Satin_1", "Opaque(204,204,204)"}) EXPECT_TRUE(mats.count(n)) << n;
    // As the loader sees it: a file point (x, y, z) becomes (x, -z, y), looked at from +y (the view
    // from (0, 2.2, 0) down to the origin, -z at the top of the screen), and the parts turn about
    // the pivot (centre x, lowest y, centre z) of the whole box. The stick must stand on the base
    // and point at the viewer, or the gimbal shows its underside and moves mirrored.
    auto groupOf = [](const std::string& n) {
        if (n == "stick2" || n == "stick3" || n == "stick4" || n == "stick5") return 0;  // base
        if (n == "stick6" || n == "stick7" || n == "stick10") return 2;                    // stick
        return 1;                                                                          // cradle
    };
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    float groupLoY[3] = {1e9f, 1e9f, 1e9f}, groupHiY[3] = {-1e9f, -1e9f, -1e9f};
    float tipX = 0.0f, tipZ = 0.0f, tipNormalY = 0.0f;
    for (const tinyobj::shape_t& s : shapes) {
        const int g = groupOf(s.name);
        for (const tinyobj::index_t& i : s.mesh.indices) {
            const float* v = &attrib.vertices[3 * static_cast<size_t>(i.vertex_index)];
            const float* n = &attrib.normals[3 * static_cast<size_t>(i.normal_index)];
            const float p[3] = {v[0], -v[2], v[1]};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
            groupLoY[g] = std::min(groupLoY[g], p[1]);
            if (p[1] > groupHiY[g]) {
                groupHiY[g] = p[1];
                if (g == 2) {
                    tipX = p[0];
                    tipZ = p[2];
                    tipNormalY = -n[2];
                }
            }
        }
    }
    const float extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    ASSERT_GT(extent, 0.0f);
    EXPECT_FLOAT_EQ(groupLoY[0], lo[1]);  // the base carries the pivot
    EXPECT_FLOAT_EQ(groupHiY[2], hi[1]);  // the stick's end is nearest the viewer
    EXPECT_GT(groupLoY[2], lo[1] + 0.05f * extent);
    EXPECT_GT(groupHiY[2], groupHiY[0] + 0.5f * (hi[1] - lo[1]));
    EXPECT_GT(tipNormalY, 0.5f);  // the end faces the viewer
    // Upright over the pivot, so that centred sticks stand straight.
    EXPECT_NEAR(tipX, 0.5f * (lo[0] + hi[0]), 0.05f * extent);
    EXPECT_NEAR(tipZ, 0.5f * (lo[2] + hi[2]), 0.05f * extent);
}
