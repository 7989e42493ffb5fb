/*
 * Computes a per-pixel opacity from elliptical shapes that add to or subtract from a mask.
 * Preparation converts one parameter row to pixel units, then fills three kinds of tables in
 * parallel slices: a falloff curve per shape, a distance term per column and row, and per image
 * row the shapes that reach it. The opacity functions then need just two term look-ups, an integer
 * addition and one falloff look-up per shape. They rely on a preparation that left geometry_needed
 * above 0, and on the params block it filled.
 */
#include "core/geometry_sets.h"

#include "core/calc_tables.h"
#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// Largest term sum still inside a shape. With 2^28 as one, shifting it right by 14 gives 16383,
// the last falloff index.
constexpr int32_t kTermLimit = MP_GEOMETRY_TERM_ONE - 1;
// Twice one, so adding any other term, none of which is negative, stays beyond the limit. Two of
// them sum to 2^30, which still fits an int32_t.
constexpr int32_t kTermOutside = 2 * MP_GEOMETRY_TERM_ONE;
// Floats per set in a parameter row: 0 type (0 off, 1 additive, 2 subtractive), 1 and 2 the x and
// y axes, 3 sharpness, 4 shape exponent, 5 intensity, 6 and 7 the centre. Preparation overwrites 1
// to 4, 6 and 7 with derived values.
constexpr int kSetValues = 8;
constexpr int kGeometrySetsMaxSlices = 16;

} // namespace

// The tables of one calculation's last preparation.
struct MP_GeometryTables {
    // Column k's x-term and row k's y-term of one set, side by side.
    struct TermPair {
        int32_t x;
        int32_t y;
    };
    // What each falloff table was built from. A table is valid only after a build that ran
    // to the end; an aborted build leaves it invalid so that the next preparation rebuilds.
    struct FalloffKey {
        float sharpness;
        float exponent;
        float intensity;
        bool valid;
    };

    // One owned array per set, indexed by column for x and by row for y, hence as long as the
    // larger image side.
    TermPair *terms[MP_MAX_GEOMETRYSETS] = {};
    int termCapacity[MP_MAX_GEOMETRYSETS] = {};

    // Kept from one preparation to the next; a table's content means something only while its key
    // is valid.
    float falloff[MP_MAX_GEOMETRYSETS][MP_GEOMETRY_FALLOFF_SIZE];
    FalloffKey falloffKey[MP_MAX_GEOMETRYSETS] = {};

    // Per image row: the additive and subtractive sets whose y-extent covers the row.
    uint8_t *addRowSets = nullptr; // rowCapacity x 32 set indices
    uint8_t *addRowCount = nullptr;
    uint8_t *subRowSets = nullptr;
    uint8_t *subRowCount = nullptr;
    int rowCapacity = 0;

    // The struct owns raw arrays, so a copy would free them a second time.
    MP_GeometryTables() = default;
    MP_GeometryTables(const MP_GeometryTables &) = delete;
    MP_GeometryTables &operator=(const MP_GeometryTables &) = delete;
    ~MP_GeometryTables() { release(); }

    void releaseRows()
    {
        delete[] addRowSets;
        delete[] addRowCount;
        delete[] subRowSets;
        delete[] subRowCount;
        addRowSets = addRowCount = subRowSets = subRowCount = nullptr;
        rowCapacity = 0;
    }

    void release()
    {
        for (int set = 0; set < MP_MAX_GEOMETRYSETS; ++set) {
            delete[] terms[set];
            terms[set] = nullptr;
            termCapacity[set] = 0;
        }
        releaseRows();
    }
};

