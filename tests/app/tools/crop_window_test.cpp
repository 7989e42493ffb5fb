// The crop window offscreen over a small picture: the selection label's handles, drags
// with and without a fixed aspect or a centred crop, keyboard moves, and the record the
// window hands back in its two modes.

#include "tools/crop_window.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "crop_test_support.h"
#include "support/quietly.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "foundation/main_window_hooks.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/shortcut_manager.h"
#include "model/exposure_series.h"
#include "tools/crop_controls.h"
#include "tools/crop_label.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include <memory>
#include <vector>

namespace crop_window_test {

// The main window's current picture: a gradient of the given size.
class CropWindowFakeImage : public IMainWindowHooks
{
public:
    CropWindowFakeImage(int width, int height)
        : m_iWidth(width), m_iHeight(height), m_Pixels(qm_test::gradientImage(width, height))
    {
        g_MainWindowHooks = this;
    }
    ~CropWindowFakeImage() override { g_MainWindowHooks = nullptr; }
    QWidget *MainWindowWidget() override { return nullptr; }
    QAction *InfoAction() override { return nullptr; }
    uint16_t *GetCurrentImage(int *width, int *height) const override
    {
        *width = m_iWidth;
        *height = m_iHeight;
        return const_cast<uint16_t *>(m_Pixels.data());
    }

private:
    int m_iWidth;
    int m_iHeight;
    std::vector<uint16_t> m_Pixels;
};

class CropWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::Quietly([] { MP_UI_Init("", 2, 1440, 900); });
        m_Window = qm_test::Quietly([] { return std::make_unique<CCropWindow>(nullptr); });
    }

    CCropLabel::CSelection &Selection() const { return *m_Window->Label()->Selection(); }
    std::vector<int> Bounds() const
    {
        const Helper::CBoundedRect &b = Selection().m_rectBounds;
        return {b.Left(), b.Top(), b.Right(), b.Bottom()};
    }
    // Shown without the dialog's own event loop, so that a test acts between the steps.
    // The window opens on the image's own ratio; the tests of free selections choose the
    // free one first.
    void Open(bool freeAspect = true)
    {
        m_Window->show();
        QApplication::processEvents();
        if (freeAspect)
            m_Window->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"))->setCurrentIndex(0);
        m_Window->OnUpdate(CCropWindow::eUPDATE_CONTROLS);
    }

    CropWindowFakeImage m_Image{400, 300};
    std::unique_ptr<CCropWindow> m_Window;
};

TEST_F(CropWindow, SizesFollowTheScreen)
{
    // The handle unit follows the default screen's width, at least 3.
    EXPECT_GE(m_Window->HandleSize(), 3);
    EXPECT_EQ(m_Window->objectName(), QStringLiteral("crop_window"));
    EXPECT_EQ(m_Window->width(), int(float(QGuiApplication::primaryScreen()->geometry().width()) * 0.8f));
}

TEST_F(CropWindow, EdgesFollowTheMouseInsideTheBounds)
{
    Open();
    const int u = m_Window->HandleSize(), minimum = 12 * u + 4;
    ASSERT_TRUE(Selection().m_bEnabled);
    const std::vector<int> bounds = Bounds();
    ASSERT_GT(bounds[2] - bounds[0], 2 * minimum);
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()), bounds) << "the whole image at first";
    EXPECT_FALSE(Selection().HasCrop());
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(Selection().m_apHandles[size_t(i)]->m_bVisible) << i;

    // The left edge 10 pixels in; the right edge far beyond the bounds stops at them.
    qm_test::CropDragHandle(m_Window.get(), 6, QPoint(10, 0));
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()),
              std::vector<int>({bounds[0] + 10, bounds[1], bounds[2], bounds[3]}));
    EXPECT_TRUE(Selection().HasCrop());
    qm_test::CropDragHandle(m_Window.get(), 7, QPoint(500, 0));
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get())[2], bounds[2]);

    // A corner moves two edges; no edge comes nearer than the minimum to its opposite.
    qm_test::CropDragHandle(m_Window.get(), 2, QPoint(-20, -30));
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()),
              std::vector<int>({bounds[0] + 10, bounds[1], bounds[2] - 20, bounds[3] - 30}));
    qm_test::CropDragHandle(m_Window.get(), 6, QPoint(2000, 0));
    const std::vector<int> squeezed = qm_test::CropSelectionEdges(m_Window.get());
    EXPECT_EQ(squeezed[2] - squeezed[0], minimum);

    // The whole selection moves and stops at the image edge without shrinking.
    qm_test::CropDragHandle(m_Window.get(), 8, QPoint(-2000, 0), QPoint(1, 1));
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()),
              std::vector<int>({bounds[0], bounds[1], bounds[0] + minimum, bounds[3] - 30}));

    // A double click inside the selection starts again from the whole image.
    const QPoint inside = Selection().m_apHandles[8]->m_ptPosition;
    QTest::mouseDClick(m_Window->Label(), Qt::LeftButton, Qt::NoModifier, inside);
    m_Window->OnUpdate(0);
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()), bounds);
}

