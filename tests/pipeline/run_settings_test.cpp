/*
 * Checks how a PP_DockSnapshot answers for a dock, in its preview form and in its run form. Each
 * test fills a fake dock with settings away from neutral, or passes no dock, builds a snapshot,
 * and compares its answers with what the dock held at construction. Two tests change the dock
 * after the snapshot is taken, so a value read late would show up as a mismatch. A recording dock
 * logs three calls, which tells whether a request was answered by the snapshot or reached the
 * dock.
 */
#include "pipeline/run_settings.h"

#include "pipeline_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace run_settings_test
{

// A dock that records what reaches it after the snapshot was taken.
struct RecordingDock : FakeDock {
    // Mutable because hasKernel is const and still has to log its call.
    mutable std::vector<std::string> calls;

    bool hasKernel(const QString &kernel) const override
    {
        calls.push_back("hasKernel " + kernel.toStdString());
        return kernel == QStringLiteral("MP_calcPixelBasicTools");
    }
    void setGammaEstimate(float) override { calls.push_back("gamma estimate"); }
    void updateFocusPeakingHistogram() override { calls.push_back("focus histogram"); }
};

// A dock away from its neutral answers in every area.
void setEverything(FakeDock &dock)
{
    dock.greySpace = 3;
    dock.spectrum[4] = 0.9f;
    dock.intensity = 0.7f;
    dock.filmType = 2;
    // Types 2 and 5 hold different values, 0.25 and 0.75, so a test can tell the chosen type's
    // table from another one.
    dock.filmTypes[2] = std::vector<float>(25, 0.25f);
    dock.filmTypes[5] = std::vector<float>(25, 0.75f);
    dock.painterOptimize = true;
    dock.optimizersOn = {FakeDock::eOptimizerGamma};
    dock.optimizerOffsets[FakeDock::eOptimizerGamma] = 0.2f;
    dock.grainPasses = 3;
    dock.grainOn = {FakeDock::eGrainAnalog};
    dock.focusPeaking = true;
    dock.toneType = 4;
    dock.virtualDetail = 5;
    dock.virtualDetailStrength = 0.6f;
}

TEST(DockSnapshot, APreviewTakesTheLookAndAsksTheDockNothingMore)
{
    RecordingDock dock;
    setEverything(dock);
    PP_DockSnapshot preview(&dock, PP_DockSnapshot::Preview);
    // Assigning a fresh dock resets the settings and empties the call log, so the look checked
    // below can only come from the snapshot, and a logged call can only come after this point.
    dock = RecordingDock(); // the user moves on while the picture renders

    float spectrum[13];
    preview.getColorSpectrumValues(&spectrum[0], &spectrum[1], &spectrum[2], &spectrum[3], &spectrum[4], &spectrum[5],
                                   &spectrum[6], &spectrum[7], &spectrum[8], &spectrum[9], &spectrum[10], &spectrum[11],
                                   &spectrum[12]);
    EXPECT_EQ(preview.getGreyColorSpace(), 3);
    EXPECT_EQ(spectrum[4], 0.9f);
    EXPECT_EQ(preview.getPPIntensity(), 0.7f);
    EXPECT_EQ(preview.getColorTonesType(), 4);
    EXPECT_EQ(preview.getVirtualDetailCategories(), 5u);
    float film[25];
    EXPECT_TRUE(preview.getFilmTypeValues(2, film));
    EXPECT_EQ(film[24], 0.25f);
    EXPECT_FALSE(preview.getFilmTypeValues(5, film)) << "only the chosen film type travels with a preview";

    // What a preset's picture leaves out keeps the neutral answers.
    EXPECT_FALSE(preview.isSelectivePainterOptimize());
    EXPECT_FALSE(preview.isOptimizerOn(FakeDock::eOptimizerGamma));
    // The dock had 3 passes when the snapshot was taken, so 1 shows that the setting was not
    // copied.
    EXPECT_EQ(preview.getGrainPasses(), 1);
    EXPECT_FALSE(preview.isGrainOn(FakeDock::eGrainAnalog));
    EXPECT_FALSE(preview.isFocusPeakingOn());

    // RecordingDock returns false for this name, so true means the preview answered by itself.
    EXPECT_TRUE(preview.hasKernel(QStringLiteral("MP_calcPixelUnknown")));
    preview.setGammaEstimate(0.5f);
    preview.updateFocusPeakingHistogram();
    EXPECT_TRUE(dock.calls.empty());
}

TEST(DockSnapshot, APreviewWithoutADockGivesTheNeutralAnswers)
{
    const PP_DockSnapshot preview(nullptr, PP_DockSnapshot::Preview);
    const FakeDock neutral;
    float spectrum[13];
    preview.getColorSpectrumValues(&spectrum[0], &spectrum[1], &spectrum[2], &spectrum[3], &spectrum[4], &spectrum[5],
                                   &spectrum[6], &spectrum[7], &spectrum[8], &spectrum[9], &spectrum[10], &spectrum[11],
                                   &spectrum[12]);
    for (float value : spectrum)
        EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(preview.getGreyColorSpace(), neutral.getGreyColorSpace());
    EXPECT_EQ(preview.getPPIntensity(), neutral.getPPIntensity());
    EXPECT_EQ(preview.getFilmType(), 0);
    float film[25];
    // Type 0 is reported as chosen, yet there is no table to copy, so the call returns false and
    // film must not be read.
    EXPECT_FALSE(preview.getFilmTypeValues(0, film));
}

TEST(DockSnapshot, ARunKeepsItsAnswersAndPassesTheRestToTheDock)
{
    RecordingDock dock;
    setEverything(dock);
    PP_DockSnapshot run(dock);
    // These changes come after construction: reading the dock late would give 0.1, no optimizer
    // and 1 pass instead of 0.7, gamma on and 3.
    dock.intensity = 0.1f;
    dock.optimizersOn.clear();
    dock.grainPasses = 1;

    EXPECT_EQ(run.getPPIntensity(), 0.7f);
    EXPECT_TRUE(run.isSelectivePainterOptimize());
    EXPECT_TRUE(run.isOptimizerOn(FakeDock::eOptimizerGamma));
    EXPECT_EQ(run.getOptimizerOffset(FakeDock::eOptimizerGamma), 0.2f);
    EXPECT_EQ(run.getGrainPasses(), 3);
    EXPECT_TRUE(run.isGrainOn(FakeDock::eGrainAnalog));
    EXPECT_TRUE(run.isFocusPeakingOn());
    float film[25];
    EXPECT_TRUE(run.getFilmTypeValues(5, film)) << "other film types come from the dock's table";
    EXPECT_EQ(film[0], 0.75f);

    // False is the dock's own answer, in contrast to the preview, which accepts the same name.
    EXPECT_FALSE(run.hasKernel(QStringLiteral("MP_calcPixelUnknown")));
    run.setGammaEstimate(0.5f);
    run.updateFocusPeakingHistogram();
    // The comparison covers order and count, so a repeated or additional logged call fails it too.
    EXPECT_EQ(dock.calls,
              (std::vector<std::string>{"hasKernel MP_calcPixelUnknown", "gamma estimate", "focus histogram"}));
}

} // namespace run_settings_test
