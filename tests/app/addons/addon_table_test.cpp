// The addon table read at start: which installed descriptions count as active, by their
// family and version and by the sizes their install record gives.

#include "addons/addon_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

namespace addon_table_test {

TEST(AddonTable, SupportedFamilyAndVersion)
{
    const struct {
        int family, major, minor, build;
        bool supported;
    } cases[] = {
        {2, 7, 23, 3822, true},
        {2, 7, 23, 3823, false},
        {2, 7, 24, 0, false},
        // No version keys, and no family.
        {2, -1, -1, -1, true},
        {-1, 7, 0, 0, false},
        {3, 7, 0, 0, false},
    };
    for (const auto &c : cases) {
        SAddonInfo info;
        info.family = c.family;
        info.majorversion = c.major;
        info.minorversion = c.minor;
        info.buildversion = c.build;
        EXPECT_EQ(CAddonTable::IsSupported(info), c.supported)
            << c.family << " " << c.major << "." << c.minor << "." << c.build;
    }
    const SAddonInfo missing = CAddonTable::ReadInfo(QStringLiteral("none.praddon"));
    EXPECT_FALSE(missing.active);
    EXPECT_TRUE(missing.name.isEmpty());
    EXPECT_EQ(missing.family, -1);
}

class AddonTableLoad : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sUser = QDir::current().absoluteFilePath(QStringLiteral("user")) + QLatin1Char('/');
        QDir(m_sUser).removeRecursively();
        QDir().mkpath(m_sUser + QStringLiteral("Addons/xml"));
    }

    // A description with its catalogue and an install record that lists both with their
    // sizes as installed.
    void Install(const QString &name, int family, bool withRecord = true) const
    {
        const QString description = m_sUser + QStringLiteral("Addons/") + name + QStringLiteral(".praddon");
        const QString catalogue = m_sUser + QStringLiteral("Addons/xml/") + name + QStringLiteral(".xml");
        {
            QSettings ini(description, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Addon"));
            ini.setValue(QStringLiteral("name"), name);
            ini.setValue(QStringLiteral("family"), family);
            ini.setValue(QStringLiteral("ppxml"), name + QStringLiteral(".xml"));
            ini.setValue(QStringLiteral("presets"), name + QStringLiteral("_"));
            ini.setValue(QStringLiteral("textures_an"), true);
        }
        QFile file(catalogue);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<operators/>");
        file.close();
        if (!withRecord)
            return;
        QSettings record(m_sUser + QStringLiteral("Addons/") + name + QStringLiteral(".ini"), QSettings::IniFormat);
        record.setValue(QStringLiteral("Amount"), 2);
        int k = 0;
        for (const QString &path : {description, catalogue}) {
            record.setValue(QStringLiteral("name%1").arg(k), path);
            record.setValue(QStringLiteral("size%1").arg(k), QFileInfo(path).size());
            record.setValue(QStringLiteral("remove%1").arg(k), true);
            record.setValue(QStringLiteral("checksize%1").arg(k), true);
            ++k;
        }
    }

    QString m_sUser;
};

