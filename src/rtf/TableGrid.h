#pragma once

#include "rtf/RtfState.h"

#include <utility>
#include <vector>

namespace rtf {

// A table's column grid, made of every edge its rows' cells have (twips, left to right), and
// where the row being read puts its cells on it: a wider or merged cell spans the columns
// between its edges, and an edge new to the grid cuts a column in two, the cells above that
// held it holding both halves, as LibreOffice lays Word's tables out. Outputs keep their
// tables in step with it through Cells, so that the text is the same whichever reads it.
class TableGrid
{
public:
    // What an output's table does as the grid changes.
    class Cells
    {
    public:
        virtual ~Cells() = default;
        // Adds a column of empty cells before column index; a cell spanning the place widens.
        // False when the table may not grow.
        virtual bool insertColumn(int index) = 0;
        // The cell holding (row, column): where it starts and its spans.
        struct Span
        {
            int row = -1;
            int column = -1;
            int rows = 1;
            int columns = 1;
        };
        virtual Span cellAt(int row, int column) const = 0;
        virtual void merge(int row, int column, int rows, int columns) = 0;
    };

    static constexpr int kExtraColumnTwips = 1440; // a cell the row does not describe

    // The grid of a table whose first row def describes; a nested table's first row is
    // described after its cells, so it starts with a single column.
    explicit TableGrid(const RowDef &first);

    int columns() const { return int(m_edges.size()) - 1; }
    const std::vector<int> &edges() const { return m_edges; }

    // Puts the cells def describes on the grid for the row, adding the edges it lacks.
    void placeRow(Cells &cells, const RowDef &def, int row);
    // Sets a nested table's edges once its first row, already built, is described.
    void describeFirstRow(const RowDef &def);
    // The column the row's cell at index takes, or -1 for one past the grid.
    int columnOf(int cell) const;
    // A cell past those the row describes takes the next column, after its last.
    int extraColumn(int cell) const;
    void addExtraColumn() { m_edges.push_back(m_edges.back() + kExtraColumnTwips); }
    // A cell merged into the one before it: it adds no cell of its own.
    bool joinsPrevious(int cell) const;
    // Notes the vertical merges the row's cells continue or start.
    void endRow(const RowDef &def, int row);
    // Merges the cells merged down, once the table's columns are final.
    void mergeDown(Cells &cells, int rows) const;

private:
    int edgeIndex(Cells &cells, int edge, int after, int row);

    struct VerticalMerge
    {
        int row = 0;
        int rows = 1;
        int left = 0; // edges in twips, as columns may still be added
        int right = 0;
    };

    std::vector<int> m_edges;
    std::vector<int> m_cellColumn; // by cell of the row: where it starts on the grid
    std::vector<int> m_cellSpan;   // and how many columns it takes, 0 when it joins another
    std::vector<VerticalMerge> m_verticalMerges;
    // By grid column: the row a vertical merge began in, and its entry once it has one.
    std::vector<std::pair<int, int>> m_mergingDown;
};

} // namespace rtf
