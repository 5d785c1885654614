// The helicopter models: OBJ and MTL through the pack, part names as the designer meant them,
// material classes, geometry against the model.cfg placement keys, textures, and model.cfg read by
// the system's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include <tiny_obj_loader.h>

#include "app/Settings.h"
#include "app/data_ifstream.h"
#include "content_test_util.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/model_cfg.h"

using namespace content_test;

namespace {

// Part kinds as the model loader sorts shapes (first hit wins in this order).
enum Kind { Body = 0, MainRotor = 1, TailRotor = 2, Canopy = 3, Skids = 4, Boom = 5, MainBlades = 10,
            MainClip = 11, TailBlades = 20, TailClip = 21 };

// Follows the loader's order. The main-rotor, main-blade and main-clip lists come first, and the
// || chain stops at the first list that reports a match. A tail-rotor match then still lets the
// tail blade and clip lists change k before it returns. Canopy, skids and boom are tried only
// after both rotors, and a name that no list claims is Body.
int32_t kindOf(const HeliState& heli, const std::string& name) {
    const PartNameLists& h = heli.partNames;
    int32_t k = Body;
    // A name that matches both a main-rotor and a main-blade pattern gets the kind of the
    // main-rotor list, because || never reaches the later calls.
    if (matchPartName(&k, h.mainRotorNames, name, MainRotor) || matchPartName(&k, h.mainBladeNames, name, MainBlades) ||
        matchPartName(&k, h.mainClipNames, name, MainClip))
        return k;
    if (matchPartName(&k, h.tailRotorNames, name, TailRotor)) {
        // Both calls run whatever the other returns, so when a name matches both lists the clip
        // call, being last, has the final say.
        matchPartName(&k, h.tailBladeNames, name, TailBlades);
        matchPartName(&k, h.tailClipNames, name, TailClip);
        return k;
    }
    if (matchPartName(&k, h.canopyNames, name, Canopy) || matchPartName(&k, h.skidNames, name, Skids) ||
        matchPartName(&k, h.boomNames, name, Boom))
        return k;
    return Body;
}

// What each shape is meant to be, per power plant.
const std::map<std::string, int32_t> kCommonShapes = {
    {"canopy", Canopy},         {"frame", Body},          {"main_shaft", Body},
    {"swashplate", Body},       {"skid_tubes", Skids},    {"skid_struts", Skids},
    {"tail_boom", Boom},        {"tail_boom_case", Boom}, {"tail_fin", Boom},
    {"tail_stabiliser", Boom},  {"boom_supports", Body},  {"main_hub", MainRotor},
    {"main_grip", MainClip},    {"main_blade", MainBlades}, {"tail_rotor_hub", TailRotor},
    {"tail_rotor_grip", TailClip}, {"tail_rotor_blade", TailBlades},
};
// The power plant is the only shape that differs between models. "vortex-nitro" gets "engine" and
// every other id gets "motor", both sorted as Body; "vortex-580", for example, expects "motor".
std::map<std::string, int32_t> intendedShapes(const std::string& id) {
    std::map<std::string, int32_t> m = kCommonShapes;
    m[id == "vortex-nitro" ? "engine" : "motor"] = Body;
    return m;
}

// Holds the three objects that loadModelCfg fills in one call, so a test can read flight
// parameters, part lists and scene settings together.
struct LoadedCfg {
    FlightParams params;
    HeliState heli;
    Settings settings;
};

// Only settings.model is set before the load, so the id alone picks the model folder. Every other
// field starts from its type's own defaults.
LoadedCfg loadCfg(const std::string& id) {
    LoadedCfg c;
    c.settings.model = id;
    loadModelCfg(&c.params, &c.heli, &c.settings);
    return c;
}

std::string cfgText(const std::string& id) {
    const std::vector<char> b = packBytes("model/" + id + "/model.cfg");
    return std::string(b.begin(), b.end());
}

// ok stays false when the OBJ cannot be opened, and err is then left empty. A failed open and a
// failed parse look alike apart from the message.
struct Obj {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    bool ok = false;
};

Obj loadObj(const std::string& folder, const std::string& objFile) {
    Obj o;
    // The OBJ is opened by a relative path inside the model's folder, and the material reader
    // below resolves the MTL names against the same folder.
    DataIfstream in("./" + folder + "/" + objFile + ".obj");
    if (!in.opened) return o;
    DataMaterialReader reader("./" + folder + "/");
    // The two trailing true arguments ask tinyobjloader to triangulate every face and to fall back
    // to default vertex colours. Triangulation is why each shape's index count is a multiple of
    // three.
    o.ok = tinyobj::LoadObj(&o.attrib, &o.shapes, &o.materials, &o.warn, &o.err, &in, &reader, true, true);
    return o;
}

// Starts inverted, lo above hi, so the first grow sets both ends. A box that never grows reports
// centre 0, since (1e9 + -1e9) / 2 = 0.
struct Box {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    void grow(const float* p) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    float centre(int i) const { return 0.5f * (lo[i] + hi[i]); }
};

// Returns the first shape with that exact name, or nullptr when no shape has it.
const tinyobj::shape_t* shapeNamed(const Obj& o, const std::string& name) {
    for (const tinyobj::shape_t& s : o.shapes)
        if (s.name == name) return &s;
    return nullptr;
}

// Calls f once per face corner rather than once per distinct vertex. A shared vertex is visited
// several times, which leaves min/max and hypot results unchanged.
template <class F>
void forEachVertex(const Obj& o, const tinyobj::shape_t& s, F f) {
    for (const tinyobj::index_t& i : s.mesh.indices) f(&o.attrib.vertices[3 * static_cast<size_t>(i.vertex_index)]);
}

// Parameterised by model id; SetUp fails every test of a model with the given message when usePack
// returns false.
class ModelContent : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(usePack()) << "bin/halvex-air.dat missing or refused"; }
};

}  // namespace

