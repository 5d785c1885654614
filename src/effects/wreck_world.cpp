// Building the wreck's rigid-body world: the one-time library set-up, the ground copy, the tree
// trunks, the part bodies and their breakable joints.
#include "effects/wreck_world.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/Settings.h"
#include "app/random.h"
#include "effects/heli_fields.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "world/TreeCollider.h"
#include "world/terrain.h"
#include "world/trees.h"

// Rows are read by slot index (kWreckParts[slotIndex]), so their order must match the slot
// numbering used by createPartBody and the joint loop. Only the mass and the two break values are
// read in this file.
const std::array<WreckPartSpec, WreckPartCount> kWreckParts{{
    {"fuselage", 3.0f, 0.0f, 0.0f, 0.55f},
    {"blade", 0.18f, 3.0f, 0.55f, 1.1f},
    {"blade", 0.18f, 3.0f, 0.55f, 1.1f},
    {"skids", 0.15f, 9.0f, 1.5f, 0.4f},
    {"canopy", 0.12f, 0.7f, 1.0f, 1.6f},
    {"tail boom", 0.35f, 6.0f, 1.0f, 0.7f},
}};

namespace {

constexpr int kGroundSamples = kWreckGroundSamples;
constexpr float kGroundSpacing = kWreckGroundSpacing;
// Distance from the crash point back to the patch's low x and z corner, before that corner is
// snapped down onto the sample grid.
constexpr float kGroundHalfSpan = 95.25f;
// Radius handed to collectTreesNear around the crash point. Only the first kMaxTrees of the
// returned trunks get bodies.
constexpr float kTreeRadius = 120.0f;
constexpr size_t kMaxTrees = 256;
constexpr float kPartFriction = 0.7f, kPartRestitution = 0.15f;
constexpr float kStaticFriction = 0.8f, kStaticRestitution = 0.1f;
// Turned into Bullet fractions by dampingFraction. For example, 0.2 per second gives 1 - e^-0.2 ≈
// 0.181.
constexpr float kPartLinearDamping = 0.05f, kPartAngularDamping = 0.2f;  // per second
constexpr float kStaticDamping = 0.05f;

// Bullet's damping is the fraction lost per second; ours is a rate.
float dampingFraction(float perSecond) { return 1.0f - std::exp(-perSecond); }

// Friction by the geometric mean and restitution by the larger value, as the tuning assumes.
btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Part on ground: sqrt(0.7 * 0.8) ≈ 0.748. The max with 0 turns a negative product into zero
    // friction rather than NaN.
    return std::sqrt(std::max<btScalar>(0, a->getFriction() * b->getFriction()));
}
btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    // Part on ground: max(0.15, 0.1) = 0.15, so the livelier surface decides the bounce.
    return std::max(a->getRestitution(), b->getRestitution());
}

// Collision set-up shared by every world, made by the first build and kept until exit.
btDefaultCollisionConfiguration& collisionConfiguration() {
    // The static lambda runs once, so the two combine callbacks are installed before the first
    // dispatcher uses this configuration. They are Bullet globals and therefore apply to every
    // Bullet world in the process.
    static btDefaultCollisionConfiguration* config = [] {
        gCalculateCombinedFrictionCallback = &combinedFriction;
        gCalculateCombinedRestitutionCallback = &combinedRestitution;
        return new btDefaultCollisionConfiguration();
    }();
    return *config;
}

// Velocity limits before every internal tick, per part.
void clampPartVelocities(btDynamicsWorld* dynamics, btScalar) {
    // The user info is the WreckWorld registered at setInternalTickCallback, so the WreckWorld
    // must outlive its dynamics world.
    auto* world = static_cast<WreckWorld*>(dynamics->getWorldUserInfo());
    for (WreckPartSlot& slot : world->slots) {
        if (!slot.body) continue;
        btRigidBody& b = *slot.body;
        const btVector3 v = b.getLinearVelocity();
        // Squared lengths avoid a square root unless the limit is exceeded. An over-fast velocity
        // is rescaled to exactly kWreckMaxSpeed with its direction kept.
        if (v.length2() > kWreckMaxSpeed * kWreckMaxSpeed) b.setLinearVelocity(v * (kWreckMaxSpeed / v.length()));
        const btVector3 w = b.getAngularVelocity();
        // Per-slot limit: kWreckResumedPartMaxSpin for parts restored from saved state,
        // kWreckNewPartMaxSpin for freshly built ones.
        const btScalar m = slot.maxAngularSpeed;
        if (w.length2() > m * m) b.setAngularVelocity(w * (m / w.length()));
    }
}

