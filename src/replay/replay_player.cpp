#include "replay/replay_player.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "app/localisation.h"
#include "arch/platform.h"
#include "replay/fingerprint.h"
#include "replay/recording_file.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/attitude.h"

namespace {

constexpr float kMinSpeed = 0.1f;
constexpr float kMaxSpeed = 8.0f;
// How long ending a replay waits for an abandoned check's worker before leaving it to end on its own.
constexpr std::chrono::milliseconds kAbandonWait{1000};

// Why a file or a sample was refused: an English text for tr() and, for a sample, its index. Made on
// the worker and translated on the main thread, where the language may change.
struct Reason {
    const char* text = nullptr;  // null: nothing was refused
    int64_t sample = -1;         // -1: no sample named
};

std::string describe(const Reason& reason) {
    std::string text = tr(reason.text);
    if (reason.sample >= 0) {
        text += ' ';
        text += std::to_string(reason.sample);
    }
    return text;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The header's fingerprint: its file bytes (the encoding is byte for byte) with the sample count and
// duration zeroed, the two fields that a recorder still writing the file refreshes.
uint64_t headerFingerprint(RecordingHeader header) {
    header.sampleCount = 0;
    header.duration = 0.0f;
    uint8_t bytes[kRecordingHeaderBytes];
    encodeRecordingHeader(header, bytes);
    return fingerprintBytes(bytes, sizeof bytes);
}

// One check of a whole recording file, shared by the main thread and the worker: the worker writes
// what it found and then sets `done`; the main thread reads that only after seeing `done`. The worker
// holds a share of the job and touches nothing else, so a worker left to end on its own is harmless.
struct CheckJob {
    std::string path;
    uint32_t chunkSamples = kReplayChunkSamples;
    ReplayCheckHook hook;                // test hook, called after each piece
    std::atomic<bool> stop{false};       // set by the main thread to abandon the check
    std::atomic<uint64_t> checked{0};    // samples checked so far
    std::atomic<uint64_t> total{0};      // samples to check; 0 until the header is read
    std::atomic<bool> done{false};

    // What the check found. The file stays open for playback.
    bool abandoned = false;
    Reason refusal;                  // set when the file does not replay
    Reason damage;                   // the damaged sample that ends the recording early
    FileHandle file;
    RecordingHeader header;
    uint64_t headerPrint = 0;            // headerFingerprint of the header
    uint64_t count = 0;                  // samples that replay
    std::vector<float> chunkFirst;       // time of each piece's first sample, s
    std::vector<float> chunkLast;        // time of each piece's last sample, s
    std::vector<uint64_t> chunkPrint;    // fingerprint of each piece's file bytes (its replayed samples)
    std::vector<float> crashTimes;       // s
};

// Reads the header and every sample once, in pieces, polling `stop` before each: a sample that is
// damaged (a number out of range, a time going back) or cannot be read ends the recording before it.
// Keeps the header's fingerprint, per piece the times of its first and last sample and the fingerprint
// of the file bytes of its samples that replay, and the crash marks. Memory is one piece of file bytes
// plus 16 bytes a piece, whatever the header or the file's size claims.
void checkRecording(CheckJob& job) {
    // Only a regular file: opening a FIFO would wait for a writer, and reading one for its data.
    job.file.reset(openRegularFileForReading(job.path));
    uint32_t n = 0;
    if (!job.file) job.refusal = {"the file cannot be opened"};
    else if (!readRecordingHeader(job.file.get(), job.header, n)) job.refusal = {"not a recording file"};
    // A non-zero header count is written only after its samples: a file shorter than that was cut.
    else if (job.header.sampleCount != 0 && job.header.sampleCount != n)
        job.refusal = {"the file is shorter than its sample count"};
    else if (n < 2) job.refusal = {"it holds fewer than 2 samples"};
    else if (n > kMaxRecordingSamples) job.refusal = {"the recording is too long to load"};
    if (job.refusal.text) {
        job.file.reset();
        return;
    }
    job.total.store(n, std::memory_order_relaxed);
    job.headerPrint = headerFingerprint(job.header);

    const uint32_t piece = job.chunkSamples;
    std::vector<uint8_t> bytes(size_t(std::min(n, piece)) * kRecordingSampleBytes);
    job.chunkFirst.reserve((n + piece - 1) / piece);
    job.chunkLast.reserve((n + piece - 1) / piece);
    job.chunkPrint.reserve((n + piece - 1) / piece);
    float lastTime = 0.0f;
    bool lastCrashed = false;
    int64_t lastMark = -1;  // crash-mark slot of the last mark
    uint64_t good = 0;
    for (uint64_t first = 0; first < n && !job.damage.text; first += piece) {
        if (job.stop.load(std::memory_order_relaxed)) {
            job.abandoned = true;
            job.file.reset();
            return;
        }
        const size_t want = size_t(std::min<uint64_t>(piece, n - first));
        const size_t got = std::fread(bytes.data(), kRecordingSampleBytes, want, job.file.get());
        for (size_t i = 0; i < got; ++i) {
            RecordingSample s;
            decodeRecordingSample(bytes.data() + i * kRecordingSampleBytes, s);
            const uint64_t index = first + i;
            if (!isPlausibleSample(s)) {
                job.damage = {"a number out of range in sample", int64_t(index)};
                break;
            }
            if (index > 0 && s.time < lastTime) {
                job.damage = {"the times go backwards at sample", int64_t(index)};
                break;
            }
            if (i == 0) job.chunkFirst.push_back(s.time);
            if (i == 0) job.chunkLast.push_back(s.time);
            job.chunkLast.back() = s.time;
            const bool crashed = (s.flags & SampleFlags::Crashed) != 0;
            if (index > 0 && crashed && !lastCrashed) {
                const int64_t slot = int64_t(index * kMaxReplayCrashMarks / n);
                if (slot != lastMark) {
                    job.crashTimes.push_back(s.time);
                    lastMark = slot;
                }
            }
            lastCrashed = crashed;
            lastTime = s.time;
            good = index + 1;
        }
        if (good > first) {
            const size_t checkedBytes = size_t(good - first) * kRecordingSampleBytes;
            job.chunkPrint.push_back(fingerprintBytes(bytes.data(), checkedBytes));
        }
        if (!job.damage.text && got != want) job.damage = {"the file cannot be read"};
        job.checked.store(good, std::memory_order_relaxed);
        if (job.hook) job.hook(good, job.stop);
    }
    job.count = good;
    if (good < 2) {
        // What comes before a damaged sample replays only when it is a flight of its own.
        job.refusal = job.damage.text ? job.damage : Reason{"it holds fewer than 2 samples"};
        job.damage = {};
        job.file.reset();
    }
}

// One piece of the file as last read, its bytes found to be the checked ones.
struct CachedChunk {
    int64_t chunk = -1;                    // piece index; -1: empty
    uint64_t lastUse = 0;                  // for keeping the pieces used last
    std::vector<RecordingSample> samples;  // all the piece's samples that replay
};

struct ReplayPlayer {
    ReplayMode mode = ReplayMode::None;
    RecordingInfo info;
    FileHandle file;                       // the loaded recording, open while loaded
    uint64_t count = 0;                    // samples that replay
    uint32_t chunkSamples = kReplayChunkSamples;      // piece size of the loaded recording
    uint32_t nextChunkSamples = kReplayChunkSamples;  // piece size of the next load
    uint64_t headerPrint = 0;              // headerFingerprint of the checked header
    std::vector<float> chunkFirst;         // time of each piece's first sample, s (the seek index)
    std::vector<float> chunkLast;          // time of each piece's last sample, s
    std::vector<uint64_t> chunkPrint;      // fingerprint of each piece's file bytes as checked
    std::array<CachedChunk, kReplayCachedChunks> cache;
    uint64_t useClock = 0;
    std::vector<float> crashTimes;
    // s; a double, as a float's step late in a long recording swallows a frame's step at a slow speed
    double position = 0.0;
    float speed = 1.0f;
    bool paused = false;
    bool seekPending = false;    // the next step reports a jump and fires no splash
    bool inWaterLatch = false;   // InWater of the previous step's earlier sample
    uint64_t lastSegment = 0;    // index of the previous step's earlier sample
    std::string errorText;       // why the last load failed
    std::string noteText;        // what the last load, or playback, left out of the recording
    ReplayCheckHook checkHook;   // test hook for the next background check
};

// The background check: the job, shared with its worker, and the worker.
struct BackgroundCheck {
    std::shared_ptr<CheckJob> job;
    std::thread worker;

    // Asks the worker to stop and waits up to kAbandonWait for it; a worker still busy then (blocked in
    // a read of a slow medium, say) is detached and ends on its own, its outcome dropped with its job.
    void abandon() {
        bool ended = true;
        if (job) {
            job->stop.store(true, std::memory_order_relaxed);
            const auto deadline = std::chrono::steady_clock::now() + kAbandonWait;
            while (!(ended = job->done.load(std::memory_order_acquire)) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (worker.joinable()) {
            if (ended) worker.join();
            else worker.detach();
        }
        job.reset();
    }
    ~BackgroundCheck() { abandon(); }
};

ReplayPlayer g_player;
BackgroundCheck g_check;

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

// Makes a finished check the loaded recording, or refuses it.
bool install(CheckJob& job, RecordingInfo& out) {
    if (job.refusal.text) return refuse(job.path, describe(job.refusal));
    if (job.damage.text) {
        g_player.noteText = std::string(tr("Replaying the part before the damage:")) + " " + describe(job.damage);
        std::fprintf(stderr, "%s: %s\n", job.path.c_str(), g_player.noteText.c_str());
    }
    ReplayPlayer& p = g_player;
    p.file = std::move(job.file);
    p.count = job.count;
    p.chunkSamples = job.chunkSamples;
    p.chunkFirst = std::move(job.chunkFirst);
    p.chunkLast = std::move(job.chunkLast);
    p.chunkPrint = std::move(job.chunkPrint);
    p.headerPrint = job.headerPrint;
    p.crashTimes = std::move(job.crashTimes);
    for (CachedChunk& c : p.cache) c.chunk = -1;
    p.info = RecordingInfo{};
    p.info.path = job.path;
    p.info.fileName = fileNameOf(job.path);
    p.info.airfield = fixedFieldText(job.header.airfield, sizeof job.header.airfield);
    p.info.model = fixedFieldText(job.header.model, sizeof job.header.model);
    p.info.pilot = fixedFieldText(job.header.pilot, sizeof job.header.pilot);
    p.info.startTime = job.header.startTime;
    p.info.duration = p.chunkLast.back();
    p.info.sampleCount = static_cast<uint32_t>(p.count);
    p.mode = ReplayMode::Loaded;
    p.position = 0.0;
    p.speed = 1.0f;
    p.paused = false;
    p.seekPending = true;
    out = p.info;
    return true;
}

float lastSampleTime() { return g_player.count == 0 || g_player.chunkLast.empty() ? 0.0f : g_player.chunkLast.back(); }

// Samples of piece `chunk` in the recording as it stands.
uint64_t pieceLength(uint64_t chunk) {
    const ReplayPlayer& p = g_player;
    return std::min<uint64_t>(p.chunkSamples, p.count - chunk * p.chunkSamples);
}

// The file no longer holds what the check found from piece `kept` on: the recording ends before that
// piece's first sample (before sample 0 when `kept` is 0), as a seek to its new end when that is before
// the position, and the note says why.
void endRecordingAt(uint64_t kept, const Reason& why) {
    ReplayPlayer& p = g_player;
    p.count = std::min(p.count, kept * p.chunkSamples);
    const uint64_t pieces = (p.count + p.chunkSamples - 1) / p.chunkSamples;
    p.chunkFirst.resize(size_t(pieces));
    p.chunkLast.resize(size_t(pieces));
    p.chunkPrint.resize(size_t(pieces));
    for (CachedChunk& c : p.cache) {
        if (c.chunk >= int64_t(pieces)) {
            c.chunk = -1;
            c.samples.clear();
        }
    }
    const float last = lastSampleTime();
    if (p.count == 0) p.crashTimes.clear();
    p.crashTimes.erase(std::remove_if(p.crashTimes.begin(), p.crashTimes.end(), [&](float t) { return t > last; }),
                       p.crashTimes.end());
    p.info.duration = last;
    p.info.sampleCount = static_cast<uint32_t>(p.count);
    // Playback goes on to the new end and pauses there, as at the end of any recording; an end before
    // the position is a jump back, shown as a seek's is. With nothing left it stays paused at 0.
    if (p.position > last) {
        p.position = last;
        p.seekPending = true;
    }
    if (p.position >= last) p.paused = true;
    p.noteText = std::string(tr("Replaying the part before the damage:")) + " " + describe(why);
    std::fprintf(stderr, "%s: %s\n", p.info.path.c_str(), p.noteText.c_str());
}

// Reads the file bytes of piece `chunk` into `bytes`. The result says why they are not the bytes the
// check took the piece's fingerprint of (no text when they are): the file cut short, or changed.
Reason readPieceBytes(uint64_t chunk, std::vector<uint8_t>& bytes) {
    ReplayPlayer& p = g_player;
    const uint64_t first = chunk * p.chunkSamples;
    const size_t want = size_t(pieceLength(chunk));
    bytes.resize(want * kRecordingSampleBytes);
    size_t got = 0;
    if (std::fseek(p.file.get(), long(kRecordingHeaderBytes + kRecordingSampleBytes * first), SEEK_SET) == 0)
        got = std::fread(bytes.data(), kRecordingSampleBytes, want, p.file.get());
    if (got != want) return {"the file cannot be read"};
    if (fingerprintBytes(bytes.data(), bytes.size()) != p.chunkPrint[size_t(chunk)])
        return {"the file changed at sample", int64_t(first)};
    return {};
}

// True when the file's header still reads with the checked header's fingerprint.
bool headerAsChecked() {
    std::FILE* file = g_player.file.get();
    RecordingHeader header;
    uint32_t count = 0;
    return std::fseek(file, 0, SEEK_SET) == 0 && readRecordingHeader(file, header, count) &&
           headerFingerprint(header) == g_player.headerPrint;
}

// The cache slot for piece `chunk`, emptied: the one holding it, else an empty one, else the one used
// longest ago.
CachedChunk& slotFor(uint64_t chunk) {
    ReplayPlayer& p = g_player;
    CachedChunk* slot = &p.cache[0];
    for (CachedChunk& c : p.cache) {
        if (c.chunk == int64_t(chunk)) {
            slot = &c;
            break;
        }
        const bool emptier = (c.chunk < 0) != (slot->chunk < 0);
        if (emptier ? c.chunk < 0 : c.lastUse < slot->lastUse) slot = &c;
    }
    slot->chunk = -1;
    slot->samples.clear();
    return *slot;
}

// Reads piece `chunk` into `slot`, which keeps it only when its bytes are the checked ones; the result
// says why they are not (no text when they are). The samples are checked again as well, so that even
// bytes that matched the fingerprint by chance could not give infinities or NaN.
Reason readPiece(uint64_t chunk, CachedChunk& slot) {
    ReplayPlayer& p = g_player;
    std::vector<uint8_t> bytes;
    const Reason why = readPieceBytes(chunk, bytes);
    if (why.text) return why;
    const size_t count = bytes.size() / kRecordingSampleBytes;
    slot.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        RecordingSample& s = slot.samples[i];
        decodeRecordingSample(bytes.data() + i * kRecordingSampleBytes, s);
        if (!isPlausibleSample(s) || (i > 0 && s.time < slot.samples[i - 1].time)) {
            slot.samples.clear();
            return {"the file changed at sample", int64_t(chunk * p.chunkSamples)};
        }
    }
    slot.chunk = int64_t(chunk);
    slot.lastUse = ++p.useClock;
    return {};
}

// Piece `found` no longer reads as checked, for `why`. The recording ends once, before the piece where
// the change begins, so nothing of what was written into the file is replayed: before sample 0 when
// the header changed too (another recording copied over this one), else before the first piece that
// no longer reads as checked. A file written over or cut from some point on is changed in every piece
// from there to `found`, so halving the pieces before it finds the first changed one in a few piece
// reads (about 13 for the longest recording). Playback would otherwise meet the changed pieces one at
// a time, each with a cut and a note of its own.
void fileChanged(uint64_t found, Reason why) {
    uint64_t changed = found;  // the first piece known to be changed
    if (!headerAsChecked()) {
        changed = 0;
        why = {"the file changed at sample", 0};
    }
    std::vector<uint8_t> bytes;
    uint64_t unchanged = 0;  // pieces before this one read as checked
    while (unchanged < changed) {
        const uint64_t middle = unchanged + (changed - unchanged) / 2;
        const Reason probe = readPieceBytes(middle, bytes);
        if (!probe.text) {
            unchanged = middle + 1;
        } else {
            changed = middle;
            why = probe;
        }
    }
    endRecordingAt(changed, why);
}

// The samples of one piece, read from the file when not kept and used only when its bytes are the
// checked ones; null when they are not, after which the recording ends before the first changed piece.
const CachedChunk* chunkAt(uint64_t chunk) {
    ReplayPlayer& p = g_player;
    const uint64_t first = chunk * p.chunkSamples;
    if (first >= p.count || !p.file) return nullptr;
    for (CachedChunk& c : p.cache) {
        if (c.chunk == int64_t(chunk)) {
            c.lastUse = ++p.useClock;
            return &c;
        }
    }
    CachedChunk& slot = slotFor(chunk);
    const Reason why = readPiece(chunk, slot);
    if (!why.text) return &slot;
    fileChanged(chunk, why);
    return nullptr;
}

// A copy of sample `index`; false when it cannot be read (the recording then ends before it).
bool sampleAt(uint64_t index, RecordingSample& out) {
    const CachedChunk* c = chunkAt(index / g_player.chunkSamples);
    const uint64_t within = index % g_player.chunkSamples;
    if (!c || within >= c->samples.size()) return false;
    out = c->samples[size_t(within)];
    return true;
}

// The earlier and later samples around `position` (s): those at k - 1 and k for the first sample k
// later than it (samples 0 and 0 before the first, the last two from the end on). False when the file
// failed to give them; the recording is then shorter, and asking again finds them in what is left.
bool segmentAt(double position, RecordingSample& a, RecordingSample& b, uint64_t& aIndex) {
    ReplayPlayer& p = g_player;
    const uint64_t n = p.count;
    if (n < 2) return false;
    // Pieces whose first sample is not later than the position; the upper bound lies in the last of
    // them or is the next piece's first sample, as times do not go back.
    const size_t before = size_t(std::upper_bound(p.chunkFirst.begin(), p.chunkFirst.end(), position) -
                                 p.chunkFirst.begin());
    uint64_t k = 0;
    if (before > 0) {
        const CachedChunk* c = chunkAt(before - 1);
        if (!c) return false;
        const auto upper = std::upper_bound(c->samples.begin(), c->samples.end(), position,
                                            [](double pos, const RecordingSample& s) { return pos < s.time; });
        k = uint64_t(before - 1) * p.chunkSamples + uint64_t(upper - c->samples.begin());
    }
    uint64_t bIndex;
    if (k == 0) aIndex = bIndex = 0;
    else if (k >= n) {
        aIndex = n - 2;
        bIndex = n - 1;
    } else {
        aIndex = k - 1;
        bIndex = k;
    }
    return sampleAt(aIndex, a) && sampleAt(bIndex, b);
}

}  // namespace

bool loadReplay(const std::string& path, RecordingInfo& out) {
    unloadReplay();
    g_player.errorText.clear();
    g_player.noteText.clear();
    CheckJob job;
    job.path = path;
    job.chunkSamples = g_player.nextChunkSamples;
    checkRecording(job);
    return install(job, out);
}

void beginReplayLoad(const std::string& path) {
    unloadReplay();
    g_player.errorText.clear();
    g_player.noteText.clear();
    const std::shared_ptr<CheckJob> job = std::make_shared<CheckJob>();
    job->path = path;
    job->chunkSamples = g_player.nextChunkSamples;
    job->hook = std::move(g_player.checkHook);
    g_player.checkHook = nullptr;
    g_check.job = job;
    try {
        g_check.worker = std::thread([job] {
            checkRecording(*job);
            job->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the check runs here instead, slow but right.
        checkRecording(*job);
        job->done.store(true, std::memory_order_release);
    }
}

ReplayLoadState pollReplayLoad(RecordingInfo& out) {
    if (!g_check.job) return ReplayLoadState::Idle;
    if (!g_check.job->done.load(std::memory_order_acquire)) return ReplayLoadState::Checking;
    if (g_check.worker.joinable()) g_check.worker.join();
    const std::shared_ptr<CheckJob> job = std::move(g_check.job);
    return install(*job, out) ? ReplayLoadState::Loaded : ReplayLoadState::Refused;
}

bool isReplayLoading() { return g_check.job != nullptr; }

float replayLoadProgress() {
    if (!g_check.job) return 0.0f;
    const uint64_t total = g_check.job->total.load(std::memory_order_relaxed);
    const uint64_t checked = g_check.job->checked.load(std::memory_order_relaxed);
    return total == 0 ? 0.0f : std::min(1.0f, float(double(checked) / double(total)));
}

bool waitForReplayCheck(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (g_check.job && !g_check.job->done.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void startReplayPlayback() {
    if (g_player.mode != ReplayMode::Loaded) return;
    g_player.mode = ReplayMode::Playing;
    g_player.seekPending = true;
}

bool stepReplay(HeliState& heli, InputState& input, float dt) {
    ReplayPlayer& p = g_player;
    if (p.mode != ReplayMode::Playing || p.count < 2) return false;

    const float last = lastSampleTime();
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;  // a broken step must not lose the position
    if (!p.paused) {
        p.position += double(dt) * double(p.speed);
        if (p.position >= last) {
            p.position = last;
            p.paused = true;
        }
    }

    // A piece that no longer reads as checked shortens the recording; what is left is asked again.
    RecordingSample a;
    RecordingSample b;
    uint64_t aIndex = 0;
    bool found = false;
    for (int attempt = 0; attempt < 3 && !found && p.count >= 2; ++attempt) found = segmentAt(p.position, a, b, aIndex);
    if (!found) return false;

    double blend = 0.0;
    if (b.time > a.time) blend = std::clamp((p.position - a.time) / (double(b.time) - a.time), 0.0, 1.0);
    const float t = (b.flags & SampleFlags::Jump) ? 0.0f : float(blend);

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
    const float since = float(p.position - a.time);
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
    g_check.abandon();
    ReplayPlayer& p = g_player;
    p.mode = ReplayMode::None;
    p.file.reset();
    p.count = 0;
    std::vector<float>().swap(p.chunkFirst);
    std::vector<float>().swap(p.chunkLast);
    std::vector<uint64_t>().swap(p.chunkPrint);
    for (CachedChunk& c : p.cache) {
        c.chunk = -1;
        std::vector<RecordingSample>().swap(c.samples);
    }
    std::vector<float>().swap(p.crashTimes);
}

ReplayMode replayMode() { return g_player.mode; }

const RecordingInfo& replayInfo() { return g_player.info; }

float replayPosition() { return float(g_player.position); }

float replayDuration() { return lastSampleTime(); }

bool isReplayPaused() { return g_player.paused; }

float replaySpeed() { return g_player.speed; }

const std::vector<float>& replayCrashTimes() { return g_player.crashTimes; }

std::string replayError() { return g_player.errorText; }

std::string replayNote() { return g_player.noteText; }

void seekReplay(float seconds) {
    ReplayPlayer& p = g_player;
    if (p.count == 0) p.position = 0.0;
    else p.position = std::min<double>(lastSampleTime(), std::max(0.0f, seconds));
    p.seekPending = true;
}

void setReplayPaused(bool paused) {
    if (!paused && g_player.position >= replayDuration()) seekReplay(0.0f);
    // Fewer than 2 samples left (a file changed from its start since the check) give nothing to play.
    g_player.paused = paused || (g_player.mode != ReplayMode::None && g_player.count < 2);
}

void setReplaySpeed(float speed) {
    // Written so that a NaN gives the slowest speed instead of a NaN position.
    g_player.speed = !(speed >= kMinSpeed) ? kMinSpeed : (speed > kMaxSpeed ? kMaxSpeed : speed);
}

void resetReplayPlayerForTests() {
    g_check.abandon();
    g_player = ReplayPlayer{};
}

void setReplayChunkSamplesForTests(uint32_t samples) { g_player.nextChunkSamples = std::max<uint32_t>(1, samples); }

void setReplayCheckHookForTests(ReplayCheckHook hook) { g_player.checkHook = std::move(hook); }