namespace
{

using TermPair = MP_GeometryTables::TermPair;
using FalloffKey = MP_GeometryTables::FalloffKey;

MP_CalcLocal<MP_GeometryTables> g_geometryTables;

// Lives on the stack of MP_PrepareGeometrySets, which works because each pass is awaited before
// the next starts. Workers take the tables from here instead of looking them up per calculation.
struct GeometryJob : MP_JobBlock {
    MP_GeometryTables *tables = nullptr;
    const float *sets = nullptr; // the prepared parameter row
    int active[MP_MAX_GEOMETRYSETS] = {};
    int activeCount = 0;
    int rebuild[MP_MAX_GEOMETRYSETS] = {};
    int rebuildCount = 0;
    bool panorama = false;
    const MP_Params *params = nullptr;
};

// Whether a set's reciprocal axis and exponent describe a shape at all. Rows from
// presets are not validated, and a negative or NaN axis or exponent would otherwise
// produce wrapped or undefined fixed-point terms.
inline bool usableAxis(float reciprocalAxis, float exponent)
{
    return reciprocalAxis > 0.0f && exponent > 0.0f;
}

// Fixed-point term of a normalised distance d: d^t in 2^28 units inside the shape.
// Powers that are not finite count as outside, so no term can index the falloff table
// out of range.
inline int32_t distanceTerm(float d, float t)
{
    // Written as a negated comparison so that a NaN distance also counts as outside.
    if (!(d <= 1.0f))
        return kTermOutside;
    const float f = std::pow(d, t);
    if (!(f >= 0.0f && f <= 2.0f))
        return kTermOutside;
    // d = 0.5 with t = 2 gives 0.25, stored as 2^26. A distance of exactly 1 gives 2^28, one above
    // kTermLimit, so the rim itself is outside.
    return int32_t(f * float(MP_GEOMETRY_TERM_ONE));
}

void buildFalloffSlice(TaskFuncParams task)
{
    const auto *job = static_cast<const GeometryJob *>(task.job);
    for (int k = 0; k < job->rebuildCount; ++k) {
        const int set = job->rebuild[k];
        const float *values = job->sets + set * kSetValues;
        const float sharpness = values[3];
        // Takes back part of the power already contained in the terms. A shape exponent of 1 stays
        // 1 whatever the constant is.
        const float shapeExponent = 1.0f / (values[4] * MP_GEOMETRY_SHARPNESS_EXP + (1.0f - MP_GEOMETRY_SHARPNESS_EXP));
        const float intensity = values[5];
        float *table = job->tables->falloff[set];
        for (int j = task.firstRow; j < task.endRow; ++j) {
            // Entry 0 is the centre and yields the full intensity, entry 16383 is the rim and
            // yields 0. Halfway, with shape exponent 1 and sharpness 2, the result is 0.5^2 = 0.25
            // of the intensity.
            const float level = float(j) * (1.0f / 16383.0f);
            table[j] = std::pow(1.0f - std::pow(level, shapeExponent), sharpness) * intensity;
        }
    }
}

void buildXTermSlice(TaskFuncParams task)
{
    const auto *job = static_cast<const GeometryJob *>(task.job);
    const float width = float(job->width);
    for (int k = 0; k < job->activeCount; ++k) {
        const int set = job->active[k];
        const float *values = job->sets + set * kSetValues;
        const float kx = values[1];
        const float exponent = values[4];
        const float cx = values[6];
        TermPair *terms = job->tables->terms[set];
        if (!usableAxis(kx, exponent)) {
            for (int x = task.firstRow; x < task.endRow; ++x)
                terms[x].x = kTermOutside;
            continue;
        }
        for (int x = task.firstRow; x < task.endRow; ++x) {
            float offset = std::fabs(float(x) - cx);
            // With width 1000, centre 950 and x = 20 the direct offset is 930, but across the seam
            // it is 70, and the smallest one counts.
            if (job->panorama) // a set near one side reaches in from the other
                offset = std::min({std::fabs(float(x) - width - cx), offset, std::fabs(float(x) + width - cx)});
            terms[x].x = distanceTerm(offset * kx, exponent);
        }
    }
}

// Fills the y half of the pairs whose x half buildXTermSlice writes. Rows do not wrap, even for a
// panorama.
void buildYTermSlice(TaskFuncParams task)
{
    const auto *job = static_cast<const GeometryJob *>(task.job);
    for (int k = 0; k < job->activeCount; ++k) {
        const int set = job->active[k];
        const float *values = job->sets + set * kSetValues;
        const float ky = values[2];
        const float exponent = values[4];
        const float cy = values[7];
        TermPair *terms = job->tables->terms[set];
        const bool usable = usableAxis(ky, exponent);
        for (int y = task.firstRow; y < task.endRow; ++y)
            terms[y].y = usable ? distanceTerm(std::fabs(float(y) - cy) * ky, exponent) : kTermOutside;
    }
}

// Writes to `covering` those of the `count` sets in `sets` whose y-extent covers row y and
// returns how many there are.
uint8_t listCoveringSets(const MP_GeometryTables &tables, const int32_t *sets, int count, int y, uint8_t *covering)
{
    int found = 0;
    for (int k = 0; k < count; ++k) {
        const int set = sets[k];
        // The x-term is at least 0, so a row whose y-term alone exceeds the limit cannot be
        // covered at any column.
        if (tables.terms[set][y].y <= kTermLimit)
            covering[found++] = uint8_t(set);
    }
    return uint8_t(found);
}

// Reads the finished y-terms, so it has to run after buildYTermSlice. Each row owns a fixed block
// of set indices, which lets slices write without touching each other's rows.
void buildRowListSlice(TaskFuncParams task)
{
    const auto *job = static_cast<const GeometryJob *>(task.job);
    const MP_Params *params = job->params;
    MP_GeometryTables &t = *job->tables;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const size_t rowSets = size_t(y) * MP_MAX_GEOMETRYSETS;
        t.addRowCount[y] =
            listCoveringSets(t, params->geometry_addidx, params->geometry_addam, y, t.addRowSets + rowSets);
        t.subRowCount[y] =
            listCoveringSets(t, params->geometry_subidx, params->geometry_subam, y, t.subRowSets + rowSets);
    }
}

