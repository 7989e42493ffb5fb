// The selective painter's project data in the real main window: masks, composite images
// and records saved with a project come back byte for byte in a new window with the same
// result; damaged or incomplete painter data is refused with the painter left as it was;
// a save that cannot write keeps the earlier painter folder and says so. A showing of the
// window tells a change of what the project keeps from a look.

#include "painter_window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"

#include "foundation/project_participants.h"
#include "pipeline/guarded_ini.h"
#include "selectivepainter/buffer_files.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/project_data.h"
#include "selectivepainter/selective_painter.h"
#include "support/quietly.h"
#include "support/window_input.h"

#include <QDataStream>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>
#include <vector>

namespace project_data_test
{

// Hands the call's result back, so a call can be silenced inside an ASSERT_TRUE.
template <typename Call> auto Quiet(Call call)
{
    return qm_test::Quietly(call);
}

using qm_test::FileBytes;

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    // Truncating matters when shorter bytes replace a longer file, since otherwise the old tail
    // would remain. A failed ASSERT leaves this helper only; the calling test goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

using qm_test::FolderSnapshot;

// Everything of the painter a project keeps, as one byte string: sizes, the records of
// every enabled slot and composite image, their pixels, the sub-type lists.
QByteArray PainterState(CSelectivePainter &painter)
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    CSePa_MaskContainer &masks = painter.GetMaskContainer();
    CSePa_ImageContainer &images = painter.GetImageContainer();
    out << masks.IsCreated() << masks.Size() << images.IsCreated() << images.Size();
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
        for (int key : CSePa_MaskDescription::sGetSubTypes(type)) {
            // The sub-type list yields keys, while the container's accessors take an index, so
            // each key is translated first.
            const int index = CSePa_MaskDescription::sGetSubTypeIndex(type, key);
            TSePa_MaskBuffer *mask = masks.GetMaskAt(type, index);
            const SSePa_TypeParam *record = masks.GetTypeParamAt(type, index);
            const SSePa_MaskBufferParam &buffer = *mask->GetParam();
            // The records go in for unoccupied slots too. A changed texture quality in a slot
            // without any painting therefore still makes two states differ.
            out << type << index << buffer.bOccupied << buffer.bActive << buffer.fIntensityRel << buffer.iLayerFX
                << record->bSTD_SmartMode << record->iTXT_TextureQuality << record->fTXT_ScaleRel
                << record->ColCOLORIZE_DstColor << record->strCOM_ImagePath;
            // Pixels count only while the slot is occupied. The elements are 16 bit wide, hence
            // two bytes for each.
            if (buffer.bOccupied && mask->HasData())
                out << QByteArray(reinterpret_cast<const char *>(mask->GetDataAccess()), mask->ElementCount() * 2);
        }
    if (images.IsCreated())
        for (int slot = 0; slot < CSePa_ImageContainer::kCompositeImages; ++slot) {
            TSePa_ImageBuffer &image = images.GetImage(slot);
            // The flag is written even for an empty slot, so a picture that appears or vanishes
            // changes the state although no pixels follow.
            out << slot << image.GetParam()->bOccupied;
            if (image.GetParam()->bOccupied && image.HasData())
                out << QByteArray(reinterpret_cast<const char *>(image.GetDataAccess()), image.ElementCount() * 2);
        }
    QSettings lists(QStringLiteral("painter_state_lists.ini"), QSettings::IniFormat);
    // The file name is the same on each call, so keys left by an earlier call would otherwise be
    // mixed into this state.
    lists.clear();
    painter.GetSubTypeLists().SaveData(lists);
    for (const QString &key : lists.allKeys())
        out << key << lists.value(key).toString() << lists.value(key).toStringList();
    return state;
}

