// The global intensity of the operator stack and the film type area ("Filmtyp") of the
// post-processing dock. A film type is a named set of values that the pipeline applies
// before or after the grey conversion, scaled by the intensity slider, with its own
// graining.

#include "postprocessing/post_processing_dock.h"

#include "postprocessing/presets_dock_link.h"

#include "pipeline/post_processing.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dialog_bases.h"
#include "foundation/hdr_slider.h"
#include "foundation/options_access.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Builds the area from top to bottom and leaves it with both sliders hidden and the reset button
// disabled; handleFilmTypIndexChanged later shows or enables them for a chosen film type. The
// initial values of the controls are set before their signals are connected, so building the area
// starts no recalculation through the slots of this file.
void HDRPostProcessingDockWidget::InitializeFilmtypes()
{
    const bool large = IsLargeScreen();
    m_pFilmTypGroupBox = new QGroupBox(tr("Filmtyp"), this);
    m_pFilmTypGroupBox->setObjectName(QStringLiteral("m_pFilmTypGroupBox"));
    AddAreaBox(m_pFilmTypGroupBox);
    auto *layout = new QVBoxLayout(m_pFilmTypGroupBox);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pFilmTypResetButton = NewIconButton("FilmTypeToDefault", tr("Tooltip Filmtyp ResetButton"));
    m_pFilmTypResetButton->setObjectName(QStringLiteral("m_pFilmTypResetButton"));
    m_pFilmTypResetButton->setFixedSize(18, large ? 24 : 20);
    m_pFilmTypResetButton->setEnabled(false);
    connect(m_pFilmTypResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::filmTypResetButtonClicked);
    m_pFilmTypBrowserButton = NewIconButton("HDRBrowser", tr("Tooltip FilmType Browser Button"));
    m_pFilmTypBrowserButton->setFixedSize(32, large ? 32 : 26);
    m_pFilmTypBrowserButton->setObjectName(QStringLiteral("m_pFilmTypBrowserButton"));
    connect(m_pFilmTypBrowserButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::filmTypeTypBrowserButtonClicked);

    m_pFilmTypComboBox = new GUI::CComboBox(this);
    m_pFilmTypComboBox->setObjectName(QStringLiteral("m_pFilmTypComboBox"));
    m_pFilmTypComboBox->setToolTip(ToolTipText(tr("Tooltip Filmtyp")));
    // The table stays in the member after the combo box is filled, because getFilmTypeValues and
    // handleFilmTypIndexChanged look up the values and the grain strength by id later.
    m_FilmTypes.Read(CFilmTypeTable::DefaultPath());
    // The names come with the film type file and are shown as they stand.
    for (const CFilmTypeTable::SLine &line : m_FilmTypes.Lines()) {
        // A negative id marks a dividing line of the list. For the other lines the id travels as
        // item data, so the position of an entry in the list carries no meaning for getFilmType
        // and the file may be reordered.
        if (line.Id < 0)
            m_pFilmTypComboBox->insertSeparator(m_pFilmTypComboBox->count());
        else
            m_pFilmTypComboBox->addItem(line.Name, line.Id);
    }
    m_pFilmTypComboBox->setMaxVisibleItems(70);
    m_pFilmTypComboBox->setFixedHeight(large ? 32 : 24);
    // Connected after the loop above: the first item added to an empty combo box becomes the
    // current one, and that change must not be taken for a choice by the user.
    connect(m_pFilmTypComboBox, &QComboBox::currentIndexChanged, this,
            &HDRPostProcessingDockWidget::filmTypIndexChanged);

    // Only the Pre button shows: checked applies the film type before the grey
    // conversion, unchecked after the operator stack.
    const auto newPositionButton = [&](const char *icon, const QString &toolTip, bool checked) {
        GUI::CPushButton *button = NewIconButton(icon, toolTip);
        button->setFixedSize(18, large ? 24 : 20);
        button->setCheckable(true);
        button->setChecked(checked);
        return button;
    };
    // The engine holds the position, 0 for before and 1 for after, and both buttons take their
    // first state from it.
    m_pFilmTypPreButton =
        newPositionButton("FilmTypPre", tr("Tooltip Filmtyp PreButton"), MP_UI_GetFilmTypePrePost() == 0);
    m_pFilmTypPreButton->setObjectName(QStringLiteral("m_pFilmTypPreButton"));
    connect(m_pFilmTypPreButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::filmTypPreButtonClicked);
    m_pFilmTypPostButton =
        newPositionButton("FilmTypPost", tr("Tooltip Filmtyp PostButton"), MP_UI_GetFilmTypePrePost() == 1);
    m_pFilmTypPostButton->setObjectName(QStringLiteral("m_pFilmTypPostButton"));
    connect(m_pFilmTypPostButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::filmTypPostButtonClicked);
    // The hidden button is still kept as the exact opposite of the Pre button by the two click
    // slots.
    m_pFilmTypPostButton->hide();

    auto *row = new QHBoxLayout();
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_pFilmTypBrowserButton, m_pFilmTypResetButton, m_pFilmTypComboBox,
                                          m_pFilmTypPreButton, m_pFilmTypPostButton})
        row->addWidget(widget);
    layout->addLayout(row);

    m_pFilmTypIntensitySlider =
        new HDRSlider(this, tr("Intensität"), tr("schwach"), tr("stark"), QStringLiteral("%"), 0, 100, 10, 1, false,
                      QStringLiteral("stop:0 #1f1f1f, stop:1 #dfdfdf"), false, 1);
    m_pFilmTypIntensitySlider->setObjectName(QStringLiteral("m_pFilmTypIntensitySlider"));
    m_pFilmTypIntensitySlider->setToolTip(ToolTipText(tr("tooltip Filmtype Intensity Slider")));
    // The default has to be known before the reset that moves the slider to it. On the range 0 to
    // 100 a relative 1.0 is 100 %.
    m_pFilmTypIntensitySlider->SetDefaultValueRel(1.0f);
    m_pFilmTypIntensitySlider->ResetToDefault();
    connect(m_pFilmTypIntensitySlider, &HDRSlider::valueUpdated, this,
            &HDRPostProcessingDockWidget::filmTypIntensitySliderChanged);
    m_pFilmTypGrainingSlider = new HDRSlider(
        this, tr("Körnung"), tr("gering"), tr("hoch"), QStringLiteral("%"), 0, 100, 10, 1, false,
        QStringLiteral("stop:0 #6f6f6f, stop:0.1 #8f8f8f, stop:0.2 #5f5f5f, stop:0.3 #9f9f9f, stop:0.4 #5f5f5f, "
                       "stop:0.5 #afafaf, stop:0.6 #4f4f4f, stop:0.7 #bfbfbf, stop:0.8 #3f3f3f, stop:0.9 #cfcfcf, "
                       "stop:1 #2f2f2f"),
        false, 1);
    m_pFilmTypGrainingSlider->setObjectName(QStringLiteral("m_pFilmTypGrainingSlider"));
    m_pFilmTypGrainingSlider->setToolTip(ToolTipText(tr("tooltip Filmtype Graining Slider")));
    // This 20 % holds only until a film type is chosen; handleFilmTypIndexChanged then replaces
    // the default with the graining of that film type.
    m_pFilmTypGrainingSlider->SetDefaultValueRel(0.2f);
    m_pFilmTypGrainingSlider->ResetToDefault();
    connect(m_pFilmTypGrainingSlider, &HDRSlider::valueUpdated, this,
            &HDRPostProcessingDockWidget::filmTypGrainingSliderChanged);
    for (HDRSlider *slider : {m_pFilmTypIntensitySlider, m_pFilmTypGrainingSlider}) {
        SetKeyInterval(slider);
        slider->hide();
        layout->addWidget(slider);
    }
}

