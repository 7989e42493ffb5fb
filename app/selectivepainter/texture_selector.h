#pragma once
// The selective painter's texture selector: the page of the centre stack on which a texture
// mask gets its texture. It shows the painter's 64 texture slots (ids 800..863, one file
// each in the user texture folder) as an 8 x 8 grid of texture thumbnails, whose overlay
// buttons load a picture into a slot, save a slot as a picture or delete it; below the grid
// the texture-database controls (load, save, reset and create the whole set) and a close
// button. GUI thread only.

#include <QPushButton>
#include <QWidget>

#include <vector>

class CSePa_Selector;
class CSePa_TextureThumbnail;
class QEnterEvent;
class QEvent;
class QHideEvent;
class QResizeEvent;
class QShowEvent;
class QTimer;

namespace GUI
{
class CPushButton;
class CPushButtonHideCapsule;
} // namespace GUI

class CSePa_TextureDatabaseControls : public QWidget
{
    Q_OBJECT
public:
    explicit CSePa_TextureDatabaseControls(CSePa_Selector *selector, QWidget *parent = nullptr);

    void CreateControls();
    // The database button is usable while the set buttons are hidden; the set buttons show
    // while they are shown, save, reset and create only when the set holds a texture.
    void UpdateControls();
    bool SetControlsShown() const { return m_bSetShown; }

public slots:
    void OnShowSetControls();
    void OnHideSetControls();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CSePa_Selector *m_pSelector;
    bool m_bSetShown = false;
    GUI::CPushButton *m_pDatabaseButton = nullptr;
    GUI::CPushButtonHideCapsule *m_pLoadCapsule = nullptr;
    GUI::CPushButtonHideCapsule *m_pSaveCapsule = nullptr;
    GUI::CPushButtonHideCapsule *m_pResetCapsule = nullptr;
    GUI::CPushButtonHideCapsule *m_pCreateCapsule = nullptr;
    QTimer *m_pHideTimer;
};

class CSePa_TextureGeneralControls : public QWidget
{
    Q_OBJECT
public:
    explicit CSePa_TextureGeneralControls(CSePa_Selector *selector, QWidget *parent = nullptr);

    void CreateControls();

private:
    CSePa_Selector *m_pSelector;
    QPushButton *m_pCloseButton = nullptr;
};

class CSePa_Selector : public QWidget
{
    Q_OBJECT
public:
    explicit CSePa_Selector(QWidget *parent = nullptr);

    // The texture of the texture mask being edited (800..863), -1 for none; closing the
    // page confirms it.
    void SetSelectedSlot(int slot) { m_iSelectedSlot = slot; }
    int SelectedSlot() const { return m_iSelectedSlot; }
    bool HasTextures() const { return m_bHasTextures; }
    int ThumbnailCount() const { return int(m_Thumbnails.size()); }
    CSePa_TextureThumbnail *Thumbnail(int position) const;

    // Reads the set anew: which slots hold a texture, their pictures, the selected one.
    void Update();
    // Hides every overlay button of the grid and stops those on their way.
    void HideThumbnailButtons();
    // Empty slots that creating a set would fill take the dim opacity, the others 1.
    void UpdateDimming();
    float DimOpacity() const { return m_fDimOpacity; }

signals:
    void SigTextureSelect(int slot);
    void SigClose();

public slots:
    void OnTextureSelect(int iIdx);
    void OnTextureLoad(int iIdx);
    void OnTextureSave(int iIdx);
    void OnTextureDelete(int iIdx);
    void OnLoadSet();
    void OnSaveSet();
    void OnResetSet();
    void OnCreateSet();
    void OnDimTimeot();
    void OnEnterCreateSetButton();
    void OnLeaveCreateSetButton();
    void OnClose();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void UpdateThumbnailSizes();
    bool IsPosition(int iIdx) const { return iIdx >= 0 && iIdx < int(m_Thumbnails.size()); }

    int m_iColumns;
    int m_iRows;
    int m_iSelectedSlot = -1;
    bool m_bHasTextures = false;
    std::vector<CSePa_TextureThumbnail *> m_Thumbnails;
    CSePa_TextureDatabaseControls *m_pDatabaseControls = nullptr;
    CSePa_TextureGeneralControls *m_pGeneralControls = nullptr;
    QTimer *m_pDimTimer;
    float m_fDimOpacity = 1.0f;
    float m_fDimTarget = 1.0f;
};
