#pragma once
// The geometry painter's two bars: on top three sliders for the selected shape (rounding,
// sharpness, strength), at the bottom the list operations, the display of the mask
// preview with its strength menu, reset and finish.

#include "foundation/GUI/section_frames.h"

#include <QPoint>

#include <array>

class CGeometryPainter;
class CShortcutManager;
class QPushButton;
class QShortcut;

namespace GUI
{
class CButtonGroup;
class CContextMenuPushButton;
class CPushButton;
class CSlider;
} // namespace GUI

class CGePaTopControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CGePaTopControls(CGeometryPainter *painter);

    // Each slider is enabled exactly while a shape is selected.
    void UpdateControls();
    // The selected shape's values into the sliders, without signals.
    void SyncSelection();

signals:
    void SigUpdate();
    void SigUpdateGeometry();

public slots:
    void OnSliderControlUpdated();
    void OnSliderControlFinished();

private:
    void CopyToSelection();

    CGeometryPainter *m_pPainter;
    GUI::CSlider *m_pExponentSlider = nullptr;
    GUI::CSlider *m_pSharpnessSlider = nullptr;
    GUI::CSlider *m_pIntensitySlider = nullptr;
};

class CGePaBottomControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    enum EDisplay { eDISPLAY_NONE = 0, eDISPLAY_SINGLE = 1, eDISPLAY_ALL = 2 };

    explicit CGePaBottomControls(CGeometryPainter *painter);

    void UpdateControls();
    void InitShortcuts(CShortcutManager *manager);
    // The delete, select and display keys; none blocks what does not exist.
    void SetShortcutsBlocked(bool blocked);
    void ShowDisplayMenu(QPoint position);

    int DisplayMode() const { return m_iDisplayMode; }
    float DisplayStrength() const { return m_fDisplayStrength; }

signals:
    void SigUpdate();
    void SigUpdateGeometry();

public slots:
    void OnAddPos();
    void OnAddNeg();
    void OnSelectOther(int iMode);
    void OnInvertSelected();
    void OnDuplicateSelected();
    void OnDeleteSelected();
    void OnInvertAll();
    void OnDisplayGeometriesChanged(int iButtonId);
    void OnContextmenu(int iId, QPoint rPos);

private:
    CGeometryPainter *m_pPainter;
    bool m_bShortcutsCreated = false;
    float m_fDisplayStrength = 0.5f;
    int m_iDisplayMode = eDISPLAY_NONE;
    QPushButton *m_pResetButton = nullptr;
    QPushButton *m_pFinishButton = nullptr;
    GUI::CPushButton *m_pAddPosButton = nullptr;
    GUI::CPushButton *m_pAddNegButton = nullptr;
    GUI::CPushButton *m_pInvertButton = nullptr;
    GUI::CPushButton *m_pDuplicateButton = nullptr;
    GUI::CPushButton *m_pDeleteButton = nullptr;
    GUI::CPushButton *m_pInvertAllButton = nullptr;
    std::array<GUI::CContextMenuPushButton *, 3> m_apDisplayButtons{}; // none, single, all
    std::array<GUI::CPushButton *, 2> m_apSelectButtons{};              // next, previous
    GUI::CButtonGroup *m_pDisplayGroup = nullptr;
    QShortcut *m_pDeleteShortcut = nullptr;
    std::array<QShortcut *, 2> m_apSelectShortcuts{};  // previous, next
    std::array<QShortcut *, 3> m_apDisplayShortcuts{}; // none, selected, all
};
