// The real main window as a new user meets it: a picture opened, an operator added, an
// undo point written and taken back, the timeline opened by its key with a point loaded
// by its button (a click on its picture loads nothing), the docks after a document is
// closed, the menus and the buttons as they are drawn.

#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "support/window_input.h"

#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "projects/timeline_dock.h"

#include "core/engine_state.h"
#include "foundation/collapsible.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "foundation/shortcut_manager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStyle>
#include <QTest>

#include <cstdlib>
#include <vector>
#include "support/build_paths.h"

namespace main_window_first_use_test {

constexpr int kFirstUseWidth = 640, kFirstUseHeight = 480;

// Gives each test a shown window, a 16-bit picture on disk and the shipped keys. GoogleTest builds
// a new fixture object per test, so m_bStackBuilt starts false each time; a test hands it to every
// brightness edit it makes.
class MainWindowFirstUse : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_sImagePath = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG 0301.png"));
        // The folder has to exist before the picture is written, because opening a file for
        // writing does not create its folders.
        QDir().mkpath(QStringLiteral("pictures"));
        qm_test::writePng16(m_sImagePath, qm_test::gradientImage(kFirstUseWidth, kFirstUseHeight), kFirstUseWidth,
                            kFirstUseHeight);
        // The keys the program ships.
        QDir().mkpath(QStringLiteral("settings"));
        // QFile::copy() refuses to overwrite, so a file left in place would keep its old keys.
        // Both steps come before Open(), so that the window finds the shipped keys.
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
        QFile::copy(CShortcutManager::DefaultFilePath(TestProgramDir()),
                    QStringLiteral("settings/shortcuts.ini"));
        m_Window = Open();
        // Set once the window is open and before any picture is loaded, so that every document of
        // the test is opened under these two values.
        Options().Values().autoSafeBox = false;
        Options().Values().undoSafetyMem.value = 0.0;
        m_Window->resize(1600, 1000);
        m_Window->show();
        // Visibility checks and simulated clicks need a window that is really on screen. If this
        // fails, GoogleTest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    }
    void TearDown() override
    {
        // The window goes first, so nothing can still be showing the result buffers when they are
        // released at the end. Those are reached through a static call and do not belong to the
        // window.
        m_Window.reset();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
        CPostProcessing::ReleaseResultBuffers();
    }

    // The cast result is dereferenced unchecked, so g_OptionSwitches must point to a COptionsModel
    // whenever this is called.
    static COptionsModel &Options() { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    bool OpenPicture()
    {
        return qm_test::Quietly([&] { return m_Window->loadImage(m_sImagePath, true); });
    }

    // Finds an action by its German source text, the same string that the window passes to tr().
    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    // Gives null when no child has this name and type, so callers check the pointer before using
    // it.
    template <typename T> T *Child(const char *name) const { return m_Window->findChild<T *>(QLatin1String(name)); }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
    QString m_sImagePath;
    bool m_bStackBuilt = false;
};

// Each button of the widget and its children that shows neither a picture nor a text,
// named by its object names up to the widget.
QStringList FirstUseBlankButtons(const QWidget &top)
{
    QStringList blank;
    for (const QAbstractButton *button : top.findChildren<QAbstractButton *>()) {
        // A text made of blanks counts as none. The icon is judged by the pixmap it yields at 16 x
        // 16, since an icon that yields none draws nothing.
        if (button->text().trimmed().isEmpty() && button->icon().pixmap(16, 16).isNull()) {
            QStringList names;
            // Walks up from the button and prepends each name, so the path reads from the outside
            // in, such as "outer/inner". Objects without a name are left out, and the walk ends
            // before `top`.
            for (const QObject *o = button; o && o != &top; o = o->parent())
                if (!o->objectName().isEmpty())
                    names.prepend(o->objectName());
            blank << QString::fromLatin1(button->metaObject()->className()) + QLatin1Char(' ') +
                         names.join(QLatin1Char('/'));
        }
    }
    return blank;
}

TEST_F(MainWindowFirstUse, TheButtonsOfTheViewsAndFiltersShowAPictureOrAText)
{
    ASSERT_TRUE(OpenPicture());
    // The edit and the undo point come first because they fill the operator list and the timeline,
    // whose buttons are to be checked too.
    qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, 20);
    qm_test::Quietly([&] { Command("Undopunkt setzen")->trigger(); });
    // Lets posted events run, so that widgets built by the commands above are in place before the
    // search.
    QApplication::processEvents();
    // The timeline, the compare dock, the grey conversion with its colour filters and the
    // operator lists with their importance buttons.
    QList<const QWidget *> areas = {Child<QWidget>("timeline_window"), Child<QWidget>("compare_window"),
                                    Child<QWidget>("m_pGreyConversionGroupBox"),
                                    Child<QWidget>("m_pPostProcessGroupBox")};
    const QWidget *toneMappingList = Child<QWidget>("m_pTonemappingList");
    ASSERT_NE(toneMappingList, nullptr);
    // The list itself is only part of its section, so the search climbs to the enclosing
    // HDRCollapsible. Without one it ends at null, which the check inside the loop reports.
    const QWidget *toneMappingSection = toneMappingList->parentWidget();
    while (toneMappingSection && !qobject_cast<const HDRCollapsible *>(toneMappingSection))
        toneMappingSection = toneMappingSection->parentWidget();
    areas << toneMappingSection;
    for (const QWidget *area : areas) {
        ASSERT_NE(area, nullptr);
        // An area without buttons would pass the blank check without showing anything, so at least
        // one is required.
        EXPECT_FALSE(area->findChildren<QAbstractButton *>().isEmpty()) << area->objectName().toStdString();
        const QStringList blank = FirstUseBlankButtons(*area);
        EXPECT_TRUE(blank.isEmpty()) << blank.join(QLatin1Char('\n')).toStdString();
    }

