#pragma once
// Server browser: asks the master server for the list of game servers over TCP ("LIST\n", answered
// with a count line and that many "name;host;port;players;max;map[;locked]" lines) on a worker
// thread, one query at a time. All texts are English. The answer is bounded: at most 1 MiB, read
// within 10 s of connecting, at most 10000 servers; lines whose port is not 1..65535 are skipped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/ServerEntry.h"
#include "net/ServerListState.h"

constexpr std::size_t kMaxMasterAnswerBytes = 1u << 20;
constexpr int64_t kMaxMasterAnswerMs = 10000;
constexpr int kMasterConnectTimeoutMs = 5000;
constexpr int kMasterReceiveTimeoutMs = 5000;
constexpr int32_t kMaxServerCount = 10000;

// Starts a query of host:port unless one runs (then nothing happens).
void refreshServerList(const std::string& host, int port);
// ServerListState as an integer; lock-free.
int serverListState();
// The error text of the last query when it failed; kept while the next query runs, cleared when
// one succeeds.
std::string serverListError();
// The last successful query's servers (kept after a later failure).
std::vector<ServerEntry> serverList();
// Joins the query thread when one was started; a query still resolving, connecting or waiting for
// the master server is cut short first. Called at program exit.
void joinServerListThread();
// The worker's body (worker thread).
void serverListThreadMain(std::string host, int port);
// Reads a whole answer into entries; false with the error text when it is unusable.
bool parseServerListAnswer(std::string_view answer, std::vector<ServerEntry>& entries, std::string& error);
// Called on the worker thread right after it published a result, with nothing locked; nullptr
// removes it. For tests that must act at that moment.
using ServerListPublishedHook = void (*)();
void setServerListPublishedHook(ServerListPublishedHook hook);
// Waits for the current query to end and returns the browser to NotRefreshed with an empty list and
// error and no hook. For tests.
void resetServerListForTests();
