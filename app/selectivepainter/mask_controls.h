#pragma once
// The selective painter's mask panel: a scrolling column with the row of mask type
// buttons, the selection row (activate, sub-type selector, remove), the layer intensity
// with its layer effect, three rows of mask operations and one page of controls per mask
// type. The panel edits the records of the selected mask and asks its host (the painter
// window) for everything that touches mask pixels: undo and redo, the mask operations,
// saving and loading a mask, and the recalculation of the result. GUI thread only.

#include "selectivepainter/mask_param.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/type_control_stack.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class CGradientDialog;
class CSePa_ImageContainer;
class CSePa_Thumbnail;
class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QSettings;
class QShowEvent;
class QVBoxLayout;

namespace GUI
{
class CButtonGroup;
class CCheckBox;
class CColorElement;
class CComboBox;
class CPushButton;
class CSlider;
} // namespace GUI

// What the panel asks of the selected mask's pixels. The host records an undo point
// before it changes a mask where the operation calls for one.
enum class ESePa_MaskOperation {
    eRemove, // empties the mask: no data, not occupied, not active
    eUndo,
    eRedo,
    eErode,     // argument: passes
    eDilate,    // argument: passes
    eIntensity, // argument: gamma x 1000 (above 1000 weaker, below stronger)
    eInvert,
    eClear,       // every value 0, the mask stays
    eSmooth,      // argument: preset 0 light, 1 strong, 2 very strong
    eCopy,        // the selected mask into the clipboard mask
    ePaste,       // argument: copy mode 0 plain, 1 maximum, 2 minimum, 3 maximum minus minimum
    eAddGradient, // argument: gradient 1..56
    eSave,        // to a file the host asks for
    eLoad,        // from a file the host asks for
};

// The window side of the panel: the selected mask, its records, the operations on its
// pixels and the recalculation of the painter's result.
class ISePa_MaskControlsHost
{
public:
    virtual ~ISePa_MaskControlsHost() = default;

    virtual CSePa_MaskDescription SelectedMask() const = 0;
    virtual void SelectMask(const CSePa_MaskDescription &mask) = 0;
    // Null for a mask the host does not have.
    virtual SSePa_MaskBufferParam *MaskBufferParam(const CSePa_MaskDescription &mask) = 0;
    virtual CSePa_MaskParam *MaskParam(const CSePa_MaskDescription &mask) = 0;
    // True when the operation changed the mask.
    virtual bool RunMaskOperation(ESePa_MaskOperation operation, int argument) = 0;
    virtual void Recalculate() = 0;
    // The sub-type order and names when the host keeps them beyond the panel's life (the
    // painter reads the order); null lets the panel keep its own.
    virtual CSePa_SubTypeLists *SubTypeLists() { return nullptr; }
    // The composite pictures of the composite masks; null when the host keeps none (the
    // composite page then loads, mirrors and shows no picture).
    virtual CSePa_ImageContainer *ImageContainer() { return nullptr; }
};

class CSePa_MaskControls : public CSePa_ScrollArea
{
    Q_OBJECT
public:
    // Fills the layer effect selector with the blend modes (text, item data = mode number);
    // without one the selector stays empty.
    using FillLayerFX = std::function<void(QComboBox *)>;

    // Builds every row and page; no type is selected until SetOfferedTypes.
    explicit CSePa_MaskControls(ISePa_MaskControlsHost *host, QWidget *parent = nullptr,
                                const FillLayerFX &fillLayerFX = FillLayerFX());
    ~CSePa_MaskControls() override;

    // Shows the buttons of the types whose flag bit is set and that have an enabled mask
    // key, the row only when more than one type is offered, and selects the first offered
    // type (forced).
    void SetOfferedTypes(quint32 typeFlags);
    // The composite, texture and colorize sub-type lists back to their defaults.
    void ResetTypes();
    // Enables or disables the panel, keeping the vertical scroll position across it.
    void SetPanelEnabled(bool enabled);

    // The group "SubTypes" with the sub-type order and names.
    void tSave(QSettings &settings) const;
    void tLoad(QSettings &settings);

    const CSePa_SubTypeLists &SubTypes() const { return *m_pSubTypes; }
    int CurrentType() const;
    // Read by the canvas when it draws the perspective help lines.
    bool IsPerspectiveHelperHShown() const { return m_bPerspectiveHelperH; }
    bool IsPerspectiveHelperVShown() const { return m_bPerspectiveHelperV; }

