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
};

void TestLessons::lesson_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("tableCount");
    QTest::addColumn<int>("linkCount");

    struct Lesson
    {
        const char *tag;
        const char *file;
        const char *caption;
        int pictures;
        int tables;
        int links;
    };
    // the captions of the contents panel; pictures, tables and links each lesson promises
    const Lesson lessons[] = {
        {"introduction", "0vvedeniye.rtf", "Введение", 0, 1, 0},
        {"elements", "1.rtf", "Основные элементы электронной таблицы", 2, 1, 0},
        {"interface", "2.rtf", "Экранный интерфейс Microsoft Excel", 1, 1, 0},
        {"new workbook", "3.rtf", "Создание рабочей книги", 1, 1, 0},
        {"workbooks", "4.rtf", "Выполнение операций с книгами", 1, 1, 0},
        {"worksheets", "5.rtf", "Операции с листами рабочей книги", 2, 1, 0},
        {"printing a table", "6.rtf", "Печать таблицы Excel", 3, 1, 0},
        {"printing sheets", "7.rtf", "Печать рабочих листов книги Excel", 1, 1, 0},
        {"references", "8.rtf", "Литература", 0, 0, 5},
    };
    for (const Lesson &lesson : lessons) {
        QTest::newRow(lesson.tag) << QString::fromLatin1(lesson.file)
                                  << QString::fromUtf8(lesson.caption) << lesson.pictures
                                  << lesson.tables << lesson.links;
    }
}

void TestLessons::lesson()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(int, pictures);
    QFETCH(int, tableCount);
    QFETCH(int, linkCount);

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

    const QList<QTextImageFormat> found = images(doc);
    QCOMPARE(found.size(), pictures);
    for (const QTextImageFormat &format : found) {
        const QImage image = picture(doc, format);
        QVERIFY2(!image.isNull(), qPrintable(format.name()));
        QVERIFY(image.width() > 100 && image.height() > 100);
    }

    QCOMPARE(tables(doc.rootFrame()), tableCount);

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

QTEST_MAIN(TestLessons)
#include "tst_lessons.moc"
