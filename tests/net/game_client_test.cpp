// The game client against the stand-in game server over loopback, and its handling of received
// datagrams (also random ones) without a server.
#include "net/game_client.h"
#include "net/game_protocol.h"
#include "net/net_resolve.h"
#include "net/pilot_smoothing.h"

#include "support/test_game_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

using halvex::test::TestGameServer;
using Clock = std::chrono::steady_clock;

namespace {

template <class Pred>
bool waitUntil(Pred pred, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

template <std::size_t N>
std::string str(const std::array<uint8_t, N>& a) {
    return halvex::test::bytesOf(a.data(), a.size());
}

template <std::size_t N>
void feed(const std::array<uint8_t, N>& a) {
    dispatchGameDatagram(a.data(), a.size());
}

PilotStateMessage peerState(uint32_t id, uint32_t seq, float x) {
    PilotStateMessage s;
    s.pilotId = id;
    s.sequence = seq;
    s.position[0] = x;
    s.mainRotorRpm = 1500.0f;
    s.spoolUp = 1.0f;
    return s;
}

const float kOrigin[3] = {1.0f, 2.0f, 3.0f};

// The worker, held at the top of its loop while holdWorker is set (at most 5 s); workerTurns counts
// the turns it began while the hook was set.
std::atomic<bool> holdWorker{false};
std::atomic<bool> workerHeld{false};
std::atomic<int> workerTurns{0};
void holdingHook() {
    workerTurns.fetch_add(1);
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (holdWorker.load() && Clock::now() < end) {
        workerHeld.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    workerHeld.store(false);
}

// The platform's socket error codes (as in the client's messages): a refusal (port unreachable), a
// network with no route to it, and a host that cannot be reached (a firewall's "prohibited" answer).
constexpr int kRefusedCode = 111;
constexpr int kNetworkUnreachableCode = 101;
constexpr int kHostUnreachableCode = 113;

// The socket errors the client was told of, the last one of a send and of the worker's receive (0:
// none), each given to the client as reportedCode when that is set (0: as it came); how many there
// were and when the first one came (steady clock ticks, 0: none yet).
std::atomic<int> sendError{0};
std::atomic<int> receiveError{0};
std::atomic<int> reportedCode{0};
std::atomic<int> errorsTold{0};
std::atomic<Clock::rep> firstErrorTicks{0};
int notingErrorHook(int code, bool bySend) {
    (bySend ? sendError : receiveError).store(code);
    errorsTold.fetch_add(1);
    Clock::rep none = 0;
    firstErrorTicks.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    const int reported = reportedCode.load();
    return reported != 0 ? reported : code;
}
void forgetErrors() {
    sendError.store(0);
    receiveError.store(0);
    errorsTold.store(0);
    firstErrorTicks.store(0);
}
Clock::time_point firstErrorTime() {
    return Clock::time_point(Clock::duration(firstErrorTicks.load()));
}

// While set, every send of the main thread fails at once with this code, nothing sent.
std::atomic<int> noRouteCode{0};
int noRouteFault() {
    return noRouteCode.load();
}

// Every test leaves the client disconnected and the resolver restored.
class GameClientTest : public ::testing::Test {
protected:
    void SetUp() override { disconnectGameServer(); }
    void TearDown() override {
        holdWorker.store(false);
        noRouteCode.store(0);
        reportedCode.store(0);
        setGameClientWaitHook(nullptr);
        setGameClientSocketErrorHook(nullptr);
        setGameClientSendFaultHook(nullptr);
        disconnectGameServer();
        setNetResolver(nullptr);
    }
    static bool waitState(int state, int timeoutMs = 3000) {
        return waitUntil([&] { return gameConnectionState() == state; }, timeoutMs);
    }
    std::vector<RemotePilot> pilots() {
        std::vector<RemotePilot> out;
        snapshotRemotePilots(out);
        return out;
    }
};

int slowResolver(const std::string&, const std::string&, bool, std::vector<NetAddress>& out, std::string&) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    out.clear();
    return 0;
}

int failingResolver(const std::string&, const std::string&, bool, std::vector<NetAddress>&, std::string& text) {
    text = "Name or service not known";
    return -2;
}

// Flies for at most ms: a pilot state every frame (16 ms) while the connection stays Connected. The
// time the connection was first seen otherwise, or the end.
Clock::time_point fly(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto now = Clock::now();
        if (gameConnectionState() != GameConnectionState::Connected || now >= end) return now;
        sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

// How a route to the server goes: the host has none (each send fails at once, the server stays and
// hears nothing), or the route's end answers each datagram (each send goes, and its answer comes
// back to the next send or receive: here the server leaves, and each refusal is told to the client
// as the code).
enum class Loss { NoRoute, AnsweredPerDatagram };

// A connection to a stand-in server whose route a test takes away and gives back; the client's
// error hook and send fault hook are set while it lives (the fixture removes them).
class LossyRoute {
public:
    LossyRoute(Loss loss, int code) : loss_(loss), code_(code), server_(std::make_unique<TestGameServer>()) {
        noRouteCode.store(0);
        reportedCode.store(0);
        forgetErrors();
        setGameClientSocketErrorHook(&notingErrorHook);
        setGameClientSendFaultHook(&noRouteFault);
    }
    // Connects; true once connected and a state reached the server.
    bool join() {
        connectGameServer("127.0.0.1", server_->port(), "Ace", "", "Logo600");
        if (!waitUntil([] { return gameConnectionState() == GameConnectionState::Connected; }, 3000)) return false;
        sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
        return server_->waitReceived(GameMessageType::PilotState, 1, 2000);
    }
    // Takes the route away; the errors told so far are forgotten.
    void lose() {
        forgetErrors();
        if (loss_ == Loss::NoRoute) {
            noRouteCode.store(code_);
        } else {
            reportedCode.store(code_);
            port_ = server_->port();
            server_->vanish();
        }
    }
    // Gives the route back (the server on the same port again); false when the port was taken.
    bool restore() {
        noRouteCode.store(0);
        if (loss_ == Loss::NoRoute) return true;
        TestGameServer::Options again;
        again.port = port_;
        server_ = std::make_unique<TestGameServer>(again);
        return server_->port() == port_;
    }
    TestGameServer& server() { return *server_; }
    // The text the connection fails with once the route's loss has lasted.
    std::string lostText() const {
        return "Game server is no longer reachable 127.0.0.1:" + std::to_string(server_->port()) + " (socket error " +
               std::to_string(code_) + ")";
    }

private:
    Loss loss_;
    int code_;
    uint16_t port_ = 0;
    std::unique_ptr<TestGameServer> server_;
};

}  // namespace

TEST_F(GameClientTest, JoinsAndExchangesStatesBothWays) {
    TestGameServer::Options o;
    o.holdJoins = true;  // the join stays unanswered until the test has looked at it
    TestGameServer server(o);
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(ownPilotId(), 0u);
    connectGameServer("127.0.0.1", server.port(), "Ace", "", "Logo600");
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Connecting);
    ASSERT_TRUE(server.waitReceived(GameMessageType::Join, 1, 2000));
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Connecting);
    sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);  // not yet connected: nothing sent
    server.releaseJoin();
    ASSERT_TRUE(waitState(GameConnectionState::Connected));
    EXPECT_EQ(ownPilotId(), 101u);
    EXPECT_EQ(serverAirfield(), "field");
    EXPECT_EQ(server.received(GameMessageType::PilotState), 0);

    const std::string join = server.lastReceived(GameMessageType::Join);
    ASSERT_EQ(join.size(), 85u);
    JoinMessage j;
    ASSERT_TRUE(decodeJoin(reinterpret_cast<const uint8_t*>(join.data()), join.size(), j));
    EXPECT_EQ(j.version, 1u);
    EXPECT_EQ(j.pilotName, "Ace");
    EXPECT_EQ(j.password, "");
    EXPECT_EQ(j.model, "Logo600");

    for (int i = 0; i < 3; ++i) sendPilotState(kOrigin, 0.1f, 0.2f, 0.3f, 1800.0f, 7000.0f, 0.9f, i == 2);
    ASSERT_TRUE(server.waitReceived(GameMessageType::PilotState, 3, 2000));
    std::vector<PilotStateMessage> sent;
    for (const std::string& d : server.allReceived()) {
        if (d.empty() || d[0] != GameMessageType::PilotState) continue;
        EXPECT_EQ(d.size(), 46u);
        PilotStateMessage s;
        ASSERT_TRUE(decodePilotState(reinterpret_cast<const uint8_t*>(d.data()), d.size(), s));
        sent.push_back(s);
    }
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].pilotId, 101u);
    EXPECT_EQ(sent[1].sequence, sent[0].sequence + 1);
    EXPECT_EQ(sent[2].sequence, sent[1].sequence + 1);
    EXPECT_FLOAT_EQ(sent[0].position[2], 3.0f);
    EXPECT_FLOAT_EQ(sent[0].mainRotorRpm, 1800.0f);
    EXPECT_TRUE(sent[2].crashed);

    // Another pilot appears: named, then flying; a state carrying the own id is not a pilot.
    server.sendToClients(str(encodePeerInfo(7, "Bob", "Goblin700")));
    server.sendToClients(str(encodePilotState(GameMessageType::PeerState, peerState(7, 1, 42.0f))));
    server.sendToClients(str(encodePilotState(GameMessageType::PeerState, peerState(101, 1, 9.0f))));
    ASSERT_TRUE(waitUntil([&] { auto p = pilots(); return p.size() == 1 && p[0].position.x == 42.0f; }, 2000));
    const auto p = pilots();
    EXPECT_EQ(p[0].id, 7u);
    EXPECT_EQ(p[0].name, "Bob");
    EXPECT_EQ(p[0].model, "Goblin700");
    EXPECT_TRUE(p[0].modelIsPlainId);
    EXPECT_FLOAT_EQ(p[0].mainRotorRpm, 1500.0f);

    server.sendToClients(str(encodePeerLeft(7)));
    ASSERT_TRUE(waitUntil([&] { return pilots().empty(); }, 2000));

    disconnectGameServer();
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Disconnected);
    EXPECT_EQ(ownPilotId(), 0u);
    ASSERT_TRUE(server.waitReceived(GameMessageType::Leave, 1, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.received(GameMessageType::Leave), 1);
    EXPECT_EQ(server.lastReceived(GameMessageType::Leave).size(), 1u);
}

