// The application object's model requests and loader thread, on names that need no device.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "render/HelloTriangleApplication.h"
#include "scene/model_requests.h"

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

}  // namespace
