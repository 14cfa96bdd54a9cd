#include "rtf/DocumentBuilder.h"

#include "rtf/DocumentPictures.h"

#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

namespace rtf {

DocumentBuilder::DocumentBuilder(QTextDocument &doc, const DocumentTables &tables,
                                 qint64 cellBudget)
    : m_doc(doc), m_cursor(&doc), m_tables(tables),
      m_formats(tables.fonts, tables.colors, tables.fields),
      m_pictures(new DocumentPictures(doc)), m_cellBudget(cellBudget)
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

void DocumentBuilder::insertPicture(Picture picture, const CharState &chars, const ParaState &para)
{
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
}

void DocumentBuilder::newBlock(const CharState &chars)
{
    m_cursor.insertBlock(QTextBlockFormat(), m_formats.charFormat(chars));
    m_needBlock = false;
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
    while (int(m_open.size()) < level) {
        if (!m_open.empty()) {
            m_needBlock = false; // the nested table makes the paragraph break itself
            enterCell(int(m_open.size()), chars);
        }
        createTable(int(m_open.size()) + 1);
    }
    enterCell(level, chars);
}

void DocumentBuilder::endParagraph(const CharState &chars, const ParaState &para, bool pageBreak)
{
    ensurePosition(para.nesting, chars);
    flushRun(para);
    setBlockFormat(para);
    m_needBlock = true;
    m_blockHasContent = false;
    m_pageBreakBefore = pageBreak;
}

void DocumentBuilder::finish(const ParaState &para)
{
    if (!m_run.isEmpty()) {
        flushRun(para);
        if (m_open.empty())
            setBlockFormat(para);
    } else if (m_blockHasContent && m_open.empty()) {
        setBlockFormat(para);
    }
    for (Table &t : m_open)
        trimTable(t);
    m_cursor.endEditBlock();
}

void DocumentBuilder::createTable(int level)
{
    // A table starts a paragraph of its own: a pending empty one is not needed.
    m_needBlock = false;
    const RowDef &def = rowDef(level);
    const int columns = std::clamp(int(def.cells.size()), 1, kMaxColumns);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(std::clamp(twipsToPixels(def.gap), 0.0, 12.0));
    format.setBorder(def.borders ? 1 : 0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(QColor(0, 0, 0));
    format.setBorderCollapse(true);
    format.setAlignment(def.align);
    Table t;
    t.table = m_cursor.insertTable(1, columns, format);
    t.usedRows = 1;
    t.mergesLeft = kMaxMergesPerTable;
    t.rowOpen = true;
    t.vmergeStart.assign(size_t(columns), -1);
    m_cellBudget -= columns;
    m_open.push_back(std::move(t));
    setColumnWidths(level);
}

void DocumentBuilder::setColumnWidths(int level)
{
    QTextTable *table = m_open[size_t(level - 1)].table;
    const std::vector<CellDef> &cells = rowDef(level).cells;
    const int columns = table->columns();
    QList<QTextLength> widths(columns, QTextLength());
    int left = std::min(rowDef(level).left, cells.empty() ? 0 : cells.front().right);
    for (int c = 0; c < columns && size_t(c) < cells.size(); ++c) {
        const int right = cells[size_t(c)].right;
        if (right > left)
            widths[c] = QTextLength(QTextLength::FixedLength, twipsToPixels(right - left));
        left = std::max(left, right);
    }
    QTextTableFormat format = table->format();
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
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
    if (t.usedRows < t.table->rows())
        ++t.usedRows;
    t.row = t.usedRows - 1;
    t.rowOpen = true;
    const int wanted = std::min(int(rowDef(level).cells.size()), kMaxColumns);
    if (wanted > columns && m_cellBudget >= qint64(wanted - columns) * t.table->rows()) {
        t.table->appendColumns(wanted - columns);
        m_cellBudget -= qint64(wanted - columns) * t.table->rows();
        t.vmergeStart.resize(size_t(wanted), -1);
        setColumnWidths(level);
    }
}

int DocumentBuilder::columnForCell(int level)
{
    Table &t = m_open[size_t(level - 1)];
    const int columns = t.table->columns();
    if (t.cell >= columns && columns < kMaxColumns && m_cellBudget >= t.table->rows()) {
        t.table->appendColumns(1);
        m_cellBudget -= t.table->rows();
        t.vmergeStart.resize(size_t(columns + 1), -1);
        setColumnWidths(level);
    }
    return std::min(t.cell, t.table->columns() - 1);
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
    level = std::clamp(level, 1, kMaxTableDepth);
    ensurePosition(level, chars);
    flushRun(para);
    setBlockFormat(para);
    Table &t = m_open.back();
    t.cell = std::min(t.cell + 1, kMaxColumns);
    t.cellEntered = false;
    m_needBlock = false;
    m_blockHasContent = false;
}

void DocumentBuilder::endRow(int level, const ParaState &para)
{
    flushRun(para);
    level = std::clamp(level, 1, kMaxTableDepth);
    while (int(m_open.size()) > level)
        leaveTable();
    if (int(m_open.size()) < level || !m_open.back().rowOpen)
        return;
    Table &t = m_open.back();
    const std::vector<CellDef> &defs = rowDef(level).cells;
    // Rows of a nested table are described after their cells.
    if (level > 1 && t.row == 0)
        setColumnWidths(level);
    const int cells = std::min(int(defs.size()), t.table->columns());
    for (int c = 0; c < cells; ++c) {
        const CellDef &def = defs[size_t(c)];
        const QColor shading = m_formats.color(def.shading);
        if (!shading.isValid() && def.align == CellAlign::Top)
            continue;
        QTextTableCell cell = t.table->cellAt(t.row, c);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        if (shading.isValid())
            format.setBackground(shading);
        format.setVerticalAlignment(Formats::verticalAlignment(def.align));
        cell.setFormat(format);
    }
    for (int c = 0; c < cells; ++c) {
        const CellDef &def = defs[size_t(c)];
        if (def.mergeFirst) {
            int span = 1;
            while (c + span < cells && defs[size_t(c + span)].mergeNext)
                ++span;
            if (span > 1 && t.mergesLeft-- > 0)
                t.table->mergeCells(t.row, c, 1, span);
        }
        if (size_t(c) >= t.vmergeStart.size())
            break;
        int &start = t.vmergeStart[size_t(c)];
        if (def.vmergeFirst)
            start = t.row;
        else if (def.vmergeNext && start >= 0 && start < t.row && t.mergesLeft-- > 0)
            t.table->mergeCells(start, c, t.row - start + 1, 1);
        else
            start = -1;
    }
    t.rowOpen = false;
    t.cell = 0;
    t.cellEntered = false;
    m_needBlock = false;
}

void DocumentBuilder::trimTable(Table &t)
{
    if (t.table->rows() > t.usedRows)
        t.table->removeRows(t.usedRows, t.table->rows() - t.usedRows);
}

void DocumentBuilder::leaveTable()
{
    Table &t = m_open.back();
    trimTable(t);
    m_cursor.setPosition(t.table->lastPosition() + 1);
    m_open.pop_back();
    m_needBlock = false;
    m_blockHasContent = false;
}

} // namespace rtf
