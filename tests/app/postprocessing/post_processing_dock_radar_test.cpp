// The magnifier of the post-processing dock in the real main window with a series of
// 600 x 400 pixels: it shows the series image beside the result at the cursor, follows
// the cursor until the lock key holds it, switches its view when clicked, comes back to
// the middle for a new work, and writes its state into projects.

#include "shell/main_window.h"

#include "app/foundation/fake_main_window.h"
#include "app/shell/send_to_support.h"

#include "core/engine_state.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/collapsible.h"
#include "foundation/collapsible_state.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "foundation/main_window_hooks.h"
#include "views/compare_rendering.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace post_processing_dock_radar_test {

constexpr int W = 600, H = 400;
// The picture on a screen 1920 pixels wide.
constexpr int PW = 290, PH = 217;

class DockMagnifier : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        QDir(Helper::UserFolder()).removeRecursively();
        {
            QSettings shortcuts(QStringLiteral("settings/shortcuts.ini"), QSettings::IniFormat);
            shortcuts.setValue(QStringLiteral("Other/magnifierLock"), QStringLiteral("L"));
        }
        testing::internal::CaptureStdout();
        m_Window = std::make_unique<HDRMainWindow>(false, QString(), QStringLiteral("Linux"));
        m_Window->SetExposureSeries(
            qm_test::MakeSeries(1, W, H, 1, QDir::current().absoluteFilePath(QStringLiteral("IMG_0101.tif"))));
        m_Window->show();
        m_Window->postProcessing();
        testing::internal::GetCapturedStdout();
        m_Dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
        ASSERT_NE(m_Dock, nullptr);
        m_Dock->show();
        m_Label = m_Dock->findChild<QLabel *>(QStringLiteral("m_pRadarLabel"));
        ASSERT_NE(m_Label, nullptr);
    }

    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    }

    QImage Picture() const { return m_Label->pixmap().toImage(); }
    // What the image view reports of the cursor, and what a recalculation reports (-1, -1).
    void Cursor(float x, float y) const { static_cast<IMainWindowHooks *>(m_Window.get())->UpdateRadar(x, y); }

    // The picture's pixel (j, r) as the magnifier centred on (x, y) shows it: the series
    // image left of the middle and the result right of it, one to one, the window kept
    // inside the image.
    static QRgb Shown(float x, float y, int mode, int j, int r)
    {
        int width = 0, height = 0, resultWidth = 0, resultHeight = 0;
        const uint16_t *series = g_MainWindowHooks->GetSeriesImage(&width, &height);
        const uint16_t *result = g_MainWindowHooks->GetPostProcessingResult(&resultWidth, &resultHeight);
        EXPECT_EQ(QSize(width, height), QSize(W, H));
        EXPECT_EQ(QSize(resultWidth, resultHeight), QSize(W, H));
        const int shownWidth = mode == 0 ? PW : PW / 2;
        const float centre = mode == 0 ? 0.5f : 0.25f;
        const int left = std::clamp(int(x * float(W) - float(PW) * centre), 0, W - shownWidth);
        const int top = std::clamp(int(y * float(H) - float(PH) * 0.5f), 0, H - PH);
        const bool resultSide = j >= PW / 2;
        const int column = left + (mode == 1 && resultSide ? j - PW / 2 : j);
        const uint16_t *px = (resultSide ? result : series) + (size_t(top + r) * W + size_t(column)) * 3;
        return qRgb(px[0] >> 8, px[1] >> 8, px[2] >> 8);
    }

    // Two pixels of each half, away from the frame, the middle line and the lock border.
    void ExpectShows(float x, float y, int mode) const
    {
        const QImage picture = Picture();
        ASSERT_EQ(picture.size(), QSize(PW, PH));
        for (const QPoint p : {QPoint(10, 10), QPoint(100, 150), QPoint(160, 20), QPoint(270, 200)})
            EXPECT_EQ(picture.pixel(p) & 0xFFFFFF, Shown(x, y, mode, p.x(), p.y()) & 0xFFFFFF)
                << "at " << p.x() << "," << p.y() << " for " << x << "," << y << " mode " << mode;
    }

    // The magnifier's state as a project holds it.
    QMap<QString, QVariant> ProjectKeys() const
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("radar.quillmereProject"));
        QFile::remove(path);
        QMap<QString, QVariant> keys;
        QSettings project(path, QSettings::IniFormat);
        m_Dock->SaveProject(&project, QString());
        for (const char *key :
             {"Radar", "RadarActualX", "RadarActualY", "RadarMode", "RadarLastX", "RadarLastY", "RadarLocked"})
            keys.insert(QLatin1String(key), project.value(QStringLiteral("PostProcessingDock/") + QLatin1String(key)));
        return keys;
    }

    void PointerOnView(bool inside) const
    {
        _QPreviewLabel *view = m_Window->findChild<HDRImagePreview *>()->previewLabel();
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(view, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(view, &leave);
        }
    }

    void PressLockKey() const
    {
        for (QShortcut *shortcut : m_Window->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
            if (shortcut->key() == QKeySequence(QStringLiteral("L")))
                emit shortcut->activated();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    HDRPostProcessingDockWidget *m_Dock = nullptr;
    QLabel *m_Label = nullptr;
};

TEST_F(DockMagnifier, ShowsTheSeriesBesideTheResultAtTheCursor)
{
    // The stage's first result already drew it, in the middle.
    ExpectShows(0.5f, 0.5f, 0);
    const struct {
        float x, y;
    } cursors[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.3f, 0.7f}, {0.9f, 0.1f}};
    for (const auto &c : cursors) {
        Cursor(c.x, c.y);
        ExpectShows(c.x, c.y, 0);
    }
    // A recalculation redraws at the same place; (-1, -1) is remembered as the last place.
    m_Window->refreshClicked();
    ExpectShows(0.9f, 0.1f, 0);
    EXPECT_EQ(ProjectKeys().value(QStringLiteral("RadarLastX")).toFloat(), -1.0f);
    EXPECT_FLOAT_EQ(ProjectKeys().value(QStringLiteral("RadarActualX")).toFloat(), 0.9f);

    // Mended: a halved large image does not move the magnifier: the view's positions are
    // relative to the image as shown.
    MP_UI_CalcReductionFactor(40000, 10, nullptr, nullptr);
    ASSERT_EQ(MP_UI_GetReductionFactor(), 2);
    Cursor(0.25f, 0.25f);
    MP_UI_CalcReductionFactor(W, H, nullptr, nullptr);
    ExpectShows(0.25f, 0.25f, 0);
}

