// Members of the application class (HelloTriangleApplication.h): pipeline building. Shader files are
// ".//shaders/Compiled/<name>.vspv" and ".fspv"; modules live only until their pipeline exists.
#include "render/HelloTriangleApplication.h"
#include "render/pipeline_builder.h"
#include "scene/DiscPushConstants.h"

namespace {

// The vertex layouts of the scene's pipelines (one binding each).
const std::vector<VkVertexInputBindingDescription> kModelBindings = {{0, 36, VK_VERTEX_INPUT_RATE_VERTEX}};
// Offsets 0, 12, 24 and 32 hold 12 + 12 + 8 + 1 = 33 bytes, so the 36-byte stride leaves three
// unused bytes after the one-byte location 3; the offsets must match how the model vertex buffers
// are written.
const std::vector<VkVertexInputAttributeDescription> kModelAttributes = {  // ModelVertex
    {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
    {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
    {2, 0, VK_FORMAT_R32G32_SFLOAT, 24},
    {3, 0, VK_FORMAT_R8_UINT, 32}};
// Stride 32: five attributes of 12 + 8 + 4 + 4 + 4 bytes fill it with no gap.
const std::vector<VkVertexInputBindingDescription> kParticleBindings = {{0, 32, VK_VERTEX_INPUT_RATE_VERTEX}};
const std::vector<VkVertexInputAttributeDescription> kParticleAttributes = {  // ParticleVertex
    {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
    {1, 0, VK_FORMAT_R32G32_SFLOAT, 12},
    {2, 0, VK_FORMAT_R32_SFLOAT, 20},
    {3, 0, VK_FORMAT_R32_SFLOAT, 24},
    {4, 0, VK_FORMAT_R32_SFLOAT, 28}};
// Stride 40 = 12 + 12 + 16, the last a four-float attribute at offset 24.
const std::vector<VkVertexInputBindingDescription> kGimbalBindings = {{0, 40, VK_VERTEX_INPUT_RATE_VERTEX}};
const std::vector<VkVertexInputAttributeDescription> kGimbalAttributes = {  // GimbalVertex
    {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
    {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
    {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 24}};
// One location-0 attribute fills the whole 12-byte stride.
const std::vector<VkVertexInputBindingDescription> kSkyboxBindings = {{0, 12, VK_VERTEX_INPUT_RATE_VERTEX}};
const std::vector<VkVertexInputAttributeDescription> kSkyboxAttributes = {  // three floats per corner
    {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0}};

// The sky box fragment shaders' one constant (SKY_FACES), an int32_t.
constexpr VkSpecializationMapEntry kSkyFacesConstant{0, 0, sizeof(int32_t)};

// The model pipeline layout's push range (the rotor discs' constants). The sky box's layout has the same
// range, so the scene set bound with either layout stays bound for the other.
constexpr uint32_t kModelPushBytes = sizeof(DiscPushConstants);

// The compiled vertex (".vspv") or fragment (".fspv") shader of a name.
std::vector<unsigned char> shader(HelloTriangleApplication& app, const std::string& name, const char* extension) {
    // Folder, name and extension are joined with no separator added: name "blur" with ".fspv"
    // reads kShaderFolder followed by "blur.fspv".
    return app.readShaderFile(std::string(kShaderFolder) + name + extension);
}

// The helicopter's shadow passes: depth only into the fixed-size shadow map, with the shadow bias.
PipelineRecipe shadowRecipe(std::vector<unsigned char> vertexCode, std::vector<unsigned char> fragmentCode,
                            VkCullModeFlags cull, VkRenderPass pass, VkPipelineLayout layout, const char* failure) {
    // Shared by both shadow pipelines: model vertex layout, clockwise front faces, depth test and
    // write on, colourState off, and the same two depth bias values. The code vectors are taken by
    // value and moved into the recipe.
    return {.vertexCode = std::move(vertexCode),
            .fragmentCode = std::move(fragmentCode),
            .bindings = kModelBindings,
            .attributes = kModelAttributes,
            .cull = cull,
            .frontFace = VK_FRONT_FACE_CLOCKWISE,
            .depthBias = DepthBias{1.25f, 1.75f},
            .depthTest = true,
            .depthWrite = true,
            .colourState = false,
            .fixedViewport = activeGraphics.shadowQuality,
            .renderPass = pass,
            .layout = layout,
            .failure = failure};
}

// Plain shader files with simple lighting, the "_pc" ones with detailed lighting.
bool detailedLighting() { return !activeGraphics.simpleLighting; }

}  // namespace

// The loading screen: no vertex input (four strip corners from the vertex index), no culling,
// no depth test or write, no blending, RGB written; 28 bytes of push constants for the vertex
// stage {window width, height, rectangle x, y, width, height, progress}.
void HelloTriangleApplication::createIntroPipeline() {
    // 28 bytes are the seven 4-byte values listed above; the only set is
    // intro.descriptorSetLayout.
    intro.pipelineLayout = makePipelineLayout(device, {intro.descriptorSetLayout}, 28, VK_SHADER_STAGE_VERTEX_BIT,
                                             "failed to create pipeline layout!");
    // Built against the main renderPass and its MSAA sample count, which must match the pass the
    // loading screen is drawn in.
    intro.pipeline = buildPipeline(device, {.vertexCode = shader(*this, "ui", ".vspv"),
                                           .fragmentCode = shader(*this, "ui", ".fspv"),
                                           .topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP,
                                           .writeMask = kWriteRgb,
                                           .samples = gpuChoice.msaaSamples,
                                           .renderPass = renderPass,
                                           .layout = intro.pipelineLayout});
}

// Vertex shader by case: detailed with reflection is model_refl, detailed alone model_pc,
// reflection alone model_refl_rpi, neither model; the fragment shader is model_pc or model
// whatever reflection is.
void HelloTriangleApplication::createModelPipelines(bool reflection) {
    const bool detailed = detailedLighting();
    const char* vertex =
        detailed ? (reflection ? "model_refl" : "model_pc") : (reflection ? "model_refl_rpi" : "model");
    // The layout is made only on the non-reflection call and reused by the reflection pipeline and
    // by createRotorPipeline, so createModelPipelines(false) must run first.
    if (!reflection) {
        modelPipelineLayout = makePipelineLayout(device, {sceneDescriptorSetLayout, modelTextures.setLayout},
                                                 kModelPushBytes,
                                                 VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                                                 "failed to create pipeline layout!");
    }
    (reflection ? modelReflectionPipeline : modelPipeline) = buildPipeline(
        device, {.vertexCode = shader(*this, vertex, ".vspv"),
                 .fragmentCode = shader(*this, detailed ? "model_pc" : "model", ".fspv"),
                 .fragmentSpecialization = modelTextureSpecialization(),  // the texture array's size
                 .bindings = kModelBindings,
                 .attributes = kModelAttributes,
                 .cull = VK_CULL_MODE_BACK_BIT,
                 .frontFace = reflection ? VK_FRONT_FACE_CLOCKWISE : VK_FRONT_FACE_COUNTER_CLOCKWISE,
                 .depthTest = true,
                 .depthWrite = true,
                 .writeMask = kWriteRgb,
                 .samples = reflection ? VK_SAMPLE_COUNT_1_BIT : gpuChoice.msaaSamples,
                 .renderPass = reflection ? waterReflectionRenderPass : renderPass,
                 .layout = modelPipelineLayout});
}

// Same shader choice table as the model pipelines with rotor names; alpha blending, depth test
// without the depth write the model recipe sets, and no cull mode given.
void HelloTriangleApplication::createRotorPipeline(bool reflection) {
    const bool detailed = detailedLighting();
    const char* vertex =
        detailed ? (reflection ? "rotor_refl" : "rotor_pc") : (reflection ? "rotor_refl_rpi" : "rotor");
    (reflection ? rotorReflectionPipeline : rotorPipeline) = buildPipeline(
        device, {.vertexCode = shader(*this, vertex, ".vspv"),
                 .fragmentCode = shader(*this, detailed ? "rotor_pc" : "rotor", ".fspv"),
                 .fragmentSpecialization = modelTextureSpecialization(),
                 .bindings = kModelBindings,
                 .attributes = kModelAttributes,
                 .depthTest = true,
                 .blend = Blend::Alpha,
                 .samples = reflection ? VK_SAMPLE_COUNT_1_BIT : gpuChoice.msaaSamples,
                 .renderPass = reflection ? waterReflectionRenderPass : renderPass,
                 .layout = modelPipelineLayout,
                 .failure = "failed to create rotor pipeline!"});
}

void HelloTriangleApplication::createSkyboxPipelines() {
    // A null settings pointer counts as sun bloom off; skybox_pc needs both sun bloom and detailed
    // lighting.
    const bool sunBloom = settings && settings->airfieldSettings.sunBloom;
    const char* fragment = sunBloom && detailedLighting() ? "skybox_pc" : "skybox";
    // The layout is made once and kept when the sky pipeline is rebuilt; only sky.pipeline is
    // assigned anew below.
    if (!sky.pipelineLayout) {
        sky.pipelineLayout = makePipelineLayout(device, {sceneDescriptorSetLayout, sky.facesSetLayout},
                                                kModelPushBytes,
                                                VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                                                "failed to create pipeline layout!");
    }
    // A CPU device reads the sky a face at a time: a cube read there costs about twice a flat one, over
    // every pixel the sky box covers.
    const int32_t faces = gpuChoice.cpuDevice ? 1 : 0;
    // One map entry and 4 bytes of data taken from faces; the local lives until buildPipeline
    // returns below.
    const VkSpecializationInfo facesSpecialization{1, &kSkyFacesConstant, sizeof faces, &faces};
    sky.pipeline =
        buildPipeline(device, {.vertexCode = shader(*this, "skybox", ".vspv"),
                               .fragmentCode = shader(*this, fragment, ".fspv"),
                               .fragmentSpecialization = &facesSpecialization,
                               .bindings = kSkyboxBindings,
                               .attributes = kSkyboxAttributes,
                               .cull = VK_CULL_MODE_BACK_BIT,
                               .writeMask = kWriteRgb,
                               .samples = gpuChoice.msaaSamples,
                               .renderPass = renderPass,
                               .layout = sky.pipelineLayout,
                               .failure = "failed to create skybox pipeline!"});
}

void HelloTriangleApplication::createShadowPipeline() {
    // Set 0 is the shadow set layout, set 1 the model texture layout, with no push constants.
    // createShadowRotorPipeline reuses this layout, so this method must run first.
    shadowMaps.pipelineLayout = makePipelineLayout(device, {shadowMaps.setLayout, modelTextures.setLayout}, 0, 0,
                                                   "failed to create shadow pipeline layout!");
    // The depth-only shadow pipeline gets empty fragment code, unlike the rotor one.
    shadowMaps.pipeline =
        buildPipeline(device, shadowRecipe(shader(*this, "shadow_depth", ".vspv"), {}, VK_CULL_MODE_BACK_BIT,
                                           shadowMaps.renderPass, shadowMaps.pipelineLayout,
                                           "failed to create shadow graphics pipeline!"));
}

void HelloTriangleApplication::createShadowRotorPipeline() {
    // VK_CULL_MODE_NONE so both faces of the discs write depth.
    shadowMaps.discPipeline = buildPipeline(
        device, shadowRecipe(shader(*this, "shadow_rotor", ".vspv"), shader(*this, "shadow_rotor", ".fspv"),
                             VK_CULL_MODE_NONE, shadowMaps.renderPass, shadowMaps.pipelineLayout,
                             "failed to create shadow rotor pipeline!"));
}

void HelloTriangleApplication::createDustPipeline() {
    // No descriptor sets; per-draw data arrives in 64 bytes of vertex-stage push constants.
    particles.pipelineLayout = makePipelineLayout(device, {}, 64, VK_SHADER_STAGE_VERTEX_BIT,
                                            "failed to create dust pipeline layout!");
    particles.pipeline = buildPipeline(device, {.vertexCode = shader(*this, "dust", ".vspv"),
                                          .fragmentCode = shader(*this, "dust", ".fspv"),
                                          .bindings = kParticleBindings,
                                          .attributes = kParticleAttributes,
                                          .depthTest = true,
                                          .blend = Blend::Alpha,
                                          .samples = gpuChoice.msaaSamples,
                                          .renderPass = renderPass,
                                          .layout = particles.pipelineLayout,
                                          .failure = "failed to create dust pipeline!"});
}

void HelloTriangleApplication::createPlumeMaskPipeline() {
    post.plumeMaskPipelineLayout = makePipelineLayout(device, {}, 64, VK_SHADER_STAGE_VERTEX_BIT,
                                                 "failed to create plume mask pipeline layout!");
    // Triangle strip without vertex input, depth tested with LESS_OR_EQUAL so fragments at exactly
    // the stored depth pass, no depth write set, and only alpha written, so the scene's RGB is
    // left as it is.
    post.plumeMaskPipeline = buildPipeline(device, {.vertexCode = shader(*this, "plume_mask", ".vspv"),
                                               .fragmentCode = shader(*this, "plume_mask", ".fspv"),
                                               .topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP,
                                               .depthTest = true,
                                               .depthCompare = VK_COMPARE_OP_LESS_OR_EQUAL,
                                               .writeMask = VK_COLOR_COMPONENT_A_BIT,
                                               .samples = gpuChoice.msaaSamples,
                                               .renderPass = renderPass,
                                               .layout = post.plumeMaskPipelineLayout,
                                               .failure = "failed to create plume mask pipeline!"});
}

void HelloTriangleApplication::createGimbalPipeline() {
    // 96 bytes of push constants seen by both stages, and no descriptor sets.
    gimbals.pipelineLayout = makePipelineLayout(device, {}, 96, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                                                "failed to create gimbal pipeline layout!");
    // Back-face culled with depth write on, unlike the blended dust and rotor pipelines.
    gimbals.pipeline = buildPipeline(device, {.vertexCode = shader(*this, "gimbal", ".vspv"),
                                              .fragmentCode = shader(*this, "gimbal", ".fspv"),
                                              .bindings = kGimbalBindings,
                                              .attributes = kGimbalAttributes,
                                              .cull = VK_CULL_MODE_BACK_BIT,
                                              .depthTest = true,
                                              .depthWrite = true,
                                              .samples = gpuChoice.msaaSamples,
                                              .renderPass = renderPass,
                                              .layout = gimbals.pipelineLayout,
                                              .failure = "failed to create gimbal pipeline!"});
}

void HelloTriangleApplication::createBlurPipeline() {
    // Set 0 is the blur set layout with its single sampled image; 8 bytes of fragment push
    // constants.
    post.blurPipelineLayout = makePipelineLayout(device, {post.blurDescriptorSetLayout}, 8, VK_SHADER_STAGE_FRAGMENT_BIT,
                                            "failed to create blur pipeline layout!");
    // No vertex input and depthState off; samples is not set here, unlike the scene pipelines that
    // use the MSAA count.
    post.blurPipeline = buildPipeline(device, {.vertexCode = shader(*this, "blur", ".vspv"),
                                          .fragmentCode = shader(*this, "blur", ".fspv"),
                                          .depthState = false,
                                          .renderPass = post.blurRenderPass,
                                          .layout = post.blurPipelineLayout,
                                          .failure = "failed to create blur pipeline!"});
}

void HelloTriangleApplication::createShimmerPipeline() {
    // Reuses the blur set layout, vertex shader and render pass, with its own fragment shader and
    // a 64-byte fragment push range.
    post.shimmerPipelineLayout = makePipelineLayout(device, {post.blurDescriptorSetLayout}, 64, VK_SHADER_STAGE_FRAGMENT_BIT,
                                               "failed to create shimmer pipeline layout!");
    post.shimmerPipeline = buildPipeline(device, {.vertexCode = shader(*this, "blur", ".vspv"),
                                             .fragmentCode = shader(*this, "shimmer", ".fspv"),
                                             .depthState = false,
                                             .renderPass = post.blurRenderPass,
                                             .layout = post.shimmerPipelineLayout,
                                             .failure = "failed to create shimmer pipeline!"});
}

void HelloTriangleApplication::createBackdropPipeline() {
    // 32 bytes shared by both stages over the blur set layout.
    post.backdropPipelineLayout =
        makePipelineLayout(device, {post.blurDescriptorSetLayout}, 32, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                           "failed to create window backdrop pipeline layout!");
    // Targets uiRenderPass, so createUiRenderPass must run first, as it does in initVulkan; drawn
    // as a strip with AlphaKeepDestination blending and no depth state.
    post.backdropPipeline = buildPipeline(device, {.vertexCode = shader(*this, "backdrop", ".vspv"),
                                              .fragmentCode = shader(*this, "backdrop", ".fspv"),
                                              .topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP,
                                              .depthState = false,
                                              .blend = Blend::AlphaKeepDestination,
                                              .renderPass = uiRenderPass,
                                              .layout = post.backdropPipelineLayout,
                                              .failure = "failed to create window backdrop pipeline!"});
}
