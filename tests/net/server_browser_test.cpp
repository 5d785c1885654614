// The master-server answer parser, and the server browser against the stand-in master server:
// valid, too long, too slow, silent, malformed and unreachable.
#include "net/server_browser.h"
#include "net/net_resolve.h"

#include "support/test_master_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

using halvex::test::TestMasterServer;
using Clock = std::chrono::steady_clock;

// Checks parseServerListAnswer on hand-made and random answers, then runs the background
// server-list query against a TestMasterServer that answers, floods, drips, stays silent, stalls
// or closes. refreshServerList starts a worker that connects, sends the request and parses the
// answer. The test meanwhile polls serverListState as it goes from NotRefreshed through Querying
// to Updated or Failed, then reads serverList and serverListError. The query state is global, so
// the fixture resets it, joins the worker and clears any resolver installed with setNetResolver. A
// refresh asked while a query is running is ignored.
TEST(ServerListAnswer, ParsesAsTheProtocolSays) {
    struct Case {
        const char* name;
        std::string answer;
        bool ok;
        std::vector<std::string> names;
        std::string error;
    };
    // The first line is a count read like atoi that must lie between 0 and 10000; at most that
    // many following lines are taken, blank and short lines using up the count while listing
    // nothing. Fewer lines than announced, a missing final newline and extra fields are accepted,
    // and lines whose port is outside 1 to 65535 are left out.
    const std::vector<Case> cases = {
        {"count limits the lines", "2\nA;h;1;2;3;m\nB;h;1;2;3;m;1\nC;h;1;2;3;m\n", true, {"A", "B"}, ""},
        {"skipped lines count", "3\r\n\r\nX;h\r\nA;h;27501;0;8;field\r\n", true, {"A"}, ""},
        {"zero", "0\n", true, {}, ""},
        {"fewer lines than announced", "5\nA;h;1;0;8;m\n", true, {"A"}, ""},
        {"no final newline", "1\nA;h;1;0;8;m", true, {"A"}, ""},
        {"atoi count", "  +2 servers\nA;h;1;0;8;m\nB;h;2;0;8;m\n", true, {"A", "B"}, ""},
        {"extra fields ignored", "1\nA;h;1;0;8;m;0;junk;more\n", true, {"A"}, ""},
        {"ports out of range skipped", "4\nA;h;0;0;8;m\nB;h;65536;0;8;m\nC;h;-1;0;8;m\nD;h;65535;0;8;m\n", true, {"D"}, ""},
        {"empty", "", false, {}, "Empty response from master server"},
        {"too many", "10001\n", false, {}, "Malformed server count in master server response"},
        {"negative", "-1\n", false, {}, "Malformed server count in master server response"},
        {"huge", "99999999999999999999\n", false, {}, "Malformed server count in master server response"},
        {"count not a number", "many\nA;h;1;0;8;m\n", false, {}, "Malformed server count in master server response"},
        {"count line blank", "  \r\nA;h;1;0;8;m\n", false, {}, "Malformed server count in master server response"},
        {"count line empty", "\n0\n", false, {}, "Malformed server count in master server response"},
        {"sign without digits", "-\n", false, {}, "Malformed server count in master server response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ServerEntry> entries;
        std::string error;
        // The error text is compared even on success, where it must stay empty.
        EXPECT_EQ(parseServerListAnswer(c.answer, entries, error), c.ok);
        EXPECT_EQ(error, c.error);
        std::vector<std::string> names;
        for (const ServerEntry& e : entries) names.push_back(e.name);
        EXPECT_EQ(names, c.names);
    }
}

// Fields are name;host;port;players;maxPlayers;map and an optional locked flag; numbers read like
// atoi, so x gives 0, a negative player count becomes 0, and locked text abc reads as 0 and so as
// unlocked.
TEST(ServerListAnswer, FieldsAreReadLikeAtoi) {
    std::vector<ServerEntry> entries;
    std::string error;
    ASSERT_TRUE(parseServerListAnswer("2\nNorth Field;10.0.0.5;27501;3;8;meadow;1\nB;h;27502;-4;x;m;abc\n",
                                      entries, error));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "North Field");
    EXPECT_EQ(entries[0].host, "10.0.0.5");
    EXPECT_EQ(entries[0].port, 27501);
    EXPECT_EQ(entries[0].players, 3);
    EXPECT_EQ(entries[0].maxPlayers, 8);
    EXPECT_EQ(entries[0].map, "meadow");
    EXPECT_TRUE(entries[0].locked);
    EXPECT_EQ(entries[1].players, 0);  // negative counts read as none
    EXPECT_EQ(entries[1].maxPlayers, 0);
    EXPECT_FALSE(entries[1].locked);
}

