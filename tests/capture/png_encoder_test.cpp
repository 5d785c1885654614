/*
 * Checks the PNG encoder against references that share no code with it: a local chunk splitter
 * with its own bit-by-bit CRC-32 and Adler-32, plus stb_image decoding and zlib inflation from
 * png_decode.h. The helpers split a file into chunks, inflate its single IDAT back to the filtered
 * rows and read each row's filter-type byte. With these, the tests pin exact bytes for tiny files,
 * the fixed-Huffman bit packing, the filter picked per row, the reach of matches at the window
 * limit, and bit-exact round trips at many sizes. Pictures come from a seeded xorshift generator,
 * so every run encodes the same input.
 */
#include "capture/png_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture/png_decode.h"

namespace {

using capture_test::decodePng;
using capture_test::inflateZlib;

// One parsed chunk. The CRC is the value stored in the file, not one recomputed here; readChunks
// compares the two.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    uint32_t crc = 0;
};

// Big-endian is the byte order PNG uses for chunk lengths, CRCs and IHDR sizes, and zlib uses it
// for the Adler-32 trailer. The caller must supply four readable bytes.
uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Bit-by-bit CRC-32, independent of the encoder's table.
uint32_t slowCrc32(const uint8_t* data, size_t size) {
    // The register starts at all ones and is inverted on return. For each bit, 0u - (crc & 1u) is
    // all ones when the low bit is set and zero otherwise, so the polynomial is XORed in only in
    // that case, with no branch.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Both sums are reduced modulo 65521 after every byte, so the 64-bit values never grow large. s2
// goes to the high half and s1 to the low. Empty input gives 1.
uint32_t slowAdler32(const std::vector<uint8_t>& data) {
    uint64_t s1 = 1, s2 = 0;
    for (uint8_t b : data) {
        s1 = (s1 + b) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    return uint32_t(s2 << 16 | s1);
}

// Splits a PNG file into its chunks; fails the test on a bad signature, size or CRC.
std::vector<Chunk> readChunks(const std::vector<uint8_t>& file) {
    static const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Chunk> chunks;
    // EXPECT_GE records a failure but does not return, so the size test below is still needed to
    // keep memcmp from reading past a short file.
    EXPECT_GE(file.size(), 8u);
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "bad signature";
        return chunks;
    }
    size_t at = 8;
    // Each chunk is 12 bytes of framing (length, type, CRC) around its payload. The loop ends at
    // the exact end of the file or at the first malformed chunk; in that case the chunks before it
    // are still returned, along with a failure.
    while (at < file.size()) {
        if (file.size() - at < 12) {
            ADD_FAILURE() << "truncated chunk at " << at;
            break;
        }
        const uint32_t length = readBigEndian32(&file[at]);
        // Written as length > size - at - 12 rather than at + 12 + length > size, so a huge
        // declared length cannot wrap the sum. The check above has already shown that the 12 bytes
        // fit.
        if (length > file.size() - at - 12) {
            ADD_FAILURE() << "chunk runs past the end at " << at;
            break;
        }
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        c.data.assign(file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
        c.crc = readBigEndian32(&file[at + 8 + length]);
        // The CRC covers the type and the payload but not the length field, so it starts at at + 4
        // and spans length + 4 bytes.
        EXPECT_EQ(c.crc, slowCrc32(&file[at + 4], length + 4)) << "CRC of " << c.type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    return chunks;
}

// The filtered image (type byte + row) that the file's single IDAT inflates to.
std::vector<uint8_t> filteredImage(const std::vector<uint8_t>& file, int width, int height) {
    // Only the chunk count is checked here. The middle chunk is taken to be the IDAT;
    // FileLayoutIsSignatureIhdrOneIdatIend checks the types themselves.
    const std::vector<Chunk> chunks = readChunks(file);
    if (chunks.size() != 3) {
        ADD_FAILURE() << "expected IHDR, IDAT, IEND";
        return {};
    }
    // Each row inflates to one filter byte plus width x 3 RGB bytes. For example, 37 x 23 gives 23
    // x 112 = 2576 bytes. This size also serves as the inflate buffer guess. A wrong size is
    // reported by the EXPECT below without ending the test.
    const size_t size = size_t(height) * (size_t(width) * 3 + 1);
    std::vector<uint8_t> data = inflateZlib(chunks[1].data, size);
    EXPECT_EQ(data.size(), size);
    return data;
}

std::vector<uint8_t> filterTypes(const std::vector<uint8_t>& filtered, int width, int height) {
    std::vector<uint8_t> types;
    const size_t stride = size_t(width) * 3 + 1;
    // The loop also stops once a row's start would lie past the data. A short or empty inflation
    // then yields fewer types instead of an out-of-range read, and callers detect it through
    // types.size().
    for (int r = 0; r < height && size_t(r) * stride < filtered.size(); ++r) types.push_back(filtered[size_t(r) * stride]);
    return types;
}

// Deterministic generator for pictures.
uint32_t nextRandom(uint32_t& state) {
    // xorshift with shifts 13, 17 and 5. A nonzero state never becomes zero, but a zero state
    // stays zero forever.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A picture that mixes what screenshots hold: smooth gradients, flat panels, texture grain and
// a band of noise, so filters of every type, long and short matches and literals all occur.
std::vector<uint8_t> mixedPicture(int width, int height, uint32_t seed) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // Setting the low bit keeps the xorshift state nonzero even for seed 0.
    uint32_t state = seed | 1u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // x * 4 / width runs 0..3 across the picture and y * 3 / height runs 0..2 down it, so
            // the sum mod 4 gives diagonal bands. For example, at 37 x 23, x = 20 gives 2 and y =
            // 10 gives 1, so that pixel falls in zone 3, the noise.
            const int zone = (x * 4 / width + y * 3 / std::max(height, 1)) % 4;
            if (zone == 0) {
                // The max(..., 1) terms keep a width or height of 1 from dividing by zero. 128 +
                // 100 sin stays within 28..228, so the cast never wraps.
                p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
                p[1] = uint8_t(y * 255 / std::max(height - 1, 1));
                p[2] = uint8_t(128 + 100 * std::sin(x * 0.05 + y * 0.03));
            } else if (zone == 1) {
                p[0] = 40; p[1] = 44; p[2] = 52;
            } else if (zone == 2) {
                // Grain: the low bits of one random value add 16, 16 and 8 levels around a fixed
                // colour.
                const uint32_t r = nextRandom(state);
                p[0] = uint8_t(90 + (r & 15)); p[1] = uint8_t(140 + ((r >> 4) & 15)); p[2] = uint8_t(60 + ((r >> 8) & 7));
            } else {
                // Noise: the three low bytes of one random value.
                const uint32_t r = nextRandom(state);
                p[0] = uint8_t(r); p[1] = uint8_t(r >> 8); p[2] = uint8_t(r >> 16);
            }
        }
    }
    return rgb;
}

// The whole file is compared byte for byte, so any change to the IHDR fields, zlib flags, block
// type, bit packing, Adler-32 or either CRC shows up in this test.
TEST(PngEncoder, OneBlackPixelIsExactly) {
    const uint8_t black[3] = {0, 0, 0};
    const std::vector<uint8_t> expected = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                          // signature
        0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R', 0x00, 0x00, 0x00, 0x01,        // IHDR, width 1
        0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE,  // height 1, RGB8
        0x00, 0x00, 0x00, 0x0A, 'I', 'D', 'A', 'T',                                // IDAT of 10 bytes
        0x78, 0x01,                                                                // zlib header
        0x63, 0x00, 0x02, 0x00,  // fixed block: literal 0, length 3 at distance 1, end of block
        0x00, 0x04, 0x00, 0x01,  // Adler-32 of four zero bytes
        0xB1, 0x86, 0x90, 0x44,                                                    // IDAT CRC
        0x00, 0x00, 0x00, 0x00, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82,        // IEND
    };
    EXPECT_EQ(encodePng(black, 1, 1), expected);
}

