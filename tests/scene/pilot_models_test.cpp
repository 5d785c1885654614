// Which model a remote pilot is drawn with.
#include "scene/pilot_models.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/model_requests.h"

namespace {

TEST(RequestPilotModel, AsksInTheRightOrderAndFallsBackToTheProxy) {
    const auto pilot = [](const std::string& model, bool plain) {
        RemotePilot p;
        p.id = 7;
        p.model = model;
        p.modelIsPlainId = plain;
        return p;
    };
    const struct {
        RemotePilot pilot;
        bool simplified;
        bool followed;
        bool fullReady;
        std::vector<std::string> asked;
        bool drawn;
    } cases[] = {
        {pilot("", true), false, false, false, {}, false},
        {pilot("../x", false), false, false, false, {"proxy:"}, true},
        {pilot("../x", true), false, false, false, {"proxy:"}, true},  // never trust the flag alone
        {pilot("alpha", true), true, false, false, {"proxy:alpha"}, true},
        {pilot("alpha", true), true, true, false, {"alpha", "proxy:alpha"}, true},
        {pilot("alpha", true), true, true, true, {"alpha"}, true},
        {pilot("alpha", true), false, false, false, {"alpha", "proxy:alpha"}, true},
        {pilot("alpha", true), false, false, true, {"alpha"}, true},
    };
    // The fake records every name asked for. Only the full model "alpha" can be missing; every
    // proxy is always returned.
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const auto ready = std::make_shared<LoadedModel>();
        const ModelRequestFn fake = [&](const std::string& name) -> std::shared_ptr<LoadedModel> {
            asked.push_back(name);
            if (name == "alpha") return c.fullReady ? ready : nullptr;
            return ready;  // every proxy is there
        };
        const auto model = requestPilotModel(c.pilot, c.simplified, c.followed, fake);
        // The order is checked as well as the names. A simplified pilot who is not followed asks
        // only for the proxy. Otherwise the full model is asked for first, and the proxy only when
        // the full model is not ready. "../x" is never asked for, and its proxy gets an empty name
        // whatever the flag says.
        EXPECT_EQ(asked, c.asked) << c.pilot.model << " simplified " << c.simplified << " followed " << c.followed;
        EXPECT_EQ(bool(model), c.drawn) << c.pilot.model;
    }
}

}  // namespace
