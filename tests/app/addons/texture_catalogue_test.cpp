// The system texture catalogue: its families against the slot plan, the program's own
// textures loaded as the set-by-set loaders load them, the catalogue's own marks, the
// addon categories that only active addons turn on, and addon textures in the usual form.

#include "addons/addon_table.h"
#include "addons/texture_catalogue.h"
#include "addons/texture_loading.h"

#include "core/engine_buffers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace texture_catalogue_test
{

struct SSlotContent {
    int width = -1, height = -1, channels = 0, kind = -1;
    std::vector<uint8_t> bytes;
    bool operator==(const SSlotContent &) const = default;
};

SSlotContent contentOf(int slot)
{
    const MP_TextureSlot *entry = MP_UI_GetTextureSlot(slot);
    SSlotContent content;
    if (!entry || !entry->pixels)
        return content;
    content = {entry->width, entry->height, entry->channels, entry->id, {}};
    content.bytes.assign(entry->pixels, entry->pixels + size_t(entry->width) * entry->height * entry->channels);
    return content;
}

class TextureCatalogue : public testing::Test
{
protected:
    void SetUp() override { emptyTable(); }
    void TearDown() override { emptyTable(); }

    static void emptyTable()
    {
        for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot) {
            MP_UI_FreeTexture(slot);
            MP_UI_SetTextureNeeded(slot, 0);
        }
    }
    // The ranges of the built-in catalogue's texture sliders, as the dock marks them.
    static void markSliderRanges()
    {
        const int ranges[][2] = {{4, 10},    {11, 17},   {18, 24},   {25, 31},   {33, 39},   {46, 52},   {61, 67},
                                 {68, 99},   {110, 139}, {140, 171}, {200, 227}, {240, 260}, {280, 291}, {300, 329},
                                 {340, 345}, {360, 391}, {400, 403}, {420, 429}, {440, 471}, {480, 497}, {510, 513},
                                 {520, 527}, {540, 542}, {600, 623}, {630, 653}, {660, 677}, {680, 689}, {720, 737},
                                 {740, 763}, {770, 785}, {790, 799}, {900, 917}, {930, 941}, {950, 979}};
        for (const auto &range : ranges)
            for (int slot = range[0]; slot <= range[1]; ++slot)
                MP_UI_SetTextureNeeded(slot, 1);
    }
};

TEST_F(TextureCatalogue, FamiliesFollowTheSlotPlan)
{
    const auto &families = CTextureCatalogue::Families();
    EXPECT_EQ(families.size(), 55u);
    int rows = 0, addonRows = 0;
    std::set<int> slotSet;
    for (const STextureCatalogueFamily &family : families) {
        rows += family.count;
        if (family.condition != ETextureCatalogueCondition::eAlways)
            addonRows += family.count;
        for (int i = 0; i < family.count; ++i)
            slotSet.insert(family.firstSlot + i);
    }
    EXPECT_EQ(rows, 639);
    EXPECT_EQ(slotSet.size(), 622u);
    // Only the addon papers and light leaks wait for their category.
    EXPECT_EQ(addonRows, 17);
    EXPECT_EQ(slotSet.count(0), 0u);
    EXPECT_EQ(*slotSet.rbegin(), 1055);
    for (int slot = 800; slot <= 863; ++slot)
        EXPECT_EQ(slotSet.count(slot), 0u) << slot;

    // File names: the numbers with the digits of the family, or none.
    const auto nameOf = [&](const char *prefix, int index) {
        for (const STextureCatalogueFamily &family : families)
            if (QLatin1String(family.prefix) == QLatin1String(prefix) && index < family.count)
                return family.FileName(index);
        return QString();
    };
    EXPECT_EQ(nameOf("2d_structure", 0), QStringLiteral("2d_structure.dat"));
    EXPECT_EQ(nameOf("2d_bubble", 5), QStringLiteral("2d_bubble6.dat"));
    EXPECT_EQ(nameOf("2d_Fabric", 6), QStringLiteral("2d_Fabric07.dat"));
    EXPECT_EQ(nameOf("cd0_motiv_", 0), QStringLiteral("cd0_motiv_01.dat"));
    EXPECT_EQ(nameOf("st_flower", 0), QStringLiteral("st_flower00.dat"));
    EXPECT_EQ(nameOf("2d_theme", 3), QStringLiteral("2d_theme04.dat"));
}

