#pragma once
// Photographic styles and the aging effect: composite operators that run a fixed chain of
// other operators on a work image and mix the chain's result into the destination once,
// through their own layer effect and geometry.
//
// Every chained operator gets a private copy of the caller's record in which the style
// has written that operator's rows, its layer effect set to mode 0 at opacity 100 (unless
// the step sets one of its own) and its geometry row cleared, so that it acts on the
// whole picture. The first step reads the source and writes the work image, every later
// step works on the work image in place; the source is therefore read untouched even when
// it is the destination.
//
// Progress: the operator's window is cut into one share per step; a step skipped by its
// condition still uses up its share.
//
// Every entry returns 0; MP_OUTOFMEMORY when the work image cannot be had; MP_BADSIZE for
// pixels that are not RGB16; the error of a chained operator that fails, or MP_ABORTED
// after an abort: the chain stops there and the destination keeps what it held.
//
// Style rows (sliders on 0..1; a colour in p[r][2..4], a position in p[r][0..1]):
//   Buttercream  0 Intensität, 1 Helligkeit, 2 Körnung, 3 Farbton colour, 4 layer, 5 geometry
//   Holga        0 Intensität, 1 Helligkeit, 2 Körnung, 3 Zentrum position, 4 layer, 5 geometry
//   Orton        0 Intensität, 1 Helligkeit, 2 Körnung, 3 layer, 4 geometry
//   Lomo         0 Intensität, 1 Helligkeit, 2 Körnung, 3 Zentrum position, 4 layer, 5 geometry
//   Rizora       0 Intensität, 1 Helligkeit, 2 Detail, 3 Farbe, 4 layer, 5 geometry
//   LithPrint    0 Intensität, 1 Helligkeit, 2 Körnung, 3 Farbton colour, 4 layer, 5 geometry
//   Infrared     0 Intensität, 1 Helligkeit, 2 Körnung, 3 layer, 4 geometry
//   HighKey      0 Intensität, 1 Details, 2 Farbe, 3 Glättung, 4 Bleichen, 5 layer, 6 geometry
//   LowKey       0 Intensität, 1 Details, 2 Farbe, 3 Glättung, 4 layer, 5 geometry
//   Cross        0 Rot, 1 Grün, 2 Blau, 3 Helligkeit, 4 Körnung, 5 Vignette, 6 layer, 7 geometry
//   IndianSummer 0 Intensität, 1 Helligkeit, 2 Sättigung, 3 Körnung, 4 Leuchten, 5 layer, 6 geometry
//   Aging        0 Alter, 1 Variation, 2 Farbton colour, 3 layer, 4 geometry

#include <cstdint>
#include <span>

struct MP_Params;

using MP_StyleEntry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

// One step of a chain: the operator, its layer and geometry rows (set to the plain end
// before `write` runs), the reach in pixels its `lx` half-widths are refilled for (scaled
// by the record's preview scaling and kernel unit; 0 keeps those of the record or of the
// last refill), the function that writes its rows into the copy from the style's own
// record, and the condition under which it runs (null: always).
struct MP_StyleStep {
    MP_StyleEntry entry;
    int layerRow;
    int geometryRow;
    int lxReach;
    void (*write)(MP_Params &copy, const MP_Params &style);
    bool (*runs)(const MP_Params &style) = nullptr;
};

// A style: its steps and its own layer and geometry rows.
struct MP_StyleChain {
    std::span<const MP_StyleStep> steps;
    int layerRow;
    int geometryRow;
};

// Runs `chain` as a style entry does (see above).
int32_t MP_RunStyleChain(const MP_StyleChain &chain, int32_t width, int32_t height, uint16_t *source,
                         uint16_t *destination, int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                         MP_Params *params);

int32_t MP_calcPixelStyleButtercream(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleHolga(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleOrton(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleLomo(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleRizora(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleLithPrint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleInfrared(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleHighKey(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleLowKey(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStyleCross(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
// Its first step is a pass of its own: yellow to green hues of saturated pixels turn
// towards red (more so in the shadows), with brightness and saturation shifted by
// "Helligkeit" and "Sättigung"; blue-dominant, grey and very dark pixels stay as they are.
// Then the bloom ("Leuchten" above 0.001) and the grain ("Körnung" above 0.001).
int32_t MP_calcPixelStyleIndianSummer(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelAging(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