// The OBJ name comes from the model's own model.cfg, so the test exercises the same lookup the
// game uses before reading geometry and materials.
TEST_P(ModelContent, ObjLoadsWithItsMaterialsThroughThePack) {
    const LoadedCfg c = loadCfg(GetParam());
    ASSERT_FALSE(c.heli.objFile.empty());
    const Obj o = loadObj("model/" + GetParam(), c.heli.objFile);
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_TRUE(o.err.empty()) << o.err;
    EXPECT_FALSE(o.materials.empty());
    EXPECT_FALSE(o.attrib.normals.empty());
    for (const tinyobj::shape_t& s : o.shapes) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.mesh.indices.empty());
        EXPECT_EQ(s.mesh.indices.size() % 3, 0u);
        for (int m : s.mesh.material_ids) EXPECT_GE(m, 0);  // every face names a material of the MTL
        for (const tinyobj::index_t& i : s.mesh.indices) {
            // tinyobjloader stores -1 for a missing normal or texture coordinate, so both checks
            // demand full normals and UVs on every face corner.
            EXPECT_GE(i.normal_index, 0);
            EXPECT_GE(i.texcoord_index, 0);
        }
    }
}

// Each shape must appear in the intended table and sort to its listed kind through kindOf. Each
// table entry must be present, and each configured pattern must match some shape.
TEST_P(ModelContent, EveryShapeIsThePartItWasMadeFor) {
    const LoadedCfg c = loadCfg(GetParam());
    const Obj o = loadObj("model/" + GetParam(), c.heli.objFile);
    ASSERT_TRUE(o.ok) << o.err;
    const std::map<std::string, int32_t> intended = intendedShapes(GetParam());
    std::set<std::string> seen;
    for (const tinyobj::shape_t& s : o.shapes) {
        seen.insert(s.name);
        const auto it = intended.find(s.name);
        ASSERT_NE(it, intended.end()) << "unexpected shape " << s.name;
        EXPECT_EQ(kindOf(c.heli, s.name), it->second) << s.name;
    }
    for (const auto& [name, kind] : intended) EXPECT_TRUE(seen.count(name)) << "missing shape " << name;
    // No pattern is dead weight: each one claims at least one shape.
    const PartNameLists& n = c.heli.partNames;
    const std::vector<const std::vector<std::string>*> lists = {
        &n.mainRotorNames, &n.mainClipNames, &n.mainBladeNames, &n.tailRotorNames, &n.tailClipNames,
        &n.tailBladeNames, &n.canopyNames, &n.skidNames, &n.boomNames};
    for (const std::vector<std::string>* list : lists) {
        EXPECT_FALSE(list->empty());
        for (const std::string& pattern : *list) {
            bool any = false;
            for (const tinyobj::shape_t& s : o.shapes) {
                int32_t k = 0;
                // Each pattern is tried on its own with a throwaway kind of 1; only whether it
                // matched matters, and any stops further matching after the first hit.
                any = any || matchPartName(&k, {pattern}, s.name, 1);
            }
            EXPECT_TRUE(any) << "pattern " << pattern << " matches no shape";
        }
    }
}

