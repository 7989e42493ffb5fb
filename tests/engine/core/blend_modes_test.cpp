/*
 * Checks layer blending at three depths: the bare mode formula, the blend that adds opacity and a
 * clamp to 0..1, and the final mix that weighs the result against the source by a geometry
 * opacity. The per-pixel functions are first compared with numbers worked out by hand, then serve
 * as the reference for the row and chunk forms, which must store exactly the same 16-bit values. A
 * geometry row has to be prepared before either form reads it. The SIMD level is global state that
 * the last test changes and restores.
 */
#include "core/blend_modes.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/simd_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace blend_modes_test {

// In the first pair blue is the largest channel on both sides; in the other two the source peaks
// in red and the effect in green or blue. A mode that takes its hue from the wrong side therefore
// fails on those pairs.
const MP_Color kSource[3] = {{0.2f, 0.5f, 0.8f}, {0.9f, 0.1f, 0.4f}, {0.6f, 0.55f, 0.1f}};
const MP_Color kEffect[3] = {{0.6f, 0.3f, 0.9f}, {0.3f, 0.7f, 0.05f}, {0.45f, 0.2f, 0.95f}};

// Expected values may leave 0..1, because the mode function does not clamp. Mode 6, for example,
// gives 2 x effect - source, so red of the second pair is 2 x 0.3 - 0.9 = -0.3.
struct ModeCase {
    int mode;
    MP_Color expected[3]; // for the three source / effect pairs above, before clamping
};

