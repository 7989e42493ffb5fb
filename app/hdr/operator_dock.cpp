// Construction of the HDR operator dock from its catalogue, in layout order, and the
// read-outs and resets that the calculation and the main window use.

#include "hdr/operator_dock.h"

#include "hdr/dock_metrics.h"
#include "hdr/hdr_dock_host.h"
#include "hdr/hdr_dock_settings.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"
#include "foundation/main_window_hooks.h"
#include "views/info_docks.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Points to the dock constructed last and is null before the first one is complete. The destructor
// clears it only when it still points to the dock being destroyed.
HDROperatorDockWidget *g_pHDROperatorDock = nullptr;

// Set by SetCataloguePath; empty for the program's own catalogue.
static QString g_sCataloguePath;

// Outside the anonymous namespace: the resource's registration function is global.
static QString CataloguePath()
{
    if (!g_sCataloguePath.isEmpty())
        return g_sCataloguePath;
    // A static library's resources must be registered explicitly or the linker drops them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(operators);
        return true;
    }();
    (void)registered;
    return QStringLiteral(":/operators/HDROperators.xml");
}

namespace
{

// Translation context of every text taken from the catalogue. Lookups match on context and source
// text together, so the translation files must use exactly this string.
const char *const kCatalogueContext = "HDROperators.xml";

// The catalogue as far as it parses; nothing when the resource cannot be read.
QDomDocument ReadCatalogue()
{
    QDomDocument document;
    QFile file(CataloguePath());
    // A file that cannot be opened gives a null document. The list and page builders then find no
    // operator elements, and the dock is built with an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        std::printf("ERROR in HDROperators.xml: %s at line %d column %d\n", message.toLatin1().constData(), line,
                    column);
        std::fflush(stdout);
    }
    return document;
}

// The attribute's text is itself the translation key, passed as UTF-8 because translate takes a
// char pointer. A text without a translation comes back as written in the catalogue.
QString CatalogueText(const QDomElement &element, const char *attribute)
{
    return QCoreApplication::translate(kCatalogueContext,
                                       element.attribute(QLatin1String(attribute)).toUtf8().constData());
}

// Numbers that do not parse read as 0.
int Integer(const QDomElement &element, const char *attribute)
{
    return element.attribute(QLatin1String(attribute)).toInt();
}

// The test is on the text itself: only exactly "1" is visible.
bool Visible(const QDomElement &element)
{
    return element.attribute(QStringLiteral("visible")) == QLatin1String("1");
}

// Decides whether an operator gets a list row and a parameter page. A missing version reads as 0
// and passes, 200 still passes and 201 does not. Both builders must use this same test, or rows
// and pages would no longer match.
bool Listed(const QDomElement &element)
{
    return Visible(element) && Integer(element, "version") <= 200;
}

// Collects direct children only, in document order. The position in the returned list matters: for
// parameters it becomes the slot number.
QList<QDomElement> ChildElements(const QDomElement &parent, const QString &tag)
{
    QList<QDomElement> elements;
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        elements.append(child);
    return elements;
}

} // namespace

_QListWidgetWithContextMenu::_QListWidgetWithContextMenu(QWidget *parent) : QListWidget(parent)
{
    // Created once and reused by each menu that contextMenuEvent opens; the list owns it as its
    // parent.
    m_pResetAction =
        new QAction(QIcon::fromTheme(QStringLiteral("KontextMenuToDefault"), QIcon()), tr("zurücksetzen"), this);
    connect(m_pResetAction, &QAction::triggered, this, &_QListWidgetWithContextMenu::contextClick);
}

// Remembers the item under the pointer before the menu opens, because the action's triggered
// signal carries no item and contextClick runs while exec is still waiting. A click on empty space
// stores null and opens no menu.
void _QListWidgetWithContextMenu::contextMenuEvent(QContextMenuEvent *event)
{
    m_pContextItem = itemAt(event->pos());
    if (m_pContextItem) {
        QMenu menu(this);
        menu.addAction(m_pResetAction);
        menu.exec(event->globalPos());
    }
    QListWidget::contextMenuEvent(event);
}

// Relies on sender(), so it works only as a slot of the reset action; called directly, it finds no
// sender and emits nothing.
void _QListWidgetWithContextMenu::contextClick()
{
    if (sender() == m_pResetAction)
        emit itemContextResetClicked(m_pContextItem);
}

// Takes effect for docks constructed afterwards, since the catalogue is read in the constructor
// only. An empty path selects the built-in catalogue again.
void HDROperatorDockWidget::SetCataloguePath(const QString &path)
{
    g_sCataloguePath = path;
}

