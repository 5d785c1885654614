// halvex-test-netpeer: the stand-in game and master servers as a program, for end-to-end runs.
// Loopback only; it prints the port it serves on and ends by itself after --seconds.
//   halvex-test-netpeer game [--port N] [--password P] [--airfield A] [--seconds S]
//                            [--fly MODEL] [--chat TEXT]
//     --fly: a scripted pilot "Scripted" (id 900) circles at 30 Hz; --chat: it says TEXT every 5 s.
//     Prints "game: join from NAME with model M", "game: chat TEXT" and "game: pilot states arriving"
//     as the client's datagrams arrive, and once a second after each join,
//     "game: S s after join J, N pilot states" (joins and states counted from the start). Without
//     --fly and --chat it sends a lone pilot nothing but the answer to its join.
//   halvex-test-netpeer master [--port N] [--mode answer|silent|drip|flood|close] [--seconds S]
//                              [--answer TEXT] [--game-port N]
//     --game-port: answers "1\nTest Server;127.0.0.1;N;1;8;field;L\n" (L is 1 with --locked).
#include "net/game_protocol.h"

#include "support/test_game_server.h"
#include "support/test_master_server.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

using namespace halvex::test;
using Clock = std::chrono::steady_clock;

namespace {

std::map<std::string, std::string> parseOptions(int argc, char** argv) {
    std::map<std::string, std::string> o;
    for (int i = 2; i < argc; ++i) {
        std::string key = argv[i];
        if (key.rfind("--", 0) != 0) continue;
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
            o[key] = argv[++i];
        else
            o[key] = std::string(1, '1');
    }
    return o;
}

std::string value(const std::map<std::string, std::string>& o, const std::string& key, const std::string& fallback) {
    auto it = o.find(key);
    return it == o.end() ? fallback : it->second;
}

int number(const std::map<std::string, std::string>& o, const std::string& key, int fallback, int lo, int hi) {
    const int v = std::atoi(value(o, key, std::to_string(fallback)).c_str());
    return v < lo ? lo : v > hi ? hi : v;
}

int runGame(const std::map<std::string, std::string>& o) {
    TestGameServer::Options options;
    options.password = value(o, "--password", "");
    options.airfield = value(o, "--airfield", "field");
    options.maxLifetimeMs = number(o, "--seconds", 60, 1, 3600) * 1000;
    options.port = static_cast<uint16_t>(number(o, "--port", 0, 0, 65535));
    TestGameServer server(options);
    if (server.port() == 0) {
        std::fprintf(stderr, "game server: cannot bind\n");
        return 1;
    }
    std::printf("game-server port %u\n", server.port());
    std::fflush(stdout);
    const std::string model = value(o, "--fly", "");
    const std::string chat = value(o, "--chat", "");
    const auto start = Clock::now();
    uint32_t seq = 1;
    auto lastInfo = start - std::chrono::seconds(10);
    auto lastChat = start;
    int joinsSeen = 0;
    int chatsSeen = 0;
    bool statesSeen = false;
    Clock::time_point joinedAt;
    int joinsTimed = 0;
    long secondsReported = -1;
    while (!server.finished()) {
        const auto now = Clock::now();
        // What the client sent, as lines an end-to-end script can wait for (never the password).
        for (; joinsSeen < server.received(GameMessageType::Join); ++joinsSeen) {
            const std::string d = server.lastReceived(GameMessageType::Join);
            JoinMessage join;
            if (decodeJoin(reinterpret_cast<const uint8_t*>(d.data()), d.size(), join))
                std::printf("game: join from %s with model %s\n", join.pilotName.c_str(), join.model.c_str());
        }
        for (; chatsSeen < server.received(GameMessageType::Chat); ++chatsSeen) {
            const std::string d = server.lastReceived(GameMessageType::Chat);
            uint32_t id = 0;
            std::string text;
            if (decodeChat(reinterpret_cast<const uint8_t*>(d.data()), d.size(), id, text))
                std::printf("game: chat %s\n", text.c_str());
        }
        const int states = server.received(GameMessageType::PilotState);
        if (!statesSeen && states > 0) {
            statesSeen = true;
            std::printf("game: pilot states arriving\n");
        }
        if (joinsTimed < joinsSeen) {
            joinsTimed = joinsSeen;
            joinedAt = now;
            secondsReported = -1;
        }
        if (joinsTimed > 0) {
            const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - joinedAt).count());
            if (seconds != secondsReported) {
                secondsReported = seconds;
                std::printf("game: %ld s after join %d, %d pilot states\n", seconds, joinsTimed, states);
            }
        }
        std::fflush(stdout);
        if (!model.empty()) {
            if (now - lastInfo >= std::chrono::seconds(1)) {
                const auto info = encodePeerInfo(900, "Scripted", model);
                server.sendToClients(bytesOf(info.data(), info.size()));
                lastInfo = now;
            }
            const float t = std::chrono::duration<float>(now - start).count();
            PilotStateMessage s;
            s.pilotId = 900;
            s.sequence = seq++;
            s.position[0] = 20.0f * std::cos(0.5f * t);
            s.position[1] = 10.0f;
            s.position[2] = 20.0f * std::sin(0.5f * t);
            s.yaw = -0.5f * t;
            s.mainRotorRpm = 1800.0f;
            s.tailRotorRpm = 8000.0f;
            s.spoolUp = 1.0f;
            const auto d = encodePilotState(GameMessageType::PeerState, s);
            server.sendToClients(bytesOf(d.data(), d.size()));
        }
        if (!chat.empty() && now - lastChat >= std::chrono::seconds(5)) {
            const auto c = encodeChat(GameMessageType::PeerChat, 900, chat);
            server.sendToClients(bytesOf(c.data(), c.size()));
            lastChat = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    return 0;
}

int runMaster(const std::map<std::string, std::string>& o) {
    TestMasterServer::Options options;
    const std::string mode = value(o, "--mode", "answer");
    if (mode == "silent") options.behaviour = TestMasterServer::Behaviour::Silent;
    else if (mode == "drip") options.behaviour = TestMasterServer::Behaviour::Drip;
    else if (mode == "flood") options.behaviour = TestMasterServer::Behaviour::Flood;
    else if (mode == "close") options.behaviour = TestMasterServer::Behaviour::CloseAtOnce;
    options.maxLifetimeMs = number(o, "--seconds", 60, 1, 3600) * 1000;
    options.port = static_cast<uint16_t>(number(o, "--port", 0, 0, 65535));
    options.answer = value(o, "--answer", "");
    if (o.count("--game-port"))
        options.answer = "1\nTest Server;127.0.0.1;" + std::to_string(number(o, "--game-port", 0, 0, 65535)) +
                         ";1;8;field;" + (o.count("--locked") ? "1" : "0") + "\n";
    TestMasterServer server(options);
    if (server.port() == 0) {
        std::fprintf(stderr, "master server: cannot bind\n");
        return 1;
    }
    std::printf("master-server port %u\n", server.port());
    std::fflush(stdout);
    while (!server.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const auto options = parseOptions(argc, argv);
    if (what == "game") return runGame(options);
    if (what == "master") return runMaster(options);
    std::fprintf(stderr, "usage: halvex-test-netpeer game|master [options]\n");
    return 2;
}
