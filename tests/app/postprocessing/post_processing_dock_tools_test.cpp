// The tools of the post-processing dock that act on the selected operator or on a whole
// setting: geometry shapes (copy, paste, gradient presets, delete), the real-time
// playback of a slider, the variant browsers and the stencil painter's opener.

#include "post_processing_dock_fixture.h"
#include "support/window_input.h"

#include "postprocessing/gradient_window.h"
#include "postprocessing/position_picker.h"
#include "tools/geometry_painter.h"
#include "views/variant_browser.h"

#include <QLabel>

#include "foundation/GUI/push_buttons.h"
#include "foundation/dialog_bases.h"
#include "foundation/program_state.h"

#include <QListWidget>

namespace post_processing_dock_tools_test {

// Works the dock through its widgets and reads the outcome from m_Set, from the engine state
// behind the MP_UI calls, or from the captured standard output. A test stacks an operator by
// double-clicking its catalogue row, which also selects it; the current page of the parameter
// stack then belongs to that operator, and the helpers act on this page. A click that opens a
// modal window returns after the window has closed, so the code that answers the window is armed
// before the click. Preview mode and the engine settings live outside the fixture, so tests set
// the values they depend on themselves or get them from SetUp.
QListWidgetItem *CatalogueRow(QListWidget *list, const char *kernel)
{
    // Rows are matched by the operator id in Qt::UserRole, not by their text, so a changed or
    // translated caption does not break the lookup. A kernel without a row gives null.
    const uint32_t id = PP_OperatorId(QLatin1String(kernel));
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toUInt() == id)
            return list->item(row);
    return nullptr;
}

