/*
 * Judges measured exposures by brightness and by sharpness, writes the verdicts into the records
 * and returns how many were given. Brightness is held against limits, sharpness against the
 * measures of the records directly before and after. One pass does both: the sharpness test reads
 * the neighbours' measures, not their flags, so the order of judging does not matter.
 */
#include "shell/series_analysis.h"

#include <cstddef>

namespace
{

// A measure this small means nothing was measured (no middle tones, or no scratch memory).
constexpr double kMeasured = 0.001;

} // namespace

SAnalysisCounts ClassifyExposureAnalysis(std::vector<SExposureAnalysis> &records, const SAnalysisThresholds &limits)
{
    SAnalysisCounts counts;
    const float s = limits.sharpness;
    // The limits are formed in single precision and compared with the double measures.
    const double veryDark = double(limits.dark / 2.0f);
    const double dark = double(limits.dark);
    const double veryBright = double((limits.bright + 1.0f) / 2.0f);
    const double bright = double(limits.bright);
    // With s = 0.25 the four factors are 1.25, 1.1875, 1.125 and 1.0625: the next neighbour needs
    // a smaller lead than the previous one.
    const double blurredPrevious = double(s + 1.0f);
    const double blurredNext = double(0.75f * s + 1.0f);
    const double slightlyPrevious = double(0.5f * s + 1.0f);
    const double slightlyNext = double(0.25f * s + 1.0f);

    const int n = int(records.size());
    for (int i = 0; i < n; ++i) {
        SExposureAnalysis &record = records[size_t(i)];
        // Cleared before the active check, so that a repeated run leaves no old flags on inactive
        // records.
        record.luminanceFlag = 0;
        record.sharpnessFlag = 0;
        if (!record.active)
            continue;

        const double l = record.luminance;
        if (l < veryDark) {
            record.luminanceFlag = -2;
            ++counts.luminance;
        } else if (l < dark) {
            record.luminanceFlag = -1;
            ++counts.luminance;
        }
        // Not an else of the dark test: with a dark limit above the bright one, a record between
        // them counts twice and keeps the bright flag.
        if (l > veryBright) {
            record.luminanceFlag = 2;
            ++counts.luminance;
        } else if (l > bright) {
            record.luminanceFlag = 1;
            ++counts.luminance;
        }

        const bool previousCounts = i >= 1 && records[size_t(i - 1)].sharpness > kMeasured;
        const bool nextCounts = i < n - 1 && records[size_t(i + 1)].sharpness > kMeasured;
        const double own = record.sharpness;
        if (own <= kMeasured || !(previousCounts || nextCounts))
            continue;
        const double previous = previousCounts ? records[size_t(i - 1)].sharpness : 0.0;
        const double next = nextCounts ? records[size_t(i + 1)].sharpness : 0.0;
        const auto sharperBy = [&](double previousFactor, double nextFactor) {
            // A neighbour that does not count passes its half; the check above ensures that at
            // least one is really compared.
            return (!previousCounts || previous > previousFactor * own) && (!nextCounts || next > nextFactor * own);
        };
        if (sharperBy(blurredPrevious, blurredNext)) {
            record.sharpnessFlag = 2;
            ++counts.sharpness;
        } else if (sharperBy(slightlyPrevious, slightlyNext)) {
            record.sharpnessFlag = 1;
            ++counts.sharpness;
        }
    }
    return counts;
}
