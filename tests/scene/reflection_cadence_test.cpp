// When the water's reflection is drawn, and which view the water looks the image up through.
#include "scene/reflection_cadence.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// One frame as the renderer runs it: the plan, then the pass unless the plan reuses the held image.
struct Frame {
    uint32_t slot;
    bool live;    // the view flown in (false: a bake face)
    bool drawn;   // the pass draws when asked (false: no water in view, or no pass recorded)
    bool reuses;  // expected: the frame samples the image the frame before drew
    int lookupFrom;  // expected: the frame whose view the lookup is (index into the sequence)
};

struct Sequence {
    const char* name;
    bool everyOtherFrame;
    std::vector<Frame> frames;
};

glm::mat4 viewOf(size_t frame) { return glm::translate(glm::mat4(1.0f), glm::vec3(float(frame) + 1.0f, 0.0f, 0.0f)); }

const Sequence kSequences[] = {
    {"a GPU draws every frame", false,
     {{0, true, true, false, 0}, {1, true, true, false, 1}, {2, true, true, false, 2}, {0, true, true, false, 3}}},
    {"a CPU device draws every other frame, the frame between looks up through the one before", true,
     {{0, true, true, false, 0}, {1, true, true, true, 0}, {2, true, true, false, 2}, {0, true, true, true, 2},
      {1, true, true, false, 4}}},
    {"a frame without a pass (no water in view, the uniforms before the first frame): the next draws", true,
     {{0, true, false, false, 0}, {1, true, true, false, 1}, {2, true, true, true, 1}, {0, true, false, false, 3},
      {1, true, true, false, 4}}},
    {"a bake face is never sampled by a live frame", true,
     {{0, false, true, false, 0}, {0, true, true, false, 1}, {0, false, true, false, 2}, {1, true, true, false, 3},
      {2, true, true, true, 3}}},
};

TEST(ReflectionCadenceTest, FrameSequences) {
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.name);
        ReflectionCadence c;
        c.everyOtherFrame = s.everyOtherFrame;
        for (size_t i = 0; i < s.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const Frame& f = s.frames[i];
            const glm::mat4 lookup = planReflection(c, f.slot, f.live, viewOf(i));
            EXPECT_EQ(reusesReflection(c, f.slot), f.reuses);
            EXPECT_EQ(lookup, viewOf(size_t(f.lookupFrom)));
            if (!reusesReflection(c, f.slot) && f.drawn) noteReflectionDrawn(c, f.slot);
        }
    }
}

TEST(ReflectionCadenceTest, EveryOtherFrameSharesOneTarget) {
    ReflectionCadence c;
    EXPECT_EQ(reflectionTargetCount(c), kTerrainSlots);
    for (uint32_t slot = 0; slot < kTerrainSlots; ++slot) EXPECT_EQ(reflectionTargetOf(c, slot), slot);
    c.everyOtherFrame = true;
    EXPECT_EQ(reflectionTargetCount(c), 1u);
    for (uint32_t slot = 0; slot < kTerrainSlots; ++slot) EXPECT_EQ(reflectionTargetOf(c, slot), 0u);
}

}  // namespace
