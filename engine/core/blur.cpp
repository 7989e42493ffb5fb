#include "core/blur.h"

#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <emmintrin.h>
#define QM_BLUR_SSE2 1
#endif

namespace
{

enum class Edge { Clamp, Wrap };

// The values a member blurs within one pixel of `stride` values.
struct PlaneLayout {
    static constexpr int stride = 1;
    static constexpr int count = 1;
    static constexpr int offset[1] = {0};
};
struct RGBLayout {
    static constexpr int stride = 3;
    static constexpr int count = 3;
    static constexpr int offset[3] = {0, 1, 2};
};
struct RedBlueLayout {
    static constexpr int stride = 3;
    static constexpr int count = 2;
    static constexpr int offset[2] = {0, 2};
};

// ---- Means. Each form maps a window sum to the value stored by the horizontal step (into
// the intermediate image) and by the vertical step (into the destination).

template <typename T> struct Mean16 {
    using Value = T;
    using Mid = T;
    static constexpr bool isFloat = false;
    static constexpr int64_t maxMagnitude = std::is_signed_v<T> ? 32768 : 65535;
    int32_t e;
    explicit Mean16(int n) : e(65536 / n) {}
    // Arithmetic shifts: sums of signed planes may be negative.
    template <typename Acc> T horizontal(Acc s) const { return T((Acc(e) * (s >> 8)) >> 8); }
    template <typename Acc> T vertical(Acc s) const { return horizontal(s); }
};

struct Mean24 {
    using Value = uint16_t;
    using Mid = uint16_t;
    static constexpr bool isFloat = false;
    static constexpr int64_t maxMagnitude = 65535;
    int64_t d;
    // 2^24 + 600 rather than 2^24: a flat area keeps its value or gains up to 2.
    explicit Mean24(int n) : d(16777816 / n) {}
    template <typename Acc> uint16_t horizontal(Acc s) const
    {
        return uint16_t(std::min<int64_t>(65535, (d * int64_t(s)) >> 24));
    }
    template <typename Acc> uint16_t vertical(Acc s) const { return horizontal(s); }
};

struct MeanFloat {
    using Value = float;
    using Mid = float;
    static constexpr bool isFloat = true;
    float inv;
    explicit MeanFloat(int n) : inv(1.0f / float(n)) {}
    float horizontal(float s) const { return s * inv; }
    float vertical(float s) const
    {
        const float v = s * inv;
        return v < 0.0f ? 0.0f : v;
    }
};

// Rows stay unnormalised; the vertical step divides by n^2 at once.
struct MeanFloatRGB {
    using Value = float;
    using Mid = float;
    static constexpr bool isFloat = true;
    float invSquare;
    explicit MeanFloatRGB(int n) : invSquare(1.0f / (float(n) * float(n))) {}
    float horizontal(float s) const { return s; }
    float vertical(float s) const { return s * invSquare; }
};

// ---- Steps. `even` selects the box filter's window of 2r elements (x - r + 1 .. x + r);
// otherwise the window is x - r .. x + r. Radii are at most width - 1 here (at least 1 for
// the even window), so the horizontal start-up reads stay inside the row.

template <typename Acc, class Layout, class Form>
void horizontalRow(const typename Form::Value *p, typename Form::Mid *o, int width, int r, Edge edge, bool even,
                   const Form &form)
{
    constexpr int S = Layout::stride;
    constexpr int C = Layout::count;
    Acc s[C];
    if (edge == Edge::Wrap) {
        for (int c = 0; c < C; ++c)
            s[c] = Acc(0);
        for (int i = -r; i < r; ++i) {
            const int k = ((i % width) + width) % width;
            for (int c = 0; c < C; ++c)
                s[c] += Acc(p[k * S + Layout::offset[c]]);
        }
        int add = r % width;
        int sub = (width - r % width) % width;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < C; ++c) {
                const int off = Layout::offset[c];
                s[c] += Acc(p[add * S + off]);
                o[x * S + off] = form.horizontal(s[c]);
                s[c] -= Acc(p[sub * S + off]);
            }
            if (++add == width)
                add = 0;
            if (++sub == width)
                sub = 0;
        }
        return;
    }

    for (int c = 0; c < C; ++c)
        s[c] = Acc(r) * Acc(p[Layout::offset[c]]);
    for (int i = 0; i < r; ++i)
        for (int c = 0; c < C; ++c)
            s[c] += Acc(p[i * S + Layout::offset[c]]);
    // Pixels whose window lies inside the row (x - r >= 0 and x + r <= last) need no edge
    // clamps: the row runs as a head, that interior and a tail, in the same order.
    const int last = width - 1;
    const int headEnd = std::min(r, width);
    const int interiorEnd = width - r;
    if (even) {
        const auto evenStep = [&](int x, const typename Form::Value *a, const typename Form::Value *b) {
            for (int c = 0; c < C; ++c) {
                const int off = Layout::offset[c];
                s[c] += Acc(a[off]) - Acc(b[off]);
                o[x * S + off] = form.horizontal(s[c]);
            }
        };
        int x = 0;
        for (; x < headEnd; ++x)
            evenStep(x, p + std::min(x + r, last) * S, p);
        for (; x < interiorEnd; ++x)
            evenStep(x, p + (x + r) * S, p + (x - r) * S);
        for (; x < width; ++x)
            evenStep(x, p + last * S, p + std::max(x - r, 0) * S);
        return;
    }
    const auto oddStep = [&](int x, const typename Form::Value *a, const typename Form::Value *b) {
        for (int c = 0; c < C; ++c) {
            const int off = Layout::offset[c];
            s[c] += Acc(a[off]);
            o[x * S + off] = form.horizontal(s[c]);
            s[c] -= Acc(b[off]);
        }
    };
    int x = 0;
    for (; x < headEnd; ++x)
        oddStep(x, p + std::min(x + r, last) * S, p);
    if constexpr (C == 3 && S == 3) {
        // The three running sums stay in registers through the interior.
        Acc s0 = s[0], s1 = s[1], s2 = s[2];
        for (; x < interiorEnd; ++x) {
            const auto *a = p + (x + r) * 3;
            const auto *b = p + (x - r) * 3;
            auto *out = o + x * 3;
            s0 += Acc(a[0]);
            s1 += Acc(a[1]);
            s2 += Acc(a[2]);
            out[0] = form.horizontal(s0);
            out[1] = form.horizontal(s1);
            out[2] = form.horizontal(s2);
            s0 -= Acc(b[0]);
            s1 -= Acc(b[1]);
            s2 -= Acc(b[2]);
        }
        s[0] = s0, s[1] = s1, s[2] = s2;
    } else if constexpr (C == 1 && S == 1) {
        Acc s0 = s[0];
        for (; x < interiorEnd; ++x) {
            s0 += Acc(p[x + r]);
            o[x] = form.horizontal(s0);
            s0 -= Acc(p[x - r]);
        }
        s[0] = s0;
    } else {
        for (; x < interiorEnd; ++x)
            oddStep(x, p + (x + r) * S, p + (x - r) * S);
    }
    for (; x < width; ++x)
        oddStep(x, p + last * S, p + std::max(x - r, 0) * S);
}

