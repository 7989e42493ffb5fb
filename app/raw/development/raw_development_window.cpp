/*
 * Builds the RAW development dialog, keeps its controls in step and answers the queries of the RAW
 * import about them. The constructor creates the widgets group by group, hides those not offered,
 * connects them, sets the defaults and at last reads the stored settings over them. A widget's
 * object name doubles as its key in the settings file, so saving and loading find the controls by
 * name. Check states are also mirrored in atomic flags, which IsChecked reads in place of the
 * widgets. Preset list, colour strip and number field share one white balance temperature, and
 * whichever the user touches updates the other two. Closing through done() puts the info text
 * back, saves the settings, updates the operator dock and then announces closed.
 */
#include "raw/development/raw_development_window.h"

#include "hdr/deghost_controls.h"

#include "raw/development/raw_development_settings_file.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/dock_widgets.h"
#include "foundation/hdr_slider.h"
#include "foundation/main_window_hooks.h"
#include "foundation/thread_safe_pixmap.h"
#include "hdr/operator_dock.h"

#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "hdr/align_settings.h"
#include "views/widget_graphics.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <vector>

// Set near the end of the constructor and cleared by the destructor, so it is null until a window
// is nearly complete and again once that window is gone. A later window takes the pointer over,
// and the older one then leaves it alone.
HDRRAWDevelopmentWindow *g_pRAWDevelopmentWindow = nullptr;

namespace
{

constexpr int kRawDevGroupWidth = 450;
// Both ends of the temperature scale serve the strip's drawing, the reading of a click on it and
// the clamping of a picked value. The number field's range, the two end captions and the sample
// text for the field's width repeat 1000 and 16500 as plain numbers, so a new range has to be
// entered there as well.
constexpr float kRawDevKelvinLow = 1000.0f;
constexpr float kRawDevKelvinHigh = 16500.0f;
// Constructor, done() and ResetSettings pass the same name, so that what one window saves is what
// the next one loads.
const QString kRawDevSettingsName = QStringLiteral("rawdev");

// Qt style sheet gradient stops, given to the gradient size slider. The positions must rise from 0
// to 1, and they move closer together towards the right end: the first step is 0.17 wide, the last
// 0.05.
const QString kRawDevGradientStops = QStringLiteral(
    "stop:0 #7f7f7f, stop:0.17 #afafaf, stop:0.32 #7f7f7f, stop:0.44 #cfcfcf, stop:0.55 #7f7f7f, stop:0.65 #efefef, "
    "stop:0.74 #6f6f6f, stop:0.82 #ffffff, stop:0.89 #5f5f5f, stop:0.95 #ffffff, stop:1.00 #3f3f3f");
const QString kRawDevGradientMinimumStops =
    QStringLiteral("stop:0 #0f0f0f, stop:0.33 #2f2f2f, stop:0.66 #7f7f7f, stop:1.00 #efefef");

// A style sheet set on a widget replaces its former one as a whole. This part and the tool tip
// part are therefore appended again at each colour change in SetWhiteBalanceNumberStyle, or the
// arrows would come back.
const QString kRawDevSpinBoxArrows = QStringLiteral(
    "QSpinBox::up-button { width: 0px; height: 0px; } QSpinBox::down-button { width: 0px; height: 0px; }");
// The #STYLE_BACKGROUND tags are no valid Qt colours; the text has to pass through
// GUI::ReplaceStyleTags before it is set. The leading space keeps it apart from the rule it is
// appended to.
const QString kRawDevToolTipStyle =
    QStringLiteral(" QToolTip { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND+3, "
                   "stop: 1 #STYLE_BACKGROUND+2); }");

// One row of the image type table. The key becomes the button's object name and with it the name
// under which a settings entry finds the button; the icon is a theme icon name; the tool tip is a
// translation key, not the text shown.
struct SRawDevTypeButton {
    const char *key;
    const char *icon;
    const char *toolTip;
};
// The position in this table is the image type: GetImageType returns it plus one, so the Portrait
// row at index 3 is type 4. HideUnusedControls also picks buttons by index. BuildTopRow runs over
// the window's button array, so the table needs at least as many rows as that array has places.
const SRawDevTypeButton kRawDevTypeButtons[9] = {
    {"Typ1Button", "ImageType_01_Landschaft",
     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Landschaft")},
    {"Typ2Button", "ImageType_02_Architektur",
     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Architektur")},
    {"Typ3Button", "ImageType_03_Nachtaufnahme",
     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Nachtaufnahme")},
    {"Typ4Button", "ImageType_04_Portrait", QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Portrait")},
    {"Typ5Button", "ImageType_05_Gewoelbe",
     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType alteGewölbe")},
    {"Typ6Button", "ImageType_06_Innenraum",
     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Innenaufnahmen")},
    {"Typ7Button", "ImageType_07_Botanik", QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Botanik")},
    {"Typ8Button", "ImageType_08_Gewaesser",
     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Gewaesser")},
    {"Typ9Button", "ImageType_09_Makroaufnahme",
     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip ImageType Makroaufnahme")},
};

// GetColorspaceIndex hands out the position in this list, with sRGB as 0 and Adobe RGB as 1, the
// default. New entries belong at the end, since inserting or sorting would give the existing
// numbers another meaning. The macro merely marks the texts for translation; tr() looks them up
// when the combo box is filled.
const char *const kRawDevColorspaces[24] = {
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace sRGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Adobe RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace ProPhoto RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Apple RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Best RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Wide Gamut RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Colormatch RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace NTSC RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace PAL/SECAM RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Beta RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Bruce RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace CIE RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Don RGB 4"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace ECI RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Ekta Space PS5"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace SMPTE-C RGB"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace sRGB-D65"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Adobe RGB-D65"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Apple RGB-D65"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace Bruce RGB-D65"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace PAL/SECAM RGB-D65"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace SMPTE-C RGB-D65"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace NTSC RGB-C"),
    QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Colorspace CIE RGB-E"),
};

// A list row's text and its temperature in Kelvin; -1 stands for automatic white balance and is no
// temperature.
struct SRawDevPreset {
    const char *text;
    int kelvin;
};
// "automatisch" must stay first, because the window tells automatic mode by row 0 in several
// places. The other rows may change freely within 1000 to 16500 K; the hidden custom row is added
// behind them when the list is built.
const SRawDevPreset kRawDevWhiteBalancePresets[14] = {
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "automatisch"), -1},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Kerzenschein"), 1500},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Glühbirne 60 Watt"), 2680},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Glühbirne 100 Watt"), 2800},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Glühbirne 200 Watt"), 3000},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Halogenlampe"), 3200},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Leuchtstofflampe"), 4000},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Morgen-/Abendsonne"), 5000},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Vor-/Nachmittagssonne"), 5500},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Mittagssonne"), 5700},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "bedeckter Himmel"), 7000},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Nebel"), 8000},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Blauer Himmel (Schatten)"), 9000},
    {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "nördliches Himmelslicht"), 15000},
};

// A free function has no tr() of its own, so the context is named here. It must match the context
// in the QT_TRANSLATE_NOOP marks at the callers, or the lookup misses and the raw key is shown as
// the tip.
QString rawDevTip(const char *key)
{
    return GUI::ToolTipHtml(QCoreApplication::translate("HDRRAWDevelopmentWindow", key));
}

// A checkable group named after its key in the settings file.
QGroupBox *rawDevGroup(QWidget *parent, const QString &title, const char *key, bool checkable, const char *toolTip)
{
    auto *group = new QGroupBox(title, parent);
    // StoredControl finds the group by this name when settings are saved or loaded. A renamed key
    // therefore no longer matches entries in existing files, and their values are passed over.
    group->setObjectName(QString::fromLatin1(key));
    // A checkable QGroupBox starts out checked, and while it is unchecked Qt disables the controls
    // inside it. Those controls still keep their values, so they can be queried and saved in that
    // state.
    group->setCheckable(checkable);
    group->setFixedWidth(kRawDevGroupWidth);
    group->setToolTip(rawDevTip(toolTip));
    return group;
}

QCheckBox *rawDevCheckBox(QWidget *parent, const QString &text, const char *key, const char *toolTip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(key));
    box->setToolTip(rawDevTip(toolTip));
    return box;
}

} // namespace

// Maps the horizontal position linearly onto the Kelvin scale. On a label 410 pixels wide a press
// at x = 205 gives 1000 + 15500 * 205 / 410 = 8750 K. The result may lie outside the scale during
// a drag; the receiving whiteBalanceSelected clamps it. The lower bound of 1 for the width avoids
// a division by zero.
void HDRWhiteBalanceLabel::mousePressEvent(QMouseEvent *event)
{
    emit valueSelected(kRawDevKelvinLow + (kRawDevKelvinHigh - kRawDevKelvinLow) * float(event->position().x()) /
                                              float(std::max(1, width())));
}

// Dragging counts as a series of presses, so the temperature follows the mouse. Qt keeps sending
// moves to the pressed widget after the pointer leaves it, which is how x can become negative or
// exceed the width. Moves without a button held are ignored.
void HDRWhiteBalanceLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        mousePressEvent(event);
}

// gotFocus goes out after the base class has handled the event. The window answers it by giving
// the field its visible text colour, which "automatisch" had made transparent.
void HDRWhiteBalanceSpinBox::focusInEvent(QFocusEvent *event)
{
    setFocusPolicy(Qt::WheelFocus);
    GUI::CSpinBox::focusInEvent(event);
    emit gotFocus();
}

void HDRWhiteBalanceSpinBox::SetAutomatic(bool automatic)
{
    // The flag has to change before the value is set again, because setValue asks textFromValue
    // for the text and that method reads the flag.
    m_bAutomatic = automatic;
    // Sets the field's text anew from the value, without a signal.
    setValue(value());
}

// In automatic mode the field looks empty although it still holds a number within its range. Code
// that needs to know the mode must not judge by value().
QString HDRWhiteBalanceSpinBox::textFromValue(int value) const
{
    return m_bAutomatic ? QString() : GUI::CSpinBox::textFromValue(value);
}

