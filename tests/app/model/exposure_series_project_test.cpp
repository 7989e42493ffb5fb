// The series' share of a project: its sizes and its photograph as keys, the image and
// de-ghost plane as piece files, read back bit for bit; a project from elsewhere with
// damaged keys or files gives what is sound and names what is not, without allocating
// what its keys claim before the files confirm it.

#include "series_test_support.h"

#include "model/buffer_files.h"

#include "foundation/project_keys.h"
#include "foundation/project_participants.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace exposure_series_project_test {

using namespace qm_test;

// The preview is half the image on both sides. The image has 60 * 40 = 2400 pixels, and a damage
// case below uses H + 1 = 41 as a preview height because it no longer fits under the image's 40
// rows.
constexpr int W = 60, H = 40, PW = 30, PH = 20;

// The series asks the host how to pack its data files, so a test changes the format of the next
// save by writing packMode.
struct PackModeHost : RecordingHost {
    int projectPackMode() const override { return packMode; }
    int packMode = MP_PACKMODE_STORAGE;
};

// Save, damage and load go through real files in the current directory. m_Host and m_Settings are
// members, so they are in place before SetUp runs and until after TearDown.
class SeriesProject : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override
    {
        // These are settings of the engine, not of the fixture. They outlive a test, so each one
        // sets them again before it saves.
        MP_UI_SetPreviewSize(1.0f);
        MP_UI_SetCompression(1);
        m_sFolder = QDir::current().absoluteFilePath(QStringLiteral("series.quillmeredata"));
        // Pieces left by an earlier test would make a missing file look present, so the folder is
        // removed with its content and made anew.
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        // QSettings merges into an INI file that exists already. Without the removal, keys of an
        // earlier save could stand beside the new ones.
        QFile::remove(Project());
        m_Image = gradientImage(W, H);
    }
    // Loading a project sets the engine's preview scaling factor, so it goes back to 1 for the
    // tests that follow.
    void TearDown() override { MP_UI_SetPreviewScalingFactor(1.0f); }

    // A photograph with a de-ghost pattern, and a synthetic exposure sorted before it.
    std::unique_ptr<CExposureSeries> Photograph()
    {
        auto series = std::make_unique<CExposureSeries>();
        sizeSeries(*series, W, H, PW, PH);
        CExposure *photo = exposureOf(m_Image, W, H, PW, PH, "IMG_0001.tif");
        photo->m_strFilePath = QStringLiteral("/photos/IMG_0001.tif");
        photo->m_bMaster = true;
        photo->m_fGlobalWeight = 0.75f;
        photo->m_fExposureValue = 0.5f;
        // The plane starts at -20000 and passes from -20 to 17 between pixels 540 and 541, so it
        // never holds 0. From pixel 1427 on (32799) the cast wraps to negative values. Both signs
        // are thus covered, and a cleared plane can't be mistaken for this one.
        for (int i = 0; i < W * H; ++i)
            photo->m_pDeGhost[i] = int16_t(i * 37 - 20000);
        // It has the same name and pixels as the photograph but no file path, and its exposure
        // value is 0.25 instead of 0.5. A mix-up of the two therefore shows in the path, the flag
        // or the weight, not in the image.
        CExposure *synthetic = exposureOf(m_Image, W, H, PW, PH, "IMG_0001.tif");
        synthetic->m_bSynthetic = true;
        synthetic->m_fExposureValue = 0.25f;
        // The photograph sits at index 1 in memory but is saved as Exposure0000, which is why the
        // tests compare Exposure0000 with m_Exposures[1].
        series->m_Exposures = {synthetic, photo};
        series->m_pMaster = photo;
        return series;
    }

    // The QSettings object is destroyed on return, which writes its keys to disk, so a test may
    // read or damage the file straight afterwards. Google Test allows one capture of stdout at a
    // time: don't call this or Load inside another.
    void Save(CExposureSeries &series)
    {
        QSettings settings(Project(), QSettings::IniFormat);
        testing::internal::CaptureStdout();
        series.SaveProject(&settings, m_sFolder);
        testing::internal::GetCapturedStdout();
    }

    // The problem list is shared by all loads, so it is emptied first. What LoadProblems() gives
    // afterwards belongs to this load alone.
    std::unique_ptr<CExposureSeries> Load()
    {
        auto series = std::make_unique<CExposureSeries>();
        const QSettings settings(Project(), QSettings::IniFormat);
        IProject::ClearProblems();
        testing::internal::CaptureStdout();
        series->LoadProject(const_cast<QSettings *>(&settings), m_sFolder);
        testing::internal::GetCapturedStdout();
        return series;
    }

    // The path is absolute and used for saving, damaging and loading alike. The format is passed
    // to QSettings each time, because the file's extension says nothing to it.
    QString Project() const { return QDir::current().absoluteFilePath(QStringLiteral("series.quillmereProject")); }
    QString DataFile(const char *name) const { return m_sFolder + QLatin1Char('/') + QLatin1String(name); }

    PackModeHost m_Host;
    NeutralRawSettings m_Settings;
    QString m_sFolder;
    std::vector<uint16_t> m_Image;
};