// ---- Queries

float HDRPostProcessingDockWidget::getPPIntensity() const
{
    return m_pPPIntensitySlider->GetRelativeValue();
}

// An entry without data yields an invalid QVariant, which toInt turns into 0. An empty list or a
// separator therefore reads as 0, the id that the other methods treat as no film type.
int HDRPostProcessingDockWidget::getFilmType() const
{
    // Separators carry no id.
    return m_pFilmTypComboBox->currentData(Qt::UserRole).toInt();
}

float HDRPostProcessingDockWidget::getFilmTypeIntensity() const
{
    return m_pFilmTypIntensitySlider->GetRelativeValue();
}

float HDRPostProcessingDockWidget::getFilmTypeGraining() const
{
    return m_pFilmTypGrainingSlider->GetRelativeValue();
}

// The array bound in the signature is not checked by the language: the caller has to provide room
// for 25 floats. The result of the table lookup is passed on, so the caller can tell whether the
// id was found before using the values.
bool HDRPostProcessingDockWidget::getFilmTypeValues(int id, float values[25]) const
{
    return m_FilmTypes.GetValues(id, values);
}

// ---- Global intensity

void HDRPostProcessingDockWidget::PPIntensityChanged()
{
    // The notice is a modal box, so when it appears the recalculation starts only after the user
    // has closed it.
    showPresetOpacityNotice();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::showPresetOpacityNotice()
{
    // Differences up to 0.001 of the slider range count as the default, so rounding in the slider
    // does not bring up the notice. A return to the default leaves the flag as it is.
    if (m_bPresetOpacityNoticeShown ||
        std::fabs(m_pPPIntensitySlider->GetRelativeValue() - m_pPPIntensitySlider->GetDefaultValueRel()) <= 0.001f)
        return;
    // Without options nothing is suppressed.
    if (g_OptionSwitches && !g_OptionSwitches->AlwaysShowInformation())
        return;
    // Set before the box opens, because exec runs an event loop in which a further slider change
    // can get here again. A notice suppressed by the option does not set the flag and can still
    // appear once the option is switched on.
    m_bPresetOpacityNoticeShown = true;
    HDRMessageBox box(this, QMessageBox::Information, tr("Preset Deckkraft verändert"),
                      tr("Sie haben die Preset Deckkraft verändert. Diese wird nicht automatisch zurückgesetzt."),
                      QString(), tr("Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

// ---- Film type

void HDRPostProcessingDockWidget::filmTypResetButtonClicked()
{
    // The change of index does the remaining work through filmTypIndexChanged. If index 0 is
    // already current, Qt sends no signal and nothing happens.
    m_pFilmTypComboBox->setCurrentIndex(0);
}

// Brings the sliders, the presets dock and the pipeline in line with the current entry, without a
// usage event and without a recalculation. filmTypIndexChanged adds those two.
void HDRPostProcessingDockWidget::handleFilmTypIndexChanged()
{
    const int id = getFilmType();
    m_pFilmTypIntensitySlider->setVisible(id != 0);
    m_pFilmTypGrainingSlider->setVisible(id != 0);
    m_pFilmTypResetButton->setEnabled(id != 0);
    // A film type always starts at full intensity and at its own graining.
    m_pFilmTypIntensitySlider->SetRelativeValue(1.0f);
    // The strength comes from the film type file and is limited to the slider range: 1.3 becomes
    // 1.0, that is 100 %. It is stored as the default first, so the reset below, and later resets
    // of this slider, return to the graining of the film type.
    m_pFilmTypGrainingSlider->SetDefaultValueRel(std::clamp(m_FilmTypes.GrainStrength(id), 0.0f, 1.0f));
    m_pFilmTypGrainingSlider->ResetToDefault();
    if (m_pPresetsDock)
        m_pPresetsDock->setFilmType(id);
    if (m_pPostProcessing)
        m_pPostProcessing->SetFilmType(id);
}

void HDRPostProcessingDockWidget::filmTypIndexChanged()
{
    ReportUsageEvent("0411_FotofilmChanged");
    // Has to come before the recalculation, which would otherwise run with the previous film type
    // in the pipeline.
    handleFilmTypIndexChanged();
    RecalculateAfterChange(ERecalculation::Paused);
}

void HDRPostProcessingDockWidget::filmTypIntensitySliderChanged()
{
    RecalculateAfterChange(ERecalculation::Paused);
}

void HDRPostProcessingDockWidget::filmTypGrainingSliderChanged()
{
    RecalculateAfterChange(ERecalculation::Paused);
}

// Qt has already toggled the button when clicked arrives, so isChecked is the new state. With Pre
// checked, a click clears it, checks Post and stores position 1. setChecked does not emit clicked,
// so the partner slot does not run in turn.
void HDRPostProcessingDockWidget::filmTypPreButtonClicked()
{
    m_pFilmTypPostButton->setChecked(!m_pFilmTypPreButton->isChecked());
    SetFilmTypPrePost();
}

void HDRPostProcessingDockWidget::filmTypPostButtonClicked()
{
    m_pFilmTypPreButton->setChecked(!m_pFilmTypPostButton->isChecked());
    SetFilmTypPrePost();
}

void HDRPostProcessingDockWidget::SetFilmTypPrePost()
{
    // The position is stored even while no film type is chosen, so it is in place when one is
    // selected later.
    MP_UI_SetFilmTypePrePost(m_pFilmTypPreButton->isChecked() ? 0 : 1);
    // Without a film type the position changes no result.
    if (getFilmType() > 0)
        RecalculateAfterChange(ERecalculation::Paused);
}
