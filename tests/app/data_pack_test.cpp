/*
 * Tests the data pack layer: the keystream cipher against known answers and a plain reference, the
 * 64-bit hash fixed by the format, and the LZ4 block decoder against liblz4's output and malformed
 * blocks. It also covers path normalisation, and opening and reading packs built by PackBuilder
 * and installed with usePack. PackTest cases work in a scratch folder, and resetDataPackForTests
 * clears the open pack between repeated opens. stderr or stdout is captured wherever a rejected
 * pack or a damaged file is reported. The last tests mutate valid packs, or put random bytes
 * behind a valid header, to check that reading never crashes and never returns bytes other than
 * those stored.
 */
#include "app/data_pack.h"

#include "app/pack_test_util.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace packtest;

namespace {

Bytes fromHex(const std::string& hex) {
    Bytes out;
    // Spaces between pairs are skipped; a lone digit at the end is ignored, because a pair needs
    // two characters.
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// ---- Cipher ----

struct KeystreamCase {
    const char* what;
    Bytes key;
    uint64_t nonce;  // header value; its little-endian bytes are the construction's 8-byte nonce
    uint64_t position;
    // The expected first 64 keystream bytes as hexadecimal text.
    const char* first64;
};

// A key of all zeros except its last byte.
Bytes keyWithLastByte(unsigned char b) {
    Bytes k(32, 0);
    k[31] = b;
    return k;
}

// Key bytes 0, 1, ..., 31.
Bytes countingKey() {
    Bytes k(32);
    for (int i = 0; i < 32; ++i) k[i] = static_cast<unsigned char>(i);
    return k;
}

TEST(PackCipher, KnownAnswersOfTheSixtyFourBitNonceConstruction) {
    const KeystreamCase cases[] = {
        {"zero key and nonce", Bytes(32, 0), 0, 0,
         "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
         "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586"},
        {"second block", Bytes(32, 0), 0, 64,
         "9f07e7be5551387a98ba977c732d080dcb0f29a048e3656912c6533e32ee7aed"
         "29b721769ce64e43d57133b074d839d531ed1f28510afb45ace10a1f4b794d6f"},
        {"key ending in 01", keyWithLastByte(1), 0, 0,
         "4540f05a9f1fb296d7736e7b208e3c96eb4fe1834688d2604f450952ed432d41"
         "bbe2a0b6ea7566d2a5d1e7e20d42af2c53d792b1c43fea817e9ad275ae546963"},
        {"nonce bytes 00..01", Bytes(32, 0), 0x0100000000000000ull, 0,
         "de9cba7bf3d69ef5e786dc63973f653a0b49e015adbff7134fcb7df137821031"
         "e85a050278a7084527214f73efc7fa5b5277062eb7a0433e445f41e31afab757"},
        {"nonce bytes 01..00", Bytes(32, 0), 1, 0,
         "ef3fdfd6c61578fbf5cf35bd3dd33b8009631634d21e42ac33960bd138e50d32"
         "111e4caf237ee53ca8ad6426194a88545ddc497a0b466e7d6bbdb0041b2f586b"},
        {"counting key and nonce", countingKey(), 0x0706050403020100ull, 0,
         "f798a189f195e66982105ffb640bb7757f579da31602fc93ec01ac56f85ac3c1"
         "34a4547b733b46413042c9440049176905d3be59ea1c53f15916155c2be8241a"},
    };
    for (const KeystreamCase& c : cases) {
        // XORing into 64 zero bytes leaves the keystream itself, starting at the case's byte
        // position.
        Bytes stream(64, 0);
        packKeystreamXor(c.key.data(), stream.data(), stream.size(), c.position, c.nonce);
        EXPECT_EQ(stream, fromHex(c.first64)) << c.what;
    }
}

// The stream can be entered anywhere: a slice encrypted from its own position must match the same
// slice of a whole-stream pass. The positions straddle 64-byte block edges (63, 64, 65, 255, 256,
// 257), and the lengths include 0.
TEST(PackCipher, AnyStartPositionMatchesTheStreamFromZero) {
    const Bytes plain = randomBytes(3000, 7);
    Bytes whole = plain;
    packCipherXor(whole.data(), whole.size(), 0, 0x1234567890ABCDEFull);
    for (size_t position : {1, 7, 63, 64, 65, 100, 255, 256, 257, 511, 1000, 2999, 3000}) {
        for (size_t length : {0, 1, 8, 100, 256, 1000}) {
            // Position 3000 passes only with length 0.
            if (position + length > plain.size()) continue;
            Bytes part(plain.begin() + position, plain.begin() + position + length);
            packCipherXor(part.data(), part.size(), position, 0x1234567890ABCDEFull);
            EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + position))
                << "position " << position << " length " << length;
        }
    }
    // XORing the same keystream again undoes the first pass, which restores the plain bytes.
    packCipherXor(whole.data(), whole.size(), 0, 0x1234567890ABCDEFull);
    EXPECT_EQ(whole, plain);
}

