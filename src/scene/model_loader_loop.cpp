/*
 * Runs the model loader's loop. Names queued by the frame under the queue mutex are taken one at a
 * time, and each is built by the supplied builder with no lock held. The resulting model is then
 * published into the request book under the results mutex, whether its build succeeded or failed.
 */
#include "scene/model_loader_loop.h"

#include <exception>
#include <iostream>

#include "scene/model_requests.h"

void queueModelName(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                    const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(name);
    }
    wake.notify_one();
}

bool takeNextModelName(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                       const bool& stop, std::string& name) {
    std::unique_lock<std::mutex> lock(queueMutex);
    // The predicate is checked under the lock before any wait, so a name queued or a stop set
    // before the wait begins is not missed, and a spurious wake-up just waits again; a set stop
    // wins even when names remain queued.
    wake.wait(lock, [&] { return stop || !queue.empty(); });
    if (stop) return false;
    name = std::move(queue.front());
    queue.pop_front();
    return true;
}

std::shared_ptr<LoadedModel> buildModelSafely(const std::string& name, const ModelBuildFn& build, bool& built) {
    // Every attempt gets a fresh model, so a half-built one from a failed attempt is never reused.
    auto model = std::make_shared<LoadedModel>();
    built = false;
    try {
        // Exceptions are turned into built = false, so a throwing build still reaches publishModel
        // as failed.
        built = build(name, *model);
    } catch (const std::exception& e) {
        std::cerr << "modelLoaderThreadMain: building '" << name << "' failed: " << e.what() << std::endl;
        built = false;
    } catch (...) {
        std::cerr << "modelLoaderThreadMain: building '" << name << "' failed" << std::endl;
        built = false;
    }
    return model;
}

void runModelLoader(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                    const bool& stop, std::mutex& resultsMutex, ModelRequestBook& book, const ModelBuildFn& build) {
    std::string name;
    while (takeNextModelName(queueMutex, wake, queue, stop, name)) {
        bool built = false;
        const std::shared_ptr<LoadedModel> model = buildModelSafely(name, build, built);
        // The results mutex is taken only after the build, so drawing and requests wait for
        // publication only, never for a build.
        std::lock_guard<std::mutex> lock(resultsMutex);
        publishModel(book, name, model, built);
    }
}
