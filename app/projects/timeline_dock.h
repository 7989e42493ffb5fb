#pragma once
// The timeline dock: the undo points as a strip of entries, oldest on the left. Entry i
// stands for undo level i; each shows the point's caption and thumbnail with buttons to
// load the point, to edit its note and to delete it. The dock keeps only the display and
// the notes; loading and deleting are asked of the main window through signals.

#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <vector>

class HDRExposureLabel;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QScrollArea;

class HDRTimelineDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    // userFolder: the folder holding the "temp<level>/" undo folders, with its slash.
    HDRTimelineDockWidget(const QString &title, const QString &userFolder, QWidget *parent = nullptr);

    // Appends the entry of the level with its 160 x 120 RGB48 thumbnail (null: none) and
    // highlights it alone.
    void AddEntry(const uint16_t *thumbnail, int level, const QString &caption, bool refreshTitle);
    // The entry only; its folder is the caller's. The entries above move down by one.
    void RemoveEntry(int index);
    void Clear();
    void UpdateTitle();
    void UpdateToolTips();
    QString BuildToolTip(int level, const QString &caption) const;
    int getEntryCount() const { return int(m_Entries.size()); }
    int GetHighestLevel() const { return getEntryCount() - 1; }
    QString Caption(int index) const;
    void HighlightEntry(int index);
    void resetLabelHighlights();
    // The highlighted entry, -1 when none.
    int HighlightedEntry() const;
    void FitFloatingSize(bool flag);

    // The caption as the entry's frame shows it: at most 25 characters.
    static QString ShortCaption(const QString &caption);

signals:
    void SigClosed();
    void loadRequested(int level);
    void deleteRequested(int level);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void labelEntered();
    void loadButtonClicked();
    void noteButtonClicked();
    void deleteButtonClicked();

private:
    struct SEntry {
        QGroupBox *group = nullptr;
        HDRExposureLabel *label = nullptr;
        QPushButton *load = nullptr;
        QPushButton *note = nullptr;
        QPushButton *remove = nullptr;
        QString caption;
    };
    int IndexOf(QObject *sender, QPushButton *SEntry::*button) const;
    // The strip as tall as an entry needs under the fonts and style in use, never lower
    // than the dock's own height: a cut thumbnail or button is not what the point holds.
    void FitHeightToEntries();

    QString m_sBaseTitle;
    int m_iBaseHeight = 0;
    QString m_sUserFolder;
    QHBoxLayout *m_pRowLayout = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QWidget *m_pContainer = nullptr;
    std::vector<SEntry> m_Entries;
};
