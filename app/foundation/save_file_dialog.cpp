#include "foundation/save_file_dialog.h"

#include "foundation/dialog_bases.h"
#include "foundation/main_window_hooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <utility>

namespace GUI
{

namespace
{

QString saveDialogText(const char *text)
{
    return QCoreApplication::translate("GUI", text);
}

// The endings of a filter's patterns, in order: "Jpeg 8-Bit (*.jpg)" gives ".jpg",
// "TIFF 32-Bit (*.tif32 *.tif)" gives ".tif32" and ".tif", "*.sec" gives ".sec".
QStringList saveDialogFilterEndings(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[A-Za-z0-9_]+)"));
    QStringList endings;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(filter))
        endings << match.captured(1);
    return endings;
}

QString saveDialogShownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The question before existing files are replaced; true for "Ja".
bool saveDialogMayReplace(QWidget *parent, const QString &caption, const QStringList &existing,
                          const QStringList &sources)
{
    QStringList paragraphs;
    if (!sources.isEmpty()) {
        QStringList shown;
        for (const QString &source : sources)
            shown << saveDialogShownPath(source);
        paragraphs << saveDialogText(QT_TRANSLATE_NOOP("GUI", "Dies ist das Bild, an dem Sie gerade arbeiten:")) +
                          QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
    }
    if (existing.size() == 1 && !sources.isEmpty()) {
        paragraphs << saveDialogText(QT_TRANSLATE_NOOP("GUI", "Soll es ersetzt werden?"));
    } else if (existing.size() == 1) {
        paragraphs << saveDialogText(QT_TRANSLATE_NOOP("GUI", "Die Datei %1 besteht bereits."))
                          .arg(saveDialogShownPath(existing.front()));
        paragraphs << saveDialogText(QT_TRANSLATE_NOOP("GUI", "Soll sie ersetzt werden?"));
    } else {
        // A long series is named by its first files.
        constexpr int kNamed = 8;
        QStringList shown;
        for (int i = 0; i < existing.size() && i < kNamed; ++i)
            shown << saveDialogShownPath(existing[i]);
        if (existing.size() > kNamed)
            shown << saveDialogText(QT_TRANSLATE_NOOP("GUI", "und %1 weitere")).arg(existing.size() - kNamed);
        paragraphs << saveDialogText(QT_TRANSLATE_NOOP("GUI", "Diese Dateien bestehen bereits:")) + QLatin1Char('\n') +
                          shown.join(QLatin1Char('\n'));
        paragraphs << saveDialogText(QT_TRANSLATE_NOOP("GUI", "Sollen sie ersetzt werden?"));
    }
    HDRMessageBox box(parent, sources.isEmpty() ? QMessageBox::Question : QMessageBox::Warning, caption,
                      paragraphs.join(QStringLiteral("\n\n")), saveDialogText(QT_TRANSLATE_NOOP("GUI", "Ja")),
                      saveDialogText(QT_TRANSLATE_NOOP("GUI", "Nein")));
    box.setObjectName(QStringLiteral("saveOverwriteQuestion"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    box.exec();
    return box.IsYesClicked();
}

} // namespace

QString PathWithFilterEnding(const QString &path, const QString &filter)
{
    const QStringList endings = saveDialogFilterEndings(filter);
    for (const QString &ending : endings)
        if (path.endsWith(ending, Qt::CaseInsensitive))
            return path;
    return endings.isEmpty() ? path : path + endings.front();
}

bool IsSameFile(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    const QFileInfo a(first), b(second);
    const QString canonicalA = a.canonicalFilePath(), canonicalB = b.canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

QString AskSaveFilePath(SSaveFileDialog &dialog)
{
    QStringList sourcePictures = dialog.sourcePictures;
    if (g_MainWindowHooks)
        sourcePictures << g_MainWindowHooks->SourcePicturePaths();
    QString start = dialog.start;
    QString filter = dialog.selectedFilter;
    for (;;) {
        QFileDialog fileDialog(dialog.parent, dialog.caption, start, dialog.filters);
        if (!dialog.objectName.isEmpty())
            fileDialog.setObjectName(dialog.objectName);
        fileDialog.setAcceptMode(QFileDialog::AcceptSave);
        fileDialog.setFileMode(QFileDialog::AnyFile);
        fileDialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!filter.isEmpty())
            fileDialog.selectNameFilter(filter);
        if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
            return QString();
        filter = fileDialog.selectedNameFilter();
        QString path = fileDialog.selectedFiles().front();
        if (!dialog.keepsEnding || !dialog.keepsEnding(path))
            path = PathWithFilterEnding(path, filter.isEmpty() ? dialog.filters : filter);

        const QStringList written = dialog.filesWritten ? dialog.filesWritten(path) : QStringList{path};
        QStringList existing, sources;
        for (const QString &file : written) {
            if (!QFileInfo::exists(file))
                continue;
            existing << file;
            for (const QString &source : std::as_const(sourcePictures))
                if (IsSameFile(file, source)) {
                    sources << file;
                    break;
                }
        }
        if (existing.isEmpty() || saveDialogMayReplace(dialog.parent, dialog.caption, existing, sources)) {
            dialog.selectedFilter = filter;
            return path;
        }
        std::printf("GUI::AskSaveFilePath() -> Not replaced: %s\n", path.toLocal8Bit().constData());
        std::fflush(stdout);
        // Another name, in the same folder.
        start = path;
    }
}

} // namespace GUI
