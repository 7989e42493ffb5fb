// The outputs of every per-pixel operator, on each way through the operator frame, are
// pinned by hashes: speed work on the operators, the frame and the shared helpers must
// not change one output bit, whatever the engine's thread count.

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/simd_dispatch.h"
#include "operators/tone/color_harmonic.h"
#include "support/per_pixel_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace per_pixel_operators_test {

using qm_per_pixel::Case;
using qm_per_pixel::Path;

// Odd sizes: rows are no multiple of any vector width or chunk, and there are more rows
// than bands.
constexpr int kWidth = 293;
constexpr int kHeight = 67;

struct Recorded {
    const char *name;
    const char *path;
    uint64_t hash;
};

// Recorded from the operators before their speed work.
constexpr Recorded kRecorded[] = {
#include "per_pixel_operators_hashes.inc"
};

uint64_t fnv1a(const std::vector<uint16_t> &image)
{
    uint64_t h = 1469598103934665603ull;
    for (uint16_t v : image) {
        h = (h ^ (v & 0xffu)) * 1099511628211ull;
        h = (h ^ (v >> 8)) * 1099511628211ull;
    }
    return h;
}

const Recorded *recorded(const char *name, const char *path)
{
    for (const Recorded &r : kRecorded)
        if (std::strcmp(r.name, name) == 0 && std::strcmp(r.path, path) == 0)
            return &r;
    return nullptr;
}

void startEngine(int threads)
{
    MP_UI_Init("", threads, 1920, 1080);
    MP_UI_AllocTexture(MP_COLOR_SCHEME_FIRST_SLOT, 50, 50, 6, 1);
    qm_per_pixel::sampleColours(reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(MP_COLOR_SCHEME_FIRST_SLOT)));
}

std::vector<uint16_t> input()
{
    std::vector<uint16_t> image(size_t(kWidth) * kHeight * 3);
    qm_per_pixel::randomImage(image.data(), kWidth, kHeight, 0x2545F491u);
    return image;
}

// The output of one case on one path, in place on the fixed image (between two images for
// an operator that reads its destination too).
std::vector<uint16_t> output(const Case &c, Path path)
{
    const size_t values = size_t(kWidth) * kHeight * 3;
    std::vector<uint16_t> image = input(), current(values);
    qm_per_pixel::randomImage(current.data(), kWidth, kHeight, 0x9E3779B9u);
    auto params = std::make_unique<MP_Params>();
    qm_per_pixel::fillRecord(*params, c, path);
    uint16_t *destination = c.readsDestination ? current.data() : image.data();
    EXPECT_EQ(MP_CalcPixelByName(c.name, kWidth, kHeight, image.data(), destination, 6, 6, params.get(), -1, 0, 0), 0)
        << c.name << " " << pathName(path);
    return c.readsDestination ? current : image;
}

// The pixel loops run compiled for the level given, with or without AVX-512's registers,
// restored afterwards.
class SimdLevel
{
public:
    SimdLevel(mp_simd::Level level, bool wide)
        : m_saved(mp_simd::level()), m_savedWide(mp_simd::setAvx512(wide))
    {
        mp_simd::setLevel(level);
    }
    ~SimdLevel()
    {
        mp_simd::setLevel(m_saved);
        mp_simd::setAvx512(m_savedWide);
    }

private:
    mp_simd::Level m_saved;
    bool m_savedWide;
};

TEST(PerPixelOperators, OutputsMatchTheRecordedHashesAtEveryThreadCountAndInstructionSet)
{
    // QM_PRINT_PER_PIXEL_HASHES=1 prints the table of the code as it stands.
    const bool print = std::getenv("QM_PRINT_PER_PIXEL_HASHES") != nullptr;
    // Every thread count with the best instruction set, one with AVX2 but not AVX-512
    // (where the processor has both) and one with the baseline.
    const struct {
        int threads;
        mp_simd::Level level;
        bool wide;
    } runs[] = {{1, mp_simd::supportedLevel(), true},
                {3, mp_simd::supportedLevel(), true},
                {8, mp_simd::supportedLevel(), true},
                {4, mp_simd::supportedLevel(), false},
                {5, mp_simd::Level::Baseline, false}};
    for (const auto &run : runs) {
        const int threads = run.threads;
        const SimdLevel level(run.level, run.wide);
        startEngine(threads);
        for (const Case &c : qm_per_pixel::cases()) {
            for (const Path path : qm_per_pixel::kPaths) {
                if (c.layerRow < 0 && path != Path::Direct)
                    continue;
                const std::vector<uint16_t> out = output(c, path);
                if (path == Path::Direct && threads == 1) {
                    EXPECT_NE(out, input()) << c.name << " changes nothing with its setting";
                }
                const uint64_t hash = fnv1a(out);
                if (print) {
                    if (threads == 1)
                        std::printf("    {\"%s\", \"%s\", 0x%016llxull},\n", c.name,
                                    qm_per_pixel::resultKey(c, path).c_str(),
                                    static_cast<unsigned long long>(hash));
                    continue;
                }
                const std::string key = qm_per_pixel::resultKey(c, path);
                const Recorded *r = recorded(c.name, key.c_str());
                ASSERT_NE(r, nullptr) << c.name << " " << key << " has no recorded hash";
                EXPECT_EQ(hash, r->hash) << c.name << " " << key << " with " << threads << " threads, instruction-set level "
                                       << int(run.level) << (run.wide ? " (AVX-512 allowed)" : "");
            }
        }
    }
    MP_UI_FreeTexture(MP_COLOR_SCHEME_FIRST_SLOT);
}

} // namespace per_pixel_operators_test
