// Members of the application class (HelloTriangleApplication.h): the post effects laid over the scene.
// Window backdrops: the finished frame blurred into a quarter-size target, painted behind every styled
// window by a UI draw callback. Heat shimmer: the screen around the exhaust plume, rippled, into a
// 512 x 512 target that the UI composites back. Sun glare: dimming, veil, glow, rays and core on the
// UI's background draw list. (The plume mask is drawn with the particles: src/scene/particles_draw.cpp.)
#include <cmath>

#include "render/HelloTriangleApplication.h"
#include "render/post_effect_math.h"
#include "scene/exhaust_plume.h"
#include "ui/BackdropRect.h"

namespace {

// The 32-byte window-backdrop block of the backdrop shaders (vertex and fragment stages).
struct BackdropPush {
    float x0, y0, width, height;  // the window, framebuffer pixels
    float screenWidth, screenHeight;
    float rounding;  // corner radius, framebuffer pixels
    float dim;       // brightness of the blurred scene behind the window
};
// Eight 4-byte floats make the 32 bytes. A new field breaks this assert, and the pipeline layout's
// push range would have to grow to match.
static_assert(sizeof(BackdropPush) == 32, "the backdrop pipeline layout pushes 32 bytes");

// Colour attachment written by a post pass, then sampled: the barrier that hands it over.
void toShaderRead(VkCommandBuffer cmd, VkImage image) {
    // The pass must leave the image in COLOR_ATTACHMENT_OPTIMAL, because that layout is named here
    // as the old one. Only mip 0 and layer 0 are covered, which is all these targets have.
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Fragment-shader reads of the image wait until the colour writes of the finished pass are
    // done and visible.
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
}

// Begins post.blurRenderPass on a framebuffer of `extent`; the pass does not load, so the clear is nominal.
void beginPostPass(VkCommandBuffer cmd, VkRenderPass pass, VkFramebuffer framebuffer, VkExtent2D extent) {
    // A zero-initialised clear value, given once because the begin info expects one entry per
    // attachment.
    VkClearValue clear{};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = pass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, extent};
    begin.clearValueCount = 1;
    begin.pClearValues = &clear;
    vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
    // The render area starts at (0, 0) with `extent`, so a shimmer pass smaller than its 512-texel
    // framebuffer writes only the top-left part of it.
    setWholeViewport(cmd, extent);
}

}  // namespace

