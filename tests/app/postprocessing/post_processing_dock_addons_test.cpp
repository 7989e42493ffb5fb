// The post-processing dock with an active addon whose catalogue gives a texture slider:
// the slots the slider may choose are marked for the texture loader, and a range that
// reaches past the slots (up to the largest int) ends at the last slot instead of
// running for ever.

#include "../foundation/fake_main_window.h"
#include "app/model/model_test_support.h"

#include "addons/addon_table.h"
#include "core/engine_buffers.h"
#include "foundation/Helper/user_folder.h"
#include "postprocessing/post_processing_dock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace post_processing_dock_addons_test {

// A main window whose addons are the ones installed in the user folder, read as the
// program reads them at start.
class AddonWindow : public qm_test::FakeMainWindow
{
public:
    AddonWindow()
    {
        testing::internal::CaptureStdout();
        addons.Load(GetUserDataPath());
        testing::internal::GetCapturedStdout();
    }
    QString GetUserDataPath() const override { return Helper::UserFolder(); }
    bool IsAddonActive(int index) const override { return addons.IsActive(index); }
    QString GetAddonOperatorXml(int index) const override { return addons.OperatorXml(index); }

    CAddonTable addons;
};

// Installs an addon whose catalogue gives one texture slider: its description, the
// catalogue, and, for an accepted addon, the install record with the sizes as installed.
void installAddon(int minimum, long long maximum, bool accepted)
{
    const QString folder = Helper::UserFolder() + QStringLiteral("Addons/");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("xml")));
    const QString description = folder + QStringLiteral("textures.praddon");
    const QString catalogue = folder + QStringLiteral("xml/textures.xml");
    const QString record = folder + QStringLiteral("textures.ini");
    for (const QString &path : {description, record})
        QFile::remove(path);
    {
        QSettings ini(description, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Addon"));
        ini.setValue(QStringLiteral("name"), QStringLiteral("textures"));
        ini.setValue(QStringLiteral("family"), 2);
        ini.setValue(QStringLiteral("ppxml"), QStringLiteral("textures.xml"));
    }
    const QString slider = QStringLiteral("<slider visible=\"1\" version=\"0\" name=\"Typ\" min=\"%1\" max=\"%2\" "
                                          "default=\"0.00\" hastexture=\"1\"/>")
                               .arg(minimum)
                               .arg(maximum);
    const QByteArray xml = (QStringLiteral("<operators><operator visible=\"1\" version=\"0\" name=\"Addon texture\" "
                                           "kernel=\"MP_calcAddonTexture\" type=\"color\">") +
                            slider + QStringLiteral("</operator></operators>"))
                               .toUtf8();
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();
    if (!accepted)
        return;
    QSettings ini(record, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Amount"), 2);
    int k = 0;
    for (const QString &path : {description, catalogue}) {
        ini.setValue(QStringLiteral("name%1").arg(k), path);
        ini.setValue(QStringLiteral("size%1").arg(k), QFileInfo(path).size());
        ini.setValue(QStringLiteral("checksize%1").arg(k), true);
        ++k;
    }
}

TEST(PostProcessingDockAddons, TextureSliderRangesEndAtTheLastSlot)
{
    qm_test::StartEngineWithScreenWidth(1920);
    const struct {
        const char *name;
        int minimum;
        long long maximum;
        int firstNeeded, lastNeeded; // -1: none
    } cases[] = {
        {"within the slots", 1000, 1003, 1000, 1003},
        {"up to the largest int", MP_TEXTURE_SLOTS - 2, INT_MAX, MP_TEXTURE_SLOTS - 2, MP_TEXTURE_SLOTS - 1},
        {"from below zero", INT_MIN, 1, 0, 1},
        {"wholly past the slots", INT_MAX - 1, INT_MAX, -1, -1},
    };
    // The slots that the dock marks without the addon (the built-in catalogue's).
    const auto neededSlots = [](bool addonActive) {
        for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot)
            MP_UI_SetTextureNeeded(slot, 0);
        AddonWindow window;
        EXPECT_EQ(window.IsAddonActive(0), addonActive);
        testing::internal::CaptureStdout();
        auto dock = std::make_unique<HDRPostProcessingDockWidget>(QStringLiteral("Expert"), &window);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(dock->hasKernel(QStringLiteral("MP_calcAddonTexture")), addonActive);
        std::vector<int> needed;
        for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot)
            needed.push_back(MP_UI_GetTextureNeeded(slot));
        return needed;
    };
    installAddon(0, 0, false);
    const std::vector<int> builtIn = neededSlots(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        installAddon(c.minimum, c.maximum, true);
        const std::vector<int> needed = neededSlots(true);
        for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot) {
            const bool addon = c.firstNeeded >= 0 && slot >= c.firstNeeded && slot <= c.lastNeeded;
            ASSERT_EQ(needed[size_t(slot)], addon ? 1 : builtIn[size_t(slot)]) << "slot " << slot;
        }
    }
}

} // namespace post_processing_dock_addons_test
