// The full-size result worked out once: through the real main window the painters open
// twice, the result is saved twice, sent to a program and printed, and only the first of
// these steps calculates the picture at full size; every file written holds the pixels of
// a result calculated afresh. A change of each kind of setting between two steps makes
// the next one calculate again. A painter opened and closed with nothing changed leaves
// the kept result and the saved work as they were, and focus peaking marks only the
// screen's picture, never what is saved or sent.

#include "send_to_support.h"
#include "stack_editing.h"
#include "window_fixture.h"
#include "work_state.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/postprocessing/post_processing_dock_fixture.h"

#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/operator_lists.h"
#include "postprocessing/post_processing_dock.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/selective_painter.h"
#include "support/window_input.h"
#include "tools/stencil_painter.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace main_window_kept_results_test
{

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

constexpr int W = 480, H = 320;

class MainWindowKeptResults : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_Editor = std::make_unique<qm_test::RecordingEditor>(QDir::currentPath(), QStringLiteral("editor"));
        SetOptions({{QStringLiteral("external/editor"), m_Editor->Program()},
                    {QStringLiteral("external/index"), 0},
                    {QStringLiteral("external/saveformat"), 0},
                    {QStringLiteral("external/useoriginalpath"), false}});
        m_Window = Open();
        m_Window->show();
        // Previews of the smallest size the engine keeps, so that each full-size step switches the
        // preview off and back on.
        MP_UI_SetPreviewSizeMode(0);
        MP_UI_SetPreviewSize(0.1f);
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0175.png"));
        qm_test::writePng16(path, qm_test::gradientImage(W, H), W, H);
        ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(path, true); }));
        Options().Values().autoSafeBox = false;
        Options().Values().autoSaveImageCropWindow = false;
        Options().Values().autoSaveImagePreviewMode = true;
        ASSERT_LT(m_Window->GetExposureSeries()->m_iWidthPrev, uint32_t(W));
        // A preset, a brightness entry and a sepia tint after it: a stack whose order counts.
        qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, 30);
        AddOperator("MP_calcPixelSepia");
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetPreviewSizeMode(m_iPreviewSizeMode);
        MP_UI_SetPreviewSize(m_fPreviewSize);
        MP_UI_SetPreviewScalingFactor(1.0f);
        MP_UI_SetSelectivePainterActive(0);
    }
    static COptionsModel &Options() { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }
    HDRPostProcessingDockWidget *Dock() const
    {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    }
    QAction *Command(const QString &text) const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    void AddOperator(const char *kernel)
    {
        auto *list = Dock()->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
        ASSERT_NE(list, nullptr);
        const uint32_t id = PP_OperatorId(QString::fromLatin1(kernel));
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == id) {
                qm_test::Quietly([&] { Dock()->addNewOperator(list->item(row)); });
                return;
            }
        FAIL() << kernel;
    }

    // The selective painter opened from the dock; inside runs in its window before the
    // close button closes it.
    void OpenPainter(const std::function<void(QWidget *)> &inside = {})
    {
        bool shown = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            shown = true;
            if (inside)
                inside(modal);
            auto *close = modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton"));
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        });
        qm_test::Quietly([&] {
            QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                              Qt::LeftButton);
        });
        EXPECT_TRUE(shown);
    }
    void OpenStencilPainter()
    {
        bool shown = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            shown = true;
            static_cast<QDialog *>(modal)->accept();
        });
        qm_test::Quietly([&] {
            QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pStencilOpenButton")),
                              Qt::LeftButton);
        });
        EXPECT_TRUE(shown);
    }
    void Save(const QString &name)
    {
        QFile::remove(name);
        qm_test::Quietly([&] { m_Window->saveResultImage(QDir::current().absoluteFilePath(name)); });
        ASSERT_TRUE(QFile::exists(name)) << name.toStdString();
    }
    void SendTo()
    {
        qm_test::Quietly([&] { Command(T("Ergebnisbild extern öffnen"))->trigger(); });
        const QStringList sent = m_Editor->ArgumentList();
        ASSERT_EQ(sent.size(), 1);
        m_sSent = sent.first();
    }
    void Print()
    {
        const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("print.pdf"));
        auto answer = qm_test::WhenModalOfTypeShows<QPrintDialog>([&](QPrintDialog *dialog) {
            if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
            auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr);
            file->setText(pdf);
            dialog->accept();
        });
        qm_test::Quietly([&] { Command(T("Ergebnisbild drucken..."))->trigger(); });
        EXPECT_TRUE(QFile::exists(pdf));
    }

    // The pixels of a written file, from the top.
    static std::vector<double> Pixels(const QString &path)
    {
        const qm_test::Bitmap bitmap = qm_test::loadByContent(path);
        std::vector<double> pixels;
        if (!bitmap)
            return pixels;
        const int width = int(FreeImage_GetWidth(bitmap.get())), height = int(FreeImage_GetHeight(bitmap.get()));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels.push_back(qm_test::bitmapChannel(bitmap.get(), x, y, c));
        return pixels;
    }
    // The file saved as a result calculated afresh (nothing kept) would be.
    void ExpectAsCalculatedAfresh(const QString &path)
    {
        const QString fresh = QStringLiteral("fresh.") + QFileInfo(path).suffix();
        CPostProcessing::ReleaseKeptResults();
        const uint64_t before = Calculations();
        Save(fresh);
        EXPECT_EQ(Calculations(), before + 1) << "nothing was kept to take";
        const std::vector<double> pixels = Pixels(path);
        const CExposureSeries *series = m_Window->GetExposureSeries();
        EXPECT_EQ(pixels.size(), size_t(series->m_iWidth) * series->m_iHeight * 3) << path.toStdString();
        EXPECT_TRUE(pixels == Pixels(fresh)) << path.toStdString();
    }
    static uint64_t Calculations() { return CPostProcessing::GetFullSizeCalculationCount(); }

    // The window on the screen, so that input reaches it as the window system sends it.
    void ShowForInput()
    {
        m_Window->resize(1600, 1000);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        qm_test::ActivateWindow(m_Window.get());
    }
    // A click on a button of the main window's docks, scrolled into view first as the user
    // scrolls to it.
    void ClickInDock(QWidget *button)
    {
        ASSERT_NE(button, nullptr);
        if (auto *scroll = Dock()->ScrollArea())
            scroll->ensureWidgetVisible(button);
        QApplication::processEvents();
        qm_test::ClickInWindow(button);
    }
    // Opens a window with the button, does inside what is asked (nothing by default) and
    // closes it with its own button of that name, clicked in the window.
    void OpenAndClose(QWidget *open, const char *closeButton, const std::function<void(QWidget *)> &inside = {})
    {
        bool shown = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            shown = true;
            qm_test::ActivateWindow(modal);
            if (inside)
                inside(modal);
            auto *close = modal->findChild<QPushButton *>(QLatin1String(closeButton));
            ASSERT_NE(close, nullptr) << closeButton << " in " << modal->metaObject()->className();
            qm_test::ClickInWindow(close);
        });
        qm_test::Quietly([&] { ClickInDock(open); });
        EXPECT_TRUE(shown);
    }
    QWidget *DockButton(const char *name) const { return Dock()->findChild<QPushButton *>(QLatin1String(name)); }
    // The brightness entry's page, which has the geometry shapes' edit button, in the dock's
    // expert mode, which shows the entries' pages.
    QWidget *GeometryEditButton()
    {
        auto *stack = Dock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"));
        if (!stack)
            return nullptr;
        auto *expert = Dock()->findChild<QPushButton *>(QStringLiteral("m_pExpertModeButton"));
        if (expert && !expert->isChecked())
            qm_test::Quietly([&] { ClickInDock(expert); });
        qm_test::Quietly([&] {
            stack->setCurrentRow(stack->count() - 2);
            QApplication::processEvents();
        });
        auto *pages = Dock()->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
        return pages ? pages->currentWidget()->findChild<QPushButton *>(QStringLiteral("GeometryEdit")) : nullptr;
    }
    // Paints the selective painter's second effect mask in, through its panel: active and
    // inverted, a layer over the whole picture.
    static void PaintALayer(QWidget *painter)
    {
        auto *masks = painter->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
        ASSERT_NE(masks, nullptr);
        masks->findChild<QComboBox *>(QStringLiteral("SePaSubTypeSelector"))->setCurrentIndex(2);
        auto *activate = masks->findChild<QPushButton *>(QStringLiteral("SP_MaskActivate"));
        if (!activate->isChecked())
            QTest::mouseClick(activate, Qt::LeftButton);
        QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskInvert")), Qt::LeftButton);
    }
    // A correction of the stencil painter in use, its source chosen.
    void PlaceACorrection()
    {
        SStencil stencil;
        stencil.bFindBestMatch = false;
        stencil.fRadiusRel = 0.05f;
        stencil.fPntDstPosRel = QPointF(0.25, 0.3);
        stencil.fPntSrcPosRel = QPointF(0.75, 0.6);
        m_Window->StencilPainter()->SetStencil(0, stencil);
    }
    QString WritePicture(const QString &name) const
    {
        const QString path = QDir::current().absoluteFilePath(name);
        qm_test::writePng16(path, qm_test::gradientImage(W, H), W, H);
        return path;
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    std::unique_ptr<qm_test::RecordingEditor> m_Editor;
    qm_test::TemporaryFolderOfTheTest m_Temp;
    bool m_bStackBuilt = false;
    QString m_sSent;
    const int m_iPreviewSizeMode = MP_UI_GetPreviewSizeMode();
    const float m_fPreviewSize = MP_UI_GetPreviewSize();
};

