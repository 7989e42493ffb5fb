// The end of the session through the real main window: a real SIGTERM through the
// program's signal layer, wired to the window as the program's main wires it, while the
// window works (a recovery project that cannot be written, a painter page, a batch run, a
// slider playback, a gallery run, a long calculation). Each case checks that the window
// reported its end, which leaves the program's event loop, how long that took from the
// signal (reported; only a generous bound is asserted), that no window was left over and
// what was written. Files from outside that arrive during work wait in the order they came
// and are all carried out afterwards. The session manager's request before a logout saves
// the work and leaves it open; the recovered work of a saved project is that project's.

#include "modal_script.h"
#include "stack_editing.h"
#include "support/quietly.h"
#include "support/window_input.h"
#include "shipped_shortcuts.h"
#include "window_fixture.h"

#include "app/batch/batch_test_support.h"
#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "support/small_disk.h"

#include "foundation/program_version.h"

#include "addons/painter_texture_files.h"
#include "addons/painter_textures.h"
#include "batch/batch_window.h"
#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "hdr/exposure_label.h"
#include "model/exposure.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "pipeline/pp_operator.h"
#include "platform/termination_signals.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "selectivepainter/central_controls.h"
#include "selectivepainter/selective_painter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSessionManager>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace main_window_session_end_test
{

using qm_test::ClickButton;
using qm_test::CWhen;
using qm_test::ModalScript;
using qm_test::Quietly;

// Bound of every end of the session: generous, far over what any case takes.
constexpr qint64 kEndBoundMs = 30000;

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// A click as the window system delivers it, on the control scrolled into view. The
// offscreen screen is smaller than some windows; a control beyond its edge gets the click
// itself.
void ClickAsUser(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << widget->objectName().toStdString();
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(widget);
    QWidget *window = widget->window();
    const QPoint place = widget->mapTo(window, widget->rect().center());
    const bool shown = widget->visibleRegion().contains(widget->rect().center());
    if (shown && window->windowHandle() && QRect(QPoint(), window->windowHandle()->size()).contains(place))
        qm_test::ClickInWindow(widget);
    else
        QTest::mouseClick(widget, Qt::LeftButton);
}

// The program's wiring of the end of the session, with a clock from the signal to the
// window's report and the event loop the report leaves.
class CSessionEndProbe
{
public:
    explicit CSessionEndProbe(HDRMainWindow *window)
    {
        QObject::connect(&m_Signals, &qm::platform::TerminationSignals::terminationRequested, window,
                         [window] { window->RequestTermination(); });
        QObject::connect(window, &HDRMainWindow::terminationFinished, &m_Loop, [this] {
            if (m_iEndMs < 0)
                m_iEndMs = m_Clock.elapsed();
            ++m_iReports;
            m_Loop.exit(0);
        });
    }
    // SIGTERM to this process, as a logout sends it.
    void Send()
    {
        m_Clock.start();
        m_bSent = ::kill(::getpid(), SIGTERM) == 0;
    }
    bool Sent() const { return m_bSent; }
    // Runs an event loop until the window reports its end (at once when it already has);
    // true when it did, once, within the bound.
    bool WaitForEnd()
    {
        if (m_iReports == 0 && m_bSent) {
            QTimer bound;
            bound.setSingleShot(true);
            QObject::connect(&bound, &QTimer::timeout, &m_Loop, [this] { m_Loop.exit(1); });
            bound.start(int(kEndBoundMs));
            m_Loop.exec();
        }
        return m_iReports == 1;
    }
    qint64 EndMs() const { return m_iEndMs; }

private:
    qm::platform::TerminationSignals m_Signals;
    QEventLoop m_Loop;
    QElapsedTimer m_Clock;
    qint64 m_iEndMs = -1;
    int m_iReports = 0;
    bool m_bSent = false;
};

// Takes the pages the program hands to the desktop, instead of a web browser.
class CUrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { m_Urls << url; }

public:
    QList<QUrl> m_Urls;
};

