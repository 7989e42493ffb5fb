#pragma once
// Scaled drawing of a 32-bit view picture for the central image view: the view draws
// only the part of the zoomed picture that is on screen, and for strong reductions it
// samples a halved copy of the picture instead of the picture itself, so that the cost
// of a zoom or pan follows the screen, not the image. Both entries run in row bands on
// the workers and share the views' job record (view_jobs.h): GUI thread, one at a time.

#include <cstdint>

// The picture halved in both directions into dst ((srcWidth + 1) / 2 x (srcHeight + 1) / 2
// pixels, rows of dstRowLength): each pixel is the rounded mean of a 2 x 2 block, each of
// the four channels apart; a missing last column or row repeats the one before it.
void MP_MT_HalvePictureARGB32(int srcWidth, int srcHeight, int srcRowLength, const uint32_t *src, int dstRowLength,
                              uint32_t *dst);

// Draws the rectangle (sceneLeft, sceneTop, width, height) of a scene, the source picture
// scaled so that one scene pixel spans scaleX x scaleY source pixels, into dst (rows of
// dstRowLength). Scene pixel (x, y) takes the source at ((x + 0.5) scaleX, (y + 0.5) scaleY):
// the nearest pixel, or with smooth the bilinear mix of the four around it (positions
// limited to the picture). With grey every pixel becomes the opaque grey
// (11 R + 16 G + 5 B) / 32. Nothing happens for a null buffer, a size of 0 or less or a
// scale that is not positive.
void MP_MT_RenderScaledPictureARGB32(int srcWidth, int srcHeight, int srcRowLength, const uint32_t *src,
                                     double scaleX, double scaleY, int sceneLeft, int sceneTop, int width, int height,
                                     int dstRowLength, uint32_t *dst, int smooth, int grey);
