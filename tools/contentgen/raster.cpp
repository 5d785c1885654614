/*
 * Draws a model into an image at supersample times the requested size, then downsamples it. Each
 * shape's vertices are projected once into ScreenVertex records. Each triangle is then scanned
 * over its clamped screen bounding box using edge-function weights, depth-tested against one
 * buffer shared by all shapes, and shaded with a key light, a fixed fill light, a sky term and a
 * specular highlight. Pixels that no triangle covers keep the background colour.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

// Attributes are stored multiplied by 1/w so they can be interpolated linearly on screen and
// divided by the interpolated 1/w afterwards, which makes them perspective-correct.
struct ScreenVertex {
    glm::vec2 s;      // pixel position
    float z;          // depth 0..1
    float invW;       // 1 / clip w
    glm::vec3 nW;     // normal / w
    glm::vec3 pW;     // world position / w
    glm::vec2 uvW;    // uv / w
};

}  // namespace

Image renderPreview(const Model& model, const std::map<std::string, Image>& textures, const PreviewView& view) {
    const int W = view.width * view.supersample, H = view.height * view.supersample;
    Image img(W, H, view.background);
    std::vector<float> depth(static_cast<size_t>(W) * H, 1.0f);
    const glm::mat4 proj = glm::perspective(glm::radians(view.fovYDegrees), float(W) / H, 10.0f, 100000.0f);
    const glm::mat4 vp = proj * glm::lookAt(view.eye, view.target, view.up);
    // lightDir is the direction the light travels, so its negation points from a surface towards
    // the light, as the dot products below need.
    const glm::vec3 L = -glm::normalize(view.lightDir);
    const glm::vec3 fill = glm::normalize(glm::vec3(0.6f, 0.3f, 0.7f));

    for (const MeshShape& shape : model.shapes) {
        std::vector<ScreenVertex> sv(shape.verts.size());
        std::vector<bool> ok(shape.verts.size());
        for (size_t i = 0; i < shape.verts.size(); ++i) {
            const MeshVertex& v = shape.verts[i];
            const glm::vec4 c = vp * glm::vec4(v.p, 1.0f);
            // A vertex at or behind the eye (w at most 1e-3) has no usable projection, and any
            // triangle using it is skipped whole rather than clipped.
            ok[i] = c.w > 1e-3f;
            if (!ok[i]) continue;
            const float iw = 1.0f / c.w;
            // Device coordinates -1..1 map to pixels with y flipped, so device x 0 lands at W/2
            // and device y 1 at row 0.
            sv[i].s = glm::vec2((c.x * iw * 0.5f + 0.5f) * W, (0.5f - c.y * iw * 0.5f) * H);
            sv[i].z = c.z * iw;
            sv[i].invW = iw;
            sv[i].nW = v.n * iw;
            sv[i].pW = v.p * iw;
            sv[i].uvW = v.uv * iw;
        }
        for (const MeshTriangle& t : shape.tris) {
            if (!ok[t.a] || !ok[t.b] || !ok[t.c]) continue;
            const ScreenVertex &A = sv[t.a], &B = sv[t.b], &C = sv[t.c];
            const float area = (B.s.x - A.s.x) * (C.s.y - A.s.y) - (B.s.y - A.s.y) * (C.s.x - A.s.x);
            // The signed area's sign follows the winding, and dividing the edge functions by it
            // makes the weights positive inside for either winding, so no faces are culled;
            // zero-area triangles would divide by zero.
            if (std::fabs(area) < 1e-9f) continue;
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({A.s.x, B.s.x, C.s.x}))));
            const int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({A.s.x, B.s.x, C.s.x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({A.s.y, B.s.y, C.s.y}))));
            const int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({A.s.y, B.s.y, C.s.y}))));
            const Material& mat = model.materials[t.material];
            const auto tex = mat.mapKd.empty() ? textures.end() : textures.find(mat.mapKd);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const glm::vec2 p(x + 0.5f, y + 0.5f);
                    float w0 = ((B.s.x - p.x) * (C.s.y - p.y) - (B.s.y - p.y) * (C.s.x - p.x)) / area;
                    float w1 = ((C.s.x - p.x) * (A.s.y - p.y) - (C.s.y - p.y) * (A.s.x - p.x)) / area;
                    float w2 = 1.0f - w0 - w1;
                    // The weights sum to 1 by construction, so a negative one means the pixel
                    // centre lies outside the triangle.
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const float z = w0 * A.z + w1 * B.z + w2 * C.z;
                    float& d = depth[static_cast<size_t>(y) * W + x];
                    // Nearer fragments have smaller z; the buffer starts at 1, and fragments with
                    // z below 0 are dropped.
                    if (z >= d || z < 0.0f) continue;
                    d = z;
                    const float iw = w0 * A.invW + w1 * B.invW + w2 * C.invW;
                    glm::vec3 n = (w0 * A.nW + w1 * B.nW + w2 * C.nW) / iw;
                    const glm::vec3 pos = (w0 * A.pW + w1 * B.pW + w2 * C.pW) / iw;
                    const glm::vec2 uv = (w0 * A.uvW + w1 * B.uvW + w2 * C.uvW) / iw;
                    n = glm::length(n) > 1e-9f ? glm::normalize(n) : glm::vec3(0, 1, 0);
                    const glm::vec3 V = glm::normalize(view.eye - pos);
                    if (glm::dot(n, V) < 0.0f) n = -n;  // both sides lit
                    glm::vec3 albedo = mat.kd;
                    if (tex != textures.end()) {
                        // Coordinates wrap so textures repeat: u 1.25 samples at 0.25, and u -0.25
                        // at 0.75.
                        const float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
                        const Rgba c = tex->second.sample(u, v);
                        albedo = glm::vec3(c.r, c.g, c.b) * mat.kd;
                    }
                    const float diff = std::max(0.0f, glm::dot(n, L));
                    const float diff2 = std::max(0.0f, glm::dot(n, fill));
                    const glm::vec3 h = glm::normalize(L + V);
                    const float spec = std::pow(std::max(0.0f, glm::dot(n, h)), mat.ns);
                    // Normals pointing straight up (n.y 1) get the full 0.18 sky ambient, and
                    // downward ones get none.
                    const float sky = 0.5f + 0.5f * n.y;
                    glm::vec3 col = albedo * (0.22f + 0.18f * sky + 0.85f * diff + 0.22f * diff2) + mat.ks * spec * 0.9f;
                    img.at(x, y) = Rgba{col.r, col.g, col.b, 1.0f};
                }
        }
    }
    return view.supersample > 1 ? downsample(img, view.supersample) : img;
}
