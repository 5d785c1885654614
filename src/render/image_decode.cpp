#include "render/image_decode.h"

#include <climits>
#include <cstdlib>

// File-local copy of the decoder, so no other library's copy can clash with it; its blocks come from
// the C allocator, so the caller's free releases them.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// Its consistency asserts fire on damaged files; a damaged file is refused by its own checks or
// decodes to wrong pixels, never ends the program.
#define STBI_ASSERT(x) ((void)0)
// Zeroed blocks: a damaged JPEG may use a Huffman table it never defined, which then decodes as empty
// instead of as whatever the memory held.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(block, size) std::realloc(block, size)
#define STBI_FREE(block) std::free(block)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// The packaged decoder writes past its code-length table when one Huffman table of a JPEG declares
// more than 256 codes. Every place it can take for such a table starts with the bytes FF C4 (entropy
// data never holds FF followed by a non-zero byte), so each of them is read here the way the decoder
// would read it, and the file is refused when a table is too large.
bool jpegHuffmanTablesFit(const unsigned char* data, size_t size) {
    for (size_t at = 0; at + 4 <= size; ++at) {
        if (data[at] != 0xFF || data[at + 1] != 0xC4) continue;
        size_t p = at + 2;
        long remaining = long((data[p] << 8) | data[p + 1]) - 2;
        p += 2;
        while (remaining > 0 && p < size) {
            ++p;  // table class and number
            long codes = 0;
            for (int i = 0; i < 16; ++i, ++p) codes += p < size ? data[p] : 0;
            if (codes > 256) return false;
            remaining -= 17 + codes;
            p += size_t(codes);
        }
    }
    return true;
}

}  // namespace

unsigned char* decodeImageRgba(const void* data, size_t size, int* width, int* height, int* channels) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return nullptr;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 && !jpegHuffmanTablesFit(bytes, size)) return nullptr;
    int w = 0;
    int h = 0;
    int n = 0;
    unsigned char* pixels =
        stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &n, 4);
    if (!pixels) return nullptr;
    *width = w;
    *height = h;
    *channels = n;
    return pixels;
}
