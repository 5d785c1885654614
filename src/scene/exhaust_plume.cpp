/*
 * Finds where the own model's exhaust plume runs and how wide it is, then turns that segment into
 * a screen quad. exhaustPlumeSegment starts from the outlet position and direction in Settings,
 * carried by the model's pose, and bends the direction by rotor load and wind. plumeMaskCorners
 * takes that segment and spans a quad across it that faces the eye, in clip space.
 */
#include "scene/exhaust_plume.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "app/GraphicsSettings.h"
#include "app/Settings.h"
#include "sim/HeliState.h"

bool exhaustPlumeSegment(const HeliState& heli, const Settings& settings, const GraphicsSettings& graphics,
                         float worldScale, PlumeSegment& out) {
    if (!settings.smoke_enabled || !graphics.rotorDustAndSmoke || !heli.partsLoaded || heli.crashed ||
        heli.wreckActive)
        return false;
    // The plume is 0.5 * c long, 0.04 * c wide at the outlet and 0.18 * c at its end; worldScale 1
    // gives 0.5, 0.04 and 0.18, and the 0.1 floor keeps it from shrinking to nothing.
    const float c = std::max(0.1f, worldScale);  // half a metre of plume
    const glm::mat4& M = heli.pose;
    const glm::vec3 start =
        glm::vec3(M * glm::vec4(settings.smoke_pos[0], settings.smoke_pos[1], settings.smoke_pos[2], 1.0f));
    glm::vec3 d0 = glm::mat3(M) * glm::vec3(settings.smoke_dir[0], settings.smoke_dir[1], settings.smoke_dir[2]);
    const float d0Length = glm::length(d0);
    // A zero direction in Settings falls back to straight down.
    d0 = d0Length > 0.00001f ? d0 / d0Length : glm::vec3(0.0f, -1.0f, 0.0f);

    // The rotor wash bends the plume down as the rotor spools up, the wind blows it downwind.
    glm::vec3 d = d0;
    const float f = heli.rotorLoad;
    // Negative load leaves the plume unbent and load above 1 counts as 1; at load 1 a level outlet
    // (1, 0, 0) becomes (1, -1.3, 0), about (0.61, -0.79, 0) once normalised.
    if (f >= 0.0f) d.y -= 1.3f * std::min(f, 1.0f);
    if (heli.wind.running) {
        const float theta = heli.wind.outDirection;  // faded, gusts included
        const float s = heli.wind.outSpeed;
        // The sideways shift grows with wind speed: 10 m/s moves the direction by 1.2 before
        // normalising.
        d.x -= 0.12f * s * std::sin(theta);
        d.z -= 0.12f * s * std::cos(theta);
    }
    const float dLength = glm::length(d);
    // If the bends cancel the direction out, the unbent direction is used.
    d = dLength > 0.0001f ? d / dLength : d0;

    out.start = start;
    out.end = start + d * (0.5f * c);
    out.startWidth = 0.04f * c;
    out.endWidth = 0.18f * c;
    return true;
}

bool plumeMaskCorners(const PlumeSegment& plume, const glm::vec3& eye, const glm::mat4& viewProjection,
                      std::array<glm::vec4, 4>& corners) {
    const glm::vec3 d = plume.end - plume.start;
    const glm::vec3 v = eye - (plume.start + plume.end) * 0.5f;
    glm::vec3 side = glm::cross(d, v);
    const float sideLength = glm::length(side);
    // The negated test also rejects NaN; side is at right angles to both the plume and the line to
    // the eye, so the quad faces the eye.
    if (!(sideLength >= 1e-6f)) return false;
    side /= sideLength;
    const glm::vec3 s = plume.start - 0.08f * d;  // reach a little behind the outlet
    // Corners go outlet-left, outlet-right, end-left, end-right, each 1.2 times the plume's width
    // out from the axis.
    const glm::vec3 points[4] = {s - 1.2f * plume.startWidth * side, s + 1.2f * plume.startWidth * side,
                                 plume.end - 1.2f * plume.endWidth * side, plume.end + 1.2f * plume.endWidth * side};
    for (int i = 0; i < 4; ++i) corners[i] = viewProjection * glm::vec4(points[i], 1.0f);
    return true;
}
