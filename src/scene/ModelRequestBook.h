#pragma once
// The model loader's bookkeeping, guarded by its results mutex. A name is in at most one of pending
// (queued or being built), results (built) and failed (never retried in this run).
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/LoadedModel.h"

struct ModelRequestBook {
    std::unordered_map<std::string, std::shared_ptr<LoadedModel>> results;  // keyed by the request name
    std::unordered_set<std::string> pending;
    std::unordered_set<std::string> failed;
    // Models whose build threw half-way: kept, unpublished, so the cleanup frees what they hold after
    // the device is idle instead of the loader destroying objects the GPU might still use.
    std::vector<std::shared_ptr<LoadedModel>> discarded;
};
