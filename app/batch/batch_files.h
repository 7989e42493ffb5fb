#pragma once
// The file side of the batch window, apart from any widget: which files of a source
// folder the scan takes, in which order, and under which name a result is written.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// True when b in lower case sorts before a in lower case: as a sort's comparison it
// orders file names descending without regard to case.
bool CaseInsensitiveGreaterThan(const QString &a, const QString &b);

// The extensions (with their dot, lower case) that a file-type mask admits: 1 JPEG,
// 2 TIFF, 4 HDR formats, 8 camera RAW, 16 PNG, 32 the other image formats.
QStringList BatchExtensionsOfMask(int mask);

// The image files of a source folder that the scan loads: files (in its sub-folders as
// well with recursive) whose path ends with an extension of the mask and whose name
// contains the filter text, case ignored both. Sorted descending by lower-cased path;
// files that cannot be read (a link without target, no read permission) come last, in
// the same order among themselves. A link whose target lies outside the folder is not
// taken, and links to folders are never descended into.
QStringList BatchFindSourceFiles(const QString &folder, bool recursive, int mask, const QString &filterText);

// The path the result of the series titled `title` is written to: target + "/" + title +
// extension, or, when a file of that name is there already (an input, an earlier result,
// anything), title + "_" + n + extension with the first free n from 0. ".tif32" is a
// float TIFF that the writer stores under ".tif", so that name is the one checked; the
// returned path keeps ".tif32" for the writer.
QString BatchOutputPath(const QString &target, const QString &title, const QString &extension);

// The target format index a mode remembers in the settings file at path (ini, keys
// "saveformat_pp" for processed output and "saveformat_fusion" for 32-bit fusion output):
// the stored value when it lies within 0..count-1 (a value that is no number reads as 0);
// else, and without file or key, the mode's default, 1 (JPEG) or 0 (Radiance RGBE).
int BatchReadFormatIndex(const QString &path, int hdr32Mode, int count);

// Why no result can be written into the target folder now: it is gone (or no folder), or
// it may not be written to; empty when neither holds.
QString BatchTargetProblem(const QString &target);
// Why a result of about `bytes` bytes could not be written into the target: the folder's
// problem, else too little room left on its disk, else a write error as such.
QString BatchWriteFailure(const QString &target, qint64 bytes);

// What a batch run did, for the summary the window shows and the log file keeps. Names
// are file names: the results written, and the sources, each with its reason.
struct SBatchSummary {
    QStringList written;
    QList<QPair<QString, QString>> failed;
    QList<QPair<QString, QString>> unreadable;
    QList<QPair<QString, QString>> damaged;
    int notProcessed = 0; // active series a cancel left
    bool cancelled = false;
};
// The summary as lines: how the run ended, the counts, then each source that was not
// turned into a result with its reason, and the results written.
QStringList BatchSummaryLines(const SBatchSummary &summary);
