/*
 * Asks the user where to save and settles the final path before the caller writes anything.
 * AskSaveFilePath shows Qt's file dialog, completes the name, works out which files the save would
 * touch and has saveDialogMayReplace ask about those that exist; a refusal starts another round.
 * Filters exist in two forms, the program's own text and the translated one on show, kept in
 * parallel lists so that a choice can be mapped back by its index. The result goes back as the
 * returned path and as selectedFilter in the caller's struct.
 */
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

// Callers wrap their literals in QT_TRANSLATE_NOOP, because the translation tools collect marked
// literals and cannot see what reaches this parameter.
QString saveDialogText(const char *text)
{
    return QCoreApplication::translate("GUI", text);
}

// The endings of a filter's patterns, in order: "Jpeg 8-Bit (*.jpg)" gives ".jpg",
// "TIFF 32-Bit (*.tif32 *.tif)" gives ".tif32" and ".tif", "*.sec" gives ".sec".
QStringList saveDialogFilterEndings(const QString &filter)
{
    // Needs a star, a dot and then letters, digits or underscores, so "*.*" yields no ending, and
    // "*.tar.gz" yields only ".tar".
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[A-Za-z0-9_]+)"));
    QStringList endings;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(filter))
        endings << match.captured(1);
    return endings;
}

// The file types of the save and export dialogs, for the translation tools: the dialog
// shows each in the user's language.
[[maybe_unused]] const char *const kSaveDialogFileTypes[] = {
    QT_TRANSLATE_NOOP("GUI", "TIF 8-Bit (*.tif)"),
    QT_TRANSLATE_NOOP("GUI", "Jpeg 8-Bit (*.jpg)"),
    QT_TRANSLATE_NOOP("GUI", "TIFF 16-Bit (*.tiff)"),
    QT_TRANSLATE_NOOP("GUI", "PNG 16-Bit (*.png)"),
    QT_TRANSLATE_NOOP("GUI", "PPM 16-Bit (*.ppm)"),
    QT_TRANSLATE_NOOP("GUI", "Jpeg 16-Bit (*.jp2)"),
    QT_TRANSLATE_NOOP("GUI", "Radiance RGBE (*.hdr)"),
    QT_TRANSLATE_NOOP("GUI", "Open EXR (*.exr)"),
    QT_TRANSLATE_NOOP("GUI", "TIFF 32-Bit (*.tif32 *.tif)"),
    QT_TRANSLATE_NOOP("GUI", "Portable Floatmap 32-Bit (*.pfm)"),
    QT_TRANSLATE_NOOP("GUI", "Quicktime (*.mov)"),
};

// A filter entry as the user reads it. Its patterns stay those of the program's own
// text whatever a translation says: they decide the ending a name gets, and with it
// what is written.
QString saveDialogShownFilter(const QString &filter)
{
    // Without a translation, translate() hands the text back unchanged, and the comparison below
    // holds anyway.
    const QString shown = QCoreApplication::translate("GUI", filter.toUtf8().constData());
    // The order of the endings counts too: a translation that swapped "*.tif32 *.tif" would make
    // ".tif" the ending to append, so the untranslated entry is shown instead.
    return saveDialogFilterEndings(shown) == saveDialogFilterEndings(filter) ? shown : filter;
}

