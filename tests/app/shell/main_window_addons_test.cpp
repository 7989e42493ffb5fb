// The addon commands of the real main window as a user walks them: packages of every kind
// imported through the command's file dialog, the information box, the restart that takes
// them up (presets in the presets dock, local tone-mapping operators in the
// post-processing dock, textures in their slots), the removal, and the restart that lets
// them go; and the refusals.

#include "modal_script.h"
#include "window_fixture.h"

#include "addons/texture_catalogue.h"
#include "addons/texture_loading.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"

#include "core/engine_buffers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

namespace main_window_addons_test
{

using qm_test::ClickButton;
using qm_test::ModalScript;

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The parts a package brings.
enum EPackagePart { kPresets = 1, kCatalogue = 2, kTextures = 4 };

class MainWindowAddons : public qm_test::MainWindowFixture
{
protected:
    // A package "<file>.praddon" in a folder of its own in the working folder, with the
    // parts asked for: presets named "<file>_*.ini" (a copy of a shipped preset), a
    // catalogue offering a local tone mapper of the given kernel, and the light-shape
    // texture "li_glow<glow>.dat" in the usual 16-bit form, every pixel 0xA1B2 0x5566 0x0F10.
    static QString WritePackage(const QString &file, const QString &name, int parts, const char *kernel = "",
                                int glow = 0)
    {
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("package_") + file) + QLatin1Char('/');
        QDir(folder).removeRecursively();
        QByteArray description = "[Addon]\nname=" + name.toUtf8() +
                                 "\nfamily=2\nhash=290671\nmajorversion=7\nminorversion=23\nbuildversion=3822\n";
        if (parts & kPresets) {
            description += "settings=settings\npresets=" + file.toUtf8() + "_\n";
            const QString shipped = HDRPresetsDockWidget::SystemPresetFolder();
            const QStringList presets = QDir(shipped).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
            EXPECT_FALSE(presets.isEmpty());
            QDir().mkpath(folder + QStringLiteral("settings"));
            EXPECT_TRUE(QFile::copy(shipped + presets.value(0),
                                    folder + QStringLiteral("settings/") + file + QStringLiteral("_look.ini")));
        }
        if (parts & kCatalogue) {
            description += "xml=xml\nppxml=" + file.toUtf8() + ".xml\n";
            writeFile(folder + QStringLiteral("xml/") + file + QStringLiteral(".xml"),
                      "<operators><operator visible=\"1\" version=\"1\" name=\"" + name.toUtf8() +
                          " Mapper\" kernel=\"" + QByteArray(kernel) + "\" type=\"tonemapping\"/></operators>");
        }
        if (parts & kTextures) {
            description += "textures=textures\n";
            QByteArray texture;
            for (int i = 0; i < kGlowSide * kGlowSide; ++i)
                texture.append("\xB2\xA1\x66\x55\x10\x0F", 6);
            writeFile(folder + QStringLiteral("textures/li_glow%1.dat").arg(glow, 2, 10, QLatin1Char('0')), texture);
        }
        writeFile(folder + file + QStringLiteral(".praddon"), description);
        return folder;
    }

    static void Trigger(HDRMainWindow &window, const char *text)
    {
        for (QAction *action : window.findChildren<QAction *>())
            if (action->text() == T(text)) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no command " << text;
    }

    // Answers the next file dialog with the file in the folder.
    static ModalScript::Step ChooseFile(const QString &folder, const QString &name)
    {
        return [folder, name](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_TRUE(dialog);
            dialog->setDirectory(folder);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog *>(dialog)->accept();
        };
    }
    static ModalScript::Step Click(const char *caption)
    {
        return [caption](QWidget *modal) { ClickButton(modal, T(caption)); };
    }

