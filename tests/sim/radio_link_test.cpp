/*
 * Tests the radio link: decoding a 38-byte frame of 19 little-endian channels, turning it into six
 * axes and sixteen switch bits, the status texts, and the port taken from HALVEXAIR_RADIO_PORT.
 * The network tests drive the server's worker thread over loopback with RadioTestClient. They
 * cover connecting, streaming, split frames, dropping a silent radio, one radio at a time, a busy
 * port, disabling, flooding, stopping and exiting. The worker runs on its own thread, so tests
 * poll with waitFor instead of checking once, and each test gets its own port and reset state.
 */
#include "sim/radio_link.h"

#include "arch/net_socket.h"
#include "support/radio_test_client.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using halvex::test::RadioTestClient;
using halvex::test::radioFrameWith;
using Clock = std::chrono::steady_clock;

namespace {

// Polls the condition every 10 ms until it holds or timeoutMs has passed.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    // The condition is tested before the deadline, so it is checked at least once even with a zero
    // timeout, and once more after the last sleep.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool waitStatus(int32_t status, int timeoutMs = 3000) {
    return waitFor([&] { return radioLinkStatus() == status; }, timeoutMs);
}

// Returns -1 whenever no radio is connected, so a wait on axis(0) == 2 * value holds only after a
// frame has been read.
int16_t axis(int index) {
    int16_t axes[6] = {};
    uint16_t switches = 0;
    if (!readRadioLinkChannels(axes, &switches)) return -1;
    return axes[index];
}

// Prefix of every status line the link prints; tests compare the whole captured output against
// these lines.
const std::string kLine = "> Halvex Zemra over network: ";

// Every network case runs the server on a free loopback port of its own and stops it afterwards.
class RadioLinkServer : public testing::Test {
protected:
    // The reset runs first so no worker or status from an earlier test remains. The free port goes
    // into the variable radioLinkPort reads, so parallel or repeated runs do not collide on 2600.
    void SetUp() override {
        resetRadioLinkForTests();
        port = halvex::test::freeLoopbackPort();
        ASSERT_NE(port, 0);
        setenv("HALVEXAIR_RADIO_PORT", std::to_string(port).c_str(), 1);
    }
    // Unsetting the variable lets later tests, such as RadioLinkPort, see the default.
    void TearDown() override {
        resetRadioLinkForTests();
        unsetenv("HALVEXAIR_RADIO_PORT");
    }
    // Enables the link and connects one client that has delivered a frame with channel 3 = value.
    void connectStreaming(RadioTestClient& client, int16_t value) {
        setRadioLinkEnabled(true);
        ASSERT_TRUE(waitStatus(RadioLinkListening));
        ASSERT_TRUE(client.connect(port, 2000));
        ASSERT_TRUE(client.send(radioFrameWith(3, value)));
        ASSERT_TRUE(waitStatus(RadioLinkConnected));
        ASSERT_TRUE(waitFor([&] { return axis(0) == 2 * value; }, 2000));
    }
    uint16_t port = 0;
};

}  // namespace

// Channel n occupies bytes 2n and 2n+1, low byte first: 0x34, 0x12 gives 0x1234, 0x00, 0x80 gives
// 0x8000 read as -32768, and 0xFF, 0xFF gives -1.
TEST(RadioFrameDecode, LittleEndianChannelsInOrder) {
    uint8_t bytes[kRadioFrameBytes] = {};
    bytes[0] = 0x34, bytes[1] = 0x12;    // channel 0
    bytes[4] = 0x00, bytes[5] = 0x80;    // channel 2
    bytes[36] = 0xFF, bytes[37] = 0xFF;  // channel 18
    RadioFrame f = decodeRadioFrame(bytes);
    EXPECT_EQ(f.channels[0], 0x1234);
    EXPECT_EQ(f.channels[1], 0);
    EXPECT_EQ(f.channels[2], -32768);
    EXPECT_EQ(f.channels[18], -1);
    static_assert(sizeof(RadioFrame) == kRadioFrameBytes);
}

