// Files loaded into a series: three bracketed exposures of one scene written as files, a
// bad file, a small one and one of another size; the series takes one loaded image and
// computes its own image from it, and every refusal is reported with its cause; crafted
// files whose pictures claim more than they hold are refused before their memory is
// taken, by a child process whose memory is measured.

#include "series_test_support.h"

#include "foundation/program_state.h"
#include "model/exposure_metadata.h"
#include "support/build_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <cstring>

namespace exposure_series_loading_test {

using namespace qm_test;

constexpr int W = 640, H = 520;

QString T(const char *text)
{
    return CExposureSeries::tr(text);
}

class SeriesLoading : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override
    {
        CProgramState::Instance()->m_bPreviewMode = false;
        m_Scene = m_Source.render(W, H);
    }
    void TearDown() override { CProgramState::Instance()->m_bPreviewMode = true; }

    // Three shots of the scene: as it is, darker and moved by a few pixels, brighter with
    // an object that moved. Written in this order as 16-bit PNG files.
    QStringList WriteBracket() const
    {
        std::vector<uint16_t> dark = m_Source.render(W, H, 0.5f, [](float x, float y, float *sx, float *sy) {
            *sx = x - 3.0f;
            *sy = y + 2.0f;
        });
        std::vector<uint16_t> bright = m_Source.render(W, H, 1.6f);
        paintObject(bright, W, 400, 300, 40);
        const std::vector<uint16_t> *images[] = {&m_Scene, &dark, &bright};
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << QDir::current().absoluteFilePath(QStringLiteral("bracket_%1.png").arg(i));
            writePng16(paths.last(), *images[i], W, H);
        }
        return paths;
    }

    static VecSExp List(const QStringList &paths)
    {
        VecSExp files;
        for (const QString &path : paths)
            files.append(SExp{path});
        return files;
    }

    // Loads the list, keeping the warnings and errors it reports.
    void Load(CExposureSeries &series, VecSExp files)
    {
        CapturedMessages messages;
        testing::internal::CaptureStdout();
        series.LoadFiles(files);
        testing::internal::GetCapturedStdout();
        m_Warnings = messages.Texts(1);
        m_Errors = messages.Texts(2);
    }

    hdr_test::Scene m_Source{W, H, 200};
    std::vector<uint16_t> m_Scene;
    NeutralRawSettings m_Settings;
    RecordingHost m_Host;
    QStringList m_Warnings, m_Errors;
};

TEST_F(SeriesLoading, ThreeBracketedFilesGiveASeriesOfTheFirstWhoseImageIsTheScene)
{
    CExposureSeries series;
    Load(series, List(WriteBracket()));

    ASSERT_EQ(series.m_Exposures.size(), 1);
    const CExposure *exposure = series.m_Exposures.first();
    EXPECT_EQ(exposure->GetFileName(), QStringLiteral("bracket_0.png"));
    EXPECT_EQ(series.m_pMaster, exposure);
    EXPECT_EQ(QSize(int(series.m_iWidth), int(series.m_iHeight)), QSize(W, H));
    EXPECT_EQ(pixels(exposure->m_pImage, W, H), m_Scene) << "read without loss";
    // The full-size pass copies the master (the preview pass sharpens its copy slightly).
    EXPECT_EQ(pixels(series.m_pImage, W, H), m_Scene);
    ASSERT_NE(series.m_pImagePrev, nullptr);
    EXPECT_EQ(QSize(int(series.m_iWidthPrev), int(series.m_iHeightPrev)), QSize(W, H));

    EXPECT_EQ(m_Warnings, QStringList{T("Die maximale Anzahl ladbarer Bilddateien ist erreicht.")});
    EXPECT_EQ(m_Errors, QStringList{T("Es konnten nicht alle Bilder geladen werden.")});
    EXPECT_EQ(m_Host.events,
              (QStringList{QStringLiteral("0173_ImageAmount003"), QStringLiteral("0151_ImageSizeTo001MP")}));
    EXPECT_EQ(m_Host.statistics, QStringList{QStringLiteral("m_iLargestImageLoaded=%1").arg(W * H)});
}

