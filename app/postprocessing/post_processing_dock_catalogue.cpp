// The operator catalogue of the post-processing dock: its records and list items, the two
// sections that offer them ("Tonemapping", hidden in both editing modes, and
// "Post-Processing Filter"), and the filters by importance, category, panorama
// capability and search text.

#include "postprocessing/post_processing_dock.h"

#include "postprocessing/operator_lists.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/kernel_info.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/collapsible.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>
#include <cstdio>

namespace
{

// Gives both catalogue lists the same look. The width is fixed, so the caller has to work the
// screen's extra width into it, and a name too long for the list is cut rather than bringing up a
// horizontal scroll bar.
void SetCatalogueListLook(QListWidget *list, int width)
{
    list->setFixedWidth(width);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

// Counts the rows whose own hidden flag is off. Rows that are merely scrolled out of view count
// too, and so do the rows of a list whose section is hidden, so the result depends on the filters
// alone.
int VisibleCount(const QListWidget *list)
{
    int visible = 0;
    for (int row = 0; row < list->count(); ++row)
        visible += list->item(row)->isHidden() ? 0 : 1;
    return visible;
}

} // namespace

// Builds both sections with their buttons, search field and lists, but leaves the lists empty;
// AddEffectsToListWidgets fills them later. It has to run before that method and before either
// filter update, because they use these widgets without a null check.
void HDRPostProcessingDockWidget::InitializeTonemappingPostprocessList()
{
    const int extra = ExtraWidth();
    const int buttonHeight = IsLargeScreen() ? 28 : 20;
    QWidget *const mainWindow = parentWidget();

    // One section with its row of importance buttons, which hide with the section.
    const auto newSection = [this](const QString &title, const QString &toolTip, QHBoxLayout **row) {
        auto *section = new HDRCollapsible(this);
        section->SetTitle(title);
        AddAreaBox(section);
        section->setStyleSheet(QStringLiteral("padding-top: 0px;"));
        section->setToolTip(ToolTipText(toolTip));
        section->MoveToolTipToHeader();
        *row = new QHBoxLayout();
        section->AddLayout(*row, true);
        return section;
    };
    // Adds one checkable button to an importance row. The buttons do not exclude each other by
    // themselves; the two importance slots make sure that one stays checked.
    const auto newImportanceButton = [this](HDRCollapsible *section, QHBoxLayout *row, const char *icon,
                                            const QString &toolTip, bool checked, QSize size) {
        GUI::CPushButton *button = NewIconButton(icon, toolTip);
        row->addWidget(button);
        section->AddWidget(button, false, true);
        button->setFlat(true);
        button->setCheckable(true);
        button->setChecked(checked);
        button->setFixedSize(size);
        return button;
    };

    QHBoxLayout *row = nullptr;
    m_pTonemappingGroupBox = newSection(tr("Tonemapping"), tr("tooltip Tonemapping groupBox"), &row);
    // Three buttons have to fit above a list 230 + extra wide: with extra 60 each is 20 + 74 = 94,
    // together 282 of 290.
    const QSize tmButtonSize(extra / 3 + 74, buttonHeight);
    const char *const tmIcons[3] = {"FilterListTM_ImportanceAll", "FilterListTM_Importance1",
                                    "FilterListTM_Importance2"};
    const QString tmToolTips[3] = {tr("Tooltip gewählteTM priority 0 aktivieren"),
                                   tr("Tooltip gewählteTM priority 1 aktivieren"),
                                   tr("Tooltip gewählteTM priority 2 aktivieren")};
    // The index is the importance class the button stands for, with 0 for all classes, and
    // updateFilterTMList relies on that. Class 1 starts checked; setChecked emits no clicked
    // signal, so no filter runs while the section is being built.
    for (int i = 0; i < 3; ++i) {
        m_pTMImportanceButtons[i] =
            newImportanceButton(m_pTonemappingGroupBox, row, tmIcons[i], tmToolTips[i], i == 1, tmButtonSize);
        connect(m_pTMImportanceButtons[i], &QPushButton::clicked, this,
                &HDRPostProcessingDockWidget::filterTMImportanceButtonClicked);
    }
    m_pTonemappingList = new HDRTonemappingListWidget(this);
    m_pTonemappingList->setObjectName(QStringLiteral("m_pTonemappingList"));
    m_pTonemappingGroupBox->AddWidget(m_pTonemappingList, true, true);
    SetCatalogueListLook(m_pTonemappingList, 230 + extra);
    // No tone-mapping operator is offered in either editing mode.
    m_pTonemappingGroupBox->hide();

    m_pPostProcessGroupBox =
        newSection(tr("Post-Processing Filter"), tr("tooltip Post-Processing Filter groupBox"), &row);
    m_pPostProcessGroupBox->setObjectName(QStringLiteral("m_pPostProcessGroupBox"));
    // Four buttons share the same width here: with extra 60 each is 15 + 56 = 71, together 284 of
    // 290.
    const QSize buttonSize(extra / 4 + 56, buttonHeight);
    const char *const icons[4] = {"FilterList_ImportanceAll", "FilterList_Importance1", "FilterList_Importance2",
                                  "FilterList_Importance3"};
    const QString toolTips[4] = {
        tr("Tooltip gewählteFilter priority 0 aktivieren"), tr("Tooltip gewählteFilter priority 1 aktivieren"),
        tr("Tooltip gewählteFilter priority 2 aktivieren"), tr("Tooltip gewählteFilter priority 3 aktivieren")};
    // As with the tone-mapping row, the index is the importance class and 0 means all, but here
    // the filter starts with all classes.
    for (int i = 0; i < 4; ++i) {
        m_pImportanceButtons[i] =
            newImportanceButton(m_pPostProcessGroupBox, row, icons[i], toolTips[i], i == 0, buttonSize);
        m_pImportanceButtons[i]->setObjectName(QStringLiteral("m_pImportanceButton%1").arg(i));
        connect(m_pImportanceButtons[i], &QPushButton::clicked, this,
                &HDRPostProcessingDockWidget::filterImportanceButtonClicked);
    }

    // The category toggles are never shown: the list's context menu shows and clicks them,
    // and the project keeps their states.
    m_pFilterButtonLayout = std::make_unique<QHBoxLayout>();
    m_pFilterButtonLayout->setContentsMargins(11, 5, 11, 5);
    removeFilterButtonMargins();
    // Wiring shared by the category and panorama toggles and by the two buttons that switch the
    // categories together. All of them end in filterButtonClicked, which tells them apart by
    // sender().
    const auto addToggle = [&](QPushButton *button, const char *name) {
        button->setObjectName(QLatin1String(name));
        m_pFilterButtonLayout->addWidget(button);
        m_pPostProcessGroupBox->AddWidget(button, false, false);
        button->setFixedSize(18, 18);
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::filterButtonClicked);
        ConnectHighlight(button, SIGNAL(clicked()), mainWindow);
    };
    // The toggle takes its colour from the table that also colours the list items, so button and
    // items match. It starts unchecked, and updateFilterList hides the items of an unchecked
    // category.
    const auto newCategoryToggle = [this](int category) {
        auto *button = new QPushButton(this);
        const QColor &c = g_OperatorCategoryColors[category];
        button->setStyleSheet(QString::asprintf("QPushButton { background: rgba(%i,%i,%i,%i); }", c.red(), c.green(),
                                                c.blue(), c.alpha()));
        button->setCheckable(true);
        return button;
    };
    m_pFilterAllButton = NewIconButton("FilterListAllActive", QString());
    addToggle(m_pFilterAllButton, "m_pFilterAllButton");
    addToggle(m_pFilterMaskButton = newCategoryToggle(ePP_MASK), "m_pFilterMaskButton");
    addToggle(m_pFilterEnhanceButton = newCategoryToggle(ePP_ENHANCE), "m_pFilterEnhanceButton");
    addToggle(m_pFilterGeometryButton = newCategoryToggle(ePP_GEOMETRY), "m_pFilterGeometryButton");
    addToggle(m_pFilterExposureButton = newCategoryToggle(ePP_EXPOSURE), "m_pFilterExposureButton");
    addToggle(m_pFilterColorizeButton = newCategoryToggle(ePP_COLOR), "m_pFilterColorizeButton");
    addToggle(m_pFilterSmoothButton = newCategoryToggle(ePP_SMOOTH), "m_pFilterSmoothButton");
    addToggle(m_pFilterArtisticButton = newCategoryToggle(ePP_ARTWORK), "m_pFilterArtisticButton");
    // Panorama is not a category of its own: the 8 only picks a colour from the table, and
    // updateFilterList treats this toggle as an extra restriction on top of the categories.
    addToggle(m_pFilterPanoramaButton = newCategoryToggle(8), "m_pFilterPanoramaButton");
    m_pFilterNoneButton = NewIconButton("FilterListAllInActive", QString());
    addToggle(m_pFilterNoneButton, "m_pFilterNoneButton");

