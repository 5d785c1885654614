/*
 * Builds and paints the billboard card that stands in for a tree mesh. appendTreeCard adds a
 * vertical quad sized by the mesh's reach and mapped to one cell of a horizontal atlas strip.
 * paintTreeCard rasterises the same mesh into that cell as seen from +z with a depth buffer,
 * writing albedo into one image and an encoded normal with ambient into the other. Both share one
 * frame, x across the reach's width and y from high at the top to low at the bottom, so the
 * painted cell lines up with the quad's uvs.
 */
#include "world/tree_cards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "world/procedural_textures.h"

namespace {

// Level 0 texel at uv (nearest, repeating) as linear colour and alpha 0..1.
glm::vec4 texelAt(const MipTexture& texture, glm::vec2 uv) {
    // Negative sizes count as 0; the opaque dark-green fallback covers empty, short or unsized
    // levels and non-finite uvs.
    const size_t w = size_t(std::max(0, texture.width));
    const size_t h = size_t(std::max(0, texture.height));
    if (texture.levels.empty() || w == 0 || h == 0 || texture.levels[0].size() < w * h * 4 ||
        !std::isfinite(uv.x + uv.y))
        return glm::vec4(0.05f, 0.09f, 0.02f, 1.0f);
    // The fractional part repeats the texture, negative uv included; the min below catches fu x w
    // rounding up to w.
    const float fu = uv.x - std::floor(uv.x);
    const float fv = uv.y - std::floor(uv.y);
    const size_t x = std::min(w - 1, size_t(fu * float(w)));
    const size_t y = std::min(h - 1, size_t(fv * float(h)));
    const uint8_t* p = &texture.levels[0][(y * w + x) * 4];
    // sRGB textures go through srgbToLinear; others are read as linear bytes.
    const glm::vec3 colour = texture.srgb ? srgbToLinear(p[0], p[1], p[2]) : glm::vec3(p[0], p[1], p[2]) / 255.0f;
    return glm::vec4(colour, float(p[3]) / 255.0f);
}

// Signed double area of the triangle (a, b, p) in texel space.
inline float edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    // The sign tells which side of line a-b p lies on; edge(a, b, c) is the whole triangle's
    // signed double area.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

void appendTreeCard(TreeMeshBuilder& builder, const TreeMeshReach& reach, int cell, int cells) {
    // max(1, cells) avoids division by zero; cell 2 of 5 spans u 0.4 to 0.6.
    const float u0 = float(cell) / float(std::max(1, cells));
    const float u1 = float(cell + 1) / float(std::max(1, cells));
    const uint32_t v = uint32_t(builder.vertices.size()) - builder.baseVertex;
    const glm::vec3 corners[4] = {{-reach.across, reach.low, 0.0f},
                                  {reach.across, reach.low, 0.0f},
                                  {reach.across, reach.high, 0.0f},
                                  {-reach.across, reach.high, 0.0f}};
    // v is 1 at the bottom (reach.low) and 0 at the top, matching paintTreeCard's rows counted
    // down from reach.high.
    const glm::vec2 uvs[4] = {{u0, 1.0f}, {u1, 1.0f}, {u1, 0.0f}, {u0, 0.0f}};
    for (int k = 0; k < 4; ++k) {
        TreeVertex t;
        t.position = corners[k];
        t.normal = glm::vec3(0.0f, 0.0f, 1.0f);
        t.uv = uvs[k];
        t.leaf = 1.0f;
        t.ambient = 1.0f;
        // With sway 0 the card never bends, so treeMeshReach adds nothing for its vertices.
        t.sway = 0.0f;
        builder.vertices.push_back(t);
    }
    // Two triangles, counter-clockwise seen from +z, the side the normal faces.
    builder.indices.insert(builder.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
}

void paintTreeCard(FloatImage& colours, FloatImage& shapes, int cell, const std::vector<TreeVertex>& vertices,
                   const std::vector<uint32_t>& indices, uint32_t firstIndex, uint32_t indexCount,
                   int32_t vertexOffset, const TreeMeshReach& reach, const MipTexture& atlas,
                   const MipTexture& bark) {
    constexpr int W = kTreeCardCellWidth;
    constexpr int H = kTreeCardCellHeight;
    const int x0 = cell * W;
    // Both images must hold the cell's columns x0 to x0 + W and at least H rows, or nothing is
    // painted.
    for (const FloatImage* image : {&colours, &shapes})
        if (cell < 0 || image->height < H || x0 + W > image->width ||
            image->texels.size() < size_t(image->width) * size_t(image->height))
            return;
    const float width = 2.0f * reach.across;
    const float height = reach.high - reach.low;
    // The negated comparisons also reject NaN.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width + height)) return;

    // The depth buffer starts at -infinity and larger z wins, so the cell shows the tree from the
    // +z side.
    std::vector<float> depth(size_t(W) * H, -std::numeric_limits<float>::infinity());
    std::vector<glm::vec4> colour(size_t(W) * H, glm::vec4(0.0f));
    std::vector<glm::vec4> shape(size_t(W) * H, glm::vec4(0.0f));
    // Texel space of the cell: x right, y down from the top of the reach.
    const auto toTexels = [&](const glm::vec3& p) {
        return glm::vec2((p.x + reach.across) / width * float(W), (reach.high - p.y) / height * float(H));
    };
    const uint64_t end = std::min<uint64_t>(uint64_t(firstIndex) + indexCount, indices.size());
    // Whole triangles only; a trailing partial triangle is ignored.
    for (uint64_t i = firstIndex; i + 2 < end; i += 3) {
        const TreeVertex* t[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const int64_t v = int64_t(indices[size_t(i) + k]) + vertexOffset;
            inside = inside && v >= 0 && v < int64_t(vertices.size());
            t[k] = inside ? &vertices[size_t(v)] : nullptr;
        }
        if (!inside) continue;
        const glm::vec2 a = toTexels(t[0]->position), b = toTexels(t[1]->position), c = toTexels(t[2]->position);
        const float area = edge(a, b, c);
        // Degenerate and NaN-area triangles are skipped, which also keeps the divisions below
        // finite.
        if (!(std::fabs(area) > 1e-6f)) continue;
        const int minX = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        const int maxX = std::min(W - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        const int minY = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        const int maxY = std::min(H - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        // The first vertex decides leaf or bark for the whole triangle.
        const bool leaf = t[0]->leaf > 0.5f;
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                // Dividing by the signed area makes the weights positive inside for either
                // winding, so back faces are painted too; samples sit at texel centres.
                const float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
                if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
                const float z = w0 * t[0]->position.z + w1 * t[1]->position.z + w2 * t[2]->position.z;
                const size_t at = size_t(y) * W + size_t(x);
                if (z <= depth[at]) continue;
                const glm::vec2 uv = w0 * t[0]->uv + w1 * t[1]->uv + w2 * t[2]->uv;
                const glm::vec4 albedo = texelAt(leaf ? atlas : bark, uv);
                // Leaf texels with alpha under 0.5 are cut out without writing depth, so whatever
                // lies behind still shows.
                if (leaf && albedo.a < 0.5f) continue;
                depth[at] = z;
                colour[at] = glm::vec4(glm::vec3(albedo), 1.0f);
                // Lit as the tree shader lights it: foliage from the side it is seen from, bent upwards.
                glm::vec3 n = w0 * t[0]->normal + w1 * t[1]->normal + w2 * t[2]->normal;
                if (leaf && n.z < 0.0f) n = -n;
                if (leaf) n = glm::normalize(n) + glm::vec3(0.0f, 0.6f, 0.0f);
                const float length = glm::length(n);
                n = length > 1e-6f ? n / length : glm::vec3(0.0f, 0.0f, 1.0f);
                const float ambient = w0 * t[0]->ambient + w1 * t[1]->ambient + w2 * t[2]->ambient;
                // The normal is encoded from [-1, 1] into [0, 1], with ambient clamped into alpha.
                shape[at] = glm::vec4(n * 0.5f + 0.5f, std::clamp(ambient, 0.0f, 1.0f));
            }
        }
    }

    // Open texels take the covered ones' means, so filtering blends towards them and not to black.
    glm::vec4 colourSum(0.0f), shapeSum(0.0f);
    for (size_t k = 0; k < colour.size(); ++k) {
        // colour.a is 1 on covered texels and 0 elsewhere, so these sums take covered texels only.
        colourSum += colour[k] * colour[k].a;
        shapeSum += shape[k] * colour[k].a;
    }
    const glm::vec3 meanColour = colourSum.a > 0.0f ? glm::vec3(colourSum) / colourSum.a : glm::vec3(0.0f);
    // With nothing covered the shape falls back to (0.5, 0.5, 1, 1), the encoding of normal (0, 0,
    // 1) with ambient 1.
    const glm::vec4 meanShape = colourSum.a > 0.0f ? shapeSum / colourSum.a : glm::vec4(0.5f, 0.5f, 1.0f, 1.0f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t at = size_t(y) * W + size_t(x);
            const bool covered = colour[at].a > 0.0f;
            // Open colour texels keep alpha 0 so they stay transparent; only the cell's own
            // columns of each image are written.
            colours.texels[size_t(y) * size_t(colours.width) + size_t(x0 + x)] =
                covered ? colour[at] : glm::vec4(meanColour, 0.0f);
            shapes.texels[size_t(y) * size_t(shapes.width) + size_t(x0 + x)] = covered ? shape[at] : meanShape;
        }
}
