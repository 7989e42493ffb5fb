// The variant browser offscreen: the grid tables and timer steps, the tiles of a small
// stack of variants in the picture it shows, picking, the reference, deleting,
// compressing and resetting, zoom and drag, and its keys.

#include "views/variant_browser.h"

#include "../foundation/fake_main_window.h"

#include "foundation/shortcut_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace variant_browser_test {

TEST(VariantBrowserTables, GridsAndTimerSteps)
{
    const struct {
        int shown;
        bool landscape;
        QSize grid;
    } grids[] = {
        {0, true, {1, 1}},    {1, true, {1, 1}},     {3, true, {2, 2}},      {171, true, {19, 9}},
        {172, true, {20, 9}}, {181, true, {21, 10}}, {451, true, {32, 16}},  {512, true, {32, 16}},
        {5, false, {4, 2}},   {121, false, {25, 7}}, {481, false, {42, 13}},
    };
    for (const auto &g : grids)
        EXPECT_EQ(HDRAlgorithmBrowser::GridFor(g.shown, g.landscape), g.grid)
            << g.shown << (g.landscape ? " landscape" : " portrait");

    // The measured tick is 1.5 times the mean cost of five ticks: 10.6 ms gives 15.9 and a
    // 16 ms timer, 10.7 ms gives 16.05 and 33 ms, 43.34 ms or more 100 ms.
    const struct {
        float mean;
        float tick;
    } ticks[] = {{10.6f, 16.66f}, {10.7f, 33.33f}, {21.0f, 33.33f}, {22.0f, 50.0f},
                 {32.0f, 50.0f},  {33.0f, 66.66f}, {43.3f, 66.66f}, {43.34f, 100.0f}};
    for (const auto &t : ticks)
        EXPECT_EQ(HDRAlgorithmBrowser::QuantisedTickLength(t.mean * 1.5f), t.tick) << t.mean;
}

class VariantBrowser : public ::testing::Test
{
protected:
    static constexpr int kWidth = 400, kHeight = 200;

    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        // Red, green and blue variants, drawn smaller than their own pixels in every view.
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (const QColor &colour : colours) {
            std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
            for (size_t i = 0; i < pixels.size(); i += 3) {
                pixels[i] = uint8_t(colour.red());
                pixels[i + 1] = uint8_t(colour.green());
                pixels[i + 2] = uint8_t(colour.blue());
            }
            m_Variants.push_back(std::move(pixels));
        }
        for (int n = 0; n < 3; ++n)
            m_Browser.setVariant(m_Variants[size_t(n)].data(), n, kWidth, kHeight);
        m_Browser.m_iReferenceVariant = 0;
        m_Browser.setVariantCount(3);
        m_Browser.setVariantNames({QStringLiteral("Rot"), QStringLiteral("Grün"), QStringLiteral("Blau")});
        m_pViewport = m_Browser.findChild<QScrollArea *>(QStringLiteral("algorithmviewScrollArea"))->viewport();
        m_Browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Browser));
    }

    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            m_Browser.calcView();
    }
    // The centre of grid cell k with the whole grid in view.
    QPoint CellCentre(int k) const
    {
        const QSize grid = m_Browser.Grid(), view = m_Browser.ViewSize();
        const int c = k % grid.width(), r = k / grid.width();
        return QPoint(
            int(((float(c) + 0.5f) / float(grid.width()) - 0.5f) * float(view.width()) + 0.5f * float(view.width())),
            int(((float(r) + 0.5f) / float(grid.height()) - 0.5f) * float(view.height()) +
                0.5f * float(view.height())));
    }
    // Below the centre, clear of the caption above it.
    QRgb ShownAt(QPoint p) const
    {
        return m_Browser.findChild<QLabel *>(QStringLiteral("algorithmviewLabel"))
                   ->pixmap()
                   .toImage()
                   .pixel(p + QPoint(0, 10)) &
               0xFFFFFF;
    }
    void HoverCell(int k)
    {
        // A move to where the pointer already is would not arrive.
        QTest::mouseMove(m_pViewport, QPoint(1, 1));
        QTest::mouseMove(m_pViewport, CellCentre(k));
        Ticks(1);
    }

    std::vector<std::vector<uint8_t>> m_Variants;
    HDRAlgorithmBrowser m_Browser{nullptr};
    QWidget *m_pViewport = nullptr;
};

