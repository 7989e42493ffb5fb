// One tick of the variant browser: the view eases towards its targets, the slots fade,
// grow and are laid out in the grid, and the whole grid is drawn into the engine's
// scratch buffer, which becomes the label's pixmap.

#include "views/variant_browser.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/thread_safe_pixmap.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace
{

// Each row's bound equals columns times rows, so a table must stay sorted by rising bound for the
// first match to be the smallest listed grid that holds every shown variant.
struct SGridRow {
    int bound; // up to this many shown variants
    int columns;
    int rows;
};

// Picked when the pictures are at least as wide as high. For 13 variants the first bound that
// reaches them is 15, giving 5 x 3 with two cells left empty.
constexpr SGridRow kLandscapeGrid[] = {
    {1, 1, 1},     {2, 2, 1},     {4, 2, 2},     {6, 3, 2},     {8, 4, 2},     {12, 4, 3},    {15, 5, 3},
    {18, 6, 3},    {20, 5, 4},    {24, 6, 4},    {30, 6, 5},    {35, 7, 5},    {40, 8, 5},    {45, 9, 5},
    {48, 8, 6},    {54, 9, 6},    {60, 10, 6},   {66, 11, 6},   {72, 12, 6},   {84, 12, 7},   {98, 14, 7},
    {105, 15, 7},  {120, 15, 8},  {128, 16, 8},  {136, 17, 8},  {144, 18, 8},  {162, 18, 9},  {171, 19, 9},
    {180, 20, 9},  {210, 21, 10}, {220, 22, 10}, {242, 22, 11}, {253, 23, 11}, {300, 25, 12}, {312, 26, 12},
    {338, 26, 13}, {351, 27, 13}, {378, 27, 14}, {392, 28, 14}, {450, 30, 15},
};
// Beyond 450 variants; 32 x 16 gives exactly the 512 cells that kMaxVariants can need, so raising
// that limit means enlarging this grid too.
constexpr SGridRow kLandscapeMore{0, 32, 16};

constexpr SGridRow kPortraitGrid[] = {
    {1, 1, 1},    {2, 2, 1},    {3, 3, 1},    {4, 4, 1},     {8, 4, 2},     {10, 5, 2},    {12, 6, 2},
    {14, 7, 2},   {21, 7, 3},   {24, 8, 3},   {27, 9, 3},    {30, 10, 3},   {40, 10, 4},   {48, 12, 4},
    {56, 14, 4},  {60, 15, 4},  {75, 15, 5},  {80, 16, 5},   {90, 18, 5},   {120, 20, 6},  {175, 25, 7},
    {200, 25, 8}, {270, 30, 9}, {315, 35, 9}, {350, 35, 10}, {400, 40, 10}, {440, 40, 11}, {480, 40, 12},
};
// Beyond 480 variants; 42 x 13 gives 546 cells, enough for all 512 slots.
constexpr SGridRow kPortraitMore{0, 42, 13};

// A style colour read as six hexadecimal digits; the view's grey when the style gives
// none (no main window, or a value that is not a number).
QColor StyleColor(const char *placeholder)
{
    bool ok = false;
    const uint value = GUI::ReplaceStyleTags(QString::fromLatin1(placeholder)).trimmed().toUInt(&ok, 16);
    return ok ? QColor(QRgb(value)) : QColor(46, 46, 46);
}

} // namespace

QSize HDRAlgorithmBrowser::GridFor(int shown, bool landscape)
{
    // Generic over the table because the two arrays differ in length. A count of 0 matches the
    // first row and yields 1 x 1, so callers never get an empty grid.
    const auto pick = [shown](const auto &table, SGridRow more) {
        for (const SGridRow &row : table)
            if (row.bound >= shown)
                return QSize(row.columns, row.rows);
        return QSize(more.columns, more.rows);
    };
    return landscape ? pick(kLandscapeGrid, kLandscapeMore) : pick(kPortraitGrid, kPortraitMore);
}

