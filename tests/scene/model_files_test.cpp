// model.cfg part keys and OBJ loading through the content (loose files here).
#include "scene/model_files.h"

#include <gtest/gtest.h>

#include "support/loose_content.h"
#include "support/temp_home.h"

namespace {

using halvex::test::LooseContentDir;
using halvex::test::writeFileBytes;

// Writes model.cfg files under model/<id>/ in the loose content directory and reads them back
// through readModelPartConfig.
class ModelFilesTest : public testing::Test {
protected:
    void writeCfg(const std::string& id, const std::string& text) { writeFileBytes(dir / ("model/" + id + "/model.cfg"), text); }
    // Returns the config even when reading fails, so tests can check what was taken before a stop;
    // the ok pointer is optional.
    ModelPartConfig read(const std::string& id, bool* ok = nullptr) {
        ModelPartConfig c;
        const bool result = readModelPartConfig(id, c);
        if (ok) *ok = result;
        return c;
    }
    LooseContentDir dir;
};

TEST_F(ModelFilesTest, PartKeysAfterTheHeliType) {
    // The obj_file before "type heli" is ignored, repeated partname keys append in order with the
    // leading * kept, and extra words after an unrecognised key's value do not fail the read.
    writeCfg("a",
             "obj_file ignored\n"
             "type heli\n"
             "\n"
             "obj_file heli_a\n"
             "partname_mrotor hub\n"
             "partname_boom *boom\n"
             "partname_boom fin\n"
             "modelScale 0.0038462\n"
             "mainPos 202.8\n"
             "tailPos -994.5\n"
             "tailPos2 43.68\n"
             "mass 5.0 extra words\n");
    bool ok = false;
    const ModelPartConfig c = read("a", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c.objFile, "heli_a");
    EXPECT_EQ(c.partNames.mainRotorNames, (std::vector<std::string>{"hub"}));
    EXPECT_EQ(c.partNames.boomNames, (std::vector<std::string>{"*boom", "fin"}));
    EXPECT_FLOAT_EQ(c.modelScale, 0.0038462f);
    EXPECT_FLOAT_EQ(c.mainPos, 202.8f);
    EXPECT_FLOAT_EQ(c.tailPos, -994.5f);
    EXPECT_FLOAT_EQ(c.tailPos2, 43.68f);
}

TEST_F(ModelFilesTest, UnusableNumbersKeepTheDefaults) {
    struct Case {
        const char* line;
        float modelScale, mainPos;
    };
    // Refused values leave the defaults 0.004 and 182.675: modelScale refuses zero, negatives,
    // nan, words and 1e99, while mainPos takes zero and negatives but still refuses 1e99.
    const Case cases[] = {
        {"modelScale 0", 0.004f, 182.675f},
        {"modelScale nan", 0.004f, 182.675f},
        {"modelScale big", 0.004f, 182.675f},
        {"modelScale -0.004", 0.004f, 182.675f},
        {"modelScale 1e99", 0.004f, 182.675f},
        {"modelScale 0.0025", 0.0025f, 182.675f},
        {"mainPos 1e99", 0.004f, 182.675f},
        {"mainPos -20", 0.004f, -20.0f},
        {"mainPos 0", 0.004f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The same id is rewritten for each case, so no value from an earlier case can carry over.
        writeCfg("s", std::string("type heli\nobj_file heli_s\n") + c.line + "\n");
        bool ok = false;
        const ModelPartConfig config = read("s", &ok);
        EXPECT_TRUE(ok);
        EXPECT_FLOAT_EQ(config.modelScale, c.modelScale);
        EXPECT_FLOAT_EQ(config.mainPos, c.mainPos);
    }
}

TEST_F(ModelFilesTest, ReadingStopsAtAKeyWithoutValue) {
    // partname_boom with no value stops reading; the hub read before it is kept.
    writeCfg("b", "type heli\npartname_mrotor hub\npartname_boom\nobj_file heli_b\n");
    bool ok = true;
    const ModelPartConfig c = read("b", &ok);
    EXPECT_FALSE(ok) << "obj_file came after the stop";
    EXPECT_EQ(c.partNames.mainRotorNames.size(), 1u);
    // A line of blanks stops it too.
    writeCfg("c", "type heli\n   \nobj_file heli_c\n");
    // A line of only spaces stops reading, unlike the empty line in PartKeysAfterTheHeliType, so
    // obj_file stays empty.
    EXPECT_FALSE(read("c", &ok).objFile.size());
}

TEST_F(ModelFilesTest, TypeChangesAndDefaults) {
    // "type plane" switches reading off, so obj_file no is skipped; "type heli" switches it back
    // on, so the skid name is read, yet the result is false with no obj_file.
    writeCfg("d", "type plane\nobj_file no\ntype heli\npartname_skids *skid\n");
    bool ok = true;
    ModelPartConfig c;
    // Preset before the call to show that the reader only overwrites keys it finds.
    c.modelScale = 0.25f;
    EXPECT_FALSE(readModelPartConfig("d", c));
    EXPECT_TRUE(c.objFile.empty());
    EXPECT_EQ(c.partNames.skidNames.size(), 1u);
    EXPECT_FLOAT_EQ(c.modelScale, 0.25f) << "absent keys keep the caller's defaults";
    (void)ok;
}

TEST_F(ModelFilesTest, WindowsLineEndsReadLikeUnixOnes) {
    // The empty line holding only \r is skipped like a plain empty line, and the \r never ends up
    // in the values.
    writeCfg("e", "type heli\r\n\r\nobj_file heli_e\r\npartname_canopy canopy\r\n");
    bool ok = false;
    const ModelPartConfig c = read("e", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c.objFile, "heli_e");
    EXPECT_EQ(c.partNames.canopyNames, (std::vector<std::string>{"canopy"}));
}

TEST_F(ModelFilesTest, MissingFilesAndIdsThatAreNoPlainNames) {
    bool ok = true;
    read("missing", &ok);
    EXPECT_FALSE(ok);
    writeCfg("good", "type heli\nobj_file x\n");
    // Ids with path separators, dot-dot, spaces or nothing at all are refused, even where they
    // would reach the existing model "good".
    for (const char* id : {"../model/good", "good/../good", "", "a b", ".."}) {
        read(id, &ok);
        EXPECT_FALSE(ok) << id;
    }
    read("good", &ok);
    EXPECT_TRUE(ok);
}

TEST_F(ModelFilesTest, AnyBytesInModelCfgAreSurvived) {
    // Every byte value, in no order that spells a key: the noise adds nothing, reading stops in it or
    // at its end, and what came before it stands.
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    // Guards the expectations below: had the generated bytes spelled a key by chance, reading
    // could pick it up.
    for (const char* key : {"partname", "obj_file", "modelScale", "mainPos", "tailPos"})
        ASSERT_EQ(noise.find(key), std::string::npos) << key;
    struct Case {
        std::string text;
        bool ok;
        const char* objFile;
        const char* what;
    };
    // In the last case reading stops inside the noise, so the "type heli" after it is never
    // reached.
    const Case cases[] = {{"type heli\n" + noise, false, "", "noise only"},
                          {"type heli\nobj_file kept\npartname_boom fin\n" + noise, true, "kept", "keys before the noise"},
                          {noise + "\ntype heli\nobj_file late\n", false, "", "noise before the type"}};
    for (const Case& c : cases) {
        writeCfg("noise", c.text);
        // Starts ok at the opposite of the expected value, so a match proves the reader wrote it.
        bool ok = !c.ok;
        const ModelPartConfig cfg = read("noise", &ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(cfg.objFile, c.objFile) << c.what;
        EXPECT_EQ(cfg.partNames.boomNames, c.ok ? std::vector<std::string>{"fin"} : std::vector<std::string>{}) << c.what;
        for (const auto* names : {&cfg.partNames.mainRotorNames, &cfg.partNames.mainClipNames, &cfg.partNames.mainBladeNames, &cfg.partNames.tailRotorNames,
                                  &cfg.partNames.tailClipNames, &cfg.partNames.tailBladeNames, &cfg.partNames.canopyNames, &cfg.partNames.skidNames})
            EXPECT_TRUE(names->empty()) << c.what;
        // The geometry keeps the defaults of the model record.
        EXPECT_FLOAT_EQ(cfg.modelScale, 0.004f) << c.what;
        EXPECT_FLOAT_EQ(cfg.mainPos, 182.675f) << c.what;
        EXPECT_FLOAT_EQ(cfg.tailPos, -951.079f) << c.what;
        EXPECT_FLOAT_EQ(cfg.tailPos2, 0.0f) << c.what;
    }
}

TEST_F(ModelFilesTest, ObjFromTheContentWithItsMaterials) {
    // One quad face with a material library beside the OBJ, to check both triangulation and
    // material lookup.
    writeFileBytes(dir / "model/m/m.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\no quad\nusemtl red\nf 1 2 4 3\n");
    writeFileBytes(dir / "model/m/m.mtl", "newmtl red\nKd 1 0 0\n");
    // The material folder works with and without a trailing slash.
    for (const char* folder : {"./model/m", "./model/m/"}) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warnings;
        std::string error;
        ASSERT_TRUE(loadObjFromPack(&attrib, &shapes, &materials, &warnings, &error, "./model/m/m.obj", folder));
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].mesh.indices.size(), 6u) << "quads are triangulated";
        ASSERT_EQ(materials.size(), 1u) << folder;
        EXPECT_FLOAT_EQ(materials[0].diffuse[0], 1.0f);
    }
}

TEST_F(ModelFilesTest, MissingObjNamesTheFile) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings;
    std::string error;
    EXPECT_FALSE(loadObjFromPack(&attrib, &shapes, &materials, &warnings, &error, "./model/none/x.obj"));
    EXPECT_EQ(error, "Cannot open file [./model/none/x.obj]\n");
    // modelFolder puts the id under ./model/ and ends the path with a slash.
    EXPECT_EQ(modelFolder("raw-700"), "./model/raw-700/");
}

}  // namespace
