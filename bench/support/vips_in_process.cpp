// Compiled on its own, outside the unity batches: the GLib headers that libvips brings
// and Qt's keyword macros (signals, slots) do not go together in one unit.
#ifdef QM_BENCH_VIPS
#include <vips/vips.h>
#endif

#include "support/vips_in_process.h"

#include "core/engine_state.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace qm_bench
{

VipsPicture fixtureVipsPicture()
{
    return {fixtureRGB16().data(), kFixtureWidth, kFixtureHeight, false};
}

#ifdef QM_BENCH_VIPS

namespace
{

// Once per process: without the operation cache every run computes its pixels anew (a
// second run of the same operation on the same picture would otherwise be handed the
// first one's image).
bool vipsStarted()
{
    static const bool started = [] {
        if (VIPS_INIT("qm_bench") != 0)
            return false;
        vips_cache_set_max(0);
        return true;
    }();
    return started;
}

void skipWithVipsError(benchmark::State &state, const char *operation)
{
    const std::string message = std::string("vips ") + operation + " failed in process: " + vips_error_buffer();
    vips_error_clear();
    state.SkipWithError(message.c_str());
}

struct VipsTarget {
    uint8_t *pixels;
    size_t rowBytes;
};

// vips hands the computed rows over in strips, top to bottom; each is copied into place.
int copyStrip(VipsRegion *region, VipsRect *area, void *target)
{
    const auto *to = static_cast<const VipsTarget *>(target);
    const size_t bytes = size_t(area->width) * size_t(VIPS_IMAGE_SIZEOF_PEL(region->im));
    for (int y = area->top; y < area->top + area->height; ++y)
        std::memcpy(to->pixels + size_t(y) * to->rowBytes + size_t(area->left) * VIPS_IMAGE_SIZEOF_PEL(region->im),
                    VIPS_REGION_ADDR(region, area->left, y), bytes);
    return 0;
}

// The operation built on `input` with its arguments; null on failure (vips' error buffer
// says why).
VipsImage *buildOperation(VipsImage *input, const char *operation,
                          const std::vector<std::pair<std::string, std::string>> &arguments)
{
    VipsOperation *op = vips_operation_new(operation);
    if (!op)
        return nullptr;
    g_object_set(op, "in", input, nullptr);
    for (const auto &[name, value] : arguments)
        if (vips_object_set_argument_from_string(VIPS_OBJECT(op), name.c_str(), value.c_str()) != 0) {
            g_object_unref(op);
            return nullptr;
        }
    if (vips_cache_operation_buildp(&op) != 0) {
        vips_object_unref_outputs(VIPS_OBJECT(op));
        g_object_unref(op);
        return nullptr;
    }
    VipsImage *out = nullptr;
    g_object_get(op, "out", &out, nullptr);
    vips_object_unref_outputs(VIPS_OBJECT(op));
    g_object_unref(op);
    return out;
}

} // namespace

double runVipsInProcess(benchmark::State &state, const VipsPicture &picture, const char *operation,
                        const std::vector<std::pair<std::string, std::string>> &arguments)
{
    startEngine();
    if (!vipsStarted()) {
        state.SkipWithError("libvips could not be started");
        return -1.0;
    }
    const int threads = MP_UI_GetThreadCount();
    vips_concurrency_set(threads);

    // The picture as vips reads a 16-bit RGB file (or a float plane), without a copy.
    const int bands = picture.floatPlane ? 1 : 3;
    const VipsBandFormat format = picture.floatPlane ? VIPS_FORMAT_FLOAT : VIPS_FORMAT_USHORT;
    const size_t sampleBytes = picture.floatPlane ? sizeof(float) : sizeof(uint16_t);
    const size_t bytes = size_t(picture.width) * size_t(picture.height) * size_t(bands) * sampleBytes;
    VipsImage *memory = vips_image_new_from_memory(picture.pixels, bytes, picture.width, picture.height, bands, format);
    VipsImage *input = nullptr;
    if (!memory || vips_copy(memory, &input, "interpretation",
                             picture.floatPlane ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_RGB16, nullptr) != 0) {
        if (memory)
            g_object_unref(memory);
        skipWithVipsError(state, operation);
        return -1.0;
    }

    // The result's buffer, touched once so that no run pays for its first use; the size
    // is taken from a first build, as an operation may change format or bands.
    VipsImage *probe = buildOperation(input, operation, arguments);
    if (!probe) {
        g_object_unref(input);
        g_object_unref(memory);
        skipWithVipsError(state, operation);
        return -1.0;
    }
    const size_t rowBytes = size_t(VIPS_IMAGE_SIZEOF_LINE(probe));
    const size_t resultBytes = rowBytes * size_t(probe->Ysize);
    g_object_unref(probe);
    std::unique_ptr<uint8_t[]> result(new uint8_t[resultBytes]);
    std::memset(result.get(), 0, resultBytes);
    VipsTarget target{result.get(), rowBytes};

    double best = 1e30;
    bool failed = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        VipsImage *out = buildOperation(input, operation, arguments);
        const bool computed = out && size_t(VIPS_IMAGE_SIZEOF_LINE(out)) * size_t(out->Ysize) == resultBytes &&
                              vips_sink_disc(out, copyStrip, &target) == 0;
        if (out)
            g_object_unref(out);
        if (!computed) {
            skipWithVipsError(state, operation);
            failed = true;
            break;
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(result.get());
        benchmark::ClobberMemory();
    }
    g_object_unref(input);
    g_object_unref(memory);
    if (failed)
        return -1.0;
    setFixturePixelsProcessed(state);
    state.SetLabel("in process, " + std::to_string(threads) + " threads");
    return best;
}

#else

double runVipsInProcess(benchmark::State &state, const VipsPicture &, const char *,
                        const std::vector<std::pair<std::string, std::string>> &)
{
    state.SkipWithError("libvips is not built in (tools/bench installs libvips-dev)");
    return -1.0;
}

#endif

} // namespace qm_bench
