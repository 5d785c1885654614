// Members of the application class (HelloTriangleApplication.h): the per-frame uniforms. Once per
// acquired frame, after the slot's fence, the camera, every drawn helicopter's ten part matrices, the
// rotor coning and the light block are computed and written into the slot's mapped buffers.
#include "render/HelloTriangleApplication.h"

#include <cmath>

#include "net/game_client.h"
#include "render/camera_math.h"
#include "replay/replay_player.h"
#include "scene/heli_slots.h"

namespace {

// Each remote pilot takes ten slots from base 10 + 10 * i after the own helicopter's 0 to 9, so
// seven pilots fill slots 10 to 79.
constexpr size_t kMaxRemotePilots = 7;
// Compared with the dot product of an offset with itself, so no square root is taken: 45 * 45 =
// 2025.
constexpr float kShadowRangeSquared = 2025.0f;  // remote pilots within 45 units cast shadows

}  // namespace

// Call this before updateLightUniforms in a frame, because that method reads the remotePilots
// list, ownHeliHidden and the own object slots' model matrices written here.
void HelloTriangleApplication::updateUniformBuffer(uint32_t slot) {
    // With any of the three missing, nothing is written and the slot's mapped buffers keep their
    // last contents.
    if (!heliState || !settings || !cameraState) return;
    HeliState& heli = *heliState;
    const Settings& s = *settings;
    CameraState& camera = *cameraState;
    const bool replaying = replayMode() != ReplayMode::None;

    // Frame time from the performance counter; 0 on the first call.
    const uint64_t counter = SDL_GetPerformanceCounter();
    // Tick difference over ticks per second gives seconds: 16,667 ticks at a frequency of
    // 1,000,000 gives about 0.0167 s. A dt of 0 makes stepConing take zero-length steps.
    const float dt = uniforms.previousCounter == 0
                         ? 0.0f
                         : float(double(counter - uniforms.previousCounter) / double(SDL_GetPerformanceFrequency()));
    uniforms.previousCounter = counter;

    // Rotor coning: a damped spring driven by the rotor's load.
    const FlightParams defaults;
    const FlightParams& params = flightParams ? *flightParams : defaults;
    // Clamped above zero so coningTarget never divides by a zero weight.
    const float weight = std::max(0.001f, params.mass * params.gravity * params.worldScale);
    const float ratio = coningRpmRatio(heli.rotorRpm, params.ratedRpm);
    // A replay lifts with the recorded thrustPumped, scaled by worldScale / 2.2 * 1.35, in place
    // of the live axialForce.
    const float lift = replaying ? params.worldScale / 2.2f * 1.35f * heli.thrustPumped : heli.axialForce;
    stepConing(uniforms.rotorConingAngle, uniforms.rotorConingRate, coningTarget(lift, weight, ratio), dt);
    // Each slope is the tangent of a tenth of the swash angle: a swashRoll of 0.5 gives tan(0.05),
    // about 0.05. The pitch slope's sign is flipped.
    uniforms.swashTiltSlopes[0] = std::tan(0.1f * heli.swashRoll);
    uniforms.swashTiltSlopes[1] = -std::tan(0.1f * heli.swashPitch);

    // The own helicopter's body.
    const glm::mat4 trim = eulerRotation(s.modelYaw, s.modelPitch, s.modelRoll);
    // The trim is the rightmost factor, so it turns the model in its own space before the flown
    // yaw, pitch and roll apply.
    glm::mat4 body = placeScaled(heli.position, eulerRotation(heli.yaw, heli.pitch, heli.roll) * trim, s.modelScale);
    auto wreckPose = [&](int part) { return poseMatrix(heli.wreckParts[size_t(part)]); };
    // A wreck replaces the flown body with the fuselage part's own pose.
    if (heli.wreckActive) body = wreckPose(WreckPartFuselage);
    heli.pose = body;

    // The camera, towards the followed remote pilot of the previous frame's list, else the own one.
    glm::vec3 target = heli.lookAt;
    // The remote list is refreshed only further down, so this search uses last frame's positions.
    // If no id matches, the view keeps heli.lookAt; if several match, the last one wins.
    if (camera.followedPilot != 0) {
        for (const RemotePilot& p : uniforms.remotePilots)
            if (p.id == uint32_t(camera.followedPilot)) target = p.position;
    }
    camera.view = lookAtMatrix(camera.eye, target);
    // Degrees to radians after scaling: 60 * 1.0 gives about 1.047 rad.
    const float fovy = camera.fieldOfView * camera.fovScale * 3.14159265f / 180.0f;
    // A zero-sized extent, such as a minimised window, falls back to an aspect of 1 instead of
    // dividing by zero.
    const float aspect = swapChainExtent.height > 0 && swapChainExtent.width > 0
                             ? float(swapChainExtent.width) / float(swapChainExtent.height)
                             : 1.0f;
    const float nearPlane = terrainResourcesLive ? 0.25f : 0.1f;
    const float farPlane = terrainResourcesLive ? 26000.0f : 1500.0f;
    camera.projection = perspectiveMatrix(fovy, aspect, nearPlane, farPlane);
    // Computed once and shared by every slot writeSlots fills below.
    const glm::mat4 viewProjection = camera.projection * camera.view;

    // Fills the ten consecutive slots from base, both in the CPU copy and, when this slot's buffer
    // is mapped, at offset (base + k) * objectStride in it.
    auto writeSlots = [&](uint32_t base, const HeliSlotMatrices& matrices) {
        uint8_t* mapped = static_cast<uint8_t*>(uniforms.objectMapped[slot]);
        for (uint32_t k = 0; k < uint32_t(kHeliObjectSlots); ++k) {
            ObjectUniforms& block = uniforms.objectSlots[base + k];
            block.model = matrices[k];
            block.mvp = viewProjection * block.model;
            block.normalMatrix = normalMatrixOf(block.model);
            if (mapped) std::memcpy(mapped + size_t(base + k) * uniforms.objectStride, &block, sizeof block);
        }
    };

    // The own helicopter's ten slots.
    OwnHeliPose pose;
    pose.body = body;
    pose.mainTurns = heli.mainRotorTurns;
    pose.tailTurns = heli.tailRotorTurns;
    pose.bladePitch = heli.bladePitch;
    pose.tailBladePitch = heli.tailBladePitch;
    pose.aileron = replaying && inputState ? inputState->aileron : heli.aileronFlown;
    pose.elevator = replaying && inputState ? inputState->elevator : heli.elevatorFlown;
    pose.pitchRangeDeg = uiHandOver.tuning.pitchRange;
    pose.mainPos = s.mainPos;
    pose.tailPos = s.tailPos;
    pose.tailPos2 = s.tailPos2;
    pose.wreckActive = heli.wreckActive;
    pose.canopyLost = heli.canopyLost;
    pose.gearLost = heli.gearLost;
    glm::mat4 wreckMatrices[WreckPartCount];
    // Absent parts give a null pointer, so ownHeliSlotMatrices falls back to the body for them.
    // The pointers point into wreckMatrices and are used before it goes out of scope.
    auto present = [&](int part) -> const glm::mat4* {
        if (!heli.wreckParts[size_t(part)].present) return nullptr;
        wreckMatrices[part] = wreckPose(part);
        return &wreckMatrices[part];
    };
    pose.bladeA = present(WreckPartBladeA);
    pose.bladeB = present(WreckPartBladeB);
    pose.gear = present(WreckPartLandingGear);
    pose.canopy = present(WreckPartCanopy);
    pose.boom = present(WreckPartTailBoom);
    writeSlots(0, ownHeliSlotMatrices(pose));

    // Remote pilots: at most seven; a pilot whose model is not known yet is placed with the own
    // model's values.
    snapshotRemotePilots(uniforms.remotePilots);
    // Pilots past the seventh are dropped and not drawn.
    if (uniforms.remotePilots.size() > kMaxRemotePilots) uniforms.remotePilots.resize(kMaxRemotePilots);
    // Both flag lists are rebuilt each frame at the list's current length, all false.
    uniforms.remoteShadowVisible.assign(uniforms.remotePilots.size(), false);
    uniforms.remoteViewVisible.assign(uniforms.remotePilots.size(), false);
    uniforms.ownHeliHidden = false;
    // With simplified pilots, the own helicopter is hidden while the camera follows a listed pilot
    // whose model string is not empty.
    if (activeGraphics.simplifiedPilots) {
        for (const RemotePilot& p : uniforms.remotePilots)
            if (!p.model.empty() && camera.followedPilot != 0 && p.id == uint32_t(camera.followedPilot))
                uniforms.ownHeliHidden = true;
    }
    requestRemoteModels();
    const float range = activeGraphics.pilotRange;
    for (size_t i = 0; i < uniforms.remotePilots.size(); ++i) {
        const RemotePilot& p = uniforms.remotePilots[i];
        const glm::vec3 toOwn = p.position - heli.position;
        const glm::vec3 toEye = p.position - camera.eye;
        // Shadow range is measured from the own helicopter, view range from the eye: a pilotRange
        // of 100 admits squared distances up to 10,000.
        uniforms.remoteShadowVisible[i] = glm::dot(toOwn, toOwn) <= kShadowRangeSquared;
        uniforms.remoteViewVisible[i] = glm::dot(toEye, toEye) <= range * range;
        // A pilot outside both ranges has its slots left as they were.
        if (!uniforms.remoteShadowVisible[i] && !uniforms.remoteViewVisible[i]) continue;
        // Models are matched to pilots by list index; a missing one takes the own model's scale
        // and tail positions.
        const LoadedModel* model =
            i < modelLoader.remoteModels.size() ? modelLoader.remoteModels[i].get() : nullptr;
        const float scale = model ? model->modelScale : s.modelScale;
        const float tailPos = model ? model->tailPos : s.tailPos;
        const float tailPos2 = model ? model->tailPos2 : s.tailPos2;
        const glm::mat4 pilotBody = placeScaled(p.position, eulerRotation(p.yaw, p.pitch, p.roll) * trim, scale);
        // Pilot 0 writes slots 10 to 19, pilot 6 slots 70 to 79.
        writeSlots(uint32_t(10 + 10 * i),
                   remoteHeliSlotMatrices(pilotBody, p.mainRotorAngle, p.tailRotorAngle, tailPos, tailPos2));
    }
}

