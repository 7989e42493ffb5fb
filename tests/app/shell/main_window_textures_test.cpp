// The real main window's texture loading: a texture of the addon folder before the
// program's own, a picture standing in for a texture file at the slot's size, and the
// selective painter's texture set in the user's texture folder with its commands
// (database, texture from a picture); the texture catalogue, loaded once with the first
// document under a progress window.

#include "window_fixture.h"

#include "../foundation/modal_helpers.h"
#include "app/files/file_test_support.h"

#include "addons/painter_textures.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "foundation/progress_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace main_window_textures_test
{

constexpr int kWindowTextureSlot = 1275;

class MainWindowTextures : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDir(programTextures()).removeRecursively();
        MP_UI_FreeTexture(kWindowTextureSlot);
    }
    void TearDown() override
    {
        QDir(programTextures()).removeRecursively();
        MP_UI_FreeTexture(kWindowTextureSlot);
        for (int id = PainterTextures::kFirstId; id < PainterTextures::kFirstId + PainterTextures::kCount; ++id)
            MP_UI_FreeTexture(id);
    }
    // The program's own textures: "textures" in the current directory, the program folder.
    static QString programTextures() { return QDir::currentPath() + QStringLiteral("/textures/"); }

    // A texture file of `pixels` pixels, every value `value`, creating its folder.
    static void writeDat(const QString &path, int pixels, uint16_t value)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray bytes;
        for (int i = 0; i < pixels * 3; ++i) {
            bytes.append(char(value & 0xff));
            bytes.append(char(value >> 8));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A small picture of one colour, creating its folder.
    static void writePicture(const QString &path, QColor colour)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(12, 9, QImage::Format_RGB888);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path, "PNG"));
    }
    static std::vector<uint8_t> slotBytes(int slot)
    {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        if (!record || !record->pixels)
            return {};
        return {record->pixels, record->pixels + size_t(record->width) * record->height * record->channels};
    }
};

TEST_F(MainWindowTextures, AnAddonTextureComesBeforeTheProgramsAndAPictureStandsInForAFile)
{
    auto window = Open();
    MP_UI_SetTextureNeeded(kWindowTextureSlot, 1);
    writeDat(programTextures() + QStringLiteral("li_glow01.dat"), 4, 0x1111);
    writeDat(m_sUserFolder + QStringLiteral("Addons/textures/li_glow01.dat"), 4, 0x2222);
    // The user's picture is in a folder of lower precedence than the addon's file.
    writePicture(m_sUserFolder + QStringLiteral("textures/li_glow01.tif"), QColor(10, 20, 30));
    window->LoadTexture(QStringLiteral("li_glow01.dat"), kWindowTextureSlot, 2, 2, 6, 1, false);
    EXPECT_EQ(slotBytes(kWindowTextureSlot), std::vector<uint8_t>(2 * 2 * 6, 0x22));

    // Without the addon's file, the user's picture stands in, rescaled to the slot.
    QFile::remove(m_sUserFolder + QStringLiteral("Addons/textures/li_glow01.dat"));
    window->LoadTexture(QStringLiteral("li_glow01.dat"), kWindowTextureSlot, 3, 5, 6, 1, true);
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(kWindowTextureSlot);
    EXPECT_EQ(slot->width, 3);
    EXPECT_EQ(slot->height, 5);
    EXPECT_EQ(slot->channels, 3);
    const std::vector<uint8_t> rescaled = slotBytes(kWindowTextureSlot);
    ASSERT_EQ(rescaled.size(), size_t(3 * 5 * 3));
    for (size_t i = 0; i < rescaled.size(); i += 3) {
        EXPECT_NEAR(rescaled[i], 10, 1) << i;
        EXPECT_NEAR(rescaled[i + 1], 20, 1) << i;
        EXPECT_NEAR(rescaled[i + 2], 30, 1) << i;
    }

    // A slot nobody marked as needed stays as it is.
    MP_UI_SetTextureNeeded(kWindowTextureSlot, 0);
    window->LoadTexture(QStringLiteral("li_glow01.dat"), kWindowTextureSlot, 2, 2, 6, 1, false);
    EXPECT_EQ(slotBytes(kWindowTextureSlot), rescaled);
}

