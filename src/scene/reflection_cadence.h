#pragma once
// When the water's reflection image is drawn and which view its water looks it up through (see
// ReflectionCadence). A frame's plan comes before its pass is recorded, the note after a pass that drew.
#include <cstdint>

#include <glm/mat4x4.hpp>

#include "scene/ReflectionCadence.h"

// Plans a frame slot's reflection for a view with main view-projection viewProj (live: the view flown
// in); returns the view-projection its water looks the reflection image up through.
glm::mat4 planReflection(ReflectionCadence& c, uint32_t slot, bool live, const glm::mat4& viewProj);

// Whether the slot's frame samples the image the frame before drew instead of drawing its own.
bool reusesReflection(const ReflectionCadence& c, uint32_t slot);

// Notes that the slot's frame drew the reflection image.
void noteReflectionDrawn(ReflectionCadence& c, uint32_t slot);

// The reflection target a slot draws into and samples: the first for every slot where the reflection
// is drawn every other frame, else the slot's own.
uint32_t reflectionTargetOf(const ReflectionCadence& c, uint32_t slot);

// How many reflection targets are made.
uint32_t reflectionTargetCount(const ReflectionCadence& c);