    m_pSearchEdit = new GUI::CLineEdit(GUI::CLineEdit::eClearButton, QStringLiteral("LineeditSearch"), this);
    m_pSearchEdit->setObjectName(QStringLiteral("m_pSearchEdit"));
    m_pPostProcessGroupBox->AddWidget(m_pSearchEdit, true, true);
    m_pSearchEdit->setToolTip(ToolTipText(tr("Tooltip PP Effekt Suchfilter")));
    m_pSearchEdit->setMaxLength(100);
    m_pSearchEdit->setFixedHeight(IsLargeScreen() ? 32 : 24);
    m_pSearchEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // The connection is made before m_pFilterList exists. That works because nothing changes the
    // text until the list has been created below; setting a start text here would run
    // updateFilterList too early.
    connect(m_pSearchEdit, &QLineEdit::textChanged, this, &HDRPostProcessingDockWidget::updateFilterList);

    m_pFilterList = new HDRPostProcessListWidget(this);
    m_pFilterList->setObjectName(QStringLiteral("m_pFilterList"));
    m_pFilterList->SetFilterButtons({m_pFilterMaskButton, m_pFilterEnhanceButton, m_pFilterGeometryButton,
                                     m_pFilterExposureButton, m_pFilterColorizeButton, m_pFilterSmoothButton,
                                     m_pFilterArtisticButton, m_pFilterPanoramaButton});
    m_pPostProcessGroupBox->AddWidget(m_pFilterList, true, true);
    // Three height steps: 207 below a width of 2560, 262 from there on, and 317 if the screen also
    // counts as large.
    const int screenClass = MP_UI_GetScreenWidth() < 2560 ? 0 : (IsLargeScreen() ? 2 : 1);
    m_pFilterList->setFixedHeight(207 + 55 * screenClass);
    SetCatalogueListLook(m_pFilterList, 230 + extra);
}

