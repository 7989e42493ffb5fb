#pragma once
// The profile bar of the RAW module window: the list of user and camera profiles, the
// profile of the current image's camera (the auto profile), and the buttons that add user
// profiles, save the module's values into the selected profile or take its values again.
//
// The bar holds the values of the selected profile in its profile block; a profile reaches
// the module only through SigProfileDataSet, on which the dialog takes the profile block
// (header included) as its current values.

#include "raw/raw_module_profile_files.h"

#include "foundation/GUI/section_frames.h"

#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>

class QLabel;

namespace GUI
{
class CComboBox;
class CPushButton;
} // namespace GUI

class CRawModule;

class CRawModuleProfileControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CRawModuleProfileControls(CRawModule *module);
    ~CRawModuleProfileControls() override;

    // Reads both profile folders anew (user profiles first), makes the current camera's
    // profile when it has none yet, and rebuilds the list with no item current.
    void LoadProfiles();
    // Enables the buttons from the comparison of the current, default and profile blocks.
    void UpdateButtons();
    // Before the window closes: offers to save a selected profile whose values differ
    // from the current ones.
    void QuerySaveProfile();

    const SRawModuleData &ProfileData() const { return m_ProfileData; }
    // The list index of the current camera's profile; -1 without one.
    int AutoIndex() const { return m_iAutoIndex; }
    bool HasAutoProfile() const;
    // The file name the next user profile gets; empty when every number is taken.
    const QString &NextUserFileName() const { return m_strNextUserFileName; }
    const QList<CRawModuleProfile> &Profiles() const { return m_Profiles; }

    static QString CalcProfileHash(const QString &fileName) { return CRawModuleProfile::CalcHash(fileName); }

signals:
    void SigUpdate(quint32 uiUpdateFlags);
    void SigProfileDataSet(bool bOpenModifiedGroups, bool bUpdateImages);

public slots:
    void OnSetAutoProfile();

private slots:
    void OnProfileSelected(int iCBIdx);
    void OnResetToProfile();
    void OnSaveProfile();
    void OnProfileContextMenu(int iCBIdx, QPoint GlobalPos);
    void OnAddUserProfile();
    void OnAddUserProfileExt();

private:
    void LoadFolder(const QString &folder, int expectedType, QStringList *damaged);
    // The camera's own file, readable but not valid for its name (another hash, an old
    // version): after the user agreed, renamed to a free name beside it; true when it is.
    bool PutInvalidCameraFileAside(const QString &path);
    void RebuildList();
    void AddListItem(const QString &text, const QString &strId, int iType);
    int FindProfile(const CRawModuleProfile::SDesc &desc) const;
    int FindListIndex(const CRawModuleProfile::SDesc &desc) const;
    bool SaveProfile();
    void RenameProfile(int iCBIdx);
    void DeleteProfile(int iCBIdx);
    CRawModuleProfile::SDesc SelectedDesc() const;
    // After a rename or delete: the selected profile's item current again, its values not
    // applied anew.
    void ReselectQuietly();
    void AddUserProfile(bool bFromCurrent);
    QString CameraName() const;
    GUI::CPushButton *MakeButton(const char *objectName, const char *icon, const QString &toolTip);

    CRawModule *m_pModule;
    int m_iAutoIndex = -1;
    QString m_strNextUserFileName;
    QString m_strSelectedProfile;
    SRawModuleData m_ProfileData;
    QList<CRawModuleProfile> m_Profiles;
    QSet<QString> m_KeptInvalidFiles; // camera files the user chose to keep in place
    GUI::CPushButton *m_pAddButton = nullptr;
    GUI::CPushButton *m_pAddCurrentButton = nullptr;
    QLabel *m_pCountLabel = nullptr;
    GUI::CPushButton *m_pResetToDefaultsButton = nullptr;
    GUI::CPushButton *m_pResetToProfileButton = nullptr;
    GUI::CComboBox *m_pProfileList = nullptr;
    GUI::CPushButton *m_pSaveButton = nullptr;
    GUI::CPushButton *m_pAutoProfileButton = nullptr;
};
