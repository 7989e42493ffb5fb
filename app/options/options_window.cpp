// The options window's frame and its five pages. What the controls do when the user
// works them is in options_window_behaviour.cpp.

#include "options/options_window.h"

#include "options/options_model.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/hdr_slider.h"
#include "foundation/main_window_hooks.h"
#include "foundation/program_state.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// "a / b": the size below a screen width of 3840 and from 3840.
int optionsBySize(int small, int large)
{
    // The size is picked while a control is being built and is then set as a fixed number. A
    // window that is already open therefore keeps its sizes when the screen changes; only building
    // it again takes the other column.
    return GUI::IsLargeScreen() ? large : small;
}

// Appends an empty horizontal row to a box layout and hands it back to be filled. addLayout gives
// the row to its parent, so nobody deletes it. With aligned set, the row keeps to the left at its
// natural width; without it the row may use the full width of the group, as the quality and
// exposure-curve rows do.
QHBoxLayout *optionsRow(QBoxLayout *parent, bool aligned = true)
{
    auto *row = new QHBoxLayout();
    if (aligned)
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    parent->addLayout(row);
    return row;
}

// A width of 0 leaves the label at the natural size of its text. An empty text with a width serves
// as a fixed gap: the 160 wide one in the second undo row moves its controls under the check box
// of the first row, whose label has the same width.
QLabel *optionsLabel(QWidget *parent, QBoxLayout *row, const QString &text, int width)
{
    auto *label = new QLabel(text, parent);
    if (width > 0)
        label->setFixedWidth(width);
    row->addWidget(label);
    return label;
}

// The stretch between the controls of a format row.
void optionsStretch(QBoxLayout *row)
{
    // At least 10 pixels, growing as far as the row lets it. The layout owns the item from here
    // on.
    row->addItem(new QSpacerItem(10, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
}

// The name is source text that is only marked for translation here and looked up when the choice
// is filled; the locale becomes the entry's item data. Both point to string literals, so copies of
// an entry stay valid.
struct SOptionsLanguage {
    const char *name;
    const char *locale;
};
// The language choice's entries (names in the window's translation context).
const SOptionsLanguage kOptionsLanguages[] = {
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "Deutsch"), "de_DE"},
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "English GB"), "en_GB"},
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "English US"), "en_US"},
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "French"), "fr_FR"},
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "Italian"), "it_IT"},
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "Espanol"), "es_ES"},
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "Japanese"), "jp_JP"},
    {QT_TRANSLATE_NOOP("HDROptionsWindow", "Russian"), "ru_RU"},
};

// Makes the framed field that a preview picture is put into later. Scaling is off, so a picture
// appears in its own size, centred; one that should fill the field has to be drawn in a matching
// size.
QLabel *optionsPictureLabel(QWidget *parent, int width, int height, const QString &toolTip)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(false);
    label->setFixedSize(width, height);
    // The one arg() fills the three %1 marks together, giving rgb(46,46,46). It runs before
    // ReplaceStyleTags, which then gets a text where only the #STYLE_ tag is left to replace.
    label->setStyleSheet(GUI::ReplaceStyleTags(
        QStringLiteral("border-style: inset; border-width: 2px; border-color: #STYLE_BORDERCOLOR; background: "
                       "rgb(%1,%1,%1);")
            .arg(46)));
    label->setToolTip(GUI::ToolTipHtml(toolTip));
    return label;
}

} // namespace

// Filters the table above by whether a locale's translation can be used, keeping the table's
// order. The result is never empty: with no usable translation it holds "en_GB" alone.
// BuildProgramPage looks the locales up in the same table to get their names, so "en_GB" has to
// stay in the table, or the fallback would leave the language choice without an entry.
QStringList HDROptionsWindow::LanguageLocales()
{
    QStringList locales;
    for (const SOptionsLanguage &language : kOptionsLanguages)
        if (CProgramState::IsTranslationUsable(QLatin1String(language.locale)))
            locales << QString::fromLatin1(language.locale);
    if (locales.isEmpty())
        locales << QStringLiteral("en_GB");
    return locales;
}

// Builds the pages, puts them into tabs, settles the language choice and fills the controls last.
// The model is used from the first page on, so it must not be null; the window keeps only the
// pointer, and the handlers go through it whenever they run, so the model has to outlive the
// window.
HDROptionsWindow::HDROptionsWindow(COptionsModel *options, QWidget *parent) : HDRInfoDialog(parent), m_pOptions(options)
{
    setWindowIcon(QIcon::fromTheme(QStringLiteral("properties")));
    setWindowTitle(tr("Einstellungen"));

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MainLayout()->addLayout(column);

    static const char *const kPageNames[5] = {"properties_program", "properties_program", "properties_calc",
                                              "properties_fileformat", "properties_automatics"};
    // The page layouts have to exist before the Build functions run, because AddGroup appends to
    // page->layout() and casts it to a box layout. The pages have no parent yet; addTab below
    // hands them to the tab widget. SetFixedSize ties each page to the size its visible contents
    // ask for.
    for (int page = 0; page < 5; ++page) {
        m_pPages[page] = new QWidget();
        m_pPages[page]->setObjectName(QString::fromLatin1(kPageNames[page]));
        auto *layout = new QVBoxLayout(m_pPages[page]);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    // The Build functions create the controls, connect them and register their shows. They already
    // read the model: slot names, whether OpenCL is available and the range of the free-space
    // field. These must be in the values before the window is constructed. The code further down
    // relies on groups and on the language choice made here.
    BuildProgramPage(m_pPages[0]);
    BuildExportPage(m_pPages[1]);
    BuildCalculationPage(m_pPages[2]);
    BuildFormatsPage(m_pPages[3]);
    BuildAutomaticsPage(m_pPages[4]);

    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("options_programm_tab"));
    if (GUI::IsLargeScreen())
        m_pTabWidget->setStyleSheet(QStringLiteral("QTabBar { font: 24px; }"));
    column->addWidget(m_pTabWidget);
    m_pTabWidget->addTab(m_pPages[0], tr("Programm"));
    m_pTabWidget->addTab(m_pPages[1], tr("Export"));
    m_pTabWidget->addTab(m_pPages[2], tr("Berechnung"));
    m_pTabWidget->addTab(m_pPages[3], tr("Speicherformate"));
    m_pTabWidget->addTab(m_pPages[4], tr("Automatiken"));
    // Connected after the tabs are in. The first addTab makes its page the current one and raises
    // currentChanged, which would otherwise run tabChanged in the middle of the construction.
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &HDROptionsWindow::tabChanged);

    BuildButtonRow(column);

    // The narrow groups take the width of the folder group, as far as it is known
    // before the window was first laid out.
    if (auto *folders = m_pPages[0]->findChild<QGroupBox *>(QStringLiteral("options_group_Standardpfade"))) {
        // On the smaller screen a folder row takes 160 + 10 + 400 + 10 + 64 = 644 pixels, and with
        // the 25 behind the column 669, before the group's margins. Measuring the group instead of
        // writing a number keeps the narrow groups in step when one of these sizes changes.
        const int width = folders->sizeHint().width();
        // These are the object names AddGroup makes from the untranslated titles, so they hold in
        // any display language. Renaming a group means changing its name here too: a name that is
        // not found is passed over silently and that group keeps its natural width. The names
        // contain umlauts, hence fromUtf8 on both sides. The groups are spread over two pages, so
        // every page is searched.
        for (const char *name : {"options_group_Sprache", "options_group_GPU Beschleunigung", "options_group_Qualität",
                                 "options_group_HDR Optionen", "options_group_Luminanzkonvertierung"})
            for (QWidget *page : m_pPages)
                if (auto *group = page->findChild<QGroupBox *>(QString::fromUtf8(name)))
                    group->setFixedWidth(width);
    }

    // The model applies the language by the entries' locales.
    QStringList locales;
    // The locales are read back from the finished choice and not taken from LanguageLocales()
    // again, so that index n in the model and entry n on the screen are the same language.
    for (int entry = 0; entry < m_pLanguageComboBox->count(); ++entry)
        locales << m_pLanguageComboBox->itemData(entry).toString();
    // Filling the choice raised no change, so the model has not heard of its index yet and still
    // has -1 or an index from another list. List and index are set together, before the current
    // language is selected; if no entry matches the current locale, the first entry stays chosen.
    m_pOptions->Values().languageLocales = locales;
    m_pOptions->Values().languageIndex = m_pLanguageComboBox->currentIndex();
    SelectCurrentLanguage();

    // The model's own handlers redraw what depends on the values they changed.
    connect(m_pOptions, &COptionsModel::qualityChanged, this, &HDROptionsWindow::qualityChanged);
    // The pictures are redrawn by the same window functions whether the user moves a slider, where
    // the handlers call them directly, or the model changes the values itself and raises the
    // signal.
    connect(m_pOptions, &COptionsModel::optimizeChanged, this, &HDROptionsWindow::optimizeChanged);
    connect(m_pOptions, &COptionsModel::luminanceUpdated, this, &HDROptionsWindow::luminanceUpdated);

    // Has to follow the pages, which register the shows, and the language index set above, which
    // one of the shows reads. Until now the controls carry what they were constructed with, such
    // as a field at its minimum or the prefix "Export".
    ShowValues();

    m_pOkButton->setFocus(Qt::OtherFocusReason);
    CreateInfoArea();
}

