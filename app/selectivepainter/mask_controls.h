#pragma once
// The selective painter's mask panel: a scrolling column with the row of mask type
// buttons, the selection row (activate, sub-type selector, remove), the layer intensity
// with its layer effect, three rows of mask operations and one page of controls per mask
// type. The panel edits the records of the selected mask and asks its host (the painter
// window) for everything that touches mask pixels: undo and redo, the mask operations,
// saving and loading a mask, and the recalculation of the result. GUI thread only.

#include "selectivepainter/mask_param.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/thumbnails.h"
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
    eRemove, // the whole slot back to empty: content, flags and settings; no undo point,
             // and the undo history of whatever mask it belonged to is gone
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
    // Redraws the selected mask over the image (tinted while active, cleared otherwise).
    virtual void RefreshMaskImage() {}
    // Mode 0 undo, 1 redo: whether the history belongs to the selected mask and has a step.
    virtual bool IsUndoRedoAvailable(int /*mode*/) { return false; }
    virtual bool HasCopiedMask() { return false; }
    virtual bool IsCopiedMaskSelected() { return false; }
    // False while the centre shows something other than the canvas (the colour wheel, the
    // texture selector) or a perspective pick runs: the panel is disabled then.
    virtual bool IsPanelUsable() { return true; }
    // The centre's perspective pick: 0 none, 1 horizontal, 2 vertical.
    virtual int PerspectivePickMode() { return 0; }
    // The smaller side, in screen pixels, of the whole picture on the canvas at its zoom;
    // the perspective help lines are drawn only above 300.
    virtual int CanvasImageShortSide() { return 0; }
    // The sub-type order and names when the host keeps them beyond the panel's life (the
    // painter reads the order); null lets the panel keep its own.
    virtual CSePa_SubTypeLists *SubTypeLists() { return nullptr; }
    // Reads the picture file into the composite image of a composite mask; the picture's
    // own size into the outputs. The loader's result code (0 loaded); -2 without images.
    virtual int LoadCompositeImage(const CSePa_MaskDescription & /*mask*/, const QString & /*path*/,
                                   int * /*originalWidth*/, int * /*originalHeight*/)
    {
        return -2;
    }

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
    // The mask the next show selects (its type and its row); (-1, -1) for none. Forgotten
    // after that show.
    void SetOpenDescription(const CSePa_MaskDescription &mask) { m_OpenDescription = mask; }

    // The refresh after every update of the window: row marks of the active masks, every
    // control from the selected mask, and the panel's enabled state.
    void Update(quint32 flags);

    // The slot at a position of a type's display order; -1 for none.
    int GetSubTypeIndex(int iTypeIdx, int iPosition) const;
    // "___UNKNOWN___" for a type outside 0..5.
    QString GetSubTypeName(int iTypeIdx, int iSlot) const;
    // The list's context-menu actions and their enabling tests; rows are display-order
    // positions. True when done or possible.
    bool ShiftSubTypeItem(int iTypeIdx, int iRow, int iDirection);
    bool SetSubTypeItemPos(int iTypeIdx, int iSource, int iDestination);
    bool RenameSubItem(int iTypeIdx, int iRow);
    bool ActivateThisOnly(int iTypeIdx, int iRow);
    bool ActivateAll(int iTypeIdx, int iRow);
    bool CanActivateThisOnly(int iTypeIdx, int iRow) const;
    bool CanActivateAll(int iTypeIdx, int iRow) const;
    // The help lines of the texture page back on; both preview records emptied and both
    // page thumbnails cleared.
    void ResetSelectionState();
    // The preview records of the composite and the texture thumbnail re-read from the
    // selected mask (the window's refresh with flag 16); the next refresh hands each
    // usable record to its thumbnail once and clears a thumbnail whose record is empty.
    void UpdateImageParam();
    void UpdateTextureParam();
    const SSePa_ThumbnailParam &GetImagePreview() const { return m_ImagePreview; }
    const SSePa_ThumbnailParam &GetTexturePreview() const { return m_TexturePreview; }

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
    // pictures, and false when the dialog is cancelled or the file cannot be read (which
    // is reported). Defined in mask_files.cpp.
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

    // Rebuilds the list for the current type and selects the open mask's row, else row 0.
    void FillSubTypeSelector();
    void InitTypeSelector();
    void InitTypeControls();
    void UpdateSubTypeSelectable();
    void UpdateOperationButtons(const SSePa_MaskBufferParam *buffer);
    // An undo point, the operation, and on success the recalculation and SigUpdate(1).
    void PerformOperation(int operation, int strength);
    // Calls visit with the buffer record of every listed mask of the type and its slot.
    void ForEachListedMask(int iTypeIdx, const std::function<void(unsigned, SSePa_MaskBufferParam &)> &visit) const;
    void UpdateTypeControls();
    CSePa_MaskDescription SelectedDescription() const;
    SSePa_MaskBufferParam *SelectedBufferParam() const;
    CSePa_MaskParam *SelectedMaskParam() const;
    // Runs an operation on the selected mask; when it changed the mask, recalculates and
    // reloads the canvas.
    // Returns whether the host changed the mask.
    bool RunOperation(ESePa_MaskOperation operation, int argument);
    // Recalculates the painter's result and emits SigUpdate(1).
    void RecalculateAndUpdate();
    // Stores through edit into the selected record, then recalculates and reloads.
    // The edit on the selected mask's record, one recalculation and one refresh with the
    // update flags.
    void EditMaskParam(const std::function<void(CSePa_MaskParam &)> &edit, quint32 updateFlags = 1);
    // A composite or texture slider moved: its value into the record.
    void OnPageSlider(int type, int sliderIdx);
    void OnPageToggle(bool CSePa_MaskParam::*field, bool state);
    void OnTextureQuality(int quality);
    void ActivateSubTypes(bool onlySelected);
    // Mirrors (left-right) or flips (top-bottom) the selected composite mask's picture.
    void COM_FlipImage(bool mirror);
    // Hands the preview records to the two page thumbnails (once after each re-read) or
    // clears a thumbnail whose record is empty.
    void UpdateThumbnails();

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
    CSePa_MaskDescription m_OpenDescription;
    // Types that have an enabled mask, the lowest of them, and the lowest type offered for
    // this opening.
    int m_iAvailableTypes = 0;
    int m_iFirstAvailableType = -1;
    int m_iFirstEnabledType = -1;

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
    std::array<GUI::CPushButton *, 4> m_COM_Buttons{};
    CSePa_Thumbnail *m_pTXT_Texture = nullptr;
    SSePa_ThumbnailParam m_ImagePreview;
    SSePa_ThumbnailParam m_TexturePreview;
    bool m_bImagePreviewShown = false;
    bool m_bTexturePreviewShown = false;
    GUI::CComboBox *m_pTXT_Quality = nullptr;
    std::array<GUI::CPushButton *, 4> m_TXT_PerspectiveButtons{};
    // Defaults buttons of the standard, composite, texture and colorize pages.
    std::array<GUI::CPushButton *, CSePa_SubTypeLists::kTypeCount> m_DefaultsButtons{};
    // The page sliders of every type, in the order they were built.
    std::array<QList<SPageSlider>, CSePa_SubTypeLists::kTypeCount> m_PageSliders;
};
