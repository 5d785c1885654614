/*
 * Serves content files from one archive file, the data pack, and falls back to loose files on
 * disk. Opening reads a fixed header and checks it against the file's length. It then XORs the
 * index with a ChaCha20 keystream that depends on each byte's file position and the pack's nonce,
 * verifies the index hash and fills a map from normalised lower-case names to entries. A read
 * looks the name up, seeks and reads the stored bytes under a mutex, removes the keystream at the
 * same position, LZ4-decodes when the entry asks for it and checks the hash of the result. All of
 * this shares one process-wide state whose default pack is opened lazily, at most once, unless
 * openDataPackAt claims that turn first.
 */
#include "app/data_pack.h"

#include "pack_key_tables.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// fseek and ftell take long, so offsets beyond 2 GiB need a 64-bit long; offsets above LONG_MAX
// are still rejected where they are used.
static_assert(sizeof(long) >= 8, "pack positions need 64-bit fseek/ftell");
static_assert(std::endian::native == std::endian::little, "pack integers are read in place as little-endian");

namespace {

// Opened relative to the working directory; messages show the bare file name.
constexpr char kDefaultPackPath[] = "./halvex-air.dat";
constexpr char kPackFileName[] = "halvex-air.dat";
// The two 64-bit multipliers used by packHash64.
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
// An LZ4 block cannot expand beyond this many output bytes per input byte (a length-extension byte
// adds at most 255), so a larger unpacked size is damage, not an allocation to attempt.
constexpr uint64_t kLz4MaxExpansion = 255;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Everything the pack functions share. `file` becomes non-null only after a pack has passed every
// check in openDataPack, so a set file always comes with a complete index.
struct DataPackState {
    FilePtr file;                                      // the accepted pack, unbuffered
    uint64_t nonce = 0;
    std::unordered_map<std::string, PackEntry> index;  // normalised, lower-cased name -> entry
    std::vector<std::string> names;                    // as stored, index order, duplicates kept
    std::once_flag defaultOpen;
    std::mutex readMutex;                              // held only around seek + read of `file`
};

// The state lives in an optional so that resetDataPackForTests can destroy it and build a new one
// in place, because a once_flag and a mutex cannot be reset or reassigned.
std::optional<DataPackState>& stateSlot() {
    static std::optional<DataPackState> slot{std::in_place};
    return slot;
}

DataPackState& pack() { return *stateSlot(); }

// Bytes are assembled one by one here; loadU32 and loadU64 use memcpy because index fields follow
// variable-length names and can sit at any alignment.
uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t loadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t loadU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// A file opened for binary reading, exactly as the path is spelled; a folder is not a file (as on the
// system's home platform, where opening one fails). Close-on-exec: the pack stays open for the whole
// run and must not leak into the program a restart starts.
FilePtr openFileForReading(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return nullptr;
    return FilePtr(std::fopen(path.c_str(), "rbe"));
}

// n must lie in 1..63, or one of the shifts is by 64; the callers use 23, 29 and 31.
uint64_t rotl64(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }

// ---- ChaCha20, 64-bit block counter in words 12-13, 64-bit nonce in words 14-15 ----
// Four blocks per pass in vector lanes; its plain one-block-at-a-time form is the reference in
// tests/app/data_pack_test.cpp (referenceBlock), which both instruction-set paths must match.

using U32x4 = uint32_t __attribute__((vector_size(16)));
using U8x16 = uint8_t __attribute__((vector_size(16)));

// Rotates each 32-bit lane left by N; N must lie in 1..31.
template <int N>
[[gnu::always_inline]] inline U32x4 rotl32x4(U32x4 v) {
    return (v << N) | (v >> (32 - N));
}

// Rotations by 16 and 8 move whole bytes: with a byte shuffle (SSSE3 and later) one instruction each.
// Without one, rotation by 16 still swaps 16-bit halves with two word shuffles on SSE2.
template <bool ByteShuffle>
[[gnu::always_inline]] inline U32x4 rotl16x4(U32x4 v) {
    if constexpr (ByteShuffle) {
        // Within each 4-byte word the byte order 2,3,0,1 swaps the 16-bit halves, which on a
        // little-endian word is a rotation by 16.
        const U8x16 b = reinterpret_cast<U8x16>(v);
        return reinterpret_cast<U32x4>(
            __builtin_shufflevector(b, b, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
    } else {
#if defined(__SSE2__)
        const __m128i x = reinterpret_cast<__m128i>(v);
        // The shuffle immediate 0xB1 picks 16-bit words 1,0,3,2 in each half of the register,
        // which swaps the halves of every 32-bit word.
        return reinterpret_cast<U32x4>(_mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1));
#else
        return rotl32x4<16>(v);
#endif
    }
}

template <bool ByteShuffle>
[[gnu::always_inline]] inline U32x4 rotl8x4(U32x4 v) {
    if constexpr (ByteShuffle) {
        // Each word's new low byte is its old high byte (order 3,0,1,2) and every other byte moves
        // up one place: a rotation left by 8 on a little-endian word.
        const U8x16 b = reinterpret_cast<U8x16>(v);
        return reinterpret_cast<U32x4>(
            __builtin_shufflevector(b, b, 3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14));
    } else {
        return rotl32x4<8>(v);
    }
}

// The ChaCha quarter round, applied to four lanes at once; ByteShuffle comes from the enclosing
// template.
#define HALVEX_QUARTER_ROUND(a, b, c, d)                  \
    a += b; d ^= a; d = rotl16x4<ByteShuffle>(d);        \
    c += d; b ^= c; b = rotl32x4<12>(b);                 \
    a += b; d ^= a; d = rotl8x4<ByteShuffle>(d);         \
    c += d; b ^= c; b = rotl32x4<7>(b);

// XORs the four consecutive keystream blocks counter..counter+3 into data[0..256). Each vector lane
// holds one block's word, so a quarter round works on all four blocks at once.
template <bool ByteShuffle>
[[gnu::always_inline]] inline void xorFourBlocks(const uint32_t key[8], uint64_t counter, uint64_t nonce,
                                                 uint8_t* data) {
    U32x4 init[16];
    const uint32_t constants[4] = {0x61707865u, 0x3320646eu, 0x79622d32u, 0x6b206574u};
    // Adding a scalar to a zero vector broadcasts it, so the fixed words, the key and the nonce
    // are the same in every lane and only the counter words differ.
    for (int i = 0; i < 4; ++i) init[i] = U32x4{} + constants[i];
    for (int i = 0; i < 8; ++i) init[4 + i] = U32x4{} + key[i];
    // Counters wrap modulo 2^64, carrying from the low word into the high one.
    const uint64_t c0 = counter, c1 = counter + 1, c2 = counter + 2, c3 = counter + 3;
    // Lane k carries block counter+k, with its low 32 bits in word 12 and its high 32 bits in word
    // 13. Example: counter 0xFFFFFFFF gives lane 1 a low word of 0 and a high word of 1.
    init[12] = U32x4{static_cast<uint32_t>(c0), static_cast<uint32_t>(c1), static_cast<uint32_t>(c2),
                     static_cast<uint32_t>(c3)};
    init[13] = U32x4{static_cast<uint32_t>(c0 >> 32), static_cast<uint32_t>(c1 >> 32),
                     static_cast<uint32_t>(c2 >> 32), static_cast<uint32_t>(c3 >> 32)};
    init[14] = U32x4{} + static_cast<uint32_t>(nonce);
    init[15] = U32x4{} + static_cast<uint32_t>(nonce >> 32);

    U32x4 x0 = init[0], x1 = init[1], x2 = init[2], x3 = init[3], x4 = init[4], x5 = init[5], x6 = init[6],
          x7 = init[7], x8 = init[8], x9 = init[9], x10 = init[10], x11 = init[11], x12 = init[12],
          x13 = init[13], x14 = init[14], x15 = init[15];
    // Ten passes of column rounds followed by diagonal rounds, twenty rounds in all.
    for (int round = 0; round < 10; ++round) {
        HALVEX_QUARTER_ROUND(x0, x4, x8, x12)
        HALVEX_QUARTER_ROUND(x1, x5, x9, x13)
        HALVEX_QUARTER_ROUND(x2, x6, x10, x14)
        HALVEX_QUARTER_ROUND(x3, x7, x11, x15)
        HALVEX_QUARTER_ROUND(x0, x5, x10, x15)
        HALVEX_QUARTER_ROUND(x1, x6, x11, x12)
        HALVEX_QUARTER_ROUND(x2, x7, x8, x13)
        HALVEX_QUARTER_ROUND(x3, x4, x9, x14)
    }
    const U32x4 x[16] = {x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, x15};

    // Transpose each group of four words so that block `lane` gets words 4g..4g+3 of its own lane.
    for (int g = 0; g < 4; ++g) {
        // Adding the input state back is the feed-forward step that finishes each block.
        const U32x4 a = x[4 * g] + init[4 * g], b = x[4 * g + 1] + init[4 * g + 1];
        const U32x4 c = x[4 * g + 2] + init[4 * g + 2], d = x[4 * g + 3] + init[4 * g + 3];
        // With a, b, c and d holding words 4g..4g+3 of all four blocks, the interleave-then-pair
        // shuffles give rows[0] = a0,b0,c0,d0 (block 0's four words), rows[1] = a1,b1,c1,d1, and
        // so on.
        const U32x4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
        const U32x4 ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        const U32x4 cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
        const U32x4 cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        const U32x4 rows[4] = {
            __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5), __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7),
            __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5), __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7)};
        for (int lane = 0; lane < 4; ++lane) {
            U32x4 v;
            // memcpy is used because data has no alignment guarantee; block `lane` occupies bytes
            // 64*lane to 64*lane+63.
            std::memcpy(&v, data + 64 * lane + 16 * g, 16);
            v ^= rows[lane];
            std::memcpy(data + 64 * lane + 16 * g, &v, 16);
        }
    }
}

