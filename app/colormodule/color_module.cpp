/*
 * Builds the colour window and runs its one calculation. The sections send their update flags to
 * CColorModule::OnUpdate, which refreshes them in a fixed order through UpdateControls, while the
 * picture widgets query the module as their owner. CalcLayers, called through that owner
 * interface, turns the layer records into the shared m_CalcParams and runs the engine from the
 * main window's result into one of two buffers, each with its own cache. PrepareForResult has to
 * size those buffers first, and again when the main window's result changes size, because a
 * calculation between unequal sizes throws.
 */
#include "colormodule/color_module.h"

#include "colormodule/color_layer.h"
#include "colormodule/overview_pictures.h"
#include "foundation/GUI/color_element.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/main_window_hooks.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <exception>

namespace
{

// Every update flag at once: what the window refreshes when it opens.
constexpr unsigned kColourModuleAllFlags = 255u;

void colourModuleLog(const char *text)
{
    std::printf("%s\n", text);
    // Flushed per line, so the text appears at once even where stdout is a pipe or a file and
    // would be held back.
    std::fflush(stdout);
}

QIcon colourModuleSwatch(const QColor &colour)
{
    QPixmap swatch(GUI::ScaledSize(14, 1.0f), GUI::ScaledSize(14, 1.0f));
    swatch.fill(colour);
    return QIcon(swatch);
}

} // namespace

