/*
 * Builds and fills the controls of one exposure and turns presses into requests for the main
 * window. A full SetExposure sets m_pExposure, which the slots read when they run; the delete,
 * synthetic and thumbnail slots may first have the host refresh the dock and then read the pointer
 * again. The host is looked up through the dock above the box, and where there is none the calls
 * to it are left out. The two painter slots pass pixels through the global MP_TransferBuffer: they
 * allocate it, check it, fill it and only then open the painter, while CFullSizeMode keeps the
 * preview mode off.
 */
#include "hdr/exposure_group_box.h"

#include "hdr/dock_metrics.h"
#include "hdr/exposure_dock.h"
#include "hdr/exposure_label.h"
#include "hdr/hdr_dock_host.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/dialog_bases.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"

#include "core/engine_buffers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace
{

// Leaves the preview mode for the life of the object when the exposure's full-size
// buffers are needed, and returns to it afterwards: the preview mode frees them.
class CFullSizeMode
{
public:
    // Records the mode before anything is toggled; the destructor compares against this value. A
    // null host makes the guard do nothing at either end.
    explicit CFullSizeMode(IHDRDockHost *host) : m_pHost(host), m_bWasPreview(PreviewMode())
    {
        if (m_bWasPreview && m_pHost)
            m_pHost->TogglePreviewModeButton();
    }
    ~CFullSizeMode()
    {
        // Compares with the mode at this moment instead of toggling blindly: if the mode is
        // already back to what it was, another toggle would reverse it.
        if (PreviewMode() != m_bWasPreview && m_pHost)
            m_pHost->TogglePreviewModeButton();
    }
    // A copy that ended earlier would bring the preview mode back while the first guard's owner
    // still needs the full-size buffers.
    CFullSizeMode(const CFullSizeMode &) = delete;
    CFullSizeMode &operator=(const CFullSizeMode &) = delete;

private:
    static bool PreviewMode() { return CProgramState::Instance()->m_bPreviewMode; }

    IHDRDockHost *m_pHost;
    bool m_bWasPreview;
};

// Asked right after MP_UI_AllocTransferBuffer, whose outcome is judged by the global buffer
// itself: no data or an empty size ends the hand-over before a pixel is written.
bool TransferBufferReady()
{
    return MP_TransferBuffer.data && MP_TransferBuffer.width > 0 && MP_TransferBuffer.height > 0;
}

} // namespace

