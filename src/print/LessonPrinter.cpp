#include "print/LessonPrinter.h"

#include "platform/TextZoom.h"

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
#include <QToolBar>
#include <QToolButton>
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

// Qt lays out a paragraph's margins and first-line indent in the paint device's own
// pixels, which on a printer are a small fraction of the screen's, so lists lost their
// indents on paper: they are given here in the printer's pixels.
void scaleParagraphMargins(QTextDocument &document, double scale)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(format.leftMargin() * scale);
        format.setRightMargin(format.rightMargin() * scale);
        format.setTopMargin(format.topMargin() * scale);
        format.setBottomMargin(format.bottomMargin() * scale);
        format.setTextIndent(format.textIndent() * scale);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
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
    scaleParagraphMargins(*document, printer.logicalDpiX() / kLayoutDpi);
    document->setPageSize(body.size());
    const int pages = document->pageCount();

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
