/*
 * Decides whether a TrueType file can be handed to the rasteriser for the given code-point ranges,
 * reading its tables only through bounds-checked reads. trueTypeFontUsable checks the header, the
 * seven required tables and their sizes, and picks the character map the way the rasteriser does.
 * It then maps each code point to a glyph with glyphOfCodePoint and checks that glyph's box and
 * outline through GlyphChecker. GlyphChecker remembers each glyph's result, so components shared
 * by several composites are parsed once. Any read beyond a table or the file turns into a
 * rejection instead of an out-of-range access.
 */
#include "ui/font_check.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// check fails once depth exceeds 8, so components may nest at depths 0 to 8.
constexpr int kMaxCompositeDepth = 8;
// Cap on the summed outline points of a composite glyph; above 65536 the glyph is rejected.
constexpr uint64_t kMaxGlyphPoints = 65536;
// boxSane rejects a glyph box wider or taller than this many line heights.
constexpr int32_t kMaxGlyphSizeInLineHeights = 4;

// Big-endian reads that fail instead of reading outside [begin, end) of the file.
struct FontBytes {
    // Not owned: the bytes must outlive every FontBytes and Font made from them.
    const uint8_t* data;
    uint64_t size;

    bool u8(uint64_t at, uint32_t& v) const {
        if (at >= size) return false;
        v = data[at];
        return true;
    }
    bool u16(uint64_t at, uint32_t& v) const {
        // Testing at > size first keeps size - at from wrapping; e.g. size 5 and at 4 fail, since
        // only 1 byte is left.
        if (at > size || size - at < 2) return false;
        v = uint32_t(data[at]) << 8 | data[at + 1];
        return true;
    }
    bool s16(uint64_t at, int32_t& v) const {
        uint32_t u = 0;
        if (!u16(at, u)) return false;
        // The two bytes are taken as two's complement, so 0xFFFF gives -1.
        v = int16_t(uint16_t(u));
        return true;
    }
    bool u32(uint64_t at, uint32_t& v) const {
        if (at > size || size - at < 4) return false;
        v = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
        return true;
    }
};

struct Table {
    uint64_t offset = 0;
    uint64_t length = 0;
};

// A table's bytes alone: reads past its end fail too.
FontBytes tableBytes(const FontBytes& file, const Table& t) { return {file.data + t.offset, t.length}; }

// The first directory entry with the tag, as the rasteriser takes it; false when absent or not inside
// the file.
bool findTable(const FontBytes& file, uint32_t numTables, std::string_view tag, Table& out) {
    for (uint32_t i = 0; i < numTables; ++i) {
        // Entries are 16 bytes each after the 12-byte header. The caller has checked that all
        // numTables entries lie in the file, so the unchecked tag compare stays inside it.
        const uint64_t entry = 12 + 16 * uint64_t(i);
        if (std::memcmp(file.data + entry, tag.data(), 4) != 0) continue;
        uint32_t offset = 0, length = 0;
        if (!file.u32(entry + 8, offset) || !file.u32(entry + 12, length)) return false;
        // Written as a subtraction so offset + length cannot overflow; a table may end exactly at
        // the file's end.
        if (offset > file.size || length > file.size - offset) return false;
        out = {offset, length};
        return true;
    }
    return false;
}

struct Font {
    FontBytes file;
    FontBytes cmap, loca, glyf;
    uint64_t indexMap = 0;  // the character map's subtable, from the start of cmap
    uint32_t numGlyphs = 0;
    uint32_t locaFormat = 0;
    int32_t lineHeight = 0;  // ascent - descent, font units
};

