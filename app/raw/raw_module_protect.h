#pragma once
// The section "Bildbereiche schützen" of the RAW module's right-hand column: one protection
// mask from the list of the post-processing masks (skin tones, sky, borders, ...) keeps
// parts of the picture undeveloped, softened at its edges, or is shown instead of the
// developed picture. The section keeps the three settings; the dialog copies them into the
// protect fields of its value block at every update, and the project stores them.

#include "raw/raw_module_areas.h"

class QComboBox;
class QSettings;

namespace GUI
{
class CComboBox;
class CPushButton;
class CSlider;
} // namespace GUI

struct SRawModuleData;

class CRawModuleProtectAera : public CRawModuleAeraBase
{
    Q_OBJECT
public:
    // The settings record the project keeps (group "SData").
    struct SData {
        int iType = 0;          // the mask code, 0 = no protection
        bool bShow = false;     // show the mask instead of the developed picture
        float fSoften = 0.05f;  // softening of the mask's edges, 0..1

        // Writes the group "SData" at the settings object's current group.
        void Save(QSettings &settings) const;
        // Reads the group "SData" at the current group; a missing key gives its default
        // (0, false, 1.0). False, with each unusable key reported as a project problem,
        // when a key holds no value of its type; the record is then unchanged.
        bool Load(const QSettings &settings);
    };

    explicit CRawModuleProtectAera(QWidget *parent);

    // The controls in line with the three settings, before the dialog copies them.
    void UpdateControls();
    // The settings into the protect fields of a value block: with no mask chosen these
    // read 0, 0 and 0.05 whatever the show switch and softening hold.
    void CopyInto(SRawModuleData &data) const;
    // 0, false, 0.05 without a signal (the dialog's reset and project loading).
    void ResetSettings();
    bool IsAtDefaults() const;

    SData &Settings() { return m_Data; }
    const SData &Settings() const { return m_Data; }

    GUI::CComboBox *EffectBox() const { return m_pEffectBox; }
    GUI::CPushButton *ShowButton() const { return m_pShowButton; }
    GUI::CSlider *SoftenSlider() const { return m_pSoftenSlider; }
    GUI::CPushButton *ResetButton() const { return m_pResetButton; }

signals:
    void SigUpdate(quint32 uiUpdateFlags);

private slots:
    void OnEffectSelected(int iIdx);
    void OnShowChanged(bool bState);
    void OnSoften();
    void OnResetToDefaults();

private:
    SData m_Data;
    QWidget *m_pDialog;
    GUI::CComboBox *m_pEffectBox;
    GUI::CPushButton *m_pShowButton;
    GUI::CSlider *m_pSoftenSlider;
    GUI::CPushButton *m_pResetButton;
};
