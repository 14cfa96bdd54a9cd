#pragma once

#include "rtf/RtfState.h"

#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <vector>

class QTextDocument;
class QTextImageFormat;
class QTextTable;
class QTextTableCell;

namespace rtf {

class Formats;

// Builds the document from what the parser reads: runs of text, paragraphs, tables (nested
// as deep as the text asks) and pictures. Levels count tables: 0 is the body, 1 a table, 2 a
// table in one of its cells, and so on.
class DocumentBuilder
{
public:
    DocumentBuilder(QTextDocument &doc, const Formats &formats, qint64 cellBudget);

    void appendText(QStringView text, const CharState &chars, const ParaState &para);
    // The bookmarks name the run that follows.
    void nameNextRun(const QStringList &names, const ParaState &para);
    void insertImage(const QTextImageFormat &format, const CharState &chars, const ParaState &para);
    void endParagraph(const CharState &chars, const ParaState &para, bool pageBreak);
    void endCell(int level, const CharState &chars, const ParaState &para);
    void endRow(int level, const ParaState &para);
    void finish(const ParaState &para);
    // The definition rows of the table at level take: 1 for the outer table, 2 for any nested.
    RowDef &rowDef(int level) { return m_rowDefs[level > 1 ? 1 : 0]; }
    // Nothing has been written to the paragraph being built yet.
    bool atParagraphStart() const { return m_run.isEmpty() && !m_blockHasContent; }

private:
    struct Table
    {
        QTextTable *table = nullptr;
        int row = 0;
        int usedRows = 0;
        int cell = 0; // cell marks read in the row
        bool rowOpen = false;
        bool cellEntered = false;
        // The column grid: every edge the rows' cells have, in twips from left to right.
        std::vector<int> edges;
        // Where each cell the row describes starts on the grid, and how many columns it takes;
        // a cell merged into the one before it starts where that one does.
        std::vector<int> cellColumn;
        std::vector<int> cellSpan;
        // Cells merged down, merged when the table ends: Qt cannot insert columns beside
        // cells that span rows.
        struct VerticalMerge
        {
            int row = 0;
            int rows = 1;
            int left = 0; // edges in twips, as columns may still be added
            int right = 0;
        };
        std::vector<VerticalMerge> verticalMerges;
        // By grid column: the row a vertical merge began in, and its entry once it has one.
        std::vector<std::pair<int, int>> mergingDown;
    };

    void ensurePosition(int level, const CharState &chars);
    void newBlock(const CharState &chars);
    void flushRun(const ParaState &para);
    void setBlockFormat(const ParaState &para);
    void createTable(int level);
    void openRow(int level);
    void placeRow(Table &t, const RowDef &def);
    int gridEdge(Table &t, int edge, int after);
    void splitColumn(Table &t, int column);
    bool merge(Table &t, int row, int column, int rows, int columns);
    int columnForCell(int level);
    void setColumnWidths(const Table &t);
    void enterCell(int level, const CharState &chars);
    void keepOnOneLine(const QTextTableCell &cell);
    void leaveTable();
    void closeTable(Table &t);

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    const Formats &m_formats;

    QString m_run;
    CharState m_runChars;
    QStringList m_runAnchorNames; // bookmarks naming the run being collected
    QTextBlock m_countedBlock;    // the paragraph whose runs and characters are counted
    int m_blockRuns = 0;
    qsizetype m_blockChars = 0;
    bool m_needBlock = false;
    bool m_blockHasContent = false;
    bool m_pageBreakBefore = false;
    bool m_afterTable = false; // the cursor is in the paragraph right after a table

    std::vector<Table> m_tables; // the innermost last
    RowDef m_rowDefs[2];
    qint64 m_cellBudget;
    qint64 m_mergeWork; // cells Qt may move in merging them
};

} // namespace rtf
