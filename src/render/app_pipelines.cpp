// Members of the application class (HelloTriangleApplication.h): pipeline building. Shader files are
// ".//shaders/Compiled/<name>.vspv" and ".fspv"; modules live only until their pipeline exists.
#include "render/HelloTriangleApplication.h"
#include "render/spirv_inputs.h"

namespace {

// What the builders below differ in; everything else is common (fill, line width 1, no depth clamp,
// no discard, no sample shading, no stencil, logic op off, subpass 0, no cache, no base pipeline).
enum class VertexInput { None, Model, Particle, Gimbal, Skybox };
enum class Blend { Off, Alpha, AlphaKeepDestination };

struct PipelineRecipe {
    std::string vertexShader;
    std::string fragmentShader;  // empty: depth only, one stage
    const VkSpecializationInfo* fragmentSpecialization = nullptr;
    VertexInput input = VertexInput::None;
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkCullModeFlags cull = VK_CULL_MODE_NONE;
    VkFrontFace frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    bool depthBias = false;
    bool depthState = true;  // false: no depth-stencil state at all
    bool depthTest = false;
    bool depthWrite = false;
    VkCompareOp depthCompare = VK_COMPARE_OP_LESS;
    bool colourState = true;  // false: no colour blend state (depth-only passes)
    Blend blend = Blend::Off;
    VkColorComponentFlags writeMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                                      VK_COLOR_COMPONENT_A_BIT;
    uint32_t fixedViewport = 0;  // 0: viewport and scissor dynamic; else a fixed square of this side
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    const char* failure = "failed to create graphics pipeline!";
};

constexpr VkColorComponentFlags kRgb = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT;

std::string shaderPath(const std::string& name, const char* extension) {
    return std::string(kShaderFolder) + name + extension;
}

void describeVertexInput(VertexInput input, VkVertexInputBindingDescription& binding,
                         std::vector<VkVertexInputAttributeDescription>& attributes) {
    binding = {0, 0, VK_VERTEX_INPUT_RATE_VERTEX};
    attributes.clear();
    switch (input) {
    case VertexInput::None:
        return;
    case VertexInput::Model:  // ModelVertex
        binding.stride = 36;
        attributes = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                      {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
                      {2, 0, VK_FORMAT_R32G32_SFLOAT, 24},
                      {3, 0, VK_FORMAT_R8_UINT, 32}};
        return;
    case VertexInput::Particle:  // ParticleVertex
        binding.stride = 32;
        attributes = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                      {1, 0, VK_FORMAT_R32G32_SFLOAT, 12},
                      {2, 0, VK_FORMAT_R32_SFLOAT, 20},
                      {3, 0, VK_FORMAT_R32_SFLOAT, 24},
                      {4, 0, VK_FORMAT_R32_SFLOAT, 28}};
        return;
    case VertexInput::Gimbal:  // GimbalVertex
        binding.stride = 40;
        attributes = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                      {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
                      {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 24}};
        return;
    case VertexInput::Skybox:  // three floats per corner
        binding.stride = 12;
        attributes = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0}};
        return;
    }
}

// A pipeline layout of the given set layouts and one push-constant range at offset 0 (none for 0 bytes).
VkPipelineLayout makePipelineLayout(VkDevice device, const std::vector<VkDescriptorSetLayout>& sets,
                                    uint32_t pushBytes, VkShaderStageFlags pushStages, const char* failure) {
    const VkPushConstantRange push{pushStages, 0, pushBytes};
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = static_cast<uint32_t>(sets.size());
    info.pSetLayouts = sets.empty() ? nullptr : sets.data();
    info.pushConstantRangeCount = pushBytes > 0 ? 1 : 0;
    info.pPushConstantRanges = pushBytes > 0 ? &push : nullptr;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    vkCheck(vkCreatePipelineLayout(device, &info, nullptr, &layout), "vkCreatePipelineLayout", failure);
    return layout;
}