// The glyph of a code point, read as the rasteriser reads it; false when a read leaves the character
// map or the rasteriser would stop on an assertion.
bool glyphOfCodePoint(const Font& f, uint32_t cp, uint32_t& glyph) {
    const FontBytes& m = f.cmap;
    const uint64_t map = f.indexMap;
    uint32_t format = 0;
    if (!m.u16(map, format)) return false;
    glyph = 0;
    // Format 0 is a byte array of glyph ids after a 6-byte header, with length - 6 entries; e.g. a
    // length of 262 covers code points 0..255. Anything beyond keeps glyph 0.
    if (format == 0) {
        uint32_t bytes = 0;
        if (!m.u16(map + 2, bytes)) return false;
        if (int64_t(cp) < int64_t(bytes) - 6) return m.u8(map + 6 + cp, glyph);
        return true;
    }
    if (format == 6) {
        uint32_t first = 0, count = 0;
        if (!m.u16(map + 6, first) || !m.u16(map + 8, count)) return false;
        // Code points first..first + count - 1 map to 16-bit ids starting at offset 10.
        if (cp >= first && cp < first + count) return m.u16(map + 10 + uint64_t(cp - first) * 2, glyph);
        return true;
    }
    if (format == 4) {
        uint32_t segX2 = 0, range = 0, selector = 0, shift = 0;
        if (!m.u16(map + 6, segX2) || !m.u16(map + 8, range) || !m.u16(map + 10, selector) || !m.u16(map + 12, shift))
            return false;
        // The header stores doubled values; halving them as 16-bit numbers follows the
        // rasteriser's reading.
        const uint32_t segCount = uint16_t(segX2 >> 1);
        uint32_t searchRange = uint16_t(range >> 1);
        uint32_t entrySelector = selector;
        const uint32_t rangeShift = uint16_t(shift >> 1);
        // Format 4 covers only the 16-bit range; larger code points keep glyph 0.
        if (cp > 0xFFFF) return true;
        // Offsets from the subtable's start, in the rasteriser's 32-bit arithmetic.
        const uint32_t endCount = 14;
        uint32_t search = endCount;
        uint32_t v = 0;
        // Binary search over the segments' end codes: jump by rangeShift if cp is at or past that
        // entry, then halve searchRange entrySelector times.
        if (!m.u16(map + uint32_t(search + rangeShift * 2), v)) return false;
        if (cp >= v) search += rangeShift * 2;
        search -= 2;
        while (entrySelector) {
            searchRange >>= 1;
            if (!m.u16(map + uint32_t(search + searchRange * 2), v)) return false;
            if (cp > v) search += searchRange * 2;
            --entrySelector;
        }
        search += 2;
        // The found segment's index is the byte distance from the end-code array, halved.
        const uint32_t item = uint16_t((search - endCount) >> 1);
        uint32_t end = 0, start = 0, rangeOffset = 0;
        if (!m.u16(map + uint32_t(endCount + 2 * item), end) || cp > end) return false;  // its assertion
        // Start codes follow the end codes and a 2-byte pad; a code point below the segment's
        // start is unmapped.
        if (!m.u16(map + uint32_t(14 + segCount * 2 + 2 + 2 * item), start)) return false;
        if (cp < start) return true;
        if (!m.u16(map + uint32_t(14 + segCount * 6 + 2 + 2 * item), rangeOffset)) return false;
        // With no range offset the glyph is cp plus the segment's delta, wrapped to 16 bits; e.g.
        // cp 0x41 with delta -29 gives glyph 36.
        if (rangeOffset == 0) {
            int32_t delta = 0;
            if (!m.s16(map + uint32_t(14 + segCount * 4 + 2 + 2 * item), delta)) return false;
            glyph = uint16_t(cp + uint32_t(delta));
            return true;
        }
        // Otherwise rangeOffset counts bytes from the segment's own range-offset entry into the
        // glyph-id array, so that entry's position is added back.
        return m.u16(map + uint32_t(rangeOffset + (cp - start) * 2 + 14 + segCount * 6 + 2 + 2 * item), glyph);
    }
    // Groups of 12 bytes (first, last, start glyph) after a 16-byte header are searched by halving
    // [low, high).
    if (format == 12 || format == 13) {
        uint32_t groups = 0;
        if (!m.u32(map + 12, groups)) return false;
        int32_t low = 0, high = int32_t(groups);
        while (low < high) {
            const int32_t mid = low + ((high - low) >> 1);
            const uint64_t at = map + 16 + uint64_t(mid) * 12;
            uint32_t first = 0, last = 0, startGlyph = 0;
            if (!m.u32(at, first) || !m.u32(at + 4, last) || !m.u32(at + 8, startGlyph)) return false;
            if (cp < first) high = mid;
            else if (cp > last) low = mid + 1;
            else {
                // e.g. a group 0x4E00..0x4E0F starting at glyph 500 maps 0x4E03 to 503 in format
                // 12 and to 500 in format 13.
                glyph = format == 12 ? startGlyph + cp - first : startGlyph;
                return true;
            }
        }
        return true;
    }
    return false;  // a map the rasteriser does not read: it stops on an assertion
}

