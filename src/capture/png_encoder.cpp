// PNG encoder of the screenshot writer. Ratio is traded for a bounded time per byte: one deflate
// block with the fixed codes, a greedy match per position with at most 24 candidates, and two fixed
// 32K-entry hash tables. The output is fully determined by the input, so files can be compared byte
// for byte between runs.
#include "capture/png_encoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "capture/PngBitWriter.h"

namespace {

constexpr int32_t kWindow = 32768;       // largest match distance, bytes
constexpr int32_t kMinMatch = 3;
constexpr int32_t kMaxMatch = 258;
constexpr int kMaxCandidates = 24;       // per position, the head candidate included
constexpr int32_t kTableSize = 32768;    // head and chain entries
constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                        33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

uint32_t reverseBits(uint32_t value, int bits) {
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i) r |= ((value >> i) & 1u) << (bits - 1 - i);
    return r;
}

// The fixed literal/length code of a symbol as (code, bit count), not yet reversed.
void fixedCode(int symbol, uint32_t& code, int& bits) {
    if (symbol < 144) { code = uint32_t(symbol) + 48; bits = 8; }
    else if (symbol < 256) { code = uint32_t(symbol) + 256; bits = 9; }
    else if (symbol < 280) { code = uint32_t(symbol) - 256; bits = 7; }
    else { code = uint32_t(symbol) - 88; bits = 8; }
}

inline void writeBits(PngBitWriter& w, uint32_t value, int bits) {
    w.buffer |= value << w.count;
    w.count += bits;
    while (w.count > 7) {
        w.out->push_back(uint8_t(w.buffer & 0xFF));
        w.buffer >>= 8;
        w.count -= 8;
    }
}

// Bits as they enter the writer (already reversed), with their count; a length's extra bits and a
// distance's extra bits are folded into one write each, which packs the same bit sequence.
struct CodeBits {
    uint32_t bits = 0;
    uint8_t count = 0;
};

struct DeflateTables {
    CodeBits literal[256];
    CodeBits lengthCode[kMaxMatch + 1];  // code of the length symbol; extra bits added at use
    uint8_t lengthIndex[kMaxMatch + 1];  // index into the length tables
    uint8_t distanceLow[256];            // distance code for distances 1..256, by distance - 1
    uint8_t distanceHigh[256];           // distance code for larger distances, by (distance - 1) >> 7
    uint32_t distanceCodeReversed[30];
};

const DeflateTables& deflateTables() {
    static const DeflateTables tables = [] {
        DeflateTables t{};
        for (int s = 0; s < 256; ++s) {
            uint32_t code;
            int bits;
            fixedCode(s, code, bits);
            t.literal[s] = {reverseBits(code, bits), uint8_t(bits)};
        }
        for (int len = kMinMatch; len <= kMaxMatch; ++len) {
            int i = 28;
            while (kLengthBase[i] > len) --i;
            uint32_t code;
            int bits;
            fixedCode(257 + i, code, bits);
            t.lengthIndex[len] = uint8_t(i);
            t.lengthCode[len] = {reverseBits(code, bits), uint8_t(bits)};
        }
        auto distanceCode = [](int distance) {
            int d = 29;
            while (kDistanceBase[d] > distance) --d;
            return uint8_t(d);
        };
        for (int i = 0; i < 256; ++i) {
            t.distanceLow[i] = distanceCode(i + 1);
            // Distance codes above 256 start at multiples of 128 plus one, so the group decides.
            t.distanceHigh[i] = distanceCode(std::min(i * 128 + 1, kWindow));
        }
        for (int d = 0; d < 30; ++d) t.distanceCodeReversed[d] = reverseBits(uint32_t(d), 5);
        return t;
    }();
    return tables;
}

const std::array<uint32_t, 256>& crcTable() {
    // Built once under the static-initialisation guard, so encoders on several threads are safe.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int round = 0; round < 8; ++round) c = (c & 1u) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

uint32_t adler32(const uint8_t* data, size_t size) {
    uint32_t s1 = 1, s2 = 0;
    while (size > 0) {
        const size_t run = std::min<size_t>(size, 5552);
        for (size_t i = 0; i < run; ++i) {
            s1 += data[i];
            s2 += s1;
        }
        s1 %= 65521;
        s2 %= 65521;
        data += run;
        size -= run;
    }
    return (s2 << 16) | s1;
}

// Sum of the filtered bytes read as signed values, in absolute value.
inline uint32_t rowCost(const uint8_t* row, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        const int v = int(int8_t(row[i]));
        sum += uint32_t(v < 0 ? -v : v);
    }
    return sum;
}

