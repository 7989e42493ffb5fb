// The result handed out without a file from the real main window: the shown picture on
// the clipboard, and the result printed (into a PDF file chosen in the print dialog).

#include "window_fixture.h"

#include "send_to_support.h"

#include "support/window_input.h"

#include "views/image_preview.h"
#include "views/preview_label.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/program_state.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <zlib.h>

namespace main_window_print_test {

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// What a PDF file Qt wrote shows of the print: its pages, the size of its picture and
// the scales by which the picture is drawn across and down.
struct SPdfPrint {
    int pages = 0;
    QSize picture;
    double scaleX = 0.0;
    double scaleY = 0.0;
};

SPdfPrint ReadPdfPrint(const QString &path)
{
    SPdfPrint print;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return print;
    const QByteArray pdf = file.readAll();
    const QString text = QString::fromLatin1(pdf);
    print.pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("/Subtype /Image\\s*/Width (\\d+)\\s*/Height (\\d+)")).match(text);
    if (size.hasMatch())
        print.picture = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    // The page contents: the matrix in front of the picture's own maps it onto the page.
    static const QRegularExpression stream(QStringLiteral("/FlateDecode\\s*>>\\s*stream\\n"));
    for (QRegularExpressionMatch m : stream.globalMatch(text)) {
        const qsizetype start = m.capturedEnd();
        const qsizetype end = pdf.indexOf("\nendstream", start);
        QByteArray contents(1 << 20, '\0');
        uLongf length = uLongf(contents.size());
        if (end < 0 || uncompress(reinterpret_cast<Bytef *>(contents.data()), &length,
                                  reinterpret_cast<const Bytef *>(pdf.constData() + start), uLong(end - start)) != Z_OK)
            continue;
        const QRegularExpressionMatch placed =
            QRegularExpression(
                QStringLiteral("([-\\d.]+) 0 0 ([-\\d.]+) [-\\d.]+ [-\\d.]+ cm\\s*\\d+ 0 0 -\\d+ 0 \\d+ cm"))
                .match(QString::fromLatin1(contents.left(qsizetype(length))));
        if (placed.hasMatch()) {
            print.scaleX = placed.captured(1).toDouble();
            print.scaleY = placed.captured(2).toDouble();
        }
    }
    return print;
}

class MainWindowPrint : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetPreviewScalingFactor(1.0f);
        MP_UI_SetPreviewSizeMode(m_iPreviewSizeMode);
        MP_UI_SetPreviewSize(m_fPreviewSize);
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    // previewScale 2: the preview is half the size of the image.
    void OpenWithSeries(int width, int height, int previewScale)
    {
        MP_UI_SetPreviewScalingFactor(1.0f / float(previewScale));
        // Previews of a quarter of the pixels whatever the view: the window makes its own
        // previews of the series it takes over.
        m_Window = Open();
        MP_UI_SetPreviewSizeMode(0);
        MP_UI_SetPreviewSize(float(width) * float(height) / float(previewScale * previewScale) / 1000000.0f);
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(qm_test::MakeSeries(1, width, height, previewScale, QStringLiteral("/p/a.tif")));
        testing::internal::GetCapturedStdout();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    // Prints through the dialog into path (cancelled when path is empty); records the
    // page orientation the dialog offered and the preview mode while it was open.
    void PrintThroughDialog(const QString &path)
    {
        auto answer = qm_test::WhenModalOfTypeShows<QPrintDialog>([&](QPrintDialog *dialog) {
            m_Orientation = dialog->printer()->pageLayout().orientation();
            m_bPreviewWhileOpen = CProgramState::Instance()->m_bPreviewMode;
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // Into a file, also where the machine has printers.
            if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
            auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr);
            file->setText(path);
            dialog->accept();
        });
        testing::internal::CaptureStdout();
        Command("Ergebnisbild drucken...")->trigger();
        testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    const int m_iPreviewSizeMode = MP_UI_GetPreviewSizeMode();
    const float m_fPreviewSize = MP_UI_GetPreviewSize();
    QPageLayout::Orientation m_Orientation = QPageLayout::Portrait;
    bool m_bPreviewWhileOpen = true;
};

