#pragma once
// A test on the selective painter's texture set that starts and ends with an empty texture
// folder and the set's slots reloaded from it.

#include "addons/painter_textures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qm_test
{

class PainterTextureFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        QDir(PainterTextures::Folder()).removeRecursively();
        PainterTextures::Reload();
    }
    void TearDown() override
    {
        QDir(PainterTextures::Folder()).removeRecursively();
        PainterTextures::Reload();
    }
    QTemporaryDir m_Folder;
};

} // namespace qm_test
