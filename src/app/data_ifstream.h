#pragma once
// Input streams over one whole content file read through the data pack (or its loose-file fallback),
// and the material reader that lets the OBJ parser find .mtl files the same way.
#include <istream>
#include <map>
#include <streambuf>
#include <string>
#include <vector>

#include <tiny_obj_loader.h>

// Read-only stream buffer over an owned byte vector; seeks stay within [0, size].
class DataIfstreamBuf : public std::streambuf {
public:
    DataIfstreamBuf() = default;
    ~DataIfstreamBuf() override = default;
    // The owned bytes; call resetGetArea after filling them.
    std::vector<char>& bytes() { return data; }
    // Points the get area at the whole vector (all null when empty), read position at the start.
    void resetGetArea();

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which = std::ios_base::in) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which = std::ios_base::in) override;

private:
    std::vector<char> data;
};

// Holds the buffer so that it exists before the stream part bound to it is built.
class DataIfstreamBase {
protected:
    DataIfstreamBuf buf;
};

// Input stream over one content file; `opened` tells whether the file was found and read.
class DataIfstream : private DataIfstreamBase, public std::istream {
public:
    explicit DataIfstream(const std::string& path);
    ~DataIfstream() override = default;

    bool opened = false;
};

// Material reader for tinyobj: opens baseDirectory + material name through the data pack.
class DataMaterialReader : public tinyobj::MaterialReader {
public:
    // baseDirectory is empty or ends in '/'.
    explicit DataMaterialReader(const std::string& baseDirectory);
    ~DataMaterialReader() override = default;
    bool operator()(const std::string& matId, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* matMap, std::string* warn, std::string* err) override;

private:
    std::string baseDirectory;
};
