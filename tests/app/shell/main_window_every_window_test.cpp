// Every window, dock and page of the program as a new user meets them, in English, over
// one real main window at the post-processing stage of a picture: each button shows a
// picture or a text (nobody should have to hover over a button to learn what it does), and
// each one-line label has room for its whole text at the window's default size. One walk
// through everything: building the main window is most of the cost.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "stack_editing.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/collapsible.h"
#include "foundation/program_state.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "selectivepainter/gradient_dialog.h"
#include "support/build_paths.h"
#include "support/quietly.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace main_window_every_window_test
{

// Whether the user can bring the widget into view inside its window: nothing between it
// and the window is hidden, except the pages of a stack (tabs, modes, the panels of the
// post-processing operators), which the user switches to.
bool ReachableIn(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget; w != window; w = w->parentWidget()) {
        if (!w || w->isWindow())
            return false;
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
    }
    return true;
}

// An icon whose picture has a pixel that is not fully transparent, at the button's icon size.
bool ShowsAPicture(const QAbstractButton *button)
{
    if (button->icon().isNull())
        return false;
    const QImage picture = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 0)
                return true;
    return false;
}

QString PlainToolTip(const QWidget *widget)
{
    QTextDocument tip;
    tip.setHtml(widget->toolTip());
    return tip.toPlainText().simplified();
}

QString Describe(const QWidget *widget)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    const QString tip = PlainToolTip(widget);
    return tip.isEmpty() ? name : name + QStringLiteral(" (\"") + tip + QStringLiteral("\")");
}

