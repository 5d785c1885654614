// The sound module on the generated content, driven by the real flight model in real time, for
// OpenAL Soft's wave backend to record: throttle hold on for <hold> seconds, then released so the
// governor spools the rotor up, until <total> seconds. It stands in for the model loader by marking
// the own model loaded, so the engine is heard whatever the scene can draw.
// Usage: sound_wave_probe <program folder> <model id> <hold s> <total s>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/audio.h"
#include "sim/model_cfg.h"
#include "support/sim_rig.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: sound_wave_probe <program folder> <model id> <hold s> <total s>\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    const double hold = std::atof(argv[3]);
    const double total = std::atof(argv[4]);
    SimRig sim;
    sim.settings.model = argv[2];
    loadModelCfg(&sim.params, &sim.heli, &sim.settings);
    resetHeli(&sim.heli, &sim.settings);
    if (!initAudio(sim.settings)) return 1;
    sim.heli.partsLoaded = true;
    sim.input.collective = -1.0f;  // stays on the ground

    const auto start = std::chrono::steady_clock::now();
    auto previous = start;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        const double t = std::chrono::duration<double>(now - start).count();
        if (t >= total) break;
        const float dt = std::min(0.05f, std::chrono::duration<float>(now - previous).count());
        previous = now;
        sim.input.hold = t < hold;
        sim.step(dt);
        const glm::vec3 eye = sim.camera.eye / 10.0f;
        const float listener[3] = {eye.x, eye.y, eye.z};
        const float forward[3] = {0.0f, 0.0f, -1.0f};
        const float up[3] = {0.0f, 1.0f, 0.0f};
        updateAudio(sim.heli, listener, sim.input, forward, up);
        updateRemotePilotSounds({}, listener);
    }
    std::printf("rotor %.0f rpm at the end\n", sim.heli.rotorRpm);
    shutdownAudio();
    return 0;
}
