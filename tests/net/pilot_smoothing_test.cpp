// Remote pilot smoothing at explicit times: interpolation periods, loss, duplicates, reordering,
// sequence wrap and jumps, silence, rotor angles and the attitude interpolation.
#include "net/pilot_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Drives the remote-pilot table through applyPeerState, applyPeerInfo, removePilot and
// snapshotPilotTable with explicit millisecond times, so each shown position can be worked out by
// hand. Each accepted state sets a new target pose and blends the gap since the previous state
// into packetInterval, weighting the new gap by 0.2 and the old interval by 0.8 from a start of 50
// ms. The snapshot interpolates from the pose shown when the state arrived towards that target
// over the period, then holds the target. Snapshots also turn the rotors and drop pilots silent
// for more than 5000 ms, and a waiting list keeps names announced while every track was taken.
constexpr float kTol = 1e-4f;
constexpr float kPi = 3.14159265f;

// Only x varies between calls; y, z, the rotor speeds and spoolUp are fixed so tests can assert
// them, and every other field stays as PilotStateMessage leaves it.
PilotStateMessage stateAt(uint32_t id, uint32_t seq, float x) {
    PilotStateMessage s;
    s.pilotId = id;
    s.sequence = seq;
    s.position[0] = x;
    s.position[1] = 2.0f;
    s.position[2] = -3.0f;
    s.mainRotorRpm = 300.0f;
    s.tailRotorRpm = -300.0f;
    s.spoolUp = 0.5f;
    return s;
}

class Smoothing : public ::testing::Test {
protected:
    // Each test starts with an empty table; tests that need a second run swap in an empty one.
    PilotTable table;
    // Output of snapshotPilotTable, refilled on every call.
    std::vector<RemotePilot> shown;

    // The one pilot's shown x at time t; NaN when it is not listed.
    float xAt(int64_t t) {
        // The snapshot also removes pilots that have fallen silent, so calling xAt can change the
        // table.
        snapshotPilotTable(table, t, shown);
        // NaN fails any EXPECT_NEAR, so a missing or extra pilot shows as a failure rather than as
        // a plausible number.
        return shown.size() == 1 ? shown[0].position.x : std::nanf("");
    }
};

}  // namespace

TEST_F(Smoothing, FirstStateIsShownExactlyWithoutInterpolation) {
    PilotStateMessage s = stateAt(7, 10, 5.0f);
    s.yaw = 0.3f;
    s.pitch = 0.2f;
    s.roll = -0.1f;
    s.crashed = true;
    ASSERT_TRUE(applyPeerState(table, s, 1000));
    snapshotPilotTable(table, 1000, shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 7u);
    EXPECT_NEAR(shown[0].position.x, 5.0f, kTol);
    EXPECT_NEAR(shown[0].position.y, 2.0f, kTol);
    EXPECT_NEAR(shown[0].position.z, -3.0f, kTol);
    EXPECT_NEAR(shown[0].yaw, 0.3f, kTol);
    EXPECT_NEAR(shown[0].pitch, 0.2f, kTol);
    EXPECT_NEAR(shown[0].roll, -0.1f, kTol);
    EXPECT_TRUE(shown[0].crashed);
    EXPECT_FLOAT_EQ(shown[0].spoolUp, 0.5f);
    // With a single state there is no gap to measure, so both stay at the 50 ms start that later
    // weighted averages begin from.
    EXPECT_FLOAT_EQ(table[7].packetInterval, 50.0f);
    EXPECT_FLOAT_EQ(table[7].period, 50.0f);
}