#undef HALVEX_QUARTER_ROUND

// The keystream loop: whole aligned 256-byte groups are XORed in place; a group the request covers
// only partly is computed alone and its covered bytes XORed one by one.
template <bool ByteShuffle>
[[gnu::always_inline]] inline void keystreamXor(const uint8_t key[32], uint8_t* bytes, size_t length,
                                                uint64_t position, uint64_t nonce) {
    uint32_t keyWords[8];
    for (int i = 0; i < 8; ++i) keyWords[i] = loadU32(key + 4 * i);
    alignas(16) uint8_t partial[256];
    while (length > 0) {
        // position is an absolute keystream offset, and each 256-byte group is four 64-byte
        // blocks, so group n starts at block counter 4n. Example: position 300 with length 10
        // gives group 1, inGroup 44 and take 10, which uses bytes 44..53 of blocks 4..7.
        const uint64_t group = position / 256;
        const size_t inGroup = static_cast<size_t>(position % 256);
        const size_t take = length < 256 - inGroup ? length : 256 - inGroup;
        // This happens only when the position is group-aligned and at least 256 bytes remain.
        if (take == 256) {
            xorFourBlocks<ByteShuffle>(keyWords, group * 4, nonce, bytes);
        } else {
            // Zeroing first makes xorFourBlocks leave the bare keystream in partial.
            std::memset(partial, 0, sizeof partial);
            xorFourBlocks<ByteShuffle>(keyWords, group * 4, nonce, partial);
            for (size_t i = 0; i < take; ++i) bytes[i] ^= partial[inGroup + i];
        }
        bytes += take;
        length -= take;
        position += take;
    }
}

