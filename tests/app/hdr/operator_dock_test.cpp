// The HDR operator dock on a parent that stands in for the main window: what it builds
// from the shipped catalogue and from catalogues written here, the presets and their
// fall-back, the parameter block handed to the calculation, the smoothing steps, the
// fusion and export buttons, the de-ghosting hand-over and the project keys.

#include "hdr/operator_dock.h"

#include "hdr_docks_support.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"
#include "model/hdr_operator_settings.h"
#include "model/raw_import_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace operator_dock_test {

using Parameters = float[HDROperatorDockWidget::kMaxParameters][HDROperatorDockWidget::kParameterColumns];

class OperatorDock : public testing::Test
{
protected:
    void SetUp() override { qm_test::StartEngineWithScreenWidth(1920); }
    void TearDown() override
    {
        m_pDock.reset();
        HDROperatorDockWidget::SetCataloguePath(QString());
        HandDeGhostValuesToRawImport(SRawDeGhostValues());
    }

    HDROperatorDockWidget &Build()
    {
        m_pDock = std::make_unique<HDROperatorDockWidget>(QStringLiteral("HDR Algorithmen"), &m_Host);
        return *m_pDock;
    }
    // A catalogue of the given operator elements in the shipped form.
    void UseCatalogue(const QString &operators)
    {
        const QString path = m_Folder.filePath(QStringLiteral("HDROperators.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("<?xml version=\"1.0\"?><operators>" + operators + "</operators>").toUtf8());
        HDROperatorDockWidget::SetCataloguePath(path);
    }
    static QString Operator(const QString &name, const QString &version, const QString &visible,
                            const QString &parameters)
    {
        return QStringLiteral("<operator visible=\"%1\" version=\"%2\" name=\"%3\" kernel=\"K_%3\" "
                              "whiteopacity=\"0\">%4</operator>")
            .arg(visible, version, name, parameters);
    }
    static QString Parameter(const QString &name, int order, const QString &visible = QStringLiteral("1"),
                             const QString &defaultValue = QStringLiteral("0.5"))
    {
        return QStringLiteral("<parameter visible=\"%1\" order=\"%2\" type=\"slider\" name=\"%3\" low=\"a\" "
                              "high=\"b\" unit=\"%%\" min=\"0\" max=\"100\" default=\"%4\" grating=\"0.0\" "
                              "tooltip=\"t\" style=\" \"/>")
            .arg(visible)
            .arg(order)
            .arg(name, defaultValue);
    }

    template <typename T> T *Find(const char *name) const { return m_pDock->findChild<T *>(QLatin1String(name)); }
    QListWidget *List() const { return Find<QListWidget>("m_pOperatorListWidget"); }
    GUI::CComboBox *Presets() const { return Find<GUI::CComboBox>("m_pPresetComboBox"); }
    QStringList PresetTexts() const
    {
        QStringList texts;
        for (int i = 0; i < Presets()->count(); ++i)
            texts << Presets()->itemText(i);
        return texts;
    }
    // The captions of a page's sliders, top to bottom.
    QStringList PageCaptions(int row) const
    {
        QStringList captions;
        auto *pages = Find<QStackedWidget>("m_pParameterStackedWidget");
        for (HDRSlider *slider : pages->widget(row)->findChildren<HDRSlider *>())
            captions << slider->getLabelText();
        return captions;
    }

    QTemporaryDir m_Folder;
    qm_test::FakeDockHost m_Host;
    std::unique_ptr<HDROperatorDockWidget> m_pDock;
};

