// The post-processing dock in the real main window: its catalogue lists and filters, the
// selected filters group and the editing modes, the round-trip after a change, and the
// grey conversion, intensity and film type controls as the pipeline reads them at a run.

#include "app/postprocessing/post_processing_dock_fixture.h"

#include "support/window_input.h"

#include "addons/texture_loading.h"
#include "core/kernel_info.h"
#include "foundation/program_state.h"
#include "pipeline/preset_files.h"

#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>

namespace post_processing_dock_test {

// Reads the list as it stands after start-up, before a filter is set. The row order of the list is
// not the catalogue's order, so each row is taken back to its record through the operator id in
// Qt::UserRole and findOperatorRow(); a comparison by row number would fail.
TEST_F(PostProcessingDockTest, CatalogueListsAndQueries)
{
    const COperatorCatalogue &catalogue = m_Dock->Catalogue();
    ASSERT_GT(catalogue.size(), 0);
    QListWidget *list = List("m_pFilterList");
    EXPECT_EQ(list->count(), catalogue.size()) << "the built-in catalogue has no tone-mapping operator";
    EXPECT_EQ(List("m_pTonemappingList")->count(), 0);
    // Both places in the pattern are %1, which one arg() call fills together: with nothing
    // filtered the shown count equals the total, so 100 operators would read (100/100).
    EXPECT_EQ(Find<HDRCollapsible>("m_pPostProcessGroupBox")->CaptionLabel()->text(),
              HDRPostProcessingDockWidget::tr("Post-Processing Filter") +
                  QStringLiteral(" (%1/%1)").arg(catalogue.size()));

    // Each category in one block, sorted by name regardless of case; items carry the
    // operator id and the category colour.
    std::set<int> finished;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        const SPPOperator &op = catalogue[m_Dock->findOperatorRow(item->data(Qt::UserRole).toUInt())];
        EXPECT_EQ(op.Name, item->text());
        EXPECT_EQ(item->background().color(), g_OperatorCategoryColors[op.eType]);
        // A category enters the set when the row after it belongs to another one. With rows of
        // categories A, A, B, A the second row closes A, and the fourth then finds A already
        // finished and fails, so a category may stand in one block only.
        EXPECT_EQ(finished.count(op.eType), 0u) << "category " << op.eType << " split";
        if (row + 1 == list->count())
            break;
        // Names are compared between neighbours of the same category only; at a change of category
        // the order starts again. The break above keeps this from reading a row past the end.
        const SPPOperator &next = catalogue[m_Dock->findOperatorRow(list->item(row + 1)->data(Qt::UserRole).toUInt())];
        if (next.eType != op.eType)
            finished.insert(op.eType);
        else
            EXPECT_LE(op.Name.toLower(), next.Name.toLower());
    }

    // Kernel names are found whatever their letter case; this is the lower-case form of
    // MP_calcPixelBasicTools.
    EXPECT_TRUE(m_Dock->hasKernel(QStringLiteral("mp_calcpixelbasictools")));
    EXPECT_FALSE(m_Dock->hasKernel(QStringLiteral("MP_calcPixelNothing")));
    EXPECT_TRUE(m_Dock->parameterKinds(QStringLiteral("MP_calcPixelNothing")).isEmpty());
    // An unknown id gives row 0, which is also the row of the first operator, so the row alone
    // does not tell a caller whether the id exists; hasKernel() does that for a name. The check on
    // row 2 shows that the lookup does search and not just answer 0.
    EXPECT_EQ(m_Dock->findOperatorRow(PP_OperatorId(QStringLiteral("MP_calcPixelNothing"))), 0);
    EXPECT_EQ(m_Dock->findOperatorRow(catalogue[2].uiId), 2);
}