btVector3 bt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 gl(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
// btQuaternion takes x, y, z, w, while glm's constructor puts w first; only the fields are read
// here, so the order is explicit.
btQuaternion bt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

glm::quat normalisedOrIdentity(const glm::quat& q) {
    const float l = glm::length(q);
    // The negated test also catches NaN. A zero, NaN or infinite length becomes the identity, so a
    // broken stored rotation never reaches Bullet.
    if (!(l > 0.0f) || !std::isfinite(l)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / l;
}

// What every part body of one build needs.
struct BuildContext {
    WreckWorld* world = nullptr;
    std::string model;
    float modelScale = 1.0f;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 spin{0.0f};           // rad/s
    bool rotorFlung = false;
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    float rotorSpin = 0.0f;         // rad/s about up
    glm::vec3 hub{0.0f};
    // True when the whole helicopter becomes a wreck; false when only detached gear or canopy get
    // bodies.
    bool full = false;
};

glm::vec3 randomSpread(float span) {
    // For draws in [0, 1], each component lies within ±span/2.
    const float a = randomUnit(), b = randomUnit(), c = randomUnit();
    return glm::vec3(span * a - 0.5f * span, span * b - 0.5f * span, span * c - 0.5f * span);
}

void createPartBody(BuildContext& ctx, int slotIndex, const std::vector<glm::vec3>& points, const glm::quat& rotation,
                    WreckPartState& state) {
    WreckPartSlot& slot = ctx.world->slots[size_t(slotIndex)];
    // The state pointer is stored even when no shape can be made. In that case the slot keeps no
    // body and present stays false, which the callers test.
    slot.state = &state;
    PartShapeRef shape = createPartShape(ctx.model, points, ctx.modelScale);
    if (!shape) return;

    glm::vec3 origin, vP, wP;
    glm::quat q;
    if (state.present) {
        origin = state.position;
        vP = state.linearVelocity;
        wP = state.angularVelocity;
        // Saved rotations are stored x, y, z, w, and glm's constructor wants w first.
        q = normalisedOrIdentity(glm::quat(state.rotation[3], state.rotation[0], state.rotation[1], state.rotation[2]));
        // The else branch builds a fresh part from the helicopter's pose instead.
        slot.maxAngularSpeed = kWreckResumedPartMaxSpin;
    } else {
        origin = ctx.position;
        q = rotation;
        const glm::vec3 c = q * shape->centreOfMass;
        // c is the part's centre of mass offset in world orientation, so v + ω × c is the velocity
        // of that point on the spinning airframe.
        vP = ctx.velocity + glm::cross(ctx.spin, c);
        wP = ctx.spin;
        const bool blade = slotIndex == WreckPartBladeA || slotIndex == WreckPartBladeB;
        // Flung blades are kicked along the rotor's motion at the blade's centre. At 500 rpm,
        // rotorSpin is -52.4 rad/s; with a distance of 2 from the hub, |t| is 104.7 and the kick
        // is 0.12 * 104.7 ≈ 12.6, capped at 28. The spin about up is clamped at -30, which takes
        // effect above about 1910 rpm.
        if (blade && ctx.rotorFlung) {
            const glm::vec3 d = (origin + c) - ctx.hub;
            const glm::vec3 t = glm::cross(ctx.rotorSpin * ctx.up, d);
            const float tl = glm::length(t);
            if (tl > 0.001f) vP += t / tl * std::min(0.12f * tl, 28.0f);
            vP += ctx.up * (1.5f + 2.5f * randomUnit());
            wP += ctx.up * std::max(-30.0f, 0.15f * ctx.rotorSpin) + randomSpread(8.0f);
        } else if (slotIndex == WreckPartLandingGear && !ctx.full) {
            wP += randomSpread(3.0f);
        } else if (slotIndex == WreckPartCanopy && !ctx.full) {
            // The canopy pops up by 1 to 2.5 units/s and drifts at up to ±1 on the world x and z
            // axes.
            const float k = 1.0f + 1.5f * randomUnit();
            const float sx = 2.0f * randomUnit() - 1.0f;
            const float sz = 2.0f * randomUnit() - 1.0f;
            vP += ctx.up * k + glm::vec3(sx, 0.0f, sz);
            wP += randomSpread(8.0f);
        }
        slot.maxAngularSpeed = kWreckNewPartMaxSpin;
    }

    const float mass = kWreckParts[size_t(slotIndex)].mass;
    // inertiaPerKg is the diagonal inertia in the shape's own frame, so scaling by mass gives the
    // body's principal inertia.
    const glm::vec3 inertia = shape->inertiaPerKg * mass;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape->shape.get(), bt(inertia));
    info.m_startWorldTransform.setRotation(bt(q));
    // Shape vertices are centred on the centre of mass, so the body origin is the part origin plus
    // the rotated offset; partOrigin undoes this.
    info.m_startWorldTransform.setOrigin(bt(origin + q * shape->centreOfMass));
    info.m_friction = kPartFriction;
    info.m_restitution = kPartRestitution;
    info.m_linearDamping = dampingFraction(kPartLinearDamping);
    info.m_angularDamping = dampingFraction(kPartAngularDamping);
    auto body = std::make_unique<btRigidBody>(info);
    body->setLinearVelocity(bt(vP));
    body->setAngularVelocity(bt(wP));
    // Swept tests keep thin parts (blades) from passing through the ground in one sub-step.
    const float thin = std::min({shape->halfExtents.x, shape->halfExtents.y, shape->halfExtents.z});
    body->setCcdMotionThreshold(std::max(0.005f, thin));
    body->setCcdSweptSphereRadius(std::max(0.005f, 0.8f * thin));
    // Bodies start awake, so a part resting at build time still gets simulated.
    body->setActivationState(ACTIVE_TAG);
    // Parts carry only the static group in their mask and statics only the part group, so Bullet
    // tests a pair only when each side's group is in the other's mask.
    ctx.world->world->addRigidBody(body.get(), kWreckGroupPart, kWreckGroupStatic);
    // The body only points at the btCollisionShape. The slot's reference keeps the shape alive
    // even after the cache evicts it.
    slot.shape = std::move(shape);
    slot.body = std::move(body);
    slot.present = true;
}

}  // namespace

