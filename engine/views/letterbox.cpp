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
    l = std::max(l, 0.0f);
    t = std::max(t, 0.0f);
    r = std::max(r, 0.0f);
    b = std::max(b, 0.0f);
    writeEdges(std::min(lw, l) / lw, std::min(lh, t) / lh, std::min(lw, r) / lw, std::min(lh, b) / lh, left, top,
               right, bottom);
    return 1;
}

int MP_UI_CalcLabelImageRect(int labelWidth, int labelHeight, int imageWidth, int imageHeight, float *left,
                             float *top, float *right, float *bottom)
{
    if (!hasSizes(labelWidth, labelHeight, imageWidth, imageHeight)) {
        writeEdges(0.0f, 0.0f, 0.0f, 0.0f, left, top, right, bottom);
        return 1;
    }
    const int wAtH = int(float(imageWidth) * float(labelHeight) / float(imageHeight));
    const int hAtW = int(float(labelWidth) * float(imageHeight) / float(imageWidth));
    int l, t, r, b;
    if (wAtH > labelWidth) {
        t = (labelHeight - hAtW) / 2;
        b = t + hAtW;
        l = 0;
        r = labelWidth;
    } else {
        l = (labelWidth - wAtH) / 2;
        r = l + wAtH;
        t = 0;
        b = labelHeight;
    }
    const auto fraction = [](int edge, int size) { return float(std::clamp(edge, 0, size)) / float(size); };
    writeEdges(fraction(l, labelWidth), fraction(t, labelHeight), fraction(r, labelWidth), fraction(b, labelHeight),
               left, top, right, bottom);
    return 1;
}

void FitSizeIntoBox(int &w, int &h, int imageWidth, int imageHeight)
{
    if (w <= 0 || h <= 0 || w > imageWidth || h > imageHeight) {
        w = imageWidth;
        h = imageHeight;
        return;
    }
    if (double(w) / double(h) >= double(imageWidth) / double(imageHeight))
        w = int(double(h) / double(imageHeight) * double(imageWidth));
    else
        h = int(double(w) / double(imageWidth) * double(imageHeight));
}
