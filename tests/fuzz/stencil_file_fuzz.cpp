// Feeds arbitrary bytes as a stencil correction file (".sec") to the painter's reader.
// Such files travel from one user to the next. Beyond not crashing or asking for memory
// the file does not justify: a read yields at most 500 corrections in ascending slots, each
// with finite positions and its radius and opacity within their ranges, a refused file
// yields none, and what was read comes back the same after writing it out.

#include "settings_files_fuzz.h"
#include "tools/stencil_file.h"

#include <QFile>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

[[noreturn]] void stencilFileFuzzFail(const char *what)
{
    std::fprintf(stderr, "stencil correction file: %s\n", what);
    std::abort();
}

bool stencilFileFuzzSame(const SStencil &a, const SStencil &b)
{
    // Bit for bit, so that a NaN read back counts as the NaN written.
    const auto same = [](auto x, auto y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return a.bFindBestMatch == b.bFindBestMatch && same(a.fRadiusRel, b.fRadiusRel) && same(a.fOpacity, b.fOpacity) &&
           same(a.fPntDstPosRel.x(), b.fPntDstPosRel.x()) && same(a.fPntDstPosRel.y(), b.fPntDstPosRel.y()) &&
           same(a.fPntSrcPosRel.x(), b.fPntSrcPosRel.x()) && same(a.fPntSrcPosRel.y(), b.fPntSrcPosRel.y());
}

} // namespace

int FuzzStencilCorrectionFile(const uint8_t *data, size_t size)
{
    // A name of its own per input: Qt's settings cache would otherwise hand out what it
    // read from an earlier input of the same size and time.
    static unsigned run = 0;
    ++run;
    const QString path = SettingsFuzzWriteFile(QStringLiteral("stencils%1.sec").arg(run), data, size);
    if (path.isEmpty())
        return 0;
    std::vector<SStencilFileSlot> read;
    const EStencilFileRead verdict = ReadStencilFile(path, &read);
    QFile::remove(path);
    if (verdict != EStencilFileRead::Loaded) {
        if (!read.empty())
            stencilFileFuzzFail("a refused file gave corrections");
        return 0;
    }
    if (read.size() > eMAX_STENCILS)
        stencilFileFuzzFail("more than 500 corrections");
    for (size_t k = 0; k < read.size(); ++k) {
        if (read[k].uiSlot >= eMAX_STENCILS || (k > 0 && read[k].uiSlot <= read[k - 1].uiSlot))
            stencilFileFuzzFail("slots out of order or beyond the set");
        const SStencil &stencil = read[k].sStencil;
        if (!(stencil.fRadiusRel >= kStencilMinRadius && stencil.fRadiusRel <= kStencilMaxRadius) ||
            !(stencil.fOpacity >= 0.0f && stencil.fOpacity <= 1.0f))
            stencilFileFuzzFail("a radius or opacity outside its range");
        if (!std::isfinite(stencil.fPntDstPosRel.x()) || !std::isfinite(stencil.fPntDstPosRel.y()) ||
            !std::isfinite(stencil.fPntSrcPosRel.x()) || !std::isfinite(stencil.fPntSrcPosRel.y()))
            stencilFileFuzzFail("a position that is no finite number");
    }

    const QString copy = SettingsFuzzPath(QStringLiteral("stencils%1-copy.sec").arg(run));
    if (!WriteStencilFile(copy, read))
        return 0;
    std::vector<SStencilFileSlot> again;
    const EStencilFileRead second = ReadStencilFile(copy, &again);
    QFile::remove(copy);
    if (second != EStencilFileRead::Loaded || again.size() != read.size())
        stencilFileFuzzFail("a written set does not read back");
    for (size_t k = 0; k < read.size(); ++k)
        if (again[k].uiSlot != read[k].uiSlot || !stencilFileFuzzSame(again[k].sStencil, read[k].sStencil))
            stencilFileFuzzFail("a written correction reads back changed");
    return 0;
}
