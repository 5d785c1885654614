/*
 * Builds the proxy box as one Body part through appendQuad. Each call adds four vertices and six
 * indices, offset by the vertex count before the call.
 */
#include "scene/proxy_box.h"

#include <glm/vec2.hpp>

void appendQuad(ModelPart& part, uint8_t slot, const glm::vec3& normal, const glm::vec3& a, const glm::vec3& b,
                const glm::vec3& c, const glm::vec3& d) {
    const uint32_t base = static_cast<uint32_t>(part.vertices.size());
    const glm::vec3 corners[4] = {a, b, c, d};
    const glm::vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        ModelVertex v;
        v.position = corners[i];
        v.normal = normal;
        v.uv = uvs[i];
        v.slot = slot;
        part.vertices.push_back(v);
    }
    // Indices are offset from base, so quads can be appended to a part that already holds
    // vertices.
    for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) part.indices.push_back(base + k);
}

ModelPart proxyBoxPart(uint8_t slot) {
    ModelPart part;
    part.kind = ModelPartKind::Body;
    const float x = 130.0f;
    const float top = 280.0f;
    const float bottom = -200.0f;
    const float front = 100.0f;
    const float back = -620.0f;
    // Faces come in the order +x, -x, +z, -z, +y, -y, each with its outward normal. The box spans
    // 260 x 480 x 720 model units and is not centred on z.
    appendQuad(part, slot, {1, 0, 0}, {x, top, front}, {x, top, back}, {x, bottom, back}, {x, bottom, front});
    appendQuad(part, slot, {-1, 0, 0}, {-x, top, back}, {-x, top, front}, {-x, bottom, front}, {-x, bottom, back});
    appendQuad(part, slot, {0, 0, 1}, {-x, top, front}, {x, top, front}, {x, bottom, front}, {-x, bottom, front});
    appendQuad(part, slot, {0, 0, -1}, {x, top, back}, {-x, top, back}, {-x, bottom, back}, {x, bottom, back});
    appendQuad(part, slot, {0, 1, 0}, {-x, top, back}, {x, top, back}, {x, top, front}, {-x, top, front});
    appendQuad(part, slot, {0, -1, 0}, {-x, bottom, front}, {x, bottom, front}, {x, bottom, back}, {-x, bottom, back});
    return part;
}
