/*
 * Bends an exposure locally onto the reference by displacing the points of a grid and redrawing
 * the image through them. MP_AlignDetail lets the search frame prepare the exposure's bitmap and
 * check the present agreement, then builds the grid, runs PointSearch on one point after another,
 * smooths the field and hands warpMeshRows to the frame's finish step. In the grid, x and y are
 * destination positions while dx and dy are the source positions read for them, so the warp
 * samples backwards. The bands only read the grid, which must be complete and smoothed by then.
 */
#include "hdr/align_detail.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/samplers.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using mp_sampler::clampIndex;

// Regular and displaced grid points, n x n, row j at [j * n].
struct Grid {
    int n = 0;
    std::vector<float> x, y;   // regular positions
    std::vector<float> dx, dy; // displaced positions
    size_t at(int j, int i) const { return size_t(j) * size_t(n) + size_t(i); }
    // Exact comparison works because an undisplaced point is stored as its regular position plus
    // 0, which is the same float.
    bool moved(size_t k) const { return dx[k] != x[k] || dy[k] != y[k]; }
};

// Reference samples on a diamond around a grid point: every 4th row and column of
// |dx| + |dy| <= r.
struct Patch {
    std::vector<int> rowDy, rowEnd; // samples of row k end at rowEnd[k]
    std::vector<int> sampleDx;
    std::vector<uint8_t> value;

    // Appends without clearing, so it must run once on an empty patch; only the values are
    // refilled for each grid point. Radius 10 gives rows -10, -6, -2, 2, 6, 10 with 1, 3, 5, 5, 3,
    // 1 samples, 18 in all, and rowEnd 1, 4, 9, 14, 17, 18.
    void layout(int r)
    {
        for (int dyp = -r; dyp <= r; dyp += 4) {
            const int e = r - std::abs(dyp);
            for (int dxp = -e; dxp <= e; dxp += 4)
                sampleDx.push_back(dxp);
            rowDy.push_back(dyp);
            rowEnd.push_back(int(sampleDx.size()));
        }
        value.resize(sampleDx.size());
    }
    int size() const { return int(sampleDx.size()); }
};

struct PointSearch {
    const uint8_t *reference;
    const uint8_t *bitmap;
    int w, h;

    uint8_t at(const uint8_t *b, int x, int y) const
    {
        return b[size_t(clampIndex(y, h)) * size_t(w) + clampIndex(x, w)];
    }

    // Best displacement of the point at (G, F): vertical candidates from the middle out,
    // for each the horizontal ones; the sweep ends at a full score or when the best has
    // not changed for more than MP_align_detail_maxstall_y vertical candidates.
    void search(int g, int f, int ax, int ay, float t, Patch &patch, int *bestDx, int *bestDy)
    {
        const int v = patch.size();
        for (int k = 0, row = 0; row < int(patch.rowDy.size()); ++row) {
            const int y = clampIndex(f + patch.rowDy[row], h);
            for (; k < patch.rowEnd[row]; ++k)
                patch.value[k] = reference[size_t(y) * size_t(w) + clampIndex(g + patch.sampleDx[k], w)];
        }
        // Five pixels act as a gate: a candidate that differs in one of them is dropped before its
        // patch is counted, however well the patch would have matched.
        const uint8_t quick[5] = {at(reference, g, f - 2), at(reference, g - 2, f), at(reference, g, f),
                                  at(reference, g + 2, f), at(reference, g, f + 2)};
        // The threshold becomes the score to beat. With 18 samples and t = 0.9 it is int(16.2) =
        // 16, so a displacement needs at least 17 matches; if none has them, the point stays at
        // displacement 0.
        int best = int(float(v) * t);
        int stalled = 0;
        int previous = best;
        *bestDx = 0;
        *bestDy = 0;
        for (int ky = 0; ky <= 2 * ay && best < v; ++ky) {
            const int dy = MP_AlignZig(ky);
            const int yp = f + dy;
            for (int kx = 0; kx <= 2 * ax && best < v && yp >= 0 && yp < h; ++kx) {
                const int dx = MP_AlignZig(kx);
                const int xp = g + dx;
                if (xp < 0 || xp >= w)
                    continue;
                if (at(bitmap, xp, yp - 2) != quick[0] || at(bitmap, xp - 2, yp) != quick[1] ||
                    at(bitmap, xp, yp) != quick[2] || at(bitmap, xp + 2, yp) != quick[3] ||
                    at(bitmap, xp, yp + 2) != quick[4])
                    continue;
                // A candidate with v - best misses or more cannot beat the best.
                const int allowed = v - best;
                int misses = 0;
                for (int k = 0, row = 0; row < int(patch.rowDy.size()) && misses < allowed; ++row) {
                    const uint8_t *line = bitmap + size_t(clampIndex(yp + patch.rowDy[row], h)) * size_t(w);
                    for (; k < patch.rowEnd[row]; ++k)
                        misses += line[clampIndex(xp + patch.sampleDx[k], w)] != patch.value[k];
                }
                // Strictly fewer misses are required, so among equally good displacements the one
                // tried first is kept.
                if (misses < allowed) {
                    best = v - misses;
                    *bestDx = dx;
                    *bestDy = dy;
                }
            }
            if (best == previous) {
                if (++stalled > MP_align_detail_maxstall_y)
                    break;
            } else {
                stalled = 0;
                previous = best;
            }
        }
    }
};

