// The colour module's layer-set file: saved and loaded through the list's buttons and file
// dialogs, its count of layers held to ten, other versions ignored, and damaged files
// refused with a message while the list stays as it was.

#include "color_list_fixture.h"

#include "colormodule/color_layer_set_file.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace color_layer_set_file_test
{

using qm_test::ColorListFixture;

// Saves and loads whole layer sets the way a user does, with a click on a list button and scripted
// answers to the dialogs that follow, and also calls the file reader directly. ClickList returns
// the texts of the message boxes it answered, which is how the tests tell a question, a refusal
// and silence apart. Files are either written by the code under test or laid down as raw text, in
// a temporary folder that belongs to the running test.
class ColorModuleLayerSetFile : public ColorListFixture
{
protected:
    // Clicks a list button; file dialogs get `fileName` in the test folder, questions the
    // answer. The texts of the message boxes that came.
    QStringList ClickList(QPushButton *button, const QString &fileName, const QString &answer = QStringLiteral("Ja"))
    {
        QStringList messages;
        {
            const qm_test::FileDialogOverwriteYes overwrite;
            const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                // A box opened by the file dialog itself, such as its overwrite question, is not
                // the module's and must not end up among the returned messages.
                if (qobject_cast<QFileDialog *>(modal->parent()))
                    return;
                qm_test::AnswerFileDialogOrMessageBox(modal, m_Folder.path(), fileName, answer, &messages);
            });
            // The handlers above have to be in place before the click: modal dialogs hold it until
            // they are closed, so the list of messages is complete when it returns.
            QTest::mouseClick(button, Qt::LeftButton);
        }
        return messages;
    }

    // ASSERT_TRUE may only be used in a function returning void, and on failure it leaves this
    // helper but not the calling test.
    void WriteFile(const QString &name, const QByteArray &contents)
    {
        QFile file(m_Folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when the QFile goes out of scope, before a caller loads
        // it.
        file.write(contents);
    }

    QTemporaryDir m_Folder;
};

TEST_F(ColorModuleLayerSetFile, RoundTripKeepsEveryLayerAndOldGroupsStay)
{
    // An older set of five layers under the same name.
    {
        // Five groups, Layer0 to Layer4, so that saving two layers over them leaves three that the
        // save does not touch.
        std::vector<SColorLayerData> five(5);
        QSettings old(m_Folder.filePath(QStringLiteral("set.cml")), QSettings::IniFormat);
        old.setValue(QStringLiteral("VersionMajor"), 1);
        ColorModule::WriteColorLayerSet(old, five);
    }
    AddLayers(2);
    Data(0).SetSrcColor(QColor(0, 0, 255), QPointF(0.25, 0.5));
    Data(0).m_bActive = true;
    Data(0).m_fDstSatContrast = 0.75f;
    Data(1).m_bInverted = true;
    Data(1).m_fSrcSoftness = 0.125f;
    // A copy taken before the save, since loading later replaces the records in the list.
    const std::vector<SColorLayerData> saved = m_pList->GetLayerData();
    EXPECT_TRUE(ClickList(m_pList->SaveButton(), QStringLiteral("set.cml")).isEmpty());

    {
        QSettings file(m_Folder.filePath(QStringLiteral("set.cml")), QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("Layer")).toInt(), 2);
        EXPECT_EQ(file.value(QStringLiteral("VersionMinor")).toInt(), 0);
        EXPECT_TRUE(file.childGroups().contains(QStringLiteral("Layer4"))) << "groups beyond the count stay";
    }

    // A third layer makes the load shrink the list from three to two, so leftovers would show in
    // the count.
    AddLayers(1);
    EXPECT_EQ(ClickList(m_pList->LoadButton(), QStringLiteral("set.cml")),
              QStringList{QStringLiteral("Sollen bestehende Layer wirklich überschrieben werden?")});
    ASSERT_EQ(m_pList->LayerCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Data(i).ColorsEqual(saved[size_t(i)])) << i;
        EXPECT_EQ(Data(i).m_bActive, saved[size_t(i)].m_bActive) << i;
        EXPECT_EQ(Data(i).m_pntSrcImagePosRel, saved[size_t(i)].m_pntSrcImagePosRel) << i;
    }
    EXPECT_EQ(m_pList->OpenLayerIndex(), -1) << "no layer opened";
    EXPECT_EQ(m_Flags.back(), 35u);
}

