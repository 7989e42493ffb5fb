#pragma once
// The options window: five pages of controls over the program options. The options
// model holds the live values; every control writes its change into the model at once,
// so the rest of the program sees it before it is applied, and the window shows the
// model's values again whenever the model changed underneath (a read, an apply, page
// defaults, a reset from the main window).

#include "foundation/dialog_bases.h"

#include <QString>

#include <functional>
#include <vector>

class COptionsModel;
class HDRSlider;
class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace GUI
{
class CComboBox;
class CDoubleSpinBox;
class CLineEdit;
} // namespace GUI

class HDROptionsWindow : public HDRInfoDialog
{
    Q_OBJECT

public:
    // The model stays the caller's and must outlive the window.
    HDROptionsWindow(COptionsModel *options, QWidget *parent);
    ~HDROptionsWindow() override;

    COptionsModel *Options() const { return m_pOptions; }
    // The locales of the language choice's entries, in its order: the usable translations,
    // else English GB. The model needs them from the start, before the window is built.
    static QStringList LanguageLocales();

    // Called when the user gave a slot a new caption or cancelled the window, so the
    // send-to commands can take the slot captions again.
    void SetSendToCaptionsChanged(std::function<void()> handler) { m_SendToCaptionsChanged = std::move(handler); }

    // Shows the model's current values on every control, without raising changes.
    void ShowValues();
    // Selects the language entry of the program's current locale; no match changes nothing.
    void SelectCurrentLanguage();

public slots:
    void selectPathClicked();
    void selectExternalCheckboxClicked();
    void selectRenameExternalClicked();
    void selectExternalClicked();
    void defaultClicked();
    void confirmClicked();
    void cancelClicked();
    void applyClicked();
    void CompressionLevelChanged();
    void UndoSaveChanged();
    void previewSizeClicked();
    void sampleRateClicked();
    void qualityChanged();
    void optimizeChanged();
    void TM3dChanged();
    void luminancePresetSelected();
    void luminanceSliderUpdated();
    void luminanceUpdated();
    void tabChanged(int index);
    void anythingChanged();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int kFolders = 5;
    static constexpr int kSlots = 12;
    static constexpr int kRates = 6;

    // Page building, one function per page, in tab order.
    void BuildProgramPage(QWidget *page);
    void BuildExportPage(QWidget *page);
    void BuildCalculationPage(QWidget *page);
    void BuildFormatsPage(QWidget *page);
    void BuildAutomaticsPage(QWidget *page);
    void BuildButtonRow(QVBoxLayout *column);

    // Kit pieces every page uses.
    QGroupBox *AddGroup(QWidget *page, const char *title, bool hidden = false);
    HDRSlider *MakeSlider(QWidget *parent, const QString &title, const QString &low, const QString &high,
                          const QString &unit, int minimum, int maximum, int step, const QString &groove,
                          int resetValue);
    GUI::CComboBox *MakeCombo(QWidget *page, int width, const QStringList &entries);
    GUI::CLineEdit *MakeLineEdit(QWidget *parent, int width, int height);
    GUI::CDoubleSpinBox *MakeDoubleField(QWidget *parent, int width, int decimals, double minimum, double maximum,
                                         double step);
    QCheckBox *MakeCheckBox(QWidget *parent, const QString &text, const QString &toolTip);
    void Warn(const QString &text);
    // Applies and writes; a failed write is told and keeps "Übernehmen" on. True when the
    // file was written.
    bool Apply();

    // Every bound control writes its change into the model at once and registers here how
    // it shows the model's value again; its signals are blocked while values are shown.
    void AddShow(QWidget *control, std::function<void()> show);
    // The change handler for a change that came from source (null: from no control).
    void Changed(QObject *source);
    void DrawPicture(QLabel *label, int width, int height, const std::function<void(uint32_t *)> &render,
                     uint32_t *keep = nullptr);
    QString PageHelpText(int index) const;

    COptionsModel *m_pOptions = nullptr;
    std::function<void()> m_SendToCaptionsChanged;
    std::vector<std::function<void()>> m_Shows;
    std::vector<QWidget *> m_Quiet; // controls whose signals are blocked while values are shown

    QWidget *m_pPages[5] = {};
    QLineEdit *m_pFolderEdits[kFolders] = {};
    QPushButton *m_pFolderButtons[kFolders] = {};

    QCheckBox *m_pUseOriginalPathCheckBox = nullptr;
    GUI::CComboBox *m_pSaveFormatComboBox = nullptr;
    QCheckBox *m_pSlotChoices[kSlots] = {};
    QAbstractButton *m_pRenameButtons[kSlots] = {};
    QLineEdit *m_pSlotPathEdits[kSlots] = {};
    QPushButton *m_pSlotButtons[kSlots] = {};
    QWidget *m_pPrefixRow[5] = {}; // prefix label and field, suffix label and field, example
    QLineEdit *m_pPrefixEdit = nullptr;
    QLineEdit *m_pSuffixEdit = nullptr;
    QLabel *m_pExampleLabel = nullptr;

    GUI::CComboBox *m_pLanguageComboBox = nullptr;
    QCheckBox *m_pOpenCLCheckBox = nullptr;
    HDRSlider *m_pCompressionSlider = nullptr;
    QCheckBox *m_pUndoSaveCheckBox = nullptr;
    QPushButton *m_pPreviewOneToOneButton = nullptr;
    QPushButton *m_pPreviewFastButton = nullptr;
    GUI::CDoubleSpinBox *m_pPreviewSizeField = nullptr;

    HDRSlider *m_pQualitySlider = nullptr;
    HDRSlider *m_pSuperquadricSlider = nullptr;
    QLabel *m_pQualityLabel = nullptr;
    QPushButton *m_pRateButtons[kRates] = {};
    HDRSlider *m_pOptimizeSlider = nullptr;
    QLabel *m_pOptimizeLabel = nullptr;
    HDRSlider *m_pTM3dRSlider = nullptr;
    GUI::CComboBox *m_pLuminancePresetsComboBox = nullptr;
    HDRSlider *m_pLuminanceSliders[3] = {};
    QLabel *m_pLuminanceColorLabel = nullptr;
    QLabel *m_pLuminanceGrayLabel = nullptr;
    uint32_t *m_pColorWheel = nullptr; // drawn once, kept while the window lives
    QCheckBox *m_pAutoSafeBoxCheckBox = nullptr;

    QPushButton *m_pDefaultButton = nullptr;
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
    QPushButton *m_pApplyButton = nullptr;
    QTabWidget *m_pTabWidget = nullptr;
};