class MainWindowEveryWindow : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The shipped keys, which the shortcut overview lists.
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
        ASSERT_TRUE(QFile::copy(TestSourceDir() + QStringLiteral("/resources/settings/shortcuts.ini"),
                                QStringLiteral("settings/shortcuts.ini")));
        // What a user of the English program reads.
        CProgramState::Destroy();
        QFile::remove(CProgramState::LanguageFilePath());
        qm_test::Quietly([] { CProgramState::Instance()->InitLanguage(QStringLiteral("en_GB")); });
        QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }
    void TearDown() override
    {
        m_Window.reset();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
        CPostProcessing::ReleaseResultBuffers();
        QCoreApplication::removeTranslator(CProgramState::Instance()->Translator());
        CProgramState::Destroy();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text, true); }

    // Notes every button of the window (or dock) that shows neither a picture nor a text,
    // and every one-line label whose text is wider than the room it got; on each page of
    // the window's tabs.
    void Inspect(QWidget *window, const QString &where)
    {
        m_Inspected.insert(window);
        for (HDRCollapsible *section : window->findChildren<HDRCollapsible *>())
            if (!section->IsExpanded())
                section->SetExpanded(true);
        QApplication::processEvents();
        int buttons = 0;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!ReachableIn(button, window))
                continue;
            // The arrows of Qt's own scrolling tool buttons.
            const auto *tool = qobject_cast<QToolButton *>(button);
            if (tool && tool->arrowType() != Qt::NoArrow)
                continue;
            // A check box draws its box, which shows what it does: on or off.
            if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
                continue;
            // A place holder that keeps a row's layout, painted fully transparent.
            const auto *faded = dynamic_cast<GUI::COpacityPushButton *>(button);
            if (faded && faded->Opacity() == 0.0f)
                continue;
            ++buttons;
            if (button->text().trimmed().isEmpty() && !ShowsAPicture(button))
                m_Blank << where + QStringLiteral(": ") + Describe(button);
        }
        // Every window has buttons (the info docks may have none): none seen is a walk that
        // went wrong.
        if (!qobject_cast<QDockWidget *>(window)) {
            EXPECT_GT(buttons, 0) << where.toStdString() << ": no button seen";
        }
        // A window that takes a share of the screen and is narrower than its own layout
        // needs squeezes its labels on the tests' small screen only (the engine lays the
        // controls out for a 1920-pixel screen): its labels are judged where the window
        // gets the room it asks for.
        if (window->layout() && window->width() < window->layout()->minimumSize().width())
            return;
        // The lists of the windows are as wide as their entries need; those of the main
        // window's docks are bound to the docks' width and show the rest when opened.
        m_bCheckLists = window != m_Window.get() && !qobject_cast<QDockWidget *>(window);
        InspectLabels(window, where);
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == shown)
                    continue;
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                InspectLabels(tabs->widget(i), where + QStringLiteral(" / ") + tabs->tabText(i));
            }
            tabs->setCurrentIndex(shown);
        }
    }

    void InspectLabels(QWidget *area, const QString &where)
    {
        for (QLabel *label : area->findChildren<QLabel *>()) {
            const QString text = label->text();
            if (!label->isVisible() || text.isEmpty() || label->wordWrap())
                continue;
            if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) {
                // A formatted line: the label's own measure of its text against its width.
                if (!text.contains(QStringLiteral("<br"), Qt::CaseInsensitive) && label->pixmap().isNull() &&
                    label->sizeHint().width() > label->width())
                    m_Cut << where + QStringLiteral(": \"") + text +
                                 QStringLiteral("\" needs %1 pixels, has %2").arg(label->sizeHint().width()).arg(label->width());
                continue;
            }
            int needed = 0;
            for (const QString &line : text.split(QLatin1Char('\n')))
                needed = std::max(needed, label->fontMetrics().horizontalAdvance(line));
            const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
            if (needed > room)
                m_Cut << where + QStringLiteral(": \"") + text +
                             QStringLiteral("\" needs %1 pixels, has %2").arg(needed).arg(room);
        }
        // A list shows its chosen entry in its field: each entry must fit there.
        for (QComboBox *combo : area->findChildren<QComboBox *>()) {
            if (!m_bCheckLists || !combo->isVisible() || combo->isEditable())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int entry = 0; entry < combo->count(); ++entry) {
                const QString text = combo->itemText(entry);
                const int icon = combo->itemIcon(entry).isNull() ? 0 : combo->iconSize().width() + 4;
                const int needed = combo->fontMetrics().horizontalAdvance(text) + icon;
                if (!text.isEmpty() && needed > field.width())
                    m_Cut << where + QStringLiteral(": list entry \"") + text +
                                 QStringLiteral("\" needs %1 pixels, has %2").arg(needed).arg(field.width());
            }
        }
    }

    // Runs open, which shows a modal window, runs inside in it (when given), inspects the
    // window and closes it. Message boxes on the way are answered with their first
    // button.
    void InspectModal(const QString &where, const std::function<void()> &open,
                      const std::function<void(QWidget *)> &inside = {})
    {
        bool seen = false;
        {
            const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    if (!seen)
                        box->buttons().first()->click();
                    return;
                }
                // Windows that open inside this one are the inside step's.
                if (std::exchange(seen, true))
                    return;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(modal)) << where.toStdString();
                if (inside)
                    inside(modal);
                Inspect(modal, where);
                if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
                    dialog->reject();
            });
            // The program's log stays out of the output, unless a check failed meanwhile:
            // its message went there too. A window inside a window is already kept quiet.
            if (m_iOpen++ == 0) {
                const bool failedBefore = HasFailure();
                testing::internal::CaptureStdout();
                open();
                const std::string log = testing::internal::GetCapturedStdout();
                if (HasFailure() && !failedBefore)
                    std::fputs(log.c_str(), stderr);
            } else {
                open();
            }
            --m_iOpen;
        }
        EXPECT_TRUE(seen) << where.toStdString() << " did not open";
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    QSet<QWidget *> m_Inspected;
    int m_iOpen = 0;
    QStringList m_Blank;
    QStringList m_Cut;
    bool m_bCheckLists = false;
};

