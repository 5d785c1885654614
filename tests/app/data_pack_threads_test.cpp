// Concurrent readers of one pack. Also built into its own ThreadSanitizer program (test_app_tsan).
#include "app/data_pack.h"

#include "app/pack_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace packtest;

namespace {

constexpr int kThreads = 6;

std::string fileName(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

TEST_F(PackTest, ConcurrentReadersGetTheRightBytes) {
    std::vector<Bytes> contents;
    PackBuilder b;
    for (int i = 0; i < 24; ++i) {
        // Sizes grow quadratically from 0 bytes at i = 0 up to 23*23*731 + 23 = 386722 bytes.
        // Every third file is random, the rest text-like, each seeded by i.
        const size_t size = static_cast<size_t>(i * i * 731 + i);
        contents.push_back(i % 3 == 0 ? randomBytes(size, static_cast<uint32_t>(i)) : textLikeBytes(size, static_cast<uint32_t>(i)));
        ASSERT_TRUE(b.addFile(fileName("f", i), contents.back().data(), contents.back().size()));
    }
    ASSERT_TRUE(usePack(packPath(), b.build()));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop variable moves on while threads run. contents is only read
        // and wrong is atomic, so sharing them by reference is race-free.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                for (int k = 0; k < 24; ++k) {
                    // Since 7 and 24 share no factor, k = 0..23 visits all 24 indices once per
                    // round. The offset t*5 + round staggers the threads, e.g. t = 1, round 0
                    // reads 5, 12, 19, 2.
                    const int i = (k * 7 + t * 5 + round) % 24;
                    std::vector<char> out;
                    if (!readPackFile(fileName("F", i), out) ||
                        !sameBytes(out, contents[i])) {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(PackTest, ReadersArrivingTogetherOpenTheDefaultPackOnce) {
    PackBuilder b;
    b.addFile("shared.txt", "shared", 6);
    writeBytes(packPath(), b.build());
    WorkingDirectory here(scratch.path());
    testing::internal::CaptureStdout();
    std::atomic<int> ready{0};
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Spin until all six threads have arrived so their first reads hit the pack together.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            std::vector<char> out;
            if (readPackFile("shared.txt", out) && textOf(out) == "shared") ++served;
        });
    }
    for (std::thread& th : threads) th.join();
    // Exactly one announce line is expected, so an extra opening by a racing thread fails here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data: halvex-air.dat (1 files)\n");
    EXPECT_EQ(served.load(), kThreads);
}

}  // namespace
