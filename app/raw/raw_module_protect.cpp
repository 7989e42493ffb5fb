/*
 * Keeps a record of one protection mask, its show switch and its edge softening, and ties it to a
 * small block of controls. User actions run through slots that first store the new setting in
 * m_Data and then emit SigUpdate. The way back is UpdateControls, which sets the widgets from
 * m_Data, while CopyInto hands the settings to a value block. m_Data is thus the state in charge,
 * and the widgets may lag behind it until UpdateControls has run.
 */
#include "raw/raw_module_protect.h"

#include "model/raw_module_data.h"
#include "raw/raw_module.h"

#include "postprocessing/post_processing_dock.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/main_window_hooks.h"

#include <QBoxLayout>
#include <QIcon>

#include <algorithm>
#include <cstdio>

namespace
{

// Must stay equal to the initial value of SData::fSoften. ResetSettings takes that one and
// IsAtDefaults compares with this one by ==, so a difference would make a freshly reset section
// count as changed.
constexpr float kProtectDefaultSoften = 0.05f;

void protectAeraLog(const QString &line)
{
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

// ---- The section --------------------------------------------------------------------------

CRawModuleProtectAera::CRawModuleProtectAera(QWidget *parent) : CRawModuleAeraBase(parent), m_pDialog(parent)
{
    ResetSettings();
    setObjectName(QStringLiteral("raw_module_protect"));
    SetTitle(tr("Bildbereiche schützen"));
    const int side = GUI::ScaledSize(26, 1.0f);

    auto *row1 = new QHBoxLayout();
    row1->setContentsMargins(0, 0, 0, 0);
    m_pResetButton = new GUI::CPushButton(this);
    m_pResetButton->setObjectName(QStringLiteral("raw_module_protect_reset"));
    m_pResetButton->setFixedSize(side, side);
    m_pResetButton->setIcon(QIcon::fromTheme(QStringLiteral("RAWToDefault")));
    m_pResetButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Protect Effect Reset Settings")));
    connect(m_pResetButton, &QPushButton::clicked, this, &CRawModuleProtectAera::OnResetToDefaults);
    row1->addWidget(m_pResetButton);

    m_pEffectBox = new GUI::CComboBox(this, true);
    m_pEffectBox->setObjectName(QStringLiteral("raw_module_protect_effect"));
    m_pEffectBox->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Protect Effect")));
    m_pEffectBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pEffectBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The masks are those of the post-processing dock; the list is filled before the box
    // is connected, so filling selects nothing.
    if (g_MainWindowHooks && g_MainWindowHooks->PostProcessingDockStyle())
        HDRPostProcessingDockWidget::fillSharpenProtectComboBox(m_pEffectBox);
    // The row number from the signal is not the mask code; OnEffectSelected looks the code up in
    // the row's user data.
    connect(m_pEffectBox, &QComboBox::currentIndexChanged, this, &CRawModuleProtectAera::OnEffectSelected);
    row1->addWidget(m_pEffectBox, 1);

    m_pShowButton = new GUI::CPushButton(this);
    m_pShowButton->setObjectName(QStringLiteral("raw_module_protect_show"));
    m_pShowButton->setFixedSize(side, side);
    m_pShowButton->setIcon(QIcon::fromTheme(QStringLiteral("RawAreaProtectView")));
    m_pShowButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Protect Effect Show")));
    m_pShowButton->setCheckable(true);
    m_pShowButton->setChecked(false);
    // Unlike clicked, toggled also reports changes made by code, so a programmatic change that
    // lets signals through comes back into OnShowChanged.
    connect(m_pShowButton, &QPushButton::toggled, this, &CRawModuleProtectAera::OnShowChanged);
    row1->addWidget(m_pShowButton);
    m_pContentLayout->addLayout(row1);

    auto *row2 = new QHBoxLayout();
    row2->setContentsMargins(0, 0, 0, 0);
    m_pSoftenSlider = new GUI::CSlider(this, tr("Soften"), QStringLiteral("-"), QStringLiteral("+"));
    m_pSoftenSlider->setObjectName(QStringLiteral("raw_module_protect_soften"));
    m_pSoftenSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Light and dark stripes that converge to a middle grey: edges melting away.
    m_pSoftenSlider->SetGrooveGradient(
        QStringLiteral("stop:0 #3f3f3f, stop:0.05 #bfbfbf, stop:0.11 #4f4f4f, stop:0.18 #afafaf, stop:0.26 #5f5f5f, "
                       "stop:0.35 #9f9f9f, stop:0.45 #6f6f6f, stop:0.56 #8f8f8f, stop:0.68 #777777, "
                       "stop:0.82 #878787, stop:1 #7f7f7f"));
    m_pSoftenSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Protect Effect Soften")));
    m_pSoftenSlider->SetDefaultValueRel(kProtectDefaultSoften);
    m_pSoftenSlider->SetTracking(false);
    connect(m_pSoftenSlider, &GUI::CSlider::SigValueChanged, this, &CRawModuleProtectAera::OnSoften);
    row2->addWidget(m_pSoftenSlider);
    m_pContentLayout->addLayout(row2);

    ResetSettings();
}

// Assigning a fresh record takes the values from the member initialisers, so a field added to
// SData is reset here too. The widgets keep their old state until UpdateControls runs.
void CRawModuleProtectAera::ResetSettings()
{
    m_Data = SData();
}

bool CRawModuleProtectAera::IsAtDefaults() const
{
    return m_Data.iType == 0 && !m_Data.bShow && m_Data.fSoften == kProtectDefaultSoften;
}

void CRawModuleProtectAera::OnEffectSelected(int iIdx)
{
    // QComboBox reports -1 when no row is current, for example after the list was emptied; the
    // stored type then stays as it was.
    if (iIdx < 0 || iIdx >= m_pEffectBox->count())
        return;
    const QVariant data = m_pEffectBox->itemData(iIdx, Qt::UserRole);
    // A row without user data counts as code 0, which means no protection.
    m_Data.iType = data.isValid() ? data.toInt() : 0;
    protectAeraLog(
        QStringLiteral("CRawModuleProtectAera::OnEffectSelected() - Idx: %1 / Type: %2").arg(iIdx).arg(m_Data.iType));
    emit SigUpdate(7);
}

void CRawModuleProtectAera::OnShowChanged(bool bState)
{
    protectAeraLog(QStringLiteral("CRawModuleProtectAera::OnShowChanged(): %1").arg(bState ? 1 : 0));
    // Stored before the signal, because a directly connected receiver may read Settings() or call
    // CopyInto at once.
    m_Data.bShow = bState;
    emit SigUpdate(7);
}

void CRawModuleProtectAera::OnSoften()
{
    const float x = m_pSoftenSlider->GetRelativeValue();
    protectAeraLog(QStringLiteral("CRawModuleProtectAera::OnSoften(): %1").arg(double(x)));
    m_Data.fSoften = x;
    emit SigUpdate(7);
}

// Declining the question leaves the settings alone and sends no update. After a yes the record
// changes first, and the widgets follow with the next UpdateControls.
void CRawModuleProtectAera::OnResetToDefaults()
{
    if (!GUI::SecurityQuery(m_pDialog, tr("Bereichsschutz: Einstellungen zurücksetzen"),
                            tr("Bereichsschutz: Sollen alle Einstellungen auf Standardwerte zurückgesetzt werden?"),
                            tr("Ja"), tr("Nein"), true, true))
        return;
    ResetSettings();
    emit SigUpdate(7);
}

void CRawModuleProtectAera::UpdateControls()
{
    const bool active = m_Data.iType != 0;
    m_pShowButton->setEnabled(active);
    m_pSoftenSlider->SetEnabled(active);
    // Signals stay on: a changed row reports the same type once more, which then matches.
    const int row = GUI::FindComboBoxIndexByData(m_pEffectBox, m_Data.iType);
    if (row >= 0 && row != m_pEffectBox->currentIndex())
        m_pEffectBox->SetCurrentIndex(row, false);
    GUI::SetChecked(m_pShowButton, m_Data.bShow, true);
    m_pSoftenSlider->SetRelativeValue(m_Data.fSoften, true);
    m_pResetButton->setEnabled(!IsAtDefaults());
}

// Writes the no-mask values first and replaces them when a mask is chosen, so nothing from an
// earlier mask lingers in the block. Type 3, show on and softening 0.4 give 3, 1 and 0.4; the same
// switch and softening with type 0 give 0, 0 and 0.05.
void CRawModuleProtectAera::CopyInto(SRawModuleData &data) const
{
    data.values.iProtectEffect = m_Data.iType;
    data.values.iProtectShow = 0;
    data.values.fProtectSoften = kProtectDefaultSoften;
    if (m_Data.iType != 0) {
        data.values.iProtectShow = m_Data.bShow ? 1 : 0;
        data.values.fProtectSoften = m_Data.fSoften;
    }
}