void HDRPostProcessingDockWidget::removeFilterButtonMargins()
{
    m_pFilterButtonLayout->setSpacing(0);
    m_pFilterButtonLayout->setContentsMargins(0, 0, 0, 0);
}

// ---- Catalogue

void HDRPostProcessingDockWidget::AddEffectsToStackedWidget(const QDomDocument &document)
{
    // Reads one catalogue document and creates a list item and a parameter page for each accepted
    // operator. It can run several times, once for each document, and the items pile up in the
    // members. They belong to no list until AddEffectsToListWidgets runs.
    SCatalogueTimings timings;
    double stamp = MP_GetTimeStamp();
    // Counts every operator element in the document, including those that Read does not accept, so
    // that the timing report can set the two numbers side by side.
    const int examined = document.documentElement().elementsByTagName(QStringLiteral("operator")).size();
    const QVector<SCatalogueOperator> accepted = m_OperatorCatalogue.Read(document);
    const double initMs = MP_GetElapsedMs(stamp);
    // A new start time separates the reading of the document from the building of items and pages.
    stamp = MP_GetTimeStamp();
    for (const SCatalogueOperator &entry : accepted) {
        auto *item = new QListWidgetItem(entry.Record.Name);
        // The id is the item's only link to its record: findOperatorRow turns it back into a
        // catalogue index. The text is for display, sorting and nothing else.
        item->setData(Qt::UserRole, QVariant::fromValue(entry.Record.uiId));
        // The background carries the category as well as showing it: updateFilterList compares
        // this colour with the table to find the category. Recolouring an item would take it out
        // of its filter.
        item->setBackground(g_OperatorCategoryColors[entry.Record.eType]);
        m_OperatorItems.append(item);
        // m_OperatorTypes records each type once, in the order of first appearance, and that
        // becomes the order of the blocks in the lists.
        if (!m_OperatorItemsByType.contains(entry.Type)) {
            m_OperatorTypes.append(entry.Type);
            m_OperatorItemsByType.insert(entry.Type, {});
        }
        m_OperatorItemsByType[entry.Type].append(item);
        // The operator's parameter page and controls, at the operator's catalogue index.
        AddParameterPage(entry.Record, entry.Element, timings);
    }
    // The time spent on controls is measured inside the loop, so it is taken off the loop's total:
    // with 100 ms overall and 80 ms for controls, 20 ms are reported for the rest.
    double controlsMs = 0.0;
    for (double ms : timings.ms)
        controlsMs += ms;
    PrintCatalogueTimings(timings, initMs, examined, MP_GetElapsedMs(stamp) - controlsMs, int(accepted.size()));
}