TEST_F(VariantBrowser, ShowsEachVariantInItsCellAndADoubleClickPicksIt)
{
    // The show timed the tick and started the timer on one of the fixed intervals.
    const std::vector<float> steps = {16.66f, 33.33f, 50.0f, 66.66f, 100.0f};
    EXPECT_NE(std::find(steps.begin(), steps.end(), m_Browser.TickLength()), steps.end()) << m_Browser.TickLength();
    EXPECT_EQ(m_Browser.TimerInterval(), int(m_Browser.TickLength()));
    EXPECT_EQ(m_Browser.m_iResultVariant, -1);

    // Three landscape variants in a 2 x 2 grid, grown to their size after a few ticks; the
    // fourth cell shows the background (the view's grey without an interface style).
    Ticks(60);
    EXPECT_EQ(m_Browser.Grid(), QSize(2, 2));
    EXPECT_EQ(ShownAt(CellCentre(0)), 0xFF0000u);
    EXPECT_EQ(ShownAt(CellCentre(1)), 0x00FF00u);
    EXPECT_EQ(ShownAt(CellCentre(2)), 0x0000FFu);
    EXPECT_EQ(ShownAt(CellCentre(3)), 0x2E2E2Eu);

    HoverCell(1);
    EXPECT_EQ(m_Browser.HoverIndex(), 1);
    QTest::mouseDClick(m_pViewport, Qt::LeftButton, Qt::NoModifier, CellCentre(1));
    EXPECT_EQ(m_Browser.m_iResultVariant, 1);
    EXPECT_FALSE(m_Browser.isVisible());
    EXPECT_EQ(m_Browser.TimerInterval(), 0);
}

TEST_F(VariantBrowser, DeleteMarksCompressRemovesResetRestores)
{
    Ticks(60);
    QPushButton *compress = m_Browser.findChild<QPushButton *>(QStringLiteral("compressButton"));
    // Compress with nothing marked does nothing.
    EXPECT_FALSE(compress->isEnabled());

    m_Browser.m_iReferenceVariant = 1;
    HoverCell(1);
    m_Browser.shortcutDelete();
    EXPECT_FLOAT_EQ(m_Browser.VariantState(1), 99.999f);
    Ticks(70); // fading towards 25, one tenth of the way per tick
    EXPECT_NEAR(m_Browser.VariantState(1), 25.0f, 0.2f);
    EXPECT_TRUE(compress->isEnabled());
    QTest::mouseClick(compress, Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_Browser.VariantState(1), 24.999f);
    // The removed reference moves to the first variant still shown.
    EXPECT_EQ(m_Browser.m_iReferenceVariant, 0);
    Ticks(60);
    EXPECT_EQ(m_Browser.shownVariantCount(), 2);
    EXPECT_EQ(m_Browser.Grid(), QSize(2, 1));
    EXPECT_EQ(ShownAt(CellCentre(1)), 0x0000FFu); // blue took the second cell

    // The last variant still at 100 stays; Delete on a marked one restores it; without a
    // variant under the mouse Delete does nothing.
    HoverCell(0);
    m_Browser.shortcutDelete();
    HoverCell(1);
    m_Browser.shortcutDelete();
    EXPECT_FLOAT_EQ(m_Browser.VariantState(2), 100.0f);
    HoverCell(0);
    m_Browser.shortcutDelete();
    EXPECT_FLOAT_EQ(m_Browser.VariantState(0), 100.0f);
    QTest::mouseMove(m_pViewport, QPoint(2, 2));
    Ticks(1);
    m_Browser.shortcutDelete();
    EXPECT_FLOAT_EQ(m_Browser.VariantState(0), 100.0f);

    // Reset brings every variant back at once and the grid back to the start view.
    m_Browser.cursorDrag(50, 0);
    QTest::mouseClick(m_Browser.findChild<QPushButton *>(QStringLiteral("resetButton")), Qt::LeftButton);
    EXPECT_EQ(m_Browser.shownVariantCount(), 3);
    EXPECT_EQ(m_Browser.ZoomTarget(), 1.0f);
    EXPECT_EQ(m_Browser.XTarget(), 0.5f);
    Ticks(1);
    EXPECT_EQ(m_Browser.Grid(), QSize(2, 2));
}

