/*
 * Chooses the interface language and keeps the one translator that holds its texts. InitLanguage
 * takes the locale from the settings file or, where that file does not exist, from the system's
 * locale name; it forces the result into the supported set, loads the translation and probes it
 * with one key. A failed probe starts a search through the supported list in its order. SetLocale
 * then writes the outcome to the settings file, which a later start reads before it considers the
 * system's locale.
 */
#include "foundation/program_state.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <cstdio>

CProgramState *g_ProgramState = nullptr;

namespace
{

const QString kLocaleKey = QStringLiteral("locale");

} // namespace

CProgramState *CProgramState::Instance()
{
    if (!g_ProgramState)
        g_ProgramState = new CProgramState;
    return g_ProgramState;
}

void CProgramState::Destroy()
{
    delete g_ProgramState;
    // Reset so that Instance() creates a new object rather than handing out the deleted one.
    g_ProgramState = nullptr;
}

const QStringList &CProgramState::SupportedLocales()
{
    static const QStringList locales = {QStringLiteral("de_DE"), QStringLiteral("en_GB"), QStringLiteral("en_US"),
                                        QStringLiteral("fr_FR"), QStringLiteral("it_IT"), QStringLiteral("es_ES"),
                                        QStringLiteral("jp_JP"), QStringLiteral("ru_RU")};
    return locales;
}

bool CProgramState::IsSupportedLocale(const QString &locale)
{
    return SupportedLocales().contains(locale);
}

// The variant is replaced as text within the name, ignoring case, and the result must then match
// the supported list exactly: "de_AT" becomes "de_DE", while "sv_SE" matches no entry and ends as
// "en_GB".
QString CProgramState::MapSystemLocale(const QString &systemLocale)
{
    static const struct {
        const char *from;
        const char *to;
    } mapping[] = {{"de_AT", "de_DE"}, {"de_CH", "de_DE"}, {"de_LU", "de_DE"}, {"de_LI", "de_DE"}, {"en_AU", "en_GB"},
                   {"en_BZ", "en_GB"}, {"en_CA", "en_GB"}, {"en_CB", "en_GB"}, {"en_IN", "en_GB"}, {"en_IE", "en_GB"},
                   {"en_JM", "en_GB"}, {"en_NZ", "en_GB"}, {"en_PH", "en_GB"}, {"en_ZA", "en_GB"}, {"en_TT", "en_GB"},
                   {"fr_BE", "fr_FR"}, {"fr_CA", "fr_FR"}, {"fr_LU", "fr_FR"}, {"fr_CH", "fr_FR"}};
    QString name = systemLocale;
    for (const auto &entry : mapping)
        name.replace(QLatin1String(entry.from), QLatin1String(entry.to), Qt::CaseInsensitive);
    return IsSupportedLocale(name) ? name : QStringLiteral("en_GB");
}

QString CProgramState::TranslationFileBase(const QString &locale)
{
    return QDir::currentPath() + QStringLiteral("/translations/translation_") + locale;
}

QString CProgramState::LanguageFilePath()
{
    return Helper::UserFilePath(QStringLiteral("language.ini"));
}

bool CProgramState::LoadTranslation(QTranslator &translator, const QString &locale)
{
    const QString name = QStringLiteral("translations/translation_") + locale;
    QStringList bases = {TranslationFileBase(locale)};
    // applicationDirPath() needs an application object; before one exists this place is left out.
    if (QCoreApplication::instance())
        bases.append(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    bases.append(QStringLiteral(":/") + name);
    for (const QString &base : bases)
        if (translator.load(base))
            return true;
    return false;
}

bool CProgramState::IsTranslationUsable(const QString &locale)
{
    // A translator of its own, so that trying a candidate leaves m_Translator as it is.
    QTranslator scratch;
    if (!LoadTranslation(scratch, locale))
        return false;
    // Loading alone is not enough: translate() returns an empty string for a key the file lacks,
    // and such a file is turned down.
    return !scratch.isEmpty() && !scratch.translate("Program", "VERSION_NAME VELQUIN").isEmpty();
}

void CProgramState::InitLanguage()
{
    InitLanguage(QLocale::system().name());
}

void CProgramState::InitLanguage(const QString &systemLocale)
{
    m_bPreviewMode = true;
    m_bRealTime = true;

    const QString filePath = LanguageFilePath();
    // An existing file wins even when it holds no locale: the value is then empty, fails the check
    // below and becomes "en_GB", not the system's locale.
    if (QFileInfo::exists(filePath))
        m_sLocale = QSettings(filePath, QSettings::IniFormat).value(kLocaleKey).toString();
    else
        m_sLocale = MapSystemLocale(systemLocale);
    if (!IsSupportedLocale(m_sLocale))
        m_sLocale = QStringLiteral("en_GB");

    // A failed load leaves the translator empty, so nothing stays of an earlier language.
    (void)LoadTranslation(m_Translator, m_sLocale);
    if (m_Translator.translate("Program", "VERSION_NAME_NEUTRAL VELQUIN").isEmpty()) {
        // When no candidate is usable, the loop ends with m_sLocale as it was chosen above.
        for (const QString &candidate : SupportedLocales()) {
            if (IsTranslationUsable(candidate)) {
                m_sLocale = candidate;
                (void)LoadTranslation(m_Translator, candidate);
                break;
            }
        }
    }

    std::printf("Selected Locale: %s\n", qPrintable(m_sLocale));
    std::fflush(stdout);
    SetLocale(m_sLocale);
}

// Changes only the stored choice and m_sLocale; the translator keeps its texts until
// InitLanguage() runs again.
void CProgramState::SetLocale(const QString &locale)
{
    if (!IsSupportedLocale(locale))
        return;
    GUI::UpdateSettingsFile(LanguageFilePath(), [&](QSettings &settings) { settings.setValue(kLocaleKey, locale); });
    m_sLocale = locale;
}
