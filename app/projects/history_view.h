#pragma once
// The history viewer: the recorded image sets or saved projects as an animated, curved row
// of thumbnails, filtered by age and by a search text. A double click on a thumbnail
// chooses its entry and closes the viewer; the main window then loads it. The viewer
// reads the history through IHistoryEntries and never writes an entry itself.

#include "foundation/dialog_bases.h"

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class CShortcutManager;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

// What the viewer asks of the history files: entry file paths are full paths.
class IHistoryEntries
{
public:
    virtual ~IHistoryEntries() = default;
    // Appends the valid entries, oldest first; either list may be null.
    virtual void CreateHistoryLists(QStringList *projectList, QStringList *imageList, bool wantProjects,
                                    bool wantImages, bool showProgress) = 0;
    virtual void ClearHistory() = 0;
    virtual QString GetHistoryEntryDateTime(const QString &path) const = 0;
    virtual int GetHistoryEntryImageCount(const QString &path) const = 0;
    virtual int GetHistoryEntryDayNumber(const QString &path) const = 0;
    virtual QString GetHistoryEntryCameraData(const QString &path) const = 0;
    virtual QString GetHistoryEntryProjectPath(const QString &path) const = 0;
    virtual int GetHistoryEntryWidth(const QString &path) const = 0;
    virtual int GetHistoryEntryHeight(const QString &path) const = 0;
    virtual QStringList GetHistoryEntryImagePaths(const QString &path) const = 0;
};

// The gallery's mouse: hovering, dragging, pressing on the position bar, double clicks.
// The wheel never scrolls it.
class historyviewQScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    QPoint CurrentPosition() const { return m_CurrentPosition; }

signals:
    void doubleClick();
    void wheelZoom(qint32 iDelta);
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY);
    void mousePressed(qint32 iPosX, qint32 iPosY);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPoint m_CurrentPosition;
    QPoint m_LastPosition;
    bool m_bDragging = false;
};

// The gallery picture; remembers how long its last drawing took.
class historyviewQLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    float m_fLastDrawMs = 1000.0f;
};

class HDRHistoryView : public HDRInfoDialog
{
    Q_OBJECT
public:
    // The viewer reads the history through entries; it keeps them for its life.
    HDRHistoryView(QWidget *parent, std::unique_ptr<IHistoryEntries> entries);
    ~HDRHistoryView() override;

    void createShortcuts(CShortcutManager *manager);
    // A new entry of the kind was recorded: the gallery of that kind opens at its newest.
    void markNewEntry(bool isProject);
    QString chosenEntryPath() const { return m_sChosenEntryPath; }

    // The gallery size for a screen (single-precision steps, as the construction takes them).
    static QSize GallerySize(int screenWidth, int screenHeight);
    // Where a thumbnail of the row stands and how large it is drawn: place j (-5..5) from
    // the centre, frac the fractional part of the shown position, the image's size.
    struct SPlacement {
        float x;      // centre line
        float weight; // J: 1 at the centre, <= 0 three places away
        float baseline;
        float scale;
    };
    static SPlacement PlaceThumbnail(int j, float frac, int galleryWidth, int galleryHeight, int imageWidth,
                                     int imageHeight);
    // The title shortened in the middle to fit a gallery of the width.
    static QString ShortTitle(const QString &title, int galleryWidth);

    // Read by the tests and the drawing.
    float TargetPosition() const;
    float ShownPosition() const;
    const QStringList &CurrentList() const;
    QString HoveredEntryPath() const { return m_sHoveredEntryPath; }
    float SyncTime() const { return m_fSyncTime; }

public slots:
    void filterEntryLists();
    void calcView();
    void imageButtonClicked();
    void projectButtonClicked();
    void daysBackIndexChanged();
    void clearClicked();
    void exitClicked();
    void previousPage();
    void nextPage();
    void toStart();
    void toEnd();
    void toPrev();
    void toNext();
    void doubleClick();
    void wheelZoom(qint32 iDelta);
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY);
    void mousePressed(qint32 iPosX, qint32 iPosY);
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int kCacheSlots = 500;
    struct SCacheSlot {
        QImage image;
        QString path;
    };

    void reloadEntryLists();
    bool ImagesShown() const;
    float &Target();
    float LastIndex() const;
    void ClampTargets();
    int findCachedImage(const QString &path) const;
    int getCachedImage(const QString &path);
    void clearImageCache();
    void DrawDetails(QImage &frame, const QString &entry, int index, int count);

    std::unique_ptr<IHistoryEntries> m_pEntries;

    QLineEdit *m_pSearchEdit = nullptr;
    QPushButton *m_pImageButton = nullptr;
    QPushButton *m_pProjectButton = nullptr;
    QComboBox *m_pDaysBackCombo = nullptr;
    historyviewQScrollArea *m_pGalleryArea = nullptr;
    historyviewQLabel *m_pGalleryLabel = nullptr;
    QPushButton *m_pClearButton = nullptr;
    QPushButton *m_pAutomaticButton = nullptr;
    QPushButton *m_pExitButton = nullptr;

    QStringList m_AllImages, m_AllProjects;
    QStringList m_FilteredImages, m_FilteredProjects;
    // Per kind: index 0 images, 1 projects.
    float m_fLastIndex[2] = {-1.0f, -1.0f};
    float m_fTarget[2] = {0.0f, 0.0f};
    float m_fShown[2] = {-1.0f, -1.0f};

    QString m_sHoveredEntryPath;
    QString m_sChosenEntryPath;
    QString m_sTitle;
    float m_fTitleOpacity = 0.0f;
    float m_fAutoPhase = 0.01f;
    QTimer *m_pDrawTimer = nullptr;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iBarX0 = 0, m_iBarY0 = 0, m_iBarX1 = 0, m_iBarY1 = 0;
    float m_fSyncTime = 1.0f;

    std::array<SCacheSlot, kCacheSlots> m_Cache;
    int m_iNextSlot = 0;
};
