#include "replay/recorder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/localisation.h"
#include "app/plain_id.h"
#include "arch/platform.h"
#include "replay/recording_file.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/attitude.h"

namespace {

constexpr float kSampleInterval = 1.0f / 60.0f;  // s
constexpr float kSampleRate = 60.0f;
constexpr uint32_t kHeaderRefreshSamples = 300;  // the header is rewritten and the file flushed this often
constexpr float kJumpDistanceSquared = 625.0f;   // a move of more than 25 world units between samples
constexpr size_t kFileIdBytes = 63;
constexpr int kMaxNameAttempts = 100;            // files of one second, model and airfield

struct Recorder {
    std::FILE* file = nullptr;
    std::string path;
    RecordingHeader header;
    float clock = 0.0f;              // s, sum of the time steps since the first sample
    float nextSampleTime = 0.0f;     // clock value at which the next sample is due
    uint32_t sampleCount = 0;        // samples written whole
    bool hasLastSample = false;
    RecordingSample lastSample;
    std::string errorText;
    int64_t (*now)() = nullptr;      // test clock; the system clock when null
    uint32_t maxSamples = kMaxRecordingSamples;  // the recording stops when it holds this many
};

Recorder g_recorder;

int64_t currentTime() {
    return g_recorder.now ? g_recorder.now() : static_cast<int64_t>(std::time(nullptr));
}

// Writes the in-memory header over the file's first bytes and returns to the end, where samples are
// appended.
bool rewriteRecordingHeader() {
    Recorder& r = g_recorder;
    if (!r.file) return false;
    uint8_t bytes[kRecordingHeaderBytes];
    encodeRecordingHeader(r.header, bytes);
    bool ok = std::fseek(r.file, 0, SEEK_SET) == 0;
    ok = ok && std::fwrite(bytes, 1, sizeof bytes, r.file) == sizeof bytes;
    ok = std::fseek(r.file, 0, SEEK_END) == 0 && ok;
    return ok;
}

// Opens a file that did not exist before: the name as given, else with _2, _3, ... before the
// extension. Sets the recorder's path to the last name tried.
std::FILE* createRecordingFile(const std::string& folder, const std::string& base) {
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        std::string name = base;
        if (attempt > 1) name.append("_").append(std::to_string(attempt));
        g_recorder.path = folder + name + ".harec";
        // "x": fail rather than replace an existing file; "e": not inherited by a restarted program.
        std::FILE* f = std::fopen(g_recorder.path.c_str(), "wbxe");
        if (f || errno != EEXIST) return f;
    }
    return nullptr;
}

RecordingSample makeSample(const HeliState& heli, const InputState& input, float time) {
    RecordingSample s;
    s.time = time;
    for (int i = 0; i < 3; ++i) {
        s.position[i] = heli.position[i];
        s.velocity[i] = heli.velocity[i];
    }
    const glm::quat q = eulerToQuat(heli.yaw, heli.pitch, heli.roll);
    s.attitude[0] = q.x;
    s.attitude[1] = q.y;
    s.attitude[2] = q.z;
    s.attitude[3] = q.w;
    s.mainRotorRpm = heli.rotorRpm;
    s.tailRotorRpm = heli.tailRpm;
    s.spoolUp = heli.rotorLoad;
    s.mainBladePitch = heli.bladePitch;
    s.rotorThrust = heli.thrustPumped;
    s.mainRotorAngle = heli.mainRotorTurns;
    s.tailRotorAngle = heli.tailRotorTurns;
    s.tailBladePitch = heli.tailBladePitch;
    s.rollRateCommand = heli.rollRateTarget;
    s.pitchRateCommand = heli.pitchRateTarget;
    s.yawRateCommand = heli.yawRateTarget;
    s.rollStick = input.aileron;
    s.pitchStick = input.elevator;
    s.yawStick = input.rudder;
    s.collectiveStick = input.collective;

    uint32_t flags = 0;
    if (heli.crashed) flags |= SampleFlags::Crashed;
    if (heli.gearLost) flags |= SampleFlags::SkidsLost;
    if (heli.canopyLost) flags |= SampleFlags::CanopyLost;
    if (heli.boomLost) flags |= SampleFlags::TailBoomLost;
    if (heli.wreckActive) flags |= SampleFlags::WreckPose;
    if (heli.waterEntered) flags |= SampleFlags::InWater;
    if (heli.rescueActive) flags |= SampleFlags::RescueActive;
    if (input.hold) flags |= SampleFlags::ThrottleHold;
    for (int i = 0; i < kRecordedPartCount && i < static_cast<int>(heli.wreckParts.size()); ++i) {
        const WreckPartState& part = heli.wreckParts[i];
        if (!part.present) continue;
        for (int k = 0; k < 3; ++k) s.parts[i].position[k] = part.position[k];
        for (int k = 0; k < 4; ++k) s.parts[i].rotation[k] = part.rotation[k];
        flags |= SampleFlags::partPresent(i);
    }
    s.flags = flags;
    return s;
}

bool isJump(const RecordingSample& last, const RecordingSample& s) {
    if ((last.flags & SampleFlags::Crashed) && !(s.flags & SampleFlags::Crashed)) return true;
    const float dx = s.position[0] - last.position[0];
    const float dy = s.position[1] - last.position[1];
    const float dz = s.position[2] - last.position[2];
    return dx * dx + dy * dy + dz * dz > kJumpDistanceSquared;
}

