#include "raw/raw_module_calc_thread.h"

#include "model/exposure_series.h"
#include "pipeline/post_processing.h"

CRawModuleCalcThread::CRawModuleCalcThread(QObject *parent, const SRawModuleCalcParams &params)
    : QThread(parent), m_Params(params), m_pSeries(g_pCurrentExposureSeries)
{
}

CRawModuleCalcThread::~CRawModuleCalcThread()
{
    wait();
}

bool CRawModuleCalcThread::Develop(CExposureSeries *series, const SRawModuleCalcParams &params)
{
    if (!series || !params.sSource.IsValid() || !params.sTarget.IsValid() || params.sSource.Size != params.sTarget.Size)
        return false;
    // Only the value part goes to the routine; the profile header stays behind.
    SRawModuleData block;
    block.CopyValues(params.sData);
    // The whole run reports the engine progress from 0 to 1.
    series->CalcRAWAdjustOnBuffer(&block, params.sSource.Size.width(), params.sSource.Size.height(),
                                  params.sSource.pData, params.sTarget.pData, -1, 0.0f, 1.0f, 1.0f);
    return true;
}

void CRawModuleCalcThread::run()
{
    // The series cannot change meanwhile: the module holds the application's input until
    // the end of this run reaches the GUI thread, files from outside wait while the module
    // is open, and the module's close aborts and waits for this run.
    Develop(m_pSeries, m_Params);
}
