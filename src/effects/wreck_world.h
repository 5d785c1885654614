#pragma once
// The wreck's rigid-body world under Bullet: the part table, the cached part shapes, the world
// build (crash and partial), its fixed-rate step and its teardown. The frame loop only needs
// effects/wreck.h; this header is the interface for the step, the tests and the benchmarks.
// Main thread only. Lengths are world units, masses kg, times seconds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "effects/WreckPartState.h"

class btCollisionShape;
class btRigidBody;
class btFixedConstraint;
class btDiscreteDynamicsWorld;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
struct btJointFeedback;

struct HeliState;
struct Settings;
struct FlightParams;

// One row of the fixed part table, indexed by WreckPart.
struct WreckPartSpec {
    const char* name;      // as printed in the break-off line
    float mass;            // kg
    float breakFactor;     // joint strength per unit of total weight (the fuselage has no joint)
    // Further factor on the joint strength, calibrated for Bullet's fixed joint (its solver shares
    // impact impulses differently): a vertical impact at the flight model's crash speed (27 units/s)
    // and above breaks both blades and the boom, a tip-over at up to about 2 rad/s keeps them, and the
    // skids survive a crash slide but not a hard landing.
    float breakCalibration;
    float buoyancy;        // 1 neutral, below 1 sinks, above 1 floats
};
extern const std::array<WreckPartSpec, WreckPartCount> kWreckParts;

// Collision groups: parts touch only static bodies, static bodies only parts.
inline constexpr int kWreckGroupStatic = 1 << 0;
inline constexpr int kWreckGroupPart = 1 << 1;

inline constexpr float kWreckSubStep = 1.0f / 120.0f;   // s
inline constexpr float kWreckMaxCatchUp = 1.0f / 15.0f; // s of simulated time per call at most
inline constexpr float kWreckNewPartMaxSpin = 60.0f;    // rad/s
inline constexpr float kWreckResumedPartMaxSpin = 47.1238898f;  // rad/s, 0.25 x pi x 60
inline constexpr float kWreckMaxSpeed = 500.0f;         // world units/s
inline constexpr int kWreckGroundSamples = 128;          // height samples per side of the ground copy
inline constexpr float kWreckGroundSpacing = 1.5f;       // world units between height samples

// A part's collision shape with what the world needs around it. Bullet bodies sit at their centre
// of mass, so the shape is centred there and `centreOfMass` says where that lies in the part's own
// frame (scaled model units). Shared: the cache and every body using it hold a reference, so an
// eviction never frees a shape still in use.
struct PartShape {
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 centreOfMass{0.0f};      // in the part frame, world units
    glm::vec3 inertiaPerKg{0.0f};      // diagonal inertia about the centre of mass per kg
    float volume = 0.0f;               // world units^3
    glm::vec3 halfExtents{0.0f};       // local bounds around the centre of mass
    bool box = false;                  // the hull was degenerate and a box stands in
    std::vector<glm::vec3> surface;    // outward triangles around the centre of mass (3 per triangle)
    PartShape();
    ~PartShape();
};
using PartShapeRef = std::shared_ptr<const PartShape>;

// Cache key: the model's identity (model id and OBJ name), the point list's content and its scale.
struct PartShapeKey {
    std::string model;
    uint64_t contentHash = 0;
    size_t pointCount = 0;
    float scale = 0.0f;
};

struct WreckPartSlot {
    bool present = false;                          // the part has a body
    std::unique_ptr<btRigidBody> body;
    PartShapeRef shape;
    std::unique_ptr<btFixedConstraint> joint;      // empty for the fuselage, free parts, broken joints
    std::unique_ptr<btJointFeedback> feedback;     // forces of the joint's last sub-step
    glm::vec3 anchorInPart{0.0f};                  // joint anchor relative to the part's centre of mass, part axes
    float strength = 0.0f;                         // force limit
    float torqueLimit = 0.0f;
    float maxAngularSpeed = kWreckResumedPartMaxSpin;  // rad/s
    WreckPartState* state = nullptr;
    WreckPartSlot();
    ~WreckPartSlot();
    WreckPartSlot(WreckPartSlot&&) noexcept;
    WreckPartSlot& operator=(WreckPartSlot&&) noexcept;
};