TEST_F(CropWindow, CentredCropMirrorsTheDraggedEdge)
{
    Open();
    m_Window->findChild<QAbstractButton *>(QStringLiteral("CropCenterCrop"))->click();
    EXPECT_TRUE(m_Window->CropData().bCenterCrop);
    const std::vector<int> before = qm_test::CropSelectionEdges(m_Window.get());
    qm_test::CropDragHandle(m_Window.get(), 6, QPoint(10, 0));
    const int cx = (before[0] + before[2]) / 2;
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()),
              std::vector<int>({before[0] + 10, before[1], 2 * cx - before[0] - 10, before[3]}));
}

TEST_F(CropWindow, FixedAspectFitsTheSelectionAndHidesTheCorners)
{
    Open();
    auto *combo = m_Window->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"));
    ASSERT_NE(combo, nullptr);
    // 72 entries and eight separators; each entry carries its id.
    EXPECT_EQ(combo->count(), 80);
    const int square = combo->findData(QVariant::fromValue(CAspectRatio::eMEDIUM_CLASSIC));
    ASSERT_GE(square, 0);
    combo->setCurrentIndex(square);
    EXPECT_EQ(m_Window->CropData().aspectRatio.eRatio, CAspectRatio::eMEDIUM_CLASSIC);
    EXPECT_EQ(m_Window->CropData().fAspect, 1.0f);
    std::vector<int> fitted = qm_test::CropSelectionEdges(m_Window.get());
    EXPECT_EQ(fitted[2] - fitted[0], fitted[3] - fitted[1]) << "square";
    EXPECT_EQ(Bounds()[1], fitted[1]);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Selection().m_apHandles[size_t(i)]->m_bVisible) << i;
    EXPECT_TRUE(Selection().HasCrop()) << "narrower than the image";

    // The corner handles are gone: at a corner the pointer grabs the whole selection,
    // which stops at the top of the image.
    qm_test::CropDragHandle(m_Window.get(), 2, QPoint(-30, -30));
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()),
              std::vector<int>({fitted[0] - 30, fitted[1], fitted[2] - 30, fitted[3]}));
    // An edge keeps the square about the centre, at every move: a fast drag of a single
    // move ends square too.
    qm_test::CropDragHandle(m_Window.get(), 5, QPoint(0, -40));
    const std::vector<int> smaller = qm_test::CropSelectionEdges(m_Window.get());
    EXPECT_LT(smaller[3], fitted[3]);
    EXPECT_NEAR(smaller[2] - smaller[0], smaller[3] - smaller[1], 1);
    EXPECT_EQ(smaller[0] + smaller[2], fitted[0] + fitted[2] - 60) << "about the same centre";

    // The image's own ratio: the initial selection is the whole image and no crop.
    const int own = combo->findData(QVariant::fromValue(CAspectRatio::eFREE_AB_FIXED));
    combo->setCurrentIndex(own);
    EXPECT_NEAR(m_Window->CropData().fAspect, 400.0f / 300.0f, 1e-6f);
    EXPECT_FALSE(Selection().HasCrop());
}

