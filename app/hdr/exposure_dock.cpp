/*
 * Runs the dock for an exposure series, which shows the first exposure in a single group box and
 * passes that box's signals on as its own. RefreshFromSeries brings the series into the box, while
 * a change of the hidden preset list sends new weights through the box's slider. Loading a project
 * or resetting the preset moves the list silently, so the weights stay as they are. The order,
 * skip and analysis commands go to the host, which is the parent window if it offers that
 * interface.
 */
#include "hdr/exposure_dock.h"

#include "hdr/dock_metrics.h"
#include "hdr/exposure_group_box.h"
#include "hdr/hdr_dock_host.h"
#include "hdr/hdr_dock_settings.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/hdr_slider.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_timer.h"

#include <QGroupBox>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdio>

namespace
{

// Must equal the number of entries the constructor adds to the list, since LoadProject checks
// against it. Projects store the bare index, so moving or inserting an entry changes what saved
// projects mean.
constexpr int kPresetCount = 5;
const char *const kPresetKey = "ExposureDock/Preset";

// Cuts the time down to whole milliseconds and flushes, so the line appears at once even when the
// output is buffered.
void PrintStep(double stamp, const char *step)
{
    std::printf(" %d ms - %s\n", int(MP_GetElapsedMs(stamp)), step);
    std::fflush(stdout);
}

} // namespace

HDRExposureDockWidget::HDRExposureDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : HDRDockWidget(title, parent, flags)
{
    m_dCreationStamp = MP_GetTimeStamp();
    // Null when the parent does not implement the interface; the slots that use it then do
    // nothing.
    m_pHost = dynamic_cast<IHDRDockHost *>(parent);
    const bool large = HDRDocks::IsLargeScreen();

    m_pContentLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pContentLayout->setSpacing(5);
    m_pContentLayout->setContentsMargins(9, 11, 7, 11);

    // The preset group stays hidden: the preset changes only through the main window,
    // the project and ResetPresetToIndex, and the combo box keeps the rule.
    auto *presetGroup = new QGroupBox(tr("HDR WeightPresets"), m_pContent);
    presetGroup->setObjectName(QStringLiteral("m_pWeightPresetGroupBox"));
    presetGroup->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDRWeightPreset Groupbox")));
    m_pContentLayout->addWidget(presetGroup);
    auto *presetLayout = new QVBoxLayout(presetGroup);
    presetLayout->setContentsMargins(4, large ? 7 : 1, 4, 5);
    m_pWeightPresetComboBox = new GUI::CComboBox(presetGroup, false);
    m_pWeightPresetComboBox->setObjectName(QStringLiteral("m_pWeightPresetComboBox"));
    // QT_TR_NOOP only marks the texts for the translation tools, and tr() translates them here.
    // The order of the entries gives the preset index that CalcGlobalHDRWeights receives.
    for (const char *entry : {QT_TR_NOOP("HDR WeightPreset custom"), QT_TR_NOOP("HDR WeightPreset equal"),
                              QT_TR_NOOP("HDR WeightPreset Luminance"), QT_TR_NOOP("HDR WeightPreset Congruence"),
                              QT_TR_NOOP("HDR WeightPreset LuminanceCongruence")})
        m_pWeightPresetComboBox->addItem(QIcon(), tr(entry));
    m_pWeightPresetComboBox->setMaxVisibleItems(10);
    {
        // Starts at the second entry. With the signal blocked and the slot connected only
        // afterwards, building the dock calculates no weights.
        const QSignalBlocker blocker(m_pWeightPresetComboBox);
        m_pWeightPresetComboBox->setCurrentIndex(1);
    }
    connect(m_pWeightPresetComboBox, &QComboBox::currentIndexChanged, this,
            &HDRExposureDockWidget::comboBoxIndexChanged);
    presetLayout->addWidget(m_pWeightPresetComboBox);
    presetGroup->hide();
    PrintStep(m_dCreationStamp, "HDRWeightPresets");

    const double boxStamp = MP_GetTimeStamp();
    m_pGroupBox = new HDRExposureGroupBox(m_pContent);
    m_pGroupBox->setObjectName(QStringLiteral("m_pGroupBox"));
    m_pContentLayout->addWidget(m_pGroupBox);
    // The main window's slots, connected to these signals, run before the highlights of
    // the thumbnails are cleared.
    connect(m_pGroupBox, &HDRExposureGroupBox::activateExposure, this, &HDRExposureDockWidget::activateExposure);
    connect(m_pGroupBox, &HDRExposureGroupBox::syntheticExposure, this, &HDRExposureDockWidget::syntheticExposure);
    connect(m_pGroupBox, &HDRExposureGroupBox::deleteExposure, this, &HDRExposureDockWidget::deleteExposure);
    connect(m_pGroupBox, &HDRExposureGroupBox::displayExposureColour, this,
            &HDRExposureDockWidget::displayExposureColour);
    connect(m_pGroupBox, &HDRExposureGroupBox::displayExposureWeightmap, this,
            &HDRExposureDockWidget::displayExposureWeightmap);
    connect(m_pGroupBox, &HDRExposureGroupBox::globalWeightChanged, this, &HDRExposureDockWidget::globalWeightChanged);
    connect(m_pGroupBox, &HDRExposureGroupBox::synExposureValueChanged, this,
            &HDRExposureDockWidget::synExposureValueChanged);
    // A second connection to a signal that is already forwarded above. Qt calls direct connections
    // in the order they were made, so these two must stay behind the forwarding ones.
    connect(m_pGroupBox, &HDRExposureGroupBox::displayExposureColour, this,
            &HDRExposureDockWidget::resetLabelHighlights);
    connect(m_pGroupBox, &HDRExposureGroupBox::displayExposureWeightmap, this,
            &HDRExposureDockWidget::resetLabelHighlights);
    connect(m_pGroupBox, &HDRExposureGroupBox::selectWeightColor, this, &HDRExposureDockWidget::selectWeightColor);
    m_pGroupBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip Belichtungsreihenbild an/aus")));
    PrintStep(boxStamp, "HDRGroupBoxes");

    const double spacerStamp = MP_GetTimeStamp();
    auto *spacer = new QWidget(m_pContent);
    spacer->setFixedHeight(200);
    spacer->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    m_pContentLayout->addWidget(spacer);
    PrintStep(spacerStamp, "spacerItem");

    // Registered last, when the box and the preset list exist and the dock can be used.
    RegisterExposureDockSettings(this);
}