// Needs the swap chain, blurRenderPass, blurSampler and blurDescriptorSetLayout to exist, because
// it reads their handles. It builds one blur target and one shimmer target per swap-chain image,
// plus the descriptor sets that feed the blur and backdrop passes.
void HelloTriangleApplication::createPostEffectTargets() {
    destroyPostEffectTargets();  // a repeated call never leaks the previous targets
    const size_t n = swapChainImageViews.size();
    const glm::uvec2 blurSize = blurTargetSize(swapChainExtent.width, swapChainExtent.height);
    post.blurExtent = {blurSize.x, blurSize.y};
    // The pool holds two sets per swap-chain image; a rebuild with more images needs a larger one.
    if (post.blurDescriptorPool == VK_NULL_HANDLE || post.blurPoolSets < postEffectDescriptorSets(n)) {
        vkDestroyDescriptorPool(device, take(post.blurDescriptorPool), nullptr);
        // The count is reset before the pool is rebuilt, so if creation fails the count never
        // describes a pool that is gone.
        post.blurPoolSets = 0;
        createBlurDescriptorPool();
    }

    // Each target is a colour attachment for its post pass and is then sampled by a later pass or
    // by the UI, so it needs both usages.
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;

    // Lists sized first, so a failure part-way leaves only null or made handles for the teardown.
    post.blurImages.assign(n, VK_NULL_HANDLE);
    post.blurImageMemories.assign(n, VK_NULL_HANDLE);
    post.blurImageViews.assign(n, VK_NULL_HANDLE);
    post.blurFramebuffers.assign(n, VK_NULL_HANDLE);
    for (size_t i = 0; i < n; ++i) {
        // Each target uses the swap-chain format, so the post passes and blurRenderPass all agree
        // on one format.
        createImage(post.blurExtent.width, post.blurExtent.height, VK_SAMPLE_COUNT_1_BIT, swapChainImageFormat,
                    VK_IMAGE_TILING_OPTIMAL, usage, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, post.blurImages[i],
                    post.blurImageMemories[i]);
        post.blurImageViews[i] = createImageView(post.blurImages[i], swapChainImageFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        post.blurFramebuffers[i] = makeFramebuffer(post.blurRenderPass, {post.blurImageViews[i]}, post.blurExtent,
                                                   "failed to create blur framebuffer!");
    }

    // All n sets come from the one layout in a single call. Vulkan requires a nonzero
    // descriptorSetCount, so n == 0 returns with an empty list. The sets are copied into `sets`
    // only after vkCheck has returned.
    auto allocateSets = [&](std::vector<VkDescriptorSet>& sets, const char* message) {
        sets.assign(n, VK_NULL_HANDLE);
        if (n == 0) return;
        const std::vector<VkDescriptorSetLayout> layouts(n, post.blurDescriptorSetLayout);
        VkDescriptorSetAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        alloc.descriptorPool = post.blurDescriptorPool;
        alloc.descriptorSetCount = static_cast<uint32_t>(n);
        alloc.pSetLayouts = layouts.data();
        std::vector<VkDescriptorSet> made(n, VK_NULL_HANDLE);
        vkCheck(vkAllocateDescriptorSets(device, &alloc, made.data()), "vkAllocateDescriptorSets", message);
        sets = made;
    };
    auto writeSet = [&](VkDescriptorSet set, VkImageView view) {
        // Binding 0 is a combined image sampler that reads in SHADER_READ_ONLY_OPTIMAL, so each
        // image must be in that layout by the time a pass samples it.
        const VkDescriptorImageInfo image{post.blurSampler, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        VkWriteDescriptorSet write{};
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = set;
        write.dstBinding = 0;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        write.pImageInfo = &image;
        vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
    };
    // The source sets point at the finished swap-chain images and are read by both the blur and
    // the shimmer passes. The backdrop sets point at the blur results. Together they are the two
    // sets per image that the pool was sized for.
    allocateSets(post.blurSourceSets, "failed to allocate blur source descriptor sets!");
    for (size_t i = 0; i < n; ++i) writeSet(post.blurSourceSets[i], swapChainImageViews[i]);
    allocateSets(post.windowBackdropSets, "failed to allocate window backdrop descriptor sets!");
    for (size_t i = 0; i < n; ++i) writeSet(post.windowBackdropSets[i], post.blurImageViews[i]);

    // The shimmer target has a fixed square size, whatever the window size is. Each pass draws
    // only the part it needs.
    const VkExtent2D shimmerExtent{kShimmerTargetSize, kShimmerTargetSize};
    post.shimmerImages.assign(n, VK_NULL_HANDLE);
    post.shimmerImageMemories.assign(n, VK_NULL_HANDLE);
    post.shimmerImageViews.assign(n, VK_NULL_HANDLE);
    post.shimmerFramebuffers.assign(n, VK_NULL_HANDLE);
    for (size_t i = 0; i < n; ++i) {
        createImage(shimmerExtent.width, shimmerExtent.height, VK_SAMPLE_COUNT_1_BIT, swapChainImageFormat,
                    VK_IMAGE_TILING_OPTIMAL, usage, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, post.shimmerImages[i],
                    post.shimmerImageMemories[i]);
        post.shimmerImageViews[i] = createImageView(post.shimmerImages[i], swapChainImageFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        post.shimmerFramebuffers[i] =
            makeFramebuffer(post.blurRenderPass, {post.shimmerImageViews[i]}, shimmerExtent,
                            "failed to create shimmer framebuffer!");
    }
    // Nothing is composited until recordHeatShimmerPass has written into these new images.
    post.shimmerVisible = false;

    // Without the UI backend the id lists stay empty. registerPostEffectUiTextures can run later
    // because it releases any old ids first.
    if (uiHandOver.backendReady) registerPostEffectUiTextures();
}

// Order matters here: UI ids go first, then the descriptor sets, then framebuffers, views, images
// and memory, so each object goes before the one it refers to. The descriptor pool is kept, so the
// next create can reuse it.
void HelloTriangleApplication::destroyPostEffectTargets() {
    // The UI texture ids name the views below: they go first, each exactly once.
    releasePostEffectUiTextures();
    post.shimmerVisible = false;
    // Without a device nothing can be destroyed, so the handle lists are left as they are.
    if (device == VK_NULL_HANDLE) return;
    auto freeSets = [&](std::vector<VkDescriptorSet>& sets) {
        for (VkDescriptorSet& set : sets) {
            // Vulkan only allows single sets to be freed from a pool created with the
            // free-descriptor-set flag.
            if (set != VK_NULL_HANDLE && post.blurDescriptorPool != VK_NULL_HANDLE)
                vkCheckResult(vkFreeDescriptorSets(device, post.blurDescriptorPool, 1, &set), "vkFreeDescriptorSets");
            set = VK_NULL_HANDLE;
        }
        sets.clear();
    };
    freeSets(post.blurSourceSets);
    freeSets(post.windowBackdropSets);
    auto destroyTargets = [&](std::vector<VkFramebuffer>& framebuffers, std::vector<VkImageView>& views,
                              std::vector<VkImage>& images, std::vector<VkDeviceMemory>& memories) {
        // Each handle is destroyed before the one it was built from: the framebuffer before its
        // view, the view before its image, the image before its memory.
        for (VkFramebuffer& f : framebuffers) vkDestroyFramebuffer(device, take(f), nullptr);
        for (VkImageView& v : views) vkDestroyImageView(device, take(v), nullptr);
        for (VkImage& i : images) vkDestroyImage(device, take(i), nullptr);
        for (VkDeviceMemory& m : memories) vkFreeMemory(device, take(m), nullptr);
        framebuffers.clear();
        views.clear();
        images.clear();
        memories.clear();
    };
    destroyTargets(post.blurFramebuffers, post.blurImageViews, post.blurImages, post.blurImageMemories);
    destroyTargets(post.shimmerFramebuffers, post.shimmerImageViews, post.shimmerImages, post.shimmerImageMemories);
}

// Runs both at teardown and before any new registration, so no view ever gets two ids.
void HelloTriangleApplication::releasePostEffectUiTextures() {
    // The renderer ignores null ids, and every id once it has been torn down.
    for (ImTextureID id : post.blurUiTextures) uiRenderer.removeTexture(id);
    post.blurUiTextures.clear();
    for (ImTextureID id : post.shimmerUiTextures) uiRenderer.removeTexture(id);
    post.shimmerUiTextures.clear();
}

void HelloTriangleApplication::registerPostEffectUiTextures() {
    releasePostEffectUiTextures();
    if (!uiHandOver.backendReady) return;
    // Each id is listed as soon as it exists, so a failure part-way still releases what was made.
    const VkImageLayout layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    // The ids follow the views' order, so index i belongs to swap-chain image i. That is how the
    // UI picks the target written for the current image.
    for (VkImageView view : post.blurImageViews) post.blurUiTextures.push_back(uiRenderer.addTexture(post.blurSampler, view, layout));
    for (VkImageView view : post.shimmerImageViews)
        post.shimmerUiTextures.push_back(uiRenderer.addTexture(post.blurSampler, view, layout));
}

// The swap-chain image at imageIndex must already hold the finished scene in
// SHADER_READ_ONLY_OPTIMAL, because its source set names that layout. If the targets are not built
// for that index, nothing is recorded.
void HelloTriangleApplication::recordBackdropBlurPass(VkCommandBuffer cmd, uint32_t imageIndex) {
    if (imageIndex >= post.blurFramebuffers.size() || imageIndex >= post.blurSourceSets.size()) return;
    beginPostPass(cmd, post.blurRenderPass, post.blurFramebuffers[imageIndex], post.blurExtent);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, post.blurPipeline);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, post.blurPipelineLayout, 0, 1, &post.blurSourceSets[imageIndex],
                            0, nullptr);
    // The texel size is that of the full-size source, not the blur target; 1920 wide gives about
    // 0.00052. The max(1, …) keeps a zero-sized extent from dividing by zero.
    const float texel[2] = {1.0f / float(std::max(1u, swapChainExtent.width)),
                            1.0f / float(std::max(1u, swapChainExtent.height))};
    vkCmdPushConstants(cmd, post.blurPipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof texel, texel);
    // Three vertices and no vertex buffer are bound here, so the vertex shader alone decides the
    // covered area.
    vkCmdDraw(cmd, 3, 1, 0, 0);
    vkCmdEndRenderPass(cmd);
    // Hands the blur image over to the backdrop draws that sample it later in the frame.
    if (imageIndex < post.blurImages.size() && post.blurImages[imageIndex]) toShaderRead(cmd, post.blurImages[imageIndex]);
}

// This is a UI draw callback, so it reaches the application only through the BackdropRect in the
// command's user data. It records straight into the command buffer currently being recorded, and
// does nothing when no recording is open.
void HelloTriangleApplication::drawWindowBackdrop(const ImDrawList*, const ImDrawCmd* command) {
    const auto* rect = command ? static_cast<const BackdropRect*>(command->UserCallbackData) : nullptr;
    if (!rect || !rect->app) return;
    HelloTriangleApplication& self = *rect->app;
    VkCommandBuffer cmd = self.frameControl.recording;
    if (!cmd || !self.post.backdropPipeline) return;
    // The whole frame, whatever the window's clip rectangle: the backdrop is never cut.
    setWholeViewport(cmd, self.swapChainExtent);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, self.post.backdropPipeline);
    // The image index selects the blur image that recordBackdropBlurPass wrote for this same
    // swap-chain image.
    const uint32_t image = self.frameControl.imageIndex;
    if (image >= self.post.windowBackdropSets.size() || !self.post.windowBackdropSets[image]) return;
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, self.post.backdropPipelineLayout, 0, 1,
                            &self.post.windowBackdropSets[image], 0, nullptr);
    // The rectangle comes in UI pixels; the shader works in framebuffer pixels.
    const ImVec2 scale = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplayFramebufferScale : ImVec2(1.0f, 1.0f);
    const float sx = scale.x > 0.0f ? scale.x : 1.0f;
    const float sy = scale.y > 0.0f ? scale.y : 1.0f;
    const BackdropPush push{rect->minX * sx,
                            rect->minY * sy,
                            (rect->maxX - rect->minX) * sx,
                            (rect->maxY - rect->minY) * sy,
                            float(self.swapChainExtent.width),
                            float(self.swapChainExtent.height),
                            rect->rounding * sx,
                            0.55f};
    // Both stages receive the block, so the vertex stage can place the window's quad from the
    // pushed rectangle.
    vkCmdPushConstants(cmd, self.post.backdropPipelineLayout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                       sizeof push, &push);
    // Four vertices and no vertex buffer are bound: the quad comes from the vertex index and the
    // push block.
    vkCmdDraw(cmd, 4, 1, 0, 0);
}

