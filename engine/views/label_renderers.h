#pragma once
// The pictures of the tool windows that show an image letterboxed into a label: the crop
// window, the geometry painter and the texture thumbnails. All three draw into ARGB32
// pictures of labelWidth x labelHeight (rows packed), place the image with the whole-pixel
// letterbox of MP_UI_CalcLabelImageRectPixels, fill the label around it with the opaque
// view background colour and split the image rows into bands on the engine's workers.
// GUI thread only, one at a time.

#include <cstdint>

// The crop window's picture of an RGB48 image: inside the crop rectangle (fractions 0..1
// of the image: left, top, right, bottom) the image in colour, around it dimmed grey.
// When outLeft, outTop and outRight are all given, nothing is drawn and only the image
// rectangle in the label is written (fractions of the label; outBottom when given too);
// otherwise the picture is drawn and any given output is written as well. Returns 1;
// 0 with -1 in every given output when dst or the image is null.
int MP_UI_RenderCropLabel(int labelWidth, int labelHeight, uint32_t *dst, int imageWidth, int imageHeight,
                          const uint16_t *image, float cropLeft, float cropTop, float cropRight, float cropBottom,
                          float *outLeft, float *outTop, float *outRight, float *outBottom);

// The geometry painter's picture: the RGB48 image, bilinearly scaled; with geometry values
// (geometryCount floats in the layout of an operator's geometry row, eight per shape) at
// most half bright and lightened by the shapes' opacity in proportion to strength (0..1).
// Returns 1; 0 without drawing while the post-processing pipeline runs (it shares the
// engine's geometry tables) or when dst or the image is null.
int MP_UI_RenderGeometryLabel(int labelWidth, int labelHeight, uint32_t *dst, int imageWidth, int imageHeight,
                              const uint16_t *image, const float *geometryValues, int geometryCount, float strength);

// The thumbnail of texture slot slotIndex (0..1279), drawn by the slot's id: 0 grey from
// the green channel, 1 colour with the magenta key (255, 0, 255) shown as a checkerboard of
// 8-pixel squares, 2 compressed colour (63..191), 3 grey from red and green; any other id
// leaves the image rectangle as it was. Slots of 3 channels hold 8-bit RGB, slots of 6
// bytes a pixel 16-bit RGB. Returns 1; 0 when dst is null or the slot holds no pixels or
// too few bytes a pixel for either.
int MP_UI_RenderTextureThumbnail(int labelWidth, int labelHeight, uint32_t *dst, int slotIndex);