class PostProcessingDockTools : public PostProcessingDockTest
{
protected:
    // Expert mode and preview mode are set after the base fixture has run. With preview mode on,
    // the play button starts without a question; the test of that question switches it off again
    // for itself.
    void SetUp() override
    {
        PostProcessingDockTest::SetUp();
        ExpertMode();
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    // Appends the catalogue operator to the stack and selects it.
    void AddOperator(const char *kernel)
    {
        QListWidget *list = List("m_pFilterList");
        // The catalogue list is searched by id and the row number is taken from the item found, so
        // the tests do not depend on the order of the catalogue.
        QListWidgetItem *item = CatalogueRow(list, kernel);
        ASSERT_NE(item, nullptr) << kernel;
        DoubleClick(list, list->row(item));
    }
    void SelectRow(int row) { Find<QListWidget>("m_pStackList")->setCurrentRow(row); }
    // Looked up anew at each call because the current page changes with the selected row. A page
    // pointer kept across SelectRow or AddOperator would still mean the earlier operator.
    QWidget *Page() const { return Find<QStackedWidget>("m_pParameterStack")->currentWidget(); }
    // Returns void because the ASSERT macros need a void function. The enabled check matters: a
    // mouse click on a disabled button does nothing, and the test would fail later at a place that
    // does not show the cause.
    void ClickOnPage(const char *name)
    {
        auto *button = Page()->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A page can hold pickers of several modes, so the first one in geometry mode is taken. The
    // result is null without such a picker, and the callers use it unchecked: the selected
    // operator must have geometry.
    HDRPositionPicker *GeometryPicker() const
    {
        for (auto *picker : Page()->findChildren<HDRPositionPicker *>())
            if (picker->Mode() == HDRPositionPicker::eGeometry)
                return picker;
        return nullptr;
    }
    // Shape n of the entry's geometry record.
    std::vector<float> Shape(int row, int n) const
    {
        // The record is one flat float array with eight values per shape, so shape 1 covers values
        // 8 to 15 and shape 5 values 40 to 47. An operator without a geometry parameter gives an
        // empty vector, which must not be indexed.
        for (const SPPParameter &p : m_Set.Operators()[row].Parameters)
            if (p.eType == eGEO)
                return std::vector<float>(p.pfValues + 8 * n, p.pfValues + 8 * n + 8);
        return {};
    }
};

TEST_F(PostProcessingDockTools, GeometryShapesAreCopiedPastedReplacedByAPresetAndDeleted)
{
    AddOperator("MP_calcPixelBasicTools");
    AddOperator("MP_calcPixelExposureValue");
    SelectRow(0);
    // The first value of a shape is 0 in an unused slot, so both shapes start with another number.
    // They differ in their other values too, which would show up swapped slots.
    const float first[8] = {1, 0.5f, 0.25f, 0.1f, 0.5f, 1, 0.3f, 0.4f};
    const float second[8] = {2, 0.2f, 0.2f, 0.3f, 0.6f, 0.8f, 0.7f, 0.6f};
    // The two slots are filled in the picker first and reported together by one emitValueUpdated.
    // The ASSERT on slot 1 makes sure the entry holds the shapes before they are copied.
    GeometryPicker()->setGeometry(first, 0);
    GeometryPicker()->setGeometry(second, 1);
    GeometryPicker()->emitValueUpdated();
    ASSERT_EQ(Shape(0, 1), std::vector<float>(second, second + 8));

    ClickOnPage("GeometryCopy");
    SelectRow(1);
    // Slot 5 lies beyond the two copied shapes. A paste that wrote just the used slots would leave
    // this shape standing, so it tells a full replacement from a merge.
    const float other[8] = {1, 1, 1, 0, 0, 1, 0.5f, 0.5f};
    GeometryPicker()->setGeometry(other, 5);
    GeometryPicker()->emitValueUpdated();
    ClickOnPage("GeometryPaste"); // enabled by the copy on the other operator's page
    EXPECT_EQ(Shape(1, 0), std::vector<float>(first, first + 8));
    EXPECT_EQ(Shape(1, 1), std::vector<float>(second, second + 8));
    EXPECT_EQ(Shape(1, 5)[0], 0.0f) << "the clipboard's unused shapes overwrite the picker's";

    // A preset over shapes in use copies them to the clipboard first, then stands alone.
    {
        // Armed in its own block, so that the handler is gone before the later clicks of the test.
        const auto choose = qm_test::WhenModalShows([](QWidget *modal) {
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("gradient_52")), Qt::LeftButton);
        });
        ClickOnPage("GeometryPreset");
    }
    // The preset writes one shape to slot 0, and slot 1 is empty afterwards, although the paste
    // had filled it.
    EXPECT_EQ(Shape(1, 0), std::vector<float>({2, 0.35f, 0.35f, 0.1f, 0.5f, 1, 0.5f, 0.5f}));
    EXPECT_EQ(Shape(1, 1)[0], 0.0f);
    SelectRow(0);
    ClickOnPage("GeometryDelete");
    // Goes through the 32 slots, not just the two that were in use; a first value of 0 marks each
    // as unused.
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(Shape(0, n)[0], 0.0f) << n;
    // Row 1 held the pasted first and second when the preset replaced them, so the clipboard has
    // the same two values as after the first copy. Row 0 was emptied just before, so they can come
    // from nowhere else.
    ClickOnPage("GeometryPaste"); // the shapes the preset replaced
    EXPECT_EQ(Shape(0, 0), std::vector<float>(first, first + 8));
    EXPECT_EQ(Shape(0, 1), std::vector<float>(second, second + 8));
    // An operator whose page is first shown after the copy can paste too.
    AddOperator("MP_calcPixelSepia");
    ClickOnPage("GeometryPaste");
    EXPECT_EQ(Shape(2, 0), std::vector<float>(first, first + 8));
}