// Filter f of one row into out. x is the row, up the row above (zeros for the first row).
void filterRow(int f, const uint8_t* x, const uint8_t* up, uint8_t* out, size_t size) {
    const size_t head = std::min<size_t>(3, size);
    switch (f) {
    case 0:
        std::memcpy(out, x, size);
        break;
    case 1:
        for (size_t i = 0; i < head; ++i) out[i] = x[i];
        for (size_t i = 3; i < size; ++i) out[i] = uint8_t(x[i] - x[i - 3]);
        break;
    case 2:
        for (size_t i = 0; i < size; ++i) out[i] = uint8_t(x[i] - up[i]);
        break;
    case 3:
        for (size_t i = 0; i < head; ++i) out[i] = uint8_t(x[i] - (up[i] >> 1));
        for (size_t i = 3; i < size; ++i) out[i] = uint8_t(x[i] - ((unsigned(x[i - 3]) + up[i]) >> 1));
        break;
    default:
        // With a = c = 0 the Paeth predictor is b.
        for (size_t i = 0; i < head; ++i) out[i] = uint8_t(x[i] - up[i]);
        for (size_t i = 3; i < size; ++i) {
            const int a = x[i - 3], b = up[i], c = up[i - 3];
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            out[i] = uint8_t(x[i] - pred);
        }
        break;
    }
}

// Filters every row into `filtered` (one type byte, then the row) with the cheapest filter; ties
// go to the lower filter number.
void filterImage(const uint8_t* rgb, size_t rowBytes, size_t height, std::vector<uint8_t>& filtered) {
    std::vector<uint8_t> candidate(rowBytes);
    const std::vector<uint8_t> zeroRow(rowBytes, 0);
    for (size_t r = 0; r < height; ++r) {
        const uint8_t* x = rgb + r * rowBytes;
        const uint8_t* up = r == 0 ? zeroRow.data() : x - rowBytes;
        uint8_t* dst = filtered.data() + r * (rowBytes + 1);
        uint32_t best = 0xFFFFFFFFu;
        for (int f = 0; f < 5; ++f) {
            filterRow(f, x, up, candidate.data(), rowBytes);
            const uint32_t cost = rowCost(candidate.data(), rowBytes);
            if (cost < best) {
                best = cost;
                dst[0] = uint8_t(f);
                std::memcpy(dst + 1, candidate.data(), rowBytes);
            }
        }
    }
}

inline uint32_t hash3(const uint8_t* p) {
    const uint32_t v = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
    return (v * 0x9E3779B1u) >> 17;
}

// Number of equal leading bytes of p and q, at most limit.
inline int32_t matchLength(const uint8_t* p, const uint8_t* q, int32_t limit) {
    int32_t len = 0;
    while (len + 8 <= limit) {
        uint64_t a, b;
        std::memcpy(&a, p + len, 8);
        std::memcpy(&b, q + len, 8);
        const uint64_t diff = a ^ b;
        if (diff != 0) return len + int32_t(__builtin_ctzll(diff) >> 3);
        len += 8;
    }
    while (len < limit && p[len] == q[len]) ++len;
    return len;
}

// False when the candidate cannot be longer than the best so far: it must equal the current bytes at
// offset 0 and at offsets up to best (the last four of them are tested at once).
inline bool quickMatch(const uint8_t* p, const uint8_t* cur, int32_t best) {
    if (best < 3) return p[best] == cur[best] && p[0] == cur[0];
    uint32_t a, b;
    std::memcpy(&a, p + best - 3, 4);
    std::memcpy(&b, cur + best - 3, 4);
    return a == b && p[0] == cur[0];
}

