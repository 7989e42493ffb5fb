// The central image view in the real main window: an image file opened through the load
// command appears in it, and its buttons drive the window's document.

#include "view_documents.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"

#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "foundation/program_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>

#include <vector>

namespace main_window_view_test {

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// The smallest sides a loaded image keeps as it is.
constexpr int kW = 640, kH = 520;

class MainWindowView : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_Window = Open();
        m_pView = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
        m_pToolBar = m_Window->findChild<QToolBar *>(QStringLiteral("toolBarImage"));
        ASSERT_NE(m_pView, nullptr);
        ASSERT_NE(m_pToolBar, nullptr);
        m_sImagePath = QDir::current().absoluteFilePath(QStringLiteral("IMG_0101.png"));
        m_Image = qm_test::gradientImage(kW, kH);
        qm_test::writePng16(m_sImagePath, m_Image, kW, kH);
    }
    void TearDown() override
    {
        m_Window.reset();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }

    // Opens the file through the load command and its dialog.
    void LoadThroughDialog(const QString &path) { qm_test::LoadImageThroughDialog(*m_Window, path); }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    QAbstractButton *Button(const char *name) const
    {
        return m_pToolBar->findChild<QAbstractButton *>(QLatin1String(name));
    }

    // The master exposure's image of the present mode: the source images as read.
    std::vector<uint16_t> MasterPixels(int *width, int *height) const
    {
        const uint16_t *image = m_Window->GetMasterImage(width, height);
        return std::vector<uint16_t>(image, image + size_t(*width) * *height * 3);
    }

    QImage ShownPicture() const { return m_pView->previewLabel()->pixmap().toImage(); }

    // The picture of an image the window hands out, as the view would show it.
    static QImage PictureOf(const uint16_t *image, int width, int height)
    {
        QPixmap picture;
        HDRMainWindow::CreateImagePixmap(picture, image, width, height);
        return picture.toImage();
    }

    void Click(const char *name)
    {
        testing::internal::CaptureStdout();
        Button(name)->click();
        testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    HDRImagePreview *m_pView = nullptr;
    QToolBar *m_pToolBar = nullptr;
    QString m_sImagePath;
    std::vector<uint16_t> m_Image;
    // Loading leaves the pixels as they are in the file.
    qm_test::NeutralRawSettings m_Settings;
};

TEST_F(MainWindowView, AnOpenedImageFileIsShownInTheCentralView)
{
    EXPECT_EQ(m_Window->centralWidget(), m_pView);
    EXPECT_FALSE(m_pView->isVisibleTo(m_Window.get())) << "hidden until an image is shown";
    EXPECT_FALSE(m_pToolBar->isVisibleTo(m_Window.get()));
    EXPECT_TRUE(ShownPicture().isNull());

    LoadThroughDialog(m_sImagePath);
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    int width = 0, height = 0;
    EXPECT_EQ(MasterPixels(&width, &height), m_Image) << "read without loss";
    EXPECT_TRUE(m_pView->isVisibleTo(m_Window.get()));
    EXPECT_TRUE(m_pToolBar->isVisibleTo(m_Window.get()));
    // A loaded image opens in the post-processing stage with the first preset applied.
    ASSERT_NE(m_Window->GetCurrentPostProcessing(), nullptr);
    EXPECT_EQ(ShownPicture(), PictureOf(m_Window->GetCurrentImage(&width, &height), width, height));
    EXPECT_TRUE(m_Window->windowTitle().endsWith(QStringLiteral(" - ") + m_sImagePath));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iSingleImagesLoaded")), 1);

    // The frame colour is the view's: the action switches it and names its state.
    QAction *frameColour = Command("Rahmenfarbe: Graukarte");
    ASSERT_NE(frameColour, nullptr);
    EXPECT_TRUE(frameColour->isEnabled());
    EXPECT_FALSE(m_pView->isAmbientFrame());
    frameColour->trigger();
    EXPECT_TRUE(m_pView->isAmbientFrame());
    EXPECT_EQ(frameColour->text(), T("Rahmenfarbe: Ambient"));

    // The view's before/after switch: before is the series image the post-processing
    // starts from, after its result.
    m_pView->OnSwapImage(true);
    EXPECT_EQ(ShownPicture(), PictureOf(m_Window->GetSeriesImage(&width, &height), width, height));
    m_pView->OnSwapImage(false);
    EXPECT_EQ(ShownPicture(), PictureOf(m_Window->GetCurrentImage(&width, &height), width, height));

    // The document goes with its window: no exposure or series image is left behind.
    EXPECT_EQ(g_pCurrentExposureSeries, m_Window->GetExposureSeries());
    m_pView = nullptr;
    m_pToolBar = nullptr;
    m_Window.reset();
    EXPECT_EQ(g_pCurrentExposureSeries, nullptr);
    EXPECT_EQ(IExposure::InstanceCount(), 0);
}