WreckPartSlot::WreckPartSlot() = default;
WreckPartSlot::~WreckPartSlot() = default;
WreckPartSlot::WreckPartSlot(WreckPartSlot&&) noexcept = default;
WreckPartSlot& WreckPartSlot::operator=(WreckPartSlot&&) noexcept = default;

WreckWorld::WreckWorld() = default;

// Teardown order matters: joints, then bodies, leave the world before anything is freed. The world
// goes before the solver, broadphase and dispatcher it uses, and static bodies are freed before
// the shapes they point to.
WreckWorld::~WreckWorld() {
    if (world) {
        for (WreckPartSlot& slot : slots)
            if (slot.joint) world->removeConstraint(slot.joint.get());
        for (WreckPartSlot& slot : slots)
            if (slot.body) world->removeRigidBody(slot.body.get());
        for (auto& body : staticBodies) world->removeRigidBody(body.get());
    }
    for (WreckPartSlot& slot : slots) {
        slot.joint.reset();
        slot.body.reset();
    }
    staticBodies.clear();
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    staticShapes.clear();
}

glm::quat eulerYxzToQuat(float yaw, float pitch, float roll) {
    // Yaw about world Y, then pitch about the turned X, then roll about the twice-turned Z.
    const glm::mat4 m = glm::rotate(glm::rotate(glm::rotate(glm::mat4(1.0f), yaw, glm::vec3(0, 1, 0)), pitch,
                                                glm::vec3(1, 0, 0)),
                                    roll, glm::vec3(0, 0, 1));
    return normalisedOrIdentity(glm::quat_cast(glm::mat3(m)));
}

