#include "rtf/DocumentBuilder.h"

#include "rtf/Formats.h"

#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

namespace rtf {

namespace {

constexpr int kMaxRowBatch = 1024;
constexpr int kMaxParagraphRuns = 2000;
constexpr qsizetype kMaxParagraphChars = 20000;
// Each merge moves the table's later cells in Qt's lists: merging stops when the document has
// moved this many.
constexpr qint64 kMergeWork = qint64(1) << 26;
constexpr int kExtraColumnTwips = 1440; // a cell the row does not describe
// Qt lays a nested table out again for each pass over its parent: the cost grows
// exponentially with depth, so deeper levels share the deepest table.
constexpr int kMaxTableDepth = 5;

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument &doc, const Formats &formats, qint64 cellBudget)
    : m_doc(doc), m_cursor(&doc), m_formats(formats), m_cellBudget(cellBudget),
      m_mergeWork(kMergeWork)
{
    m_cursor.beginEditBlock();
}

void DocumentBuilder::appendText(QStringView text, const CharState &chars, const ParaState &para)
{
    if (m_run.isEmpty()) {
        ensurePosition(para.nesting, chars);
        m_runChars = chars;
    } else if (m_runChars != chars) {
        flushRun(para);
        m_runChars = chars;
    }
    m_run += text;
}

void DocumentBuilder::nameNextRun(const QStringList &names, const ParaState &para)
{
    flushRun(para);
    m_runAnchorNames = names;
}

void DocumentBuilder::insertImage(const QTextImageFormat &format, const CharState &chars,
                                  const ParaState &para)
{
    ensurePosition(para.nesting, chars);
    flushRun(para);
    m_cursor.insertImage(format);
    m_blockHasContent = true;
    m_afterTable = false;
}

void DocumentBuilder::setBlockFormat(const ParaState &para)
{
    QTextBlockFormat format = m_formats.blockFormat(para);
    if (std::exchange(m_pageBreakBefore, false))
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(format);
}

void DocumentBuilder::flushRun(const ParaState &para)
{
    if (m_run.isEmpty())
        return;
    QTextCharFormat format = m_formats.charFormat(m_runChars);
    if (!m_runAnchorNames.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorNames(std::exchange(m_runAnchorNames, {}));
    }
    const QTextBlock block = m_cursor.block();
    if (block != m_countedBlock) {
        m_countedBlock = block;
        m_blockRuns = 0;
        m_blockChars = 0;
    }
    // Qt takes time growing with the square of a paragraph's runs, and of its longest word,
    // to lay it out: a paragraph beyond any real one goes on in a new paragraph.
    if (m_blockRuns < kMaxParagraphRuns && m_blockChars + m_run.size() <= kMaxParagraphChars) {
        m_cursor.insertText(m_run, format);
        ++m_blockRuns;
        m_blockChars += m_run.size();
    } else {
        for (QStringView rest = m_run; !rest.isEmpty();) {
            if (m_blockRuns >= kMaxParagraphRuns || m_blockChars >= kMaxParagraphChars) {
                setBlockFormat(para);
                m_cursor.insertBlock(m_cursor.blockFormat(), format);
                m_countedBlock = m_cursor.block();
                m_blockRuns = 0;
                m_blockChars = 0;
            }
            const QStringView piece = rest.left(kMaxParagraphChars - m_blockChars);
            m_cursor.insertText(piece.toString(), format);
            ++m_blockRuns;
            m_blockChars += piece.size();
            rest = rest.mid(piece.size());
        }
    }
    m_run.resize(0);
    m_blockHasContent = true;
    m_afterTable = false;
}

void DocumentBuilder::newBlock(const CharState &chars)
{
    m_cursor.insertBlock(QTextBlockFormat(), m_formats.charFormat(chars));
    m_needBlock = false;
    m_afterTable = false;
    m_blockHasContent = false;
}

// Puts the cursor where the next content goes: a new paragraph, a table cell, or after a table.
void DocumentBuilder::ensurePosition(int level, const CharState &chars)
{
    level = std::clamp(level, 0, kMaxTableDepth);
    if (int(m_tables.size()) > level) {
        while (int(m_tables.size()) > level)
            leaveTable();
        if (level == 0)
            return;
    }
    if (level == 0) {
        if (m_needBlock)
            newBlock(chars);
        return;
    }
    // Qt shows no empty paragraph right before a table: one the text ended stays apart.
    if (m_tables.empty() && m_needBlock && m_cursor.block().length() <= 1)
        newBlock(chars);
    while (int(m_tables.size()) < level) {
        if (!m_tables.empty()) {
            m_needBlock = false; // the nested table makes the paragraph break itself
            enterCell(int(m_tables.size()), chars);
        }
        createTable(int(m_tables.size()) + 1);
    }
    enterCell(level, chars);
}

void DocumentBuilder::endParagraph(const CharState &chars, const ParaState &para, bool pageBreak)
{
    ensurePosition(para.nesting, chars);
    flushRun(para);
    // Nor right after one: an empty paragraph there goes into a paragraph of its own.
    if (m_afterTable && !m_blockHasContent)
        newBlock(chars);
    setBlockFormat(para);
    m_needBlock = true;
    m_blockHasContent = false;
    m_pageBreakBefore = pageBreak;
}

void DocumentBuilder::finish(const ParaState &para)
{
    if (!m_run.isEmpty()) {
        flushRun(para);
        if (m_tables.empty())
            setBlockFormat(para);
    } else if (m_blockHasContent && m_tables.empty()) {
        setBlockFormat(para);
    }
    for (auto t = m_tables.rbegin(); t != m_tables.rend(); ++t)
        closeTable(*t);
    m_cursor.endEditBlock();
}

void DocumentBuilder::createTable(int level)
{
    // A table starts a paragraph of its own: a pending empty one is not needed.
    m_needBlock = false;
    // A nested table's rows are described after their cells: its first row's is not known.
    static const RowDef undescribed;
    const RowDef &def = level > 1 ? undescribed : rowDef(level);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(0);
    // Cells carry their own borders, side by side.
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setAlignment(def.align);
    Table t;
    t.edges = {def.cells.empty() ? 0 : std::min(def.left, def.cells.front().right)};
    t.table = m_cursor.insertTable(1, 1, format);
    t.edges.push_back(def.cells.empty() ? t.edges.front() + kExtraColumnTwips
                                        : std::max(def.cells.front().right, t.edges.front() + 1));
    t.usedRows = 1;
    t.rowOpen = true;
    t.mergingDown.assign(1, {-1, -1});
    m_cellBudget -= 1;
    m_tables.push_back(std::move(t));
    setColumnWidths(m_tables.back());
    placeRow(m_tables.back(), def);
}

void DocumentBuilder::setColumnWidths(const Table &t)
{
    QList<QTextLength> widths;
    for (size_t c = 0; c + 1 < t.edges.size(); ++c)
        widths << QTextLength(QTextLength::FixedLength, twipsToPixels(t.edges[c + 1] - t.edges[c]));
    QTextTableFormat format = t.table->format();
    // A table indented into the page starts there; one reaching left of it starts at the edge.
    if (format.alignment() == Qt::AlignLeft)
        format.setLeftMargin(std::max(0.0, twipsToPixels(t.edges.front())));
    format.setColumnWidthConstraints(widths);
    t.table->setFormat(format);
}

void DocumentBuilder::openRow(int level)
{
    // Qt recomputes a table's grid on each change, so rows are added in growing batches and
    // the spare ones dropped when the table ends (removing rows is slow too, hence the cap).
    // Once the cell budget is spent, further rows reuse the last one.
    Table &t = m_tables[size_t(level - 1)];
    const int columns = t.table->columns();
    if (t.usedRows == t.table->rows() && m_cellBudget >= columns) {
        const int batch = int(
            std::clamp<qint64>(std::min(t.usedRows / 4, kMaxRowBatch), 1, m_cellBudget / columns));
        t.table->appendRows(batch);
        m_cellBudget -= qint64(batch) * columns;
    }
    t.rowOpen = true;
    if (t.usedRows == t.table->rows()) {
        t.row = t.usedRows - 1;
        return;
    }
    t.row = t.usedRows++;
    placeRow(t, rowDef(level));
}

// Puts the row's cells on the table's grid, adding a column edge for each edge of the row the
// grid does not have yet (the columns cut in two stay whole in the rows above), and merges
// the columns each cell takes.
void DocumentBuilder::placeRow(Table &t, const RowDef &def)
{
    t.cellColumn.clear();
    t.cellSpan.clear();
    if (def.cells.empty())
        return;
    const size_t columnsBefore = t.edges.size();
    int start = gridEdge(t, std::min(def.left, def.cells.front().right), -1);
    size_t owner = 0; // the cell a merged one joins
    for (const CellDef &cell : def.cells) {
        const int end = gridEdge(t, cell.right, start);
        if (cell.mergeNext && !t.cellColumn.empty()) {
            t.cellColumn.push_back(t.cellColumn[owner]);
            t.cellSpan.push_back(0);
            t.cellSpan[owner] = end - t.cellColumn[owner];
        } else {
            owner = t.cellColumn.size();
            t.cellColumn.push_back(start);
            t.cellSpan.push_back(end - start);
        }
        start = end;
    }
    if (t.edges.size() != columnsBefore)
        setColumnWidths(t);
    for (size_t k = 0; k < t.cellColumn.size(); ++k)
        if (t.cellSpan[k] > 1)
            merge(t, t.row, t.cellColumn[k], 1, t.cellSpan[k]);
}

// The index of the grid edge past index `after` that stands at `edge`, added when the grid has
// none there and may still grow; else the nearest one past `after`. Edges only twips apart stay
// apart, as LibreOffice keeps them.
int DocumentBuilder::gridEdge(Table &t, int edge, int after)
{
    std::vector<int> &edges = t.edges;
    const auto at = std::lower_bound(edges.begin() + (after + 1), edges.end(), edge);
    const int index = int(at - edges.begin());
    if (at != edges.end() && *at == edge)
        return index;
    const int rows = t.table->rows();
    if (int(edges.size()) > kMaxColumns || m_cellBudget < rows)
        return std::max(std::min(index, int(edges.size()) - 1), after);
    edges.insert(edges.begin() + index, edge);
    m_cellBudget -= rows;
    if (index == 0) {
        t.table->insertColumns(0, 1);
        t.mergingDown.insert(t.mergingDown.begin(), {-1, -1});
        for (int &column : t.cellColumn)
            ++column;
    } else if (index == int(edges.size()) - 1) {
        t.table->appendColumns(1);
        t.mergingDown.push_back({-1, -1});
    } else {
        splitColumn(t, index - 1);
    }
    return index;
}

// Cuts the grid column in two; the cells of the rows above that held it hold both halves.
void DocumentBuilder::splitColumn(Table &t, int column)
{
    t.table->insertColumns(column + 1, 1);
    t.mergingDown.insert(t.mergingDown.begin() + column + 1, {-1, -1});
    for (int r = 0; r < t.row; ++r) {
        const QTextTableCell cell = t.table->cellAt(r, column);
        if (cell.row() == r && t.table->cellAt(r, column + 1) != cell)
            merge(t, r, cell.column(), cell.rowSpan(), cell.columnSpan() + 1);
    }
}

bool DocumentBuilder::merge(Table &t, int row, int column, int rows, int columns)
{
    // Qt moves the cells after the merged ones in its lists.
    const qint64 work = qint64(t.table->rows() - row) * t.table->columns();
    if (m_mergeWork < work)
        return false;
    m_mergeWork -= work;
    t.table->mergeCells(row, column, rows, columns);
    return true;
}

int DocumentBuilder::columnForCell(int level)
{
    Table &t = m_tables[size_t(level - 1)];
    if (size_t(t.cell) < t.cellColumn.size())
        return std::min(t.cellColumn[size_t(t.cell)], t.table->columns() - 1);
    // A cell past those the row describes takes the next column, added when there is none.
    const int last = t.cellColumn.empty() ? -1 : t.cellColumn.back() + t.cellSpan.back() - 1;
    const int column = last + 1 + t.cell - int(t.cellColumn.size());
    const int columns = t.table->columns();
    if (column >= columns && columns < kMaxColumns && m_cellBudget >= t.table->rows()) {
        t.table->appendColumns(1);
        m_cellBudget -= t.table->rows();
        t.mergingDown.push_back({-1, -1});
        t.edges.push_back(t.edges.back() + kExtraColumnTwips);
        setColumnWidths(t);
    }
    return std::clamp(column, 0, t.table->columns() - 1);
}

void DocumentBuilder::enterCell(int level, const CharState &chars)
{
    Table &t = m_tables[size_t(level - 1)];
    if (!t.rowOpen)
        openRow(level);
    if (!t.cellEntered) {
        const QTextTableCell cell = t.table->cellAt(t.row, columnForCell(level));
        m_cursor.setPosition(cell.lastPosition());
        // A cell already holding text (a row reused past the budget) gets a new paragraph.
        if (cell.firstPosition() != cell.lastPosition())
            newBlock(chars);
        t.cellEntered = true;
        m_needBlock = false;
        m_blockHasContent = false;
    } else if (m_needBlock) {
        newBlock(chars);
    }
}

void DocumentBuilder::endCell(int level, const CharState &chars, const ParaState &para)
{
    level = std::clamp(level, 1, kMaxTableDepth);
    if (m_run.isEmpty() && int(m_tables.size()) == level) {
        // An empty cell merged into the one before it adds nothing to that one.
        Table &t = m_tables.back();
        if (t.rowOpen && !t.cellEntered && size_t(t.cell) < t.cellSpan.size() &&
            t.cellSpan[size_t(t.cell)] == 0) {
            ++t.cell;
            return;
        }
    }
    ensurePosition(level, chars);
    flushRun(para);
    setBlockFormat(para);
    Table &t = m_tables.back();
    t.cell = std::min(t.cell + 1, kMaxColumns);
    t.cellEntered = false;
    m_needBlock = false;
    m_blockHasContent = false;
}

void DocumentBuilder::endRow(int level, const ParaState &para)
{
    flushRun(para);
    level = std::clamp(level, 1, kMaxTableDepth);
    while (int(m_tables.size()) > level)
        leaveTable();
    if (int(m_tables.size()) < level || !m_tables.back().rowOpen)
        return;
    Table &t = m_tables.back();
    const RowDef &def = rowDef(level);
    // Rows of a nested table are described after their cells.
    if (level > 1 && t.row == 0 && t.cellColumn.empty()) {
        t.edges = {def.cells.empty() ? 0 : std::min(def.left, def.cells.front().right)};
        int left = t.edges.front();
        for (int c = 0; c < t.table->columns(); ++c) {
            left = std::max(left + 1, size_t(c) < def.cells.size() ? def.cells[size_t(c)].right
                                                                  : left + kExtraColumnTwips);
            t.edges.push_back(left);
        }
        setColumnWidths(t);
    }
    const size_t cells = std::min(def.cells.size(), size_t(kMaxColumns));
    for (size_t k = 0; k < cells; ++k) {
        const bool placed = k < t.cellColumn.size();
        if (placed && t.cellSpan[k] == 0)
            continue; // merged into the cell before it
        const int column = placed ? t.cellColumn[k] : int(k);
        if (column >= t.table->columns())
            break;
        QTextTableCell cell = t.table->cellAt(t.row, column);
        if (cell.row() != t.row || cell.column() != column)
            continue;
        cell.setFormat(m_formats.cellFormat(def, k));
        if (def.cells[k].verticalText)
            keepOnOneLine(cell);
    }
    for (size_t k = 0; k < std::min(cells, t.cellColumn.size()); ++k) {
        const CellDef &cellDef = def.cells[k];
        const int column = t.cellColumn[k];
        if (t.cellSpan[k] == 0 || size_t(column) >= t.mergingDown.size())
            continue;
        auto &[start, entry] = t.mergingDown[size_t(column)];
        if (cellDef.vmergeFirst) {
            start = t.row;
            entry = -1;
        } else if (cellDef.vmergeNext && start >= 0 && start < t.row) {
            if (entry < 0) {
                const size_t right = std::min(size_t(column + t.cellSpan[k]), t.edges.size() - 1);
                t.verticalMerges.push_back({start, 1, t.edges[size_t(column)], t.edges[right]});
                entry = int(t.verticalMerges.size()) - 1;
            }
            t.verticalMerges[size_t(entry)].rows = t.row - start + 1;
        } else {
            start = -1;
            entry = -1;
        }
    }
    t.rowOpen = false;
    t.cell = 0;
    t.cellEntered = false;
    m_needBlock = false;
}

// Text written turned in a narrow cell would break after every letter: it stays on one line.
void DocumentBuilder::keepOnOneLine(const QTextTableCell &cell)
{
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    QTextBlockFormat format;
    format.setNonBreakableLines(true);
    c.mergeBlockFormat(format);
}

void DocumentBuilder::closeTable(Table &t)
{
    if (t.table->rows() > t.usedRows)
        t.table->removeRows(t.usedRows, t.table->rows() - t.usedRows);
    const auto columnAt = [&](int edge) {
        return int(std::lower_bound(t.edges.begin(), t.edges.end(), edge) - t.edges.begin());
    };
    for (const Table::VerticalMerge &m : t.verticalMerges) {
        const int column = columnAt(m.left);
        if (m.row + m.rows <= t.table->rows() && column < t.table->columns())
            merge(t, m.row, column, m.rows, std::max(1, columnAt(m.right) - column));
    }
}

void DocumentBuilder::leaveTable()
{
    Table &t = m_tables.back();
    closeTable(t);
    m_cursor.setPosition(t.table->lastPosition() + 1);
    m_tables.pop_back();
    m_afterTable = m_tables.empty();
    m_needBlock = false;
    m_blockHasContent = false;
}

} // namespace rtf