TEST_F(SeriesLoading, FilesThatCannotBeTakenAreReportedAndTheNextOneIsLoaded)
{
    const QStringList bracket = WriteBracket();
    // Named as a picture, so it is read as one, and its content is no picture all the same.
    writeBytes(QStringLiteral("notes.png"), "no picture here");
    writeBytes(QStringLiteral("notes.dat"), "no picture here");
    const QString notes = QDir::current().absoluteFilePath(QStringLiteral("notes.png"));
    const QString data = QDir::current().absoluteFilePath(QStringLiteral("notes.dat"));
    const QString noImage = QCoreApplication::translate("CLoadThread", "Datei ist kein Bild");
    const struct {
        const char *what;
        QStringList paths;
        const char *loaded; // null: nothing
        QStringList errors;
        QStringList events;
    } cases[] = {
        {"a picture file that does not read",
         {notes, bracket[1]},
         "bracket_1.png",
         {QStringLiteral("notes.png: ") + noImage},
         {QStringLiteral("0172_ImageAmount002"), QStringLiteral("0151_ImageSizeTo001MP")}},
        {"only a file that is no image",
         {data},
         nullptr,
         {QStringLiteral("notes.dat: ") + noImage},
         {QStringLiteral("0171_ImageAmount001")}},
        {"entries without a path",
         {QString(), QString(), QString()},
         nullptr,
         {},
         {QStringLiteral("0173_ImageAmount003")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_Host.events.clear();
        CExposureSeries series;
        Load(series, List(c.paths));
        EXPECT_EQ(m_Errors, c.errors);
        EXPECT_TRUE(m_Warnings.isEmpty()) << m_Warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_Host.events, c.events);
        if (!c.loaded) {
            EXPECT_TRUE(series.m_Exposures.isEmpty());
            EXPECT_EQ(series.m_pImage, nullptr) << "no half-built series";
            continue;
        }
        ASSERT_EQ(series.m_Exposures.size(), 1);
        EXPECT_EQ(series.m_Exposures.first()->GetFileName(), QLatin1String(c.loaded));
        EXPECT_EQ(pixels(series.m_pImage, W, H), pixels(series.m_Exposures.first()->m_pImage, W, H));
    }
}

TEST_F(SeriesLoading, AFullSeriesRefusesFilesAndAMatchingSizeJoinsSyntheticExposures)
{
    const QStringList bracket = WriteBracket();
    CExposureSeries series;
    Load(series, List({bracket[0]}));
    ASSERT_EQ(series.m_Exposures.size(), 1);
    EXPECT_TRUE(m_Warnings.isEmpty()) << "nothing was refused";

    Load(series, List({bracket[1]}));
    EXPECT_EQ(series.m_Exposures.size(), 1);
    EXPECT_EQ(m_Warnings, QStringList{T("Die maximale Anzahl ladbarer Bilddateien ist erreicht.")});
    EXPECT_TRUE(m_Errors.isEmpty());

    // With a synthetic exposure beside it, further files of the series' size join it.
    auto synthetic = std::make_unique<CExposure>();
    ASSERT_TRUE(synthetic->MakeSynthetic(series.m_pMaster, 0.2f));
    series.m_Exposures.append(synthetic.release());
    const QString larger = QDir::current().absoluteFilePath(QStringLiteral("larger.png"));
    writePng16(larger, gradientImage(2 * W, 2 * H), 2 * W, 2 * H);
    Load(series, List({larger}));
    EXPECT_EQ(series.m_Exposures.size(), 2);
    EXPECT_EQ(m_Errors, QStringList{QStringLiteral("larger.png: ") +
                                    T("Die geladene Bilddatei hat nicht die passene Auflösung.")});

    Load(series, List({bracket[1]}));
    ASSERT_EQ(series.m_Exposures.size(), 3);
    EXPECT_TRUE(m_Errors.isEmpty());
    // Sorted darkest first; the master is chosen anew (the base leans to the darker
    // shot) and the series' image is its copy.
    for (qsizetype i = 1; i < series.m_Exposures.size(); ++i)
        EXPECT_LE(series.m_Exposures[i - 1]->m_fAvgLuminance, series.m_Exposures[i]->m_fAvgLuminance);
    ASSERT_NE(series.m_pMaster, nullptr);
    EXPECT_EQ(series.m_pMaster->GetFileName(), QStringLiteral("bracket_1.png"));
    EXPECT_EQ(pixels(series.m_pImage, W, H), pixels(series.m_pMaster->m_pImage, W, H));
}

// The child of the crafted files' test: the list of files it loads and the file it
// writes what it found into.
constexpr char kClaimChildList[] = "QM_CLAIM_CHILD_LIST";
constexpr char kClaimChildResult[] = "QM_CLAIM_CHILD_RESULT";

// The resident memory of the process now, and the most it held since the peak was set
// back to it, in bytes. The peak is the process's own (VmHWM): getrusage also counts what
// the parent held when it started the child.
uint64_t StatusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toULongLong() * 1024;
    return 0;
}

