#pragma once
// The program at the user's screen, for the end-to-end sessions: its start before the
// window exists as main() runs it, the window started with files as on the command line,
// its commands triggered by their texts, file dialogs answered, and a user who confirms
// every message box and progress log. A photograph to open.

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "app/shell/main_window_commands.h"
#include "app/shell/stack_editing.h"

#include "shell/main_window.h"
#include "shell/startup.h"

#include "addons/texture_loading.h"
#include "files/freeimage_files.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/Helper/user_folder.h"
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
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include "support/build_paths.h"
#include <cmath>
#include <memory>
#include <vector>

namespace e2e_session
{

inline QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

inline std::vector<uint16_t> Pixels(const uint16_t *image, int width, int height)
{
    return image ? std::vector<uint16_t>(image, image + size_t(width) * height * 3) : std::vector<uint16_t>();
}

// The 16-bit pixels of a written file, rows from the top; 8-bit files give 0..255.
inline std::vector<uint16_t> FilePixels(const QString &path, QSize *size)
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
inline bool StartProgramOnce()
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
inline QImage Photograph(int W = 640, int H = 520)
{
    QImage photo(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            photo.setPixel(x, y, qRgb(40 + x * 180 / W, 60 + y * 160 / H, 200 - x * 120 / W));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(220, 30, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(W / 3, H / 2), H * 9 / 52, H * 9 / 52);
    painter.fillRect(0, H - H * 2 / 13, W, H / 13, QColor(20, 25, 30));
    return photo;
}

// Under a real X server (the session the screen test runs with QM_SESSION_SCREENSHOTS
// naming a folder) the screen's picture of a window is saved there as "<name>.png";
// offscreen there is no screen to grab and nothing happens.
inline void SessionScreenshot(QWidget *window, const char *name)
{
    const QString folder = qEnvironmentVariable("QM_SESSION_SCREENSHOTS");
    if (folder.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb") || !window)
        return;
    // What the last steps changed reaches the screen first.
    QTest::qWait(300);
    const QRect area = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    shot.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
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

class ProgramSession : public testing::Test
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
        m_Window = qm_test::Quietly(
            [&] { return std::make_unique<HDRMainWindow>(StartProgramOnce(), arguments, WindowsVersionText(0)); });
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

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }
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
        EXPECT_EQ(PostProcessingDock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"))->count(), entries + 1);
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

} // namespace e2e_session
