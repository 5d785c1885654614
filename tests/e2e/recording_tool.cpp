// Helper of the recording end-to-end script.
//   recording_tool radio <port> <folder> <seconds>   the pilot's radio on 127.0.0.1:<port> (stick mode 2):
//       throttle hold for 1 s, the rotor spooled up with the collective down, a climb, then about hover
//       collective until <seconds> have passed, each phase ended by what the newest recording in <folder>
//       shows; prints each phase as it starts
//   recording_tool climb <file> <world units>  loads the recording with the replay player and succeeds when
//       its highest position lies at least <world units> above its first; prints what it found
//   recording_tool region-diff <png> <png> <x0> <y0> <x1> <y1> <min>  succeeds when the mean absolute
//       difference of the two pictures' RGB in the rectangle is at least <min> (0..255); prints it
//   recording_tool write <file> <airfield> <model> <seconds>  writes a recording of a model standing
//       still on the airfield for that long
//   recording_tool write-long <file> <airfield> <model> <megabytes>  writes, quickly, a recording of that
//       size of a model hovering in a slow circle, and drops it from the page cache so a reader takes it
//       from the disk
//   recording_tool finished <file>  succeeds when the header's sample count was written (non-zero) and
//       matches the whole samples in the file, as stopping a recording leaves it; prints both
//   recording_tool close-window <window id>  asks the X window to close, as a window manager's close
//       button does (WM_DELETE_WINDOW)
//   recording_tool kill-client <window id>  has the X server drop the connection of the window's client, as
//       xkill does (or the server's end at logout)
//   recording_tool frame-and-destroy <window id>  reparents the window into a new frame window, waits 1 s,
//       then destroys the frame with the window in it, as a window manager that dies leaves the windows it
//       framed
// Exit 0 on success, 1 on a failed check, 2 on bad use or an unreadable file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "screenshot_pixels.h"
#include "replay/RecordingInfo.h"
#include "replay/recording_file.h"
#include "replay/replay_player.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/radio_test_client.h"

// Last: Xlib defines macros (None, Bool) that would change the names above.
#include <X11/Xlib.h>

namespace {

// Collective stick -1..1 as the wire value of channel 2 (the radio link doubles it, stick mode 2 maps
// the axis to the collective).
int16_t collectiveChannel(float collective) { return int16_t(std::lround(collective * 16383.0f)); }

// What the newest recording of a folder shows so far: its first height and its last sample.
struct FlightSoFar {
    bool known = false;
    float firstY = 0.0f;      // world units
    float lastY = 0.0f;       // world units
    float lastRpm = 0.0f;     // main rotor
};

FlightSoFar newestRecording(const std::string& folder) {
    namespace fs = std::filesystem;
    FlightSoFar flight;
    std::error_code failed;
    fs::path newest;
    fs::file_time_type newestTime{};
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
        if (entry.path().extension() != ".harec") continue;
        const fs::file_time_type t = entry.last_write_time(failed);
        if (failed) continue;
        if (newest.empty() || t > newestTime) {
            newest = entry.path();
            newestTime = t;
        }
    }
    if (newest.empty()) return flight;
    std::FILE* file = std::fopen(newest.c_str(), "rb");
    if (!file) return flight;
    RecordingHeader header;
    uint32_t count = 0;
    uint8_t bytes[kRecordingSampleBytes];
    RecordingSample first, last;
    // The file grows while it is read: only whole samples count.
    if (readRecordingHeader(file, header, count) && count >= 2 &&
        std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
        decodeRecordingSample(bytes, first);
        if (std::fseek(file, long(kRecordingHeaderBytes + kRecordingSampleBytes * (count - 1)), SEEK_SET) == 0 &&
            std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
            decodeRecordingSample(bytes, last);
            flight = {true, first.position[1], last.position[1], last.mainRotorRpm};
        }
    }
    std::fclose(file);
    return flight;
}

