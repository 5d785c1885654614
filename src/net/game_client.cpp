#include "net/game_client.h"

#include "app/localisation.h"
#include "arch/net_socket.h"
#include "arch/platform.h"
#include "net/PilotTrack.h"
#include "net/game_protocol.h"
#include "net/net_resolve.h"
#include "net/pilot_smoothing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The module's whole state. The worker is joined before the state is reset or a new worker starts.
struct GameClient {
    std::atomic<int> state{GameConnectionState::Disconnected};
    std::atomic<uint32_t> ownId{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> networkStarted{false};

    std::mutex socketMutex;  // guards socket; never held together with dataMutex
    NetSocket socket = kNoSocket;
    // The error code of a send on the main thread that the server refused, 0 while none was. The
    // socket reports a refusal once, to whichever call comes first, so the worker learns of it here.
    std::atomic<int> refusedSendError{0};
    std::atomic<GameClientWaitHook> waitHook{nullptr};
    std::atomic<GameClientSocketErrorHook> errorHook{nullptr};
    std::atomic<GameClientSendFaultHook> sendFaultHook{nullptr};

    // A run of host or network unreachable answers while connected. They come to sends on the main
    // thread and to receives on the worker, datagrams only to the worker; both threads keep the
    // outage in time order here.
    struct Outage {
        bool running = false;
        int64_t startMs = 0;       // the first answer's time (steady clock)
        int64_t lastAnswerMs = 0;  // the latest answer's time
        int failedCode = 0;        // the code of the answer that came kUnreachableOutageMs after the start
    };
    std::mutex outageMutex;  // guards outage; held for a few instructions, never with dataMutex
    Outage outage;

    std::thread worker;

    std::mutex dataMutex;
    std::string airfield;
    std::string error;
    std::string ownName;
    std::deque<ChatLine> chat;
    PilotTable pilots;
    WaitingPilotInfos waitingInfos;  // names of pilots that found every track taken

    uint32_t sendSequence = 0;  // main thread only; continues across connections

    // An exit that skipped shutdownGameClient must not end in std::terminate.
    ~GameClient() {
        stop.store(true);
        if (worker.joinable()) worker.join();
        netClose(socket);
    }
};

GameClient& client() {
    static GameClient c;
    return c;
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void appendChat(GameClient& c, ChatLine line) {
    c.chat.push_back(std::move(line));
    while (c.chat.size() > kMaxChatLines) c.chat.pop_front();
}

void closeSocket(GameClient& c) {
    std::lock_guard<std::mutex> lock(c.socketMutex);
    netClose(c.socket);
}

void fail(GameClient& c, const std::string& text) {
    setGameClientError(text);
    c.state.store(GameConnectionState::Failed);
}

// The code of a failed send or receive, as the error hook (when set) gives it.
int socketErrorOf(GameClient& c, int code, bool bySend) {
    const GameClientSocketErrorHook hook = c.errorHook.load();
    return hook ? hook(code, bySend) : code;
}

// One unreachable answer, now. It starts an outage when none runs, or when the previous answer is
// kUnreachableOutageMs old (the route came back meanwhile); one that comes kUnreachableOutageMs or
// more after the start fails the connection. Allocates nothing.
void noteUnreachable(GameClient& c, int code) {
    std::lock_guard<std::mutex> lock(c.outageMutex);
    GameClient::Outage& o = c.outage;
    const int64_t now = nowMs();
    if (o.running && now - o.lastAnswerMs >= kUnreachableOutageMs) o.running = false;
    if (!o.running) {
        o.running = true;
        o.startMs = now;
    }
    o.lastAnswerMs = now;
    if (o.failedCode == 0 && now - o.startMs >= kUnreachableOutageMs) o.failedCode = code;
}

// A datagram came from the server, so the route to it works: any outage is over.
void noteDatagram(GameClient& c) {
    std::lock_guard<std::mutex> lock(c.outageMutex);
    c.outage.running = false;
}

// The code of the unreachable answer that ended an outage as lasting; 0 while none did.
int lastingOutageCode(GameClient& c) {
    std::lock_guard<std::mutex> lock(c.outageMutex);
    return c.outage.failedCode;
}

// Sends under the socket mutex when a socket is open. A refusal (the server has gone) is left for
// the worker to act on, an unreachable answer counts towards an outage; any other failure is a lost
// datagram, as UDP may lose any. Allocates nothing.
template <std::size_t N>
void sendLocked(GameClient& c, const std::array<uint8_t, N>& bytes) {
    int code = 0;
    {
        std::lock_guard<std::mutex> lock(c.socketMutex);
        if (c.socket == kNoSocket) return;
        const GameClientSendFaultHook fault = c.sendFaultHook.load();
        code = fault ? fault() : 0;
        if (code == 0) {
            if (netSend(c.socket, bytes.data(), bytes.size()) >= 0) return;
            code = netLastError();
        }
        code = socketErrorOf(c, code, true);
    }
    if (netErrorIsRefusal(code))
        c.refusedSendError.store(code);
    else if (netErrorIsUnreachable(code))
        noteUnreachable(c, code);
}

}  // namespace

void connectGameServer(const std::string& host, int port, const std::string& pilotName,
                       const std::string& password, const std::string& model) {
    disconnectGameServer();
    GameClient& c = client();
    resetGameClient();
    c.state.store(GameConnectionState::Connecting);
    c.stop.store(false);
    c.refusedSendError.store(0);
    {
        std::lock_guard<std::mutex> lock(c.outageMutex);
        c.outage = GameClient::Outage{};
    }
    try {
        c.worker = std::thread(gameClientThreadMain, host, port, pilotName, password, model);
    } catch (const std::system_error&) {
        fail(c, tr("Failed to initialize network layer"));
    }
}

void disconnectGameServer() {
    GameClient& c = client();
    if (c.state.load() == GameConnectionState::Connected) sendLocked(c, encodeLeave());
    c.stop.store(true);
    if (c.worker.joinable()) c.worker.join();
    c.state.store(GameConnectionState::Disconnected);
    resetGameClient();
}

void shutdownGameClient() {
    disconnectGameServer();
}

void resetGameClient() {
    GameClient& c = client();
    c.ownId.store(0);
    std::lock_guard<std::mutex> lock(c.dataMutex);
    c.airfield.clear();
    c.error.clear();
    c.pilots.clear();
    c.waitingInfos.clear();
    c.ownName.clear();
    c.chat.clear();
}

int gameConnectionState() {
    return client().state.load();
}

uint32_t ownPilotId() {
    return client().ownId.load();
}

std::string gameClientError() {
    GameClient& c = client();
    std::lock_guard<std::mutex> lock(c.dataMutex);
    return c.error;
}

std::string serverAirfield() {
    GameClient& c = client();
    std::lock_guard<std::mutex> lock(c.dataMutex);
    return c.airfield;
}

std::vector<ChatLine> chatLog() {
    GameClient& c = client();
    std::lock_guard<std::mutex> lock(c.dataMutex);
    return std::vector<ChatLine>(c.chat.begin(), c.chat.end());
}

void sendPilotState(const float position[3], float yaw, float pitch, float roll, float mainRpm, float tailRpm,
                    float spoolUp, bool crashed) {
    GameClient& c = client();
    if (c.state.load() != GameConnectionState::Connected) return;
    PilotStateMessage s;
    s.pilotId = c.ownId.load();
    s.sequence = c.sendSequence++;
    s.position[0] = position[0];
    s.position[1] = position[1];
    s.position[2] = position[2];
    s.yaw = yaw;
    s.pitch = pitch;
    s.roll = roll;
    s.mainRotorRpm = mainRpm;
    s.tailRotorRpm = tailRpm;
    s.spoolUp = spoolUp;
    s.crashed = crashed;
    sendLocked(c, encodePilotState(GameMessageType::PilotState, s));
}

void sendChat(const std::string& text) {
    GameClient& c = client();
    if (c.state.load() != GameConnectionState::Connected) return;
    const auto message = encodeChat(GameMessageType::Chat, c.ownId.load(), text);
    sendLocked(c, message);
    std::lock_guard<std::mutex> lock(c.dataMutex);
    appendChat(c, ChatLine{c.ownName.empty() ? std::string("Me") : c.ownName,
                           readPacketField(message.data() + 5, kChatField), chatTimestamp()});
}

void snapshotRemotePilots(std::vector<RemotePilot>& out) {
    GameClient& c = client();
    std::lock_guard<std::mutex> lock(c.dataMutex);
    snapshotPilotTable(c.pilots, nowMs(), out);
}

void dispatchGameDatagram(const uint8_t* data, std::size_t size) {
    if (!data || size == 0) return;
    GameClient& c = client();
    const uint32_t own = c.ownId.load();
    switch (data[0]) {
        case GameMessageType::Welcome: {
            uint32_t id = 0;
            std::string airfield;
            if (c.state.load() != GameConnectionState::Connecting) return;
            if (!decodeWelcome(data, size, id, airfield)) return;
            c.ownId.store(id);
            {
                std::lock_guard<std::mutex> lock(c.dataMutex);
                c.airfield = std::move(airfield);
            }
            c.state.store(GameConnectionState::Connected);
            return;
        }
        case GameMessageType::Reject: {
            uint8_t reason = 0;
            if (c.state.load() != GameConnectionState::Connecting) return;
            if (!decodeReject(data, size, reason)) return;
            setGameClientError(rejectReasonText(reason));
            c.state.store(GameConnectionState::Rejected);
            return;
        }
        case GameMessageType::PeerState: {
            PilotStateMessage s;
            if (!decodePilotState(data, size, s) || s.pilotId == own) return;
            std::lock_guard<std::mutex> lock(c.dataMutex);
            applyPeerState(c.pilots, s, nowMs(), &c.waitingInfos);
            return;
        }
        case GameMessageType::PeerInfo: {
            uint32_t id = 0;
            std::string name, model;
            if (!decodePeerInfo(data, size, id, name, model) || id == own) return;
            std::lock_guard<std::mutex> lock(c.dataMutex);
            applyPeerInfo(c.pilots, id, name, model, nowMs(), &c.waitingInfos);
            return;
        }
        case GameMessageType::PeerLeft: {
            uint32_t id = 0;
            if (!decodePeerLeft(data, size, id)) return;
            std::lock_guard<std::mutex> lock(c.dataMutex);
            removePilot(c.pilots, c.waitingInfos, id);
            return;
        }
        case GameMessageType::PeerChat: {
            uint32_t id = 0;
            std::string text;
            if (!decodeChat(data, size, id, text) || id == own) return;
            std::lock_guard<std::mutex> lock(c.dataMutex);
            auto it = c.pilots.find(id);
            std::string sender = it != c.pilots.end() ? it->second.name : std::string();
            if (it == c.pilots.end()) {
                auto waiting = c.waitingInfos.find(id);
                if (waiting != c.waitingInfos.end()) sender = waiting->second.name;
            }
            if (sender.empty()) sender = "Pilot";
            appendChat(c, ChatLine{std::move(sender), std::move(text), chatTimestamp()});
            return;
        }
        default:
            return;
    }
}

void gameClientThreadMain(std::string host, int port, std::string pilotName, std::string password,
                          std::string model) {
    GameClient& c = client();
    if (!c.networkStarted.load()) {
        if (!netStartup()) {
            fail(c, tr("Failed to initialize network layer"));
            return;
        }
        c.networkStarted.store(true);
    }

    const std::string portText = std::to_string(port);
    std::vector<NetAddress> addresses;
    std::string resolverText;
    ResolveOutcome outcome = ResolveOutcome::Failed;
    // A port outside 1..65535 cannot name a server; it fails like an unknown host.
    if (port >= 1 && port <= 65535)
        outcome = resolveAbandonable(host, portText, true, c.stop, addresses, resolverText);
    if (outcome == ResolveOutcome::Abandoned) return;
    if (outcome == ResolveOutcome::Failed || addresses.empty()) {
        fail(c, std::string(tr("Could not resolve game server address:")) + " " + host);
        return;
    }
    std::stable_partition(addresses.begin(), addresses.end(), [](const NetAddress& a) { return netIsIpv4(a); });

    NetSocket sock = kNoSocket;
    std::string lastError;
    for (const NetAddress& a : addresses) {
        NetSocket s = netOpenFor(a);
        if (s == kNoSocket) continue;
        int code = 0;
        if (netConnect(s, a, code)) {
            sock = s;
            break;
        }
        lastError = "socket error " + std::to_string(code);
        netClose(s);
    }
    if (sock == kNoSocket) {
        std::string text = std::string(tr("Could not reach game server")) + " " + host + ":" + portText;
        if (!lastError.empty()) text += " (" + lastError + ")";
        fail(c, text);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(c.socketMutex);
        c.socket = sock;
    }
    {
        std::lock_guard<std::mutex> lock(c.dataMutex);
        c.ownName = pilotName;
    }

    const auto join = encodeJoin(pilotName, password, model);
    if (netSend(sock, join.data(), join.size()) < 0) {
        fail(c, std::string(tr("Could not send to game server")) + " " + host + ":" + portText + " (" +
                    socketErrorText() + ")");
        closeSocket(c);
        return;
    }

    const int64_t t0 = nowMs();
    // A server that has exited is known only by the refusal of a datagram sent to it, reported either
    // to a send (main thread) or to the next receive here; one the network does not reach, by host or
    // network unreachable answers that last (see noteUnreachable). Silence alone proves nothing: a
    // server relays only what other pilots send. Either answer while joining is left to the join
    // time-out.
    int lostError = 0;
    uint8_t buffer[kMaxGameDatagram];
    while (!c.stop.load()) {
        if (GameClientWaitHook hook = c.waitHook.load()) hook();
        const int state = c.state.load();
        if (state == GameConnectionState::Connecting && nowMs() - t0 > kJoinTimeoutMs) {
            fail(c, tr("No response from game server (timed out)"));
            break;
        }
        if (state == GameConnectionState::Connected && lostError == 0) lostError = c.refusedSendError.load();
        if (state == GameConnectionState::Connected && lostError == 0) lostError = lastingOutageCode(c);
        if (lostError != 0) {
            fail(c, std::string(tr("Game server is no longer reachable")) + " " + host + ":" + portText +
                        " (socket error " + std::to_string(lostError) + ")");
            break;
        }
        if (!netWaitReadable(sock, 200)) continue;
        // Take what has queued up, but look at the stop flag and the time-out regularly.
        for (int i = 0; i < 64 && !c.stop.load(); ++i) {
            const long n = netRecvDatagram(sock, buffer, sizeof buffer);
            if (n == kNetWouldBlock) break;
            if (n < 0) {
                const int code = socketErrorOf(c, netLastError(), false);
                if (c.state.load() != GameConnectionState::Connected) continue;
                if (netErrorIsRefusal(code)) {
                    lostError = code;
                    break;
                }
                if (netErrorIsUnreachable(code)) noteUnreachable(c, code);
                continue;
            }
            // A connected socket takes datagrams from the server only: even one not understood came
            // over a working route.
            noteDatagram(c);
            if (n == 0 || static_cast<std::size_t>(n) > sizeof buffer) continue;
            dispatchGameDatagram(buffer, static_cast<std::size_t>(n));
        }
    }
    closeSocket(c);
}

void setGameClientError(const std::string& text) {
    GameClient& c = client();
    std::lock_guard<std::mutex> lock(c.dataMutex);
    c.error = text;
}

std::string socketErrorText() {
    return "socket error " + std::to_string(netLastError());
}

std::string chatTimestamp() {
    std::tm local{};
    char text[16] = "00:00:00";
    if (localTime(std::time(nullptr), &local)) std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

void setGameClientWaitHook(GameClientWaitHook hook) {
    client().waitHook.store(hook);
}

void setGameClientSocketErrorHook(GameClientSocketErrorHook hook) {
    client().errorHook.store(hook);
}

void setGameClientSendFaultHook(GameClientSendFaultHook hook) {
    client().sendFaultHook.store(hook);
}
