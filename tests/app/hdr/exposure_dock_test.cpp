// The exposure dock and its control box on a parent that stands in for the main window:
// how a series fills the box, what each control reports, the refusals for the only
// active exposure, the thumbnails' highlights, the mask hand-over, the weight presets and
// the project key.

#include "hdr/exposure_dock.h"
#include "hdr/exposure_group_box.h"
#include "hdr/exposure_label.h"

#include "hdr_docks_support.h"

#include "app/foundation/modal_helpers.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"

#include "core/engine_buffers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace exposure_dock_test {

using qm_test::GreySeries;

// Drives one dock and its control box against grey series built in memory and a host that logs its
// calls as strings. A test hands a series to Show, which keeps ownership and gives the dock the
// pointer, then works the child controls found by object name. Results are read from the widgets,
// the dock's signals and the host's log, which Take returns and empties. The box holds a pointer
// to an exposure of the series, so TearDown deletes the dock before the series. Preview mode and
// the transfer buffer outlive a test, so TearDown also puts the mode back and releases the buffer.
class ExposureDock : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        // Set before the dock is built, so that construction and the first refresh already run in
        // full-size mode. TearDown switches it back to true.
        CProgramState::Instance()->m_bPreviewMode = false;
        testing::internal::CaptureStdout(); // the dock's timing lines
        m_pDock = new HDRExposureDockWidget(QStringLiteral("Belichtungsreihe"), &m_Host);
        testing::internal::GetCapturedStdout();
        m_pBox = m_pDock->GroupBox();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        // Deleted by hand while m_Host, its parent, still exists, which also takes it off the
        // parent's list of children. The box inside goes with it, so m_pBox is not deleted
        // separately.
        delete m_pDock;
        testing::internal::GetCapturedStdout();
        m_pSeries.reset();
        CProgramState::Instance()->m_bPreviewMode = true;
        MP_UI_ReleaseTransferBuffer();
    }

    void Show(CExposureSeries *series)
    {
        // The fixture owns the series from here on. A series shown earlier is destroyed at this
        // point, before the dock is told about the new one.
        m_pSeries.reset(series);
        m_pDock->RefreshFromSeries(series, false);
    }
    // T and the object name must both match, otherwise findChild returns null.
    template <typename T> T *Find(const char *name) const { return m_pDock->findChild<T *>(QLatin1String(name)); }
    // Looks up the current order, so after SwapExposures the same index gives another exposure.
    // Keep the pointer where one exposure has to be followed.
    CExposure *At(int n) const { return m_pSeries->m_Exposures[n]; }

    qm_test::FakeDockHost m_Host;
    HDRExposureDockWidget *m_pDock = nullptr;
    HDRExposureGroupBox *m_pBox = nullptr;
    std::unique_ptr<CExposureSeries> m_pSeries;
};

