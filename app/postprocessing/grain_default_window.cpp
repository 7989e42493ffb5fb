/*
 * Asks the user to pick one of two picture buttons and leaves the answer, 0 or 1, in m_iResult.
 * The result is cleared to -1 on construction and again on every show, so -1 after a run means
 * that the window was closed without a pick. Texts, pictures and buttons are matched by the same
 * index.
 */
#include "postprocessing/grain_default_window.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

HDRGrainDefaultWindow::HDRGrainDefaultWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    setWindowTitle(tr("Select a GrainDefault Preset"));
    // Gives a defined answer even if the result is read before the window was ever shown.
    m_iResult = -1;
    // Measured once, so the font sizes stay as chosen here for the life of the window.
    const bool large = MP_UI_GetScreenWidth() >= 3840;

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MainLayout()->addLayout(column);

    m_pQuestionLabel = new QLabel(tr("Welchen GrainDefault-Stil bevorzugen Sie?"), this);
    m_pQuestionLabel->setAlignment(Qt::AlignCenter);
    m_pQuestionLabel->setStyleSheet(large ? QStringLiteral("QLabel { font: bold 24px; }")
                                          : QStringLiteral("QLabel { font: bold 18px; }"));
    column->addWidget(m_pQuestionLabel);
    column->addSpacing(10);

    auto *row = new QHBoxLayout();
    row->setAlignment(Qt::AlignCenter);
    column->addLayout(row);
    // Entry i of both arrays belongs to result i: by the tool tips, 0 is the inactive choice and 1
    // the active one. Swapping entries in one array alone would mislabel the result.
    const QString names[2] = {tr("GrainDefault 1 Name"), tr("GrainDefault 2 Name")};
    const QString toolTips[2] = {tr("Tooltip GrainDefaultButton inaktiv auswählen"),
                                 tr("Tooltip GrainDefaultButton aktiv auswählen")};
    for (int i = 0; i < 2; ++i) {
        auto *styleColumn = new QVBoxLayout();
        row->addLayout(styleColumn);
        m_pNameLabels[i] = new QLabel(names[i], this);
        m_pNameLabels[i]->setAlignment(Qt::AlignCenter);
        m_pNameLabels[i]->setStyleSheet(large ? QStringLiteral("QLabel { font: bold 20px; }")
                                              : QStringLiteral("QLabel { font: bold 15px; }"));
        styleColumn->addWidget(m_pNameLabels[i]);

        auto *button = new GUI::CPushButton(this);
        button->setObjectName(QStringLiteral("graindefault_%1").arg(i));
        button->setFixedSize(504, 384);
        button->setToolTip(QStringLiteral("<H4><p>") + toolTips[i] + QStringLiteral("</p></H4><p></p>"));
        // The picture number is one above the result: button 0 shows "graindefault_01", button 1
        // "graindefault_02".
        button->setIcon(QIcon::fromTheme(QStringLiteral("graindefault_%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        connect(button, &QPushButton::clicked, this, &HDRGrainDefaultWindow::graindefaultButtonClicked);
        styleColumn->addWidget(button, 0, Qt::AlignRight | Qt::AlignBottom);
        m_pStyleButtons[i] = button;
    }
}

void HDRGrainDefaultWindow::graindefaultButtonClicked()
{
    // Compares the signal's sender with both stored buttons; without a match m_iResult keeps its
    // value.
    for (int i = 0; i < 2; ++i)
        if (sender() == m_pStyleButtons[i])
            m_iResult = i;
    close();
}

void HDRGrainDefaultWindow::confirmClicked()
{
    close();
}

void HDRGrainDefaultWindow::done(int r)
{
    // Calls QDialog by name, so anything the info dialog does on closing is skipped, just as
    // showEvent skips its show handling.
    QDialog::done(r);
}

void HDRGrainDefaultWindow::showEvent(QShowEvent *event)
{
    m_iResult = -1;
    QDialog::showEvent(event);
}
