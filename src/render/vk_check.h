#pragma once
// Where Vulkan results are judged: a failing call is named on the error stream, so no failure is
// silent (image acquisition alone reports its own line, which also names the call).
#include <vulkan/vulkan.h>

// True on VK_SUCCESS. Otherwise writes "<call>: VkResult <code>" to the error stream and returns false.
bool vkCheckResult(VkResult result, const char* call);
// vkCheckResult, then a std::runtime_error carrying `message` when the call failed.
void vkCheck(VkResult result, const char* call, const char* message);
