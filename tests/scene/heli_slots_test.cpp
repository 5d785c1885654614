// Which part is drawn with which object slot, and when blades give way to rotor discs.
#include "scene/heli_slots.h"

#include <gtest/gtest.h>

#include "scene/rotor_disc.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using K = ModelPartKind;
using Op = HeliDrawOp;

// A model with one part of every kind, in this order.
const std::vector<K> kFullModel = {K::Body,   K::MainRotor,  K::MainBlades, K::MainClip, K::TailRotor,
                                   K::TailBlades, K::TailClip, K::Canopy,  K::Skids,    K::Boom};
// Plain indexes into kFullModel, so draw(MainBlade) means the third part; they must keep the
// vector's order or every expected plan below points at the wrong part.
enum : int32_t { Body, MainHub, MainBlade, MainClip, TailHub, TailBlade, TailClip, Canopy, Skids, Boom };

// Expected step that selects an object slot; the argument is the absolute slot, with the base
// already added.
HeliDrawStep bind(int32_t slot) { return {Op::BindObjectSlot, slot}; }
// Expected step that draws one part, named by its index in the model vector.
HeliDrawStep draw(int32_t part) { return {Op::DrawPart, part}; }
// Steps without an argument carry 0, so the expected plans only equal the planner's if it also
// writes 0 there.
HeliDrawStep op(Op o) { return {o, 0}; }

// With colour false the request asks for the pass that, per ShadowPassDrawsBodyAndHubsOnly, draws
// body and hubs only.
HeliDrawRequest request(int32_t base, float f, bool colour = true) {
    HeliDrawRequest r;
    r.baseSlot = base;
    r.rotorFraction = f;
    r.colourPass = colour;
    return r;
}

// Body with canopy, skids and boom attached, then both hubs.
std::vector<HeliDrawStep> bodyAndHubs(int32_t base) {
    // Slots are relative to the base: the base itself for the body and its attached parts, base +
    // 5 for the main hub, base + 6 for the tail hub; with base 30 that is 30, 35 and 36.
    return {bind(base), draw(Body), draw(Canopy), draw(Skids), draw(Boom), bind(base + 5), draw(MainHub),
            bind(base + 6), draw(TailHub)};
}

