/*
 * Turns one helicopter's part list and draw request into a flat list of steps, which a renderer
 * replays in order. The body comes first under the base slot, then each detached part and each hub
 * under its own slot. Blade and clip copies and rotor discs follow only in a colour pass. Every
 * DrawPart step uses the slot bound by the most recent BindObjectSlot step, and planMapArea relies
 * on this when it walks a plan. planDiscShadow picks the shadow quads with the same thresholds
 * that the rotor-disc checks use.
 */
#include "scene/heli_slots.h"

#include <cmath>
#include <limits>

#include "render/camera_math.h"
#include "scene/rotor_disc.h"
#include "scene/terrain_uniforms.h"

namespace {

// These six kinds are left out of the body pass and drawn later with slots of their own.
bool isRotor(ModelPartKind k) {
    return k == ModelPartKind::MainRotor || k == ModelPartKind::TailRotor || k == ModelPartKind::MainBlades ||
           k == ModelPartKind::MainClip || k == ModelPartKind::TailBlades || k == ModelPartKind::TailClip;
}

// Draws the parts for which `wanted` holds with one slot, binding it once before the first of them.
template <class Wanted>
void drawGroup(std::vector<HeliDrawStep>& plan, const std::vector<ModelPartKind>& kinds, int slot, Wanted wanted) {
    // A group binds its slot only when at least one part matches, so an empty group adds no steps.
    bool bound = false;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!wanted(kinds[i])) continue;
        if (!bound) {
            plan.push_back({HeliDrawOp::BindObjectSlot, slot});
            bound = true;
        }
        plan.push_back({HeliDrawOp::DrawPart, static_cast<int32_t>(i)});
    }
}

}  // namespace

std::vector<HeliDrawStep> planHeliDraw(const std::vector<ModelPartKind>& kinds, const HeliDrawRequest& r) {
    std::vector<HeliDrawStep> plan;
    const int base = r.baseSlot;
    plan.push_back({HeliDrawOp::BindObjectSlot, base});
    for (size_t i = 0; i < kinds.size(); ++i) {
        const ModelPartKind k = kinds[i];
        if (isRotor(k)) continue;
        // A detached part is skipped here and drawn below with its own slot.
        if ((k == ModelPartKind::Canopy && r.canopyDetached) || (k == ModelPartKind::Skids && r.skidsDetached) ||
            (k == ModelPartKind::Boom && r.boomDetached))
            continue;
        plan.push_back({HeliDrawOp::DrawPart, static_cast<int32_t>(i)});
    }
    if (r.canopyDetached) drawGroup(plan, kinds, base + 7, [](ModelPartKind k) { return k == ModelPartKind::Canopy; });
    if (r.boomDetached) drawGroup(plan, kinds, base + 9, [](ModelPartKind k) { return k == ModelPartKind::Boom; });
    if (r.skidsDetached) drawGroup(plan, kinds, base + 8, [](ModelPartKind k) { return k == ModelPartKind::Skids; });
    // The hubs are drawn in every pass. Everything after this point is drawn only in a colour
    // pass.
    drawGroup(plan, kinds, base + 5, [](ModelPartKind k) { return k == ModelPartKind::MainRotor; });
    drawGroup(plan, kinds, base + 6, [](ModelPartKind k) { return k == ModelPartKind::TailRotor; });
    if (!r.colourPass) return plan;

    const auto mainBladeOrClip = [](ModelPartKind k) {
        return k == ModelPartKind::MainBlades || k == ModelPartKind::MainClip;
    };
    // A crashed helicopter gets no discs and no tail blades.
    if (r.crashed) {
        // The own wreck keeps its blades (they lie in the grass); other pilots' wrecks show none.
        if (base == 0) {
            drawGroup(plan, kinds, base + 1, mainBladeOrClip);
            drawGroup(plan, kinds, base + 2, mainBladeOrClip);
        }
        return plan;
    }

    const float f = r.rotorFraction;
    // When a disc shows, it replaces that rotor's blades, but the clips are still drawn in both
    // copies.
    const bool mainDisc = mainDiscShows(f, r.simpleLighting);
    const bool tailDisc = tailDiscShows(f, r.simpleLighting);
    // Copies 1 and 2 hold the main rotor; copies 3 and 4 below hold the tail rotor.
    for (int copy = 1; copy <= 2; ++copy) {
        drawGroup(plan, kinds, base + copy, [mainDisc](ModelPartKind k) {
            return k == ModelPartKind::MainClip || (k == ModelPartKind::MainBlades && !mainDisc);
        });
    }
    for (int copy = 3; copy <= 4; ++copy) {
        drawGroup(plan, kinds, base + copy, [tailDisc](ModelPartKind k) {
            return k == ModelPartKind::TailClip || (k == ModelPartKind::TailBlades && !tailDisc);
        });
    }
    if (!discsDrawn(f, r.simpleLighting)) return plan;
    plan.push_back({HeliDrawOp::BindRotorPipeline, 0});
    // The discs are placed by the body slot, so the base is bound again after the rotor pipeline.
    plan.push_back({HeliDrawOp::BindObjectSlot, base});
    // With simple lighting only the main disc is drawn, as a quad. Otherwise each disc gets its
    // own push before its draw.
    if (r.simpleLighting) {
        plan.push_back({HeliDrawOp::DrawMainDiscQuad, 0});
    } else {
        plan.push_back({HeliDrawOp::PushMainDisc, 0});
        plan.push_back({HeliDrawOp::DrawDiscMesh, 0});
        plan.push_back({HeliDrawOp::PushTailDisc, 0});
        plan.push_back({HeliDrawOp::DrawTailDiscQuad, 0});
    }
    // Binding the model pipeline last lets the next helicopter's plan start drawing parts straight
    // away.
    plan.push_back({HeliDrawOp::BindModelPipeline, 0});
    return plan;
}

