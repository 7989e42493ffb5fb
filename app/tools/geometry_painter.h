#pragma once
// The geometry painter: the modal window in which the user edits the up to 32 shapes that
// limit where one post-processing operator acts. A title row, a bar of three sliders for
// the selected shape, the view (CGeometryLabel) and a bar with the list operations, the
// display of the mask preview, reset and finish. Every change that is to reach the
// operator is written into the position picker at once and announced, so the dock
// recalculates and the main view follows the editing live; the main window then refreshes
// the painter's preview (UpdateIfVisible).

#include "foundation/GUI/dialog.h"
#include "tools/geometry_positions.h"

#include <QPointer>

#include <array>

class CGePaBottomControls;
class CGePaTopControls;
class CGeometryLabel;
class CShortcutManager;
class QLabel;
class QShortcut;
class QTimer;

class CGeometryPainter : public GUI::CDialog
{
    Q_OBJECT
public:
    explicit CGeometryPainter(QWidget *parent = nullptr);
    ~CGeometryPainter() override;

    // Runs the painter modally on the picker's shapes with the caption in the title row.
    // False without a picker (nothing shown) or when the program closed the window.
    bool Show(IGeometryPositions *picker, const QString &caption);
    // The keys of category "GeometryPainter"; they work only while the mouse is over the
    // window.
    void InitShortcuts(CShortcutManager *manager);
    // Preview and controls again when the window is visible; whether it was.
    bool UpdateIfVisible();

    // 0 none, 1 the hovered or selected shape, 2 all shapes.
    int DisplayMode() const;
    float DisplayStrength() const;
    bool IsMouseInside() const { return m_bMouseInside; }

    CGeometryLabel *Label() const { return m_pLabel; }
    CGePaTopControls *TopControls() const { return m_pTopControls; }
    CGePaBottomControls *BottomControls() const { return m_pBottomControls; }
    // The picker the painter works on; null once it is gone.
    IGeometryPositions *PositionPicker() const { return m_pPickerObject ? m_pPositionPicker : nullptr; }

public slots:
    void OnUpdate();
    void OnUpdateGeometry();
    void OnReset();
    void OnMoveGeometry(int iIdx);
    void OnFinish();
    void OnTimer();
    void OnSelectionChanged();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void SetShortcutsBlocked(bool blocked);

    double m_dLastTick = 0.0;
    bool m_bShortcutsCreated = false;
    bool m_bMouseInside = false;
    // Remembered after closing; null once the operator's page that owned it is gone.
    IGeometryPositions *m_pPositionPicker = nullptr;
    QPointer<QObject> m_pPickerObject;
    CGeometryLabel *m_pLabel = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    CGePaTopControls *m_pTopControls = nullptr;
    CGePaBottomControls *m_pBottomControls = nullptr;
    std::array<QShortcut *, 12> m_apMoveShortcuts{};
    QTimer *m_pTimer = nullptr;
};

// The one painter of the program; its shapes and view read the display through it.
extern CGeometryPainter *g_pGeometryPainter;
