/*
 * Finds room for a block by scanning rows from the top, then marks its cells and shortens the free
 * runs that now end at it. The search trusts the run lengths stored in the cells, so each fill
 * must leave them exact. A block's type must not be 0, which marks a free cell.
 */
#include "render/images/JCAtlasGrid.h"

#include <algorithm>

namespace omsa {

JCAtlasGrid::JCAtlasGrid(int columns, int rows) : m_nCols(std::max(columns, 0)), m_nRows(std::max(rows, 0)) {
    reset();
}

void JCAtlasGrid::reset() {
    m_vRows.assign(static_cast<size_t>(m_nRows), TexRowInfo{});
    m_vCells.assign(static_cast<size_t>(m_nRows) * m_nCols, TexMergeCellInfo{});
    _clear();
}

void JCAtlasGrid::_clear() {
    for (int row = 0; row < m_nRows; ++row) {
        m_vRows[row].spaceCount = m_nCols;
        // On a 4 x 3 grid, cell (1, 0) starts with width 3 and height 3.
        for (int col = 0; col < m_nCols; ++col) cellAt(col, row) = {0, m_nCols - col, m_nRows - row};
    }
    m_nFailWidth = m_nCols + 1;
    m_nFailHeight = m_nRows + 1;
}

bool JCAtlasGrid::AddTex(int type, int w, int h, MergeFillInfo& out) {
    if (!_get(w, h, out)) return false;
    _fill(out.x, out.y, w, h, type);
    return true;
}

bool JCAtlasGrid::_get(int w, int h, MergeFillInfo& out) {
    if (w >= m_nFailWidth && h >= m_nFailHeight) return false;
    for (int row = 0; row < m_nRows; ++row) {
        // This counts all free cells of the row, not adjacent ones: two runs of 3 pass for a width
        // of 5 and are refused by the width test below.
        if (m_vRows[row].spaceCount < w) continue;
        int col = 0;
        while (col < m_nCols) {
            const TexMergeCellInfo& c = cellAt(col, row);
            if (c.type == 0 && c.successionWidth >= w && c.successionHeight >= h) {
                bool tallEnough = true;
                // The width test covers this row only; h free cells below each of the w columns
                // prove the whole rectangle free.
                for (int k = col; k < col + w; ++k) {
                    if (cellAt(k, row).successionHeight < h) {
                        tallEnough = false;
                        break;
                    }
                }
                if (tallEnough) {
                    out.x = col;
                    out.y = row;
                    return true;
                }
            }
            col += std::max(c.successionWidth, 1);
        }
    }
    return false;
}

void JCAtlasGrid::_fill(int x, int y, int w, int h, int type) {
    for (int row = y; row < y + h; ++row) {
        m_vRows[row].spaceCount -= w;
        for (int col = x; col < x + w; ++col) cellAt(col, row) = {type, w, h};
    }
    // Cells to the right and below count away from the block, so only those left and above change.
    // With 2 x 1 at (0, 0) and then 2 x 2 at (2, 0) on a 4 x 3 grid, the first two widths of row 1
    // go from 4 and 3 to 2 and 1.
    if (x > 0) {
        // The free run just left of the block now ends at the block.
        for (int row = y; row < y + h; ++row) {
            int start = x;
            while (start > 0 && cellAt(start - 1, row).type == 0) --start;
            for (int col = start; col < x; ++col) cellAt(col, row).successionWidth = x - col;
        }
    }
    if (y > 0) {
        // And the free run just above it ends at the block.
        for (int col = x; col < x + w; ++col) {
            int start = y;
            while (start > 0 && cellAt(col, start - 1).type == 0) --start;
            for (int row = start; row < y; ++row) cellAt(col, row).successionHeight = y - row;
        }
    }
}

}  // namespace omsa
