#include "CorpusCompare.h"
#include "rtf/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <vector>

// RTF files from other readers' test suites, read by us and compared by words with
// LibreOffice's reading of them.
namespace {

const QString kCorpus = QStringLiteral(ZELTRAVIN_SOURCE_DIR "/../shared/corpus");
constexpr double kAgreement = 0.97;

// Files where we read differently from LibreOffice on purpose.
const QHash<QString, QString> &differences()
{
    static const QHash<QString, QString> reasons = {
        {"pandoc__formatting.rtf",
         "LibreOffice's text keeps hidden (\\v) text; a word processor does not show it"},
        {"pandoc__list_legacy.rtf",
         "LibreOffice drops the \\pntext labels it numbers by itself; we show them as written"},
        {"striprtf__issue_63.rtf",
         "LibreOffice drops the \\listtext label \"10.\"; we show it as written"},
        {"pandoc__table_simple.rtf",
         "LibreOffice drops cells beyond the row's one \\cellx; we keep their text"},
        {"pandoc__table_nested_malformed_itap.rtf",
         "LibreOffice shows nothing of a table whose \\itap skips a level; we show its text"},
    };
    return reasons;
}

} // namespace

class TestRtfCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithLibreOffice_data();
    void agreesWithLibreOffice();
};

void TestRtfCorpus::initTestCase()
{
    if (!QDir(kCorpus + "/rtf").exists())
        QSKIP("the shared RTF corpus is not there");
}

void TestRtfCorpus::agreesWithLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(kCorpus + "/rtf").entryList({"*.rtf"}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestRtfCorpus::agreesWithLibreOffice()
{
    QFETCH(QString, file);
    QTextDocument doc;
    rtf::loadFile(doc, kCorpus + "/rtf/" + file);
    const QString ours = corpus::documentText(doc);

    QFile theirs(kCorpus + "/libreoffice-text/" + QFileInfo(file).completeBaseName() + ".txt");
    if (!theirs.open(QIODevice::ReadOnly)) {
        // LibreOffice refuses this one (a \bin without a count); ending cleanly is enough.
        QVERIFY(!ours.isNull());
        return;
    }
    const double ratio =
        corpus::agreement(corpus::words(ours), corpus::words(QString::fromUtf8(theirs.readAll())));
    if (differences().contains(file))
        QEXPECT_FAIL("", qPrintable(differences().value(file)), Continue);
    QVERIFY2(ratio >= kAgreement, qPrintable(QString("agreement %1").arg(ratio)));
}

QTEST_GUILESS_MAIN(TestRtfCorpus)
#include "tst_rtf_corpus.moc"