TEST_F(MainWindowPrint, TheClipboardGetsTheShownPicture)
{
    OpenWithSeries(96, 64, 1);
    ASSERT_NE(g_pPreviewLabel, nullptr);
    const QImage shown = g_pPreviewLabel->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    QApplication::clipboard()->clear();
    Command("Ergebnisbild in die Zwischenablage...")->trigger();
    const QImage copied = QApplication::clipboard()->pixmap(QClipboard::Clipboard).toImage();
    EXPECT_EQ(copied.size(), QSize(96, 64));
    EXPECT_EQ(copied.convertToFormat(shown.format()), shown);
}

TEST_F(MainWindowPrint, APreviewSizeResultIsPrintedAtFullSizeWithoutDistortion)
{
    // Large enough for a preview below full size (the engine's smallest is 0.1 megapixels).
    OpenWithSeries(960, 640, 2);
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("landscape.pdf"));
    PrintThroughDialog(pdf);
    EXPECT_EQ(m_Orientation, QPageLayout::Landscape) << "wider than high";
    EXPECT_FALSE(m_bPreviewWhileOpen) << "full size while printing";
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode) << "and the preview mode back afterwards";

    const SPdfPrint print = ReadPdfPrint(pdf);
    EXPECT_EQ(print.pages, 1);
    EXPECT_EQ(print.picture, QSize(960, 640));
    // Across and down by the same scale: the picture keeps its aspect on paper.
    ASSERT_GT(print.scaleY, 0.0);
    EXPECT_NEAR(print.scaleX / print.scaleY, 1.0, 0.01);
}

TEST_F(MainWindowPrint, ASquareResultStaysPortraitAndACancelPrintsNothing)
{
    OpenWithSeries(64, 64, 1);
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("square.pdf"));
    PrintThroughDialog(pdf);
    EXPECT_EQ(m_Orientation, QPageLayout::Portrait);
    EXPECT_EQ(ReadPdfPrint(pdf).pages, 1);
    EXPECT_EQ(ReadPdfPrint(pdf).picture, QSize(64, 64));

    QFile::remove(pdf);
    PrintThroughDialog(QString());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
    EXPECT_FALSE(PresetPreviewsPaused(*m_Window)) << "the preset previews run again";
}

// A picture fitted to the window stays fitted after printing: the preview switch of the
// print shows the full-size picture for a while, and the view then refits the picture
// as before, also when the window changes size afterwards.
TEST_F(MainWindowPrint, AFittedPictureStaysFittedAfterPrinting)
{
    OpenWithSeries(960, 640, 2);
    m_Window->resize(1800, 1100);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    auto *view = m_Window->findChild<HDRImagePreview *>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(g_pPreviewLabel, nullptr);
    QTest::qWait(50);
    if (view->fitButton()->isChecked())
        qm_test::ClickInWindow(view->fitButton());
    qm_test::ClickInWindow(view->fitButton());
    ASSERT_TRUE(view->fitButton()->isChecked());
    const QSize fitted = g_pPreviewLabel->size();

    PrintThroughDialog(QDir::current().absoluteFilePath(QStringLiteral("fitted.pdf")));
    EXPECT_EQ(ReadPdfPrint(QStringLiteral("fitted.pdf")).picture, QSize(960, 640));
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
    EXPECT_TRUE(view->fitButton()->isChecked());
    EXPECT_EQ(g_pPreviewLabel->size(), fitted);

    m_Window->resize(1400, 800);
    QTest::qWait(50);
    EXPECT_TRUE(view->fitButton()->isChecked());
    EXPECT_LT(g_pPreviewLabel->width(), fitted.width()) << "the picture refits the smaller window";
    EXPECT_LT(g_pPreviewLabel->height(), fitted.height());
}

} // namespace main_window_print_test
