// A user's first session with the program, end to end, in the program's own application
// object set up as its start does: a photograph given on the command line is edited with
// three operators of the catalogue and a shipped preset, the edits are undone and redone,
// the result is saved as 16-bit TIFF and as JPEG and the work as a project; the program
// quits and, started again, opens the project with the same result. Three bracketed TIFF
// shots handed over by a second start become the series the program makes of them, whose
// HDR image is tone-mapped and saved.

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "app/shell/stack_editing.h"

#include "shell/main_window.h"
#include "shell/startup.h"

#include "addons/texture_loading.h"
#include "files/freeimage_files.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/desktop_queries.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "projects/timeline_dock.h"
#include "tools/crop_window.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/progress.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>
#include "support/build_paths.h"

namespace first_session_test {

constexpr int W = 640, H = 520;

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

std::vector<uint16_t> Pixels(const uint16_t *image, int width, int height)
{
    return image ? std::vector<uint16_t>(image, image + size_t(width) * height * 3) : std::vector<uint16_t>();
}

// The 16-bit pixels of a written file, rows from the top; 8-bit files give 0..255.
std::vector<uint16_t> FilePixels(const QString &path, QSize *size)
{
    const qm_test::Bitmap bitmap = qm_test::loadByContent(path);
    if (!bitmap)
        return {};
    *size = QSize(int(FreeImage_GetWidth(bitmap.get())), int(FreeImage_GetHeight(bitmap.get())));
    std::vector<uint16_t> pixels;
    for (int y = 0; y < size->height(); ++y)
        for (int x = 0; x < size->width(); ++x)
            for (int c = 0; c < 3; ++c)
                pixels.push_back(uint16_t(qm_test::bitmapChannel(bitmap.get(), x, y, c)));
    return pixels;
}

// The steps of the program's start before its window exists, as main() runs them; the
// OpenCL failure flag the window is built with.
bool StartProgramOnce()
{
    static bool started = false;
    static bool openCLFailed = true;
    if (started)
        return openCLFailed;
    started = true;
    testing::internal::CaptureStdout();
    // A desktop of 1920 x 1080 pixels: the offscreen platform's own screen is smaller
    // than any the program is used on.
    QRect screen = Helper::GetScreenGeometry();
    if (screen.width() < 1920)
        screen = QRect(0, 0, 1920, 1080);
    const QByteArray textures = (QDir::currentPath() + QStringLiteral("/textures/")).toLocal8Bit();
    MP_UI_Init(textures.constData(), QThread::idealThreadCount(), screen.width(), screen.height());
    CTextureLoading::LoadColorSchemeTextures({QString::fromLocal8Bit(textures)});
    CTextureLoading::LoadGrainTextures({QString::fromLocal8Bit(textures)});
    MP_SetProgressReporter(&HDRProgressThread::ReportEngineProgress);
    FreeImage_SetOutputMessage(&FreeImageOutputMessage);
    openCLFailed = SetUpCalculationModes(TestProgramDir());
    CProgramState::Instance()->InitLanguage();
    QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
    testing::internal::GetCapturedStdout();
    return openCLFailed;
}

// A colourful photograph: smooth gradients, a red disc and a dark band, so that every
// operator and preset changes something in it.
QImage Photograph()
{
    QImage photo(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            photo.setPixel(x, y, qRgb(40 + x * 180 / W, 60 + y * 160 / H, 200 - x * 120 / W));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(220, 30, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(W / 3, H / 2), 90, 90);
    painter.fillRect(0, H - 80, W, 40, QColor(20, 25, 30));
    return photo;
}

// The user at the windows a step shows while alive: reads and confirms every message box,
// and reads the progress window's log and goes on when it waits for that.
class UserAtTheScreen
{
public:
    UserAtTheScreen()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Look(); });
        m_Timer.start(20);
    }
    QStringList m_Boxes;
    QString m_sLog;

