// Painter textures made from a picture: the scaled picture as it is, its seams matched by
// the blends (checked at the seams against their arithmetic; the stencil method is checked
// on a small texture with the engine's seam tests, as its searches over a whole texture
// are slow), the questions that choose the method, its brightness evened out, the
// refusals; and a set blended from the user's textures by grid distance.

#include "addons/painter_textures.h"
#include "painter_texture_fixture.h"

#include "../foundation/modal_helpers.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "files/image_file_reading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace painter_texture_creation_test
{

using namespace PainterTextures;

class PainterTextureCreation : public qm_test::PainterTextureFolderTest
{
protected:
    // A small picture whose red rises to the right, green downwards, blue constant: every
    // edge differs from the one opposite.
    QString Picture() const
    {
        const QString path = QDir(m_Folder.path()).filePath(QStringLiteral("ramp.png"));
        QImage ramp(32, 24, QImage::Format_RGB32);
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < ramp.width(); ++x)
                ramp.setPixel(x, y, qRgb(x * 8, y * 10, 90));
        EXPECT_TRUE(ramp.save(path));
        return path;
    }
    static std::vector<quint16> TextureFile(int id)
    {
        QFile file(FilePath(id));
        std::vector<quint16> values;
        if (!file.open(QIODevice::ReadOnly) || file.size() != kFileBytes)
            return values;
        const QByteArray bytes = file.readAll();
        values.resize(size_t(kTexturePixels * 3));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
        return values;
    }
};

using Texture = std::vector<quint16>;

quint16 At(const Texture &texture, int x, int y, int c)
{
    return texture[(size_t(y) * kSide + size_t(x)) * 3 + size_t(c)];
}

TEST_F(PainterTextureCreation, EachEdgeMatchingShapesTheSeams)
{
    const QString picture = Picture();
    // The picture scaled to the texture size, which every method starts from.
    Texture scaled(size_t(kTexturePixels * 3));
    ASSERT_EQ(LoadImageToBuffer(picture, kSide, kSide, scaled.data()), eLOAD_OK);
    const int id = kFirstId + 9;
    constexpr int H = kSide / 2;

    // No edge matching: the scaled picture unchanged, also in the slot's bytes.
    ASSERT_EQ(CreateFromImage(picture, id, {eEdgeNone, 0.05f, false}), 0);
    EXPECT_TRUE(TextureFile(id) == scaled);
    const uint8_t *slot = MP_UI_GetTextureData(id);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot[(size_t(H) * kSide + 5) * 3], At(scaled, 5, H, 0) >> 8);

    // Symmetrie: the left edge is the average of both edges (rounded down), the top edge
    // the average of the top and bottom rows of the row pass; the middle stays.
    ASSERT_EQ(CreateFromImage(picture, id, {eEdgeSymmetrie, 0.05f, false}), 0);
    const Texture mirrored = TextureFile(id);
    ASSERT_FALSE(mirrored.empty());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(At(mirrored, 0, H, c), (At(scaled, 0, H, c) + At(scaled, kSide - 1, H, c)) / 2) << c;
        EXPECT_EQ(At(mirrored, H, 0, c), (At(scaled, H, 0, c) + At(scaled, H, kSide - 1, c)) / 2) << c;
        EXPECT_EQ(At(mirrored, H, H, c), At(scaled, H, H, c)) << c;
    }

    // Radial: the centre keeps the picture; a corner and the middle of the left edge take
    // the picture shifted by half the side, whose seams lie inside.
    ASSERT_EQ(CreateFromImage(picture, id, {eEdgeRadial, 0.05f, false}), 0);
    const Texture radial = TextureFile(id);
    ASSERT_FALSE(radial.empty());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(At(radial, H, H, c), At(scaled, H, H, c)) << c;
        EXPECT_EQ(At(radial, 0, 0, c), At(scaled, H, H, c)) << c;
        EXPECT_EQ(At(radial, 0, H, c), At(scaled, H, 0, c)) << c;
    }
}

TEST_F(PainterTextureCreation, QuestionsChooseTheMethodTheStructureSizeAndTheBrightness)
{
    const struct {
        QStringList answers;
        int result;
        int method;
        float radius;
        bool brightness;
    } cases[] = {
        {{"StencilCopy", "grobe Strukturen", "Helligkeit angleichen"}, 0, eEdgeStencilCopy, 0.1f, true},
        {{"StencilCopy", "feine Strukturen", "nicht angleichen"}, 0, eEdgeStencilCopy, 0.06f, false},
        {{"StencilCopy", "sehr feine Strukturen", "nicht angleichen"}, 0, eEdgeStencilCopy, 0.03f, false},
        {{"Radial", "Helligkeit angleichen"}, 0, eEdgeRadial, 0.05f, true},
        {{"Symmetrie", "nicht angleichen"}, 0, eEdgeSymmetrie, 0.05f, false},
        {{"Kein Kantenangleich", "nicht angleichen"}, 0, eEdgeNone, 0.05f, false},
        {{"Abbrechen"}, -11, eEdgeNone, 0.05f, false},
        {{"StencilCopy", "Abbrechen"}, -11, eEdgeStencilCopy, 0.05f, false},
        {{"Radial", "Abbrechen"}, -11, eEdgeRadial, 0.05f, false},
    };
    for (const auto &c : cases) {
        QStringList asked;
        STextureCreation choice;
        int result = 0;
        {
            const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
                const QString caption = c.answers.value(int(asked.size()));
                asked << qm_test::MessageBoxText(modal);
                for (QAbstractButton *button : qobject_cast<QMessageBox *>(modal)->buttons())
                    if (button->text() == caption)
                        button->click();
            });
            result = AskTextureCreation(&choice);
        }
        const std::string what = c.answers.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(result, c.result) << what;
        EXPECT_EQ(asked.size(), c.answers.size()) << what;
        if (result != 0)
            continue;
        EXPECT_EQ(choice.method, c.method) << what;
        EXPECT_FLOAT_EQ(choice.radius, c.radius) << what;
        EXPECT_EQ(choice.brightness, c.brightness) << what;
    }
}

