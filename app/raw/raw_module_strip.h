#pragma once
// The exposure strip, the left column of the RAW module: one box per listed exposure of
// the current series, each with a thumbnail developed with the current values, the file
// name as its title and, for the master exposure, the caption "Masterbild". Clicking a box
// selects the exposure the master preview shows. The boxes exist only while the dialog is
// open; the strip hides itself when it holds fewer than two.

#include "foundation/GUI/section_frames.h"
#include "raw/raw_module_preview_label.h"

#include <QGroupBox>
#include <QVarLengthArray>

class QLabel;
class QSignalMapper;
class QVBoxLayout;
class CRawModuleExposure;

class CRawModuleExposureLabel : public CRawModuleLabel
{
    Q_OBJECT
public:
    explicit CRawModuleExposureLabel(CRawModuleExposure *pParent);

    // Empty picture, no request, no views, no exposure.
    void Reset();
    // The module's update: with recalculate a new thumbnail is requested; a pending one
    // starts only while some of the label can be seen.
    void UpdateImage(bool bRecalculate, const SRawModuleData &data);

    // The thumbnail's fixed size for a screen width.
    static QSize LabelSize(int screenWidth);

protected:
    Helper::CGrowingBuffer<ushort> *GetCalcBuffer() override { return &ThumbnailBuffer(); }
    void ImageChanged(const Helper::SBufferView &) override {}
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawSelection(QPainter &painter);

    CRawModuleExposure *m_pExposure;
};

class CRawModuleExposure : public QGroupBox
{
    Q_OBJECT
public:
    explicit CRawModuleExposure(QWidget *pParent);
    ~CRawModuleExposure() override;

    void Reset();
    // The exposure's file name, shortened in the middle to the box; the tooltip holds it
    // whole. Only for an exposure that the current series still has.
    void UpdateTitle();

    CRawModuleExposureLabel *Label() const { return m_pLabel; }
    QLabel *MasterLabel() const { return m_pMasterLabel; }

    bool m_bSelected = false;
    bool m_bMaster = false;
    int m_iSeriesIdx = -1;

signals:
    void SigClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CRawModuleExposureLabel *m_pLabel;
    QLabel *m_pMasterLabel;
};

class CRawModuleExposureSeries : public GUI::CScrollArea
{
    Q_OBJECT
public:
    explicit CRawModuleExposureSeries(QWidget *pParent);
    ~CRawModuleExposureSeries() override;

    // One box per listed exposure of the current series (dark, flat and synthetic ones
    // left out), the master selected.
    void Fill();
    void Clear();
    // The strip position of the selected box; -1 without one.
    int GetSelectedIndex() const;
    // The series position of the selected box's exposure; -1 without one.
    int GetSelectedExposureIndex() const;
    void ScrollToSelection();
    void UpdateImages(bool bRecalculate, const SRawModuleData &data);

    int Count() const { return int(m_aExposures.size()); }
    CRawModuleExposure *Exposure(int position) const;

    static int StripWidth(int screenWidth);

signals:
    void SigUpdate(quint32 uiUpdateFlags);

public slots:
    void OnExposureClicked(int iIdx);
    void OnSliderValueChanged(int iValue);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_pLayout;
    QSignalMapper *m_pSignalMapper;
    QVarLengthArray<CRawModuleExposure *, 256> m_aExposures;
};