private:
    void Look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                m_Boxes << qm_test::MessageBoxText(box);
                box->buttons().first()->click();
            } else if (auto *progress = qobject_cast<HDRProgressWindow *>(widget)) {
                auto *next = progress->ContinueButton();
                if (next && next->isVisible() && next->isEnabled()) {
                    m_sLog = progress->Log()->toPlainText();
                    next->click();
                }
            }
        }
    }
    QTimer m_Timer;
};

class FirstSession : public testing::Test
{
protected:
    void SetUp() override
    {
        StartProgramOnce();
        QDir(Helper::UserFolder()).removeRecursively();
        Helper::UserFolder();
        QDir().mkpath(QStringLiteral("pictures"));
        QDir().mkpath(QStringLiteral("results"));
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    // The program started on the command line: its window, shown as the start shows it.
    void Start(const QStringList &files = {})
    {
        m_Window.reset();
        const QString arguments = CommandLine(files);
        m_Window = qm_test::Quietly([&] {
            return std::make_unique<HDRMainWindow>(StartProgramOnce(), arguments, WindowsVersionText(0));
        });
        m_Window->show();
        QCoreApplication::processEvents();
    }

    // What the start makes of the files given after the program's name.
    static QString CommandLine(const QStringList &files)
    {
        std::vector<QByteArray> words{QByteArrayLiteral("quillmere")};
        for (const QString &file : files)
            words.push_back(file.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        return ArgumentText(int(argv.size()), argv.data());
    }

    QAction *Command(const char *text) const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == T(text))
                return action;
        return nullptr;
    }
    void Trigger(const char *text)
    {
        QAction *action = Command(text);
        ASSERT_NE(action, nullptr) << text;
        ASSERT_TRUE(action->isEnabled()) << text;
        qm_test::Quietly([&] { action->trigger(); });
    }
    // The command whose file dialog takes the path; the crop window that saving a result
    // shows first is taken as it is.
    void TriggerWithFile(const char *text, const QString &path)
    {
        auto choose = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *crop = qobject_cast<CCropWindow *>(modal)) {
                crop->findChild<QAbstractButton *>(QStringLiteral("CropSaveButton"))->click();
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        Trigger(text);
    }

    // Saves the work as a project, quits and starts again with the project opened.
    void SaveQuitAndReopen(const QString &project)
    {
        TriggerWithFile("Projekt speichern unter...", project);
        ASSERT_EQ(m_Window->GetProjectPath(), project);
        EXPECT_FALSE(m_Window->HasUnsavedChanges());
        {
            UserAtTheScreen user;
            Trigger("Beenden");
            EXPECT_TRUE(user.m_Boxes.isEmpty()) << user.m_Boxes.join('\n').toStdString();
        }
        EXPECT_FALSE(m_Window->isVisible());
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        Start();
        EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
        TriggerWithFile("Projekt öffnen...", project);
        ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
        EXPECT_EQ(m_Window->GetProjectPath(), project);
        EXPECT_FALSE(m_Window->HasUnsavedChanges());
    }

    std::vector<uint16_t> Result() const
    {
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
        return Pixels(result, width, height);
    }