// The pilot flies by what the running recording shows, so the flight does not depend on the frame
// rate: the rotor spools up with the collective down, the model climbs until it is 2.5 m (10 world
// units) up, then holds about hover collective.
int runRadio(uint16_t port, const std::string& folder, double total) {
    halvex::test::RadioTestClient radio;
    if (!radio.connect(port, 30000)) {
        std::fprintf(stderr, "no radio server on port %u\n", unsigned(port));
        return 1;
    }
    enum Phase { Hold, Spool, Climb, Hover };
    static constexpr const char* kNames[] = {"hold", "spool", "climb", "hover"};
    static constexpr float kCollective[] = {-0.95f, -0.95f, 0.7f, 0.435f};  // vortex-nitro
    static constexpr float kHeadspeedRpm = 1600.0f;
    static constexpr float kClimbUnits = 10.0f;
    const auto start = std::chrono::steady_clock::now();
    Phase phase = Hold;
    std::printf("hold at 0.00\n");
    std::fflush(stdout);
    double lastLook = 0.0;
    for (;;) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t >= total) break;
        Phase next = phase;
        if (phase == Hold && t >= 1.0) next = Spool;
        if ((phase == Spool || phase == Climb) && t - lastLook >= 0.25) {
            lastLook = t;
            const FlightSoFar flight = newestRecording(folder);
            if (phase == Spool && flight.known && flight.lastRpm >= kHeadspeedRpm) next = Climb;
            if (phase == Climb && flight.known && flight.lastY - flight.firstY >= kClimbUnits) next = Hover;
        }
        if (next != phase) {
            phase = next;
            std::printf("%s at %.2f\n", kNames[phase], t);
            std::fflush(stdout);
        }
        int16_t channels[19] = {};
        channels[2] = collectiveChannel(kCollective[phase]);
        channels[6] = phase == Hold ? 16000 : -16000;  // switch source 0: throttle hold
        if (!radio.send(halvex::test::encodeRadioChannels(channels))) {
            std::fprintf(stderr, "radio connection lost at %.3f s\n", t);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

int checkClimb(const char* path, float minimum) {
    RecordingInfo info;
    if (!loadReplay(path, info)) return 2;  // the player says why
    startReplayPlayback();
    HeliState heli;
    InputState input;
    // Walk the recording at 60 passes per second and track the height.
    stepReplay(heli, input, 0.0f);
    const float first = heli.position.y;
    float highest = first;
    for (float t = 0.0f; t <= info.duration; t += 1.0f / 60.0f) {
        stepReplay(heli, input, 1.0f / 60.0f);
        highest = std::max(highest, heli.position.y);
    }
    std::printf("%u samples, %.2f s, %s on %s by %s; first y %.2f, highest y %.2f\n", info.sampleCount,
                double(info.duration), info.model.c_str(), info.airfield.c_str(), info.pilot.c_str(), double(first),
                double(highest));
    return highest - first >= minimum ? 0 : 1;
}

int regionDiff(const char* a, const char* b, halvex::e2e::PixelBox box, double minimum) {
    halvex::e2e::Screenshot pa, pb;
    if (!halvex::e2e::loadScreenshot(a, pa) || !halvex::e2e::loadScreenshot(b, pb) || pa.width != pb.width ||
        pa.height != pb.height) {
        std::fprintf(stderr, "cannot compare %s and %s\n", a, b);
        return 2;
    }
    box = halvex::e2e::clampBox(box, pa);
    double sum = 0.0;
    long count = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(int(pa.pixel(x, y)[c]) - int(pb.pixel(x, y)[c]));
                ++count;
            }
    const double mean = count ? sum / double(count) : 0.0;
    std::printf("mean difference %.2f\n", mean);
    return mean >= minimum ? 0 : 1;
}

// Writes the header of a recording of n samples at 60 Hz made by "E2E Pilot"; false when it cannot.
bool writeHeader(std::FILE* file, const char* airfield, const char* model, uint32_t n) {
    RecordingHeader header;
    std::memcpy(header.magic, kRecordingMagic, 8);
    header.version = kRecordingVersion;
    header.sampleRate = 60.0f;
    header.startTime = 1741369325;
    copyFixedField(header.airfield, sizeof header.airfield, airfield);
    copyFixedField(header.model, sizeof header.model, model);
    copyFixedField(header.pilot, sizeof header.pilot, "E2E Pilot");
    header.sampleCount = n;
    header.duration = float(n - 1) / 60.0f;
    uint8_t bytes[kRecordingHeaderBytes];
    encodeRecordingHeader(header, bytes);
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

int writeRecording(const char* path, const char* airfield, const char* model, float seconds) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return 2;
    const uint32_t n = uint32_t(std::max(2.0f, seconds * 60.0f));
    bool ok = writeHeader(file, airfield, model, n);
    for (uint32_t i = 0; i < n && ok; ++i) {
        RecordingSample sample;
        sample.time = float(i) / 60.0f;
        sample.attitude[3] = 1.0f;
        uint8_t out[kRecordingSampleBytes];
        encodeRecordingSample(sample, out);
        ok = std::fwrite(out, 1, sizeof out, file) == sizeof out;
    }
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : 2;
}

