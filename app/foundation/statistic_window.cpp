/*
 * Turns a selection of the usage counters into an HTML report and shows it in a dialog. The
 * constant table kReport fixes the order, label and number format of the rows.
 * HDRStatistic::GetReport is defined here, beside that table, and walks it under the statistic's
 * mutex, looking up each counter by key and translating each label. The window's constructor only
 * builds the widgets; showEvent fetches the text through g_pHDRStatistic each time the dialog
 * appears.
 */
#include "foundation/statistic_window.h"

#include "foundation/statistic.h"

#include "core/engine_state.h"
#include "foundation/GUI/metrics.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace
{

// Runtime half of the translation. QT_TRANSLATE_NOOP in the table only marks a literal for the
// translation tools and leaves it unchanged, so the lookup happens here and must use the same
// context, "Statistic". Where no translation is installed, translate returns the key, and the
// German label itself appears.
QString StatisticText(const char *key)
{
    return QCoreApplication::translate("Statistic", key);
}

// Selects how GetReport formats a row. A new kind needs its own case in the switch there,
// otherwise its rows come out as empty lines.
enum class EPiece { Counter, Megapixels, Seconds, Heading, Blank };

// The counter text must match a key of HDRStatistic::Table exactly. The compiler cannot check
// this, and a misspelt key shows up as a value of 0.
struct SReportPiece {
    EPiece kind;
    const char *label;   // translation key in the context "Statistic"; null for a blank line
    const char *counter; // counter key; null unless a value is shown
};

// The report's body from top to bottom. Only these counters are shown; the others
// are kept in the file alone.
constexpr SReportPiece kReport[] = {
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Programmstarts"), "m_iProgramStarted"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Heading, QT_TRANSLATE_NOOP("Statistic", "Laden & Speichern"), nullptr},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Einzelbilder eingeladen"), "m_iSingleImagesLoaded"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Ergebnisbilder gespeichert"), "m_iImagesSaved"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Bestehende Projekte eingeladen"), "m_iProjectsLoaded"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Neue Projekte angelegt"), "m_iProjectsSaved"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Megapixels, QT_TRANSLATE_NOOP("Statistic", "Größte geladene Bilddatei (in Megapixel)"),
     "m_iLargestImageLoaded"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "An Externe Programme übertragene Bilddateien"),
     "m_iImagesExported"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Vom Plugin importierte Bilddateien"), "m_iImagesFromPlugin"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Gesicherte Wiederherstellungspunkte"), "m_iUndoSaved"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Geladene Wiederherstellungspunkte"), "m_iUndoLoaded"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Einzelbilder per Drag & Drop geladen"), "m_iDragDropLoadImage"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Projekte per Drag & Drop geladen"), "m_iDragDropLoadProject"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Ordner per Drag & Drop geladen"), "m_iDragDropLoadFolder"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Addons importiert"), "m_iAddonImported"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Addons entfernt"), "m_iAddonDeleted"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Heading, QT_TRANSLATE_NOOP("Statistic", "Post-Processing & Voreinstellungen"), nullptr},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Seconds, QT_TRANSLATE_NOOP("Statistic", "Aufwendigste Berechnung (in Sekunden)"), "m_iHighestPPCalcTime"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Echtzeit Animationsmodus"), "m_iAnimModeUsed"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Voreinstellungen erzeugt"), "m_iPresetCreated"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Voreinstellungen gelöscht"), "m_iPresetDeleted"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Voreinstellungen importiert"), "m_iPresetsImported"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Voreinstellungen exportiert"), "m_iPresetsExported"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Voreinstellungen umbenannt"), "m_iPresetRenamed"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Preset-Combiner"), "m_iPresetCombinerOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Preset-Gallery erstellt"), "m_iPresetGalleryCreated"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Heading, QT_TRANSLATE_NOOP("Statistic", "Modulnutzung"), nullptr},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Bilddaten-Browser geöffnet"), "m_iImageBrowserOpened"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Panoramaviewer geöffnet"), "m_iPanoramaViewerOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "EXIF-Informationen geöffnet"), "m_iExifViewed"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Histogramm geöffnet"), "m_iHistogramViewed"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Vergleichsfenster geöffnet"), "m_iCompareWindowViewed"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Kratzer & Sensorfehlerkorrektur geöffnet"),
     "m_iStencilWindowOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "lokale Anpassungen geöffnet"), "m_iSelectivePaintWindowOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Verlaufs-Browser geöffnet"), "m_iHistoryBrowserOpened"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Grenzpixelanzeige angesehen"), "m_iBorderPixelViewed"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Einstellungen geöffnet"), "m_iOptionsOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Benchmark geöffnet"), "m_iBenchmarkOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Hilfe geöffnet"), "m_iHelpOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Homepage aufgerufen"), "m_iHomepageOpened"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "About Fenster angezeigt"), "m_iAboutOpened"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Fenster zurückgesetzt"), "m_iWindowsResetted"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Heading, QT_TRANSLATE_NOOP("Statistic", "Zusatzfunktionen"), nullptr},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Eingangsbilddaten zugeschnitten"), "m_iOriginalImageCropOpened"},
    {EPiece::Blank, nullptr, nullptr},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Belichtungsreihe horizontal gespiegelt"), "m_iHMirrorClicked"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Belichtungsreihe vertikal gespiegelt"), "m_iVMirrorClicked"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Belichtungsreihe nach links rotiert"), "m_iRotateLeftClicked"},
    {EPiece::Counter, QT_TRANSLATE_NOOP("Statistic", "Belichtungsreihe nach rechts rotiert"), "m_iRotateRightClicked"},
};

} // namespace