TEST_F(Smoothing, StatesEvery20msInterpolateOverTheSmoothedInterval) {
    applyPeerState(table, stateAt(7, 1, 0.0f), 1000);
    applyPeerState(table, stateAt(7, 2, 10.0f), 1020);
    // interval = 0.2 * 20 + 0.8 * 50 = 44; the interpolation runs from the shown 0 to 10 over 44 ms.
    EXPECT_NEAR(table[7].packetInterval, 44.0f, kTol);
    EXPECT_NEAR(table[7].period, 44.0f, kTol);
    // At 1042, 22 of the 44 ms have passed, so x is halfway from 0 to 10.
    EXPECT_NEAR(xAt(1042), 5.0f, kTol);
    EXPECT_NEAR(xAt(1064), 10.0f, kTol);
    EXPECT_NEAR(xAt(1100), 10.0f, kTol);  // held, no extrapolation

    PilotTable fresh;
    table.swap(fresh);
    applyPeerState(table, stateAt(7, 1, 0.0f), 1000);
    applyPeerState(table, stateAt(7, 2, 10.0f), 1020);
    applyPeerState(table, stateAt(7, 3, 20.0f), 1040);
    // From 10 x 20/44 = 4.5454545 towards 20 over 0.2 * 20 + 0.8 * 44 = 39.2 ms.
    EXPECT_NEAR(table[7].fromPose[0], 4.5454545f, kTol);
    EXPECT_NEAR(table[7].period, 39.2f, kTol);
    // 20 ms into the 39.2 ms period: 4.5454545 + (20 - 4.5454545) x 20 / 39.2 = 12.4304.
    EXPECT_NEAR(xAt(1060), 12.4304267f, 1e-3f);
}

TEST_F(Smoothing, ASteadyStreamSettlesNearItsInterval) {
    // 60 Hz: alternately 17 and 16 ms apart, 16.5 ms on average.
    int64_t t = 1000;
    // x grows by one per state so each one is a new target; after 200 states the 0.8 weight left
    // on the 50 ms start is far below the 0.6 ms tolerance.
    for (uint32_t seq = 1; seq <= 200; ++seq) {
        applyPeerState(table, stateAt(7, seq, static_cast<float>(seq)), t);
        t += (seq % 2) ? 17 : 16;
    }
    EXPECT_NEAR(table[7].packetInterval, 16.5f, 0.6f);
    EXPECT_NEAR(table[7].period, 16.5f, 0.6f);
}

TEST_F(Smoothing, ALostStateDoublesTheNextPeriod) {
    applyPeerState(table, stateAt(7, 1, 0.0f), 1000);
    applyPeerState(table, stateAt(7, 3, 20.0f), 1040);  // 2 missing
    // per-step 20 ms -> interval 44, period 2 x 44 = 88.
    EXPECT_NEAR(table[7].period, 88.0f, kTol);
    // 1084 is 44 ms into the 88 ms period, so x is halfway; at 1128 it reaches 20.
    EXPECT_NEAR(xAt(1084), 10.0f, kTol);
    EXPECT_NEAR(xAt(1128), 20.0f, kTol);
}

TEST_F(Smoothing, RepeatsOlderStatesAndJumpsChangeNothingNotEvenTheLastHeardTime) {
    applyPeerState(table, stateAt(7, 100, 0.0f), 1000);
    applyPeerState(table, stateAt(7, 102, 30.0f), 1020);
    // Copied before the refused states so each tracked field can be compared afterwards.
    const PilotTrack before = table[7];
    EXPECT_FALSE(applyPeerState(table, stateAt(7, 102, 99.0f), 1030));        // repeat
    EXPECT_FALSE(applyPeerState(table, stateAt(7, 101, 99.0f), 1031));        // older (reordered)
    // Steps are counted forwards from the last sequence; 1,000,001 counts as a jump and is refused
    // just like a repeat.
    EXPECT_FALSE(applyPeerState(table, stateAt(7, 102 + 1000001, 99.0f), 1032));  // jump
    const PilotTrack& after = table[7];
    EXPECT_EQ(after.lastSequence, before.lastSequence);
    EXPECT_EQ(after.lastHeard, before.lastHeard);
    EXPECT_EQ(after.lastPacketTime, before.lastPacketTime);
    EXPECT_FLOAT_EQ(after.toPose[0], 30.0f);
    EXPECT_FLOAT_EQ(after.packetInterval, before.packetInterval);
    // The largest accepted step is 1,000,000.
    EXPECT_TRUE(applyPeerState(table, stateAt(7, 102 + 1000000, 40.0f), 1040));
}

