#pragma once
// Geometry sets: up to 32 soft-edged superellipses per operator that limit where the
// operator acts. Additive sets (direction 1) open areas, subtractive sets (direction 2)
// cut areas out; a row of MP_Params holds the sets, 8 floats each:
//   0 direction (0 none, 1 additive, 2 subtractive), 1 and 2 half-axes as fractions of
//   width and height, 3 sharpness, 4 shape (diamond .. ellipse .. rectangle),
//   5 intensity, 6 and 7 centre as fractions of width and height.
//
// MP_PrepareGeometrySets turns such a row, in place, into per-set reciprocal axes,
// exponents and pixel centres, and builds the calculation's tables: separable distance terms
// per column and per row in 2^28 fixed point, a 16384-entry falloff curve per set and,
// per image row, the lists of sets that reach it. The per-pixel opacity then costs a
// few table reads per set that reaches the row.
//
// Each calculation has its own tables (core/calc_tables.h), which describe its last
// preparation only: prepare, run the operator's workers, wait for them. A row is prepared
// once after it was filled: preparing it again transforms it again.

#include "core/color_math.h"
#include "core/params.h"

#include <cstdint>

// Fixed-point 1 of the distance terms; a term or a sum of terms above
// MP_GEOMETRY_TERM_ONE - 1 lies outside the shape.
constexpr int32_t MP_GEOMETRY_TERM_ONE = 1 << 28;
constexpr int MP_GEOMETRY_FALLOFF_SIZE = 16384;

// Grows the calling calculation's tables to an image of width x height (they never shrink
// before MP_FreeGeometrySetBuffers). Returns MP_SUCCESS or MP_OUTOFMEMORY.
int MP_AllocGeometrySetBuffers(int width, int height);
void MP_FreeGeometrySetBuffers();

// Prepares parameter row `row` of params for an image of width x height: rewrites the
// row, fills geometry_addidx / geometry_addam, geometry_subidx / geometry_subam and
// geometry_needed (number of active sets, 0 = no limit) and builds the tables. When the
// tables cannot be allocated (or the size or row is unusable) geometry_needed becomes 0
// and the operator acts everywhere.
void MP_PrepareGeometrySets(int width, int height, int row, MP_Params *params);

// Geometry opacity 0..1 of pixel (x, y) under the last preparation. Only for
// geometry_needed != 0; width, height and row are accepted for the callers' convenience
// and not used (the prepared tables decide).
float MP_calcGeometryMethodOpacity(int x, int y, int width, int height, int row, const MP_Params *params);

// The calling calculation's prepared tables, for the loops that ask pixel by pixel: taken
// once per band and handed to the form below.
struct MP_GeometryTables;
const MP_GeometryTables *MP_CalcGeometryTables();
float MP_calcGeometryMethodOpacity(const MP_GeometryTables *tables, int x, int y, const MP_Params *params);

// The same for the pixels x0..x1-1 of row y, written to opacity[0 .. x1-x0-1]; cheaper
// than per-pixel calls because rows outside every set are filled at once.
void MP_calcGeometryRowOpacity(int y, int x0, int x1, const MP_Params *params, float *opacity);

// (1 - g) x source + g x effect, per channel.
inline MP_Color MP_calcGeometryMethodBlend(MP_Color source, MP_Color effect, float g)
{
    const float keep = 1.0f - g;
    return {keep * source.r + g * effect.r, keep * source.g + g * effect.g, keep * source.b + g * effect.b};
}