// Null pixels and a non-positive width or height each give an empty vector instead of a file.
TEST(PngEncoder, RefusesWhatIsNoPicture) {
    const uint8_t rgb[3] = {1, 2, 3};
    EXPECT_TRUE(encodePng(nullptr, 1, 1).empty());
    EXPECT_TRUE(encodePng(rgb, 0, 1).empty());
    EXPECT_TRUE(encodePng(rgb, 1, 0).empty());
    EXPECT_TRUE(encodePng(rgb, -1, 1).empty());
}

// Each case is a single row, so the whole zlib payload of the IDAT, Adler-32 included, can be
// compared with a stream packed by hand.
TEST(PngEncoder, FixedCodesGoOutMostSignificantBitFirstAfterTheBlockHeader) {
    // Expected zlib streams packed by hand from the fixed code table of RFC 1951 (3.2.6): literals
    // 0..143 take 8 bits, 144..255 9 bits; length symbols 256..279 7 bits, 280..287 8 bits; Huffman
    // codes most-significant bit first, the block header and extra bits least-significant first.
    struct Case {
        const char* what;
        std::vector<uint8_t> rgb;
        int width;
        std::vector<uint8_t> zlib;
    };
    // The "lengths" case is 100 pixels, giving 300 zero bytes plus a zero filter byte. It depends
    // on an all-zero row choosing filter 0, which FirstRowNeverChoosesUpOrPaeth checks.
    const Case cases[] = {
        // Filter 0, then literals 143 and 144 (both sides of the 8/9-bit step) and 255; end of block.
        {"literals", {143, 144, 255}, 1,
         {0x78, 0x01, 0x63, 0xE8, 0x9F, 0xF0, 0x1F, 0x00, 0x03, 0xD0, 0x02, 0x1F}},
        // 301 zero bytes: literal 0, length 258 (symbol 285, 8 bits), length 42 (symbol 274 and three
        // extra bits), both at distance 1.
        {"lengths", std::vector<uint8_t>(300, 0), 100,
         {0x78, 0x01, 0x63, 0x18, 0x05, 0xC4, 0x03, 0x00, 0x01, 0x2D, 0x00, 0x01}},
    };
    for (const Case& c : cases) {
        const std::vector<Chunk> chunks = readChunks(encodePng(c.rgb.data(), c.width, 1));
        ASSERT_EQ(chunks.size(), 3u) << c.what;
        EXPECT_EQ(chunks[1].data, c.zlib) << c.what;
    }
}