struct GlyphCheck {
    bool ok = false;
    uint64_t points = 0;  // outline points, components' included
};

class GlyphChecker {
public:
    explicit GlyphChecker(const Font& font) : f(font) {}

    GlyphCheck check(uint32_t glyph, int depth) {
        // The depth cap also ends a component cycle, since each nested call adds one to depth.
        if (depth > kMaxCompositeDepth) return {};
        const auto known = done.find(glyph);
        if (known != done.end()) return known->second;
        GlyphCheck result = checkUncached(glyph, depth);
        // Results are kept per glyph id, whatever depth they were found at.
        done[glyph] = result;
        return result;
    }

    // The glyph's box fits four line heights, so its bitmap stays a few times the font size.
    bool boxSane(uint32_t glyph) const {
        uint64_t begin = 0, end = 0;
        if (!range(glyph, begin, end)) return false;
        if (begin == end) return true;
        const FontBytes g{f.glyf.data + begin, end - begin};
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The box (xMin, yMin, xMax, yMax) follows the contour count.
        if (!g.s16(2, x0) || !g.s16(4, y0) || !g.s16(6, x1) || !g.s16(8, y1)) return false;
        // e.g. a line height of 1200 allows at most 4800 font units either way; an inverted box
        // fails.
        const int32_t most = kMaxGlyphSizeInLineHeights * f.lineHeight;
        return x0 <= x1 && y0 <= y1 && x1 - x0 <= most && y1 - y0 <= most;
    }

private:
    // The glyph's bytes in glyf; false when loca points outside glyf or backwards.
    bool range(uint32_t glyph, uint64_t& begin, uint64_t& end) const {
        if (glyph >= f.numGlyphs) return false;
        uint32_t a = 0, b = 0;
        if (f.locaFormat == 0) {
            if (!f.loca.u16(uint64_t(glyph) * 2, a) || !f.loca.u16(uint64_t(glyph) * 2 + 2, b)) return false;
            // Short loca entries hold half the byte offset.
            a *= 2;
            b *= 2;
        } else if (!f.loca.u32(uint64_t(glyph) * 4, a) || !f.loca.u32(uint64_t(glyph) * 4 + 4, b)) {
            return false;
        }
        if (a > b || b > f.glyf.size) return false;
        begin = a;
        end = b;
        return true;
    }

    GlyphCheck checkUncached(uint32_t glyph, int depth) {
        uint64_t begin = 0, end = 0;
        if (!range(glyph, begin, end)) return {};
        if (begin == end) return {true, 0};  // an empty glyph (a space)
        const FontBytes g{f.glyf.data + begin, end - begin};
        int32_t contours = 0;
        // A glyph header is 10 bytes: the contour count and the box.
        if (!g.s16(0, contours) || g.size < 10) return {};
        // A positive count is a simple outline and -1 a composite; any other negative count is
        // rejected.
        if (contours > 0) return simple(g, uint32_t(contours));
        if (contours == 0) return {true, 0};
        if (contours != -1) return {};
        return composite(g, depth);
    }

