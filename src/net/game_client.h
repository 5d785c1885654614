#pragma once
// Game-server client: one UDP connection served by a worker thread that resolves the server, joins
// and receives; the main thread connects, disconnects, sends the own state and chat, and reads the
// results through copying getters. Every function runs on the main thread unless said otherwise.
// The join password travels in clear text: the protocol has no other form.
// A connected server may stay silent for as long as it likes (a pilot alone on it hears nothing).
// A server that has exited shows as the refusal of a datagram sent to it, which fails the connection
// at once. One the network no longer reaches shows as host or network unreachable answers, which a
// route gone for a moment (a Wi-Fi reconnect, a VPN switched, a cable replugged) also gives: they
// fail the connection only when they go on for kUnreachableOutageMs with no datagram from the server
// in between, and a pause as long in them ends the outage they make.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/ChatLine.h"
#include "net/GameConnectionState.h"
#include "net/RemotePilot.h"

// Chat lines kept; older ones are dropped first.
constexpr std::size_t kMaxChatLines = 200;
// Join request unanswered for longer than this (ms) fails the connection.
constexpr int64_t kJoinTimeoutMs = 5000;
// Unreachable answers lasting this long (ms) with no datagram from the server fail the connection.
constexpr int64_t kUnreachableOutageMs = 5000;

// Ends any connection, clears the module and starts a worker that joins host:port with the pilot
// name, password (empty for an open server) and model folder name. Returns at once.
void connectGameServer(const std::string& host, int port, const std::string& pilotName,
                       const std::string& password, const std::string& model);
// Sends LEAVE when connected, stops and joins the worker (within about 200 ms, also while it is
// still resolving the name), then state Disconnected and the module cleared.
void disconnectGameServer();
// disconnectGameServer; called once at program exit.
void shutdownGameClient();
// Own id 0; airfield, error text, pilot table, own name and chat log cleared. The send sequence stays.
void resetGameClient();
// GameConnectionState as an integer; lock-free.
int gameConnectionState();
// The id the server assigned, 0 before WELCOME; lock-free.
uint32_t ownPilotId();
// Why the connection failed or was rejected; empty otherwise.
std::string gameClientError();
// The server's airfield from WELCOME, as received; not checked as a plain id.
std::string serverAirfield();
// The chat log, oldest first, at most 200 lines.
std::vector<ChatLine> chatLog();
// Sends one 46-byte pilot state while connected (position in world units, angles in radians,
// rotor speeds in rpm, spool-up 0..1); does nothing otherwise. Allocates nothing.
void sendPilotState(const float position[3], float yaw, float pitch, float roll, float mainRpm,
                    float tailRpm, float spoolUp, bool crashed);
// Sends a chat line (cut to 127 bytes) while connected and echoes it into the log as from the own
// name ("Me" when empty).
void sendChat(const std::string& text);
// Replaces out with the remote pilots heard within the last 5 s, poses interpolated for now.
void snapshotRemotePilots(std::vector<RemotePilot>& out);
// The worker's body (worker thread).
void gameClientThreadMain(std::string host, int port, std::string pilotName, std::string password,
                          std::string model);
// Handles one received datagram of size bytes as the worker does (worker thread, or a test with no
// worker running); datagrams over 512 bytes must not reach it. WELCOME and REJECT count only while
// Connecting: an answer to a join that is over changes nothing.
void dispatchGameDatagram(const uint8_t* data, std::size_t size);
// Stores the error text under the data mutex.
void setGameClientError(const std::string& text);
// "socket error " and the last socket error code in decimal.
std::string socketErrorText();
// The local time as "%H:%M:%S".
std::string chatTimestamp();
// Called on the worker thread at the top of each turn of its receive loop (before it looks at the
// time-out, refusals and outages and waits for a datagram), with nothing locked; nullptr removes it.
// For tests that must hold the worker.
using GameClientWaitHook = void (*)();
void setGameClientWaitHook(GameClientWaitHook hook);
// Called with the socket error code of each failed send on the main thread (bySend true) and each
// failed receive on the worker (false), with nothing locked but the socket mutex on a send; the
// client then acts on the code it returns. nullptr removes it. For tests that must know which call
// was told of an error, or give the client a code the loopback cannot produce.
using GameClientSocketErrorHook = int (*)(int code, bool bySend);
void setGameClientSocketErrorHook(GameClientSocketErrorHook hook);
// Called before each send of the main thread on an open socket, with the socket mutex held; a nonzero
// return is an error code the send fails with at once, nothing sent, as when the host has no route
// to the server (the error hook then maps it as any other). nullptr removes it. For tests that take
// the route away.
using GameClientSendFaultHook = int (*)();
void setGameClientSendFaultHook(GameClientSendFaultHook hook);
