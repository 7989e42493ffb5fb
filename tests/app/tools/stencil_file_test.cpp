// The stencil correction file: what the writer leaves in the file, and what the reader
// makes of files written by the program, by hand, or damaged.

#include "tools/stencil_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <limits>
#include <vector>

namespace stencil_file_test
{

// Runs WriteStencilFile and ReadStencilFile against real files in a temporary folder. One test
// writes generated corrections and reads them back, checking the raw keys through QSettings in
// between. Another feeds hand-written INI text through a table of cases that pair each text with a
// result code and the slot numbers expected back. The last builds its files with QSettings, since
// infinite points and extreme numbers are easier to store as values than as text. The tests share
// no files, as each gets its own fixture object and folder.
class StencilFile : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return QDir(m_Folder.path()).filePath(name); }
    // Puts the bytes down as they are, so a case can hold text that QSettings itself would not
    // produce. The QFile closes when the function returns, so the content is on disk before the
    // caller opens the returned path.
    QString Write(const QString &name, const QByteArray &text) const
    {
        QFile file(Path(name));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return Path(name);
    }
    // Builds corrections that differ from slot to slot, so a mixed-up slot or a swapped source and
    // destination shows. Slot 2, for example, gets radius 0.012, destination (0.12, 1/3), source
    // (2/3, 0.1) and the search flag on. The thirds have no short decimal form, which puts the
    // stored precision to the test.
    static std::vector<SStencilFileSlot> Slots(unsigned count)
    {
        std::vector<SStencilFileSlot> slotList;
        for (unsigned k = 0; k < count; ++k) {
            SStencilFileSlot slot;
            slot.uiSlot = k;
            slot.sStencil.fRadiusRel = 0.01f + 0.001f * float(k);
            slot.sStencil.fPntDstPosRel = QPointF(0.1 + 0.01 * k, 1.0 / 3.0);
            slot.sStencil.fPntSrcPosRel = QPointF(2.0 / 3.0, 0.05 * k);
            slot.sStencil.bFindBestMatch = k % 2 == 0;
            slot.sStencil.fOpacity = 0.5f;
            slotList.push_back(slot);
        }
        return slotList;
    }

    // Removed with its content when the fixture object is destroyed after the test.
    QTemporaryDir m_Folder;
};

TEST_F(StencilFile, WrittenSetsComeBackExactlyAndReplaceAnOlderFileWhole)
{
    const QString path = Path(QStringLiteral("set.sec"));
    ASSERT_TRUE(WriteStencilFile(path, Slots(12)));
    // Twelve corrections come first, then three to the same path: a writer that merged into the
    // existing file would leave slots 3 to 11 behind.
    ASSERT_TRUE(WriteStencilFile(path, Slots(3)));
    {
        QSettings file(path, QSettings::IniFormat);
        // Three head keys plus six keys for each of three corrections make 21; the
        // twelve-correction file would have held 3 + 12 * 6 = 75.
        EXPECT_EQ(file.allKeys().size(), 3 + 3 * 6) << "no key of the older file survives";
        // The point must come back as a QPointF variant; plain text in an INI file would be read
        // as a string.
        EXPECT_EQ(file.value(QStringLiteral("Stencils/Stencil1/fPntDstPosRel")).typeId(), QMetaType::QPointF);
    }
    std::vector<SStencilFileSlot> read;
    ASSERT_EQ(ReadStencilFile(path, &read), EStencilFileRead::Loaded);
    const std::vector<SStencilFileSlot> expected = Slots(3);
    ASSERT_EQ(read.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(read[k].uiSlot, expected[k].uiSlot);
        EXPECT_EQ(read[k].sStencil.fPntDstPosRel, expected[k].sStencil.fPntDstPosRel) << k;
        EXPECT_EQ(read[k].sStencil.fPntSrcPosRel, expected[k].sStencil.fPntSrcPosRel) << k;
        // Floats are compared without tolerance, so the stored form has to carry enough digits to
        // rebuild the same value.
        EXPECT_EQ(read[k].sStencil.fRadiusRel, expected[k].sStencil.fRadiusRel) << k;
        EXPECT_EQ(read[k].sStencil.fOpacity, expected[k].sStencil.fOpacity) << k;
        EXPECT_EQ(read[k].sStencil.bFindBestMatch, expected[k].sStencil.bFindBestMatch) << k;
    }

    // An empty set leaves the three head keys only.
    ASSERT_TRUE(WriteStencilFile(path, {}));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).allKeys().size(), 3);

    // A file that cannot be written leaves nothing behind.
    EXPECT_FALSE(WriteStencilFile(Path(QStringLiteral("missing/set.sec")), Slots(1)));
    // The writer must not create the parent folder on its way to failing.
    EXPECT_FALSE(QDir(Path(QStringLiteral("missing"))).exists());
}