    static void Import(HDRMainWindow &window, const QString &folder, const QString &file)
    {
        ModalScript script({ChooseFile(folder, file), Click("Ok")});
        Trigger(window, "Addon importieren");
        ASSERT_EQ(script.m_Seen.size(), 2u) << file.toStdString();
        EXPECT_TRUE(script.m_Seen[1].startsWith(T("Das Addon wurde erfolgtreich importiert."))) << file.toStdString();
    }

    static void Remove(HDRMainWindow &window, const QString &addons, const QString &file)
    {
        ModalScript script({ChooseFile(addons, file), Click("Ja"), Click("Ok")});
        Trigger(window, "Addon entfernen");
        ASSERT_EQ(script.m_Seen.size(), 3u) << file.toStdString();
        EXPECT_EQ(script.m_Seen[1], file + QStringLiteral("\r\n\r\n") + T("Wollen Sie das Addon wirklich entfernen?"));
        EXPECT_TRUE(script.m_Seen[2].startsWith(T("Das Addon wurde erfolgtreich entfernt."))) << file.toStdString();
    }

    QString Information(HDRMainWindow &window) const
    {
        ModalScript script({Click("Ok")});
        Trigger(window, "Addon Informationen");
        EXPECT_EQ(script.m_Seen.size(), 1u);
        return script.m_Seen.value(0);
    }

    static bool DockOffers(const HDRMainWindow &window, const char *kernel)
    {
        const auto *dock = window.findChild<HDRPostProcessingDockWidget *>();
        return dock && dock->hasKernel(QLatin1String(kernel));
    }

    // Whether the presets dock shows the preset file, loaded.
    static bool PresetShown(const HDRMainWindow &window, const QString &path)
    {
        const auto *dock = window.findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        for (int i = 0; dock && i < dock->boxCount(); ++i)
            if (dock->boxAt(i)->postProcessing && dock->boxAt(i)->postProcessing->GetFilePath() == path)
                return !dock->boxAt(i)->isLoadFailed;
        return false;
    }

    // Loads the light-shape texture as the catalogue does; whether its slot then holds the
    // package's texture, reduced to the family's 8 bits.
    static bool GlowLoaded(const HDRMainWindow &window, int glow)
    {
        const auto &families = CTextureCatalogue::Families();
        const auto family = std::find_if(families.begin(), families.end(), [](const STextureCatalogueFamily &f) {
            return QLatin1String(f.prefix) == QLatin1String("li_glow");
        });
        const int index = glow - family->firstNumber;
        CTextureCatalogue::LoadRow(*family, index, CTextureLoading::TextureFolders(window.GetUserDataPath()));
        const MP_TextureSlot *slot = MP_UI_GetTextureSlot(family->firstSlot + index);
        if (!slot || !slot->pixels || slot->width != kGlowSide || slot->channels != 3)
            return false;
        for (int i = 0; i < kGlowSide * kGlowSide; ++i)
            if (slot->pixels[3 * i] != 0xA1 || slot->pixels[3 * i + 1] != 0x55 || slot->pixels[3 * i + 2] != 0x0F)
                return false;
        return true;
    }

    static constexpr int kGlowSide = 128;
};

