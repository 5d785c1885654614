// The Screen Sharing window's fields, target, commit step and status line.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "app/settings_store.h"
#include "capture/screen_share.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"
#include "ui/screen_share_logic.h"

namespace {

// Builds a window state whose fields count as already loaded, copying the given texts with
// snprintf so they are cut to the buffer and always terminated.
ScreenShareWindowState fields(const char* ip, const char* port) {
    ScreenShareWindowState s;
    std::snprintf(s.viewerIpText, sizeof s.viewerIpText, "%s", ip);
    std::snprintf(s.viewerPortText, sizeof s.viewerPortText, "%s", port);
    s.fieldsLoaded = true;
    return s;
}

TEST(ScreenShareFields, FilledOnceFromTheSavedTarget) {
    struct Case {
        const char* url;
        const char* ip;
        const char* port;
    } const cases[] = {
        {"", "192.168.0.2", "1234"},              {"10.0.0.7:5000", "10.0.0.7", "5000"},
        {":5000", "192.168.0.2", "1234"},         {"no-colon", "192.168.0.2", "1234"},
        {"viewer:", "viewer", "0"},               {"a:b:7000", "a:b", "7000"},
        {"tv:99999", "tv", "99999"},
    };
    for (const Case& c : cases) {
        ScreenShareWindowState s;
        loadScreenShareFields(s, c.url);
        EXPECT_STREQ(s.viewerIpText, c.ip) << c.url;
        EXPECT_STREQ(s.viewerPortText, c.port) << c.url;
        EXPECT_TRUE(s.fieldsLoaded);
    }
    // A host longer than the field is cut, never overrun.
    ScreenShareWindowState s;
    // A 300-character host must be cut to the field's size minus one, leaving room for the
    // terminator.
    loadScreenShareFields(s, std::string(300, 'h') + ":1234");
    EXPECT_EQ(std::strlen(s.viewerIpText), sizeof s.viewerIpText - 1);
}

TEST(ScreenShareFields, TargetNeedsAnAddressAndAPortInRange) {
    struct Case {
        const char* ip;
        const char* port;
        bool valid;
    } const cases[] = {
        {"192.168.0.2", "1234", true}, {"", "1234", false},        {"tv", "", false},
        {"tv", "0", false},            {"tv", "65535", true},      {"tv", "65536", false},
    };
    // The port has to fall within 1 to 65535: "0" and "65536" are refused, while "65535" passes.
    // An empty host or an empty port is refused as well.
    for (const Case& c : cases) {
        ScreenShareRequest request;
        EXPECT_EQ(screenShareTargetOf(fields(c.ip, c.port), request), c.valid) << c.ip << ":" << c.port;
    }
    ScreenShareRequest request;
    ASSERT_TRUE(screenShareTargetOf(fields("10.1.2.3", "4000"), request));
    EXPECT_EQ(request.host, "10.1.2.3");
    EXPECT_EQ(request.port, 4000u);
    // screenShareUrlOf joins the fields without checking them, so an empty host still gives
    // ":1234".
    EXPECT_EQ(screenShareUrlOf(fields("", "1234")), ":1234");
}

TEST(ScreenShareStatusLine, AsksForTheAddressOrShowsTheStatus) {
    EXPECT_EQ(screenShareStatusLine(false, true, "x"), "Enter the viewer's IP address and port.");
    // Once an address is given but sharing is off, the status text passed in is ignored.
    EXPECT_EQ(screenShareStatusLine(true, false, "Not available in the Windows build"), "Status: Off");
    EXPECT_EQ(screenShareStatusLine(true, true, "Not available in the Windows build"),
              "Status: Not available in the Windows build");
    // Format directives in the status text must come out literally, not be expanded.
    EXPECT_EQ(screenShareStatusLine(true, true, "100% %s %n"), "Status: 100% %s %n");  // status is data
}

class ScreenShareCommit : public testing::Test {
protected:
    // The screen-share state is reset on both sides of each test, so no status or active share
    // carries over from one test to the next.
    void SetUp() override { resetScreenShare(); }
    void TearDown() override { resetScreenShare(); }
    // Reads the saved settings back into fresh objects, as a restart would, and discards the
    // stdout that loadSettings prints.
    Settings reload() {
        FlightParams params;
        HeliState heli;
        Settings settings;
        CameraState camera;
        InputState input;
        testing::internal::CaptureStdout();
        loadSettings(&params, &heli, &settings, &camera, &input);
        testing::internal::GetCapturedStdout();
        return settings;
    }

private:
    halvex::test::ScratchConfigHome configHome_;
};

TEST_F(ScreenShareCommit, SavesTheThreeKeysAndStartsOrStops) {
    Settings settings;
    settings.stream_type = 1;
    settings.stream_format = 1;
    ScreenShareWindowState state = fields("10.0.0.9", "5004");
    applyScreenShareSettings(settings, state);
    EXPECT_TRUE(state.targetValid);
    // In this build, starting leaves sharing inactive with this status.
    EXPECT_EQ(screenShareStatus(), "Not available in the Windows build");
    EXPECT_FALSE(isScreenShareActive());
    Settings read = reload();
    EXPECT_EQ(read.stream_type, 1);
    EXPECT_EQ(read.stream_url, "10.0.0.9:5004");
    EXPECT_EQ(read.stream_format, 1);

    settings.stream_type = 0;
    applyScreenShareSettings(settings, state);
    EXPECT_EQ(screenShareStatus(), "Off");
    EXPECT_EQ(reload().stream_type, 0);

    // An emptied address stops sharing but the typed target is kept as typed.
    settings.stream_type = 1;
    // The valid target is applied first, so the emptied one below has a running share to stop.
    applyScreenShareSettings(settings, state);
    ScreenShareWindowState empty = fields("", "5004");
    applyScreenShareSettings(settings, empty);
    EXPECT_FALSE(empty.targetValid);
    EXPECT_EQ(screenShareStatus(), "Off");
    // The URL is saved as typed, even though it is not a valid target.
    EXPECT_EQ(reload().stream_url, ":5004");
}

}  // namespace
