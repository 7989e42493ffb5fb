#pragma once
// Engine start-up and teardown, and the lookup tables built at start-up. The tables
// replace per-pixel transcendental functions in the operators: a 16-bit channel value
// indexes the 65536-entry tables directly. They are filled by MP_UI_Init and only read
// afterwards.

#include <cstdint>

constexpr int MP_LUT_SIZE = 65536;

// exp(-k / 65535).
extern float MP_ExpTable[MP_LUT_SIZE];

// The entry of a weight index such as (dx^2 + dy^2) x scale, held to the table before it
// is converted: a narrow reach under wide kernel rows gives products beyond int's range,
// whose conversion has no defined value. Negative indexes give entry 0, NaN the last.
// Within 0..65535 this is the truncated index, as the weights are specified.
inline float MP_ExpTableAt(float index)
{
    return MP_ExpTable[index < 65535.0f ? (index > 0.0f ? int(index) : 0) : MP_LUT_SIZE - 1];
}
// sqrt(k / 65535).
extern float MP_SqrtTable[MP_LUT_SIZE];
// (k / 65535)^0.25.
extern float MP_FourthRootTable[MP_LUT_SIZE];
// log2(1 + k / 65535); entry 0 is 0.001 so that callers may divide by it.
extern float MP_Log2Table[MP_LUT_SIZE];

// Alternative names some operator families use for the same tables.
inline float (&MP_ExpLUT)[MP_LUT_SIZE] = MP_ExpTable;
inline float (&MP_SqrtLUT)[MP_LUT_SIZE] = MP_SqrtTable;

// Unit directions of (x, y, z) / 32 for x, y, z = 0..31 as colours 0x00XXYYZZ, index
// (x x 32 + y) x 32 + z.
constexpr int MP_NORMAL_TABLE_SIZE = 32 * 32 * 32;
extern int32_t MP_NormalTable[MP_NORMAL_TABLE_SIZE];

// The colour wheel as an 80 x 80 RGB16 picture (rows top to bottom), shown by the
// position picker.
constexpr int MP_COLOR_WHEEL_SIZE = 80;
extern uint16_t MP_ColorWheelPicture[MP_COLOR_WHEEL_SIZE * MP_COLOR_WHEEL_SIZE * 3];

// Hue, saturation and value of every colour (i, j, k) / 127 with 128 levels per
// channel, each x 65535; entry (i x 128 + j) x 128 + k holds three values. The table
// (12 MB, two million conversions) is filled on its first request, once per process,
// so that a start that never converts through it does not pay for it.
constexpr int MP_HSV_TABLE_LEVELS = 128;
const uint16_t *MP_GetHSVTable();

// The 250 x 250 RGB16 fractal picture rendered at start-up, shown by the position picker.
constexpr int MP_SAMPLE_PICTURE_SIZE = 250;
extern uint16_t MP_SamplePicture[MP_SAMPLE_PICTURE_SIZE * MP_SAMPLE_PICTURE_SIZE * 3];

// Puts the engine into its defined state: keeps the textures folder, clamps the thread
// count to 1..64, keeps the screen size, writes every engine default, clears the buffers
// and the texture table, builds the lookup tables (the HSV table on first request) and
// renders the sample picture.
// Returns the sample picture's result code (MP_SUCCESS when it ran). Calling it again
// is harmless: buffers and textures held from before are freed first.
int MP_UI_Init(const char *texturesPath, int threadCount, int screenWidth, int screenHeight);

// Frees what the engine holds: scratch, auto-adapt, texture, geometry, overlay,
// create-mask, mask-blend, transfer and pooled work buffers. Engine values and tables
// stay.
void MP_UI_Exit();

// The textures folder given to MP_UI_Init.
const char *MP_UI_GetTexturesPath();

// Fill the RGB-to-HSV table (again) and the normal-direction table (part of MP_UI_Init).
void MP_CM_InitHSVTable();
void MP_InitNormalTable();