TEST_F(ColorModuleLayerSetFile, CountsVersionsAndDamagedFiles)
{
    // Only Layer3 has a group; the other layers must still be created from the count, which is cut
    // from 12 to 10.
    WriteFile(QStringLiteral("twelve.cml"), "[General]\nVersionMajor=1\nLayer=12\n[Layer3]\nm_bInverted=true\n");
    ClickList(m_pList->LoadButton(), QStringLiteral("twelve.cml"));
    ASSERT_EQ(m_pList->LayerCount(), 10);
    EXPECT_TRUE(Data(3).m_bInverted);
    EXPECT_TRUE(Data(4).ColorsEqual(SColorLayerData())) << "a missing group is a new record";
    // A marker that differs from the default of 0.5: a refused file that replaced the layers
    // anyway would reset it.
    Data(0).m_fSrcSoftness = 0.25f;

    // Every refused file leaves the ten layers as they were; only damage says so.
    const struct {
        const char *contents;
        bool message;
    } cases[] = {
        {"[General]\nVersionMajor=2\nLayer=1\n", false},
        {"[General]\nLayer=1\n", false},
        {"[General]\nVersionMajor=1\nLayer=many\n", true},
        {"[General]\nVersionMajor=1\nLayer=-3\n", true},
        {"[General]\nVersionMajor=1\nLayer=1\n[Layer0]\nm_fSrcHue=reddish\n", true},
        {"[General]\nVersionMajor=1\nLayer=1\n[Layer0]\nm_pntSrcImagePosRel=1\n", true},
        {"[General]\nVersionMajor=1\nLayer=1\n[Layer0]\nm_fSrcHue=@Variant("
         "\\0\\0\\0\\x7f\\0\\0\\0\\x5QList\\xff\\xff\\xff\\xff)\n",
         true},
    };
    int index = 0;
    for (const auto &c : cases) {
        // Each case gets its own file, since QSettings can keep the contents of a file it has
        // already opened in memory.
        const QString name = QStringLiteral("case%1.cml").arg(index++);
        // The doubled backslashes put INI escape sequences into the file as text; real zero bytes
        // would end the string early here.
        WriteFile(name, c.contents);
        const QStringList messages = ClickList(m_pList->LoadButton(), name);
        // The list holds ten layers, so the overwrite question comes in all cases, even for a file
        // that is then ignored.
        EXPECT_EQ(messages.size(), c.message ? 2 : 1) << c.contents; // the question, then the refusal
        EXPECT_EQ(m_pList->LayerCount(), 10) << c.contents;
        EXPECT_FLOAT_EQ(Data(0).m_fSrcSoftness, 0.25f) << c.contents;
    }
}

TEST(ColorModuleLayerSetReader, HoldsValuesToTheirRangesAndTheRecordToItsRules)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ranges.cml"));
    // Layer 0 out of range; layer 1 edited by hand: a hue centre outside its range 0.2..0.3
    // and the saturation limits the wrong way round; layer 2 as the program wrote it.
    SColorLayerData written;
    // Its hue range runs from 0.93 through red to 0.03 with the centre at 0.98, so a repair that
    // compared the numbers without wrapping would wrongly move the centre.
    written.SetSrcRange(0.98f, 0.4f, 0.7f, -0.05f, 0.05f, -0.2f, 0.2f);
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("VersionMajor"), 1);
        file.setValue(QStringLiteral("Layer"), 3);
        file.setValue(QStringLiteral("Layer0/m_fSrcSatMin"), 0);
        file.setValue(QStringLiteral("Layer0/m_fDstVal"), 7);
        file.setValue(QStringLiteral("Layer0/m_fSrcHue"), QStringLiteral("nan"));
        file.setValue(QStringLiteral("Layer1/m_fSrcHueMin"), 0.2);
        file.setValue(QStringLiteral("Layer1/m_fSrcHueMax"), 0.3);
        file.setValue(QStringLiteral("Layer1/m_fSrcHue"), 0.9);
        file.setValue(QStringLiteral("Layer1/m_fSrcSatMin"), 0.9);
        file.setValue(QStringLiteral("Layer1/m_fSrcSatMax"), 0.3);
        file.setValue(QStringLiteral("Layer1/m_fSrcSat"), 0.1);
        file.beginGroup(QStringLiteral("Layer2"));
        written.Save(file);
        file.endGroup();
    }
    std::vector<SColorLayerData> layers;
    // The size and the result are asserted, not expected, because the checks below index into the
    // vector.
    ASSERT_EQ(ColorModule::ReadColorLayerSetFile(path, layers), ColorModule::EColorLayerSetRead::eLoaded);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_FLOAT_EQ(layers[0].m_fSrcSatMin, 0.1f);
    EXPECT_FLOAT_EQ(layers[0].m_fDstVal, 1.0f);
    EXPECT_FLOAT_EQ(layers[0].m_fSrcHue, 0.0f) << "the centre of the red range 0.95..0.05";

    // 0.9 lies outside 0.2 to 0.3, so the centre becomes the middle of the range, 0.25.
    EXPECT_FLOAT_EQ(layers[1].m_fSrcHue, 0.25f);
    EXPECT_FLOAT_EQ(layers[1].m_fSrcSatMin, 0.3f);
    EXPECT_FLOAT_EQ(layers[1].m_fSrcSatMax, 0.9f);
    // Once the limits are swapped to 0.3 and 0.9, the stored centre 0.1 is outside them and moves
    // to the middle, 0.6.
    EXPECT_FLOAT_EQ(layers[1].m_fSrcSat, 0.6f);

    EXPECT_TRUE(layers[2].ColorsEqual(written));
}

} // namespace color_layer_set_file_test
