#pragma once
// Composite masks of the selective painter: an external picture (held at the mask size)
// laid into the painted areas of the image. The picture is zoomed, scrolled, fitted to an
// aspect ratio and optionally tiled; each sample is toned on the way in (midtone contrast,
// saturation, colour temperature, then a luminance curve) and mixed into the destination
// directly or through a layer blend mode, weighted by opacity x mask value in 14-bit fixed
// point.
//
// The composite runs a layer in two steps: MP_CalcSPCompositeTable builds the layer's tone
// table, then MP_CalcSPCompositeMask applies the layer. The tone table belongs to the
// calling thread (the mask step rebuilds it when it was not built for its layer's
// luminance), and the channel tables of the colour temperature are built per mask step,
// so two calculations on different threads share nothing.
//
// Values of the record are held to the painter's ranges before use (a NaN to the low end):
// opacity up to 1, zoom 0.5..1.5, scrolls -1..1, manual aspect 0.1..1.9, contrast,
// saturation and temperature 0..1, luminance 0..2.

#include <cstdint>

struct SPEffectParams;

constexpr int MP_SP_COMPOSITE_TABLE_SIZE = 65536;

// Fills the calling thread's tone table of composite mask `composite` (0..7):
// entry i = trunc((i / 65535)^p x 65535) with p = (2 - luminance)^4 when 2 - luminance
// > 1, else (1 - luminance) x 0.98 + 1; luminance 1 is the identity. The entries are
// filled in thread-count slices. Leaves no table when the memory cannot be had or the
// engine's cancel flag stops the slices; the mask step then builds its own or does nothing.
void MP_CalcSPCompositeTable(SPEffectParams *params, int composite);

// The calling thread's tone table as last built, or null when none is complete.
const int32_t *MP_GetSPCompositeTable();

// Applies composite mask `composite` to the destination pixels x0 <= x < x1, y0 <= y < y1
// in place, reading the mask through the column and row maps. A pixel whose mask value is
// 0, or (without tiling) whose picture position lies outside the picture, is left as it
// is. Does nothing for a missing mask or picture, an empty image or mask, or when a table
// cannot be had.
void MP_CalcSPCompositeMask(SPEffectParams *params, int composite, int x0, int y0, int x1, int y1,
                            const int32_t *columnMap, const int32_t *rowMap);

// The colour treatment of one picture sample (channels 0..65535, in and out): midtone
// contrast (1/1024 units, 1024 neutral), fading out toward black and white; saturation
// against the integer mean (1/1024 units, 0 neutral); then the channel tables (three
// consecutive 65536-entry float tables: red, green, blue). Contrast must lie in 0..2048
// and saturation in -1024..2048.
void MP_CalcSPCompositeColor(int *r, int *g, int *b, int contrast, int saturation, const float *channelTables);

// The three channel tables of a colour temperature (0.35 neutral, lower cooler, higher
// warmer; held to 0..1) into `channelTables` (3 x 65536 floats), in min(16, thread count)
// slices.
void MP_CalcSPCompositeChannelTables(float *channelTables, float temperature);
