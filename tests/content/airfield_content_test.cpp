// The airfields: airfield.cfg read by loadAirfield from the pack with every line taking effect; the
// photo panoramas' six faces square, of one size, upright and joining without seams; previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <glm/glm.hpp>

#include "app/Settings.h"
#include "content_test_util.h"
#include "world/airfield_config.h"

using namespace content_test;

namespace {

std::string sourceCfg(const std::string& id) {
    const std::vector<char> b = [&] {
        std::vector<char> v;
        FILE* f = std::fopen((kContentDir + "/airfields/" + id + "/airfield.cfg").c_str(), "rb");
        if (!f) return v;
        for (int c; (c = std::fgetc(f)) != EOF;) v.push_back(static_cast<char>(c));
        std::fclose(f);
        return v;
    }();
    return std::string(b.begin(), b.end());
}

bool isPhoto(const std::string& id) {
    for (const std::string& l : lines(sourceCfg(id))) {
        const std::vector<std::string> w = words(l);
        if (w.size() >= 2 && w[0] == "type" && w[1] == "terrain") return false;
    }
    return true;
}

// The folder that holds the airfield's files.
std::string folderOf(const std::string& id) { return "skybox/" + id + (isPhoto(id) ? "_pc" : ""); }

// Cube-map face selection of the graphics API: major axis, then (sc, tc, ma) per face, layers in
// the order +X, -X, +Y, -Y, +Z, -Z; s and t in 0..1 with t = 0 on the first row.
void faceOf(float x, float y, float z, int& face, float& s, float& t) {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float sc, tc, ma;
    if (ax >= ay && ax >= az) {
        face = x > 0 ? 0 : 1;
        sc = x > 0 ? -z : z;
        tc = -y;
        ma = ax;
    } else if (ay >= az) {
        face = y > 0 ? 2 : 3;
        sc = x;
        tc = y > 0 ? z : -z;
        ma = ay;
    } else {
        face = z > 0 ? 4 : 5;
        sc = z > 0 ? x : -x;
        tc = -y;
        ma = az;
    }
    s = 0.5f * (sc / ma + 1.0f);
    t = 0.5f * (tc / ma + 1.0f);
}

class AirfieldContent : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(usePack()); }
};

std::array<Picture, 6> faces(const std::string& id) {
    static const char* names[6] = {"right", "left", "top", "bottom", "front", "back"};
    std::array<Picture, 6> f;
    for (int i = 0; i < 6; ++i) f[i] = decodePicture(packBytes(folderOf(id) + "/" + names[i] + ".jpg"));
    return f;
}

}  // namespace

TEST_P(AirfieldContent, AirfieldCfgIsReadWholeByLoadAirfield) {
    const std::string id = GetParam();
    const std::string text = sourceCfg(id);
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(packHas(folderOf(id) + "/airfield.cfg"));
    const std::vector<char> packed = packBytes(folderOf(id) + "/airfield.cfg");
    EXPECT_EQ(std::string(packed.begin(), packed.end()), text);  // copied as written

    // Every line must take effect: besides the airfield as loadAirfield finds it, the text is also
    // parsed onto values that no line sets, with the switches once all off and once all on, so a
    // line that leaves its field alone cannot pass by matching a default.
    auto checkLines = [&](const AirfieldSettings& a, const char* what) {
        SCOPED_TRACE(what);
        const TerrainParams& t = a.terrainParams;
        int checked = 0;
        for (const std::string& l : lines(text)) {
            const std::vector<std::string> w = words(l);
            if (w.empty() || w[0][0] == '#') continue;
            ASSERT_GE(w.size(), 2u) << l;
            const std::string& k = w[0];
            const float v = std::strtof(w[1].c_str(), nullptr);
            ++checked;
            if (k == "sun_dir") {
                ASSERT_EQ(w.size(), 4u);
                for (int i = 0; i < 3; ++i) EXPECT_EQ(a.sunDir[i], std::strtof(w[i + 1].c_str(), nullptr));
            } else if (k == "sun_bloom") EXPECT_EQ(a.sunBloom, v != 0) << l;
            else if (k == "dust") EXPECT_EQ(a.dust, v != 0) << l;
            else if (k == "snow") EXPECT_EQ(a.snow, v != 0) << l;
            else if (k == "type") EXPECT_EQ(a.proceduralTerrain, w[1] == "terrain");
            else if (k == "seed") EXPECT_EQ(t.seed, std::strtoul(w[1].c_str(), nullptr, 10));
            else if (k == "hills") EXPECT_EQ(t.hills, v);
            else if (k == "trees") EXPECT_EQ(t.trees, v);
            else if (k == "grass") EXPECT_EQ(t.grass, v);
            else if (k == "fog") EXPECT_EQ(t.fog, v);
            else if (k == "exposure") EXPECT_EQ(t.exposure, v);
            else if (k == "clouds") EXPECT_EQ(t.clouds, v);
            else if (k == "wind") EXPECT_EQ(t.wind, v);
            else if (k == "water") EXPECT_EQ(t.water, v != 0);
            else if (k == "water_level") EXPECT_EQ(t.waterLevel, v);
            else if (k == "beach") EXPECT_EQ(t.beach, v != 0);
            else ADD_FAILURE() << "key loadAirfield does not know: " << l;
        }
        EXPECT_GE(checked, 4);
    };
    Settings s;
    s.airfield = id;
    loadAirfield(s);
    const AirfieldSettings& a = s.airfieldSettings;
    EXPECT_EQ(a.proceduralTerrain, !isPhoto(id));
    checkLines(a, "loadAirfield");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.terrainParams.sunDir[i], a.sunDir[i]);
    for (bool on : {false, true}) {
        AirfieldSettings p;
        p.sunDir = glm::vec3(-99.0f);
        p.sunBloom = p.dust = p.snow = p.proceduralTerrain = on;
        TerrainParams& t = p.terrainParams;
        t.seed = 0xDEADBEEFu;
        t.hills = t.trees = t.grass = t.fog = t.exposure = t.clouds = t.wind = t.waterLevel = -99.0f;
        t.water = t.beach = on;
        std::istringstream in(text);
        parseAirfieldConfig(in, p);
        checkLines(p, on ? "parsed onto switches on" : "parsed onto switches off");
    }
    // The sun shines from above.
    EXPECT_LT(a.sunDir.y, 0.0f);
}

