// The application object's model requests and loader thread, on names that need no device.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "render/HelloTriangleApplication.h"
#include "scene/model_requests.h"
#include "support/loose_content.h"

namespace {

TEST(AppModelLoader, RequestQueuesOnceAndTheThreadFailsAModelWithoutConfig) {
    app.modelLoader.requests = ModelRequestBook{};
    app.modelLoader.queue.clear();
    app.startModelLoader();
    const std::string name = "no_such_model_for_the_loader_test";
    {
        std::lock_guard<std::mutex> lock(app.modelLoader.resultsMutex);
        EXPECT_FALSE(app.requestModel(name));
        EXPECT_FALSE(app.requestModel(name));
    }
    bool failed = false;
    for (int i = 0; i < 500 && !failed; ++i) {
        {
            std::lock_guard<std::mutex> lock(app.modelLoader.resultsMutex);
            failed = app.modelLoader.requests.failed.count(name) == 1;
        }
        if (!failed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(failed);
    {
        std::lock_guard<std::mutex> lock(app.modelLoader.queueMutex);
        app.modelLoader.stop = true;
    }
    app.modelLoader.queueCv.notify_one();
    app.modelLoader.thread.join();
    {
        std::lock_guard<std::mutex> lock(app.modelLoader.resultsMutex);
        EXPECT_FALSE(app.requestModel(name));
    }
    EXPECT_TRUE(app.modelLoader.queue.empty());
    app.destroyLoadedModels();  // no device: forgets the names only
    EXPECT_EQ(knownModelNames(app.modelLoader.requests), 0u);
    app.modelLoader.stop = false;
}

// Another pilot's model whose OBJ has no face to draw fails like one that cannot be read (the pilot
// is then drawn as the model's proxy box), before any device object is made.
TEST(AppModelLoader, ObjWithoutFacesIsNotBuilt) {
    halvex::test::LooseContentDir dir;
    for (const char* obj : {"", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "\x7f\x01garbage\n\xff\xfe"}) {
        halvex::test::writeFileBytes(dir / "model/flat/flat.obj", obj);
        ModelPartConfig config;
        config.objFile = "flat";
        std::vector<ModelPart> parts;
        ModelTextureSet textures;
        testing::internal::CaptureStderr();
        const bool built = app.buildModelPartsAndTextures("flat", config, VK_NULL_HANDLE, parts, textures);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(built) << obj;
        EXPECT_NE(err.find("buildModelPartsAndTextures: failed to load ./model/flat/flat.obj: No faces in file "
                           "[./model/flat/flat.obj]\n"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(parts.empty());
        EXPECT_TRUE(textures.images.empty());
    }
}

}  // namespace
