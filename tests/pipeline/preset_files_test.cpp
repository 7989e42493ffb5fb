/*
 * Checks that operator stacks survive being saved as INI preset files and read back, and what the
 * reader makes of text that is damaged, oversized or at odds with an operator's catalogue. Stacks
 * built in memory go through CPostProcessing's save, load and append and are compared at the
 * precision one save leaves; hand-written text mostly goes straight to PP_ReadPresetFile, whose
 * result carries a status, messages, a header and operators. A refused file leaves the set alone,
 * while an incomplete one still hands over what could be read. The host is global, so the fixture
 * clears it after each test.
 */
#include "pipeline/post_processing.h"
#include "pipeline/preset_files.h"

#include "pipeline_fakes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace preset_files_test {

// Every test file gets a name of its own: QSettings caches parsed files by path.
QString freshPath(const char *stem)
{
    // The count is shared by all stems, so no path comes up twice in one run. It starts again at 1
    // in the next run, and the files stay in the working directory.
    static int counter = 0;
    return QDir::current().absoluteFilePath(QStringLiteral("%1_%2.ini").arg(QLatin1String(stem)).arg(++counter));
}

// Gives back the path of a new file holding this text. The QFile goes out of scope on return,
// which flushes and closes it, so a reader opened afterwards sees the whole text. A fatal ASSERT
// cannot be used here, as the function returns a value.
QString writeFile(const QByteArray &text)
{
    const QString path = freshPath("raw");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Fills the values from index 0 and leaves the rest at what a new SPPParameter holds; the tests
// count on that being zero. The list must not be longer than PP_PARAMETER_VALUES, as the loop does
// not check it.
SPPParameter record(uint32_t kind, std::initializer_list<float> values)
{
    SPPParameter p;
    p.eType = kind;
    int k = 0;
    for (float v : values)
        p.pfValues[k++] = v;
    return p;
}

// What a value comes back as after one save.
float stored(float v)
{
    return PP_DecodePresetValue(PP_EncodePresetValue(v));
}

// Takes the stack as it was before saving and allows for the one loss a save brings by passing
// each expected value through stored(). A failed ASSERT ends only this function, not the test that
// called it.
void expectSameStack(const QVector<SPPOperator> &actual, const QVector<SPPOperator> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const SPPOperator &a = actual[i];
        const SPPOperator &e = expected[i];
        SCOPED_TRACE(e.Kernel.toStdString());
        EXPECT_EQ(a.Kernel, e.Kernel);
        // The id is not compared with the expected operator, whose own id the tests leave unset;
        // after a load it must be the hash of the kernel name.
        EXPECT_EQ(a.uiId, uint32_t(qHash(e.Kernel)));
        EXPECT_EQ(a.eType, e.eType);
        EXPECT_EQ(a.bActive, e.bActive);
        EXPECT_EQ(a.iprecalcSmooth, e.iprecalcSmooth);
        EXPECT_EQ(a.bReadBWPoint, e.bReadBWPoint);
        EXPECT_EQ(a.bCalcBW, e.bCalcBW);
        EXPECT_EQ(a.bCalcGradation, e.bCalcGradation);
        EXPECT_TRUE(a.Name.isEmpty());
        ASSERT_EQ(a.Parameters.size(), e.Parameters.size());
        for (qsizetype j = 0; j < a.Parameters.size(); ++j) {
            EXPECT_EQ(a.Parameters[j].eType, e.Parameters[j].eType) << "record " << j;
            for (int k = 0; k < PP_PARAMETER_VALUES; ++k)
                EXPECT_EQ(a.Parameters[j].pfValues[k], stored(e.Parameters[j].pfValues[k]))
                    << "record " << j << " value " << k;
        }
    }
}

// A stack with every parameter kind, switches in all states and awkward values.
QVector<SPPOperator> everyKindStack()
{
    SPPOperator tone;
    tone.Kernel = QStringLiteral("MP_calcPixelBasicTools");
    tone.Name = QStringLiteral("Helligkeit Kontrast Gamma"); // labels are not stored
    tone.eType = ePP_EXPOSURE;
    tone.iprecalcSmooth = 3;
    tone.bReadBWPoint = true;
    tone.Parameters.append(record(eSLIDER, {0.5f}));
    tone.Parameters.append(record(eSLIDER, {0.353851852f}));
    tone.Parameters.append(record(eSLIDER, {0.0f}));
    tone.Parameters.append(record(ePOS, {0.25f, -0.125f}));
    tone.Parameters.append(record(eSPLINE, {0.0f, 1.0f, 0.2f, 0.8f, 0.4f, 0.6f, 0.6f, 0.4f, 0.8f, 0.2f, 1.0f, 0.0f}));
    // 0.0004 is not zero, yet it falls below a thousandth and is written as 0; the layout check
    // uses it to tell a written 0 from one that is left out.
    tone.Parameters.append(record(eCOLOR, {0.1f, 0.9f, 1.0f, 0.0004f, 0.75f}));
    tone.Parameters.append(record(eLINE, {0.0f, 0.0f, 1.0f, 1.0f}));
    tone.Parameters.append(record(eCOMBO, {38.0f, 100.0f}));
    SPPParameter geometry = record(eGEO, {});
    geometry.pfValues[0] = 1.0f;
    // Index 255, so the stored array must reach its full 256 entries although the 254 values in
    // between are zero.
    geometry.pfValues[8 * 31 + 7] = 4000.5f; // the last value of the last set
    tone.Parameters.append(geometry);

    SPPOperator mask;
    mask.Kernel = QStringLiteral("MP_calcPixelMaskSelect");
    mask.eType = ePP_MASK;
    mask.bActive = false;
    mask.bCalcBW = true;
    mask.bCalcGradation = true;
    mask.Parameters.append(record(eCOMBO, {0.0f, 55.5f}));
    // An all-zero geometry record still has to be here: the reader adds a missing one and reports
    // it, and the round trip expects no messages.
    mask.Parameters.append(record(eGEO, {}));
    return {tone, mask};
}

class PresetFiles : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended a test early, so no later test meets a host whose objects
    // are gone.
    void TearDown() override { PP_SetHost(nullptr); }
};

