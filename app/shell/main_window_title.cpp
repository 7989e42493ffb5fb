// The window title: product, bitness and version, then the piece of work: the video, the
// project file or the series' master image with the number of further images, each
// marked with "*" while the work has changes that are not saved (the same answer that the
// save command and the save question follow, also for work not yet saved as a project).

#include "shell/main_window.h"

#include "foundation/program_version.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"

#include <QAction>
#include <QCoreApplication>

std::optional<QString> HDRMainWindow::ComposeWindowTitle(const SWindowTitleInputs &inputs)
{
    if (inputs.batchMode)
        return std::nullopt;
    const QString product = QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN");
    const QString bitness = QLatin1Char('(') + tr("64-Bit") + QLatin1Char(')');

    const QString mark = inputs.unsavedChanges ? QStringLiteral("*") : QString();
    QString document;
    if (inputs.pluginType == QLatin1String("FILTER")) {
        // The host's image has no name of its own.
    } else if (inputs.videoLoaded && !inputs.videoFilePath.isEmpty()) {
        document = QStringLiteral(" - ") + mark + inputs.videoFilePath;
    } else if (!inputs.projectPath.isEmpty()) {
        document = QStringLiteral(" - ") + mark + inputs.projectPath;
    } else if (inputs.hasSeries) {
        if (!inputs.masterFilePath.isEmpty())
            document = QStringLiteral(" - ") + mark + inputs.masterFilePath;
        if (inputs.exposureCount > 1)
            document += QStringLiteral(" (+%1)").arg(inputs.exposureCount - 1);
    }

    QString title =
        product + QLatin1Char(' ') + bitness + QStringLiteral(" - ") + QLatin1String(kProgramVersionText) + document;
    // Runs of blanks shrink, up to 32 in a row.
    for (int pass = 0; pass < 5; ++pass)
        title.replace(QStringLiteral("  "), QStringLiteral(" "));
    return title;
}

void HDRMainWindow::UpdateWindowTitle()
{
    SWindowTitleInputs inputs;
    inputs.batchMode = MP_UI_GetBatchMode() != 0;
    inputs.pluginType = m_sPluginType;
    inputs.videoLoaded = m_bVideoLoaded;
    inputs.videoFilePath = m_sVideoFilePath;
    inputs.projectPath = m_sProjectPath;
    inputs.unsavedChanges = HasUnsavedChanges();
    inputs.hasSeries = m_pExposureSeries != nullptr;
    if (m_pExposureSeries) {
        if (m_pExposureSeries->m_pMaster)
            inputs.masterFilePath = m_pExposureSeries->m_pMaster->GetFilePath();
        inputs.exposureCount = int(m_pExposureSeries->m_Exposures.size());
    }
    if (const std::optional<QString> title = ComposeWindowTitle(inputs))
        setWindowTitle(*title);
}