TEST_F(OperatorDock, TheShippedCatalogueLeavesTheAveragePresetApplied)
{
    HDROperatorDockWidget &dock = Build();
    ASSERT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("Durchschnitt"));
    EXPECT_EQ(List()->item(1)->text(), QStringLiteral("Entropie"));
    EXPECT_EQ(PresetTexts(),
              (QStringList{"HDR Preset Durchschintt", "HDR Preset Entropie scharf", "HDR Preset Entropie normal",
                           "HDR Preset Entropie weich", "HDR Preset Entropie sehr weich"}));
    EXPECT_EQ(PageCaptions(0), QStringList{QStringLiteral("Entrauschung")});
    EXPECT_EQ(PageCaptions(1), (QStringList{"Entrauschung", "Glättung", "Nacht-Tag"})) << "by their order";
    const struct {
        int row, slot;
        bool filled;
    } cells[] = {{0, 0, false}, {0, 2, true}, {0, 3, false}, {0, 4, false}, {1, 1, false},
                 {1, 2, true},  {1, 3, true}, {1, 4, true},  {1, 5, false}};
    for (const auto &s : cells)
        EXPECT_EQ(dock.ParameterSlider(s.row, s.slot) != nullptr, s.filled) << s.row << "/" << s.slot;

    // The final reset made "Entropie" current, which did not match the shown preset
    // "Entropie weich": the dock fell back to the first preset and applied it.
    EXPECT_EQ(Presets()->currentIndex(), 0);
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_EQ(dock.GetCurrentKernel(), QStringLiteral("MP_calcPixelHDRaverage"));
    Parameters parameters;
    dock.GetParameters(parameters);
    EXPECT_FLOAT_EQ(parameters[2][0], 0.2f);
    EXPECT_FLOAT_EQ(dock.ParameterSlider(1, 4)->GetRelativeValue(), 0.5f) << "Entropie at its catalogue defaults";
    EXPECT_FLOAT_EQ(dock.GetCompression(), 0.5f);
    EXPECT_FALSE(Find<QGroupBox>("m_pPresetGroupBox")->isHidden());
    for (const char *hidden : {"m_pOperatorListWidget", "m_pParameterGroupBox", "m_pSmoothingGroupBox",
                               "m_pDeGhostGroupBox", "m_pDepthmapGroupBox", "m_pSigmoidGroupBox",
                               "m_pHDRFusionGroupBox", "m_pExportLRButton", "m_pExportCancelButton"})
        EXPECT_TRUE(Find<QWidget>(hidden)->isHidden()) << hidden;

    // What the model reads is the dock.
    EXPECT_EQ(HDROperatorSettings().GetCurrentKernel(), dock.GetCurrentKernel());
    m_pDock.reset();
    EXPECT_EQ(g_pHDROperatorDock, nullptr);
    EXPECT_EQ(HDROperatorSettings().GetCurrentKernel(), QStringLiteral("MP_calcPixelHDRaverage"));
}

TEST_F(OperatorDock, APresetSetsItsOperatorAndSlotsUntilASliderMoves)
{
    HDROperatorDockWidget &dock = Build();
    QSignalSpy updates(&dock, &HDROperatorDockWidget::operatorUpdated);
    Presets()->setCurrentIndex(3); // "Entropie weich"
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_EQ(dock.GetCurrentKernel(), QStringLiteral("MP_calcPixelFastHDRentropy"));
    EXPECT_GE(updates.count(), 1);
    Parameters parameters;
    dock.GetParameters(parameters);
    // Slots 0 and 1 of the preset have no sliders in this operator: they stay 0.
    const float expected[5] = {0.0f, 0.0f, 0.0f, 0.5f, 0.2f};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(parameters[slot][0], expected[slot]) << slot;
    EXPECT_EQ(parameters[4][1], 0.0f);
    EXPECT_FALSE(dock.IsPresetModified());
    auto *smoothing = Find<GUI::CComboBox>("m_pSmoothingComboBox");
    EXPECT_EQ(smoothing->currentText(), QStringLiteral("individuell")) << "0.2 is no smoothing step";

    // A step of the smoothing combo only changes the shown preset.
    smoothing->setCurrentIndex(3); // "weich"
    EXPECT_FLOAT_EQ(dock.ParameterSlider(1, 4)->GetRelativeValue(), 0.5f);
    EXPECT_EQ(Presets()->currentIndex(), 0);
    EXPECT_EQ(List()->currentRow(), 1);

    // Moving a slider of a preset's operator falls back to the first preset, which
    // applies "Durchschnitt".
    Presets()->setCurrentIndex(4); // "Entropie sehr weich"
    EXPECT_EQ(smoothing->currentText(), QStringLiteral("weich"));
    dock.ParameterSlider(1, 4)->SpinBox()->setValue(60);
    EXPECT_EQ(Presets()->currentIndex(), 0);
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_FALSE(smoothing->isEnabled());
    EXPECT_EQ(smoothing->count(), 1);
    EXPECT_FLOAT_EQ(dock.ParameterSlider(0, 2)->GetRelativeValue(), 0.2f);

    // The list's menu entry "zurücksetzen" resets the operator's parameters to the
    // catalogue's defaults.
    dock.ParameterSlider(0, 2)->SpinBox()->setValue(70);
    auto *list = static_cast<_QListWidgetWithContextMenu *>(List());
    list->m_pContextItem = list->item(0);
    list->m_pResetAction->trigger();
    EXPECT_FLOAT_EQ(dock.ParameterSlider(0, 2)->GetRelativeValue(), 0.0f);
    EXPECT_EQ(Presets()->currentIndex(), 0) << "the first preset shown, not applied again";
}