void keystreamXorBaseline(const uint8_t key[32], uint8_t* bytes, size_t length, uint64_t position, uint64_t nonce) {
    keystreamXor<false>(key, bytes, length, position, nonce);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define HALVEX_PACK_CIPHER_AVX 1
// The same 128-bit code with AVX encodings (three-operand forms, byte shuffles), chosen at run time.
[[gnu::target("avx")]] void keystreamXorAvx(const uint8_t key[32], uint8_t* bytes, size_t length,
                                            uint64_t position, uint64_t nonce) {
    keystreamXor<true>(key, bytes, length, position, nonce);
}
#endif

}  // namespace

void packKeystreamXor(const uint8_t key[32], void* data, size_t length, uint64_t position, uint64_t nonce) {
#if defined(HALVEX_PACK_CIPHER_AVX)
    // Detected once, on the first call; C++ makes the initialisation of this static thread-safe.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        keystreamXorAvx(key, static_cast<uint8_t*>(data), length, position, nonce);
        return;
    }
#endif
    keystreamXorBaseline(key, static_cast<uint8_t*>(data), length, position, nonce);
}

// Always takes the path without AVX, whatever the processor supports, so the two paths can be
// compared.
void packKeystreamXorBaseline(const uint8_t key[32], void* data, size_t length, uint64_t position,
                              uint64_t nonce) {
    keystreamXorBaseline(key, static_cast<uint8_t*>(data), length, position, nonce);
}

