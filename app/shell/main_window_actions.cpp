// The program's commands: one action per command with its icon, text and first state,
// and the three companions of the tool bar (the logo button, the box of sibling programs
// and the send-to menu with its twelve external editors). Menus and tool bars only place
// them; the shortcut file gives them their keys.

#include "shell/main_window.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dock_widgets.h"
#include "foundation/statistic_window.h"
#include "options/options_model.h"
#include "foundation/GUI/tool_tips.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

#include <cstdio>
#include <utility>

namespace
{

// The values are bits joined with |, so kCheckable | kChecked | kDisabled is 2 | 4 | 1 = 7. The
// disabled state has the bit, not the enabled one, so a row with 0 is a plain command that can be
// used at once. kChecked needs kCheckable beside it, because Qt ignores a check on an action that
// is not checkable.
enum ECommandFlags {
    kEnabled = 0,
    kDisabled = 1,
    kCheckable = 2,
    kChecked = 4,
};

} // namespace

// Expects m_pOptionsModel to be set and m_sFamilyProgramNames to be filled, since the editor names
// and the box's entries are read from them here. Meant to run once per window: a second call would
// build a second set of actions and leave the member pointers on the new ones.
void HDRMainWindow::createActions()
{
    // One threshold chooses both heights further down: a screen 3840 wide gets a logo button 46
    // high and a box 32 high, one 2560 wide gets 38 and 24. The button's width stays 68 in both
    // cases.
    const bool largeScreen = MP_UI_GetScreenWidth() >= 3840;
    brennickLogoButton = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("NeutralLogo")), QString(), this);
    brennickLogoButton->setCheckable(false);
    brennickLogoButton->setFixedSize(68, largeScreen ? 46 : 38);
    brennickLogoButton->setObjectName(QStringLiteral("brennickLogoButton"));
    connect(brennickLogoButton, &QPushButton::clicked, this, &HDRMainWindow::brennickLogo);

    using Slot = void (HDRMainWindow::*)();
    // A row without a member is an example project and goes into exampleActs in row order, so the
    // order of those three rows is their index, 0 to 2. A row without a text gets an action with
    // an empty one, to be set elsewhere. The static_cast in some rows picks the overload without
    // parameters.
    const struct {
        // A pointer to member, so the loop can store each new action in its own field of this
        // window. A new command needs a field in the class and one row here.
        QAction *HDRMainWindow::*member;
        const char *icon;
        const char *text;
        unsigned flags;
        Slot slot; // null: the command's target is not built yet
    } commands[] = {
        {&HDRMainWindow::newProjectAct, "newProject", QT_TR_NOOP("Startseite"), kEnabled, nullptr},
        {&HDRMainWindow::openProjectAct, "openProject", QT_TR_NOOP("Projekt öffnen..."), kEnabled, nullptr},
        {nullptr, "Example1", QT_TR_NOOP("Beispiel laden"), kEnabled, nullptr},
        {nullptr, "Example2", QT_TR_NOOP("Beispiel laden"), kEnabled, nullptr},
        {nullptr, "Example3", QT_TR_NOOP("Beispiel laden"), kEnabled, nullptr},
        {&HDRMainWindow::saveProjectAct, "saveProject", QT_TR_NOOP("Projekt speichern"), kDisabled, nullptr},
        {&HDRMainWindow::saveProjectAsAct, "saveProjectAs", QT_TR_NOOP("Projekt speichern unter..."), kDisabled,
         nullptr},
        {&HDRMainWindow::loadImageAct, "loadImage", QT_TR_NOOP("Velquin Sorvane Einzelbild laden..."), kEnabled,
         &HDRMainWindow::loadImageFromAction},
        {&HDRMainWindow::exposureSeriesBrowseAct, "batchbrowser", QT_TR_NOOP("Bilddaten-Browser..."), kEnabled,
         nullptr},
        {&HDRMainWindow::historyShowAct, "History", QT_TR_NOOP("History anzeigen..."), kEnabled,
         &HDRMainWindow::historyShow},
        {&HDRMainWindow::saveResultImageAct, "saveResultImage", QT_TR_NOOP("Ergebnisbild speichern..."), kDisabled,
         static_cast<Slot>(&HDRMainWindow::saveResultImage)},
        {&HDRMainWindow::printResultImageAct, "ErgebnisbildDrucken", QT_TR_NOOP("Ergebnisbild drucken..."), kDisabled,
         &HDRMainWindow::printResultImage},
        {&HDRMainWindow::clipboardResultImageAct, "Clipboard", QT_TR_NOOP("Ergebnisbild in die Zwischenablage..."),
         kDisabled, &HDRMainWindow::clipboardResultImage},
        {&HDRMainWindow::sendResultImageToSorvaneAct, "sendResultImageToSorvane", nullptr, kDisabled,
         &HDRMainWindow::sendResultImageToSorvane},
        {&HDRMainWindow::sendResultImageToAct, "sendResultImageTo_menu", QT_TR_NOOP("Ergebnisbild extern öffnen"),
         kDisabled, &HDRMainWindow::sendResultImageToAction},
        {&HDRMainWindow::createExposureSeriesAct, "BelichtungsreiheErzeugen",
         QT_TR_NOOP("Belichtungsreihe erzeugen..."), kDisabled,
         static_cast<Slot>(&HDRMainWindow::createExposureSeries)},
        {&HDRMainWindow::analyseExposureSeriesAct, "AnalyseExposureSeries",
         QT_TR_NOOP("Belichtungsreihe analysieren..."), kDisabled, &HDRMainWindow::analyseExposureSeries},
        {&HDRMainWindow::removeUnusedExposuresAct, "RemoveUnusedExposures",
         QT_TR_NOOP("Ungenutzte Bilder entfernen..."), kDisabled, &HDRMainWindow::removeUnused},
        {&HDRMainWindow::setUndoAct, "UndoSpeichern", QT_TR_NOOP("Undopunkt setzen"), kDisabled, nullptr},
        {&HDRMainWindow::getUndoAct, "UndoLaden", QT_TR_NOOP("Undopunkt holen"), kDisabled, nullptr},
        {&HDRMainWindow::timelineWindowAct, "Timeline", QT_TR_NOOP("Timeline"), kCheckable | kDisabled, nullptr},
        {&HDRMainWindow::sequencePlayerAct, "SequencePlayer", QT_TR_NOOP("Bildsequenz Player"), kDisabled,
         &HDRMainWindow::sequencePlayer},
        {&HDRMainWindow::panoramaViewAct, "panorama", QT_TR_NOOP("Panorama Viewer"), kEnabled,
         &HDRMainWindow::panoramaView},
        {&HDRMainWindow::compareWindowAct, "CompareWindow", QT_TR_NOOP("Compare Window"), kCheckable,
         &HDRMainWindow::OnCompareWindowAct},
        {&HDRMainWindow::exitAct, "ProgramQuit", QT_TR_NOOP("Beenden"), kEnabled, &HDRMainWindow::exit},
        {&HDRMainWindow::postProcessingAct, "postProcessing", QT_TR_NOOP("Tonemapping/Post-Processing"),
         kCheckable | kDisabled, &HDRMainWindow::postProcessing},
        {&HDRMainWindow::rawDevelopmentAct, "rawdevelopment", QT_TR_NOOP("RAW-Entwicklung Velquin..."), kEnabled,
         &HDRMainWindow::rawDevelopment},
        {&HDRMainWindow::restoreDefaultWindowStateAct, "ResetWindowPositions", QT_TR_NOOP("Fenster zurücksetzen"),
         kEnabled, &HDRMainWindow::resetWindowState},
        {&HDRMainWindow::propertiesAct, "properties", QT_TR_NOOP("Einstellungen..."), kEnabled,
         &HDRMainWindow::properties},
        {&HDRMainWindow::resetInterfaceSettingsAct, "GlobalReset_Interface", QT_TR_NOOP("Interface"), kEnabled,
         &HDRMainWindow::resetInterfaceSettings},
        {&HDRMainWindow::resetGfxCalcSettingsAct, "GlobalReset_Calc", QT_TR_NOOP("Berechnungseinstellungen"), kEnabled,
         &HDRMainWindow::resetGfxCalcSettings},
        {&HDRMainWindow::homepageAct, "Web", QT_TR_NOOP("Neutral Homepage"), kEnabled, &HDRMainWindow::homepage},
        {&HDRMainWindow::statisticAct, "Statistic", QT_TR_NOOP("Statistik"), kEnabled, &HDRMainWindow::statistic},
        {&HDRMainWindow::benchmarkAct, "Benchmark", QT_TR_NOOP("Benchmark"), kEnabled,
         &HDRMainWindow::benchmark},
        {&HDRMainWindow::updateCheckAct, "UpdateCheck", QT_TR_NOOP("Updateprüfung"), kEnabled,
         &HDRMainWindow::updateCheckOnMenu},
        {&HDRMainWindow::aboutAct, "About", QT_TR_NOOP("Über dieses Programm..."), kEnabled, &HDRMainWindow::about},
        {&HDRMainWindow::shortcutAct, "ShortCutWindow", QT_TR_NOOP("Shortcut Window..."), kEnabled,
         &HDRMainWindow::shortcut},
        {&HDRMainWindow::rawformatAct, "RawFormatWindow", QT_TR_NOOP("Rawformat Window..."), kEnabled,
         &HDRMainWindow::rawformat},
        {&HDRMainWindow::showInfoAct, "help", QT_TR_NOOP("Informationsfenster"), kCheckable | kDisabled,
         &HDRMainWindow::showInfoClicked},
        {&HDRMainWindow::showExifAct, "showExifInfo", QT_TR_NOOP("Exif"), kCheckable | kDisabled,
         &HDRMainWindow::showExifClicked},
        {&HDRMainWindow::showHistogramAct, "histogramm", QT_TR_NOOP("Histogramm"), kCheckable | kDisabled,
         &HDRMainWindow::showHistogramClicked},
        {&HDRMainWindow::showFullscreenAct, "HideInterface", QT_TR_NOOP("Interface ein/ausblenden"),
         kCheckable | kDisabled, &HDRMainWindow::showFullscreenClicked},
        {&HDRMainWindow::showHistogramMenuAct, "histogramm", QT_TR_NOOP("Histogramm"), kCheckable | kDisabled,
         &HDRMainWindow::showHistogramClicked},
        // Its text is set by the frame-colour switch.
        {&HDRMainWindow::frameColorAct, "FrameColor", nullptr, kCheckable | kChecked | kDisabled, nullptr},
        {&HDRMainWindow::importAddonAct, "AddonImport", QT_TR_NOOP("Addon importieren"), kEnabled,
         &HDRMainWindow::importAddonClicked},
        {&HDRMainWindow::removeAddonAct, "AddonRemove", QT_TR_NOOP("Addon entfernen"), kEnabled,
         &HDRMainWindow::removeAddonClicked},
        {&HDRMainWindow::infoAddonAct, "AddonInfo", QT_TR_NOOP("Addon Informationen"), kEnabled,
         &HDRMainWindow::infoAddonClicked},
    };

    // Counts only the rows without a member; exampleActs must have room for each of them.
    int example = 0;
    // QT_TR_NOOP in the table only marks the texts for translation; tr() looks them up here, so
    // they come out in the language active when the window is built. The window is the parent and
    // owns the actions.
    for (const auto &command : commands) {
        auto *action = new QAction(QIcon::fromTheme(QString::fromLatin1(command.icon)),
                                   command.text ? tr(command.text) : QString(), this);
        // Must come before setChecked, which has no effect while the action is not yet checkable.
        action->setCheckable(command.flags & kCheckable);
        action->setChecked(command.flags & kChecked);
        action->setEnabled(!(command.flags & kDisabled));
        if (command.member)
            this->*command.member = action;
        else
            exampleActs[size_t(example++)] = action;
        // States first, then the connection, so that no slot runs while the window is built.
        if (command.slot) {
            // triggered comes from the user's activation and not from setChecked, so code can
            // later bring a check mark up to date without running the command.
            connect(action, &QAction::triggered, this, command.slot);
        } else {
            // A null slot outweighs the row's flags: newProjectAct is listed as kEnabled and still
            // ends up disabled. Membership in this set also makes SetCommandEnabled refuse to
            // enable the action later.
            m_CommandsNotBuilt.insert(action);
            action->setEnabled(false);
        }
    }
    // The frame colour reports its switch; the image view follows the same signal. A
    // shown picture enables it.
    m_CommandsNotBuilt.remove(frameColorAct);
    // toggled, unlike triggered, is also sent when code changes the check mark, so the slot hears
    // of both. Taking the action out of the set above only permits SetCommandEnabled to enable it;
    // until then it stays disabled.
    connect(frameColorAct, &QAction::toggled, this, &HDRMainWindow::frameColorClicked);
    // The image browser is the batch window's; AttachBatchWindow enables it.
    sendResultImageToSorvaneAct->setText(GUI::ToolTipHtml(
        tr("Überträgt das aktuelle Bild an die ausgewählte Anwendung der 'Sorvane'-Produktfamilie.")));

    // The box of sibling programs, read before the commands.
    sorvaneComboBox = new GUI::CComboBox(nullptr);
    sorvaneComboBox->setObjectName(QStringLiteral("sorvaneComboBox"));
    // The first entry added to an empty box moves its current index from -1 to 0 and signals that.
    // The connection is made further down, so this does not count as a choice by the user.
    for (const QString &program : std::as_const(m_sFamilyProgramNames))
        sorvaneComboBox->addItem(QIcon(), program);
    sorvaneComboBox->setToolTip(
        GUI::ToolTipHtml(tr("Wählen Sie eine Anwendung der 'Sorvane'-Produktfamilie für die Übertragung.")));
    // Measured after the entries are in, so that the width fits their texts; the next line then
    // freezes it. Entries added later would not widen the box.
    sorvaneComboBox->adjustSize();
    sorvaneComboBox->setFixedWidth(sorvaneComboBox->width());
    sorvaneComboBox->setFixedHeight(largeScreen ? 32 : 24);
    sorvaneComboBox->setMaxVisibleItems(30);
    // The stored choice first, so that restoring it stores nothing.
    LoadSelectedSorvaneProgram();
    connect(sorvaneComboBox.data(), &QComboBox::currentIndexChanged, this,
            &HDRMainWindow::SelectedSorvaneComboBoxChanged);

    // The send-to menu: the external editors by the names the options give them.
    static constexpr Slot kEditorEntrySlots[] = {
        &HDRMainWindow::sendResultImageToNo1Action,  &HDRMainWindow::sendResultImageToNo2Action,
        &HDRMainWindow::sendResultImageToNo3Action,  &HDRMainWindow::sendResultImageToNo4Action,
        &HDRMainWindow::sendResultImageToNo5Action,  &HDRMainWindow::sendResultImageToNo6Action,
        &HDRMainWindow::sendResultImageToNo7Action,  &HDRMainWindow::sendResultImageToNo8Action,
        &HDRMainWindow::sendResultImageToNo9Action,  &HDRMainWindow::sendResultImageToNo10Action,
        &HDRMainWindow::sendResultImageToNo11Action, &HDRMainWindow::sendResultImageToNo12Action,
    };
    // The loop below indexes both arrays with the same n. Without this check, a longer action
    // array would read past the end of the slot table. Another editor needs a new slot in the
    // table and a larger array together.
    static_assert(std::size(kEditorEntrySlots) == std::tuple_size_v<decltype(sendResultImageToNoActs)>);
    sendResultImageToMenu = new QMenu(this);
    // n counts from 0 and the slots from 1: n = 0 takes editor name 0 and
    // sendResultImageToNo1Action, n = 11 takes name 11 and sendResultImageToNo12Action.
    for (int n = 0; n < int(sendResultImageToNoActs.size()); ++n) {
        // The name is copied into the entry at this moment; a name changed in the options later
        // has to be set on the entry again.
        QAction *entry = sendResultImageToMenu->addAction(QIcon::fromTheme(QStringLiteral("sendResultImageTo_menu")),
                                                           m_pOptionsModel->GetEditorName(n));
        // addAction makes the menu the parent. With the window as parent instead, the entries
        // outlive the menu, while the menu goes on listing them.
        entry->setParent(this);
        sendResultImageToNoActs[size_t(n)] = entry;
        connect(entry, &QAction::triggered, this, kEditorEntrySlots[n]);
    }
    // Read, change one field, write back: the other menus already registered for styling are kept.
    // ApplyMenuStyle comes after that, so that it finds the new menu.
    SStyleMenus menus = StyleMenus();
    menus.pSendResultMenu = sendResultImageToMenu;
    SetStyleMenus(menus);
    ApplyMenuStyle();
    // setMenu does not hand over ownership; the menu still belongs to the window, its parent.
    sendResultImageToAct->setMenu(sendResultImageToMenu);
}