// The catalogue holds every texture the program loaded set by set before, byte for byte,
// so the operators compute what they did.
TEST_F(TextureCatalogue, LoadsWhatTheSetLoadersLoad)
{
    const QStringList none;
    CTextureLoading::LoadColorSchemeTextures(none);
    CTextureLoading::LoadApertureTextures(none);
    CTextureLoading::LoadGrainTextures(none);
    CTextureLoading::LoadThemeTextures(none);
    CTextureLoading::LoadChalkTextures(none);
    CTextureLoading::LoadOverlayTextures(none);
    CTextureLoading::LoadNatureTextures(none);
    CTextureLoading::LoadSnowTexture(none);
    CTextureLoading::LoadStructureTexture(none);
    CTextureLoading::LoadCubesTexture(none);
    CTextureLoading::LoadBubbleTextures(none);
    CTextureLoading::LoadBrushTextures(none);
    CTextureLoading::LoadStructureToneTextures(none);
    CTextureLoading::LoadLightShapeTextures(none);
    CTextureLoading::LoadStructureFilmTextures(none);
    CTextureLoading::LoadStructureEmbossTextures(none);
    CTextureLoading::LoadStructureDustTextures(none);
    CTextureLoading::LoadStructureSpotTextures(none);
    CTextureLoading::LoadStructureFireworkTextures(none);
    CTextureLoading::LoadStructureReliefTextures(none);
    CTextureLoading::LoadStructureVignetteTextures(none);
    CTextureLoading::LoadMicroStructureTextures(none);
    std::vector<SSlotContent> before(MP_TEXTURE_SLOTS);
    int loadedBefore = 0;
    for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot) {
        before[size_t(slot)] = contentOf(slot);
        loadedBefore += before[size_t(slot)].width > 0 ? 1 : 0;
    }
    ASSERT_GT(loadedBefore, 600);

    emptyTable();
    markSliderRanges();
    CTextureCatalogue::LoadAll(STextureCategories{}, none);
    for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot)
        ASSERT_TRUE(contentOf(slot) == before[size_t(slot)]) << "slot " << slot;
    // The catalogue marked the slotSet of the operators without a texture slider itself.
    for (const int slot : {1, 2, 3, 32, 40, 45, 900, 917, 1000, 1055})
        EXPECT_EQ(MP_UI_GetTextureNeeded(slot), 1) << slot;
    // No slider offers the fourth theme sheet, and the painter's set is not the catalogue's.
    EXPECT_EQ(MP_UI_GetTextureNeeded(543), 0);
    EXPECT_EQ(MP_UI_GetTextureNeeded(800), 0);
}

// Only marked slotSet are loaded: a slider range the catalogue does not mark stays empty.
TEST_F(TextureCatalogue, LoadsOnlyMarkedSlots)
{
    MP_UI_SetTextureNeeded(11, 1);
    CTextureCatalogue::LoadAll(STextureCategories{}, {});
    EXPECT_NE(MP_UI_GetTextureData(11), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(12), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(600), nullptr);
    // Its own marks are loaded whatever the dock marked.
    EXPECT_NE(MP_UI_GetTextureData(1), nullptr);
    EXPECT_NE(MP_UI_GetTextureData(900), nullptr);
}

class TextureCatalogueAddons : public TextureCatalogue
{
protected:
    void SetUp() override
    {
        TextureCatalogue::SetUp();
        m_sUser = QDir::current().absoluteFilePath(QStringLiteral("catalogue_user")) + QLatin1Char('/');
        QDir(m_sUser).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_sUser + QStringLiteral("Addons/textures")));
    }
    void TearDown() override
    {
        QDir(m_sUser).removeRecursively();
        TextureCatalogue::TearDown();
    }

    // An addon description with every texture flag on; with its install record it is
    // accepted and active, without one it is not.
    void Install(const QString &name, bool withRecord) const
    {
        const QString description = m_sUser + QStringLiteral("Addons/") + name + QStringLiteral(".praddon");
        {
            QSettings ini(description, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Addon"));
            ini.setValue(QStringLiteral("name"), name);
            ini.setValue(QStringLiteral("family"), 2);
            for (const char *flag : {"textures_2d", "textures_3d", "textures_an", "textures_li", "textures_nat",
                                     "textures_cd0", "textures_cd2"})
                ini.setValue(QLatin1String(flag), true);
        }
        if (!withRecord)
            return;
        QSettings record(m_sUser + QStringLiteral("Addons/") + name + QStringLiteral(".ini"), QSettings::IniFormat);
        record.setValue(QStringLiteral("Amount"), 1);
        record.setValue(QStringLiteral("name0"), description);
        record.setValue(QStringLiteral("size0"), QFileInfo(description).size());
        record.setValue(QStringLiteral("remove0"), true);
        record.setValue(QStringLiteral("checksize0"), true);
    }

    CAddonTable LoadTable() const
    {
        CAddonTable table;
        testing::internal::CaptureStdout();
        table.Load(m_sUser);
        testing::internal::GetCapturedStdout();
        return table;
    }

    QString m_sUser;
};

