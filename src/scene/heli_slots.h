#pragma once
// Which part of a helicopter is drawn with which of its ten object slots, which parts are left out,
// and when blades give way to blurred rotor discs (pure functions).
//   base + 0  body (and canopy, skids, boom while attached), rotor discs
//   base + 1, base + 2  main blades and clips, two copies; base + 3, base + 4  tail blades and clips
//   base + 5  main hub; base + 6  tail hub; base + 7 canopy, base + 8 skids, base + 9 boom when detached
#include <array>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "render/HeliObjectSlots.h"
#include "render/ModelBounds.h"
#include "scene/HeliDrawRequest.h"
#include "scene/HeliDrawStep.h"
#include "scene/ModelPartKind.h"

// The commands of one helicopter's draw, given its parts' kinds in list order. The first step binds
// the base slot; the plan ends with the model pipeline bound.
std::vector<HeliDrawStep> planHeliDraw(const std::vector<ModelPartKind>& partKinds, const HeliDrawRequest& request);
// Quads of the rotor-disc shadow pass: DrawMainDiscQuad and/or DrawTailDiscQuad (none when crashed).
std::vector<HeliDrawOp> planDiscShadow(bool crashed, float rotorFraction, bool simpleLighting);
// The area of a shadow map's clip square (least x, least y, most x, most y) a plan's parts cover: each
// part's box (partBoxes, model units, by part index) placed by the slot bound before it (slots: the
// helicopter's ten, from base) and seen through map. The whole square (-1, -1, 1, 1) for a plan with a
// disc, a slot or part it does not know, or an area without numbers; an empty area (least above most)
// for a plan that draws nothing.
glm::vec4 planMapArea(const std::vector<HeliDrawStep>& plan, int base, const std::vector<ModelBounds>& partBoxes,
                      const std::array<glm::mat4, kHeliObjectSlots>& slots, const glm::mat4& map);
