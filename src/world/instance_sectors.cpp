/*
 * Orders instances into a near group followed by azimuth sectors using a stable counting sort, and
 * turns a view's span of sectors into merged draw runs. sectorOrder fills the InstanceSectors that
 * visibleInstanceRanges later reads, and appendRun does the merging for both.
 */
#include "world/instance_sectors.h"

#include <algorithm>
#include <cmath>

uint32_t azimuthSector(float dx, float dz, uint32_t sectors) {
    if (sectors == 0) return 0;
    constexpr float kTwoPi = 6.28318530718f;
    float a = std::atan2(dz, dx);
    // atan2 returns values in (-pi, pi], so negative angles are lifted by 2 pi (atan2(-1, 0) =
    // -pi/2 becomes 3 pi/2); a NaN fails the test and falls to 0.
    if (!(a >= 0.0f)) a = std::isfinite(a) ? a + kTwoPi : 0.0f;
    const auto s = static_cast<uint32_t>(a / kTwoPi * float(sectors));
    // Rounding close to 2 pi can yield s == sectors, so the clamp keeps it in range.
    return std::min(s, sectors - 1);
}

std::vector<uint32_t> sectorOrder(const std::vector<glm::vec2>& positions, glm::vec2 centre, float nearRadius,
                                  uint32_t sectors, InstanceSectors& index) {
    const uint32_t n = static_cast<uint32_t>(positions.size());
    // Key 0 is the near group, key 1 + s sector s.
    std::vector<uint32_t> keys(n);
    std::vector<uint32_t> counts(size_t(sectors) + 1, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const glm::vec2 d = positions[i] - centre;
        const bool near = sectors == 0 || std::hypot(d.x, d.y) <= nearRadius;
        keys[i] = near ? 0u : 1u + azimuthSector(d.x, d.y, sectors);
        ++counts[keys[i]];
    }
    std::vector<uint32_t> next(counts.size(), 0);
    // Exclusive prefix sum gives each key's first slot: counts {3, 2, 0, 4} give next {0, 3, 5,
    // 5}.
    for (size_t k = 1; k < counts.size(); ++k) next[k] = next[k - 1] + counts[k - 1];
    index.nearCount = counts[0];
    index.starts.assign(next.begin() + 1, next.end());
    index.starts.push_back(n);
    if (sectors == 0) index.starts.clear();
    std::vector<uint32_t> order(n);
    // Ascending i keeps each group in its original order.
    for (uint32_t i = 0; i < n; ++i) order[next[keys[i]]++] = i;
    return order;
}

void appendRun(std::vector<InstanceRange>& runs, uint32_t from, uint32_t to) {
    if (to <= from) return;
    if (!runs.empty() && runs.back().offset + runs.back().count == from)
        runs.back().count += to - from;
    else
        runs.push_back({from, to - from});
}

std::vector<InstanceRange> visibleInstanceRanges(const InstanceSectors& index, uint32_t firstSector,
                                                 uint32_t sectorCount) {
    const uint32_t sectors = index.starts.empty() ? 0u : uint32_t(index.starts.size() - 1);
    std::vector<InstanceRange> out;
    if (sectors == 0) {
        appendRun(out, 0, index.nearCount);
        return out;
    }
    const uint32_t total = index.starts[sectors];
    if (sectorCount >= sectors) {
        appendRun(out, 0, index.nearCount);
        appendRun(out, index.starts[0], total);
        return out;
    }
    const uint32_t first = firstSector % sectors;
    const uint32_t last = first + sectorCount;  // one past, may pass the end
    // Sectors from 0 (when the run wraps) come right after the near group, so they go first.
    if (last > sectors) {
        appendRun(out, 0, index.nearCount);
        appendRun(out, index.starts[0], index.starts[last - sectors]);
        appendRun(out, index.starts[first], total);
    } else {
        appendRun(out, 0, index.nearCount);
        appendRun(out, index.starts[first], index.starts[last]);
    }
    return out;
}
