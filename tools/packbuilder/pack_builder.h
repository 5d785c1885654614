#pragma once
// Builds data packs halvex-air.dat for the program's reader (app/data_pack.h): same format, same key,
// same hash. Output depends only on the files added and their order, so a build is reproducible.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// How addFile stores a file.
enum class PackMethodChoice {
    Smallest,  // LZ4 when the block is smaller than the file, else stored
    Stored,    // method 0
    Lz4,       // method 1, even when larger
};

// One file as it goes into the pack: stored (not yet enciphered) bytes and its index values.
struct PackBuilderFile {
    std::string name;                  // relative path as stored in the index
    std::vector<unsigned char> stored; // bytes as they sit in the pack before enciphering
    uint32_t unpackedSize = 0;
    uint8_t method = 0;
    uint64_t hash = 0;                 // packHash64 of the unpacked bytes
};

class PackBuilder {
public:
    // Adds a file; false (nothing added) when the name or size cannot be stored in the format.
    bool addFile(const std::string& name, const void* data, size_t size,
                 PackMethodChoice method = PackMethodChoice::Smallest);
    // Adds index values and stored bytes exactly as given, unchecked (for building damaged packs).
    void addRawFile(PackBuilderFile file);
    // Fixes the nonce; by default it is derived from the index, so equal input gives equal packs.
    void setNonce(uint64_t nonce);
    // The whole pack; fileOffsets (optional) receives each file's position in it, in adding order.
    // Empty when the index would exceed the format's limit.
    std::vector<unsigned char> build(std::vector<uint64_t>* fileOffsets = nullptr) const;
    const std::vector<PackBuilderFile>& files() const { return entries; }

private:
    std::vector<PackBuilderFile> entries;
    bool nonceFixed = false;
    uint64_t nonce = 0;
};

// Packs every regular file under root (names relative to root with '/', sorted bytewise) into
// output, replacing it; false with a message in error on failure. fileCount receives the count.
bool packFolder(const std::filesystem::path& root, const std::filesystem::path& output,
                std::string& error, size_t* fileCount = nullptr);
