#pragma once
// The RAW module of the real main window on a series of two small DNG photographs (a
// brighter and a darker one), opened through the window's own command with a step that
// works the dialog as the user would, and the module's log kept out of the output.

#include "app/model/model_test_support.h"
#include "app/shell/modal_script.h"
#include "app/shell/window_fixture.h"
#include "support/quietly.h"

#include "model/exposure.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "raw/raw_module.h"
#include "raw/raw_module_preview_image.h"

#include "core/engine_state.h"
#include "foundation/options_access.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace qm_test
{

class RawModuleOnWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_Window = Open();
        Options().Values().autoSafeBox = false;
        Options().Values().autoUndoRAW = false;
    }
    void TearDown() override
    {
        WaitForCalculation();
        m_Window.reset();
        MP_UI_SetAskSaveProject(1);
    }
    COptionsModel &Options() const { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }
    CRawModule *Module() const { return m_Window->RawModule(); }
    CExposureSeries *Series() const { return m_Window->GetExposureSeries(); }

    // A series of two photographs: one DNG loaded, and a darker copy of its exposure
    // added as a second photograph.
    void LoadSeries()
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("bright_exposure.dng"));
        writeDng(path, 48, 32, 40000, 30000, 20000);
        Quietly([&] { ASSERT_TRUE(m_Window->loadExposureLatitude(QStringList{path}, true)); });
        ASSERT_NE(Series(), nullptr);
        ASSERT_EQ(Series()->m_Exposures.size(), 1);
        const CExposure *master = Series()->m_pMaster;
        ASSERT_TRUE(master && master->m_bMaster && master->m_pImage && master->m_pImagePrev);
        auto *dark = new CExposure;
        dark->m_iWidth = master->m_iWidth;
        dark->m_iHeight = master->m_iHeight;
        dark->m_iWidthPrev = master->m_iWidthPrev;
        dark->m_iHeightPrev = master->m_iHeightPrev;
        ASSERT_TRUE(Quietly([&] { return dark->Allocate(); }));
        const auto halve = [](const uint16_t *from, uint16_t *to, size_t values) {
            for (size_t i = 0; i < values; ++i)
                to[i] = uint16_t(from[i] / 2);
        };
        halve(master->m_pImage, dark->m_pImage, size_t(master->m_iWidth) * master->m_iHeight * 3);
        halve(master->m_pImagePrev, dark->m_pImagePrev, size_t(master->m_iWidthPrev) * master->m_iHeightPrev * 3);
        dark->m_strFileName = QStringLiteral("dark_exposure.dng");
        Series()->m_Exposures.append(dark);
    }

    // Opens the module and runs the step in it; then closes it, unless the step did.
    void RunModule(const std::function<void()> &step)
    {
        ModalScript script({[&](QWidget *modal) {
            ASSERT_EQ(modal, Module());
            WaitForCalculation();
            step();
            WaitForCalculation();
            if (Module()->isVisible())
                Module()->reject();
        }});
        Quietly([&] { m_Window->rawModule(); });
        EXPECT_EQ(script.Answered(), 1u);
    }

    // Until every picture that is due has been developed (each end starts the next).
    static void WaitForCalculation()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            QTest::qWait(5);
            if (!CRawModuleLabel::RunningThread()) {
                QTest::qWait(20);
                if (!CRawModuleLabel::RunningThread())
                    return;
            }
        }
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    NeutralRawSettings m_Settings;
};

} // namespace qm_test
