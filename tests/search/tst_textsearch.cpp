#include "search/Stemmer.h"
#include "search/TextSearch.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using search::Query;
using search::Range;

namespace {

QStringList matchedTexts(const QString &text, const QList<Range> &ranges)
{
    QStringList texts;
    for (const Range &range : ranges)
        texts << text.mid(range.start, range.length);
    return texts;
}

} // namespace

class TestTextSearch : public QObject
{
    Q_OBJECT
private slots:
    void stemsJoinFormsOfAWord_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("книга/книги") << "книга"
                                     << "книги" << true;
        QTest::newRow("книга/книгой") << "книга"
                                      << "книгой" << true;
        QTest::newRow("лист/листов") << "лист"
                                     << "листов" << true;
        QTest::newRow("рабочий/рабочей") << "рабочий"
                                         << "рабочей" << true;
        QTest::newRow("лист/листок differ") << "лист"
                                            << "листок" << false;
        QTest::newRow("latin untouched") << "excel"
                                         << "excel" << true;
    }
    void stemsJoinFormsOfAWord()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(search::russianStem(a) == search::russianStem(b), same);
    }

    void foldKeepsPositions()
    {
        const QString text = QStringLiteral("ЁЛКА Ёлка ёлка Straße");
        const QString folded = search::fold(text);
        QCOMPARE(folded.size(), text.size());
        QCOMPARE(folded, QStringLiteral("елка елка елка straße"));
    }

    void queriesFindWhatTheyShould_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");

        // "стол" is the stem of "столы" before it comes as a word of its own.
        QTest::newRow("a word met first as a stem")
            << QStringLiteral("Столы и стол") << "стол" << QStringList{"Столы", "стол"};

        const QString books = QStringLiteral(
            "Книга открыта. Закройте книгу, затем откройте книги снова. Над книгой — лист.");
        QTest::newRow("forms of книга")
            << books << "книга" << QStringList{"Книга", "книгу", "книги", "книгой"};
        QTest::newRow("a form finds the others")
            << books << "книгами" << QStringList{"Книга", "книгу", "книги", "книгой"};
        QTest::newRow("case") << books << "КНИГУ"
                              << QStringList{"Книга", "книгу", "книги", "книгой"};
        QTest::newRow("no match") << books << "таблица" << QStringList{};
        QTest::newRow("stem is not a prefix") << books << "кни" << QStringList{};

        const QString sheets = QStringLiteral("Лист, листа, листов; листок и листинг.");
        QTest::newRow("forms of лист")
            << sheets << "лист" << QStringList{"Лист", "листа", "листов"};

        const QString yo = QStringLiteral("Ещё одна ёмкость. Еще одна емкость.");
        QTest::newRow("ё in query") << yo << "ёмкость" << QStringList{"ёмкость", "емкость"};
        QTest::newRow("е in query") << yo << "еще" << QStringList{"Ещё", "Еще"};

        const QString phrase = QStringLiteral(
            "Рабочий лист книги. Рабочие листы. Рабочий,  лист. Рабочий\nлист. Рабочий листок.");
        QTest::newRow("phrase exact")
            << phrase << "\"рабочий лист\"" << QStringList{"Рабочий лист", "Рабочий\nлист"};
        QTest::newRow("phrase in guillemets")
            << phrase << "«Рабочий лист»" << QStringList{"Рабочий лист", "Рабочий\nлист"};
        QTest::newRow("words side by side, any form")
            << phrase << "рабочий лист"
            << QStringList{"Рабочий лист", "Рабочие листы", "Рабочий\nлист"};
        QTest::newRow("punctuation must agree")
            << phrase << "рабочий, лист" << QStringList{"Рабочий,  лист"};
        QTest::newRow("quoted word is whole")
            << phrase << "\"лист\"" << QStringList{"лист", "лист", "лист"};
        QTest::newRow("quoted part and free part")
            << phrase << "\"рабочие\" лист" << QStringList{"Рабочие листы"};

        const QString menu = QStringLiteral("Выберите «Файл» > «Печать», затем «Файл».");
        QTest::newRow("quotes in the text do not part words")
            << menu << "файл > печать" << QStringList{"Файл» > «Печать"};
        QTest::newRow("quoted words among quotes")
            << menu << "\"Печать\", затем" << QStringList{"Печать», затем"};

        const QString marks = QStringLiteral("Кни\u0301га и кни\u00ADгу");
        QTest::newRow("stress mark and soft hyphen")
            << marks << "книга" << QStringList{"Кни\u0301га", "кни\u00ADгу"};

        QTest::newRow("empty query") << books << "" << QStringList{};
        QTest::newRow("only punctuation") << books << "\" — \"" << QStringList{};
        QTest::newRow("repeated words do not overlap")
            << QStringLiteral("лист лист лист") << "лист лист" << QStringList{"лист лист"};
        QTest::newRow("latin") << QStringLiteral("Microsoft Excel, EXCEL") << "excel"
                               << QStringList{"Excel", "EXCEL"};
        QTest::newRow("number") << QStringLiteral("Вариант 2003 и 2007") << "2007"
                                << QStringList{"2007"};
    }
    void queriesFindWhatTheyShould()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(matchedTexts(text, search::findAll(text, Query(query))), found);
    }

    // Ranges found in a document's plain text are its cursor positions, tables included.
    void documentRangesAreCursorPositions()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("Вступление\u00A0о листах."));
        cursor.insertBlock();
        QTextTable *table = cursor.insertTable(1, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Ячейка"));
        table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("лист"));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("Последний лист."));

        const QList<Range> found = search::findAll(document, Query(QStringLiteral("листы")));
        QCOMPARE(found.size(), 3);
        for (const Range &range : found) {
            QTextCursor match(&document);
            match.setPosition(range.start);
            match.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
            QVERIFY2(match.selectedText().startsWith(QStringLiteral("лист")),
                     qPrintable(match.selectedText()));
        }
    }

    void indexedTextSearchesRepeatedly()
    {
        const search::IndexedText text(QStringLiteral("Печать листа. Печать книги."));
        QCOMPARE(text.wordCount(), 4);
        QCOMPARE(text.find(Query(QStringLiteral("печать"))).size(), 2);
        QCOMPARE(text.find(Query(QStringLiteral("книги"))), (QList<Range>{{21, 5}}));
        QCOMPARE(text.find(Query(QStringLiteral("печать"))).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
