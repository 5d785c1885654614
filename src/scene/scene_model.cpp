// The own helicopter's assets: OBJ, materials, textures, palette and parts; the texture descriptor
// sets of any model; the full models of other pilots.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <utility>

#include "app/settings_store.h"
#include "render/HelloTriangleApplication.h"
#include "scene/model_files.h"
#include "scene/model_materials.h"
#include "scene/model_parts.h"
#include "scene/texture_slots.h"
#include "sim/heli_reset.h"
#include "sim/model_cfg.h"

namespace {

// The shared placeholder of unused slots.
const char* const kBlankTexture = "./model/blank.png";

// Makes `id` the own model of the records: its model.cfg, then the settings file over it again (the
// pilot's values win over the model's defaults), as a model change reads them.
void adoptModelRecords(const std::string& id, FlightParams* params, HeliState* heli, Settings* settings,
                       CameraState* camera, InputState* input) {
    settings->model = id;
    loadSettings(params, heli, settings, camera, input);
    loadModelCfg(params, heli, settings);
    loadSettings(params, heli, settings, camera, input);
    settings->model = id;
}

struct ObjModel {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
};

// Reads a model's OBJ; false with the reason in error when it cannot be read or parsed, or when it
// has no face to draw (an empty file, or bytes that are not an OBJ): such a model would fly unseen.
bool loadModelObj(ObjModel& obj, const std::string& path, const std::string& folder, std::string& error) {
    std::string warnings;
    if (!loadObjFromPack(&obj.attrib, &obj.shapes, &obj.materials, &warnings, &error, path, folder)) return false;
    if (hasUsableFace(obj.attrib, obj.shapes)) return true;
    error = "No faces in file [" + path + "]";
    return false;
}

// The model shaders' constant ids and where ModelShaderConstants holds each.
constexpr std::array<VkSpecializationMapEntry, 4> kModelShaderConstantEntries = {{
    {0, offsetof(ModelShaderConstants, slots), sizeof(int32_t)},
    {1, offsetof(ModelShaderConstants, fewShadowTaps), sizeof(int32_t)},
    {2, offsetof(ModelShaderConstants, oneTexturePerDraw), sizeof(int32_t)},
    {3, offsetof(ModelShaderConstants, softReflections), sizeof(int32_t)},
}};

}  // namespace

void HelloTriangleApplication::chooseModelTextureSlots() {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    const VkPhysicalDeviceLimits& l = properties.limits;
    modelTextures.arraySize = modelTextureSlotCount(l.maxPerStageDescriptorSamplers,
                                                    l.maxPerStageDescriptorSampledImages, l.maxDescriptorSetSamplers,
                                                    l.maxDescriptorSetSampledImages);
    if (modelTextures.arraySize < kModelTextureSlots)
        std::printf("> Model textures: %u slots (device limit)\n", modelTextures.arraySize);
    ModelShaderConstants& constants = modelTextures.specConstants;
    constants.slots = static_cast<int32_t>(modelTextures.arraySize);
    // A CPU device filters each shadow with 4 taps instead of 9: the helicopter's pixels are among the
    // costliest of its frame, and the soft edge looks the same.
    constants.fewShadowTaps = gpuChoice.cpuDevice ? 1 : 0;
    // A CPU device runs every case of the shader's switch over the slots, a texture read each, for every
    // pixel; its draws go one slot at a time instead, the slot's texture bound as element 0.
    constants.oneTexturePerDraw = gpuChoice.cpuDevice ? 1 : 0;
    // A CPU device reads the sky's reflections from the cube's smaller levels: the sharp top levels cost
    // it about a third of the helicopter's shading and do not show on its curved surfaces.
    constants.softReflections = gpuChoice.cpuDevice ? 1 : 0;
}

const VkSpecializationInfo* HelloTriangleApplication::modelTextureSpecialization() {
    modelTextures.specInfo.mapEntryCount = uint32_t(kModelShaderConstantEntries.size());
    modelTextures.specInfo.pMapEntries = kModelShaderConstantEntries.data();
    modelTextures.specInfo.dataSize = sizeof modelTextures.specConstants;
    modelTextures.specInfo.pData = &modelTextures.specConstants;
    return &modelTextures.specInfo;
}

