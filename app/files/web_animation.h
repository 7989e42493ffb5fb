#pragma once
// The web animation of the before-and-after sequence: a folder named after the product
// and the moment it was made, holding "ImageSequence/" with the frames "0000.jpg" ..
// "0013.jpg" and the page "Web.html", whose script shows the frames one after the other,
// a second each, for ever.

#include <QDateTime>
#include <QString>
#include <QStringList>

// The name of the output folder: product, "_html_", the date as yyyyMMdd, "_" and the
// time as Qt's text form without its colons (hhmmss).
QString WebAnimationFolderName(const QString &product, const QDateTime &moment);
// The movie's proposed file name: product, "_", the date, "_", the time, as above.
QString AnimationMovieBaseName(const QString &product, const QDateTime &moment);

// The frame file of frame k: "%04d.jpg".
QString AnimationFrameFileName(int frame);
// Whether `name` is one AnimationFrameFileName gives.
bool IsAnimationFrameFileName(const QString &name);

// What the folder the movie's frames are written in while it is made stands for in the user
// folder: it is a marked temporary beside this name (platform/own_temporaries.h).
inline constexpr char kAnimationFramesName[] = "movieframes";

struct SWebAnimationPage {
    QString pageTitle;   // product, version name and version text
    QString title;       // the user's; may be empty
    QString author;      // the user's; may be empty
    QString createdWith; // the translated "Erstellt mit"
    QString homepageUrl; // with or without its scheme
    QString dateText;    // the date and time the page shows
    QString timeText;
};

// The page, one entry per line. The user's title and author are escaped for HTML; the
// headline line is there only when either is given.
QStringList WebAnimationPageLines(const SWebAnimationPage &page);

// Writes the lines, each ended by a line feed, as plain ASCII: any other character
// becomes an HTML character reference, so that the page shows the same in every browser
// whatever encoding it assumes. An existing page is replaced only by a complete one.
// False when the page could not be written.
bool WriteWebAnimationPage(const QString &path, const QStringList &lines);
