#include "print/LessonPrinter.h"

#include "platform/BlockDecorations.h"
#include "platform/TextZoom.h"
#include "rtf/Formats.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double kHeaderFontPoints = 9;
constexpr double kLayoutDpi = 96;     // the resolution of the lesson's lengths in pixels
constexpr double kPictureRoom = 0.95; // of a page, leaving room for the line around a picture

// Picture sizes are screen pixels, which Qt's image handler scales by the screen's resolution.
double screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96;
}

// A picture taller or wider than a page would be cut wherever the page ends: shrink it to fit.
void fitPictures(QTextDocument &document, QSizeF page, double deviceDpi)
{
    const double scale = deviceDpi / screenDpi();
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            if (!image.isValid() || image.width() <= 0 || image.height() <= 0)
                continue;
            const double shrink =
                std::min({1.0, page.width() / (image.width() * scale),
                          kPictureRoom * page.height() / (image.height() * scale)});
            if (shrink >= 1.0)
                continue;
            image.setWidth(image.width() * shrink);
            image.setHeight(image.height() * shrink);
            cursor.setPosition(it.fragment().position());
            cursor.setPosition(it.fragment().position() + it.fragment().length(),
                               QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Qt lays out a paragraph's side margins and first-line indent in the paint device's own
// pixels, which on a printer are a small fraction of the screen's, so lists lost their
// indents on paper: they are given here in the printer's pixels. The space between
// paragraphs Qt already scales to the device itself.
void scaleParagraphMargins(QTextDocument &document, double scale)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(format.leftMargin() * scale);
        format.setRightMargin(format.rightMargin() * scale);
        format.setTextIndent(format.textIndent() * scale);
        // The paragraph's rules are drawn at the printer's resolution too.
        for (int side = rtf::Top; side <= rtf::Right; ++side)
            for (int property : {rtf::kBorderWidth + side, rtf::kBorderSpace + side})
                if (format.hasProperty(property))
                    format.setProperty(property, format.doubleProperty(property) * scale);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

// The rows of a table from the given one to the next row no merged cell reaches into.
int groupEnd(const QTextTable &table, int first)
{
    int last = first;
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            last = std::max(last, cell.row() + cell.rowSpan() - 1);
        }
    return last;
}

// Where the lines of some rows of a table are laid out: the first line's top, the last line's
// bottom, and their heights added up per cell, which is what the rows need without page ends.
struct RowsExtent
{
    double top = std::numeric_limits<double>::max();
    double bottom = 0;
    double firstLine = 0;
    double tallestCell = 0;
};
RowsExtent extentOf(const QTextTable &table, int first, int last)
{
    const QAbstractTextDocumentLayout *layout = table.document()->documentLayout();
    RowsExtent extent;
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            double height = 0;
            const QTextBlock end = cell.lastCursorPosition().block().next();
            for (QTextBlock block = cell.firstCursorPosition().block();
                 block.isValid() && block != end; block = block.next()) {
                const double origin = layout->blockBoundingRect(block).top();
                const QTextLayout *lines = block.layout();
                for (int i = 0; i < lines->lineCount(); ++i) {
                    const QTextLine line = lines->lineAt(i);
                    if (origin + line.y() < extent.top) {
                        extent.top = origin + line.y();
                        extent.firstLine = line.height();
                    }
                    extent.bottom = std::max(extent.bottom, origin + line.y() + line.height());
                    height += line.height();
                }
            }
            extent.tallestCell = std::max(extent.tallestCell, height);
        }
    return extent;
}

// Moves the rows from the given one on into a table of their own that starts a new page; the
// first row only needs its table to start there.
void startPageAt(QTextTable &table, int row)
{
    QTextTableFormat format = table.format();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (row == 0) {
        table.setFormat(format);
        return;
    }
    QTextCursor cursor(table.document());
    cursor.beginEditBlock();
    cursor.setPosition(table.lastPosition() + 1);
    const QTextBlockFormat after = cursor.blockFormat();
    const QTextCharFormat afterChars = cursor.blockCharFormat();
    QTextTable *rest = cursor.insertTable(table.rows() - row, table.columns(), format);
    QTextCursor next(table.document());
    next.setPosition(rest->lastPosition() + 1);
    next.setBlockFormat(after);
    next.setBlockCharFormat(afterChars);
    for (int r = row; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            rest->mergeCells(r - row, c, cell.rowSpan(), cell.columnSpan());
            QTextTableCell target = rest->cellAt(r - row, c);
            target.setFormat(cell.format());
            QTextCursor source = cell.firstCursorPosition();
            source.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCursor into = target.firstCursorPosition();
            into.setBlockFormat(cell.firstCursorPosition().blockFormat());
            into.setBlockCharFormat(cell.firstCursorPosition().blockCharFormat());
            into.insertFragment(source.selection());
        }
    // Qt leaves the text of a merged cell behind when its rows are removed: unmerge them first.
    for (int r = row; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c)
            table.splitCell(r, c, 1, 1);
    table.removeRows(row, table.rows() - row);
    cursor.endEditBlock();
}

