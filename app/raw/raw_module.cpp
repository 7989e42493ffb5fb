#include "raw/raw_module.h"

#include "foundation/main_window_hooks.h"

#include <cstdio>

CRawModule::CRawModule(QWidget *parent) : GUI::CDialog(parent)
{
    setObjectName(QStringLiteral("raw_adjust_window"));
    setWindowTitle(tr("Raw Adjust Window"));
}

bool CRawModule::Show()
{
    if (!g_MainWindowHooks || g_MainWindowHooks->CurrentExposureCount() < 1)
        return false;
    if (GUI::CDialog::Show() != GUI::CDialog::eACCEPTED)
        return false;
    // Only the value part goes over; the profile header stays with the module.
    SRawModuleData handed;
    handed.CopyValues(m_CurrentData);
    g_MainWindowHooks->ApplyRawModuleData(handed);
    return true;
}

void CRawModule::Clear()
{
    m_CurrentData.CopyValues(m_DefaultData);
    std::printf("CRawModule::Clear()\n");
    std::fflush(stdout);
}