// Adds two ways to fill the painter of the open picture, both of which need OpenImage() first.
// PaintInWindow() goes through the dock and the real dialog, so the window's own settings come
// into being as well; FillPainter() works on the containers directly between Init() and DeInit(),
// for tests that care only about what is saved and loaded.
class SelectivePainterProject : public qm_test::PainterWindowFixture
{
protected:
    // Opens the painter from the dock; inside, the standard mask is inverted through the
    // mask panel, then `more` runs on the open painter before it is accepted.
    void PaintInWindow(const std::function<void(CSelectivePainter &)> &more)
    {
        // A failed ASSERT inside the handler returns from the handler only. The flag then stays
        // false, and the check after the click stops this helper as well.
        bool ran = false;
        // The handler has to be in place before the click, because the dialog opens and closes
        // again within that click.
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *panel = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
            ASSERT_NE(panel, nullptr);
            // Invert works on an active mask only.
            auto *activate = panel->findChild<QPushButton *>(QStringLiteral("SP_MaskActivate"));
            ASSERT_NE(activate, nullptr);
            // The button is a toggle, so clicking it while it is checked would switch the mask off
            // again.
            if (!activate->isChecked())
                QTest::mouseClick(activate, Qt::LeftButton);
            QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("SP_MaskInvert")), Qt::LeftButton);
            more(*g_pSelectivePainter);
            ran = true;
            static_cast<QDialog *>(modal)->accept();
        });
        Quiet([&] {
            QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                              Qt::LeftButton);
        });
        ASSERT_TRUE(ran);
    }

    // Masks of the shown image with a painted standard mask, a texture mask's records and
    // a composite image, made without the window.
    void FillPainter(CSelectivePainter &painter)
    {
        ASSERT_TRUE(Quiet([&] { return painter.Init(-1); }));
        CSePa_MaskContainer &masks = painter.GetMaskContainer();
        Quiet([&] {
            // InvertSelectedMask() acts on the current selection, so the standard mask has to be
            // selected first.
            masks.OnSelectMask(CSePa_MaskDescription(0, 0));
            masks.InvertSelectedMask();
        });
        // The container counts mask types from 0, so 2 is the texture type, stored under
        // Type_Texture. Slot 3 gets changed records but no pixels, which makes it the case of a
        // slot that lives in the ini file alone.
        masks.GetTypeParamAt(2, 3)->iTXT_TextureQuality = 3;
        masks.GetMaskAt(2, 3)->GetParam()->fIntensityRel = 0.25f;
        TSePa_ImageBuffer &image = painter.GetImageContainer().GetImage(1);
        quint16 *pixels = image.GetDataAccess();
        for (qsizetype i = 0; i < image.ElementCount(); ++i)
            pixels[i] = quint16(i * 7);
        // Writing pixels does not mark the slot as used. Without the flag, PainterState() would
        // pass over the pixels.
        image.GetParam()->bOccupied = true;
        // The masks and images outlive DeInit(); the tests save and compare them afterwards.
        Quiet([&] { painter.DeInit(); });
    }

    QString DataFolder(const char *name) const { return m_Folder.filePath(QLatin1String(name)); }
};

