// The model loader's request protocol, loop and proxy geometry, without a Vulkan device.
#include "scene/model_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/HelloTriangleApplication.h"

namespace {

// --- which name a request is kept under -------------------------------------------------------

TEST(ModelRequestKey, OnlyPlainIdsBecomeTheirOwnName) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"Vortex_Nitro", "Vortex_Nitro"},
        {"proxy:Vortex_Nitro", "proxy:Vortex_Nitro"},
        {"heli-2.0", "heli-2.0"},
        {"../settings", "proxy:"},
        {"proxy:../x", "proxy:"},
        {"a/b", "proxy:"},
        {"C:\\models\\x", "proxy:"},
        {"", "proxy:"},
        {"proxy:", "proxy:"},
        {"proxy:proxy:x", "proxy:"},
        {"name with space", "proxy:"},
    };
    for (const auto& c : cases) EXPECT_EQ(modelRequestKey(c.name), c.key) << c.name;
    EXPECT_EQ(modelRequestKey(std::string(63, 'a')), std::string(63, 'a'));
    EXPECT_EQ(modelRequestKey(std::string(64, 'a')), "proxy:");
}

TEST(ModelRequestKey, ProxyPrefixIsRecognisedAndRemoved) {
    EXPECT_TRUE(isProxyModelName("proxy:x"));
    EXPECT_TRUE(isProxyModelName("proxy:"));
    EXPECT_FALSE(isProxyModelName("proxy"));
    EXPECT_FALSE(isProxyModelName("xproxy:x"));
    EXPECT_EQ(modelIdOfName("proxy:abc"), "abc");
    EXPECT_EQ(modelIdOfName("abc"), "abc");
}

// --- requests, publication and failure -------------------------------------------------------

class ModelBookTest : public testing::Test {
protected:
    // One request as requestModel makes it; returns the model and collects what was queued.
    std::shared_ptr<LoadedModel> request(const std::string& name) {
        std::string toQueue;
        std::shared_ptr<LoadedModel> model = lookUpModel(book, name, toQueue);
        if (!toQueue.empty()) queued.push_back(toQueue);
        return model;
    }
    ModelRequestBook book;
    std::vector<std::string> queued;
};

TEST_F(ModelBookTest, FirstRequestQueuesAndRepeatsDoNot) {
    EXPECT_FALSE(request("alpha"));
    EXPECT_FALSE(request("alpha"));  // a second pilot in the same frame
    EXPECT_FALSE(request("alpha"));  // the next frame
    EXPECT_EQ(queued, std::vector<std::string>{"alpha"});
    EXPECT_EQ(book.pending.count("alpha"), 1u);
}

TEST_F(ModelBookTest, BuiltModelIsReadyAndSharedByEveryRequest) {
    request("alpha");
    auto model = std::make_shared<LoadedModel>();
    publishModel(book, "alpha", model, true);
    EXPECT_EQ(book.pending.count("alpha"), 0u);
    const auto first = request("alpha");
    const auto second = request("alpha");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->ready.load(), 1);
    EXPECT_EQ(queued.size(), 1u);
}

TEST_F(ModelBookTest, FailedNameStaysFailedAndIsNeverQueuedAgain) {
    request("missing");
    auto model = std::make_shared<LoadedModel>();
    publishModel(book, "missing", model, false);
    EXPECT_EQ(model->ready.load(), 0);
    EXPECT_EQ(book.failed.count("missing"), 1u);
    ASSERT_EQ(book.discarded.size(), 1u);  // freed by the cleanup, never drawn
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(request("missing"));
    EXPECT_EQ(queued.size(), 1u);
    EXPECT_TRUE(book.results.empty());
}

TEST_F(ModelBookTest, ProxyAndFullModelAreSeparateEntries) {
    request("alpha");
    request("proxy:alpha");
    EXPECT_EQ(queued, (std::vector<std::string>{"alpha", "proxy:alpha"}));
    publishModel(book, "proxy:alpha", std::make_shared<LoadedModel>(), true);
    EXPECT_TRUE(request("proxy:alpha"));
    EXPECT_FALSE(request("alpha"));
}

TEST_F(ModelBookTest, NamesThatAreNoPlainIdShareTheUnknownBox) {
    request("../../etc");
    request("proxy:..\\x");
    request("a/b");
    EXPECT_EQ(queued, std::vector<std::string>{"proxy:"});
    publishModel(book, "proxy:", std::make_shared<LoadedModel>(), true);
    const auto box = request("x/y");
    ASSERT_TRUE(box);
    EXPECT_EQ(box, book.results.at("proxy:"));
}