VkPipeline buildPipeline(HelloTriangleApplication& app, const PipelineRecipe& r) {
    const VkDevice device = app.device;
    std::vector<VkShaderModule> modules;
    auto destroyModules = [&] {
        for (VkShaderModule m : modules) vkDestroyShaderModule(device, m, nullptr);
    };
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::set<uint32_t> consumed;
    try {
        const std::vector<unsigned char> vertexCode = app.readShaderFile(shaderPath(r.vertexShader, ".vspv"));
        consumed = spirvInputLocations(vertexCode);
        modules.push_back(app.createShaderModule(vertexCode));
        if (!r.fragmentShader.empty())
            modules.push_back(app.createShaderModule(app.readShaderFile(shaderPath(r.fragmentShader, ".fspv"))));
    } catch (...) {
        destroyModules();
        throw;
    }
    for (size_t i = 0; i < modules.size(); ++i) {
        VkPipelineShaderStageCreateInfo stage{};
        stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stage.stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stage.module = modules[i];
        stage.pName = "main";
        if (i == 1) stage.pSpecializationInfo = r.fragmentSpecialization;
        stages.push_back(stage);
    }

    VkVertexInputBindingDescription binding{};
    std::vector<VkVertexInputAttributeDescription> attributes;
    describeVertexInput(r.input, binding, attributes);
    // Only the attributes the vertex shader reads (the layout's stride stays).
    std::vector<VkVertexInputAttributeDescription> used;
    for (const VkVertexInputAttributeDescription& a : attributes)
        if (consumed.count(a.location)) used.push_back(a);
    attributes = used;
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    if (r.input != VertexInput::None && !attributes.empty()) {
        vertexInput.vertexBindingDescriptionCount = 1;
        vertexInput.pVertexBindingDescriptions = &binding;
        vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
        vertexInput.pVertexAttributeDescriptions = attributes.data();
    }
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = r.topology;

    const float side = float(r.fixedViewport);
    const VkViewport fixedViewport{0.0f, 0.0f, side, side, 0.0f, 1.0f};
    const VkRect2D fixedScissor{{0, 0}, {r.fixedViewport, r.fixedViewport}};
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    if (r.fixedViewport > 0) {
        viewport.pViewports = &fixedViewport;
        viewport.pScissors = &fixedScissor;
    }

    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.lineWidth = 1.0f;
    raster.cullMode = r.cull;
    raster.frontFace = r.frontFace;
    if (r.depthBias) {
        raster.depthBiasEnable = VK_TRUE;
        raster.depthBiasConstantFactor = 1.25f;
        raster.depthBiasSlopeFactor = 1.75f;
        raster.depthBiasClamp = 0.0f;
    }
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = r.samples;
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = r.depthTest ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = r.depthWrite ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = r.depthCompare;

    VkPipelineColorBlendAttachmentState blendAttachment{};
    blendAttachment.colorWriteMask = r.writeMask;
    if (r.blend != Blend::Off) {
        blendAttachment.blendEnable = VK_TRUE;
        blendAttachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        blendAttachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        blendAttachment.colorBlendOp = VK_BLEND_OP_ADD;
        blendAttachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        blendAttachment.dstAlphaBlendFactor =
            r.blend == Blend::Alpha ? VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA : VK_BLEND_FACTOR_ZERO;
        blendAttachment.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &blendAttachment;

    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = r.depthState ? &depth : nullptr;
    info.pColorBlendState = r.colourState ? &blend : nullptr;
    info.pDynamicState = r.fixedViewport > 0 ? nullptr : &dynamic;
    info.layout = r.layout;
    info.renderPass = r.renderPass;
    info.subpass = 0;
    VkPipeline pipeline = VK_NULL_HANDLE;
    const VkResult result = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
    destroyModules();
    vkCheck(result, "vkCreateGraphicsPipelines", r.failure);
    return pipeline;
}

// Plain shader files with simple lighting, the "_pc" ones with detailed lighting.
bool detailedLighting() { return !activeGraphics.simpleLighting; }

}  // namespace