// Qt moves a table row to the next page only when none of its cells has a line left that
// fits above the page end, so a row with one short cell is split and leaves that cell empty
// on the next page. A row that would cross a page end starts the next page instead, as the
// first row of a table of its own; a row taller than a page, or already at the top of one,
// is left to run over. Each move shifts what follows, so rows are measured anew each time.
void keepRowsWhole(QTextDocument &document)
{
    const double page = document.pageSize().height();
    bool moved = true;
    while (moved) {
        moved = false;
        for (QTextFrame *frame : document.rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table)
                continue;
            for (int first = 0, last = 0; first < table->rows() && !moved; first = last + 1) {
                last = groupEnd(*table, first);
                const RowsExtent rows = extentOf(*table, first, last);
                const double top = std::floor(rows.top / page) * page;
                const bool crosses = rows.bottom > top + page;
                const bool fits = rows.tallestCell < page - rows.firstLine;
                const bool room = rows.top - top > rows.firstLine;
                const bool startsPage = first == 0 && table->format().pageBreakPolicy() &
                                                          QTextFormat::PageBreak_AlwaysBefore;
                if (crosses && fits && room && !startsPage) {
                    startPageAt(*table, first);
                    // Qt lays out anew only the text an edit touched, and may leave the
                    // paragraph after a table unplaced: everything is laid out again.
                    document.markContentsDirty(0, document.characterCount());
                    moved = true;
                }
            }
            if (moved)
                break;
        }
    }
}

// Qt's preview keeps its tool buttons out of the Tab chain and has no key for printing. Here
// every button takes Tab, Ctrl+P prints, and printing comes first in the tool bar, so that
// it never goes into the overflow of a narrow window; the window is as wide as the tool bar
// when the screen has room, and three quarters of the screen high, so the page can be read.
void reachByKeys(QPrintPreviewDialog &dialog)
{
    auto *bar = dialog.findChild<QToolBar *>();
    if (!bar)
        return;
    QAction *print = nullptr;
    for (QAction *action : bar->actions())
        if (action->text() == QPrintPreviewDialog::tr("Print"))
            print = action;
    if (print) {
        const QList<QAction *> actions = bar->actions();
        bar->insertAction(actions.first(), print);
        bar->insertSeparator(actions.first());
        print->setShortcut(QKeySequence::Print);
    }
    for (auto *button : bar->findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::TabFocus);
    if (const QScreen *screen = dialog.screen()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        const int wanted = bar->sizeHint().width() + margins.left() + margins.right();
        const QRect room = screen->availableGeometry();
        dialog.resize(std::min(std::max(dialog.width(), wanted), room.width()),
                      std::max(dialog.height(), room.height() * 3 / 4));
    }
}

} // namespace

int printLesson(const QTextDocument &lesson, const QString &caption, QPrinter &printer)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return 0;

    QFont headerFont(lesson.defaultFont().family());
    headerFont.setPointSizeF(kHeaderFontPoints);
    const QFontMetricsF metrics(headerFont, &printer);
    const double band = metrics.height() * 2; // a line of text and a line of space
    const QRectF paper(0, 0, printer.width(), printer.height());
    const QRectF body = paper.adjusted(0, band, 0, -band);

    // Laid out anew for the printer: its resolution, its page height, no screen zoom.
    std::unique_ptr<QTextDocument> document = unzoomedCopy(lesson);
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);
    fitPictures(*document, body.size(), printer.logicalDpiY());
    const double scale = printer.logicalDpiX() / kLayoutDpi;
    scaleParagraphMargins(*document, scale);
    document->setPageSize(body.size());
    keepRowsWhole(*document);
    const int pages = document->pageCount();
    lesson::BlockDecorations decorations;

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        painter.setFont(headerFont);
        painter.setPen(Qt::black);
        const QRectF header(paper.left(), paper.top(), paper.width(), metrics.height());
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(caption, Qt::ElideRight, header.width()));
        const double rule = header.bottom() + metrics.height() / 3;
        painter.drawLine(QPointF(paper.left(), rule), QPointF(paper.right(), rule));
        painter.drawText(QRectF(paper.left(), paper.bottom() - metrics.height(), paper.width(),
                                metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pages));

        painter.save();
        const QRectF clip(0, page * body.height(), body.width(), body.height());
        painter.translate(body.left(), body.top() - clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        // The first line of the next page starts right where this one ends: a layout clip
        // that touches it would draw it here too, hidden but present in a PDF's text.
        context.clip = clip.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        decorations.paint(painter, *document, clip, scale);
        painter.restore();
    }
    return pages;
}

void previewLesson(const QTextDocument &lesson, const QString &caption, QWidget *owner)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(caption);
    printer.setPageMargins(QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Печать — %1").arg(caption));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { printLesson(lesson, caption, *target); });
    reachByKeys(dialog);
    dialog.exec();
}
