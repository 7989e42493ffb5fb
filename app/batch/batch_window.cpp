/*
 * Builds the batch window, which doubles as an image browser, and steers it from opening to
 * closing. Showing it saves engine and dock settings and replaces them with batch values; leaving
 * it puts them back. A new source folder or a changed filter stops the workers, empties the list
 * and begins a scan, and the scan's end leads on to the previews. A start asked for before both
 * are done is noted and held. While a run is going on, closing only asks it to stop. The order
 * stop, clear, scan matters, because the workers and the list share state.
 */
#include "batch/batch_window.h"

#include "batch/batch_exposure_widget.h"
#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/dock_widgets.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/main_window_hooks.h"
#include "foundation/progress_service.h"
#include "hdr/operator_dock.h"
#include "options/options_model.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "raw/development/raw_development_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{

// Without a primary screen 1920 is assumed, which counts as normal resolution. Qt reports the
// width in device-independent pixels, so a 3840 pixel panel scaled to 200 percent counts as 1920
// too.
int batchScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1920;
}

bool batchHighResolution()
{
    return batchScreenWidth() >= 3840;
}

int batchFieldHeight()
{
    return batchHighResolution() ? 32 : 24;
}

void batchLogLine(const char *text)
{
    if (MP_UI_GetLogOutput()) {
        std::printf("--------------------------------------------------------------\n%s\n", text);
        std::fflush(stdout);
    }
}

// Null when there is no options object or when it is not a COptionsModel, so callers have to test
// the pointer and fall back to their defaults.
const OptionValues *batchOptionValues()
{
    const auto *model = dynamic_cast<const COptionsModel *>(g_OptionSwitches);
    return model ? &model->Values() : nullptr;
}

// Refuses empty text, relative paths, plain files and folders that do not exist. A relative path
// would otherwise be resolved against the program's working directory.
bool batchValidFolder(const QString &text)
{
    const QFileInfo info(text);
    return !text.isEmpty() && QDir::isAbsolutePath(text) && info.isDir();
}

// The width the layout gives the labels before the fields, and the preset label.
constexpr int kBatchFieldLabelWidth = 100;
constexpr int kBatchPresetLabelWidth = 55;

QLabel *batchFixedLabel(const QString &text, int width, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedWidth(width);
    return label;
}

} // namespace

