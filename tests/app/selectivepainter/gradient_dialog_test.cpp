// The gradient picker offscreen: which gradient number each button position gives, that
// dragging off a pressed button still takes it, and that closing keeps the last choice.

#include "selectivepainter/gradient_dialog.h"

#include "../foundation/fake_main_window.h"
#include "../foundation/modal_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace gradient_dialog_test
{

class GradientDialog : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override
    {
        // The log holds the failures' messages too.
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(log.c_str(), stdout);
    }

    // The gradient buttons in reading order, by where they sit in the dialog.
    static std::vector<QPushButton *> GradientButtons(QWidget *dialog)
    {
        std::vector<QPushButton *> buttons;
        for (auto *button : dialog->findChildren<QPushButton *>())
            if (button->objectName() != QStringLiteral("GradientDialogClose"))
                buttons.push_back(button);
        std::sort(buttons.begin(), buttons.end(), [dialog](QPushButton *a, QPushButton *b) {
            const QPoint pa = a->mapTo(dialog, QPoint(0, 0)), pb = b->mapTo(dialog, QPoint(0, 0));
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return buttons;
    }

    // Runs the dialog; action acts on it while it is open.
    GUI::CDialog::EResult Run(const std::function<void(CGradientDialog &)> &action)
    {
        const auto act = qm_test::WhenModalShows([&](QWidget *) { action(m_Dialog); });
        return m_Dialog.Show();
    }

    CGradientDialog m_Dialog;
};

TEST_F(GradientDialog, ButtonsAreNumberedRowByRowFromTheTopLeft)
{
    EXPECT_EQ(m_Dialog.GetChosenGradient(), -1);
    const struct {
        int row, column, gradient;
    } cases[] = {{0, 0, 1}, {2, 7, 24}, {6, 0, 49}, {6, 7, 56}};
    for (const auto &c : cases) {
        const auto result = Run([&](CGradientDialog &dialog) {
            const auto buttons = GradientButtons(&dialog);
            ASSERT_EQ(buttons.size(), 56u);
            QPushButton *button = buttons[size_t(c.row * 8 + c.column)];
            EXPECT_EQ(button->size(), QSize(92, 92));
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(result, GUI::CDialog::eACCEPTED);
        EXPECT_EQ(m_Dialog.GetChosenGradient(), c.gradient) << c.row << ", " << c.column;
    }
}

TEST_F(GradientDialog, DraggingOffAPressedButtonStillTakesItsGradient)
{
    const auto result = Run([](CGradientDialog &dialog) {
        QPushButton *button = GradientButtons(&dialog)[4];
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(46, 46));
        ASSERT_TRUE(button->isDown());
        // Dragged off the button with the button held: Qt reports it released, and no
        // click ever comes.
        QMouseEvent drag(QEvent::MouseMove, QPointF(-30, 46), button->mapToGlobal(QPointF(-30, 46)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &drag);
    });
    EXPECT_EQ(result, GUI::CDialog::eACCEPTED);
    EXPECT_EQ(m_Dialog.GetChosenGradient(), 5);
}

TEST_F(GradientDialog, ClosingKeepsTheLastChoiceAndReportsNoAcceptance)
{
    ASSERT_EQ(Run([](CGradientDialog &dialog) { QTest::mouseClick(GradientButtons(&dialog)[23], Qt::LeftButton); }),
              GUI::CDialog::eACCEPTED);
    ASSERT_EQ(m_Dialog.GetChosenGradient(), 24);

    // The close button and the title bar's close both end the dialog without a choice.
    EXPECT_EQ(Run([](CGradientDialog &dialog) {
                  auto *close = dialog.findChild<QPushButton *>(QStringLiteral("GradientDialogClose"));
                  ASSERT_NE(close, nullptr);
                  QTest::mouseClick(close, Qt::LeftButton);
              }),
              GUI::CDialog::eREJECTED);
    EXPECT_EQ(Run([](CGradientDialog &dialog) { dialog.close(); }), GUI::CDialog::eREJECTED);
    EXPECT_EQ(m_Dialog.GetChosenGradient(), 24);
}

} // namespace gradient_dialog_test
