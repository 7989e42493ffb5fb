// Files loaded into a series: three bracketed exposures of one scene written as files, a
// bad file, a small one and one of another size; the series takes one loaded image and
// computes its own image from it, and every refusal is reported.

#include "series_test_support.h"

#include "foundation/program_state.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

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

} // namespace exposure_series_loading_test
