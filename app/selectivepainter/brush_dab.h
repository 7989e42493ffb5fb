#pragma once
// One brush dab of the selective painter: where it landed on the canvas and in the image,
// how large it is and the stamp drawn for it. The mask display redraws only round a valid
// dab; an empty (reset) dab asks for a full redraw.

#include <QImage>
#include <QPoint>

struct SSePa_BrushDab {
    int iSize = 0;       // brush diameter in image pixels
    float fScale = 0.0f; // iSize / 1414
    QPoint WidgetPos{-1, -1};
    QPoint ImagePos{-1, -1};
    QImage Stamp;
    bool bValid = false;
    // How far the stamp changed the mask from ImagePos, in pixels along a row or column
    // (a soft rim reaches beyond iSize / 2); -1 while unknown (the painter measures it for
    // a stroke's first dab).
    int iReach = -1;

    void Reset() { *this = SSePa_BrushDab(); }
    void Set(const QPoint &widgetPos, const QPoint &imagePos, int size, float scale, const QImage &stamp)
    {
        Reset();
        WidgetPos = widgetPos;
        ImagePos = imagePos;
        iSize = size;
        fScale = scale;
        Stamp = stamp;
        bValid = true;
    }
    bool IsValid() const
    {
        return bValid && iSize > 0 && fScale > 0.0f && WidgetPos.x() >= 0 && WidgetPos.y() >= 0 && ImagePos.x() >= 0 &&
               ImagePos.y() >= 0 && !Stamp.isNull();
    }
};