glm::quat computeHeliPose(const HeliState& heli, const Settings& settings) {
    const glm::mat3 heliRot = glm::mat3_cast(eulerYxzToQuat(heli.yaw, heli.pitch, heli.roll));
    const glm::mat3 trimRot = glm::mat3_cast(eulerYxzToQuat(settings.modelYaw, settings.modelPitch, settings.modelRoll));
    // The model trim is applied inside the helicopter's frame, rotating the mesh relative to the
    // flight attitude.
    return normalisedOrIdentity(glm::quat_cast(heliRot * trimRot));
}

void addStaticBody(WreckWorld& world, std::unique_ptr<btCollisionShape> shape, const glm::vec3& position) {
    // Mass 0 makes the body static in Bullet. Ownership of the shape moves into staticShapes,
    // since the body only points at it.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape.get());
    info.m_startWorldTransform.setOrigin(bt(position));
    info.m_friction = kStaticFriction;
    info.m_restitution = kStaticRestitution;
    info.m_linearDamping = dampingFraction(kStaticDamping);
    info.m_angularDamping = dampingFraction(kStaticDamping);
    auto body = std::make_unique<btRigidBody>(info);
    world.world->addRigidBody(body.get(), kWreckGroupStatic, kWreckGroupPart);
    world.staticShapes.push_back(std::move(shape));
    world.staticBodies.push_back(std::move(body));
}

int createGroundBodies(WreckWorld& world, const glm::vec3& centre) {
    float planeHeight = -0.05f;  // flat ground: 0.05 below y = 0
    if (isTerrainEnabled()) {
        // The corner is snapped down to a multiple of the spacing. With a spacing of 2 and centre
        // x 10: floor((10 - 95.25) / 2) * 2 = floor(-42.625) * 2 = -86.
        const float ox = std::floor((centre.x - kGroundHalfSpan) / kGroundSpacing) * kGroundSpacing;
        const float oz = std::floor((centre.z - kGroundHalfSpan) / kGroundSpacing) * kGroundSpacing;
        // Bullet's height field reads this buffer in place, so it must not be resized or freed
        // while the field exists.
        world.heightSamples.resize(size_t(kGroundSamples) * kGroundSamples);
        world.fieldOriginX = ox;
        world.fieldOriginZ = oz;
        float lo = 1e30f, hi = -1e30f;
        for (int i = 0; i < kGroundSamples; ++i) {
            for (int j = 0; j < kGroundSamples; ++j) {
                // Row i runs along z and column j along x, stored at i * N + j.
                const float h = getTerrainHeight(ox + kGroundSpacing * float(j), oz + kGroundSpacing * float(i));
                world.heightSamples[size_t(i) * kGroundSamples + size_t(j)] = h;
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        }
        // If a bound is not finite, no field is built and only the safety plane remains, placed at
        // the terrain height under the crash point.
        if (std::isfinite(lo) && std::isfinite(hi)) {
            // Bullet centres the field on its bounds: the body sits at the middle of the patch and
            // halfway between the lowest and highest sample.
            auto field = std::make_unique<btHeightfieldTerrainShape>(kGroundSamples, kGroundSamples,
                                                                     world.heightSamples.data(), lo, hi, 1, false);
            field->setLocalScaling(btVector3(kGroundSpacing, 1.0f, kGroundSpacing));
            // Half the patch width, from the first to the last sample.
            const float half = 0.5f * kGroundSpacing * float(kGroundSamples - 1);
            addStaticBody(world, std::move(field), glm::vec3(ox + half, 0.5f * (lo + hi), oz + half));
        } else {
            world.heightSamples.clear();
            lo = getTerrainHeight(centre.x, centre.z);
        }
        // The plane lies 0.05 below the lowest sample, or below the centre height when the field
        // was dropped.
        planeHeight = lo - 0.05f;
    }
    // Safety plane below everything; Bullet's constant is the surface height itself.
    addStaticBody(world, std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), planeHeight), glm::vec3(0.0f));

    std::vector<TreeCollider> trees;
    collectTreesNear(centre, kTreeRadius, trees);
    // Truncation keeps the first 256 in the order collectTreesNear returned them.
    if (trees.size() > kMaxTrees) trees.resize(kMaxTrees);
    for (const TreeCollider& t : trees) {
        if (!(t.height > 0.0f) || !(t.radius > 0.0f)) continue;
        auto trunk = std::make_unique<btCylinderShape>(btVector3(t.radius, 0.5f * t.height, t.radius));
        // Margin is capped at half the radius and at 0.05, so thin trunks keep a margin smaller
        // than themselves.
        trunk->setMargin(std::min(0.5f * t.radius, 0.05f));
        // Bullet's cylinder is centred and Y-aligned, so its centre is raised half the height
        // above the tree base.
        addStaticBody(world, std::move(trunk), glm::vec3(t.x, t.y + 0.5f * t.height, t.z));
    }
    // The count is taken after truncation and includes trees skipped for zero size.
    return int(trees.size());
}

