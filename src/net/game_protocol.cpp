/*
 * Builds and parses the fixed-size game messages. Each encoder fills a zeroed std::array at fixed
 * byte offsets using putU32, putF32 and copyPacketField. Each decoder first checks the pointer,
 * the length and the type byte, then reads the same offsets back using getU32, getF32 and
 * readPacketField. The encoder and decoder offsets of each message must stay in step with each
 * other and with the size constants, because nothing else ties them together. A decoder that
 * refuses a datagram returns false before it writes to any output.
 */
#include "net/game_protocol.h"

#include <cmath>
#include <cstring>

#include "app/little_endian.h"

namespace {

// True only for a non-null buffer of at least need bytes whose first byte is type; longer buffers
// also pass, so trailing bytes are ignored.
bool typed(const uint8_t* data, std::size_t size, std::size_t need, uint8_t type) {
    return data && size >= need && data[0] == type;
}

}  // namespace

void copyPacketField(uint8_t* field, std::size_t size, std::string_view text) {
    // A zero-size field has no room even for the NUL, so nothing is written.
    if (size == 0) return;
    // One byte is kept for the NUL: with size 24 and a 30-byte text, 23 bytes are copied and
    // field[23] becomes 0.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n) std::memcpy(field, text.data(), n);
    field[n] = 0;
}

std::string readPacketField(const uint8_t* field, std::size_t size) {
    // A field filled to its last byte with no NUL is read whole, so the result never runs past the
    // field.
    const void* nul = std::memchr(field, 0, size);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - field) : size;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::array<uint8_t, kJoinSize> encodeJoin(std::string_view pilotName, std::string_view password,
                                          std::string_view model, uint32_t version) {
    // Zero-initialised so that the bytes behind each text's NUL go out as zeros.
    std::array<uint8_t, kJoinSize> m{};
    m[0] = GameMessageType::Join;
    putU32(&m[1], version);
    // Offsets: 1 type byte and 4 version bytes put the name at 5, the 24-byte name puts the
    // password at 29, the 32-byte password puts the model at 61, and 61 + 24 gives the 85 of
    // kJoinSize.
    copyPacketField(&m[5], kPilotNameField, pilotName);
    copyPacketField(&m[29], kPasswordField, password);
    copyPacketField(&m[61], kModelField, model);
    return m;
}

std::array<uint8_t, kPilotStateSize> encodePilotState(uint8_t type, const PilotStateMessage& s) {
    std::array<uint8_t, kPilotStateSize> m{};
    m[0] = type;
    putU32(&m[1], s.pilotId);
    putU32(&m[5], s.sequence);
    putF32(&m[9], s.position[0]);
    putF32(&m[13], s.position[1]);
    putF32(&m[17], s.position[2]);
    putF32(&m[21], s.yaw);
    putF32(&m[25], s.pitch);
    putF32(&m[29], s.roll);
    putF32(&m[33], s.mainRotorRpm);
    putF32(&m[37], s.tailRotorRpm);
    putF32(&m[41], s.spoolUp);
    // Nine reals from offset 9 to 44, four bytes each, leave byte 45 for the crashed flag, which
    // makes the 46 bytes of kPilotStateSize.
    m[45] = s.crashed ? 1 : 0;
    return m;
}

std::array<uint8_t, kChatSize> encodeChat(uint8_t type, uint32_t pilotId, std::string_view text) {
    std::array<uint8_t, kChatSize> m{};
    m[0] = type;
    putU32(&m[1], pilotId);
    copyPacketField(&m[5], kChatField, text);
    return m;
}

std::array<uint8_t, kLeaveSize> encodeLeave() {
    // The type is the only byte.
    return {GameMessageType::Leave};
}

std::array<uint8_t, kWelcomeSize> encodeWelcome(uint32_t pilotId, std::string_view airfield) {
    std::array<uint8_t, kWelcomeSize> m{};
    m[0] = GameMessageType::Welcome;
    putU32(&m[1], pilotId);
    copyPacketField(&m[5], kAirfieldField, airfield);
    return m;
}

std::array<uint8_t, kRejectSize> encodeReject(uint8_t reason) {
    return {GameMessageType::Reject, reason};
}

