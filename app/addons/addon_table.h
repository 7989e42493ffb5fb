#pragma once
// The installed addons as the program reads them once per start: up to 128 descriptions
// (".praddon" ini files in "Addons/" of the user folder, group "Addon"), each checked
// against its install record beside it (the same name with ".ini"). Only an accepted
// addon is active; its operator catalogue and preset files are then taken up by the
// post-processing and presets docks while they are built.

#include <QString>

#include <array>
#include <cstdint>

class QSettings;

struct SAddonInfo {
    bool active = false;
    QString name;
    bool textures_2d = false;
    bool textures_3d = false;
    bool textures_an = false;
    bool textures_li = false;
    bool textures_nat = false;
    bool textures_cd0 = false;
    bool textures_cd2 = false;
    QString ppxml;
    QString settings;
    QString textures;
    QString xml;
    QString presets;
    int addonversion = -1;
    int family = -1;
    int majorversion = -1;
    int minorversion = -1;
    int buildversion = -1;
    int hash = 0;
    // 0: no objection (accepted, or no usable install record); 1: not supported (family
    // or version); 2: an installed file has another size than its record says.
    int checkState = 0;
};

class CAddonTable
{
public:
    static constexpr int kSize = 128;
    // The program's own version as one number: major x 10,000,000 + minor x 100,000 +
    // build. An addon that asks for more is not supported.
    static constexpr long long kProgramVersion = 72303822;

    // The description's keys over the defaults; a missing or unreadable file leaves the
    // defaults (inactive, family -1).
    static SAddonInfo ReadInfo(const QString &path);
    static bool IsSupported(const SAddonInfo &info);
    // The install record's file name: the description's up to its last "." with ".ini".
    static QString RecordName(const QString &descriptionName);
    // The low 32 bits of the file's size as an install record keeps it; 0 when the file
    // cannot be opened.
    static int32_t RecordedSize(const QString &path);
    // How many entries of an install record are worth reading: its Amount, bounded by
    // the keys the file holds.
    static int RecordEntries(const QSettings &record);

    // Reads and checks the descriptions in "Addons/" below `userDataPath` (which ends
    // with "/"), in name order, with the start-up log lines. A checked file whose size
    // differs from the recorded one counts as changed (a file that is gone has size 0).
    void Load(const QString &userDataPath);

    // False, or empty, for every index outside 0..127.
    bool IsActive(int index) const;
    QString OperatorXml(int index) const;
    QString PresetsPrefix(int index) const;
    const SAddonInfo *Record(int index) const;
    // Whether any active addon has the texture family flag set (for example
    // &SAddonInfo::textures_an): the texture loading then loads that system family.
    bool AnyActiveWith(bool SAddonInfo::*flag) const;

private:
    std::array<SAddonInfo, kSize> m_Records;
};
