/*
 * Lets the user shrink the cropped picture before saving, by a preset, a percentage, a width or a
 * height. The dialog keeps no copy of the values: an accepted input writes scale factor and target
 * size straight into the crop window's record, and UpdateControls then shows that record in the
 * fields. The source size has to be in the record before FillPresets runs, since it decides which
 * presets are listed. The record stores the chosen combo row, not the preset's value. Saving and
 * going back close the dialog and leave the record as it is.
 */
#include "tools/scale_save_window.h"

#include "files/crop_data.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/Helper/text_utilities.h"
#include "foundation/main_window_hooks.h"
#include "tools/crop_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Item keys of the presets by value (the misspelt keys are the keys).
const char *const kScaleSavePresetKeys[CScaleAndSaveWindow::ePRESET_COUNT] = {
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetNone"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetUser"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Facebook_1200"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresteWidth_Facebook_820"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Flicker_2048"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Flicker_1600"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Instagram_1080"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresteWidth_Instagram_600"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_LinkedIn1_1536"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_LinkedIn_974"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_LinkedIn_646"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresteWidth_LinkedIn_550"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Pinterest_1000"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Pinterest_600"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Twitter_600"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresteWidth_Twitter_1024"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Twitter_400"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Xing_1280"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Xing_984"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresteWidth_Youtube_2560"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Youtube_800"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Monitor_3840"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Monitor_2560"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresteWidth_Monitor_1920"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Monitor_1600"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Monitor_1280"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Monitor_1024"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetWidth_Monitor_800"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresteWidth_Monitor_640"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_2160"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_1440"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_1200"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_1080"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_1024"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_768"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_600"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePresetHeight_Monitor_480"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area_2"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area_4"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area_9"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area_16"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area_25"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area_100"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area2_50"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area2_20"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area2_10"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area2_5"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area2_2"),
    QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "ScalePreset_Area2_1"),
};

// Widths of values 2..28 and heights of values 29..36, in pixels.
const int kScaleSaveWidths[27] = {1200, 820,  2048, 1600, 1080, 600,  1536, 974,  646,  550,  1000, 600, 1500, 1024,
                                  400,  1280, 984,  2560, 800,  3840, 2560, 1920, 1600, 1280, 1024, 800, 640};
// Indexed by preset value minus 29; order and length must match the keys above.
const int kScaleSaveHeights[8] = {2160, 1440, 1200, 1080, 1024, 768, 600, 480};
// These divide the area, not the side: 4 leaves a quarter of the pixels and so half of each side.
const int kScaleSaveAreaDivisors[6] = {2, 4, 9, 16, 25, 100};
// Target pixel counts of values 43..48; the factor depends on the source and is worked out when
// needed.
const int kScaleSavePixelCounts[6] = {50000000, 20000000, 10000000, 5000000, 2000000, 1000000};
// Preset values that open a new group. FillPresets puts a separator before the first listed entry
// of each group.
const int kScaleSaveGroupStarts[12] = {2, 4, 6, 8, 12, 14, 17, 19, 21, 29, 37, 43};

// Combo order: none, user, the area fractions, the widths, the heights, the pixel counts.
int scaleSaveDisplayValue(int position)
{
    // Maps a position to a preset value; each value comes up once. Position 2 gives 37, 7 gives
    // 42, 8 gives 2, 42 gives 36, and from 43 on both are equal. A new preset has to shift these
    // limits along with the tables.
    if (position < 2)
        return position;
    if (position < 8)
        return 37 + (position - 2);
    if (position < 43)
        return 2 + (position - 8);
    return position;
}

void scaleSaveLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    // Flushed at once, so the line is visible even when the output is buffered.
    std::fflush(stdout);
}

