#pragma once
// Band passes that the composite tone operators (pastel colours, the weighed black-and-white
// points, luminance flattening and their kin) chain between the operators they call. Each
// pass is a band task for MP_MT_AddTask: it handles rows firstRow..endRow-1 of its task
// record and reads everything else from the MP_CompositeJob the composite fills before
// queuing it. Bands and passes are the composite's choice; every task writes only its own
// rows, so any split gives the same result.

#include "operators/operator_frame.h"

#include <cstdint>
#include <memory>

// The job record of the composite passes: the final mix's record (width, height, source,
// destination, processed, opacity, layer mode) plus the fields of the passes below.
struct MP_CompositeJob : MP_FrameJob {
    float pastelAmount = 0.0f;     // p, 0..1
    uint32_t *histogram = nullptr; // 65536 counters per slice, slice s at histogram + 65536 s
    uint16_t *greyPlane = nullptr; // one value per pixel: the channel mean
    float curveExponent = 1.0f;    // gamma of the flatten blend
};

constexpr int MP_HISTOGRAM_BINS = 65536;

// Pastel colours of the source rows into the destination rows: the value is lifted to
// V^(1 - 0.9 p) and the saturation pulled down to about a quarter at p = 1. Reads
// pastelAmount. Source and destination may be one image.
void MP_CalcPastelRows(TaskFuncParams task);

// Destination = (w14 x processed + (16384 - w14) x source) >> 14 per channel, with
// w14 = (int)(opacity x 16384) limited to 0..16384. Reads processed, source, opacity; any
// two of the three images may be the same.
void MP_CalcOpacityBlendRows(TaskFuncParams task);
// The w14 of that blend.
int32_t MP_OpacityWeight14(float opacity);

// Clears the 65536 counters of the task's slice (its sliceIndex) and counts the red, the
// green and the blue value of every source pixel of its rows into them (three counts per
// pixel). The composite adds the slices up after the wait.
void MP_CalcRGBHistogramRows(TaskFuncParams task);

// ---- Luminance flattening, three steps in this order.

// 1. Flatness and grey value of each pixel of the task's rows. Flatness is 1 where the
//    channel sums of the 7 x 7 neighbourhood (clipped at the image border) equal the
//    pixel's own and falls to 0 as their mean absolute difference grows. The flatness
//    plane (one 16-bit value per pixel) is written through the job's `destination`, the
//    channel mean (R + G + B) / 3 to greyPlane. Reads the source; the source rows three
//    above and below the band are read too, so the source must not be any of the planes.
void MP_CalcFlatnessMapRows(TaskFuncParams task);

// 2. Fills MP_FlattenWeightTable on the calling thread: the 14-bit weight (16383 = full)
//    of a grey value i / 65535, highest at the target luminance a and falling to 0 at a
//    distance of 0.1 + 0.15 width, scaled by the strength.
void MP_FillFlattenWeightTable(float targetLuminance, float strength, float width);
extern int32_t MP_FlattenWeightTable[MP_HISTOGRAM_BINS];

// 3. Blends the composite's processed image P toward P^gamma by the weight of each pixel's
//    grey value and its flatness, with the source O as the other end:
//      inner  = ((16384 - e) O + e (int)((P k)^gamma x 65535)) >> 14
//      result = ((16384 - m) O + m inner) >> 14,  e = weight[grey], m = flatness >> 2.
//    Job fields: `destination` is P and receives the result in place, `processed` holds the
//    flatness plane of step 1, greyPlane the grey plane, `source` O, curveExponent gamma.
void MP_CalcFlattenBlendRows(TaskFuncParams task);

// ---- The working copy and the work image of a composite.

// A composite's private record: a full copy of the caller's, taken once. Before each
// operator it chains, the composite writes that operator's rows into it and passes it on;
// values a chained operator writes into its record (black and white points) therefore
// stay there for the following steps.
class MP_CompositeRecord
{
public:
    explicit MP_CompositeRecord(const MP_Params &caller) : m_params(std::make_unique<MP_Params>(caller)) {}

    MP_Params *get() const { return m_params.get(); }
    void setSlider(int row, float value) { m_params->p[row][0] = value; }
    // Six points (x, y) into columns 0..11.
    void setCurve(int row, const float (&points)[12]);
    // The end rows every chained operator gets: layer mode 0 at opacity 100 and a geometry
    // row of zeros, so that only the composite's own final mix applies the user's layer
    // effect and geometry.
    void setPlainEnd(int layerRow, int geometryRow);
    // All parameter rows to zero, for composites that build each chained operator's rows
    // from nothing.
    void clearRows();

private:
    std::unique_ptr<MP_Params> m_params;
};

using MP_WorkImage = std::unique_ptr<uint16_t, MP_FreeDeleter>;

// The first operator of a chain reads the source and writes the work image. One that
// fails (for want of memory) has written nothing there; with `result` not 0 the source is
// copied into the work image, so that the chain goes on from the source instead of from
// undefined memory, and the failed step is counted (MP_ChainedStep).
void MP_ChainFromSourceOnFailure(int32_t result, const uint16_t *source, uint16_t *work, int width, int height);

// An RGB16 work image of width x height pixels from the C allocator (at least 6 bytes per
// pixel whatever bytesPerPixel says, as every pass writes three samples); null when it
// cannot be had.
MP_WorkImage MP_AllocWorkImage(int width, int height, int bytesPerPixel);