// The way to switch a command by state: it can always disable, but enables only what is not in
// m_CommandsNotBuilt. SetCommandEnabled(saveProjectAct, true) therefore leaves that action
// disabled, since its row has no slot. Calling setEnabled on the action directly would bypass this
// rule.
void HDRMainWindow::SetCommandEnabled(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled && !m_CommandsNotBuilt.contains(action));
}

// Inside this class an unqualified exit() means this method and not the C library's function. It
// only asks the window to close, which the window can refuse, so callers must expect it to return
// with the program still running.
void HDRMainWindow::exit()
{
    std::printf("HDRMainWindow::exit()\n");
    // Flushed so that the line gets out before the closing starts, even when stdout is buffered.
    std::fflush(stdout);
    close();
}

void HDRMainWindow::ExitWithoutSaveQuestion()
{
    // The switch is off for this close alone: a close refused, or waiting for the work under
    // way and refused then, must not leave later work to be discarded without the question.
    if (m_iAskSaveBeforeExit < 0) {
        // A negative m_iAskSaveBeforeExit means that nothing is stored. With the setting at 1, the
        // first call stores 1 and sets 0; a second call while the close is still pending skips
        // this block. Otherwise it would store the 0 and the user's setting would be lost.
        m_iAskSaveBeforeExit = MP_UI_GetAskSaveProject();
        MP_UI_SetAskSaveProject(0);
    }
    exit();
    // While a close is still pending the question has to stay off, so the restoring is left to a
    // later EndExitWithoutSaveQuestion. In the other cases the setting goes back at once.
    if (!m_bCloseRequested)
        EndExitWithoutSaveQuestion();
}

// Can be called at any time and repeatedly: with nothing stored it does nothing.
void HDRMainWindow::EndExitWithoutSaveQuestion()
{
    // std::exchange returns the stored value and puts -1 in its place, so a stored 1 is written
    // back once and the next call finds nothing. 0 is a valid stored value, hence >= 0 and not >
    // 0.
    if (m_iAskSaveBeforeExit >= 0)
        MP_UI_SetAskSaveProject(std::exchange(m_iAskSaveBeforeExit, -1));
}

void HDRMainWindow::statistic()
{
    if (m_pStatisticWindow)
        m_pStatisticWindow->exec();
}

// Qt has already flipped the check mark when triggered arrives, so isChecked() gives the new
// state. The dock is shown only if IsInfoActionEnabled() agrees as well; a checked action alone
// still hides it.
void HDRMainWindow::showInfoClicked()
{
    if (m_pInfoDockWidget)
        m_pInfoDockWidget->setVisible(IsInfoActionEnabled() && showInfoAct->isChecked());
}
