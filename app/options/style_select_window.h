#pragma once
// The interface style window: the user picks a colour on a colour field (hue across,
// fading to grey downwards), brightens the whole field with "helles Design" and switches
// the rounded design. Picks change only the working colour; "Übernehmen" commits colour
// and flag, "Verwerfen" and the close button keep what was committed. The main window
// reads the committed pair after the modal run and stores the style.

#include "foundation/dialog_bases.h"
#include "foundation/options_access.h"

#include <QLabel>

class QCheckBox;
class QGroupBox;
class QPushButton;

// A label that reports where the mouse presses or drags on it, as fractions of its size
// held to 0.001..0.999.
class HDRStyleColorLabel : public QLabel
{
    Q_OBJECT
public:
    explicit HDRStyleColorLabel(QWidget *parent);

signals:
    void valueSelected(float x, float y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void ReportPosition(const QPointF &position);
};

class HDRStyleSelectWindow : public HDRInfoDialog, public IStyleSelectWindow
{
    Q_OBJECT
public:
    explicit HDRStyleSelectWindow(QWidget *parent);

    // Commits and shows the given colour (0xRRGGBB) and rounded-design flag.
    void SetStyle(int color, bool roundedCorners) override;
    void RunModal() override { exec(); }
    int CommittedColor() const override { return m_iStyleColor; }
    bool CommittedRoundedCorners() const override { return m_bStyleBorder; }

    int SelectedColor() const { return m_iSelectedColor; }
    float SelectX() const { return m_fSelectX; }
    float SelectY() const { return m_fSelectY; }

    int m_iStyleColor = 0x5F5F5F;
    bool m_bStyleBorder = false;

public slots:
    void styleColorSelected(float x, float y);
    void brightCheckBoxClicked();
    void borderCheckBoxClicked();
    void discardClicked();
    void confirmClicked();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateColorImages(float x, float y);

    int m_iSelectedColor = 0x5F5F5F;
    bool m_bSelectedBorder = false;
    float m_fSelectX = 0.0f;
    float m_fSelectY = 0.0f;
    HDRStyleColorLabel *m_pColorField = nullptr;
    HDRStyleColorLabel *m_pColorPreview = nullptr;
    QCheckBox *m_pBorderCheckBox = nullptr;
    QCheckBox *m_pBrightCheckBox = nullptr;
    QPushButton *m_pDiscardButton = nullptr;
    QPushButton *m_pConfirmButton = nullptr;
};
