// The multiplayer windows' rules: refresh timing, join button, labels from peers, the server
// airfield's adoption, chat sending and layout, and the pilot list overlay's geometry and colours.
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "net/GameConnectionState.h"
#include "net/ServerListState.h"
#include "ui/multiplayer_windows_logic.h"

namespace {

// A window that was closed last frame refreshes at once whatever the ticks; an open one refreshes
// once now − last reaches 10000 ms. The results fit an unsigned 32-bit difference, so after the
// counter wraps 5 − 0xFFFFFFFB counts as 10 ms and 19995 − 0xFFFFFFFB as 20000 ms.
TEST(ServerListRefresh, AtOnceOnOpeningThenAfterMoreThan9999Ms) {
    struct Case {
        const char* what;
        bool wasOpen;
        uint32_t now, last;
        bool due;
    } const cases[] = {
        {"just opened", false, 5000, 4990, true},
        {"just opened at tick 0", false, 0, 0, true},
        {"open, 9999 ms later", true, 19999, 10000, false},
        {"open, 10000 ms later", true, 20000, 10000, true},
        {"open, 1 ms later", true, 10001, 10000, false},
        {"tick counter wrapped, 10 ms later", true, 5, 0xFFFFFFFBu, false},
        {"tick counter wrapped, 20 s later", true, 19995, 0xFFFFFFFBu, true},
    };
    for (const Case& c : cases) EXPECT_EQ(serverListRefreshDue(c.wasOpen, c.now, c.last), c.due) << c.what;
}

TEST(PilotNameField, CutTo31BytesOnACharacterBoundary) {
    char field[32];
    // A 32-byte field keeps at most 31 bytes plus the terminator, and a multi-byte character that
    // would cross that limit is dropped whole rather than split.
    copyToField(field, sizeof field, std::string(40, 'a'));
    EXPECT_EQ(std::strlen(field), 31u);
    copyToField(field, sizeof field, "Pilot");
    EXPECT_STREQ(field, "Pilot");
    // 30 ASCII bytes and a two-byte "ř": the 31st byte would split it, so it goes whole.
    const std::string name = std::string(30, 'x') + "\xC5\x99" + "z";
    copyToField(field, sizeof field, name);
    EXPECT_EQ(std::string(field), std::string(30, 'x'));
    // 29 bytes and "ř" fit exactly.
    copyToField(field, sizeof field, std::string(29, 'x') + "\xC5\x99" + "z");
    EXPECT_EQ(std::string(field), std::string(29, 'x') + "\xC5\x99");
    // A limit of 4 bytes holds the first three-byte character but no part of the second; an empty
    // string at limit 0 stays empty.
    EXPECT_EQ(truncateUtf8("\xE2\x82\xAC\xE2\x82\xAC", 4), "\xE2\x82\xAC");  // two euro signs, 4 bytes
    EXPECT_EQ(truncateUtf8("", 0), "");
}

TEST(ServerListStatus, AFailureStaysShownUntilAQuerySucceeds) {
    struct Case {
        const char* what;
        int state;
        bool hasError, shown;
    } const cases[] = {
        {"never asked", ServerListState::NotRefreshed, false, false},
        {"first query", ServerListState::Querying, false, false},
        {"failed", ServerListState::Failed, true, true},
        {"asking again after a failure", ServerListState::Querying, true, true},
        {"succeeded", ServerListState::Updated, false, false},
    };
    // The error shows while one is recorded and the list is Failed or being queried again, so a
    // retry keeps the last failure on screen until a query succeeds.
    for (const Case& c : cases) EXPECT_EQ(serverListErrorShown(c.state, c.hasError), c.shown) << c.what;
}

TEST(JoinRow, EnabledOnlyWithAValidRowAndNoConnectionUnderWay) {
    struct Case {
        const char* what;
        int state, row;
        std::size_t rows;
        bool join, disconnect;
    } const cases[] = {
        {"no row selected", GameConnectionState::Disconnected, -1, 3, false, false},
        {"row beyond the list", GameConnectionState::Disconnected, 3, 3, false, false},
        {"empty list", GameConnectionState::Disconnected, 0, 0, false, false},
        {"valid row", GameConnectionState::Disconnected, 2, 3, true, false},
        {"connecting", GameConnectionState::Connecting, 0, 3, false, true},
        {"connected", GameConnectionState::Connected, 0, 3, false, true},
        {"after a rejection", GameConnectionState::Rejected, 0, 3, true, false},
        {"after a failure", GameConnectionState::Failed, 1, 3, true, false},
    };
    for (const Case& c : cases) {
        // Join needs 0 ≤ row < rows and a state other than Connecting or Connected, so Rejected
        // and Failed allow a new attempt; Disconnect shows only while Connecting or Connected.
        EXPECT_EQ(joinButtonEnabled(c.state, c.row, c.rows), c.join) << c.what;
        EXPECT_EQ(disconnectShown(c.state), c.disconnect) << c.what;
    }
}

TEST(UniqueLabel, PeerTextCannotChangeTheIdentity) {
    // The label is the peer's text, "##", then the prefix and number, so ImGui hides the suffix
    // but still builds the id from the whole label.
    EXPECT_EQ(uniqueLabel("Alpine Field", "mpsrv", 3), "Alpine Field##mpsrv3");
    EXPECT_EQ(uniqueLabel("", "pilot", 900), "##pilot900");
    // "##" and "###" in a name would hide its rest or replace the identity.
    for (const char* name : {"evil##x", "evil###same", "trailing#", "###", "a#b"}) {
        // Whatever '#' runs the name holds, the first "##" must be the one added before the suffix
        // and no "###" may remain, since "###" would make the id depend only on what follows it.
        const std::string label = uniqueLabel(name, "mpsrv", 7);
        const std::size_t first = label.find("##");
        EXPECT_EQ(first, label.size() - std::strlen("##mpsrv7")) << name;
        EXPECT_EQ(label.find("###"), std::string::npos) << name;
    }
}

TEST(ServerTable, DesignSizeOnTallDisplaysScaledOtherwise) {
    float w = 0.0f, h = 0.0f;
    // 700 is the height threshold: from 700 up the fixed design size is used, and below it the
    // size follows the scale.
    serverTableSize(700.0f, 0.7f, w, h);
    EXPECT_FLOAT_EQ(w, 560.0f);
    EXPECT_FLOAT_EQ(h, 220.0f);
    serverTableSize(699.0f, 0.5f, w, h);
    EXPECT_FLOAT_EQ(w, 350.0f);
    EXPECT_FLOAT_EQ(h, 55.0f);
}

TEST(ServerAirfield, AdoptedOncePerOwnIdWhenBuiltInAndIdle) {
    constexpr int C = GameConnectionState::Connected;
    struct Case {
        const char* what;
        int state;
        uint32_t own, applied;
        const char* server;
        const char* current;
        int reload;
        uint32_t appliedAfter;
        bool switches;
    } const cases[] = {
        {"not connected resets", GameConnectionState::Disconnected, 7, 7, "lake", "base", 0, 0, false},
        {"connecting resets", GameConnectionState::Connecting, 0, 5, "lake", "base", 0, 0, false},
        {"no id yet", C, 0, 0, "lake", "base", 0, 0, false},
        {"already dealt with", C, 7, 7, "lake", "base", 0, 7, false},
        {"lake while on base switches", C, 7, 0, "lake", "base", 0, 7, true},
        {"new connection (new id) applies again", C, 8, 7, "snow", "base", 0, 8, true},
        {"same airfield", C, 7, 0, "base", "base", 0, 7, false},
        {"same bytes only", C, 7, 0, "Base", "base", 0, 0, false},
        {"empty", C, 7, 0, "", "base", 0, 7, false},
        {"unknown airfield waits", C, 7, 0, "desert", "base", 0, 0, false},
        {"path from the peer ignored", C, 7, 0, "../lake", "base", 0, 0, false},
        {"reload in progress waits", C, 7, 0, "lake", "base", 2, 0, false},
    };
    for (const Case& c : cases) {
        // In the switching case the state is connected, the own id is 7 with nothing applied yet,
        // and the server's "lake" differs from "base" and is built in, with no reload running, so
        // it switches and records 7. Leaving the connection resets the record to 0. An empty or
        // identical airfield records the id without switching. An id that is not built in,
        // including a differently cased or path-like one, or a running reload, leaves the record
        // at 0, so a later frame tries again.
        const ServerAirfieldStep step = serverAirfieldStep(c.state, c.own, c.applied, c.server, c.current, c.reload);
        EXPECT_EQ(step.appliedForPilotId, c.appliedAfter) << c.what;
        EXPECT_EQ(step.switchAirfield, c.switches) << c.what;
    }
    // Built-in ids match byte for byte, so a trailing space or an extra suffix is rejected.
    for (const char* id : {"base", "snow", "road", "valley", "lake", "beach"}) EXPECT_TRUE(isBuiltInAirfield(id)) << id;
    for (const char* id : {"", "desert", "base ", "beach_pc", "field"}) EXPECT_FALSE(isBuiltInAirfield(id)) << id;
}

TEST(Chat, SentOnEnterOrSendWhenNotEmpty) {
    // Sending needs either trigger, Enter or the Send button, and a non-null, non-empty text.
    EXPECT_TRUE(chatSendDue(true, false, "hi"));
    EXPECT_TRUE(chatSendDue(false, true, "hi"));
    EXPECT_FALSE(chatSendDue(true, false, ""));
    EXPECT_FALSE(chatSendDue(false, true, ""));
    EXPECT_FALSE(chatSendDue(false, false, "hi"));
    EXPECT_FALSE(chatSendDue(true, true, nullptr));
    // The count adds the own pilot to the remote ones.
    EXPECT_EQ(pilotsOnline(3), 4);  // the own pilot counts
    EXPECT_EQ(pilotsOnline(0), 1);
}

TEST(Chat, LinesAndOwnLabel) {
    // The message text is copied as it is, so a "%s" inside it stays literal.
    EXPECT_EQ(chatLogLine("12:00:01", "Scripted", "hello %s"), "[12:00:01] [Scripted] hello %s");
    EXPECT_EQ(ownPilotLabel("%s (you)", "Pilot"), "Pilot (you)");
    EXPECT_EQ(ownPilotLabel("%s (ty)", "Pilot"), "Pilot (ty)");
    // Format codes in a pilot's name print as plain text, and only the localised pattern is used
    // as a format.
    EXPECT_EQ(ownPilotLabel("%s (you)", "%d%n"), "%d%n (you)");  // the name is never a format
    // The label is cut to 39 bytes; a 40-byte name plus " (you)" would be 46.
    EXPECT_EQ(ownPilotLabel("%s (you)", std::string(40, 'n')).size(), 39u);
}

TEST(Chat, LogFollowsOnlyAtTheBottom) {
    // The log keeps following while the scroll position is within 1 of its maximum: 99 of 100
    // follows, 98.9 does not.
    EXPECT_TRUE(chatLogFollows(0.0f, 0.0f));
    EXPECT_TRUE(chatLogFollows(99.0f, 100.0f));
    EXPECT_TRUE(chatLogFollows(100.0f, 100.0f));
    EXPECT_FALSE(chatLogFollows(98.9f, 100.0f));
    EXPECT_FALSE(chatLogFollows(0.0f, 100.0f));
}

TEST(Chat, Layout) {
    struct Case {
        float w, h, frameWithSpacing, spacing, s;
        float listHeight, pilotsWidth, logWidth;
    } const cases[] = {
        {568.0f, 300.0f, 38.0f, 8.0f, 1.0f, 262.0f, 142.0f, 418.0f},
        {300.0f, 60.0f, 38.0f, 8.0f, 1.0f, 50.0f, 100.0f, 192.0f},   // list height at least 50
        {150.0f, 200.0f, 30.0f, 8.0f, 0.8f, 170.0f, 80.0f, 80.0f},   // log at least 100 s
    };
    // In the first case the pilots list takes a quarter of the width, 568 / 4 = 142, and the log
    // takes the rest less the spacing, 568 − 142 − 8 = 418; the list height is 300 − 38 = 262. In
    // the second, 60 − 38 = 22 is raised to 50 and a width of 75 to 100 × s. In the third, 150 −
    // 80 − 8 = 62 is raised to 100 × 0.8 = 80.
    for (const Case& c : cases) {
        const ChatLayout l = chatLayout(c.w, c.h, c.frameWithSpacing, c.spacing, c.s);
        EXPECT_NEAR(l.listHeight, c.listHeight, 1e-4f);
        EXPECT_NEAR(l.pilotsWidth, c.pilotsWidth, 1e-4f);
        EXPECT_NEAR(l.logWidth, c.logWidth, 1e-4f);
    }
    // The input field gets the width left after the button and spacing, 568 − 80 − 8 = 480, but at
    // least 50.
    EXPECT_FLOAT_EQ(chatInputWidth(568.0f, 80.0f, 8.0f), 480.0f);
    EXPECT_FLOAT_EQ(chatInputWidth(100.0f, 80.0f, 8.0f), 50.0f);
}

TEST(PilotOverlay, MetricsAndShadowOffsets) {
    // From a row height of 40 the avatar is 0.8 of it, 32. Shadow offsets grow with size, 0.05 ×
    // 32 = 1.6 and 0.035 × 40 = 1.4, but never drop below 1 pixel.
    const PilotOverlayMetrics m = pilotOverlayMetrics(40.0f);
    EXPECT_FLOAT_EQ(m.avatar, 32.0f);
    EXPECT_FLOAT_EQ(m.gap, 12.0f);
    EXPECT_FLOAT_EQ(m.rowHeight, 40.0f);
    EXPECT_FLOAT_EQ(pilotRowWidth(m, 50.0f), 98.0f);
    EXPECT_FLOAT_EQ(avatarShadowOffset(32.0f), 1.6f);
    EXPECT_FLOAT_EQ(avatarShadowOffset(10.0f), 1.0f);
    EXPECT_FLOAT_EQ(nameShadowOffset(40.0f), 1.4f);
    EXPECT_FLOAT_EQ(nameShadowOffset(20.0f), 1.0f);
}

TEST(PilotOverlay, RowColours) {
    const uint32_t accent = IM_COL32(10, 132, 255, 255);
    const uint32_t white = IM_COL32(255, 255, 255, 255);
    const uint32_t normal = IM_COL32(242, 245, 250, 235);
    const uint32_t green = IM_COL32(80, 230, 110, 255);
    struct Case {
        bool selected, hovered, remote;
        uint32_t text, icon;
    } const cases[] = {
        {true, false, false, accent, accent}, {true, true, true, accent, accent},
        {false, false, false, normal, green}, {false, true, false, white, green},
        {false, false, true, normal, normal}, {false, true, true, white, white},
    };
    for (const Case& c : cases) {
        // Selection gives both parts the accent colour. Otherwise hover turns the text white, and
        // the icon is green for the own pilot and follows the text colour for a remote one.
        const PilotRowColours got = pilotRowColours(c.selected, c.hovered, c.remote, accent);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.icon, c.icon);
    }
}

