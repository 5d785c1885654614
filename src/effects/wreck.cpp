// The wreck's per-frame entry, its fixed-rate step with buoyancy and break-off, and teardown.
#include "effects/wreck.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "app/Settings.h"
#include "effects/wreck_world.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "world/terrain.h"

namespace {

// Drag factors are passed to applyBuoyancyImpulse on every sub-step. Centres more than
// kBuoyancyReach above the water get no buoyancy.
constexpr float kWaterLinearDrag = 0.6f;
constexpr float kWaterAngularDrag = 0.15f;
constexpr float kBuoyancyReach = 3.0f;  // world units above the water surface

glm::vec3 gl(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

void breakJoint(WreckWorld& w, HeliState& heli, int i, float ratio) {
    WreckPartSlot& slot = w.slots[size_t(i)];
    std::printf("> Wreck: %s broke off (%.0f%% of its strength)\n", kWreckParts[size_t(i)].name, double(100.0f * ratio));
    std::fflush(stdout);
    // The constraint leaves the world before it is destroyed, so the world never steps a freed
    // joint. Only the gear, canopy and tail boom raise lost flags; the blades do not.
    w.world->removeConstraint(slot.joint.get());
    slot.joint.reset();
    slot.feedback.reset();
    if (i == WreckPartLandingGear) heli.gearLost = true;
    if (i == WreckPartCanopy) heli.canopyLost = true;
    if (i == WreckPartTailBoom) heli.boomLost = true;
}

void copyFuselageToHeli(HeliState& heli, const Settings& settings) {
    const WreckPartState& f = heli.wreckParts[WreckPartFuselage];
    heli.position = f.position;
    heli.velocity = f.linearVelocity;
    const glm::quat qf(f.rotation[3], f.rotation[0], f.rotation[1], f.rotation[2]);
    // The model's base orientation is removed as qh = qf × qt⁻¹, with the inverse taken as
    // conjugate / |q|². Yaw, pitch and roll are then read back in Y-X-Z order. The clamp keeps
    // asin from returning NaN when rounding pushes its argument past ±1.
    const glm::quat qt = eulerYxzToQuat(settings.modelYaw, settings.modelPitch, settings.modelRoll);
    glm::quat inv(1.0f, 0.0f, 0.0f, 0.0f);
    const float n2 = glm::dot(qt, qt);
    if (n2 > 0.0f) inv = glm::conjugate(qt) / n2;
    const glm::quat qh = qf * inv;
    const float x = qh.x, y = qh.y, z = qh.z, w = qh.w;
    heli.yaw = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    heli.pitch = std::asin(std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f));
    heli.roll = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
}

// A thin part turning fast (a flung blade's tip moves most of a unit per sub-step) can pass
// through a height-field triangle, which swept tests of the linear motion do not catch. A centre
// of mass below all four corners of its ground cell has certainly gone through: put the part back
// on top and stop its fall.
void keepPartsAboveGround(WreckWorld& w) {
    if (w.heightSamples.empty()) return;
    const int n = kWreckGroundSamples;
    for (WreckPartSlot& slot : w.slots) {
        if (!slot.body) continue;
        btTransform t = slot.body->getCenterOfMassTransform();
        const btVector3 c = t.getOrigin();
        const float fx = (float(c.x()) - w.fieldOriginX) / kWreckGroundSpacing;
        const float fz = (float(c.z()) - w.fieldOriginZ) / kWreckGroundSpacing;
        // Centres outside the sampled grid, or NaN, are skipped. Because fx < n - 1, the
        // neighbours j + 1 and i + 1 exist.
        if (!(fx >= 0.0f && fz >= 0.0f && fx < float(n - 1) && fz < float(n - 1))) continue;
        // Samples are stored by rows of z (i), with columns of x (j).
        const size_t j = size_t(fx), i = size_t(fz);
        const float h[4] = {w.heightSamples[i * size_t(n) + j], w.heightSamples[i * size_t(n) + j + 1],
                            w.heightSamples[(i + 1) * size_t(n) + j], w.heightSamples[(i + 1) * size_t(n) + j + 1]};
        const float lo = std::min({h[0], h[1], h[2], h[3]});
        if (float(c.y()) >= lo - 0.02f) continue;
        const float hi = std::max({h[0], h[1], h[2], h[3]});
        const glm::vec3& e = slot.shape->halfExtents;
        // The part is lifted by its smallest half extent, plus 0.02, above the highest corner of
        // its cell.
        t.setOrigin(btVector3(c.x(), hi + std::min({e.x, e.y, e.z}) + 0.02f, c.z()));
        slot.body->setCenterOfMassTransform(t);
        // The interpolation transform is set as well, so the drawn pose does not start from below
        // ground. Only downward velocity is removed.
        slot.body->setInterpolationWorldTransform(t);
        btVector3 v = slot.body->getLinearVelocity();
        if (v.y() < 0) v.setY(0);
        slot.body->setLinearVelocity(v);
    }
}

}  // namespace