// Widgets and layouts go with their Qt parents. The colour wheel is a plain array outside of that
// tree and has to be freed here, so whoever fills it must use new[]; a null pointer is fine.
HDROptionsWindow::~HDROptionsWindow()
{
    delete[] m_pColorWheel;
}

// ---- Kit pieces

QGroupBox *HDROptionsWindow::AddGroup(QWidget *page, const char *title, bool hidden)
{
    // The title is expected as source text marked with QT_TR_NOOP, not as a translated one: it is
    // translated here for display, while the object name keeps the source text so that the
    // constructor finds the group in any language. The group gets a vertical box layout, which is
    // what makes the callers' casts of group->layout() to QBoxLayout valid.
    auto *group = new QGroupBox(tr(title), page);
    group->setObjectName(QStringLiteral("options_group_") + QString::fromUtf8(title));
    auto *layout = new QVBoxLayout(group);
    if (GUI::IsLargeScreen()) {
        group->setStyleSheet(QStringLiteral("QGroupBox { font: 20px; }"));
        layout->addSpacing(12);
    }
    static_cast<QBoxLayout *>(page->layout())->addWidget(group);
    // A hidden group is still built in full, with its handlers and shows. Its values stay in the
    // model and follow it; they are just not offered.
    if (hidden)
        group->setVisible(false);
    return group;
}

// Range and reset value are given twice, here and in the OptionSlider of the model, and have to be
// changed together. The compression slider, for example, passes 0, 5 and reset value 2 for a model
// entry of {0, 5, 2, 1}; the last number there is the starting value, which reaches the slider
// through its show and not through this call.
HDRSlider *HDROptionsWindow::MakeSlider(QWidget *parent, const QString &title, const QString &low, const QString &high,
                                        const QString &unit, int minimum, int maximum, int step, const QString &groove,
                                        int resetValue)
{
    auto *slider = new HDRSlider(parent, title, low, high, unit, minimum, maximum, step, 1, true, groove, false, 1);
    slider->SetDefaultValue(resetValue);
    slider->setFixedWidth(GUI::BySize(270, 296, 333));
    return slider;
}

// The combo box is created on the page, but adding it to a row of a group makes the group its
// parent, so it hides with the group. Adding the first entry also selects it. Callers connect
// their handlers after filling the list, otherwise that selection would overwrite the model's
// index with 0.
GUI::CComboBox *HDROptionsWindow::MakeCombo(QWidget *page, int width, const QStringList &entries)
{
    auto *combo = new GUI::CComboBox(page);
    combo->addItems(entries);
    combo->setFixedWidth(width);
    combo->WidenForEntries();
    if (GUI::IsLargeScreen())
        combo->setFixedHeight(32);
    return combo;
}