// Returns a reference to m_strReport, whose text the next call replaces. A caller that needs the
// report for longer has to copy it; showEvent passes it straight to the browser.
const QString &HDRStatistic::GetReport()
{
    // Keeps Add on another thread from changing counters between two rows, so all figures belong
    // to the same moment. The values are read with Counter, which does not lock; Value would try
    // to take the same non-recursive mutex and hang.
    QMutexLocker lock(&m_Mutex);
    // Everything below appends, so without this the new report would follow the previous one.
    m_strReport.clear();
    m_strReport += QStringLiteral("<center><font size=\"5\">");
    // The version is spelled out as text here, separately from the numbers HDRStatistic::Save puts
    // into the file. A new version has to be entered in both.
    m_strReport += QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN") + QStringLiteral(" - ") +
                   QStringLiteral("V7.23.03822") + QStringLiteral(" - ") +
                   QCoreApplication::translate("Statistic", "Statistik") + QStringLiteral("<br/><br/>");
    // Ends the larger font of the title and opens the one for the rows, which is closed together
    // with the centring after the loop.
    m_strReport += QStringLiteral("</font><font size=\"4\">");
    for (const SReportPiece &piece : kReport) {
        // Remains 0 for rows without a counter and for a key the lookup does not find.
        int value = 0;
        // Heading and blank rows carry a null key, so the lookup is skipped for them.
        if (piece.counter)
            if (const int *counter = Counter(QLatin1StringView(piece.counter)))
                value = *counter;
        switch (piece.kind) {
        case EPiece::Counter:
            m_strReport += StatisticText(piece.label) + QStringLiteral(": ") + QString::number(value);
            break;
        case EPiece::Megapixels:
            // The counter holds pixels: 24000000 becomes 24.00. The width of 6 pads short numbers
            // with spaces, which HTML rendering folds into one.
            m_strReport += StatisticText(piece.label) + QString::asprintf(": %6.2f", double(float(value) / 1000000.0f));
            break;
        case EPiece::Seconds:
            // The counter holds milliseconds, so 1500 is shown as 1.50.
            m_strReport += StatisticText(piece.label) + QString::asprintf(": %.2f", double(float(value) / 1000.0f));
            break;
        case EPiece::Heading:
            m_strReport += QStringLiteral("<b>") + StatisticText(piece.label) + QStringLiteral("</b>");
            break;
        case EPiece::Blank:
            break;
        }
        // Ends every row, whatever its kind. For a blank row this is the whole output, which makes
        // it an empty line.
        m_strReport += QStringLiteral("<br/>");
    }
    m_strReport += QStringLiteral("</font></center>");
    return m_strReport;
}

// Builds the report view with the button row below it, inside the layout supplied by the base
// class. The view stays empty until showEvent fills it.
HDRStatisticWindow::HDRStatisticWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    setWindowTitle(tr("Statistic Window Title"));

    // Created without a parent; addLayout hands it to the main layout, which then owns it. The
    // button row below is passed on to the column in the same way.
    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    // As a child of the dialog the browser is deleted with it, as is the button, so the destructor
    // has nothing to release.
    m_pTextBrowser = new QTextBrowser(this);
    column->addWidget(m_pTextBrowser);
    m_pTextBrowser->setReadOnly(true);
    // The size does not follow the content. A report longer than the view is scrolled inside it.
    m_pTextBrowser->setFixedSize(GUI::IsLargeScreen() ? QSize(800, 800) : QSize(600, 600));
    // Suppresses the browser's built-in right-click menu, with entries such as copy and select
    // all.
    m_pTextBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    // A clicked link would go to the desktop's handler instead of replacing the report in this
    // view. The rows of kReport contain none, so only a translated text could bring one in.
    m_pTextBrowser->setOpenExternalLinks(true);

    auto *buttonRow = new QHBoxLayout();
    column->addLayout(buttonRow);

    m_pExitButton = new QPushButton(tr("Statistic Exit"), this);
    buttonRow->addWidget(m_pExitButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_pExitButton->setFixedSize(GUI::IsLargeScreen() ? QSize(106, 42) : QSize(76, 34));
    // The tags make Qt treat the tooltip as rich text, which it wraps over several lines when
    // long; plain text would stay on one line.
    m_pExitButton->setToolTip(QStringLiteral("<H4><p>") + tr("tooltip StatistikWindow verlassen") +
                              QStringLiteral("</p></H4><p></p>"));

    connect(m_pExitButton, &QPushButton::clicked, this, &HDRStatisticWindow::exitClicked);
}

HDRStatisticWindow::~HDRStatisticWindow() = default;

// While g_pHDRStatistic is still null the browser keeps its present content, which is empty on a
// first showing.
void HDRStatisticWindow::showEvent(QShowEvent *event)
{
    // The report reflects the counters at the moment of showing; it is not refreshed
    // while the window stays open.
    if (g_pHDRStatistic)
        m_pTextBrowser->setHtml(g_pHDRStatistic->GetReport());
    // Names QDialog rather than the direct base, so anything HDRInfoDialog may do on showing is
    // passed over, in line with done below. The text is set before this call.
    QDialog::showEvent(event);
}

// In a plain QDialog, close leads through the close event and reject to done, so the button and
// the title bar's close control end the dialog the same way.
void HDRStatisticWindow::exitClicked()
{
    close();
}

void HDRStatisticWindow::done(int r)
{
    // The qualified call goes past HDRInfoDialog. The result code is handed on unchanged, and
    // QDialog hides the window and emits its finished signal.
    QDialog::done(r);
}