// The leading 0xAA shows that writePngChunk appends and leaves earlier contents alone. out[9] and
// out[11] are the first and last payload bytes. The CRC spans 7 bytes: the type plus the 3 data
// bytes. A null pointer with size 0 is accepted for an empty payload.
TEST(PngEncoder, ChunkCarriesLengthTypeDataAndCrc) {
    std::vector<uint8_t> out = {0xAA};
    const uint8_t data[3] = {1, 2, 3};
    writePngChunk(out, "abCD", data, 3);
    ASSERT_EQ(out.size(), 1u + 4 + 4 + 3 + 4);
    EXPECT_EQ(readBigEndian32(&out[1]), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[5]), 4), "abCD");
    EXPECT_EQ(out[9], 1);
    EXPECT_EQ(out[11], 3);
    EXPECT_EQ(readBigEndian32(&out[12]), slowCrc32(&out[5], 7));

    std::vector<uint8_t> end;
    writePngChunk(end, "IEND", nullptr, 0);
    EXPECT_EQ(end, (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(PngEncoder, FileLayoutIsSignatureIhdrOneIdatIend) {
    const int w = 37, h = 23;
    const std::vector<uint8_t> rgb = mixedPicture(w, h, 7);
    const std::vector<uint8_t> file = encodePng(rgb.data(), w, h);
    const std::vector<Chunk> chunks = readChunks(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // IHDR: width and height as big-endian 32-bit values, bit depth 8, colour type 2 (RGB), then
    // compression, filter and interlace all 0.
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 37, 0, 0, 0, 23, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());

    const std::vector<uint8_t>& z = chunks[1].data;
    ASSERT_GT(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x01);
    // Block header bits are read least-significant first: BFINAL = 1, then BTYPE = 01. The low
    // three bits are therefore 1 + 2 = 3.
    EXPECT_EQ(z[2] & 7, 3) << "one final block with the fixed codes";
    const std::vector<uint8_t> filtered = filteredImage(file, w, h);
    // The Adler-32 trailer must cover the filtered bytes the IDAT inflates to, not the raw pixels.
    EXPECT_EQ(readBigEndian32(&z[z.size() - 4]), slowAdler32(filtered));
}

// Above the first row every byte counts as zero. Up therefore yields the same bytes as None, and
// Paeth predicts from the left just as Sub does. Each case checks the chosen type and also that
// the row decodes back unchanged.
TEST(PngEncoder, FirstRowNeverChoosesUpOrPaeth) {
    // Up equals None and Paeth equals Sub in the first row; the lower number wins the tie.
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        uint8_t expected;
    };
    const Case cases[] = {
        {"flat row: Sub is cheapest", std::vector<uint8_t>(30, 200), 1},
        {"zero row: all tie at 0", std::vector<uint8_t>(30, 0), 0},
        {"small alternating values: None is cheapest", {0, 0, 0, 5, 5, 5, 0, 0, 0, 5, 5, 5, 0, 0, 0, 5, 5, 5}, 0},
        {"ramp: Sub is cheapest", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}, 1},
    };
    for (const Case& c : cases) {
        // Three bytes per pixel: the 30-byte rows are 10 pixels wide and the ramp is 5.
        const int w = int(c.row.size() / 3);
        const std::vector<uint8_t> file = encodePng(c.row.data(), w, 1);
        const std::vector<uint8_t> filtered = filteredImage(file, w, 1);
        ASSERT_FALSE(filtered.empty()) << c.name;
        EXPECT_EQ(filtered[0], c.expected) << c.name;
        EXPECT_EQ(decodePng(file).rgb, c.row) << c.name;
    }
}

