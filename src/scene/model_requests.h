#pragma once
// The model loader's request protocol without Vulkan: which name a request stands for, the
// pending/built/failed bookkeeping, the loader loop over a builder, and the proxy box's geometry.
// Lock order: a caller holding the results mutex may take the queue mutex; the loop never holds both.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <glm/vec3.hpp>

#include "net/RemotePilot.h"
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

// A builder of one name into a fresh model: true when built; false or an exception marks it failed.
using ModelBuildFn = std::function<bool(const std::string& name, LoadedModel& model)>;
// requestModel as a function of a name (the caller holds the results mutex).
using ModelRequestFn = std::function<std::shared_ptr<LoadedModel>(const std::string& name)>;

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
// Appends a name to the loader's queue under the queue mutex and wakes the loader.
void queueModelName(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                    const std::string& name);
// Ends a name's build (results mutex held): built models get ready = 1 (full fence) and enter the
// results; others go to the failed set, and their model to the discarded list.
void publishModel(ModelRequestBook& book, const std::string& name, const std::shared_ptr<LoadedModel>& model,
                  bool built);
// Waits for the next queued name; false when the loader must end. A stop abandons the names still
// queued, so a shutdown waits for one build at most.
bool takeNextModelName(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                       const bool& stop, std::string& name);
// Builds one name into a new model; an exception is reported on the error stream and counts as failed.
std::shared_ptr<LoadedModel> buildModelSafely(const std::string& name, const ModelBuildFn& build, bool& built);
// The loader thread's body: takes names until stopped, builds each with no lock held and publishes it
// under the results mutex.
void runModelLoader(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                    const bool& stop, std::mutex& resultsMutex, ModelRequestBook& book, const ModelBuildFn& build);
// The model one remote pilot is drawn with this frame (results mutex held): none without a model
// name; the unknown box for an id that is not plain; the proxy under simplified drawing unless the
// camera follows the pilot; else the full model, falling back to its proxy until it is there (and
// for good when it failed).
std::shared_ptr<LoadedModel> requestPilotModel(const RemotePilot& pilot, bool simplified, bool followed,
                                               const ModelRequestFn& request);
// Appends one textured quad to a part: corners a, b, c, d with uv (0,0), (1,0), (1,1), (0,1), the
// given normal and texture slot, no de-duplication; triangles a c b and a d c.
void appendQuad(ModelPart& part, uint8_t slot, const glm::vec3& normal, const glm::vec3& a, const glm::vec3& b,
                const glm::vec3& c, const glm::vec3& d);
// The proxy box: one Body part of six quads (x -130..130, y -200..280, z -620..100 model units),
// every face showing the whole picture of the given slot.
ModelPart proxyBoxPart(uint8_t slot);
