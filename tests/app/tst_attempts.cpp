#include "AboutUnit.h"
#include "CourseStart.h"
#include "LearnerBox.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "common/Fixtures.h"
#include "common/Windows.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "results/Attempt.h"
#include "results/Delivery.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {
using fixture::CourseFolder;
using fixture::Windows;

// Answers every message box with Yes and the name box with a learner, noting what was asked.
struct Boxes
{
    QStringList texts;
    int learnerAsked = 0;
    Boxes()
    {
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            texts << request.text;
            return int(IDYES);
        });
        setLearnerBoxHandler([this](QWidget *) {
            ++learnerAsked;
            return Learner{QStringLiteral("Иванов Иван"), QStringLiteral("8В")};
        });
    }
    ~Boxes()
    {
        setMessageBoxHandler({});
        setLearnerBoxHandler({});
    }
};

QByteArray courseWith(const QByteArray &results)
{
    return "title = \"Основы\"\ntest = \"test.gift\"\n" + results +
           "[[lesson]]\ncaption = \"Введение\"\nfile = \"intro.rtf\"\n";
}

const QByteArray kTest = "::Столица:: Столица России? {=Москва}\n\n"
                         "Выберите верное {=верно ~неверно}\n";

const QByteArray kLesson = fixture::rtf(QStringLiteral("Урок"));

QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Opens the test from the contents as the learner does, answers the first question, checks
// the answers and closes the window once its result shows.
void takeTheTest(Windows &windows, QString *title)
{
    QTimer::singleShot(0, &windows.test, [&windows, title] {
        TTestForm &form = windows.test;
        *title = form.windowTitle();
        form.Questions->widget()->findChild<QLineEdit *>()->setText(QStringLiteral("москва"));
        form.Button1->click();
        form.close();
    });
    windows.main.CategoryButtons1Categories0Items9Click(nullptr);
}
} // namespace

class AttemptsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Application->Initialize();
    }
    void init() { QDir(results::keepingFolder()).removeRecursively(); }
    void cleanupTestCase() { QDir(results::keepingFolder()).removeRecursively(); }

    // Typed keys, then Enter or Esc: what the box gives back, if anything.
    void nameBoxByKeyboard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("learner"); // as given back: name, then class
        QTest::newRow("name and class") << "  Иванов   Иван "
                                        << "8В" << int(Qt::Key_Return) << true << "Иванов Иван|8В";
        QTest::newRow("name alone") << "Петрова Анна"
                                    << "" << int(Qt::Key_Enter) << true << "Петрова Анна|";
        QTest::newRow("no name") << ""
                                 << "8В" << int(Qt::Key_Return) << false << "";
        QTest::newRow("spaces for a name") << "   "
                                           << "" << int(Qt::Key_Return) << false << "";
        QTest::newRow("back to the contents") << "Иванов"
                                              << "" << int(Qt::Key_Escape) << false << "";
        QTest::newRow("a name too long") << QString(150, u'я') << "" << int(Qt::Key_Return) << true
                                         << QString(TLearnerBox::kNameLength, u'я') + u'|';
    }
    void nameBoxByKeyboard()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(int, key);
        QFETCH(bool, accepted);
        QFETCH(QString, learner);
        TLearnerBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.activateWindow();
        QTRY_VERIFY(box.NameEdit->hasFocus());
        fixture::type(QApplication::focusWidget(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(box.GroupEdit->hasFocus());
        fixture::type(QApplication::focusWidget(), group);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(box.result() == QDialog::Accepted, accepted);
        QCOMPARE(box.isVisible(), !accepted && key != Qt::Key_Escape);
        if (accepted)
            QCOMPARE(box.learner().name + u'|' + box.learner().group, learner);
    }

    // What a screen reader says of the fields and the buttons.
    void nameBoxForScreenReaders()
    {
        TLearnerBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto name = [](QObject *o) {
            return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
        };
        QCOMPARE(name(box.NameEdit), QStringLiteral("Фамилия и имя"));
        QCOMPARE(name(box.GroupEdit), QStringLiteral("Класс"));
        QCOMPARE(name(box.OkButton), QStringLiteral("Начать тест"));
        QVERIFY(QAccessible::queryAccessibleInterface(box.OkButton)->state().disabled);
        fixture::type(box.NameEdit, QStringLiteral("И"));
        QVERIFY(!QAccessible::queryAccessibleInterface(box.OkButton)->state().disabled);
    }

    // Pasted text: control characters are no name, and go from a name that has letters.
    void nameBoxTakesNoControlCharacters()
    {
        TLearnerBox box;
        box.NameEdit->setText(QStringLiteral("\x01\t\x1b"));
        QVERIFY(!box.OkButton->isEnabled());
        box.NameEdit->setText(QStringLiteral("Иванов\x1b[2J Иван"));
        QVERIFY(box.OkButton->isEnabled());
        QCOMPARE(box.learner().name, QStringLiteral("Иванов[2J Иван"));
    }

    void attemptReachesTheResultsFolder()
    {
        CourseFolder folder(
            {{"course.toml", courseWith("results = \"journal/8в\"\n")}, {"test.gift", kTest}, {"intro.rtf", kLesson}});
        Windows windows;
        Boxes boxes;
        UseCourse(QStringLiteral("files"));
        QString title;
        takeTheTest(windows, &title);
        QCOMPARE(boxes.learnerAsked, 1);
        QCOMPARE(title, QStringLiteral("Проверочный тест — Иванов Иван, 8В"));
        QTRY_COMPARE(files(QStringLiteral("journal/8в")).size(), 1);
        QFile file(QStringLiteral("journal/8в/") + files(QStringLiteral("journal/8в"))[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<results::Attempt> attempt = results::fromJson(file.readAll());
        QVERIFY(attempt);
        QCOMPARE(attempt->course, QStringLiteral("Основы"));
        QCOMPARE(attempt->learner, QStringLiteral("Иванов Иван"));
        QCOMPARE(attempt->group, QStringLiteral("8В"));
        QCOMPARE(attempt->points, 1.0);
        QCOMPARE(attempt->possible, 2.0);
        QVERIFY(attempt->started <= attempt->finished);
        QCOMPARE(attempt->questions.size(), size_t(2));
        QCOMPARE(attempt->questions[0].title, QStringLiteral("Столица"));
        QCOMPARE(attempt->questions[0].answers, QStringList{QStringLiteral("москва")});
        QCOMPARE(attempt->questions[0].points, 1.0);
        // Without a title, the question is known by its text; no option chosen, no answer.
        QCOMPARE(attempt->questions[1].title, QStringLiteral("Выберите верное"));
        QCOMPARE(attempt->questions[1].answers, QStringList());
        QCOMPARE(attempt->questions[1].points, 0.0);
        QCOMPARE(boxes.texts, QStringList({QStringLiteral("Перейти к выполнению теста?"),
                                           QStringLiteral("Вы уверены?")}));

        // Checked once, the test is not asked for a name again.
        takeTheTest(windows, &title);
        QCOMPARE(boxes.learnerAsked, 1);
    }

    // Each attempt, another one included, goes to the folder with Moodle's shares and the mark.
    void anotherAttemptIsRecordedToo()
    {
        CourseFolder folder(
            {{"course.toml", courseWith("results = \"journal\"\n") + "[marks]\n5 = 90\n3 = 50\n"},
             {"test.gift", "::Доли:: Что? {~%50%a ~%50%b ~%-100%c}\n\nДа? {T}\n"},
             {"intro.rtf", kLesson}});
        Windows windows;
        Boxes boxes;
        UseCourse(QStringLiteral("files"));
        QTimer::singleShot(0, &windows.test, [&windows] {
            TTestForm &form = windows.test;
            const auto options = [&form](int question) {
                return form.Questions->widget()
                    ->findChild<QGroupBox *>(QStringLiteral("GroupBox%1").arg(question))
                    ->findChildren<QAbstractButton *>();
            };
            options(1)[0]->setChecked(true);
            options(2)[0]->setChecked(true);
            form.Button1->click();
            form.Retry->click();
            options(1)[2]->setChecked(true);
            form.Button1->click();
            form.close();
        });
        windows.main.CategoryButtons1Categories0Items9Click(nullptr);
        QCOMPARE(boxes.learnerAsked, 1);
        QTRY_COMPARE(files(QStringLiteral("journal")).size(), 2);
        QList<results::Attempt> attempts;
        for (const QString &name : files(QStringLiteral("journal"))) {
            QFile file(QStringLiteral("journal/") + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            attempts << *results::fromJson(file.readAll());
        }
        std::sort(attempts.begin(), attempts.end(),
                  [](const results::Attempt &a, const results::Attempt &b) {
                      return a.points > b.points;
                  });
        QCOMPARE(attempts[0].points, 1.5);
        QCOMPARE(attempts[0].possible, 2.0);
        QCOMPARE(attempts[0].mark, QStringLiteral("3"));
        QCOMPARE(attempts[0].questions[0].points, 0.5);
        QCOMPARE(attempts[0].questions[0].possible, 1.0);
        QCOMPARE(attempts[0].questions[0].answers, QStringList{QStringLiteral("a")});
        QCOMPARE(attempts[1].points, 0.0);
        QCOMPARE(attempts[1].mark, QStringLiteral("2"));
        QCOMPARE(attempts[1].questions[0].answers, QStringList{QStringLiteral("c")});
    }

    void backFromTheNameBoxOpensNoTest()
    {
        CourseFolder folder(
            {{"course.toml", courseWith("results = \"journal\"\n")}, {"test.gift", kTest}, {"intro.rtf", kLesson}});
        Windows windows;
        Boxes boxes;
        setLearnerBoxHandler([](QWidget *) { return std::nullopt; });
        UseCourse(QStringLiteral("files"));
        bool shown = false;
        QTimer::singleShot(0, &windows.test, [&] {
            shown = windows.test.isVisible();
            windows.test.close();
        });
        windows.main.CategoryButtons1Categories0Items9Click(nullptr);
        QVERIFY(!shown);
        QApplication::processEvents();
    }

    // An attempt made while the folder cannot be written waits here and goes at the next start.
    void attemptKeptUntilTheFolderIsBack()
    {
        CourseFolder folder(
            {{"course.toml", courseWith("results = \"share/8в\"\n")}, {"test.gift", kTest}, {"intro.rtf", kLesson}});
        fixture::writeFile(QStringLiteral("share"), "the share is away");
        {
            Windows windows;
            Boxes boxes;
            UseCourse(QStringLiteral("files"));
            QString title;
            takeTheTest(windows, &title);
            QTRY_COMPARE(boxes.texts.size(), 3);
            QCOMPARE(boxes.texts[2],
                     QStringLiteral("Результат сохранён на этом компьютере и будет передан "
                                    "учителю, когда папка станет доступна"));
            QVERIFY(
                windows.test.Label10->text().startsWith(QStringLiteral("Количество баллов: 1")));
            QCOMPARE(files(results::keepingFolder()).size(), 1);
        }
        QFile::remove(QStringLiteral("share"));
        Windows windows;
        UseCourse(QStringLiteral("files"));
        QTRY_COMPARE(files(QStringLiteral("share/8в")).size(), 1);
        QTRY_COMPARE(files(results::keepingFolder()).size(), 0);
    }

    void noResultsNoNameBox_data()
    {
        QTest::addColumn<QByteArray>("toml"); // empty: the built-in course
        QTest::newRow("teacher's course") << courseWith({});
        QTest::newRow("built-in course") << QByteArray();
    }
    void noResultsNoNameBox()
    {
        QFETCH(QByteArray, toml);
        CourseFolder folder(toml.isEmpty() ? QMap<QString, QByteArray>{}
                                           : QMap<QString, QByteArray>{{"course.toml", toml},
                                                                       {"test.gift", kTest}, {"intro.rtf", kLesson}});
        Windows windows;
        Boxes boxes;
        UseCourse(QStringLiteral("files"));
        QTimer::singleShot(0, &windows.test, [&] {
            windows.test.Button1->click();
            windows.test.close();
        });
        windows.main.CategoryButtons1Categories0Items9Click(nullptr);
        QCOMPARE(boxes.learnerAsked, 0);
        QCOMPARE(windows.test.windowTitle(), QStringLiteral("Проверочный тест"));
        QTest::qWait(50);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("files")});
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    AttemptsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attempts.moc"
