/*
 * Reads and adjusts a QTextDocument for display: it gathers links and bookmarks, strips refused
 * links, and works out how wide a table or picture may be at a given place. The width functions
 * pass a negative value up unchanged when the document has no page width, and callers read it as
 * no limit. A nested table's room comes from the outer table's current column widths, so tables
 * have to be fitted from the outside in. Fitting a table stores its original widths in its own
 * format, so that later passes start from those and not from an earlier fit.
 */
#include "platform/LessonDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>

namespace lesson {

namespace {

// Where a fitted table keeps the column widths its document gave it.
constexpr int kNaturalWidths = QTextFormat::UserProperty + 0x1e55;

qreal frameChrome(const QTextFrameFormat &format)
{
    return format.leftMargin() + format.rightMargin() + 2 * (format.padding() + format.border());
}

// What a table takes beside its columns: its margins, and the borders and spacing between and
// around the cells.
qreal tableChrome(const QTextTable &table)
{
    const QTextTableFormat format = table.format();
    const int columns = table.columns();
    return format.leftMargin() + format.rightMargin() + 2 * format.padding() +
           (columns + 1) * (format.border() + format.cellSpacing());
}

// Once a table is fitted its current constraints are percentages, so the stored copy takes
// precedence; an unfitted table has no copy and its constraints are still its own.
QList<QTextLength> naturalConstraints(const QTextTableFormat &format)
{
    return format.hasProperty(kNaturalWidths) ? format.lengthVectorProperty(kNaturalWidths)
                                              : format.columnWidthConstraints();
}

// Percentage and variable columns add nothing, so 0 means that no column has a width of its own to
// shrink.
qreal fixedTotal(const QList<QTextLength> &widths)
{
    qreal total = 0;
    for (const QTextLength &width : widths)
        if (width.type() == QTextLength::FixedLength)
            total += width.rawValue();
    return total;
}

qreal pageWidth(const QTextDocument &doc)
{
    // A document's text width is -1 until it is set, and then the page size decides.
    const qreal page = doc.textWidth() >= 0 ? doc.textWidth() : doc.pageSize().width();
    if (page <= 0)
        return -1;
    return std::max<qreal>(0, page - frameChrome(doc.rootFrame()->frameFormat()));
}

// Declared early because this and cellWidth call each other, climbing one enclosing table per
// round until a table's parent frame is not a table.
qreal roomForTable(const QTextTable &table);

// The width inside the cell, given the room its table has.
qreal cellWidth(const QTextTable &table, const QTextTableCell &cell)
{
    const qreal room = roomForTable(table);
    if (room < 0 || !cell.isValid())
        return room;
    const QTextTableFormat format = table.format();
    const QList<QTextLength> widths = format.columnWidthConstraints();
    const qreal columnsRoom = std::max<qreal>(0, room - tableChrome(table));
    qreal width = 0;
    // A variable column counts as an equal share. With 400 for 4 columns, a cell spanning a
    // variable column and a 25% one gets 100 + 100 = 200.
    for (int c = cell.column(); c < cell.column() + cell.columnSpan(); ++c) {
        const QTextLength length = c < widths.size() ? widths[c] : QTextLength();
        width += length.type() == QTextLength::VariableLength ? columnsRoom / table.columns()
                                                              : length.value(columnsRoom);
    }
    const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
    // A padding set on the cell itself wins over the table's common cell padding.
    const auto padding = [&](QTextFormat::Property side) {
        return cellFormat.hasProperty(side) ? cellFormat.doubleProperty(side)
                                            : format.cellPadding();
    };
    // A spanning cell also covers the gaps between its columns: a span of 3 with border 1 and
    // spacing 2 gains 6.
    width += (cell.columnSpan() - 1) * (format.border() + format.cellSpacing());
    return std::max<qreal>(0, width - padding(QTextFormat::TableCellLeftPadding) -
                                  padding(QTextFormat::TableCellRightPadding));
}

// The width a table may take: the page's, or that of the cell holding it.
qreal roomForTable(const QTextTable &table)
{
    const auto *outer = qobject_cast<const QTextTable *>(table.parentFrame());
    if (!outer)
        return pageWidth(*table.document());
    // A frame's first position lies just after its opening marker, so one less is the marker
    // itself, which sits in the outer cell.
    return cellWidth(*outer, outer->cellAt(table.firstPosition() - 1));
}

void collectTables(QTextFrame *frame, QList<QTextTable *> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables << table;
        // Children follow their parent in the list, the order fitTables depends on.
        collectTables(child, tables);
    }
}

} // namespace

QList<Link> links(const QTextDocument &doc)
{
    QList<Link> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const int start = fragment.position();
            const int end = start + fragment.length();
            // A change of format splits one link into several fragments, so runs 10-14 and 14-20
            // with the same address become 10-20. Links in different paragraphs stay apart,
            // because the paragraph separator takes a position between them.
            if (!found.isEmpty() && found.last().end == start &&
                found.last().href == format.anchorHref())
                found.last().end = end;
            else
                found.append({start, end, format.anchorHref()});
        }
    return found;
}

QString bookmarkOf(const QString &href)
{
    // A lone "#" names nothing and gives an empty string too.
    return href.size() > 1 && href.startsWith(QLatin1Char('#')) ? href.mid(1) : QString();
}

