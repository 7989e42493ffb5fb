// The RAW module's settings record and profile files: only active values are written and
// read (the rest comes from the fallback block), the header check with its reasons, the
// salted hash of a file name, and files that are refused or cannot be replaced staying as
// they were.

#include "raw/raw_module_profile_files.h"

#include "raw/raw_module_content.h"

#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace raw_module_profile_files_test
{

using V = SRawModuleData;

// Gives each test its own temporary folder and a short, known set of active value ids. The two id
// lists are globals that saving and loading consult, so tests may change them freely but have to
// leave the restoring to TearDown.
class RawModuleProfileFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // The copies must be taken before the lists are overwritten below. GoogleTest runs
        // TearDown even after a fatal failure in SetUp, so the folder check comes last, when the
        // copies already hold the real lists.
        m_SavedFloats = g_vecActiveFloatValues;
        m_SavedBools = g_vecActiveBoolValues;
        // Ids 0 to 3 are the four white balance floats, as the expected keys in the first test
        // show; every other float counts as inactive.
        g_vecActiveFloatValues = {0, 1, 2, 3};
        g_vecActiveBoolValues = {V::ePANORAMA_MODE};
        ASSERT_TRUE(m_Folder.isValid());
    }
    void TearDown() override
    {
        g_vecActiveFloatValues = m_SavedFloats;
        g_vecActiveBoolValues = m_SavedBools;
    }
    QString Path(const char *name) const { return m_Folder.filePath(QLatin1String(name)); }
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void WriteBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The QFile destructor flushes and closes at the end of the scope, so the bytes are in
        // place for the reader once the helper returns.
        file.write(bytes);
    }
    // Runs the call with the module's log captured; the log.
    template <typename Call> static std::string Logged(Call call)
    {
        // GoogleTest allows one stdout capture at a time, so calls of this helper must not be
        // nested. An ASSERT that fails inside the lambda leaves only the lambda, and the test goes
        // on.
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    // Removed with its contents when the fixture object goes; each test gets a new one, so file
    // names cannot clash between tests.
    QTemporaryDir m_Folder;
    QList<int> m_SavedFloats;
    QList<int> m_SavedBools;
};

// The block and the fallback hold different numbers, so each value read back tells which of the
// two it came from. 0.25 and 0.75 are exact in binary, which allows comparing with EXPECT_EQ.
TEST_F(RawModuleProfileFiles, OnlyActiveValuesAreStoredAndTheRestIsReadFromTheFallback)
{
    V block;
    block.strName = QStringLiteral("Warm");
    block.strHash = QStringLiteral("abc");
    block.iType = 1;
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        block.SetFloat(id, 0.25f);
    block.SetBool(V::ePANORAMA_MODE, true);
    // Set to true although it is not in the active list: it has to appear in the log as skipped
    // and read back as false.
    block.SetBool(V::eDISTORTION_AUTOFIT, true);
    const QString path = Path("profile.prf");
    const std::string log = Logged([&] { EXPECT_TRUE(CRawModuleProfile::WriteToPath(path, block)); });
    EXPECT_NE(log.find("  SRawModuleData::WriteToSettings() -> Skipping unused value 'eDENOISE_QUALITY'."),
              std::string::npos);
    EXPECT_NE(log.find("Skipping unused value 'eDISTORTION_AUTOFIT'."), std::string::npos);

    // Looks at the file through QSettings itself, so the stored keys are checked without relying
    // on ReadFile.
    const QSettings written(path, QSettings::IniFormat);
    QStringList keys = written.allKeys();
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"Header/iType", "Header/iVersionMajor", "Header/iVersionMinor", "Header/strHash",
                           "Header/strName", "Param/ePANORAMA_MODE", "Param/eWHITEBALANCE_BLUE",
                           "Param/eWHITEBALANCE_GREEN", "Param/eWHITEBALANCE_RED", "Param/eWHITEBALANCE_TEMPERATURE"}));

    V fallback;
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        fallback.SetFloat(id, 0.75f);
    V read;
    ASSERT_TRUE(CRawModuleProfile::ReadFile(path, fallback, &read));
    // Id 3 is the last active one and gives the stored 0.25; id 4 was never written and gives the
    // fallback's 0.75.
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        EXPECT_EQ(read.GetFloat(id), id <= 3 ? 0.25f : 0.75f) << id;
    EXPECT_TRUE(read.GetBool(V::ePANORAMA_MODE));
    EXPECT_FALSE(read.GetBool(V::eDISTORTION_AUTOFIT));
    EXPECT_EQ(read.strName, QStringLiteral("Warm"));
    EXPECT_EQ(read.iType, 1);
    EXPECT_EQ(read.iVersionMajor, 1);
    // The protect fields are no part of the file.
    EXPECT_EQ(read.values.fProtectSoften, 0.05f);

    // Hand-edited values: decimal text is read, out of range is held to 0..1, text that
    // is no number reads 0; a missing active value takes the fallback's.
    WriteBytes(path, "[Param]\neWHITEBALANCE_TEMPERATURE=1.25\neWHITEBALANCE_RED=0.5\neWHITEBALANCE_GREEN=warm\n");
    // The same record is filled again: blue held 0.25 from the first file and must now become
    // 0.75, so nothing of the earlier read may survive.
    ASSERT_TRUE(CRawModuleProfile::ReadFile(path, fallback, &read));
    EXPECT_EQ(read.GetFloat(V::eWHITEBALANCE_TEMPERATURE), 1.0f);
    EXPECT_EQ(read.GetFloat(V::eWHITEBALANCE_RED), 0.5f);
    EXPECT_EQ(read.GetFloat(V::eWHITEBALANCE_GREEN), 0.0f);
    EXPECT_EQ(read.GetFloat(V::eWHITEBALANCE_BLUE), 0.75f);
    // Without a header the version reads as 0 and ReadFile still succeeds; refusing such a record
    // is left to IsValid.
    EXPECT_EQ(read.iVersionMajor, 0);
}

