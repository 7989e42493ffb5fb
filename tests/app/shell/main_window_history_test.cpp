// The history in the real main window: loading a picture and saving a project each record
// an entry with its thumbnail, saving the same project again leaves one entry; the listing
// counts only entries whose files still exist; and the limits drop the oldest entries.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"

#include "model/exposure.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>

#include <limits>

namespace main_window_history_test {

// The tests use W and H both to write the picture and to check the size an entry reports, so the
// two must stay in step. They also set the aspect ratio that the thumbnail is checked against.
constexpr int W = 640, H = 520;

// Each test gets its own window, one picture on disk and the path of the history folder. Tests
// either drive the window's own loading and saving, or write entry files by hand and then set the
// index that makes them count.
class MainWindowHistory : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Recording has to be switched on here: with the value 0 a load leaves the index
        // unchanged, as the first test checks.
        MP_UI_SetHistoryReady(1);
        // The space in the file name is deliberate test data: the path must come back from the
        // entry unchanged.
        m_sImagePath = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG 0201.png"));
        QDir().mkpath(QStringLiteral("pictures"));
        qm_test::writePng16(m_sImagePath, qm_test::gradientImage(W, H), W, H);
        m_Window = Open();
        // The cast gives null for any other type, so g_OptionSwitches must point to a
        // COptionsModel by this time.
        dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
        // File names are appended to this string directly, so it has to end with a separator.
        m_sFolder = m_Window->GetHistoryFolder();
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, which would end m_Settings before
        // the window. Resetting the window here destroys it while the settings still exist, and
        // before the result buffers are released.
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    // Captures must not be nested, so a call passed in here must not use Quietly itself. A failing
    // ASSERT inside the lambda would leave just the lambda, which is why the tests carry a flag
    // out and assert it afterwards.
    template <typename Call> void Quietly(Call call)
    {
        testing::internal::CaptureStdout();
        call();
        testing::internal::GetCapturedStdout();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    // An entry written by hand, as an earlier run of the program left it.
    void WriteEntry(int number, bool isProject, const QString &file, int family = 2) const
    {
        QDir().mkpath(m_sFolder);
        // QSettings writes its values to the file when it is destroyed at the end of this
        // function, so a listing made afterwards reads the finished entry. The history index is
        // not touched: the caller has to set it.
        QSettings entry(m_Window->GetHistoryEntryPath(number), QSettings::IniFormat);
        entry.setValue(QStringLiteral("IsProject"), isProject);
        entry.setValue(QStringLiteral("ProductFamily"), family);
        if (isProject) {
            entry.setValue(QStringLiteral("ProjectPath"), file);
        } else {
            // An empty file name gives an image entry with a count of 0 and no path key.
            entry.setValue(QStringLiteral("Images"), file.isEmpty() ? 0 : 1);
            if (!file.isEmpty())
                entry.setValue(QStringLiteral("ImagePath_00000"), file);
        }
    }

    // Both lists are filled anew from the folder on each call, so a result reflects the state
    // after the latest step.
    QStringList List(bool projects) const
    {
        QStringList projectList, imageList;
        m_Window->CreateHistoryLists(&projectList, &imageList, true, true, false);
        return projects ? projectList : imageList;
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
    QString m_sImagePath, m_sFolder;
};

TEST_F(MainWindowHistory, LoadingAndSavingRecordEntriesWithThumbnails)
{
    bool loaded = false;
    Quietly([&] { loaded = m_Window->loadImage(m_sImagePath, true); });
    ASSERT_TRUE(loaded);
    ASSERT_EQ(m_Window->GetHistoryIndex(), 1);
    const QString image = m_sFolder + QStringLiteral("hist_000000001.ini");
    EXPECT_EQ(List(false), QStringList{image});
    EXPECT_EQ(m_Window->GetHistoryEntryImagePaths(image), QStringList{m_sImagePath});
    EXPECT_EQ(m_Window->GetHistoryEntryWidth(image), W);
    EXPECT_EQ(m_Window->GetHistoryEntryHeight(image), H);
    EXPECT_EQ(m_Window->GetHistoryEntryDayNumber(image), int(QDate::currentDate().toJulianDay()));
    const QImage thumbnail(m_sFolder + QStringLiteral("image_000000001.png"));
    ASSERT_FALSE(thumbnail.isNull());
    // The thumbnail is held to an area of about 50000 pixels, not to a fixed width. For 640 x 520
    // a size of 248 x 201 would pass: 248 * 201 = 49848, and 248 * 520 / 640 is 201 in integer
    // division.
    EXPECT_NEAR(double(thumbnail.width()) * thumbnail.height(), 50000.0, 1000.0);
    EXPECT_EQ(thumbnail.width() * H / W, thumbnail.height());

    // Saved through the dialog, then once more under the same name: one project entry.
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/trip.quillmereProject"));
    QDir().mkpath(QStringLiteral("work"));
    {
        // The answer is set up before the command is triggered, because the modal dialog blocks
        // inside trigger() until it is closed.
        auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(project);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast; the
            // virtual call still runs the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();
        });
        Quietly([&] { Command("Projekt speichern unter...")->trigger(); });
    }
    ASSERT_TRUE(QFileInfo(project).isFile());
    Quietly([&] { m_Window->saveProject(); });
    // The load took number 1 and the two saves took 2 and 3. A replaced entry's number is not used
    // again, so entry 2 disappears and the index still grows.
    EXPECT_EQ(m_Window->GetHistoryIndex(), 3);
    const QString saved = m_sFolder + QStringLiteral("hist_000000003.ini");
    EXPECT_EQ(List(true), QStringList{saved});
    EXPECT_EQ(m_Window->GetHistoryEntryProjectPath(saved), project);
    EXPECT_FALSE(QFileInfo::exists(m_sFolder + QStringLiteral("hist_000000002.ini")));
    EXPECT_FALSE(QFileInfo::exists(m_sFolder + QStringLiteral("image_000000002.png"))) << "with its thumbnail";
    EXPECT_EQ(List(false), QStringList{image});