TEST_F(GameClientTest, ChatGoesOutAndComesInWithSenderNames) {
    TestGameServer server;
    connectGameServer("127.0.0.1", server.port(), "Ace", "", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Connected));

    const std::string longText(200, 'c');
    sendChat("hello");
    sendChat(longText);
    ASSERT_TRUE(server.waitReceived(GameMessageType::Chat, 2, 2000));
    const std::string last = server.lastReceived(GameMessageType::Chat);
    ASSERT_EQ(last.size(), 133u);
    uint32_t id = 0;
    std::string text;
    ASSERT_TRUE(decodeChat(reinterpret_cast<const uint8_t*>(last.data()), last.size(), id, text));
    EXPECT_EQ(id, 101u);
    EXPECT_EQ(text, std::string(127, 'c'));

    server.sendToClients(str(encodePeerInfo(7, "Bob", "Goblin700")));
    server.sendToClients(str(encodeChat(GameMessageType::PeerChat, 7, "hi Ace")));
    server.sendToClients(str(encodeChat(GameMessageType::PeerChat, 9, "who am I")));
    server.sendToClients(str(encodeChat(GameMessageType::PeerChat, 101, "my own echo")));
    ASSERT_TRUE(waitUntil([&] { return chatLog().size() >= 4; }, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto log = chatLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].sender, "Ace");
    EXPECT_EQ(log[0].text, "hello");
    EXPECT_EQ(log[0].time.size(), 8u);
    EXPECT_EQ(log[1].text, std::string(127, 'c'));
    EXPECT_EQ(log[2].sender, "Bob");
    EXPECT_EQ(log[2].text, "hi Ace");
    EXPECT_EQ(log[3].sender, "Pilot");
    EXPECT_EQ(log[3].text, "who am I");
}

