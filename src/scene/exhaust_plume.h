#pragma once
// The exhaust plume's segment, for the plume mask and the heat shimmer. No state.
#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "scene/PlumeSegment.h"

struct HeliState;
struct Settings;
struct GraphicsSettings;

// The plume of the own model; false when none is to be drawn (no smoke, particles off, model not
// loaded, crashed or wrecked). worldScale in world units per metre.
bool exhaustPlumeSegment(const HeliState& heli, const Settings& settings, const GraphicsSettings& graphics,
                         float worldScale, PlumeSegment& out);
// Clip-space corners of the plume mask quad, in strip order, facing `eye`; false when the segment
// points straight at the eye (no side direction).
bool plumeMaskCorners(const PlumeSegment& plume, const glm::vec3& eye, const glm::mat4& viewProjection,
                      std::array<glm::vec4, 4>& corners);
