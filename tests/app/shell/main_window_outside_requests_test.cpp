// What reaches the real main window from outside while it works: a second start's file
// that arrives inside the first document's texture loading or inside a load's question,
// and a drop during the save question, wait until that work has ended and then open; five
// second starts during a save question each hand their file over and the files open in
// turn. A
// close and the end of the session during a calculation, or while the RAW module develops
// its preview, close the window only after the work; at the end of the session the
// unsaved work goes into the recovery project, and a picture just loaded is no such work.
// The RAW module's preview ends before the document it develops goes. Under the
// sanitizers a freed series read fails the test.

#include "modal_script.h"
#include "stack_editing.h"
#include "support/quietly.h"
#include "support/window_input.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"

#include "shell/second_start_messages.h"

#include "model/exposure.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "raw/raw_module.h"
#include "raw/raw_module_preview_image.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "foundation/GUI/dialog.h"
#include "foundation/progress_service.h"
#include "views/display_conversion.h"

#include "platform/single_instance.h"
#include "support/build_paths.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <vector>

namespace main_window_outside_requests_test
{

using qm_test::ModalScript;
using qm_test::Quietly;

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// Runs a step from inside a modal window's event loop once that window shows. The window
// is closed by the program afterwards if the step left it open, so a failing step cannot
// hang the test.
class StepWhenShown
{
public:
    StepWhenShown(GUI::CDialog *window, std::function<void()> step)
        : m_When([window] { return QApplication::activeModalWidget() == window; },
                 [window, step] {
                     step();
                     window->CloseControlled();
                 })
    {
    }
    bool Done() const { return m_When.Done(); }

private:
    qm_test::CWhen m_When;
};

class MainWindowOutsideRequests : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_Window = Open();
        Options().Values().autoSafeBox = false;
        Options().Values().undoSafetyMem.value = 0.0;
    }
    void TearDown() override
    {
        m_Window.reset();
        MP_UI_SetAskSaveProject(1);
    }
    COptionsModel &Options() const { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    static QString WritePicture(const char *name, int width = 640, int height = 520)
    {
        const QString path = QDir::current().absoluteFilePath(QLatin1String(name));
        qm_test::writePng16(path, qm_test::gradientImage(width, height), width, height);
        return path;
    }
    // A JPEG cut off half way: the library reads its first half and says so.
    static QString WriteCutJpeg(const char *name)
    {
        const QString path = QDir::current().absoluteFilePath(QLatin1String(name));
        QImage picture(640, 520, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        EXPECT_TRUE(picture.save(path, "JPEG", 90));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.resize(file.size() / 2));
        return path;
    }

    QString DocumentPath() const
    {
        const CExposureSeries *series = m_Window->GetExposureSeries();
        return series && !series->m_Exposures.isEmpty() ? series->m_Exposures.first()->GetFilePath() : QString();
    }
    // Lets the window serve what waits until the document is the file.
    bool WaitForDocument(const QString &path)
    {
        return Quietly([&] { return QTest::qWaitFor([&] { return DocumentPath() == path; }, 120000); });
    }
    void Drop(const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window: the application hands a drop on only inside a drag.
        static_cast<QObject *>(m_Window.get())->event(&event);
    }
    QString RecoveryProject() const { return m_sUserFolder + QStringLiteral("Recover.quillmereProject"); }
    static QString FileText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowOutsideRequests, FilesAndTheSessionsEndWaitForTheWorkTheyArriveIn)
{
    const QString first = WritePicture("first.png");
    const QString second = WritePicture("second start.png");
    const QString third = WritePicture("third.png");

    {
        SCOPED_TRACE("a second start inside the first document's texture loading");
        // Without a progress window nothing but the loading itself guards the document.
        Options().Values().progressBar = 0;
        bool handed = false, replacedDuringLoad = false;
        CExposureSeries *loading = nullptr;
        QTimer secondStart;
        QObject::connect(&secondStart, &QTimer::timeout, [&] {
            // The catalogue's first textures are in, the first document is being taken.
            if (m_Window->TexturesLoaded() || !MP_UI_GetTextureData(2))
                return;
            if (!handed) {
                handed = true;
                loading = m_Window->GetExposureSeries();
                m_Window->receiveMessage(second);
            } else if (m_Window->GetExposureSeries() != loading) {
                replacedDuringLoad = true;
            }
        });
        secondStart.start(0);
        const bool loaded = Quietly([&] { return m_Window->loadImage(first, true); });
        secondStart.stop();
        ASSERT_TRUE(handed);
        EXPECT_TRUE(loaded);
        EXPECT_FALSE(replacedDuringLoad);
        EXPECT_EQ(DocumentPath().toStdString(), first.toStdString());
        // Then the second start's file replaces it.
        ASSERT_TRUE(WaitForDocument(second));
        EXPECT_EQ(g_pCurrentExposureSeries, m_Window->GetExposureSeries());
    }

    {
        SCOPED_TRACE("a second start during the damaged picture's question, answered \"Nein\"");
        CExposureSeries *kept = m_Window->GetExposureSeries();
        const QString cut = WriteCutJpeg("cut.jpg");
        ModalScript script({[&](QWidget *question) {
            m_Window->receiveMessage(third);
            EXPECT_EQ(m_Window->GetExposureSeries(), kept);
            qm_test::ClickButton(question, T("Nein"));
        }});
        EXPECT_FALSE(Quietly([&] { return m_Window->loadImage(cut, true); }));
        ASSERT_EQ(script.m_Seen.size(), 1);
        EXPECT_TRUE(script.m_Seen.first().startsWith(T("Die Bilddatei ist beschädigt")))
            << script.m_Seen.first().toStdString();
        // The declined picture leaves the document current that is the document now.
        EXPECT_EQ(m_Window->GetExposureSeries(), kept);
        EXPECT_EQ(g_pCurrentExposureSeries, kept);
        ASSERT_TRUE(WaitForDocument(third));
        EXPECT_EQ(g_pCurrentExposureSeries, m_Window->GetExposureSeries());
    }

    {
        SCOPED_TRACE("a drop during the save question, answered \"Abbrechen\"");
        Options().Values().autoSafeBox = true;
        qm_test::ChooseAnotherPreset(m_Window.get());
        ASSERT_TRUE(m_Window->HasUnsavedChanges());
        CExposureSeries *kept = m_Window->GetExposureSeries();
        // The cancelled load keeps the work; the dropped file then asks for itself.
        ModalScript script({[&](QWidget *question) {
                                Drop(first);
                                EXPECT_EQ(m_Window->GetExposureSeries(), kept);
                                qm_test::ClickButton(question, T("Abbrechen"));
                            },
                            [&](QWidget *question) { qm_test::ClickButton(question, T("Nein")); }});
        EXPECT_FALSE(Quietly([&] { return m_Window->loadImage(second, true); }));
        EXPECT_EQ(m_Window->GetExposureSeries(), kept);
        ASSERT_TRUE(WaitForDocument(first));
        const QString question = T("Warnung");
        EXPECT_EQ(script.m_Seen, (QStringList{question, question}));
        Options().Values().autoSafeBox = false;
    }

    Options().Values().progressBar = 3;
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    const auto duringProgressWindow = [&](const std::function<void()> &act, const std::function<void()> &look) {
        bool acted = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            HDRProgressThread *service = g_ProgressThread.load();
            if (!service || !service->m_pWindow || !service->m_pWindow->isVisible())
                return;
            if (acted)
                return look();
            acted = true;
            act();
        });
        timer.start(0);
        const bool loaded = Quietly([&] { return m_Window->loadImage(third, true); });
        EXPECT_TRUE(acted);
        return loaded;
    };

    {
        SCOPED_TRACE("the window closed during a calculation with a progress window");
        bool closedInside = false;
        EXPECT_TRUE(duringProgressWindow([&] { EXPECT_FALSE(m_Window->close()); },
                                         [&] { closedInside = closedInside || !m_Window->isVisible(); }));
        EXPECT_FALSE(closedInside);
        // It closes once the calculation has ended.
        EXPECT_TRUE(m_Window->isVisible());
        ASSERT_TRUE(Quietly([&] { return QTest::qWaitFor([&] { return !m_Window->isVisible(); }, 120000); }));
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    }

    {
        SCOPED_TRACE("the end of the session during a calculation with a progress window");
        ASSERT_FALSE(QFile::exists(RecoveryProject()));
        QSignalSpy finished(m_Window.get(), &HDRMainWindow::terminationFinished);
        bool closedInside = false, savedInside = false;
        EXPECT_TRUE(duringProgressWindow([&] { m_Window->RequestTermination(); },
                                         [&] {
                                             closedInside = closedInside || !m_Window->isVisible();
                                             savedInside = savedInside || QFile::exists(RecoveryProject());
                                         }));
        EXPECT_FALSE(closedInside);
        EXPECT_FALSE(savedInside);
        EXPECT_TRUE(m_Window->isVisible());
        // The calculation has ended: the window closes without a question, and no window is
        // left over. The picture it loaded is untouched, so no recovery project is written
        // for it (unsaved work is kept at the end of a session by the suite of that end).
        ModalScript nothingAsked({});
        ASSERT_TRUE(Quietly([&] { return QTest::qWaitFor([&] { return finished.count() == 1; }, 120000); }));
        EXPECT_TRUE(nothingAsked.m_Seen.isEmpty()) << nothingAsked.m_Seen.join('\n').toStdString();
        EXPECT_FALSE(m_Window->isVisible());
        EXPECT_FALSE(QFile::exists(RecoveryProject()));
        EXPECT_TRUE(qm_test::VisibleWindows().isEmpty()) << qm_test::VisibleWindows().join(' ').toStdString();
    }
}