TEST_F(ExposureDock, ASeriesFillsTheBoxWithItsFirstExposure)
{
    Show(GreySeries({0.2f, 0.5f, 0.8f}, 0));
    EXPECT_FALSE(m_pBox->isHidden());
    EXPECT_TRUE(m_pBox->isCheckable());
    EXPECT_TRUE(m_pBox->isChecked());
    EXPECT_EQ(m_pBox->title(), QStringLiteral("e0.tif"));
    EXPECT_EQ(m_pBox->Exposure(), At(0));
    EXPECT_EQ(m_pDock->PlainTitle(), QStringLiteral("Belichtungsreihe mit 3 Bild(ern)"));
    EXPECT_FALSE(Find<QLabel>("m_pMasterLabel")->isHidden()) << "the master is marked";
    EXPECT_TRUE(Find<GUI::CPushButton>("m_pDeleteButton")->isHidden()) << "the master cannot be removed";
    EXPECT_FALSE(Find<HDRExposureLabel>("m_pColourLabel")->pixmap().isNull());
    // The weight is a fraction in the model and a percentage on the slider: the starting weight
    // 0.5 shows as 50.
    EXPECT_EQ(Find<HDRSlider>("m_pGlobalWeightSlider")->GetValue(), 50);
    EXPECT_EQ(Find<HDRSlider>("m_pExposureValueSlider")->GetValue(), 0);

    // Thumbnails only: title and check state stay as they were.
    At(0)->m_strFileName = QStringLiteral("renamed.tif");
    // The model now differs from the box in both name and active flag, so a refresh that touched
    // more than the thumbnails would show in the two checks below.
    At(0)->m_bActive = false;
    m_pDock->RefreshFromSeries(m_pSeries.get(), true);
    EXPECT_EQ(m_pBox->title(), QStringLiteral("e0.tif"));
    EXPECT_TRUE(m_pBox->isChecked());

    // Another first exposure that is not the master: delete button shown, no marker.
    m_pSeries->SwapExposures(0, 1);
    // The master e0 has moved to index 1 and e1 is first. The box follows the first position, not
    // the master.
    m_pDock->RefreshFromSeries(m_pSeries.get(), false);
    EXPECT_EQ(m_pBox->title(), QStringLiteral("e1.tif"));
    EXPECT_TRUE(Find<QLabel>("m_pMasterLabel")->isHidden());
    EXPECT_FALSE(Find<GUI::CPushButton>("m_pDeleteButton")->isHidden());

    // A null series is a valid state: the box is hidden, disabled and lets go of its exposure, and
    // the title loses its image count.
    m_pDock->RefreshFromSeries(nullptr, false);
    EXPECT_TRUE(m_pBox->isHidden());
    EXPECT_FALSE(m_pBox->isEnabled());
    EXPECT_TRUE(m_pBox->title().isEmpty());
    EXPECT_EQ(m_pBox->Exposure(), nullptr);
    EXPECT_EQ(m_pDock->PlainTitle(), QStringLiteral("Belichtungsreihe"));
}

TEST_F(ExposureDock, ControlsReportTheirChangeWithTheExposure)
{
    // The master is index 1, so the box shows an exposure that may be deleted.
    Show(GreySeries({0.2f, 0.5f, 0.8f}, 1));
    // Each request as "name exposure-index value".
    QStringList requests;
    // Turns the reported pointer into its position, so a request for the wrong exposure shows up
    // in the text.
    const auto index = [this](CExposure *e) { return m_pSeries->m_Exposures.indexOf(e); };
    QObject::connect(m_pDock, &HDRExposureDockWidget::globalWeightChanged, m_pDock, [&](CExposure *e, float w) {
        requests << QStringLiteral("weight %1 %2").arg(index(e)).arg(w, 0, 'g', 4);
    });
    QObject::connect(m_pDock, &HDRExposureDockWidget::synExposureValueChanged, m_pDock, [&](CExposure *e, float v) {
        requests << QStringLiteral("value %1 %2").arg(index(e)).arg(v, 0, 'g', 4);
    });
    QObject::connect(m_pDock, &HDRExposureDockWidget::activateExposure, m_pDock,
                     [&](CExposure *e, bool on) { requests << QStringLiteral("active %1 %2").arg(index(e)).arg(on); });
    QObject::connect(m_pDock, &HDRExposureDockWidget::deleteExposure, m_pDock,
                     [&](CExposure *e) { requests << QStringLiteral("delete %1").arg(index(e)); });

    // The fields take whole numbers while the signals carry fractions: 37 is reported as 0.37, and
    // -50 on the other slider as 0.25.
    Find<HDRSlider>("m_pGlobalWeightSlider")->SpinBox()->setValue(37); // typed into the number field
    Find<HDRSlider>("m_pExposureValueSlider")->SpinBox()->setValue(-50);
    EXPECT_EQ(requests, (QStringList{"weight 0 0.37", "value 0 0.25"}));
    EXPECT_TRUE(At(0)->m_fGlobalWeight == 0.5f) << "the box changes nothing itself";

    // The title check box: the exposure off, and its controls with it.
    requests.clear();
    // Space toggles a checkable QGroupBox as a click on its check box would, without depending on
    // where the style draws it. Unchecking makes Qt disable the children, which the two isEnabled
    // checks rely on.
    QTest::keyClick(m_pBox, Qt::Key_Space);
    EXPECT_EQ(requests, QStringList{QStringLiteral("active 0 0")});
    EXPECT_FALSE(Find<GUI::CPushButton>("m_pDeleteButton")->isEnabled());
    EXPECT_FALSE(Find<HDRSlider>("m_pGlobalWeightSlider")->isEnabled());

    requests.clear();
    QTest::keyClick(m_pBox, Qt::Key_Space);
    Find<GUI::CPushButton>("m_pDeleteButton")->click();
    EXPECT_EQ(requests, (QStringList{"active 0 1", "delete 0"}));
    // The log has not been emptied since the fixture was built, so this is one refresh for all the
    // steps above. Counting the entry leaves room for other calls in the log.
    EXPECT_EQ(m_Host.Take().count(QStringLiteral("RefreshExposureDock")), 1);
}

