#pragma once
// Where a one-shot command buffer (vk_helpers.h) is allocated, submitted and waited for.
#include <mutex>

#include <vulkan/vulkan.h>

// How endOneShot waits for the submission.
enum class OneShotWait {
    Fence,      // a fence of its own; the queue lock is held for the submit only, so frames go on meanwhile
    QueueIdle,  // vkQueueWaitIdle with the queue lock held from the submit to the end of the wait
};

struct OneShotQueue {
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::mutex* queueMutex = nullptr;         // held around every use of `queue`; may be null
    VkCommandPool pool = VK_NULL_HANDLE;      // of the queue's family; the buffer is allocated here
    OneShotWait wait = OneShotWait::Fence;
};