TEST_F(PostProcessingDockTools, GeometryPainterEditsTheShapesOfTheSelectedEntry)
{
    AddOperator("MP_calcPixelBasicTools");
    // Closing without an edit leaves the shapes alone; an added shape reaches the entry at
    // once and stays after Beenden.
    const struct {
        bool edit;
        float direction;
    } cases[] = {{false, 0.0f}, {true, 2.0f}};
    // Both rounds work on the same entry, so their order counts: the round without an edit expects
    // slot 0 to be empty, and the next one fills it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        QString caption;
        // Runs inside the click further down, while the painter is open. The caption is copied out
        // here so that it can be compared after the painter has closed.
        const auto edit = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *painter = qobject_cast<CGeometryPainter *>(modal);
            ASSERT_NE(painter, nullptr);
            caption = painter->findChild<QLabel *>(QStringLiteral("geometryTitleLabel"))->text();
            if (!c.edit) {
                painter->close();
                return;
            }
            QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("geometryAddNegButton")), Qt::LeftButton);
            QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("geometryFinishButton")), Qt::LeftButton);
        });
        testing::internal::CaptureStdout();
        ClickOnPage("GeometryEdit");
        const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
        // The return value is 1 in both rounds, so it tells that the painter was shown and not
        // that a shape was changed. The shape checks below tell the two rounds apart.
        EXPECT_TRUE(log.contains(QLatin1String("CGeometryPainter::Show() -> Return value: 1"))) << log.toStdString();
        EXPECT_EQ(caption, m_Set.Operators()[0].Name);
        EXPECT_EQ(Shape(0, 0)[0], c.direction);
        // Value 6 is 0.5 in a freshly added shape and 0 in an empty slot, so the added shape has
        // arrived with more than its first value.
        EXPECT_EQ(Shape(0, 0)[6], c.edit ? 0.5f : 0.0f);
    }
}

TEST_F(PostProcessingDockTools, PlaybackRunsTheSliderThroughItsRangeAndBack)
{
    AddOperator("MP_calcPixelBasicTools");
    HDRSlider *brightness = Page()->findChildren<HDRSlider *>().first();
    // The start lies away from both ends of the range, so the playback has to move in both
    // directions to reach values above 0.99 and below 0.01.
    brightness->SpinBox()->setValue(-50); // relative 0.25
    const float start = m_Set.Operators()[0].Parameters[0].pfValues[0];
    ASSERT_FLOAT_EQ(start, 0.25f);
    // Known values for the rate and the exponent, which the playback changes for its duration. The
    // checks at the end expect exactly these two back.
    MP_UI_SetSampleRate(1.0f);
    MP_UI_SetKernelExponent(2.0f);

    std::vector<float> stored;
    float lowestRate = 1.0f, highestExponent = 0.0f;
    // The temporary rate and exponent can be seen just while the playback runs, so they are
    // sampled at each update signal. The minimum starts at the set rate of 1.0 and the maximum
    // below the set exponent of 2.0, so a change to 0.45 or 3.5 is caught.
    QObject::connect(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing, m_Dock, [&] {
        stored.push_back(m_Set.Operators()[0].Parameters[0].pfValues[0]);
        lowestRate = std::min(lowestRate, MP_UI_GetSampleRate());
        highestExponent = std::max(highestExponent, MP_UI_GetKernelExponent());
    });
    auto *play = Page()->findChildren<QPushButton *>(QStringLiteral("playButton")).first();
    QTest::mouseClick(play, Qt::LeftButton);

    // The click has run the whole playback, so there is no wait here. The ASSERT comes first
    // because max_element and min_element return the end iterator for an empty vector, which must
    // not be dereferenced.
    ASSERT_FALSE(stored.empty());
    EXPECT_GT(*std::max_element(stored.begin(), stored.end()), 0.99f);
    EXPECT_LT(*std::min_element(stored.begin(), stored.end()), 0.01f);
    EXPECT_FLOAT_EQ(stored.back(), 0.25f) << "the last step stores the start value";
    EXPECT_FLOAT_EQ(m_Set.Operators()[0].Parameters[0].pfValues[0], 0.25f);
    EXPECT_FLOAT_EQ(lowestRate, 0.45f);
    EXPECT_FLOAT_EQ(highestExponent, 3.5f);
    EXPECT_FLOAT_EQ(MP_UI_GetSampleRate(), 1.0f);
    EXPECT_FLOAT_EQ(MP_UI_GetKernelExponent(), 2.0f);
    EXPECT_EQ(MP_UI_GetRealtimePreview(), 0);
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
}

