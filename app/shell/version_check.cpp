/*
 * Builds the addresses an update check asks for and turns a version file already on disk into an
 * HTML notice; no network access happens here. The server read from the installation settings goes
 * into the address functions, while the product key selects the entries that ReadVersionFile
 * collects and UpdateNoticeHtml compares with the running version. The reply window is the one
 * piece of changeable state, shared by its getter and setter.
 */
#include "shell/version_check.h"

#include "foundation/program_version.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

namespace
{

double g_dReplyWindowMs = 2000.0;

const QString kInstallationFile = QStringLiteral("/settings/link_velquin.ini");
const QString kServerFolder = QStringLiteral("/products/int/");

// A missing file or key reads as an empty string, and trimming makes a value of blanks count as
// not set too.
QString InstallationSetting(const QString &programFolder, const QString &key)
{
    return QSettings(programFolder + kInstallationFile, QSettings::IniFormat).value(key).toString().trimmed();
}

QString ProgramText(const char *key)
{
    return QCoreApplication::translate("Program", key);
}

// Trailing slashes go because the appended folder begins with one. An empty server still yields
// the bare folder path, so callers have to test for it first.
QString ServerFolder(QString server)
{
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server + kServerFolder;
}

// The host test refuses relative text and addresses without a host, the scheme test refuses the
// likes of "file:" and "javascript:".
bool IsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

QString ProductKey()
{
    // The macro marks the literals for Qt's translation tools, which cannot see them through
    // ProgramText's variable argument. Without a translation the key text itself is returned.
    QString key = ProgramText(QT_TRANSLATE_NOOP("Program", "VERSION_NAME_NEUTRAL VELQUIN")) + QLatin1Char(' ') +
                  ProgramText(QT_TRANSLATE_NOOP("Program", "VELQUIN VERSION_NORMAL"));
    key.remove(QLatin1Char('#'));
    return key;
}

QString DownloadServerAddress(const QString &programFolder)
{
    return InstallationSetting(programFolder, QStringLiteral("downloadserver"));
}

QString MakerSiteAddress(const QString &programFolder)
{
    return InstallationSetting(programFolder, QStringLiteral("makerpage"));
}

QString VersionFileAddress(const QString &server)
{
    QString address = ServerFolder(server) + QStringLiteral("versions") + QStringLiteral(".ini");
    address.remove(QLatin1Char('#'));
    return address;
}

QString StatisticsTextAddress(const QString &server)
{
    // Both texts are filled in by one arg() call, so a "%1" inside a translation is not replaced
    // again.
    QString address = ServerFolder(server) + QStringLiteral("%1 %2").arg(ProgramText("VERSION_NAME_NEUTRAL VELQUIN"),
                                                                         ProgramText("VELQUIN VERSION_NORMAL"));
    address.remove(QLatin1Char('#'));
    address += QStringLiteral("_Windows") + QStringLiteral(" 64-Bit") + QStringLiteral(".txt");
    address.remove(QLatin1Char('#'));
    // A name such as "A & B" becomes "A B"; an ampersand without a blank after it stays.
    address.remove(QStringLiteral("& "));
    return address;
}

SVersionFile ReadVersionFile(const QString &path, const QString &productKey, const QString &locale)
{
    const QSettings settings(path, QSettings::IniFormat);
    SVersionFile file;
    // A missing or non-numeric entry becomes 0, so an unreadable file ends up with Number() 0 and
    // produces no notice.
    const auto number = [&](const char *suffix) { return settings.value(productKey + QLatin1String(suffix)).toInt(); };
    file.major = number("_major");
    file.minor = number("_minor");
    file.build = number("_build");
    file.downloadUrl = settings.value(productKey + QStringLiteral("_win_url")).toString();
    const QString newsSuffix = locale == QLatin1String("de_DE")   ? QStringLiteral("_de_DE")
                               : locale == QLatin1String("fr_FR") ? QStringLiteral("_fr_FR")
                                                                  : QStringLiteral("_en_GB");
    file.news = settings.value(productKey + newsSuffix).toString();
    return file;
}

QString UpdateNoticeHtml(const SVersionFile &file, const QString &productKey)
{
    // Version 7.2.10 counts as 700200010. The order holds while minor stays below 1000 and build
    // below 100000; an equal version gives no notice.
    if (file.Number() <= kProgramVersionNumber)
        return QString();
    // The address comes from the server: it goes into the notice only as a web address,
    // and escaped, so that it cannot change the notice around it.
    const QString address = IsWebAddress(file.downloadUrl) ? file.downloadUrl.toHtmlEscaped() : QString();
    // A refused address leaves the link empty, but the notice still appears. Version 7.2.10 is
    // shown as "V7.02.00010".
    return QStringLiteral("<center>") + QStringLiteral("<p>") + QStringLiteral("<font size=\"5\" color=\"#001f00\">") +
           QStringLiteral("<b>") + QCoreApplication::translate("HDRMainWindow", "Eine neue Version ist verfügbar") +
           QStringLiteral("</b>") + QStringLiteral("<br/>") + productKey.toHtmlEscaped() +
           QString::asprintf(" V%d.%02d.%05d", file.major, file.minor, file.build) + QStringLiteral("<br/><br/>") +
           QCoreApplication::translate("HDRMainWindow", "Zum Download bitte den Link anklicken") +
           QStringLiteral("</font><br/>") + QStringLiteral("<font size=\"5\" color=\"#1f0000\">") +
           QStringLiteral("<a href=\"") + address + QStringLiteral("\">") + address +
           QStringLiteral("</a></font><br/>") + QStringLiteral("</p>") + QStringLiteral("</center>");
}

double DownloadReplyWindowMs()
{
    return g_dReplyWindowMs;
}

// The new value holds for the rest of the process, so a test that changes it has to put the old
// one back.
void SetDownloadReplyWindowMs(double milliseconds)
{
    g_dReplyWindowMs = milliseconds;
}