TEST_F(MainWindowView, AFileThatIsNoImageLeavesTheDocumentAsItWas)
{
    LoadThroughDialog(m_sImagePath);
    CExposureSeries *series = m_Window->GetExposureSeries();
    // The save question, which comes before the file is read, is another test's.
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
    QFile text(QStringLiteral("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    QStringList errors;
    {
        qm_test::CapturedMessages messages;
        EXPECT_FALSE(m_Window->loadImage(QDir::current().absoluteFilePath(QStringLiteral("notes.png")), true));
        errors = messages.Texts(2);
    }
    // Named as a picture, it passes the check, and reading it finds no picture.
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("notes.png: ") + QCoreApplication::translate("CLoadThread", "Datei ist kein Bild")});
    EXPECT_EQ(m_Window->GetExposureSeries(), series);
    EXPECT_TRUE(Command("Ergebnisbild speichern...")->isEnabled());
}

TEST_F(MainWindowView, TheViewsButtonsDriveTheDocument)
{
    LoadThroughDialog(m_sImagePath);
    int width = 0, height = 0;
    const std::vector<uint16_t> before = MasterPixels(&width, &height);
    const auto pixel = [](const std::vector<uint16_t> &image, int w, int x, int y) {
        return std::vector<uint16_t>(image.begin() + (size_t(y) * w + x) * 3, image.begin() + (size_t(y) * w + x) * 3 + 3);
    };

    // Each transform turns the source images as they are and recalculates the shown
    // picture. The turns follow one another in one window: each is checked against the
    // picture before it, which spares a window and a load of the image per turn.
    const struct {
        const char *button;
        QSize size;
        int x, y;       // a pixel of the result ...
        int fromX, fromY; // ... and where it was before this turn
    } turns[] = {
        {"mirrorButton", QSize(kW, kH), 0, 10, kW - 1, 10},
        {"flipButton", QSize(kW, kH), 5, 0, 5, kH - 1},
        {"rotateRightButton", QSize(kH, kW), kH - 1, 2, 2, 0},
        {"rotateLeftButton", QSize(kW, kH), 0, kH - 3, 2, 0},
    };
    Click("toolsButton"); // unfolds the tools
    std::vector<uint16_t> previous = before;
    int previousWidth = width;
    for (const auto &turn : turns) {
        SCOPED_TRACE(turn.button);
        Click(turn.button);
        const std::vector<uint16_t> after = MasterPixels(&width, &height);
        EXPECT_EQ(QSize(width, height), turn.size);
        EXPECT_EQ(pixel(after, width, turn.x, turn.y), pixel(previous, previousWidth, turn.fromX, turn.fromY));
        EXPECT_EQ(ShownPicture().size(), turn.size) << "the recalculated picture is shown";
        previous = after;
        previousWidth = width;
    }
    EXPECT_TRUE(Button("cropButton")->isEnabled());

    // Real-time off: the recalculate button waits for a change. The preview of this
    // image is the image itself, so the preview mode has no button; off, the full-size
    // images are used.
    Click("realTimeButton");
    EXPECT_FALSE(CProgramState::Instance()->m_bRealTime);
    EXPECT_FALSE(Button("previewModeButton")->isVisibleTo(m_pToolBar));
    testing::internal::CaptureStdout();
    m_Window->previewModeToggled(false);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(CProgramState::Instance()->m_bPreviewMode);
    EXPECT_EQ(m_Window->GetSeriesImage(&width, &height), m_Window->GetExposureSeries()->m_pImage);
}

} // namespace main_window_view_test
