#pragma once
// Where an image sits inside a label when it keeps its aspect ratio: centred, touching
// two opposite sides. The edges come back as fractions of the label (0..1); any output
// pointer may be null. Both return 1. For a size of 0 or less there is no placement:
// every edge is 0.

// Floating-point placement.
int MP_UI_CalcFitRect(int labelWidth, int labelHeight, int imageWidth, int imageHeight, float *left, float *top,
                      float *right, float *bottom);

// Whole-pixel placement, as the crop, geometry, compare, texture and sequence pictures
// place their images.
int MP_UI_CalcLabelImageRect(int labelWidth, int labelHeight, int imageWidth, int imageHeight, float *left,
                             float *top, float *right, float *bottom);
// The same placement in whole label pixels, right and bottom exclusive; all 0 without a
// placement. None of the pointers may be null.
void MP_UI_CalcLabelImageRectPixels(int labelWidth, int labelHeight, int imageWidth, int imageHeight, int *left,
                                    int *top, int *right, int *bottom);

// A box of w x h for a picture of imageWidth x imageHeight: when w and h are positive and
// not larger than the picture, the side that is too long for the picture's aspect ratio
// is shortened (w = h / imageHeight x imageWidth when w / h >= imageWidth / imageHeight,
// else h = w / imageWidth x imageHeight, truncated); otherwise w and h become the
// picture's size.
void FitSizeIntoBox(int &w, int &h, int imageWidth, int imageHeight);