// Returns a pointer into the table, or null when the value belongs to another kind of preset;
// callers try one table after the other. The pointer holds as long as the table is not changed,
// and the tables are filled once, in the constructor.
template <typename T>
const QPair<CScaleAndSaveWindow::EScalePreset, T> *
scaleSaveFind(const QVector<QPair<CScaleAndSaveWindow::EScalePreset, T>> &table, int value)
{
    for (const auto &entry : table)
        if (int(entry.first) == value)
            return &entry;
    return nullptr;
}

} // namespace

// ---- Button bar

CScaleAndSaveWindow::CNestedBottomControls::CNestedBottomControls(CScaleAndSaveWindow *receiver)
    : GUI::CGlobalSectionFrame(receiver)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMaximumSize);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two and a half times the scaled base width, cut to whole pixels.
    const int width = int(2.5f * float(GUI::ScaledSize(76, 1.0f))), height = GUI::ScaledSize(34, 1.0f);
    // The key is looked up by tr() first, and the result goes through Helper::Translate with the
    // window's class name. tr() hands back its argument when it finds no translation, so the
    // second lookup then still sees the key.
    const auto twice = [this](const char *key) {
        return Helper::Translate(QStringLiteral("CScaleAndSaveWindow"), tr(key));
    };
    m_pSave = new QPushButton(twice(QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "Speichern")), this);
    m_pSave->setObjectName(QStringLiteral("ScaleSaveButton"));
    m_pSave->setToolTip(
        GUI::ToolTipHtml(twice(QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "tooltip Crop Window Scale Speichern"))));
    m_pBack = new QPushButton(twice(QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "Zurück")), this);
    m_pBack->setObjectName(QStringLiteral("ScaleBackButton"));
    m_pBack->setToolTip(
        GUI::ToolTipHtml(twice(QT_TRANSLATE_NOOP("CScaleAndSaveWindow", "tooltip Crop Window Scale Abbrechen"))));
    for (QPushButton *button : {m_pSave, m_pBack}) {
        button->setFixedSize(width, height);
        layout->addWidget(button);
    }
    // The hooks are optional; without them the buttons keep their ordinary look.
    if (g_MainWindowHooks) {
        g_MainWindowHooks->SetGreenButtonStyle(m_pSave);
        g_MainWindowHooks->SetRedButtonStyle(m_pBack);
    }
    // The receiver is also the parent and still under construction here; connecting is fine
    // because its QObject part already exists.
    connect(m_pSave, &QPushButton::clicked, receiver, &CScaleAndSaveWindow::OnSave);
    connect(m_pBack, &QPushButton::clicked, receiver, &CScaleAndSaveWindow::OnBack);
}

void CScaleAndSaveWindow::CNestedBottomControls::showEvent(QShowEvent *event)
{
    scaleSaveLog(QStringLiteral("CScaleAndSaveWindow::CNestedBottomControls::showEvent()"));
    // No hover look survives from the last opening.
    m_pSave->setAttribute(Qt::WA_UnderMouse, false);
    m_pBack->setAttribute(Qt::WA_UnderMouse, false);
    GUI::CGlobalSectionFrame::showEvent(event);
}

// ---- Window

