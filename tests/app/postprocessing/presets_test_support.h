/*
 * Gives each test a presets dock in surroundings of its own. SetUp starts the engine, makes a
 * temporary folder the working directory and clears the user folder; the write helpers then put
 * preset files in place, and Open builds the dock. Presets meant to be there at construction have
 * to be written before Open, and the box queries dereference the dock Open made. TearDown undoes
 * this in reverse.
 */
#pragma once
// A presets dock on preset files the test writes: a program folder of its own (the
// working directory) with shipped presets in "settings", an empty user folder, and the
// options' safety questions as the test sets them.

#include "app/foundation/fake_main_window.h"
#include "pipeline/pipeline_fakes.h"

#include "foundation/Helper/user_folder.h"
#include "pipeline/post_processing.h"
#include "pipeline/preset_files.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace qm_test
{

struct SPresetRecipe {
    QString name;
    QString category;
    QString tag;
    float brightness = 0.6f;
};

class PresetsDockFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineWithScreenWidth(1920);
        m_sPreviousFolder = QDir::currentPath();
        ASSERT_TRUE(m_ProgramFolder.isValid());
        QDir::setCurrent(m_ProgramFolder.path());
        QDir().mkpath(QStringLiteral("settings"));
        QDir(Helper::UserFolder()).removeRecursively();
        m_sUserFolder = Helper::UserFolder();
    }
    void TearDown() override
    {
        // The dock goes while its working directory still exists and is current.
        m_Dock.reset();
        // Must come before m_ProgramFolder's destructor deletes the folder, or later tests would
        // start in a removed directory.
        QDir::setCurrent(m_sPreviousFolder);
        QDir(Helper::UserFolder()).removeRecursively();
    }

    static QString SystemPath(int n)
    {
        // Follows the current directory, so it is right only between SetUp and TearDown; 3 gives
        // velquinpp_v2_003.ini.
        return QDir::currentPath() + QStringLiteral("/settings/velquinpp_v2_%1.ini").arg(n, 3, 10, QLatin1Char('0'));
    }
    QString UserPath(int n) const
    {
        // No separator is added: the user folder's path has to end in one. 12 gives
        // velquinpp_vu_000012.ini.
        return m_sUserFolder + QStringLiteral("velquinpp_vu_%1.ini").arg(n, 6, 10, QLatin1Char('0'));
    }

    static void WritePreset(const QString &path, const SPresetRecipe &recipe, uint32_t timeStamp = 1700000000)
    {
        SPresetHeader header;
        header.TimeStamp = timeStamp;
        header.DisplayName = recipe.name;
        header.Category = recipe.category;
        header.SearchTag = recipe.tag;
        // A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_TRUE(PP_WritePresetFile(path, header, {basicTools(recipe.brightness)})) << path.toStdString();
    }

    // Shipped presets 1, 2, ... in the order given.
    static void WriteSystemPresets(const std::vector<SPresetRecipe> &recipes)
    {
        // File numbers start at 1 and time stamps rise by one second each, so no two presets share
        // a stamp.
        for (size_t i = 0; i < recipes.size(); ++i)
            WritePreset(SystemPath(int(i) + 1), recipes[i], 1700000000 + uint32_t(i));
    }

    HDRPresetsDockWidget &Open()
    {
        testing::internal::CaptureStdout(); // the start-up lines
        m_Dock = std::make_unique<HDRPresetsDockWidget>(QStringLiteral("Voreinstellungen"));
        m_sStartupLines = QString::fromStdString(testing::internal::GetCapturedStdout());
        m_Dock->resize(420, 900);
        m_Dock->show();
        QApplication::processEvents();
        return *m_Dock;
    }

    // The display names of the boxes that pass the filter, in list order.
    QStringList VisibleNames() const
    {
        QStringList names;
        for (int i = 0; i < m_Dock->boxCount(); ++i)
            if (m_Dock->boxAt(i)->isVisible)
                names << m_Dock->boxAt(i)->postProcessing->GetDisplayName();
        return names;
    }

    HDRPresetGroupBox *BoxNamed(const QString &name) const
    {
        // Ignores the filter, unlike VisibleNames; the first match wins, and nullptr means no such
        // box.
        for (int i = 0; i < m_Dock->boxCount(); ++i)
            if (m_Dock->boxAt(i)->postProcessing->GetDisplayName() == name)
                return m_Dock->boxAt(i);
        return nullptr;
    }

    ScopedOptions m_Options;
    QTemporaryDir m_ProgramFolder;
    QString m_sPreviousFolder;
    QString m_sUserFolder;
    QString m_sStartupLines;
    std::unique_ptr<HDRPresetsDockWidget> m_Dock;
};

} // namespace qm_test