class MainWindowSessionEnd : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_Urls, "open");
        OpenWindow();
    }
    void TearDown() override
    {
        m_Window.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetAskSaveProject(1);
        MP_UI_SetAbort(0);
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    void OpenWindow()
    {
        m_Window.reset();
        m_Window = Open();
        Options().Values().autoSafeBox = false;
        Options().Values().autoInfoBox = false;
        Options().Values().undoSafetyMem.value = 0.0;
        Options().Values().progressBar = 3;
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    }
    COptionsModel &Options() const { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    QString WritePicture(const char *name, int width = 320, int height = 240) const
    {
        const QString path = QDir::current().absoluteFilePath(QLatin1String(name));
        qm_test::writePng16(path, qm_test::gradientImage(width, height), width, height);
        return path;
    }
    // The picture as the document, in the post-processing stage with the first preset.
    void LoadForPostProcessing(const QString &path)
    {
        ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(path, true); }));
        Quietly([&] { QTest::mouseClick(PresetsDock()->boxAt(0)->previewLabel, Qt::LeftButton); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_Window->IsDocumentBusy(); }, 60000));
    }
    HDRPresetsDockWidget *PresetsDock() const
    {
        return m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    }
    HDRPostProcessingDockWidget *PostDock() const
    {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    }
    // Adds the catalogue's operator to the stack with a double click, as the user does (a
    // change that recalculates the result).
    void AddOperator(const char *kernel)
    {
        auto *list = PostDock()->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
        ASSERT_NE(list, nullptr);
        // The catalogue shows in the expert mode.
        if (!list->isVisible())
            QTest::mouseClick(PostDock()->findChild<QAbstractButton *>(QStringLiteral("m_pExpertModeButton")),
                              Qt::LeftButton);
        ASSERT_TRUE(list->isVisible());
        const uint32_t id = PP_OperatorId(QLatin1String(kernel));
        QListWidgetItem *item = nullptr;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == id)
                item = list->item(row);
        ASSERT_NE(item, nullptr) << kernel;
        list->scrollToItem(item);
        const QPoint place = list->visualItemRect(item).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, place);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
    }
    QWidget *ParameterPage() const
    {
        return PostDock()->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"))->currentWidget();
    }

    QString RecoveryProject() const { return m_sUserFolder + QStringLiteral("Recover.quillmereProject"); }
    QString DocumentPath() const
    {
        const CExposureSeries *series = m_Window ? m_Window->GetExposureSeries() : nullptr;
        return series && !series->m_Exposures.isEmpty() ? series->m_Exposures.first()->GetFilePath() : QString();
    }

    // The window reported its end within the bound, once; nothing is left on the screen.
    void ExpectEnded(CSessionEndProbe &probe, const char *what)
    {
        ASSERT_TRUE(probe.Sent());
        ASSERT_TRUE(Quietly([&] { return probe.WaitForEnd(); })) << what;
        std::fprintf(stderr, "[ session end ] %s: %lld ms\n", what, static_cast<long long>(probe.EndMs()));
        RecordProperty(std::string("session_end_ms ") + what, int(probe.EndMs()));
        EXPECT_LT(probe.EndMs(), kEndBoundMs) << what;
        EXPECT_FALSE(m_Window->isVisible()) << what;
        EXPECT_TRUE(qm_test::VisibleWindows().isEmpty()) << what << ": " << qm_test::VisibleWindows().join(' ').toStdString();
    }
    // The next start offers the recovery project and, accepted, has the picture as its
    // document; the recovery files have served then.
    void ExpectRecoveryOpens(const QString &picture)
    {
        ASSERT_TRUE(QFile::exists(RecoveryProject()));
        ModalScript offer({[](QWidget *question) { ClickButton(question, T("Ja")); }});
        OpenWindow();
        EXPECT_EQ(offer.m_Seen, QStringList{T("Es wurde ein automatisch gespeichertes Projekt gefunden. Wollen Sie "
                                              "dieses einladen?")});
        EXPECT_EQ(DocumentPath().toStdString(), picture.toStdString());
        EXPECT_FALSE(QFile::exists(RecoveryProject()));
    }

    // Saves the document as the project of that name below the working folder, through
    // Ctrl+Shift+S and the save dialog (the shipped keys are needed).
    QString SaveProjectAs(const char *name)
    {
        const QString path = QDir::current().absoluteFilePath(QLatin1String(name)) + QLatin1String(kProjectExtension);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ModalScript dialog({[&](QWidget *modal) {
            auto *files = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(files, nullptr);
            files->selectFile(path);
            static_cast<QDialog *>(files)->accept();
        }});
        Quietly([&] { qm_test::KeyInWindow(m_Window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); });
        EXPECT_EQ(m_Window->GetProjectPath(), path);
        EXPECT_FALSE(m_Window->HasUnsavedChanges());
        return path;
    }
    // A change of the work that recalculates the result.
    void ChangeTheWork()
    {
        Quietly([&] { AddOperator("MP_calcPixelBasicTools"); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_Window->IsDocumentBusy(); }, 60000));
        ASSERT_TRUE(m_Window->HasUnsavedChanges());
    }
    // What Qt's session management delivers before a logout: the application's commit-data
    // request with its session manager; no window may show for it.
    void CommitDataRequest()
    {
        auto *manager = qApp->findChild<QSessionManager *>();
        ASSERT_NE(manager, nullptr);
        ModalScript none({});
        emit qGuiApp->commitDataRequest(*manager);
        EXPECT_TRUE(none.m_Seen.isEmpty()) << none.m_Seen.join('\n').toStdString();
    }
    // The session manager's end of the session after its request: the application's quit.
    void SessionManagerQuits(const char *what)
    {
        QSignalSpy finished(m_Window.get(), &HDRMainWindow::terminationFinished);
        QEvent quit(QEvent::Quit);
        Quietly([&] { QCoreApplication::sendEvent(qApp, &quit); });
        ASSERT_TRUE(finished.count() == 1 || Quietly([&] { return finished.wait(int(kEndBoundMs)); })) << what;
        EXPECT_EQ(finished.count(), 1) << what;
        EXPECT_FALSE(m_Window->isVisible()) << what;
        EXPECT_TRUE(qm_test::VisibleWindows().isEmpty())
            << what << ": " << qm_test::VisibleWindows().join(' ').toStdString();
    }
    // The project file's and its data folder's bytes.
    static QMap<QString, QByteArray> ProjectFiles(const QString &project)
    {
        QMap<QString, QByteArray> files =
            qm_test::FolderSnapshot(QString(project).replace(QLatin1String(kProjectExtension),
                                                             QLatin1String(kProjectDataExtension)));
        files.insert(project, qm_test::FileBytes(project));
        return files;
    }
    // The document's title names the project, marked unsaved or not.
    void ExpectTitleNames(const QString &project, bool unsaved) const
    {
        const QString title = m_Window->windowTitle();
        EXPECT_TRUE(title.endsWith(QStringLiteral(" - ") + (unsaved ? QStringLiteral("*") : QString()) + project))
            << title.toStdString();
    }

    CUrlCatcher m_Urls;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowSessionEnd, AnUnwritableRecoveryProjectIsOnlyLoggedAndTheProgramEnds)
{
    enum EFolder { eReadOnly, eFull, eFileSizeLimit };
    const struct {
        const char *what;
        EFolder folder;
        int error;
    } cases[] = {
        {"read-only user folder", eReadOnly, EROFS},
        {"full user folder", eFull, ENOSPC},
        // The program ignores the limit's signal as this process does here: the write that
        // meets it fails like one on a full disk. Below the picture's data in the project.
        {"file-size limit", eFileSizeLimit, EFBIG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        const QString picture = WritePicture("unwritable.png");
        ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(picture, true); }));
        qm_test::ChooseAnotherPreset(m_Window.get());
        ASSERT_TRUE(m_Window->HasUnsavedChanges());
        std::optional<qm_test::ScopedSmallDisk> folder;
        std::optional<qm_test::ScopedFileSizeLimit> limit;
        if (c.folder == eFileSizeLimit) {
            limit.emplace(16 * 1024);
        } else {
            folder.emplace(m_sUserFolder);
            QM_SKIP_UNLESS_MOUNTED(*folder);
            if (c.folder == eReadOnly)
                ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_sUserFolder).constData(), "tmpfs",
                                  MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                          0);
            else
                folder->Fill();
        }
        CSessionEndProbe probe(m_Window.get());
        testing::internal::CaptureStdout();
        probe.Send();
        const bool ended = probe.WaitForEnd();
        const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
        limit.reset();
        ASSERT_TRUE(ended) << log.toStdString();
        ExpectEnded(probe, c.what);
        // The save's error was logged with its cause, not shown for a user to go on from.
        EXPECT_TRUE(log.contains(QStringLiteral("Recovery project not written")) &&
                    log.contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << log.toStdString();
        EXPECT_FALSE(QFile::exists(RecoveryProject()));
    }
}