// Builds all groups in an order that matters: the operator list sizes the slider table that the
// parameter pages fill, and the final reset needs widgets from every stage. Signals from the list
// are connected only after its first row is selected, so building it runs no slot.
HDROperatorDockWidget::HDROperatorDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : HDRDockWidget(title, parent, flags)
{
    // A cast across to an unrelated interface, resolved at run time. The result is null when there
    // is no parent or the parent does not implement the interface.
    m_pHost = dynamic_cast<IHDRDockHost *>(parent);
    // Read once and handed to both the list and the page builder, so that row numbers and page
    // numbers come from the same document.
    const QDomDocument catalogue = ReadCatalogue();

    // Makes the content widget always take its layout's size hint, so showing or hiding a group
    // resizes it. That resize is what the event filter installed at the end reacts to.
    m_pContentLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pContentLayout->setSpacing(5);
    m_pContentLayout->setContentsMargins(9, 11, 7, 11);
    const int extra = HDRDocks::ScreenExtra();
    setFixedWidth(extra + 287 + (HDRDocks::IsLargeScreen() ? 5 : 0));

    BuildExportButtons();
    BuildFusionGroups();
    BuildOperatorList(catalogue);
    BuildPresetGroup();
    // The list was created before the preset group but enters the layout only now, which places it
    // below whatever that group has added.
    m_pContentLayout->addWidget(m_pOperatorListWidget);

    m_pSmoothingGroupBox = new QGroupBox(QString(), m_pContent);
    m_pSmoothingGroupBox->setObjectName(QStringLiteral("m_pSmoothingGroupBox"));
    m_pSmoothingGroupBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDRSmoothing Groupbox")));
    m_pSmoothingGroupBox->setFixedHeight(HDRDocks::BySize(50, 54, 66));
    auto *smoothingLayout = new QVBoxLayout(m_pSmoothingGroupBox);
    smoothingLayout->setContentsMargins(4, HDRDocks::BySize(4, 8, 12), 4, 5);
    m_pSmoothingComboBox = new GUI::CComboBox(m_pSmoothingGroupBox, false);
    m_pSmoothingComboBox->setObjectName(QStringLiteral("m_pSmoothingComboBox"));
    m_pSmoothingComboBox->setMinimumWidth(245);
    m_pSmoothingComboBox->setFixedHeight(HDRDocks::BySize(24, 24, 32));
    // The combo box is still empty here. The first entry added later makes index 0 current and so
    // runs smoothingSelected, unless signals are held back at that time.
    connect(m_pSmoothingComboBox, &QComboBox::currentIndexChanged, this, &HDROperatorDockWidget::smoothingSelected);
    smoothingLayout->addWidget(m_pSmoothingComboBox);
    m_pContentLayout->addWidget(m_pSmoothingGroupBox);

    m_pParameterGroupBox = new QGroupBox(QString(), m_pContent);
    m_pParameterGroupBox->setObjectName(QStringLiteral("m_pParameterGroupBox"));
    auto *parameterLayout = new QVBoxLayout(m_pParameterGroupBox);
    parameterLayout->setContentsMargins(0, 0, 0, 0);
    m_pParameterStackedWidget = new QStackedWidget(m_pParameterGroupBox);
    m_pParameterStackedWidget->setObjectName(QStringLiteral("m_pParameterStackedWidget"));
    parameterLayout->addWidget(m_pParameterStackedWidget);
    m_pContentLayout->addWidget(m_pParameterGroupBox);

    // The page follows the row before the slot runs that reads it.
    connect(m_pOperatorListWidget, &QListWidget::currentRowChanged, m_pParameterStackedWidget,
            &QStackedWidget::setCurrentIndex);
    connect(m_pOperatorListWidget, &QListWidget::currentRowChanged, this, &HDROperatorDockWidget::operatorSelected);
    connect(m_pOperatorListWidget, &QListWidget::itemDoubleClicked, this, &HDROperatorDockWidget::itemDoubleClicked);
    // The context menu's reset shares the slot of a double click, so both gestures have the same
    // effect on the item.
    connect(m_pOperatorListWidget, &_QListWidgetWithContextMenu::itemContextResetClicked, this,
            &HDROperatorDockWidget::itemDoubleClicked);
    connect(m_pOperatorListWidget, &QListWidget::itemEntered, this, &HDROperatorDockWidget::listItemEntered);
    // Without mouse tracking the list would emit itemEntered only while a button is held down.
    m_pOperatorListWidget->setMouseTracking(true);

    BuildParameterPages(catalogue);
    UpdateParameterStyleSheet();
    BuildDeGhostGroup();
    BuildDepthMapGroup();
    BuildDynamicGroup();

    // The width was fixed above, so it can be read before the dock is shown: with no screen extra
    // on a smaller screen it is 287, which leaves 247 for the combo box.
    m_pPresetComboBox->setFixedWidth(width() - 40);
    m_pOperatorListWidget->hide();
    m_pSmoothingGroupBox->hide();
    m_pParameterGroupBox->hide();
    // The starting height. FitHeightToContents never goes below it and leaves it alone until the
    // dock is visible.
    setFixedHeight(kDockHeight);
    m_pSigmoidGroupBox->hide();

    {
        // Only what the dock itself would emit is held back; the slots that the list and
        // the combo boxes reach run.
        const QSignalBlocker blocker(this);
        // Has to follow all the Build calls, because it uses the sigmoid slider and changes the
        // list row, whose slots are connected by now.
        ResetAllOperators();
    }
    // Set only after the reset, so code that reaches the dock through this pointer never gets one
    // without its start values. The model likewise gets its answers from this dock only from the
    // next line on.
    g_pHDROperatorDock = this;
    RegisterOperatorDockSettings(this);
    m_pContent->adjustSize();
    // The content keeps its layout's size: it grows and shrinks as controls are shown or
    // hidden, and the dock follows it; so it does when a larger font makes its title bar
    // take more of the scroll area.
    m_pContent->installEventFilter(this);
    m_pScrollArea->installEventFilter(this);
}

