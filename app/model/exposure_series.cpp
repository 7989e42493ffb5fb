#include "model/exposure_series.h"

CExposureSeries::~CExposureSeries()
{
    for (CExposure *exposure : std::as_const(m_vExposures))
        delete exposure;
    m_vExposures.clear();
}