// Calls fn(valueIndex, sumIndex) for every value of columns x0..x1-1 that the layout
// blurs; whole pixels run as one contiguous stretch so the loop vectorises.
template <class Layout, class Fn> inline void forOwnedValues(int x0, int x1, Fn &&fn)
{
    if constexpr (Layout::count == Layout::stride) {
        const int base = x0 * Layout::stride;
        const int n = (x1 - x0) * Layout::stride;
        for (int j = 0; j < n; ++j)
            fn(base + j, j);
    } else {
        for (int i = 0; i < x1 - x0; ++i)
            for (int c = 0; c < Layout::count; ++c)
                fn((x0 + i) * Layout::stride + Layout::offset[c], i * Layout::count + c);
    }
}

#ifdef QM_BLUR_SSE2
// The vertical step's inner loop over one row for the unsigned 16-bit means with 32-bit
// sums, eight values at a time: out = mean(sum), then sum += a - b. The sums are never
// negative and every product fits 32 bits unsigned before its shift (Mean16: e (s >> 8)
// <= 2^24; Mean24: (d s) >> 24 <= 65537), so the SSE2 unsigned 32 x 32 -> 64 products
// give the scalar results exactly. Returns how many values it did.
template <class Form>
constexpr bool kBlurVerticalSse2 = std::is_same_v<Form, Mean24> || std::is_same_v<Form, Mean16<uint16_t>>;

