#pragma once
// The transfer dialog: an image or a grey mask made elsewhere in the program (the engine's
// transfer buffer) is pasted into the selective painter's masks. An image becomes the
// composite image of a composite mask; a mask is copied into a mask or combined with it
// (maximum, minimum, maximum minus minimum). An element can also close the dialog and
// name the mask the painter is to open at.
//
// The dialog belongs to the painter window (CSelectivePainter), whose masks and composite
// images it changes; every paste leaves the painter's block prepared from the changed
// masks. The transferred picture is not copied: it must outlive Show.

#include "foundation/GUI/dialog.h"
#include "foundation/Helper/image_buffers.h"
#include "selectivepainter/mask_param.h"

#include <QSize>

#include <cstdint>
#include <vector>

class CSelectivePainter;
class CSePa_MaskContainer;

namespace SelectivePainterTransfer
{

class CMainControls;
class CPageControls;
class CTopControls;

class CTransfer : public GUI::CDialog
{
    Q_OBJECT
public:
    CTransfer(QWidget *parent, CSelectivePainter *owner);
    ~CTransfer() override;

    // Mode 1 an RGB48 image, 2 a grey mask, of `size` pixels, pasted into the mask types
    // of allowedTypes; direct offers to open the painter at a mask. Returns the mask to open,
    // (-1, -1) when the dialog was left otherwise or not shown (an empty size, a painter
    // that cannot start).
    CSePa_MaskDescription Show(int mode, const quint16 *data, const QSize &size, int allowedTypes, bool direct);
    // Shows the picture and the elements; false (with the error shown for missing data)
    // when something cannot be shown.
    bool Init(int mode, int allowedTypes, const quint16 *data, const QSize &size, bool direct);
    // Pastes the transferred picture into the mask at a position of a type's list with a
    // copy mode (0 copy, 1 maximum, 2 minimum, 3 maximum minus minimum). False, nothing
    // changed, for a mask the position does not name, a picture whose size is not the
    // masks' (with a message) or an engine error.
    bool Paste(int type, int position, int copyMode);

    // The mask at a position of a type's list, (-1, -1) for none.
    CSePa_MaskDescription Describe(int type, int position) const;
    CSelectivePainter *Owner() const { return m_pOwner; }
    int TransferMode() const { return m_iTransferMode; }
    CMainControls *MainControls() const { return m_pMainControls; }

    // When the painter opens at a mask that pastes changed, the mask's states before those
    // pastes become its undo steps. The masks must be available; the steps are used once.
    void RestoreUndoSteps(CSePa_MaskContainer &masks, const CSePa_MaskDescription &mask);

public slots:
    void OnClose();
    void OnOpenPainter(int eType, int iIdx);
    void OnPaste(int eType, int iIdx);
    void OnPasteMax(int eType, int iIdx);
    void OnPasteMin(int eType, int iIdx);
    void OnPasteMaxSubMin(int eType, int iIdx);

private:
    // A mask as it was before a paste.
    struct SUndoStep {
        CSePa_MaskDescription mask;
        QSize size;
        std::vector<quint16> pixels;
    };

    CSePa_MaskDescription m_Result;
    int m_iTransferMode = 0;
    int m_iFixedWidth = 0;
    int m_iFixedHeight = 0;
    CSelectivePainter *m_pOwner;
    CTopControls *m_pTopControls = nullptr;
    CMainControls *m_pMainControls = nullptr;
    CPageControls *m_pPageControls = nullptr;
    Helper::CRGB48Buffer m_TransferBuffer;
    const quint16 *m_pTransferedData = nullptr;
    QSize m_TransferSize;
    std::vector<SUndoStep> m_UndoSteps; // oldest first
};

} // namespace SelectivePainterTransfer