    // The picture the central view shows is the current image.
    void ExpectViewShowsTheCurrentImage() const
    {
        int width = 0, height = 0;
        const uint16_t *image = m_Window->GetCurrentImage(&width, &height);
        ASSERT_NE(image, nullptr);
        QPixmap expected;
        HDRMainWindow::CreateImagePixmap(expected, image, width, height);
        const auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->previewLabel()->pixmap().toImage(), expected.toImage());
    }

    HDRPostProcessingDockWidget *PostProcessingDock() const
    {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    }

    // The operator catalogue is shown in the dock's expert mode.
    void ShowCatalogue()
    {
        auto *expert = PostProcessingDock()->findChild<QPushButton *>(QStringLiteral("m_pExpertModeButton"));
        ASSERT_NE(expert, nullptr);
        qm_test::Quietly([&] { QTest::mouseClick(expert, Qt::LeftButton); });
    }

    // Double-clicks the operator's entry in the catalogue, as the user adds one.
    void AddOperator(const QString &kernel)
    {
        auto *list = PostProcessingDock()->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
        ASSERT_NE(list, nullptr);
        QListWidgetItem *item = nullptr;
        for (int row = 0; row < list->count() && !item; ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == PP_OperatorId(kernel))
                item = list->item(row);
        ASSERT_NE(item, nullptr) << kernel.toStdString();
        // Scrolled into view: the dock, then the list.
        for (QWidget *parent = list->parentWidget(); parent; parent = parent->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(parent))
                area->ensureWidgetVisible(list, 0, 0);
        list->scrollToItem(item);
        const QPoint centre = list->visualItemRect(item).center();
        ASSERT_EQ(m_Window->childAt(list->viewport()->mapTo(m_Window.get(), centre)), list->viewport())
            << "the entry is out of sight";
        const int entries = PostProcessingDock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"))->count();
        // A widget's double click arrives after the click of its first press.
        qm_test::Quietly([&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        });
        EXPECT_EQ(PostProcessingDock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"))->count(),
                  entries + 1);
    }

    // Sets the first slider the user sees on the shown parameter page to the fraction of
    // its range.
    void SetFirstSlider(double fraction)
    {
        auto *pages = PostProcessingDock()->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
        ASSERT_NE(pages, nullptr);
        ASSERT_NE(pages->currentWidget(), nullptr);
        QList<HDRSlider *> sliders = pages->currentWidget()->findChildren<HDRSlider *>();
        sliders.removeIf([&](HDRSlider *slider) { return !slider->isVisibleTo(pages->currentWidget()); });
        ASSERT_FALSE(sliders.isEmpty());
        auto *spin = sliders.first()->SpinBox();
        const int value = spin->minimum() + int(std::lround((spin->maximum() - spin->minimum()) * fraction));
        qm_test::Quietly([&] { spin->setValue(value); });
    }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(FirstSession, APhotographIsEditedSavedAndReopenedWithTheSameResult)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Urlaub 01.jpg"));
    ASSERT_TRUE(Photograph().save(photo, "JPEG", 95));

    // Started with the photograph: it opens in the post-processing stage and shows.
    Start({photo});
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr) << "the command line's photograph was not opened";
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(W, H));
    EXPECT_TRUE(m_Window->windowTitle().endsWith(photo)) << m_Window->windowTitle().toStdString();
    const std::vector<uint16_t> opened = Result();
    ASSERT_EQ(opened.size(), size_t(W) * H * 3);
    ExpectViewShowsTheCurrentImage();

    // Operators of the catalogue, each set to a value of its own. (The stack works on the
    // grey picture, which the colour variant of the Gaussian smoothing keeps as it is: that
    // one is run by name in the engine tests.)
    const struct {
        const char *kernel;
        double fraction;
    } operators[] = {{"MP_calcPixelBalanceChroma", 0.9},
                     {"MP_calcPixelChannelSmooth", 0.05},
                     {"MP_calcPixelDeNoiseIterative", 0.9},
                     {"MP_calcPixelGaussSmooth", 0.6},
                     {"MP_calcPixelBasicTools", 0.6},
                     {"MP_calcPixelVignette", 0.9},
                     {"MP_calcPixelSoftContrast", 0.7},
                     {"MP_calcPixelSharpen", 0.9},
                     {"MP_calcPixelAddGrain", 0.9},
                     {"MP_calcPixelGaussAura", 0.5},
                     {"MP_calcPixelDeNoiseMedian", 0.9},
                     {"MP_calcPixelDeNoiseGapfill", 0.6}};
    ShowCatalogue();
    std::vector<uint16_t> before = opened;
    for (const auto &op : operators) {
        SCOPED_TRACE(op.kernel);
        AddOperator(QLatin1String(op.kernel));
        const std::vector<uint16_t> added = Result();
        SetFirstSlider(op.fraction);
        const std::vector<uint16_t> set = Result();
        EXPECT_NE(set, added) << "the value changed nothing";
        EXPECT_NE(set, before);
        before = set;
    }
    const std::vector<uint16_t> edited = Result();
    ExpectViewShowsTheCurrentImage();
    Trigger("Undopunkt setzen");

    // A shipped preset over it.
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 2);
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(2)->previewLabel, Qt::LeftButton); });
    const std::vector<uint16_t> preset = Result();
    EXPECT_NE(preset, edited);
    EXPECT_EQ(m_Window->GetCurrentPostProcessing(), presets->boxAt(2)->postProcessing);
    Trigger("Undopunkt setzen");

    // Undone and redone through the timeline's entries.
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->getEntryCount(), 2);
    const auto load = [&](int entry) {
        auto *button = timeline->findChild<QPushButton *>(QStringLiteral("timelineLoad%1").arg(entry));
        ASSERT_NE(button, nullptr);
        qm_test::Quietly([&] { QTest::mouseClick(button, Qt::LeftButton); });
    };
    load(0);
    EXPECT_EQ(Result(), edited) << "undo";
    ExpectViewShowsTheCurrentImage();
    load(1);
    EXPECT_EQ(Result(), preset) << "redo";
    ExpectViewShowsTheCurrentImage();

    // Saved as 16-bit TIFF (exactly the result) and as JPEG (close to it).
    const QString tiff = QDir::current().absoluteFilePath(QStringLiteral("results/Urlaub 01.tiff"));
    const QString jpeg = QDir::current().absoluteFilePath(QStringLiteral("results/Urlaub 01.jpg"));
    TriggerWithFile("Ergebnisbild speichern...", tiff);
    TriggerWithFile("Ergebnisbild speichern...", jpeg);
    QSize size;
    EXPECT_EQ(FilePixels(tiff, &size), preset);
    EXPECT_EQ(size, QSize(W, H));
    const std::vector<uint16_t> written = FilePixels(jpeg, &size);
    ASSERT_EQ(written.size(), preset.size());
    double difference = 0.0;
    for (size_t i = 0; i < written.size(); ++i)
        difference += std::abs(int(written[i]) - int(preset[i] >> 8));
    EXPECT_LT(difference / double(written.size()), 2.0);

    // Saved as a project, quit without a question and started again: the same result.
    QDir().mkpath(QStringLiteral("projects"));
    SaveQuitAndReopen(QDir::current().absoluteFilePath(QStringLiteral("projects/Urlaub.quillmereProject")));
    EXPECT_EQ(Result(), preset);
    ExpectViewShowsTheCurrentImage();
}