TEST_F(GameClientTest, AWrongPasswordIsRejectedAndLeavesNothingToSend) {
    TestGameServer::Options o;
    o.password = "secret";
    TestGameServer server(o);
    connectGameServer("127.0.0.1", server.port(), "Ace", "guess", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Rejected));
    EXPECT_EQ(gameClientError(), "Incorrect password");
    EXPECT_EQ(ownPilotId(), 0u);
    const std::string join = server.lastReceived(GameMessageType::Join);
    JoinMessage j;
    ASSERT_TRUE(decodeJoin(reinterpret_cast<const uint8_t*>(join.data()), join.size(), j));
    EXPECT_EQ(j.password, "guess");  // in clear, as the protocol carries it
    sendChat("ignored");
    sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
    // Rejected stays, without a time-out, until the next connect or disconnect.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Rejected);
    disconnectGameServer();
    EXPECT_EQ(gameClientError(), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.received(GameMessageType::Leave), 0);
    EXPECT_EQ(server.received(GameMessageType::Chat), 0);
    EXPECT_EQ(server.received(GameMessageType::PilotState), 0);

    connectGameServer("127.0.0.1", server.port(), "Ace", "secret", "Logo600");
    EXPECT_TRUE(waitState(GameConnectionState::Connected));
}

TEST_F(GameClientTest, OversizeDatagramsAreDroppedWhole) {
    TestGameServer::Options o;
    o.answerJoins = false;  // the test answers the join itself
    TestGameServer server(o);
    connectGameServer("127.0.0.1", server.port(), "Ace", "", "Logo600");
    ASSERT_TRUE(server.waitReceived(GameMessageType::Join, 1, 2000));
    std::string welcome = str(encodeWelcome(55, "big"));
    welcome.resize(513, '\0');
    server.sendToLastJoiner(welcome);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Connecting);
    welcome.resize(512);
    server.sendToLastJoiner(welcome);  // a longer datagram is taken, extra bytes unread
    ASSERT_TRUE(waitState(GameConnectionState::Connected));
    EXPECT_EQ(ownPilotId(), 55u);
    EXPECT_EQ(serverAirfield(), "big");
}