// The edit starts empty. Its own context menu is switched off, and the request goes to the parent
// widget instead.
GUI::CLineEdit *HDROptionsWindow::MakeLineEdit(QWidget *parent, int width, int height)
{
    auto *edit = new GUI::CLineEdit(1, QString(), parent);
    edit->setFixedSize(width, height);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

// The decimals are set before the range because the spin box rounds its limits to them. Setting
// the range also pulls the initial 0 into it: the preview size field stands at 0.3 after this
// call. Callers connect valueChanged only afterwards, so this does not reach the model, whose
// value is put in by the field's show.
GUI::CDoubleSpinBox *HDROptionsWindow::MakeDoubleField(QWidget *parent, int width, int decimals, double minimum,
                                                       double maximum, double step)
{
    auto *field = new GUI::CDoubleSpinBox(parent);
    field->setFixedSize(width, optionsBySize(24, 32));
    field->setDecimals(decimals);
    field->setRange(minimum, maximum);
    field->setSingleStep(step);
    field->setAccelerated(true);
    field->setAlignment(Qt::AlignCenter);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    return field;
}

// Unlike AddGroup this takes texts that are already translated. The box starts unchecked, whatever
// the model says, until its show has run.
QCheckBox *HDROptionsWindow::MakeCheckBox(QWidget *parent, const QString &text, const QString &toolTip)
{
    auto *box = new QCheckBox(text, parent);
    box->setToolTip(GUI::ToolTipHtml(toolTip));
    return box;
}

// Registers the way from the model to a control; the handlers connected next to it are the way
// back. Control and function are added as a pair, so entries with the same index belong together.
// A show has to read the model when it runs, not when it is registered, since it is meant to bring
// up later changes such as factory defaults.
void HDROptionsWindow::AddShow(QWidget *control, std::function<void()> show)
{
    m_Quiet.push_back(control);
    m_Shows.push_back(std::move(show));
}

// ---- "Programm"

void HDROptionsWindow::BuildProgramPage(QWidget *page)
{
    // Used only while the page is built, for the OpenCL flag and the range of the free-space
    // field. Neither is part of a show, so a later change of them in the model does not alter the
    // controls made here.
    OptionValues &values = m_pOptions->Values();

    QGroupBox *folders = AddGroup(page, QT_TR_NOOP("Standardpfade"));
    auto *folderRow = optionsRow(static_cast<QBoxLayout *>(folders->layout()));
    auto *folderColumn = new QVBoxLayout();
    folderRow->addLayout(folderColumn);
    folderRow->addSpacing(25);
    // The position in both lists is the folder number of the model: projects, series, single
    // images, results, presets. The number also indexes Values().folders, so kFolders must not
    // exceed the model's kFolderCount and the order must stay the same.
    static const char *const kFolderLabels[kFolders] = {QT_TR_NOOP("Projekte"), QT_TR_NOOP("Belichtungsreihen"),
                                                        QT_TR_NOOP("Einzelbilder"), QT_TR_NOOP("Ergebnisbilder"),
                                                        QT_TR_NOOP("Voreinstellungen")};
    static const char *const kFolderTips[kFolders] = {QT_TR_NOOP("PATH_PROJECTS"), QT_TR_NOOP("PATH_SERIES"),
                                                      QT_TR_NOOP("PATH_SINGLE"), QT_TR_NOOP("PATH_RESULTS"),
                                                      QT_TR_NOOP("PATH_PRESETS")};
    for (int folder = 0; folder < kFolders; ++folder) {
        auto *row = new QHBoxLayout();
        row->setSpacing(10);
        row->setContentsMargins(0, 0, 0, 0);
        folderColumn->addLayout(row);
        QLabel *label = optionsLabel(folders, row, tr(kFolderLabels[folder]), optionsBySize(160, 240));
        GUI::CLineEdit *edit = MakeLineEdit(folders, optionsBySize(400, 500), optionsBySize(24, 32));
        edit->setObjectName(QStringLiteral("options_folder_%1").arg(folder));
        edit->setToolTip(GUI::ToolTipHtml(tr(kFolderTips[folder])));
        row->addWidget(edit);
        auto *button = new QPushButton(QStringLiteral("..."), folders);
        button->setObjectName(QStringLiteral("options_folder_button_%1").arg(folder));
        button->setFixedSize(64, optionsBySize(24, 32));
        button->setToolTip(GUI::ToolTipHtml(tr("Pfad auswählen")));
        row->addWidget(button, 0, Qt::AlignRight | Qt::AlignVCenter);
        // Edits and buttons are kept by folder number, because the five buttons share one slot
        // that has to find out which folder is meant.
        m_pFolderEdits[folder] = edit;
        m_pFolderButtons[folder] = button;
        connect(button, &QPushButton::clicked, this, &HDROptionsWindow::selectPathClicked);
        // Each change of the text goes into the values at once; the engine gets it at the next
        // apply. Naming this window as the context object does two things: the connection ends
        // with the window, and sender() returns the edit inside the lambda. The handlers further
        // down that call Changed(sender()) depend on the same.
        connect(edit, &QLineEdit::textChanged, this, [this, folder](const QString &text) {
            m_pOptions->Values().folders[folder] = text;
            Changed(sender());
        });
        AddShow(edit, [this, edit, folder] { edit->setText(m_pOptions->Values().folders[folder]); });
        if (folder == 1) { // the series folder is kept but never shown
            label->setVisible(false);
            edit->setVisible(false);
            button->setVisible(false);
        }
    }

    // Created hidden. The range and the one decimal of the field repeat the model's gamma entry
    // {0.1, 9.9, 1, 2.2}, so the spin box and OptionField::SetValue round and limit alike.
    QGroupBox *gamma = AddGroup(page, QT_TR_NOOP("Gamma Optionen"), true);
    gamma->layout()->setContentsMargins(12, 4, 12, 4);
    auto *gammaRow = optionsRow(static_cast<QBoxLayout *>(gamma->layout()));
    optionsLabel(gamma, gammaRow, tr("HDR Gamma-Wert"), 160);
    auto *gammaField = MakeDoubleField(gamma, 65, 1, 0.1, 9.9, 0.1);
    gammaField->setObjectName(QStringLiteral("options_gamma"));
    gammaField->setToolTip(GUI::ToolTipHtml(tr("Tooltip HDR Gamma Wert")));
    gammaRow->addWidget(gammaField);
    gammaRow->addSpacing(110);
    optionsLabel(gamma, gammaRow, tr("Wird nur bei Fließkomma-Bildformaten genutzt."), 0);
    connect(gammaField, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_pOptions->Values().gamma.SetValue(value);
        Changed(sender());
    });
    AddShow(gammaField, [this, gammaField] { gammaField->setValue(m_pOptions->Values().gamma.value); });
    QCheckBox *gammaView = MakeCheckBox(gamma, tr("HDR-Gamma in der Bildanzeige"), tr("Tooltip HDR Gamma View"));
    gamma->layout()->addWidget(gammaView);
    // Hidden on its own in addition to its group; showing the group again would not bring this box
    // back.
    gammaView->setVisible(false);
    connect(gammaView, &QCheckBox::toggled, this, [this](bool on) {
        m_pOptions->Values().gammaView = on;
        Changed(sender());
    });
    AddShow(gammaView, [this, gammaView] { gammaView->setChecked(m_pOptions->Values().gammaView); });

    QGroupBox *language = AddGroup(page, QT_TR_NOOP("Sprache"));
    language->layout()->setContentsMargins(12, 4, 12, 4);
    auto *languageRow = optionsRow(static_cast<QBoxLayout *>(language->layout()));
    optionsLabel(language, languageRow, tr("Anzeigesprache"), 160);
    m_pLanguageComboBox = MakeCombo(page, 150, {});
    m_pLanguageComboBox->setObjectName(QStringLiteral("options_language"));
    languageRow->addWidget(m_pLanguageComboBox);
    // The outer loop sets the order of the entries, the inner one finds the name for a locale.
    // Inside the inner loop "language" is the table entry and hides the group of the same name;
    // after the loops it is the group again. The translation context has to be the one the names
    // were marked with, or the lookup finds nothing and shows the source text.
    for (const QString &locale : LanguageLocales())
        for (const SOptionsLanguage &language : kOptionsLanguages)
            if (locale == QLatin1String(language.locale))
                m_pLanguageComboBox->addItem(QCoreApplication::translate("HDROptionsWindow", language.name), locale);
    languageRow->addSpacing(10);
    optionsLabel(language, languageRow, tr("Erfordert einen Neustart des Programms."), 0);
    // Only an index inside the list is shown. With three usable languages 0 to 2 are taken, while
    // -1 or 3 leave the choice where it is; passing -1 on would blank it.
    AddShow(m_pLanguageComboBox, [this] {
        const int entry = m_pOptions->Values().languageIndex;
        if (entry >= 0 && entry < m_pLanguageComboBox->count())
            m_pLanguageComboBox->setCurrentIndex(entry);
    });
    // Connected only once the list is built, so building it raises no change.
    connect(m_pLanguageComboBox, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_pOptions->Values().languageIndex = entry;
        Changed(sender());
    });

    QGroupBox *gpu = AddGroup(page, QT_TR_NOOP("GPU Beschleunigung"));
    gpu->layout()->setContentsMargins(12, 4, 12, 4);
    m_pOpenCLCheckBox = MakeCheckBox(gpu, tr("OpenCL verwenden"), tr("OpenCL aktivieren/deaktivieren"));
    m_pOpenCLCheckBox->setObjectName(QStringLiteral("options_opencl"));
    gpu->layout()->addWidget(m_pOpenCLCheckBox);
    // The box can be worked only when the model reports OpenCL as available. Otherwise the whole
    // group is hidden as well, and the title carries the reason should the group be made visible.
    m_pOpenCLCheckBox->setEnabled(values.openCLAvailable);
    if (!values.openCLAvailable) {
        // Only the displayed title changes. The object name stays as AddGroup set it, so the
        // constructor still finds this group when it sets the widths.
        gpu->setTitle(gpu->title() + QStringLiteral(" (") + tr("OpenCL nicht verfügbar") + QStringLiteral(")"));
        gpu->setVisible(false);
    }
    connect(m_pOpenCLCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_pOptions->Values().openCL = on;
        Changed(sender());
    });
    AddShow(m_pOpenCLCheckBox, [this] { m_pOpenCLCheckBox->setChecked(m_pOptions->Values().openCL); });

    QGroupBox *toolTips = AddGroup(page, QT_TR_NOOP("Groupbox ToolTips"));
    QCheckBox *toolTipBox = MakeCheckBox(toolTips, tr("ToolTips Aktivieren"), tr("ToolTips aktivieren/deaktivieren"));
    toolTipBox->setObjectName(QStringLiteral("options_tooltips"));
    optionsRow(static_cast<QBoxLayout *>(toolTips->layout()), false)->addWidget(toolTipBox);
    // toggled is raised by setChecked too, not just by the user. If the show below changes the box
    // with its signals on, this handler writes back the value that was just read, so the model's
    // value stays the same.
    connect(toolTipBox, &QCheckBox::toggled, this, [this](bool on) {
        m_pOptions->Values().toolTips = on;
        Changed(sender());
    });
    AddShow(toolTipBox, [this, toolTipBox] { toolTipBox->setChecked(m_pOptions->Values().toolTips); });

    QGroupBox *progress = AddGroup(page, QT_TR_NOOP("Fortschrittsanzeige"));
    progress->layout()->setContentsMargins(12, 4, 12, 4);
    auto *progressRow = optionsRow(static_cast<QBoxLayout *>(progress->layout()));
    optionsLabel(progress, progressRow, tr("Fortschrittsbalken:"), 160);
    // The entry's index is the stored value: 0 never, 1 after half a second, 2 after one second, 3
    // always. New entries belong at the end, since reordering would give existing option files
    // another meaning.
    GUI::CComboBox *progressCombo = MakeCombo(page, 250,
                                              {tr("ProgressBar Nie"), tr("ProgressBar nach 1/2 Sekunden"),
                                               tr("ProgressBar nach 1 Sekunden"), tr("ProgressBar Immer")});
    progressCombo->setObjectName(QStringLiteral("m_pProgressBarComboBox"));
    progressCombo->setToolTip(GUI::ToolTipHtml(tr("tooltip ProgressBar ComboBox")));
    progressRow->addWidget(progressCombo);
    connect(progressCombo, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_pOptions->Values().progressBar = entry;
        Changed(sender());
    });
    // A stored entry outside the list arrives from the model as -1, which leaves the combo box
    // blank. The language choice above is the one that guards against this.
    AddShow(progressCombo, [this, progressCombo] { progressCombo->setCurrentIndex(m_pOptions->Values().progressBar); });

    QGroupBox *projects = AddGroup(page, QT_TR_NOOP("Projekte"));
    projects->layout()->setContentsMargins(12, 4, 12, 4);
    auto *projectsRow = optionsRow(static_cast<QBoxLayout *>(projects->layout()));
    optionsLabel(projects, projectsRow, tr("Kompression"), 160);
    // The last argument is the reset value 2, while the model starts at 1. The two differ in the
    // model's entry as well.
    m_pCompressionSlider = MakeSlider(projects, tr("Stufe"), tr("aus"), tr("hoch"), QStringLiteral(" "), 0, 5, 1,
                                      QStringLiteral("stop:0 #2f2f2f, stop:0.5 #7f7f7f, stop:1 #dfdfdf"), 2);
    m_pCompressionSlider->setObjectName(QStringLiteral("options_compression"));
    m_pCompressionSlider->setToolTip(GUI::ToolTipHtml(tr("Tooltip Projektkompression")));
    projectsRow->addWidget(m_pCompressionSlider);
    optionsLabel(projects, projectsRow, QString(), 40);
    QCheckBox *multithread =
        MakeCheckBox(projects, tr("alle Prozessorkerne nutzen"), tr("Tooltip MultithreadCompressionCheckBox"));
    projectsRow->addWidget(multithread);
    projectsRow->addSpacing(110);
    // Goes to a function of the window and not to a short lambda, because compression is one of
    // the values the engine takes at once while the window is still open. The undo box and the
    // iterations slider are connected in the same way for the same reason.
    connect(m_pCompressionSlider, &HDRSlider::valueUpdated, this, &HDROptionsWindow::CompressionLevelChanged);
    AddShow(m_pCompressionSlider,
            [this] { m_pCompressionSlider->SetValueQuiet(m_pOptions->Values().compression.value); });
    // clicked is raised when the user works the box but not by setChecked, so showing the model's
    // value never runs this handler. The state is read from the box itself after the click has
    // switched it.
    connect(multithread, &QCheckBox::clicked, this, [this, multithread] {
        m_pOptions->Values().multithreadCompression = multithread->isChecked();
        Changed(sender());
    });
    AddShow(multithread, [this, multithread] { multithread->setChecked(m_pOptions->Values().multithreadCompression); });

    QGroupBox *undo = AddGroup(page, QT_TR_NOOP("Undo"));
    undo->layout()->setContentsMargins(12, 4, 12, 4);
    auto *undoRow = optionsRow(static_cast<QBoxLayout *>(undo->layout()));
    optionsLabel(undo, undoRow, tr("Undo-Speicherung"), 160);
    m_pUndoSaveCheckBox =
        MakeCheckBox(undo, tr("Undo Stufen in Projekten speichern"), tr("Tooltip Undo in Projekten speichern"));
    m_pUndoSaveCheckBox->setObjectName(QStringLiteral("options_undosave"));
    undoRow->addWidget(m_pUndoSaveCheckBox);
    undoRow->addSpacing(110);
    connect(m_pUndoSaveCheckBox, &QCheckBox::clicked, this, &HDROptionsWindow::UndoSaveChanged);
    AddShow(m_pUndoSaveCheckBox, [this] { m_pUndoSaveCheckBox->setChecked(m_pOptions->Values().undoSave); });
    // The second row starts with an empty label as wide as the first row's caption, which puts its
    // controls under the check box.
    auto *undoRow2 = optionsRow(static_cast<QBoxLayout *>(undo->layout()));
    optionsLabel(undo, undoRow2, QString(), 160);
    optionsLabel(undo, undoRow2, tr("maximale Undo-Stufen"), optionsBySize(140, 180));
    // The entries stand for COptionsModel::kUndoAmounts by index: entry 2 is 10 steps, and entry
    // 5, "beliebig", is 0x7FFFFFF. The model stores the index, so list and array have to be
    // extended together.
    GUI::CComboBox *undoAmount = MakeCombo(page, optionsBySize(100, 140),
                                           {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"),
                                            QStringLiteral("20"), QStringLiteral("50"), tr("beliebig")});
    undoAmount->setObjectName(QStringLiteral("m_pUndoMaxAmount"));
    undoAmount->setToolTip(GUI::ToolTipHtml(tr("tooltip m_pUndoMaxAmount")));
    undoRow2->addWidget(undoAmount);
    connect(undoAmount, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_pOptions->Values().undoAmountIndex = entry;
        Changed(sender());
    });
    AddShow(undoAmount, [this, undoAmount] { undoAmount->setCurrentIndex(m_pOptions->Values().undoAmountIndex); });
    optionsLabel(undo, undoRow2, QString(), 20);
    optionsLabel(undo, undoRow2, tr("minimal freier Speicherplatz"), optionsBySize(147, 227));
    // The range follows the drive holding the user folder (1 to 1 when it cannot be read).
    auto *freeSpace = MakeDoubleField(undo, 75, 0, values.undoSafetyMem.minimum, values.undoSafetyMem.maximum, 1.0);
    freeSpace->setObjectName(QStringLiteral("options_undosafetymem"));
    freeSpace->setSuffix(QStringLiteral(" GB"));
    freeSpace->setToolTip(GUI::ToolTipHtml(tr("Tooltip UndoSafetySpeicherplatz")));
    undoRow2->addWidget(freeSpace);
    // SetValue limits to the model's range and the field limits to the range it copied from there
    // when it was built, so both agree as long as that range stays the same. With a range of 1 to
    // 1 the field cannot be moved and this handler does not run.
    connect(freeSpace, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_pOptions->Values().undoSafetyMem.SetValue(value);
        Changed(sender());
    });
    AddShow(freeSpace, [this, freeSpace] { freeSpace->setValue(m_pOptions->Values().undoSafetyMem.value); });

    QGroupBox *preview = AddGroup(page, QT_TR_NOOP("Groupbox Previewgröße"));
    preview->layout()->setContentsMargins(12, 4, 12, 4);
    auto *previewRow = optionsRow(static_cast<QBoxLayout *>(preview->layout()));
    optionsLabel(preview, previewRow, tr("Previewgröße"), 160);
    m_pPreviewOneToOneButton = new QPushButton(tr("1:1 Pixel"), preview);
    m_pPreviewFastButton = new QPushButton(tr("schnell"), preview);
    m_pPreviewOneToOneButton->setObjectName(QStringLiteral("options_preview_onetoone"));
    m_pPreviewFastButton->setObjectName(QStringLiteral("options_preview_fast"));
    m_pPreviewOneToOneButton->setToolTip(GUI::ToolTipHtml(tr("Tooltip 1:1 Pixel")));
    m_pPreviewFastButton->setToolTip(GUI::ToolTipHtml(tr("Tooltip Schnell")));
    // Both buttons are checkable and not exclusive, since both may be off: that is mode 0, where
    // the size field counts. The click switches only the button that was pressed, so bringing the
    // other button and the field in line is left to previewSizeClicked.
    for (QPushButton *button : {m_pPreviewOneToOneButton, m_pPreviewFastButton}) {
        button->setCheckable(true);
        button->setFixedSize(optionsBySize(120, 150), optionsBySize(18, 26));
        previewRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, &HDROptionsWindow::previewSizeClicked);
    }
    previewRow->addSpacing(30);
    optionsLabel(preview, previewRow, QString(), 0);
    m_pPreviewSizeField = MakeDoubleField(preview, 150, 2, 0.3, 8.3, 0.1);
    m_pPreviewSizeField->setObjectName(QStringLiteral("options_previewsize"));
    m_pPreviewSizeField->setSuffix(QStringLiteral(" ") + tr("Megapixel"));
    m_pPreviewSizeField->setToolTip(GUI::ToolTipHtml(tr("Tooltip HDR Preview Size")));
    previewRow->addWidget(m_pPreviewSizeField);
    connect(m_pPreviewSizeField, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_pOptions->Values().previewSize.SetValue(value);
        Changed(sender());
    });
    // One show for three controls, registered under the size field. Setting the two buttons here
    // has no side effect because they are connected to clicked, which setChecked does not raise.
    // In mode 1 or 2 the field is disabled but keeps its number: with mode 2 the fast button is
    // down and the field still shows, say, 1.00 in grey.
    AddShow(m_pPreviewSizeField, [this] {
        const OptionValues &shown = m_pOptions->Values();
        m_pPreviewSizeField->setValue(shown.previewSize.value);
        m_pPreviewOneToOneButton->setChecked(shown.previewMode == 1);
        m_pPreviewFastButton->setChecked(shown.previewMode == 2);
        m_pPreviewSizeField->setEnabled(shown.previewMode != 1 && shown.previewMode != 2);
    });
}