// Uses the camera matrices and the remote list from this frame's updateUniformBuffer.
void HelloTriangleApplication::updateLightUniforms(uint32_t slot) {
    if (!heliState || !settings || !cameraState) return;
    const HeliState& heli = *heliState;
    const CameraState& camera = *cameraState;
    uniforms.light.skyViewProjection = skyViewProjection(camera.projection, camera.view);
    const glm::vec3 sun = safeSunDirection(settings->airfieldSettings.sunDir);
    uniforms.light.sunDirection = sun;
    // Gives 8 only when alone, intact and not crashed, otherwise 30.
    const float halfWidth = sunShadowHalfWidth(!uniforms.remotePilots.empty(), heli.wreckActive, heli.crashed);
    uniforms.light.lightViewProjection = lightViewProjection(heli.position, sun, halfWidth);
    // Alone, the map holds the own helicopter's parts as its shadow pass draws them; with other pilots
    // listed, anything in the map may cast.
    glm::vec4 area = kWholeShadowMap;
    // Only the own, visible helicopter's parts bound the map; otherwise the whole map stays in
    // use.
    if (uniforms.remotePilots.empty() && !uniforms.ownHeliHidden) {
        const bool wreck = heli.wreckActive;
        HeliDrawRequest request;
        request.colourPass = false;
        request.crashed = heli.crashed;
        request.canopyDetached = heli.canopyLost || wreck;
        request.skidsDetached = heli.gearLost || wreck;
        request.boomDetached = wreck;
        request.rotorFraction = heli.rotorLoad;
        request.simpleLighting = activeGraphics.simpleLighting;
        std::vector<ModelPartKind> kinds;
        kinds.reserve(modelParts.size());
        for (const ModelPart& part : modelParts) kinds.push_back(part.kind);
        std::array<glm::mat4, kHeliObjectSlots> own;
        // Reuses the own helicopter's ten model matrices just written by updateUniformBuffer.
        for (size_t k = 0; k < own.size(); ++k) own[k] = uniforms.objectSlots[k].model;
        area = planMapArea(planHeliDraw(kinds, request), 0, modelPartBounds, own, uniforms.light.lightViewProjection);
        // The map's filtering reads a texel beyond each sample: two texels of slack.
        const float slack = 2.0f * 2.0f / float(std::max(activeGraphics.shadowQuality, 1u));
        area += glm::vec4(-slack, -slack, slack, slack);
    }
    shadowMaps.frameCasterArea = area;
    uniforms.light.cameraPosition = camera.eye;
    // Identity unless terrain is live and has water.
    uniforms.light.reflectionViewProjection = terrainResourcesLive && terrainHasWater
                                                 ? camera.projection * camera.view * waterReflectionMatrix()
                                                 : glm::mat4(1.0f);
    if (uniforms.lightMapped[slot])
        std::memcpy(uniforms.lightMapped[slot], &uniforms.light, sizeof uniforms.light);
}

glm::mat4 HelloTriangleApplication::poseMatrix(const WreckPartState& part) const {
    // Without settings the scale falls back to 0.004.
    return wreckPoseMatrix(part.position, part.rotation, settings ? settings->modelScale : 0.004f);
}

glm::mat4 HelloTriangleApplication::waterReflectionMatrix() const { return waterReflection(waterSurfaceHeight); }
