#pragma once
// A check of a TrueType file before the font rasteriser gets it. The rasteriser trusts every offset
// and count in the file (a cut or damaged file reads outside it or trips its assertions), so the
// file is read here first with every read bounded, the way the rasteriser will read it.
#include <cstdint>
#include <utility>
#include <vector>

// True when the font can be rasterised for the code points of `ranges` (first, last; inclusive):
// TrueType outlines (no collection, no CFF); the tables the rasteriser reads (cmap, head, hhea, hmtx,
// maxp, loca, glyf) present and inside the file with their fixed fields; a Unicode character map of
// a kind it reads, well formed for those code points; and every glyph they name inside its table,
// with outlines that end where their data ends, a size within four line heights, and composite
// glyphs nested at most 8 deep with at most 65536 points in all.
bool trueTypeFontUsable(const std::vector<char>& ttf, const std::vector<std::pair<uint32_t, uint32_t>>& ranges);
