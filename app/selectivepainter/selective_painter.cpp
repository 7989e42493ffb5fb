#include "selectivepainter/selective_painter.h"

#include "model/painter_masks.h"

#include "selectivepainter/central_controls.h"
#include "selectivepainter/colour_wheel.h"
#include "selectivepainter/container_mask_host.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/navigator.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/project_data.h"
#include "selectivepainter/side_panels.h"
#include "selectivepainter/texture_selector.h"
#include "selectivepainter/transfer_dialog.h"

#include "core/engine_timer.h"
#include "files/image_file_reading.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/Helper/rect_f.h"
#include "foundation/blend_mode_choice.h"
#include "foundation/desktop_queries.h"
#include "foundation/main_window_hooks.h"
#include "masks/create_mask_buffer.h"
#include "model/series_project_image.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

CSelectivePainter *g_pSelectivePainter = nullptr;

// The series reaches the current painter's masks through this source.
namespace
{
SPEffectParams *CurrentPainterMasks()
{
    return g_pSelectivePainter ? g_pSelectivePainter->GetCalcParameters() : nullptr;
}
const bool g_bPainterMasksNamed = (g_PainterMasks = &CurrentPainterMasks, true);
} // namespace

QString CSelectivePainter::GetSettingsFileName(const QString &folder)
{
    return folder + QStringLiteral("/SelectivePainter.ini");
}