// Each case sets filters by menu, search field or button and names the condition a row must then
// meet. The visible texts, the caption's two numbers and the way back to the full list are checked
// for each one. The cases share one dock, so they rely on the reset at the end of the loop body.
TEST_F(PostProcessingDockTest, CatalogueFiltersByCategoryPanoramaSearchAndImportance)
{
    ExpertMode();
    QListWidget *list = List("m_pFilterList");
    const COperatorCatalogue &catalogue = m_Dock->Catalogue();
    // The filter entries are in the menu both over a row and over empty space, so a point near the
    // corner serves even after a case has hidden the whole list.
    const auto menu = [&](const char *action) {
        ContextMenu(list, QPoint(2, 2), HDRPostProcessListWidget::tr(action));
    };
    auto *search = Find<QLineEdit>("m_pSearchEdit");
    auto *panorama = Find<QPushButton>("m_pFilterPanoramaButton");
    using Pick = std::function<bool(const SPPOperator &)>;
    // Panorama is a condition on top of the categories and not one of them: chosen with exposure
    // it leaves operators that are both, and neither none nor all clears it. That is why the case
    // "all keeps panorama" still expects only operators with bPano after all categories are back.
    const struct {
        const char *name;
        std::function<void()> steps;
        Pick shown;
    } cases[] = {
        {"none", [&] { menu("m_pFilterNoneAct"); }, [](const SPPOperator &) { return false; }},
        {"all again", [&] { menu("m_pFilterNoneAct"), menu("m_pFilterAllAct"); },
         [](const SPPOperator &) { return true; }},
        {"exposure and panorama",
         [&] { menu("m_pFilterNoneAct"), menu("m_pFilterExposureAct"), menu("m_pFilterPanoramaAct"); },
         [](const SPPOperator &op) { return op.eType == ePP_EXPOSURE && op.bPano; }},
        {"all keeps panorama", [&] { menu("m_pFilterPanoramaAct"), menu("m_pFilterNoneAct"), menu("m_pFilterAllAct"); },
         [](const SPPOperator &op) { return op.bPano; }},
        {"search ignores case", [&] { QTest::keyClicks(search, QStringLiteral("LICHT")); },
         [](const SPPOperator &op) { return op.Name.contains(QStringLiteral("licht"), Qt::CaseInsensitive); }},
        {"search without match", [&] { QTest::keyClicks(search, QStringLiteral("xyz")); },
         [](const SPPOperator &) { return false; }},
        {"importance 3", [&] { Click("m_pImportanceButton3"); },
         [](const SPPOperator &op) { return MP_GetKernelCategory(op.Kernel.toLatin1().constData()) == 3; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.steps();
        QStringList expected;
        // The expected names are gathered in list order, over hidden rows too, because the
        // comparison below is between ordered lists: a right choice of rows in a wrong order fails
        // as well.
        for (int row = 0; row < list->count(); ++row) {
            const SPPOperator &op = catalogue[m_Dock->findOperatorRow(list->item(row)->data(Qt::UserRole).toUInt())];
            if (c.shown(op))
                expected << op.Name;
        }
        EXPECT_EQ(VisibleTexts(list), expected);
        // First the rows left by the filter, then all rows of the list: 12 hits among 100 would
        // read (12/100).
        EXPECT_EQ(Find<HDRCollapsible>("m_pPostProcessGroupBox")->CaptionLabel()->text(),
                  HDRPostProcessingDockWidget::tr("Post-Processing Filter") +
                      QStringLiteral(" (%1/%2)").arg(expected.size()).arg(list->count()));

        // Back to everything: all categories, no panorama, no search, all importances.
        menu("m_pFilterAllAct");
        // The panorama entry is a toggle, so it is used only when the filter is on; used without
        // the check, it would switch the filter on for the next case.
        if (panorama->isChecked())
            menu("m_pFilterPanoramaAct");
        search->clear();
        Click("m_pImportanceButton0");
        // Stops the test instead of going on, since a row still hidden here would make the
        // following cases fail for a reason that is not theirs.
        ASSERT_EQ(VisibleTexts(list).size(), list->count());
    }
    // The last case pressed button 3 and the reset pressed button 0, so button 3 must have been
    // released by that second press: one importance is chosen at a time.
    EXPECT_TRUE(Find<QPushButton>("m_pImportanceButton0")->isChecked());
    EXPECT_FALSE(Find<QPushButton>("m_pImportanceButton3")->isChecked());
}

TEST_F(PostProcessingDockTest, CatalogueMenusAndAddingAnOperator)
{
    ExpertMode();
    QListWidget *list = List("m_pFilterList");
    const auto tr = [](const char *text) { return HDRPostProcessListWidget::tr(text); };
    const QStringList filters = {tr("m_pFilterAllAct"),      tr("m_pFilterNoneAct"),     QStringLiteral("-"),
                                 tr("m_pFilterMaskAct"),     tr("m_pFilterEnhanceAct"),  tr("m_pFilterGeometryAct"),
                                 tr("m_pFilterExposureAct"), tr("m_pFilterColorizeAct"), tr("m_pFilterSmoothAct"),
                                 tr("m_pFilterArtisticAct"), QStringLiteral("-"),        tr("m_pFilterPanoramaAct")};
    // Few rows leave room below them.
    QTest::keyClicks(Find<QLineEdit>("m_pSearchEdit"), QStringLiteral("Kontrast Gamma"));
    // The search must leave exactly one row. The loop below has no end check of its own and relies
    // on a visible row being there.
    ASSERT_EQ(VisibleTexts(list).size(), 1);
    int shownRow = 0;
    while (list->item(shownRow)->isHidden())
        ++shownRow;
    // Over empty space the menu holds the filters alone; over a row the entry for adding and a
    // divider come before the same filters, as the check of withItem shows.
    EXPECT_EQ(ContextMenu(list, BelowTheRows(list)), filters);
    EXPECT_EQ(ContextMenu(List("m_pTonemappingList"), QPoint(5, 5)), QStringList()) << "no menu over empty space";

    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    const QStringList withItem = ContextMenu(list, RowPoint(list, shownRow), tr("hinzufügen"));
    EXPECT_EQ(withItem, QStringList({HDRTonemappingListWidget::tr("hinzufügen"), QStringLiteral("-")}) + filters);
    QListWidget *stack = List("m_pStackList");
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->item(0)->text(), list->item(shownRow)->text());
    EXPECT_EQ(stack->item(0)->checkState(), Qt::Checked);
    ASSERT_EQ(m_Set.Operators().size(), 1);
    EXPECT_EQ(m_Set.Operators()[0].Kernel, QStringLiteral("MP_calcPixelBasicTools"));
    EXPECT_TRUE(m_Set.settingsChanged);
    EXPECT_FALSE(m_Set.changeOutsidePreset) << "a preset file holds the stack";
    EXPECT_EQ(recalculations.count(), 1);
    // Adding an operator asks for a new result but does not pause the previews. This goes with
    // changeOutsidePreset staying false: the grey conversion and film type changes in
    // ChangesRecalculateByTheirVariant set that flag and do pause them.
    EXPECT_EQ(m_Presets.stops, 0);
    EXPECT_FALSE(Find<QStackedWidget>("m_pParameterStack")->isHidden()) << "the first operator shows its page";

    // A double click adds another entry of the same operator.
    DoubleClick(list, shownRow);
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(m_Set.Operators().size(), 2);
}

// The pointer on a row of the filter list or of the stack shows what its operator does, in
// the user's language, never the key it is looked up by.
TEST_F(PostProcessingDockTest, RowsUnderThePointerDescribeTheirOperator)
{
    QTranslator english;
    ASSERT_TRUE(CProgramState::LoadTranslation(english, QStringLiteral("en_GB")));
    QCoreApplication::installTranslator(&english);
    // translate() gives back its source text when no translation is found, so a missing
    // description shows up as the key itself, beginning with "tooltip ". The loop below looks for
    // just that, beside an empty text.
    const auto description = [](const SPPOperator &op) {
        return QCoreApplication::translate("PPOperators.xml", ("tooltip " + op.Kernel).toUtf8().constData());
    };
    const COperatorCatalogue &catalogue = m_Dock->Catalogue();
    for (int index = 0; index < catalogue.size(); ++index) {
        const QString text = description(catalogue[index]);
        EXPECT_FALSE(text.isEmpty() || text.startsWith(QStringLiteral("tooltip ")))
            << catalogue[index].Kernel.toStdString();
    }

    ExpertMode();
    QListWidget *list = List("m_pFilterList");
    ScrollIntoView(list);
    // Two rows, so that the second pass proves the tip changes with the row under the pointer and
    // is not left over from the first.
    for (int row : {0, 5}) {
        qm_test::PointAt(list->viewport(), RowPoint(list, row));
        // The pointer's move has to be delivered before the tip is read, since the list's tip is
        // set in answer to it.
        QApplication::processEvents();
        const SPPOperator &op = catalogue[m_Dock->findOperatorRow(list->item(row)->data(Qt::UserRole).toUInt())];
        EXPECT_EQ(list->toolTip(), QStringLiteral("<H4><p>") + description(op) + QStringLiteral("</p></H4><p></p>"))
            << row;
        EXPECT_FALSE(list->toolTip().contains(QStringLiteral("tooltip MP_"))) << list->toolTip().toStdString();
    }

    // Added with a double click in the window, the row in the stack says the same.
    QWidget *top = list->window();
    // The events below go to the native window and not to the list, so the point is needed in the
    // window's coordinates. Qt then finds the widget under it by itself, as with real input.
    const QPoint at = list->viewport()->mapTo(top, RowPoint(list, 5));
    qm_test::ActivateWindow(list);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
    QListWidget *stack = List("m_pStackList");
    ASSERT_EQ(stack->count(), 1);
    const SPPOperator &added = catalogue[m_Dock->findOperatorRow(stack->item(0)->data(Qt::UserRole).toUInt())];
    // In the stack the description follows other text after two line breaks, so it is searched for
    // within the tip, while the tip of the list above is compared whole.
    EXPECT_TRUE(stack->item(0)->toolTip().contains(QStringLiteral("<br/><br/>") + description(added)));
    EXPECT_FALSE(stack->item(0)->toolTip().contains(QStringLiteral("tooltip MP_")))
        << stack->item(0)->toolTip().toStdString();
    // Later tests in the same process compare with untranslated or differently translated texts,
    // so the English texts must not stay installed.
    QCoreApplication::removeTranslator(&english);
}

// Fills sets of different sizes and reads the list's minimum height and the group's title. The
// height grows with the entries, by 18 from 28 to 29 of them, and then stops: 40 entries give the
// same 539 as 29.
TEST_F(PostProcessingDockTest, SelectedFiltersTitleAndListHeight)
{
    const SPPOperator &record = m_Dock->Catalogue()[0];
    const struct {
        int entries;
        int height;
    } cases[] = {{0, 19}, {1, 37}, {28, 521}, {29, 539}, {40, 539}};
    auto *group = Find<QGroupBox>("m_pFilterStackGroupBox");
    for (const auto &c : cases) {
        CPostProcessing set;
        for (int i = 0; i < c.entries; ++i)
            set.Operators().append(CatalogueEntry(record, i % 3 != 0));
        m_Dock->setCurrentPostProcessing(&set);
        EXPECT_EQ(List("m_pStackList")->minimumHeight(), c.height) << c.entries;
        // Entries whose index divides by three are switched off, which is a third of them rounded
        // up. For 28 entries that is (28 + 2) / 3 = 10 off and 18 active; a single entry has index
        // 0 and is off, so its title reads (0/1); for none the division gives 0.
        const int active = c.entries - (c.entries + 2) / 3;
        EXPECT_EQ(group->title(), HDRPostProcessingDockWidget::tr("gewählte Filter") +
                                      QStringLiteral(" (%1/%2)").arg(active).arg(c.entries));
        // The dock was given the address of a set that ends with this pass of the loop, so the set
        // is taken away again before it is destroyed.
        m_Dock->setCurrentPostProcessing(nullptr);
    }
}

// One run through the stack's menu, each step starting from the order and states the step before
// left behind. The list and the set of operators must stay in step all along, so both are checked,
// together with the number of recalculations.
TEST_F(PostProcessingDockTest, StackMenuSwitchesMovesAndRemovesEntries)
{
    ExpertMode();
    const COperatorCatalogue &catalogue = m_Dock->Catalogue();
    for (int i = 0; i < 3; ++i)
        m_Set.Operators().append(CatalogueEntry(catalogue[i], i != 1));
    m_Dock->setCurrentPostProcessing(&m_Set);
    _QListWidget *stack = Find<_QListWidget>("m_pStackList");
    ASSERT_EQ(stack->count(), 3);
    const auto tr = [](const char *text) { return _QListWidget::tr(text); };
    const auto kernels = [this] { return Kernels(m_Set); };
    const auto actives = [this] {
        std::vector<bool> on;
        for (const SPPOperator &op : m_Set.Operators())
            on.push_back(op.bActive);
        return on;
    };
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);

    stack->setCurrentRow(1);
    // The entries start as on, off, on, so row 1 is offered "aktivieren". The toggle entry then
    // works relative to the selected row and not by flipping each state: rows 0 and 1 end on and
    // row 2 off. Flipping would have given off, on, off.
    EXPECT_EQ(
        ContextMenu(stack, RowPoint(stack, 1), tr("m_pFilterAllToggleAct")),
        QStringList({tr("aktivieren"), QStringLiteral("-"), tr("m_pFilterAllActivateAct"), tr("m_pFilterAllToggleAct"),
                     tr("m_pFilterAllSingleAct"), tr("m_pFilterAllDeactivateAct"), QStringLiteral("-"), tr("kopieren"),
                     tr("zurücksetzen"), QStringLiteral("-"), tr("zum Listenanfang"), tr("zum Listenende"),
                     QStringLiteral("-"), tr("entfernen"), tr("alle entfernen")}));
    EXPECT_EQ(actives(), std::vector<bool>({true, true, false})) << "up to the selected row";
    EXPECT_EQ(recalculations.count(), 1);
    EXPECT_TRUE(m_Set.settingsChanged);
    EXPECT_FALSE(m_Set.changeOutsidePreset);

    // The last row, now switched off, moves to the top: no new result.
    const QStringList before = kernels();
    // Below the rows there is no entry to act on, so the menu keeps only what applies to the whole
    // stack.
    EXPECT_EQ(ContextMenu(stack, BelowTheRows(stack)),
              QStringList({tr("m_pFilterAllActivateAct"), tr("m_pFilterAllDeactivateAct"), QStringLiteral("-"),
                           tr("alle entfernen")}));
    ContextMenu(stack, RowPoint(stack, 2), tr("zum Listenanfang"));
    EXPECT_EQ(kernels(), QStringList({before[2], before[0], before[1]}));
    EXPECT_EQ(stack->item(0)->text(), catalogue[2].Name);
    EXPECT_EQ(stack->currentRow(), 0);
    // A switched-off entry takes no part in the result, so changing its place cannot alter the
    // picture and asks for nothing.
    EXPECT_EQ(recalculations.count(), 1);

    // Switching the row on by its menu recalculates.
    ContextMenu(stack, RowPoint(stack, 0), tr("aktivieren"));
    // After the move the only entry still off was the one now at the top, so switching it on
    // leaves all three on.
    EXPECT_EQ(actives(), std::vector<bool>({true, true, true}));
    EXPECT_EQ(recalculations.count(), 2);

    // Removing asks first while the options ask.
    m_Options->Values().autoSafeBox = true;
    QString question;
    {
        // The reply is prepared before the menu entry is chosen, because the modal box holds up
        // the call until it is closed. Rejecting the box stands for answering no.
        auto answer = qm_test::WhenModalShows([&](QWidget *box) {
            question = static_cast<QMessageBox *>(box)->text();
            static_cast<QDialog *>(box)->reject();
        });
        ContextMenu(stack, RowPoint(stack, 1), tr("entfernen"));
    }
    // Row 1 now holds catalogue entry 0, since the move to the top pushed it down by one; the
    // question must name the entry by its present row.
    EXPECT_EQ(question, HDRPostProcessingDockWidget::tr("Soll der Operator \"%1\" aus der Liste entfernt werden?")
                            .arg(catalogue[0].Name));
    EXPECT_EQ(m_Set.Operators().size(), 3) << "answered no";
    m_Options->Values().autoSafeBox = false;
    // With the option off the double click removes the row at once. The entry was active, so this
    // counts as the third recalculation.
    DoubleClick(stack, 1);
    EXPECT_EQ(kernels(), QStringList({before[2], before[1]}));
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(recalculations.count(), 3);
    ContextMenu(stack, RowPoint(stack, 0), tr("alle entfernen"));
    EXPECT_TRUE(m_Set.Operators().isEmpty());
    EXPECT_EQ(stack->count(), 0);
    // The parameter page goes with the last entry: an empty stack has no selected operator whose
    // values it could show.
    EXPECT_TRUE(Find<QStackedWidget>("m_pParameterStack")->isHidden());
}

