#pragma once
// The variant browser: a modal window that shows up to 512 renderings of one setting
// side by side (grey colour spaces, film types, blend modes, optimizer types, presets),
// each with its caption, and lets the user pick one. The caller owns the pictures: the
// browser keeps their pointers and draws from them while it is open, so they must stay
// alive until exec() has returned.

#include <QDialog>
#include <QStringList>

#include <array>
#include <cstdint>

class QGridLayout;
class QScrollArea;

class HDRAlgorithmBrowser : public QDialog
{
    Q_OBJECT
public:
    static constexpr int eMaxVariants = 512;

    explicit HDRAlgorithmBrowser(QWidget *parent = nullptr);

    // Number of variants (at most 512); every one is shown.
    void setVariantCount(int count);
    int variantCount() const { return m_iVariantCount; }
    // An RGB picture of width x height x 3 bytes, rows one after the other. An index
    // outside 0..511 is ignored; a null picture leaves the variant without a picture.
    void setVariant(const uint8_t *picture, int index, int width, int height);
    void setVariantNames(const QStringList &names);
    QStringList variantNames() const { return m_Names; }

    // The variant that equals the current setting, framed as the reference; -1 for none.
    int m_iReferenceVariant = -1;
    // After exec(): the picked variant, -1 when the window was closed without a pick, -2
    // when a project reset closed it.
    int m_iResultIndex = -1;

    // A variant picture of an RGB48 image: the high byte of each channel, pixel by pixel,
    // in a buffer of the C allocator (free() it); null when it cannot be allocated.
    static uint8_t *NewVariantPicture(const uint16_t *image, int width, int height);

    // Picks variant index and closes the window, as a click on its picture does.
    void chooseVariant(int index);
    // Closes the window for a project reset: the result is -2.
    void closeForReset();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildTiles();

    struct SVariant {
        const uint8_t *picture = nullptr;
        int width = 0;
        int height = 0;
    };
    std::array<SVariant, eMaxVariants> m_Variants{};
    int m_iVariantCount = 0;
    QStringList m_Names;
    QScrollArea *m_pScrollArea = nullptr;
    QWidget *m_pTiles = nullptr;
};
