// A host's plug-in hands images over in a ".lif" file: the images are loaded as one
// series (a file that names none opens the series file dialog), and what the host expects
// back (the plug-in type, the folders and the result's name) is kept for sending the
// result. A file that cannot be trusted is refused whole with its reason; a load that
// fails (or whose dialog is cancelled) leaves the window as it was, so that a filter
// plug-in's file never leaves the window in filter plug-in mode without its images.

#include "shell/main_window.h"

#include "projects/handover_file.h"

#include <cstdio>

namespace
{

const char *RefusalText(EHandOverError error)
{
    switch (error) {
    case EHandOverError::None:
        break;
    case EHandOverError::Unreadable:
        return QT_TRANSLATE_NOOP("HDRMainWindow", "Die Übergabedatei konnte nicht gelesen werden.");
    case EHandOverError::TooLarge:
        return QT_TRANSLATE_NOOP("HDRMainWindow", "Die Übergabedatei ist zu groß.");
    case EHandOverError::TooManyImages:
        return QT_TRANSLATE_NOOP("HDRMainWindow", "Die Übergabedatei nennt zu viele Bilder.");
    case EHandOverError::RelativeImportPath:
        return QT_TRANSLATE_NOOP("HDRMainWindow", "Die Übergabedatei nennt keinen vollständigen Bildordner.");
    case EHandOverError::ImageOutsideFolder:
        return QT_TRANSLATE_NOOP("HDRMainWindow", "Die Übergabedatei nennt Bilder außerhalb ihres Bildordners.");
    case EHandOverError::BadExportImage:
        return QT_TRANSLATE_NOOP("HDRMainWindow", "Die Übergabedatei nennt keinen gültigen Namen für das Ergebnis.");
    case EHandOverError::RelativeExportPath:
        return QT_TRANSLATE_NOOP("HDRMainWindow", "Die Übergabedatei nennt keinen vollständigen Zielordner.");
    case EHandOverError::ResultOverwritesInput:
        return QT_TRANSLATE_NOOP("HDRMainWindow",
                                 "Das Ergebnis würde ein übergebenes Bild überschreiben. Die Übergabedatei wird "
                                 "nicht geladen.");
    }
    return "";
}

void PrintLine(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

} // namespace

bool HDRMainWindow::LoadHandOverFile(const QString &path, bool allowFilterPluginMode)
{
    const QString rule(63, QLatin1Char('-'));
    PrintLine(rule);
    PrintLine(QStringLiteral("Open .lif File: ") + path);
    const SHandOverRead read = ReadHandOverFile(path);
    const SHandOverFile &file = read.file;
    PrintLine(QStringLiteral("SourceApplication: ") + file.sourceApplication);
    PrintLine(QStringLiteral("ImageCount: ") + QString::number(file.imageCount));
    PrintLine(QStringLiteral("ImportPath: ") + file.importPath);
    PrintLine(QStringLiteral("ExportPath: ") + file.exportPath);
    PrintLine(QStringLiteral("SourcePath: ") + file.sourcePath);
    PrintLine(QStringLiteral("PluginType: ") + file.pluginType);
    PrintLine(QStringLiteral("ExportFile: ") + file.exportImage);
    for (qsizetype i = 0; i < file.imagePaths.size(); ++i)
        PrintLine(QStringLiteral("Path of Image %1: %2").arg(i).arg(file.imagePaths[i]));
    PrintLine(rule);
    std::fflush(stdout);

    activateWindow();
    raise();
    if (read.error != EHandOverError::None) {
        ShowWarningBox(tr("Übergabedatei abgelehnt"), tr(RefusalText(read.error)));
        return false;
    }
    const bool filterPlugin = file.pluginType == QLatin1String("FILTER");
    if (filterPlugin && !allowFilterPluginMode) {
        ShowFilterPluginRefusal(4);
        return false;
    }

    m_bWelcomeShown = true;
    addStatistic(QStringLiteral("m_iLIFImports"), 1);
    addStatistic(QStringLiteral("m_iLIFImagesLoaded"), int(file.imagePaths.size()));
    // Set before the load, which a filter plug-in's file may pass only while the window
    // is in filter plug-in mode.
    const QString previousType = m_sPluginType;
    SetPluginType(file.pluginType);
    if (filterPlugin)
        ReportUsageEvent(QStringLiteral("0002_StartAsFilterPlugin"));
    if (file.sourceApplication == QLatin1String("Lightroom"))
        ReportUsageEvent(QStringLiteral("0116_ImportFromLightroom"));

    if (!loadExposureLatitude(file.imagePaths, true)) {
        // The loader has said what failed. Without the images there is nothing to send
        // back: the window stays as it was.
        SetPluginType(previousType);
        UpdateWindowTitle();
        return false;
    }
    // The load reset the document, and with it the hand-over state.
    m_sImportPath = file.importPath;
    SetPluginHandOver(file.sourcePath, file.pluginType, file.exportImage, file.exportPath);
    SetImportApplication(file.sourceApplication, file.pluginType);
    return true;
}