// A save merges into the existing file instead of starting an empty one. The first save stores
// blue 0.5 and EV 0.9; the second, with only blue active, stores 0.25 and must not write the EV of
// 0.1.
TEST_F(RawModuleProfileFiles, AValueInactiveAtASaveKeepsItsEarlierKey)
{
    V block;
    block.SetFloat(V::eWHITEBALANCE_BLUE, 0.5f);
    block.SetFloat(V::eEXPOSE_EV, 0.9f);
    g_vecActiveFloatValues = {V::eWHITEBALANCE_BLUE, V::eEXPOSE_EV};
    const QString path = Path("kept.prf");
    Logged([&] { ASSERT_TRUE(CRawModuleProfile::WriteToPath(path, block)); });
    g_vecActiveFloatValues = {V::eWHITEBALANCE_BLUE};
    block.SetFloat(V::eWHITEBALANCE_BLUE, 0.25f);
    block.SetFloat(V::eEXPOSE_EV, 0.1f);
    Logged([&] { ASSERT_TRUE(CRawModuleProfile::WriteToPath(path, block)); });
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));

    // EV has to be active again before reading, otherwise its value would come from the fallback
    // and the kept key would go unseen.
    g_vecActiveFloatValues = {V::eWHITEBALANCE_BLUE, V::eEXPOSE_EV};
    V read;
    ASSERT_TRUE(CRawModuleProfile::ReadFile(path, V(), &read));
    EXPECT_EQ(read.GetFloat(V::eWHITEBALANCE_BLUE), 0.25f);
    EXPECT_EQ(read.GetFloat(V::eEXPOSE_EV), 0.9f);
}