HDRExposureDockWidget::~HDRExposureDockWidget()
{
    // Withdrawn first, so that nobody reaches the dock through the registration while it is being
    // taken apart.
    RegisterExposureDockSettings(nullptr);
    // Deleting a child takes it out of its parent's list, so the content widget does not delete it
    // a second time.
    delete m_pGroupBox;
    m_pGroupBox = nullptr;
    std::printf("~HDRExposureDockWidget: %d ms\n", int(MP_GetElapsedMs(m_dCreationStamp)));
    std::fflush(stdout);
}

// Shows the first exposure of the series, or clears the box if there is none. With pixmapsOnly the
// title and the height stay untouched, and an empty series changes nothing at all. A title that
// carries the highlight marks keeps them around the new text.
void HDRExposureDockWidget::RefreshFromSeries(CExposureSeries *series, bool pixmapsOnly)
{
    const bool hasExposures = series && !series->m_Exposures.isEmpty();
    if (pixmapsOnly) {
        if (hasExposures)
            m_pGroupBox->SetExposure(series->m_Exposures.first(), true);
        return;
    }
    if (hasExposures) {
        // Measured before SetExposure, so the content height follows the box as it was before this
        // refresh: a box of 180 gives (180 + 20) * 1 = 200.
        const int boxHeight = m_pGroupBox->height();
        m_iGroupBoxCount = 0;
        m_pGroupBox->SetExposure(series->m_Exposures.first(), false);
        m_iGroupBoxCount = 1;
        // %n is replaced by the number of exposures and lets the translation choose the singular
        // or plural form.
        m_sTitle = tr("Belichtungsreihe mit %n Bild(ern)", nullptr, int(series->m_Exposures.size()));
        m_pContent->setFixedHeight((boxHeight + 20) * m_iGroupBoxCount);
    } else {
        m_pGroupBox->SetExposure(nullptr, false);
        m_sTitle = tr("Belichtungsreihe");
    }
    // The count is shown at once, not only at the next change of the highlight.
    setWindowTitle(windowTitle().startsWith(QLatin1String(">> "))
                       ? QStringLiteral(">> ") + m_sTitle + QStringLiteral(" <<")
                       : m_sTitle);
}

// Clears only the flag in the box; the highlight of the thumbnails is left to
// resetLabelHighlights.
void HDRExposureDockWidget::ClearAllSelectedExposureDockStates(CExposureSeries *series)
{
    if (series && !series->m_Exposures.isEmpty())
        m_pGroupBox->m_bDisplaySelected = false;
}

int HDRExposureDockWidget::GetGroupBoxIndex(QObject *box) const
{
    // There is one box, so the answer is 0 or -1. The first test keeps a null argument from
    // matching a null box.
    return box && box == m_pGroupBox ? 0 : -1;
}