TEST_F(MainWindowKeptResults, OneFullSizeCalculationServesThePaintersTheSavesSendToAndPrinting)
{
    const struct {
        const char *step;
        std::function<void()> run;
        int calculations; // full-size calculations the step makes
    } steps[] = {
        {"the painter's first opening", [&] { OpenPainter(); }, 1},
        {"the painter's second opening", [&] { OpenPainter(); }, 0},
        {"a JPEG save after the painter", [&] { Save(QStringLiteral("result.jpg")); }, 0},
        {"a 16-bit TIFF save after it", [&] { Save(QStringLiteral("result.tif")); }, 0},
        {"send to a program", [&] { SendTo(); }, 0},
        {"printing", [&] { Print(); }, 0},
        {"the stencil painter", [&] { OpenStencilPainter(); }, 0},
        {"a third save", [&] { Save(QStringLiteral("again.tif")); }, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        const uint64_t before = Calculations();
        s.run();
        EXPECT_EQ(Calculations(), before + uint64_t(s.calculations));
        EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode) << "the preview comes back";
    }
    // A full-size result and a preview beside it, 6 bytes a pixel each.
    const QSize preview(int(m_Window->GetExposureSeries()->m_iWidthPrev),
                        int(m_Window->GetExposureSeries()->m_iHeightPrev));
    const QSize full(int(m_Window->GetExposureSeries()->m_iWidth), int(m_Window->GetExposureSeries()->m_iHeight));
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(),
              size_t(full.width() * full.height() + preview.width() * preview.height()) * 6);

    for (const QString &file : {QStringLiteral("result.jpg"), QStringLiteral("result.tif"), m_sSent})
        ExpectAsCalculatedAfresh(file);

    // The document closed: nothing of it is kept.
    qm_test::Quietly([&] { m_Window->resetProject(); });
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(), 0u);
}

