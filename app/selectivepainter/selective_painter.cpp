#include "selectivepainter/selective_painter.h"

#include "selectivepainter/central_controls.h"
#include "selectivepainter/colour_wheel.h"
#include "selectivepainter/container_mask_host.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/navigator.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/texture_selector.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/side_panels.h"
#include "selectivepainter/transfer_widgets.h"

#include "core/engine_timer.h"
#include "files/image_file_reading.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/main_window_hooks.h"
#include "masks/create_mask_buffer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegion>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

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

// The painter window: it closes by Escape or its close box only from the canvas page and
// without a perspective pick.
class CSelectivePainterDialog : public QDialog
{
public:
    using QDialog::QDialog;
    void SetCentralControls(const CSePa_CentralControls *central) { m_pCentral = central; }
    void reject() override
    {
        if (m_pCentral && (m_pCentral->GetCurrentPage() != CSePa_CentralControls::ePageCanvas ||
                           m_pCentral->GetPerspectivePickMode() != 0))
            return;
        QDialog::reject();
    }

private:
    const CSePa_CentralControls *m_pCentral = nullptr;
};

// The canvas shows the painter's result (its copy of the current image with every active
// layer applied) under the selected mask's display, and drives the painter's blocks.
class CSelectivePainterImageHost : public ISePa_ImageHost
{
public:
    const CSePa_CentralControls *central = nullptr;
    const CSePa_MaskDisplayControls *maskDisplay = nullptr;
    CSePa_MaskContainer *masks = nullptr;
    CSePa_Painter *painter = nullptr;
    int PainterMode() const override { return painter ? painter->GetMode() : 0; }
    int PerspectivePickMode() const override { return central ? central->GetPerspectivePickMode() : 0; }
    const uint16_t *CompositeResult(int *width, int *height) const override
    {
        *width = *height = 0;
        if (!painter)
            return nullptr;
        Helper::CRGB48Buffer &result = painter->GetResultImage();
        const uint16_t *data = result.HandleClearPolicy();
        if (!data)
            return nullptr;
        *width = result.Size().width();
        *height = result.Size().height();
        return data;
    }
    const uint16_t *CurrentImage(int *width, int *height) const override
    {
        *width = *height = 0;
        return g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(width, height) : nullptr;
    }
    int OpenBlock() const override { return painter ? painter->GetBlockState() : 0; }
    const SSePa_BrushDab *BrushCursor() const override
    {
        if (!painter || !painter->GetCurrentDab().IsValid())
            return nullptr;
        return &painter->GetCurrentDab();
    }
    void ClearOverlayMask() const override
    {
        if (masks)
            masks->ClearOverlayMask();
    }
    CSePa_Painter *Painter() const override { return painter; }
    const QImage *MaskImage() const override { return masks ? &masks->GetMaskImage() : nullptr; }
    float MaskOpacity() const override { return maskDisplay ? maskDisplay->GetOverlayOpacity() : 0.5f; }
    const QImage *OverlayImage() const override { return masks ? &masks->GetOverlayImage() : nullptr; }
};

// The paint bar's view of the window: the mask container's selection, the centre's page
// and the main window's current image.
class CSelectivePainterPaintHost : public ISePa_PaintControlsHost
{
public:
    const CSePa_MaskContainer *masks = nullptr;
    const CSePa_CentralControls *central = nullptr;
    CSePa_MaskDescription GetSelectedMask() const override
    {
        return masks && masks->IsMaskSelected() ? masks->GetSelectedMask() : CSePa_MaskDescription();
    }
    bool IsPaintingPageShown() const override
    {
        return !central || (central->GetCurrentPage() == CSePa_CentralControls::ePageCanvas &&
                            central->GetPerspectivePickMode() == 0);
    }
    bool GetCurrentImageSize(int *width, int *height) const override
    {
        *width = *height = 0;
        return g_MainWindowHooks && g_MainWindowHooks->GetCurrentImage(width, height) && *width > 0 && *height > 0;
    }
};

// The presets dock renders its pictures on a worker thread with the same engine; while the
// painter resizes, frees or turns its masks no such picture may be under way, as the main
// window's own calculations wait for it too. Pauses nest.
class CSelectivePainterPreviewPause
{
public:
    CSelectivePainterPreviewPause() : m_pHooks(g_MainWindowHooks)
    {
        if (m_pHooks)
            m_pHooks->PausePresetPreviews();
    }
    ~CSelectivePainterPreviewPause()
    {
        if (m_pHooks)
            m_pHooks->ResumePresetPreviews();
    }
    CSelectivePainterPreviewPause(const CSelectivePainterPreviewPause &) = delete;
    CSelectivePainterPreviewPause &operator=(const CSelectivePainterPreviewPause &) = delete;

private:
    IMainWindowHooks *m_pHooks;
};

} // namespace

