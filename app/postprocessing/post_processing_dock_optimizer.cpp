// The optimizer assistant ("Optimierungs-Assistent") of the post-processing dock: five
// automatic optimizers, each switched by a button and shifted by a slider. The pipeline
// estimates a strength for the picture it calculates and reports it here; the slider
// then stands at the estimate plus the user's offset, and the pipeline works with that
// sum. Each save of a result appends the offsets of the optimizers that are on to
// "optimizer.ini" in the user folder; their time-weighted mean is the learned trend,
// which becomes the offset whenever an optimizer is switched on.

#include "postprocessing/post_processing_dock.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/desktop_queries.h"
#include "foundation/hdr_slider.h"
#include "foundation/options_access.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{

// Builds the controls of the optimizers and keeps an estimate, an offset and a trend for each in
// m_Optimizers, which this enum indexes. InitializeOptimizerArea() has to run before the switching
// and visibility functions, because they use the buttons and sliders without a null check. From
// then on SetOptimizerEstimate() places a slider at estimate plus offset, a slider move turns the
// new position back into an offset, and the getters hand the settings to the calculation.
// SaveOptimizerTrends() files the offsets and ReadOptimizerTrend() averages them into the trend.
// The order here must match the rows of kOptimizers and the values of EOptimizer.
enum { eDeNoise, eGamma, eContrast, eColor, eSharpen };

// In index order: the group in "optimizer.ini", which also names the project keys, and
// the controls.
const struct SOptimizerDescription {
    const char *name;
    const char *icon;
    // The texts are only marked for translation here; tr() looks them up when the area is built.
    // The context in QT_TRANSLATE_NOOP must therefore stay the class name, or the lookup misses
    // them.
    const char *text;
    const char *toolTip;
    const char *low;
    const char *high;
    const char *sliderToolTip;
    // The slots take no index, so each optimizer needs its own pair; they pass their enum value on
    // to OptimizerButtonClicked() or OptimizerSliderChanged().
    void (HDRPostProcessingDockWidget::*buttonSlot)();
    void (HDRPostProcessingDockWidget::*sliderSlot)();
} kOptimizers[] = {
    {"DeNoise", "OptimizerEntrauschen", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "optimale Entrauschung"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Entrauschen Optimal"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "schwächer"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "stärker"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Entrauschen Slider"),
     &HDRPostProcessingDockWidget::optimizeDenoiseButtonClicked,
     &HDRPostProcessingDockWidget::optimizeDenoiseSliderChanged},
    {"Gamma", "OptimizerTonwert", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "optimaler Tonwert"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Gamma Optimal"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "dunkel"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "hell"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Gamma Slider"),
     &HDRPostProcessingDockWidget::optimizeGammaButtonClicked,
     &HDRPostProcessingDockWidget::optimizeGammaSliderChanged},
    {"Contrast", "OptimizerKlarheity", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "optimale Klarheit"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Klarheit Optimal"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "schwach"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "stark"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Klarheit Slider"),
     &HDRPostProcessingDockWidget::optimizeContrastButtonClicked,
     &HDRPostProcessingDockWidget::optimizeContrastSliderChanged},
    {"Color", "OptimizerColor", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "optimale Dynamik"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Farbdynamik Optimal"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "gering"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "hoch"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Farbdynamik Slider"),
     &HDRPostProcessingDockWidget::optimizeColorButtonClicked,
     &HDRPostProcessingDockWidget::optimizeColorSliderChanged},
    {"Sharpen", "OptimizerScharf", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "optimale Schärfe"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Schärfen Optimal"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "gering"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "hoch"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Schärfen Slider"),
     &HDRPostProcessingDockWidget::optimizeSharpenButtonClicked,
     &HDRPostProcessingDockWidget::optimizeSharpenSliderChanged},
};

// The position in this list is the number getOptimizerType() returns, so inserting or moving a row
// changes the type of the rows behind it.
const char *const kOptimizerTypes[] = {
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: natürlich"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: natürlich kühl"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: natürlich warm"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: weich"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: fein"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: brillant"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: intensiv"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: gedeckte Farben"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: Farbenfroh"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: High Key"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: Low Key"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungstyp: Low Key Farbenfroh"),
};

