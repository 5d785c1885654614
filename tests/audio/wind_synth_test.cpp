// The synthesised wind loops: deterministic, at the fixed peak, joining without a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "audio/wind_synth.h"

TEST(WindSynth, LoopsAreDeterministicSeamlessAndAtTheirPeak) {
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        const std::vector<int16_t> a = synthesizeWindSamples(variant);
        const std::vector<int16_t> b = synthesizeWindSamples(variant);
        ASSERT_EQ(a.size(), size_t(kWindLoopSamples));
        EXPECT_EQ(a, b);

        int peak = 0;
        int largestStep = 0;
        double meanStep = 0.0;
        for (size_t k = 0; k < a.size(); ++k) {
            peak = std::max(peak, std::abs(int(a[k])));
            if (k > 0) {
                const int step = std::abs(int(a[k]) - int(a[k - 1]));
                largestStep = std::max(largestStep, step);
                meanStep += step;
            }
        }
        meanStep /= double(a.size() - 1);
        EXPECT_EQ(peak, 26213);  // 0.8 x 32767, truncated
        // The seam (last sample to first) is a step like any other inside the loop.
        const int seam = std::abs(int(a.front()) - int(a.back()));
        EXPECT_LE(seam, largestStep);
        EXPECT_LE(seam, 6.0 * meanStep + 1.0);
    }
}

TEST(WindSynth, VariantsDifferAndAnyOtherVariantIsTheWhistle) {
    const std::vector<int16_t> rumble = synthesizeWindSamples(0);
    const std::vector<int16_t> whistle = synthesizeWindSamples(1);
    EXPECT_NE(rumble, whistle);
    EXPECT_EQ(synthesizeWindSamples(7), whistle);
    EXPECT_EQ(synthesizeWindSamples(-1), whistle);
}
