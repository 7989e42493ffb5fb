#pragma once
// The real main window at the post-processing stage of a picture, from which the tests
// open the selective painter as a user does (the dock's selective painter button).

#include "../foundation/modal_helpers.h"
#include "../shell/window_fixture.h"
#include "app/files/file_test_support.h"
#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace qm_test
{

class PainterWindowFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetSelectivePainterActive(0);
    }

    // The main window at the post-processing stage of a width x height picture.
    void OpenImage(int width = 320, int height = 240)
    {
        m_Window = Open();
        m_Window->show();
        const QString path = m_Folder.filePath(QStringLiteral("IMG_0404.png"));
        writePng16(path, gradientImage(width, height), width, height);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
        auto *options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
        ASSERT_NE(options, nullptr);
        options->Values().autoSafeBox = false;
        auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        testing::internal::CaptureStdout();
        QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton);
        testing::internal::GetCapturedStdout();
    }

    // Opens a width x height picture, then the painter window from the dock, runs body in
    // it (once it is exposed) and closes it with OK. The program's log of the whole showing
    // goes to m_Log; it is printed when the test failed, since failures inside the window
    // went there too.
    void RunInPainterWindow(int width, int height, const std::function<void(QWidget *)> &body)
    {
        OpenImage(width, height);
        bool ran = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
            body(modal);
            ran = true;
            static_cast<QDialog *>(modal)->accept();
        });
        testing::internal::CaptureStdout();
        QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                          Qt::LeftButton);
        m_Log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ran);
        if (HasFailure())
            std::printf("%s", m_Log.c_str());
    }

    QTemporaryDir m_Folder;
    std::unique_ptr<HDRMainWindow> m_Window;
    std::string m_Log;
};

} // namespace qm_test