// The groove without any mark, shown until SetOptimizerEstimate() draws the first band.
const char *const kPlainOptimizerGroove = "stop:0 #5f5f5f, stop:1 #5f5f5f";
// The trend file keeps the newest entries of each optimizer; only these count.
constexpr int kTrendWindow = 30;

// An offset in percent of the slider range, truncated toward zero. A learned trend read
// back from the file (n x 0.01 in single precision) can lie a rounding error below n
// percent; recorded again unchanged it must stay n, or the trend would sink by a
// percent with every save, so values within 0.001 percent of the next whole percent
// count as that percent.
int TrendPercent(float offset)
{
    const float percent = offset * 100.0f;
    // The nudge has the sign of the value, so both directions move away from zero before the cast
    // cuts the fraction: 28.99999 becomes 29.00099 and gives 29, -28.99999 gives -29, and a real
    // fraction such as 12.6 still gives 12.
    return int(percent + std::copysign(0.001f, percent));
}

QString TrendFilePath()
{
    return Helper::UserFilePath(QStringLiteral("optimizer.ini"));
}

} // namespace

// ---- Building the area

void HDRPostProcessingDockWidget::InitializeOptimizerArea()
{
    const bool large = IsLargeScreen();
    m_pOptimizerGroupBox = new QGroupBox(tr("Optimierungs-Assistent"), this);
    m_pOptimizerGroupBox->setObjectName(QStringLiteral("m_pOptimizerGroupBox"));
    m_pOptimizerGroupBox->setToolTip(ToolTipText(tr("tooltip Optimierungs-Assistent")));
    AddAreaBox(m_pOptimizerGroupBox);
    auto *layout = new QVBoxLayout(m_pOptimizerGroupBox);

    auto *typeRow = new QHBoxLayout();
    layout->addLayout(typeRow);
    m_pOptimizeTypBrowserButton = NewIconButton("HDRBrowser", tr("Tooltip OptimizerVarianten Browser Button"));
    m_pOptimizeTypBrowserButton->setFixedSize(32, large ? 32 : 26);
    m_pOptimizeTypBrowserButton->setObjectName(QStringLiteral("m_pOptimizeTypBrowserButton"));
    connect(m_pOptimizeTypBrowserButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::optimizeTypBrowserButtonClicked);
    typeRow->addWidget(m_pOptimizeTypBrowserButton);
    m_pOptimizeTypComboBox = new GUI::CComboBox(this);
    m_pOptimizeTypComboBox->setObjectName(QStringLiteral("m_pOptimizeTypComboBox"));
    m_pOptimizeTypComboBox->setToolTip(ToolTipText(tr("Tooltip OptimizeType Combobox")));
    m_pOptimizeTypComboBox->setFixedHeight(large ? 32 : 26);
    // The row is the type; the entries carry no data.
    for (const char *type : kOptimizerTypes)
        m_pOptimizeTypComboBox->addItem(tr(type));
    // Filled and set before the connect below, so that building the list does not run
    // optimizeTypComboBoxChanged() and start a calculation.
    m_pOptimizeTypComboBox->setCurrentIndex(0);
    m_pOptimizeTypComboBox->setMaxVisibleItems(20);
    connect(m_pOptimizeTypComboBox, &QComboBox::currentIndexChanged, this,
            &HDRPostProcessingDockWidget::optimizeTypComboBoxChanged);
    typeRow->addWidget(m_pOptimizeTypComboBox);
    layout->addSpacing(10);

    auto *allRow = new QHBoxLayout();
    layout->addLayout(allRow);
    m_pOptimizeResetButton = NewIconButton("ResetOptimizer", tr("Tooltip Optimizer Reset"));
    m_pOptimizeResetButton->setObjectName(QStringLiteral("m_pOptimizeResetButton"));
    m_pOptimizeResetButton->setFixedSize(18, 18);
    // Stays disabled until updateOptimizerResetButton() finds an offset, a trend or an opacity
    // that differs from its default.
    m_pOptimizeResetButton->setEnabled(false);
    m_pOptimizeResetButton->setFlat(true);
    connect(m_pOptimizeResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::optimizeResetButtonClicked);
    allRow->addWidget(m_pOptimizeResetButton);
    const auto newAllButton = [&](const QString &text, const QString &toolTip, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(ToolTipText(toolTip));
        button->setFixedHeight(large ? 24 : 20);
        // Checkable because the two buttons also show a state: updateOptimizeAllButtons() sets
        // their check marks after every switch.
        button->setCheckable(true);
        button->setFlat(true);
        allRow->addWidget(button);
        return button;
    };
    m_pOptimizeAllActiveButton =
        newAllButton(tr("Alle aktivieren"), tr("tooltip Optimize Alle aktivieren"), "m_pOptimizeAllActiveButton");
    connect(m_pOptimizeAllActiveButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::optimizeAllActiveButtonClicked);
    m_pOptimizeAllInActiveButton =
        newAllButton(tr("Alle abschalten"), tr("tooltip Optimize Alles abschalten"), "m_pOptimizeAllInActiveButton");
    connect(m_pOptimizeAllInActiveButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::optimizeAllInActiveButtonClicked);
    layout->addSpacing(5);

    m_pOptimizeOpacitySlider = new HDRSlider(this, tr("Deckkraft"), tr("-"), tr("+"), QStringLiteral("%"), 0, 100, 10,
                                             1, false, QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"), false, 1);
    m_pOptimizeOpacitySlider->setObjectName(QStringLiteral("m_pOptimizeOpacitySlider"));
    m_pOptimizeOpacitySlider->setToolTip(ToolTipText(tr("tooltip OptimizerOpacity Slider")));
    SetKeyInterval(m_pOptimizeOpacitySlider);
    // Full opacity is the neutral value that updateOptimizerResetButton() compares with; a
    // different default here has to be changed there as well.
    m_pOptimizeOpacitySlider->SetRelativeValue(1.0f);
    m_pOptimizeOpacitySlider->SetDefaultValueRel(1.0f);
    // Hidden until updateOptimizerSliders() finds a visible optimizer switched on.
    m_pOptimizeOpacitySlider->hide();
    connect(m_pOptimizeOpacitySlider, &HDRSlider::valueUpdated, this,
            &HDRPostProcessingDockWidget::optimizeOpacitySliderChanged);
    layout->addWidget(m_pOptimizeOpacitySlider);
    layout->addSpacing(5);

    m_pOptimizeProtectLabel = NewHeadingLabel(tr("Optimizer: Bereiche schützen"), large ? 16 : 14);
    layout->addWidget(m_pOptimizeProtectLabel);
    m_pOptimizeProtectComboBox =
        NewProtectComboBox("m_pOptimizeProtectComboBox", tr("Tooltip OptimizeProtect Combobox"),
                           &HDRPostProcessingDockWidget::optimizerProtectComboBoxChanged);
    layout->addWidget(m_pOptimizeProtectComboBox);
    // A label instead of addSpacing(), so that the gap can be hidden together with the controls
    // above it.
    m_pOptimizeSpacerLabel = NewSpacerLabel(16);
    layout->addWidget(m_pOptimizeSpacerLabel);

    for (int i = 0; i < kOptimizerCount; ++i) {
        const SOptimizerDescription &d = kOptimizers[i];
        // A reference into m_Optimizers: the pointers stored here are what the rest of the code
        // works with.
        SOptimizerControl &o = m_Optimizers[i];
        o.button = NewIconButton(d.icon, tr(d.toolTip));
        o.button->setObjectName(QStringLiteral("Optimizer%1Button").arg(QLatin1String(d.name)));
        o.button->setText(tr(d.text));
        o.button->setCheckable(true);
        o.button->setFixedHeight(large ? 40 : 32);
        connect(o.button, &QPushButton::clicked, this, d.buttonSlot);
        layout->addWidget(o.button);
        o.slider = new HDRSlider(this, tr(d.low), tr(d.high));
        o.slider->setObjectName(QStringLiteral("Optimizer%1Slider").arg(QLatin1String(d.name)));
        o.slider->setToolTip(ToolTipText(tr(d.sliderToolTip)));
        o.slider->SetGrooveGradient(QLatin1String(kPlainOptimizerGroove));
        SetKeyInterval(o.slider);
        // The middle is only a starting position; the first estimate replaces both the value and
        // the default. It is set before the connect, so no offset is derived from it.
        o.slider->SetRelativeValue(0.5f);
        o.slider->SetDefaultValueRel(0.5f);
        o.slider->hide();
        connect(o.slider, &HDRSlider::valueUpdated, this, d.sliderSlot);
        layout->addWidget(o.slider);
    }
    // The colour optimizer is switched only as one of all, by the batch window or by a
    // project.
    m_Optimizers[eColor].button->hide();

    // Comes after the loop because both calls go through all buttons and sliders and the shared
    // controls. optimizeAllOn() copies the trends as they stand in memory at this moment; it does
    // not read the file.
    if (g_OptionSwitches && g_OptionSwitches->OptimizersOnAtStart())
        optimizeAllOn();
    else
        optimizeAllOff();
    updateOptimizeAllButtons();
}

// ---- Learned trends

float HDRPostProcessingDockWidget::ReadOptimizerTrend(const QString &name)
{
    // The trend is a mean weighted by e^(-age / span). With 10 percent stamped 3000 and 20 percent
    // stamped 2000 the span is 1000 and the weights are 1 and 0.368, so the result is (0.10 +
    // 0.0736) / 1.368, about 0.127.
    const QSettings file(TrendFilePath(), QSettings::IniFormat);
    const int amount = file.value(name + QStringLiteral("/amount"), 0).toInt();
    // Beyond this point at least one entry is read, which entries[0] and entries[count - 1] below
    // rely on.
    if (amount <= 0)
        return 0.0f;
    struct SEntry {
        float value;
        uint32_t time;
    };
    // Filled from the newest entry to the oldest, so index 0 is the last one saved.
    SEntry entries[kTrendWindow];
    int count = 0;
    // The file numbers entries from 0 and this loop walks back from the end: an amount of 40 reads
    // 39 down to 10, an amount of 3 reads 2, 1 and 0. The first limit also keeps count within the
    // array.
    for (int j = amount - 1; j >= amount - kTrendWindow && j >= 0; --j) {
        const QString stem = name + QLatin1Char('/') + QString::number(j) + QLatin1Char('/');
        // Stored as a whole percent, used as a fraction of the slider range: 15 becomes 0.15. A
        // missing key counts as 0.
        entries[count].value = float(file.value(stem + QStringLiteral("trend"), 0).toInt()) * 0.01f;
        entries[count].time = file.value(stem + QStringLiteral("timestamp"), 0).toUInt();
        ++count;
    }
    // The newest entry sets the time scale. One without a time stamp cannot: taken as
    // time 0 it would weigh every other entry by e^(its age in seconds), which overflows,
    // so the newest entry that has a time stamp stands in for it.
    double newest = double(entries[0].time);
    for (int k = 0; k < count && newest == 0.0; ++k)
        newest = double(entries[k].time);
    const double oldest = double(entries[count - 1].time);
    // Dividing by the span makes the weights independent of how long the user has been saving: the
    // newest entry weighs 1 and the oldest e^-1, about 0.37, whether days or years lie between
    // them. The minimum of one second prevents a division by zero when there is a single entry or
    // all stamps are equal.
    const double span = std::max(1.0, newest - oldest);
    double sum = 0.0;
    double total = 0.0;
    for (int k = 0; k < count; ++k) {
        // Without a time stamp there is no age to weigh by, so the entry adds to neither sum.
        if (entries[k].time == 0)
            continue;
        // An entry stamped later than the newest (the clock was put back) weighs as much
        // as the newest, not exponentially more.
        const double w = std::exp(std::min(0.0, -(newest - double(entries[k].time)) / span));
        sum += double(entries[k].value) * w;
        total += w;
    }
    // If no entry had a time stamp, total and sum are both still 0 and the trend is 0.
    return float(total > 0.0 ? sum / total : sum);
}

// Refreshes only the trends. The offsets in use stay as they are until an optimizer is switched on
// again and takes its trend over.
void HDRPostProcessingDockWidget::SetupOptimizerTrends()
{
    for (int i = 0; i < kOptimizerCount; ++i)
        m_Optimizers[i].trend = ReadOptimizerTrend(QLatin1String(kOptimizers[i].name));
}

void HDRPostProcessingDockWidget::SaveOptimizerTrends()
{
    // Taken once, so that all entries of one save carry the same time.
    const uint32_t now = Helper::GetUtcTimeStamp();
    GUI::UpdateSettingsFile(TrendFilePath(), [&](QSettings &file) {
        for (int i = 0; i < kOptimizerCount; ++i) {
            // An optimizer that is off keeps its last offset; recording it would pull the trend
            // toward a value that had no part in the saved result.
            if (!m_Optimizers[i].button || !m_Optimizers[i].button->isChecked())
                continue;
            const QString name = QLatin1String(kOptimizers[i].name);
            // A count below 0 holds no entry; a count at the top of its range cannot grow,
            // and its newest entry is replaced instead.
            const qint64 amount = file.value(name + QStringLiteral("/amount"), 0).toLongLong();
            // The amount is also the index of the next free entry: 5 writes entry 5 and raises the
            // amount to 6, while -3 starts again at entry 0. The upper limit is one below the
            // maximum so that n + 1 cannot overflow.
            const int n = int(std::clamp<qint64>(amount, 0, std::numeric_limits<int>::max() - 1));
            const QString stem = name + QLatin1Char('/') + QString::number(n) + QLatin1Char('/');
            file.setValue(name + QStringLiteral("/amount"), n + 1);
            file.setValue(stem + QStringLiteral("trend"), TrendPercent(m_Optimizers[i].offset));
            file.setValue(stem + QStringLiteral("timestamp"), now);
        }
    });
    // Read back after writing, so the trends in memory already include this save.
    SetupOptimizerTrends();
}

// Forgets everything learned and every shift in use, but leaves the optimizers switched on or off
// as they are.
void HDRPostProcessingDockWidget::resetOptimizerTrends()
{
    if (QFile::exists(TrendFilePath()))
        QFile::remove(TrendFilePath());
    // Has to precede the loop below, which places each slider at estimate plus offset.
    for (SOptimizerControl &o : m_Optimizers)
        o.offset = o.trend = 0.0f;
    // Repeats the last estimate with the offset now 0: a slider at 0.55 with an estimate of 0.40
    // goes back to 0.40, and its groove is redrawn to match.
    for (int i = 0; i < kOptimizerCount; ++i)
        SetOptimizerEstimate(i, m_Optimizers[i].estimate);
    if (m_pOptimizeOpacitySlider)
        m_pOptimizeOpacitySlider->ResetToDefault();
    // Needed once more because the calls in the loop above still saw the old opacity.
    updateOptimizerResetButton();
    // Outside the post-processing stage the new values are only stored and no calculation is
    // requested.
    if (g_MainWindowHooks && g_MainWindowHooks->IsPostProcessingStageActive())
        RecalculateAfterChange(ERecalculation::Paused);
}

// ---- Estimates

void HDRPostProcessingDockWidget::SetOptimizerEstimate(int index, float estimate)
{
    SOptimizerControl &o = m_Optimizers[index];
    if (!o.slider)
        return;
    // OptimizerSliderChanged() subtracts this value from the slider position, so it must always be
    // the estimate the slider was last placed by.
    o.estimate = estimate;
    // The sum can leave the slider range: an estimate of 0.9 with an offset of 0.2 stands at 1.0.
    // The limit applies to the position only and is not written to the offset here.
    o.slider->SetRelativeValue(std::clamp(estimate + o.offset, 0.0f, 1.0f));
    // The default is the bare estimate, the position that stands for an offset of 0.
    o.slider->SetDefaultValueRel(estimate);
    // Keeps a distance from both ends, because the gradient adds stops 0.001 beside the mark and
    // the position, and these must stay between the fixed stops at 0 and 1.
    const float mark = std::clamp(o.estimate, 0.01f, 0.99f);
    // The position as the slider's steps let it stand.
    const float pos = std::clamp(o.slider->GetRelativeValue(), 0.01f, 0.99f);
    o.slider->SetGrooveGradient(MakeOptimizerGrooveGradient(mark, pos));
    updateOptimizerResetButton();
}

void HDRPostProcessingDockWidget::SetDenoiseOptimizerEstimate(float estimate)
{
    SetOptimizerEstimate(eDeNoise, estimate);
}

void HDRPostProcessingDockWidget::SetGammaOptimizerEstimate(float estimate)
{
    SetOptimizerEstimate(eGamma, estimate);
}

void HDRPostProcessingDockWidget::SetContrastOptimizerEstimate(float estimate)
{
    SetOptimizerEstimate(eContrast, estimate);
}

void HDRPostProcessingDockWidget::SetColorOptimizerEstimate(float estimate)
{
    SetOptimizerEstimate(eColor, estimate);
}

void HDRPostProcessingDockWidget::SetSharpenOptimizerEstimate(float estimate)
{
    SetOptimizerEstimate(eSharpen, estimate);
}

// Colours the stretch between the estimate (mark) and the slider (pos). With mark 0.40 and pos
// 0.55 the light band runs from 0.40 to 0.55, with plain stops at 0.399 and 0.551; these close
// pairs give hard edges where the colours would otherwise fade into each other.
QString HDRPostProcessingDockWidget::MakeOptimizerGrooveGradient(float mark, float pos)
{
    const auto stop = [](float at, const char *colour) {
        return QString::asprintf(", stop:%f %s", double(at), colour);
    };
    QString stops = QStringLiteral("stop:0 #5f5f5f");
    // An exact comparison is enough, since values that differ by a rounding error merely give a
    // very narrow band in one of the other cases.
    if (mark == pos) {
        stops += stop(mark - 0.001f, "#5f5f5f") + stop(mark, "#bfbfbf") + stop(pos + 0.001f, "#5f5f5f");
    } else if (mark < pos) {
        stops += stop(mark - 0.001f, "#5f5f5f") + stop(mark, "#bfbfbf") + stop(pos, "#bfbfbf") +
                 stop(pos + 0.001f, "#5f5f5f");
    } else {
        // A slider below the estimate gets a darker grey, so the direction of the shift can be
        // told from the groove. The stops now start at pos to stay in ascending order.
        stops += stop(pos - 0.001f, "#5f5f5f") + stop(pos, "#9f9f9f") + stop(mark, "#9f9f9f") +
                 stop(mark + 0.001f, "#5f5f5f");
    }
    return stops + QStringLiteral(", stop:1 #5f5f5f");
}

// ---- Visibility and enabling

void HDRPostProcessingDockWidget::updateOptimizerSliders()
{
    for (int i = 0; i < kOptimizerCount; ++i)
        m_Optimizers[i].slider->setVisible(i != eColor && m_Optimizers[i].button->isChecked());
    // The colour optimizer has no visible controls and does not count here.
    const bool shared = m_Optimizers[eDeNoise].button->isChecked() || m_Optimizers[eGamma].button->isChecked() ||
                        m_Optimizers[eContrast].button->isChecked() || m_Optimizers[eSharpen].button->isChecked();
    for (QWidget *widget : std::initializer_list<QWidget *>{m_pOptimizeOpacitySlider, m_pOptimizeSpacerLabel,
                                                            m_pOptimizeProtectLabel, m_pOptimizeProtectComboBox})
        widget->setVisible(shared);
    updateOptimizerResetButton();
}

// Exactly one of the two is checked, and a single active optimizer is enough for the first. A
// click toggles a checkable button by itself, so clicking one that is already checked would clear
// it if this did not set it again.
void HDRPostProcessingDockWidget::updateOptimizeAllButtons()
{
    bool any = false;
    for (const SOptimizerControl &o : m_Optimizers)
        any = any || o.button->isChecked();
    m_pOptimizeAllActiveButton->setChecked(any);
    m_pOptimizeAllInActiveButton->setChecked(!any);
}

void HDRPostProcessingDockWidget::updateOptimizerResetButton()
{
    if (!m_pOptimizeResetButton)
        return;
    bool enable = false;
    // One percent is the smallest amount the trend file can hold; anything below counts as no
    // shift. Optimizers that are off count too, because a reset clears their values as well.
    for (const SOptimizerControl &o : m_Optimizers)
        enable = enable || std::fabs(o.offset) >= 0.01f || std::fabs(o.trend) >= 0.01f;
    enable = enable || std::fabs(1.0f - m_pOptimizeOpacitySlider->GetRelativeValue()) > 0.001f;
    m_pOptimizeResetButton->setEnabled(enable);
}

bool HDRPostProcessingDockWidget::isDenoiseOptimizerActive() const
{
    // Answers false while the button does not exist yet, so it may be called before the area is
    // built.
    return m_Optimizers[eDeNoise].button && m_Optimizers[eDeNoise].button->isChecked();
}

bool HDRPostProcessingDockWidget::isOtherOptimizerActive() const
{
    // The colour optimizer counts here although updateOptimizerSliders() leaves it out: it has no
    // visible control but still affects the result.
    for (int i : {eGamma, eContrast, eColor, eSharpen})
        if (m_Optimizers[i].button && m_Optimizers[i].button->isChecked())
            return true;
    return false;
}

// ---- All on, all off, and the batch window's copy

void HDRPostProcessingDockWidget::optimizeAllOn()
{
    for (SOptimizerControl &o : m_Optimizers) {
        // setChecked() does not emit clicked(), so no slot runs for the single optimizers; a
        // caller that needs a new picture has to request the calculation itself.
        o.button->setChecked(true);
        // Applies to optimizers that were already on as well, so a shift set by hand is replaced
        // by the trend.
        o.offset = o.trend;
    }
    updateOptimizerSliders();
    updateOptimizeAllButtons();
}

void HDRPostProcessingDockWidget::optimizeAllOff()
{
    // The offsets are kept, but switching on again through the buttons starts from the trend.
    for (SOptimizerControl &o : m_Optimizers)
        o.button->setChecked(false);
    updateOptimizerSliders();
    updateOptimizeAllButtons();
}

// There is one saved copy per optimizer, so a second call before restoreOptimizerState()
// overwrites the first. Opacity, type and protected areas are not part of it.
void HDRPostProcessingDockWidget::SaveOptimizerState()
{
    for (SOptimizerControl &o : m_Optimizers) {
        o.savedOn = o.button->isChecked();
        o.savedOffset = o.offset;
        o.savedTrend = o.trend;
    }
}

void HDRPostProcessingDockWidget::restoreOptimizerState()
{
    for (SOptimizerControl &o : m_Optimizers) {
        o.button->setChecked(o.savedOn);
        o.offset = o.savedOffset;
        // The sliders are not moved here; the next estimate places them with the restored offset.
        o.trend = o.savedTrend;
    }
    updateOptimizerSliders();
    updateOptimizeAllButtons();
}

// ---- What the pipeline reads

bool HDRPostProcessingDockWidget::isOptimizerOn(EOptimizer optimizer) const
{
    const QPushButton *button = m_Optimizers[optimizer].button;
    return button && button->isChecked();
}

float HDRPostProcessingDockWidget::getOptimizerOffset(EOptimizer optimizer) const
{
    // Returned whether or not the optimizer is on, and not limited to the slider range;
    // isOptimizerOn() tells whether it applies.
    return m_Optimizers[optimizer].offset;
}

float HDRPostProcessingDockWidget::getOptimizerOpacity() const
{
    return m_pOptimizeOpacitySlider->GetRelativeValue();
}

int HDRPostProcessingDockWidget::getOptimizerType() const
{
    return m_pOptimizeTypComboBox->currentIndex();
}

int HDRPostProcessingDockWidget::getOptimizerProtectCode() const
{
    return CurrentCode(m_pOptimizeProtectComboBox);
}

// ---- Slots

void HDRPostProcessingDockWidget::OptimizerButtonClicked(int index)
{
    // clicked() arrives after the button has toggled, so isChecked() below is already the new
    // state. The slider is shown at once but takes its position from the next estimate.
    SOptimizerControl &o = m_Optimizers[index];
    // Switching on starts at the learned trend; switching off keeps the offset.
    if (o.button->isChecked())
        o.offset = o.trend;
    updateOptimizerSliders();
    updateOptimizeAllButtons();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::OptimizerSliderChanged(int index)
{
    SOptimizerControl &o = m_Optimizers[index];
    // The inverse of SetOptimizerEstimate(): with an estimate of 0.40, a slider moved to 0.55
    // gives an offset of 0.15, which a save records as 15. Later estimates are shifted by the same
    // amount.
    o.offset = o.slider->GetRelativeValue() - o.estimate;
    // The next estimate redraws the groove; the reset button follows the offset now.
    updateOptimizerResetButton();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::optimizeDenoiseButtonClicked()
{
    OptimizerButtonClicked(eDeNoise);
}

void HDRPostProcessingDockWidget::optimizeGammaButtonClicked()
{
    OptimizerButtonClicked(eGamma);
}

void HDRPostProcessingDockWidget::optimizeContrastButtonClicked()
{
    OptimizerButtonClicked(eContrast);
}

void HDRPostProcessingDockWidget::optimizeColorButtonClicked()
{
    OptimizerButtonClicked(eColor);
}

void HDRPostProcessingDockWidget::optimizeSharpenButtonClicked()
{
    OptimizerButtonClicked(eSharpen);
}

void HDRPostProcessingDockWidget::optimizeDenoiseSliderChanged()
{
    OptimizerSliderChanged(eDeNoise);
}

void HDRPostProcessingDockWidget::optimizeGammaSliderChanged()
{
    OptimizerSliderChanged(eGamma);
}

void HDRPostProcessingDockWidget::optimizeContrastSliderChanged()
{
    OptimizerSliderChanged(eContrast);
}

void HDRPostProcessingDockWidget::optimizeColorSliderChanged()
{
    OptimizerSliderChanged(eColor);
}

void HDRPostProcessingDockWidget::optimizeSharpenSliderChanged()
{
    OptimizerSliderChanged(eSharpen);
}

void HDRPostProcessingDockWidget::optimizeOpacitySliderChanged()
{
    ReportUsageEvent("0455_OptimizerOpacity");
    updateOptimizerResetButton();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

// The row passed by the signal is not needed, as getOptimizerProtectCode() reads the choice from
// the combo box.
void HDRPostProcessingDockWidget::optimizerProtectComboBoxChanged(int)
{
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::optimizeTypComboBoxChanged(int)
{
    std::printf("HDRPostProcessingDockWidget::optimizeTypComboBoxChanged()\n");
    std::fflush(stdout);
    ReportUsageEvent("0451_OptimizerTypeChanged");
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::optimizeAllActiveButtonClicked()
{
    optimizeAllOn();
    updateOptimizeAllButtons();
    // Done after the sliders were shown, so that the box takes its new height from them.
    if (m_pOptimizerGroupBox->isVisible())
        m_pOptimizerGroupBox->adjustSize();
    ReportUsageEvent("0452_OptimizerOn");
    RecalculateAfterChange(ERecalculation::Unpaused);
}

// Also called by resetAreasAfterCopyToSource() when an optimizer is on, so the usage event and the
// recalculation happen there too.
void HDRPostProcessingDockWidget::optimizeAllInActiveButtonClicked()
{
    optimizeAllOff();
    updateOptimizeAllButtons();
    if (m_pOptimizerGroupBox->isVisible())
        m_pOptimizerGroupBox->adjustSize();
    ReportUsageEvent("0453_OptimizerOff");
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::optimizeResetButtonClicked()
{
    // Asked before anything is touched, because the reset deletes the trend file and the saved
    // entries cannot be brought back.
    if (!AskConfirmation(tr("Alle Trends löschen?"), tr("Sollen alle Trends gelöscht werden?")))
        return;
    ReportUsageEvent("0454_OptimizerReset");
    resetOptimizerTrends();
}