void HelloTriangleApplication::recordHeatShimmerPass(VkCommandBuffer cmd, uint32_t imageIndex) {
    // The flag is cleared first, so every early return leaves the UI with nothing to composite
    // instead of last frame's shimmer.
    post.shimmerVisible = false;
    if (imageIndex >= post.shimmerFramebuffers.size() || imageIndex >= post.blurSourceSets.size()) return;
    if (!heliState || !settings || !cameraState || !post.shimmerPipeline) return;
    // Without flight parameters, a world scale of 4 is used.
    const float worldScale = flightParams ? flightParams->worldScale : 4.0f;
    PlumeSegment plume;
    // No plume segment this frame means no pass and no shimmer.
    if (!exhaustPlumeSegment(*heliState, *settings, activeGraphics, worldScale, plume)) return;
    float rect[4];
    HeatShimmerPush push;
    if (!placeHeatShimmer(plume, cameraState->view, cameraState->projection, float(swapChainExtent.width),
                          float(swapChainExtent.height), worldScale, heliState->rotorLoad, rect, push))
        return;

    const auto now = std::chrono::steady_clock::now();
    // The clock starts on the first shimmer frame. The steady clock does not jump when the wall
    // clock changes.
    if (!post.shimmerClockStarted) {
        post.shimmerClockStart = now;
        post.shimmerClockStarted = true;
    }
    push.time = std::chrono::duration<float>(now - post.shimmerClockStart).count();

    // A part of the target smaller than the whole is drawn one texel wider and taller than the
    // rectangle maps onto, so the UI's filtered edge never reads a texel this pass left unwritten.
    const glm::uvec2 drawn = shimmerDrawSize(rect[2] - rect[0], rect[3] - rect[1], gpuChoice.cpuDevice);
    const VkExtent2D extent{std::min(kShimmerTargetSize, drawn.x + 1), std::min(kShimmerTargetSize, drawn.y + 1)};
    // The pushed rectangle is stretched by the same ratio as the extra texel. Example: rect[0]
    // 0.3, rect[2] 0.5 and drawn.x 200 give extent 201 and a new rect[2] of 0.3 + 0.2 × 201 / 200
    // = 0.501. When drawn reaches the full 512, the ratio is 1.
    push.rect[2] = push.rect[0] + (push.rect[2] - push.rect[0]) * float(extent.width) / float(drawn.x);
    push.rect[3] = push.rect[1] + (push.rect[3] - push.rect[1]) * float(extent.height) / float(drawn.y);
    beginPostPass(cmd, post.blurRenderPass, post.shimmerFramebuffers[imageIndex], extent);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, post.shimmerPipeline);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, post.shimmerPipelineLayout, 0, 1,
                            &post.blurSourceSets[imageIndex], 0, nullptr);
    vkCmdPushConstants(cmd, post.shimmerPipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof push, &push);
    vkCmdDraw(cmd, 3, 1, 0, 0);
    vkCmdEndRenderPass(cmd);
    // Hands the shimmer image over to the UI that samples it.
    toShaderRead(cmd, post.shimmerImages[imageIndex]);

    for (int i = 0; i < 4; ++i) post.shimmerRect[i] = rect[i];
    // The UV limit covers only the drawn texels, not the extra row and column. For example, 200 /
    // 512 is about 0.39.
    post.shimmerUvMax[0] = float(drawn.x) / float(kShimmerTargetSize);
    post.shimmerUvMax[1] = float(drawn.y) / float(kShimmerTargetSize);
    post.shimmerVisible = true;
}

