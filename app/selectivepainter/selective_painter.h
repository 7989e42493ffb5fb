#pragma once
// The selective painter as the post-processing dock opens it: a modal window on the
// full-size result, and the transfer window that hands an image or a mask from elsewhere
// to one of the painter's masks.
//
// Masks are grouped in mask types (bit t of a mask-type argument stands for type t), each
// with its sub-masks; every type starts with one. A transferred picture is kept as the
// content of the sub-mask it was given to.
//
// What the painter hands to the calculations is its calculation block (SPEffectParams):
// the sizes and addresses of its mask planes and composite images with the layers'
// settings. The pointers lead to the painter's own buffers; a pass that changes a mask
// changes the painter's mask. A null pointer is an absent mask. The block is reset when
// the painter is made and when it is cleared.

#include "foundation/project_participants.h"
#include "masks/sp_effects.h"
#include "selectivepainter/mask_display_settings.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/paint_param.h"
#include "selectivepainter/painter.h"
#include "selectivepainter/painter_shortcuts.h"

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
class QWidget;

class CSelectivePainter : private ISePa_PainterHost, public IProject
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
    // Opens the painter on sub-mask subType of mask type type; for a target the painter
    // does not have, the window is not shown and the result is true as well.
    bool Show(int maskTypes, int type, int subType);
    // False when either is -1 or the sub-mask does not exist.
    bool IsValidTarget(int type, int subType) const;
    int SubMaskCount(int type) const;
    // Every mask type back to one empty sub-mask.
    void Clear();

    // The project's painter folder (project_data.h). A save that cannot write every file
    // keeps the previous folder and reports the failure to the project; a load whose data
    // is damaged or incomplete leaves the painter as it was and reports the problem. A
    // project without painter data, or of an unknown version, leaves the painter cleared.
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;

    // A picture handed over by the transfer window: bits 48 (RGB48) or 16 (mono16).
    struct SContent {
        std::vector<uint16_t> pixels;
        int width = 0;
        int height = 0;
        int bits = 0;
    };
    const SContent *Content(int type, int subType) const;
    // Stores the picture as the sub-mask's content; a sub-mask one past the last is added.
    void SetContent(int type, int subType, SContent content);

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
    std::vector<std::vector<SContent>> m_Masks; // per mask type its sub-masks
    CSePa_ShortcutKeys m_ShortcutKeys;
    CSePa_SubTypeLists m_SubTypes;
    std::unique_ptr<CSePa_MaskContainer> m_pMasks;
    std::unique_ptr<CSePa_ImageContainer> m_pImages;
    std::unique_ptr<CSePa_Painter> m_pPainter;
    // The panels of the open window; null while it is closed.
    CSePa_PaintControls *m_pPaintControls = nullptr;
    CSePa_MaskDisplayControls *m_pMaskDisplay = nullptr;
    // The brush settings and mask display that a project keeps, carried between the
    // showings of the window; no brush settings until the window ran or a project brought them.
    std::vector<CSePa_PaintParam> m_ProjectPaintParams;
    SSePa_MaskDisplaySettings m_ProjectDisplay;
};

// The main window's painter; null while there is none.
extern CSelectivePainter *g_pSelectivePainter;

namespace SelectivePainterTransfer
{
class CTransfer
{
public:
    // Runs the transfer window for kind 1 (an image) or 2 (a mask) of width x height
    // pixels over the sub-masks of the mask types in maskTypes (and one new sub-mask per
    // type): an image is pasted into a composite image (type 1), a mask copied into a
    // sub-mask or combined with it (maximum, minimum, difference). directOpen offers to
    // open the painter on an existing sub-mask. The (type, sub-mask) to open, or (-1, -1)
    // when the window was closed without one or the buffer is empty.
    static std::pair<int, int> Show(CSelectivePainter &painter, int kind, const uint16_t *buffer, int width,
                                    int height, int maskTypes, bool directOpen, QWidget *parent);
};
} // namespace SelectivePainterTransfer
