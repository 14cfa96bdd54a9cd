#include "common/Fixtures.h"
#include "platform/LessonDocument.h"
#include "platform/LessonPictures.h"
#include "platform/LinkOpener.h"
#include "platform/RichEdit.h"
#include "rtf/DocumentPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>
#include <QVBoxLayout>

// The lesson view with lessons as word processors write them: tables and pictures wider than
// the view, links to bookmarks, links reached by keyboard, links that must not open, and
// what a screen reader hears of pictures.
namespace {

QByteArray lessonRtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman Times New "
           "Roman;}}\\f0\\fs24 " +
           body + "}";
}

QByteArray hyperlink(const QByteArray &target, const QByteArray &text)
{
    return "{\\field{\\*\\fldinst HYPERLINK " + target + "}{\\fldrslt " + text + "}}";
}

// A row of cells whose right edges are at the given twips.
QByteArray tableRow(const QList<int> &rightEdges)
{
    QByteArray row = "\\trowd\\trgaph0";
    for (int edge : rightEdges)
        row += "\\clbrdrl\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number(edge);
    row += ' ';
    for (int i = 0; i < rightEdges.size(); ++i)
        row += "\\pard\\intbl cell" + QByteArray::number(i) + "\\cell ";
    return row + "\\row ";
}

// A PNG picture of width × height pixels drawn at the goal size in pixels (1 px = 15 twips):
// one-pixel black and white columns, which blur to grey when scaled.
QByteArray picture(int width, int height, int goalWidth, int goalHeight)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, x % 2 ? 0xffffffff : 0xff000000);
    const QByteArray png = fixture::png(image);
    return "{\\pict\\pngblip\\picw" + QByteArray::number(width) + "\\pich" +
           QByteArray::number(height) + "\\picwgoal" + QByteArray::number(goalWidth * 15) +
           "\\pichgoal" + QByteArray::number(goalHeight * 15) + ' ' + png.toHex() + "}";
}

// Whether any pixel of `area` is darker than a light grey.
bool inked(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 230)
                return true;
    return false;
}

QByteArray paragraphs(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "Line " + QByteArray::number(i) + "\\par ";
    return text;
}

QList<QTextTable *> tablesOf(QTextDocument *doc)
{
    QList<QTextTable *> tables;
    for (QTextFrame *frame : doc->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables << table;
    return tables;
}

// The x of each column's left edge and the table's right edge, as laid out.
QList<qreal> columnEdges(QTextDocument *doc, QTextTable *table)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QList<qreal> edges;
    for (int c = 0; c < table->columns(); ++c)
        edges << layout->blockBoundingRect(doc->findBlock(table->cellAt(0, c).firstPosition()))
                     .left();
    edges << layout->frameBoundingRect(table).right();
    return edges;
}

} // namespace

