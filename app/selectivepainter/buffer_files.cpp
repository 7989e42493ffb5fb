#include "selectivepainter/buffer_files.h"

#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/image_buffers.h"
#include "model/buffer_files.h"
#include "model/data_buffer_files.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <vector>

QString SePaPainterFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/") + QLatin1String(kSePaPainterFolderName);
}

QString SePaMaskFilePrefix(int maskType)
{
    switch (maskType) {
    case CSePa_MaskDescription::eStandard:
        return QStringLiteral("StandardMask");
    case CSePa_MaskDescription::eComposite:
        return QStringLiteral("CompositeMask");
    case CSePa_MaskDescription::eTexture:
        return QStringLiteral("TextureMask");
    case CSePa_MaskDescription::e3D:
        return QStringLiteral("3DMask");
    case CSePa_MaskDescription::eColorFilter:
        return QStringLiteral("ColorfilterMask");
    case CSePa_MaskDescription::eColorize:
        return QStringLiteral("ColorizeMask");
    default:
        return QString();
    }
}

QString SePaImageFilePrefix()
{
    return QStringLiteral("CompositeImage");
}

QString SePaBufferFileName(const QString &folder, const QString &prefix, int index)
{
    return QStringLiteral("%1/%2%3.dat").arg(folder, prefix).arg(index, 2, 10, QLatin1Char('0'));
}

int SePaReadBufferFiles(const Helper::CDataBufferList &list)
{
    const qsizetype n = list.m_FileNames.size();
    if (n <= 0 || list.m_Buffers.size() != n || list.m_Widths.size() != n || list.m_Heights.size() != n ||
        list.m_BytesPerPixel.size() != n)
        return 0;
    if (MT_LoadDataBuffer(list.Count(), list.m_FileNames, list.m_Buffers, list.m_Widths, list.m_Heights,
                          list.m_BytesPerPixel) == eDATABUFFER_OK)
        return -1;
    // Only a damaged set of files comes here: the files are read once more one by one to
    // name the first that fails.
    for (int i = 0; i < list.Count(); ++i) {
        uchar *buffer = list.m_Buffers[i];
        const quint64 bytes = quint64(list.m_Widths[i]) * quint64(list.m_Heights[i]) * quint64(list.m_BytesPerPixel[i]);
        if (buffer && ReadBufferFiles(buffer, bytes, list.m_FileNames[i]) != 0)
            return i;
    }
    return 0;
}

void SePaLoadDataBufferList(const Helper::CDataBufferList &list)
{
    const qsizetype n = list.m_FileNames.size();
    if (n <= 0 || list.m_Buffers.size() != n || list.m_Widths.size() != n || list.m_Heights.size() != n ||
        list.m_BytesPerPixel.size() != n)
        throw Helper::CExceptionIOFailure();
    // Buffer files come from other machines and other sessions. Every file is checked
    // against its buffer's byte count first, then all are read into memory of their own:
    // only when every one arrived whole are the buffers overwritten, so a refused load
    // leaves every buffer as it was (a plain read would leave zeros behind).
    const int count = list.Count();
    std::vector<QByteArray> staged(static_cast<size_t>(count));
    Helper::CDataBufferList reading;
    for (int i = 0; i < count; ++i) {
        const QString &fileName = list.m_FileNames[i];
        const quint64 bytes = quint64(list.m_Widths[i]) * quint64(list.m_Heights[i]) * quint64(list.m_BytesPerPixel[i]);
        uchar *into = nullptr;
        if (list.m_Buffers[i]) {
            if (StoredBufferLength(fileName, bytes) != bytes) {
                std::printf("SePaLoadDataBufferList() -> File does not match its buffer: %s\n", qPrintable(fileName));
                std::fflush(stdout);
                throw Helper::CExceptionIOFailure();
            }
            staged[size_t(i)].resize(qsizetype(bytes));
            into = reinterpret_cast<uchar *>(staged[size_t(i)].data());
        }
        reading.Append(fileName, into, list.m_Widths[i], list.m_Heights[i], list.m_BytesPerPixel[i]);
    }
    if (SePaReadBufferFiles(reading) >= 0)
        throw Helper::CExceptionIOFailure();
    for (int i = 0; i < count; ++i)
        if (uchar *buffer = list.m_Buffers[i])
            std::memcpy(buffer, staged[size_t(i)].constData(), size_t(staged[size_t(i)].size()));
}
