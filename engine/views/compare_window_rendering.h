#pragma once
// The compare window's picture: an original image and its processed (usually enlarged)
// version over one view rectangle, wiped at a split column or side by side. The record
// below is both what the window is opened with and the parameter block of the renderer;
// the window fills the render fields before each rendering.

#include <cstdint>

struct SSRCompareData {
    // Filled by the caller. Texts are zero-terminated UTF-16; null takes the defaults.
    const char16_t *m_pTitle = nullptr;
    const char16_t *m_pOriginalCaption = nullptr;
    const char16_t *m_pProcessedCaption = nullptr;
    const uint16_t *m_pOriginal = nullptr; // RGB48, rows packed (image A)
    int32_t m_iOriginalWidth = 0;
    int32_t m_iOriginalHeight = 0;
    const uint16_t *m_pProcessed = nullptr; // RGB48, rows packed (image B)
    int32_t m_iProcessedWidth = 0;
    int32_t m_iProcessedHeight = 0;

    // Render fields, filled by the window.
    uint32_t *m_pOutput = nullptr; // ARGB32, rows packed
    int32_t m_iOutputWidth = 0;
    int32_t m_iOutputHeight = 0;
    int32_t m_iSplitColumn = 0; // first output column of the right-hand part
    // The view rectangle in fractions of the images; its edges are pixel edges, so a
    // rectangle of n image pixels drawn into n columns is exactly 1:1.
    float m_fTop = 0.0f;
    float m_fLeft = 0.0f;
    float m_fBottom = 0.0f;
    float m_fRight = 0.0f;
    int32_t m_iDisplayMode = 0; // 0..3, see MP_UI_RenderCompareImage
    int32_t m_iSampling = 0;    // 1 bilinear, otherwise nearest

    // Filled by the caller: the relative point of the processed image shown in the middle
    // at opening.
    float m_fStartCentreX = 0.5f;
    float m_fStartCentreY = 0.5f;
};

// Draws the record's output. Output pixel (c, r) stands for the position at its centre:
// y = top + (r + 0.5) (bottom - top) / height, x = left + (c + 0.5) step with
// step = (right - left) / width.
// Mode 0: columns left of the split show the processed image, the others the original,
// both at x (one scene wiped at the split). Mode 1: the same with the images exchanged.
// Mode 2: left of the split the processed image at left + (c + 0.5) step, right of it the
// original at left + (c - split + 0.5) step, so both halves show the same region; mode 3
// with the images exchanged. Side by side, positions outside 0..1 are transparent black
// (0); in the split modes they read the image's edge.
// Nearest sampling takes pixel trunc(w x), trunc(h y) of an image of w x h; bilinear
// samples at (max(0, w x - 0.5), max(0, h y - 0.5)). Pixels are opaque, with the high
// bytes of the channels. Row bands on the workers; GUI thread, one call at a time.
// Returns 0, or -2 when the output or an image is missing or a size is 0 or less
// (nothing drawn).
int MP_UI_RenderCompareImage(SSRCompareData *record);
