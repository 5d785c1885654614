#include "world/instance_sectors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(InstanceSectors, AzimuthSectorOfDirections) {
    // Eight sectors of 45 degrees from +x towards +z; directions in the middle of each sector.
    struct Case {
        float degrees;
        uint32_t sector;
    };
    const Case cases[] = {{22.5f, 0}, {67.5f, 1}, {112.5f, 2}, {157.5f, 3},
                          {202.5f, 4}, {247.5f, 5}, {292.5f, 6}, {337.5f, 7}};
    for (const Case& c : cases) {
        const float a = c.degrees * 3.14159265f / 180.0f;
        EXPECT_EQ(azimuthSector(std::cos(a), std::sin(a), 8), c.sector) << c.degrees;
    }
    EXPECT_EQ(azimuthSector(0.0f, 0.0f, 8), 0u);
    EXPECT_EQ(azimuthSector(1.0f, -1e-9f, 8), 7u);  // just below the +x axis
    EXPECT_EQ(azimuthSector(NAN, 1.0f, 8), 0u);
    EXPECT_EQ(azimuthSector(1.0f, 1.0f, 0), 0u);
}

TEST(InstanceSectors, OrderPutsNearFirstThenBySector) {
    // Four sectors around (10, 10); near radius 2.
    const std::vector<glm::vec2> positions = {
        {10.0f, 15.0f},  // +z: sector 1
        {11.0f, 10.0f},  // near
        {5.0f, 10.0f},   // -x: sector 2
        {15.0f, 11.0f},  // +x, a little +z: sector 0
        {10.0f, 4.0f},   // -z: sector 3
        {10.0f, 16.0f},  // +z: sector 1
        {9.0f, 9.0f},    // near
    };
    InstanceSectors index;
    const std::vector<uint32_t> order = sectorOrder(positions, {10.0f, 10.0f}, 2.0f, 4, index);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 6, 3, 0, 5, 2, 4}));
    EXPECT_EQ(index.nearCount, 2u);
    EXPECT_EQ(index.starts, (std::vector<uint32_t>{2, 3, 5, 6, 7}));
}

TEST(InstanceSectors, RangesOfSectorRuns) {
    // 2 near instances, then sectors 0..3 holding 1, 2, 0 and 3 instances: offsets 2, 3, 5, 5, 8.
    const InstanceSectors index{2, {2, 3, 5, 5, 8}};
    struct Case {
        uint32_t first, count;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;  // offset, count
    };
    const Case cases[] = {
        {0, 1, {{0, 3}}},                // near + sector 0, one run
        {1, 1, {{0, 2}, {3, 2}}},        // near, sector 1
        {2, 1, {{0, 2}}},                // empty sector: only the near ones
        {3, 2, {{0, 3}, {5, 3}}},        // sectors 3 and 0 (wrapping): near + 0, then 3
        {1, 3, {{0, 2}, {3, 5}}},        // sectors 1..3
        {2, 4, {{0, 8}}},                // all sectors
        {0, 9, {{0, 8}}},                // more than all
        {6, 1, {{0, 2}, {5, 0 + 0}}},    // first taken modulo 4: sector 2, empty (run dropped below)
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        for (const auto& r : c.ranges)
            if (r.second > 0) expected.push_back(r);
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const InstanceRange& r : visibleInstanceRanges(index, c.first, c.count)) got.push_back({r.offset, r.count});
        EXPECT_EQ(got, expected) << c.first << "+" << c.count;
    }
    // Without sectors (no index built) only the near count is drawn, which is then the whole run.
    const std::vector<InstanceRange> whole = visibleInstanceRanges(InstanceSectors{5, {}}, 0, 1);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].count, 5u);
}

}  // namespace
