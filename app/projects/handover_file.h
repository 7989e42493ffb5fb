#pragma once
// The hand-over file ".lif" of a host's plug-in: a small XML document that names the
// images to load, the folder they lie in, where the result has to go back and what kind
// of plug-in called. Only element names count (root, nesting, attributes and comments
// are ignored), and every value is read once more as an HTML fragment and reduced to
// plain text.
//
// The file comes from another program and is not trusted: a file that is too large,
// names too many images, or names paths outside the folders it gives, is refused whole
// with a reason. Reading ends at the first XML error and keeps the values read whole
// before it, so that a stray byte or a second element after the document costs nothing.
// A file that names no image (also one whose error came before any) is taken with what
// it gave: the load then lets the user choose the images.

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class EHandOverError {
    None,
    Unreadable,            // missing, or cannot be opened
    TooLarge,              // above kHandOverFileLimit
    TooManyImages,         // an image count or a list above kHandOverImageLimit
    RelativeImportPath,    // images named, but no absolute import folder
    ImageOutsideFolder,    // an image name that is no plain file name
    BadExportImage,        // the result name is no plain file name
    RelativeExportPath,    // a result folder that is not absolute
    ResultOverwritesInput, // the result would be written over a handed-over image
};

constexpr qint64 kHandOverFileLimit = 4 * 1024 * 1024;
constexpr int kHandOverImageLimit = 1000;

struct SHandOverFile {
    QString sourceApplication; // "Lightroom" marks an import from that host
    int imageCount = 1;        // how many "Image%04d" elements count
    QString importPath;
    QString exportPath;
    QString pluginType; // "FILTER": the host waits for its result
    QString exportImage;
    QString sourcePath; // empty for "NA", else with a trailing "/"
    QStringList imagePaths;
};

struct SHandOverRead {
    SHandOverFile file;
    EHandOverError error = EHandOverError::None;
};

// Character references decoded (numbers and HTML's names), markup dropped, white space collapsed to single blanks
// and trimmed, as a browser shows the fragment.
QString PlainTextOfHtmlFragment(const QString &fragment);

// The values of a file's bytes. A byte-order mark selects UTF-8 or UTF-16; without one
// the system's 8-bit encoding applies. Checks the form only, not the file system.
SHandOverRead ParseHandOverData(const QByteArray &data);

// Reads and parses the file, then checks its paths: the images lie in the import folder,
// and the result, under the name the image writer stores it (".tif32" as ".tif"), is
// none of them, also not through a link or another letter case.
SHandOverRead ReadHandOverFile(const QString &path);
EHandOverError CheckHandOverPaths(const SHandOverFile &file);
