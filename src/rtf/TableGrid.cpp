#include "rtf/TableGrid.h"

#include <algorithm>

namespace rtf {

namespace {

int leftEdge(const RowDef &def)
{
    return def.cells.empty() ? 0 : std::min(def.left, def.cells.front().right);
}

} // namespace

TableGrid::TableGrid(const RowDef &first)
    : m_edges{leftEdge(first)}
{
    m_edges.push_back(first.cells.empty() ? m_edges.front() + kExtraColumnTwips
                                          : std::max(first.cells.front().right, m_edges[0] + 1));
}

void TableGrid::describeFirstRow(const RowDef &def)
{
    const int columns = this->columns();
    m_edges = {leftEdge(def)};
    for (int c = 0; c < columns; ++c) {
        const int right = size_t(c) < def.cells.size() ? def.cells[size_t(c)].right
                                                       : m_edges.back() + kExtraColumnTwips;
        m_edges.push_back(std::max(m_edges.back() + 1, right));
    }
}

void TableGrid::placeRow(Cells &cells, const RowDef &def, int row)
{
    m_cellColumn.clear();
    m_cellSpan.clear();
    if (def.cells.empty())
        return;
    int start = edgeIndex(cells, leftEdge(def), -1, row);
    size_t owner = 0;
    for (const CellDef &cell : def.cells) {
        const int end = edgeIndex(cells, cell.right, start, row);
        if (cell.mergeNext && !m_cellColumn.empty()) {
            m_cellColumn.push_back(m_cellColumn[owner]);
            m_cellSpan.push_back(0);
            m_cellSpan[owner] = end - m_cellColumn[owner];
        } else {
            owner = m_cellColumn.size();
            m_cellColumn.push_back(start);
            m_cellSpan.push_back(end - start);
        }
        start = end;
    }
    for (size_t k = 0; k < m_cellColumn.size(); ++k)
        if (m_cellSpan[k] > 1)
            cells.merge(row, m_cellColumn[k], 1, m_cellSpan[k]);
}

// The index of the edge past index `after` that stands at `edge`, added when the grid has none
// there and may still grow, else the nearest one past `after`. Edges only twips apart stay
// apart, as LibreOffice keeps them.
int TableGrid::edgeIndex(Cells &cells, int edge, int after, int row)
{
    const auto at = std::lower_bound(m_edges.begin() + (after + 1), m_edges.end(), edge);
    const int index = int(at - m_edges.begin());
    if (at != m_edges.end() && *at == edge)
        return index;
    const int last = int(m_edges.size()) - 1;
    const int column = index == 0 ? 0 : index == last + 1 ? columns() : index;
    if (columns() >= kMaxColumns || !cells.insertColumn(column))
        return std::max(std::min(index, last), after);
    m_edges.insert(m_edges.begin() + index, edge);
    if (index == 0)
        for (int &c : m_cellColumn)
            ++c;
    m_mergingDown.insert(m_mergingDown.begin() + std::min<size_t>(size_t(column), m_mergingDown.size()),
                         {-1, -1});
    // A column cut in two: the cells above that held it hold both halves.
    if (index > 0 && index <= last) {
        for (int r = 0; r < row; ++r) {
            const Cells::Span cell = cells.cellAt(r, index - 1);
            if (cell.row == r && cell.column + cell.columns == index)
                cells.merge(r, cell.column, cell.rows, cell.columns + 1);
        }
    }
    return index;
}

int TableGrid::columnOf(int cell) const
{
    return size_t(cell) < m_cellColumn.size() ? m_cellColumn[size_t(cell)] : -1;
}

int TableGrid::extraColumn(int cell) const
{
    const int last = m_cellColumn.empty() ? -1 : m_cellColumn.back() + m_cellSpan.back() - 1;
    return last + 1 + cell - int(m_cellColumn.size());
}

bool TableGrid::joinsPrevious(int cell) const
{
    return size_t(cell) < m_cellSpan.size() && m_cellSpan[size_t(cell)] == 0;
}

void TableGrid::endRow(const RowDef &def, int row)
{
    m_mergingDown.resize(size_t(columns()), {-1, -1});
    const size_t cells = std::min(def.cells.size(), m_cellColumn.size());
    for (size_t k = 0; k < cells; ++k) {
        const CellDef &cell = def.cells[k];
        const int column = m_cellColumn[k];
        if (m_cellSpan[k] == 0 || column >= columns())
            continue;
        auto &[start, entry] = m_mergingDown[size_t(column)];
        if (cell.vmergeFirst) {
            start = row;
            entry = -1;
        } else if (cell.vmergeNext && start >= 0 && start < row) {
            if (entry < 0) {
                const size_t right = std::min(size_t(column + m_cellSpan[k]), m_edges.size() - 1);
                m_verticalMerges.push_back({start, 1, m_edges[size_t(column)], m_edges[right]});
                entry = int(m_verticalMerges.size()) - 1;
            }
            m_verticalMerges[size_t(entry)].rows = row - start + 1;
        } else {
            start = -1;
            entry = -1;
        }
    }
}

void TableGrid::mergeDown(Cells &cells, int rows) const
{
    const auto columnAt = [this](int edge) {
        return int(std::lower_bound(m_edges.begin(), m_edges.end(), edge) - m_edges.begin());
    };
    for (const VerticalMerge &m : m_verticalMerges) {
        const int column = columnAt(m.left);
        if (m.row + m.rows <= rows && column < columns())
            cells.merge(m.row, column, m.rows, std::max(1, columnAt(m.right) - column));
    }
}

} // namespace rtf