// Operators added to the stack and saved at once, with the values of their controls
// untouched: the project brings back the very result that was shown.
TEST_F(FirstSession, OperatorsSavedWithTheirFirstValuesReopenWithTheSameResult)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Hafen.jpg"));
    ASSERT_TRUE(Photograph().save(photo, "JPEG", 95));
    Start({photo});
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    ShowCatalogue();
    // Their layer opacity of 100 % and the soft contrast's second slider at 0.375 read
    // back from a file as 100.000008 and 0.37500003.
    AddOperator(QStringLiteral("MP_calcPixelVignette"));
    AddOperator(QStringLiteral("MP_calcPixelSoftContrast"));
    const std::vector<uint16_t> shown = Result();
    ASSERT_EQ(shown.size(), size_t(W) * H * 3);

    QDir().mkpath(QStringLiteral("projects"));
    SaveQuitAndReopen(QDir::current().absoluteFilePath(QStringLiteral("projects/Hafen.quillmereProject")));
    EXPECT_EQ(Result(), shown);
}

// Local contrast with its mask controls and the veiling glare reduction from the
// catalogue: each changes the preview as it is added, and its radius changes it again.
TEST_F(FirstSession, MaskedLocalContrastAndVeilingGlareChangeThePreview)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Gasse.jpg"));
    ASSERT_TRUE(Photograph().save(photo, "JPEG", 95));
    Start({photo});
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    ShowCatalogue();
    std::vector<uint16_t> before = Result();
    ASSERT_EQ(before.size(), size_t(W) * H * 3);
    for (const char *kernel : {"MP_calcPixelMaskLocalContrast", "MP_calcPixelVeilingGlare"}) {
        SCOPED_TRACE(kernel);
        AddOperator(QLatin1String(kernel));
        const std::vector<uint16_t> added = Result();
        EXPECT_NE(added, before) << "adding the operator changed nothing";
        SetFirstSlider(0.1);
        const std::vector<uint16_t> set = Result();
        EXPECT_NE(set, added) << "the radius changed nothing";
        before = set;
    }
    ExpectViewShowsTheCurrentImage();
}