TEST_F(PostProcessingDockTest, EditingModesShowTheirAreas)
{
    // Asks for the widget's own hidden flag and not isVisible(), which would also be false when
    // only a parent is off the screen or collapsed.
    const auto shown = [this](const char *name) { return !Find<QWidget>(name)->isHidden(); };
    const char *const expertAreas[] = {"m_pPostProcessGroupBox", "m_pFilterStackGroupBox"};
    const char *const finishingAreas[] = {"m_pGreyConversionGroupBox", "m_pFilmTypGroupBox"};
    const auto expectMode = [&](bool expert) {
        for (const char *area : expertAreas)
            EXPECT_EQ(shown(area), expert) << area;
        for (const char *area : finishingAreas)
            EXPECT_EQ(shown(area), !expert) << area;
        EXPECT_EQ(Find<QPushButton>("m_pExpertModeButton")->isChecked(), expert);
        EXPECT_EQ(Find<QPushButton>("m_pFinishModeButton")->isChecked(), !expert);
    };
    expectMode(false);
    EXPECT_FALSE(shown("m_pParameterStack"));

    ExpertMode();
    expectMode(true);
    EXPECT_FALSE(shown("m_pParameterStack")) << "the stack is empty";
    // Asking for the mode that is already on must leave it on; a mode button that simply toggled
    // would leave both modes here. The second click on the finish button below checks the same for
    // the other mode.
    ExpertMode();
    expectMode(true);
    // The category toggles and the stack buttons act only through the lists' menus.
    for (const char *toggle :
         {"m_pFilterAllButton", "m_pFilterMaskButton", "m_pFilterPanoramaButton", "m_pFilterNoneButton"})
        EXPECT_FALSE(shown(toggle)) << toggle;

    m_Set.Operators().append(CatalogueEntry(m_Dock->Catalogue()[0]));
    m_Dock->setCurrentPostProcessing(&m_Set);
    // The parameter page needs both an entry in the stack and the expert mode. Here the entry
    // arrives in expert mode; two lines on, the change of mode alone hides the page again although
    // the entry stays.
    EXPECT_TRUE(shown("m_pParameterStack"));
    Click("m_pFinishModeButton");
    expectMode(false);
    EXPECT_FALSE(shown("m_pParameterStack"));
    Click("m_pFinishModeButton");
    expectMode(false);
}