// One pass over `count` entries in min(16, thread count) slices, awaited.
void runSliced(MP_TaskFunc worker, GeometryJob &job, int count, const MP_Params *params)
{
    TaskFuncParams task{};
    task.params = const_cast<MP_Params *>(params);
    task.job = &job;
    const int slices = std::max(1, std::min(kGeometrySetsMaxSlices, MP_UI_GetThreadCount()));
    MP_MT_RunRowBands(worker, &task, count, slices);
}

void clearGeometry(MP_Params *params)
{
    params->geometry_addam = 0;
    params->geometry_subam = 0;
    params->geometry_needed = 0;
}

// Largest falloff value of the sets in `sets` that cover column x of a row whose
// y-terms were already checked; -1 when none covers it.
inline float coverage(const MP_GeometryTables &tables, const uint8_t *sets, int count, int x, int y)
{
    float best = -1.0f;
    for (int k = 0; k < count; ++k) {
        const TermPair *terms = tables.terms[sets[k]];
        const int32_t tx = terms[x].x;
        // Rejecting the x-term first skips the addition for columns outside the shape; the y-term
        // was already checked when the row list was built.
        if (tx > kTermLimit)
            continue;
        const int32_t sum = tx + terms[y].y;
        if (sum > kTermLimit)
            continue;
        // Dropping 14 bits maps the 2^28 range onto 16384 entries: a sum of 2^27 reads entry 8192.
        const float v = tables.falloff[sets[k]][sum >> 14];
        if (v > best)
            best = v;
    }
    return best;
}

inline float finishOpacity(float additive, float subtractive, bool noAdditiveSets)
{
    // Without additive sets in the whole picture the mask starts full, so a subtractive 0.3 leaves
    // 0.7. If additive sets exist but miss this pixel, it starts at 0 and nothing remains to
    // subtract from.
    if (additive < 0.0f) // no additive set covers the pixel
        additive = noAdditiveSets ? 1.0f : 0.0f;
    if (subtractive >= 0.0f)
        additive -= subtractive;
    if (additive < MP_GEOMETRY_LOW_CLIPPING)
        return 0.0f;
    if (additive > 1.0f)
        return 1.0f;
    return additive;
}

} // namespace