HDRExposureGroupBox::HDRExposureGroupBox(QWidget *parent) : QGroupBox(parent)
{
    const bool large = HDRDocks::IsLargeScreen();
    // clicked() comes from the user's press on the title check box, not from setChecked, so
    // filling the box does not run activateClicked.
    connect(this, &QGroupBox::clicked, this, &HDRExposureGroupBox::activateClicked);
    setMaximumWidth(HDRDocks::ScreenExtra() + 260);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setContentsMargins(4, large ? 10 : 5, 4, 5);
    layout->setSpacing(5);

    auto *thumbnails = new QHBoxLayout;
    thumbnails->setContentsMargins(0, 1, 0, 1);
    thumbnails->setSpacing(2);
    m_pColourLabel = new HDRExposureLabel(this, Qt::WindowFlags());
    m_pColourLabel->setObjectName(QStringLiteral("m_pColourLabel"));
    m_pColourLabel->setToolTip(HDRDocks::ToolTipText(tr("tooltip Belichtungsreihenbild")));
    m_pWeightMapLabel = new HDRExposureLabel(this, Qt::WindowFlags());
    m_pWeightMapLabel->setObjectName(QStringLiteral("m_pWeightMapLabel"));
    m_pWeightMapLabel->setToolTip(HDRDocks::ToolTipText(tr("tooltip Gewichtungsbild")));
    // Both thumbnails share one slot, which tells them apart by sender().
    for (HDRExposureLabel *label : {m_pColourLabel, m_pWeightMapLabel}) {
        connect(label, &HDRExposureLabel::clicked, this, &HDRExposureGroupBox::labelClicked);
        thumbnails->addWidget(label);
    }
    layout->addLayout(thumbnails);
    layout->addSpacing(4);

    auto *transfers = new QHBoxLayout;
    m_pTransferImageButton = new GUI::CPushButton(this);
    m_pTransferImageButton->setObjectName(QStringLiteral("m_pTransferImageButton"));
    m_pTransferImageButton->setIcon(QIcon::fromTheme(QStringLiteral("SP_Transfer_Image"), QIcon()));
    m_pTransferImageButton->setToolTip(
        HDRDocks::ToolTipText(tr("tooltip HDR Fusion SelectivePainter TransferImage Button")));
    // The label fixes its size in its own constructor, so width() is already final here, before
    // any layout has run, and the button gets exactly its thumbnail's width.
    m_pTransferImageButton->setFixedWidth(m_pColourLabel->width());
    m_pTransferMaskButton = new GUI::CPushButton(this);
    m_pTransferMaskButton->setObjectName(QStringLiteral("m_pTransferMaskButton"));
    m_pTransferMaskButton->setIcon(QIcon::fromTheme(QStringLiteral("SP_Transfer_Mask"), QIcon()));
    m_pTransferMaskButton->setToolTip(
        HDRDocks::ToolTipText(tr("tooltip HDR Fusion SelectivePainter TransferMask Button")));
    m_pTransferMaskButton->setFixedWidth(m_pWeightMapLabel->width());
    for (GUI::CPushButton *button : {m_pTransferImageButton, m_pTransferMaskButton}) {
        button->setFixedHeight(large ? 32 : 24);
        button->setCheckable(false);
        transfers->addWidget(button);
    }
    connect(m_pTransferImageButton, &QPushButton::clicked, this,
            &HDRExposureGroupBox::selectivePainterOpenTransferImage);
    connect(m_pTransferMaskButton, &QPushButton::clicked, this, &HDRExposureGroupBox::selectivePainterOpenTransferMask);
    layout->addLayout(transfers);

    auto *markers = new QHBoxLayout;
    markers->setContentsMargins(0, 0, 0, 0);
    m_pMasterLabel = new QLabel(tr("Master"), this);
    m_pMasterLabel->setObjectName(QStringLiteral("m_pMasterLabel"));
    m_pMasterLabel->hide();
    markers->addWidget(m_pMasterLabel);
    m_pSyntheticCheckBox = new QCheckBox(this);
    m_pSyntheticCheckBox->setObjectName(QStringLiteral("m_pSyntheticCheckBox"));
    m_pSyntheticCheckBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip Synthetisch checkbox")));
    connect(m_pSyntheticCheckBox, &QCheckBox::clicked, this, &HDRExposureGroupBox::syntheticClicked);
    markers->addWidget(m_pSyntheticCheckBox);
    m_pDeleteButton = new GUI::CPushButton(this);
    m_pDeleteButton->setObjectName(QStringLiteral("m_pDeleteButton"));
    m_pDeleteButton->setIcon(QIcon::fromTheme(QStringLiteral("ExposureDelete"), QIcon()));
    m_pDeleteButton->setMaximumSize(large ? QSize(24, 24) : QSize(18, 18));
    m_pDeleteButton->setToolTip(tr("Bild entfernen"));
    connect(m_pDeleteButton, &QPushButton::clicked, this, &HDRExposureGroupBox::deleteClicked);
    markers->addWidget(m_pDeleteButton, 0, Qt::AlignRight);
    layout->addLayout(markers);

    m_pGlobalWeightSlider =
        new HDRSlider(this, tr("Globales Gewicht"), tr("schwach"), tr("stark"), QStringLiteral("%"), 0, 100, 5, 1,
                      false, QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"), false, 1);
    m_pGlobalWeightSlider->setObjectName(QStringLiteral("m_pGlobalWeightSlider"));
    m_pGlobalWeightSlider->setToolTip(HDRDocks::ToolTipText(tr("tooltip Global weight slider")));
    connect(m_pGlobalWeightSlider, &HDRSlider::valueUpdated, this, &HDRExposureGroupBox::sliderWeightValueChanged);
    // The slot is connected already, but m_pExposure is still null, so a value update at this
    // point would send no request.
    m_pGlobalWeightSlider->SetDefaultValue(50);
    m_pGlobalWeightSlider->setMinimumWidth(246);
    layout->addWidget(m_pGlobalWeightSlider);

    m_pExposureValueSlider =
        new HDRSlider(this, tr("Belichtungswert"), tr("dunkel"), tr("hell"), QStringLiteral("%"), -100, 100, 10, 1,
                      false, QStringLiteral("stop:0 #0f0f0f, stop:1 #efefef"), false, 1);
    m_pExposureValueSlider->setObjectName(QStringLiteral("m_pExposureValueSlider"));
    m_pExposureValueSlider->setToolTip(HDRDocks::ToolTipText(tr("tooltip EV slider")));
    m_pExposureValueSlider->SetDefaultValue(0);
    connect(m_pExposureValueSlider, &HDRSlider::valueUpdated, this,
            &HDRExposureGroupBox::sliderSynExposureValueChanged);
    layout->addWidget(m_pExposureValueSlider);

    // Holds 80 pixels of height until the first full SetExposure hides it; nothing shows it again
    // after that.
    m_pSpacerWidget = new QWidget(this);
    m_pSpacerWidget->setFixedHeight(80);
    layout->addWidget(m_pSpacerWidget);

    m_pSyntheticCheckBox->hide();
    setCheckable(false);
    setChecked(false);
    // Disabling the box disables the controls inside it as well, until SetExposure gets an
    // exposure.
    setEnabled(false);
}

HDRExposureGroupBox::~HDRExposureGroupBox() = default;

// Walks up the parents at each call, so widgets between the box and the dock do not matter and a
// new parent needs no update here. Null when no dock is above the box.
HDRExposureDockWidget *HDRExposureGroupBox::Dock() const
{
    for (QObject *up = parent(); up; up = up->parent())
        if (auto *dock = qobject_cast<HDRExposureDockWidget *>(up))
            return dock;
    return nullptr;
}

// Null without a dock or when the dock has no host; callers test the result before they use it.
IHDRDockHost *HDRExposureGroupBox::Host() const
{
    const HDRExposureDockWidget *dock = Dock();
    return dock ? dock->Host() : nullptr;
}

// The exposure must not be null. Both pictures are requested at the labels' fixed size, so they
// need no scaling here.
void HDRExposureGroupBox::ShowThumbnails(CExposure *exposure)
{
    m_pColourLabel->setPixmap(exposure->GetPixmap(m_pColourLabel->width(), m_pColourLabel->height()));
    m_pWeightMapLabel->setPixmap(exposure->GetWeightMapPixmap(m_pWeightMapLabel->width(), m_pWeightMapLabel->height()));
}

void HDRExposureGroupBox::SetExposure(CExposure *exposure, bool pixmapsOnly)
{
    // This path leaves m_pExposure and all other controls alone, so the caller should pass the
    // exposure the box already shows; otherwise the thumbnails and the slots would refer to
    // different exposures.
    if (pixmapsOnly) {
        if (exposure)
            ShowThumbnails(exposure);
        return;
    }
    m_pMasterLabel->show();
    m_pSyntheticCheckBox->hide();
    m_pSyntheticCheckBox->setText(tr("Synthetisch"));
    // Everything is shown first, which undoes what an earlier call hid; the branches below then
    // hide what does not fit their state.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_pDeleteButton, m_pColourLabel, m_pWeightMapLabel, m_pGlobalWeightSlider,
                                          m_pExposureValueSlider, m_pTransferImageButton, m_pTransferMaskButton})
        widget->show();
    if (exposure) {
        show();
        // Has to come before setChecked: QGroupBox ignores a check state while it is not
        // checkable.
        setCheckable(true);
        // setChecked emits no clicked(): no activateExposure follows.
        setChecked(exposure->m_bActive);
        setEnabled(true);
        setTitle(exposure->GetFileName());
        m_pMasterLabel->setVisible(exposure->m_bMaster);
        m_pSyntheticCheckBox->setChecked(exposure->m_bSynthetic);
        m_pSyntheticCheckBox->hide();
        // The master offers no delete button, so it cannot be deleted from this box.
        m_pDeleteButton->setVisible(!exposure->m_bMaster);
        const bool active = isChecked();
        m_pDeleteButton->setEnabled(active);
        m_pColourLabel->setEnabled(active);
        m_pWeightMapLabel->setEnabled(active);
        ShowThumbnails(exposure);
        for (HDRSlider *slider : {m_pGlobalWeightSlider, m_pExposureValueSlider})
            slider->SetEnabledQuiet(active);
        m_pGlobalWeightSlider->SetRelativeValue(exposure->m_fGlobalWeight);
        // Takes the 0..1 form that the slider's signal sends: 0.5 puts the handle at 0, its
        // default.
        m_pExposureValueSlider->SetRelativeValue(exposure->m_fExposureValue);
    } else {
        // The whole box disappears, so the controls shown below become visible only when the box
        // itself is shown again.
        hide();
        setCheckable(false);
        setChecked(false);
        setEnabled(false);
        setTitle(QString());
        m_pMasterLabel->hide();
        m_pSyntheticCheckBox->show();
        m_pSyntheticCheckBox->setChecked(false);
        m_pDeleteButton->show();
        m_pDeleteButton->setEnabled(true);
        m_pColourLabel->clear();
        m_pWeightMapLabel->clear();
        m_pTransferImageButton->hide();
        m_pTransferMaskButton->hide();
    }
    m_pSpacerWidget->hide();
    // With null here the thumbnail, painter and slider slots do nothing, whereas the activate,
    // synthetic and delete slots can still send a signal that carries null.
    m_pExposure = exposure;
}