TEST_F(VariantBrowser, ClickSetsTheReferenceRightButtonComparesDragAndWheelMove)
{
    Ticks(60);
    // A left click that moves 4 pixels makes the variant under the mouse the reference;
    // one that moves 5 pixels is a drag.
    const QPoint centre = CellCentre(1);
    HoverCell(1);
    QTest::mousePress(m_pViewport, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(m_pViewport, centre + QPoint(4, 0));
    QTest::mouseRelease(m_pViewport, Qt::LeftButton, Qt::NoModifier, centre + QPoint(4, 0));
    EXPECT_EQ(m_Browser.m_iReferenceVariant, 1);
    m_Browser.m_iReferenceVariant = 0;
    QTest::mousePress(m_pViewport, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(m_pViewport, centre + QPoint(5, 0));
    QTest::mouseRelease(m_pViewport, Qt::LeftButton, Qt::NoModifier, centre + QPoint(5, 0));
    EXPECT_EQ(m_Browser.m_iReferenceVariant, 0);
    // Both presses dragged the grid with the mouse, 4 and 5 pixels to the right.
    EXPECT_FLOAT_EQ(m_Browser.XTarget(), 0.5f + 9.0f / float(m_Browser.ViewSize().width()));

    // Holding the right button over a variant shows the reference in its place.
    m_Browser.shortcutToCenter();
    Ticks(200);
    HoverCell(2);
    QTest::mousePress(m_pViewport, Qt::RightButton, Qt::NoModifier, CellCentre(2));
    Ticks(1);
    EXPECT_EQ(ShownAt(CellCentre(2)), 0xFF0000u);
    QTest::mouseRelease(m_pViewport, Qt::RightButton, Qt::NoModifier, CellCentre(2));
    Ticks(1);
    EXPECT_EQ(ShownAt(CellCentre(2)), 0x0000FFu);

    // The wheel zooms up to the largest useful zoom, not while the left button is down.
    const float before = m_Browser.ZoomTarget();
    QWheelEvent held(QPointF(centre), QPointF(m_pViewport->mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                     Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_pViewport, &held);
    EXPECT_EQ(m_Browser.ZoomTarget(), before);
    for (int n = 0; n < 50; ++n) {
        QWheelEvent notch(QPointF(centre), QPointF(m_pViewport->mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pViewport, &notch);
    }
    EXPECT_GT(m_Browser.MaximumZoom(), 1.0f);
    EXPECT_FLOAT_EQ(m_Browser.ZoomTarget(), m_Browser.MaximumZoom());
    m_Browser.shortcutZoomOut();
    m_Browser.shortcutZoomOut();
    EXPECT_FLOAT_EQ(m_Browser.ZoomTarget(), 1.0f);
}

TEST_F(VariantBrowser, SmallVariantsNeverZoomBelowTheWholeGrid)
{
    // Variants far smaller than their cells: the largest useful zoom is below 1, and the
    // zoom stays at the whole grid instead of shrinking it.
    std::vector<uint8_t> small(64 * 32 * 3, 200);
    for (int n = 0; n < 3; ++n)
        m_Browser.setVariant(small.data(), n, 64, 32);
    Ticks(2);
    EXPECT_LT(m_Browser.MaximumZoom(), 1.0f);
    m_Browser.wheelZoom(120);
    m_Browser.shortcutZoomIn();
    m_Browser.shortcutZoomOut();
    EXPECT_EQ(m_Browser.ZoomTarget(), 1.0f);
}

TEST_F(VariantBrowser, AResetOfTheProjectClosesItWithItsOwnResult)
{
    m_Browser.hide();
    QTimer::singleShot(0, &m_Browser, [this] { m_Browser.closeForReset(); });
    m_Browser.exec();
    EXPECT_EQ(m_Browser.m_iResultVariant, -2);
    EXPECT_EQ(m_Browser.TimerInterval(), 0);

    // A count beyond the slots is cut to 512.
    m_Browser.setVariantCount(600);
    EXPECT_EQ(m_Browser.shownVariantCount(), 512);
}

TEST_F(VariantBrowser, KeysComeFromTheShortcutFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shortcuts.ini"));
    {
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("HDRAlgorithmBrowser"));
        for (const char *key : {"zoomIn", "zoomOut", "moveLeft", "moveRight", "moveUp", "moveDown", "toStart",
                                "toCenter", "select", "compress", "reset"})
            file.setValue(QString::fromLatin1(key), QStringLiteral("Ctrl+%1").arg(QChar(key[0]).toUpper()));
        file.setValue(QStringLiteral("delete"), QStringLiteral("Del"));
    }
    m_Browser.registerShortcuts(nullptr);
    EXPECT_TRUE(m_Browser.findChildren<QShortcut *>().isEmpty());
    CShortcutManager manager(path);
    m_Browser.registerShortcuts(&manager);
    const QList<QShortcut *> shortcuts = m_Browser.findChildren<QShortcut *>();
    EXPECT_EQ(shortcuts.size(), 12);

    Ticks(60);
    HoverCell(2);
    ASSERT_EQ(m_Browser.HoverIndex(), 2);
    int found = 0;
    for (QShortcut *shortcut : shortcuts)
        if (shortcut->key() == QKeySequence(QStringLiteral("Del"))) {
            ++found;
            emit shortcut->activated();
        }
    ASSERT_EQ(found, 1);
    EXPECT_FLOAT_EQ(m_Browser.VariantState(2), 99.999f);
}

} // namespace variant_browser_test
