#pragma once
// Printing the result: the 16-bit picture as an 8-bit one, centred on one page at 90
// percent of the largest size that fits.

#include <QRect>
#include <QSize>

#include <cstdint>

class QPrinter;

// Where on a page of `viewport` (device units) a picture of imageSize is drawn: the size
// fitted into the viewport keeping its aspect, centred, and then 90 % of it, so that 5 %
// of the fitted size stays free on each side. Whole device units, truncated.
QRect PrintViewport(const QRect &viewport, const QSize &imageSize);

enum class EPrintResult {
    ePrinted,
    eNoPicture, // no pixels to print
    eNoMemory,  // the 8-bit picture could not be had
    eNoPrinter, // the printer could not be started
};

// Prints the RGB16 picture (width x height, rows from the top) on one page under a
// progress display (step 31).
EPrintResult PrintRGB16Image(QPrinter &printer, const uint16_t *pixels, int width, int height);
