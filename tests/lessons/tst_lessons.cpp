#include "rtf/RtfReader.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QtTest>

namespace {

struct Link
{
    QString href;
    QString text;
};

QString lessonPath(const QString &name)
{
    return QStringLiteral(ZELTRAVIN_SOURCE_DIR "/files/") + name;
}

QList<QTextImageFormat> images(const QTextDocument &doc)
{
    QList<QTextImageFormat> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                found.append(it.fragment().charFormat().toImageFormat());
        }
    }
    return found;
}

int tables(const QTextFrame *frame)
{
    int count = 0;
    for (const QTextFrame *child : frame->childFrames())
        count += (qobject_cast<const QTextTable *>(child) ? 1 : 0) + tables(child);
    return count;
}

// Neighbouring fragments with the same target make one link.
QList<Link> links(const QTextDocument &doc)
{
    QList<Link> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        bool open = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor()) {
                open = false;
                continue;
            }
            if (open && found.last().href == format.anchorHref()) {
                found.last().text += it.fragment().text();
            } else {
                found.append({format.anchorHref(), it.fragment().text()});
                open = true;
            }
        }
    }
    return found;
}

// The paragraphs after the last heading «Упражнения», each one task; empty when there is none.
QStringList exercises(const QTextDocument &doc)
{
    QStringList tasks;
    bool found = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.text() == QStringLiteral("Упражнения")) {
            found = true;
            tasks.clear();
        } else if (found && !block.text().trimmed().isEmpty()) {
            tasks.append(block.text());
        }
    }
    return tasks;
}

// The items of the list under «Изучив этот урок, вы сможете:»: what the lesson promises to teach.
QStringList goals(const QTextDocument &doc)
{
    QStringList items;
    QTextBlock block = doc.begin();
    while (block.isValid() && !block.text().endsWith(QStringLiteral("вы сможете:")))
        block = block.next();
    // the reader writes a bullet's label into the text, as Word's list text is
    const QString bullet = QStringLiteral("\u2022\t");
    for (block = block.next(); block.isValid() && block.text().startsWith(bullet);
         block = block.next())
        items.append(block.text());
    return items;
}

QImage picture(const QTextDocument &doc, const QTextImageFormat &format)
{
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (resource.typeId() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return qvariant_cast<QImage>(resource);
}

} // namespace

class TestLessons : public QObject
{
    Q_OBJECT

private slots:
    void lesson_data();
    void lesson();
    void answer_data();
    void answer();
};

void TestLessons::lesson_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("tableCount");
    QTest::addColumn<int>("linkCount");
    QTest::addColumn<bool>("practice");

    struct Lesson
    {
        const char *tag;
        const char *file;
        const char *caption;
        int pictures;
        int tables;
        int links;
        bool practice; // ends with exercises, at least two
    };
    // the captions of the contents panel; pictures, tables and links each lesson promises
    const Lesson lessons[] = {
        {"introduction", "0vvedeniye.rtf", "Введение", 0, 1, 0, true},
        {"elements", "1.rtf", "Основные элементы электронной таблицы", 2, 1, 0, true},
        {"interface", "2.rtf", "Экранный интерфейс Microsoft Excel", 1, 1, 0, true},
        {"new workbook", "3.rtf", "Создание рабочей книги", 1, 1, 0, true},
        {"workbooks", "4.rtf", "Выполнение операций с книгами", 1, 1, 0, true},
        {"worksheets", "5.rtf", "Операции с листами рабочей книги", 2, 1, 0, true},
        {"printing a table", "6.rtf", "Печать таблицы Excel", 3, 1, 0, true},
        {"printing sheets", "7.rtf", "Печать рабочих листов книги Excel", 2, 1, 0, true},
        {"references", "8.rtf", "Литература", 0, 0, 5, false},
    };
    for (const Lesson &lesson : lessons) {
        QTest::newRow(lesson.tag) << QString::fromLatin1(lesson.file)
                                  << QString::fromUtf8(lesson.caption) << lesson.pictures
                                  << lesson.tables << lesson.links << lesson.practice;
    }
}