TEST_F(PresetFiles, StackWithEveryParameterKindRoundTrips)
{
    CPostProcessing original;
    original.SetFilePath(freshPath("every_kind"));
    original.SetName(QStringLiteral("Hafen bei Nacht"));
    original.SetCategory(QStringLiteral("Landschaft"));
    original.SetSearchTag(QStringLiteral("Nacht"));
    original.m_TimeStamp = 4000000000u; // beyond the signed range
    original.Operators() = everyKindStack();
    ASSERT_TRUE(original.SavePreset(false));

    CPostProcessing loaded;
    loaded.SetFilePath(original.GetFilePath());
    QStringList messages;
    ASSERT_TRUE(loaded.LoadPreset(&messages));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(loaded.GetName(), original.GetName());
    EXPECT_EQ(loaded.GetCategory(), original.GetCategory());
    EXPECT_EQ(loaded.GetSearchTag(), QStringLiteral("Nacht"));
    EXPECT_EQ(loaded.GetTranslatedSearchTag(), QStringLiteral("Nacht"));
    EXPECT_EQ(loaded.m_TimeStamp, 4000000000u);
    expectSameStack(loaded.Operators(), original.Operators());

    // Values round down to whole thousandths once and then stay put.
    EXPECT_FLOAT_EQ(loaded.Operators()[0].Parameters[1].pfValues[0], 0.353f);
    EXPECT_EQ(loaded.Operators()[0].Parameters[3].pfValues[1], -0.125f);
    EXPECT_EQ(loaded.Operators()[0].Parameters[5].pfValues[3], 0.0f);
    EXPECT_FLOAT_EQ(loaded.Operators()[0].Parameters[8].pfValues[255], 4000.5f);

    // From the second save on the file stays the same (the first still wrote 0.0004 as a
    // stored 0, which reads back as a plain 0).
    const QString second = freshPath("every_kind_second"), third = freshPath("every_kind_third");
    // SavePresetAs writes to the given path and leaves the set's own path alone, which the last
    // check of this test confirms.
    ASSERT_TRUE(loaded.SavePresetAs(second, false));
    CPostProcessing reloaded;
    reloaded.SetFilePath(second);
    ASSERT_TRUE(reloaded.LoadPreset());
    ASSERT_TRUE(reloaded.SavePresetAs(third, false));
    QFile secondFile(second), thirdFile(third);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly) && thirdFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(secondFile.readAll().toStdString(), thirdFile.readAll().toStdString());
    EXPECT_EQ(loaded.GetFilePath(), original.GetFilePath());
}

// Names and tags as users type them come back as typed, and so does every key after them: the
// writer escapes a trailing backslash as a pair, which was once read as running on into the
// next line, so that "My preset\" came back with the search tag glued to it and no tag.
TEST_F(PresetFiles, AwkwardNamesAndTagsComeBackWithTheKeysAfterThem)
{
    // Each text holds something the INI format or QSettings gives a meaning: a backslash escapes,
    // a comma separates list entries, a semicolon starts a comment, outer blanks are trimmed,
    // quotes enclose a string, and a leading @ marks a typed value. The non-ASCII entry ends in a
    // no-break space, which trimming could also take.
    const QString awkward[] = {
        QStringLiteral("My preset\\"), QStringLiteral("C:\\Presets\\"), QStringLiteral("\\"),
        QStringLiteral(" blanks "),    QStringLiteral("a, b"),          QStringLiteral("say \"x\""),
        QStringLiteral("semi;colon = sign"), QString::fromUtf8("Straße\u00a0"), QStringLiteral("@home"),
    };
    for (const QString &text : awkward) {
        // The awkward text goes into the name and category in one round and into the tag in the
        // other, with plain text in the remaining place, so a value that runs on into its
        // neighbour shows up in a key whose content is simple.
        for (const bool inName : {true, false}) {
            SCOPED_TRACE(text.toStdString() + (inName ? " as name" : " as tag"));
            const QString name = inName ? text : QStringLiteral("Hafen");
            const QString tag = inName ? QStringLiteral("Nacht") : text;
            CPostProcessing original;
            original.SetFilePath(freshPath("awkward"));
            original.SetName(name);
            original.SetCategory(name);
            original.SetSearchTag(tag);
            original.m_TimeStamp = 1700000000u;
            original.Operators() = everyKindStack();
            ASSERT_TRUE(original.SavePreset(false));

            CPostProcessing loaded;
            loaded.SetFilePath(original.GetFilePath());
            QStringList messages;
            ASSERT_TRUE(loaded.LoadPreset(&messages)) << messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(loaded.GetName().toStdString(), name.toStdString());
            EXPECT_EQ(loaded.GetCategory().toStdString(), name.toStdString());
            EXPECT_EQ(loaded.GetSearchTag().toStdString(), tag.toStdString());
            EXPECT_EQ(loaded.m_TimeStamp, 1700000000u);
            expectSameStack(loaded.Operators(), original.Operators());
        }
    }
}