CSelectivePainter::CSelectivePainter(QWidget *parent)
    : m_pParent(parent), m_pMasks(std::make_unique<CSePa_MaskContainer>()),
      m_pImages(std::make_unique<CSePa_ImageContainer>()),
      m_pPainter(std::make_unique<CSePa_Painter>(static_cast<ISePa_PainterHost &>(*this)))
{
    m_pMasks->SetMaskColorSource([this] { return GetMaskColor(); });
    m_pMasks->SetRecalculateHook([this](const SSePa_BrushDab &dab) { m_pPainter->CalcResult(dab); });
    m_pMasks->SetGradientCombiner([](int gradient, quint16 *mask, int width, int height, int mode) {
        AddGradientToMask(gradient, mask, width, height, mode);
        return true;
    });
    Clear();
}

CSelectivePainter::~CSelectivePainter() = default;

void CSelectivePainter::Clear()
{
    const CSelectivePainterPreviewPause pause;
    std::printf("CSelectivePainter::Clear()\n");
    std::fflush(stdout);
    m_Masks.assign(eMaskTypes, std::vector<SContent>(1));
    m_SubTypes.ResetTypes();
    CSePa_Painter::ResetParams(m_pPainter->GetCalcParametersForUpdate());
    m_pMasks->DestroyMasks();
    m_pImages->Destroy();
}

bool CSelectivePainter::Init(int allowedTypes)
{
    const CSelectivePainterPreviewPause pause;
    const auto start = MP_GetTimeStamp();
    bool result = true;
    try {
        int width = 0, height = 0;
        if (g_MainWindowHooks)
            g_MainWindowHooks->GetCurrentImage(&width, &height);
        m_pMasks->tCreateMasks(QSize(width, height));
        m_pMasks->SetAvailable();
        m_pImages->tCreateImages(QSize(width, height));
        m_pImages->Init();
        m_pPainter->Init(allowedTypes);
    } catch (const std::exception &error) {
        Clear();
        GUI::ShowSystemError(error);
        result = false;
    }
    std::printf("CSelectivePainter::Init() -> Time: %d ms\n", int(MP_GetElapsedMs(start)));
    std::fflush(stdout);
    return result;
}

void CSelectivePainter::DeInit()
{
    m_pPainter->PrepareData(false);
    MP_UI_ReleaseCreateMaskBuffer();
    m_pPainter->ReleaseImages();
    m_pMasks->ReleaseMaskImages();
}

template <typename F> void CSelectivePainter::RunTransform(const char *name, F transform)
{
    std::printf("CSelectivePainter::%s()\n", name);
    std::fflush(stdout);
    const CSelectivePainterPreviewPause pause;
    try {
        transform(static_cast<CSePa_BufferContainer<TSePa_MaskBuffer> &>(*m_pMasks));
        transform(static_cast<CSePa_BufferContainer<TSePa_ImageBuffer> &>(*m_pImages));
    } catch (const std::exception &error) {
        Clear();
        GUI::ShowSystemError(error);
    }
    m_pPainter->PrepareData(false);
}

void CSelectivePainter::Crop(const QRect &rectangle)
{
    RunTransform("Crop", [&rectangle](auto &container) {
        container.Crop(rectangle.left(), rectangle.top(), rectangle.right() + 1, rectangle.bottom() + 1);
    });
}

void CSelectivePainter::Mirror()
{
    RunTransform("Mirror", [](auto &container) { container.Mirror(); });
}

void CSelectivePainter::Flip()
{
    RunTransform("Flip", [](auto &container) { container.Flip(); });
}

void CSelectivePainter::RotateLeft()
{
    RunTransform("RotateLeft", [](auto &container) { container.RotateLeft(); });
}

void CSelectivePainter::RotateRight()
{
    RunTransform("RotateRight", [](auto &container) { container.RotateRight(); });
}

int CSelectivePainter::GetSubTypeIndex(int type, int position) const
{
    const unsigned slot = m_SubTypes.GetSubTypeAt(type, position);
    return slot == CSePa_SubTypeLists::kNoSubType ? -1 : int(slot);
}