// ---- "Export"

void HDROptionsWindow::BuildExportPage(QWidget *page)
{
    QGroupBox *group = AddGroup(page, QT_TR_NOOP("Externe Programme"));
    auto *outer = optionsRow(static_cast<QBoxLayout *>(group->layout()));
    auto *column = new QVBoxLayout();
    outer->addLayout(column);
    outer->addSpacing(25);

    auto *formatRow = optionsRow(column);
    optionsLabel(group, formatRow, tr("Exportformat:"), optionsBySize(164, 214));
    m_pSaveFormatComboBox = MakeCombo(page, optionsBySize(130, 180), {});
    m_pSaveFormatComboBox->setObjectName(QStringLiteral("options_saveformat"));
    // The order is the model's saveFormat: 0 ".tif", 1 ".jpg", 2 ".tiff". Adding the first entry
    // selects index 0; as the handler is connected further down, the model keeps its default of 2.
    m_pSaveFormatComboBox->addItem(tr("TIF 8-Bit (*.tif)"), QStringLiteral(".tif"));
    m_pSaveFormatComboBox->addItem(tr("Jpeg 8-Bit (*.jpg)"), QStringLiteral(".jpg"));
    m_pSaveFormatComboBox->addItem(tr("TIFF 16-Bit (*.tiff)"), QStringLiteral(".tiff"));
    m_pSaveFormatComboBox->setToolTip(GUI::ToolTipHtml(tr("tooltip Exportformat")));
    formatRow->addWidget(m_pSaveFormatComboBox);
    formatRow->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pUseOriginalPathCheckBox =
        MakeCheckBox(group, tr("Exportdateien im Originalpfad speichern"), tr("Tooltip im Originalpfad speichern"));
    m_pUseOriginalPathCheckBox->setObjectName(QStringLiteral("options_useoriginalpath"));
    formatRow->addWidget(m_pUseOriginalPathCheckBox);
    connect(m_pSaveFormatComboBox, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_pOptions->Values().saveFormat = entry;
        Changed(sender());
    });
    AddShow(m_pSaveFormatComboBox, [this] { m_pSaveFormatComboBox->setCurrentIndex(m_pOptions->Values().saveFormat); });
    connect(m_pUseOriginalPathCheckBox, &QCheckBox::clicked, this, [this] {
        m_pOptions->Values().useOriginalPath = m_pUseOriginalPathCheckBox->isChecked();
        Changed(sender());
    });
    AddShow(m_pUseOriginalPathCheckBox,
            [this] { m_pUseOriginalPathCheckBox->setChecked(m_pOptions->Values().useOriginalPath); });

    column->addSpacing(10);
    auto *affixRow = optionsRow(column);
    // m_pPrefixRow collects the five widgets of this row from left to right. Places 1, 3 and 4 are
    // filled below, when the edits and the example exist.
    m_pPrefixRow[0] = optionsLabel(group, affixRow, tr("Datei-Prefix:"), optionsBySize(70, 110));
    m_pPrefixEdit = MakeLineEdit(group, optionsBySize(110, 150), optionsBySize(24, 32));
    m_pPrefixEdit->setObjectName(QStringLiteral("options_exportprefix"));
    m_pPrefixEdit->setToolTip(GUI::ToolTipHtml(tr("Prefix eingeben")));
    // Set before textChanged is connected, so this text does not get into the model. The show
    // replaces it with the model's prefix, which is empty by default.
    m_pPrefixEdit->setText(QStringLiteral("Export"));
    affixRow->addWidget(m_pPrefixEdit);
    affixRow->addSpacing(20);
    m_pPrefixRow[2] = optionsLabel(group, affixRow, tr("Datei-Suffix:"), optionsBySize(70, 110));
    m_pSuffixEdit = MakeLineEdit(group, optionsBySize(110, 150), optionsBySize(24, 32));
    m_pSuffixEdit->setObjectName(QStringLiteral("options_exportsuffix"));
    m_pSuffixEdit->setToolTip(GUI::ToolTipHtml(tr("Suffix eingeben")));
    affixRow->addWidget(m_pSuffixEdit);
    affixRow->addSpacing(20);
    // At least as wide as the row was laid out for, wider when the example needs it.
    m_pExampleLabel = optionsLabel(group, affixRow, QString(), 0);
    m_pExampleLabel->setMinimumWidth(210);
    m_pExampleLabel->setObjectName(QStringLiteral("options_example"));
    m_pExampleLabel->setToolTip(GUI::ToolTipHtml(tr("Suffix Extend on FileExist")));
    m_pPrefixRow[1] = m_pPrefixEdit;
    m_pPrefixRow[3] = m_pSuffixEdit;
    m_pPrefixRow[4] = m_pExampleLabel;
    connect(m_pPrefixEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_pOptions->Values().exportPrefix = text;
        Changed(sender());
    });
    connect(m_pSuffixEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_pOptions->Values().exportSuffix = text;
        Changed(sender());
    });
    AddShow(m_pPrefixEdit, [this] { m_pPrefixEdit->setText(m_pOptions->Values().exportPrefix); });
    AddShow(m_pSuffixEdit, [this] { m_pSuffixEdit->setText(m_pOptions->Values().exportSuffix); });

    column->addSpacing(10);
    // The slot number indexes the window's arrays as well as editorNames and editorPaths in the
    // model, so kSlots must not exceed the model's kSlotCount of 12.
    for (int slot = 0; slot < kSlots; ++slot) {
        auto *row = new QHBoxLayout();
        row->setSpacing(10);
        row->setContentsMargins(0, 0, 0, 0);
        column->addLayout(row);

        auto *choice = new QCheckBox(m_pOptions->Values().editorNames[slot], group);
        choice->setObjectName(QStringLiteral("options_slot_%1").arg(slot));
        choice->setFixedWidth(optionsBySize(160, 240));
        row->addWidget(choice);
        // The twelve boxes act as one choice but are not in a button group: a click by itself
        // switches only the box that was hit. That a single one is checked comes from
        // selectedSlot, which the shows below compare with their own slot.
        connect(choice, &QCheckBox::clicked, this, &HDROptionsWindow::selectExternalCheckboxClicked);

        // The slots that send back to a host program keep their names.
        const bool hostSlot = slot >= 1 && slot <= 3;
        // Slots 1, 2 and 3 get a disabled button with its own icon and tool tip; slot 0 and slots
        // 4 to 11 can be renamed.
        auto *rename = new GUI::CPushButton(group);
        rename->setObjectName(QStringLiteral("options_rename_%1").arg(slot));
        rename->setIcon(QIcon::fromTheme(hostSlot ? QStringLiteral("RenameExternalEditorNo")
                                                  : QStringLiteral("RenameExternalEditor")));
        rename->setFixedSize(optionsBySize(24, 32), optionsBySize(24, 32));
        rename->setEnabled(!hostSlot);
        rename->setToolTip(GUI::ToolTipHtml(hostSlot ? tr("tooltip Externe Anwendung kann nicht umbenannt werden")
                                                     : tr("tooltip Externe Anwendung umbenennen")));
        row->addWidget(rename, 0, Qt::AlignLeft | Qt::AlignVCenter);
        connect(rename, &QPushButton::clicked, this, &HDROptionsWindow::selectRenameExternalClicked);

        GUI::CLineEdit *path = MakeLineEdit(group, optionsBySize(376, 466), optionsBySize(24, 32));
        path->setObjectName(QStringLiteral("options_slot_path_%1").arg(slot));
        if (slot == 0)
            path->setToolTip(GUI::ToolTipHtml(tr("EXTERNAL_EDITOR")));
        row->addWidget(path);
        // The text is stored as typed, also when it is half finished or names no program.
        // SetEditorPath, which refuses this program itself, is not involved here; the model clears
        // such a slot when the options are applied.
        connect(path, &QLineEdit::textChanged, this, [this, slot](const QString &text) {
            m_pOptions->Values().editorPaths[slot] = text;
            Changed(sender());
        });

        auto *browse = new QPushButton(QStringLiteral("..."), group);
        browse->setObjectName(QStringLiteral("options_slot_button_%1").arg(slot));
        browse->setFixedSize(64, optionsBySize(24, 32));
        browse->setToolTip(GUI::ToolTipHtml(tr("Programm auswählen")));
        row->addWidget(browse, 0, Qt::AlignRight | Qt::AlignVCenter);
        connect(browse, &QPushButton::clicked, this, &HDROptionsWindow::selectExternalClicked);

        // The handlers for choosing, renaming and browsing are shared by the slots, so these
        // arrays are how a control is traced back to its slot number.
        m_pSlotChoices[slot] = choice;
        m_pRenameButtons[slot] = rename;
        m_pSlotPathEdits[slot] = path;
        m_pSlotButtons[slot] = browse;
        // The name is shown again together with the check mark because renaming a slot changes it
        // in the model. With selectedSlot at 3 only the box of slot 3 ends up checked; an index
        // outside 0 to 11 would leave them all off.
        AddShow(choice, [this, choice, slot] {
            const OptionValues &shown = m_pOptions->Values();
            choice->setText(shown.editorNames[slot]);
            choice->setChecked(shown.selectedSlot == slot);
        });
        AddShow(path, [this, path, slot] { path->setText(m_pOptions->Values().editorPaths[slot]); });
    }
}

