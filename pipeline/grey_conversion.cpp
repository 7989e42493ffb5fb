/*
 * Runs per-pixel passes over interleaved 16-bit RGB images, split into bands of rows. Each public
 * pass checks its arguments, fills a PassJob on its own stack and hands it with a worker function
 * to runGreyPassBands; the worker then handles the rows from firstRow up to, but not including,
 * endRow. The grey workers share one loop and the colour blends another. The ratio blends read
 * brightness from the image's green channel alone, so they belong after the grey conversion.
 */
#include "grey_conversion.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/task_queue.h"

#include <cmath>

namespace {

// Filter weights by hue sector: red, yellow, green, cyan, blue, magenta.
constexpr float kFilterRed[6] = {1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1.0f};
constexpr float kFilterGreen[6] = {0.1f, 1.0f, 1.0f, 1.0f, 0.1f, 0.1f};
constexpr float kFilterBlue[6] = {0.1f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f};

// Holds the parameters of whichever pass is running, with width and height coming from the base.
// Workers cast task.job to this type unchecked, so start them only with a PassJob.
struct PassJob : MP_JobBlock {
    const uint16_t *source = nullptr; // also the "before" image of the intensity blend
    uint16_t *destination = nullptr;
    float weights[3] = {};
    float amount = 0.0f;
    int32_t factor = 0; // intensity blend, 13-bit fixed point
};

// Without the clamp, 65536 would wrap to 0 when narrowed to 16 bits. The fraction is cut off, not
// rounded.
inline uint16_t clampStore(float v)
{
    v = v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
    return uint16_t(int(v));
}

template <class GreyFn>
inline void greyRows(const TaskFuncParams &task, GreyFn grey)
{
    const auto *job = static_cast<const PassJob *>(task.job);
    const float wr = job->weights[0], wg = job->weights[1], wb = job->weights[2];
    const size_t first = size_t(task.firstRow) * size_t(job->width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job->width) * 3;
    for (size_t i = first; i < end; i += 3) {
        // All three channels are read before any is written, which is what lets source and
        // destination be one buffer.
        const uint16_t v = clampStore(grey(float(job->source[i]) * wr, float(job->source[i + 1]) * wg,
                                           float(job->source[i + 2]) * wb));
        job->destination[i] = v;
        job->destination[i + 1] = v;
        job->destination[i + 2] = v;
    }
}

void MP_ColorFilterGreyRGBTask(TaskFuncParams task)
{
    // 0.33333 rather than a third: white comes out as 65534, as stored results expect.
    greyRows(task, [](float r, float g, float b) { return r * 0.33333f + g * 0.33333f + b * 0.33333f; });
}

void MP_ColorFilterGreyHSVTask(TaskFuncParams task)
{
    greyRows(task, [](float r, float g, float b) { return std::fmax(r, std::fmax(g, b)); });
}

// Takes the midpoint of the largest and smallest weighted channel, so pure red comes out half as
// bright as with the HSV worker.
void MP_ColorFilterGreyHSLTask(TaskFuncParams task)
{
    greyRows(task, [](float r, float g, float b) {
        return (std::fmax(r, std::fmax(g, b)) + std::fmin(r, std::fmin(g, b))) * 0.5f;
    });
}

void MP_ColorFilterGreyLumaTask(TaskFuncParams task)
{
    greyRows(task, [](float r, float g, float b) { return r * 0.299f + g * 0.587f + b * 0.114f; });
}

void MP_BlendIntensityTask(TaskFuncParams task)
{
    const auto *job = static_cast<const PassJob *>(task.job);
    const int32_t k = job->factor;
    const size_t first = size_t(task.firstRow) * size_t(job->width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job->width) * 3;
    for (size_t i = first; i < end; ++i) {
        const int32_t before = job->source[i];
        // With before 1000, image 3000 and k 4096 (f = 0.5) this gives 1000 + (2000 * 4096 >> 13)
        // = 2000. The product is 32-bit: for the largest difference, 65535, it fits up to k =
        // 32768, or f = 4.
        int32_t v = before + (((int32_t(job->destination[i]) - before) * k) >> 13);
        // Factors above 8192 extrapolate: before 10000 and image 50000 at f = 2 reach 90000,
        // stored as 65535.
        v = v < 0 ? 0 : (v > 65535 ? 65535 : v);
        job->destination[i] = uint16_t(v);
    }
}

// The colour blends: pixel(image colour, unprocessed colour) returns the blended colour
// before the amount is applied, or the final colour when it handles the amount itself.
template <class PixelFn>
inline void blendRows(const TaskFuncParams &task, PixelFn pixel)
{
    const auto *job = static_cast<const PassJob *>(task.job);
    const float a = job->amount;
    const size_t first = size_t(task.firstRow) * size_t(job->width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job->width) * 3;
    for (size_t i = first; i < end; i += 3) {
        const MP_Color image = MP_ColorFromRGB16(job->destination + i);
        const MP_Color original = MP_ColorFromRGB16(job->source + i);
        const MP_Color result = pixel(image, original, a);
        // Nothing is clamped here, so the pixel function must return channels within 0..1.
        job->destination[i] = uint16_t(int(result.r * 65535.0f));
        job->destination[i + 1] = uint16_t(int(result.g * 65535.0f));
        job->destination[i + 2] = uint16_t(int(result.b * 65535.0f));
    }
}

// Methods 0 and 3: the grey brightness (green channel) tints the unprocessed colour
// scaled to that brightness.
inline MP_Color ratioBlend(MP_Color image, MP_Color original, float a, float mean)
{
    if (mean < 0.001f)
        mean = 0.001f;
    // With a = 1, grey 0.2 and an original of 0.6, 0.3, 0.3, the mean is 0.4 and q is 0.5; the
    // result 0.3, 0.15, 0.15 has the mean 0.2 again. A bright grey over a strong colour can pass
    // 1, hence the upper limit below.
    const float q = std::fmax(image.g, 0.001f) / mean;
    return {std::fmin(1.0f, (1.0f - a) * image.r + a * q * original.r),
            std::fmin(1.0f, (1.0f - a) * image.g + a * q * original.g),
            std::fmin(1.0f, (1.0f - a) * image.b + a * q * original.b)};
}

inline float clampUnit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

inline float clampSaturation(float s)
{
    return s < 0.001f ? 0.001f : (s > 1.0f ? 1.0f : s);
}

void MP_BlendOriginalRGBTask(TaskFuncParams task)
{
    blendRows(task, [](MP_Color image, MP_Color original, float a) {
        return ratioBlend(image, original, a, (original.r + original.g + original.b) / 3.0f);
    });
}

void MP_BlendOriginalLumaTask(TaskFuncParams task)
{
    blendRows(task, [](MP_Color image, MP_Color original, float a) {
        return ratioBlend(image, original, a, 0.299f * original.r + 0.587f * original.g + 0.114f * original.b);
    });
}

void MP_BlendOriginalHSVTask(TaskFuncParams task)
{
    blendRows(task, [](MP_Color image, MP_Color original, float a) {
        // Hue and saturation come from the unprocessed colour, the value from the image. In a grey
        // image the largest channel is the grey level itself.
        const float value = clampUnit(std::fmax(image.r, std::fmax(image.g, image.b)));
        float hue = 0.0f, saturation = 0.0f, unused = 0.0f;
        MP_RGBtoHSV(original.r, original.g, original.b, &hue, &saturation, &unused);
        MP_Color c{};
        MP_HSVtoRGB(hue, clampSaturation(saturation), value, &c.r, &c.g, &c.b);
        return MP_Color{(1.0f - a) * image.r + a * c.r, (1.0f - a) * image.g + a * c.g, (1.0f - a) * image.b + a * c.b};
    });
}

void MP_BlendOriginalHSLTask(TaskFuncParams task)
{
    blendRows(task, [](MP_Color image, MP_Color original, float a) {
        const float lightness = clampUnit(std::fmax(image.r, std::fmax(image.g, image.b)));
        float hue = 0.0f, saturation = 0.0f, unused = 0.0f;
        MP_RGBtoHSL(original.r, original.g, original.b, &hue, &saturation, &unused);
        MP_Color c{};
        MP_HSLtoRGB(hue, clampSaturation(saturation), lightness, &c.r, &c.g, &c.b);
        return MP_Color{(1.0f - a) * image.r + a * c.r, (1.0f - a) * image.g + a * c.g, (1.0f - a) * image.b + a * c.b};
    });
}

// The record is the entry's own: conversions of two calculations run at once.
void runGreyPassBands(MP_TaskFunc worker, PassJob &job, int height)
{
    // Only a pointer to the job is stored, so the caller's record must stay alive until the last
    // band is done.
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, height, MP_BandsPerThread * MP_UI_GetThreadCount(), true);
}

} // namespace

