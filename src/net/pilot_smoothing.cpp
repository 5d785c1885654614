#include "net/pilot_smoothing.h"

#include "app/plain_id.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

namespace {

float interpolationT(const PilotTrack& track, int64_t elapsedMs) {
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
    if (!track->hasPose) {
        std::copy(pose, pose + 6, track->fromPose);
        std::copy(pose, pose + 6, track->toPose);
        track->lastSequence = s.sequence;
        track->lastPacketTime = now;
        track->packetInterval = 50.0f;
        track->period = 50.0f;
        track->hasPose = true;
    } else {
        const uint32_t d = s.sequence - track->lastSequence;
        if (d - 1u > 999999u) return false;
        const int64_t elapsed = now - track->lastPacketTime;
        const float perStep = static_cast<float>(elapsed) / static_cast<float>(d);
        if (perStep > 0.0f) track->packetInterval = 0.2f * perStep + 0.8f * track->packetInterval;
        float shown[6];
        poseAt(*track, interpolationT(*track, elapsed), shown);
        std::copy(shown, shown + 6, track->fromPose);
        track->lastSequence = s.sequence;
        track->period = static_cast<float>(d) * track->packetInterval;
        std::copy(pose, pose + 6, track->toPose);
        track->lastPacketTime = now;
    }
    track->mainRotorRpm = s.mainRotorRpm;
    track->tailRotorRpm = s.tailRotorRpm;
    track->spoolUp = s.spoolUp;
    track->crashed = s.crashed;
    track->lastHeard = now;
    if (track->rotorTime == 0) track->rotorTime = now;
    return true;
}

bool applyPeerInfo(PilotTable& table, uint32_t id, const std::string& name, const std::string& model, int64_t now,
                   WaitingPilotInfos* waiting) {
    PilotTrack* track = pilotTrackFor(table, id);
    if (!track) {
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
        if (static_cast<uint64_t>(now - t.lastHeard) > static_cast<uint64_t>(kPilotSilenceMs)) {
            it = table.erase(it);
            continue;
        }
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

glm::quat eulerToQuat(float yaw, float pitch, float roll) {
    const glm::mat3 r(glm::eulerAngleYXZ(yaw, pitch, roll));
    glm::quat q = glm::quat_cast(r);
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(len > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

void slerpEuler(float fromYaw, float fromPitch, float fromRoll, float toYaw, float toPitch, float toRoll, float t,
                float& outYaw, float& outPitch, float& outRoll) {
    const glm::quat a = eulerToQuat(fromYaw, fromPitch, fromRoll);
    glm::quat b = eulerToQuat(toYaw, toPitch, toRoll);
    float k = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (k < 0.0f) {
        b = glm::quat(-b.w, -b.x, -b.y, -b.z);
        k = -k;
    }
    float x, y, z, w;
    if (k > 1.0f - 1.1920929e-7f) {
        x = (1.0f - t) * a.x + t * b.x;
        y = (1.0f - t) * a.y + t * b.y;
        z = (1.0f - t) * a.z + t * b.z;
        w = (1.0f - t) * a.w + t * b.w;
    } else {
        const float theta = std::acos(k);
        const float sa = std::sin((1.0f - t) * theta);
        const float sb = std::sin(t * theta);
        const float s = std::sin(theta);
        x = (sa * a.x + sb * b.x) / s;
        y = (sa * a.y + sb * b.y) / s;
        z = (sa * a.z + sb * b.z) / s;
        w = (sa * a.w + sb * b.w) / s;
    }
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(len > 0.0f)) {
        outYaw = 0.0f;
        outPitch = -0.0f;
        outRoll = 0.0f;
        return;
    }
    x /= len;
    y /= len;
    z /= len;
    w /= len;
    outPitch = std::asin(std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f));
    outYaw = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    outRoll = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
}