WreckModule& wreckModule() {
    static WreckModule module;
    return module;
}

// clearShapes also drops the cached part hulls; otherwise they are kept for the next build.
void resetWreckModule(bool clearShapes) {
    WreckModule& m = wreckModule();
    m.world.reset();
    m.history = FlightPoseHistory{};
    m.partialKey = 0;
    m.fullBuildFailed = false;
    m.partialBuildFailed = false;
    if (clearShapes) clearPartShapeCache();
}

void destroyWreckWorld() { wreckModule().world.reset(); }

void stepWreckWorld(HeliState& heli, float g, float worldScale, float dt) {
    WreckWorld* w = wreckModule().world.get();
    if (!w) return;
    // A non-finite or non-positive dt adds nothing, but time already banked still steps. The cap
    // bounds the number of sub-steps after a long frame.
    if (std::isfinite(dt) && dt > 0.0f) w->accumulator += dt;
    w->accumulator = std::min(w->accumulator, kWreckMaxCatchUp);
    const glm::vec3 gravity(0.0f, -g * worldScale, 0.0f);
    const float waterLevel = getWaterLevel();

    // Half a sub-step of slack keeps rounding from dropping a sub-step that is due.
    while (w->accumulator >= kWreckSubStep * 0.9999f) {
        // Clamping at zero keeps the accumulator non-negative after the slack allowed by the loop
        // test.
        w->accumulator = std::max(0.0f, w->accumulator - kWreckSubStep);

        for (size_t i = 0; i < w->slots.size(); ++i) {
            WreckPartSlot& slot = w->slots[i];
            if (!slot.body) continue;
            const glm::vec3 c = gl(slot.body->getCenterOfMassPosition());
            if (!isUnderWater(c.x, c.z) || c.y > waterLevel + kBuoyancyReach) continue;
            const bool touches =
                applyBuoyancyImpulse(*slot.body, *slot.shape, waterLevel, kWreckParts[i].buoyancy, kWreckParts[i].mass,
                                     kWaterLinearDrag, kWaterAngularDrag, gravity, kWreckSubStep);
            // Only the fuselage's first touch in each world raises the splash. Its speed becomes
            // waterImpactSpeed, which updateWaterSplash consumes.
            if (i == WreckPartFuselage && touches && !w->splashFired) {
                w->splashFired = true;
                heli.waterEntries += 1;
                heli.waterEntered = true;
                heli.splashEvent = true;
                heli.waterImpactSpeed = glm::length(gl(slot.body->getLinearVelocity()));
            }
        }

        // With maxSubSteps 0, Bullet advances exactly one step of kWreckSubStep.
        w->world->stepSimulation(kWreckSubStep, 0, kWreckSubStep);
        keepPartsAboveGround(*w);

        // Only attached parts are tested; the fuselage has no joint to break.
        for (int i = WreckPartBladeA; i < WreckPartCount; ++i) {
            WreckPartSlot& slot = w->slots[size_t(i)];
            if (!slot.joint || !slot.feedback) continue;
            // Bullet reports the torque about the part's centre of mass; the limit is for the
            // torque at the joint, so the lever arm of the joint force comes off.
            const btVector3 force = slot.feedback->m_appliedForceBodyB;
            const btVector3 arm = slot.body->getCenterOfMassTransform().getBasis() *
                                  btVector3(slot.anchorInPart.x, slot.anchorInPart.y, slot.anchorInPart.z);
            const btVector3 torque = slot.feedback->m_appliedTorqueBodyB - arm.cross(force);
            const float f = float(force.length());
            const float t = float(torque.length());
            // ratio is the larger share of either limit: a force of 150 against a strength of 100
            // gives 1.5, logged as 150%.
            const float ratio = std::max(f / std::max(slot.strength, 1e-6f), t / std::max(slot.torqueLimit, 1e-6f));
            if (f > slot.strength || t > slot.torqueLimit) breakJoint(*w, heli, i, ratio);
        }
    }

    // Poses are copied out once, after all sub-steps, and each part with a body is marked present.
    for (WreckPartSlot& slot : w->slots) {
        if (!slot.body || !slot.state) continue;
        const btQuaternion q = slot.body->getCenterOfMassTransform().getRotation();
        WreckPartState& s = *slot.state;
        s.position = partOrigin(*slot.body, *slot.shape);
        s.linearVelocity = gl(slot.body->getLinearVelocity());
        s.rotation[0] = float(q.x());
        s.rotation[1] = float(q.y());
        s.rotation[2] = float(q.z());
        s.rotation[3] = float(q.w());
        s.angularVelocity = gl(slot.body->getAngularVelocity());
        s.present = 1;
    }
}