// Without this the arrow keys and the wheel could step the number that automatic mode keeps out of
// sight. Typing stays possible and is the way from the field itself out of automatic mode.
QAbstractSpinBox::StepEnabled HDRWhiteBalanceSpinBox::stepEnabled() const
{
    return m_bAutomatic ? StepNone : GUI::CSpinBox::stepEnabled();
}

HDRRAWDevelopmentWindow::HDRRAWDevelopmentWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    // Must be set before the Build methods run, since they choose heights and button sizes by it.
    // Screens from 3840 pixels in width get the larger sizes, for example 42 instead of 34 pixels
    // for the bottom buttons.
    m_bLarge = MP_UI_GetScreenWidth() >= 3840;
    setWindowIcon(QIcon::fromTheme(QStringLiteral("rawdevelopment")));
    setWindowTitle(tr("RAW-Entwicklung Velquin"));

    auto *column = new QVBoxLayout();
    MainLayout()->addLayout(column);
    BuildTopRow(column);
    auto *columns = new QHBoxLayout();
    auto *left = new QVBoxLayout();
    auto *right = new QVBoxLayout();
    left->setAlignment(Qt::AlignTop);
    right->setAlignment(Qt::AlignTop);
    left->addWidget(BuildScaleGroup());
    left->addWidget(BuildColorspaceGroup());
    left->addWidget(BuildWhiteBalanceGroup());
    left->addWidget(BuildRAWOptionsGroup());
    right->addWidget(BuildDenoiseGroup());
    right->addWidget(BuildOptimizeGroup());
    right->addWidget(BuildAlignmentGroup());
    right->addWidget(BuildDeGhostGroup());
    columns->addLayout(left);
    columns->addLayout(right);
    column->addLayout(columns);
    BuildBottomRow(column);

    // Both calls need the widgets to exist already. Connecting comes before the defaults, so that
    // the check flags and the handlers follow the values set next. Hiding comes before adjustSize,
    // because layouts leave hidden widgets out of the size they ask for.
    HideUnusedControls();
    ConnectControls();

    defaultClicked();
    // The correction boxes start unchecked without a toggle: the genetic box follows them
    // from the start.
    alignmentAlgorithmSelected();
    adjustSize();
    // Published once the widgets exist and hold their defaults, so code that reaches the window
    // through this pointer finds the controls usable.
    g_pRAWDevelopmentWindow = this;
    // Settings a test or a stand-in registered first keep their place.
    if (!RegisteredRawImportSettings())
        RegisterRawImportSettings(this);
    m_pContinueButton->setFocus();
    CreateInfoArea();
    // Runs last so that stored values win over the defaults set above. A key that the file lacks
    // keeps its default.
    LoadSettings(kRawDevSettingsName);
}

// Each registration is withdrawn only if it still names this window. Another settings provider, or
// a newer window that has taken the global pointer, must not lose its place when this one is
// destroyed.
HDRRAWDevelopmentWindow::~HDRRAWDevelopmentWindow()
{
    if (RegisteredRawImportSettings() == this)
        RegisterRawImportSettings(nullptr);
    if (g_pRAWDevelopmentWindow == this)
        g_pRAWDevelopmentWindow = nullptr;
}

// Creates the image type buttons from the table and keeps them in table order, on which
// GetImageType and HideUnusedControls depend. The buttons are plain checkable ones without a
// button group; imageTypeClicked sees to it that a click leaves at most one checked.
void HDRRAWDevelopmentWindow::BuildTopRow(QVBoxLayout *column)
{
    m_pImageTypeGroupBox = rawDevGroup(this, tr("ImageType"), "m_pImageTypeGroupBox", false,
                                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip Groupbox ImageType"));
    auto *row = new QHBoxLayout(m_pImageTypeGroupBox);
    row->setSpacing(3);
    for (size_t i = 0; i < m_pTypeButtons.size(); ++i) {
        auto *button = new GUI::CPushButton(m_pImageTypeGroupBox);
        button->setObjectName(QString::fromLatin1(kRawDevTypeButtons[i].key));
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(kRawDevTypeButtons[i].icon)));
        button->setCheckable(true);
        button->setFixedSize(44, m_bLarge ? 42 : 34);
        button->setToolTip(rawDevTip(kRawDevTypeButtons[i].toolTip));
        row->addWidget(button);
        m_pTypeButtons[i] = button;
    }
    column->addWidget(m_pImageTypeGroupBox);
}