TEST_F(Smoothing, SequenceWrapIsAcceptedAsOneStep) {
    // From the largest uint32_t to 0 is a forward step of one, so the 20 ms gap counts like any
    // other: 0.2 x 20 + 0.8 x 50 = 44.
    applyPeerState(table, stateAt(7, 4294967295u, 0.0f), 1000);
    EXPECT_TRUE(applyPeerState(table, stateAt(7, 0, 10.0f), 1020));
    EXPECT_NEAR(table[7].period, 44.0f, kTol);
}

TEST_F(Smoothing, TwoStatesInOneMillisecondRestartTheInterpolation) {
    applyPeerState(table, stateAt(7, 1, 0.0f), 1000);
    applyPeerState(table, stateAt(7, 2, 10.0f), 1020);
    // The third state comes 0 ms after the second, so the interval is not updated, and the new
    // interpolation starts from what is shown at 1020, which is still 0.
    applyPeerState(table, stateAt(7, 3, 20.0f), 1020);
    EXPECT_NEAR(table[7].packetInterval, 44.0f, kTol);  // per-step 0 leaves it
    EXPECT_NEAR(table[7].period, 44.0f, kTol);
    EXPECT_NEAR(table[7].fromPose[0], 0.0f, kTol);  // t = 0
    // 22 of 44 ms from 0 towards 20 gives 10.
    EXPECT_NEAR(xAt(1042), 10.0f, kTol);
}

TEST_F(Smoothing, PeriodsAreClampedTo16And500msWhenApplied) {
    applyPeerState(table, stateAt(7, 1, 0.0f), 1000);
    applyPeerState(table, stateAt(7, 2, 100.0f), 4000);  // interval 0.2 x 3000 + 40 = 640
    EXPECT_NEAR(table[7].period, 640.0f, 1e-3f);          // not clamped when stored
    // The stored 640 is applied as 500: at 4250 the 250 ms elapsed are half of 500, so x is 50,
    // and at 4500 it is already 100.
    EXPECT_NEAR(xAt(4250), 50.0f, kTol);
    EXPECT_NEAR(xAt(4500), 100.0f, kTol);

    PilotTable fresh;
    table.swap(fresh);
    int64_t t = 1000;
    // Thirty states 1 ms apart pull the interval from 50 towards 1, well below 16, while x stays 0
    // so the next interpolation starts from 0.
    for (uint32_t seq = 1; seq <= 30; ++seq) applyPeerState(table, stateAt(7, seq, 0.0f), t++);
    applyPeerState(table, stateAt(7, 31, 16.0f), t);
    EXPECT_LT(table[7].period, 16.0f);
    // The period is applied as 16 ms, so 8 ms in x is halfway to 16 and at 16 ms it arrives.
    EXPECT_NEAR(xAt(t + 8), 8.0f, kTol);
    EXPECT_NEAR(xAt(t + 16), 16.0f, kTol);
}

TEST_F(Smoothing, SilentPilotsLeaveAfter5000ms) {
    applyPeerState(table, stateAt(7, 1, 0.0f), 1000);
    // At 6000 the pilot has been silent exactly 5000 ms and is still listed; one ms later it is
    // gone from both the snapshot and the table.
    snapshotPilotTable(table, 6000, shown);
    EXPECT_EQ(shown.size(), 1u);
    snapshotPilotTable(table, 6001, shown);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(table.empty());

    // A repeated state is not "heard".
    applyPeerState(table, stateAt(8, 5, 0.0f), 1000);
    // The refused repeat at 4000 leaves pilot 8's last heard time at 1000, so it lapses at 6001 as
    // well.
    applyPeerState(table, stateAt(8, 5, 0.0f), 4000);
    snapshotPilotTable(table, 6001, shown);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Smoothing, APilotKnownOnlyByInfoIsListedAtZeroUntilSilent) {
    // An info alone creates a track; until a state arrives its pose and rotor speeds stay zero.
    ASSERT_TRUE(applyPeerInfo(table, 9, "Bob", "Logo600", 2000));
    snapshotPilotTable(table, 2100, shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "Bob");
    EXPECT_EQ(shown[0].model, "Logo600");
    EXPECT_TRUE(shown[0].modelIsPlainId);
    EXPECT_EQ(shown[0].position.x, 0.0f);
    EXPECT_EQ(shown[0].yaw, 0.0f);
    EXPECT_EQ(shown[0].mainRotorRpm, 0.0f);
    // 7001 is 5001 ms after the info, so the info counted as hearing the pilot.
    snapshotPilotTable(table, 7001, shown);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Smoothing, ModelNamesThatAreNoPlainIdAreKeptButFlaggedUnknown) {
    // The model text is passed through unchanged; only modelIsPlainId tells the caller that it is
    // not a plain id.
    applyPeerInfo(table, 9, "Eve", "../../etc", 1000);
    snapshotPilotTable(table, 1000, shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].model, "../../etc");
    EXPECT_FALSE(shown[0].modelIsPlainId);
}

