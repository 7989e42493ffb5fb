/*
 * Shows a list of cameras as rich text grouped by maker and exports the same text as an HTML file.
 * The constructor stores the camera and maker lists and lays out the widgets but leaves the page
 * empty. BuildPage composes the text from these lists and the combo box's current choice, both
 * when the window is shown and when the choice changes. It keeps the result in m_sPageText, which
 * browserClicked writes out, so the exported page has the filter that was last displayed.
 */
#include "raw/cameras/rawformat_window.h"

#include "foundation/program_version.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/desktop_queries.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStringConverter>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

QSize RawformatBrowserSize(int screenWidth, int screenHeight)
{
    // Single-precision products, truncated; f shrinks while the browser would be as high
    // as the screen, but never to 0.05 or below.
    float f = 0.7f;
    const float width = static_cast<float>(screenWidth);
    int w = static_cast<int>(width * f);
    int h = static_cast<int>(width * f * 0.5f);
    // A browser exactly as high as the screen is shrunk too. On a 1920 x 650 screen the first size
    // is 1344 x 672; one step to 0.65 gives 1248 x 624, which fits.
    while (h >= screenHeight) {
        const float smaller = f - 0.05f;
        // Without this stop a screen height of 0 would keep the loop running, since no height is
        // below it.
        if (!(smaller > 0.05f))
            break;
        f = smaller;
        w = static_cast<int>(width * f);
        h = static_cast<int>(width * f * 0.5f);
    }
    return QSize(w, h);
}