SSePa_PaintSettings CSelectivePainter::GetBrushSettings(const CSePa_MaskDescription &mask)
{
    if (m_pPaintControls)
        if (const CSePa_PaintParam *param = m_pPaintControls->GetPaintParam(mask.iType, mask.iSubType))
            return param->GetSettings();
    return SSePa_PaintSettings();
}

QColor CSelectivePainter::GetMaskColor() const
{
    return m_pMaskDisplay ? m_pMaskDisplay->GetMaskColor() : CSePa_MaskDisplayControls::sGetMaskColor(3);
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
    CSelectivePainterImageHost host; // outlives the canvas that reads it
    host.painter = m_pPainter.get();
    host.masks = m_pMasks.get();
    CSelectivePainterPaintHost paintHost; // outlives the paint bar
    paintHost.masks = m_pMasks.get();
    // The mask panel works on the painter's masks; the host outlives the panel.
    CSePa_ContainerMaskHost maskHost(*m_pMasks, m_SubTypes, m_pPainter.get());
    maskHost.m_pImages = m_pImages.get();
    CSePa_PaintControls *paintBar = nullptr; // made below the canvas; outlives the window
    CSelectivePainterDialog window(m_pParent);
    m_pWindow = &window;
    window.setObjectName(QStringLiteral("selective_painter"));
    window.setWindowTitle(QCoreApplication::translate("CSelectivePainter", "Selektives Zeichnen"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(target, &window);
    label->setObjectName(QStringLiteral("selectivePainterTarget"));
    layout->addWidget(label);

    // The canvas in the centre, the side panels on the right.
    auto *work = new QHBoxLayout;
    layout->addLayout(work, 1);
    auto *central = new CSePa_CentralControls(&window, &host);
    host.central = central;
    paintHost.central = central;
    window.SetCentralControls(central);
    CSePa_Image *canvas = central->GetCanvas();
    // The texture selector and the colour wheel as the centre's other pages.
    central->SetSelector(new CSePa_Selector(central));
    central->SetColorWheel(new CSePa_ColorWheel(central));
    work->addWidget(central, 1);
    auto *panels = new QVBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    work->addLayout(panels);

    // Navigator, mask display and close panels.
    auto *mainControls = new CSePa_MainControls(&window, this, canvas);
    auto *maskDisplay = new CSePa_MaskDisplayControls(&window, this);
    m_pMaskDisplay = maskDisplay;
    host.maskDisplay = maskDisplay;
    auto *pageControls = new CSePa_PageControls(&window, this);
    panels->addWidget(mainControls, 0, Qt::AlignTop);
    panels->addWidget(maskDisplay, 0, Qt::AlignTop);
    panels->addWidget(pageControls, 0, Qt::AlignBottom);
    CSePa_Radar *radar = mainControls->GetRadar();
    QObject::connect(canvas, &CSePa_Image::SigSetZoomAera, radar, &CSePa_Radar::OnSetZoomAera);
    QObject::connect(radar, &CSePa_Radar::SigSetZoomCenter, canvas, &CSePa_Image::OnSetZoomCenter);
    QObject::connect(radar, &CSePa_Radar::SigWheel, canvas, &CSePa_Image::OnWheel);
    QObject::connect(central, &CSePa_CentralControls::SigZoomMin, canvas, &CSePa_Image::OnZoomMin);
    QObject::connect(canvas, &CSePa_Image::SigPickPerspective, central, &CSePa_CentralControls::OnPickPerspective);
    QObject::connect(canvas, &CSePa_Image::SigSetPerspective, central, &CSePa_CentralControls::OnSetPerspective,
                     Qt::DirectConnection);
    // The window's update pass: every panel's flags reach the canvas and the panels.
    const auto onUpdate = [canvas, mainControls, maskDisplay, &paintBar](quint32 flags) {
        if (paintBar)
            paintBar->UpdateControls();
        canvas->Update(flags);
        mainControls->Update(flags);
        maskDisplay->Update(flags);
    };
    QObject::connect(canvas, &CSePa_Image::SigUpdate, &window, onUpdate);
    QObject::connect(central, &CSePa_CentralControls::SigUpdate, &window, onUpdate);
    QObject::connect(mainControls, &CSePa_MainControls::SigUpdate, &window, onUpdate);
    QObject::connect(maskDisplay, &CSePa_MaskDisplayControls::SigUpdate, &window, onUpdate);
    QObject::connect(m_pPainter.get(), &CSePa_Painter::SigUpdate, &window, onUpdate);
    central->Init();
    mainControls->Init();
    canvas->UpdateImage();
    onUpdate(2);

    // The paint bar below the canvas, its brushes fitted to the image.
    auto *paintControls = new CSePa_PaintControls(&window, &paintHost, m_pPainter.get());
    m_pPaintControls = paintControls;
    // The window keeps its width: on a screen too narrow for the bar, its ends are cut.
    paintControls->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(paintControls);
    QObject::connect(m_pPainter.get(), &CSePa_Painter::SigRestoreEditFocus, paintControls,
                     &CSePa_PaintControls::OnRestoreEditFocus);
    QObject::connect(central, &CSePa_CentralControls::SigStopPainting, paintControls,
                     &CSePa_PaintControls::OnStopPainting);
    paintBar = paintControls;
    QObject::connect(paintControls, &CSePa_PaintControls::SigUpdate, &window, onUpdate);
    paintControls->AdaptPaintParams();
    paintControls->UpdateControls();

    // The mask panel under the mask display, offering every mask type; it opens the centre's
    // texture selector, colour wheel and perspective pick.
    auto *maskControls = new CSePa_MaskControls(&maskHost, &window);
    panels->insertWidget(panels->indexOf(maskDisplay) + 1, maskControls, 1);
    QObject::connect(maskControls, &CSePa_MaskControls::SigUpdate, &window, onUpdate);
    QObject::connect(m_pMasks.get(), &CSePa_MaskContainer::SigUpdate, &window, onUpdate);
    maskHost.m_OnRecalculate = [onUpdate] { onUpdate(1); };
    QObject::connect(maskControls, &CSePa_MaskControls::SigSelectTexture, central,
                     &CSePa_CentralControls::OnOpenSelector);
    QObject::connect(maskControls, &CSePa_MaskControls::SigOpenColorWheel, central,
                     &CSePa_CentralControls::OnOpenColorWheel);
    QObject::connect(maskControls, &CSePa_MaskControls::SigPickPerspective, central,
                     &CSePa_CentralControls::OnPickPerspective);
    QObject::connect(maskControls, &CSePa_MaskControls::SigStopPainting, paintControls,
                     &CSePa_PaintControls::OnStopPainting);
    QObject::connect(central->GetColorWheel(), &CSePa_ColorWheel::SigColorSelect, maskControls,
                     &CSePa_MaskControls::COLORIZE_OnDstColorPicked);
    if (central->GetSelector())
        QObject::connect(central->GetSelector(), &CSePa_Selector::SigTextureSelect, maskControls,
                         &CSePa_MaskControls::TXT_OnSelect);
    maskControls->SetOfferedTypes(0x3F);

    // The keys read from the main window's shortcuts.
    SSePa_ShortcutTargets shortcutTargets;
    shortcutTargets.maskDisplay = maskDisplay;
    shortcutTargets.canvas = canvas;
    shortcutTargets.paint = paintControls;
    shortcutTargets.undoButton = [maskControls] {
        return maskControls->findChild<QAbstractButton *>(QStringLiteral("SP_Undo"));
    };
    shortcutTargets.redoButton = [maskControls] {
        return maskControls->findChild<QAbstractButton *>(QStringLiteral("SP_Redo"));
    };
    m_ShortcutKeys.Attach(shortcutTargets);

    layout->addWidget(OkCancel(&window));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size() * 0.9);
    window.exec();
    m_pWindow = nullptr;
    m_pPaintControls = nullptr;
    m_pMaskDisplay = nullptr;
    return true;
}

void CSelectivePainter::OnClose()
{
    if (m_pWindow)
        m_pWindow->accept();
}

void CSelectivePainter::reject()
{
    if (m_pWindow)
        m_pWindow->reject();
}

bool CSelectivePainter::Show(int maskTypes)
{
    bool result = false;
    if (Init(maskTypes))
        result = RunWindow(QString());
    DeInit();
    std::printf("CSelectivePainter::Show() -> Return value: %d\n", result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

bool CSelectivePainter::Show(int maskTypes, int type, int subType)
{
    bool result = Init(maskTypes);
    if (result && IsValidTarget(type, subType))
        result = RunWindow(QCoreApplication::translate("CSelectivePainter", "Maske %1 - %2").arg(type + 1).arg(subType + 1));
    DeInit();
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