// The fixed seed makes the 2000 rounds repeat exactly; about half draw from an alphabet heavy in
// digits and separators so answers often parse, the rest are raw bytes.
TEST(ServerListAnswer, SurvivesRandomBytes) {
    std::mt19937 rng(7u);
    const char alphabet[] = "0123456789;;;\n\n\r -abc";
    for (int round = 0; round < 2000; ++round) {
        std::string answer;
        const std::size_t size = rng() % 600;
        const bool text = rng() % 2;
        // sizeof alphabet - 1 leaves out the terminating NUL.
        for (std::size_t i = 0; i < size; ++i)
            answer += text ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
        std::vector<ServerEntry> entries;
        std::string error;
        // Any answer may be refused; an accepted one must keep the count bound, valid ports and
        // non-negative player counts.
        if (parseServerListAnswer(answer, entries, error)) {
            EXPECT_LE(entries.size(), 10000u);
            for (const ServerEntry& e : entries) {
                EXPECT_GE(e.port, 1);
                EXPECT_LE(e.port, 65535);
                EXPECT_GE(e.players, 0);
            }
        }
    }
}

namespace {

class ServerBrowserTest : public ::testing::Test {
protected:
    // Each test starts from NotRefreshed with no list and no error.
    void SetUp() override { resetServerListForTests(); }
    void TearDown() override {
        // The worker is joined before the reset so it cannot publish into the next test's state.
        joinServerListThread();
        resetServerListForTests();
        setNetResolver(nullptr);
    }
    // Waits for the query to end; the state it ended in.
    static int finish(int timeoutMs) {
        // Polls every 10 ms; on timeout it returns Querying, which then fails the caller's
        // ASSERT_EQ.
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end && serverListState() == ServerListState::Querying)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return serverListState();
    }
    static TestMasterServer::Options answering(std::string answer) {
        TestMasterServer::Options o;
        o.answer = std::move(answer);
        return o;
    }
};

}  // namespace

TEST_F(ServerBrowserTest, ListsTheServersOfAValidAnswer) {
    TestMasterServer::Options o = answering("2\nAlpha;127.0.0.1;27501;1;8;meadow\nBravo;127.0.0.1;27502;0;4;lake;1\n");
    o.holdAnswers = true;  // the query cannot end before the test has looked at it
    TestMasterServer master(o);
    ASSERT_NE(master.port(), 0);
    EXPECT_EQ(serverListState(), ServerListState::NotRefreshed);
    // The state is Querying as soon as refreshServerList returns, and the held answer keeps it
    // there.
    refreshServerList("127.0.0.1", master.port());
    EXPECT_EQ(serverListState(), ServerListState::Querying);
    refreshServerList("127.0.0.1", master.port());  // ignored while querying
    master.releaseAnswer();
    ASSERT_EQ(finish(5000), ServerListState::Updated);
    EXPECT_EQ(master.lastRequest(), "LIST\n");
    // A single connection shows the second refresh started no query.
    EXPECT_EQ(master.connections(), 1);
    const auto list = serverList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Alpha");
    EXPECT_EQ(list[0].port, 27501);
    EXPECT_FALSE(list[0].locked);
    EXPECT_EQ(list[1].map, "lake");
    EXPECT_TRUE(list[1].locked);
    EXPECT_EQ(serverListError(), "");
}