void failWrite() {
    g_recorder.errorText = std::string(tr("Recording stopped: can't write")) + " " + g_recorder.path;
    stopRecording();
}

}  // namespace

std::string recordingFileId(const std::string& name) {
    std::string id;
    for (size_t i = 0; i < name.size() && id.size() < kFileIdBytes; ++i) {
        char c = isPlainIdByte(name[i]) ? name[i] : '_';
        if (c == '.' && !id.empty() && id.back() == '.') c = '_';
        id.push_back(c);
    }
    return id;
}

std::string recordingsFolder() {
    const std::string documents = documentsFolder();
    std::string folder = documents.empty() ? std::string("Recordings") : documents + "/Halvex Air/Recordings";
    makeFolders(folder);  // a folder that cannot be made shows as a failed open
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

bool startRecording(const std::string& airfield, const std::string& model, const std::string& pilot) {
    Recorder& r = g_recorder;
    if (r.file) return true;
    const Recorder kept = r;
    r = Recorder{};
    r.now = kept.now;
    r.maxSamples = kept.maxSamples;

    const int64_t startTime = currentTime();
    std::tm local{};
    char stamp[32] = "0000-00-00_00-00-00";
    if (localTime(static_cast<std::time_t>(startTime), &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    const std::string base = std::string(stamp) + "_" + recordingFileId(model) + "_" + recordingFileId(airfield);
    r.file = createRecordingFile(recordingsFolder(), base);
    if (!r.file) {
        r.errorText = std::string(tr("Can't write")) + " " + r.path;
        return false;
    }
    // Unbuffered: every sample reaches the file in its own write, so a failure is known at once and the
    // header never counts a sample that is not in the file.
    std::setvbuf(r.file, nullptr, _IONBF, 0);

    std::memcpy(r.header.magic, kRecordingMagic, 8);
    r.header.version = kRecordingVersion;
    r.header.sampleRate = kSampleRate;
    r.header.startTime = startTime;
    copyFixedField(r.header.airfield, sizeof r.header.airfield, airfield);
    copyFixedField(r.header.model, sizeof r.header.model, model);
    copyFixedField(r.header.pilot, sizeof r.header.pilot, pilot);
    uint8_t bytes[kRecordingHeaderBytes];
    encodeRecordingHeader(r.header, bytes);
    if (std::fwrite(bytes, 1, sizeof bytes, r.file) != sizeof bytes) {
        std::fclose(r.file);
        r.file = nullptr;
        deleteFile(r.path);
        r.errorText = std::string(tr("Can't write")) + " " + r.path;
        return false;
    }
    std::printf("> Recording to %s\n", r.path.c_str());
    return true;
}

void recordFrame(const HeliState& heli, const InputState& input, float dt) {
    Recorder& r = g_recorder;
    if (!r.file) return;
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;  // a broken step must not poison the clock

    if (r.sampleCount > 0) {
        r.clock += dt;
        if (r.nextSampleTime > r.clock) return;
    }
    float next = r.nextSampleTime + kSampleInterval;
    if (r.clock > next) next = r.clock + kSampleInterval;
    r.nextSampleTime = next;

    RecordingSample s = makeSample(heli, input, r.clock);
    if (r.hasLastSample && isJump(r.lastSample, s)) s.flags |= SampleFlags::Jump;

    uint8_t bytes[kRecordingSampleBytes];
    encodeRecordingSample(s, bytes);
    if (std::fwrite(bytes, 1, sizeof bytes, r.file) != sizeof bytes) {
        failWrite();
        return;
    }
    ++r.sampleCount;
    r.lastSample = s;
    r.hasLastSample = true;
    if (r.sampleCount >= r.maxSamples) {  // longer would not replay
        r.errorText = tr("Recording stopped: it reached the longest length a replay takes");
        stopRecording();
        return;
    }
    if (r.sampleCount % kHeaderRefreshSamples == 0) {
        r.header.sampleCount = r.sampleCount;
        r.header.duration = s.time;
        if (!rewriteRecordingHeader() || std::fflush(r.file) != 0) failWrite();
    }
}

void stopRecording() {
    Recorder& r = g_recorder;
    if (!r.file) return;
    r.header.sampleCount = r.sampleCount;
    r.header.duration = r.sampleCount > 0 ? r.lastSample.time : 0.0f;
    bool ok = rewriteRecordingHeader();
    ok = std::fclose(r.file) == 0 && ok;
    r.file = nullptr;
    if (!ok && r.errorText.empty())
        r.errorText = std::string(tr("Recording stopped: can't write")) + " " + r.path;
    std::printf("> Recording stopped: %u samples, %.1f s\n", r.sampleCount, double(r.header.duration));
    if (r.sampleCount < 2) deleteFile(r.path);
}

bool isRecording() { return g_recorder.file != nullptr; }

float recordingElapsed() { return g_recorder.clock; }

std::string recorderError() { return g_recorder.errorText; }

std::string recordingPath() { return g_recorder.path; }

void resetRecorderForTests(int64_t (*now)(), uint32_t maxSamples) {
    if (g_recorder.file) std::fclose(g_recorder.file);
    g_recorder = Recorder{};
    g_recorder.now = now;
    g_recorder.maxSamples = maxSamples;
}