template <class Form>
int blurVerticalRowSse2(uint16_t *out, const uint16_t *add, const uint16_t *sub, int32_t *sums, int n, const Form &form)
{
    constexpr bool form24 = std::is_same_v<Form, Mean24>;
    const __m128i zero = _mm_setzero_si128();
    const __m128i low32 = _mm_set_epi32(0, -1, 0, -1);
    const __m128i top = _mm_set1_epi32(65535);
    const __m128i bias32 = _mm_set1_epi32(32768);
    const __m128i bias16 = _mm_set1_epi16(short(0x8000));
    __m128i factor;
    if constexpr (form24)
        factor = _mm_set1_epi32(int32_t(form.d));
    else
        factor = _mm_set1_epi32(form.e);
    const auto means = [&](__m128i s) {
        if constexpr (!form24)
            s = _mm_srai_epi32(s, 8);
        __m128i even = _mm_mul_epu32(s, factor);
        __m128i odd = _mm_mul_epu32(_mm_srli_epi64(s, 32), factor);
        even = _mm_srli_epi64(even, form24 ? 24 : 8);
        odd = _mm_srli_epi64(odd, form24 ? 24 : 8);
        const __m128i v = _mm_or_si128(_mm_and_si128(even, low32), _mm_slli_epi64(odd, 32));
        if constexpr (form24) {
            const __m128i over = _mm_cmpgt_epi32(v, top);
            return _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, v));
        } else {
            return _mm_and_si128(v, top);
        }
    };
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + j));
        __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + j + 4));
        // Values 0..65535 pack exactly through the signed saturating pack when shifted by
        // 32768 and shifted back.
        const __m128i packed =
            _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(means(s0), bias32), _mm_sub_epi32(means(s1), bias32)), bias16);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + j), packed);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(add + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sub + j));
        s0 = _mm_sub_epi32(_mm_add_epi32(s0, _mm_unpacklo_epi16(a, zero)), _mm_unpacklo_epi16(b, zero));
        s1 = _mm_sub_epi32(_mm_add_epi32(s1, _mm_unpackhi_epi16(a, zero)), _mm_unpackhi_epi16(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + j), s0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + j + 4), s1);
    }
    return j;
}
#endif