// The loading screen: no vertex input (four strip corners from the vertex index), no culling,
// no depth test or write, no blending, RGB written; 28 bytes of push constants for the vertex
// stage {window width, height, rectangle x, y, width, height, progress}.
void HelloTriangleApplication::createIntroPipeline() {
    introPipelineLayout = makePipelineLayout(device, {introDescriptorSetLayout}, 28, VK_SHADER_STAGE_VERTEX_BIT,
                                             "failed to create pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = r.fragmentShader = "ui";
    r.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    r.writeMask = kRgb;
    r.samples = msaaSamples;
    r.renderPass = renderPass;
    r.layout = introPipelineLayout;
    introPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createModelPipelines(bool reflection) {
    PipelineRecipe r;
    if (detailedLighting()) {
        r.vertexShader = reflection ? "model_refl" : "model_pc";
        r.fragmentShader = "model_pc";
    } else {
        r.vertexShader = reflection ? "model_refl_rpi" : "model";
        r.fragmentShader = "model";
    }
    r.fragmentSpecialization = modelTextureSpecialization();  // the texture array's size
    r.input = VertexInput::Model;
    r.cull = VK_CULL_MODE_BACK_BIT;
    r.frontFace = reflection ? VK_FRONT_FACE_CLOCKWISE : VK_FRONT_FACE_COUNTER_CLOCKWISE;
    r.depthTest = r.depthWrite = true;
    r.writeMask = kRgb;
    r.samples = reflection ? VK_SAMPLE_COUNT_1_BIT : msaaSamples;
    r.renderPass = reflection ? waterReflectionRenderPass : renderPass;
    if (!reflection) {
        modelPipelineLayout = makePipelineLayout(device, {sceneDescriptorSetLayout, modelTextureSetLayout}, 28,
                                                 VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                                                 "failed to create pipeline layout!");
    }
    r.layout = modelPipelineLayout;
    (reflection ? modelReflectionPipeline : modelPipeline) = buildPipeline(*this, r);
}

void HelloTriangleApplication::createRotorPipeline(bool reflection) {
    PipelineRecipe r;
    if (detailedLighting()) {
        r.vertexShader = reflection ? "rotor_refl" : "rotor_pc";
        r.fragmentShader = "rotor_pc";
    } else {
        r.vertexShader = reflection ? "rotor_refl_rpi" : "rotor";
        r.fragmentShader = "rotor";
    }
    r.fragmentSpecialization = modelTextureSpecialization();
    r.input = VertexInput::Model;
    r.depthTest = true;
    r.blend = Blend::Alpha;
    r.samples = reflection ? VK_SAMPLE_COUNT_1_BIT : msaaSamples;
    r.renderPass = reflection ? waterReflectionRenderPass : renderPass;
    r.layout = modelPipelineLayout;
    r.failure = "failed to create rotor pipeline!";
    (reflection ? rotorReflectionPipeline : rotorPipeline) = buildPipeline(*this, r);
}

void HelloTriangleApplication::createSkyboxPipelines() {
    PipelineRecipe r;
    r.vertexShader = "skybox";
    const bool sunBloom = settings && settings->airfieldSettings.sunBloom;
    r.fragmentShader = sunBloom && detailedLighting() ? "skybox_pc" : "skybox";
    r.input = VertexInput::Skybox;
    r.cull = VK_CULL_MODE_BACK_BIT;
    r.writeMask = kRgb;
    r.samples = msaaSamples;
    r.renderPass = renderPass;
    r.layout = modelPipelineLayout;
    r.failure = "failed to create skybox pipeline!";
    skyboxPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createShadowPipeline() {
    shadowPipelineLayout = makePipelineLayout(device, {sceneDescriptorSetLayout, modelTextureSetLayout}, 0, 0,
                                              "failed to create shadow pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = "shadow_depth";
    r.input = VertexInput::Model;
    r.cull = VK_CULL_MODE_BACK_BIT;
    r.frontFace = VK_FRONT_FACE_CLOCKWISE;
    r.depthBias = true;
    r.depthTest = r.depthWrite = true;
    r.colourState = false;
    r.fixedViewport = activeGraphics.shadowQuality;
    r.renderPass = shadowRenderPass;
    r.layout = shadowPipelineLayout;
    r.failure = "failed to create shadow graphics pipeline!";
    shadowPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createShadowRotorPipeline() {
    PipelineRecipe r;
    r.vertexShader = "shadow_rotor";
    r.fragmentShader = "shadow_rotor";
    r.input = VertexInput::Model;
    r.frontFace = VK_FRONT_FACE_CLOCKWISE;
    r.depthBias = true;
    r.depthTest = r.depthWrite = true;
    r.colourState = false;
    r.fixedViewport = activeGraphics.shadowQuality;
    r.renderPass = shadowRenderPass;
    r.layout = shadowPipelineLayout;
    r.failure = "failed to create shadow rotor pipeline!";
    shadowRotorPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createDustPipeline() {
    dustPipelineLayout = makePipelineLayout(device, {}, 64, VK_SHADER_STAGE_VERTEX_BIT,
                                            "failed to create dust pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = r.fragmentShader = "dust";
    r.input = VertexInput::Particle;
    r.depthTest = true;
    r.blend = Blend::Alpha;
    r.samples = msaaSamples;
    r.renderPass = renderPass;
    r.layout = dustPipelineLayout;
    r.failure = "failed to create dust pipeline!";
    dustPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createPlumeMaskPipeline() {
    plumeMaskPipelineLayout = makePipelineLayout(device, {}, 64, VK_SHADER_STAGE_VERTEX_BIT,
                                                 "failed to create plume mask pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = r.fragmentShader = "plume_mask";
    r.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    r.depthTest = true;
    r.depthCompare = VK_COMPARE_OP_LESS_OR_EQUAL;
    r.writeMask = VK_COLOR_COMPONENT_A_BIT;
    r.samples = msaaSamples;
    r.renderPass = renderPass;
    r.layout = plumeMaskPipelineLayout;
    r.failure = "failed to create plume mask pipeline!";
    plumeMaskPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createGimbalPipeline() {
    gimbalPipelineLayout = makePipelineLayout(device, {}, 96, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                                              "failed to create gimbal pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = r.fragmentShader = "gimbal";
    r.input = VertexInput::Gimbal;
    r.cull = VK_CULL_MODE_BACK_BIT;
    r.depthTest = r.depthWrite = true;
    r.samples = msaaSamples;
    r.renderPass = renderPass;
    r.layout = gimbalPipelineLayout;
    r.failure = "failed to create gimbal pipeline!";
    gimbalPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createBlurPipeline() {
    blurPipelineLayout = makePipelineLayout(device, {blurDescriptorSetLayout}, 8, VK_SHADER_STAGE_FRAGMENT_BIT,
                                            "failed to create blur pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = r.fragmentShader = "blur";
    r.depthState = false;
    r.renderPass = blurRenderPass;
    r.layout = blurPipelineLayout;
    r.failure = "failed to create blur pipeline!";
    blurPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createShimmerPipeline() {
    shimmerPipelineLayout = makePipelineLayout(device, {blurDescriptorSetLayout}, 64, VK_SHADER_STAGE_FRAGMENT_BIT,
                                               "failed to create shimmer pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = "blur";
    r.fragmentShader = "shimmer";
    r.depthState = false;
    r.renderPass = blurRenderPass;
    r.layout = shimmerPipelineLayout;
    r.failure = "failed to create shimmer pipeline!";
    shimmerPipeline = buildPipeline(*this, r);
}

void HelloTriangleApplication::createBackdropPipeline() {
    backdropPipelineLayout =
        makePipelineLayout(device, {blurDescriptorSetLayout}, 32, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                           "failed to create window backdrop pipeline layout!");
    PipelineRecipe r;
    r.vertexShader = r.fragmentShader = "backdrop";
    r.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    r.depthState = false;
    r.blend = Blend::AlphaKeepDestination;
    r.renderPass = uiRenderPass;
    r.layout = backdropPipelineLayout;
    r.failure = "failed to create window backdrop pipeline!";
    backdropPipeline = buildPipeline(*this, r);
}
