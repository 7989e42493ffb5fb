// The sequence player's bars: above the picture the cross-fade switch and the weight,
// at the bottom the defaults and close buttons.

#include "views/sequence_player.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

#include <cstdio>

// Builds the bar and connects its two controls to its own slots, which write into the player's
// settings and then signal the change. The player connects those signals after this constructor
// returns, so nothing here reaches it yet.
CSePlTopControls::CSePlTopControls(CSequencePlayer *player) : GUI::CGlobalSectionFrame(player), m_pPlayer(player)
{
    const int unit = GUI::ScaledSize(34, 1.0f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->addStretch(1);

    m_pBlendToggle = new GUI::CPushButton(this, false);
    m_pBlendToggle->setObjectName(QStringLiteral("blendToggle"));
    m_pBlendToggle->setCheckable(true);
    // Starts off although the cross-fade is on by default. The player's first UpdateControls
    // switches it on, which runs the slot once and so has picture and film strip brought up to
    // date.
    m_pBlendToggle->setChecked(false);
    m_pBlendToggle->setIcon(QIcon::fromTheme(QStringLiteral("SequenceEnableBlend")));
    m_pBlendToggle->setFixedSize(unit, unit);
    m_pBlendToggle->setToolTip(GUI::ToolTipHtml(tr("tooltip Sequence Player Window Enable Image Blend")));
    connect(m_pBlendToggle, &QPushButton::toggled, this, &CSePlTopControls::OnEnableImageBlend);
    row->addWidget(m_pBlendToggle);
    row->addSpacing(unit);

    m_pWeightSlider = new GUI::CSlider(this, tr("Gewichtung"), QStringLiteral("-"), QStringLiteral("+"));
    m_pWeightSlider->setObjectName(QStringLiteral("weightSlider"));
    m_pWeightSlider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #dfdfdf"));
    m_pWeightSlider->setFixedWidth(8 * unit);
    // The same 0.75 stands in the settings' initial weight, in IsDefault and in OnDefault; change
    // all four together.
    m_pWeightSlider->SetDefaultValueRel(0.75f);
    m_pWeightSlider->SetTracking(true);
    m_pWeightSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Sequence Player Window Weight Blend")));
    connect(m_pWeightSlider, &GUI::CSlider::SigValueChanged, this, &CSePlTopControls::OnWeightBlendUpdated);
    row->addWidget(m_pWeightSlider);
    row->addStretch(1);
}

void CSePlTopControls::OnEnableImageBlend(bool bState)
{
    std::printf("CSePlTopControls::OnEnableImageBlend:%d\n", bState ? 1 : 0);
    std::fflush(stdout);
    // Stored before the signals go out, because the player's refresh reads the settings and
    // UpdateControls sets this switch from them.
    m_pPlayer->Settings().m_bBlend = bState;
    emit SigUpdate(true);
    // The film strip is built again with or without the cross-fade.
    emit SigUpdateTimeline();
}

void CSePlTopControls::OnWeightBlendUpdated()
{
    std::printf("CSePlTopControls::OnWeightBlendUpdated\n");
    std::fflush(stdout);
    // Unlike the cross-fade switch, the weight does not ask for the film strip to be rebuilt.
    m_pPlayer->Settings().m_fWeight = m_pWeightSlider->GetRelativeValue();
    // True makes the player update its controls too, which enables or disables the defaults
    // button.
    emit SigUpdate(true);
}

CSePlBottomControls::CSePlBottomControls(CSequencePlayer *player) : GUI::CGlobalSectionFrame(player), m_pPlayer(player)
{
    const int unit = GUI::ScaledSize(34, 1.0f);
    // Shared by both buttons, so they stay equally large at the two ends of the row.
    const QSize buttonSize(int(float(GUI::ScaledSize(76, 1.0f)) * 2.5f), unit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);

    m_pDefaultsButton = new GUI::CPushButton(this, false);
    m_pDefaultsButton->setObjectName(QStringLiteral("defaultsButton"));
    m_pDefaultsButton->setIcon(QIcon::fromTheme(QStringLiteral("SetDefault")));
    m_pDefaultsButton->setFixedSize(buttonSize);
    m_pDefaultsButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Sequence Player Window Defaults")));
    // Both buttons connect straight to the player's slots, so this bar needs no signals of its
    // own.
    connect(m_pDefaultsButton, &QPushButton::clicked, m_pPlayer, &CSequencePlayer::OnDefault);
    row->addWidget(m_pDefaultsButton, 0, Qt::AlignLeft);

    m_pCloseButton = new QPushButton(tr("Schließen"), this);
    m_pCloseButton->setObjectName(QStringLiteral("closeButton"));
    m_pCloseButton->setFixedSize(buttonSize);
    m_pCloseButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Sequence Player Window Close")));
    // OnFinish accepts the dialog, so closing by this button gives the accepted result.
    connect(m_pCloseButton, &QPushButton::clicked, m_pPlayer, &CSequencePlayer::OnFinish);
    row->addWidget(m_pCloseButton, 0, Qt::AlignRight);
}
