#pragma once
// The model loader thread's loop over a builder: the name queue, one build at a time with no lock
// held, and publication into the request book. Lock order: a caller holding the results mutex may
// take the queue mutex; the loop never holds both.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "scene/LoadedModel.h"
#include "scene/ModelRequestBook.h"

// A builder of one name into a fresh model: true when built; false or an exception marks it failed.
using ModelBuildFn = std::function<bool(const std::string& name, LoadedModel& model)>;

// Appends a name to the loader's queue under the queue mutex and wakes the loader.
void queueModelName(std::mutex& queueMutex, std::condition_variable& wake, std::deque<std::string>& queue,
                    const std::string& name);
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