// Each displaced interior point moves to the regular position plus the 1 2 1 / 2 8 2 /
// 1 2 1 mean of its neighbourhood's displacements; border points keep theirs.
void smoothField(Grid &grid)
{
    const int n = grid.n;
    // The sums read these copies; reading the grid itself would mix already smoothed neighbours
    // into later points.
    const std::vector<float> ox = grid.dx, oy = grid.dy;
    static constexpr float kWeights[3][3] = {{1, 2, 1}, {2, 8, 2}, {1, 2, 1}};
    for (int j = 1; j < n - 1; ++j) {
        for (int i = 1; i < n - 1; ++i) {
            float sx = 0.0f, sy = 0.0f;
            for (int a = -1; a <= 1; ++a) {
                for (int b = -1; b <= 1; ++b) {
                    const size_t k = grid.at(j + a, i + b);
                    sx += kWeights[a + 1][b + 1] * (ox[k] - grid.x[k]);
                    sy += kWeights[a + 1][b + 1] * (oy[k] - grid.y[k]);
                }
            }
            const size_t k = grid.at(j, i);
            // The weights add up to 20, hence 0.05. A point displaced by 5 pixels among unmoved
            // neighbours keeps 8 / 20 of it, 2 pixels, and passes 0.5 pixel to an interior
            // neighbour directly beside it.
            grid.dx[k] = grid.x[k] + sx * 0.05f;
            grid.dy[k] = grid.y[k] + sy * 0.05f;
        }
    }
}

struct MeshJob : MP_JobBlock {
    const Grid *grid = nullptr;
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    int interpolation = 0;
};