int32_t HelloTriangleApplication::loadModelTexture(const std::string& path) {
    const DecodedPicture loaded = loadPicture(path);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    if (!loaded.pixels) {
        std::fprintf(stderr, "failed to load texture image: %s\n", path.c_str());
        std::fflush(stderr);
    }
    const uint32_t w = loaded.pixels ? uint32_t(loaded.width) : 1;
    const uint32_t h = loaded.pixels ? uint32_t(loaded.height) : 1;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const uint32_t levels =
        createTextureImage(loaded.pixels ? loaded.pixels : kWhite, w, h, image, memory, commandPool);
    modelTextures.own.images.push_back(image);
    modelTextures.own.memories.push_back(memory);
    const int32_t slot = static_cast<int32_t>(modelTextures.own.images.size() - 1);
    modelTextures.own.views.push_back(createImageView(image, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, levels));
    createTextureSampler();
    return slot;
}

void HelloTriangleApplication::appendPaletteTexture(const std::vector<uint8_t>& pixels, VkCommandPool pool,
                                                    TextureSet& set) {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const uint32_t levels = createTextureImage(pixels.data(), kPaletteWidth, kPaletteHeight, image, memory, pool);
    set.images.push_back(image);
    set.memories.push_back(memory);
    set.views.push_back(createImageView(image, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, levels));
    // Nearest texels of level 0: every palette entry is one flat colour.
    const VkSampler sampler = makeSampler(device, {.filter = VK_FILTER_NEAREST, .mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST},
                                          "failed to create texture sampler!");
    set.samplers.push_back(sampler);
}

void HelloTriangleApplication::loadModel() {
    const std::string id = settings->model;
    const std::string folder = modelFolder(id);
    const std::string objPath = folder + heliState->objFile + ".obj";

    ObjModel obj;
    std::string error;
    if (!loadModelObj(obj, objPath, folder, error)) {
        removeSetting("model");
        const bool changingModel = heliState->modelReload != 0 && !loadedModelId.empty() && loadedModelId != id;
        if (!changingModel) throw std::runtime_error(error);
        // The old model's GPU side is gone already: load it again, with its configuration, so the
        // pilot keeps flying what flew before, and say why the new one is not there.
        std::fprintf(stderr, "loadModel: model '%s' could not be loaded: %s", id.c_str(), error.c_str());
        if (error.empty() || error.back() != '\n') std::fputc('\n', stderr);
        std::printf("> Model %s failed to load, keeping %s\n", id.c_str(), loadedModelId.c_str());
        saveSetting("model", loadedModelId);
        adoptModelRecords(loadedModelId, flightParams, heliState, settings, cameraState, inputState);
        loadedModelId.clear();  // a second failure ends in the exception above, not in a loop
        loadModel();
        return;
    }

    std::printf("OOKKK 0\n");
    bool loadingFrameShown = false;
    uint32_t lastLoadingFrameMs = 0;  // SDL ticks
    std::vector<std::pair<std::string, int32_t>> textureCache;
    std::vector<int32_t> diffuseSlots(obj.materials.size(), -1);
    std::vector<int32_t> normalSlots(obj.materials.size(), -1);
    const size_t materialCount = obj.materials.size();
    for (size_t i = 0; i < materialCount; ++i) {
        const tinyobj::material_t& m = obj.materials[i];
        if (!m.diffuse_texname.empty()) {
            int32_t slot = -1;
            for (const auto& [name, cached] : textureCache) {
                if (name == m.diffuse_texname) {
                    slot = cached;
                    break;
                }
            }
            if (slot < 0) {
                std::printf("D): %s - %s - id: %d : %d\n", m.name.c_str(), m.diffuse_texname.c_str(), slot, int(i));
                slot = loadModelTexture(folder + m.diffuse_texname);
                textureCache.emplace_back(m.diffuse_texname, slot);
            }
            diffuseSlots[i] = slot;
        }
        if (!m.normal_texname.empty()) normalSlots[i] = loadModelTexture(folder + m.normal_texname);
        const int progress = int(float(i + 1) / float(materialCount) * 90.0f + 10.0f);
        if (progress != loadProgress) {
            loadProgress = progress;
            // A loading frame costs tens of ms on a software device: at most one per 100 ms, so
            // showing the progress does not itself delay the first scene frame.
            const uint32_t now = SDL_GetTicks();
            if (heliState->modelReload == 0 && (!loadingFrameShown || now - lastLoadingFrameMs >= 100)) {
                drawFrame();
                loadingFrameShown = true;
                lastLoadingFrameMs = now;
            }
        }
    }

    const int32_t slotCount = static_cast<int32_t>(modelTextures.arraySize);
    const MaterialPalette palette = classifyMaterials(obj.materials, diffuseSlots,
                                                      static_cast<int32_t>(modelTextures.own.images.size()), slotCount);
    const auto textureCount = [this] { return static_cast<int32_t>(modelTextures.own.images.size()); };
    while (textureCount() < (palette.hasPalette ? slotCount - 1 : slotCount)) loadModelTexture(kBlankTexture);
    if (palette.hasPalette) appendPaletteTexture(palette.pixels, commandPool, modelTextures.own);
    while (textureCount() < slotCount) loadModelTexture(kBlankTexture);

    modelParts = buildModelParts(obj.attrib, obj.shapes, partConfigOf(*heliState), diffuseSlots, palette,
                                 modelTextures.arraySize);
    for (const tinyobj::shape_t& shape : obj.shapes) {
        std::printf(" Shape: %s\n", shape.name.c_str());
        std::fflush(stdout);
    }
    fillModelExtents(modelParts, settings->modelScale, modelBounds, *heliState);
    modelPartBounds = partBoundsOf(modelParts);
    loadedModelId = id;
}