// Opens the saved file with plain QSettings instead of the preset reader, so the names, numbering
// and sparse arrays on disk are fixed apart from what the reader would accept.
TEST_F(PresetFiles, FileLayout)
{
    CPostProcessing set;
    set.SetFilePath(freshPath("layout"));
    set.Operators() = everyKindStack();
    SPPOperator third = set.Operators()[1];
    // A copy of the mask operator with its first record replaced; having no value but zero, its
    // array must be written with size 0 and no entries.
    third.Parameters[0] = record(eSLIDER, {0.0f, 0.0f}); // all zero
    set.Operators().append(third);
    ASSERT_TRUE(set.SavePreset(false));

    QSettings file(set.GetFilePath(), QSettings::IniFormat);
    EXPECT_EQ(file.childGroups(),
              QStringList({QStringLiteral("Operator_000000"), QStringLiteral("Operator_000001"),
                           QStringLiteral("Operator_000002")}));
    for (const char *key : {"VersionMajor", "VersionMinor", "VersionBuild", "VersionFamily"})
        EXPECT_TRUE(file.contains(QLatin1String(key))) << key;
    EXPECT_EQ(file.value(QStringLiteral("VersionMinor")).toInt(), 23);
    EXPECT_EQ(file.value(QStringLiteral("Operator_000000/Kernel")).toString(),
              QStringLiteral("MP_calcPixelBasicTools"));
    EXPECT_EQ(file.value(QStringLiteral("Operator_000000/Parameter_0/pfValues/size")).toInt(), 1);
    // QSettings numbers array entries from 1, so pfValues[0] is entry 1; 0.5 is stored as 500
    // thousandths.
    EXPECT_EQ(file.value(QStringLiteral("Operator_000000/Parameter_0/pfValues/1/uiValue")).toLongLong(), 500);
    // 0.0004 is written as 0; a plain 0 is left out; trailing zeros take no room.
    const QString colour = QStringLiteral("Operator_000000/Parameter_5/pfValues/");
    EXPECT_EQ(file.value(colour + QStringLiteral("size")).toInt(), 5);
    // Entry 4 is pfValues[3], the 0.0004. It is compared as text, since toInt() would give 0 for a
    // missing key as well.
    EXPECT_EQ(file.value(colour + QStringLiteral("4/uiValue")).toString(), QStringLiteral("0"));
    const QString line = QStringLiteral("Operator_000000/Parameter_6/pfValues/");
    // The size counts up to the last non-zero value, not the number of keys: 0, 0, 1, 1 gives size
    // 4 while entry 1 is absent.
    EXPECT_EQ(file.value(line + QStringLiteral("size")).toInt(), 4);
    EXPECT_FALSE(file.contains(line + QStringLiteral("1/uiValue")));
    EXPECT_EQ(file.value(QStringLiteral("Operator_000000/Parameter_8/pfValues/size")).toInt(), 256);
    EXPECT_EQ(file.value(QStringLiteral("Operator_000002/Parameter_0/pfValues/size")).toInt(), 0);
    EXPECT_FALSE(file.contains(QStringLiteral("Operator_000002/Parameter_0/pfValues/1/uiValue")));
}

// A value is stored as whole thousandths, cut towards zero, so -0.0009 gives 0 and not -1. The
// loop over n matters because most thousandths have no exact float: a decoded value that landed
// just under its number would be cut to n - 1 on the next save. Its ASSERT stops at the first
// mismatch instead of going through all 600001 numbers.
TEST_F(PresetFiles, ValueEncoding)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The limits are the lowest signed and the highest unsigned 32-bit number: 1e12 and infinity
    // give 4294967295, minus infinity gives -2147483648. 4294967.0 gives a number ending in 040
    // because 4294967000 is no float; floats of that size lie 256 apart, and 4294967040 is the
    // nearest.
    const struct {
        float value;
        int64_t stored;
    } cases[] = {
        {0.5f, 500},        {0.0004f, 0},         {0.353851852f, 353},       {1.0f, 1000},
        {100.0f, 100000},   {-0.25f, -250},       {-0.0009f, 0},             {nan, 0},
        {inf, 4294967295},  {1e12f, 4294967295},  {-inf, -2147483648LL},     {4294967.0f, 4294967040},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PP_EncodePresetValue(c.value), c.stored) << c.value;

    // Every stored number a parameter can reasonably hold reads back to a value that
    // stores as the same number, so repeated saves never drift.
    for (int64_t n = -300000; n <= 300000; ++n)
        ASSERT_EQ(PP_EncodePresetValue(PP_DecodePresetValue(n)), n);

    // The two key functions must agree, also at 16, where GetParameterKey has no digit left and
    // gives an empty string.
    for (int n = 0; n <= 16; ++n)
        EXPECT_EQ(PP_PresetParameterKey(n), CPostProcessing::GetParameterKey(n)) << n;
}

// A user copy changes what is written, not the set: the file gets the category "user" and the time
// of saving. When the set is already in "user", or no user copy is asked for, its category and
// time stamp 12345 are written as they are.
TEST_F(PresetFiles, UserCopyHeader)
{
    const struct {
        const char *category;
        bool userCopy;
        bool becomesUser;
    } cases[] = {
        {"Landschaft", true, true},
        {"", true, true},
        {"user", true, false},
        {"Landschaft", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.category) + (c.userCopy ? " as user copy" : ""));
        CPostProcessing set;
        set.SetCategory(QLatin1String(c.category));
        set.m_TimeStamp = 12345;
        const QString path = freshPath("user_copy");
        // Taken just before and after the save, as the exact second written cannot be known; the
        // loaded time stamp must lie between them, ends included.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        ASSERT_TRUE(set.SavePresetAs(path, c.userCopy));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        EXPECT_TRUE(set.GetFilePath().isEmpty());
        EXPECT_EQ(set.GetCategory(), QLatin1String(c.category)); // the set itself is unchanged
        EXPECT_EQ(set.m_TimeStamp, 12345u);

        CPostProcessing loaded;
        loaded.SetFilePath(path);
        ASSERT_TRUE(loaded.LoadPreset());
        if (c.becomesUser) {
            EXPECT_EQ(loaded.GetCategory(), QStringLiteral("user"));
            EXPECT_GE(qint64(loaded.m_TimeStamp), before);
            EXPECT_LE(qint64(loaded.m_TimeStamp), after);
        } else {
            EXPECT_EQ(loaded.GetCategory(), QLatin1String(c.category));
            EXPECT_EQ(loaded.m_TimeStamp, 12345u);
        }
    }
}

TEST_F(PresetFiles, SaveEmptiesTheFileFirst)
{
    // The set saved over this file has no operators, so nothing would overwrite group 3 or the
    // unknown key. Left behind, group 3 could be read as an operator of the new preset.
    const QString path = writeFile("Obsolete=1\n[Operator_000003]\nKernel=MP_calcPixelOld\n");
    CPostProcessing set;
    set.SetFilePath(path);
    ASSERT_TRUE(set.SavePreset(false));
    QSettings file(path, QSettings::IniFormat);
    EXPECT_FALSE(file.contains(QStringLiteral("Obsolete")));
    EXPECT_TRUE(file.childGroups().isEmpty());
}

