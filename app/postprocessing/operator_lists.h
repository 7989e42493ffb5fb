#pragma once
// The three operator lists of the post-processing dock: the catalogue of tone-mapping
// operators, the catalogue of all other operators (with the category filter in its
// context menu) and the stack of the current settings, whose rows switch, move, copy,
// reset and remove operators. The lists only offer items, menus and signals; the dock
// fills them and acts on their signals.

#include <QListWidget>
#include <QVector>

class QAction;
class QPushButton;

class HDRTonemappingListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit HDRTonemappingListWidget(QWidget *parent = nullptr);

signals:
    void contextItemAdd(QListWidgetItem *item);

protected slots:
    virtual void contextClick();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

    QAction *m_pAddAct = nullptr;
    QListWidgetItem *m_pContextItem = nullptr; // under the cursor at the last menu request
};

// The category toggles whose checked state the filter menu shows; the dock owns them.
struct SCategoryFilterButtons {
    QPushButton *Mask = nullptr;
    QPushButton *Enhance = nullptr;
    QPushButton *Geometry = nullptr;
    QPushButton *Exposure = nullptr;
    QPushButton *Colorize = nullptr;
    QPushButton *Smooth = nullptr;
    QPushButton *Artistic = nullptr;
    QPushButton *Panorama = nullptr;
};

class HDRPostProcessListWidget : public HDRTonemappingListWidget
{
    Q_OBJECT
public:
    explicit HDRPostProcessListWidget(QWidget *parent = nullptr);

    void SetFilterButtons(const SCategoryFilterButtons &buttons) { m_FilterButtons = buttons; }

signals:
    void contextFilterAll();
    void contextFilterEnhance();
    void contextFilterGeometry();
    void contextFilterExposure();
    void contextFilterColorize();
    void contextFilterSmooth();
    void contextFilterArtistic();
    void contextFilterMask();
    void contextFilterPanorama();
    void contextFilterNone();

protected slots:
    void contextClick() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    SCategoryFilterButtons m_FilterButtons;
    QAction *m_pFilterAllAct = nullptr;
    QAction *m_pFilterEnhanceAct = nullptr;
    QAction *m_pFilterGeometryAct = nullptr;
    QAction *m_pFilterExposureAct = nullptr;
    QAction *m_pFilterColorizeAct = nullptr;
    QAction *m_pFilterSmoothAct = nullptr;
    QAction *m_pFilterArtisticAct = nullptr;
    QAction *m_pFilterMaskAct = nullptr;
    QAction *m_pFilterPanoramaAct = nullptr;
    QAction *m_pFilterNoneAct = nullptr;
};

// After a move of the stack list's rows, entry i is the row the item now in row i held
// before; the dock reorders the operator entries by it.
extern QVector<int> g_StackRowOrder;

class _QListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit _QListWidget(QWidget *parent = nullptr);

    // The items in row order; the caller releases the array (delete[]), also when the
    // list is empty.
    QListWidgetItem **getItems() const;

signals:
    void orderChanged();
    void contextFilterAllActivate();
    void contextFilterAllToggle();
    void contextFilterAllSingle();
    void contextFilterAllDeactivate();
    void itemContextCopyClicked(QListWidgetItem *pListWidgetItem);
    void itemContextResetClicked(QListWidgetItem *pListWidgetItem);
    void itemContextRemoveClicked(QListWidgetItem *pListWidgetItem);
    void itemContextRemoveAllClicked();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void contextClick();

private:
    // Records the order against the rows before a move; emits orderChanged() when any
    // row holds another item than before.
    void ReportOrder(const QVector<QListWidgetItem *> &before);
    QVector<QListWidgetItem *> RowItems() const;

    QListWidgetItem *m_pContextItem = nullptr;
    QAction *m_pActivateAct = nullptr;
    QAction *m_pDeactivateAct = nullptr;
    QAction *m_pFilterAllActivateAct = nullptr;
    QAction *m_pFilterAllToggleAct = nullptr;
    QAction *m_pFilterAllSingleAct = nullptr;
    QAction *m_pFilterAllDeactivateAct = nullptr;
    QAction *m_pCopyAct = nullptr;
    QAction *m_pResetAct = nullptr;
    QAction *m_pTopAct = nullptr;
    QAction *m_pBottomAct = nullptr;
    QAction *m_pRemoveAct = nullptr;
    QAction *m_pRemoveAllAct = nullptr;
};