// Withdraws the dock from the model first, while its widgets still exist, since the model's
// questions are answered by reading the list and the sliders.
HDROperatorDockWidget::~HDROperatorDockWidget()
{
    RegisterOperatorDockSettings(nullptr);
    // Leaves the pointer alone if another dock has taken it over in the meantime.
    if (g_pHDROperatorDock == this)
        g_pHDROperatorDock = nullptr;
    // The child widgets outlive this body: the gradient label must not draw any more.
    m_pDeGhostGradientLabel = nullptr;
}

// Creates the export and cancel buttons, all hidden. SetImportApplication later decides which of
// them appear.
void HDROperatorDockWidget::BuildExportButtons()
{
    const struct {
        // A reference to the member pointer, so the assignment in the loop below fills the dock's
        // own member and not a copy in the table.
        GUI::CPushButton *&button;
        const char *name;
        // Captions and tooltips are only marked for translation in the table; tr looks them up in
        // the loop.
        const char *caption;
        const char *tooltip;
        int height;
        bool green;
        void (HDROperatorDockWidget::*slot)();
    } buttons[] = {
        {m_pExportLRButton, "m_pExportLRButton", QT_TR_NOOP("Export -> Lightroom"),
         QT_TR_NOOP("tooltip Abschließen and Export to LR"), 46, true, &HDROperatorDockWidget::exportLRButtonClicked},
        {m_pExportPSButton, "m_pExportPSButton", QT_TR_NOOP("Export -> Photoshop"),
         QT_TR_NOOP("tooltip Abschließen and Export to Photoshop"), 46, true,
         &HDROperatorDockWidget::exportPSButtonClicked},
        {m_pExportPSEButton, "m_pExportPSEButton", QT_TR_NOOP("Export -> Photoshop Elements"),
         QT_TR_NOOP("tooltip Abschließen and Export to Photoshop Elements"), 46, true,
         &HDROperatorDockWidget::exportPSEButtonClicked},
        {m_pExportCancelButton, "m_pExportCancelButton", QT_TR_NOOP("Abbrechen"),
         QT_TR_NOOP("tooltip Export Abbrechen"), 36, false, &HDROperatorDockWidget::exportCancelButtonClicked},
    };
    for (const auto &b : buttons) {
        b.button = new GUI::CPushButton(m_pContent);
        b.button->setObjectName(QLatin1String(b.name));
        b.button->setFlat(true);
        b.button->setIcon(
            QIcon::fromTheme(b.green ? QStringLiteral("PluginSendTo") : QStringLiteral("PluginCancel"), QIcon()));
        b.button->setText(QStringLiteral("  ") + tr(b.caption));
        b.button->setToolTip(HDRDocks::ToolTipText(tr(b.tooltip)));
        b.button->setFixedHeight(b.height);
        connect(b.button, &QPushButton::clicked, this, b.slot);
        m_pContentLayout->addWidget(b.button);
        b.button->hide();
    }
    // Needs all four buttons, so it comes after the loop that creates them.
    SetExportButtonStyles();
}

