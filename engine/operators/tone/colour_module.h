#pragma once
// The colour module's engine side: colour selections over a quantised RGB cube, the masks
// derived from them, and the layer pass that moves the selected colours of an image
// towards a destination hue, saturation and value.
//
// A selection is a hue range (fractions of a turn, 0 and 1 both red; a minimum above the
// maximum wraps through red), a saturation range, a value threshold (darker colours fade
// out with the fourth power of their distance below it), a softness (the width of the
// soft edge) and an invert switch. It is evaluated once per colour of the 128-level RGB
// cube (the RGB table) and then looked up per pixel by the top seven bits of each channel.
//
// Every selection value is held to 0..1 before use (a NaN to 0). Each mask or layer
// calculation builds its own tables, so two calculations on different threads share
// nothing; a cancel (the engine's abort flag) returns MP_ABORTED and leaves the mask or
// the destination as it was.

#include <cstdint>

constexpr int MP_CM_LAYERS = 10;
// Entries of the RGB table: 128 x 128 x 128, index (c0 >> 9) x 16384 + (c1 >> 9) x 128 + (c2 >> 9).
constexpr int MP_CM_RGB_TABLE_SIZE = 128 * 128 * 128;
constexpr int MP_CM_VALUE_TABLE_SIZE = 65536;

// The record of MP_UI_CalcCMEffects, filled by the caller and read only. Layer i takes
// part when active[i] is nonzero.
struct CMEffectParams {
    uint32_t width = 0;
    uint32_t height = 0;
    const uint16_t *source = nullptr; // RGB16
    uint16_t *destination = nullptr;  // RGB16, may be the source
    int32_t active[MP_CM_LAYERS] = {};
    float srcHueMin[MP_CM_LAYERS] = {};
    float srcHueMax[MP_CM_LAYERS] = {};
    float srcSatMin[MP_CM_LAYERS] = {};
    float srcSatMax[MP_CM_LAYERS] = {};
    float srcValue[MP_CM_LAYERS] = {};    // value threshold of the selection
    float srcSoftness[MP_CM_LAYERS] = {}; // width of the selection's soft edge
    int32_t inverted[MP_CM_LAYERS] = {};
    float dstHue[MP_CM_LAYERS] = {}; // where the centre of the source hue range moves to
    float dstSat[MP_CM_LAYERS] = {};
    float dstValue[MP_CM_LAYERS] = {};       // where the source value moves to
    float dstSatContrast[MP_CM_LAYERS] = {}; // 0.5 keeps the saturation spread
    float dstValContrast[MP_CM_LAYERS] = {}; // 0.5 keeps the colour contrast
    int32_t target = 0;                      // the caller's tag (2 result image, 3 mask image); not read here

    // Size, both pointers and every per-layer entry to zero; the target stays.
    void Clear();
    // Every per-layer entry, the size and both pointers agree; the target is not compared.
    bool IsEqual(const CMEffectParams &other) const;
};

// Applies the active layers in order, each to the result of the ones before. With no
// layer active the destination becomes a copy of the source. Returns 0; -2 when the
// record, its source or its destination is null; -1 when a work image or table cannot be
// had; MP_ABORTED on a cancel. Prints its timing while the engine's log output is on.
int MP_UI_CalcCMEffects(const CMEffectParams *params);

// Mask of the selection's weights (0 not selected .. 65535 fully selected), one 16-bit
// value per pixel of the RGB16 source. Returns 0; -2 when the source or the mask is null;
// -1 when a table cannot be had; MP_ABORTED on a cancel. Sizes of 0 or below write nothing.
int MP_CM_CreateGrey16MaskBySelection(float hueMin, float hueMax, float satMin, float satMax, float value,
                                      float softness, int inverted, const uint16_t *source, uint16_t *mask, int width,
                                      int height);

// Mask of the pixels that may be picked as a colour: 0 where the pixel's saturation
// (chroma / max, at least 0.001 / max) and value (max) lie in both ranges, else 65535.
// Results as MP_CM_CreateGrey16MaskBySelection.
int MP_CM_CreateGrey16MaskByPickablilty(float satMin, float satMax, float valMin, float valMax, const uint16_t *source,
                                        uint16_t *mask, int width, int height);

// Fill the engine's shared value weight table (65536 floats, the weight of the value
// k / 65535) and, from it, its shared RGB table. The value table must already hold the
// selection's threshold when the RGB table is built. For callers that read the tables
// themselves (MP_CM_GetRGBTable, MP_CM_GetValueTable); one such caller at a time.
void MP_CM_CreateValueTable(float value);
void MP_CM_CreateRGBTable(float hueMin, float hueMax, float satMin, float satMax, float value, float softness,
                          int inverted);
const uint16_t *MP_CM_GetRGBTable();
const float *MP_CM_GetValueTable();

// The selection weight (0..1) of one colour (red, green, blue in 0..1), evaluated
// directly rather than through the quantised table; shades the colour wheel. With
// `print` set the inputs and the colour's hue, saturation and value are printed.
float MP_CM_CalcSelectionWeight(float red, float green, float blue, float hueMin, float hueMax, float satMin,
                                float satMax, float value, float softness, bool inverted, bool print);
