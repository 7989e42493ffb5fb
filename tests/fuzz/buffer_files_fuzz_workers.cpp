// The document model's workers as the buffer-file fuzzer needs them: the file jobs run one
// after the other on the calling thread, so that the target holds the file code alone and
// not every job of the model (alignment, fusion, image loading) with their libraries.

#include "model/alignment_thread.h"
#include "model/buffer_files.h"

#include <QByteArray>

QByteArray CompressByteArray(const QByteArray &data, int level)
{
    return qCompress(reinterpret_cast<const uchar *>(data.constData()), int(data.size()), level);
}

QByteArray UncompressByteArray(const QByteArray &data)
{
    return qUncompress(reinterpret_cast<const uchar *>(data.constData()), int(data.size()));
}

CAlignmentThread::~CAlignmentThread() = default;

void CAlignmentThread::run()
{
    const uint64_t bytes =
        m_iWidth > 0 && m_iHeight > 0 && m_iBytesPerPixel > 0 ? uint64_t(m_iWidth) * m_iHeight * m_iBytesPerPixel : 0;
    switch (m_iJob) {
    case eJobWriteBuffer:
        m_iResult |= bytes == 0 ? 1 : WriteBufferFiles(m_pBuffer, bytes, m_strPath);
        break;
    case eJobReadBuffer:
        m_iResult |= bytes == 0 ? 1 : ReadBufferFiles(m_pBuffer, bytes, m_strPath);
        break;
    case eJobWritePiece:
        m_iResult |= WriteBufferPiece(m_pBuffer, m_iOffset, m_iLength, m_strPath);
        break;
    default:
        m_iResult = 1;
        break;
    }
}

CAlignmentThreadSet::CAlignmentThreadSet(int suggestedCount) : m_iSuggestedCount(suggestedCount), m_iWaveSize(1) {}

CAlignmentThreadSet::~CAlignmentThreadSet()
{
    for (CAlignmentThread *worker : std::as_const(m_Threads))
        delete worker;
}

CAlignmentThread *CAlignmentThreadSet::AddThread(int job)
{
    auto *worker = new CAlignmentThread;
    worker->m_iJob = job;
    m_Threads.append(worker);
    return worker;
}

void CAlignmentThreadSet::Run()
{
    for (CAlignmentThread *worker : std::as_const(m_Threads)) {
        if (!worker->m_bRanOnCaller) {
            worker->run();
            worker->m_bRanOnCaller = true;
        }
    }
}

void CAlignmentThreadSet::LogThreadCount(int) {}
