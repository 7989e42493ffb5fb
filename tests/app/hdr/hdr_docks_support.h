#pragma once
// Shared by the tests of the exposure dock and the HDR operator dock: a parent that
// stands in for the main window and records what the docks ask of it, and small series
// of grey exposures built in memory.

#include "hdr/hdr_dock_host.h"

#include "app/foundation/fake_main_window.h"

#include "foundation/program_state.h"
#include "model/exposure_series.h"

#include <QMainWindow>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace qm_test
{

struct FakeDockHost : QMainWindow, IHDRDockHost {
    void RefreshExposureDock() override { calls << QStringLiteral("RefreshExposureDock"); }
    void RecalcHDR(bool refresh, bool fullSizeOnlyWhenBusy) override
    {
        calls << QStringLiteral("RecalcHDR(%1,%2)").arg(refresh).arg(fullSizeOnlyWhenBusy);
    }
    void InvertExposureOrder() override { calls << QStringLiteral("InvertExposureOrder"); }
    void SkipImages(int n) override { calls << QStringLiteral("SkipImages(%1)").arg(n); }
    void ActivateAllExposures() override { calls << QStringLiteral("ActivateAllExposures"); }
    void AnalyseExposureSeries() override { calls << QStringLiteral("AnalyseExposureSeries"); }
    void RemoveUnusedExposures() override { calls << QStringLiteral("RemoveUnusedExposures"); }
    // The view's button switches the mode at once.
    void TogglePreviewModeButton() override
    {
        bool &preview = CProgramState::Instance()->m_bPreviewMode;
        preview = !preview;
        calls << QStringLiteral("TogglePreviewModeButton");
    }
    void OpenSelectivePainter(bool showTransferWindow, bool showTransferDirect) override
    {
        calls << QStringLiteral("OpenSelectivePainter(%1,%2)").arg(showTransferWindow).arg(showTransferDirect);
    }
    void RecalcDeGhosting(bool operatorUpdate) override
    {
        calls << QStringLiteral("RecalcDeGhosting(%1)").arg(operatorUpdate);
    }
    void ResetDeGhosting(bool operatorUpdate) override
    {
        calls << QStringLiteral("ResetDeGhosting(%1)").arg(operatorUpdate);
    }
    void ForceOperatorUpdate() override { calls << QStringLiteral("ForceOperatorUpdate"); }
    QStringList Take()
    {
        const QStringList taken = calls;
        calls.clear();
        return taken;
    }
    QStringList calls;
};

constexpr int kDockTestWidth = 64;
constexpr int kDockTestHeight = 48;

// A series of flat grey exposures of the given luminances, named "e0.tif", "e1.tif" ...,
// with the one at `master` as master; it is the current series while it lives.
inline CExposureSeries *GreySeries(std::initializer_list<float> luminances, int master)
{
    auto *series = new CExposureSeries;
    series->m_iWidth = series->m_iWidthPrev = kDockTestWidth;
    series->m_iHeight = series->m_iHeightPrev = kDockTestHeight;
    const size_t samples = size_t(kDockTestWidth) * kDockTestHeight * 3;
    for (float luminance : luminances) {
        auto *e = new CExposure;
        e->m_iWidth = e->m_iWidthPrev = kDockTestWidth;
        e->m_iHeight = e->m_iHeightPrev = kDockTestHeight;
        EXPECT_TRUE(e->Allocate());
        std::fill_n(e->m_pImage, samples, uint16_t(luminance * 65535.0f));
        std::fill_n(e->m_pImagePrev, samples, uint16_t(luminance * 65535.0f));
        e->m_fAvgLuminance = luminance;
        e->m_strFileName = QStringLiteral("e%1.tif").arg(series->m_Exposures.size());
        series->m_Exposures.append(e);
    }
    if (master >= 0) {
        series->m_pMaster = series->m_Exposures[master];
        series->m_pMaster->m_bMaster = true;
    }
    return series;
}

} // namespace qm_test