// The cipher written plainly, one 64-byte block at a time: the reference the vectorised code (four
// blocks per pass, in two instruction sets) must match byte for byte.
uint32_t rotateLeft(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// The 16-word state holds four constant words, eight key words read little-endian, the block
// counter's low then high word, and the nonce's low then high word. Ten passes of column then
// diagonal quarter rounds make 20 rounds, and the starting state is added back before the words
// are written out little-endian.
void referenceBlock(const unsigned char key[32], uint64_t block, uint64_t nonce, unsigned char out[64]) {
    uint32_t start[16] = {0x61707865u, 0x3320646eu, 0x79622d32u, 0x6b206574u};
    for (int i = 0; i < 8; ++i) {
        start[4 + i] = uint32_t(key[4 * i]) | uint32_t(key[4 * i + 1]) << 8 | uint32_t(key[4 * i + 2]) << 16 |
                       uint32_t(key[4 * i + 3]) << 24;
    }
    start[12] = static_cast<uint32_t>(block);
    start[13] = static_cast<uint32_t>(block >> 32);
    start[14] = static_cast<uint32_t>(nonce);
    start[15] = static_cast<uint32_t>(nonce >> 32);
    uint32_t x[16];
    std::copy(start, start + 16, x);
    const auto quarter = [&x](int a, int b, int c, int d) {
        x[a] += x[b], x[d] = rotateLeft(x[d] ^ x[a], 16);
        x[c] += x[d], x[b] = rotateLeft(x[b] ^ x[c], 12);
        x[a] += x[b], x[d] = rotateLeft(x[d] ^ x[a], 8);
        x[c] += x[d], x[b] = rotateLeft(x[b] ^ x[c], 7);
    };
    for (int round = 0; round < 10; ++round) {
        quarter(0, 4, 8, 12), quarter(1, 5, 9, 13), quarter(2, 6, 10, 14), quarter(3, 7, 11, 15);
        quarter(0, 5, 10, 15), quarter(1, 6, 11, 12), quarter(2, 7, 8, 13), quarter(3, 4, 9, 14);
    }
    for (int i = 0; i < 16; ++i) {
        const uint32_t word = x[i] + start[i];
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<unsigned char>(word >> (8 * b));
    }
}

void referenceXor(const unsigned char key[32], unsigned char* data, size_t length, uint64_t position, uint64_t nonce) {
    unsigned char stream[64];
    for (size_t i = 0; i < length; ++i) {
        const uint64_t at = position + i;
        // A block is computed for the first byte and again at each 64-byte edge. A start at
        // position 100 therefore begins at byte 36 of block 1.
        if (i == 0 || at % 64 == 0) referenceBlock(key, at / 64, nonce, stream);
        data[i] ^= stream[at % 64];
    }
}

TEST(PackCipher, BothInstructionSetsGiveThePlainReferenceStream) {
    std::mt19937_64 rng(99);
    for (int i = 0; i < 200; ++i) {
        const Bytes key = randomBytes(32, static_cast<uint32_t>(i));
        const uint64_t nonce = rng();
        // Odd cases use full 64-bit positions, which reach block counters past 2^32; even cases
        // stay in the first 5000 bytes. Lengths of 0 to 1499 also leave passes that do not fill
        // four blocks.
        const uint64_t position = i % 2 ? rng() : rng() % 5000;
        Bytes fast = randomBytes(rng() % 1500, static_cast<uint32_t>(i + 1000));
        Bytes baseline = fast;
        Bytes reference = fast;
        packKeystreamXor(key.data(), fast.data(), fast.size(), position, nonce);
        packKeystreamXorBaseline(key.data(), baseline.data(), baseline.size(), position, nonce);
        referenceXor(key.data(), reference.data(), reference.size(), position, nonce);
        EXPECT_EQ(fast, reference) << "case " << i;
        EXPECT_EQ(baseline, reference) << "case " << i;
    }
}

TEST(PackCipher, BlockCounterCarriesIntoItsHighWord) {
    // Block 2^32 is counter words (0, 1); it must equal the stream a fresh start at that block gives.
    const Bytes key = countingKey();
    // Byte position of block 2^32 (64 bytes per block). The 512-byte run from 256 before it spans
    // blocks 2^32 - 4 to 2^32 + 3.
    const uint64_t carry = 64ull << 32;
    Bytes across(512, 0);
    packKeystreamXor(key.data(), across.data(), across.size(), carry - 256, 5);
    Bytes after(256, 0);
    packKeystreamXor(key.data(), after.data(), after.size(), carry, 5);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), across.begin() + 256));
    Bytes low(256, 0);
    packKeystreamXor(key.data(), low.data(), low.size(), 0, 5);
    // If the carry were lost, block 2^32 would use counter words (0, 0) and repeat block 0.
    EXPECT_NE(after, low);
}

