// The model loader thread on a real Vulkan device: brings the renderer up the way the program does,
// asks for another pilot's full model, its proxy box, a model that does not exist and a name that is
// no plain id while frames keep being drawn, then stops the loader and tears everything down.
// Run from the program's folder (content and shaders beside it) under an X server, with HOME holding
// a settings file that names the airfield and the own model.
// Usage: loader_roundtrip <remote model>
// Prints "loader: <name> ready after <ms> ms" per built model, one line per failed check and
// "loader: PASS" at the end; exit 0 only when every check held.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <SDL.h>

#include "e2e_window.h"
#include "app/entry/ProgramRecords.h"
#include "app/entry/configuration.h"
#include "net/game_client.h"
#include "net/game_protocol.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "scene/model_requests.h"

namespace {

std::shared_ptr<LoadedModel> request(const std::string& name) {
    std::lock_guard<std::mutex> lock(app.modelLoader.resultsMutex);
    return app.requestModel(name);
}

bool settled(const std::string& name) {
    std::lock_guard<std::mutex> lock(app.modelLoader.resultsMutex);
    return !app.modelLoader.requests.pending.count(modelRequestKey(name));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: loader_roundtrip <remote model>\n");
        return 2;
    }
    const std::string remote = argv[1];
    SDL_Window* window = openTestWindow("loader round trip", 800, 600);
    if (!window) return 1;
    static ProgramRecords r;
    ConfigSteps steps = defaultConfigSteps();
    steps.restartSound = [](ProgramRecords&) {};  // no sound device in this test
    loadStartupConfiguration(r, steps);
    if (!initRenderer(window, 800, 600, &r.heli, &r.settings, &r.camera, &r.params, &r.input)) {
        std::printf("FAIL: renderer set-up\n");
        return 1;
    }
    if (!app.modelLoader.thread.joinable()) app.startModelLoader();

