#pragma once
// The worker of the RAW module's previews: develops one picture with a copy of the value
// block through the document's RAW development routine. At most one runs at a time; the
// label that starts it hears its end as a queued finished() on the GUI thread.

#include "foundation/Helper/bounded_values.h"
#include "model/raw_module_data.h"

#include <QThread>

class CExposureSeries;

// What one calculation works on, copied by value into the thread: the source picture, the
// target of the same size (may be the source) and the whole value block.
struct SRawModuleCalcParams {
    Helper::SBufferView sSource;
    Helper::SBufferView sTarget;
    SRawModuleData sData;
};

class CRawModuleCalcThread : public QThread
{
    Q_OBJECT
public:
    CRawModuleCalcThread(QObject *parent, const SRawModuleCalcParams &params);
    // Waits for the end of the run: a thread object never goes while its thread works.
    ~CRawModuleCalcThread() override;

    const SRawModuleCalcParams &Params() const { return m_Params; }

    // The body of run(): develops params.sTarget from params.sSource with the block's
    // value part through the series. False, with nothing written, without a series, with
    // an empty view or with views of different sizes.
    static bool Develop(CExposureSeries *series, const SRawModuleCalcParams &params);

protected:
    void run() override;

private:
    SRawModuleCalcParams m_Params;
    // The document when the run was asked for, taken on the GUI thread: the module holds
    // the input, and the program's close ends the run before the series goes.
    CExposureSeries *m_pSeries = nullptr;
};