TEST_P(AirfieldContent, PreviewPictureIsWhereTheSelectionLooks) {
    const Picture p = decodePicture(packBytes(folderOf(GetParam()) + "/view.png"));
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.width, p.height);
    // A photo airfield has no preview in skybox/<id>/, so the selection falls back to <id>_pc/.
    if (isPhoto(GetParam())) {
        EXPECT_FALSE(packHas("skybox/" + GetParam() + "/view.png"));
    }
}

TEST_P(AirfieldContent, PhotoFacesAreSquareOfOneSizeAndUpright) {
    if (!isPhoto(GetParam())) {
        EXPECT_FALSE(packHas("skybox/" + GetParam() + "_pc/right.jpg"));
        return;
    }
    const std::array<Picture, 6> f = faces(GetParam());
    for (const Picture& p : f) {
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.width, p.height);
        EXPECT_EQ(p.width, f[0].width);
        EXPECT_EQ(p.channels, 3);
    }
    EXPECT_GE(f[0].width, 512);
    EXPECT_LE(f[0].width, 2048);
    // Sky above (blue wins), ground below: the top face is bluer than the bottom face, and every
    // side face is bluer in its top rows than in its bottom rows.
    auto blueness = [](const Picture& p, int y0, int y1) {
        double b = 0, rg = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < p.width; ++x) {
                b += p.at(x, y)[2];
                rg += 0.5 * (p.at(x, y)[0] + p.at(x, y)[1]);
            }
        return (b - rg) / ((y1 - y0) * double(p.width));
    };
    const int n = f[0].width;
    EXPECT_GT(blueness(f[2], 0, n), blueness(f[3], 0, n) + 5.0);
    for (int side : {0, 1, 4, 5}) EXPECT_GT(blueness(f[side], 0, n / 8), blueness(f[side], n - n / 8, n) + 5.0);
}