TEST_F(AddonTableLoad, OnlyAcceptedAddonsAreActiveInNameOrder)
{
    Install(QStringLiteral("a_ok"), 2);
    Install(QStringLiteral("b_family3"), 3);
    Install(QStringLiteral("c_norecord"), 2, false);
    Install(QStringLiteral("d_changed"), 2);
    QFile changed(m_sUser + QStringLiteral("Addons/xml/d_changed.xml"));
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("<!-- edited -->");
    changed.close();

    CAddonTable table;
    testing::internal::CaptureStdout();
    table.Load(m_sUser);
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());

    const struct {
        const char *name;
        bool active;
        int checkState;
    } expected[] = {{"a_ok", true, 0}, {"b_family3", false, 1}, {"c_norecord", false, 0}, {"d_changed", false, 2}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        ASSERT_NE(table.Record(i), nullptr);
        EXPECT_EQ(table.Record(i)->name, QLatin1String(expected[i].name));
        EXPECT_EQ(table.IsActive(i), expected[i].active);
        EXPECT_EQ(table.Record(i)->checkState, expected[i].checkState);
        EXPECT_EQ(table.OperatorXml(i), QLatin1String(expected[i].name) + QStringLiteral(".xml"));
    }
    EXPECT_TRUE(log.contains(QStringLiteral(" Addon 'a_ok' accepted")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Addon 'd_changed' rejected")));
    EXPECT_TRUE(log.contains(QStringLiteral("d_changed.xml -> wrong size: 12/27")));

    // The families of the active addons.
    EXPECT_TRUE(table.AnyActiveWith(&SAddonInfo::textures_an));
    EXPECT_FALSE(table.AnyActiveWith(&SAddonInfo::textures_cd0));

    // Past the installed descriptions, and outside the table, nothing is active.
    for (const int index : {4, 127, -1, 128}) {
        EXPECT_FALSE(table.IsActive(index)) << index;
        EXPECT_TRUE(table.OperatorXml(index).isEmpty()) << index;
        EXPECT_TRUE(table.PresetsPrefix(index).isEmpty()) << index;
    }
}

TEST_F(AddonTableLoad, RecordedSizesOfGoneFiles)
{
    Install(QStringLiteral("a_none"), 2);
    Install(QStringLiteral("b_endless"), 2);
    Install(QStringLiteral("c_lost"), 2);
    // An entry recorded with size 0 (what the import could not open as a file, such as
    // the catalogue folder of a package without a catalogue) passes while it is gone.
    {
        QSettings record(m_sUser + QStringLiteral("Addons/a_none.ini"), QSettings::IniFormat);
        record.setValue(QStringLiteral("name1"), m_sUser + QStringLiteral("Addons/gone/"));
        record.setValue(QStringLiteral("size1"), 0);
    }
    // An Amount far beyond the entries the record holds is read as far as they go.
    {
        QSettings record(m_sUser + QStringLiteral("Addons/b_endless.ini"), QSettings::IniFormat);
        record.setValue(QStringLiteral("Amount"), 2000000000);
    }
    // A file recorded with its size that is gone has changed.
    QFile::remove(m_sUser + QStringLiteral("Addons/xml/c_lost.xml"));

    CAddonTable table;
    testing::internal::CaptureStdout();
    table.Load(m_sUser);
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(table.IsActive(0));
    EXPECT_TRUE(table.IsActive(1));
    EXPECT_FALSE(table.IsActive(2));
    EXPECT_EQ(table.Record(2)->checkState, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("c_lost.xml -> wrong size: 12/0"))) << log.toStdString();
}

TEST_F(AddonTableLoad, DescriptionSizesAreChecked)
{
    const QString path = m_sUser + QStringLiteral("Addons/big.praddon");
    const auto write = [&path](const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // A text longer than any name or folder is left at its default; the others stay.
    write("[Addon]\nname=" + QByteArray(300, 'n') + "\nppxml=cat.xml\nfamily=2\n");
    SAddonInfo info = CAddonTable::ReadInfo(path);
    EXPECT_TRUE(info.name.isEmpty());
    EXPECT_EQ(info.ppxml, QStringLiteral("cat.xml"));
    EXPECT_EQ(info.family, 2);
    // A file far larger than a description is not read at all.
    write("[Addon]\nfamily=2\nname=big\n;" + QByteArray(100 * 1024, 'x') + "\n");
    info = CAddonTable::ReadInfo(path);
    EXPECT_EQ(info.family, -1);
    EXPECT_TRUE(info.name.isEmpty());
    // A serialised value is not decoded into whatever it claims to hold.
    write("[Addon]\nfamily=2\nname=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n");
    info = CAddonTable::ReadInfo(path);
    EXPECT_EQ(info.family, -1);
}

} // namespace addon_table_test