TEST_F(ExposureDock, TheOnlyActiveExposureStaysOnAndCannotBeRemoved)
{
    Show(GreySeries({0.2f, 0.5f, 0.8f}, 1));
    // Index 0 is left as the single active exposure. The flags change without a refresh, so the
    // refusals below need the dock to look at the series when the control is used, not at what it
    // last displayed.
    At(1)->m_bActive = false;
    At(2)->m_bActive = false;
    int requests = 0;
    QObject::connect(m_pDock, &HDRExposureDockWidget::activateExposure, m_pDock, [&] { ++requests; });
    QObject::connect(m_pDock, &HDRExposureDockWidget::deleteExposure, m_pDock, [&] { ++requests; });

    // The key would uncheck the box, so the refusal has to leave it checked again as well as hold
    // back the signal.
    QTest::keyClick(m_pBox, Qt::Key_Space);
    EXPECT_TRUE(m_pBox->isChecked());
    EXPECT_EQ(requests, 0);

    QString shownTitle;
    {
        // Has to be in place before the click: the message is modal, and click() does not return
        // until it is closed. The callback notes the title and rejects the dialog, which lets the
        // click finish.
        const auto closer = qm_test::WhenModalShows([&](QWidget *box) {
            shownTitle = box->windowTitle();
            static_cast<QDialog *>(box)->reject();
        });
        Find<GUI::CPushButton>("m_pDeleteButton")->click();
    }
    EXPECT_EQ(shownTitle, QStringLiteral("Löschen nicht möglich"));
    EXPECT_EQ(requests, 0);

    // An inactive exposure shown: its delete button is off.
    m_pSeries->SwapExposures(0, 1);
    // The swap brings an inactive exposure to the front. Passing false asks for the full refresh,
    // without which the check state would stay that of the exposure shown before.
    m_pDock->RefreshFromSeries(m_pSeries.get(), false);
    EXPECT_FALSE(m_pBox->isChecked());
    EXPECT_FALSE(Find<GUI::CPushButton>("m_pDeleteButton")->isEnabled());
}

TEST_F(ExposureDock, AThumbnailPressHighlightsItAloneOrNone)
{
    Show(GreySeries({0.2f, 0.5f}, 0));
    auto *colour = Find<HDRExposureLabel>("m_pColourLabel");
    auto *weightMap = Find<HDRExposureLabel>("m_pWeightMapLabel");
    QSignalSpy colourShown(m_pDock, &HDRExposureDockWidget::displayExposureColour);
    QSignalSpy weightShown(m_pDock, &HDRExposureDockWidget::displayExposureWeightmap);

    // The label toggles itself, and the box clears the other label, so at most one of the pair is
    // highlighted. m_bDisplaySelected tells whether one of them is.
    QTest::mouseClick(colour, Qt::LeftButton);
    EXPECT_EQ(colourShown.count(), 1);
    EXPECT_TRUE(colour->m_bHighlighted);
    EXPECT_FALSE(weightMap->m_bHighlighted);
    EXPECT_TRUE(m_pBox->m_bDisplaySelected);

    QTest::mouseClick(weightMap, Qt::LeftButton);
    EXPECT_EQ(weightShown.count(), 1);
    EXPECT_FALSE(colour->m_bHighlighted);
    EXPECT_TRUE(weightMap->m_bHighlighted);

    // A second press on the highlighted label switches it off but still emits the signal, hence a
    // count of 2 with nothing selected.
    QTest::mouseClick(weightMap, Qt::LeftButton);
    EXPECT_EQ(weightShown.count(), 2);
    EXPECT_FALSE(colour->m_bHighlighted);
    EXPECT_FALSE(weightMap->m_bHighlighted);
    EXPECT_FALSE(m_pBox->m_bDisplaySelected);

    m_pDock->ClearAllSelectedExposureDockStates(m_pSeries.get());
    EXPECT_FALSE(m_pBox->m_bDisplaySelected);
}