// ---- Hash ----

TEST(PackHash, ValuesAreFixedByTheFormat) {
    // Packs built earlier must stay readable: these values may never change.
    std::string counting32, sevens100;
    for (int i = 0; i < 32; ++i) counting32.push_back(static_cast<char>(i));
    for (int i = 0; i < 100; ++i) sevens100.push_back(static_cast<char>(i * 7));
    EXPECT_EQ(packHash64("", 0), 0x865A46603FEBC899ull);
    EXPECT_EQ(packHash64("a", 1), 0x7392972C20CAD29Eull);
    EXPECT_EQ(packHash64(counting32.data(), counting32.size()), 0x861C52DE45755E02ull);
    EXPECT_EQ(packHash64(sevens100.data(), sevens100.size()), 0xA161E255F0130D93ull);
}

TEST(PackHash, EveryByteAndTheLengthCount) {
    // A one-bit flip at any of the 97 positions must change the hash.
    const Bytes data = randomBytes(97, 3);
    const uint64_t base = packHash64(data.data(), data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        Bytes flipped = data;
        flipped[i] ^= 0x01;
        EXPECT_NE(packHash64(flipped.data(), flipped.size()), base) << "byte " << i;
    }
    const Bytes zeros(64, 0);
    // The same zero bytes at lengths 0, 32 and 33 hash differently, so the length is part of the
    // hash.
    EXPECT_NE(packHash64(zeros.data(), 32), packHash64(zeros.data(), 33));
    EXPECT_NE(packHash64(zeros.data(), 0), packHash64(zeros.data(), 32));
}

// ---- LZ4 ----

Bytes compressWithLiblz4(const Bytes& data, int level) {
    // One byte more than LZ4_compressBound. A failed compression returns n <= 0 and leaves an
    // empty block, which the callers assert against.
    Bytes block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))) + 1);
    const char* src = reinterpret_cast<const char*>(data.data());
    char* dst = reinterpret_cast<char*>(block.data());
    const int n = level == 0 ? LZ4_compress_default(src, dst, static_cast<int>(data.size()), static_cast<int>(block.size()))
                             : LZ4_compress_HC(src, dst, static_cast<int>(data.size()), static_cast<int>(block.size()), level);
    block.resize(static_cast<size_t>(n > 0 ? n : 0));
    return block;
}

TEST(Lz4Decode, DecodesWhatLiblz4Encodes) {
    // The sizes sit on LZ4's edges: 15 and 16 around the token's 4-bit length field, 65535 and
    // 65536 around the largest match offset, and blocks of 1 and 5 MiB.
    const size_t sizes[] = {0, 1, 4, 12, 13, 15, 16, 17, 31, 64, 255, 1000, 65535, 65536, 70000, 1 << 20, 5 << 20};
    for (size_t size : sizes) {
        // Incompressible random bytes, text with repeats, and one repeated byte that gives long
        // overlapping matches.
        const Bytes inputs[] = {randomBytes(size, 11), textLikeBytes(size, 12), Bytes(size, 'z')};
        for (const Bytes& data : inputs) {
            // Level 0 uses the default compressor; 9 uses the high-compression one, whose output
            // parses differently.
            for (int level : {0, 9}) {
                const Bytes block = compressWithLiblz4(data, level);
                ASSERT_FALSE(block.empty());
                // Filled with 0xAA first, so any byte the decoder fails to write shows in the
                // comparison.
                Bytes out(data.size(), 0xAA);
                EXPECT_TRUE(lz4DecodeBlock(block.data(), block.size(), out.data(), out.size()))
                    << "size " << size << " level " << level;
                EXPECT_TRUE(out == data) << "size " << size << " level " << level;
            }
        }
    }
}

TEST(Lz4Decode, OverlappingMatchRepeatsItsPattern) {
    const Bytes block = {0x20, 'a', 'b', 0x02, 0x00, 0x00};  // "ab", then 4 bytes from 2 back, then an empty run
    Bytes out(6);
    ASSERT_TRUE(lz4DecodeBlock(block.data(), block.size(), out.data(), out.size()));
    EXPECT_EQ(std::string(out.begin(), out.end()), "ababab");
}