namespace ColorModule
{

// ---------------------------------------------------------------------------------------

CImageControls::CImageControls(CColorModule *module, IZoomImageOwner *owner, QWidget *parent)
    : GUI::CLocalSectionFrame(parent), m_pModule(module)
{
    setObjectName(QStringLiteral("CM_ImageControls"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_pImage = new CImage(owner, this);
    m_pImage->setObjectName(QStringLiteral("CM_Image"));
    m_pImage->setMinimumSize(GUI::ScaledSize(320, 1.0f), GUI::ScaledSize(240, 1.0f));
    // With the stretch the window's layout gives this section, the view takes the space that is
    // left when the window grows.
    m_pImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_pImage);
    connect(m_pImage, &CImage::SigUpdate, this, &CImageControls::OnUpdate);
}

// ---------------------------------------------------------------------------------------

CRadarControls::CRadarControls(CColorModule *module, IZoomImageOwner *owner, QWidget *parent)
    : GUI::CGlobalSectionFrame(parent), m_pModule(module)
{
    setObjectName(QStringLiteral("CM_RadarControls"));
    auto *layout = new QVBoxLayout(this);
    m_pRadar = new CRadarImage(owner, this);
    m_pRadar->setObjectName(QStringLiteral("CM_Radar"));
    m_pRadar->setFixedSize(GUI::ScaledSize(240, 1.0f), GUI::ScaledSize(160, 1.0f));
    layout->addWidget(m_pRadar, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    m_pOneToOne = new GUI::CPushButton(QStringLiteral("1:1"), this);
    m_pOneToOne->setObjectName(QStringLiteral("CM_OneToOne"));
    m_pOneToOne->setToolTip(GUI::ToolTipHtml(tr("Zeigt das Bild in Originalgröße.")));
    m_pZoomSlider = new GUI::CSlider(this, tr("Zoom"), QString(), QString());
    m_pZoomSlider->setObjectName(QStringLiteral("CM_ZoomSlider"));
    m_pZoomSlider->SetTracking(true);
    row->addWidget(m_pOneToOne);
    row->addWidget(m_pZoomSlider, 1);
    layout->addLayout(row);

    connect(m_pRadar, &CRadarImage::SigUpdate, this, &CRadarControls::OnUpdate);
    connect(m_pZoomSlider, &GUI::CSlider::SigValueChanged, this, &CRadarControls::OnZoom);
    // Image() goes through the module's m_pImageControls, so this section can only be built after
    // the image section is stored there. The histogram section has the same need.
    CImage *image = module->Image();
    // The overview and the view are wired to each other directly: the centre and the wheel go to
    // the view, the visible area comes back, and none of this passes the module's OnUpdate.
    connect(m_pOneToOne, &QPushButton::clicked, image, &CImage::OnZoom1To1);
    connect(m_pRadar, &CRadarImage::SigSetZoomCenter, image, &CImage::OnSetZoomCenter);
    connect(m_pRadar, &CRadarImage::SigWheel, image, &CImage::OnWheel);
    connect(image, &CImage::SigSetZoomArea, m_pRadar, &CRadarImage::OnSetZoomArea);
}

void CRadarControls::UpdateControls()
{
    const CImage *image = m_pModule->Image();
    // The button is off while the view already stands at 1:1. A tolerance replaces == because a
    // zoom reached by float steps rarely hits the exact value: a difference of 0.000001 still
    // counts as 1:1, one of 0.00001 does not. A NaN difference fails the <= test, so the button
    // stays enabled.
    m_pOneToOne->setEnabled(!(std::fabs(image->Zoom() - image->GetZoomForScale(1.0f)) <= 1.1920929e-6f));
    m_pZoomSlider->SetRelativeValue(image->GetRelativeZoom(), true);
}

void CRadarControls::OnZoom()
{
    // The counterpart of UpdateControls: both directions use the relative value, so the slider
    // needs no knowledge of the view's real zoom range.
    m_pModule->Image()->SetRelativeZoom(m_pZoomSlider->GetRelativeValue());
}

// ---------------------------------------------------------------------------------------

CHistogrammControls::CHistogrammControls(CColorModule *module, IZoomImageOwner *owner, QWidget *parent)
    : GUI::CGlobalSectionFrame(parent), m_pModule(module)
{
    setObjectName(QStringLiteral("CM_HistogrammControls"));
    auto *layout = new QVBoxLayout(this);
    m_pHistogram = new CHistogrammImage(owner, this);
    m_pHistogram->setObjectName(QStringLiteral("CM_Histogram"));
    m_pHistogram->setFixedSize(GUI::ScaledSize(240, 1.0f), GUI::ScaledSize(100, 1.0f));
    layout->addWidget(m_pHistogram, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    m_pColorDisplays[0] = new GUI::CColorElement(GUI::CColorElement::eRGB, false, this);
    m_pColorDisplays[1] = new GUI::CColorElement(GUI::CColorElement::eHSL, false, this);
    m_pColorDisplays[2] = new GUI::CColorElement(GUI::CColorElement::eFieldOnly, true, this);
    for (int i = 0; i < 3; ++i) {
        m_pColorDisplays[i]->setObjectName(QStringLiteral("CM_MouseColor%1").arg(i));
        // The displays only report a colour. They also start disabled, since no colour is known
        // before the view first sends SigMouseColor.
        m_pColorDisplays[i]->SetReadOnly(true);
        m_pColorDisplays[i]->setEnabled(false);
        row->addWidget(m_pColorDisplays[i]);
    }
    row->addStretch(1);
    layout->addLayout(row);
    connect(module->Image(), &CImage::SigMouseColor, this, &CHistogrammControls::OnSetMouseColor);
}

GUI::CColorElement *CHistogrammControls::ColorDisplay(int index) const
{
    // Gives null for an index outside 0 to 2, so callers have to test the pointer.
    return index >= 0 && index < 3 ? m_pColorDisplays[index] : nullptr;
}

void CHistogrammControls::OnSetMouseColor(bool visible, QColor colour)
{
    // The colour that comes with visible == false is replaced by black, so the disabled displays
    // do not go on showing the last colour.
    if (!visible)
        colour = QColor(0, 0, 0);
    for (GUI::CColorElement *display : m_pColorDisplays) {
        display->setEnabled(visible);
        display->SetColor(colour);
    }
}

// ---------------------------------------------------------------------------------------

CDisplayControls::CDisplayControls(CColorModule *module, QWidget *parent)
    : GUI::CGlobalSectionFrame(parent), m_pModule(module)
{
    setObjectName(QStringLiteral("CM_DisplayControls"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_pRealtime = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("CM_Realtime_off")), tr("Echtzeit"), this);
    m_pRealtime->setObjectName(QStringLiteral("CM_Realtime"));
    m_pRealtime->setCheckable(true);
    m_pRealtime->setToolTip(GUI::ToolTipHtml(tr("Berechnet das Ergebnis schon während das Farbrad gezogen wird.")));
    m_pPickableMask = new GUI::CPushButton(tr("Helle Maske"), this);
    m_pPickableMask->setObjectName(QStringLiteral("CM_PickableMask"));
    m_pPickableMask->setCheckable(true);
    m_pPickableMask->setToolTip(
        GUI::ToolTipHtml(tr("Zeigt die nicht wählbaren Bereiche beim Aufnehmen einer Farbe weiß statt schwarz.")));
    top->addWidget(m_pRealtime);
    top->addWidget(m_pPickableMask);
    top->addStretch(1);
    layout->addLayout(top);

    auto *colours = new QHBoxLayout;
    m_pModifiedMaskGroup = new GUI::CButtonGroup(false, this);
    for (int id = 0; id < kModifiedMaskColors; ++id) {
        // The swatch is taken from the same table as the overlay, so a button and the mask it
        // selects cannot differ in colour.
        auto *button = new GUI::CPushButton(colourModuleSwatch(GetModifiedMaskColor(id)), QString(), this);
        button->setObjectName(QStringLiteral("CM_ModifiedMask%1").arg(id));
        button->setCheckable(true);
        button->setToolTip(GUI::ToolTipHtml(tr("Farbe der Maske des geöffneten Layers")));
        m_pModifiedMask[id] = button;
        // The group id equals the index in the colour table, which lets OnMMColorChanged store the
        // id as it arrives.
        m_pModifiedMaskGroup->AddButton(button, id);
        colours->addWidget(button);
    }
    colours->addStretch(1);
    layout->addLayout(colours);

    // clicked is used rather than toggled: Qt does not emit it for setChecked, so a state set by
    // code does not come back here as a choice of the user.
    connect(m_pRealtime, &QPushButton::clicked, this, &CDisplayControls::OnRealtimeUpdate);
    connect(m_pPickableMask, &QPushButton::clicked, this, &CDisplayControls::OnPMColorChanged);
    connect(m_pModifiedMaskGroup, &GUI::CButtonGroup::SigButtonPressed, this, &CDisplayControls::OnMMColorChanged);
}

QColor CDisplayControls::GetModifiedMaskColor(int id)
{
    // Built once, at the first call. Id 1, the start value of m_iModifiedMaskColor, gives (255,
    // 32, 32); ids -1 and 8 fall outside the table and give white.
    static const QColor colours[kModifiedMaskColors] = {
        QColor(255, 255, 255), QColor(255, 32, 32),  QColor(255, 165, 32), QColor(224, 224, 32),
        QColor(32, 192, 32),   QColor(48, 224, 224), QColor(64, 64, 255),  QColor(192, 32, 192),
    };
    return id >= 0 && id < kModifiedMaskColors ? colours[id] : QColor(255, 255, 255);
}

QColor CDisplayControls::GetPickableMaskColor(int value)
{
    return value == 1 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QPushButton *CDisplayControls::ModifiedMaskButton(int id) const
{
    // Null for an id outside the table, unlike GetModifiedMaskColor, which falls back to a usable
    // colour.
    return id >= 0 && id < kModifiedMaskColors ? m_pModifiedMask[id] : nullptr;
}

// The member fields hold the state and the buttons are set from them, so a field changed by code
// shows up at the next update.
void CDisplayControls::UpdateControls()
{
    GUI::SetChecked(m_pRealtime, m_bRealtime, true);
    m_pRealtime->setIcon(
        QIcon::fromTheme(m_bRealtime ? QStringLiteral("CM_Realtime_on") : QStringLiteral("CM_Realtime_off")));
    // OnMMColorChanged stores its id unchecked, so the range is tested here before a button is
    // looked up by it.
    if (m_iModifiedMaskColor >= 0 && m_iModifiedMaskColor < kModifiedMaskColors)
        m_pModifiedMaskGroup->SetCheckedButton(m_iModifiedMaskColor, true);
    GUI::SetChecked(m_pPickableMask, m_iPickableMaskColor == 1, true);
}

void CDisplayControls::OnRealtimeUpdate(bool on)
{
    m_bRealtime = on;
    // No flag is set because switching realtime changes no picture. The signal is still needed:
    // the module's UpdateControls refreshes this section for any flags, and that swaps the icon.
    emit SigUpdate(0);
}

void CDisplayControls::OnMMColorChanged(int id)
{
    // Pressing the colour that is already chosen ends here and costs no redraw.
    if (id == m_iModifiedMaskColor)
        return;
    m_iModifiedMaskColor = id;
    // The overlay colour is no part of the engine record, so asking for the overlay is enough. The
    // same holds for the pickable mask below.
    emit SigUpdate(kUpdateMaskOverlay);
}

void CDisplayControls::OnPMColorChanged(bool white)
{
    // Maps the button state to the values GetPickableMaskColor understands: checked is 1 (white),
    // unchecked is 0 (black).
    const int value = white ? 1 : 0;
    if (value == m_iPickableMaskColor)
        return;
    m_iPickableMaskColor = value;
    emit SigUpdate(kUpdateMaskOverlay);
}

// ---------------------------------------------------------------------------------------

CPageControls::CPageControls(CColorModule *module, QWidget *parent)
    : GUI::CGlobalSectionFrame(parent), m_pModule(module)
{
    setObjectName(QStringLiteral("CM_PageControls"));
    auto *layout = new QHBoxLayout(this);
    m_pClose = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("CM_Close")), tr("Schließen"), this);
    m_pClose->setObjectName(QStringLiteral("CM_Close"));
    m_pClose->setToolTip(GUI::ToolTipHtml(
        tr("Schließt das Farbmodul. Das Ergebnisbild des Hauptfensters bleibt unverändert; die Layer lassen "
           "sich vorher speichern.")));
    layout->addStretch(1);
    layout->addWidget(m_pClose);
    // Goes straight to the module's OnClose and from there through accept() to done(), where a
    // running pick is ended.
    connect(m_pClose, &QPushButton::clicked, module, &CColorModule::OnClose);
}

} // namespace ColorModule

// ---------------------------------------------------------------------------------------

CColorModule::CColorModule(QWidget *parent) : GUI::CDialog(parent)
{
    setObjectName(QStringLiteral("CColorModule"));
    setWindowTitle(tr("Farbmodul"));
    // The view first: the other sections connect to it.
    m_pImageControls = new ColorModule::CImageControls(this, this, this);
    // The module is passed three times in different roles: as the module, as the owner the picture
    // asks for its data, and as the Qt parent that deletes the section.
    m_pRadarControls = new ColorModule::CRadarControls(this, this, this);
    m_pHistogrammControls = new ColorModule::CHistogrammControls(this, this, this);
    m_pDisplayControls = new ColorModule::CDisplayControls(this, this);
    // m_pColorControls is null until this line has finished. Queries that arrive while the
    // sections are being built therefore test the pointer first.
    m_pColorControls = new ColorModule::CColorControls(this, this);
    m_pColorControls->setObjectName(QStringLiteral("CM_ColorControls"));
    m_pColorControls->setMinimumWidth(GUI::ScaledSize(500, 1.0f));
    m_pPageControls = new ColorModule::CPageControls(this, this);

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *side = new QVBoxLayout;
    side->addWidget(m_pRadarControls);
    side->addWidget(m_pHistogrammControls);
    side->addWidget(m_pDisplayControls);
    // The layer list has the only stretch in the side column, so it takes the height the fixed
    // sections leave.
    side->addWidget(m_pColorControls, 1);
    body->addWidget(m_pImageControls, 1);
    body->addLayout(side);
    layout->addLayout(body, 1);
    layout->addWidget(m_pPageControls);
    resize(GUI::ScaledSize(1280, 1.0f), GUI::ScaledSize(860, 1.0f));

    // Escape ends a pick while one runs; otherwise it closes the window as in any dialog.
    m_pAbortShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Disabled at the start because an enabled shortcut would take Escape before the dialog's own
    // key handling sees it. SetAbortShortcutEnabled switches it.
    m_pAbortShortcut->setEnabled(false);
    connect(m_pAbortShortcut, &QShortcut::activated, this, &CColorModule::OnAbort);

    ColorModule::CImage *image = Image();
    // Every section reports to the same slot, so a change in one of them refreshes the others as
    // well.
    connect(m_pImageControls, &ColorModule::CImageControls::SigUpdate, this, &CColorModule::OnUpdate);
    connect(m_pRadarControls, &ColorModule::CRadarControls::SigUpdate, this, &CColorModule::OnUpdate);
    connect(m_pHistogrammControls, &ColorModule::CHistogrammControls::SigUpdate, this, &CColorModule::OnUpdate);
    connect(m_pDisplayControls, &ColorModule::CDisplayControls::SigUpdate, this, &CColorModule::OnUpdate);
    connect(m_pColorControls, &ColorModule::CColorControls::SigUpdate, this, &CColorModule::OnUpdate);
    connect(m_pPageControls, &ColorModule::CPageControls::SigUpdate, this, &CColorModule::OnUpdate);
    // Picked colours go from the view straight to the layer list, which knows the layer that is
    // picking.
    connect(image, &ColorModule::CImage::SigSetSrcColor, m_pColorControls, &ColorModule::CColorControls::OnSetSrcColor);
    connect(image, &ColorModule::CImage::SigSetDstColor, m_pColorControls, &ColorModule::CColorControls::OnSetDstColor);
}

CColorModule::~CColorModule()
{
    // The layers ask the module while they go: take them out while it still stands.
    delete m_pColorControls;
    // Deleting a child takes it out of its parent's list, so the QWidget destructor does not
    // delete it a second time. The null pointer makes later queries answer as for an empty list.
    m_pColorControls = nullptr;
}

// ---- Buffers and caches

bool CColorModule::PrepareForResult()
{
    // Checked before anything is touched: without a result the old buffers and caches stay as they
    // are.
    const ColorModule::SImageView result = ProgramResult();
    if (!result.IsValid())
        return false;
    const QSize size(result.width, result.height);
    // Both buffers get the size of the source, since PrepareCalcData demands equal sizes for
    // either target.
    m_ResultBuffer.Create(size, Helper::eCP_ON_CREATE);
    m_MaskSourceBuffer.Create(size, Helper::eCP_ON_CREATE);
    // The new buffers hold no calculated picture. With a cache still valid, CalcImage could find
    // an equal record, skip the engine and report success for a picture that was never made.
    ClearCaches();
    return true;
}

void CColorModule::ReleaseBuffers()
{
    m_ResultBuffer.Destroy();
    m_MaskSourceBuffer.Destroy();
    Image()->ReleasePictures();
    // The caches vouch for the content of buffers that no longer exist, so they must go with them.
    ClearCaches();
}

void CColorModule::ClearCaches()
{
    // Dropping the flags is enough: CalcImage tests valid before it looks at the stored record.
    m_ResultCache.valid = false;
    m_MaskCache.valid = false;
}

bool CColorModule::IsCacheValid(int target) const
{
    // Any target other than eMASK means the result, the same choice CalcImage makes.
    return target == ColorModule::eMASK ? m_MaskCache.valid : m_ResultCache.valid;
}

ColorModule::SImageView CColorModule::BufferView(Helper::CRGB48Buffer &buffer)
{
    // The view borrows the buffer's pixels. One taken before Create or Destroy must not be used
    // afterwards.
    return {buffer.HandleClearPolicy(), buffer.Size().width(), buffer.Size().height()};
}

// ---- Calculation

bool CColorModule::IsPicking() const
{
    return m_pColorControls && (m_pColorControls->IsPickingSrc() || m_pColorControls->IsPickingDst());
}

// Returns a reference to the one m_CalcParams, which the next call overwrites; keep a copy if the
// values must last. Layers keep their own slot. With layers 0 and 2 active and 1 inactive, n = 2
// sets only active[0], while n = -1 sets active[0] and active[2].
CMEffectParams &CColorModule::PrepareCalcData(int n, bool mask)
{
    const std::vector<SColorLayerData> layers = LayerData();
    // Both targets start from the main window's result, never from an earlier result of the
    // module, so repeated calculations do not add up.
    const ColorModule::SImageView source = ProgramResult();
    const ColorModule::SImageView destination = mask ? MaskSource() : ModuleResult();
    CMEffectParams &p = m_CalcParams;
    // CalcImage later chooses the cache by this value, so it must agree with the destination
    // picked above.
    p.target = mask ? ColorModule::eMASK : ColorModule::eRESULT;
    // The record is reused from call to call and the loop writes nothing for skipped layers, so
    // old values have to go first.
    p.Clear();
    // Three limits apply together: the length of the list, the engine's fixed number of slots, and
    // n unless it is negative.
    for (int i = 0; i < int(layers.size()) && i < MP_CM_LAYERS && (n < 0 || i < n); ++i) {
        const SColorLayerData &d = layers[size_t(i)];
        if (!d.m_bActive)
            continue;
        p.active[i] = 1;
        p.srcHueMin[i] = d.m_fSrcHueMin;
        p.srcHueMax[i] = d.m_fSrcHueMax;
        p.srcSatMin[i] = d.m_fSrcSatMin;
        p.srcSatMax[i] = d.m_fSrcSatMax;
        p.srcValue[i] = d.m_fSrcVal;
        p.srcSoftness[i] = d.m_fSrcSoftness;
        p.inverted[i] = d.m_bInverted ? 1 : 0;
        p.dstHue[i] = d.m_fDstHue;
        p.dstSat[i] = d.m_fDstSat;
        p.dstValue[i] = d.m_fDstVal;
        p.dstSatContrast[i] = d.m_fDstSatContrast;
        p.dstValContrast[i] = d.m_fDstValContrast;
    }
    // If either picture is missing, the record goes back with its layer values but without the
    // pictures and sizes set here.
    if (source.IsValid() && destination.IsValid()) {
        // The record has one width and height for both pictures, so unequal sizes would let the
        // engine run past the smaller one. Buffers made for 1280 x 720 throw here once the main
        // window's result is 1920 x 1080.
        if (source.width != destination.width || source.height != destination.height)
            throw Helper::CExceptionInvalidImageMetric();
        p.source = source.data;
        p.destination = destination.data;
        p.width = uint32_t(source.width);
        p.height = uint32_t(source.height);
    }
    return p;
}

bool CColorModule::CalcImage(CMEffectParams &params)
{
    // Each target remembers its own last record, so switching between result and mask does not
    // force a new calculation of both.
    SCalcCache &cache = params.target == ColorModule::eMASK ? m_MaskCache : m_ResultCache;
    if (cache.valid && cache.params.IsEqual(params)) {
        colourModuleLog("CColorModule::CalcImage() -> Calculation skipped since data haven't changed.");
        return true;
    }
    // A non-zero return means failure. Leaving before the cache is written keeps the failed record
    // from being taken as done.
    if (MP_UI_CalcCMEffects(&params) != 0)
        return false;
    // Has to be a copy: params is normally m_CalcParams itself, and the next PrepareCalcData would
    // otherwise change the remembered record too.
    cache.params = params;
    cache.valid = true;
    return true;
}

bool CColorModule::CalcLayers(int target, int count)
{
    // Exceptions end here, as the caller is a picture widget that only expects a yes or no. One
    // thrown while preparing comes before CalcImage, so the engine does not run and the caches
    // stay as they were.
    try {
        return CalcImage(PrepareCalcData(count, target == ColorModule::eMASK));
    } catch (const std::exception &error) {
        // The buffer keeps the last picture calculated into it.
        GUI::ShowSystemError(error);
        // False also comes back when the engine itself fails, but only an exception is shown to
        // the user.
        return false;
    }
}

// ---- Updates

void CColorModule::ApplyPickDisable(QWidget *section, bool disabledWhilePicking) const
{
    // Sets the state in both directions, so a section locked by a pick is released by the first
    // update after the pick has ended.
    section->setEnabled(!(disabledWhilePicking && IsPicking()));
}

// The flags limit only the costly picture work; the control states are refreshed on every call,
// even for flags of 0. Neither the image section nor the layer list is locked here during a pick,
// since the pick runs through them.
void CColorModule::UpdateControls(unsigned flags)
{
    if (flags & ColorModule::kUpdateOverview) {
        try {
            m_pRadarControls->Radar()->UpdatePicture();
        } catch (const Helper::CExceptionInvalidParameter &) {
            // A result so narrow that its overview would have no size: the overview keeps
            // the picture it had, and everything else is refreshed.
        }
    }
    m_pRadarControls->UpdateControls();
    ApplyPickDisable(m_pRadarControls, m_pRadarControls->DisabledWhilePicking());

    m_pDisplayControls->UpdateControls();
    ApplyPickDisable(m_pDisplayControls, m_pDisplayControls->DisabledWhilePicking());

    // The layer list comes before the view, which asks the module for the layer records and the
    // pick state.
    m_pColorControls->UpdateControls(flags);
    Image()->Update(flags);

    // The histogram shows the module's result, so it follows the view's update. It is repainted
    // only when UpdatePicture reports success.
    if ((flags & ColorModule::kUpdateHistogram) && m_pHistogrammControls->Histogram()->UpdatePicture())
        m_pHistogrammControls->Histogram()->update();
    ApplyPickDisable(m_pHistogrammControls, m_pHistogrammControls->DisabledWhilePicking());

    ApplyPickDisable(m_pPageControls, m_pPageControls->DisabledWhilePicking());
}

void CColorModule::OnUpdate(uint flags)
{
    // Qt does not support exceptions that leave a slot called from its event loop, so they are
    // caught and shown here. Sections after the failing one keep their old state until the next
    // update.
    try {
        UpdateControls(flags);
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
    }
}

void CColorModule::showEvent(QShowEvent *event)
{
    // The base class goes first. This handler also runs when the window is shown again, so every
    // showing starts with a full refresh.
    GUI::CDialog::showEvent(event);
    // Laid out now: every picture can take the size of its widget.
    OnUpdate(kColourModuleAllFlags);
}

// ---- Slots

void CColorModule::reject()
{
    GUI::CDialog::reject();
}

void CColorModule::OnClose()
{
    // QDialog::accept() calls the virtual done(), so the clean-up there runs for the button too.
    QDialog::accept();
}

void CColorModule::done(int result)
{
    if (IsPicking()) {
        // The window goes: nothing is recalculated for the pick's end, which the next
        // opening would not show.
        const QSignalBlocker quiet(m_pColorControls);
        m_pColorControls->StopPicking();
    }
    // Called whether or not a pick was running, because the blocked signals above bring the view
    // no update that could end its pick display.
    Image()->EndPickDisplay();
    GUI::CDialog::done(result);
}

void CColorModule::OnAbort()
{
    // Signals are not blocked here, unlike in done(): the window stays open, so the sections have
    // to learn that the pick is over.
    colourModuleLog("CColorModule;:OnAbort()");
    if (IsPicking())
        m_pColorControls->StopPicking();
}

// ---- What the layer list asks

void CColorModule::SetAbortShortcutEnabled(bool on)
{
    m_pAbortShortcut->setEnabled(on);
}

bool CColorModule::IsAbortShortcutEnabled() const
{
    return m_pAbortShortcut->isEnabled();
}

void CColorModule::SetShowColorWheel(bool show)
{
    Image()->SetShowColorWheel(show);
}

void CColorModule::SaveModifiedMask()
{
    Image()->OnSaveModifiedMask();
}

bool CColorModule::Realtime() const
{
    return m_pDisplayControls->Realtime();
}

// ---- What the zoom view asks

ColorModule::SImageView CColorModule::ModuleResult()
{
    return BufferView(m_ResultBuffer);
}

ColorModule::SImageView CColorModule::MaskSource()
{
    return BufferView(m_MaskSourceBuffer);
}

ColorModule::SImageView CColorModule::ProgramResult()
{
    ColorModule::SImageView view;
    // Asked anew on each call, as the main window may have replaced its picture. Without hooks the
    // view stays at its defaults, which is why callers test IsValid().
    if (g_MainWindowHooks)
        view.data = g_MainWindowHooks->GetPostProcessingResult(&view.width, &view.height);
    return view;
}

std::vector<SColorLayerData> CColorModule::LayerData() const
{
    // Without a layer list the answer is an empty vector, and PrepareCalcData then makes a record
    // with no active layer.
    return m_pColorControls ? m_pColorControls->GetLayerData() : std::vector<SColorLayerData>();
}

int CColorModule::PickingSrcLayer() const
{
    // The pointer is tested in the loop condition, so a missing list gives -1 just as a list
    // without a picking layer does. If several layers were picking, the lowest index would win.
    for (int i = 0; m_pColorControls && i < m_pColorControls->LayerCount(); ++i)
        if (m_pColorControls->Layer(i)->IsPickingSrc())
            return i;
    return -1;
}

int CColorModule::PickingDstLayer() const
{
    for (int i = 0; m_pColorControls && i < m_pColorControls->LayerCount(); ++i)
        if (m_pColorControls->Layer(i)->IsPickingDst())
            return i;
    return -1;
}

int CColorModule::OpenLayer() const
{
    // -1 stands for a missing layer list here, matching the answer of the two pick queries.
    return m_pColorControls ? m_pColorControls->OpenLayerIndex() : -1;
}

bool CColorModule::IsShowingModifiedMask() const
{
    return m_pColorControls && m_pColorControls->IsShowingModifiedMask();
}

QColor CColorModule::PickableMaskColor() const
{
    return ColorModule::CDisplayControls::GetPickableMaskColor(m_pDisplayControls->PickableMaskColor());
}

QColor CColorModule::ModifiedMaskColor() const
{
    // The section stores only an id; the colour is looked up at each call, so a new choice takes
    // effect at the next redraw.
    return ColorModule::CDisplayControls::GetModifiedMaskColor(m_pDisplayControls->ModifiedMaskColorId());
}