// Vertical step over columns x0..x1-1, reading the intermediate image `in` and writing the
// destination `out`; `sums` holds one running sum per owned value.
template <typename Acc, class Layout, class Form>
void verticalColumns(const typename Form::Mid *in, typename Form::Value *out, int width, int height, int x0, int x1,
                     int r, Edge edge, bool even, const Form &form, Acc *sums)
{
    const size_t rowValues = size_t(width) * Layout::stride;
    auto row = [&](int y) { return in + size_t(y) * rowValues; };
    auto addRow = [&](const typename Form::Mid *src, Acc times) {
        forOwnedValues<Layout>(x0, x1, [&](int v, int k) { sums[k] += times * Acc(src[v]); });
    };
    auto clear = [&] { forOwnedValues<Layout>(x0, x1, [&](int, int k) { sums[k] = Acc(0); }); };

    if (edge == Edge::Wrap) {
        // The window of row 0 covers rows -r..r modulo the height: whole turns first.
        const int64_t length = 2 * int64_t(r) + 1;
        const int64_t turns = length / height;
        const int rest = int(length % height);
        const int start = int(((-int64_t(r)) % height + height) % height);
        clear();
        if (turns > 0) {
            for (int y = 0; y < height; ++y)
                addRow(row(y), Acc(1));
            forOwnedValues<Layout>(x0, x1, [&](int, int k) { sums[k] *= Acc(turns); });
        }
        for (int i = 0; i < rest; ++i)
            addRow(row((start + i) % height), Acc(1));
        int add = int((int64_t(r) + 1) % height);
        int sub = start;
        for (int y = 0; y < height; ++y) {
            auto *o = out + size_t(y) * rowValues;
            const auto *a = row(add);
            const auto *b = row(sub);
            forOwnedValues<Layout>(x0, x1, [&](int v, int k) {
                o[v] = form.vertical(sums[k]);
                sums[k] += Acc(a[v]) - Acc(b[v]);
            });
            if (++add == height)
                add = 0;
            if (++sub == height)
                sub = 0;
        }
        return;
    }

    // Clamped: r copies of row 0, then rows 0..r (0..r-1 for the even window), rows past
    // the bottom counted as the last row.
    const int last = height - 1;
    const int through = even ? r - 1 : r;
    forOwnedValues<Layout>(x0, x1, [&](int v, int k) { sums[k] = Acc(r) * Acc(row(0)[v]); });
    for (int y = 0; y <= std::min(through, last); ++y)
        addRow(row(y), Acc(1));
    if (through > last)
        addRow(row(last), Acc(through - last));

    for (int y = 0; y < height; ++y) {
        auto *o = out + size_t(y) * rowValues;
        const auto *b = row(std::max(y - r, 0));
        if (even) {
            const auto *a = row(int(std::min<int64_t>(int64_t(y) + r, last)));
            forOwnedValues<Layout>(x0, x1, [&](int v, int k) {
                sums[k] += Acc(a[v]) - Acc(b[v]);
                o[v] = form.vertical(sums[k]);
            });
        } else {
            const auto *a = row(int(std::min<int64_t>(int64_t(y) + r + 1, last)));
#ifdef QM_BLUR_SSE2
            if constexpr (kBlurVerticalSse2<Form> && std::is_same_v<Acc, int32_t> && Layout::count == Layout::stride) {
                const int base = x0 * Layout::stride;
                const int n = (x1 - x0) * Layout::stride;
                for (int j = blurVerticalRowSse2(o + base, a + base, b + base, sums, n, form); j < n; ++j) {
                    o[base + j] = form.vertical(sums[j]);
                    sums[j] += Acc(a[base + j]) - Acc(b[base + j]);
                }
                continue;
            }
#endif
            forOwnedValues<Layout>(x0, x1, [&](int v, int k) {
                o[v] = form.vertical(sums[k]);
                sums[k] += Acc(a[v]) - Acc(b[v]);
            });
        }
    }
}

// ---- Running a step on the engine's threads. Each call keeps its own job block, so the
// workers see only that call's sizes and images.

int engineBands()
{
    return std::clamp(MP_UI_GetThreadCount(), 1, 64);
}

template <typename Acc, class Layout, class Form> struct StepJob : MP_JobBlock {
    const void *in = nullptr;
    void *out = nullptr;
    int radius = 0;
    Edge edge = Edge::Clamp;
    bool even = false;
    Form form{1};
};

template <typename Acc, class Layout, class Form> void horizontalTask(TaskFuncParams task)
{
    const auto *job = static_cast<const StepJob<Acc, Layout, Form> *>(task.job);
    const size_t rowValues = size_t(job->width) * Layout::stride;
    const auto *in = static_cast<const typename Form::Value *>(job->in);
    auto *out = static_cast<typename Form::Mid *>(job->out);
    for (int y = task.firstRow; y < task.endRow; ++y)
        horizontalRow<Acc, Layout>(in + y * rowValues, out + y * rowValues, job->width, job->radius, job->edge,
                                   job->even, job->form);
}

