#include "projects/load_dispatcher.h"

#include "projects/project_files.h"

#include "foundation/program_version.h"

const QStringList &RecognisedImageExtensions()
{
    static const QStringList extensions = {
        QStringLiteral(".ppm"),   QStringLiteral(".pfm"), QStringLiteral(".jpg"),  QStringLiteral(".jpe"),
        QStringLiteral(".jpeg"),  QStringLiteral(".jif"), QStringLiteral(".tiff"), QStringLiteral(".tif"),
        QStringLiteral(".tif32"), QStringLiteral(".bmp"), QStringLiteral(".png"),  QStringLiteral(".psd"),
        QStringLiteral(".pcx"),   QStringLiteral(".tga"), QStringLiteral(".exr"),  QStringLiteral(".hdr"),
        QStringLiteral(".cr2"),   QStringLiteral(".crw"), QStringLiteral(".raf"),  QStringLiteral(".fff"),
        QStringLiteral(".3fr"),   QStringLiteral(".dng"), QStringLiteral(".kdc"),  QStringLiteral(".dcr"),
        QStringLiteral(".mrw"),   QStringLiteral(".nef"), QStringLiteral(".nrw"),  QStringLiteral(".nrf"),
        QStringLiteral(".orf"),   QStringLiteral(".rw2"), QStringLiteral(".raw"),  QStringLiteral(".rwl"),
        QStringLiteral(".pef"),   QStringLiteral(".srw"), QStringLiteral(".sr2"),  QStringLiteral(".srf"),
        QStringLiteral(".pcd"),   QStringLiteral(".koa"), QStringLiteral(".iff"),  QStringLiteral(".lbm"),
        QStringLiteral(".pict"),  QStringLiteral(".pct"), QStringLiteral(".pic"),  QStringLiteral(".sgi"),
    };
    return extensions;
}

SLoadRequest ParseArgumentText(QString text)
{
    SLoadRequest request;
    const QString marker = QStringLiteral("-rawdevelopment ");
    if (text.contains(marker)) {
        request.rawDevelopment = true;
        text.remove(marker);
    }
    if (text.isEmpty())
        return request;
    const auto slashed = [](QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); };

    if (text.endsWith(QLatin1String(kProjectExtension)) || text.endsWith(QLatin1String(kOldProjectExtension))) {
        request.kind = SLoadRequest::eProject;
        request.path = slashed(text);
        return request;
    }
    if (text.endsWith(QLatin1String(".lif"))) {
        request.kind = SLoadRequest::eHandOver;
        request.path = text;
        return request;
    }

    // An extension counts where it ends a path: at the end of the text or before the
    // blank that separates the next path. So ".jpe" is not found in "a.jpeg b.jpeg" and
    // ".tif" not in "a.tif32", and a folder named like a picture does not split a path.
    // Compared without regard to case in the text itself, so that every position found
    // is a position of the text.
    const auto pathEnds = [&text](const QString &extension) {
        QList<qsizetype> ends;
        for (qsizetype at = text.indexOf(extension, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(extension, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + extension.size();
            if (end == text.size() || text.at(end) == QLatin1Char(' '))
                ends << end;
        }
        return ends;
    };
    for (const QString &extension : RecognisedImageExtensions()) {
        const QList<qsizetype> ends = pathEnds(extension);
        if (ends.size() == 1 && ends.first() == text.size()) {
            request.kind = SLoadRequest::eImage;
            request.path = slashed(text);
            request.extension = extension;
            return request;
        }
        if (ends.size() > 1) {
            // Each path runs from the blank after the one before to its extension; what
            // follows the last one names no file of this extension and is left.
            qsizetype start = 0;
            for (const qsizetype end : ends) {
                request.paths << slashed(text.mid(start, end - start));
                start = end + 1;
            }
            request.kind = SLoadRequest::eSeries;
            request.extension = extension;
            return request;
        }
    }
    return request;
}
