#include "scene/model_requests.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <iostream>

#include "app/plain_id.h"

bool isProxyModelName(const std::string& name) { return name.rfind(kProxyModelPrefix, 0) == 0; }

std::string modelIdOfName(const std::string& name) {
    return isProxyModelName(name) ? name.substr(std::strlen(kProxyModelPrefix)) : name;
}

std::string modelRequestKey(const std::string& name) {
    return isPlainId(modelIdOfName(name)) ? name : std::string(kUnknownModelName);
}

size_t knownModelNames(const ModelRequestBook& book) {
    return book.pending.size() + book.results.size() + book.failed.size();
}

std::shared_ptr<LoadedModel> lookUpModel(ModelRequestBook& book, const std::string& name, std::string& toQueue) {
    toQueue.clear();
    std::string key = modelRequestKey(name);
    for (;;) {
        const auto found = book.results.find(key);
        if (found != book.results.end()) return found->second;
        if (book.pending.count(key) || book.failed.count(key)) return {};
        if (knownModelNames(book) < kMaxModelNames || key == kUnknownModelName) break;
        key = kUnknownModelName;
    }
    book.pending.insert(key);
    toQueue = key;
    return {};
}

void queueModelName(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                    const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(name);
    }
    wake.notify_one();
}

void publishModel(ModelRequestBook& book, const std::string& name, const std::shared_ptr<LoadedModel>& model,
                  bool built) {
    book.pending.erase(name);
    if (built && model) {
        model->ready.store(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        book.results[name] = model;
    } else {
        book.failed.insert(name);
        if (model) book.discarded.push_back(model);
    }
}

bool takeNextModelName(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                       const bool& stop, std::string& name) {
    std::unique_lock<std::mutex> lock(queueMutex);
    wake.wait(lock, [&] { return stop || !queue.empty(); });
    if (stop) return false;
    name = std::move(queue.front());
    queue.pop_front();
    return true;
}

std::shared_ptr<LoadedModel> buildModelSafely(const std::string& name, const ModelBuildFn& build, bool& built) {
    auto model = std::make_shared<LoadedModel>();
    built = false;
    try {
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
        std::lock_guard<std::mutex> lock(resultsMutex);
        publishModel(book, name, model, built);
    }
}

std::shared_ptr<LoadedModel> requestPilotModel(const RemotePilot& pilot, bool simplified, bool followed,
                                               const ModelRequestFn& request) {
    if (pilot.model.empty()) return {};
    if (!pilot.modelIsPlainId || !isPlainId(pilot.model)) return request(kUnknownModelName);
    const std::string proxyName = kProxyModelPrefix + pilot.model;
    if (simplified && !followed) return request(proxyName);
    if (std::shared_ptr<LoadedModel> full = request(pilot.model)) return full;
    return request(proxyName);
}

void appendQuad(ModelPart& part, uint8_t slot, const glm::vec3& normal, const glm::vec3& a, const glm::vec3& b,
                const glm::vec3& c, const glm::vec3& d) {
    const uint32_t base = static_cast<uint32_t>(part.vertices.size());
    const glm::vec3 corners[4] = {a, b, c, d};
    const glm::vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        ModelVertex v;
        v.position = corners[i];
        v.normal = normal;
        v.uv = uvs[i];
        v.slot = slot;
        part.vertices.push_back(v);
    }
    for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) part.indices.push_back(base + k);
}

ModelPart proxyBoxPart(uint8_t slot) {
    ModelPart part;
    part.kind = ModelPartKind::Body;
    const float x = 130.0f;
    const float top = 280.0f;
    const float bottom = -200.0f;
    const float front = 100.0f;
    const float back = -620.0f;
    appendQuad(part, slot, {1, 0, 0}, {x, top, front}, {x, top, back}, {x, bottom, back}, {x, bottom, front});
    appendQuad(part, slot, {-1, 0, 0}, {-x, top, back}, {-x, top, front}, {-x, bottom, front}, {-x, bottom, back});
    appendQuad(part, slot, {0, 0, 1}, {-x, top, front}, {x, top, front}, {x, bottom, front}, {-x, bottom, front});
    appendQuad(part, slot, {0, 0, -1}, {x, top, back}, {-x, top, back}, {-x, bottom, back}, {x, bottom, back});
    appendQuad(part, slot, {0, 1, 0}, {-x, top, back}, {x, top, back}, {x, top, front}, {-x, top, front});
    appendQuad(part, slot, {0, -1, 0}, {-x, bottom, front}, {x, bottom, front}, {x, bottom, back}, {-x, bottom, back});
    return part;
}