struct WreckWorld {
    bool full = false;                             // crash world, else the partial (flying) world
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> staticShapes;
    std::vector<std::unique_ptr<btRigidBody>> staticBodies;
    std::vector<float> heightSamples;              // the height field reads these; kept for its lifetime
    float fieldOriginX = 0.0f, fieldOriginZ = 0.0f; // world position of sample (0, 0)
    std::array<WreckPartSlot, WreckPartCount> slots;
    float accumulator = 0.0f;                      // simulated time not yet stepped, s
    bool splashFired = false;                      // the fuselage's first water contact was reported
    WreckWorld();
    ~WreckWorld();                                 // removes joints and bodies before freeing them
};

// Pose of the last two flying frames, for the crash world's start velocities.
struct FlightPoseHistory {
    bool currentValid = false;
    bool previousValid = false;
    glm::quat current{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat previous{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};                      // world units/s
    float lastFrameTime = 0.016f;                  // s
};

// The model whose part shapes prepareWreckShapes last put into the shape cache.
struct PreparedWreckShapes {
    bool valid = false;
    std::string model;                                   // the `model` setting
    std::string objFile;                                 // its OBJ file
    float scale = 0.0f;                                  // modelScale the shapes were made at
    std::array<size_t, 5> pointCounts{};                 // sizes of the five part point lists
    int ready = 0;                                       // lists that have a shape
};

// Everything the wreck keeps between frames. Tests reset it with resetWreckModule.
struct WreckModule {
    std::unique_ptr<WreckWorld> world;
    FlightPoseHistory history;
    int partialKey = 0;                            // 0 none, 1 gear lost, 2 canopy lost, 3 both
    bool fullBuildFailed = false;
    bool partialBuildFailed = false;
    PreparedWreckShapes prepared;
};
WreckModule& wreckModule();

// Destroys the world and clears the history and flags; `clearShapes` also empties the shape cache.
void resetWreckModule(bool clearShapes);

// Builds the crash (full) or flying (partial) world and installs it; false when nothing was built.
bool buildWreckWorld(HeliState& heli, const Settings& settings, const FlightParams& params, bool full);
// Advances the current world by dt seconds in fixed sub-steps; needs a world.
void stepWreckWorld(HeliState& heli, float g, float worldScale, float dt);
// Removes and frees the current world; nothing without one. Leaves HeliState and the shape cache alone.
void destroyWreckWorld();

// The rotation the model is drawn with: helicopter attitude times the model's display trim.
glm::quat computeHeliPose(const HeliState& heli, const Settings& settings);
// Rotation Ry(yaw) Rx(pitch) Rz(roll) as a unit quaternion.
glm::quat eulerYxzToQuat(float yaw, float pitch, float roll);

// Adds the ground copy, safety plane and tree trunks around `centre`; returns the trees kept.
int createGroundBodies(WreckWorld& world, const glm::vec3& centre);
// Adds one static body with the shape (owned by the world from now on) at `position`.
void addStaticBody(WreckWorld& world, std::unique_ptr<btCollisionShape> shape, const glm::vec3& position);

// The cached collision shape of a point list (model units) at `scale`; empty for fewer than 4 points.
PartShapeRef createPartShape(const std::string& model, const std::vector<glm::vec3>& points, float scale);
// The model identity the shape cache is keyed by: the model id and its OBJ file.
std::string wreckModelKey(const Settings& settings, const HeliState& heli);
// Puts the shapes of every part point list of the loaded model into the cache, so that a crash (or a
// part lost in flight) only creates bodies and the ground. Builds the hulls once per model, list sizes
// and scale (tens of ms); afterwards a few comparisons. Returns the number of lists with a shape; 0
// while the model's parts are not loaded.
int prepareWreckShapes(const HeliState& heli, const Settings& settings);
// Number of entries in the shape cache (at most 17).
size_t partShapeCacheSize();
// Empties the shape cache (shapes still used by a world stay alive with it).
void clearPartShapeCache();

// Buoyancy for one body: submerged volume and its centre below the water plane y = waterLevel,
// from the shape's surface at the given centre-of-mass pose. Returns the submerged volume.
float submergedVolume(const PartShape& shape, const glm::vec3& com, const glm::quat& rotation, float waterLevel,
                      glm::vec3& centreOfBuoyancy);
// Applies buoyancy and water drag impulses for one sub-step of h seconds; true when the body
// touches the water.
bool applyBuoyancyImpulse(btRigidBody& body, const PartShape& shape, float waterLevel, float buoyancy, float mass,
                          float linearDrag, float angularDrag, const glm::vec3& gravity, float h);

// The pose a part's WreckPartState holds: the part frame's origin from its body's centre of mass.
glm::vec3 partOrigin(const btRigidBody& body, const PartShape& shape);
