#include "tools/stencil_painter.h"

void CStencilPainter::ApplyStencils(uint16_t *image, int width, int height) const
{
    MP_ApplyStencils(m_Table.count, m_Table.dstX, m_Table.dstY, m_Table.radius, m_Table.srcX, m_Table.srcY, width,
                     height, image, image);
}
