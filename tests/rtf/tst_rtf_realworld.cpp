#include "CorpusCompare.h"
#include "rtf/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>

// Documents saved by word processors, read by us and compared with LibreOffice's reading:
// their words, and how many pictures each shows.
namespace {

const QString kCorpus = QStringLiteral(ZELTRAVIN_SOURCE_DIR "/../shared/corpus/realworld");
constexpr double kAgreement = 0.97;

// Files where we read differently from LibreOffice on purpose.
const QHash<QString, QString> &differences()
{
    static const QHash<QString, QString> reasons = {
        {"lo-rtfexport__fdo72031.rtf",
         "LibreOffice's text keeps the Symbol font's byte as a private-use character; we show "
         "the circled plus the font draws"},
        {"lo-rtfimport__fdo47036.rtf",
         "all its text is in positioned frames, which LibreOffice's text leaves out"},
        {"rtfpipe-rtf2xml__fields_simple_format_switch.rtf",
         "LibreOffice recomputes COMMENTS fields from the document's summary; we show the "
         "results as saved"},
        {"rtfpipe-rtf2xml__symbol.rtf",
         "LibreOffice's text drops the Symbol font's characters; we show the Greek letters and "
         "signs the font draws"},
    };
    return reasons;
}

QImage decoded(QTextDocument &doc, const QString &name)
{
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>();
    return QImage::fromData(resource.toByteArray());
}

// Pictures drawn: image objects whose resource decodes to an image.
int picturesShown(QTextDocument &doc)
{
    int count = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat() && !decoded(doc, f.toImageFormat().name()).isNull())
                ++count;
        }
    }
    return count;
}

// A table's shape: per row, the cells that start in it as "rowspan x colspan".
using Shape = QStringList;

QString spans(int rows, int columns)
{
    return QString("%1x%2").arg(rows).arg(columns);
}

void collectShapes(const QTextFrame *frame, QList<Shape> &shapes)
{
    for (const QTextFrame *child : frame->childFrames()) {
        if (const auto *table = qobject_cast<const QTextTable *>(child)) {
            Shape shape;
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() == r && cell.column() == c)
                        cells << spans(cell.rowSpan(), cell.columnSpan());
                }
                shape << cells.join(u' ');
            }
            shapes << shape;
        }
        collectShapes(child, shapes);
    }
}

// The tables of LibreOffice's HTML export, outer ones before those in their cells.
QList<Shape> htmlShapes(const QString &html)
{
    static const QRegularExpression tag(R"(<(/?)(table|tr|td|th)\b([^>]*)>)",
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rowSpan(R"(rowspan="?(\d+))",
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression columnSpan(R"(colspan="?(\d+))",
                                               QRegularExpression::CaseInsensitiveOption);
    const auto number = [](const QRegularExpression &re, const QString &attributes) {
        const QRegularExpressionMatch m = re.match(attributes);
        return m.hasMatch() ? m.captured(1).toInt() : 1;
    };
    QList<Shape> shapes;
    QList<qsizetype> open; // indexes of the tables being read, innermost last
    for (const QRegularExpressionMatch &m : tag.globalMatch(html)) {
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == u"table") {
            if (!closing) {
                open << shapes.size();
                shapes << Shape();
            } else if (!open.isEmpty()) {
                open.removeLast();
            }
        } else if (!closing && !open.isEmpty()) {
            Shape &shape = shapes[open.last()];
            if (name == u"tr")
                shape << QString();
            else if (!shape.isEmpty())
                shape.last() += (shape.last().isEmpty() ? "" : " ") +
                                spans(number(rowSpan, m.captured(3)),
                                      number(columnSpan, m.captured(3)));
        }
    }
    return shapes;
}

} // namespace

class TestRtfRealWorld : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsLikeLibreOffice_data();
    void readsLikeLibreOffice();
    void tablesShapedLikeLibreOffice_data();
    void tablesShapedLikeLibreOffice();
    void cleanupTestCase();

