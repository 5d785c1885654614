#include "replay/replay_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localisation.h"
#include "replay/recording_file.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/attitude.h"

namespace {

constexpr float kMinSpeed = 0.1f;
constexpr float kMaxSpeed = 8.0f;
constexpr size_t kReadChunkSamples = 4096;

struct ReplayPlayer {
    ReplayMode mode = ReplayMode::None;
    RecordingInfo info;
    std::vector<RecordingSample> samples;
    std::vector<float> crashTimes;
    float position = 0.0f;       // s
    float speed = 1.0f;
    bool paused = false;
    bool seekPending = false;    // the next step reports a jump and fires no splash
    bool inWaterLatch = false;   // InWater of the previous step's earlier sample
    uint64_t lastSegment = 0;    // index of the previous step's earlier sample
    std::string errorText;       // why the last load failed
    std::string noteText;        // what the last load left out of the recording
};

ReplayPlayer g_player;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool refuse(const std::string& path, const std::string& reason) {
    g_player.errorText = std::string(tr("Can't load")) + " " + path + ": " + reason;
    std::fprintf(stderr, "%s\n", g_player.errorText.c_str());
    return false;
}

std::string numbered(const char* text, uint64_t index) { return std::string(tr(text)) + " " + std::to_string(index); }

// Reads up to n samples from the file's current position in pieces of kReadChunkSamples, keeping
// those before the first one that is damaged (a number out of range, a time going back) or cannot be
// read; `why` then names it, else it is left empty. Memory grows with what was read, never with what
// the header or the file's size claims.
void readSamples(std::FILE* file, uint32_t n, std::vector<RecordingSample>& out, std::string& why) {
    out.clear();
    std::vector<uint8_t> chunk(std::min<size_t>(n, kReadChunkSamples) * kRecordingSampleBytes);
    for (size_t first = 0; first < n; first += kReadChunkSamples) {
        const size_t count = std::min<size_t>(n - first, kReadChunkSamples);
        const size_t got = std::fread(chunk.data(), kRecordingSampleBytes, count, file);
        for (size_t i = 0; i < got; ++i) {
            RecordingSample s;
            decodeRecordingSample(chunk.data() + i * kRecordingSampleBytes, s);
            const size_t index = first + i;
            if (!isPlausibleSample(s)) {
                why = numbered("a number out of range in sample", index);
                return;
            }
            if (index > 0 && s.time < out.back().time) {
                why = numbered("the times go backwards at sample", index);
                return;
            }
            out.push_back(s);
        }
        if (got != count) {
            why = tr("the file cannot be read");
            return;
        }
    }
}

}  // namespace

bool loadReplay(const std::string& path, RecordingInfo& out) {
    unloadReplay();
    g_player.errorText.clear();
    g_player.noteText.clear();
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) return refuse(path, tr("the file cannot be opened"));
    RecordingHeader header;
    uint32_t n = 0;
    if (!readRecordingHeader(file, header, n)) {
        std::fclose(file);
        return refuse(path, tr("not a recording file"));
    }
    // A non-zero header count is written only after its samples: a file shorter than that was cut.
    if (header.sampleCount != 0 && header.sampleCount != n) {
        std::fclose(file);
        return refuse(path, tr("the file is shorter than its sample count"));
    }
    if (n < 2) {
        std::fclose(file);
        return refuse(path, tr("it holds fewer than 2 samples"));
    }
    if (n > kMaxRecordingSamples) {
        std::fclose(file);
        return refuse(path, tr("the recording is too long to load"));
    }
    std::vector<RecordingSample> samples;
    std::string damage;
    readSamples(file, n, samples, damage);
    std::fclose(file);
    // A damaged sample ends the recording there: what comes before it still replays.
    if (samples.size() < 2) return refuse(path, damage.empty() ? tr("it holds fewer than 2 samples") : damage);
    if (!damage.empty()) {
        samples.shrink_to_fit();
        g_player.noteText = std::string(tr("Replaying the part before the damage:")) + " " + damage;
        std::fprintf(stderr, "%s: %s\n", path.c_str(), g_player.noteText.c_str());
    }

    ReplayPlayer& p = g_player;
    p.samples = std::move(samples);
    p.info = RecordingInfo{};
    p.info.path = path;
    p.info.fileName = fileNameOf(path);
    p.info.airfield = fixedFieldText(header.airfield, sizeof header.airfield);
    p.info.model = fixedFieldText(header.model, sizeof header.model);
    p.info.pilot = fixedFieldText(header.pilot, sizeof header.pilot);
    p.info.startTime = header.startTime;
    p.info.duration = p.samples.back().time;
    p.info.sampleCount = static_cast<uint32_t>(p.samples.size());
    p.crashTimes.clear();
    for (size_t i = 1; i < p.samples.size(); ++i)
        if ((p.samples[i].flags & SampleFlags::Crashed) && !(p.samples[i - 1].flags & SampleFlags::Crashed))
            p.crashTimes.push_back(p.samples[i].time);
    p.mode = ReplayMode::Loaded;
    p.position = 0.0f;
    p.speed = 1.0f;
    p.paused = false;
    p.seekPending = true;
    out = p.info;
    return true;
}