// Worked out from the mode formulas in double precision; the HSV and HSL modes with an
// independent conversion. Numbers without a meaning (48, 49, 59, 84) return the effect.
const ModeCase kModes[] = {
        {0, {{0.600000, 0.300000, 0.900000}, {0.300000, 0.700000, 0.050000}, {0.450000, 0.200000, 0.950000}}},
        {1, {{0.600000, 0.500000, 0.900000}, {0.900000, 0.700000, 0.400000}, {0.600000, 0.550000, 0.950000}}},
        {2, {{0.200000, 0.300000, 0.800000}, {0.300000, 0.100000, 0.050000}, {0.450000, 0.200000, 0.100000}}},
        {3, {{0.120000, 0.150000, 0.720000}, {0.270000, 0.070000, 0.020000}, {0.270000, 0.110000, 0.095000}}},
        {4, {{0.400000, 0.400000, 0.850000}, {0.600000, 0.400000, 0.225000}, {0.525000, 0.375000, 0.525000}}},
        {5, {{0.219089, 0.244949, 0.782304}, {0.402492, 0.167332, 0.067082}, {0.376497, 0.203101, 0.223327}}},
        {6, {{1.000000, 0.100000, 1.000000}, {-0.300000, 1.300000, -0.300000}, {0.300000, -0.150000, 1.800000}}},
        {7, {{0.400000, 0.200000, 0.100000}, {0.600000, 0.600000, 0.350000}, {0.150000, 0.350000, 0.850000}}},
        {8, {{0.800000, 0.800000, 0.300000}, {0.800000, 0.800000, 0.450000}, {0.950000, 0.750000, 0.950000}}},
        {9, {{0.680000, 0.650000, 0.980000}, {0.930000, 0.730000, 0.430000}, {0.780000, 0.640000, 0.955000}}},
        {10, {{0.560000, 0.500000, 0.260000}, {0.660000, 0.660000, 0.410000}, {0.510000, 0.530000, 0.860000}}},
        {11, {{0.066556, 0.179641, 0.710322}, {0.099889, 0.014265, 0.006234}, {0.336938, 0.072595, 0.010515}}},
        {12, {{0.456000, 0.300000, 0.929210}, {0.498178, 0.532000, 0.040500}, {0.494164, 0.224721, 0.912000}}},
        {13, {{0.240000, 0.300000, 0.960000}, {0.860000, 0.140000, 0.040000}, {0.560000, 0.280000, 0.190000}}},
        {14, {{0.749064, 0.598802, 4.477612}, {2.970297, 0.776915, 0.083195}, {1.122195, 0.443459, 1.054384}}},
        {15, {{-0.990050, -0.397206, 0.875156}, {0.223085, -1.970297, -1.369077}, {0.084859, -0.451906, 0.504950}}},
        {16, {{0.800000, 0.800000, 1.700000}, {1.200000, 0.800000, 0.450000}, {1.050000, 0.750000, 1.050000}}},
        {17, {{-0.200000, -0.200000, 0.700000}, {0.200000, -0.200000, -0.550000}, {0.050000, -0.250000, 0.050000}}},
        {18, {{0.000000, 0.300000, 1.500000}, {1.100000, -0.100000, -0.150000}, {0.650000, 0.300000, 0.150000}}},
        {19, {{0.002494, 0.300699, 2.244389}, {1.492537, -0.492537, -0.186017}, {0.561798, 0.221976, 0.751244}}},
        {20, {{0.400000, 0.300000, 0.900000}, {0.800000, 0.200000, 0.050000}, {0.450000, 0.200000, 0.200000}}},
        {21, {{0.000000, 0.000000, 1.000000}, {1.000000, 0.000000, 0.000000}, {1.000000, 0.000000, 1.000000}}},
        {22, {{0.449438, 0.179641, 4.029851}, {0.891089, 0.543840, 0.004160}, {0.504988, 0.088692, 1.001665}}},
        {23, {{0.099751, 0.356633, 6.336634}, {1.155492, 0.033223, 0.168244}, {0.653358, 0.377653, 0.196078}}},
        {24, {{0.600000, 0.800000, 0.900000}, {0.400000, 0.400000, 0.650000}, {0.850000, 0.650000, 0.150000}}},
        {25, {{2.985075, 0.598802, 1.123596}, {0.332963, 6.930693, 0.124688}, {0.748752, 0.362976, 9.405941}}},
        {26, {{0.473286, 0.389872, 1.114002}, {0.869483, 0.586515, 0.253229}, {0.554189, 0.417582, 0.926485}}},
        {27, {{0.447214, 0.412311, 0.851469}, {0.670820, 0.500000, 0.285044}, {0.530330, 0.413824, 0.675463}}},
        {28, {{0.400300, 0.250300, 1.000300}, {0.575175, 0.575175, 0.075175}, {0.483600, 0.208600, 0.733600}}},
        {29, {{0.799700, 0.349700, 0.799700}, {0.024825, 0.824825, 0.024825}, {0.416400, 0.191400, 1.166400}}},
        {30, {{0.360000, 0.300000, 0.960000}, {0.540000, 0.140000, 0.040000}, {0.560000, 0.280000, 0.910000}}},
        {31, {{0.440000, 0.710000, 0.890000}, {1.110000, 0.310000, 0.447500}, {0.847500, 0.710000, 0.147500}}},
        {32, {{0.400200, 0.399900, 0.850050}, {0.579720, 0.420280, 0.213170}, {0.512437, 0.345688, 0.596187}}},
        {33, {{0.599600, 0.300200, 0.899900}, {0.340560, 0.659440, 0.073660}, {0.475125, 0.258625, 0.807625}}},
        {34, {{0.399800, 0.400100, 0.849950}, {0.620280, 0.379720, 0.236830}, {0.537563, 0.404313, 0.453813}}},
        {35, {{0.363867, 0.418066, 0.840967}, {0.746189, 0.253811, 0.310277}, {0.541882, 0.414390, 0.429338}}},
        {36, {{0.467485, 0.366258, 0.866871}, {0.460289, 0.539711, 0.143502}, {0.498333, 0.312776, 0.676115}}},
        {37, {{0.600000, 0.500000, 0.800000}, {0.300000, 0.100000, 0.400000}, {0.450000, 0.550000, 0.100000}}},
        {38, {{0.200000, 0.300000, 0.800000}, {0.900000, 0.700000, 0.400000}, {0.600000, 0.200000, 0.100000}}},
        {39, {{0.200000, 0.500000, 0.900000}, {0.900000, 0.100000, 0.050000}, {0.600000, 0.550000, 0.950000}}},
        {40, {{0.200000, 0.300000, 0.900000}, {0.900000, 0.700000, 0.050000}, {0.600000, 0.200000, 0.950000}}},
        {41, {{0.600000, 0.500000, 0.900000}, {0.300000, 0.100000, 0.050000}, {0.450000, 0.550000, 0.950000}}},
        {42, {{0.600000, 0.300000, 0.800000}, {0.300000, 0.700000, 0.400000}, {0.450000, 0.200000, 0.100000}}},
        {43, {{0.300200, 0.449900, 0.825050}, {0.729035, 0.270965, 0.300270}, {0.548885, 0.430733, 0.389649}}},
        {44, {{0.299800, 0.450100, 0.824950}, {0.769595, 0.230405, 0.323930}, {0.574010, 0.489358, 0.247274}}},
        {45, {{0.800000, 0.800000, 1.000000}, {1.000000, 0.800000, 0.450000}, {1.000000, 0.750000, 1.000000}}},
        {46, {{0.500300, 0.650150, 1.000000}, {1.000000, 0.473660, 0.426690}, {0.862688, 0.666750, 0.654562}}},
        {47, {{1.000000, 0.500000, 1.000000}, {0.900000, 1.000000, 0.400000}, {0.600000, 0.550000, 1.000000}}},
        {48, {{0.600000, 0.300000, 0.900000}, {0.300000, 0.700000, 0.050000}, {0.450000, 0.200000, 0.950000}}},
        {49, {{0.600000, 0.300000, 0.900000}, {0.300000, 0.700000, 0.050000}, {0.450000, 0.200000, 0.950000}}},
        {50, {{0.500000, 0.200000, 0.800000}, {0.407692, 0.900000, 0.100000}, {0.266667, 0.100000, 0.600000}}},
        {51, {{0.266667, 0.533333, 0.800000}, {0.900000, 0.064286, 0.377679}, {0.600000, 0.552632, 0.126316}}},
        {52, {{0.533333, 0.266667, 0.800000}, {0.385714, 0.900000, 0.064286}, {0.284211, 0.126316, 0.600000}}},
        {53, {{0.225000, 0.562500, 0.900000}, {0.700000, 0.077778, 0.311111}, {0.950000, 0.870833, 0.158333}}},
        {54, {{0.248528, 0.548528, 0.848528}, {0.793725, 0.072615, 0.343031}, {0.754983, 0.693746, 0.142611}}},
        {55, {{0.200000, 0.500000, 0.800000}, {0.700000, 0.077778, 0.311111}, {0.600000, 0.550000, 0.100000}}},
        {56, {{0.225000, 0.562500, 0.900000}, {0.900000, 0.100000, 0.400000}, {0.950000, 0.870833, 0.158333}}},
        {57, {{0.266667, 0.533333, 0.800000}, {0.900000, 0.100000, 0.400000}, {0.600000, 0.552632, 0.126316}}},
        {58, {{0.200000, 0.500000, 0.800000}, {0.900000, 0.064286, 0.377679}, {0.600000, 0.550000, 0.100000}}},
        {59, {{0.600000, 0.300000, 0.900000}, {0.300000, 0.700000, 0.050000}, {0.450000, 0.200000, 0.950000}}},
        {60, {{0.500000, 0.200000, 0.800000}, {0.407692, 0.900000, 0.100000}, {0.266667, 0.100000, 0.600000}}},
        {61, {{0.125000, 0.500000, 0.875000}, {0.933333, 0.066667, 0.391667}, {0.658824, 0.597059, 0.041176}}},
        {62, {{0.500000, 0.125000, 0.875000}, {0.400000, 0.933333, 0.066667}, {0.247059, 0.041176, 0.658824}}},
        {63, {{0.360000, 0.600000, 0.840000}, {0.675000, 0.075000, 0.300000}, {0.878571, 0.817857, 0.271429}}},
        {64, {{0.244326, 0.547723, 0.851119}, {0.793568, 0.072458, 0.342874}, {0.804753, 0.733524, 0.092465}}},
        {65, {{0.200000, 0.500000, 0.800000}, {0.675000, 0.075000, 0.300000}, {0.600000, 0.550000, 0.100000}}},
        {66, {{0.360000, 0.600000, 0.840000}, {0.900000, 0.100000, 0.400000}, {0.878571, 0.817857, 0.271429}}},
        {67, {{0.200000, 0.500000, 0.800000}, {0.900000, 0.100000, 0.400000}, {0.600000, 0.550000, 0.100000}}},
        {68, {{0.125000, 0.500000, 0.875000}, {0.933333, 0.066667, 0.391667}, {0.658824, 0.597059, 0.041176}}},
        {69, {{0.567500, 0.283750, 0.851250}, {0.340716, 0.795004, 0.056786}, {0.374340, 0.166373, 0.790274}}},
        {70, {{0.582031, 0.264062, 0.900000}, {0.308377, 0.700000, 0.063613}, {0.436416, 0.179623, 0.950000}}},
        {71, {{0.419089, 0.390455, 0.854772}, {0.647018, 0.352982, 0.252427}, {0.477526, 0.264226, 0.794022}}},
        {72, {{0.439475, 0.390033, 0.852498}, {0.512606, 0.487394, 0.194684}, {0.519386, 0.344684, 0.695482}}},
        {73, {{0.439475, 0.300000, 0.900000}, {0.512606, 0.700000, 0.050000}, {0.519386, 0.200000, 0.950000}}},
        {74, {{0.600000, 0.390033, 0.900000}, {0.300000, 0.487394, 0.050000}, {0.450000, 0.344684, 0.950000}}},
        {75, {{0.600000, 0.300000, 0.852498}, {0.300000, 0.700000, 0.194684}, {0.450000, 0.200000, 0.695482}}},
        {76, {{0.600000, 0.300000, 0.900000}, {0.300000, 0.700000, 0.050000}, {0.528062, 0.382146, 0.507646}}},
        {77, {{0.200000, 0.500000, 0.800000}, {0.900000, 0.100000, 0.400000}, {0.521938, 0.367854, 0.542354}}},
        {78, {{0.294495, 0.452753, 0.823624}, {0.300000, 0.700000, 0.050000}, {0.450000, 0.200000, 0.950000}}},
        {79, {{0.505505, 0.347247, 0.876376}, {0.900000, 0.100000, 0.400000}, {0.600000, 0.550000, 0.100000}}},
        {80, {{0.600000, 0.300000, 0.900000}, {0.300000, 0.700000, 0.050000}, {0.493301, 0.301036, 0.704626}}},
        {81, {{0.200000, 0.500000, 0.800000}, {0.900000, 0.100000, 0.400000}, {0.556699, 0.448964, 0.345374}}},
        {82, {{0.482984, 0.358508, 0.870746}, {0.461630, 0.538370, 0.144284}, {0.485395, 0.282588, 0.749430}}},
        {83, {{0.482701, 0.358649, 0.870675}, {0.490327, 0.509673, 0.161024}, {0.503224, 0.324189, 0.648398}}},
        {84, {{0.600000, 0.300000, 0.900000}, {0.300000, 0.700000, 0.050000}, {0.450000, 0.200000, 0.950000}}}
};