// Only operators come over from the appended file. The set's name, path and append flag must be
// the same afterwards, and a failed read must restore path and flag too.
TEST_F(PresetFiles, AppendKeepsHeaderAndRestoresPathAndFlag)
{
    CPostProcessing source;
    source.SetName(QStringLiteral("B"));
    source.Operators() = everyKindStack();
    const QString path = freshPath("append");
    ASSERT_TRUE(source.SavePresetAs(path, false));

    CPostProcessing combined;
    combined.SetName(QStringLiteral("A"));
    combined.SetFilePath(QStringLiteral("a.ini"));
    combined.Operators().append(everyKindStack()[1]);
    ASSERT_TRUE(combined.AppendPreset(path));
    EXPECT_EQ(combined.GetName(), QStringLiteral("A"));
    EXPECT_EQ(combined.GetFilePath(), QStringLiteral("a.ini"));
    EXPECT_FALSE(combined.m_bAppendFlag);
    ASSERT_EQ(combined.Operators().size(), 3);
    // Appended operators follow the one already there, so index 1 is the first of the file's two.
    EXPECT_EQ(combined.Operators()[1].Kernel, QStringLiteral("MP_calcPixelBasicTools"));

    // A file that cannot be read appends nothing and reports it.
    EXPECT_FALSE(combined.AppendPreset(freshPath("absent")));
    EXPECT_EQ(combined.GetFilePath(), QStringLiteral("a.ini"));
    EXPECT_FALSE(combined.m_bAppendFlag);
    EXPECT_EQ(combined.Operators().size(), 3);
}

