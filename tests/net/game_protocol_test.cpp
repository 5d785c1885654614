// Datagram layouts of the game-server protocol, checked byte by byte against the wire tables, and
// the decoders fed with cut, padded, non-finite and random datagrams.
#include "net/game_protocol.h"
#include "app/plain_id.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Assembles four bytes with the lowest first, so bytes 04 03 02 01 read as 0x01020304; the checks
// therefore hold on any host byte order.
uint32_t u32At(const uint8_t* d, std::size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Copies the assembled bits into a float with memcpy, so the test sees exactly the bit pattern on
// the wire and no conversion.
float f32At(const uint8_t* d, std::size_t at) {
    uint32_t bits = u32At(d, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Takes the whole fixed-size field, then cuts at the first NUL; with no NUL, find gives npos and
// substr keeps all size bytes.
std::string textAt(const uint8_t* d, std::size_t at, std::size_t size) {
    std::string s(reinterpret_cast<const char*>(d + at), size);
    return s.substr(0, s.find('\0'));
}

// Every float here is exactly representable, so EXPECT_EQ can compare floats exactly, and pilotId
// and sequence have four distinct bytes, so swapped or shifted bytes show up.
PilotStateMessage sampleState() {
    PilotStateMessage s;
    s.pilotId = 0x01020304u;
    s.sequence = 0xA0B0C0D0u;
    s.position[0] = 1.5f;
    s.position[1] = -2.25f;
    s.position[2] = 1000.0f;
    s.yaw = 0.5f;
    s.pitch = -0.25f;
    s.roll = 3.0f;
    s.mainRotorRpm = 2400.0f;
    s.tailRotorRpm = 9000.0f;
    s.spoolUp = 0.75f;
    s.crashed = true;
    return s;
}

}  // namespace

// Each expected size is the sum of its fields: join 1 type byte + 4 + 24 + 32 + 24 = 85, chat 1 +
// 4 + 128 = 133, welcome 1 + 4 + 24 = 29, peer info 1 + 4 + 24 + 24 = 53, and peer left 1 + 4 = 5.
TEST(GameProtocol, EncodedSizesAndOffsetsFollowTheWireTables) {
    const auto join = encodeJoin("Ace", "pw", "Logo600");
    ASSERT_EQ(join.size(), 85u);
    EXPECT_EQ(join[0], 1);
    EXPECT_EQ(u32At(join.data(), 1), 1u);
    EXPECT_EQ(textAt(join.data(), 5, 24), "Ace");
    EXPECT_EQ(textAt(join.data(), 29, 32), "pw");
    EXPECT_EQ(textAt(join.data(), 61, 24), "Logo600");

    const auto state = encodePilotState(GameMessageType::PilotState, sampleState());
    // 46 is 1 type byte + 4 id + 4 sequence + 9 floats of 4 bytes + 1 crashed byte, so the floats
    // start at offset 9 and the flag sits at 45.
    ASSERT_EQ(state.size(), 46u);
    EXPECT_EQ(state[0], 4);
    EXPECT_EQ(u32At(state.data(), 1), 0x01020304u);
    EXPECT_EQ(state[1], 0x04);  // little-endian
    EXPECT_EQ(u32At(state.data(), 5), 0xA0B0C0D0u);
    const float expected[9] = {1.5f, -2.25f, 1000.0f, 0.5f, -0.25f, 3.0f, 2400.0f, 9000.0f, 0.75f};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(f32At(state.data(), 9 + 4 * i), expected[i]) << i;
    EXPECT_EQ(state[45], 1);

    const auto chat = encodeChat(GameMessageType::Chat, 77, "hello");
    ASSERT_EQ(chat.size(), 133u);
    EXPECT_EQ(chat[0], 11);
    EXPECT_EQ(u32At(chat.data(), 1), 77u);
    EXPECT_EQ(textAt(chat.data(), 5, 128), "hello");

    const auto leave = encodeLeave();
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0], 10);

    const auto welcome = encodeWelcome(9, "meadow");
    ASSERT_EQ(welcome.size(), 29u);
    EXPECT_EQ(welcome[0], 2);
    EXPECT_EQ(u32At(welcome.data(), 1), 9u);
    EXPECT_EQ(textAt(welcome.data(), 5, 24), "meadow");

    const auto reject = encodeReject(2);
    ASSERT_EQ(reject.size(), 2u);
    EXPECT_EQ(reject[0], 3);
    EXPECT_EQ(reject[1], 2);

    const auto info = encodePeerInfo(5, "Bob", "Goblin");
    ASSERT_EQ(info.size(), 53u);
    EXPECT_EQ(info[0], 6);
    EXPECT_EQ(u32At(info.data(), 1), 5u);
    EXPECT_EQ(textAt(info.data(), 5, 24), "Bob");
    EXPECT_EQ(textAt(info.data(), 29, 24), "Goblin");

    const auto left = encodePeerLeft(0xDEADBEEFu);
    ASSERT_EQ(left.size(), 5u);
    EXPECT_EQ(left[0], 7);
    EXPECT_EQ(u32At(left.data(), 1), 0xDEADBEEFu);
}

