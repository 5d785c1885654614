/*
 * Builds encrypted data packs. PackBuilder gathers entries through addFile, which hashes the bytes
 * and chooses LZ4 or stored bytes, or through addRawFile, which takes an entry as given. build
 * then lays out a header placeholder, each entry's stored bytes in adding order and an index,
 * enciphers everything after the header and fills in the plain header last. packFolder walks a
 * folder, sorts the relative names, reads and adds each file, then writes the pack to a temporary
 * file that it renames over the output.
 */
#include "packbuilder/pack_builder.h"

#include "app/data_pack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <lz4.h>
#include <system_error>

namespace {

// Keeps equal-content packs from sharing a keystream with an unrelated pack of the same layout.
constexpr uint64_t kNonceSalt = 0x6A09E667F3BCC909ull;

void putU16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void putU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putU64(std::vector<unsigned char>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Overwrites bytes already reserved in the zero-filled header, unlike the put helpers, which
// append.
void setU32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void setU64(unsigned char* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The LZ4 block of data, or empty when liblz4 cannot compress it (too large for its int sizes).
std::vector<unsigned char> lz4Compress(const void* data, size_t size) {
    // Size 0 also returns empty; addFile treats that as a valid empty block.
    if (size == 0 || size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) return {};
    // The buffer is sized to LZ4's worst-case bound so compression cannot run out of room, then
    // trimmed to the bytes written.
    std::vector<unsigned char> block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))));
    const int written = LZ4_compress_default(static_cast<const char*>(data), reinterpret_cast<char*>(block.data()),
                                             static_cast<int>(size), static_cast<int>(block.size()));
    if (written <= 0) return {};
    block.resize(static_cast<size_t>(written));
    return block;
}

// The whole file; false when it cannot be opened or a read fails, so that an unreadable file never
// goes into the pack as an empty one.
bool readWholeFile(const std::filesystem::path& path, std::vector<char>& out) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

}  // namespace