TEST_F(MainWindowSessionEnd, ThePainterClosesFromAnyPageAndItsWorkGoesIntoTheRecoveryProject)
{
    const struct {
        const char *what;
        std::vector<const char *> clicks;
        int page; // the centre's page once the clicks are done
        int pick; // the perspective pick then
    } cases[] = {
        {"painter with its colour wheel",
         {"SP_ModeColorize", "SP_MaskActivate", "SP_3D_ColorPick"},
         CSePa_CentralControls::ePageColorWheel,
         0},
        {"painter with its texture selector",
         {"SP_ModeTexture", "SP_MaskActivate", "SePaTextureSelector"},
         CSePa_CentralControls::ePageSelector,
         0},
        // A pick needs the mask's texture: the selector's sixth picture.
        {"painter in a perspective pick",
         {"SP_ModeTexture", "SP_MaskActivate", "SePaTextureSelector", "TextureThumbnail_5", "SP_PickVerHorizon"},
         CSePa_CentralControls::ePageCanvas,
         1},
    };
    std::vector<quint16> texture(size_t(PainterTextures::kTexturePixels * 3), 0x5000);
    ASSERT_TRUE(PainterTextures::WriteTextureFile(PainterTextures::FilePath(805), texture));
    PainterTextures::Load(805);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        const QString picture = WritePicture("painted.png");
        LoadForPostProcessing(picture);
        CSessionEndProbe probe(m_Window.get());
        CSelectivePainter *painter = nullptr;
        bool reached = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            painter = qobject_cast<CSelectivePainter *>(modal);
            ASSERT_NE(painter, nullptr);
            for (const char *name : c.clicks)
                ClickAsUser(painter->findChild<QAbstractButton *>(QLatin1String(name)));
            CSePa_CentralControls *centre = painter->GetCentralControls();
            reached = centre->GetCurrentPage() == c.page && centre->GetPerspectivePickMode() == c.pick;
            probe.Send();
        });
        Quietly([&] {
            QTest::mouseClick(PostDock()->findChild<QAbstractButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                              Qt::LeftButton);
        });
        ASSERT_NE(painter, nullptr);
        EXPECT_TRUE(reached);
        ExpectEnded(probe, c.what);
        EXPECT_FALSE(painter->isVisible());
        // The painter's masks went into the recovery project with the document.
        EXPECT_TRUE(QFile::exists(m_sUserFolder +
                                  QStringLiteral("Recover.quillmeredata/SelectivePainter/SelectivePainter.ini")));
        ExpectRecoveryOpens(picture);
    }
    QDir(PainterTextures::Folder()).removeRecursively();
    PainterTextures::Reload();
}

