#pragma once
// The model loader's state (src/scene/model_loader.cpp): its thread, command pool and queue of names,
// the book of built, pending and failed models, and the frame's model per remote pilot. Held by the
// application object as `modelLoader`.
// Lock order: resultsMutex before queueMutex; the loader never holds both, and holds
// graphicsQueueMutex only around a submit, never across a wait.
#include <vulkan/vulkan.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scene/LoadedModel.h"
#include "scene/ModelRequestBook.h"

struct ModelLoaderState {
    std::thread thread;
    VkCommandPool commandPool = VK_NULL_HANDLE;  // the loader thread's uploads
    std::mutex queueMutex;                       // guards queue and stop
    std::condition_variable queueCv;             // a name queued or stop set
    std::deque<std::string> queue;               // names waiting for the loader
    bool stop = false;                           // the loader ends after the build under way
    std::mutex resultsMutex;                     // guards requests
    ModelRequestBook requests;                   // built, pending and failed names
    std::vector<std::shared_ptr<LoadedModel>> remoteModels;  // per remote pilot of the frame; empty = not drawn

    // An exit that skipped the renderer's cleanup must not end in std::terminate: the loader ends after
    // the build under way (the device is still alive then, as nothing destroyed it).
    ~ModelLoaderState() {
        if (!thread.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            stop = true;
        }
        queueCv.notify_one();
        thread.join();
    }
};
