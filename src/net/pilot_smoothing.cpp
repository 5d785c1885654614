/*
 * Keeps one track per remote pilot and turns irregular state datagrams into a smooth pose. Each
 * accepted state makes the pose shown at that moment the start of a new interpolation and the
 * received pose its end, over a period scaled from a smoothed packet interval. Names and models
 * that no track can take yet wait in a bounded map. snapshotPilotTable is the read side: it drops
 * silent tracks, advances the rotors and interpolates the poses.
 */
#include "net/pilot_smoothing.h"

#include "app/plain_id.h"

#include <algorithm>
#include <cmath>

#include "sim/attitude.h"

namespace {

float interpolationT(const PilotTrack& track, int64_t elapsedMs) {
    // Period clamped to 16..500 ms and t to 0..1, so the pose stops at the received one instead of
    // extrapolating: with a period of 50, 25 ms gives 0.5 and 100 ms gives 1.
    const float p = std::clamp(track.period, 16.0f, 500.0f);
    return std::clamp(static_cast<float>(elapsedMs) / p, 0.0f, 1.0f);
}

// The pose shown at t of the current interpolation: x, y, z, yaw, pitch, roll.
void poseAt(const PilotTrack& track, float t, float out[6]) {
    // In double: the difference of two far-apart finite floats would overflow a float.
    for (int i = 0; i < 3; ++i) {
        const double from = track.fromPose[i];
        out[i] = static_cast<float>(from + (static_cast<double>(track.toPose[i]) - from) * t);
    }
    slerpEuler(track.fromPose[3], track.fromPose[4], track.fromPose[5], track.toPose[3], track.toPose[4],
               track.toPose[5], t, out[3], out[4], out[5]);
}

// Written as !(x <= limit) so that NaN coordinates are refused as well as oversized ones.
bool withinReach(const float position[3]) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(position[i]) <= kMaxRemoteCoordinate)) return false;
    return true;
}

void setPilotInfo(PilotTrack& track, const std::string& name, const std::string& model) {
    track.name = name;
    track.model = model;
    track.modelIsPlainId = isPlainId(model);
}

void keepWaitingInfo(WaitingPilotInfos& waiting, uint32_t id, const std::string& name, const std::string& model,
                     int64_t now) {
    // Evicts the entry with the smallest receivedMs only when the map is full and id is new;
    // refreshing a waiting id never evicts.
    if (waiting.size() >= kMaxWaitingPilotInfos && !waiting.count(id)) {
        auto oldest = waiting.begin();
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            if (it->second.receivedMs < oldest->second.receivedMs) oldest = it;
        waiting.erase(oldest);
    }
    waiting[id] = WaitingPilotInfo{name, model, now};
}

}  // namespace

PilotTrack* pilotTrackFor(PilotTable& table, uint32_t id) {
    // Id 0 is nobody (the own id before WELCOME, and "the own helicopter" to a follower).
    if (id == 0) return nullptr;
    auto it = table.find(id);
    if (it != table.end()) return &it->second;
    // When the table is full it does not grow; callers drop the message.
    if (table.size() >= kMaxPilotTracks) return nullptr;
    PilotTrack& t = table[id];
    t.id = id;
    return &t;
}