uint64_t ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return StatusBytes("VmRSS:");
}

uint64_t PeakMemory()
{
    return StatusBytes("VmHWM:");
}

// Writes a JPEG of 640 x 520 whose EXIF block names a thumbnail that claims 20000 x 20000.
QByteArray JpegWithVastThumbnail()
{
    const Bitmap picture(FreeImage_Allocate(640, 520, 24));
    const Bitmap small(FreeImage_Allocate(16, 16, 24));
    const auto saved = [](FIBITMAP *bitmap) {
        FIMEMORY *memory = FreeImage_OpenMemory();
        FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, 90);
        BYTE *data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
        FreeImage_CloseMemory(memory);
        return bytes;
    };
    QByteArray thumbnail = saved(small.get());
    const qsizetype frame = thumbnail.indexOf(QByteArray("\xFF\xC0", 2));
    thumbnail.replace(frame + 5, 4, QByteArray("\x4E\x20\x4E\x20", 4)); // 20000 x 20000
    const QByteArray exif = QByteArray("Exif\0\0", 6) +
                            tiffFile({{tiffText(0x010F, "Cam")},
                                      {{513, 4, 1, QByteArray(), kTrailer}, tiffLong(514, uint32_t(thumbnail.size()))}},
                                     thumbnail, STiffShape{false, false, true});
    QByteArray jpeg = saved(picture.get());
    const int length = int(exif.size()) + 2;
    jpeg.insert(2, QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 255) + exif);
    return jpeg;
}

// A DNG of 8 x 8 whose SubIFD claims a picture of width x height of 16-bit sensor values.
QByteArray DngWithSubIfd(uint32_t width, uint32_t height)
{
    return dngFile(8, 8, 40000, 30000, 20000, nullptr, 4, {tiffLink(330, 1)}, {sensorDirectory(width, height, 128)});
}

// An 8-bit RGB picture of 8 x 8 followed by directories of the given sizes, chained, whose
// strips hold the first picture's pixels only.
QByteArray TiffWithDirectories(const std::vector<std::pair<uint32_t, uint32_t>> &sizes)
{
    std::vector<std::vector<STiffEntry>> directories;
    for (const auto &[width, height] : sizes)
        directories.push_back({tiffLong(256, width),
                               tiffLong(257, height),
                               tiffShort(258, {8, 8, 8}),
                               tiffShort(259, {1}),
                               tiffShort(262, {2}),
                               {273, 4, 1, QByteArray(), kTrailer},
                               tiffShort(277, {3}),
                               tiffLong(278, height),
                               tiffLong(279, 192)});
    return tiffFile(directories, QByteArray(192, '\x40'), STiffShape{false, false, true});
}