TEST_F(SelectivePainterProject, MasksImagesAndRecordsComeBackInANewWindowWithTheSameResult)
{
    OpenImage(96, 64);
    PaintInWindow([](CSelectivePainter &painter) {
        CSePa_MaskContainer &masks = painter.GetMaskContainer();
        // Half intensity is a value that has to survive the project for the new window to reach
        // the same result.
        masks.GetMaskParam(CSePa_MaskDescription(0, 0)).fIntensityRel = 0.5f;
        masks.GetTypeParamAt(2, 5)->iTXT_TextureQuality = 2;
        masks.GetTypeParamAt(5, 1)->ColCOLORIZE_DstColor = QColor(10, 200, 30);
        TSePa_ImageBuffer &image = painter.GetImageContainer().GetImage(2);
        quint16 *pixels = image.GetDataAccess();
        ASSERT_NE(pixels, nullptr);
        // Neighbouring values differ, so shifted or cut data shows up. The product wraps at 16
        // bits: i = 500 gives 65500, i = 501 gives 65631 - 65536 = 95. As 131 is odd, a value
        // repeats only after 65536 elements.
        for (qsizetype i = 0; i < image.ElementCount(); ++i)
            pixels[i] = quint16(i * 131);
        image.GetParam()->bOccupied = true;
    });
    CSelectivePainter &painter = *m_Window->SelectivePainter();
    ASSERT_TRUE(painter.GetMaskContainer().GetMaskParam(CSePa_MaskDescription(0, 0)).bOccupied);
    const QByteArray saved = PainterState(painter);
    int width = 0, height = 0;
    const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
    ASSERT_NE(result, nullptr);
    // A copy, because the window that delivered the result is destroyed before the comparison.
    // Each pixel has three 16-bit values, so a 96 x 64 result would hold 18432 of them.
    const std::vector<uint16_t> before(result, result + size_t(width) * height * 3);

    const QString project = m_Folder.filePath(QStringLiteral("trip.quillmereProject"));
    ASSERT_TRUE(Quiet([&] { return m_Window->SaveRecoveryProject(project); }));
    // The data folder lies beside the project file and shares its base name.
    const QString folder = DataFolder("trip.quillmeredata/SelectivePainter");
    for (const char *file : {"SelectivePainter.ini", "StandardMask00.dat", "CompositeImage02.dat"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(file))) << file;
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/TextureMask05.dat"))) << "not occupied";
    // Looks for sibling folders named SelectivePainter with some extension; the finished folder
    // has none and does not match.
    EXPECT_EQ(QDir(DataFolder("trip.quillmeredata")).entryList({QStringLiteral("SelectivePainter.*")}, QDir::Dirs),
              QStringList())
        << "nothing left of the swap";
    {
        const QSettings ini(folder + QStringLiteral("/SelectivePainter.ini"), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("VersionMajor")).toInt(), 2);
        EXPECT_EQ(ini.value(QStringLiteral("VersionMinor")).toInt(), 1);
        EXPECT_EQ(ini.value(QStringLiteral("MaskResolution")).toSize(), painter.GetMaskContainer().Size());
        // Texture slot 5 has no mask file, as checked above, but its type record is saved all the
        // same.
        EXPECT_EQ(ini.value(QStringLiteral("Type_Texture_05/iTXT_TextureQuality")).toInt(), 2);
        EXPECT_TRUE(ini.value(QStringLiteral("Image_Composite_02/bOccupied")).toBool());
        EXPECT_TRUE(ini.contains(QStringLiteral("PaintParam_Standard_00/m_fBrushSizeRel"))) << "the window ran";
        EXPECT_TRUE(ini.contains(QStringLiteral("SubTypes/Order_Standard")));
        EXPECT_TRUE(ini.contains(QStringLiteral("MaskDisplayControls/m_iMaskColor")));
        EXPECT_FALSE(ini.childGroups().contains(QStringLiteral("Mask_Standard_07"))) << "never enabled";
    }
    QString problem;
    EXPECT_TRUE(CheckGuardedIniFile(folder + QStringLiteral("/SelectivePainter.ini"), &problem))
        << problem.toStdString() << "\n"
        << FileBytes(folder + QStringLiteral("/SelectivePainter.ini")).toStdString();

    // A new window opens the project: the painter holds the same bytes, the result is the same.
    m_Window.reset();
    // The old window is gone before the new one opens, so nothing can be carried over in its
    // painter. The painter reference taken above must not be used from here on; the new painter is
    // reached through g_pSelectivePainter.
    m_Window = Open();
    // Any message box during the opening counts as a failure. It is also clicked away, since it
    // would otherwise wait for a user and hang the test.
    const auto answer = qm_test::WhenEachModalShows([](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ADD_FAILURE() << qm_test::MessageBoxText(modal).toStdString();
            box->buttons().first()->click();
        }
    });
    Quiet([&] { m_Window->openProject(project); });
    ASSERT_NE(g_pSelectivePainter, nullptr);
    EXPECT_TRUE(PainterState(*g_pSelectivePainter) == saved);
    result = m_Window->GetPostProcessingResult(&width, &height);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(std::vector<uint16_t>(result, result + size_t(width) * height * 3) == before);

    // Saved again without showing the painter, the brush settings are still there.
    const QString again = m_Folder.filePath(QStringLiteral("again.quillmereProject"));
    // The painter window has not been shown in this main window, so the brush settings can only
    // have come from the loaded project and must be passed on by the save.
    ASSERT_TRUE(Quiet([&] { return m_Window->SaveRecoveryProject(again); }));
    const QSettings ini(DataFolder("again.quillmeredata/SelectivePainter/SelectivePainter.ini"), QSettings::IniFormat);
    EXPECT_TRUE(ini.contains(QStringLiteral("PaintParam_Standard_00/m_fBrushSizeRel")));
}

