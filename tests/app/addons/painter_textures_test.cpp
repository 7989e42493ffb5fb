// The selective painter's texture set in the user folder: creating a set from nothing
// writes nothing, a texture saved as a picture carries the slot's bytes at the depth the
// file's kind holds, and a database saved and loaded back is the same byte for byte.

#include "addons/painter_textures.h"
#include "painter_texture_fixture.h"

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

using PainterTextureSet = qm_test::PainterTextureFolderTest;

TEST_F(PainterTextureSet, CreatingASetFromNothingWritesNothing)
{
    // The four corners anchor the blend but hold no pixels: no slot has anything to blend.
    EXPECT_EQ(CreateSet(), 0);
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files).isEmpty());
    for (int id = kFirstId; id < kFirstId + kCount; ++id)
        EXPECT_EQ(MP_UI_GetTextureData(id), nullptr) << id;
}

TEST_F(PainterTextureSet, TextureSavedAsAPictureWidensTheSlotsBytes)
{
    const int id = kFirstId + 12;
    std::vector<quint16> values(size_t(kTexturePixels * 3));
    for (size_t i = 0; i < values.size(); i += 3) {
        values[i] = 0xFF34;
        values[i + 1] = 0x01CD;
        values[i + 2] = 0x00FF;
    }
    ASSERT_TRUE(WriteTextureFile(FilePath(id), values));
    Load(id);
    // The slot holds the high bytes 0xFF, 0x01, 0x00; 16-bit files take them as v x 256,
    // 8-bit files as they are.
    const struct {
        const char *name;
        QRgba64 expected;
    } cases[] = {
        {"texture.png", QRgba64::fromRgba64(0xFF00, 0x0100, 0x0000, 0xFFFF)},
        {"texture.tiff", QRgba64::fromRgba64(0xFF00, 0x0100, 0x0000, 0xFFFF)},
        {"texture.jpg", QRgba64::fromRgba64(0xFFFF, 0x0101, 0x0000, 0xFFFF)},
        {"texture.tif", QRgba64::fromRgba64(0xFFFF, 0x0101, 0x0000, 0xFFFF)},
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
    // Ids outside the set are refused before any dialog.
    EXPECT_EQ(SaveAsImage(QString(), kFirstId + kCount), -10);
    EXPECT_EQ(SaveAsImage(QString(), kFirstId - 1), -10);
    // A slot without a texture, or a name the writer has no format for, writes nothing
    // and says so.
    EXPECT_EQ(SaveAsImage(QDir(m_Folder.path()).filePath(QStringLiteral("empty.png")), kFirstId + 13), -1);
    EXPECT_FALSE(QFile::exists(QDir(m_Folder.path()).filePath(QStringLiteral("empty.png"))));
    EXPECT_EQ(SaveAsImage(QDir(m_Folder.path()).filePath(QStringLiteral("texture.xyz")), id), -1);
    EXPECT_FALSE(QFile::exists(QDir(m_Folder.path()).filePath(QStringLiteral("texture.xyz"))));
}

TEST_F(PainterTextureSet, DatabaseSavedAndLoadedBackIsTheSameByteForByte)
{
    const QString first = QDir(m_Folder.path()).filePath(QStringLiteral("set"));
    const QString second = QDir(m_Folder.path()).filePath(QStringLiteral("again.TDB"));
    // Slots 0 and 63 hold a pattern with every byte value.
    for (const int id : {kFirstId, kFirstId + kCount - 1}) {
        std::vector<quint16> values(size_t(kTexturePixels * 3));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = quint16(((i * 7 + size_t(id)) % 256) << 8 | 0x5A);
        ASSERT_TRUE(WriteTextureFile(FilePath(id), values));
        Load(id);
    }
    // A name without the ending gets it; one with it in capitals keeps it.
    ASSERT_EQ(SaveDatabase(first), 0);
    QFile firstFile(first + QStringLiteral(".tdb"));
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = firstFile.readAll();
    ASSERT_EQ(firstBytes.size(), 68 + 2 * kSlotBytes);

    // Loading replaces the set and reloads it: slot 7's own texture is gone.
    ASSERT_TRUE(WriteTextureFile(FilePath(kFirstId + 7), std::vector<quint16>(size_t(kTexturePixels * 3), 9)));
    ASSERT_EQ(LoadDatabase(first + QStringLiteral(".tdb")), 0);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files),
              QStringList({QStringLiteral("sp_000.dat"), QStringLiteral("sp_063.dat")}));
    EXPECT_EQ(MP_UI_GetTextureData(kFirstId + 7), nullptr);
    ASSERT_EQ(SaveDatabase(second), 0);
    QFile secondFile(second);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(secondFile.readAll() == firstBytes);

    // A file that cannot be written is reported.
    EXPECT_EQ(SaveDatabase(QDir(m_Folder.path()).filePath(QStringLiteral("no/such/folder/set.tdb"))), -1);
}

} // namespace painter_textures_test
