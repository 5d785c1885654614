// The model loader thread's loop with a fake builder, without a Vulkan device.
#include "scene/model_loader_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "scene/ModelLoaderState.h"
#include "scene/model_requests.h"

namespace {

// Runs runModelLoader on its own thread against the mutexes, queue, stop flag and request book the
// test reads.
class LoaderLoopTest : public testing::Test {
protected:
    void start(ModelBuildFn build) {
        // build is captured by value so the thread keeps its own copy after start returns.
        loader = std::thread([this, build] {
            runModelLoader(queueMutex, wake, queue, stop, resultsMutex, book, build);
        });
    }
    // lookUpModel runs under resultsMutex and gives a name only when it must be loaded;
    // queueModelName then takes the queue lock itself.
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
        // The joinable check lets TearDown run after a test has already joined the thread.
        if (loader.joinable()) loader.join();
    }
    // Polls the book until the name has left the pending set (or 5 s pass).
    bool settled(const std::string& name) {
        // 500 polls of 10 ms make the 5 s limit.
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
    // "throws" throws and "missing" returns false; both end in failed, and only the two successful
    // names reach results, each with ready 1.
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
    // discarded holds two entries, as many as the failures.
    EXPECT_EQ(book.discarded.size(), 2u);
}

TEST_F(LoaderLoopTest, LoaderSurvivesAnExceptionAndBuildsTheNextName) {
    start([](const std::string& name, LoadedModel&) -> bool {
        // Even a thrown int is caught: "first" is marked failed and "second" is still built.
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
    // The builder blocks at the gate until release, so stop is set while exactly one build is
    // running.
    start([&](const std::string&, LoadedModel&) {
        ++builds;
        std::unique_lock<std::mutex> lock(gateMutex);
        building = true;
        gate.notify_all();
        gate.wait(lock, [&] { return release; });
        return true;
    });
    // Forty names are queued; the loader takes one, leaving 39.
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
    // Once the held build returns the loader sees stop and ends without taking the next name.
    loader.join();
    EXPECT_EQ(builds.load(), 1);
    EXPECT_EQ(queue.size(), 39u);
    // Reading the book without resultsMutex is possible here because the loader thread has already
    // been joined.
    EXPECT_EQ(book.results.size(), 1u);
}

TEST_F(LoaderLoopTest, IdleLoaderEndsOnStop) {
    start([](const std::string&, LoadedModel&) { return true; });
    stopAndJoin();
    EXPECT_FALSE(loader.joinable());
}

// The application's loader state is destroyed at exit with its thread still running when an exit skips
// the renderer's cleanup (Xlib ends the process that way when the display goes): the process must end
// with the code asked for, not abort in std::terminate.
TEST(ModelLoaderStateExit, AStateDestroyedWithItsThreadRunningEndsIt) {
    // The threadsafe style runs the death test in a fresh process instead of forking this threaded
    // one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                ModelLoaderState state;
                state.thread = std::thread([&state] {
                    // The state leaves scope with its thread still running and stop never set; the
                    // child must still exit with 7.
                    runModelLoader(state.queueMutex, state.queueCv, state.queue, state.stop, state.resultsMutex,
                                   state.requests, [](const std::string&, LoadedModel&) { return true; });
                });
            }
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