// Draws onto the UI's background list, so it must run inside a UI frame. The clamp limits dt to
// 0.1 s, so after a stall the eased level moves no further than 0.1 s would allow.
void HelloTriangleApplication::drawSunGlare() {
    if (!settings || !cameraState || !ImGui::GetCurrentContext()) return;
    const ImGuiIO& io = ImGui::GetIO();
    const float dt = std::min(0.1f, std::max(0.0f, io.DeltaTime));
    const glm::vec3 sunDir = settings->airfieldSettings.sunDir;
    const SunGlareAim aim = sunGlareAim(sunDir, cameraState->view);
    post.sunGlareLevel = easeSunGlare(post.sunGlareLevel, aim.target, dt);
    const float v = aim.visibility;
    // The level has already been eased this frame, so it keeps fading even on frames that draw
    // nothing.
    if (post.sunGlareLevel < 0.004f && v < 0.004f) return;

    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const ImVec2 display = io.DisplaySize;
    // The dimming follows the eased level, while the veil and the glare follow this frame's
    // visibility directly.
    if (post.sunGlareLevel > 0.004f)
        draw->AddRectFilled(ImVec2(0, 0), display, IM_COL32(0, 0, 0, sunGlareDimAlpha(post.sunGlareLevel)));
    if (v < 0.004f) return;
    // Alpha grows linearly with visibility: v = 1 gives 70 and v = 0.5 gives 35.
    draw->AddRectFilled(ImVec2(0, 0), display, IM_COL32(255, 244, 225, int(70.0f * v)));

    glm::vec2 sun;
    const glm::vec3 toSun = -sunDir / glm::length(sunDir);  // visible: sunDir is neither zero nor upwards
    // When the sun has no screen point, the dimming and veil drawn above still stay.
    if (!sunScreenPoint(cameraState->projection, cameraState->view, toSun, glm::vec2(display.x, display.y), sun))
        return;
    // The diagonal of a 1920 × 1080 display is about 2203.
    const float diagonal = std::sqrt(display.x * display.x + display.y * display.y);
    static thread_local SunGlareMesh mesh;  // reused: a few hundred vertices every glaring frame
    buildSunGlareMesh(sun, diagonal, v, float(ImGui::GetTime()), mesh);

    // Every vertex samples the font atlas's white texel, so only the vertex colours show.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    draw->PrimReserve(int(mesh.indices.size()), int(mesh.positions.size()));
    // PrimReserve does not move _VtxCurrentIdx, so base is the index of the first vertex written
    // below. The mesh's indices count from 0 and are shifted by base.
    const ImDrawIdx base = static_cast<ImDrawIdx>(draw->_VtxCurrentIdx);
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        draw->PrimWriteVtx(ImVec2(mesh.positions[i].x, mesh.positions[i].y), white, mesh.colours[i]);
    for (uint16_t index : mesh.indices) draw->PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
}
