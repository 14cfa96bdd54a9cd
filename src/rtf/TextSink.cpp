#include "rtf/TextSink.h"

#include <algorithm>

namespace rtf {

TextSink::TextSink(const DocumentTables &tables, qint64 cellBudget)
    : m_tables(tables), m_cellBudget(cellBudget)
{
}

QString &TextSink::current()
{
    if (m_open.empty())
        return m_body;
    Table &t = m_open.back();
    return t.rows[size_t(t.cursorRow)][size_t(t.cursorColumn)].text;
}

void TextSink::appendText(QStringView text, const CharState &chars, const ParaState &para)
{
    if (m_run.isEmpty()) {
        ensurePosition(para.nesting);
        m_runChars = chars;
    } else if (m_runChars != chars) {
        flushRun();
        m_runChars = chars;
    }
    m_run += text;
}

void TextSink::nameNextRun(const QStringList &, const ParaState &)
{
    flushRun();
}

void TextSink::insertPicture(Picture, const CharState &, const ParaState &para)
{
    ensurePosition(para.nesting);
    flushRun();
    m_blockHasContent = true;
    m_afterTable = false;
}

void TextSink::flushRun()
{
    if (m_run.isEmpty())
        return;
    QString &text = current();
    for (QStringView rest = m_run; !rest.isEmpty();) {
        if (m_blockRuns >= kMaxParagraphRuns || m_blockChars >= kMaxParagraphChars) {
            text += u'\n';
            m_blockRuns = 0;
            m_blockChars = 0;
        }
        const QStringView piece = rest.left(kMaxParagraphChars - m_blockChars);
        text += piece;
        ++m_blockRuns;
        m_blockChars += piece.size();
        rest = rest.mid(piece.size());
    }
    m_run.resize(0);
    m_blockHasContent = true;
    m_afterTable = false;
}

void TextSink::newBlock()
{
    current() += u'\n';
    m_needBlock = false;
    m_blockHasContent = false;
    m_afterTable = false;
    m_blockRuns = 0;
    m_blockChars = 0;
}

void TextSink::ensurePosition(int level)
{
    level = std::clamp(level, 0, kMaxTableDepth);
    if (int(m_open.size()) > level) {
        while (int(m_open.size()) > level)
            leaveTable();
        if (level == 0)
            return;
    }
    if (level == 0) {
        if (m_needBlock)
            newBlock();
        return;
    }
    // As the document builder keeps an empty paragraph apart from a table after it.
    if (m_open.empty() && m_needBlock && (m_body.isEmpty() || m_body.endsWith(u'\n')))
        newBlock();
    while (int(m_open.size()) < level) {
        if (!m_open.empty()) {
            m_needBlock = false;
            enterCell(int(m_open.size()));
        }
        createTable(int(m_open.size()) + 1);
    }
    enterCell(level);
}

void TextSink::endParagraph(const CharState &, const ParaState &para, bool)
{
    ensurePosition(para.nesting);
    flushRun();
    if (m_afterTable && !m_blockHasContent)
        newBlock();
    m_needBlock = true;
    m_blockHasContent = false;
}

void TextSink::finish(const ParaState &)
{
    flushRun();
    while (!m_open.empty())
        leaveTable();
}

// The table as the document's would be, for its grid: Qt's column insertions and merges.
class TextSink::Cells : public TableGrid::Cells
{
public:
    Cells(TextSink &sink, Table &table) : m_sink(sink), m_table(table) {}

