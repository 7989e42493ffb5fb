/*
 * Keeps the RAW module's profiles, read from the .prf files of a user folder and a camera folder,
 * and offers them in one combo box with buttons to add, save, reset and choose. LoadProfiles fills
 * m_Profiles, and RebuildList derives from it the sorted rows, the camera's own row and the next
 * free user file name, so adding, renaming or deleting a profile must be followed by a rebuild.
 * Rows carry a descriptor of id and type instead of a position, and FindProfile leads from it back
 * to the profile. Choosing a row copies its block to m_ProfileData and emits SigProfileDataSet.
 * That block is then the baseline against which the module's current values are compared for the
 * buttons and for the question about saving.
 */
#include "raw/raw_module_profile_controls.h"

#include "raw/raw_module.h"

#include "model/exposure_series.h"
#include "pipeline/post_processing.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/atomic_files.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

// User profiles are numbered 0 .. 249 in their file names.
constexpr int kRawProfileUserCount = 250;

// The text is passed as an argument and not as the format, so a percent sign in a file name is
// printed as it is. The flush brings each line out at once even when stdout is redirected and
// therefore buffered.
void rawProfileBarLog(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The file, why it could not be written, and that the earlier one is as it was.
void rawProfileNotWritten(QWidget *window, const QString &path, const QString &cause)
{
    GUI::Critical(window, CRawModuleProfileControls::tr("Warnung"),
                  CRawModuleProfileControls::tr("Das Profil konnte nicht gespeichert werden: %1")
                          .arg(Helper::FileWrittenFor(path)) +
                      (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause),
                  CRawModuleProfileControls::tr("Ok"));
}

} // namespace