// Channels 3, 2, 14, 5, 4 and 15 feed axes 0 to 5; each value is doubled and clamped, and channel
// 2 is also negated. So 20000 gives 40000, clamped to 32767; on channel 2, 32767 gives -65534,
// clamped to -32768; and -16384 on channel 4 gives exactly -32768.
TEST(RadioChannels, AxesAreTwiceTheirChannelClamped) {
    struct Case {
        int channel;
        int16_t value;
        int axis;
        int16_t expected;
    } cases[] = {
        {3, 20000, 0, 32767},   {3, 1000, 0, 2000},    {3, -20000, 0, -32768},
        {2, -32768, 1, 32767},  {2, 1000, 1, -2000},   {2, 32767, 1, -32768},
        {14, 300, 2, 600},      {5, -300, 3, -600},    {4, -16384, 4, -32768},
        {4, 16384, 4, 32767},   {15, 7, 5, 14},
    };
    for (const Case& c : cases) {
        RadioFrame f;
        f.channels[c.channel] = c.value;
        int16_t axes[6] = {};
        // Starting every switch bit set shows the conversion overwrites the switches instead of
        // OR-ing into them.
        uint16_t switches = 0xFFFF;
        radioFrameToChannels(f, axes, &switches);
        EXPECT_EQ(axes[c.axis], c.expected) << "channel " << c.channel << " = " << c.value;
        for (int a = 0; a < 6; ++a) {
            if (a != c.axis) {
                EXPECT_EQ(axes[a], 0) << "channel " << c.channel << " axis " << a;
            }
        }
        EXPECT_EQ(switches, 0);
    }
}

// Channels 6 to 13 each own two bits, one for values above 8192 and one for values below -8192;
// ±8192 itself sets neither. Which direction lands in the low byte differs per channel, and
// channels 0, 1 and 16 to 18 never set a bit.
TEST(RadioChannels, SwitchBitsAtStrictThresholds) {
    struct Case {
        int channel;
        int16_t value;
        uint16_t expected;
    } cases[] = {
        {6, 8193, 1u << 0},   {6, -8193, 1u << 8},  {6, 8192, 0},  {6, -8192, 0},
        {7, 8193, 1u << 1},   {7, -8193, 1u << 9},
        {8, -8193, 1u << 2},  {8, 8193, 1u << 10},  {8, 8192, 0},  {8, -8192, 0},
        {9, -32768, 1u << 3}, {9, 32767, 1u << 11},
        {10, -9000, 1u << 4}, {10, 9000, 1u << 12},
        {11, -9000, 1u << 5}, {11, 9000, 1u << 13},
        {13, 9000, 1u << 6},  {13, -9000, 1u << 14},
        {12, 9000, 1u << 7},  {12, -9000, 1u << 15},
        {0, 30000, 0},        {1, -30000, 0},       {16, 30000, 0}, {17, -30000, 0}, {18, 30000, 0},
    };
    for (const Case& c : cases) {
        RadioFrame f;
        f.channels[c.channel] = c.value;
        int16_t axes[6] = {};
        uint16_t switches = 0xFFFF;
        radioFrameToChannels(f, axes, &switches);
        EXPECT_EQ(switches, c.expected) << "channel " << c.channel << " = " << c.value;
    }
}

