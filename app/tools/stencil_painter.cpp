#include "tools/stencil_painter.h"

#include "model/exposure.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

SStencil CStencilPainter::GetStencil(int index) const
{
    if (index < 0 || unsigned(index) >= m_uiCount)
        return SStencil();
    return m_aStencils[size_t(index)];
}

void CStencilPainter::SetStencil(unsigned index, const SStencil &stencil)
{
    if (index >= unsigned(eMAX_STENCILS))
        return;
    m_aStencils[index] = stencil;
    m_uiCount = std::max(m_uiCount, index + 1);
}

const MP_StencilTable &CStencilPainter::GetStencilList()
{
    m_Table.count = int32_t(m_uiCount);
    for (unsigned k = 0; k < m_uiCount; ++k) {
        const SStencil &stencil = m_aStencils[k];
        m_Table.dstX[k] = float(stencil.fPntDstPosRel.x());
        m_Table.dstY[k] = float(stencil.fPntDstPosRel.y());
        m_Table.srcX[k] = float(stencil.fPntSrcPosRel.x());
        m_Table.srcY[k] = float(stencil.fPntSrcPosRel.y());
        m_Table.radius[k] = stencil.fRadiusRel;
    }
    return m_Table;
}

void CStencilPainter::ApplyStencils(uint16_t *image, int width, int height)
{
    // Each correction copies pixels as the ones before it left them.
    const MP_StencilTable &list = GetStencilList();
    if (list.count > 0)
        MP_ApplyStencils(list.count, list.dstX, list.dstY, list.radius, list.srcX, list.srcY, width, height, image,
                         image);
}

void CStencilPainter::Reset()
{
    m_aStencils.fill(SStencil());
    m_uiCount = 0;
    m_Table = MP_StencilTable();
}

bool CStencilPainter::Show(const uint16_t *image, int width, int height)
{
    bool shown = false;
    if (image && width > 0 && height > 0) {
        QDialog window(m_pParent);
        window.setObjectName(QStringLiteral("stencil_painter"));
        window.setWindowTitle(QCoreApplication::translate("CStencilPainter", "Sensorfehlerkorrektur"));
        auto *layout = new QVBoxLayout(&window);
        auto *picture = new QLabel(&window);
        picture->setPixmap(CreatePixmapFromRGB48(image, uint32_t(width), uint32_t(height), std::min(width, 1024),
                                                 std::min(height, 768)));
        layout->addWidget(picture);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
        buttons->button(QDialogButtonBox::Ok)->setText(QCoreApplication::translate("CStencilPainter", "OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("CStencilPainter", "Abbrechen"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
        layout->addWidget(buttons);
        window.exec();
        shown = true;
    }
    std::printf("CStencilPainter::Show() -> Return value: %d\n", shown ? 1 : 0);
    std::fflush(stdout);
    return shown;
}
