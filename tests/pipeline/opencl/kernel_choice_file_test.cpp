/*
 * Checks how the manager stores its per-kernel processor choices in an INI file and takes them up
 * again at a later start. The first test writes a file by hand, lets a fresh manager read it, then
 * compares the return value, the counters and two switches. The second runs the full cycle of
 * measuring, writing, dropping the manager and reading back. The switches are global state outside
 * the manager, so both must be reset to imitate a new program start.
 */
#include "opencl/opencl_manager.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_switches.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace kernel_choice_file_test {

class KernelChoiceFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(MP_KernelSwitchFilePath());
        // The folder must exist before writeFile, because QFile::open creates a missing file but
        // not its parent directories.
        QDir().mkpath(QFileInfo(MP_KernelSwitchFilePath()).absolutePath());
        MP_ResetKernelSwitches();
    }
    void TearDown() override
    {
        OpenCLManager::releaseInstance();
        QFile::remove(MP_KernelSwitchFilePath());
        MP_ResetKernelSwitches();
    }

    // The file is closed when the local QFile goes out of scope, so the text is on disk before the
    // manager reads it. A failed ASSERT here leaves only this helper, not the calling test.
    static void writeFile(const QString &text)
    {
        QFile file(MP_KernelSwitchFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    static QVariant fileValue(const char *key)
    {
        // A new QSettings object is opened for each lookup, and a missing key gives an invalid
        // QVariant, whose toInt() is 0.
        return QSettings(MP_KernelSwitchFilePath(), QSettings::IniFormat).value(QLatin1String(key));
    }
};

// The start counter decides between reading the switches (and counting) and measuring
// again; only the eight measured switches are read.
TEST_F(KernelChoiceFileTest, StartCounterDecidesBetweenReadingAndMeasuring)
{
    struct Case {
        const char *file; // nullptr: no file
        bool read;
        unsigned counter;
        int fileCounterAfter; // -1: no counter written
        unsigned sharpen;
        unsigned hdrLinear;
    };
    // The limit lies between the second and third rows: a stored 18 is read and counted up to 19,
    // while a stored 19 makes the read return false, leaves the file at 19 and the sharpen switch
    // at 0.
    const Case cases[] = {
        {nullptr, false, 0, -1, 0, 0},
        {"[General]\nforceCPU_MP_loaded=18\nforceCPU_MP_calcPixelSharpen=1\n", true, 19, 19, 1, 0},
        {"[General]\nforceCPU_MP_loaded=19\nforceCPU_MP_calcPixelSharpen=1\n", false, 0, 19, 0, 0},
        {"[General]\nforceCPU_MP_loaded=50\n", false, 0, 50, 0, 0},
        // Damaged: the counter starts over and every switch reads as 0; the HDR weight
        // switches are never read back.
        {"[General]\nforceCPU_MP_loaded=abc\nforceCPU_MP_calcPixelHDRlinear=1\n", true, 1, 1, 0, 0},
        {"this is not an ini file\n\x01\x02", true, 1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        QFile::remove(MP_KernelSwitchFilePath());
        MP_ResetKernelSwitches();
        // Without this the manager from the previous row, with its start counter, would serve the
        // next one.
        OpenCLManager::releaseInstance();
        if (c.file)
            writeFile(QString::fromLatin1(c.file));

        OpenCLManager *manager = OpenCLManager::instance();
        EXPECT_EQ(manager->readKernelSwitches(), c.read);
        EXPECT_EQ(manager->startCounter(), c.counter);
        EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelSharpen"), c.sharpen);
        EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelHDRlinear"), c.hdrLinear);
        // A refused read must not create the file.
        if (c.fileCounterAfter < 0)
            EXPECT_FALSE(QFileInfo::exists(MP_KernelSwitchFilePath()));
        else
            EXPECT_EQ(fileValue("forceCPU_MP_loaded").toInt(), c.fileCounterAfter);
    }
}

// First start: nothing to read, so the switches are measured and the file written with
// the counter 0 and all fourteen switches; the next nineteen starts read it.
TEST_F(KernelChoiceFileTest, MeasuringWritesCounterAndEverySwitch)
{
    MP_UI_Init("", 2, 1920, 1080);
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, 0.0);
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU, 0.0);
    OpenCLManager *manager = OpenCLManager::instance();
    ASSERT_FALSE(manager->readKernelSwitches());

    testing::internal::CaptureStdout();
    manager->compareKernelSpeeds();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Checking kernel specific execution speeds"), std::string::npos);
    EXPECT_NE(log.find("MP_calcPixelDeNoiseLumHD --> "), std::string::npos) << log;
    EXPECT_EQ(MP_UI_GetLogOutput(), 1);
    EXPECT_EQ(MP_UI_GetCalcForceMode(), MP_CALCMODE_NONE);
    EXPECT_FALSE(manager->holdsDeviceImage());

    // A nonzero value is needed to tell a stored switch from a default one in the checks below.
    MP_SetKernelSwitch("MP_calcPixelColorSpaceConversion", 1); // as if the processor had won
    manager->writeKernelSwitches();
    QSettings file(MP_KernelSwitchFilePath(), QSettings::IniFormat);
    EXPECT_EQ(file.allKeys().size(), 15);
    EXPECT_EQ(file.value(QStringLiteral("forceCPU_MP_loaded")).toInt(), 0);
    EXPECT_EQ(file.value(QStringLiteral("forceCPU_MP_calcPixelColorSpaceConversion")).toInt(), 1);
    EXPECT_EQ(file.value(QStringLiteral("forceCPU_MP_calcPixelHDRsatlig")).toInt(), 0);

    OpenCLManager::releaseInstance();
    // Clears the 1 set above, so finding it again proves it came from the file; the stored counter
    // 0 becomes 1 on this read.
    MP_ResetKernelSwitches();
    EXPECT_TRUE(OpenCLManager::instance()->readKernelSwitches());
    EXPECT_EQ(OpenCLManager::instance()->startCounter(), 1u);
    EXPECT_EQ(MP_GetKernelSwitch("MP_calcPixelColorSpaceConversion"), 1u);
}

} // namespace kernel_choice_file_test
