// Each model.cfg flies: through the system's own flight model, with the sticks centred and only the
// collective worked by a simple height hold, the model spools up, lifts off, hovers near mid
// collective with its rotor at the governed speed and stays upright, and climbs at full collective.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "app/Settings.h"
#include "content_test_util.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/GroundContact.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/flight_model.h"
#include "sim/heli_reset.h"
#include "sim/model_cfg.h"

using namespace content_test;

namespace {

struct Flight {
    FlightParams params;
    HeliState heli;
    Settings settings;
    InputState input;
    CameraState camera;
    GroundContact contact;
    float maxTilt = 0.0f, maxYawRate = 0.0f;

    explicit Flight(const std::string& id) {
        settings.model = id;
        loadModelCfg(&params, &heli, &settings);
        resetFlightModelState();
        resetHeli(&heli, &settings);
        heli.swashRollCutoff = heli.swashPitchCutoff = 15.0f;  // as once the renderer runs
        input.holdChannel = input.rescueChannel = -1;
    }
    void fly(float seconds, float dt, const std::function<void(Flight&)>& pilot) {
        for (float t = 0.0f; t < seconds; t += dt) {
            pilot(*this);
            stepSimulation(&heli, &contact, &settings, &params, dt, &input, &camera);
            maxTilt = std::max({maxTilt, std::fabs(heli.roll), std::fabs(heli.pitch)});
            maxYawRate = std::max(maxYawRate, std::fabs(heli.yawRate));
        }
    }
};

class FlightContent : public ::testing::TestWithParam<std::tuple<std::string, float>> {
protected:
    void SetUp() override { ASSERT_TRUE(usePack()); }
};

}  // namespace

TEST_P(FlightContent, HoversNearMidCollectiveAndClimbsAtFullCollective) {
    const auto [id, dt] = GetParam();
    Flight f(id);
    const float ws = f.params.worldScale;
    // Spool up on the ground with the collective a little below centre.
    f.fly(6.0f, dt, [](Flight& x) { x.input.collective = -0.2f; });
    EXPECT_FALSE(f.heli.crashed);
    EXPECT_NEAR(f.heli.rotorRpm, f.params.govRpm, 0.05f * f.params.govRpm);
    EXPECT_LT(f.heli.position.y, 0.5f * ws);

    // A height hold on the collective only: 4 m up, vertical speed proportional to the height error.
    const float target = 4.0f * ws;
    float integral = 0.0f, sum = 0.0f;
    int samples = 0;
    float time = 0.0f;
    f.fly(30.0f, dt, [&](Flight& x) {
        const float wantVy = std::clamp(0.8f * (target - x.heli.position.y), -1.5f * ws, 1.5f * ws);
        const float err = (wantVy - x.heli.velocity.y) / ws;  // m/s
        integral += 0.06f * err * dt;
        x.input.collective = std::clamp(integral + 0.03f * err, -1.0f, 1.0f);
        time += dt;
        if (time > 18.0f) {
            sum += x.input.collective;
            ++samples;
        }
    });
    ASSERT_FALSE(f.heli.crashed);
    const float hover = sum / samples;
    EXPECT_GT(hover, 0.25f) << id;
    EXPECT_LT(hover, 0.6f) << id;
    EXPECT_NEAR(f.heli.position.y, target, 0.5f * ws);
    EXPECT_GT(f.heli.rotorRpm, 0.9f * f.params.govRpm);
    EXPECT_LT(f.maxTilt, 0.35f);        // hands off the cyclic, it stays upright
    EXPECT_LT(f.maxYawRate, 1.5f);      // and the tail holds

    // Full collective: a clear climb.
    const float y0 = f.heli.position.y;
    f.fly(1.5f, dt, [](Flight& x) { x.input.collective = 1.0f; });
    EXPECT_GT(f.heli.velocity.y, 3.0f * ws);
    EXPECT_GT(f.heli.position.y - y0, 2.0f * ws);
    EXPECT_FALSE(f.heli.crashed);
}

INSTANTIATE_TEST_SUITE_P(Models, FlightContent,
                         ::testing::Combine(::testing::ValuesIn(modelIds()), ::testing::Values(1.0f / 60.0f, 1.0f / 30.0f)),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, float>>& i) {
                             std::string n = std::get<0>(i.param);
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n + "_" + std::to_string(static_cast<int>(std::lround(1.0f / std::get<1>(i.param)))) + "fps";
                         });
