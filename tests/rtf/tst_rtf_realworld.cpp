#include "CorpusCompare.h"
#include "rtf/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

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

} // namespace

class TestRtfRealWorld : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsLikeLibreOffice_data();
    void readsLikeLibreOffice();
    void cleanupTestCase();

private:
    QHash<QString, int> m_pictures; // LibreOffice's count per file; -1 when it cannot read one
    double m_agreementSum = 0;
    int m_compared = 0;
    int m_below90 = 0;
    int m_ourPictures = 0;
    int m_theirPictures = 0;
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

void TestRtfRealWorld::cleanupTestCase()
{
    if (m_compared > 0)
        qInfo("mean agreement %.4f over %d files, %d below 0.90; pictures %d against %d",
              m_agreementSum / m_compared, m_compared, m_below90, m_ourPictures, m_theirPictures);
}

QTEST_MAIN(TestRtfRealWorld)
#include "tst_rtf_realworld.moc"
