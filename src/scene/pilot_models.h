#pragma once
// Which model a remote pilot is drawn with: the full model, its proxy box or the unknown box.
#include <functional>
#include <memory>
#include <string>

#include "net/RemotePilot.h"
#include "scene/LoadedModel.h"

// requestModel as a function of a name (the caller holds the results mutex).
using ModelRequestFn = std::function<std::shared_ptr<LoadedModel>(const std::string& name)>;

// The model one remote pilot is drawn with this frame (results mutex held): none without a model
// name; the unknown box for an id that is not plain; the proxy under simplified drawing unless the
// camera follows the pilot; else the full model, falling back to its proxy until it is there (and
// for good when it failed).
std::shared_ptr<LoadedModel> requestPilotModel(const RemotePilot& pilot, bool simplified, bool followed,
                                               const ModelRequestFn& request);
