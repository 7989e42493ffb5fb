/*
 * Pins down how kernels are looked up by name and which properties each lookup returns: activity,
 * execution rules, reach, sample factor, parameter rows and importance. A full name is a common
 * prefix plus a table entry, and queries compare only over the length of the given text, so many
 * tests are about partial, unknown, empty and null names. The tables are also checked as plain
 * data for completeness, duplicates and size. Parameter-dependent answers come from a record
 * filled per case, while the kernel switches and option bits are shared engine state that the
 * fixtures reset. The switch file tests write a file, load it and read the answers back through
 * the same queries.
 */
#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "core/kernel_shape.h"
#include "core/kernel_switches.h"
#include "core/kernel_tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kernel_info_test {

// Turns a table entry into the name callers use, for example "Sharpen" into "MP_calcPixelSharpen".
std::string full(const char *entry)
{
    return std::string(kernel_tables::kPrefix) + entry;
}

// make_unique with empty parentheses value-initialises the record, so the controls start at zero
// instead of holding leftover memory.
std::unique_ptr<MP_Params> zeroParams()
{
    return std::make_unique<MP_Params>();
}

// ---- The matching rule -----------------------------------------------------------------

TEST(KernelNameMatching, ComparesOverTheLengthOfTheGivenNameOnly)
{
    struct Case {
        const char *name;
        const char *entry;
        bool matches;
    };
    // The given name sets the compared length. "MP_calcPixelShar" agrees with the full name over
    // its 16 characters and matches; one extra character at the end meets the end of the entry and
    // fails.
    const Case cases[] = {
        {"MP_calcPixelSharpen", "Sharpen", true},
        {"MP_calcPixelShar", "Sharpen", true},      // leading part of the full name
        {"MP_calc", "Sharpen", true},               // leading part of the prefix alone
        {"", "Sharpen", true},                      // the empty name matches everything
        {"MP_calcPixelSharpenX", "Sharpen", false}, // longer than the entry
        {"MP_calcPixelSharpe_", "Sharpen", false},
        {"Sharpen", "Sharpen", false},             // the prefix is part of the name
        {"MP_calcPixelsharpen", "Sharpen", false}, // letter case counts
        {"MP_calcpixelSharpen", "Sharpen", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_KernelNameMatches(c.name, c.entry), c.matches) << c.name << " vs " << c.entry;
}

TEST(KernelNameMatching, PrefixesOfLongerNamesAnswerForThoseKernels)
{
    // Texts that are only the beginning of kernel names are answered by the kernels they
    // begin; a complete name never reaches a longer kernel that shares its beginning.
    EXPECT_EQ(MP_IsMaskKernel("MP_calcPixelMask"), 1);
    // The cut-off text reaches MaskRemove, the kernel it begins.
    EXPECT_EQ(MP_IsMaskRemoveKernel("MP_calcPixelMaskRe"), 1);
    EXPECT_EQ(MP_IsToneMappingKernel("MP_calcPixelTM"), 1);
    EXPECT_EQ(MP_IsWholeImageKernel("MP_calcPixelRot"), 1);
    // Completes to DeNoiseU2HD, whose reach of 100 shows that the partial name found that row and
    // not the default of 500.
    EXPECT_EQ(MP_GetKernelRadius("MP_calcPixelDeNoiseU2", zeroParams().get()), 100);
    EXPECT_EQ(MP_GetGeometryParamIndex("MP_calcPixelAddMicro"), 10);

    // It shares its beginning with the mask kernels, yet it is a complete name of its own and
    // isn't in the mask list.
    EXPECT_EQ(MP_IsMaskKernel("MP_calcPixelMaskDeNoiseLumHD"), 0);
    EXPECT_EQ(MP_GetKernelRadius("MP_calcPixelSharpenX", zeroParams().get()), 500); // unknown, not Sharpen
    EXPECT_EQ(MP_IsCPUOnlyKernel("Sharpen"), 0); // without the prefix nothing matches
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelSharpen"), 1);
}

// ---- The tables as data ------------------------------------------------------------------

// The four classes of the processor-only rule together name every kernel once.
std::vector<std::string> allKernels()
{
    // Entries are copied into strings so that sets and comparisons look at the text; the raw
    // pointers would compare addresses.
    std::vector<std::string> names;
    for (MP_KernelNameList list : {kernel_tables::cpuOnly, kernel_tables::switchDecided, kernel_tables::optionDecided,
                                   kernel_tables::gpuAllowed})
        for (const char *entry : list)
            names.emplace_back(entry);
    return names;
}

TEST(KernelTables, EveryKernelIsListedOnceAndNoNameBeginsAnother)
{
    const std::vector<std::string> names = allKernels();
    const std::set<std::string> unique(names.begin(), names.end());
    // The sum of the class sizes: 302 processor-only, 10 switch-decided and 15 graphics-allowed
    // leave exactly one option-decided kernel. A new kernel has to join one class, and this total
    // changes with it.
    EXPECT_EQ(names.size(), 328u);
    // A kernel filed under two classes would keep the total but shrink the set.
    EXPECT_EQ(unique.size(), names.size());
    // Otherwise a complete name would also answer for the longer kernel.
    for (const std::string &a : names)
        for (const std::string &b : names)
            if (a != b) {
                // rfind with start position 0 can match only at the very beginning, so a result of
                // 0 means that b starts with a.
                EXPECT_NE(b.rfind(a, 0), 0u) << a << " begins " << b;
            }
}

TEST(KernelTables, EveryEntryIsAKnownKernelAndListsHaveTheirSizes)
{
    const std::vector<std::string> names = allKernels();
    const std::set<std::string> known(names.begin(), names.end());

    // The label decides further down whether an entry may appear more than once, so the rows of
    // one table share the same label.
    std::vector<std::pair<std::string, MP_KernelNameList>> lists = {
        {"whole image", kernel_tables::wholeImage},
        {"mask remove", kernel_tables::maskRemove},
        {"mask", kernel_tables::mask},
        {"tone mapping", kernel_tables::toneMapping},
        {"input copy", kernel_tables::needsInputCopy},
        {"sample factor", kernel_tables::reducedSampleFactor},
        {"moving", kernel_tables::moving},
        {"pack HD", kernel_tables::packHD},
        {"pack UHD", kernel_tables::packUHD},
        {"pack U2HD", kernel_tables::packU2HD},
    };
    for (const auto &rule : kernel_tables::activityRules)
        lists.emplace_back("activity", rule.names);
    for (const auto &row : kernel_tables::reachRows)
        lists.emplace_back("reach", row.names);
    for (const auto &row : kernel_tables::geometryRows)
        lists.emplace_back("geometry", row.names);
    for (const auto &row : kernel_tables::splineRows)
        lists.emplace_back("spline", row.names);
    for (const auto &row : kernel_tables::importanceClasses)
        lists.emplace_back("class", row.names);

    // In these four tables a kernel may stand in one row only, since two rows would offer two
    // different answers for the same name.
    std::set<std::string> inGeometry, inSpline, inReach, inClass;
    for (const auto &[table, list] : lists)
        for (const char *entry : list) {
            EXPECT_TRUE(known.count(entry)) << entry << " in " << table;
            // Null stands for lists that may overlap: MaskRemove, for instance, belongs to both
            // the mask and the mask-remove list.
            std::set<std::string> *seen = table == "geometry" ? &inGeometry
                                          : table == "spline" ? &inSpline
                                          : table == "reach"  ? &inReach
                                          : table == "class"  ? &inClass
                                                              : nullptr;
            if (seen) {
                // insert reports false in second when the name is already there, which exposes a
                // repeat within a row as well as across rows.
                EXPECT_TRUE(seen->insert(entry).second) << entry << " twice in the " << table << " rows";
            }
        }

    // The sizes are fixed numbers on purpose: an entry lost or added by accident shows up even if
    // it is a valid kernel name.
    const auto sizeOf = [](MP_KernelNameList list) { return list.size(); };
    EXPECT_EQ(sizeOf(kernel_tables::wholeImage), 59u);
    EXPECT_EQ(sizeOf(kernel_tables::cpuOnly), 302u);
    EXPECT_EQ(sizeOf(kernel_tables::gpuAllowed), 15u);
    EXPECT_EQ(sizeOf(kernel_tables::switchDecided), 10u);
    EXPECT_EQ(sizeOf(kernel_tables::mask), 22u);
    EXPECT_EQ(sizeOf(kernel_tables::toneMapping), 14u);
    EXPECT_EQ(sizeOf(kernel_tables::moving), 33u);
    EXPECT_EQ(sizeOf(kernel_tables::reducedSampleFactor), 10u);
    // The point operators are expected in the last reach row, so a row appended after it would
    // break this line.
    EXPECT_EQ(sizeOf(kernel_tables::reachRows.back().names), 176u); // the point operators
    EXPECT_EQ(sizeOf(kernel_tables::importanceClasses[1].names), 65u);
    EXPECT_EQ(sizeOf(kernel_tables::importanceClasses[2].names), 83u);
    std::size_t activityNames = 0;
    for (const auto &rule : kernel_tables::activityRules)
        activityNames += rule.names.size();
    // The same 34 as the number of neutral cases further down, so an added rule needs a neutral
    // case too.
    EXPECT_EQ(activityNames, 34u);
}

TEST(KernelTables, UnknownAndNullNamesGetTheDefaults)
{
    auto params = zeroParams();
    // The cast gives all list elements one type; a bare nullptr would keep the compiler from
    // deducing it.
    for (const char *name : {"MP_calcPixelX", "MP_calcPixelSharpenX", "Sharpen", static_cast<const char *>(nullptr)}) {
        // A null pointer must not be printed as text, so it gets a readable label.
        SCOPED_TRACE(name ? name : "(null)");
        // An unknown kernel counts as active, so it is run and not silently skipped. The other
        // defaults follow the same pattern: a reach of 500, no parameter rows (-1) and importance
        // 3.
        EXPECT_EQ(MP_IsKernelActive(name, params.get()), 1);
        EXPECT_EQ(MP_IsWholeImageKernel(name), 0);
        EXPECT_EQ(MP_IsCPUOnlyKernel(name), 0);
        EXPECT_EQ(MP_IsMaskRemoveKernel(name), 0);
        EXPECT_EQ(MP_IsMaskKernel(name), 0);
        EXPECT_EQ(MP_IsToneMappingKernel(name), 0);
        EXPECT_EQ(MP_NeedsInputCopy(name), 0);
        EXPECT_EQ(MP_GetKernelRadius(name, params.get()), 500);
        EXPECT_EQ(MP_GetKernelSampleFactor(name), 1.0f);
        EXPECT_EQ(MP_GetGeometryParamIndex(name), -1);
        EXPECT_EQ(MP_GetSplineParamIndex(name), -1);
        EXPECT_EQ(MP_GetKernelCategory(name), 3);
        EXPECT_EQ(MP_IsNonGeometryKernel(name), 1);
        EXPECT_EQ(MP_GetDeNoiseHDPackFactor(name, params.get()), 0);
    }
}

TEST(KernelTables, TheEmptyNameMatchesEveryEntry)
{
    auto params = zeroParams();
    // The fraction is there to show truncation: the reach read from 7.9 is 7, not 8.
    params->p[0][0] = 7.9f;
    params->p[1][0] = 0.5f;
    params->previewscalingfactor = 1.0f;
    EXPECT_EQ(MP_IsWholeImageKernel(""), 1);
    EXPECT_EQ(MP_IsCPUOnlyKernel(""), 1);
    EXPECT_EQ(MP_IsMaskRemoveKernel(""), 1);
    EXPECT_EQ(MP_IsMaskKernel(""), 1);
    EXPECT_EQ(MP_IsToneMappingKernel(""), 1);
    EXPECT_EQ(MP_NeedsInputCopy(""), 1);
    EXPECT_EQ(MP_GetKernelRadius("", params.get()), 7); // like HDRlinBlurHorVer
    EXPECT_EQ(MP_GetKernelSampleFactor(""), 0.9f);
    EXPECT_EQ(MP_GetGeometryParamIndex(""), 9);
    EXPECT_EQ(MP_GetSplineParamIndex(""), 3);
    EXPECT_EQ(MP_GetKernelCategory(""), 3);
    EXPECT_EQ(MP_IsNonGeometryKernel(""), 0);
    EXPECT_EQ(MP_GetDeNoiseHDPackFactor("", params.get()), 8); // U2HD: search size 25

    // Inactive as soon as any operator's neutral settings hold: all zero is a neutral
    // Sharpen; 0.3 in the first entry of every row is nobody's neutral setting.
    EXPECT_EQ(MP_IsKernelActive("", zeroParams().get()), 0);
    // 0.3 works because the neutral first entries are 0, 0.25, about 0.354, 0.5 or 1, and 0.3 is
    // outside the tolerance of each.
    auto busy = zeroParams();
    for (auto &row : busy->p)
        row[0] = 0.3f;
    EXPECT_EQ(MP_IsKernelActive("", busy.get()), 1);
}

// ---- Activity ----------------------------------------------------------------------------

struct Setting {
    // Addresses one control as p[row][entry], so a case can list just the controls that matter.
    int row;
    int entry;
    float value;
};

// The list has to be complete for its operator: the activity test moves every listed control in
// turn and expects a change each time.
struct NeutralCase {
    const char *name;
    std::vector<Setting> neutral; // every control that decides, at its neutral value
};

// Sets the first entry of rows 0 to rows - 1 to the centre and the blend row to 0. centred(2, 2)
// gives rows 0 and 1 at 0.5 and row 2 at 0. With centred(3, 4), row 3 is left out and keeps the
// background value, which shows that it doesn't decide.
std::vector<Setting> centred(int rows, int blendRow)
{
    std::vector<Setting> settings;
    for (int row = 0; row < rows; ++row)
        settings.push_back({row, 0, 0.5f});
    settings.push_back({blendRow, 0, 0.0f});
    return settings;
}

// Six curve points on the diagonal in row 0, blend mode 0 in row 1.
std::vector<Setting> identityCurve()
{
    // Entries come in equal pairs, 0.2 with 0.2 and so on up to 1.0, which leaves every point on
    // the diagonal.
    return {{0, 0, 0.0f}, {0, 1, 0.0f}, {0, 2, 0.2f}, {0, 3, 0.2f},  {0, 4, 0.4f},  {0, 5, 0.4f}, {0, 6, 0.6f},
            {0, 7, 0.6f}, {0, 8, 0.8f}, {0, 9, 0.8f}, {0, 10, 1.0f}, {0, 11, 1.0f}, {1, 0, 0.0f}};
}

// The neutral value differs between operators that look alike: SoftContrast rests at 0.5,
// LocalContrast at 0.25 and SoftRGBContrast at 0. Whitebalance reads entries 2 to 4 of row 0
// instead of the first entries of several rows.
std::vector<NeutralCase> neutralCases()
{
    return {
        {"Sharpen", {{0, 0, 0.0f}, {2, 0, 0.0f}}},
        {"DeNoiseAverage", {{0, 0, 0.0f}, {2, 0, 0.0f}}},
        {"DeNoiseMedian", {{0, 0, 0.0f}, {2, 0, 0.0f}}},
        {"DeNoiseMinMax", {{0, 0, 0.0f}, {2, 0, 0.0f}}},
        {"ColorTint", {{0, 0, 0.0f}, {2, 0, 0.0f}}},
        {"AddGrain", {{0, 0, 0.0f}, {3, 0, 0.0f}}},
        {"RedEyes", {{0, 0, 0.0f}, {1, 0, 0.0f}}},
        {"LocalWhitebalance", {{1, 0, 0.0f}, {2, 0, 0.0f}}},
        {"ImageSmooth", {{1, 0, 0.0f}, {3, 0, 0.0f}}},
        {"ImageBloom", {{1, 0, 0.0f}, {4, 0, 0.0f}}},
        {"ColorMix", {{0, 0, 0.0f}, {2, 0, 0.0f}}},
        {"manualbwpoint", {{0, 0, 0.0f}, {1, 0, 1.0f}, {2, 0, 0.0f}}},
        {"LightShadow", {{0, 0, 1.0f}, {1, 0, 0.0f}, {2, 0, 0.5f}, {3, 0, 0.5f}, {4, 0, 0.0f}}},
        {"RadialBlur", {{0, 0, 0.0f}, {1, 0, 0.5f}, {2, 0, 0.0f}}},
        {"ColorLightShadow", centred(2, 2)},
        {"ColorBalance", centred(3, 3)},
        {"HSL", centred(3, 4)},
        {"BasicTools", centred(3, 4)},
        {"HueShift", centred(6, 6)},
        {"HueExpose", centred(6, 6)},
        {"ColorPalette", centred(8, 8)},
        {"ColorSpectrum", centred(8, 8)},
        {"ExtendedColorSpectrum", centred(8, 8)},
        {"BWcorrection", centred(8, 8)},
        {"Whitebalance", {{0, 2, 0.5f}, {0, 3, 0.5f}, {0, 4, 0.5f}, {1, 0, 0.0f}}},
        {"ColorTemperature", {{0, 0, 0.353851852f}, {2, 0, 0.0f}}},
        {"GradationLagrange", identityCurve()},
        {"LogGradationLagrange", identityCurve()},
        {"SoftContrast", {{1, 0, 0.5f}, {3, 0, 0.0f}}},
        {"SoftDetail", {{1, 0, 0.5f}, {3, 0, 0.0f}}},
        {"LocalContour", {{1, 0, 0.5f}, {3, 0, 0.0f}}},
        {"LocalContrast", {{1, 0, 0.25f}, {3, 0, 0.0f}}},
        {"ColorContrast", {{1, 0, 0.25f}, {3, 0, 0.0f}}},
        {"SoftRGBContrast", {{1, 0, 0.0f}, {3, 0, 0.0f}}},
    };
}

// The background goes in first and the listed settings after it; the other way round the fill
// would wipe them out.
std::unique_ptr<MP_Params> paramsWith(const std::vector<Setting> &settings)
{
    auto params = zeroParams();
    // Background values that are neutral for no control, so only the listed ones decide.
    for (auto &row : params->p)
        std::fill(std::begin(row), std::end(row), 0.3f);
    for (const Setting &s : settings)
        params->p[s.row][s.entry] = s.value;
    return params;
}

TEST(KernelActivity, InactiveAtNeutralSettingsAndActiveWhenAnyDecidingControlMoves)
{
    const std::vector<NeutralCase> cases = neutralCases();
    // Ties the cases to the activity table, whose rules also hold 34 names in total.
    EXPECT_EQ(cases.size(), 34u);
    for (const NeutralCase &c : cases) {
        const std::string name = full(c.name);
        // Every unlisted control is at 0.3 here, so an inactive answer also proves that none of
        // those is consulted.
        EXPECT_EQ(MP_IsKernelActive(name.c_str(), paramsWith(c.neutral).get()), 0) << c.name;
        for (std::size_t i = 0; i < c.neutral.size(); ++i) {
            std::vector<Setting> moved = c.neutral;
            // Values from 0.5 upwards move down and the rest move up, which keeps them inside 0 to
            // 1: 1.0 becomes 0.9 and 0.0 becomes 0.1. The step is far larger than the tolerances
            // tested below.
            moved[i].value += moved[i].value >= 0.5f ? -0.1f : 0.1f;
            EXPECT_EQ(MP_IsKernelActive(name.c_str(), paramsWith(moved).get()), 1)
                << c.name << " with p[" << moved[i].row << "][" << moved[i].entry << "] = " << moved[i].value;
        }
    }
}

TEST(KernelActivity, BoundsAreInclusiveAndPerOperator)
{
    struct Case {
        const char *name;
        std::vector<Setting> settings;
        int active;
    };
    // Pairs sit just inside and just outside a bound: Sharpen rests at 0.001 and acts at 0.0011.
    // ColorTemperature's centre is about 0.35385, so 0.3548 is 0.00095 away and neutral, while
    // 0.3528 is 0.00105 away and active. An offset of 0.0008 is neutral for HueShift but active
    // for BWcorrection.
    const Case cases[] = {
        {"Sharpen", {{0, 0, 0.001f}, {2, 0, 0.0f}}, 0},
        {"Sharpen", {{0, 0, 0.0011f}, {2, 0, 0.0f}}, 1},
        {"Sharpen", {{0, 0, 0.0f}, {2, 0, 1.0f}}, 1},     // a blend mode alone changes the image
        {"ColorMix", {{0, 0, 0.0005f}, {2, 0, 0.0f}}, 1}, // its threshold is zero
        {"manualbwpoint", {{0, 0, 0.0f}, {1, 0, 0.999f}, {2, 0, 0.0f}}, 0},
        {"manualbwpoint", {{0, 0, 0.0f}, {1, 0, 0.998f}, {2, 0, 0.0f}}, 1},
        {"RadialBlur", {{0, 0, 0.0f}, {1, 0, 0.501f}, {2, 0, 0.0f}}, 0},
        {"RadialBlur", {{0, 0, 0.0f}, {1, 0, 0.4985f}, {2, 0, 0.0f}}, 1},
        {"HueShift",
         {{0, 0, 0.5008f}, {1, 0, 0.5f}, {2, 0, 0.5f}, {3, 0, 0.5f}, {4, 0, 0.5f}, {5, 0, 0.5f}, {6, 0, 0}},
         0},
        // BWcorrection is ten times stricter about its centre than the others.
        {"BWcorrection",
         {{0, 0, 0.5f},
          {1, 0, 0.5f},
          {2, 0, 0.5f},
          {3, 0, 0.5f},
          {4, 0, 0.5f},
          {5, 0, 0.5f},
          {6, 0, 0.5f},
          {7, 0, 0.5001f},
          {8, 0, 0}},
         0},
        {"BWcorrection",
         {{0, 0, 0.5f},
          {1, 0, 0.5f},
          {2, 0, 0.5f},
          {3, 0, 0.5f},
          {4, 0, 0.5f},
          {5, 0, 0.5f},
          {6, 0, 0.5f},
          {7, 0, 0.5008f},
          {8, 0, 0}},
         1},
        {"Whitebalance", {{0, 2, 0.5f}, {0, 3, 0.5005f}, {0, 4, 0.5009f}, {1, 0, 0.0f}}, 0},
        {"Whitebalance", {{0, 2, 0.5f}, {0, 3, 0.5f}, {0, 4, 0.5015f}, {1, 0, 0.0f}}, 1},
        {"ColorTemperature", {{0, 0, 0.3548f}, {2, 0, 0.0f}}, 0},
        {"ColorTemperature", {{0, 0, 0.3528f}, {2, 0, 0.0f}}, 1},
        {"SoftContrast", {{1, 0, 0.25f}, {3, 0, 0.0f}}, 1}, // LocalContrast's neutral is not its own
        {"HSL", {{0, 0, 0.5f}, {1, 0, 0.5f}, {2, 0, 0.5f}, {3, 0, 0.9f}, {4, 0, 0.0f}}, 0}, // curve row ignored
    };
    for (const Case &c : cases) {
        auto params = paramsWith(c.settings);
        EXPECT_EQ(MP_IsKernelActive(full(c.name).c_str(), params.get()), c.active) << c.name;
    }

    // A curve point moved off the diagonal by 0.002 makes the gradation do something.
    std::vector<Setting> curve = identityCurve();
    // Element 5 is p[0][5], the partner of p[0][4]: 0.402 against 0.4 is enough to leave the
    // diagonal.
    curve[5].value += 0.002f;
    EXPECT_EQ(MP_IsKernelActive("MP_calcPixelGradationLagrange", paramsWith(curve).get()), 1);

    // Operators without a rule are always active, and a missing record never skips one.
    EXPECT_EQ(MP_IsKernelActive("MP_calcPixelTMfattal", zeroParams().get()), 1);
    EXPECT_EQ(MP_IsKernelActive("MP_calcPixelSharpen", nullptr), 1);
}

// ---- Execution rules and families ---------------------------------------------------------

TEST(KernelExecution, WholeImageAndFamilies)
{
    struct Case {
        const char *name;
        int wholeImage, maskRemove, mask, toneMapping, inputCopy;
    };
    // Membership comes from the lists and not from how a name begins: MaskSky is a mask kernel,
    // MaskLocalContrast isn't. MaskRemove answers to two families at once, and LumRetinex is tone
    // mapping without TM in its name.
    const Case cases[] = {
        {"AddFrame", 1, 0, 0, 0, 0},         {"Warp", 1, 0, 0, 0, 0},
        {"LightPaint", 1, 0, 0, 0, 0},       {"Sharpen", 0, 0, 0, 0, 0},
        {"MaskRemove", 0, 1, 1, 0, 0},       {"MaskSky", 0, 0, 1, 0, 0},
        {"MaskArtifacts", 0, 0, 1, 0, 0},    {"MaskLocalContrast", 0, 0, 0, 0, 0},
        {"MaskHDLumSharpen", 0, 0, 0, 0, 0}, {"MaskDeNoiseArtifactsLumHD", 0, 0, 0, 0, 0},
        {"TMfattal", 0, 0, 0, 1, 0},         {"Retinex", 0, 0, 0, 1, 0},
        {"LumRetinex", 0, 0, 0, 1, 0},       {"OriginalBlend", 0, 0, 0, 0, 1},
        {"DeNoiseRecover", 0, 0, 0, 0, 1},   {"X", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const std::string name = full(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MP_IsWholeImageKernel(name.c_str()), c.wholeImage);
        EXPECT_EQ(MP_IsMaskRemoveKernel(name.c_str()), c.maskRemove);
        EXPECT_EQ(MP_IsMaskKernel(name.c_str()), c.mask);
        EXPECT_EQ(MP_IsToneMappingKernel(name.c_str()), c.toneMapping);
        EXPECT_EQ(MP_NeedsInputCopy(name.c_str()), c.inputCopy);
    }
}

// Switches and option bits outlive a single test, so both are put back afterwards; otherwise the
// result of a later test would depend on the order of running.
class KernelCPUOnly : public ::testing::Test
{
protected:
    void TearDown() override
    {
        MP_ResetKernelSwitches();
        MP_UI_SetOptionBits(0);
    }
};

TEST_F(KernelCPUOnly, FixedClassesIgnoreTheSwitches)
{
    // Every switch says "graphics card": the processor-only kernels among them stay put.
    for (int i = 0; i < MP_KERNEL_SWITCH_COUNT; ++i)
        MP_SetKernelSwitch(MP_GetKernelSwitchName(i), 0);
    struct Case {
        const char *name;
        int cpuOnly;
    };
    // The focus stacking kernels show why full names matter: they share a long beginning, yet the
    // lin and var variants may leave the processor while the psf and pyramid variants here may
    // not.
    const Case cases[] = {
        {"AddFrame", 1},
        {"ColorIntensity", 1},
        {"Sharpen", 1},
        {"ReExposePicture", 1},
        {"DeNoiseMedian", 1},
        {"DeNoiseLumIterHD", 1},
        {"bwpoint", 1},
        {"Warp", 0},
        {"ImageSmooth", 0},
        {"HDRfocusstacklin", 0},
        {"HDRfocusstackvar", 0},
        {"HDRfocusstackpsflum", 1},
        {"HDRfocusstackpsfrgb", 1},
        {"HDRfocusstackpyramidrgb", 1},
        {"ImageBloom", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_IsCPUOnlyKernel(full(c.name).c_str()), c.cpuOnly) << c.name;
}

TEST_F(KernelCPUOnly, SwitchClassFollowsEachKernelsOwnSwitch)
{
    for (const char *entry : kernel_tables::switchDecided) {
        const std::string name = full(entry);
        SCOPED_TRACE(entry);
        // Relies on the switch being 0 at the start, which the reset after each test provides.
        EXPECT_EQ(MP_IsCPUOnlyKernel(name.c_str()), 0);
        MP_SetKernelSwitch(name.c_str(), 1);
        EXPECT_EQ(MP_IsCPUOnlyKernel(name.c_str()), 1);
        // Switched back so that the checks after the loop start from zero again.
        MP_SetKernelSwitch(name.c_str(), 0);
    }
    // A value other than 0 and 1 is stored as 1: callers compare the answer with both.
    MP_SetKernelSwitch("MP_calcPixelHDRlinear", 7);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelHDRlinear"), 1);
    // A prefix answers with the switch of the kernel it matched.
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelHDRlumr"), 0);
    MP_SetKernelSwitch("MP_calcPixelHDRlumrgb", 1);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelHDRlumr"), 1);
}

TEST_F(KernelCPUOnly, ImageBloomFollowsTheOptionBits)
{
    MP_UI_SetOptionBits(0);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelImageBloom"), 0);
    MP_UI_SetOptionBits(1);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelImageBloom"), 1);
    // -1 has every bit set, including the lowest one that just gave 1, and still the answer is 0.
    // A rule that looks at the lowest bit alone would fail here.
    MP_UI_SetOptionBits(-1);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelImageBloom"), 0);
}

// ---- The switch file -------------------------------------------------------------------

class KernelSwitchFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Built from HOME directly, so a wrong path could never reach outside the sandbox.
        path = QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/Quillmere 7/kernel.ini");
        // Comes before anything is created or removed: a fatal failure here leaves SetUp and skips
        // the test body.
        ASSERT_EQ(MP_KernelSwitchFilePath(), path);
        QDir().mkpath(QFileInfo(path).path());
        // Removes what an interrupted run may have left, so each test starts without a file.
        QFile::remove(path);
    }
    void TearDown() override
    {
        // The file goes and the switches loaded from it are reset, since the loaded values stay in
        // the engine after the file is gone.
        QFile::remove(path);
        MP_ResetKernelSwitches();
    }
    void write(const QByteArray &content)
    {
        // The local QFile is closed when the function returns, which flushes the content before
        // the test loads it. A failed open ends only this helper, not the calling test.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QString path;
};

TEST_F(KernelSwitchFile, MissingFileGivesAllZero)
{
    // Set beforehand so that the zeros below prove that a load without a file clears old values
    // instead of keeping them.
    MP_SetKernelSwitch("MP_calcPixelSyntheticExposePicture", 1);
    EXPECT_FALSE(MP_LoadKernelSwitches());
    for (int i = 0; i < MP_KERNEL_SWITCH_COUNT; ++i)
        EXPECT_EQ(MP_GetKernelSwitch(MP_GetKernelSwitchName(i)), 0u) << MP_GetKernelSwitchName(i);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelSyntheticExposePicture"), 0);
}

TEST_F(KernelSwitchFile, PresentFileSetsTheSwitches)
{
    // A key is forceCPU_ followed by the full kernel name. HDLumSharpen has no line here, to show
    // that a missing key reads as 0.
    write("[General]\n"
          "forceCPU_MP_loaded=4\n"
          "forceCPU_MP_calcPixelSyntheticExposePicture=1\n"
          "forceCPU_MP_calcPixelColorSpaceConversion=0\n"
          "forceCPU_MP_calcPixelDeNoiseLumHD=1\n"
          "forceCPU_MP_calcPixelHDRsatlig=1\n"
          "forceCPU_MP_calcPixelColorIntensity=0\n");
    EXPECT_TRUE(MP_LoadKernelSwitches());
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelSyntheticExposePicture"), 1);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelColorSpaceConversion"), 0);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelDeNoiseLumHD"), 1);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelHDRsatlig"), 1);
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelHDLumSharpen"), 0);   // key missing
    EXPECT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelColorIntensity"), 1); // processor only whatever it says
    // The switch keeps the 0 from the file although the kernel stays processor-only: the stored
    // value and the final answer are separate.
    EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelColorIntensity"), 0u);
}

