// A settings set read from and written to its preset file. The file format lives in
// preset_files.cpp; here the set takes the file's header and operators over, asks the
// post-processing dock which kernels exist, and logs what the reader reports.

#include "post_processing.h"
#include "run_settings.h"

#include "pipeline_hooks.h"
#include "preset_files.h"

#include <QDateTime>

#include <cstdio>
#include <utility>

namespace {

void printLines(const QStringList &lines)
{
    for (const QString &line : lines)
        std::printf("%s\n", line.toUtf8().constData());
    // Flushed at once, since redirected output is buffered and the lines could otherwise appear
    // late or be lost in a crash.
    std::fflush(stdout);
}

} // namespace

bool CPostProcessing::LoadPreset(QStringList *messages)
{
    // Both stay empty without a dock. The reader then accepts every kernel name and keeps the
    // parameter kinds as the file stores them.
    PresetKernelCheck isKnownKernel;
    PresetParameterKinds catalogueKinds;
    if (IPostProcessingDockAccess *dock = PP_Dock()) {
        isKnownKernel = [dock](const QString &kernel) { return dock->hasKernel(kernel); };
        catalogueKinds = [dock](const QString &kernel) { return dock->parameterKinds(kernel); };
    }

    SPresetReadResult result = PP_ReadPresetFile(m_FilePath, isKnownKernel, catalogueKinds);
    printLines(result.Messages);
    if (messages)
        *messages = result.Messages;
    // Leaves before any member is touched. An incomplete result goes on: of five operators with
    // one unknown kernel, four are taken over and the return value is false.
    if (result.Status == EPresetReadStatus::Refused)
        return false;

    if (m_bAppendFlag) {
        m_Operators.append(result.Operators);
    } else {
        m_Operators = std::move(result.Operators);
        const SPresetHeader &header = result.Header;
        m_TimeStamp = header.TimeStamp;
        m_DisplayName = header.DisplayName;
        m_Category = header.Category;
        if (header.bHasSearchTag) {
            SetSearchTag(header.SearchTag);
        } else {
            // Without this, a set that is loaded again would keep the tag of the preset it held
            // before.
            m_SearchTag.clear();
            m_TranslatedSearchTag = QLatin1String("");
        }
    }
    return result.Status == EPresetReadStatus::Complete;
}

bool CPostProcessing::SavePreset(bool userCopy, QString *problem)
{
    SPresetHeader header;
    // The changes for a user copy go into this header only; the set in memory keeps its own
    // category and time stamp.
    header.TimeStamp = m_TimeStamp;
    header.DisplayName = m_DisplayName;
    header.Category = m_Category;
    header.SearchTag = m_SearchTag;
    // A user's copy of a shipped or addon preset becomes the user's own, dated now.
    if (userCopy && m_Category != QLatin1String("user")) {
        header.TimeStamp = uint32_t(QDateTime::currentSecsSinceEpoch());
        header.Category = QStringLiteral("user");
    }

    QString why;
    if (m_FilePath.isEmpty())
        why = QStringLiteral("no file path");
    else if (PP_WritePresetFile(m_FilePath, header, m_Operators, &why))
        return true;
    printLines({m_FilePath + QStringLiteral(" - Preset save failed: ") + why});
    if (problem)
        *problem = why;
    return false;
}

bool CPostProcessing::SavePresetAs(const QString &path, bool userCopy, QString *problem)
{
    // SavePreset writes to the member path, so it is swapped for the call and put back whether or
    // not the save succeeds.
    const QString previous = std::exchange(m_FilePath, path);
    const bool saved = SavePreset(userCopy, problem);
    m_FilePath = previous;
    return saved;
}

bool CPostProcessing::AppendPreset(const QString &path, QStringList *messages)
{
    // LoadPreset takes its path and mode from these two members. The flag gets its earlier value
    // back instead of false, so a caller that had set it finds it unchanged. Appending two
    // operators to a stack of three gives five, the new ones last.
    const QString previousPath = std::exchange(m_FilePath, path);
    const bool previousFlag = std::exchange(m_bAppendFlag, true);
    const bool loaded = LoadPreset(messages);
    m_bAppendFlag = previousFlag;
    m_FilePath = previousPath;
    return loaded;
}