// The port appears only in the listening and busy texts; status 4 is outside the four states and
// yields an empty text.
TEST(RadioLinkStatusText, TextsOfTheFourStatesNameThePort) {
    struct Case {
        int32_t status;
        uint16_t port;
        const char* text;
    } cases[] = {
        {0, 2600, "off"},
        {1, 2600, "listening on port 2600"},
        {1, 41234, "listening on port 41234"},
        {2, 41234, "connected"},
        {3, 2600, "port 2600 busy (Zemra Studio running?)"},
        {3, 1, "port 1 busy (Zemra Studio running?)"},
        {4, 2600, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(radioLinkStatusText(c.status, c.port), c.text) << c.status << " " << c.port;
}

// An empty value, 0, 70000 (above the 16-bit port range) and "12x" with trailing text all fall
// back to 2600.
TEST(RadioLinkPort, DefaultAndOverride) {
    struct Case {
        const char* value;
        uint16_t expected;
    } cases[] = {{nullptr, 2600}, {"31000", 31000}, {"", 2600}, {"0", 2600}, {"70000", 2600}, {"12x", 2600}};
    for (const Case& c : cases) {
        if (c.value) setenv("HALVEXAIR_RADIO_PORT", c.value, 1);
        else unsetenv("HALVEXAIR_RADIO_PORT");
        EXPECT_EQ(radioLinkPort(), c.expected) << (c.value ? c.value : "(unset)");
    }
    unsetenv("HALVEXAIR_RADIO_PORT");
}

// CPU seconds the whole test process has used.
double processCpuSeconds() {
    timespec t{};
    // This clock counts CPU time of every thread in the process, so it includes the radio worker.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// An accept that fails at once (here: no file descriptor left for the radio's socket) leaves the
// connection waiting and the server readable. The worker must pause between attempts as when idle
// rather than spin a core, and take the radio once descriptors are free again.
TEST_F(RadioLinkServer, FailingAcceptBacksOffInsteadOfSpinning) {
    setRadioLinkEnabled(true);
    ASSERT_TRUE(waitStatus(RadioLinkListening));

    // Room for exactly one more descriptor, which the client's socket takes.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest unused descriptor number. Closing it and capping the limit at that
    // number plus one leaves only that single slot, so once the client's socket takes it, the
    // server's accept has none.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    RadioTestClient client;
    const bool connected = client.connect(port, 2000);

    // Measured while accept keeps failing; more than 0.3 CPU seconds in one second of waiting
    // means the worker retried without pausing.
    const double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const double cpuUsed = processCpuSeconds() - cpuBefore;
    // Read before the limit is restored, so it shows the status while descriptors are exhausted.
    const int32_t statusWhileFull = radioLinkStatus();
    // Restored before any ASSERT can end the test, so a failure never leaves the process short of
    // descriptors for later tests.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    ASSERT_TRUE(connected);
    EXPECT_LT(cpuUsed, 0.3) << "the worker spins while accept fails";
    EXPECT_EQ(statusWhileFull, RadioLinkListening);
    // Sent only after descriptors are free again; the radio connected earlier must then be
    // accepted without reconnecting.
    ASSERT_TRUE(client.send(radioFrameWith(3, 1000)));
    EXPECT_TRUE(waitStatus(RadioLinkConnected)) << "the waiting radio is taken once descriptors are free";
}

TEST_F(RadioLinkServer, NothingIsReadUnlessConnected) {
    int16_t axes[6] = {5, 5, 5, 5, 5, 5};
    uint16_t switches = 7;
    // A failed read leaves the caller's axes and switches as they were, both before the link is
    // enabled and while it is only listening.
    EXPECT_FALSE(readRadioLinkChannels(axes, &switches));
    setRadioLinkEnabled(true);
    ASSERT_TRUE(waitStatus(RadioLinkListening));
    EXPECT_FALSE(readRadioLinkChannels(axes, &switches));
    EXPECT_EQ(axes[0], 5);
    EXPECT_EQ(switches, 7);
    EXPECT_EQ(radioLinkPeerAddress(), "");
}

TEST_F(RadioLinkServer, StreamsFramesFromARadio) {
    // Captured before enabling, so the first listening line is included in the expected output.
    testing::internal::CaptureStdout();
    RadioTestClient client;
    connectStreaming(client, 1000);
    EXPECT_EQ(radioLinkPeerAddress(), "127.0.0.1");

    // In this frame channel 3 is 0, so axis 0 drops from 2000 to 0. Channel 2 at -32768 gives axis
    // 1 32767, channel 4 at -16384 gives axis 4 -32768, and 8193 on channels 6 and 8 sets bits 0
    // and 10.
    int16_t channels[19] = {};
    channels[2] = -32768;
    channels[4] = -16384;
    channels[8] = 8193;
    channels[6] = 8193;
    ASSERT_TRUE(client.send(halvex::test::encodeRadioChannels(channels)));
    int16_t axes[6] = {};
    uint16_t switches = 0;
    // Waiting on axis 1 tells the new frame apart from the first one, whose axis 1 was 0.
    ASSERT_TRUE(waitFor([&] { return readRadioLinkChannels(axes, &switches) && axes[1] != 0; }, 2000));
    EXPECT_EQ(axes[0], 0);
    EXPECT_EQ(axes[1], 32767);
    EXPECT_EQ(axes[4], -32768);
    EXPECT_EQ(switches, (1u << 0) | (1u << 10));

    // Closing the client returns the link to listening and clears the peer address, which adds the
    // final listening line.
    client.close();
    EXPECT_TRUE(waitStatus(RadioLinkListening));
    EXPECT_EQ(radioLinkPeerAddress(), "");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, kLine + "listening on port " + std::to_string(port) + "\n" + kLine + "radio 127.0.0.1\n" + kLine + "connected\n" +
                       kLine + "listening on port " + std::to_string(port) + "\n");
}

TEST_F(RadioLinkServer, KeepsTheLastCompleteFrameAndTheHalfAfterIt) {
    RadioTestClient client;
    connectStreaming(client, 50);
    std::string third = radioFrameWith(3, 300);
    // Two frames and a half in one send: the second frame counts, the half waits for its rest.
    ASSERT_TRUE(client.send(radioFrameWith(3, 100) + radioFrameWith(3, 200) + third.substr(0, 19)));
    ASSERT_TRUE(waitFor([] { return axis(0) == 400; }, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(axis(0), 400);
    ASSERT_TRUE(client.send(third.substr(19)));
    EXPECT_TRUE(waitFor([] { return axis(0) == 600; }, 2000));
}

TEST_F(RadioLinkServer, AFrameSentByteByByteCounts) {
    setRadioLinkEnabled(true);
    ASSERT_TRUE(waitStatus(RadioLinkListening));
    RadioTestClient client;
    ASSERT_TRUE(client.connect(port, 2000));
    std::string frame = radioFrameWith(14, -1234);
    // All bytes but the last are sent, so the status must stay listening: connected is reported
    // only after a full frame.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        ASSERT_TRUE(client.send(frame.substr(i, 1)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(radioLinkStatus(), RadioLinkListening);
    ASSERT_TRUE(client.send(frame.substr(frame.size() - 1)));
    ASSERT_TRUE(waitStatus(RadioLinkConnected));
    // Channel 14 feeds axis 2 doubled: -1234 gives -2468.
    EXPECT_EQ(axis(2), -2468);
}

TEST_F(RadioLinkServer, SilentRadioIsDroppedAfterTwoSeconds) {
    // A radio that sends nothing, and one that stops one byte short of a frame.
    for (std::size_t sent : {std::size_t(0), std::size_t(37)}) {
        SCOPED_TRACE(sent);
        setRadioLinkEnabled(true);
        ASSERT_TRUE(waitStatus(RadioLinkListening));
        testing::internal::CaptureStdout();
        RadioTestClient client;
        ASSERT_TRUE(client.connect(port, 2000));
        auto start = Clock::now();
        ASSERT_TRUE(client.send(radioFrameWith(3, 1).substr(0, sent)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // One second in, the radio has been accepted, so its address is known, yet the status
        // stays listening because no frame has arrived.
        EXPECT_EQ(radioLinkStatus(), RadioLinkListening);
        EXPECT_EQ(radioLinkPeerAddress(), "127.0.0.1");
        EXPECT_TRUE(client.waitClosedByPeer(4000));
        auto silentMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // The drop comes about two seconds after the last send, hence the window from 1.9 to 3
        // seconds.
        EXPECT_GE(silentMs, 1900);
        EXPECT_LE(silentMs, 3000);
        EXPECT_TRUE(waitFor([] { return radioLinkPeerAddress().empty(); }, 1000));
        EXPECT_EQ(radioLinkStatus(), RadioLinkListening);
        std::string out = testing::internal::GetCapturedStdout();
        // No listening line follows the drop because the status never left listening.
        EXPECT_EQ(out, kLine + "radio 127.0.0.1\n" + kLine + "no data from the radio - dropped\n");
    }
}

TEST_F(RadioLinkServer, StreamingRadioStopsAndIsDropped) {
    RadioTestClient client;
    connectStreaming(client, 10);
    // Captured after connecting, so only the drop and the return to listening are expected. The
    // client sends nothing further, which makes the streaming radio fall silent.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(client.waitClosedByPeer(4000));
    EXPECT_TRUE(waitStatus(RadioLinkListening, 1000));
    int16_t axes[6] = {};
    uint16_t switches = 0;
    EXPECT_FALSE(readRadioLinkChannels(axes, &switches));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              kLine + "no data from the radio - dropped\n" + kLine + "listening on port " + std::to_string(port) + "\n");
}

TEST_F(RadioLinkServer, SecondRadioWaitsUntilTheFirstLeaves) {
    RadioTestClient first, second;
    connectStreaming(first, 100);
    // The second radio's frame waits unread while the first is connected; axis 0 stays at 200 from
    // the first radio's 100.
    ASSERT_TRUE(second.connect(port, 2000));
    ASSERT_TRUE(second.send(radioFrameWith(3, 300)));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(axis(0), 200);
    first.close();
    // The second radio's queued frame (300, axis 600) is taken once the first closes, without
    // being sent again.
    EXPECT_TRUE(waitFor([] { return axis(0) == 600; }, 3000));
    EXPECT_EQ(radioLinkStatus(), RadioLinkConnected);
}

TEST_F(RadioLinkServer, BusyPortIsReportedAndRetried) {
    // Holding the port makes the server's open fail, so it reports the port as busy.
    NetSocket blocker = netTcpListen(0, port, 1, false);
    ASSERT_NE(blocker, kNoSocket);
    testing::internal::CaptureStdout();
    setRadioLinkEnabled(true);
    EXPECT_TRUE(waitStatus(RadioLinkPortBusy, 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    netClose(blocker);
    // Retried 3 s after the failed open.
    EXPECT_TRUE(waitStatus(RadioLinkListening, 4000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              kLine + "port " + std::to_string(port) + " busy (Zemra Studio running?)\n" + kLine + "listening on port " + std::to_string(port) + "\n");
}

TEST_F(RadioLinkServer, DisablingDropsTheRadioAndClosesTheServer) {
    RadioTestClient client;
    connectStreaming(client, 5);
    testing::internal::CaptureStdout();
    auto start = Clock::now();
    // Disabling must take effect within 500 ms, close the radio's connection, clear the peer
    // address and stop accepting, so a new connect is refused.
    setRadioLinkEnabled(false);
    ASSERT_TRUE(waitStatus(RadioLinkOff, 1000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(client.waitClosedByPeer(1000));
    EXPECT_EQ(radioLinkPeerAddress(), "");
    RadioTestClient refused;
    EXPECT_FALSE(refused.connect(port, 200));

    setRadioLinkEnabled(true);
    ASSERT_TRUE(waitStatus(RadioLinkListening, 1000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kLine + "off\n" + kLine + "listening on port " + std::to_string(port) + "\n");
    // After re-enabling, the same client object can connect again.
    EXPECT_TRUE(client.connect(port, 1000));
}

TEST_F(RadioLinkServer, FloodOfAnyBytesKeepsTheWorkerResponsive) {
    RadioTestClient client;
    connectStreaming(client, 1);
    std::atomic<bool> flooding{true};
    // Writes 4 KiB chunks from a simple linear congruential generator until sending fails or the
    // flag is cleared.
    std::thread flood([&] {
        std::string chunk(4096, '\0');
        unsigned seed = 12345;
        while (flooding.load()) {
            for (char& c : chunk) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
            if (!client.send(chunk)) break;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Checked mid-flood: the link stays connected and readable while arbitrary bytes keep
    // arriving.
    EXPECT_EQ(radioLinkStatus(), RadioLinkConnected);
    int16_t axes[6] = {};
    uint16_t switches = 0;
    EXPECT_TRUE(readRadioLinkChannels(axes, &switches));

    auto start = Clock::now();
    setRadioLinkEnabled(false);
    EXPECT_TRUE(waitStatus(RadioLinkOff, 1000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    // Cleared only after disabling was timed, so the flood keeps running while the worker shuts
    // down; join waits for the thread to end.
    flooding.store(false);
    flood.join();
}

TEST_F(RadioLinkServer, StopJoinsTheWorkerPromptly) {
    RadioTestClient client;
    connectStreaming(client, 9);
    auto start = Clock::now();
    // Stopping must join the worker within 500 ms and close the radio's connection.
    stopRadioLink();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(client.waitClosedByPeer(1000));
    stopRadioLink();  // a second stop does nothing
}

// An exit that skips stopRadioLink (Xlib ends the process that way when the display goes) must end
// the process with the code asked for, not abort in std::terminate over a joinable worker.
TEST_F(RadioLinkServer, ExitWithTheWorkerRunningEndsCleanly) {
    // The threadsafe style runs the death test in a freshly started copy of the binary rather than
    // a plain fork. The child starts the worker itself; _Exit(3) reports a setup failure as a
    // different code without running exit handlers.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setRadioLinkEnabled(true);
            if (!waitStatus(RadioLinkListening)) std::_Exit(3);
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}
