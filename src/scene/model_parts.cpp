/*
 * Turns parsed OBJ shapes into drawable helicopter parts and derives the model's extents from
 * them. Each shape becomes one part whose kind comes from the configured name lists. Its usable
 * triangles are expanded into vertices that carry a texture slot, and these are de-duplicated
 * through the part's vertex map into an index list. fillModelExtents then walks the finished parts
 * to fill the overall bounds and HeliState's boxes and point lists. partBoundsOf and slotRunsOf
 * derive per-part boxes and the runs of triangles that share a slot.
 */
#include "scene/model_parts.h"

#include <cmath>

#include "sim/model_cfg.h"

namespace {

int32_t kindValue(ModelPartKind kind) { return static_cast<int32_t>(kind); }

// Box of HeliState::partBoxes that a part kind widens while the model loads; -1 for none.
int boxOfKind(ModelPartKind kind) {
    // TailBlades and TailClip reach the default and widen no box here; main blades and clip
    // additionally widen PartBoxBlades in fillModelExtents.
    switch (kind) {
        case ModelPartKind::Body: return PartBoxBody;
        case ModelPartKind::MainRotor:
        case ModelPartKind::MainBlades:
        case ModelPartKind::MainClip: return PartBoxMainRotor;
        case ModelPartKind::TailRotor: return PartBoxTailRotor;
        case ModelPartKind::Canopy: return PartBoxCanopy;
        case ModelPartKind::Skids: return PartBoxLandingGear;
        case ModelPartKind::Boom: return PartBoxTailBoom;
        default: return -1;
    }
}

bool validIndex(int index, size_t listSize, size_t width) {
    // Counts whole tuples, not floats: 9 position floats make 3 vertices, so indices 0 to 2 pass;
    // negative indices fail.
    return index >= 0 && static_cast<size_t>(index) < listSize / width;
}

// Whether triangle f of the corners has all three corners in the OBJ's position list.
bool usableFace(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::index_t>& corners, size_t f) {
    // Reads the corners as consecutive triples, so the indices must come from a triangulated mesh.
    for (size_t c = 0; c < 3; ++c)
        if (!validIndex(corners[f * 3 + c].vertex_index, attrib.vertices.size(), 3)) return false;
    return true;
}

}  // namespace

ModelPartConfig partConfigOf(const HeliState& heli) {
    ModelPartConfig c;
    // Only the obj file and the name lists are copied; scale and rotor positions keep
    // ModelPartConfig's defaults.
    c.objFile = heli.objFile;
    c.partNames = heli.partNames;
    return c;
}

ModelPartKind partKindForShape(const ModelPartConfig& config, const std::string& name) {
    const PartNameLists& n = config.partNames;
    // Starts as Body, so a name in no list stays Body.
    int32_t kind = kindValue(ModelPartKind::Body);
    // The || chain stops at the first list that matches, so a name in both the main rotor and main
    // blade lists stays MainRotor.
    if (matchPartName(&kind, n.mainRotorNames, name, kindValue(ModelPartKind::MainRotor)) ||
        matchPartName(&kind, n.mainBladeNames, name, kindValue(ModelPartKind::MainBlades)) ||
        matchPartName(&kind, n.mainClipNames, name, kindValue(ModelPartKind::MainClip))) {
        return static_cast<ModelPartKind>(kind);
    }
    if (matchPartName(&kind, n.tailRotorNames, name, kindValue(ModelPartKind::TailRotor))) {
        // Both refinements run without short-circuit, so a tail rotor name that is also in the
        // clip list ends as TailClip, as the header's order states.
        matchPartName(&kind, n.tailBladeNames, name, kindValue(ModelPartKind::TailBlades));
        matchPartName(&kind, n.tailClipNames, name, kindValue(ModelPartKind::TailClip));
        return static_cast<ModelPartKind>(kind);
    }
    // The value of this expression is discarded; only the kind written by a match matters.
    matchPartName(&kind, n.canopyNames, name, kindValue(ModelPartKind::Canopy)) ||
        matchPartName(&kind, n.skidNames, name, kindValue(ModelPartKind::Skids)) ||
        matchPartName(&kind, n.boomNames, name, kindValue(ModelPartKind::Boom));
    return static_cast<ModelPartKind>(kind);
}

bool isRotorKind(ModelPartKind kind) {
    switch (kind) {
        case ModelPartKind::MainRotor:
        case ModelPartKind::TailRotor:
        case ModelPartKind::MainBlades:
        case ModelPartKind::MainClip:
        case ModelPartKind::TailBlades:
        case ModelPartKind::TailClip: return true;
        default: return false;
    }
}

