#pragma once
// The Vulkan helpers every part of the renderer shares (the application, the user-interface renderer,
// the generated airfield): memory, buffers, images, views, samplers, shader modules and one-shot
// command submission. They take the handles they need, name every failing call (vk_check.h) and
// throw std::runtime_error; on a throw nothing they made is kept and their outputs are null.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include <vulkan/vulkan.h>

#include "render/GpuDevice.h"
#include "render/ImageLevel.h"
#include "render/ImageDesc.h"
#include "render/LayoutTransition.h"
#include "render/OneShotQueue.h"
#include "render/SamplerDesc.h"

// Thrown by endOneShot when the wait failed: the submitted work may still run, so what it reads
// must not be freed.
struct OneShotStillRunning : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first memory type allowed by typeBits with every requested property; throws when none has.
uint32_t pickMemoryType(VkPhysicalDevice physicalDevice, uint32_t typeBits, VkMemoryPropertyFlags properties);
// An allocation of a suitable type for the requirements; throws `failure` when it cannot be had.
VkDeviceMemory allocateDeviceMemory(const GpuDevice& gpu, const VkMemoryRequirements& requirements,
                                    VkMemoryPropertyFlags properties, const char* failure);
// A buffer (exclusive sharing) bound to an allocation of its own, for buffers made while frames
// run: its memory is of the first type that has every property of the earliest preference an
// allowed type meets. Null on success (granted, when given, receives that type's properties); else
// makeBuffer's failure text, with the failing call named and nothing kept.
const char* tryMakeBuffer(const GpuDevice& gpu, VkDeviceSize size, VkBufferUsageFlags usage,
                          std::initializer_list<VkMemoryPropertyFlags> preferences, VkBuffer& buffer,
                          VkDeviceMemory& memory, VkMemoryPropertyFlags* granted = nullptr);
// A buffer (exclusive sharing) bound to an allocation of its own.
void makeBuffer(const GpuDevice& gpu, VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties,
                VkBuffer& buffer, VkDeviceMemory& memory);
// Destroys a buffer and frees (so unmaps) its memory; both null afterwards; null handles are skipped.
void freeBuffer(VkDevice device, VkBuffer& buffer, VkDeviceMemory& memory);
// Maps `size` bytes from the start of a host-visible allocation.
void* mapWhole(VkDevice device, VkDeviceMemory memory, VkDeviceSize size);
// An image so described, bound to an allocation of its own.
void makeImage(const GpuDevice& gpu, const ImageDesc& desc, VkImage& image, VkDeviceMemory& memory);
// A 2-D view of levels 0..levels-1 of layer 0.
VkImageView makeImageView(VkDevice device, VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t levels,
                          const char* failure = "failed to create image view!");
// A sampler so described; throws `failure`.
VkSampler makeSampler(VkDevice device, const SamplerDesc& desc, const char* failure);
// A shader module; refuses bytes that are not a SPIR-V module before they reach the driver.
VkShaderModule makeShaderModule(VkDevice device, const std::vector<unsigned char>& code, const char* failure);
// A begun one-time-submit primary command buffer from the queue's pool.
VkCommandBuffer beginOneShot(const OneShotQueue& queue);
// Ends, submits and waits as the queue says, then frees the buffer. A failed end, submit or wait
// throws, so work that did not happen is never taken for done; a failed wait throws
// OneShotStillRunning and leaves the buffer (and fence) to the device's end.
void endOneShot(const OneShotQueue& queue, VkCommandBuffer cmd);
// Sets the viewport (depth 0 to 1) and the scissor to the whole of a target of `extent` pixels.
void setWholeViewport(VkCommandBuffer cmd, VkExtent2D extent);
// Records one image layout barrier over levels 0..levels-1 of layer 0, with the transition's masks.
void recordImageBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to,
                        const LayoutTransition& transition, VkImageAspectFlags aspect, uint32_t levels);
// Copies the levels (level i into mip level i of layer 0) into a colour image made with TRANSFER_DST
// usage, through a staging buffer and a one-shot submission, and leaves the image shader-read-only.
void uploadImageLevels(const GpuDevice& gpu, const OneShotQueue& queue, VkImage image,
                       const std::vector<ImageLevel>& levels);