// Loads the operators of the active addons through the same path as any other catalogue document.
// It has to run before AddEffectsToListWidgets, or the addon operators get pages but never reach a
// list.
void HDRPostProcessingDockWidget::AddAddonEffectsToStackedWidget()
{
    if (!g_MainWindowHooks)
        return;
    // A relative folder would be the working directory's: no addon catalogue is read
    // from there.
    const QString userDataPath = g_MainWindowHooks->GetUserDataPath();
    if (!QDir::isAbsolutePath(userDataPath))
        return;
    // An empty or inactive slot is skipped and does not end the search, so the addon slots may
    // have gaps.
    for (int index = 0; index < 128; ++index) {
        const QString file = g_MainWindowHooks->GetAddonOperatorXml(index);
        if (file.isEmpty() || !g_MainWindowHooks->IsAddonActive(index))
            continue;
        // The folder is appended without a separator, so the user data path has to end in a slash:
        // "/home/u/data/" gives "/home/u/data/Addons/xml/" plus the file name.
        const QString path = userDataPath + QStringLiteral("Addons/xml/") + file;
        if (!QFile::exists(path))
            continue;
        // Each slot gets a new document, so no element of an earlier addon is read a second time.
        QDomDocument document;
        QString error;
        if (COperatorCatalogue::Parse(path, document, &error))
            std::printf("Addon XML %s successful\n", path.toUtf8().constData());
        else
            std::printf("ERROR in %s: %s\n", path.toUtf8().constData(), error.toUtf8().constData());
        AddEffectsToStackedWidget(document);
    }
}

// Hands the collected items over to the lists, type by type, each block sorted by name. Call it
// once, after all catalogues have been read: a QListWidget takes ownership of its items, and an
// item must not be added twice.
void HDRPostProcessingDockWidget::AddEffectsToListWidgets()
{
    for (const QString &type : std::as_const(m_OperatorTypes)) {
        QList<QListWidgetItem *> items = m_OperatorItemsByType.value(type);
        // The order ignores case, and the stable sort keeps names that differ only in case in
        // reading order. The comparison goes by character code, not by language, so a name
        // starting with "Ä" comes after one starting with "Z".
        std::stable_sort(items.begin(), items.end(), [](const QListWidgetItem *a, const QListWidgetItem *b) {
            return a->text().toLower() < b->text().toLower();
        });
        // Only the exact type "tonemapping" goes to the tone-mapping list; every other type,
        // including one that only an addon uses, lands in the filter list.
        QListWidget *list =
            type == QLatin1String("tonemapping") ? static_cast<QListWidget *>(m_pTonemappingList) : m_pFilterList;
        for (QListWidgetItem *item : std::as_const(items))
            list->addItem(item);
    }
}

bool HDRPostProcessingDockWidget::hasKernel(const QString &kernel) const
{
    return m_OperatorCatalogue.HasKernel(kernel);
}

QVector<uint32_t> HDRPostProcessingDockWidget::parameterKinds(const QString &kernel) const
{
    return m_OperatorCatalogue.ParameterKinds(kernel);
}

// Turns an operator id into its catalogue index, which is also the index of its parameter page.
int HDRPostProcessingDockWidget::findOperatorRow(uint32_t id) const
{
    return m_OperatorCatalogue.FindOperator(id);
}