TEST_F(ModelBookTest, NamesPastTheBoundGetTheUnknownBox) {
    for (size_t i = 0; i < kMaxModelNames; ++i) request("model" + std::to_string(i));
    ASSERT_EQ(queued.size(), kMaxModelNames);
    // Failures and builds still count: the bound is on names met, not on work in flight.
    publishModel(book, "model0", std::make_shared<LoadedModel>(), false);
    publishModel(book, "model1", std::make_shared<LoadedModel>(), true);
    EXPECT_FALSE(request("late1"));
    EXPECT_FALSE(request("late2"));
    EXPECT_EQ(queued.size(), kMaxModelNames + 1);
    EXPECT_EQ(queued.back(), "proxy:");
    EXPECT_EQ(knownModelNames(book), kMaxModelNames + 1);
    publishModel(book, "proxy:", std::make_shared<LoadedModel>(), true);
    EXPECT_EQ(request("late3"), book.results.at("proxy:"));
    EXPECT_TRUE(request("model1"));  // names met before the bound keep working
    EXPECT_EQ(knownModelNames(book), kMaxModelNames + 1);
}

// --- which model a remote pilot asks for -----------------------------------------------------

TEST(RequestPilotModel, AsksInTheRightOrderAndFallsBackToTheProxy) {
    const auto pilot = [](const std::string& model, bool plain) {
        RemotePilot p;
        p.id = 7;
        p.model = model;
        p.modelIsPlainId = plain;
        return p;
    };
    const struct {
        RemotePilot pilot;
        bool simplified;
        bool followed;
        bool fullReady;
        std::vector<std::string> asked;
        bool drawn;
    } cases[] = {
        {pilot("", true), false, false, false, {}, false},
        {pilot("../x", false), false, false, false, {"proxy:"}, true},
        {pilot("../x", true), false, false, false, {"proxy:"}, true},  // never trust the flag alone
        {pilot("alpha", true), true, false, false, {"proxy:alpha"}, true},
        {pilot("alpha", true), true, true, false, {"alpha", "proxy:alpha"}, true},
        {pilot("alpha", true), true, true, true, {"alpha"}, true},
        {pilot("alpha", true), false, false, false, {"alpha", "proxy:alpha"}, true},
        {pilot("alpha", true), false, false, true, {"alpha"}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const auto ready = std::make_shared<LoadedModel>();
        const ModelRequestFn fake = [&](const std::string& name) -> std::shared_ptr<LoadedModel> {
            asked.push_back(name);
            if (name == "alpha") return c.fullReady ? ready : nullptr;
            return ready;  // every proxy is there
        };
        const auto model = requestPilotModel(c.pilot, c.simplified, c.followed, fake);
        EXPECT_EQ(asked, c.asked) << c.pilot.model << " simplified " << c.simplified << " followed " << c.followed;
        EXPECT_EQ(bool(model), c.drawn) << c.pilot.model;
    }
}

// --- the loader loop with a fake builder ----------------------------------------------------

class LoaderLoopTest : public testing::Test {
protected:
    void start(ModelBuildFn build) {
        loader = std::thread([this, build] {
            runModelLoader(queueMutex, wake, queue, stop, resultsMutex, book, build);
        });
    }
    void ask(const std::string& name) {
        std::lock_guard<std::mutex> lock(resultsMutex);
        std::string toQueue;
        lookUpModel(book, name, toQueue);
        if (!toQueue.empty()) queueModelName(queueMutex, wake, queue, toQueue);
    }
    void stopAndJoin() {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            stop = true;
        }
        wake.notify_one();
        if (loader.joinable()) loader.join();
    }
    // Polls the book until the name has left the pending set (or 5 s pass).
    bool settled(const std::string& name) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> lock(resultsMutex);
                if (!book.pending.count(name)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void TearDown() override { stopAndJoin(); }

    std::mutex queueMutex;
    std::condition_variable wake;
    std::deque<std::string> queue;
    bool stop = false;
    std::mutex resultsMutex;
    ModelRequestBook book;
    std::thread loader;
};

TEST_F(LoaderLoopTest, BuildsPublishesAndFailsByTheBuildersWord) {
    start([](const std::string& name, LoadedModel& model) {
        if (name == "throws") throw std::runtime_error("failed to create model texture descriptor pool!");
        model.proxy = isProxyModelName(name);
        return name != "missing";
    });
    for (const char* name : {"alpha", "proxy:alpha", "missing", "throws"}) ask(name);
    for (const char* name : {"alpha", "proxy:alpha", "missing", "throws"}) ASSERT_TRUE(settled(name)) << name;
    std::lock_guard<std::mutex> lock(resultsMutex);
    ASSERT_EQ(book.results.size(), 2u);
    EXPECT_EQ(book.results.at("alpha")->ready.load(), 1);
    EXPECT_FALSE(book.results.at("alpha")->proxy);
    EXPECT_TRUE(book.results.at("proxy:alpha")->proxy);
    EXPECT_EQ(book.failed, (std::unordered_set<std::string>{"missing", "throws"}));
    EXPECT_EQ(book.discarded.size(), 2u);
}

TEST_F(LoaderLoopTest, LoaderSurvivesAnExceptionAndBuildsTheNextName) {
    start([](const std::string& name, LoadedModel&) -> bool {
        if (name == "first") throw 42;  // not even a std::exception
        return true;
    });
    ask("first");
    ask("second");
    ASSERT_TRUE(settled("second"));
    std::lock_guard<std::mutex> lock(resultsMutex);
    EXPECT_EQ(book.failed.count("first"), 1u);
    EXPECT_EQ(book.results.count("second"), 1u);
}

TEST_F(LoaderLoopTest, StopJoinsAfterTheCurrentBuildAndAbandonsTheQueue) {
    std::mutex gateMutex;
    std::condition_variable gate;
    bool building = false;
    bool release = false;
    std::atomic<int> builds{0};
    start([&](const std::string&, LoadedModel&) {
        ++builds;
        std::unique_lock<std::mutex> lock(gateMutex);
        building = true;
        gate.notify_all();
        gate.wait(lock, [&] { return release; });
        return true;
    });
    for (int i = 0; i < 40; ++i) ask("model" + std::to_string(i));
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(5), [&] { return building; }));
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        stop = true;
    }
    wake.notify_one();
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        release = true;
    }
    gate.notify_all();
    loader.join();
    EXPECT_EQ(builds.load(), 1);
    EXPECT_EQ(queue.size(), 39u);
    EXPECT_EQ(book.results.size(), 1u);
}