TEST_P(AirfieldContent, PhotoFacesJoinWithoutSeams) {
    if (!isPhoto(GetParam())) return;
    const std::array<Picture, 6> f = faces(GetParam());
    for (const Picture& p : f) ASSERT_TRUE(p.ok());
    const int n = f[0].width;
    // Every cube edge: points along it, looked up half a texel inside each of the two faces.
    std::vector<double> diffs;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            for (float sa : {-1.0f, 1.0f})
                for (float sb : {-1.0f, 1.0f}) {
                    const int c = 3 - a - b;
                    for (int i = 0; i < n; ++i) {
                        float d[3];
                        d[a] = sa;
                        d[b] = sb;
                        d[c] = -1.0f + 2.0f * (i + 0.5f) / n;
                        float pa[3] = {d[0], d[1], d[2]}, pb[3] = {d[0], d[1], d[2]};
                        pa[b] *= 1.0f - 1.0f / n;  // a stays the major axis
                        pb[a] *= 1.0f - 1.0f / n;
                        int fa, fb;
                        float s1, t1, s2, t2;
                        faceOf(pa[0], pa[1], pa[2], fa, s1, t1);
                        faceOf(pb[0], pb[1], pb[2], fb, s2, t2);
                        ASSERT_NE(fa, fb);
                        auto px = [n](float v) { return std::clamp(static_cast<int>(v * n), 0, n - 1); };
                        const unsigned char* ca = f[fa].at(px(s1), px(t1));
                        const unsigned char* cb = f[fb].at(px(s2), px(t2));
                        double diff = 0;
                        for (int k = 0; k < 3; ++k) diff = std::max(diff, std::fabs(double(ca[k]) - cb[k]));
                        diffs.push_back(diff);
                    }
                }
    std::sort(diffs.begin(), diffs.end());
    double mean = 0;
    for (double v : diffs) mean += v;
    mean /= diffs.size();
    // Neighbouring texels across an edge differ as little as neighbours inside a face: a few levels
    // on average (JPEG included), never a visible step along the edge.
    EXPECT_LT(mean, 6.0);
    EXPECT_LT(diffs[diffs.size() * 99 / 100], 24.0);
}

TEST_P(AirfieldContent, PhotoSunStandsWhereAirfieldCfgSendsTheLight) {
    if (!isPhoto(GetParam())) return;
    // The sky box and the model's lighting must agree: the painted sun lies towards -sun_dir, and the
    // sky glows there, not where a turned or mirrored face set would put it.
    Settings s;
    s.airfield = GetParam();
    loadAirfield(s);
    const glm::vec3 d = s.airfieldSettings.sunDir;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    ASSERT_GT(len, 0.0f);
    const float sun[3] = {-d.x / len, -d.y / len, -d.z / len};
    const std::array<Picture, 6> f = faces(GetParam());
    for (const Picture& p : f) ASSERT_TRUE(p.ok());
    const int n = f[0].width;
    auto minChannel = [](const unsigned char* c) { return std::min({c[0], c[1], c[2]}); };
    int face;
    float fs, ft;
    faceOf(sun[0], sun[1], sun[2], face, fs, ft);
    const auto px = [n](float v) { return std::clamp(static_cast<int>(v * n), 0, n - 1); };
    EXPECT_GE(minChannel(f[face].at(px(fs), px(ft))), 250);
    // Mean brightness of the sky within 8 degrees of a direction.
    auto glow = [&](const glm::vec3& c) {
        const glm::vec3 helper = std::fabs(c.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 u = glm::normalize(glm::cross(helper, c)), w = glm::cross(c, u);
        double sum = 0.0;
        int count = 0;
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 24; ++k) {
                const float a = (r + 0.5f) * 0.0174533f, b = k * 0.261799f;
                const glm::vec3 v = c * std::cos(a) + (u * std::cos(b) + w * std::sin(b)) * std::sin(a);
                int fi;
                float s1, t1;
                faceOf(v.x, v.y, v.z, fi, s1, t1);
                sum += minChannel(f[fi].at(px(s1), px(t1)));
                ++count;
            }
        return sum / count;
    };
    // The same sky with the sun turned about the vertical or mirrored: only the true place glows.
    const glm::vec3 at(sun[0], sun[1], sun[2]);
    const double here = glow(at);
    const glm::vec3 others[] = {{-at.z, at.y, at.x}, {-at.x, at.y, -at.z}, {at.z, at.y, -at.x},
                                {-at.x, at.y, at.z}, {at.x, at.y, -at.z}, {at.z, at.y, at.x}};
    for (const glm::vec3& o : others) {
        if (glm::dot(o, at) > std::cos(0.35f)) continue;  // too close to tell apart
        EXPECT_GT(here, glow(o) + 40.0) << "sun glow " << here << " vs " << glow(o) << " at (" << o.x << ", " << o.y << ", " << o.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Airfields, AirfieldContent, ::testing::ValuesIn(airfieldIds()));

TEST(AirfieldContentSet, ThreePhotoAndThreeGeneratedAirfields) {
    EXPECT_EQ(airfieldIds(), (std::vector<std::string>{"base", "beach", "lake", "road", "snow", "valley"}));
    for (const char* id : {"base", "snow", "road"}) EXPECT_TRUE(isPhoto(id)) << id;
    for (const char* id : {"valley", "lake", "beach"}) EXPECT_FALSE(isPhoto(id)) << id;
}