// The key is rebuilt on the stack from the two tables on every call. XOR with the keystream both
// applies and removes the cipher, so the same call serves both directions.
void packCipherXor(void* data, size_t length, uint64_t position, uint64_t nonce) {
    uint8_t key[32];
    for (int i = 0; i < 32; ++i) key[i] = kPackKeyTableA[i] ^ kPackKeyTableB[i];
    packKeystreamXor(key, data, length, position, nonce);
}

// Each of four 64-bit lanes takes one 8-byte word of every 32-byte stripe. The 0..31 leftover
// bytes are mixed one at a time into h, which starts from the length, and then the lanes are
// folded into h and the result is mixed. Example: 70 bytes give 2 stripes and 6 tail bytes. Empty
// input still yields a value, built from the lane seeds alone.
uint64_t packHash64(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t s[4] = {kPackHashLaneStart[0], kPackHashLaneStart[1], kPackHashLaneStart[2], kPackHashLaneStart[3]};
    const size_t stripes = length / 32;
    for (size_t k = 0; k < stripes; ++k, p += 32) {
        for (int i = 0; i < 4; ++i) s[i] = rotl64(s[i] ^ loadU64(p + 8 * i), 29) * kP1 + kP2;
    }
    uint64_t h = static_cast<uint64_t>(length) * kP2;
    for (size_t i = 0; i < length % 32; ++i) h = rotl64((h ^ p[i]) * kP1, 23);
    for (int i = 0; i < 4; ++i) h = rotl64(h ^ s[i], 31) * kP1;
    const uint64_t x = (h ^ (h >> 32)) * kP2;
    return x ^ (x >> 29);
}

