// The HDR operator dock's part of a project: its settings under keys "OperatorDock/...".
// Sliders are stored as relative positions 0..1, so that a catalogue with other ranges
// still reads them. The fusion and scenario choices are not stored: every load returns to
// the discrete fusion.

#include "hdr/operator_dock.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSettings>
#include <QSignalBlocker>

#include <memory>
#include <vector>

namespace
{

QString Key(const char *name)
{
    return QStringLiteral("OperatorDock/") + QLatin1String(name);
}

QString ParameterKey(int row, int slot)
{
    return QString::asprintf("OperatorDock/Operator%04i/Parameter%04i", row, slot);
}

// The slider at the stored position, or at its default without a key.
void LoadSlider(const QSettings &settings, const QString &key, HDRSlider *slider)
{
    if (settings.contains(key))
        slider->SetRelativeValue(settings.value(key).toFloat());
    else
        slider->ResetToDefault();
}

} // namespace

void HDROperatorDockWidget::SaveProject(QSettings *projectSettings, QString /*dataFolderPath*/)
{
    QSettings &settings = *projectSettings;
    settings.setValue(Key("Preset"), m_pPresetComboBox->currentIndex());
    settings.setValue(Key("Operator"), m_pOperatorListWidget->currentRow());
    for (int row = 0; row < int(m_iOperatorCount); ++row)
        for (int slot = 0; slot < kMaxParameters; ++slot)
            if (const HDRSlider *slider = ParameterSlider(row, slot))
                settings.setValue(ParameterKey(row, slot), slider->GetRelativeValue());
    settings.setValue(Key("Sigmoid"), m_pSigmoidSlider->GetRelativeValue());
    settings.setValue(Key("DepthSmooth"), m_pDepthmapSmoothSlider->GetRelativeValue());
    settings.setValue(Key("DepthErode"), m_pDepthmapErodeSlider->GetRelativeValue());
    settings.setValue(Key("DepthInverted"), m_pDepthmapInvertButton->isChecked());
    settings.setValue(Key("m_pDeGhostGroupBox"), m_pDeGhostGroupBox->isChecked());
    settings.setValue(Key("m_pDeGhostLocalCheckBox"), m_pDeGhostLocalCheckBox->isChecked());
    settings.setValue(Key("m_pDeGhostLocalComboBox"), m_pDeGhostLocalComboBox->currentIndex());
    settings.setValue(Key("m_pDeGhostBlendSlider"), m_pDeGhostBlendSlider->GetRelativeValue());
    settings.setValue(Key("m_pDeGhostSlider"), m_pDeGhostSlider->GetRelativeValue());
    settings.setValue(Key("m_pDeGhostPanoramaCheckBox"), m_pDeGhostPanoramaCheckBox->isChecked());
    for (size_t n = 0; n < m_pDeGhostGradientButtons.size(); ++n)
        settings.setValue(QStringLiteral("OperatorDock/m_pDeGhostGradientButton%1").arg(n + 1),
                          m_pDeGhostGradientButtons[n]->isChecked());
    settings.setValue(Key("m_pDeGhostGradientSlider"), m_pDeGhostGradientSlider->GetRelativeValue());
    settings.setValue(Key("m_pDeGhostGradientMinimumSlider"), m_pDeGhostGradientMinimumSlider->GetRelativeValue());
}