// One triangle of the regular grid, mapped affinely onto its displaced vertices, over
// the rows first .. end - 1. upper: the half above the cell's top-left to bottom-right
// diagonal.
void warpTriangle(const MeshJob &job, int j, int i, bool upper, int first, int end)
{
    const Grid &g = *job.grid;
    const size_t k0 = g.at(j, i);
    const size_t k1 = upper ? g.at(j, i + 1) : g.at(j + 1, i);
    const size_t k2 = g.at(j + 1, i + 1);
    // Nothing is written when all three vertices stayed put; those pixels keep what the
    // destination held before the warp.
    if (!g.moved(k0) && !g.moved(k1) && !g.moved(k2))
        return;
    const float e1x = g.x[k1] - g.x[k0], e1y = g.y[k1] - g.y[k0];
    const float e2x = g.x[k2] - g.x[k0], e2y = g.y[k2] - g.y[k0];
    // Twice the signed area of the triangle. Leaving at zero also protects the division by yb - ya
    // below, since the area vanishes when two grid rows fall on the same y.
    const float det = e1x * e2y - e2x * e1y;
    if (det == 0.0f)
        return;
    const float f1x = g.dx[k1] - g.dx[k0], f1y = g.dy[k1] - g.dy[k0];
    const float f2x = g.dx[k2] - g.dx[k0], f2y = g.dy[k2] - g.dy[k0];
    // Displaced edges times the inverse of the regular edges: the matrix turns an offset from k0
    // in the destination into an offset from the displaced k0 in the source.
    const float m00 = (f1x * e2y - f2x * e1y) / det, m01 = (f2x * e1x - f1x * e2x) / det;
    const float m10 = (f1y * e2y - f2y * e1y) / det, m11 = (f2y * e1x - f1y * e2x) / det;

    const int w = job.width, h = job.height;
    const float xa = g.x[g.at(j, i)], xb = g.x[g.at(j, i + 1)];
    const float ya = g.y[g.at(j, i)], yb = g.y[g.at(j + 1, i)];
    const int rowFirst = std::max(int(ya), first);
    // Both ends are included, so a row on a cell border is drawn by the cell above and again by
    // the one below.
    const int rowLast = std::min(int(yb), end - 1);
    for (int y = rowFirst; y <= rowLast; ++y) {
        // Column of the diagonal in this row. In a cell from (10, 5) to (20, 15) it is 13 at row
        // 8: the upper half draws 13 to 20, the lower 10 to 13. The clamp is needed because row
        // int(ya) can lie just before ya.
        const float xd = std::clamp(xa + (float(y) - ya) * (xb - xa) / (yb - ya), xa, xb);
        const int left = int(upper ? xd : xa);
        const int right = std::min(int(upper ? xb : xd), w - 1);
        if (right < left)
            continue;
        const float px = float(left) - g.x[k0], py = float(y) - g.y[k0];
        const float sx0 = g.dx[k0] + m00 * px + m01 * py;
        const float sy0 = g.dy[k0] + m10 * px + m11 * py;
        uint16_t *out = job.destination + (size_t(y) * size_t(w) + size_t(left)) * 3;
        if (job.interpolation < 1) {
            // Nearest pixel, the position stepped in 14-bit fixed point. The conversion
            // rounds, so that a whole-pixel displacement a float rounding error short of
            // its value still lands on its pixel.
            if (int(sy0) < 0 || int(sy0) >= h)
                continue;
            // One pixel is 16384, so an int holds positions below 131072. Column 6.99999 becomes
            // 114687.84, rounds to 114688 and reads column 7 after the shift.
            int fx = int(lrintf(sx0 * 16384.0f)), fy = int(lrintf(sy0 * 16384.0f));
            const int stepX = int(lrintf(m00 * 16384.0f)), stepY = int(lrintf(m10 * 16384.0f));
            for (int x = left; x <= right; ++x, out += 3, fx += stepX, fy += stepY) {
                const uint16_t *in =
                    job.source + (size_t(clampIndex(fy >> 14, h)) * size_t(w) + size_t(clampIndex(fx >> 14, w))) * 3;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        } else {
            for (int x = left; x <= right; ++x, out += 3) {
                const float step = float(x - left);
                const float sx = std::clamp(sx0 + m00 * step, 0.0f, float(w - 1));
                const float sy = std::clamp(sy0 + m10 * step, 0.0f, float(h - 1));
                const MP_RGB16 p = MP_tex2D16intBilinearTable(sx, sy, w, h, job.source);
                out[0] = p.r;
                out[1] = p.g;
                out[2] = p.b;
            }
        }
    }
}

// The cells of every grid row that reaches into the band, in the order the whole mesh
// would be drawn, so rows shared by two cells end as in one pass.
void warpMeshRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const MeshJob *>(task.job);
    const Grid &g = *job.grid;
    for (int j = 0; j < g.n - 1; ++j) {
        // Truncated like the row limits in warpTriangle, so a cell ending on the band's first row
        // still draws there. Column 0 is enough because the points of a grid row share one y.
        if (int(g.y[g.at(j + 1, 0)]) < task.firstRow || int(g.y[g.at(j, 0)]) >= task.endRow)
            continue;
        for (int i = 0; i < g.n - 1; ++i) {
            warpTriangle(job, j, i, true, task.firstRow, task.endRow);
            warpTriangle(job, j, i, false, task.firstRow, task.endRow);
        }
    }
}

} // namespace