TEST_F(CropWindow, TypedAspectValuesKeepTheOtherSideWithinTheSelectionLimits)
{
    Open();
    auto *combo = m_Window->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"));
    auto *valueA = m_Window->findChild<QDoubleSpinBox *>(QStringLiteral("CropAspectValueA"));
    auto *valueB = m_Window->findChild<QDoubleSpinBox *>(QStringLiteral("CropAspectValueB"));
    ASSERT_NE(valueA, nullptr);
    ASSERT_NE(valueB, nullptr);
    // The free ratio and the image's own ratio cannot be typed.
    for (CAspectRatio::ERatios id : {CAspectRatio::eFREE, CAspectRatio::eFREE_AB_FIXED}) {
        qm_test::Quietly([&] { combo->setCurrentIndex(combo->findData(QVariant::fromValue(id))); });
        EXPECT_FALSE(valueA->isEnabled()) << id;
        EXPECT_EQ(valueB->text(), QStringLiteral("----")) << id;
    }
    const int square = combo->findData(QVariant::fromValue(CAspectRatio::eMEDIUM_CLASSIC));
    qm_test::Quietly([&] { combo->setCurrentIndex(square); });
    ASSERT_TRUE(valueA->isEnabled());
    EXPECT_EQ(valueA->value(), double(m_Window->CropData().aspectRatio.fA));
    EXPECT_EQ(valueB->value(), double(m_Window->CropData().aspectRatio.fB));

    // Typing B = 2.01 with A = 50 pulls A down to B x the widest ratio; the list shows
    // the user entry while the record keeps the chosen id.
    CCropLabel::CSelection &selection = Selection();
    selection.m_fMinAspect = 0.1f;
    selection.m_fMaxAspect = 10.0f;
    {
        const QSignalBlocker blockA(valueA), blockB(valueB);
        valueA->setValue(50.0);
        valueB->setValue(2.0);
    }
    qm_test::Quietly([&] {
        QTest::keyClick(valueB, Qt::Key_End);
        QTest::keyClick(valueB, Qt::Key_Backspace);
        QTest::keyClick(valueB, Qt::Key_1);
    });
    EXPECT_EQ(valueB->value(), 2.01);
    EXPECT_EQ(m_Window->CropData().aspectRatio.fB, 2.01f);
    EXPECT_EQ(m_Window->CropData().aspectRatio.fA, 20.1f) << "A clamped to B x 10";
    EXPECT_DOUBLE_EQ(valueA->value(), 20.1);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(m_Window->CropData().aspectRatio.eRatio, CAspectRatio::eMEDIUM_CLASSIC);
    EXPECT_FLOAT_EQ(m_Window->CropData().fAspect, 10.0f);

    // Without valid limits a typed value changes nothing.
    selection.m_fMinAspect = 0.0f;
    qm_test::Quietly([&] { QTest::keyClick(valueB, Qt::Key_Backspace); QTest::keyClick(valueB, Qt::Key_5); });
    EXPECT_EQ(m_Window->CropData().aspectRatio.fB, 2.01f);
}