TEST_F(ServerBrowserTest, AFailureKeepsThePreviousListAndItsErrorLastsUntilASuccess) {
    {
        // Each block owns its own master server, closed when the block ends; the global list and
        // error carry over between blocks.
        TestMasterServer master(answering("1\nAlpha;h;27501;1;8;meadow\n"));
        refreshServerList("127.0.0.1", master.port());
        ASSERT_EQ(finish(5000), ServerListState::Updated);
    }
    {
        TestMasterServer master(answering("10001\n"));
        refreshServerList("127.0.0.1", master.port());
        ASSERT_EQ(finish(5000), ServerListState::Failed);
        EXPECT_EQ(serverListError(), "Malformed server count in master server response");
        // The failed query left the earlier one-entry list in place.
        ASSERT_EQ(serverList().size(), 1u);
        EXPECT_EQ(serverList()[0].name, "Alpha");
    }
    {
        // The next query runs: the failure is still the latest word.
        TestMasterServer::Options o;
        o.behaviour = TestMasterServer::Behaviour::Silent;
        TestMasterServer master(o);
        refreshServerList("127.0.0.1", master.port());
        EXPECT_EQ(serverListState(), ServerListState::Querying);
        EXPECT_EQ(serverListError(), "Malformed server count in master server response");
        // Joins the still-running silent query before this block's master server goes away.
        joinServerListThread();
    }
    {
        TestMasterServer master(answering("0\n"));
        refreshServerList("127.0.0.1", master.port());
        ASSERT_EQ(finish(5000), ServerListState::Updated);
        EXPECT_TRUE(serverList().empty());
        // The success clears the error and replaces the list, here with an empty one.
        EXPECT_EQ(serverListError(), "");
    }
}

TEST_F(ServerBrowserTest, RandomBytesAreNoServerList) {
    std::mt19937 rng(26u);
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>(rng()));
    // Whatever the generator gives, the count line must hold no number.
    noise[0] = '\xC7';
    TestMasterServer master(answering(noise));
    refreshServerList("127.0.0.1", master.port());
    ASSERT_EQ(finish(5000), ServerListState::Failed);
    EXPECT_EQ(serverListError(), "Malformed server count in master server response");
}

TEST_F(ServerBrowserTest, ARefreshAskedAsSoonAsAQueryEndsIsTaken) {
    TestMasterServer::Options o = answering("1\nAlpha;h;27501;1;8;meadow\n");
    o.holdAnswers = true;  // the second query cannot end before the test has looked at it
    TestMasterServer master(o);
    // The worker is held for a moment once its result shows, as a busy machine might hold it.
    setServerListPublishedHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    // The hook set above runs on the worker after it publishes, so Updated becomes visible while
    // that worker is still busy; releasing now lets the first query end.
    master.releaseAnswer();
    refreshServerList("127.0.0.1", master.port());
    ASSERT_EQ(finish(5000), ServerListState::Updated);
    // This refresh arrives while the previous worker sits in the hook, and must start a new query
    // rather than be lost.
    refreshServerList("127.0.0.1", master.port());
    EXPECT_EQ(serverListState(), ServerListState::Querying) << "the refresh was dropped";
    master.releaseAnswer();
    EXPECT_EQ(finish(5000), ServerListState::Updated);
    // Two connections show both refreshes reached the master server.
    EXPECT_EQ(master.connections(), 2);
}

TEST_F(ServerBrowserTest, AnEndlessAnswerIsCutAtItsSizeBound) {
    TestMasterServer::Options o = answering("3\nA;h;1;0;8;m\n");
    // The answer keeps coming without end, so the reader stops at its size bound rather than at
    // the count.
    o.behaviour = TestMasterServer::Behaviour::Flood;
    TestMasterServer master(o);
    refreshServerList("127.0.0.1", master.port());
    ASSERT_EQ(finish(12000), ServerListState::Failed);
    EXPECT_EQ(serverListError(), "Master server response too long");
}

TEST_F(ServerBrowserTest, ADrippingAnswerIsCutAtItsTimeBound) {
    TestMasterServer::Options o = answering("1\nA;h;1;0;8;m\n");
    o.behaviour = TestMasterServer::Behaviour::Drip;
    // Pieces arrive every 200 ms, so only the overall kMaxMasterAnswerMs bound ends the query,
    // with the too-slow error.
    o.dripIntervalMs = 200;
    TestMasterServer master(o);
    const auto start = Clock::now();
    refreshServerList("127.0.0.1", master.port());
    ASSERT_EQ(finish(15000), ServerListState::Failed);
    const auto took = Clock::now() - start;
    EXPECT_EQ(serverListError(), "Master server response too slow");
    // The window allows the end to come up to one drip interval early and up to 1.5 s late.
    EXPECT_GE(took, std::chrono::milliseconds(kMaxMasterAnswerMs - 200));
    EXPECT_LT(took, std::chrono::milliseconds(kMaxMasterAnswerMs + 1500));
}

