#include "operators/tone/bw_point.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <memory>
#include <new>

void MP_CalcBWPointTable(int first, int end, float lummin, float lummax, uint16_t *table)
{
    const float range = lummax - lummin;
    if (!(range > 0.0f)) {
        for (int i = first; i < end; ++i)
            table[i] = uint16_t(i);
        return;
    }
    const float scale = 1.0f / range;
    for (int i = first; i < end; ++i) {
        float v = (float(i) * MP_CURVE_K - lummin) * scale;
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        table[i] = uint16_t(int(v * 65535.0f));
    }
}

int32_t MP_calcPixelbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                            int32_t, MP_Params *params)
{
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[MP_TONE_TABLE_SIZE]);
    if (!table)
        return -1;
    const float lummin = params->lummin;
    const float lummax = params->lummax;
    uint16_t *lut = table.get();
    MP_RunTableSlices(MP_ToneTableSlices(),
                      [&](int first, int end) { MP_CalcBWPointTable(first, end, lummin, lummax, lut); });
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width) * 3;
        const size_t end = size_t(endRow) * size_t(width) * 3;
        for (size_t i = first; i < end; ++i)
            destination[i] = lut[source[i]];
    });
    return 0;
}