    // The standard sub-types whose page offers the smart mode.
    static bool IsSmartModeSubType(unsigned key);

    // Asks for a picture file and loads it, stretched to the painter's size, as the
    // selected composite mask's picture; the path and the file's own size go to its
    // record. False (no dialog) when no composite mask is selected or the host keeps no
    // pictures, and false when the dialog is cancelled or the file cannot be read.
    bool LoadImage();

signals:
    void SigSelected(CSePa_MaskDescription mask);
    void SigSelectTexture(int iTextureIdx);
    void SigOpenColorWheel(int iTargetId, QColor color);
    void SigStopPainting();
    void SigUpdate(quint32 flags);
    void SigPickPerspective(int iMode);

public slots:
    void OnTypeSelected(int iTypeIdx, bool bForce = false);
    void OnActivate();
    void OnSubTypeSelected(int iCBIdx);
    void OnSubTypeContextMenu(int iCBIdx, QPoint GlobalPos);
    void OnLayerFXSelected(int iCBIdx);
    void OnIntensity();
    void OnRemove();
    void OnUndo();
    void OnRedo();
    void OnOperation(int iIdx);
    void OnInvert();
    void OnClear();
    void OnSmoothLight();
    void OnSmoothStrong();
    void OnSmoothVeryStrong();
    void OnCopy();
    void OnPaste(int iCopyMode);
    void OnAddGradient();
    void OnSave();
    void OnLoad();
    void STD_OnSmartMode();
    void COLORIZE_OnPickDstColor();
    void COLORIZE_OnDstColorChanged();
    void COLORIZE_OnDstColorPicked(int iTargetId, QColor color);
    void COLORIZE_OnResetDstColor();
    void COLORIZE_OnLuminanceChanged();
    void COLORIZE_OnBrightnessChanged();
    void COLORIZE_OnContrastChanged();
    void TXT_OnTextureClicked();
    void TXT_OnSelect(int iTextureIdx);
    void COM_OnImageClicked();
    void COM_OnImageFlipX();
    void COM_OnImageFlipY();
    void TXT_OnPickPerspectiveH(bool bState);
    void TXT_OnPickPerspectiveHelperH(bool bState);
    void TXT_OnPickPerspectiveV(bool bState);
    void TXT_OnPickPerspectiveHelperV(bool bState);
    void Common_OnDefaults();

protected:
    void showEvent(QShowEvent *event) override;

private:
    class CNestedControlWidget : public CSePa_NestedControlWidget
    {
    public:
        using CSePa_NestedControlWidget::CSePa_NestedControlWidget;
    };

    // One slider of a page and the record field it edits (relative 0..1).
    struct SPageSlider {
        GUI::CSlider *pSlider;
        float CSePa_MaskParam::*pField;
    };

    GUI::CPushButton *MakeIconButton(const QString &icon, const char *tooltipKey, bool withDisabledIcon);
    void CreateTypeButtons(QVBoxLayout *layout);
    void CreateSelectionControls(QGroupBox *box);
    void CreateIntensityControls(QGroupBox *box);
    void CreateOperationControls(QGroupBox *box);
    void CreateTypeControlStack(QVBoxLayout *layout, QGroupBox *box);
    void CreateStandardControls(QVBoxLayout *layout);
    void CreateCompositeControls(QVBoxLayout *layout);
    void CreateTextureControls(QVBoxLayout *layout);
    void CreateColorizeControls(QVBoxLayout *layout);
    struct SPageSliderEntry;
    // A titled slider of the composite or texture page, connected to its field; an entry
    // without a title adds a gap.
    void AddPageSliderRow(QVBoxLayout *layout, int type, const SPageSliderEntry &entry);
    GUI::CPushButton *CreateDefaultsButton(QBoxLayout *layout, void (CSePa_MaskControls::*slot)());
    // Adds a page slider that edits field of the selected record; the caller connects it.
    GUI::CSlider *AddPageSlider(QVBoxLayout *layout, int type, const QString &title, const QString &left,
                                const QString &right, float CSePa_MaskParam::*field, float defaultRel);

