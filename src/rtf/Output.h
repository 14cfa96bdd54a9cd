#pragma once

#include "rtf/CodePage.h"
#include "rtf/ColorTable.h"
#include "rtf/Fields.h"
#include "rtf/FontTable.h"
#include "rtf/PictureReader.h"
#include "rtf/RtfState.h"

#include <QStringList>
#include <QStringView>

namespace rtf {

// Limits of what Qt lays out in reasonable time, kept by every output so that the text is the
// same whichever reads it.
constexpr int kMaxRowBatch = 1024;
constexpr int kMaxParagraphRuns = 2000;
constexpr qsizetype kMaxParagraphChars = 20000;
// Each merge moves the table's later cells in Qt's lists: merging stops when a document has
// moved this many.
constexpr qint64 kMergeWork = qint64(1) << 26;
// Qt lays a nested table out again for each pass over its parent: the cost grows
// exponentially with depth, so deeper levels share the deepest table.
constexpr int kMaxTableDepth = 5;

// What the parser has read of the document's tables so far, for an output to look up what a
// run's properties refer to: fonts, colours, link targets, the rows of tables.
struct DocumentTables
{
    Decoders decoders;
    FontTable fonts{decoders};
    ColorTable colors;
    Fields fields;
    RowDef rows[2]; // the row being described at level 1, and at any deeper level

    RowDef &rowDef(int level) { return rows[level > 1 ? 1 : 0]; }
    const RowDef &rowDef(int level) const { return rows[level > 1 ? 1 : 0]; }
};

// Where the parser sends what it reads: runs of text, paragraphs, table cells and rows, and
// pictures. Levels count tables: 0 is the body, 1 a table, 2 a table in one of its cells, and
// so on. A document builder makes a QTextDocument of it, a text sink only the text.
class Output
{
public:
    virtual ~Output() = default;

    virtual void appendText(QStringView text, const CharState &chars, const ParaState &para) = 0;
    // The bookmarks name the run that follows.
    virtual void nameNextRun(const QStringList &names, const ParaState &para) = 0;
    virtual void insertPicture(Picture picture, const CharState &chars, const ParaState &para) = 0;
    virtual void endParagraph(const CharState &chars, const ParaState &para, bool pageBreak) = 0;
    virtual void endCell(int level, const CharState &chars, const ParaState &para) = 0;
    virtual void endRow(int level, const ParaState &para) = 0;
    virtual void setDefaultTab(int twips) = 0;
    virtual void finish(const ParaState &para) = 0;
    // Nothing has been written to the paragraph being built yet.
    virtual bool atParagraphStart() const = 0;
    // Pictures come with their data; without it they only take their place in the text.
    virtual bool needsPictureData() const = 0;
    // False once the output will be thrown away: the parser stops reading.
    virtual bool wantsMore() const { return true; }
};

} // namespace rtf
