// loadModel's failure paths, which end before any Vulkan object is touched.
#include "render/HelloTriangleApplication.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/settings_store.h"
#include "support/loose_content.h"
#include "support/temp_home.h"

namespace {

using halvex::test::LooseContentDir;
using halvex::test::readFileBytes;

class LoadModelTest : public testing::Test {
protected:
    void SetUp() override {
        settingsFile = settingsFolder() + "/halvex-air.cfg";
        app.settings = &settings;
        app.heliState = &heli;
        app.flightParams = &params;
        app.cameraState = &camera;
        app.inputState = &input;
        app.loadedModelId.clear();
    }
    void TearDown() override {
        app.settings = nullptr;
        app.heliState = nullptr;
        app.flightParams = nullptr;
        app.cameraState = nullptr;
        app.inputState = nullptr;
        app.loadedModelId.clear();
        removeSetting("model");
    }
    std::string settingsText() { return readFileBytes(settingsFile); }

    LooseContentDir dir;
    std::string settingsFile;
    Settings settings;
    HeliState heli;
    FlightParams params;
    CameraState camera;
    InputState input;
};

TEST_F(LoadModelTest, MissingObjAtStartUpThrowsAndForgetsTheModel) {
    saveSetting("model", "ghost");
    settings.model = "ghost";
    heli.objFile = "ghost_heli";
    heli.modelReload = 0;
    try {
        app.loadModel();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot open file [./model/ghost/ghost_heli.obj]\n");
    }
    EXPECT_EQ(settingsText().find("model ghost"), std::string::npos) << settingsText();
    EXPECT_FALSE(heli.partsLoaded);
}

TEST_F(LoadModelTest, FailedModelChangeGoesBackToTheModelThatFlew) {
    // The previous model is not in this content either, so going back fails too and only then throws:
    // the records name the previous model again and the settings file neither of the two.
    app.loadedModelId = "old-heli";
    saveSetting("model", "new-heli");
    settings.model = "new-heli";
    heli.objFile = "new_heli";
    heli.modelReload = 4;
    try {
        app.loadModel();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("old-heli"), std::string::npos) << e.what();
    }
    EXPECT_EQ(settings.model, "old-heli");
    EXPECT_EQ(settingsText().find("model "), std::string::npos) << settingsText();
    EXPECT_TRUE(app.loadedModelId.empty());
}

TEST_F(LoadModelTest, StartUpFallsBackToTheDefaultModelOnce) {
    // Neither model has an OBJ here, so every attempt throws before any Vulkan object is touched; the
    // default's model.cfg names its own OBJ, which shows its records were read before the retry.
    halvex::test::writeFileBytes(dir / "model/vortex-nitro/model.cfg", "type heli\nobj_file nitro\n");
    struct Case {
        const char* model;
        bool fallback;  // a line saying which model flies instead
    };
    const Case cases[] = {{"ghost", true}, {"vortex-nitro", false}};
    for (const Case& c : cases) {
        saveSetting("model", c.model);
        settings.model = c.model;
        heli.objFile = "ghost_heli";
        heli.modelReload = 0;
        testing::internal::CaptureStderr();
        std::string message;
        try {
            app.loadStartModel();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string objPath = c.fallback ? "./model/vortex-nitro/nitro.obj" : "./model/vortex-nitro/ghost_heli.obj";
        EXPECT_EQ(message, "Cannot open file [" + objPath + "]\n") << c.model << ": only the default model ends it";
        EXPECT_EQ(settings.model, "vortex-nitro") << c.model;
        EXPECT_EQ(settingsText().find("model "), std::string::npos) << settingsText();
        const std::string line = "Model ghost could not be loaded (Cannot open file [./model/ghost/ghost_heli.obj]): "
                                 "flying vortex-nitro instead\n";
        EXPECT_EQ(err.find(line) != std::string::npos, c.fallback) << err;
    }
}

TEST_F(LoadModelTest, ObjWithoutFacesFailsLikeAMissingOne) {
    // Both models parse to no face; the default's model.cfg names its own OBJ. At start the chosen
    // model falls back to the default once, and only the default's failure ends the start; on a model
    // change the model that flew is loaded again.
    halvex::test::writeFileBytes(dir / "model/vortex-nitro/model.cfg", "type heli\nobj_file nitro\n");
    const std::string noise = halvex::test::noiseBytes(8000, 99);
    const std::string defaultFailure = "No faces in file [./model/vortex-nitro/nitro.obj]";
    for (const std::string& obj : {std::string(), noise, std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\n")}) {
        halvex::test::writeFileBytes(dir / "model/ghost/ghost_heli.obj", obj);
        halvex::test::writeFileBytes(dir / "model/vortex-nitro/nitro.obj", obj);
        for (const bool change : {false, true}) {
            const std::string what =
                std::string(change ? "change" : "start") + ", " + std::to_string(obj.size()) + " bytes";
            saveSetting("model", "ghost");
            settings.model = "ghost";
            heli.objFile = "ghost_heli";
            heli.modelReload = change ? 4 : 0;
            app.loadedModelId = change ? "vortex-nitro" : "";
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            std::string message;
            try {
                if (change)
                    app.loadModel();
                else
                    app.loadStartModel();
            } catch (const std::runtime_error& e) {
                message = e.what();
            }
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(message, defaultFailure) << what;
            EXPECT_EQ(settings.model, "vortex-nitro") << what;
            EXPECT_EQ(settingsText().find("model ghost"), std::string::npos) << what << ": " << settingsText();
            EXPECT_FALSE(heli.partsLoaded) << what;
            const std::string line = change ? "> Model ghost failed to load, keeping vortex-nitro\n"
                                            : "> Model ghost failed to load, flying vortex-nitro\n";
            EXPECT_NE(out.find(line), std::string::npos) << what << ": " << out;
            EXPECT_NE(err.find("No faces in file [./model/ghost/ghost_heli.obj]"), std::string::npos)
                << what << ": " << err;
        }
    }
}

}  // namespace
