#pragma once
// A small box-built helicopter for wreck and particle tests and benchmarks: the point lists and
// boxes the model loader would fill, a clean wreck module and world state, and helpers to fly the
// pose history and crash. Header-only so the benchmark can use it.
#include <cstdlib>
#include <vector>

#include <glm/vec3.hpp>

#include "app/Settings.h"
#include "effects/wreck.h"
#include "effects/wreck_world.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/heli_reset.h"
#include "world/TerrainParams.h"
#include "world/terrain.h"
#include "world/trees.h"

struct WreckRig {
    static constexpr float kFrame = 1.0f / 60.0f;  // s

    HeliState heli;
    Settings settings;
    FlightParams params;

    // Model units; with modelScale 0.004 the fuselage is about 1 x 0.9 x 2.4 world units and a
    // blade 3.7 units long.
    static void addBox(std::vector<glm::vec3>& out, PartBounds& bounds, glm::vec3 lo, glm::vec3 hi) {
        for (int i = 0; i < 8; ++i)
            out.emplace_back(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        out.push_back((lo + hi) * 0.5f);
        for (int a = 0; a < 3; ++a) {
            bounds[size_t(a)] = std::min(bounds[size_t(a)], lo[a]);
            bounds[size_t(a) + 3] = std::max(bounds[size_t(a) + 3], hi[a]);
        }
    }

    explicit WreckRig(unsigned seed = 1) {
        std::srand(seed);
        resetWreckModule(true);
        resetTreeWorld();
        settings.modelScale = 0.004f;
        settings.mainPos = 300.0f;
        settings.model = "test-heli";
        heli.objFile = "boxes";
        resetHeli(&heli, &settings);
        auto& pts = heli.partVertexLists;
        auto& box = heli.partBoxes;
        addBox(pts[PartPointsFuselage], box[PartBoxBody], {-120, 40, -250}, {120, 260, 350});
        addBox(pts[PartPointsLandingGear], box[PartBoxLandingGear], {-160, 0, -220}, {160, 40, 260});
        addBox(pts[PartPointsCanopy], box[PartBoxCanopy], {-90, 180, 260}, {90, 280, 420});
        addBox(pts[PartPointsTailBoom], box[PartBoxTailBoom], {-25, 150, -1000}, {25, 210, -240});
        addBox(pts[PartPointsBlades], box[PartBoxBlades], {30, 295, -35}, {950, 305, 35});
        box[PartBoxBlades][0] = -950.0f;  // the bounds cover both blades of the rotor
        heli.partsLoaded = true;
        heli.position = glm::vec3(0.0f, 0.0f, 0.0f);
    }
    ~WreckRig() {
        resetWreckModule(true);
        resetTreeWorld();
    }

    // Terrain on (flat near the origin) with water at `waterLevel` when given.
    static void useTerrain(bool water = false, float waterLevel = 0.0f) {
        TerrainParams p;
        p.water = water;
        p.waterLevel = waterLevel;
        storeWorldTerrain(true, &p);
    }

    // Flying frames that leave the pose history with this velocity and roll rate.
    void fly(const glm::vec3& velocity, float rollRate = 0.0f, int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            heli.velocity = velocity;
            heli.roll += rollRate * kFrame;
            updateWreck(heli, settings, params, kFrame);
        }
    }

    // The crash, then `seconds` of wreck frames.
    void crashAndRun(float seconds) {
        heli.crashed = true;
        run(seconds);
    }
    void run(float seconds) {
        const int n = int(seconds / kFrame + 0.5f);
        for (int i = 0; i < n; ++i) updateWreck(heli, settings, params, kFrame);
    }

    const WreckWorld* world() const { return wreckModule().world.get(); }
    bool jointHeld(int slot) const { return world() && world()->slots[size_t(slot)].joint != nullptr; }
};