TEST_F(DockMagnifier, AClickSwitchesBetweenSplitAndSideBySide)
{
    Cursor(0.4f, 0.6f);
    QTest::mouseClick(m_Label, Qt::LeftButton);
    ExpectShows(0.4f, 0.6f, 1);
    EXPECT_EQ(ProjectKeys().value(QStringLiteral("RadarMode")).toInt(), 1);
    QTest::mouseClick(m_Label, Qt::RightButton);
    ExpectShows(0.4f, 0.6f, 0);
}

TEST_F(DockMagnifier, TheLockKeyHoldsThePlaceWhileTheCursorIsOnThePicture)
{
    Cursor(0.2f, 0.2f);
    const QImage unlocked = Picture();

    // Not while the cursor is elsewhere, nor while the dock is hidden.
    PressLockKey();
    EXPECT_FALSE(ProjectKeys().value(QStringLiteral("RadarLocked")).toBool());
    PointerOnView(true);
    m_Dock->hide();
    PressLockKey();
    EXPECT_FALSE(ProjectKeys().value(QStringLiteral("RadarLocked")).toBool());
    m_Dock->show();

    PressLockKey();
    EXPECT_TRUE(ProjectKeys().value(QStringLiteral("RadarLocked")).toBool());
    EXPECT_NE(Picture().pixel(0, 1), unlocked.pixel(0, 1)) << "the dashed border";
    Cursor(0.8f, 0.8f);
    ExpectShows(0.2f, 0.2f, 0);
    Cursor(-1.0f, -1.0f);

    // Unlocked, it stays until the cursor moves: the last report was a recalculation's.
    PressLockKey();
    EXPECT_FALSE(ProjectKeys().value(QStringLiteral("RadarLocked")).toBool());
    EXPECT_EQ(Picture(), unlocked);
    Cursor(0.8f, 0.8f);
    ExpectShows(0.8f, 0.8f, 0);
    PointerOnView(false);
    PressLockKey();
    EXPECT_FALSE(ProjectKeys().value(QStringLiteral("RadarLocked")).toBool());
}

