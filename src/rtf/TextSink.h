#pragma once

#include "rtf/Output.h"

#include <QString>
#include <vector>

namespace rtf {

// Keeps only the text of what the parser reads, laid out as the document builder lays it:
// a line per paragraph and per table cell, and one after each table, with the same limits on
// long paragraphs, table sizes and merged cells. Pictures leave no trace.
class TextSink : public Output
{
public:
    TextSink(const DocumentTables &tables, qint64 cellBudget);

    void appendText(QStringView text, const CharState &chars, const ParaState &para) override;
    void nameNextRun(const QStringList &names, const ParaState &para) override;
    void insertPicture(Picture picture, const CharState &chars, const ParaState &para) override;
    void endParagraph(const CharState &chars, const ParaState &para, bool pageBreak) override;
    void endCell(int level, const CharState &chars, const ParaState &para) override;
    void endRow(int level, const ParaState &para) override;
    void setDefaultTab(int) override {}
    void finish(const ParaState &para) override;
    bool atParagraphStart() const override { return m_run.isEmpty() && !m_blockHasContent; }
    bool needsPictureData() const override { return false; }

    // The text once finished: paragraphs and cells start on new lines, as the document's
    // blocks do; line breaks (U+2028) and no-break spaces are as the text gives them.
    QString takeText() { return std::move(m_body); }

private:
    struct Cell
    {
        QString text;
        int originRow = -1; // the cell this one is merged into, or -1
        int originColumn = -1;
        int rowSpan = 1;
        int columnSpan = 1;
    };
    struct Table
    {
        std::vector<std::vector<Cell>> rows; // the rows in use
        int columns = 0;
        int allocatedRows = 0; // rows the document's table would hold, spare ones included
        int row = 0;
        int mergesLeft = 0;
        int cell = 0;
        int cursorRow = 0; // the cell the text goes to
        int cursorColumn = 0;
        bool rowOpen = false;
        bool cellEntered = false;
        std::vector<int> vmergeStart;
    };

    QString &current();
    void ensurePosition(int level);
    void newBlock();
    void flushRun();
    void createTable(int level);
    void openRow(int level);
    void addColumns(Table &t, int count);
    int columnForCell(int level);
    void enterCell(int level);
    void leaveTable();
    static Cell &origin(Table &t, int row, int column);
    static void mergeCells(Table &t, int row, int column, int rows, int columns);

    const DocumentTables &m_tables;
    QString m_body;
    QString m_run;
    CharState m_runChars;
    int m_blockRuns = 0;
    qsizetype m_blockChars = 0;
    bool m_needBlock = false;
    bool m_blockHasContent = false;
    std::vector<Table> m_open; // the tables the text is in, the innermost last
    qint64 m_cellBudget;
};

} // namespace rtf
