#pragma once
// The few settings every window may ask for at any time: whether calculations run on
// the preview-size image, whether changes recalculate at once, the interface language
// and the application's one translator. The visible texts are German phrases that serve
// as translation keys; translation files lie in "translations/" below the working folder
// or beside the program, and the build carries its own translations inside the program.

#include <QString>
#include <QStringList>
#include <QTranslator>

class CProgramState
{
public:
    // The singleton, created on first use with both flags set and no locale.
    static CProgramState *Instance();
    // Deletes the singleton; the next Instance() starts afresh.
    static void Destroy();

    // The supported locales; the order decides the fallback search.
    static const QStringList &SupportedLocales();
    static bool IsSupportedLocale(const QString &locale);
    // A system locale name mapped onto the supported set: regional variants become their
    // main locale, anything else unsupported becomes "en_GB".
    static QString MapSystemLocale(const QString &systemLocale);
    // "translations/translation_" + locale below the working folder, without suffix.
    static QString TranslationFileBase(const QString &locale);
    // Loads the translation of the locale into the translator from the first place that
    // has one: the working folder, the program's folder, then the copy built into the
    // program. False, with the translator emptied, when none loads.
    static bool LoadTranslation(QTranslator &translator, const QString &locale);
    // "language.ini" in the user folder.
    static QString LanguageFilePath();

    // Chooses the locale ("language.ini", else the system's), loads its translation and,
    // when that is unusable, the first usable one of the supported list; the choice is
    // written back to "language.ini". Sets both flags again. The caller installs
    // Translator() in the application.
    void InitLanguage();
    // As above with the given system locale name in place of the running system's.
    void InitLanguage(const QString &systemLocale);
    // Stores a supported locale for the next start; anything else changes nothing.
    void SetLocale(const QString &locale);
    static bool IsTranslationUsable(const QString &locale);

    const QString &GetLocale() const { return m_sLocale; }
    QTranslator *Translator() { return &m_Translator; }

    // Set from the main window's toggles; the batch run clears the preview mode while
    // it processes.
    bool m_bPreviewMode = true;
    bool m_bRealTime = true;

private:
    CProgramState() = default;
    ~CProgramState() = default;
    CProgramState(const CProgramState &) = delete;
    CProgramState &operator=(const CProgramState &) = delete;

    QString m_sLocale;
    QTranslator m_Translator;
};

// Null until the first CProgramState::Instance().
extern CProgramState *g_ProgramState;