TEST_F(SeriesProject, ThePhotographIsKeptBitForBitWhateverStandsBeforeIt)
{
    // The packed form on disk may differ between the two modes, but the pixels read back may not.
    for (const int mode : {MP_PACKMODE_STORAGE, 1}) {
        SCOPED_TRACE(mode);
        m_Host.packMode = mode;
        QFile::remove(Project());
        auto saved = Photograph();
        MP_UI_SetPreviewScalingFactor(0.5f);
        Save(*saved);
        const QSettings keys(Project(), QSettings::IniFormat);
        // The stored count is that of the whole series, though keys are written for the photograph
        // alone. It can't be taken as the number of exposure groups to read: here it is 2, and the
        // load below gives one exposure.
        EXPECT_EQ(keys.value(QStringLiteral("ExposureSeries/Size")).toUInt(), 2u) << "the series had two";
        EXPECT_EQ(keys.value(QStringLiteral("Exposure0000/FileName")).toString(), QStringLiteral("IMG_0001.tif"));
        EXPECT_FALSE(keys.value(QStringLiteral("Exposure0000/Synthetic")).toBool()) << "the photograph, not the first";
        EXPECT_FALSE(keys.contains(QStringLiteral("Exposure0001/FileName")));
        EXPECT_EQ(pixels(saved->m_Exposures[1]->m_pImage, W, H), m_Image) << "saving leaves the image as it was";

        // The project was saved at 0.5. Setting 1 before the load means the 0.5 expected below can
        // only come from the project's keys.
        MP_UI_SetPreviewScalingFactor(1.0f);
        auto loaded = Load();
        EXPECT_TRUE(IProject::LoadProblems().isEmpty()) << IProject::LoadProblems().join('\n').toStdString();
        ASSERT_EQ(loaded->m_Exposures.size(), 1);
        const CExposure *photo = loaded->m_Exposures.first();
        EXPECT_EQ(loaded->m_pMaster, photo);
        EXPECT_EQ(photo->GetFilePath(), QStringLiteral("/photos/IMG_0001.tif"));
        EXPECT_EQ(photo->m_fGlobalWeight, 0.75f);
        EXPECT_EQ(QSize(int(loaded->m_iWidthPrev), int(loaded->m_iHeightPrev)), QSize(PW, PH));
        EXPECT_EQ(MP_UI_GetPreviewScalingFactor(), 0.5f);
        EXPECT_EQ(pixels(photo->m_pImage, W, H), m_Image);
        EXPECT_EQ(pixels(photo->m_pImagePrev, PW, PH), pixels(saved->m_Exposures[1]->m_pImagePrev, PW, PH))
            << "the preview made anew from the image";
        // The plane has one int16_t per pixel, so W * H values cover all of it.
        EXPECT_TRUE(std::equal(photo->m_pDeGhost, photo->m_pDeGhost + W * H, saved->m_Exposures[1]->m_pDeGhost));
    }
}

