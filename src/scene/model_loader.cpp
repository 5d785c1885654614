// The model loader thread and the remote models: requests from the frame, building on the loader
// thread with its own command pool, publication, drawing and teardown.
#include <algorithm>
#include <exception>
#include <iostream>

#include "app/plain_id.h"
#include "render/HelloTriangleApplication.h"
#include "scene/model_files.h"
#include "scene/model_loader_loop.h"
#include "scene/model_requests.h"
#include "scene/pilot_models.h"
#include "scene/proxy_box.h"

namespace {

// Used as the preview of a proxy whose id is not plain, and as the filler for every other texture
// slot of a proxy.
const char* const kBlankTexture = "./model/blank.png";
// Largest edge of a proxy box's preview, texels: proxies are meant to appear quickly.
constexpr int32_t kProxyPreviewEdge = 256;

}  // namespace

std::shared_ptr<LoadedModel> HelloTriangleApplication::requestModel(const std::string& name) {
    std::string toQueue;
    // toQueue comes back non-empty only when the name must be handed to the loader; the queue
    // mutex is taken after the lookup, matching the lock order of callers that hold the results
    // mutex.
    std::shared_ptr<LoadedModel> model = lookUpModel(modelLoader.requests, name, toQueue);
    if (!toQueue.empty()) queueModelName(modelLoader.queueMutex, modelLoader.queueCv, modelLoader.queue, toQueue);
    return model;
}

