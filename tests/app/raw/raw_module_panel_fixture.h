#pragma once
// The RAW module on a stand-in main window whose series has a chosen image size, for the
// tests of the group layouts, the panel, its custom controls and the category selector.
// The module's many log lines are kept out of the test output.

#include "raw/raw_module.h"
#include "raw/raw_module_controls.h"
#include "raw/raw_module_selector.h"

#include "app/foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QTest>

#include <string>
#include <vector>

namespace qm_test
{

// The main window's side: a series of one exposure with an image of `series` pixels
// (no series while `hasSeries` is false).
struct RawPanelHost : FakeMainWindow {
    QSize series{64, 48};
    int CurrentExposureCount() const override { return hasSeries ? 1 : 0; }
    QSize CurrentSeriesSize(bool) const override { return hasSeries ? series : QSize(); }
};

class RawModulePanel : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineWithScreenWidth(1920);
        m_Host.hasSeries = true;
        Quietly([&] { m_pModule = new CRawModule(&m_Host); });
    }
    void TearDown() override
    {
        Quietly([&] { delete m_pModule; });
    }

    template <typename Call> std::string Quietly(Call call)
    {
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    // What the dialog does when it opens for the series, without the modal loop: the
    // panel and the selector prepared for the image, then the window shown. Returns what
    // was logged.
    std::string Open()
    {
        const std::string log = Quietly([&] {
            m_pModule->Controls()->InitControls();
            m_pModule->Selector()->ResetSelection();
            m_pModule->OnUpdate(0);
            m_pModule->show();
        });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pModule));
        return log;
    }

    CRawModuleControls *Panel() const { return m_pModule->Controls(); }
    SRawModuleData &Block() const { return m_pModule->CurrentData(); }
    template <typename T = QWidget> T *Child(const QString &name) const { return m_pModule->findChild<T *>(name); }
    template <typename T> T *Item(int item) const { return dynamic_cast<T *>(Panel()->FindControlByItem(item)); }

    // The update flags the panel asks the dialog for, in order.
    void RecordUpdates()
    {
        m_Updates.clear();
        QObject::connect(Panel(), &CRawModuleControls::SigUpdate, m_pModule,
                         [this](quint32 flags) { m_Updates.push_back(flags); });
    }

    ScopedOptions m_Options;
    RawPanelHost m_Host;
    CRawModule *m_pModule = nullptr;
    std::vector<quint32> m_Updates;
};

} // namespace qm_test