// ---- "Berechnung"

void HDROptionsWindow::BuildCalculationPage(QWidget *page)
{
    QGroupBox *quality = AddGroup(page, QT_TR_NOOP("Qualität"));
    auto *outer = optionsRow(static_cast<QBoxLayout *>(quality->layout()));
    auto *column = new QVBoxLayout();
    outer->addLayout(column);
    outer->addSpacing(56);
    column->addWidget(new QLabel(tr("Warnung CalcOptions"), quality), 0, Qt::AlignLeft);
    auto *gap = new QLabel(QStringLiteral(" "), quality);
    gap->setFixedSize(10, 6);
    column->addWidget(gap);
    auto *row = optionsRow(column, false);
    auto *sliders = new QVBoxLayout();
    row->addLayout(sliders);
    const QString grey = QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf");
    // Range 1 to 200 and reset value 100 repeat the model's quality entry; the shape slider below
    // does the same with 1 to 100 and 50. The minimum is 1 in both, so 0 percent cannot be chosen.
    m_pQualitySlider =
        MakeSlider(quality, tr("Berechnungsqualität"), tr("-"), tr("+"), QStringLiteral("%"), 1, 200, 5, grey, 100);
    m_pQualitySlider->setObjectName(QStringLiteral("m_pQualitySlider"));
    m_pQualitySlider->setToolTip(GUI::ToolTipHtml(tr("m_pQualitySlider")));
    m_pSuperquadricSlider =
        MakeSlider(quality, tr("Superquadrik"), tr("-"), tr("+"), QStringLiteral("%"), 1, 100, 5, grey, 50);
    m_pSuperquadricSlider->setObjectName(QStringLiteral("m_pSuperquadricSlider"));
    m_pSuperquadricSlider->setToolTip(GUI::ToolTipHtml(tr("m_pSuperquadricSlider")));
    sliders->addWidget(m_pQualitySlider);
    sliders->addWidget(m_pSuperquadricSlider);
    // The value is stored before qualityChanged() runs, so that whatever it works out from the
    // model already has the new setting. The shape slider follows the same order, and so does the
    // exposure curve with optimizeChanged().
    connect(m_pQualitySlider, &HDRSlider::valueUpdated, this, [this] {
        m_pOptions->Values().quality.SetValue(m_pQualitySlider->GetValue());
        qualityChanged();
    });
    connect(m_pSuperquadricSlider, &HDRSlider::valueUpdated, this, [this] {
        m_pOptions->Values().kernelShape.SetValue(m_pSuperquadricSlider->GetValue());
        qualityChanged();
    });
    AddShow(m_pQualitySlider, [this] { m_pQualitySlider->SetValueQuiet(m_pOptions->Values().quality.value); });
    AddShow(m_pSuperquadricSlider,
            [this] { m_pSuperquadricSlider->SetValueQuiet(m_pOptions->Values().kernelShape.value); });
    row->addSpacing(10);
    m_pQualityLabel = optionsPictureLabel(quality, 101, 101, tr("m_pQualityLabel"));
    m_pQualityLabel->setObjectName(QStringLiteral("m_pQualityLabel"));
    row->addWidget(m_pQualityLabel);
    row->addSpacing(10);
    auto *rates = new QVBoxLayout();
    rates->setSpacing(1);
    row->addLayout(rates);
    auto *rateTitle = new QLabel(tr("Abtastrate"), quality);
    rateTitle->setFixedSize(160, 18);
    rates->addWidget(rateTitle, 0, Qt::AlignTop);
    // The position is the index into COptionsModel::kSampleRates: "niedrig" is 0.45, "normal"
    // 0.65, and so on up to 3.9. The model's default index 1 is therefore "normal". kRates must
    // not exceed the six rates there.
    static const char *const kRateNames[kRates] = {QT_TR_NOOP("niedrig"), QT_TR_NOOP("normal"),
                                                   QT_TR_NOOP("hoch"),    QT_TR_NOOP("ultra"),
                                                   QT_TR_NOOP("extrem"),  QT_TR_NOOP("ultimativ")};
    for (int rate = 0; rate < kRates; ++rate) {
        auto *button = new QPushButton(tr(kRateNames[rate]), quality);
        button->setObjectName(QStringLiteral("options_rate_%1").arg(rate));
        button->setCheckable(true);
        button->setFixedSize(160, 18);
        button->setToolTip(GUI::ToolTipHtml(tr("Tooltip Abtastrate low")));
        rates->addWidget(button, 0, Qt::AlignLeft);
        if (rate >= 4) { // the two highest rates are kept but never offered
            button->setFlat(true);
            button->setVisible(false);
        }
        connect(button, &QPushButton::clicked, this, &HDROptionsWindow::sampleRateClicked);
        m_pRateButtons[rate] = button;
        // Each button checks itself against the stored index, so at most one is down. With -1, no
        // rate chosen, none is; with a stored 4 or 5 the checked button is a hidden one and the
        // four visible ones all look released.
        AddShow(button, [this, button, rate] { button->setChecked(m_pOptions->Values().sampleRateIndex == rate); });
    }

    QGroupBox *hdr = AddGroup(page, QT_TR_NOOP("HDR Optionen"), true);
    auto *blurRow = optionsRow(static_cast<QBoxLayout *>(hdr->layout()));
    optionsLabel(hdr, blurRow, tr("Glättungsmodus"), 160);
    GUI::CComboBox *blurMode = MakeCombo(page, 150, {});
    blurMode->setObjectName(QStringLiteral("m_pBlurModeComboBox"));
    static const char *const kBlurModes[4] = {QT_TR_NOOP("Linear"), QT_TR_NOOP("Bilinear"), QT_TR_NOOP("Trilinear"),
                                              QT_TR_NOOP("Quadlinear")};
    // The item data repeats the index, and the handler stores the index. The model starts at 1,
    // "Bilinear", and does not write this value to the file.
    for (int mode = 0; mode < 4; ++mode)
        blurMode->addItem(tr(kBlurModes[mode]), mode);
    blurMode->setToolTip(GUI::ToolTipHtml(tr("m_pBlurModeComboBox")));
    blurRow->addWidget(blurMode);
    connect(blurMode, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_pOptions->Values().blurMode = entry;
        Changed(sender());
    });
    AddShow(blurMode, [this, blurMode] { blurMode->setCurrentIndex(m_pOptions->Values().blurMode); });
    auto *hdrLayout = static_cast<QBoxLayout *>(hdr->layout());
    hdrLayout->addSpacing(5);
    auto *line = new QWidget(hdr);
    line->setFixedHeight(1);
    line->setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral("border: 1px solid #STYLE_BORDERCOLOR+3;")));
    hdrLayout->addWidget(line);
    hdrLayout->addSpacing(5);
    auto *optimizeRow = optionsRow(hdrLayout, false);
    m_pOptimizeSlider =
        MakeSlider(hdr, tr("Belichtungskurve"), QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("%"), -100,
                   100, 5, QStringLiteral("stop:0 #0f0f0f, stop:1 #efefef"), 0);
    m_pOptimizeSlider->setObjectName(QStringLiteral("m_pOptimizeSlider"));
    m_pOptimizeSlider->setToolTip(GUI::ToolTipHtml(tr("m_pOptimizeSlider")));
    optimizeRow->addWidget(m_pOptimizeSlider);
    optimizeRow->addSpacing(10);
    m_pOptimizeLabel = optionsPictureLabel(hdr, 101, 51, tr("m_pOptimizeLabel"));
    optimizeRow->addWidget(m_pOptimizeLabel);
    connect(m_pOptimizeSlider, &HDRSlider::valueUpdated, this, [this] {
        m_pOptions->Values().exposureCurve.SetValue(m_pOptimizeSlider->GetValue());
        optimizeChanged();
    });
    AddShow(m_pOptimizeSlider, [this] { m_pOptimizeSlider->SetValueQuiet(m_pOptions->Values().exposureCurve.value); });

    QGroupBox *toneMapping = AddGroup(page, QT_TR_NOOP("Tonemapping Optionen"), true);
    // The group is hidden, yet its slider is connected like the others. TM3dChanged belongs to the
    // values that reach the engine at once and not at the next apply.
    m_pTM3dRSlider = MakeSlider(toneMapping, tr("Iterationen"), tr("keine"), tr("maximal"), QStringLiteral(" "), 0, 20,
                                1, QStringLiteral("stop:0 #1f1f1f, stop:1 #dfdfdf"), 0);
    m_pTM3dRSlider->setToolTip(GUI::ToolTipHtml(tr("Tooltip Options m_pTM3dRSlider")));
    toneMapping->layout()->addWidget(m_pTM3dRSlider);
    connect(m_pTM3dRSlider, &HDRSlider::valueUpdated, this, &HDROptionsWindow::TM3dChanged);
    AddShow(m_pTM3dRSlider, [this] { m_pTM3dRSlider->SetValueQuiet(m_pOptions->Values().tm3d.value); });

    QGroupBox *luminance = AddGroup(page, QT_TR_NOOP("Luminanzkonvertierung"));
    auto *presetRow = optionsRow(static_cast<QBoxLayout *>(luminance->layout()));
    optionsLabel(luminance, presetRow, tr("Voreinstellungen"), 160);
    m_pLuminancePresetsComboBox = MakeCombo(page, 150, {});
    m_pLuminancePresetsComboBox->setObjectName(QStringLiteral("m_pLuminancePresetsComboBox"));
    // The order has to match COptionsModel::kLuminancePresetNumbers, which supplies the item data.
    // Entry and engine number are not the same thing: SDTV is entry 2 with number 3, HDTV is entry
    // 3 with number 2. The model's luminancePreset holds the entry, not the number.
    static const char *const kPresetNames[4] = {QT_TR_NOOP("Benutzer"), QT_TR_NOOP("Linear"), QT_TR_NOOP("SDTV"),
                                                QT_TR_NOOP("HDTV")};
    for (int entry = 0; entry < 4; ++entry)
        m_pLuminancePresetsComboBox->addItem(tr(kPresetNames[entry]), COptionsModel::kLuminancePresetNumbers[entry]);
    m_pLuminancePresetsComboBox->setToolTip(GUI::ToolTipHtml(tr("m_pLuminancePresetsComboBox")));
    presetRow->addWidget(m_pLuminancePresetsComboBox);
    connect(m_pLuminancePresetsComboBox, &QComboBox::currentIndexChanged, this,
            &HDROptionsWindow::luminancePresetSelected);
    AddShow(m_pLuminancePresetsComboBox,
            [this] { m_pLuminancePresetsComboBox->setCurrentIndex(m_pOptions->Values().luminancePreset); });

    auto *weightRow = optionsRow(static_cast<QBoxLayout *>(luminance->layout()));
    auto *weightColumn = new QVBoxLayout();
    weightRow->addLayout(weightColumn);
    static const char *const kChannelNames[3] = {QT_TR_NOOP("Rot"), QT_TR_NOOP("Grün"), QT_TR_NOOP("Blau")};
    // These texts are used twice, as object names and as the keys under which the tool tips are
    // translated. Changing one changes both.
    static const char *const kChannelObjects[3] = {QT_TR_NOOP("m_pLuminanceRSlider"), QT_TR_NOOP("m_pLuminanceGSlider"),
                                                   QT_TR_NOOP("m_pLuminanceBSlider")};
    static const char *const kChannelGrooves[3] = {"stop:0 #080000, stop:1 #f80000", "stop:0 #000800, stop:1 #00f800",
                                                   "stop:0 #000008, stop:1 #0000f8"};
    // The channels run in the order of COptionsModel::LuminanceChannel: red, green, blue. The
    // reset value is 50 for each slider, although the model starts them at 33, an even split.
    for (int channel = 0; channel < 3; ++channel) {
        HDRSlider *slider = MakeSlider(luminance, tr(kChannelNames[channel]), QString(), QString(), QStringLiteral("%"),
                                       0, 100, 5, QString::fromLatin1(kChannelGrooves[channel]), 50);
        slider->setObjectName(QString::fromLatin1(kChannelObjects[channel]));
        slider->setToolTip(GUI::ToolTipHtml(tr(kChannelObjects[channel])));
        weightColumn->addWidget(slider);
        // The sliders share one handler because moving one weight changes the other two. It has to
        // know which slider was moved, which m_pLuminanceSliders tells it by channel.
        connect(slider, &HDRSlider::valueUpdated, this, &HDROptionsWindow::luminanceSliderUpdated);
        // The quiet setter matters here. If showing a value counted as a move, the first slider
        // would start the balancing while the other two still had their old positions, and the
        // weights just read from the model would be changed.
        AddShow(slider,
                [this, slider, channel] { slider->SetValueQuiet(m_pOptions->Values().luminance[channel].value); });
        m_pLuminanceSliders[channel] = slider;
    }
    weightRow->addSpacing(10);
    m_pLuminanceColorLabel = optionsPictureLabel(luminance, 101, 101, tr("m_pLuminanceColorLabel"));
    weightRow->addWidget(m_pLuminanceColorLabel);
    weightRow->addSpacing(10);
    auto *arrow = new QLabel(luminance);
    arrow->setPixmap(QIcon::fromTheme(QStringLiteral("PfeilRechts")).pixmap(16, 16));
    arrow->setFixedSize(34, 101);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setScaledContents(false);
    weightRow->addWidget(arrow);
    weightRow->addSpacing(10);
    m_pLuminanceGrayLabel = optionsPictureLabel(luminance, 101, 101, tr("m_pLuminanceGrayLabel"));
    m_pLuminanceGrayLabel->setObjectName(QStringLiteral("m_pLuminanceGrayLabel"));
    weightRow->addWidget(m_pLuminanceGrayLabel);

    QGroupBox *masks = AddGroup(page, QT_TR_NOOP("Bereichsschutz und Masken"), true);
    masks->setFixedWidth(optionsBySize(689, 877));
    auto *maskRow = optionsRow(static_cast<QBoxLayout *>(masks->layout()));
    optionsLabel(masks, maskRow, tr("Modus:"), 120);
    GUI::CComboBox *maskMode = MakeCombo(page, 300, {tr("MaskMode: Normal"), tr("MaskMode: VR")});
    maskMode->setToolTip(GUI::ToolTipHtml(tr("Tooltip m_pVRMaskComboBox")));
    maskRow->addWidget(maskMode);
    connect(maskMode, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_pOptions->Values().vrMaskMode = entry;
        Changed(sender());
    });
    AddShow(maskMode, [this, maskMode] { maskMode->setCurrentIndex(m_pOptions->Values().vrMaskMode); });
}