TEST_F(ServerBrowserTest, AMuteHostOrServerFailsAfterFiveSeconds) {
    struct Case {
        TestMasterServer::Behaviour behaviour;
        std::string error;  // after "Could not connect to master server 127.0.0.1:<port>" when it starts with " ("
    };
    const Case cases[] = {
        // The host never answers the connect.
        {TestMasterServer::Behaviour::Stalled,
         " (127.0.0.1: timed out - no answer (a firewall or the network may be blocking it))"},
        // The server takes the connection and never answers the request.
        {TestMasterServer::Behaviour::Silent, "No response from master server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Reset per case because the previous case left the state Failed with its error.
        resetServerListForTests();
        TestMasterServer::Options o;
        o.behaviour = c.behaviour;
        TestMasterServer master(o);
        const auto start = Clock::now();
        refreshServerList("127.0.0.1", master.port());
        ASSERT_EQ(finish(9000), ServerListState::Failed);
        // Neither failure may come before about five seconds, with 100 ms of slack.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4900));
        // Only the connect failure gets the prefix with address and port; the silent server's
        // error stands alone.
        const std::string prefix =
            c.error.rfind(" (", 0) == 0 ? "Could not connect to master server 127.0.0.1:" + std::to_string(master.port())
                                        : std::string();
        EXPECT_EQ(serverListError(), prefix + c.error);
    }
}

TEST_F(ServerBrowserTest, AClosedConnectionGivesNoResponse) {
    TestMasterServer::Options o;
    o.behaviour = TestMasterServer::Behaviour::CloseAtOnce;
    TestMasterServer master(o);
    refreshServerList("127.0.0.1", master.port());
    ASSERT_EQ(finish(5000), ServerListState::Failed);
    EXPECT_EQ(serverListError(), "No response from master server");
}

TEST_F(ServerBrowserTest, NobodyListeningIsReportedWithTheAddressAndError) {
    uint16_t port;
    {
        // The server is destroyed at once, so nothing listens on its port when the query connects.
        TestMasterServer gone(answering(""));
        port = gone.port();
    }
    refreshServerList("127.0.0.1", port);
    ASSERT_EQ(finish(7000), ServerListState::Failed);
    // The connect failure names the address and port, then the per-address error text in
    // parentheses.
    EXPECT_EQ(serverListError(), "Could not connect to master server 127.0.0.1:" + std::to_string(port) +
                                     " (127.0.0.1: socket error 111)");
}

TEST_F(ServerBrowserTest, ExitDoesNotWaitForASilentServerAMuteHostOrAHangingLookup) {
    TestMasterServer::Options o;
    o.behaviour = TestMasterServer::Behaviour::Silent;
    TestMasterServer master(o);
    refreshServerList("127.0.0.1", master.port());
    // The pause lets the worker reach its wait on the server before the join is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = Clock::now();
    joinServerListThread();
    // Joining must cut the wait short instead of waiting out the five-second bound.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));

    // A master server whose host never answers the connect.
    resetServerListForTests();
    TestMasterServer::Options stalled;
    stalled.behaviour = TestMasterServer::Behaviour::Stalled;
    TestMasterServer mute(stalled);
    refreshServerList("127.0.0.1", mute.port());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    start = Clock::now();
    joinServerListThread();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));

    resetServerListForTests();
    // This resolver blocks for 3 s and then returns 0; the join must still come back within 500
    // ms.
    setNetResolver([](const std::string&, const std::string&, bool, std::vector<NetAddress>&, std::string&) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return 0;
    });
    refreshServerList("slow.example", 27500);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    start = Clock::now();
    joinServerListThread();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(ServerBrowserTest, ResolutionFailuresNameTheHostAndReason) {
    // The resolver's nonzero result and its text make up the error, after the host name.
    setNetResolver([](const std::string&, const std::string&, bool, std::vector<NetAddress>&, std::string& text) {
        text = "Name or service not known";
        return -2;
    });
    refreshServerList("nowhere.invalid", 27500);
    ASSERT_EQ(finish(3000), ServerListState::Failed);
    EXPECT_EQ(serverListError(), "Could not resolve master server address: nowhere.invalid (Name or service not known)");
}
