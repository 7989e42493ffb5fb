/*
 * Checks how CProgramState picks the interface language, writes the choice back and hands out
 * translated texts, working on real files in the working folder. StoreLocale and StoredLocale
 * reach the settings file directly, so a test can plant a choice beforehand and see afterwards
 * what was written. WriteTranslation builds the catalogues, and the fixture's InitLanguage runs
 * the selection on them. The state object is shared by the whole process and the files outlast a
 * test, so the fixture resets both around each one. Within a test the files must be in place
 * before InitLanguage runs.
 */
#include "foundation/program_state.h"

#include "options/options_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QSettings>

namespace program_state_test {

QString StoredLocale()
{
    return QSettings(CProgramState::LanguageFilePath(), QSettings::IniFormat)
        .value(QStringLiteral("locale"))
        .toString();
}

void StoreLocale(const QString &locale)
{
    // The temporary QSettings ends with this statement, and its destructor writes the pending
    // change to the file.
    QSettings(CProgramState::LanguageFilePath(), QSettings::IniFormat).setValue(QStringLiteral("locale"), locale);
}

// Builds translations/translation_<locale>.qm in the working folder from the given
// Program-context entries; false when the release tool is not installed.
bool WriteTranslation(const QString &locale, const QList<std::pair<QString, QString>> &entries)
{
    const QString tool = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
    if (!QFile::exists(tool))
        return false;
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir().mkpath(QStringLiteral("translations"));
    const QString base = QStringLiteral("translations/translation_") + locale;
    QFile source(base + QStringLiteral(".ts"));
    if (!source.open(QIODevice::WriteOnly))
        return false;
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                  "<TS version=\"2.1\" language=\"%1\"><context><name>Program</name>\n")
                       .arg(locale);
    // Keys and translations go into the XML unescaped, so they must not contain characters such as
    // < or &. Passing both to one arg call keeps a %2 inside a key from being replaced.
    for (const auto &[key, translation] : entries)
        text += QStringLiteral("<message><source>%1</source><translation>%2</translation></message>\n")
                    .arg(key, translation);
    text += QStringLiteral("</context></TS>\n");
    source.write(text.toUtf8());
    // The release tool is a separate process; without closing first it could read a file whose end
    // is still in the buffer.
    source.close();
    QProcess release;
    release.start(tool, {QStringLiteral("-silent"), source.fileName(), QStringLiteral("-qm"), base + ".qm"});
    // A tool that does not start, needs more than 30 seconds, reports an error or leaves no output
    // also gives false, and the callers then skip their test.
    return release.waitForFinished(30000) && release.exitCode() == 0 && QFile::exists(base + ".qm");
}

class ProgramState : public testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Deletes the whole translations folder below the working folder, so the tests must run where
    // nothing else keeps files there. Pointers from an earlier Instance() are invalid afterwards.
    static void Reset()
    {
        CProgramState::Destroy();
        QFile::remove(CProgramState::LanguageFilePath());
        QDir(QStringLiteral("translations")).removeRecursively();
    }
    // InitLanguage prints the chosen locale; keep the test output clean.
    static void InitLanguage(const QString &systemLocale)
    {
        testing::internal::CaptureStdout();
        CProgramState::Instance()->InitLanguage(systemLocale);
        // The expected line is built from the locale just chosen, so this checks only the printed
        // form; whether the choice is right is left to the calling test.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Selected Locale: " + CProgramState::Instance()->GetLocale().toStdString() + "\n");
    }
};