void HDROperatorDockWidget::LoadProject(QSettings *projectSettings, QString /*dataFolderPath*/)
{
    const QSettings &settings = *projectSettings;
    // Nothing reaches the main window during the load; the controls' own slots run.
    const QSignalBlocker dockBlocker(this);

    for (int row = 0; row < int(m_iOperatorCount); ++row)
        for (int slot = 0; slot < kMaxParameters; ++slot)
            if (HDRSlider *slider = ParameterSlider(row, slot))
                slider->SetRelativeValue(settings.value(ParameterKey(row, slot), 0.0f).toFloat());

    // A row the list does not have (a project of a larger catalogue) keeps the first
    // operator: the dock always has a current operator.
    int row = settings.value(Key("Operator"), 0).toInt();
    if (row < 0 || row >= m_pOperatorListWidget->count())
        row = 0;
    if (m_pOperatorListWidget->count() > 0)
        m_pOperatorListWidget->setCurrentRow(row);
    // The preset follows the parameters: its own values win for its operator.
    m_pPresetComboBox->setCurrentIndex(settings.value(Key("Preset"), 0).toInt());

    LoadSlider(settings, Key("Sigmoid"), m_pSigmoidSlider);
    UpdateSigmoidCurve();
    LoadSlider(settings, Key("DepthSmooth"), m_pDepthmapSmoothSlider);
    LoadSlider(settings, Key("DepthErode"), m_pDepthmapErodeSlider);
    m_pDepthmapInvertButton->setChecked(settings.value(Key("DepthInverted"), false).toBool());

    {
        const QSignalBlocker metricBlocker(m_pFusionMetricComboBox);
        m_pFusionMetricComboBox->setCurrentIndex(0);
    }
    {
        const QSignalBlocker fusionBlocker(m_pFusionComboBox);
        m_pFusionComboBox->setCurrentIndex(0);
    }
    UpdateFusionModeButtons();

    {
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QObject *control : std::initializer_list<QObject *>{
                 m_pDeGhostLocalCheckBox, m_pDeGhostLocalComboBox, m_pDeGhostBlendSlider, m_pDeGhostSlider,
                 m_pDeGhostPanoramaCheckBox, m_pDeGhostGradientSlider, m_pDeGhostGradientMinimumSlider})
            blockers.push_back(std::make_unique<QSignalBlocker>(control));
        for (GUI::CPushButton *button : m_pDeGhostGradientButtons)
            blockers.push_back(std::make_unique<QSignalBlocker>(button));

        // The defaults of a project that names no de-ghosting; the panorama box stays.
        m_pDeGhostGroupBox->setChecked(false);
        m_pDeGhostLocalCheckBox->setChecked(true);
        m_pDeGhostLocalComboBox->setCurrentIndex(2);
        m_pDeGhostBlendSlider->ResetToDefault();
        m_pDeGhostSlider->ResetToDefault();
        for (GUI::CPushButton *button : m_pDeGhostGradientButtons)
            button->setChecked(false);
        m_pDeGhostGradientSlider->ResetToDefault();
        m_pDeGhostGradientMinimumSlider->ResetToDefault();

        const auto loadBool = [&](const char *name, QAbstractButton *button) {
            if (settings.contains(Key(name)))
                button->setChecked(settings.value(Key(name)).toBool());
        };
        const auto loadSlider = [&](const char *name, HDRSlider *slider) {
            if (settings.contains(Key(name)))
                slider->SetRelativeValue(settings.value(Key(name)).toFloat());
        };
        if (settings.contains(Key("m_pDeGhostGroupBox")))
            m_pDeGhostGroupBox->setChecked(settings.value(Key("m_pDeGhostGroupBox")).toBool());
        loadBool("m_pDeGhostLocalCheckBox", m_pDeGhostLocalCheckBox);
        if (settings.contains(Key("m_pDeGhostLocalComboBox"))) {
            const int method = settings.value(Key("m_pDeGhostLocalComboBox")).toInt();
            // A method the list does not offer keeps the default.
            if (method >= 0 && method < m_pDeGhostLocalComboBox->count())
                m_pDeGhostLocalComboBox->setCurrentIndex(method);
        }
        loadSlider("m_pDeGhostBlendSlider", m_pDeGhostBlendSlider);
        loadSlider("m_pDeGhostSlider", m_pDeGhostSlider);
        loadBool("m_pDeGhostPanoramaCheckBox", m_pDeGhostPanoramaCheckBox);
        for (size_t n = 0; n < m_pDeGhostGradientButtons.size(); ++n) {
            const QString key = QStringLiteral("OperatorDock/m_pDeGhostGradientButton%1").arg(n + 1);
            if (settings.contains(key))
                m_pDeGhostGradientButtons[n]->setChecked(settings.value(key).toBool());
        }
        loadSlider("m_pDeGhostGradientSlider", m_pDeGhostGradientSlider);
        loadSlider("m_pDeGhostGradientMinimumSlider", m_pDeGhostGradientMinimumSlider);

        // The RAW development settings hold what the project holds.
        HandDeGhostValuesOver();
        UpdateLocalMethodEnabled();
    }
}
