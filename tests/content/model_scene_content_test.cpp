// The four helicopter models through the scene's own loaders: model.cfg part keys as the model loader
// thread reads them, shapes into every part kind, materials into every class and the palette.
#include <gtest/gtest.h>

#include <set>

#include "app/Settings.h"
#include "content_test_util.h"
#include "scene/model_files.h"
#include "scene/model_materials.h"
#include "scene/model_parts.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/model_cfg.h"

using namespace content_test;

namespace {

// Each test runs once for every model id listed at the bottom of the file, and SetUp stops the
// test when usePack fails, so the loaders below read from the pack.
class ModelSceneContent : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(usePack()); }
};

// Gets the part keys twice: once directly through readModelPartConfig, and once through
// loadModelCfg into HeliState and Settings, converted back with partConfigOf. The two must agree
// on the obj file, the blade and boom names, the scale and the main position.
TEST_P(ModelSceneContent, PartKeysMatchTheFlightReaderAndEveryKindIsBuilt) {
    const std::string id = GetParam();
    ModelPartConfig config;
    ASSERT_TRUE(readModelPartConfig(id, config));
    FlightParams params;
    HeliState heli;
    Settings settings;
    settings.model = id;
    loadModelCfg(&params, &heli, &settings);
    const ModelPartConfig fromHeli = partConfigOf(heli);
    EXPECT_EQ(config.objFile, fromHeli.objFile);
    EXPECT_EQ(config.partNames.mainBladeNames, fromHeli.partNames.mainBladeNames);
    EXPECT_EQ(config.partNames.boomNames, fromHeli.partNames.boomNames);
    EXPECT_FLOAT_EQ(config.modelScale, settings.modelScale);
    EXPECT_FLOAT_EQ(config.mainPos, settings.mainPos);

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, error;
    ASSERT_TRUE(loadObjFromPack(&attrib, &shapes, &materials, &warnings, &error,
                                modelFolder(id) + config.objFile + ".obj", modelFolder(id)))
        << error;

    // Diffuse slots as the loader hands them out: one per distinct texture name.
    std::vector<int32_t> slots(materials.size(), -1);
    std::vector<std::string> names;
    std::set<int> classes;
    // Example: diffuse textures "a", "b", "a" and "" give slots 0, 1, 0, -1 and names {"a", "b"}.
    // Materials without a texture keep -1, but their class is still recorded.
    for (size_t i = 0; i < materials.size(); ++i) {
        classes.insert(int(materialClassOf(materials[i].name, materials[i].diffuse_texname)));
        const std::string& t = materials[i].diffuse_texname;
        if (t.empty()) continue;
        // There is no break, but names only holds distinct entries, so at most one slot matches.
        for (size_t s = 0; s < names.size(); ++s)
            if (names[s] == t) slots[i] = int32_t(s);
        if (slots[i] < 0) {
            slots[i] = int32_t(names.size());
            names.push_back(t);
        }
    }
    // The model must use every material class from 0 to 6, so a missing class fails here rather
    // than later.
    EXPECT_EQ(classes, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    const MaterialPalette palette = classifyMaterials(materials, slots, int32_t(names.size()), 28);
    ASSERT_TRUE(palette.hasPalette);

    const std::vector<ModelPart> parts = buildModelParts(attrib, shapes, config, slots, palette, 28);
    std::set<ModelPartKind> kinds;
    size_t paletteVertices = 0;
    for (const ModelPart& p : parts) {
        // Only parts that received vertices count, so a kind that is present but empty does not
        // satisfy the set check below.
        if (!p.vertices.empty()) kinds.insert(p.kind);
        for (const ModelVertex& v : p.vertices) {
            // Slots are either a texture index below names.size() or 27; the vertices in slot 27
            // are counted, and at least one is required.
            EXPECT_TRUE(v.slot < names.size() || v.slot == 27) << "every face shows a texture or a palette colour";
            paletteVertices += v.slot == 27;
        }
    }
    using K = ModelPartKind;
    EXPECT_EQ(kinds, (std::set<K>{K::Body, K::MainRotor, K::TailRotor, K::Canopy, K::Skids, K::Boom, K::MainBlades,
                                  K::MainClip, K::TailBlades, K::TailClip}));
    EXPECT_GT(paletteVertices, 0u);

    ModelBounds bounds;
    // Fills heli.partVertexLists and heli.partBoxes from the built parts at the model's scale; the
    // checks below read them.
    fillModelExtents(parts, config.modelScale, bounds, heli);
    EXPECT_FALSE(heli.partVertexLists[PartPointsBlades].empty());
    EXPECT_FALSE(heli.partVertexLists[PartPointsTailBoom].empty());
    EXPECT_LT(heli.partBoxes[PartBoxLandingGear][1], heli.partBoxes[PartBoxBody][4]) << "skids below the body's top";
}

// Each id becomes one instance of PartKeysMatchTheFlightReaderAndEveryKindIsBuilt.
INSTANTIATE_TEST_SUITE_P(Models, ModelSceneContent,
                         ::testing::Values("raw-700", "vortex-nitro", "vortex-580", "il-700"));

}  // namespace
