#pragma once
// The update check's names, addresses and verdicts: the product key the version file
// speaks of, where the version file and the statistics text lie on the maker's server,
// what a version file announces, and how long after the start a reply still counts.
//
// The server and the maker's web site are installation settings: the keys
// "downloadserver" (such as "https://updates.example.org") and "makerpage" of
// "settings/link_velquin.ini" below the program folder. Without a server nothing is asked.

#include <QString>

// What a version file ("versiondownload.ini" in the user folder) holds for this product.
struct SVersionFile {
    int major = 0;
    int minor = 0;
    int build = 0;
    QString downloadUrl;
    QString news; // for the program's language; empty when there is none
    // (major x 1000 + minor) x 100000 + build.
    qint64 Number() const { return (qint64(major) * 1000 + minor) * 100000 + build; }
};

// The product name and edition as the version file's keys begin: the translations of
// "VERSION_NAME_NEUTRAL VELQUIN" and "VELQUIN VERSION_NORMAL" (context "Program") joined
// by one blank, every "#" removed.
QString ProductKey();

// The installation's settings; empty when not set.
QString DownloadServerAddress(const QString &programFolder);
QString MakerSiteAddress(const QString &programFolder);

// The version file and the statistics text in the server's folder "/products/int/".
QString VersionFileAddress(const QString &server);
QString StatisticsTextAddress(const QString &server);

// Reads the keys of productKey; the news key follows the locale: "de_DE" and "fr_FR"
// their own, any other locale "_en_GB". Missing keys stay 0 or empty.
SVersionFile ReadVersionFile(const QString &path, const QString &productKey, const QString &locale);

// The update notice (HTML) when the file names a version newer than this program's;
// empty otherwise. A download address that is not an http or https address is left out.
QString UpdateNoticeHtml(const SVersionFile &file, const QString &productKey);

// Replies later than this many milliseconds after the main window was built are not
// taken (2000). The setter is for tests that must not depend on the machine's speed.
double DownloadReplyWindowMs();
void SetDownloadReplyWindowMs(double milliseconds);