QString saveDialogShownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The question before existing files are replaced; true for "Ja".
bool saveDialogMayReplace(QWidget *parent, const QString &caption, const QStringList &existing,
                          const QStringList &sources)
{
    // The message is a list of paragraphs, joined by blank lines at the end: the source pictures
    // first, if any are affected, then the question about the existing files.
    QStringList paragraphs;
    if (!sources.isEmpty()) {
        QStringList shown;
        for (const QString &source : sources)
            shown << saveDialogShownPath(source);
        paragraphs << saveDialogText(QT_TRANSLATE_NOOP("GUI", "Dies ist das Bild, an dem Sie gerade arbeiten:")) +
                          QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
    }
    // The caller takes sources from existing, so a single file with a source is already named in
    // the first paragraph and only the question is left to add. The last branch counts on at least
    // two files.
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
        // With 11 existing files, eight are named and the last line says that 3 more follow.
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
    // One match with any of the endings keeps the path. For "(*.tif32 *.tif)" the name "a.tif"
    // stays, "a" becomes "a.tif32", and "a.jpg" becomes "a.jpg.tif32", since a foreign ending is
    // not removed.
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
    // canonicalFilePath is empty for a file that does not exist. Both must be present here, or two
    // different missing files would count as the same one.
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    // Here ".." is resolved in the text alone, so "/a/b/../c" equals "/a/c" even when neither
    // exists.
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

QString AskSaveFilePath(SSaveFileDialog &dialog)
{
    // A copy, so that the main window's pictures are not added to the caller's struct, where they
    // would pile up if it were used again.
    QStringList sourcePictures = dialog.sourcePictures;
    if (g_MainWindowHooks)
        sourcePictures << g_MainWindowHooks->SourcePicturePaths();
    // start and filter carry the name and the chosen entry from one round of the loop to the next.
    QString start = dialog.start;
    QString filter = dialog.selectedFilter;
    // filters and shownFilters must keep the same length and order, as the chosen entry is looked
    // up in one and taken from the other by index.
    const QStringList filters = dialog.filters.split(QStringLiteral(";;"));
    QStringList shownFilters;
    for (const QString &entry : filters)
        shownFilters << saveDialogShownFilter(entry);
    for (;;) {
        QFileDialog fileDialog(dialog.parent, dialog.caption, start, shownFilters.join(QStringLiteral(";;")));
        if (!dialog.objectName.isEmpty())
            fileDialog.setObjectName(dialog.objectName);
        fileDialog.setAcceptMode(QFileDialog::AcceptSave);
        fileDialog.setFileMode(QFileDialog::AnyFile);
        // Qt's own question would come on top of the one asked below.
        fileDialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // The dialog was built from the shown texts, so the entry has to be selected by its shown
        // text as well.
        if (!filter.isEmpty())
            fileDialog.selectNameFilter(saveDialogShownFilter(filter));
        // A cancel leaves dialog.selectedFilter as the caller set it, even if an earlier round had
        // another entry chosen.
        if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
            return QString();
        // The caller hears of the entry by the program's own text.
        const qsizetype chosen = shownFilters.indexOf(fileDialog.selectedNameFilter());
        filter = chosen >= 0 ? filters.at(chosen) : fileDialog.selectedNameFilter();
        // A name that keepsEnding accepts skips the completion. Otherwise the chosen entry's
        // endings apply or, with no entry known, those of the whole list, whose first ending is
        // then the one appended.
        QString path = fileDialog.selectedFiles().front();
        if (!dialog.keepsEnding || !dialog.keepsEnding(path))
            path = PathWithFilterEnding(path, filter.isEmpty() ? dialog.filters : filter);

        // filesWritten gets the completed path, and its answer replaces that path in the check: a
        // file at the path itself raises no question unless the function names it.
        const QStringList written = dialog.filesWritten ? dialog.filesWritten(path) : QStringList{path};
        QStringList existing, sources;
        for (const QString &file : written) {
            if (!QFileInfo::exists(file))
                continue;
            existing << file;
            for (const QString &source : std::as_const(sourcePictures))
                if (IsSameFile(file, source)) {
                    sources << file;
                    // One match is enough; without the break, two source paths leading to the same
                    // picture would list the file twice.
                    break;
                }
        }
        if (existing.isEmpty() || saveDialogMayReplace(dialog.parent, dialog.caption, existing, sources)) {
            dialog.selectedFilter = filter;
            return path;
        }
        std::printf("GUI::AskSaveFilePath() -> Not replaced: %s\n", path.toLocal8Bit().constData());
        // Flushed so that the line appears at once even when the output is buffered.
        std::fflush(stdout);
        // Another name, in the same folder.
        start = path;
    }
}

} // namespace GUI