TEST_F(StencilFile, TheReaderTakesWhatTheFileHoldsAndNothingElse)
{
    // Ends inside the [Stencils] section, so each case only appends keys to it. A backslash in a
    // key separates groups in QSettings' INI format: Stencil300\m_bInUse is read as
    // Stencils/Stencil300/m_bInUse. Minor version 7 does not keep a file from loading.
    const QByteArray head = "[General]\nVersionMajor=1\nVersionMinor=7\n[Stencils]\n";
    // The count decides only whether the file is read at all: 1 to 500 passes, anything else means
    // no corrections. It does not limit the slot numbers, so slot 300 loads under a count of 200,
    // while slot 500 lies past the last slot, 499, and is passed over without an error.
    const struct {
        const char *name;
        QByteArray text;
        EStencilFileRead expected;
        std::vector<unsigned> slotList;
    } cases[] = {
        {"any count reads every slot",
         head + "eMAX_STENCILS=200\nStencil300\\m_bInUse=true\n",
         EStencilFileRead::Loaded,
         {300}},
        {"a slot not in use is skipped",
         head + "eMAX_STENCILS=500\nStencil5\\m_bInUse=false\nStencil6\\m_bInUse=true\n",
         EStencilFileRead::Loaded,
         {6}},
        {"never more than 500 slotList",
         head + "eMAX_STENCILS=500\nStencil500\\m_bInUse=true\n",
         EStencilFileRead::Loaded,
         {}},
        {"newer major version",
         "[General]\nVersionMajor=2\n[Stencils]\neMAX_STENCILS=500\n",
         EStencilFileRead::NotForUs,
         {}},
        {"no version", "[Stencils]\neMAX_STENCILS=500\nStencil0\\m_bInUse=true\n", EStencilFileRead::NotForUs, {}},
        {"count 0", head + "eMAX_STENCILS=0\nStencil0\\m_bInUse=true\n", EStencilFileRead::NoCorrections, {}},
        {"count missing", head + "Stencil0\\m_bInUse=true\n", EStencilFileRead::NoCorrections, {}},
        {"count negative", head + "eMAX_STENCILS=-3\n", EStencilFileRead::NoCorrections, {}},
        {"count above 500", head + "eMAX_STENCILS=501\n", EStencilFileRead::NoCorrections, {}},
        {"a radius that is no number",
         head + "eMAX_STENCILS=500\nStencil0\\m_bInUse=true\nStencil0\\fRadiusRel=wide\n",
         EStencilFileRead::Damaged,
         {}},
        {"a point that is text",
         head + "eMAX_STENCILS=500\nStencil0\\m_bInUse=true\nStencil0\\fPntDstPosRel=0.5\n",
         EStencilFileRead::Damaged,
         {}},
        {"a flag that is no flag",
         head + "eMAX_STENCILS=500\nStencil0\\m_bInUse=perhaps\n",
         EStencilFileRead::Damaged,
         {}},
        // A serialised string claiming four gigabytes: refused before anything is allocated.
        {"an unexpected serialised value",
         head + "eMAX_STENCILS=500\nStencil0\\m_bInUse=true\nStencil0\\fOpacity=@Variant("
                "\\0\\0\\0\\n\\xff\\xff\\xff\\xf0)\n",
         EStencilFileRead::Damaged,
         {}},
        {"a radius that is not a number",
         head + "eMAX_STENCILS=500\nStencil0\\m_bInUse=true\nStencil0\\fRadiusRel=nan\n",
         EStencilFileRead::Damaged,
         {}},
        {"an infinite radius",
         head + "eMAX_STENCILS=500\nStencil0\\m_bInUse=true\nStencil0\\fRadiusRel=inf\n",
         EStencilFileRead::Damaged,
         {}},
        {"an opacity of minus infinity",
         head + "eMAX_STENCILS=500\nStencil3\\m_bInUse=true\nStencil3\\fOpacity=-inf\n",
         EStencilFileRead::Damaged,
         {}},
        {"a point cut short",
         head + "eMAX_STENCILS=500\nStencil0\\m_bInUse=true\nStencil0\\fPntSrcPosRel=@Variant(\\0\\0\\0\\x1a\\0\\0)\n",
         EStencilFileRead::Damaged,
         {}},
    };
    int index = 0;
    for (const auto &c : cases) {
        const QString path = Write(QStringLiteral("case%1.sec").arg(index++), c.text);
        // Starts with one entry, so the cases that expect no slots also prove that the reader
        // empties the list, even when it refuses the file.
        std::vector<SStencilFileSlot> read(1);
        EXPECT_EQ(ReadStencilFile(path, &read), c.expected) << c.name;
        std::vector<unsigned> slotList;
        for (const SStencilFileSlot &slot : read)
            slotList.push_back(slot.uiSlot);
        EXPECT_EQ(slotList, c.slotList) << c.name;
    }

    // A correction without its keys takes the defaults.
    std::vector<SStencilFileSlot> read;
    // Only the in-use flag is given; a missing key is no damage, unlike a key with an unusable
    // value.
    ASSERT_EQ(
        ReadStencilFile(Write(QStringLiteral("bare.sec"), head + "eMAX_STENCILS=1\nStencil0\\m_bInUse=true\n"), &read),
        EStencilFileRead::Loaded);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FLOAT_EQ(read[0].sStencil.fRadiusRel, 0.025f);
    EXPECT_EQ(read[0].sStencil.fPntSrcPosRel, QPointF(0.5, 0.5));
    EXPECT_TRUE(read[0].sStencil.bFindBestMatch);
    // A file that is not there has its own result, apart from NotForUs for one that opens but has
    // no usable version.
    EXPECT_EQ(ReadStencilFile(Path(QStringLiteral("absent.sec")), &read), EStencilFileRead::Unreadable);
}