// Decodes one raw LZ4 block made of sequences. Each sequence has a token whose high nibble counts
// literals and whose low nibble is the match length minus 4, then the literals, then a 2-byte
// little-endian back offset, with 255-valued extension bytes for long lengths. It returns true
// only when the input is consumed to its end and the output is filled exactly.
bool lz4DecodeBlock(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstLength) {
    // An empty block can only stand for empty output; the loop below needs at least one token
    // byte.
    if (srcLength == 0) return dstLength == 0;
    const uint8_t* ip = src;
    const uint8_t* const iend = src + srcLength;
    uint8_t* op = dst;
    uint8_t* const oend = dst + dstLength;

    // Adds 255-valued extension bytes to a length whose nibble was 15; false when input ends inside.
    auto extend = [&](size_t& len) {
        for (;;) {
            if (ip == iend) return false;
            const uint8_t b = *ip++;
            len += b;
            if (b != 255) return true;
        }
    };

    for (;;) {
        const uint8_t token = *ip++;
        size_t literals = token >> 4;
        if (literals == 15 && !extend(literals)) return false;
        const size_t inLeft = static_cast<size_t>(iend - ip);
        const size_t outLeft = static_cast<size_t>(oend - op);
        if (literals > inLeft || literals > outLeft) return false;
        // The run is copied in 16-byte pieces, which rounds it up to a multiple of 16, and the +16
        // margins keep every piece inside both buffers. Example: 20 literals copy 32 bytes, which
        // is allowed once 36 bytes remain on each side.
        if (literals + 16 <= inLeft && literals + 16 <= outLeft) {
            // The first piece goes even for a short or empty run: no branch on the length, and what
            // it writes past the run lies inside the output and is overwritten later.
            std::memcpy(op, ip, 16);
            for (size_t i = 16; i < literals; i += 16) std::memcpy(op + i, ip + i, 16);
        } else if (literals > 0) {
            std::memcpy(op, ip, literals);
        }
        ip += literals;
        op += literals;
        // A block ends after the literals of its last sequence, which has no match part.
        if (ip == iend) break;

        if (iend - ip < 2) return false;
        const size_t offset = loadU16(ip);
        ip += 2;
        // The match must start inside output already written, so an offset of zero, or one larger
        // than the bytes written so far, is rejected.
        if (offset == 0 || offset > static_cast<size_t>(op - dst)) return false;
        size_t match = token & 15;
        if (match == 15 && !extend(match)) return false;
        match += 4;
        const size_t room = static_cast<size_t>(oend - op);
        if (match > room) return false;
        const uint8_t* from = op - offset;
        // Sixteen-byte pieces are correct only when a source piece cannot overlap its destination,
        // that is, when the offset is at least 16.
        if (offset >= 16 && match + 16 <= room) {
            std::memcpy(op, from, 16);  // a match is at least 4 bytes, so one piece always goes
            for (size_t i = 16; i < match; i += 16) std::memcpy(op + i, from + i, 16);
        } else {
            // Copying byte by byte lets an overlapping match repeat recent output: after "a",
            // offset 1 with a match of 6 writes six more "a".
            for (size_t i = 0; i < match; ++i) op[i] = from[i];
        }
        op += match;
        if (ip == iend) break;
    }
    // An output that is not filled exactly counts as damage.
    return op == oend;
}