// Appends the deflate block (header bits, codes, end of block, pad) for data to the stream.
void deflateFixed(const uint8_t* data, int32_t n, std::vector<uint8_t>& stream) {
    const DeflateTables& t = deflateTables();
    std::vector<int32_t> head(kTableSize, -1);
    std::vector<int32_t> chain(kTableSize, -1);
    PngBitWriter w;
    w.out = &stream;
    w.buffer = 3;  // BFINAL = 1, BTYPE = 01
    w.count = 3;

    int32_t k = 0;
    while (k < n) {
        if (k + kMinMatch > n) {
            writeBits(w, t.literal[data[k]].bits, t.literal[data[k]].count);
            ++k;
            continue;
        }
        const uint8_t* cur = data + k;
        const uint32_t h = hash3(cur);
        const int32_t limit = std::min(n - k, kMaxMatch);
        int32_t bestLength = 0;
        int32_t bestDistance = 0;
        int32_t candidate = head[h];
        if (candidate >= 0 && k - candidate <= kWindow) {
            int budget = kMaxCandidates;
            for (;;) {
                const uint8_t* p = data + candidate;
                if (quickMatch(p, cur, bestLength)) {
                    const int32_t length = matchLength(p, cur, limit);
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = k - candidate;
                        if (length >= limit) break;
                    }
                }
                if (--budget == 0) break;
                const int32_t next = chain[candidate & (kTableSize - 1)];
                if (next < 0 || next >= candidate || k - next > kWindow) break;
                candidate = next;
            }
        }
        chain[k & (kTableSize - 1)] = head[h];
        head[h] = k;

        if (bestLength < kMinMatch) {
            writeBits(w, t.literal[*cur].bits, t.literal[*cur].count);
            ++k;
            continue;
        }
        const int li = t.lengthIndex[bestLength];
        writeBits(w, t.lengthCode[bestLength].bits | (uint32_t(bestLength - kLengthBase[li]) << t.lengthCode[bestLength].count),
                  t.lengthCode[bestLength].count + kLengthExtra[li]);
        const int dc = bestDistance <= 256 ? t.distanceLow[bestDistance - 1] : t.distanceHigh[(bestDistance - 1) >> 7];
        writeBits(w, t.distanceCodeReversed[dc] | (uint32_t(bestDistance - kDistanceBase[dc]) << 5),
                  5 + kDistanceExtra[dc]);

        // Every covered position that still has three bytes goes into the tables.
        const int32_t end = std::min(k + bestLength, n - kMinMatch + 1);
        for (int32_t j = k + 1; j < end; ++j) {
            const uint32_t hj = hash3(data + j);
            chain[j & (kTableSize - 1)] = head[hj];
            head[hj] = j;
        }
        k += bestLength;
    }
    w.count += 7;  // end of block: symbol 256 is seven zero bits
    while (w.count > 7) {
        stream.push_back(uint8_t(w.buffer & 0xFF));
        w.buffer >>= 8;
        w.count -= 8;
    }
    if (w.count > 0) stream.push_back(uint8_t(w.buffer & 0xFF));
}

}  // namespace

void writePngChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length) {
    appendBigEndian32(out, uint32_t(length));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (length > 0) out.insert(out.end(), data, data + length);
    const std::array<uint32_t, 256>& table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = start; i < out.size(); ++i) crc = table[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    appendBigEndian32(out, ~crc);
}

std::vector<uint8_t> encodePng(const uint8_t* rgb, int32_t width, int32_t height) {
    if (!rgb || width <= 0 || height <= 0) return {};
    const size_t rowBytes = size_t(width) * 3;
    const size_t filteredSize = (rowBytes + 1) * size_t(height);
    // Match positions are 32-bit; no screen comes near this.
    if (filteredSize > size_t(INT32_MAX)) return {};

    std::vector<uint8_t> filtered(filteredSize, 0);
    filterImage(rgb, rowBytes, size_t(height), filtered);

    std::vector<uint8_t> zlib;
    zlib.reserve(filteredSize / 2 + 64);
    zlib.push_back(0x78);
    zlib.push_back(0x01);
    deflateFixed(filtered.data(), int32_t(filteredSize), zlib);
    appendBigEndian32(zlib, adler32(filtered.data(), filteredSize));
    std::vector<uint8_t>().swap(filtered);

    std::vector<uint8_t> png;
    png.reserve(8 + 25 + 12 + zlib.size() + 12);
    static const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    png.insert(png.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    appendBigEndian32(ihdr, uint32_t(width));
    appendBigEndian32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // depth 8, truecolour, deflate, filter 0, no interlace
    writePngChunk(png, "IHDR", ihdr.data(), ihdr.size());
    writePngChunk(png, "IDAT", zlib.data(), zlib.size());
    writePngChunk(png, "IEND", nullptr, 0);
    return png;
}