// Whatever a project of the painter keeps and the window changes is a change of the work;
// a showing only looked at, however often, is none.
TEST_F(SelectivePainterProject, AShowingOnlyLookedAtChangedNothingThatAProjectKeeps)
{
    OpenImage(96, 64);
    const struct {
        const char *use;
        const char *button; // clicked in the window before it is closed; none for a look
        bool changes;
    } uses[] = {
        {"only looked at", nullptr, false},
        {"a mask switched on", "SP_MaskActivate", true},
        {"looked at again", nullptr, false},
        {"the masks shown in another colour", "SePa_MaskColorButton0", true},
        {"and once more only looked at", nullptr, false},
    };
    for (const auto &u : uses) {
        SCOPED_TRACE(u.use);
        bool shown = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
            qm_test::ActivateWindow(modal);
            if (u.button) {
                auto *button = modal->findChild<QAbstractButton *>(QLatin1String(u.button));
                ASSERT_NE(button, nullptr);
                ASSERT_FALSE(button->isChecked()) << "the click changes it";
                qm_test::ClickInWindow(button);
            }
            shown = true;
            qm_test::ClickInWindow(modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton")));
        });
        Quiet([&] {
            QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                              Qt::LeftButton);
        });
        ASSERT_TRUE(shown);
        // The painter answers for its last showing, the main window for the whole work. The first
        // row also needs the work to count as unchanged after the picture was opened and a preset
        // chosen.
        EXPECT_EQ(m_Window->SelectivePainter()->ChangedTheWork(), u.changes);
        EXPECT_EQ(m_Window->HasUnsavedChanges(), u.changes);
        // Saving makes the work unchanged again. Without it the next look would still find the
        // unsaved change of this row.
        if (u.changes)
            ASSERT_TRUE(
                Quiet([&] { return m_Window->SaveRecoveryProject(m_Folder.filePath("work.quillmereProject")); }));
    }
}