TEST_F(PostProcessingDockTools, PlaybackOutsidePreviewModeAsksAndDeclinedChangesNothing)
{
    AddOperator("MP_calcPixelBasicTools");
    CProgramState::Instance()->m_bPreviewMode = false;
    // Created after AddOperator, so that it counts just the updates that the click on the play
    // button causes.
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    // The object name is checked before the window is rejected, so another modal window is not
    // taken for the playback question.
    const auto decline = qm_test::WhenModalShows([](QWidget *modal) {
        ASSERT_EQ(modal->objectName(), QStringLiteral("playbackQuestion"));
        static_cast<QDialog *>(modal)->reject();
    });
    QTest::mouseClick(Page()->findChildren<QPushButton *>(QStringLiteral("playButton")).first(), Qt::LeftButton);
    EXPECT_EQ(recalculations.count(), 0);
    EXPECT_FALSE(CProgramState::Instance()->m_bPreviewMode);
}

TEST_F(PostProcessingDockTools, GreyColourSpaceBrowserShowsFourVariantsAndAppliesThePick)
{
    auto *browser = m_Window->findChild<HDRAlgorithmBrowser *>(QStringLiteral("HDRalgorithmbrowser"));
    ASSERT_NE(browser, nullptr);
    // The third button is the variant with index 2, as variants count from 0. That is the
    // reference the browser must report in the first round; the later rounds start from the button
    // picked before.
    Click("m_pGreyColorSpace3"); // HSL
    const struct {
        int pick; // -1: closed without a pick
        const char *checked;
    } cases[] = {{-1, "m_pGreyColorSpace3"}, {0, "m_pGreyColorSpace1"}, {3, "m_pGreyColorSpace4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pick);
        // The start value -2 is neither a variant nor the -1 of the first case, so a handler that
        // did not run is not mistaken for a result.
        int shownCount = 0, reference = -2;
        QStringList names;
        {
            const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
                ASSERT_EQ(modal, browser);
                shownCount = browser->variantCount();
                reference = browser->m_iReferenceVariant;
                names = browser->variantNames();
                if (c.pick >= 0)
                    browser->chooseVariant(c.pick);
                else
                    browser->reject();
            });
            testing::internal::CaptureStdout();
            Click("m_pGreyColorSpaceBrowserButton");
            const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
            EXPECT_TRUE(log.contains(QLatin1String("HDR-Alg.Amount: 4 - selected: "))) << log.toStdString();
        }
        EXPECT_EQ(shownCount, 4);
        EXPECT_EQ(names.size(), 4);
        if (c.pick == -1) {
            EXPECT_EQ(reference, 2);
        }
        // Goes through the four buttons, so the pick must check its own button and leave the other
        // three unchecked. Pick 0 belongs to button 1 and pick 3 to button 4; closing without a
        // pick keeps button 3.
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("m_pGreyColorSpace%1").arg(i);
            EXPECT_EQ(Find<QPushButton>(name.toLatin1().constData())->isChecked(), name == QLatin1String(c.checked));
        }
        EXPECT_EQ(MP_UI_GetBrowseMode(), 0);
    }
}

TEST_F(PostProcessingDockTools, FilmTypeBrowserLeavesOutEmptyEntriesAndAppliesTheEntryOfTheVariant)
{
    auto *browser = m_Window->findChild<HDRAlgorithmBrowser *>(QStringLiteral("HDRalgorithmbrowser"));
    auto *combo = Find<GUI::CComboBox>("m_pFilmTypComboBox");
    // Empty entries are counted because variant numbers and combo rows drift apart behind them.
    // With five entries and the third one empty there are four variants, and variant 3 belongs to
    // row 4.
    int empty = 0;
    for (int i = 0; i < combo->count(); ++i)
        empty += combo->itemText(i).isEmpty() ? 1 : 0;
    // Without an empty entry the test would pass even if variant numbers were used as rows.
    ASSERT_GT(empty, 0) << "the fixture's separator gives an empty entry";
    QStringList names;
    const auto pickLast = qm_test::WhenModalShows([&](QWidget *) {
        // The last variant has the skipped entries before it, so a variant number taken directly
        // as a row would select a wrong entry.
        names = browser->variantNames();
        browser->chooseVariant(browser->variantCount() - 1);
    });
    testing::internal::CaptureStdout();
    Click("m_pFilmTypBrowserButton");
    EXPECT_TRUE(QString::fromStdString(testing::internal::GetCapturedStdout()).contains(QLatin1String("Create Images: ")));
    EXPECT_EQ(names.size(), combo->count() - empty);
    EXPECT_FALSE(names.contains(QString()));
    EXPECT_EQ(combo->currentText(), names.last());
}