bool applyPeerState(PilotTable& table, const PilotStateMessage& s, int64_t now, WaitingPilotInfos* waiting) {
    if (!withinReach(s.position)) return false;
    PilotTrack* track = pilotTrackFor(table, s.pilotId);
    if (!track) return false;
    if (waiting) {
        auto it = waiting->find(s.pilotId);
        if (it != waiting->end()) {
            setPilotInfo(*track, it->second.name, it->second.model);
            waiting->erase(it);
        }
    }
    const float pose[6] = {s.position[0], s.position[1], s.position[2], s.yaw, s.pitch, s.roll};
    // A first state has nothing to glide from, so from and to are both the received pose and the
    // interval starts at 50 ms.
    if (!track->hasPose) {
        std::copy(pose, pose + 6, track->fromPose);
        std::copy(pose, pose + 6, track->toPose);
        track->lastSequence = s.sequence;
        track->lastPacketTime = now;
        track->packetInterval = 50.0f;
        track->period = 50.0f;
        track->hasPose = true;
    } else {
        // Unsigned difference: a duplicate gives 0 and an older sequence wraps to a huge value,
        // and either makes d - 1 exceed 999999, so the state is dropped. Forward gaps of 1 to
        // 1000000 pass, also across wrap-around.
        const uint32_t d = s.sequence - track->lastSequence;
        if (d - 1u > 999999u) return false;
        const int64_t elapsed = now - track->lastPacketTime;
        // Time per sequence step feeds an exponential average: states 10 then 13 arriving 150 ms
        // apart give 50 ms per step, mixed in at one fifth.
        const float perStep = static_cast<float>(elapsed) / static_cast<float>(d);
        if (perStep > 0.0f) track->packetInterval = 0.2f * perStep + 0.8f * track->packetInterval;
        float shown[6];
        // Starting from the pose shown right now avoids a jump when the target changes mid-glide.
        poseAt(*track, interpolationT(*track, elapsed), shown);
        std::copy(shown, shown + 6, track->fromPose);
        track->lastSequence = s.sequence;
        // Skipped sequences stretch the glide: d 3 with an interval of 50 ms gives a period of 150
        // ms.
        track->period = static_cast<float>(d) * track->packetInterval;
        std::copy(pose, pose + 6, track->toPose);
        track->lastPacketTime = now;
    }
    track->mainRotorRpm = s.mainRotorRpm;
    track->tailRotorRpm = s.tailRotorRpm;
    track->spoolUp = s.spoolUp;
    track->crashed = s.crashed;
    track->lastHeard = now;
    // Rotor angles advance from rotorTime, so it starts at the first message heard.
    if (track->rotorTime == 0) track->rotorTime = now;
    return true;
}

bool applyPeerInfo(PilotTable& table, uint32_t id, const std::string& name, const std::string& model, int64_t now,
                   WaitingPilotInfos* waiting) {
    PilotTrack* track = pilotTrackFor(table, id);
    if (!track) {
        // Id 0 is never parked; any other id waits until a state creates its track.
        if (waiting && id != 0) keepWaitingInfo(*waiting, id, name, model, now);
        return false;
    }
    if (waiting) waiting->erase(id);
    track->id = id;
    setPilotInfo(*track, name, model);
    track->lastHeard = now;
    if (track->rotorTime == 0) track->rotorTime = now;
    return true;
}

void removePilot(PilotTable& table, WaitingPilotInfos& waiting, uint32_t id) {
    table.erase(id);
    waiting.erase(id);
}

void snapshotPilotTable(PilotTable& table, int64_t now, std::vector<RemotePilot>& out) {
    out.clear();
    for (auto it = table.begin(); it != table.end();) {
        PilotTrack& t = it->second;
        // The unsigned cast also erases a track whose lastHeard lies after now.
        if (static_cast<uint64_t>(now - t.lastHeard) > static_cast<uint64_t>(kPilotSilenceMs)) {
            it = table.erase(it);
            continue;
        }
        // Each angle grows by rpm times the fixed factor times elapsed seconds and wraps by fmod;
        // rotorTime moves only when time has passed.
        const float dt = static_cast<float>(now - t.rotorTime) / 1000.0f;
        if (dt > 0.0f) {
            // In double, so any finite rotor speed from the network gives a finite angle.
            auto advance = [dt](float angle, float rpm) {
                return static_cast<float>(std::fmod(static_cast<double>(angle) + static_cast<double>(rpm) *
                                                        static_cast<double>(0.10471976f) * static_cast<double>(dt),
                                                    static_cast<double>(6.2831855f)));
            };
            t.mainRotorAngle = advance(t.mainRotorAngle, t.mainRotorRpm);
            t.tailRotorAngle = advance(t.tailRotorAngle, t.tailRotorRpm);
            t.rotorTime = now;
        }
        if (t.hasPose) {
            float shown[6];
            poseAt(t, interpolationT(t, now - t.lastPacketTime), shown);
            t.position = glm::vec3(shown[0], shown[1], shown[2]);
            t.yaw = shown[3];
            t.pitch = shown[4];
            t.roll = shown[5];
        }
        RemotePilot p;
        p.id = t.id;
        p.name = t.name;
        p.model = t.model;
        p.modelIsPlainId = t.modelIsPlainId;
        p.position = t.position;
        p.yaw = t.yaw;
        p.pitch = t.pitch;
        p.roll = t.roll;
        p.mainRotorRpm = t.mainRotorRpm;
        p.tailRotorRpm = t.tailRotorRpm;
        p.spoolUp = t.spoolUp;
        p.crashed = t.crashed;
        p.mainRotorAngle = t.mainRotorAngle;
        p.tailRotorAngle = t.tailRotorAngle;
        out.push_back(std::move(p));
        ++it;
    }
}