// Every kind of package (presets only, textures only, a catalogue only, all three) is
// imported through the command's file dialog, taken up at the next start and used there,
// removed, and let go by the start after. The packages without a catalogue have a start
// of their own while the addon's catalogue folder is empty, as a new user's would.
TEST_F(MainWindowAddons, EveryKindOfPackageThroughImportRestartUseAndRemoval)
{
    const QString addons = m_sUserFolder + QStringLiteral("Addons/");
    const QString green = QStringLiteral("<font color=\"#5fbf5f\">");
    const QString red = QStringLiteral("<font color=\"#bf5f5f\">");
    const QString presets = WritePackage(QStringLiteral("presets"), QStringLiteral("Presets Addon"), kPresets);
    const QString textures =
        WritePackage(QStringLiteral("textures"), QStringLiteral("Textures Addon"), kTextures, "", 5);
    const QString catalogue = WritePackage(QStringLiteral("catalogue"), QStringLiteral("Catalogue Addon"), kCatalogue,
                                           "MP_calcPixelTMmeandiff");
    const QString tone = WritePackage(QStringLiteral("tone"), QStringLiteral("Tone Addon"),
                                      kPresets | kCatalogue | kTextures, "MP_calcPixelTMfattal", 6);

    auto window = Open();
    Import(*window, presets, QStringLiteral("presets.praddon"));
    Import(*window, textures, QStringLiteral("textures.praddon"));
    // Until the restart the addons wait in the restart section only.
    QString text = Information(*window);
    EXPECT_TRUE(text.contains(green + QStringLiteral("presets.praddon - ") + T("Aktivierung"))) << text.toStdString();
    EXPECT_TRUE(text.contains(green + QStringLiteral("textures.praddon - ") + T("Aktivierung")));
    EXPECT_FALSE(text.contains(QStringLiteral(" -> ")));

    window.reset();
    window = Open();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" Addon 'Presets Addon' accepted"))) << m_sOutput.toStdString();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" Addon 'Textures Addon' accepted")));
    EXPECT_TRUE(PresetShown(*window, addons + QStringLiteral("settings/presets_look.ini")));
    EXPECT_TRUE(GlowLoaded(*window, 5));
    Import(*window, catalogue, QStringLiteral("catalogue.praddon"));
    Import(*window, tone, QStringLiteral("tone.praddon"));
    EXPECT_FALSE(DockOffers(*window, "MP_calcPixelTMmeandiff"));
    for (const char *name :
         {"tone.praddon", "tone.ini", "xml/tone.xml", "settings/tone_look.ini", "textures/li_glow06.dat"})
        EXPECT_TRUE(QFileInfo::exists(addons + QLatin1String(name))) << name;

    window.reset();
    window = Open();
    for (int index = 0; index < 4; ++index)
        EXPECT_TRUE(window->IsAddonActive(index)) << index;
    EXPECT_TRUE(DockOffers(*window, "MP_calcPixelTMmeandiff"));
    EXPECT_TRUE(DockOffers(*window, "MP_calcPixelTMfattal"));
    EXPECT_TRUE(PresetShown(*window, addons + QStringLiteral("settings/presets_look.ini")));
    EXPECT_TRUE(PresetShown(*window, addons + QStringLiteral("settings/tone_look.ini")));
    EXPECT_TRUE(GlowLoaded(*window, 5));
    EXPECT_TRUE(GlowLoaded(*window, 6));
    text = Information(*window);
    for (const char *name : {"Catalogue Addon", "Presets Addon", "Textures Addon", "Tone Addon"})
        EXPECT_TRUE(text.contains(green + T("Addon") + QStringLiteral(" -> ") + QLatin1String(name) +
                                  QStringLiteral(" -  ") + T("aktiv") + QStringLiteral("</font><br/><br/>")))
            << name;

    for (const char *file : {"presets.praddon", "textures.praddon", "catalogue.praddon", "tone.praddon"})
        Remove(*window, addons, QLatin1String(file));
    for (const char *name : {"tone.praddon", "tone.ini", "xml/tone.xml", "catalogue.praddon", "presets.ini"})
        EXPECT_FALSE(QFileInfo::exists(addons + QLatin1String(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(addons + QStringLiteral("textures/li_glow06.dat")));
    // The removed addons stay active until the restart, and are listed in both sections.
    text = Information(*window);
    EXPECT_TRUE(text.contains(T("aktiv")));
    EXPECT_TRUE(text.contains(red + QStringLiteral("tone.praddon - ") + T("Deaktivierung")));

    window.reset();
    window = Open();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" Removing: ") + addons + QStringLiteral("textures/li_glow06.dat")));
    EXPECT_TRUE(
        m_sOutput.contains(QStringLiteral(" Removing: ") + addons + QStringLiteral("settings/presets_look.ini")));
    EXPECT_FALSE(QFileInfo::exists(addons));
    EXPECT_FALSE(window->IsAddonActive(0));
    EXPECT_FALSE(DockOffers(*window, "MP_calcPixelTMmeandiff"));
    EXPECT_FALSE(PresetShown(*window, addons + QStringLiteral("settings/tone_look.ini")));
    EXPECT_EQ(Information(*window), T("Es konnten keine importierten Addons gefunden werden."));
}