// A null image returns MP_ZEROPOINTER; a failed preparation or agreement check returns the frame's
// own code. The point search runs on the calling thread.
int MP_AlignDetail(int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure, int w,
                   int h, int interpolation, float quality, float radius, int gridSpacing, float threshold,
                   float *before, float *after, const uint8_t *referenceBitmap)
{
    const int range = 4 + int(float(w + h) * 0.5f * 0.01f * radius);
    const int patchRadius = std::min(64, 10 + int(54.0f * quality));
    // The upper limit keeps int(samples x t) below the sample count; at 1 the sweep's condition
    // best < v would fail at once and no point could move.
    const float t = std::clamp(threshold, 0.8f, 0.9999999f);
    if (!referenceImage || !exposure)
        return MP_ZEROPOINTER;

    MP_AlignSearchFrame frame(group, scratch, w, h);
    float beforeValue = 0.0f;
    int result = frame.prepare(exposure, referenceBitmap);
    if (result == MP_SUCCESS) {
        beforeValue = frame.subsampledAgreement();
        result = frame.checkBefore(beforeValue, before);
    }
    if (result != MP_SUCCESS)
        return result;

    const int64_t spacing = std::max(1, gridSpacing);
    // 1000 x 600 pixels at spacing 10 give 6000 cells and int(sqrt(6001)) = 77 points a side. The
    // lower limit of 2 keeps the divisions by n - 1 from dividing by zero.
    const int64_t cells = int64_t(w) * h / (spacing * spacing);
    Grid grid;
    grid.n = std::clamp(int(std::sqrt(double(cells + 1))), 2, 101);
    const int n = grid.n;
    grid.x.resize(size_t(n) * n);
    grid.y.resize(size_t(n) * n);
    const float columnStep = float(w) / float(n - 1);
    for (int j = 0; j < n; ++j) {
        const float y = std::clamp(float(j) * float(h) / float(n - 1), 0.0f, float(h - 1));
        for (int i = 0; i < n; ++i) {
            grid.x[grid.at(j, i)] = float(i) * columnStep;
            grid.y[grid.at(j, i)] = y;
        }
    }
    grid.dx = grid.x;
    grid.dy = grid.y;

    const float cellW = float(w) / float(n), cellH = float(h) / float(n);
    Patch patch;
    patch.layout(patchRadius);
    PointSearch search{referenceBitmap, frame.bitmap(), w, h};
    for (int j = 0; j < n; ++j) {
        // At most a quarter of a cell each way, so two neighbours moving towards each other still
        // keep about half a cell between them. Edge points slide only along their edge and corners
        // stay, which holds the displaced outline on the frame.
        const int ay = (j == 0 || j == n - 1) ? 0 : std::min(int(cellH * 0.25f), range);
        for (int i = 0; i < n; ++i) {
            const int ax = (i == 0 || i == n - 1) ? 0 : std::min(int(cellW * 0.25f), range);
            const size_t k = grid.at(j, i);
            int dx = 0, dy = 0;
            search.search(int(grid.x[k]), int(grid.y[k]), ax, ay, t, patch, &dx, &dy);
            grid.dx[k] = grid.x[k] + float(dx);
            grid.dy[k] = grid.y[k] + float(dy);
        }
    }
    smoothField(grid);

    MeshJob job;
    job.width = w;
    job.height = h;
    job.grid = &grid;
    job.source = exposure;
    job.destination = frame.work();
    job.interpolation = interpolation;
    float afterValue = 0.0f;
    return frame.finish(warpMeshRows, &job, true, beforeValue, -1.0f, &afterValue, after);
}

// Quality 0 means patch radius 10 with 18 samples, and radius 0 a range of 4 pixels, less where a
// quarter of a cell is smaller.
int MP_AlignMikro(int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure, int w, int h,
                  int interpolation, float *before, float *after, const uint8_t *referenceBitmap)
{
    return MP_AlignDetail(group, scratch, referenceImage, exposure, w, h, interpolation, 0.0f, 0.0f, 10, 0.9f, before,
                          after, referenceBitmap);
}
