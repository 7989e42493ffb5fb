// The batch window's commands (batch processing, its 32-bit fusion, the image browser, a
// dropped folder) and the image stacking entry, run through the real main window with a
// batch window whose outcome the test chooses as a user would.

#include "modal_script.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"

#include "batch/batch_window.h"
#include "core/engine_state.h"
#include "model/exposure_series.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace main_window_batch_test {

using qm_test::ClickButton;
using qm_test::ModalScript;

// Looks the text up in the main window's translation context, the same one the window uses for its
// captions and messages. Comparisons therefore hold with or without a loaded translation; without
// one, the German source text comes back unchanged.
QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

class MainWindowBatch : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_Window = Open();
    }
    // The save question setting lives outside the window, so it outlasts a test. Tests that switch
    // it to 0 would otherwise silence the question in a later test that waits for it.
    void TearDown() override
    {
        m_Window.reset();
        MP_UI_SetAskSaveProject(1);
    }

    // The window the main window built at start-up.
    HDRBatchWindow *AttachBatchWindow() { return m_Window->BatchWindow(); }

    // The picture goes into the current directory, and the absolute path is returned because tests
    // later compare it letter by letter with MasterPath().
    QString WritePicture(const QString &name)
    {
        const QString path = QDir::current().absoluteFilePath(name);
        qm_test::writePng16(path, qm_test::gradientImage(64, 48), 64, 48);
        return path;
    }

    // GoogleTest allows only one stdout capture at a time, so this helper, like Invoke, must not
    // be called while another capture is open.
    void LoadPicture(const QString &name)
    {
        const QString path = WritePicture(name);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
    }

    // Calls a slot by its bare name, without a parameter list. The direct connection runs it to
    // its end before returning, so dialogs it opens are answered by the ModalScript alive at that
    // moment and the results can be checked on the next line.
    void Invoke(const char *slot)
    {
        testing::internal::CaptureStdout();
        QMetaObject::invokeMethod(m_Window.get(), slot, Qt::DirectConnection);
        testing::internal::GetCapturedStdout();
    }

    // Gives an empty string when there is no document or it has no master, so a comparison with an
    // expected path fails instead of dereferencing null.
    QString MasterPath() const
    {
        const CExposureSeries *series = m_Window->GetExposureSeries();
        return series && series->m_pMaster ? series->m_pMaster->m_strFilePath : QString();
    }

    // Finds the command by its translated caption among the window's actions. Null means no action
    // carries that caption, so callers check before using it.
    QAction *BrowseAction() const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == T("Bilddaten-Browser..."))
                return action;
        return nullptr;
    }

    int Counter(const char *name) const { return m_Window->Statistic()->Value(QLatin1String(name)); }

    // Declared before the window, so these settings are in force before SetUp opens it and,
    // members being destroyed in reverse order, go away after it.
    qm_test::NeutralRawSettings m_Settings;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowBatch, TheBrowserIsReadyAndADroppedAddonIsNotPassedOver)
{
    LoadPicture(QStringLiteral("IMG_0001.png"));
    // Only the address is kept: the check at the end asks whether the same document object is
    // still loaded.
    const CExposureSeries *document = m_Window->GetExposureSeries();
    ASSERT_NE(m_Window->BatchWindow(), nullptr);
    EXPECT_EQ(m_Window->BatchWindow()->objectName(), QStringLiteral("batch_window"));
    QAction *browse = BrowseAction();
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->isEnabled());
    EXPECT_FALSE(browse->toolTip().contains(QStringLiteral("nicht verfügbar")));

    // A dropped addon package goes to the import, which refuses one that is not for
    // this program; the document stays.
    {
        const QString package = QDir::current().absoluteFilePath(QStringLiteral("textures.praddon"));
        qm_test::writeBytes(package, "[Addon]\n");
        // The script has to exist before the drop is delivered, because the refusal box opens
        // inside the event call and would otherwise wait for an answer for ever.
        ModalScript script({[](QWidget *modal) { ClickButton(modal, T("Ok")); }});
        // QDropEvent stores just a pointer to the mime data, so the data must outlive the event.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(package)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        testing::internal::CaptureStdout();
        // event() is protected in the widget classes but public in QObject. The cast makes the
        // call legal, and virtual dispatch still reaches the window's own handler.
        static_cast<QObject *>(m_Window.get())->event(&drop);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(script.m_Seen.size(), 1);
        EXPECT_TRUE(script.m_Seen[0].startsWith(T("Dieses Addon ist nicht kompatibel zu")))
            << script.m_Seen[0].toStdString();
        // The refusal must come before anything is unpacked: not even the target folder may have
        // been created.
        EXPECT_FALSE(QFileInfo::exists(m_sUserFolder + QStringLiteral("Addons")));
        EXPECT_EQ(m_Window->GetExposureSeries(), document);
    }
}