// ---- "Speicherformate"

void HDROptionsWindow::BuildFormatsPage(QWidget *page)
{
    // Ties a check box to a flag of the values in both directions, given as a pointer to member.
    // The inner lambdas copy that pointer and the box, so they go on working after this local
    // helper is gone. Giving it the wrong member compiles without a complaint and lets two boxes
    // share a flag.
    const auto bindFlag = [this](QCheckBox *box, bool OptionValues::*member) {
        connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
            m_pOptions->Values().*member = on;
            Changed(sender());
        });
        AddShow(box, [this, box, member] { box->setChecked(m_pOptions->Values().*member); });
    };
    // The same for a list whose index is the stored value. It suits only int members; the quality
    // slider below is connected by hand because its value sits in an OptionSlider and is set
    // through SetValue.
    const auto bindChoice = [this](GUI::CComboBox *combo, int OptionValues::*member) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, member](int entry) {
            m_pOptions->Values().*member = entry;
            Changed(sender());
        });
        AddShow(combo, [this, combo, member] { combo->setCurrentIndex(m_pOptions->Values().*member); });
    };

    QGroupBox *jpeg = AddGroup(page, QT_TR_NOOP("Jpeg"));
    // The groups of this page and of the automatics page use this fixed width, not the one
    // measured from the folder group. It is repeated at each group, so a change has to be made in
    // every place.
    jpeg->setFixedWidth(optionsBySize(689, 877));
    auto *jpegRow = optionsRow(static_cast<QBoxLayout *>(jpeg->layout()));
    HDRSlider *jpegQuality = MakeSlider(jpeg, tr("Qualität"), tr("kleine Datei"), tr("hoch"), QStringLiteral("%"), 10,
                                        100, 1, QStringLiteral("stop:0 #bf3f3f, stop:1 #3fbf3f"), 95);
    jpegQuality->setObjectName(QStringLiteral("m_pFFjpgQualitySlider"));
    jpegQuality->setToolTip(GUI::ToolTipHtml(tr("Tooltip jpg qualität")));
    jpegRow->addWidget(jpegQuality);
    connect(jpegQuality, &HDRSlider::valueUpdated, this, [this, jpegQuality] {
        m_pOptions->Values().jpgQuality.SetValue(jpegQuality->GetValue());
        Changed(sender());
    });
    AddShow(jpegQuality, [this, jpegQuality] { jpegQuality->SetValueQuiet(m_pOptions->Values().jpgQuality.value); });
    optionsStretch(jpegRow);
    QCheckBox *optimize = MakeCheckBox(jpeg, tr("Optimiertes Jpeg"), tr("Tooltip Jpeg optimize"));
    optimize->setObjectName(QStringLiteral("m_pFFjpgOptimizeCheckBox"));
    jpegRow->addWidget(optimize);
    bindFlag(optimize, &OptionValues::jpgOptimize);
    optionsStretch(jpegRow);
    QCheckBox *progressive = MakeCheckBox(jpeg, tr("Progressive Jpeg speichern"), tr("Tooltip Jpeg progressive"));
    progressive->setObjectName(QStringLiteral("m_pFFjpgProgressiveCheckBox"));
    jpegRow->addWidget(progressive);
    bindFlag(progressive, &OptionValues::jpgProgressive);
    optionsStretch(jpegRow);

    QGroupBox *tiff = AddGroup(page, QT_TR_NOOP("Tiff"));
    tiff->setFixedWidth(optionsBySize(689, 877));
    auto *tiffRow = optionsRow(static_cast<QBoxLayout *>(tiff->layout()));
    optionsLabel(tiff, tiffRow, tr("Kompression"), 120);
    // The order gives the numbers of tifCompression: 0 none, 1 PackBits, 2 Deflate, 3 LZW. They
    // are stored as indices, so an entry must not be moved.
    GUI::CComboBox *tiffCompression =
        MakeCombo(page, 200, {tr("nicht komprimiert"), tr("Packbits"), tr("Deflate"), tr("LZW")});
    tiffCompression->setObjectName(QStringLiteral("m_pFFtifCompressionComboBox"));
    tiffCompression->setToolTip(GUI::ToolTipHtml(tr("Tooltip Fileformat Tif Compression Type")));
    tiffRow->addWidget(tiffCompression);
    bindChoice(tiffCompression, &OptionValues::tifCompression);

    QGroupBox *png = AddGroup(page, QT_TR_NOOP("Png"));
    png->setFixedWidth(optionsBySize(689, 877));
    auto *pngRow = optionsRow(static_cast<QBoxLayout *>(png->layout()));
    optionsLabel(png, pngRow, tr("Kompression"), 120);
    // pngCompression counts in this order, from 0 for none to 3 for maximal; the default 2 is the
    // normal level.
    GUI::CComboBox *pngCompression = MakeCombo(
        page, 200,
        {tr("nicht komprimiert"), tr("png compress schnell"), tr("png compress normal"), tr("png compress maximal")});
    pngCompression->setObjectName(QStringLiteral("m_pFFpngCompressionComboBox"));
    pngCompression->setToolTip(GUI::ToolTipHtml(tr("Tooltip Fileformat Png Compression Type")));
    pngRow->addWidget(pngCompression);
    bindChoice(pngCompression, &OptionValues::pngCompression);
    optionsStretch(pngRow);
    QCheckBox *interlace = MakeCheckBox(png, tr("Interlaced"), tr("Tooltip png interlace"));
    interlace->setObjectName(QStringLiteral("m_pFFpngInterlaceCheckBox"));
    pngRow->addWidget(interlace);
    bindFlag(interlace, &OptionValues::pngInterlace);
    optionsStretch(pngRow);
}