// Builds the group for the HDR method and the group of fusion sums, both hidden. Every control in
// them that has choices gets its starting choice before its signal can reach a slot, or in a way
// that does not trigger it.
void HDROperatorDockWidget::BuildFusionGroups()
{
    const int extra = HDRDocks::ScreenExtra();
    const int comboHeight = HDRDocks::BySize(24, 24, 32);

    m_pHDRFusionGroupBox = new QGroupBox(tr("HDR Methode"), m_pContent);
    m_pHDRFusionGroupBox->setObjectName(QStringLiteral("m_pHDRFusionGroupBox"));
    m_pHDRFusionGroupBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDRFusion Groupbox")));
    auto *fusionLayout = new QVBoxLayout(m_pHDRFusionGroupBox);
    fusionLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *modeRow = new QHBoxLayout;
    m_pHDRMode1Button = new GUI::CPushButton(m_pHDRFusionGroupBox);
    m_pHDRMode1Button->setObjectName(QStringLiteral("m_pHDRMode1Button"));
    m_pHDRMode1Button->setIcon(QIcon::fromTheme(QStringLiteral("HDRMode1"), QIcon()));
    m_pHDRMode1Button->setToolTip(HDRDocks::ToolTipText(tr("tooltip 32-Bit HDR")));
    m_pHDRMode2Button = new GUI::CPushButton(m_pHDRFusionGroupBox);
    m_pHDRMode2Button->setObjectName(QStringLiteral("m_pHDRMode2Button"));
    m_pHDRMode2Button->setIcon(QIcon::fromTheme(QStringLiteral("HDRMode2"), QIcon()));
    m_pHDRMode2Button->setToolTip(HDRDocks::ToolTipText(tr("tooltip 64-Bit ultra HDR")));
    // Both mode buttons share one slot and are checkable, but no button group links them: nothing
    // here makes one release the other, so that is left to the slot.
    for (GUI::CPushButton *button : {m_pHDRMode1Button, m_pHDRMode2Button}) {
        button->setFixedSize(extra / 2 + 115, HDRDocks::BySize(32, 32, 40));
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, &HDROperatorDockWidget::hdrFusionButtonClicked);
        modeRow->addWidget(button);
    }
    // The second mode is the start state. setChecked does not emit clicked, so the slot does not
    // run although it is already connected.
    m_pHDRMode2Button->setChecked(true);
    fusionLayout->addLayout(modeRow);

    auto *metricRow = new QHBoxLayout;
    m_pFusionMetricLabel = new _QLabel(tr("Szenario"), m_pHDRFusionGroupBox);
    m_pFusionMetricLabel->setObjectName(QStringLiteral("m_pFusionMetricLabel"));
    m_pFusionMetricLabel->setFixedWidth(80);
    metricRow->addWidget(m_pFusionMetricLabel);
    m_pFusionMetricComboBox = new GUI::CComboBox(m_pHDRFusionGroupBox, false);
    m_pFusionMetricComboBox->setObjectName(QStringLiteral("m_pFusionMetricComboBox"));
    for (const char *entry :
         {QT_TR_NOOP("Metrik: Tageslicht"), QT_TR_NOOP("Metrik: Landschaft"), QT_TR_NOOP("Metrik: blaue Stunde"),
          QT_TR_NOOP("Metrik: Architektur"), QT_TR_NOOP("Metrik: Innenraum"), QT_TR_NOOP("Metrik: Nachtaufnahme"),
          QT_TR_NOOP("Metrik: Innen & Außen")})
        m_pFusionMetricComboBox->addItem(tr(entry));
    // The entries and the index are set before the connection is made. Adding the first entry to
    // an empty combo box already changes the index from -1 to 0 and would otherwise run the slot.
    m_pFusionMetricComboBox->setCurrentIndex(0);
    m_pFusionMetricComboBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDRFusion Metric Combobox")));
    m_pFusionMetricComboBox->setMaxVisibleItems(20);
    m_pFusionMetricComboBox->setFixedHeight(comboHeight);
    connect(m_pFusionMetricComboBox, &QComboBox::currentIndexChanged, this,
            &HDROperatorDockWidget::fusionMetricComboBoxIndexChanged);
    metricRow->addWidget(m_pFusionMetricComboBox);
    fusionLayout->addLayout(metricRow);

    m_pFusionComboBox = new GUI::CComboBox(m_pHDRFusionGroupBox, false);
    m_pFusionComboBox->setObjectName(QStringLiteral("m_pFusionComboBox"));
    m_pFusionComboBox->addItem(tr("Diskrete Fusion (standard)"));
    m_pFusionComboBox->addItem(tr("Integrale Fusion (Ultra HDR)"));
    m_pFusionComboBox->setCurrentIndex(0);
    m_pFusionComboBox->setFixedSize(extra + 245, comboHeight);
    m_pFusionComboBox->setMaxVisibleItems(10);
    m_pFusionComboBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDRFusion Combobox")));
    connect(m_pFusionComboBox, &QComboBox::currentIndexChanged, this,
            &HDROperatorDockWidget::fusionComboBoxIndexChanged);
    fusionLayout->addWidget(m_pFusionComboBox);
    m_pContentLayout->addWidget(m_pHDRFusionGroupBox);
    // The list type is spelled out because the pointers have different types, from which the
    // compiler could not deduce a common one. The inner controls are hidden on their own as well,
    // so showing the group box alone does not bring them up.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_pFusionComboBox, m_pFusionMetricLabel,
                                                            m_pFusionMetricComboBox, m_pHDRFusionGroupBox})
        widget->hide();

    m_pFusionSumGroupBox = new QGroupBox(tr("Fusion HDR-Sums Groupbox"), m_pContent);
    m_pFusionSumGroupBox->setObjectName(QStringLiteral("m_pFusionSumGroupBox"));
    m_pFusionSumGroupBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip Fusion HDR-Sums Groupbox")));
    auto *sumLayout = new QVBoxLayout(m_pFusionSumGroupBox);
    sumLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *sumRow = new QHBoxLayout;
    const struct {
        // As with the export buttons, a reference to the member. The comparison with
        // m_pFusionSharpButton in the loop works because that member has just been assigned
        // through it.
        GUI::CPushButton *&button;
        const char *name;
        const char *icon;
        const char *tooltip;
    } sums[] = {
        {m_pFusionSum1Button, "m_pFusionSum1Button", "HDRFusionSum1", QT_TR_NOOP("tooltip Fusion HDR-Sums x3")},
        {m_pFusionSum2Button, "m_pFusionSum2Button", "HDRFusionSum2", QT_TR_NOOP("tooltip Fusion HDR-Sums x5")},
        {m_pFusionSum3Button, "m_pFusionSum3Button", "HDRFusionSum3", QT_TR_NOOP("tooltip Fusion HDR-Sums x7")},
        {m_pFusionSharpButton, "m_pFusionSharpButton", "HDRFusionSharp", QT_TR_NOOP("tooltip HDR-Fusion Razor Sharp")},
    };
    const int buttonHeight = HDRDocks::BySize(36, 36, 42);
    for (const auto &s : sums) {
        s.button = new GUI::CPushButton(m_pFusionSumGroupBox);
        s.button->setObjectName(QLatin1String(s.name));
        s.button->setIcon(QIcon::fromTheme(QLatin1String(s.icon), QIcon()));
        s.button->setToolTip(HDRDocks::ToolTipText(tr(s.tooltip)));
        s.button->setCheckable(true);
        connect(s.button, &QPushButton::clicked, this, &HDROperatorDockWidget::hdrFusionSumButtonClicked);
        // The last button is set apart by a gap and is narrower. With no screen extra the row
        // takes 3 x 50 + 36 + 32 = 218 pixels plus the layout's spacing; any extra is split over
        // the four buttons by integer division.
        if (s.button == m_pFusionSharpButton) {
            sumRow->addSpacing(36);
            s.button->setFixedSize(extra / 4 + 32, buttonHeight);
        } else {
            s.button->setFixedSize(extra / 4 + 50, buttonHeight);
        }
        sumRow->addWidget(s.button);
    }
    sumLayout->addLayout(sumRow);
    m_pContentLayout->addWidget(m_pFusionSumGroupBox);
    m_pFusionSumGroupBox->hide();
}

