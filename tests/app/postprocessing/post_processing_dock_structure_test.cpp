// The structure assistant of the post-processing dock: built hidden, it keeps four
// component weights per material class, hands its eleven values to every preset box and
// asks for a new result; a project load starts it afresh.

#include "post_processing_dock_fixture.h"

#include <QSettings>

namespace post_processing_dock_structure_test {

class DockStructureAssistant : public PostProcessingDockTest
{
protected:
    QAbstractButton *ClassButton(int n) const
    {
        return Find<QAbstractButton>(QStringLiteral("m_pStructureTypeButton%1").arg(n).toLatin1().constData());
    }
    HDRSlider *ValueSlider(int i) const
    {
        return Find<HDRSlider>(QStringLiteral("m_pStructureValueSlider%1").arg(i).toLatin1().constData());
    }
    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (int i = 1; i <= 4; ++i)
            values.push_back(ValueSlider(i)->GetValue());
        return values;
    }
    bool Shown(const char *name) const { return !Find<QWidget>(name)->isHidden(); }
    std::string LastHandedOn() const { return m_Presets.structures.empty() ? "" : m_Presets.structures.back(); }
};

TEST_F(DockStructureAssistant, ClassesKeepTheirWeightsAndHandThemOn)
{
    EXPECT_FALSE(Shown("m_pStructureGroupBox"));
    ExpertMode();
    EXPECT_FALSE(Shown("m_pStructureGroupBox")) << "in neither editing mode";
    Click("m_pFinishModeButton");
    EXPECT_FALSE(Shown("m_pStructureGroupBox"));
    EXPECT_EQ(m_Dock->getStructureType(), 0);
    EXPECT_FALSE(Shown("m_pStructureSmoothSlider"));
    EXPECT_FALSE(Find<QWidget>("m_pStructureShowButton")->isEnabled());
    EXPECT_TRUE(m_Presets.structures.empty()) << "nothing handed on before a change";

    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    ClassButton(3)->click();
    EXPECT_EQ(m_Dock->getStructureType(), 3);
    EXPECT_FALSE(ClassButton(0)->isChecked());
    EXPECT_EQ(LastHandedOn(), "3 0.25 1 1 1 1 0 dfbf1f 1f1fdf dfdfdf df1fdf");
    EXPECT_EQ(ValueSlider(1)->getLabelText(), HDRPostProcessingDockWidget::tr("Sand"));
    for (const char *name : {"m_pStructureValueSlider4", "m_pStructureSmoothSlider"})
        EXPECT_TRUE(Shown(name)) << name;
    EXPECT_EQ(recalculations.count(), 1);
    EXPECT_EQ(m_Presets.stops, 1) << "paused";
    EXPECT_TRUE(m_Set.settingsChanged && m_Set.changeOutsidePreset);

    SetSlider("m_pStructureValueSlider1", 40);
    SetSlider("m_pStructureSmoothSlider", 60);
    EXPECT_EQ(LastHandedOn(), "3 0.6 0.4 1 1 1 0 dfbf1f 1f1fdf dfdfdf df1fdf");
    EXPECT_EQ(recalculations.count(), 3);

    // Another class shows its own weights; coming back brings these again.
    ClassButton(5)->click();
    EXPECT_EQ(Values(), (std::vector<int>{100, 100, 100, 100}));
    SetSlider("m_pStructureValueSlider2", 10);
    ClassButton(3)->click();
    EXPECT_EQ(Values(), (std::vector<int>{40, 100, 100, 100}));
    ClassButton(5)->click();
    EXPECT_EQ(Values(), (std::vector<int>{100, 10, 100, 100}));
    EXPECT_EQ(Find<HDRSlider>("m_pStructureSmoothSlider")->GetValue(), 60) << "shared by all classes";

    // Three-component classes hide the fourth slider but still hand it on.
    ClassButton(8)->click();
    EXPECT_FALSE(Shown("m_pStructureValueSlider4"));
    EXPECT_EQ(LastHandedOn(), "8 0.6 1 1 1 1 0 df1f1f 1fdf1f 1f1fdf 0f0f0f");

    // The zero and full buttons, and nothing at all when already there.
    const int before = recalculations.count();
    Click("m_pStructureToZeroButton");
    EXPECT_EQ(Values(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(LastHandedOn(), "8 0.6 0 0 0 0 0 df1f1f 1fdf1f 1f1fdf 0f0f0f");
    Click("m_pStructureToZeroButton");
    EXPECT_EQ(recalculations.count(), before + 1);
    Click("m_pStructureToFullButton");
    Click("m_pStructureToFullButton");
    EXPECT_EQ(Values(), (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(recalculations.count(), before + 2);

    // A click on the checked class keeps it and loads its stored weights: the zero and
    // full buttons store nothing.
    Click("m_pStructureToZeroButton");
    ClassButton(8)->click();
    EXPECT_EQ(m_Dock->getStructureType(), 8);
    EXPECT_EQ(Values(), (std::vector<int>{100, 100, 100, 100}));
}

TEST_F(DockStructureAssistant, ShowingTheDetectionRecalculatesWithoutPausingThePreviews)
{
    ClassButton(1)->click();
    const int stops = m_Presets.stops;
    Click("m_pStructureShowButton");
    EXPECT_EQ(LastHandedOn(), "1 0.25 1 1 1 1 1 1fdf1f 1f1fdf dfdfdf df1fdf");
    ClassButton(2)->click();
    EXPECT_TRUE(Find<QAbstractButton>("m_pStructureShowButton")->isChecked()) << "kept with a class";
    EXPECT_EQ(m_Presets.stops, stops);

    // Class none switches the detection off, and that change pauses them again.
    ClassButton(0)->click();
    EXPECT_FALSE(Find<QAbstractButton>("m_pStructureShowButton")->isChecked());
    EXPECT_FALSE(Find<QWidget>("m_pStructureShowButton")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("m_pStructureToFullButton")->isEnabled());
    EXPECT_FALSE(Shown("m_pStructureValueSlider1"));
    EXPECT_EQ(LastHandedOn(), "0 0.25 1 1 1 1 0 ffffff ffffff ffffff ffffff");
    EXPECT_EQ(m_Presets.stops, stops + 1);
}

TEST_F(DockStructureAssistant, TheBatchWindowsCallsAndAProject)
{
    // Selecting a class from outside moves no slider and hands nothing on.
    ClassButton(4)->click();
    SetSlider("m_pStructureValueSlider3", 30);
    const size_t handedOn = m_Presets.structures.size();
    m_Dock->setStructureType(0);
    EXPECT_EQ(m_Dock->getStructureType(), 0);
    EXPECT_EQ(ValueSlider(3)->GetValue(), 30);
    m_Dock->setStructureType(11);
    EXPECT_FALSE(ClassButton(0)->isChecked());
    EXPECT_EQ(m_Dock->getStructureType(), 0);
    m_Dock->setStructureType(4);
    EXPECT_EQ(m_Presets.structures.size(), handedOn);

    const QString path = QDir::current().absoluteFilePath(QStringLiteral("structure.quillmereProject"));
    QFile::remove(path);
    QSettings project(path, QSettings::IniFormat);
    m_Dock->SaveProject(&project, QString());
    EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/StructureDetectionTyp")).toInt(), 4);
    EXPECT_FLOAT_EQ(project.value(QStringLiteral("PostProcessingDock/StructureDetectionValue3")).toFloat(), 0.3f);
    EXPECT_FLOAT_EQ(project.value(QStringLiteral("PostProcessingDock/StructureDetectionValueSmooth")).toFloat(), 0.25f);
    EXPECT_FLOAT_EQ(project.value(QStringLiteral("PostProcessingDock/StructureDetectionRecoverTyp4/Value3")).toFloat(),
                    0.3f);
    EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/StructureDetectionRecoverTyp10/Value4")).toFloat(),
              1.0f);

    // The project reader brings back the class, its values and the weights kept per class,
    // and hands them on to the previews.
    ClassButton(2)->click();
    SetSlider("m_pStructureValueSlider1", 70);
    m_Dock->LoadProject(&project, QString());
    EXPECT_EQ(m_Dock->getStructureType(), 4);
    EXPECT_EQ(Values(), (std::vector<int>{100, 100, 30, 100}));
    EXPECT_EQ(Find<HDRSlider>("m_pStructureSmoothSlider")->GetValue(), 25);
    ASSERT_FALSE(m_Presets.structures.empty());
    EXPECT_EQ(LastHandedOn().substr(0, 2), "4 ");
    ClassButton(2)->click();
    EXPECT_EQ(Values(), (std::vector<int>{100, 100, 100, 100})) << "the class's own weights from the project";
    ClassButton(4)->click();
    EXPECT_EQ(ValueSlider(3)->GetValue(), 30);

    // A class the program does not have starts the assistant afresh.
    project.setValue(QStringLiteral("PostProcessingDock/StructureDetectionTyp"), 40);
    m_Dock->LoadProject(&project, QString());
    EXPECT_EQ(m_Dock->getStructureType(), 0);
}

} // namespace post_processing_dock_structure_test
