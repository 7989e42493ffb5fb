/*
 * Runs the modal window that pastes a picture into the selective painter's masks. Show() prepares
 * the owner's buffers, has Init() hand the picture to the controls, waits until the window closes
 * and returns the mask to open, if one was chosen. Meanwhile the paste slots all lead to Paste(),
 * which writes straight into the owner's masks or images and, for a grey picture, keeps the
 * earlier pixels. Those steps outlive Show() only when it returns a valid mask; RestoreUndoSteps()
 * can then move them into that mask's undo pool.
 */
#include "selectivepainter/transfer_dialog.h"

#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/transfer_widgets.h"

#include "core/engine_timer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/exceptions.h"
#include "masks/mask_editing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace SelectivePainterTransfer
{

namespace
{

// Flushes after the line so that it reaches a redirected log at once, even if the program ends
// abnormally right after.
void transferDialogLog(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

CTransfer::CTransfer(QWidget *parent, CSelectivePainter *owner) : GUI::CDialog(parent), m_pOwner(owner)
{
    setObjectName(QStringLiteral("selective_painter_transfer"));
    // 90 % of the screen, as the painter window.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // A screen of 1920 x 1080 gives 1728 x 972; a fraction is cut off, not rounded.
        m_iFixedWidth = int(float(screen->geometry().width()) * 0.9f);
        m_iFixedHeight = int(float(screen->geometry().height()) * 0.9f);
    }
    // CustomizeWindowHint turns off the default title bar buttons, so only the title and the close
    // box named here remain.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    if (m_iFixedWidth > 0 && m_iFixedHeight > 0)
        setFixedSize(m_iFixedWidth, m_iFixedHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(tr("Selective Painter Transfer Window"));

    auto *layout = new QVBoxLayout(this);
    m_pTopControls = new CTopControls(this);
    m_pMainControls = new CMainControls(this);
    m_pPageControls = new CPageControls(this);
    layout->addWidget(m_pTopControls, 0);
    layout->addWidget(m_pMainControls, 0);
    layout->addWidget(m_pPageControls, 0);
}

CTransfer::~CTransfer()
{
    // As children of the dialog the controls would be deleted only after its members are gone.
    // They may have been handed a pointer into m_TransferBuffer, so they go first, before
    // Destroy() frees the pixels.
    delete m_pPageControls;
    m_pPageControls = nullptr;
    delete m_pMainControls;
    m_pMainControls = nullptr;
    delete m_pTopControls;
    m_pTopControls = nullptr;
    m_TransferBuffer.Destroy();
}

// An empty description means that no mask is to be opened. In mode 1 the data is used in place, so
// the caller must keep it alive until this returns.
CSePa_MaskDescription CTransfer::Show(int mode, const quint16 *data, const QSize &size, int allowedTypes,
                                      bool direct)
{
    // Each showing starts without a mask to open: leaving with Escape or the close box, or
    // not showing at all, must not reopen a mask chosen in an earlier showing.
    m_Result = CSePa_MaskDescription();
    m_UndoSteps.clear();
    if (size.width() < 1 || size.height() < 1)
        return m_Result;
    // Creates or keeps the masks and composite images at the current image's size.
    if (m_pOwner && m_pOwner->InitOnly(allowedTypes)) {
        // The base class's Show() must return only after the window has closed, since the lines
        // below free the pictures it displays. OnOpenPainter() sets m_Result while this call is
        // running.
        if (Init(mode, allowedTypes, data, size, direct))
            GUI::CDialog::Show();
        // Pictures of the image's size are not kept while the dialog is closed.
        m_TransferBuffer.Destroy();
        m_pMainControls->ReleaseWorkImage();
        m_pTransferedData = nullptr;
    }
    // Without a mask to open, no painter follows that could take the undo steps.
    if (!m_Result.IsValid())
        m_UndoSteps.clear();
    std::printf("SelectivePainterTransfer::CTransfer::Show() -> Return value: %d\n", m_Result.iType);
    std::fflush(stdout);
    return m_Result;
}

// Gives Paste() a single pixel layout to read: mode 1 borrows the caller's RGB48 data, mode 2
// expands grey data into m_TransferBuffer. An exception is shown to the user and becomes false,
// which keeps the window from opening.
bool CTransfer::Init(int mode, int allowedTypes, const quint16 *data, const QSize &size, bool direct)
{
    const auto start = MP_GetTimeStamp();
    bool result = false;
    try {
        if (!data || size.width() < 1 || size.height() < 1)
            throw Helper::CExceptionInvalidParameter();
        m_iTransferMode = mode;
        const quint16 *shown = nullptr;
        if (mode == 1) {
            shown = data;
        } else if (mode == 2) {
            m_TransferBuffer.Create(size, Helper::eCP_ON_CREATE);
            Helper::ConvertMono16ToRGB48(size, data, m_TransferBuffer.HandleClearPolicy());
            shown = m_TransferBuffer.HandleClearPolicy();
        }
        // The pointer and size that Paste() relies on are stored only once the top controls have
        // accepted the picture.
        if (m_pTopControls->SetCurrent(mode, shown, size)) {
            m_pTransferedData = shown;
            m_TransferSize = size;
            result = m_pMainControls->Init(mode, allowedTypes, direct);
        }
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
        result = false;
    }
    std::printf("CSelectivePainterTransfer::Init() -> Time: %d ms\n", int(MP_GetElapsedMs(start)));
    std::fflush(stdout);
    return result;
}

// Translates a list position into a slot and the slot into a sub type; a missing owner, an unused
// position or a disabled sub type gives an empty description.
CSePa_MaskDescription CTransfer::Describe(int type, int position) const
{
    if (!m_pOwner)
        return CSePa_MaskDescription();
    const unsigned slot = m_pOwner->GetSubTypeLists().GetSubTypeAt(type, position);
    if (slot == CSePa_SubTypeLists::kNoSubType)
        return CSePa_MaskDescription();
    const int subType = CSePa_MaskDescription::sGetSubType(type, int(slot));
    if (!CSePa_MaskDescription::sIsEnabled(type, subType))
        return CSePa_MaskDescription();
    return CSePa_MaskDescription(type, subType);
}

// Mode 1 replaces the sub type's whole image and ignores copyMode; mode 2 combines the grey
// picture with the mask's present pixels as copyMode says. Only mode 2 records an undo step. False
// means that nothing was marked as occupied.
bool CTransfer::Paste(int type, int position, int copyMode)
{
    transferDialogLog("SelectivePainterTransfer::CTransfer::Paste()");
    const CSePa_MaskDescription description = Describe(type, position);
    if (!m_pOwner || !description.IsValid() || !m_pTransferedData || (m_iTransferMode != 1 && m_iTransferMode != 2))
        return false;
    CSePa_MaskContainer &masks = m_pOwner->GetMaskContainer();
    TSePa_MaskBuffer &mask = masks.GetMask(description);
    // The picture is copied pixel for pixel: one of another size is refused whole.
    if (mask.Size() != m_TransferSize) {
        std::printf("SelectivePainterTransfer::CTransfer::Paste() -> Size differs: %d x %d, masks %d x %d\n",
                    m_TransferSize.width(), m_TransferSize.height(), mask.Width(), mask.Height());
        std::fflush(stdout);
        GUI::Critical(this, tr("Selective Painter Transfer Window"),
                      tr("The transferred picture does not have the size of the masks (%1 x %2 pixels).")
                          .arg(mask.Width())
                          .arg(mask.Height()),
                      tr("OK"));
        return false;
    }
    // Widened before multiplying. In mode 1 a picture of 4000 x 3000 has 12,000,000 pixels and
    // copies 72,000,000 bytes, three 16-bit channels each.
    const size_t pixels = size_t(m_TransferSize.width()) * size_t(m_TransferSize.height());

    if (m_iTransferMode == 1) {
        TSePa_ImageBuffer &image = m_pOwner->GetImageContainer().GetImage(description.GetSubTypeIndex());
        quint16 *target = image.GetDataAccess();
        if (!target || image.Size() != m_TransferSize)
            return false;
        SSePa_TypeParam &param = masks.GetTypeParam(description);
        param.strCOM_ImagePath = QStringLiteral("TransferedImage");
        param.iCOM_OriginalWidth = image.Width();
        param.iCOM_OriginalHeight = image.Height();
        std::memcpy(target, m_pTransferedData, pixels * 3 * sizeof(quint16));
        image.GetParam()->bOccupied = true;
    } else {
        quint16 *target = mask.GetDataAccess();
        if (!target)
            return false;
        // Copied before the calculation writes into the same pixels. The step stays local until
        // the calculation succeeds, so a failed paste leaves none behind.
        SUndoStep before{description, mask.Size(), std::vector<quint16>(target, target + pixels)};
        Helper::CMono16Buffer grey;
        try {
            grey.Create(mask.Size(), Helper::eCP_NO_CLEAR);
        } catch (const std::exception &error) {
            GUI::ShowSystemError(error);
            return false;
        }
        // Init() expanded the grey picture to RGB48, so it is brought back to one channel to match
        // the mask.
        Helper::ConvertRGB48ToMono16(mask.Size(), m_pTransferedData, grey.HandleClearPolicy());
        const int status = MP_MT_CalcSPGrey16PasteBoolean(CSePa_MaskContainer::TranslateCopyMode(copyMode),
                                                          mask.Width(), mask.Height(), grey.HandleClearPolicy(),
                                                          target);
        grey.Destroy();
        if (status != 0)
            return false;
        // The mask's undo pool holds a few steps; older ones are dropped.
        const auto sameMask = [&description](const SUndoStep &step) { return step.mask == description; };
        // New steps go to the end, so the first match is this mask's oldest; steps of other masks
        // keep their places. With a limit of 3, a fourth paste into one mask drops its first step.
        if (std::count_if(m_UndoSteps.begin(), m_UndoSteps.end(), sameMask) >= CSePa_MaskContainer::kUndoRedoEntries)
            m_UndoSteps.erase(std::find_if(m_UndoSteps.begin(), m_UndoSteps.end(), sameMask));
        m_UndoSteps.push_back(std::move(before));
    }
    mask.GetParam()->bActive = true;
    mask.GetParam()->bOccupied = true;

    m_pMainControls->Update();
    // The result is only logged: the paste has already taken place and counts as done either way.
    const bool initialised = m_pOwner->InitOnly(CSelectivePainter::eAllMaskTypes);
    std::printf("SelectivePainterTransfer::CTransfer::Paste() -> InitOnly: %d\n", initialised ? 1 : 0);
    std::fflush(stdout);
    return true;
}

// Replays the recorded pastes, oldest first, as undo points of the given mask. If pastes took it
// from A to B to C, the steps hold A and B, and B is stored last. The mask's own pixels are not
// written here.
void CTransfer::RestoreUndoSteps(CSePa_MaskContainer &masks, const CSePa_MaskDescription &mask)
{
    // The swap empties the member even on an early return, so no step can be restored twice.
    std::vector<SUndoStep> steps;
    steps.swap(m_UndoSteps);
    if (!masks.IsAvailable() || !mask.IsValid())
        return;
    masks.OnSelectMask(mask);
    TSePa_MaskBuffer &buffer = masks.GetMask(mask);
    // Steps of other masks are dropped, as are those whose size no longer matches the buffer.
    for (const SUndoStep &step : steps) {
        if (!(step.mask == mask) || step.size != buffer.Size())
            continue;
        // An undo point of the present state, whose pixels then become the earlier ones.
        masks.StoreUndo(true);
        TSePa_MaskBuffer *entry = masks.UndoRedoGetBuffer(0, false);
        quint16 *pixels = entry ? entry->GetDataAccess() : nullptr;
        if (pixels && entry->Size() == step.size)
            std::copy(step.pixels.begin(), step.pixels.end(), pixels);
    }
}

// Closing this way opens no mask. The result may be set after accept(), because Show() reads it
// only once this slot has returned.
void CTransfer::OnClose()
{
    transferDialogLog("SelectivePainterTransfer::CTransfer:OnClose() ");
    accept();
    m_Result = CSePa_MaskDescription();
}

// The paste slots differ only in the copy mode they pass, 0 to 3, which matters for grey pictures
// alone. They ignore Paste()'s result, and the window stays open for further pastes.
void CTransfer::OnPaste(int eType, int iIdx)
{
    transferDialogLog("SelectivePainterTransfer::CTransfer::OnPaste() ");
    Paste(eType, iIdx, 0);
}

void CTransfer::OnPasteMax(int eType, int iIdx)
{
    transferDialogLog("SelectivePainterTransfer::CTransfer::OnPasteMax() ");
    Paste(eType, iIdx, 1);
}

void CTransfer::OnPasteMin(int eType, int iIdx)
{
    transferDialogLog("SelectivePainterTransfer::CTransfer::OnPasteMin() ");
    Paste(eType, iIdx, 2);
}

void CTransfer::OnPasteMaxSubMin(int eType, int iIdx)
{
    transferDialogLog("SelectivePainterTransfer::CTransfer::OnPasteMaxSubMin() ");
    Paste(eType, iIdx, 3);
}

// Closes the window and leaves the chosen mask for Show() to return. A position that Describe()
// cannot resolve still closes it, but with an empty result, and Show() then discards the undo
// steps.
void CTransfer::OnOpenPainter(int eType, int iIdx)
{
    std::printf("SelectivePainterTransfer::CTransfer::OnOpenPainter() -> Type: %d   Idx: %d\n", eType, iIdx);
    std::fflush(stdout);
    accept();
    m_Result = Describe(eType, iIdx);
}

} // namespace SelectivePainterTransfer