TEST_F(LoaderLoopTest, IdleLoaderEndsOnStop) {
    start([](const std::string&, LoadedModel&) { return true; });
    stopAndJoin();
    EXPECT_FALSE(loader.joinable());
}

// --- the application object's requestModel and thread, on names that need no device ----------

TEST(AppModelLoader, RequestQueuesOnceAndTheThreadFailsAModelWithoutConfig) {
    app.modelRequests = ModelRequestBook{};
    app.modelQueue.clear();
    app.startModelLoader();
    const std::string name = "no_such_model_for_the_loader_test";
    {
        std::lock_guard<std::mutex> lock(app.modelResultsMutex);
        EXPECT_FALSE(app.requestModel(name));
        EXPECT_FALSE(app.requestModel(name));
    }
    bool failed = false;
    for (int i = 0; i < 500 && !failed; ++i) {
        {
            std::lock_guard<std::mutex> lock(app.modelResultsMutex);
            failed = app.modelRequests.failed.count(name) == 1;
        }
        if (!failed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(failed);
    {
        std::lock_guard<std::mutex> lock(app.modelQueueMutex);
        app.modelLoaderStop = true;
    }
    app.modelQueueCv.notify_one();
    app.modelLoaderThread.join();
    {
        std::lock_guard<std::mutex> lock(app.modelResultsMutex);
        EXPECT_FALSE(app.requestModel(name));
    }
    EXPECT_TRUE(app.modelQueue.empty());
    app.destroyLoadedModels();  // no device: forgets the names only
    EXPECT_EQ(knownModelNames(app.modelRequests), 0u);
    app.modelLoaderStop = false;
}

// --- the proxy box -----------------------------------------------------------------------------

TEST(ProxyBox, AppendQuadWritesFourCornersAndTwoTriangles) {
    ModelPart part;
    part.vertices.resize(3);  // quads continue after what the part holds
    appendQuad(part, 5, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    ASSERT_EQ(part.vertices.size(), 7u);
    EXPECT_EQ(part.indices, (std::vector<uint32_t>{3, 5, 4, 3, 6, 5}));
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const ModelVertex& v = part.vertices[size_t(3 + i)];
        EXPECT_EQ(v.uv, uvs[i]);
        EXPECT_EQ(v.slot, 5);
        EXPECT_EQ(v.normal, glm::vec3(0, 0, 1));
        EXPECT_EQ(v.padding[0] | v.padding[1] | v.padding[2], 0);
    }
}

TEST(ProxyBox, SixOutwardFacesOverTheModelsSize) {
    const ModelPart box = proxyBoxPart(0);
    EXPECT_EQ(box.kind, ModelPartKind::Body);
    ASSERT_EQ(box.vertices.size(), 24u);
    ASSERT_EQ(box.indices.size(), 36u);
    EXPECT_EQ(box.vertices[0].position, glm::vec3(130, 280, 100));
    EXPECT_EQ(box.vertices[23].position, glm::vec3(-130, -200, -620));
    for (size_t face = 0; face < 6; ++face) {
        const glm::vec3 n = box.vertices[face * 4].normal;
        glm::vec3 centre(0.0f);
        for (size_t k = 0; k < 4; ++k) {
            const ModelVertex& v = box.vertices[face * 4 + k];
            EXPECT_EQ(v.normal, n);
            EXPECT_EQ(v.slot, 0);
            EXPECT_TRUE(v.position.x == 130 || v.position.x == -130);
            EXPECT_TRUE(v.position.y == 280 || v.position.y == -200);
            EXPECT_TRUE(v.position.z == 100 || v.position.z == -620);
            centre += v.position * 0.25f;
        }
        // Each face lies on the side its normal points to (the box's centre is (0, 40, -260)).
        EXPECT_GT(glm::dot(centre - glm::vec3(0, 40, -260), n), 0.0f) << face;
    }
}

}  // namespace