// Takes the first vector by value so it appends to its own copy and leaves the caller's vector as
// it was.
std::vector<HeliDrawStep> concat(std::vector<HeliDrawStep> a, const std::vector<HeliDrawStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The fractions include ones that bring discs in the colour pass, yet the shadow plan stays the
// same at both bases.
TEST(HeliSlotsTest, ShadowPassDrawsBodyAndHubsOnly) {
    for (const float f : {0.0f, 0.5f, 1.0f}) {
        EXPECT_EQ(planHeliDraw(kFullModel, request(0, f, false)), bodyAndHubs(0)) << f;
        EXPECT_EQ(planHeliDraw(kFullModel, request(30, f, false)), bodyAndHubs(30)) << f;
    }
}

// Each blade set is drawn twice, main at base + 1 and base + 2, tail at base + 3 and base + 4,
// each blade followed by its clip.
TEST(HeliSlotsTest, SlowRotorShowsBothBladeCopies) {
    const auto blades = [](int32_t base) {
        return std::vector<HeliDrawStep>{bind(base + 1), draw(MainBlade), draw(MainClip), bind(base + 2),
                                         draw(MainBlade), draw(MainClip), bind(base + 3), draw(TailBlade),
                                         draw(TailClip), bind(base + 4), draw(TailBlade), draw(TailClip)};
    };
    EXPECT_EQ(planHeliDraw(kFullModel, request(0, 0.2f)), concat(bodyAndHubs(0), blades(0)));
    // Equality with 0.375 still counts as slow, so the plan has no rotor pipeline steps at all.
    EXPECT_EQ(planHeliDraw(kFullModel, request(10, 0.375f)), concat(bodyAndHubs(10), blades(10)))
        << "exactly 0.375: no disc yet";
}

TEST(HeliSlotsTest, DiscThresholdsAreStrict) {
    // Shared disc tail: switch to the rotor pipeline, bind the base slot, push and draw the main
    // disc mesh, push the tail disc and draw its quad, then bind the model pipeline again.
    const std::vector<HeliDrawStep> discs = {op(Op::BindRotorPipeline), bind(0),           op(Op::PushMainDisc),
                                             op(Op::DrawDiscMesh),      op(Op::PushTailDisc), op(Op::DrawTailDiscQuad),
                                             op(Op::BindModelPipeline)};
    // 0.4: blades and discs (fading in) together.
    const std::vector<HeliDrawStep> bladesAt04 = {bind(1), draw(MainBlade), draw(MainClip), bind(2), draw(MainBlade),
                                                  draw(MainClip), bind(3), draw(TailBlade), draw(TailClip), bind(4),
                                                  draw(TailBlade), draw(TailClip)};
    // Order is body and hubs, then the blade copies, then the disc tail last.
    EXPECT_EQ(planHeliDraw(kFullModel, request(0, 0.4f)), concat(concat(bodyAndHubs(0), bladesAt04), discs));
    // Exactly the main threshold: the main blades still show; the tail disc took over above 0.45.
    const std::vector<HeliDrawStep> atMain = {bind(1), draw(MainBlade), draw(MainClip), bind(2), draw(MainBlade),
                                              draw(MainClip), bind(3), draw(TailClip), bind(4), draw(TailClip)};
    // At the main threshold the tail blades are gone from slots 3 and 4 while their clips and both
    // main blade copies stay.
    EXPECT_EQ(planHeliDraw(kFullModel, request(0, kMainDiscThreshold)), concat(concat(bodyAndHubs(0), atMain), discs));
    // Above it only the clips remain.
    const std::vector<HeliDrawStep> fast = {bind(1), draw(MainClip), bind(2), draw(MainClip),
                                            bind(3), draw(TailClip), bind(4), draw(TailClip)};
    // At 0.9 the four blade slots keep only their clips; the discs stand in for every blade.
    EXPECT_EQ(planHeliDraw(kFullModel, request(0, 0.9f)), concat(concat(bodyAndHubs(0), fast), discs));
}

TEST(HeliSlotsTest, SimpleLightingShowsOneQuadAboveNinetyPercent) {
    // Simple lighting draws no disc mesh and no tail disc; it only adds a single main quad, and
    // only above 0.9.
    HeliDrawRequest r = request(0, 0.9f);
    r.simpleLighting = true;
    const std::vector<HeliDrawStep> blades = {bind(1), draw(MainBlade), draw(MainClip), bind(2), draw(MainBlade),
                                              draw(MainClip), bind(3), draw(TailBlade), draw(TailClip), bind(4),
                                              draw(TailBlade), draw(TailClip)};
    EXPECT_EQ(planHeliDraw(kFullModel, r), concat(bodyAndHubs(0), blades)) << "exactly 0.9: blades, no disc";
    r.rotorFraction = 0.95f;
    const std::vector<HeliDrawStep> fast = {bind(1), draw(MainClip), bind(2), draw(MainClip), bind(3), draw(TailClip),
                                            bind(4), draw(TailClip), op(Op::BindRotorPipeline), bind(0),
                                            op(Op::DrawMainDiscQuad), op(Op::BindModelPipeline)};
    // Above 0.9 the blades give way to clips, and the rotor steps are just the pipeline switch,
    // the base slot, the main quad and the switch back.
    EXPECT_EQ(planHeliDraw(kFullModel, r), concat(bodyAndHubs(0), fast));
}

TEST(HeliSlotsTest, CrashedOwnShowsMainBladesTwiceOthersNone) {
    HeliDrawRequest own = request(0, 1.0f);
    own.crashed = true;
    const std::vector<HeliDrawStep> wreckBlades = {bind(1), draw(MainBlade), draw(MainClip), bind(2), draw(MainBlade),
                                                   draw(MainClip)};
    // Even at full rotor speed the crashed plan keeps both main blade copies in slots 1 and 2 and
    // drops the tail blades and every disc.
    EXPECT_EQ(planHeliDraw(kFullModel, own), concat(bodyAndHubs(0), wreckBlades));
    HeliDrawRequest other = request(20, 1.0f);
    other.crashed = true;
    // Only the base differs from the request above, 20 instead of 0, and with it the crashed plan
    // draws no blade at all.
    EXPECT_EQ(planHeliDraw(kFullModel, other), bodyAndHubs(20));
}

TEST(HeliSlotsTest, DetachedPartsUseTheirOwnSlots) {
    // The wreck: canopy, skids and boom all apart (7, 9, 8 in that order).
    HeliDrawRequest wreck = request(0, 0.0f);
    wreck.crashed = true;
    // Each detached part leaves the body's slot for its own: canopy at base + 7, skids at base +
    // 8, boom at base + 9, drawn canopy, boom, skids.
    wreck.canopyDetached = wreck.skidsDetached = wreck.boomDetached = true;
    const std::vector<HeliDrawStep> expected = {bind(0),  draw(Body),   bind(7), draw(Canopy), bind(9), draw(Boom),
                                                bind(8),  draw(Skids),  bind(5), draw(MainHub), bind(6), draw(TailHub),
                                                bind(1),  draw(MainBlade), draw(MainClip), bind(2), draw(MainBlade),
                                                draw(MainClip)};
    EXPECT_EQ(planHeliDraw(kFullModel, wreck), expected);
    // A training failure: only the canopy is lost, in flight (shadow pass shown).
    HeliDrawRequest canopy = request(10, 0.0f, false);
    canopy.canopyDetached = true;
    // Base 10 moves the canopy to slot 17 and the hubs to 15 and 16; skids and boom stay attached
    // and draw in slot 10 with the body.
    const std::vector<HeliDrawStep> lostCanopy = {bind(10), draw(Body),    draw(Skids), draw(Boom), bind(17),
                                                  draw(Canopy), bind(15), draw(MainHub), bind(16), draw(TailHub)};
    EXPECT_EQ(planHeliDraw(kFullModel, canopy), lostCanopy);
}

TEST(HeliSlotsTest, ModelsWithoutHubsOrBladesStillGetDiscs) {
    // Two Body parts and no hubs or blades: the base slot is bound once for both, and at 1.0 the
    // disc tail is still appended.
    const std::vector<K> bodyOnly = {K::Body, K::Body};
    const std::vector<HeliDrawStep> expected = {bind(0), draw(0), draw(1), op(Op::BindRotorPipeline), bind(0),
                                                op(Op::PushMainDisc), op(Op::DrawDiscMesh), op(Op::PushTailDisc),
                                                op(Op::DrawTailDiscQuad), op(Op::BindModelPipeline)};
    EXPECT_EQ(planHeliDraw(bodyOnly, request(0, 1.0f)), expected);
    // An empty model still yields the single bind of the base slot.
    EXPECT_EQ(planHeliDraw({}, request(0, 0.0f)), (std::vector<HeliDrawStep>{bind(0)}));
}

// The shadow quads: none at 0.45, the tail quad above it, the main quad added by 0.5; a crash
// removes both, and simple lighting gives only the main quad, above 0.9.
TEST(HeliSlotsTest, DiscShadowQuads) {
    const struct {
        bool crashed;
        float f;
        bool simple;
        std::vector<Op> expected;
    } cases[] = {
        {false, 0.45f, false, {}},
        {false, 0.46f, false, {Op::DrawTailDiscQuad}},
        {false, kMainDiscThreshold, false, {Op::DrawTailDiscQuad}},
        {false, 0.5f, false, {Op::DrawMainDiscQuad, Op::DrawTailDiscQuad}},
        {true, 1.0f, false, {}},
        {false, 0.9f, true, {}},
        {false, 0.95f, true, {Op::DrawMainDiscQuad}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(planDiscShadow(c.crashed, c.f, c.simple), c.expected) << c.f << " crashed " << c.crashed;
    }
}

}  // namespace

// planMapArea returns the covered rectangle as (min x, min y, max x, max y) in map coordinates,
// here -1 to 1 across.
TEST(HeliSlotsTest, PlanMapAreaCoversEachPartWhereItsSlotPlacesIt) {
    // Seen straight down through a map 8 units across: map x is -world x / 4, map y is world z / 4.
    const glm::mat4 map = glm::orthoRH_ZO(-4.0f, 4.0f, -4.0f, 4.0f, 0.0f, 20.0f) *
                          glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    // The array is indexed by the bound slot minus the base, as the case binding 17 with base 10
    // shows.
    std::array<glm::mat4, kHeliObjectSlots> slots;
    slots.fill(glm::mat4(1.0f));
    // World x 2 becomes map x -0.5, so a unit box there spans -0.625 to -0.375.
    slots[7] = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 0.0f, 0.0f));  // the canopy, fallen off
    const ModelBounds unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    // Boxes are looked up by part index; part 2 is an empty ModelBounds, which counts as no
    // vertices.
    const std::vector<ModelBounds> boxes = {unit, unit, ModelBounds{}};
    const auto areaOf = [&](const std::vector<HeliDrawStep>& plan, int base) {
        return planMapArea(plan, base, boxes, slots, map);
    };
    const auto near = [](const glm::vec4& a, const glm::vec4& b) {
        for (int i = 0; i < 4; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-5f) return false;
        return true;
    };
    // The whole map is the answer whenever a step cannot be bounded: a disc mesh, a part past the
    // boxes, a slot past the ten, a draw before any bind.
    const glm::vec4 whole(-1, -1, 1, 1);
    const struct {
        const char* what;
        std::vector<HeliDrawStep> plan;
        int base;
        glm::vec4 area;
    } cases[] = {
        {"one part at the centre", {bind(0), draw(0)}, 0, {-0.125f, -0.125f, 0.125f, 0.125f}},
        {"a part moved by its own slot", {bind(0), draw(0), bind(7), draw(1)}, 0, {-0.625f, -0.125f, 0.125f, 0.125f}},
        {"slots counted from the base", {bind(17), draw(1)}, 10, {-0.625f, -0.125f, -0.375f, 0.125f}},
        {"a part without vertices adds nothing", {bind(0), draw(0), draw(2)}, 0, {-0.125f, -0.125f, 0.125f, 0.125f}},
        {"a disc", {bind(0), draw(0), op(Op::DrawDiscMesh)}, 0, whole},
        {"a part past the boxes", {bind(0), draw(3)}, 0, whole},
        {"a slot past the helicopter's ten", {bind(10), draw(0)}, 0, whole},
        {"a part before any slot", {draw(0)}, 0, whole},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(areaOf(c.plan, c.base), c.area)) << c.what;
    // Nothing drawn covers nothing; a slot without numbers covers the whole map.
    const glm::vec4 none = areaOf({bind(0)}, 0);
    // With nothing drawn the rectangle is inverted, min x above max x, which a union with any part
    // would replace.
    EXPECT_GT(none.x, none.z);
    // A NaN in the x translation of slot 0 makes the box impossible to place, so the whole map is
    // returned.
    slots[0][3][0] = std::nanf("");
    EXPECT_TRUE(near(areaOf({bind(0), draw(0)}, 0), whole));
}