// A field of N bytes keeps at most N - 1 characters so its last byte can hold the NUL: 30 'n' in
// the 24-byte name give 23 and a NUL at 5 + 23 = 28, and even a model of exactly 24 is cut to 23.
TEST(GameProtocol, TextFieldsAreCutToTheirSizeAndAlwaysEndInNul) {
    const std::string name(30, 'n'), password(40, 'p'), model(24, 'm'), text(200, 't');
    const auto join = encodeJoin(name, password, model);
    EXPECT_EQ(textAt(join.data(), 5, 24), std::string(23, 'n'));
    EXPECT_EQ(join[28], 0);
    EXPECT_EQ(textAt(join.data(), 29, 32), std::string(31, 'p'));
    EXPECT_EQ(join[60], 0);
    EXPECT_EQ(textAt(join.data(), 61, 24), std::string(23, 'm'));
    EXPECT_EQ(join[84], 0);
    const auto chat = encodeChat(GameMessageType::Chat, 1, text);
    EXPECT_EQ(textAt(chat.data(), 5, 128), std::string(127, 't'));
    EXPECT_EQ(chat[132], 0);

    // Filling with 0xAA marks every byte the copy leaves untouched, so the checks show "ab" is
    // written with a single NUL and no zero padding after it.
    uint8_t field[8];
    std::memset(field, 0xAA, sizeof field);
    copyPacketField(field, 4, "ab");
    EXPECT_EQ(field[0], 'a');
    EXPECT_EQ(field[2], 0);
    EXPECT_EQ(field[3], 0xAA);  // the bytes behind the NUL stay
    // A field without NUL reads to its end.
    const uint8_t full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(readPacketField(full, 4), "wxyz");
}

TEST(GameProtocol, EveryServerMessageDecodesAtItsSizeIsIgnoredShorterAndAcceptedLonger) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* name;
    };
    // Turns whatever container each encoder returns into a vector, so all cases share one type.
    auto vec = [](const auto& a) { return std::vector<uint8_t>(a.begin(), a.end()); };
    const std::vector<Case> cases = {
        {vec(encodeWelcome(9, "meadow")), "welcome"},
        {vec(encodeReject(1)), "reject"},
        {vec(encodePilotState(GameMessageType::PeerState, sampleState())), "peer state"},
        {vec(encodePeerInfo(5, "Bob", "Goblin")), "peer info"},
        {vec(encodePeerLeft(5)), "peer left"},
        {vec(encodeChat(GameMessageType::PeerChat, 5, "hi")), "peer chat"},
        {vec(encodeJoin("Ace", "", "Logo")), "join"},
    };
    // Dispatches on the type byte and throws the decoded values away; only the accept or refuse
    // result is tested. The cases are never empty, so reading b[0] is in bounds.
    auto decodeAny = [](const std::vector<uint8_t>& b, std::size_t n) {
        uint32_t id;
        std::string a, c;
        uint8_t reason;
        PilotStateMessage s;
        JoinMessage j;
        switch (b[0]) {
            case 1: return decodeJoin(b.data(), n, j);
            case 2: return decodeWelcome(b.data(), n, id, a);
            case 3: return decodeReject(b.data(), n, reason);
            case 5: return decodePilotState(b.data(), n, s);
            case 6: return decodePeerInfo(b.data(), n, id, a, c);
            case 7: return decodePeerLeft(b.data(), n, id);
            case 12: return decodeChat(b.data(), n, id, a);
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decodeAny(c.bytes, c.bytes.size()));
        // One byte short must be refused, so each decoder checks at least its full size before
        // reading a field.
        EXPECT_FALSE(decodeAny(c.bytes, c.bytes.size() - 1));
        std::vector<uint8_t> longer = c.bytes;
        // Padding with 0xEE up to the largest datagram must still decode, so trailing bytes beyond
        // a message are not grounds for refusal.
        longer.resize(kMaxGameDatagram, 0xEE);
        EXPECT_TRUE(decodeAny(longer, longer.size()));
    }

    uint32_t id = 0;
    std::string airfield;
    const auto welcome = encodeWelcome(9, "meadow");
    ASSERT_TRUE(decodeWelcome(welcome.data(), welcome.size(), id, airfield));
    EXPECT_EQ(id, 9u);
    EXPECT_EQ(airfield, "meadow");

    PilotStateMessage s;
    const auto bytes = encodePilotState(GameMessageType::PeerState, sampleState());
    ASSERT_TRUE(decodePilotState(bytes.data(), bytes.size(), s));
    EXPECT_EQ(s.pilotId, 0x01020304u);
    EXPECT_EQ(s.sequence, 0xA0B0C0D0u);
    EXPECT_EQ(s.position[2], 1000.0f);
    EXPECT_EQ(s.roll, 3.0f);
    EXPECT_EQ(s.spoolUp, 0.75f);
    EXPECT_TRUE(s.crashed);
    auto crashed = bytes;
    crashed[45] = 7;  // any non-zero byte is crashed
    ASSERT_TRUE(decodePilotState(crashed.data(), crashed.size(), s));
    EXPECT_TRUE(s.crashed);

    // A message of another type is not taken for this one.
    EXPECT_FALSE(decodeWelcome(bytes.data(), bytes.size(), id, airfield));
    // The 29-byte welcome is also shorter than a 46-byte state, so this refusal can follow from
    // length alone; the check just above, a full-size state given to the welcome decoder, is the
    // one that rests on the type byte.
    EXPECT_FALSE(decodePilotState(welcome.data(), welcome.size(), s));
}