TEST_F(PostProcessingDockTools, OptimizerBrowserAsksToSwitchGammaAndContrastOnFirst)
{
    auto *browser = m_Window->findChild<HDRAlgorithmBrowser *>(QStringLiteral("HDRalgorithmbrowser"));
    // Switches the optimizers off and then gamma on, so that contrast is the one still missing
    // when the browser is asked for.
    Click("m_pOptimizeAllInActiveButton");
    Click("OptimizerGammaButton");
    auto *contrast = Find<QPushButton>("OptimizerContrastButton");
    ASSERT_FALSE(contrast->isChecked());
    // Declining comes first because it leaves contrast off, which gives the second round the same
    // starting point.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        bool browserShown = false, contrastOnWhileShown = false;
        // One click can bring two modal windows in turn, the question and then the browser. A
        // repeating timer keeps firing in their event loops and handles whichever is active at the
        // moment.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *question = qobject_cast<HDRMessageBox *>(modal)) {
                ASSERT_EQ(question->objectName(), QStringLiteral("optimizerBrowserQuestion"));
                // The comparison with yes serves both rounds: it clicks the button with the yes
                // role when yes is true and a button of another role when it is false.
                for (QAbstractButton *button : question->buttons())
                    if ((question->buttonRole(button) == QMessageBox::YesRole) == yes)
                        button->click();
            } else if (modal == browser) {
                browserShown = true;
                // Read while the browser is open, since contrast has to be on before the variants
                // are shown. The browser is then rejected, and contrast is expected to stay on all
                // the same.
                contrastOnWhileShown = contrast->isChecked();
                browser->reject();
            }
        });
        poll.start(10);
        Click("m_pOptimizeTypBrowserButton");
        poll.stop();
        EXPECT_EQ(browserShown, yes);
        EXPECT_EQ(contrastOnWhileShown, yes);
        EXPECT_EQ(contrast->isChecked(), yes);
    }
}

TEST_F(PostProcessingDockTools, LayerModeBrowserDoesNothingWithoutABlendModeChoice)
{
    auto *browser = m_Window->findChild<HDRAlgorithmBrowser *>(QStringLiteral("HDRalgorithmbrowser"));
    bool shown = false;
    const auto watch = qm_test::WhenModalShows([&](QWidget *modal) {
        shown = true;
        static_cast<QDialog *>(modal)->reject();
    });
    AddOperator("MP_calcPixelBasicTools");
    // Takes the selection away again, so that there is no entry whose blend mode could be chosen.
    Find<QListWidget>("m_pStackList")->setCurrentRow(-1);
    // Calls the slot by its name, so it runs regardless of the state of its button.
    QMetaObject::invokeMethod(m_Dock, "layermodeTypBrowserButtonClicked");
    // Keeps the event loop running for a moment, so that a window opened with a delay would still
    // be noticed.
    QTest::qWait(50);
    EXPECT_FALSE(shown);
    EXPECT_EQ(browser->variantCount(), 0);
}