// A refusal must come before anything is taken over: the name and both operators stay, and exactly
// one message says why.
TEST_F(PresetFiles, RefusedFileLeavesTheSetAsItWas)
{
    CPostProcessing set;
    set.SetName(QStringLiteral("Bestehend"));
    set.Operators() = everyKindStack();
    set.SetFilePath(freshPath("absent"));
    QStringList messages;
    EXPECT_FALSE(set.LoadPreset(&messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Preset refused"))) << messages[0].toStdString();
    EXPECT_EQ(set.GetName(), QStringLiteral("Bestehend"));
    EXPECT_EQ(set.Operators().size(), 2);
}

TEST_F(PresetFiles, WriterKeepsToSixteenParameterRecords)
{
    CPostProcessing set;
    SPPOperator op;
    op.Kernel = QStringLiteral("MP_calcPixelMany");
    op.eType = ePP_ARTWORK;
    // Record 16 has no key, because the keys end at Parameter_f. Written under an empty name, its
    // eType could land on the operator's own eType key, which is why the operator's kind is
    // checked after loading.
    for (int j = 0; j < 17; ++j)
        op.Parameters.append(record(eSLIDER, {0.001f * float(j + 1)}));
    set.Operators().append(op);
    set.SetFilePath(freshPath("seventeen"));
    // False although the file was written: the save reports that it could not store everything.
    EXPECT_FALSE(set.SavePreset(false));

    // The sixteen that have a group are there and the operator's own keys are intact.
    CPostProcessing loaded;
    loaded.SetFilePath(set.GetFilePath());
    ASSERT_TRUE(loaded.LoadPreset());
    ASSERT_EQ(loaded.Operators().size(), 1);
    EXPECT_EQ(loaded.Operators()[0].eType, ePP_ARTWORK);
    ASSERT_EQ(loaded.Operators()[0].Parameters.size(), 16); // no room for a geometry record
    EXPECT_EQ(loaded.Operators()[0].Parameters[15].pfValues[0], 0.016f);
}

// A dock whose catalogue holds a fixed set of kernels.
struct CatalogueDock : FakeDock {
    std::set<QString> kernels;
    bool hasKernel(const QString &kernel) const override { return kernels.count(kernel) != 0; }
};

TEST_F(PresetFiles, KernelsTheCatalogueLacksAreDropped)
{
    CPostProcessing source;
    source.Operators() = everyKindStack();
    source.SetFilePath(freshPath("catalogue"));
    ASSERT_TRUE(source.SavePreset(false));

    CatalogueDock dock;
    dock.kernels = {QStringLiteral("MP_calcPixelMaskSelect")};
    FakeHost host;
    host.dockAccess = &dock;
    // The host and dock are local objects reached through a pointer, so the host has to be cleared
    // again: the test does so below, and TearDown does when an ASSERT ends it early.
    PP_SetHost(&host);

    CPostProcessing loaded;
    loaded.SetFilePath(source.GetFilePath());
    QStringList messages;
    // False, yet one operator is taken over: an incomplete load keeps what it could read, unlike a
    // refused one, which changes nothing.
    EXPECT_FALSE(loaded.LoadPreset(&messages));
    ASSERT_EQ(loaded.Operators().size(), 1);
    EXPECT_EQ(loaded.Operators()[0].Kernel, QStringLiteral("MP_calcPixelMaskSelect"));
    EXPECT_EQ(messages,
              QStringList(source.GetFilePath() + QStringLiteral(" - Missing Effect: MP_calcPixelBasicTools")));

    // Without a dock there is no catalogue to hold the file against.
    PP_SetHost(nullptr);
    EXPECT_TRUE(loaded.LoadPreset());
    // Two and not three: a second load replaces the operators of the first.
    EXPECT_EQ(loaded.Operators().size(), 2);
}

// ---- Broken files, as users and addons may hand them over

struct BrokenFile {
    const char *name;
    const char *text;
    EPresetReadStatus status;
    std::vector<const char *> kernels; // operators read, in order
    const char *message;               // part of one message; "" when there must be none
};

class BrokenPresetFiles : public ::testing::TestWithParam<BrokenFile> {
};

TEST_P(BrokenPresetFiles, GiveAClearResult)
{
    const BrokenFile &c = GetParam();
    const QString path = writeFile(c.text);
    // Plays the catalogue's part: only MP_calcPixelGone is unknown, so one check serves all cases.
    const PresetKernelCheck known = [](const QString &kernel) { return kernel != QLatin1String("MP_calcPixelGone"); };
    const SPresetReadResult result = PP_ReadPresetFile(path, known);
    const std::string messages = result.Messages.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(int(result.Status), int(c.status)) << messages;
    std::vector<std::string> kernels;
    for (const SPPOperator &op : result.Operators)
        kernels.push_back(op.Kernel.toStdString());
    EXPECT_EQ(kernels, std::vector<std::string>(c.kernels.begin(), c.kernels.end())) << messages;
    for (const SPPOperator &op : result.Operators)
        EXPECT_LE(op.Parameters.size(), PP_PRESET_MAX_PARAMETERS);
    if (*c.message == '\0') {
        // These short texts have no geometry record, so the note about adding one is expected; any
        // other line means the reader complained about text it has to take quietly.
        for (const QString &line : result.Messages)
            EXPECT_TRUE(line.endsWith(QLatin1String("added missing eGEO Param"))) << line.toStdString();
    } else {
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
}

using S = EPresetReadStatus;

// Complete means no operator was dropped, not that nothing was found: a gap between group numbers
// is reported and the operators behind it are still read. An operator goes as a whole, making the
// result Incomplete, when its kernel or a parameter kind is unusable or a parameter number is
// skipped. Operator groups without exactly six digits are ignored, and so is Parameter_g, past the
// last key f. 99999999999 is over the 32-bit limit and counts as unreadable, like abc. The names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPresetFiles,
    ::testing::Values(
        BrokenFile{"Empty", "", S::Refused, {}, "Preset refused: the file holds no preset"},
        BrokenFile{"NotIni", "\x01\x02 binary junk\n", S::Refused, {}, "Preset refused: the file holds no preset"},
        BrokenFile{"HeaderOnly", "DisplayName=Leer\n", S::Complete, {}, ""},
        BrokenFile{"CutInAGroupName", "[Operator_000000]\nKernel=MP_calcPixelA\n[Operator_0000", S::Refused, {},
                   "damaged"},
        // A cut inside a line is lost with that line; what comes before it is read.
        BrokenFile{"CutInAKey", "[Operator_000000]\nKernel=MP_calcPixelA\nParameter_0\\pfVal", S::Complete,
                   {"MP_calcPixelA"}, ""},
        BrokenFile{"GapInNumbering",
                   "[Operator_000000]\nKernel=MP_calcPixelA\n[Operator_000002]\nKernel=MP_calcPixelC\n"
                   "[Operator_000005]\nKernel=MP_calcPixelF\n",
                   S::Complete, {"MP_calcPixelA", "MP_calcPixelC", "MP_calcPixelF"},
                   "Operator_000003 to Operator_000004 missing"},
        BrokenFile{"ForeignGroups",
                   "[Addon]\nx=1\n[Operator_1]\nKernel=MP_calcPixelShort\n[Operator_000000]\nKernel=MP_calcPixelA\n"
                   "[Operator_0000001]\nKernel=MP_calcPixelLong\n",
                   S::Complete, {"MP_calcPixelA"}, ""},
        BrokenFile{"DuplicateGroupLaterKeyWins",
                   "[Operator_000000]\nKernel=MP_calcPixelA\n[Operator_000000]\nKernel=MP_calcPixelB\n", S::Complete,
                   {"MP_calcPixelB"}, ""},
        BrokenFile{"UnknownKernel",
                   "[Operator_000000]\nKernel=MP_calcPixelGone\n[Operator_000001]\nKernel=MP_calcPixelB\n",
                   S::Incomplete, {"MP_calcPixelB"}, "Missing Effect: MP_calcPixelGone"},
        BrokenFile{"NoKernel", "[Operator_000000]\neType=1\n[Operator_000001]\nKernel=MP_calcPixelB\n",
                   S::Incomplete, {"MP_calcPixelB"}, "Operator_000000 skipped: no kernel name"},
        BrokenFile{"KernelAsList", "[Operator_000000]\nKernel=MP_calcPixelA, MP_calcPixelB\n", S::Incomplete, {},
                   "no kernel name"},
        BrokenFile{"UnknownParameterKind",
                   "[Operator_000000]\nKernel=MP_calcPixelA\nParameter_0\\eType=7\n"
                   "[Operator_000001]\nKernel=MP_calcPixelB\n",
                   S::Incomplete, {"MP_calcPixelB"}, "Operator_000000/Parameter_0 skipped: unknown parameter kind"},
        BrokenFile{"ParameterKindNotANumber",
                   "[Operator_000000]\nKernel=MP_calcPixelA\nParameter_0\\eType=slider\n", S::Incomplete, {},
                   "unknown parameter kind"},
        BrokenFile{"NegativeParameterKind", "[Operator_000000]\nKernel=MP_calcPixelA\nParameter_0\\eType=-1\n",
                   S::Incomplete, {}, "unknown parameter kind"},
        BrokenFile{"GapInParameters",
                   "[Operator_000000]\nKernel=MP_calcPixelA\nParameter_0\\eType=0\nParameter_2\\eType=0\n",
                   S::Incomplete, {}, "Operator_000000 skipped: Parameter_1 missing"},
        BrokenFile{"ParameterKeyAfterF",
                   "[Operator_000000]\nKernel=MP_calcPixelA\nParameter_0\\eType=0\nParameter_g\\eType=0\n",
                   S::Complete, {"MP_calcPixelA"}, ""},
        // Qt's own reader would allocate the 2^31 strings this value names.
        BrokenFile{"StoredListWithAHugeCount",
                   "[General]\nDisplayName=x\nTag=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fQStringList\\0"
                   "\\x7f\\xff\\xff\\xf0)\"\n[Operator_000000]\nKernel=MP_calcPixelA\n",
                   S::Refused, {}, "Preset refused: the file is damaged"},
        BrokenFile{"UnreadableValues",
                   "[Operator_000000]\nKernel=MP_calcPixelA\nParameter_0\\eType=1\nParameter_0\\pfValues\\size=2\n"
                   "Parameter_0\\pfValues\\1\\uiValue=abc\nParameter_0\\pfValues\\2\\uiValue=99999999999\n",
                   S::Complete, {"MP_calcPixelA"}, "Operator_000000/Parameter_0: 2 unreadable values taken as 0"}),
    [](const ::testing::TestParamInfo<BrokenFile> &info) { return std::string(info.param.name); });

// Absurd counts and odd values, checked on what the reader took over.
TEST_F(PresetFiles, CountsAndValuesFromTheFileAreBounded)
{
    // Traced by record: 0 has no kind, so its huge size shrinks to one value and 750 is dropped; 1
    // is geometry, where entry 256 is the last and 257 is ignored; 2 and 3 have the sizes -5 and
    // x, both taken as 0, so their 1000 is not read; 4 shows that a stored -1 is an ordinary
    // number, -0.001.
    const QString path = writeFile("TimeStamp=-1\n"
                                   "[Operator_000000]\nKernel=MP_calcPixelA\nbActive=true\niprecalcSmooth=many\n"
                                   "Parameter_0\\pfValues\\size=2147483647\n"
                                   "Parameter_0\\pfValues\\1\\uiValue=250\nParameter_0\\pfValues\\2\\uiValue=750\n"
                                   "Parameter_1\\eType=6\nParameter_1\\pfValues\\size=100000\n"
                                   "Parameter_1\\pfValues\\256\\uiValue=1000\n"
                                   "Parameter_1\\pfValues\\257\\uiValue=2000\n"
                                   "Parameter_2\\eType=3\nParameter_2\\pfValues\\size=-5\n"
                                   "Parameter_2\\pfValues\\1\\uiValue=1000\n"
                                   "Parameter_3\\eType=2\nParameter_3\\pfValues\\size=x\n"
                                   "Parameter_3\\pfValues\\1\\uiValue=1000\n"
                                   "Parameter_4\\eType=0\nParameter_4\\pfValues\\size=1\n"
                                   "Parameter_4\\pfValues\\1\\uiValue=-1\n");
    const SPresetReadResult result = PP_ReadPresetFile(path);
    EXPECT_EQ(result.Header.TimeStamp, 4294967295u);
    ASSERT_EQ(result.Operators.size(), 1);
    const SPPOperator &op = result.Operators[0];
    EXPECT_TRUE(op.bActive);
    EXPECT_EQ(op.iprecalcSmooth, 0);
    // No sixth record is added: the geometry record at index 1 counts, although it is not the
    // last.
    ASSERT_EQ(op.Parameters.size(), 5);
    // A record without a kind is a slider and takes one value only.
    EXPECT_EQ(op.Parameters[0].eType, uint32_t(eSLIDER));
    EXPECT_EQ(op.Parameters[0].pfValues[0], 0.25f);
    EXPECT_EQ(op.Parameters[0].pfValues[1], 0.0f);
    EXPECT_EQ(op.Parameters[1].pfValues[255], 1.0f);
    EXPECT_EQ(op.Parameters[2].pfValues[0], 0.0f);
    EXPECT_EQ(op.Parameters[3].pfValues[0], 0.0f);
    EXPECT_EQ(op.Parameters[4].pfValues[0], -0.001f);
}

// ---- Rows read as the catalogue has them

// The catalogue's rows of "RGB Transformation (autom.)" (brightness, iterations) and of
// the iterative luminance noise reduction (sharpness, quality, iterations, mask curve).
QVector<uint32_t> testCatalogue(const QString &kernel)
{
    // Each list gives the parameter kinds in row order, so the position in it is the parameter
    // number. Both end in eGEO, as the geometry row comes last.
    if (kernel == QLatin1String("MP_calcPixelAutoRGBTransform"))
        return {eSLIDER, eSLIDER, eCOMBO, eGEO};
    if (kernel == QLatin1String("MP_calcPixelDeNoiseLumIterHD"))
        return {eSLIDER, eSLIDER, eSLIDER, eSPLINE, eCOMBO, eGEO};
    return {};
}

// Parameter group j of a hand-written preset's first operator: its kind (-1: no kind key)
// and its stored values as written ("" leaves the key out).
QByteArray storedRecord(int j, int kind, std::vector<const char *> values)
{
    // QSettings writes a group inside a section as a key prefix with a backslash, so this gives
    // lines such as Parameter_1\eType=6.
    const QString key = PP_PresetParameterKey(j) + QLatin1Char('\\');
    QString text;
    if (kind >= 0)
        text += key + QStringLiteral("eType=%1\n").arg(kind);
    // The size counts left-out entries too: {"", "100000"} gives size=2 and only the key for entry
    // 2, which is how a saved record with a leading zero looks.
    text += key + QStringLiteral("pfValues\\size=%1\n").arg(values.size());
    for (size_t k = 0; k < values.size(); ++k)
        if (*values[k] != '\0')
            text += key + QStringLiteral("pfValues\\%1\\uiValue=%2\n").arg(k + 1).arg(QLatin1String(values[k]));
    return text.toLatin1();
}

// A hand-written "RGB Transformation (autom.)" whose iterations row is given.
QByteArray autoRGBRecords(const QByteArray &iterations, const QByteArray &brightness = storedRecord(0, 0, {"500"}))
{
    // Row 2 is a layer effect of code 0 with 100 as its second value, row 3 an empty geometry
    // record. Both match the catalogue, so a message can only come from the rows the case
    // supplies.
    return brightness + iterations + storedRecord(2, 5, {"", "100000"}) + storedRecord(3, 6, {});
}

// One operator's stored rows and what they must turn into. The number of messages is compared as
// well, so a case has to list each one, though a distinctive part of the line is enough.
struct StoredRows {
    const char *name;
    const char *kernel;
    QByteArray records;
    // The leading values of each record read, by record; every later value is 0.
    std::vector<std::pair<uint32_t, std::vector<float>>> expected;
    std::vector<const char *> messages; // in order, after the path
};

// Values a preset can store but no control can set, under the row's own kind or another:
// each row is read as the catalogue's kind and held to its control's range, and the log
// says what was changed.
TEST_F(PresetFiles, RowsAreReadAsTheCatalogueHasThem)
{
    // The ranges behind these values: sliders and curve values are held to 0..1, and the second
    // value of a layer effect ends at 100, so a stored 250000 (250.0) is read as 100.
    const std::vector<float> sliderAtTop{1.0f}, sliderAtBottom{0.0f}, half{0.5f}, layer{0.0f, 100.0f};
    // The kind is settled first and decides how many values count. IterationsStoredAsGeometry1000
    // stores three, but a slider takes one, so 1000000 (1000.0) is held to 1 and the message
    // counts 1, not 3. CurveStoredAsGeometry has fourteen: the last two fall away, and 1.5 and
    // -0.8 become 1 and 0, two values held. In NotANumber the text is unreadable and becomes 0,
    // which is in range, so nothing is reported as held. Rows past the catalogue are dropped
    // whole, so their huge value brings no message of its own.
    const std::vector<StoredRows> cases = {
        {"IterationsStoredAsGeometry100",
         "MP_calcPixelAutoRGBTransform",
         autoRGBRecords(storedRecord(1, 6, {"100000"})),
         {{eSLIDER, half}, {eSLIDER, sliderAtTop}, {eCOMBO, layer}, {eGEO, {}}},
         {"Operator_000000/Parameter_1: stored as kind 6, read as kind 0 as the catalogue gives it",
          "Operator_000000/Parameter_1: 1 values held to the range of the control"}},
        {"IterationsStoredAsGeometry1000",
         "MP_calcPixelAutoRGBTransform",
         autoRGBRecords(storedRecord(1, 6, {"1000000", "7000", "9000"})),
         {{eSLIDER, half}, {eSLIDER, sliderAtTop}, {eCOMBO, layer}, {eGEO, {}}},
         {"stored as kind 6, read as kind 0", "1 values held"}},
        {"IterationsStoredAsGeometryLargest",
         "MP_calcPixelAutoRGBTransform",
         autoRGBRecords(storedRecord(1, 6, {"4294967295"})),
         {{eSLIDER, half}, {eSLIDER, sliderAtTop}, {eCOMBO, layer}, {eGEO, {}}},
         {"stored as kind 6, read as kind 0", "1 values held"}},
        {"HugeSlider",
         "MP_calcPixelAutoRGBTransform",
         autoRGBRecords(storedRecord(1, 0, {"250"}), storedRecord(0, 0, {"4294967295"})),
         {{eSLIDER, sliderAtTop}, {eSLIDER, {0.25f}}, {eCOMBO, layer}, {eGEO, {}}},
         {"Operator_000000/Parameter_0: 1 values held to the range of the control"}},
        {"NegativeSliderWithoutKind",
         "MP_calcPixelAutoRGBTransform",
         autoRGBRecords(storedRecord(1, -1, {"-2147483648"})),
         {{eSLIDER, half}, {eSLIDER, sliderAtBottom}, {eCOMBO, layer}, {eGEO, {}}},
         {"Parameter_1: 1 values held"}},
        {"NotANumber",
         "MP_calcPixelAutoRGBTransform",
         autoRGBRecords(storedRecord(1, 6, {"nan"})),
         {{eSLIDER, half}, {eSLIDER, sliderAtBottom}, {eCOMBO, layer}, {eGEO, {}}},
         {"stored as kind 6, read as kind 0", "Parameter_1: 1 unreadable values taken as 0"}},
        // A layer effect stored as a slider keeps both its values.
        {"LayerEffectStoredAsSlider",
         "MP_calcPixelAutoRGBTransform",
         storedRecord(0, 0, {"500"}) + storedRecord(1, 0, {"500"}) + storedRecord(2, 0, {"38000", "250000"}) +
             storedRecord(3, 6, {}),
         {{eSLIDER, half}, {eSLIDER, half}, {eCOMBO, {38.0f, 100.0f}}, {eGEO, {}}},
         {"Parameter_2: stored as kind 0, read as kind 5", "Parameter_2: 1 values held"}},
        // Rows the operator does not have are left out; the geometry row stays last.
        {"RowsBeyondTheCatalogue",
         "MP_calcPixelAutoRGBTransform",
         autoRGBRecords(storedRecord(1, 0, {"500"})) + storedRecord(4, 0, {"4294967295"}) +
             storedRecord(5, 6, {"1000"}),
         {{eSLIDER, half}, {eSLIDER, half}, {eCOMBO, layer}, {eGEO, {}}},
         {"Operator_000000: Parameter_4 to Parameter_5 left out, the operator has 4 parameters"}},
        // Rows the file lacks come as the catalogue has them, with the zeros a run gave them.
        {"MissingRows",
         "MP_calcPixelAutoRGBTransform",
         storedRecord(0, 0, {"500"}),
         {{eSLIDER, half}, {eSLIDER, sliderAtBottom}, {eCOMBO, {}}, {eGEO, {}}},
         {"Operator_000000/Parameter_1 missing, added with zeros as kind 0",
          "Operator_000000/Parameter_2 missing, added with zeros as kind 5", "added missing eGEO Param"}},
        // A curve stored as geometry keeps its twelve points, each held to 0..1.
        {"CurveStoredAsGeometry",
         "MP_calcPixelDeNoiseLumIterHD",
         storedRecord(0, 0, {"300"}) + storedRecord(1, 0, {"223"}) + storedRecord(2, 6, {"4294967295"}) +
             storedRecord(3, 6,
                          {"0", "1500", "200", "-800", "400", "1000", "600", "1000", "800", "1000", "1000", "1000",
                           "5000", "6000"}) +
             storedRecord(4, 5, {"", "100000"}) + storedRecord(5, 6, {}),
         {{eSLIDER, {0.3f}},
          {eSLIDER, {0.223f}},
          {eSLIDER, sliderAtTop},
          {eSPLINE, {0.0f, 1.0f, 0.2f, 0.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f}},
          {eCOMBO, layer},
          {eGEO, {}}},
         {"Parameter_2: stored as kind 6, read as kind 0", "Parameter_2: 1 values held",
          "Parameter_3: stored as kind 6, read as kind 2", "Parameter_3: 2 values held"}},
    };
    for (const StoredRows &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            writeFile(QByteArray("[Operator_000000]\nKernel=") + c.kernel + "\nbActive=true\n" + c.records);
        // The empty second argument leaves out the kernel check, so only the catalogue's rows are
        // at work.
        const SPresetReadResult result = PP_ReadPresetFile(path, {}, testCatalogue);
        const std::string messages = result.Messages.join(QLatin1Char('\n')).toStdString();
        // Held values and corrected kinds do not make a result Incomplete, as the operator itself
        // is kept.
        EXPECT_EQ(result.Status, EPresetReadStatus::Complete) << messages;
        ASSERT_EQ(result.Operators.size(), 1);
        const SPPOperator &op = result.Operators[0];
        ASSERT_EQ(op.Parameters.size(), qsizetype(c.expected.size())) << messages;
        for (size_t j = 0; j < c.expected.size(); ++j) {
            const SPPParameter &read = op.Parameters[qsizetype(j)];
            EXPECT_EQ(read.eType, c.expected[j].first) << "record " << j;
            const std::vector<float> &values = c.expected[j].second;
            // Runs over all 256 values, so a stored value that has to be dropped, such as the 7000
            // in entry 2, would fail here if it were kept.
            for (int k = 0; k < PP_PARAMETER_VALUES; ++k)
                EXPECT_FLOAT_EQ(read.pfValues[k], k < int(values.size()) ? values[size_t(k)] : 0.0f)
                    << "record " << j << " value " << k;
        }
        // The findings in order, each naming the file.
        size_t at = 0;
        // Each search goes on from the line the last one matched, so findings out of order fail.
        // Extra lines passed over on the way are caught by the count further down.
        for (const char *expected : c.messages) {
            while (at < size_t(result.Messages.size()) &&
                   !result.Messages[qsizetype(at)].contains(QLatin1String(expected)))
                ++at;
            ASSERT_LT(at, size_t(result.Messages.size())) << "no \"" << expected << "\" in order in\n" << messages;
            const QString &line = result.Messages[qsizetype(at)];
            // The geometry note is led by the kernel name, the other findings by the path.
            EXPECT_TRUE(line.startsWith(path + QStringLiteral(" - ")) ||
                        line == QLatin1String(c.kernel) + QStringLiteral(" - added missing eGEO Param"));
        }
        EXPECT_EQ(size_t(result.Messages.size()), c.messages.size()) << messages;

        // Without the catalogue's word the values are taken as stored.
        const SPresetReadResult plain = PP_ReadPresetFile(path);
        EXPECT_TRUE(plain.Messages.filter(QStringLiteral("held")).isEmpty());
        EXPECT_TRUE(plain.Messages.filter(QStringLiteral("read as kind")).isEmpty());
    }
}

TEST_F(PresetFiles, TooManyOperatorsAreCut)
{
    QByteArray text;
    // Both ends are included, so the loop writes groups 0 to 257: 258 in all, 2 over the limit of
    // 256. The padding to six digits is needed for the groups to be recognised.
    for (int i = 0; i <= PP_PRESET_MAX_OPERATORS + 1; ++i)
        text += QStringLiteral("[Operator_%1]\nKernel=MP_calcPixelA\n").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
    const SPresetReadResult result = PP_ReadPresetFile(writeFile(text));
    EXPECT_EQ(result.Status, EPresetReadStatus::Incomplete);
    EXPECT_EQ(result.Operators.size(), PP_PRESET_MAX_OPERATORS);
    EXPECT_TRUE(result.Messages.last().contains(QStringLiteral("2 operators beyond the first 256 skipped")))
        << result.Messages.last().toStdString();
}

TEST_F(PresetFiles, FilesThatCannotBeReadAreRefused)
{
    const QString large = freshPath("large");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(PP_PRESET_MAX_FILE_SIZE + 1)); // sparse: costs no disk
    }
    const QString folder = freshPath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The text is a readable preset, so only the missing permission can be the reason for a
    // refusal.
    const QString locked = writeFile("[Operator_000000]\nKernel=MP_calcPixelA\n");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Tried out rather than assumed: where the file still opens, the locked case is left out
    // below.
    const bool canLock = !QFile(locked).open(QIODevice::ReadOnly); // root reads anyway

    for (const QString &path : {freshPath("absent"), folder, large, locked}) {
        if (path == locked && !canLock)
            continue;
        const SPresetReadResult result = PP_ReadPresetFile(path);
        EXPECT_EQ(result.Status, EPresetReadStatus::Refused) << path.toStdString();
        EXPECT_TRUE(result.Operators.isEmpty());
        ASSERT_EQ(result.Messages.size(), 1);
        EXPECT_TRUE(result.Messages[0].startsWith(path + QStringLiteral(" - Preset refused: ")));
    }
}