    bool insertColumn(int index) override
    {
        if (m_sink.m_cellBudget < m_table.allocatedRows)
            return false;
        m_sink.m_cellBudget -= m_table.allocatedRows;
        m_sink.insertColumn(m_table, index);
        return true;
    }
    Span cellAt(int row, int column) const override
    {
        const Cell &cell = m_table.rows[size_t(row)][size_t(column)];
        if (cell.originRow < 0)
            return {row, column, cell.rowSpan, cell.columnSpan};
        const Cell &o = origin(m_table, row, column);
        return {cell.originRow, cell.originColumn, o.rowSpan, o.columnSpan};
    }
    void merge(int row, int column, int rows, int columns) override
    {
        const qint64 work = qint64(m_table.allocatedRows - row) * m_table.columns;
        if (m_sink.m_mergeWork < work)
            return;
        m_sink.m_mergeWork -= work;
        mergeCells(m_table, row, column, rows, columns);
    }

private:
    TextSink &m_sink;
    Table &m_table;
};

void TextSink::createTable(int level)
{
    m_needBlock = false;
    static const RowDef undescribed;
    const RowDef &def = level > 1 ? undescribed : m_tables.rowDef(level);
    Table t{{std::vector<Cell>(1)}, TableGrid(def), 1, 1, 0, 0, 0, 0, true, false};
    m_cellBudget -= 1;
    m_open.push_back(std::move(t));
    m_blockRuns = 0;
    m_blockChars = 0;
    Cells cells(*this, m_open.back());
    m_open.back().grid.placeRow(cells, def, 0);
}

// As QTextTable::insertColumns does it: a cell spanning the place widens.
void TextSink::insertColumn(Table &t, int index)
{
    for (size_t r = 0; r < t.rows.size(); ++r) {
        std::vector<Cell> &row = t.rows[r];
        for (Cell &cell : row)
            if (cell.originColumn >= index)
                ++cell.originColumn;
        Cell added;
        if (index > 0 && index < t.columns &&
            &origin(t, int(r), index - 1) == &origin(t, int(r), index)) {
            const Cell &left = row[size_t(index - 1)];
            added.originRow = left.originRow < 0 ? int(r) : left.originRow;
            added.originColumn = left.originRow < 0 ? index - 1 : left.originColumn;
            Cell &spanning = t.rows[size_t(added.originRow)][size_t(added.originColumn)];
            if (added.originRow == int(r))
                ++spanning.columnSpan;
        }
        row.insert(row.begin() + index, added);
    }
    if (t.cursorColumn >= index)
        ++t.cursorColumn;
    ++t.columns;
}

void TextSink::openRow(int level)
{
    Table &t = m_open[size_t(level - 1)];
    const int usedRows = int(t.rows.size());
    if (usedRows == t.allocatedRows && m_cellBudget >= t.columns) {
        const int batch = int(
            std::clamp<qint64>(std::min(usedRows / 4, kMaxRowBatch), 1, m_cellBudget / t.columns));
        t.allocatedRows += batch;
        m_cellBudget -= qint64(batch) * t.columns;
    }
    t.rowOpen = true;
    if (usedRows == t.allocatedRows) {
        t.row = usedRows - 1;
        return;
    }
    t.rows.emplace_back(size_t(t.columns));
    t.row = usedRows;
    Cells cells(*this, t);
    t.grid.placeRow(cells, m_tables.rowDef(level), t.row);
}

int TextSink::columnForCell(int level)
{
    Table &t = m_open[size_t(level - 1)];
    if (const int column = t.grid.columnOf(t.cell); column >= 0)
        return std::min(column, t.columns - 1);
    const int column = t.grid.extraColumn(t.cell);
    if (column >= t.columns && t.columns < kMaxColumns && m_cellBudget >= t.allocatedRows) {
        m_cellBudget -= t.allocatedRows;
        insertColumn(t, t.columns);
        t.grid.addExtraColumn();
    }
    return std::clamp(column, 0, t.columns - 1);
}

TextSink::Cell &TextSink::origin(Table &t, int row, int column)
{
    Cell &cell = t.rows[size_t(row)][size_t(column)];
    if (cell.originRow < 0)
        return cell;
    return t.rows[size_t(cell.originRow)][size_t(cell.originColumn)];
}

void TextSink::enterCell(int level)
{
    Table &t = m_open[size_t(level - 1)];
    if (!t.rowOpen)
        openRow(level);
    if (!t.cellEntered) {
        const int column = columnForCell(level);
        const Cell &cell = t.rows[size_t(t.row)][size_t(column)];
        t.cursorRow = cell.originRow < 0 ? t.row : cell.originRow;
        t.cursorColumn = cell.originRow < 0 ? column : cell.originColumn;
        m_blockRuns = 0;
        m_blockChars = 0;
        // A cell already holding text (a row reused past the budget) gets a new paragraph.
        if (!current().isEmpty())
            newBlock();
        t.cellEntered = true;
        m_needBlock = false;
        m_blockHasContent = false;
    } else if (m_needBlock) {
        newBlock();
    }
}

void TextSink::endCell(int level, const CharState &, const ParaState &)
{
    level = std::clamp(level, 1, kMaxTableDepth);
    if (m_run.isEmpty() && int(m_open.size()) == level) {
        Table &t = m_open.back();
        if (t.rowOpen && !t.cellEntered && t.grid.joinsPrevious(t.cell)) {
            ++t.cell;
            return;
        }
    }
    ensurePosition(level);
    flushRun();
    Table &t = m_open.back();
    t.cell = std::min(t.cell + 1, kMaxColumns);
    t.cellEntered = false;
    m_needBlock = false;
    m_blockHasContent = false;
}

// As QTextTable::mergeCells does it: nothing happens when a cell would be cut, and the text of
// the cells merged in follows the first cell's, after a space in the same row, on a new line
// in a row below.
void TextSink::mergeCells(Table &t, int row, int column, int rows, int columns)
{
    const Cell &first = t.rows[size_t(row)][size_t(column)];
    if (first.originRow >= 0)
        return;
    rows = std::min(rows, t.allocatedRows - row);
    columns = std::min(columns, t.columns - column);
    if (rows < first.rowSpan || columns < first.columnSpan)
        return;
    const int usedRows = int(t.rows.size());
    const auto id = [&t, usedRows](int r, int c) -> const Cell * {
        if (r < 0 || c < 0 || r >= usedRows || c >= t.columns)
            return nullptr;
        return &origin(t, r, c);
    };
    for (int r = row; r < row + rows; ++r) {
        if (id(r, column) && id(r, column) == id(r, column - 1))
            return;
        if (id(r, column + columns) && id(r, column + columns) == id(r, column + columns - 1))
            return;
    }
    for (int c = column; c < column + columns; ++c) {
        if (id(row, c) && id(row, c) == id(row - 1, c))
            return;
        if (id(row + rows, c) && id(row + rows, c) == id(row + rows - 1, c))
            return;
    }
    Cell &target = t.rows[size_t(row)][size_t(column)];
    bool needsParagraph = target.columnSpan == columns;
    bool rowHasText = true;
    for (int r = row; r < std::min(row + rows, usedRows); ++r) {
        const int firstColumn = r < row + target.rowSpan ? column + target.columnSpan : column;
        for (int c = firstColumn; c < column + columns; ++c) {
            Cell &cell = origin(t, r, c);
            if (&cell == &target)
                continue;
            if (!cell.text.isEmpty()) {
                if (needsParagraph) {
                    needsParagraph = false;
                    target.text += u'\n';
                } else if (rowHasText) {
                    target.text += u' ';
                }
                target.text += cell.text;
                cell.text.clear();
                rowHasText = true;
            }
            const int spanRows = cell.rowSpan;
            const int spanColumns = cell.columnSpan;
            for (int i = r; i < std::min(r + spanRows, usedRows); ++i) {
                for (int j = c; j < std::min(c + spanColumns, t.columns); ++j) {
                    t.rows[size_t(i)][size_t(j)].originRow = row;
                    t.rows[size_t(i)][size_t(j)].originColumn = column;
                }
            }
        }
        if (rowHasText) {
            needsParagraph = true;
            rowHasText = false;
        }
    }
    target.rowSpan = rows;
    target.columnSpan = columns;
}

void TextSink::endRow(int level, const ParaState &)
{
    flushRun();
    level = std::clamp(level, 1, kMaxTableDepth);
    while (int(m_open.size()) > level)
        leaveTable();
    if (int(m_open.size()) < level || !m_open.back().rowOpen)
        return;
    Table &t = m_open.back();
    const RowDef &def = m_tables.rowDef(level);
    if (t.row == 0 && t.grid.columnOf(0) < 0)
        t.grid.describeFirstRow(def);
    t.grid.endRow(def, t.row);
    t.rowOpen = false;
    t.cell = 0;
    t.cellEntered = false;
    m_needBlock = false;
}

void TextSink::leaveTable()
{
    Table t = std::move(m_open.back());
    m_open.pop_back();
    t.allocatedRows = int(t.rows.size());
    Cells cells(*this, t);
    t.grid.mergeDown(cells, t.allocatedRows);
    QString &text = current();
    for (const std::vector<Cell> &row : t.rows) {
        for (const Cell &cell : row) {
            if (cell.originRow >= 0)
                continue;
            text += u'\n';
            text += cell.text;
        }
    }
    text += u'\n';
    m_needBlock = false;
    m_blockHasContent = false;
    m_afterTable = m_open.empty();
    m_blockRuns = 0;
    m_blockChars = 0;
}

} // namespace rtf
