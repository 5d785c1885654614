/*
 * Picks the model request for a remote pilot, falling back to its proxy box whenever the full
 * model request returns nothing.
 */
#include "scene/pilot_models.h"

#include "app/plain_id.h"
#include "scene/model_requests.h"

std::shared_ptr<LoadedModel> requestPilotModel(const RemotePilot& pilot, bool simplified, bool followed,
                                               const ModelRequestFn& request) {
    if (pilot.model.empty()) return {};
    if (!pilot.modelIsPlainId || !isPlainId(pilot.model)) return request(kUnknownModelName);
    const std::string proxyName = kProxyModelPrefix + pilot.model;
    if (simplified && !followed) return request(proxyName);
    // An empty result, whether pending or failed, falls through to the proxy.
    if (std::shared_ptr<LoadedModel> full = request(pilot.model)) return full;
    return request(proxyName);
}
