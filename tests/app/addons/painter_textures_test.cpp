// The selective painter's texture set in the user folder: creating a set from nothing
// writes nothing, and a texture saved as a picture keeps its values at the depth the
// file's kind holds.

#include "addons/painter_textures.h"

#include "core/engine_buffers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace painter_textures_test
{

using namespace PainterTextures;

class PainterTextureSet : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        QDir(Folder()).removeRecursively();
        Reload();
    }
    void TearDown() override
    {
        QDir(Folder()).removeRecursively();
        Reload();
    }
    QTemporaryDir m_Folder;
};

TEST_F(PainterTextureSet, CreatingASetFromNothingWritesNothing)
{
    // The four corners anchor the blend but hold no pixels: no slot has anything to blend.
    EXPECT_EQ(CreateSet(), 0);
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files).isEmpty());
    for (int id = kFirstId; id < kFirstId + kCount; ++id)
        EXPECT_EQ(MP_UI_GetTextureData(id), nullptr) << id;
}

TEST_F(PainterTextureSet, TextureSavedAsAPictureKeepsItsValues)
{
    const int id = kFirstId + 12;
    std::vector<quint16> values(size_t(kTexturePixels * 3));
    for (size_t i = 0; i < values.size(); i += 3) {
        values[i] = 0x1234;
        values[i + 1] = 0xABCD;
        values[i + 2] = 0x00FF;
    }
    ASSERT_TRUE(WriteTextureFile(FilePath(id), values));
    const struct {
        const char *name;
        QRgba64 expected;
    } cases[] = {
        {"texture.png", QRgba64::fromRgba64(0x1234, 0xABCD, 0x00FF, 0xFFFF)},
        {"texture.jpg", QRgba64::fromRgba64(0x1212, 0xABAB, 0x0000, 0xFFFF)},
        {"texture.tif", QRgba64::fromRgba64(0x1212, 0xABAB, 0x0000, 0xFFFF)},
    };
    for (const auto &c : cases) {
        const QString path = QDir(m_Folder.path()).filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(SaveAsImage(path, id), 0) << c.name;
        const QImage picture(path);
        ASSERT_EQ(picture.size(), QSize(kSide, kSide)) << c.name;
        const QRgba64 pixel = picture.pixelColor(500, 500).rgba64();
        // JPEG may move a uniform colour by a step or two.
        const int tolerance = QString::fromLatin1(c.name).endsWith(QLatin1String("jpg")) ? 2 * 257 : 0;
        EXPECT_NEAR(pixel.red(), c.expected.red(), tolerance) << c.name;
        EXPECT_NEAR(pixel.green(), c.expected.green(), tolerance) << c.name;
        EXPECT_NEAR(pixel.blue(), c.expected.blue(), tolerance) << c.name;
    }
    EXPECT_EQ(SaveAsImage(QDir(m_Folder.path()).filePath(QStringLiteral("x.png")), kFirstId + kCount), -10);
    // A slot without a texture writes nothing.
    EXPECT_EQ(SaveAsImage(QDir(m_Folder.path()).filePath(QStringLiteral("empty.png")), kFirstId + 13), -1);
    EXPECT_FALSE(QFile::exists(QDir(m_Folder.path()).filePath(QStringLiteral("empty.png"))));
}

} // namespace painter_textures_test