TEST_F(MainWindowBatch, FilterPluginModeRefusesBeforeAnythingOpens)
{
    AttachBatchWindow();
    LoadPicture(QStringLiteral("IMG_0001.png"));
    // Handing over the loaded picture as a "FILTER" job puts the window into the mode in which the
    // four commands below are refused.
    m_Window->SetPluginHandOver(MasterPath(), QStringLiteral("FILTER"), QStringLiteral("result.tif"),
                                QDir::currentPath());
    const CExposureSeries *document = m_Window->GetExposureSeries();
    const struct {
        const char *slot;
        const char *refusal;
    } cases[] = {
        {"batchProcessing", "Die Stapelverarbeitung kann im Filter-Plugin-Modus nicht gestartet werden."},
        {"batchProcessingHDR32", "Die Stapelverarbeitung kann im Filter-Plugin-Modus nicht gestartet werden."},
        {"exposureSeriesBrowse", "Bildbrowser können im Filter-Plugin-Modus nicht verwendet werden."},
        {"loadAndStackImages", "Neue Bilddaten können im Filter-Plugin-Modus nicht eingeladen werden."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        // Each command gets a fresh script, so m_Seen holds its messages alone. Comparing the
        // whole list also proves that no second dialog followed the refusal.
        ModalScript script({[](QWidget *modal) { ClickButton(modal, T("Ok")); }});
        Invoke(c.slot);
        EXPECT_EQ(script.m_Seen, QStringList{T(c.refusal)});
        EXPECT_EQ(m_Window->GetExposureSeries(), document);
    }
}

TEST_F(MainWindowBatch, EachCommandRunsTheWindowInItsModeAndLoadsWhatWasChosen)
{
    // With the save question off, the scripts below need no step for it, even when a loaded
    // document is replaced.
    MP_UI_SetAskSaveProject(0);
    HDRBatchWindow *batch = AttachBatchWindow();
    const QString first = WritePicture(QStringLiteral("IMG_0101.png"));
    const QString second = WritePicture(QStringLiteral("IMG_0102.png"));
    // What each showing saw: its modes, whether a document was still loaded, and whether
    // the outcome of the last showing was gone.
    QStringList shown;
    // Builds one script step. Series and paths are copied into it because it runs later, when the
    // arguments of this call are gone; the test's own locals are captured by reference and outlive
    // every script.
    const auto choose = [&](VecSExp series, QStringList paths) {
        return [&, series, paths](QWidget *modal) {
            ASSERT_EQ(modal, batch);
            // Recorded before the new outcome is written two lines on; afterwards the window's
            // results would say nothing about whether the last outcome had been cleared.
            shown << QStringLiteral("%1 %2 %3 %4")
                         .arg(batch->BrowserMode())
                         .arg(batch->HDR32Mode())
                         .arg(QLatin1String(m_Window->GetExposureSeries() ? "document" : "empty"))
                         .arg(QLatin1String(batch->m_ResultSeries.isEmpty() && batch->m_ResultImagePaths.isEmpty()
                                                ? "clear"
                                                : "stale"));
            batch->m_ResultSeries = series;
            batch->m_ResultImagePaths = paths;
            // No series and no paths stands for a user closing the window, so the dialog is
            // rejected; either one alone is enough to accept.
            if (series.isEmpty() && paths.isEmpty())
                batch->reject();
            else
                batch->accept();
        };
    };
    const auto next = [](QWidget *modal) { ClickButton(modal, T("Weiter")); };

    {
        // The fusion never shows the information box; image paths load as a document.
        ModalScript script({choose({}, {first})});
        Invoke("batchProcessingHDR32");
        EXPECT_EQ(script.m_Seen, QStringList{"HDRBatchWindow"});
        EXPECT_EQ(MasterPath(), first);
    }
    {
        // The first batch processing of the run explains itself; a prepared series wins.
        ModalScript script({next, choose({SExp{second}}, {first})});
        Invoke("batchProcessing");
        EXPECT_EQ(script.m_Seen, (QStringList{T("Stapelverarbeitung Infobox Überschrift"), "HDRBatchWindow"}));
        // Both outcomes were set, IMG_0102 as a series and IMG_0101 as a path. The master being
        // IMG_0102 shows which of them was loaded.
        EXPECT_EQ(MasterPath(), second);
    }
    {
        // Closed without a choice: an empty document that cannot be saved.
        ModalScript script({choose({}, {})});
        Invoke("batchProcessing");
        // A single entry here also shows that the information box is not repeated on the second
        // batch processing.
        EXPECT_EQ(script.m_Seen, QStringList{"HDRBatchWindow"});
        EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
    }
    // The previous step left no document, so one is loaded for the browser command to discard.
    LoadPicture(QStringLiteral("IMG_0103.png"));
    {
        ModalScript script({choose({}, {})});
        Invoke("exposureSeriesBrowse");
        EXPECT_EQ(script.m_Seen, QStringList{"HDRBatchWindow"});
        EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
        EXPECT_FALSE(m_Window->HasUnsavedChanges());
    }
    // One entry per showing: browser mode, 32-bit mode, document, last outcome. The second showing
    // followed a loaded IMG_0101 and still saw "empty", so the document is dropped before the
    // window appears, not after a choice is made.
    EXPECT_EQ(shown, (QStringList{"0 1 empty clear", "0 0 empty clear", "0 0 empty clear", "1 0 empty clear"}));
    // The 32-bit fusion shares this counter with the plain batch processing: one fusion and two
    // plain runs make 3.
    EXPECT_EQ(Counter("m_iBatchProcessingOpened"), 3);
    EXPECT_EQ(Counter("m_iImageBrowserOpened"), 1);
}

TEST_F(MainWindowBatch, ACancelledSaveQuestionKeepsTheDocumentAndOpensNothing)
{
    AttachBatchWindow();
    LoadPicture(QStringLiteral("IMG_0001.png"));
    // Unsaved work, so that the reset asks.
    static_cast<IPostProcessingHost *>(m_Window.get())->enableSaveProject();
    const CExposureSeries *document = m_Window->GetExposureSeries();
    const auto cancel = [](QWidget *modal) { ClickButton(modal, T("Abbrechen")); };
    // The flag marks the command that shows its information box before the save question, so its
    // script needs two answers in that order.
    const struct {
        const char *slot;
        bool infoBox;
    } cases[] = {
        {"batchProcessing", true},
        {"batchProcessingHDR32", false},
        {"exposureSeriesBrowse", false},
        {"loadAndStackImages", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        std::vector<ModalScript::Step> steps;
        QStringList expected;
        if (c.infoBox) {
            steps.push_back([](QWidget *modal) { ClickButton(modal, T("Weiter")); });
            expected << T("Stapelverarbeitung Infobox Überschrift");
        }
        steps.push_back(cancel);
        expected << T("Warnung");
        ModalScript script(steps);
        Invoke(c.slot);
        EXPECT_EQ(script.m_Seen, expected);
        EXPECT_EQ(m_Window->GetExposureSeries(), document);
    }
    // The information box was confirmed once, yet nothing is counted: a command counts as opened
    // only after the save question has been passed.
    EXPECT_EQ(Counter("m_iBatchProcessingOpened"), 0);
    EXPECT_EQ(Counter("m_iImageBrowserOpened"), 0);
}

TEST_F(MainWindowBatch, StackingEmptiesTheDocumentBeforeItAsks)
{
    MP_UI_SetAskSaveProject(0);
    LoadPicture(QStringLiteral("IMG_0001.png"));
    // The first question of the stacking is cancelled: nothing is stacked or offered.
    ModalScript script({[](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); }});
    Invoke("loadAndStackImages");
    EXPECT_EQ(script.Answered(), 1u);
    EXPECT_EQ(script.m_Seen.size(), 1);
    // The document is gone although the stacking was cancelled, since it is emptied before the
    // first question and not restored.
    EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
}

TEST_F(MainWindowBatch, AFolderDroppedOnTheWindowOpensTheBrowserOnIt)
{
    HDRBatchWindow *batch = AttachBatchWindow();
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("shots"));
    QDir().mkpath(folder);
    QStringList sources;
    // Notes the mode and folder the window was opened with, then rejects it, so neither showing
    // loads anything.
    const auto look = [&](QWidget *) {
        sources << QString::number(batch->BrowserMode()) + QLatin1Char(' ') + batch->SourceFolder();
        batch->reject();
    };
    {
        ModalScript script({look});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        testing::internal::CaptureStdout();
        // Straight to the window: the application hands a drop on only inside a drag.
        static_cast<QObject *>(m_Window.get())->event(&drop);
        // The browser may open only after the drop handler has returned, so the event loop is run
        // until the step has answered, for at most 200 waits of 10 ms, about two seconds.
        for (int i = 0; i < 200 && script.Answered() == 0; ++i)
            QTest::qWait(10);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(script.m_Seen, QStringList{"HDRBatchWindow"});
    }
    {
        // The folder was taken once; the next browser starts without it.
        ModalScript script({look});
        Invoke("exposureSeriesBrowse");
    }
    // Both showings are in browser mode 1. The second entry ends after the blank because its
    // source folder is empty.
    EXPECT_EQ(sources, (QStringList{"1 " + folder, "1 "}));
    EXPECT_EQ(Counter("m_iDragDropLoadFolder"), 1);
    // A dropped folder counts as a browser opening too: one by the drop and one by the command.
    EXPECT_EQ(Counter("m_iImageBrowserOpened"), 2);
}

} // namespace main_window_batch_test