template <typename Acc, class Layout, class Form> void verticalTask(TaskFuncParams task)
{
    const auto *job = static_cast<const StepJob<Acc, Layout, Form> *>(task.job);
    const int width = job->width;
    const int x0 = int(int64_t(task.sliceIndex) * width / task.sliceCount);
    const int x1 = std::min<int64_t>(width, int64_t(task.sliceIndex + 1) * width / task.sliceCount);
    if (x1 <= x0)
        return;
    // A slice without its column sums leaves its columns alone rather than fail the call;
    // the failure is noted, for the call's caller, whose picture lacks those columns' blur.
    std::unique_ptr<Acc[]> sums(new (std::nothrow) Acc[size_t(x1 - x0) * Layout::count]);
    if (!sums) {
        MP_HelperFailed(MP_OUTOFMEMORY);
        return;
    }
    verticalColumns<Acc, Layout>(static_cast<const typename Form::Mid *>(job->in),
                                 static_cast<typename Form::Value *>(job->out), width, job->height, x0, x1, job->radius,
                                 job->edge, job->even, job->form, sums.get());
}

// How one call runs its steps: on the calling thread (with its own column-sum row) or in
// bands on the engine's threads.
template <typename Acc, class Layout, class Form> struct StepRunner {
    int width;
    int height;
    Edge edge;
    bool even;
    Acc *callerSums; // null: multi-threaded

    void horizontal(const typename Form::Value *in, typename Form::Mid *out, int r, const Form &form) const
    {
        if (callerSums) {
            const size_t rowValues = size_t(width) * Layout::stride;
            for (int y = 0; y < height; ++y)
                horizontalRow<Acc, Layout>(in + y * rowValues, out + y * rowValues, width, r, edge, even, form);
            return;
        }
        StepJob<Acc, Layout, Form> job = makeJob(in, out, r, form);
        TaskFuncParams task{};
        task.job = &job;
        MP_MT_RunRowBands(&horizontalTask<Acc, Layout, Form>, &task, height, engineBands());
    }

    void vertical(const typename Form::Mid *in, typename Form::Value *out, int r, const Form &form) const
    {
        if (callerSums) {
            verticalColumns<Acc, Layout>(in, out, width, height, 0, width, r, edge, even, form, callerSums);
            return;
        }
        StepJob<Acc, Layout, Form> job = makeJob(in, out, r, form);
        TaskFuncParams task{};
        task.job = &job;
        const int slices = engineBands();
        task.sliceCount = slices;
        for (int k = 0; k < slices; ++k) {
            task.sliceIndex = k;
            MP_MT_AddTask(&verticalTask<Acc, Layout, Form>, &task);
        }
        MP_MT_WaitForTasks();
    }

    StepJob<Acc, Layout, Form> makeJob(const void *in, void *out, int r, const Form &form) const
    {
        StepJob<Acc, Layout, Form> job;
        job.width = width;
        job.height = height;
        job.in = in;
        job.out = out;
        job.radius = r;
        job.edge = edge;
        job.even = even;
        job.form = form;
        return job;
    }
};

// Sums fit 32 bits while a window of up to 2 * width values cannot overflow them; wider
// images (large panoramas) sum in 64 bits so that big radii stay exact.
template <class Form, class Fn> auto withAccumulator(int width, Fn &&fn)
{
    if constexpr (Form::isFloat) {
        return fn(float{});
    } else {
        if (2 * int64_t(width) * Form::maxMagnitude <= INT32_MAX)
            return fn(int32_t{});
        return fn(int64_t{});
    }
}