void expectColorNear(MP_Color actual, MP_Color expected, const char *what, int mode, int pair)
{
    const float want[3] = {expected.r, expected.g, expected.b};
    const float got[3] = {actual.r, actual.g, actual.b};
    for (int c = 0; c < 3; ++c) {
        // Absolute up to magnitude 1 and relative above it, since the error of a float grows with
        // its size. Blue of the third pair in mode 25, 9.405941, may be off by about 0.00028,
        // while 0.12 may be off by 0.00003.
        const float tolerance = 3e-5f * std::fmax(1.0f, std::fabs(want[c]));
        EXPECT_NEAR(got[c], want[c], tolerance) << what << " mode " << mode << " pair " << pair << " channel " << c;
    }
}

// Goes through the 85 rows of kModes, numbered 0 to 84 without a gap, on three pairs of three
// channels. The function returns the bare result of the mode: multiply, mode 3, gives 0.2 x 0.6 =
// 0.12 for the first red. A new mode needs its own row in the table to be covered here.
TEST(BlendModes, EveryModeMatchesItsFormula)
{
    for (const ModeCase &c : kModes)
        for (int pair = 0; pair < 3; ++pair)
            expectColorNear(MP_calcLayerMethodOpacity(kSource[pair], kEffect[pair], c.mode), c.expected[pair],
                            "layer method", c.mode, pair);
}