    // Loading the same picture again replaces its entry; loading from the history records nothing.
    Quietly([&] { m_Window->loadImage(m_sImagePath, true); });
    EXPECT_EQ(List(false), QStringList{m_sFolder + QStringLiteral("hist_000000004.ini")});
    EXPECT_EQ(QDir(m_sFolder).entryList({QStringLiteral("image_*")}, QDir::Files),
              (QStringList{QStringLiteral("image_000000003.png"), QStringLiteral("image_000000004.png")}));
    MP_UI_SetHistoryReady(0);
    Quietly([&] { m_Window->loadImage(m_sImagePath, true); });
    MP_UI_SetHistoryReady(1);
    EXPECT_EQ(m_Window->GetHistoryIndex(), 4);
}

TEST_F(MainWindowHistory, AMasterWithoutAKnownSizeIsNotRecorded)
{
    bool loaded = false;
    Quietly([&] { loaded = m_Window->loadImage(m_sImagePath, true); });
    ASSERT_TRUE(loaded);
    ASSERT_EQ(m_Window->GetHistoryIndex(), 1);
    CExposure *master = m_Window->GetExposureSeries()->m_pMaster;
    // Each case spoils one dimension with 0 or the largest 32-bit value and keeps the other valid,
    // so a check of width alone or height alone would not pass.
    const struct {
        uint32_t width, height;
    } unknown[] = {{0, H}, {0xFFFFFFFFu, H}, {W, 0}, {W, 0xFFFFFFFFu}};
    for (const auto &size : unknown) {
        master->m_iWidth = size.width;
        master->m_iHeight = size.height;
        // Recording is called directly, since loading again would not keep the sizes set by hand.
        Quietly([&] { m_Window->RecordLoadInHistory(); });
        EXPECT_EQ(m_Window->GetHistoryIndex(), 1) << size.width << " x " << size.height;
    }
    master->m_iWidth = W;
    master->m_iHeight = H;
}

TEST_F(MainWindowHistory, OnlyEntriesWhoseFilesExistAreListedAndClearingRestartsTheNumbers)
{
    const QString gone = QDir::current().absoluteFilePath(QStringLiteral("pictures/gone.png"));
    // Without the index nothing is listed.
    WriteEntry(1, false, m_sImagePath);
    EXPECT_TRUE(List(false).isEmpty());

    WriteEntry(2, false, gone);
    WriteEntry(3, true, gone);
    WriteEntry(4, false, m_sImagePath, 1);
    WriteEntry(5, false, QString()); // no images: still an image entry
    WriteEntry(6, true, m_sImagePath);
    // The index is what brings entries 1 to 6 into the listing. Entries 2 and 3 then drop out for
    // their missing file, and entry 4 for its product family although its picture exists.
    m_Window->SetHistoryIndex(6);
    const auto path = [&](int n) { return m_Window->GetHistoryEntryPath(n); };
    EXPECT_EQ(path(7), m_sFolder + QStringLiteral("hist_000000007.ini"));
    EXPECT_EQ(List(false), (QStringList{path(1), path(5)}));
    EXPECT_EQ(List(true), QStringList{path(6)});
    EXPECT_TRUE(m_Window->GetHistoryEntryImagePaths(path(5)).isEmpty());
    // The handwritten entry holds no date or time, so just the separator between them remains.
    EXPECT_EQ(m_Window->GetHistoryEntryDateTime(path(5)), QStringLiteral(", "));
    EXPECT_TRUE(QFileInfo::exists(path(2))); // unlisted entries stay

    m_Window->ClearHistory();
    EXPECT_TRUE(QDir(m_sFolder).entryList(QDir::Files).isEmpty());
    Quietly([&] { m_Window->loadImage(m_sImagePath, true); });
    EXPECT_EQ(m_Window->GetHistoryIndex(), 1);
}

