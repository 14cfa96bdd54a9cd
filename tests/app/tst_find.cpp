#include "AboutUnit.h"
#include "FindBar.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "common/Fixtures.h"
#include "common/Windows.h"
#include "coursefile/Limits.h"
#include "platform/Application.h"
#include "platform/CategoryButtons.h"
#include "platform/MessageBox.h"
#include "platform/RichEdit.h"
#include "search/TextSearch.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {
using fixture::type;
using fixture::lessonRead;

// A small course: the lesson at contents position 2 ("files/1.rtf") is missing.
struct FixtureLesson
{
    const char *file;
    const char16_t *text;
};
const FixtureLesson kFixture[] = {
    {"0vvedeniye.rtf", u"Книга и лист."},
    {"2.rtf", u"Книги, книгу и книгой."},
    {"3.rtf", u"Рабочий лист книги."},
    {"4.rtf", u"Пусто."},
    {"5.rtf", u"Пусто."},
    {"6.rtf", u"Пусто."},
    {"7.rtf", u"Пусто."},
    {"8.rtf", u"Пусто."},
};

FindBar *bar()
{
    return MainForm->findBar;
}

QString viewText()
{
    lessonRead();
    return MainForm->JvRichEdit1->toPlainText();
}

QString selectedText()
{
    lessonRead();
    return MainForm->JvRichEdit1->textCursor().selectedText();
}

QStringList listed()
{
    QStringList items;
    for (int i = 0; i < bar()->results()->count(); ++i)
        items << bar()->results()->item(i)->text();
    return items;
}

// Keys as written in a table, comma-separated ("F3, Shift+F3"); any number of them.
void pressKeys(QWidget *target, const QString &keys)
{
    for (const QString &key : keys.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    }
}

// Ctrl+F in the main window, then a query typed into the field.
void find(const QString &query)
{
    QTest::keyClick(MainForm->JvRichEdit1, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->isVisible());
    QVERIFY(bar()->field()->hasFocus());
    bar()->field()->clear();
    type(bar()->field(), query);
}

} // namespace

class TestFind : public QObject
{
    Q_OBJECT
    QTemporaryDir m_course;
    QTemporaryDir m_empty;
    QString m_startDir;
    QList<MessageBoxRequest> m_boxes;

    void openFixture(int position)
    {
        QVERIFY(QDir::setCurrent(m_course.path()));
        // The contents' own entries: positions 1 and 2 are served by handlers 2 and 1.
        void (TMainForm::*const handlers[])(QObject *) = {
            &TMainForm::CategoryButtons1Categories0Items0Click,
            &TMainForm::CategoryButtons1Categories0Items2Click,
            &TMainForm::CategoryButtons1Categories0Items1Click,
            &TMainForm::CategoryButtons1Categories0Items3Click,
        };
        (MainForm->*handlers[position])(nullptr);
        QVERIFY(lessonRead());
    }