QHash<QString, int> bookmarks(const QTextDocument &doc)
{
    QHash<QString, int> places;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString &name : it.fragment().charFormat().anchorNames())
                if (!places.contains(name))
                    places.insert(name, it.fragment().position());
    return places;
}

QList<Link> disarmLinks(QTextDocument &doc, const std::function<bool(const QString &)> &allowed)
{
    QList<Link> kept;
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // The list is complete before the first edit, and changing formats moves no text, so its
    // positions hold throughout.
    for (const Link &link : links(doc)) {
        if (allowed(link.href)) {
            kept << link;
            continue;
        }
        // Run by run, so bold, size and bookmarks stay as they were.
        for (QTextBlock block = doc.findBlock(link.start);
             block.isValid() && block.position() < link.end; block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Only the overlap of fragment and link is changed; other fragments of the same
                // paragraph come out empty and are skipped.
                const int from = std::max(fragment.position(), link.start);
                const int to = std::min(fragment.position() + fragment.length(), link.end);
                if (from >= to)
                    continue;
                // The edited copy replaces the whole format, so whatever is not cleared here
                // survives. Anchor names are among it, and bookmarks() reads them without asking
                // whether the text is an anchor.
                QTextCharFormat format = fragment.charFormat();
                format.setAnchor(false);
                format.clearProperty(QTextFormat::AnchorHref);
                format.setFontUnderline(false);
                format.clearForeground();
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
    }
    cursor.endEditBlock();
    return kept;
}

qreal availableWidth(const QTextDocument &doc, int position)
{
    // Found through the frames alone: a cursor would lay the line out, and this is called
    // while the line is being laid out.
    const QTextTable *table = nullptr;
    // Goes down one frame per round; the last table met is the innermost one.
    for (QTextFrame *frame = doc.rootFrame(); frame;) {
        const QList<QTextFrame *> children = frame->childFrames();
        const auto child =
            std::lower_bound(children.begin(), children.end(), position,
                             [](const QTextFrame *f, int pos) { return f->lastPosition() < pos; });
        // The search finds the first child that ends at or after the position, which may still
        // start beyond it. With children at 5-20 and 30-40, position 25 finds the second, and the
        // descent stops.
        frame = child != children.end() && (*child)->firstPosition() <= position ? *child : nullptr;
        if (const auto *inner = qobject_cast<const QTextTable *>(frame))
            table = inner;
    }
    qreal width = table ? cellWidth(*table, table->cellAt(position)) : pageWidth(doc);
    if (width < 0)
        return width;
    const QTextBlockFormat block = doc.findBlock(position).blockFormat();
    width -= block.leftMargin() + block.rightMargin() + block.indent() * doc.indentWidth();
    // At least 1, since LessonPictures::intrinsicSize takes 0 or less as no limit and would draw
    // the picture at full size in a place with no room.
    return std::max<qreal>(1, width);
}

QTextCharFormat formatAt(const QTextDocument &doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat();
    }
    // A paragraph's end belongs to no fragment and gets a default format.
    return {};
}

// Works from the original widths, so fitting the table does not change the answer.
qreal naturalWidth(const QTextTable &table)
{
    const QList<QTextLength> widths = naturalConstraints(table.format());
    const bool allFixed =
        !widths.isEmpty() && std::all_of(widths.begin(), widths.end(), [](const QTextLength &w) {
            return w.type() == QTextLength::FixedLength;
        });
    return allFixed ? fixedTotal(widths) + tableChrome(table) : 0;
}

bool fitTables(QTextDocument &doc)
{
    QList<QTextTable *> tables;
    collectTables(doc.rootFrame(), tables);
    bool changed = false;
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Outer tables first: an inner table's room is a cell of its fitted outer table.
    for (QTextTable *table : tables) {
        QTextTableFormat format = table->format();
        const QList<QTextLength> natural = naturalConstraints(format);
        const qreal fixed = fixedTotal(natural);
        if (fixed <= 0)
            continue;
        const qreal room = roomForTable(*table);
        const qreal wanted = fixed + tableChrome(*table);
        // With no page width, or enough room, the target stays the original widths, which undoes
        // an earlier fit.
        QList<QTextLength> target = natural;
        if (room >= 0 && wanted > room) {
            // As a browser does with percentage widths: each fixed column keeps its share.
            for (QTextLength &width : target)
                if (width.type() == QTextLength::FixedLength)
                    width =
                        QTextLength(QTextLength::PercentageLength, width.rawValue() * 100 / fixed);
        }
        // The percentages do not depend on the room. Columns of 300 and 100 become 75% and 25%
        // however narrow the view gets, so a table already fitted is left alone and not reported
        // as changed.
        if (format.columnWidthConstraints() == target)
            continue;
        // Saved only the first time, while the constraints are still the document's own.
        if (!format.hasProperty(kNaturalWidths))
            format.setProperty(kNaturalWidths, natural);
        format.setColumnWidthConstraints(target);
        // The format is a copy until set back, and inner tables later in the list measure their
        // room from it.
        table->setFormat(format);
        changed = true;
    }
    cursor.endEditBlock();
    return changed;
}

} // namespace lesson