void HelloTriangleApplication::loadStartModel() {
    const std::string fallback = Settings{}.model;
    try {
        loadModel();
        loadRotorDiscTexture();
        return;
    } catch (const std::exception& e) {
        if (settings->model == fallback) throw;
        // A damaged model must not end every start: the next start (and this one) fly the default.
        std::string reason = e.what();
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        std::fprintf(stderr, "Model %s could not be loaded (%s): flying %s instead\n", settings->model.c_str(),
                     reason.c_str(), fallback.c_str());
        std::printf("> Model %s failed to load, flying %s\n", settings->model.c_str(), fallback.c_str());
    }
    destroyTextureSet(modelTextures.own);
    removeSetting("model");
    adoptModelRecords(fallback, flightParams, heliState, settings, cameraState, inputState);
    resetHeli(heliState, settings);
    loadModel();
    loadRotorDiscTexture();
}

void HelloTriangleApplication::createModelTextureDescriptors(const std::vector<VkImageView>& views,
                                                             const std::vector<VkSampler>& samplers,
                                                             VkDescriptorPool& pool, std::vector<VkDescriptorSet>& sets,
                                                             std::vector<VkDescriptorSet>& slotSets) {
    const uint32_t slots = modelTextures.arraySize;
    const size_t available = std::min(views.size(), samplers.size());
    if (available == 0) throw std::runtime_error("failed to allocate model texture descriptor set!");
    const uint32_t slotSetCount =
        modelTextures.specConstants.oneTexturePerDraw == 1 ? uint32_t(std::min<size_t>(available, slots)) : 0;
    const uint32_t setCount = MAX_FRAMES_IN_FLIGHT + slotSetCount;

    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, slots * setCount};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = setCount;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool), "vkCreateDescriptorPool",
            "failed to create model texture descriptor pool!");

    std::vector<VkDescriptorSet> allocated(setCount);
    std::vector<VkDescriptorSetLayout> layouts(setCount, modelTextures.setLayout);
    VkDescriptorSetAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = pool;
    alloc.descriptorSetCount = setCount;
    alloc.pSetLayouts = layouts.data();
    vkCheck(vkAllocateDescriptorSets(device, &alloc, allocated.data()), "vkAllocateDescriptorSets",
            "failed to allocate model texture descriptor set!");
    sets.assign(allocated.begin(), allocated.begin() + MAX_FRAMES_IN_FLIGHT);
    slotSets.assign(allocated.begin() + MAX_FRAMES_IN_FLIGHT, allocated.end());

    // A set shorter than the array (it should not be) repeats its first texture.
    std::vector<VkDescriptorImageInfo> infos(slots);
    for (uint32_t i = 0; i < slots; ++i) {
        const size_t from = i < available ? i : 0;
        infos[i] = {samplers[from], views[from], VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    }
    // A slot's own set is the whole array with that slot's texture also as element 0.
    std::vector<VkWriteDescriptorSet> writes;
    for (uint32_t f = 0; f < setCount; ++f) {
        VkWriteDescriptorSet write{};
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = allocated[f];
        write.dstBinding = 0;
        write.dstArrayElement = 0;
        write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        write.descriptorCount = slots;
        write.pImageInfo = infos.data();
        writes.push_back(write);
        if (f < MAX_FRAMES_IN_FLIGHT) continue;
        write.descriptorCount = 1;
        write.pImageInfo = &infos[f - MAX_FRAMES_IN_FLIGHT];
        writes.push_back(write);
    }
    vkUpdateDescriptorSets(device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
}

void HelloTriangleApplication::uploadPartBuffers(std::vector<ModelPart>& parts, VkCommandPool pool) {
    const auto upload = [&](const void* data, VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                            VkDeviceMemory& memory) {
        VkBuffer staging = VK_NULL_HANDLE;
        VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
        createBuffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging, stagingMemory);
        void* mapped = mapMemory(stagingMemory, size);
        std::memcpy(mapped, data, size_t(size));
        vkUnmapMemory(device, stagingMemory);
        try {
            createBuffer(size, usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, buffer,
                         memory);
            copyBuffer(staging, buffer, size, pool);
        } catch (...) {
            vkDestroyBuffer(device, staging, nullptr);
            vkFreeMemory(device, stagingMemory, nullptr);
            throw;
        }
        vkDestroyBuffer(device, staging, nullptr);
        vkFreeMemory(device, stagingMemory, nullptr);
    };
    for (ModelPart& part : parts) {
        // Vulkan has no empty buffers: a shape without triangles stays without buffers and is not drawn.
        if (part.vertices.empty() || part.indices.empty()) continue;
        upload(part.vertices.data(), VkDeviceSize(part.vertices.size() * sizeof(ModelVertex)),
               VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, part.vertexBuffer, part.vertexBufferMemory);
        upload(part.indices.data(), VkDeviceSize(part.indices.size() * sizeof(uint32_t)),
               VK_BUFFER_USAGE_INDEX_BUFFER_BIT, part.indexBuffer, part.indexBufferMemory);
        part.slotRuns = slotRunsOf(part);
    }
}