TEST_F(MainWindowSessionEnd, ABatchRunStopsAfterThePictureItWorksOn)
{
    MP_UI_SetAskSaveProject(0);
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("session shots"));
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("session out"));
    QDir(shots).removeRecursively();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    constexpr int kPictures = 8;
    for (int i = 1; i <= kPictures; ++i)
        qm_test::WriteBatchPicture(shots + QStringLiteral("/IMG_%1.jpg").arg(i), FIF_JPEG, i);
    const auto outputs = [&] { return QDir(out).entryList(QDir::Files, QDir::Name); };

    HDRBatchWindow *batch = m_Window->BatchWindow();
    ASSERT_NE(batch, nullptr);
    CSessionEndProbe probe(m_Window.get());
    int writtenAtSignal = -1;
    bool closedByTheEnd = false;
    qm_test::CBatchDriver driver(batch, [&] {
        batch->findChild<QLineEdit *>(QStringLiteral("batch_source"))->setText(shots);
        ASSERT_TRUE(qm_test::WaitFor([&] { return int(batch->m_SeriesWidgets.size()) == kPictures; }));
        ASSERT_TRUE(qm_test::WaitFor([&] {
            return batch->findChild<QLabel *>(QStringLiteral("batch_status"))
                ->text()
                .startsWith(HDRBatchWindow::tr("Bilder anpassen oder Berechnung starten"));
        }));
        batch->findChild<QLineEdit *>(QStringLiteral("batch_target"))->setText(out);
        ClickAsUser(batch->findChild<QPushButton *>(QStringLiteral("batch_start")));
        // The signal comes once the first result stands.
        ASSERT_TRUE(qm_test::WaitFor([&] { return !outputs().isEmpty(); }));
        writtenAtSignal = int(outputs().size());
        probe.Send();
        closedByTheEnd = qm_test::WaitFor([&] { return !batch->isVisible(); });
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessing", Qt::DirectConnection);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(driver.m_iWalks, 1);
    EXPECT_TRUE(closedByTheEnd);
    ExpectEnded(probe, "batch run");
    // The picture in work when the signal came was finished; the rest of the run was not
    // started.
    const QStringList written = outputs();
    std::fprintf(stderr, "[ session end ] batch run: %d of %d pictures written, %d when the signal came\n",
                 int(written.size()), kPictures, writtenAtSignal);
    EXPECT_GE(written.size(), writtenAtSignal);
    EXPECT_LE(written.size(), writtenAtSignal + 1);
    EXPECT_LT(written.size(), kPictures);
    for (const QString &name : written)
        EXPECT_TRUE(qm_test::loadByContent(out + QLatin1Char('/') + name)) << name.toStdString();
    QFile log(HDRBatchWindow::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QCoreApplication::translate("HDRBatchProcessThread", "Stapelverarbeitung abgebrochen")));
}