    // The outline's points: the contour ends rise, the flags and coordinates lie inside the glyph.
    GlyphCheck simple(const FontBytes& g, uint32_t contours) {
        uint32_t previousEnd = 0;
        std::vector<uint32_t> ends(contours);
        for (uint32_t c = 0; c < contours; ++c) {
            if (!g.u16(10 + 2 * uint64_t(c), ends[c])) return {};
            // End points must strictly rise, so the last end gives the point count.
            if (c > 0 && ends[c] <= previousEnd) return {};
            previousEnd = ends[c];
        }
        uint32_t instructions = 0;
        if (!g.u16(10 + 2 * uint64_t(contours), instructions)) return {};
        // Flags start after the end points, the instruction length and the instructions.
        uint64_t at = 12 + 2 * uint64_t(contours) + instructions;
        const uint64_t points = uint64_t(ends[contours - 1]) + 1;
        std::vector<uint8_t> flags(points);
        uint32_t flag = 0, repeat = 0;
        for (uint64_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (!g.u8(at++, flag)) return {};
                // Flag value 8 means the next byte says how many more times this flag repeats.
                if (flag & 8)
                    if (!g.u8(at++, repeat)) return {};
            } else {
                --repeat;
            }
            flags[i] = uint8_t(flag);
        }
        // Coordinates are only sized, not read. Per point a short bit costs one byte, else a same
        // bit costs none, else two bytes; x uses bits 2 and 16, y uses 4 and 32.
        for (int axis = 0; axis < 2; ++axis) {
            const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            for (uint64_t i = 0; i < points; ++i) {
                if (flags[i] & shortBit) at += 1;
                else if (!(flags[i] & sameBit)) at += 2;
            }
        }
        // All flag and coordinate bytes must end inside the glyph's bytes.
        if (at > g.size) return {};
        // A contour that starts off the curve is closed with its second point, which it must have.
        uint64_t first = 0;
        for (uint32_t c = 0; c < contours; ++c) {
            // Flag bit 1 marks an on-curve point.
            if (!(flags[first] & 1) && ends[c] == first) return {};
            first = uint64_t(ends[c]) + 1;
        }
        // This total, with two added per contour, is what composites add up against
        // kMaxGlyphPoints.
        return {true, points + 2 * uint64_t(contours)};
    }

    GlyphCheck composite(const FontBytes& g, int depth) {
        // Component records begin after the 10-byte header.
        uint64_t at = 10;
        uint64_t total = 0;
        for (bool more = true; more;) {
            uint32_t flags = 0, component = 0;
            if (!g.u16(at, flags) || !g.u16(at + 2, component)) return {};
            at += 4;
            if (!(flags & 2)) return {};  // anchored by point numbers: the rasteriser's assertion
            // Flag 1 makes the two arguments words (4 bytes), else bytes (2).
            at += (flags & 1) ? 4 : 2;
            // Then the transform: 8 is one scale (2 bytes), 64 separate x and y scales (4), 128 a
            // two-by-two matrix (8).
            if (flags & 8) at += 2;
            else if (flags & 64) at += 4;
            else if (flags & 128) at += 8;
            if (at > g.size) return {};
            // A component beyond the glyph count is skipped by the rasteriser.
            if (component < f.numGlyphs) {
                const GlyphCheck part = check(component, depth + 1);
                if (!part.ok) return {};
                total += part.points;
                if (total > kMaxGlyphPoints) return {};
            }
            // Flag 32 says another component follows.
            more = (flags & 32) != 0;
        }
        return {true, total};
    }

    const Font& f;
    std::unordered_map<uint32_t, GlyphCheck> done;
};

}  // namespace

