/*
 * Runs master-server queries on a worker thread, at most one at a time, and hands the outcome to
 * any thread through one shared ServerListClient. refreshServerList joins the previous worker and
 * starts serverListThreadMain, which starts the network layer, resolves the host, tries each
 * address, sends "LIST\n", reads the reply with receiveAnswer, parses it with
 * parseServerListAnswer and ends in publish. The state, busy and abort flags are atomics read
 * without a lock, while the server list and error text are only touched under listMutex.
 * joinServerListThread sets abort so that a worker still resolving, connecting or receiving
 * returns soon.
 */
#include "net/server_browser.h"

#include "app/number_parse.h"
#include "arch/net_socket.h"
#include "net/net_resolve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// busy is set by refreshServerList and cleared only by publish, so it spans the whole query; state
// may already read Querying while the old worker is being joined.
struct ServerListClient {
    std::atomic<int> state{ServerListState::NotRefreshed};
    std::atomic<bool> busy{false};
    std::atomic<bool> abort{false};  // set only to cut a query short before joining it
    std::atomic<bool> networkStarted{false};
    std::atomic<ServerListPublishedHook> publishedHook{nullptr};
    std::thread worker;
    std::mutex listMutex;
    std::vector<ServerEntry> servers;
    std::string error;

    // An exit that skipped joinServerListThread must not end in std::terminate.
    ~ServerListClient() {
        // abort is set first, so a worker still waiting in resolve, connect or receive can notice
        // it before the join blocks.
        abort.store(true);
        if (worker.joinable()) worker.join();
    }
};

// A function-local static is built on first use and destroyed at program exit, and that exit runs
// the destructor above.
ServerListClient& browser() {
    static ServerListClient b;
    return b;
}

// A steady clock keeps the receive bounds from jumping when the wall clock is changed.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends a query. The busy flag is cleared before the final state shows, so a refresh asked as soon
// as the state reads Updated or Failed is taken (it joins this worker first).
void publish(ServerListClient& b, const std::string* error, std::vector<ServerEntry>* servers) {
    {
        std::lock_guard<std::mutex> lock(b.listMutex);
        b.busy.store(false);
        if (error) {
            b.error = *error;
            b.state.store(ServerListState::Failed);
        } else {
            b.servers = std::move(*servers);
            b.error.clear();
            b.state.store(ServerListState::Updated);
        }
    }
    // The hook runs after the lock is released, so a hook that calls serverList or serverListError
    // does not deadlock on listMutex.
    if (ServerListPublishedHook hook = b.publishedHook.load()) hook();
}

// Splits at ';' into at most seven fields (later ones are ignored).
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // For "a;b;c;d;e;f;g;h" the loop stops after pushing "g" as the seventh field, and "h" is
    // dropped; an empty line yields one empty field.
    while (fields.size() < 7) {
        const std::size_t semi = line.find(';', start);
        if (semi == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, semi - start));
        start = semi + 1;
    }
    return fields;
}

// The next line of text from pos ("\n" removed, and one "\r" before it); false at the end.
bool nextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    // A last line without "\n" leaves pos at size + 1, and a trailing "\n" leaves it at size;
    // either way the next call returns false, with no extra empty line.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// Receives until the peer closes, an error, 5 s of silence, the size bound or the time bound.
