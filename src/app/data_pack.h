#pragma once
// Content files, served from the data pack halvex-air.dat (enciphered, optionally LZ4-compressed,
// hashed) or, when the pack does not list a file, from the loose file of the same relative path.
// Any thread may read; the pack is opened once, on the first access.
#include "app/PackEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pack format. The pack builder (tools/packbuilder) writes exactly this, through the same cipher and
// hash functions below, so the key and the hash lanes live in one place.
inline constexpr char kPackMagic[8] = {'H', 'X', 'A', 'I', 'R', 'P', 'K', '1'};
inline constexpr uint32_t kPackVersion = 1;
inline constexpr size_t kPackHeaderSize = 64;                // plain header in front of everything
inline constexpr uint32_t kPackMaxIndexSize = 64u << 20;     // bytes
inline constexpr size_t kPackEntryFixedSize = 27;            // index entry bytes besides the name
inline constexpr uint8_t kPackMethodStored = 0;
inline constexpr uint8_t kPackMethodLz4 = 1;
// Start values of packHash64's four lanes; packs are only readable with these.
inline constexpr uint64_t kPackHashLaneStart[4] = {
    0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};

// Whole content file into out; false (out empty) when missing, unreadable or damaged.
bool readPackFile(const std::string& path, std::vector<char>& out);
// readPackFile for byte vectors (shader binaries).
bool readPackFileBytes(const std::string& path, std::vector<unsigned char>& out);
// True when the pack lists the path or, failing that, the loose file opens for reading.
bool packFileExists(const std::string& path);
// Index key of a path: separators unified to '/', leading and repeated ones and "./" segments dropped.
std::string normalisePackPath(const std::string& path, bool lowerCase);
// XORs length bytes in place with the pack keystream from file position `position` on.
void packCipherXor(void* data, size_t length, uint64_t position, uint64_t nonce);
// packCipherXor with a given 32-byte key (ChaCha20, 64-bit counter and nonce); for tests.
void packKeystreamXor(const uint8_t key[32], void* data, size_t length, uint64_t position, uint64_t nonce);
// packKeystreamXor without CPU-specific instructions beyond the baseline; for tests.
void packKeystreamXorBaseline(const uint8_t key[32], void* data, size_t length, uint64_t position,
                              uint64_t nonce);
// The pack's own 64-bit hash (four lanes over 32-byte stripes, then the tail bytes).
uint64_t packHash64(const void* data, size_t length);
// Decodes one LZ4 block; true only when src is consumed exactly and dst filled exactly.
bool lz4DecodeBlock(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstLength);
// Opens the default pack exactly once per process; every other operation calls it first.
void ensureDataPack();
// Opens ./halvex-air.dat unless a pack is open, printing its file count on success.
void openDefaultDataPack();
// Opens and validates a pack, replacing any open one; true when accepted.
bool openDataPack(const std::string& path);
// Reports a refused pack on stderr, closes it and empties the index.
void rejectDataPack(const std::string& path, const char* reason);
// Uses the pack at path instead of the default one; only before the first reader.
bool openDataPackAt(const std::string& path);
// Names as stored in the index, in index order, duplicates included.
std::vector<std::string> packFileNames();
// Closes the pack and forgets the once-only open, as at process start; for tests.
void resetDataPackForTests();
