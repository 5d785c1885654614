#pragma once
// The game-server protocol: one message per UDP datagram, first byte the type, unsigned 32-bit
// integers and single-precision reals little-endian with no gaps, texts in fixed NUL-padded fields.
// Decoders take any bytes: a datagram shorter than its type's size or of another type is refused,
// extra bytes are ignored, and a state carrying a non-finite number is refused.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/PilotStateMessage.h"

struct GameMessageType {
    enum : uint8_t {
        Join = 1,
        Welcome = 2,
        Reject = 3,
        PilotState = 4,
        PeerState = 5,
        PeerInfo = 6,
        PeerLeft = 7,
        Leave = 10,
        Chat = 11,
        PeerChat = 12,
    };
};

constexpr uint32_t kGameProtocolVersion = 1;
constexpr std::size_t kJoinSize = 85;
constexpr std::size_t kWelcomeSize = 29;
constexpr std::size_t kRejectSize = 2;
constexpr std::size_t kPilotStateSize = 46;
constexpr std::size_t kPeerInfoSize = 53;
constexpr std::size_t kPeerLeftSize = 5;
constexpr std::size_t kLeaveSize = 1;
constexpr std::size_t kChatSize = 133;
// Receive buffer size; a longer datagram is dropped whole.
constexpr std::size_t kMaxGameDatagram = 512;
// Text field sizes in bytes, the closing NUL included.
constexpr std::size_t kPilotNameField = 24;
constexpr std::size_t kPasswordField = 32;
constexpr std::size_t kModelField = 24;
constexpr std::size_t kAirfieldField = 24;
constexpr std::size_t kChatField = 128;

// Copies min(text length, size - 1) bytes of text and one NUL into field; bytes behind stay.
void copyPacketField(uint8_t* field, std::size_t size, std::string_view text);
// The field's bytes up to the first NUL or the end of the field.
std::string readPacketField(const uint8_t* field, std::size_t size);

// Client to server.
std::array<uint8_t, kJoinSize> encodeJoin(std::string_view pilotName, std::string_view password,
                                          std::string_view model, uint32_t version = kGameProtocolVersion);
// PILOT_STATE (type PilotState) or PEER_STATE (type PeerState).
std::array<uint8_t, kPilotStateSize> encodePilotState(uint8_t type, const PilotStateMessage& state);
// CHAT (type Chat) or PEER_CHAT (type PeerChat); the text is cut to 127 bytes.
std::array<uint8_t, kChatSize> encodeChat(uint8_t type, uint32_t pilotId, std::string_view text);
std::array<uint8_t, kLeaveSize> encodeLeave();
// Server to client.
std::array<uint8_t, kWelcomeSize> encodeWelcome(uint32_t pilotId, std::string_view airfield);
std::array<uint8_t, kRejectSize> encodeReject(uint8_t reason);
std::array<uint8_t, kPeerInfoSize> encodePeerInfo(uint32_t pilotId, std::string_view name, std::string_view model);
std::array<uint8_t, kPeerLeftSize> encodePeerLeft(uint32_t pilotId);

struct JoinMessage {
    uint32_t version = 0;
    std::string pilotName;
    std::string password;
    std::string model;
};
bool decodeJoin(const uint8_t* data, std::size_t size, JoinMessage& out);
bool decodeWelcome(const uint8_t* data, std::size_t size, uint32_t& pilotId, std::string& airfield);
bool decodeReject(const uint8_t* data, std::size_t size, uint8_t& reason);
// Either state type (the first byte must be 4 or 5); refuses non-finite reals.
bool decodePilotState(const uint8_t* data, std::size_t size, PilotStateMessage& out);
bool decodePeerInfo(const uint8_t* data, std::size_t size, uint32_t& pilotId, std::string& name, std::string& model);
bool decodePeerLeft(const uint8_t* data, std::size_t size, uint32_t& pilotId);
// Either chat type (the first byte must be 11 or 12).
bool decodeChat(const uint8_t* data, std::size_t size, uint32_t& pilotId, std::string& text);
// The English text of a REJECT reason: 1 "Incorrect password", 2 "Server is full",
// 3 "Server uses an incompatible protocol version", others "Join rejected".
const char* rejectReasonText(uint8_t reason);