    const std::string names[] = {remote, "proxy:" + remote, "no-such-model", "../" + remote};
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : names) check(!request(name), name + ": nothing there at the first request");
    bool allSettled = false;
    while (!allSettled && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        renderFrame();  // the frames share the graphics queue with the loader's uploads
        allSettled = true;
        for (const std::string& name : names) {
            if (!settled(name)) {
                allSettled = false;
            } else if (std::shared_ptr<LoadedModel> model = request(name)) {
                static std::set<std::string> seen;
                if (seen.insert(modelRequestKey(name)).second) {
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start).count();
                    std::printf("loader: %s ready after %lld ms\n", modelRequestKey(name).c_str(), (long long)ms);
                    std::fflush(stdout);
                }
            }
        }
    }
    check(allSettled, "every request is settled within 60 s");

    const std::shared_ptr<LoadedModel> full = request(remote);
    check(full && full->ready.load() == 1 && !full->proxy, remote + ": the full model is published");
    if (full) {
        check(!full->parts.empty() && full->parts[0].vertexBuffer != VK_NULL_HANDLE, remote + ": its parts are uploaded");
        check(full->descriptorSets.size() == MAX_FRAMES_IN_FLIGHT && full->descriptorPool != VK_NULL_HANDLE,
              remote + ": one texture set per frame slot");
        check(full->textures.images.size() >= app.modelTextures.arraySize, remote + ": every texture slot is filled");
    }
    const std::shared_ptr<LoadedModel> proxy = request("proxy:" + remote);
    check(proxy && proxy->proxy && proxy->parts.size() == 1 && proxy->parts[0].indices.size() == 36 &&
              proxy->parts[0].indexBuffer != VK_NULL_HANDLE,
          "the proxy box is published with its six faces");
    check(!request("no-such-model"), "a model without model.cfg is not drawn in full");
    {
        std::lock_guard<std::mutex> lock(app.modelLoader.resultsMutex);
        check(app.modelLoader.requests.failed.count("no-such-model") == 1, "a model without model.cfg is failed");
    }
    const std::shared_ptr<LoadedModel> unknown = request("../" + remote);
    check(unknown && unknown->proxy && unknown == request(kUnknownModelName),
          "a name that is no plain id gets the unknown box");
    for (int i = 0; i < 3; ++i) renderFrame();
    check(!isRenderLoopStopped(), "frames go on");

    // Three other pilots heard by the game client beside the own helicopter: one flying the model
    // built above, one with a model this install lacks, one whose model is no plain id. The frame asks
    // for their models and draws them (the full model, the missing model's proxy, the unknown box).
    const auto welcome = encodeWelcome(1, "base");
    dispatchGameDatagram(welcome.data(), welcome.size());
    const char* models[] = {remote.c_str(), "not-installed", "../../etc"};
    for (uint32_t k = 0; k < 3; ++k) {
        const auto info = encodePeerInfo(101 + k, "pilot" + std::to_string(k), models[k]);
        dispatchGameDatagram(info.data(), info.size());
    }
    for (uint32_t frame = 0; frame < 90; ++frame) {
        for (uint32_t k = 0; k < 3; ++k) {
            PilotStateMessage state;
            state.pilotId = 101 + k;
            state.sequence = frame + 1;
            state.position[0] = r.heli.position.x + 3.0f * (float(k) - 1.0f);
            state.position[1] = r.heli.position.y + 1.5f;
            state.position[2] = r.heli.position.z;
            state.mainRotorRpm = 1500.0f;
            state.spoolUp = 0.95f;
            const auto bytes = encodePilotState(GameMessageType::PeerState, state);
            dispatchGameDatagram(bytes.data(), bytes.size());
        }
        renderFrame();
        SDL_Delay(5);
    }
    check(app.uniforms.remotePilots.size() == 3 && app.modelLoader.remoteModels.size() == 3, "three remote pilots in the frame");
    if (app.modelLoader.remoteModels.size() == 3 && app.uniforms.remotePilots.size() == 3) {
        for (size_t i = 0; i < 3; ++i) {
            const std::shared_ptr<LoadedModel>& m = app.modelLoader.remoteModels[i];
            const std::string& model = app.uniforms.remotePilots[i].model;
            check(m && m->ready.load() == 1, "pilot " + model + " has a model to draw");
            if (!m) continue;
            if (model == remote) check(m == full, "pilot " + model + " is drawn with the full model");
            if (model == "not-installed") check(m->proxy && m != unknown, "a missing model is drawn as its proxy box");
            if (model == "../../etc") check(m == unknown, "a model that is no plain id is the unknown box");
        }
    }
    resetGameClient();

    // The cleanup's first steps: stop and join the loader, wait for the device, free the models.
    {
        std::lock_guard<std::mutex> lock(app.modelLoader.queueMutex);
        app.modelLoader.stop = true;
    }
    app.modelLoader.queueCv.notify_one();
    app.modelLoader.thread.join();

    // The loader's fenced one-shot submit (its pool is free now that the thread has ended): a copy
    // between two host-visible buffers arrives.
    {
        const VkDeviceSize size = 4096;
        VkBuffer src = VK_NULL_HANDLE, dst = VK_NULL_HANDLE;
        VkDeviceMemory srcMemory = VK_NULL_HANDLE, dstMemory = VK_NULL_HANDLE;
        const VkMemoryPropertyFlags host = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        app.createBuffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, host, src, srcMemory);
        app.createBuffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, host, dst, dstMemory);
        auto* in = static_cast<uint8_t*>(app.mapMemory(srcMemory, size));
        for (VkDeviceSize i = 0; i < size; ++i) in[i] = uint8_t(i * 13 + 5);
        vkUnmapMemory(app.device, srcMemory);
        VkCommandBuffer cmd = app.beginSingleTimeCommands(app.modelLoader.commandPool);
        const VkBufferCopy region{0, 0, size};
        vkCmdCopyBuffer(cmd, src, dst, 1, &region);
        app.endSingleTimeCommands(cmd, app.modelLoader.commandPool);  // the loader's pool: fenced
        const auto* out = static_cast<const uint8_t*>(app.mapMemory(dstMemory, size));
        bool same = true;
        for (VkDeviceSize i = 0; i < size; ++i) same = same && out[i] == uint8_t(i * 13 + 5);
        vkUnmapMemory(app.device, dstMemory);
        check(same, "the loader's fenced submit completes the copy before it returns");
        vkDestroyBuffer(app.device, src, nullptr);
        vkDestroyBuffer(app.device, dst, nullptr);
        vkFreeMemory(app.device, srcMemory, nullptr);
        vkFreeMemory(app.device, dstMemory, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(app.graphicsQueueMutex);
        vkDeviceWaitIdle(app.device);
    }
    app.destroyLoadedModels();
    cleanupRenderer();
    check(app.device == VK_NULL_HANDLE, "cleanup destroys the device");
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (failures == 0) std::printf("loader: PASS\n");
    return failures == 0 ? 0 : 1;
}