TEST_F(MainWindowSessionEnd, APlaybackStopsAndTheSliderKeepsItsValue)
{
    const QString picture = WritePicture("playback.png");
    LoadForPostProcessing(picture);
    CProgramState::Instance()->m_bPreviewMode = true;
    Quietly([&] { AddOperator("MP_calcPixelBasicTools"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_Window->IsDocumentBusy(); }, 60000));
    HDRSlider *slider = ParameterPage()->findChildren<HDRSlider *>().first();
    Quietly([&] { slider->SpinBox()->setValue(-50); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_Window->IsDocumentBusy(); }, 60000));
    const float start = slider->GetRelativeValue();
    ASSERT_TRUE(m_Window->HasUnsavedChanges());

    CSessionEndProbe probe(m_Window.get());
    int stepsAtSignal = 0, steps = 0;
    QObject::connect(PostDock(), &HDRPostProcessingDockWidget::updateCurrentPostProcessing, PostDock(),
                     [&] { ++steps; });
    CWhen signal([&] { return MP_UI_GetRealtimePreview() == 1 && steps >= 3; },
                 [&] {
                     stepsAtSignal = steps;
                     probe.Send();
                 });
    Quietly([&] {
        QTest::mouseClick(ParameterPage()->findChildren<QPushButton *>(QStringLiteral("playButton")).first(),
                          Qt::LeftButton);
    });
    ASSERT_TRUE(signal.Done());
    ExpectEnded(probe, "slider playback");
    std::fprintf(stderr, "[ session end ] slider playback: %d recalculations, %d when the signal came\n", steps,
                 stepsAtSignal);
    EXPECT_EQ(MP_UI_GetRealtimePreview(), 0);
    EXPECT_FLOAT_EQ(slider->GetRelativeValue(), start);
    ExpectRecoveryOpens(picture);
    const CPostProcessing *settings = m_Window->GetCurrentPostProcessing();
    ASSERT_NE(settings, nullptr);
    ASSERT_FALSE(settings->Operators().isEmpty());
    EXPECT_FLOAT_EQ(settings->Operators().last().Parameters[0].pfValues[0], start);
}