// Builds the row of controls but reads no profile: the list stays empty and the count at 0 until
// LoadProfiles runs.
CRawModuleProfileControls::CRawModuleProfileControls(CRawModule *module)
    : GUI::CGlobalSectionFrame(module), m_pModule(module)
{
    qRegisterMetaType<CRawModuleProfile::SDesc>("CRawModuleProfile::SDesc");
    setObjectName(QStringLiteral("raw_module_profile_controls"));
    // Room for the 250 numbered user profiles and a few camera profiles before the list has to
    // reallocate; it is no limit.
    m_Profiles.reserve(256);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    const int size = GUI::ScaledSize(26, 1.0f);
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout();
    outer->addLayout(row);

    // This spacer and its twin at the end of the row take up spare width on both sides, and their
    // fixed height keeps the row at least 10 pixels higher than the square buttons.
    row->addItem(new QSpacerItem(10, size + 10, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    m_pAddButton = MakeButton("m_pAddButton", "RawProfileNew", tr("tooltip Raw Adjust Window Add User Profile"));
    row->addWidget(m_pAddButton);
    connect(m_pAddButton, &QPushButton::clicked, this, &CRawModuleProfileControls::OnAddUserProfile);
    m_pAddCurrentButton = MakeButton("m_pAddCurrentButton", "RawProfileNewExt",
                                     tr("tooltip Raw Adjust Window Add User Profile Extended"));
    row->addWidget(m_pAddCurrentButton);
    connect(m_pAddCurrentButton, &QPushButton::clicked, this, &CRawModuleProfileControls::OnAddUserProfileExt);
    row->addSpacing(2 * size);

    m_pCountLabel = new QLabel(tr("Profile (%1):").arg(0), this);
    m_pCountLabel->setObjectName(QStringLiteral("m_pCountLabel"));
    row->addWidget(m_pCountLabel);
    row->addSpacing(size / 2);

    m_pResetToDefaultsButton =
        MakeButton("m_pResetToDefaultsButton", "RAWunbearbeitet", tr("tooltip Raw Adjust Window Reset To Defaults"));
    row->addWidget(m_pResetToDefaultsButton);
    connect(m_pResetToDefaultsButton, &QPushButton::clicked, module, &CRawModule::OnResetToDefaults);
    m_pResetToProfileButton =
        MakeButton("m_pResetToProfileButton", "RAWreset", tr("tooltip Raw Adjust Window Reset To Profile"));
    row->addWidget(m_pResetToProfileButton);
    connect(m_pResetToProfileButton, &QPushButton::clicked, this, &CRawModuleProfileControls::OnResetToProfile);

    m_pProfileList = new GUI::CComboBox(this);
    m_pProfileList->setObjectName(QStringLiteral("m_pProfileList"));
    // The entries are measured when the box is first shown, so a longer name added later does not
    // widen the row.
    m_pProfileList->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pProfileList->setSizePolicy(QSizePolicy::Expanding, m_pProfileList->sizePolicy().verticalPolicy());
    m_pProfileList->setMaxVisibleItems(30);
    m_pProfileList->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window List Of Profiles")));
    row->addWidget(m_pProfileList);
    // This signal also fires when code changes the index. The auto profile button, the context
    // menu and AddUserProfile rely on that to apply a profile, while RebuildList has to block it.
    connect(m_pProfileList, &QComboBox::currentIndexChanged, this, &CRawModuleProfileControls::OnProfileSelected);
    connect(m_pProfileList, &GUI::CComboBox::SigContextMenu, this, &CRawModuleProfileControls::OnProfileContextMenu);

    m_pSaveButton = MakeButton("m_pSaveButton", "RAWsave", tr("tooltip Raw Adjust Window Save Profile"));
    row->addWidget(m_pSaveButton);
    connect(m_pSaveButton, &QPushButton::clicked, this, &CRawModuleProfileControls::OnSaveProfile);
    row->addSpacing(2 * size);
    m_pAutoProfileButton =
        MakeButton("m_pAutoProfileButton", "AutoProfile", tr("tooltip Raw Adjust Window Set Auto Profile"));
    row->addWidget(m_pAutoProfileButton);
    connect(m_pAutoProfileButton, &QPushButton::clicked, this, &CRawModuleProfileControls::OnSetAutoProfile);
    row->addItem(new QSpacerItem(10, size + 10, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
}

CRawModuleProfileControls::~CRawModuleProfileControls() = default;

// The button is a child of this widget and is deleted with it. When the icon theme lacks the name,
// the empty fallback icon leaves a blank button that still has its tool tip.
GUI::CPushButton *CRawModuleProfileControls::MakeButton(const char *objectName, const char *icon,
                                                        const QString &toolTip)
{
    const int size = GUI::ScaledSize(26, 1.0f);
    auto *button = new GUI::CPushButton(this);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
    button->setFixedSize(size, size);
    button->setToolTip(GUI::ToolTipHtml(toolTip));
    return button;
}

QString CRawModuleProfileControls::CameraName() const
{
    // Without a series there is no camera, and so no camera profile to make or select.
    return g_pCurrentExposureSeries ? g_pCurrentExposureSeries->GetCameraName(true) : QString();
}

bool CRawModuleProfileControls::HasAutoProfile() const
{
    // m_iAutoIndex is a row of the list as last rebuilt and is -1 when the current camera has no
    // profile.
    return m_iAutoIndex >= 0 && m_iAutoIndex < m_pProfileList->count();
}

// ---- Loading ---------------------------------------------------------------------------

void CRawModuleProfileControls::LoadFolder(const QString &folder, int expectedType, QStringList *damaged)
{
    // Case-sensitive, so that every name taken ends in exactly the ".prf" it is saved with.
    const QStringList names =
        QDir(folder).entryList(QStringList{QStringLiteral("*.prf")}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
    // Files are refused in two ways: one that cannot be read goes to the damaged list, which
    // LoadProfiles shows to the user, while one that reads but does not fit its name or type is
    // just logged. Neither stops the loop. The folder order does not matter because RebuildList
    // sorts.
    for (const QString &name : names) {
        SRawModuleData block;
        QString problem;
        if (!CRawModuleProfile::ReadFile(folder + QLatin1Char('/') + name, m_pModule->DefaultData(), &block,
                                         &problem)) {
            rawProfileBarLog(QStringLiteral("Profile file is damaged (") + problem + QStringLiteral("): ") + name);
            rawProfileBarLog(QStringLiteral("Profile isn't valid: ") + name);
            damaged->append(name);
            continue;
        }
        // The expected hash is calculated from the file name, and a new profile stores the hash of
        // its own file name. A profile copied to another number therefore still carries the hash
        // of the old name and is not taken.
        if (!block.IsValid(CalcProfileHash(name), expectedType)) {
            rawProfileBarLog(QStringLiteral("Profile isn't valid: ") + name);
            continue;
        }
        CRawModuleProfile profile;
        profile.SetFromFileName(name);
        profile.sData = block;
        // An empty strFile in m_strSelectedProfile means that nothing is selected, so a profile
        // without one could not be told from no choice.
        if (!profile.strFile.isEmpty())
            m_Profiles.append(profile);
    }
}

// Starts from nothing, reads both folders, and creates a profile with default values for the
// current camera when none was taken. Afterwards no row is selected and no SigProfileDataSet has
// been sent, so the values on screen are still those from before.
void CRawModuleProfileControls::LoadProfiles()
{
    m_strSelectedProfile.clear();
    m_ProfileData.Reset();
    m_Profiles.clear();

    QStringList damaged;
    LoadFolder(CRawModuleProfile::GetUserProfilesFolder(), CRawModuleProfile::eUSER, &damaged);
    // Kept apart from the damaged user files at first, because the check below must know whether
    // the current camera's own file is among the damaged ones.
    QStringList damagedCameras;
    LoadFolder(CRawModuleProfile::GetCameraProfilesFolder(), CRawModuleProfile::eCAMERA, &damagedCameras);
    damaged += damagedCameras;

    const QString camera = CameraName();
    // Descriptors hold the name in its ReplaceBlanks form, so the camera name has to be converted
    // before it is compared. Without a series the name is empty and no profile is created.
    if (!camera.isEmpty() && FindProfile({CRawModuleProfile::ReplaceBlanks(camera), CRawModuleProfile::eCAMERA}) < 0) {
        CRawModuleProfile profile;
        profile.strFile = camera;
        profile.sData = m_pModule->DefaultData();
        profile.sData.strName = camera;
        // The same calculation that LoadFolder makes from the name on disk, so the file is
        // accepted at the next load. GetFileName needs strFile, which is why that is set first.
        profile.sData.strHash = CalcProfileHash(profile.GetFileName());
        profile.sData.iType = CRawModuleProfile::eCAMERA;
        // A file of that name that could not be taken is the user's: it is never written
        // over. A damaged one is reported with the others and waits to be mended or
        // removed; one that reads but belongs to another name or version is offered to be
        // put aside.
        if (!QFileInfo::exists(profile.GetPath()) ||
            (!damagedCameras.contains(profile.GetFileName()) && PutInvalidCameraFileAside(profile.GetPath()))) {
            QString cause;
            if (!profile.WriteFile(&cause))
                GUI::ShowWriteFailure(window(), profile.GetPath(), cause);
            // Appended even when the write failed, so the camera has its entry for now. As no file
            // exists then, the next LoadProfiles tries to create it again.
            m_Profiles.append(profile);
        } else {
            rawProfileBarLog(QStringLiteral("Camera profile not created, its file is kept: ") + profile.GetFileName());
        }
    }

    RebuildList();
    setVisible(true);

    // One message names the damaged files of both folders, and it comes after the list has been
    // built and made visible.
    if (!damaged.isEmpty())
        GUI::Information(window(), tr("Information"),
                         tr("Die Datei %1 ist beschädigt.").arg(damaged.join(QStringLiteral(", "))), tr("Ok"));
}

// True means that the file was renamed and its path is free for the new camera profile. A refusal
// or a failed rename is noted in m_KeptInvalidFiles and returns false, and the caller then writes
// nothing.
bool CRawModuleProfileControls::PutInvalidCameraFileAside(const QString &path)
{
    // Asked once per file and run: a "no" leaves the camera without a profile until the
    // program starts again.
    if (m_KeptInvalidFiles.contains(path))
        return false;
    // Looks for a name not yet in use: for x.prf it tries x.prf.invalid, then x.prf.invalid2, then
    // x.prf.invalid3. None of these ends in .prf, so LoadFolder passes over the files put aside.
    QString kept = path + QStringLiteral(".invalid");
    for (int number = 2; QFileInfo::exists(kept); ++number)
        kept = path + QStringLiteral(".invalid") + QString::number(number);
    const QString question =
        tr("Die Datei %1 ist kein gültiges Profil dieser Kamera. Soll ein neues Kameraprofil angelegt werden? Die "
           "Datei bleibt als %2 erhalten.")
            .arg(QFileInfo(path).fileName(), QFileInfo(kept).fileName());
    if (!GUI::SecurityQuery(window(), tr("Kameraprofil"), question, tr("Ja"), tr("Nein"), true, true)) {
        m_KeptInvalidFiles.insert(path);
        return false;
    }
    // QFile::rename does not replace an existing file. If the target name has been taken since the
    // search above, the rename fails and both files stay.
    if (!QFile::rename(path, kept)) {
        m_KeptInvalidFiles.insert(path);
        GUI::Critical(window(), tr("Warnung"), tr("Die Datei %1 konnte nicht umbenannt werden.").arg(path), tr("Ok"));
        return false;
    }
    rawProfileBarLog(QStringLiteral("Camera profile file put aside: ") + kept);
    return true;
}

// ---- The list --------------------------------------------------------------------------

int CRawModuleProfileControls::FindProfile(const CRawModuleProfile::SDesc &desc) const
{
    // The position returned holds until m_Profiles next changes and is not a row of the combo box,
    // which is sorted and may contain a separator.
    for (qsizetype i = 0; i < m_Profiles.size(); ++i)
        if (m_Profiles.at(i).GetDesc() == desc)
            return int(i);
    return -1;
}

int CRawModuleProfileControls::FindListIndex(const CRawModuleProfile::SDesc &desc) const
{
    for (int i = 0; i < m_pProfileList->count(); ++i) {
        const QVariant data = m_pProfileList->itemData(i);
        // The separator row has no descriptor. Without the type check, value() would give a
        // default descriptor for it, which would then be compared as if it were a real one.
        if (data.isValid() && data.metaType() == QMetaType::fromType<CRawModuleProfile::SDesc>() &&
            data.value<CRawModuleProfile::SDesc>() == desc)
            return i;
    }
    return -1;
}

void CRawModuleProfileControls::AddListItem(const QString &text, const QString &strId, int iType)
{
    const CRawModuleProfile::SDesc desc{strId, iType};
    if (FindProfile(desc) >= 0)
        m_pProfileList->addItem(QIcon(), text, QVariant::fromValue(desc));
}

// Derives everything from m_Profiles again and leaves no row selected, so the callers that want to
// keep or set a selection must do so afterwards.
void CRawModuleProfileControls::RebuildList()
{
    m_iAutoIndex = -1;
    m_strNextUserFileName.clear();

    using SRawProfileEntry = std::pair<QString, QString>; // name shown, id
    std::vector<SRawProfileEntry> users;
    std::vector<SRawProfileEntry> cameras;
    QStringList userFiles;
    for (const CRawModuleProfile &profile : std::as_const(m_Profiles)) {
        if (profile.sData.iType == CRawModuleProfile::eUSER) {
            userFiles.append(profile.GetFileName());
            users.emplace_back(profile.sData.strName, profile.GetId());
        } else {
            cameras.emplace_back(profile.sData.strName, profile.GetId());
        }
    }
    // Case is ignored, and the stable sort keeps names that differ only in case in their
    // m_Profiles order. The comparison goes by character code and not by language, so a name
    // starting with "ä" comes after one starting with "z".
    const auto byLowerName = [](const SRawProfileEntry &a, const SRawProfileEntry &b) {
        return a.first.toLower() < b.first.toLower();
    };
    std::stable_sort(users.begin(), users.end(), byLowerName);
    std::stable_sort(cameras.begin(), cameras.end(), byLowerName);

    // A number whose file exists but could not be taken (damaged, or another's hash) stays
    // the user's: the new profile takes the next number that has no file.
    const QString userFolder = CRawModuleProfile::GetUserProfilesFolder();
    // The lowest free number wins. With 0 and 1 loaded and a damaged file at 2, the next name is
    // that of 3; a number freed by deleting is used again. If all 250 are taken the name stays
    // empty, and AddUserProfile then refuses.
    for (int number = 0; number < kRawProfileUserCount; ++number) {
        const QString name = CRawModuleProfile::GetUserProfileFileName(number);
        if (!userFiles.contains(name) && !QFileInfo::exists(userFolder + QLatin1Char('/') + name)) {
            m_strNextUserFileName = name;
            break;
        }
    }

    {
        // Clearing and filling the box changes its current index several times. Unblocked, each
        // change would run OnProfileSelected, which would drop the selection and send out other
        // values over the user's unsaved ones.
        const QSignalBlocker blocker(m_pProfileList);
        m_pProfileList->clear();
        for (const SRawProfileEntry &entry : users)
            AddListItem(entry.first, entry.second, CRawModuleProfile::eUSER);
        // The separator is a row of its own: after three user profiles it is row 3, and the first
        // camera profile is row 4. It is left out when one of the groups is empty.
        if (!users.empty() && !cameras.empty())
            m_pProfileList->insertSeparator(m_pProfileList->count());
        for (const SRawProfileEntry &entry : cameras)
            AddListItem(entry.first, entry.second, CRawModuleProfile::eCAMERA);
        // Qt makes the first item added to an empty box the current one, so the index has to be
        // cleared explicitly.
        m_pProfileList->setCurrentIndex(-1);
    }

    // Looked up after the filling, since the index is a row of the new list.
    const QString camera = CameraName();
    if (!camera.isEmpty())
        m_iAutoIndex = FindListIndex({CRawModuleProfile::ReplaceBlanks(camera), CRawModuleProfile::eCAMERA});
    m_pCountLabel->setText(tr("Profile (%1):").arg(m_Profiles.size()));
}

// Without a current row just the plain add button is enabled. Otherwise the module's values are
// compared with the defaults and with m_ProfileData, the block of the selected profile as last
// loaded or saved.
void CRawModuleProfileControls::UpdateButtons()
{
    bool toDefaults = false;
    bool toProfile = false;
    bool toAuto = false;
    const int current = m_pProfileList->currentIndex();
    if (current >= 0 && current < m_pProfileList->count()) {
        const SRawModuleData &values = m_pModule->CurrentData();
        toDefaults = !values.IsEqual(m_pModule->DefaultData());
        toProfile = !values.IsEqual(m_ProfileData);
        toAuto = HasAutoProfile() && m_iAutoIndex != current;
    }
    m_pResetToDefaultsButton->setEnabled(toDefaults);
    // Values equal to the defaults would give the same profile as the plain add button, so both
    // buttons need a difference from the defaults.
    m_pAddCurrentButton->setEnabled(toDefaults);
    m_pResetToProfileButton->setEnabled(toProfile);
    m_pSaveButton->setEnabled(toProfile);
    m_pAutoProfileButton->setEnabled(toAuto);
    m_pAddButton->setEnabled(true);
}

// ---- Choosing, saving and resetting ----------------------------------------------------

void CRawModuleProfileControls::OnProfileSelected(int iCBIdx)
{
    rawProfileBarLog(QStringLiteral("GCRawModuleProfileControls::OnProfileSelected() -> Index: ") +
                     QString::number(iCBIdx));
    // Begins with no selection and the default block, and replaces both when the row leads to a
    // profile. An index of -1 therefore still ends in the signal, with the defaults as profile
    // data.
    m_strSelectedProfile.clear();
    m_ProfileData = m_pModule->DefaultData();
    if (iCBIdx >= 0 && iCBIdx < m_pProfileList->count()) {
        const QVariant data = m_pProfileList->itemData(iCBIdx);
        if (data.metaType() == QMetaType::fromType<CRawModuleProfile::SDesc>()) {
            const int found = FindProfile(data.value<CRawModuleProfile::SDesc>());
            if (found >= 0) {
                m_strSelectedProfile = m_Profiles.at(found).strFile;
                m_ProfileData = m_Profiles.at(found).sData;
            }
        }
    }
    emit SigProfileDataSet(true, true);
}

void CRawModuleProfileControls::OnSetAutoProfile()
{
    // Changing the index runs OnProfileSelected, which does the actual work; when the row is
    // already current, nothing happens.
    if (HasAutoProfile())
        m_pProfileList->setCurrentIndex(m_iAutoIndex);
}

void CRawModuleProfileControls::OnResetToProfile()
{
    // m_ProfileData still holds the block as loaded or last saved, so sending the signal again is
    // enough and no file is read.
    if (GUI::SecurityQuery(this, tr("Einstellungen zurücksetzen"),
                           tr("Sollen die Einstellungen auf die gespeicherten Werte zurückgesetzt werden?"), tr("Ja"),
                           tr("Nein"), true, true))
        emit SigProfileDataSet(true, true);
}

void CRawModuleProfileControls::OnSaveProfile()
{
    if (!GUI::SecurityQuery(this, tr("Einstellungen speichern"), tr("Sollen die Einstellungen gespeichert werden?"),
                            tr("Ja"), tr("Nein"), true, true))
        return;
    // Here the values on screen already equal m_ProfileData, so the signal carries false, false
    // and not the true, true of a selection or a reset.
    if (SaveProfile())
        emit SigProfileDataSet(false, false);
}

// Writes the file first and then brings m_ProfileData and m_Profiles into line with it. It needs a
// selected profile: UpdateButtons enables the save button with a current row, and QuerySaveProfile
// checks the name itself. The question to the user is left to the callers.
bool CRawModuleProfileControls::SaveProfile()
{
    // One copy serves the file, the baseline and the list entry, so the three agree whatever
    // happens to the module's block meanwhile.
    const SRawModuleData values = m_pModule->CurrentData();
    CRawModuleProfile profile;
    profile.strFile = m_strSelectedProfile;
    profile.sData = values;
    // A save that failed leaves the file, the list and the profile block as they were; the
    // values on screen stay too.
    if (QString cause; !profile.WriteFile(&cause)) {
        rawProfileNotWritten(window(), profile.GetPath(), cause);
        return false;
    }
    m_ProfileData = values;
    // A later selection takes its values from m_Profiles and not from the file, so without this
    // update choosing the profile again would bring back the values from before the save.
    const int found = FindProfile({CRawModuleProfile::ReplaceBlanks(m_strSelectedProfile), values.iType});
    if (found >= 0)
        m_Profiles[found] = profile;
    return true;
}

// Has to run before the selection changes, because OnProfileSelected replaces both the name and
// the baseline used here. It asks nothing when no profile is selected or the values are unchanged,
// and a failed write is reported by SaveProfile.
void CRawModuleProfileControls::QuerySaveProfile()
{
    if (m_strSelectedProfile.isEmpty() || m_pModule->CurrentData().IsEqual(m_ProfileData))
        return;
    if (GUI::SecurityQuery(this, tr("Profil speichern"), tr("Soll das Profil gespeichert werden?"), tr("Ja"),
                           tr("Nein"), true, true))
        SaveProfile();
}

// ---- Context menu: select, rename, delete ----------------------------------------------

void CRawModuleProfileControls::OnProfileContextMenu(int iCBIdx, QPoint GlobalPos)
{
    if (iCBIdx < 0 || iCBIdx >= m_pProfileList->count())
        return;
    const bool other = iCBIdx != m_pProfileList->currentIndex();
    QMenu menu(this);
    QAction *activate = menu.addAction(QIcon::fromTheme(QStringLiteral("RAWProfileActivate")), tr("Auswählen"));
    activate->setData(0);
    activate->setEnabled(other);
    QAction *rename = menu.addAction(QIcon::fromTheme(QStringLiteral("RAWProfileRename")), tr("Umbennen"));
    rename->setData(1);
    QAction *remove = menu.addAction(QIcon::fromTheme(QStringLiteral("RAWProfileDelete")), tr("Löschen"));
    remove->setData(2);
    // The selected profile cannot be deleted from the menu, so ReselectQuietly still finds its row
    // afterwards. Renaming it is allowed.
    remove->setEnabled(other);
    // The menu gets its size before it is shown, because the position below is calculated from its
    // height.
    menu.adjustSize();
    // The menu opens with its lower edge at the click.
    const QAction *chosen = menu.exec(QPoint(GlobalPos.x(), GlobalPos.y() - menu.height()));
    if (!chosen)
        return;
    // Closes the list before a rename or delete dialog opens.
    m_pProfileList->hidePopup();
    switch (chosen->data().toInt()) {
    case 0:
        m_pProfileList->setCurrentIndex(iCBIdx);
        break;
    case 1:
        RenameProfile(iCBIdx);
        break;
    case 2:
        DeleteProfile(iCBIdx);
        break;
    default:
        break;
    }
}

// Changes the name shown, which is stored inside the block. The file keeps its name, and with it
// the hash stays valid. What is written is the stored block from m_Profiles, so unsaved changes on
// screen do not reach the file.
void CRawModuleProfileControls::RenameProfile(int iCBIdx)
{
    if (iCBIdx < 0 || iCBIdx >= m_pProfileList->count())
        return;
    const int found = FindProfile(m_pProfileList->itemData(iCBIdx).value<CRawModuleProfile::SDesc>());
    if (found < 0)
        return;
    const QString name = GUI::GetText(this, tr("Profil umbennen"), tr("Vergeben sie einen Namen:"),
                                      m_Profiles.at(found).sData.strName, tr("OK"), tr("Abbrechen"));
    if (name.isEmpty())
        return;
    // Works on a copy, so that a failed write leaves the entry in m_Profiles with its old name.
    CRawModuleProfile renamed = m_Profiles.at(found);
    renamed.sData.strName = name;
    if (QString cause; !renamed.WriteFile(&cause)) {
        rawProfileNotWritten(window(), renamed.GetPath(), cause);
        return;
    }
    m_Profiles[found] = renamed;
    // The selected profile's values stay on screen unsaved, under its new name: a later
    // save writes the name along with them.
    if (!m_strSelectedProfile.isEmpty() && renamed.GetDesc() == SelectedDesc()) {
        m_ProfileData.strName = name;
        SRawModuleData &values = m_pModule->CurrentData();
        // The module's block gets the new name just when its type and hash show that it belongs to
        // this profile; the baseline above is renamed in either case.
        if (values.iType == renamed.sData.iType && values.strHash == renamed.sData.strHash)
            values.strName = name;
    }
    // The new name can move the row to another place in the sorted list, so the old index is of no
    // use from here on.
    RebuildList();
    ReselectQuietly();
}

void CRawModuleProfileControls::DeleteProfile(int iCBIdx)
{
    if (iCBIdx < 0 || iCBIdx >= m_pProfileList->count())
        return;
    if (!GUI::SecurityQuery(this, tr("Profil löschen"), tr("Soll das Profil wirklich gelöscht werden?"), tr("Ja"),
                            tr("Nein"), true, true))
        return;
    const int found = FindProfile(m_pProfileList->itemData(iCBIdx).value<CRawModuleProfile::SDesc>());
    // The entry goes when its file was really removed. If it were dropped while the file stayed,
    // the profile would come back with the next LoadProfiles.
    if (found >= 0 && !m_Profiles.at(found).strFile.isEmpty() && QFile::remove(m_Profiles.at(found).GetPath()))
        m_Profiles.removeAt(found);
    RebuildList();
    ReselectQuietly();
}

// OnProfileSelected sets the name and the type together, so the pair is meaningful as long as
// m_strSelectedProfile is not empty; callers check that first.
CRawModuleProfile::SDesc CRawModuleProfileControls::SelectedDesc() const
{
    return {CRawModuleProfile::ReplaceBlanks(m_strSelectedProfile), m_ProfileData.iType};
}

void CRawModuleProfileControls::ReselectQuietly()
{
    // The rebuilt list shows the selected profile again without applying it: the values on
    // screen, changed or not, are the user's until they choose a profile.
    if (!m_strSelectedProfile.isEmpty())
        m_pProfileList->SetCurrentIndex(FindListIndex(SelectedDesc()), true);
    // Sent even without a selected profile, because the rebuild has changed the list and cleared
    // its index in any case.
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

// ---- Adding user profiles --------------------------------------------------------------

void CRawModuleProfileControls::AddUserProfile(bool bFromCurrent)
{
    // RebuildList left the name empty because each number from 0 to 249 is in use or has a file.
    if (m_strNextUserFileName.isEmpty()) {
        GUI::Information(this, tr("Information"), tr("Es können keine weiteren User Profile hinzugefügt werden."),
                         tr("Ok"));
        return;
    }
    const QString name = GUI::GetText(this, tr("User Profil hinzufügen"), tr("Vergeben sie einen Namen:"),
                                      tr("Mein Profil"), tr("OK"), tr("Abbrechen"));
    if (name.isEmpty())
        return;
    CRawModuleProfile profile;
    profile.SetFromFileName(m_strNextUserFileName);
    // The copied block brings along the name, hash and type of its source, so the next three lines
    // replace them. With the hash of another file, LoadFolder would refuse the new profile at the
    // next load.
    profile.sData = bFromCurrent ? m_pModule->CurrentData() : m_pModule->DefaultData();
    profile.sData.strName = name;
    profile.sData.strHash = CalcProfileHash(profile.GetFileName());
    profile.sData.iType = CRawModuleProfile::eUSER;
    if (QString cause; !profile.WriteFile(&cause)) {
        rawProfileNotWritten(window(), profile.GetPath(), cause);
        return;
    }
    // The order matters: the profile must be in m_Profiles before the rebuild, as AddListItem
    // skips unknown descriptors, and its row is known after the rebuild.
    m_Profiles.append(profile);
    RebuildList();
    int index = FindListIndex(profile.GetDesc());
    // Falls back to the row of the earlier selection when the new profile has no row.
    if (index < 0 && !m_strSelectedProfile.isEmpty())
        index = FindListIndex({CRawModuleProfile::ReplaceBlanks(m_strSelectedProfile), m_ProfileData.iType});
    // The rebuild left the index at -1, so even row 0 counts as a change and OnProfileSelected
    // applies the new profile. With bFromCurrent its block holds the values already on screen;
    // otherwise it holds the defaults.
    if (index >= 0)
        m_pProfileList->setCurrentIndex(index);
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleProfileControls::OnAddUserProfile()
{
    rawProfileBarLog(QStringLiteral("CRawModuleProfileControls::OnAddUserProfile()"));
    AddUserProfile(false);
}

void CRawModuleProfileControls::OnAddUserProfileExt()
{
    rawProfileBarLog(QStringLiteral("CRawModuleProfileControls::OnAddUserProfileExt()"));
    AddUserProfile(true);
}
