#pragma once
// One colour layer in the colour module's list: a header row (open, number, active, the
// two picks with their colour fields, remove and move), a tool row (invert, copy, paste,
// mask display and saving) and a body with the colour wheel and the source and
// destination sliders. The widget edits its layer record and emits the update flags of
// the colour module for every change; the module refreshes the controls from the record.

#include "colormodule/color_image.h"
#include "colormodule/color_layer_data.h"
#include "foundation/GUI/push_buttons.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace GUI
{
class CCheckBox;
class CColorElement;
class CSlider;
} // namespace GUI

namespace ColorModule
{

class CColorControls;

// The hue, saturation and value sliders of the source (mode 0) or destination (mode 1).
class CColorBaseControls : public QWidget
{
    Q_OBJECT
public:
    CColorBaseControls(int mode, int sliderWidth, QWidget *parent = nullptr);

    GUI::CSlider *HueSlider() const { return m_pHue; }
    GUI::CSlider *SatSlider() const { return m_pSat; }
    GUI::CSlider *ValSlider() const { return m_pVal; }

signals:
    void SigHueFinished();
    void SigSatFinished();
    void SigValFinished();

public slots:
    void OnHue() { emit SigHueFinished(); }
    void OnSat() { emit SigSatFinished(); }
    void OnVal() { emit SigValFinished(); }

private:
    GUI::CSlider *m_pHue = nullptr;
    GUI::CSlider *m_pSat = nullptr;
    GUI::CSlider *m_pVal = nullptr;
};

// The flat full-width button that heads the source and destination sliders.
class CHeadlineButton : public GUI::CPushButton
{
    Q_OBJECT
public:
    CHeadlineButton(const QString &text, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

class CColorLayer : public QWidget, public IColorImageOwner
{
    Q_OBJECT
public:
    // The container of each of the three rows, a step lighter than the window.
    class CNestedAreaBaseWidget : public QWidget
    {
    public:
        explicit CNestedAreaBaseWidget(QWidget *parent = nullptr);

    protected:
        void showEvent(QShowEvent *event) override;
    };

    explicit CColorLayer(CColorControls *list);
    ~CColorLayer() override;

    SColorLayerData &Data() { return m_Data; }
    const SColorLayerData &Data() const { return m_Data; }
    int Index() const { return m_iIndex; }
    void SetIndex(int index) { m_iIndex = index; }
    bool IsOpen() const { return m_bOpen; }
    bool IsPickingSrc() const { return m_bPickingSrc; }
    bool IsPickingDst() const { return m_bPickingDst; }
    CColorImage *Wheel() const { return m_pColorImage; }

    void SetSrcResetValues();
    void SetDstResetValues();
    void UpdateControls();
    void StopPicking();
    void Open();
    void ResetState();
    // Starts a pick of the source (destination) colour: every layer of the list stops
    // picking first; the module's abort shortcut follows.
    void StartPickSrc();
    void StartPickDst();
    void SetShowModifiedMask(bool show);
    QString GetGroupName() const;
    QString GetNumberText(int index) const;
    void Load(QSettings &settings);

    // IColorImageOwner
    SColorLayerData &ColorImageLayerData() override { return m_Data; }
    bool ColorImageRealtime() const override;

signals:
    void SigUpdate(uint flags);
    void SigRemoveLayer(int index);
    void SigSaveModifiedMask();
    void SigMoveUp(int index);
    void SigMoveDown(int index);

public slots:
    void OnOpen(bool open);
    void OnPickSrcColor(bool pick);
    void OnPickDstColor(bool pick);
    void OnInvert(bool invert);
    void OnMoveUp();
    void OnMoveDown();
    void OnCopy();
    void OnPaste();
    void OnShowModifiedMask(bool show);
    void OnSaveModifiedMask();
    void OnReset();
    void OnRemove();
    void OnLayerActive(bool active);
    void OnUpdate(uint flags);
    void OnSrcHeadline();
    void OnSrcHue();
    void OnSrcSat();
    void OnSrcVal();
    void OnSrcSoftness();
    void OnDstHeadline();
    void OnDstHue();
    void OnDstSat();
    void OnDstVal();
    void OnDstSatContrast();
    void OnDstValContrast();

private:
    void BuildHeader(QVBoxLayout *layout, int extra);
    void BuildTools(QVBoxLayout *layout, int extra);
    void BuildBody(QVBoxLayout *layout, int extra);
    void CopySrcToDst();
    void SetAbortShortcut(bool on);
    void SetShowColorWheel(bool show);

    CColorControls *m_pList;
    int m_iIndex = -1;
    SColorLayerData m_Data;
    bool m_bOpen = false;
    bool m_bPickingSrc = false;
    bool m_bPickingDst = false;
    QColor m_SrcColor;
    QColor m_DstColor;

    GUI::CPushButton *m_pOpen = nullptr;
    QLabel *m_pNumber = nullptr;
    GUI::CCheckBox *m_pActive = nullptr;
    GUI::CPushButton *m_pPickSrc = nullptr;
    GUI::CColorElement *m_pSrcField = nullptr;
    GUI::CColorElement *m_pDstField = nullptr;
    GUI::CPushButton *m_pPickDst = nullptr;
    GUI::CPushButton *m_pRemove = nullptr;
    GUI::CPushButton *m_pMoveUp = nullptr;
    GUI::CPushButton *m_pMoveDown = nullptr;
    QWidget *m_pTools = nullptr;
    GUI::CPushButton *m_pInvert = nullptr;
    GUI::CPushButton *m_pCopy = nullptr;
    GUI::CPushButton *m_pPaste = nullptr;
    GUI::CPushButton *m_pShowMask = nullptr;
    GUI::CPushButton *m_pSaveMask = nullptr;
    QWidget *m_pBody = nullptr;
    CColorImage *m_pColorImage = nullptr;
    CHeadlineButton *m_pSrcHeadline = nullptr;
    CColorBaseControls *m_pSrcControls = nullptr;
    GUI::CSlider *m_pSoftness = nullptr;
    CHeadlineButton *m_pDstHeadline = nullptr;
    CColorBaseControls *m_pDstControls = nullptr;
    GUI::CSlider *m_pSatContrast = nullptr;
    GUI::CSlider *m_pValContrast = nullptr;
    GUI::CPushButton *m_pReset = nullptr;
};

} // namespace ColorModule