    // Leaves the view without a lesson, as after a failed load.
    void closeLesson()
    {
        QVERIFY(QDir::setCurrent(m_empty.path()));
        MainForm->CategoryButtons1Categories0Items0Click(nullptr);
        QVERIFY(lessonRead());
        m_boxes.clear();
        QVERIFY(QDir::setCurrent(m_course.path()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_course.isValid() && m_empty.isValid());
        QDir(m_course.path()).mkdir(QStringLiteral("files"));
        for (const FixtureLesson &lesson : kFixture)
            fixture::writeFile(
                m_course.filePath(QStringLiteral("files/") + QLatin1String(lesson.file)),
                fixture::rtf(QString::fromUtf16(lesson.text), "\\fs24"));
        m_startDir = QDir::currentPath();
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            m_boxes << request;
            return int(IDOK);
        });
        fixture::createProgramWindows();
        QApplication::setActiveWindow(MainForm);
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QVERIFY(!bar()); // start-up builds none of it
    }

    void init()
    {
        QVERIFY(QDir::setCurrent(m_course.path()));
        m_boxes.clear();
        if (bar()) {
            bar()->finish();
            bar()->allLessons()->setChecked(false);
        }
        MainForm->JvRichEdit1->ZoomReset();
        // Shortcuts reach only the active window; a popup menu may have taken that away.
        QApplication::setActiveWindow(MainForm);
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_startDir);
        setMessageBoxHandler({});
    }

    void withNoLessonTheBarSearchesTheCourse()
    {
        closeLesson();
        find(QStringLiteral("книга"));
        QVERIFY(bar()->allLessons()->isChecked());
        QVERIFY(bar()->results()->isVisible());
        QCOMPARE(bar()->results()->count(), 3);
        QVERIFY(MainForm->JvRichEdit1->extraSelections().isEmpty());
    }

    // In contents order, which crosses files 1 and 2; the missing lesson is left out.
    void theCourseListsLessonsWithMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("lessons");
        QTest::addColumn<QString>("status");
        QTest::newRow("forms") << "книга"
                               << QStringList{"Введение — 1",
                                              "Экранный интерфейс Microsoft Excel — 3",
                                              "Создание рабочей книги — 1"}
                               << "Найдено в 3 уроках";
        QTest::newRow("quoted") << "«книгу»"
                                << QStringList{"Экранный интерфейс Microsoft Excel — 1"}
                                << "Найдено в 1 уроке";
        QTest::newRow("phrase") << "рабочий лист" << QStringList{"Создание рабочей книги — 1"}
                                << "Найдено в 1 уроке";
        QTest::newRow("nothing") << "таблица" << QStringList{} << "Не найдено";
    }
    void theCourseListsLessonsWithMatches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, lessons);
        QFETCH(QString, status);
        openFixture(0);
        find(QString());
        bar()->allLessons()->setChecked(true);
        type(bar()->field(), query);
        QCOMPARE(listed(), lessons);
        QCOMPARE(bar()->status()->text(), status);
        QVERIFY(m_boxes.isEmpty());
    }

    // The view refuses a lesson past the lessons' size without reading it; so does the search.
    void aLessonTooLargeToShowIsNotSearched()
    {
        const QString path = m_course.filePath(QStringLiteral("files/4.rtf"));
        // The other tests search the lesson as it was.
        const auto restore = qScopeGuard([&path] {
            fixture::writeFile(path, fixture::rtf(QStringLiteral("Пусто."), "\\fs24"));
        });
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly | QIODevice::Truncate));
        large.write(QStringLiteral("Книга").toUtf8());
        QVERIFY(large.resize(course::limits::kLessonBytes + 1));
        large.close();
        openFixture(0);
        find(QString());
        bar()->allLessons()->setChecked(true);
        type(bar()->field(), QStringLiteral("книга"));
        QCOMPARE(listed(), (QStringList{"Введение — 1", "Экранный интерфейс Microsoft Excel — 3",
                                        "Создание рабочей книги — 1"}));
    }

    void choosingALessonOpensItAtItsFirstMatch()
    {
        closeLesson();
        find(QStringLiteral("книга"));
        QListWidget *list = bar()->results();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QCOMPARE(viewText(), QStringLiteral("Книги, книгу и книгой."));
        QCOMPARE(selectedText(), QStringLiteral("Книги"));
        QCOMPARE(MainForm->JvRichEdit1->extraSelections().size(), 3);
        QVERIFY(MainForm->printAction->isEnabled());
        // The contents panel marks the lesson shown.
        const TCategoryButtons *panel = MainForm->CategoryButtons1;
        QVERIFY(panel->selectedIndex() >= 0);
        QVERIFY(list->item(1)->text().startsWith(panel->item(panel->selectedIndex()).caption +
                                                 QStringLiteral(" — ")));

        // Enter goes on to the next lesson of the list, Shift+Enter back.
        QTest::keyClick(bar()->field(), Qt::Key_Return);
        QCOMPARE(viewText(), QStringLiteral("Рабочий лист книги."));
        QCOMPARE(selectedText(), QStringLiteral("книги"));
        QTest::keyClick(bar()->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(viewText(), QStringLiteral("Книги, книгу и книгой."));
        QVERIFY(m_boxes.isEmpty());
    }

    // The contents handler does the opening, its notice included.
    void aListedLessonThatVanishedShowsTheNotice()
    {
        openFixture(0);
        find(QString());
        bar()->allLessons()->setChecked(true);
        type(bar()->field(), QStringLiteral("книга"));
        const QString path = m_course.filePath(QStringLiteral("files/3.rtf"));
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        QListWidget *list = bar()->results();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QVERIFY(lessonRead());
        QFile::rename(path + QStringLiteral(".away"), path);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Отсутствуют необходимые файлы"));
        QCOMPARE(viewText(), QString());
        QVERIFY(!MainForm->printAction->isEnabled());
    }

    void keysStepThroughTheLesson_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("selected");
        QTest::newRow("typed") << ""
                               << "1 из 3"
                               << "Книги";
        QTest::newRow("Enter") << "Return"
                               << "2 из 3"
                               << "книгу";
        QTest::newRow("keypad Enter") << "Enter"
                                      << "2 из 3"
                                      << "книгу";
        QTest::newRow("F3 twice") << "F3, F3"
                                  << "3 из 3"
                                  << "книгой";
        QTest::newRow("F3 wraps") << "F3, F3, F3"
                                  << "1 из 3"
                                  << "Книги";
        QTest::newRow("Shift+Enter wraps") << "Shift+Return"
                                           << "3 из 3"
                                           << "книгой";
        QTest::newRow("Shift+F3 back") << "F3, F3, Shift+F3"
                                       << "2 из 3"
                                       << "книгу";
    }
    void keysStepThroughTheLesson()
    {
        QFETCH(QString, keys);
        QFETCH(QString, status);
        QFETCH(QString, selected);
        openFixture(1);
        find(QStringLiteral("книга"));
        QVERIFY(!bar()->allLessons()->isChecked());
        QVERIFY(bar()->results()->isHidden());
        pressKeys(bar()->field(), keys);
        QCOMPARE(bar()->status()->text(), status);
        QCOMPARE(selectedText(), selected);
        QCOMPARE(MainForm->JvRichEdit1->extraSelections().size(), 3);
        QCOMPARE(bar()->status()->accessibleName(), QStringLiteral("Результат поиска: ") + status);
    }

    void noMatchSaysSo()
    {
        openFixture(1);
        find(QStringLiteral("таблица"));
        QCOMPARE(bar()->status()->text(), QStringLiteral("Не найдено"));
        QVERIFY(MainForm->JvRichEdit1->extraSelections().isEmpty());
        QTest::keyClick(bar()->field(), Qt::Key_F3); // nothing to go to, nothing breaks
        QCOMPARE(selectedText(), QString());
    }

    void escapeLeavesTheLessonAsItWas_data()
    {
        // Esc closes the bar wherever the focus is in the window.
        QTest::addColumn<QString>("focus");
        QTest::newRow("field") << "field";
        QTest::newRow("lesson") << "lesson";
        QTest::newRow("check box") << "check box";
    }
    void escapeLeavesTheLessonAsItWas()
    {
        QFETCH(QString, focus);
        openFixture(1);
        const QString html = MainForm->JvRichEdit1->toHtml();
        find(QStringLiteral("книгу"));
        QTest::keyClick(bar()->field(), Qt::Key_F3);
        QWidget *const focused = focus == "lesson" ? MainForm->JvRichEdit1
                                 : focus == "check box"
                                     ? static_cast<QWidget *>(bar()->allLessons())
                                     : bar()->field();
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY(bar()->isHidden());
        QVERIFY(MainForm->JvRichEdit1->extraSelections().isEmpty());
        QCOMPARE(selectedText(), QString());
        QCOMPARE(MainForm->JvRichEdit1->toHtml(), html);
        QVERIFY(MainForm->JvRichEdit1->hasFocus());
    }

    void theSelectionBecomesTheQuery()
    {
        openFixture(2 + 1); // "Создание рабочей книги"
        QTextCursor cursor(MainForm->JvRichEdit1->document());
        cursor.setPosition(8);
        cursor.setPosition(12, QTextCursor::KeepAnchor);
        MainForm->JvRichEdit1->setTextCursor(cursor);
        QTest::keyClick(MainForm->JvRichEdit1, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(bar()->field()->text(), QStringLiteral("лист"));
        QCOMPARE(bar()->status()->text(), QStringLiteral("1 из 1"));
    }

    void aNewLessonIsSearchedAsItOpens()
    {
        openFixture(0);
        find(QStringLiteral("книга"));
        QCOMPARE(bar()->status()->text(), QStringLiteral("1 из 1"));
        openFixture(1);
        QCOMPARE(bar()->status()->text(), QStringLiteral("1 из 3"));
        QCOMPARE(selectedText(), QStringLiteral("Книги"));
    }

    void screenReadersHearNames()
    {
        QCOMPARE(bar()->field()->accessibleName(), QStringLiteral("Найти"));
        QCOMPARE(bar()->results()->accessibleName(), QStringLiteral("Уроки с совпадениями"));
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(bar()->field());
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Найти"));
    }

    void theContextMenuOffersFindAndPrint()
    {
        openFixture(1);
        TRichEdit *view = MainForm->JvRichEdit1;
        QTimer::singleShot(0, this, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions())
                if (action->text() == QStringLiteral("Найти…"))
                    action->trigger();
            menu->close();
        });
        const QPoint at = view->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        QTRY_VERIFY(bar()->isVisible());
    }

    void printIsOnlyForAnOpenLesson()
    {
        QCOMPARE(MainForm->printAction->shortcut(), QKeySequence(QKeySequence::Print));
        closeLesson();
        QVERIFY(!MainForm->printAction->isEnabled());
        openFixture(0);
        QVERIFY(MainForm->printAction->isEnabled());
        closeLesson();
        QVERIFY(!MainForm->printAction->isEnabled());
    }

    void zoomKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("steps");
        QTest::newRow("Ctrl+=") << "Ctrl+=" << 1;
        QTest::newRow("Ctrl++") << "Ctrl++" << 1;
        QTest::newRow("Ctrl+- twice") << "Ctrl+-, Ctrl+-" << -2;
        QTest::newRow("Ctrl+0 resets") << "Ctrl+=, Ctrl+=, Ctrl+0" << 0;
        QTest::newRow("no smaller than half") << QString("Ctrl+-, ").repeated(7) + "Ctrl+-" << -5;
    }
    void zoomKeys()
    {
        QFETCH(QString, keys);
        QFETCH(int, steps);
        openFixture(0);
        pressKeys(MainForm->JvRichEdit1, keys);
        QCOMPARE(MainForm->JvRichEdit1->zoomSteps(), steps);
        const auto size = [] {
            return MainForm->JvRichEdit1->document()
                ->begin()
                .begin()
                .fragment()
                .charFormat()
                .fontPointSize();
        };
        QCOMPARE(size(), 12 * (1 + steps / 10.0));
        openFixture(1); // and so it stays in the next lesson
        QCOMPARE(size(), 12 * (1 + steps / 10.0));
    }

    // The course as shipped: a lesson from the list opens at a match of the query.
    void theRealCourseOpensAtAMatch()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(ZELTRAVIN_SOURCE_DIR)));
        MainForm->CategoryButtons1Categories0Items0Click(nullptr);
        QVERIFY(lessonRead());
        find(QString());
        bar()->allLessons()->setChecked(true);
        type(bar()->field(), QStringLiteral("листы"));
        QVERIFY(bar()->results()->count() >= 5);
        QTest::keyClick(bar()->field(), Qt::Key_F3);
        QTest::keyClick(bar()->field(), Qt::Key_F3);
        QCOMPARE(bar()->results()->currentRow(), 1);
        QVERIFY(!search::findAll(selectedText(), search::Query(QStringLiteral("лист"))).isEmpty());
        QVERIFY(m_boxes.isEmpty());
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TestFind test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_find.moc"