TEST_F(PainterTextureCreation, BrightnessMatchingChangesThePictureAndRestoresThePanoramaMode)
{
    const QString picture = Picture();
    const int id = kFirstId + 2;
    ASSERT_EQ(CreateFromImage(picture, id, {eEdgeNone, 0.05f, false}), 0);
    const Texture plain = TextureFile(id);
    const int panorama = MP_UI_GetPanoramaMode();
    ASSERT_EQ(CreateFromImage(picture, id, {eEdgeNone, 0.05f, true}), 0);
    EXPECT_EQ(MP_UI_GetPanoramaMode(), panorama);
    const Texture even = TextureFile(id);
    ASSERT_EQ(even.size(), plain.size());
    EXPECT_FALSE(even == plain);
}

TEST_F(PainterTextureCreation, RefusalsWriteNothingAndAFailedWriteIsReported)
{
    const QString picture = Picture();
    const QString broken = QDir(m_Folder.path()).filePath(QStringLiteral("broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture");
    }
    const struct {
        const char *what;
        QString path;
        int id;
        int result;
    } cases[] = {
        {"id below the set", picture, kFirstId - 1, -10},
        {"id above the set", picture, kFirstId + kCount, -10},
        {"no picture", QString(), kFirstId, -8},
        {"unreadable picture", broken, kFirstId, -1},
        {"missing picture", QDir(m_Folder.path()).filePath(QStringLiteral("none.png")), kFirstId, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CreateFromImage(c.path, c.id, {eEdgeSymmetrie, 0.05f, false}), c.result) << c.what;
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files).isEmpty());

    // A texture file that cannot be written (a folder stands in its place) is reported.
    ASSERT_TRUE(QDir().mkpath(FilePath(kFirstId + 4)));
    EXPECT_EQ(CreateFromImage(picture, kFirstId + 4, {eEdgeNone, 0.05f, false}), -3);
    EXPECT_TRUE(QFileInfo(FilePath(kFirstId + 4)).isDir());
}

TEST_F(PainterTextureCreation, SetIsBlendedFromTheUserTexturesByGridDistance)
{
    // Slot 0 holds the only picture. Every slot but 1, 6, 7, 8, 9 and 62 has a user file
    // that is empty: an anchor without pixels, which gives nothing and is not created.
    // Slots closer than 7 grid steps to slot 0 take its colour (with one anchor of pixels
    // the weights cancel); corner 7 (7 steps) and slot 62 (9.2 steps) get nothing.
    ASSERT_TRUE(WriteTextureFile(FilePath(kFirstId), Texture(size_t(kTexturePixels * 3), 0x8000)));
    const QList<int> free = {1, 6, 7, 8, 9, 62};
    for (int n = 1; n < kCount; ++n) {
        if (free.contains(n))
            continue;
        QFile empty(FilePath(kFirstId + n));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    Reload();
    EXPECT_EQ(CreateSet(), 4);
    for (const int n : {1, 6, 8, 9}) {
        const Texture blended = TextureFile(kFirstId + n);
        ASSERT_FALSE(blended.empty()) << n;
        // 0x80 / 255 of the range: trunc(0.50196 x 65535) = 32896, give or take the
        // rounding of the weights.
        EXPECT_NEAR(blended[0], 32896, 1) << n;
        EXPECT_NEAR(blended.back(), 32896, 1) << n;
        // The engine slots are reloaded with the new pictures.
        const uint8_t *pixels = MP_UI_GetTextureData(kFirstId + n);
        ASSERT_NE(pixels, nullptr) << n;
        EXPECT_EQ(pixels[0], 0x80) << n;
    }
    for (const int n : {7, 62}) {
        EXPECT_FALSE(QFile::exists(FilePath(kFirstId + n))) << n;
        EXPECT_EQ(MP_UI_GetTextureData(kFirstId + n), nullptr) << n;
    }
    EXPECT_EQ(QFileInfo(FilePath(kFirstId + 63)).size(), 0);
}

} // namespace painter_texture_creation_test