TEST_F(Smoothing, RotorAnglesAdvanceFromTheRotorSpeedsAndWrap) {
    applyPeerState(table, stateAt(7, 1, 0.0f), 1000);  // 300 rpm main, -300 rpm tail
    // 300 rpm is 10 pi rad/s, so 100 ms after the state the main rotor has turned by pi and the
    // -300 rpm tail rotor by -pi.
    snapshotPilotTable(table, 1100, shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].mainRotorAngle, kPi, 1e-4f);
    EXPECT_NEAR(shown[0].tailRotorAngle, -kPi, 1e-4f);
    snapshotPilotTable(table, 1100, shown);  // same millisecond: no further advance
    EXPECT_NEAR(shown[0].mainRotorAngle, kPi, 1e-4f);
    // Another 150 ms adds 1.5 pi, 2.5 pi in all, which wraps by a full turn to 0.5 pi; the tail
    // rotor wraps the same way on the negative side.
    snapshotPilotTable(table, 1250, shown);  // + 1.5 pi, wrapped
    EXPECT_NEAR(shown[0].mainRotorAngle, 0.5f * kPi, 1e-4f);
    EXPECT_NEAR(shown[0].tailRotorAngle, -0.5f * kPi, 1e-4f);
}

TEST_F(Smoothing, IdZeroIsNoPilot) {
    // Both entry points refuse id 0, and neither creates a track for it.
    EXPECT_FALSE(applyPeerState(table, stateAt(0, 1, 0.0f), 1000));
    EXPECT_FALSE(applyPeerInfo(table, 0, "Zero", "Logo600", 1000));
    EXPECT_TRUE(table.empty());
}

TEST_F(Smoothing, TheTableIsBounded) {
    // The 20 extra ids find every track taken and are dropped.
    for (uint32_t id = 1; id <= kMaxPilotTracks + 20; ++id) applyPeerState(table, stateAt(id, 1, 0.0f), 1000);
    EXPECT_EQ(table.size(), kMaxPilotTracks);
    // An info for an unknown id is refused as well once the table is full.
    EXPECT_FALSE(applyPeerInfo(table, 9999, "X", "Y", 1000));
    // Known pilots still update.
    EXPECT_TRUE(applyPeerState(table, stateAt(1, 2, 5.0f), 1020));
}

TEST_F(Smoothing, ANameThatFoundTheTableFullWaitsForAFreeTrack) {
    WaitingPilotInfos waiting;
    // The waiting list is passed to every call, since a later state for a waiting id is what moves
    // its name into a freed track.
    for (uint32_t id = 1; id <= kMaxPilotTracks; ++id) applyPeerState(table, stateAt(id, 1, 0.0f), 1000, &waiting);
    // The server announces the newcomer once, while every track is taken.
    EXPECT_FALSE(applyPeerInfo(table, 9999, "Newcomer", "Logo600", 1000, &waiting));
    // While no track is free the newcomer's state is refused too; only its waiting name is kept.
    EXPECT_FALSE(applyPeerState(table, stateAt(9999, 1, 4.0f), 1010, &waiting));
    EXPECT_EQ(table.count(9999), 0u);
    // A pilot leaves; the newcomer's next state takes the track with the name announced before.
    removePilot(table, waiting, 1);
    // removePilot freed track 1 and took the waiting list as well, since it also forgets a waiting
    // name for that id; the next state of 9999 then creates its track.
    ASSERT_TRUE(applyPeerState(table, stateAt(9999, 2, 4.0f), 1020, &waiting));
    snapshotPilotTable(table, 1020, shown);
    const RemotePilot* newcomer = nullptr;
    for (const RemotePilot& p : shown)
        if (p.id == 9999) newcomer = &p;
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->name, "Newcomer");
    EXPECT_EQ(newcomer->model, "Logo600");
    EXPECT_TRUE(newcomer->modelIsPlainId);
    // The waiting name was used up when the track was created.
    EXPECT_TRUE(waiting.empty());
}