TEST_F(OperatorDock, CataloguesAreReadAsTheyAreWritten)
{
    const QString five =
        Parameter("p0", 0) + Parameter("p1", 1) + Parameter("p2", 2) + Parameter("p3", 3) + Parameter("p4", 4);
    UseCatalogue(Operator("hidden", "0", "0", five) + Operator("new", "201", "1", five) +
                 Operator("first", "200", "1",
                          Parameter("late", 2) + Parameter("a", 1) + Parameter("b", 1) + Parameter("out", 5) +
                              Parameter("gone", 0, "0")) +
                 Operator("second", "x", "1", Parameter("end", 0, "1", "1.5") + Parameter("start", 1, "1", "-0.5")));
    HDROperatorDockWidget &dock = Build();
    ASSERT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("first"));
    EXPECT_EQ(List()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("K_first"));
    // Equal orders in document order; an order beyond the count gets no slider.
    EXPECT_EQ(PageCaptions(0), (QStringList{"a", "b", "late"}));
    EXPECT_EQ(dock.ParameterSlider(0, 3), nullptr);
    EXPECT_EQ(dock.ParameterSlider(0, 4), nullptr);
    // Defaults outside 0..1 put the slider at the end of its range.
    EXPECT_EQ(dock.ParameterSlider(1, 0)->GetValue(), 100);
    EXPECT_EQ(dock.ParameterSlider(1, 1)->GetValue(), 0);
    // Only the presets of the operators listed are offered.
    EXPECT_EQ(Presets()->count(), 5);

    UseCatalogue(Operator("only", "0", "1", Parameter("p", 0)));
    m_pDock.reset();
    Build();
    EXPECT_EQ(PresetTexts(), QStringList{QStringLiteral("HDR Preset Durchschintt")});
    EXPECT_EQ(List()->currentRow(), 0);

    // A catalogue that cannot be read leaves an empty dock that still answers.
    HDROperatorDockWidget::SetCataloguePath(m_Folder.filePath(QStringLiteral("missing.xml")));
    m_pDock.reset();
    Build();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(Presets()->count(), 0);
    EXPECT_TRUE(m_pDock->GetCurrentKernel().isEmpty());
    Parameters parameters;
    m_pDock->GetParameters(parameters);
    EXPECT_EQ(parameters[2][0], 0.0f);
}

