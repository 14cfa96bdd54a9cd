#include "common/Fixtures.h"
#include "search/CourseIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using search::CourseIndex;
using search::Query;

namespace {

// The course as the contents lists it, in its order.
std::vector<CourseIndex::Lesson> realCourse()
{
    return {
        {QStringLiteral("Введение"), QStringLiteral("files\\0vvedeniye.rtf")},
        {QStringLiteral("Экранный интерфейс Microsoft Excel"), QStringLiteral("files\\2.rtf")},
        {QStringLiteral("Основные элементы электронной таблицы"), QStringLiteral("files\\1.rtf")},
        {QStringLiteral("Создание рабочей книги"), QStringLiteral("files\\3.rtf")},
        {QStringLiteral("Выполнение операций с книгами"), QStringLiteral("files\\4.rtf")},
        {QStringLiteral("Операции с листами рабочей книги"), QStringLiteral("files\\5.rtf")},
        {QStringLiteral("Печать таблицы Excel"), QStringLiteral("files\\6.rtf")},
        {QStringLiteral("Печать рабочих листов книги Excel"), QStringLiteral("files\\7.rtf")},
        {QStringLiteral("Литература"), QStringLiteral("files\\8.rtf")},
    };
}

} // namespace

class TestCourseIndex : public QObject
{
    Q_OBJECT
    QString m_startDir;

private slots:
    void initTestCase() { m_startDir = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(m_startDir); }

    // Checked against the lessons shipped in files/, so a query that some lessons answer and
    // others do not shows both the list and its order.
    void realLessonsAreListedInCourseOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("anyFound");
        QTest::newRow("книга") << "книга" << true;
        QTest::newRow("лист") << "лист" << true;
        QTest::newRow("excel") << "Excel" << true;
        QTest::newRow("nothing") << "абракадабра" << false;
    }
    void realLessonsAreListedInCourseOrder()
    {
        QFETCH(QString, query);
        QFETCH(bool, anyFound);
        QVERIFY(QDir::setCurrent(QStringLiteral(ZELTRAVIN_SOURCE_DIR)));
        CourseIndex course(realCourse());
        const std::vector<CourseIndex::Hit> hits = course.search(Query(query));
        QCOMPARE(!hits.empty(), anyFound);
        for (size_t i = 0; i < hits.size(); ++i) {
            QVERIFY(hits[i].count > 0);
            if (i > 0)
                QVERIFY(hits[i - 1].lesson < hits[i].lesson);
            // The count and the first match agree with a search of that lesson alone.
            const QString text =
                *search::readLessonText(course.lessons()[size_t(hits[i].lesson)].path);
            const QList<search::Range> alone = search::findAll(text, Query(query));
            QCOMPARE(hits[i].count, alone.size());
            QCOMPARE(hits[i].first, alone.first());
        }
    }

    void everyRealLessonIsRead()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(ZELTRAVIN_SOURCE_DIR)));
        int read = 0;
        CourseIndex course(realCourse(), [&read](const QString &path) {
            ++read;
            return search::readLessonText(path);
        });
        QCOMPARE(read, 0); // nothing is read before the first search
        course.search(Query(QStringLiteral("и")));
        QCOMPARE(read, 9);
        course.search(Query(QStringLiteral("таблица")));
        QCOMPARE(read, 9); // and nothing again while the files stay as they were
    }

    void unreadableLessonsAreLeftOut()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        QDir().mkdir(QStringLiteral("files"));
        fixture::writeFile(QStringLiteral("files/a.rtf"),
                           fixture::rtf(QStringLiteral("Лист первый.")));
        QDir().mkdir(QStringLiteral("files/b.rtf")); // a folder where a file should be
        fixture::writeFile(QStringLiteral("files/d.rtf"), "Листы в простом тексте");
        CourseIndex course({{QStringLiteral("А"), QStringLiteral("files\\a.rtf")},
                            {QStringLiteral("Б"), QStringLiteral("files\\b.rtf")},
                            {QStringLiteral("В"), QStringLiteral("files\\missing.rtf")},
                            {QStringLiteral("Г"), QStringLiteral("files\\d.rtf")}});
        const std::vector<CourseIndex::Hit> hits = course.search(Query(QStringLiteral("лист")));
        QCOMPARE(hits.size(), size_t(2));
        QCOMPARE(hits[0].lesson, 0);
        QCOMPARE(hits[1].lesson, 3);
    }

    void aChangedFileIsReadAgain()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        QDir().mkdir(QStringLiteral("files"));
        int read = 0;
        CourseIndex course({{QStringLiteral("А"), QStringLiteral("files\\a.rtf")}},
                           [&read](const QString &path) {
                               ++read;
                               return search::readLessonText(path);
                           });
        QVERIFY(course.search(Query(QStringLiteral("книга"))).empty());
        fixture::writeFile(QStringLiteral("files/a.rtf"),
                           fixture::rtf(QStringLiteral("Книги и книга.")));
        const std::vector<CourseIndex::Hit> hits = course.search(Query(QStringLiteral("книга")));
        QCOMPARE(hits.size(), size_t(1));
        QCOMPARE(hits[0].count, 2);
        QCOMPARE(read, 2);
    }
};

QTEST_GUILESS_MAIN(TestCourseIndex)
#include "tst_courseindex.moc"