TEST_F(Smoothing, WaitingNamesAreBoundedAndForgottenWithTheirPilot) {
    WaitingPilotInfos waiting;
    for (uint32_t id = 1; id <= kMaxPilotTracks; ++id) applyPeerState(table, stateAt(id, 1, 0.0f), 1000, &waiting);
    // The info time equals the id, so higher ids are newer; three times the bound are announced
    // while no track is free.
    for (uint32_t id = 1000; id < 1000 + 3 * kMaxWaitingPilotInfos; ++id)
        applyPeerInfo(table, id, "n" + std::to_string(id), "m", int64_t(id), &waiting);
    // The lowest id left is 1000 + 2 x kMaxWaitingPilotInfos, so the oldest two thirds were
    // dropped.
    ASSERT_EQ(waiting.size(), kMaxWaitingPilotInfos);
    // The newest are kept.
    EXPECT_EQ(waiting.begin()->first, 1000 + 2 * kMaxWaitingPilotInfos);
    // A departure forgets the waiting name; a later info replaces it.
    const uint32_t last = 1000 + 3 * kMaxWaitingPilotInfos - 1;
    removePilot(table, waiting, last);
    EXPECT_EQ(waiting.count(last), 0u);
    // This id is already waiting, so the info replaces its entry instead of adding one; the count
    // stays one below the bound after the removal.
    applyPeerInfo(table, 1000 + 2 * kMaxWaitingPilotInfos, "renamed", "m", 5000, &waiting);
    EXPECT_EQ(waiting.at(1000 + 2 * kMaxWaitingPilotInfos).name, "renamed");
    EXPECT_EQ(waiting.size(), kMaxWaitingPilotInfos - 1);
    // Id 0 never waits.
    applyPeerInfo(table, 0, "Zero", "m", 5000, &waiting);
    EXPECT_EQ(waiting.count(0), 0u);
}

TEST_F(Smoothing, PositionsBeyondEveryAirfieldAreRefused) {
    struct Case {
        float x, y, z;
        bool taken;
    };
    // Each case is tried twice, as a new pilot's first state and as a known pilot's next state;
    // only in-range positions may create or move a track.
    const float r = kMaxRemoteCoordinate;
    const Case cases[] = {
        {3e38f, 0.0f, 0.0f, false},
        {0.0f, -3e38f, 0.0f, false},
        {0.0f, 0.0f, 1e6f, false},
        {100001.0f, 0.0f, 0.0f, false},
        {0.0f, 0.0f, -100001.0f, false},
        {18000.0f, 300.0f, -18000.0f, true},
        {r, -r, r, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        PilotTable fresh;
        PilotStateMessage s = stateAt(7, 1, c.x);
        s.position[1] = c.y;
        s.position[2] = c.z;
        EXPECT_EQ(applyPeerState(fresh, s, 1000), c.taken);
        EXPECT_EQ(fresh.size(), c.taken ? 1u : 0u);
        // A known pilot's far state changes nothing, not even the time it was heard.
        applyPeerState(fresh, stateAt(8, 1, 10.0f), 1000);
        s.pilotId = 8;
        s.sequence = 2;
        EXPECT_EQ(applyPeerState(fresh, s, 1020), c.taken);
        // Pilot 8's first state at 1000 is replaced only by an in-range state at 1020; a refused
        // one leaves its heard time and target x as they were.
        EXPECT_EQ(fresh.at(8).lastHeard, c.taken ? 1020 : 1000);
        EXPECT_FLOAT_EQ(fresh.at(8).toPose[0], c.taken ? c.x : 10.0f);
    }
}