TEST_F(GameClientTest, ASilentServerKeepsTheConnection) {
    // A pilot alone on a server hears nothing from it: the server relays only other pilots.
    TestGameServer server;
    connectGameServer("127.0.0.1", server.port(), "Ace", "", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Connected));
    const auto start = Clock::now();
    int sent = 0;
    while (Clock::now() - start < std::chrono::milliseconds(2500)) {
        sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_TRUE(server.waitReceived(GameMessageType::PilotState, sent, 2000));
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Connected);
    EXPECT_EQ(gameClientError(), "");
}

TEST_F(GameClientTest, AServerThatExitsEndsTheConnectionAsFailed) {
    // The socket reports the refusal once, to whichever of the worker's receive and the main
    // thread's next send comes first; either way the connection fails at once, also while an outage
    // of the route runs.
    enum class Sends { EveryFrame, EveryFrameInAnOutage, OnceThenNothing, WhileTheWorkerIsHeld };
    struct Case {
        const char* name;
        Sends sends;
    };
    const Case cases[] = {
        {"the frame loop keeps sending", Sends::EveryFrame},
        {"the frame loop keeps sending, just after a moment without a route", Sends::EveryFrameInAnOutage},
        {"the refusal reaches the worker's receive", Sends::OnceThenNothing},
        {"the refusal reaches the main thread's send", Sends::WhileTheWorkerIsHeld},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        forgetErrors();
        setGameClientSocketErrorHook(&notingErrorHook);
        auto server = std::make_unique<TestGameServer>();
        const uint16_t port = server->port();
        connectGameServer("127.0.0.1", port, "Ace", "", "Logo600");
        ASSERT_TRUE(waitState(GameConnectionState::Connected));
        sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
        ASSERT_TRUE(server->waitReceived(GameMessageType::PilotState, 1, 2000));
        if (k.sends == Sends::WhileTheWorkerIsHeld) {
            holdWorker.store(true);
            setGameClientWaitHook(&holdingHook);
            ASSERT_TRUE(waitUntil([] { return workerHeld.load(); }, 2000));
        }
        if (k.sends == Sends::EveryFrameInAnOutage) {
            setGameClientSendFaultHook(&noRouteFault);
            noRouteCode.store(kNetworkUnreachableCode);
            fly(500);
            noRouteCode.store(0);
            ASSERT_EQ(gameConnectionState(), GameConnectionState::Connected);
        }
        server->vanish();  // its socket closes as when the program exits
        const auto gone = Clock::now();
        int turnsBeforeRelease = 0;
        switch (k.sends) {
            case Sends::EveryFrame:
            case Sends::EveryFrameInAnOutage:
                fly(3000);
                break;
            case Sends::OnceThenNothing:
                sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
                break;
            case Sends::WhileTheWorkerIsHeld:
                // The held worker cannot receive, so only a send can be told of the refusal: the
                // first datagram is refused and the frames go on until a send is told so.
                sendChat("anyone there?");
                ASSERT_TRUE(waitUntil(
                    [] {
                        sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
                        return sendError.load() == kRefusedCode;
                    },
                    3000));
                EXPECT_EQ(gameConnectionState(), GameConnectionState::Connected);
                turnsBeforeRelease = workerTurns.load();
                holdWorker.store(false);
                break;
        }
        ASSERT_TRUE(waitState(GameConnectionState::Failed, 3000));
        setGameClientWaitHook(nullptr);
        EXPECT_LT(Clock::now() - gone, std::chrono::seconds(3));
        EXPECT_EQ(gameClientError(), "Game server is no longer reachable 127.0.0.1:" + std::to_string(port) +
                                         " (socket error " + std::to_string(kRefusedCode) + ")");
        if (k.sends == Sends::OnceThenNothing) {
            EXPECT_EQ(receiveError.load(), kRefusedCode);
            EXPECT_EQ(sendError.load(), 0);
        }
        if (k.sends == Sends::WhileTheWorkerIsHeld) {
            // The send's refusal failed the connection at once: the worker took no turn more,
            // so it received nothing after it was let go.
            EXPECT_EQ(workerTurns.load(), turnsBeforeRelease);
            EXPECT_EQ(receiveError.load(), 0);
        }
        // Nothing more goes to the port, not even to a server that comes back on it.
        TestGameServer::Options again;
        again.port = port;
        TestGameServer back(again);
        ASSERT_EQ(back.port(), port);
        sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
        sendChat("anyone?");
        // The reason stays until the next call, which does not wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        EXPECT_EQ(gameConnectionState(), GameConnectionState::Failed);
        const auto start = Clock::now();
        disconnectGameServer();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(600));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(back.allReceived().empty());
        setGameClientSocketErrorHook(nullptr);
    }
}

