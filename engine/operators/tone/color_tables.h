#pragma once
// Colour tables: every RGB colour mapped to a new one through a coarse n x n x n grid
// with trilinear interpolation between the grid colours.
//
// A table of size n holds n^3 entries of three floats (R, G, B, each 0..1), the red index
// varying fastest: entry (r, g, b) lies at float offset (r + g n + b n^2) x 3 and holds
// the output for the input colour (r, g, b) / (n - 1). The colour-scheme operator builds
// one of size 17 from a sample texture, lets its colour settings act on the 4913 grid
// colours instead of on every pixel, and maps the image through the result.
//
// None of these functions checks its tables or images: the caller provides n^3 x 12
// bytes per table and width x height RGB16 pixels. One call at a time.

#include <cstdint>
#include <memory>

constexpr int MP_COLOR_TABLE_SETTINGS = 56;

// The settings of MP_calcLUTtoLUTCalc that have a step behind them. Each step runs only
// when its setting differs from the neutral value given here by more than 0.001.
struct MP_ColorTableSettings {
    float intensity = 1.0f;      // 0..1: how far the table moves from the identity grid
    float brightness = 0.5f;     // 0..1
    float contrast = 0.5f;       // 0..1
    float colorStrength = 0.5f;  // 0..1: distance of the channels from their mean
    float skinProtection = 0.0f; // 0..1: skin-tone grid colours keep their colour
    float skyProtection = 0.0f;  // 0..1: sky-blue grid colours keep their colour
};

// Applies the settings to every entry of `source` and writes `destination` (distinct
// from the source). The planes of constant blue index are split over the engine threads.
void MP_calcLUTtoLUTCalc(int n, const float *source, float *destination, const MP_ColorTableSettings &settings);

// The same with the whole settings record of 56 values as stored settings hand it
// over: 1 intensity, 2 brightness, 3 contrast, 4 colour strength, 54 skin-tone and
// 55 sky-blue protection. The other slots (value 25 an integer) have no step of their
// own and are accepted only to keep the record whole; callers pass their neutral values.
void MP_calcLUTtoLUTCalc(int n, const float *source, float *destination, float intensity, float brightness,
                         float contrast, float colorStrength, float v5, float v6, float v7, float v8, float v9,
                         float v10, float v11, float v12, float v13, float v14, float v15, float v16, float v17,
                         float v18, float v19, float v20, float v21, float v22, float v23, float v24, int v25,
                         float v26, float v27, float v28, float v29, float v30, float v31, float v32, float v33,
                         float v34, float v35, float v36, float v37, float v38, float v39, float v40, float v41,
                         float v42, float v43, float v44, float v45, float v46, float v47, float v48, float v49,
                         float v50, float v51, float v52, float v53, float skinProtection, float skyProtection,
                         float v56);

// Replaces every pixel of the RGB16 image by its colour mapped through the table, in
// place; the rows are split over the engine threads. With a layer mode above 0 the table
// colour is first blended onto the pixel's own colour by that mode.
void MP_calcLUTtoImage(int width, int height, int n, const float *table, int layerMode, uint16_t *image);
// The same from the pixels of `source` into `destination` (which may be the source).
void MP_calcLUTtoImageFrom(int width, int height, int n, const float *table, int layerMode, const uint16_t *source,
                           uint16_t *destination);

// A table of size n (2..kMaxSize) readied for mapping many pixels: every entry widened to
// four floats, so that each corner of a pixel's grid cell loads as one vector. Maps
// exactly as MP_calcLUTtoImage does with layer mode 0, before the store.
class MP_ColorTableMap
{
public:
    // The largest size taken: the widened table then stays below 300 MB.
    static constexpr int kMaxSize = 256;
    // The most colours one mapUnits call takes.
    static constexpr int kMaxCount = 128;

    // Widens `table`; false (and nothing to map with) when n is out of range or memory
    // cannot be had.
    bool prepare(int n, const float *table);

    // Maps `count` colours (channel arrays red, green, blue in 0..1 units, each channel
    // v x k of a 16-bit sample v) into the channel arrays of out (unclamped).
    void mapUnits(const float *const in[3], float *const out[3], int count) const;

    // Maps `count` RGB16 pixels and stores them as MP_StoreUnit does (clamped to 0..1 and
    // truncated). All are read before any is written: the destination may be the source.
    void mapSamples(const uint16_t *source, uint16_t *destination, int count) const;

private:
    struct FreeDeleter {
        void operator()(void *p) const;
    };
    std::unique_ptr<float, FreeDeleter> m_cells;
    int m_n = 0;
};

// Builds a table of size n from an RGB16 sample image: each channel moves 40 % of the way
// from the identity toward the sample's quantile curve and is bent by the sample's
// median; with mode 2 colours of hues the sample lacks also lose saturation toward their
// luminance. Runs on the calling thread. Returns 0, or -1 (nothing written) when the
// sample is missing or empty or the counters cannot be allocated.
int MP_calcImagetoLUT(const uint16_t *pixels, int width, int height, float *table, int n, int mode);
