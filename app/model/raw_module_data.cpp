/*
 * Turns the ids of RAW settings into addresses inside the value block and reads, writes, names and
 * compares settings through them. Float access runs from GetFloat or SetFloat through FloatPtr to
 * floatAddress, which alone knows where each id range is stored; the switches go the same way
 * through BoolPtr. An unknown id becomes a null pointer at the bottom of that path, and the
 * accessors above turn it into 0, false or no write. Clamping happens in the accessors, not in the
 * pointers, so code writing through FloatPtr can store values that GetFloat then reports
 * differently.
 */
#include "model/raw_module_data.h"

#include "foundation/Helper/maths_and_geometry.h"

#include <algorithm>
#include <cmath>

namespace
{

// Finds the array by testing the upper end of each id range in ascending order, then subtracts the
// range's first id to get the index. Each test relies on the earlier ones having taken all lower
// ids, so the order of the tests must follow the enumeration, not the order of the arrays in
// SValues. Example: eFX_GRAIN is 87, fails the tests against 66, 79, 83 and 85, passes the one
// against 88 and gives fFxGrain[87 - 86], the second element. One template serves the const and
// the writable block.
template <typename Values, typename Float> Float *floatAddress(Values &v, int id)
{
    using E = SRawModuleData;
    // Every later branch indexes an array without a check of its own, so this bound must come
    // first. The count itself, 101, is refused too; 100 is the last valid id.
    if (id < 0 || id >= E::eVALUEFLOAT_COUNT)
        return nullptr;
    // Ids 0 to 66 start at zero, so the id is the index here without any subtraction.
    if (id <= E::ePALETTE_MAGENTA)
        return &v.fBase[id];
    // 67 to 79 fill the 13 elements: eDISTORTION_SCROLLV gives 79 - 67 = 12, the last one. An
    // enumerator added inside a range needs a larger array and changes the size that SValues
    // asserts.
    if (id <= E::eDISTORTION_SCROLLV)
        return &v.fDistortion[id - E::eDISTORTION_VIGNETTE];
    if (id <= E::eFX_POLFILTER)
        return &v.fFxFirst[id - E::eFX_FOG];
    // Ids 84 and 85 come before the grain ids in the enumeration, but their array lies after
    // fFxGrain in the block. Stepping a pointer from one id to the next would therefore reach the
    // wrong field at this border.
    if (id <= E::eFX_AURA)
        return &v.fFxBlur[id - E::eFX_GAUSS_BLUR];
    if (id <= E::eFX_FRACTALGRAIN)
        return &v.fFxGrain[id - E::eFX_SEPIA];
    if (id <= E::eFX_ND_RIGHT)
        return &v.fFxND[id - E::eFX_ND_TOP];
    // Only 93 to 100 are left at this point, which gives indexes 0 to 7.
    return &v.fColorFilter[id - E::eCOLORFILTER_RED];
}

// Not-a-number goes to the low end like every other out-of-range value.
float rawDataClamped(float v)
{
    // The test for not-a-number has to precede the clamp: comparisons with NaN are false, so
    // std::clamp would hand it back unchanged. Infinities need no special case and end at 0 or 1.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// The enumerators' names in id order: the keys of the settings files.
const char *const kRawDataFloatNames[SRawModuleData::eVALUEFLOAT_COUNT] = {"eWHITEBALANCE_TEMPERATURE",
                                                                           "eWHITEBALANCE_RED",
                                                                           "eWHITEBALANCE_GREEN",
                                                                           "eWHITEBALANCE_BLUE",
                                                                           "eDENOISE_QUALITY",
                                                                           "eDENOISE_NOISE",
                                                                           "eDENOISE_COLOR",
                                                                           "eDENOISE_COLORCLOUDS",
                                                                           "eDENOISE_BANDING",
                                                                           "eDENOISE_SMOOTH",
                                                                           "eDENOISE_HOTPIXEL",
                                                                           "eDENOISE_SHARPEN",
                                                                           "eCOLORBALANCE_CR",
                                                                           "eCOLORBALANCE_MG",
                                                                           "eCOLORBALANCE_YB",
                                                                           "eCOLORBALANCE_WHITE",
                                                                           "eCOLORBALANCE_WHITE_CR",
                                                                           "eCOLORBALANCE_WHITE_MG",
                                                                           "eCOLORBALANCE_WHITE_YB",
                                                                           "eCOLORBALANCE_BLACK",
                                                                           "eCOLORBALANCE_BLACK_CR",
                                                                           "eCOLORBALANCE_BLACK_MG",
                                                                           "eCOLORBALANCE_BLACK_YB",
                                                                           "eEXPOSE_EV",
                                                                           "eEXPOSE_EV_FINE",
                                                                           "eEXPOSE_BRILLIANCE",
                                                                           "eEXPOSE_GAMMA",
                                                                           "eEXPOSE_DYN_BRIGHTNESS",
                                                                           "eEXPOSE_CONTRAST",
                                                                           "eEXPOSE_SHADOWS",
                                                                           "eEXPOSE_LIGHTS",
                                                                           "eEXPOSE_SOFTCONTRAST",
                                                                           "eEXPOSE_BALANCE_SHADOWS",
                                                                           "eEXPOSE_BALANCE_LIGHTS",
                                                                           "eEXPOSE_BLACKPOINT",
                                                                           "eEXPOSE_WHITEPOINT",
                                                                           "eDETAIL_CLARITY",
                                                                           "eDETAIL_CLARITY_SHADOWS",
                                                                           "eDETAIL_CLARITY_MIDTONES",
                                                                           "eDETAIL_CLARITY_LIGHTS",
                                                                           "eDETAIL_MICRODETAIL",
                                                                           "eDETAIL_MICRODETAIL_SHADOWS",
                                                                           "eDETAIL_MICRODETAIL_MIDTONES",
                                                                           "eDETAIL_MICRODETAIL_LIGHTS",
                                                                           "eDETAIL_SOFTDETAIL",
                                                                           "eCOLOR_CA_GREEN",
                                                                           "eCOLOR_CA_BLUE",
                                                                           "eCOLOR_CA_RED",
                                                                           "eCOLOR_ABERRATION",
                                                                           "eCOLOR_DYNAMIC",
                                                                           "eCOLOR_INTENSITY",
                                                                           "eCOLOR_SHADOWS",
                                                                           "eCOLOR_LIGHTS",
                                                                           "eCOLOR_PASTELL",
                                                                           "eCOLOR_BLEACHBYPASS",
                                                                           "eCOLOR_GAMMA_RED",
                                                                           "eCOLOR_GAMMA_GREEN",
                                                                           "eCOLOR_GAMMA_BLUE",
                                                                           "eCOLOR_HUE",
                                                                           "ePALETTE_RED",
                                                                           "ePALETTE_ORANGE",
                                                                           "ePALETTE_YELLOW",
                                                                           "ePALETTE_GREEN",
                                                                           "ePALETTE_CYAN",
                                                                           "ePALETTE_BLUE",
                                                                           "ePALETTE_PURPLE",
                                                                           "ePALETTE_MAGENTA",
                                                                           "eDISTORTION_VIGNETTE",
                                                                           "eDISTORTION_LENS",
                                                                           "eDISTORTION_ROTATE",
                                                                           "eDISTORTION_VERTICAL",
                                                                           "eDISTORTION_HORIZONTAL",
                                                                           "eDISTORTION_ZOOM",
                                                                           "eDISTORTION_TRAPEZH",
                                                                           "eDISTORTION_TRAPEZV",
                                                                           "eDISTORTION_STRETCHV",
                                                                           "eDISTORTION_STRETCHH",
                                                                           "eDISTORTION_ASPECT",
                                                                           "eDISTORTION_SCROLLH",
                                                                           "eDISTORTION_SCROLLV",
                                                                           "eFX_FOG",
                                                                           "eFX_HIGHLIGHTS",
                                                                           "eFX_VEILINGGLARE",
                                                                           "eFX_POLFILTER",
                                                                           "eFX_GAUSS_BLUR",
                                                                           "eFX_AURA",
                                                                           "eFX_SEPIA",
                                                                           "eFX_GRAIN",
                                                                           "eFX_FRACTALGRAIN",
                                                                           "eFX_ND_TOP",
                                                                           "eFX_ND_BOTTOM",
                                                                           "eFX_ND_LEFT",
                                                                           "eFX_ND_RIGHT",
                                                                           "eCOLORFILTER_RED",
                                                                           "eCOLORFILTER_ORANGE",
                                                                           "eCOLORFILTER_YELLOW",
                                                                           "eCOLORFILTER_YELLOGREEN",
                                                                           "eCOLORFILTER_GREEN",
                                                                           "eCOLORFILTER_CYAN",
                                                                           "eCOLORFILTER_BLUE",
                                                                           "eCOLORFILTER_PURPLE"};

} // namespace

// Also run by the constructor, so a new block and a reset one hold the same state. Any field added
// to the header part has to be set here as well, or a reused block would keep its old content.
void SRawModuleData::Reset()
{
    iVersionMajor = 1;
    iVersionMinor = 0;
    strName.clear();
    strHash.clear();
    iType = 0;
    // Replacing the whole struct applies its member defaults, which zero every float array and
    // both switches at once. A field added to SValues is thus covered as soon as it has a default.
    values = SValues{};
    values.iProtectEffect = 0;
    values.iProtectShow = 0;
    values.fProtectSoften = 0.05f;
}

float *SRawModuleData::FloatPtr(int id)
{
    // The template arguments are spelled out because Float appears only in the return type and
    // cannot be deduced from the call.
    return floatAddress<SValues, float>(values, id);
}

const float *SRawModuleData::FloatPtr(int id) const
{
    return floatAddress<const SValues, const float>(values, id);
}

// The two switches lie apart in the block, one between the distortion and effect floats and one at
// the very end, so they are picked by name instead of by index. Switch ids count from 0 on their
// own: 0 means eDISTORTION_AUTOFIT here but eWHITEBALANCE_TEMPERATURE in FloatPtr.
int32_t *SRawModuleData::BoolPtr(int id)
{
    if (id == eDISTORTION_AUTOFIT)
        return &values.iAutofit;
    if (id == ePANORAMA_MODE)
        return &values.iPanoramaMode;
    return nullptr;
}

const int32_t *SRawModuleData::BoolPtr(int id) const
{
    // Casting const away is harmless for the block, since the writable overload only takes an
    // address and the result becomes a pointer to const again on return.
    return const_cast<SRawModuleData *>(this)->BoolPtr(id);
}

float SRawModuleData::GetFloat(int id) const
{
    const float *v = FloatPtr(id);
    // Clamps on reading as well, because FloatPtr, CopyValues and the public values member can
    // bring in numbers that SetFloat never saw. The stored number is left as it is: a slot holding
    // 1.5 reads as 1 and still contains 1.5.
    return v ? rawDataClamped(*v) : 0.0f;
}

void SRawModuleData::SetFloat(int id, float v)
{
    if (float *slot = FloatPtr(id))
        *slot = rawDataClamped(v);
}

bool SRawModuleData::GetBool(int id) const
{
    const int32_t *b = BoolPtr(id);
    // The null test comes first and stops the evaluation, so an unknown id is never dereferenced.
    return b && *b != 0;
}

void SRawModuleData::SetBool(int id, bool b)
{
    // Stores exactly 1 or 0, whatever non-zero number the slot held before.
    if (int32_t *slot = BoolPtr(id))
        *slot = b ? 1 : 0;
}

QString SRawModuleData::GetName(EValueFloat id)
{
    // An enum variable can carry a number outside its enumerators, for instance after a cast from
    // a loop counter, so the range is checked as an int before the table is indexed.
    if (int(id) < 0 || int(id) >= eVALUEFLOAT_COUNT)
        return QStringLiteral("___UNKNOWN___");
    // The table is indexed by id, so a new enumerator needs its name at the same position. The
    // array bound rejects surplus names at compile time, but a forgotten one shifts the names
    // after it and leaves a null pointer at the end.
    return QString::fromLatin1(kRawDataFloatNames[id]);
}

// Chosen by the argument's enum type, which matters because the ids of both enumerations overlap:
// a plain number has to be cast to the right one first.
QString SRawModuleData::GetName(EValueBool id)
{
    switch (id) {
    case eDISTORTION_AUTOFIT:
        return QStringLiteral("eDISTORTION_AUTOFIT");
    case ePANORAMA_MODE:
        return QStringLiteral("ePANORAMA_MODE");
    default:
        return QStringLiteral("___UNKNOWN___");
    }
}

// Compares through the accessors id by id and stops at the first difference. A comparison of the
// raw bytes would give other answers, since it would include the protect fields and tell apart
// values that read the same.
bool SRawModuleData::IsEqual(const SRawModuleData &other) const
{
    // Both sides are clamped before the comparison, so stored values of 1.2 and 1.7 count as
    // equal: each reads as 1.
    for (int id = 0; id < eVALUEFLOAT_COUNT; ++id)
        if (!Helper::FuzzyEqual(GetFloat(id), other.GetFloat(id)))
            return false;
    // Switches are compared as truth values, which makes a stored 7 equal to a stored 1.
    for (int id = 0; id < eVALUEBOOL_COUNT; ++id)
        if (GetBool(id) != other.GetBool(id))
            return false;
    return true;
}