TEST_F(MainWindowTextures, ThePaintersTextureSetLivesInTheUsersTextureFolder)
{
    auto window = Open();
    const int id = PainterTextures::kFirstId + 5;
    const QString mine = m_sUserFolder + QStringLiteral("textures/sp_005.dat");
    // The user's texture, and a picture of the program's own under the same name.
    ASSERT_TRUE(PainterTextures::WriteTextureFile(
        mine, std::vector<quint16>(size_t(PainterTextures::kTexturePixels * 3), quint16(0xC0FF))));
    writePicture(programTextures() + QStringLiteral("sp_005.jpg"), QColor(200, 100, 50));
    EXPECT_TRUE(PainterTextures::Exists(id));
    EXPECT_FALSE(PainterTextures::Exists(id + 1));

    PainterTextures::Reload();
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(id);
    ASSERT_NE(slot->pixels, nullptr);
    EXPECT_EQ(slot->width, 1024);
    EXPECT_EQ(slot->height, 1024);
    EXPECT_EQ(slot->channels, 3);
    EXPECT_EQ(slot->id, 1);
    EXPECT_EQ(slot->pixels[0], 0xC0);
    EXPECT_EQ(slot->pixels[PainterTextures::kSlotBytes - 1], 0xC0);
    // A slot with no file anywhere is empty.
    EXPECT_EQ(MP_UI_GetTextureData(id + 1), nullptr);

    // The set's commands: a database of the one user texture; a texture made from a
    // picture after the questions; the database loaded back, which leaves its one texture.
    const QString database = m_sUserFolder + QStringLiteral("sets/mine");
    QDir().mkpath(m_sUserFolder + QStringLiteral("sets"));
    EXPECT_EQ(PainterTextures::SaveDatabase(database, window.get()), 0);
    EXPECT_EQ(QFileInfo(database + QStringLiteral(".tdb")).size(), 68 + PainterTextures::kSlotBytes);
    const QString picture = m_sUserFolder + QStringLiteral("sets/green.png");
    writePicture(picture, QColor(20, 220, 40));
    {
        int asked = 0;
        const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            const QString caption =
                ++asked == 1 ? QStringLiteral("Kein Kantenangleich") : QStringLiteral("nicht angleichen");
            for (QAbstractButton *button : qobject_cast<QMessageBox *>(modal)->buttons())
                if (button->text() == caption)
                    button->click();
        });
        EXPECT_EQ(PainterTextures::CreateFromImageAsking(picture, id + 1), 0);
        EXPECT_EQ(asked, 2);
    }
    ASSERT_NE(MP_UI_GetTextureData(id + 1), nullptr);
    EXPECT_NEAR(MP_UI_GetTextureData(id + 1)[1], 220, 1);
    EXPECT_EQ(PainterTextures::LoadDatabase(database, window.get()), 0);
    EXPECT_FALSE(PainterTextures::Exists(id + 1));
    EXPECT_EQ(MP_UI_GetTextureData(id + 1), nullptr);
    ASSERT_NE(MP_UI_GetTextureData(id), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(id)[0], 0xC0);

    // Deleting the user's texture and reloading shows the program's of the same name.
    EXPECT_EQ(PainterTextures::Remove(id), 0);
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_EQ(PainterTextures::Remove(id), 0);
    PainterTextures::Reload();
    slot = MP_UI_GetTextureSlot(id);
    ASSERT_NE(slot->pixels, nullptr);
    for (const size_t at : {size_t(0), size_t(1024 * 512 + 512) * 3, size_t(1024 * 1024 - 1) * 3}) {
        EXPECT_NEAR(slot->pixels[at], 200, 3);
        EXPECT_NEAR(slot->pixels[at + 1], 100, 3);
        EXPECT_NEAR(slot->pixels[at + 2], 50, 3);
    }

    // Resetting the set deletes every user texture; the program's stays.
    writeDat(mine, 1, 0x0101);
    writeDat(m_sUserFolder + QStringLiteral("textures/sp_063.dat"), 1, 0x0101);
    PainterTextures::RemoveAll();
    EXPECT_TRUE(QDir(m_sUserFolder + QStringLiteral("textures")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(programTextures() + QStringLiteral("sp_005.jpg")));
}

