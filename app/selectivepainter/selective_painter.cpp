#include "selectivepainter/selective_painter.h"

#include "selectivepainter/mask_controls.h"
#include "selectivepainter/navigator.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/plain_mask_host.h"
#include "selectivepainter/transfer_widgets.h"

#include "foundation/GUI/metrics.h"
#include "foundation/main_window_hooks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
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

// Until the painter composes its layers, the result it shows is the main window's
// full-size result, and it has no mode and no perspective pick.
class CSelectivePainterImageHost : public ISePa_ImageHost
{
public:
    const uint16_t *CompositeResult(int *width, int *height) const override { return CurrentImage(width, height); }
    const uint16_t *CurrentImage(int *width, int *height) const override
    {
        *width = *height = 0;
        return g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(width, height) : nullptr;
    }
};

// The navigator's overview: the canvas's picture fitted into the navigator.
void SelectivePainterRenderRadar(CSePa_Radar *radar, const QImage &picture)
{
    const QRect contents = radar->GetContentsRect();
    if (picture.isNull() || contents.isEmpty())
        return;
    radar->setPixmap(QPixmap::fromImage(
        picture.scaled(contents.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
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
    const CSelectivePainterImageHost host; // outlives the canvas that reads it
    // The mask panel's masks, at the size of the shown image; they outlive the panel.
    int maskWidth = 0, maskHeight = 0;
    host.CurrentImage(&maskWidth, &maskHeight);
    CSePa_PlainMaskHost maskHost(maskWidth, maskHeight);
    QDialog window(m_pParent);
    window.setObjectName(QStringLiteral("selective_painter"));
    window.setWindowTitle(QCoreApplication::translate("CSelectivePainter", "Selektives Zeichnen"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(target, &window);
    label->setObjectName(QStringLiteral("selectivePainterTarget"));
    layout->addWidget(label);

    // The canvas in the centre, the navigator in a side panel on the right.
    auto *work = new QHBoxLayout;
    layout->addLayout(work, 1);
    auto *canvas = new CSePa_Image(&window, &host);
    work->addWidget(canvas, 1);
    const int panelWidth = 300 + GUI::ScreenExtra();
    auto *panel = new QFrame(&window);
    panel->setObjectName(QStringLiteral("selectivePainterNavigatorPanel"));
    panel->setFixedWidth(panelWidth);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *radar = new CSePa_Radar(panel);
    const int radarWidth = GUI::ScreenExtra() - GUI::ScaledSize(20, 1.0f) - GUI::ScaledSize(10, 1.0f) + 300;
    radar->setFixedSize(radarWidth, radarWidth * 3 / 4);
    panelLayout->addWidget(radar);
    work->addWidget(panel, 0, Qt::AlignTop);

    QObject::connect(canvas, &CSePa_Image::SigSetZoomAera, radar, &CSePa_Radar::OnSetZoomAera);
    QObject::connect(radar, &CSePa_Radar::SigSetZoomCenter, canvas, &CSePa_Image::OnSetZoomCenter);
    QObject::connect(radar, &CSePa_Radar::SigWheel, canvas, &CSePa_Image::OnWheel);
    QObject::connect(canvas, &CSePa_Image::SigUpdate, &window, [canvas, radar](quint32 flags) {
        if (flags & 1)
            canvas->UpdateImage();
        canvas->update();
        radar->update();
    });
    canvas->UpdateImage();
    SelectivePainterRenderRadar(radar, canvas->GetImage());

    // The mask panel under the navigator, offering every mask type.
    auto *maskControls = new CSePa_MaskControls(&maskHost, panel);
    panelLayout->addWidget(maskControls, 1);
    QObject::connect(maskControls, &CSePa_MaskControls::SigUpdate, canvas, &CSePa_Image::SigUpdate);
    maskControls->SetOfferedTypes(0x3F);

    layout->addWidget(OkCancel(&window));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size() * 0.9);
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