TEST_F(KernelSwitchFile, DamagedFileForcesNothing)
{
    // Text, a negative number, a fraction and a key without a value must read as 0, while 2 is a
    // valid count and is stored as 1. The broken line in the middle must not stop the entries
    // after it from being read.
    write("[General]\n"
          "forceCPU_MP_calcPixelSyntheticExposePicture=yes\n"
          "forceCPU_MP_calcPixelColorSpaceConversion=-1\n"
          "forceCPU_MP_calcPixelDeNoiseLumHD=1.5\n"
          "forceCPU_MP_calcPixelHDLumSharpen=2\n"
          "\x01\xff garbage without equals sign\n"
          "forceCPU_MP_calcPixelHDRlinear\n");
    // The result says that a file was found, not that its content made sense.
    EXPECT_TRUE(MP_LoadKernelSwitches());
    EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelSyntheticExposePicture"), 0u);
    EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelColorSpaceConversion"), 0u);
    EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelDeNoiseLumHD"), 0u);
    EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelHDLumSharpen"), 1u); // any other count means "processor"
    EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelHDRlinear"), 0u);

    // The length comes from the literal: it holds NUL bytes, so strlen would stop early.
    static const char binary[] = "\0\0\xfe\xff\x10 binary";
    // Subtracting 1 drops the terminator that the compiler adds to the literal.
    write(QByteArray(binary, sizeof binary - 1));
    EXPECT_TRUE(MP_LoadKernelSwitches());
    for (int i = 0; i < MP_KERNEL_SWITCH_COUNT; ++i)
        EXPECT_EQ(MP_GetKernelSwitch(MP_GetKernelSwitchName(i)), 0u);
}