TEST_F(MainWindowTextures, IdsOutsideTheSetAreRefused)
{
    auto window = Open();
    writeDat(m_sUserFolder + QStringLiteral("textures/sp_064.dat"), 1, 0x4444);
    for (const int id : {799, 864}) {
        SCOPED_TRACE(id);
        const std::vector<uint8_t> before = slotBytes(id);
        EXPECT_FALSE(PainterTextures::Exists(id));
        EXPECT_EQ(PainterTextures::Remove(id), -10);
        window->LoadSelectivePainterTexture(id);
        EXPECT_EQ(slotBytes(id), before);
        // Creating and exporting refuse before any question or dialog.
        EXPECT_EQ(PainterTextures::CreateFromImageAsking(QStringLiteral("any.png"), id), -10);
        EXPECT_EQ(PainterTextures::SaveAsImage(QStringLiteral("any.png"), id, window.get()), -10);
    }
    EXPECT_TRUE(QFile::exists(m_sUserFolder + QStringLiteral("textures/sp_064.dat")));
}

class MainWindowTextureCatalogue : public MainWindowTextures
{
};

TEST_F(MainWindowTextureCatalogue, LoadsOnceWithTheFirstDocument)
{
    auto window = Open();
    // The dock marked its texture sliders' ranges while the window was built; nothing is
    // loaded before a document needs it.
    EXPECT_FALSE(window->TexturesLoaded());
    EXPECT_EQ(MP_UI_GetTextureNeeded(11), 1);
    EXPECT_EQ(MP_UI_GetTextureNeeded(2), 0);
    int loadedAtStart = 0;
    for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot)
        loadedAtStart += MP_UI_GetTextureData(slot) ? 1 : 0;
    EXPECT_EQ(loadedAtStart, 0);

    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("catalogue.png"));
    qm_test::writePng16(picture, qm_test::gradientImage(16, 12), 16, 12);
    // The progress of step 1, as the running service has it between two textures (from
    // the first row, the glass structure, until the catalogue is done).
    std::vector<float> progress;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        HDRProgressThread *service = g_ProgressThread.load();
        if (!service || window->TexturesLoaded() || !MP_UI_GetTextureData(2))
            return;
        for (const SProgressStep &step : service->Steps())
            if (step.uiStepId == 1)
                progress.push_back(step.fProgress);
    });
    sampler.start(0);
    const int logOutput = MP_UI_GetLogOutput();
    MP_UI_SetLogOutput(1);
    testing::internal::CaptureStdout();
    const bool loaded = window->loadImage(picture, true);
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
    MP_UI_SetLogOutput(logOutput);
    sampler.stop();
    ASSERT_TRUE(loaded);

    EXPECT_TRUE(window->TexturesLoaded());
    EXPECT_TRUE(log.contains(QStringLiteral(" ms - LoadAllTextures - Texture Memory: "))) << log.toStdString();
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float f) { return f > 0.0f && f < 1.0f; }));
    // The catalogue's own marks and the painter's set are marked now; a slot no slider
    // offers stays empty.
    EXPECT_EQ(MP_UI_GetTextureWidth(2), 993);
    EXPECT_NE(MP_UI_GetTextureData(11), nullptr);
    EXPECT_NE(MP_UI_GetTextureData(900), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(543), nullptr);
    EXPECT_EQ(MP_UI_GetTextureNeeded(863), 1);

    // Loaded once: a later call leaves the slots as they are.
    uint8_t *pixels = MP_UI_GetTextureData(11);
    ASSERT_NE(pixels, nullptr);
    pixels[0] = uint8_t(pixels[0] ^ 0xFF);
    const uint8_t marked = pixels[0];
    window->LoadAllTextures();
    EXPECT_EQ(MP_UI_GetTextureData(11), pixels);
    EXPECT_EQ(pixels[0], marked);
}

} // namespace main_window_textures_test
