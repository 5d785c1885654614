/*
 * Bookkeeping for model requests keyed by name. Names whose model id is not a plain id collapse
 * onto kUnknownModelName, and so do new names once kMaxModelNames are known. lookUpModel answers a
 * request from the book and marks a new key pending for the caller to queue. publishModel later
 * moves that key to the results or the failed set.
 */
#include "scene/model_requests.h"

#include <atomic>
#include <cstring>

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
        // Example: with 64 names known, a new name retries as kUnknownModelName. That key is
        // answered from the book if present, and is otherwise queued regardless of the limit.
        if (knownModelNames(book) < kMaxModelNames || key == kUnknownModelName) break;
        key = kUnknownModelName;
    }
    book.pending.insert(key);
    toQueue = key;
    return {};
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
