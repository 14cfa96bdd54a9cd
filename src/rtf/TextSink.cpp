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
}

void TextSink::newBlock()
{
    current() += u'\n';
    m_needBlock = false;
    m_blockHasContent = false;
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
    m_needBlock = true;
    m_blockHasContent = false;
}

void TextSink::finish(const ParaState &)
{
    flushRun();
    while (!m_open.empty())
        leaveTable();
}

void TextSink::createTable(int level)
{
    m_needBlock = false;
    const int columns = std::clamp(int(m_tables.rowDef(level).cells.size()), 1, kMaxColumns);
    Table t;
    t.columns = columns;
    t.rows.emplace_back(size_t(columns));
    t.allocatedRows = 1;
    t.mergesLeft = kMaxMergesPerTable;
    t.rowOpen = true;
    t.vmergeStart.assign(size_t(columns), -1);
    m_cellBudget -= columns;
    m_open.push_back(std::move(t));
    m_blockRuns = 0;
    m_blockChars = 0;
}

void TextSink::addColumns(Table &t, int count)
{
    t.columns += count;
    for (std::vector<Cell> &row : t.rows)
        row.resize(size_t(t.columns));
    t.vmergeStart.resize(size_t(t.columns), -1);
    m_cellBudget -= qint64(count) * t.allocatedRows;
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
    if (usedRows < t.allocatedRows)
        t.rows.emplace_back(size_t(t.columns));
    t.row = int(t.rows.size()) - 1;
    t.rowOpen = true;
    const int wanted = std::min(int(m_tables.rowDef(level).cells.size()), kMaxColumns);
    if (wanted > t.columns && m_cellBudget >= qint64(wanted - t.columns) * t.allocatedRows)
        addColumns(t, wanted - t.columns);
}

int TextSink::columnForCell(int level)
{
    Table &t = m_open[size_t(level - 1)];
    if (t.cell >= t.columns && t.columns < kMaxColumns && m_cellBudget >= t.allocatedRows)
        addColumns(t, 1);
    return std::min(t.cell, t.columns - 1);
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
    const std::vector<CellDef> &defs = m_tables.rowDef(level).cells;
    const int cells = std::min(int(defs.size()), t.columns);
    for (int c = 0; c < cells; ++c) {
        const CellDef &def = defs[size_t(c)];
        if (def.mergeFirst) {
            int span = 1;
            while (c + span < cells && defs[size_t(c + span)].mergeNext)
                ++span;
            if (span > 1 && t.mergesLeft-- > 0)
                mergeCells(t, t.row, c, 1, span);
        }
        if (size_t(c) >= t.vmergeStart.size())
            break;
        int &start = t.vmergeStart[size_t(c)];
        if (def.vmergeFirst)
            start = t.row;
        else if (def.vmergeNext && start >= 0 && start < t.row && t.mergesLeft-- > 0)
            mergeCells(t, start, c, t.row - start + 1, 1);
        else
            start = -1;
    }
    t.rowOpen = false;
    t.cell = 0;
    t.cellEntered = false;
    m_needBlock = false;
}

void TextSink::leaveTable()
{
    Table t = std::move(m_open.back());
    m_open.pop_back();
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
    m_blockRuns = 0;
    m_blockChars = 0;
}

} // namespace rtf