TEST_F(OperatorDock, FusionAndExportButtons)
{
    HDROperatorDockWidget &dock = Build();
    QSignalSpy forced(&dock, &HDROperatorDockWidget::operatorUpdatedForced);
    auto *sum1 = Find<GUI::CPushButton>("m_pFusionSum1Button");
    auto *sum2 = Find<GUI::CPushButton>("m_pFusionSum2Button");
    auto *sharp = Find<GUI::CPushButton>("m_pFusionSharpButton");
    sum1->click();
    sharp->click();
    sum2->click();
    EXPECT_FALSE(sum1->isChecked());
    EXPECT_TRUE(sum2->isChecked());
    EXPECT_TRUE(sharp->isChecked());
    sum2->click();
    EXPECT_FALSE(sum2->isChecked()) << "no sum at all is allowed";
    EXPECT_EQ(forced.count(), 4);

    // The 32-bit button while the fusion is already discrete changes nothing.
    auto *mode1 = Find<GUI::CPushButton>("m_pHDRMode1Button");
    auto *mode2 = Find<GUI::CPushButton>("m_pHDRMode2Button");
    mode1->click();
    EXPECT_EQ(forced.count(), 4);
    EXPECT_TRUE(mode1->isChecked());
    EXPECT_FALSE(mode2->isChecked());
    mode2->click();
    EXPECT_EQ(forced.count(), 5);
    EXPECT_EQ(Find<GUI::CComboBox>("m_pFusionComboBox")->currentIndex(), 1);
    EXPECT_FALSE(Find<QWidget>("m_pFusionMetricComboBox")->isHidden());

    const struct {
        const char *host, *type;
        bool lightroom, photoshop, elements, cancel;
    } hosts[] = {{"Photoshop", "FILTER", false, true, false, true},
                 {"Lightroom", "", true, false, false, false},
                 {"Photoshop Elements", "EXPORT", false, false, true, false},
                 {"photoshop", "filter", false, false, false, false}};
    for (const auto &h : hosts) {
        dock.SetImportApplication(QLatin1String(h.host), QLatin1String(h.type));
        EXPECT_EQ(!Find<QWidget>("m_pExportLRButton")->isHidden(), h.lightroom) << h.host;
        EXPECT_EQ(!Find<QWidget>("m_pExportPSButton")->isHidden(), h.photoshop) << h.host;
        EXPECT_EQ(!Find<QWidget>("m_pExportPSEButton")->isHidden(), h.elements) << h.host;
        EXPECT_EQ(!Find<QWidget>("m_pExportCancelButton")->isHidden(), h.cancel) << h.host;
    }
}

