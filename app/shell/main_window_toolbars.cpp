// The two tool bars (the main one with its start and work sets, and the image view's) and
// the start page shown while there is nothing to work on.

#include "shell/main_window.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dock_widgets.h"
#include "projects/recent_projects.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QWidgetAction>

namespace
{

// The start page's links to the window's own commands.
const QString kLinkScheme = QStringLiteral("quillmere");
const QString kLoadImageLink = QStringLiteral("load-image");
const QString kOpenProjectLink = QStringLiteral("open-project");
const QString kRecentProjectLink = QStringLiteral("recent-project");

QToolBar *MakeToolBar(QMainWindow *window, const QString &title, const char *objectName)
{
    auto *bar = new QToolBar(title, window);
    bar->setObjectName(QString::fromLatin1(objectName));
    bar->setOrientation(Qt::Horizontal);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int icon = MP_UI_GetScreenWidth() < 3840 ? 38 : 46;
    bar->setIconSize(QSize(icon, icon));
    bar->toggleViewAction()->setEnabled(false);
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    return bar;
}

// Silk's pictures are drawn for 16 pixels. A tool bar shows them at twice that, every
// pixel doubled, so that they stay sharp; menus go on taking the 16-pixel picture.
QIcon DoubledIcon(const QIcon &icon)
{
    if (icon.isNull() || icon.actualSize(QSize(64, 64)).width() > 16)
        return icon;
    const QPixmap small = icon.pixmap(QSize(16, 16));
    if (small.isNull())
        return icon;
    QIcon doubled;
    doubled.addPixmap(small);
    doubled.addPixmap(small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return doubled;
}

QString HtmlLink(const QString &target, const QString &text, bool enabled)
{
    const QString shown = text.toHtmlEscaped();
    if (!enabled)
        return QStringLiteral("<span style=\"color:#808080\">") + shown + QStringLiteral("</span>");
    return QStringLiteral("<a style=\"color:#d8d8d8\" href=\"") + target + QStringLiteral("\">") + shown +
           QStringLiteral("</a>");
}

} // namespace

void HDRMainWindow::CreateToolBars()
{
    m_pToolBar = MakeToolBar(this, tr("Werkzeugleiste"), "toolBar");
    // The image view fills its tool bar when it is built.
    m_pToolBarImage = MakeToolBar(this, tr("Bildfunktionen"), "toolBarImage");
    m_pLogoButtonAction = new QWidgetAction(m_pToolBar);
    static_cast<QWidgetAction *>(m_pLogoButtonAction)->setDefaultWidget(brennickLogoButton);
    m_pSorvaneComboAction = new QWidgetAction(m_pToolBar);
    static_cast<QWidgetAction *>(m_pSorvaneComboAction)->setDefaultWidget(sorvaneComboBox);
    // The logo is a picture of the program's own, drawn for the button's height.
    if (brennickLogoButton)
        brennickLogoButton->setIconSize(QSize(60, brennickLogoButton->height() - 6));
    for (QAction *action :
         {newProjectAct, historyShowAct, saveProjectAct, postProcessingAct, saveResultImageAct, printResultImageAct,
          sendResultImageToSorvaneAct, sendResultImageToAct, createExposureSeriesAct, setUndoAct, timelineWindowAct,
          panoramaViewAct, compareWindowAct, showHistogramAct, exposureSeriesBrowseAct, loadImageAct, openProjectAct})
        if (action)
            action->setIcon(DoubledIcon(action->icon()));
    FillToolBar(false);
}

void HDRMainWindow::FillToolBar(bool work)
{
    if (!m_pToolBar)
        return;
    m_pToolBar->clear();
    const auto add = [this](std::initializer_list<QAction *> actions) {
        for (QAction *action : actions)
            if (action)
                m_pToolBar->addAction(action);
            else
                m_pToolBar->addSeparator();
    };
    if (work) {
        add({newProjectAct, nullptr, historyShowAct, nullptr, saveProjectAct, nullptr, postProcessingAct, nullptr,
             saveResultImageAct, printResultImageAct});
        if (!m_sFamilyProgramNames.isEmpty()) {
            add({sendResultImageToSorvaneAct, m_pSorvaneComboAction});
            if (sorvaneComboBox) {
                sorvaneComboBox->show();
                sorvaneComboBox->setMinimumWidth(0);
                sorvaneComboBox->setMaximumWidth(QWIDGETSIZE_MAX);
                sorvaneComboBox->adjustSize();
                sorvaneComboBox->setFixedWidth(sorvaneComboBox->width());
            }
        }
        add({nullptr, sendResultImageToAct, createExposureSeriesAct, nullptr, setUndoAct, timelineWindowAct, nullptr,
             panoramaViewAct, compareWindowAct, nullptr, showHistogramAct});
    } else {
        add({m_pLogoButtonAction, nullptr, exposureSeriesBrowseAct, nullptr, historyShowAct, nullptr, loadImageAct,
             openProjectAct});
    }
    setFocus(Qt::OtherFocusReason);
}

void HDRMainWindow::BuildStartPageHtml()
{
    const int background = MP_UI_GetBackgroundColor();
    const QString colour = QStringLiteral("#%1").arg(uint(background) & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    // The picture is compiled into the program, so that the page never shows it missing,
    // whatever the current folder.
    QString html = QStringLiteral("<html><body bgcolor=\"") + colour + QStringLiteral("\">") +
                   QStringLiteral("<center> <p><img src=\":/images/velquinback.png\" ></p></center>");

    // What a user can start with: an image, a project, or one of the last projects.
    const bool projects = openProjectAct && openProjectAct->isEnabled();
    html += QStringLiteral("<center><p>");
    if (loadImageAct)
        html +=
            HtmlLink(kLinkScheme + QLatin1Char(':') + kLoadImageLink, loadImageAct->text(), loadImageAct->isEnabled());
    if (openProjectAct)
        html += QStringLiteral(" &nbsp; &nbsp; ") +
                HtmlLink(kLinkScheme + QLatin1Char(':') + kOpenProjectLink, openProjectAct->text(), projects);
    html += QStringLiteral("</p>");
    const QStringList recent = RecentProjects();
    if (!recent.isEmpty()) {
        html += QStringLiteral("<p>") + tr("Zuletzt verwendete Projekte").toHtmlEscaped() + QStringLiteral("<br>");
        for (int n = 0; n < recent.size(); ++n) {
            const QString target =
                kLinkScheme + QLatin1Char(':') + kRecentProjectLink + QLatin1Char('/') + QString::number(n);
            html += HtmlLink(target, QFileInfo(recent[n]).completeBaseName(), projects) + QStringLiteral("<br>");
        }
        html += QStringLiteral("</p>");
    }
    html += QStringLiteral("</center>");
    m_sStartPageHtml = html;
}

void HDRMainWindow::ShowStartPage()
{
    BuildStartPageHtml();
    for (HDRInfoDockWidget *dock : {m_pInfoDockWidget, m_pInfoDockWidgetStart}) {
        if (!dock)
            continue;
        dock->SetInfoText(m_sStartPageHtml);
        // The page's own links run the window's commands instead of loading a page.
        QTextBrowser *browser = dock->TextBrowser();
        if (browser->openLinks()) {
            browser->setOpenLinks(false);
            connect(browser, &QTextBrowser::anchorClicked, this, &HDRMainWindow::StartPageLinkClicked);
        }
    }
}

void HDRMainWindow::StartPageLinkClicked(const QUrl &link)
{
    if (link.scheme() != kLinkScheme) {
        QDesktopServices::openUrl(link);
        return;
    }
    const QString target = link.path();
    if (target == kLoadImageLink && loadImageAct && loadImageAct->isEnabled()) {
        loadImageAct->trigger();
    } else if (target == kOpenProjectLink && openProjectAct && openProjectAct->isEnabled()) {
        openProjectAct->trigger();
    } else if (target.startsWith(kRecentProjectLink + QLatin1Char('/')) && openProjectAct &&
               openProjectAct->isEnabled()) {
        const QStringList recent = RecentProjects();
        const int n = target.mid(kRecentProjectLink.size() + 1).toInt();
        if (n >= 0 && n < recent.size())
            InterpretReceivedMessage(recent[n], false);
    }
}

// One list for the whole program, kept by the projects module.
QStringList HDRMainWindow::RecentProjects() const
{
    return ::RecentProjects();
}

void HDRMainWindow::AddRecentProject(const QString &path)
{
    // The recovery project is the program's, not one the user chose.
    if (path.isEmpty() || QFileInfo(path) == QFileInfo(RecoveryProjectPath()))
        return;
    ::AddRecentProject(path);
}