std::array<uint8_t, kPeerInfoSize> encodePeerInfo(uint32_t pilotId, std::string_view name, std::string_view model) {
    std::array<uint8_t, kPeerInfoSize> m{};
    m[0] = GameMessageType::PeerInfo;
    putU32(&m[1], pilotId);
    copyPacketField(&m[5], kPilotNameField, name);
    copyPacketField(&m[29], kModelField, model);
    return m;
}

std::array<uint8_t, kPeerLeftSize> encodePeerLeft(uint32_t pilotId) {
    std::array<uint8_t, kPeerLeftSize> m{};
    m[0] = GameMessageType::PeerLeft;
    putU32(&m[1], pilotId);
    return m;
}

bool decodeJoin(const uint8_t* data, std::size_t size, JoinMessage& out) {
    if (!typed(data, size, kJoinSize, GameMessageType::Join)) return false;
    out.version = getU32(data + 1);
    out.pilotName = readPacketField(data + 5, kPilotNameField);
    out.password = readPacketField(data + 29, kPasswordField);
    out.model = readPacketField(data + 61, kModelField);
    return true;
}

bool decodeWelcome(const uint8_t* data, std::size_t size, uint32_t& pilotId, std::string& airfield) {
    if (!typed(data, size, kWelcomeSize, GameMessageType::Welcome)) return false;
    pilotId = getU32(data + 1);
    airfield = readPacketField(data + 5, kAirfieldField);
    return true;
}

bool decodeReject(const uint8_t* data, std::size_t size, uint8_t& reason) {
    if (!typed(data, size, kRejectSize, GameMessageType::Reject)) return false;
    reason = data[1];
    return true;
}

bool decodePilotState(const uint8_t* data, std::size_t size, PilotStateMessage& out) {
    if (!data || size < kPilotStateSize) return false;
    if (data[0] != GameMessageType::PilotState && data[0] != GameMessageType::PeerState) return false;
    // All nine reals are read and checked before out is touched, so a refused state leaves out
    // unchanged; a NaN or infinity in any position refuses the whole message.
    float reals[9];
    for (int i = 0; i < 9; ++i) {
        reals[i] = getF32(data + 9 + 4 * i);
        if (!std::isfinite(reals[i])) return false;
    }
    out.pilotId = getU32(data + 1);
    out.sequence = getU32(data + 5);
    out.position[0] = reals[0];
    out.position[1] = reals[1];
    out.position[2] = reals[2];
    out.yaw = reals[3];
    out.pitch = reals[4];
    out.roll = reals[5];
    out.mainRotorRpm = reals[6];
    out.tailRotorRpm = reals[7];
    out.spoolUp = reals[8];
    out.crashed = data[45] != 0;
    return true;
}

bool decodePeerInfo(const uint8_t* data, std::size_t size, uint32_t& pilotId, std::string& name, std::string& model) {
    if (!typed(data, size, kPeerInfoSize, GameMessageType::PeerInfo)) return false;
    pilotId = getU32(data + 1);
    name = readPacketField(data + 5, kPilotNameField);
    model = readPacketField(data + 29, kModelField);
    return true;
}

bool decodePeerLeft(const uint8_t* data, std::size_t size, uint32_t& pilotId) {
    if (!typed(data, size, kPeerLeftSize, GameMessageType::PeerLeft)) return false;
    pilotId = getU32(data + 1);
    return true;
}

bool decodeChat(const uint8_t* data, std::size_t size, uint32_t& pilotId, std::string& text) {
    if (!data || size < kChatSize) return false;
    // Both chat types pass, so one decoder serves either direction.
    if (data[0] != GameMessageType::Chat && data[0] != GameMessageType::PeerChat) return false;
    pilotId = getU32(data + 1);
    text = readPacketField(data + 5, kChatField);
    return true;
}

const char* rejectReasonText(uint8_t reason) {
    // Reason 0 and any unlisted value fall back to the generic text.
    switch (reason) {
        case 1: return "Incorrect password";
        case 2: return "Server is full";
        case 3: return "Server uses an incompatible protocol version";
        default: return "Join rejected";
    }
}