void updateWreck(HeliState& heli, const Settings& settings, const FlightParams& params, float dt) {
    WreckModule& m = wreckModule();
    if (heli.crashed) {
        // A crash needs a full world and replaces any partial one. After a failed full build,
        // nothing is tried again until the flag is cleared by resetWreckModule or by an intact
        // frame.
        if (!m.world || !m.world->full) {
            if (m.fullBuildFailed) return;
            destroyWreckWorld();
            if (!buildWreckWorld(heli, settings, params, true)) {
                m.fullBuildFailed = true;
                return;
            }
            m.history = FlightPoseHistory{};
            m.history.current = m.history.previous = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
        }
        stepWreckWorld(heli, params.gravity, params.worldScale, dt);
        // After a crash, the helicopter follows the fuselage.
        copyFuselageToHeli(heli, settings);
        return;
    }

    // The hulls are built while flying (once per model), not in the pass that crashes.
    prepareWreckShapes(heli, settings);

    FlightPoseHistory& h = m.history;
    // Each flying frame shifts the current pose into previous.
    h.previous = h.current;
    h.previousValid = h.currentValid;
    h.current = computeHeliPose(heli, settings);
    h.lastFrameTime = dt;
    h.currentValid = true;
    h.velocity = heli.velocity;
    heli.wreckActive = false;

    // key encodes what is lost: 0 nothing, 1 gear, 2 canopy, 3 both.
    const int key = heli.gearLost ? (heli.canopyLost ? 3 : 1) : (heli.canopyLost ? 2 : 0);
    // An intact helicopter keeps no world and clears both failure flags.
    if (key == 0) {
        destroyWreckWorld();
        m.fullBuildFailed = false;
        m.partialBuildFailed = false;
        m.partialKey = 0;
        return;
    }
    if (m.world) {
        // A matching partial world keeps stepping; a leftover full world or a changed key leads to
        // a rebuild.
        if (key == m.partialKey && !m.world->full) {
            stepWreckWorld(heli, params.gravity, params.worldScale, dt);
            return;
        }
        destroyWreckWorld();
        m.partialBuildFailed = false;
    } else if (m.partialBuildFailed) {
        return;
    }
    const bool built = buildWreckWorld(heli, settings, params, false);
    m.partialKey = key;
    m.partialBuildFailed = !built;
    // A new world is stepped in the same frame it is built.
    if (m.world) stepWreckWorld(heli, params.gravity, params.worldScale, dt);
}