// Adds one row for each listed operator and counts them. The count and the row order are the basis
// for the slider table and the parameter pages, so this must run before BuildParameterPages.
void HDROperatorDockWidget::BuildOperatorList(const QDomDocument &catalogue)
{
    m_pOperatorListWidget = new _QListWidgetWithContextMenu(m_pContent);
    m_pOperatorListWidget->setObjectName(QStringLiteral("m_pOperatorListWidget"));
    for (const QDomElement &element : ChildElements(catalogue.documentElement(), QStringLiteral("operator"))) {
        if (!Listed(element))
            continue;
        ++m_iOperatorCount;
        auto *item = new QListWidgetItem(CatalogueText(element, "name"), m_pOperatorListWidget);
        // The kernel name travels with the row as user data, where GetCurrentKernel reads it; the
        // visible text is translated and cannot serve as a key.
        item->setData(Qt::UserRole, element.attribute(QStringLiteral("kernel")));
        // The catalogue value is the alpha of a white background, limited to what QColor accepts:
        // 300 becomes 255, and a missing value reads as 0, fully transparent.
        item->setBackground(QColor(255, 255, 255, std::clamp(Integer(element, "whiteopacity"), 0, 255)));
    }
    // No slot is connected yet, so this selection triggers nothing. It agrees with the parameter
    // stack, which shows its first page by default.
    if (m_pOperatorListWidget->count() > 0)
        m_pOperatorListWidget->setCurrentRow(0);
    // Room for all rows and one more, so ten rows of 20 pixels give 220. An empty list has a row
    // hint of -1; the lower limit of 8 then keeps the height positive.
    m_pOperatorListWidget->setFixedHeight(int(m_iOperatorCount + 1) *
                                          std::max(8, m_pOperatorListWidget->sizeHintForRow(0)));
    // One entry per operator with all slots null. A slot stays null when its parameter gets no
    // slider, so every reader has to test for that.
    m_pParameterSliders.assign(m_iOperatorCount, {});
}

