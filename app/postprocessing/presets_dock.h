#pragma once
// The presets dock: every stored post-processing preset (shipped, addon and user preset
// files) as a box with a small picture of the preset on the current image. A click on a
// box applies its preset through the main window; the panel above the boxes filters them
// by category, favourites and search text; the boxes' buttons copy, rename, tag, reset,
// save and delete presets; import and export take preset files in and out; a project
// keeps the selection and a copy of every preset with unsaved changes.
//
// The pictures are rendered in the background on a reduced copy of the current image
// (CPresetPreviewRenderer), one preset at a time, while the dock goes on answering.
// Every calculation of the main image stops them first and lets them go on afterwards.
//
// The member definitions are split by concern:
//   presets_dock.cpp           construction, preset sources, the box list and its layout
//   presets_dock_filters.cpp   the top panel: category buttons, search text and tags
//   presets_dock_previews.cpp  the preview timer, stop and restart, global settings
//   presets_dock_files.cpp     user preset file names, copy, export and import
//   presets_dock_project.cpp   the dock's part of a project

#include "foundation/dock_widgets.h"
#include "foundation/project_participants.h"
#include "foundation/dock_style_interfaces.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/preset_preview_renderer.h"
#include "postprocessing/presets_dock_link.h"

#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVarLengthArray>
#include <QVector>

#include <cstdint>

class CPostProcessing;
class QGridLayout;
class QScrollArea;
namespace GUI
{
class CComboBox;
class CLineEdit;
class CPushButton;
} // namespace GUI

// A category filter button: the category key it stands for and its display text.
class _QPushButton : public QPushButton
{
    Q_OBJECT
public:
    _QPushButton(QWidget *parent, const QString &text, const QString &key);

    QString m_sKey;
    QString m_sText;
};

