#include "rtf/RtfReader.h"
#include "rtf/TextReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTextDocument>

// The text path (the parser driving a text sink) gives the text the lesson view's document
// holds, so that a search finds what the learner sees.
namespace {

const QString kSource = QStringLiteral(ZELTRAVIN_SOURCE_DIR);

QString documentText(QByteArrayView bytes)
{
    QTextDocument doc;
    rtf::read(doc, bytes);
    return doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

} // namespace

class TestRtfText : public QObject
{
    Q_OBJECT

private slots:
    void sameAsDocument_data();
    void sameAsDocument();
    void sameAsDocumentForFiles_data();
    void sameAsDocumentForFiles();
    void loadText();
};

void TestRtfText::sameAsDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 a\\par\\par b\\line c~d\\par}");
    QTest::newRow("plain text lines") << QByteArray("one\r\ntwo\rthree\nfour\xc2\xa0"
                                                    "five");
    QTest::newRow("plain text in Windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2");
    QTest::newRow("table first in the document")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row}");
    QTest::newRow("table between paragraphs")
        << QByteArray("{\\rtf1 X\\par\\trowd\\cellx1000\\intbl A\\par B\\cell\\row\\pard Y}");
    QTest::newRow("missing and extra cells")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl A\\cell\\row"
                      "\\trowd\\cellx1000\\intbl 1\\cell 2\\cell 3\\cell 4\\cell\\row Z}");
    QTest::newRow("merged cells holding text") << QByteArray(
        "{\\rtf1\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl A"
        "\\cell B\\cell C\\cell\\row\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl D"
        "\\cell E\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl F\\cell G"
        "\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell H\\cell\\row}");
    QTest::newRow("merges that would cut a cell")
        << QByteArray("{\\rtf1\\trowd\\clvmrg\\clmrg\\cellx1\\clmgf\\clvmgf\\cellx2\\clmrg\\cellx3"
                      "\\intbl a\\cell b\\cell c\\cell\\row\\trowd\\clmgf\\cellx1\\clvmrg\\clmrg"
                      "\\cellx2\\intbl d\\cell e\\cell\\row}");
    QTest::newRow("rows cutting each other's columns, merged down with text")
        << QByteArray("{\\rtf1\\trowd\\clvmgf\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\clvmrg\\cellx2000\\cellx4000\\intbl c\\cell d\\cell\\row"
                      "\\trowd\\trleft-500\\cellx1000\\cellx2000\\cellx5000\\intbl e\\cell f\\cell"
                      " g\\cell h\\cell\\row}");
    QTest::newRow("row described after its cells")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row"
                      "\\intbl c\\cell d\\cell{\\*\\x\\trowd}\\trowd\\cellx2000\\cellx3000\\row"
                      "\\intbl e\\cell f\\cell g\\cell\\row}");
    QTest::newRow("text in a cell merged across")
        << QByteArray("{\\rtf1\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000"
                      "\\intbl a\\cell b\\cell\\cell c\\cell\\row}");
    QTest::newRow("empty paragraphs beside tables")
        << QByteArray("{\\rtf1\\par\\trowd\\cellx1000\\intbl a\\cell\\row\\pard\\par"
                      "\\trowd\\cellx1000\\intbl b\\cell\\row\\pard\\par\\par c}");
    QTest::newRow("nested tables")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell\\itap2 B\\nestcell"
                      "{\\*\\nesttableprops\\trowd\\cellx500\\cellx900\\nestrow}\\itap1 C\\cell"
                      "\\row\\pard Z}");
    QTest::newRow("tables deeper than shown")
        << QByteArray("{\\rtf1\\itap9 deep\\nestcell\\nestrow\\itap1\\cell\\row\\pard after}");
    QTest::newRow("text boxes in a paragraph and in a cell")
        << QByteArray("{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt b\\par c}}}\\par"
                      "\\trowd\\cellx1000\\intbl d{\\shp{\\*\\shpinst{\\shptxt e}}}\\cell\\row}");
    QTest::newRow("table left open") << QByteArray("{\\rtf1\\trowd\\cellx1000\\intbl A\\cell B");
    QTest::newRow("cells past the budget")
        << "{\\rtf1\\trowd" + QByteArray("\\cellx100").repeated(63) +
               QByteArray("\\intbl z\\cell\\row").repeated(3000) + "}";
    QTest::newRow("too many runs") << "{\\rtf1 " + QByteArray("{\\b a}b").repeated(2500) + "\\par}";
    QTest::newRow("one endless word") << "{\\rtf1 " + QByteArray(50000, 'x') + "}";
    QTest::newRow("pictures and list labels")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0"
                      "{\\leveltext\\'02\\'00.;}}}}{\\*\\listoverridetable{\\listoverride"
                      "\\listid1\\ls1}}\\ls1 a{\\pict\\pngblip 00}b\\par\\ls1 c\\par}");
    QTest::newRow("list items ended by a backslash and a line end")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23"
                      "{\\leveltext\\'01\\u8226 ;}}}}{\\*\\listoverridetable{\\listoverride"
                      "\\listid1\\ls1}}\\ls1{\\listtext\t\\u8226 \t}a\\\n"
                      "{\\listtext\t\\u8226 \t}b\\\r\n{\\listtext\t\\u8226 \t}c}");
    QTest::newRow("outline heading with no number")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc255"
                      "\\levelfollow2{\\leveltext\\'01\\'00;}}}}{\\*\\listoverridetable"
                      "{\\listoverride\\listid1\\ls1}}\\ls1{\\listtext\\tab}Heading\\par}");
    QTest::newRow("right-aligned numbers at their level's indents")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc1\\leveljc2"
                      "\\fi-360\\li1080{\\leveltext\\'02\\'00.;}}}}{\\*\\listoverridetable"
                      "{\\listoverride\\listid1\\ls1}}\\pard\\ls1 a\\par\\pard\\ls1\\li0 b\\par}");
    QTest::newRow("symbol fields and symbol fonts") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Wingdings;}}a{\\field{\\*\\fldinst SYMBOL 74 "
        "\\\\f \"Wingdings\"}{\\fldrslt }}b{\\f1\\'fc}}");
    QTest::newRow("frame marks and separators in UTF-8")
        << QByteArray("{\\rtf1\\ansicpg65001 a\\'ef\\'b7\\'90b\\u8233?c}");
}

void TestRtfText::sameAsDocument()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(rtf::readText(bytes), documentText(bytes));
}

void TestRtfText::sameAsDocumentForFiles_data()
{
    QTest::addColumn<QString>("path");
    const QStringList folders = {kSource + "/files", kSource + "/fuzz/regressions",
                                 kSource + "/../shared/corpus", kSource + "/../shared/bench"};
    for (const QString &folder : folders) {
        QDirIterator it(folder, {"*.rtf"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(QDir(kSource).relativeFilePath(path))) << path;
        }
    }
}

void TestRtfText::sameAsDocumentForFiles()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(rtf::readText(bytes), documentText(bytes));
}

void TestRtfText::loadText()
{
    QCOMPARE(rtf::loadText(kSource + "/fuzz/regressions/deep-nested-tables.rtf").isNull(), false);
    QVERIFY_THROWS_EXCEPTION(rtf::ReadError, rtf::loadText(kSource + "/no such file.rtf"));
    QVERIFY_THROWS_EXCEPTION(rtf::ReadError, rtf::loadText(kSource));
}

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtf_text.moc"
