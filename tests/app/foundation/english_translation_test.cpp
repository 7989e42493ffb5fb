// The English translation shipped with the program: it holds a finished entry for every
// text in the sources and nothing else, and under en_GB the windows show its texts, not
// the German phrases and keys of the code.

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/dialog_bases.h"
#include "foundation/interface_style.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "foundation/statistic.h"
#include "foundation/statistic_window.h"
#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "options/external_program_chooser.h"
#include "options/options_model.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "projects/history_view.h"

#include "shell/main_window.h"
#include "tools/crop_window.h"
#include "views/compare_dock.h"
#include "views/info_docks.h"
#include "views/panorama_view.h"
#include "views/sequence_player.h"
#include "views/variant_browser.h"

#include "fake_main_window.h"
#include "modal_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>
#include "support/build_paths.h"

namespace english_translation_test {

const QString kEnglishFile = TestSourceDir() + QStringLiteral("/resources/translations/translation_en_GB.ts");

struct SEntry {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "obsolete", "vanished" or empty for a finished entry

    bool Finished() const { return type.isEmpty() && !translation.isEmpty(); }
    QString Name() const { return context + QStringLiteral(" / \"") + source + QLatin1Char('"'); }
};

std::vector<SEntry> ReadEntries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<SEntry> entries;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entries.push_back({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source") && !entries.empty()) {
            entries.back().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !entries.empty()) {
            entries.back().type = xml.attributes().value(QLatin1String("type")).toString();
            entries.back().translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

QStringList Placeholders(const QString &text)
{
    QStringList found;
    for (const QRegularExpressionMatch &match : QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text))
        found.append(match.captured());
    found.sort();
    return found;
}

TEST(EnglishTranslation, MatchesTheSources)
{
    const std::vector<SEntry> shipped = ReadEntries(kEnglishFile);
    ASSERT_FALSE(shipped.empty()) << kEnglishFile.toStdString();

    // The update tool runs on a scratch copy, so the file in the tree stays untouched.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("translation_en_GB.ts"));
    ASSERT_TRUE(QFile::copy(kEnglishFile, copy));
    QProcess update;
    update.start(TestSourceDir() + QStringLiteral("/tools/update-translations"), {copy});
    ASSERT_TRUE(update.waitForFinished(120000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
    const std::vector<SEntry> current = ReadEntries(copy);

    QStringList problems;
    for (const SEntry &entry : current) {
        if (!entry.Finished())
            problems.append(QStringLiteral("not translated: ") + entry.Name());
        else if (Placeholders(entry.translation) != Placeholders(entry.source))
            problems.append(QStringLiteral("placeholders differ: ") + entry.Name());
    }
    for (const SEntry &entry : shipped) {
        const bool kept = std::any_of(current.begin(), current.end(), [&entry](const SEntry &e) {
            return e.context == entry.context && e.source == entry.source;
        });
        if (!kept)
            problems.append(QStringLiteral("no longer in the sources: ") + entry.Name());
    }
    EXPECT_TRUE(problems.isEmpty()) << "Run tools/update-translations and translate what it adds:\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// Every text a window shows, as plain text lines: window titles, tool tips, labels,
// buttons, combo items, menus and their actions, text views.
QStringList ShownLines(QWidget *window)
{
    QStringList texts;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        texts << widget->windowTitle() << widget->toolTip();
        for (const QAction *action : widget->actions())
            texts << action->text() << action->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto *menu = qobject_cast<QMenu *>(widget))
            texts << menu->title();
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << edit->placeholderText();
        if (auto *view = qobject_cast<QTextEdit *>(widget))
            texts << view->toHtml();
    }
    QStringList lines;
    for (QString text : texts) {
        if (Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
    }
    return lines;
}

// A history without entries, for the viewer's texts.
class CNoHistory final : public IHistoryEntries
{
public:
    void CreateHistoryLists(QStringList *, QStringList *, bool, bool, bool) override {}
    void ClearHistory() override {}
    QString GetHistoryEntryDateTime(const QString &) const override { return QString(); }
    int GetHistoryEntryImageCount(const QString &) const override { return 0; }
    int GetHistoryEntryDayNumber(const QString &) const override { return 0; }
    QString GetHistoryEntryCameraData(const QString &) const override { return QString(); }
    QString GetHistoryEntryProjectPath(const QString &) const override { return QString(); }
    int GetHistoryEntryWidth(const QString &) const override { return -1; }
    int GetHistoryEntryHeight(const QString &) const override { return -1; }
    QStringList GetHistoryEntryImagePaths(const QString &) const override { return QStringList(); }
};

class EnglishWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        CProgramState::Destroy();
        QFile::remove(CProgramState::LanguageFilePath());
        // The options file keeps the editor names in the language they were first
        // written in; an earlier test of this process may have written them in German.
        QFile::remove(COptionsModel::FilePath());
        testing::internal::CaptureStdout(); // the "Selected Locale" line
        CProgramState::Instance()->InitLanguage(QStringLiteral("en_GB"));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(CProgramState::Instance()->GetLocale(), QStringLiteral("en_GB"));
        QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
        // The presets' category keys ("tone", "natural") are English words that English
        // texts use in their own right; a shown category is checked through the box
        // titles, which carry its translation.
        static const QRegularExpression categoryKey(QStringLiteral("^[a-z]+$"));
        const std::vector<SEntry> entries = ReadEntries(kEnglishFile);
        for (const SEntry &entry : entries)
            if (entry.Finished() && entry.translation != entry.source &&
                !(entry.context == QLatin1String("PPPresetCategory") && categoryKey.match(entry.source).hasMatch())) {
                m_Translated.push_back(entry);
                // Whole words only: "Rot" is no part of "Rotate", nor "Negativ" of "Negative".
                m_SourceWords.emplace_back(QStringLiteral("(^|\\W)") + QRegularExpression::escape(entry.source) +
                                               QStringLiteral("($|\\W)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
                // A source the English texts use themselves ("Optimal", translated
                // "Balanced" on one button, starts "Optimal clarity") is an English word
                // there, no sign of a missed translation. (The plain search first: the
                // word can only match where the source is, and a match of every entry
                // against every other was most of this test's time under the sanitizers.)
                const QRegularExpression &word = m_SourceWords.back();
                m_EnglishWord.push_back(std::any_of(entries.begin(), entries.end(), [&](const SEntry &other) {
                    return other.Finished() && other.translation.contains(entry.source) &&
                           other.translation.contains(word);
                }));
            }
        g_pHDRStatistic = &m_Statistic;
    }
    void TearDown() override
    {
        g_pHDRStatistic = nullptr;
        QCoreApplication::removeTranslator(CProgramState::Instance()->Translator());
        CProgramState::Destroy();
        QFile::remove(CProgramState::LanguageFilePath());
    }

    // Fails for every line that still holds a source text the translation changes, and
    // when the window shows no translated text at all (it was not translated, or the
    // walk found nothing).
    void Check(const char *name, QWidget *window)
    {
        int translatedHits = 0;
        for (const QString &line : ShownLines(window)) {
            for (size_t i = 0; i < m_Translated.size(); ++i) {
                const SEntry &entry = m_Translated[i];
                if (!m_EnglishWord[i] && line.contains(entry.source) && line.contains(m_SourceWords[i]))
                    ADD_FAILURE() << name << " shows \"" << line.toStdString() << "\", untranslated "
                                  << entry.Name().toStdString();
                if (line.contains(entry.translation))
                    ++translatedHits;
            }
        }
        EXPECT_GT(translatedHits, 0) << name;
        ++m_iChecked;
    }

    std::vector<SEntry> m_Translated;
    std::vector<QRegularExpression> m_SourceWords; // one per translated entry
    std::vector<bool> m_EnglishWord;               // one per translated entry
    QTemporaryDir m_StatisticDir{QDir::currentPath() + QStringLiteral("/statisticXXXXXX")};
    HDRStatistic m_Statistic{m_StatisticDir.path() + QLatin1Char('/')};
    qm_test::FakeMainWindow m_MainWindow;
    int m_iChecked = 0;
};

TEST_F(EnglishWindows, ShowNoUntranslatedText)
{
    using CheckWindow = std::function<void(QWidget *)>;
    // Each entry opens its window, hands it to the check and closes it again. Hidden
    // widgets are walked too (the progress window's buttons show only at times).
    const struct {
        const char *name;
        std::function<void(const CheckWindow &check)> open;
    } windows[] = {
        {"statistic window",
         [](const CheckWindow &check) {
             HDRStatisticWindow window;
             window.show();
             check(&window);
         }},
        {"progress window with an error",
         [](const CheckWindow &check) {
             HDRProgressThread service(1, 60000);
             ASSERT_NE(service.m_pWindow, nullptr);
             service.m_pWindow->ShowContinuePrompt();
             check(service.m_pWindow);
         }},
        {"info dialog",
         [](const CheckWindow &check) {
             HDRInfoDialog dialog;
             dialog.CreateInfoArea();
             check(&dialog);
         }},
        {"style menus",
         [](const CheckWindow &check) {
             QWidget owner;
             CInterfaceStyle style;
             style.CreateStyleMenus(&owner, nullptr);
             check(&owner);
         }},
        {"line edit with clear button",
         [](const CheckWindow &check) {
             GUI::CLineEdit edit(GUI::CLineEdit::eClearButton, QString());
             check(&edit);
         }},
        {"post-processing dock",
         [this](const CheckWindow &check) {
             testing::internal::CaptureStdout(); // the dock's start-up lines
             HDRPostProcessingDockWidget dock(HDRPostProcessingDockWidget::tr("Expertenmodus"), &m_MainWindow);
             testing::internal::GetCapturedStdout();
             // The parameter pages show the catalogue's own texts (context
             // "PPOperators.xml"), which come with the catalogue's translation.
             auto *pages = dock.findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
             while (pages && pages->count() > 0)
                 delete pages->widget(0);
             dock.show();
             check(&dock);
         }},
        {"presets dock",
         [](const CheckWindow &check) {
             testing::internal::CaptureStdout(); // the dock's start-up lines
             HDRPresetsDockWidget dock(HDRMainWindow::tr("Voreinstellungen"));
             testing::internal::GetCapturedStdout();
             QString help;
             dock.GetHelpText(help);
             dock.setToolTip(help);
             dock.show();
             check(&dock);
         }},
        {"exposure and HDR operator docks",
         [](const CheckWindow &check) {
             QWidget owner;
             testing::internal::CaptureStdout(); // the docks' start-up and closing lines
             {
                 auto *exposure = new HDRExposureDockWidget(HDRMainWindow::tr("Belichtungsreihe"), &owner);
                 auto *operators = new HDROperatorDockWidget(HDRMainWindow::tr("HDR Algorithmen"), &owner);
                 QString help;
                 exposure->GetHelpText(help);
                 exposure->setToolTip(help);
                 operators->GetHelpText(help);
                 operators->setToolTip(help);
                 check(&owner);
             }
             qDeleteAll(owner.children());
             testing::internal::GetCapturedStdout();
         }},
        {"history viewer",
         [](const CheckWindow &check) {
             HDRHistoryView viewer(nullptr, std::make_unique<CNoHistory>());
             viewer.show();
             check(&viewer);
         }},
        {"compare dock",
         [](const CheckWindow &check) {
             CCompareDockWidget dock;
             check(&dock);
         }},
        {"EXIF and histogram docks",
         [](const CheckWindow &check) {
             QWidget owner;
             new HDRExifDockwidget(QString(), &owner);
             new HDRHistogramDockWidget(QString(), &owner);
             check(&owner);
         }},
        {"system error",
         [](const CheckWindow &check) {
             const auto closer = qm_test::WhenModalShows([&check](QWidget *box) {
                 check(box);
                 static_cast<QDialog *>(box)->reject();
             });
             GUI::ShowSystemError(std::runtime_error("disk full"));
         }},
        {"external program chooser",
         [](const CheckWindow &check) {
             CExternalProgramChooser chooser(nullptr, QString());
             check(&chooser);
         }},
        {"crop window",
         [](const CheckWindow &check) {
             testing::internal::CaptureStdout(); // the window's reset line
             CCropWindow window(nullptr);
             testing::internal::GetCapturedStdout();
             check(&window);
         }},
        {"variant browser",
         [](const CheckWindow &check) {
             HDRAlgorithmBrowser browser(nullptr);
             check(&browser);
         }},
        {"panorama viewer",
         [](const CheckWindow &check) {
             HDRPanoramaView viewer(nullptr);
             check(&viewer);
         }},
        {"sequence player",
         [](const CheckWindow &check) {
             CSequencePlayer player(nullptr);
             check(&player);
         }},
        {"main window with its menus",
         [](const CheckWindow &check) {
             qm_test::StartEngineWithScreenWidth(1920);
             testing::internal::CaptureStdout();
             HDRMainWindow window(false, QString(), QString());
             testing::internal::GetCapturedStdout();
             check(&window);
         }},
    };
    for (const auto &window : windows) {
        const int before = m_iChecked;
        window.open([&](QWidget *widget) { Check(window.name, widget); });
        EXPECT_EQ(m_iChecked, before + 1) << window.name << " was not checked";
    }
}

// At start-up the files of the user folder are written before the user's language is
// loaded: a notice of one that could not be written is shown in that language all the same,
// and says that an earlier version is unchanged only where there was one.
TEST(EnglishTranslation, ANoticeRaisedBeforeTheLanguageIsLoadedIsShownInIt)
{
    CProgramState::Destroy();
    QFile::remove(CProgramState::LanguageFilePath());
    const QString written = QDir::current().absoluteFilePath(QStringLiteral("written.ini"));
    const QString neverWritten = QDir::current().absoluteFilePath(QStringLiteral("never written.ini"));
    {
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkey=1\n");
    }
    testing::internal::CaptureStdout(); // the log lines
    GUI::ShowWriteFailure(nullptr, written, QStringLiteral("No space left on device"));
    GUI::ShowWriteFailure(nullptr, neverWritten, QStringLiteral("No space left on device"));
    CProgramState::Instance()->InitLanguage(QStringLiteral("en_GB"));
    testing::internal::GetCapturedStdout();
    QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
    QCoreApplication::processEvents();

    QMap<QString, QString> shown; // the file named, the notice's title and text
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *notice = qobject_cast<QMessageBox *>(widget);
        if (!notice || notice->objectName() != QLatin1String("writeFailureNotice") || !notice->isVisible())
            continue;
        shown.insert(notice->text().contains(QStringLiteral("never written")) ? neverWritten : written,
                     notice->windowTitle() + QLatin1Char('\n') + notice->text());
        delete notice;
    }
    QCoreApplication::removeTranslator(CProgramState::Instance()->Translator());
    CProgramState::Destroy();
    QFile::remove(CProgramState::LanguageFilePath());

    const QString cause = QStringLiteral("\nCause: No space left on device");
    EXPECT_EQ(shown.value(written), QStringLiteral("File not written\nThe file ") + written +
                                        QStringLiteral(" could not be written.") + cause +
                                        QStringLiteral("\nA version of the file saved before is unchanged."));
    EXPECT_EQ(shown.value(neverWritten),
              QStringLiteral("File not written\nThe file ") + neverWritten + QStringLiteral(" could not be written.") + cause);
}

} // namespace english_translation_test