TEST_F(MainWindowSessionEnd, AGalleryRunStopsWithoutItsQuestion)
{
    const QString picture = WritePicture("gallery.png", 64, 48);
    LoadForPostProcessing(picture);
    CProgramState::Instance()->m_bPreviewMode = true;
    int presets = 0;
    for (int i = 0; i < PresetsDock()->boxCount(); ++i)
        presets += PresetsDock()->boxAt(i)->QWidget::isVisible();
    ASSERT_GT(presets, 3);
    QTemporaryDir target;
    CSessionEndProbe probe(m_Window.get());
    QStringList questions;
    QString imageFolder;
    const auto pictures = [&] {
        const QStringList galleries = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (galleries.isEmpty())
            return QStringList();
        QDirIterator it(target.filePath(galleries[0]), {QStringLiteral("*.jpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        return found;
    };
    CWhen signal([&] { return pictures().size() >= 2; }, [&] { probe.Send(); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            if (!questions.contains(box->text()))
                questions << box->text();
    });
    watch.start(2);
    {
        const auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(target.path());
            static_cast<QDialog *>(dialog)->accept();
        });
        Quietly([&] {
            QTest::mouseClick(PresetsDock()->findChild<QPushButton *>(QStringLiteral("galleryButton")), Qt::LeftButton);
        });
    }
    ASSERT_TRUE(signal.Done());
    ExpectEnded(probe, "gallery run");
    watch.stop();
    const QStringList written = pictures();
    std::fprintf(stderr, "[ session end ] gallery run: %d of %d pictures written\n", int(written.size()), presets + 1);
    EXPECT_LT(written.size(), presets + 1);
    for (const QString &path : written)
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
    EXPECT_EQ(MP_UI_GetBrowseMode(), 0);
    // The page holds what was written; no browser is started for it at the end.
    EXPECT_TRUE(m_Urls.m_Urls.isEmpty());
    ExpectRecoveryOpens(picture);
}

TEST_F(MainWindowSessionEnd, ALongCalculationIsAbortedAndTheWorkKept)
{
    const QString picture = WritePicture("long calculation.png", 2400, 1600);
    LoadForPostProcessing(picture);
    // The whole picture, not the preview: the denoise runs for a long while on it.
    CProgramState::Instance()->m_bPreviewMode = false;
    CProgramState::Instance()->m_bRealTime = true;
    CSessionEndProbe probe(m_Window.get());
    CWhen signal(
        [] {
            HDRProgressThread *service = g_ProgressThread.load();
            return MP_UI_GetPostProcessingBusy() == 1 && service && service->m_pWindow &&
                   service->m_pWindow->isVisible();
        },
        [&] { probe.Send(); });
    testing::internal::CaptureStdout();
    AddOperator("MP_calcPixelDeNoiseUHD");
    const bool signalled = QTest::qWaitFor([&] { return signal.Done(); }, 60000);
    const bool ended = probe.WaitForEnd();
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(signalled && ended) << log.toStdString();
    ExpectEnded(probe, "long calculation");
    // The run under way when the signal came ended through the engine's abort: its denoise
    // never finished (a finished operator logs its time before the run's end).
    const QStringList lines = log.split(QLatin1Char('\n'));
    const qsizetype requested = lines.indexOf(QStringLiteral("Termination requested"));
    ASSERT_GE(requested, 0) << log.toStdString();
    qsizetype runEnd = requested;
    while (runEnd < lines.size() && !lines[runEnd].endsWith(QLatin1String(" ms Process()")))
        ++runEnd;
    ASSERT_LT(runEnd, lines.size());
    for (qsizetype n = requested; n < runEnd; ++n)
        EXPECT_FALSE(lines[n].contains(QLatin1String("MP_calcPixelDeNoiseUHD/"))) << lines[n].toStdString();
    ExpectRecoveryOpens(picture);
    const CPostProcessing *settings = m_Window->GetCurrentPostProcessing();
    ASSERT_NE(settings, nullptr);
    ASSERT_FALSE(settings->Operators().isEmpty());
    EXPECT_EQ(settings->Operators().last().Kernel.toStdString(), "MP_calcPixelDeNoiseUHD");
}

TEST_F(MainWindowSessionEnd, RequestsFromOutsideWaitInTheirOrderAndAreAllCarriedOut)
{
    Options().Values().autoSafeBox = true;
    const QString first = WritePicture("first.png");
    const QString second = WritePicture("second.png");
    const QString third = WritePicture("third.png");
    const QString addon = QDir::current().absoluteFilePath(QStringLiteral("textures.praddon"));
    qm_test::writeBytes(addon, "[Addon]\n");
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(first, true); }));
    qm_test::ChooseAnotherPreset(m_Window.get());
    const auto drop = [&](const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(m_Window.get())->event(&event);
    };
    QStringList documents;
    // During the save question of a load: a second start's file, a dropped addon and a
    // dropped file. The load is cancelled; then each request runs as it would alone: the
    // second start's file with its own save question for the changed work, the addon with
    // its import (which refuses this one with its message), the dropped file without a
    // question, as the picture before it is untouched.
    const auto answer = [&](const char *button) {
        return [&, button](QWidget *modal) {
            documents << QFileInfo(DocumentPath()).fileName();
            ClickButton(modal, T(button));
        };
    };
    const ModalScript::Step duringTheQuestion = [&](QWidget *question) {
        m_Window->receiveMessage(second);
        drop(addon);
        drop(third);
        EXPECT_EQ(DocumentPath(), first);
        ClickButton(question, T("Abbrechen"));
    };
    // Gone before the end of the session below, which asks a question of its own.
    auto script =
        std::make_unique<ModalScript>(std::vector<ModalScript::Step>{duringTheQuestion, answer("Nein"), answer("Ok")});
    EXPECT_FALSE(Quietly([&] { return m_Window->loadImage(first, true); }));
    ASSERT_TRUE(Quietly(
        [&] { return QTest::qWaitFor([&] { return DocumentPath() == third && script->Answered() == 3; }, 120000); }));
    const QString question = T("Warnung");
    ASSERT_EQ(script->m_Seen.size(), 3) << script->m_Seen.join('\n').toStdString();
    EXPECT_EQ(script->m_Seen[0], question);
    EXPECT_EQ(script->m_Seen[1], question);
    EXPECT_TRUE(script->m_Seen[2].startsWith(T("Dieses Addon ist nicht kompatibel zu")))
        << script->m_Seen[2].toStdString();
    // What was the document when each question came: the second start's file before the
    // addon, and the dropped file after it.
    EXPECT_EQ(documents, (QStringList{"first.png", "second.png"}));
    EXPECT_EQ(DocumentPath(), third);
    script.reset();

    // Requests that wait when the session ends are not carried out any more.
    ASSERT_TRUE(Quietly([&] { return QTest::qWaitFor([&] { return !m_Window->IsDocumentBusy(); }, 60000); }));
    qm_test::ChooseAnotherPreset(m_Window.get());
    ASSERT_TRUE(m_Window->HasUnsavedChanges());
    Options().Values().autoSafeBox = true;
    CSessionEndProbe probe(m_Window.get());
    ModalScript cancelled({[&](QWidget *) {
        m_Window->receiveMessage(first);
        probe.Send();
    }});
    Quietly([&] { m_Window->loadImage(second, true); });
    EXPECT_EQ(cancelled.m_Seen, QStringList{question});
    ExpectEnded(probe, "requests waiting");
    EXPECT_EQ(DocumentPath(), third);
}

