#pragma once
// The selective painter as the post-processing dock opens it: a window-modal tool window on
// the full-size result, made once with the main window and kept for the run, and the
// transfer window that hands an image or a mask from elsewhere to one of the painter's
// masks.
//
// The window is the composition root of the painter: it owns the mask and image
// containers, the painter and its panels (paint bar and centre stack on the left; overview,
// mask display, mask panel and close frame on the right), and every panel's SigUpdate
// reaches OnUpdate, which hands the flags on to the canvas and the panels:
//   0x01 the canvas rebuilds its picture, 0x02 the overview is rendered anew,
//   0x04 the brush dab at the cursor, 0x08 the pick preview at the cursor,
//   0x10 the mask panel re-reads the selected mask's preview records,
//   0x20 the canvas repaints only the brush outline.
// Init before and DeInit after every showing; the masks stay between showings.
//
// Masks are grouped in mask types (bit t of a mask-type argument stands for type t), each
// with its sub-masks; every type starts with one. The transfer dialog (transfer_dialog.h) pastes an image or
// a mask from elsewhere into the painter's masks.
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

#include "foundation/GUI/dialog.h"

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
class CSePa_CentralControls;
class CSePa_MainControls;
class CSePa_MaskControls;
class CSePa_PageControls;
class CSePa_PaintControls;
class QShowEvent;
struct SSePa_ProjectSettings;
class CShortcutManager;

namespace SelectivePainterTransfer
{
class CTransfer;
}
class QWidget;

class CSelectivePainter : public GUI::CDialog, private ISePa_PainterHost, public IProject
{
    Q_OBJECT
public:
    static constexpr int eMaskTypes = 5;
    static constexpr int eAllMaskTypes = (1 << eMaskTypes) - 1; // 31

    explicit CSelectivePainter(QWidget *parent = nullptr);
    ~CSelectivePainter() override;

    // The painter's settings file in the painter folder: folder + "/SelectivePainter.ini".
    static QString GetSettingsFileName(const QString &folder);

    // Bits of the mask types a showing offers (-1: all); the dock offers every type but
    // the 3D one around the transfer window.
    enum EAllowedType : int {
        eAllowStandard = 0x01,
        eAllowColorfilter = 0x02,
        eAllowComposite = 0x04,
        eAllowTexture = 0x08,
        eAllowColorize = 0x10,
        eAllow3D = 0x20,
    };

    // Init, the window run modally, DeInit. False when Init failed or the program closed
    // the window; true when the user left it, by the close button or by Escape alike.
    bool Show(int maskTypes);
    // As Show, opening on mask; for a mask that is not valid the window is only
    // initialised and released (true once Init succeeded).
    bool Show(int maskTypes, const CSePa_MaskDescription &mask);
    // After a showing, however it ended: the user changed something a project keeps of the
    // painter (masks, composite images, their records, brushes, lists, mask display). A
    // window only looked at and closed changed nothing; one opened on a mask is taken to
    // have.
    bool ChangedTheWork() const { return m_bChangedTheWork; }
    // Init (with every type unless told otherwise) and DeInit, without showing: the block
    // is prepared for the pipeline.
    bool InitOnly(int allowedTypes = -1);

    // Before every showing: the masks and composite images at the size of the current
    // image (kept when they fit), the masks made available, the painter started on a copy
    // of the current image, the panels prepared. False, with the painter cleared and the
    // error shown, when something fails (no image, no memory, no mask type offered).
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
    // Every mask and composite image emptied, the mask lists back to their defaults.
    void Clear();

    // The project's painter folder (project_data.h). A save that cannot write every file
    // keeps the previous folder and reports the failure to the project; a load whose data
    // is damaged or incomplete leaves the painter as it was and reports the problem. A
    // project without painter data, or of an unknown version, leaves the painter cleared.
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;

    // The transfer dialog, made on first use with the window's parent.
    SelectivePainterTransfer::CTransfer &GetTransfer();

    // The painter's own block for the calculations (not a copy).
    SPEffectParams *GetCalcParameters() { return &m_pPainter->GetCalcParametersForUpdate(); }

    // Reads the window's keys from the main window's shortcut manager (once, when the main
    // window reads all its shortcuts); nothing without a manager. The shortcuts are made
    // on the window's widgets when it first opens.
    void CreateShortcuts(CShortcutManager *manager);
    // Keys read before the window was built (the main window builds it on first use).
    void SetShortcutKeys(const CSePa_ShortcutKeys &keys) { m_ShortcutKeys = keys; }
    const CSePa_ShortcutKeys &GetShortcutKeys() const { return m_ShortcutKeys; }

    CSePa_CentralControls *GetCentralControls() const { return m_pCentralControls; }
    CSePa_PaintControls *GetPaintControls() const { return m_pPaintControls; }
    CSePa_MainControls *GetMainControls() const { return m_pMainControls; }
    CSePa_MaskDisplayControls *GetMaskDisplayControls() const { return m_pMaskDisplay; }
    CSePa_MaskControls *GetMaskControls() const { return m_pMaskControls; }
    CSePa_PageControls *GetPageControls() const { return m_pPageControls; }

signals:
    // Every showing: the texture selector returns to its start state.
    void SigResetSelector();

public slots:
    // Escape and the close box: the open window is rejected, but only while the canvas
    // page is shown and no perspective pick runs; otherwise the selector, colour wheel or
    // pick is left first through its own controls. A controlled close leaves them itself.
    void reject() override;
    // The close button's end: the open window is accepted; nothing while it is hidden.
    void OnClose();
    void OnUpdate(quint32 uiUpdateFlags);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct SHosts;
    bool RunWindow(const CSePa_MaskDescription &openOn);
    // The canvas page is shown and no perspective pick runs: only then can the window be
    // left and its side panels be used.
    bool IsCanvasPageFree() const;
    // The painter's view of the window.
    int GetSubTypeIndex(int type, int position) const override;
    SSePa_PaintSettings GetBrushSettings(const CSePa_MaskDescription &mask) override;
    QColor GetMaskColor() const override;
    template <typename F> void RunTransform(const char *name, F transform);
    // What SaveProject writes besides the containers.
    SSePa_ProjectSettings ProjectSettings() const;

    int m_iFixedWidth = 0;
    int m_iFixedHeight = 0;
    bool m_bShortcutsAttached = false;
    bool m_bChangedTheWork = false;
    QPointer<SelectivePainterTransfer::CTransfer> m_pTransfer;
    CSePa_ShortcutKeys m_ShortcutKeys;
    CSePa_SubTypeLists m_SubTypes;
    std::unique_ptr<CSePa_MaskContainer> m_pMasks;
    std::unique_ptr<CSePa_ImageContainer> m_pImages;
    std::unique_ptr<CSePa_Painter> m_pPainter;
    // What the canvas, the paint bar and the mask panel read of the window.
    std::unique_ptr<SHosts> m_pHosts;
    // The panels, children of the window; deleted before the containers they read.
    CSePa_CentralControls *m_pCentralControls = nullptr;
    CSePa_PaintControls *m_pPaintControls = nullptr;
    CSePa_MainControls *m_pMainControls = nullptr;
    CSePa_MaskDisplayControls *m_pMaskDisplay = nullptr;
    CSePa_MaskControls *m_pMaskControls = nullptr;
    CSePa_PageControls *m_pPageControls = nullptr;
};

// The main window's painter; null while there is none.
extern CSelectivePainter *g_pSelectivePainter;