private:
    QHash<QString, int> m_pictures; // LibreOffice's count per file; -1 when it cannot read one
    double m_agreementSum = 0;
    int m_compared = 0;
    int m_below90 = 0;
    int m_ourPictures = 0;
    int m_theirPictures = 0;
    int m_tables = 0;
    int m_tablesAlike = 0;
};

void TestRtfRealWorld::initTestCase()
{
    QFile tsv(kCorpus + "/libreoffice-pictures.tsv");
    if (!tsv.open(QIODevice::ReadOnly))
        QSKIP("the shared corpus of word processor documents is not there");
    tsv.readLine();
    while (!tsv.atEnd()) {
        const QList<QByteArray> fields = tsv.readLine().trimmed().split('\t');
        if (fields.size() == 2) {
            bool ok = false;
            const int count = fields[1].toInt(&ok);
            m_pictures.insert(QString::fromUtf8(fields[0]), ok ? count : -1);
        }
    }
}

void TestRtfRealWorld::readsLikeLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(kCorpus + "/rtf").entryList({"*.rtf"}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestRtfRealWorld::readsLikeLibreOffice()
{
    QFETCH(QString, file);
    QTextDocument doc;
    rtf::loadFile(doc, kCorpus + "/rtf/" + file);
    const QString ours = corpus::documentText(doc);
    const int shown = picturesShown(doc);
    const int expected = m_pictures.value(file, -1);
    m_ourPictures += shown;
    m_theirPictures += std::max(expected, 0);

    QFile theirs(kCorpus + "/libreoffice-text/" + QFileInfo(file).completeBaseName() + ".txt");
    if (!theirs.open(QIODevice::ReadOnly)) {
        // LibreOffice cannot read it at all; ending cleanly is enough.
        QVERIFY(!ours.isNull());
        return;
    }
    const double ratio =
        corpus::agreement(corpus::words(ours), corpus::words(QString::fromUtf8(theirs.readAll())));
    m_agreementSum += ratio;
    ++m_compared;
    if (ratio < 0.90)
        ++m_below90;
    QVERIFY2(
        shown >= expected,
        qPrintable(QString("%1 pictures shown, LibreOffice shows %2").arg(shown).arg(expected)));
    if (differences().contains(file))
        QEXPECT_FAIL("", qPrintable(differences().value(file)), Continue);
    QVERIFY2(ratio >= kAgreement, qPrintable(QString("agreement %1").arg(ratio)));
}

void TestRtfRealWorld::tablesShapedLikeLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    const QStringList pages =
        QDir(kCorpus + "/libreoffice-html").entryList({"*.html"}, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        QFile html(kCorpus + "/libreoffice-html/" + page);
        if (html.open(QIODevice::ReadOnly) && html.readAll().contains("<table"))
            QTest::newRow(qPrintable(page)) << QFileInfo(page).completeBaseName() + ".rtf";
    }
}

// Rows, the cells in each and their spans, table by table in document order.
void TestRtfRealWorld::tablesShapedLikeLibreOffice()
{
    QFETCH(QString, file);
    QFile html(kCorpus + "/libreoffice-html/" + QFileInfo(file).completeBaseName() + ".html");
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QList<Shape> theirs = htmlShapes(QString::fromUtf8(html.readAll()));
    QTextDocument doc;
    rtf::loadFile(doc, kCorpus + "/rtf/" + file);
    QList<Shape> ours;
    collectShapes(doc.rootFrame(), ours);
    m_tables += int(theirs.size());
    for (qsizetype i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        m_tablesAlike += ours[i] == theirs[i];
    QCOMPARE(ours, theirs);
}

void TestRtfRealWorld::cleanupTestCase()
{
    if (m_tables > 0)
        qInfo("%d of LibreOffice's %d tables have the same shape in ours", m_tablesAlike,
              m_tables);
    if (m_compared > 0)
        qInfo("mean agreement %.4f over %d files, %d below 0.90; pictures %d against %d",
              m_agreementSum / m_compared, m_compared, m_below90, m_ourPictures, m_theirPictures);
}

QTEST_MAIN(TestRtfRealWorld)
#include "tst_rtf_realworld.moc"