// The work of a saved project, changed and not saved again when the session ended, comes
// back at the next start as that project's unsaved work: the title marks it, and Ctrl+S
// saves it into the project file without asking for a name. The session ends by a
// termination signal, or by the session manager, which asks the program to save before
// the logout and then ends it.
TEST_F(MainWindowSessionEnd, TheRecoveredWorkOfAProjectIsThatProjectsUnsavedWork)
{
    const qm_test::ShippedShortcuts shortcuts;
    for (const bool sessionManager : {false, true}) {
        const char *what = sessionManager ? "the session manager's logout" : "a termination signal";
        SCOPED_TRACE(what);
        OpenWindow();
        const QString picture = WritePicture("harbour.png");
        LoadForPostProcessing(picture);
        const QString project = SaveProjectAs(sessionManager ? "work/harbour 2" : "work/harbour 1");
        const auto saved = ProjectFiles(project);
        ChangeTheWork();
        ExpectTitleNames(project, true);
        if (sessionManager) {
            CommitDataRequest();
            SessionManagerQuits(what);
        } else {
            CSessionEndProbe probe(m_Window.get());
            probe.Send();
            ExpectEnded(probe, what);
        }
        EXPECT_TRUE(ProjectFiles(project) == saved) << "the project stays as the user saved it";

        ExpectRecoveryOpens(picture);
        EXPECT_EQ(m_Window->GetProjectPath(), project);
        EXPECT_TRUE(m_Window->HasUnsavedChanges());
        ExpectTitleNames(project, true);
        {
            ModalScript none({});
            Quietly([&] { qm_test::KeyInWindow(m_Window.get(), Qt::Key_S, Qt::ControlModifier); });
            EXPECT_TRUE(none.m_Seen.isEmpty()) << none.m_Seen.join('\n').toStdString();
        }
        EXPECT_FALSE(m_Window->HasUnsavedChanges());
        ExpectTitleNames(project, false);

        // The project file holds the recovered work.
        m_Window.reset();
        m_Window = Open(project);
        const CPostProcessing *settings = m_Window->GetCurrentPostProcessing();
        ASSERT_NE(settings, nullptr);
        ASSERT_FALSE(settings->Operators().isEmpty());
        EXPECT_EQ(settings->Operators().last().Kernel.toStdString(), "MP_calcPixelBasicTools");
    }
}

