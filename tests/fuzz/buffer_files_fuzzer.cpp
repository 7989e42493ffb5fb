// Feeds arbitrary bytes as a buffer file of the selective painter: masks and composite
// images that come with projects from other machines. The first three bytes choose the
// buffer's width and height (1 to 16 each) and the mode (bit 0 project compression, bit 1
// a composite image of 6 bytes per pixel instead of a mask of 2, bit 2 the rest split
// into two piece files at the fourth byte); the rest is the file. It is loaded together
// with a sound file of another buffer. Beyond not crashing: a refused load changes
// neither buffer; an accepted one fills the sound buffer with its file's values and, for
// plain single files, takes exactly the file whose length is the buffer's and its bytes.

#include "selectivepainter/buffer_files.h"

#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/image_buffers.h"

#include "core/engine_state.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

[[noreturn]] void bufferFilesFuzzFail(const char *what)
{
    std::fprintf(stderr, "buffer files: %s\n", what);
    std::abort();
}

bool bufferFilesFuzzWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    static QTemporaryDir folder;
    const int width = data[0] % 16 + 1;
    const int height = data[1] % 16 + 1;
    const bool compressed = (data[2] & 1) != 0;
    const int bytesPerPixel = (data[2] & 2) ? 6 : 2;
    const bool split = (data[2] & 4) != 0;
    const QByteArray file(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    const QString sound = QDir(folder.path()).filePath(QStringLiteral("CompositeImage00.dat"));
    const QString fuzzed = QDir(folder.path()).filePath(QStringLiteral("StandardMask00.dat"));
    QFile::remove(fuzzed + QStringLiteral("1"));
    MP_UI_SetCompression(compressed ? 1 : 0);

    const QByteArray soundBytes(2 * 3 * 6, char(0x5A));
    if (!bufferFilesFuzzWrite(sound, compressed ? qCompress(soundBytes) : soundBytes))
        return 0;
    if (split) {
        const qsizetype cut = qMin(qsizetype(data[3]), file.size());
        if (!bufferFilesFuzzWrite(fuzzed, file.left(cut)) ||
            !bufferFilesFuzzWrite(fuzzed + QStringLiteral("1"), file.mid(cut)))
            return 0;
    } else if (!bufferFilesFuzzWrite(fuzzed, file)) {
        return 0;
    }

    const size_t bytes = size_t(width) * size_t(height) * size_t(bytesPerPixel);
    std::vector<uchar> soundBuffer(soundBytes.size(), 0xC3);
    std::vector<uchar> fuzzedBuffer(bytes, 0xC3);
    Helper::CDataBufferList list;
    list.Append(sound, soundBuffer.data(), 2, 3, 6);
    list.Append(fuzzed, fuzzedBuffer.data(), width, height, bytesPerPixel);

    bool accepted = true;
    try {
        SePaLoadDataBufferList(list);
    } catch (const Helper::CExceptionIOFailure &) {
        accepted = false;
    }

    if (!accepted) {
        for (uchar b : soundBuffer)
            if (b != 0xC3)
                bufferFilesFuzzFail("refused load changed the sound buffer");
        for (uchar b : fuzzedBuffer)
            if (b != 0xC3)
                bufferFilesFuzzFail("refused load changed the fuzzed buffer");
        return 0;
    }
    if (std::memcmp(soundBuffer.data(), soundBytes.constData(), soundBuffer.size()) != 0)
        bufferFilesFuzzFail("sound buffer not loaded");
    if (!compressed && !split) {
        if (size_t(file.size()) != bytes)
            bufferFilesFuzzFail("file of another length accepted");
        if (std::memcmp(fuzzedBuffer.data(), file.constData(), bytes) != 0)
            bufferFilesFuzzFail("accepted file's bytes not taken");
    }
    return 0;
}