TEST_F(ExposureDock, TheMaskHandedToThePainterIsWeightPlusCorrectionAtFullSize)
{
    Show(GreySeries({0.2f, 0.5f}, 0));
    CExposure *e = At(0);
    // The sum is clamped to 0..65535: 65000 + 1000 = 66000 becomes 65535, and 300 - 500 = -200
    // becomes 0. In range it is kept, as in 40000 - 32768 = 7232, which also covers the lowest
    // int16_t.
    const struct {
        uint16_t weight;
        int16_t correction;
        uint16_t mask;
    } cases[] = {{65000, 1000, 65535}, {300, -500, 0}, {1000, 234, 1234}, {40000, -32768, 7232}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        e->m_pWeight[i] = cases[i].weight;
        e->m_pDeGhost[i] = cases[i].correction;
    }
    for (const bool previewMode : {false, true}) {
        CProgramState::Instance()->m_bPreviewMode = previewMode;
        Find<GUI::CPushButton>("m_pTransferMaskButton")->click();
        // An assertion rather than an expectation, because the lines below read through the
        // pointer.
        ASSERT_NE(MP_TransferBuffer.data, nullptr);
        EXPECT_EQ(MP_TransferBuffer.bitsPerPixel, 16);
        EXPECT_EQ(MP_TransferBuffer.width, qm_test::kDockTestWidth);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(MP_TransferBuffer.data[i], cases[i].mask) << i;
        // With preview on, the dock toggles it off for the full-size mask and on again, and the
        // fake host flips the real flag each time. Taking the log here also empties it for the
        // next pass and for the exact comparison after the image transfer.
        const QStringList toggles = m_Host.Take().filter(QStringLiteral("TogglePreviewModeButton"));
        EXPECT_EQ(toggles.size(), previewMode ? 2 : 0) << "the preview mode is left and restored";
        EXPECT_EQ(CProgramState::Instance()->m_bPreviewMode, previewMode);
    }

    Find<GUI::CPushButton>("m_pTransferImageButton")->click();
    EXPECT_EQ(MP_TransferBuffer.bitsPerPixel, 48);
    // At 48 bits a pixel has three 16-bit samples, so index 5 is the last sample of the second
    // pixel. The flat grey of 0.2 makes it 0.2 * 65535 = 13107.
    EXPECT_EQ(MP_TransferBuffer.data[5], e->m_pImage[5]);
    EXPECT_EQ(m_Host.Take(), QStringList{QStringLiteral("OpenSelectivePainter(1,0)")});
}

TEST_F(ExposureDock, AWeightPresetSetsTheWeightsAndKeepsThePresetChosen)
{
    Show(GreySeries({0.2f, 0.5f, 0.8f}, 1));
    At(0)->m_fGlobalWeight = 0.8f;
    At(2)->m_fGlobalWeight = 0.1f;
    std::vector<float> weights;
    // Records the weight without storing it in the exposure, so the marker left in the first
    // exposure can still be seen below.
    QObject::connect(m_pDock, &HDRExposureDockWidget::globalWeightChanged, m_pDock,
                     [&](CExposure *, float w) { weights.push_back(w); });
    auto *presets = Find<GUI::CComboBox>("m_pWeightPresetComboBox");
    EXPECT_EQ(m_pDock->GetWeightPresetIndex(), 1) << "equal weights from the start";

    // Index 1 is already current, and a combo box reports no change when set to the index it has.
    // Moving to 0 first makes the next line a real change.
    m_pDock->ResetPresetToIndex(0);
    presets->setCurrentIndex(1);
    EXPECT_FLOAT_EQ(At(1)->m_fGlobalWeight, 0.5f);
    EXPECT_FLOAT_EQ(At(2)->m_fGlobalWeight, 0.5f);
    // The first exposure carries the preset marker for the main window, which stores the
    // slider's value; the next calculation applies the preset again.
    EXPECT_FLOAT_EQ(At(0)->m_fGlobalWeight, -1.0f);
    EXPECT_EQ(weights, std::vector<float>{0.5f}) << "the preset's weight through the slider";

    // Without signals nothing is computed now.
    At(2)->m_fGlobalWeight = 0.1f;
    m_pDock->ResetPresetToIndex(2);
    EXPECT_EQ(m_pDock->GetWeightPresetIndex(), 2);
    EXPECT_FLOAT_EQ(At(2)->m_fGlobalWeight, 0.1f);
}