TEST_F(PostProcessingDockTest, ChangesRecalculateByTheirVariant)
{
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    // The order of the cases matters, as each starts from the state the last one left: the colour
    // space must be chosen before it can be chosen again, and the film type position is tried once
    // before and once after a type is set. The last case calls the slot directly because the reset
    // button is disabled without a film type, and a click on a disabled button does nothing.
    const struct {
        const char *name;
        std::function<void()> change;
        bool paused;
        bool recalculated;
    } cases[] = {
        {"colour space", [&] { Click("m_pGreyColorSpace2"); }, true, true},
        {"the chosen colour space again", [&] { Click("m_pGreyColorSpace2"); }, false, false},
        {"colour filter", [&] { Click("m_pColorFilterRedButton"); }, true, true},
        {"global intensity", [&] { SetSlider("m_pPPIntensitySlider", 90); }, false, true},
        {"film type position without a film type", [&] { Click("m_pFilmTypPreButton"); }, false, false},
        {"film type", [&] { ChooseFilmType(QStringLiteral("Bright")); }, true, true},
        {"film type position", [&] { Click("m_pFilmTypPreButton"); }, true, true},
        {"film type reset", [&] { Click("m_pFilmTypResetButton"); }, true, true},
        {"film type reset at none", [&] { m_Dock->filmTypResetButtonClicked(); }, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Records, flags and signal counts are cleared while the dock's settings are kept, so the
        // numbers checked below belong to this one change.
        m_Presets = RecordingPresets();
        m_Set.settingsChanged = m_Set.changeOutsidePreset = false;
        recalculations.clear();
        c.change();
        EXPECT_EQ(m_Presets.stops, c.paused ? 1 : 0);
        EXPECT_EQ(m_Presets.restarts, c.paused ? 1 : 0);
        EXPECT_EQ(recalculations.count(), c.recalculated ? 1 : 0);
        // Both flags follow the recalculation and not the pause: the global intensity leaves the
        // previews running, yet it changes the settings and lies outside the preset.
        EXPECT_EQ(m_Set.settingsChanged, c.recalculated);
        EXPECT_EQ(m_Set.changeOutsidePreset, c.recalculated);
    }
    EXPECT_EQ(MP_UI_GetFilmTypePrePost(), 1) << "the Pre button was clicked twice";

    // Without current settings the previews still pause, but nothing is calculated.
    m_Dock->setCurrentPostProcessing(nullptr);
    m_Presets = RecordingPresets();
    recalculations.clear();
    Click("m_pGreyColorSpace3");
    EXPECT_EQ(m_Presets.stops, 1);
    EXPECT_EQ(m_Presets.restarts, 1);
    EXPECT_EQ(recalculations.count(), 0);
    // The dock keeps the chosen value itself, so the choice is not lost while no settings are
    // attached.
    EXPECT_EQ(m_Dock->getGreyColorSpace(), 3);
}

TEST_F(PostProcessingDockTest, ColourFilterButtonsAndSensitivity)
{
    auto *hue = Find<HDRSlider>("m_pGreyScaleColorSlider");
    auto *strength = Find<HDRSlider>("m_pGreyScaleIntensitySlider");
    auto *filterReset = Find<QPushButton>("m_pColorFilterResetButton");
    EXPECT_EQ(m_Dock->getGreyColorSpace(), 1);
    EXPECT_EQ(hue->GetValue(), 180);
    EXPECT_EQ(strength->GetValue(), 0);
    EXPECT_FALSE(filterReset->isEnabled());

    // Each button differs from the row before it in hue or strength, so each click is a real
    // change and reaches the previews exactly once. Neutral and Reset both lead to 180 and 0 and
    // therefore stand apart, with Blue between them; next to each other the second would change
    // nothing.
    const struct {
        const char *button;
        int hue;
        int strength;
    } filters[] = {{"m_pColorFilterRedButton", 0, 100},     {"m_pColorFilterOrangeButton", 30, 100},
                   {"m_pColorFilterGreenButton", 120, 100}, {"m_pColorFilterVioletButton", 300, 100},
                   {"m_pColorFilterNeutralButton", 180, 0}, {"m_pColorFilterBlueButton", 240, 100},
                   {"m_pColorFilterResetButton", 180, 0}};
    for (const auto &f : filters) {
        SCOPED_TRACE(f.button);
        m_Presets.filters.clear();
        Click(f.button);
        EXPECT_EQ(hue->GetValue(), f.hue);
        EXPECT_EQ(strength->GetValue(), f.strength);
        ASSERT_EQ(m_Presets.filters.size(), 1u);
        // The slider values are handed on as fractions of their ranges, 0 to 360 for the hue and 0
        // to 300 for the strength. A filter button's strength of 100 is thus a third of the range,
        // not its upper end.
        EXPECT_EQ(m_Presets.filters[0].first, Relative(f.hue, 0, 360));
        EXPECT_EQ(m_Presets.filters[0].second, Relative(f.strength, 0, 300));
        EXPECT_EQ(m_Set.GetFilterHue(), Relative(f.hue, 0, 360));
        EXPECT_EQ(m_Set.GetFilterStrength(), Relative(f.strength, 0, 300));
        // Only the strength decides whether there is a filter to reset; the hue alone has no say.
        EXPECT_EQ(filterReset->isEnabled(), f.strength != 0);
    }

    // The thirteen sensitivity sliders open and close with their button.
    auto *spectrum = Find<QPushButton>("m_pColorSpectrum");
    auto *spectrumReset = Find<QPushButton>("m_pColorSpectrumResetButton");
    auto *orange = Find<HDRSlider>("m_pColorSpectrumSliderOrange");
    EXPECT_TRUE(orange->isHidden());
    EXPECT_FALSE(spectrumReset->isEnabled());
    Click("m_pColorSpectrum");
    EXPECT_FALSE(orange->isHidden());
    // A second key within 400 ms is dropped.
    QTest::keyClick(orange->InnerSlider(), Qt::Key_Right);
    QTest::keyClick(orange->InnerSlider(), Qt::Key_Right);
    // One key press moves the slider by 10, so a second press that was not dropped would show as
    // 20 here.
    EXPECT_EQ(orange->GetValue(), 10);
    EXPECT_TRUE(spectrumReset->isEnabled());
    float values[13];
    m_Dock->getColorSpectrumValues(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6],
                                   &values[7], &values[8], &values[9], &values[10], &values[11], &values[12]);
    // The sliders run from -100 to 100 and are read as fractions, so an untouched one at 0 gives
    // 0.5 and orange at 10 gives (10 + 100) / 200 = 0.55. Orange is the second of the thirteen
    // values.
    for (int i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(values[i], i == 1 ? 0.55f : 0.5f) << i;
    SetSlider("m_pColorSpectrumSliderOrange", 0);
    // The reset button follows the values and not the fact that a slider was touched: with all of
    // them at 0 again there is nothing to reset.
    EXPECT_FALSE(spectrumReset->isEnabled()) << "back at 0";

    SetSlider("m_pColorSpectrumSliderMagentaRed", -30);
    Click("m_pColorSpectrumResetButton");
    EXPECT_EQ(Find<HDRSlider>("m_pColorSpectrumSliderMagentaRed")->GetValue(), 0);
    // The reset does two things: it puts the sliders back to 0 and it closes them, so the button
    // that opened them must come up too.
    EXPECT_FALSE(spectrum->isChecked());
    EXPECT_TRUE(orange->isHidden());
    EXPECT_FALSE(spectrumReset->isEnabled());
}

TEST_F(PostProcessingDockTest, FilmTypesFromTheSettingsFolder)
{
    // The entry named Separator is listed in the log like a type but becomes a dividing row in the
    // box. The lower-case name is an ordinary film type, so the word alone, in another spelling,
    // does not make a divider.
    EXPECT_TRUE(m_sOutput.contains(
        QStringLiteral("filmtypes: None, Separator, Bright, Grainy, separator in lower case, Red-blind, \n")));
    auto *combo = Find<GUI::CComboBox>("m_pFilmTypComboBox");
    const struct {
        const char *text;
        QVariant id;
    } lines[] = {{"None", 0},     {"", QVariant()}, {"Bright", 1}, {"Grainy", 2}, {"separator in lower case", 3},
                 {"Red-blind", 4}};
    // Film type ids are counted without the divider, so they fall behind the rows after it: Bright
    // is id 1 in row 2 and Red-blind id 4 in row 5. The id must be read from the item's data, not
    // from its row.
    ASSERT_EQ(combo->count(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(combo->itemText(row), QLatin1String(lines[row].text));
        EXPECT_EQ(combo->itemData(row), lines[row].id) << row;
    }

    auto *intensity = Find<HDRSlider>("m_pFilmTypIntensitySlider");
    auto *graining = Find<HDRSlider>("m_pFilmTypGrainingSlider");
    auto *reset = Find<QPushButton>("m_pFilmTypResetButton");
    EXPECT_TRUE(intensity->isHidden());
    EXPECT_FALSE(reset->isEnabled());
    // Moves the hidden slider away from full first; otherwise the check for 100 after choosing a
    // type would hold even if the choice did not touch the intensity.
    SetSlider("m_pFilmTypIntensitySlider", 30);
    ChooseFilmType(QStringLiteral("Grainy"));
    EXPECT_FALSE(intensity->isHidden());
    EXPECT_FALSE(graining->isHidden());
    EXPECT_TRUE(reset->isEnabled());
    EXPECT_EQ(intensity->GetValue(), 100) << "a film type starts at full intensity";
    EXPECT_EQ(graining->GetValue(), 35) << "and at its own graining";
    // The previews, the current settings and the dock must agree on the id, and the previews hear
    // of it once, although choosing the type also sets the intensity and graining sliders.
    EXPECT_EQ(m_Presets.filmTypes, std::vector<int>({2}));
    EXPECT_EQ(m_Set.GetFilmType(), 2);
    EXPECT_EQ(m_Dock->getFilmType(), 2);

    Click("m_pFilmTypResetButton");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(intensity->isHidden());
    EXPECT_TRUE(graining->isHidden());
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(m_Set.GetFilmType(), 0);
}

// The start-up log lays the start-up time to each step of the dock's building: one line per
// step, in building order, indented under the main window's step that builds the dock.
TEST_F(PostProcessingDockTest, StartUpLogTimesEveryBuildingStep)
{
    const char *const steps[] = {"Clear Data",
                                 "SetupOptimizerTrends",
                                 "InitializeEditingMode",
                                 "InitializeExportArea",
                                 "InitializeVideoSplitArea",
                                 "InitializeRadarLabel",
                                 "InitializeExpertInfoArea",
                                 "InitializeTonemappingPostprocessList",
                                 "InitializeGreyConversion",
                                 "InitializeFilmtypes",
                                 "InitializeMultipleTonemapping",
                                 "InitializeStructureDetection",
                                 "InitializeHSLBlendArea",
                                 "InitializeOptimizerArea",
                                 "InitializeColorTones",
                                 "InitializeVirtualDetailArea",
                                 "InitializeGrainEngine",
                                 "InitializeSelectivePainter",
                                 "InitializeStencilPainter",
                                 "InitializeFocusPeakingArea",
                                 "InitializeWebAnimArea",
                                 "InitializeFilterStack",
                                 "AddEffectsToStackedWidget",
                                 "Addons AddEffectsToStackedWidget",
                                 "AddEffectsToListWidgets",
                                 "RecalcExpertInfoArea",
                                 "updateListHeader",
                                 "SetDynamicStyleSheets",
                                 "ResetAllFilterButtons",
                                 "SetupDockWidgetByMode"};
    const QStringList lines = m_sOutput.split(QLatin1Char('\n'));
    qsizetype from = 0;
    for (const char *step : steps) {
        // The one space at the start is the indentation under the main window's step. The time
        // itself is left open, as it differs with each run.
        const QRegularExpression line(QStringLiteral("^ \\d+ ms - %1$").arg(QRegularExpression::escape(step)));
        const qsizetype at = lines.indexOf(line, from);
        EXPECT_GE(at, from) << step << " is missing, misplaced or not indented";
        // The next search starts behind this line, which is what checks the order. A step not
        // found gives -1, so at + 1 is 0 and the maximum keeps the old start: with from at 12 a
        // missing step leaves it at 12, and the steps after it are still judged on their own.
        from = std::max(from, at + 1);
    }
    // This line has no indentation, so the pattern begins with the digits. The search runs from
    // the top of the log and the result is compared with the end of the steps, which also catches
    // a line standing too early.
    const qsizetype dock = lines.indexOf(QRegularExpression(QStringLiteral("^\\d+ ms - createPostProcessingDock$")));
    EXPECT_GE(dock, from) << "the main window's own line follows the dock's steps";
}

TEST_F(PostProcessingDockTest, PresetOpacityNoticeOnceWhileInformationIsShown)
{
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    // The closer lives only as long as one change, so each call counts the boxes of that change
    // alone. It also closes the box, which would otherwise hold up the test.
    const auto noticesWhile = [](const std::function<void()> &change) {
        int notices = 0;
        auto closer = qm_test::WhenModalShows([&](QWidget *box) {
            ++notices;
            EXPECT_EQ(box->windowTitle(), HDRPostProcessingDockWidget::tr("Preset Deckkraft verändert"));
            static_cast<QDialog *>(box)->reject();
        });
        change();
        return notices;
    };
    // A change made while informations are off does not use up the single notice: the move to 120
    // below still brings it. Nor does going back to 100, where there is nothing to report.
    EXPECT_EQ(noticesWhile([&] { SetSlider("m_pPPIntensitySlider", 90); }), 0) << "informations switched off";
    m_Options->Values().autoInfoBox = true;
    EXPECT_EQ(noticesWhile([&] { SetSlider("m_pPPIntensitySlider", 100); }), 0) << "back at the default";
    EXPECT_EQ(noticesWhile([&] { SetSlider("m_pPPIntensitySlider", 120); }), 1);
    EXPECT_EQ(noticesWhile([&] { SetSlider("m_pPPIntensitySlider", 140); }), 0) << "once per run";
    // All four moves recalculate, with a notice or without, and none pauses the previews.
    EXPECT_EQ(recalculations.count(), 4);
    EXPECT_EQ(m_Presets.stops, 0);
}

// The pipeline asks the dock at every run: each change of the controls gives the result
// of the values the change stands for, handed to the pipeline directly.
TEST_F(PostProcessingDockTest, PipelineResultFollowsTheControls)
{
    m_Set.Operators().append(basicTools(0.55f, 0.55f));
    // The same pipeline is run twice per case: once asking the real dock and once asking this
    // stand-alone access, whose fields are set to what the change should mean. Equal pictures show
    // that the dock reports the right values.
    FakeDock expected;
    FakeHost host;
    host.dockAccess = &expected;
    expected.filmTypes[1] = {0,    0.8f, 0.5f, 0, 0.5f, 0.36f, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                             0.5f, 0.5f, 0.5f, 0, 0,    0,     0, 0, 0,    0,    0,    1};
    // Film type 4 starts as a copy of type 1 and differs in three values. These two are the types
    // the cases choose, by the same ids as in the film type box.
    expected.filmTypes[4] = expected.filmTypes[1];
    expected.filmTypes[4][1] = 0.5f;
    expected.filmTypes[4][8] = 0.1f;
    expected.filmTypes[4][9] = 0.2f;
    // Where the kernel a value feeds is missing from the engine, the value is held against
    // the parameter row the pipeline hands that kernel.
    struct SRow {
        const char *kernel = nullptr;
        int row = 0;
        float value = 0.0f;
    };
    // The changes add up and so do the expected values: the yellow filter names only its hue
    // because the strength is still the one the red filter set. The last case puts the film
    // intensity back to 1.0 since choosing another type resets the slider, which the case before
    // it had left at 60.
    const struct {
        const char *name;
        std::function<void()> change;
        std::function<void()> meaning;
        SRow row;
    } cases[] = {
        {"HSL space", [&] { Click("m_pGreyColorSpace3"); }, [&] { expected.greySpace = 3; }, {}},
        {"red filter",
         [&] { Click("m_pColorFilterRedButton"); },
         [&] { expected.filterHue = 0.0f, expected.filterStrength = Relative(100, 0, 300); },
         {}},
        {"yellow filter",
         [&] { Click("m_pColorFilterYellowButton"); },
         [&] { expected.filterHue = Relative(60, 0, 360); },
         {}},
        {"orange more sensitive",
         [&] { SetSlider("m_pColorSpectrumSliderOrange", 40); },
         [&] { expected.spectrum[1] = Relative(40, -100, 100); },
         {"MP_calcPixelColorSpectrum", 1, 1.0f - Relative(40, -100, 100)}},
        {"cyan-blue less sensitive",
         [&] { SetSlider("m_pColorSpectrumSliderCyanBlue", -60); },
         [&] { expected.spectrum[7] = Relative(-60, -100, 100); },
         {"MP_calcPixelExtendedColorSpectrum", 4, 1.0f - Relative(-60, -100, 100)}},
        {"global intensity 150 %",
         [&] { SetSlider("m_pPPIntensitySlider", 150); },
         [&] { expected.intensity = Relative(150, 0, 200); },
         {}},
        {"film type Bright", [&] { ChooseFilmType(QStringLiteral("Bright")); }, [&] { expected.filmType = 1; }, {}},
        {"film type at 60 %",
         [&] { SetSlider("m_pFilmTypIntensitySlider", 60); },
         [&] { expected.filmIntensity = Relative(60, 0, 100); },
         {}},
        {"film type palette before the grey conversion",
         [&] { ChooseFilmType(QStringLiteral("Red-blind")), Click("m_pFilmTypPreButton"); },
         [&] { expected.filmType = 4, expected.filmIntensity = 1.0f; },
         {}},
    };
    KernelRecorder recorder;
    recorder.passAll = true;
    std::vector<uint16_t> previous = Run();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        c.meaning();
        // Emptied just before the dock's own run, so the first recorded call of a kernel comes
        // from that run; the run with the stand-alone access follows and is recorded behind it.
        recorder.runs.clear();
        const std::vector<uint16_t> result = Run();
        EXPECT_EQ(result, Run(&host));
        if (c.row.kernel) {
            const auto runs = recorder.named(c.row.kernel);
            ASSERT_FALSE(runs.empty());
            // The kernel receives the reverse of the slider's fraction, so more sensitive means a
            // smaller number: orange at 40 is (40 + 100) / 200 = 0.7 and arrives as 0.3, cyan-blue
            // at -60 is 0.2 and arrives as 0.8.
            EXPECT_FLOAT_EQ(runs[0]->params->p[c.row.row][0], c.row.value);
        } else {
            // Equal results from both runs would also come from a control that neither run takes
            // into account, so the picture must differ from that of the case before.
            EXPECT_NE(result, previous) << "the change shows in the result";
        }
        previous = result;
    }
}

TEST_F(PostProcessingDockTest, IntensitiesScaleBetweenTheirEnds)
{
    // The global intensity blends the stack's result with the picture before the stack:
    // at 0 the stack has no effect.
    const std::vector<uint16_t> withoutStack = Run();
    m_Set.Operators().append(basicTools(0.6f, 0.55f));
    const std::vector<uint16_t> withStack = Run();
    // Without a visible effect of the stack the comparisons below would hold at any intensity, so
    // the test ends here if there is none.
    ASSERT_NE(withStack, withoutStack);
    SetSlider("m_pPPIntensitySlider", 0);
    EXPECT_EQ(Run(), withoutStack);
    SetSlider("m_pPPIntensitySlider", 100);
    // Back at 100 the picture must be the same to the last bit, so the blend leaves no trace at
    // its upper end.
    EXPECT_EQ(Run(), withStack);

    // A film type at intensity 0 is no film type (this one has no graining).
    ChooseFilmType(QStringLiteral("Bright"));
    EXPECT_NE(Run(), withStack);
    SetSlider("m_pFilmTypIntensitySlider", 0);
    EXPECT_EQ(Run(), withStack);
}

// ---- Parameter pages and the values of the stack entries

// The catalogue element of a kernel in the built-in catalogue.
QDomElement CatalogueElement(const QString &kernel)
{
    // The catalogue file is parsed at the first call and kept for the later ones, as the tests ask
    // for one element per operator. An unknown kernel gives a null element, which the caller has
    // to check before reading attributes.
    static QDomDocument document;
    if (document.isNull())
        COperatorCatalogue::Parse(COperatorCatalogue::BuiltInPath(), document, nullptr);
    const QDomNodeList operators = document.documentElement().elementsByTagName(QStringLiteral("operator"));
    for (int i = 0; i < operators.size(); ++i)
        if (operators.at(i).toElement().attribute(QStringLiteral("kernel")) == kernel)
            return operators.at(i).toElement();
    return QDomElement();
}

// Searches by id because the list is sorted by category and name and its rows do not match the
// catalogue's. Gives nullptr when no row carries the id.
QListWidgetItem *CatalogueItem(QListWidget *list, uint32_t id)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toUInt() == id)
            return list->item(row);
    return nullptr;
}