TEST_F(DockMagnifier, KeepsItsPictureWithoutAResultOfTheSameSize)
{
    Cursor(0.1f, 0.1f);
    const QImage shown = Picture();
    // A result of another picture (not yet calculated for this one), then none at all.
    const std::vector<uint16_t> other(size_t(W / 2) * (H / 2) * 3, 1000);
    CPostProcessing::PrepareResultBuffer(other.data(), QSize(W / 2, H / 2), QSize(-1, -1), false);
    Cursor(0.9f, 0.9f);
    EXPECT_EQ(Picture(), shown);
    CPostProcessing::ReleaseResultBuffers();
    Cursor(0.7f, 0.7f);
    EXPECT_EQ(Picture(), shown);
    EXPECT_FLOAT_EQ(ProjectKeys().value(QStringLiteral("RadarActualX")).toFloat(), 0.7f) << "but follows";
}

TEST_F(DockMagnifier, ANewWorkStartsInTheMiddleWithAnEmptyPicture)
{
    Cursor(0.1f, 0.9f);
    QTest::mouseClick(m_Label, Qt::LeftButton);
    PointerOnView(true);
    PressLockKey();
    ASSERT_TRUE(ProjectKeys().value(QStringLiteral("RadarLocked")).toBool());

    QWidget *grainDefaults = m_Window->findChild<QWidget *>(QStringLiteral("graindefault_window"));
    grainDefaults->show();
    const int ask = MP_UI_GetAskSaveProject();
    MP_UI_SetAskSaveProject(0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m_Window->resetProject());
    testing::internal::GetCapturedStdout();
    MP_UI_SetAskSaveProject(ask);
    EXPECT_FALSE(grainDefaults->isVisible()) << "the picker windows close with the work";
    const QMap<QString, QVariant> keys = ProjectKeys();
    for (const char *key : {"RadarActualX", "RadarActualY", "RadarLastX", "RadarLastY"})
        EXPECT_EQ(keys.value(QLatin1String(key)).toFloat(), 0.5f) << key;
    EXPECT_EQ(keys.value(QStringLiteral("RadarMode")).toInt(), 0);
    EXPECT_FALSE(keys.value(QStringLiteral("RadarLocked")).toBool());
    std::vector<uint32_t> empty(size_t(PW) * PH);
    MP_UI_RenderRadarEmpty(empty.data(), PW, PH, PW);
    const QImage picture = Picture().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(PW, PH));
    EXPECT_EQ(picture, QImage(reinterpret_cast<const uchar *>(empty.data()), PW, PH, PW * 4, QImage::Format_ARGB32));
}

