/*
 * Builds the grid once in the constructor from one running number, which gives a button its object
 * name, its icon and the value its release hands to OnItem. OnItem keeps that number and accepts;
 * OnClose rejects and leaves an earlier choice as it was.
 */
#include "selectivepainter/gradient_dialog.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

#include <cstdio>

namespace
{

constexpr int kGradientDialogColumns = 8;
constexpr int kGradientDialogButtonSide = 92; // not scaled with the screen
constexpr int kGradientDialogPictureSide = 80; // the pictures' own size

} // namespace

CGradientDialog::CGradientDialog(QWidget *parent) : GUI::CDialog(parent)
{
    // CustomizeWindowHint switches off the default title bar hints, so the title and the close
    // button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(tr("Selective Painter Gradient Window"));
    auto *layout = new QVBoxLayout(this);

    // Whole rows only: 56 / 8 gives 7. A count that is no multiple of 8 would lose its last,
    // partial row.
    for (int row = 0; row < eGradientCount / kGradientDialogColumns; ++row) {
        auto *rowLayout = new QHBoxLayout();
        for (int column = 0; column < kGradientDialogColumns; ++column) {
            // Counts from 1: row 2, column 3 gives 2 * 8 + 3 + 1 = 20.
            const int gradient = row * kGradientDialogColumns + column + 1;
            // Padded to two digits, so 1 gives Gradient01. The same string is looked up in the
            // icon theme, so the theme's names must keep this form.
            const QString name = QStringLiteral("Gradient%1").arg(gradient, 2, 10, QLatin1Char('0'));
            auto *button = new GUI::CPushButton(this, false);
            button->setObjectName(name);
            button->setFixedSize(kGradientDialogButtonSide, kGradientDialogButtonSide);
            // The gradient's picture fills the button but for its frame.
            button->setIconSize(QSize(kGradientDialogPictureSide, kGradientDialogPictureSide));
            button->setIcon(QIcon::fromTheme(name));
            // Released, not clicked: a press that ends beside the button still takes it.
            connect(button, &QPushButton::released, this, [this, gradient] { OnItem(gradient); });
            rowLayout->addWidget(button);
        }
        layout->addLayout(rowLayout);
    }

    layout->addSpacing(GUI::ScaledSize(34, 1.0f) / 2);
    auto *closeRow = new QHBoxLayout();
    auto *closeButton = new QPushButton(tr("Schließen"), this);
    closeButton->setObjectName(QStringLiteral("GradientDialogClose"));
    // The factor is applied after scaling and the result truncated: a scaled 76 gives a width of
    // 190.
    closeButton->setFixedSize(int(float(GUI::ScaledSize(76, 1.0f)) * 2.5f), GUI::ScaledSize(34, 1.0f));
    closeButton->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Gradient Window Close")));
    connect(closeButton, &QPushButton::clicked, this, &CGradientDialog::OnClose);
    closeRow->addWidget(closeButton, 0, Qt::AlignRight);
    layout->addLayout(closeRow);
}

void CGradientDialog::OnClose()
{
    std::printf("CGradientDialog::OnClose(): \n");
    std::fflush(stdout);
    reject();
}

void CGradientDialog::OnItem(int iGradient)
{
    std::printf("CGradientDialog::OnItem(): %d\n", iGradient);
    std::fflush(stdout);
    // Stored before accept(), whose signals may run a caller's handler at once; that handler must
    // already read the new number.
    m_iChosenGradient = iGradient;
    accept();
}
