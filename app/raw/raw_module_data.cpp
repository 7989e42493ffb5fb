/*
 * Gives uniform access by id to RAW settings that are kept in several arrays and two integer
 * switches. Get and Set calls go through FloatPtr or BoolPtr to the slot, limiting floats to 0..1
 * both ways. An id without a slot reads as 0 or false, and writing to it does nothing.
 */
#include "raw/raw_module_data.h"

#include <algorithm>

namespace
{

template <typename Values, typename Float> Float *floatAddress(Values &v, int id)
{
    using E = SRawModuleData;
    if (id < 0 || id >= E::eVALUEFLOAT_COUNT)
        return nullptr;
    // The tests rely on the enum listing the groups in this ascending order without gaps. Each
    // later range subtracts its first id, so eFX_ND_TOP lands at fFxND[0].
    if (id <= E::ePALETTE_MAGENTA)
        return &v.fBase[id];
    if (id <= E::eDISTORTION_SCROLLV)
        return &v.fDistortion[id - E::eDISTORTION_VIGNETTE];
    if (id <= E::eFX_POLFILTER)
        return &v.fFxFirst[id - E::eFX_FOG];
    if (id <= E::eFX_AURA)
        return &v.fFxBlur[id - E::eFX_GAUSS_BLUR];
    if (id <= E::eFX_FRACTALGRAIN)
        return &v.fFxGrain[id - E::eFX_SEPIA];
    if (id <= E::eFX_ND_RIGHT)
        return &v.fFxND[id - E::eFX_ND_TOP];
    return &v.fColorFilter[id - E::eCOLORFILTER_RED];
}

} // namespace

void SRawModuleData::Reset()
{
    iVersionMajor = 1;
    iVersionMinor = 0;
    strName.clear();
    strHash.clear();
    iType = 0;
    values = SValues{};
    values.iProtectEffect = 0;
    values.iProtectShow = 0;
    values.fProtectSoften = 0.05f;
}

float *SRawModuleData::FloatPtr(int id)
{
    return floatAddress<SValues, float>(values, id);
}

const float *SRawModuleData::FloatPtr(int id) const
{
    return floatAddress<const SValues, const float>(values, id);
}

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
    // The cast only reuses the lookup; the result is const again and nothing is written.
    return const_cast<SRawModuleData *>(this)->BoolPtr(id);
}

float SRawModuleData::GetFloat(int id) const
{
    const float *v = FloatPtr(id);
    return v ? std::clamp(*v, 0.0f, 1.0f) : 0.0f;
}

void SRawModuleData::SetFloat(int id, float v)
{
    if (float *slot = FloatPtr(id))
        *slot = std::clamp(v, 0.0f, 1.0f);
}

bool SRawModuleData::GetBool(int id) const
{
    const int32_t *b = BoolPtr(id);
    return b && *b != 0;
}

void SRawModuleData::SetBool(int id, bool b)
{
    if (int32_t *slot = BoolPtr(id))
        *slot = b ? 1 : 0;
}
