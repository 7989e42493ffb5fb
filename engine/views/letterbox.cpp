/*
 * Computes where an image lies in a label when its aspect ratio is kept, and shrinks a box to a
 * picture's ratio. The placements compare the width the image would have at full label height with
 * the label's width, which tells whether the margins go at the sides or above and below. One works
 * in floats, the other in whole pixels; MP_UI_CalcLabelImageRect turns the whole-pixel result into
 * fractions.
 */
#include "views/letterbox.h"

#include <algorithm>

namespace {

void writeEdges(float l, float t, float r, float b, float *left, float *top, float *right, float *bottom)
{
    if (left)
        *left = l;
    if (top)
        *top = t;
    if (right)
        *right = r;
    if (bottom)
        *bottom = b;
}

// Guards the divisions by label and image sizes in the placement functions.
bool hasSizes(int labelWidth, int labelHeight, int imageWidth, int imageHeight)
{
    return labelWidth > 0 && labelHeight > 0 && imageWidth > 0 && imageHeight > 0;
}

} // namespace

int MP_UI_CalcFitRect(int labelWidth, int labelHeight, int imageWidth, int imageHeight, float *left, float *top,
                      float *right, float *bottom)
{
    if (!hasSizes(labelWidth, labelHeight, imageWidth, imageHeight)) {
        writeEdges(0.0f, 0.0f, 0.0f, 0.0f, left, top, right, bottom);
        return 1;
    }
    const float lw = float(labelWidth);
    const float lh = float(labelHeight);
    // For a 200 x 100 image in a 400 x 300 label this is 600, too wide, so the height becomes 200
    // and the vertical edges 50 and 250.
    const float wAtH = float(imageWidth) * lh / float(imageHeight);
    float l, t, r, b;
    if (lw >= wAtH) {
        l = (lw - wAtH) * 0.5f;
        r = l + wAtH;
        t = 0.0f;
        b = lh;
    } else {
        const float hAtW = lw * float(imageHeight) / float(imageWidth);
        t = (lh - hAtW) * 0.5f;
        b = t + hAtW;
        l = 0.0f;
        r = lw;
    }
    // Together with the min below, this keeps rounding errors from pushing a fraction outside
    // 0..1.
    l = std::max(l, 0.0f);
    t = std::max(t, 0.0f);
    r = std::max(r, 0.0f);
    b = std::max(b, 0.0f);
    writeEdges(std::min(lw, l) / lw, std::min(lh, t) / lh, std::min(lw, r) / lw, std::min(lh, b) / lh, left, top,
               right, bottom);
    return 1;
}

void MP_UI_CalcLabelImageRectPixels(int labelWidth, int labelHeight, int imageWidth, int imageHeight, int *left,
                                    int *top, int *right, int *bottom)
{
    int l = 0, t = 0, r = 0, b = 0;
    if (hasSizes(labelWidth, labelHeight, imageWidth, imageHeight)) {
        // Truncated to whole pixels, so the image may come out slightly smaller than the exact
        // fit.
        const int wAtH = int(float(imageWidth) * float(labelHeight) / float(imageHeight));
        const int hAtW = int(float(labelWidth) * float(imageHeight) / float(imageWidth));
        if (wAtH > labelWidth) {
            t = (labelHeight - hAtW) / 2;
            b = t + hAtW;
            r = labelWidth;
        } else {
            // An odd spare pixel goes to the right: a width of 50 in a label of 101 leaves 25 on
            // the left and 26 on the right.
            l = (labelWidth - wAtH) / 2;
            r = l + wAtH;
            b = labelHeight;
        }
        // Callers fill the margins up to these edges, so the edges must stay inside the label.
        l = std::clamp(l, 0, labelWidth);
        r = std::clamp(r, 0, labelWidth);
        t = std::clamp(t, 0, labelHeight);
        b = std::clamp(b, 0, labelHeight);
    }
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
}

int MP_UI_CalcLabelImageRect(int labelWidth, int labelHeight, int imageWidth, int imageHeight, float *left,
                             float *top, float *right, float *bottom)
{
    if (!hasSizes(labelWidth, labelHeight, imageWidth, imageHeight)) {
        writeEdges(0.0f, 0.0f, 0.0f, 0.0f, left, top, right, bottom);
        return 1;
    }
    int l, t, r, b;
    MP_UI_CalcLabelImageRectPixels(labelWidth, labelHeight, imageWidth, imageHeight, &l, &t, &r, &b);
    const float w = float(labelWidth), h = float(labelHeight);
    writeEdges(float(l) / w, float(t) / h, float(r) / w, float(b) / h, left, top, right, bottom);
    return 1;
}

void FitSizeIntoBox(int &w, int &h, int imageWidth, int imageHeight)
{
    // One side being too long is enough to take the whole picture size. Past this test all four
    // sizes are positive, so nothing below divides by zero.
    if (w <= 0 || h <= 0 || w > imageWidth || h > imageHeight) {
        w = imageWidth;
        h = imageHeight;
        return;
    }
    // A 100 x 100 box for a 400 x 300 picture has ratio 1 against 1.33, so its height becomes 75.
    if (double(w) / double(h) >= double(imageWidth) / double(imageHeight))
        w = int(double(h) / double(imageHeight) * double(imageWidth));
    else
        h = int(double(w) / double(imageWidth) * double(imageHeight));
}