// Five second starts, real processes of the program, while the save question of the first
// one's file is open: the window's own thread is held by the question (and by the test's
// waiting for the starts), yet each start ends with success, as its file was taken. Once the
// question is answered the five files open one after another, in the order they came.
TEST_F(MainWindowOutsideRequests, FiveSecondStartsDuringTheSaveQuestionEachOpenInTurn)
{
    qm::platform::SingleInstance instance(m_sUserFolder);
    ASSERT_EQ(instance.role(), qm::platform::SingleInstance::Role::First) << instance.errorString().toStdString();
    CSecondStartMessages messages(&instance, qm::platform::SingleInstance::kPollMs);
    QObject::connect(&messages, &CSecondStartMessages::messageAvailable, m_Window.get(),
                     &HDRMainWindow::receiveMessage);

    QStringList files;
    for (const char *name : {"start 1.png", "start 2.png", "start 3.png", "start 4.png", "start 5.png"})
        files << WritePicture(name);
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(WritePicture("worked on.png"), true); }));
    Options().Values().autoSafeBox = true;
    qm_test::ChooseAnotherPreset(m_Window.get());
    ASSERT_TRUE(m_Window->HasUnsavedChanges());
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));

    QStringList opened;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString path = DocumentPath();
        if (files.contains(path) && (opened.isEmpty() || opened.last() != path))
            opened << path;
    });
    watch.start(5);
    // One after another, each as soon as the one before has ended: the order they come in.
    const auto secondStarts = [](const QStringList &arguments) {
        std::vector<int> codes;
        for (const QString &file : arguments) {
            QProcess start;
            start.start(TestProgramDir() + QStringLiteral("/quillmere"), {file});
            codes.push_back(
                start.waitForFinished(120000) && start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1);
        }
        return codes;
    };
    ModalScript script({[&](QWidget *question) {
        EXPECT_EQ(secondStarts(files.mid(1)), std::vector<int>(4, 0));
        EXPECT_TRUE(opened.isEmpty());
        for (QAbstractButton *button : question->findChildren<QAbstractButton *>())
            if (button->text() == T("Nein"))
                qm_test::ClickInWindow(button);
    }});
    EXPECT_EQ(secondStarts(files.mid(0, 1)), std::vector<int>{0});
    ASSERT_TRUE(WaitForDocument(files.last())) << opened.join('\n').toStdString();
    EXPECT_EQ(opened.join('\n').toStdString(), files.join('\n').toStdString());
    EXPECT_EQ(script.m_Seen, QStringList{T("Warnung")});
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
}