// Turns either slash into '/', drops leading and repeated slashes, removes "./" segments and, when
// lowerCase is set, folds only ASCII A-Z; ".." segments are kept as written. Example:
// "Model\./Heli.OBJ" becomes "model/heli.obj".
std::string normalisePackPath(const std::string& path, bool lowerCase) {
    std::string result;
    result.reserve(path.size());
    for (const char ch : path) {
        if (ch == '/' || ch == '\\') {
            if (result.empty() || result.back() == '/') continue;
            result.push_back('/');
        } else {
            result.push_back(lowerCase && ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
        }
        // This check runs after every character, so a "." segment is dropped as soon as its slash
        // arrives: a leading "./" empties the result, and a "/./" suffix shrinks to "/".
        if (result == "./") {
            result.clear();
        } else if (result.size() > 2 && result.compare(result.size() - 3, 3, "/./") == 0) {
            result.resize(result.size() - 2);
        }
    }
    return result;
}

// Clears the index and the names as well as the file, so later reads fall back to loose files.
void rejectDataPack(const std::string& path, const char* reason) {
    std::fprintf(stderr, "%s: %s - ignoring it\n", path.c_str(), reason);
    DataPackState& s = pack();
    s.file.reset();
    s.index.clear();
    s.names.clear();
}

// Any pack that was open before is dropped first, so a failed open leaves no pack at all.
bool openDataPack(const std::string& path) {
    DataPackState& s = pack();
    s.file.reset();
    s.index.clear();
    s.names.clear();

    FilePtr file = openFileForReading(path);
    if (!file) return false;
    // The pack is unbuffered; each read seeks and then reads a whole entry at once.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);

    uint8_t header[kPackHeaderSize];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, kPackMagic, sizeof kPackMagic) != 0) {
        rejectDataPack(path, "not a Halvex Air data pack");
        return false;
    }
    if (loadU32(header + 8) != kPackVersion) {
        rejectDataPack(path, "a data pack of another version");
        return false;
    }
    // Header fields are little-endian values at fixed offsets after the magic and the version.
    const uint32_t entryCount = loadU32(header + 12);
    const uint64_t indexOffset = loadU64(header + 16);
    const uint32_t indexSize = loadU32(header + 24);
    const uint64_t nonce = loadU64(header + 32);
    const uint64_t packSize = loadU64(header + 40);
    const uint64_t indexHash = loadU64(header + 48);
    // The index must lie between the end of the header and the declared pack size. Writing the
    // last test as indexSize > packSize - indexOffset avoids overflowing the sum.
    if (indexSize > kPackMaxIndexSize || indexOffset < kPackHeaderSize || indexOffset > packSize ||
        indexSize > packSize - indexOffset) {
        rejectDataPack(path, "damaged header");
        return false;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        rejectDataPack(path, "unreadable");
        return false;
    }
    const long fileLength = std::ftell(file.get());
    // The file may be longer than the declared pack size, but not shorter.
    if (fileLength < 0 || static_cast<uint64_t>(fileLength) < packSize) {
        rejectDataPack(path, "incomplete (truncated) data pack");
        return false;
    }
    // indexSize <= packSize <= file length: the buffer is bounded by what the file holds.
    std::vector<uint8_t> index(indexSize);
    // fseek takes a long, so larger offsets cannot be reached.
    if (indexOffset > static_cast<uint64_t>(LONG_MAX) ||
        std::fseek(file.get(), static_cast<long>(indexOffset), SEEK_SET) != 0 ||
        std::fread(index.data(), 1, index.size(), file.get()) != index.size()) {
        rejectDataPack(path, "truncated");
        return false;
    }
    // The keystream position is the index's file offset, so each byte is XORed with the keystream
    // byte for its own place in the pack.
    packCipherXor(index.data(), index.size(), indexOffset, nonce);
    if (packHash64(index.data(), index.size()) != indexHash) {
        rejectDataPack(path, "damaged index");
        return false;
    }

    size_t at = 0;
    // Each entry is a 2-byte name length, the name, then the offset, stored size, unpacked size,
    // method byte and hash. kPackEntryFixedSize also counts the two length bytes, hence the - 2.
    // Index bytes after the last counted entry are ignored.
    for (uint32_t e = 0; e < entryCount; ++e) {
        if (index.size() - at < 2) {
            rejectDataPack(path, "damaged index");
            return false;
        }
        const size_t nameLength = loadU16(index.data() + at);
        at += 2;
        if (index.size() - at < kPackEntryFixedSize - 2 + nameLength) {
            rejectDataPack(path, "damaged index");
            return false;
        }
        std::string name(reinterpret_cast<const char*>(index.data() + at), nameLength);
        const uint8_t* fields = index.data() + at + nameLength;
        PackEntry entry;
        entry.offset = loadU64(fields);
        entry.storedSize = loadU32(fields + 8);
        entry.unpackedSize = loadU32(fields + 12);
        entry.method = fields[16];
        entry.hash = loadU64(fields + 17);
        at += nameLength + kPackEntryFixedSize - 2;
        // Stored bytes must lie within the declared pack size, and the file is at least that long,
        // so every entry's bytes are present in the file.
        if (entry.offset > packSize || entry.storedSize > packSize - entry.offset) {
            rejectDataPack(path, "damaged index");
            return false;
        }
        // A later entry with the same normalised name replaces the earlier one in the map, while
        // `names` keeps both.
        s.index.insert_or_assign(normalisePackPath(name, true), entry);
        s.names.push_back(std::move(name));
    }
    // The new pack is committed only now, after every entry has passed its checks.
    s.nonce = nonce;
    s.file = std::move(file);
    return true;
}

void openDefaultDataPack() {
    DataPackState& s = pack();
    // A pack already opened by openDataPackAt stays in place.
    if (s.file) return;
    if (openDataPack(kDefaultPackPath)) {
        std::printf("Data: %s (%u files)\n", kPackFileName, static_cast<unsigned>(s.names.size()));
    }
}

// Only the first call on a given state tries the default pack; later calls do nothing, even after
// a failed attempt.
void ensureDataPack() { std::call_once(pack().defaultOpen, openDefaultDataPack); }

bool openDataPackAt(const std::string& path) {
    // Spends the once flag on an empty function so that a later ensureDataPack cannot swap in the
    // default pack; if the flag was already spent, this does nothing.
    std::call_once(pack().defaultOpen, [] {});
    return openDataPack(path);
}