void MP_CalcColorFilterWeights(float a, float b, float weights[3])
{
    const int i = int(a);
    // The sectors form a ring: a = 5.5 mixes magenta (5) and red (0) in equal parts, and a = 6 is
    // red again.
    const int k0 = ((i % 6) + 6) % 6;
    const int k1 = (k0 + 1) % 6;
    const float t = a - std::floor(a);
    const float *tables[3] = {kFilterRed, kFilterGreen, kFilterBlue};
    float w[3];
    for (int c = 0; c < 3; ++c) {
        const float base = (1.0f - t) * tables[c][k0] + t * tables[c][k1];
        // At b = 0 every channel gets 0.5, at b = 1 the plain table mix. Above 1 the contrast is
        // extrapolated and can turn negative: a = 0, b = 2.5 gives 1.75, -0.5, -0.5.
        w[c] = base * b + (1.0f - b) * 0.5f;
    }
    float sum = w[0] + w[1] + w[2];
    if (!(sum > 0.001f))
        sum = 0.001f;
    // Dividing by the mean evens out brightness between filters before the clamp: a = 0, b = 1
    // gives 1, 0.1, 0.1 with mean 0.4, so 2.5, 0.25, 0.25, stored as 1, 0.25, 0.25.
    for (int c = 0; c < 3; ++c)
        weights[c] = clampUnit(w[c] / (sum / 3.0f));
}