    // The progress window is built here directly, never shown; its buttons can be examined without
    // a running calculation.
    HDRProgressWindow progress(m_Window.get());
    const QStringList blankProgress = FirstUseBlankButtons(progress);
    EXPECT_TRUE(blankProgress.isEmpty()) << blankProgress.join(QLatin1Char('\n')).toStdString();
}

// Copies the current result, three samples per pixel, so that it can be compared after later
// edits. Without a result the vector is empty.
std::vector<uint16_t> FirstUseResult(HDRMainWindow &window)
{
    int width = 0, height = 0;
    const uint16_t *result = window.GetPostProcessingResult(&width, &height);
    return result ? std::vector<uint16_t>(result, result + size_t(width) * height * 3) : std::vector<uint16_t>();
}

TEST_F(MainWindowFirstUse, TheTimelineOpensByItsKeyAndItsLoadButtonBringsAPointBack)
{
    ASSERT_TRUE(OpenPicture());
    std::vector<std::vector<uint16_t>> recorded;
    // Writes two undo points: recorded[0] belongs to brightness 40 and recorded[1] to -50.
    for (int brightness : {40, -50}) {
        qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, brightness);
        recorded.push_back(FirstUseResult(*m_Window));
        qm_test::Quietly([&] { Command("Undopunkt setzen")->trigger(); });
    }
    // If both results were equal, the comparison after loading could not tell which point came
    // back.
    ASSERT_NE(recorded[0], recorded[1]);
    auto *timeline = Child<HDRTimelineDockWidget>("timeline_window");
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->getEntryCount(), 2);

    // Closed, then opened again with the key that "shortcuts.ini" gives it.
    QAction *timelineCommand = Command("Timeline");
    ASSERT_NE(timelineCommand, nullptr);
    EXPECT_EQ(timelineCommand->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    timeline->close();
    QApplication::processEvents();
    ASSERT_FALSE(timeline->isVisible());
    // A window shortcut responds only in the active window, so the window is made active before
    // the key is sent.
    QApplication::setActiveWindow(m_Window.get());
    QTest::keyClick(m_Window.get(), Qt::Key_T, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(timeline->isVisible());
    // The action has to follow the dock, or the next use of the key would toggle it the wrong way.
    EXPECT_TRUE(timelineCommand->isChecked());

    // A click on the older point's picture replaces nothing; its load button brings the
    // point's result back.
    qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, 10);
    // The result at brightness 10, which no undo point holds; the click on the picture must leave
    // exactly this in place.
    const std::vector<uint16_t> work = FirstUseResult(*m_Window);
    // Entries are numbered from the oldest, so suffix 0 is the point written at brightness 40.
    auto *picture = timeline->findChild<QWidget *>(QStringLiteral("timelineLabel0"));
    auto *load = timeline->findChild<QWidget *>(QStringLiteral("timelineLoad0"));
    ASSERT_TRUE(picture && load);
    qm_test::Quietly([&] { qm_test::ClickInWindow(picture); });
    EXPECT_EQ(FirstUseResult(*m_Window), work);
    qm_test::Quietly([&] { qm_test::ClickInWindow(load); });
    EXPECT_EQ(FirstUseResult(*m_Window), recorded[0]);
    // The highlight has to move to the loaded entry, though entry 1 was written later.
    EXPECT_EQ(timeline->HighlightedEntry(), 0);
}

