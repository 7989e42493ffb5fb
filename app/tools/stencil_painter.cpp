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

void CStencilPainter::ApplyStencils(uint16_t *image, int width, int height) const
{
    MP_ApplyStencils(m_Table.count, m_Table.dstX, m_Table.dstY, m_Table.radius, m_Table.srcX, m_Table.srcY, width,
                     height, image, image);
}

void CStencilPainter::Reset()
{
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