// ---- Reach, sample factor ------------------------------------------------------------------

TEST(KernelReach, ByRuleOfTheKernel)
{
    // slider and psf are the two record fields that vary here; the rest stays zero, so a reach can
    // depend on nothing else in these cases.
    struct Case {
        const char *name;
        float slider; // p[0][0]
        float psf;
        int reach;
    };
    // Scaled reaches are truncated: LocalContrast at 0.5 gives 250 at full scale and 62.5, hence
    // 62, at a quarter. The DeNoiseColor line depends on the order of operations: 0.42 x 50 / 3
    // must be multiplied first to reach 7. Unknown names get 500 whatever the scale.
    const Case cases[] = {
        {"LocalContrast", 0.5f, 1.0f, 250},
        {"LocalContrast", 0.5f, 0.25f, 62},
        {"TMfattal", 1.0f, 1.0f, 500},
        {"RadialBlur", 0.5f, 1.0f, 100},
        {"HDRlinear", 1.0f, 0.5f, 25},
        {"DeNoiseColor", 0.3f, 1.0f, 5},
        {"DeNoiseColor", 0.42f, 1.0f, 7}, // 6.9999995 if 50 / 3 were taken first
        {"ChromaticAberration", 1.0f, 0.5f, 15},
        {"HDRlinBlurHorVer", 7.9f, 0.1f, 7}, // already in pixels, not scaled
        {"DirBlur", 0.0f, 0.3f, 150},
        {"StyleLomo", 0.9f, 0.5f, 50},
        {"StyleHolga", 0.9f, 0.5f, 40},
        {"StyleButtercream", 0.9f, 1.0f, 50},
        {"Kirlian", 0.9f, 0.5f, 12},
        {"Paintbrush", 0.9f, 1.0f, 5},
        {"BokehBlur", 0.5f, 0.5f, 256},
        {"DeNoiseU2HD", 0.5f, 0.5f, 100},
        {"MaskHDLumSharpen", 0.5f, 0.5f, 80},
        {"KernelSharpen", 0.5f, 0.5f, 25},
        {"LocalKernelSharpen", 0.5f, 0.5f, 16},
        {"Doppler", 0.5f, 0.5f, 10},
        {"SubDeNoiseAverage", 0.5f, 0.5f, 2},
        {"Sharpen", 0.5f, 0.5f, 1},
        {"MaskVignette", 0.5f, 0.5f, 1},
        {"ColorMix", 0.5f, 1.0f, 0},
        {"LogGradationLagrange", 0.5f, 1.0f, 0},
        {"GradationLagrange", 0.0f, 0.1f, 500},
        {"X", 0.5f, 0.5f, 500},
    };
    for (const Case &c : cases) {
        // A fresh record per case keeps the slider and scale of one kernel from reaching the next.
        auto params = zeroParams();
        params->p[0][0] = c.slider;
        params->previewscalingfactor = c.psf;
        EXPECT_EQ(MP_GetKernelRadius(full(c.name).c_str(), params.get()), c.reach)
            << c.name << " p00=" << c.slider << " psf=" << c.psf;
    }
}

