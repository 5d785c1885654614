/*
 * Turns a PipelineRecipe into a Vulkan graphics pipeline and builds the pipeline layouts that
 * recipes name. buildPipeline makes shader modules from the recipe's SPIR-V, trims the vertex
 * input to the locations the vertex shader declares, fills each fixed-function state from the
 * recipe and destroys the modules again whether creation succeeds or not. Viewport and scissor are
 * dynamic unless the recipe gives a fixed square size. Failures come out as exceptions through
 * vkCheck, carrying the recipe's failure text.
 */
#include "render/pipeline_builder.h"

#include <set>

#include "render/spirv_inputs.h"
#include "render/vk_check.h"
#include "render/vk_helpers.h"

namespace {

// The recipe's vertex layout cut down to what the vertex shader reads.
void usedVertexInput(const PipelineRecipe& r, std::vector<VkVertexInputBindingDescription>& bindings,
                     std::vector<VkVertexInputAttributeDescription>& attributes) {
    // Attributes at locations the vertex shader never reads are dropped, then each binding no kept
    // attribute uses; e.g. position (0) and normal (1) in binding 0 plus colour (2) in binding 1,
    // with a shader reading only location 0, keeps binding 0 and its position attribute alone.
    const std::set<uint32_t> consumed = spirvInputLocations(r.vertexCode);
    std::set<uint32_t> usedBindings;
    for (const VkVertexInputAttributeDescription& a : r.attributes) {
        if (!consumed.count(a.location)) continue;
        attributes.push_back(a);
        usedBindings.insert(a.binding);
    }
    for (const VkVertexInputBindingDescription& b : r.bindings)
        if (usedBindings.count(b.binding)) bindings.push_back(b);
}

// Off leaves blending disabled but still applies the write mask. Otherwise colour is source-over
// by source alpha, and alpha either accumulates as src + dst x (1 - srcA) for Blend::Alpha or, for
// any other mode, is replaced by the source alpha since the destination factor is zero.
VkPipelineColorBlendAttachmentState blendAttachment(Blend blend, VkColorComponentFlags writeMask) {
    VkPipelineColorBlendAttachmentState a{};
    a.colorWriteMask = writeMask;
    if (blend == Blend::Off) return a;
    a.blendEnable = VK_TRUE;
    a.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    a.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    a.colorBlendOp = VK_BLEND_OP_ADD;
    a.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    a.dstAlphaBlendFactor = blend == Blend::Alpha ? VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA : VK_BLEND_FACTOR_ZERO;
    a.alphaBlendOp = VK_BLEND_OP_ADD;
    return a;
}

}  // namespace

VkPipelineLayout makePipelineLayout(VkDevice device, const std::vector<VkDescriptorSetLayout>& sets,
                                    uint32_t pushBytes, VkShaderStageFlags pushStages, const char* failure) {
    // The range always starts at offset 0; with pushBytes 0 it is built but not passed, since
    // Vulkan does not accept a push-constant range of size 0.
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

VkPipeline buildPipeline(VkDevice device, const PipelineRecipe& r) {
    std::vector<VkShaderModule> modules;
    auto destroyModules = [&] {
        for (VkShaderModule m : modules) vkDestroyShaderModule(device, m, nullptr);
    };
    // If the fragment module fails, the vertex module already made is destroyed before the
    // exception is rethrown, so neither leaks.
    try {
        modules.push_back(makeShaderModule(device, r.vertexCode, "failed to create shader module!"));
        if (!r.fragmentCode.empty())
            modules.push_back(makeShaderModule(device, r.fragmentCode, "failed to create shader module!"));
    } catch (...) {
        destroyModules();
        throw;
    }
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    for (size_t i = 0; i < modules.size(); ++i) {
        VkPipelineShaderStageCreateInfo stage{};
        stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        // Modules sit in push order, so index 0 is the vertex stage and index 1, present only when
        // fragmentCode is non-empty, the fragment stage; a recipe without fragment code gives a
        // vertex-only pipeline.
        stage.stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stage.module = modules[i];
        stage.pName = "main";
        stage.pSpecializationInfo = i == 0 ? r.vertexSpecialization : r.fragmentSpecialization;
        stages.push_back(stage);
    }

    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    usedVertexInput(r, bindings, attributes);
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.empty() ? nullptr : bindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.empty() ? nullptr : attributes.data();
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = r.topology;

    // fixedViewport is a side in pixels: e.g. 2048 bakes a 2048 x 2048 viewport over depth 0..1
    // and a matching scissor. At 0 both counts stay 1 with null pointers and the values come from
    // dynamic state at record time. The structs are declared outside the if so the pointers stay
    // valid until the create call.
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
    // Depth bias is enabled only when the recipe carries one; its clamp stays 0.
    if (r.depthBias) {
        raster.depthBiasEnable = VK_TRUE;
        raster.depthBiasConstantFactor = r.depthBias->constant;
        raster.depthBiasSlopeFactor = r.depthBias->slope;
    }
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = r.samples;
    multisample.alphaToCoverageEnable = r.alphaToCoverage ? VK_TRUE : VK_FALSE;
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = r.depthTest ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = r.depthWrite ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = r.depthCompare;

    const VkPipelineColorBlendAttachmentState attachment = blendAttachment(r.blend, r.writeMask);
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;

    // Passed only without a fixed viewport; the array lives in this scope so it outlasts the
    // create call.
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
    // A recipe may leave out depth or colour state entirely, which Vulkan allows only for a
    // subpass without that kind of attachment.
    info.pDepthStencilState = r.depthState ? &depth : nullptr;
    info.pColorBlendState = r.colourState ? &blend : nullptr;
    info.pDynamicState = r.fixedViewport > 0 ? nullptr : &dynamic;
    info.layout = r.layout;
    info.renderPass = r.renderPass;
    info.subpass = r.subpass;
    VkPipeline pipeline = VK_NULL_HANDLE;
    const VkResult result = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
    // Modules are destroyed before the result is checked, so a failed creation releases them too;
    // a created pipeline no longer needs them.
    destroyModules();
    vkCheck(result, "vkCreateGraphicsPipelines", r.failure.c_str());
    return pipeline;
}