void startReplayPlayback() {
    if (g_player.mode != ReplayMode::Loaded) return;
    g_player.mode = ReplayMode::Playing;
    g_player.seekPending = true;
}

bool stepReplay(HeliState& heli, InputState& input, float dt) {
    ReplayPlayer& p = g_player;
    const size_t n = p.samples.size();
    if (p.mode != ReplayMode::Playing || n < 2) return false;

    const float last = p.samples.back().time;
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;  // a broken step must not lose the position
    if (!p.paused) {
        p.position += dt * p.speed;
        if (p.position >= last) {
            p.position = last;
            p.paused = true;
        }
    }

    const auto upper = std::upper_bound(p.samples.begin(), p.samples.end(), p.position,
                                        [](float pos, const RecordingSample& s) { return pos < s.time; });
    const size_t k = static_cast<size_t>(upper - p.samples.begin());
    size_t aIndex;
    size_t bIndex;
    if (k == 0) {
        aIndex = bIndex = 0;
    } else if (k == n) {
        aIndex = n - 2;
        bIndex = n - 1;
    } else {
        aIndex = k - 1;
        bIndex = k;
    }
    const RecordingSample& a = p.samples[aIndex];
    const RecordingSample& b = p.samples[bIndex];

    float t = 0.0f;
    if (b.time > a.time) t = std::clamp((p.position - a.time) / (b.time - a.time), 0.0f, 1.0f);
    if (b.flags & SampleFlags::Jump) t = 0.0f;

    for (int i = 0; i < 3; ++i) {
        heli.position[i] = lerp(a.position[i], b.position[i], t);
        heli.velocity[i] = lerp(a.velocity[i], b.velocity[i], t);
    }
    const float rpm = lerp(a.mainRotorRpm, b.mainRotorRpm, t);
    heli.rotorRpm = rpm;
    heli.rotorRpmRaw = rpm;
    heli.rotorRpmState = rpm;
    heli.tailRpm = lerp(a.tailRotorRpm, b.tailRotorRpm, t);
    heli.rotorLoad = lerp(a.spoolUp, b.spoolUp, t);
    heli.bladePitch = lerp(a.mainBladePitch, b.mainBladePitch, t);
    heli.thrustPumped = lerp(a.rotorThrust, b.rotorThrust, t);
    heli.tailBladePitch = lerp(a.tailBladePitch, b.tailBladePitch, t);
    heli.rollRateTarget = lerp(a.rollRateCommand, b.rollRateCommand, t);
    heli.pitchRateTarget = lerp(a.pitchRateCommand, b.pitchRateCommand, t);
    heli.yawRateTarget = lerp(a.yawRateCommand, b.yawRateCommand, t);

    float q[4];
    slerpQuat(a.attitude, b.attitude, t, q);
    quatToEuler(q, heli.yaw, heli.pitch, heli.roll);

    // Rotor angles run on from the earlier sample at its speed, so blades never spin backwards between
    // samples.
    const float since = p.position - a.time;
    heli.mainRotorTurns = a.mainRotorAngle - a.mainRotorRpm / 60.0f * since;
    heli.tailRotorTurns = a.tailRotorAngle - a.tailRotorRpm / 60.0f * since;

    heli.crashed = (a.flags & SampleFlags::Crashed) != 0;
    heli.gearLost = (a.flags & SampleFlags::SkidsLost) != 0;
    heli.canopyLost = (a.flags & SampleFlags::CanopyLost) != 0;
    heli.boomLost = (a.flags & SampleFlags::TailBoomLost) != 0;
    heli.wreckActive = (a.flags & SampleFlags::WreckPose) != 0;
    heli.rescueActive = (a.flags & SampleFlags::RescueActive) != 0;

    const bool inWater = (a.flags & SampleFlags::InWater) != 0;
    if (inWater && !p.inWaterLatch && !p.seekPending) {
        heli.splashEvent = true;
        heli.waterImpactSpeed = std::sqrt(heli.velocity.x * heli.velocity.x + heli.velocity.y * heli.velocity.y +
                                          heli.velocity.z * heli.velocity.z);
    }
    heli.waterEntered = inWater;
    p.inWaterLatch = inWater;

    for (int i = 0; i < kRecordedPartCount && i < static_cast<int>(heli.wreckParts.size()); ++i) {
        WreckPartState& part = heli.wreckParts[i];
        const uint32_t bit = SampleFlags::partPresent(i);
        part.present = (a.flags & bit) != 0;
        if (!part.present) continue;
        const RecordedPart& from = a.parts[i];
        const RecordedPart& to = (b.flags & bit) ? b.parts[i] : a.parts[i];
        for (int k3 = 0; k3 < 3; ++k3) part.position[k3] = lerp(from.position[k3], to.position[k3], t);
        slerpQuat(from.rotation, to.rotation, t, part.rotation);
        part.linearVelocity = glm::vec3(0.0f);
        part.angularVelocity = glm::vec3(0.0f);
    }

    input.aileron = lerp(a.rollStick, b.rollStick, t);
    input.elevator = lerp(a.pitchStick, b.pitchStick, t);
    input.rudder = lerp(a.yawStick, b.yawStick, t);
    input.collective = lerp(a.collectiveStick, b.collectiveStick, t);
    input.rescue = heli.rescueActive;
    input.hold = (a.flags & SampleFlags::ThrottleHold) != 0;

    bool jumped = p.seekPending;
    if (!jumped) jumped = (a.flags & SampleFlags::Jump) && aIndex != p.lastSegment;
    p.seekPending = false;
    p.lastSegment = aIndex;
    return jumped;
}