void growBounds(PartBounds& box, float x, float y, float z) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::min(box[2], z);
    box[3] = std::max(box[3], x);
    box[4] = std::max(box[4], y);
    box[5] = std::max(box[5], z);
}

void growBounds(ModelBounds& box, float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        box.min[i] = std::min(box.min[i], p[i]);
        box.max[i] = std::max(box.max[i], p[i]);
    }
}

bool hasUsableFace(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes) {
    for (const tinyobj::shape_t& shape : shapes) {
        // Trailing indices that do not make a whole triangle are ignored.
        const size_t faces = shape.mesh.indices.size() / 3;
        for (size_t f = 0; f < faces; ++f)
            if (usableFace(attrib, shape.mesh.indices, f)) return true;
    }
    return false;
}

std::vector<ModelPart> buildModelParts(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes,
                                       const ModelPartConfig& names, const std::vector<int32_t>& materialSlots,
                                       const MaterialPalette& palette, uint32_t slotCount) {
    // The palette uses the last slot; e.g. slotCount 32 gives slot 31, and slotCount 0 gives -1,
    // which disables palette faces below.
    const int32_t paletteSlot = static_cast<int32_t>(slotCount) - 1;
    std::vector<ModelPart> parts;
    parts.reserve(shapes.size());
    for (const tinyobj::shape_t& shape : shapes) {
        ModelPart part;
        part.kind = partKindForShape(names, shape.name);
        const std::vector<tinyobj::index_t>& corners = shape.mesh.indices;
        const size_t faces = corners.size() / 3;
        for (size_t f = 0; f < faces; ++f) {
            if (!usableFace(attrib, corners, f)) continue;

            uint8_t slot = 0;  // a face past the material list keeps slot 0
            bool paletteFace = false;
            float paletteU = 0.0f;
            if (f < shape.mesh.material_ids.size()) {
                const int material = shape.mesh.material_ids[f];
                // A face that has a material entry starts untextured; only a valid diffuse slot or
                // a palette entry changes that.
                slot = kNoTextureSlot;
                if (material >= 0 && static_cast<size_t>(material) < materialSlots.size()) {
                    const int32_t diffuse = materialSlots[size_t(material)];
                    // Accepts slots 0 to paletteSlot that also lie below kNoTextureSlot; e.g. with
                    // slotCount 32, slots 0 to 31 pass.
                    if (diffuse >= 0 && diffuse < paletteSlot + 1 && diffuse < kNoTextureSlot) {
                        slot = static_cast<uint8_t>(diffuse);
                    } else if (palette.hasPalette && static_cast<size_t>(material) < palette.paletteIndex.size() &&
                               palette.paletteIndex[size_t(material)] >= 0 && paletteSlot >= 0) {
                        slot = static_cast<uint8_t>(paletteSlot);
                        paletteFace = true;
                        // Samples the centre of the material's palette entry at 1/16 width per
                        // entry; e.g. entry 3 gives (3 + 0.5) * 0.0625 = 0.21875.
                        paletteU = (float(palette.paletteIndex[size_t(material)]) + 0.5f) * 0.0625f;
                    }
                }
            }
            for (size_t c = 0; c < 3; ++c) {
                const tinyobj::index_t& idx = corners[f * 3 + c];
                ModelVertex v;
                // This index was already checked by usableFace, so p + 2 lies inside vertices.
                const size_t p = size_t(idx.vertex_index) * 3;
                v.position = {attrib.vertices[p], attrib.vertices[p + 1], attrib.vertices[p + 2]};
                // A missing or out-of-range normal or texture index leaves ModelVertex's default
                // value.
                if (validIndex(idx.normal_index, attrib.normals.size(), 3)) {
                    const size_t n = size_t(idx.normal_index) * 3;
                    v.normal = {attrib.normals[n], attrib.normals[n + 1], attrib.normals[n + 2]};
                }
                if (validIndex(idx.texcoord_index, attrib.texcoords.size(), 2)) {
                    const size_t t = size_t(idx.texcoord_index) * 2;
                    // OBJ's v axis is flipped; e.g. 0.2 becomes 0.8.
                    v.uv = {attrib.texcoords[t], 1.0f - attrib.texcoords[t + 1]};
                }
                v.slot = slot;
                // Set before the map lookup, so all corners of palette faces share one texel and
                // identical ones merge.
                if (paletteFace) v.uv = {paletteU, 0.25f};
                // The key is the whole vertex; a cube corner shared by three faces with different
                // normals therefore becomes three vertices.
                const auto found = part.vertexMap.find(v);
                if (found != part.vertexMap.end()) {
                    part.indices.push_back(found->second);
                } else {
                    const uint32_t index = static_cast<uint32_t>(part.vertices.size());
                    part.vertexMap.emplace(v, index);
                    part.vertices.push_back(v);
                    part.indices.push_back(index);
                }
            }
        }
        // Parts with no usable faces are still kept, so part i always belongs to shape i.
        parts.push_back(std::move(part));
    }
    return parts;
}

