// The web animation area: title, author and JPEG quality of a web animation of the
// current result, exported through the main window. The area is built hidden and no
// editing mode shows it; the exports are reached from the main window's own commands.

#include "postprocessing/post_processing_dock.h"

#include "foundation/main_window_hooks.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

// The edits and the slider are needed even though the area stays hidden, because both export slots
// read title, author and quality from them.
void HDRPostProcessingDockWidget::InitializeWebAnimArea()
{
    const bool large = IsLargeScreen();
    const int extra = ExtraWidth();
    m_pWebAnimGroupBox = new QGroupBox(tr("Web-Animationen"), this);
    m_pWebAnimGroupBox->setObjectName(QStringLiteral("m_pWebAnimGroupBox"));
    m_pWebAnimGroupBox->setToolTip(ToolTipText(tr("tooltip Web-Animationen")));
    AddAreaBox(m_pWebAnimGroupBox);
    // Equal minimum and maximum fix the width, with the extra width of the dock added to both.
    m_pWebAnimGroupBox->setMinimumWidth(254 + extra);
    m_pWebAnimGroupBox->setMaximumWidth(254 + extra);
    auto *layout = new QVBoxLayout(m_pWebAnimGroupBox);

    // Adds one row of caption and edit field to the area and returns the edit, so the caller can
    // keep it in its member.
    const auto addTextRow = [&](const QString &caption, const QString &tooltip, const char *name) {
        auto *row = new QHBoxLayout();
        layout->addLayout(row);
        auto *label = new QLabel(caption, m_pWebAnimGroupBox);
        // Integer division: an extra width of 0 gives a label of 50 pixels, one of 90 gives 80,
        // and the edit takes the rest of the row.
        label->setFixedWidth(extra / 3 + 50);
        row->addWidget(label);
        auto *edit = new GUI::CLineEdit(GUI::CLineEdit::eClearButton, QString(), m_pWebAnimGroupBox);
        edit->setObjectName(QLatin1String(name));
        edit->setToolTip(ToolTipText(tooltip));
        edit->setFixedHeight(large ? 32 : 22);
        row->addWidget(edit);
        return edit;
    };
    m_pWebAnimTitleEdit = addTextRow(tr("Titel:"), tr("Tooltip WebAnim Title"), "m_pWebAnimTitleEdit");
    m_pWebAnimAuthorEdit = addTextRow(tr("Autor:"), tr("Tooltip WebAnim Autor"), "m_pWebAnimAuthorEdit");

    auto *separator = new QWidget(m_pWebAnimGroupBox);
    separator->setFixedHeight(1);
    separator->setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral("border: 1px solid #STYLE_BORDERCOLOR+1;")));
    layout->addWidget(separator);

    m_pWebAnimQualitySlider =
        new HDRSlider(m_pWebAnimGroupBox, tr("Jpg-Qualität"), tr("gering"), tr("hoch"), QStringLiteral("%"), 10, 100,
                      10, 1, false,
                      QStringLiteral("stop:0 #af3f3f, stop:0.25 #af3f3f, stop:0.35 #afaf3f, stop:0.65 #afaf3f, "
                                     "stop:0.75 #3faf3f, stop:1 #3faf3f"),
                      false, 1);
    m_pWebAnimQualitySlider->setObjectName(QStringLiteral("m_pWebAnimQualitySlider"));
    m_pWebAnimQualitySlider->setToolTip(ToolTipText(tr("tooltip Jpg-Qualität")));
    // 0.778 of 10..100 is the value 80.
    m_pWebAnimQualitySlider->SetDefaultValueRel(0.778f);
    // Setting the default above does not stand in for a present value; this moves the slider
    // there.
    m_pWebAnimQualitySlider->ResetToDefault();
    layout->addWidget(m_pWebAnimQualitySlider);

    auto *save = NewIconButton("AnimWeb", tr("tooltip Web-Animation speichern"));
    save->setObjectName(QStringLiteral("m_pWebAnimSaveButton"));
    save->setText(QStringLiteral("  ") + tr("Web-Animation speichern"));
    save->setFixedHeight(large ? 40 : 32);
    connect(save, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::webAnimSaveButtonClicked);
    layout->addWidget(save);

    m_pWebAnimGroupBox->hide();
}

// Turns the relative position back into the slider's percentage, 10 at the left end and 100 at the
// right.
int HDRPostProcessingDockWidget::WebAnimQuality() const
{
    // The conversion to int cuts off the fraction. The default 0.778 gives 80.02 and so 80,
    // whereas 0.777 would give 79.93 and so 79. The clamp acts only on positions outside 0..1,
    // such as -0.2, which gives -8 and becomes 1.
    return int(std::clamp(m_pWebAnimQualitySlider->GetRelativeValue() * 90.0f + 10.0f, 1.0f, 100.0f));
}

void HDRPostProcessingDockWidget::webAnimSaveButtonClicked()
{
    ReportUsageEvent("0460_WebAnimAsHtml");
    // Author comes before title in the call, the reverse of the order on screen. Without a main
    // window the event is reported but nothing is saved.
    if (g_MainWindowHooks)
        g_MainWindowHooks->SaveWebAnimation(WebAnimQuality(), m_pWebAnimAuthorEdit->text(), m_pWebAnimTitleEdit->text());
}

// The movie counterpart of webAnimSaveButtonClicked, with the same quality, author and title. The
// button built in this area is connected to the other slot.
void HDRPostProcessingDockWidget::webAnimVideoSaveButtonClicked()
{
    ReportUsageEvent("0461_WebAnimAsMov");
    if (g_MainWindowHooks)
        g_MainWindowHooks->SaveAnimationMovie(WebAnimQuality(), m_pWebAnimAuthorEdit->text(),
                                              m_pWebAnimTitleEdit->text());
}
