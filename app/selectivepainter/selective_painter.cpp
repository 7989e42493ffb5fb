#include "selectivepainter/selective_painter.h"

#include "selectivepainter/transfer_widgets.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

CSelectivePainter *g_pSelectivePainter = nullptr;

namespace
{

QDialogButtonBox *OkCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QCoreApplication::translate("CSelectivePainter", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("CSelectivePainter", "Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

CSelectivePainter::CSelectivePainter(QWidget *parent) : m_pParent(parent)
{
    Clear();
}

void CSelectivePainter::Clear()
{
    m_Masks.assign(eMaskTypes, std::vector<SContent>(1));
    MP_ResetSPEffectParams(&m_CalcParams);
}

int CSelectivePainter::SubMaskCount(int type) const
{
    return type >= 0 && type < eMaskTypes ? int(m_Masks[size_t(type)].size()) : 0;
}

bool CSelectivePainter::IsValidTarget(int type, int subType) const
{
    return type != -1 && subType != -1 && subType >= 0 && subType < SubMaskCount(type);
}

const CSelectivePainter::SContent *CSelectivePainter::Content(int type, int subType) const
{
    return IsValidTarget(type, subType) ? &m_Masks[size_t(type)][size_t(subType)] : nullptr;
}

void CSelectivePainter::SetContent(int type, int subType, SContent content)
{
    if (type < 0 || type >= eMaskTypes || subType < 0 || subType > SubMaskCount(type))
        return;
    std::vector<SContent> &masks = m_Masks[size_t(type)];
    if (subType == int(masks.size()))
        masks.emplace_back();
    masks[size_t(subType)] = std::move(content);
}

bool CSelectivePainter::RunWindow(const QString &target)
{
    QDialog window(m_pParent);
    window.setObjectName(QStringLiteral("selective_painter"));
    window.setWindowTitle(QCoreApplication::translate("CSelectivePainter", "Selektives Zeichnen"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(target, &window);
    label->setObjectName(QStringLiteral("selectivePainterTarget"));
    layout->addWidget(label);
    layout->addWidget(OkCancel(&window));
    window.exec();
    return true;
}

bool CSelectivePainter::Show(int /*maskTypes*/)
{
    const bool result = RunWindow(QString());
    std::printf("CSelectivePainter::Show() -> Return value: %d\n", result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

bool CSelectivePainter::Show(int /*maskTypes*/, int type, int subType)
{
    bool result = true;
    if (IsValidTarget(type, subType))
        result = RunWindow(QCoreApplication::translate("CSelectivePainter", "Maske %1 - %2").arg(type + 1).arg(subType + 1));
    std::printf("CSelectivePainter::Show() -> Type: %d   SubType: %d   Return value: %d\n", type, subType,
                result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

std::pair<int, int> SelectivePainterTransfer::CTransfer::Show(CSelectivePainter &painter, int kind,
                                                             const uint16_t *buffer, int width, int height,
                                                             int maskTypes, bool directOpen, QWidget *parent)
{
    std::pair<int, int> target(-1, -1);
    if (buffer && width > 0 && height > 0 && (kind == 1 || kind == 2)) {
        // Pastes change the painter's masks at once; the window ends with the mask to
        // open (open button) or none (close button, Escape).
        CTransferWindow window(painter, kind, buffer, QSize(width, height), maskTypes, directOpen, parent);
        if (window.exec() == QDialog::Accepted)
            target = window.MaskToOpen();
    }
    std::printf("SelectivePainterTransfer::CTransfer::Show() -> Return value: %d %d\n", target.first, target.second);
    std::fflush(stdout);
    return target;
}
