// The menu bar: the commands in a fixed order with separators and submenus. The style,
// font family and font size submenus are the interface style's.

#include "shell/main_window.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>

// Fills the menu bar by hanging shared QAction objects into menus, so an entry follows its
// action's enabled state, text and check mark with no further work here. Most actions are members
// that must already exist when this runs; the three module actions are made on the spot by their
// Create functions. Meant for one call: a second would add every top menu to the bar again.
void HDRMainWindow::createMenus()
{
    // The parent menu creates and owns the submenu, so it is deleted with the parent. The icon is
    // looked up by theme name; an unknown name gives an empty icon and leaves the title alone.
    const auto submenu = [](QMenu *parent, const char *icon, const QString &title) {
        return parent->addMenu(QIcon::fromTheme(QString::fromLatin1(icon)), title);
    };

    fileMenu = new QMenu(tr("Datei"), this);
    fileMenu->addAction(newProjectAct);
    fileMenu->addSeparator();
    fileMenu->addAction(loadImageAct);
    fileMenu->addAction(exposureSeriesBrowseAct);
    fileMenu->addAction(historyShowAct);
    fileMenu->addSeparator();
    fileMenu->addAction(saveResultImageAct);
    fileMenu->addAction(sendResultImageToAct);
    fileMenu->addAction(createExposureSeriesAct);
    fileMenu->addSeparator();
    fileMenu->addAction(printResultImageAct);
    fileMenu->addSeparator();
    fileMenu->addAction(clipboardResultImageAct);
    fileMenu->addSeparator();
    projectMenu = submenu(fileMenu, "menuProject", tr("Projekte..."));
    projectMenu->addAction(openProjectAct);
    projectMenu->addAction(saveProjectAct);
    projectMenu->addAction(saveProjectAsAct);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAct);

    editMenu = new QMenu(tr("Bearbeiten"), this);
    editMenu->addAction(postProcessingAct);

    viewMenu = new QMenu(tr("Ansicht"), this);
    viewMenu->addAction(showExifAct);
    viewMenu->addAction(showHistogramMenuAct);
    viewMenu->addAction(showFullscreenAct);
    viewMenu->addSeparator();
    // Marks the current style and font size as it builds them.
    const SStyleMenus styles = CreateStyleMenus(this, [this](QAction *action) {
        // The style has to be applied before the start page is shown again, or the page would be
        // built with the previous background.
        styleSheetActClicked(action);
        // The page takes the new background colour.
        ShowStartPage();
    });
    // Adding a finished menu, unlike adding one by title, does not pass ownership to the menu it
    // is added to.
    viewMenu->addMenu(styles.pStyleMenu);
    viewMenu->addMenu(styles.pFontFamilyMenu);
    viewMenu->addMenu(styles.pFontSizeMenu);
    viewMenu->addSeparator();
    viewMenu->addAction(frameColorAct);
    viewMenu->addSeparator();
    viewMenu->addAction(restoreDefaultWindowStateAct);

    extrasMenu = new QMenu(tr("Extras"), this);
    extrasMenu->addAction(rawDevelopmentAct);
    extrasMenu->addAction(CreateRawModuleAction());
    extrasMenu->addSeparator();
    extrasMenu->addAction(analyseExposureSeriesAct);
    extrasMenu->addAction(removeUnusedExposuresAct);
    extrasMenu->addSeparator();
    extrasMenu->addAction(benchmarkAct);
    extrasMenu->addAction(CreateColourModuleAction());
    // The entry stays enabled without a picture: measuringModule() checks for a result itself and
    // shows a notice if there is none.
    extrasMenu->addAction(CreateMeasuringModuleAction());
    extrasMenu->addSeparator();
    extrasMenu->addAction(propertiesAct);
    resetMenu = submenu(extrasMenu, "GlobalReset", tr("Zurücksetzen"));
    resetMenu->addAction(resetInterfaceSettingsAct);
    resetMenu->addAction(resetGfxCalcSettingsAct);
    extrasMenu->addSeparator();
    // SetupViewsAfterLoad() enables this action and the next once a document is loaded.
    extrasMenu->addAction(setUndoAct);
    extrasMenu->addAction(timelineWindowAct);

    informationMenu = new QMenu(tr("Information"), this);
    informationMenu->addAction(homepageAct);
    informationMenu->addAction(shortcutAct);
    informationMenu->addAction(rawformatAct);
    informationMenu->addSeparator();
    informationMenu->addAction(updateCheckAct);
    informationMenu->addAction(aboutAct);

    addonsMenu = new QMenu(tr("Addons"), this);
    addonsMenu->addAction(importAddonAct);
    addonsMenu->addAction(removeAddonAct);
    addonsMenu->addAction(infoAddonAct);

    // This list alone sets the order on the bar: addonsMenu is built last but stands before
    // informationMenu.
    for (QMenu *menu : {fileMenu, editMenu, viewMenu, extrasMenu, addonsMenu, informationMenu})
        menuBar()->addMenu(menu);
}