TEST_F(PresetFiles, SearchTagKeyIgnoresLetterCaseAndGeometryIsAdded)
{
    // One slider and no geometry record, so the load has exactly one note to give and the operator
    // grows from one record to two.
    const QString path = writeFile("Searchtag=Portrait\n[Operator_000000]\nKernel=MP_calcPixelA\n"
                                   "Parameter_0\\eType=0\nParameter_0\\pfValues\\size=1\n"
                                   "Parameter_0\\pfValues\\1\\uiValue=500\n");
    CPostProcessing set;
    set.SetFilePath(path);
    QStringList messages;
    ASSERT_TRUE(set.LoadPreset(&messages));
    EXPECT_EQ(set.GetSearchTag(), QStringLiteral("Portrait"));
    EXPECT_EQ(messages, QStringList(QStringLiteral("MP_calcPixelA - added missing eGEO Param")));
    ASSERT_EQ(set.Operators()[0].Parameters.size(), 2);
    EXPECT_EQ(set.Operators()[0].Parameters[1].eType, uint32_t(eGEO));

    // Saved again, the geometry record is in the file and no longer needs adding.
    ASSERT_TRUE(set.SavePreset(false));
    // A new set, so nothing held over from the first load can hide a record missing from the file.
    CPostProcessing again;
    again.SetFilePath(path);
    messages.clear();
    ASSERT_TRUE(again.LoadPreset(&messages));
    EXPECT_TRUE(messages.isEmpty());

    // A file without the key clears a tag held before.
    CPostProcessing untagged;
    // The old tag must go when the file has no tag key; the translated tag is then empty but not
    // null, as in a new set.
    untagged.SetSearchTag(QStringLiteral("alt"));
    untagged.SetFilePath(writeFile("DisplayName=Ohne\n"));
    ASSERT_TRUE(untagged.LoadPreset());
    EXPECT_TRUE(untagged.GetSearchTag().isEmpty());
    EXPECT_FALSE(untagged.GetTranslatedSearchTag().isNull());
    EXPECT_TRUE(untagged.GetTranslatedSearchTag().isEmpty());
}

} // namespace preset_files_test