TEST_F(TextureCatalogueAddons, OnlyActiveAddonsTurnCategoriesOn)
{
    Install(QStringLiteral("unrecorded"), false);
    const STextureCategories inactive = CTextureCatalogue::Categories(LoadTable());
    EXPECT_FALSE(inactive.an);
    EXPECT_FALSE(inactive.cd0);
    EXPECT_FALSE(inactive.cd2);

    Install(QStringLiteral("recorded"), true);
    const CAddonTable table = LoadTable();
    ASSERT_TRUE(table.IsActive(0) || table.IsActive(1));
    const STextureCategories active = CTextureCatalogue::Categories(table);
    EXPECT_TRUE(active.an);
    EXPECT_TRUE(active.cd0);
    EXPECT_TRUE(active.cd2);
}

// With the an category the addon's papers replace the program's, also where the addon
// brings no file; its light leaks are replaced again by the program's.
TEST_F(TextureCatalogueAddons, AddonPapersReplaceTheProgramsAndLightLeaksStay)
{
    const QStringList folders = CTextureLoading::TextureFolders(m_sUser);
    // One addon paper of the catalogue's size, every value 0x1234.
    QFile paper(m_sUser + QStringLiteral("Addons/textures/an_paper03.dat"));
    ASSERT_TRUE(paper.open(QIODevice::WriteOnly));
    const QByteArray pixels = QByteArray(512 * 512 * 3, '\0').replace(QByteArray(1, '\0'), QByteArray("\x34\x12", 2));
    ASSERT_EQ(pixels.size(), 512 * 512 * 6);
    paper.write(pixels);
    paper.close();
    markSliderRanges();

    CTextureCatalogue::LoadAll(STextureCategories{}, folders);
    const SSlotContent programPaper = contentOf(20);
    ASSERT_EQ(programPaper.width, 128);
    const SSlotContent programLeak = contentOf(680);
    ASSERT_GT(programLeak.width, 0);

    STextureCategories an;
    an.an = true;
    CTextureCatalogue::LoadAll(an, folders);
    const SSlotContent addonPaper = contentOf(20);
    EXPECT_EQ(addonPaper.width, 512);
    EXPECT_EQ(addonPaper.height, 512);
    EXPECT_EQ(addonPaper.channels, 3);
    ASSERT_FALSE(addonPaper.bytes.empty());
    EXPECT_EQ(addonPaper.bytes.front(), 0x12);
    EXPECT_EQ(addonPaper.bytes.back(), 0x12);
    // The papers the addon does not bring are gone: no undefined pixels stand in for them.
    EXPECT_EQ(MP_UI_GetTextureData(18), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(24), nullptr);
    // The program's light leaks come back over the addon's row.
    EXPECT_TRUE(contentOf(680) == programLeak);
}

// The families kept as 8-bit files by the program take an addon's textures in the usual
// 16-bit form too, reduced to their high bytes: a crack (read at its size) and a spot
// (whose own files are enlarged four times), each from a file of the slot's size.
TEST_F(TextureCatalogueAddons, EightBitFamiliesTakeSixteenBitAddonTextures)
{
    const QStringList folders = CTextureLoading::TextureFolders(m_sUser);
    markSliderRanges();
    for (const char *prefix : {"2d_crack", "li_spot"}) {
        SCOPED_TRACE(prefix);
        const auto &families = CTextureCatalogue::Families();
        const auto family = std::find_if(families.begin(), families.end(), [prefix](const auto &candidate) {
            return QLatin1String(candidate.prefix) == QLatin1String(prefix);
        });
        ASSERT_NE(family, families.end());
        ASSERT_TRUE(family->form == ETextureFileForm::eRGB24OfSize || family->form == ETextureFileForm::eRGB24Enlarged);
        // Every pixel red 0xA1B2, green 0x5566, blue 0x0F10.
        const qsizetype pixels = qsizetype(family->width) * family->height;
        QByteArray texture;
        texture.reserve(pixels * 6);
        for (qsizetype i = 0; i < pixels; ++i)
            texture.append("\xB2\xA1\x66\x55\x10\x0F", 6);
        QFile file(m_sUser + QStringLiteral("Addons/textures/") + family->FileName(2));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(texture), texture.size());
        file.close();

        CTextureCatalogue::LoadRow(*family, 2, folders);
        const SSlotContent content = contentOf(family->firstSlot + 2);
        EXPECT_EQ(content.width, family->width);
        EXPECT_EQ(content.height, family->height);
        EXPECT_EQ(content.channels, 3);
        EXPECT_EQ(content.kind, family->kind);
        std::vector<uint8_t> expected(size_t(pixels) * 3);
        for (size_t i = 0; i < expected.size(); i += 3) {
            expected[i] = 0xA1;
            expected[i + 1] = 0x55;
            expected[i + 2] = 0x0F;
        }
        EXPECT_TRUE(content.bytes == expected);
    }
}

} // namespace texture_catalogue_test