void HDRAlgorithmBrowser::calcView()
{
    const float tick = m_fTickLength;
    // Four bytes per pixel, matching Format_RGB32 below. The buffer is shared with the rest of the
    // engine, so it holds this picture only until the copy at the end of the tick.
    void *scratch = MP_GetScratchBuffer(uint64_t(m_iViewWidth) * uint64_t(m_iViewHeight) * 4);
    // Each tick covers a share of the remaining distance: about 8% of the zoom at 16.66 ms, 50% at
    // 100 ms. Position moves up to 80% at 100 ms, so neither overshoots its target at the timer's
    // intervals.
    m_fZoom += (m_fZoomTarget - m_fZoom) * tick * 0.005f;
    m_fX += (m_fXTarget - m_fX) * tick * 0.008f;
    m_fY += (m_fYTarget - m_fY) * tick * 0.008f;

    QImage picture;
    if (scratch)
        picture =
            QImage(static_cast<uchar *>(scratch), m_iViewWidth, m_iViewHeight, m_iViewWidth * 4, QImage::Format_RGB32);
    if (!picture.isNull()) {
        const QColor background = StyleColor("STYLE_BACKGROUND+1");
        const QColor border = StyleColor("STYLE_BORDERCOLOR");
        picture.fill(background);

        // The first slot that has a picture decides for the whole grid; a square one counts as
        // landscape, as does a browser without pictures.
        bool landscape = true;
        for (int j = 0; j < m_iVariantCount; ++j) {
            if (m_pVariants[size_t(j)]) {
                landscape = m_iWidths[size_t(j)] >= m_iHeights[size_t(j)];
                break;
            }
        }
        // Counted before this tick's fading, with the same 0.5 limit as the loop below, so every
        // slot laid out has a cell. A slot that fades out now gives up its cell on the next tick.
        const QSize grid = GridFor(shownVariantCount(), landscape);
        m_iColumns = grid.width();
        m_iRows = grid.height();
        m_fXMargin = 0.5f / float(std::max(1, m_iColumns));
        m_fYMargin = 0.5f / float(std::max(1, m_iRows));

        const int screenWidth = MP_UI_GetScreenWidth();
        // For a view as wide as the screen this gives a base of 8 points at widths of 1920, 2560
        // and 3840.
        const float fontDivisor = screenWidth >= 3840 ? 480.0f : (screenWidth >= 2560 ? 320.0f : 240.0f);
        const int shadowOffset = screenWidth >= 3840 ? 3 : 2;
        const QPoint mouse = m_pScrollArea->m_CurrentPos;
        const float viewWidth = float(m_iViewWidth), viewHeight = float(m_iViewHeight);

        QPainter painter(&picture);
        int hover = -1;
        // The box of a variant without a picture takes the size of the one drawn before it.
        int lastWidth = int(viewWidth / float(m_iColumns) * 0.5f * m_fZoom);
        int lastHeight = int(viewHeight / float(m_iRows) * 0.5f * m_fZoom);
        int k = 0;
        for (int j = 0; j < m_iVariantCount; ++j) {
            // A state of 100 is at rest. A marked one sinks towards 25 and stays there; once below
            // 25 it loses a tenth per tick and passes 0.5 after about 38 ticks.
            float &state = m_fStates[size_t(j)];
            if (state <= 0.5f)
                continue;
            // Fading is counted in ticks, not in time.
            if (state >= 25.0f && state < 100.0f)
                state -= (state - 25.0f) * 0.1f;
            if (state < 25.0f)
                state -= state * 0.1f;

            // k counts only the slots still shown, so the variants after a removed one move up and
            // close the gap, filling the grid row by row.
            const int c = k % m_iColumns, r = k / m_iColumns;
            ++k;
            // With 4 columns, a view 800 wide and m_fX at 0.5, column 0 is centred at 100 for zoom
            // 1 and at -200, outside the view, for zoom 2.
            const float cx =
                ((float(c) + 0.5f) / float(m_iColumns) - (1.0f - m_fX)) * m_fZoom * viewWidth + 0.5f * viewWidth;
            const float cy =
                ((float(r) + 0.5f) / float(m_iRows) - (1.0f - m_fY)) * m_fZoom * viewHeight + 0.5f * viewHeight;
            const int w = m_iWidths[size_t(j)], h = m_iHeights[size_t(j)];
            const uint8_t *pixels = m_pVariants[size_t(j)];

            // An empty slot keeps its cell but gets only a faint box; it leaves before the mouse
            // test and so cannot become the hovered variant.
            if (!pixels || w <= 0 || h <= 0) {
                const QRect box(int(cx - float(lastWidth) / 2.0f), int(cy - float(lastHeight) / 2.0f), lastWidth,
                                lastHeight);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.setOpacity(0.1);
                painter.fillRect(box, QColor(0, 0, 0));
                painter.setOpacity(1.0);
                painter.setPen(QPen(border));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                continue;
            }

            // A 600 x 400 picture in a 300 x 400 cell fits at 0.5. The zoom limit is then 1 / 0.5
            // / 0.95, about 2.1, the zoom at which the picture reaches its own pixel size.
            const float fit =
                std::min(float(m_iViewWidth / m_iColumns) / float(w), float(m_iViewHeight / m_iRows) / float(h));
            m_fMaxZoom = 1.0f / fit / 0.95f;
            // A variant is never drawn larger than its own pixels.
            const float scale = std::clamp(fit * 0.95f * m_fZoom, 0.0f, 1.0f);
            // Later slots grow more slowly: slot 0 needs about 475 ms from 0.05 to full size, the
            // last of 32 twice that, because (1/32) to the power 0.2 is 0.5.
            float &growth = m_fGrowth[size_t(j)];
            growth =
                std::clamp(growth + std::pow(float(m_iVariantCount - j) / float(m_iVariantCount), 0.2f) * tick * 0.002f,
                           0.05f, 1.0f);
            const int dw = int(scale * growth * float(w)), dh = int(scale * growth * float(h));
            lastWidth = dw;
            lastHeight = dh;
            const int left = int(cx - float(dw) / 2.0f), top = int(cy - float(dh) / 2.0f);
            const int right = int(cx + float(dw) / 2.0f), bottom = int(cy + float(dh) / 2.0f);
            const bool underMouse = left <= mouse.x() && mouse.x() < right && top <= mouse.y() && mouse.y() < bottom;
            if (underMouse)
                hover = j;
            // Comes after the growth and the zoom limit, so variants outside the view keep growing
            // and are full size when scrolled in.
            if (right < 0 || left > m_iViewWidth || bottom < 0 || top > m_iViewHeight)
                continue;

            const QRect target(left, top, dw, dh);
            const auto drawVariant = [&](int slot) {
                // The row length is given explicitly because the caller's rows are packed, without
                // the 4-byte alignment QImage would otherwise assume.
                const QImage image(m_pVariants[size_t(slot)], m_iWidths[size_t(slot)], m_iHeights[size_t(slot)],
                                   m_iWidths[size_t(slot)] * 3, QImage::Format_RGB888);
                painter.drawImage(target, image);
            };
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setOpacity(state / 100.0f);
            drawVariant(j);

            painter.setOpacity(1.0);
            QString caption = j < m_Captions.size() ? m_Captions[j] : QString();
            const int reference = m_iReferenceVariant;
            // The reference is drawn into the rectangle of the variant under the mouse, stretched
            // to its size, so both can be compared in place. Without a reference picture only the
            // caption changes.
            const bool compare = m_pScrollArea->m_bRightButtonHeld && underMouse && reference >= 0 && reference != j;
            if (compare) {
                caption = reference < m_Captions.size() ? m_Captions[reference] : QString();
                if (reference < kMaxVariants && m_pVariants[size_t(reference)] && m_iWidths[size_t(reference)] > 0 &&
                    m_iHeights[size_t(reference)] > 0) {
                    painter.setOpacity(state / 100.0f);
                    drawVariant(reference);
                    painter.setOpacity(1.0);
                }
            }
            painter.setBrush(Qt::NoBrush);
            if (j == reference) {
                QPen pen(QColor(128, 255, 128));
                // The frame lies 4 pixels outside the picture, which keeps it apart from the hover
                // frame on the picture's edge.
                pen.setWidth(2);
                pen.setStyle(Qt::DashLine);
                painter.setPen(pen);
                painter.setOpacity(0.5);
                painter.drawRect(target.adjusted(-4, -4, 4, 4));
            }
            int grey = 255;
            // One point more per 70 pixels of picture width, so captions grow with the zoom, up to
            // 12 points, or 14 under the mouse.
            float extra = std::min(12.0f, float(dw) / 70.0f);
            if (hover == j) {
                QPen pen(QColor(255, 255, 255));
                pen.setWidth(2);
                painter.setPen(pen);
                painter.setOpacity(0.75);
                painter.drawRect(target);
                grey = 176;
                extra = std::min(14.0f, float(dw) / 70.0f);
            }
            painter.setOpacity(1.0);

            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(std::max(1, int(viewWidth / fontDivisor + extra)));
            painter.setFont(font);
            painter.setOpacity(state / 100.0f);
            // Centred near the picture's top edge and 80% of the view wide, so a long name may run
            // past a small picture instead of being cut at its sides.
            const QRect text(int(cx) - int(0.4f * viewWidth), int(cy - 0.45f * float(dh)) - int(0.05f * viewHeight),
                             int(0.8f * viewWidth), int(0.1f * viewHeight));
            painter.setPen(QColor(16, 16, 16));
            painter.drawText(text.translated(shadowOffset, shadowOffset), Qt::AlignCenter, caption);
            painter.setPen(compare ? QColor(128, 255, 128) : QColor(grey, grey, grey));
            painter.drawText(text, Qt::AlignCenter, caption);
            painter.setOpacity(1.0);
        }
        painter.end();
        // Stored only after the full pass, so the other methods see -1 when no picture lies under
        // the mouse.
        m_iHoverIndex = hover;

        // A copy: a pixmap made from an image over foreign memory keeps pointing at it,
        // and the scratch buffer moves when any other user asks for more.
        QImage shown = picture.copy();
        CThreadSafePixmap pixmap(&shown);
        if (!pixmap.m_Pixmap.isNull())
            m_pLabel->setPixmap(pixmap.m_Pixmap);
    }
    UpdateCompressButton();
}