class HDRPresetsDockWidget : public HDRDockWidget, public IProject, public IPresetsDockLink, public IPresetsDockStyle
{
    Q_OBJECT
public:
    // Lists and loads every preset. Without a single shipped preset the program cannot
    // work: it says so and ends.
    HDRPresetsDockWidget(const QString &title, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~HDRPresetsDockWidget() override;

    void GetHelpText(QString &text) override;

    // ---- Project participant
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;

    // ---- The boxes
    // The first box whose picture is highlighted, or null.
    HDRPresetGroupBox *getSelectedPresetBox() override;
    // The caller keeps the index within 0..boxCount()-1.
    HDRPresetGroupBox *boxAt(int index) const { return m_PresetBoxes[index]; }
    int boxCount() const { return int(m_PresetBoxes.size()); }
    int indexOfBox(const HDRPresetGroupBox *box) const;
    // A new box for the file at the end of the list (not laid out yet).
    HDRPresetGroupBox *addPresetBox(const QString &filePath, bool editable);
    void relayoutBoxes();
    // Selects and applies the first visible box, unless auto activation is held off.
    void ActivateFirstPresetInCategory();
    void ensureSelectedVisible();
    void scrollToEnd();
    // For the main window's project reset: stops the previews and removes every picture;
    // drops the unsaved changes of every preset.
    void clearPreviews();
    void reloadAllPresets();

    // ---- Panel (presets_dock_filters.cpp)
    void EnableFilterButtons();
    void updateFilterButtonTexts();
    void FillFilterTagComboBoxFromPresets();
    void resetSearchControls();
    // The key of the last checked category button; empty for none or all presets.
    QString checkedCategoryKey() const;
    int filterButtonCount() const { return int(m_FilterButtons.size()); }
    _QPushButton *filterButton(int index) const { return m_FilterButtons[index]; }
    int favouritesButtonIndex() const { return m_iFavouritesButtonIndex; }

    // ---- Previews (presets_dock_previews.cpp)
    // Stops the timer, drops the queued pictures and waits for the one being rendered.
    void stopPreviews() override;
    // Invalidates every picture, selects and applies the selected preset, renders it
    // first and starts the timer (with restartTimer). While the previews are paused it
    // only notes the restart, which the end of the last pause then makes.
    void restartPreviews(bool restartTimer) override;
    void restartPreviews() { restartPreviews(true); }
    // The one way to hold the previews off (a calculation, a window that uses the engine):
    // pauses nest, the first stops the previews as stopPreviews does, and nothing starts
    // them again before the last pause ends; resumePreviews ends one. At the last end the
    // previews go on: with a restart asked for meanwhile, else with the timer at 20 ms.
    void pausePreviews() override;
    void resumePreviews() override;
    bool previewsPaused() const { return m_iPauseCount > 0; }
    // The current image changed: every picture is rendered again from a new copy.
    void invalidatePreviews();
    // Global settings of the post-processing dock that every preset takes over.
    void setColorFilterParameters(float hue, float strength) override { setFilterValues(hue, strength); }
    void setFilterValues(float hue, float strength);
    void setFilmType(int filmType) override;
    void setStructureParameters(int type, float smoothing, float value1, float value2, float value3, float value4,
                                bool active, int colour1, int colour2, int colour3, int colour4) override;
    // Pictures queued or being rendered.
    int pendingPreviews() const { return m_Renderer.Pending(); }
    QTimer &previewTimer() { return m_PreviewTimer; }

    // ---- File operations (presets_dock_files.cpp)
    // 0 importable, 1 no "TimeStamp", 2 no "DisplayName", 3 no "Category", 4 incompatible
    // version, 5 already there, 6 an addon preset.
    int checkImportFile(const QString &filePath) const;
    // The user folder ("/" at the end).
    static QString UserPresetFolder();
    static QString SystemPresetFolder();

    // ---- What a style switch asks
    bool IsDockVisible() const override { return QWidget::isVisible(); }

signals:
    void updatePostProcessing(CPostProcessing *pPostProcessing, HDRPresetGroupBox *pPresetGroupBox);
    void updatePostProcessing(CPostProcessing *pPostProcessing, HDRPresetGroupBox *pPresetGroupBox, bool bPreview);
    void combineClicked();
    // The preset's box is being deleted: whoever holds the settings lets go of them.
    void presetRemoved(CPostProcessing *pPostProcessing);

public slots:
    void resetLabelHighlights();
    void resetCalculatedStates();
    void labelClicked(HDRPresetGroupBox *pPresetGroupBox);
    void copyPresetClicked(HDRPresetGroupBox *pPresetGroupBox, QString DisplayName);
    void favouritePresetClicked(HDRPresetGroupBox *pPresetGroupBox);
    void deletePresetClicked(HDRPresetGroupBox *pPresetGroupBox);
    void movePresetUpClicked(HDRPresetGroupBox *pPresetGroupBox);
    void movePresetDownClicked(HDRPresetGroupBox *pPresetGroupBox);
    QString createNewPresetFilePath();
    void createNewPresetFromFilePath(QString FilePath);
    void combineButtonClicked();
    // Every preset that passes the filter applied in turn: saved as pictures of an HTML
    // gallery, or compared in the variant browser (presets_dock_gallery.cpp).
    void galleryButtonClicked();
    void presetBrowserButtonClicked();
    void setAllVisibleStates();
    void filterButtonClicked();
    void importButtonClicked();
    void exportButtonClicked();
    void shopButtonClicked();
    void updateSearchFilterList();
    void filterTagComboBoxIndexChanged(int index);

private slots:
    void createOnePreview();
    void previewRendered(int token, const QPixmap &picture);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // ---- Panel
    QWidget *createTopPanel();
    _QPushButton *addFilterButton(QWidget *parent, const QString &text, const QString &key, int height);
    // A click on the button, or without a button only the visible states anew.
    void ApplyFilterClick(_QPushButton *sender);
    // Clicks a filter button while the first preset of the new view must not be chosen.
    void clickWithoutActivation(int buttonIndex);

    // ---- Previews
    // The reduced copy of the current image; false when there is no image.
    bool PrepareSource();
    // Queues the first outstanding box of the category (any category when empty); true
    // when one was queued.
    bool QueueFirstOutstanding(const QString &category);
    void QueuePreview(HDRPresetGroupBox *box);
    // Stops the renderer; pictures it had not shown yet become outstanding again.
    void CancelRenderer();
    HDRPresetGroupBox *BoxOfToken(int token) const;

    // ---- Gallery and browser
    // Applies box's preset as a click would, and highlights only it.
    void SelectBoxInRun(HDRPresetGroupBox *box);
    // The boxes that pass the filter now (shown in the dock), in list order.
    QVector<int> FilteredBoxIndexes() const;
    bool AskRunQuestion(const QString &title, const QString &text);

    // ---- Files
    // Adds a written user preset file as a new box, shows, selects and applies it.
    void AddNewUserPreset(const QString &filePath);
    bool IsSecurityQueryOn() const;

    QWidget *m_pTopPanel = nullptr;
    QVarLengthArray<_QPushButton *, 256> m_FilterButtons;
    QStringList m_FilterButtonTexts;
    GUI::CComboBox *m_pSearchTagComboBox = nullptr;
    GUI::CLineEdit *m_pSearchLineEdit = nullptr;
    QStringList m_SearchTags;
    GUI::CPushButton *m_pGalleryButton = nullptr;
    GUI::CPushButton *m_pBrowserButton = nullptr;
    GUI::CPushButton *m_pCombineButton = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    QVector<HDRPresetGroupBox *> m_PresetBoxes;
    int m_iPendingScrollVer = -1;
    int m_iPendingScrollHor = -1;
    QString m_HelpText;
    bool m_bAutoActivate = true;
    QTimer m_PreviewTimer;
    int m_iPauseCount = 0;
    // A restart asked for during a pause (0 none, 1 without the timer, 2 with it).
    int m_iPendingRestart = 0;
    int m_iFavouritesButtonIndex = -1;
    bool m_bFirstVisibleStates = true;

    // ---- Background pictures
    CPresetPreviewRenderer m_Renderer;
    // Tokens of the pictures queued and not yet shown; a box's token is its property
    // "previewToken", unique for the dock's life.
    QSet<int> m_InFlight;
    int m_iNextToken = 0;
    // Which image the renderer's copy was made from, and from which of its calculations;
    // a new copy is taken when any of them differs.
    const void *m_pSourceImage = nullptr;
    QSize m_SourceSize;
    uint64_t m_uSourceGeneration = 0;
};

// The one presets dock; set at the end of its constructor, null before and after.
extern HDRPresetsDockWidget *g_pPresetsDockWidget;