// Returns an error text, or empty when the answer is complete as far as it goes.
std::string receiveAnswer(NetSocket s, std::string& answer, const std::atomic<bool>& abort) {
    const int64_t start = nowMs();
    char chunk[2048];
    while (!abort.load()) {
        // left counts down over the whole read, so all of the chunks together must arrive within
        // kMaxMasterAnswerMs of the start.
        const int64_t left = kMaxMasterAnswerMs - (nowMs() - start);
        if (left <= 0) return "Master server response too slow";
        int64_t silentMs = 0;
        bool readable = false;
        // Wait in short slices so a shutdown is not held up.
        while (silentMs < kMasterReceiveTimeoutMs && silentMs < left && !abort.load()) {
            if (netWaitReadable(s, 100)) {
                readable = true;
                break;
            }
            // Each miss adds 100 ms; after 50 misses silentMs reaches 5000, and what has arrived
            // so far counts as the whole answer.
            silentMs += 100;
        }
        if (!readable) {
            if (silentMs >= kMasterReceiveTimeoutMs || abort.load()) return {};
            // Reached when the wait ended because left ran out; the next pass then reports the
            // answer as too slow.
            continue;
        }
        const long n = netRecv(s, chunk, sizeof chunk);
        if (n == kNetWouldBlock) continue;
        // 0 means the peer closed, so the answer ends with what has arrived; a receive error ends
        // it the same way.
        if (n <= 0) return {};
        // The size is checked before appending, so the answer never grows past
        // kMaxMasterAnswerBytes.
        if (answer.size() + static_cast<std::size_t>(n) > kMaxMasterAnswerBytes) return "Master server response too long";
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

bool parseServerListAnswer(std::string_view answer, std::vector<ServerEntry>& entries, std::string& error) {
    entries.clear();
    std::size_t pos = 0;
    std::string_view line;
    if (!nextLine(answer, pos, line)) {
        error = "Empty response from master server";
        return false;
    }
    // Leading blanks and a sign are allowed, as atoi allows them; a line that holds no number at all
    // is no list (random bytes would otherwise read as an empty one).
    std::string_view countText = line;
    int32_t count = 0;
    // Counts above kMaxServerCount, such as 10001, and negative counts are refused.
    if (!scanInt(countText, count) || count < 0 || count > kMaxServerCount) {
        error = "Malformed server count in master server response";
        return false;
    }
    // read counts every line taken, including empty and skipped ones, so count bounds the lines
    // read, not the entries kept; an answer shorter than count is still accepted.
    for (int32_t read = 0; read < count && nextLine(answer, pos, line); ++read) {
        if (line.empty()) continue;
        const std::vector<std::string_view> f = splitFields(line);
        if (f.size() < 6) continue;
        ServerEntry e;
        e.port = parseLeadingInt(f[2]);
        // The port is checked before any field is copied, so a bad line costs no allocations.
        if (e.port < 1 || e.port > 65535) continue;
        e.name = std::string(f[0]);
        e.host = std::string(f[1]);
        // Negative player counts become 0.
        e.players = std::max<int32_t>(0, parseLeadingInt(f[3]));
        e.maxPlayers = std::max<int32_t>(0, parseLeadingInt(f[4]));
        e.map = std::string(f[5]);
        // locked is set only when a seventh field exists and reads non-zero.
        e.locked = f.size() >= 7 && parseLeadingInt(f[6]) != 0;
        entries.push_back(std::move(e));
    }
    return true;
}

void refreshServerList(const std::string& host, int port) {
    ServerListClient& b = browser();
    if (b.busy.load()) return;
    // The finished previous worker must be joined before assigning a new std::thread, because
    // assigning over a joinable thread calls std::terminate.
    if (b.worker.joinable()) b.worker.join();
    // joinServerListThread may have left abort set, which would cut the new query short.
    b.abort.store(false);
    b.state.store(ServerListState::Querying);
    b.busy.store(true);
    try {
        b.worker = std::thread(serverListThreadMain, host, port);
    } catch (const std::system_error&) {
        const std::string error = "Failed to initialize network layer";
        // publish clears busy and shows Failed, so a later refresh can still start.
        publish(b, &error, nullptr);
    }
}

int serverListState() {
    return browser().state.load();
}

std::string serverListError() {
    ServerListClient& b = browser();
    std::lock_guard<std::mutex> lock(b.listMutex);
    return b.error;
}

std::vector<ServerEntry> serverList() {
    ServerListClient& b = browser();
    std::lock_guard<std::mutex> lock(b.listMutex);
    return b.servers;
}

void joinServerListThread() {
    ServerListClient& b = browser();
    if (!b.worker.joinable()) return;
    b.abort.store(true);
    b.worker.join();
}

void setServerListPublishedHook(ServerListPublishedHook hook) {
    browser().publishedHook.store(hook);
}

void resetServerListForTests() {
    ServerListClient& b = browser();
    // The worker is joined without setting abort, so this waits for the current query to run to
    // its end.
    if (b.worker.joinable()) b.worker.join();
    std::lock_guard<std::mutex> lock(b.listMutex);
    b.servers.clear();
    b.error.clear();
    b.state.store(ServerListState::NotRefreshed);
    b.busy.store(false);
    b.abort.store(false);
    b.publishedHook.store(nullptr);
}

void serverListThreadMain(std::string host, int port) {
    ServerListClient& b = browser();
    std::string error;
    // Only the first successful start is remembered; after a failed start, the next query tries
    // again.
    if (!b.networkStarted.load()) {
        if (!netStartup()) {
            error = "Failed to initialize network layer";
            publish(b, &error, nullptr);
            return;
        }
        b.networkStarted.store(true);
    }

    const std::string portText = std::to_string(port);
    std::vector<NetAddress> addresses;
    std::string resolverText;
    ResolveOutcome outcome = ResolveOutcome::Failed;
    if (port >= 1 && port <= 65535)
        outcome = resolveAbandonable(host, portText, false, b.abort, addresses, resolverText);
    else
        resolverText = "port out of range";
    if (outcome == ResolveOutcome::Abandoned) {
        error = "Could not resolve master server address: " + host + " (cancelled)";
        publish(b, &error, nullptr);
        return;
    }
    if (outcome == ResolveOutcome::Failed || addresses.empty()) {
        if (resolverText.empty()) resolverText = "no address";
        error = "Could not resolve master server address: " + host + " (" + resolverText + ")";
        publish(b, &error, nullptr);
        return;
    }

    NetSocket sock = kNoSocket;
    std::string lastReason;
    for (const NetAddress& a : addresses) {
        // An abort here leaves sock unset, so the query ends below as a connect failure.
        if (b.abort.load()) break;
        NetSocket s = netOpenFor(a);
        if (s == kNoSocket) continue;
        std::string numeric;
        if (!netAddressText(a, numeric)) numeric.assign(1, '?');
        int code = 0;
        bool timedOut = false;
        if (netConnectWithin(s, a, kMasterConnectTimeoutMs, code, timedOut, &b.abort)) {
            sock = s;
            break;
        }
        if (b.abort.load()) {
            netClose(s);
            break;
        }
        const std::string reason = timedOut ? "timed out - no answer (a firewall or the network may be blocking it)"
                                            : "socket error " + std::to_string(code);
        // Only the last address's reason is kept for the error text.
        lastReason = numeric + ": " + reason;
        netClose(s);
    }
    if (sock == kNoSocket) {
        error = "Could not connect to master server " + host + ":" + portText;
        if (!lastReason.empty()) error += " (" + lastReason + ")";
        publish(b, &error, nullptr);
        return;
    }

    static const char request[] = "LIST\n";
    netSend(sock, request, 5);
    std::string answer;
    error = receiveAnswer(sock, answer, b.abort);
    netClose(sock);
    // No error and no bytes means the peer closed or stayed silent before sending anything.
    if (error.empty() && answer.empty()) error = "No response from master server";
    std::vector<ServerEntry> entries;
    if (error.empty() && !parseServerListAnswer(answer, entries, error)) {
        // error set by the parser
    }
    if (!error.empty())
        publish(b, &error, nullptr);
    else
        publish(b, nullptr, &entries);
}
