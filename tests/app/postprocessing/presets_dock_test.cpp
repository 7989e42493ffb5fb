// The presets dock on presets the test writes: category buttons and their counts, the
// search line and the search tags, favourites, the boxes' buttons, the pictures rendered
// in the background, and the dock's part of a project.

#include "presets_test_support.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "hdr/exposure_label.h"
#include "model/exposure_series.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstring>

namespace presets_dock_test {

using qm_test::PresetsDockFixture;
using qm_test::SPresetRecipe;

// The four presets are written as system files 1 to 4 and an empty file as number 5. Opened
// without user presets, the dock therefore has five boxes: 0 Hafen, 1 Wald, 2 Turm, 3 Gesicht, 4
// the empty file. The tests below rely on these indices, where the box index is the file number
// minus one.
class PresetsDock : public PresetsDockFixture
{
protected:
    void SetUp() override
    {
        PresetsDockFixture::SetUp();
        // A recipe holds name, category, tags and the value of the first operator's first
        // parameter. The values differ so that a test can tell by the number which file a box was
        // loaded from.
        WriteSystemPresets({{QStringLiteral("Hafen"), QStringLiteral("natural"), QStringLiteral("Nacht, Wasser"), 0.6f},
                            {QStringLiteral("Wald"), QStringLiteral("natural"), QStringLiteral("Nacht"), 0.7f},
                            {QStringLiteral("Turm"), QStringLiteral("architecture"), QStringLiteral("Beton"), 0.4f},
                            {QStringLiteral("Gesicht"), QStringLiteral("portrait"), QString(), 0.55f}});
        // A file that is no preset: listed, never shown or counted.
        QFile broken(SystemPath(5));
        // Opening for writing is enough to create the file. It stays empty, so there is nothing in
        // it to load.
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    }

    // The index is the dock's own button number: 0 shows all presets, 1 the user's, 2 natural, 5
    // architecture, 6 portrait, 14 the favourites. Needs an open dock, as do the two getters
    // below.
    _QPushButton *Button(int index) const { return m_Dock->filterButton(index); }
    GUI::CLineEdit *SearchLine() const
    {
        return m_Dock->findChild<GUI::CLineEdit *>(QStringLiteral("presetSearchLineEdit"));
    }
    // Found by object name, so renaming the widget in the dock makes this return null and the
    // tests using it crash.
    GUI::CComboBox *TagCombo() const
    {
        return m_Dock->findChild<GUI::CComboBox *>(QStringLiteral("presetSearchTagComboBox"));
    }
};

TEST_F(PresetsDock, ListsEveryPresetFileInNameOrderWithItsStartupLines)
{
    // The user preset has file number 1 but still comes last: five system files fill boxes 0 to 4,
    // so it lands in box 5.
    WritePreset(UserPath(1), {QStringLiteral("Eigener"), QStringLiteral("user"), QString()});
    HDRPresetsDockWidget &dock = Open();
    ASSERT_EQ(dock.boxCount(), 6);
    EXPECT_EQ(dock.boxAt(5)->postProcessing->GetFilePath(), UserPath(1));
    // Box 4 belongs to the empty file. It keeps its place in the list and is marked as failed, so
    // the indices after it do not shift.
    EXPECT_TRUE(dock.boxAt(4)->isLoadFailed);
    EXPECT_FALSE(dock.boxAt(0)->isEditable);
    EXPECT_TRUE(dock.boxAt(5)->isEditable && dock.boxAt(5)->isUserPreset);
    EXPECT_EQ(g_pPresetsDockWidget, &dock);
    // Just the fixed end of a line is compared, because the measured time in front of it differs
    // from run to run.
    for (const char *step : {" ms - System getPresetsFromFolder\n", " ms - System CreatePresetGroupBoxes\n",
                             " ms - User CreatePresetGroupBoxes\n", " ms - ActivateFirstPresetInCategory\n"})
        EXPECT_TRUE(m_sStartupLines.contains(QLatin1String(step))) << step;
    // Every box takes the first box's size.
    QTest::mouseClick(dock.filterButton(0), Qt::LeftButton);
    for (int i = 1; i < dock.boxCount(); ++i)
        EXPECT_EQ(dock.boxAt(i)->size(), dock.boxAt(0)->size());
}

TEST_F(PresetsDock, CategoryButtonsCountTheLoadablePresetsOfTheirCategory)
{
    Open();
    // Covers a button with presets, one without, and the two special views. "Alle" says 4 and not
    // 5 because the empty file is left out, and a button with nothing to show is disabled and
    // carries its bare name without a count.
    const struct {
        int button;
        bool enabled;
        const char *text;
    } cases[] = {
        {0, true, "Alle: 4"},        {1, false, "Benutzer"},   {2, true, "Natürlich: 2"}, {3, false, "Surreal"},
        {5, true, "Architektur: 1"}, {6, true, "Portrait: 1"}, {14, false, "Favouriten"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(Button(c.button)->isEnabled(), c.enabled);
        EXPECT_EQ(Button(c.button)->text(), QString::fromUtf8(c.text));
    }

    // The signal is overloaded, so the spy needs the exact signature. It must exist before the
    // click, as it records nothing that was emitted earlier.
    QSignalSpy applied(m_Dock.get(),
                       qOverload<CPostProcessing *, HDRPresetGroupBox *>(&HDRPresetsDockWidget::updatePostProcessing));
    QTest::mouseClick(Button(2), Qt::LeftButton);
    EXPECT_EQ(VisibleNames(), QStringList({QStringLiteral("Hafen"), QStringLiteral("Wald")}));
    EXPECT_TRUE(Button(2)->isChecked());
    EXPECT_FALSE(Button(0)->isChecked());
    // Nothing was selected: the category's first preset is chosen and applied.
    EXPECT_TRUE(BoxNamed(QStringLiteral("Hafen"))->isHighlighted());
    // This has to be an ASSERT: the next line reads the first recorded call, which does not exist
    // if the list is empty.
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].value<CPostProcessing *>(), BoxNamed(QStringLiteral("Hafen"))->postProcessing);
}

