// Feeds arbitrary bytes as a RAW module profile file ("UserProfile0.prf"); users copy
// profiles between machines and edit them by hand. Beyond not crashing: a refused file is
// not written over, every value read lies in 0..1, and a profile read comes back the same
// (values and header) after it has been written into a new file and read again.

#include "settings_files_fuzz.h"

#include "raw/raw_module_content.h"
#include "raw/raw_module_profile_files.h"

#include <QFile>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The content management's lists of the values active for the current image: here every
// value is active, so that every key of the file is read and written.
QList<int> g_vecActiveFloatValues;
QList<int> g_vecActiveBoolValues;

namespace
{

[[noreturn]] void rawProfileFuzzFail(const char *what)
{
    std::fprintf(stderr, "RAW module profile: %s\n", what);
    std::abort();
}

QByteArray rawProfileFuzzBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool rawProfileFuzzSameHeader(const SRawModuleData &a, const SRawModuleData &b)
{
    return a.strName == b.strName && a.strHash == b.strHash && a.iType == b.iType &&
           a.iVersionMajor == b.iVersionMajor && a.iVersionMinor == b.iVersionMinor;
}

} // namespace

int FuzzRawModuleProfileFile(const uint8_t *data, size_t size)
{
    if (g_vecActiveFloatValues.isEmpty()) {
        for (int id = 0; id < SRawModuleData::eVALUEFLOAT_COUNT; ++id)
            g_vecActiveFloatValues.append(id);
        g_vecActiveBoolValues = {SRawModuleData::eDISTORTION_AUTOFIT, SRawModuleData::ePANORAMA_MODE};
    }
    const QString path = SettingsFuzzWriteFile(QStringLiteral("UserProfile0.prf"), data, size);
    if (path.isEmpty())
        return 0;
    SRawModuleData fallback;
    for (int id = 0; id < SRawModuleData::eVALUEFLOAT_COUNT; ++id)
        fallback.SetFloat(id, 0.5f);

    SRawModuleData read;
    if (!CRawModuleProfile::ReadFile(path, fallback, &read)) {
        const QByteArray before = rawProfileFuzzBytes(path);
        if (CRawModuleProfile::WriteToPath(path, SRawModuleData()) || rawProfileFuzzBytes(path) != before)
            rawProfileFuzzFail("a refused file was written over");
        return 0;
    }
    for (int id = 0; id < SRawModuleData::eVALUEFLOAT_COUNT; ++id) {
        const float value = *read.FloatPtr(id);
        if (std::isnan(value) || value < 0.0f || value > 1.0f)
            rawProfileFuzzFail("a value outside 0..1");
    }
    for (int id = 0; id < SRawModuleData::eVALUEBOOL_COUNT; ++id)
        if (*read.BoolPtr(id) != 0 && *read.BoolPtr(id) != 1)
            rawProfileFuzzFail("a switch other than 0 or 1");
    (void)read.IsValid(CRawModuleProfile::CalcHash(QStringLiteral("UserProfile0.prf")), CRawModuleProfile::eUSER);

    const QString again = SettingsFuzzPath(QStringLiteral("UserProfile1.prf"));
    QFile::remove(again);
    if (!CRawModuleProfile::WriteToPath(again, read))
        rawProfileFuzzFail("a profile read could not be written");
    SRawModuleData reread;
    if (!CRawModuleProfile::ReadFile(again, fallback, &reread))
        rawProfileFuzzFail("a profile written was refused");
    if (!reread.IsEqual(read) || !rawProfileFuzzSameHeader(reread, read))
        rawProfileFuzzFail("the profile changed on the way through a file");
    return 0;
}