TEST_F(SelectivePainterProject, DamagedPainterDataIsRefusedAndThePainterStaysAsItWas)
{
    OpenImage(48, 32);
    CSelectivePainter &painter = *m_Window->SelectivePainter();
    FillPainter(painter);
    const QString data = DataFolder("data");
    ASSERT_TRUE(QDir().mkpath(data));
    // The problem lists are shared by all projects' participants and keep growing, so they are
    // emptied before each step whose entries are counted.
    IProject::ClearProblems();
    Quiet([&] { painter.SaveProject(nullptr, data); });
    ASSERT_TRUE(IProject::SaveFailures().isEmpty());
    const QString folder = data + QStringLiteral("/SelectivePainter");
    const QString ini = folder + QStringLiteral("/SelectivePainter.ini");
    // The sound bytes are kept in memory as the starting point for the damages and for the repair
    // after each one.
    const QByteArray iniBytes = FileBytes(ini);
    const QString mask = folder + QStringLiteral("/StandardMask00.dat");
    const QByteArray maskBytes = FileBytes(mask);
    ASSERT_FALSE(maskBytes.isEmpty());

    // A list whose count asks for 2^31 entries with none behind it.
    QByteArray bomb("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18QVector< unsigned int >\\0\\x7f\\xff\\xff\\xff)");
    // Returns a copy of the sound ini with one line exchanged, so damages never add up. The
    // leading line break in the search keeps a key from matching inside a longer one. For
    // "\nVersionMajor=2\n" found at 0, the next break is at 15, and the 14 bytes between them are
    // replaced.
    const auto replaceLine = [&](const QByteArray &key, const QByteArray &line) {
        QByteArray bytes = iniBytes;
        const qsizetype at = bytes.indexOf("\n" + key + "=");
        EXPECT_GE(at, 0) << key.toStdString();
        const qsizetype end = bytes.indexOf('\n', at + 1);
        return bytes.replace(at + 1, end - at - 1, key + "=" + line);
    };
    struct Damage {
        const char *what;
        std::function<void()> apply;
    };
    const std::vector<Damage> damages = {
        {"truncated mask file", [&] { WriteBytes(mask, maskBytes.left(maskBytes.size() - 1)); }},
        {"a continuation file beyond the mask", [&] { WriteBytes(mask + QLatin1Char('1'), maskBytes); }},
        {"mask file missing", [&] { QFile::remove(mask); }},
        {"composite image file empty", [&] { WriteBytes(folder + QStringLiteral("/CompositeImage01.dat"), {}); }},
        {"list count beyond its bytes", [&] { WriteBytes(ini, replaceLine("Order_Standard", bomb)); }},
        {"variant of another kind",
         [&] { WriteBytes(ini, replaceLine("m_iMaskColor", "@Variant(\\0\\0\\0\\x1c\\0\\0\\0\\x1)")); }},
        {"mask size beyond any image", [&] { WriteBytes(ini, replaceLine("MaskResolution", "@Size(70000 2)")); }},
        {"mask size that disagrees with the files",
         [&] { WriteBytes(ini, replaceLine("MaskResolution", "@Size(40 32)")); }},
        // The composite layer reads a composite picture by the masks' size.
        {"composite picture smaller than the masks",
         [&] { WriteBytes(ini, replaceLine("CompositeImageResolution", "@Size(24 16)")); }},
    };
    // Taken while the folder is still sound. It includes CompositeImage01.dat, since FillPainter()
    // occupied image 1, so the row that empties that file can be undone.
    const QMap<QString, QByteArray> files = FolderSnapshot(folder);
    const QByteArray state = PainterState(painter);
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        damage.apply();
        IProject::ClearProblems();
        // Without project settings there is no picture size to compare with, so these refusals
        // have to come from the painter's own data.
        Quiet([&] { painter.LoadProject(nullptr, data); });
        EXPECT_EQ(IProject::LoadProblems().size(), 1);
        // An unchanged state shows that nothing was taken over before the damage was noticed, not
        // even the records read ahead of it.
        EXPECT_TRUE(PainterState(painter) == state);
        // The continuation file is not in the snapshot, so writing the snapshot back would leave
        // it there to spoil the following rows.
        QFile::remove(mask + QLatin1Char('1'));
        for (auto it = files.begin(); it != files.end(); ++it)
            WriteBytes(folder + QLatin1Char('/') + it.key(), it.value());
    }

    // The masks belong to the project's picture: sizes beyond the one its keys name (a
    // damaged size, which could make the load clear gigabytes) are refused before any
    // buffer of them is made.
    const QSize masks = painter.GetMaskContainer().Size();
    QSettings picture(DataFolder("picture.ini"), QSettings::IniFormat);
    // One pixel too narrow is enough: masks 48 wide against a picture named as 47 wide are
    // refused. Further down the exact width is accepted.
    picture.setValue(QStringLiteral("ExposureSeries/Width"), masks.width() - 1);
    picture.setValue(QStringLiteral("ExposureSeries/Height"), masks.height());
    IProject::ClearProblems();
    Quiet([&] { painter.LoadProject(&picture, data); });
    ASSERT_EQ(IProject::LoadProblems().size(), 1);
    // The message names the key, which ties the refusal to the size and not to some other problem
    // in the folder.
    EXPECT_TRUE(IProject::LoadProblems().first().contains(QStringLiteral("MaskResolution")));
    EXPECT_TRUE(PainterState(painter) == state);

    // The sound folder loads, into a painter emptied first; an unknown version or no
    // painter folder leaves it empty without a word.
    Quiet([&] { painter.Clear(); });
    IProject::ClearProblems();
    picture.setValue(QStringLiteral("ExposureSeries/Width"), masks.width());
    Quiet([&] { painter.LoadProject(&picture, data); });
    EXPECT_TRUE(IProject::LoadProblems().isEmpty());
    EXPECT_TRUE(PainterState(painter) == state);
    EXPECT_EQ(painter.GetMaskContainer().GetTypeParamAt(2, 3)->iTXT_TextureQuality, 3);
    EXPECT_FLOAT_EQ(painter.GetMaskContainer().GetMaskAt(2, 3)->GetParam()->fIntensityRel, 0.25f);
    // The save writes major version 2. Unlike damaged data, which leaves the painter as it was, a
    // version it does not know empties a filled painter and reports no problem.
    WriteBytes(ini, replaceLine("VersionMajor", "3"));
    Quiet([&] { painter.LoadProject(nullptr, data); });
    EXPECT_TRUE(IProject::LoadProblems().isEmpty());
    EXPECT_FALSE(painter.GetMaskContainer().IsCreated());
    Quiet([&] { painter.LoadProject(nullptr, DataFolder("nowhere")); });
    EXPECT_TRUE(IProject::LoadProblems().isEmpty());
    EXPECT_FALSE(painter.GetMaskContainer().IsCreated());
}