// Radius of each pass of a call.
struct PassPlan {
    enum class Kind { Fixed, Spread } kind = Kind::Fixed;
    int passes = 0;
    int radius = 0; // Fixed: the radius of every pass
    int share = 0;  // Spread: the most one pass takes of the kernel size
    int kernelSize = 0;

    static PassPlan fixed(int passes, int radius) { return {Kind::Fixed, passes, radius, 0, 0}; }
    static PassPlan spread(int passes, int share, int kernelSize)
    {
        return {Kind::Spread, passes, 0, share, kernelSize};
    }

    bool runsAnything() const
    {
        if (passes < 1)
            return false;
        return kind == Kind::Fixed ? radius > 0 : share > 0 && kernelSize > 0;
    }
};

// A caller's pass count of 0 would divide by zero; it runs no pass instead.
int quotient(int kernelSize, int passes)
{
    return passes > 0 ? kernelSize / passes : 0;
}

// Radius of a float quotient of the parameter record, 0 for no pass.
int recordRadius(float kernelSize, float passes)
{
    const float q = kernelSize / passes;
    if (!(q >= 1.0f))
        return 0;
    return q >= float(INT_MAX / 4) ? INT_MAX / 4 : int(q);
}

int recordPasses(float passes)
{
    if (!(passes >= 1.0f))
        return 0;
    return passes >= float(INT_MAX / 4) ? INT_MAX / 4 : int(passes);
}

struct BlurSetup {
    int width;
    int height;
    Edge edge = Edge::Clamp;
    bool even = false;
    bool threaded = false;
};

// Runs the passes of one call; `work` is the caller's intermediate image or null.
template <class Layout, class Form>
int runPasses(const BlurSetup &setup, const PassPlan &plan, const typename Form::Value *src, typename Form::Value *dst,
              typename Form::Mid *work)
{
    using Value = typename Form::Value;
    using Mid = typename Form::Mid;
    if (!plan.runsAnything())
        return MP_SUCCESS;

    MP_WorkBuffer ownWork;
    if (!work) {
        ownWork = MP_GetWorkBuffer<Mid>(size_t(setup.width) * size_t(setup.height) * Layout::stride);
        if (!ownWork)
            return MP_HelperFailed(MP_OUTOFMEMORY);
        work = ownWork.as<Mid>();
    }

    return withAccumulator<Form>(setup.width, [&](auto accTag) {
        using Acc = decltype(accTag);
        std::unique_ptr<Acc[]> sums;
        if (!setup.threaded) {
            sums.reset(new (std::nothrow) Acc[size_t(setup.width) * Layout::count]);
            if (!sums)
                return MP_HelperFailed(MP_OUTOFMEMORY);
        }
        const StepRunner<Acc, Layout, Form> runner{setup.width, setup.height, setup.edge, setup.even, sums.get()};

        const Value *in = src;
        int left = plan.kernelSize;
        for (int pass = 0; pass < plan.passes; ++pass) {
            int r = plan.radius;
            if (plan.kind == PassPlan::Kind::Spread) {
                r = std::min(plan.share, left);
                left -= r;
                if (r <= 0)
                    break;
            }
            r = std::min(r, setup.width - 1);
            // A 2r window needs r >= 1; a 1-wide image still averages its column.
            if (setup.even)
                r = std::max(r, 1);
            const Form form(setup.even ? 2 * r : 2 * r + 1);
            runner.horizontal(in, work, r, form);
            runner.vertical(work, dst, r, form);
            in = dst;
        }
        return MP_SUCCESS;
    });
}

bool badSize(int width, int height)
{
    return width < 1 || height < 1;
}

template <typename T> int checkImages(int width, int height, const T *src, const T *dst)
{
    if (badSize(width, height))
        return MP_BADSIZE;
    if (!src || !dst)
        return MP_ZEROPOINTER;
    return MP_SUCCESS;
}

