// The part shapes are built while flying, so the crash pass only creates bodies and the ground.
#include <gtest/gtest.h>

#include "tests/effects/wreck_fixture.h"

namespace {

TEST(WreckPrepare, FlyingFillsTheCacheOnceAndTheCrashAddsNothing) {
    WreckRig rig;
    ASSERT_EQ(partShapeCacheSize(), 0u);
    rig.fly(glm::vec3(0.0f), 0.0f, 1);
    // Five point lists, five shapes (both blades share the blade list).
    EXPECT_EQ(partShapeCacheSize(), 5u);
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 5);
    rig.fly(glm::vec3(0.0f), 0.0f, 3);
    EXPECT_EQ(partShapeCacheSize(), 5u);

    const PartShapeRef fuselage =
        createPartShape(wreckModelKey(rig.settings, rig.heli), rig.heli.partVertexLists[PartPointsFuselage], 0.004f);
    rig.crashAndRun(0.1f);
    ASSERT_TRUE(rig.world());
    EXPECT_TRUE(rig.world()->full);
    EXPECT_EQ(partShapeCacheSize(), 5u);
    EXPECT_EQ(rig.world()->slots[WreckPartFuselage].shape.get(), fuselage.get());
}

TEST(WreckPrepare, NewScaleOrModelGetsItsOwnShapes) {
    WreckRig rig;
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 5);
    rig.settings.modelScale = 0.005f;
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 5);
    EXPECT_EQ(partShapeCacheSize(), 10u);
    rig.heli.objFile = "other";
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 5);
    EXPECT_EQ(partShapeCacheSize(), 15u);
    // A list that grew (another model in the same names) is looked at again.
    rig.heli.partVertexLists[PartPointsCanopy].push_back(glm::vec3(0.0f, 500.0f, 400.0f));
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 5);
    EXPECT_EQ(partShapeCacheSize(), 16u);
}

TEST(WreckPrepare, NothingBeforeThePartsAreLoadedAndAfterAClearedCacheAgain) {
    WreckRig rig;
    rig.heli.partsLoaded = false;
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 0);
    rig.fly(glm::vec3(0.0f), 0.0f, 1);
    EXPECT_EQ(partShapeCacheSize(), 0u);
    rig.heli.partsLoaded = true;
    // A list too short for a shape is counted out; the others are ready.
    rig.heli.partVertexLists[PartPointsCanopy].resize(3);
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 4);
    clearPartShapeCache();
    EXPECT_EQ(prepareWreckShapes(rig.heli, rig.settings), 4);
    EXPECT_EQ(partShapeCacheSize(), 5u);  // the short list's empty entry is cached too
}

}  // namespace