void MP_MT_CalcColorFilterGrey(int space, float a, float b, const uint16_t *source, uint16_t *destination, int width,
                               int height)
{
    // Indexed by space - 1, so the order must follow EGreySpace.
    static const MP_TaskFunc workers[4] = {MP_ColorFilterGreyRGBTask, MP_ColorFilterGreyHSVTask,
                                           MP_ColorFilterGreyHSLTask, MP_ColorFilterGreyLumaTask};
    if (space < eGREY_RGB || space > eGREY_LUMA || width <= 0 || height <= 0)
        return;
    PassJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;
    MP_CalcColorFilterWeights(a, b, job.weights);
    runGreyPassBands(workers[space - 1], job, height);
}

void MP_MT_BlendIntensity(const uint16_t *before, uint16_t *image, int width, int height, float f)
{
    if (width <= 0 || height <= 0)
        return;
    PassJob job;
    job.width = width;
    job.height = height;
    job.source = before;
    job.destination = image;
    // Scales f to match the worker's shift by 13, so 1.0 becomes 8192.
    job.factor = int32_t(f * 8192.0f);
    runGreyPassBands(MP_BlendIntensityTask, job, height);
}

void MP_MT_BlendOriginalColors(int width, int height, float amount, const uint16_t *unprocessed, uint16_t *image,
                               int method)
{
    // Indexed by the method number directly, so reordering the entries would change what callers
    // get.
    static const MP_TaskFunc workers[4] = {MP_BlendOriginalRGBTask, MP_BlendOriginalHSVTask, MP_BlendOriginalHSLTask,
                                           MP_BlendOriginalLumaTask};
    if (method < 0 || method > 3 || width <= 0 || height <= 0)
        return;
    PassJob job;
    job.width = width;
    job.height = height;
    job.source = unprocessed;
    job.destination = image;
    job.amount = amount;
    runGreyPassBands(workers[method], job, height);
}