class TestLessonView : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QWidget *m_window = nullptr;
    QLineEdit *m_before = nullptr;
    TRichEdit *m_view = nullptr;
    QLineEdit *m_after = nullptr;
    QList<QUrl> m_opened;

    void load(const QByteArray &body)
    {
        const QString path = m_dir.filePath(QStringLiteral("lesson.rtf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lessonRtf(body));
        file.close();
        m_view->Clear();
        m_view->LoadFromFile(path);
    }

    // The viewport drawn once its pictures are decoded (the first drawing starts that).
    QImage renderWhenDecoded(int ratio = 1)
    {
        QImage shot(m_view->viewport()->size() * ratio, QImage::Format_RGB32);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::red);
        m_view->viewport()->render(&shot);
        const LessonPictures *pictures = LessonPictures::of(*m_view->document());
        if (!pictures || pictures->loading() == 0)
            return shot;
        if (!QTest::qWaitFor([pictures] { return pictures->loading() == 0; }))
            qWarning("pictures still loading");
        shot.fill(Qt::red);
        m_view->viewport()->render(&shot);
        return shot;
    }

    // The room the view gives a table or picture at the top level.
    qreal usableWidth() const
    {
        const QTextDocument *doc = m_view->document();
        return doc->textWidth() - 2 * doc->rootFrame()->frameFormat().margin();
    }

    // Where the lesson's first picture is drawn in the viewport: it stands on the baseline.
    QRect pictureRect() const
    {
        QTextCursor cursor(m_view->document());
        cursor.setPosition(m_view->pictures().first());
        const QTextBlock block = cursor.block();
        const int at = cursor.positionInBlock();
        const QTextLine line = block.layout()->lineForTextPosition(at);
        const QPointF origin =
            m_view->document()->documentLayout()->blockBoundingRect(block).topLeft() -
            QPointF(0, m_view->verticalScrollBar()->value());
        // The character format before a position is that of the picture just before it.
        cursor.setPosition(m_view->pictures().first() + 1);
        const QTextImageFormat format = cursor.charFormat().toImageFormat();
        const qreal width = line.cursorToX(at + 1) - line.cursorToX(at);
        const qreal height = format.height() * width / format.width();
        return QRectF(origin + QPointF(line.cursorToX(at), line.y() + line.ascent() - height),
                      QSizeF(width, height))
            .toRect();
    }

    QPoint pointAt(int position) const
    {
        QTextCursor cursor(m_view->document());
        cursor.setPosition(position);
        return m_view->cursorRect(cursor).center();
    }

    QString focusedText() const
    {
        const std::optional<lesson::Link> link = m_view->focusedLink();
        if (!link)
            return {};
        QTextCursor cursor(m_view->document());
        cursor.setPosition(link->start);
        cursor.setPosition(link->end, QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_window = new QWidget;
        auto *layout = new QVBoxLayout(m_window);
        m_before = new QLineEdit(m_window);
        m_view = new TRichEdit(m_window);
        m_after = new QLineEdit(m_window);
        layout->addWidget(m_before);
        layout->addWidget(m_view, 1);
        layout->addWidget(m_after);
        m_view->setFont(QFont(QStringLiteral("Times New Roman"), 12));
        // The view's size in the main window at its design size.
        m_view->setFixedSize(527, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // The view hands links to the desktop as the main window does.
        connect(m_view, &TRichEdit::urlClicked, this,
                [](const QString &link, Qt::MouseButton) { ShellOpen(link); });
        setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void cleanupTestCase()
    {
        setUrlOpener({});
        delete m_window;
    }
    void init()
    {
        m_view->ZoomReset();
        m_opened.clear();
        m_view->setFixedSize(527, 400);
    }

    void wideTablesFitAndKeepProportions_data()
    {
        QTest::addColumn<QList<int>>("edges");
        QTest::addColumn<bool>("fitted");
        // A word processor's page is about 9360 twips (6.5 inches, 624 pixels) wide.
        QTest::newRow("page wide, equal columns") << QList<int>{3120, 6240, 9360} << true;
        QTest::newRow("page wide, 1 to 5") << QList<int>{1560, 9360} << true;
        QTest::newRow("far too wide") << QList<int>{10000, 20000, 25000, 30000} << true;
        QTest::newRow("narrow") << QList<int>{1440, 4320} << false;
        QTest::newRow("one narrow column") << QList<int>{600} << false;
    }
    void wideTablesFitAndKeepProportions()
    {
        QFETCH(QList<int>, edges);
        QFETCH(bool, fitted);
        load("Before\\par " + tableRow(edges) + tableRow(edges) + "\\pard After\\par ");
        QTextDocument *doc = m_view->document();
        const QList<QTextTable *> tables = tablesOf(doc);
        QCOMPARE(tables.size(), 1);
        const QList<qreal> laidOut = columnEdges(doc, tables[0]);
        QVERIFY2(laidOut.last() <= doc->textWidth(), qPrintable(QString::number(laidOut.last())));

        QList<qreal> natural;
        int left = 0;
        for (int edge : edges) {
            natural << (edge - left) / 15.0;
            left = edge;
        }
        for (int c = 0; c < edges.size(); ++c) {
            const qreal width = laidOut[c + 1] - laidOut[c];
            if (fitted) {
                const qreal total = laidOut.last() - laidOut.first();
                const qreal naturalTotal = std::accumulate(natural.begin(), natural.end(), 0.0);
                QVERIFY2(
                    qAbs(width / total - natural[c] / naturalTotal) < 0.02,
                    qPrintable(QStringLiteral("column %1: %2 of %3").arg(c).arg(width).arg(total)));
            } else {
                // Borders come on top of a column's own width.
                QVERIFY2(qAbs(width - natural[c]) <= 5,
                         qPrintable(QStringLiteral("column %1: %2").arg(c).arg(width)));
            }
        }
        if (fitted)
            QVERIFY(laidOut.last() - laidOut.first() > usableWidth() * 0.9);
    }

    void tablesRefitOnResize()
    {
        load(tableRow({3120, 6240, 9360}));
        QTextDocument *doc = m_view->document();
        QTextTable *table = tablesOf(doc).value(0);
        QVERIFY(table);
        const qreal natural = lesson::naturalWidth(*table);
        QVERIFY(natural > usableWidth());

        m_view->setFixedSize(1000, 400);
        QTRY_COMPARE(doc->textWidth(), qreal(m_view->viewport()->width()));
        QList<qreal> edges = columnEdges(doc, table);
        QVERIFY2(qAbs(edges[1] - edges[0] - 208) <= 2,
                 qPrintable(QString::number(edges[1] - edges[0])));
        QVERIFY(edges.last() < doc->textWidth() - 100);

        for (int width : {527, 300, 700, 260}) {
            m_view->setFixedSize(width, 400);
            QTRY_COMPARE(doc->textWidth(), qreal(m_view->viewport()->width()));
            edges = columnEdges(doc, table);
            QVERIFY2(edges.last() <= doc->textWidth(),
                     qPrintable(QStringLiteral("%1 in %2").arg(edges.last()).arg(width)));
            QVERIFY2(qAbs((edges[1] - edges[0]) - (edges[2] - edges[1])) <= 2,
                     qPrintable(QStringLiteral("%1 %2 %3 %4 in %5")
                                    .arg(edges[0])
                                    .arg(edges[1])
                                    .arg(edges[2])
                                    .arg(edges[3])
                                    .arg(width)));
        }
    }

    void innerTableFitsItsCell()
    {
        // Built by hand: a page-wide table in the second cell of another.
        m_view->setPlainText(QString());
        QTextDocument *doc = m_view->document();
        QTextCursor cursor(doc);
        QTextTableFormat format;
        format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 300),
                                          QTextLength(QTextLength::FixedLength, 300)});
        QTextTable *outer = cursor.insertTable(1, 2, format);
        cursor = outer->cellAt(0, 1).firstCursorPosition();
        format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 320),
                                          QTextLength(QTextLength::FixedLength, 320)});
        QTextTable *inner = cursor.insertTable(1, 2, format);
        QVERIFY(lesson::fitTables(*doc));
        const QRectF outerRect = doc->documentLayout()->frameBoundingRect(outer);
        const QRectF innerRect = doc->documentLayout()->frameBoundingRect(inner);
        QVERIFY(outerRect.right() <= doc->textWidth());
        QVERIFY2(
            innerRect.right() <= outerRect.right(),
            qPrintable(QStringLiteral("%1 > %2").arg(innerRect.right()).arg(outerRect.right())));
        QVERIFY(!lesson::fitTables(*doc));
    }

    void widePicturesScaleDown_data()
    {
        QTest::addColumn<int>("goalWidth");
        QTest::addColumn<int>("goalHeight");
        QTest::addColumn<int>("cellEdge"); // twips; 0 for a picture outside tables
        QTest::newRow("small") << 100 << 50 << 0;
        QTest::newRow("just wider than the view") << 600 << 300 << 0;
        QTest::newRow("far wider") << 2000 << 100 << 0;
        QTest::newRow("wider than its cell") << 300 << 150 << 1500;
        QTest::newRow("small in its cell") << 60 << 30 << 1500;
    }
    void widePicturesScaleDown()
    {
        QFETCH(int, goalWidth);
        QFETCH(int, goalHeight);
        QFETCH(int, cellEdge);
        const QByteArray pictureRtf = picture(40, 20, goalWidth, goalHeight);
        if (cellEdge)
            load("\\trowd\\trgaph0\\cellx" + QByteArray::number(cellEdge) + "\\cellx" +
                 QByteArray::number(cellEdge + 1500) + " \\pard\\intbl " + pictureRtf +
                 "\\cell text\\cell\\row \\pard " + paragraphs(40));
        else
            load("Text " + pictureRtf + " more text\\par " + paragraphs(40));
        QTextDocument *doc = m_view->document();
        QCOMPARE(m_view->pictures().size(), 1);
        const int position = m_view->pictures().first();
        QTextCursor cursor(doc);
        cursor.setPosition(position + 1);
        QTextObjectInterface *handler =
            doc->documentLayout()->handlerForObject(QTextFormat::ImageObject);
        const QSizeF size = handler->intrinsicSize(doc, position, cursor.charFormat());
        const qreal room = cellEdge ? cellEdge / 15.0 : usableWidth();
        if (goalWidth > room) {
            QVERIFY2(size.width() <= room && size.width() >= room - 1,
                     qPrintable(QStringLiteral("%1 in %2").arg(size.width()).arg(room)));
        } else {
            QCOMPARE(size.width(), qreal(goalWidth));
        }
        QVERIFY(qAbs(size.height() / size.width() - qreal(goalHeight) / goalWidth) < 0.01);
        QVERIFY(doc->idealWidth() <= doc->textWidth());

        // Nothing scrolls the lesson sideways, not even the end of the lesson.
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m_view->horizontalScrollBar()->value(), 0);
        QCOMPARE(m_view->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!m_view->horizontalScrollBar()->isVisible());
    }

    void fineStoredPictureIsCrispOnDenseScreens_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("pixelWidth");
        QTest::newRow("density 2, stored at twice its goal size") << 2 << 120;
        QTest::newRow("density 1, stored at its goal size") << 1 << 60;
    }
    void fineStoredPictureIsCrispOnDenseScreens()
    {
        QFETCH(int, ratio);
        QFETCH(int, pixelWidth);
        load(picture(pixelWidth, pixelWidth / 2, 60, 30) + "\\par ");
        const QImage shot = renderWhenDecoded(ratio);

        QTextCursor cursor(m_view->document());
        cursor.setPosition(m_view->pictures().first());
        const QRect caret = m_view->cursorRect(cursor);
        // A row across the middle of the picture: every device pixel black or white, and
        // neighbours alternate as the stored pixels do.
        const int y = (caret.bottom() - 15) * ratio;
        const int x0 = (caret.left() + 2) * ratio;
        int alternations = 0;
        for (int x = x0; x < x0 + 50 * ratio; ++x) {
            const QRgb here = shot.pixel(x, y) & 0xffffff;
            QVERIFY2(here == 0 || here == 0xffffff,
                     qPrintable(QStringLiteral("grey %1 at %2").arg(here, 6, 16).arg(x)));
            alternations += here != (shot.pixel(x + 1, y) & 0xffffff);
        }
        QCOMPARE(alternations, 50 * ratio);
    }

    // Zoom enlarges pictures with the text, within the view's width, drawn from the finer
    // pixels a picture holds.
    void zoomScalesPictures_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("goalWidth");
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<int>("width"); // 0: the view's whole width
        QTest::newRow("200 %, stored at twice its goal size") << 10 << 60 << 120 << 120;
        QTest::newRow("150 %") << 5 << 60 << 120 << 90;
        QTest::newRow("100 %") << 0 << 60 << 120 << 60;
        QTest::newRow("80 %") << -2 << 60 << 120 << 48;
        QTest::newRow("200 %, wide") << 10 << 400 << 400 << 0;
    }
    void zoomScalesPictures()
    {
        QFETCH(int, steps);
        QFETCH(int, goalWidth);
        QFETCH(int, pixelWidth);
        QFETCH(int, width);
        load(picture(pixelWidth, pixelWidth / 2, goalWidth, goalWidth / 2) + "\\par " +
             paragraphs(3));
        for (int i = 0; i < std::abs(steps); ++i)
            steps > 0 ? m_view->ZoomIn() : m_view->ZoomOut();
        const QImage shot = renderWhenDecoded();

        const QRect place = pictureRect();
        if (width == 0) {
            QVERIFY2(place.width() <= usableWidth() && place.width() >= usableWidth() - 1,
                     qPrintable(QString::number(place.width())));
        } else {
            QCOMPARE(place.width(), width);
        }
        QVERIFY(qAbs(place.height() - place.width() / 2) <= 1);
        QCOMPARE(m_view->horizontalScrollBar()->maximum(), 0);
        if (width != pixelWidth)
            return;
        // Drawn pixel for stored pixel, inside its edges: each black or white, neighbours
        // alternating as the stored pixels do.
        int alternations = 0;
        const int y = place.center().y();
        const int from = place.left() + 2;
        const int to = place.right() - 2;
        for (int x = from; x < to; ++x) {
            const QRgb here = shot.pixel(x, y) & 0xffffff;
            QVERIFY2(here == 0 || here == 0xffffff,
                     qPrintable(QStringLiteral("grey %1 at %2").arg(here, 6, 16).arg(x)));
            alternations += here != (shot.pixel(x + 1, y) & 0xffffff);
        }
        QCOMPARE(alternations, to - from);
    }

    // Pictures are decoded off the window's thread: the first drawing shows the text, with an
    // empty frame of the picture's goal size in its place, and the picture follows.
    void textIsShownBeforePictures_data()
    {
        QTest::addColumn<QByteArray>("pictureRtf");
        QTest::addColumn<bool>("decodable");
        QTest::newRow("png") << picture(40, 20, 80, 40) << true;
        // Declares 32768 × 1024 run-length pixels and holds none of them.
        const QByteArray bomb = QByteArray::fromHex(
            "28000000008000000004000001000800010000000000000000000000000000000100000000000000"
            "ffffff000001");
        QTest::newRow("bitmap declaring more than its data holds")
            << "{\\pict\\dibitmap0\\picwgoal1200\\pichgoal600 " + bomb.toHex() + "}" << false;
    }
    void textIsShownBeforePictures()
    {
        QFETCH(QByteArray, pictureRtf);
        QFETCH(bool, decodable);
        load("Before " + pictureRtf + " after\\par ");
        const QRect place = pictureRect();
        QCOMPARE(place.size(), QSize(80, 40));

        QImage first(m_view->viewport()->size(), QImage::Format_RGB32);
        m_view->viewport()->render(&first);
        const LessonPictures *pictures = LessonPictures::of(*m_view->document());
        QVERIFY(pictures);
        QCOMPARE(pictures->loading(), 1);
        // The text is there; the frame is drawn at the picture's edge and its inside is empty.
        QTextCursor text(m_view->document());
        text.setPosition(1);
        QVERIFY(inked(first, m_view->cursorRect(text).adjusted(-8, 0, 0, 0)));
        QVERIFY(inked(first, QRect(place.left(), place.top(), place.width(), 1)));
        QVERIFY(!inked(first, place.adjusted(4, 4, -4, -4)));

        const QImage later = renderWhenDecoded();
        QCOMPARE(pictureRect(), place);
        QCOMPARE(inked(later, place.adjusted(4, 4, -4, -4)), decodable);
    }

    // A lesson replaced while its pictures are still being decoded: the old lesson's work
    // stops and the new lesson's pictures come through.
    void replacedLessonStopsItsPictures()
    {
        QByteArray many;
        for (int i = 0; i < 20; ++i)
            many += picture(400, 200, 80, 40);
        load(many + "\\par ");
        QImage shot(m_view->viewport()->size(), QImage::Format_RGB32);
        m_view->viewport()->render(&shot);
        QPointer<rtf::DocumentPictures> old = rtf::DocumentPictures::of(*m_view->document());
        QVERIFY(old);
        load(picture(40, 20, 80, 40) + "\\par ");
        QVERIFY(!old);
        const QImage later = renderWhenDecoded();
        QVERIFY(inked(later, pictureRect().adjusted(4, 4, -4, -4)));
    }

    void bookmarkLinksScrollWithoutTheDesktop_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<int>("button");
        QTest::newRow("left click") << false << int(Qt::LeftButton);
        QTest::newRow("right click") << false << int(Qt::RightButton);
        QTest::newRow("Enter") << true << int(Qt::NoButton);
    }
    void bookmarkLinksScrollWithoutTheDesktop()
    {
        QFETCH(bool, byKeyboard);
        QFETCH(int, button);
        load("Contents: " + hyperlink("\\\\l \"part2\"", "Part two") + "\\par " + paragraphs(200) +
             "{\\*\\bkmkstart part2}{\\*\\bkmkend part2}Part two begins\\par " + paragraphs(200));
        QSignalSpy clicks(m_view, &TRichEdit::urlClicked);
        QCOMPARE(m_view->links().size(), 1);
        QCOMPARE(m_view->links().first().href, QStringLiteral("#part2"));
        QCOMPARE(m_view->verticalScrollBar()->value(), 0);

        if (byKeyboard) {
            m_before->setFocus();
            QTest::keyClick(m_before, Qt::Key_Tab);
            QCOMPARE(focusedText(), QStringLiteral("Part two"));
            QTest::keyClick(m_view, Qt::Key_Return);
        } else {
            const QPoint at = pointAt(m_view->links().first().start + 2);
            QTest::mouseClick(m_view->viewport(), Qt::MouseButton(button), {}, at);
        }
        QCOMPARE(clicks.size(), 0);
        QVERIFY(m_opened.isEmpty());
        // The bookmark's line is at the top of the view.
        QTextCursor target = m_view->document()->find(QStringLiteral("Part two begins"));
        QVERIFY(!target.isNull());
        const QRect line = m_view->cursorRect(target);
        QVERIFY2(line.top() >= 0 && line.top() < 30, qPrintable(QString::number(line.top())));
        QVERIFY(m_view->verticalScrollBar()->value() > 0);
    }

    void tabMovesFromLinkToLinkAndOut_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("link");
        const int tab = Qt::Key_Tab, back = Qt::Key_Backtab;
        QTest::newRow("into the view") << QList<int>{tab} << "view"
                                       << "first";
        QTest::newRow("second link, the blocked one passed") << QList<int>{tab, tab} << "view"
                                                             << "second";
        QTest::newRow("third") << QList<int>{tab, tab, tab} << "view"
                               << "www.example.ru";
        QTest::newRow("out after the last") << QList<int>{tab, tab, tab, tab} << "after"
                                            << "";
        QTest::newRow("back in at the last") << QList<int>{tab, tab, tab, tab, back} << "view"
                                             << "www.example.ru";
        QTest::newRow("back to the first") << QList<int>{tab, tab, back} << "view"
                                           << "first";
        QTest::newRow("out before the first") << QList<int>{tab, back} << "before"
                                              << "";
    }
    void tabMovesFromLinkToLinkAndOut()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, focus);
        QFETCH(QString, link);
        load("Read " + hyperlink("\"https://example.com/1\"", "first") + " and " +
             hyperlink("\"C:\\\\\\\\Windows\\\\\\\\notepad.exe\"", "blocked") + " then " +
             hyperlink("\"mailto:a@example.ru\"", "second") + "\\par " + paragraphs(3) +
             "See www.example.ru for more.\\par ");
        m_before->setFocus();
        QTRY_VERIFY(m_before->hasFocus());
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        const QHash<QString, QWidget *> widgets{{QStringLiteral("before"), m_before},
                                                {QStringLiteral("view"), m_view},
                                                {QStringLiteral("after"), m_after}};
        QCOMPARE(QApplication::focusWidget(), widgets[focus]);
        if (focus == QLatin1String("view"))
            QCOMPARE(focusedText(), link);
    }

    void enterOpensTheFocusedLink()
    {
        load("Site: " + hyperlink("\"https://example.com/page\"", "Example") + "\\par ");
        QSignalSpy clicks(m_view, &TRichEdit::urlClicked);
        m_before->setFocus();
        QTest::keyClick(m_before, Qt::Key_Tab);
        QTest::keyClick(m_view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks[0][0].toString(), QStringLiteral("https://example.com/page"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page"))});

        // Enter with no link under the keyboard opens nothing.
        QTextCursor cursor = m_view->textCursor();
        cursor.setPosition(1);
        m_view->setTextCursor(cursor);
        QTest::keyClick(m_view, Qt::Key_Return);
        QCOMPARE(clicks.size(), 1);
    }

    void linksThatCannotOpenAreDrawnPlain_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("live");
        QTest::newRow("web") << QByteArray("\"https://example.com\"") << true;
        QTest::newRow("mail") << QByteArray("\"mailto:a@example.ru\"") << true;
        QTest::newRow("bookmark that exists") << QByteArray("\\\\l \"here\"") << true;
        QTest::newRow("bookmark that does not") << QByteArray("\\\\l \"nowhere\"") << false;
        QTest::newRow("program") << QByteArray("\"C:\\\\\\\\Windows\\\\\\\\notepad.exe\"") << false;
        QTest::newRow("local path") << QByteArray("\"/usr/bin/xterm\"") << false;
        QTest::newRow("file url") << QByteArray("\"file:///etc/passwd\"") << false;
        QTest::newRow("script") << QByteArray("\"javascript:alert(1)\"") << false;
        QTest::newRow("other lesson") << QByteArray("\"3.rtf\"") << false;
    }
    void linksThatCannotOpenAreDrawnPlain()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, live);
        load("{\\*\\bkmkstart here}{\\*\\bkmkend here}Go " + hyperlink(target, "{\\b there}") +
             " now\\par ");
        QTextCursor cursor = m_view->document()->find(QStringLiteral("there"));
        QVERIFY(!cursor.isNull());
        const QTextCharFormat format = cursor.charFormat();
        QCOMPARE(format.isAnchor(), live);
        QCOMPARE(format.fontUnderline(), live);
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), live);
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(m_view->links().size(), live ? 1 : 0);

        const QPoint at = pointAt(cursor.selectionStart() + 2);
        QCOMPARE(m_view->anchorAt(at).isEmpty(), !live);
        QSignalSpy clicks(m_view, &TRichEdit::urlClicked);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, at, m_view->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
        QCOMPARE(m_view->viewport()->cursor().shape(),
                 live ? Qt::PointingHandCursor : Qt::IBeamCursor);
        QVERIFY(clicks.size() <= 1);
        QVERIFY(live || clicks.isEmpty());
    }

    // Each link is a child of the view with its text, its address and a press that follows
    // it as a click does: a web address goes to the desktop, a bookmark scrolls the view.
    void linksAreChildrenAScreenReaderFollows()
    {
        load("Intro " + hyperlink("\"https://example.com/a\"", "first link") + " and " +
             hyperlink("\\\\l \"far\"", "to the end") + "\\par " + paragraphs(60) +
             "{\\*\\bkmkstart far}Far{\\*\\bkmkend far}\\par ");
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(m_view);
        QList<QAccessibleInterface *> links;
        for (int i = 0; i < view->childCount(); ++i)
            if (QAccessibleInterface *child = view->child(i); child->role() == QAccessible::Link) {
                QCOMPARE(view->indexOfChild(child), i);
                QCOMPARE(child->parent(), view);
                links << child;
            }
        QCOMPARE(links.size(), 2);
        QCOMPARE(links[0]->text(QAccessible::Name), QStringLiteral("first link"));
        QCOMPARE(links[0]->text(QAccessible::Description), QStringLiteral("https://example.com/a"));
        QCOMPARE(links[1]->text(QAccessible::Name), QStringLiteral("to the end"));
        QCOMPARE(links[1]->text(QAccessible::Description), QStringLiteral("#far"));
        auto *hyperlink = static_cast<QAccessibleHyperlinkInterface *>(
            links[0]->interface_cast(QAccessible::HyperlinkInterface));
        QVERIFY(hyperlink);
        QCOMPARE(hyperlink->anchorTarget(), QStringLiteral("https://example.com/a"));
        QCOMPARE(view->textInterface()->text(hyperlink->startIndex(), hyperlink->endIndex()),
                 QStringLiteral("first link"));

        // Where the link is drawn: the point at its middle is the link to the view as well.
        const QRect drawn = links[0]->rect();
        QVERIFY(!drawn.isEmpty());
        QCOMPARE(view->childAt(drawn.center().x(), drawn.center().y()), links[0]);
        QCOMPARE(m_view->anchorAt(m_view->viewport()->mapFromGlobal(drawn.center())),
                 QStringLiteral("https://example.com/a"));

        QVERIFY(links[0]->actionInterface());
        QCOMPARE(links[0]->actionInterface()->actionNames().value(0),
                 QAccessibleActionInterface::pressAction());
        links[0]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
        QCOMPARE(m_view->verticalScrollBar()->value(), 0);
        links[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_view->verticalScrollBar()->value() > 0);
    }

    // A character is reported where its glyph is drawn, also on a line that hangs left of
    // its paragraph's indent or out of the view.
    void charactersAreReportedWhereDrawn_data()
    {
        QTest::addColumn<QByteArray>("indents");
        QTest::newRow("hanging out of the view") << QByteArray("\\li0\\fi-600 ");
        QTest::newRow("hanging within its indent") << QByteArray("\\li1200\\fi-600 ");
        QTest::newRow("indented") << QByteArray("\\li600 ");
    }
    void charactersAreReportedWhereDrawn()
    {
        QFETCH(QByteArray, indents);
        load("\\pard" + indents + "Wide " + paragraphs(1) + "\\par ");
        // The document drawn with room on its left for what hangs out of the view.
        constexpr int kRoom = 100;
        QImage drawn(m_view->viewport()->width() + 2 * kRoom, 100, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.translate(kRoom, 0);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, Qt::black);
            m_view->document()->documentLayout()->draw(&painter, context);
        }
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(m_view)->textInterface();
        const QRect global = text->characterRect(0);
        const QRect reported =
            QRect(m_view->viewport()->mapFromGlobal(global.topLeft()), global.size())
                .translated(kRoom, 0);
        QVERIFY(reported.width() > 2);
        // The "W" is inside the place reported and nothing is drawn left of it on its line.
        QVERIFY(inked(drawn, reported));
        QVERIFY(!inked(drawn, QRect(0, reported.top(), reported.left() - 1, reported.height())));
        const QRect second = text->characterRect(1).translated(
            kRoom - m_view->viewport()->mapToGlobal(QPoint()).x(), 0);
        QVERIFY2(
            qAbs(second.left() - (reported.right() + 1)) <= 1,
            qPrintable(QStringLiteral("%1 after %2").arg(second.left()).arg(reported.right())));
    }

    // Rules drawn around paragraphs: counted as runs of rows (or columns) inked from edge
    // to edge of the text, which no letters make.
    void paragraphBordersAreDrawn_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("none") << QByteArray("\\pard First\\par Second\\par ") << 0 << 0;
        QTest::newRow("rule below")
            << QByteArray("\\pard\\brdrb\\brdrs\\brdrw30\\brsp60 First\\par\\pard Second\\par ")
            << 1 << 0;
        QTest::newRow("double rule above")
            << QByteArray("\\pard First\\par\\pard\\brdrt\\brdrdb\\brdrw60 Second\\par ") << 2 << 0;
        QTest::newRow("one box around two paragraphs")
            << QByteArray("\\pard\\box\\brdrs\\brdrw30\\brsp80 First\\par Second\\par\\pard "
                          "Third\\par ")
            << 2 << 2;
    }
    void paragraphBordersAreDrawn()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        QFETCH(int, columns);
        load(body);
        const QImage shot = renderWhenDecoded();
        const QRect text = shot.rect().adjusted(12, 0, -12, 0);
        const auto runs = [](const QList<int> &inked) {
            int count = 0;
            for (qsizetype i = 0; i < inked.size(); ++i)
                count += i == 0 || inked[i] != inked[i - 1] + 1;
            return count;
        };
        QList<int> ruledRows;
        for (int y = 0; y < shot.height(); ++y) {
            bool full = true;
            for (int x = text.left(); full && x <= text.right(); ++x)
                full = qGray(shot.pixel(x, y)) < 128;
            if (full)
                ruledRows << y;
        }
        QCOMPARE(runs(ruledRows), rows);
        QList<int> ruledColumns;
        if (runs(ruledRows) >= 2)
            for (int x = 0; x < shot.width(); ++x) {
                bool full = true;
                for (int y = ruledRows.first(); full && y <= ruledRows.last(); ++y)
                    full = qGray(shot.pixel(x, y)) < 128;
                if (full)
                    ruledColumns << x;
            }
        QCOMPARE(runs(ruledColumns), columns);
    }

    // A box goes around a hanging list label too: nothing is drawn left of its left rule.
    void boxEnclosesHangingLabel()
    {
        load("\\pard\\li1440\\fi-720\\box\\brdrs\\brdrw30 1.\\tab Item\\par ");
        const QImage shot = renderWhenDecoded();
        int rule = -1;
        int inkedFrom = shot.width();
        for (int x = 0; x < shot.width(); ++x) {
            int inked = 0;
            for (int y = 0; y < shot.height(); ++y)
                inked += qGray(shot.pixel(x, y)) < 128;
            if (inked > 0)
                inkedFrom = std::min(inkedFrom, x);
            if (rule < 0 && inked >= 10)
                rule = x;
        }
        QVERIFY(rule >= 0);
        QCOMPARE(inkedFrom, rule);
    }

    // A tab's room between a heading and its page number is filled with its leader, if any.
    void tabLeadersAreDrawn_data()
    {
        QTest::addColumn<QByteArray>("leader");
        QTest::addColumn<bool>("inked");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("dots") << QByteArray("\\tldot") << true;
        QTest::newRow("hyphens") << QByteArray("\\tlhyph") << true;
        QTest::newRow("underline") << QByteArray("\\tlul") << true;
    }
    void tabLeadersAreDrawn()
    {
        QFETCH(QByteArray, leader);
        QFETCH(bool, inked);
        load("\\pard" + leader + "\\tqr\\tx7000 Chapter\\tab 12\\par ");
        const QImage shot = renderWhenDecoded();
        const QTextBlock block = m_view->document()->begin();
        const QTextLine line = block.layout()->lineAt(0);
        const QPointF origin =
            m_view->document()->documentLayout()->blockBoundingRect(block).topLeft() -
            QPointF(0, m_view->verticalScrollBar()->value());
        const qreal from = line.cursorToX(7);
        const qreal to = line.cursorToX(8);
        QVERIFY2(to - from > 100, qPrintable(QString::number(to - from)));
        const QRectF room(origin + QPointF(from + 8, line.y()),
                          QSizeF(to - from - 16, line.height()));
        QCOMPARE(::inked(shot, room.toRect()), inked);
    }

    void picturesHaveNamesAScreenReaderSays()
    {
        load("Intro\\par " + picture(20, 10, 80, 40) + "\\par Middle " + picture(20, 10, 40, 20) +
             " end\\par " + tableRow({1440, 2880}) + "\\pard After\\par ");
        // A description from the document, as the reader gives it.
        QTextCursor cursor(m_view->document());
        cursor.setPosition(m_view->pictures().at(1));
        cursor.setPosition(m_view->pictures().at(1) + 1, QTextCursor::KeepAnchor);
        QTextImageFormat described = cursor.charFormat().toImageFormat();
        described.setProperty(QTextFormat::ImageAltText, QStringLiteral("Окно Excel  с лентой"));
        cursor.setCharFormat(described);

        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(m_view);
        QVERIFY(view);
        QAccessibleTextInterface *text = view->textInterface();
        QVERIFY(text);
        QStringList names;
        QList<int> offsets;
        for (int i = 0; i < view->childCount(); ++i) {
            QAccessibleInterface *child = view->child(i);
            if (child->role() != QAccessible::Graphic)
                continue;
            names << child->text(QAccessible::Name);
            QCOMPARE(child->parent(), view);
            QCOMPARE(view->indexOfChild(child), i);
            const QRect drawn = child->rect();
            QVERIFY(!drawn.isEmpty());
            QCOMPARE(view->childAt(drawn.center().x(), drawn.center().y()), child);
            offsets << text->offsetAtPoint(drawn.topLeft() + QPoint(1, 1));
        }
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Рисунок"), QStringLiteral("Окно Excel с лентой")}));
        // In the text each picture is the object replacement character, where it stands.
        const QString all = text->text(0, text->characterCount());
        QCOMPARE(all.count(QChar::ObjectReplacementCharacter), 2);
        QCOMPARE(all.size(), m_view->document()->characterCount() - 1);
        // A table's edges read as line ends, not as Qt's private marks.
        QVERIFY(all.contains(QStringLiteral("\ncell0\ncell1\n")));
        QCOMPARE(all.indexOf(QChar::ObjectReplacementCharacter), m_view->pictures().at(0));
        QCOMPARE(offsets.first(), m_view->pictures().at(0));
        int start = -1, end = -1;
        QCOMPARE(
            text->textAtOffset(m_view->pictures().at(1), QAccessible::LineBoundary, &start, &end),
            QStringLiteral("Middle ") + QChar::ObjectReplacementCharacter + QStringLiteral(" end"));
        // Characters, words, sentences and paragraphs are found around the offset; what comes
        // back stands at the offsets given, in the whole lesson's text.
        const int middle = int(all.indexOf(QStringLiteral("Middle")));
        QCOMPARE(text->textAtOffset(middle + 2, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("Middle"));
        QCOMPARE(start, middle);
        for (int offset : {0, 3, middle - 1, middle, middle + 8,
                           int(all.indexOf(QStringLiteral("cell1"))), int(all.size()) - 2})
            for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                  QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary}) {
                const QString at = text->textAtOffset(offset, boundary, &start, &end);
                QCOMPARE(at, all.mid(start, end - start));
                QVERIFY(start <= offset && offset < end);
                const QString before = text->textBeforeOffset(offset, boundary, &start, &end);
                QVERIFY(start < 0 || (before == all.mid(start, end - start) && end <= offset));
                const QString after = text->textAfterOffset(offset, boundary, &start, &end);
                QVERIFY(start < 0 || (after == all.mid(start, end - start) && start > offset));
            }

        // A new lesson brings its own pictures.
        load("No pictures here\\par ");
        for (int i = 0; i < view->childCount(); ++i)
            QVERIFY(view->child(i)->role() != QAccessible::Graphic);
    }
};

QTEST_MAIN(TestLessonView)
#include "tst_lessonview.moc"