TEST_F(CropWindow, KeyboardMovesBy1_5And10Pixels)
{
    QDir().mkpath(QStringLiteral("settings"));
    QFile file(QStringLiteral("settings/shortcuts.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[CropWindow]\nmoveLeft=Qt::Key_Left\nmoveRight=Qt::Key_Right\nmoveUp=Qt::Key_Up\n");
    file.close();
    CShortcutManager manager(QStringLiteral("settings/shortcuts.ini"));
    m_Window->SetUpShortcuts(manager);
    // Three variants of three configured actions; "moveDown" has no key and is skipped.
    const QList<QShortcut *> shortcuts = m_Window->Label()->findChildren<QShortcut *>();
    ASSERT_EQ(shortcuts.size(), 9);
    for (QShortcut *shortcut : shortcuts)
        EXPECT_FALSE(shortcut->autoRepeat());

    Open();
    qm_test::CropDragHandle(m_Window.get(), 6, QPoint(40, 0));
    qm_test::CropDragHandle(m_Window.get(), 4, QPoint(0, 40));
    const std::vector<int> start = qm_test::CropSelectionEdges(m_Window.get());
    const auto press = [&](const QKeySequence &key) {
        for (QShortcut *shortcut : shortcuts)
            if (shortcut->key() == key)
                emit shortcut->activated();
    };
    press(QKeySequence(Qt::Key_Left));
    press(QKeySequence(Qt::SHIFT | Qt::Key_Left));
    press(QKeySequence(Qt::CTRL | Qt::Key_Up));
    EXPECT_EQ(qm_test::CropSelectionEdges(m_Window.get()),
              std::vector<int>({start[0] - 6, start[1] - 10, start[2] - 6, start[3] - 10}));
    // Against the image edge the selection stops without shrinking.
    for (int i = 0; i < 10; ++i)
        press(QKeySequence(Qt::CTRL | Qt::Key_Left));
    const std::vector<int> atEdge = qm_test::CropSelectionEdges(m_Window.get());
    EXPECT_EQ(atEdge[0], Bounds()[0]);
    EXPECT_EQ(atEdge[2] - atEdge[0], start[2] - start[0]);
}

TEST_F(CropWindow, ShowHandsBackTheSelectionAndInResultModeTheCaption)
{
    const auto edit = qm_test::WhenModalShows([&](QWidget *modal) {
        ASSERT_EQ(modal, m_Window.get());
        // Away from the image's own ratio, which the window opens on.
        modal->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"))->setCurrentIndex(0);
        qm_test::CropDragHandle(m_Window.get(), 6, QPoint((Bounds()[2] - Bounds()[0]) / 2, 0));
        auto *text = modal->findChild<QLineEdit *>(QStringLiteral("CropSubtitleEdit"));
        ASSERT_TRUE(text && text->isVisible());
        QTest::keyClicks(text, QStringLiteral("Hafen"));
        modal->findChild<QAbstractButton *>(QStringLiteral("CropTextTop"))->click();
        // Return neither accepts nor closes the window.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_TRUE(modal->isVisible());
        QAbstractButton *save = modal->findChild<QAbstractButton *>(QStringLiteral("CropSaveButton"));
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        save->click();
    });
    const SCropWindowResult saved = m_Window->Show(CCropWindow::eModeSave);
    ASSERT_FALSE(saved.bCancelled);
    EXPECT_TRUE(saved.cropData.bCropUsed);
    EXPECT_NEAR(saved.cropData.rectCrop.Left(), 0.5f, 0.01f);
    EXPECT_EQ(saved.cropData.rectCrop.Right(), 1.0f);
    EXPECT_EQ(saved.cropData.strText, QStringLiteral("Hafen"));
    EXPECT_FALSE(saved.cropData.bTextBottom);
    EXPECT_EQ(saved.cropData.iTargetWidth, -1) << "a plain accept carries no scale";
    EXPECT_EQ(m_Window->CropData().strText, QStringLiteral("Hafen")) << "kept for the next showing";

    // Mode 1: the caption bar is hidden and the caption is not handed back; "Übernehmen"
    // waits for a real crop.
    const auto apply = qm_test::WhenModalShows([&](QWidget *modal) {
        EXPECT_FALSE(modal->findChild<QLineEdit *>(QStringLiteral("CropSubtitleEdit"))->isVisible());
        EXPECT_NEAR(Selection().GetRelativeSelection().Left(), 0.5f, 0.01f) << "the last selection again";
        QAbstractButton *accept = modal->findChild<QAbstractButton *>(QStringLiteral("CropApplyButton"));
        ASSERT_TRUE(accept->isVisible());
        EXPECT_TRUE(accept->isEnabled());
        QTest::mouseDClick(m_Window->Label(), Qt::LeftButton, Qt::NoModifier, Selection().m_apHandles[8]->m_ptPosition);
        m_Window->OnUpdate(CCropWindow::eUPDATE_CONTROLS);
        EXPECT_FALSE(accept->isEnabled()) << "the whole image is no crop";
        qm_test::CropDragHandle(m_Window.get(), 4, QPoint(0, 20));
        m_Window->OnUpdate(CCropWindow::eUPDATE_CONTROLS);
        accept->click();
    });
    const SCropWindowResult applied = m_Window->Show(CCropWindow::eModeCrop);
    ASSERT_FALSE(applied.bCancelled);
    EXPECT_GT(applied.cropData.rectCrop.Top(), 0.0f);
    EXPECT_EQ(applied.cropData.rectCrop.Left(), 0.0f);
    EXPECT_TRUE(applied.cropData.strText.isEmpty());
    EXPECT_TRUE(applied.cropData.bTextBottom);

    // Cancelled: a reset record; the edits stay in the window.
    const auto cancel = qm_test::WhenModalShows([](QWidget *modal) {
        modal->findChild<QAbstractButton *>(QStringLiteral("CropCancelButton"))->click();
    });
    const SCropWindowResult cancelled = m_Window->Show(CCropWindow::eModeSave);
    EXPECT_TRUE(cancelled.bCancelled);
    EXPECT_FALSE(cancelled.cropData.bCropUsed);
    EXPECT_TRUE(cancelled.cropData.strText.isEmpty());
    EXPECT_EQ(m_Window->CropData().strText, QStringLiteral("Hafen"));

    // "Reset" starts again from the whole image without a caption.
    const auto reset = qm_test::WhenModalShows([](QWidget *modal) {
        modal->findChild<QAbstractButton *>(QStringLiteral("CropResetButton"))->click();
        EXPECT_TRUE(modal->findChild<QLineEdit *>(QStringLiteral("CropSubtitleEdit"))->text().isEmpty());
        modal->findChild<QAbstractButton *>(QStringLiteral("CropSaveButton"))->click();
    });
    const SCropWindowResult afterReset = m_Window->Show(CCropWindow::eModeSave);
    EXPECT_FALSE(afterReset.bCancelled);
    EXPECT_TRUE(afterReset.cropData.strText.isEmpty());
    EXPECT_FALSE(afterReset.cropData.bCropUsed);
}

TEST_F(CropWindow, StatusShowsTheCroppedSizeOfTheFullImage)
{
    // The series' full size is twice the shown picture's.
    CExposureSeries series;
    series.m_iWidth = 800;
    series.m_iHeight = 600;
    Open();
    auto *status = m_Window->findChild<QLabel *>(QStringLiteral("StatusLabel"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("800 x 600  Pixel  (0.48 Megapixel)"));
    EXPECT_EQ(m_Window->CropData().iSourceWidth, 800);
    EXPECT_EQ(m_Window->CropData().iTargetHeight, 600);
    // The smallest selection of a small picture rounds to more decimals.
    const int width = Bounds()[2] - Bounds()[0];
    qm_test::CropDragHandle(m_Window.get(), 6, QPoint(width, 0));
    qm_test::CropDragHandle(m_Window.get(), 4, QPoint(0, 1000));
    m_Window->OnUpdate(0);
    const SCropRect kept = CalcCropRect([&] {
        SCropData crop;
        crop.rectCrop = Selection().GetRelativeSelection();
        return crop;
    }(), 800, 600);
    const float megapixels = float(kept.Width()) * float(kept.Height()) / 1000000.0f;
    EXPECT_LT(megapixels, 0.01f);
    EXPECT_EQ(status->text(), QStringLiteral("%1 x %2  Pixel  (%3 Megapixel)")
                                  .arg(kept.Width())
                                  .arg(kept.Height())
                                  .arg(double(Helper::RoundToDecimals(megapixels, 3)), 0, 'g'));
    EXPECT_EQ(m_Window->CropData().iSourceWidth, kept.Width());
}

TEST_F(CropWindow, AnImageTooSmallForASelectionOffersOnlyTheFreeAspect)
{
    CropWindowFakeImage tiny(60, 200);
    Open();
    EXPECT_FALSE(Selection().m_bEnabled);
    auto *combo = m_Window->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"));
    EXPECT_EQ(combo->count(), 1);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(m_Window->CropData().aspectRatio.fUserB, 200.0f / 60.0f);
    EXPECT_EQ(m_Window->CropData().aspectRatio.fUserA, 1.0f);
}

} // namespace crop_window_test
