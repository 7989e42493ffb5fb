/*
 * Converts interleaved 16-bit RGB samples with two 3 x 3 matrices in integer arithmetic, and holds
 * the floating-point matrices that go with it. The caller places one matrix in parameter row 3 and
 * the other in row 4; each band of rows scales both to integers for itself, so the bands share
 * only data they read. Within a band the pixels go in short chunks through a copy on the stack,
 * then through the first matrix at four times the 16-bit scale, then through the second, which
 * brings them back to 16 bits and limits them.
 */
#include "operators/tone/colour_space_conversion.h"

#include "core/params.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>

// The middle row of each entry adds up to 1 within rounding, so full white has Y = 1; a new entry
// can be checked the same way. Entries are known by position alone, so inserting one shifts the
// index of those after it.
const float MP_WorkingSpaceMatrices[MP_WORKING_SPACE_COUNT][9] = {
    // 0 sRGB
    {0.4360747f, 0.3850649f, 0.1430804f, 0.2225045f, 0.7168786f, 0.0606169f, 0.0139322f, 0.0971045f, 0.7141733f},
    // 1 Adobe RGB (1998)
    {0.6097559f, 0.2052401f, 0.1492240f, 0.3111242f, 0.6256560f, 0.0632197f, 0.0194811f, 0.0608902f, 0.7448387f},
    // 2 ProPhoto RGB
    {0.7976749f, 0.1351917f, 0.0313534f, 0.2880402f, 0.7118741f, 0.0000857f, 0.0f, 0.0f, 0.8252100f},
    // 3 Apple RGB
    {0.4755678f, 0.3396722f, 0.1489800f, 0.2551812f, 0.6725693f, 0.0722496f, 0.0184697f, 0.1133771f, 0.6933632f},
    // 4 Best RGB
    {0.6326696f, 0.2045558f, 0.1269946f, 0.2284569f, 0.7373523f, 0.0341908f, 0.0f, 0.0095142f, 0.8156958f},
    // 5 Beta RGB
    {0.6712537f, 0.1745834f, 0.1183829f, 0.3032726f, 0.6637861f, 0.0329413f, 0.0f, 0.0407010f, 0.7845090f},
    // 6 Bruce RGB
    {0.4941816f, 0.3204834f, 0.1495550f, 0.2521531f, 0.6844869f, 0.0633600f, 0.0157886f, 0.0629304f, 0.7464909f},
    // 7 CIE RGB
    {0.4868870f, 0.3062984f, 0.1710347f, 0.1746583f, 0.8247541f, 0.0005877f, -0.0012563f, 0.0169832f, 0.8094831f},
    // 8 ColorMatch RGB
    {0.5093439f, 0.3209071f, 0.1339691f, 0.2748840f, 0.6581315f, 0.0669845f, 0.0242545f, 0.1087821f, 0.6921735f},
    // 9 Don RGB 4
    {0.6457711f, 0.1933511f, 0.1250978f, 0.2783496f, 0.6879702f, 0.0336802f, 0.0037113f, 0.0179861f, 0.8035125f},
    // 10 ECI RGB
    {0.6502043f, 0.1780774f, 0.1359384f, 0.3202499f, 0.6020711f, 0.0776791f, 0.0f, 0.0678390f, 0.7573710f},
    // 11 Ekta Space PS5
    {0.5938914f, 0.2729801f, 0.0973485f, 0.2606286f, 0.7349465f, 0.0044249f, 0.0f, 0.0419969f, 0.7832131f},
    // 12 NTSC RGB
    {0.6343706f, 0.1852204f, 0.1446290f, 0.3109496f, 0.5915984f, 0.0974520f, -0.0011817f, 0.0555518f, 0.7708399f},
    // 13 PAL/SECAM RGB
    {0.4552773f, 0.3675500f, 0.1413926f, 0.2323025f, 0.7077956f, 0.0599019f, 0.0145457f, 0.1049154f, 0.7057489f},
    // 14 SMPTE-C RGB
    {0.4163290f, 0.3931464f, 0.1547446f, 0.2216999f, 0.7032549f, 0.0750452f, 0.0136576f, 0.0913604f, 0.7201920f},
    // 15 Wide Gamut RGB
    {0.7161046f, 0.1009296f, 0.1471858f, 0.2581874f, 0.7249378f, 0.0168748f, 0.0f, 0.0517813f, 0.7734287f},
    // 16 sRGB, D65
    {0.4124564f, 0.3575761f, 0.1804375f, 0.2126729f, 0.7151522f, 0.0721750f, 0.0193339f, 0.1191920f, 0.9503041f},
    // 17 Adobe RGB (1998), D65
    {0.5767309f, 0.1855540f, 0.1881852f, 0.2973769f, 0.6273491f, 0.0752741f, 0.0270343f, 0.0706872f, 0.9911085f},
    // 18 Apple RGB, D65
    {0.4497288f, 0.3162486f, 0.1844926f, 0.2446525f, 0.6720283f, 0.0833192f, 0.0251848f, 0.1411824f, 0.9224628f},
    // 19 Bruce RGB, D65
    {0.4674162f, 0.2944512f, 0.1886026f, 0.2410115f, 0.6835475f, 0.0754410f, 0.0219101f, 0.0736128f, 0.9933071f},
    // 20 PAL/SECAM RGB, D65
    {0.4306190f, 0.3415419f, 0.1783091f, 0.2220379f, 0.7066384f, 0.0713236f, 0.0201853f, 0.1295504f, 0.9390944f},
    // 21 SMPTE-C RGB, D65
    {0.3935891f, 0.3652497f, 0.1916313f, 0.2124132f, 0.7010437f, 0.0865432f, 0.0187423f, 0.1119313f, 0.9581563f},
    // 22 NTSC RGB, illuminant C
    {0.6068909f, 0.1735011f, 0.2003480f, 0.2989164f, 0.5865990f, 0.1144845f, 0.0f, 0.0660957f, 1.1162243f},
    // 23 CIE RGB, illuminant E
    {0.4887180f, 0.3106803f, 0.2006017f, 0.1762044f, 0.8129847f, 0.0108109f, 0.0f, 0.0102048f, 0.9897952f},
};