// From row 1 on, each row equals the one above, so Up leaves all zeros. Row 0 has no row above and
// is left unchecked. In the all-zero picture every filter leaves zeros, so the tie goes to 0 on
// every row and the whole filtered image is zero.
TEST(PngEncoder, EqualRowsChooseUpUnlessAllZero) {
    const int w = 29, h = 9;
    std::vector<uint8_t> row(size_t(w) * 3);
    // The sum wraps in uint8_t. For example, i = 20 gives 277, stored as 21. The row is therefore
    // varied rather than flat.
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(17 + i * 13);
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y) rgb.insert(rgb.end(), row.begin(), row.end());
    std::vector<uint8_t> filtered = filteredImage(encodePng(rgb.data(), w, h), w, h);
    std::vector<uint8_t> types = filterTypes(filtered, w, h);
    ASSERT_EQ(types.size(), size_t(h));
    for (int r = 1; r < h; ++r) EXPECT_EQ(types[size_t(r)], 2) << "row " << r;

    const std::vector<uint8_t> zeros(size_t(w) * h * 3, 0);
    filtered = filteredImage(encodePng(zeros.data(), w, h), w, h);
    types = filterTypes(filtered, w, h);
    EXPECT_EQ(types, std::vector<uint8_t>(size_t(h), 0));
    EXPECT_EQ(filtered, std::vector<uint8_t>(filtered.size(), 0));
}

// With a single pixel per row, Sub has no left neighbour and gives the same bytes as None, so the
// tie rule rules type 1 out on every row. The first 15 bytes (5 rows) form a smooth descent from
// 200; the rest is random.
TEST(PngEncoder, WidthOneNeverChoosesSub) {
    const int h = 40;
    std::vector<uint8_t> rgb(size_t(h) * 3);
    uint32_t state = 99;
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = i < 15 ? uint8_t(200 - i) : uint8_t(nextRandom(state));
    const std::vector<uint8_t> file = encodePng(rgb.data(), 1, h);
    const std::vector<uint8_t> types = filterTypes(filteredImage(file, 1, h), 1, h);
    ASSERT_EQ(types.size(), size_t(h));
    for (int r = 0; r < h; ++r) EXPECT_NE(types[size_t(r)], 1) << "row " << r;
    const capture_test::DecodedPng d = decodePng(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.rgb, rgb);
}

