// Screen sharing keeps its target and the frame hand-off; no encoder or sender exists, so `active`
// is never set and a start only reports that streaming is not available.
#include "capture/screen_share.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/localisation.h"

namespace {

struct ScreenShareModule {
    std::mutex mutex;                // guards status, lastFrameSlotNs and the buffer swap
    std::condition_variable wake;    // wakes a sender when a frame is ready
    ScreenShareRequest request;      // the last request
    std::string status = "Off";
    std::atomic<bool> active{false};
    std::atomic<bool> stopRequested{false};
    std::thread sender;              // never started in this build
    int64_t lastFrameSlotNs = 0;     // steady clock, nanoseconds
    std::vector<uint8_t> back;
    std::vector<uint8_t> front;
};

ScreenShareModule& module() {
    static ScreenShareModule m;
    return m;
}

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool isH264Available() { return false; }

bool isScreenShareActive() { return module().active.load(); }

bool screenShareFrameDue() {
    ScreenShareModule& m = module();
    if (!m.active.load()) return false;
    std::lock_guard<std::mutex> lock(m.mutex);
    const int fps = m.request.fps > 0 ? m.request.fps : 30;
    const int64_t intervalNs = int64_t(1000000 / fps) * 1000;
    const int64_t now = steadyNowNs();
    if (now - m.lastFrameSlotNs < intervalNs) return false;
    // A stall of two intervals or more restarts the schedule instead of bursting frames.
    if (now - m.lastFrameSlotNs < 2 * intervalNs) m.lastFrameSlotNs += intervalNs;
    else m.lastFrameSlotNs = now;
    return true;
}

std::string screenShareStatus() {
    ScreenShareModule& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.status;
}

void submitScreenShareFrame(int width, int height, const void* pixels, int rowStride, bool) {
    ScreenShareModule& m = module();
    if (!m.active.load() || !pixels || width < 1 || height < 1 || int64_t(rowStride) < 4 * int64_t(width)) return;
    const size_t rowBytes = size_t(width) * 4;
    m.back.resize(rowBytes * size_t(height));
    const auto* src = static_cast<const uint8_t*>(pixels);
    if (size_t(rowStride) == rowBytes) {
        std::memcpy(m.back.data(), src, m.back.size());
    } else {
        for (int y = 0; y < height; ++y)
            std::memcpy(m.back.data() + rowBytes * size_t(y), src + size_t(rowStride) * size_t(y), rowBytes);
    }
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.back.swap(m.front);
    }
    m.wake.notify_one();
}

void stopScreenShare() {
    ScreenShareModule& m = module();
    if (m.sender.joinable()) {
        m.stopRequested.store(true);
        m.wake.notify_all();
        m.sender.join();
    }
    m.active.store(false);
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.status.rfind("Error:", 0) != 0) m.status = tr("Off");
}

bool parseStreamTarget(const std::string& text, std::string& host, uint32_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    // atoi's reading (leading blanks, sign, digits, rest ignored), without its overflow.
    long value = std::strtol(text.c_str() + colon + 1, nullptr, 10);
    value = std::clamp(value, long(INT32_MIN), long(INT32_MAX));
    port = uint32_t(int32_t(value));
    return value >= 1 && value <= 65535;
}

int startScreenShare(const ScreenShareRequest& request) {
    stopScreenShare();
    ScreenShareModule& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.request = request;
    m.status = tr("Not available in the Windows build");
    return 0;
}

void resetScreenShare() {
    stopScreenShare();
    ScreenShareModule& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.request = ScreenShareRequest{};
    m.status = "Off";
    m.stopRequested.store(false);
    m.lastFrameSlotNs = 0;
    m.back.clear();
    m.front.clear();
}