// The session manager asks the program to save before a logout that the user then
// cancels: the work went into the recovery project without a question and stays open as
// the project's unsaved work, which Ctrl+S saves into the project file. Ended later with
// the work saved, the program leaves no recovery project for the next start to offer.
TEST_F(MainWindowSessionEnd, ACancelledLogoutLeavesTheWorkOpenAndUnsaved)
{
    const qm_test::ShippedShortcuts shortcuts;
    OpenWindow();
    const QString picture = WritePicture("harbour.png");
    LoadForPostProcessing(picture);
    const QString project = SaveProjectAs("work/harbour");
    const auto saved = ProjectFiles(project);
    ChangeTheWork();

    testing::internal::CaptureStdout();
    CommitDataRequest();
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(log.contains(QStringLiteral("recovery project written: ") + RecoveryProject())) << log.toStdString();
    EXPECT_TRUE(QFile::exists(RecoveryProject()));
    EXPECT_TRUE(m_Window->isVisible());
    EXPECT_EQ(m_Window->GetProjectPath(), project);
    EXPECT_TRUE(m_Window->HasUnsavedChanges());
    ExpectTitleNames(project, true);
    EXPECT_TRUE(ProjectFiles(project) == saved);

    Quietly([&] { qm_test::KeyInWindow(m_Window.get(), Qt::Key_S, Qt::ControlModifier); });
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
    EXPECT_FALSE(ProjectFiles(project) == saved);

    CSessionEndProbe probe(m_Window.get());
    probe.Send();
    ExpectEnded(probe, "after a cancelled logout");
    EXPECT_FALSE(QFile::exists(RecoveryProject()));
    EXPECT_FALSE(QFileInfo::exists(m_sUserFolder + QStringLiteral("Recover.quillmeredata")));
    ModalScript none({});
    OpenWindow();
    EXPECT_TRUE(none.m_Seen.isEmpty()) << none.m_Seen.join('\n').toStdString();
}

} // namespace main_window_session_end_test

#include "main_window_session_end_test.moc"