std::vector<std::string> packFileNames() {
    ensureDataPack();
    // Returns a copy of the names as stored in the index, duplicates included, not normalised.
    return pack().names;
}

// Destroys the state, which closes any pack, and builds a new one with a fresh once flag.
void resetDataPackForTests() { stateSlot().emplace(); }

namespace {

template <typename Byte>
bool readLooseFile(const std::string& path, std::vector<Byte>& out) {
    out.clear();
    FilePtr file = openFileForReading(path);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    out.resize(static_cast<size_t>(size));
    if (size > 0 && std::fread(out.data(), 1, out.size(), file.get()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

template <typename Byte>
bool readPackFileInto(const std::string& path, std::vector<Byte>& out) {
    static_assert(sizeof(Byte) == 1);
    ensureDataPack();
    DataPackState& s = pack();
    const PackEntry* found = nullptr;
    if (s.file) {
        // Lookups use the same normalised lower-case form as the index keys, so the case and slash
        // style of the request do not matter.
        const auto it = s.index.find(normalisePackPath(path, true));
        if (it != s.index.end()) found = &it->second;
    }
    // The loose file is tried when there is no pack or the index lacks the name. Once the index
    // has the name, any failure is final and no loose file is read.
    if (!found) return readLooseFile(path, out);
    const PackEntry entry = *found;

    auto damaged = [&] {
        std::fprintf(stderr, "%s: %s is damaged\n", kPackFileName, path.c_str());
        out.clear();
        return false;
    };

    // Stored bytes go straight into out for method 0; sizes are bounded by the pack file.
    std::vector<Byte> packed;
    // Stored files are read straight into out; LZ4 files are read into packed and then decoded
    // into out.
    std::vector<Byte>& target = entry.method == kPackMethodStored ? out : packed;
    target.resize(entry.storedSize);
    bool readOk;
    {
        // The lock covers only the seek and the read, which share the file position; decryption
        // and decoding run outside it.
        std::lock_guard<std::mutex> lock(s.readMutex);
        readOk = entry.offset <= static_cast<uint64_t>(LONG_MAX) &&
                 std::fseek(s.file.get(), static_cast<long>(entry.offset), SEEK_SET) == 0 &&
                 std::fread(target.data(), 1, target.size(), s.file.get()) == target.size();
    }
    if (!readOk) {
        std::fprintf(stderr, "%s: can't read %s\n", kPackFileName, path.c_str());
        out.clear();
        return false;
    }
    // The keystream position follows the same rule as for the index: the entry's own file offset.
    packCipherXor(target.data(), target.size(), entry.offset, s.nonce);

    if (entry.method == kPackMethodLz4) {
        // This is checked before resizing so that a damaged size cannot request a huge buffer; the
        // widening cast keeps the product from overflowing. Example: 10 stored bytes allow at most
        // 2550 unpacked bytes.
        if (entry.unpackedSize > static_cast<uint64_t>(entry.storedSize) * kLz4MaxExpansion) return damaged();
        out.resize(entry.unpackedSize);
        if (!lz4DecodeBlock(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                            reinterpret_cast<uint8_t*>(out.data()), out.size())) {
            return damaged();
        }
    } else if (entry.method != kPackMethodStored || entry.unpackedSize != entry.storedSize) {
        return damaged();
    }
    // The hash covers the unpacked bytes, so it also catches bytes that were decrypted or decoded
    // wrongly.
    if (packHash64(out.data(), out.size()) != entry.hash) return damaged();
    return true;
}

}  // namespace

// Both public readers share one template; only the byte type of the output differs.
bool readPackFile(const std::string& path, std::vector<char>& out) { return readPackFileInto(path, out); }

bool readPackFileBytes(const std::string& path, std::vector<unsigned char>& out) {
    return readPackFileInto(path, out);
}

// True when the index names the path or a loose file opens for reading. The loose file is closed
// again at once, and a folder counts as absent.
bool packFileExists(const std::string& path) {
    ensureDataPack();
    DataPackState& s = pack();
    if (s.file && s.index.count(normalisePackPath(path, true)) != 0) return true;
    return openFileForReading(path) != nullptr;
}