// Builds one page per listed operator, with the same filter and order as BuildOperatorList. Hence
// the list row, the page index and the first index of m_pParameterSliders are the same number,
// which the direct connection from list to stack depends on.
void HDROperatorDockWidget::BuildParameterPages(const QDomDocument &catalogue)
{
    int row = 0;
    for (const QDomElement &element : ChildElements(catalogue.documentElement(), QStringLiteral("operator"))) {
        if (!Listed(element))
            continue;
        // The dock is only the first parent; adding the page to the stack hands it over.
        auto *page = new QWidget(this);
        m_pParameterStackedWidget->addWidget(page);
        auto *layout = new QVBoxLayout(page);
        layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        const QList<QDomElement> parameters = ChildElements(element, QStringLiteral("parameter"));
        // Counts hidden parameters and other types too, because they still occupy a slot. It also
        // bounds the orders tried below, so a parameter is placed only if its order lies between 0
        // and count - 1.
        const int count = int(parameters.size());
        // By ascending "order"; equal orders in document order. A parameter keeps its
        // position in the catalogue as its slot: that, not the order, decides which
        // engine parameter it drives.
        for (int order = 0; order < count; ++order) {
            // Example: three parameters with the orders 2, 0 and 1 appear on the page as slots 1,
            // 2, 0, while each slider is still stored under its own slot.
            for (int slot = 0; slot < count; ++slot) {
                const QDomElement &parameter = parameters[slot];
                if (!Visible(parameter) || Integer(parameter, "order") != order)
                    continue;
                // A parameter without a type counts as a slider; one of another type is passed
                // over but keeps its slot number.
                if (parameter.attribute(QStringLiteral("type"), QStringLiteral("slider")) != QLatin1String("slider"))
                    continue;
                // The engine has no parameter beyond its eleventh.
                if (slot >= kMaxParameters)
                    continue;
                // A negative grating is raised to 0 before the conversion to unsigned, which would
                // otherwise turn it into a huge number.
                auto *slider =
                    new HDRSlider(page, CatalogueText(parameter, "name"), CatalogueText(parameter, "low"),
                                  CatalogueText(parameter, "high"), parameter.attribute(QStringLiteral("unit")),
                                  Integer(parameter, "min"), Integer(parameter, "max"), 5,
                                  unsigned(std::max(0, Integer(parameter, "grating"))), false,
                                  CatalogueText(parameter, "style"), false, 1);
                // The name carries row and slot, for example Operator2Parameter0 for the first
                // parameter of the third operator.
                slider->setObjectName(QStringLiteral("Operator%1Parameter%2").arg(row).arg(slot));
                m_pParameterSliders[size_t(row)][size_t(slot)] = slider;
                layout->addWidget(slider);
                slider->setToolTip(HDRDocks::ToolTipText(CatalogueText(parameter, "tooltip")));
                // The default is a fraction of the slider's range, not a value in its unit. A
                // missing or unreadable one reads as 0, and the default kept for later resets is
                // limited to 0 to 1.
                const float fraction = parameter.attribute(QStringLiteral("default")).toFloat();
                slider->SetRelativeValue(fraction);
                slider->SetDefaultValueRel(std::clamp(fraction, 0.0f, 1.0f));
                // Connected after the starting value is set, so building the pages does not run
                // the slot.
                connect(slider, &HDRSlider::valueUpdated, this, &HDROperatorDockWidget::parameterSliderValueChanged);
            }
        }
        // Advances for listed operators only; counting the skipped ones would shift all later
        // sliders away from their rows.
        ++row;
    }
}