TEST_F(OperatorDock, DeGhostingValuesGoToTheRawSettingsAndComeBack)
{
    HDROperatorDockWidget &dock = Build();
    auto *blend = Find<HDRSlider>("m_pDeGhostBlendSlider");
    auto *strength = Find<HDRSlider>("m_pDeGhostSlider");
    auto *local = Find<QCheckBox>("m_pDeGhostLocalCheckBox");
    auto *method = Find<GUI::CComboBox>("m_pDeGhostLocalComboBox");
    EXPECT_EQ(blend->GetValue(), 0);
    EXPECT_EQ(strength->GetValue(), 50);
    EXPECT_EQ(method->currentIndex(), 2);
    EXPECT_FALSE(method->isEnabled());
    blend->ResetToDefault();
    EXPECT_EQ(blend->GetValue(), 100) << "the reset value is not the start value";

    // Each control hands the values over before it asks for a recalculation.
    strength->SpinBox()->setValue(80);
    EXPECT_FLOAT_EQ(RawImportSettings().GetDeGhostSharpness(), 79.0f / 99.0f);
    EXPECT_EQ(m_Host.Take(), QStringList{QStringLiteral("RecalcDeGhosting(1)")});
    blend->SpinBox()->setValue(150);
    EXPECT_FLOAT_EQ(RawImportSettings().GetDeGhostIntensity(), 0.75f);
    EXPECT_EQ(m_Host.Take(), QStringList{QStringLiteral("ForceOperatorUpdate")}) << "no new de-ghosting";
    local->click();
    EXPECT_TRUE(RawImportSettings().IsChecked(ERawCheck::DeGhostLocal));
    EXPECT_TRUE(method->isEnabled());
    Find<GUI::CPushButton>("m_pDeGhostGradientButton5")->click();
    EXPECT_EQ(RawImportSettings().GetDeGhostValues().gradientFlags, 16);
    Find<GUI::CPushButton>("m_pDeGhostGradientResetButton")->click();
    EXPECT_EQ(RawImportSettings().GetDeGhostValues().gradientFlags, 0);
    EXPECT_EQ(m_Host.Take().count(QStringLiteral("RecalcDeGhosting(1)")), 3);
    Find<GUI::CPushButton>("m_pDeGhostGradientButton1")->click();
    m_Host.Take();

    // The group is hidden: a click only hands its state over.
    QMetaObject::invokeMethod(&dock, "deGhostGroupBoxClicked");
    EXPECT_TRUE(m_Host.Take().isEmpty());

    // Taking the values back emits nothing and leaves every gradient button unchecked.
    SRawDeGhostValues values;
    values.enabled = false;
    values.local = true;
    values.localMethod = 0;
    values.intensity = 0.25f;
    values.sharpness = 0.0f;
    values.gradientFlags = 3;
    HandDeGhostValuesToRawImport(values);
    QSignalSpy updates(&dock, &HDROperatorDockWidget::operatorUpdated);
    QSignalSpy forced(&dock, &HDROperatorDockWidget::operatorUpdatedForced);
    dock.SetDeGhostValuesFromRAWDevelopment();
    EXPECT_EQ(blend->GetValue(), 50);
    EXPECT_EQ(strength->GetValue(), 1);
    EXPECT_EQ(method->currentIndex(), 0);
    EXPECT_FALSE(Find<QGroupBox>("m_pDeGhostGroupBox")->isChecked());
    EXPECT_FALSE(method->isEnabled());
    EXPECT_FALSE(Find<GUI::CPushButton>("m_pDeGhostGradientButton1")->isChecked());
    EXPECT_EQ(RawImportSettings().GetDeGhostValues().gradientFlags, 0);
    EXPECT_EQ(updates.count() + forced.count(), 0);
    EXPECT_TRUE(m_Host.Take().isEmpty());

    // A method the list does not offer keeps the one shown.
    values.localMethod = 7;
    HandDeGhostValuesToRawImport(values);
    dock.SetDeGhostValuesFromRAWDevelopment();
    EXPECT_EQ(method->currentIndex(), 0);
}

TEST_F(OperatorDock, TheGradientLabelShowsItsOwnDocksGradient)
{
    // A second dock takes the program's dock pointer; the first one's label still draws
    // the first one's gradient when it is painted.
    Build();
    auto *button = Find<GUI::CPushButton>("m_pDeGhostGradientButton5");
    auto *label = Find<QLabel>("m_pDeGhostGradientLabel");
    ASSERT_NE(label, nullptr);
    HDROperatorDockWidget second(QStringLiteral("HDR Algorithmen"), &m_Host);
    ASSERT_EQ(g_pHDROperatorDock, &second);
    button->click();
    QPixmap target(label->size());
    label->render(&target);
    const QImage picture = label->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    // The light spot in the centre fades outwards.
    EXPECT_GT(qGray(picture.pixel(picture.width() / 2, picture.height() / 2)), qGray(picture.pixel(1, 1)));
}

