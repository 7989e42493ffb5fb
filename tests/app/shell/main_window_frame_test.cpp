// The frame of the real main window: its two tool bars and their sets, the start page and
// its commands, the application-wide event filter, dragged files, the keys of
// "shortcuts.ini", and the docks that the dock actions open, close and follow.

#include "shipped_shortcuts.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"

#include "model/exposure_series.h"
#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/info_docks.h"
#include "views/preview_label.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dock_widgets.h"
#include "foundation/hdr_slider.h"
#include "foundation/shortcut_manager.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "projects/recent_projects.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHelpEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QWheelEvent>
#include "support/build_paths.h"
#include "support/window_input.h"

namespace main_window_frame_test {

// Translates in the main window's own context, so expected texts equal the ones the window shows,
// whichever language is loaded.
QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// Counts the events that reach it, to see which ones the window's filter swallows.
class CountingWidget : public QWidget
{
public:
    int toolTips = 0;
    int keys = 0;

protected:
    // An event filter on the application sees an event before its receiver does. When the filter
    // swallows one, this method is not called and the counter stays as it was.
    bool event(QEvent *event) override
    {
        // The comparison adds 1 or 0. The event is then passed on, so the widget still behaves
        // like a plain QWidget.
        toolTips += event->type() == QEvent::ToolTip;
        keys += event->type() == QEvent::KeyPress;
        return QWidget::event(event);
    }
};

// SetUp() only writes the picture. Each test opens the window itself, because some have to place
// recent projects or a key file on disk before the window reads them.
class MainWindowFrame : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_sImagePath = QDir::current().absoluteFilePath(QStringLiteral("IMG_0202.png"));
        qm_test::writePng16(m_sImagePath, qm_test::gradientImage(96, 64), 96, 64);
    }
    void TearDown() override
    {
        // The window is destroyed before its key file is removed; a file left behind would change
        // the keys of the next test that runs in this folder.
        m_Window.reset();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    }

    void OpenWindow() { m_Window = Open(); }

    void Load()
    {
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(m_sImagePath, true));
        testing::internal::GetCapturedStdout();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    // The main tool bar's entries: action texts, "-" for separators, "logo" for the logo.
    QStringList ToolBarEntries() const
    {
        QStringList entries;
        auto *bar = m_Window->findChild<QToolBar *>(QStringLiteral("toolBar"));
        for (QAction *action : bar->actions()) {
            // The separators are sorted out first. What remains is told apart by its widget: the
            // logo is a GUI::CPushButton, and other entries are listed by their action's text. The
            // bar must exist, since it is used unchecked.
            if (action->isSeparator())
                entries << QStringLiteral("-");
            else if (qobject_cast<GUI::CPushButton *>(bar->widgetForAction(action)))
                entries << QStringLiteral("logo");
            else
                entries << action->text();
        }
        return entries;
    }

    template <typename Dock> Dock *Find(const char *name) const
    {
        return m_Window->findChild<Dock *>(QLatin1String(name));
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    QString m_sImagePath;
};

