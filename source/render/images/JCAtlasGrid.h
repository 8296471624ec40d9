#pragma once
// A first-fit allocator of rectangular blocks of cells on a grid, the space of one
// atlas page. Every cell knows how many free cells run from it to the right and
// downward (or, when filled, the size of its block), and every row how many free cells
// it has, so a search skips full rows and jumps over filled blocks. Space is only given
// back all at once (reset).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace omsa {

// Where a block went: the column and row of its top-left cell.
struct MergeFillInfo {
    int32_t x = 0;
    int32_t y = 0;
};

class JCAtlasGrid {
public:
    struct TexRowInfo {
        int32_t spaceCount = 0;
    };
    struct TexMergeCellInfo {
        // 0 free; otherwise the type the block was filled with.
        int32_t type = 0;
        // Free: free cells from here to the right (itself included); filled: block width.
        int32_t successionWidth = 0;
        // Free: free cells from here downward (itself included); filled: block height.
        int32_t successionHeight = 0;
    };

    JCAtlasGrid(int columns, int rows);

    // Finds room for w x h cells and fills it with type; false when there is none.
    bool AddTex(int type, int w, int h, MergeFillInfo& out);
    // Empties the grid, keeping its size.
    void reset();

    int getColumns() const { return m_nCols; }
    int getRows() const { return m_nRows; }
    const TexRowInfo& rowInfo(int row) const { return m_vRows[row]; }
    const TexMergeCellInfo& cell(int col, int row) const { return m_vCells[static_cast<size_t>(row) * m_nCols + col]; }

protected:
    void _clear();
    bool _get(int w, int h, MergeFillInfo& out);
    void _fill(int x, int y, int w, int h, int type);
    TexMergeCellInfo& cellAt(int col, int row) { return m_vCells[static_cast<size_t>(row) * m_nCols + col]; }

    int32_t m_nCols;
    int32_t m_nRows;
    // A request at least this wide and at least this tall fails at once.
    int32_t m_nFailWidth = 0;
    int32_t m_nFailHeight = 0;
    std::vector<TexRowInfo> m_vRows;
    std::vector<TexMergeCellInfo> m_vCells;
};

}  // namespace omsa