void HelloTriangleApplication::startModelLoader() {
    // A second start while the thread is running does nothing.
    if (modelLoader.thread.joinable()) return;  // one loader per run
    {
        std::lock_guard<std::mutex> lock(modelLoader.queueMutex);
        // Written under the queue mutex because takeNextModelName reads stop under that same mutex
        // in its wait predicate.
        modelLoader.stop = false;
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    modelLoader.thread = std::thread(&HelloTriangleApplication::modelLoaderThreadMain, this);
}

void HelloTriangleApplication::stopModelLoader() {
    if (!modelLoader.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(modelLoader.queueMutex);
        modelLoader.stop = true;
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    // Once woken, the loader sees stop and abandons the names still queued, so join waits for at
    // most the build in progress.
    modelLoader.queueCv.notify_one();
    modelLoader.thread.join();
}

void HelloTriangleApplication::modelLoaderThreadMain() {
    // Nothing may leave this thread: an escaping exception would end the program.
    try {
        ModelLoaderState& l = modelLoader;
        runModelLoader(l.queueMutex, l.queueCv, l.queue, l.stop, l.resultsMutex, l.requests,
                       [this](const std::string& name, LoadedModel& model) { return buildLoadedModel(name, model); });
    } catch (const std::exception& e) {
        std::cerr << "modelLoaderThreadMain: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "modelLoaderThreadMain: stopped by an unknown error" << std::endl;
    }
}

bool HelloTriangleApplication::buildLoadedModel(const std::string& name, LoadedModel& model) {
    // Proxy names skip model.cfg and the OBJ and build a textured box from the id.
    if (isProxyModelName(name)) return loadProxyModel(modelIdOfName(name), modelLoader.commandPool, model);
    ModelPartConfig config;
    if (!readModelPartConfig(name, config)) {
        std::cerr << "modelLoaderThreadMain: no model.cfg for '" << name << "'" << std::endl;
        return false;
    }
    model.modelScale = config.modelScale;
    model.mainPos = config.mainPos;
    model.tailPos = config.tailPos;
    model.tailPos2 = config.tailPos2;
    // Returning false here publishes the model as failed; descriptor sets are only made once
    // textures exist.
    if (!buildModelPartsAndTextures(name, config, modelLoader.commandPool, model.parts, model.textures)) return false;
    createModelTextureDescriptors(model.textures.views, model.textures.samplers, model.descriptorPool,
                                  model.descriptorSets, model.slotSets);
    return true;
}

bool HelloTriangleApplication::loadProxyModel(const std::string& id, VkCommandPool pool, LoadedModel& model) {
    // Only a plain id may become a path; anything else is the unknown box with the placeholder face.
    const bool known = isPlainId(id);
    ModelPartConfig config;
    // Without a readable model.cfg the proxy keeps LoadedModel's default scale.
    if (known && readModelPartConfig(id, config)) model.modelScale = config.modelScale;
    model.proxy = true;
    const uint32_t previewSlot =
        known ? createTextureFromFile(modelFolder(id) + "view.png", pool, model.textures, kProxyPreviewEdge)
              : createTextureFromFile(kBlankTexture, pool, model.textures, kProxyPreviewEdge);
    const uint32_t blankSlot = createTextureFromFile(kBlankTexture, pool, model.textures, 0);
    // Every slot holds the blank texture except slot 0, which holds the preview; e.g. an array
    // size of 32 gives 31 blank entries and one preview.
    const size_t slots = std::max<size_t>(modelTextures.arraySize, 1);
    std::vector<VkImageView> views(slots, model.textures.views[blankSlot]);
    std::vector<VkSampler> samplers(slots, model.textures.samplers[blankSlot]);
    views[0] = model.textures.views[previewSlot];
    samplers[0] = model.textures.samplers[previewSlot];
    createModelTextureDescriptors(views, samplers, model.descriptorPool, model.descriptorSets, model.slotSets);

    std::vector<ModelPart> parts;
    // The box part is built with slot 0, so it samples the preview texture.
    parts.push_back(proxyBoxPart(0));
    uploadPartBuffers(parts, pool);
    model.parts = std::move(parts);
    return true;
}

void HelloTriangleApplication::requestRemoteModels() {
    // Index i of remoteModels always pairs with pilot i.
    modelLoader.remoteModels.resize(uniforms.remotePilots.size());
    const int32_t followed = cameraState ? cameraState->followedPilot : 0;
    // Held for the whole loop so the loader cannot publish between requests; requestModel takes
    // the queue mutex under it, which the loop's lock order allows.
    std::lock_guard<std::mutex> lock(modelLoader.resultsMutex);
    const ModelRequestFn request = [this](const std::string& name) { return requestModel(name); };
    for (size_t i = 0; i < uniforms.remotePilots.size(); ++i) {
        const RemotePilot& pilot = uniforms.remotePilots[i];
        // A followed value of 0 means no pilot is followed.
        const bool isFollowed = followed != 0 && pilot.id == uint32_t(followed);
        modelLoader.remoteModels[i] = requestPilotModel(pilot, activeGraphics.simplifiedPilots, isFollowed, request);
    }
}

void HelloTriangleApplication::recordRemoteHelis(VkCommandBuffer cmd, bool colourPass) {
    // The smaller count keeps the pilot list and the model list from being indexed past either
    // end.
    const size_t count = std::min(uniforms.remotePilots.size(), modelLoader.remoteModels.size());
    for (size_t i = 0; i < count; ++i) {
        const std::vector<bool>& visible = colourPass ? uniforms.remoteViewVisible : uniforms.remoteShadowVisible;
        if (i >= visible.size() || !visible[i]) continue;
        const std::shared_ptr<LoadedModel>& model = modelLoader.remoteModels[i];
        // Only a model whose ready flag reads 1 is drawn; missing, pending and failed models are
        // skipped.
        if (!model || model->ready.load(std::memory_order_acquire) != 1) continue;
        // Skipped when no descriptor set exists yet for the current frame slot.
        if (model->descriptorSets.size() <= frameControl.slot) continue;
        const RemotePilot& pilot = uniforms.remotePilots[i];
        // Proxies pass 0 and others pass spoolUp clamped to 0 to 1; e.g. 1.3 becomes 1.
        const float fraction = model->proxy ? 0.0f : std::clamp(pilot.spoolUp, 0.0f, 1.0f);
        // The id grows by 10 per pilot; e.g. pilot 2 passes 30.
        recordHeliDraw(cmd, int32_t(10 + 10 * i), colourPass, pilot.crashed, false, false, false, fraction,
                       model->parts, model->descriptorSets[frameControl.slot], model->slotSets);
    }
}

void HelloTriangleApplication::destroyLoadedModels() {
    // Held so no publication interleaves with the teardown of the book.
    std::lock_guard<std::mutex> lock(modelLoader.resultsMutex);
    modelLoader.remoteModels.clear();
    const auto destroy = [this](LoadedModel& model) {
        destroyPartBuffers(model.parts);
        destroyTextureSet(model.textures);
        if (model.descriptorPool) vkDestroyDescriptorPool(device, take(model.descriptorPool), nullptr);
        model.descriptorSets.clear();
        model.slotSets.clear();
    };
    // GPU objects are destroyed only while the device exists, for both published and discarded
    // models.
    if (device != VK_NULL_HANDLE) {
        for (auto& [name, model] : modelLoader.requests.results)
            if (model) destroy(*model);
        for (const std::shared_ptr<LoadedModel>& model : modelLoader.requests.discarded)
            if (model) destroy(*model);
    }
    // Replaces the book with an empty one, dropping every entry.
    modelLoader.requests = ModelRequestBook{};
}