const MP_GeometryTables *MP_CalcGeometryTables()
{
    return g_geometryTables.get();
}

int MP_AllocGeometrySetBuffers(int width, int height)
{
    MP_GeometryTables &t = g_geometryTables.ref();
    const int need = std::max(width, height);
    for (int set = 0; set < MP_MAX_GEOMETRYSETS; ++set) {
        // Buffers grow but do not shrink, so a smaller image reuses them. Growing discards the old
        // terms, which the preparation refills for its active sets.
        if (t.termCapacity[set] >= need)
            continue;
        delete[] t.terms[set];
        t.terms[set] = new (std::nothrow) TermPair[size_t(need)];
        // A failed allocation records capacity 0, so the next call tries again instead of using a
        // null array.
        t.termCapacity[set] = t.terms[set] ? need : 0;
        if (!t.terms[set])
            return MP_HelperFailed(MP_OUTOFMEMORY);
    }
    // The four row arrays share one capacity and are replaced together; if one allocation fails,
    // all are released so that none is left with a different size.
    if (t.rowCapacity < height) {
        t.releaseRows();
        t.addRowSets = new (std::nothrow) uint8_t[size_t(height) * MP_MAX_GEOMETRYSETS];
        t.addRowCount = new (std::nothrow) uint8_t[size_t(height)];
        t.subRowSets = new (std::nothrow) uint8_t[size_t(height) * MP_MAX_GEOMETRYSETS];
        t.subRowCount = new (std::nothrow) uint8_t[size_t(height)];
        if (!t.addRowSets || !t.addRowCount || !t.subRowSets || !t.subRowCount) {
            t.releaseRows();
            return MP_HelperFailed(MP_OUTOFMEMORY);
        }
        t.rowCapacity = height;
    }
    return MP_SUCCESS;
}

// Frees the terms and row lists, so a new preparation must precede further opacity calls. The
// falloff tables are part of the struct and stay valid with their keys.
void MP_FreeGeometrySetBuffers()
{
    g_geometryTables.ref().release();
}

// Converts params->p[row] in place, so the row must hold unconverted values on entry; a second
// call on the same row would scale them again. On invalid sizes, a bad row index or lack of memory
// it returns with all geometry counts at 0.
void MP_PrepareGeometrySets(int width, int height, int row, MP_Params *params)
{
    clearGeometry(params);
    if (width <= 0 || height <= 0 || row < 0 || row >= MP_MAX_PARAMETER)
        return;
    if (MP_AllocGeometrySetBuffers(width, height) != MP_SUCCESS)
        return;

    float *sets = params->p[row];
    MP_GeometryTables &tables = g_geometryTables.ref();
    GeometryJob job;
    job.tables = &tables;
    job.width = width;
    job.height = height;
    job.sets = sets;
    job.params = params;
    job.panorama = MP_UI_GetPanoramaMode() != 0;
    job.activeCount = 0;
    job.rebuildCount = 0;

    for (int set = 0; set < MP_MAX_GEOMETRYSETS; ++set) {
        float *values = sets + set * kSetValues;
        if (values[0] == 0.0f)
            continue;
        if (values[0] == 1.0f)
            params->geometry_addidx[params->geometry_addam++] = set;
        else if (values[0] == 2.0f)
            params->geometry_subidx[params->geometry_subam++] = set;
        job.active[job.activeCount++] = set;

        // Axes become reciprocals in pixels so that workers multiply instead of divide. A value of
        // 0.5 at width 1000 gives 1 / 500.5; the 0.001 share keeps a value of 0 from dividing by
        // zero.
        values[1] = 1.0f / ((values[1] * 0.999f + 0.001f) * float(width));
        values[2] = 1.0f / ((values[2] * 0.999f + 0.001f) * float(height));
        // Inverts the setting: 0 becomes the power 2.0 and 1 becomes 0.001, which holds the curve
        // near full intensity almost to the rim.
        values[3] = (1.0f - values[3]) * 1.999f + 0.001f;
        // Maps 0..1 to an exponent in two pieces that meet at 2, the plain ellipse: 0 gives 1.002,
        // close to a diamond, and 1 gives 4 x 4 + 2 = 18, close to a rectangle.
        const float shape = values[4] * 0.999f + 0.001f;
        if (shape < 0.5f) {
            values[4] = shape * 2.0f + 1.0f;
        } else {
            const float stretch = (shape - 0.5f) * 8.0f;
            values[4] = stretch * stretch + 2.0f;
        }
        values[6] *= float(width);
        values[7] *= float(height);

        // The curve depends on these three converted values alone, so moving or resizing a set
        // rebuilds no falloff table. A NaN compares unequal and forces a rebuild.
        FalloffKey &key = tables.falloffKey[set];
        if (!key.valid || key.sharpness != values[3] || key.exponent != values[4] || key.intensity != values[5]) {
            key = {values[3], values[4], values[5], true};
            job.rebuild[job.rebuildCount++] = set;
        }
    }

    if (job.rebuildCount > 0) {
        runSliced(buildFalloffSlice, job, MP_GEOMETRY_FALLOFF_SIZE, params);
        // The keys were marked valid before the build ran. After an abort some slices may not have
        // been filled, so the marks are withdrawn.
        if (MP_UI_GetAbort() != 0) {
            for (int k = 0; k < job.rebuildCount; ++k)
                tables.falloffKey[job.rebuild[k]].valid = false;
        }
    }
    if (job.activeCount > 0) {
        runSliced(buildXTermSlice, job, width, params);
        runSliced(buildYTermSlice, job, height, params);
    }

    params->geometry_needed = job.activeCount;
    if (job.activeCount > 0)
        runSliced(buildRowListSlice, job, height, params);
}