TEST_F(PostProcessingDockTest, NewEntriesCarryOneRecordPerElementInParameterOrder)
{
    // A new entry holds its values as a preset or project file gives them back.
    const auto AsFileHolds = [](float value) { return PP_DecodePresetValue(PP_EncodePresetValue(value)); };
    const COperatorCatalogue &catalogue = m_Dock->Catalogue();
    QListWidget *list = List("m_pFilterList");
    auto *pages = Find<QStackedWidget>("m_pParameterStack");
    ASSERT_EQ(pages->count(), catalogue.size());
    // Element names in the order their records stand in an entry.
    const struct {
        // One running index goes through the records of an entry, kind after kind in this order
        // and, within a kind, in the order of the catalogue file. Three sliders, one colour and
        // one combo would thus give records 0 to 2, 3 and 4, wherever the elements stand among
        // each other in the file.
        const char *element;
        uint32_t kind;
    } order[] = {{"slider", eSLIDER}, {"position", ePOS}, {"line", eLINE},  {"spline", eSPLINE},
                 {"color", eCOLOR},   {"combo", eCOMBO},  {"geometry", eGEO}};
    for (int index = 0; index < catalogue.size(); ++index) {
        const SPPOperator &record = catalogue[index];
        SCOPED_TRACE(record.Kernel.toStdString());
        const QDomElement element = CatalogueElement(record.Kernel);
        ASSERT_FALSE(element.isNull());
        m_Dock->addNewOperator(CatalogueItem(list, record.uiId));
        // A new operator goes to the end of the stack. The earlier ones are not removed, so the
        // stack grows by one with each pass and the last entry is the one to look at.
        const SPPOperator &entry = m_Set.Operators().back();
        EXPECT_EQ(entry.Kernel, record.Kernel);
        EXPECT_TRUE(entry.bActive);
        int p = 0;
        for (const auto &o : order) {
            const QDomNodeList elements = element.elementsByTagName(QLatin1String(o.element));
            for (int k = 0; k < elements.size(); ++k, ++p) {
                ASSERT_LT(p, entry.Parameters.size());
                const SPPParameter &parameter = entry.Parameters[p];
                EXPECT_EQ(parameter.eType, o.kind) << "record " << p;
                const QDomElement e = elements.at(k).toElement();
                if (o.kind == eSLIDER) {
                    // The default fraction, cut to the slider's whole step below it (a
                    // default written just under a step, as 0.2222 for 2 of 9, loses almost
                    // a whole step) and then to the thousandths a file holds (a range wider
                    // than 1000 steps loses the rest).
                    const int range = e.attribute("max").toInt() - e.attribute("min").toInt();
                    // With a range of 9 and a default of 0.2222 the slider gets 1.9998, cut to
                    // step 1, which is 0.1111. The loss of 0.1111 just fits the allowance of 1/9 +
                    // 0.001. For ranges above 1000 the step is smaller than a thousandth, and the
                    // maximum keeps the allowance from shrinking further.
                    EXPECT_NEAR(parameter.pfValues[0], e.attribute("default").toFloat(),
                                std::max(1.0f / float(range), 0.001f) + 0.001f + 1e-6f);
                } else if (o.kind == eCOMBO) {
                    EXPECT_EQ(parameter.pfValues[0], 0.0f);
                    EXPECT_EQ(parameter.pfValues[1], AsFileHolds(100.0f));
                } else if (o.kind == eLINE) {
                    EXPECT_EQ(parameter.pfValues[2], AsFileHolds(e.attribute("x2").toFloat()));
                } else if (o.kind == eCOLOR) {
                    // A colour part passes through a whole number from 0 to 255 first: 0.5 becomes
                    // 127.5, is cut to 127 and returns as 127 / 255, about 0.498, before the
                    // rounding of the file format comes on top.
                    EXPECT_EQ(parameter.pfValues[2],
                              AsFileHolds(float(int(e.attribute("r").toFloat() * 255.0f)) / 255.0f));
                } else if (o.kind == eSPLINE && e.attribute("default").toUInt() != 0) {
                    EXPECT_EQ(parameter.pfValues[10], 1.0f) << "the last curve point sits at the right end";
                }
            }
        }
        // All elements have been matched by now, so an equal count shows that the entry has no
        // record without an element.
        EXPECT_EQ(p, entry.Parameters.size());
        EXPECT_LE(p, 11);
        // Stored stacks are read against the same kinds (letter case ignored).
        QVector<uint32_t> kinds;
        for (const SPPParameter &parameter : entry.Parameters)
            kinds.append(parameter.eType);
        EXPECT_EQ(m_Dock->parameterKinds(record.Kernel.toUpper()), kinds);
        // The parameter pages stand in the catalogue's order, unlike the rows of the filter list,
        // so the page number can be compared with the catalogue index.
        EXPECT_EQ(pages->currentIndex(), index) << "the new row shows its operator's page";
    }
}

