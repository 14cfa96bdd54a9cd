/*
 * Checks three pure functions that turn strings into strings or an optional URL: the caption and
 * the message text of an error box, and the address a lesson link may open. Each test is a pair:
 * the _data slot fills a table, and Qt Test then runs the slot of the same name once per row.
 * QFETCH finds a column by its name and type, so a column renamed or retyped in one slot must
 * change in the other. The tests share no state and can run in any order.
 */
#include "platform/Application.h"
#include "platform/LinkOpener.h"

#include <QTest>

// Rules of the application object and the link policy that need no screen.
class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    // The caption is the file name up to its first full stop, with the first letter kept and the
    // rest in lower case: "ZELTRAVIN.EXE" gives "Zeltravin".
    void errorBoxCaption_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("caption");
        QTest::newRow("plain") << "/usr/bin/zeltravin" << "zeltravin";
        QTest::newRow("extension and capitals") << "C:/Program Files/ZELTRAVIN.EXE" << "Zeltravin";
        QTest::newRow("from the first full stop") << "/opt/My.App.exe" << "My";
        QTest::newRow("first letter as it is") << "/x/aBC" << "abc";
        // Lower-casing must cover more than ASCII letters.
        QTest::newRow("cyrillic") << "/x/ЗЕЛТРАВИН.exe" << "Зелтравин";
        QTest::newRow("leading full stop") << "/x/.hidden" << "";
        // The folder is dropped before the full stop is looked for; a search of the whole path
        // would stop inside "/x.y".
        QTest::newRow("folder with a full stop") << "/x.y/Tool" << "Tool";
    }
    void errorBoxCaption()
    {
        QFETCH(QString, executable);
        QFETCH(QString, caption);
        QCOMPARE(TApplication::titleFromExecutable(executable), caption);
    }

    // A full stop is added when the last character's code lies above that of the full stop, 0x2E.
    // So "/" (0x2F), digits, "?" and letters gain one, while space, "!", "," and "-" lie below and
    // stay as they are.
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("letter") << "Сбой" << "Сбой.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("question mark is after the full stop") << "Why?" << "Why?.";
        QTest::newRow("digit") << "Code 5" << "Code 5.";
        QTest::newRow("slash") << "a/" << "a/.";
        QTest::newRow("exclamation is before it") << "Stop!" << "Stop!";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("hyphen") << "a-" << "a-";
        QTest::newRow("space") << "a " << "a ";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(TApplication::errorBoxText(message), text);
    }

    void webAddress_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url"); // empty: never handed to the desktop
        QTest::newRow("http") << "http://example.com/a?b=1" << "http://example.com/a?b=1";
        QTest::newRow("https") << "https://example.com" << "https://example.com";
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/" << "https://example.com/";
        QTest::newRow("ftp") << "ftp://ftp.example.com/pub" << "ftp://ftp.example.com/pub";
        QTest::newRow("mail") << "mailto:author@example.com" << "mailto:author@example.com";
        QTest::newRow("www") << "www.example.ru" << "http://www.example.ru";
        // The prefix is matched in any case, and QUrl puts the host in lower case.
        QTest::newRow("WWW") << "WWW.example.ru/x" << "http://www.example.ru/x";
        // Blanks around a link are trimmed, but one inside it, as in "a b" below, refuses the
        // link.
        QTest::newRow("surrounding blanks") << " https://example.com " << "https://example.com";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("local file url") << "file:///etc/passwd" << "";
        QTest::newRow("local path") << "/usr/bin/xterm" << "";
        // The drive letter reads like a URL scheme, "c:", so having some scheme is not enough to
        // be accepted.
        QTest::newRow("windows program") << "C:\\Windows\\system32\\cmd.exe" << "";
        QTest::newRow("relative file") << "files/1.rtf" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("news") << "news:comp.lang.c" << "";
        // An accepted scheme still needs something after it: a host here, a recipient for mail.
        QTest::newRow("http without host") << "http://" << "";
        QTest::newRow("empty mail") << "mailto:" << "";
        QTest::newRow("space inside") << "http://example.com/a b" << "";
        QTest::newRow("shell command") << "https://x.com;rm -rf ~" << "";
    }
    void webAddress()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        const std::optional<QUrl> address = webAddressOf(link);
        // A refused link becomes a null QString, which compares equal to the empty string in the
        // table.
        QCOMPARE(address ? address->toString() : QString(), url);
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
