#pragma once
// The model loader's request bookkeeping without Vulkan: which name a request stands for and the
// pending/built/failed book, guarded by the caller's results mutex.
#include <cstddef>
#include <memory>
#include <string>

#include "scene/LoadedModel.h"
#include "scene/ModelRequestBook.h"

// Prefix of a request for the proxy box of a model.
inline constexpr const char* kProxyModelPrefix = "proxy:";
// The proxy box without a preview: stands for every model id that may not become a path, and for
// every new name once kMaxModelNames distinct names are known.
inline constexpr const char* kUnknownModelName = "proxy:";
// Distinct names (pending, built and failed together) the loader takes in one run; peers choose the
// names, so memory and GPU work stay bounded. kUnknownModelName is always taken on top.
inline constexpr size_t kMaxModelNames = 64;

// True when name asks for a proxy box ("proxy:" + model id).
bool isProxyModelName(const std::string& name);
// The model id a name stands for ("proxy:" removed).
std::string modelIdOfName(const std::string& name);
// The name a request is kept under: itself when its model id is a plain id, else kUnknownModelName.
std::string modelRequestKey(const std::string& name);
// Names the book knows: pending, built and failed together.
size_t knownModelNames(const ModelRequestBook& book);
// requestModel's bookkeeping (results mutex held): the built model, else empty; a name seen for the
// first time becomes pending and is written to toQueue (else toQueue is cleared). Past
// kMaxModelNames a new name is answered as kUnknownModelName.
std::shared_ptr<LoadedModel> lookUpModel(ModelRequestBook& book, const std::string& name, std::string& toQueue);
// Ends a name's build (results mutex held): built models get ready = 1 (full fence) and enter the
// results; others go to the failed set, and their model to the discarded list.
void publishModel(ModelRequestBook& book, const std::string& name, const std::shared_ptr<LoadedModel>& model,
                  bool built);
