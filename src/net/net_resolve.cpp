/*
 * Runs the installed resolver, or netResolve when none is installed, on a detached thread while
 * the caller polls an abandon flag, so the caller can leave a hanging lookup behind.
 */
#include "net/net_resolve.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// What the resolver thread and the waiting worker share; whoever lets go last frees it.
struct PendingResolve {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int code = 0;
    std::vector<NetAddress> addresses;
    std::string errorText;
};

// Read once per call, so a resolver installed during a lookup affects only later calls.
std::atomic<NetResolveFunction> installedResolver{nullptr};

}  // namespace

void setNetResolver(NetResolveFunction resolver) {
    installedResolver.store(resolver);
}

ResolveOutcome resolveAbandonable(const std::string& host, const std::string& port, bool datagram,
                                  const std::atomic<bool>& abandon, std::vector<NetAddress>& out,
                                  std::string& errorText) {
    out.clear();
    errorText.clear();
    NetResolveFunction resolve = installedResolver.load();
    if (!resolve) resolve = &netResolve;
    // Shared with the detached thread, which may outlive this call after Abandoned; host and port
    // are captured by value for the same reason.
    auto pending = std::make_shared<PendingResolve>();
    try {
        std::thread([pending, resolve, host, port, datagram] {
            std::vector<NetAddress> addresses;
            std::string text;
            const int code = resolve(host, port, datagram, addresses, text);
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->code = code;
            pending->addresses = std::move(addresses);
            pending->errorText = std::move(text);
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        errorText = "no thread for the name lookup";
        return ResolveOutcome::Failed;
    }
    std::unique_lock<std::mutex> lock(pending->mutex);
    // finished is tested before abandon, so an answer already in wins over a late stop; the 50 ms
    // timed wait bounds how long a stop goes unnoticed.
    while (!pending->finished) {
        if (abandon.load()) return ResolveOutcome::Abandoned;
        pending->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (pending->code != 0) {
        errorText = pending->errorText;
        return ResolveOutcome::Failed;
    }
    out = std::move(pending->addresses);
    return ResolveOutcome::Resolved;
}
