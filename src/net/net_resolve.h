#pragma once
// Name resolution that a worker can walk away from: the system resolver runs on a detached thread of
// its own, so a stop request is noticed within 50 ms even while the name service hangs; the
// abandoned resolver thread later drops its answer and ends by itself.
#include <atomic>
#include <string>
#include <vector>

#include "arch/net_socket.h"

// A resolver with netResolve's contract; tests install slow or failing ones.
using NetResolveFunction = int (*)(const std::string& host, const std::string& port, bool datagram,
                                   std::vector<NetAddress>& out, std::string& errorText);

enum class ResolveOutcome { Resolved, Failed, Abandoned };

// Resolves host and port (decimal text); returns Resolved (out filled, possibly empty), Failed
// (errorText is the resolver's text), or Abandoned as soon as abandon reads true.
ResolveOutcome resolveAbandonable(const std::string& host, const std::string& port, bool datagram,
                                  const std::atomic<bool>& abandon, std::vector<NetAddress>& out,
                                  std::string& errorText);
// Replaces the resolver used from now on; nullptr restores the system's.
void setNetResolver(NetResolveFunction resolver);
