#pragma once
// One stored preset in the presets dock: its picture on the current image, its name as
// the box title and a column of small buttons (favourite, duplicate, reset, save,
// rename, delete, search tag). The box owns the preset's settings; the dock reacts to
// its signals and writes the files that outlive the box (copies, deletions).
//
// The favourites list "favourites.ini" in the user folder is one full preset path per
// line; it is read afresh for every question and rewritten whole for every change.

#include "foundation/dock_style_interfaces.h"

#include <QGroupBox>
#include <QPixmap>
#include <QSize>
#include <QString>

class CPostProcessing;
class HDRExposureLabel;
namespace GUI
{
class CPushButton;
} // namespace GUI

class HDRPresetGroupBox : public QGroupBox, public IPresetGroupBoxStyle
{
    Q_OBJECT
public:
    // Without editable the box has no save, rename, delete and search tag buttons.
    HDRPresetGroupBox(QWidget *parent, bool editable);
    ~HDRPresetGroupBox() override;

    // The picture size for the screen class: 270 x 205, 350 x 265 or 460 x 347.
    static QSize PictureSize();

    // Binds the box to a preset file and loads it (title, flags, favourite).
    void setPresetFile(const QString &filePath);
    // Renders the preset on the current series' preview image at the picture's size, on
    // the calling thread, and shows it.
    void createPreview();
    // Shows what the last small run left in the thumbnail result buffer.
    void updatePreview();
    // Shows a picture rendered elsewhere (the dock's background previews).
    void setPreviewPixmap(const QPixmap &picture);
    void clearPreview();
    void setHighlighted(bool highlighted);
    bool isHighlighted() const;
    void setResetEnabled(bool enabled);
    // Every button hidden and the picture without highlight (plain preview pictures).
    void hideControls();
    void updateFavouriteIcon();

    // ---- What a style switch refreshes
    void SetLabelHighlighted(bool highlighted) override { setHighlighted(highlighted); }
    void RepaintBox() override { repaint(); }

    // The favourites list; neither touches a box. Paths compare without regard to case.
    static bool isFavourite(const QString &filePath);
    // False when the list could not be written (it is then left as it was, and the user told).
    static bool setFavourite(bool add, const QString &filePath);
    static QString FavouritesFilePath();

    // ---- Parts, as the dock and the main window use them (null where not created)
    HDRExposureLabel *previewLabel = nullptr;
    GUI::CPushButton *favouriteButton = nullptr;
    GUI::CPushButton *renameButton = nullptr;
    GUI::CPushButton *resetButton = nullptr;
    GUI::CPushButton *saveButton = nullptr;
    GUI::CPushButton *searchTagButton = nullptr;
    GUI::CPushButton *copyButton = nullptr;
    GUI::CPushButton *deleteButton = nullptr;
    GUI::CPushButton *moveUpButton = nullptr; // no box creates move buttons
    GUI::CPushButton *moveDownButton = nullptr;
    CPostProcessing *postProcessing = nullptr; // owned

    bool isUserPreset = false;  // the file path contains "_vu_"
    bool isCalculated = false;  // the preset is the one applied to the main image
    bool isPreviewDone = false; // the picture is on its way or shown since the last restart
    // Passes the dock's category and search filter. (Hides QWidget::isVisible() inside
    // this class; the widget's own visibility is asked through QWidget.)
    bool isVisible = true;
    bool isEditable = false;
    bool isLoadFailed = false; // the last load of the preset file failed

public slots:
    void labelClicked() override;
    void tagClicked();
    void renameClicked();
    void reloadButtonClicked();
    void reloadClicked(bool bForceUpdate, bool askforreload);
    void saveClicked();
    void favouriteClicked();
    void copyClicked();
    void deleteClicked();
    void moveUpClicked();
    void moveDownClicked();

signals:
    void labelClicked(HDRPresetGroupBox *pPresetGroupBox);
    void copyPresetClicked(HDRPresetGroupBox *pPresetGroupBox, QString DisplayName);
    void favouritePresetClicked(HDRPresetGroupBox *pPresetGroupBox);
    void deletePresetClicked(HDRPresetGroupBox *pPresetGroupBox);
    void movePresetUpClicked(HDRPresetGroupBox *pPresetGroupBox);
    void movePresetDownClicked(HDRPresetGroupBox *pPresetGroupBox);

private:
    GUI::CPushButton *AddButton(const char *icon, const QString &toolTip, void (HDRPresetGroupBox::*slot)(),
                                int maxHeight);
    // Runs a text dialog of the box; false when it was cancelled.
    bool AskText(const QString &title, const QString &label, QString &text);
    // A question before a destructive step; yes without asking while the options
    // switch the safety questions off.
    bool Confirm(const QString &title, const QString &text);
    void RefreshTitle();
    void DisableResetAndSave();
    // Writes the preset to its own file; tells the user when that failed.
    bool SaveToOwnFile();
};