void TestLessons::lesson()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(int, pictures);
    QFETCH(int, tableCount);
    QFETCH(int, linkCount);
    QFETCH(bool, practice);

    QTextDocument doc;
    rtf::loadFile(doc, lessonPath(file));
    const QString text = doc.toPlainText();

    // read as RTF in code page 1251, not shown as its own source
    QVERIFY2(!text.contains(QLatin1String("{\\rtf")), "the reader fell back to plain text");
    QVERIFY(!text.contains(QLatin1String("\\'")));
    QVERIFY(!text.contains(QLatin1String("\\par")));
    const auto cyrillic = std::count_if(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x0410 && c.unicode() <= 0x044F;
    });
    QVERIFY2(cyrillic > text.size() / 3, qPrintable(text.left(200)));

    QCOMPARE(doc.firstBlock().text(), caption);
    // a dash never starts a line: the space before it does not break (plain text would hide it)
    QVERIFY2(!doc.toRawText().contains(QStringLiteral(" \u2014")), qPrintable(file));

    const QList<QTextImageFormat> found = images(doc);
    QCOMPARE(found.size(), pictures);
    for (const QTextImageFormat &format : found) {
        const QImage image = picture(doc, format);
        QVERIFY2(!image.isNull(), qPrintable(format.name()));
        QVERIFY(image.width() > 100 && image.height() > 100);
        // drawn at twice the size it takes on the page, for screens at 200 %
        QCOMPARE(image.width(), qRound(2 * format.width()));
        QCOMPARE(image.height(), qRound(2 * format.height()));
        // a screen reader says what the picture shows, not a bare «Рисунок»
        const QString description = format.stringProperty(QTextFormat::ImageAltText);
        QVERIFY2(description.size() > 80, qPrintable(format.name() + u' ' + description));
    }

    QCOMPARE(tables(doc.rootFrame()), tableCount);

    const QStringList tasks = exercises(doc);
    if (practice) {
        QVERIFY2(tasks.size() >= 2, qPrintable(tasks.join(u'\n')));
        // a learner practises every skill the lesson promises, not only some of them
        const QStringList promised = goals(doc);
        QVERIFY2(tasks.size() >= promised.size(), qPrintable(promised.join(u'\n')));
    } else {
        QVERIFY(tasks.isEmpty());
    }

    const QList<Link> anchors = links(doc);
    QCOMPARE(anchors.size(), linkCount);
    for (const Link &link : anchors) {
        QVERIFY2(link.href.startsWith(QLatin1String("http")) ||
                     link.href.startsWith(QLatin1String("www.")),
                 qPrintable(link.href));
        // a click hands over the address exactly as the lesson shows it
        QCOMPARE(link.text, link.href);
    }
}

void TestLessons::answer_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("phrase");

    // what each self-test question asks, in the words of the lesson that teaches it
    const char *const answers[][3] = {
        {"1: a spreadsheet program", "0vvedeniye.rtf",
         "Microsoft Excel и есть табличный процессор"},
        {"2: an .xls file holds sheets", "1.rtf",
         "несколько рабочих листов, которые вместе образуют рабочую книгу"},
        {"3: a fragment is a rectangle", "1.rtf", "выделяется всегда прямоугольная область"},
        {"4: several fragments", "1.rtf", "несколько несмежных фрагментов"},
        {"5: with Ctrl", "1.rtf", "несколько фрагментов выделяют, удерживая клавишу Ctrl"},
        {"6: a sheet can be renamed", "5.rtf", "Имя листа, как и название книги, можно изменить"},
        {"6: a book can be renamed", "4.rtf", "изменить название можно двумя способами"},
        {"7: several books", "4.rtf", "можно открыть не одну, а сразу несколько рабочих книг"},
        {"7: several sheets", "1.rtf",
         "несколько книг и в каждой из них работать с несколькими листами"},
        {"8: no table saved alone", "4.rtf", "не сохраняя при этом книгу, нельзя"},
        {"9: width with the mouse", "5.rtf", "перетащите границу вправо или влево"},
        {"9: width from the Format menu", "5.rtf", "«Формат» команду «Столбец» → «Ширина…»"},
    };
    for (const auto &[tag, file, phrase] : answers)
        QTest::newRow(tag) << QString::fromLatin1(file) << QString::fromUtf8(phrase);
}

void TestLessons::answer()
{
    QFETCH(QString, file);
    QFETCH(QString, phrase);

    QTextDocument doc;
    rtf::loadFile(doc, lessonPath(file));
    const QString text = doc.toPlainText(); // non-breaking spaces read as spaces
    QVERIFY2(text.contains(phrase), qPrintable(phrase));
}

QTEST_MAIN(TestLessons)
#include "tst_lessons.moc"