// Undoes entry 0 only as far as the truncated coefficients allow: white (65535, 65535, 65535) sent
// through entry 0 and then this matrix comes out as (65456, 65489, 65390).
const float MP_XYZToSRGBMatrix[9] = {3.1338561f, -1.6168667f, -0.4906146f, -0.9787684f, 1.9161415f,
                                     0.0334540f, 0.0719453f,  -0.2289914f, 1.4052427f};

int32_t MP_calcPixelColorSpaceConversion(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                         int32_t, int32_t, MP_Params *params)
{
    const float *m1 = params->p[3];
    const float *m2 = params->p[4];
    MP_RunRowPasses(height, 0, [=](int firstRow, int endRow) {
        // Truncated toward zero: -0.0012563 x 1024 = -1.286 becomes -1.
        int a[9], b[9];
        for (int i = 0; i < 9; ++i) {
            a[i] = int(m1[i] * 1024.0f);
            b[i] = int(m2[i] * 1024.0f);
        }
        // In chunks whose samples are copied aside first: the loop then reads memory it
        // does not write and vectorises when the source is the destination.
        constexpr size_t kChunkValues = 3 * 256;
        // The 768 values are 256 whole pixels, so no chunk boundary splits a pixel. The last chunk
        // of a band may be shorter but still holds a multiple of three.
        alignas(64) uint16_t samples[kChunkValues];
        // Widened before multiplying, because the sample count can pass the range of int: 30000 x
        // 30000 x 3 is 2.7 billion.
        const size_t end = size_t(endRow) * size_t(width) * 3;
        for (size_t first = size_t(firstRow) * size_t(width) * 3; first < end; first += kChunkValues) {
            const size_t count = std::min(kChunkValues, end - first);
            std::memcpy(samples, source + first, count * sizeof(uint16_t));
            uint16_t *out = destination + first;
            for (size_t i = 0; i < count; i += 3) {
                const int r = samples[i], g = samples[i + 1], bl = samples[i + 2];
                // Two fraction bits more than a 16-bit level.
                const int c0 = (a[0] * r + a[1] * g + a[2] * bl) >> 8;
                // Only two extra bits are kept to leave room for the second product: for white in
                // entry 0, c0 is 252412, and times the coefficient 3209 that is about 810 million,
                // inside 31 bits. With identity matrices a level of 1000 becomes 1000 x 1024 >> 8
                // = 4000 here and 4000 x 1024 >> 12 = 1000 below.
                const int c1 = (a[3] * r + a[4] * g + a[5] * bl) >> 8;
                const int c2 = (a[6] * r + a[7] * g + a[8] * bl) >> 8;
#pragma GCC unroll 3
                for (int k = 0; k < 3; ++k) {
                    // The shift removes the 10 bits of the coefficient scale and the two fraction
                    // bits. Colours outside the target space give sums below 0 or above 65535,
                    // which would wrap in the cast to 16 bits without the clamp.
                    const int o = (b[k * 3] * c0 + b[k * 3 + 1] * c1 + b[k * 3 + 2] * c2) >> 12;
                    out[i + size_t(k)] = uint16_t(std::clamp(o, 0, 65535));
                }
            }
        }
    });
    // The scratch samples lie on the stack, so no allocation can fail here.
    return 0;
}
