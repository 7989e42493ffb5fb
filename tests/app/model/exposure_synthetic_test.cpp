// Synthetic exposures computed from a master, and exposures read again from their files.

#include "model/exposure.h"
#include "model/exposure_series.h"
#include "model_test_support.h"

#include "files/image_file_reading.h"
#include "foundation/program_state.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace exposure_synthetic_test {

using namespace qm_test;

class SyntheticExposures : public FileTest
{
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        m_sFile = path(QStringLiteral("photo.png"));
        writePicture(m_sFile, 640, 512, 0);
    }
    void TearDown() override { CProgramState::Instance()->m_bPreviewMode = true; }

    static void writePicture(const QString &file, int width, int height, int shift)
    {
        std::vector<uint16_t> words = gradientImage(width, height);
        for (uint16_t &word : words)
            word = uint16_t(word + shift);
        writeBitmap(FIF_PNG, rgb16Bitmap(words, width, height).get(), file);
    }

    std::unique_ptr<CExposure> loaded() const
    {
        // As a series loads: through the size rules, which reloading applies too.
        FIBITMAP *bitmap = CExposureSeries::RescaleImage(LoadImageToFiBitmap(m_sFile, nullptr), -1.0f, -1, -1);
        auto exposure = std::make_unique<CExposure>();
        if (!exposure->Load(m_sFile, bitmap) || !exposure->Prepare(bitmap, -1.0f))
            return nullptr;
        return exposure;
    }

    static std::vector<uint16_t> pixels(const uint16_t *image, uint32_t width, uint32_t height)
    {
        return std::vector<uint16_t>(image, image + size_t(width) * height * 3);
    }

    QString m_sFile;
    NeutralRawSettings m_Settings;
};

TEST_F(SyntheticExposures, ComputedFromTheMasterInThePresentModeOnly)
{
    const std::unique_ptr<CExposure> master = loaded();
    ASSERT_TRUE(master);
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        CProgramState::Instance()->m_bPreviewMode = preview;
        CExposure synthetic;
        ASSERT_TRUE(synthetic.MakeSynthetic(master.get(), -0.3f));
        EXPECT_TRUE(synthetic.m_bSynthetic);
        EXPECT_EQ(synthetic.m_fExposureValue, 0.5f);
        EXPECT_EQ(synthetic.m_bSyntheticPrev, preview);
        ASSERT_EQ(synthetic.m_iWidth, master->m_iWidth);
        // Neutral to neutral: the source through the float round trip; the other mode's
        // image is not computed.
        const uint16_t *made = preview ? synthetic.m_pImagePrev : synthetic.m_pImage;
        const uint16_t *from = preview ? master->m_pImagePrev : master->m_pImage;
        const uint32_t w = preview ? master->m_iWidthPrev : master->m_iWidth;
        const uint32_t h = preview ? master->m_iHeightPrev : master->m_iHeight;
        for (size_t i = 0; i < size_t(w) * h * 3; ++i)
            ASSERT_NEAR(made[i], from[i], 1) << i;

        // A brighter value brightens.
        ASSERT_TRUE(synthetic.MakeSynthetic(master.get(), 0.8f));
        EXPECT_GT(synthetic.m_fAvgLuminance, master->m_fAvgLuminance);
    }
    // Without a file there is no way back to a photograph.
    CExposure orphan;
    EXPECT_FALSE(orphan.MakeSynthetic(nullptr, 0.5f));
}

TEST_F(SyntheticExposures, ReloadReadsThePhotographAgainOrRefusesAnotherSize)
{
    CProgramState::Instance()->m_bPreviewMode = false;
    const std::unique_ptr<CExposure> master = loaded();
    ASSERT_TRUE(master);
    const std::vector<uint16_t> photograph = pixels(master->m_pImage, master->m_iWidth, master->m_iHeight);

    // Made synthetic from itself, then turned back: the photograph with the neutral value.
    ASSERT_TRUE(master->MakeSynthetic(master.get(), 0.9f));
    EXPECT_NE(pixels(master->m_pImage, master->m_iWidth, master->m_iHeight), photograph);
    ASSERT_TRUE(master->MakeSynthetic(nullptr, 0.0f));
    EXPECT_FALSE(master->m_bSynthetic);
    EXPECT_EQ(master->m_fExposureValue, 0.5f);
    EXPECT_EQ(pixels(master->m_pImage, master->m_iWidth, master->m_iHeight), photograph);

    // The file replaced by one of another size, then removed: messages, nothing changed.
    CapturedMessages messages;
    writePicture(m_sFile, 320, 512, 0);
    EXPECT_FALSE(master->ReloadFromFile());
    EXPECT_EQ(pixels(master->m_pImage, master->m_iWidth, master->m_iHeight), photograph);
    QFile::remove(m_sFile);
    EXPECT_FALSE(master->ReloadFromFile());
    EXPECT_EQ(pixels(master->m_pImage, master->m_iWidth, master->m_iHeight), photograph);
    const QStringList errors = messages.Texts(2);
    EXPECT_TRUE(
        errors.contains(QStringLiteral("photo.png: Die neu geladene Bilddatei hat nicht die passene Auflösung")));
    EXPECT_TRUE(errors.contains(QStringLiteral("photo.png: Die Bilddatei konnte nicht neu geladen werden")));

    // A changed file of the same size is taken, the value neutral again.
    writePicture(m_sFile, 640, 512, 100);
    master->m_fExposureValue = 0.7f;
    ASSERT_TRUE(master->ReloadFromFile());
    EXPECT_EQ(master->m_fExposureValue, 0.5f);
    EXPECT_EQ(master->m_pImage[0], uint16_t(photograph[0] + 100));
}

} // namespace exposure_synthetic_test