TEST_F(MainWindowKeptResults, AChangeOfEachKindMakesTheNextStepCalculateAgain)
{
    // The painter once, so that its layers take part; the save after it takes its result.
    OpenPainter();
    Save(QStringLiteral("start.tif"));
    int effect = -1;
    const struct {
        const char *change;
        std::function<void()> make;
    } changes[] = {
        {"an operator's value",
         [&] {
             // The brightness entry, just before the sepia tint.
             auto *stack = Dock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"));
             ASSERT_NE(stack, nullptr);
             qm_test::Quietly([&] { stack->setCurrentRow(stack->count() - 2); });
             qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, 60);
         }},
        {"the stack order",
         [&] {
             auto *stack = Dock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"));
             ASSERT_NE(stack, nullptr);
             const int last = stack->count() - 1;
             qm_test::Quietly([&] { ContextMenu(stack, RowPoint(stack, last), _QListWidget::tr("zum Listenanfang")); });
         }},
        {"a dock setting outside the stack",
         [&] {
             auto *intensity = Dock()->findChild<HDRSlider *>(QStringLiteral("m_pPPIntensitySlider"));
             ASSERT_NE(intensity, nullptr);
             // The notice about the presets' opacity that the first move shows is taken note of.
             const auto notice = qm_test::WhenModalShows([](QWidget *modal) {
                 if (auto *dialog = qobject_cast<QDialog *>(modal))
                     dialog->accept();
             });
             qm_test::Quietly([&] { intensity->SpinBox()->setValue(intensity->SpinBox()->value() + 20); });
         }},
        {"a painted mask in the painter window",
         [&] {
             OpenPainter([&](QWidget *modal) {
                 auto *masks = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
                 ASSERT_NE(masks, nullptr);
                 masks->findChild<QComboBox *>(QStringLiteral("SePaSubTypeSelector"))->setCurrentIndex(2);
                 effect = g_pSelectivePainter->GetMaskContainer().GetSelectedMask().iSubType;
                 auto *activate = masks->findChild<QPushButton *>(QStringLiteral("SP_MaskActivate"));
                 if (!activate->isChecked())
                     QTest::mouseClick(activate, Qt::LeftButton);
                 QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskInvert")), Qt::LeftButton);
             });
         }},
        {"a stroke into the painted mask that no flag reports",
         [&] {
             ASSERT_GE(effect, 0);
             uint16_t *mask = g_pSelectivePainter->GetCalcParameters()->effect_mask[effect];
             ASSERT_NE(mask, nullptr);
             for (int i = 0; i < W * 8; ++i)
                 mask[i] = 0;
         }},
        {"a stencil correction", [&] { PlaceACorrection(); }},
        {"the source changed in place", [&] { qm_test::Quietly([&] { m_Window->Mirror(); }); }},
        {"an option: the luminance weights", [&] { Options().SelectLuminancePreset(3); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        const uint64_t before = Calculations();
        Save(QStringLiteral("changed.tif"));
        EXPECT_EQ(Calculations(), before + 1);
        // The new result is kept in turn.
        Save(QStringLiteral("changed again.tif"));
        EXPECT_EQ(Calculations(), before + 1);
        ExpectAsCalculatedAfresh(QStringLiteral("changed again.tif"));
    }
}

// With both painters' passes in use, the save's result and the painters' pictures differ:
// opening a painter and closing it with nothing changed must cost neither the saved work
// nor the next save anything.
TEST_F(MainWindowKeptResults, APainterClosedUnchangedLeavesTheKeptResultAndTheSavedWorkAsTheyWere)
{
    ShowForInput();
    OpenPainter(PaintALayer);
    PlaceACorrection();
    qm_test::SaveProjectAs(*m_Window, QDir::current().absoluteFilePath(QStringLiteral("work.quillmereProject")));
    qm_test::ExpectWorkChanged(*m_Window, false);
    Save(QStringLiteral("saved.tif"));
    const std::vector<double> saved = Pixels(QStringLiteral("saved.tif"));

    const struct {
        const char *painter;
        std::function<void()> openAndClose;
    } cases[] = {
        {"the stencil painter", [&] { OpenAndClose(DockButton("m_pStencilOpenButton"), "m_pFinishButton"); }},
        {"the selective painter",
         [&] { OpenAndClose(DockButton("m_pSelectivePainterOpenButton"), "SePa_CloseButton"); }},
        {"the geometry painter",
         [&] {
             OpenAndClose(GeometryEditButton(), "geometryFinishButton");
             qm_test::Quietly([&] { ClickInDock(DockButton("m_pFinishModeButton")); });
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.painter);
        c.openAndClose();
        qm_test::ExpectWorkChanged(*m_Window, false);
        const uint64_t before = Calculations();
        Save(QStringLiteral("after.tif"));
        EXPECT_EQ(Calculations(), before) << "the save takes the kept result";
        EXPECT_TRUE(Pixels(QStringLiteral("after.tif")) == saved);
    }
    const QString next = WritePicture(QStringLiteral("IMG_0176.png"));
    EXPECT_FALSE(qm_test::LoadingAsksToSave(*m_Window, next)) << "nothing to ask about";
    EXPECT_EQ(m_Window->GetExposureSeries()->m_pMaster->GetFilePath(), next);

    // The saved work once more: corrections deleted in the painter are a change of it.
    {
        qm_test::BoxScript none({});
        qm_test::Quietly([&] { m_Window->openProject(QDir::current().absoluteFilePath("work.quillmereProject")); });
        EXPECT_TRUE(none.Shown().isEmpty()) << none.Shown().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(m_Window->StencilPainter()->GetStencilCount(), 1u);
    qm_test::ExpectWorkChanged(*m_Window, false);
    OpenAndClose(DockButton("m_pStencilOpenButton"), "m_pFinishButton", [](QWidget *painter) {
        qm_test::ClickInWindow(painter->findChild<QPushButton *>(QStringLiteral("m_pDeleteAllButton")));
    });
    EXPECT_EQ(m_Window->StencilPainter()->GetStencilCount(), 0u);
    qm_test::ExpectWorkChanged(*m_Window, true);
    EXPECT_TRUE(qm_test::LoadingAsksToSave(*m_Window, next));
    EXPECT_EQ(m_Window->GetProjectPath(), QDir::current().absoluteFilePath(QStringLiteral("work.quillmereProject")));
}

// Focus peaking is for looking at the picture: the screen shows its marks, the files
// saved and sent hold the picture, pixel for pixel as without them, at preview size and
// without a preview alike.
TEST_F(MainWindowKeptResults, FocusPeakingMarksTheScreenAndNothingThatIsSavedOrSent)
{
    ShowForInput();
    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    ASSERT_NE(view, nullptr);
    // The screen's picture against the result it shows.
    const auto screenIsTheResult = [&] {
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
        QPixmap plain;
        HDRMainWindow::CreateImagePixmap(plain, result, width, height);
        return view->previewLabel()->pixmap().toImage().convertToFormat(QImage::Format_RGB32) ==
               plain.toImage().convertToFormat(QImage::Format_RGB32);
    };
    Save(QStringLiteral("plain.tif"));
    SendTo();
    const std::vector<double> plain = Pixels(QStringLiteral("plain.tif"));
    const std::vector<double> plainSent = Pixels(m_sSent);
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(screenIsTheResult());

    qm_test::Quietly([&] { ClickInDock(DockButton("m_pFocusPeakingButton")); });
    ASSERT_TRUE(Dock()->isFocusPeakingActive());
    EXPECT_FALSE(screenIsTheResult()) << "the screen shows the marks";
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "at preview size" : "without a preview");
        if (!preview)
            qm_test::Quietly([&] { qm_test::ClickInWindow(view->previewModeButton()); });
        ASSERT_EQ(CProgramState::Instance()->m_bPreviewMode, preview);
        Save(QStringLiteral("peaking.tif"));
        EXPECT_TRUE(Pixels(QStringLiteral("peaking.tif")) == plain);
        SendTo();
        EXPECT_TRUE(Pixels(m_sSent) == plainSent);
        EXPECT_FALSE(screenIsTheResult()) << "the marks are still on the screen";
        // The result kept for the next save is the picture too.
        if (preview)
            ExpectAsCalculatedAfresh(QStringLiteral("peaking.tif"));
    }
}

} // namespace main_window_kept_results_test