// ---- "Automatiken"

void HDROptionsWindow::BuildAutomaticsPage(QWidget *page)
{
    // One check box of the page. The first text becomes its object name, the next two are marked
    // source texts translated when the box is made, and the pointer to member says which flag it
    // shows and sets. A hidden box is created and connected like the rest.
    struct SOptionsAutoBox {
        const char *member;
        const char *text;
        const char *toolTip;
        bool OptionValues::*value;
        bool hidden;
    };
    // A group box with its check boxes. A hidden group takes all its boxes with it, whatever their
    // own flags say; spaced widens the distance between the rows to 12 pixels.
    struct SOptionsAutoGroup {
        const char *title;
        bool hidden;
        bool spaced;
        std::vector<SOptionsAutoBox> boxes;
    };
    // The page appears in the order of this table. An additional box needs a row here and a bool
    // in OptionValues, and it gets its handler and its show in the loop below; storing it in the
    // file and resetting it are not done here. The texts need QT_TR_NOOP, because the tr() calls
    // in the loop see only variables, from which the translation tools cannot collect a text.
    const std::vector<SOptionsAutoGroup> groups = {
        {QT_TR_NOOP("Post-Processing Automatik Groupbox"),
         false,
         true,
         {{"m_pResetPPOptimizerCheckBox", QT_TR_NOOP("Optimierungs-Assistent aktivieren bei Programmstart"),
           QT_TR_NOOP("tooltip Optimierungs-Assistent aktivieren bei Programmstart"), &OptionValues::resetPPOptimizer,
           false},
          {"m_pResetGrainEngineCheckBox", QT_TR_NOOP("Körnungs-Engine auf Standardwerte zurücksetzen"),
           QT_TR_NOOP("tooltip Körnungs-Engine zurücksetzen"), &OptionValues::resetGrainEngine, false},
          {"m_pResetVirtualDetailCheckBox", QT_TR_NOOP("VirtualDetail auf Standardwerte zurücksetzen"),
           QT_TR_NOOP("tooltip VirtualDetail zurücksetzen"), &OptionValues::resetVirtualDetail, false}}},
        {QT_TR_NOOP("Sicherheitsabfragen"),
         false,
         true,
         {{"m_pAutoSafeBoxCheckBox", QT_TR_NOOP("Sicherheitsabfragen immer anzeigen"),
           QT_TR_NOOP("Tooltip Sicherheitsabfragen CheckBox"), &OptionValues::autoSafeBox, false},
          {"m_pAutoInfoBoxCheckBox", QT_TR_NOOP("Informationsdialoge immer anzeigen"),
           QT_TR_NOOP("Tooltip Informationsdialoge CheckBox"), &OptionValues::autoInfoBox, false}}},
        {QT_TR_NOOP("automatische Undo-Punkte"),
         false,
         true,
         {{"m_pAutoUndoRAWCheckBox", QT_TR_NOOP("automatischen Undo-Punkt vor der RAW-Entwicklung"),
           QT_TR_NOOP("Tooltip AutoUndoRAW CheckBox"), &OptionValues::autoUndoRAW, true},
          {"m_pAutoUndoHDRpaintCheckBox", QT_TR_NOOP("automatischen Undo-Punkt vor dem HDR-Painter"),
           QT_TR_NOOP("Tooltip AutoUndoHDRpaint CheckBox"), &OptionValues::autoUndoHDRpaint, true},
          {"m_pAutoUndoStencilCheckBox", QT_TR_NOOP("automatischen Undo-Punkt vor der Sensorfehlerkorrektur"),
           QT_TR_NOOP("Tooltip AutoUndoStencil CheckBox"), &OptionValues::autoUndoStencil, false},
          {"m_pAutoUndoSelectivePaintCheckBox", QT_TR_NOOP("automatischen Undo-Punkt vor dem selektiven Zeichnen"),
           QT_TR_NOOP("Tooltip AutoUndoSelectivePaint CheckBox"), &OptionValues::autoUndoSelectivePaint, false},
          {"m_pAutoUndoColorModuleCheckBox", QT_TR_NOOP("automatischen Undo-Punkt vor dem Farbmodul"),
           QT_TR_NOOP("Tooltip AutoUndoColorModule CheckBox"), &OptionValues::autoUndoColorModule, true}}},
        {QT_TR_NOOP("Bildvorbereitung"),
         false,
         false,
         {{"m_pAutoRawDevOnImportCheckBox", QT_TR_NOOP("Bildvorbereitung bei Import anzeigen"),
           QT_TR_NOOP("Tooltip BildvorbereitungImport CheckBox"), &OptionValues::autoRawDevOnImport, false}}},
        {QT_TR_NOOP("Bildspeicherung"),
         false,
         true,
         {{"m_pAutoSaveImagePreviewModeCheckBox", QT_TR_NOOP("Beim Speichern PreviewMode Frage stellen"),
           QT_TR_NOOP("Tooltip AutoSaveImagePreviewModeCheckBox CheckBox"), &OptionValues::autoSaveImagePreviewMode,
           false},
          {"m_pAutoSaveImageCropWindowCheckBox", QT_TR_NOOP("Beim Speichern CropWindow anzeigen"),
           QT_TR_NOOP("Tooltip AutoSaveImageCropWindowCheckBox CheckBox"), &OptionValues::autoSaveImageCropWindow,
           false}}},
        {QT_TR_NOOP("Bilddatenbrowser / Stapelverarbeitung"),
         false,
         true,
         {{"m_pBatchAutoLoadCheckBox",
           QT_TR_NOOP("den Bilddatenbrowser automatisch mit dem zuletzt genutzten Verzeichnis starten"),
           QT_TR_NOOP("Tooltip BatchAutoLoad CheckBox"), &OptionValues::batchAutoLoad, false},
          {"m_pBatchRecsursiveCheckBox",
           QT_TR_NOOP("im Bilddatenbrowser / Stapelverarbeitung 'Unterordner einbeziehen'' aktivieren"),
           QT_TR_NOOP("Tooltip BatchRecursive CheckBox"), &OptionValues::batchRecursive, false}}},
        {QT_TR_NOOP("Video Einstellungen"),
         true,
         true,
         {{"m_pVideoSettingsResetCheckBox", QT_TR_NOOP("Video-Einstellungen mit neuem Video zurücksetzen"),
           QT_TR_NOOP("Tooltip VideoSettingsReset CheckBox"), &OptionValues::videoSettingsReset, false},
          {"m_pVideoTimelineReducedCheckBox", QT_TR_NOOP("Video Timline reduced"),
           QT_TR_NOOP("Tooltip TimelineReduced CheckBox"), &OptionValues::videoTimelineReduced, false}}},
    };

    // Hidden, and placed above the groups of the table. It is built by hand because its value is
    // the index of a list, 0 for the HDR image and 1 for the tone-mapped one, and the table knows
    // only flags.
    QGroupBox *first = AddGroup(page, QT_TR_NOOP("Primäre Anzeige"), true);
    first->setFixedWidth(optionsBySize(689, 877));
    auto *firstRow = optionsRow(static_cast<QBoxLayout *>(first->layout()));
    optionsLabel(first, firstRow, tr("Erste Bildanzeige:"), 150);
    GUI::CComboBox *firstImage =
        MakeCombo(page, optionsBySize(200, 280), {tr("HDR-Bild"), tr("Tonemapping/Post-Processing")});
    firstImage->setObjectName(QStringLiteral("m_pAutoFirstImageComboBox"));
    firstImage->setToolTip(GUI::ToolTipHtml(tr("Tooltip AutoFirstImage ComboBox")));
    firstRow->addWidget(firstImage);
    connect(firstImage, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_pOptions->Values().autoFirstImage = entry;
        Changed(sender());
    });
    AddShow(firstImage, [this, firstImage] { firstImage->setCurrentIndex(m_pOptions->Values().autoFirstImage); });

    for (const SOptionsAutoGroup &entry : groups) {
        QGroupBox *group = AddGroup(page, entry.title, entry.hidden);
        group->setFixedWidth(optionsBySize(689, 877));
        auto *layout = static_cast<QBoxLayout *>(group->layout());
        if (entry.spaced)
            layout->setSpacing(12);
        for (const SOptionsAutoBox &boxEntry : entry.boxes) {
            QCheckBox *box = MakeCheckBox(group, tr(boxEntry.text), tr(boxEntry.toolTip));
            box->setObjectName(QString::fromLatin1(boxEntry.member));
            // Each box gets a row of its own, which keeps it at the left and makes the spacing set
            // above apply between the boxes.
            optionsRow(layout)->addWidget(box);
            if (boxEntry.hidden)
                box->setVisible(false);
            // Copied out of the table so that the lambdas can hold it by value. The table is a
            // local variable and is gone when this function returns, so a lambda that kept a
            // reference to boxEntry would read freed memory at the first click.
            bool OptionValues::*member = boxEntry.value;
            connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
                m_pOptions->Values().*member = on;
                Changed(sender());
            });
            AddShow(box, [this, box, member] { box->setChecked(m_pOptions->Values().*member); });
            // This one box is needed again outside of the page. It is recognised by the flag it
            // stands for and not by its text or position, so the table can be rearranged freely;
            // taking the row out would leave the pointer without its box.
            if (member == &OptionValues::autoSafeBox)
                m_pAutoSafeBoxCheckBox = box;
        }
    }
}