// Changes only the look and state of the labels; no clicked() is emitted, so the main view is not
// switched. A label whose highlighting is disabled ignores the call.
void HDRExposureGroupBox::SetLabelHighlights(bool colour, bool weightMap)
{
    m_pColourLabel->SetHighlighted(colour);
    m_pWeightMapLabel->SetHighlighted(weightMap);
}

void HDRExposureGroupBox::activateClicked(bool checked)
{
    // The only active exposure cannot be switched off.
    const CExposureSeries *series = g_pCurrentExposureSeries;
    // The press has already cleared the check box while the series still counts this exposure as
    // active. A count of 1 therefore means that it is the last one, and the check mark is put
    // back.
    if (!checked && series && series->GetActiveCount() == 1) {
        // Keeps toggled() from reporting a change that is taken back at once.
        const QSignalBlocker blocker(this);
        setChecked(true);
        return;
    }
    // Directly connected receivers run before the lines below, so the controls end up in the state
    // of the press even if a receiver has refilled the box.
    emit activateExposure(m_pExposure, checked);
    m_pDeleteButton->setEnabled(checked);
    m_pGlobalWeightSlider->SetEnabledQuiet(checked);
    m_pExposureValueSlider->SetEnabledQuiet(checked);
}

void HDRExposureGroupBox::syntheticClicked()
{
    // An empty box is refreshed first, and the refresh may fill it; the signal then carries
    // whatever m_pExposure holds afterwards.
    if (!m_pExposure)
        if (IHDRDockHost *host = Host())
            host->RefreshExposureDock();
    emit syntheticExposure(m_pExposure);
}