TEST_F(GameClientTest, AMomentWithoutARouteKeepsTheConnection) {
    // A Wi-Fi reconnect, a VPN switched: 1.5 s of network unreachable answers, then the route is back.
    const struct {
        const char* name;
        Loss loss;
    } cases[] = {{"no route", Loss::NoRoute}, {"each datagram answered", Loss::AnsweredPerDatagram}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        LossyRoute route(k.loss, kNetworkUnreachableCode);
        ASSERT_TRUE(route.join());
        route.lose();
        fly(1500);
        EXPECT_GT(errorsTold.load(), 0);
        EXPECT_EQ(gameConnectionState(), GameConnectionState::Connected);
        ASSERT_TRUE(route.restore());
        const int before = route.server().received(GameMessageType::PilotState);
        EXPECT_TRUE(waitUntil(
            [&] {
                fly(16);
                return route.server().received(GameMessageType::PilotState) >= before + 3;
            },
            3000));
        fly(400);  // two turns of the worker at least
        EXPECT_EQ(gameConnectionState(), GameConnectionState::Connected);
        EXPECT_EQ(gameClientError(), "");
        disconnectGameServer();
    }
}

TEST_F(GameClientTest, AnOutageEndsWhenTheAnswersPauseForFiveSeconds) {
    // A pilot alone on a server hears nothing from it, so only the pause tells that the route came
    // back: a second short loss long after the first is an outage of its own.
    LossyRoute route(Loss::NoRoute, kNetworkUnreachableCode);
    ASSERT_TRUE(route.join());
    route.lose();
    fly(300);
    ASSERT_GT(errorsTold.load(), 0);
    ASSERT_TRUE(route.restore());
    fly(static_cast<int>(kUnreachableOutageMs) + 300);
    route.lose();
    fly(800);
    EXPECT_GT(errorsTold.load(), 0);
    route.restore();
    fly(400);
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Connected);
    EXPECT_EQ(gameClientError(), "");
}