TEST(Lz4Decode, MalformedBlocksFail) {
    struct Case {
        const char* what;
        Bytes block;
        size_t outSize;
    };
    // Token 0x10 means one literal and a match of 0 + 4 bytes, so {0x10, 'a', 0x01, 0x00} yields
    // five bytes. Output sizes of 4 and 10 must fail, because the decoder wants the output filled
    // exactly. With offset 2, that match would start one byte before the output.
    const Case cases[] = {
        {"empty input, output expected", {}, 1},
        {"input ends inside the literal length extension", {0xF0}, 20},
        {"input ends after 255 in the literal length extension", {0xF0, 0xFF}, 300},
        {"one offset byte", {0x10, 'a', 0x01}, 5},
        {"offset 0", {0x10, 'a', 0x00, 0x00}, 5},
        {"offset before the start of the output", {0x10, 'a', 0x02, 0x00}, 5},
        {"input ends inside the match length extension", {0x1F, 'a', 0x01, 0x00}, 40},
        {"input ends after 255 in the match length extension", {0x1F, 'a', 0x01, 0x00, 0xFF}, 300},
        {"literal run past the end of the input", {0x50, 'a', 'b'}, 5},
        {"literal run past the end of the output", {0x30, 'a', 'b', 'c'}, 2},
        {"match past the end of the output", {0x10, 'a', 0x01, 0x00}, 4},
        {"output not filled", {0x10, 'a', 0x01, 0x00}, 10},
        {"literals only, output not filled", {0x20, 'a', 'b'}, 3},
        {"input left after the output is full", {0x10, 'a', 0x01, 0x00, 0x10, 'b'}, 5},
    };
    for (const Case& c : cases) {
        Bytes out(c.outSize);
        EXPECT_FALSE(lz4DecodeBlock(c.block.data(), c.block.size(), out.data(), out.size())) << c.what;
    }
    // Empty input into empty output succeeds.
    EXPECT_TRUE(lz4DecodeBlock(nullptr, 0, nullptr, 0));
    // "a" then a 4-byte match one back gives "aaaaa". A block may end after a match here; it need
    // not end in literals.
    const Bytes fine = {0x10, 'a', 0x01, 0x00};
    Bytes out(5);
    EXPECT_TRUE(lz4DecodeBlock(fine.data(), fine.size(), out.data(), out.size()));
}

TEST(Lz4Decode, TruncatedOrCutBlocksFailInsideTheirBuffers) {
    const Bytes data = textLikeBytes(5000, 21);
    const Bytes block = compressWithLiblz4(data, 0);
    // Every seventh prefix length, including 0, must fail when decoded into the full-size output.
    for (size_t cut = 0; cut < block.size(); cut += 7) {
        Bytes shortBlock(block.begin(), block.begin() + cut);  // own allocation, so ASan sees overreads
        Bytes out(data.size());
        EXPECT_FALSE(lz4DecodeBlock(shortBlock.data(), shortBlock.size(), out.data(), out.size())) << cut;
    }
    // The whole block into an output one byte short must also fail.
    Bytes smallOut(data.size() - 1);
    EXPECT_FALSE(lz4DecodeBlock(block.data(), block.size(), smallOut.data(), smallOut.size()));
}

// ---- Paths ----

