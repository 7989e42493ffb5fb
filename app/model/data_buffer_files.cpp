#include "model/data_buffer_files.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/image_buffers.h"

#include "model/alignment_thread.h"

#include "core/engine_buffers.h"
#include "core/engine_timer.h"
#include "hdr/buffer_probe.h"

#include <algorithm>
#include <cstdio>

namespace
{

int RunAll(const char *name, int job, int count, const QStringList &fileNames, const QList<uchar *> &buffers,
           const QList<int> &widths, const QList<int> &heights, const QList<int> &bytesPerPixel)
{
    const double stamp = MP_GetTimeStamp();
    std::printf("%s", name);
    int result = eDATABUFFER_OK;
    if (count < 0 || fileNames.size() < count || buffers.size() < count || widths.size() < count ||
        heights.size() < count || bytesPerPixel.size() < count) {
        result = eDATABUFFER_MISSING_LIST;
    } else if (count > 0) {
        MP_ClearBuffer();
        // Every job may hold a buffer's worth of memory while it compresses or inflates:
        // the entries go in sets of at most as many as fit, one set after the other.
        const int allowed = std::max(1, MP_GetMaxBufferCount(widths[0], heights[0], 6));
        for (int first = 0; first < count; first += allowed) {
            CAlignmentThreadSet set(allowed);
            for (int i = first; i < std::min(count, first + allowed); ++i) {
                if (!buffers[i])
                    continue;
                CAlignmentThread *worker = set.AddThread(job);
                worker->m_pBuffer = buffers[i];
                worker->m_strPath = fileNames[i];
                worker->m_iWidth = widths[i];
                worker->m_iHeight = heights[i];
                worker->m_iBytesPerPixel = bytesPerPixel[i];
            }
            set.Run();
            for (const CAlignmentThread *worker : set.Threads())
                if (worker->m_iResult != 0)
                    result = eDATABUFFER_FAILED;
        }
    }
    std::printf(" - Error:%d - Time: %.0f ms\n", result, MP_GetElapsedMs(stamp));
    std::fflush(stdout);
    return result;
}

} // namespace

int MT_SaveDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel)
{
    return RunAll("MT_SaveDataBuffer", CAlignmentThread::eJobWriteBuffer, count, fileNames, buffers, widths, heights,
                  bytesPerPixel);
}

int MT_LoadDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel)
{
    return RunAll("MT_LoadDataBuffer", CAlignmentThread::eJobReadBuffer, count, fileNames, buffers, widths, heights,
                  bytesPerPixel);
}

// The buffer list of the foundation writes and reads through the file jobs above; its
// saving lives here so that the foundation does not depend on the file layer.
namespace Helper
{

void CDataBufferList::Save()
{
    CheckLists();
    if (MT_SaveDataBuffer(Count(), m_FileNames, m_Buffers, m_Widths, m_Heights, m_BytesPerPixel) != 0)
        throw CExceptionIOFailure();
}

void CDataBufferList::Load()
{
    CheckLists();
    if (MT_LoadDataBuffer(Count(), m_FileNames, m_Buffers, m_Widths, m_Heights, m_BytesPerPixel) != 0)
        throw CExceptionIOFailure();
}

} // namespace Helper
