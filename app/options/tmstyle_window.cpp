/*
 * Builds a dialog of named picture buttons and records which one was pressed. Each show resets
 * m_iSelectedStyle to -1, a press stores the button's index and closes the window, and the index
 * stays readable until the next show. The index alone carries the choice, because the slots end in
 * a plain close() and not in accept().
 */
#include "options/tmstyle_window.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"

#include "core/engine_state.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

// The strings are only marked for translation here. The constructor looks them up under the same
// context, "HDRTMStyleWindow", and a different context there would leave the names untranslated.
constexpr const char *kTMStyleNames[HDRTMStyleWindow::kPresetCount] = {
    QT_TRANSLATE_NOOP("HDRTMStyleWindow", "TMStyle 1 Name"), QT_TRANSLATE_NOOP("HDRTMStyleWindow", "TMStyle 2 Name"),
    QT_TRANSLATE_NOOP("HDRTMStyleWindow", "TMStyle 3 Name"), QT_TRANSLATE_NOOP("HDRTMStyleWindow", "TMStyle 4 Name"),
    QT_TRANSLATE_NOOP("HDRTMStyleWindow", "TMStyle 5 Name"),
};

} // namespace

HDRTMStyleWindow::HDRTMStyleWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    setWindowTitle(tr("Select a TMStyle Preset"));
    const bool large = MP_UI_GetScreenWidth() >= 3840;

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    m_pHeadline = new QLabel(tr("Welchen HDR-Stil bevorzugen Sie?"), this);
    m_pHeadline->setObjectName(QStringLiteral("tmstyleHeadline"));
    m_pHeadline->setAlignment(Qt::AlignCenter);
    m_pHeadline->setStyleSheet(large ? QStringLiteral("QLabel { font: bold 24px; }")
                                     : QStringLiteral("QLabel { font: bold 16px; }"));
    column->addWidget(m_pHeadline);
    column->addSpacing(10);

    // Rows of three: presets 1 to 3, then 4 and 5.
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < kPresetCount; ++i) {
        // True for i = 0 and i = 3, so row is set before its first use.
        if (i % 3 == 0) {
            row = new QHBoxLayout();
            row->setAlignment(Qt::AlignHCenter);
            column->addLayout(row);
        }
        auto *preset = new QVBoxLayout();
        m_apNames[size_t(i)] = new QLabel(QCoreApplication::translate("HDRTMStyleWindow", kTMStyleNames[i]), this);
        m_apNames[size_t(i)]->setAlignment(Qt::AlignCenter);
        m_apNames[size_t(i)]->setStyleSheet(large ? QStringLiteral("QLabel { font: bold 20px; }")
                                                  : QStringLiteral("QLabel { font: bold 14px; }"));
        auto *button = new GUI::CPushButton(this);
        button->setObjectName(QStringLiteral("tmstyleButton%1").arg(i + 1));
        button->setFixedSize(370, 250);
        button->setToolTip(GUI::ToolTipHtml(tr("Tooltip TMStyleButtonPreset auswählen")));
        // Icon numbers start at 1 and are padded to two digits: i = 0 gives "TMStyle01", while the
        // object name is "tmstyleButton1".
        button->setIcon(QIcon::fromTheme(QStringLiteral("TMStyle%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        connect(button, &QPushButton::clicked, this, &HDRTMStyleWindow::tmstyleButtonClicked);
        m_apButtons[size_t(i)] = button;
        preset->addWidget(m_apNames[size_t(i)]);
        preset->addWidget(button, 0, Qt::AlignRight | Qt::AlignBottom);
        row->addLayout(preset);
    }
}

void HDRTMStyleWindow::showEvent(QShowEvent *event)
{
    m_iSelectedStyle = -1;
    // Not the info dialog's show handling: no info panel, no centring.
    QDialog::showEvent(event);
}

// All the buttons share this slot, so sender() is compared with the stored pointers. Called
// directly rather than by a signal, it matches no button and only closes the window.
void HDRTMStyleWindow::tmstyleButtonClicked()
{
    for (int i = 0; i < kPresetCount; ++i) {
        if (sender() == m_apButtons[size_t(i)])
            m_iSelectedStyle = i;
    }
    close();
}

void HDRTMStyleWindow::confirmClicked()
{
    close();
}

// Goes straight to QDialog, as showEvent does, so both ends of a showing bypass the info dialog.
void HDRTMStyleWindow::done(int r)
{
    QDialog::done(r);
}