TEST_F(GameClientTest, ALastingOutageFailsTheConnectionShortlyAfterFiveSeconds) {
    // Each datagram's answer is "host unreachable", from the first one on, for good.
    LossyRoute route(Loss::AnsweredPerDatagram, kHostUnreachableCode);
    ASSERT_TRUE(route.join());
    route.lose();
    const auto failed = fly(static_cast<int>(kUnreachableOutageMs) + 4000);
    ASSERT_EQ(gameConnectionState(), GameConnectionState::Failed);
    ASSERT_GT(errorsTold.load(), 0);
    EXPECT_GE(failed - firstErrorTime(), std::chrono::milliseconds(kUnreachableOutageMs - 100));
    EXPECT_LE(failed - firstErrorTime(), std::chrono::milliseconds(kUnreachableOutageMs + 2000));
    EXPECT_EQ(gameClientError(), route.lostText());
}

TEST_F(GameClientTest, ADatagramFromTheServerRestartsTheOutage) {
    LossyRoute route(Loss::NoRoute, kNetworkUnreachableCode);
    ASSERT_TRUE(route.join());
    route.lose();
    fly(3000);
    ASSERT_EQ(gameConnectionState(), GameConnectionState::Connected);
    ASSERT_GT(errorsTold.load(), 0);
    const auto heard = Clock::now();  // no later than the client hears it
    route.server().sendToClients(str(encodePeerInfo(7, "Bob", "Goblin700")));
    ASSERT_TRUE(waitUntil(
        [&] {
            fly(16);
            return pilots().size() == 1;
        },
        2000));
    const auto failed = fly(static_cast<int>(kUnreachableOutageMs) + 4000);
    ASSERT_EQ(gameConnectionState(), GameConnectionState::Failed);
    EXPECT_GE(failed - heard, std::chrono::milliseconds(kUnreachableOutageMs - 100));
    EXPECT_LE(failed - heard, std::chrono::milliseconds(kUnreachableOutageMs + 2000));
    EXPECT_EQ(gameClientError(), route.lostText());
}

TEST_F(GameClientTest, NoAnswerFailsAfterFiveSeconds) {
    uint16_t port;
    {
        TestGameServer gone;
        port = gone.port();
    }  // nobody listens there any more
    const auto start = Clock::now();
    connectGameServer("127.0.0.1", port, "Ace", "", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Failed, 7000));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4900));
    EXPECT_EQ(gameClientError(), "No response from game server (timed out)");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Failed);  // stays until the next call
}

TEST_F(GameClientTest, DisconnectDoesNotWaitForAHangingNameLookup) {
    setNetResolver(&slowResolver);
    connectGameServer("slow.example", 27600, "Ace", "", "Logo600");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    disconnectGameServer();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Disconnected);
}