// Creates the controls from top to bottom, connects their signals after that, and then fills the
// format list and sets the mode. Most texts and values the user sees are set later, when the
// window is shown.
HDRBatchWindow::HDRBatchWindow(QWidget *parent, HDROperatorDockWidget *operatorDock, HDRPresetsDockWidget *presetsDock)
    : HDRInfoDialog(parent), m_pOperatorDock(operatorDock), m_pPresetsDock(presetsDock)
{
    setObjectName(QStringLiteral("batch_window"));
    // These two pointers are static, shared by the rows of the list; the destructor takes them
    // back.
    HDRBatchExposureWidget::s_pOperatorDock = operatorDock;
    HDRBatchExposureWidget::s_pPresetsDock = presetsDock;
    m_SeriesWidgets.reserve(4096);
    m_strSeriesTitle = tr("Bilder");
    setWindowIcon(QIcon::fromTheme(QStringLiteral("batch")));
    setWindowTitle(tr("Stapelverarbeitung"));
    setMouseTracking(true);
    const int fieldHeight = batchFieldHeight();
    // The tooltip literals are marked with QT_TR_NOOP for the translation tools and looked up here
    // at run time, so a new one needs the same marking.
    const auto tip = [](const char *key) { return GUI::ToolTipHtml(tr(key)); };

    auto *main = new QVBoxLayout;
    main->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Position 0 puts this content ahead of whatever the base dialog already holds in its layout.
    MainLayout()->insertLayout(0, main);

    // Source and target.
    auto *firstRow = new QHBoxLayout;
    auto *sourceGroup = new QGroupBox(tr("Quelldaten"), this);
    auto *sourceLayout = new QVBoxLayout(sourceGroup);
    {
        auto *row = new QHBoxLayout;
        // Labels that stand before a field are collected, so that FitLabelsToTheirTexts can give
        // them one common width and the fields stay in line.
        m_FieldLabels << batchFixedLabel(tr("Quellordner:"), kBatchFieldLabelWidth, sourceGroup);
        row->addWidget(m_FieldLabels.back());
        m_pSourceLineEdit = new GUI::CLineEdit(0, QString(), sourceGroup);
        m_pSourceLineEdit->setObjectName(QStringLiteral("batch_source"));
        m_pSourceLineEdit->setFixedSize(200, fieldHeight);
        row->addWidget(m_pSourceLineEdit);
        auto *button = new QPushButton(QStringLiteral("..."), sourceGroup);
        button->setObjectName(QStringLiteral("batch_source_button"));
        button->setFixedSize(64, fieldHeight);
        button->setToolTip(tip(QT_TR_NOOP("Tooltip Quellpfad auswählen")));
        connect(button, &QPushButton::clicked, this, &HDRBatchWindow::selectSource);
        row->addWidget(button);
        sourceLayout->addLayout(row);
    }
    {
        auto *row = new QHBoxLayout;
        auto *label = batchFixedLabel(tr("Zuordnung:"), kBatchFieldLabelWidth, sourceGroup);
        m_FieldLabels << label;
        row->addWidget(label);
        m_pMatchModeComboBox = new GUI::CComboBox(sourceGroup);
        m_pMatchModeComboBox->setFixedWidth(200);
        m_pMatchModeComboBox->addItem(tr("Automatische Zuordnung"), 0);
        m_pMatchModeComboBox->addItem(tr("Einzelbilder"), 1);
        m_pMatchModeComboBox->setMaxVisibleItems(52);
        m_pMatchModeComboBox->setToolTip(tip(QT_TR_NOOP("Zuordnungsverfahren wählen")));
        row->addWidget(m_pMatchModeComboBox);
        // The row exists but is not offered to the user; defaultClicked sets the box to its second
        // entry.
        label->hide();
        m_pMatchModeComboBox->hide();
        sourceLayout->addLayout(row);
    }
    {
        auto *row = new QHBoxLayout;
        // A blank label of the common width puts the check box in line with the fields above it.
        m_FieldLabels << batchFixedLabel(QStringLiteral(" "), kBatchFieldLabelWidth, sourceGroup);
        row->addWidget(m_FieldLabels.back());
        m_pRecursiveCheckBox = new QCheckBox(tr("Unterverzeichnisse einbeziehen"), sourceGroup);
        m_pRecursiveCheckBox->setObjectName(QStringLiteral("batch_recursive"));
        m_pRecursiveCheckBox->setToolTip(tip(QT_TR_NOOP("Checkbox rekursiv")));
        row->addWidget(m_pRecursiveCheckBox);
        sourceLayout->addLayout(row);
    }
    firstRow->addWidget(sourceGroup);

    m_pOutputGroup = new QGroupBox(tr("Ausgabedaten"), this);
    auto *outputLayout = new QVBoxLayout(m_pOutputGroup);
    {
        auto *row = new QHBoxLayout;
        m_FieldLabels << batchFixedLabel(tr("Zielordner:"), kBatchFieldLabelWidth, m_pOutputGroup);
        row->addWidget(m_FieldLabels.back());
        m_pTargetLineEdit = new GUI::CLineEdit(0, QString(), m_pOutputGroup);
        m_pTargetLineEdit->setObjectName(QStringLiteral("batch_target"));
        m_pTargetLineEdit->setFixedSize(200, fieldHeight);
        row->addWidget(m_pTargetLineEdit);
        auto *button = new QPushButton(QStringLiteral("..."), m_pOutputGroup);
        button->setObjectName(QStringLiteral("batch_target_button"));
        button->setFixedSize(64, fieldHeight);
        button->setToolTip(tip(QT_TR_NOOP("Tooltip Ausgabepfad auswählen")));
        connect(button, &QPushButton::clicked, this, &HDRBatchWindow::selectTarget);
        row->addWidget(button);
        outputLayout->addLayout(row);
    }
    {
        auto *row = new QHBoxLayout;
        auto *label = batchFixedLabel(tr("Zielformat:"), kBatchFieldLabelWidth, m_pOutputGroup);
        m_FieldLabels << label;
        m_pFormatLabel = label;
        row->addWidget(label);
        m_pFormatComboBox = new GUI::CComboBox(m_pOutputGroup);
        m_pFormatComboBox->setObjectName(QStringLiteral("batch_format"));
        m_pFormatComboBox->setFixedWidth(200);
        m_pFormatComboBox->WidenForEntries();
        m_pFormatComboBox->setToolTip(tip(QT_TR_NOOP("Speicherformat wählen")));
        row->addWidget(m_pFormatComboBox);
        outputLayout->addLayout(row);
    }
    firstRow->addWidget(m_pOutputGroup);
    main->addLayout(firstRow);

    // File filter.
    auto *filterGroup = new QGroupBox(tr("Dateifilter"), this);
    {
        auto *row = new QHBoxLayout(filterGroup);
        m_FieldLabels << batchFixedLabel(tr("Dateityp:"), kBatchFieldLabelWidth, filterGroup);
        row->addWidget(m_FieldLabels.back());
        m_pExtensionComboBox = new GUI::CComboBox(filterGroup);
        m_pExtensionComboBox->setObjectName(QStringLiteral("batch_filetype"));
        m_pExtensionComboBox->setFixedSize(200, fieldHeight);
        m_pExtensionComboBox->setToolTip(tip(QT_TR_NOOP("tooltip Dateiextension Filter wählen")));
        // The mask travels as item data to BatchFindSourceFiles. The single kinds use one bit
        // each, 1, 2, 4, 8 and 16, which add up to 31; the first entry's 63 sets the next bit, 32,
        // as well.
        const struct {
            const char *text;
            int mask;
        } groups[] = {{QT_TR_NOOP("alle Bilder"), 63}, {QT_TR_NOOP("Kamera RAW"), 8}, {QT_TR_NOOP("Jpeg"), 1},
                      {QT_TR_NOOP("Tif"), 2},          {QT_TR_NOOP("Png"), 16},       {QT_TR_NOOP("HDR-Formate"), 4}};
        for (const auto &group : groups)
            m_pExtensionComboBox->addItem(tr(group.text), group.mask);
        row->addWidget(m_pExtensionComboBox);
        row->addWidget(batchFixedLabel(QString(), 97, filterGroup));
        m_FieldLabels << batchFixedLabel(tr("Textfilter:"), kBatchFieldLabelWidth, filterGroup);
        row->addWidget(m_FieldLabels.back());
        m_pTextFilterLineEdit = new GUI::CLineEdit(0, QString(), filterGroup);
        m_pTextFilterLineEdit->setObjectName(QStringLiteral("batch_text_filter"));
        m_pTextFilterLineEdit->setFixedSize(200, fieldHeight);
        m_pTextFilterLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
        m_pTextFilterLineEdit->setToolTip(tip(QT_TR_NOOP("tooltip Textfilter eingeben")));
        row->addWidget(m_pTextFilterLineEdit);
        m_strTextFilter = m_pTextFilterLineEdit->text();
    }
    main->addWidget(filterGroup);

    // Processing.
    m_pProcessingGroup = new QGroupBox(tr("Verarbeitung"), this);
    {
        auto *column = new QVBoxLayout(m_pProcessingGroup);
        auto *row = new QHBoxLayout;
        m_pHdrPreparationLabel =
            batchFixedLabel(tr("HDR Vorbereitung velquin:"), kBatchFieldLabelWidth, m_pProcessingGroup);
        row->addWidget(m_pHdrPreparationLabel);
        m_pRawDevelopmentButton =
            new QPushButton(QIcon::fromTheme(QStringLiteral("rawdevelopmentSmall")), QString(), m_pProcessingGroup);
        m_pRawDevelopmentButton->setObjectName(QStringLiteral("batch_raw_development"));
        m_pRawDevelopmentButton->setFixedSize(64, fieldHeight);
        m_pRawDevelopmentButton->setToolTip(tip(QT_TR_NOOP("Tooltip HDR Vorbereiten velquin")));
        row->addWidget(m_pRawDevelopmentButton);
        row->addSpacing(10);
        // A mirror of the operator dock's method choice, kept hidden: the batch takes the
        // dock's method, and a choice made here goes to the dock.
        m_pOperatorComboBox = new GUI::CComboBox(m_pProcessingGroup);
        m_pOperatorComboBox->setObjectName(QStringLiteral("batch_hdr_method"));
        m_pOperatorComboBox->setFixedWidth(250);
        m_pOperatorComboBox->setMaxVisibleItems(15);
        m_pOperatorComboBox->setToolTip(tip(QT_TR_NOOP("Batch HDR Preset")));
        // Without an operator dock the mirror stays empty; its index is then -1, which the code
        // that reads it tests for.
        if (m_pOperatorDock)
            m_pOperatorComboBox->addItems(m_pOperatorDock->MethodNames());
        m_pOperatorComboBox->hide();
        row->addWidget(m_pOperatorComboBox);
        m_pPanoramaCheckBox = new QCheckBox(tr("360 Grad Panorama mode"), m_pProcessingGroup);
        m_pPanoramaCheckBox->setToolTip(tip(QT_TR_NOOP("tooltip 360 Grad Panorama mode")));
        row->addWidget(m_pPanoramaCheckBox);
        row->addSpacing(10);
        auto *presetLabel = new QLabel(tr("PP Voreinstellung Color/Velquin:"), m_pProcessingGroup);
        presetLabel->setFixedWidth(kBatchPresetLabelWidth);
        presetLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_pPresetLabel = presetLabel;
        row->addWidget(presetLabel);
        m_pPresetComboBox = new GUI::CComboBox(m_pProcessingGroup);
        m_pPresetComboBox->setObjectName(QStringLiteral("batch_preset"));
        m_pPresetComboBox->setFixedWidth(225);
        m_pPresetComboBox->WidenForEntries();
        m_pPresetComboBox->setMaxVisibleItems(15);
        m_pPresetComboBox->setToolTip(tip(QT_TR_NOOP("Batch PostProcessing Preset")));
        row->addWidget(m_pPresetComboBox);
        column->addLayout(row);
        m_pOptimizerCheckBox = new QCheckBox(tr("automatische Bildoptimierung"), m_pProcessingGroup);
        m_pOptimizerCheckBox->setToolTip(tip(QT_TR_NOOP("tooltip automatische Bildoptimierung")));
        column->addWidget(m_pOptimizerCheckBox);
        column->addSpacing(6);
        if (batchHighResolution())
            for (GUI::CComboBox *combo : {m_pOperatorComboBox, m_pPresetComboBox})
                combo->setFixedHeight(32);
    }
    main->addWidget(m_pProcessingGroup);

    // The list of found series.
    m_pSeriesGroupBox = new QGroupBox(m_strSeriesTitle, this);
    m_pSeriesGroupBox->setObjectName(QStringLiteral("batch_series_list"));
    m_pSeriesGroupBox->setToolTip(tip(QT_TR_NOOP("Batch Einzelbildbereich")));
    {
        auto *layout = new QVBoxLayout(m_pSeriesGroupBox);
        m_pSeriesScrollArea = new QScrollArea(m_pSeriesGroupBox);
        m_pSeriesScrollArea->setAlignment(Qt::AlignTop);
        m_pSeriesScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pSeriesScrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
        m_pSeriesScrollArea->setMinimumWidth(802);
        // A starting height only: SetBrowserMode at the end of the constructor has
        // AdjustListHeight work out the real one.
        m_pSeriesScrollArea->setFixedHeight(405);
        auto *content = new QWidget(m_pSeriesScrollArea);
        m_pSeriesLayout = new QVBoxLayout(content);
        // Rows are appended to the layout, so with this direction the series added last stands at
        // the top.
        m_pSeriesLayout->setDirection(QBoxLayout::BottomToTop);
        // The content takes the size its rows ask for, so a long list scrolls instead of being
        // squeezed into the visible area.
        m_pSeriesLayout->setSizeConstraint(QLayout::SetFixedSize);
        m_pSeriesLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_pSeriesScrollArea->setWidget(content);
        layout->addWidget(m_pSeriesScrollArea);
    }
    main->addWidget(m_pSeriesGroupBox);

    // The summary of the last run, kept until the next start.
    m_pSummaryView = new QTextEdit(this);
    m_pSummaryView->setObjectName(QStringLiteral("batch_summary"));
    m_pSummaryView->setReadOnly(true);
    m_pSummaryView->setFixedHeight(batchHighResolution() ? 160 : 120);
    // The hidden state also counts for the layout: AdjustListHeight takes the summary's height
    // from the list as soon as it is no longer hidden.
    m_pSummaryView->hide();
    main->addWidget(m_pSummaryView);

    main->addSpacing(4);
    m_pStatusLabel = new QLabel(this);
    m_pStatusLabel->setObjectName(QStringLiteral("batch_status"));
    // A long status (the files the scan could not take, by name) goes on in a further
    // line rather than widening the window or being cut at its edge.
    m_pStatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pStatusLabel->setWordWrap(true);
    main->addWidget(m_pStatusLabel);
    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setTextVisible(true);
    m_pProgressBar->setEnabled(false);
    m_pProgressBar->setFixedHeight(fieldHeight);
    main->addWidget(m_pProgressBar);

    // Buttons.
    const bool high = batchHighResolution();
    auto *buttons = new QHBoxLayout;
    m_pResetButton = new QPushButton(QIcon::fromTheme(QStringLiteral("SetDefault")), QString(), this);
    m_pResetButton->setObjectName(QStringLiteral("batch_reset"));
    m_pResetButton->setFixedSize(high ? QSize(42, 42) : QSize(34, 34));
    m_pResetButton->setToolTip(tip(QT_TR_NOOP("Stapelverarbeitung auf Standardwerte zurücksetzen")));
    buttons->addWidget(m_pResetButton, 0, Qt::AlignLeft | Qt::AlignBottom);
    buttons->addStretch();
    const QSize buttonSize = high ? QSize(116, 42) : QSize(76, 34);
    m_pCancelButton = new QPushButton(tr("Abbrechen"), this);
    m_pCancelButton->setObjectName(QStringLiteral("batch_cancel"));
    m_pCancelButton->setFixedSize(buttonSize);
    m_pCancelButton->setToolTip(tip(QT_TR_NOOP("Stapelverarbeitung Abbrechen")));
    buttons->addWidget(m_pCancelButton);
    // Created without a text: defaultClicked sets it on each showing, since startClicked replaces
    // it while a start is waiting.
    m_pStartButton = new QPushButton(this);
    m_pStartButton->setObjectName(QStringLiteral("batch_start"));
    m_pStartButton->setFixedSize(buttonSize);
    m_pStartButton->setToolTip(tip(QT_TR_NOOP("Stapelverarbeitung starten")));
    buttons->addWidget(m_pStartButton);
    m_pBrowserCloseButton = new QPushButton(tr("Batchbutton Beenden"), this);
    m_pBrowserCloseButton->setObjectName(QStringLiteral("batch_browser_close"));
    m_pBrowserCloseButton->setFixedSize(buttonSize);
    m_pBrowserCloseButton->setToolTip(tip(QT_TR_NOOP("Browser beenden")));
    m_pBrowserCloseButton->hide();
    buttons->addWidget(m_pBrowserCloseButton, 0, Qt::AlignRight | Qt::AlignBottom);
    if (g_MainWindowHooks) {
        g_MainWindowHooks->SetRedButtonStyle(m_pCancelButton);
        g_MainWindowHooks->SetGreenButtonStyle(m_pStartButton);
    }
    main->addLayout(buttons);

    // Connected only now that the controls exist. Adding the first entry to the file type box
    // emits currentIndexChanged, and extensionSelected leads to StopLoading, which uses the
    // progress bar built further down.
    connect(m_pSourceLineEdit, &QLineEdit::textChanged, this, &HDRBatchWindow::pathChanged);
    connect(m_pTargetLineEdit, &QLineEdit::textChanged, this, &HDRBatchWindow::pathChanged);
    connect(m_pMatchModeComboBox, &QComboBox::currentIndexChanged, this, &HDRBatchWindow::matchModeSelected);
    connect(m_pRecursiveCheckBox, &QCheckBox::clicked, this, &HDRBatchWindow::recursiveClicked);
    connect(m_pExtensionComboBox, &QComboBox::currentIndexChanged, this, &HDRBatchWindow::extensionSelected);
    connect(m_pTextFilterLineEdit, &GUI::CLineEdit::SigEditingFinished, this, &HDRBatchWindow::filterTextChanged);
    connect(m_pFormatComboBox, &QComboBox::currentIndexChanged, this, &HDRBatchWindow::formatComboBoxIndexChanged);
    connect(m_pOperatorComboBox, &QComboBox::currentIndexChanged, this, &HDRBatchWindow::operatorSelected);
    connect(m_pPresetComboBox, &QComboBox::currentIndexChanged, this, &HDRBatchWindow::presetSelected);
    connect(m_pPanoramaCheckBox, &QCheckBox::clicked, this, &HDRBatchWindow::panoramaModeClicked);
    connect(m_pOptimizerCheckBox, &QCheckBox::clicked, this, &HDRBatchWindow::optimizerModeClicked);
    connect(m_pRawDevelopmentButton, &QPushButton::clicked, this, &HDRBatchWindow::prepare);
    // The RAW window is looked up once, here. It has to be a child of the parent by this time for
    // its closing to be noticed.
    if (HDRRAWDevelopmentWindow *raw = RawDevelopmentWindow())
        connect(raw, &HDRRAWDevelopmentWindow::closed, this, &HDRBatchWindow::rawDevelopmentClosed);
    connect(m_pResetButton, &QPushButton::clicked, this, &HDRBatchWindow::defaultClicked);
    connect(m_pStartButton, &QPushButton::clicked, this, &HDRBatchWindow::startClicked);
    connect(m_pCancelButton, &QPushButton::clicked, this, &HDRBatchWindow::cancelClicked);
    connect(m_pBrowserCloseButton, &QPushButton::clicked, this, &HDRBatchWindow::cancelClicked);

    // The popup is a top-level window without a parent, so Qt does not delete it along with this
    // window; the destructor does.
    if (!g_pBatchPreviewPopup) {
        g_pBatchPreviewPopup = new QLabel(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
        g_pBatchPreviewPopup->setFixedSize(300, 300);
        g_pBatchPreviewPopup->hide();
    }
    FillFormatComboBox();
    SetBrowserMode(0);
    CreateInfoArea();
}

// Both kinds of worker are stopped and waited for before the rows are deleted, so that none is
// still at work when the list goes. The shared popup and the static dock pointers follow.
HDRBatchWindow::~HDRBatchWindow()
{
    StopLoading();
    StopPreviews();
    ClearSeriesList();
    delete g_pBatchPreviewPopup;
    g_pBatchPreviewPopup = nullptr;
    g_pBatchPopupSource = nullptr;
    // Cleared only if they still point to this window's docks, so that pointers set by someone
    // else in the meantime are kept.
    if (HDRBatchExposureWidget::s_pOperatorDock == m_pOperatorDock)
        HDRBatchExposureWidget::s_pOperatorDock = nullptr;
    if (HDRBatchExposureWidget::s_pPresetsDock == m_pPresetsDock)
        HDRBatchExposureWidget::s_pPresetsDock = nullptr;
}

// Zero means batch processing, other values the browser, which hides the processing and output
// groups and widens the source field. A row receives the mode when AddSeriesWidget creates it, so
// the mode should be set before the scan that fills the list.
void HDRBatchWindow::SetBrowserMode(int mode)
{
    m_iBrowserMode = mode;
    const bool browser = mode != 0;
    setWindowTitle(browser ? tr("Bilddaten-Browser") : tr("Stapelverarbeitung"));
    m_pSourceLineEdit->setFixedWidth(browser ? 627 : 200);
    m_pProcessingGroup->setVisible(!browser);
    m_pOutputGroup->setVisible(!browser);
    m_pStatusLabel->setVisible(true);
    m_pResetButton->setVisible(!browser);
    m_pCancelButton->setVisible(!browser);
    m_pStartButton->setVisible(!browser);
    m_pBrowserCloseButton->setVisible(browser);
    // The two modes reserve different room around the list, so its height has to be worked out
    // again.
    AdjustListHeight(false);
}

// The 32-bit mode hides the preset, panorama and optimizer controls. The format list is not
// refilled here: that happens in DoShowBatchWindowActions, so the mode is to be set before the
// window is shown.
void HDRBatchWindow::SetHDR32Mode(int on)
{
    m_iHDR32Mode = on;
    for (QWidget *widget : {static_cast<QWidget *>(m_pPresetLabel), static_cast<QWidget *>(m_pPresetComboBox),
                            static_cast<QWidget *>(m_pPanoramaCheckBox), static_cast<QWidget *>(m_pOptimizerCheckBox)})
        widget->setVisible(on == 0);
    UpdateGroupVisibility();
}

// Kept until the next showing, which uses it once and then forgets it.
void HDRBatchWindow::SetStartPath(const QString &folder)
{
    m_strStartPath = folder;
}

void HDRBatchWindow::UpdateGroupVisibility()
{
    m_pFormatLabel->show();
    m_pFormatComboBox->show();
    m_pProcessingGroup->setVisible(m_iBrowserMode == 0);
}

// Derives the list's height from the main window, less the room the other controls need. With a
// main window 1000 pixels high, bottom minus top is 999; on a screen 1920 wide this gives 999 -
// 489 - 50 = 460 for the batch and 999 - 369 - 50 = 580 for the browser.
void HDRBatchWindow::AdjustListHeight(bool compact)
{
    const QWidget *mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect rect = mainWindow ? mainWindow->geometry() : QRect(0, 0, 1280, 1024);
    const int screenWidth = batchScreenWidth();
    // The comparisons add up as 0 or 1: a width of 1600 gives 0 steps, 1920 one, 2560 two and 3840
    // three, and each step takes 50 pixels from the list.
    const int steps = (screenWidth >= 1920) + (screenWidth >= 2560) + (screenWidth >= 3840);
    int height = 0;
    if (m_iBrowserMode) {
        // The browser has a floor of 265 pixels and takes no notice of the compact flag or the
        // summary.
        height = std::max(265, rect.bottom() - rect.top() - 369 - 50 * steps);
    } else {
        // The summary is tested with isHidden, because isVisible would also say no while the
        // window itself has not been shown yet.
        height = rect.bottom() - rect.top() - 489 - 50 * steps;
        // A run's summary takes its room from the list: the window keeps its size.
        if (m_pSummaryView && !m_pSummaryView->isHidden())
            height -= m_pSummaryView->height();
        if (compact || height < 120)
            height = 120;
    }
    m_pSeriesScrollArea->setFixedHeight(height - (screenWidth >= 3840 ? 100 : 0));
}

void HDRBatchWindow::SetStatus(const QString &text)
{
    m_pStatusLabel->setText(text);
}

// Puts the engine and the docks into batch state and prepares the controls. Each setting is read
// into its m_iSaved member before it is overwritten, and DoLeaveBatchWindowActions writes them
// back; a further setting changed here needs both halves.
void HDRBatchWindow::DoShowBatchWindowActions()
{
    batchLogLine("HDRBatchWindow::DoShowBatchWindowActions()");
    MP_UI_SetBatchMode(1);
    HDRPostProcessingDockWidget *dock =
        parentWidget() ? parentWidget()->findChild<HDRPostProcessingDockWidget *>() : nullptr;
    if (dock) {
        m_iSavedStructureType = dock->getStructureType();
        dock->setStructureType(0);
    }
    m_iSavedLogOutput = MP_UI_GetLogOutput();
    MP_UI_SetLogOutput(0);
    m_iSavedTonemappingMultiple = MP_UI_GetTonemappingMultiple();
    MP_UI_SetTonemappingMultiple(0);
    if (dock) {
        // The optimizer state has to be saved before the next calls switch the optimizers on or
        // off; DoLeaveBatchWindowActions restores it.
        dock->SaveOptimizerState();
        if (m_pOptimizerCheckBox->isChecked())
            dock->optimizeAllOn();
        else
            dock->optimizeAllOff();
    }
    // The presets dock's own pictures would render on the engine between two series.
    if (g_MainWindowHooks && !m_bPresetPreviewsPaused) {
        // The flag pairs this pause with a single resume, so showing the window again while paused
        // does not pause a second time.
        g_MainWindowHooks->PausePresetPreviews();
        m_bPresetPreviewsPaused = true;
    }
    if (g_MainWindowHooks) {
        // The leading dot limits the rule to QScrollArea itself, without its subclasses. The #
        // tags are replaced with the theme's values before Qt parses the sheet.
        setStyleSheet(g_MainWindowHooks->ReplaceStyleTags(
            QStringLiteral(".QScrollArea { background-color: #STYLE_BACKGROUND; }")));
        if (g_pBatchPreviewPopup)
            g_pBatchPreviewPopup->setStyleSheet(g_MainWindowHooks->ReplaceStyleTags(QStringLiteral(
                ".QLabel { border: 2px outset; border-color: #STYLE_MAINCOLOR-2; border-radius: 0px; }")));
    }

    // The info dock explains this window while it is open; its own text comes back at
    // the end.
    if (g_InfoDock) {
        // The dock's present text goes into its store first, since the next call overwrites it.
        // done() fetches it from there.
        g_InfoDock->SetSavedText(g_InfoDock->GetInfoText());
        g_InfoDock->SetInfoText(m_iBrowserMode ? tr("HDRBatchWindowBrowser Infotext velquin")
                                               : tr("HDRBatchWindow Infotext velquin"));
    }

    // The presets the dock shows, in its order.
    {
        // Emptying and filling the box would emit currentIndexChanged, and presetSelected would
        // start previews for each passing state.
        const QSignalBlocker blocker(m_pPresetComboBox);
        m_pPresetComboBox->clear();
        if (m_pPresetsDock)
            for (int i = 0; i < m_pPresetsDock->boxCount(); ++i) {
                // Boxes that are not shown are skipped, so rows and box numbers drift apart; the
                // box number is kept as item data. With box 1 of 0, 1 and 2 left out, row 1
                // carries the number 2.
                HDRPresetGroupBox *box = m_pPresetsDock->boxAt(i);
                if (box->isVisible)
                    m_pPresetComboBox->addItem(box->title(), i);
            }
    }
    // Comes after the presets are listed, because it looks up the selected one among them, and
    // before the start folder is entered below, because it clears the source field.
    defaultClicked();
    ShowSummary({});

    QString start;
    const OptionValues *options = batchOptionValues();
    // Three sources for the first folder, the later one winning: the last dialog's folder, the
    // options' series folder, then the path from SetStartPath. The first two count only in the
    // browser and with the option set.
    if (options && options->batchAutoLoad && m_iBrowserMode) {
        start = CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath"));
        if (g_OptionSwitches && !g_OptionSwitches->GetSeriesFolder().isEmpty())
            start = g_OptionSwitches->GetSeriesFolder();
    }
    if (!m_strStartPath.isEmpty())
        start = std::exchange(m_strStartPath, QString());
    // Entering the text is enough to begin the scan, since pathChanged reacts to it.
    if (!start.isEmpty())
        m_pSourceLineEdit->setText(start);

    m_ResultSeries.clear();
    m_ResultImagePaths.clear();
    // The engine still holds the user's panorama mode here: unchecking a box from code does not
    // emit clicked, so defaultClicked above has not changed it. It must be read before it is set
    // to 0.
    m_iSavedPanoramaMode = MP_UI_GetPanoramaMode();
    m_pPanoramaCheckBox->setChecked(false);
    MP_UI_SetPanoramaMode(0);
    // Filled again on each showing, because SetHDR32Mode may have changed which list of formats
    // applies.
    FillFormatComboBox();
    UpdateGroupVisibility();
}

void HDRBatchWindow::DoLeaveBatchWindowActions()
{
    // Closing can come through here several times, as closeEvent, reject and done each call this.
    // The batch flag, cleared as the last step, turns the repeats into no-ops, so the saved values
    // are written back once.
    if (!MP_UI_GetBatchMode())
        return;
    batchLogLine("HDRBatchWindow::DoLeaveBatchWindowActions()");
    MP_UI_SetLogOutput(m_iSavedLogOutput);
    MP_UI_SetPanoramaMode(m_iSavedPanoramaMode);
    HDRPostProcessingDockWidget *dock =
        parentWidget() ? parentWidget()->findChild<HDRPostProcessingDockWidget *>() : nullptr;
    if (dock)
        dock->setStructureType(m_iSavedStructureType);
    MP_UI_SetTonemappingMultiple(m_iSavedTonemappingMultiple);
    if (dock)
        dock->restoreOptimizerState();
    // Resumes just what this window paused.
    if (m_bPresetPreviewsPaused && g_MainWindowHooks) {
        m_bPresetPreviewsPaused = false;
        g_MainWindowHooks->ResumePresetPreviews();
    }
    MP_UI_SetBatchMode(0);
}

// The labels have fixed widths, so a longer translation or a larger font would be cut off. The
// field labels share the widest text's width: with texts of 84 and 131 pixels, all become 131, and
// 100 is the least.
void HDRBatchWindow::FitLabelsToTheirTexts()
{
    const auto textWidth = [](QLabel *label) {
        // Polishing applies the style sheet's font, without which the text could be measured in
        // the wrong one.
        label->ensurePolished();
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin();
    };
    int width = kBatchFieldLabelWidth;
    for (QLabel *label : std::as_const(m_FieldLabels))
        width = std::max(width, textWidth(label));
    for (QLabel *label : std::as_const(m_FieldLabels))
        label->setFixedWidth(width);
    // These two labels stand outside the common column and are widened by their own texts.
    m_pPresetLabel->setFixedWidth(std::max(kBatchPresetLabelWidth, textWidth(m_pPresetLabel)));
    m_pHdrPreparationLabel->setFixedWidth(std::max(kBatchFieldLabelWidth, textWidth(m_pHdrPreparationLabel)));
}

void HDRBatchWindow::showEvent(QShowEvent *event)
{
    // The interface font may have changed since the window was built.
    FitLabelsToTheirTexts();
    DoShowBatchWindowActions();
    HDRInfoDialog::showEvent(event);
}

void HDRBatchWindow::closeEvent(QCloseEvent *event)
{
    // The list must outlive a run: closing during one asks it to stop after the series
    // it is working on, and the window stays until it has.
    if (m_pProcessThread) {
        progressCancelRequested();
        event->ignore();
        return;
    }
    // Done before the base class goes on, so the engine state is back before the dialog is closed.
    DoLeaveBatchWindowActions();
    HDRInfoDialog::closeEvent(event);
}

// Escape reaches a dialog here without passing closeEvent, so a run under way has to be tested for
// again.
void HDRBatchWindow::reject()
{
    if (m_pProcessThread) {
        progressCancelRequested();
        return;
    }
    DoLeaveBatchWindowActions();
    HDRInfoDialog::reject();
}

void HDRBatchWindow::done(int r)
{
    // Every way out puts the engine and dock state back, also an accept().
    DoLeaveBatchWindowActions();
    // Gives the dock the text it held before this window was shown, from the store filled in
    // DoShowBatchWindowActions.
    if (g_InfoDock)
        g_InfoDock->SetInfoText(g_InfoDock->SavedText());
    // Resetting also ends the work in the background: clearing a filled source field makes
    // pathChanged stop the workers and empty the list.
    defaultClicked();
    MP_UI_SetAnimCount(0);
    HDRInfoDialog::done(r);
}

// Serves the reset button, the showing and the leaving of the window alike. Setting the controls
// from here may run their slots, the source field's pathChanged above all.
void HDRBatchWindow::defaultClicked()
{
    m_pSourceLineEdit->clear();
    const OptionValues *options = batchOptionValues();
    m_pRecursiveCheckBox->setChecked(options && options->batchRecursive);
    m_pMatchModeComboBox->SetCurrentIndex(1, true);
    m_pTargetLineEdit->clear();
    m_pFormatComboBox->SetCurrentIndex(LoadFormatIndex(), true);

    // The method is the dock's: the mirror shows it, and the dock is set to what the
    // mirror found (the same method, unless the dock's name is not among the mirror's).
    if (m_pOperatorDock) {
        // findText compares without regard to case here and gives -1 for a name it does not know.
        // The box then has no choice, and the dock is left as it is.
        m_pOperatorComboBox->setCurrentIndex(
            m_pOperatorComboBox->findText(m_pOperatorDock->CurrentMethodName(), Qt::MatchFixedString));
        if (m_pOperatorComboBox->currentIndex() >= 0)
            m_pOperatorDock->SelectMethod(m_pOperatorComboBox->currentText());
    }

    int presetIndex = 0;
    if (m_pPresetsDock)
        if (HDRPresetGroupBox *selected = m_pPresetsDock->getSelectedPresetBox()) {
            // Goes back from the dock's box number to the row through the item data: box 2 of the
            // earlier example is found in row 1. A selected box that is not listed gives -1 and
            // falls back to the first row.
            const int boxIndex = m_pPresetsDock->indexOfBox(selected);
            const int row = m_pPresetComboBox->findData(boxIndex);
            presetIndex = row < 0 ? 0 : row;
        }
    m_pPresetComboBox->setCurrentIndex(presetIndex);
    // Holds the number of the box in the dock, not the row. An empty list has no valid data and
    // gives 0.
    g_iBatchPresetIndex = m_pPresetComboBox->currentData().isValid() ? m_pPresetComboBox->currentData().toInt() : 0;

    m_pPanoramaCheckBox->setChecked(false);
    SetStatus(tr("Bitte gültigen Quell & Zielordner wählen..."));
    m_pStartButton->setText(tr("Starten"));
    m_pStartButton->setEnabled(true);
    if (g_pBatchPreviewPopup)
        g_pBatchPreviewPopup->hide();
    g_pBatchPopupSource = nullptr;
    UpdateGroupVisibility();
    // A start that was still waiting for the scan or the previews is given up with the reset.
    m_bStartRequested = false;
}

// Connected to both folder fields, but only the source decides. Text is judged at each change, so
// while a path is being typed, an existing parent folder on the way is scanned too. A new target
// leaves the source equal to m_strLoadPath and starts nothing.
void HDRBatchWindow::pathChanged(const QString &)
{
    const QString source = m_pSourceLineEdit->text();
    if (!batchValidFolder(source)) {
        StopLoading();
        StopPreviews();
        // Forgetting the path lets the same folder count as new when it is entered again.
        m_strLoadPath.clear();
        ClearSeriesList();
        SetStatus(tr("Bitte gültigen Quell & Zielordner wählen..."));
    } else if (source != m_strLoadPath) {
        // Stored before the scan, because StartScan reads the folder from this member and not from
        // the field.
        m_strLoadPath = source;
        Rescan();
    }
}

// The workers stop first, then the rows go, then the new scan begins. Deleting the rows earlier
// would take them from under a preview thread still running.
void HDRBatchWindow::Rescan()
{
    StopLoading();
    StopPreviews();
    ClearSeriesList();
    StartScan();
}

void HDRBatchWindow::matchModeSelected(int)
{
    Rescan();
}

void HDRBatchWindow::recursiveClicked()
{
    Rescan();
}

void HDRBatchWindow::extensionSelected(int)
{
    Rescan();
}

// The field also reports when editing ends without a change; comparing with the text last used
// spares a needless scan.
void HDRBatchWindow::filterTextChanged()
{
    if (m_pTextFilterLineEdit->text() == m_strTextFilter)
        return;
    m_strTextFilter = m_pTextFilterLineEdit->text();
    Rescan();
}

// Hands the mirror's choice to the dock, which holds the method that counts, and renews the
// previews. An index of -1 leaves the dock unchanged.
void HDRBatchWindow::operatorSelected(int)
{
    const QMutexLocker locker(&m_Mutex);
    if (m_pOperatorDock && m_pOperatorComboBox->currentIndex() >= 0)
        m_pOperatorDock->SelectMethod(m_pOperatorComboBox->currentText());
    StartPreviews(-1, -1, true);
}

void HDRBatchWindow::presetSelected(int)
{
    const QMutexLocker locker(&m_Mutex);
    const QVariant data = m_pPresetComboBox->currentData();
    // The item data is the preset's box number in the dock, which can differ from the row that was
    // chosen.
    g_iBatchPresetIndex = data.isValid() ? data.toInt() : 0;
    StartPreviews(-1, -1, false);
}

void HDRBatchWindow::panoramaModeClicked()
{
    MP_UI_SetPanoramaMode(m_pPanoramaCheckBox->isChecked() ? 1 : 0);
}

// Looks among the parent's direct children only. The result is null without a parent or without
// such a window, and the callers test for that.
HDRRAWDevelopmentWindow *HDRBatchWindow::RawDevelopmentWindow() const
{
    return parentWidget() ? parentWidget()->findChild<HDRRAWDevelopmentWindow *>(QString(), Qt::FindDirectChildrenOnly)
                          : nullptr;
}

void HDRBatchWindow::prepare()
{
    // The RAW development window keeps a text of its own in the info dock's store while
    // it is open; the one to give back when this window closes is kept here meanwhile.
    if (g_InfoDock)
        m_strStoredInfoText = g_InfoDock->SavedText();
    if (HDRRAWDevelopmentWindow *raw = RawDevelopmentWindow())
        raw->show();
}

void HDRBatchWindow::rawDevelopmentClosed()
{
    // The RAW window can also be closed while this one is not open; the info text is then not this
    // window's concern.
    if (!isVisible())
        return;
    if (g_InfoDock) {
        // Puts the kept text back into the store, so that done() finds the one from before this
        // window and not the RAW window's.
        g_InfoDock->SetSavedText(m_strStoredInfoText);
        g_InfoDock->hide();
    }
    const QAction *info = g_MainWindowHooks ? g_MainWindowHooks->InfoAction() : nullptr;
    // The help button follows the main window's info action. Nothing is done when they agree,
    // which avoids resizing and centring the window without need.
    if (info && HelpButton() && info->isChecked() != HelpButton()->isChecked()) {
        HelpButton()->setChecked(info->isChecked());
        InfoPanel()->setVisible(HelpButton()->isChecked());
        AdjustAndCenter(false);
    }
}

// Takes effect on the post processing dock at once; its earlier state was saved on showing and
// returns on leaving.
void HDRBatchWindow::optimizerModeClicked()
{
    HDRPostProcessingDockWidget *dock =
        parentWidget() ? parentWidget()->findChild<HDRPostProcessingDockWidget *>() : nullptr;
    if (!dock)
        return;
    if (m_pOptimizerCheckBox->isChecked())
        dock->optimizeAllOn();
    else
        dock->optimizeAllOff();
}

// Returns only when no load thread is left. A decode under way is not broken off, so this can take
// as long as the slowest file of the current wave; threads that were not started are passed at
// once.
void HDRBatchWindow::StopLoading()
{
    if (m_bLoading || !m_LoadThreads.empty()) {
        // Waiting with the lock held cannot block the threads, since their run() does not take
        // m_Mutex.
        const QMutexLocker locker(&m_Mutex);
        for (HDRBatchLoadThread *thread : m_LoadThreads) {
            // Stops a finishing thread from queuing a report about an object that is deleted a few
            // lines on.
            thread->blockSignals(true);
            thread->wait();
            // Left over from threads whose report was not handled; handled ones have a null
            // pointer here.
            if (thread->m_pBitmap)
                FreeImage_Unload(std::exchange(thread->m_pBitmap, nullptr));
            delete thread;
        }
    }
    m_LoadThreads.clear();
    m_iLoadThreadsFinished = 0;
    m_iLoadThreadsRunning = 0;
    m_bLoading = false;
    m_pProgressBar->setValue(0);
    m_pProgressBar->setEnabled(false);
}

void HDRBatchWindow::StopPreviews()
{
    // With this cleared, startClicked holds a start back until previews have been completed again.
    m_bPreviewsDone = false;
    if (m_pPreviewsThread) {
        // The stop flag has to be set before the wait, otherwise the wait would last for the whole
        // round of previews.
        m_pPreviewsThread->m_bStop = true;
        m_pPreviewsThread->blockSignals(true);
        m_pPreviewsThread->wait();
        delete std::exchange(m_pPreviewsThread, nullptr);
    }
    m_iPreviewSeriesA = -1;
    m_iPreviewSeriesB = -1;
}

// Expects the load and preview threads to be stopped already, as its callers in this class do.
// Besides the rows it resets what spoke of them: the reasons for files not loaded, the status
// tooltip, the summary, the count in the title and the popup.
void HDRBatchWindow::ClearSeriesList()
{
    m_bCancelRequested = false;
    // Each row leaves the layout before it is deleted; the vector is emptied afterwards in one go,
    // so its indexes stay valid throughout.
    for (int i = int(m_SeriesWidgets.size()) - 1; i >= 0; --i) {
        m_pSeriesLayout->removeWidget(m_SeriesWidgets[i]);
        delete m_SeriesWidgets[i];
    }
    m_SeriesWidgets.clear();
    m_SkippedFiles.clear();
    m_DamagedFiles.clear();
    m_pStatusLabel->setToolTip(QString());
    // The last run's summary spoke of the list that has gone.
    ShowSummary({});
    m_pSeriesGroupBox->setTitle(m_strSeriesTitle);
    if (g_pBatchPreviewPopup)
        g_pBatchPreviewPopup->hide();
    g_pBatchPopupSource = nullptr;
}

// Makes sure of a source and a target, asking for whichever is lacking, and then starts the run or
// notes the wish for it. Giving up one of the dialogs without a usable folder ends the start.
void HDRBatchWindow::startClicked()
{
    // Without a series left to process there is nothing to start: the user is asked for
    // a source (the one just processed is scanned again when chosen once more), and
    // without a new scan the start ends there.
    const auto seriesLeft = [this] {
        // A disabled row does not count as work left, so a list with nothing but disabled rows
        // asks for a new source.
        return std::any_of(m_SeriesWidgets.cbegin(), m_SeriesWidgets.cend(),
                           [](const HDRBatchExposureWidget *widget) { return widget && !widget->m_bDisabled; });
    };
    if (!seriesLeft()) {
        selectSource();
        // Choosing a folder starts its scan from within selectSource. The list may still be empty
        // on return, so a scan in progress is enough to go on; with neither a scan nor a usable
        // row there is nothing to start.
        if (m_strLoadPath.isEmpty() || (!m_bLoading && !seriesLeft()))
            return;
    }
    if (!batchValidFolder(m_pTargetLineEdit->text())) {
        selectTarget();
        if (!batchValidFolder(m_pTargetLineEdit->text()))
            return;
    }
    const QMutexLocker locker(&m_Mutex);
    m_bStartRequested = true;
    // While files load or previews are unfinished the request stays in m_bStartRequested, and the
    // disabled button keeps the user from asking twice.
    if (m_bLoading || !m_bPreviewsDone) {
        m_pStartButton->setEnabled(false);
        m_pStartButton->setText(tr("starte..."));
    } else {
        StartProcessing();
    }
}

void HDRBatchWindow::cancelClicked()
{
    // Goes through closeEvent, so during a run the button asks for a stop and the window stays
    // open.
    close();
}

// Only asks: the run is not broken off here. The message is posted once however often the user
// asks, while the request flag is set on each call and stays set until ClearSeriesList or other
// code clears it.
void HDRBatchWindow::progressCancelRequested()
{
    if (!m_bCancelReported) {
        m_bCancelReported = true;
        HDRProgressThread::AddMessage(11, tr("Wird abgebrochen"), 1);
    }
    m_bCancelRequested = true;
}