// Values another program wrote: a point at infinity damages the file, while a finite
// radius or opacity outside what the painter gives a correction is held to it.
TEST_F(StencilFile, PointsMustBeFiniteAndRadiiAndOpacitiesAreHeldToTheirRanges)
{
    const QString infinite = Path(QStringLiteral("infinite.sec"));
    const QString wide = Path(QStringLiteral("wide.sec"));
    // Both files get the same sound base with slots 0 and 1 in use. Each QSettings lives in its
    // own scope because its destructor writes pending changes to disk, where the reader looks for
    // them.
    for (const QString &path : {infinite, wide}) {
        QSettings file(path, QSettings::IniFormat);
        // A key without a group lands in the [General] section, where the hand-written files above
        // have it too.
        file.setValue(QStringLiteral("VersionMajor"), 1);
        file.setValue(QStringLiteral("Stencils/eMAX_STENCILS"), 500);
        file.setValue(QStringLiteral("Stencils/Stencil0/m_bInUse"), true);
        file.setValue(QStringLiteral("Stencils/Stencil1/m_bInUse"), true);
    }
    {
        QSettings file(infinite, QSettings::IniFormat);
        // The bad point sits in slot 1, behind a good slot 0, so the test shows that one damaged
        // correction refuses the whole file.
        file.setValue(QStringLiteral("Stencils/Stencil1/fPntSrcPosRel"),
                      QPointF(std::numeric_limits<double>::infinity(), 0.5));
    }
    {
        QSettings file(wide, QSettings::IniFormat);
        // Far out of range but still finite as a float, whose limit is about 3.4e38, so it is held
        // to the maximum instead of counting as infinite.
        file.setValue(QStringLiteral("Stencils/Stencil0/fRadiusRel"), 1e30);
        file.setValue(QStringLiteral("Stencils/Stencil0/fOpacity"), -0.5);
        file.setValue(QStringLiteral("Stencils/Stencil1/fRadiusRel"), -1e30);
        file.setValue(QStringLiteral("Stencils/Stencil1/fOpacity"), 7);
    }
    std::vector<SStencilFileSlot> read;
    QString problem;
    EXPECT_EQ(ReadStencilFile(infinite, &read, &problem), EStencilFileRead::Damaged);
    // The optional third argument receives the full key of the value that was refused.
    EXPECT_EQ(problem, QStringLiteral("Stencils/Stencil1/fPntSrcPosRel"));
    // Slot 0 was readable, yet no partial set is handed out.
    EXPECT_TRUE(read.empty());

    ASSERT_EQ(ReadStencilFile(wide, &read), EStencilFileRead::Loaded);
    ASSERT_EQ(read.size(), 2u);
    // Each value goes to the nearer end of its range: 1e30 to the largest radius and -1e30 to the
    // smallest, opacity -0.5 to 0 and 7 to 1.
    EXPECT_EQ(read[0].sStencil.fRadiusRel, kStencilMaxRadius);
    EXPECT_EQ(read[0].sStencil.fOpacity, 0.0f);
    EXPECT_EQ(read[1].sStencil.fRadiusRel, kStencilMinRadius);
    EXPECT_EQ(read[1].sStencil.fOpacity, 1.0f);
}

} // namespace stencil_file_test
