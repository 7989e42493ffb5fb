#include "hdr/weight_window.h"

#include "core/engine_init.h"

namespace
{

MP_CalcLocal<MP_HDRCentredTables> g_hdrCentredTables;

} // namespace

MP_HDRCentredTables &MP_HDRCalcCentredTables()
{
    return g_hdrCentredTables.ref();
}

MP_CalcLocal<float[MP_SPATIAL_TABLE_SIDE * MP_SPATIAL_TABLE_SIDE]> MP_HDRSpatialTable;

MP_HDRWindow::MP_HDRWindow(const MP_Params *params, int w, int h) : width(w), height(h), lx(params->lx)
{
    radius = MP_HDRWeightRadius(params, &step);
}

const float *MP_FillHDRSpatialTable(const MP_HDRWindow &window)
{
    float *spatial = MP_HDRSpatialTable.get();
    const int r = window.radius;
    // The record's rows may be wider than the cut radius (the caller sized them for the
    // uncut one): those columns get weights too, never a value of an earlier call.
    int reach = r;
    for (int ky = -r; ky <= r; ++ky)
        reach = std::max(reach, std::clamp<int>(window.lx[MP_MAX_KERNEL_HEIGHT + ky], 0, MP_MAX_KERNEL_HEIGHT));
    const float scale = 65535.0f / float(r * r);
    for (int ky = -r; ky <= r; ++ky) {
        float *row = spatial + (MP_MAX_KERNEL_HEIGHT + ky) * MP_SPATIAL_TABLE_SIDE + MP_MAX_KERNEL_HEIGHT;
        for (int kx = -reach; kx <= reach; ++kx)
            row[kx] = MP_ExpTableAt(float(kx * kx + ky * ky) * scale);
    }
    return spatial;
}
