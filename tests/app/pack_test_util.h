#pragma once
// Helpers for tests that build data packs, switch the data-pack module to them and damage them.
#include "app/data_pack.h"
#include "packbuilder/pack_builder.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace packtest {

using Bytes = std::vector<unsigned char>;

// Header field positions of a pack.
inline constexpr size_t kVersionAt = 8;
inline constexpr size_t kCountAt = 12;
inline constexpr size_t kIndexOffsetAt = 16;
inline constexpr size_t kIndexSizeAt = 24;
inline constexpr size_t kNonceAt = 32;
inline constexpr size_t kPackSizeAt = 40;
inline constexpr size_t kIndexHashAt = 48;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string textOf(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }
inline bool sameBytes(const std::vector<char>& a, const Bytes& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

inline uint64_t getU64(const Bytes& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}
inline uint32_t getU32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void setU64(Bytes& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void setU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Deciphers the index of a pack whose index is last, lets edit change it and its entry count, then
// re-hashes and re-enciphers it, so the result passes the index checks and reaches the entry checks.
inline void rewriteIndex(Bytes& pack, const std::function<void(Bytes& index, uint32_t& count)>& edit) {
    const uint64_t offset = getU64(pack, kIndexOffsetAt);
    const uint64_t nonce = getU64(pack, kNonceAt);
    Bytes index(pack.begin() + static_cast<std::ptrdiff_t>(offset), pack.end());
    packCipherXor(index.data(), index.size(), offset, nonce);
    uint32_t count = getU32(pack, kCountAt);
    edit(index, count);
    setU32(pack, kCountAt, count);
    setU32(pack, kIndexSizeAt, static_cast<uint32_t>(index.size()));
    setU64(pack, kIndexHashAt, packHash64(index.data(), index.size()));
    packCipherXor(index.data(), index.size(), offset, nonce);
    pack.resize(offset);
    pack.insert(pack.end(), index.begin(), index.end());
    setU64(pack, kPackSizeAt, pack.size());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    halvex::test::writeFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Writes the pack to path and makes it the module's pack.
inline bool usePack(const std::filesystem::path& path, const Bytes& pack) {
    writeBytes(path, pack);
    return openDataPackAt(path.string());
}

inline Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<unsigned char>(rng());
    return out;
}

// Compressible bytes that look like content: words, numbers and repeated lines.
inline Bytes textLikeBytes(size_t n, uint32_t seed) {
    static const char* const words[] = {"vertex", "normal", "rotor", "0.25", "-1.5", "mass", "blade", "\n",
                                        "v ", "vt ", "f 1/2/3 ", "usemtl body\n", "=", "#", "tail", "skid"};
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(n + 16);
    while (out.size() < n) {
        const char* w = words[rng() % 16];
        out.insert(out.end(), w, w + std::strlen(w));
        if (rng() % 7 == 0) out.push_back(static_cast<unsigned char>(rng()));
    }
    out.resize(n);
    return out;
}

// Makes a folder the working directory for one scope.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous;
};

// Every test starts and ends with the module as at process start (no pack, open not yet done).
class PackTest : public ::testing::Test {
protected:
    void SetUp() override { resetDataPackForTests(); }
    void TearDown() override { resetDataPackForTests(); }

    std::filesystem::path packPath() const { return scratch / "halvex-air.dat"; }

    halvex::test::ScratchDir scratch;
};

}  // namespace packtest
