#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <functional>

class QTextDocument;
class QTextTable;

// What the lesson view does to a document it shows: its links in reading order, links that
// lead nowhere made plain text, and tables and pictures fitted to the view's width.
namespace lesson {

// One link as the reader sees it: the characters [start, end) that point to href.
struct Link
{
    int start = 0;
    int end = 0;
    QString href;
    bool operator==(const Link &o) const
    {
        return start == o.start && end == o.end && href == o.href;
    }
};

// The document's links in reading order; neighbouring runs with the same address are one.
QList<Link> links(const QTextDocument &doc);

// The bookmark a "#name" address points to, or an empty string for any other address.
QString bookmarkOf(const QString &href);

// The document's bookmarks, each with the position of the text it names (the first, when a
// name is given twice).
QHash<QString, int> bookmarks(const QTextDocument &doc);

// Turns every link that the predicate refuses into plain text: no address, no underline, the
// document's text colour. Returns the links that stay.
QList<Link> disarmLinks(QTextDocument &doc, const std::function<bool(const QString &)> &allowed);

// The width a table or picture may take at the position without being cut off: the page's
// text width less the margins of the enclosing frames, tables' cells and the block.
// Negative when the document has no page width.
qreal availableWidth(const QTextDocument &doc, int position);

// The format of the character at the position.
QTextCharFormat formatAt(const QTextDocument &doc, int position);

// Fits every table wider than the room it has: its columns keep their proportions and the
// table takes the room's width; a table that fits gets its own widths back. Returns true
// when any table changed.
bool fitTables(QTextDocument &doc);

// The width the table would take with its own column widths, or 0 when a column has none.
qreal naturalWidth(const QTextTable &table);

} // namespace lesson
