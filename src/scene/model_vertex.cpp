/*
 * Hashing and equality for ModelVertex, so vertices can be de-duplicated in unordered containers.
 * Position, normal and uv enter both, and slot enters neither, so vertices that differ only in
 * slot count as one.
 */
#include "scene/ModelVertex.h"

#include <functional>

namespace {

uint64_t combine(uint64_t seed, uint64_t h) {
    return seed ^ (h + 0x9e3779b9ull + (seed << 6) + (seed >> 2));
}

uint64_t floatHash(float f) { return static_cast<uint64_t>(std::hash<float>{}(f)); }

uint64_t hash3(const glm::vec3& v) {
    uint64_t seed = 0;
    seed = combine(seed, floatHash(v.x));
    seed = combine(seed, floatHash(v.y));
    return combine(seed, floatHash(v.z));
}

uint64_t hash2(const glm::vec2& v) {
    uint64_t seed = 0;
    seed = combine(seed, floatHash(v.x));
    return combine(seed, floatHash(v.y));
}

}  // namespace

size_t ModelVertexHash::operator()(const ModelVertex& v) const noexcept {
    // Normal and uv are each shifted one bit before mixing, so swapping equal-valued position and
    // normal data between vertices still changes the hash.
    const uint64_t h = ((hash3(v.position) ^ (hash3(v.normal) << 1)) >> 1) ^ (hash2(v.uv) << 1);
    return static_cast<size_t>(h);
}

bool ModelVertexEqual::operator()(const ModelVertex& a, const ModelVertex& b) const noexcept {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z && a.uv.x == b.uv.x &&
           a.uv.y == b.uv.y;
}