TEST_F(MainWindowAddons, RefusalsAndARecordThatNamesNothing)
{
    const QString package = WritePackage(QStringLiteral("tone"), QStringLiteral("Tone Addon"), kCatalogue | kTextures,
                                         "MP_calcPixelTMmeandiff", 1);
    const QString addons = m_sUserFolder + QStringLiteral("Addons/");
    // The version message names the version asked for without leading zeros.
    QString description = package + QStringLiteral("tone.praddon");
    QSettings(description, QSettings::IniFormat).setValue(QStringLiteral("Addon/buildversion"), 3823);
    // A catalogue name that leads out of the package.
    const QString hostile = package + QStringLiteral("hostile.praddon");
    QFile::copy(description, hostile);
    QSettings(hostile, QSettings::IniFormat).setValue(QStringLiteral("Addon/ppxml"), QStringLiteral("../../x.xml"));
    QSettings(hostile, QSettings::IniFormat).setValue(QStringLiteral("Addon/buildversion"), 3822);
    // A description cut short after its hash names no version.
    const QString cut = package + QStringLiteral("cut.praddon");
    writeFile(cut, "[Addon]\nname=Cut\nfamily=2\nxml=xml\nppxml=tone.xml\nhash=290671");

    auto window = Open();
    QStringList seen;
    for (const QString &path : {description.replace(QLatin1Char('/'), QLatin1Char('\\')), hostile, cut}) {
        // One script a box: the next box may take the place of the last in memory.
        ModalScript script({Click("Ok")});
        window->ImportAddon(path);
        seen += script.m_Seen;
    }
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[0].startsWith(T("Dieses Addon benötigt mindestens die Programmversion") +
                                   QStringLiteral(" V7.23.3823\r\n\r\n")));
    EXPECT_TRUE(seen[0].endsWith(QStringLiteral("V7.23.03822")));
    EXPECT_TRUE(seen[1].startsWith(T("Das Addon konnte nicht importiert werden.")));
    EXPECT_TRUE(seen[2].startsWith(T("Dieses Addon ist nicht kompatibel zu") + QLatin1Char(' ')));
    EXPECT_FALSE(QFileInfo::exists(addons));
    EXPECT_EQ(window->Statistic()->Value(QStringLiteral("m_iAddonImported")), 3);

    // An addon whose install record was lost: the removal says that nothing was removed.
    writeFile(addons + QStringLiteral("lost.praddon"), "[Addon]\nname=Lost\nfamily=3\n");
    window.reset();
    window = Open();
    {
        ModalScript removal({ChooseFile(addons, QStringLiteral("lost.praddon")), Click("Ja"), Click("Ok")});
        Trigger(*window, "Addon entfernen");
        ASSERT_EQ(removal.m_Seen.size(), 3u);
        EXPECT_TRUE(removal.m_Seen[2].endsWith(T("Für dieses Addon wurden keine installierten Dateien gefunden.")));
    }
    EXPECT_TRUE(QFileInfo::exists(addons + QStringLiteral("lost.praddon")));
    // Not removed, so not waiting for a restart; the unsupported addon stays listed in red.
    const QString text = Information(*window);
    EXPECT_FALSE(text.contains(T("Deaktivierung")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<font color=\"#bf5f5f\">") + T("Addon") +
                                QStringLiteral(" -> Lost -  ") + T("deaktiviert") + QStringLiteral(" - ") +
                                T("erfordert") + QLatin1Char(' ')))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" V7.23.03822</font><br/><br/>")));
}

} // namespace main_window_addons_test