// A row without an item gives 0, which is also the index of the first operator, so a caller that
// has to tell the two apart must check the row first.
int HDRPostProcessingDockWidget::operatorIndexOfRow(int row) const
{
    const QListWidgetItem *item = m_pStackList->item(row);
    return item ? findOperatorRow(item->data(Qt::UserRole).toUInt()) : 0;
}

// Goes from the item's stored id through the index to the record. The catalogue must not be empty;
// the callers in the filters and the tooltip slot check its size beforehand.
const SPPOperator &HDRPostProcessingDockWidget::OperatorOf(const QListWidgetItem *item) const
{
    return m_OperatorCatalogue[findOperatorRow(item->data(Qt::UserRole).toUInt())];
}

// Puts the tooltip of the entered operator on the whole list and replaces it with each item
// entered. The list is taken from sender(), so a direct call without a signal does nothing.
void HDRPostProcessingDockWidget::listItemEntered(QListWidgetItem *item)
{
    auto *list = qobject_cast<QWidget *>(sender());
    if (!list || !item || m_OperatorCatalogue.size() == 0)
        return;
    // The kernel name forms the translation key; without a translation, Qt returns the key itself
    // as the text. The named byte array keeps the key alive while translate reads its pointer.
    const QByteArray key = (QStringLiteral("tooltip ") + OperatorOf(item).Kernel).toUtf8();
    list->setToolTip(ToolTipText(QCoreApplication::translate("PPOperators.xml", key.constData())));
}

// ---- Filters

void HDRPostProcessingDockWidget::filterTMImportanceButtonClicked()
{
    // Makes the row behave like radio buttons. A click on the checked button has already unchecked
    // it by the time this runs, and the comparison with sender() checks it again.
    for (QPushButton *button : m_pTMImportanceButtons)
        button->setChecked(button == sender());
    updateFilterTMList();
}

// The same radio behaviour for the four filter buttons. It relies on sender(), so call it only
// through a button's signal; otherwise all four end up unchecked.
void HDRPostProcessingDockWidget::filterImportanceButtonClicked()
{
    for (QPushButton *button : m_pImportanceButtons)
        button->setChecked(button == sender());
    updateFilterList();
}

// The two collective buttons set the seven categories and leave the panorama toggle as it is.
// Since setChecked emits no clicked signal, the list is filtered once, at the end, and not once
// for each toggle.
void HDRPostProcessingDockWidget::filterButtonClicked()
{
    if (sender() == m_pFilterAllButton || sender() == m_pFilterNoneButton) {
        const bool all = sender() == m_pFilterAllButton;
        for (QPushButton *button :
             {m_pFilterEnhanceButton, m_pFilterGeometryButton, m_pFilterExposureButton, m_pFilterColorizeButton,
              m_pFilterSmoothButton, m_pFilterArtisticButton, m_pFilterMaskButton})
            button->setChecked(all);
    }
    updateFilterList();
}

// Recomputes the visibility of every row from the search text, category, panorama and importance;
// an item has to pass all of them to stay visible. The order matters: the category step can show
// an item again, while the steps after it only hide.
void HDRPostProcessingDockWidget::updateFilterList()
{
    const struct {
        const QPushButton *button;
        int category;
    } categories[] = {{m_pFilterEnhanceButton, ePP_ENHANCE},   {m_pFilterGeometryButton, ePP_GEOMETRY},
                      {m_pFilterExposureButton, ePP_EXPOSURE}, {m_pFilterColorizeButton, ePP_COLOR},
                      {m_pFilterSmoothButton, ePP_SMOOTH},     {m_pFilterArtisticButton, ePP_ARTWORK},
                      {m_pFilterMaskButton, ePP_MASK}};
    // An empty search text is contained in every name, so an empty field filters nothing.
    const QString search = m_pSearchEdit->text();
    for (int row = 0; row < m_pFilterList->count() && m_OperatorCatalogue.size() > 0; ++row) {
        QListWidgetItem *item = m_pFilterList->item(row);
        const SPPOperator &op = OperatorOf(item);
        if (op.Name.contains(search, Qt::CaseInsensitive)) {
            // The category shows in the item's colour.
            const QColor colour = item->background().color();
            // This is the only place that shows a hidden item again. It needs a different colour
            // for each category: if two shared one, the later entry in the table would decide for
            // both.
            for (const auto &category : categories)
                if (colour == g_OperatorCategoryColors[category.category])
                    item->setHidden(!category.button->isChecked());
            if (m_pFilterPanoramaButton->isChecked() && !op.bPano)
                item->setHidden(true);
        } else {
            item->setHidden(true);
        }
        // Runs only for items that are still visible. With button 1 checked, an operator of class
        // 2 is hidden, while one whose class lies outside 1 to 3 stays, because no button stands
        // for it. The range check also keeps the array index valid.
        if (!item->isHidden() && !m_pImportanceButtons[0]->isChecked()) {
            const int importance = MP_GetKernelCategory(op.Kernel.toLatin1().constData());
            if (importance >= 1 && importance <= 3 && !m_pImportanceButtons[importance]->isChecked())
                item->setHidden(true);
        }
    }
    updateListHeader();
}