// Taking the tables as an argument spares the per-calculation look-up for each pixel. x and y must
// lie within the prepared size, since nothing is range-checked here.
float MP_calcGeometryMethodOpacity(const MP_GeometryTables *tables, int x, int y, const MP_Params *params)
{
    const MP_GeometryTables &t = *tables;
    const size_t rowStart = size_t(y) * MP_MAX_GEOMETRYSETS;
    const float additive = coverage(t, t.addRowSets + rowStart, t.addRowCount[y], x, y);
    const float subtractive = coverage(t, t.subRowSets + rowStart, t.subRowCount[y], x, y);
    return finishOpacity(additive, subtractive, params->geometry_addam <= 0);
}

// Size and row are ignored because preparation has already worked them into the tables.
float MP_calcGeometryMethodOpacity(int x, int y, int /*width*/, int /*height*/, int /*row*/, const MP_Params *params)
{
    return MP_calcGeometryMethodOpacity(MP_CalcGeometryTables(), x, y, params);
}

// Covers columns x0 up to but not including x1, with opacity[0] belonging to x0. It gives the same
// values as the per-pixel function but fetches the row's lists once.
void MP_calcGeometryRowOpacity(int y, int x0, int x1, const MP_Params *params, float *opacity)
{
    const MP_GeometryTables &t = *MP_CalcGeometryTables();
    const size_t rowStart = size_t(y) * MP_MAX_GEOMETRYSETS;
    const uint8_t *addSets = t.addRowSets + rowStart;
    const uint8_t *subSets = t.subRowSets + rowStart;
    const int addCount = t.addRowCount[y];
    const int subCount = t.subRowCount[y];
    const bool noAdditiveSets = params->geometry_addam <= 0;
    const int count = x1 - x0;
    if (count <= 0)
        return;
    // A row no set reaches has one constant opacity: 1 without additive sets in the picture,
    // otherwise 0.
    if (addCount == 0 && subCount == 0) {
        std::fill(opacity, opacity + count, finishOpacity(-1.0f, -1.0f, noAdditiveSets));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int x = x0 + i;
        opacity[i] =
            finishOpacity(coverage(t, addSets, addCount, x, y), coverage(t, subSets, subCount, x, y), noAdditiveSets);
    }
}
