/*
 * Answers the document model's questions about the HDR settings from whichever docks exist, and
 * from default settings in place of a dock that is missing. One shared object holds both dock
 * pointers without owning them. Each registration call replaces one pointer, then registers the
 * object with the model or, once both are null, withdraws it.
 */
#include "hdr/hdr_dock_settings.h"

#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"

#include "model/hdr_operator_settings.h"

namespace
{

class CDockSettings : public IHDROperatorSettings
{
public:
    QString GetCurrentKernel() const override
    {
        return m_pOperatorDock ? m_pOperatorDock->GetCurrentKernel() : m_Defaults.GetCurrentKernel();
    }
    void GetParameters(float parameters[kParameterRows][kParameterColumns]) const override
    {
        if (m_pOperatorDock)
            m_pOperatorDock->GetParameters(parameters);
        else
            m_Defaults.GetParameters(parameters);
    }
    float GetCompression() const override
    {
        return m_pOperatorDock ? m_pOperatorDock->GetCompression() : m_Defaults.GetCompression();
    }
    int GetWeightPresetIndex() const override
    {
        return m_pExposureDock ? m_pExposureDock->GetWeightPresetIndex() : m_Defaults.GetWeightPresetIndex();
    }

    void Update() { RegisterHDROperatorSettings(m_pExposureDock || m_pOperatorDock ? this : nullptr); }

    const HDRExposureDockWidget *m_pExposureDock = nullptr;
    const HDROperatorDockWidget *m_pOperatorDock = nullptr;

private:
    const CHDROperatorDefaults m_Defaults{};
};

CDockSettings &Settings()
{
    // Built on first use and kept until the program ends, so the pointer handed to the model
    // outlives both docks.
    static CDockSettings settings;
    return settings;
}

} // namespace

void RegisterExposureDockSettings(const HDRExposureDockWidget *dock)
{
    Settings().m_pExposureDock = dock;
    Settings().Update();
}

void RegisterOperatorDockSettings(const HDROperatorDockWidget *dock)
{
    Settings().m_pOperatorDock = dock;
    Settings().Update();
}
