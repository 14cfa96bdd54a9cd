#include "rtf/DocumentBuilder.h"

#include "rtf/DocumentPictures.h"

#include <QLocale>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <cmath>

namespace rtf {

namespace {

constexpr int kSingleLine = 240; // \sl with \slmult1 counts 240 to a line

// The properties of a format that size an empty line.
QTextCharFormat fontOf(const QTextCharFormat &format)
{
    QTextCharFormat font;
    for (const int property :
         {QTextFormat::FontPointSize, QTextFormat::FontFamilies, QTextFormat::FontStyleHint})
        if (format.hasProperty(property))
            font.setProperty(property, format.property(property));
    return font;
}

} // namespace

QString leftOutNote(qint64 paragraphs)
{
    const QLocale russian(QLocale::Russian);
    return QStringLiteral("[Урок показан не целиком: в нём больше %1 абзацев, ещё %2 не "
                          "показаны]")
        .arg(russian.toString(kMaxParagraphs), russian.toString(paragraphs));
}

bool DocumentBuilder::full()
{
    m_stoppedSeen = m_stoppedSeen || (m_stopped && m_stopped());
    m_full = m_full || m_stoppedSeen || m_doc.blockCount() >= kMaxParagraphs;
    return m_full;
}

DocumentBuilder::DocumentBuilder(QTextDocument &doc, const DocumentTables &tables,
                                 qint64 cellBudget)
    : m_doc(doc), m_cursor(&doc), m_tables(tables),
      m_formats(tables.fonts, tables.colors, tables.fields), m_pictures(new DocumentPictures(doc)),
      m_cellBudget(cellBudget), m_mergeWork(kMergeWork)
{
    m_cursor.beginEditBlock();
}

void DocumentBuilder::appendText(QStringView text, const CharState &chars, const ParaState &para)
{
    if (m_full)
        return;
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
    if (m_full)
        return;
    flushRun(para);
    m_runAnchorNames = names;
}

void DocumentBuilder::insertPicture(Picture picture, const CharState &chars, const ParaState &para)
{
    if (m_full)
        return;
    const QString name = QStringLiteral("rtfimg:%1").arg(++m_pictureCount);
    QTextImageFormat format;
    format.setName(name);
    if (const QSizeF size = picture.size(); !size.isEmpty()) {
        format.setWidth(size.width());
        format.setHeight(size.height());
    }
    if (!picture.description.isEmpty())
        format.setProperty(QTextFormat::ImageAltText, picture.description);
    m_pictures->add(name, std::move(picture));
    ensurePosition(para.nesting, chars);
    flushRun(para);
    m_cursor.insertImage(format);
    m_blockHasContent = true;
    m_afterTable = false;
}

void DocumentBuilder::setDefaultTab(int twips)
{
    m_formats.setDefaultTab(twips);
    QTextOption option = m_doc.defaultTextOption();
    option.setTabStopDistance(twipsToPixels(twips));
    m_doc.setDefaultTextOption(option);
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
    if (int(m_open.size()) > level) {
        while (int(m_open.size()) > level)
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
    if (m_open.empty() && m_needBlock && m_cursor.block().length() <= 1)
        newBlock(chars);
    while (int(m_open.size()) < level) {
        if (!m_open.empty()) {
            m_needBlock = false; // the nested table makes the paragraph break itself
            enterCell(int(m_open.size()), chars);
        }
        createTable(int(m_open.size()) + 1);
    }
    enterCell(level, chars);
}

// A word processor leaves out the space between paragraphs of one style that ask for it.
void DocumentBuilder::joinSameStyle(const ParaState &para)
{
    const QTextBlock block = m_cursor.block();
    const QTextBlock previous = block.previous();
    if (previous.isValid() && previous == m_lastBlock && para.style == m_lastStyle &&
        QTextCursor(previous).currentFrame() == m_cursor.currentFrame()) {
        if (para.contextualSpace) {
            QTextBlockFormat format = block.blockFormat();
            format.setTopMargin(0);
            m_cursor.setBlockFormat(format);
        }
        if (m_lastContextual) {
            QTextBlockFormat format = previous.blockFormat();
            format.setBottomMargin(0);
            QTextCursor(previous).setBlockFormat(format);
        }
    }
    // Paragraphs with the same borders share one box: no rule, nor room for one, between them.
    // Qt lets the larger of two margins stand for both, so the room under one box is kept
    // apart from the space above the next paragraph.
    if (previous.isValid() && previous == m_lastBlock &&
        QTextCursor(previous).currentFrame() == m_cursor.currentFrame()) {
        const auto room = [](const QTextBlockFormat &format, Side side) {
            return format.doubleProperty(kBorderWidth + side) +
                   format.doubleProperty(kBorderSpace + side);
        };
        QTextBlockFormat format = block.blockFormat();
        QTextBlockFormat above = previous.blockFormat();
        if (para.borders == m_lastBorders) {
            format.setTopMargin(std::max(0.0, format.topMargin() - room(format, Top)));
            above.setBottomMargin(std::max(0.0, above.bottomMargin() - room(above, Bottom)));
            QTextCursor(previous).setBlockFormat(above);
        } else {
            format.setTopMargin(format.topMargin() + room(above, Bottom));
        }
        m_cursor.setBlockFormat(format);
    }
    m_lastBlock = block;
    m_lastStyle = para.style;
    m_lastContextual = para.contextualSpace;
    m_lastBorders = para.borders;
}

// Word spaces a line by a multiple of its tallest thing, a picture too, and puts the space the
// multiple adds above the line; Qt puts it below, which parts a picture from its caption. A
// paragraph of pictures alone gets that space above it instead.
void DocumentBuilder::spacePictureLine(const ParaState &para)
{
    if (!para.lineMultiple || para.lineSpacing <= kSingleLine)
        return;
    qreal tallest = 0;
    for (auto it = m_cursor.block().begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat())
            tallest = std::max(tallest, format.toImageFormat().height());
        else if (!fragment.text().trimmed().isEmpty())
            return;
    }
    if (tallest <= 0)
        return;
    QTextBlockFormat format = m_cursor.blockFormat();
    format.setLineHeight(0, QTextBlockFormat::SingleHeight);
    format.setTopMargin(format.topMargin() +
                        tallest * (para.lineSpacing - kSingleLine) / kSingleLine);
    m_cursor.setBlockFormat(format);
}

void DocumentBuilder::endParagraph(const CharState &chars, const ParaState &para, bool pageBreak)
{
    if (full()) {
        ++m_leftOut;
        return;
    }
    ensurePosition(para.nesting, chars);
    flushRun(para);
    // Nor right after one: an empty paragraph there goes into a paragraph of its own.
    if (m_afterTable && !m_blockHasContent)
        newBlock(chars);
    setBlockFormat(para);
    spacePictureLine(para);
    joinSameStyle(para);
    m_needBlock = true;
    m_blockHasContent = false;
    m_pageBreakBefore = pageBreak;
}

void DocumentBuilder::finish(const ParaState &para)
{
    if (m_full) {
        m_run.clear();
        for (auto t = m_open.rbegin(); t != m_open.rend(); ++t)
            closeTable(*t);
        m_cursor.movePosition(QTextCursor::End);
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_cursor.insertText(leftOutNote(m_leftOut));
        m_cursor.endEditBlock();
        return;
    }
    if (!m_run.isEmpty()) {
        flushRun(para);
        if (m_open.empty())
            setBlockFormat(para);
    } else if (m_blockHasContent && m_open.empty()) {
        setBlockFormat(para);
    }
    for (auto t = m_open.rbegin(); t != m_open.rend(); ++t)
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
    QTextTable *table = m_cursor.insertTable(1, 1, format);
    m_cellBudget -= 1;
    m_open.push_back({table, TableGrid(def), 0, 1, 0, true, false});
    setColumnWidths(m_open.back());
    placeRow(m_open.back(), def);
}

void DocumentBuilder::setColumnWidths(const Table &t)
{
    QList<QTextLength> widths;
    const std::vector<int> &edges = t.grid.edges();
    for (size_t c = 0; c + 1 < edges.size(); ++c)
        widths << QTextLength(QTextLength::FixedLength, twipsToPixels(edges[c + 1] - edges[c]));
    QTextTableFormat format = t.table->format();
    // A table indented into the page starts there; one reaching left of it starts at the edge.
    if (format.alignment() == Qt::AlignLeft)
        format.setLeftMargin(std::max(0.0, twipsToPixels(edges.front())));
    format.setColumnWidthConstraints(widths);
    t.table->setFormat(format);
}

void DocumentBuilder::openRow(int level)
{
    // Qt recomputes a table's grid on each change, so rows are added in growing batches and
    // the spare ones dropped when the table ends (removing rows is slow too, hence the cap).
    // Once the cell budget is spent, further rows reuse the last one.
    Table &t = m_open[size_t(level - 1)];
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

// The document's table as its grid sees it.
class DocumentBuilder::Cells : public TableGrid::Cells
{
public:
    Cells(DocumentBuilder &builder, Table &table) : m_builder(builder), m_table(*table.table) {}

    bool insertColumn(int index) override
    {
        const int rows = m_table.rows();
        if (m_builder.m_cellBudget < rows)
            return false;
        m_builder.m_cellBudget -= rows;
        m_table.insertColumns(index, 1);
        return true;
    }
    Span cellAt(int row, int column) const override
    {
        const QTextTableCell cell = m_table.cellAt(row, column);
        return {cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
    }
    void merge(int row, int column, int rows, int columns) override
    {
        const qint64 work = qint64(m_table.rows() - row) * m_table.columns();
        if (m_builder.m_mergeWork < work)
            return;
        m_builder.m_mergeWork -= work;
        m_table.mergeCells(row, column, rows, columns);
    }

private:
    DocumentBuilder &m_builder;
    QTextTable &m_table;
};

void DocumentBuilder::placeRow(Table &t, const RowDef &def)
{
    const int columns = t.grid.columns();
    Cells cells(*this, t);
    t.grid.placeRow(cells, def, t.row);
    if (t.grid.columns() != columns)
        setColumnWidths(t);
}

int DocumentBuilder::columnForCell(int level)
{
    Table &t = m_open[size_t(level - 1)];
    if (const int column = t.grid.columnOf(t.cell); column >= 0)
        return std::min(column, t.table->columns() - 1);
    const int column = t.grid.extraColumn(t.cell);
    const int columns = t.table->columns();
    if (column >= columns && columns < kMaxColumns && m_cellBudget >= t.table->rows()) {
        t.table->appendColumns(1);
        m_cellBudget -= t.table->rows();
        t.grid.addExtraColumn();
        setColumnWidths(t);
    }
    return std::clamp(column, 0, t.table->columns() - 1);
}

void DocumentBuilder::enterCell(int level, const CharState &chars)
{
    Table &t = m_open[size_t(level - 1)];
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
    if (full()) {
        ++m_leftOut;
        return;
    }
    level = std::clamp(level, 1, kMaxTableDepth);
    if (m_run.isEmpty() && int(m_open.size()) == level) {
        // An empty cell merged into the one before it adds nothing to that one.
        Table &t = m_open.back();
        if (t.rowOpen && !t.cellEntered && t.grid.joinsPrevious(t.cell)) {
            ++t.cell;
            return;
        }
    }
    ensurePosition(level, chars);
    flushRun(para);
    setBlockFormat(para);
    // An empty cell is as tall as its mark's text. A cell's first paragraph keeps its font in
    // the cell's format, set again when the row ends.
    if (!m_blockHasContent)
        m_cursor.mergeBlockCharFormat(fontOf(m_formats.charFormat(chars)));
    Table &t = m_open.back();
    t.cell = std::min(t.cell + 1, kMaxColumns);
    t.cellEntered = false;
    m_needBlock = false;
    m_blockHasContent = false;
}

void DocumentBuilder::endRow(int level, const ParaState &para)
{
    if (m_full)
        return;
    flushRun(para);
    level = std::clamp(level, 1, kMaxTableDepth);
    while (int(m_open.size()) > level)
        leaveTable();
    if (int(m_open.size()) < level || !m_open.back().rowOpen)
        return;
    Table &t = m_open.back();
    const RowDef &def = rowDef(level);
    // A first row described only after its cells, as a nested table's always is.
    if (t.row == 0 && t.grid.columnOf(0) < 0) {
        t.grid.describeFirstRow(def);
        setColumnWidths(t);
    }
    const int cells = std::min(int(def.cells.size()), kMaxColumns);
    for (int k = 0; k < cells; ++k) {
        if (t.grid.joinsPrevious(k))
            continue;
        const int placed = t.grid.columnOf(k);
        const int column = placed >= 0 ? placed : k;
        if (column >= t.table->columns())
            break;
        QTextTableCell cell = t.table->cellAt(t.row, column);
        if (cell.row() != t.row || cell.column() != column)
            continue;
        QTextTableCellFormat format = m_formats.cellFormat(def, size_t(k));
        format.merge(fontOf(cell.format()));
        // Qt leaves out the space after a cell's last paragraph; Word keeps it.
        const qreal after = cell.lastCursorPosition().block().blockFormat().bottomMargin();
        format.setBottomPadding(format.bottomPadding() + after);
        if (def.height != 0) {
            const std::vector<int> &edges = t.grid.edges();
            const size_t right = std::min(size_t(column + cell.columnSpan()), edges.size() - 1);
            fillRowHeight(format, cell, twipsToPixels(std::abs(def.height)),
                          twipsToPixels(edges[right] - edges[size_t(column)]));
        }
        cell.setFormat(format);
        if (def.cells[size_t(k)].verticalText)
            keepOnOneLine(cell);
    }
    t.grid.endRow(def, t.row);
    t.rowOpen = false;
    t.cell = 0;
    t.cellEntered = false;
    m_needBlock = false;
}

// Qt has no row height: a row Word makes taller than its text (\trrh, exact ones taken as
// at least) gets the room left in its cells as padding, where the cell's alignment puts it.
// The text's height is told by its size, as the layout is not made yet.
void DocumentBuilder::fillRowHeight(QTextTableCellFormat &format, const QTextTableCell &cell,
                                    qreal height, qreal width) const
{
    constexpr qreal kLine = 1.2;    // a line's height for its font size
    constexpr qreal kAdvance = 0.5; // and a character's average width
    const qreal textWidth = std::max(1.0, width - format.leftPadding() - format.rightPadding());
    qreal used = format.topPadding() + format.bottomPadding();
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            return; // a table in the cell: its height is not told so simply
        const QTextCharFormat chars =
            block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        const qreal em =
            (chars.hasProperty(QTextFormat::FontPointSize) ? chars.fontPointSize() : 12.0) * 96 /
            72;
        const qreal lines = std::max(1.0, std::ceil(block.length() * em * kAdvance / textWidth));
        used += lines * em * kLine + block.blockFormat().topMargin();
    }
    const qreal room = height - used;
    if (room <= 0)
        return;
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignMiddle:
        format.setTopPadding(format.topPadding() + room / 2);
        format.setBottomPadding(format.bottomPadding() + room / 2);
        break;
    case QTextCharFormat::AlignBottom:
        format.setTopPadding(format.topPadding() + room);
        break;
    default:
        format.setBottomPadding(format.bottomPadding() + room);
        break;
    }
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
    Cells cells(*this, t);
    t.grid.mergeDown(cells, t.table->rows());
}

void DocumentBuilder::leaveTable()
{
    Table &t = m_open.back();
    closeTable(t);
    m_cursor.setPosition(t.table->lastPosition() + 1);
    m_open.pop_back();
    m_afterTable = m_open.empty();
    m_needBlock = false;
    m_blockHasContent = false;
}

} // namespace rtf