TEST_F(MainWindowFrame, TheToolBarOffersTheStartSetUntilThereIsWork)
{
    OpenWindow();
    auto *bar = m_Window->findChild<QToolBar *>(QStringLiteral("toolBar"));
    auto *imageBar = m_Window->findChild<QToolBar *>(QStringLiteral("toolBarImage"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(imageBar, nullptr);
    for (QToolBar *toolBar : {bar, imageBar}) {
        EXPECT_EQ(toolBar->iconSize(), QSize(38, 38));
        EXPECT_EQ(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // With its toggle action disabled, a tool bar cannot be hidden from the window's context
        // menu.
        EXPECT_FALSE(toolBar->toggleViewAction()->isEnabled());
        EXPECT_EQ(toolBar->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    }
    EXPECT_EQ(bar->windowTitle(), T("Werkzeugleiste"));
    EXPECT_EQ(ToolBarEntries(), (QStringList{"logo", "-", T("Bilddaten-Browser..."), "-", T("History anzeigen..."), "-",
                                             T("Velquin Sorvane Einzelbild laden..."), T("Projekt öffnen...")}));
    // Silk's 16-pixel pictures are shown doubled, pixel for pixel.
    const QIcon load = Command("Velquin Sorvane Einzelbild laden...")->icon();
    // The bar asks for 38 x 38 but gets 32 x 32, the largest whole multiple of 16 that fits.
    // Scaling to 38 would blur the picture.
    EXPECT_EQ(load.actualSize(QSize(38, 38)), QSize(32, 32));
    const QImage big = load.pixmap(QSize(32, 32)).toImage();
    const QImage small = load.pixmap(QSize(16, 16)).toImage();
    // Pixel (4, 10) of the small picture must cover columns 8 to 9 and rows 20 to 21 of the
    // doubled one. This line tests the lower right corner of that block, the next one its upper
    // left.
    EXPECT_EQ(big.pixel(9, 21), small.pixel(4, 10));
    EXPECT_EQ(big.pixel(8, 20), small.pixel(4, 10));

    Load();
    // With no sibling program installed there is no family button and no box.
    EXPECT_EQ(ToolBarEntries(), (QStringList{T("Startseite"),
                                             "-",
                                             T("History anzeigen..."),
                                             "-",
                                             T("Projekt speichern"),
                                             "-",
                                             T("Tonemapping/Post-Processing"),
                                             "-",
                                             T("Ergebnisbild speichern..."),
                                             T("Ergebnisbild drucken..."),
                                             "-",
                                             T("Ergebnisbild extern öffnen"),
                                             T("Belichtungsreihe erzeugen..."),
                                             "-",
                                             T("Undopunkt setzen"),
                                             T("Timeline"),
                                             "-",
                                             T("Panorama Viewer"),
                                             T("Compare Window"),
                                             "-",
                                             T("Histogramm")}));
    // Emptied, the document gives the start set back.
    m_Window->SetExposureSeries(nullptr);
    // The logo is in the start set alone, so the first entry is enough to tell the two sets apart;
    // the work set begins with the start page command.
    EXPECT_EQ(ToolBarEntries().first(), QStringLiteral("logo"));

    // So does the start page, chosen from the tool bar: loading and opening, no commands
    // of the picture that went.
    Load();
    // The next step is a real click on a tool button, which needs a window on screen.
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    ASSERT_EQ(ToolBarEntries().first(), T("Startseite"));
    // Answers the question about the unsaved document. It must be set up before the click, because
    // the modal box holds up the click until it is closed.
    const auto discard = qm_test::WhenModalShows([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::NoRole) {
                button->click();
                return;
            }
        box->reject();
    });
    testing::internal::CaptureStdout();
    qm_test::ClickInWindow(bar->widgetForAction(Command("Startseite")));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(m_Window->GetExposureSeries(), nullptr);
    // Here the full list is compared, because a leftover command of the closed picture could stand
    // anywhere in the bar.
    EXPECT_EQ(ToolBarEntries(), (QStringList{"logo", "-", T("Bilddaten-Browser..."), "-", T("History anzeigen..."), "-",
                                             T("Velquin Sorvane Einzelbild laden..."), T("Projekt öffnen...")}));
}

TEST_F(MainWindowFrame, TheStartPageOpensAnImageAndListsRecentProjects)
{
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("Harbour.quillmereProject"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file stays empty on purpose, as the refused load further down depends on
    // it.
    QFile(project).open(QIODevice::WriteOnly);
    const QString gone = QDir::current().absoluteFilePath(QStringLiteral("gone.quillmereProject"));
    QFile(gone).open(QIODevice::WriteOnly);
    AddRecentProject(gone);
    AddRecentProject(project);
    // Deleted after it was added to the list, so the list names a project that is no longer there
    // when the window opens.
    QFile::remove(gone);
    OpenWindow();
    auto *start = Find<HDRInfoDockWidget>("m_pInfoDockWidgetStart");
    ASSERT_NE(start, nullptr);
    // isVisibleTo() asks whether the dock would be seen if the window were. The window is never
    // shown in this test, so isVisible() would be false in any case.
    EXPECT_TRUE(start->isVisibleTo(m_Window.get()));
    const QString html = m_Window->GetStartPageHtml();
    // The mask drops the alpha byte and %06x keeps leading zeros: 0xFF0A0B0C becomes "0a0b0c",
    // which is the form an HTML colour needs.
    const QString colour = QString::asprintf("%06x", unsigned(MP_UI_GetBackgroundColor()) & 0xFFFFFFu);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html><body bgcolor=\"#") + colour + QStringLiteral("\">")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\":/images/velquinback.png\" >")));
    // A missing resource would leave the HTML unchanged, so the picture behind the address is
    // loaded as well.
    EXPECT_FALSE(QImage(QStringLiteral(":/images/velquinback.png")).isNull());
    // A project that still exists is offered as a link; one that is gone is not offered.
    const QString page = start->TextBrowser()->toPlainText();
    EXPECT_TRUE(page.contains(T("Velquin Sorvane Einzelbild laden...")));
    EXPECT_TRUE(page.contains(T("Zuletzt verwendete Projekte")));
    EXPECT_TRUE(page.contains(QStringLiteral("Harbour")));
    EXPECT_FALSE(page.contains(QStringLiteral("gone")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"quillmere:recent-project/0\"")));
    // Two projects were added but just one link may exist, and it has number 0.
    EXPECT_FALSE(html.contains(QStringLiteral("quillmere:recent-project/1")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"quillmere:open-project\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"quillmere:load-image\"")));

    // The project's link opens it; this one is an empty file, which the load refuses.
    QString refusal;
    {
        // The block ends this helper's life before the next one is made, so the two modal windows
        // of this test are answered separately.
        auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
            refusal = qm_test::MessageBoxText(modal);
            auto *box = qobject_cast<QMessageBox *>(modal);
            // An ASSERT may stand in this lambda because it returns void; it leaves the lambda,
            // not the test.
            ASSERT_NE(box, nullptr);
            box->buttons().first()->click();
        });
        testing::internal::CaptureStdout();
        // Emitting the browser's signal stands for a click on the link, without having to find its
        // position on the page.
        emit start->TextBrowser()->anchorClicked(QUrl(QStringLiteral("quillmere:recent-project/0")));
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(refusal, T("Projektdateien unvollständig."));
    EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);

    // The image link runs the load command with its dialog.
    auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(m_sImagePath);
        // QFileDialog::accept() is protected, but the same virtual function is public in QDialog.
        // The call through the base class still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
    testing::internal::CaptureStdout();
    emit start->TextBrowser()->anchorClicked(QUrl(QStringLiteral("quillmere:load-image")));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    // The loaded picture replaces the start page, so the dock that was visible at the start must
    // now be hidden.
    EXPECT_FALSE(start->isVisibleTo(m_Window.get())) << "the work takes the page's place";
    EXPECT_TRUE(Command("Informationsfenster")->isEnabled());
}