TEST(KernelReach, BrokenRecordsStayDefined)
{
    auto params = zeroParams();
    // Converting a NaN or a value beyond int's range to int is undefined in C++, so both need a
    // defined answer: 0 for NaN and INT_MAX for 1e30.
    params->p[0][0] = std::numeric_limits<float>::quiet_NaN();
    params->previewscalingfactor = 1.0f;
    EXPECT_EQ(MP_GetKernelRadius("MP_calcPixelLocalContrast", params.get()), 0);
    params->p[0][0] = 1e30f;
    EXPECT_EQ(MP_GetKernelRadius("MP_calcPixelHDRlinBlurHorVer", params.get()), INT_MAX);
    // Without a record the fixed reaches still answer and the others claim the most.
    EXPECT_EQ(MP_GetKernelRadius("MP_calcPixelDeNoiseHD", nullptr), 80);
    EXPECT_EQ(MP_GetKernelRadius("MP_calcPixelLocalContrast", nullptr), 500);
}

TEST(KernelReach, SampleFactorAndTheLoopStepItLeadsTo)
{
    // Names starting with TM don't share one factor: fattal and iterbrillance take 0.9, sigmoid
    // and intense stay at 1.0.
    EXPECT_EQ(MP_GetKernelSampleFactor("MP_calcPixelTMfattal"), 0.9f);
    EXPECT_EQ(MP_GetKernelSampleFactor("MP_calcPixelTMiterbrillance"), 0.9f);
    EXPECT_EQ(MP_GetKernelSampleFactor("MP_calcPixelTMsigmoid"), 1.0f);
    EXPECT_EQ(MP_GetKernelSampleFactor("MP_calcPixelTMintense"), 1.0f);
    EXPECT_EQ(MP_GetKernelLoopstepFactor("MP_calcPixelTMfattal"), 0.9f);
    EXPECT_EQ(MP_GetKernelLoopstepFactor("MP_calcPixelSharpen"), 1.0f);

    // The kernel runner's multiplier at the default sample rate: for the reduced factor it
    // lands just below 10.2375 and divides by 10, otherwise 11.375 divides by 11.
    auto params = zeroParams();
    // The multiplier is factor x 0.65 x 17.5, multiplied in this order because float rounding
    // decides on which side of 10.2375 it lands.
    params->cpu_loopstep_mulitplier = MP_GetKernelSampleFactor("MP_calcPixelTMfattal") * 0.65f * 17.5f;
    EXPECT_LT(params->cpu_loopstep_mulitplier, 10.2375f);
    // The steps are one more than the whole quotients: 500 / 10 = 50 leads to 51 here, and 500 /
    // 11 = 45 leads to 46 below.
    EXPECT_EQ(MP_calcLoopstep(1, 500, params.get()), 51);
    params->cpu_loopstep_mulitplier = MP_GetKernelSampleFactor("MP_calcPixelTMsigmoid") * 0.65f * 17.5f;
    EXPECT_EQ(params->cpu_loopstep_mulitplier, 11.375f);
    EXPECT_EQ(MP_calcLoopstep(1, 500, params.get()), 46);
}

