#pragma once
// Distortions that move the sample points by a pattern and light the result like a surface.
//
// "Glasscheibe" (MP_calcPixelGlasStruct, catalogue type "geometry") looks at the picture
// through a pane of structured glass: the glass texture of slot 2 (RGB16; red the slope
// along x, blue the slope along y, 0.5 flat) is tiled s = 2.5 p0 + 0.1 times across each
// side, centred on the picture, and read with the wrap-around sampler at
// (u, v) = (x - w/2, y - h/2) x s (tw/w, th/h). Each pixel is the clamped bilinear sample
// of the picture at (x + 0.05 w rf (tr - 0.5), y + 0.05 h rf (tb - 0.5)), rf = p1
// ("Brechung"), times k = rf^2 (shade - 0.5) + 1, where shade is the cosine between the
// surface normal (-(4 tr - 2), -(4 tb - 2), 1) and the light (p2x - 0.5, p2y - 0.5, 1)
// ("Lichtquelle"; 0 where the surface faces away). Rows: 0 "Struktur", 1 "Brechung",
// 2 "Lichtquelle", 3 layer effect, 4 geometry.
//
// "Wave Distort" (MP_calcPixelWaveDistort, catalogue type "artwork") moves the picture by
// diagonal sine waves: horizontally along x + y with amplitude 0.1 p2 of the width and
// 3 p0 periods a side, vertically along y - x with 0.1 p3 and 3 p1; then zooms about the
// centre by p4 + 1. A point moved out of the picture is black. A second, faster wave,
// shifted by the pixel's luminance, makes highlights: factor r = (1 - |z| / 2)^4 / 2 +
// 1.001 (z the sum of a sine and a cosine wave at the shifted point), blended in by the
// curve of row 5 ("Wellenreflektion") at the luminance: colour = K (1 + m (r - 1)). The
// record's anim_count moves the waves (the blend worker at slightly other speeds). Sines,
// cosines and the curve come from 65536-entry tables of the run. Rows: 0, 1 the
// frequencies, 2, 3 the amplitudes, 4 "Zoom", 5 the curve, 6 layer effect, 7 geometry.
//
// Slider values from a preset beyond 0..1 are held to it, and a luminance beyond 0..1
// (weights of a record that add up to more than 1) reads the curve's last or first entry.
// The result is built aside, so source and destination may be one buffer. Each returns 0;
// -1 when the work buffers cannot be had, and GlasStruct also when slot 2 holds no RGB16
// texture; MP_BADSIZE for pixels other than RGB16; MP_ABORTED when the engine's abort flag
// cut the run short. The destination is untouched in all of those cases.

#include <cstdint>

struct MP_Params;

// The slot and the size of the glass texture the program loads at start.
constexpr int MP_GLASS_TEXTURE_SLOT = 2;
constexpr int MP_GLASS_TEXTURE_SIZE = 993;

int32_t MP_calcPixelGlasStruct(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelWaveDistort(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