std::vector<HeliDrawOp> planDiscShadow(bool crashed, float f, bool simpleLighting) {
    std::vector<HeliDrawOp> quads;
    // The comparisons are strict, so a fraction exactly at a threshold draws no quad.
    if (crashed) return quads;
    if (simpleLighting) {
        if (f > kSimpleDiscThreshold) quads.push_back(HeliDrawOp::DrawMainDiscQuad);
        return quads;
    }
    if (f > kMainDiscThreshold) quads.push_back(HeliDrawOp::DrawMainDiscQuad);
    if (f > kTailDiscThreshold) quads.push_back(HeliDrawOp::DrawTailDiscQuad);
    return quads;
}

glm::vec4 planMapArea(const std::vector<HeliDrawStep>& plan, int base, const std::vector<ModelBounds>& partBoxes,
                      const std::array<glm::mat4, kHeliObjectSlots>& slots, const glm::mat4& map) {
    const float inf = std::numeric_limits<float>::infinity();
    // The area starts empty, with least above most, so the first part's footprint becomes the
    // whole area. A plan that draws no part returns it as it is.
    glm::vec4 area(inf, inf, -inf, -inf);
    int slot = -1;
    for (const HeliDrawStep& step : plan) {
        if (step.op == HeliDrawOp::BindObjectSlot) {
            // Slots are counted from base, and only slots 0 to kHeliObjectSlots - 1 have a matrix.
            slot = step.value - base;
            if (slot < 0 || slot >= kHeliObjectSlots) return kWholeShadowMap;
            continue;
        }
        if (step.op == HeliDrawOp::BindRotorPipeline || step.op == HeliDrawOp::BindModelPipeline) continue;
        // A disc's quad is shaped by push constants, not by a box.
        if (step.op != HeliDrawOp::DrawPart) return kWholeShadowMap;
        if (slot < 0 || step.value < 0 || size_t(step.value) >= partBoxes.size()) return kWholeShadowMap;
        const ModelBounds& box = partBoxes[size_t(step.value)];
        // The negated test also skips a box whose bounds are NaN.
        if (!(box.min[0] <= box.max[0])) continue;  // a part without vertices draws nothing
        const glm::vec4 part = mapFootprint(map * slots[size_t(slot)], glm::vec3(box.min[0], box.min[1], box.min[2]),
                                            glm::vec3(box.max[0], box.max[1], box.max[2]));
        // Only x and z are checked here; a NaN in the footprint's x or z gives the whole map.
        if (!std::isfinite(part.x) || !std::isfinite(part.z)) return kWholeShadowMap;
        area = uniteAreas(area, part);
    }
    return area;
}
