/*
 * Lists the program's keyboard shortcuts as a rich-text page, shows it in a fixed-size text
 * browser and exports it as HTML. Two constant tables decide which actions appear and in what
 * order, while the key sequences come from the manager passed to CreateShortcutPage. That method
 * writes the titles and headings into m_strPage, and AddShortcutEntry appends the actions with key
 * names made by KeyText. m_strPage is the shared state: the export writes this string and not the
 * widget's content, so CreateShortcutPage has to run before there is anything to show or save.
 */
#include "options/shortcut_window.h"

#include "foundation/program_version.h"

#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/desktop_queries.h"
#include "foundation/main_window_hooks.h"
#include "foundation/shortcut_manager.h"

#include "core/engine_state.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStringConverter>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// Categories in page order; each action with the key of its description.
constexpr struct {
    // Passed to the manager untranslated, so it must be spelled exactly as the category was when
    // the sequences were recorded.
    const char *category;
    // QT_TRANSLATE_NOOP marks the string for the translation tools and leaves it unchanged, which
    // keeps the table constexpr; ShortcutText does the lookup when the page is built.
    const char *heading;
} kShortcutCategories[] = {
    {"Menu", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [Menu]")},
    {"Other", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [Other]")},
    {"HistoryViewer", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [HistoryViewer]")},
    {"HDRAlgorithmBrowser", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [HDRAlgorithmBrowser]")},
    {"SelectivePainter", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [SelectivePainter]")},
    {"StencilPainter", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [StencilPainter]")},
    {"GeometryPainter", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [GeometryPainter]")},
    {"CropWindow", QT_TRANSLATE_NOOP("HDRShortcutWindow", "Category [CropWindow]")},
};

// Rows appear on the page in table order within their category. The first number is a position in
// kShortcutCategories, so a category inserted in the middle means renumbering the rows behind it;
// a number without a category there would drop its row from the page silently. Action names
// repeat, for instance zoomIn under 1, 3, 4 and 5, so it takes category and action together to
// identify a shortcut.
constexpr struct {
    int category; // index into kShortcutCategories
    // Second half of the manager's lookup key, never shown to the user; a misspelled name would
    // find no sequences and the row would be missing from the page.
    const char *action;
    // Source string for ShortcutText. The category prefix keeps equal action names apart, so
    // zoomIn can be described differently in the painter and in the browser.
    const char *description;
} kShortcutActions[] = {
    {0, "helpAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]helpAct")},
    {0, "htmlhelpAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]htmlhelpAct")},
    {0, "newProjectAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]newprojectact")},
    {0, "openProjectAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]openProjectAct")},
    {0, "saveProjectAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]saveProjectAct")},
    {0, "saveProjectAsAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]saveProjectAsAct")},
    {0, "loadImageAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]loadImageAct")},
    {0, "loadExposureLatitudeAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]loadExposureLatitudeAct")},
    {0, "saveResultImageAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]saveResultImageAct")},
    {0, "printResultImageAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]printResultImageAct")},
    {0, "clipboardResultImageAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]clipboardResultImageAct")},
    {0, "sendResultImageToAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]sendResultImageToAct")},
    {0, "exportExposureSeriesAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]exportExposureSeriesAct")},
    {0, "createExposureSeriesAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]createExposureSeriesAct")},
    {0, "setUndoAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]setUndoAct")},
    {0, "getUndoAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]getUndoAct")},
    {0, "timelineWindowAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]timelineWindowAct")},
    {0, "exitAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]exitAct")},
    {0, "postProcessingAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]postProcessingAct")},
    {0, "rawDevelopmentAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]rawDevelopmentAct")},
    {0, "restoreDefaultWindowStateAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]restoreDefaultWindowStateAct")},
    {0, "propertiesAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]propertiesAct")},
    {0, "homepageAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]homepageAct")},
    {0, "aboutAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]aboutAct")},
    {0, "showExifAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]showExifAct")},
    {0, "showHistogramMenuAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]showHistogramMenuAct")},
    {0, "showFullscreenAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]showFullscreenAct")},
    {0, "frameColorAct", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Menu]frameColorAct")},
    {1, "zoomIn", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Other]zoomIn")},
    {1, "zoomOut", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Other]zoomOut")},
    {1, "zoomFitToScreen", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Other]zoomFitToScreen")},
    {1, "zoomActualSize", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Other]zoomActualSize")},
    {1, "realtimeMode", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Other]realtimeMode")},
    {1, "magnifierLock", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[Other]magnifierLock")},
    {2, "previousPage", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HistoryViewer]previousPage")},
    {2, "nextPage", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HistoryViewer]nextPage")},
    {2, "toStart", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HistoryViewer]toStart")},
    {2, "toEnd", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HistoryViewer]toEnd")},
    {2, "toPrev", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HistoryViewer]toPrev")},
    {2, "toNext", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HistoryViewer]toNext")},
    {3, "zoomIn", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]zoomIn")},
    {3, "zoomOut", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]zoomOut")},
    {3, "moveLeft", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]moveLeft")},
    {3, "moveRight", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]moveRight")},
    {3, "moveUp", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]moveUp")},
    {3, "moveDown", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]moveDown")},
    {3, "toStart", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]toStart")},
    {3, "toCenter", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]toCenter")},
    {3, "select", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]select")},
    {3, "delete", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]delete")},
    {3, "compress", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]compress")},
    {3, "reset", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[HDRAlgorithmBrowser]reset")},
    {4, "zoomIn", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]zoomIn")},
    {4, "zoomOut", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]zoomOut")},
    {4, "zoom1To1", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]zoom1To1")},
    {4, "paintModeAdd", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]paintModeAdd")},
    {4, "paintModeAddClip", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]paintModeAddClip")},
    {4, "paintModeSubtract", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]paintModeSubtract")},
    {4, "paintModeSubtractClip", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]paintModeSubtractClip")},
    {4, "paintModeSmooth", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]paintModeSmooth")},
    {4, "paintModePick", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]paintModePick")},
    {4, "paintModeFill", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]paintModeFill")},
    {4, "brushModeFill", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushModeFill")},
    {4, "brushModeRaycast", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushModeRaycast")},
    {4, "brushSizeMinusB", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushSizeMinusB")},
    {4, "brushSizePlusB", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushSizePlusB")},
    {4, "brushSizeMinusBFast", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushSizeMinusBFast")},
    {4, "brushSizePlusBFast", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushSizePlusBFast")},
    {4, "brushOpacityMinus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushOpacityMinus")},
    {4, "brushOpacityPlus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushOpacityPlus")},
    {4, "brushEdgeDetectMinus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushEdgeDetectMinus")},
    {4, "brushEdgeDetectPlus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushEdgeDetectPlus")},
    {4, "brushSoftnessMinus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushSoftnessMinus")},
    {4, "brushSoftnessPlus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]brushSoftnessPlus")},
    {4, "undo", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]undo")},
    {4, "redo", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]redo")},
    {4, "toggleMaskOpacity", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[SelectivePainter]toggleMaskOpacity")},
    {5, "zoomIn", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]zoomIn")},
    {5, "zoomOut", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]zoomOut")},
    {5, "moveLeft", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]moveLeft")},
    {5, "moveRight", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]moveRight")},
    {5, "moveUp", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]moveUp")},
    {5, "moveDown", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]moveDown")},
    {5, "selectPrevious", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]selectPrevious")},
    {5, "selectNext", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]selectNext")},
    {5, "enableStencils", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]enableStencils")},
    {5, "newStencil", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]newStencil")},
    {5, "deleteSelected", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]deleteSelected")},
    {5, "sizePlus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]sizePlus")},
    {5, "sizeMinus", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[StencilPainter]sizeMinus")},
    {6, "moveLeft", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]moveLeft")},
    {6, "moveRight", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]moveRight")},
    {6, "moveUp", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]moveUp")},
    {6, "moveDown", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]moveDown")},
    {6, "selectPrevious", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]selectPrevious")},
    {6, "selectNext", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]selectNext")},
    {6, "deleteSelected", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]deleteSelected")},
    {6, "displayNone", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]displayNone")},
    {6, "displaySelected", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]displaySelected")},
    {6, "displayAll", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[GeometryPainter]displayAll")},
    {7, "moveLeft", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[CropWindow]moveLeft")},
    {7, "moveRight", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[CropWindow]moveRight")},
    {7, "moveUp", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[CropWindow]moveUp")},
    {7, "moveDown", QT_TRANSLATE_NOOP("HDRShortcutWindow", "[CropWindow]moveDown")},
};

// Translates a table string in the context "HDRShortcutWindow", which has to be the one given in
// the QT_TRANSLATE_NOOP marks or the lookup misses. Without a translation Qt returns the key
// itself, so the page then shows texts such as "[Menu]exitAct".
QString ShortcutText(const char *key)
{
    return QCoreApplication::translate("HDRShortcutWindow", key);
}

} // namespace

// Creates the widgets with an empty browser; the page follows later through CreateShortcutPage,
// which needs m_pBrowser to exist.
HDRShortcutWindow::HDRShortcutWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    setWindowTitle(tr("Shortcut Window Title"));
    // The browser's size is worked out once from the screen at construction and then fixed, so a
    // later change of screen does not resize it.
    const QRect screen = Helper::GetScreenGeometry();
    const QSize browserSize = BrowserSize(screen.width(), screen.height());
    m_iBrowserWidth = browserSize.width();
    m_iBrowserHeight = browserSize.height();

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    // The dialog is the Qt parent and deletes the browser and the buttons; the member pointers do
    // not own them.
    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setObjectName(QStringLiteral("shortcutBrowser"));
    m_pBrowser->setReadOnly(true);
    m_pBrowser->setFixedSize(m_iBrowserWidth, m_iBrowserHeight);
    // A context menu policy applies to one widget, so the scroll bars, which bring a menu of their
    // own, need the same setting as the browser.
    m_pBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    m_pBrowser->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pBrowser->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(m_pBrowser);

    // Button sizes have two steps: a width of 3840 or more takes the large one, while a screen
    // 2560 wide gets 126 x 34. This width comes from the engine and not from the geometry used for
    // the browser above.
    const bool large = MP_UI_GetScreenWidth() >= 3840;
    auto *buttons = new QHBoxLayout();
    m_pBrowserButton = new QPushButton(tr("im Browser öffnen"), this);
    m_pBrowserButton->setObjectName(QStringLiteral("shortcutBrowserButton"));
    m_pBrowserButton->setToolTip(GUI::ToolTipHtml(tr("Tooltip im Browser öffnen")));
    m_pCloseButton = new QPushButton(tr("Schließen"), this);
    m_pCloseButton->setObjectName(QStringLiteral("shortcutCloseButton"));
    m_pCloseButton->setToolTip(GUI::ToolTipHtml(tr("Shortcut Window verlassen")));
    // Both buttons get one size, so longer translated captions must fit into it; a fixed size does
    // not grow with the text.
    for (QPushButton *button : {m_pBrowserButton, m_pCloseButton}) {
        if (large)
            button->setFixedSize(206, 40);
        else
            button->setFixedSize(126, 34);
    }
    buttons->addWidget(m_pBrowserButton, 0, Qt::AlignLeft | Qt::AlignBottom);
    buttons->addWidget(m_pCloseButton, 0, Qt::AlignRight | Qt::AlignBottom);
    // browserClicked leaves the window open after the export; the other button ends in
    // confirmClicked and closes it.
    connect(m_pBrowserButton, &QPushButton::clicked, this, &HDRShortcutWindow::browserClicked);
    connect(m_pCloseButton, &QPushButton::clicked, this, &HDRShortcutWindow::confirmClicked);
    column->addLayout(buttons);
}

// Defaulted here since nothing needs releasing by hand: Qt deletes the child widgets along with
// the dialog.
HDRShortcutWindow::~HDRShortcutWindow() = default;

// Height follows from the width, so what forces the loop on is a screen more than about 2.9 times
// as wide as high. On 1920 x 1080 the first pass gives 1344 x 672 and ends it. On 3440 x 1080 the
// passes give 2408 x 1204, 2236 x 1118 and 2063 x 1031; the last fits, and its width is 2063
// instead of 2064 because of the rounding described below.
QSize HDRShortcutWindow::BrowserSize(int screenWidth, int screenHeight)
{
    // Single precision throughout: from the third step on the factor lies slightly below
    // 0.6, 0.55, ... and the truncated sizes show it.
    float factor = 0.7f;
    int width = 0;
    int height = 0;
    do {
        // Width and height are both cut from this unrounded product; halving the truncated width
        // instead could give another height.
        const float p = float(screenWidth) * factor;
        width = int(p);
        height = int(p * 0.5f);
        // Lowered before the condition is tested, so the test on factor concerns the next pass. It
        // ends the loop even where no height can fit, as with a screen height of 0, and the last
        // size tried is returned.
        factor = factor - 0.05f;
    } while (!(height < screenHeight) && factor > 0.05f);
    return QSize(width, height);
}

// Rewrites the sequence in two passes over the same string: the first drops the plus signs after
// modifiers and gives arrow and page keys unambiguous KEY_ names, the second puts in the
// translations. "Ctrl+Shift+Up" becomes "Ctrl Shift KEY_Up" and then, part by part, the translated
// names. An empty sequence gives an empty text.
QString HDRShortcutWindow::KeyText(const QKeySequence &sequence)
{
    // Portable text keeps Qt's English key names whatever the user's language is; the native form
    // could be localised, and the literals below would no longer match.
    QString text = sequence.toString(QKeySequence::PortableText);
    // Order matters. PgUp and PgDown come before Up and Down, otherwise "PgUp" would turn into
    // "PgKEY_Up". Their replacements end in PgU and PgD so that the later Up and Down steps find
    // nothing in them. Only the plus sign behind a modifier is removed: "Ctrl++" becomes "Ctrl +",
    // and the plus key itself stays visible.
    static const char *const kShortcutPlainSteps[][2] = {
        {"Ctrl+", "Ctrl "},    {"Shift+", "Shift "}, {"Alt+", "Alt "},     {"Cmd+", "Cmd "},     {"PgUp", "KEY_PgU"},
        {"PgDown", "KEY_PgD"}, {"Up", "KEY_Up"},     {"Down", "KEY_Down"}, {"Left", "KEY_Left"}, {"Right", "KEY_Right"},
    };
    for (const auto &step : kShortcutPlainSteps)
        text.replace(QLatin1String(step[0]), QLatin1String(step[1]), Qt::CaseInsensitive);
    // The left column is searched for in the output of the first pass, so the arrow and page rows
    // must match the KEY_ names made there. The modifiers and the remaining keys still have Qt's
    // names at this point.
    static const char *const kShortcutNamedSteps[][2] = {
        {"KEY_PgU", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_PgU")},
        {"KEY_PgD", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_PgD")},
        {"KEY_Up", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Up")},
        {"KEY_Down", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Down")},
        {"KEY_Left", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Left")},
        {"KEY_Right", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Right")},
        {"Shift", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Shift")},
        {"Alt", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Alt")},
        {"Ctrl", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Ctrl")},
        {"Del", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Del")},
        {"Space", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Space")},
        {"Enter", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Enter")},
        {"Home", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_Home")},
        {"End", QT_TRANSLATE_NOOP("HDRShortcutWindow", "KEY_End")},
    };
    // Each step works on the result of the earlier ones and ignores case. A translated name that
    // contains the left-hand text of a later row would therefore be changed again, which matters
    // when rows are added or reordered.
    for (const auto &step : kShortcutNamedSteps)
        text.replace(QLatin1String(step[0]), ShortcutText(step[1]), Qt::CaseInsensitive);
    return text;
}

// Collects the whole page in m_strPage first and gives it to the browser in one call at the end.
void HDRShortcutWindow::CreateShortcutPage(const CShortcutManager *manager)
{
    // Cleared before the null check: with a null manager PageText() is empty afterwards, while the
    // browser keeps the text it showed before.
    m_strPage = QString();
    if (!manager)
        return;
    m_strPage += QStringLiteral("<center><p><font size=6><b>") + tr("Shortcut Title") +
                 QStringLiteral("</b></font></p></center>");
    // The third and fifth places are filled with empty strings, which leaves "name edition -
    // version". All five go into a single arg() call, so a percent sign in a translated name
    // cannot be taken for a placeholder by a later call.
    const QString titleLine = QStringLiteral("%1 %2 -%3 %4%5")
                                  .arg(QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN"),
                                       QCoreApplication::translate("Program", "VELQUIN VERSION_NORMAL"), QString(),
                                       QLatin1String(kProgramVersionText), QString());
    m_strPage += QStringLiteral("<center><p><font size=5>") + titleLine + QStringLiteral("</font></p></center>");
    for (int c = 0; c < int(std::size(kShortcutCategories)); ++c) {
        // Written before any action is looked up, so a category without a recorded sequence still
        // shows its heading.
        m_strPage += QStringLiteral("<br><center><p><font size=6><u>") + ShortcutText(kShortcutCategories[c].heading) +
                     QStringLiteral("</u></font></p></center>");
        // Converted once per category, because the manager is asked with QString names.
        const QString category = QLatin1String(kShortcutCategories[c].category);
        // Scans the full action table for each category. Rows of one category need not stand
        // together for that, and the table is small enough for the repeated scan.
        for (const auto &entry : kShortcutActions) {
            if (entry.category == c)
                AddShortcutEntry(category, QLatin1String(entry.action), ShortcutText(entry.description), manager);
        }
    }
    m_strPage += QStringLiteral("<br>");
    // setText() guesses between plain and rich text from the content. The page begins with a
    // "<center>" tag and so is taken as rich text; plain text put in front could change that
    // guess.
    m_pBrowser->setText(m_strPage);
}

// Appends one action to m_strPage and does not touch the browser; CreateShortcutPage shows the
// result. The manager is used without a check, since the caller has already returned for null.
void HDRShortcutWindow::AddShortcutEntry(const QString &category, const QString &action, const QString &description,
                                         const CShortcutManager *manager)
{
    const int count = manager->GetSequenceCount(category, action);
    // An action without a sequence is left out together with its description, so the page has no
    // entries with empty key lines.
    if (count <= 0)
        return;
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys << KeyText(manager->GetSequence(category, action, i));
    // Alternative sequences share one bold line under the description: two of them, "Ctrl+I" and
    // "F5", appear as the translated Ctrl name with I, a comma, and F5.
    m_strPage += QStringLiteral("<center><p><font size=5>") + description +
                 QStringLiteral("</font><br><font size=4><b>") + keys.join(QStringLiteral(", ")) +
                 QStringLiteral("</b></font></p></center>");
}

// Falls back to Helper::UserFolder() both when no main window hooks are set and when they report
// an empty path. The && binds tighter than the ?:, so the hooks are not used while the pointer is
// null.
QString HDRShortcutWindow::HtmlFilePath()
{
    const QString folder = g_MainWindowHooks && !g_MainWindowHooks->GetUserDataPath().isEmpty()
                               ? g_MainWindowHooks->GetUserDataPath()
                               : Helper::UserFolder();
    // The name is appended without a separator, so either folder has to end with one; otherwise
    // the file would land beside the folder under a joined name.
    return folder + QStringLiteral("shortcuts.html");
}

// Writes the page anew at each click, then opens it. If the file cannot be opened for writing, the
// click has no visible effect and no browser is started.
void HDRShortcutWindow::browserClicked()
{
    const QString path = HtmlFilePath();
    // ReadWrite does not truncate an existing file. Without the removal, a shorter page written
    // over a longer one would leave the old tail behind the new text. A missing file is no problem
    // here, as the result is not used.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    {
        // The inner block ends the stream's life before file.close(), so its buffered text reaches
        // the file while that is still open.
        QTextStream stream(&file);
        // Qt 6 text streams write UTF-8 by default; this selects the encoding of the system's
        // locale instead.
        stream.setEncoding(QStringConverter::System);
        // The font tag is added to the file alone; m_strPage and the browser in the window stay
        // without it.
        stream << "<font face=Arial,Verdana>" << m_strPage << '\n';
    }
    file.close();
    // fromLocalFile() builds a proper file URL, also for a path with spaces or a Windows drive
    // letter, which a QUrl made from the bare path would not. The file is closed by now, so the
    // web browser reads the complete page.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Nothing is there to accept or store. In QDialog, close() leads through reject() to done(), so
// the button and the window's own close control take the same way out.
void HDRShortcutWindow::confirmClicked()
{
    close();
}

void HDRShortcutWindow::showEvent(QShowEvent *event)
{
    // Not the info dialog's show handling: no info panel, no centring.
    QDialog::showEvent(event);
}

// Calls QDialog directly, so whatever the info dialog base adds to closing is passed over,
// matching showEvent above.
void HDRShortcutWindow::done(int r)
{
    QDialog::done(r);
}
