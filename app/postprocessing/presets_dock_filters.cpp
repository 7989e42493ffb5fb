// The panel above the preset boxes: the category buttons with their counts, the dock's
// tool buttons, the search line and the list of search tags, and the rule that decides
// which boxes are shown.

#include "postprocessing/presets_dock.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "pipeline/post_processing.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/tool_tips.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdio>

namespace
{

// Builds the panel from a fixed table of categories and decides from its state which preset boxes
// show. A button click checks that button alone, then the boxes are filtered by the checked button
// and after that by the search text. The search line and the tag list set each other, so signals
// are blocked wherever one is changed just to follow the other. Buttons and their plain texts
// share one index, and so do the search tags and the list's entries. createTopPanel() has to run
// first, as the other methods use its buttons and search controls without a null check.
struct SCategory {
    // A new row starts when this number differs from the previous entry's, so entries of one row
    // must stand next to each other.
    int row;
    // Compared with GetCategory() of a preset. The empty key of the first entry is not compared,
    // because index 0 is handled as "all".
    const char *key;
    // Only marked for translation here; tr() looks it up when the panel is built.
    const char *text;
};

// In button order; the favourites button comes last. Its key matches no preset.
const SCategory kCategories[] = {
    {1, "", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Alle")},
    {1, "user", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Benutzer")},
    {2, "natural", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Natürlich")},
    {2, "surreal", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Surreal")},
    {3, "landscape", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Landschaft")},
    {3, "architecture", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Architektur")},
    {4, "portrait", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Portrait")},
    {4, "artistic", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Künstlerisch")},
    {5, "tone", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Tonung")},
    {5, "fx", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "FX")},
    {6, "lightfx", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Lichteffekt")},
    {6, "street", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Street-Fotografie")},
    {7, "vignette", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Vignette")},
    {7, "border", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Rahmen")},
    {8, "favourites", QT_TRANSLATE_NOOP("HDRPresetsDockWidget", "Favouriten")},
};

int FilterButtonWidth()
{
    return GUI::ScreenExtra() / 2 + 126;
}

// The row joins the panel's layout while still empty, which gives it an owner at once. The fixed
// button widths reckon with its spacing of 2.
QHBoxLayout *NewRow(QVBoxLayout *panel)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    panel->addLayout(row);
    return row;
}

} // namespace

QWidget *HDRPresetsDockWidget::createTopPanel()
{
    const int w0 = FilterButtonWidth();
    const int h = GUI::IsLargeScreen() ? 32 : 24;
    const int gap = GUI::IsLargeScreen() ? 4 : 2;
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("presetsTopPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(1);
    // Holds the panel at the size its contents ask for, so the dock cannot stretch or squeeze it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QHBoxLayout *row = nullptr;
    // No entry uses row 0, so the first one always opens a row and the pointer above is set before
    // a button is added.
    int rowNumber = 0;
    for (const SCategory &category : kCategories) {
        if (category.row != rowNumber) {
            if (category.row == 2 || category.row == 8)
                layout->addSpacing(gap);
            row = NewRow(layout);
            rowNumber = category.row;
        }
        const int height = category.row == 1 ? (GUI::IsLargeScreen() ? 28 : 24) : -1;
        _QPushButton *button = addFilterButton(panel, tr(category.text), QLatin1String(category.key), height);
        // addFilterButton() has already appended the button, hence the - 1: the first is
        // filterButton0.
        button->setObjectName(QStringLiteral("filterButton%1").arg(m_FilterButtons.size() - 1));
        row->addWidget(button);
    }
    // Relies on the favourites entry being last in the table. Enabling, counting and filtering all
    // find the button by this index.
    m_iFavouritesButtonIndex = int(m_FilterButtons.size()) - 1;
    _QPushButton *favourites = m_FilterButtons.back();
    // As wide as two category buttons and the gap between them: with w0 = 126 this is 254 = 126 +
    // 2 + 126.
    favourites->setFixedWidth(2 * (w0 - 1) + 4);
    favourites->setFixedHeight(h);
    favourites->setIcon(QIcon::fromTheme(QStringLiteral("PresetFavourite")));

    layout->addSpacing(gap);
    row = NewRow(layout);
    row->setAlignment(Qt::AlignLeft);
    // The row is captured by reference, so a button lands in whichever row is current at the call.
    // That is how the shop button comes between import and export further down.
    const auto iconButton = [&](const char *name, const char *icon, const QString &toolTip, int buttonWidth) {
        auto *button = new GUI::CPushButton(panel);
        button->setObjectName(QLatin1String(name));
        button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        button->setToolTip(GUI::ToolTipHtml(toolTip));
        button->setFixedSize(buttonWidth, h);
        row->addWidget(button);
        return button;
    };
    // The three widths fill the same line as the favourites button: with w0 = 126, 109 + 2 + 32 +
    // 2 + 109 = 254.
    m_pGalleryButton = iconButton("galleryButton", "Gallery", tr("tooltip Galerie erstellen"), w0 - 17);
    m_pBrowserButton = iconButton("browserButton", "HDRBrowser", tr("tooltip PresetBrowser erstellen"), 32);
    m_pCombineButton =
        iconButton("combineButton", "PresetCombiner", tr("tooltip Votreinstellungen kombinieren"), w0 - 17);
    connect(m_pGalleryButton, &QPushButton::clicked, this, &HDRPresetsDockWidget::galleryButtonClicked);
    connect(m_pBrowserButton, &QPushButton::clicked, this, &HDRPresetsDockWidget::presetBrowserButtonClicked);
    connect(m_pCombineButton, &QPushButton::clicked, this, &HDRPresetsDockWidget::combineButtonClicked);

    row = NewRow(layout);
    row->setAlignment(Qt::AlignLeft);
    auto *importButton = new QPushButton(tr("Preset Import"), panel);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setToolTip(GUI::ToolTipHtml(tr("Tooltip Preset Import")));
    importButton->setFixedSize(w0 - 17, h);
    connect(importButton, &QPushButton::clicked, this, &HDRPresetsDockWidget::importButtonClicked);
    row->addWidget(importButton);
    GUI::CPushButton *shop = iconButton("shopButton", "ShopPage", tr("Tooltip Shop"), 32);
    connect(shop, &QPushButton::clicked, this, &HDRPresetsDockWidget::shopButtonClicked);
    auto *exportButton = new QPushButton(tr("Preset Export"), panel);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setToolTip(GUI::ToolTipHtml(tr("Tooltip Preset Export")));
    exportButton->setFixedSize(w0 - 17, h);
    connect(exportButton, &QPushButton::clicked, this, &HDRPresetsDockWidget::exportButtonClicked);
    row->addWidget(exportButton);

    row = NewRow(layout);
    m_pSearchLineEdit = new GUI::CLineEdit(1, QStringLiteral("LineeditSearch"), this);
    m_pSearchLineEdit->setObjectName(QStringLiteral("presetSearchLineEdit"));
    m_pSearchLineEdit->setToolTip(GUI::ToolTipHtml(tr("Tooltip PP Preset Suchfilter")));
    m_pSearchLineEdit->setMaxLength(100);
    m_pSearchLineEdit->setFixedSize(w0, h);
    m_pSearchLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // textChanged also fires for setText(), so a tag picked from the list runs through the same
    // filter as typed text.
    connect(m_pSearchLineEdit, &QLineEdit::textChanged, this, &HDRPresetsDockWidget::updateSearchFilterList);
    row->addWidget(m_pSearchLineEdit);
    m_pSearchTagComboBox = new GUI::CComboBox(this);
    m_pSearchTagComboBox->setObjectName(QStringLiteral("presetSearchTagComboBox"));
    m_pSearchTagComboBox->setToolTip(GUI::ToolTipHtml(tr("Tooltip PP Preset SearchTag Combobox")));
    m_pSearchTagComboBox->setMaxVisibleItems(20);
    m_pSearchTagComboBox->setFixedSize(w0 + 1, h);
    connect(m_pSearchTagComboBox, &QComboBox::currentIndexChanged, this,
            &HDRPresetsDockWidget::filterTagComboBoxIndexChanged);
    row->addWidget(m_pSearchTagComboBox);
    return panel;
}

// Appends the button and its text together; the later methods look both up by one index.
_QPushButton *HDRPresetsDockWidget::addFilterButton(QWidget *parent, const QString &text, const QString &key,
                                                    int height)
{
    auto *button = new _QPushButton(parent, text, key);
    button->setFixedWidth(FilterButtonWidth());
    button->setCheckable(true);
    // The list is still empty for the first button only, so the panel starts with that one
    // checked. This must stay ahead of the append.
    button->setChecked(m_FilterButtons.isEmpty());
    if (MP_UI_GetLogOutput()) {
        std::printf(" Create Preset Category: %s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    // A given height grows by 10 on a large screen: 28 becomes 38 there, while 24 stays 24 on a
    // small one. Without one the button is 30 or 20 high.
    button->setFixedHeight(height > 0 ? height + (GUI::IsLargeScreen() ? 10 : 0) : (GUI::IsLargeScreen() ? 30 : 20));
    connect(button, &QPushButton::clicked, this, &HDRPresetsDockWidget::filterButtonClicked);
    m_FilterButtonTexts.append(text);
    m_FilterButtons.append(button);
    return button;
}

void HDRPresetsDockWidget::EnableFilterButtons()
{
    for (int i = 1; i < m_FilterButtons.size(); ++i) {
        bool used = false;
        for (const HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
            used = used || (!box->isLoadFailed && box->postProcessing->GetCategory() == m_FilterButtons[i]->m_sKey);
        m_FilterButtons[i]->setEnabled(used);
    }
    // Has to follow the loop above, which disables this button too because no preset carries its
    // key.
    if (m_iFavouritesButtonIndex >= 0) {
        bool any = false;
        for (const HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
            any = any || (!box->isLoadFailed && HDRPresetGroupBox::isFavourite(box->postProcessing->GetFilePath()));
        m_FilterButtons[m_iFavouritesButtonIndex]->setEnabled(any);
    }
    m_FilterButtons[0]->setEnabled(true);
    updateFilterButtonTexts();
}

// Counts loaded presets regardless of the search text. A favourite counts under its own category
// as well, so the numbers need not add up to the first button's.
void HDRPresetsDockWidget::updateFilterButtonTexts()
{
    for (int i = 0; i < m_FilterButtons.size(); ++i) {
        int count = 0;
        for (const HDRPresetGroupBox *box : std::as_const(m_PresetBoxes)) {
            if (box->isLoadFailed)
                continue;
            if (i == m_iFavouritesButtonIndex)
                count += HDRPresetGroupBox::isFavourite(box->postProcessing->GetFilePath()) ? 1 : 0;
            else if (i == 0)
                ++count;
            else
                count += box->postProcessing->GetCategory() == m_FilterButtons[i]->m_sKey ? 1 : 0;
        }
        // Built from the stored text, not from the button's present one; otherwise a second call
        // would turn "FX: 3" into "FX: 3: 3".
        m_FilterButtons[i]->setText(count == 0 ? m_FilterButtonTexts[i]
                                               : m_FilterButtonTexts[i] + QStringLiteral(": %1").arg(count));
    }
}

// Sets each box's own isVisible flag, which is separate from QWidget::isVisible(), the state
// FilteredBoxIndexes() reads for the series runs. The first button outranks favourites, and
// favourites outranks the categories.
void HDRPresetsDockWidget::setAllVisibleStates()
{
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        box->hide();
    const bool all = m_FilterButtons[0]->isChecked();
    const bool favourites = m_iFavouritesButtonIndex >= 0 && m_FilterButtons[m_iFavouritesButtonIndex]->isChecked();
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes)) {
        if (box->isLoadFailed) {
            box->isVisible = false;
        } else if (all) {
            box->isVisible = true;
        } else if (favourites) {
            box->isVisible = HDRPresetGroupBox::isFavourite(box->postProcessing->GetFilePath());
        } else {
            // With no button checked nothing matches and every box stays hidden.
            bool match = false;
            for (int i = 1; i < m_FilterButtons.size() && !match; ++i)
                match =
                    m_FilterButtons[i]->isChecked() && m_FilterButtons[i]->m_sKey == box->postProcessing->GetCategory();
            box->isVisible = match;
        }
    }
    // The search can only take boxes away: a hit in the name or in the tag keeps the flag as it
    // was. An empty text is contained in every string and so removes nothing.
    const QString search = m_pSearchLineEdit->text();
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (!box->postProcessing->GetFullDisplayName().contains(search, Qt::CaseInsensitive) &&
            !box->postProcessing->GetTranslatedSearchTag().contains(search, Qt::CaseInsensitive))
            box->isVisible = false;
    // The constructor's call comes before the dock has its size: the first layout is
    // left to the first resize or filter change.
    if (m_bFirstVisibleStates)
        m_bFirstVisibleStates = false;
    else
        relayoutBoxes();
}

void HDRPresetsDockWidget::filterButtonClicked()
{
    // sender() is null when this is called directly and not through a signal; the filter is then
    // only applied again.
    ApplyFilterClick(qobject_cast<_QPushButton *>(QObject::sender()));
}

void HDRPresetsDockWidget::ApplyFilterClick(_QPushButton *sender)
{
    // Cleared first, or an old search would go on narrowing the new category. The first button
    // keeps the text, since a search runs under it.
    if (sender && sender != m_FilterButtons[0])
        resetSearchControls();
    // Clicking a checked button unchecks it in Qt; this checks it again, so one button stays on.
    if (sender)
        for (_QPushButton *button : std::as_const(m_FilterButtons))
            button->setChecked(button == sender);
    // Must precede the test of selected->isVisible below, which needs the new flags.
    setAllVisibleStates();
    if (!sender)
        return;
    // A selected preset that still passes the filter is kept and only scrolled to; another one is
    // activated only when it dropped out.
    HDRPresetGroupBox *selected = getSelectedPresetBox();
    if (!selected || !selected->isVisible)
        ActivateFirstPresetInCategory();
    else
        ensureSelectedVisible();
}

void HDRPresetsDockWidget::updateSearchFilterList()
{
    const QString text = m_pSearchLineEdit->text();
    // Typing leaves the checked category so that the text is looked for in all presets. Emptying
    // the line does not change the category.
    if (!m_FilterButtons[0]->isChecked() && !text.isEmpty())
        clickWithoutActivation(0);
    {
        // Unblocked, moving the list to entry 0 would call filterTagComboBoxIndexChanged(), which
        // would empty the line being typed in.
        const QSignalBlocker blocker(m_pSearchTagComboBox);
        if (text.isEmpty()) {
            m_pSearchTagComboBox->setCurrentIndex(1);
        } else {
            // Starts behind the two empty placeholders and wants the exact tag. With "Warm Glow",
            // "Warm" and "Glow" at 2 to 4, "Glow" selects 4 while "glow" selects 0, although the
            // filter itself ignores case.
            const qsizetype found = m_SearchTags.indexOf(text, 2);
            m_pSearchTagComboBox->setCurrentIndex(found >= 2 ? int(found) : 0);
        }
    }
    setAllVisibleStates();
}

void HDRPresetsDockWidget::filterTagComboBoxIndexChanged(int index)
{
    // Entries 0 and 1 hold empty strings and so clear the search. The range test also drops the -1
    // of a list without a selection.
    if (index >= 0 && index < m_SearchTags.size())
        m_pSearchLineEdit->setText(m_SearchTags[index]);
}

void HDRPresetsDockWidget::FillFilterTagComboBoxFromPresets()
{
    // Covers the whole rebuild, since clear() and the first addItem() change the current index and
    // would overwrite the search text.
    const QSignalBlocker blocker(m_pSearchTagComboBox);
    // Two empty strings stand for the two fixed entries, so a tag has the same position here and
    // in the list.
    m_SearchTags = {QString(), QString()};
    m_pSearchTagComboBox->clear();
    m_pSearchTagComboBox->addItem(tr("SearchTag Benutzer"));
    m_pSearchTagComboBox->addItem(tr("SearchTag leer"));
    // Words in any script: umlauts and accents belong to the word.
    static const QRegularExpression nonWord(QStringLiteral("\\W+"), QRegularExpression::UseUnicodePropertiesOption);
    for (const HDRPresetGroupBox *box : std::as_const(m_PresetBoxes)) {
        const QString tag = box->postProcessing->GetTranslatedSearchTag();
        if (tag.isEmpty())
            continue;
        // The whole tag comes first, then its words: "Warm Glow" adds three entries, and a later
        // preset tagged "Warm" adds none.
        if (!m_SearchTags.contains(tag)) {
            m_SearchTags.append(tag);
            m_pSearchTagComboBox->addItem(QIcon::fromTheme(QStringLiteral("AddonItem")), tag);
        }
        for (const QString &part : tag.split(nonWord, Qt::SkipEmptyParts)) {
            if (m_SearchTags.contains(part))
                continue;
            m_SearchTags.append(part);
            m_pSearchTagComboBox->addItem(QIcon::fromTheme(QStringLiteral("AddonItemPart")), part);
        }
    }
    m_pSearchTagComboBox->setCurrentIndex(1);
}

// Empties both controls silently. The boxes are not filtered again here, so the caller has to do
// that, as ApplyFilterClick() does.
void HDRPresetsDockWidget::resetSearchControls()
{
    {
        const QSignalBlocker blocker(m_pSearchLineEdit);
        m_pSearchLineEdit->clear();
    }
    const QSignalBlocker blocker(m_pSearchTagComboBox);
    m_pSearchTagComboBox->setCurrentIndex(1);
}

QString HDRPresetsDockWidget::checkedCategoryKey() const
{
    // Stays empty when the first button or none is checked; the gallery then uses "gallery" as its
    // folder and page name.
    QString key;
    for (const _QPushButton *button : m_FilterButtons)
        if (button->isChecked())
            key = button->m_sKey;
    return key;
}