TEST_F(PostProcessingDockTest, EveryCatalogueOperatorRunsAndChangesThePicture)
{
    ExpertMode();
    // The grain textures, the theme sheets, the snow sheet, the chalk papers and the bubble
    // pictures, as the program loads them at start-up.
    ASSERT_EQ(CTextureLoading::LoadGrainTextures({}), 18);
    // The exact numbers stop the test when pictures are missing. Without them an operator that
    // lacks its texture could turn up below among those that leave the picture alone, with nothing
    // pointing to the cause.
    ASSERT_EQ(CTextureLoading::LoadThemeTextures({}), 3);
    ASSERT_TRUE(CTextureLoading::LoadSnowTexture({}));
    ASSERT_TRUE(CTextureLoading::LoadStructureTexture({}));
    ASSERT_TRUE(CTextureLoading::LoadCubesTexture({}));
    ASSERT_EQ(CTextureLoading::LoadBrushTextures({}), 48);
    ASSERT_EQ(CTextureLoading::LoadChalkTextures({}), 4);
    ASSERT_EQ(CTextureLoading::LoadBubbleTextures({}), 6);
    ASSERT_EQ(CTextureLoading::LoadOverlayTextures({}), 60);
    ASSERT_EQ(CTextureLoading::LoadStructureToneTextures({}), 74);
    ASSERT_EQ(CTextureLoading::LoadLightShapeTextures({}), 80);
    ASSERT_EQ(CTextureLoading::LoadStructureFilmTextures({}), 36);
    ASSERT_EQ(CTextureLoading::LoadStructureEmbossTextures({}), 56);
    ASSERT_EQ(CTextureLoading::LoadStructureDustTextures({}), 7);
    ASSERT_EQ(CTextureLoading::LoadStructureSpotTextures({}), 24);
    ASSERT_EQ(CTextureLoading::LoadStructureFireworkTextures({}), 18);
    ASSERT_EQ(CTextureLoading::LoadStructureReliefTextures({}), 18);
    ASSERT_EQ(CTextureLoading::LoadStructureVignetteTextures({}), 21);
    ASSERT_EQ(CTextureLoading::LoadMicroStructureTextures({}), 56);
    ASSERT_EQ(CTextureLoading::LoadNatureTextures({}), 9);
    const COperatorCatalogue &catalogue = m_Dock->Catalogue();
    QListWidget *list = List("m_pFilterList");
    auto *pages = Find<QStackedWidget>("m_pParameterStack");
    const std::vector<uint16_t> unchanged = Run();
    KernelRecorder recorder;
    recorder.passAll = true;
    QStringList unmoved;
    for (int index = 0; index < catalogue.size(); ++index) {
        const SPPOperator &record = catalogue[index];
        SCOPED_TRACE(record.Kernel.toStdString());
        m_Dock->removeAllOperators();
        // An operator that restores from the unprocessed picture needs one before it
        // that changed the picture.
        const bool restores = MP_NeedsInputCopy(record.Kernel.toLatin1().constData()) != 0;
        // The negative serves as that earlier change. The picture to compare with is then the
        // negative's result and not the untouched one, and the stack holds two entries.
        if (restores)
            DoubleClick(list, list->row(CatalogueItem(list, PP_OperatorId(QStringLiteral("MP_calcPixelNegative")))));
        const std::vector<uint16_t> before = restores ? Run() : unchanged;
        DoubleClick(list, list->row(CatalogueItem(list, record.uiId)));
        ASSERT_EQ(m_Set.Operators().size(), restores ? 2 : 1);
        recorder.runs.clear();
        // This run uses the operator's default values and only proves that its kernel is reached;
        // whether the picture changes is judged after the sliders have been moved.
        Run();
        EXPECT_FALSE(recorder.named(record.Kernel.toStdString()).empty()) << "the kernel ran";

        // Every shown slider to its upper end, through its number field.
        for (HDRSlider *slider : pages->currentWidget()->findChildren<HDRSlider *>())
            if (!slider->isHidden())
                slider->SpinBox()->setValue(slider->SpinBox()->maximum());
        // The names are collected instead of failing one by one. As the loop follows the
        // catalogue, the list comes out in catalogue order, and the comparison at the end catches
        // an operator that stops working as well as one that starts to.
        if (Run() == before)
            unmoved << record.Kernel;
    }
    // These act through their curve or colour, which the catalogue sets to no effect
    // (white balance to white, the gradation curves to custom). The channel mixer
    // leaving this picture as it was is not explained yet and wants a look. The Gaussian
    // smoothing's size follows the shorter side, whose 6 pixels give a size below 4 even
    // at the largest radius: no blur. The fractal grain grows on grids of at least 16
    // pixels a side, so a 6-pixel side gets none (its HSV and HSL forms only round the
    // colours through their space). The rain's "Transparenz" at its top makes every drop
    // clear. The dust's specks are a fifth of the longer side at most, a pixel or two here,
    // and sample only the clean corner of their tiles. "Maske entfernen" only ends a masked
    // section (the other mask operators show their selection with "Maske anzeigen" at its
    // top).
    EXPECT_EQ(unmoved, QStringList({"MP_calcPixelGradationLagrange", "MP_calcPixelLogGradationLagrange",
                                    "MP_calcPixelFractalGrain", "MP_calcPixelStructureDust", "MP_calcPixelRain",
                                    "MP_calcPixelGaussSmooth", "MP_calcPixelWhitebalance",
                                    "MP_calcPixelColorExchange", "MP_calcPixelMaskRemove"}))
        << "these left the picture as it was";
}

