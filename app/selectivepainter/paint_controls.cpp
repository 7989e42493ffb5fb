/*
 * Runs the painter's tool bar: seven mode buttons, three places for brush or pick buttons, four
 * places for sliders, and saving and loading of brush settings. Each mask sub-type has its own
 * parameter in one set, and each control edits the parameter of the mask selected at that moment.
 * Data flows both ways: UpdateControls copies the parameter into the controls and picks which of
 * them show for the current mode, while the slots write changes back and emit SigUpdate with flags
 * for the receiver. A host supplies the selection, image size and page state; the code also works
 * without a host or a painter.
 */
#include "selectivepainter/paint_controls.h"

#include "foundation/GUI/hide_capsules.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/save_file_dialog.h"

#include "selectivepainter/painter.h"

#include "core/engine_state.h"
#include "masks/brush_paint.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QKeySequence>
#include <QShortcut>
#include <QSpacerItem>

#include <algorithm>
#include <cstdio>

namespace
{

void paintControlsLog(const QString &line)
{
    // Flushed after each line, so that the log is up to date even when standard output is
    // buffered.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Mode button id -> painter mode and the update flags the switch sends.
struct SPaintControlsModeEntry {
    const char *icon;
    // Only marked for translation in the table; CreateModeButtons looks it up with tr() when the
    // buttons are made.
    const char *toolTipKey;
    int mode;
    quint32 flags;
};

// The row number is the button id, so the rows must stay in the order of the buttons. The mode is
// a value of its own and not id + 1 throughout: id 5 gives mode 6, but id 6 gives mode 8.
constexpr SPaintControlsModeEntry kPaintControlsModes[7] = {
    {"SP_paint_add", QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Paint Mode Add"), 1, 4},
    {"SP_paint_add_clip",
     QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Paint Mode Add Clip"), 2, 4},
    {"SP_paint_sub", QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Paint Mode Subtract"),
     3, 4},
    {"SP_paint_sub_clip",
     QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Paint Mode Subtract Clip"), 4, 4},
    {"SP_paint_smooth", QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Paint Mode Smooth"),
     5, 4},
    {"SP_create_mask", QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Paint Mode Pick"), 6,
     8},
    {"SP_fill_mask", QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Paint Mode Fill"), 8,
     0},
};

// The extension of brush settings files.
const QString kPaintControlsExtension = QStringLiteral("spb");

// The painter window takes 90 % of the screen width the program started with.
int paintControlsWindowWidth()
{
    return MP_UI_GetScreenWidth() * 9 / 10;
}

QIcon paintControlsIcon(const char *name)
{
    return QIcon::fromTheme(QString::fromLatin1(name));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The painter's mode

int CSePa_PaintControls::GetPainterMode() const
{
    // With a painter its mode is the only truth; m_iOwnMode is used, and written by OnEdit, just
    // when there is none.
    return m_pPainter ? m_pPainter->GetMode() : m_iOwnMode;
}

int CSePa_PaintControls::GetPainterDataId() const
{
    return m_pPainter ? m_pPainter->GetDataId() : m_iOwnDataId;
}

// ---------------------------------------------------------------------------------------
// Construction

CSePa_PaintControls::CSePa_PaintControls(QWidget *window, const ISePa_PaintControlsHost *host, CSePa_Painter *painter)
    : GUI::CGlobalSectionFrame(window), m_pHost(host), m_pPainter(painter)
{
    // Enabled only while a mode is active, so that Escape is left to the rest of the window
    // otherwise. OnEdit switches it on and off with the mode.
    m_pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_pEscape->setObjectName(QStringLiteral("PaintControlsEscape"));
    m_pEscape->setEnabled(false);
    connect(m_pEscape, &QShortcut::activated, this, &CSePa_PaintControls::OnStopPainting);

    // Integer arithmetic sets the border: a screen of 1666 pixels gives 1499 and the tight
    // spacing, one of 1667 gives 1500 and the wide one.
    const bool narrow = paintControlsWindowWidth() < 1500;
    const int groupSpacing = narrow ? 10 : 30;
    auto *bar = new QHBoxLayout(this);
    bar->addStretch(1);
    CreateModeButtons(bar);
    bar->addSpacing(groupSpacing);
    CreateBrushButtons(bar);
    bar->addSpacing(groupSpacing);
    CreateSliders(bar, narrow ? 10 : 20);
    bar->addSpacing(groupSpacing);
    CreateFileButtons(bar);
    bar->addStretch(1);

    // The set must exist before a slot or UpdateControls runs, as GetCurrentParam falls back on
    // its last entry. The constructor does not fill the controls; they show these values after the
    // first UpdateControls.
    m_Params = CSePa_PaintParam::sCreateParamSet();
    ResetPaintParams();
}

CSePa_PaintControls::~CSePa_PaintControls() = default;

QAbstractButton *CSePa_PaintControls::GetModeButton(int index) const
{
    return index >= 0 && index < int(m_ModeButtons.size()) ? m_ModeButtons[size_t(index)] : nullptr;
}

QPushButton *CSePa_PaintControls::GetBrushTypeButton(int index) const
{
    // One stored index serves all three capsules, because CreateBrushButtons fills them in the
    // same order. For index 2 this is the unseen placeholder, not null.
    return index >= 0 && index < 3 && m_pButtonCapsules[index] ? m_pButtonCapsules[index]->GetObject(m_iBrushTypeIdx)
                                                               : nullptr;
}

GUI::CSlider *CSePa_PaintControls::GetCapsuleSlider(ECapsuleSlider slider) const
{
    // The first capsule also holds the tolerance slider, which cannot be had from here. The null
    // after the switch answers a value that no case names.
    switch (slider) {
    case eSliderBrushSize:
        return m_pSliderCapsules[0]->GetObject(m_iBrushSizeIdx);
    case eSliderOpacity:
        return m_pSliderCapsules[1]->GetObject(m_iOpacityIdx);
    case eSliderEdgeDetect:
        return m_pSliderCapsules[2]->GetObject(m_iEdgeDetectIdx);
    case eSliderSoftness:
        return m_pSliderCapsules[3]->GetObject(m_iSoftnessIdx);
    }
    return nullptr;
}

void CSePa_PaintControls::CreateModeButtons(QHBoxLayout *bar)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_pModeGroup = new GUI::CButtonGroup(true, this);
    const int side = GUI::ScaledSize(34, 1.0f);
    for (int id = 0; id < 7; ++id) {
        auto *button = new GUI::CPushButton(this);
        button->setObjectName(QStringLiteral("PaintMode%1").arg(id));
        button->setCheckable(true);
        button->setChecked(false);
        button->setFixedSize(side, side);
        button->setIcon(paintControlsIcon(kPaintControlsModes[id].icon));
        button->setToolTip(GUI::ToolTipHtml(tr(kPaintControlsModes[id].toolTipKey)));
        // The id given here is the one OnEdit receives and uses as its table row.
        m_pModeGroup->AddButton(button, id);
        m_ModeButtons.push_back(button);
        row->addWidget(button);
        // Gaps after ids 1, 3 and 4 set apart the add pair, the subtract pair, smoothing, and pick
        // with fill.
        if (id == 1 || id == 3 || id == 4)
            row->addSpacing(10);
    }
    connect(m_pModeGroup, &GUI::CButtonGroup::SigButtonPressed, this, &CSePa_PaintControls::OnEdit);
    bar->addLayout(row);
}

GUI::COpacityPushButton *CSePa_PaintControls::CreateBrushButton(const char *icon, const char *toolTipKey,
                                                                const QString &name)
{
    auto *button = new GUI::COpacityPushButton(this);
    button->setObjectName(name);
    const int side = GUI::ScaledSize(34, 1.0f);
    button->setFixedSize(side, side);
    button->setChecked(false);
    // A slot without a button of its own keeps its place in the row, unseen and inert.
    const bool used = icon && toolTipKey;
    button->setCheckable(used);
    button->SetOpacity(used ? 1.0f : 0.0f);
    if (used) {
        button->setIcon(paintControlsIcon(icon));
        button->setToolTip(GUI::ToolTipHtml(tr(toolTipKey)));
    }
    return button;
}

void CSePa_PaintControls::CreateBrushButtons(QHBoxLayout *bar)
{
    struct SBrushButtons {
        const char *typeIcon, *typeToolTip, *pickIcon, *pickToolTip;
    };
    // Each row is one capsule: its brush button and its pick button share a place in the bar.
    // There are two brush types but three pick modes, so the last row has no brush button.
    static constexpr SBrushButtons kButtons[3] = {
        {"SP_mode_fill", QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Brush Mode Fill"),
         "SP_create_fromcolor",
         QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Pick Mode Color")},
        {"SP_mode_raycast",
         QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Brush Mode Raycast"),
         "SP_create_fromluminance",
         QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Pick Mode Luminanz")},
        {nullptr, nullptr, "SP_create_fromdetail",
         QT_TRANSLATE_NOOP("CSePa_PaintControls", "tooltip Selective Painter Window Pick Mode Detail")},
    };
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_pBrushTypeGroup = new GUI::CButtonGroup(false, this);
    m_pPickModeGroup = new GUI::CButtonGroup(false, this);
    for (int id = 0; id < 3; ++id) {
        auto *capsule = new GUI::CPushButtonHideCapsule(this);
        capsule->setObjectName(QStringLiteral("BrushCapsule%1").arg(id));
        GUI::COpacityPushButton *type =
            CreateBrushButton(kButtons[id].typeIcon, kButtons[id].typeToolTip, QStringLiteral("BrushType%1").arg(id));
        GUI::COpacityPushButton *pick =
            CreateBrushButton(kButtons[id].pickIcon, kButtons[id].pickToolTip, QStringLiteral("PickMode%1").arg(id));
        // The brush button goes in before the pick button in every capsule. Both indices are
        // overwritten on each pass and later used for all three capsules, so the order must not
        // differ between them.
        m_iBrushTypeIdx = capsule->AddObject(type);
        m_iPickModeIdx = capsule->AddObject(pick);
        // The two groups use the same ids 0..2 with different meanings: as a brush type, 1 is ray
        // casting; as a pick button, the id is the stored pick mode less one.
        m_pBrushTypeGroup->AddButton(type, id);
        m_pPickModeGroup->AddButton(pick, id);
        m_pButtonCapsules[id] = capsule;
        row->addWidget(capsule, 0, Qt::AlignVCenter);
    }
    connect(m_pBrushTypeGroup, &GUI::CButtonGroup::SigButtonPressed, this, &CSePa_PaintControls::OnBrushMode);
    connect(m_pPickModeGroup, &GUI::CButtonGroup::SigButtonPressed, this, &CSePa_PaintControls::OnPickMode);
    bar->addLayout(row);
}

GUI::CSlider *CSePa_PaintControls::CreateSlider(const QString &caption, const QString &unit, int minimum, int maximum,
                                                const QString &toolTipKey)
{
    // Caption and tool tip arrive here already translated by CreateSliders; despite its name,
    // toolTipKey is the finished text.
    auto *slider = new GUI::CSlider(this, caption, tr("-"), tr("+"), unit, minimum, maximum, -1);
    slider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"));
    slider->setMinimumWidth(110);
    slider->setMaximumWidth(330);
    // Holds only until UpdateControls sets the default of the selected mask's parameter.
    slider->SetDefaultValueRel(0.0f);
    slider->setToolTip(GUI::ToolTipHtml(toolTipKey));
    return slider;
}

void CSePa_PaintControls::CreateSliders(QHBoxLayout *bar, int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (int i = 0; i < 4; ++i) {
        // The array index counts from 0 but the object names from 1: m_pSliderCapsules[0] is
        // called SliderCapsule1.
        m_pSliderCapsules[i] = new GUI::CSliderHideCapsule(this);
        m_pSliderCapsules[i]->setObjectName(QStringLiteral("SliderCapsule%1").arg(i + 1));
    }

    m_pBrushSize =
        CreateSlider(tr("Size"), QStringLiteral("‰"), 10, 1000, tr("tooltip Selective Painter Window Brush Size"));
    m_pBrushSize->SetSingleStep(5);
    m_pTolerance = CreateSlider(tr("Toleranz"), QStringLiteral("%"), 0, 100,
                                tr("tooltip Selective Painter Window Pick Tolerance"));
    m_pOpacity =
        CreateSlider(tr("Opacity"), QStringLiteral("%"), 0, 100, tr("tooltip Selective Painter Window Brush Opacity"));
    m_pEdgeDetect = CreateSlider(tr("Edgedetect"), QStringLiteral("%"), 0, 100,
                                 tr("tooltip Selective Painter Window Brush Edgedetect"));
    m_pSoftness = CreateSlider(tr("Softness"), QStringLiteral("%"), 0, 100,
                               tr("tooltip Selective Painter Window Brush Softness"));
    m_pBrushSize->setObjectName(QStringLiteral("BrushSize"));
    m_pTolerance->setObjectName(QStringLiteral("Tolerance"));
    m_pOpacity->setObjectName(QStringLiteral("Opacity"));
    m_pEdgeDetect->setObjectName(QStringLiteral("EdgeDetect"));
    m_pSoftness->setObjectName(QStringLiteral("Softness"));

    // Brush size and tolerance share the first place, since no mode uses both: the brush modes
    // need the size, picking needs the tolerance. The other three capsules hold one slider each,
    // which is shown or hidden.
    m_iBrushSizeIdx = m_pSliderCapsules[0]->AddObject(m_pBrushSize);
    m_iToleranceIdx = m_pSliderCapsules[0]->AddObject(m_pTolerance);
    m_iOpacityIdx = m_pSliderCapsules[1]->AddObject(m_pOpacity);
    m_iEdgeDetectIdx = m_pSliderCapsules[2]->AddObject(m_pEdgeDetect);
    m_iSoftnessIdx = m_pSliderCapsules[3]->AddObject(m_pSoftness);

    // The slots take no value from the signal; each reads the relative position back from its
    // slider. Connected after the sliders are set up, so the setup itself writes nothing to the
    // parameters.
    connect(m_pBrushSize, &GUI::CSlider::SigValueChanged, this, &CSePa_PaintControls::OnBrushSize);
    connect(m_pTolerance, &GUI::CSlider::SigValueChanged, this, &CSePa_PaintControls::OnTolerance);
    connect(m_pOpacity, &GUI::CSlider::SigValueChanged, this, &CSePa_PaintControls::OnOpacity);
    connect(m_pEdgeDetect, &GUI::CSlider::SigValueChanged, this, &CSePa_PaintControls::OnEdgeDetect);
    connect(m_pSoftness, &GUI::CSlider::SigValueChanged, this, &CSePa_PaintControls::OnSoftness);

    // Laid over the sliders' places, outside the layout: the bar keeps its places in every
    // mode.
    m_pModeHint = new QLabel(this);
    m_pModeHint->setObjectName(QStringLiteral("PaintModeHint"));
    m_pModeHint->setStyleSheet(QStringLiteral("font: italic"));
    m_pModeHint->setAlignment(Qt::AlignCenter);
    m_pModeHint->setWordWrap(true); // two lines in a narrow window
    m_pModeHint->hide();
    for (GUI::CSliderHideCapsule *capsule : m_pSliderCapsules)
        row->addWidget(capsule, 0, Qt::AlignVCenter);
    bar->addLayout(row);
}

void CSePa_PaintControls::CreateFileButtons(QHBoxLayout *bar)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    const int side = GUI::ScaledSize(34, 1.0f);
    auto *save = new GUI::CPushButton(this);
    save->setObjectName(QStringLiteral("SaveBrushSettings"));
    save->setFixedSize(side, side);
    save->setIcon(paintControlsIcon("SP_save_mask"));
    save->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Save Brush Settings")));
    auto *load = new GUI::CPushButton(this);
    load->setObjectName(QStringLiteral("LoadBrushSettings"));
    load->setFixedSize(side, side);
    load->setIcon(paintControlsIcon("SP_load_mask"));
    load->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Load Brush Settings")));
    connect(save, &QPushButton::clicked, this, &CSePa_PaintControls::OnSave);
    connect(load, &QPushButton::clicked, this, &CSePa_PaintControls::OnLoad);
    row->addWidget(save, 0, Qt::AlignRight);
    row->addWidget(load, 0, Qt::AlignRight);
    bar->addLayout(row);
}

// ---------------------------------------------------------------------------------------
// The parameter set

void CSePa_PaintControls::ResetPaintParams()
{
    // Types 7..12 are the six mask types plus 7, the same offset that GetPaintParam uses. The
    // spare parameter of type 0 is left out.
    for (CSePa_PaintParam &param : m_Params)
        if (param.iType >= 7 && param.iType <= 12)
            param.Reset();
}

void CSePa_PaintControls::AdaptPaintParams()
{
    int width = 0, height = 0;
    // Without an image the range is that of a 6-megapixel image: 2..707.
    float factor = 0.5f;
    // The default factor stays if there is no host, the host reports no size, or either side is
    // not positive.
    if (m_pHost && m_pHost->GetCurrentImageSize(&width, &height) && width > 0 && height > 0)
        factor = MP_CalcSPResolutionFactor(1.0f, width, height);
    for (CSePa_PaintParam &param : m_Params)
        if (param.iType >= 7 && param.iType <= 12)
            param.AdaptToImage(factor);
    // No mode button has the id -1 (they run from 0 to 6), so no mode stays checked once the
    // brushes are fitted to another image.
    m_pModeGroup->SetCheckedButton(-1, true);
}

CSePa_PaintParam *CSePa_PaintControls::GetPaintParam(int type, int maskKey)
{
    // Rejected before the lookup, so that a description without a valid mask type ends in null
    // here.
    if (type < 0 || type >= CSePa_MaskDescription::eTypeCount)
        return nullptr;
    const int position = CSePa_MaskDescription::sGetSubTypeIndex(type, maskKey);
    if (position < 0)
        return nullptr;
    // Parameters are filed by position in the type's sub-type list, not by key. A key at position
    // 2 of type 1 is looked for as iType 8, iIndex 2.
    const auto found = std::find_if(m_Params.begin(), m_Params.end(), [&](const CSePa_PaintParam &param) {
        return param.iType == 7 + type && param.iIndex == position;
    });
    // Points into m_Params, so the result must not be kept beyond a change of that container. Null
    // means that the set has no parameter for the sub-type.
    return found == m_Params.end() ? nullptr : &*found;
}

CSePa_PaintParam &CSePa_PaintControls::GetCurrentParam()
{
    // Looked up anew at each call, so an edit goes to the mask selected now. Without a host, a
    // valid selection or a matching parameter the spare one is used, which gives callers a
    // reference in every case. Changes made there are not stored by tSave.
    if (m_pHost) {
        const CSePa_MaskDescription selected = m_pHost->GetSelectedMask();
        if (CSePa_PaintParam *param = GetPaintParam(selected.iType, selected.iSubType))
            return *param;
    }
    // The spare parameter of type 0 is always the last.
    return m_Params.back();
}

void CSePa_PaintControls::tSave(QSettings &settings) const
{
    // Searches the set itself because GetPaintParam is not const. Only types from 7 up can match,
    // so the spare parameter is never written.
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
        for (int key : CSePa_MaskDescription::sGetSubTypes(type)) {
            const int position = CSePa_MaskDescription::sGetSubTypeIndex(type, key);
            for (const CSePa_PaintParam &param : m_Params)
                if (param.iType == 7 + type && param.iIndex == position)
                    param.SaveData(settings);
        }
}

void CSePa_PaintControls::tLoad(QSettings &settings, const SSePa_Version &version)
{
    // Walks types and sub-types in the same order as tSave and passes over those without a
    // parameter. The controls are not refreshed here; they show the loaded values after the next
    // UpdateControls.
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
        for (int key : CSePa_MaskDescription::sGetSubTypes(type))
            if (CSePa_PaintParam *param = GetPaintParam(type, key))
                param->LoadData(settings, version);
}

// ---------------------------------------------------------------------------------------
// Modes and controls

void CSePa_PaintControls::OnEdit(int iButtonId)
{
    paintControlsLog(QStringLiteral("CSePa_PaintControls::OnEdit() -> Button id: %1").arg(iButtonId));
    // An id outside 0..6 means that no mode is wanted: the mode stays eModeNone and the flags 0.
    // Id 5, for example, sends mode 6 and flags 8.
    int mode = CSePa_Painter::eModeNone;
    quint32 flags = 0;
    if (iButtonId >= 0 && iButtonId < 7) {
        mode = kPaintControlsModes[iButtonId].mode;
        flags = kPaintControlsModes[iButtonId].flags;
    }
    if (m_pPainter) {
        m_pPainter->SetActive(mode, -1);
    } else {
        // Without a painter the switch is logged and kept in the own fields, which GetPainterMode
        // and GetPainterDataId then report.
        std::printf("CSePa_Painter::SetActive() -> Mode: %d - DataId: %d\n", mode, -1);
        std::fflush(stdout);
        m_iOwnMode = mode;
        m_iOwnDataId = -1;
    }
    // Asks for the mode again instead of using the local one, so that Escape follows what the
    // painter reports after the call. It comes before the signal, so receivers find the shortcut
    // already set.
    m_pEscape->setEnabled(GetPainterMode() != CSePa_Painter::eModeNone);
    emit SigUpdate(flags);
}

void CSePa_PaintControls::OnStopPainting()
{
    paintControlsLog(QStringLiteral("CSePa_PaintControls::OnStopPainting()"));
    // This slot sets no mode and emits no SigUpdate itself. Both are done by OnEdit, which hangs
    // on the mode group's SigButtonPressed.
    m_pEscape->setEnabled(false);
    m_pModeGroup->SetCheckedButton(-1, false);
}

void CSePa_PaintControls::OnRestoreEditFocus()
{
    paintControlsLog(QStringLiteral("CSePa_PaintControls::OnRestoreEditFocus()"));
    // The first checked button gets the focus; with none checked the focus stays where it is.
    for (GUI::CPushButton *button : m_ModeButtons)
        if (button->isChecked()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void CSePa_PaintControls::PlaceModeHint()
{
    // The label lies outside the layout, so it must be placed by hand after each resize and each
    // time it is shown. The null test covers a call before CreateSliders has made it.
    if (!m_pModeHint || !m_pModeHint->isVisible())
        return;
    const QRect first = m_pSliderCapsules[0]->geometry();
    const QRect last = m_pSliderCapsules[3]->geometry();
    const QRect bar = contentsRect();
    // Spans from the first slider place to the last, over the full height of the bar.
    // QRect::right() is the last pixel inside, hence the + 1: left 300 and right 899 give a width
    // of 600.
    m_pModeHint->setGeometry(QRect(first.left(), bar.top(), last.right() - first.left() + 1, bar.height()));
    m_pModeHint->raise();
}

void CSePa_PaintControls::resizeEvent(QResizeEvent *event)
{
    GUI::CGlobalSectionFrame::resizeEvent(event);
    PlaceModeHint();
}

void CSePa_PaintControls::UpdateControls()
{
    // -1 is the index of no object and stays for each place the mode does not use. Filling, for
    // instance, sets only the opacity; on another page than the painting page all five stay -1.
    int size = -1, opacity = -1, edge = -1, softness = -1, buttons = -1;
    const int mode = GetPainterMode();
    if (!m_pHost || m_pHost->IsPaintingPageShown()) {
        // The mode table gives the brush modes the values 1 to 5, so one range test covers them. A
        // new brush mode outside that range would get no sliders.
        if (mode >= CSePa_Painter::eModeAdd && mode <= CSePa_Painter::eModeSmooth) {
            size = m_iBrushSizeIdx;
            opacity = m_iOpacityIdx;
            edge = m_iEdgeDetectIdx;
            softness = m_iSoftnessIdx;
            buttons = m_iBrushTypeIdx;
        } else if (mode == CSePa_Painter::eModePick) {
            size = m_iToleranceIdx;
            buttons = m_iPickModeIdx;
        } else if (mode == CSePa_Painter::eModeFill) {
            opacity = m_iOpacityIdx;
        }
    }
    // The modes act on the selected mask on the canvas: without either they cannot start.
    const bool maskChosen = !m_pHost || m_pHost->GetSelectedMask().IsValid();
    // Without a host there is no page or selection to ask about, and the buttons stay usable.
    m_pModeGroup->SetEnabled(!m_pHost || (m_pHost->IsPaintingPageShown() && maskChosen));
    // Without a brush the bar says how painting starts, where the brush's sliders go.
    const bool hint = mode == CSePa_Painter::eModeNone && (!m_pHost || m_pHost->IsPaintingPageShown());
    m_pModeHint->setText(maskChosen ? tr("Zum Malen links einen Pinsel wählen")
                                    : tr("Rechts eine Maske wählen, dann links einen Pinsel"));
    m_pModeHint->setVisible(hint);
    // Must follow setVisible, because PlaceModeHint does nothing for a hidden label.
    PlaceModeHint();
    m_pSliderCapsules[0]->SelectObject(size);
    m_pSliderCapsules[1]->SelectObject(opacity);
    m_pSliderCapsules[2]->SelectObject(edge);
    m_pSliderCapsules[3]->SelectObject(softness);
    for (GUI::CPushButtonHideCapsule *capsule : m_pButtonCapsules)
        capsule->SelectObject(buttons);

    // One parameter feeds all the controls below, including those hidden in this mode, so a place
    // that changes its slider later already has the right value.
    const CSePa_PaintParam &param = GetCurrentParam();
    const SSePa_PaintValues &values = param.Values();
    m_pBrushSize->SetRelativeValue(values.m_fBrushSizeRel, true);
    m_pTolerance->SetRelativeValue(values.m_fToleranceRel, true);
    m_pOpacity->SetRelativeValue(values.m_fOpacityRel, true);
    m_pEdgeDetect->SetRelativeValue(values.m_fEdgeDetectRel, true);
    m_pSoftness->SetRelativeValue(values.m_fSoftnessRel, true);
    // A double click returns a slider to the selected mask's own default.
    const SSePa_PaintValues &defaults = param.Defaults();
    m_pBrushSize->SetDefaultValueRel(defaults.m_fBrushSizeRel);
    m_pTolerance->SetDefaultValueRel(defaults.m_fToleranceRel);
    m_pOpacity->SetDefaultValueRel(defaults.m_fOpacityRel);
    m_pEdgeDetect->SetDefaultValueRel(defaults.m_fEdgeDetectRel);
    m_pSoftness->SetDefaultValueRel(defaults.m_fSoftnessRel);
    // Translates stored values to button ids: ray casting is button 1, filling button 0.
    m_pBrushTypeGroup->SetCheckedButton(values.m_bRayCastEnabled ? 1 : 0, true);
    // Stored pick modes start at 1 and button ids at 0, so mode 3 checks button 2. OnPickMode adds
    // the 1 again.
    m_pPickModeGroup->SetCheckedButton(values.m_iPickMode - 1, true);
}

void CSePa_PaintControls::OnBrushMode(int iButtonId)
{
    // Any id but 1 turns ray casting off. The change goes straight into the selected mask's
    // parameter.
    GetCurrentParam().Values().m_bRayCastEnabled = iButtonId == 1;
    emit SigUpdate(4);
}

void CSePa_PaintControls::OnPickMode(int iButtonId)
{
    // An id outside 0..2 leaves the pick mode as it is, yet the signal is still sent.
    if (iButtonId >= 0 && iButtonId <= 2)
        GetCurrentParam().Values().m_iPickMode = iButtonId + 1;
    emit SigUpdate(0);
}

void CSePa_PaintControls::OnBrushSize()
{
    // The size goes through a setter of the parameter, whereas the other four sliders write
    // directly into Values().
    GetCurrentParam().SetBrushSizeRel(std::clamp(m_pBrushSize->GetRelativeValue(), 0.0f, 1.0f));
    // 36 is 32 + 4, the same as for opacity, edge detection and softness.
    emit SigUpdate(36);
}

void CSePa_PaintControls::OnTolerance()
{
    // The clamp keeps the stored value within 0..1 whatever the slider reports.
    GetCurrentParam().Values().m_fToleranceRel = std::clamp(m_pTolerance->GetRelativeValue(), 0.0f, 1.0f);
    // 44 is 36 + 8; the 8 is also what the switch to picking and a loaded brush file send.
    emit SigUpdate(44);
}

void CSePa_PaintControls::OnOpacity()
{
    GetCurrentParam().Values().m_fOpacityRel = std::clamp(m_pOpacity->GetRelativeValue(), 0.0f, 1.0f);
    emit SigUpdate(36);
}

void CSePa_PaintControls::OnEdgeDetect()
{
    GetCurrentParam().Values().m_fEdgeDetectRel = std::clamp(m_pEdgeDetect->GetRelativeValue(), 0.0f, 1.0f);
    emit SigUpdate(36);
}

void CSePa_PaintControls::OnSoftness()
{
    GetCurrentParam().Values().m_fSoftnessRel = std::clamp(m_pSoftness->GetRelativeValue(), 0.0f, 1.0f);
    emit SigUpdate(36);
}

// ---------------------------------------------------------------------------------------
// Brush settings files

bool CSePa_PaintControls::SaveBrushSettings(const QString &path, QString *cause)
{
    // Writes one parameter only, that of the selected mask or else the spare one, not the whole
    // set as tSave does.
    return SaveSePaBrushSettings(path, GetCurrentParam(), cause);
}

bool CSePa_PaintControls::LoadBrushSettings(const QString &path)
{
    // Loads into the current parameter, whichever mask the file was saved from. Controls and
    // canvas are not told; the caller has to do that, as OnLoad does.
    return LoadSePaBrushSettings(path, GetCurrentParam());
}

void CSePa_PaintControls::OnSave()
{
    paintControlsLog(QStringLiteral("CSePa_PaintControls::OnSave()"));
    // Only a brush fitted to an image is worth keeping; the file would hold nothing else.
    if (!GetCurrentParam().IsAdapted()) {
        paintControlsLog(QStringLiteral("CSePa_PaintControls::OnSave() -> Brush not adapted to an image."));
        return;
    }
    // The load dialog lists only brush settings files: a name taken as typed gets the extension.
    GUI::SSaveFileDialog dialog;
    dialog.parent = this;
    dialog.caption = tr("Pinsel Einstellungen speichern");
    // Folder and suggested name form the start path, so the dialog opens with a name filled in.
    dialog.start = GUI::GetDefaultDialogPath() + QLatin1Char('/') + tr("Meine Pinsel Einstellungen");
    dialog.filters = QStringLiteral("*.%1").arg(kPaintControlsExtension);
    const QString path = GUI::AskSaveFilePath(dialog);
    if (path.isEmpty())
        return;
    // The folder of a saved brush is not remembered; only loading moves the dialogs' start.
    paintControlsLog(QStringLiteral("CSePa_PaintControls::OnSave() -> ") + path);
    // The cause is declared in the if statement so that it is still there for the message when
    // saving fails.
    if (QString cause; !SaveBrushSettings(path, &cause))
        GUI::Critical(this, tr("Pinsel Einstellungen speichern"), GUI::WriteFailureText(path, cause), tr("Ok"));
}

void CSePa_PaintControls::OnLoad()
{
    paintControlsLog(QStringLiteral("CSePa_PaintControls::OnLoad()"));
    // Asked before the file dialog opens; a refusal leaves parameter and remembered folder
    // untouched.
    if (!GUI::SecurityQuery(this, tr("Pinsel Einstellungen"),
                            tr("Sollen bestehende Pinsel Einstellungen wirklich überschrieben werden?"), tr("Ja"),
                            tr("Nein")))
        return;
    const QString filter = tr("Pinsel Einstellungen (*.%1)").arg(kPaintControlsExtension);
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Pinsel Einstellungen einladen"), GUI::GetDefaultDialogPath(), filter);
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so the next dialog starts in this folder even if loading
    // fails.
    CFileDialogMemory::SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
    paintControlsLog(QStringLiteral("CSePa_PaintControls::OnLoad() -> ") + path);
    if (!LoadBrushSettings(path)) {
        GUI::Critical(this, tr("Pinsel Einstellungen einladen"),
                      tr("Die Datei enthält keine lesbaren Pinsel Einstellungen: %1").arg(path), tr("Ok"));
        return;
    }
    // The sliders and the brush cursor or pick preview follow the loaded values.
    UpdateControls();
    // Sent last, when parameter and controls already agree, so receivers can read either.
    emit SigUpdate(4 | 8);
}
