/*
 * Wraps one content file, read whole into memory by readPackFile, as a std::istream, and lets
 * tinyobj load .mtl files the same way. DataIfstream fills its buffer's byte vector in the
 * constructor and then points the get area at it, so seeks only move the read pointer inside those
 * bytes. A file that cannot be read leaves an empty buffer, a stream in the fail state and
 * `opened` false.
 */
#include "app/data_ifstream.h"

#include "app/data_pack.h"

void DataIfstreamBuf::resetGetArea() {
    if (data.empty()) {
        setg(nullptr, nullptr, nullptr);
    } else {
        setg(data.data(), data.data(), data.data() + data.size());
    }
}

// Only the read pointer moves, and the openmode is ignored. Example: with size 10 and the read
// position at 4, an offset of -5 from cur gives a target of -1, so the seek fails and the position
// stays where it was.
DataIfstreamBuf::pos_type DataIfstreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                   std::ios_base::openmode) {
    const off_type size = egptr() - eback();
    off_type base;
    if (direction == std::ios_base::beg) {
        base = 0;
    } else if (direction == std::ios_base::cur) {
        base = gptr() - eback();
    } else if (direction == std::ios_base::end) {
        base = size;
    } else {
        return pos_type(off_type(-1));
    }
    // base lies in [0, size], so neither bound below can overflow.
    if (offset < -base || offset > size - base) return pos_type(off_type(-1));
    const off_type target = base + offset;
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

DataIfstreamBuf::pos_type DataIfstreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

// Base classes are built in declaration order, so the private base's buffer exists before
// std::istream receives its address.
DataIfstream::DataIfstream(const std::string& path) : std::istream(&buf) {
    opened = readPackFile(path, buf.bytes());
    if (opened) {
        buf.resetGetArea();
        clear();
    } else {
        buf.bytes().clear();
        buf.resetGetArea();
        setstate(std::ios_base::failbit);
    }
}

DataMaterialReader::DataMaterialReader(const std::string& baseDirectory) : baseDirectory(baseDirectory) {}

bool DataMaterialReader::operator()(const std::string& matId, std::vector<tinyobj::material_t>* materials,
                                    std::map<std::string, int>* matMap, std::string* warn, std::string* err) {
    DataIfstream stream(baseDirectory + matId);
    if (!stream.opened) {
        if (warn) *warn += "Material file [ " + matId + " ] not found in a path : " + baseDirectory + "\n";
        return false;
    }
    // The parser reads from this stream, but its outcome does not change the return value, which
    // is true whenever the file was found.
    tinyobj::LoadMtl(matMap, materials, &stream, warn, err);
    return true;
}
