#pragma once
// The picture turned and scaled about a centre (catalogue type "geometry"). Every pixel
// (x, y) is a bilinear sample of the source at a point turned by an angle phi and scaled
// to the length L about the centre (cx, cy) = (width p, height q), (p, q) the "Zentrum":
// x' = cx - L sin(phi), y' = cy + L cos(phi), with dx = x - cx, dy = y - cy, theta =
// atan2(dy, dx) and len = |(dx, dy)|; phi = theta - pi/2 and L = len would leave the pixel
// where it is. Sine and cosine come from a 65536-entry sine table of the run, indexed by
// the low 16 bits of trunc(phi x 10430.378). A sample point outside the picture is black.
// The factor 0.9995 in every L keeps the corners of the picture inside at zoom 1.
//
// "Horizont ausrichten" (MP_calcPixelHorizon): rows 0 "Bogenminuten" (the turn, up to ten
// degrees either way), 1 "Zoom" (zoom = p + 1), 2 "Zentrum", 3 layer effect, 4 geometry;
// phi = theta + 2 pi (0.75 - (p0 - 0.5) / 18), L = 0.9995 len / zoom.
// "Drehung" (MP_calcPixelRotate): rows 0 "Winkel" (a = 2 pi (0.25 - p0), half a turn
// either way), 1 "Twist" (t = (0.5 - p1) x 0.01 / previewscalingfactor, radians per
// pixel; a record without a positive scale counts as full size), 2 "Zoom",
// 3 "Zentrum", 4 layer effect, 5 geometry; L as Horizon, phi = theta + a + L t.
// "Verwirbeln" (MP_calcPixelTwirl): rows 0 "Größe", 1 "Twist", 2 "Zoom", 3 "Zentrum",
// 4 layer effect, 5 geometry; t as Rotate's, and within the disc of radius R =
// min(width, height) (p0 + 0.001) / 2 phi = theta - pi/2 + len t (1 - len / R)^2 (the
// twist vanishes at the centre and at R), outside it theta - pi/2; L = 0.9995 len / zoom.
// "Motiv verkleinern" (MP_calcPixelAddFrame): rows 0 "Zoom" (zoom = 0.5 p0 + 0.5),
// 1 "Zentrum", 2 layer effect, 3 geometry; no turn: (x', y') = (x - cx, y - cy) x 0.9995 /
// zoom + (cx, cy), so that the picture shrinks into a black frame.
//
// The result is built aside, so source and destination may be one buffer. Each returns 0,
// -1 when the work image or the table cannot be had, MP_BADSIZE for pixels other than
// RGB16, or MP_ABORTED when the engine's abort flag cut the run short (the destination is
// untouched in those cases).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelHorizon(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelRotate(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTwirl(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelAddFrame(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The table index of angle phi: the low 16 bits of trunc(phi x 10430.378). An angle whose
// product leaves the integers (a preset's value of any size) is first brought back by
// whole periods of 65536, which keeps its low bits; one that is no number gives 0.
int MP_RotateZoomAngleIndex(float phi);
