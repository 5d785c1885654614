// CPU time of the multiplayer windows in one user-interface frame while connected with seven remote
// pilots: the pilot list overlay, the server-airfield step, the Server Browser (with a listed server)
// and the Chat window (with a full log), built by the library without the device. A second thread
// feeds the game client's datagram handler as its worker would: the pilots' states at 60 Hz each, or
// a flood of 10,000 datagrams per second. The cost is the library's, on the main thread, and only
// while the windows are open.
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/Settings.h"
#include "net/game_client.h"
#include "net/game_protocol.h"
#include "net/server_browser.h"
#include "render/HelloTriangleApplication.h"
#include "sim/CameraState.h"
#include "ui/multiplayer_windows_logic.h"
#include "ui/ui_frame.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPilots = 7;

template <std::size_t N>
void dispatch(const std::array<uint8_t, N>& d) {
    dispatchGameDatagram(d.data(), d.size());
}

// Stands in for the game client's worker: welcome, the pilots' names, chat, then states.
class Feeder {
public:
    explicit Feeder(int datagramsPerSecond) : rate_(datagramsPerSecond) {
        dispatch(encodeWelcome(1, "base"));
        for (uint32_t id = 2; id < 2 + kPilots; ++id) dispatch(encodePeerInfo(id, "Pilot " + std::to_string(id), "raw-700"));
        for (int i = 0; i < int(kMaxChatLines); ++i)
            dispatch(encodeChat(GameMessageType::PeerChat, 2 + i % kPilots, "a chat line of ordinary length " + std::to_string(i)));
        thread_ = std::thread([this] { run(); });
    }
    ~Feeder() {
        stop_ = true;
        thread_.join();
    }

private:
    void run() {
        uint32_t seq = 1;
        double owed = 0.0;
        auto next = Clock::now();
        while (!stop_) {
            owed += rate_ / 1000.0;
            for (; owed >= 1.0; owed -= 1.0) {
                PilotStateMessage s;
                s.pilotId = 2 + seq % kPilots;
                s.sequence = seq / kPilots + 1;
                s.position[0] = float(seq % 1000);
                s.yaw = 0.001f * float(seq % 6000);
                s.mainRotorRpm = 2000.0f;
                s.spoolUp = 1.0f;
                ++seq;
                dispatch(encodePilotState(GameMessageType::PeerState, s));
            }
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
    }
    int rate_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void windowsFrame(benchmark::State& state, int datagramsPerSecond, bool chatOpen = true) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1920, 1080);
    addUiFonts(*io.Fonts, {}, kUiBaseFontSize);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    applyUiStyle(ImGui::GetStyle(), 1.0f);
    resetUiWindowState();
    resetUiFrameState();
    resetMultiplayerWindowsState();

    Settings settings;
    settings.airfield = "base";
    settings.master_server = "127.0.0.1";
    settings.master_port = 1;  // refused at once: the browser shows its error line
    CameraState camera;
    app.settings = &settings;
    app.cameraState = &camera;
    app.uiHandOver.scale = 1.0f;
    uiFrameState().showServerBrowserWindow = true;
    uiFrameState().showChatWindow = chatOpen;
    ServerEntry listed;
    listed.name = "Listed";
    listed.host = "127.0.0.1";
    listed.port = 27501;
    listed.maxPlayers = 8;
    listed.map = "base";
    multiplayerWindowsState().shownServers.assign(8, listed);

    {
        Feeder feeder(datagramsPerSecond);
        std::vector<RemotePilot> pilots;
        const auto until = Clock::now() + std::chrono::seconds(2);
        while (pilots.size() < kPilots && Clock::now() < until) snapshotRemotePilots(pilots);
        if (pilots.size() != kPilots) state.SkipWithError("seven pilots not seen");
        for (auto _ : state) {
            io.DeltaTime = 1.0f / 60.0f;
            ImGui::NewFrame();
            clearBackdropRects();
            app.drawPilotListOverlay();
            app.followServerAirfield();
            app.drawServerBrowserWindow();
            app.drawChatWindow();
            ImGui::Render();
            benchmark::DoNotOptimize(ImGui::GetDrawData());
        }
        state.counters["pilots"] = double(pilots.size());
    }
    disconnectGameServer();
    resetServerListForTests();
    app.settings = nullptr;
    app.cameraState = nullptr;
    resetMultiplayerWindowsState();
    resetUiWindowState();
    ImGui::DestroyContext();
}

void BM_MultiplayerWindows_SevenPilots60Hz(benchmark::State& state) { windowsFrame(state, kPilots * 60); }
BENCHMARK(BM_MultiplayerWindows_SevenPilots60Hz)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

void BM_MultiplayerWindows_SevenPilotsFlood10k(benchmark::State& state) { windowsFrame(state, 10000); }
BENCHMARK(BM_MultiplayerWindows_SevenPilotsFlood10k)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

// The same with the Chat window closed (its 200 wrapped log lines are most of the cost).
void BM_MultiplayerWindows_NoChat_Flood10k(benchmark::State& state) { windowsFrame(state, 10000, false); }
BENCHMARK(BM_MultiplayerWindows_NoChat_Flood10k)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
