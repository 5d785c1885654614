#pragma once
// One graphics pipeline as buildPipeline (pipeline_builder.h) reads it, filled with designated
// initialisers. What no field names is common to every pipeline: filled polygons, line width 1, no
// depth clamp or discard, no sample shading, no stencil, logic op off, one colour attachment at
// most, entry points "main", no cache and no base pipeline.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

// Colour blending of the one attachment.
enum class Blend {
    Off,
    Alpha,                 // straight alpha over the destination; alpha gathers coverage
    AlphaKeepDestination,  // straight alpha over the destination; the destination's alpha stays
};

// Depth bias factors of a pass that writes depth (shadow maps, the water over the ground).
struct DepthBias {
    float constant = 0.0f;
    float slope = 0.0f;
};

inline constexpr VkColorComponentFlags kWriteRgb =
    VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT;
inline constexpr VkColorComponentFlags kWriteRgba = kWriteRgb | VK_COLOR_COMPONENT_A_BIT;

struct PipelineRecipe {
    std::vector<unsigned char> vertexCode{};    // SPIR-V
    std::vector<unsigned char> fragmentCode{};  // SPIR-V; empty: depth only, one stage
    const VkSpecializationInfo* vertexSpecialization = nullptr;
    const VkSpecializationInfo* fragmentSpecialization = nullptr;
    // Vertex layout; only the attributes the vertex shader reads are fed, and only the bindings they use.
    std::vector<VkVertexInputBindingDescription> bindings{};
    std::vector<VkVertexInputAttributeDescription> attributes{};
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkCullModeFlags cull = VK_CULL_MODE_NONE;
    VkFrontFace frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    std::optional<DepthBias> depthBias{};  // none: bias off
    bool depthState = true;              // false: no depth-stencil state at all (passes without depth)
    bool depthTest = false;
    bool depthWrite = false;
    VkCompareOp depthCompare = VK_COMPARE_OP_LESS;
    bool colourState = true;             // false: no colour blend state (depth-only passes)
    Blend blend = Blend::Off;
    VkColorComponentFlags writeMask = kWriteRgba;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    bool alphaToCoverage = false;
    uint32_t fixedViewport = 0;          // 0: viewport and scissor dynamic; else a fixed square of this side (pixels)
    VkRenderPass renderPass = VK_NULL_HANDLE;
    uint32_t subpass = 0;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::string failure = "failed to create graphics pipeline!";  // the exception's text
};