void HDRExposureDockWidget::ScrollToTop()
{
    m_pScrollArea->verticalScrollBar()->setValue(0);
}

int HDRExposureDockWidget::GetWeightPresetIndex() const
{
    return m_pWeightPresetComboBox->currentIndex();
}

void HDRExposureDockWidget::GetHelpText(QString &text)
{
    text = tr("HDRExposureDockWidget Velquin");
}

void HDRExposureDockWidget::SaveProject(QSettings *projectSettings, QString /*dataFolderPath*/)
{
    projectSettings->setValue(QLatin1String(kPresetKey), m_pWeightPresetComboBox->currentIndex());
}

void HDRExposureDockWidget::LoadProject(QSettings *projectSettings, QString /*dataFolderPath*/)
{
    // A missing key or one that is no number is "custom": the weights stored with the
    // series stay. So is a number outside the presets, which a damaged file may hold.
    int index = projectSettings->value(QLatin1String(kPresetKey), QVariant()).toInt();
    if (index < 0 || index >= kPresetCount)
        index = 0;
    // Without the blocker, comboBoxIndexChanged would run and calculate new weights over those of
    // the current series.
    const QSignalBlocker blocker(m_pWeightPresetComboBox);
    m_pWeightPresetComboBox->setCurrentIndex(index);
}

void HDRExposureDockWidget::resetLabelHighlights()
{
    m_pGroupBox->SetLabelHighlights(false, false);
}

void HDRExposureDockWidget::invertOrder()
{
    if (m_pHost)
        m_pHost->InvertExposureOrder();
}

void HDRExposureDockWidget::removeUnused()
{
    if (m_pHost)
        m_pHost->RemoveUnusedExposures();
}

void HDRExposureDockWidget::skipImagesNone()
{
    if (m_pHost)
        m_pHost->SkipImages(1);
}

void HDRExposureDockWidget::skipImagesSecond()
{
    if (m_pHost)
        m_pHost->SkipImages(2);
}

void HDRExposureDockWidget::skipImagesThird()
{
    if (m_pHost)
        m_pHost->SkipImages(3);
}

void HDRExposureDockWidget::resetAnalyseExposureSeries()
{
    if (m_pHost)
        m_pHost->ActivateAllExposures();
}

void HDRExposureDockWidget::analyseExposureSeries()
{
    // The use is counted even when there is no host to carry out the analysis.
    if (g_MainWindowHooks) {
        g_MainWindowHooks->addStatistic(QStringLiteral("m_iAnalyseExposureSeries"), 1);
        g_MainWindowHooks->ReportUsageEvent(QStringLiteral("0325_SmartExposureAnalyse"));
    }
    if (m_pHost)
        m_pHost->AnalyseExposureSeries();
}

// Applies a preset chosen in the list: calculates the weights of the series, hands the first one
// to the slider and shows the result.
void HDRExposureDockWidget::comboBoxIndexChanged(int index)
{
    CExposureSeries *series = g_pCurrentExposureSeries;
    // Also protects first() below, which must not be called on an empty list.
    if (!series || series->m_Exposures.isEmpty())
        return;
    series->CalcGlobalHDRWeights(index);
    // The first exposure's weight goes through the slider; the marker -1 tells the main
    // window that a preset, not the user, set it, so the preset stays chosen. The
    // calculation that follows applies the preset again, with its exact value.
    CExposure *first = series->m_Exposures.first();
    // The slider takes the weight before the marker overwrites it. With a calculated weight of 0.5
    // the slider stands at 0.5 and the field then holds -1.
    m_pGroupBox->GlobalWeightSlider()->SetRelativeValue(first->m_fGlobalWeight);
    first->m_fGlobalWeight = -1.0f;
    // Called directly, with the marker already in place, so that whoever handles the change finds
    // -1 in the exposure.
    m_pGroupBox->sliderWeightValueChanged();
    RefreshFromSeries(g_pCurrentExposureSeries, false);
}

// Moves the list without calculating weights; a caller that wants new ones must see to that
// itself. The index has to be one of the list's entries.
void HDRExposureDockWidget::ResetPresetToIndex(int idx)
{
    const QSignalBlocker blocker(m_pWeightPresetComboBox);
    m_pWeightPresetComboBox->setCurrentIndex(idx);
}

// Hands out fixed values that do not depend on the series. Each pointer may be null if the caller
// does not need that value.
void HDRExposureDockWidget::GetAnalyseExposureValues(float *sharpness, float *shadow, float *light)
{
    if (sharpness)
        *sharpness = 0.25f;
    if (shadow)
        *shadow = 0.02f;
    if (light)
        *light = 0.9f;
}