TEST(PilotOverlay, AvatarShape) {
    // The own figure has no signal mark; its head radius of 3.2 and shoulder radius of 6.6 are
    // 0.32 and 0.66 of r = 10.
    const PilotAvatarShape own = pilotAvatarShape(100.0f, 50.0f, 10.0f, 1.0f, -1.0f, false);
    EXPECT_NEAR(own.headX, 101.0f, 1e-4f);
    EXPECT_NEAR(own.headY, 45.4f, 1e-4f);
    EXPECT_NEAR(own.headRadius, 3.2f, 1e-4f);
    EXPECT_NEAR(own.shouldersX, 101.0f, 1e-4f);
    EXPECT_NEAR(own.shouldersY, 57.2f, 1e-4f);
    EXPECT_NEAR(own.shouldersRadius, 6.6f, 1e-4f);
    EXPECT_FALSE(own.signal);

    const PilotAvatarShape remote = pilotAvatarShape(100.0f, 50.0f, 10.0f, 0.0f, 0.0f, true);
    EXPECT_NEAR(remote.headX, 97.4f, 1e-4f);  // moved left by 0.26 r for the signal mark
    EXPECT_TRUE(remote.signal);
    EXPECT_NEAR(remote.dotX, 103.6f, 1e-4f);
    EXPECT_NEAR(remote.dotY, 47.0f, 1e-4f);
    EXPECT_NEAR(remote.dotRadius, 1.2f, 1e-4f);
    EXPECT_NEAR(remote.innerArcRadius, 3.0f, 1e-4f);
    EXPECT_NEAR(remote.outerArcRadius, 5.8f, 1e-4f);
    EXPECT_NEAR(remote.arcThickness, 1.5f, 1e-4f);
    // Doubling r from 10 to 20 raises the dot only from 1.2 to 1.8 and the arc thickness from 1.5
    // to 2.4, so these sizes are not plain multiples of r.
    const PilotAvatarShape big = pilotAvatarShape(0.0f, 0.0f, 20.0f, 0.0f, 0.0f, true);
    EXPECT_NEAR(big.dotRadius, 1.8f, 1e-4f);
    EXPECT_NEAR(big.arcThickness, 2.4f, 1e-4f);
}

TEST(MultiplayerWindowsState, ResetGivesStartValues) {
    MultiplayerWindowsState& st = multiplayerWindowsState();
    st.selectedServerRow = 4;
    st.airfieldAppliedForPilotId = 9;
    st.pilotNameLoaded = true;
    std::strcpy(st.passwordBuffer, "secret");
    // Reset restores the start values: no server row selected (−1), no airfield applied, the name
    // not loaded and the password buffer emptied.
    resetMultiplayerWindowsState();
    EXPECT_EQ(multiplayerWindowsState().selectedServerRow, -1);
    EXPECT_EQ(multiplayerWindowsState().airfieldAppliedForPilotId, 0u);
    EXPECT_FALSE(multiplayerWindowsState().pilotNameLoaded);
    EXPECT_EQ(multiplayerWindowsState().passwordBuffer[0], '\0');
}

}  // namespace