TEST(NormalisePackPath, Examples) {
    struct Case {
        const char* in;
        bool lower;
        const char* out;
    };
    // "./" and "/./" segments go, repeated separators and leading slashes collapse, and
    // backslashes become slashes. A trailing "/" or "/." and every ".." stay. Lowering changes
    // ASCII letters only, so the non-ASCII bytes pass unchanged; with lower false the case is
    // kept.
    const Case cases[] = {
        {"./model/Heli/Body.obj", true, "model/heli/body.obj"},
        {"misc\\lang\\\\cs.txt", true, "misc/lang/cs.txt"},
        {"a/./b", true, "a/b"},
        {"././x", true, "x"},
        {"//a//b", true, "a/b"},
        {".//x", true, "x"},
        {"../a/../b", true, "../a/../b"},
        {"a/", true, "a/"},
        {"a/.", true, "a/."},
        {"./", true, ""},
        {"", true, ""},
        {"Model/HELI.cfg", false, "Model/HELI.cfg"},
        {"\xC3\x84/X", true, "\xC3\x84/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalisePackPath(c.in, c.lower), c.out) << c.in;
}

// ---- Opening ----

Bytes smallPack() {
    // Two small entries that form the base of each rejection case.
    PackBuilder b;
    b.addFile("misc/a.txt", "alpha", 5);
    b.addFile("misc/b.txt", "bravo bravo bravo bravo bravo", 29);
    return b.build();
}

struct RejectCase {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* reason;
};

TEST_F(PackTest, RejectedPacksAreReportedAndIgnored) {
    // A 63-byte file is rejected as not a pack, and an index offset of 63 as a damaged header. An
    // index size of 2^26 + 1 bytes is refused. The offsets near 2^64 check that offset plus size
    // does not wrap into range.
    const RejectCase cases[] = {
        {"63-byte file", [](Bytes& p) { p.resize(63); }, "not a Halvex Air data pack"},
        {"other magic", [](Bytes& p) { p[7] = '2'; }, "not a Halvex Air data pack"},
        {"version 2", [](Bytes& p) { setU32(p, kVersionAt, 2); }, "a data pack of another version"},
        {"index offset 63", [](Bytes& p) { setU64(p, kIndexOffsetAt, 63); }, "damaged header"},
        {"index size 67,108,865", [](Bytes& p) { setU32(p, kIndexSizeAt, 67108865); }, "damaged header"},
        {"index past the pack size", [](Bytes& p) { setU64(p, kPackSizeAt, getU64(p, kPackSizeAt) - 1); },
         "damaged header"},
        {"index offset near 2^64", [](Bytes& p) { setU64(p, kIndexOffsetAt, ~0ull - 2); }, "damaged header"},
        {"file shorter than the pack size", [](Bytes& p) { p.pop_back(); }, "incomplete (truncated) data pack"},
        {"flipped index byte", [](Bytes& p) { p[getU64(p, kIndexOffsetAt) + 3] ^= 0x10; }, "damaged index"},
        {"flipped index hash", [](Bytes& p) { p[kIndexHashAt] ^= 0x01; }, "damaged index"},
        {"more entries than the index holds",
         [](Bytes& p) { rewriteIndex(p, [](Bytes&, uint32_t& count) { ++count; }); }, "damaged index"},
        {"name longer than the index",
         [](Bytes& p) { rewriteIndex(p, [](Bytes& index, uint32_t&) { index[0] = 0xFF; index[1] = 0x7F; }); },
         "damaged index"},
        {"file range past the pack size",
         [](Bytes& p) { rewriteIndex(p, [](Bytes& index, uint32_t&) { index[2 + 10 + 8] = 0xFF; }); },
         "damaged index"},
        {"file offset near 2^64",
         [](Bytes& p) {
             rewriteIndex(p, [](Bytes& index, uint32_t&) { setU64(index, 2 + 10, ~0ull - 1); });
         },
         "damaged index"},
    };
    for (const RejectCase& c : cases) {
        // Each case starts with no pack open, so the earlier case's rejection does not carry over.
        resetDataPackForTests();
        Bytes pack = smallPack();
        c.damage(pack);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(usePack(packPath(), pack)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  packPath().string() + ": " + c.reason + " - ignoring it\n")
            << c.what;
        EXPECT_TRUE(packFileNames().empty()) << c.what;
        std::vector<char> out;
        EXPECT_FALSE(readPackFile("misc/a.txt", out)) << c.what;  // no loose copy either
    }
}

TEST_F(PackTest, AMissingPackIsSilent) {
    testing::internal::CaptureStderr();
    // A missing path, and a folder in place of a file, fail without any message and leave no
    // names.
    EXPECT_FALSE(openDataPackAt((scratch / "none.dat").string()));
    std::filesystem::create_directories(scratch / "folder.dat");
    EXPECT_FALSE(openDataPack((scratch / "folder.dat").string()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(packFileNames().empty());
}

TEST_F(PackTest, DefaultOpenHappensOnceAndCountsEveryEntry) {
    PackBuilder b;
    b.addFile("Misc/Font.ttf", "first", 5);
    b.addFile("misc\\font.ttf", "second", 6);
    b.addFile("misc/other.txt", "x", 1);
    writeBytes(packPath(), b.build());
    WorkingDirectory here(scratch.path());
    testing::internal::CaptureStdout();
    // Listing the names opens the default pack in the working directory, just once. It prints the
    // entry count, 3, even though two names normalise to the same path.
    const std::vector<std::string> names = packFileNames();
    std::vector<char> out;
    EXPECT_TRUE(readPackFile("./misc/FONT.TTF", out));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data: halvex-air.dat (3 files)\n");
    EXPECT_EQ(names, (std::vector<std::string>{"Misc/Font.ttf", "misc\\font.ttf", "misc/other.txt"}));
    // Of two entries with the same normalised name, the later one is served; the listed names keep
    // their stored spelling.
    EXPECT_EQ(textOf(out), "second");
}

TEST_F(PackTest, ARejectedDefaultPackIsReportedOnceAndNotRetried) {
    writeBytes(packPath(), Bytes(63, 'H'));
    writeBytes(scratch / "misc/a.txt", bytesOf("disk"));
    WorkingDirectory here(scratch.path());
    testing::internal::CaptureStderr();
    std::vector<char> out;
    // Two reads trigger only one report of the rejected default pack; both are served from the
    // loose file.
    EXPECT_TRUE(readPackFile("./misc/a.txt", out));
    EXPECT_TRUE(readPackFile("./misc/a.txt", out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "./halvex-air.dat: not a Halvex Air data pack - ignoring it\n");
    EXPECT_EQ(textOf(out), "disk");
}

TEST_F(PackTest, APackChosenByPathReplacesTheDefaultOne) {
    PackBuilder other;
    other.addFile("chosen.txt", "chosen", 6);
    writeBytes(packPath(), smallPack());
    WorkingDirectory here(scratch.path());
    // A pack installed at another path takes the default one's place.
    ASSERT_TRUE(usePack(scratch / "other.dat", other.build()));
    EXPECT_EQ(packFileNames(), std::vector<std::string>{"chosen.txt"});

    // Also when the chosen pack is refused: the default one is then never opened.
    resetDataPackForTests();
    // A chosen path that cannot be opened still stops the default pack from opening: no names and
    // no open line on stdout.
    EXPECT_FALSE(openDataPackAt((scratch / "none.dat").string()));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(packFileNames().empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Flags of the descriptor this process holds on the file, as /proc shows them; -1 when it holds none.
long descriptorFlags(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    // Linux only: each descriptor link under /proc/self/fd is compared with the file's canonical
    // path, and the matching fdinfo's "flags:" value is read as octal.
    const fs::path target = fs::canonical(file);
    std::error_code ec;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(fd.path(), linkError) != target) continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string word;
        while (info >> word) {
            if (word != "flags:") continue;
            info >> word;
            return std::stol(word, nullptr, 8);
        }
    }
    return -1;
}

TEST_F(PackTest, TheOpenPackIsNotHandedToARestartedProgram) {
    constexpr long kCloseOnExec = 02000000;  // O_CLOEXEC in the flags /proc reports
    ASSERT_TRUE(usePack(packPath(), smallPack()));
    const long flags = descriptorFlags(packPath());
    ASSERT_NE(flags, -1);
    // With this bit set, a program started by exec does not inherit the descriptor.
    EXPECT_NE(flags & kCloseOnExec, 0);
}

// ---- Reading ----

TEST_F(PackTest, ServesStoredAndCompressedFilesByAnySpelling) {
    const Bytes text = textLikeBytes(100000, 5);
    const Bytes noise = randomBytes(5000, 6);
    PackBuilder b;
    ASSERT_TRUE(b.addFile("model/Heli/Body.obj", text.data(), text.size()));
    ASSERT_TRUE(b.addFile("shaders/Compiled/sky.vspv", noise.data(), noise.size()));
    // Compressible text is stored as LZ4 and random noise is stored plain, so both read paths are
    // covered.
    ASSERT_EQ(b.files()[0].method, kPackMethodLz4);
    ASSERT_EQ(b.files()[1].method, kPackMethodStored);
    ASSERT_TRUE(usePack(packPath(), b.build()));

    // Pre-filled so the test shows that a read replaces the vector's contents.
    std::vector<char> out = {'x'};
    EXPECT_TRUE(readPackFile("./model/heli/body.obj", out));
    EXPECT_TRUE(sameBytes(out, text));
    // Any case, backslashes and doubled separators reach the same entry.
    EXPECT_TRUE(readPackFile("MODEL\\Heli\\\\BODY.OBJ", out));
    EXPECT_EQ(out.size(), text.size());
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(readPackFileBytes("./shaders/Compiled/sky.vspv", bytes));
    EXPECT_EQ(bytes, noise);
    EXPECT_TRUE(packFileExists("./Model/heli/body.obj"));
    EXPECT_FALSE(packFileExists("./model/heli/rotor.obj"));
}

TEST_F(PackTest, EmptyFilesReadWithEitherMethod) {
    PackBuilder b;
    // Each method is forced, so an empty LZ4 entry exists as well as an empty stored one.
    b.addFile("empty0.txt", "", 0, PackMethodChoice::Stored);
    b.addFile("empty1.txt", "", 0, PackMethodChoice::Lz4);
    ASSERT_EQ(b.files()[1].method, kPackMethodLz4);
    ASSERT_TRUE(usePack(packPath(), b.build()));
    for (const char* name : {"empty0.txt", "empty1.txt"}) {
        std::vector<char> out = {'x'};
        EXPECT_TRUE(readPackFile(name, out)) << name;
        EXPECT_TRUE(out.empty()) << name;
    }
}

TEST_F(PackTest, ADamagedPackedFileFailsWithoutTryingTheLooseCopy) {
    const Bytes text = textLikeBytes(4000, 9);
    for (PackMethodChoice method : {PackMethodChoice::Stored, PackMethodChoice::Lz4}) {
        resetDataPackForTests();
        PackBuilder b;
        b.addFile("misc/lang/cs.txt", text.data(), text.size(), method);
        std::vector<uint64_t> offsets;
        Bytes pack = b.build(&offsets);
        // One flipped bit 17 bytes into the entry's data, for each method. The read fails with one
        // line naming the path as it was asked, leaves the output empty, and never falls back to
        // the intact loose copy.
        pack[offsets[0] + 17] ^= 0x40;
        writeBytes(scratch / "misc/lang/cs.txt", text);  // an intact loose copy
        WorkingDirectory here(scratch.path());
        ASSERT_TRUE(usePack(packPath(), pack));
        std::vector<char> out = {'x'};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readPackFile("./misc/lang/cs.txt", out));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "halvex-air.dat: ./misc/lang/cs.txt is damaged\n");
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(PackTest, InconsistentEntriesAreDamage) {
    const Bytes text = textLikeBytes(3000, 4);
    const Bytes block = compressWithLiblz4(text, 0);
    const uint64_t hash = packHash64(text.data(), text.size());
    struct Case {
        const char* what;
        PackBuilderFile file;
    };
    // Each raw entry is name, stored bytes, unpacked size, method and hash; method 0 is stored, 1
    // is LZ4, and 2 is unknown. Every pack opens, and the inconsistency shows only when "f" is
    // read.
    const Case cases[] = {
        {"unknown method", {"f", text, 3000, 2, hash}},
        {"stored with another unpacked size", {"f", text, 2999, 0, hash}},
        {"LZ4 decoding short of the unpacked size", {"f", block, 3001, 1, hash}},
        {"LZ4 with a smaller unpacked size", {"f", block, 2999, 1, hash}},
        {"unpacked size no LZ4 block of this size reaches", {"f", block, 0xFFFFFFFFu, 1, hash}},
        {"stored bytes that are no LZ4 block", {"f", text, 3000, 1, hash}},
        {"wrong hash", {"f", text, 3000, 0, hash ^ 1}},
    };
    for (const Case& c : cases) {
        resetDataPackForTests();
        PackBuilder b;
        b.addRawFile(c.file);
        ASSERT_TRUE(usePack(packPath(), b.build())) << c.what;
        std::vector<char> out;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readPackFile("f", out)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "halvex-air.dat: f is damaged\n") << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST_F(PackTest, APackCutShortAfterOpeningCannotBeRead) {
    const Bytes text = randomBytes(1000, 8);
    PackBuilder b;
    b.addFile("late.bin", text.data(), text.size());
    ASSERT_TRUE(usePack(packPath(), b.build()));
    // The pack stays open with its entries after the file is cut to 500 bytes. The read then fails
    // as unreadable rather than as damaged.
    std::filesystem::resize_file(packPath(), 500);
    std::vector<char> out = {'x'};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readPackFile("late.bin", out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "halvex-air.dat: can't read late.bin\n");
    EXPECT_TRUE(out.empty());
}

TEST_F(PackTest, FilesNotInThePackComeFromDiskAsSpelled) {
    writeBytes(scratch / "misc/Readme.txt", bytesOf("loose"));
    writeBytes(scratch / "misc/empty.txt", {});
    std::filesystem::create_directories(scratch / "model/heli");
    PackBuilder b;
    b.addFile("misc/packed.txt", "packed", 6);
    WorkingDirectory here(scratch.path());
    ASSERT_TRUE(usePack(packPath(), b.build()));

    std::vector<char> out;
    // Loose files are found by the name as given, relative or absolute.
    EXPECT_TRUE(readPackFile("./misc/Readme.txt", out));
    EXPECT_EQ(textOf(out), "loose");
    EXPECT_TRUE(readPackFile(std::filesystem::absolute("misc/Readme.txt").string(), out));
    EXPECT_EQ(textOf(out), "loose");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readPackFile("./misc/readme.txt", out));  // the disk is case-sensitive, the pack is not
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(readPackFile("./misc/missing.txt", out));
    // A missing file, a wrong case and a folder all fail without any message.
    EXPECT_FALSE(readPackFile("./model/heli", out));  // a folder is not a file
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    out = {'x'};
    EXPECT_TRUE(readPackFile("./misc/empty.txt", out));
    EXPECT_TRUE(out.empty());

    // packFileExists follows the same rules: the pack ignores case, the disk does not, and a
    // folder does not count.
    EXPECT_TRUE(packFileExists("./misc/Readme.txt"));
    EXPECT_TRUE(packFileExists("./MISC/PACKED.TXT"));
    EXPECT_FALSE(packFileExists("./misc/readme.txt"));
    EXPECT_FALSE(packFileExists("./model/heli"));
}

TEST_F(PackTest, WithoutAPackEverythingComesFromDisk) {
    writeBytes(scratch / "misc/a.txt", bytesOf("disk"));
    WorkingDirectory here(scratch.path());
    testing::internal::CaptureStdout();
    std::vector<char> out;
    EXPECT_TRUE(readPackFile("misc/a.txt", out));
    EXPECT_EQ(textOf(out), "disk");
    // With no pack present, nothing is printed and there are no names.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(packFileNames().empty());
}

// ---- Any bytes as a pack ----

TEST_F(PackTest, MutatedPacksNeverCrashAndNeverServeWrongBytes) {
    const Bytes text = textLikeBytes(2000, 31);
    const Bytes noise = randomBytes(300, 32);
    PackBuilder b;
    b.addFile("a.txt", text.data(), text.size());
    b.addFile("b.bin", noise.data(), noise.size());
    b.addFile("c.txt", "", 0, PackMethodChoice::Lz4);
    const Bytes valid = b.build();
    const std::vector<std::pair<const char*, const Bytes*>> files = {{"a.txt", &text}, {"b.bin", &noise}};

    std::mt19937 rng(2024);
    for (int iteration = 0; iteration < 600; ++iteration) {
        Bytes pack = valid;
        // The 600 iterations cycle through four kinds of damage: flipped bytes, truncation, a
        // header field, and index bytes behind a valid index hash.
        const int kind = iteration % 4;
        if (kind == 0) {  // flipped bytes anywhere
            for (unsigned n = 1 + rng() % 4; n > 0; --n) pack[rng() % pack.size()] ^= static_cast<unsigned char>(1 + rng() % 255);
        } else if (kind == 1) {  // cut anywhere
            pack.resize(rng() % pack.size());
        } else if (kind == 2) {  // a random header field value
            // One of the twelve 32-bit words from byte 8 on; a third of the values are below 4096,
            // to land near plausible sizes and offsets.
            const size_t at = 8 + 4 * (rng() % 12);
            setU32(pack, at, static_cast<uint32_t>(rng() % 3 == 0 ? rng() % 4096 : rng()));
        } else {  // index bytes changed behind a valid index hash, so the entry checks are reached
            rewriteIndex(pack, [&](Bytes& index, uint32_t& count) {
                for (unsigned n = 1 + rng() % 3; n > 0; --n) index[rng() % index.size()] = static_cast<unsigned char>(rng());
                // Now and then the entry count is also set to a value from 0 to 5.
                if (rng() % 8 == 0) count = rng() % 6;
            });
        }
        resetDataPackForTests();
        testing::internal::CaptureStderr();
        usePack(packPath(), pack);
        for (const auto& [name, content] : files) {
            std::vector<char> out;
            // A successful read must give the stored bytes exactly, and a failed one an empty
            // vector.
            if (readPackFile(name, out)) {
                if (kind != 3) {  // a re-hashed index may legitimately point a name at other bytes
                    EXPECT_TRUE(sameBytes(out, *content))
                        << "iteration " << iteration;
                }
            } else {
                EXPECT_TRUE(out.empty());
            }
        }
        std::vector<char> out;
        // The empty LZ4 entry is read only to show that it does not crash; its result is not
        // checked.
        readPackFile("c.txt", out);
        // Throws away whatever was reported, so the next iteration starts with an empty capture.
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(PackTest, RandomBytesBehindAValidHeaderStartNeverCrash) {
    std::mt19937 rng(77);
    for (int iteration = 0; iteration < 300; ++iteration) {
        // Packs of 64 to 463 random bytes with a valid magic and version. The index offset is 64
        // to 127, the index size below 200, and the declared size up to 7 bytes short of the real
        // one. Only the absence of a crash is checked.
        Bytes pack = randomBytes(64 + rng() % 400, static_cast<uint32_t>(iteration));
        std::memcpy(pack.data(), kPackMagic, 8);
        setU32(pack, kVersionAt, 1);
        setU64(pack, kIndexOffsetAt, 64 + rng() % 64);
        setU32(pack, kIndexSizeAt, rng() % 200);
        setU64(pack, kPackSizeAt, pack.size() - rng() % 8);
        resetDataPackForTests();
        testing::internal::CaptureStderr();
        usePack(packPath(), pack);
        std::vector<char> out;
        readPackFile("a.txt", out);
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