// Each case starts from an intact save, damages one thing and loads. The problems must match in
// text, number and order, so a new check in the loader that reports more, or earlier, shows up
// here.
TEST_F(SeriesProject, DamagedKeysAndFilesGiveWhatIsSoundAndNameTheRest)
{
    // The expected texts go through the same tr() context as the loader's, so they match whatever
    // translation is active.
    const QString lostImage = CExposureSeries::tr("Die Bilddaten des Projekts konnten nicht gelesen werden.");
    const QString lostPlane = CExposureSeries::tr("Die Geisterbildkorrektur des Projekts konnte nicht gelesen werden.");
    // The temporary QSettings is destroyed at the end of the statement and so writes the change to
    // disk before Load opens the file.
    const auto setKey = [this](const char *key, const QVariant &value) {
        QSettings(Project(), QSettings::IniFormat).setValue(QLatin1String(key), value);
    };
    const auto removeKey = [this](const char *key) {
        QSettings(Project(), QSettings::IniFormat).remove(QLatin1String(key));
    };
    // The message gives the size the keys claim, not the one that was saved: with the width key at
    // 61 it reads 61 x 40.
    const auto notWhole = [](int width, int height) {
        return CExposureSeries::tr("Die Datei %1 fehlt oder enthält kein ganzes Bild von %2 x %3 Pixeln.")
            .arg(QStringLiteral("CMap0000.dat"))
            .arg(width)
            .arg(height);
    };
    // Twelve bytes whose stated count is 1,352,000,000: three of them claim the 4 GB of a
    // picture of 26000 x 26000.
    const QByteArray forged("\x50\x95\xe2\x00\x78\x9c\x03\x00\x00\x00\x00\x01", 12);
    const auto invalid = [](const char *key) { return CProjectKeys::InvalidText(QLatin1String(key)); };
    const auto missing = [](const char *key) { return CProjectKeys::MissingText(QLatin1String(key)); };
    const struct {
        const char *name;
        std::function<void()> damage;
        bool kept;            // the photograph is loaded
        QStringList problems; // all of them, in order
        bool planeCleared = false;
    } cases[] = {
        {"intact", [] {}, true, {}},
        {"image file missing", [&] { QFile::remove(DataFile("CMap0000.dat")); }, false, {lostImage, notWhole(W, H)}},
        {"image file cut short",
         [&] {
             // ASSERT_TRUE leaves only this lambda, not the test. The case would then go on with
             // an undamaged file and fail on its problem list.
             QFile file(DataFile("CMap0000.dat"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.resize(file.size() / 2);
         },
         false,
         {lostImage}},
        {"image of another size",
         [&] { setKey("ExposureSeries/Width", W + 1); },
         false,
         {lostImage, notWhole(W + 1, H)}},
        // The counts the pieces state are more than their streams can expand to: refused
        // before anything of the picture's size is allocated.
        {"a large picture claimed by a few bytes",
         [&] {
             // At 6 bytes a pixel this claims 26000 * 26000 * 6 = 4,056,000,000 bytes. The size
             // itself is accepted, so it is the files that must give the claim away.
             setKey("ExposureSeries/Width", 26000);
             setKey("ExposureSeries/Height", 26000);
             for (const char *piece : {"CMap0000.dat", "CMap0000.dat1", "CMap0000.dat2"})
                 writeBytes(DataFile(piece), forged);
         },
         false,
         {lostImage, notWhole(26000, 26000)}},
        {"sides that multiply beyond the largest picture",
         [&] {
             // Each side passes alone, as no key is reported invalid. It is the product,
             // 900,000,000 pixels, that is refused, and the message names the size instead of the
             // file.
             setKey("ExposureSeries/Width", 30000);
             setKey("ExposureSeries/Height", 30000);
         },
         false,
         {lostImage, CExposureSeries::tr("Die Bildgröße %1 x %2 des Projekts liegt außerhalb der Bildgrößen, die "
                                         "das Programm bearbeitet.")
                         .arg(30000)
                         .arg(30000)}},
        // Far beyond any image: refused before anything is allocated.
        {"impossible size",
         [&] { setKey("ExposureSeries/Width", 4000000000u); },
         false,
         {invalid("ExposureSeries/Width"), lostImage}},
        {"width of text",
         [&] { setKey("ExposureSeries/Width", "wide"); },
         false,
         {invalid("ExposureSeries/Width"), lostImage}},
        {"no count", [&] { removeKey("ExposureSeries/Size"); }, false, {missing("ExposureSeries/Size")}},
        {"only a synthetic exposure", [&] { setKey("Exposure0000/Synthetic", true); }, false, {lostImage}},
        {"image behind a link",
         [&] {
             // The data itself stays whole and can be reached under its old name, so the refusal
             // comes from the link and not from the content.
             QFile::rename(DataFile("CMap0000.dat"), QStringLiteral("elsewhere.dat"));
             QFile::link(QDir::current().absoluteFilePath(QStringLiteral("elsewhere.dat")), DataFile("CMap0000.dat"));
         },
         false,
         {lostImage, notWhole(W, H)}},
        {"plane missing", [&] { QFile::remove(DataFile("MWMap0000.dat")); }, true, {lostPlane}, true},
        {"preview sizes missing",
         [&] {
             // One preview size is missing and the other, 41, is larger than the image's height of
             // 40. Both are reported, yet the photograph is kept, since its preview can be made
             // from the image.
             removeKey("ExposureSeries/WidthPrev");
             setKey("ExposureSeries/HeightPrev", H + 1);
         },
         true,
         {missing("ExposureSeries/WidthPrev"), invalid("ExposureSeries/HeightPrev")}},
        {"flags and weights of text",
         [&] {
             // The problems come in the order the loader reads: the series' scaling factor first,
             // then the exposure's keys, though the factor is damaged last.
             setKey("Exposure0000/Active", "maybe");
             setKey("Exposure0000/GlobalWeight", "heavy");
             setKey("ExposureSeries/ScalingFactor", 0.0f);
         },
         true,
         {invalid("ExposureSeries/ScalingFactor"), invalid("Exposure0000/Active"),
          invalid("Exposure0000/GlobalWeight")}},
        {"the only exposure switched off",
         [&] { setKey("Exposure0000/Active", false); },
         true,
         {invalid("Exposure0000/Active")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        QFile::remove(Project());
        // This file lies outside the data folder, so removing the folder doesn't reach it.
        // QFile::rename doesn't overwrite, so a leftover from an earlier run would make the link
        // case fail to move its file.
        QFile::remove(QStringLiteral("elsewhere.dat"));
        Save(*Photograph());
        c.damage();
        auto loaded = Load();
        EXPECT_EQ(IProject::LoadProblems(), c.problems);
        // This has to be an ASSERT, because first() below needs a list that isn't empty.
        ASSERT_EQ(loaded->m_Exposures.size(), c.kept ? 1 : 0);
        if (!c.kept)
            continue;
        const CExposure *photo = loaded->m_Exposures.first();
        EXPECT_EQ(pixels(photo->m_pImage, W, H), m_Image);
        // The photograph must end up active even in the cases where its key holds text or false.
        EXPECT_TRUE(photo->m_bActive);
        EXPECT_LE(photo->m_iWidthPrev, photo->m_iWidth);
        EXPECT_LE(photo->m_iHeightPrev, photo->m_iHeight);
        // A stored factor of 0 must not reach the engine; this is the check behind the
        // ScalingFactor case.
        EXPECT_GT(MP_UI_GetPreviewScalingFactor(), 0.0f);
        // The saved plane has no zero in it, so all 2400 values are 0 only when the loader cleared
        // the plane for want of its file.
        EXPECT_EQ(std::count(photo->m_pDeGhost, photo->m_pDeGhost + W * H, int16_t(0)) == W * H, c.planeCleared);
    }
}

TEST_F(SeriesProject, AnEmptySeriesAndAFailedWrite)
{
    // Empty: the count and sizes only, and no data file of an earlier save.
    Save(*Photograph());
    // Saved over the photograph's project, this series must also remove the two data files that
    // the first save left in the folder.
    CExposureSeries empty;
    Save(empty);
    const QSettings keys(Project(), QSettings::IniFormat);
    EXPECT_EQ(keys.value(QStringLiteral("ExposureSeries/Size")).toUInt(), 0u);
    EXPECT_FALSE(QFile::exists(DataFile("CMap0000.dat")));
    EXPECT_FALSE(QFile::exists(DataFile("MWMap0000.dat")));

    // A disk that is full: reported as a failure of the save, with a message.
    IProject::ClearProblems();
    // Declared outside the block, as the collected messages end with it and the checks come after.
    QStringList errors;
    {
        CapturedMessages messages;
        HDRProgressThread::RegisterStep(9); // the project save's step
        // The limit stands in for the full disk: a write beyond it fails with EFBIG, the system
        // error whose text the last message must end with.
        ScopedFileSizeLimit limit(16);
        auto series = Photograph();
        Save(*series);
        errors = messages.Texts(2);
    }
    const QString failure = CExposureSeries::tr("Dateifehler:") + QLatin1Char(' ') +
                            CExposureSeries::tr("Eine Datei konnte nicht geschrieben werden");
    // The failure, then the file and what the system said of it.
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_EQ(errors.first(), failure);
    EXPECT_TRUE(errors.last().contains(QStringLiteral("CMap0000.dat: ")) &&
                errors.last().endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << errors.last().toStdString();
    // Only the headline counts as the save's failure. The line with the file and the system's text
    // goes to the messages alone.
    EXPECT_EQ(IProject::SaveFailures(), QStringList{failure});
}

} // namespace exposure_series_project_test
