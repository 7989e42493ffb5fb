#pragma once
// The patch of the patch filters as their reference versions in the tests work it out: the
// diamond of reach k around a pixel, cut where the picture ends, each offset weighed
// exp(-(dx² + dy²)) and the weights scaled to sum to 65535.

#include <algorithm>
#include <cmath>
#include <vector>

namespace patch_reference
{

struct PatchPoint {
    int dx, dy;
    float w;
};

// Offsets within kx0..kx1 and ky0..ky1 (the reach k cut at the edges).
inline std::vector<PatchPoint> DiamondPatch(int k, int kx0, int kx1, int ky0, int ky1)
{
    std::vector<PatchPoint> patch;
    float weights = 0.0f;
    for (int dy = ky0; dy <= ky1; ++dy)
        for (int dx = std::max(kx0, -(k - std::abs(dy))); dx <= std::min(kx1, k - std::abs(dy)); ++dx) {
            patch.push_back({dx, dy, std::exp(-float(dx * dx + dy * dy))});
            weights += patch.back().w;
        }
    for (PatchPoint &p : patch)
        p.w = p.w / weights * 65535.0f;
    return patch;
}

} // namespace patch_reference
