/*
 * Prepares a neighbourhood for a superquadric walk: the reach and step from a slider, a table of
 * spatial weights around the centre, and the walk that reads it. The reach comes first, build()
 * must then succeed, and only after that may walkOver() hand out walks.
 */
#include "operators/detail/bilateral_walk.h"

#include "core/engine_init.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>

namespace
{

// The widest row the kernel rows `lx` can describe (an odd half-width of reach 500).
constexpr int kBilateralWidestRow = MP_MAX_KERNEL_HEIGHT + 1;

} // namespace

MP_BilateralReach MP_BilateralReachOf(const MP_Params *params, int radiusRow)
{
    const auto [reach, step] =
        MP_StepReach(MP_SliderReach(params, radiusRow, 500.0f, float(MP_MAX_KERNEL_HEIGHT)), params);
    MP_BilateralReach result;
    result.reach = reach;
    result.step = step;
    // Maps squared distances onto 0..65535 within the reach: the corner (reach, reach) gives
    // 65535, and a point straight across at the reach gives 32767.5.
    result.scale = 65535.0f / (2.0f * float(reach) * float(reach));
    return result;
}

bool MP_BilateralNeighbourhood::build(const MP_Params *params, const MP_BilateralReach &reach, int bands)
{
    m_params = params;
    m_reach = reach;
    const int16_t *halfWidths = params->lx + MP_MAX_KERNEL_HEIGHT;
    m_columnReach = reach.reach;
    for (int dy = -reach.reach; dy <= reach.reach; ++dy)
        m_columnReach = std::max(m_columnReach, std::clamp(int(halfWidths[dy]), 0, kBilateralWidestRow));
    m_stride = 2 * m_columnReach + 1;
    m_table = MP_GetWorkBuffer<float>(size_t(2 * reach.reach + 1) * size_t(m_stride));
    if (!m_table)
        return false;
    // Entry (0, 0) of the table. With reach 2 and column reach 3 the stride is 7 and the centre
    // index 2 x 7 + 3 = 17, so (-3, -2) lands on index 0.
    float *centre = m_table.as<float>() + size_t(reach.reach) * size_t(m_stride) + size_t(m_columnReach);
    const int columns = m_columnReach, stride = m_stride, rows = reach.reach;
    const float scale = reach.scale;
    MP_RunBandPass(2 * rows + 1, std::max(1, bands), [=](int firstRow, int endRow) {
        for (int dy = firstRow - rows; dy < endRow - rows; ++dy) {
            float *row = centre + dy * stride;
            // Capped before the conversion: a narrow reach under wide rows passes int's range.
            for (int dx = -columns; dx <= columns; ++dx)
                row[dx] = MP_ExpTableAt(float(dx * dx + dy * dy) * scale);
        }
    });
    return true;
}

// The walk borrows the weight table, the row half-widths and the luminance plane, so this object,
// its params and that plane must outlive it.
MP_SuperquadricWalk MP_BilateralNeighbourhood::walkOver(const uint16_t *luminance, int width, int height,
                                                        bool panorama) const
{
    const float *centre = m_table.as<float>() + size_t(m_reach.reach) * size_t(m_stride) + size_t(m_columnReach);
    return MP_SuperquadricWalk{
        luminance, width,    height,       m_reach.reach, m_reach.step, panorama, m_params->lx + MP_MAX_KERNEL_HEIGHT,
        centre,    m_stride, m_columnReach};
}