TEST_F(GameClientTest, UnresolvableHostsAndBadPortsFail) {
    setNetResolver(&failingResolver);
    connectGameServer("nowhere.invalid", 27600, "Ace", "", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Failed));
    EXPECT_EQ(gameClientError(), "Could not resolve game server address: nowhere.invalid");
    setNetResolver(nullptr);
    connectGameServer("127.0.0.1", 70000, "Ace", "", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Failed));
    EXPECT_EQ(gameClientError(), "Could not resolve game server address: 127.0.0.1");
}

TEST_F(GameClientTest, TheSendSequenceContinuesAcrossConnections) {
    TestGameServer server;
    connectGameServer("127.0.0.1", server.port(), "Ace", "", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Connected));
    sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
    sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
    ASSERT_TRUE(server.waitReceived(GameMessageType::PilotState, 2, 2000));
    connectGameServer("127.0.0.1", server.port(), "Ace", "", "Logo600");
    ASSERT_TRUE(waitState(GameConnectionState::Connected));
    sendPilotState(kOrigin, 0, 0, 0, 0, 0, 0, false);
    ASSERT_TRUE(server.waitReceived(GameMessageType::PilotState, 3, 2000));
    std::vector<uint32_t> seqs;
    for (const std::string& d : server.allReceived()) {
        PilotStateMessage s;
        if (decodePilotState(reinterpret_cast<const uint8_t*>(d.data()), d.size(), s)) seqs.push_back(s.sequence);
    }
    ASSERT_EQ(seqs.size(), 3u);
    EXPECT_EQ(seqs[1], seqs[0] + 1);
    EXPECT_EQ(seqs[2], seqs[1] + 1);
}

namespace {

// Brings the client into the state without a server: a join whose name lookup hangs stays
// Connecting, and datagrams fed meanwhile are handled as the worker would handle them.
void reachState(int state) {
    disconnectGameServer();
    if (state == GameConnectionState::Disconnected) return;
    setNetResolver(state == GameConnectionState::Failed ? &failingResolver : &slowResolver);
    connectGameServer("lookup.example", 27600, "Ace", "", "Logo600");
    if (state == GameConnectionState::Connected) feed(encodeWelcome(12, "field"));
    if (state == GameConnectionState::Rejected) feed(encodeReject(2));
    if (state == GameConnectionState::Failed) waitUntil([] { return gameConnectionState() == GameConnectionState::Failed; }, 3000);
}

}  // namespace

TEST_F(GameClientTest, WelcomeAndRejectCountOnlyWhileJoining) {
    struct Case {
        int from;
        bool welcome;  // else REJECT reason 1
        int to;
        uint32_t id;
        const char* error;
    };
    using S = GameConnectionState;
    const char* kLookup = "Could not resolve game server address: lookup.example";
    const Case cases[] = {
        {S::Connecting, true, S::Connected, 77, ""},
        {S::Connecting, false, S::Rejected, 0, "Incorrect password"},
        {S::Disconnected, true, S::Disconnected, 0, ""},
        {S::Disconnected, false, S::Disconnected, 0, ""},
        {S::Connected, true, S::Connected, 12, ""},
        {S::Connected, false, S::Connected, 12, ""},
        {S::Rejected, true, S::Rejected, 0, "Server is full"},
        {S::Rejected, false, S::Rejected, 0, "Server is full"},
        {S::Failed, true, S::Failed, 0, kLookup},
        {S::Failed, false, S::Failed, 0, kLookup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.welcome ? " WELCOME" : " REJECT"));
        reachState(c.from);
        ASSERT_EQ(gameConnectionState(), c.from);
        if (c.welcome)
            feed(encodeWelcome(77, "other"));
        else
            feed(encodeReject(1));
        EXPECT_EQ(gameConnectionState(), c.to);
        EXPECT_EQ(ownPilotId(), c.id);
        EXPECT_EQ(gameClientError(), c.error);
        if (c.from == S::Connected) {
            EXPECT_EQ(serverAirfield(), "field");
        }
    }
}