TEST_F(SelectivePainterProject, ASaveThatCannotWriteKeepsTheEarlierFolderAndSaysSo)
{
    OpenImage(48, 32);
    CSelectivePainter &painter = *m_Window->SelectivePainter();
    FillPainter(painter);
    const QString data = DataFolder("data");
    ASSERT_TRUE(QDir().mkpath(data));
    IProject::ClearProblems();
    Quiet([&] { painter.SaveProject(nullptr, data); });
    ASSERT_TRUE(IProject::SaveFailures().isEmpty());
    // Covers the whole data folder and not just the painter's own, so a half-written folder left
    // beside it would show as a difference.
    const QMap<QString, QByteArray> before = FolderSnapshot(data);

    // Other masks now, written into a folder that refuses everything.
    Quiet([&] { painter.Clear(); });
    // Fresh masks without the inverted one, so a save that got through in spite of the lock would
    // change the files.
    ASSERT_TRUE(Quiet([&] { return painter.Init(-1); }));
    Quiet([&] { painter.DeInit(); });
    {
        // The lock lasts for this block only, so the folder is writable again when it is compared
        // and when the temporary folder is removed.
        qm_test::ScopedReadOnlyFolder readOnly(data);
        // Permissions do not bind every account, for example root on Unix; there the save would
        // succeed and prove nothing.
        if (!readOnly.Holds())
            GTEST_SKIP() << "the folder stays writable here";
        Quiet([&] { painter.SaveProject(nullptr, data); });
    }
    // The list was empty after the first save, so this one entry belongs to the refused save.
    ASSERT_EQ(IProject::SaveFailures().size(), 1);
    EXPECT_TRUE(IProject::SaveFailures().first().contains(QStringLiteral("SelectivePainter")));
    EXPECT_EQ(FolderSnapshot(data), before);
}

} // namespace project_data_test
