// The magnifier ("Lupe"): the pixels around the cursor of the main view one to one, the
// unprocessed series image beside the result. It follows the cursor unless a shortcut
// locks it, and a click on the picture switches between the split and the side-by-side
// view. The section stays visible in both editing modes.

#include "postprocessing/post_processing_dock.h"

#include "postprocessing/radar_label.h"
#include "foundation/main_window_hooks.h"
#include "views/compare_window.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/collapsible.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/compare_rendering.h"

#include <QIcon>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <vector>

QSize HDRPostProcessingDockWidget::RadarPictureSize()
{
    const int extra = ExtraWidth();
    return QSize(230 + extra, (690 + 3 * extra) / 4);
}

void HDRPostProcessingDockWidget::InitializeRadarLabel()
{
    m_pRadarGroupBox = new HDRCollapsible(this);
    m_pRadarGroupBox->setObjectName(QStringLiteral("m_pRadarGroupBox"));
    AddAreaBox(m_pRadarGroupBox);
    m_pRadarGroupBox->SetTitle(tr("Lupe"));
    m_pRadarGroupBox->setStyleSheet(QStringLiteral("padding-top: 0px;"));
    setRadarToolTip(QString());

    m_pRadarWindowButton = NewIconButton("RadarCompareWindow", tr("Tooltip RadarWindow Button"));
    m_pRadarWindowButton->setObjectName(QStringLiteral("m_pRadarWindowButton"));
    m_pRadarWindowButton->setText(QStringLiteral(" ") + tr("RadarWindow Button"));
    m_pRadarWindowButton->setFixedHeight(IsLargeScreen() ? 36 : 24);
    m_pRadarWindowButton->setCheckable(false);
    connect(m_pRadarWindowButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::RadarWindowButtonClicked);
    // The button and the spacer stay visible while the section is folded.
    m_pRadarGroupBox->AddWidget(m_pRadarWindowButton, true, false);
    m_pRadarGroupBox->AddWidget(NewSpacerLabel(5), true, false);

    m_pRadarLabel = new _QRadarLabel(this);
    m_pRadarLabel->setObjectName(QStringLiteral("m_pRadarLabel"));
    m_pRadarGroupBox->AddWidget(m_pRadarLabel, true, true);
    m_pRadarLabel->setFixedSize(RadarPictureSize());
    connect(m_pRadarLabel, &_QRadarLabel::clicked, this, &HDRPostProcessingDockWidget::RadarLabelClicked);

    ResetRadarState();
}

void HDRPostProcessingDockWidget::setRadarToolTip(const QString &keyText)
{
    QString text = tr("tooltip Radar groupBox");
    // A translation without a place for the key names it at the end.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(keyText);
    else if (!keyText.isEmpty())
        text += QStringLiteral(" (") + keyText + QLatin1Char(')');
    m_pRadarGroupBox->setToolTip(ToolTipText(text));
    m_pRadarGroupBox->MoveToolTipToHeader();
}

void HDRPostProcessingDockWidget::updateRadar(float x, float y)
{
    // Positions are relative to the shown image, whatever its size: (-1, -1) only redraws.
    if (!m_bRadarLocked && x >= 0.0f && y >= 0.0f) {
        m_RadarActualX = std::clamp(x, 0.0f, 1.0f);
        m_RadarActualY = std::clamp(y, 0.0f, 1.0f);
    }
    m_RadarLastX = x;
    m_RadarLastY = y;
    if (!g_MainWindowHooks)
        return;

    int sourceWidth = 0, sourceHeight = 0, resultWidth = 0, resultHeight = 0;
    const uint16_t *source = g_MainWindowHooks->GetSeriesImage(&sourceWidth, &sourceHeight);
    const uint16_t *result = g_MainWindowHooks->GetScreenResult(&resultWidth, &resultHeight);
    // A result of another size belongs to another picture: the label keeps what it shows.
    if (!source || !result || sourceWidth != resultWidth || sourceHeight != resultHeight)
        return;

    const QSize size = RadarPictureSize();
    std::vector<uint32_t> pixels(size_t(size.width()) * size_t(size.height()));
    MP_UI_RenderRadar(pixels.data(), size.width(), size.height(), size.width(), m_RadarActualX, m_RadarActualY,
                      sourceWidth, sourceHeight, source, result, m_iRadarMode, m_bRadarLocked ? 1 : 0);
    ShowRadarPixels(pixels.data());
}

void HDRPostProcessingDockWidget::ShowRadarPixels(const uint32_t *pixels)
{
    const QSize size = RadarPictureSize();
    QImage image(reinterpret_cast<const uchar *>(pixels), size.width(), size.height(), size.width() * 4,
                 QImage::Format_ARGB32);
    CThreadSafePixmap request(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&request);
    m_pRadarLabel->setPixmap(request.m_Pixmap);
}

void HDRPostProcessingDockWidget::ResetRadarState()
{
    m_RadarActualX = 0.5f;
    m_RadarActualY = 0.5f;
    m_bRadarLocked = false;
    m_iRadarMode = 0;
    m_RadarLastX = 0.5f;
    m_RadarLastY = 0.5f;
}

void HDRPostProcessingDockWidget::ResetRadarPicture()
{
    const QSize size = RadarPictureSize();
    std::vector<uint32_t> pixels(size_t(size.width()) * size_t(size.height()));
    MP_UI_RenderRadarEmpty(pixels.data(), size.width(), size.height(), size.width());
    ShowRadarPixels(pixels.data());
}

void HDRPostProcessingDockWidget::RadarLabelClicked()
{
    m_iRadarMode = 1 - m_iRadarMode;
    updateRadar(-1.0f, -1.0f);
}

void HDRPostProcessingDockWidget::radarTypIndexChanged()
{
    updateRadar(-1.0f, -1.0f);
}

void HDRPostProcessingDockWidget::OnRadarLock()
{
    // The key only means the magnifier while the cursor is on the main view's picture.
    if (!isVisible() || !g_MainWindowHooks || !g_MainWindowHooks->IsPointerOverImageView())
        return;
    m_bRadarLocked = !m_bRadarLocked;
    // Unlocking jumps to where the view last reported the cursor.
    updateRadar(m_RadarLastX, m_RadarLastY);
}

void HDRPostProcessingDockWidget::RadarWindowButtonClicked()
{
    ReportUsageEvent("0210_RadarCompareWindow");
    // Modal; what the user does in it changes nothing here.
    if (g_MainWindowHooks)
        OpenSeriesCompareWindow(*g_MainWindowHooks, tr("Vergleichsansicht"));
}
