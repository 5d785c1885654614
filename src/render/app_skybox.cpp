// Members of the application class (HelloTriangleApplication.h): the sky cube every airfield is drawn
// in, from six photo faces or from the generated airfield's sky. A new cube replaces the old one only
// once it exists, so a failed load keeps the sky that was there.
#include "render/HelloTriangleApplication.h"

#include <future>

#include "render/scene_geometry.h"
#include "world/world_build.h"

namespace {

// Photo faces in the cube's layer order (+X, -X, +Y, -Y, +Z, -Z).
constexpr const char* kFaceFiles[6] = {"right.jpg", "left.jpg", "top.jpg", "bottom.jpg", "front.jpg", "back.jpg"};

// Records one image memory barrier on the colour aspect of a block of mip levels and array layers,
// with no queue-family transfer. Every layout change of the cube in this file goes through it, so
// each caller gives both layouts, both access masks and both stages.
void cubeBarrier(VkCommandBuffer cmd, VkImage image, uint32_t baseLevel, uint32_t levels, uint32_t baseLayer,
                 uint32_t layers, VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess, VkAccessFlags dstAccess,
                 VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage) {
    VkImageMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, baseLevel, levels, baseLayer, layers};
    b.srcAccessMask = srcAccess;
    b.dstAccessMask = dstAccess;
    vkCmdPipelineBarrier(cmd, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

}  // namespace

// A generated airfield builds its CPU world here (its sky comes with it); a photo airfield reads six
// square faces of one size, halved to the photo limit. Failures are printed and leave the old cube.
bool HelloTriangleApplication::loadSkyboxCubemap() {
    // A fresh ProceduralWorld is assigned before buildWorld, so nothing from an earlier airfield
    // stays in it. Without camera state a default CameraState is passed.
    if (settings && settings->airfieldSettings.proceduralTerrain) {
        proceduralWorld = ProceduralWorld{};
        buildWorld(settings->airfieldSettings.terrainParams, cameraState ? *cameraState : CameraState{},
                   proceduralWorld);
        // A sky size of zero or below gives a side of 0, which the next check rejects.
        const uint32_t side = proceduralWorld.skySize > 0 ? uint32_t(proceduralWorld.skySize) : 0;
        // The texel vector must hold four channels for every texel of all six faces. A side of 256
        // needs 256 × 256 × 4 × 6 = 1,572,864 elements, and any other count is treated as an empty
        // sky.
        if (side == 0 || proceduralWorld.skyTexels.size() != size_t(side) * side * 4 * 6) {
            std::fprintf(stderr, "Cubemap: the generated sky is empty\n");
            return false;
        }
        // Eight bytes per texel match four 16-bit float channels. Passing true stages only level 0
        // and lets the GPU blit the remaining levels.
        return createCubemapView(proceduralWorld.skyTexels.data(), side, 8, VK_FORMAT_R16G16B16A16_SFLOAT, true);
    }

    // Without settings the airfield name is empty, which gives "./skybox/_pc/".
    const std::string folder = "./skybox/" + (settings ? settings->airfield : std::string()) + "_pc/";
    // The six faces are read and decoded side by side (the data pack serialises its reads); they
    // are then checked in layer order, so the first missing face is the one reported.
    std::array<DecodedPicture, 6> faces;
    {
        std::array<std::future<void>, 6> decoding;
        for (size_t face = 0; face < 6; ++face) {
            // faces and folder are captured by reference; this holds only because every future is
            // waited on before the block ends, while these locals still exist.
            decoding[face] = std::async(std::launch::async, [this, &faces, &folder, face] {
                faces[face] = loadPicture(folder + kFaceFiles[face]);
            });
        }
        // All six decodes must finish before any face is inspected below.
        for (std::future<void>& f : decoding) f.wait();
    }
    // Face 0's size is read before its pixels are checked. If face 0 failed, the loop returns on
    // it before any size is compared.
    const uint32_t width = uint32_t(faces[0].width);
    const uint32_t height = uint32_t(faces[0].height);
    for (size_t face = 0; face < 6; ++face) {
        // A null pixel pointer marks a face that could not be read or decoded. It is tested before
        // the size, so a missing face is reported as missing rather than as a size mismatch.
        if (!faces[face].pixels) {
            std::fprintf(stderr, "Cubemap: failed to load %s\n", (folder + kFaceFiles[face]).c_str());
            return false;
        }
        if (uint32_t(faces[face].width) != width || uint32_t(faces[face].height) != height) {
            std::fprintf(stderr, "Cubemap: face sizes mismatch\n");
            return false;
        }
    }
    // A cube face must be square; the faces agree with each other, so the first one decides.
    if (width != height) {
        std::fprintf(stderr, "Cubemap: faces are not square (%ux%u)\n", width, height);
        return false;
    }
    // Every face's levels are made on its own thread straight into the staging memory: on a CPU
    // device a separate copy of the faces and the mip blits cost more of the start than the decoding.
    const uint32_t side = limitedFaceSide(width, activeGraphics.airfieldPhotos);
    // The same level count sizes the image and places each face's staging offset, so what the
    // threads write matches what createCubemap copies.
    const uint32_t levels = cubeMipLevels(side, side, true);
    // blitMips is false here, so the fill must supply every level of every face. Four bytes per
    // texel fit the 8-bit RGBA sRGB format.
    return createCubemap(side, 4, VK_FORMAT_R8G8B8A8_SRGB, levels, false, [&](uint8_t* staging) {
        std::array<std::future<void>, 6> making;
        for (uint32_t face = 0; face < 6; ++face) {
            // Each thread starts writing at its own face's level-0 offset, computed with the same
            // side, levels and texel size that createCubemap uses for the staging size.
            making[face] = std::async(std::launch::async, [&, face] {
                writeCubeFaceLevels(faces[face].pixels, width, side, levels,
                                    staging + cubeStagingOffset(side, levels, 4, face, 0));
            });
        }
        // All writers must finish before fill returns, because createCubemap unmaps the staging
        // memory right after.
        for (std::future<void>& f : making) f.wait();
    });
}

// Uploads six faces that already lie one after another in memory, copying only their level 0. With
// generateMips the other levels are blitted on the GPU.
bool HelloTriangleApplication::createCubemapView(const void* pixels, uint32_t side, uint32_t bytesPerPixel,
                                                 VkFormat format, bool generateMips) {
    // The offset of face index 6 with one staged level is the end of the sixth face, so it equals
    // the byte count of all six level-0 faces together.
    const size_t bytes = size_t(cubeStagingOffset(side, 1, bytesPerPixel, 6, 0));
    return createCubemap(side, bytesPerPixel, format, cubeMipLevels(side, side, generateMips), generateMips,
                         [&](uint8_t* staging) { std::memcpy(staging, pixels, bytes); });
}

// Builds the complete cube in a local value and only then puts it into sky.cubemap. If any step
// throws, the local cube and the staging buffer are destroyed and the exception is rethrown, so
// the sky already in use stays. The fill callback writes into the mapped staging memory in the
// layout that cubeStagingOffset describes.
bool HelloTriangleApplication::createCubemap(uint32_t side, uint32_t bytesPerPixel, VkFormat format, uint32_t levels,
                                             bool blitMips, const std::function<void(uint8_t*)>& fill) {
    SkyboxCubemap cube;
    cube.width = side;
    cube.height = side;
    cube.mipLevels = levels;
    // With blitMips only level 0 of each face is staged and the GPU makes the rest. Otherwise fill
    // supplies every level, and the buffer is sized for all of them.
    const uint32_t stagedLevels = blitMips ? 1 : levels;
    const VkDeviceSize size = cubeStagingOffset(side, stagedLevels, bytesPerPixel, 6, 0);
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
    auto dropStaging = [&] {
        destroyBuffer(staging, stagingMemory);
    };
    try {
        createBuffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging, stagingMemory);
        // The memory is host-coherent, so unmapping right after fill needs no explicit flush.
        fill(static_cast<uint8_t*>(mapMemory(stagingMemory, size)));
        vkUnmapMemory(device, stagingMemory);

        // Transfer source is needed only when the image's own levels are read as blit sources.
        const VkImageUsageFlags usage = blitMips ? (VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                                    VK_IMAGE_USAGE_SAMPLED_BIT)
                                                 : (VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT);
        createImageCubemap(side, side, cube.mipLevels, 6, format, usage, cube.image, cube.memory);

        VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
        // Every level and layer moves from the undefined layout to transfer destination at once.
        // generateCubemapMipmaps relies on this, because its barriers assume each level starts in
        // the transfer-destination layout.
        cubeBarrier(cmd, cube.image, 0, cube.mipLevels, 0, 6, VK_IMAGE_LAYOUT_UNDEFINED,
                    VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
                    VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
        endSingleTimeCommands(cmd, commandPool);
        // Copies stagedLevels levels of all six faces: one when blitting, every level otherwise.
        copyBufferToCubemap(staging, cube.image, side, bytesPerPixel, stagedLevels);
        if (blitMips) {
            // generateCubemapMipmaps leaves every level in the shader-read layout, so this path
            // needs no further barrier.
            generateCubemapMipmaps(cube.image, format, side, side, cube.mipLevels);
        } else {
            cmd = beginSingleTimeCommands(commandPool);
            // The copy filled every level, so they all move to shader-read together for fragment
            // sampling.
            cubeBarrier(cmd, cube.image, 0, cube.mipLevels, 0, 6, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
            endSingleTimeCommands(cmd, commandPool);
        }
        dropStaging();

        createCubeViews(cube, format);
        cube.sampler = createCubemapSampler(cube.mipLevels);
    } catch (...) {
        dropStaging();
        destroyCubemap(cube);
        throw;
    }
    // The old cube is destroyed only once the new one is complete.
    destroyCubemap(sky.cubemap);
    sky.cubemap = cube;
    return true;
}

VkSampler HelloTriangleApplication::createCubemapSampler(uint32_t mipLevels) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = VK_TRUE;  // the device feature is enabled at device creation
    info.maxAnisotropy = 1.0f;
    info.compareEnable = VK_FALSE;
    info.compareOp = VK_COMPARE_OP_ALWAYS;
    info.minLod = 0.0f;
    // A maxLod equal to mipLevels lies above the last level index (mipLevels - 1), so sampling can
    // reach the smallest level.
    info.maxLod = float(mipLevels);
    info.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    VkSampler sampler = VK_NULL_HANDLE;
    vkCheck(vkCreateSampler(device, &info, nullptr, &sampler), "vkCreateSampler",
            "createCubemapSampler: failed to create sampler!");
    return sampler;
}

// Expects every level of the image in the transfer-destination layout, with level 0 filled. For
// each face, level n is made by a linear blit from level n - 1, and level n - 1 then moves to
// shader-read. The last level is never a source and moves after the loop. A 512 face with 10
// levels halves 512, 256, … down to 1.
void HelloTriangleApplication::generateCubemapMipmaps(VkImage image, VkFormat format, uint32_t width, uint32_t height,
                                                      uint32_t mipLevels) {
    VkFormatProperties props{};
    vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &props);
    // A linear-filtered blit needs the format to support linear filtering with optimal tiling.
    // This check throws before any command is recorded.
    if (!(props.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT))
        throw std::runtime_error("Cubemap format does not support linear blitting for mipmaps");
    VkCommandBuffer cmd = beginSingleTimeCommands(commandPool);
    for (uint32_t face = 0; face < 6; ++face) {
        int32_t w = int32_t(width);
        int32_t h = int32_t(height);
        for (uint32_t level = 1; level < mipLevels; ++level) {
            // The previous level's writes, from the copy or from the last blit, must finish before
            // that level is read as the blit source.
            cubeBarrier(cmd, image, level - 1, 1, face, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                        VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
            // The layout stays transfer destination. The barrier only orders this level's blit
            // write after earlier transfer work.
            cubeBarrier(cmd, image, level, 1, face, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
            // Halving rounds down but never goes below 1: a 5 × 5 level gives 2 × 2, then 1 × 1,
            // then 1 × 1 again.
            const int32_t nw = std::max(1, w / 2);
            const int32_t nh = std::max(1, h / 2);
            VkImageBlit blit{};
            blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level - 1, face, 1};
            blit.srcOffsets[1] = {w, h, 1};
            blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, face, 1};
            blit.dstOffsets[1] = {nw, nh, 1};
            vkCmdBlitImage(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                           &blit, VK_FILTER_LINEAR);
            // Once it has been read, the source level is finished and can be sampled.
            cubeBarrier(cmd, image, level - 1, 1, face, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
            w = nw;
            h = nh;
        }
        // With a single level the inner loop does not run, and level 0 is moved here.
        cubeBarrier(cmd, image, mipLevels - 1, 1, face, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                    VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                    VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    }
    // The barriers and blits of all six faces go into one command buffer, which is submitted once.
    endSingleTimeCommands(cmd, commandPool);
}

// Makes two views of the same image over all levels and all six layers: a cube view for sampling
// as a sky, and a 2D-array view that exposes the six faces as separate layers.
void HelloTriangleApplication::createCubeViews(SkyboxCubemap& cube, VkFormat format) {
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = cube.image;
    info.viewType = VK_IMAGE_VIEW_TYPE_CUBE;
    info.format = format;
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, cube.mipLevels, 0, 6};
    vkCheck(vkCreateImageView(device, &info, nullptr, &cube.view), "vkCreateImageView",
            "createCubemapView: failed to create image view!");
    // The same create info is reused, and only the view type changes.
    info.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    vkCheck(vkCreateImageView(device, &info, nullptr, &cube.facesView), "vkCreateImageView",
            "createCubemapView: failed to create image view!");
}

// Destroys handles only while a device exists. The struct is reset either way, so a later call on
// it passes only null handles, which Vulkan's destroy functions ignore.
void HelloTriangleApplication::destroyCubemap(SkyboxCubemap& cube) {
    if (device != VK_NULL_HANDLE) {
        vkDestroySampler(device, take(cube.sampler), nullptr);
        vkDestroyImageView(device, take(cube.facesView), nullptr);
        vkDestroyImageView(device, take(cube.view), nullptr);
        vkDestroyImage(device, take(cube.image), nullptr);
        vkFreeMemory(device, take(cube.memory), nullptr);
    }
    cube = SkyboxCubemap{};
}
