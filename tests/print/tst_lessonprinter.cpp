#include "common/Fixtures.h"
#include "platform/TextZoom.h"
#include "print/LessonPrinter.h"
#include "rtf/RtfReader.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

namespace {

// The text of each page of a PDF, by poppler's pdftotext.
QStringList pageTexts(const QString &pdf)
{
    QProcess process;
    process.start(qEnvironmentVariable("PDFTOTEXT"), {QStringLiteral("-layout"), pdf, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The page each picture of a PDF is drawn on, by poppler's pdfimages.
QList<int> picturePages(const QString &pdf)
{
    QProcess process;
    process.start(qEnvironmentVariable("PDFIMAGES"), {QStringLiteral("-list"), pdf});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QList<int> pages;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines.mid(2)) // two lines of column titles
        if (!line.trimmed().isEmpty())
            pages << line.simplified().section(u' ', 0, 0).toInt();
    return pages;
}

const QByteArray kTimes = "{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24";

// Each word of a PDF with its page and left edge in points, by pdftotext's boxes.
struct Word
{
    int page;
    double left;
    double top;
    QString text;
    double right;
};
QList<Word> wordsOf(const QString &pdf)
{
    QProcess process;
    process.start(qEnvironmentVariable("PDFTOTEXT"), {QStringLiteral("-bbox"), pdf, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>"
                       "([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    for (const QRegularExpressionMatch &m :
         tag.globalMatch(QString::fromUtf8(process.readAllStandardOutput()))) {
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else
            words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(4), m.captured(3).toDouble()});
    }
    return words;
}

// The rows of a PDF's first page, at 50 dots per inch, where a dark line runs across at least
// half the page: the rules drawn on it, each counted once however thick.
int rulesAcross(const QString &pdf)
{
    QProcess process;
    process.start(qEnvironmentVariable("PDFTOPPM"),
                  {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("50"),
                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), pdf});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    QImage page;
    if (!page.loadFromData(process.readAllStandardOutput(), "PGM"))
        return -1;
    int rules = 0;
    bool inRule = false;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = qGray(page.pixel(x, y)) < 160 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool rule = longest > page.width() / 2;
        rules += rule && !inRule;
        inRule = rule;
    }
    return rules;
}

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return fixture::png(image);
}

// A document of numbered lines with, after every given line, a picture of the given height
// in screen pixels.
void fill(QTextDocument &document, int lines, int pictureEvery, int pictureHeight)
{
    QTextCursor cursor(&document);
    int pictures = 0;
    for (int i = 1; i <= lines; ++i) {
        if (i > 1)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Строка номер %1 урока").arg(i));
        if (pictureEvery > 0 && i % pictureEvery == 0) {
            const QString name = QStringLiteral("pic:%1").arg(++pictures);
            document.addResource(QTextDocument::ImageResource, QUrl(name),
                                 pngOf(QSize(200, pictureHeight)));
            QTextImageFormat image;
            image.setName(name);
            image.setWidth(200);
            image.setHeight(pictureHeight);
            cursor.insertBlock();
            cursor.insertImage(image);
        }
    }
}

// Lines before a bordered table of two columns: each cell of row r holds paragraphs of words
// "rRcCnN"; the first column has one, the second as many as given for its row. A paragraph
// "rest" follows. The first cells of rows joined and joined + 1 are merged into one, if given.
void fillTable(QTextDocument &document, int linesBefore, const QList<int> &rowLines, int joined)
{
    fill(document, linesBefore, 0, 0);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 200), QTextLength(QTextLength::FixedLength, 400)});
    QTextTable *table = cursor.insertTable(int(rowLines.size()), 2, format);
    if (joined >= 0)
        table->mergeCells(joined, 0, 2, 1);
    for (int r = 0; r < rowLines.size(); ++r)
        for (int c = 0; c < 2; ++c) {
            if (table->cellAt(r, c).row() != r)
                continue;
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            const int lines = c == 0 ? 1 : rowLines[r];
            for (int n = 1; n <= lines; ++n) {
                if (n > 1)
                    cell.insertBlock();
                cell.insertText(QStringLiteral("r%1c%2n%3").arg(r).arg(c).arg(n));
            }
        }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("rest"));
}

} // namespace