void HelloTriangleApplication::destroyPartBuffers(std::vector<ModelPart>& parts) {
    for (ModelPart& part : parts) {
        if (part.indexBuffer) vkDestroyBuffer(device, take(part.indexBuffer), nullptr);
        if (part.indexBufferMemory) vkFreeMemory(device, take(part.indexBufferMemory), nullptr);
        if (part.vertexBuffer) vkDestroyBuffer(device, take(part.vertexBuffer), nullptr);
        if (part.vertexBufferMemory) vkFreeMemory(device, take(part.vertexBufferMemory), nullptr);
    }
}

void HelloTriangleApplication::destroyTextureSet(TextureSet& set) {
    for (VkSampler s : set.samplers)
        if (s) vkDestroySampler(device, s, nullptr);
    for (VkImageView v : set.views)
        if (v) vkDestroyImageView(device, v, nullptr);
    for (VkImage i : set.images)
        if (i) vkDestroyImage(device, i, nullptr);
    for (VkDeviceMemory m : set.memories)
        if (m) vkFreeMemory(device, m, nullptr);
    set = TextureSet{};
}

bool HelloTriangleApplication::buildModelPartsAndTextures(const std::string& id, const ModelPartConfig& config,
                                                          VkCommandPool pool, std::vector<ModelPart>& parts,
                                                          ModelTextureSet& textures) {
    const std::string folder = modelFolder(id);
    const std::string objPath = folder + config.objFile + ".obj";
    ObjModel obj;
    std::string error;
    if (!loadModelObj(obj, objPath, folder, error)) {
        std::cerr << "buildModelPartsAndTextures: failed to load " << objPath << ": " << error << std::endl;
        return false;
    }
    std::vector<int32_t> diffuseSlots(obj.materials.size(), -1);
    for (size_t i = 0; i < obj.materials.size(); ++i) {
        const std::string& name = obj.materials[i].diffuse_texname;
        if (name.empty()) continue;
        for (size_t j = 0; j < i; ++j) {
            if (obj.materials[j].diffuse_texname == name) {
                diffuseSlots[i] = diffuseSlots[j];
                break;
            }
        }
        if (diffuseSlots[i] < 0) diffuseSlots[i] = static_cast<int32_t>(createTextureFromFile(folder + name, pool, textures, 0));
    }
    const int32_t slotCount = static_cast<int32_t>(modelTextures.arraySize);
    const MaterialPalette palette =
        classifyMaterials(obj.materials, diffuseSlots, static_cast<int32_t>(textures.images.size()), slotCount);
    const auto textureCount = [&textures] { return static_cast<int32_t>(textures.images.size()); };
    while (textureCount() < (palette.hasPalette ? slotCount - 1 : slotCount))
        createTextureFromFile(kBlankTexture, pool, textures, 0);
    if (palette.hasPalette) appendPaletteTexture(palette.pixels, pool, textures);
    while (textureCount() < slotCount) createTextureFromFile(kBlankTexture, pool, textures, 0);

    parts = buildModelParts(obj.attrib, obj.shapes, config, diffuseSlots, palette, modelTextures.arraySize);
    uploadPartBuffers(parts, pool);
    return true;
}