int writeLongRecording(const char* path, const char* airfield, const char* model, double megabytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return 2;
    const uint64_t n = std::max<uint64_t>(2, uint64_t(megabytes * 1e6) / kRecordingSampleBytes);
    if (n > kMaxRecordingSamples) {
        std::fclose(file);
        return 2;
    }
    bool ok = writeHeader(file, airfield, model, uint32_t(n));
    // Samples are made a block at a time; only their time and place change.
    constexpr uint64_t kBlock = 4096;
    std::vector<uint8_t> block(kBlock * kRecordingSampleBytes);
    RecordingSample sample;
    sample.attitude[3] = 1.0f;
    sample.mainRotorRpm = 1600.0f;
    sample.spoolUp = 1.0f;
    for (uint64_t first = 0; first < n && ok; first += kBlock) {
        const uint64_t count = std::min(kBlock, n - first);
        for (uint64_t i = 0; i < count; ++i) {
            const double t = double(first + i) / 60.0;
            sample.time = float(t);
            sample.position[0] = float(20.0 * std::cos(t * 0.2));
            sample.position[1] = 12.0f;
            sample.position[2] = float(20.0 * std::sin(t * 0.2));
            encodeRecordingSample(sample, block.data() + i * kRecordingSampleBytes);
        }
        ok = std::fwrite(block.data(), kRecordingSampleBytes, count, file) == count;
    }
    ok = std::fflush(file) == 0 && ok;
    // Written back and dropped from the cache: the program's check then reads the disk, as it would
    // for a recording made in an earlier session.
    ok = fsync(fileno(file)) == 0 && ok;
    posix_fadvise(fileno(file), 0, 0, POSIX_FADV_DONTNEED);
    ok = std::fclose(file) == 0 && ok;
    std::printf("%llu samples, %.1f s\n", (unsigned long long)n, double(n - 1) / 60.0);
    return ok ? 0 : 2;
}

int checkFinished(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return 2;
    uint8_t bytes[kRecordingHeaderBytes];
    uint64_t size = 0;
    const bool read = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes && recordingFileSize(file, size);
    std::fclose(file);
    if (!read) return 2;
    RecordingHeader header;
    decodeRecordingHeader(bytes, header);
    const uint32_t whole = wholeSamplesInFile(size);
    std::printf("header count %u, %u whole samples in the file\n", header.sampleCount, whole);
    return isRecordingHeader(header) && header.sampleCount != 0 && header.sampleCount == whole ? 0 : 1;
}

int closeWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}

int killClient(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XKillClient(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

int frameAndDestroy(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const int screen = DefaultScreen(display);
    const Window frame = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(DisplayWidth(display, screen)),
                                             unsigned(DisplayHeight(display, screen)), 0, 0, 0);
    XMapWindow(display, frame);
    XReparentWindow(display, window, frame, 0, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the client sees itself framed first
    XDestroyWindow(display, frame);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "radio") == 0)
        return runRadio(static_cast<uint16_t>(std::atoi(argv[2])), argv[3], std::atof(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "climb") == 0) return checkClimb(argv[2], float(std::atof(argv[3])));
    if (argc == 9 && std::strcmp(argv[1], "region-diff") == 0)
        return regionDiff(argv[2], argv[3],
                          {std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])},
                          std::atof(argv[8]));
    if (argc == 6 && std::strcmp(argv[1], "write") == 0)
        return writeRecording(argv[2], argv[3], argv[4], float(std::atof(argv[5])));
    if (argc == 6 && std::strcmp(argv[1], "write-long") == 0)
        return writeLongRecording(argv[2], argv[3], argv[4], std::atof(argv[5]));
    if (argc == 3 && std::strcmp(argv[1], "finished") == 0) return checkFinished(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "close-window") == 0) return closeWindow(std::strtoul(argv[2], nullptr, 0));
    if (argc == 3 && std::strcmp(argv[1], "kill-client") == 0) return killClient(std::strtoul(argv[2], nullptr, 0));
    if (argc == 3 && std::strcmp(argv[1], "frame-and-destroy") == 0)
        return frameAndDestroy(std::strtoul(argv[2], nullptr, 0));
    std::fprintf(stderr, "usage: recording_tool radio <port> <folder> <seconds> | climb <file> <world units> | "
                         "region-diff <png> <png> <x0> <y0> <x1> <y1> <min> | write <file> <airfield> <model> "
                         "<seconds> | write-long <file> <airfield> <model> <megabytes> | finished <file> | "
                         "close-window <window id> | kill-client <window id> | frame-and-destroy <window id>\n");
    return 2;
}