TEST_F(PresetsDock, SearchFindsPresetsByNameCategoryOrTagAndPicksTheTagEntry)
{
    Open();
    // Whole tags first, then their words, each once, in the order of the presets.
    QStringList entries;
    // The combo box starts with two fixed entries, which mid(2) skips below. The tags follow: 2
    // "Nacht, Wasser", 3 "Nacht", 4 "Wasser", 5 "Beton". Wald's tag "Nacht" adds no entry because
    // Hafen's words have already supplied it.
    for (int i = 0; i < TagCombo()->count(); ++i)
        entries << TagCombo()->itemText(i);
    EXPECT_EQ(entries.mid(2), QStringList({QStringLiteral("Nacht, Wasser"), QStringLiteral("Nacht"),
                                           QStringLiteral("Wasser"), QStringLiteral("Beton")}));

    // Finding presets ignores case and accepts parts of words, while the combo box wants the exact
    // entry. "Nacht" gives entry 3, but "nacht" finds the same two presets and gives entry 0, the
    // one for free text. "ass" finds Hafen through "Wasser". An empty line gives entry 1.
    // "architecture" shows that the category is searched by its key in the file, not by the
    // button's German text.
    const struct {
        const char *text;
        QStringList visible;
        int comboIndex;
    } cases[] = {
        {"", {"Hafen", "Wald", "Turm", "Gesicht"}, 1},
        {"Nacht", {"Hafen", "Wald"}, 3},
        {"nacht", {"Hafen", "Wald"}, 0},
        {"ass", {"Hafen"}, 0},
        {"TURM", {"Turm"}, 0},
        {"architecture", {"Turm"}, 0},
        {"Nacht, Wasser", {"Hafen"}, 2},
        {"Zebra", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one dock, so each text replaces the one before it and the empty result
        // of "Zebra" is left behind at the end.
        SearchLine()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(VisibleNames(), c.visible);
        EXPECT_EQ(TagCombo()->currentIndex(), c.comboIndex);
    }
    // Choosing a tag entry puts it into the search line; the fixed entries empty it.
    TagCombo()->setCurrentIndex(5);
    EXPECT_EQ(SearchLine()->text(), QStringLiteral("Beton"));
    EXPECT_EQ(VisibleNames(), QStringList({QStringLiteral("Turm")}));
    TagCombo()->setCurrentIndex(1);
    EXPECT_TRUE(SearchLine()->text().isEmpty());
}

TEST_F(PresetsDock, SearchingLeavesTheCategoryAndKeepsTheSelection)
{
    Open();
    QTest::mouseClick(Button(2), Qt::LeftButton);
    // The category click has already selected Hafen as the first preset. This second click moves
    // the selection to Wald, so the checks after the search cannot pass merely because of the
    // automatic choice.
    QTest::mouseClick(BoxNamed(QStringLiteral("Wald"))->previewLabel, Qt::LeftButton);
    ASSERT_TRUE(BoxNamed(QStringLiteral("Wald"))->isHighlighted());
    ASSERT_FALSE(BoxNamed(QStringLiteral("Hafen"))->isHighlighted());

    // Typed key by key, so the search runs through "B" and "Be" before "Bet" leaves the one preset
    // tagged "Beton".
    QTest::keyClicks(SearchLine(), QStringLiteral("Bet"));
    EXPECT_TRUE(Button(0)->isChecked());
    EXPECT_FALSE(Button(2)->isChecked());
    EXPECT_EQ(VisibleNames(), QStringList({QStringLiteral("Turm")}));
    // Wald is hidden by the search at this point and still holds the selection. Selection and
    // visibility are separate states.
    EXPECT_TRUE(BoxNamed(QStringLiteral("Wald"))->isHighlighted());

    // A category drops the search.
    QTest::mouseClick(Button(2), Qt::LeftButton);
    EXPECT_TRUE(SearchLine()->text().isEmpty());
    EXPECT_EQ(VisibleNames(), QStringList({QStringLiteral("Hafen"), QStringLiteral("Wald")}));
}

TEST_F(PresetsDock, FavouritesAreOneLinePerPathAndHaveTheirOwnView)
{
    Open();
    HDRPresetGroupBox *wald = BoxNamed(QStringLiteral("Wald"));
    QTest::mouseClick(wald->favouriteButton, Qt::LeftButton);
    // Reads the file afresh at each call. Text mode turns platform line ends into '\n', so the
    // comparisons below hold everywhere. A missing file gives an empty string just like an empty
    // one, so the last check accepts both.
    const auto favourites = [] {
        QFile file(HDRPresetGroupBox::FavouritesFilePath());
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString path = wald->postProcessing->GetFilePath();
    EXPECT_EQ(favourites(), path + QLatin1Char('\n'));
    EXPECT_TRUE(Button(14)->isEnabled());
    EXPECT_EQ(Button(14)->text(), QStringLiteral("Favouriten: 1"));

    // Paths compare without regard to case: no second line, and still a favourite.
    EXPECT_TRUE(HDRPresetGroupBox::setFavourite(true, path.toUpper()));
    // The upper-case path was accepted, yet the line keeps the spelling it was first written with.
    EXPECT_EQ(favourites(), path + QLatin1Char('\n'));
    EXPECT_TRUE(HDRPresetGroupBox::isFavourite(path.toLower()));

    QTest::mouseClick(Button(14), Qt::LeftButton);
    // Wald is the one box shown here, so removing its mark below empties the view while it is
    // open.
    EXPECT_EQ(VisibleNames(), QStringList({QStringLiteral("Wald")}));
    // Its last favourite gone, the view shows all presets.
    QTest::mouseClick(wald->favouriteButton, Qt::LeftButton);
    EXPECT_TRUE(favourites().isEmpty());
    // An empty favourites view would be a dead end, since its own button becomes disabled. The
    // dock therefore goes back to button 0.
    EXPECT_TRUE(Button(0)->isChecked());
    EXPECT_FALSE(Button(14)->isEnabled());
    EXPECT_EQ(VisibleNames().size(), 4);
}

TEST_F(PresetsDock, BoxesOfferTheirButtonsByKindOfPreset)
{
    const QString addonFolder = m_sUserFolder + QStringLiteral("Addons/settings/");
    QDir().mkpath(addonFolder);
    WritePreset(UserPath(0), {QStringLiteral("Eigener"), QStringLiteral("user"), QString()});
    HDRPresetsDockWidget &dock = Open();
    // The add-on box stands alone, outside the dock, so the dock's last box is still the user
    // preset. Its file must be written before setPresetFile is called.
    HDRPresetGroupBox addonBox(nullptr, true);
    WritePreset(addonFolder + QStringLiteral("packpp_va_001.ini"), {QStringLiteral("Addon"), QStringLiteral("fx"), {}});
    addonBox.setPresetFile(addonFolder + QStringLiteral("packpp_va_001.ini"));

    HDRPresetGroupBox *system = dock.boxAt(0);
    HDRPresetGroupBox *user = dock.boxAt(dock.boxCount() - 1);
    EXPECT_EQ(system->saveButton, nullptr);
    EXPECT_EQ(system->deleteButton, nullptr);
    // System and add-on presets offer the same buttons. isHidden is used rather than isVisible
    // because the add-on box is not shown on screen, and children of an unshown parent are not
    // visible even when nobody hid them.
    for (HDRPresetGroupBox *box : {system, &addonBox}) {
        EXPECT_FALSE(box->favouriteButton->isHidden());
        EXPECT_FALSE(box->copyButton->isHidden());
        EXPECT_FALSE(box->resetButton->isHidden());
        // A button that is not offered may be either missing or hidden. The system box has null
        // for save and delete, hence the null check before isHidden.
        for (QPushButton *button : {box->saveButton, box->renameButton, box->deleteButton, box->searchTagButton})
            EXPECT_TRUE(!button || button->isHidden());
    }
    for (QPushButton *button : {user->saveButton, user->renameButton, user->deleteButton, user->searchTagButton})
        EXPECT_FALSE(button->isHidden());
    // A freshly loaded preset equals its file, so there is nothing to reset yet.
    EXPECT_FALSE(user->resetButton->isEnabled());
    EXPECT_EQ(user->title(), QStringLiteral("user Eigener"));
}

TEST_F(PresetsDock, PictureSizeFollowsTheScreenClass)
{
    // The widths lie on both sides of each limit: 2559 still gets the small picture and 2560 the
    // middle one, 3839 the middle one and 3840 the large one. The copy button grows in the largest
    // class alone, and the search tag button stays at 18 x 18 throughout.
    const struct {
        int screenWidth;
        QSize picture;
        int buttonHeight;
    } cases[] = {{2559, {270, 205}, 18}, {2560, {350, 265}, 18}, {3839, {350, 265}, 18}, {3840, {460, 347}, 26}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screenWidth);
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        // Built after the engine has its new width, and new for each case, because the sizes are
        // checked straight after construction.
        HDRPresetGroupBox box(nullptr, true);
        EXPECT_EQ(box.previewLabel->size(), c.picture);
        EXPECT_EQ(box.copyButton->maximumSize(), QSize(18, c.buttonHeight));
        EXPECT_EQ(box.searchTagButton->maximumSize(), QSize(18, 18));
    }
    // Back to the class below 2560, whose 270 x 205 pictures the preview tests count on.
    qm_test::StartEngineWithScreenWidth(1920);
}

TEST_F(PresetsDock, ResetAsksFirstAndBringsBackTheFile)
{
    HDRPresetsDockWidget &dock = Open();
    HDRPresetGroupBox *box = dock.boxAt(0);
    // Changes the preset in memory; the file still holds 0.6, which is what a reset has to bring
    // back.
    box->postProcessing->Operators()[0].Parameters[0].pfValues[0] = 0.9f;
    // Writing the parameter directly bypasses the dock's controls, so the button is enabled by
    // hand. A click on a disabled button would do nothing.
    box->setResetEnabled(true);
    {
        // Set up before the click, because a modal dialog keeps the click from returning until it
        // is answered. The handler looks for the button by its translated text and declines.
        const auto answer = qm_test::WhenModalShows([](QWidget *modal) {
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                if (button->text() == HDRPresetGroupBox::tr("Nein"))
                    button->click();
        });
        QTest::mouseClick(box->resetButton, Qt::LeftButton);
    }
    // After "Nein" the changed value must still be there.
    EXPECT_FLOAT_EQ(box->postProcessing->Operators()[0].Parameters[0].pfValues[0], 0.9f);
    // Without safety questions it acts at once, selects the preset and asks for its run.
    m_Options.options.securityQueries = false;
    QSignalSpy applied(&dock,
                       qOverload<CPostProcessing *, HDRPresetGroupBox *>(&HDRPresetsDockWidget::updatePostProcessing));
    QTest::mouseClick(box->resetButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(box->postProcessing->Operators()[0].Parameters[0].pfValues[0], 0.6f);
    EXPECT_FALSE(box->resetButton->isEnabled());
    EXPECT_TRUE(box->isHighlighted());
    EXPECT_TRUE(box->postProcessing->recalcRequested);
    EXPECT_EQ(applied.size(), 1);
}

// ---- Pictures

class PresetPreviews : public PresetsDock
{
protected:
    // Adds an exposure series with a known preview image, which the presets are rendered from.
    void SetUp() override
    {
        PresetsDock::SetUp();
        m_Series = std::make_unique<CExposureSeries>();
        m_Series->m_iWidth = 1280;
        m_Series->m_iHeight = 800;
        m_Series->m_iWidthPrev = 640;
        m_Series->m_iHeightPrev = 400;
        // The sizes must be set first, as the buffers are allocated from them.
        ASSERT_TRUE(m_Series->Allocate());
        const std::vector<uint16_t> pattern = qm_test::gradientImage(640, 400);
        // The pattern has 16-bit values, so the byte count is twice the number of elements.
        std::memcpy(m_Series->m_pImagePrev, pattern.data(), pattern.size() * 2);
        // The global pointer merely borrows the series; m_Series owns it and has to outlive any
        // rendering that uses it.
        g_pCurrentExposureSeries = m_Series.get();
    }
    void TearDown() override
    {
        // The previews stop first, since a rendering still running would use the kernel runner and
        // the series that are taken away next. The dock is null if a test ended before opening it.
        if (m_Dock)
            m_Dock->stopPreviews();
        PP_SetKernelRunner(nullptr);
        PresetsDock::TearDown();
        m_Series.reset();
        g_pCurrentExposureSeries = nullptr;
        CPostProcessing::ReleaseResultBuffers();
    }
    // Counts the box of the empty file too, so that box needs a picture as well before this
    // returns true.
    bool AllPicturesShown() const
    {
        for (int i = 0; i < m_Dock->boxCount(); ++i)
            if (m_Dock->boxAt(i)->previewLabel->pixmap().isNull())
                return false;
        return true;
    }
    std::unique_ptr<CExposureSeries> m_Series;
};

TEST_F(PresetPreviews, BackgroundPicturesEqualThePresetsRenderedInPlace)
{
    HDRPresetsDockWidget &dock = Open();
    dock.restartPreviews(true);
    // Waits while running the event loop, so that pictures finished in the background can reach
    // their labels. A plain sleep would block the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(AllPicturesShown(), 20000);
    EXPECT_EQ(dock.pendingPreviews(), 0);
    // The engine is the caller's again once the previews are stopped.
    dock.stopPreviews();
    for (int i = 0; i < dock.boxCount(); ++i) {
        SCOPED_TRACE(i);
        HDRPresetGroupBox *box = dock.boxAt(i);
        // Copied before createPreview puts its own picture into the same label.
        const QImage background = box->previewLabel->pixmap().toImage();
        box->createPreview();
        const QImage inPlace = box->previewLabel->pixmap().toImage();
        // The width is the limit: 400 * 270 / 640 = 168.75, cut to 168. Filling the height of 205
        // would need a width of 328.
        EXPECT_EQ(background.size(), QSize(270, 168)); // 640 x 400 fitted into 270 x 205
        EXPECT_EQ(background, inPlace);
    }
    // Different presets, different pictures.
    EXPECT_NE(dock.boxAt(0)->previewLabel->pixmap().toImage(), dock.boxAt(1)->previewLabel->pixmap().toImage());
}

// Both values are shared between the test's thread and the preview worker, hence atomic.
std::atomic<bool> g_GateOpen{true};
std::atomic<int> g_WorkerRuns{0};

// Holds every run on the preview worker until the gate opens.
int GatedRunner(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination, int sourceBytes,
                int destinationBytes, MP_Params *params, int step, float offset, float scale, bool upload,
                bool readBack)
{
    // Runs on the main thread pass straight through. Holding them would hang the test, because
    // that same thread opens the gate.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // Counted before the wait, so the test can see that a run has arrived while it is still
        // held.
        ++g_WorkerRuns;
        while (!g_GateOpen)
            QThread::msleep(1);
    }
    return PP_DefaultKernelRunner(kernelName, width, height, source, destination, sourceBytes, destinationBytes, params,
                                  step, offset, scale, upload, readBack);
}

TEST_F(PresetPreviews, TheDockAnswersWhilePicturesArePending)
{
    HDRPresetsDockWidget &dock = Open();
    // The gate closes and the counter is cleared before the runner is installed and the previews
    // restart. Otherwise an early run could slip through or be lost from the count.
    g_GateOpen = false;
    g_WorkerRuns = 0;
    PP_SetKernelRunner(&GatedRunner);
    dock.restartPreviews(true);
    // From here on a run is known to be stuck on the worker, so the checks that follow do not
    // depend on how fast the machine renders.
    QTRY_VERIFY_WITH_TIMEOUT(g_WorkerRuns > 0, 5000);
    ASSERT_GT(dock.pendingPreviews(), 0);

    // A rendering is held on the worker; the window goes on with its events.
    bool timerFired = false;
    // A zero timer fires when the event loop gets its turn, so it shows that the window's thread
    // is not waiting for the worker.
    QTimer::singleShot(0, [&timerFired] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    QTest::mouseClick(dock.filterButton(5), Qt::LeftButton);
    EXPECT_EQ(VisibleNames(), QStringList({QStringLiteral("Turm")}));
    // Still pending after the click, so the dock answered during the rendering and not after it.
    EXPECT_GT(dock.pendingPreviews(), 0);

    // Without this the held run would not return and the wait below would time out.
    g_GateOpen = true;
    QTRY_VERIFY_WITH_TIMEOUT(AllPicturesShown(), 20000);
    EXPECT_EQ(dock.pendingPreviews(), 0);
}

TEST_F(PresetPreviews, StoppedPreviewsRenderNothingUntilTheyGoOn)
{
    HDRPresetsDockWidget &dock = Open();
    dock.restartPreviews(true);
    dock.stopPreviews();
    EXPECT_EQ(dock.pendingPreviews(), 0);
    // Gives a late picture time to arrive, as the wait also handles events.
    QTest::qWait(100);
    int shown = 0;
    for (int i = 0; i < dock.boxCount(); ++i)
        shown += dock.boxAt(i)->previewLabel->pixmap().isNull() ? 0 : 1;
    // A few pictures may have been finished before the stop took effect, so fewer than the full
    // number is asked for, not zero.
    EXPECT_LT(shown, dock.boxCount());
    // What the stop dropped is rendered when the previews go on.
    dock.resumePreviews();
    QTRY_VERIFY_WITH_TIMEOUT(AllPicturesShown(), 20000);
}

TEST_F(PresetPreviews, GlobalSettingsReachEveryPreset)
{
    HDRPresetsDockWidget &dock = Open();
    dock.setFilterValues(0.25f, 0.75f);
    dock.setFilmType(3);
    // The loop includes the box of the empty file: the settings go to it even though it failed to
    // load.
    for (int i = 0; i < dock.boxCount(); ++i) {
        EXPECT_FLOAT_EQ(dock.boxAt(i)->postProcessing->GetFilterHue(), 0.25f);
        EXPECT_FLOAT_EQ(dock.boxAt(i)->postProcessing->GetFilterStrength(), 0.75f);
        EXPECT_EQ(dock.boxAt(i)->postProcessing->GetFilmType(), 3);
    }
}

// ---- Project state

TEST_F(PresetsDock, ProjectKeepsSelectionFiltersAndUnsavedChanges)
{
    // The last argument is the time stamp by which the project's copy is matched to this preset
    // further down.
    WritePreset(UserPath(4), {QStringLiteral("Eigener"), QStringLiteral("user"), QString()}, 1800000000);
    QTemporaryDir data;
    // A copy left from an earlier save is gone after the next one.
    WritePreset(data.filePath(QStringLiteral("velquinpp_v2_003.ini")), {QStringLiteral("Turm"), {}, {}, 0.1f});
    // Neither leftover belongs to a changed preset: number 3 is Turm, which this test leaves
    // alone, and the other is an add-on copy. Both hold 0.1, a value that would give them away if
    // they were loaded.
    WritePreset(data.filePath(QStringLiteral("packpp_va_009.ini")), {QStringLiteral("Addon"), {}, {}, 0.1f});
    {
        HDRPresetsDockWidget &dock = Open();
        HDRPresetGroupBox *wald = dock.boxAt(1);
        HDRPresetGroupBox *own = dock.boxAt(5);
        // Two presets are changed, one system and one user, and neither is saved to its own file.
        // After reopening, 0.95 and 0.15 can therefore come from the project's copies alone.
        wald->postProcessing->Operators()[0].Parameters[0].pfValues[0] = 0.95f;
        wald->setResetEnabled(true);
        own->postProcessing->Operators()[0].Parameters[0].pfValues[0] = 0.15f;
        own->setResetEnabled(true);
        QTest::mouseClick(dock.filterButton(2), Qt::LeftButton);
        // Clicked after the category, whose button first selects Hafen. In the other order the
        // test would not show which click decided the selection.
        QTest::mouseClick(wald->previewLabel, Qt::LeftButton);
        QSettings project(data.filePath(QStringLiteral("p.quillmereProject")), QSettings::IniFormat);
        dock.SaveProject(&project, data.path());
        // Writes the settings to disk, where the second half of the test reads them with a new
        // object.
        project.sync();
        EXPECT_EQ(project.value(QStringLiteral("PresetsDock/Selected")).toInt(), 1);
        EXPECT_TRUE(project.value(QStringLiteral("Filter/Button2")).toBool());
        EXPECT_FALSE(project.value(QStringLiteral("Filter/Button0")).toBool());
        // A copy keeps the file name of its preset: box 1 is system file 2, and the user preset is
        // file 4. The unchanged presets get no copy.
        EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("velquinpp_*.ini")}),
                  QStringList({QStringLiteral("velquinpp_v2_002.ini"), QStringLiteral("velquinpp_vu_000004.ini")}));
        EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("packpp_va_009.ini"))));
        // Destroys the first dock, so what follows starts from fresh boxes. The references and
        // pointers taken in this block are dead from here on.
        m_Dock.reset();
    }
    // The user preset's copy finds its box by time stamp under any file name.
    QFile::rename(data.filePath(QStringLiteral("velquinpp_vu_000004.ini")),
                  data.filePath(QStringLiteral("velquinpp_vu_000077.ini")));

    HDRPresetsDockWidget &dock = Open();
    QSettings project(data.filePath(QStringLiteral("p.quillmereProject")), QSettings::IniFormat);
    dock.LoadProject(&project, data.path());
    HDRPresetGroupBox *wald = dock.boxAt(1);
    EXPECT_FLOAT_EQ(wald->postProcessing->Operators()[0].Parameters[0].pfValues[0], 0.95f);
    // The values come from the copy, but the preset still points to its own file and not into the
    // project folder.
    EXPECT_EQ(wald->postProcessing->GetFilePath(), SystemPath(2));
    EXPECT_TRUE(wald->resetButton->isEnabled());
    EXPECT_FLOAT_EQ(dock.boxAt(5)->postProcessing->Operators()[0].Parameters[0].pfValues[0], 0.15f);
    EXPECT_TRUE(dock.boxAt(5)->saveButton->isEnabled());
    // Turm has its file's 0.4, not the 0.1 of the leftover copy.
    EXPECT_FLOAT_EQ(dock.boxAt(2)->postProcessing->Operators()[0].Parameters[0].pfValues[0], 0.4f);
    // The saved selection is run on loading; Hafen, the first preset, is not run in its place.
    EXPECT_TRUE(wald->isCalculated);
    EXPECT_FALSE(dock.boxAt(0)->isCalculated);
    EXPECT_TRUE(dock.filterButton(2)->isChecked());
    EXPECT_EQ(VisibleNames(), QStringList({QStringLiteral("Hafen"), QStringLiteral("Wald")}));
}

TEST_F(PresetsDock, ProjectWithoutKeysAppliesTheFirstPresetAndTheUserViewWithoutUserPresetsShowsAll)
{
    HDRPresetsDockWidget &dock = Open();
    QTemporaryDir data;
    QSettings project(data.filePath(QStringLiteral("p.quillmereProject")), QSettings::IniFormat);
    // The one key in the project asks for the user view, while the selection is absent and no user
    // preset exists. Both fall back: to the first preset and to the view of all presets.
    project.setValue(QStringLiteral("Filter/Button1"), true);
    dock.LoadProject(&project, data.path());
    EXPECT_TRUE(dock.boxAt(0)->isCalculated);
    EXPECT_TRUE(dock.filterButton(0)->isChecked());
    EXPECT_FALSE(dock.filterButton(1)->isChecked());
    // Four and not five, since the empty file stays hidden in this view too.
    EXPECT_EQ(VisibleNames().size(), 4);
}

} // namespace presets_dock_test
