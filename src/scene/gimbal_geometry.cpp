/*
 * Builds the stick gimbal model from misc/gimbal.obj and works out how it is shown on screen.
 * Loading sorts the OBJ's shapes into base, cradle and stick vertex lists, swaps axes, shades each
 * face from its material and fits a bounding box that gives centre, pivot and scale. Each frame
 * the caller picks the modes shown (gimbalSlotModes), places their row of slots (gimbalLayout) and
 * builds one orthographic camera over the row (gimbalViewProjection). Per stick, gimbalDeflections
 * maps the inputs to two deflections, gimbalRotations turns one into rotations and gimbalPartPush
 * places a part with them.
 */
#include "scene/gimbal_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "scene/model_files.h"
#include "sim/InputState.h"

namespace {

// A deflection of 1 turns a part 30 degrees.
constexpr float kDegreesPerThrow = 30.0f;

enum class Group { Base, Cradle, Stick };

// Any shape name not listed, an empty one included, goes with the cradle.
Group groupOf(const std::string& name) {
    if (name == "stick2" || name == "stick3" || name == "stick4" || name == "stick5") return Group::Base;
    if (name == "stick6" || name == "stick7" || name == "stick10") return Group::Stick;
    return Group::Cradle;
}

// grey fills the vertex colour's RGB and material its fourth channel.
struct Shade {
    float grey, material;
};

Shade shadeOf(const std::vector<tinyobj::material_t>& materials, int id) {
    // A face with no material, or an id outside the list, gets the first shade.
    if (id < 0 || size_t(id) >= materials.size()) return {1.0f, 0.85f};
    const std::string& name = materials[size_t(id)].name;
    if (name == "Aluminum_-_Satin") return {1.0f, 0.85f};
    if (name == "Steel_-_Satin_1") return {0.882353f, 0.55f};
    if (name == "Opaque(204,204,204)") return {1.0f, 0.6f};
    return {0.164706f, 0.45f};
}

}  // namespace

void gimbalModelFromObj(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes,
                        const std::vector<tinyobj::material_t>& materials, GimbalModel& model) {
    model = GimbalModel{};
    const float inf = std::numeric_limits<float>::infinity();
    glm::vec3 lo(inf), hi(-inf);
    const size_t positions = attrib.vertices.size() / 3;
    const size_t normals = attrib.normals.size() / 3;
    for (const tinyobj::shape_t& shape : shapes) {
        const Group group = groupOf(shape.name);
        std::vector<GimbalVertex>& list =
            group == Group::Base ? model.base : group == Group::Stick ? model.stick : model.cradle;
        const std::vector<tinyobj::index_t>& indices = shape.mesh.indices;
        // Whole triangles only, so a broken index never shifts the faces after it.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            // A triangle with any out-of-range position index is dropped whole.
            bool valid = true;
            for (size_t c = 0; c < 3; ++c) {
                const int vi = indices[t + c].vertex_index;
                if (vi < 0 || size_t(vi) >= positions) valid = false;
            }
            if (!valid) continue;
            const size_t face = t / 3;
            Shade shade{1.0f, 0.85f};
            // stick6 always gets the second shade, whatever its material.
            if (shape.name == "stick6") shade = {0.882353f, 0.55f};
            else if (face < shape.mesh.material_ids.size()) shade = shadeOf(materials, shape.mesh.material_ids[face]);
            for (size_t c = 0; c < 3; ++c) {
                const tinyobj::index_t& index = indices[t + c];
                const float* p = &attrib.vertices[3 * size_t(index.vertex_index)];
                GimbalVertex v{};
                v.position[0] = p[0];
                // (x, y, z) becomes (x, -z, y), a rotation, so triangle winding is kept; normals
                // get the same swap.
                v.position[1] = -p[2];
                v.position[2] = p[1];
                if (index.normal_index >= 0 && size_t(index.normal_index) < normals) {
                    const float* n = &attrib.normals[3 * size_t(index.normal_index)];
                    v.normal[0] = n[0];
                    v.normal[1] = -n[2];
                    v.normal[2] = n[1];
                } else {
                    // The vertex starts zeroed, so a missing normal becomes (0, 1, 0).
                    v.normal[1] = 1.0f;
                }
                v.colour[0] = v.colour[1] = v.colour[2] = shade.grey;
                v.colour[3] = shade.material;
                const glm::vec3 q(v.position[0], v.position[1], v.position[2]);
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
                list.push_back(v);
            }
        }
    }
    // With no triangles left the model keeps its default centre, pivot and scale.
    if (model.base.empty() && model.cradle.empty() && model.stick.empty()) return;
    model.centre = (lo + hi) * 0.5f;
    // The pivot is the bottom centre of the box; scale maps the largest extent to 1.4 units, so an
    // extent of 50 gives 0.028.
    model.pivot = glm::vec3(model.centre.x, lo.y, model.centre.z);
    const glm::vec3 extent = hi - lo;
    const float largest = std::max({extent.x, extent.y, extent.z});
    model.scale = largest > 0.0001f ? 1.4f / largest : 1.0f;
}