// Returns false at the first problem found. Ranges are inclusive [first, last] pairs; with no
// ranges only the tables are checked.
bool trueTypeFontUsable(const std::vector<char>& ttf, const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
    Font f;
    f.file = {reinterpret_cast<const uint8_t*>(ttf.data()), ttf.size()};
    const FontBytes& file = f.file;
    if (file.size < 12) return false;
    // Accepted version tags: 0x00010000, "true", and "1" followed by three zero bytes.
    const bool trueType = std::memcmp(file.data, "\0\1\0\0", 4) == 0 || std::memcmp(file.data, "true", 4) == 0 ||
                          std::memcmp(file.data, "1\0\0\0", 4) == 0;
    if (!trueType) return false;
    uint32_t numTables = 0;
    // This size check is what lets findTable compare tags without a bounds check.
    if (!file.u16(4, numTables) || 12 + 16 * uint64_t(numTables) > file.size) return false;

    Table cmap, loca, head, glyf, hhea, hmtx, maxp;
    if (!findTable(file, numTables, "cmap", cmap) || !findTable(file, numTables, "loca", loca) ||
        !findTable(file, numTables, "head", head) || !findTable(file, numTables, "glyf", glyf) ||
        !findTable(file, numTables, "hhea", hhea) || !findTable(file, numTables, "hmtx", hmtx) ||
        !findTable(file, numTables, "maxp", maxp))
        return false;
    f.cmap = tableBytes(file, cmap);
    f.loca = tableBytes(file, loca);
    f.glyf = tableBytes(file, glyf);
    const FontBytes headBytes = tableBytes(file, head), hheaBytes = tableBytes(file, hhea),
                    hmtxBytes = tableBytes(file, hmtx), maxpBytes = tableBytes(file, maxp);

    uint32_t unitsPerEm = 0;
    // unitsPerEm sits at 18 and the loca format at 50 of head, which must hold at least 54 bytes.
    if (headBytes.size < 54 || !headBytes.u16(18, unitsPerEm) || !headBytes.u16(50, f.locaFormat)) return false;
    if (unitsPerEm < 16 || unitsPerEm > 16384 || f.locaFormat > 1) return false;
    if (!maxpBytes.u16(4, f.numGlyphs) || f.numGlyphs == 0) return false;
    int32_t ascent = 0, descent = 0;
    uint32_t longMetrics = 0;
    // ascent is at 4, descent at 6 and the count of long horizontal metrics at 34.
    if (hheaBytes.size < 36 || !hheaBytes.s16(4, ascent) || !hheaBytes.s16(6, descent) ||
        !hheaBytes.u16(34, longMetrics))
        return false;
    f.lineHeight = ascent - descent;
    if (f.lineHeight <= 0) return false;
    // Horizontal metrics of every glyph: the long ones, then one side bearing for each of the rest.
    if (longMetrics == 0 || longMetrics > f.numGlyphs ||
        hmtxBytes.size < 4 * uint64_t(longMetrics) + 2 * uint64_t(f.numGlyphs - longMetrics))
        return false;
    // loca needs numGlyphs + 1 entries, so that range can read each glyph's end.
    if (f.loca.size < (uint64_t(f.numGlyphs) + 1) * (f.locaFormat == 0 ? 2 : 4)) return false;

    // The character map the rasteriser picks: the last Unicode one in the list.
    uint32_t maps = 0;
    if (!f.cmap.u16(2, maps) || 4 + 8 * uint64_t(maps) > f.cmap.size) return false;
    bool found = false;
    for (uint32_t i = 0; i < maps; ++i) {
        const uint64_t record = 4 + 8 * uint64_t(i);
        uint32_t platform = 0, encoding = 0, offset = 0;
        // These reads cannot fail, since the record array was checked just above.
        f.cmap.u16(record, platform);
        f.cmap.u16(record + 2, encoding);
        f.cmap.u32(record + 4, offset);
        // Platform 3 with encoding 1 or 10, or any platform 0 record, counts; a later match
        // replaces an earlier one.
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
            f.indexMap = offset;
            found = true;
        }
    }
    // An offset of 0 reads as "no map" to the rasteriser.
    if (!found || f.indexMap == 0 || f.indexMap >= f.cmap.size) return false;

    GlyphChecker glyphs(f);
    for (const auto& [first, last] : ranges) {
        // A 64-bit counter, so a range ending at 0xFFFFFFFF still stops.
        for (uint64_t cp = first; cp <= last; ++cp) {
            uint32_t glyph = 0;
            if (!glyphOfCodePoint(f, uint32_t(cp), glyph)) return false;
            if (glyph == 0) continue;  // not in the font: skipped
            // The glyph id is tested against the glyph count before boxSane and check run.
            if (glyph >= f.numGlyphs || !glyphs.boxSane(glyph) || !glyphs.check(glyph, 0).ok) return false;
        }
    }
    return true;
}
