// Feeds arbitrary bytes as a project's "RawModule/RawModule.ini" to the RAW module's
// project reader. Beyond not crashing or asking for memory the file does not justify: a
// refused or ignored file leaves the state untouched, and an accepted one gives a
// softening within 0..1.

#include "settings_files_fuzz.h"

#include "raw/raw_module_project.h"

#include "foundation/project_participants.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void rawProjectFuzzFail(const char *what)
{
    std::fprintf(stderr, "RAW module project state: %s\n", what);
    std::abort();
}

} // namespace

int FuzzRawModuleProjectFile(const uint8_t *data, size_t size)
{
    // A name of its own per input: Qt's settings cache would otherwise hand out what it
    // read from an earlier input of the same size and time.
    static unsigned run = 0;
    const QString path = SettingsFuzzWriteFile(QStringLiteral("RawModule%1.ini").arg(++run), data, size);
    if (path.isEmpty())
        return 0;
    SRawModuleProjectState state;
    state.iVersionMajor = 77;
    state.protect.iType = -5;
    const ERawModuleProjectRead result = RawModuleReadProjectState(path, state);
    if (result == ERawModuleProjectRead::eRead) {
        if (state.iVersionMajor != 1)
            rawProjectFuzzFail("another major version was read");
        if (!(state.protect.fSoften >= 0.0f && state.protect.fSoften <= 1.0f))
            rawProjectFuzzFail("softening outside 0..1");
    } else if (state.iVersionMajor != 77 || state.protect.iType != -5) {
        rawProjectFuzzFail("a file not read changed the state");
    }
    IProject::ClearProblems();
    QFile::remove(path);
    return 0;
}