TEST_F(OperatorDock, TheProjectKeysRestoreTheDock)
{
    QTemporaryDir folder;
    QSettings project(folder.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    {
        HDROperatorDockWidget &dock = Build();
        Presets()->setCurrentIndex(3); // "Entropie weich"
        // "Glättung" changed by the smoothing steps, which only change the shown preset;
        // the preset is shown again without being applied.
        Find<GUI::CComboBox>("m_pSmoothingComboBox")->setCurrentIndex(4); // "sehr weich"
        {
            const QSignalBlocker blocker(Presets());
            Presets()->setCurrentIndex(3);
        }
        Find<HDRSlider>("m_pSigmoidSlider")->SpinBox()->setValue(40);
        Find<GUI::CPushButton>("m_pDepthmapInvertButton")->click();
        Find<GUI::CPushButton>("m_pDeGhostGradientButton8")->click();
        Find<HDRSlider>("m_pDeGhostSlider")->SpinBox()->setValue(90);
        dock.SaveProject(&project, folder.path());
    }
    EXPECT_EQ(project.value(QStringLiteral("OperatorDock/Preset")).toInt(), 3);
    EXPECT_FLOAT_EQ(project.value(QStringLiteral("OperatorDock/Operator0001/Parameter0004")).toFloat(), 0.75f);
    EXPECT_TRUE(project.contains(QStringLiteral("OperatorDock/Operator0000/Parameter0002")));
    EXPECT_FALSE(project.contains(QStringLiteral("OperatorDock/Operator0000/Parameter0004")));

    // A fresh dock after a new project's reset shows preset 3 with row 1: the hand-moved
    // value survives, as the preset index does not change on the load.
    m_pDock.reset();
    HDROperatorDockWidget &dock = Build();
    dock.ResetPreset();
    QSignalSpy updates(&dock, &HDROperatorDockWidget::operatorUpdated);
    dock.LoadProject(&project, folder.path());
    EXPECT_EQ(updates.count(), 0) << "a load asks for no calculation";
    EXPECT_EQ(Presets()->currentIndex(), 3);
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_FLOAT_EQ(dock.ParameterSlider(1, 4)->GetRelativeValue(), 0.75f);
    EXPECT_EQ(Find<HDRSlider>("m_pSigmoidSlider")->GetValue(), 40);
    EXPECT_TRUE(Find<GUI::CPushButton>("m_pDepthmapInvertButton")->isChecked());
    EXPECT_TRUE(Find<GUI::CPushButton>("m_pDeGhostGradientButton8")->isChecked());
    EXPECT_EQ(Find<HDRSlider>("m_pDeGhostSlider")->GetValue(), 90);
    EXPECT_EQ(RawImportSettings().GetDeGhostValues().gradientFlags, 128) << "the RAW settings follow the load";

    // A project without keys: parameters at the bottom, the first preset applied,
    // everything else at its default; a row the list lacks keeps the first operator.
    QSettings empty(folder.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    empty.setValue(QStringLiteral("OperatorDock/Operator"), 9);
    dock.LoadProject(&empty, folder.path());
    EXPECT_EQ(Presets()->currentIndex(), 0);
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_FLOAT_EQ(dock.ParameterSlider(0, 2)->GetRelativeValue(), 0.2f);
    EXPECT_FLOAT_EQ(dock.ParameterSlider(1, 3)->GetRelativeValue(), 0.0f);
    EXPECT_EQ(Find<HDRSlider>("m_pSigmoidSlider")->GetValue(), 0);
    EXPECT_FALSE(Find<GUI::CPushButton>("m_pDeGhostGradientButton8")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("m_pDeGhostLocalCheckBox")->isChecked());
    EXPECT_FALSE(Find<QGroupBox>("m_pDeGhostGroupBox")->isChecked());
    EXPECT_TRUE(Find<GUI::CPushButton>("m_pHDRMode1Button")->isChecked());
}

TEST_F(OperatorDock, TheDynamicRangeLine)
{
    HDROperatorDockWidget &dock = Build();
    auto *line = Find<QLabel>("m_pDynamicRangeLabel");
    CProgramState::Instance()->m_bPreviewMode = false;
    CExposureSeries series;
    const struct {
        float ratio;
        const char *text;
    } cases[] = {{1.0f, "Dynamik: 1:1 ( 1.00 EV)"},
                 {1000.0f, "Dynamik: 1000:1 ( 9.97 EV)"},
                 {255.0f, "Dynamik: 255:1 ( 8.00 EV)"}};
    for (const auto &c : cases) {
        series.m_fDynamicRange = c.ratio;
        dock.UpdateDynamicRangeLabel();
        EXPECT_EQ(line->text(), QLatin1String(c.text));
    }
    CProgramState::Instance()->m_bPreviewMode = true;
}

} // namespace operator_dock_test
