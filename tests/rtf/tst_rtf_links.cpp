#include "rtf/LinkDetector.h"

#include <QTest>

class TestLinkDetector : public QObject
{
    Q_OBJECT

private slots:
    void findsLinks_data();
    void findsLinks();
    void reportsSpans();
};

void TestLinkDetector::findsLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("http") << "see http://example.com/a?b=1 now"
                          << QStringList{"http://example.com/a?b=1"};
    QTest::newRow("https upper case")
        << "HTTPS://EXAMPLE.COM" << QStringList{"HTTPS://EXAMPLE.COM"};
    QTest::newRow("www kept as written") << "сайт www.example.ru" << QStringList{"www.example.ru"};
    QTest::newRow("full stop after") << "Go to http://a.ru/x. Then" << QStringList{"http://a.ru/x"};
    QTest::newRow("punctuation run after")
        << "(see http://a.ru/x?!), more" << QStringList{"http://a.ru/x"};
    QTest::newRow("balanced brackets kept")
        << "http://w.org/wiki/A_(b) x" << QStringList{"http://w.org/wiki/A_(b)"};
    QTest::newRow("unbalanced bracket dropped")
        << "(http://a.ru/b)" << QStringList{"http://a.ru/b"};
    QTest::newRow("unbalanced brackets of each kind dropped")
        << "[{http://a.ru/(b)}]" << QStringList{"http://a.ru/(b)"};
    QTest::newRow("a long run of closing brackets")
        << "http://a.ru/b" + QString(1000, u')') << QStringList{"http://a.ru/b"};
    QTest::newRow("quoted") << "\"http://a.ru\"" << QStringList{"http://a.ru"};
    QTest::newRow("angle brackets hold spaces")
        << "<file://server/my docs/a.txt> end" << QStringList{"file://server/my docs/a.txt"};
    QTest::newRow("angle bracket never closed")
        << "<http://a.ru/b c" << QStringList{"http://a.ru/b"};
    QTest::newRow("mailto") << "mailto:user@mail.ru;" << QStringList{"mailto:user@mail.ru"};
    QTest::newRow("ftp and news") << "ftp://f.ru/a.zip news:comp.lang.c"
                                  << QStringList{"ftp://f.ru/a.zip", "news:comp.lang.c"};
    QTest::newRow("cyrillic address")
        << "адрес http://пример.рф/путь!" << QStringList{"http://пример.рф/путь"};
    QTest::newRow("ends at tab") << "http://a.ru\tnext" << QStringList{"http://a.ru"};
    QTest::newRow("inside a word") << "xhttp://a.ru wwwexample.ru" << QStringList{};
    QTest::newRow("scheme alone") << "http: and www. and http://" << QStringList{};
    QTest::newRow("scheme then punctuation only") << "http://." << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestLinkDetector::findsLinks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QStringList found;
    for (const rtf::LinkSpan &span : rtf::findLinks(text))
        found << text.mid(span.start, span.length);
    QCOMPARE(found, links);
}

void TestLinkDetector::reportsSpans()
{
    const std::vector<rtf::LinkSpan> spans = rtf::findLinks(u"a www.b.ru, <http://c.ru/d e>");
    const std::vector<rtf::LinkSpan> expected{{2, 8}, {13, 15}};
    QVERIFY(spans == expected);
}

QTEST_GUILESS_MAIN(TestLinkDetector)
#include "tst_rtf_links.moc"