TEST_F(MainWindowFirstUse, ClosingTheDocumentLeavesTheStartPageAlone)
{
    ASSERT_TRUE(OpenPicture());
    qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, 30);
    for (const char *command : {"Exif", "Histogramm", "Compare Window"}) {
        QAction *action = Command(command);
        ASSERT_NE(action, nullptr) << command;
        // trigger() toggles a checkable action, so an entry that is already on is left alone;
        // triggering it would close its dock.
        if (!action->isChecked())
            qm_test::Quietly([&] { action->trigger(); });
    }
    QApplication::processEvents();
    const QList<QDockWidget *> infoDocks = {Child<QDockWidget>("m_pExifDock"), Child<QDockWidget>("m_pHistogramDock"),
                                            Child<QDockWidget>("compare_window")};
    for (QDockWidget *dock : infoDocks) {
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
    }

    // The document closed without saving it.
    {
        // Set up before newProject(), because the question is modal and the call does not return
        // until it is answered. The object has to live until then, hence the block.
        const auto no = qm_test::ClickMessageBoxButton(HDRMainWindow::tr("Nein"));
        qm_test::Quietly([&] { m_Window->newProject(); });
    }
    QApplication::processEvents();
    ASSERT_EQ(m_Window->GetExposureSeries(), nullptr);
    for (QDockWidget *dock : infoDocks)
        EXPECT_FALSE(dock->isVisible()) << dock->objectName().toStdString();
    auto *startPage = Child<QDockWidget>("m_pInfoDockWidgetStart");
    ASSERT_NE(startPage, nullptr);
    EXPECT_TRUE(startPage->isVisible());
    // More than half of the window's height: with the 1000 pixels asked for in SetUp(), more than
    // 500.
    EXPECT_GT(startPage->height(), m_Window->height() / 2) << "squeezed to a strip";

    // The next picture brings the docks back as the user left them.
    ASSERT_TRUE(OpenPicture());
    QApplication::processEvents();
    for (QDockWidget *dock : infoDocks)
        EXPECT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
}

TEST_F(MainWindowFirstUse, TheExpertDockKeepsItsFullHeight)
{
    ASSERT_TRUE(OpenPicture());
    auto *dock = Child<HDRPostProcessingDockWidget>("m_pPostProcessingDockWidget");
    ASSERT_NE(dock, nullptr);
    // An ASSERT in here leaves only the lambda, so the test goes on to the next stage; `after`
    // tells which stage failed.
    const auto fillsTheDock = [&](const char *after) {
        QApplication::processEvents();
        // The dock's widget is fetched anew each time, so the check holds even if a stage has
        // replaced it.
        auto *area = qobject_cast<QScrollArea *>(dock->widget());
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(dock->isVisible()) << after;
        // The title bar and the frame aside, the scroll area takes the dock's height.
        EXPECT_GT(area->height(), dock->height() - 60) << after << ": " << area->height() << " of " << dock->height();
    };
    fillsTheDock("loading a picture");
    qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, 25);
    fillsTheDock("adding an operator");
    qm_test::Quietly([&] { Command("Undopunkt setzen")->trigger(); });
    // Moves the stack away from the state in the undo point, so that loading point 0 has to change
    // it back from -25 to 25.
    qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, -25);
    qm_test::Quietly([&] { m_Window->LoadUndoPoint(0); });
    fillsTheDock("loading an undo point");
    ASSERT_TRUE(OpenPicture());
    fillsTheDock("loading a new picture");
}

