#pragma once
// The three sections at the top of the RAW module's right-hand column: "Optionen" (the
// preview-mode switch and the preview's zoom and display brightness), "Aufnahmedaten"
// (resolution and shooting data of the master exposure) and "Histogramm" (the histogram
// of the master preview and the colour under the mouse).

#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/collapsible.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QSize>

class QVBoxLayout;
class CRawModuleImage;

namespace GUI
{
class CColorElement;
class CPushButton;
class CSlider;
} // namespace GUI

// The frame the three sections share: fixed column width, a title and a content layout
// that folds with the section.
class CRawModuleAeraBase : public HDRCollapsible
{
    Q_OBJECT
public:
    explicit CRawModuleAeraBase(QWidget *parent);

    static int AeraWidth(int screenWidth);

protected:
    QVBoxLayout *m_pContentLayout;
};

class CRawModuleOptionsAera : public CRawModuleAeraBase
{
    Q_OBJECT
public:
    explicit CRawModuleOptionsAera(QWidget *parent);

    // The controls in line with the preview mode and the preview image's zoom and
    // brightness; silently.
    void UpdateControls();

    GUI::CPushButton *PreviewModeButton() const { return m_pPreviewModeButton; }
    GUI::CSlider *ZoomSlider() const { return m_pZoomSlider; }
    GUI::CSlider *BrightnessSlider() const { return m_pBrightnessSlider; }

    // The display brightness of a slider position 0..1 and back.
    static float BrightnessFromSlider(float t);
    static float SliderFromBrightness(float factor);

    // The master preview is developed from the exposure's reduced preview image while
    // this is on, else from its full-size image.
    bool m_bPreviewMode = false;

signals:
    void SigResetZoom();
    void SigUpdate(quint32 uiUpdateFlags);

private slots:
    void OnPreviewModeEnable(bool bState);
    void OnZoom();
    void OnBrightness();

private:
    CRawModuleImage *Image() const;
    // log base 1.1 of the largest zoom: the zoom slider's span in 1.1 steps.
    float ZoomSteps() const;

    GUI::CPushButton *m_pPreviewModeButton;
    GUI::CSlider *m_pZoomSlider;
    GUI::CSlider *m_pBrightnessSlider;
};

class CRawModuleInformationAera : public CRawModuleAeraBase
{
    Q_OBJECT
public:
    explicit CRawModuleInformationAera(QWidget *parent);

    // The five labels from the master exposure of the current series.
    void UpdateInfoField();

    QLabel *ResolutionLabel() const { return m_pResolution; }
    QLabel *DataLabel(int index) const { return m_pData[index]; }

    static QString ExposureTimeText(float seconds);
    static float Megapixels(int width, int height);

private:
    static void SetLabelText(QLabel *label, const QString &text);

    QWidget *m_pParent;
    QLabel *m_pResolution;
    QLabel *m_pData[4]; // aperture, exposure time, focal length, ISO
};

// The histogram picture of the master preview.
class CRawModuleHistogramm : public QLabel
{
    Q_OBJECT
public:
    CRawModuleHistogramm(QWidget *parent, QSize size);
    ~CRawModuleHistogramm() override;

    // The empty chart: background and frame.
    void Clear();
    // The histogram of an RGB48 picture; the previous picture stays when it cannot be drawn.
    void SetImage(const Helper::SBufferView &view);

private:
    bool SizeBuffer();
    void ShowBuffer();

    QSize m_Size;
    Helper::CGrowingBuffer<quint32> m_Buffer;
};

class CRawModuleHistogrammAera : public CRawModuleAeraBase
{
    Q_OBJECT
public:
    explicit CRawModuleHistogrammAera(QWidget *parent);

    CRawModuleHistogramm *Histogram() const { return m_pHistogram; }
    GUI::CColorElement *RgbElement() const { return m_pRgb; }
    GUI::CColorElement *HslElement() const { return m_pHsl; }
    QLabel *Swatch() const { return m_pSwatch; }
    QColor MouseColor() const { return m_MouseColor; }

signals:
    void SigUpdate(quint32 uiUpdateFlags);

public slots:
    void OnSetMouseColor(bool bVisible, QColor Color);

private:
    CRawModuleHistogramm *m_pHistogram;
    GUI::CColorElement *m_pRgb;
    GUI::CColorElement *m_pHsl;
    QLabel *m_pSwatch;
    QPixmap m_Swatch;
    QColor m_MouseColor = QColor(0, 0, 0, 255);
};