QWidget *HDRRAWDevelopmentWindow::BuildScaleGroup()
{
    m_pScaleGroupBox = rawDevGroup(this, tr("Skalierung"), "m_pScaleGroupBox", false,
                                   QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Skalierung Groupbox"));
    auto *row = new QHBoxLayout(m_pScaleGroupBox);
    const int height = m_bLarge ? 32 : 24;

    m_pScaleSpinBox = new GUI::CDoubleSpinBox(m_pScaleGroupBox);
    m_pScaleSpinBox->setObjectName(QStringLiteral("m_pScaleSpinBox"));
    m_pScaleSpinBox->setFixedSize(80, height);
    m_pScaleSpinBox->setContextMenuPolicy(Qt::NoContextMenu);
    m_pScaleSpinBox->setSuffix(QStringLiteral(" %"));
    // Values outside 10 to 900 percent are pulled to the nearest end by the spin box, also when
    // they come from a settings file: 5 becomes 10 and 1000 becomes 900.
    m_pScaleSpinBox->setRange(10.0, 900.0);
    m_pScaleSpinBox->setSingleStep(10.0);
    // With no decimals the box rounds what it is given, so the percentage it returns is a whole
    // number even though GetScalePercent yields a double.
    m_pScaleSpinBox->setDecimals(0);
    m_pScaleSpinBox->setAccelerated(true);
    m_pScaleSpinBox->setToolTip(rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Skalierung Spinbox")));
    row->addWidget(m_pScaleSpinBox);

    m_pScaleComboBox = new GUI::CComboBox(m_pScaleGroupBox);
    m_pScaleComboBox->setObjectName(QStringLiteral("m_pScaleComboBox"));
    m_pScaleComboBox->setFixedSize(325, height);
    m_pScaleComboBox->setMaxVisibleItems(6);
    // The position in this list is what GetScaleMethod returns, and defaultClicked selects entry
    // 4, "O-Spline". A changed order would have to be followed there and by whoever reads the
    // index. The names are shown as they stand, without translation.
    for (const char *method : {"1st order BSpline", "bilinear", "cubic bspline", "cubic", "O-Spline", "sinc filter"})
        m_pScaleComboBox->addItem(QString::fromLatin1(method));
    m_pScaleComboBox->setToolTip(rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Skalierung Methode")));
    row->addWidget(m_pScaleComboBox);
    return m_pScaleGroupBox;
}

QWidget *HDRRAWDevelopmentWindow::BuildColorspaceGroup()
{
    m_pColorspaceGroupBox = rawDevGroup(this, tr("Farbraum"), "m_pColorspaceGroupBox", true,
                                        QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Farbraum Groupbox"));
    auto *layout = new QVBoxLayout(m_pColorspaceGroupBox);
    m_pColorspaceComboBox = new GUI::CComboBox(m_pColorspaceGroupBox);
    m_pColorspaceComboBox->setObjectName(QStringLiteral("m_pColorspaceComboBox"));
    m_pColorspaceComboBox->setFixedWidth(430);
    if (m_bLarge)
        m_pColorspaceComboBox->setFixedHeight(32);
    // As many lines as the table has colour spaces, so the open list needs no scrolling.
    m_pColorspaceComboBox->setMaxVisibleItems(24);
    for (const char *space : kRawDevColorspaces)
        m_pColorspaceComboBox->addItem(tr(space));
    m_pColorspaceComboBox->setToolTip(rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Farbraum")));
    layout->addWidget(m_pColorspaceComboBox);
    return m_pColorspaceGroupBox;
}

// Builds the three ways of choosing a temperature: the preset list, the number field and the
// clickable strip. Nothing is selected or drawn here; the first strip image and the first number
// come from defaultClicked in the constructor, after the signals are connected.
QWidget *HDRRAWDevelopmentWindow::BuildWhiteBalanceGroup()
{
    m_pWhiteBalanceGroupBox = rawDevGroup(this, tr("Weißabgleich"), "m_pWhiteBalanceGroupBox", true,
                                          QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW WhiteBalance Groupbox"));
    auto *layout = new QVBoxLayout(m_pWhiteBalanceGroupBox);

    m_pWhiteBalanceListWidget = new QListWidget(m_pWhiteBalanceGroupBox);
    m_pWhiteBalanceListWidget->setObjectName(QStringLiteral("m_pWhiteBalanceListWidget"));
    m_pWhiteBalanceListWidget->setFixedHeight(250);
    m_pWhiteBalanceListWidget->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW WhiteBalance Listbox")));
    // The list rows follow the table, so list row and table index agree. The temperature travels
    // in the item's user data, where whiteBalanceSelected reads it back.
    for (const SRawDevPreset &preset : kRawDevWhiteBalancePresets)
        CreateWhiteBalanceItem(tr(preset.text), preset.kelvin);
    // The custom row: current while the temperature comes from the strip or the number,
    // so that no visible preset stays highlighted.
    CreateWhiteBalanceItem(QStringLiteral("###invisible###"), 0);
    // The custom row is the last one. The window's slots find it as count() - 1, so no item may be
    // added behind it.
    m_pWhiteBalanceListWidget->item(m_pWhiteBalanceListWidget->count() - 1)->setHidden(true);
    // Starts at 1 because row 0 carries -1 in place of a temperature. The colour parts are scaled
    // by 255, and the alpha of 64 out of 255 leaves about a quarter of the tint, so the text stays
    // readable on it.
    for (int row = 1; row < m_pWhiteBalanceListWidget->count(); ++row) {
        QListWidgetItem *item = m_pWhiteBalanceListWidget->item(row);
        float red = 0.0f, green = 0.0f, blue = 0.0f;
        MP_KelvinToRGB(float(item->data(Qt::UserRole).toInt()), &red, &green, &blue);
        item->setBackground(QColor(int(red * 255.0f), int(green * 255.0f), int(blue * 255.0f), 64));
    }
    layout->addWidget(m_pWhiteBalanceListWidget);

    auto *panel = new QWidget(m_pWhiteBalanceGroupBox);
    // A sheet without a selector applies to the panel and to the widgets inside it, so the
    // captions and the strip label take on the transparent background too.
    panel->setStyleSheet(QStringLiteral("background-color: transparent;"));
    panel->setFixedHeight(75);
    auto *grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("%1K").arg(1000), panel), 0, 0, Qt::AlignLeft);
    auto *caption = new QLabel(tr("Farbtemperatur"), panel);
    caption->setMinimumWidth(100);
    grid->addWidget(caption, 0, 1, Qt::AlignRight);
    m_pWhiteBalanceSpinBox = new HDRWhiteBalanceSpinBox(panel);
    m_pWhiteBalanceSpinBox->setObjectName(QStringLiteral("m_pWhiteBalanceSpinBox"));
    // Wide enough for the largest temperature in the window's font and the box's frame.
    m_pWhiteBalanceSpinBox->setFixedWidth(std::max(
        m_bLarge ? 60 : 40, m_pWhiteBalanceSpinBox->fontMetrics().horizontalAdvance(QStringLiteral("16500")) + 16));
    m_pWhiteBalanceSpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The -1 of "automatisch" does not fit this range: setValue pulls it up to 1000. The field's
    // empty text and transparent colour keep that 1000 from being seen.
    m_pWhiteBalanceSpinBox->setRange(1000, 16500);
    m_pWhiteBalanceSpinBox->setContextMenuPolicy(Qt::NoContextMenu);
    m_pWhiteBalanceSpinBox->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW WhiteBalance Temperatur Slider")));
    grid->addWidget(m_pWhiteBalanceSpinBox, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("%1K").arg(16500), panel), 0, 3, Qt::AlignRight);
    m_pWhiteBalanceLabel = new HDRWhiteBalanceLabel(panel);
    m_pWhiteBalanceLabel->setObjectName(QStringLiteral("m_pWhiteBalanceLabel"));
    // 450 - 40 gives a strip 410 pixels wide. The picture drawn for it has just 100 by 30 pixels
    // and is stretched by the scaled contents. Clicks are measured against the label's width, so
    // the picture's resolution can change without affecting them.
    m_pWhiteBalanceLabel->setFixedSize(kRawDevGroupWidth - 40, 30);
    m_pWhiteBalanceLabel->setScaledContents(true);
    m_pWhiteBalanceLabel->setStyleSheet(
        QStringLiteral("QLabel { border-style: solid; border-width: 2px; border-color: black; }"));
    grid->addWidget(m_pWhiteBalanceLabel, 1, 0, 1, 4);
    layout->addWidget(panel);
    return m_pWhiteBalanceGroupBox;
}

// Four independent switches, with no rule between them. Their states reach the import through the
// check flags that WatchCheckState keeps.
QWidget *HDRRAWDevelopmentWindow::BuildRAWOptionsGroup()
{
    m_pRAWOptionsGroupBox = rawDevGroup(this, tr("RAW-Optionen"), "m_pRAWOptionsGroupBox", false,
                                        QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Optionen Groupbox"));
    auto *layout = new QVBoxLayout(m_pRAWOptionsGroupBox);
    layout->setSpacing(4);
    QWidget *group = m_pRAWOptionsGroupBox;
    m_pRAWNormalizeCheckBox =
        rawDevCheckBox(group, tr("automatische Farb-Normalisierung"), "m_pRAWNormalizeCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip RAW auto-Normalize "));
    m_pRAWjpgprvlumCheckBox = rawDevCheckBox(group, tr("Kameradislay Anpassung"), "m_pRAWjpgprvlumCheckBox",
                                             QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip RAW ajpgprvlum"));
    m_pRAWOptimizeCheckBox = rawDevCheckBox(group, tr("automatische Optimieren"), "m_pRAWOptimizeCheckBox",
                                            QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip RAW auto-Optimize "));
    m_pOrientationCheckBox =
        rawDevCheckBox(group, tr("automatische Drehung"), "m_pOrientationCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Exif Orientation Automatic Rotate"));
    for (QCheckBox *box :
         {m_pRAWNormalizeCheckBox, m_pRAWjpgprvlumCheckBox, m_pRAWOptimizeCheckBox, m_pOrientationCheckBox})
        layout->addWidget(box);
    return m_pRAWOptionsGroupBox;
}

// The three quality buttons are children of the group but have no place in its layout, so Qt does
// not position them; HideUnusedControls keeps them out of sight. They still carry the quality that
// GetDenoiseQuality reports.
QWidget *HDRRAWDevelopmentWindow::BuildDenoiseGroup()
{
    m_pDenoiseGroupBox = rawDevGroup(this, tr("Entrauschen"), "m_pDenoiseGroupBox", true,
                                     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeNoise Groupbox"));
    auto *layout = new QVBoxLayout(m_pDenoiseGroupBox);
    const char *const texts[3] = {QT_TR_NOOP("Qualität normal"), QT_TR_NOOP("Qualität hoch"),
                                  QT_TR_NOOP("Qualität ultra")};
    const char *const tips[3] = {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip DeNoise Quality normal"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip DeNoise Quality hoch"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip DeNoise Quality ultra")};
    // The quality buttons stand outside the group's layout.
    for (size_t i = 0; i < m_pDenoiseQualityButtons.size(); ++i) {
        auto *button = new QPushButton(tr(texts[i]), m_pDenoiseGroupBox);
        // Names count from 1 while the quality counts from 0: with m_pDenoiseQualityButton1
        // checked, GetDenoiseQuality returns 0.
        button->setObjectName(QStringLiteral("m_pDenoiseQualityButton%1").arg(i + 1));
        button->setCheckable(true);
        button->setFixedHeight(m_bLarge ? 32 : 22);
        button->setToolTip(rawDevTip(tips[i]));
        m_pDenoiseQualityButtons[i] = button;
    }
    m_pDenoiseSlider = new HDRSlider(m_pDenoiseGroupBox, tr("Schärfe"), tr("scharf"), tr("weich"), QStringLiteral("%"),
                                     1, 100, 5, 1, false, QStringLiteral(" "), false, 1);
    m_pDenoiseSlider->setObjectName(QStringLiteral("m_pDenoiseSlider"));
    // defaultClicked brings the slider back through ResetToDefault, so the default belongs here
    // and not in that method.
    m_pDenoiseSlider->SetDefaultValue(25);
    m_pDenoiseSlider->setToolTip(rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeNoise Slider Schärfe")));
    layout->addWidget(m_pDenoiseSlider);
    m_pDenoiseDarkCheckBox =
        rawDevCheckBox(m_pDenoiseGroupBox, tr("dunkle Bilder stärker entrauschen"), "m_pDenoiseDarkCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeNoise dunklere Bilder"));
    m_pDenoiseHotPixelCheckBox =
        rawDevCheckBox(m_pDenoiseGroupBox, tr("Hotpixel korrigieren"), "m_pDenoiseHotPixelCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeNoise HotPixel"));
    layout->addWidget(m_pDenoiseDarkCheckBox);
    layout->addWidget(m_pDenoiseHotPixelCheckBox);
    return m_pDenoiseGroupBox;
}

// Builds four switches inside a group that can itself be turned off. The group's state and those
// of the exposure and dark grey boxes are mirrored as separate flags, so a reader has to look at
// the group's flag as well as at a box's own.
QWidget *HDRRAWDevelopmentWindow::BuildOptimizeGroup()
{
    m_pOptimizeGroupBox = rawDevGroup(this, tr("Optimierung der Belichtung"), "m_pOptimizeGroupBox", true,
                                      QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Optimize Groupbox"));
    auto *layout = new QVBoxLayout(m_pOptimizeGroupBox);
    QWidget *group = m_pOptimizeGroupBox;
    m_pOptimizeExposureCheckBox =
        rawDevCheckBox(group, tr("Belichtung optimieren"), "m_pOptimizeExposureCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Optimize Belichtung optimieren"));
    m_pOptimizeDarkGreyCheckBox =
        rawDevCheckBox(group, tr("dunkle Bereiche farblich optimieren"), "m_pOptimizeDarkGreyCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Optimize Darkgrey"));
    m_pOptimizeLightsCheckBox =
        rawDevCheckBox(group, tr("Details in Lichtern extrahieren"), "m_pOptimizeLightsCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Optimize Lights"));
    m_pOptimizeUseSensorDataCheckBox =
        rawDevCheckBox(group, tr("original Sensordaten verwenden (RAW)"), "m_pOptimizeUseSensorDataCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Optimize SensorData"));
    for (QCheckBox *box : {m_pOptimizeExposureCheckBox, m_pOptimizeDarkGreyCheckBox, m_pOptimizeLightsCheckBox,
                           m_pOptimizeUseSensorDataCheckBox})
        layout->addWidget(box);
    return m_pOptimizeGroupBox;
}

QWidget *HDRRAWDevelopmentWindow::BuildAlignmentGroup()
{
    m_pAlignmentGroupBox = rawDevGroup(this, tr("Ausrichtung"), "m_pAlignmentGroupBox", true,
                                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Alignment Groupbox"));
    auto *layout = new QVBoxLayout(m_pAlignmentGroupBox);
    QWidget *group = m_pAlignmentGroupBox;
    // The order gives the quality number: index 0 is the fast mode, 1 the default and 4 the "ultra
    // PLUS" mode that alignQualyClicked warns about. Texts, tips and the window's button array
    // must keep the same length and order.
    const char *const texts[5] = {QT_TR_NOOP("Qualität schnell"), QT_TR_NOOP("Qualität normal"),
                                  QT_TR_NOOP("Qualität hoch"), QT_TR_NOOP("Qualität ultra"),
                                  QT_TR_NOOP("Qualität ultra PLUS")};
    const char *const tips[5] = {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip Align Quality low"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip Align Quality normal"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip Align Quality high"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip Align Quality Ultra"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip Align Quality Ultra plus")};
    // The quality buttons and the two combo boxes stand outside the group's layout.
    for (size_t i = 0; i < m_pAlignmentQualityButtons.size(); ++i) {
        auto *button = new QPushButton(tr(texts[i]), group);
        button->setObjectName(QStringLiteral("m_pAlignmentQualityButton%1").arg(i + 1));
        button->setCheckable(true);
        button->setFixedHeight(m_bLarge ? 32 : 22);
        button->setToolTip(rawDevTip(tips[i]));
        m_pAlignmentQualityButtons[i] = button;
    }
    m_pAlignmentMTBsizeComboBox = new GUI::CComboBox(group);
    m_pAlignmentMTBsizeComboBox->setObjectName(QStringLiteral("m_pAlignmentMTBsizeComboBox"));
    m_pAlignmentMTBsizeComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The entries stand for the sizes 2, 4 and 6 at index 0, 1 and 2. ApplyMTBSize translates the
    // index into the size, so a change here needs one there.
    for (const char *size : {QT_TR_NOOP("MTB Size 2"), QT_TR_NOOP("MTB Size 4"), QT_TR_NOOP("MTB Size 6")})
        m_pAlignmentMTBsizeComboBox->addItem(tr(size));
    m_pAlignmentMTBsizeComboBox->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW tooltip Ausrichtung MTBsize")));
    m_pAlignmentReduceArtifactsComboBox = new GUI::CComboBox(group);
    m_pAlignmentReduceArtifactsComboBox->setObjectName(QStringLiteral("m_pAlignmentReduceArtifactsComboBox"));
    m_pAlignmentReduceArtifactsComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // GetAlignInterpolation returns the position in this list, where 0 means no interpolation and
    // is the default.
    for (const char *method : {QT_TR_NOOP("Interpolation keine"), QT_TR_NOOP("Interpolation linear"),
                               QT_TR_NOOP("Interpolation quadratisch"), QT_TR_NOOP("Interpolation kubisch"),
                               QT_TR_NOOP("Interpolation S-Kurve"), QT_TR_NOOP("Interpolation S-Kurve quadratisch"),
                               QT_TR_NOOP("Interpolation S-Kurve kubisch")})
        m_pAlignmentReduceArtifactsComboBox->addItem(tr(method));
    m_pAlignmentReduceArtifactsComboBox->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW tooltip Ausrichtungsartefakte reduzieren")));

    m_pAlignmentAutoCropCheckBox =
        rawDevCheckBox(group, tr("automatischer Beschnitt ausgerichteter Bilder"), "m_pAlignmentAutoCropCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW automatischer Beschnitt"));
    m_pAlignmentDisplacementCheckBox =
        rawDevCheckBox(group, tr("Verschiebung korrigieren"), "m_pAlignmentDisplacementCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Align Verschiebung"));
    m_pAlignmentRotateCheckBox = rawDevCheckBox(group, tr("Kamerarotation korrigieren"), "m_pAlignmentRotateCheckBox",
                                                QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Align Rotate"));
    m_pAlignmentZoomCheckBox = rawDevCheckBox(group, tr("Kamerazoom korrigieren"), "m_pAlignmentZoomCheckBox",
                                              QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Align Zoom"));
    m_pAlignmentDetailCheckBox =
        rawDevCheckBox(group, tr("Bewegung/ Scherung/ Drehung korrigieren"), "m_pAlignmentDetailCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Align Ghosting/Details"));
    m_pAlignmentMicroDetailsCheckBox =
        rawDevCheckBox(group, tr("Mikrodetails korrigieren"), "m_pAlignmentMicroDetailsCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Align Mikrodetails"));
    m_pAlignmentPrecisionSlider = new HDRSlider(group, tr("Genauigkeit"), tr("gering"), tr("hoch"), QStringLiteral("%"),
                                                1, 100, 5, 1, false, QStringLiteral(" "), false, 1);
    m_pAlignmentPrecisionSlider->setObjectName(QStringLiteral("m_pAlignmentPrecisionSlider"));
    m_pAlignmentPrecisionSlider->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Align Genauigkeit Slider")));
    m_pAlignmentSearchRadiusSlider =
        new HDRSlider(group, tr("Suchradius"), tr("gering"), tr("hoch"), QStringLiteral("px"), 0, 100, 5, 1, false,
                      QStringLiteral(" "), false, 1);
    m_pAlignmentSearchRadiusSlider->setObjectName(QStringLiteral("m_pAlignmentSearchRadiusSlider"));
    m_pAlignmentSearchRadiusSlider->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Align Suchradius Slider")));
    m_pAlignmentAlignGeneticCheckBox =
        rawDevCheckBox(group, tr("genetischen Algorithmus verwenden"), "m_pAlignmentAlignGeneticCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW genetischer Algorithmus"));

    layout->addWidget(m_pAlignmentAutoCropCheckBox);
    layout->addItem(new QSpacerItem(5, 5));
    // The list type is spelled out because check boxes and sliders are mixed here; a bare brace
    // list of different pointer types has no common type to deduce. The order is the order on
    // screen.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_pAlignmentDisplacementCheckBox, m_pAlignmentRotateCheckBox, m_pAlignmentZoomCheckBox,
             m_pAlignmentDetailCheckBox, m_pAlignmentMicroDetailsCheckBox, m_pAlignmentPrecisionSlider,
             m_pAlignmentSearchRadiusSlider})
        layout->addWidget(control);
    layout->addItem(new QSpacerItem(5, 5));
    layout->addWidget(m_pAlignmentAlignGeneticCheckBox);
    return m_pAlignmentGroupBox;
}