TEST_F(MainWindowFrame, TheEventFilterGuardsToolTipsWheelsAndEscape)
{
    OpenWindow();
    auto *options = m_Window->findChild<COptionsModel *>();
    ASSERT_NE(options, nullptr);
    // This widget is not a child of the window, so a suppressed event shows that the filter covers
    // the whole application.
    CountingWidget widget;
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    options->Values().toolTips = false;
    // The same event object is sent twice with just the option changed in between, so the option
    // alone decides whether it arrives.
    QApplication::sendEvent(&widget, &tip);
    EXPECT_EQ(widget.toolTips, 0);
    options->Values().toolTips = true;
    QApplication::sendEvent(&widget, &tip);
    EXPECT_EQ(widget.toolTips, 1) << "shown again without a restart";

    // A plain combo box keeps its choice under the wheel; the program's own handles it.
    QComboBox plain;
    GUI::CComboBox own(nullptr);
    // Both boxes go through the same list and start at the middle entry, so a wheel step in either
    // direction would have room to move them.
    for (QComboBox *box : {&plain, static_cast<QComboBox *>(&own)}) {
        box->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        box->setCurrentIndex(1);
    }
    const auto turn = [](QWidget *target) {
        // A vertical delta of -120 is one notch towards the user, which a combo box normally takes
        // as a step to the next entry.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        testing::internal::CaptureStdout();
        QApplication::sendEvent(target, &wheel);
        // Returns the text printed during the event, which is how the caller learns whether the
        // filter caught it.
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(turn(&plain), "HDRMainWindow::eventFilter() -> Wheel event of a 'QComboBox' caught.\n");
    // An unfiltered notch would have moved the choice from 1 to 2.
    EXPECT_EQ(plain.currentIndex(), 1);
    // The program's own box must pass the filter without the message. Other output is allowed, so
    // the text is searched and not compared.
    EXPECT_EQ(turn(&own).find("HDRMainWindow::eventFilter()"), std::string::npos);

    // Escape reaches the focused widget as usual while the interface shows.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &escape);
    // The count of 1 is this one key press: the events sent to the widget before it were tool
    // tips.
    EXPECT_EQ(widget.keys, 1);

    // Only files and folders may be dropped.
    const auto dragged = [&](QMimeData &data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Clears the accepted flag first, so a true result can only come from the window's own
        // handling.
        enter.ignore();
        QApplication::sendEvent(m_Window.get(), &enter);
        return enter.isAccepted();
    };
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(dragged(text));
    QMimeData file;
    // A local file address is what a file manager supplies when a file is dragged; the text before
    // it has no address and is refused.
    file.setUrls({QUrl::fromLocalFile(m_sImagePath)});
    EXPECT_TRUE(dragged(file));
}

TEST_F(MainWindowFrame, KeysComeFromTheShortcutFile)
{
    QDir().mkpath(QStringLiteral("settings"));
    {
        // The block matters: QSettings writes its values to disk at the latest when it is
        // destroyed, which has to happen before the window opens and reads the file.
        QSettings file(QStringLiteral("settings/shortcuts.ini"), QSettings::IniFormat);
        // The values cover the accepted notations: the name of a standard key, a written
        // combination, an empty string for no key, and the name of a single key. "Qt::Key_Bogus"
        // is the counterexample.
        file.setValue(QStringLiteral("Menu/openProjectAct"), QStringLiteral("QKeySequence::Open"));
        file.setValue(QStringLiteral("Menu/loadImageAct"), QStringLiteral("Ctrl+Q"));
        file.setValue(QStringLiteral("Menu/exitAct"), QString());
        file.setValue(QStringLiteral("Other/zoomIn"), QStringLiteral("Qt::Key_Plus"));
        file.setValue(QStringLiteral("Other/zoomOut"), QStringLiteral("Qt::Key_Bogus"));
        file.setValue(QStringLiteral("Other/zoomActualSize"), QStringLiteral("Ctrl+1"));
        file.setValue(QStringLiteral("CropWindow/moveLeft"), QStringLiteral("Qt::Key_Left"));
        file.setValue(QStringLiteral("HDRAlgorithmBrowser/delete"), QStringLiteral("Del"));
    }
    OpenWindow();
    EXPECT_EQ(Command("Projekt öffnen...")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(Command("Velquin Sorvane Einzelbild laden...")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(Command("Beenden")->shortcut().isEmpty());
    QList<QKeySequence> keys;
    // Direct children only, because the crop window and the variant browser inside the main window
    // have shortcuts of their own, which are counted separately below.
    for (const QShortcut *shortcut : m_Window->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
        keys << shortcut->key();
    // Three zoom keys are in the file but two shortcuts result: the plus key and Ctrl+1. The list
    // also fixes their order, on which the end of this test relies.
    EXPECT_EQ(keys, (QList<QKeySequence>{QKeySequence(Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_1)}))
        << "a key name outside the eight gives no shortcut";
    // The crop window reads its own category: three variants of the one key given.
    EXPECT_EQ(m_Window->findChild<QWidget *>(QStringLiteral("CropLabel"))->findChildren<QShortcut *>().size(),
              3);
    // So does the variant browser: one key given, one shortcut.
    const QList<QShortcut *> browserKeys =
        m_Window->findChild<QWidget *>(QStringLiteral("HDRalgorithmbrowser"))->findChildren<QShortcut *>();
    ASSERT_EQ(browserKeys.size(), 1);
    // "Del" in the file and Qt::Key_Delete name the same key, so the text was parsed and not just
    // stored.
    EXPECT_EQ(browserKeys.first()->key(), QKeySequence(Qt::Key_Delete));

    // The plus key zooms the image view in.
    Load();
    m_Window->show();
    QApplication::setActiveWindow(m_Window.get());
    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    // Sets a known zoom first; starting from an automatic fit, the comparison would depend on the
    // window's size.
    view->actualSizeClicked();
    const float before = view->zoomSlider()->GetValue();
    // The first direct shortcut is the plus key, as the list above has shown. Its signal is
    // emitted directly, so the test does not depend on keyboard focus.
    emit m_Window->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly).first()->activated();
    EXPECT_GT(view->zoomSlider()->GetValue(), before);
}

// A plain TEST without the fixture: it reads the shipped key file and needs no window.
TEST(ShippedShortcuts, NameOnlyCommandsTheWindowReads)
{
    const QString path = CShortcutManager::DefaultFilePath(TestProgramDir());
    ASSERT_TRUE(QFile::exists(path));
    QSettings file(path, QSettings::IniFormat);
    ASSERT_EQ(file.status(), QSettings::NoError);
    // The names the file may use in its menu group. A command that is missing from the file is no
    // error, since the loop goes through the file's keys and not through this list.
    const QStringList menu{"newProjectAct",
                           "openProjectAct",
                           "saveProjectAct",
                           "saveProjectAsAct",
                           "loadImageAct",
                           "saveResultImageAct",
                           "sendResultImageToAct",
                           "createExposureSeriesAct",
                           "setUndoAct",
                           "timelineWindowAct",
                           "printResultImageAct",
                           "clipboardResultImageAct",
                           "exitAct",
                           "postProcessingAct",
                           "rawDevelopmentAct",
                           "restoreDefaultWindowStateAct",
                           "propertiesAct",
                           "homepageAct",
                           "aboutAct",
                           "showExifAct",
                           "showHistogramMenuAct",
                           "showFullscreenAct",
                           "frameColorAct"};
    const QStringList other{"zoomIn", "zoomOut", "zoomFitToScreen", "zoomActualSize", "realtimeMode", "magnifierLock"};
    for (const auto &[group, names] : {std::pair{QStringLiteral("Menu"), menu}, {QStringLiteral("Other"), other}}) {
        // Inside the group childKeys() returns bare names such as "zoomIn". The endGroup() below
        // has to match it, or the second pass would look inside the first group.
        file.beginGroup(group);
        for (const QString &key : file.childKeys()) {
            EXPECT_TRUE(names.contains(key)) << group.toStdString() << "/" << key.toStdString();
            CShortcutManager manager(path);
            manager.SetCategory(group);
            // A key text that cannot be read gives an empty sequence, so this finds misspelt key
            // names that the name check lets through.
            EXPECT_FALSE(manager.GetKeySequence(key).isEmpty()) << key.toStdString();
        }
        file.endGroup();
    }
}

TEST_F(MainWindowFrame, DockActionsAndDocksKeepInStep)
{
    OpenWindow();
    Load();
    // Docks count as viewed only when they are seen.
    m_Window->show();
    // The three docks are found by object name, while the actions below are found by their text.
    auto *histogram = Find<HDRHistogramDockWidget>("m_pHistogramDock");
    auto *exif = Find<HDRExifDockwidget>("m_pExifDock");
    auto *compare = Find<CCompareDockWidget>("compare_window");
    QAction *histogramBar = nullptr, *histogramMenu = nullptr;
    // Two actions carry the same text. The first one found fills histogramBar and the next one
    // histogramMenu; the conditional picks which variable is assigned.
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == T("Histogramm"))
            (histogramBar ? histogramMenu : histogramBar) = action;
    ASSERT_TRUE(histogram && exif && compare && histogramBar && histogramMenu);
    // Which of the two is the tool bar's does not matter: either sets the other.
    for (QAction *action : {histogramBar, histogramMenu}) {
        // Each pass opens the dock through one of the actions and closes it through the dock's own
        // signal, so both directions are checked for both actions.
        action->trigger();
        EXPECT_TRUE(histogramBar->isChecked());
        EXPECT_TRUE(histogramMenu->isChecked());
        EXPECT_TRUE(histogram->isVisibleTo(m_Window.get()));
        emit histogram->closeClicked();
        EXPECT_FALSE(histogramBar->isChecked());
        EXPECT_FALSE(histogramMenu->isChecked());
    }
    // Opened twice in the loop, once per action; the two closings add nothing.
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iHistogramViewed")), 2);

    Command("Exif")->trigger();
    EXPECT_TRUE(exif->isVisibleTo(m_Window.get()));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iExifViewed")), 1);
    emit exif->closeClicked();
    EXPECT_FALSE(Command("Exif")->isChecked());

    Command("Compare Window")->trigger();
    EXPECT_TRUE(compare->isVisibleTo(m_Window.get()));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iCompareWindowViewed")), 1);

    // The hidden interface: the image alone; Escape brings back what was shown, and only that.
    exif->hide();
    QAction *hide = Command("Interface ein/ausblenden");
    ASSERT_TRUE(hide->isEnabled());
    hide->trigger();
    EXPECT_TRUE(m_Window->isFullScreen());
    // Here isVisible() is meaningful, since the window has been shown.
    EXPECT_FALSE(compare->isVisible());
    EXPECT_FALSE(m_Window->findChild<QToolBar *>(QStringLiteral("toolBar"))->isVisible());
    // The dock commands are disabled while the interface is hidden, so none of them can bring a
    // dock back over the picture.
    EXPECT_FALSE(Command("Exif")->isEnabled());
    EXPECT_FALSE(histogramMenu->isEnabled());
    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    EXPECT_TRUE(view->fitButton()->isChecked()) << "the picture fits the screen";
    // Escape goes to the image view, the part that is left on screen. The checks after it show
    // that the action, the window state and the docks are all restored together.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(hide->isChecked());
    EXPECT_FALSE(m_Window->isFullScreen());
    EXPECT_TRUE(compare->isVisible());
    // Separates restoring from simply showing everything: the compare dock was open and returns,
    // this one was not and stays hidden.
    EXPECT_FALSE(exif->isVisible());
    EXPECT_TRUE(m_Window->findChild<QToolBar *>(QStringLiteral("toolBar"))->isVisible());
    EXPECT_TRUE(Command("Exif")->isEnabled());
    EXPECT_FALSE(view->fitButton()->isChecked()) << "back at the actual size";

    emit compare->SigClosed();
    EXPECT_FALSE(Command("Compare Window")->isChecked());

    int width = 0, height = 0;
    m_Window->GetTimelinePreviewSize(&width, &height);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // A third of the screen's width in whole pixels and three quarters of that in height: a screen
    // 1920 wide gives 640 x 480.
    EXPECT_EQ(width, screenWidth / 3);
    EXPECT_EQ(height, width * 3 / 4);
}

// F11 hides every dock of the stage the user is in, the timeline with its undo points
// included, and keeps that stage: what the windows and the save take is still its picture.
TEST_F(MainWindowFrame, TheHiddenInterfaceHidesTheDocksOfEitherStage)
{
    // Created before the window opens, so that the window finds the shipped keys this test
    // presses.
    const qm_test::ShippedShortcuts keys;
    OpenWindow();
    Load();
    m_Window->show();
    auto *timeline = Find<QDockWidget>("timeline_window");
    auto *exposures = Find<QDockWidget>("m_pExposureSeriesDock");
    auto *presets = Find<QDockWidget>("m_pPresetsDockWidget");
    ASSERT_TRUE(timeline && exposures && presets);
    testing::internal::CaptureStdout();
    // The undo point is set by its key, which puts the timeline on screen and so adds one more
    // dock that has to be hidden and restored.
    qm_test::KeyInWindow(m_Window.get(), Qt::Key_U, Qt::ControlModifier);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(timeline->isVisible()) << "an undo point opens the timeline";

    // Lists the names of all visible docks as one sorted string, so two moments can be compared
    // whatever order the children are found in, and a failure prints the names.
    const auto shownDocks = [this] {
        QStringList shown;
        for (const QDockWidget *dock : m_Window->findChildren<QDockWidget *>())
            if (dock->isVisible())
                shown << dock->objectName();
        shown.sort();
        return shown.join(QLatin1Char(' ')).toStdString();
    };
    // The post-processing stage comes first because a loaded picture opens in it. The second pass
    // then switches to the exposure stage.
    for (const bool exposureStage : {false, true}) {
        SCOPED_TRACE(exposureStage ? "exposure stage" : "post-processing stage");
        if (exposureStage)
            m_Window->SetViewMode(1);
        // Makes sure that the pass really is in its stage: the exposure dock belongs to one, the
        // presets dock to the other.
        EXPECT_EQ(exposures->isVisible(), exposureStage);
        EXPECT_EQ(presets->isVisible(), !exposureStage);
        // Taken in full view, after the switch of stage, as the state that Escape has to bring
        // back.
        const std::string before = shownDocks();
        const bool postProcessing = Command("Tonemapping/Post-Processing")->isChecked();

        testing::internal::CaptureStdout();
        qm_test::KeyInWindow(m_Window.get(), Qt::Key_F11);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(m_Window->isFullScreen());
        EXPECT_EQ(shownDocks(), "") << "the image alone";
        int width = 0, height = 0, seriesWidth = 0, seriesHeight = 0;
        // Compares the addresses of the two buffers, not their pixels. They are the same buffer
        // just when the window is showing the series, so the comparison tells the stage even with
        // every dock hidden.
        const bool seriesPicture =
            m_Window->GetCurrentImage(&width, &height) == m_Window->GetSeriesImage(&seriesWidth, &seriesHeight);
        EXPECT_EQ(seriesPicture, exposureStage) << "the stage stays what it was";

        testing::internal::CaptureStdout();
        qm_test::KeyInWindow(m_Window.get(), Qt::Key_Escape);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(m_Window->isFullScreen());
        EXPECT_EQ(shownDocks(), before) << "back as they were, and only those";
        // The command's check mark is compared as well, because docks that look right could still
        // go with the wrong stage.
        EXPECT_EQ(Command("Tonemapping/Post-Processing")->isChecked(), postProcessing);
    }

    // Escape in a window opened over the hidden interface closes that window and leaves
    // the picture filling the screen.
    testing::internal::CaptureStdout();
    qm_test::KeyInWindow(m_Window.get(), Qt::Key_F11);
    testing::internal::GetCapturedStdout();
    // The loop has left the interface visible, so this F11 hides it once more, now in the exposure
    // stage.
    ASSERT_TRUE(m_Window->isFullScreen());
    // Stays false if no modal window ever appears, so the check below also fails when the command
    // opens nothing.
    bool closedByEscape = false;
    {
        const auto escape = qm_test::WhenModalShows([&](QWidget *modal) {
            // The key goes to the window handle of the modal window, so it takes the route of a
            // real key press, past the application's event filter.
            QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
            // Read at once inside the helper, as the dialog need not exist any more when trigger()
            // returns.
            closedByEscape = !modal->isVisible();
        });
        Command("Über dieses Programm...")->trigger();
    }
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(m_Window->isFullScreen());
    EXPECT_TRUE(Command("Interface ein/ausblenden")->isChecked());
    EXPECT_EQ(shownDocks(), "");
}

TEST_F(MainWindowFrame, TheHistogramDockDrawsWhatIsShownAndEnlargesItInTheView)
{
    OpenWindow();
    Load();
    auto *histogram = Find<HDRHistogramDockWidget>("m_pHistogramDock");
    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    // A loaded image opens in the post-processing stage, which shows the result.
    emit histogram->showHistogram();
    // The size is taken after the dock's signal, from the same result that the expected picture is
    // drawn from.
    const QSize result = CPostProcessing::GetResultSize();
    ASSERT_NE(CPostProcessing::GetResultBuffer(), nullptr);
    // Pixmaps have no comparison of their own, so both sides are turned into images. The expected
    // picture is drawn as wide and as high as the result itself, hence the size is passed twice.
    EXPECT_EQ(view->previewLabel()->pixmap().toImage(),
              RenderHistogramPixmap(CPostProcessing::GetResultBuffer(), uint32_t(result.width()),
                                    uint32_t(result.height()), result.width(), result.height(), true, false, false,
                                    false, false)
                  .toImage());
    EXPECT_TRUE(view->isFitToScreen());

    // The exposure stage shows the series' fused image.
    testing::internal::CaptureStdout();
    m_Window->editExposureLatitude();
    testing::internal::GetCapturedStdout();
    // The first part has left the fit switched on. It is switched off here, so the check at the
    // end shows the signal switching it on again.
    view->setFitToScreen(false);
    emit histogram->showHistogram();
    CExposureSeries *series = m_Window->GetExposureSeries();
    // The source is now the series and no longer the result buffer: the same signal has to follow
    // the stage.
    EXPECT_EQ(view->previewLabel()->pixmap().toImage(),
              series->GetHistogramPixmap(-1, -1, true, false, false, false, false).toImage());
    EXPECT_TRUE(view->isFitToScreen());
    // The dock draws at its label's size.
    const QSize size = histogram->pictureSize();
    const QLabel *label = histogram->findChild<QLabel *>(QStringLiteral("histogramLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pixmap().toImage(),
              series->GetHistogramPixmap(size.width(), size.height(), true, false, false, false, false).toImage());
}

} // namespace main_window_frame_test