TEST_F(ProgramState, SystemLocalesMapOntoTheSupportedSet)
{
    // German and French regions collapse to one locale each and letter case does not matter, but
    // English keeps en_US apart: en_AU becomes en_GB. Unsupported languages such as ja_JP also end
    // at en_GB.
    const struct {
        const char *system;
        const char *mapped;
    } cases[] = {
        {"de_DE", "de_DE"}, {"de_AT", "de_DE"}, {"de_CH", "de_DE"}, {"de_LI", "de_DE"}, {"DE_at", "de_DE"},
        {"en_US", "en_US"}, {"en_AU", "en_GB"}, {"en_IE", "en_GB"}, {"en_ZA", "en_GB"}, {"en_TT", "en_GB"},
        {"fr_FR", "fr_FR"}, {"fr_BE", "fr_FR"}, {"fr_CA", "fr_FR"}, {"it_IT", "it_IT"}, {"ru_RU", "ru_RU"},
        {"ja_JP", "en_GB"}, {"nl_NL", "en_GB"}, {"", "en_GB"},      {"C", "en_GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CProgramState::MapSystemLocale(QString::fromLatin1(c.system)), QString::fromLatin1(c.mapped))
            << c.system;
}

TEST_F(ProgramState, InitLanguageChoosesAndWritesBackTheLocale)
{
    const QList<std::pair<QString, QString>> usable = {{"VERSION_NAME VELQUIN", "Quillmere 7"},
                                                       {"VERSION_NAME_NEUTRAL VELQUIN", "Quillmere"}};
    const struct {
        const char *stored; // null: no "language.ini"
        const char *system;
        const char *chosen;
    } cases[] = {
        {nullptr, "de_AT", "de_DE"}, {nullptr, "ja_JP", "en_GB"},
        {"fr_FR", "de_DE", "fr_FR"}, // the stored choice wins over the system
        {"xx_XX", "de_DE", "en_GB"}, // an unknown stored locale is replaced
        {"", "de_DE", "en_GB"},
    };
    if (!WriteTranslation(QStringLiteral("de_DE"), usable) || !WriteTranslation(QStringLiteral("fr_FR"), usable))
        GTEST_SKIP() << "lrelease is not installed";
    for (const auto &c : cases) {
        CProgramState::Destroy();
        QFile::remove(CProgramState::LanguageFilePath());
        // Without a file the system locale decides, so de_AT gives de_DE. A stored value shuts the
        // system out even when it is unknown: xx_XX on a de_DE system ends at en_GB.
        if (c.stored)
            StoreLocale(QString::fromLatin1(c.stored));
        CProgramState *state = CProgramState::Instance();
        // A fresh state already has both flags set, so they are cleared here; otherwise the checks
        // below would pass even if InitLanguage never touched them.
        state->m_bPreviewMode = false;
        state->m_bRealTime = false;
        InitLanguage(QString::fromLatin1(c.system));
        EXPECT_EQ(state->GetLocale(), QString::fromLatin1(c.chosen)) << c.system;
        EXPECT_EQ(StoredLocale(), QString::fromLatin1(c.chosen)) << c.system;
        EXPECT_TRUE(state->m_bPreviewMode);
        EXPECT_TRUE(state->m_bRealTime);
        // Holds for the en_GB rows too, although only German and French files were built.
        EXPECT_EQ(state->Translator()->translate("Program", "VERSION_NAME VELQUIN"), QStringLiteral("Quillmere 7"));
    }
}

TEST_F(ProgramState, EveryLocaleWithoutAFileOfItsOwnGetsTheBuiltInEnglish)
{
    for (const QString &locale : CProgramState::SupportedLocales()) {
        // Removes the translation folder as well, so even a supported stored locale has no file to
        // load.
        Reset();
        StoreLocale(locale);
        InitLanguage(QStringLiteral("de_DE"));
        CProgramState *state = CProgramState::Instance();
        EXPECT_EQ(state->GetLocale(), QStringLiteral("en_GB")) << locale.toStdString();
        EXPECT_EQ(StoredLocale(), QStringLiteral("en_GB")) << locale.toStdString();
        EXPECT_EQ(state->Translator()->translate("HDRProgressThread", "Fortschritt"), QStringLiteral("Progress"));
    }
}

TEST_F(ProgramState, MissingTranslationFallsBackToTheFirstUsableLocale)
{
    if (!WriteTranslation(QStringLiteral("de_DE"), {{"VERSION_NAME VELQUIN", "Quillmere 7"},
                                                    {"VERSION_NAME_NEUTRAL VELQUIN", "Quillmere"},
                                                    {"Fortschritt", "Fortschritt (de)"}}) ||
        !WriteTranslation(QStringLiteral("en_US"), {{"VERSION_NAME VELQUIN", "Quillmere 7"},
                                                    {"VERSION_NAME_NEUTRAL VELQUIN", "Quillmere"},
                                                    {"Fortschritt", "Progress"}}) ||
        !WriteTranslation(QStringLiteral("it_IT"), {{"Fortschritt", "Progresso"}}))
        GTEST_SKIP() << "lrelease is not installed";

    EXPECT_TRUE(CProgramState::IsTranslationUsable(QStringLiteral("de_DE")));
    EXPECT_FALSE(CProgramState::IsTranslationUsable(QStringLiteral("it_IT"))); // lacks the version key
    EXPECT_FALSE(CProgramState::IsTranslationUsable(QStringLiteral("fr_FR"))); // no file

    const struct {
        const char *stored;
        const char *chosen;
        const char *progress;
    } cases[] = {
        {"en_US", "en_US", "Progress"},
        {"fr_FR", "de_DE", "Fortschritt (de)"},
        {"it_IT", "de_DE", "Fortschritt (de)"},
    };
    for (const auto &c : cases) {
        CProgramState::Destroy();
        // Overwrites what the previous round wrote back, so the file need not be removed first.
        StoreLocale(QString::fromLatin1(c.stored));
        // en_US has a usable file and is the system locale here, yet a stored fr_FR falls back to
        // de_DE: the order of the supported locales decides, not the system.
        InitLanguage(QStringLiteral("en_US"));
        CProgramState *state = CProgramState::Instance();
        EXPECT_EQ(state->GetLocale(), QString::fromLatin1(c.chosen)) << c.stored;
        EXPECT_EQ(StoredLocale(), QString::fromLatin1(c.chosen)) << c.stored;
        EXPECT_EQ(state->Translator()->translate("Program", "Fortschritt"), QString::fromUtf8(c.progress));
    }
}

TEST_F(ProgramState, SetLocaleStoresOnlySupportedLocalesAndDestroyStartsAfresh)
{
    CProgramState *state = CProgramState::Instance();
    state->SetLocale(QStringLiteral("fr_FR"));
    EXPECT_EQ(state->GetLocale(), QStringLiteral("fr_FR"));
    EXPECT_EQ(StoredLocale(), QStringLiteral("fr_FR"));
    // An unsupported locale is ignored, leaving both the state and the file at fr_FR.
    state->SetLocale(QStringLiteral("nl_NL"));
    EXPECT_EQ(state->GetLocale(), QStringLiteral("fr_FR"));
    EXPECT_EQ(StoredLocale(), QStringLiteral("fr_FR"));

    // The options reach the same state.
    COptionsEnvironment options;
    EXPECT_EQ(options.GetCurrentLocale(), QStringLiteral("fr_FR"));
    options.SetLocale(QStringLiteral("it_IT"));
    EXPECT_EQ(state->GetLocale(), QStringLiteral("it_IT"));

    // Moved off its default so that the true read after Destroy can only come from a new object.
    state->m_bRealTime = false;
    CProgramState::Destroy();
    EXPECT_EQ(g_ProgramState, nullptr);
    CProgramState *fresh = CProgramState::Instance();
    EXPECT_TRUE(fresh->m_bRealTime);
    EXPECT_TRUE(fresh->m_bPreviewMode);
    // Creating the state loads no locale; it stays empty until InitLanguage or SetLocale runs.
    EXPECT_TRUE(fresh->GetLocale().isEmpty());
}

} // namespace program_state_test