TEST_F(DockMagnifier, TheSectionKeepsItsStateBetweenRunsAndAProjectLoadLeavesItAlone)
{
    auto *section = m_Dock->findChild<HDRCollapsible *>(QStringLiteral("m_pRadarGroupBox"));
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->IsExpanded());
    EXPECT_TRUE(m_Label->isVisible());
    section->SetExpanded(false);
    EXPECT_FALSE(m_Label->isVisible());
    EXPECT_TRUE(m_Dock->findChild<QWidget *>(QStringLiteral("m_pRadarWindowButton"))->isVisible());
    EXPECT_FALSE(ProjectKeys().value(QStringLiteral("Radar")).toBool());

    // What the window's close writes (closing it here would ask whether to save the work).
    m_Dock->SaveCollapsibleStates();
    EXPECT_FALSE(LoadCollapsibleState(QStringLiteral("PostProcessingDock/Radar")));
    EXPECT_TRUE(LoadCollapsibleState(QStringLiteral("PostProcessingDock/PostProcess")));
    m_Window.reset();
    testing::internal::CaptureStdout();
    m_Window = std::make_unique<HDRMainWindow>(false, QString(), QStringLiteral("Linux"));
    testing::internal::GetCapturedStdout();
    m_Dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    section = m_Dock->findChild<HDRCollapsible *>(QStringLiteral("m_pRadarGroupBox"));
    EXPECT_FALSE(section->IsExpanded());
    EXPECT_TRUE(m_Dock->findChild<HDRCollapsible *>(QStringLiteral("m_pPostProcessGroupBox"))->IsExpanded());

    // A project brings back the magnifier's place, mode and lock, but not its section's
    // state, which belongs to the program's runs.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("old.quillmereProject"));
    {
        QSettings project(path, QSettings::IniFormat);
        project.setValue(QStringLiteral("PostProcessingDock/Radar"), true);
        project.setValue(QStringLiteral("PostProcessingDock/RadarMode"), 1);
        project.setValue(QStringLiteral("PostProcessingDock/RadarActualX"), 0.1f);
        project.setValue(QStringLiteral("PostProcessingDock/RadarActualY"), 7.0f);
        project.setValue(QStringLiteral("PostProcessingDock/RadarLocked"), true);
    }
    QSettings project(path, QSettings::IniFormat);
    m_Dock->LoadProject(&project, QString());
    EXPECT_FALSE(section->IsExpanded());
    m_Label = m_Dock->findChild<QLabel *>(QStringLiteral("m_pRadarLabel"));
    QMap<QString, QVariant> keys = ProjectKeys();
    EXPECT_EQ(keys.value(QStringLiteral("RadarMode")).toInt(), 1);
    EXPECT_FLOAT_EQ(keys.value(QStringLiteral("RadarActualX")).toFloat(), 0.1f);
    EXPECT_FLOAT_EQ(keys.value(QStringLiteral("RadarActualY")).toFloat(), 1.0f) << "held to the picture";
    EXPECT_TRUE(keys.value(QStringLiteral("RadarLocked")).toBool());

    // A project that names none of them leaves the magnifier as it is.
    QSettings bare(QDir::current().absoluteFilePath(QStringLiteral("bare.quillmereProject")), QSettings::IniFormat);
    bare.setValue(QStringLiteral("PostProcessingDock/FilmTyp"), 0);
    m_Dock->LoadProject(&bare, QString());
    keys = ProjectKeys();
    EXPECT_EQ(keys.value(QStringLiteral("RadarMode")).toInt(), 1);
    EXPECT_FLOAT_EQ(keys.value(QStringLiteral("RadarActualX")).toFloat(), 0.1f);
}

// Takes the main window's place for the usage events only.
struct RecordingUsage : IMainWindowHooks {
    QWidget *window = nullptr;
    QStringList events;
    QWidget *MainWindowWidget() override { return window; }
    QAction *InfoAction() override { return nullptr; }
    void ReportUsageEvent(const QString &key) override { events << key; }
};

TEST_F(DockMagnifier, OnlyTheCompareButtonReportsItsUse)
{
    RecordingUsage usage;
    usage.window = m_Window.get();
    IMainWindowHooks *const mainWindow = std::exchange(g_MainWindowHooks, &usage);
    QTest::mouseClick(m_Label, Qt::LeftButton);
    QTest::mouseClick(m_Dock->findChild<QPushButton *>(QStringLiteral("m_pRadarWindowButton")), Qt::LeftButton);
    g_MainWindowHooks = mainWindow;
    EXPECT_EQ(usage.events, QStringList{QStringLiteral("0210_RadarCompareWindow")});
}

TEST(DockMagnifierSize, FollowsTheScreenClass)
{
    const struct {
        int screenWidth;
        QSize picture;
    } cases[] = {{1920, {290, 217}}, {2560, {370, 277}}, {3840, {480, 360}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screenWidth);
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        testing::internal::CaptureStdout();
        HDRMainWindow window(false, QString(), QStringLiteral("Linux"));
        auto *dock = window.findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
        dock->ResetRadarPicture();
        testing::internal::GetCapturedStdout();
        auto *label = dock->findChild<QLabel *>(QStringLiteral("m_pRadarLabel"));
        EXPECT_EQ(label->minimumSize(), c.picture);
        EXPECT_EQ(label->maximumSize(), c.picture);
        EXPECT_EQ(label->pixmap().size(), c.picture);
    }
    qm_test::StartEngineWithScreenWidth(1920);
}

} // namespace post_processing_dock_radar_test