// ---- Button row

void HDROptionsWindow::BuildButtonRow(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout();
    column->addLayout(row);
    m_pDefaultButton = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("SetDefault")), QString(), this);
    m_pDefaultButton->setObjectName(QStringLiteral("options_defaults"));
    m_pDefaultButton->setFixedSize(optionsBySize(34, 42), optionsBySize(34, 42));
    m_pDefaultButton->setToolTip(GUI::ToolTipHtml(tr("Einstellungen auf Standardwerte zurücksetzen")));
    row->addWidget(m_pDefaultButton, 0, Qt::AlignLeft | Qt::AlignBottom);
    connect(m_pDefaultButton, &QPushButton::clicked, this, &HDROptionsWindow::defaultClicked);

    m_pOkButton = new QPushButton(tr("OK"), this);
    m_pOkButton->setObjectName(QStringLiteral("options_ok"));
    m_pOkButton->setToolTip(GUI::ToolTipHtml(tr("Einstellungen Bestätigen")));
    m_pCancelButton = new QPushButton(tr("Abbrechen"), this);
    m_pCancelButton->setObjectName(QStringLiteral("options_cancel"));
    m_pCancelButton->setToolTip(GUI::ToolTipHtml(tr("Einstellungen Abbrechen")));
    m_pApplyButton = new QPushButton(tr("Übernehmen"), this);
    m_pApplyButton->setObjectName(QStringLiteral("options_apply"));
    m_pApplyButton->setToolTip(GUI::ToolTipHtml(tr("Einstellungen Übernehmen")));
    // The main window's hooks may be absent, for instance when no main window exists. The buttons
    // then keep the standard look and work the same.
    if (g_MainWindowHooks) {
        g_MainWindowHooks->SetRedButtonStyle(m_pCancelButton);
        g_MainWindowHooks->SetGreenButtonStyle(m_pApplyButton);
    }
    for (QPushButton *button : {m_pOkButton, m_pCancelButton, m_pApplyButton}) {
        button->setFixedSize(optionsBySize(76, 126), optionsBySize(34, 42));
        // Switched off so that the focus alone does not turn one of these three into the default
        // button that the Enter key presses. The OK button is given the focus at the end of the
        // constructor.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    connect(m_pOkButton, &QPushButton::clicked, this, &HDROptionsWindow::confirmClicked);
    connect(m_pCancelButton, &QPushButton::clicked, this, &HDROptionsWindow::cancelClicked);
    connect(m_pApplyButton, &QPushButton::clicked, this, &HDROptionsWindow::applyClicked);
}