// Builds the depth map group, hidden at first. Its controls are fixed here and do not come from
// the catalogue, and their sliders are not in m_pParameterSliders, so ResetOperatorParameters does
// not touch them.
void HDROperatorDockWidget::BuildDepthMapGroup()
{
    m_pDepthmapGroupBox = new QGroupBox(tr("Tiefenkarte"), m_pContent);
    m_pDepthmapGroupBox->setObjectName(QStringLiteral("m_pDepthmapGroupBox"));
    auto *layout = new QVBoxLayout(m_pDepthmapGroupBox);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_pDepthmapInvertButton = new GUI::CPushButton(m_pDepthmapGroupBox);
    m_pDepthmapInvertButton->setObjectName(QStringLiteral("m_pDepthmapInvertButton"));
    m_pDepthmapInvertButton->setText(QStringLiteral("  ") + tr("Tiefenkarte invertieren"));
    m_pDepthmapInvertButton->setToolTip(HDRDocks::ToolTipText(tr("tooltip Tiefenkarte invertieren checkbox")));
    m_pDepthmapInvertButton->setIcon(QIcon::fromTheme(QStringLiteral("ExposureSeriesInvertOrder"), QIcon()));
    m_pDepthmapInvertButton->setFixedHeight(HDRDocks::BySize(28, 28, 36));
    m_pDepthmapInvertButton->setCheckable(true);
    connect(m_pDepthmapInvertButton, &QPushButton::clicked, this, &HDROperatorDockWidget::depthmapInvertButtonClicked);
    layout->addWidget(m_pDepthmapInvertButton);

    m_pDepthmapSmoothSlider = new HDRSlider(
        m_pDepthmapGroupBox, tr("Depthmap Glättung"), tr("-"), tr("+"), QStringLiteral("%"), 0, 100, 10, 1, false,
        QStringLiteral("stop:0 #3f3f3f, stop:0.05 #bfbfbf, stop:0.11 #3f3f3f, stop:0.18 #bfbfbf, "
                       "stop:0.26 #3f3f3f, stop:0.35 #afafaf, stop:0.45 #4f4f4f, stop:0.56 #9f9f9f, "
                       "stop:0.68 #5f5f5f, stop:0.82 #8f8f8f, stop:1 #6f6f6f"),
        false, 1);
    m_pDepthmapSmoothSlider->setObjectName(QStringLiteral("m_pDepthmapSmoothSlider"));
    m_pDepthmapSmoothSlider->setToolTip(HDRDocks::ToolTipText(tr("Tooltip Depthmap Smooth Slider")));
    // Value and default are set to the same fraction, so a later reset returns the slider to this
    // start state. The connection follows afterwards to keep the slot from running now.
    m_pDepthmapSmoothSlider->SetRelativeValue(0.5f);
    m_pDepthmapSmoothSlider->SetDefaultValueRel(0.5f);
    connect(m_pDepthmapSmoothSlider, &HDRSlider::valueUpdated, this,
            &HDROperatorDockWidget::depthmapSmoothSliderValueChanged);
    layout->addWidget(m_pDepthmapSmoothSlider);

    m_pDepthmapErodeSlider = new HDRSlider(
        m_pDepthmapGroupBox, tr("Depthmap Erode"), tr("-"), tr("+"), QStringLiteral("%"), 0, 100, 10, 1, false,
        QStringLiteral("stop:0 #5f5f5f, stop:0.18 #9f9f9f, stop:0.32 #5f5f5f, stop:0.44 #9f9f9f, "
                       "stop:0.55 #5f5f5f, stop:0.65 #9f9f9f, stop:0.74 #5f5f5f, stop:0.82 #9f9f9f, "
                       "stop:0.89 #5f5f5f, stop:0.95 #9f9f9f, stop:1 #5f5f5f"),
        false, 1);
    m_pDepthmapErodeSlider->setObjectName(QStringLiteral("m_pDepthmapErodeSlider"));
    m_pDepthmapErodeSlider->setToolTip(HDRDocks::ToolTipText(tr("Tooltip Depthmap Erode Slider")));
    m_pDepthmapErodeSlider->SetRelativeValue(0.0f);
    m_pDepthmapErodeSlider->SetDefaultValueRel(0.0f);
    connect(m_pDepthmapErodeSlider, &HDRSlider::valueUpdated, this,
            &HDROperatorDockWidget::depthmapErodeSliderValueChanged);
    layout->addWidget(m_pDepthmapErodeSlider);

    m_pDepthmapSaveButton = new GUI::CPushButton(m_pDepthmapGroupBox);
    m_pDepthmapSaveButton->setObjectName(QStringLiteral("m_pDepthmapSaveButton"));
    m_pDepthmapSaveButton->setText(tr("Tiefenkarte speichern"));
    m_pDepthmapSaveButton->setIcon(QIcon::fromTheme(QStringLiteral("TiefenkarteSpeichern"), QIcon()));
    m_pDepthmapSaveButton->setToolTip(HDRDocks::ToolTipText(tr("tooltip Tiefenkarte speichern button")));
    m_pDepthmapSaveButton->setFixedHeight(HDRDocks::BySize(30, 30, 38));
    connect(m_pDepthmapSaveButton, &QPushButton::clicked, this, &HDROperatorDockWidget::depthmapSaveButtonClicked);
    layout->addWidget(m_pDepthmapSaveButton);

    m_pContentLayout->addWidget(m_pDepthmapGroupBox);
    m_pDepthmapGroupBox->hide();
}