// How much an entry's text stands out from the menu's background: the summed difference
// of its pixels from the background's colour.
long MenuEntryInk(const QImage &picture, const QRect &rect)
{
    // Samples the background two pixels inside the right edge at half height, so the entry must
    // have neither text nor an arrow at that spot.
    const QRgb background = picture.pixel(rect.right() - 2, rect.center().y());
    long sum = 0;
    // Both loops include the last row and column, because QRect::bottom() and right() name the
    // last pixel inside the rectangle.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // The absolute difference makes the measure work for light text on dark and for dark
            // text on light alike.
            sum += std::abs(qGray(pixel) - qGray(background));
        }
    return sum;
}

TEST_F(MainWindowFirstUse, DisabledMenuEntriesAreDimmerThanEnabledOnes)
{
    QMenu *fileMenu = nullptr;
    // Finds the menu by what it contains and not by its title, so the search does not depend on
    // the menu's name.
    for (QAction *action : m_Window->menuBar()->actions())
        if (action->menu() && action->menu()->actions().contains(Command("Ergebnisbild speichern...")))
            fileMenu = action->menu();
    ASSERT_NE(fileMenu, nullptr);
    QAction *entry = Command("Ergebnisbild speichern...");
    // popup() returns at once, unlike exec(), which would block the test until the menu closes.
    fileMenu->popup(m_Window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    const auto inkOf = [&](bool enabled) {
        entry->setEnabled(enabled);
        // Without an active entry no highlight is drawn, so the two measurements differ by the
        // enabled state alone.
        fileMenu->setActiveAction(nullptr);
        fileMenu->repaint();
        return MenuEntryInk(fileMenu->grab().toImage(), fileMenu->actionGeometry(entry));
    };
    const long disabled = inkOf(false);
    const long enabled = inkOf(true);
    fileMenu->hide();
    // At least a tenth less ink is demanded, so tiny rendering differences do not count: with
    // 10000 enabled, disabled must stay below 9000.
    EXPECT_LT(disabled, enabled * 9 / 10);
}

// The current font size (and style) is the checked entry of its submenu, and the user sees
// which one it is: its icon stands on a marked field that an unchecked entry lacks.
TEST_F(MainWindowFirstUse, TheCheckedEntryOfASubmenuIsMarked)
{
    QMenu *sizes = nullptr;
    for (QAction *top : m_Window->menuBar()->actions())
        for (QAction *action : top->menu() ? top->menu()->actions() : QList<QAction *>())
            if (action->menu() && action->menu()->actions().contains(Command("Fontsize 3")))
                sizes = action->menu();
    ASSERT_NE(sizes, nullptr);
    QAction *current = Command("Fontsize 3");
    // Checked before the state is toggled by hand below, since afterwards it would say nothing
    // about the default.
    ASSERT_TRUE(current->isChecked()) << "the default size";
    sizes->popup(m_Window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sizes));
    // The icon's column of the entry: the padding, the icon and the field around it.
    const auto inkOf = [&](bool checked) {
        current->setChecked(checked);
        sizes->setActiveAction(nullptr);
        sizes->repaint();
        const QRect entry = sizes->actionGeometry(current);
        const QImage picture = sizes->grab().toImage();
        const QRgb background = picture.pixel(entry.right() - 2, entry.center().y());
        // The icon's width plus 12 pixels: with a style whose small icons are 16 wide, the first
        // 28 columns are summed. The entry's text to the right is the same in both states and
        // would only dilute the difference.
        const int width = sizes->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, sizes) + 12;
        long sum = 0;
        for (int y = entry.top(); y <= entry.bottom(); ++y)
            for (int x = entry.left(); x < entry.left() + width; ++x)
                sum += std::abs(qGray(picture.pixel(x, y)) - qGray(background));
        return sum;
    };
    const long unchecked = inkOf(false);
    const long checked = inkOf(true);
    sizes->hide();
    // The mark must add at least half as much ink again: with 2000 unchecked, checked has to be
    // above 3000.
    EXPECT_GT(checked, unchecked * 3 / 2);
}

} // namespace main_window_first_use_test