// Builds the ghost correction group. The same set of controls is bundled by DeGhostControls, whose
// helper decides when the local method can be chosen and shows values that come from the operator
// dock.
QWidget *HDRRAWDevelopmentWindow::BuildDeGhostGroup()
{
    m_pDeGhostGroupBox = rawDevGroup(this, tr("Geisterbildkorrektur"), "m_pDeGhostGroupBox", true,
                                     QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeGhost Groupbox"));
    auto *layout = new QVBoxLayout(m_pDeGhostGroupBox);
    QWidget *group = m_pDeGhostGroupBox;

    auto *localRow = new QHBoxLayout();
    m_pDeGhostLocalCheckBox = rawDevCheckBox(group, tr("use local MTB"), "m_pDeGhostLocalCheckBox",
                                             QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip use local MTB"));
    m_pDeGhostLocalComboBox = new GUI::CComboBox(group);
    m_pDeGhostLocalComboBox->setObjectName(QStringLiteral("m_pDeGhostLocalComboBox"));
    m_pDeGhostLocalComboBox->setFixedSize(180, m_bLarge ? 32 : 24);
    m_pDeGhostLocalComboBox->setMaxVisibleItems(4);
    // The position is the method number that GetDeGhostValues passes on as localMethod;
    // defaultClicked selects 2, "Menschen/Tiere".
    for (const char *motif : {QT_TR_NOOP("Landschaft/Himmel"), QT_TR_NOOP("Straßen/Gebäude"),
                              QT_TR_NOOP("Menschen/Tiere"), QT_TR_NOOP("Sportwagen/Feuer")})
        m_pDeGhostLocalComboBox->addItem(tr(motif));
    m_pDeGhostLocalComboBox->setToolTip(rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "LocalMTB Method")));
    localRow->addWidget(m_pDeGhostLocalCheckBox);
    localRow->addWidget(m_pDeGhostLocalComboBox);
    layout->addLayout(localRow);

    m_pDeGhostBlendSlider = new HDRSlider(group, tr("Intensität"), tr("schwach"), tr("stark"), QStringLiteral("%"), 0,
                                          200, 5, 1, false, QString(), false, 1);
    m_pDeGhostBlendSlider->setObjectName(QStringLiteral("m_pDeGhostBlendSlider"));
    m_pDeGhostBlendSlider->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeGhost Slider Intensität")));
    m_pDeGhostSlider = new HDRSlider(group, tr("Schärfe"), tr("weich"), tr("scharf"), QStringLiteral("%"), 1, 100, 5, 1,
                                     false, QStringLiteral(" "), false, 1);
    m_pDeGhostSlider->setObjectName(QStringLiteral("m_pDeGhostSlider"));
    m_pDeGhostSlider->setToolTip(rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeGhost Slider Schärfe")));
    m_pDeGhostPanoramaCheckBox =
        rawDevCheckBox(group, tr("panorama checkbox"), "m_pDeGhostPanoramaCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip panorama checkbox"));
    m_pDeGhostGradientLabel = new QLabel(tr("Verläufe"), group);
    layout->addWidget(m_pDeGhostBlendSlider);
    layout->addWidget(m_pDeGhostSlider);
    layout->addWidget(m_pDeGhostPanoramaCheckBox);
    layout->addWidget(m_pDeGhostGradientLabel);

    const char *const tips[8] = {QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton1"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton2"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton3"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton4"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton5"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton6"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton7"),
                                 QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "tooltip deGhostGradientButton8")};
    auto *buttons = new QGridLayout();
    for (size_t i = 0; i < m_pDeGhostGradientButtons.size(); ++i) {
        auto *button = new GUI::CPushButton(group);
        button->setObjectName(QStringLiteral("m_pDeGhostGradientButton%1").arg(i + 1));
        // The number is padded to two digits with a zero, so i = 0 asks the theme for
        // "DeGhostGradient01". The object name above uses the bare number:
        // m_pDeGhostGradientButton1.
        button->setIcon(QIcon::fromTheme(QStringLiteral("DeGhostGradient%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        button->setCheckable(true);
        button->setFixedHeight(m_bLarge ? 42 : 34);
        button->setToolTip(rawDevTip(tips[i]));
        // Fills a grid of two rows column by column. Button 5 has i = 4 and so lands in row 0,
        // column 2, and button 6 stands right below it.
        buttons->addWidget(button, int(i % 2), int(i / 2));
        m_pDeGhostGradientButtons[i] = button;
    }
    layout->addLayout(buttons);

    m_pDeGhostGradientSlider = new HDRSlider(group, tr("Gradientengröße"), tr("klein"), tr("groß"), QStringLiteral("%"),
                                             1, 100, 5, 1, false, kRawDevGradientStops, false, 1);
    m_pDeGhostGradientSlider->setObjectName(QStringLiteral("m_pDeGhostGradientSlider"));
    m_pDeGhostGradientSlider->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeGhost Gradient Slider")));
    m_pDeGhostGradientMinimumSlider =
        new HDRSlider(group, tr("Gradientenuntergrenze"), tr("gering"), tr("hoch"), QStringLiteral("%"), 0, 100, 5, 1,
                      false, kRawDevGradientMinimumStops, false, 1);
    m_pDeGhostGradientMinimumSlider->setObjectName(QStringLiteral("m_pDeGhostGradientMinimumSlider"));
    m_pDeGhostGradientMinimumSlider->SetDefaultValue(0);
    m_pDeGhostGradientMinimumSlider->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW DeGhost GradientMinimum Slider")));
    layout->addWidget(m_pDeGhostGradientSlider);
    layout->addWidget(m_pDeGhostGradientMinimumSlider);
    return m_pDeGhostGroupBox;
}

void HDRRAWDevelopmentWindow::BuildBottomRow(QVBoxLayout *column)
{
    const int side = m_bLarge ? 42 : 34;
    auto *row = new QHBoxLayout();
    m_pDefaultButton = new GUI::CPushButton(this);
    m_pDefaultButton->setObjectName(QStringLiteral("m_pDefaultButton"));
    m_pDefaultButton->setIcon(QIcon::fromTheme(QStringLiteral("SetDefault")));
    m_pDefaultButton->setFixedSize(side, side);
    m_pDefaultButton->setToolTip(
        rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW auf Standardwerte zurücksetzen")));
    m_pShowAgainCheckBox =
        rawDevCheckBox(this, tr("Fenster immer anzeigen"), "m_pShowAgainCheckBox",
                       QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "Tooltip Fenster immer anzeigen"));
    m_pContinueButton = new GUI::CPushButton(this);
    m_pContinueButton->setObjectName(QStringLiteral("m_pContinueButton"));
    m_pContinueButton->setIcon(QIcon::fromTheme(QStringLiteral("Continue")));
    m_pContinueButton->setFixedSize(side, side);
    m_pContinueButton->setToolTip(rawDevTip(QT_TRANSLATE_NOOP("HDRRAWDevelopmentWindow", "RAW Bestätigen")));
    // The hooks pointer may be null, for instance when no main window has set it; the button then
    // keeps its ordinary look.
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(m_pContinueButton);
    row->addWidget(m_pDefaultButton, 0, Qt::AlignLeft);
    row->addWidget(m_pShowAgainCheckBox, 0, Qt::AlignHCenter);
    row->addWidget(m_pContinueButton, 0, Qt::AlignRight);
    column->addLayout(row);
}

// Hides controls that the window does not offer but still needs. They keep their values, take part
// in defaults, saving and loading, and answer the queries, so none of them may be removed on the
// grounds of being invisible. What stays on screen is scaling, colour space, white balance, the
// RAW options and the bottom row. The dark grey box is not listed, yet it disappears along with
// its hidden group.
void HDRRAWDevelopmentWindow::HideUnusedControls()
{
    std::vector<QWidget *> hidden{m_pTypeButtons[2], m_pTypeButtons[6], m_pTypeButtons[7], m_pImageTypeGroupBox};
    hidden.insert(hidden.end(), m_pDenoiseQualityButtons.begin(), m_pDenoiseQualityButtons.end());
    hidden.insert(hidden.end(), {m_pDenoiseSlider, m_pDenoiseDarkCheckBox, m_pDenoiseHotPixelCheckBox,
                                 m_pDenoiseGroupBox, m_pOptimizeUseSensorDataCheckBox, m_pOptimizeExposureCheckBox,
                                 m_pOptimizeLightsCheckBox, m_pOptimizeGroupBox});
    hidden.insert(hidden.end(), m_pAlignmentQualityButtons.begin(), m_pAlignmentQualityButtons.end());
    hidden.insert(hidden.end(),
                  {m_pAlignmentMTBsizeComboBox, m_pAlignmentReduceArtifactsComboBox, m_pAlignmentDisplacementCheckBox,
                   m_pAlignmentRotateCheckBox, m_pAlignmentZoomCheckBox, m_pAlignmentAutoCropCheckBox,
                   m_pAlignmentDetailCheckBox, m_pAlignmentMicroDetailsCheckBox, m_pAlignmentPrecisionSlider,
                   m_pAlignmentSearchRadiusSlider, m_pAlignmentAlignGeneticCheckBox, m_pAlignmentGroupBox,
                   m_pDeGhostGradientLabel});
    hidden.insert(hidden.end(), m_pDeGhostGradientButtons.begin(), m_pDeGhostGradientButtons.end());
    hidden.insert(hidden.end(), {m_pDeGhostGradientSlider, m_pDeGhostGradientMinimumSlider, m_pDeGhostLocalCheckBox,
                                 m_pDeGhostLocalComboBox, m_pDeGhostBlendSlider, m_pDeGhostSlider,
                                 m_pDeGhostPanoramaCheckBox, m_pDeGhostGroupBox});
    for (QWidget *widget : hidden)
        widget->setVisible(false);
}

// Copies a control's check state into its atomic flag now and at each later change. The flag can
// then be read from another thread, whereas Qt widgets may be used from the GUI thread alone.
// toggled is used because it also reports changes made by code, such as defaults or loaded
// settings. A control that is null or of another type leaves its flag untouched.
void HDRRAWDevelopmentWindow::WatchCheckState(ERawCheck check, QObject *control)
{
    std::atomic<bool> &state = m_CheckStates[size_t(check)];
    // QGroupBox is no QAbstractButton, although it can be checked, so it needs a branch of its
    // own. The lambda keeps a reference to the flag, which is a member of this window, and the
    // connection ends with the window.
    if (auto *group = qobject_cast<QGroupBox *>(control)) {
        state = group->isChecked();
        connect(group, &QGroupBox::toggled, this, [&state](bool on) { state = on; });
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        state = button->isChecked();
        connect(button, &QAbstractButton::toggled, this, [&state](bool on) { state = on; });
    }
}

// Two kinds of signals are used on purpose. clicked comes from the user alone, so the rules behind
// the button rows do not run when code sets a button. toggled and currentRowChanged come from code
// too, so those slots must cope with being called during defaults and loading.
void HDRRAWDevelopmentWindow::ConnectControls()
{
    for (GUI::CPushButton *button : m_pTypeButtons)
        connect(button, &QPushButton::clicked, this, &HDRRAWDevelopmentWindow::imageTypeClicked);
    for (QPushButton *button : m_pDenoiseQualityButtons)
        connect(button, &QPushButton::clicked, this, &HDRRAWDevelopmentWindow::denoiseQualityClicked);
    for (QPushButton *button : m_pAlignmentQualityButtons)
        connect(button, &QPushButton::clicked, this, &HDRRAWDevelopmentWindow::alignQualityClicked);
    // toggled also covers loaded settings and defaults, so the genetic box is enabled correctly
    // whichever way a correction box changed.
    for (QCheckBox *box : {m_pAlignmentDisplacementCheckBox, m_pAlignmentRotateCheckBox, m_pAlignmentZoomCheckBox,
                           m_pAlignmentDetailCheckBox, m_pAlignmentMicroDetailsCheckBox})
        connect(box, &QCheckBox::toggled, this, &HDRRAWDevelopmentWindow::alignmentAlgorithmSelected);
    // These two do not react to setChecked. Code that changes the group or the box, such as
    // defaultClicked and LoadSettings, therefore calls UpdateLocalMethodEnabled itself.
    connect(m_pDeGhostGroupBox, &QGroupBox::clicked, this, &HDRRAWDevelopmentWindow::deGhostLocalClicked);
    connect(m_pDeGhostLocalCheckBox, &QCheckBox::clicked, this, &HDRRAWDevelopmentWindow::deGhostLocalClicked);
    connect(m_pDefaultButton, &QPushButton::clicked, this, &HDRRAWDevelopmentWindow::defaultClicked);
    connect(m_pContinueButton, &QPushButton::clicked, this, &HDRRAWDevelopmentWindow::confirmClicked);
    // The slot has two overloads, one for a list row and one for a Kelvin value, so the wanted one
    // has to be named. This signal also arrives when the code itself selects the custom row.
    connect(m_pWhiteBalanceListWidget, &QListWidget::currentRowChanged, this,
            qOverload<int>(&HDRRAWDevelopmentWindow::whiteBalanceSelected));
    // Qt sends editingFinished for the Enter key as well as for a loss of focus, so the slot has
    // to find out on its own whether there was an entry.
    connect(m_pWhiteBalanceSpinBox, &QSpinBox::editingFinished, this,
            &HDRRAWDevelopmentWindow::whiteBalanceSpinboxUpdated);
    connect(m_pWhiteBalanceLabel, &HDRWhiteBalanceLabel::valueSelected, this,
            qOverload<float>(&HDRRAWDevelopmentWindow::whiteBalanceSelected));
    connect(m_pWhiteBalanceSpinBox, &HDRWhiteBalanceSpinBox::gotFocus, this,
            &HDRRAWDevelopmentWindow::whiteBalanceSpinboxChanged);
    connect(m_pWhiteBalanceSpinBox, &QSpinBox::valueChanged, this,
            &HDRRAWDevelopmentWindow::whiteBalanceSpinboxChanged);
    // Only a number the user typed or stepped counts when the field is left: leaving it
    // untouched keeps the chosen preset, "automatisch" included.
    connect(m_pWhiteBalanceSpinBox, &QSpinBox::valueChanged, this, [this] {
        if (!m_bSettingWhiteBalanceNumber)
            m_bWhiteBalanceNumberEdited = true;
    });
    // A typed number counts also when it equals the field's value; an unfinished or
    // out-of-range one, which the field puts back, is no entry.
    connect(m_pWhiteBalanceSpinBox->Editor(), &QLineEdit::textEdited, this,
            [this] { m_bWhiteBalanceNumberEdited = m_pWhiteBalanceSpinBox->hasAcceptableInput(); });

    // Ties each listed flag to its control. A new ERawCheck value needs a line here, otherwise
    // nothing updates its flag and IsChecked goes on returning the initial state.
    const std::pair<ERawCheck, QObject *> watched[] = {
        {ERawCheck::RAWjpgprvlum, m_pRAWjpgprvlumCheckBox},
        {ERawCheck::RAWNormalize, m_pRAWNormalizeCheckBox},
        {ERawCheck::RAWOptimize, m_pRAWOptimizeCheckBox},
        {ERawCheck::Orientation, m_pOrientationCheckBox},
        {ERawCheck::DenoiseGroup, m_pDenoiseGroupBox},
        {ERawCheck::DenoiseDark, m_pDenoiseDarkCheckBox},
        {ERawCheck::DenoiseHotPixel, m_pDenoiseHotPixelCheckBox},
        {ERawCheck::OptimizeGroup, m_pOptimizeGroupBox},
        {ERawCheck::OptimizeDarkGrey, m_pOptimizeDarkGreyCheckBox},
        {ERawCheck::WhiteBalanceGroup, m_pWhiteBalanceGroupBox},
        {ERawCheck::ColorspaceGroup, m_pColorspaceGroupBox},
        {ERawCheck::AlignmentGroup, m_pAlignmentGroupBox},
        {ERawCheck::AlignmentDisplacement, m_pAlignmentDisplacementCheckBox},
        {ERawCheck::AlignmentRotate, m_pAlignmentRotateCheckBox},
        {ERawCheck::AlignmentZoom, m_pAlignmentZoomCheckBox},
        {ERawCheck::AlignmentDetail, m_pAlignmentDetailCheckBox},
        {ERawCheck::AlignmentMicroDetails, m_pAlignmentMicroDetailsCheckBox},
        {ERawCheck::OptimizeExposure, m_pOptimizeExposureCheckBox},
        {ERawCheck::AlignmentAutoCrop, m_pAlignmentAutoCropCheckBox},
        {ERawCheck::AlignmentGenetic, m_pAlignmentAlignGeneticCheckBox},
        {ERawCheck::DeGhostGroup, m_pDeGhostGroupBox},
        {ERawCheck::DeGhostLocal, m_pDeGhostLocalCheckBox},
    };
    for (const auto &[check, control] : watched)
        WatchCheckState(check, control);
}

// Passing the list as parent appends the item and hands its ownership to the list. The order of
// the calls is thus the order of the rows.
void HDRRAWDevelopmentWindow::CreateWhiteBalanceItem(const QString &text, int kelvin)
{
    auto *item = new QListWidgetItem(text, m_pWhiteBalanceListWidget);
    item->setData(Qt::UserRole, kelvin);
}

// Draws the strip for a temperature and takes over the temperature that the renderer returns as
// the window's own. The position is the share of the scale: 5500 K gives (5500 - 1000) / 15500,
// about 0.29. "automatisch" comes in as -1 K and gives about -0.065, a position before the strip's
// start.
void HDRRAWDevelopmentWindow::UpdateTemperatureStrip(float kelvin)
{
    constexpr int kStripWidth = 100, kStripHeight = 30;
    std::vector<uint32_t> pixels(size_t(kStripWidth) * kStripHeight);
    const float position = (kelvin - kRawDevKelvinLow) / (kRawDevKelvinHigh - kRawDevKelvinLow);
    m_fWhiteBalanceTemperature = MP_UI_RenderColorTemperatureStrip(
        pixels.data(), kStripWidth, kStripHeight, kStripWidth, kRawDevKelvinLow, kRawDevKelvinHigh, position);
    // QImage uses the pixel memory in place and does not copy it, so the vector has to live until
    // the pixmap has been made. The line length of 400 bytes is 100 pixels of 4 bytes each.
    QImage image(reinterpret_cast<const uchar *>(pixels.data()), kStripWidth, kStripHeight, kStripWidth * 4,
                 QImage::Format_ARGB32);
    // Hands the image over in a request and finds the finished pixmap in it after the call. The
    // request points to the local image, which therefore must stay in scope until then.
    CThreadSafePixmap request(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&request);
    m_pWhiteBalanceLabel->setPixmap(request.m_Pixmap);
}

// Takes over a preset from the list. It is reached through the list's signal and directly from
// defaultClicked. The early return also covers row -1, which Qt reports when no row is current,
// and it lets the other white balance slots select the custom row without having their value
// overwritten.
void HDRRAWDevelopmentWindow::whiteBalanceSelected(int row)
{
    // The last row is the hidden custom row: choosing it changes nothing.
    if (row < 0 || row >= m_pWhiteBalanceListWidget->count() - 1)
        return;
    const float kelvin = float(m_pWhiteBalanceListWidget->item(row)->data(Qt::UserRole).toInt());
    UpdateTemperatureStrip(kelvin);
    // The mode is set before the number, so that the field already gives the right text, empty for
    // row 0, when the number arrives.
    m_pWhiteBalanceSpinBox->SetAutomatic(row == 0);
    SetWhiteBalanceNumber(int(kelvin));
    // Has to come after the number is set. A changed number triggers whiteBalanceSpinboxChanged,
    // which makes the text visible; done in the other order, "automatisch" would end up with a
    // visible text colour.
    SetWhiteBalanceNumberStyle(row == 0);
}

// Sets the number on behalf of the program. The flag around setValue tells the valueChanged
// handler, which runs within that call, that this is no user entry. Clearing the edited mark
// afterwards also drops an entry begun earlier, so leaving the field does not bring back the
// custom row over a preset just chosen.
void HDRRAWDevelopmentWindow::SetWhiteBalanceNumber(int kelvin)
{
    m_bSettingWhiteBalanceNumber = true;
    m_pWhiteBalanceSpinBox->setValue(kelvin);
    m_bSettingWhiteBalanceNumber = false;
    m_bWhiteBalanceNumberEdited = false;
}

void HDRRAWDevelopmentWindow::SetWhiteBalanceNumberStyle(bool hidden)
{
    // "automatisch" hides the number.
    const QString color = hidden ? QStringLiteral("QSpinBox { color: transparent; } ")
                                 : QStringLiteral("QSpinBox { color: #STYLE_TEXTCOLOR; } ");
    m_pWhiteBalanceSpinBox->setStyleSheet(GUI::ReplaceStyleTags(color + kRawDevSpinBoxArrows + kRawDevToolTipStyle));
}

// Takes over a temperature picked on the strip. A drag past the right edge, say x = 450 on 410
// pixels, arrives as about 18012 K and is held at 16500.
void HDRRAWDevelopmentWindow::whiteBalanceSelected(float fValue)
{
    const float kelvin = std::clamp(fValue, kRawDevKelvinLow, kRawDevKelvinHigh);
    UpdateTemperatureStrip(kelvin);
    // Selecting the custom row calls the row overload of this slot through the list's signal. That
    // call returns at once for the last row, so the temperature just set remains.
    m_pWhiteBalanceListWidget->setCurrentRow(m_pWhiteBalanceListWidget->count() - 1);
    m_pWhiteBalanceSpinBox->SetAutomatic(false);
    // The field takes whole numbers, so the fraction is cut off here, while the strip was drawn
    // with the exact value.
    SetWhiteBalanceNumber(int(kelvin));
}

void HDRRAWDevelopmentWindow::whiteBalanceSpinboxUpdated()
{
    // Sent on every loss of focus too: a number the user did not change changes nothing,
    // and the number hides again while "automatisch" is chosen.
    if (!m_bWhiteBalanceNumberEdited) {
        SetWhiteBalanceNumberStyle(m_pWhiteBalanceListWidget->currentRow() == 0);
        return;
    }
    // Marks the entry as used, so that the next loss of focus without a new entry takes the early
    // return above.
    m_bWhiteBalanceNumberEdited = false;
    // Ends automatic mode first, so the field shows its number again; the value read in the next
    // step is the one the user entered. The custom row is selected last and, as for a click on the
    // strip, causes no further change.
    m_pWhiteBalanceSpinBox->SetAutomatic(false);
    UpdateTemperatureStrip(float(m_pWhiteBalanceSpinBox->value()));
    m_pWhiteBalanceListWidget->setCurrentRow(m_pWhiteBalanceListWidget->count() - 1);
}

// Serves both the focus signal and each change of value, so it must not alter the number or the
// selection. whiteBalanceSpinboxUpdated hides the text again if nothing was entered.
void HDRRAWDevelopmentWindow::whiteBalanceSpinboxChanged()
{
    // The number shows while it is being edited, in the style's text colour.
    SetWhiteBalanceNumberStyle(false);
}

// The genetic option applies to the corrections, so it can be chosen once at least one of the five
// is checked. Just the enabled state changes: a tick already set survives, and IsChecked still
// reports it while the box is disabled.
void HDRRAWDevelopmentWindow::alignmentAlgorithmSelected()
{
    m_pAlignmentAlignGeneticCheckBox->setEnabled(
        m_pAlignmentDisplacementCheckBox->isChecked() || m_pAlignmentRotateCheckBox->isChecked() ||
        m_pAlignmentZoomCheckBox->isChecked() || m_pAlignmentDetailCheckBox->isChecked() ||
        m_pAlignmentMicroDetailsCheckBox->isChecked());
}

void HDRRAWDevelopmentWindow::confirmClicked()
{
    // The panorama box reaches the engine here, on confirmation. Leaving the window another way
    // does not pass it on, and the next showEvent sets the box back to the engine's value.
    MP_UI_SetPanorama360(m_pDeGhostPanoramaCheckBox->isChecked() ? 1 : 0);
    // Set before close(), so that it already holds when code reacting to the closing asks for it.
    // showEvent clears it for the next use.
    m_bConfirmed = true;
    SyncOperatorDock();
    close();
}

// Puts the controls at their defaults without writing the settings file; ResetSettings adds the
// saving. The constructor uses it as well, to give the controls their first values. Group boxes
// are switched off while the controls inside still get definite values, so that turning a group on
// starts from a sensible choice.
void HDRRAWDevelopmentWindow::defaultClicked()
{
    m_pScaleSpinBox->setValue(100.0);
    m_pScaleComboBox->setCurrentIndex(4);
    m_pDeGhostBlendSlider->ResetToDefault();
    m_pShowAgainCheckBox->setChecked(false);
    m_pOrientationCheckBox->setChecked(false);
    m_pRAWjpgprvlumCheckBox->setChecked(true);
    m_pRAWOptimizeCheckBox->setChecked(true);
    m_pRAWNormalizeCheckBox->setChecked(true);
    // Entry 1 is size 4. The engine hears of it at the next SaveSettings or LoadSettings, which
    // call ApplyMTBSize.
    m_pAlignmentMTBsizeComboBox->setCurrentIndex(1);
    for (GUI::CPushButton *button : m_pDeGhostGradientButtons)
        button->setChecked(false);
    m_pDeGhostGradientSlider->ResetToDefault();
    m_pDeGhostGradientMinimumSlider->ResetToDefault();
    for (GUI::CPushButton *button : m_pTypeButtons)
        button->setChecked(false);
    m_pColorspaceGroupBox->setChecked(false);
    // Entry 1 is Adobe RGB; the group itself is off, so this is the choice offered once the user
    // turns it on.
    m_pColorspaceComboBox->setCurrentIndex(1);
    m_pWhiteBalanceGroupBox->setChecked(false);
    m_pWhiteBalanceListWidget->setCurrentRow(0);
    // setCurrentRow sends no signal when row 0 is current already. The direct call makes sure that
    // strip, number and text colour are reset in that case too, for example after the strip was
    // redrawn; a second run with the same row does no harm.
    whiteBalanceSelected(0);
    for (size_t i = 0; i < m_pDenoiseQualityButtons.size(); ++i)
        m_pDenoiseQualityButtons[i]->setChecked(i == 0);
    m_pDenoiseGroupBox->setChecked(false);
    m_pDenoiseSlider->ResetToDefault();
    m_pDenoiseDarkCheckBox->setChecked(true);
    m_pDenoiseHotPixelCheckBox->setChecked(false);
    m_pOptimizeGroupBox->setChecked(false);
    m_pOptimizeExposureCheckBox->setChecked(true);
    m_pOptimizeDarkGreyCheckBox->setChecked(false);
    m_pOptimizeLightsCheckBox->setChecked(false);
    m_pOptimizeUseSensorDataCheckBox->setChecked(true);
    m_pAlignmentGroupBox->setChecked(false);
    // Index 1 is "Qualität normal". For denoising above it is index 0 that carries this name,
    // hence the different comparison.
    for (size_t i = 0; i < m_pAlignmentQualityButtons.size(); ++i)
        m_pAlignmentQualityButtons[i]->setChecked(i == 1);
    for (QCheckBox *box : {m_pAlignmentDisplacementCheckBox, m_pAlignmentRotateCheckBox, m_pAlignmentZoomCheckBox,
                           m_pAlignmentDetailCheckBox, m_pAlignmentMicroDetailsCheckBox})
        box->setChecked(false);
    m_pAlignmentPrecisionSlider->ResetToDefault();
    m_pAlignmentSearchRadiusSlider->ResetToDefault();
    m_pAlignmentAlignGeneticCheckBox->setChecked(false);
    m_pAlignmentAutoCropCheckBox->setChecked(false);
    m_pAlignmentReduceArtifactsComboBox->setCurrentIndex(0);
    m_pDeGhostGroupBox->setChecked(false);
    m_pDeGhostLocalCheckBox->setChecked(true);
    m_pDeGhostLocalComboBox->setCurrentIndex(2);
    m_pDeGhostSlider->ResetToDefault();
    // setChecked on the group and the local box sends no clicked signal, so the method list has to
    // be brought in line by hand.
    UpdateLocalMethodEnabled();
}

// Leaves the clicked button as the click made it and clears the others. A second click on the
// checked button therefore turns it off, and GetImageType then returns 0. setChecked sends no
// clicked, so the slot does not call itself. It relies on sender() and works only as a slot.
void HDRRAWDevelopmentWindow::imageTypeClicked()
{
    for (GUI::CPushButton *button : m_pTypeButtons)
        if (button != sender())
            button->setChecked(false);
}

void HDRRAWDevelopmentWindow::deGhostLocalClicked()
{
    UpdateLocalMethodEnabled();
}

void HDRRAWDevelopmentWindow::UpdateLocalMethodEnabled()
{
    DeGhostControls().UpdateLocalMethodEnabled();
}

// Collects the pointers in the order in which SDeGhostControls declares its fields; the braces
// match by position, so both have to change together. The bundle owns nothing and is made anew for
// each use.
SDeGhostControls HDRRAWDevelopmentWindow::DeGhostControls() const
{
    return {m_pDeGhostGroupBox,        m_pDeGhostLocalCheckBox,   m_pDeGhostLocalComboBox,
            m_pDeGhostBlendSlider,     m_pDeGhostSlider,          m_pDeGhostPanoramaCheckBox,
            m_pDeGhostGradientButtons, m_pDeGhostGradientSlider,  m_pDeGhostGradientMinimumSlider};
}

// Sets the clicked button to checked again, even if the click had just turned it off. Unlike the
// image type row, this row thus keeps exactly one button checked after a click.
void HDRRAWDevelopmentWindow::denoiseQualityClicked()
{
    auto *clicked = qobject_cast<QPushButton *>(sender());
    for (QPushButton *button : m_pDenoiseQualityButtons)
        button->setChecked(button == clicked);
}

// Works like the denoise row and adds a notice about long computing times for the last mode. By
// the time clicked arrives the button has already changed, so isChecked() is true only if the
// click turned the mode on. A click on the mode already chosen brings no second notice, and the
// loop below checks it again.
void HDRRAWDevelopmentWindow::alignQualityClicked()
{
    auto *clicked = qobject_cast<QPushButton *>(sender());
    QPushButton *ultraPlus = m_pAlignmentQualityButtons[4];
    if (clicked == ultraPlus && ultraPlus->isChecked()) {
        HDRMessageBox box(this, QMessageBox::Warning, tr("Achtung: Lange Berechnungszeit"),
                          tr("Alignmentmodus ultra führt zu sehr langen Berechnnungszeiten."), QString(), tr("Ok"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
        // The result is not looked at: the notice informs, and the mode is selected afterwards in
        // either case.
        box.exec();
    }
    for (QPushButton *button : m_pAlignmentQualityButtons)
        button->setChecked(button == clicked);
}

// Prepares the window for a new round: it swaps the info text, clears the confirmation and takes
// the panorama state from the engine, which wins over what the box or the settings file last held.
void HDRRAWDevelopmentWindow::showEvent(QShowEvent *event)
{
    if (g_InfoDock) {
        m_bInfoTextKept = true;
        // The present text has to be saved before it is replaced. done() puts it back, guided by
        // the flag set above.
        g_InfoDock->SetSavedText(g_InfoDock->GetInfoText());
        g_InfoDock->SetInfoText(
            tr("HDRRAWDevelopmentWindow Velquin Topic") + tr("HDRRAWDevelopmentWindow Velquin VERSION_NORMAL") +
            tr("HDRRAWDevelopmentWindow AllowScaling") + tr("HDRRAWDevelopmentWindow Exif-Orientation"));
    }
    m_bConfirmed = false;
    m_pDeGhostPanoramaCheckBox->setChecked(MP_UI_GetPanorama360() == 1);
    HDRInfoDialog::showEvent(event);
}

// Runs the same steps for whichever result code it gets, so the settings are saved even if the
// user did not confirm. closed is sent last, when the file is written and the dock is up to date,
// so its receivers can rely on both.
void HDRRAWDevelopmentWindow::done(int r)
{
    // Only a text this window replaced is put back.
    if (g_InfoDock && m_bInfoTextKept)
        g_InfoDock->SetInfoText(g_InfoDock->SavedText());
    m_bInfoTextKept = false;
    HDRInfoDialog::done(r);
    SaveSettings(kRawDevSettingsName);
    SyncOperatorDock();
    emit closed();
}

// Tells the operator dock to fetch its ghost correction values from this window. Without a dock
// there is nothing to do.
void HDRRAWDevelopmentWindow::SyncOperatorDock()
{
    if (g_pHDROperatorDock)
        g_pHDROperatorDock->SetDeGhostValuesFromRAWDevelopment();
}

// Returns 1 to 9 for the first checked button and 0 when none is. If a settings file left buttons
// 2 and 5 checked, the result is 2.
int HDRRAWDevelopmentWindow::GetImageType() const
{
    for (size_t i = 0; i < m_pTypeButtons.size(); ++i)
        if (m_pTypeButtons[i]->isChecked())
            return int(i) + 1;
    return 0;
}

bool HDRRAWDevelopmentWindow::IsShowAgainChecked() const
{
    return m_pShowAgainCheckBox->isChecked();
}

// Runs through the whole row without stopping, so the last checked button decides: with the first
// and third checked the result is 2. With none checked it is 1. The range is 0 to 2.
int HDRRAWDevelopmentWindow::GetDenoiseQuality() const
{
    int quality = 1;
    for (size_t i = 0; i < m_pDenoiseQualityButtons.size(); ++i)
        if (m_pDenoiseQualityButtons[i]->isChecked())
            quality = int(i);
    return quality;
}

// Resolves the row in the same way as the denoise quality, with results from 0 to 4 and 1 when no
// button is checked.
int HDRRAWDevelopmentWindow::GetAlignQuality() const
{
    int quality = 1;
    for (size_t i = 0; i < m_pAlignmentQualityButtons.size(); ++i)
        if (m_pAlignmentQualityButtons[i]->isChecked())
            quality = int(i);
    return quality;
}

// Remembers whether the six groups are on, not the controls inside them. The order of the array
// must match the one in RestoreGroupStates, since the states are kept by position. There is a
// single set of places: a second call overwrites the first.
void HDRRAWDevelopmentWindow::StoreGroupStates()
{
    const QGroupBox *groups[6] = {m_pColorspaceGroupBox, m_pWhiteBalanceGroupBox, m_pDenoiseGroupBox,
                                  m_pOptimizeGroupBox,   m_pAlignmentGroupBox,    m_pDeGhostGroupBox};
    for (size_t i = 0; i < 6; ++i)
        m_bStoredGroupStates[i] = groups[i]->isChecked();
}

// Sets the groups to the states of the last StoreGroupStates. The change goes through toggled, so
// the mirrored check flags follow.
void HDRRAWDevelopmentWindow::RestoreGroupStates()
{
    QGroupBox *groups[6] = {m_pColorspaceGroupBox, m_pWhiteBalanceGroupBox, m_pDenoiseGroupBox,
                            m_pOptimizeGroupBox,   m_pAlignmentGroupBox,    m_pDeGhostGroupBox};
    for (size_t i = 0; i < 6; ++i)
        groups[i]->setChecked(m_bStoredGroupStates[i]);
}

// Switches the six groups off and leaves the stored states alone. Call StoreGroupStates beforehand
// if the present states are to come back later.
void HDRRAWDevelopmentWindow::ClearGroupStates()
{
    for (QGroupBox *group : {m_pColorspaceGroupBox, m_pWhiteBalanceGroupBox, m_pDenoiseGroupBox, m_pOptimizeGroupBox,
                             m_pAlignmentGroupBox, m_pDeGhostGroupBox})
        group->setChecked(false);
}

// Shows the dock's values in the controls. The gradient flags are also kept in a member, because
// GetDeGhostValues reports them from there and does not read the gradient buttons.
void HDRRAWDevelopmentWindow::SetDeGhostValuesFromOperatorDock(const SRawDeGhostValues &values)
{
    DeGhostControls().Show(values);
    m_iDeGhostGradientFlags = values.gradientFlags;
}

void HDRRAWDevelopmentWindow::ResetSettings()
{
    defaultClicked();
    SaveSettings(kRawDevSettingsName);
    SyncOperatorDock();
}

// Reads the mirrored flag and not the widget, so it can be called from a thread that must not
// touch the GUI. It tells the state of the one control asked for; whether its group is on is a
// separate flag.
bool HDRRAWDevelopmentWindow::IsChecked(ERawCheck check) const
{
    return m_CheckStates[size_t(check)].load();
}

// This getter and the ones that follow read the widgets directly, so they belong to the GUI
// thread, unlike IsChecked. They return what the controls hold even if the surrounding group is
// switched off or hidden.
float HDRRAWDevelopmentWindow::GetDenoiseStrength() const
{
    return m_pDenoiseSlider->GetRelativeValue();
}
int HDRRAWDevelopmentWindow::GetColorspaceIndex() const
{
    return m_pColorspaceComboBox->currentIndex();
}
double HDRRAWDevelopmentWindow::GetScalePercent() const
{
    return m_pScaleSpinBox->value();
}
int HDRRAWDevelopmentWindow::GetScaleMethod() const
{
    return m_pScaleComboBox->currentIndex();
}
int HDRRAWDevelopmentWindow::GetAlignInterpolation() const
{
    return m_pAlignmentReduceArtifactsComboBox->currentIndex();
}
float HDRRAWDevelopmentWindow::GetAlignSearchRadius() const
{
    return m_pAlignmentSearchRadiusSlider->GetRelativeValue();
}
float HDRRAWDevelopmentWindow::GetAlignAccuracy() const
{
    return m_pAlignmentPrecisionSlider->GetRelativeValue();
}
float HDRRAWDevelopmentWindow::GetDeGhostIntensity() const
{
    return m_pDeGhostBlendSlider->GetRelativeValue();
}
float HDRRAWDevelopmentWindow::GetDeGhostSharpness() const
{
    return m_pDeGhostSlider->GetRelativeValue();
}
float HDRRAWDevelopmentWindow::GetDeGhostGradient() const
{
    return m_pDeGhostGradientSlider->GetRelativeValue();
}
float HDRRAWDevelopmentWindow::GetDeGhostGradientMinimum() const
{
    return m_pDeGhostGradientMinimumSlider->GetRelativeValue();
}

SRawDeGhostValues HDRRAWDevelopmentWindow::GetDeGhostValues() const
{
    // Starts from what the base class gathers and replaces just the three fields that depend on
    // this window's own controls and member.
    SRawDeGhostValues values = IRawImportSettings::GetDeGhostValues();
    values.localMethod = m_pDeGhostLocalComboBox->currentIndex();
    values.panorama = m_pDeGhostPanoramaCheckBox->isChecked();
    values.gradientFlags = m_iDeGhostGradientFlags;
    return values;
}

// ---- "rawdev.ini"

QObject *HDRRAWDevelopmentWindow::StoredControl(const QString &key) const
{
    // Searches the window's children at all depths by object name, so the names must be unique in
    // the window. Without a match the result is null; the casts in the callers then give null as
    // well, and the key is skipped.
    return findChild<QObject *>(key);
}

// Translates the list position: 0 becomes 2, 1 becomes 4 and 2 becomes 6. With nothing selected
// the index is -1 and the 4 set at the start stays.
void HDRRAWDevelopmentWindow::ApplyMTBSize()
{
    // The engine keeps 2 and 6 and takes 4 for anything else.
    MP_UI_SetAlignMTBSize(4);
    const int index = m_pAlignmentMTBsizeComboBox->currentIndex();
    if (index == 0)
        MP_UI_SetAlignMTBSize(2);
    else if (index == 2)
        MP_UI_SetAlignMTBSize(6);
}

// Collects the value of each listed key from its control and writes them together. The expected
// type decides how a control is read; if the control is missing or of another kind, the key is
// left out of the file. The four types cover groups, buttons, combo boxes, decimal spin boxes and
// sliders, but neither the preset list nor the whole-number Kelvin field, so the chosen
// temperature is not saved.
bool HDRRAWDevelopmentWindow::SaveSettings(const QString &name)
{
    QVariantMap values;
    for (const SRawDevKey &key : kRawDevelopmentKeys) {
        const QString keyName = QString::fromLatin1(key.pszKey);
        QObject *control = StoredControl(keyName);
        switch (key.eType) {
        case ERawDevValue::Bool:
            if (auto *group = qobject_cast<QGroupBox *>(control))
                values.insert(keyName, group->isChecked());
            else if (auto *button = qobject_cast<QAbstractButton *>(control))
                values.insert(keyName, button->isChecked());
            break;
        case ERawDevValue::Index:
            if (auto *combo = qobject_cast<QComboBox *>(control))
                values.insert(keyName, combo->currentIndex());
            break;
        case ERawDevValue::Percent:
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
                values.insert(keyName, spin->value());
            break;
        case ERawDevValue::Relative:
            // Stored as the slider's relative value, the same form that LoadSettings gives back
            // through SetRelativeValue.
            if (auto *slider = qobject_cast<HDRSlider *>(control))
                values.insert(keyName, slider->GetRelativeValue());
            break;
        }
    }
    const QString path = RawDevelopmentSettingsPath(name);
    QString cause;
    const bool written = WriteRawDevelopmentSettings(path, values, &cause);
    // The window may be closing: the notice goes above the window beneath it.
    if (!written)
        GUI::ShowWriteFailure(parentWidget(), path, cause);
    // Runs even when the file could not be written, so the engine follows the window for this
    // session. The return value speaks for the file alone.
    ApplyMTBSize();
    return written;
}

// Sets each listed control from the file; keys that are absent leave their control as it is, so a
// missing file amounts to keeping the present values. toggled signals still fire, which keeps the
// check flags and the genetic box up to date.
void HDRRAWDevelopmentWindow::LoadSettings(const QString &name)
{
    const QVariantMap values = ReadRawDevelopmentSettings(RawDevelopmentSettingsPath(name));
    // Through the plain setters: the window's button rules do not run, so a file may leave
    // several or no buttons of a row checked, which the queries resolve.
    for (const SRawDevKey &key : kRawDevelopmentKeys) {
        const QString keyName = QString::fromLatin1(key.pszKey);
        const auto found = values.constFind(keyName);
        if (found == values.cend())
            continue;
        QObject *control = StoredControl(keyName);
        switch (key.eType) {
        case ERawDevValue::Bool:
            if (auto *group = qobject_cast<QGroupBox *>(control))
                group->setChecked(found->toBool());
            else if (auto *button = qobject_cast<QAbstractButton *>(control))
                button->setChecked(found->toBool());
            break;
        case ERawDevValue::Index:
            if (auto *combo = qobject_cast<QComboBox *>(control))
                combo->setCurrentIndex(found->toInt());
            break;
        case ERawDevValue::Percent:
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
                spin->setValue(found->toDouble());
            break;
        case ERawDevValue::Relative:
            if (auto *slider = qobject_cast<HDRSlider *>(control))
                slider->SetRelativeValue(found->toFloat());
            break;
        }
    }
    // The engine keeps its own copy of the size, so the loaded entry has to be passed on.
    ApplyMTBSize();
    // The setters above send no clicked signal, so the state of the local method list is worked
    // out here from the loaded group and box.
    UpdateLocalMethodEnabled();
}