TEST_F(MainWindowHistory, TheLimitsDropTheOldestEntries)
{
    // The cases cover both limits met exactly, each one exceeded alone, and both exceeded
    // together: 103 projects lose 3, 252 images lose 2, and 101 with 251 lose one each.
    const struct {
        int projects, images;
    } cases[] = {{100, 250}, {103, 0}, {0, 252}, {101, 251}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.projects << " projects, " << c.images << " images");
        m_Window->ClearHistory();
        int number = 0;
        QStringList projects, images;
        // Distinct files, so that no entry duplicates another.
        for (int i = 0; i < c.projects + c.images; ++i) {
            // Projects get the lower numbers, so they are all older than the images. With 101 and
            // 251, entries 1 and 102 must go: a limit on the common total would drop the wrong
            // ones.
            const bool isProject = i < c.projects;
            const QString file = QDir::current().absoluteFilePath(QStringLiteral("pictures/%1.png").arg(i));
            // Opening for writing creates an empty file, which is enough for the entry to count as
            // existing.
            QFile touch(file);
            ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
            WriteEntry(++number, isProject, file);
            // The number is padded to nine digits to match the entry's name, so 7 becomes
            // image_000000007.png.
            QFile thumbnail(m_sFolder + QStringLiteral("image_%1.png").arg(number, 9, 10, QLatin1Char('0')));
            ASSERT_TRUE(thumbnail.open(QIODevice::WriteOnly));
            (isProject ? projects : images) << m_Window->GetHistoryEntryPath(number);
        }
        m_Window->SetHistoryIndex(number);
        Quietly([&] { m_Window->CleanupHistoryEntries(); });
        // The sizes are signed, so 0 projects give -100, which is raised to 0 and keeps the whole
        // list.
        const qsizetype dropProjects = std::max<qsizetype>(0, projects.size() - 100);
        const qsizetype dropImages = std::max<qsizetype>(0, images.size() - 250);
        EXPECT_EQ(List(true), projects.mid(dropProjects));
        EXPECT_EQ(List(false), images.mid(dropImages));
        for (qsizetype i = 0; i < dropProjects; ++i)
            EXPECT_FALSE(QFileInfo::exists(QString(projects.at(i))
                                               .replace(QStringLiteral("hist_"), QStringLiteral("image_"))
                                               .replace(QStringLiteral(".ini"), QStringLiteral(".png"))));
        // The thumbnails left must match the entries kept, 350 in the last case, so the cleanup
        // may not remove a kept entry's picture either.
        EXPECT_EQ(QDir(m_sFolder).entryList({QStringLiteral("image_*")}, QDir::Files).size(),
                  projects.size() - dropProjects + images.size() - dropImages);
    }
}

TEST_F(MainWindowHistory, AnIndexBeyondTheEntriesIsBoundByWhatTheFolderHolds)
{
    // The second value is the largest int, from which no next number could be counted; the index
    // has to be bound before it is used.
    for (const int stored : {2000000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(stored);
        m_Window->ClearHistory();
        WriteEntry(1, false, m_sImagePath);
        WriteEntry(2, true, m_sImagePath);
        m_Window->SetHistoryIndex(stored);
        // The stored value gives way to the highest entry number found in the folder, here 2.
        EXPECT_EQ(m_Window->GetHistoryIndex(), 2);
        EXPECT_EQ(List(false), QStringList{m_Window->GetHistoryEntryPath(1)});
        EXPECT_EQ(List(true), QStringList{m_Window->GetHistoryEntryPath(2)});

        // The load records the next number after the newest entry, which replaces entry 1.
        bool loaded = false;
        Quietly([&] { loaded = m_Window->loadImage(m_sImagePath, true); });
        ASSERT_TRUE(loaded);
        EXPECT_EQ(m_Window->GetHistoryIndex(), 3);
        EXPECT_EQ(List(false), QStringList{m_Window->GetHistoryEntryPath(3)});
    }
}

} // namespace main_window_history_test
