// The generated stick-gimbal mesh through the display's own loader, as the program reads it.
#include <gtest/gtest.h>

#include <algorithm>

#include "content_test_util.h"
#include "scene/gimbal_geometry.h"

using namespace content_test;

TEST(GimbalContent, LoaderFindsAllThreeGroupsInThePack) {
    ASSERT_TRUE(usePack());
    GimbalModel model;
    ASSERT_TRUE(loadGimbalObjModel(model));
    EXPECT_FALSE(model.base.empty());
    EXPECT_FALSE(model.cradle.empty());
    EXPECT_FALSE(model.stick.empty());
    EXPECT_EQ(model.base.size() % 3, 0u);
    // Fits the 2.2-unit-high scene: the largest extent becomes 1.4 units.
    EXPECT_GT(model.scale, 0.0f);
    EXPECT_LT(model.scale, 1.0f);
    // The stick reaches above the base towards the viewer.
    auto top = [](const std::vector<GimbalVertex>& list) {
        float y = -1e9f;
        for (const GimbalVertex& v : list) y = std::max(y, v.position[1]);
        return y;
    };
    EXPECT_GT(top(model.stick), top(model.base));
}
