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

bool isFolded(QChar c)
{
    switch (c.unicode()) {
    case 0xFEFF: // byte-order mark
    case 0xFFFC: // picture
    case 0x00AD: // soft hyphen
    case 0x2022:
    case 0x25E6:
    case 0x25AA:
    case 0x25AB:
    case 0x25A0:
    case 0x25A1:
    case 0x25CF:
    case 0x25CB:
    case 0x00B7:
    case 0x2043:
    case 0x2023:
    case 0x2219: // bullets
        return true;
    default:
        return false;
    }
}

QStringList words(QString text)
{
    text.replace(QChar(0x2010), u'-').replace(QChar(0x2011), u'-');
    QStringList result;
    QString word;
    for (QChar c : std::as_const(text)) {
        if (isFolded(c))
            continue;
        if (c.isSpace()) {
            if (!word.isEmpty())
                result << std::exchange(word, QString());
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        result << word;
    return result;
}

// 2 * (longest common subsequence) / (total length): 1.0 for equal sequences.
double agreement(const QStringList &a, const QStringList &b)
{
    if (a.isEmpty() && b.isEmpty())
        return 1.0;
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const QStringList x = a.mid(prefix, a.size() - prefix - suffix);
    const QStringList y = b.mid(prefix, b.size() - prefix - suffix);
    std::vector<int> row(size_t(y.size() + 1), 0);
    for (const QString &wx : x) {
        int diagonal = 0;
        for (qsizetype j = 0; j < y.size(); ++j) {
            const int above = row[size_t(j + 1)];
            row[size_t(j + 1)] = wx == y[j] ? diagonal + 1 : std::max(above, row[size_t(j)]);
            diagonal = above;
        }
    }
    const qsizetype common = prefix + suffix + row.back();
    return 2.0 * double(common) / double(a.size() + b.size());
}

QString documentText(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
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
    const QString ours = documentText(doc);

    QFile theirs(kCorpus + "/libreoffice-text/" + QFileInfo(file).completeBaseName() + ".txt");
    if (!theirs.open(QIODevice::ReadOnly)) {
        // LibreOffice refuses this one (a \bin without a count); ending cleanly is enough.
        QVERIFY(!ours.isNull());
        return;
    }
    const double ratio = agreement(words(ours), words(QString::fromUtf8(theirs.readAll())));
    if (differences().contains(file))
        QEXPECT_FAIL("", qPrintable(differences().value(file)), Continue);
    QVERIFY2(ratio >= kAgreement, qPrintable(QString("agreement %1").arg(ratio)));
}

QTEST_GUILESS_MAIN(TestRtfCorpus)
#include "tst_rtf_corpus.moc"