// The input checks run before the old world is reset, so an early false keeps any existing world.
// Failures after that point destroy the new world.
bool buildWreckWorld(HeliState& heli, const Settings& settings, const FlightParams& params, bool full) {
    const auto& lists = heli.partVertexLists;
    if (full) {
        if (lists[PartPointsFuselage].size() < 4) return false;
    } else {
        if (heli.gearLost && lists[PartPointsLandingGear].size() < 4) return false;
        if (heli.canopyLost && lists[PartPointsCanopy].size() < 4) return false;
    }
    // Called before any world exists, so the combine callbacks are already in place.
    btDefaultCollisionConfiguration& config = collisionConfiguration();
    const auto started = std::chrono::steady_clock::now();

    WreckModule& module = wreckModule();
    module.world.reset();
    auto owned = std::make_unique<WreckWorld>();
    WreckWorld& w = *owned;
    w.full = full;
    // Carries over whether the helicopter had already entered water.
    w.splashFired = heli.waterEntered;
    w.dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    w.broadphase = std::make_unique<btDbvtBroadphase>();
    w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    w.world = std::make_unique<btDiscreteDynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(), &config);
    // Gravity is converted into world units with worldScale.
    const float g = params.gravity * params.worldScale;
    w.world->setGravity(btVector3(0, -g, 0));
    w.world->setInternalTickCallback(&clampPartVelocities, &w, true);
    w.world->getSolverInfo().m_numIterations = 20;
    module.world = std::move(owned);

    const int treeCount = createGroundBodies(w, heli.position);
    const glm::quat q = computeHeliPose(heli, settings);

    BuildContext ctx;
    ctx.world = &w;
    ctx.model = wreckModelKey(settings, heli);
    ctx.modelScale = settings.modelScale;
    ctx.position = heli.position;
    ctx.full = full;
    ctx.velocity = heli.velocity;
    const FlightPoseHistory& hist = module.history;
    // Spin comes from the last two recorded poses: dq = current * previous⁻¹, with the inverse
    // taken as conjugate / |q|². For example, a 90° turn over 0.1 s gives dq.w = 0.707, an angle
    // of 1.571 and 15.7 rad/s about the axis. Spin is then clamped to 25 rad/s.
    if (full && hist.currentValid) {
        ctx.velocity = hist.velocity;
        if (hist.previousValid && hist.lastFrameTime > 1e-4f) {
            glm::quat prevInv = glm::conjugate(hist.previous);
            const float n2 = glm::dot(hist.previous, hist.previous);
            if (n2 > 0.0f) prevInv = prevInv / n2;
            glm::quat dq = hist.current * prevInv;
            const float l = glm::length(dq);
            if (l > 0.0f && std::isfinite(l)) {
                dq = dq / l;
                // Flipping to w ≥ 0 picks the shorter arc, keeping the angle within 0..π.
                if (dq.w < 0.0f) dq = -dq;
                const float angle = 2.0f * std::acos(std::min(1.0f, dq.w));
                const float s = std::sqrt(std::max(0.0f, 1.0f - dq.w * dq.w));
                // Below s = 1e-5 the rotation is treated as none and spin stays zero, avoiding
                // division by a vanishing sine.
                if (s > 1e-5f) ctx.spin = glm::vec3(dq.x, dq.y, dq.z) / s * angle / hist.lastFrameTime;
            }
        }
        const float spin = glm::length(ctx.spin);
        if (spin > 25.0f) ctx.spin *= 25.0f / spin;
    }
    ctx.up = q * glm::vec3(0.0f, 1.0f, 0.0f);
    ctx.hub = heli.position + q * glm::vec3(0.0f, settings.mainPos * settings.modelScale, 0.0f);
    // The rotor counts as flung above 400 rpm. The negative sign sets the turning sense about up:
    // 400 rpm gives -41.9 rad/s.
    ctx.rotorFlung = heli.rotorRpm > 400.0f;
    ctx.rotorSpin = -2.0f * 3.14159265358979f * heli.rotorRpm / 60.0f;

    auto& parts = heli.wreckParts;
    if (full) {
        createPartBody(ctx, WreckPartFuselage, lists[PartPointsFuselage], q, parts[WreckPartFuselage]);
        // Without a fuselage body there is nothing to joint to, so the whole build is abandoned.
        if (!w.slots[WreckPartFuselage].present) {
            destroyWreckWorld();
            return false;
        }
        for (int k = 0; k < 2; ++k) {
            // A quaternion (cos h, 0, sin h, 0) turns by 2h about the model's Y axis. Blade k is
            // therefore turned by the rotor angle plus k·π, placing the two blades opposite.
            const float h = (float(k) * 3.14159265358979f + wreckRotorAngle(heli)) * 0.5f;
            const glm::quat blade = normalisedOrIdentity(q * glm::quat(std::cos(h), 0.0f, std::sin(h), 0.0f));
            createPartBody(ctx, WreckPartBladeA + k, lists[PartPointsBlades], blade, parts[size_t(WreckPartBladeA + k)]);
        }
        createPartBody(ctx, WreckPartLandingGear, lists[PartPointsLandingGear], q, parts[WreckPartLandingGear]);
        createPartBody(ctx, WreckPartCanopy, lists[PartPointsCanopy], q, parts[WreckPartCanopy]);
        createPartBody(ctx, WreckPartTailBoom, lists[PartPointsTailBoom], q, parts[WreckPartTailBoom]);
    } else {
        if (heli.gearLost)
            createPartBody(ctx, WreckPartLandingGear, lists[PartPointsLandingGear], q, parts[WreckPartLandingGear]);
        if (heli.canopyLost) createPartBody(ctx, WreckPartCanopy, lists[PartPointsCanopy], q, parts[WreckPartCanopy]);
        // A partial build fails if any lost part could not get a body.
        if ((heli.gearLost && !w.slots[WreckPartLandingGear].present) ||
            (heli.canopyLost && !w.slots[WreckPartCanopy].present)) {
            destroyWreckWorld();
            return false;
        }
    }

    // Lift every part together out of the ground, by at most one unit.
    float lift = 0.0f;
    for (WreckPartSlot& slot : w.slots) {
        if (!slot.body) continue;
        btVector3 lo, hi;
        slot.body->getCollisionShape()->getAabb(slot.body->getWorldTransform(), lo, hi);
        // Terrain is sampled at nine points of each body's box footprint: the corners, the edge
        // midpoints and the centre. The box bottom includes the collision margin.
        const float xs[3] = {float(lo.x()), 0.5f * float(lo.x() + hi.x()), float(hi.x())};
        const float zs[3] = {float(lo.z()), 0.5f * float(lo.z() + hi.z()), float(hi.z())};
        float top = -1e30f;
        for (float x : xs)
            for (float z : zs) top = std::max(top, getTerrainHeight(x, z));
        // Example: a box bottom at 10.0 under a highest sample of 10.3 needs 10.3 + 0.02 - 10.0 =
        // 0.32.
        lift = std::max(lift, top + 0.02f - float(lo.y()));
    }
    if (lift > 0.0f) {
        const btVector3 up(0, std::min(lift, 1.0f), 0);
        for (WreckPartSlot& slot : w.slots) {
            if (!slot.body) continue;
            btTransform t = slot.body->getWorldTransform();
            t.setOrigin(t.getOrigin() + up);
            slot.body->setWorldTransform(t);
            // The interpolation transform is reset too, so the first step does not interpolate or
            // sweep from the buried pose.
            slot.body->setInterpolationWorldTransform(t);
            slot.body->activate(true);
        }
    }
    // Partial builds get no joints and do not set wreckActive here.
    if (!full) return true;

    // Joints, anchored between the two centres of mass, nearer the lighter body.
    btRigidBody& fuselage = *w.slots[WreckPartFuselage].body;
    // Taken from the pre-lift pose. The lift moves every part equally, so distances between
    // centres are unchanged.
    const glm::vec3 cF = heli.position + q * w.slots[WreckPartFuselage].shape->centreOfMass;
    float totalMass = 0.0f;
    // Counts every part that has a body, including flung blades and lost parts that get no joint.
    for (size_t i = 0; i < w.slots.size(); ++i)
        if (w.slots[i].body) totalMass += kWreckParts[i].mass;
    for (int i = WreckPartBladeA; i < WreckPartCount; ++i) {
        WreckPartSlot& slot = w.slots[size_t(i)];
        if (!slot.body) continue;
        // The loop starts at WreckPartBladeA, so the fuselage itself is never jointed. Flung
        // blades and lost gear or canopy stay free.
        if ((i == WreckPartBladeA || i == WreckPartBladeB) && ctx.rotorFlung) continue;
        if (i == WreckPartLandingGear && heli.gearLost) continue;
        if (i == WreckPartCanopy && heli.canopyLost) continue;
        btRigidBody& part = *slot.body;
        const btVector3 comA = fuselage.getCenterOfMassPosition();
        const btVector3 comB = part.getCenterOfMassPosition();
        const btScalar invA = fuselage.getInvMass(), invB = part.getInvMass();
        const btVector3 anchor = (comA * invA + comB * invB) / (invA + invB);
        btTransform anchorWorld;
        anchorWorld.setIdentity();
        anchorWorld.setOrigin(anchor);
        // The anchor has identity rotation in world space, so both frames lock in the parts'
        // current relative orientation.
        const btTransform frameA = fuselage.getCenterOfMassTransform().inverse() * anchorWorld;
        const btTransform frameB = part.getCenterOfMassTransform().inverse() * anchorWorld;
        slot.joint = std::make_unique<btFixedConstraint>(fuselage, part, frameA, frameB);
        // The slot owns the feedback record, which Bullet fills with the joint's applied force and
        // torque once feedback is enabled.
        slot.feedback.reset(new btJointFeedback());
        slot.joint->setJointFeedback(slot.feedback.get());
        slot.joint->enableFeedback(true);
        slot.anchorInPart = gl(frameB.getOrigin());
        // true turns off collisions between the two linked bodies.
        w.world->addConstraint(slot.joint.get(), true);
        const float r = randomUnit();
        // Strength scales with the weight of the whole wreck, a random factor of 0.8 to 1.25, and
        // the part's two break values. With g = 9.81, all six parts (3.98 kg), r = 0.5 and break
        // values multiplying to 1: 1.025 * 9.81 * 3.98 ≈ 40.
        slot.strength =
            (0.8f + 0.45f * r) * g * totalMass * kWreckParts[size_t(i)].breakFactor *
                        kWreckParts[size_t(i)].breakCalibration;
        const glm::vec3 cP = heli.position + q * slot.shape->centreOfMass;
        // The torque limit is strength times the lever arm between the two centres, with the arm
        // floored at 0.5.
        slot.torqueLimit = slot.strength * std::max(0.5f, glm::length(cP - cF));
    }
    heli.wreckActive = true;

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // The impact speed is divided by worldScale to report it in unscaled units.
    std::printf("> Wreck: %s (%d trees near), rotor %s, impact %.1f m/s (built in %u ms)\n",
                isTerrainEnabled() ? "3D terrain" : "flat ground", treeCount, ctx.rotorFlung ? "flung" : "stopped",
                double(glm::length(ctx.velocity) / params.worldScale), unsigned(ms.count()));
    std::fflush(stdout);
    return true;
}