bool PackBuilder::addFile(const std::string& name, const void* data, size_t size, PackMethodChoice method) {
    // The name length must fit the index's 16-bit field and the size its 32-bit field; on failure
    // nothing is added.
    if (name.size() > std::numeric_limits<uint16_t>::max() || size > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    PackBuilderFile file;
    file.name = name;
    file.unpackedSize = static_cast<uint32_t>(size);
    // The hash covers the unpacked bytes, so it does not depend on the method chosen.
    file.hash = packHash64(data, size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A forced Lz4 choice takes the block even when it is larger and fails only when non-empty
    // data cannot be compressed. Other non-Stored choices keep LZ4 only when it is strictly
    // smaller; for example, 1000 bytes compressing to 1000 stay raw.
    if (method != PackMethodChoice::Stored) {
        // An empty file is an empty LZ4 block (no bytes at all).
        std::vector<unsigned char> block = lz4Compress(data, size);
        if (method == PackMethodChoice::Lz4 && size > 0 && block.empty()) return false;
        if (method == PackMethodChoice::Lz4 || (!block.empty() && block.size() < size)) {
            file.method = kPackMethodLz4;
            file.stored = std::move(block);
        }
    }
    if (file.method == kPackMethodStored) file.stored.assign(bytes, bytes + size);
    entries.push_back(std::move(file));
    return true;
}

// The entry is appended unchecked; build later checks only the index size and the entry count.
void PackBuilder::addRawFile(PackBuilderFile file) { entries.push_back(std::move(file)); }

// A fixed nonce replaces the one build otherwise derives from the index hash.
void PackBuilder::setNonce(uint64_t value) {
    nonceFixed = true;
    nonce = value;
}

std::vector<unsigned char> PackBuilder::build(std::vector<uint64_t>* fileOffsets) const {
    // Layout: header, every file's stored bytes in adding order, then the index.
    std::vector<unsigned char> pack(kPackHeaderSize, 0);
    // Offsets are absolute from the start of the pack, so the first equals kPackHeaderSize.
    std::vector<uint64_t> offsets;
    offsets.reserve(entries.size());
    for (const PackBuilderFile& f : entries) {
        offsets.push_back(pack.size());
        pack.insert(pack.end(), f.stored.begin(), f.stored.end());
    }
    std::vector<unsigned char> index;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackBuilderFile& f = entries[i];
        putU16(index, static_cast<uint16_t>(f.name.size()));
        index.insert(index.end(), f.name.begin(), f.name.end());
        putU64(index, offsets[i]);
        putU32(index, static_cast<uint32_t>(f.stored.size()));
        putU32(index, f.unpackedSize);
        index.push_back(f.method);
        putU64(index, f.hash);
    }
    // Returns empty on overflow; packFolder reports that as the index limit.
    if (index.size() > kPackMaxIndexSize || entries.size() > std::numeric_limits<uint32_t>::max()) return {};

    const uint64_t indexOffset = pack.size();
    // The hash is taken over the plain index before enciphering, so identical entries give the
    // same derived nonce.
    const uint64_t indexHash = packHash64(index.data(), index.size());
    const uint64_t usedNonce = nonceFixed ? nonce : indexHash ^ kNonceSalt;
    pack.insert(pack.end(), index.begin(), index.end());
    // Every byte after the header is enciphered by its own position, so one pass covers files and index.
    packCipherXor(pack.data() + kPackHeaderSize, pack.size() - kPackHeaderSize, kPackHeaderSize, usedNonce);

    // The header is filled after the cipher pass, so it stays plain. Header bytes not set here
    // stay zero from the initial fill.
    unsigned char* h = pack.data();
    std::memcpy(h, kPackMagic, sizeof kPackMagic);
    setU32(h + 8, kPackVersion);
    setU32(h + 12, static_cast<uint32_t>(entries.size()));
    setU64(h + 16, indexOffset);
    setU32(h + 24, static_cast<uint32_t>(index.size()));
    setU64(h + 32, usedNonce);
    setU64(h + 40, pack.size());
    setU64(h + 48, indexHash);
    // The offsets are handed out only on success.
    if (fileOffsets) *fileOffsets = std::move(offsets);
    return pack;
}

bool packFolder(const std::filesystem::path& root, const std::filesystem::path& output, std::string& error,
                size_t* fileCount) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        error = root.string() + ": not a folder";
        return false;
    }
    // Written beside the target and renamed over it, so a failed build never leaves half a pack.
    const fs::path temporary = output.string() + ".tmp";
    // A pack written into the folder it packs must not swallow its own earlier copy.
    const fs::path outputKey = fs::weakly_canonical(output, ec);
    const fs::path temporaryKey = fs::weakly_canonical(temporary, ec);
    std::vector<std::string> names;
    // The walk stops at the first error, which is reported after the loop.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path key = fs::weakly_canonical(it->path(), ec);
        if (key == outputKey || key == temporaryKey) continue;
        // Names are relative to root with forward slashes, whatever the platform's separator.
        names.push_back(it->path().lexically_relative(root).generic_string());
    }
    if (ec) {
        error = root.string() + ": " + ec.message();
        return false;
    }
    // Sorting makes the file order independent of directory enumeration order.
    std::sort(names.begin(), names.end());

    PackBuilder builder;
    for (const std::string& name : names) {
        std::vector<char> bytes;
        if (!readWholeFile(root / name, bytes)) {
            error = (root / name).string() + ": can't read";
            return false;
        }
        // The method argument is left to addFile's declared default.
        if (!builder.addFile(name, bytes.data(), bytes.size())) {
            error = (root / name).string() + ": name or size too large for a data pack";
            return false;
        }
    }
    const std::vector<unsigned char> pack = builder.build();
    if (pack.empty()) {
        error = "the index exceeds the data pack's limit";
        return false;
    }
    {
        // The stream is closed before checking, so a failed flush counts as a write failure.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            error = temporary.string() + ": can't write";
            return false;
        }
    }
    // The rename replaces any existing output.
    fs::rename(temporary, output, ec);
    if (ec) {
        fs::remove(temporary, ec);
        error = output.string() + ": can't write";
        return false;
    }
    // The count is reported only when the whole pack was written.
    if (fileCount) *fileCount = names.size();
    return true;
}
