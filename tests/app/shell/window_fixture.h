#pragma once
// The real main window, built offscreen on an empty user folder with its start-up lines
// captured, for the tests of the shell.

#include "shell/main_window.h"

#include "postprocessing/presets_dock.h"

#include "app/foundation/fake_main_window.h"
#include "app/shell/main_window_commands.h"

#include "foundation/Helper/user_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include <memory>

namespace qm_test
{

class MainWindowFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineWithScreenWidth(1920);
        QDir(Helper::UserFolder()).removeRecursively();
        m_sUserFolder = Helper::UserFolder();
    }

    std::unique_ptr<HDRMainWindow> Open(const QString &arguments = QString())
    {
        testing::internal::CaptureStdout();
        auto window = std::make_unique<HDRMainWindow>(false, arguments, QStringLiteral("Windows (x64 Client)"));
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        return window;
    }

    // Options the next window starts with, as "options.ini" keys.
    void SetOptions(const QVariantMap &values) const
    {
        QSettings options(m_sUserFolder + QStringLiteral("options.ini"), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            options.setValue(it.key(), it.value());
    }

    // Whether anything holds the window's preset previews off now.
    static bool PresetPreviewsPaused(const HDRMainWindow &window)
    {
        const auto *dock = window.findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        return dock && dock->previewsPaused();
    }

    QString m_sUserFolder;
    QString m_sOutput;
};

} // namespace qm_test