// The window's views for its panels (named, as the window's host record holds them).
namespace SelectivePainterHosts
{

// The canvas shows the painter's result (its copy of the current image with every active
// layer applied) under the selected mask's display, and drives the painter's blocks.
class CSelectivePainterImageHost : public ISePa_ImageHost
{
public:
    const CSePa_CentralControls *central = nullptr;
    const CSePa_MaskDisplayControls *maskDisplay = nullptr;
    const CSePa_MaskControls *maskControls = nullptr;
    CSePa_MaskContainer *masks = nullptr;
    CSePa_Painter *painter = nullptr;
    int PainterMode() const override { return painter ? painter->GetMode() : 0; }
    // The help-line buttons of the mask panel's texture page.
    bool PerspectiveHelperShown(int mode) const override
    {
        if (!maskControls)
            return false;
        return mode == 1 ? maskControls->IsPerspectiveHelperHShown()
                         : mode == 2 && maskControls->IsPerspectiveHelperVShown();
    }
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

// A perspective pick writes into the selected mask's type-page settings, has the mask
// panel's host recalculate the whole result and the window refresh.
class CSelectivePainterPerspectiveHost : public ISePa_PerspectiveHost
{
public:
    CSePa_MaskContainer *masks = nullptr;
    CSePa_ContainerMaskHost *maskHost = nullptr;
    std::function<void()> refresh;
    SSePa_TypeParam *SelectedTypeParam() override
    {
        return masks && masks->IsMaskSelected() ? &masks->GetTypeParam(masks->GetSelectedMask()) : nullptr;
    }
    void RecalculateResult() override
    {
        if (maskHost)
            maskHost->Recalculate();
        if (refresh)
            refresh();
    }
};

} // namespace SelectivePainterHosts

struct CSelectivePainter::SHosts {
    SHosts(CSePa_MaskContainer &masks, CSePa_SubTypeLists &subTypes, CSePa_Painter *painter,
           CSePa_ImageContainer *images)
        : maskHost(masks, subTypes, painter, images)
    {
    }
    SelectivePainterHosts::CSelectivePainterImageHost imageHost;
    SelectivePainterHosts::CSelectivePainterPaintHost paintHost;
    CSePa_ContainerMaskHost maskHost;
    SelectivePainterHosts::CSelectivePainterPerspectiveHost perspectiveHost;
};

CSelectivePainter::CSelectivePainter(QWidget *parent)
    : GUI::CDialog(parent), m_pMasks(std::make_unique<CSePa_MaskContainer>()),
      m_pImages(std::make_unique<CSePa_ImageContainer>()),
      m_pPainter(std::make_unique<CSePa_Painter>(static_cast<ISePa_PainterHost &>(*this)))
{
    // 90 % of the screen the program started on, in single precision and truncated.
    const QRect screen = Helper::GetScreenGeometry();
    m_iFixedWidth = int(float(screen.right() - screen.left() + 1) * 0.9f);
    m_iFixedHeight = int(float(screen.bottom() - screen.top() + 1) * 0.9f);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(m_iFixedWidth, m_iFixedHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(tr("Selective Painter Window"));

    // Types that travel through queued connections.
    static const bool metaTypesRegistered = [] {
        qRegisterMetaType<Helper::CRectF>("CRectF");
        qRegisterMetaType<CSePa_MaskDescription>();
        qRegisterMetaType<quint16>("TSePa_MaskBuffer_Pixel"); // a mask pixel
        return true;
    }();
    (void)metaTypesRegistered;

    m_pMasks->SetMaskColorSource([this] { return GetMaskColor(); });
    m_pMasks->SetRecalculateHook([this](const SSePa_BrushDab &dab) { m_pPainter->CalcResult(dab); });
    m_pMasks->SetGradientCombiner([](int gradient, quint16 *mask, int width, int height, int mode) {
        return AddGradientToMask(gradient, mask, width, height, mode);
    });
    m_pHosts = std::make_unique<SHosts>(*m_pMasks, m_SubTypes, m_pPainter.get(), m_pImages.get());
    SHosts &hosts = *m_pHosts;
    hosts.imageHost.painter = m_pPainter.get();
    hosts.imageHost.masks = m_pMasks.get();
    hosts.paintHost.masks = m_pMasks.get();
    hosts.perspectiveHost.masks = m_pMasks.get();
    hosts.perspectiveHost.maskHost = &hosts.maskHost;

    // Left column: the paint bar above the centre stack; right column: the side panels.
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    layout->addLayout(left);
    layout->addLayout(right);

    m_pPaintControls = new CSePa_PaintControls(this, &hosts.paintHost, m_pPainter.get());
    // The window keeps its width: on a screen too narrow for the bar, its ends are cut.
    m_pPaintControls->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    left->addWidget(m_pPaintControls);
    m_pCentralControls = new CSePa_CentralControls(this, &hosts.imageHost);
    // The texture selector and the colour wheel as the centre's other pages.
    m_pCentralControls->SetSelector(new CSePa_Selector(m_pCentralControls));
    m_pCentralControls->SetColorWheel(new CSePa_ColorWheel(m_pCentralControls));
    m_pCentralControls->SetPerspectiveHost(&hosts.perspectiveHost);
    left->addWidget(m_pCentralControls, 1);
    hosts.imageHost.central = m_pCentralControls;
    hosts.paintHost.central = m_pCentralControls;
    CSePa_Image *canvas = m_pCentralControls->GetCanvas();

    m_pMainControls = new CSePa_MainControls(this, this, canvas);
    m_pMaskDisplay = new CSePa_MaskDisplayControls(this, this);
    hosts.imageHost.maskDisplay = m_pMaskDisplay;
    m_pMaskControls =
        new CSePa_MaskControls(&hosts.maskHost, this, [](QComboBox *layerFX) { FillBlendModeComboBox(layerFX); });
    hosts.maskHost.m_PanelUsable = [this] { return IsCanvasPageFree(); };
    hosts.maskHost.m_PickMode = [this] { return m_pCentralControls->GetPerspectivePickMode(); };
    hosts.maskHost.m_CanvasShortSide = [canvas] {
        const QRect shown = canvas->GetDisplayRect();
        return std::min(shown.width(), shown.height());
    };
    hosts.imageHost.maskControls = m_pMaskControls;
    m_pPageControls = new CSePa_PageControls(this, this);
    right->addWidget(m_pMainControls);
    right->addWidget(m_pMaskDisplay);
    right->addWidget(m_pMaskControls);
    right->addWidget(m_pPageControls);

    CSePa_Radar *radar = m_pMainControls->GetRadar();
    connect(m_pMasks.get(), &CSePa_MaskContainer::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(m_pPainter.get(), &CSePa_Painter::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(m_pPaintControls, &CSePa_PaintControls::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(m_pPainter.get(), &CSePa_Painter::SigRestoreEditFocus, m_pPaintControls,
            &CSePa_PaintControls::OnRestoreEditFocus);
    connect(m_pCentralControls, &CSePa_CentralControls::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(canvas, &CSePa_Image::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(m_pCentralControls, &CSePa_CentralControls::SigStopPainting, m_pPaintControls,
            &CSePa_PaintControls::OnStopPainting);
    connect(canvas, &CSePa_Image::SigSetZoomAera, radar, &CSePa_Radar::OnSetZoomAera);
    connect(m_pCentralControls, &CSePa_CentralControls::SigZoomMin, canvas, &CSePa_Image::OnZoomMin);
    // The selector's start state: no thumbnail button pressed.
    connect(this, &CSelectivePainter::SigResetSelector, m_pCentralControls, &CSePa_CentralControls::OnResetSelector);
    // A texture chosen in the selector goes to the selected texture mask.
    connect(m_pCentralControls->GetSelector(), &CSePa_Selector::SigTextureSelect, m_pMaskControls,
            &CSePa_MaskControls::TXT_OnSelect);
    connect(m_pMainControls, &CSePa_MainControls::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(radar, &CSePa_Radar::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(radar, &CSePa_Radar::SigSetZoomCenter, canvas, &CSePa_Image::OnSetZoomCenter);
    connect(radar, &CSePa_Radar::SigWheel, canvas, &CSePa_Image::OnWheel);
    // Another mask colour redraws the selected mask's display before the canvas repaints.
    connect(m_pMaskDisplay, &CSePa_MaskDisplayControls::SigMaskColorChanged, this,
            [this] { m_pMasks->RefreshMaskImage(); });
    connect(m_pMaskDisplay, &CSePa_MaskDisplayControls::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(m_pMaskControls, &CSePa_MaskControls::SigStopPainting, m_pPaintControls,
            &CSePa_PaintControls::OnStopPainting);
    connect(m_pMaskControls, &CSePa_MaskControls::SigUpdate, this, &CSelectivePainter::OnUpdate);
    connect(m_pMaskControls, &CSePa_MaskControls::SigSelectTexture, m_pCentralControls,
            &CSePa_CentralControls::OnOpenSelector);
    connect(m_pMaskControls, &CSePa_MaskControls::SigOpenColorWheel, m_pCentralControls,
            &CSePa_CentralControls::OnOpenColorWheel);
    connect(m_pMaskControls, &CSePa_MaskControls::SigPickPerspective, m_pCentralControls,
            &CSePa_CentralControls::OnPickPerspective);
    connect(canvas, &CSePa_Image::SigPickPerspective, m_pCentralControls, &CSePa_CentralControls::OnPickPerspective);
    connect(canvas, &CSePa_Image::SigSetPerspective, m_pCentralControls, &CSePa_CentralControls::OnSetPerspective,
            Qt::DirectConnection);
    connect(m_pCentralControls->GetColorWheel(), &CSePa_ColorWheel::SigColorSelect, m_pMaskControls,
            &CSePa_MaskControls::COLORIZE_OnDstColorPicked);
    // The mask panel signals its own refresh after each recalculation; a perspective pick
    // has none.
    hosts.perspectiveHost.refresh = [this] { OnUpdate(1); };

    Clear();
}

CSelectivePainter::~CSelectivePainter()
{
    delete m_pTransfer; // null once its parent, the main window, has deleted it
    Clear();
    // The panels read the containers and the painter: they go first.
    delete std::exchange(m_pPageControls, nullptr);
    delete std::exchange(m_pMaskControls, nullptr);
    delete std::exchange(m_pMaskDisplay, nullptr);
    delete std::exchange(m_pMainControls, nullptr);
    delete std::exchange(m_pCentralControls, nullptr);
    delete std::exchange(m_pPaintControls, nullptr);
    m_pPainter.reset();
    m_pImages.reset();
    m_pMasks.reset();
}

void CSelectivePainter::Clear()
{
    const SelectivePainterHosts::CSelectivePainterPreviewPause pause;
    std::printf("CSelectivePainter::Clear()\n");
    std::fflush(stdout);
    if (m_pMaskDisplay)
        m_pMaskDisplay->Reset();
    if (m_pPaintControls)
        m_pPaintControls->ResetPaintParams();
    if (m_pMaskControls)
        m_pMaskControls->ResetTypes();
    else
        m_SubTypes.ResetTypes();
    CSePa_Painter::ResetParams(m_pPainter->GetCalcParametersForUpdate());
    m_pMasks->DestroyMasks();
    m_pImages->Destroy();
}

bool CSelectivePainter::Init(int allowedTypes)
{
    const SelectivePainterHosts::CSelectivePainterPreviewPause pause;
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
        m_pCentralControls->Init();
        m_pMainControls->Init();
        // A type is offered when all its bits are allowed and it has a mask to paint.
        int offered = 0;
        for (int type = 0; type < CSePa_SubTypeLists::kTypeCount; ++type) {
            const quint32 flag = CSePa_SubTypeLists::GetTypeFlag(type);
            offered += (quint32(allowedTypes) & flag) == flag && !CSePa_MaskDescription::sGetSubTypes(type).empty();
        }
        if (offered == 0)
            throw Helper::CExceptionInvalidParameter();
        m_pMaskControls->SetOfferedTypes(quint32(allowedTypes));
        m_pPaintControls->AdaptPaintParams();
    } catch (const std::exception &error) {
        Clear();
        GUI::ShowSystemError(error);
        result = false;
    }
    std::printf("CSelectivePainter::Init() -> Time: %d ms\n", int(MP_GetElapsedMs(start)));
    std::fflush(stdout);
    return result;
}

bool CSelectivePainter::InitOnly(int allowedTypes)
{
    const bool result = Init(allowedTypes);
    DeInit();
    std::printf("CSelectivePainter::InitOnly() -> Return value: %d\n", result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

void CSelectivePainter::DeInit()
{
    m_pMainControls->DeInit();
    m_pCentralControls->GetCanvas()->ReleaseImage();
    m_pPainter->PrepareData(false);
    MP_UI_ReleaseCreateMaskBuffer();
    m_pPainter->ReleaseImages();
    m_pMasks->ReleaseMaskImages();
}

template <typename F> void CSelectivePainter::RunTransform(const char *name, F transform)
{
    std::printf("CSelectivePainter::%s()\n", name);
    std::fflush(stdout);
    const SelectivePainterHosts::CSelectivePainterPreviewPause pause;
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

bool CSelectivePainter::IsCanvasPageFree() const
{
    return m_pCentralControls->GetCurrentPage() == CSePa_CentralControls::ePageCanvas &&
           m_pCentralControls->GetPerspectivePickMode() == 0;
}

void CSelectivePainter::OnUpdate(quint32 uiUpdateFlags)
{
    const bool canvasPageFree = IsCanvasPageFree();
    // The picture and the overview are built when the window shows (an opening selects its
    // mask before that); a 24-MP picture costs its time for each.
    const quint32 shownFlags = isVisible() ? uiUpdateFlags : uiUpdateFlags & ~quint32(0x03);
    m_pCentralControls->GetCanvas()->Update(shownFlags);
    m_pMainControls->Update(shownFlags);
    m_pMainControls->setEnabled(canvasPageFree);
    m_pMaskDisplay->Update(uiUpdateFlags);
    m_pPaintControls->UpdateControls();
    if (m_pMaskControls->isEnabled() != canvasPageFree)
        m_pMaskControls->SetPanelEnabled(canvasPageFree);
    m_pMaskControls->Update(uiUpdateFlags);
    m_pPageControls->setEnabled(canvasPageFree);
}

void CSelectivePainter::showEvent(QShowEvent *event)
{
    OnUpdate(3);
    emit SigResetSelector();
    GUI::CDialog::showEvent(event);
}

bool CSelectivePainter::RunWindow(const CSePa_MaskDescription &openOn)
{
    if (!m_bShortcutsAttached) {
        // The keys were read when the main window read its shortcuts; the shortcuts live on
        // the window's widgets from its first showing on.
        m_bShortcutsAttached = true;
        SSePa_ShortcutTargets shortcutTargets;
        shortcutTargets.maskDisplay = m_pMaskDisplay;
        shortcutTargets.canvas = m_pCentralControls->GetCanvas();
        shortcutTargets.paint = m_pPaintControls;
        CSePa_MaskControls *maskControls = m_pMaskControls;
        shortcutTargets.undoButton = [maskControls] {
            return maskControls->findChild<QAbstractButton *>(QStringLiteral("SP_Undo"));
        };
        shortcutTargets.redoButton = [maskControls] {
            return maskControls->findChild<QAbstractButton *>(QStringLiteral("SP_Redo"));
        };
        m_ShortcutKeys.Attach(shortcutTargets);
    }
    if (openOn.IsValid()) {
        // The panel shows the mask's type page and row (at its first showing as well).
        m_pMaskControls->SetOpenDescription(openOn);
        m_pMaskControls->OnTypeSelected(openOn.iType, true);
        // The panel has selected the mask with its row (each selection recalculates the
        // whole result); only a mask without a row is selected here.
        if (!(m_pMasks->GetSelectedMask() == openOn))
            m_pMasks->OnSelectMask(openOn);
    }
    const bool left = GUI::CDialog::Show() != GUI::CDialog::eCONTROLLED_CLOSED;
    m_pMaskControls->SetOpenDescription(CSePa_MaskDescription());
    return left;
}

void CSelectivePainter::SaveProject(QSettings *, QString dataFolderPath)
{
    std::printf("CSelectivePainter::SaveProject() -> %s\n", qPrintable(dataFolderPath));
    std::fflush(stdout);
    const SelectivePainterHosts::CSelectivePainterPreviewPause pause;
    try {
        SePaSaveProjectData(dataFolderPath, *m_pMasks, *m_pImages, ProjectSettings());
    } catch (const std::exception &error) {
        IProject::ReportSaveFailure(QString::fromUtf8(error.what()));
    }
}

SSePa_ProjectSettings CSelectivePainter::ProjectSettings() const
{
    SSePa_ProjectSettings settings;
    settings.subTypes = m_SubTypes;
    settings.paintParams = m_pPaintControls->GetPaintParams();
    settings.display = SSePa_MaskDisplaySettings{m_pMaskDisplay->GetMaskOpacity(), m_pMaskDisplay->GetMaskColorIndex()};
    return settings;
}

void CSelectivePainter::LoadProject(QSettings *projectSettings, QString dataFolderPath)
{
    std::printf("CSelectivePainter::LoadProject() -> %s\n", qPrintable(dataFolderPath));
    std::fflush(stdout);
    const SelectivePainterHosts::CSelectivePainterPreviewPause pause;
    SSePa_ProjectContent content;
    bool found = false;
    // The masks belong to the project's picture: sizes beyond it are damage, refused
    // before buffers of that size are made.
    const qint64 pictureLimit =
        projectSettings ? qint64(SeriesProjectPicturePixels(*projectSettings)) : kSePaProjectMaxPixels;
    try {
        found = SePaReadProjectData(dataFolderPath, content, pictureLimit);
    } catch (const std::exception &error) {
        // Nothing of the damaged data is taken: the painter stays as it was.
        IProject::ReportLoadProblem(
            QCoreApplication::translate("CSelectivePainter",
                                        "Die Daten des selektiven Zeichnens wurden nicht geladen: %1")
                .arg(QString::fromUtf8(error.what())));
        return;
    }
    Clear();
    if (found) {
        try {
            SePaApplyProjectData(content, *m_pMasks, *m_pImages);
            m_SubTypes = content.settings.subTypes;
            // Brush settings and mask display into the window's panels.
            for (const CSePa_PaintParam &stored : content.settings.paintParams)
                if (stored.iType >= 7 && stored.iType <= 12)
                    if (CSePa_PaintParam *param = m_pPaintControls->GetPaintParam(
                            stored.iType - 7, CSePa_MaskDescription::sGetSubType(stored.iType - 7, stored.iIndex)))
                        param->Values() = stored.Values();
            m_pMaskDisplay->SetDisplayValues(content.settings.display.fMaskOpacity,
                                             content.settings.display.iMaskColor);
            m_pPaintControls->AdaptPaintParams();
            m_pPaintControls->UpdateControls();
        } catch (const std::exception &error) {
            Clear();
            IProject::ReportLoadProblem(
                QCoreApplication::translate("CSelectivePainter",
                                            "Die Daten des selektiven Zeichnens wurden nicht geladen: %1")
                    .arg(QString::fromUtf8(error.what())));
        }
    }
    m_pPainter->PrepareData(false);
}

void CSelectivePainter::OnClose()
{
    if (isVisible())
        accept();
}

void CSelectivePainter::reject()
{
    // The program's own close (a new document, the end of the session) leaves the texture
    // selector, the colour wheel or a perspective pick as Escape leaves them, and goes on:
    // only the user is sent back to finish them first.
    if (!IsCanvasPageFree() && IsClosingControlled())
        m_pCentralControls->OnCloseCentralControls();
    if (!IsCanvasPageFree())
        return;
    GUI::CDialog::reject();
}

bool CSelectivePainter::Show(int maskTypes)
{
    bool result = false;
    m_bChangedTheWork = false;
    if (Init(maskTypes)) {
        // Taken after Init, which fits the brushes to the picture on the first showing.
        const PP_RunStamp before = SePaProjectDataStamp(*m_pMasks, *m_pImages, ProjectSettings());
        result = RunWindow(CSePa_MaskDescription());
        m_bChangedTheWork = SePaProjectDataStamp(*m_pMasks, *m_pImages, ProjectSettings()) != before;
    }
    DeInit();
    std::printf("CSelectivePainter::Show() -> Return value: %d\n", result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

SelectivePainterTransfer::CTransfer &CSelectivePainter::GetTransfer()
{
    if (!m_pTransfer)
        m_pTransfer = new SelectivePainterTransfer::CTransfer(parentWidget(), this);
    return *m_pTransfer;
}

bool CSelectivePainter::Show(int maskTypes, const CSePa_MaskDescription &mask)
{
    m_bChangedTheWork = true;
    bool result = Init(maskTypes);
    if (result && mask.IsValid()) {
        // Pastes of the transfer dialog into this mask are undone step by step.
        if (m_pTransfer)
            m_pTransfer->RestoreUndoSteps(*m_pMasks, mask);
        result = RunWindow(mask);
    }
    DeInit();
    std::printf("CSelectivePainter::Show() -> Type: %d   SubType: %d   Return value: %d\n", mask.iType, mask.iSubType,
                result ? 1 : 0);
    std::fflush(stdout);
    return result;
}