class TestLessonPrinter : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Prints to a PDF file through QPrinter, as the print dialog's "print to file" does.
    int printToPdf(const QTextDocument &document, const QString &caption, const QString &pdf)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return printLesson(document, caption, printer);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (qEnvironmentVariable("PDFTOTEXT").isEmpty() ||
            qEnvironmentVariable("PDFIMAGES").isEmpty() ||
            qEnvironmentVariable("PDFTOPPM").isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfimages, pdftoppm) is not installed");
    }

    // A5 pages at 12 pt hold some 40 lines; a picture of 700 screen pixels is about two
    // thirds of a page, so two never share one; one of 3000 pixels must shrink to fit.
    void pagesKeepLinesAndPicturesWhole_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pictureEvery");
        QTest::addColumn<int>("pictureHeight");
        QTest::addColumn<int>("minPages");
        QTest::newRow("one page") << 5 << 0 << 0 << 1;
        QTest::newRow("many pages of text") << 400 << 0 << 0 << 5;
        QTest::newRow("pictures of two thirds of a page") << 12 << 3 << 700 << 4;
        QTest::newRow("a picture taller than a page") << 3 << 2 << 3000 << 1;
    }
    void pagesKeepLinesAndPicturesWhole()
    {
        QFETCH(int, lines);
        QFETCH(int, pictureEvery);
        QFETCH(int, pictureHeight);
        QFETCH(int, minPages);
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
        fill(document, lines, pictureEvery, pictureHeight);
        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        const QString caption = QStringLiteral("Печать таблицы Excel");
        const int pages = printToPdf(document, caption, pdf);
        QVERIFY(pages >= minPages);

        const QStringList texts = pageTexts(pdf);
        QCOMPARE(texts.size(), pages);
        QString all;
        for (int page = 0; page < pages; ++page) {
            QVERIFY2(texts[page].contains(caption), qPrintable(texts[page]));
            QVERIFY(texts[page].contains(QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pages)));
            all += texts[page];
        }
        // Every line is printed once and whole: a line cut by a page end would lose its words.
        for (int i = 1; i <= lines; ++i)
            QCOMPARE(all.count(QStringLiteral("Строка номер %1 урока").arg(i)), 1);

        const QList<int> pictures = picturePages(pdf);
        QCOMPARE(pictures.size(), pictureEvery > 0 ? lines / pictureEvery : 0);
        if (pictureHeight > 500) // each is drawn on a page of its own, never across two
            for (int i = 1; i < pictures.size(); ++i)
                QVERIFY(pictures[i] > pictures[i - 1]);
    }

    // A4 pages at 12 pt hold some 50 lines. A row whose cells would run over a page end starts
    // the next page, all its cells together; a row taller than a page runs over, as it must.
    void tableRowsStayWhole_data()
    {
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<QList<int>>("rowLines");
        QTest::addColumn<int>("joined");
        QTest::addColumn<bool>("tallRow");
        QTest::newRow("a middle row across the page end")
            << 40 << QList<int>{3, 2, 12, 2} << -1 << false;
        QTest::newRow("the first row across the page end")
            << 50 << QList<int>{15, 2} << -1 << false;
        QTest::newRow("rows across two page ends")
            << 30 << QList<int>{10, 10, 10, 10, 10, 10, 10, 10} << -1 << false;
        QTest::newRow("two rows joined by a merged cell")
            << 46 << QList<int>{2, 4, 4, 2} << 1 << false;
        QTest::newRow("a row taller than a page") << 20 << QList<int>{2, 120, 2} << -1 << true;
    }
    void tableRowsStayWhole()
    {
        QFETCH(int, linesBefore);
        QFETCH(QList<int>, rowLines);
        QFETCH(int, joined);
        QFETCH(bool, tallRow);
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
        fillTable(document, linesBefore, rowLines, joined);
        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        const int pages = printToPdf(document, QStringLiteral("Таблица"), pdf);
        QVERIFY(pages > 1);

        QMap<QString, int> pageOf;
        QSet<int> pagesWithText;
        for (const Word &w : wordsOf(pdf)) {
            if (w.text.startsWith(u'r')) {
                QVERIFY2(!pageOf.contains(w.text), qPrintable(w.text)); // printed once
                pageOf[w.text] = w.page;
            }
            if (w.text.startsWith(u'r') || w.text == QStringLiteral("урока"))
                pagesWithText << w.page;
        }
        QCOMPARE(pagesWithText.size(), pages);            // no page left blank
        QVERIFY(pageOf.contains(QStringLiteral("rest"))); // the paragraph after the table
        bool split = false;
        for (int r = 0; r < rowLines.size(); ++r) {
            QStringList words;
            if (r != joined + 1)
                words << QStringLiteral("r%1c0n1").arg(r);
            for (int n = 1; n <= rowLines[r]; ++n)
                words << QStringLiteral("r%1c1n%2").arg(r).arg(n);
            const int first = pageOf.value(words.first(), -1);
            QVERIFY2(first > 0, qPrintable(words.first()));
            for (const QString &word : words) {
                QVERIFY2(pageOf.contains(word), qPrintable(word));
                if (pageOf[word] != first)
                    split = true;
                if (!tallRow)
                    QVERIFY2(pageOf[word] == first, qPrintable(word));
            }
        }
        QCOMPARE(split, tallRow);
        if (joined >= 0) // the merged cell's rows stay together
            QCOMPARE(pageOf[QStringLiteral("r%1c1n1").arg(joined + 1)],
                     pageOf[QStringLiteral("r%1c1n1").arg(joined)]);
    }

    void aRealLessonPrints()
    {
        QTextDocument document;
        rtf::loadFile(document, QStringLiteral(ZELTRAVIN_SOURCE_DIR "/files/6.rtf"));
        const QString pdf = m_dir.filePath(QStringLiteral("lesson.pdf"));
        const int pages = printToPdf(document, QStringLiteral("Печать таблицы Excel"), pdf);
        QVERIFY(pages > 1);
        const QStringList texts = pageTexts(pdf);
        QCOMPARE(texts.size(), pages);
        QVERIFY(texts.first().contains(QStringLiteral("Параметры страницы")));
        QVERIFY(texts.last().contains(QStringLiteral("стр. %1 из %1").arg(pages)));
    }

    // A numbered paragraph hanging its label in the indent: on paper the label stands at the
    // first line's indent, and the text, on every line, at the paragraph's.
    void listsKeepTheirIndents()
    {
        QTextDocument document;
        QString item = QStringLiteral("\\pard\\li1440\\fi-720 7.\\tab ");
        for (int i = 1; i <= 30; ++i)
            item += QStringLiteral("слово%1 ").arg(i);
        rtf::read(document, fixture::rtf(item + QStringLiteral("\\par "), kTimes));
        const QString pdf = m_dir.filePath(QStringLiteral("list.pdf"));
        QCOMPARE(printToPdf(document, QStringLiteral("Список"), pdf), 1);

        const QList<Word> words = wordsOf(pdf);
        double margin = -1, label = -1, text = -1;
        QList<double> lineStarts;
        double lastTop = -1;
        for (const Word &w : words) {
            if (w.text == QStringLiteral("Список"))
                margin = w.left;
            else if (w.text == QStringLiteral("7."))
                label = w.left;
            else if (w.text.startsWith(QStringLiteral("слово"))) {
                if (w.text == QStringLiteral("слово1"))
                    text = w.left;
                if (w.top > lastTop + 1)
                    lineStarts << w.left;
                lastTop = w.top;
            }
        }
        QVERIFY(margin >= 0 && label >= 0 && text >= 0);
        // 720 twips are 36 points.
        QVERIFY2(qAbs(label - margin - 36) < 2, qPrintable(QString::number(label - margin)));
        QVERIFY2(qAbs(text - margin - 72) < 2, qPrintable(QString::number(text - margin)));
        QVERIFY(lineStarts.size() >= 2);
        for (double start : lineStarts)
            QVERIFY2(qAbs(start - text) < 2, qPrintable(QString::number(start - margin)));
    }

    // Paragraph borders are printed as the view draws them (the caption's hairline is too thin to
    // count).
    void paragraphBordersPrint_data()
    {
        QTest::addColumn<QString>("paragraphs");
        QTest::addColumn<int>("rules");
        QTest::newRow("none") << QStringLiteral("\\pard один\\par") << 0;
        QTest::newRow("rule below")
            << QStringLiteral("\\pard\\brdrb\\brdrs\\brdrw30 один\\par\\pard два\\par") << 1;
        QTest::newRow("box around two paragraphs")
            << QStringLiteral("\\pard\\box\\brdrs\\brdrw15 один\\par два\\par\\pard три\\par") << 2;
    }
    void paragraphBordersPrint()
    {
        QFETCH(QString, paragraphs);
        QFETCH(int, rules);
        QTextDocument document;
        rtf::read(document, fixture::rtf(paragraphs, kTimes));
        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        QCOMPARE(printToPdf(document, QStringLiteral("Рамки"), pdf), 1);
        QCOMPARE(rulesAcross(pdf), rules);
    }

    // Tab leaders fill the room between a heading and its page number on paper too, in the
    // paper's font sizes: the dots end before the number.
    void tabLeadersPrint()
    {
        QTextDocument document;
        rtf::read(document,
                  fixture::rtf(QStringLiteral("\\pard\\tqr\\tldot\\tx8000 Введение\\tab 5\\par"),
                               kTimes));
        const QString pdf = m_dir.filePath(QStringLiteral("leaders.pdf"));
        QCOMPARE(printToPdf(document, QStringLiteral("Оглавление"), pdf), 1);
        double headingEnd = -1, number = -1, dotsFrom = -1, dotsTo = -1;
        for (const Word &w : wordsOf(pdf)) {
            if (w.text == QStringLiteral("Введение"))
                headingEnd = w.left + 40; // the word is some 45 points wide at 12 pt
            else if (w.text == QStringLiteral("5"))
                number = w.left;
            else if (w.text.startsWith(QStringLiteral("....")))
                dotsFrom = w.left, dotsTo = w.right;
        }
        QVERIFY2(dotsFrom > headingEnd && headingEnd > 0, qPrintable(QString::number(dotsFrom)));
        QVERIFY2(dotsTo < number, qPrintable(QStringLiteral("%1 %2").arg(dotsTo).arg(number)));
        // 8000 twips are 400 points: the dots reach most of the way there.
        QVERIFY2(dotsTo - dotsFrom > 250, qPrintable(QString::number(dotsTo - dotsFrom)));
    }

    // The space after a paragraph is printed at its own size, as between two lines of text.
    void paragraphSpacingKeepsItsSize_data()
    {
        QTest::addColumn<int>("spaceAfter"); // twips
        QTest::newRow("none") << 0;
        QTest::newRow("6 pt") << 120;
        QTest::newRow("12 pt") << 240;
    }
    void paragraphSpacingKeepsItsSize()
    {
        QFETCH(int, spaceAfter);
        QTextDocument document;
        const QString paragraph = QStringLiteral("\\pard\\sa%1 %2\\par ");
        rtf::read(document,
                  fixture::rtf(paragraph.arg(spaceAfter).arg(QStringLiteral("первый")) +
                                   paragraph.arg(spaceAfter).arg(QStringLiteral("второй")) +
                                   paragraph.arg(0).arg(QStringLiteral("третий")),
                               kTimes));
        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        QCOMPARE(printToPdf(document, QStringLiteral("Абзацы"), pdf), 1);
        QMap<QString, double> top;
        for (const Word &w : wordsOf(pdf))
            top[w.text] = w.top;
        const double first = top.value(QStringLiteral("первый"));
        const double second = top.value(QStringLiteral("второй"));
        const double third = top.value(QStringLiteral("третий"));
        QVERIFY(first > 0 && second > first && third > second);
        // Both gaps are one line and the space after; 20 twips are a point.
        QVERIFY2(qAbs(third - second - (second - first)) < 1, qPrintable(QString::number(third)));
        const double line = 12 * 1.15; // Times at 12 pt, with its leading
        QVERIFY2(qAbs(second - first - line - spaceAfter / 20.0) < 2,
                 qPrintable(QString::number(second - first)));
    }

    // The screen's zoom is the learner's view, not the lesson: print the lesson's own size.
    void zoomDoesNotReachThePaper()
    {
        QTextDocument plain;
        QTextDocument zoomed;
        for (QTextDocument *document : {&plain, &zoomed}) {
            document->setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
            fill(*document, 200, 0, 0);
        }
        QTextCursor all(&zoomed);
        all.select(QTextCursor::Document);
        QTextCharFormat own;
        own.setFontPointSize(12);
        all.mergeCharFormat(own);
        setTextZoom(zoomed, 2.0);
        QCOMPARE(printToPdf(zoomed, {}, m_dir.filePath(QStringLiteral("zoomed.pdf"))),
                 printToPdf(plain, {}, m_dir.filePath(QStringLiteral("plain.pdf"))));
    }
};

QTEST_MAIN(TestLessonPrinter)
#include "tst_lessonprinter.moc"
