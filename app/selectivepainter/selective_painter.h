#pragma once
// The selective painter as the post-processing dock opens it: a modal window on the
// full-size result, and the transfer dialog (transfer_dialog.h) that pastes an image or a
// mask from elsewhere into the painter's masks.
//
// What the painter hands to the calculations is its calculation block (SPEffectParams):
// the sizes and addresses of its mask planes and composite images with the layers'
// settings. The pointers lead to the painter's own buffers; a pass that changes a mask
// changes the painter's mask. A null pointer is an absent mask. The block is reset when
// the painter is made and when it is cleared.

#include "masks/sp_effects.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/painter.h"
#include "selectivepainter/painter_shortcuts.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CSePa_ImageContainer;
class CSePa_MaskContainer;
class CSePa_MaskDisplayControls;
class CSePa_PaintControls;
class CShortcutManager;
class QDialog;

namespace SelectivePainterTransfer
{
class CTransfer;
}
class QWidget;

class CSelectivePainter : private ISePa_PainterHost
{
public:
    static constexpr int eMaskTypes = 5;
    static constexpr int eAllMaskTypes = (1 << eMaskTypes) - 1; // 31

    explicit CSelectivePainter(QWidget *parent = nullptr);
    ~CSelectivePainter() override;

    // The painter's settings file in the painter folder: folder + "/SelectivePainter.ini".
    static QString GetSettingsFileName(const QString &folder);

    // Opens the painter plainly on the shown image. True when it was accepted or
    // cancelled.
    bool Show(int maskTypes);

    // Before every showing: the masks and composite images at the size of the current
    // image (kept when they fit), the masks made available, the painter started on a copy
    // of the current image. False, with the painter cleared and the error shown, when
    // something fails (no image, no memory).
    bool Init(int allowedTypes);
    // After every showing: the block prepared for the pipeline, the painter's images and
    // the mask display freed; the masks stay.
    void DeInit();

    // The main window's image transforms carry the masks and composite images along; on
    // failure everything is cleared and the error shown. The crop rectangle is inclusive.
    void Crop(const QRect &rectangle);
    void Mirror();
    void Flip();
    void RotateLeft();
    void RotateRight();

    CSePa_MaskContainer &GetMaskContainer() override { return *m_pMasks; }
    CSePa_ImageContainer &GetImageContainer() override { return *m_pImages; }
    CSePa_Painter &GetPainter() { return *m_pPainter; }
    CSePa_SubTypeLists &GetSubTypeLists() { return m_SubTypes; }
    // Opens the painter with the given mask selected (its list and type page shown); for a
    // mask that names no slot the window is not shown and the result is true as well.
    bool Show(int maskTypes, const CSePa_MaskDescription &mask);
    // Initialises the painter from the masks and releases it again (the block is prepared
    // for the pipeline); false when the initialisation failed.
    bool InitOnly(int allowedTypes);
    // Every mask and composite image emptied, the mask lists back to their defaults.
    void Clear();
    // The transfer dialog, made on first use with the window's parent.
    SelectivePainterTransfer::CTransfer &GetTransfer();

    // The painter's own block for the calculations (not a copy).
    SPEffectParams *GetCalcParameters() { return &m_pPainter->GetCalcParametersForUpdate(); }

    // The close button's end: the open window is accepted; nothing without one.
    void OnClose();
    // Escape and the close box: the open window is rejected, but only while the canvas
    // page is shown and no perspective pick runs; otherwise the selector, colour wheel or
    // pick is left first through its own controls.
    void reject();

    // Reads the window's keys from the main window's shortcut manager (once, when the main
    // window reads all its shortcuts); nothing without a manager. The shortcuts are made
    // on the window's widgets when it opens.
    void CreateShortcuts(CShortcutManager *manager);
    const CSePa_ShortcutKeys &GetShortcutKeys() const { return m_ShortcutKeys; }

private:
    bool RunWindow(const QString &target);
    // The painter's view of the window.
    int GetSubTypeIndex(int type, int position) const override;
    SSePa_PaintSettings GetBrushSettings(const CSePa_MaskDescription &mask) override;
    QColor GetMaskColor() const override;
    template <typename F> void RunTransform(const char *name, F transform);

    QWidget *m_pParent = nullptr;
    QDialog *m_pWindow = nullptr; // while RunWindow runs
    QPointer<SelectivePainterTransfer::CTransfer> m_pTransfer;
    CSePa_MaskDescription m_OpenAt; // the mask RunWindow selects
    CSePa_ShortcutKeys m_ShortcutKeys;
    CSePa_SubTypeLists m_SubTypes;
    std::unique_ptr<CSePa_MaskContainer> m_pMasks;
    std::unique_ptr<CSePa_ImageContainer> m_pImages;
    std::unique_ptr<CSePa_Painter> m_pPainter;
    // The panels of the open window; null while it is closed.
    CSePa_PaintControls *m_pPaintControls = nullptr;
    CSePa_MaskDisplayControls *m_pMaskDisplay = nullptr;
};

// The main window's painter; null while there is none.
extern CSelectivePainter *g_pSelectivePainter;
