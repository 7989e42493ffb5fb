// The luminance weights: presets, sliders that keep summing to one, and what reaches
// the engine and the file.

#include "options_test_support.h"

#include <QSettings>

#include <array>

namespace luminance_weights_test {

// Sets each slider by itself, without the rebalancing of MoveLuminanceSlider, so a test can start
// from sums other than 100.
void SetSliders(OptionValues &v, int red, int green, int blue)
{
    v.luminance[0].SetValue(red);
    v.luminance[1].SetValue(green);
    v.luminance[2].SetValue(blue);
}

std::array<int, 3> Sliders(const OptionValues &v)
{
    return {v.luminance[0].value, v.luminance[1].value, v.luminance[2].value};
}

TEST_F(OptionsTest, PresetsSetTheSlidersAndApplyWritesNormalisedWeights)
{
    // The written weights are the sliders divided by their sum: 33 of 99 is one third, not 0.33,
    // and the tolerance of 1e-6 tells the two apart.
    struct Case {
        int entry; // SDTV comes before HDTV in the list but has the larger preset number
        std::array<int, 3> sliders;
        std::array<double, 3> written;
    };
    const Case cases[] = {
        {2, {30, 59, 11}, {0.3, 0.59, 0.11}},
        {3, {21, 72, 7}, {0.21, 0.72, 0.07}},
        {1, {33, 33, 33}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.entry);
        auto model = MakeModel();
        // Starting from weights of the user's own, 90, 5 and 5, makes sure the expected sliders
        // come from the preset chosen next.
        model->SelectLuminancePreset(0);
        SetSliders(model->Values(), 90, 5, 5);
        model->SelectLuminancePreset(testCase.entry);
        EXPECT_EQ(Sliders(model->Values()), testCase.sliders);

        model->applyClicked();
        const QSettings file(COptionsModel::FilePath(), QSettings::IniFormat);
        EXPECT_EQ(file.value("luminance/preset").toInt(), testCase.entry);
        EXPECT_NEAR(file.value("luminance/r").toDouble(), testCase.written[0], 1e-6);
        EXPECT_NEAR(file.value("luminance/g").toDouble(), testCase.written[1], 1e-6);
        EXPECT_NEAR(file.value("luminance/b").toDouble(), testCase.written[2], 1e-6);
        // Applying normalises what is written, but the sliders must not move: three times 33
        // stays, although it adds up to 99.
        EXPECT_EQ(Sliders(model->Values()), testCase.sliders);
    }
}

TEST_F(OptionsTest, MovingOneWeightRebalancesTheOthers)
{
    struct Case {
        std::array<int, 3> before;
        int channel;
        int value;
        std::array<int, 3> after;
    };
    // The moved slider keeps its new value and the others share what is left to 100. Red at 50
    // leaves 50, so two equal sliders get 25 each; red at 100 leaves nothing for them.
    const Case cases[] = {
        {{33, 33, 33}, COptionsModel::LuminanceRed, 50, {50, 25, 25}},
        // Two empty sliders share the rest evenly.
        {{0, 0, 100}, COptionsModel::LuminanceBlue, 40, {30, 30, 40}},
        {{40, 0, 0}, COptionsModel::LuminanceRed, 40, {40, 30, 30}},
        {{20, 30, 50}, COptionsModel::LuminanceRed, 100, {100, 0, 0}},
        // The two others keep their ratio 1 : 3.
        {{20, 20, 60}, COptionsModel::LuminanceGreen, 60, {10, 60, 30}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.value);
        auto model = MakeModel();
        SetSliders(model->Values(), testCase.before[0], testCase.before[1], testCase.before[2]);
        model->MoveLuminanceSlider(testCase.channel, testCase.value);
        EXPECT_EQ(Sliders(model->Values()), testCase.after);
        EXPECT_EQ(model->Values().luminancePreset, 0); // "own weights"
    }
}

TEST_F(OptionsTest, OwnWeightsEntryChangesNoSlider)
{
    auto model = MakeModel();
    SetSliders(model->Values(), 10, 20, 70);
    // Written straight into the values, preset 2 does not move the sliders, so 10, 20 and 70 are
    // still there when entry 0 is chosen.
    model->Values().luminancePreset = 2;
    model->SelectLuminancePreset(0);
    EXPECT_EQ(Sliders(model->Values()), (std::array<int, 3>{10, 20, 70}));
}

TEST_F(OptionsTest, SetLuminanceWeightsReachesTheEngineButNotTheFile)
{
    auto model = MakeModel();
    model->InitializeFromFile();
    model->SelectLuminancePreset(2);
    // Read after the preset was chosen, so the comparison at the end covers the one call to
    // SetLuminanceWeights.
    const QByteArray fileBefore = [] {
        QFile file(COptionsModel::FilePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    model->SetLuminanceWeights(0.5f, 0.25f, 0.25f);

    EXPECT_EQ(Sliders(model->Values()), (std::array<int, 3>{50, 25, 25}));
    EXPECT_FLOAT_EQ(env->weights[0], 0.5f);
    EXPECT_FLOAT_EQ(env->weights[1], 0.25f);
    // The chosen entry stays as it was, although the sliders no longer show that preset's 30, 59
    // and 11.
    EXPECT_EQ(model->Values().luminancePreset, 2);
    QFile file(COptionsModel::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fileBefore);
}

TEST_F(OptionsTest, CalculationDefaultsRestoreEqualWeightsEvenUnderTheSamePreset)
{
    // A hand-edited file can leave "equal weights" chosen over other weights.
    WriteFile("[luminance]\npreset=1\nr=0.6\ng=0.3\nb=0.1\n");
    auto model = MakeModel();
    model->LoadOptions();
    // Loading takes the stored weights over those of preset 1; without this state the reset below
    // would have nothing to restore.
    ASSERT_EQ(Sliders(model->Values()), (std::array<int, 3>{60, 30, 10}));

    // The third flag stands for the calculation page. The preset is 1 before and after, so the
    // sliders must be set even when the entry does not change.
    model->ResetPages(false, false, true, false, false);
    EXPECT_EQ(model->Values().luminancePreset, 1);
    EXPECT_EQ(Sliders(model->Values()), (std::array<int, 3>{33, 33, 33}));
}

} // namespace luminance_weights_test