void fillModelExtents(const std::vector<ModelPart>& parts, float modelScale, ModelBounds& bounds, HeliState& heli) {
    // Everything is reset first, so calling this again for a reloaded model does not add to the
    // old extents.
    bounds = ModelBounds{};
    for (PartBounds& box : heli.partBoxes) box = kEmptyPartBounds;
    for (std::vector<glm::vec3>& points : heli.partVertexLists) points.clear();

    bool hasBoom = false;
    for (const ModelPart& part : parts) {
        // Decides below whether tail rotor points count as boom or as fuselage.
        if (part.kind == ModelPartKind::Boom && !part.vertices.empty()) hasBoom = true;
    }
    std::vector<glm::vec3>& blades = heli.partVertexLists[PartPointsBlades];
    std::vector<glm::vec3>& gear = heli.partVertexLists[PartPointsLandingGear];
    std::vector<glm::vec3>& fuselage = heli.partVertexLists[PartPointsFuselage];
    std::vector<glm::vec3>& canopy = heli.partVertexLists[PartPointsCanopy];
    std::vector<glm::vec3>& boom = heli.partVertexLists[PartPointsTailBoom];
    for (const ModelPart& part : parts) {
        const int box = boxOfKind(part.kind);
        for (const ModelVertex& v : part.vertices) {
            const glm::vec3& p = v.position;
            // Rotor kinds stay out of the overall bounds but still widen their own part box.
            if (!isRotorKind(part.kind)) growBounds(bounds, p.x, p.y, p.z);
            if (box >= 0) growBounds(heli.partBoxes[size_t(box)], p.x, p.y, p.z);
            switch (part.kind) {
                case ModelPartKind::MainBlades:
                case ModelPartKind::MainClip:
                    growBounds(heli.partBoxes[PartBoxBlades], p.x, p.y, p.z);
                    blades.push_back(p);
                    break;
                case ModelPartKind::Skids: gear.push_back(p); break;
                case ModelPartKind::Body:
                case ModelPartKind::MainRotor: fuselage.push_back(p); break;
                case ModelPartKind::TailRotor:
                case ModelPartKind::TailBlades:
                // Tail rotor points join the boom list only when some boom part has vertices;
                // otherwise they go to the fuselage list.
                case ModelPartKind::TailClip: (hasBoom ? boom : fuselage).push_back(p); break;
                case ModelPartKind::Canopy: canopy.push_back(p); break;
                case ModelPartKind::Boom: boom.push_back(p); break;
            }
        }
    }
    // Uses the centre of the z range, not its top; e.g. z from -0.2 to 0.6 with scale 2 gives |0.2
    // * 2| = 0.4.
    heli.modelHeight = std::fabs((bounds.min[2] + bounds.max[2]) * 0.5f * modelScale);
    heli.partsLoaded = true;
}

std::vector<ModelBounds> partBoundsOf(const std::vector<ModelPart>& parts) {
    std::vector<ModelBounds> boxes(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        for (const ModelVertex& v : parts[i].vertices) growBounds(boxes[i], v.position.x, v.position.y, v.position.z);
    return boxes;
}

std::vector<ModelSlotRun> slotRunsOf(const ModelPart& part) {
    std::vector<ModelSlotRun> runs;
    // Steps one whole triangle at a time; one or two trailing indices are skipped.
    for (size_t first = 0; first + 3 <= part.indices.size(); first += 3) {
        const uint32_t corner = part.indices[first];
        const uint32_t slot = corner < part.vertices.size() ? part.vertices[corner].slot : kNoTextureSlot;
        // A new run starts whenever the slot changes; e.g. triangle slots A, A, B, A give three
        // runs with 6, 3 and 3 indices, starting at 0, 6 and 9.
        if (runs.empty() || runs.back().slot != slot)
            runs.push_back({slot, static_cast<uint32_t>(first), 0});
        runs.back().indexCount += 3;
    }
    return runs;
}