TEST_F(PostProcessingDockTools, GradientPresetWindowShowsThePresetsPicturesAndClosesWithoutAChoice)
{
    AddOperator("MP_calcPixelBasicTools");
    auto *gradients = m_Window->findChild<HDRGradientWindow *>(QStringLiteral("gradient_window"));
    ASSERT_NE(gradients, nullptr);
    EXPECT_NE(dynamic_cast<HDRInfoDialog *>(gradients), nullptr);
    EXPECT_EQ(gradients->windowTitle(), HDRGradientWindow::tr("Select a Gradient Preset"));
    // At the window's own window, as the window system delivers a click.
    const auto clickAtWindow = [](QWidget *modal, const char *name) {
        auto *button = modal->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        qm_test::ClickInWindow(button);
    };
    // The order matters: the second round closes the window after a choice was made, so the index
    // must go back to -1 while the entry keeps the shape of preset 20. That is why the shape check
    // at the end is the same for both rounds.
    const struct {
        const char *button;
        int index; // the chosen preset, -1 none
    } cases[] = {
        {"gradient_20", 20},    // the fifth of the third row
        {"gradient_close", -1}, // "Schließen" after a choice: none, the shapes stay
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        QStringList texts;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal, gradients);
            const QList<GUI::CPushButton *> presets = modal->findChildren<GUI::CPushButton *>();
            // The presets are numbered 0 to 55. The count shows that there is no further button of
            // this type, and the close button is looked up separately as a plain QPushButton.
            ASSERT_EQ(presets.size(), 56);
            // Picture buttons without text: each shows its preset's picture and the tooltip.
            QImage first;
            for (int k = 0; k < 56; ++k) {
                auto *button = modal->findChild<GUI::CPushButton *>(QStringLiteral("gradient_%1").arg(k));
                ASSERT_NE(button, nullptr) << k;
                EXPECT_TRUE(button->text().isEmpty()) << k;
                EXPECT_EQ(button->size(), QSize(92, 92));
                const QImage picture = button->icon().pixmap(QSize(80, 80)).toImage();
                ASSERT_FALSE(picture.isNull()) << k;
                if (k == 0)
                    first = picture;
                else if (k == 20)
                    EXPECT_NE(picture, first) << "each preset its own picture";
                texts << button->toolTip();
            }
            auto *close = modal->findChild<QPushButton *>(QStringLiteral("gradient_close"));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->text(), HDRGradientWindow::tr("Schließen"));
            // Comes last because the click closes the window, and the checks above are made while
            // it is open.
            clickAtWindow(modal, c.button);
        });
        ClickOnPage("GeometryPreset");
        EXPECT_FALSE(gradients->isVisible());
        EXPECT_EQ(gradients->m_iIndex, c.index);
        // With the duplicates removed, the list has one entry just when the 56 tooltips are equal,
        // so one comparison covers them.
        texts.removeDuplicates();
        EXPECT_EQ(texts, QStringList(QStringLiteral("<H4><p>") +
                                     HDRGradientWindow::tr("Tooltip GradientButtonPreset auswählen") +
                                     QStringLiteral("</p></H4><p></p>")));
        // The expected shape comes from PresetShape itself, so this checks that the choice reaches
        // the entry and not the numbers of the preset.
        float preset[8];
        HDRGradientWindow::PresetShape(20, preset);
        EXPECT_EQ(Shape(0, 0), std::vector<float>(preset, preset + 8)) << "the chosen preset's shape";
    }
}

TEST_F(PostProcessingDockTools, StencilOpenerWithoutAResultSwitchesThePassOnAndOpensNothing)
{
    // Starts with the pass off, so that the active state at the end can be credited to the opener.
    MP_UI_SetStencilActive(0);
    bool shown = false;
    const auto watch = qm_test::WhenModalShows([&](QWidget *modal) {
        shown = true;
        static_cast<QDialog *>(modal)->reject();
    });
    testing::internal::CaptureStdout();
    Click("m_pFinishModeButton"); // the area of the finishing mode
    ASSERT_TRUE(Find<QPushButton>("m_pStencilOpenButton")->isVisible());
    Click("m_pStencilOpenButton");
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(log.contains(QLatin1String("CStencilPainter::Show() -> Return value: 0"))) << log.toStdString();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Find<QPushButton>("m_pStencilActiveButton")->isChecked());
    EXPECT_EQ(MP_UI_GetStencilActive(), 1);
    EXPECT_EQ(MP_UI_GetPainterOpen(), 0);
    // The engine state outlives the test, so the pass is switched off again for the tests that
    // follow.
    MP_UI_SetStencilActive(0);
}

} // namespace post_processing_dock_tools_test