// Returns the kernel name stored with the current row, or an empty string when no row is current,
// as with an empty catalogue.
QString HDROperatorDockWidget::GetCurrentKernel() const
{
    const QListWidgetItem *item = m_pOperatorListWidget->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Accepts any numbers: a row of -1 from a list without selection, or a slot out of range, gives
// null just as a slot without a slider does.
HDRSlider *HDROperatorDockWidget::ParameterSlider(int row, int slot) const
{
    if (row < 0 || row >= int(m_pParameterSliders.size()) || slot < 0 || slot >= kMaxParameters)
        return nullptr;
    return m_pParameterSliders[size_t(row)][size_t(slot)];
}

// Fills the caller's table from the current operator's sliders. Only column 0 is ever written; the
// other columns and slots without a slider stay 0. With sliders in slots 0 and 2 at 0.25 and 0.5,
// column 0 starts 0.25, 0, 0.5.
void HDROperatorDockWidget::GetParameters(float parameters[kMaxParameters][kParameterColumns]) const
{
    // The size is computed from the constants because the array parameter is really a pointer, and
    // sizeof on it would give the pointer's size.
    std::memset(parameters, 0, sizeof(float) * kMaxParameters * kParameterColumns);
    const int row = m_pOperatorListWidget->currentRow();
    for (int slot = 0; slot < kMaxParameters; ++slot)
        if (const HDRSlider *slider = ParameterSlider(row, slot))
            parameters[slot][0] = slider->GetRelativeValue();
}

// Returns every operator to its catalogue defaults, then selects the second operator, or the only
// one. The sliders come first, so the slots run by the row change already read default values.
void HDROperatorDockWidget::ResetAllOperators()
{
    for (int row = 0; row < int(m_iOperatorCount); ++row)
        ResetOperatorParameters(row);
    // Emits a change only when the row really differs. ResetParameters therefore moves to row 0
    // beforehand.
    if (m_pOperatorListWidget->count() > 0)
        m_pOperatorListWidget->setCurrentRow(m_iOperatorCount > 1 ? 1 : 0);
    m_pSigmoidSlider->ResetToDefault();
    // Called directly, so the curve is brought up to date without depending on the slider to
    // report a change.
    UpdateSigmoidCurve();
}

// Brings an existing dock to the state of a new one. The dock's own signals are held back
// throughout, so a caller that wants a recalculation must start it itself.
void HDROperatorDockWidget::ResetParameters()
{
    const QSignalBlocker blocker(this);
    {
        // Where a new dock stands before its reset: the first operator, the preset shown
        // but not applied. The reset then falls back from that preset as it does there.
        const QSignalBlocker listBlocker(m_pOperatorListWidget);
        // These two blockers end with the inner block. The row change in ResetAllOperators, from 0
        // to 1, must reach the slots again; had the list stayed on row 1, that call would change
        // nothing and no slot would run.
        const QSignalBlocker presetBlocker(m_pPresetComboBox);
        if (m_pOperatorListWidget->count() > 0)
            m_pOperatorListWidget->setCurrentRow(0);
        m_pPresetComboBox->setCurrentIndex(3);
    }
    // The stack did not hear of the silent move to row 0. With a single operator no further row
    // change follows, so the page has to be set here.
    if (m_pParameterStackedWidget && m_pOperatorListWidget->currentRow() >= 0)
        m_pParameterStackedWidget->setCurrentIndex(m_pOperatorListWidget->currentRow());
    ResetAllOperators();
}

// Resets one operator's sliders without reporting it: their signals are blocked, so
// parameterSliderValueChanged does not run for each of them. An invalid row is ignored.
void HDROperatorDockWidget::ResetOperatorParameters(int row)
{
    if (row < 0 || row >= int(m_iOperatorCount) || row >= int(m_pParameterSliders.size()))
        return;
    for (HDRSlider *slider : m_pParameterSliders[size_t(row)])
        if (slider) {
            const QSignalBlocker blocker(slider);
            slider->ResetToDefault();
        }
}

// Shows the export button whose application name matches exactly, including case; any other name
// hides all three. The cancel button depends on the plugin type alone.
void HDROperatorDockWidget::SetImportApplication(const QString &application, const QString &pluginType)
{
    m_pExportLRButton->setVisible(application == QLatin1String("Lightroom"));
    m_pExportPSButton->setVisible(application == QLatin1String("Photoshop"));
    m_pExportPSEButton->setVisible(application == QLatin1String("Photoshop Elements"));
    m_pExportCancelButton->setVisible(pluginType == QLatin1String("FILTER"));
    // The visible buttons change the content's height. While the dock is hidden this call does
    // nothing, and showEvent makes up for it.
    FitHeightToContents();
}

// Grows or shrinks the dock by the difference between what the content needs and what the scroll
// area offers. With a dock 660 high, an area of 640 and content of 700, it is short by 60 and
// becomes 720. A negative difference shrinks it, but not below kDockHeight.
void HDROperatorDockWidget::FitHeightToContents()
{
    // Until the dock is laid out its scroll area has no height to measure.
    if (!isVisible())
        return;
    m_pContent->adjustSize();
    const int shortBy = m_pContent->sizeHint().height() - m_pScrollArea->contentsRect().height();
    const int wanted = std::max(kDockHeight, height() + shortBy);
    // Setting the height causes resize events that lead back into this method. The chain ends here
    // once the wanted height is reached.
    if (wanted != height())
        setFixedHeight(wanted);
}

// The first point at which the dock counts as visible, so height changes skipped while it was
// hidden are caught up here.
void HDROperatorDockWidget::showEvent(QShowEvent *event)
{
    HDRDockWidget::showEvent(event);
    FitHeightToContents();
}

void HDROperatorDockWidget::resizeEvent(QResizeEvent *event)
{
    HDRDockWidget::resizeEvent(event);
    FitHeightToContents();
}

// Watches the content and its scroll area for size changes that do not resize the dock itself. The
// event is only observed: the base class decides whether it goes on.
bool HDROperatorDockWidget::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_pContent || watched == m_pScrollArea) && event->type() == QEvent::Resize)
        FitHeightToContents();
    return HDRDockWidget::eventFilter(watched, event);
}

// Without main window hooks, as in a program part that runs without the main window, the buttons
// keep their default look.
void HDROperatorDockWidget::SetExportButtonStyles()
{
    if (!g_MainWindowHooks)
        return;
    for (GUI::CPushButton *button : {m_pExportLRButton, m_pExportPSButton, m_pExportPSEButton})
        g_MainWindowHooks->SetGreenButtonStyle(button);
    g_MainWindowHooks->SetRedButtonStyle(m_pExportCancelButton);
}

void HDROperatorDockWidget::UpdateParameterStyleSheet()
{
    ApplyOperatorPanelStyle(m_pParameterStackedWidget);
}

// Replaces the caller's text with the translation found under this key; without a translation the
// key itself is returned.
void HDROperatorDockWidget::GetHelpText(QString &text)
{
    text = tr("HDROperatorDockWidget Velquin");
}

// Passes the key on to the main window's hooks; without hooks the event is dropped.
void HDROperatorDockWidget::ReportUsageEvent(const QString &key) const
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->ReportUsageEvent(key);
}