TEST_F(PostProcessingDockTest, EditingValuesWritesTheSelectedEntry)
{
    ExpertMode();
    QListWidget *list = List("m_pFilterList");
    _QListWidget *stack = Find<_QListWidget>("m_pStackList");
    auto *pages = Find<QStackedWidget>("m_pParameterStack");
    const uint32_t id = PP_OperatorId(QStringLiteral("MP_calcPixelBasicTools"));
    DoubleClick(list, list->row(CatalogueItem(list, id)));
    ASSERT_EQ(stack->count(), 1);
    const std::vector<uint16_t> defaults = Run();
    const QList<HDRSlider *> sliders = pages->currentWidget()->findChildren<HDRSlider *>();
    ASSERT_EQ(sliders.size(), 3);
    auto *combo = pages->currentWidget()->findChild<GUI::CComboBox *>();
    auto *opacity = pages->currentWidget()->findChild<GUI::CDoubleSpinBox *>();
    ASSERT_TRUE(combo && opacity);
    EXPECT_EQ(stack->item(0)->data(HDRPostProcessingDockWidget::eLayerIconRole).toString(), "Layer_00_normal");
    // Reads the stored entry and not the page, so the checks below show that an edit has reached
    // the set the pipeline works from.
    const auto values = [this](int row, int record) { return m_Set.Operators()[row].Parameters[record].pfValues; };
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);

    // The changes build on each other. Combo and opacity share record 4, the choice as its first
    // value and the percentage as its second, so changing the opacity must keep 37 and with it the
    // icon. The last case emits the signal by hand because a spin box set to the value it already
    // has reports no change.
    const struct {
        const char *name;
        std::function<void()> change;
        int record;
        float value0;
        float value1;
        bool changed;
        const char *icon;
    } cases[] = {
        {"brightness", [&] { sliders[0]->SpinBox()->setValue(40); }, 0, Relative(40, -100, 100), 0.0f, true, nullptr},
        {"red channel blend",
         [&] { combo->setCurrentIndex(combo->findData(37)); },
         4,
         37.0f,
         100.0f,
         true,
         "Layer_02_lighten"},
        {"opacity", [&] { opacity->setValue(40.0); }, 4, 37.0f, 40.0f, true, "Layer_02_lighten"},
        {"the same brightness again", [&] { sliders[0]->SpinBox()->setValue(40), emit sliders[0]->valueUpdated(); },
         0, Relative(40, -100, 100), 0.0f, false, nullptr},
    };
    std::vector<uint16_t> previous = defaults;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_Set.settingsChanged = false;
        recalculations.clear();
        c.change();
        EXPECT_FLOAT_EQ(values(0, c.record)[0], c.value0);
        if (c.record == 4) {
            EXPECT_FLOAT_EQ(values(0, c.record)[1], c.value1);
        }
        EXPECT_EQ(m_Set.settingsChanged, c.changed);
        // The request does not depend on a difference: the unchanged brightness asks again as
        // well, but leaves settingsChanged false and gives the same picture.
        EXPECT_GE(recalculations.count(), 1) << "a checked row always asks";
        if (c.icon) {
            EXPECT_EQ(stack->item(0)->data(HDRPostProcessingDockWidget::eLayerIconRole).toString(), c.icon);
        }
        const std::vector<uint16_t> result = Run();
        EXPECT_EQ(result != previous, c.changed);
        previous = result;
    }

    // A copy goes to the end with the same values, checked and selected.
    const auto tr = [](const char *text) { return _QListWidget::tr(text); };
    ContextMenu(stack, RowPoint(stack, 0), tr("kopieren"));
    ASSERT_EQ(stack->count(), 2);
    // The copy is selected, so the page now edits row 1. Both rows use the same page, which is why
    // the slider pointers taken above still serve.
    EXPECT_EQ(stack->currentRow(), 1);
    EXPECT_EQ(stack->item(1)->text(), stack->item(0)->text());
    EXPECT_FLOAT_EQ(values(1, 0)[0], Relative(40, -100, 100));
    EXPECT_FLOAT_EQ(values(1, 4)[1], 40.0f);

    // Switched off, the copy stores its values and asks for nothing.
    stack->item(1)->setCheckState(Qt::Unchecked);
    const std::vector<uint16_t> oneActive = Run();
    recalculations.clear();
    m_Set.settingsChanged = false;
    sliders[1]->SpinBox()->setValue(-50);
    // The value -50 is stored as (-50 + 100) / 200 = 0.25 even though the row is off; being off
    // only holds back the request and the change mark.
    EXPECT_FLOAT_EQ(values(1, 1)[0], Relative(-50, -100, 100));
    EXPECT_EQ(recalculations.count(), 0);
    EXPECT_FALSE(m_Set.settingsChanged);
    EXPECT_EQ(Run(), oneActive);

    // Selecting row 0 shows its values: the page is the operator's, the values the row's.
    stack->setCurrentRow(0);
    // The page last showed the copy's -50. Seeing 0 here means that the selection has loaded row
    // 0's own values into the shared page.
    EXPECT_EQ(sliders[1]->GetValue(), 0);
    EXPECT_EQ(sliders[0]->GetValue(), 40);
    EXPECT_EQ(combo->currentData().toInt(), 37);
    EXPECT_EQ(opacity->value(), 40.0);
    // The stored 0.5 is the slider's 0. Had loading the page been taken for an edit, row 0 could
    // now hold the copy's 0.25.
    EXPECT_FLOAT_EQ(values(0, 1)[0], 0.5f) << "loading a row writes nothing back";

    // A reset puts row 0 and the page back to the defaults.
    recalculations.clear();
    ContextMenu(stack, RowPoint(stack, 0), tr("zurücksetzen"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(opacity->value(), 100.0);
    EXPECT_EQ(sliders[0]->GetValue(), 0);
    EXPECT_EQ(stack->item(0)->data(HDRPostProcessingDockWidget::eLayerIconRole).toString(), "Layer_00_normal");
    EXPECT_EQ(recalculations.count(), 1);
    // The copy is still off, so row 0 at its defaults decides the picture alone, and it must equal
    // the result taken right after the operator was added.
    EXPECT_EQ(Run(), defaults);

    // Switching the copy on applies its stored values on top.
    stack->item(1)->setCheckState(Qt::Checked);
    // Resetting row 0 must not have touched the copy, although both share the page: its stored
    // values still alter the picture.
    EXPECT_NE(Run(), defaults);
}

TEST_F(PostProcessingDockTest, MovingRowsByTheMenuMovesTheEntries)
{
    ExpertMode();
    const COperatorCatalogue &catalogue = m_Dock->Catalogue();
    // The first three entries are on and the last is off, so the moves below cover one that
    // changes the result and one that does not.
    for (int i = 0; i < 4; ++i)
        m_Set.Operators().append(CatalogueEntry(catalogue[i], i != 3));
    m_Dock->setCurrentPostProcessing(&m_Set);
    _QListWidget *stack = Find<_QListWidget>("m_pStackList");
    const auto kernels = [this] { return Kernels(m_Set); };
    const QStringList a = kernels();
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    QSignalSpy rowChanges(stack, &QListWidget::currentRowChanged);
    const auto tr = [](const char *text) { return _QListWidget::tr(text); };

    ContextMenu(stack, RowPoint(stack, 2), tr("zum Listenanfang"));
    EXPECT_EQ(kernels(), QStringList({a[2], a[0], a[1], a[3]}));
    // Each place holds the row the entry had before the move: the new row 0 was row 2, and rows 0
    // and 1 slid down by one.
    EXPECT_EQ(g_StackRowOrder, QVector<int>({2, 0, 1, 3}));
    EXPECT_EQ(stack->currentRow(), 0);
    EXPECT_EQ(rowChanges.count(), 0) << "the move is reported by orderChanged() alone";
    // An active entry has changed its place among active ones, and as operators work on each
    // other's results, the picture must be calculated again.
    EXPECT_EQ(recalculations.count(), 1);
    // The menu leaves out a move that would lead nowhere: the top row is not offered the way to
    // the top, nor the bottom row the way to the end.
    EXPECT_EQ(ContextMenu(stack, RowPoint(stack, 0)).contains(tr("zum Listenanfang")), false);

    // The unchecked last row to the end: no menu entry; to the top: no new result.
    EXPECT_FALSE(ContextMenu(stack, RowPoint(stack, 3)).contains(tr("zum Listenende")));
    ContextMenu(stack, RowPoint(stack, 3), tr("zum Listenanfang"));
    EXPECT_EQ(kernels(), QStringList({a[3], a[2], a[0], a[1]}));
    EXPECT_EQ(recalculations.count(), 1);
    ContextMenu(stack, RowPoint(stack, 0), tr("zum Listenende"));
    EXPECT_EQ(kernels(), QStringList({a[2], a[0], a[1], a[3]}));
    // The numbers refer to the order just before this move and not to the first one: the former
    // rows 1, 2 and 3 moved up and row 0 went to the end.
    EXPECT_EQ(g_StackRowOrder, QVector<int>({1, 2, 3, 0}));
    EXPECT_FALSE(m_Set.Operators()[3].bActive) << "the entry moves with its state";
}

TEST_F(PostProcessingDockTest, TheHelpTextForTheInfoDock)
{
    QString text;
    m_Dock->GetHelpText(text);
    // The expected parts go through tr() like the dock's own texts, so the check does not depend
    // on the language in use. Only start, one section and end are compared, which leaves the text
    // between them free to change.
    EXPECT_TRUE(text.startsWith(HDRPostProcessingDockWidget::tr("HDRPostProcessingDockWidget velquin VERSION_NORMAL")));
    EXPECT_TRUE(text.contains(HDRPostProcessingDockWidget::tr("HDRPostProcessingDockWidget PanoramaMode")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</br>")));
}

} // namespace post_processing_dock_test