TEST_F(FirstSession, BracketedTiffsBecomeAToneMappedHdrImage)
{
    // One scene at three exposures, two stops apart, clipped as a sensor clips.
    const std::vector<uint16_t> scene = qm_test::gradientImage(W, H);
    QStringList shots;
    for (const double gain : {1.0, 0.25, 4.0}) {
        std::vector<uint16_t> shot(scene.size());
        for (size_t i = 0; i < scene.size(); ++i)
            shot[i] = uint16_t(std::min(65535.0, scene[i] * gain));
        shots << QDir::current().absoluteFilePath(QStringLiteral("pictures/Bracket %1.tif").arg(shots.size() + 1));
        ASSERT_TRUE(qm_test::writeBitmap(FIF_TIFF, qm_test::rgb16Bitmap(shot, W, H).get(), shots.last()));
    }

    Start();
    // Handed over by a second start of the program with the three files.
    UserAtTheScreen user;
    qm_test::Quietly([&] { m_Window->receiveMessage(CommandLine(shots)); });
    EXPECT_TRUE(user.m_Boxes.isEmpty()) << user.m_Boxes.join('\n').toStdString();
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    // A series holds one loaded photograph; the further files are refused and said so.
    ASSERT_EQ(series->m_Exposures.size(), 1);
    EXPECT_EQ(series->m_Exposures.first()->GetFilePath(), shots.first());
    for (const char *text : {"Die maximale Anzahl ladbarer Bilddateien ist erreicht.",
                             "Es konnten nicht alle Bilder geladen werden."})
        EXPECT_TRUE(user.m_sLog.contains(CExposureSeries::tr(text))) << user.m_sLog.toStdString();

    // Its HDR image, tone-mapped with a shipped preset.
    int width = 0, height = 0;
    const uint16_t *seriesImage = m_Window->GetSeriesImage(&width, &height);
    const std::vector<uint16_t> hdr = Pixels(seriesImage, width, height);
    ASSERT_EQ(QSize(width, height), QSize(W, H));
    const std::vector<uint16_t> before = Result();
    ASSERT_EQ(before.size(), hdr.size());
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 1);
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(1)->previewLabel, Qt::LeftButton); });
    const std::vector<uint16_t> toneMapped = Result();
    EXPECT_NE(toneMapped, before);
    EXPECT_NE(toneMapped, hdr);
    ExpectViewShowsTheCurrentImage();

    const QString tiff = QDir::current().absoluteFilePath(QStringLiteral("results/Bracket.tiff"));
    TriggerWithFile("Ergebnisbild speichern...", tiff);
    QSize size;
    EXPECT_EQ(FilePixels(tiff, &size), toneMapped);
    EXPECT_EQ(size, QSize(W, H));
}

} // namespace first_session_test
