#pragma once
// Replay player: checks a whole recording file once and, while playing, reads its samples from the file
// on demand and writes an interpolated pose, rotor state, flags, wreck parts and sticks into the
// helicopter and stick records in place of the simulation. Module state, main thread only; the check of
// a recording opened with beginReplayLoad runs on a worker thread of the module. The accessors and
// controls work in every mode.
//
// The check keeps a fingerprint (a 64-bit hash) of the header and of each piece's file bytes; playback
// uses a piece only while it reads whole with its fingerprint, so a file changed since its check is
// never replayed as the one checked (see replayNote).
//
// Memory is bounded whatever the file's length: a few pieces of kReplayChunkSamples samples, two times
// and a fingerprint per piece (16 bytes: an index for seeking by time and for finding changes) and at
// most kMaxReplayCrashMarks crash times; about 1.6 MB for the longest recording (kMaxRecordingSamples
// samples, about 8,400 pieces).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "replay/RecordingInfo.h"

struct HeliState;
struct InputState;

// Samples per piece of the file that the player reads, checks and keeps (about 17 s at 60 Hz).
inline constexpr uint32_t kReplayChunkSamples = 1024;
// Pieces kept in memory at once.
inline constexpr uint32_t kReplayCachedChunks = 4;
// Most crash marks a recording gives: at most one per 1/kMaxReplayCrashMarks of its samples, the
// first there, so marks spread over the whole timeline (finer than its pixels).
inline constexpr uint32_t kMaxReplayCrashMarks = 2048;

// Player mode.
enum class ReplayMode : int32_t {
    None = 0,     // nothing loaded
    Loaded = 1,   // a recording waits for its airfield and model
    Playing = 2,  // the recording drives the helicopter
};

// Loads a recording (a regular file, at least 2 samples, every number finite and in range, times not
// going back), checking the whole file on the calling thread; on success the mode is Loaded and `out`
// describes it. A damaged sample ends the recording there: the samples before it load, and
// replayNote() says what was left out. Unloads first, so a failure leaves nothing loaded and `out`
// untouched; replayError() then says why ("Can't load <path>: the file cannot be opened" for a path
// that is not a regular file). For tools and tests: the program's window uses beginReplayLoad.
bool loadReplay(const std::string& path, RecordingInfo& out);

// Where a recording opened with beginReplayLoad stands.
enum class ReplayLoadState : int32_t {
    Idle = 0,      // no check waits to be taken (none begun, taken, or abandoned)
    Checking = 1,  // the worker reads the file
    Loaded = 2,    // taken just now: the mode is Loaded
    Refused = 3,   // taken just now: nothing is loaded, replayError() says why
};
// Unloads, then checks the recording on a worker thread as loadReplay would; the mode stays None
// until pollReplayLoad takes the outcome.
void beginReplayLoad(const std::string& path);
// While the check runs: Checking. When it has ended: takes its outcome once, as loadReplay would give
// it (Loaded, with `out` describing the recording, or Refused, with `out` untouched); Idle after that.
ReplayLoadState pollReplayLoad(RecordingInfo& out);
// True from beginReplayLoad until pollReplayLoad has taken the outcome (or an unload abandoned it).
bool isReplayLoading();
// Share of the file that the running check has read, 0..1; 0 without one.
float replayLoadProgress();
// Waits up to `timeoutMs` for the running check to end, without taking its outcome; true when none runs
// any more (a check abandoned and left to end on its own does not count). For tools and tests: the frame
// loop polls instead.
bool waitForReplayCheck(int timeoutMs);
// Loaded becomes Playing with a jump pending; any other mode is left as it is.
void startReplayPlayback();
// One pass of playback (dt in seconds); true when the shown flight jumped (the camera should snap):
// after a load, start, seek or restart, on entering a recorded jump, or when the file, changed since
// its check, ended the recording before the position. Writes nothing and returns false unless Playing
// with at least 2 samples.
bool stepReplay(HeliState& heli, InputState& input, float dt);
// Ends the replay: a running check is abandoned (its worker stops before its next piece of the file;
// one still busy after about a second, blocked in a slow read, is left to end on its own and its
// outcome is dropped), mode None, the file closed, the kept samples and crash times dropped; the info
// is kept. Returns within about a second whatever the medium does.
void unloadReplay();

// The current mode.
ReplayMode replayMode();
// The loaded (or last loaded) recording; its duration and sample count shrink when playback ends the
// recording early.
const RecordingInfo& replayInfo();
// Playback position, seconds on the samples' time scale (kept in double precision inside).
float replayPosition();
// Time of the last sample in seconds; 0 when nothing is loaded.
float replayDuration();
// True while the position does not advance.
bool isReplayPaused();
// Playback speed factor, 0.1..8.
float replaySpeed();
// Times (s) at which the recorded helicopter crashed, in order.
const std::vector<float>& replayCrashTimes();
// Why the last loadReplay failed; empty after a successful one.
std::string replayError();
// What the last load left out ("Replaying the part before the damage: ..."), or where playback had to
// end the recording because the file no longer read as it was checked (once for each change found):
// at the first sample of the piece where the change begins, or at sample 0 when the header changed as
// well (another recording copied over this one), so nothing written into the file since is replayed.
// Empty when neither. A recording ended at sample 0 stays Playing with nothing left: paused at 0 with
// duration 0, stepReplay writing nothing (the last pose shown stays), the info still the checked
// header's, until unloadReplay.
std::string replayNote();

// Moves the position to `seconds`, limited to the recording; the next step reports a jump.
void seekReplay(float seconds);
// Pauses or resumes; resuming at the end starts again from 0. A recording with fewer than 2 samples
// left (see replayNote) stays paused.
void setReplayPaused(bool paused);
// Sets the speed, limited to 0.1..8.
void setReplaySpeed(float speed);

// Returns the player to its start-up state (abandoning a running check as unloadReplay does). For tests.
void resetReplayPlayerForTests();
// Samples per piece for the loads that follow (at least 1; the start-up value is kReplayChunkSamples),
// so small recordings cross pieces. For tests.
void setReplayChunkSamplesForTests(uint32_t samples);
// Called on the worker after each piece it checked, with the samples checked so far and the flag
// that asks the check to stop; it may wait. A check abandoned while its hook waits is left to end on
// its own, so the hook must own what it uses (no references to a test's locals). Taken by the next
// beginReplayLoad; empty for none. For tests.
using ReplayCheckHook = std::function<void(uint64_t checked, const std::atomic<bool>& stopRequested)>;
void setReplayCheckHookForTests(ReplayCheckHook hook);
