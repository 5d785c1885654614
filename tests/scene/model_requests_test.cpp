// The model loader's request bookkeeping: request names, the book, publication and failure.
#include "scene/model_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// --- which name a request is kept under -------------------------------------------------------

TEST(ModelRequestKey, OnlyPlainIdsBecomeTheirOwnName) {
    // Each case pairs a requested name with the key it is booked under. Plain ids, and 'proxy:'
    // plus a plain id, stand as given, dots and dashes included. Names with a slash, backslash or
    // space, an empty id, or a doubled prefix all share the key 'proxy:'.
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
    // The length bound: 63 characters are kept, and 64 fall back to 'proxy:'.
    EXPECT_EQ(modelRequestKey(std::string(63, 'a')), std::string(63, 'a'));
    EXPECT_EQ(modelRequestKey(std::string(64, 'a')), "proxy:");
}

TEST(ModelRequestKey, ProxyPrefixIsRecognisedAndRemoved) {
    // Only an exact leading 'proxy:' counts. modelIdOfName drops it and leaves other names
    // unchanged.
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
        // lookUpModel fills toQueue only when the key is met for the first time, and the model
        // stays null until one is published.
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
    // The key sits in pending from the first request until publishModel settles it.
    EXPECT_EQ(book.pending.count("alpha"), 1u);
}

TEST_F(ModelBookTest, BuiltModelIsReadyAndSharedByEveryRequest) {
    request("alpha");
    auto model = std::make_shared<LoadedModel>();
    // Publishing a success sets ready to 1, drops the name from pending, and stores the same
    // pointer in results, which is handed to every later request.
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
    // A failure leaves ready at 0, records the name in failed, and moves the model to discarded
    // instead of results.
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
    // The proxy key is a separate entry, queued and published on its own; publishing it leaves the
    // full model still pending.
    request("proxy:alpha");
    EXPECT_EQ(queued, (std::vector<std::string>{"alpha", "proxy:alpha"}));
    publishModel(book, "proxy:alpha", std::make_shared<LoadedModel>(), true);
    EXPECT_TRUE(request("proxy:alpha"));
    EXPECT_FALSE(request("alpha"));
}

TEST_F(ModelBookTest, NamesThatAreNoPlainIdShareTheUnknownBox) {
    // Three names that are not plain ids all map to 'proxy:', which is queued only once. Any later
    // such name then gets that shared model.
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
    // kMaxModelNames distinct names fill the book.
    for (size_t i = 0; i < kMaxModelNames; ++i) request("model" + std::to_string(i));
    ASSERT_EQ(queued.size(), kMaxModelNames);
    // Failures and builds still count: the bound is on names met, not on work in flight.
    publishModel(book, "model0", std::make_shared<LoadedModel>(), false);
    publishModel(book, "model1", std::make_shared<LoadedModel>(), true);
    // Names met past the bound map to 'proxy:', which is queued once for both. knownModelNames
    // then counts the bound plus that one key.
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

}  // namespace