void HDRPostProcessingDockWidget::updateFilterTMList()
{
    for (int row = 0; row < m_pTonemappingList->count() && m_OperatorCatalogue.size() > 0; ++row) {
        QListWidgetItem *item = m_pTonemappingList->item(row);
        // Every row starts visible here, so only the importance decides and no earlier state
        // carries over.
        item->setHidden(false);
        if (m_pTMImportanceButtons[0]->isChecked())
            continue;
        // Class 3 stays under both buttons.
        const int importance = MP_GetKernelCategory(OperatorOf(item).Kernel.toLatin1().constData());
        if ((importance == 1 && !m_pTMImportanceButtons[1]->isChecked()) ||
            (importance == 2 && !m_pTMImportanceButtons[2]->isChecked()))
            item->setHidden(true);
    }
    const int n = MP_UI_GetScreenWidth() < 2560 ? 0 : (IsLargeScreen() ? 2 : 1);
    // The list grows with its visible rows and does not scroll: below a width of 2560, ten rows
    // give 18 * 10 - 2 = 178. Up to four rows keep the minimum of 70, so an empty list still has a
    // body.
    m_pTonemappingList->setFixedHeight(std::max(70 + 20 * n, (18 + 5 * n) * VisibleCount(m_pTonemappingList) - 2));
    updateListHeader();
}

// Refreshes the counts in all three titles and the height of the stack list. It reads the hidden
// flags and check states as they are, so it has to come after the change it should show, as at the
// end of both filter updates.
void HDRPostProcessingDockWidget::updateListHeader()
{
    const auto counted = [](const QString &title, int shown, int all) {
        return title + QStringLiteral(" (%1/%2)").arg(shown).arg(all);
    };
    m_pTonemappingGroupBox->SetTitle(
        counted(tr("Tonemapping"), VisibleCount(m_pTonemappingList), m_pTonemappingList->count()));
    m_pPostProcessGroupBox->SetTitle(
        counted(tr("Post-Processing Filter"), VisibleCount(m_pFilterList), m_pFilterList->count()));

    // Counts the checked entries of the stack, so the title shows how many of the chosen filters
    // are switched on, for example "(2/5)".
    int active = 0;
    for (int row = 0; row < m_pStackList->count(); ++row)
        active += m_pStackList->item(row)->checkState() == Qt::Checked ? 1 : 0;
    m_pFilterStackGroupBox->setTitle(counted(tr("gewählte Filter"), active, m_pStackList->count()));

    // One row more than the list holds, up to the list's 30 rows.
    const int rows = std::max(1, std::min(m_pStackList->count() + 1, 30));
    const int screenWidth = MP_UI_GetScreenWidth();
    // A row is 17.9 high, 22.9 from a width of 2560 and 27.9 from 3840. On a small screen four
    // entries give five rows, 89.5, cut to 89 and plus 2 makes 91.
    const float rowHeight = 17.9f + (screenWidth >= 2560 ? 5.0f : 0.0f) + (screenWidth >= 3840 ? 5.0f : 0.0f);
    m_pStackList->setFixedHeight(int(rowHeight * float(rows)) + 2);
}
