#pragma once

#include "rtf/Formats.h"
#include "rtf/Output.h"
#include "rtf/TableGrid.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <memory>
#include <vector>

class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace rtf {

class DocumentPictures;

// Qt's layout of a document grows faster than its paragraphs: past this many, the rest of a
// lesson is left out, and a last paragraph says how much (leftOutNote).
constexpr int kMaxParagraphs = 100000;
QString leftOutNote(qint64 paragraphs);

// Builds the document from what the parser reads: runs of text, paragraphs, tables (nested
// as deep as the text asks) and pictures, named "rtfimg:N" among the document's pictures.
class DocumentBuilder : public Output
{
public:
    DocumentBuilder(QTextDocument &doc, const DocumentTables &tables, qint64 cellBudget);
    // Asked at each paragraph's end: once it says yes, the document grows no further.
    void stopWhen(std::function<bool()> stopped) { m_stopped = std::move(stopped); }

    void appendText(QStringView text, const CharState &chars, const ParaState &para) override;
    void nameNextRun(const QStringList &names, const ParaState &para) override;
    void insertPicture(Picture picture, const CharState &chars, const ParaState &para) override;
    void endParagraph(const CharState &chars, const ParaState &para, bool pageBreak) override;
    void endCell(int level, const CharState &chars, const ParaState &para) override;
    void endRow(int level, const ParaState &para) override;
    void setDefaultTab(int twips) override;
    void finish(const ParaState &para) override;
    bool atParagraphStart() const override { return m_run.isEmpty() && !m_blockHasContent; }
    bool needsPictureData() const override { return true; }
    bool wantsMore() const override { return !m_stoppedSeen; }

private:
    struct Table
    {
        QTextTable *table = nullptr;
        TableGrid grid;
        int row = 0;
        int usedRows = 0;
        int cell = 0; // cell marks read in the row
        bool rowOpen = false;
        bool cellEntered = false;
    };
    class Cells;

    void ensurePosition(int level, const CharState &chars);
    void newBlock(const CharState &chars);
    void flushRun(const ParaState &para);
    void setBlockFormat(const ParaState &para);
    void joinSameStyle(const ParaState &para);
    void spacePictureLine(const ParaState &para);
    void createTable(int level);
    void openRow(int level);
    void placeRow(Table &t, const RowDef &def);
    int columnForCell(int level);
    void setColumnWidths(const Table &t);
    void enterCell(int level, const CharState &chars);
    void keepOnOneLine(const QTextTableCell &cell);
    void fillRowHeight(QTextTableCellFormat &format, const QTextTableCell &cell, qreal height,
                       qreal width) const;
    void leaveTable();
    void closeTable(Table &t);

    // The definition rows of the table at level take: 1 for the outer table, 2 for any nested.
    const RowDef &rowDef(int level) const { return m_tables.rowDef(level); }

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    const DocumentTables &m_tables;
    Formats m_formats;
    DocumentPictures *m_pictures; // owned by the document
    int m_pictureCount = 0;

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
    QTextBlock m_lastBlock;    // the paragraph ended last, its style and \contextualspace
    int m_lastStyle = 0;
    bool m_lastContextual = false;
    std::array<Border, 4> m_lastBorders;

    // Whether the document holds kMaxParagraphs; from then on paragraphs are only counted.
    bool full();
    std::function<bool()> m_stopped;
    bool m_stoppedSeen = false;
    bool m_full = false;
    qint64 m_leftOut = 0;

    std::vector<Table> m_open; // the tables the cursor is in, the innermost last
    qint64 m_cellBudget;
    qint64 m_mergeWork; // cells Qt may move in merging them
};

} // namespace rtf