// A material's class is the value of the first group in which any keyword occurs, and class 0
// means no keyword hit. For example, "Steel_-_Satin_1" misses the rubber and gold groups and hits
// "steel", giving 3. The test demands classes 0 to 6, so at least one material must match no
// keyword at all.
TEST_P(ModelContent, MaterialsCoverEveryMaterialClassWithinTheTextureAndPaletteLimits) {
    const LoadedCfg c = loadCfg(GetParam());
    const Obj o = loadObj("model/" + GetParam(), c.heli.objFile);
    ASSERT_TRUE(o.ok) << o.err;
    // The keyword groups of the material classes, in the order they are tested.
    const std::vector<std::pair<int, std::vector<std::string>>> groups = {
        {5, {"rubber", "belt", "foam", "tire", "tyre", "nylon"}},
        {6, {"gold", "brass", "copper", "bronze"}},
        {3, {"chrome", "stainless", "steel", "screw", "bolt", "bearing", "shiny", "titan", "metal"}},
        {4, {"alu"}},
        {2, {"carbon", "cf_", "weave", "g10", "fiber", "fibre"}},
        {1, {"canopy", "boom", "panel", "blade", "tank", "skid", "paint", "frame"}},
    };
    std::set<int> classes;
    std::set<std::string> textures;
    int untextured = 0;
    for (const tinyobj::material_t& m : o.materials) {
        // Name and diffuse texture name are joined with a space so a keyword in either one counts.
        // Each character is cast to unsigned char before tolower, which std::tolower needs for
        // non-ASCII bytes.
        std::string text = m.name + " " + m.diffuse_texname;
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        int cls = 0;
        for (const auto& [value, keys] : groups) {
            for (const std::string& k : keys)
                if (text.find(k) != std::string::npos) cls = value;
            // Group order decides ties. A "brass screw" material hits the gold group (6) before
            // the steel group (3) is tried.
            if (cls) break;
        }
        classes.insert(cls);
        if (m.diffuse_texname.empty()) ++untextured;
        else textures.insert(m.diffuse_texname);
    }
    EXPECT_EQ(classes, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_LE(textures.size(), 16u);  // every textured material gets its class in the palette
    EXPECT_LE(untextured, 16);        // every untextured material gets a palette colour
    // Each distinct texture file named by the MTL must decode from the model folder and be at most
    // 1024 pixels on its longer side.
    for (const std::string& t : textures) {
        const Picture p = decodePicture(packBytes("model/" + GetParam() + "/" + t));
        EXPECT_TRUE(p.ok()) << t;
        EXPECT_LE(std::max(p.width, p.height), 1024) << t;
    }
}

// Geometry is measured in model units and compared with model.cfg values, using modelScale only
// where a result is stated in world units.
TEST_P(ModelContent, GeometrySitsWhereModelCfgPlacesTheRotorsAndDiscs) {
    const LoadedCfg c = loadCfg(GetParam());
    const Obj o = loadObj("model/" + GetParam(), c.heli.objFile);
    ASSERT_TRUE(o.ok) << o.err;
    const float scale = c.settings.modelScale, mainPos = c.settings.mainPos;
    const float tailPos = c.settings.tailPos, tailPos2 = c.settings.tailPos2;
    // Main blade: its tip on the rim of the drawn disc (3 world units), spanning towards -z from the
    // shaft on the y axis, its pitch axis at hub height.
    const tinyobj::shape_t* blade = shapeNamed(o, "main_blade");
    ASSERT_NE(blade, nullptr);
    float tip = 0.0f;
    Box bladeBox;
    forEachVertex(o, *blade, [&](const float* p) {
        // hypot of x and z is the distance from the shaft on the y axis, so tip is the blade's
        // largest radius.
        tip = std::max(tip, std::hypot(p[0], p[2]));
        bladeBox.grow(p);
    });
    // Tip radius times modelScale must be 3 world units; for example, a tip at 750 model units
    // needs a scale near 0.004.
    EXPECT_NEAR(tip * scale, 3.0f, 0.03f);
    // A box centre on z below -0.3 tip puts the blade's bulk on the -z side of the shaft.
    EXPECT_LT(bladeBox.centre(2), -0.3f * tip);
    EXPECT_NEAR(bladeBox.centre(1), mainPos, 0.02f * tip);
    const tinyobj::shape_t* hub = shapeNamed(o, "main_hub");
    ASSERT_NE(hub, nullptr);
    Box hubBox;
    forEachVertex(o, *hub, [&](const float* p) { hubBox.grow(p); });
    EXPECT_NEAR(hubBox.centre(0), 0.0f, 1.0f);
    EXPECT_NEAR(hubBox.centre(2), 0.0f, 1.0f);
    EXPECT_NEAR(hubBox.centre(1), mainPos, 0.01f * tip);
    // Tail blade: in the plane x = tailPos2, turning about the x line through (tailPos2, 0, tailPos),
    // its tip on the rim of the drawn tail disc (3 x 0.22 world units).
    const tinyobj::shape_t* tail = shapeNamed(o, "tail_rotor_blade");
    ASSERT_NE(tail, nullptr);
    float tailTip = 0.0f;
    Box tailBox;
    forEachVertex(o, *tail, [&](const float* p) {
        // Distance from the line y = 0, z = tailPos, the tail rotor's axis, which runs parallel to
        // x.
        tailTip = std::max(tailTip, std::hypot(p[1], p[2] - tailPos));
        tailBox.grow(p);
    });
    EXPECT_NEAR(tailTip * scale, 3.0f * 0.22f, 0.02f);
    // The tolerance on x is five model units, looser than the one-unit tolerances used for the
    // hub's other axes.
    EXPECT_NEAR(tailBox.centre(0), tailPos2, 5.0f);
    EXPECT_GT(tailBox.centre(1), 0.2f * tailTip);  // the first tail blade points up
    // The tail hub turns about that line too, so it sits on it.
    const tinyobj::shape_t* tailHub = shapeNamed(o, "tail_rotor_hub");
    ASSERT_NE(tailHub, nullptr);
    Box tailHubBox;
    forEachVertex(o, *tailHub, [&](const float* p) { tailHubBox.grow(p); });
    // The tail hub's box centre must lie within one model unit of the tail axis in y and z.
    EXPECT_NEAR(tailHubBox.centre(1), 0.0f, 1.0f);
    EXPECT_NEAR(tailHubBox.centre(2), tailPos, 1.0f);
    // Nose towards +z, tail towards -z; the skids are the lowest part and the model is upright.
    Box all, skids;
    for (const tinyobj::shape_t& s : o.shapes) forEachVertex(o, s, [&](const float* p) { all.grow(p); });
    // Both skid shapes feed one box, so the check below compares the lowest point of either with
    // the lowest point of the whole model.
    for (const char* n : {"skid_tubes", "skid_struts"})
        forEachVertex(o, *shapeNamed(o, n), [&](const float* p) { skids.grow(p); });
    Box canopy;
    forEachVertex(o, *shapeNamed(o, "canopy"), [&](const float* p) { canopy.grow(p); });
    EXPECT_GT(canopy.hi[2], 0.0f);
    // Some part, such as the fin or boom end, must reach farther back than the tail rotor axis.
    EXPECT_LT(all.lo[2], tailPos);
    EXPECT_FLOAT_EQ(skids.lo[1], all.lo[1]);
    EXPECT_LT(skids.lo[1], 0.0f);
    // The main and tail rotor discs do not overlap.
    EXPECT_GT(-tailPos, tip + tailTip);
}

// Blade length is taken radially, from the innermost to the outermost vertex around the shaft. It
// must fall within -3% and +4% of the size class; for 580 that is 562.6 to 603.2.
TEST_P(ModelContent, MainBladeIsAsLongAsTheSizeClassInTheModelsName) {
    // The model list names each model by its size class ("Halvex Vortex 580", "Halvex Stinger 700
    // RAW", ...), which is the main blade's length in millimetres; one model unit is a millimetre.
    const std::map<std::string, float> sizeClass = {
        {"raw-700", 700.0f}, {"vortex-nitro", 700.0f}, {"vortex-580", 580.0f}, {"il-700", 700.0f}};
    const auto it = sizeClass.find(GetParam());
    ASSERT_NE(it, sizeClass.end()) << "no size class for " << GetParam();
    const LoadedCfg c = loadCfg(GetParam());
    const Obj o = loadObj("model/" + GetParam(), c.heli.objFile);
    ASSERT_TRUE(o.ok) << o.err;
    const tinyobj::shape_t* blade = shapeNamed(o, "main_blade");
    ASSERT_NE(blade, nullptr);
    float root = 1e9f, tip = 0.0f;
    forEachVertex(o, *blade, [&](const float* p) {
        root = std::min(root, std::hypot(p[0], p[2]));
        tip = std::max(tip, std::hypot(p[0], p[2]));
    });
    EXPECT_GE(tip - root, 0.97f * it->second);
    EXPECT_LE(tip - root, 1.04f * it->second);
}

TEST_P(ModelContent, PicturesOfTheModelDecode) {
    const Picture disc = decodePicture(packBytes("model/" + GetParam() + "/rotor_disk.png"));
    ASSERT_TRUE(disc.ok());
    EXPECT_EQ(disc.width, disc.height);
    // The top-left corner of the disc picture must be fully transparent, and the middle row at
    // three quarters of the width must have some alpha.
    EXPECT_EQ(disc.at(0, 0)[3], 0);                                   // outside the disc: clear
    EXPECT_GT(disc.at(disc.width / 2 + disc.width / 4, disc.height / 2)[3], 0);  // on the disc: some blade
    const Picture view = decodePicture(packBytes("model/" + GetParam() + "/view.png"));
    ASSERT_TRUE(view.ok());
    // The view picture must be wider than tall and at most 1024 pixels wide.
    EXPECT_GT(view.width, view.height);
    EXPECT_LE(view.width, 1024);
}

// Text checks come first: no carriage returns, "type heli" as the first line, and at least two
// words on each line. A shorter line would stop the flight loader.
TEST_P(ModelContent, ModelCfgIsReadWholeByTheFlightLoaderWithNoKeyLeftAtItsDefault) {
    const std::string text = cfgText(GetParam());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::vector<std::string> ls = lines(text);
    ASSERT_FALSE(ls.empty());
    EXPECT_EQ(ls.front(), "type heli");
    for (const std::string& l : ls) EXPECT_GE(words(l).size(), 2u) << "line '" << l << "' would end the reading";

    // Sentinels everywhere, so a key that the reader skipped shows up as a sentinel.
    LoadedCfg c;
    c.settings.model = GetParam();
    const float sentinel = -12345.0f;
    // Set to a sentinel before the load, these fields can only match the file's value if the
    // loader wrote them, unless a file itself holds -12345.
    for (float* f : {&c.params.mass, &c.params.thrustK, &c.params.thrustKpumpf, &c.params.dragLin, &c.params.inflowTau,
                     &c.params.pumpGain, &c.params.heaveDamp, &c.params.dragQuadAxial, &c.params.dragQuadPlane,
                     &c.params.maxSpeedAxial, &c.params.maxSpeedPlane, &c.params.worldScale, &c.params.inertiaI,
                     &c.params.dampW, &c.params.govRpm, &c.params.ratedRpm, &c.params.govRpmDroop, &c.params.govRpmAccel,
                     &c.params.tailRpmRatio, &c.params.maxCollectiveDeg, &c.params.crashVel, &c.settings.modelScale,
                     &c.settings.mainPos, &c.settings.tailPos})
        *f = sentinel;
    for (PidController* p : {&c.heli.rollPid, &c.heli.pitchPid, &c.heli.yawPid}) p->kp = p->ki = p->kd = sentinel;
    loadModelCfg(&c.params, &c.heli, &c.settings);

    // Maps each model.cfg key to the field the loaders fill; the key govRpmBase lands in govRpm.
    const std::map<std::string, const float*> numbers = {
        {"mass", &c.params.mass}, {"thrustK", &c.params.thrustK}, {"thrustKpumpf", &c.params.thrustKpumpf},
        {"dragLin", &c.params.dragLin}, {"inflowTau", &c.params.inflowTau}, {"pumpGain", &c.params.pumpGain},
        {"heaveDamp", &c.params.heaveDamp}, {"dragQuadAxial", &c.params.dragQuadAxial},
        {"dragQuadPlane", &c.params.dragQuadPlane}, {"maxSpeedAxial", &c.params.maxSpeedAxial},
        {"maxSpeedPlane", &c.params.maxSpeedPlane}, {"worldScale", &c.params.worldScale},
        {"inertiaI", &c.params.inertiaI}, {"dampW", &c.params.dampW}, {"govRpmBase", &c.params.govRpm},
        {"govRpmDroop", &c.params.govRpmDroop}, {"govRpmAccel", &c.params.govRpmAccel},
        {"tailRpmRatio", &c.params.tailRpmRatio}, {"maxCollectiveDeg", &c.params.maxCollectiveDeg},
        {"crashVel", &c.params.crashVel}, {"hoverInflow", &c.params.hoverInflow},
        {"rotorProfile", &c.params.rotorProfile}, {"liftDrag", &c.params.liftDrag},
        {"rotorEnergyTime", &c.params.rotorEnergyTime}, {"motorPower", &c.params.motorPower},
        {"motorLag", &c.params.motorLag}, {"torqueKick", &c.params.torqueKick},
        {"modelScale", &c.settings.modelScale}, {"mainPos", &c.settings.mainPos}, {"tailPos", &c.settings.tailPos},
        {"tailPos2", &c.settings.tailPos2},
        {"regRoll_p", &c.heli.rollPid.kp}, {"regRoll_i", &c.heli.rollPid.ki}, {"regRoll_d", &c.heli.rollPid.kd},
        {"regPitch_p", &c.heli.pitchPid.kp}, {"regPitch_i", &c.heli.pitchPid.ki}, {"regPitch_d", &c.heli.pitchPid.kd},
        {"regYaw_p", &c.heli.yawPid.kp}, {"regYaw_i", &c.heli.yawPid.ki}, {"regYaw_d", &c.heli.yawPid.kd},
    };
    const std::map<std::string, const std::vector<std::string>*> partLists = {
        {"partname_mrotor", &c.heli.partNames.mainRotorNames}, {"partname_mclip", &c.heli.partNames.mainClipNames},
        {"partname_mblades", &c.heli.partNames.mainBladeNames}, {"partname_trotor", &c.heli.partNames.tailRotorNames},
        {"partname_tclip", &c.heli.partNames.tailClipNames}, {"partname_tblades", &c.heli.partNames.tailBladeNames},
        {"partname_canopy", &c.heli.partNames.canopyNames}, {"partname_skids", &c.heli.partNames.skidNames},
        {"partname_boom", &c.heli.partNames.boomNames}};
    // Keys read by the scene and sound readers rather than the flight loader. Each must still
    // appear in the file, except sound_idle.
    const std::set<std::string> otherKeys = {"type", "obj_file", "smoke_enabled", "smoke_pos", "smoke_dir",
                                             "sound_idle", "sound_idle_rpm", "sound_engine_rpm"};
    std::map<std::string, std::vector<std::string>> expectedLists;
    std::set<std::string> keys;
    for (const std::string& l : ls) {
        const std::vector<std::string> w = words(l);
        const std::string& key = w[0];
        // Only the partname_ keys may repeat, since each line adds one pattern to its list.
        EXPECT_TRUE(keys.insert(key).second || partLists.count(key)) << "key given twice: " << key;
        if (const auto it = numbers.find(key); it != numbers.end()) {
            // The field must equal the file's text converted by strtod and narrowed to float,
            // exactly, so the loader must parse to the same float.
            EXPECT_EQ(*it->second, static_cast<float>(std::strtod(w[1].c_str(), nullptr))) << key;
        } else if (partLists.count(key)) {
            // Patterns are gathered in file order, and the lists the loader built must match them
            // in that order.
            expectedLists[key].push_back(w[1]);
        } else {
            EXPECT_TRUE(otherKeys.count(key)) << "key no reader knows: " << key;
        }
    }
    // Every key the flight, scene and sound readers look for is given, so nothing stays at a default.
    for (const auto& [key, field] : numbers) EXPECT_TRUE(keys.count(key)) << "missing " << key;
    for (const std::string& key : otherKeys)
        if (key != "sound_idle") {
            EXPECT_TRUE(keys.count(key)) << "missing " << key;
        }
    for (const auto& [key, list] : partLists) EXPECT_EQ(*list, expectedLists[key]) << key;
    // ratedRpm has no key in numbers but started at the sentinel. This holds only if loading makes
    // it equal to the governor speed.
    EXPECT_EQ(c.params.ratedRpm, c.params.govRpm);
    // The OBJ name must be the second word of the second line, so obj_file has to follow "type
    // heli" directly.
    EXPECT_EQ(c.heli.objFile, words(ls[1])[1]);
    const std::vector<std::string> pos = words(*std::find_if(ls.begin(), ls.end(), [](const std::string& l) { return l.rfind("smoke_pos ", 0) == 0; }));
    ASSERT_EQ(pos.size(), 4u);
    // smoke_pos must carry exactly three numbers, each compared with its strtod value narrowed to
    // float.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.settings.smoke_pos[i], static_cast<float>(std::strtod(pos[i + 1].c_str(), nullptr)));
    const std::vector<std::string> enabled = words(*std::find_if(ls.begin(), ls.end(), [](const std::string& l) { return l.rfind("smoke_enabled ", 0) == 0; }));
    // Any second word other than "0" counts as enabled.
    EXPECT_EQ(c.settings.smoke_enabled, enabled[1] != "0");
    // One model unit is a millimetre at true scale: world units per metre = 1000 x modelScale.
    EXPECT_NEAR(c.params.worldScale, 1000.0f * c.settings.modelScale, 1e-3f);
}

// Reads the sound_ keys the way the sound reader does, checks both rpm values, and checks that
// each named or required sound file is in the pack.
TEST_P(ModelContent, SoundKeysNameSoundsThatExistAndMatchTheHeadspeed) {
    // The sound reader's rules: first and second word, lines without two words skipped.
    const std::vector<std::string> ls = lines(cfgText(GetParam()));
    std::map<std::string, std::string> sound;
    for (const std::string& l : ls) {
        const std::vector<std::string> w = words(l);
        // A repeated sound_ key keeps its last value, because later lines overwrite the map entry.
        if (w.size() >= 2 && w[0].rfind("sound_", 0) == 0) sound[w[0]] = w[1];
    }
    ASSERT_TRUE(sound.count("sound_idle_rpm"));
    ASSERT_TRUE(sound.count("sound_engine_rpm"));
    EXPECT_GT(std::atof(sound["sound_idle_rpm"].c_str()), 1.0);
    const LoadedCfg c = loadCfg(GetParam());
    // The engine sound's reference rpm must equal the governor speed that the flight loader read.
    EXPECT_FLOAT_EQ(static_cast<float>(std::atof(sound["sound_engine_rpm"].c_str())), c.params.govRpm);
    for (const char* f : {"heli_loop.wav", "flip_loop.wav", "heli_crash.wav"})
        EXPECT_TRUE(packHas("model/" + GetParam() + "/" + f)) << f;
    // sound_idle is optional; when given, the file it names must exist in the model folder.
    if (sound.count("sound_idle")) {
        EXPECT_TRUE(packHas("model/" + GetParam() + "/" + sound["sound_idle"]));
    }
    // The smoking model is the glow-engined one, and its smoke leaves the muffler backwards.
    if (c.settings.smoke_enabled) {
        // The nose points to +z, so a negative z direction sends the smoke backwards.
        EXPECT_LT(c.settings.smoke_dir[2], 0.0f);
    }
}

// Parameter names turn '-' into '_' because test names allow only letters, digits and underscores;
// "vortex-nitro" becomes "vortex_nitro".
INSTANTIATE_TEST_SUITE_P(Models, ModelContent, ::testing::ValuesIn(modelIds()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(ModelContentSet, TheFourModelsAndThePlaceholderExist) {
    ASSERT_TRUE(usePack());
    // The four ids must come back in exactly this order.
    EXPECT_EQ(modelIds(), (std::vector<std::string>{"il-700", "raw-700", "vortex-580", "vortex-nitro"}));
    const Picture blank = decodePicture(packBytes("model/blank.png"));
    ASSERT_TRUE(blank.ok());
    EXPECT_EQ(blank.width, 1);
    EXPECT_EQ(blank.height, 1);
    // The placeholder must be a single opaque white pixel.
    EXPECT_EQ(std::vector<unsigned char>(blank.rgba.begin(), blank.rgba.end()), (std::vector<unsigned char>{255, 255, 255, 255}));
}