void unloadReplay() {
    g_player.mode = ReplayMode::None;
    std::vector<RecordingSample>().swap(g_player.samples);
    g_player.crashTimes.clear();
}

ReplayMode replayMode() { return g_player.mode; }

const RecordingInfo& replayInfo() { return g_player.info; }

float replayPosition() { return g_player.position; }

float replayDuration() { return g_player.samples.empty() ? 0.0f : g_player.samples.back().time; }

bool isReplayPaused() { return g_player.paused; }

float replaySpeed() { return g_player.speed; }

const std::vector<float>& replayCrashTimes() { return g_player.crashTimes; }

std::string replayError() { return g_player.errorText; }

std::string replayNote() { return g_player.noteText; }

void seekReplay(float seconds) {
    ReplayPlayer& p = g_player;
    if (p.samples.empty()) p.position = 0.0f;
    else p.position = std::min(p.samples.back().time, std::max(0.0f, seconds));
    p.seekPending = true;
}

void setReplayPaused(bool paused) {
    if (!paused && g_player.position >= replayDuration()) seekReplay(0.0f);
    g_player.paused = paused;
}

void setReplaySpeed(float speed) {
    // Written so that a NaN gives the slowest speed instead of a NaN position.
    g_player.speed = !(speed >= kMinSpeed) ? kMinSpeed : (speed > kMaxSpeed ? kMaxSpeed : speed);
}

void resetReplayPlayerForTests() { g_player = ReplayPlayer{}; }