HDRRawformatWindow::HDRRawformatWindow(QWidget *parent, const QStringList &cameras) : HDRInfoDialog(parent)
{
    setWindowTitle(tr("Rawformat Window Title"));

    const QRect screen = Helper::GetScreenGeometry();
    const QSize browserSize = RawformatBrowserSize(screen.width(), screen.height());
    m_iBrowserWidth = browserSize.width();
    m_iBrowserHeight = browserSize.height();

    // Has to come before the combo box is filled, which takes its items from m_MakerList.
    FillLists(cameras);

    const bool large = MP_UI_GetScreenWidth() >= 3840;
    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    auto *makerRow = new QHBoxLayout();
    makerRow->setAlignment(Qt::AlignCenter);
    m_pMakerLabel = new QLabel(tr("Hersteller:"), this);
    m_pMakerCombo = new GUI::CComboBox(this);
    m_pMakerCombo->setObjectName(QStringLiteral("rawformatMakerCombo"));
    m_pMakerCombo->setFixedSize(large ? 280 : 200, large ? 32 : 24);
    m_pMakerCombo->setToolTip(GUI::ToolTipHtml(tr("Tooltip Hersteller wählen")));
    m_pMakerCombo->setMaxVisibleItems(30);
    m_pMakerCombo->addItem(QIcon(), tr("alle Hersteller"));
    // The entry for all makers and this separator take indices 0 and 1. BuildPage subtracts 2 to
    // get back to the maker list, so another item in front of the makers needs a change there as
    // well.
    m_pMakerCombo->insertSeparator(1);
    for (const QString &maker : m_MakerList)
        m_pMakerCombo->addItem(maker);
    // Connected after the items are in: the first item added to an empty combo box changes its
    // current index, and the slot would then call BuildPage while m_pTextBrowser is still null.
    connect(m_pMakerCombo, &QComboBox::currentIndexChanged, this, &HDRRawformatWindow::producerSelected);
    makerRow->addWidget(m_pMakerLabel);
    makerRow->addWidget(m_pMakerCombo);
    column->addLayout(makerRow);

    m_pTextBrowser = new QTextBrowser(this);
    m_pTextBrowser->setObjectName(QStringLiteral("rawformatTextBrowser"));
    m_pTextBrowser->setReadOnly(true);
    m_pTextBrowser->setFixedSize(m_iBrowserWidth, m_iBrowserHeight);
    m_pTextBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    // The scroll bars are widgets with context menus of their own, so the browser's policy does
    // not cover them.
    m_pTextBrowser->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pTextBrowser->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(m_pTextBrowser);

    auto *buttonRow = new QHBoxLayout();
    const QSize buttonSize = large ? QSize(206, 40) : QSize(126, 34);
    m_pBrowserButton = new QPushButton(tr("im Browser öffnen"), this);
    m_pBrowserButton->setObjectName(QStringLiteral("rawformatBrowserButton"));
    m_pBrowserButton->setFixedSize(buttonSize);
    m_pBrowserButton->setToolTip(GUI::ToolTipHtml(tr("Tooltip Rawformat im Browser öffnen")));
    connect(m_pBrowserButton, &QPushButton::clicked, this, &HDRRawformatWindow::browserClicked);
    buttonRow->addWidget(m_pBrowserButton, 0, Qt::AlignLeft | Qt::AlignBottom);
    m_pCloseButton = new QPushButton(tr("Schließen"), this);
    m_pCloseButton->setObjectName(QStringLiteral("rawformatCloseButton"));
    m_pCloseButton->setFixedSize(buttonSize);
    m_pCloseButton->setToolTip(GUI::ToolTipHtml(tr("Rawformat Window verlassen")));
    connect(m_pCloseButton, &QPushButton::clicked, this, &HDRRawformatWindow::confirmClicked);
    buttonRow->addWidget(m_pCloseButton, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(buttonRow);
}

HDRRawformatWindow::~HDRRawformatWindow() = default;

void HDRRawformatWindow::FillLists(const QStringList &cameras)
{
    m_CameraList = cameras;
    // The order matters: the combo box and BuildPage both address makers by their position in this
    // list.
    m_MakerList = RawCameras::MakersOf(m_CameraList);
}

void HDRRawformatWindow::BuildPage()
{
    // Maker k stands at combo index k + 2, behind "alle Hersteller" and a separator; an
    // index that names no maker (the separator) lists every maker.
    const int chosen = m_pMakerCombo->currentIndex() - 2;
    // Index 0 gives -2, the separator -1 and an empty choice -3, all of them unfiltered; index 4
    // gives 2, the third maker.
    const bool filtered = chosen >= 0 && chosen < m_MakerList.size();

    m_sPageText.clear();
    // The number in the title is that of all cameras, even when the page is filtered to one maker.
    m_sPageText += QStringLiteral("<center><p><font size=6><b>") + tr("Rawformat Title") + QStringLiteral(" (") +
                   QString::number(m_CameraList.size()) + QStringLiteral(")</b></font></p></center>");
    // The arguments are put in together in one pass, so a percent sign and digit inside a
    // translated text is not taken for a placeholder.
    const QString version = QStringLiteral("%1 %2 -%3 %4%5")
                                .arg(QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN"),
                                     QCoreApplication::translate("Program", "VELQUIN VERSION_NORMAL"), QString(),
                                     QLatin1String(kProgramVersionText), QString());
    m_sPageText += QStringLiteral("<center><p><font size=5>") + version + QStringLiteral("</font></p></center>");
    if (filtered)
        m_sPageText += QStringLiteral("<br><center><p><font size=6><i>") + tr("Suchfilter") + QStringLiteral(": ") +
                       m_MakerList[chosen].toHtmlEscaped() + QStringLiteral("</i></font></p></center>");

    for (int k = 0; k < m_MakerList.size(); ++k) {
        if (filtered && k != chosen)
            continue;
        const QString &maker = m_MakerList[k];
        // Names go into the page as text, never as markup.
        QString models;
        int count = 0;
        // The whole list is scanned for each maker shown, so entries of one maker need not be
        // neighbours. MakersOf and IsOfMaker both ignore case, so an entry falls under exactly one
        // maker: "Canon A", "Nikon B" and "CANON C" give Canon 2 and Nikon 1, which add up to the
        // title's number.
        for (const QString &entry : m_CameraList) {
            if (!RawCameras::IsOfMaker(entry, maker))
                continue;
            models += QStringLiteral("<p>") + RawCameras::ModelText(entry).toHtmlEscaped() + QStringLiteral("</p>");
            ++count;
        }
        m_sPageText += QStringLiteral("<br><center><p><font size=6><u>") + maker.toHtmlEscaped() +
                       QStringLiteral(" (") + QString::number(count) + QStringLiteral(")</u></font></p></center>");
        m_sPageText += QStringLiteral("<center><font size=5>") + models + QStringLiteral("</font></center>");
    }
    m_pTextBrowser->setHtml(m_sPageText);
}

void HDRRawformatWindow::browserClicked()
{
    // Either folder has to end with a slash, because the file name is appended directly.
    const QString folder = g_MainWindowHooks && !g_MainWindowHooks->GetUserDataPath().isEmpty()
                               ? g_MainWindowHooks->GetUserDataPath()
                               : Helper::UserFolder();
    const QString path = folder + QStringLiteral("rawformat.html");
    // Opening for reading and writing does not truncate, so a shorter page would otherwise keep
    // the tail of a longer old one.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    bool written = false;
    {
        // The inner block ends the stream's life before the file is closed. The line end written
        // with the page flushes the stream, so the status read after it covers the text just
        // written.
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::System);
        stream << "<font face=Arial,Verdana>" << m_sPageText << Qt::endl;
        written = stream.status() == QTextStream::Ok;
    }
    // Closing can still flush data and fail, which is why the file's error is checked afterwards.
    file.close();
    // A page that could not be written whole is not shown as if it were the list.
    if (!written || file.error() != QFileDevice::NoError)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void HDRRawformatWindow::confirmClicked()
{
    close();
}

// The index is not needed, as BuildPage asks the combo box itself and so can serve showEvent too.
void HDRRawformatWindow::producerSelected(int /*index*/)
{
    BuildPage();
}

void HDRRawformatWindow::showEvent(QShowEvent *event)
{
    // Built before the base class handles the event, so the text is in place by then; until the
    // first show PageText() is empty.
    BuildPage();
    HDRInfoDialog::showEvent(event);
}
