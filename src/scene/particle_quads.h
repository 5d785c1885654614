#pragma once
// Camera-facing quads (and droplet streaks) for the particles kept in HeliState, built on the CPU
// into the particle vertex layout. Main thread only; no state.
#include <cstddef>
#include <vector>

#include "scene/ParticleVertex.h"
#include "scene/ParticleView.h"

struct HeliState;

// Replaces `out` by six vertices per drawn particle (dust, then smoke, then splash); particles too
// faint or behind the camera are skipped. Never more than maxVertices vertices are written, so the
// result always fits the particle vertex buffer. Returns the vertex count.
size_t buildParticleVertices(const HeliState& heli, const ParticleView& camera, std::vector<ParticleVertex>& out,
                             size_t maxVertices);
