#pragma once
// The stencil painter's corrections as the rest of the program sees them: the table of
// destination and source disks that every calculation applies to its result. The
// painter window edits the table; the pipeline's stencil stage runs it over the result.

#include "core/stencils.h"

#include <cstdint>

class CStencilPainter
{
public:
    // The corrections in use: positions relative to the width and height, radii relative
    // to the smaller side.
    const MP_StencilTable &GetStencilTable() const { return m_Table; }
    MP_StencilTable &StencilTable() { return m_Table; }

    // Copies every correction of the table onto the image in place, as the pipeline's
    // stencil stage does with the result.
    void ApplyStencils(uint16_t *image, int width, int height) const;

private:
    MP_StencilTable m_Table;
};
