#pragma once
// The stencil painter's corrections as the rest of the program sees them: the table of
// destination and source disks that every calculation applies to its result, and the
// painter window that shows the full-size result it works on.

#include "core/stencils.h"

#include <QString>

#include <cstdint>

class QWidget;

class CStencilPainter
{
public:
    explicit CStencilPainter(QWidget *parent = nullptr) : m_pParent(parent) {}

    // The corrections in use: positions relative to the width and height, radii relative
    // to the smaller side.
    const MP_StencilTable &GetStencilTable() const { return m_Table; }
    MP_StencilTable &StencilTable() { return m_Table; }

    // Copies every correction of the table onto the image in place, as the pipeline's
    // stencil stage does with the result.
    void ApplyStencils(uint16_t *image, int width, int height) const;

    // Runs the painter window modally on the RGB48 image. False without an image or
    // with a size of 0; true when the window was accepted or cancelled.
    bool Show(const uint16_t *image, int width, int height);
    // No corrections.
    void Reset();

private:
    QWidget *m_pParent = nullptr;
    MP_StencilTable m_Table;
};
