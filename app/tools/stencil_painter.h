#pragma once
// The stencil painter: the modal window in which the user places corrections over dust,
// scratches and sensor defects of the current result. Each correction copies a disk of
// the image from a source point onto a destination point; the set of up to 500 lives as
// long as the program, is kept in projects and correction files, and the pipeline applies
// it to every result while the stencil pass is on.

#include "foundation/GUI/dialog.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/thread_safe_pixmap.h"
#include "tools/stencil_record.h"

#include <QImage>
#include <QMetaType>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CShortcutManager;
class CStencilLabel;
class CStencilPainterRadarLabel;
class HDRSlider;
class QGroupBox;
class QPushButton;
class QShortcut;

namespace GUI
{
class CComboBox;
class COpacityGroupBox;
class COpacityPushButton;
class CPushButton;
class CSlider;
} // namespace GUI

class CStencilPainter : public GUI::CDialog
{
    Q_OBJECT
public:
    enum EQualities { eQUALITY_FAST = 0, eQUALITY_GOOD, eQUALITY_EXCELLENT, eQUALITY_WIDERANGE, eQUALITY_ULTRAWIDE };

    // The image the painter works on; the caller owns the data.
    struct SImage {
        const uint16_t *pData = nullptr; // RGB48
        int iWidth = 0;
        int iHeight = 0;
        bool IsValid() const { return pData && iWidth > 0 && iHeight > 0; }
    };

    explicit CStencilPainter(QWidget *parent = nullptr);
    ~CStencilPainter() override;

    // The corrections in use occupy slots 0 to count-1.
    unsigned GetStencilCount() const;
    // The correction of a slot in use; the defaults for any other index.
    SStencil GetStencil(int index) const;
    // Every correction in use, in slot order: what a project keeps of the painter.
    std::vector<SStencil> GetStencils() const;
    // Writes a slot and puts it in use; an index of 500 or more is ignored.
    void SetStencil(unsigned index, const SStencil &stencil);
    // The corrections in use as the engine takes them, rebuilt on every call.
    const SStencilList &GetStencilList();

    // Copies every correction onto the image in place, as the pipeline's stencil pass
    // does with the result.
    void ApplyStencils(uint16_t *image, int width, int height);

    // Runs the painter modally on the RGB48 image. False without an image or when the
    // program closed the window; true when the user closed it.
    bool Show(const uint16_t *image, int width, int height);
    // No corrections, the view switches and the template back to their defaults.
    void Reset();
    void CreateShortcuts(CShortcutManager *manager);

    SStencil GetNewStencil() const { return m_sNewStencil; }
    // 0 the working view's picture (corrections applied), 1 the unchanged image; null
    // while the painter shows no image.
    QPixmap *GetPixmap(unsigned index);
    const SImage &Image() const { return m_sImage; }
    bool IsNewStencilMode() const { return m_bNewStencilMode; }
    bool IsShowSources() const { return m_bShowSources; }
    bool IsMouseInside() const { return m_bMouseInside; }
    EQualities Quality() const { return m_eQuality; }
    CStencilLabel *Label() const { return m_pStencilLabel; }
    CStencilPainterRadarLabel *RadarLabel() const { return m_pRadarLabel; }

    // The file commands' work without their dialogs: false when the file could not be
    // written (the cause in *cause); for a read, false when the file is unreadable, not a correction file,
    // damaged or cut short (a message says which) and the corrections stay as they were.
    bool ExportStencils(const QString &path, QString *cause = nullptr);
    bool ImportStencils(const QString &path);

private slots:
    void OnUpdate();
    void OnSetNewStencil(bool bState);
    void OnCreatePixmap();
    void OnZoomUpdated();
    void OnEnableVariation(bool bState);
    void OnVariationIntensityUpdated();
    void OnEnableStencils(bool bState);
    void OnShowSources(bool bState);
    void OnRecalcAll();
    void OnDeleteAll();
    void OnNewStencil(bool bState);
    void OnNewSizeUpdated();
    void OnSizeUpdated();
    void OnSizeUpdateFinished();
    void OnBestMatch();
    void OnToggleBestMatch();
    void OnDeleteSelected();
    void OnExport();
    void OnImport();
    void OnFinish();
    void OnSelectOther(int iMode);
    void OnMoveStencil(int iIdx);
    void OnSizePlus();
    void OnSizeMinus();
    void OnQualitySelected(int iIdx);

protected:
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Update();
    void UpdateControls();
    void UpdateShortcuts();
    void ResizeSelected(bool bSearch);
    void BestMatchSelected(bool bToggle);
    void AllocateBuffers(int width, int height);
    void FreeBuffers();

    struct SFixedSize {
        int32_t iWidth = 0;
        int32_t iHeight = 0;
    };
    SFixedSize m_sFixedSize;
    bool m_bShortcutsCreated = false;
    bool m_bCreatePixmap = true;
    bool m_bMouseInside = false;
    bool m_bNewStencilMode = false;
    bool m_bVariation = false;
    bool m_bStencilsEnabled = true;
    bool m_bShowSources = false;
    float m_fVariationIntensity = 0.5f;
    EQualities m_eQuality = eQUALITY_GOOD;
    SImage m_sImage;
    SStencil m_sNewStencil;
    Helper::CGrowingBuffer<quint32> m_cARGB32Buffer;
    Helper::CGrowingBuffer<quint16> m_cRGB48Buffer;
    std::array<std::unique_ptr<CThreadSafePixmap>, 2> m_apPixmaps;
    std::array<QImage, 2> m_aPixmapImages;

    CStencilLabel *m_pStencilLabel = nullptr;
    CStencilPainterRadarLabel *m_pRadarLabel = nullptr;
    GUI::CSlider *m_pZoomSlider = nullptr;
    GUI::CPushButton *m_pShowVariationButton = nullptr;
    HDRSlider *m_pVariationSlider = nullptr;
    GUI::CPushButton *m_pStencilActiveButton = nullptr;
    GUI::CPushButton *m_pShowSourcesButton = nullptr;
    GUI::COpacityGroupBox *m_pParameterGroup = nullptr;
    GUI::CComboBox *m_pQualityComboBox = nullptr;
    GUI::COpacityGroupBox *m_pStencilsGroup = nullptr;
    GUI::COpacityPushButton *m_pNewStencilButton = nullptr;
    GUI::CSlider *m_pNewSizeSlider = nullptr;
    GUI::COpacityPushButton *m_pRecalcAllButton = nullptr;
    GUI::COpacityPushButton *m_pDeleteAllButton = nullptr;
    GUI::COpacityGroupBox *m_pSelectionGroup = nullptr;
    GUI::CSlider *m_pSizeSlider = nullptr;
    GUI::COpacityPushButton *m_pBestMatchButton = nullptr;
    GUI::COpacityPushButton *m_pDeleteButton = nullptr;
    GUI::CPushButton *m_pExportButton = nullptr;
    GUI::CPushButton *m_pImportButton = nullptr;
    QPushButton *m_pFinishButton = nullptr;

    // zoomIn, zoomOut, enableStencils, newStencil, deleteSelected, sizePlus, sizeMinus,
    // selectPrevious, selectNext, then the twelve moves (left, right, up, down; alone,
    // with Shift, with Ctrl).
    enum { kSTENCIL_SHORTCUTS = 21 };
    std::array<QShortcut *, kSTENCIL_SHORTCUTS> m_apShortcuts{};
};

Q_DECLARE_METATYPE(CStencilPainter::EQualities)