void HDRExposureGroupBox::deleteClicked()
{
    const CExposureSeries *series = g_pCurrentExposureSeries;
    // Counts active exposures, not all of them: a series of three with one active gets the
    // message, as does a missing series.
    if (series && series->GetActiveCount() > 1) {
        if (IHDRDockHost *host = Host())
            host->RefreshExposureDock();
        // Read after the refresh, so the request names the exposure the box shows now. Nothing
        // here touches the pointer afterwards, since the receiver may have removed the exposure.
        emit deleteExposure(m_pExposure);
        return;
    }
    HDRMessageBox box(this, QMessageBox::Information, tr("Löschen nicht möglich"),
                      tr("Dieses Bild kann nicht gelöscht werden, da es momentan das einzig aktive Bild ist."),
                      QString(), tr("Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

void HDRExposureGroupBox::labelClicked()
{
    if (!m_pExposure)
        return;
    // The pressed thumbnail changes its own highlight after this slot and everything it
    // triggers: it is still in its old state here.
    HDRExposureLabel *label = qobject_cast<HDRExposureLabel *>(sender());
    // Also catches a direct call, where sender() is null.
    if (label != m_pColourLabel && label != m_pWeightMapLabel)
        return;
    if (IHDRDockHost *host = Host())
        host->RefreshExposureDock();
    // Set before the signal so that a receiver can read it from the box: a thumbnail without
    // highlight gives true, a highlighted one false.
    m_bDisplaySelected = !label->m_bHighlighted;
    if (label == m_pColourLabel)
        emit displayExposureColour(m_pExposure);
    else
        emit displayExposureWeightmap(m_pExposure);
}

void HDRExposureGroupBox::upButtonClicked()
{
    const HDRExposureDockWidget *dock = Dock();
    CExposureSeries *series = g_pCurrentExposureSeries;
    const int index = dock ? dock->GetGroupBoxIndex(this) : -1;
    if (!series || index <= 0 || index >= series->m_Exposures.size())
        return;
    series->SwapExposures(index, index - 1);
    if (IHDRDockHost *host = Host())
        host->RecalcHDR(true, false);
}

void HDRExposureGroupBox::downButtonClicked()
{
    const HDRExposureDockWidget *dock = Dock();
    CExposureSeries *series = g_pCurrentExposureSeries;
    const int index = dock ? dock->GetGroupBoxIndex(this) : -1;
    // The last exposure has no neighbour to swap with: with two exposures index 0 passes, with a
    // single one 0 >= 0 returns.
    if (!series || index < 0 || index >= series->m_Exposures.size() - 1)
        return;
    series->SwapExposures(index, index + 1);
    if (IHDRDockHost *host = Host())
        host->RecalcHDR(true, false);
}

void HDRExposureGroupBox::selectivePainterOpenTransferImage()
{
    if (!m_pExposure)
        return;
    // The preview mode frees the full-size image; it is left for the hand-over.
    const CFullSizeMode fullSize(m_pExposure->m_pImage ? nullptr : Host());
    // Size and image are read only once the guard exists, because leaving the preview mode can
    // change them. Without a host the image may still be null, and the slot ends.
    const int width = int(m_pExposure->m_iWidth);
    const int height = int(m_pExposure->m_iHeight);
    if (!m_pExposure->m_pImage || width <= 0 || height <= 0)
        return;
    // 48 bits are the 6 bytes per pixel that the copy below counts on; the two must change
    // together.
    MP_UI_AllocTransferBuffer(width, height, 48);
    if (!TransferBufferReady())
        return;
    // Multiplied as size_t because int could overflow: 20000 x 20000 x 6 is 2,400,000,000 bytes,
    // above the int limit of 2,147,483,647.
    std::memcpy(MP_TransferBuffer.data, m_pExposure->m_pImage, size_t(width) * size_t(height) * 6);
    // Runs while the guard is alive; the preview mode returns only when the slot ends.
    if (IHDRDockHost *host = Host())
        host->OpenSelectivePainter(true, false);
}

void HDRExposureGroupBox::selectivePainterOpenTransferMask()
{
    if (!m_pExposure)
        return;
    // The planes are read at full size, which the preview mode does not keep up to date.
    const CFullSizeMode fullSize(Host());
    const int width = int(m_pExposure->m_iWidth);
    const int height = int(m_pExposure->m_iHeight);
    // The plane pointers are fetched after the guard as well, since pointers taken before the mode
    // change could be stale.
    const uint16_t *weights = m_pExposure->m_pWeight;
    const int16_t *corrections = m_pExposure->m_pDeGhost;
    if (!weights || !corrections || width <= 0 || height <= 0)
        return;
    MP_UI_AllocTransferBuffer(width, height, 16);
    if (!TransferBufferReady())
        return;
    const size_t pixels = size_t(width) * size_t(height);
    // The mask is the weight plus its signed correction, added as int and limited to 16 bits:
    // 65000 + 1000 gives 65535 and 200 - 500 gives 0. Without the limit 66000 would wrap to 464
    // and turn a strong weight into a weak one.
    for (size_t i = 0; i < pixels; ++i)
        MP_TransferBuffer.data[i] = uint16_t(std::clamp(int(weights[i]) + int(corrections[i]), 0, 65535));
    if (IHDRDockHost *host = Host())
        host->OpenSelectivePainter(true, false);
}

// The box stores no weight: the slider at 50 sends 0.5 with the exposure, and an empty box sends
// nothing.
void HDRExposureGroupBox::sliderWeightValueChanged()
{
    if (m_pExposure)
        emit globalWeightChanged(m_pExposure, m_pGlobalWeightSlider->GetRelativeValue());
}

void HDRExposureGroupBox::sliderSynExposureValueChanged()
{
    // Only the slider itself can trigger this request; a direct call has no sender and is dropped.
    // The handle at 50 sends (50 + 100) / 200 = 0.75.
    if (m_pExposure && sender() == m_pExposureValueSlider)
        emit synExposureValueChanged(m_pExposure, m_pExposureValueSlider->GetRelativeValue());
}

void HDRExposureGroupBox::showEvent(QShowEvent *event)
{
    // SetExposure hides and shows the box repeatedly, so the styling is done once, at the first
    // show. The text colour is resolved then and stays as it is on later shows.
    if (!m_bStyled) {
        m_pMasterLabel->setStyleSheet(
            GUI::ReplaceStyleTags(QStringLiteral("font-weight: bold; color: #STYLE_TEXTCOLOR+2;")));
        m_pSpacerWidget->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
        adjustSize();
        m_bStyled = true;
    }
    QGroupBox::showEvent(event);
}