// Starts from a valid header and spoils one thing per row. The row with the empty hash also
// differs from the expected hash, yet the strName message is wanted, so the check for empty fields
// has to come before the comparison.
TEST_F(RawModuleProfileFiles, TheHeaderCheckNamesTheFirstReasonToRefuse)
{
    const QString hash3 = CRawModuleProfile::CalcHash(CRawModuleProfile::GetUserProfileFileName(3));
    // MD5 of "UserProfile3.prf" followed by the salt.
    EXPECT_EQ(hash3, QStringLiteral("3ed7685dc807aceeef1da20177286b94"));
    const QString hash4 = CRawModuleProfile::CalcHash(QStringLiteral("UserProfile4.prf"));

    struct Case {
        const char *what;
        // Name, hash, type and major go into the record; expectedType and expectedHash are what
        // the caller of IsValid demands for the file's place and name.
        QString name, hash;
        int type, major, expectedType;
        QString expectedHash;
        const char *log; // nullptr: valid
    } cases[] = {
        {"valid", "Warm", hash3, 1, 1, 1, hash3, nullptr},
        {"empty hash", "Warm", "", 1, 1, 1, hash3, "strName isn't valid: Warm"},
        {"empty name", "", hash3, 1, 1, 1, hash3, "strName isn't valid: "},
        {"user file in the camera folder", "Warm", hash3, 1, 1, 0, hash3, "iType isn't valid: 1 - Expected: 0"},
        {"copied to number 4", "Warm", hash3, 1, 1, 1, hash4, "strHash isn't valid: 3ed7685dc807aceeef1da20177286b94"},
        {"upper-case hash", "Warm", hash3.toUpper(), 1, 1, 1, hash3, "strHash isn't valid: 3ED7685DC807"},
        {"no version", "Warm", hash3, 1, 0, 1, hash3, "iVersionMajor isn't valid: 0"},
    };
    for (const Case &c : cases) {
        V block;
        block.strName = c.name;
        block.strHash = c.hash;
        block.iType = c.type;
        block.iVersionMajor = c.major;
        bool valid = false;
        const std::string log = Logged([&] { valid = block.IsValid(c.expectedHash, c.expectedType); });
        EXPECT_EQ(valid, c.log == nullptr) << c.what;
        if (c.log) {
            // rfind with position 0 matches only at the start of the log, so a row may give just
            // the beginning of its message, as the upper-case row does with 12 digits of the hash.
            EXPECT_EQ(log.rfind(c.log, 0), 0u) << c.what << ": " << log;
        }
    }
}

TEST_F(RawModuleProfileFiles, FilesThatCannotBeTakenOrReplacedStayAsTheyWere)
{
    // A stored list that claims far more entries than the file holds.
    const QByteArray damaged = "[Header]\nstrName=@Variant(\\0\\0\\0\\v\\x3\\xff\\xff\\xff)\n";
    const QString damagedPath = Path("damaged.prf");
    WriteBytes(damagedPath, damaged);
    V read;
    // A marker that shows whether a failed read has written anything into the caller's record.
    read.strName = QStringLiteral("untouched");
    QString problem;
    EXPECT_FALSE(CRawModuleProfile::ReadFile(damagedPath, V(), &read, &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(read.strName, QStringLiteral("untouched"));
    V block;
    block.strName = QStringLiteral("new");
    // Saving over an unreadable file has to fail as well, and the byte comparison shows that it
    // was neither replaced nor cut short.
    Logged([&] { EXPECT_FALSE(CRawModuleProfile::WriteToPath(damagedPath, block)); });
    EXPECT_EQ(Bytes(damagedPath), damaged);
}

TEST_F(RawModuleProfileFiles, AProfileThatDoesNotFitOnTheDiskKeepsTheEarlierOne)
{
    qm_test::ScopedSmallDisk disk(Path("disk"), 256 << 10);
    QM_SKIP_UNLESS_MOUNTED(disk);
    const QString path = disk.Folder() + QStringLiteral("/earlier.prf");
    V block;
    block.strName = QStringLiteral("new");
    block.SetFloat(V::eWHITEBALANCE_RED, 0.5f);
    Logged([&] { ASSERT_TRUE(CRawModuleProfile::WriteToPath(path, block)); });
    // Taken after a save that succeeded and before the disk is filled, as this is the state the
    // failed save must preserve.
    const QByteArray earlier = Bytes(path);
    disk.Fill();
    // Red goes from 0.5 to 1.0 so that a save which got through, even partly, would show in the
    // bytes.
    block.SetFloat(V::eWHITEBALANCE_RED, 1.0f);
    QString cause;
    Logged([&] { EXPECT_FALSE(CRawModuleProfile::WriteToPath(path, block, &cause)); });
    EXPECT_EQ(Bytes(path), earlier);
    EXPECT_FALSE(cause.isEmpty());
}

} // namespace raw_module_profile_files_test
