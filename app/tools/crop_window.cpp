// The crop window: the selection label between its bars, the status of the cropped size,
// and the record handed back.

#include "tools/crop_window.h"

#include "core/engine_state.h"
#include "files/crop_caption.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/desktop_queries.h"
#include "foundation/main_window_hooks.h"
#include "foundation/thread_safe_pixmap.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "tools/crop_controls.h"
#include "tools/crop_label.h"
#include "tools/scale_save_window.h"
#include "views/label_renderers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace
{

// Kept as a template with its tags unresolved: GUI::ReplaceStyleTags runs at each use, so
// RefreshStatus can compare the resolved text with what the label wears now. The selector matches
// the object name given to the label in the constructor; with another name there the style would
// no longer apply.
const QString &cropStatusStyle()
{
    static const QString style = QStringLiteral("#StatusLabel { background-color: #STYLE_BACKGROUND+1; border: 1px "
                                                "solid; padding: 2px; border-color: #STYLE_BORDERCOLOR; }");
    return style;
}

const QString &cropSeparatorStyle()
{
    static const QString style = QStringLiteral("background-color: #STYLE_BORDERCOLOR;");
    return style;
}

// Flushed after each line, so the text comes out at once even when stdout is a pipe or a file and
// therefore buffered in blocks.
void cropLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

// The closing Reset(true, true) reaches into the label, the control bars and the scale-and-save
// window, so it has to come after all of them are built. Its creation flag leaves out the part
// that depends on the current image.
CCropWindow::CCropWindow(QWidget *parent) : GUI::CDialog(parent)
{
    setObjectName(QStringLiteral("crop_window"));
    const QRect screen = Helper::GetScreenGeometry();
    m_iWidth = int(float(screen.width()) * 0.8f);
    m_iHeight = int(float(screen.height()) * 0.8f);
    // Three pixels for a screen 1440 wide, growing with the width: 1920 gives 4, 3840 gives 8, and
    // narrower screens stay at 3. The margin around the picture and the smallest image that allows
    // a selection both follow from it.
    m_iHandleSize = std::max(3, Helper::Round(float(screen.width()) / 1440.0f * 3.0f));

    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(m_iWidth, m_iHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTopControls = new CCropTopControls(this);
    layout->addWidget(m_pTopControls);
    auto *inner = new QVBoxLayout;
    inner->setSpacing(2);
    m_pLabel = new CCropLabel(this);
    m_pLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    inner->addWidget(m_pLabel, 1);

    m_pStatusLabel = new QLabel(QStringLiteral("___EMPTY___"), this);
    m_pStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    m_pStatusLabel->setStyleSheet(GUI::ReplaceStyleTags(cropStatusStyle()));
    m_pStatusLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only a starting width: RefreshStatus widens the label for longer texts and does not narrow
    // it again.
    m_pStatusLabel->setFixedWidth(300);
    m_pStatusLabel->setAlignment(Qt::AlignCenter);
    m_pStatusLabel->setToolTip(GUI::ToolTipHtml(tr("tooltip Crop Window Image Crop Size")));
    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 8);
    status->addStretch(1);
    status->addWidget(m_pStatusLabel);
    status->addStretch(1);
    inner->addLayout(status);
    m_pSeparator = CreateSeparator(this);
    inner->addWidget(m_pSeparator);
    layout->addLayout(inner, 1);
    m_pSubtitleControls = new CCropSubtitleControls(this);
    layout->addWidget(m_pSubtitleControls);
    m_pBottomControls = new CCropBottomControls(this);
    layout->addWidget(m_pBottomControls);

    connect(m_pTopControls, &CCropTopControls::SigUpdate, this, &CCropWindow::OnUpdate);
    connect(m_pLabel, &CCropLabel::SigUpdate, this, &CCropWindow::OnUpdate);
    connect(m_pSubtitleControls, &CCropSubtitleControls::SigUpdate, this, &CCropWindow::OnUpdate);

    m_pScaleAndSaveWindow = new CScaleAndSaveWindow(this);
    m_pScaleAndSaveWindow->setObjectName(QStringLiteral("scale_save_window"));

    m_CropDataAccepted.Reset();
    Reset(true, true);
}

QWidget *CCropWindow::CreateSeparator(QWidget *parent)
{
    auto *separator = new QWidget(parent);
    separator->setMinimumHeight(1);
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return separator;
}

// The comparison matters because setStyleSheet makes Qt polish the widget again even for the same
// text, and RefreshStatus comes here on every update while the separator is visible.
void CCropWindow::SetSeparatorStyle(QWidget *separator)
{
    const QString style = GUI::ReplaceStyleTags(cropSeparatorStyle());
    if (separator->styleSheet() != style)
        separator->setStyleSheet(style);
}

// Blocks in the base class's Show until the dialog ends. The mode has to be stored before that
// call, because showEvent, Reset and ResultCopy read it during or after the run.
SCropWindowResult CCropWindow::Show(int iMode)
{
    SCropWindowResult result;
    m_iMode = iMode;
    setWindowTitle(iMode == eModeSave   ? tr("Crop Window Title")
                   : iMode == eModeCrop ? tr("Crop Window Exposure Series Title")
                                        : QStringLiteral("___UNKNOWN___"));
    m_pBottomControls->SelectMode(iMode);
    m_pSubtitleControls->setVisible(iMode == eModeSave);
    m_pSeparator->setVisible(iMode == eModeSave);
    std::printf("CCropWindow::Show(): %d Aspect presets found.\n", int(CAspectRatio::eRATIO_COUNT));
    std::fflush(stdout);
    // Installed on the application, so eventFilter sees the keys of the scale-and-save window too.
    // It must come off again before returning, or Return and Enter would stay blocked in the rest
    // of the program.
    qApp->installEventFilter(this);
    // OnAccept strips the scale from the working record, so it is brought back here from the
    // accepted one. The source size comes along because RefreshStatus compares it with the fresh
    // cropped size: if both agree the scale survives, otherwise it is cleared.
    if (m_CropDataAccepted.bScaleUsed) {
        const SCropData &accepted = m_CropDataAccepted;
        m_CropData.bScaleUsed = accepted.bScaleUsed;
        m_CropData.fScaleFactor = accepted.fScaleFactor;
        m_CropData.iScalePreset = accepted.iScalePreset;
        m_CropData.iSourceWidth = accepted.iSourceWidth;
        m_CropData.iSourceHeight = accepted.iSourceHeight;
        m_CropData.iTargetWidth = accepted.iTargetWidth;
        m_CropData.iTargetHeight = accepted.iTargetHeight;
        m_CropData.iUserWidth = accepted.iUserWidth;
        m_CropData.iUserHeight = accepted.iUserHeight;
    }

    const GUI::CDialog::EResult shown = GUI::CDialog::Show();

    CCropLabel::CSelection &selection = *m_pLabel->Selection();
    // Read after the dialog has closed, which works because hideEvent drops only the picture and
    // not the selection. It happens on a cancel as well, so the crop is in the record for the next
    // opening. Without a crop nothing is written and an earlier one stays. ResultCopy has to come
    // after this step to include the new rectangle.
    if (selection.HasCrop()) {
        m_CropData.bCropUsed = true;
        m_CropData.rectCrop = selection.GetRelativeSelection();
    }
    if (shown == GUI::CDialog::eACCEPTED) {
        result.bCancelled = false;
        result.cropData = ResultCopy();
        if (result.cropData.bCropUsed)
            cropLog(QStringLiteral("CCropWindow::Show() -> Crop is used..."));
        if (result.cropData.bScaleUsed)
            cropLog(QStringLiteral("CCropWindow::Show() -> Scale is used..."));
    }
    qApp->removeEventFilter(this);
    return result;
}

// Copies field by field, so a new member of SCropData reaches the caller and the status only when
// it is added here. The caption and scale fields go over in save mode alone; in the other mode
// they keep the values of a fresh SCropData.
SCropData CCropWindow::ResultCopy() const
{
    SCropData copy;
    copy.bCropUsed = m_CropData.bCropUsed;
    copy.rectCrop = m_CropData.rectCrop;
    copy.fAspect = m_CropData.fAspect;
    copy.fHelperRatio = m_CropData.fHelperRatio;
    copy.bEnableCenter = m_CropData.bEnableCenter;
    copy.bCenterCrop = m_CropData.bCenterCrop;
    copy.bHelperFlipX = m_CropData.bHelperFlipX;
    copy.bHelperFlipY = m_CropData.bHelperFlipY;
    copy.iHelperMode = m_CropData.iHelperMode;
    copy.aspectRatio = m_CropData.aspectRatio;
    if (m_iMode == eModeSave) {
        copy.bTextBottom = m_CropData.bTextBottom;
        copy.bTextBackground = m_CropData.bTextBackground;
        copy.bScaleUsed = m_CropData.bScaleUsed;
        copy.iSourceWidth = m_CropData.iSourceWidth;
        copy.iSourceHeight = m_CropData.iSourceHeight;
        copy.iTargetWidth = m_CropData.iTargetWidth;
        copy.iTargetHeight = m_CropData.iTargetHeight;
        copy.iTextSize = m_CropData.iTextSize;
        copy.strText = m_CropData.strText;
        copy.strFont = m_CropData.strFont;
    }
    return copy;
}

// The two halves are independent. The constructor asks for cleared data without an image,
// showEvent keeps the data and only adapts to the current image, and the reset button does both.
void CCropWindow::Reset(bool bResetData, bool bCreation)
{
    std::printf("CCropWindow::Reset() - Window mode: %d - Reset data: %d - Creation: %d\n", m_iMode, int(bResetData),
                int(bCreation));
    std::fflush(stdout);
    if (bResetData) {
        m_CropData.Reset();
        if (m_pScaleAndSaveWindow)
            m_pScaleAndSaveWindow->Reset();
        m_pLabel->ResetView();
        m_pSubtitleControls->Reset();
        m_pTopControls->ResetControls();
    }
    if (!bCreation) {
        int width = 0, height = 0;
        if (g_MainWindowHooks)
            g_MainWindowHooks->GetCurrentImage(&width, &height);
        // The user ratio starts as the image's own, with the shorter side as 1: 3000 x 2000 gives
        // 1.5 to 1, 2000 x 3000 gives 1 to 1.5. Without an image it stays 1 to 1.
        CAspectRatio &aspect = m_CropData.aspectRatio;
        aspect.fUserA = aspect.fUserB = 1.0f;
        if (width > 0 && height > 0) {
            const float ratio = float(width) / float(height);
            if (ratio >= 1.0f)
                aspect.fUserA = ratio;
            else
                aspect.fUserB = float(height) / float(width);
        }
        // With a handle size of 4 this is 24 * 4 + 8 = 104, so an image of 1000 x 100 pixels gets
        // no selection. The size is the image's own, not the one it has on screen.
        const int smallest = 24 * m_iHandleSize + 8;
        m_pLabel->Selection()->m_bEnabled = width >= smallest && height >= smallest;
        m_pTopControls->SetUpAspectRatios();
    }
}

void CCropWindow::SetAspect(CAspectRatio::ERatios id)
{
    cropLog(QStringLiteral("CCropWindow::SetAspect(): %1").arg(int(id)));
    CAspectRatio &aspect = m_CropData.aspectRatio;
    aspect.SetRatio(id);
    // A ratio of 3 to 2 is stored as 1.5; -1 stands for no fixed aspect and is also taken when a
    // side is not positive.
    m_CropData.fAspect =
        id != CAspectRatio::eFREE && aspect.fA > 0.0f && aspect.fB > 0.0f ? aspect.fA / aspect.fB : -1.0f;
    // The old selection need not fit the new aspect. With the view emptied, the OnUpdate below
    // places the image anew and starts from a freshly fitted selection.
    m_pLabel->ResetView();
    OnUpdate(eUPDATE_CONTROLS | eUPDATE_RELEASE_FOCUS);
}

void CCropWindow::SetAspect(float fA, float fB)
{
    cropLog(QStringLiteral("CCropWindow::SetAspect(): %1 / %2").arg(double(fA)).arg(double(fB)));
    CAspectRatio &aspect = m_CropData.aspectRatio;
    // The ratio's id is kept and only its two numbers change, so a free selection stays free
    // whatever is passed in.
    aspect.Set(fA, fB, aspect.eRatio);
    m_CropData.fAspect = aspect.eRatio != CAspectRatio::eFREE ? aspect.fA / aspect.fB : -1.0f;
    m_pLabel->ResetView();
    // Unlike the overload for presets, this one does not ask the controls to release the focus.
    OnUpdate(eUPDATE_CONTROLS);
}

void CCropWindow::SetUpShortcuts(CShortcutManager &manager)
{
    m_pLabel->SetUpShortcuts(manager);
}

void CCropWindow::CloseWindows()
{
    // The scale-and-save window runs inside the crop window's own run: closed first, so
    // that no save can start from it once the crop window is gone.
    m_pScaleAndSaveWindow->CloseControlled();
    CloseControlled();
}

void CCropWindow::PaintText(QPainter *painter, const SCropData *crop)
{
    if (crop)
        PaintCropCaption(painter, *crop);
}

// Rendering needs a visible window, but the controls and the status are handled either way. The
// controls follow only when the flag asks for it, the status on every call.
void CCropWindow::OnUpdate(quint32 uiUpdateFlags)
{
    if (isVisible()) {
        int imageWidth = 0, imageHeight = 0;
        const uint16_t *image =
            g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(&imageWidth, &imageHeight) : nullptr;
        const int areaWidth = m_pLabel->width() - 4 * m_iHandleSize;
        const int areaHeight = m_pLabel->height() - 4 * m_iHandleSize;
        if (image && imageWidth > 0 && imageHeight > 0 && areaWidth > 0 && areaHeight > 0) {
            // One quint32 for each pixel of the area, the layout that Format_ARGB32 expects below.
            m_bufLabelImage.tCreate(unsigned(areaWidth) * unsigned(areaHeight), Helper::eCP_ON_CREATE);
            quint32 *buffer = m_bufLabelImage.HandleClearPolicy();
            float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
            // The first of two passes: it renders with the whole picture selected, to learn which
            // part of the area the picture takes up. SetImageRect needs those fractions before a
            // selection can be expressed relative to the picture.
            if (buffer && MP_UI_RenderCropLabel(areaWidth, areaHeight, buffer, imageWidth, imageHeight, image, 0.0f,
                                                0.0f, 1.0f, 1.0f, &left, &top, &right, &bottom)) {
                Helper::CBoundedRectF fractions;
                fractions.SetValues(left, top, right, bottom);
                m_pLabel->SetImageRect(fractions);
                m_pLabel->Selection()->UpdateHandles();
                const Helper::CBoundedRectF kept = m_pLabel->Selection()->GetRelativeSelection();
                // The second pass writes over the same buffer, now with the real selection. The
                // position is known already, so no outputs are passed.
                if (MP_UI_RenderCropLabel(areaWidth, areaHeight, buffer, imageWidth, imageHeight, image, kept.Left(),
                                          kept.Top(), kept.Right(), kept.Bottom(), nullptr, nullptr, nullptr,
                                          nullptr)) {
                    // QImage borrows the buffer instead of copying it, so m_bufLabelImage must
                    // stay untouched until the pixmap has been made from it.
                    QImage picture(reinterpret_cast<const uchar *>(buffer), areaWidth, areaHeight,
                                   QImage::Format_ARGB32);
                    CThreadSafePixmap pixmap(&picture);
                    CThreadSafePixmap::CreatePixmapThreadSafe(&pixmap);
                    m_pLabel->setPixmap(pixmap.m_Pixmap);
                    // repaint draws at once, where update would wait for the event loop.
                    m_pLabel->repaint();
                }
            }
        }
    }
    if (uiUpdateFlags & eUPDATE_CONTROLS) {
        m_pTopControls->UpdateControls((uiUpdateFlags & eUPDATE_RELEASE_FOCUS) != 0);
        m_pBottomControls->UpdateControls();
    }
    RefreshStatus();
}

void CCropWindow::RefreshStatus()
{
    // Resolved anew on each refresh, so a change in what the tags stand for is picked up without
    // reopening the window.
    const QString statusStyle = GUI::ReplaceStyleTags(cropStatusStyle());
    if (m_pStatusLabel->styleSheet() != statusStyle)
        m_pStatusLabel->setStyleSheet(statusStyle);
    if (m_pSeparator->isVisible())
        SetSeparatorStyle(m_pSeparator);

    const CCropLabel::CSelection &selection = *m_pLabel->Selection();
    const Helper::CBoundedRect &image = m_pLabel->ImageRect();
    // Before the first picture is placed, and right after ResetView, the rectangle is empty and
    // the status keeps its last text.
    if (image.Right() - image.Left() <= 0 || image.Bottom() - image.Top() <= 0)
        return;
    const Helper::CBoundedRect &now = selection.m_rectSelection, &initial = selection.m_rectInitial;
    const bool initialSelection = now.Left() == initial.Left() && now.Top() == initial.Top() &&
                                  now.Right() == initial.Right() && now.Bottom() == initial.Bottom();
    // The untouched initial selection passes even though it may not count as a crop, since its
    // size is worth showing. One that was changed but is no crop leaves the last status standing.
    if (!initialSelection && !selection.HasCrop())
        return;
    // The size of what a save writes, on the full-size image of the series: the selection
    // when it counts as a crop; a selection back on the whole picture keeps the crop taken
    // over before (the record's crop changes only with a new crop or a reset), so the
    // status and the scale-and-save window go by that crop, or else by the whole picture.
    SCropData cropped = ResultCopy();
    if (selection.HasCrop() || !cropped.bCropUsed)
        cropped.rectCrop = selection.GetRelativeSelection();
    // Set on the local copy only; the flag in the record stays as it was.
    cropped.bCropUsed = true;
    const CExposureSeries *series = g_pCurrentExposureSeries;
    if (!series || series->m_iWidth == 0 || series->m_iHeight == 0)
        return;
    const SCropRect pixels = CalcCropRect(cropped, int(series->m_iWidth), int(series->m_iHeight));
    const int w = pixels.Width(), h = pixels.Height();
    const float megapixels = float(w) * float(h) / 1000000.0f;
    // More decimals are tried only while the value rounds to zero: 120 x 30 pixels are 0.0036
    // megapixels, which gives 0 with two decimals and 0.004 with three.
    float shown = Helper::RoundToDecimals(megapixels, 2);
    if (shown == 0.0f)
        shown = Helper::RoundToDecimals(megapixels, 3);
    if (shown == 0.0f)
        shown = Helper::RoundToDecimals(megapixels, 4);
    const QString text = tr("%1 x %2  Pixel  (%3 Megapixel)").arg(w).arg(h).arg(double(shown), 0, 'g');
    m_pStatusLabel->setText(text);
    // Half as much again as the text, but at most nine tenths of the window. A text of 240 pixels
    // asks for 360 and widens the label from 300; one of 180 asks for 270 and changes nothing. As
    // the label never shrinks here, it does not jump during a drag.
    const int wanted = std::min(Helper::Round(1.5f * float(QFontMetrics(font()).horizontalAdvance(text))),
                                Helper::Round(0.9f * float(width())));
    if (wanted > m_pStatusLabel->width())
        m_pStatusLabel->setFixedWidth(wanted);
    if (w != m_CropData.iSourceWidth || h != m_CropData.iSourceHeight) {
        // A new cropped size clears the scale chosen for the old one.
        m_pScaleAndSaveWindow->Reset();
        // The target starts equal to the source, which means unscaled.
        m_CropData.iSourceWidth = m_CropData.iTargetWidth = w;
        m_CropData.iSourceHeight = m_CropData.iTargetHeight = h;
        m_pScaleAndSaveWindow->FillPresets();
    }
}

void CCropWindow::OnResetClicked()
{
    Reset(true, false);
    OnUpdate(eUPDATE_CONTROLS | eUPDATE_RELEASE_FOCUS);
}

void CCropWindow::OnScaleAndSave()
{
    // The crop window stays disabled while the nested Show runs, and is enabled before the answer
    // is looked at, so that a cancel there leads back to a usable window.
    setEnabled(false);
    const GUI::CDialog::EResult chosen = m_pScaleAndSaveWindow->Show();
    setEnabled(true);
    if (chosen != GUI::CDialog::eACCEPTED)
        return;
    // Saved with the scale: the record keeps it, and the next opening shows it again.
    m_CropDataAccepted = m_CropData;
    accept();
}

void CCropWindow::OnAccept()
{
    // Without the scale-and-save step the record carries no scale.
    m_CropDataAccepted = m_CropData;
    // Cleared only after the copy above: Show restores the scale from the accepted record, while
    // ResultCopy reads this one and so returns no scale.
    m_CropData.bScaleUsed = false;
    m_CropData.fScaleFactor = 1.0f;
    m_CropData.iScalePreset = -1;
    // No real size equals -1, so unless Show restores a scale, the next RefreshStatus that gets a
    // size sees a change and fills the presets again.
    m_CropData.iSourceWidth = m_CropData.iSourceHeight = -1;
    m_CropData.iTargetWidth = m_CropData.iTargetHeight = -1;
    m_CropData.iUserWidth = m_CropData.iUserHeight = -1;
    accept();
}

void CCropWindow::OnReject()
{
    reject();
}

bool CCropWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter neither accept nor close the window, nor press a button, here or
    // in the scale-and-save window. A number field still takes them, as it takes leaving
    // it: the fields it feeds follow at once. The key reaches the window first (the
    // focused widget has it from there), then the field, which passes it on to its
    // parents, where it ends.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The application also delivers keys to objects that are not widgets, such as the
            // native window; the focused widget then stands in as the receiver.
            QWidget *receiver = watched->isWidgetType() ? static_cast<QWidget *>(watched) : QApplication::focusWidget();
            // The parent is checked because the text of a spin box is edited in a line edit inside
            // it, which can be the one holding the key.
            const bool numberField = receiver && (qobject_cast<QAbstractSpinBox *>(receiver) ||
                                                  qobject_cast<QAbstractSpinBox *>(receiver->parentWidget()));
            return !numberField;
        }
    }
    return GUI::CDialog::eventFilter(watched, event);
}

void CCropWindow::showEvent(QShowEvent *event)
{
    setFocus();
    // The image may have changed since the last opening, so the user ratio and the permission to
    // select are worked out first, with the record kept. The controls and the selection are then
    // filled from that record, and OnUpdate comes last because it draws from both.
    Reset(false, false);
    m_pTopControls->SetFromCropData(m_CropData);
    m_pLabel->Selection()->SetRelativeSelection(m_CropData.rectCrop);
    if (m_iMode == eModeSave)
        m_pSubtitleControls->SetFromCropData(m_CropData);
    m_pTopControls->SetUpAspectRatios();
    OnUpdate(eUPDATE_CONTROLS | eUPDATE_RELEASE_FOCUS);
    GUI::CDialog::showEvent(event);
}

void CCropWindow::hideEvent(QHideEvent *event)
{
    // Releases the picture while the window is hidden; showEvent ends in OnUpdate, which renders a
    // new one.
    m_pLabel->setPixmap(QPixmap());
    GUI::CDialog::hideEvent(event);
}