TEST_F(GameClientTest, ReceivedMessagesWithoutAServer) {
    // REJECT: one byte is too short, an unknown reason still rejects.
    reachState(GameConnectionState::Connecting);
    const uint8_t shortReject[1] = {3};
    dispatchGameDatagram(shortReject, 1);
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Connecting);
    feed(encodeReject(7));
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Rejected);
    EXPECT_EQ(gameClientError(), "Join rejected");
    reachState(GameConnectionState::Connected);
    EXPECT_EQ(ownPilotId(), 12u);
    // Own id: states and infos ignored, a departure still removes the id.
    feed(encodePeerInfo(12, "Me", "M"));
    feed(encodePilotState(GameMessageType::PeerState, peerState(12, 1, 0)));
    EXPECT_TRUE(pilots().empty());
    // Short datagrams of every type are ignored.
    const auto info = encodePeerInfo(5, "Bob", "Goblin");
    dispatchGameDatagram(info.data(), info.size() - 1);
    const auto state = encodePilotState(GameMessageType::PeerState, peerState(5, 1, 0));
    dispatchGameDatagram(state.data(), state.size() - 1);
    EXPECT_TRUE(pilots().empty());
    // A non-finite state is refused before it reaches the table.
    PilotStateMessage bad = peerState(5, 1, std::nanf(""));
    feed(encodePilotState(GameMessageType::PeerState, bad));
    EXPECT_TRUE(pilots().empty());
    // So is one far beyond any airfield.
    feed(encodePilotState(GameMessageType::PeerState, peerState(5, 1, 3e38f)));
    EXPECT_TRUE(pilots().empty());
    feed(info);
    EXPECT_EQ(pilots().size(), 1u);
    // The log keeps the newest 200 lines.
    for (int i = 0; i < 201; ++i) feed(encodeChat(GameMessageType::PeerChat, 5, std::to_string(i)));
    const auto log = chatLog();
    ASSERT_EQ(log.size(), 200u);
    EXPECT_EQ(log.front().text, "1");
    EXPECT_EQ(log.back().text, "200");
    EXPECT_EQ(log.back().sender, "Bob");
    // The pilot table stays bounded whatever ids arrive.
    for (uint32_t id = 1000; id < 1200; ++id) feed(encodePeerInfo(id, "n" + std::to_string(id), "m"));
    EXPECT_EQ(pilots().size(), kMaxPilotTracks);
    // A pilot announced while every track was taken keeps its name: in chat at once, and on its
    // track once a departure frees one.
    feed(encodeChat(GameMessageType::PeerChat, 1198, "waiting"));
    EXPECT_EQ(chatLog().back().sender, "n1198");
    feed(encodePeerLeft(5));
    feed(encodePilotState(GameMessageType::PeerState, peerState(1199, 1, 0)));
    bool named = false;
    for (const RemotePilot& p : pilots()) named = named || (p.id == 1199 && p.name == "n1199");
    EXPECT_TRUE(named);
}

TEST_F(GameClientTest, RandomDatagramsAreHandledSafely) {
    std::mt19937 rng(19u);
    std::vector<uint8_t> buffer(kMaxGameDatagram);
    std::vector<RemotePilot> out;
    for (int round = 0; round < 20000; ++round) {
        const std::size_t size = 1 + rng() % kMaxGameDatagram;
        for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(rng());
        buffer[0] = static_cast<uint8_t>(rng() % 14);
        dispatchGameDatagram(buffer.data(), size);
        if (round % 100 == 0) snapshotRemotePilots(out);
    }
    snapshotRemotePilots(out);
    EXPECT_LE(out.size(), kMaxPilotTracks);
    for (const RemotePilot& p : out) {
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.yaw) && std::isfinite(p.mainRotorAngle));
        EXPECT_LE(p.name.size(), 23u + 1);
    }
    EXPECT_LE(chatLog().size(), kMaxChatLines);
}