// ---- Parameter rows and importance class ------------------------------------------------

TEST(KernelParameterRows, GeometryCurveClassAndMovingPixels)
{
    struct Case {
        const char *name;
        int geometryRow, splineRow, importance, nonGeometry;
    };
    // Where a kernel here has both rows, the curve row lies two before the geometry row, as in 7
    // and 5 or 3 and 1; -1 means that there is none. TMfattal and TMitercontrast share their rows
    // but not their importance, so the columns can't be derived from one another.
    const Case cases[] = {
        {"TMfattal", 7, 5, 2, 1},
        {"TMitercontrast", 7, 5, 1, 1},
        {"RAWGeometry", -1, -1, 3, 0},
        {"HDRlinear", -1, -1, 3, 1},
        {"FastHDRentropy", -1, -1, 3, 1},
        {"HDRfocusstackpyramidmse", -1, -1, 3, 1},
        {"LightWindow", 7, 5, 3, 1},
        {"Sharpen", 3, 1, 2, 1},
        {"GradationLagrange", 2, 0, 1, 1},
        {"MaskRemove", 1, -1, 1, 1},
        {"AddMicroStructure", 10, -1, 3, 1},
        {"MaskDeNoiseLumHD", 9, 7, 1, 1},
        {"GradientSoften", 6, 4, 3, 1},
        {"Rotate", 5, -1, 2, 0},
        {"DeNoiseGapfill", 5, 3, 2, 0},
        {"SubSharpen", -1, -1, 3, 1},
        // Filed at the rows where these operators keep their geometry.
        {"SoftAstroDetail", 3, -1, 2, 1},
        {"Aging", 4, -1, 2, 1},
        {"StructureStone", 7, -1, 3, 1},
        {"BokehBlur", 7, -1, 3, 1},
        {"BokehLight", 7, -1, 3, 1},
    };
    for (const Case &c : cases) {
        const std::string name = full(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MP_GetGeometryParamIndex(name.c_str()), c.geometryRow);
        EXPECT_EQ(MP_GetSplineParamIndex(name.c_str()), c.splineRow);
        EXPECT_EQ(MP_GetKernelCategory(name.c_str()), c.importance);
        // Doesn't follow from the geometry row: RAWGeometry has no row and still counts as moving
        // pixels, while Sharpen has row 3 and doesn't.
        EXPECT_EQ(MP_IsNonGeometryKernel(name.c_str()), c.nonGeometry);
    }
}

} // namespace kernel_info_test
