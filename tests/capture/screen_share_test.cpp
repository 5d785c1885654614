/*
 * Tests the stream-target parser and the screen-share state. parseStreamTarget is checked on how
 * it splits host:port text and on arbitrary bytes. The start, stop, status and frame calls are
 * checked to report streaming as unavailable and to take no frames. resetScreenShare runs before
 * and after so that state does not pass between tests.
 */
#include "capture/screen_share.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each case starts from host "keep" and port 77, so the expected values also show what the parser
// leaves behind when it fails.
struct TargetCase {
    const char* text;
    bool ok;
    const char* host;  // expected host afterwards ("keep" = untouched)
    uint32_t port;     // expected port afterwards
};

TEST(ParseStreamTarget, SplitsAtTheLastColon) {
    // The host is everything before the last colon. The port is read as a leading number: a
    // leading space and trailing junk are allowed, and only 1..65535 succeeds. Rejected ports are
    // still stored, and an overflowing number stores INT32_MAX. Text with no colon, or with
    // nothing before it, leaves both outputs alone.
    const TargetCase cases[] = {
        {"192.168.0.2:1234", true, "192.168.0.2", 1234},
        {"viewer:65535", true, "viewer", 65535},
        {"viewer:1", true, "viewer", 1},
        {"viewer:65536", false, "viewer", 65536},
        {"viewer:0", false, "viewer", 0},
        {"viewer:", false, "viewer", 0},
        {"viewer:abc", false, "viewer", 0},
        {"viewer: 80x", true, "viewer", 80},
        {"viewer:-5", false, "viewer", uint32_t(-5)},
        {"fe80::1:8080", true, "fe80::1", 8080},
        {"viewer:99999999999999999999", false, "viewer", uint32_t(INT32_MAX)},
        {"no-colon", false, "keep", 77},
        {":1234", false, "keep", 77},
        {"", false, "keep", 77},
    };
    for (const TargetCase& c : cases) {
        std::string host = "keep";
        uint32_t port = 77;
        EXPECT_EQ(parseStreamTarget(c.text, host, port), c.ok) << c.text;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(ScreenShare, StartOnlyReportsThatStreamingIsNotAvailable) {
    resetScreenShare();
    EXPECT_EQ(screenShareStatus(), "Off");
    EXPECT_EQ(startScreenShare(ScreenShareRequest{}), 0);
    EXPECT_EQ(screenShareStatus(), "Not available in the Windows build");
    EXPECT_FALSE(isScreenShareActive());
    stopScreenShare();
    EXPECT_EQ(screenShareStatus(), "Off");
    resetScreenShare();
}

TEST(ScreenShare, NothingIsDueOrTakenWhileInactive) {
    resetScreenShare();
    EXPECT_FALSE(screenShareFrameDue());
    std::vector<uint8_t> pixels(16, 0xAB);
    submitScreenShareFrame(2, 2, pixels.data(), 8, true);
    submitScreenShareFrame(2, 2, nullptr, 8, true);
    submitScreenShareFrame(0, 0, pixels.data(), 0, true);
    EXPECT_FALSE(isScreenShareActive());
    EXPECT_FALSE(isH264Available());
}

}  // namespace

namespace {

// 2000 strings of length 0..39 from a linear congruential generator. The top four bits pick from
// the pool, which includes NUL and 0xFF; otherwise bits 16..23 give any byte. Only one rule is
// checked: a reported success always means a port in 1..65535.
TEST(ParseStreamTarget, SurvivesAnyBytes) {
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = round % 40;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const char pool[] = {':', '0', '9', '-', '+', ' ', 'a', '\0', char(0xFF), '5'};
            text.push_back((seed >> 28) < 10 ? pool[seed >> 28] : char(seed >> 16));
        }
        std::string host;
        uint32_t port = 0;
        const bool ok = parseStreamTarget(text, host, port);
        if (ok) {
            EXPECT_TRUE(port >= 1 && port <= 65535) << text;
        }
    }
}

}  // namespace