bool loadGimbalObjModel(GimbalModel& model) {
    const std::string folder = std::string("./") + "misc/";
    const std::string path = folder + "gimbal.obj";
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, error;
    if (!loadObjFromPack(&attrib, &shapes, &materials, &warnings, &error, path, folder)) {
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
        std::fprintf(stderr, "loadGimbalObjModel: failed to load %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    gimbalModelFromObj(attrib, shapes, materials, model);
    if (model.base.empty() && model.cradle.empty() && model.stick.empty()) {
        std::fprintf(stderr, "loadGimbalObjModel: %s produced no geometry\n", path.c_str());
        return false;
    }
    return true;
}

std::vector<int32_t> gimbalSlotModes(int32_t currentMode, bool showCurrent, int32_t otherModes) {
    // A current mode outside 1..4 counts as mode 2. Other modes come from bits 1..4 of otherModes:
    // current 2 with showCurrent false and bits 1, 3 and 4 set gives {1, 3, 4}.
    const int32_t current = currentMode >= 1 && currentMode <= 4 ? currentMode : 2;
    std::vector<int32_t> modes;
    for (int32_t j = 1; j <= 4; ++j) {
        if (j == current ? showCurrent : (otherModes & (1 << j)) != 0) modes.push_back(j);
    }
    return modes;
}

GimbalLayout gimbalLayout(const std::vector<int32_t>& modes, const GimbalScreen& screen) {
    GimbalLayout layout;
    layout.modes = modes;
    const size_t n = modes.size();
    if (n == 0) return layout;
    const float w = screen.width, H = screen.height;
    // Sizes scale to a 1600 x 1000 screen, kept within 0.5..1: at 1920 x 1080, d is 1 and one slot
    // is 380 x 190 pixels.
    const float d = std::clamp(std::min(H / 1000.0f, w / 1600.0f), 0.5f, 1.0f);
    const float e = 86.36363f * d;
    const float m = screen.replayBarHeight + 20.0f * d;
    float slotWidth = 0.0f, centreX = 0.0f;
    if (n == 1) {
        slotWidth = 4.4f * e;
        layout.height = 2.2f * e;
        centreX = w / 2.0f;
        layout.sceneWidth = 4.4f;
        layout.halfSpacing = 1.3f;
    } else {
        const float f = screen.framebufferScale > 0.0f ? screen.framebufferScale : 1.0f;
        // Panel edges are multiplied by framebufferScale and given an 8-unit gap; q shrinks the
        // slots to fit between them, but to no less than 0.45 of full size.
        const float left = screen.headspeedPanelRight > 0.0f ? (screen.headspeedPanelRight + 8.0f) * f : 0.0f;
        const float right = (screen.windPanelLeft > 0.0f ? screen.windPanelLeft : w / f) * f - 8.0f * f;
        const float q = std::clamp((right - left) / (float(n) * 5.4f * e), 0.45f, 1.0f);
        slotWidth = 5.4f * e * q;
        layout.height = 2.2f * e * q;
        centreX = (left + right) / 2.0f;
        layout.sceneWidth = 5.4f;
        layout.halfSpacing = 1.2f;
    }
    layout.width = float(n) * slotWidth;
    // The row is kept from starting left of the screen and sits m above the bottom, clear of the
    // replay bar.
    layout.x = std::max(0.0f, centreX - layout.width / 2.0f);
    layout.y = std::max(0.0f, H - layout.height - m);
    return layout;
}

std::array<glm::vec2, 2> gimbalDeflections(int32_t mode, const InputState& input) {
    const float pitch = input.elevator, roll = input.aileron, yaw = input.rudder, collective = input.collective;
    switch (mode) {
    // Each mode returns two sticks, each as (horizontal, vertical); pitch and yaw are negated in
    // every mode.
    case 1: return {glm::vec2(-yaw, -pitch), glm::vec2(roll, collective)};
    case 3: return {glm::vec2(roll, -pitch), glm::vec2(-yaw, collective)};
    case 4: return {glm::vec2(roll, collective), glm::vec2(-yaw, -pitch)};
    default: return {glm::vec2(-yaw, collective), glm::vec2(roll, -pitch)};
    }
}

glm::mat4 gimbalViewProjection(int n, float sceneWidth) {
    // The camera looks from kGimbalEye at the origin with -z as up.
    const glm::mat4 view = glm::lookAtRH(kGimbalEye, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    // Each slot gets sceneWidth units across and the view is 2.2 tall, matching the layout's slot
    // width of sceneWidth * e against its height of 2.2 * e.
    const float half = float(n) * sceneWidth / 2.0f;
    glm::mat4 projection = glm::orthoRH_ZO(-half, half, -1.1f, 1.1f, 0.1f, 10.0f);
    projection[1][1] *= -1.0f;  // Vulkan's clip space has y down
    return projection * view;
}

std::array<glm::mat3, 2> gimbalRotations(float horizontal, float vertical) {
    // The first rotation tilts about x only; the second applies the horizontal turn about z first,
    // then the same tilt. A vertical deflection of 1 is -30 degrees about x.
    const glm::mat3 Rx(glm::rotate(glm::mat4(1.0f), glm::radians(-vertical * kDegreesPerThrow), glm::vec3(1, 0, 0)));
    const glm::mat3 Rz(glm::rotate(glm::mat4(1.0f), glm::radians(-horizontal * kDegreesPerThrow), glm::vec3(0, 0, 1)));
    return {Rx, Rx * Rz};
}

GimbalPush gimbalPartPush(const GimbalModel& model, const glm::vec3& position, const glm::mat3& R,
                          const glm::mat4& viewProjection) {
    const float s = model.scale;
    // T puts the model's centre on position: with R the identity, M(centre) = position.
    const glm::vec3 T = position + (model.pivot - model.centre) * s;
    // M v = T + R (s (v - pivot)): centred on position, turning about the pivot.
    glm::mat4 M(R * s);
    M[3] = glm::vec4(T - R * (s * model.pivot), 1.0f);
    // R is a rotation, so its transpose undoes it; the light and eye are taken back into the
    // model's own frame, the eye through the inverse of M, pivot + Rt (x - T) / s.
    const glm::mat3 Rt = glm::transpose(R);
    GimbalPush push;
    push.viewProjectionModel = viewProjection * M;
    push.lightDirection = glm::vec4(Rt * kGimbalLight, 0.0f);
    push.eye = glm::vec4(model.pivot + Rt * (kGimbalEye - T) / s, 0.0f);
    return push;
}