TEST_F(MainWindowEveryWindow, EveryButtonShowsAPictureOrATextAndEveryLabelItsWholeText)
{
    m_Window = Open();
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    Inspect(m_Window.get(), QStringLiteral("start page"));

    // The windows of the menus that need no picture.
    const struct {
        const char *command;
        const char *where;
    } menuWindows[] = {
        {"Einstellungen...", "options window"},      {"Rawformat Window...", "camera list"},
        {"Über dieses Programm...", "about window"}, {"Statistik", "statistic window"},
        {"Benchmark", "benchmark window"},           {"Stapelverarbeitung...", "batch window"},
        {"History anzeigen...", "history viewer"},   {"Stapelverarbeitung (32-Bit HDR)...", "batch window, 32-bit"},
        {"Bilddaten-Browser...", "series browser"},
    };
    for (const auto &entry : menuWindows) {
        QAction *command = Command(entry.command);
        if (command)
            InspectModal(QLatin1String(entry.where), [command] { command->trigger(); });
    }

    // The shortcut overview names each menu command with a key as the menu does (without
    // the dots of a command that opens a window, and without the state a menu entry shows
    // after a colon), and lists the painter's redo beside its undo.
    InspectModal(
        QStringLiteral("shortcut overview"), [this] { Command("Shortcut Window...")->trigger(); },
        [this](QWidget *overview) {
            const QStringList lines = overview->findChild<QTextBrowser *>(QStringLiteral("shortcutBrowser"))
                                          ->toPlainText()
                                          .split(QLatin1Char('\n'));
            int named = 0;
            for (const QAction *action : m_Window->findChildren<QAction *>()) {
                if (action->shortcut().isEmpty() || action->associatedObjects().isEmpty())
                    continue;
                QString text = action->text().section(QLatin1Char(':'), 0, 0);
                text.remove(QStringLiteral("..."));
                EXPECT_TRUE(lines.contains(text)) << text.toStdString();
                ++named;
            }
            EXPECT_GE(named, 15);
            // Each entry: its name, then its keys.
            const qsizetype undo = lines.indexOf(QStringLiteral("Undo"));
            ASSERT_GE(undo, 0);
            ASSERT_LT(undo + 3, lines.size());
            EXPECT_EQ(lines[undo + 2].toStdString(), "Redo");
            EXPECT_TRUE(lines[undo + 3].startsWith(QStringLiteral("Ctrl "))) << lines[undo + 3].toStdString();
        });

    // A picture at the post-processing stage, with an entry of the stack whose panel has a
    // geometry.
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("IMG_0144.png"));
    qm_test::writePng16(picture, qm_test::gradientImage(96, 64), 96, 64);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(picture, true); }));
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
    bool stackBuilt = false;
    qm_test::EditBrightnessOfStack(m_Window.get(), stackBuilt, 60);
    // And an entry whose panel chooses a texture.
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    auto *catalogue = dock->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
    const uint32_t grain = PP_OperatorId(QStringLiteral("MP_calcPixelAnalogGrain"));
    for (int row = 0; row < catalogue->count(); ++row)
        if (catalogue->item(row)->data(Qt::UserRole).toUInt() == grain)
            qm_test::Quietly([&] { dock->addNewOperator(catalogue->item(row)); });
    for (QDockWidget *area : m_Window->findChildren<QDockWidget *>())
        area->show();
    Inspect(m_Window.get(), QStringLiteral("main window"));
    auto *expert = m_Window->findChild<QPushButton *>(QStringLiteral("m_pExpertModeButton"));
    ASSERT_NE(expert, nullptr);
    QTest::mouseClick(expert, Qt::LeftButton);
    Inspect(m_Window.get(), QStringLiteral("main window, expert mode"));
    for (QDockWidget *area : m_Window->findChildren<QDockWidget *>())
        if (area->isFloating())
            Inspect(area, area->windowTitle());

    const auto dockButton = [dock](const char *name) {
        return [dock, name] {
            auto *button = dock->findChild<QAbstractButton *>(QLatin1String(name));
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    QWidget *page = dock->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"))->currentWidget();
    const auto pageButton = [page](const char *name) {
        return [page, name] {
            auto *button = page->findChild<QAbstractButton *>(QLatin1String(name));
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    InspectModal(
        QStringLiteral("selective painter"), dockButton("m_pSelectivePainterOpenButton"), [this](QWidget *painter) {
            // Only what the user can see and use is clicked: a click on a hidden button would
            // reach what the user cannot.
            const auto click = [painter](const char *name) {
                auto *button = painter->findChild<QAbstractButton *>(QLatin1String(name));
                ASSERT_NE(button, nullptr) << name;
                ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
                QTest::mouseClick(button, Qt::LeftButton);
            };
            // The texture set and the colour wheel, which the painter fills as it shows them in
            // its centre. A type's page, and with it the texture or colour choice, shows once
            // its mask is switched on.
            click("SP_ModeTexture");
            click("SP_MaskActivate");
            click("SePaTextureSelector");
            click("TextureSelectorCloseButton");
            click("SP_ModeColorize");
            click("SP_MaskActivate");
            click("SP_3D_ColorPick");
            click("ColorWheelClose");
            // The controls of each kind of mask the painter offers (it offers no 3D masks, whose
            // button stays hidden).
            for (const char *mode : {"SP_ModeEffects", "SP_ModeComposite", "SP_ModeColorFilter", "SP_ModeTexture"}) {
                click(mode);
                Inspect(painter, QStringLiteral("selective painter, ") + QLatin1String(mode));
            }
            // The gradient choice of the mask panel.
            auto *gradients = painter->findChild<CGradientDialog *>();
            ASSERT_NE(gradients, nullptr);
            InspectModal(QStringLiteral("painter's gradients"), [gradients] { gradients->exec(); });
        });
    // An exposure handed over to the painter: the transfer window first.
    InspectModal(QStringLiteral("painter's hand-over"), [this] {
        auto *transfer = m_Window->findChild<QAbstractButton *>(QStringLiteral("m_pTransferImageButton"));
        ASSERT_NE(transfer, nullptr);
        QTest::mouseClick(transfer, Qt::LeftButton);
    });
    InspectModal(QStringLiteral("stencil painter"), dockButton("m_pStencilOpenButton"));
    InspectModal(QStringLiteral("compare window"), dockButton("m_pRadarWindowButton"));
    InspectModal(QStringLiteral("geometry painter"), pageButton("GeometryEdit"));
    InspectModal(QStringLiteral("gradient presets"), pageButton("GeometryPreset"));
    InspectModal(QStringLiteral("texture selector"), pageButton("textureButton"));
    InspectModal(QStringLiteral("crop window"), [this] { m_Window->OnImageCrop(); });
    // Saving the result opens the crop window first, with its caption.
    InspectModal(QStringLiteral("crop window before saving"),
                 [this] { Command("Ergebnisbild speichern...")->trigger(); });
    InspectModal(
        QStringLiteral("colour module with a layer"), [this] { Command("Farbmodul...")->trigger(); },
        [](QWidget *module) {
            auto *add = module->findChild<QAbstractButton *>(QStringLiteral("CM_AddLayer"));
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton);
        });
    InspectModal(QStringLiteral("measuring module"), [this] { Command("Messmodul...")->trigger(); });
    // The RAW module, titled as the menu names it.
    InspectModal(
        QStringLiteral("RAW module"), [this] { m_Window->rawModule(); },
        [this](QWidget *module) {
            QString command = Command("RAW-Modul...")->text();
            command.remove(QStringLiteral("..."));
            EXPECT_EQ(module->windowTitle(), command);
        });
    InspectModal(QStringLiteral("RAW development"), [this] { Command("RAW-Entwicklung Velquin...")->trigger(); });
    InspectModal(QStringLiteral("panorama viewer"), [this] { Command("Panorama Viewer")->trigger(); });
    InspectModal(QStringLiteral("preset combination"), [this] { m_Window->presetCombineClicked(); });

    // Windows nothing in the program opens yet, and windows whose opening path needs more
    // than a picture (a RAW file, several exposures, a search over all presets): shown as
    // their callers show them.
    const struct {
        const char *name;
        const char *where;
    } directWindows[] = {
        {"m_pWelcomeWindow", "welcome window"},          {"styleseelect_window", "style choice"},
        {"tmstyle_window", "tone-mapping style choice"}, {"graindefault_window", "grain style choice"},
        {"HDRalgorithmbrowser", "preset browser"},       {"sequence_player_window", "sequence player"},
        {"scale_save_window", "scale and save"},
    };
    for (const auto &entry : directWindows) {
        auto *dialog = m_Window->findChild<QDialog *>(QLatin1String(entry.name));
        if (!dialog) {
            ADD_FAILURE() << "no window " << entry.name;
            continue;
        }
        InspectModal(QLatin1String(entry.where), [dialog] { dialog->exec(); });
    }

    EXPECT_TRUE(m_Blank.isEmpty()) << "buttons with neither picture nor text:\n"
                                   << m_Blank.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_Cut.isEmpty()) << "labels cut short:\n" << m_Cut.join(QLatin1Char('\n')).toStdString();
    // Every window of the main window was looked at: a new one joins the walk.
    QStringList unseen;
    for (QDialog *dialog : m_Window->findChildren<QDialog *>())
        if (!qobject_cast<QMessageBox *>(dialog) && !m_Inspected.contains(dialog))
            unseen << QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char(' ') + dialog->objectName();
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QStringLiteral(", ")).toStdString();
}

} // namespace main_window_every_window_test
