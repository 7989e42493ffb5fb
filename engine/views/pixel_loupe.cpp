/*
 * Draws each cell as a solid square whose outermost pixels form its edge, visiting the cells row
 * by row and writing straight into out. The white centre cell marks the picked colour, and the
 * picture's border wins over both edge colours.
 */
#include "views/pixel_loupe.h"

void MP_UI_RenderPixelLoupe(int outWidth, int outHeight, int cellsX, int cellsY, const uint32_t *cells,
                            uint32_t *out)
{
    if (cells == nullptr || out == nullptr || outWidth <= 0 || outHeight <= 0 || cellsX <= 0 || cellsY <= 0)
        return;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    constexpr uint32_t kGrid = 0xFF2E2E2Eu;
    // Whole division leaves the remainder undrawn: 100 pixels for 11 cells give cells of 9 and one
    // untouched column.
    const int cellWidth = outWidth / cellsX;
    const int cellHeight = outHeight / cellsY;
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            const uint32_t colour = 0xFF000000u | cells[cy * cellsX + cx];
            // With an even count the centre is the later of the two middle cells, index 2 of 4.
            const uint32_t edge = (cx == cellsX / 2 && cy == cellsY / 2) ? kWhite : kGrid;
            for (int py = 0; py < cellHeight; ++py) {
                const int y = cy * cellHeight + py;
                const bool edgeRow = py == 0 || py == cellHeight - 1;
                for (int px = 0; px < cellWidth; ++px) {
                    const int x = cx * cellWidth + px;
                    uint32_t &pixel = out[y * outWidth + x];
                    if (!edgeRow && px != 0 && px != cellWidth - 1)
                        pixel = colour;
                    else if (x != 0 && x != outWidth - 1 && y != 0 && y != outHeight - 1)
                        pixel = edge;
                    else
                        pixel = kWhite;
                }
            }
        }
    }
}
