#pragma once
// The light-shape overlays: structure overlays (operators/structure/structure_frame.h) that
// cast a shaped light onto the image. The shape, a texture on a dark ground, is turned,
// stamped into a light layer of the image's size, tinted and laid on as light through the
// masking curve; then the layer is box-blurred and laid on a second time as a soft glow,
// the "Aura".
//
// "Lichtfenster" (MP_calcPixelLightWindow): the light of a window falling into a room.
// Rows: 0 "Typ" (slots 790..799), 1 "Größe" (the shape stretched to 1 + value times the
// image, centred), 2 "Winkel" (turned by value x 360 degrees), 3 "Intensität" s,
// 4 "Aura" (a = 0.25 value), 5 masking curve, 6 layer effect, 7 geometry. Unlit parts move
// towards S^(1 + 0.8 s) by the masking weight, lit parts are lifted by S^(1 + 1.2 s).
//
// "Struktur (Laser)" (MP_calcPixelStructureLaser): laser beams. Rows: 0 "Typ" (slots
// 930..941), 1 "Größe" (1 + 0.999 value times the image), 2 "Winkel", 3 "Intensität" s,
// 4 "Aura" (a = 3 value), 5 "Farbton" (hue shift (value - 0.5) x 360 degrees),
// 6 "Sättigung" (saturation shift 2 value - 1), 7 masking curve, 8 layer effect,
// 9 geometry. Unlit parts stay as they are.
//
// Both run: the first pass with strength s and the user's layer effect and geometry into a
// work image, the blur of the light layer (4 passes, size int(min(W, H) x 0.15 x a)), then
// the second pass with strength a, no layer mode and full opacity (geometry still applies)
// into the destination. Slider and curve values from a preset are held to 0..1. Source
// and destination may be one buffer. Returns 0; MP_OUTOFMEMORY (-1) when the slot holds no
// texture or a buffer cannot be had; MP_ZEROPOINTER without a buffer or record; MP_BADSIZE
// for pixels that are not RGB16 (the destination untouched in these cases); MP_ABORTED on
// a cancel (the destination untouched unless the cancel came during the last pass).

#include <cstdint>

struct MP_Params;
struct MP_StructureTexture;

// The program's sets: 8-bit RGB pictures of our own size (the kernels read each texture's
// size from its slot).
constexpr int MP_LIGHT_SHAPE_TEXTURE_SIZE = 128;
constexpr int MP_LIGHT_WINDOW_FIRST_SLOT = 790;
constexpr int MP_LIGHT_WINDOW_COUNT = 10;
constexpr int MP_LIGHT_LASER_FIRST_SLOT = 930;
constexpr int MP_LIGHT_LASER_COUNT = 12;

// ---- Steps the light overlays share.

// Where the turned shape lands in the image: the rectangle x0..x1 x y0..y1 (it may reach
// outside the image).
struct MP_LightShapeRect {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// How one light overlay runs (see MP_RunLightShape).
struct MP_LightShapeSettings {
    int curveRow = 7, layerRow = 8, geometryRow = 9;
    float turn = 0.5f;         // angle argument of the texture's turn
    MP_LightShapeRect rect;    // where the shape is stamped
    bool stampColumns = false; // every column of the rectangle is stamped (no test on tu)
    float strength = 0.0f;     // first pass
    float hueShift = 0.0f;     // degrees
    float satShift = 0.0f;     // -1..1
    bool window = false;       // the window's blend: unlit parts darkened by P2
    int tableSlices = 1;       // slices of the curve and power tables
    int blurSize = 0, blurPasses = 4;
    float secondStrength = 0.0f;     // second pass
    bool secondKeepsOpacity = false; // the second pass keeps the user's opacity (layer mode 0 all the same)
};

// Stamps rows [firstRow, endRow) of the turned RGB16 shape (tw x th) into the light layer
// (W x H RGB16): pixel (x, y) of the rectangle's clipped columns takes the clamped bilinear
// sample at tu = (x - x0) tw / (x1 - x0), tv = (y - y0) / (y1 - y0) th, for 0 <= tv < th - 1
// and 0 < tu < tw - 1; other pixels are left as they are.
void MP_StampLightShape(const uint16_t *shape, int tw, int th, const MP_LightShapeRect &rect, uint16_t *layer,
                        int width, int height, int firstRow, int endRow);
// The same without the test on tu: every clipped column of the rectangle is stamped.
void MP_StampLightShapeColumns(const uint16_t *shape, int tw, int th, const MP_LightShapeRect &rect, uint16_t *layer,
                               int width, int height, int firstRow, int endRow);

// Entries [first, end) of the power tables: P1[i] = (i / 65535)^e1 and, when p2 is not
// null, P2[i] = (i / 65535)^e2.
void MP_FillLightCurveTables(float *p1, float e1, float *p2, float e2, int first, int end);

// Runs a light overlay whose entry checks have passed and whose texture was fetched.
int32_t MP_RunLightShape(int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                         MP_Params *params, const MP_StructureTexture &texture, const MP_LightShapeSettings &settings);

// ---- The operators.

int32_t MP_calcPixelLightWindow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStructureLaser(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
