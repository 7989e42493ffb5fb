/*
 * Shows pictures as a scrolling grid of buttons and reports which one was clicked. Count,
 * pictures, names and reference index have to be set before the window is shown, because showEvent
 * builds the tiles from them and later changes wait for the next showing. Showing also resets the
 * result to -1, which a cancel leaves in place, while a pick or a project reset overwrites it
 * before closing.
 */
#include "views/algorithm_browser.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace
{
// Tiles are laid out four to a row, each picture fitted into this box.
constexpr int kTileWidth = 320;
constexpr int kTileHeight = 240;
constexpr int kColumns = 4;
} // namespace

HDRAlgorithmBrowser::HDRAlgorithmBrowser(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Varianten-Browser"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setWidgetResizable(true);
    layout->addWidget(m_pScrollArea);
    auto *close = new QPushButton(tr("Abbrechen"), this);
    close->setObjectName(QStringLiteral("browserCancelButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(kColumns * (kTileWidth + 16) + 40, 2 * (kTileHeight + 40) + 60);
}

void HDRAlgorithmBrowser::setVariantCount(int count)
{
    // Slots at or above the count keep their pictures and show them again if it grows, so a caller
    // sets or clears each slot it counts.
    m_iVariantCount = std::clamp(count, 0, int(eMaxVariants));
}

void HDRAlgorithmBrowser::setVariant(const uint8_t *picture, int index, int width, int height)
{
    // Checked against the array, not the count, so pictures may be set before setVariantCount.
    if (index < 0 || index >= eMaxVariants)
        return;
    // A null picture clears the slot: a pointer kept from an earlier run would point
    // into pictures its caller has freed.
    m_Variants[size_t(index)] = picture ? SVariant{picture, width, height} : SVariant{};
}

void HDRAlgorithmBrowser::setVariantNames(const QStringList &names)
{
    m_Names = names;
}

uint8_t *HDRAlgorithmBrowser::NewVariantPicture(const uint16_t *image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    // Widened before multiplying: 30000 x 30000 x 3 is 2.7 billion, more than an int holds.
    const size_t values = size_t(width) * size_t(height) * 3;
    auto *picture = static_cast<uint8_t *>(std::malloc(values));
    if (!picture)
        return nullptr;
    for (size_t i = 0; i < values; ++i)
        picture[i] = uint8_t(image[i] >> 8);
    return picture;
}

void HDRAlgorithmBrowser::chooseVariant(int index)
{
    if (index < 0 || index >= m_iVariantCount)
        return;
    m_iResultIndex = index;
    accept();
}

void HDRAlgorithmBrowser::closeForReset()
{
    // Set before reject(), so it stands when exec() returns. On a hidden window it lasts only
    // until the next showing.
    m_iResultIndex = -2;
    if (isVisible())
        reject();
}

void HDRAlgorithmBrowser::showEvent(QShowEvent *event)
{
    m_iResultIndex = -1;
    BuildTiles();
    QDialog::showEvent(event);
}

void HDRAlgorithmBrowser::BuildTiles()
{
    // The pictures are the caller's and change from run to run: the tiles are made anew.
    delete m_pTiles;
    m_pTiles = new QWidget();
    auto *grid = new QGridLayout(m_pTiles);
    for (int v = 0; v < m_iVariantCount; ++v) {
        auto *tile = new QPushButton(m_pTiles);
        tile->setObjectName(QStringLiteral("variant_%1").arg(v));
        tile->setFlat(v != m_iReferenceVariant);
        tile->setToolTip(v < m_Names.size() ? m_Names[v] : QString());
        const SVariant &variant = m_Variants[size_t(v)];
        if (variant.picture && variant.width > 0 && variant.height > 0) {
            // The row length is passed because QImage otherwise expects rows padded to four bytes:
            // 101 pixels take 303 bytes here, not 304.
            const QImage image(variant.picture, variant.width, variant.height, variant.width * 3,
                               QImage::Format_RGB888);
            tile->setIcon(QPixmap::fromImage(image.scaled(kTileWidth, kTileHeight, Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation)));
            tile->setIconSize(QSize(kTileWidth, kTileHeight));
        }
        auto *caption = new QLabel(v < m_Names.size() ? m_Names[v] : QString(), m_pTiles);
        caption->setAlignment(Qt::AlignCenter);
        // Bold needs rich text, so the name is escaped first; a less-than sign in it could
        // otherwise be read as a tag.
        if (v == m_iReferenceVariant)
            caption->setText(QStringLiteral("<b>%1</b>").arg(caption->text().toHtmlEscaped()));
        // Each row of variants takes two grid rows: variant 6 has its picture in row 2, column 2
        // and its caption in row 3.
        grid->addWidget(tile, 2 * (v / kColumns), v % kColumns);
        grid->addWidget(caption, 2 * (v / kColumns) + 1, v % kColumns);
        connect(tile, &QPushButton::clicked, this, [this, v] { chooseVariant(v); });
    }
    m_pScrollArea->setWidget(m_pTiles);
}
