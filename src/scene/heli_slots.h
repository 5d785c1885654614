#pragma once
// Which part of a helicopter is drawn with which of its ten object slots, which parts are left out,
// and when blades give way to blurred rotor discs (pure functions).
//   base + 0  body (and canopy, skids, boom while attached), rotor discs
//   base + 1, base + 2  main blades and clips, two copies; base + 3, base + 4  tail blades and clips
//   base + 5  main hub; base + 6  tail hub; base + 7 canopy, base + 8 skids, base + 9 boom when detached
#include <vector>

#include "render/HeliObjectSlots.h"
#include "scene/HeliDrawRequest.h"
#include "scene/HeliDrawStep.h"
#include "scene/ModelPartKind.h"

// The commands of one helicopter's draw, given its parts' kinds in list order. The first step binds
// the base slot; the plan ends with the model pipeline bound.
std::vector<HeliDrawStep> planHeliDraw(const std::vector<ModelPartKind>& partKinds, const HeliDrawRequest& request);
// Quads of the rotor-disc shadow pass: DrawMainDiscQuad and/or DrawTailDiscQuad (none when crashed).
std::vector<HeliDrawOp> planDiscShadow(bool crashed, float rotorFraction, bool simpleLighting);
