#pragma once
// Helicopter model geometry on the CPU: shapes sorted into part kinds, de-duplicated vertices with
// texture slots, and the boxes and point lists the wreck and the particles read (pure functions).
#include <cstdint>
#include <string>
#include <vector>

#include <tiny_obj_loader.h>

#include "render/ModelBounds.h"
#include "scene/MaterialPalette.h"
#include "scene/ModelPart.h"
#include "scene/ModelPartConfig.h"
#include "sim/HeliState.h"

// The part-name lists and obj file of HeliState as a part configuration (geometry values default).
ModelPartConfig partConfigOf(const HeliState& heli);
// The kind of an OBJ shape by its name: main rotor, main blades, main clip, tail rotor (refined to tail
// blades, then tail clip), canopy, skids, boom, in this order; Body when no list matches.
ModelPartKind partKindForShape(const ModelPartConfig& names, const std::string& shapeName);
// MainRotor, TailRotor, MainBlades, MainClip, TailBlades and TailClip.
bool isRotorKind(ModelPartKind kind);
// Widens a box (min x, y, z, max x, y, z) to take in one point.
void growBounds(PartBounds& box, float x, float y, float z);
void growBounds(ModelBounds& box, float x, float y, float z);
// True when some face of the shapes is one that buildModelParts keeps (all three corners inside the
// OBJ's position list). A model without one would draw nothing: its loaders take it as failed.
bool hasUsableFace(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes);
// One part per OBJ shape, in shape order. materialSlots: per material its diffuse texture slot or -1;
// slotCount: size of the texture array (slots at or past it are drawn untextured; the palette, when
// there is one, is its last slot). Faces with a corner index outside the OBJ's lists are left out.
std::vector<ModelPart> buildModelParts(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes,
                                       const ModelPartConfig& names, const std::vector<int32_t>& materialSlots,
                                       const MaterialPalette& palette, uint32_t slotCount);
// The part's triangles as runs of consecutive ones whose provoking (first) vertex has one texture slot;
// a corner index past the vertex list counts as an untextured slot.
std::vector<ModelSlotRun> slotRunsOf(const ModelPart& part);
// The own model's extents from its parts: modelBounds (all but rotor kinds), HeliState's part boxes,
// point lists and modelHeight (|centre z of modelBounds| x modelScale, world units); partsLoaded set.
void fillModelExtents(const std::vector<ModelPart>& parts, float modelScale, ModelBounds& bounds, HeliState& heli);
// Per part, in list order, the box around its vertices (model units); empty for a part without any.
std::vector<ModelBounds> partBoundsOf(const std::vector<ModelPart>& parts);
