// The addon commands of the real main window as a user walks them: a package imported
// through the command's file dialog, the information box, the restart that takes the
// addon up (its local tone-mapping operator in the post-processing dock), the removal,
// and the restart that lets it go.

#include "modal_script.h"
#include "window_fixture.h"

#include "postprocessing/post_processing_dock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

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

class MainWindowAddons : public qm_test::MainWindowFixture
{
protected:
    // A package in the working folder whose catalogue offers a local tone mapper, with
    // one texture file.
    QString WritePackage() const
    {
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("package")) + QLatin1Char('/');
        QDir(folder).removeRecursively();
        writeFile(folder + QStringLiteral("tone.praddon"),
                  "[Addon]\nname=Tone Addon\nfamily=2\nhash=290671\nmajorversion=7\nminorversion=23\n"
                  "buildversion=3822\nxml=xml\nppxml=tone.xml\nsettings=settings\ntextures=textures\n");
        writeFile(folder + QStringLiteral("xml/tone.xml"),
                  "<operators><operator visible=\"1\" version=\"1\" name=\"Tone Addon Mean\" "
                  "kernel=\"MP_calcPixelTMmeandiff\" type=\"tonemapping\"/></operators>");
        writeFile(folder + QStringLiteral("textures/tone_wood.dat"), QByteArray(6 * 4, '\x10'));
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
};

TEST_F(MainWindowAddons, ImportRestartRemoveRestart)
{
    const QString package = WritePackage();
    const QString addons = m_sUserFolder + QStringLiteral("Addons/");
    const QString green = QStringLiteral("<font color=\"#5fbf5f\">");
    const QString red = QStringLiteral("<font color=\"#bf5f5f\">");

    auto window = Open();
    EXPECT_FALSE(DockOffers(*window, "MP_calcPixelTMmeandiff"));
    {
        ModalScript script({ChooseFile(package, QStringLiteral("tone.praddon")), Click("Ok")});
        Trigger(*window, "Addon importieren");
        ASSERT_EQ(script.m_Seen.size(), 2u);
        EXPECT_TRUE(script.m_Seen[1].startsWith(T("Das Addon wurde erfolgtreich importiert.")));
    }
    for (const char *name : {"tone.praddon", "tone.ini", "xml/tone.xml", "textures/tone_wood.dat"})
        EXPECT_TRUE(QFileInfo::exists(addons + QLatin1String(name))) << name;
    // Until the restart the addon waits in the restart section only.
    QString text = Information(*window);
    EXPECT_TRUE(text.contains(green + QStringLiteral("tone.praddon - ") + T("Aktivierung"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" -> ")));
    EXPECT_FALSE(DockOffers(*window, "MP_calcPixelTMmeandiff"));

    window.reset();
    window = Open();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" Addon 'Tone Addon' accepted")));
    EXPECT_TRUE(window->IsAddonActive(0));
    EXPECT_TRUE(DockOffers(*window, "MP_calcPixelTMmeandiff"));
    text = Information(*window);
    EXPECT_EQ(text, green + T("Addon") + QStringLiteral(" -> Tone Addon -  ") + T("aktiv") +
                        QStringLiteral("</font><br/><br/>"));

    {
        ModalScript script({ChooseFile(addons, QStringLiteral("tone.praddon")), Click("Ja"), Click("Ok")});
        Trigger(*window, "Addon entfernen");
        ASSERT_EQ(script.m_Seen.size(), 3u);
        EXPECT_EQ(script.m_Seen[1],
                  QStringLiteral("tone.praddon\r\n\r\n") + T("Wollen Sie das Addon wirklich entfernen?"));
        EXPECT_TRUE(script.m_Seen[2].startsWith(T("Das Addon wurde erfolgtreich entfernt.")));
    }
    for (const char *name : {"tone.praddon", "tone.ini", "xml/tone.xml"})
        EXPECT_FALSE(QFileInfo::exists(addons + QLatin1String(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(addons + QStringLiteral("textures/tone_wood.dat")));
    // The removed addon stays active until the restart, and is listed in both sections.
    text = Information(*window);
    EXPECT_TRUE(text.contains(T("aktiv")));
    EXPECT_TRUE(text.contains(red + QStringLiteral("tone.praddon - ") + T("Deaktivierung")));

    window.reset();
    window = Open();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" Removing: ") + addons + QStringLiteral("textures/tone_wood.dat")));
    EXPECT_FALSE(QFileInfo::exists(addons));
    EXPECT_FALSE(window->IsAddonActive(0));
    EXPECT_FALSE(DockOffers(*window, "MP_calcPixelTMmeandiff"));
    EXPECT_EQ(Information(*window), T("Es konnten keine importierten Addons gefunden werden."));
}

TEST_F(MainWindowAddons, RefusalsAndARecordThatNamesNothing)
{
    const QString package = WritePackage();
    const QString addons = m_sUserFolder + QStringLiteral("Addons/");
    // The version message names the version asked for without leading zeros.
    QString description = package + QStringLiteral("tone.praddon");
    QSettings(description, QSettings::IniFormat).setValue(QStringLiteral("Addon/buildversion"), 3823);
    // A catalogue name that leads out of the package.
    const QString hostile = package + QStringLiteral("hostile.praddon");
    QFile::copy(description, hostile);
    QSettings(hostile, QSettings::IniFormat).setValue(QStringLiteral("Addon/ppxml"), QStringLiteral("../../x.xml"));
    QSettings(hostile, QSettings::IniFormat).setValue(QStringLiteral("Addon/buildversion"), 3822);

    auto window = Open();
    QStringList seen;
    for (const QString &path : {description.replace(QLatin1Char('/'), QLatin1Char('\\')), hostile}) {
        // One script a box: the next box may take the place of the last in memory.
        ModalScript script({Click("Ok")});
        window->ImportAddon(path);
        seen += script.m_Seen;
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].startsWith(T("Dieses Addon benötigt mindestens die Programmversion") +
                                   QStringLiteral(" V7.23.3823\r\n\r\n")));
    EXPECT_TRUE(seen[0].endsWith(QStringLiteral("V7.23.03822")));
    EXPECT_TRUE(seen[1].startsWith(T("Das Addon konnte nicht importiert werden.")));
    EXPECT_FALSE(QFileInfo::exists(addons));
    EXPECT_EQ(window->Statistic()->Value(QStringLiteral("m_iAddonImported")), 2);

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
