#pragma once
// What an argument text names: the command line at start-up and a second start's command
// line are one text of file paths joined by single blanks, never quoted, so a path may
// hold blanks. The text is read by its endings: a project, a plug-in hand-over file, one
// image file, or several image files of one extension, which are split at that extension
// (and the blank after it), not at blanks.

#include <QString>
#include <QStringList>

struct SLoadRequest {
    enum EKind {
        eNothing,  // empty, or no known ending
        eProject,  // path: ".quillmereProject" or ".velquinProject"
        eHandOver, // path: a plug-in hand-over file ".lif"
        eImage,    // path: one image file
        eSeries,   // paths: several image files of one extension
    };
    EKind kind = eNothing;
    QString path;
    QStringList paths;
    // The text held "-rawdevelopment ": RAW development is on for this load.
    bool rawDevelopment = false;
    // The image extension that decided an image or series (lower case), e.g. ".ppm".
    QString extension;
};

// The image extensions the text is searched for, in the order that decides which applies
// first in a text that mixes them.
const QStringList &RecognisedImageExtensions();

// Endings compared with the letter case as given: project and hand-over extensions match
// only as written; image extensions in any case. Backslashes become slashes in every path
// handed on.
SLoadRequest ParseArgumentText(QString text);