// Single-direction steps read the source while writing the destination; when both are one
// image the source is copied first so that the running sums see the original values.
template <bool Horizontal> int rgb16Step(int radius, int width, int height, const uint16_t *src, uint16_t *dst)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    if (radius <= 0)
        return MP_SUCCESS;
    const size_t values = size_t(width) * size_t(height) * 3;
    MP_WorkBuffer copy;
    if (src == dst) {
        copy = MP_GetWorkBuffer<uint16_t>(values);
        if (!copy)
            return MP_HelperFailed(MP_OUTOFMEMORY);
        std::memcpy(copy.data(), src, values * sizeof(uint16_t));
        src = copy.as<uint16_t>();
    }
    // A step never reaches further than its own direction: a vertical blur of a narrow,
    // tall picture keeps its whole reach down the columns.
    const int r = std::min(radius, (Horizontal ? width : height) - 1);
    const Mean24 form(2 * r + 1);
    return withAccumulator<Mean24>(width, [&](auto accTag) {
        using Acc = decltype(accTag);
        const StepRunner<Acc, RGBLayout, Mean24> runner{width, height, Edge::Clamp, false, nullptr};
        if constexpr (Horizontal)
            runner.horizontal(src, dst, r, form);
        else
            runner.vertical(src, dst, r, form);
        return MP_SUCCESS;
    });
}

int rgb16KernelSize(int kernelSize, int passes, int width, int height, const uint16_t *src, uint16_t *dst,
                    uint16_t *work, bool callerWork)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    if (callerWork && !work)
        return MP_HelperFailed(MP_OUTOFMEMORY);
    const int r = quotient(kernelSize, passes);
    if (r <= 0) {
        if (src != dst)
            std::memcpy(dst, src, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
        return MP_SUCCESS;
    }
    return runPasses<RGBLayout, Mean24>({width, height, Edge::Clamp, false, true}, PassPlan::fixed(passes, r), src, dst,
                                        work);
}

// The 16-bit planes' kernel-size form: clamped edges, the kernel size shared evenly over
// the passes; with callerWork the caller's buffer holds the intermediate rows.
template <typename T>
int planeKernelSize(int kernelSize, int passes, int width, int height, const T *src, T *dst, T *work, bool callerWork)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    if (callerWork && !work)
        return MP_HelperFailed(MP_OUTOFMEMORY);
    return runPasses<PlaneLayout, Mean16<T>>({width, height, Edge::Clamp, false, true},
                                             PassPlan::fixed(passes, quotient(kernelSize, passes)), src, dst, work);
}

} // namespace

// ---- 16-bit planes

int MP_BlurShortBuffer(int width, int height, const int16_t *src, int16_t *dst, int, int, const MP_Params *params)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    if (!params)
        return MP_ZEROPOINTER;
    const PassPlan plan =
        PassPlan::fixed(recordPasses(params->p[1][0]), recordRadius(params->p[0][0], params->p[1][0]));
    return runPasses<PlaneLayout, Mean16<int16_t>>({width, height}, plan, src, dst, nullptr);
}

int MP_BlurUnsignedShortBuffer(int width, int height, const int16_t *src, int16_t *dst, int, int,
                               const MP_Params *params)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    if (!params)
        return MP_ZEROPOINTER;
    const PassPlan plan =
        PassPlan::fixed(recordPasses(params->p[1][0]), recordRadius(params->p[0][0], params->p[1][0]));
    return runPasses<PlaneLayout, Mean16<int16_t>>({width, height, Edge::Wrap}, plan, src, dst, nullptr);
}

int MP_BlurUnsignedShortBufferSplit(int width, int height, const uint16_t *src, uint16_t *dst, int, int,
                                    const MP_Params *params)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    if (!params)
        return MP_ZEROPOINTER;
    const int kernelSize = recordPasses(params->p[0][0]);
    const int passes = recordPasses(params->p[1][0]);
    const int share = passes > 0 ? int((int64_t(kernelSize) + 1) / passes) : 0;
    return runPasses<PlaneLayout, Mean16<uint16_t>>({width, height, Edge::Wrap},
                                                    PassPlan::spread(passes, share, kernelSize), src, dst, nullptr);
}

