#pragma once
// The one road from a name typed in a save or export dialog to the files that are
// written: the dialog, the name completed with the chosen filter's ending, and the question
// before an existing file is replaced. The question is asked here, about the files that
// will really be written, and not by the file dialog, which sees the name before its
// ending is added (and would let "small3" replace "small3.jpg" unasked). Every save and
// export dialog of the program goes through it.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace GUI
{

struct SSaveFileDialog {
    QWidget *parent = nullptr;
    QString caption;
    // Folder + "/" + proposed name; a bare name opens in the working folder.
    QString start;
    // The filter list as the file dialog takes it, entries joined by ";;".
    QString filters;
    // The entry chosen first (none or one not in the list: the first entry); after the
    // dialog, the one the user chose.
    QString selectedFilter;
    // A typed name that this accepts keeps its ending (the image dialogs accept every
    // ending the image writer knows); otherwise only the chosen filter's endings stay.
    std::function<bool(const QString &path)> keepsEnding;
    // The files a save to the completed path writes (a series export writes numbered
    // files beside it); the path alone when unset.
    std::function<QStringList(const QString &path)> filesWritten;
    // Pictures that are named as such in the question, besides the document's loaded
    // source pictures (the main window's): the frames of a stacking, say.
    QStringList sourcePictures;
    // The file dialog's object name; empty leaves Qt's.
    QString objectName;
};

// Runs the dialog, completes the chosen name and, when any of the files written exists,
// asks before it is replaced; a file that is one of the loaded source pictures is named
// as the picture the user is working on. "Nein" shows the dialog again on the same name.
// Returns the completed path, empty when the user cancelled.
QString AskSaveFilePath(SSaveFileDialog &dialog);

// The path with the filter's first ending ("*.tif" gives ".tif") appended, unless it
// already ends in one of the filter's endings (letter case ignored). A filter without an
// ending leaves the path as it is.
QString PathWithFilterEnding(const QString &path, const QString &filter);

// Whether the two paths name the same file: links and "." or ".." resolved where the file
// exists, the absolute paths compared otherwise.
bool IsSameFile(const QString &first, const QString &second);

} // namespace GUI