    void FillSubTypeSelector();
    void UpdateTypeControls();
    CSePa_MaskDescription SelectedDescription() const;
    SSePa_MaskBufferParam *SelectedBufferParam() const;
    CSePa_MaskParam *SelectedMaskParam() const;
    // Runs an operation on the selected mask; when it changed the mask, recalculates and
    // reloads the canvas.
    void RunOperation(ESePa_MaskOperation operation, int argument);
    // Stores through edit into the selected record, then recalculates and reloads.
    void EditMaskParam(const std::function<void(CSePa_MaskParam &)> &edit);
    // A composite or texture slider moved: its value into the record.
    void OnPageSlider(int type, int sliderIdx);
    void OnPageToggle(bool CSePa_MaskParam::*field, bool state);
    void OnTextureQuality(int quality);
    void ActivateSubTypes(bool onlySelected);
    // Mirrors (left-right) or flips (top-bottom) the selected composite mask's picture.
    void COM_FlipImage(bool mirror);
    // Shows the selected composite mask's picture on the composite thumbnail; without
    // force only when another picture is to be shown than the one it shows.
    void COM_UpdateThumbnail(bool force);

    ISePa_MaskControlsHost *m_pHost;
    CSePa_SubTypeLists m_SubTypes;
    CSePa_SubTypeLists *m_pSubTypes = &m_SubTypes; // the host's lists when it keeps them
    // Per type the sub-type key last selected; kNoSubType until one is.
    std::array<unsigned, CSePa_SubTypeLists::kTypeCount> m_SelectedSubType;
    QIcon m_EmptyItemIcon;
    QIcon m_OccupiedItemIcon;
    bool m_bPerspectiveHelperH = true;
    bool m_bPerspectiveHelperV = true;
    bool m_bFirstShow = true;

    QGroupBox *m_pGroupBox = nullptr;
    QWidget *m_pTypeRow = nullptr;
    GUI::CButtonGroup *m_pTypeGroup = nullptr;
    std::array<GUI::CPushButton *, CSePa_SubTypeLists::kTypeCount> m_TypeButtons{};

    GUI::CPushButton *m_pActivate = nullptr;
    GUI::CComboBox *m_pSubTypeSelector = nullptr;
    GUI::CPushButton *m_pRemove = nullptr;
    GUI::CSlider *m_pIntensity = nullptr;
    GUI::CComboBox *m_pLayerFX = nullptr;

    GUI::CPushButton *m_pUndo = nullptr;
    GUI::CPushButton *m_pRedo = nullptr;
    GUI::CPushButton *m_pSmoothLight = nullptr;
    GUI::CPushButton *m_pSmoothStrong = nullptr;
    GUI::CPushButton *m_pSmoothVeryStrong = nullptr;
    GUI::CPushButton *m_pInvert = nullptr;
    GUI::CPushButton *m_pClear = nullptr;
    std::array<GUI::CPushButton *, 6> m_OperationButtons{};
    GUI::CPushButton *m_pCopy = nullptr;
    QList<GUI::CPushButton *> m_PastePlain;
    QList<GUI::CPushButton *> m_PasteVariants;
    GUI::CPushButton *m_pAddGradient = nullptr;
    GUI::CPushButton *m_pSave = nullptr;
    GUI::CPushButton *m_pLoad = nullptr;
    CGradientDialog *m_pGradientDialog = nullptr;

    CSePa_TypeControlStack *m_pTypeStack = nullptr;
    CNestedControlWidget *m_pSTD_Nested = nullptr;
    GUI::CCheckBox *m_pSTD_SmartMode = nullptr;
    GUI::CPushButton *m_pCOLORIZE_PickColor = nullptr;
    GUI::CPushButton *m_pCOLORIZE_ResetColor = nullptr;
    GUI::CColorElement *m_pCOLORIZE_DstColor = nullptr;
    CSePa_Thumbnail *m_pCOM_Image = nullptr;
    const quint16 *m_pCOM_ShownPixels = nullptr; // the picture the composite thumbnail shows
    std::array<GUI::CPushButton *, 4> m_COM_Buttons{};
    CSePa_Thumbnail *m_pTXT_Texture = nullptr;
    GUI::CComboBox *m_pTXT_Quality = nullptr;
    std::array<GUI::CPushButton *, 4> m_TXT_PerspectiveButtons{};
    // Defaults buttons of the standard, composite, texture and colorize pages.
    std::array<GUI::CPushButton *, CSePa_SubTypeLists::kTypeCount> m_DefaultsButtons{};
    // The page sliders of every type, in the order they were built.
    std::array<QList<SPageSlider>, CSePa_SubTypeLists::kTypeCount> m_PageSliders;
};