// A suite of its own, so that the sanitizer run, which takes each window suite's first
// test, watches the preview's thread as well.
class MainWindowRawPreviewLifetime : public MainWindowOutsideRequests
{
};

TEST_F(MainWindowRawPreviewLifetime, ThePreviewEndsBeforeTheDocumentItDevelopsGoes)
{
    const QString first = WritePicture("raw first.png", 800, 600);
    const QString second = WritePicture("raw second.png");
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(first, true); }));
    auto *module = m_Window->RawModule();
    ASSERT_NE(module, nullptr);
    CRawModuleImage *preview = module->PreviewImage();
    // A development of the whole picture with noise reduction, started on the GUI thread's
    // side: until its end has been taken there, it counts as running.
    const auto startPreview = [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return CRawModuleLabel::RunningThread() == nullptr; }, 120000));
        module->SetPreviewMode(false);
        module->CurrentData() = qm_test::neutralRawBlock();
        module->CurrentData().SetFloat(SRawModuleData::eEXPOSE_EV, 0.75f);
        module->CurrentData().SetFloat(SRawModuleData::eDENOISE_NOISE, 0.3f);
        module->OnUpdate(CRawModule::eUPDATE_IMAGE);
        ASSERT_NE(CRawModuleLabel::RunningThread(), nullptr);
        ASSERT_TRUE(module->IsCapturing());
    };

    {
        SCOPED_TRACE("a second start while the preview develops");
        CExposureSeries *series = m_Window->GetExposureSeries();
        StepWhenShown step(module, [&] {
            startPreview();
            m_Window->receiveMessage(second);
            EXPECT_TRUE(module->isVisible());
            EXPECT_EQ(m_Window->GetExposureSeries(), series);
            ASSERT_TRUE(QTest::qWaitFor([] { return CRawModuleLabel::RunningThread() == nullptr; }, 120000));
            EXPECT_EQ(m_Window->GetExposureSeries(), series);
            // The right button shows the undeveloped picture: the series' own exposure.
            const CExposure *exposure = series->m_Exposures.first();
            const int w = int(exposure->m_iWidth), h = int(exposure->m_iHeight);
            std::vector<uint> undeveloped(size_t(w) * size_t(h));
            MP_UI_ConvertRGB48ToARGB32(w, h, exposure->m_pImage, undeveloped.data());
            const QImage expected(reinterpret_cast<const uchar *>(undeveloped.data()), w, h, 4 * w,
                                  QImage::Format_ARGB32);
            QTest::mousePress(preview, Qt::RightButton, {}, preview->rect().center());
            EXPECT_EQ(preview->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected);
            QTest::mouseRelease(preview, Qt::RightButton, {}, preview->rect().center());
            module->findChild<QPushButton *>(QStringLiteral("m_pCloseButton"))->click();
            EXPECT_FALSE(module->isVisible());
        });
        Quietly([&] { m_Window->rawModule(); });
        ASSERT_TRUE(step.Done());
        // Closed, the module lets the second start's file in.
        ASSERT_TRUE(WaitForDocument(second));
        EXPECT_EQ(g_pCurrentExposureSeries, m_Window->GetExposureSeries());
    }

    {
        SCOPED_TRACE("the document emptied while the preview develops");
        MP_UI_SetAskSaveProject(0);
        StepWhenShown step(module, [&] {
            startPreview();
            m_Window->newProject();
            // The module closed only once its preview had ended.
            EXPECT_FALSE(module->isVisible());
            EXPECT_EQ(CRawModuleLabel::RunningThread(), nullptr);
            EXPECT_FALSE(module->IsCapturing());
            EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
        });
        Quietly([&] { m_Window->rawModule(); });
        ASSERT_TRUE(step.Done());
        EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
        EXPECT_EQ(g_pCurrentExposureSeries, nullptr);
        EXPECT_EQ(CRawModuleLabel::RunningThread(), nullptr);
        MP_UI_SetAskSaveProject(1);
    }

    {
        SCOPED_TRACE("the end of the session while the preview develops");
        ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(second, true); }));
        qm_test::ChooseAnotherPreset(m_Window.get());
        ASSERT_TRUE(m_Window->HasUnsavedChanges());
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        QSignalSpy finished(m_Window.get(), &HDRMainWindow::terminationFinished);
        StepWhenShown step(module, [&] {
            startPreview();
            m_Window->RequestTermination();
            // The preview was aborted and waited for, the module closed; the window waits
            // until the module's run is over.
            EXPECT_FALSE(module->isVisible());
            EXPECT_EQ(CRawModuleLabel::RunningThread(), nullptr);
            EXPECT_TRUE(m_Window->isVisible());
        });
        Quietly([&] { m_Window->rawModule(); });
        ASSERT_TRUE(step.Done());
        ASSERT_TRUE(Quietly([&] { return QTest::qWaitFor([&] { return finished.count() == 1; }, 120000); }));
        EXPECT_FALSE(m_Window->isVisible());
        EXPECT_TRUE(FileText(RecoveryProject()).contains(QStringLiteral("raw second.png")));
        EXPECT_TRUE(qm_test::VisibleWindows().isEmpty()) << qm_test::VisibleWindows().join(' ').toStdString();
    }
}

} // namespace main_window_outside_requests_test