CScaleAndSaveWindow::CScaleAndSaveWindow(CCropWindow *cropWindow)
    : GUI::CDialog(cropWindow->parentWidget() ? cropWindow->parentWidget() : cropWindow), m_pCropWindow(cropWindow)
{
    // The static variable makes the registration run once, with the first window built, however
    // many follow.
    static const int registered =
        qRegisterMetaType<CScaleAndSaveWindow::EScalePreset>("CScaleAndSaveWindow::EScalePreset");
    (void)registered;
    setWindowTitle(tr("Skalieren und Speichern"));
    // CustomizeWindowHint switches off the default title bar buttons, so just the ones named here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::NonModal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addSpacing(5);
    auto *headline = new QLabel(tr("Crop Window Scale Parameter Headline"), this);
    headline->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(headline);
    m_pPresets = new GUI::CComboBox(this);
    m_pPresets->setObjectName(QStringLiteral("ScalePresets"));
    m_pPresets->setToolTip(GUI::ToolTipHtml(tr("tooltip Crop Window Scale Presets")));
    m_pPresets->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pPresets->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pPresets->setMaxVisibleItems(30);
    // Connected while the combo is still empty. FillPresets blocks the signal when it adds the
    // entries.
    connect(m_pPresets, &QComboBox::currentIndexChanged, this, &CScaleAndSaveWindow::OnPresetSelected);
    layout->addWidget(m_pPresets);
    layout->addSpacing(15);
    auto *userHeadline = new QLabel(tr("Crop Window Scale User Parameter Headline"), this);
    userHeadline->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(userHeadline);

    auto *row = new QHBoxLayout;
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->setSpacing(2);
    row->addWidget(new QLabel(tr("Skalierung:"), this));
    row->addSpacing(15);
    m_pPercent = new GUI::CSpinBox(this, 1, 100);
    m_pPercent->setObjectName(QStringLiteral("ScalePercent"));
    // A number typed outside the limits snaps to the nearest limit instead of falling back to the
    // old value.
    m_pPercent->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_pPercent->setToolTip(GUI::ToolTipHtml(tr("tooltip Crop Window Scale Percent Value")));
    // Reports on Enter or when the focus leaves the field, not at each keystroke, so a half-typed
    // number is not applied.
    connect(m_pPercent, &QAbstractSpinBox::editingFinished, this, &CScaleAndSaveWindow::OnScaleFinished);
    row->addWidget(m_pPercent);
    row->addWidget(new QLabel(tr("%"), this));
    row->addSpacing(50);
    auto *resolution = new QLabel(tr("Auflösung:"), this);
    resolution->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(resolution);
    row->addSpacing(10);
    // Built while the source size is unknown, so the lowest side is 32.
    m_pWidth = new GUI::CSpinBox(this, MinWidth(), 999999);
    m_pWidth->setObjectName(QStringLiteral("ScaleWidth"));
    m_pHeight = new GUI::CSpinBox(this, MinHeight(), 999999);
    m_pHeight->setObjectName(QStringLiteral("ScaleHeight"));
    m_pWidth->setToolTip(GUI::ToolTipHtml(tr("tooltip Crop Window Scale Width Value")));
    m_pHeight->setToolTip(GUI::ToolTipHtml(tr("tooltip Crop Window Scale Height Value")));
    // The limits of both fields are fixed here and do not follow the source size; TakeTypedSide
    // applies the current minimum to what was typed.
    for (GUI::CSpinBox *side : {m_pWidth, m_pHeight}) {
        side->setFixedWidth(GUI::ScaledSize(50, 1.0f));
        side->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
    connect(m_pWidth, &QAbstractSpinBox::editingFinished, this, &CScaleAndSaveWindow::OnWidthFinished);
    connect(m_pHeight, &QAbstractSpinBox::editingFinished, this, &CScaleAndSaveWindow::OnHeightFinished);
    row->addWidget(m_pWidth);
    row->addWidget(new QLabel(tr("x"), this));
    row->addWidget(m_pHeight);
    layout->addLayout(row);

    layout->addSpacing(15);
    m_pSeparator = CCropWindow::CreateSeparator(this);
    layout->addWidget(m_pSeparator);
    layout->addSpacing(5);
    m_pBottomControls = new CNestedBottomControls(this);
    layout->addWidget(m_pBottomControls);

    // Needed before FillPresets and OnPresetSelected, which look their values up in these tables.
    InitPresetTables();
}

CScaleAndSaveWindow::~CScaleAndSaveWindow() = default;

// A reference to the crop window's own record, so writes through it take effect there at once. The
// constructor already uses it for the field limits, so the crop window must exist and have its
// record by then.
SCropData &CScaleAndSaveWindow::Crop() const
{
    return m_pCropWindow->EditableCropData();
}

// Appends without clearing, so it may run just once per window; a second call would double the
// entries.
void CScaleAndSaveWindow::InitPresetTables()
{
    for (int i = 0; i < 27; ++i)
        m_vecWidthPresets.append({EScalePreset(2 + i), kScaleSaveWidths[i]});
    for (int i = 0; i < 8; ++i)
        m_vecHeightPresets.append({EScalePreset(29 + i), kScaleSaveHeights[i]});
    // The factor for one side is the root of the area fraction: divisor 4 gives 0.5, divisor 25
    // gives 0.2.
    for (int i = 0; i < 6; ++i)
        m_vecFactorPresets.append({EScalePreset(37 + i), 1.0f / std::sqrt(float(kScaleSaveAreaDivisors[i]))});
    for (int i = 0; i < 6; ++i)
        m_vecPixelCountPresets.append({EScalePreset(43 + i), kScaleSavePixelCounts[i]});
    for (int start : kScaleSaveGroupStarts)
        m_vecGroupStarts.append(start);
}

// Puts the record back to unknown sizes and no scaling. The fields are not refreshed and the
// preset list is not rebuilt; that is up to later calls of UpdateControls and FillPresets.
void CScaleAndSaveWindow::Reset()
{
    scaleSaveLog(QStringLiteral("CScaleAndSaveWindow::Reset()"));
    SCropData &crop = Crop();
    // -1 stands for unknown. MinWidth and MinHeight then fall back to 32, the preset checks refuse
    // each size, and ApplyUserSize does nothing.
    crop.iSourceWidth = crop.iSourceHeight = -1;
    crop.iTargetWidth = crop.iTargetHeight = -1;
    crop.iUserWidth = crop.iUserHeight = -1;
    crop.bScaleUsed = false;
    crop.fScaleFactor = 1.0f;
    crop.iScalePreset = -1;
}

int CScaleAndSaveWindow::MinWidth() const
{
    // One percent of the source but at least 32 pixels: 5000 gives 50, 2000 would give 20 and is
    // raised to 32.
    return std::max(32, Helper::Round(float(Crop().iSourceWidth) * 0.01f));
}

int CScaleAndSaveWindow::MinHeight() const
{
    return std::max(32, Helper::Round(float(Crop().iSourceHeight) * 0.01f));
}

// Raises a factor until both sides reach their minimum, so the stricter side decides. For 4000 x
// 2000 the limits are 40 / 4000 = 0.01 and 32 / 2000 = 0.016, and 0.005 becomes 0.016. There is no
// upper limit here.
float CScaleAndSaveWindow::ClampScale(float x) const
{
    const SCropData &crop = Crop();
    // With an unknown source both limits stay at 1, so nothing below full size comes back.
    float fx = 1.0f, fy = 1.0f;
    if (crop.iSourceWidth >= 1 && crop.iSourceHeight >= 1) {
        fx = float(MinWidth()) / float(crop.iSourceWidth);
        fy = float(MinHeight()) / float(crop.iSourceHeight);
    }
    if (x <= fx)
        x = fx;
    if (x <= fy)
        x = fy;
    return x;
}

bool CScaleAndSaveWindow::IsWidthAllowed(int w) const
{
    // The source width itself is excluded: presets only shrink, and full size is what the first
    // entry is for.
    return MinWidth() <= w && w < Crop().iSourceWidth;
}

bool CScaleAndSaveWindow::IsHeightAllowed(int h) const
{
    return MinHeight() <= h && h < Crop().iSourceHeight;
}

bool CScaleAndSaveWindow::IsFactorAllowed(float x) const
{
    const SCropData &crop = Crop();
    // Tests the rounded sides, the same values ApplyFactor will store, and both have to pass.
    return x >= 0.01f && x < 1.0f && IsWidthAllowed(Helper::Round(float(crop.iSourceWidth) * x)) &&
           IsHeightAllowed(Helper::Round(float(crop.iSourceHeight) * x));
}

// Gives the factor for one side that leads to about n pixels: 5000 x 4000 is 20 million, so 5
// million gives the root of 0.25, which is 0.5. A source below the count gives more than 1, which
// IsFactorAllowed turns down.
float CScaleAndSaveWindow::FactorForPixelCount(int n) const
{
    const SCropData &crop = Crop();
    // Multiplied as float, since the product of two large sides can exceed int.
    const float pixels = float(crop.iSourceWidth) * float(crop.iSourceHeight);
    if (crop.iSourceWidth <= 0 || crop.iSourceHeight <= 0 || pixels <= 0.0f)
        return 0.0f;
    return std::sqrt(float(n) / pixels);
}

void CScaleAndSaveWindow::UpdateScaleUsed()
{
    SCropData &crop = Crop();
    // Compares sizes instead of the factor, so it has to run after both target sides are set.
    crop.bScaleUsed = !(crop.iTargetWidth == crop.iSourceWidth && crop.iTargetHeight == crop.iSourceHeight);
}

// Takes the width as given and derives the height from the plain ratio, while the stored factor is
// raised to the minimum. The two can differ: 400 on 20000 x 1000 gives a target of 400 x 20 but a
// factor of 0.032. The source width is the divisor and must be known.
void CScaleAndSaveWindow::ApplyWidth(int w)
{
    SCropData &crop = Crop();
    const float r = float(w) / float(crop.iSourceWidth);
    crop.fScaleFactor = ClampScale(r);
    crop.iTargetWidth = w;
    crop.iTargetHeight = Helper::Round(float(crop.iSourceHeight) * r);
    UpdateScaleUsed();
}

// The same with the sides exchanged: the height is exact and the width follows.
void CScaleAndSaveWindow::ApplyHeight(int h)
{
    SCropData &crop = Crop();
    const float r = float(h) / float(crop.iSourceHeight);
    crop.fScaleFactor = ClampScale(r);
    crop.iTargetWidth = Helper::Round(float(crop.iSourceWidth) * r);
    crop.iTargetHeight = h;
    UpdateScaleUsed();
}

void CScaleAndSaveWindow::ApplyFactor(float x)
{
    SCropData &crop = Crop();
    // Unlike ApplyWidth, both sides come from the limited factor, so factor and target agree.
    crop.fScaleFactor = ClampScale(x);
    crop.iTargetWidth = Helper::Round(float(crop.iSourceWidth) * crop.fScaleFactor);
    crop.iTargetHeight = Helper::Round(float(crop.iSourceHeight) * crop.fScaleFactor);
    UpdateScaleUsed();
}

void CScaleAndSaveWindow::ApplyUserSize()
{
    const SCropData &crop = Crop();
    if (crop.iUserWidth > 0 && crop.iUserHeight > 0) {
        // The longer user side leads and the other is worked out anew, because the source may have
        // other proportions by now: 800 x 600 on a source of 4000 x 2000 becomes 800 x 400.
        // Without a user size the target stays unchanged.
        if (crop.iUserWidth >= crop.iUserHeight)
            ApplyWidth(crop.iUserWidth);
        else
            ApplyHeight(crop.iUserHeight);
    }
}

// Rebuilds the list for the current source size and leaves out the presets that would not shrink
// it or would go below the minimum. Has to run again whenever the source size changes.
void CScaleAndSaveWindow::FillPresets()
{
    SCropData &crop = Crop();
    // Clearing and refilling change the current row, which would otherwise call OnPresetSelected
    // and overwrite the record.
    const QSignalBlocker blocker(m_pPresets);
    m_pPresets->clear();
    bool separatorDue = false;
    for (int position = 0; position < ePRESET_COUNT; ++position) {
        const int value = scaleSaveDisplayValue(position);
        const QString text = QCoreApplication::translate("CScaleAndSaveWindow", kScaleSavePresetKeys[value]);
        // Stays set until an entry is really listed. If the first preset of a group is left out,
        // the separator moves to the next one that fits, and a group without any entry leaves no
        // second separator behind.
        if (!separatorDue)
            separatorDue = m_vecGroupStarts.contains(value);
        // These two are listed whatever the source size. They come first and without a separator,
        // so they are rows 0 and 1; other methods rely on that.
        if (value == ePRESET_NONE || value == ePRESET_USER) {
            m_pPresets->addItem(text, QVariant::fromValue(EScalePreset(value)));
            // Old row numbers mean nothing in the new list, so the selection goes back to row 0.
            if (value == ePRESET_NONE)
                crop.iScalePreset = 0;
            continue;
        }
        bool allowed = false;
        // Each value is in one table at most, so the order of the tests does not change the
        // result.
        if (const auto *factor = scaleSaveFind(m_vecFactorPresets, value))
            allowed = IsFactorAllowed(factor->second);
        else if (const auto *width = scaleSaveFind(m_vecWidthPresets, value))
            allowed = IsWidthAllowed(width->second);
        else if (const auto *height = scaleSaveFind(m_vecHeightPresets, value))
            allowed = IsHeightAllowed(height->second);
        else if (const auto *count = scaleSaveFind(m_vecPixelCountPresets, value))
            allowed = IsFactorAllowed(FactorForPixelCount(count->second));
        if (!allowed)
            continue;
        if (separatorDue) {
            m_pPresets->insertSeparator(m_pPresets->count());
            separatorDue = false;
        }
        // Left-out presets and separators make the row differ from the preset value, so the value
        // travels as item data.
        m_pPresets->addItem(text, QVariant::fromValue(EScalePreset(value)));
    }
}

void CScaleAndSaveWindow::OnPresetSelected(int iIdx)
{
    scaleSaveLog(QStringLiteral("CScaleAndSaveWindow::OnPresetSelected(): %1").arg(iIdx));
    // A combo reports -1 when nothing is selected; the record then stays as it is.
    if (iIdx < 0 || iIdx >= m_pPresets->count())
        return;
    SCropData &crop = Crop();
    // A copy taken before the first change, so RefuseEmptyTarget can put it back.
    const SCropData before = crop;
    crop.iScalePreset = iIdx;
    const QVariant data = m_pPresets->itemData(iIdx);
    // A row without a preset in its data, such as a separator, is treated as no scaling.
    const int value = data.canConvert<EScalePreset>() ? int(data.value<EScalePreset>()) : 0;
    if (value == ePRESET_NONE) {
        crop.bScaleUsed = false;
        crop.fScaleFactor = 1.0f;
        // Replaces the row stored above; being negative, it tells UpdateControls to leave the
        // combo alone, which already shows this row.
        crop.iScalePreset = -1;
        crop.iTargetWidth = crop.iSourceWidth;
        crop.iTargetHeight = crop.iSourceHeight;
    } else if (value == ePRESET_USER) {
        ApplyUserSize();
    } else if (const auto *width = scaleSaveFind(m_vecWidthPresets, value)) {
        ApplyWidth(width->second);
    } else if (const auto *height = scaleSaveFind(m_vecHeightPresets, value)) {
        ApplyHeight(height->second);
    } else if (const auto *factor = scaleSaveFind(m_vecFactorPresets, value)) {
        ApplyFactor(factor->second);
    } else if (const auto *count = scaleSaveFind(m_vecPixelCountPresets, value)) {
        ApplyFactor(FactorForPixelCount(count->second));
    }
    // Checked after applying, because the other side is known only then. On refusal the old values
    // are already back in the fields.
    if (RefuseEmptyTarget(before))
        return;
    UpdateControls();
}

// Undoes a choice that leaves a side without pixels and reports true. Width 640 on a source of
// 60000 x 40 passes the width check, since the minimum is 600, but the height becomes 40 * 0.0107,
// which rounds to 0. With an unknown source nothing is refused.
bool CScaleAndSaveWindow::RefuseEmptyTarget(const SCropData &before)
{
    SCropData &crop = Crop();
    // A width preset on a very wide picture (or a height preset on a very high one) makes
    // the other side round to nothing.
    if (crop.iSourceWidth < 1 || crop.iSourceHeight < 1 || (crop.iTargetWidth >= 1 && crop.iTargetHeight >= 1))
        return false;
    scaleSaveLog(
        QStringLiteral("CScaleAndSaveWindow: refused target %1 x %2").arg(crop.iTargetWidth).arg(crop.iTargetHeight));
    // Kept for the message, as the next lines overwrite the target.
    const int width = crop.iTargetWidth, height = crop.iTargetHeight;
    crop.bScaleUsed = before.bScaleUsed;
    crop.fScaleFactor = before.fScaleFactor;
    crop.iScalePreset = before.iScalePreset;
    crop.iTargetWidth = before.iTargetWidth;
    crop.iTargetHeight = before.iTargetHeight;
    crop.iUserWidth = before.iUserWidth;
    crop.iUserHeight = before.iUserHeight;
    UpdateControls();
    // UpdateControls skips a negative preset, so the combo would go on showing the refused entry;
    // row 0 matches the restored state.
    if (crop.iScalePreset < 0)
        m_pPresets->SetCurrentIndex(0, true);
    // Shown last, so record and fields are already consistent while the message is open.
    GUI::Information(this, tr("Skalieren und Speichern"),
                     tr("Diese Größe ergibt ein Bild von %1 x %2 Pixeln: eine Seite hätte kein einziges Pixel. "
                        "Die Größe bleibt, wie sie war.")
                         .arg(width)
                         .arg(height),
                     tr("Ok"), true, false);
    return true;
}

// Turns the percentage into factor and target size and makes the result the user size. The minimum
// side can override the input: 1 percent of 2000 x 1500 is raised to 32 / 1500, giving 43 x 32,
// and the field then shows 2.
void CScaleAndSaveWindow::OnScaleFinished()
{
    SCropData &crop = Crop();
    const int percent = std::max(1, m_pPercent->value());
    scaleSaveLog(QStringLiteral("CScaleAndSaveWindow::OnScaleFinished(): %1").arg(percent));
    // Row 1 is the user entry, which FillPresets puts there.
    crop.iScalePreset = 1;
    if (percent >= 100) {
        crop.fScaleFactor = ClampScale(1.0f);
        // At full size the source sides are copied rather than multiplied, so UpdateScaleUsed sees
        // them as equal.
        crop.iTargetWidth = crop.iSourceWidth;
        crop.iTargetHeight = crop.iSourceHeight;
    } else {
        crop.fScaleFactor = ClampScale(float(percent) / 100.0f);
        crop.iTargetWidth = Helper::Round(float(crop.iSourceWidth) * crop.fScaleFactor);
        crop.iTargetHeight = Helper::Round(float(crop.iSourceHeight) * crop.fScaleFactor);
    }
    UpdateScaleUsed();
    // Kept apart from the target, so choosing the user entry after some preset brings this size
    // back.
    crop.iUserWidth = crop.iTargetWidth;
    crop.iUserHeight = crop.iTargetHeight;
    UpdateControls();
    ReleaseFocus();
}

void CScaleAndSaveWindow::OnWidthFinished()
{
    TakeTypedSide(true);
}

void CScaleAndSaveWindow::OnHeightFinished()
{
    TakeTypedSide(false);
}

// Takes over a typed width or height; the references below let one piece of code serve both
// directions.
void CScaleAndSaveWindow::TakeTypedSide(bool width)
{
    SCropData &crop = Crop();
    const int source = width ? crop.iSourceWidth : crop.iSourceHeight;
    const int otherSource = width ? crop.iSourceHeight : crop.iSourceWidth;
    int &target = width ? crop.iTargetWidth : crop.iTargetHeight;
    int &other = width ? crop.iTargetHeight : crop.iTargetWidth;
    const int least = width ? MinWidth() : MinHeight();
    // The limits are sorted because std::clamp needs the lower one first, and a source side below
    // 32 is smaller than its own minimum: a source of 20 gives the range 20..32.
    const int typed =
        std::clamp((width ? m_pWidth : m_pHeight)->value(), std::min(least, source), std::max(least, source));
    scaleSaveLog((width ? QStringLiteral("CScaleAndSaveWindow::OnWidthFinished(): %1")
                        : QStringLiteral("CScaleAndSaveWindow::OnHeightFinished(): %1"))
                     .arg(typed));
    // An unknown source ends here, before it is used as a divisor.
    if (typed < 1 || source < 1)
        return;
    crop.iScalePreset = 1;
    if (typed < source) {
        target = typed;
        const float r = float(typed) / float(source);
        crop.fScaleFactor = ClampScale(r);
        // The factor changes when the other side would get too small, and then the typed side has
        // to follow. Width 100 on 4000 x 1000 would give height 25; the factor rises from 0.025 to
        // 0.032 and the target is 128 x 32. Comparing floats exactly works because ClampScale
        // hands an allowed factor back unchanged.
        if (crop.fScaleFactor != r)
            target = Helper::Round(float(source) * crop.fScaleFactor);
        other = Helper::Round(float(otherSource) * crop.fScaleFactor);
    } else {
        // A side as large as the source or larger means no scaling; the picture is not enlarged.
        crop.fScaleFactor = ClampScale(1.0f);
        crop.iTargetWidth = crop.iSourceWidth;
        crop.iTargetHeight = crop.iSourceHeight;
    }
    UpdateScaleUsed();
    crop.iUserWidth = crop.iTargetWidth;
    crop.iUserHeight = crop.iTargetHeight;
    UpdateControls();
    ReleaseFocus();
}

// Copies the record into the fields and changes nothing in it. The percentage is rounded, so it
// can stand for a factor that is not a whole percent.
void CScaleAndSaveWindow::UpdateControls()
{
    const SCropData &crop = Crop();
    GUI::SetSpinBoxValue(m_pPercent, Helper::Round(crop.fScaleFactor * 100.0f), true);
    GUI::SetSpinBoxValue(m_pWidth, crop.iTargetWidth, true);
    GUI::SetSpinBoxValue(m_pHeight, crop.iTargetHeight, true);
    // A negative row means no preset is recorded, and the combo keeps what it shows.
    if (crop.iScalePreset >= 0)
        m_pPresets->SetCurrentIndex(crop.iScalePreset, true);
}

void CScaleAndSaveWindow::ReleaseFocus()
{
    // Leaving a number field by this focus move must not report it once more.
    const QSignalBlocker percent(m_pPercent), width(m_pWidth), height(m_pHeight), presets(m_pPresets);
    // Moving the focus makes the field that loses it report editingFinished within this call, so
    // blocking until the end of the method is enough.
    m_pBottomControls->m_pSave->setFocus(Qt::OtherFocusReason);
}

void CScaleAndSaveWindow::OnSave()
{
    scaleSaveLog(QStringLiteral("CScaleAndSaveWindow::OnSave()"));
    // The target size is already in the crop window's record, so there is nothing left to hand
    // over.
    accept();
}

void CScaleAndSaveWindow::OnBack()
{
    scaleSaveLog(QStringLiteral("CScaleAndSaveWindow::OnBack()"));
    // The record is not put back here; the caller learns of the cancel from the dialog's result.
    reject();
}

void CScaleAndSaveWindow::showEvent(QShowEvent *event)
{
    scaleSaveLog(QStringLiteral("CScaleAndSaveWindow::QShowEvent()"));
    // Set at each showing, so a change of style since the last opening is picked up.
    CCropWindow::SetSeparatorStyle(m_pSeparator);
    // The record can change while the dialog is hidden, so the fields are filled again before it
    // appears.
    UpdateControls();
    ReleaseFocus();
    GUI::CDialog::showEvent(event);
}