TEST_F(SeriesLoading, CraftedFilesAreRefusedForWhatTheyClaimBeforeTheirMemoryIsTaken)
{
    // In the child: each file of the list loaded as a series loads it, and its metadata
    // read as the EXIF dock reads them (with the header alone), under a limit of address
    // space that no picture of the crafted sizes fits in; for each file the errors the load
    // reported and the most memory it took beyond what the process held before.
    if (const QString list = qEnvironmentVariable(kClaimChildList); !list.isEmpty()) {
        const QStringList files = QString::fromUtf8(FileBytes(list)).split(QLatin1Char('\n'));
        // The loader's threads, the heap's arenas and the decoders' tables exist afterwards.
        CExposureSeries warmUp;
        Load(warmUp, List({files.first()}));
        ASSERT_EQ(warmUp.m_Exposures.size(), 1);
        std::unique_ptr<ScopedAddressSpaceLimit> limit;
        if (!TestBuildUnderSanitizer()) {
            limit = std::make_unique<ScopedAddressSpaceLimit>(size_t(768) << 20);
            ASSERT_TRUE(limit->IsSet());
        }
        QStringList results;
        for (const QString &file : files.mid(1)) {
            const uint64_t before = ResetPeakMemory();
            CExposureSeries series;
            Load(series, List({file}));
            CExposureMetadata metadata;
            metadata.LoadExifFromFile(file);
            const uint64_t peak = PeakMemory();
            results << QFileInfo(file).fileName() + QLatin1Char('\t') +
                           QString::number(peak > before ? peak - before : 0) + QLatin1Char('\t') +
                           m_Errors.join(QLatin1Char('|'));
        }
        writeBytes(qEnvironmentVariable(kClaimChildResult), results.join(QLatin1Char('\n')).toUtf8());
        return;
    }
    const auto loader = [](const char *text) { return QCoreApplication::translate("CLoadThread", text); };
    const QString tooLarge =
        loader("Die Datei enthält ein Bild von %1 × %2 Pixeln; geladen werden höchstens %3 Pixel.");
    const QString unheld =
        loader("Die Datei ist beschädigt: Sie gibt ein Bild von %1 × %2 Pixeln an, hält dafür aber nur %3 Bytes.");
    const QByteArray dng = DngWithSubIfd(100000, 100000);
    const QByteArray subIfd = DngWithSubIfd(20000, 20000);
    const QByteArray png =
        QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x61\xA8\0\0\x61\xA8\x08\x02\0\0\0", 29) + QByteArray(64, '\0');
    // A PNG of 8 x 8 whose pixels are missing: the decoder says why.
    const QByteArray noPixels = QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x08\0\0\0\x08\x08\x02\0\0\0"
                                           "\x4B\x6D\x29\xDC\0\0\0\0IEND\xAE\x42\x60\x82",
                                           45);
    const struct {
        const char *name;
        QByteArray bytes;
        QString error; // the error reported after the name, or its start where it ends in "…"
    } cases[] = {
        {"subifd.dng", dng, tooLarge.arg(100000).arg(100000).arg(715827881)},
        {"without_pixels.dng", subIfd, unheld.arg(20000).arg(20000).arg(subIfd.size())},
        {"several.tif", TiffWithDirectories({{8, 8}, {30000, 30000}, {40000, 40000}}),
         tooLarge.arg(30000).arg(30000).arg(715827881)},
        {"thumbnail.jpg", JpegWithVastThumbnail(),
         unheld.left(unheld.indexOf(QLatin1String("%3"))).arg(20000).arg(20000) + QStringLiteral("…")},
        {"vast.png", png, unheld.arg(25000).arg(25000).arg(png.size())},
        {"no_pixels.png", noPixels, loader("Die Datei ist beschädigt: %1").arg(QString()) + QStringLiteral("…")},
        {"empty.tif", QByteArray(), loader("Die Datei ist leer.")},
        {"photo.heic",
         QByteArray("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
                    24) +
             QByteArray(64, '\0'),
         loader("Das Dateiformat %1 wird nicht gelesen.").arg(QStringLiteral("HEIF"))},
        {"notes.jpg", QByteArray("no picture at all"), loader("Datei ist kein Bild")},
    };
    QStringList list{WriteBracket().first()};
    for (const auto &c : cases) {
        list << QDir::current().absoluteFilePath(QLatin1String(c.name));
        writeBytes(list.last(), c.bytes);
    }
    writeBytes(QStringLiteral("list"), list.join(QLatin1Char('\n')).toUtf8());
    QDir().mkpath(QStringLiteral("child"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kClaimChildList), QDir::current().absoluteFilePath(QStringLiteral("list")));
    environment.insert(QLatin1String(kClaimChildResult), QDir::current().absoluteFilePath(QStringLiteral("result")));
    environment.insert(QStringLiteral("TMPDIR"), QDir::current().absoluteFilePath(QStringLiteral("child")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral(
                    "--gtest_filter=SeriesLoading.CraftedFilesAreRefusedForWhatTheyClaimBeforeTheirMemoryIsTaken")});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.right(4000).toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.right(4000).toStdString();

    const QStringList results = QString::fromUtf8(FileBytes(QStringLiteral("result"))).split(QLatin1Char('\n'));
    ASSERT_EQ(results.size(), qsizetype(std::size(cases)));
    // Far below any of the crafted pictures, and above the decoders' tables and a thread's
    // stack: the few bytes the files hold are all that is read.
    const uint64_t mostTaken = (TestBuildUnderSanitizer() ? 256ull : 64ull) << 20;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        const QStringList fields = results[qsizetype(i)].split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 3);
        EXPECT_EQ(fields[0], QLatin1String(c.name));
        EXPECT_LT(fields[1].toULongLong(), mostTaken);
        const QString expected = QLatin1String(c.name) + QStringLiteral(": ") + c.error;
        if (expected.endsWith(QStringLiteral("…"))) {
            EXPECT_TRUE(fields[2].startsWith(expected.chopped(1))) << fields[2].toStdString();
            EXPECT_GT(fields[2].size(), expected.size()) << fields[2].toStdString();
        } else {
            EXPECT_EQ(fields[2], expected);
        }
    }
}

} // namespace exposure_series_loading_test