// The sizes cover one-pixel edges, widths either side of 256 and large screen-like frames. Each
// picture gets its own seed. Comparing with == inside EXPECT_TRUE keeps gtest from printing the
// full vectors on a mismatch.
TEST(PngEncoder, RoundTripsBitForBitAtOddSizes) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1},   {1, 7},    {7, 1},    {2, 2},     {3, 5},     {17, 13},   {86, 3},
                          {255, 3}, {257, 129}, {641, 479}, {1023, 767}, {1279, 719}, {1920, 1200}};
    for (const Size& s : sizes) {
        const std::vector<uint8_t> rgb = mixedPicture(s.w, s.h, uint32_t(s.w * 31 + s.h));
        const std::vector<uint8_t> file = encodePng(rgb.data(), s.w, s.h);
        const capture_test::DecodedPng d = decodePng(file);
        ASSERT_TRUE(d.ok) << s.w << " x " << s.h;
        EXPECT_EQ(d.width, s.w);
        EXPECT_EQ(d.height, s.h);
        EXPECT_EQ(d.channels, 3);
        EXPECT_TRUE(d.rgb == rgb) << s.w << " x " << s.h << " differs";
    }
}

TEST(PngEncoder, NoiseAndRepeatsDecodeExactly) {
    // Pure noise (literals only) and a short repeating pattern (matches running to the very end).
    const int w = 333, h = 211;
    std::vector<uint8_t> noise(size_t(w) * h * 3);
    uint32_t state = 12345;
    // Bits 7..14 of each random value, for bytes that do not repeat.
    for (uint8_t& b : noise) b = uint8_t(nextRandom(state) >> 7);
    EXPECT_TRUE(decodePng(encodePng(noise.data(), w, h)).rgb == noise);

    std::vector<uint8_t> pattern(size_t(w) * h * 3);
    // A period of 7 bytes does not line up with the 3-byte pixels, so matches run on to the last
    // byte.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t((i % 7) * 31);
    EXPECT_TRUE(decodePng(encodePng(pattern.data(), w, h)).rgb == pattern);
}

TEST(PngEncoder, MatchesReachExactlyOneWindowBack) {
    // Rows of noise repeating every second row: with 3 x 5461 + 1 = 16384 bytes per filtered row,
    // a repeat lies exactly 32768 bytes back and is found; one pixel wider it lies out of reach.
    struct Case {
        int width;
        bool compresses;
    };
    // A row of width 5461 filters to 16384 bytes, so two rows back is 32768 bytes, the largest
    // deflate distance. At width 5462 a row is 16387 bytes and the copy lies 32774 bytes back, out
    // of reach. The size limits tell the two outcomes apart.
    for (const Case c : {Case{5461, true}, Case{5462, false}}) {
        const int h = 8;
        std::vector<uint8_t> rgb(size_t(c.width) * h * 3);
        uint32_t state = 777;
        // Only the first two rows are random; every later row is a copy of the row two above it.
        for (size_t i = 0; i < size_t(c.width) * 6; ++i) rgb[i] = uint8_t(nextRandom(state) >> 3);
        for (int y = 2; y < h; ++y)
            std::memcpy(&rgb[size_t(y) * c.width * 3], &rgb[size_t(y - 2) * c.width * 3], size_t(c.width) * 3);
        const std::vector<uint8_t> file = encodePng(rgb.data(), c.width, h);
        const size_t filteredSize = size_t(h) * (size_t(c.width) * 3 + 1);
        if (c.compresses) EXPECT_LT(file.size(), filteredSize / 2) << c.width;
        else EXPECT_GT(file.size(), filteredSize * 3 / 4) << c.width;
        EXPECT_TRUE(decodePng(file).rgb == rgb) << c.width;
    }
}

// Encoding depends on the input alone: two calls give identical bytes.
TEST(PngEncoder, SamePictureGivesSameBytes) {
    const std::vector<uint8_t> rgb = mixedPicture(200, 120, 5);
    EXPECT_EQ(encodePng(rgb.data(), 200, 120), encodePng(rgb.data(), 200, 120));
}

}  // namespace
