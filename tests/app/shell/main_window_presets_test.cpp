// The presets dock in the real main window: docked at the left beside the post-processing
// dock, filled with the shipped presets, and a click on a preset's picture gives the same
// result as the preset's operator stack built by hand and run on the image.

#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "pipeline/pipeline_fakes.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "hdr/exposure_label.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace main_window_presets_test {

// Drives the real main window and checks the presets dock against the files on disk, against
// operator stacks run separately, and against a project whose preset copy was rewritten by hand.
// The fixture opens the window, optionally loads a generated picture into it, and finds the dock
// by its object name. The picture tests take the window's series image as input, run a second
// CPostProcessing over a copy of it and compare the outcome with the window's own result sample by
// sample. Preview settings are program-wide state, so they are put in place before a test opens
// its window.
class MainWindowPresets : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the preview state. The tests expect the result to
        // have the size of the series image, hence the scaling factor of 1.
        MainWindowFixture::SetUp();
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }
    void TearDown() override
    {
        // The window goes first, so nothing in it can still be using the shared result buffers
        // when the static call releases them.
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    // Opens a 16-bit picture as the document, as the load command does.
    void OpenImage(int width, int height)
    {
        // The function has to return void, because ASSERT_TRUE below leaves it with a plain
        // return.
        m_Window = Open();
        m_Source = qm_test::gradientImage(width, height);
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0202.png"));
        qm_test::writePng16(path, m_Source, width, height);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
    }

    HDRPresetsDockWidget *Dock() const
    {
        // Looked up afresh on each call, so it follows m_Window when a test opens a second window.
        // It needs an open window, and gives null if no dock has that name.
        return m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    std::vector<uint16_t> m_Source;
};

TEST_F(MainWindowPresets, TheDockHoldsTheShippedPresetsAtTheLeft)
{
    m_Window = Open();
    HDRPresetsDockWidget *dock = Dock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock, g_pPresetsDockWidget);
    EXPECT_EQ(m_Window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(dock->PlainTitle(), HDRMainWindow::tr("Voreinstellungen"));
    // The expected number is counted in the settings folder below the current directory, so adding
    // or removing a preset file there needs no change here.
    EXPECT_EQ(dock->boxCount(),
              QDir(QStringLiteral("settings")).entryList({QStringLiteral("velquinpp_v2_*.ini")}, QDir::Files).size());
    for (int i = 0; i < dock->boxCount(); ++i)
        EXPECT_FALSE(dock->boxAt(i)->isLoadFailed) << dock->boxAt(i)->postProcessing->GetFilePath().toStdString();
    // Just the tail of the timing line is matched, without the duration in front of it.
    EXPECT_TRUE(m_sOutput.contains(QLatin1String(" ms - createPresetsDock")));
}

TEST_F(MainWindowPresets, ApplyingAPresetEqualsItsStackBuiltByHand)
{
    // Width and height differ, so swapped dimensions would not go unnoticed.
    OpenImage(96, 64);
    HDRPresetsDockWidget *dock = Dock();
    ASSERT_NE(dock, nullptr);
    auto *postDock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    // First, tenth and last preset; index 9 presupposes at least ten boxes.
    for (int index : {0, 9, dock->boxCount() - 1}) {
        SCOPED_TRACE(index);
        HDRPresetGroupBox *box = dock->boxAt(index);
        testing::internal::CaptureStdout();
        // The click is delivered synchronously, and the checks below rely on the picture being
        // finished when it returns.
        QTest::mouseClick(box->previewLabel, Qt::LeftButton);
        testing::internal::GetCapturedStdout();

        // The same operators entered by hand, run on the same image.
        CPostProcessing byHand;
        // Just the operators are taken over into a fresh object, so the comparison does not lean
        // on any other state the box's own object holds.
        for (const SPPOperator &op : box->postProcessing->Operators())
            byHand.Operators().append(op);
        int width = 0, height = 0;
        const uint16_t *series = m_Window->GetSeriesImage(&width, &height);
        // ProcessImage writes its result over its input, so it gets a copy. Three 16-bit samples
        // per pixel make 96 * 64 * 3 = 18432 values here.
        std::vector<uint16_t> expected(series, series + size_t(width) * height * 3);
        testing::internal::CaptureStdout();
        byHand.ProcessImage(width, height, false, expected.data(), width, height);
        testing::internal::GetCapturedStdout();

        int resultWidth = 0, resultHeight = 0;
        const uint16_t *result = m_Window->GetPostProcessingResult(&resultWidth, &resultHeight);
        ASSERT_NE(result, nullptr);
        // This has to stand before the comparison, which reads expected.size() samples from the
        // result and would run past the end of a smaller one.
        ASSERT_EQ(QSize(resultWidth, resultHeight), QSize(width, height));
        EXPECT_EQ(std::vector<uint16_t>(result, result + expected.size()), expected);
        // Pointers are compared: window, dock and box must share one settings object, not hold
        // equal copies.
        EXPECT_EQ(m_Window->GetCurrentPostProcessing(), box->postProcessing);
        EXPECT_EQ(postDock->currentPostProcessing(), box->postProcessing);
        EXPECT_TRUE(box->isCalculated);
        EXPECT_TRUE(box->isHighlighted());
        EXPECT_EQ(dock->getSelectedPresetBox(), box);
    }
    // The post-processing stage shows both work docks.
    EXPECT_FALSE(dock->isHidden());
    EXPECT_FALSE(postDock->isHidden());
}

TEST_F(MainWindowPresets, DeletingTheCurrentPresetLeavesNoCurrentSettingsBehind)
{
    OpenImage(64, 48);
    HDRPresetsDockWidget *dock = Dock();
    ASSERT_NE(dock, nullptr);
    // A user preset, made current, then deleted.
    testing::internal::CaptureStdout();
    dock->copyPresetClicked(dock->boxAt(0), QStringLiteral("Eigener"));
    testing::internal::GetCapturedStdout();
    HDRPresetGroupBox *own = dock->boxAt(dock->boxCount() - 1);
    // The copy must be the last box and current, otherwise the deletion below would not touch the
    // current settings at all.
    ASSERT_EQ(m_Window->GetCurrentPostProcessing(), own->postProcessing);
    dock->deletePresetClicked(own);
    EXPECT_NE(m_Window->GetCurrentPostProcessing(), nullptr); // the first visible one took over
    auto *postDock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    // From here on own serves as an address to compare with and is not dereferenced, since its box
    // has been deleted.
    for (int i = 0; i < dock->boxCount(); ++i)
        EXPECT_NE(dock->boxAt(i), own);
    EXPECT_EQ(postDock->currentPostProcessing(), m_Window->GetCurrentPostProcessing());
}

// A project from elsewhere whose preset copy holds values no control can set, some in
// rows stored under another kind than the operator has: the project opens, the copy is
// read as the catalogue has its operators, every value held to its control's range (the
// log says which), and the picture is the one those controls give.
TEST_F(MainWindowPresets, AProjectsPresetCopyIsHeldToTheRangesOfTheControls)
{
    OpenImage(96, 64);
    bool built = false;
    qm_test::EditBrightnessOfStack(m_Window.get(), built, 40); // the first preset's copy goes into the project
    QDir().mkpath(QStringLiteral("work"));
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/kinds.quillmereProject"));
    {
        // The answer is set up before saveProjectAs, because that call blocks in the modal dialog
        // until something accepts it.
        auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(project);
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        qm_test::Quietly([&] { m_Window->saveProjectAs(); });
    }
    const QDir data(QDir::current().absoluteFilePath(QStringLiteral("work/kinds.quillmeredata")));
    const QStringList copies = data.entryList({QStringLiteral("velquinpp_*.ini")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);

    // The copy rewritten as another program might: the automatic RGB transformation with
    // its "Iterationen" stored as geometry at the largest stored value, the iterative noise
    // reduction likewise and its mask curve stored as geometry beyond 0..1.
    const auto row = [](int op, int j, int kind, std::vector<const char *> values) {
        QString text =
            QStringLiteral("Operator_%1\\Parameter_%2\\eType=%3\n").arg(op, 6, 10, QLatin1Char('0')).arg(j).arg(kind);
        text += QStringLiteral("Operator_%1\\Parameter_%2\\pfValues\\size=%3\n")
                    .arg(op, 6, 10, QLatin1Char('0'))
                    .arg(j)
                    .arg(values.size());
        for (size_t k = 0; k < values.size(); ++k)
            text += QStringLiteral("Operator_%1\\Parameter_%2\\pfValues\\%3\\uiValue=%4\n")
                        .arg(op, 6, 10, QLatin1Char('0'))
                        .arg(j)
                        .arg(k + 1)
                        .arg(QLatin1String(values[k]));
        return text;
    };
    QString text =
        QStringLiteral("[General]\nDisplayName=Fremd\nCategory=\n"
                       "Operator_000000\\Kernel=MP_calcPixelAutoRGBTransform\nOperator_000000\\bActive=true\n"
                       "Operator_000001\\Kernel=MP_calcPixelDeNoiseLumIterHD\nOperator_000001\\bActive=true\n");
    text += row(0, 0, 0, {"500"}) + row(0, 1, 6, {"4294967295"}) + row(0, 2, 5, {"0", "100000"}) + row(0, 3, 6, {"0"});
    // Stored numbers are thousandths: 300 is read as 0.3. In the curve, 5000 at 0.6 and -3000 at
    // 0.8 lie outside 0..1 and must come back as 1.0 and 0.0; these are the two held values the
    // log reports for Parameter_3.
    text += row(1, 0, 0, {"300"}) + row(1, 1, 0, {"223"}) + row(1, 2, 6, {"4294967295"}) +
            row(1, 3, 6, {"0", "1000", "200", "1000", "400", "1000", "600", "5000", "800", "-3000", "1000", "1000"}) +
            row(1, 4, 5, {"0", "100000"}) + row(1, 5, 6, {"0"});
    {
        // The block closes the file, and so flushes it, before the project is opened again.
        QFile copy(data.absoluteFilePath(copies.first()));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(text.toUtf8());
    }

    // Without this reset the assignment below would build the new window while the old one still
    // existed.
    m_Window.reset();
    m_Window = Open();
    {
        // Message boxes raised while opening are answered with their first button; other modal
        // widgets are left alone.
        auto answer = qm_test::WhenEachModalShows([](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->buttons().first()->click();
        });
        testing::internal::CaptureStdout();
        m_Window->openProject(project);
        const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_TRUE(log.contains(QStringLiteral("Operator_000000/Parameter_1: stored as kind 6, read as kind 0")))
            << log.toStdString();
        EXPECT_TRUE(
            log.contains(QStringLiteral("Operator_000001/Parameter_3: 2 values held to the range of the control")))
            << log.toStdString();
    }
    HDRPresetGroupBox *box = Dock()->boxAt(0);
    ASSERT_EQ(m_Window->GetCurrentPostProcessing(), box->postProcessing);

    // The stack as the controls would have made it.
    const auto as = [](uint32_t kind, std::vector<float> values) {
        SPPParameter parameter;
        parameter.eType = kind;
        // Each value takes the way through the stored form, so it is rounded just as a loaded one
        // is and can be compared exactly. Slots beyond the given values keep what a new
        // SPPParameter holds.
        for (size_t k = 0; k < values.size(); ++k)
            parameter.pfValues[k] = PP_DecodePresetValue(PP_EncodePresetValue(values[k]));
        return parameter;
    };
    SPPOperator rgb, noise;
    rgb.Kernel = QStringLiteral("MP_calcPixelAutoRGBTransform");
    for (const SPPParameter &p : {as(eSLIDER, {0.5f}), as(eSLIDER, {1.0f}), as(eCOMBO, {0.0f, 100.0f}), as(eGEO, {})})
        rgb.Parameters.append(p);
    noise.Kernel = QStringLiteral("MP_calcPixelDeNoiseLumIterHD");
    for (const SPPParameter &p : {as(eSLIDER, {0.3f}), as(eSLIDER, {0.223f}), as(eSLIDER, {1.0f}),
                                  as(eSPLINE, {0.0f, 1.0f, 0.2f, 1.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.0f, 1.0f, 1.0f}),
                                  as(eCOMBO, {0.0f, 100.0f}), as(eGEO, {})})
        noise.Parameters.append(p);
    const QVector<SPPOperator> &loaded = box->postProcessing->Operators();
    ASSERT_EQ(loaded.size(), 2);
    for (const auto &[read, expected] : {std::pair{&loaded[0], &rgb}, std::pair{&loaded[1], &noise}}) {
        ASSERT_EQ(read->Parameters.size(), expected->Parameters.size());
        for (qsizetype j = 0; j < read->Parameters.size(); ++j) {
            EXPECT_EQ(read->Parameters[j].eType, expected->Parameters[j].eType) << j;
            // The whole array is compared, so slots after the stored values have to agree too.
            EXPECT_TRUE(std::equal(std::begin(read->Parameters[j].pfValues), std::end(read->Parameters[j].pfValues),
                                   std::begin(expected->Parameters[j].pfValues)))
                << expected->Kernel.toStdString() << " record " << j;
        }
    }

    CPostProcessing byHand;
    byHand.Operators() = {rgb, noise};
    int width = 0, height = 0;
    const uint16_t *series = m_Window->GetSeriesImage(&width, &height);
    ASSERT_NE(series, nullptr);
    std::vector<uint16_t> expected(series, series + size_t(width) * height * 3);
    qm_test::Quietly([&] { byHand.ProcessImage(width, height, false, expected.data(), width, height); });
    int resultWidth = 0, resultHeight = 0;
    // No preset is clicked in this test: opening the project must itself have produced the
    // picture.
    const uint16_t *result = m_Window->GetPostProcessingResult(&resultWidth, &resultHeight);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(QSize(resultWidth, resultHeight), QSize(width, height));
    EXPECT_EQ(std::vector<uint16_t>(result, result + expected.size()), expected);
}

} // namespace main_window_presets_test
