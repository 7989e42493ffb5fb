#pragma once
// Shared set-up of the options tests: a model on a recording environment and direct
// access to the options file in the test's temporary HOME.

#include "fake_options_environment.h"
#include "options/options_model.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { RemoveFile(); }
    void TearDown() override { RemoveFile(); }

    // A model with factory defaults; env points at its environment.
    std::unique_ptr<COptionsModel> MakeModel(int forceMode = 0)
    {
        auto fake = std::make_unique<FakeOptionsEnvironment>();
        fake->forceMode = forceMode;
        env = fake.get();
        return std::make_unique<COptionsModel>(std::move(fake));
    }

    static void WriteFile(const QByteArray &text)
    {
        RemoveFile();
        QDir().mkpath(QFileInfo(COptionsModel::FilePath()).absolutePath());
        QFile file(COptionsModel::FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // QSettings keeps files it has read and rereads one only when its size or time
        // changed; two files of one size written within a millisecond would look alike.
        file.flush();
        static int written = 0;
        file.setFileTime(QDateTime::currentDateTime().addSecs(++written), QFileDevice::FileModificationTime);
    }

    static void RemoveFile()
    {
        const QString path = COptionsModel::FilePath();
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

    FakeOptionsEnvironment *env = nullptr;
};