// Each of the nine floats is replaced in turn by NaN, +inf and -inf, 27 datagrams in all, and
// every one must be refused.
TEST(GameProtocol, StatesWithNonFiniteNumbersAreRefused) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (int field = 0; field < 9; ++field) {
        for (float b : bad) {
            auto bytes = encodePilotState(GameMessageType::PeerState, sampleState());
            uint32_t bits;
            std::memcpy(&bits, &b, 4);
            // Writes the replacement bits lowest byte first at 9 + 4 * field, matching the wire
            // order that u32At reads.
            for (int i = 0; i < 4; ++i) bytes[9 + 4 * field + i] = static_cast<uint8_t>(bits >> (8 * i));
            PilotStateMessage s;
            EXPECT_FALSE(decodePilotState(bytes.data(), bytes.size(), s)) << "field " << field;
        }
    }
}

// Reasons 1 to 3 have their own texts; 0 and the unknown 7 both fall back to the generic text.
TEST(GameProtocol, RejectReasonTexts) {
    EXPECT_STREQ(rejectReasonText(1), "Incorrect password");
    EXPECT_STREQ(rejectReasonText(2), "Server is full");
    EXPECT_STREQ(rejectReasonText(3), "Server uses an incompatible protocol version");
    EXPECT_STREQ(rejectReasonText(0), "Join rejected");
    EXPECT_STREQ(rejectReasonText(7), "Join rejected");
}

TEST(GameProtocol, DecodersSurviveRandomBytes) {
    // A fixed seed makes every run feed the same 20000 datagrams, so a failure can be reproduced.
    std::mt19937 rng(20261212u);
    std::vector<uint8_t> buffer(kMaxGameDatagram);
    for (int round = 0; round < 20000; ++round) {
        // Sizes run from 0 to kMaxGameDatagram inclusive, so empty and full-size buffers both
        // occur.
        const std::size_t size = rng() % (kMaxGameDatagram + 1);
        for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(rng());
        // Half the time the type byte is forced into 1..12, so decoders get past the type check
        // and parse random field bytes instead of refusing at once.
        if (size > 0 && rng() % 2) buffer[0] = static_cast<uint8_t>(1 + rng() % 12);
        uint32_t id;
        std::string a, b;
        uint8_t reason;
        PilotStateMessage s;
        JoinMessage j;
        decodeJoin(buffer.data(), size, j);
        decodeWelcome(buffer.data(), size, id, a);
        decodeReject(buffer.data(), size, reason);
        // Only a few floats are sampled, but any accepted state must hold finite values.
        if (decodePilotState(buffer.data(), size, s)) {
            EXPECT_TRUE(std::isfinite(s.position[0]) && std::isfinite(s.yaw) && std::isfinite(s.spoolUp));
        }
        if (decodePeerInfo(buffer.data(), size, id, a, b)) {
            // A 24-byte field with no NUL reads as all 24 bytes, so 24 is the most a decoded text
            // can hold; chat's limit is its 128-byte field in the same way.
            EXPECT_LE(a.size(), 24u);
            EXPECT_LE(b.size(), 24u);
        }
        decodePeerLeft(buffer.data(), size, id);
        if (decodeChat(buffer.data(), size, id, a)) {
            EXPECT_LE(a.size(), 128u);
        }
    }
}

// The cases show what isPlainId accepts: letters, digits, underscore, hyphen and single dots up to
// 63 bytes. It refuses 64 bytes, the empty string, any "..", both slash kinds, colon, space, an
// embedded NUL and bytes above 0x7F.
TEST(PlainId, OnlyPlainNamesMayBecomePaths) {
    struct Case {
        std::string id;
        bool plain;
    };
    const Case cases[] = {
        {"Logo600", true},
        {"goblin_700-v2.1", true},
        {std::string(63, 'a'), true},
        {std::string(64, 'a'), false},
        {"", false},
        {"..", false},
        {"a..b", false},
        {"../etc", false},
        {"model/sub", false},
        {"model\\sub", false},
        {"C:", false},
        {"name with space", false},
        {std::string("nul\0x", 5), false},
        {"\xC3\xA9t\xC3\xA9", false},
    };
    // The id is streamed into the failure message so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(isPlainId(c.id), c.plain) << c.id;
}
