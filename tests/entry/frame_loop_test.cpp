/*
 * Tests the frame loop's per-frame helpers with hand-built inputs: the camera's follow distance
 * and followed pilot, the listener orientation read from a view matrix, the idle timer that hides
 * the cursor, and the check that starts a loaded replay. Where a helper takes a reference, the
 * test also checks the state it leaves behind.
 */
#include "app/entry/frame_loop.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "replay/replay_player.h"
#include "sim/CameraState.h"

namespace {

// Only id and position are set; every other field keeps its default.
RemotePilot pilotAt(uint32_t id, glm::vec3 position) {
    RemotePilot p;
    p.id = id;
    p.position = position;
    return p;
}

// All expectations in this group fit only an eye default of (0, 5, 0). Here (3, 9, 0) is 3 across
// and 4 up from it, which gives 5.
TEST(FollowDistance, MeasuredFromTheEyesDefaultPositionToTheOwnHelicopter) {
    CameraState camera;
    camera.eye = {100.0f, 100.0f, 100.0f};  // the distance does not use the current eye
    updateFollowDistance(camera, {3.0f, 9.0f, 0.0f}, {});
    EXPECT_NEAR(camera.followDistance, 5.0f, 1e-5f);
    EXPECT_EQ(camera.followedPilot, 0);
}

TEST(FollowDistance, FollowedPilotIsTheTargetWhilePresent) {
    CameraState camera;
    camera.followedPilot = 7;
    updateFollowDistance(camera, {0.0f, 5.0f, 0.0f}, {pilotAt(3, {1, 5, 0}), pilotAt(7, {0, 5, 12})});
    EXPECT_NEAR(camera.followDistance, 12.0f, 1e-5f);
    EXPECT_EQ(camera.followedPilot, 7);
}

// The last case keeps 0x80000000 while the only pilot is 0x80000001. That pilot differs in the
// lowest bit, so it must not match, and the distance falls back to the own helicopter's 1.
TEST(FollowDistance, FollowedPilotIdIsMatchedOnAll32Bits) {
    // The camera keeps the server's unsigned 32-bit pilot id in a signed field.
    struct Case {
        uint32_t id;
        bool followed;
    };
    const Case cases[] = {{0x80000000u, true}, {0xFFFFFFFFu, true}, {0x7FFFFFFFu, true}, {0x80000001u, false}};
    for (const Case& c : cases) {
        CameraState camera;
        // The cast keeps the bit pattern, so 0x80000000 is stored as INT_MIN and 0xFFFFFFFF as -1.
        camera.followedPilot = static_cast<int32_t>(c.followed ? c.id : 0x80000000u);
        updateFollowDistance(camera, {0.0f, 5.0f, 1.0f}, {pilotAt(c.id, {0, 5, 12})});
        EXPECT_EQ(camera.followedPilot != 0, c.followed) << std::hex << c.id;
        EXPECT_NEAR(camera.followDistance, c.followed ? 12.0f : 1.0f, 1e-5f) << std::hex << c.id;
    }
}

TEST(FollowDistance, FollowedPilotWhoLeftFallsBackToTheOwnHelicopter) {
    CameraState camera;
    camera.followedPilot = 7;
    updateFollowDistance(camera, {0.0f, 5.0f, 8.0f}, {pilotAt(3, {1, 5, 0})});
    EXPECT_EQ(camera.followedPilot, 0);
    EXPECT_NEAR(camera.followDistance, 8.0f, 1e-5f);

    // An empty pilot list also clears a followed id that was never present.
    camera.followedPilot = 9;
    updateFollowDistance(camera, {0.0f, 5.0f, 2.0f}, {});
    EXPECT_EQ(camera.followedPilot, 0);
    EXPECT_NEAR(camera.followDistance, 2.0f, 1e-5f);
}

TEST(ListenerOrientation, TakenFromTheViewRotation) {
    // Looking along +x from the eye: forward (1, 0, 0), up (0, 1, 0).
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 5, 0), glm::vec3(10, 5, 0), glm::vec3(0, 1, 0));
    float forward[3];
    float up[3];
    listenerOrientation(view, forward, up);
    EXPECT_NEAR(forward[0], 1.0f, 1e-5f);
    EXPECT_NEAR(forward[1], 0.0f, 1e-5f);
    EXPECT_NEAR(forward[2], 0.0f, 1e-5f);
    EXPECT_NEAR(up[0], 0.0f, 1e-5f);
    EXPECT_NEAR(up[1], 1.0f, 1e-5f);
    EXPECT_NEAR(up[2], 0.0f, 1e-5f);
}

// A zero matrix, a matrix with a basis entry of length 1.5, and a matrix with NaN all fall back to
// the same constants, so the checks compare exactly.
TEST(ListenerOrientation, DefaultsWhenTheRowsAreNotUnitOrNotFinite) {
    glm::mat4 scaled(1.0f);
    scaled[1][1] = 1.5f;
    glm::mat4 broken(1.0f);
    broken[2][2] = std::numeric_limits<float>::quiet_NaN();
    for (const glm::mat4& view : {glm::mat4(0.0f), scaled, broken}) {
        float forward[3];
        float up[3];
        listenerOrientation(view, forward, up);
        EXPECT_EQ(forward[0], 0.0f);
        EXPECT_EQ(forward[1], 0.0f);
        EXPECT_EQ(forward[2], -1.0f);
        EXPECT_EQ(up[0], 0.0f);
        EXPECT_EQ(up[1], 1.0f);
        EXPECT_EQ(up[2], 0.0f);
    }
}

// The times are milliseconds. 6000 - 1000 is exactly 5000 and keeps the cursor; 6001 is 5001 and
// hides it. A call while the UI is idle must not move lastMotion.
TEST(CursorHiding, HidesAfterMoreThanFiveIdleSeconds) {
    uint32_t lastMotion = 1000;
    EXPECT_FALSE(cursorHideDue(false, lastMotion, 6000));
    EXPECT_TRUE(cursorHideDue(false, lastMotion, 6001));
    EXPECT_EQ(lastMotion, 1000u);
}

// While the UI uses the input, lastMotion becomes now and nothing hides. The five-second boundary
// then counts from 60000.
TEST(CursorHiding, UiUsingTheInputRestartsTheIdleTime) {
    uint32_t lastMotion = 1000;
    EXPECT_FALSE(cursorHideDue(true, lastMotion, 60'000));
    EXPECT_EQ(lastMotion, 60'000u);
    EXPECT_FALSE(cursorHideDue(false, lastMotion, 65'000));
    EXPECT_TRUE(cursorHideDue(false, lastMotion, 65'001));
}

// The replay starts only in Loaded mode, with both counts zero and the final flag true. Any
// nonzero count, a false flag, or the None or Playing mode holds it off.
TEST(ReplayStart, WaitsForReloadsAndTheModel) {
    const int loaded = int(ReplayMode::Loaded);
    EXPECT_TRUE(replayStartDue(loaded, 0, 0, true));
    EXPECT_FALSE(replayStartDue(loaded, 2, 0, true));
    EXPECT_FALSE(replayStartDue(loaded, 0, 4, true));
    EXPECT_FALSE(replayStartDue(loaded, 10, 0, true));
    EXPECT_FALSE(replayStartDue(loaded, 0, 0, false));
    EXPECT_FALSE(replayStartDue(int(ReplayMode::None), 0, 0, true));
    EXPECT_FALSE(replayStartDue(int(ReplayMode::Playing), 0, 0, true));
}

}  // namespace
