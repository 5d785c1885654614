/*
 * Reports a failed VkResult by naming the call on stderr, flushed so the line appears before any
 * throw, and optionally turns it into an exception.
 */
#include "render/vk_check.h"

#include <cstdio>
#include <stdexcept>

bool vkCheckResult(VkResult result, const char* call) {
    if (result == VK_SUCCESS) return true;
    std::fprintf(stderr, "%s: VkResult %d\n", call, static_cast<int>(result));
    std::fflush(stderr);
    return false;
}

void vkCheck(VkResult result, const char* call, const char* message) {
    if (!vkCheckResult(result, call)) throw std::runtime_error(message);
}