TEST_F(ExposureDock, ThePresetIsTheOneProjectKey)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("project.ini"));
    // A missing key, text that is no number and an index outside the list all load as preset 0.
    const struct {
        QVariant stored; // invalid: no key
        int loaded;
    } cases[] = {{3, 3}, {4, 4}, {QVariant(), 0}, {QStringLiteral("abc"), 0}, {7, 0}, {-1, 0}};
    for (const auto &c : cases) {
        QSettings project(path, QSettings::IniFormat);
        // The passes share one file, so the key of the previous case has to go, above all for the
        // case that stores none.
        project.clear();
        if (c.stored.isValid())
            project.setValue(QStringLiteral("ExposureDock/Preset"), c.stored);
        // Index 1 is not among the expected results, so a load that did nothing would fail in each
        // case.
        m_pDock->ResetPresetToIndex(1);
        m_pDock->LoadProject(&project, folder.path());
        EXPECT_EQ(m_pDock->GetWeightPresetIndex(), c.loaded) << c.stored.toString().toStdString();
    }
    QSettings project(path, QSettings::IniFormat);
    project.clear();
    m_pDock->ResetPresetToIndex(2);
    m_pDock->SaveProject(&project, folder.path());
    EXPECT_EQ(project.allKeys(), QStringList{QStringLiteral("ExposureDock/Preset")});
    EXPECT_EQ(project.value(QStringLiteral("ExposureDock/Preset")).toInt(), 2);
}

TEST_F(ExposureDock, SeriesOperationsGoToTheMainWindow)
{
    const struct {
        const char *slot;
        const char *call;
    } cases[] = {{"invertOrder", "InvertExposureOrder"},
                 {"removeUnused", "RemoveUnusedExposures"},
                 {"skipImagesNone", "SkipImages(1)"},
                 {"skipImagesSecond", "SkipImages(2)"},
                 {"skipImagesThird", "SkipImages(3)"},
                 {"resetAnalyseExposureSeries", "ActivateAllExposures"},
                 {"analyseExposureSeries", "AnalyseExposureSeries"}};
    for (const auto &c : cases) {
        // Nothing connects these slots: they are reached by name.
        ASSERT_TRUE(QMetaObject::invokeMethod(m_pDock, c.slot));
        // Comparing the whole list proves that the slot made this one call and no other. Take also
        // clears it for the next slot.
        EXPECT_EQ(m_Host.Take(), QStringList{QLatin1String(c.call)}) << c.slot;
    }

    float sharpness = 0, shadow = 0, light = 0;
    // Each output pointer may be null and is then skipped, so a caller can ask for one value
    // alone.
    m_pDock->GetAnalyseExposureValues(nullptr, &shadow, nullptr);
    EXPECT_FLOAT_EQ(shadow, 0.02f);
    m_pDock->GetAnalyseExposureValues(&sharpness, &shadow, &light);
    EXPECT_FLOAT_EQ(sharpness, 0.25f);
    EXPECT_FLOAT_EQ(light, 0.9f);
    m_pDock->GetAnalyseExposureValues(nullptr, nullptr, nullptr);
    EXPECT_EQ(m_pDock->GetMasterMode(), 2);
    EXPECT_EQ(m_pDock->GetGroupBoxIndex(m_pBox), 0);
    // A widget that is not one of the dock's boxes gives -1.
    EXPECT_EQ(m_pDock->GetGroupBoxIndex(m_pDock), -1);

    // Down swaps the shown exposure with the next one and recalculates; up has nothing
    // above the one box.
    Show(GreySeries({0.2f, 0.5f}, 0));
    // Held as a pointer, since At(0) gives the other exposure once the swap is done.
    CExposure *first = At(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pBox, "upButtonClicked"));
    EXPECT_EQ(At(0), first);
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pBox, "downButtonClicked"));
    EXPECT_EQ(At(1), first);
    // Taken after both buttons, so the single entry also shows that the up button asked for no
    // recalculation.
    EXPECT_EQ(m_Host.Take(), QStringList{QStringLiteral("RecalcHDR(1,0)")});
}

} // namespace exposure_dock_test
