#pragma once
// Remote pilot smoothing: every accepted state starts a short interpolation from the pose shown
// towards the received one; a snapshot interpolates for the present moment and advances the rotor
// angles. The functions work on a given table and time (ms) so the caller supplies the lock and the
// clock; the game client runs them under its data mutex.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/PilotStateMessage.h"
#include "net/PilotTrack.h"
#include "net/RemotePilot.h"
#include "net/WaitingPilotInfo.h"

// Tracks kept at most; states and infos of further new ids are ignored until one is dropped.
constexpr std::size_t kMaxPilotTracks = 64;
// A pilot not heard from for longer than this (ms) leaves the snapshot.
constexpr int64_t kPilotSilenceMs = 5000;
// Names kept for pilots waiting for a free track; the oldest is dropped first.
constexpr std::size_t kMaxWaitingPilotInfos = 64;
// A remote position with a coordinate beyond this (world units) is refused: no airfield reaches
// that far (the widest ends 18,000 units out), and the view and sound maths stay well inside float
// range below it.
constexpr float kMaxRemoteCoordinate = 100000.0f;

// The id's track, inserted fresh (intervals 50 ms) when missing; nullptr for id 0 (no pilot has
// it) or when the table is full.
PilotTrack* pilotTrackFor(PilotTable& table, uint32_t id);
// Applies one PEER_STATE received at nowMs; false when it was dropped (repeat, older, jump over
// 1,000,000 sequence numbers, id 0, a position beyond kMaxRemoteCoordinate, or a new id with the
// table full). A new track takes the pilot's name and model from waiting, when it holds them.
bool applyPeerState(PilotTable& table, const PilotStateMessage& state, int64_t nowMs,
                    WaitingPilotInfos* waiting = nullptr);
// Applies one PEER_INFO: name and model as given, the model flagged plain or unknown; false when a
// new id found the table full, and then the info waits in waiting (when given) for a free track.
bool applyPeerInfo(PilotTable& table, uint32_t id, const std::string& name, const std::string& model, int64_t nowMs,
                   WaitingPilotInfos* waiting = nullptr);
// Forgets the pilot (PEER_LEFT): its track and any waiting info.
void removePilot(PilotTable& table, WaitingPilotInfos& waiting, uint32_t id);
// Replaces out with the table's pilots at nowMs: drops those silent for more than 5000 ms, advances
// the rotor angles and interpolates the poses (written back as the shown pose), in table order.
void snapshotPilotTable(PilotTable& table, int64_t nowMs, std::vector<RemotePilot>& out);