int MP_MT_BlurShortBufferKernelSize(int kernelSize, int passes, int width, int height, const int16_t *src, int16_t *dst,
                                    int, int)
{
    return planeKernelSize<int16_t>(kernelSize, passes, width, height, src, dst, nullptr, false);
}

int MP_MT_BlurShortBufferKernelSizeTmp(int kernelSize, int passes, int width, int height, const int16_t *src,
                                       int16_t *dst, int, int, int16_t *work)
{
    return planeKernelSize<int16_t>(kernelSize, passes, width, height, src, dst, work, true);
}

int MP_MT_BlurUnsignedShortBufferKernelSize(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                            uint16_t *dst, int, int)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    const int share = passes > 0 ? int((int64_t(kernelSize) + passes - 1) / passes) : 0;
    return runPasses<PlaneLayout, Mean16<uint16_t>>({width, height, Edge::Clamp, false, true},
                                                    PassPlan::spread(passes, share, kernelSize), src, dst, nullptr);
}

int MP_MT_BlurUnsignedShortBufferKernelSizeTmp(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                               uint16_t *dst, int, int, uint16_t *work)
{
    return planeKernelSize<uint16_t>(kernelSize, passes, width, height, src, dst, work, true);
}

// ---- RGB16 images

int MP_MT_BlurRGB16BufferKernelSize(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                    uint16_t *dst, int, int)
{
    return rgb16KernelSize(kernelSize, passes, width, height, src, dst, nullptr, false);
}

int MP_MT_BlurRGB16BufferKernelSizeTmp(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                       uint16_t *dst, int, int, uint16_t *work)
{
    return rgb16KernelSize(kernelSize, passes, width, height, src, dst, work, true);
}

int MP_MT_BlurRGB16Horizontal(int radius, int width, int height, const uint16_t *src, uint16_t *dst)
{
    return rgb16Step<true>(radius, width, height, src, dst);
}

int MP_MT_BlurRGB16Vertical(int radius, int width, int height, const uint16_t *src, uint16_t *dst)
{
    return rgb16Step<false>(radius, width, height, src, dst);
}

int MP_MT_BlurRGB16RedBlue(int kernelSize, int passes, int width, int height, const uint16_t *src, uint16_t *dst, int,
                           int)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    return runPasses<RedBlueLayout, Mean16<uint16_t>>({width, height, Edge::Clamp, false, true},
                                                      PassPlan::fixed(passes, quotient(kernelSize, passes)), src, dst,
                                                      nullptr);
}

int MP_MT_BoxFilterRGB16(int kernelSize, int passes, int width, int height, const uint16_t *src, uint16_t *dst,
                         uint16_t *work)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    if (!work)
        return MP_SUCCESS;
    return runPasses<RGBLayout, Mean16<uint16_t>>({width, height, Edge::Clamp, true, true},
                                                  PassPlan::fixed(passes, quotient(kernelSize, passes)), src, dst,
                                                  work);
}

// ---- Float images

int MP_BlurFloatBuffer(int kernelSize, int passes, int width, int height, const float *src, float *dst, int, int)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    return runPasses<PlaneLayout, MeanFloat>({width, height}, PassPlan::fixed(passes, quotient(kernelSize, passes)),
                                             src, dst, nullptr);
}

int MP_MT_BlurFloatRGBBufferKernelSize(int kernelSize, int passes, int width, int height, const float *src, float *dst,
                                       int, int)
{
    if (const int check = checkImages(width, height, src, dst); check != MP_SUCCESS)
        return check;
    return runPasses<RGBLayout, MeanFloatRGB>({width, height, Edge::Clamp, false, true},
                                              PassPlan::fixed(passes, quotient(kernelSize, passes)), src, dst, nullptr);
}