TEST(BlendModes, NumbersWithoutMeaningLeaveTheEffectAndBlendClamps)
{
    const MP_Color o{0.2f, 0.5f, 0.8f};
    // Red lies above 1 and green below 0, so the bare mode result, which must keep both, can be
    // told from the blend, which must bring them to 1 and 0. Blue is in range and has to come
    // through unchanged.
    const MP_Color e{1.4f, -0.3f, 0.5f};
    // Mode 0 is in the list because it also returns the effect; the other numbers, negative and
    // far too large ones included, must fall back to the same result and not index or compute
    // anything else.
    for (int mode : {-7, -1, 0, 48, 49, 59, 84, 1000}) {
        const MP_Color raw = MP_calcLayerMethodOpacity(o, e, mode);
        EXPECT_EQ(raw.r, e.r) << mode;
        EXPECT_EQ(raw.g, e.g) << mode;
        const MP_Color blended = MP_calcLayerBlend(o, e, mode, 1.0f);
        EXPECT_EQ(blended.r, 1.0f) << mode;
        EXPECT_EQ(blended.g, 0.0f) << mode;
        EXPECT_EQ(blended.b, 0.5f) << mode;
    }
}

TEST(BlendModes, ExtremeInputsOfDividingModes)
{
    // Division by a black source divides by 0.001 only.
    EXPECT_NEAR(MP_calcLayerMethodOpacity({0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, 25).r, 1000.0f, 0.01f);
    // Soft light treats a negative effect as 0.
    const MP_Color soft = MP_calcLayerMethodOpacity({0.8f, 0.2f, 0.5f}, {-0.5f, -0.1f, -2.0f}, 12);
    EXPECT_EQ(soft.r, 0.0f);
    EXPECT_EQ(soft.g, 0.0f);
    EXPECT_EQ(soft.b, 0.0f);
    // Glow with an effect above 1 divides by 0.001 only: 0.5^2 / 0.001.
    EXPECT_NEAR(MP_calcLayerMethodOpacity({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, 23).g, 250.0f, 0.01f);
    // The capped additions stop at 1 before the clamp; a negative sum is clamped by the blend.
    EXPECT_EQ(MP_calcLayerMethodOpacity({0.9f, 0.9f, 0.9f}, {0.5f, 0.5f, 0.5f}, 45).r, 1.0f);
    // The cap of this addition works at the top end only: -0.9 + 0.2 stays -0.7 here, and the
    // lower limit comes from the clamp in the blend.
    EXPECT_LT(MP_calcLayerMethodOpacity({-0.9f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, 45).r, 0.0f);
    EXPECT_EQ(MP_calcLayerBlend({-0.9f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, 45, 1.0f).r, 0.0f);
    // Hard mix yields only 0 or 1.
    for (float o : {0.0f, 0.3f, 0.5f, 0.7f, 1.0f})
        for (float e : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            // The grid also holds sums of exactly 1, such as 0.5 + 0.5 and 0 + 1, the edge between
            // the two outcomes. Either value is accepted there; what must not appear is something
            // in between.
            const float v = MP_calcLayerMethodOpacity({o, o, o}, {e, e, e}, 21).r;
            EXPECT_TRUE(v == 0.0f || v == 1.0f) << o << " " << e;
        }
}

TEST(BlendModes, BandModesOnAGreySource)
{
    // A grey source has saturation 0: the "only" modes keep it, the "protect" modes take
    // the effect.
    const MP_Color grey{0.4f, 0.4f, 0.4f};
    const MP_Color effect{0.9f, 0.1f, 0.3f};
    // Mode 71 lets part of the effect through on coloured sources: in kModes it moves red from 0.2
    // to 0.419089 against an effect of 0.6. At saturation 0 nothing of the effect may remain.
    for (int mode : {71, 77, 79, 81}) {
        const MP_Color c = MP_calcLayerMethodOpacity(grey, effect, mode);
        EXPECT_FLOAT_EQ(c.r, grey.r) << mode;
        EXPECT_FLOAT_EQ(c.b, grey.b) << mode;
    }
    // These are the counterparts of 77, 79 and 81: the weights of each couple add up to 1, so
    // their results add up to source plus effect. In kModes, red of the third pair gives 0.528062
    // + 0.521938 = 0.6 + 0.45. A change to one side has to be matched in the other.
    for (int mode : {76, 78, 80}) {
        const MP_Color c = MP_calcLayerMethodOpacity(grey, effect, mode);
        EXPECT_FLOAT_EQ(c.r, effect.r) << mode;
        EXPECT_FLOAT_EQ(c.b, effect.b) << mode;
    }
}

TEST(BlendModes, OpacityMixesTowardsTheSource)
{
    const MP_Color o{0.2f, 0.6f, 1.0f};
    const MP_Color e{0.8f, 0.0f, 0.5f};
    // Opacity is the weight of the blended colour and 1 - opacity that of the source, so 0 must
    // give back the source whatever the effect holds.
    const MP_Color none = MP_calcLayerBlend(o, e, 0, 0.0f);
    EXPECT_FLOAT_EQ(none.r, 0.2f);
    EXPECT_FLOAT_EQ(none.g, 0.6f);
    // Equal weights give the mean of both colours: (0.2 + 0.8) / 2 = 0.5, (0.6 + 0) / 2 = 0.3 and
    // (1 + 0.5) / 2 = 0.75.
    const MP_Color half = MP_calcLayerBlend(o, e, 0, 0.5f);
    EXPECT_FLOAT_EQ(half.r, 0.5f);
    EXPECT_FLOAT_EQ(half.g, 0.3f);
    EXPECT_FLOAT_EQ(half.b, 0.75f);
    // The mode acts before the opacity: multiply gives 0.16, half of it mixed with 0.2.
    EXPECT_FLOAT_EQ(MP_calcLayerBlend(o, e, 3, 0.5f).r, 0.18f);
    // A negative opacity extrapolates away from the effect, then clamps.
    const MP_Color away = MP_calcLayerBlend(o, e, 0, -1.0f);
    EXPECT_FLOAT_EQ(away.r, 0.0f); // 2 x 0.2 - 0.8 < 0
    EXPECT_FLOAT_EQ(away.g, 1.0f); // 2 x 0.6 - 0 > 1
}

TEST(BlendModes, NaNNeverReachesTheStore)
{
    // A NaN survives the mode and the opacity mix, so the clamp has to turn it into 0. Comparisons
    // with NaN are false, which means std::clamp would hand it through, and converting it to an
    // integer afterwards is undefined in C++.
    const MP_Color c = MP_calcLayerBlend({0.5f, 0.5f, 0.5f}, {std::nanf(""), 0.5f, 0.5f}, 0, 1.0f);
    EXPECT_EQ(c.r, 0.0f);
}

TEST(FinalMix, ClampComesBeforeTheGeometryOpacity)
{
    // Linear dodge 0.6 + 0.7 = 1.3 is clamped to 1 first, then half of it is taken:
    // 0.5 x 0.6 + 0.5 x 1 = 0.8 (mixing before the clamp would give 0.95).
    const MP_Color mixed = MP_FinalMixColor({0.6f, 0.6f, 0.6f}, {0.7f, 0.7f, 0.7f}, 0.5f, 16, 1.0f);
    EXPECT_FLOAT_EQ(mixed.r, 0.8f);
    // Opacity acts on the blended colour and geometry on top: o 0.2, e 0.6, mode 0,
    // opacity 0.5 gives 0.4, and g 0.25 gives 0.75 x 0.2 + 0.25 x 0.4 = 0.25.
    EXPECT_FLOAT_EQ(MP_FinalMixColor({0.2f, 0.2f, 0.2f}, {0.6f, 0.6f, 0.6f}, 0.25f, 0, 0.5f).r, 0.25f);
    // g <= 0 keeps the source, mode or not.
    const MP_Color kept = MP_FinalMixColor({0.3f, 0.4f, 0.5f}, {1.0f, 1.0f, 1.0f}, 0.0f, 9, 1.0f);
    EXPECT_EQ(kept.g, 0.4f);
}

TEST(FinalMix, DecisionAndLayerRow)
{
    MP_Params params{};
    // With no mode, full opacity and no geometry the mix can be left out. This is not quite the
    // same as running it: MP_FinalMixRows would still turn a stored 257 into 256.
    EXPECT_FALSE(MP_FinalMixNeeded(0, 1.0f, &params));
    // A negative mode number counts as no mode, in line with the fallback to the plain effect.
    EXPECT_FALSE(MP_FinalMixNeeded(-3, 1.0f, &params));
    EXPECT_TRUE(MP_FinalMixNeeded(1, 1.0f, &params));
    EXPECT_TRUE(MP_FinalMixNeeded(0, 0.99f, &params));
    // Geometry alone is reason enough for the mix, even with mode 0 and full opacity, since pixels
    // outside a shape must get the source back.
    params.geometry_needed = 1;
    EXPECT_TRUE(MP_FinalMixNeeded(0, 1.0f, &params));

    // Both start at values that the checks below reject, so an output that is not written is
    // noticed.
    int mode = -1;
    float opacity = -1.0f;
    // The row stores the mode as a float, whose fraction is cut off and not rounded: 13.7 becomes
    // 13. The second entry is a percentage, so 40 becomes 0.4.
    params.p[6][0] = 13.7f;
    params.p[6][1] = 40.0f;
    MP_GetLayerSettings(&params, 6, &mode, &opacity);
    EXPECT_EQ(mode, 13);
    EXPECT_FLOAT_EQ(opacity, 0.4f);
    // Converting infinity to int is undefined in C++, so the value has to be tested before the
    // cast; mode 0 is the fallback.
    params.p[6][0] = INFINITY; // from a damaged preset
    MP_GetLayerSettings(&params, 6, &mode, &opacity);
    EXPECT_EQ(mode, 0);
}

// Despite its name it returns scattered values, not a smooth ramp, and the same ones on each run.
// Neighbouring samples lie 28403 or 28404 levels apart, modulo 65536, so the whole 16-bit range is
// visited.
std::vector<uint16_t> gradientImage(int width, int height, int seed)
{
    std::vector<uint16_t> image(size_t(width) * height * 3);
    // Keeps bits 7 to 22 of the sum. Sample 0 is 40503 >> 7 = 316 for seed 1 and 81006 >> 7 = 632
    // for seed 2, so images whose seeds differ by one are 316 or 317 levels apart, modulo 65536.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t((i * 2654435761u + seed * 40503u) >> 7);
    return image;
}

TEST(FinalMix, RowsStoreTruncatedValuesWithoutAnyMix)
{
    // Mode 0 at full opacity still passes every value through float and truncation:
    // 257 is one of the values that come back one lower.
    const uint16_t source[] = {0, 0, 0, 0, 0, 0};
    // The source is all zero, so any share of it in the result would show as a darker value than
    // the truncation alone explains.
    const uint16_t processed[] = {257, 256, 65535, 1, 32768, 514};
    uint16_t destination[6] = {};
    MP_Params params{};
    MP_FinalMixRows(0, 1, 2, source, processed, destination, 0, 1.0f, &params);
    // 257 and 514 drop by one because the float product ends just below the whole number and is
    // then truncated. Rounding in the store would keep them, and would change the output of the
    // row form and the pixel form alike.
    const uint16_t expected[] = {256, 256, 65535, 1, 32768, 513};
    EXPECT_EQ(std::memcmp(destination, expected, sizeof expected), 0)
        << destination[0] << " " << destination[1] << " " << destination[5];
}

// The row form must agree with the per-pixel form for every mode, with and without
// geometry, and in place.
TEST(FinalMix, RowsAgreeWithThePerPixelMix)
{
    const int width = 300; // more than one chunk per row
    const int height = 40;
    const std::vector<uint16_t> source = gradientImage(width, height, 1);
    const std::vector<uint16_t> processed = gradientImage(width, height, 2);

    MP_Params params{};
    // Row 5 holds two shapes of eight floats each, one after the other, so overlapping shapes and
    // partial opacities are mixed as well.
    float *set = params.p[5];
    set[0] = 1.0f; set[1] = 0.3f; set[2] = 0.4f; set[3] = 0.2f; set[4] = 0.5f; set[5] = 1.0f; set[6] = 0.4f; set[7] = 0.5f;
    set += 8;
    set[0] = 2.0f; set[1] = 0.1f; set[2] = 0.2f; set[3] = 0.6f; set[4] = 0.9f; set[5] = 0.8f; set[6] = 0.5f; set[7] = 0.4f;
    MP_PrepareGeometrySets(width, height, 5, &params);
    // geometry_needed holds the number of active sets here, not just a flag. With fewer than two
    // the comparison below would cover less than intended, so the test stops.
    ASSERT_EQ(params.geometry_needed, 2);
    // Zeroed parameters have geometry_needed 0, which sends the same loop through the path without
    // geometry.
    MP_Params plain{};

    for (int mode = -1; mode <= 84; ++mode) {
        for (const MP_Params *p : {static_cast<const MP_Params *>(&plain), static_cast<const MP_Params *>(&params)}) {
            // Modes divisible by three run at 0.7 and the rest at full opacity, so both opacity
            // paths are taken without doubling the run time.
            const float opacity = mode % 3 == 0 ? 0.7f : 1.0f;
            std::vector<uint16_t> rows(source.size());
            MP_FinalMixRows(0, height, width, source.data(), processed.data(), rows.data(), mode, opacity, p);
            // The processed image is also the destination here. The row form must read a pixel
            // before it overwrites it, or later pixels of the chunk would be mixed from results.
            std::vector<uint16_t> inPlace = processed;
            MP_FinalMixRows(0, height, width, source.data(), inPlace.data(), inPlace.data(), mode, opacity, p);
            // Differences are counted and checked once per mode, since a broken mode could
            // otherwise print up to 72000 failures: 300 x 40 pixels, three channels, two buffers.
            int mismatches = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = (size_t(y) * width + x) * 3;
                    // Must name the row that was prepared above. Without geometry a weight of 1
                    // leaves the blended colour as it is.
                    const float g = p->geometry_needed ? MP_calcGeometryMethodOpacity(x, y, width, height, 5, p) : 1.0f;
                    uint16_t expected[3];
                    // The reference takes the same steps for one pixel: load both as floats,
                    // blend, weigh by geometry, store. The results are compared exactly, so a row
                    // form that reorders the float operations can fail by one level.
                    MP_StoreRGB16(MP_FinalMixColor(MP_ColorFromRGB16(&source[i]), MP_ColorFromRGB16(&processed[i]), g,
                                                   mode, opacity),
                                  expected);
                    for (int c = 0; c < 3; ++c)
                        mismatches += (rows[i + c] != expected[c]) + (inPlace[i + c] != expected[c]);
                }
            EXPECT_EQ(mismatches, 0) << "mode " << mode << (p->geometry_needed ? " with geometry" : "");
        }
    }
}

// A hard shape with intensity above 1 has opacity exactly 1 inside and 0 outside, so
// whole stretches of rows take the uniform shortcuts; they must store what the pixel
// form stores.
TEST(FinalMix, UniformGeometryStretchesAgreeWithThePerPixelMix)
{
    const int width = 700;
    const int height = 30;
    const std::vector<uint16_t> source = gradientImage(width, height, 3);
    const std::vector<uint16_t> processed = gradientImage(width, height, 4);
    MP_Params params{};
    const float shape[8] = {1.0f, 0.45f, 0.6f, 1.0f, 1.0f, 1.5f, 0.5f, 0.5f};
    std::copy(shape, shape + 8, params.p[2]);
    MP_PrepareGeometrySets(width, height, 2, &params);
    // Covers no mode, a mode that works on each channel alone, and one that needs all three
    // channels together, since 52 takes its hue from the effect.
    for (int mode : {0, 3, 52}) {
        for (float opacity : {1.0f, 0.6f}) {
            // The untouched source vector stays behind as input for the reference, because this
            // copy is overwritten while it is being read.
            std::vector<uint16_t> rows = source; // in place over the source this time
            MP_FinalMixRows(0, height, width, rows.data(), processed.data(), rows.data(), mode, opacity, &params);
            int mismatches = 0;
            int inside = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = (size_t(y) * width + x) * 3;
                    const float g = MP_calcGeometryMethodOpacity(x, y, width, height, 2, &params);
                    // An exact comparison is right here: the uniform shortcut is about a weight of
                    // exactly 1, and a value just below it would still need the mix.
                    inside += g == 1.0f;
                    uint16_t expected[3];
                    MP_StoreRGB16(MP_FinalMixColor(MP_ColorFromRGB16(&source[i]), MP_ColorFromRGB16(&processed[i]), g,
                                                   mode, opacity),
                                  expected);
                    for (int c = 0; c < 3; ++c)
                        mismatches += rows[i + c] != expected[c];
                }
            // Makes sure the shape really covers long stretches: more than 256 x 30 / 2 = 3840
            // pixels, an average of over 128 per row. A shape that missed the image would
            // otherwise let the test pass without reaching the shortcut.
            ASSERT_GT(inside, 256 * height / 2);
            EXPECT_EQ(mismatches, 0) << "mode " << mode << " opacity " << opacity;
        }
    }
}

// The chunk mix without a mode and without geometry has a hand-written form for AVX2:
// every level stores what the pixel mix stores, on values outside 0..1, NaN and the
// infinities included, and on chunks whose length is not a multiple of eight.
TEST(FinalMix, PlainChunkMixAgreesWithThePixelMixAtEveryLevel)
{
    // 3.0e9 does not fit a signed 32-bit integer, so it catches a conversion made before the
    // clamp. 0.99999 and 1 / 65535 sit next to the ends of the range, where truncation decides the
    // stored level.
    const float specials[] = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, -0.0f, -0.3f, 1.0f, 1.7f,
                              0.99999f, 1.0f / 65535.0f, 3.0e9f};
    MP_MixChunk chunk{};
    for (int i = 0; i < MP_MixChunk::kSize; ++i)
        for (int c = 0; c < 3; ++c) {
            // Originals stay within 0..1, both ends included, so that odd results come from the
            // processed side alone.
            chunk.original[c][i] = float((i * 37 + c * 101) % 257) / 256.0f;
            // Numbers the samples across channels, so every fifth one is special and the specials
            // move through red, green and blue. The eleventh falls on k = 50, which is pixel 16,
            // channel 2, and is not reached by the short chunks. The ordinary values run from
            // -0.02 to 1.028, slightly outside the range on both sides.
            const int k = i * 3 + c;
            chunk.processed[c][i] = k % 5 == 0 ? specials[(k / 5) % std::size(specials)]
                                               : float((i * 53 + c * 29) % 263) / 250.0f - 0.02f;
        }
    // The level applies to the whole process, so it is restored at the end to keep later tests on
    // the level they started with.
    const mp_simd::Level saved = mp_simd::level();
    for (const mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::Level::Avx2}) {
        mp_simd::setLevel(level);
        // Lengths 1 and 7 stay below one vector of eight, 8 fills it exactly and 13 leaves five
        // pixels over, so the vector loop and the remainder are both checked.
        for (const float opacity : {1.0f, 0.6f})
            for (const int count : {1, 7, 8, 13, MP_MixChunk::kSize}) {
                // Three values more than the largest chunk, so the guard value after the last
                // pixel can be read for a full chunk too.
                std::vector<uint16_t> stored(size_t(MP_MixChunk::kSize) * 3 + 3, 0xABCD);
                // The function is selected anew after setLevel, so the choice can follow the
                // level. Mode 0 and false ask for the form without a mode and without geometry.
                MP_SelectMixChunk(0, false)(chunk, count, stored.data(), opacity);
                int mismatches = 0, fadeMismatches = 0;
                for (int i = 0; i < count; ++i) {
                    // The chunk stores each channel in its own array, while the output is
                    // interleaved as R, G, B.
                    const MP_Color o{chunk.original[0][i], chunk.original[1][i], chunk.original[2][i]};
                    const MP_Color e{chunk.processed[0][i], chunk.processed[1][i], chunk.processed[2][i]};
                    uint16_t expected[3];
                    MP_StoreRGB16(MP_FinalMixColor(o, e, 1.0f, 0, opacity), expected);
                    for (int c = 0; c < 3; ++c) {
                        mismatches += stored[size_t(i) * 3 + c] != expected[c];
                        // The channel alone, as operators that keep only the stored samples see it.
                        fadeMismatches += stored[size_t(i) * 3 + c] !=
                                          MP_FadeStore(chunk.original[c][i], chunk.processed[c][i], opacity);
                    }
                }
                EXPECT_EQ(mismatches, 0) << "opacity " << opacity << ", " << count << " pixels";
                EXPECT_EQ(fadeMismatches, 0) << "opacity " << opacity << ", " << count << " pixels";
                // A vector store that writes a whole group of eight for a shorter remainder would
                // overwrite this value.
                EXPECT_EQ(stored[size_t(count) * 3], 0xABCD) << "stored beyond the chunk";
            }
    }
    mp_simd::setLevel(saved);
}

} // namespace blend_modes_test
