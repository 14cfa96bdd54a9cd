#include "AboutUnit.h"
#include "CourseStart.h"
#include "FindBar.h"
#include "MainUnit.h"
#include "MessageBoxes.h"
#include "TestUnit.h"
#include "common/Fixtures.h"
#include "common/Windows.h"
#include "platform/Application.h"
#include "platform/CategoryButtons.h"
#include "platform/Colors.h"
#include "platform/MessageBox.h"
#include "platform/RichEdit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Files = QMap<QString, QByteArray>;

using fixture::CourseFolder;
using fixture::Windows;
using fixture::lessonRead;

// Answers every box with Yes, noting what was asked.
struct Boxes
{
    QList<MessageBoxRequest> asked;
    Boxes()
    {
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            asked << request;
            return int(IDYES);
        });
    }
    ~Boxes() { setMessageBoxHandler({}); }
    QStringList texts() const
    {
        QStringList out;
        for (const MessageBoxRequest &r : asked)
            out << r.text;
        return out;
    }
};

const QByteArray kCourse = "title = \"Основы\"\n"
                           "author = \"И. И. Петрова\"\n"
                           "test = \"test.gift\"\n"
                           "[[lesson]]\ncaption = \"Введение\"\nfile = \"intro.rtf\"\n"
                           "[[lesson]]\ncaption = \"Второй урок\"\nfile = \"2.rtf\"\n";

// The lessons and the test that kCourse names, each a file that can be read.
Files wholeCourse()
{
    return {{"course.toml", kCourse},
            {"intro.rtf", fixture::rtf(QStringLiteral("Текст введения"))},
            {"2.rtf", fixture::rtf(QStringLiteral("Второй"))},
            {"test.gift", "Да? {T}\n"}};
}

// The kinds in turn; every question carries general feedback, every wrong answer its own.
enum Kind
{
    Single,
    Multiple,
    TrueFalse,
    Short,
    Numerical,
    Kinds
};

// A bank of questions of every kind in turn; every seventh is long enough to wrap many times.
QByteArray bank(int count)
{
    QByteArray gift = "// Проверочный банк\n\n";
    for (int i = 0; i < count; ++i) {
        QByteArray text = "Вопрос " + QByteArray::number(i + 1);
        if (i % 7 == 6)
            text += QByteArray(" — длинный вопрос, который занимает несколько строк").repeated(3);
        switch (i % Kinds) {
        case Single:
            gift += text + " {=верный ~неверный#Не тот ответ. ~ещё один неверный, с подписью "
                           "в две строки, а то и в три строки";
            break;
        case Multiple:
            gift += text + " {~%50%первый ~%50%второй ~%-100%лишний#Лишний ответ.";
            break;
        case TrueFalse:
            gift += text + " {T";
            break;
        case Short:
            gift += text + " {=Москва";
            break;
        case Numerical:
            gift += text + " {#3.14:0.01";
            break;
        }
        if (i % Kinds == Single || i % Kinds == Multiple)
            gift += " ~подпись средней длины";
        gift += "\n####Смотрите урок " + QByteArray::number(i + 1) + ".}\n\n";
    }
    return gift;
}

// Answers question i of the bank rightly or wrongly.
void answer(QGroupBox *group, int i, bool right)
{
    const QList<QAbstractButton *> options = group->findChildren<QAbstractButton *>();
    auto *field = group->findChild<QLineEdit *>();
    switch (i % Kinds) {
    case Single:
    case TrueFalse:
        options[right ? 0 : 1]->setChecked(true);
        break;
    case Multiple:
        options[right ? 0 : 2]->setChecked(true);
        options[1]->setChecked(right);
        break;
    case Short:
        field->setText(right ? QStringLiteral(" москва ") : QStringLiteral("Париж"));
        break;
    case Numerical:
        field->setText(right ? QStringLiteral("3,145") : QStringLiteral("3.2"));
        break;
    }
}

QList<QGroupBox *> questionGroups(const TTestForm &form)
{
    return form.Questions->widget()->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly);
}

// The test window on the course folder's test: prepared, shown and active.
bool showTest(TTestForm &form)
{
    form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
    if (!form.Prepare())
        return false;
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

QRect inside(QWidget *widget, QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint()), widget->size());
}

// The groups in three columns, rows one under the other without overlapping, everything of a
// group inside it, one thing under the other.
void verifyLayout(const TTestForm &form)
{
    const QList<QGroupBox *> groups = questionGroups(form);
    QWidget *sheet = form.Questions->widget();
    QRect previousRow;
    for (int i = 0; i < groups.size(); ++i) {
        QGroupBox *group = groups[i];
        const auto *label = group->findChild<QLabel *>();
        QCOMPARE(label->objectName(), QStringLiteral("Label%1").arg(i + 1));
        QCOMPARE(group->width(), 233);
        QCOMPARE(group->x(), 8 + (i % 3) * 248);
        QVERIFY(sheet->rect().contains(group->geometry()));
        if (i % 3 == 0) {
            QVERIFY(group->y() >= previousRow.bottom() + 6);
            previousRow = group->geometry();
        } else {
            QCOMPARE(group->y(), previousRow.y());
            previousRow |= group->geometry();
        }
        int below = label->geometry().bottom();
        QVERIFY(group->rect().adjusted(0, 0, -1, -1).contains(label->geometry()));
        for (QWidget *control : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control == label)
                continue;
            QVERIFY2(control->y() >= below, qPrintable(QString::number(i)));
            QVERIFY(group->rect().adjusted(0, 0, -1, -1).contains(control->geometry()));
            below = control->geometry().bottom();
            if (auto *button = qobject_cast<QAbstractButton *>(control);
                button && button->fontMetrics().horizontalAdvance(button->text()) < 150)
                QCOMPARE(button->height(), 17);
        }
    }
}

// The text a teacher's question or review shows, as a screen reader has it.
QString spoken(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

QLabel *reviewOf(QGroupBox *group)
{
    return group->findChild<QLabel *>(group->objectName() + QStringLiteral("Review"));
}

// Six questions that earn 2,5 points when answered by answerSix.
const QByteArray kSix = "Один? {=a#да ~%50%b#наполовину ~c ####Урок 1}\n\n"
                        "Два? {~%50%бит ~%50%байт ~%-100%герц#Не единица информации}\n\n"
                        "Три? {T}\n\n"
                        "Четыре? {=восемь =%50%8#Это число, а не слово}\n\n"
                        "Пять? {#=5 =%50%6}\n\n"
                        "Шесть? {=a ~b}\n";

void answerSix(const QList<QGroupBox *> &groups)
{
    groups[0]->findChildren<QAbstractButton *>()[1]->setChecked(true); // 0,5
    groups[1]->findChildren<QAbstractButton *>()[0]->setChecked(true); // 0,5
    groups[2]->findChildren<QAbstractButton *>()[0]->setChecked(true); // 1
    groups[3]->findChild<QLineEdit *>()->setText(QStringLiteral("8")); // 0,5
    groups[4]->findChild<QLineEdit *>()->setText(QStringLiteral("7")); // 0
    groups[5]->findChildren<QAbstractButton *>()[1]->setChecked(true); // 0
}

course::TestSettings fiveFourThree(bool showAnswers)
{
    course::TestSettings settings;
    settings.showAnswers = showAnswers;
    settings.marks = {{"5", 85, 1}, {"4", 65, 2}, {"3", 40, 3}};
    return settings;
}
} // namespace

class CourseFormsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Application->Initialize();
        // The windows set their own font; a large default one shows up anything measured
        // before the window's font applies.
        QApplication::setFont(QFont(QApplication::font().family(), 20));
    }

    void testWindowLaysOutAnyNumberOfQuestions_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("readEarly"); // while the question box is up, as the program does
        QTest::newRow("one") << 1 << false << false;
        QTest::newRow("twelve") << 12 << true << false;
        QTest::newRow("three hundred") << 300 << true << false;
        QTest::newRow("three hundred, read early") << 300 << true << true;
    }
    void testWindowLaysOutAnyNumberOfQuestions()
    {
        QFETCH(int, count);
        QFETCH(bool, scrolls);
        QFETCH(bool, readEarly);
        CourseFolder folder({{"test.gift", bank(count)}});
        TTestForm form;
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        if (readEarly)
            form.Preload();
        QVERIFY(form.Prepare());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTRY_COMPARE(questionGroups(form).size(), count);
        QWidget *sheet = form.Questions->widget();
        verifyLayout(form);
        if (QTest::currentTestFailed())
            return;
        for (QGroupBox *group : questionGroups(form))
            QVERIFY(group->findChild<QLabel *>()->text().startsWith(group->objectName().mid(8) +
                                                                    QStringLiteral(". ")));
        // The result line and "Готово" stay in the window, below the questions.
        QCOMPARE(form.Questions->verticalScrollBar()->isVisible(), scrolls);
        QVERIFY(form.rect().contains(form.Button1->geometry()));
        QVERIFY(form.Button1->geometry().top() > form.Questions->geometry().bottom());
        QVERIFY(form.Label10->geometry().top() > form.Questions->geometry().bottom());
        QVERIFY(form.Questions->viewport()->width() >= sheet->width());
    }

    // Tab visits every answer in question order, then "Готово"; the questions scroll along.
    void tabFollowsTheQuestions_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("twelve") << 12;
        QTest::newRow("three hundred") << 300;
    }
    void tabFollowsTheQuestions()
    {
        QFETCH(int, count);
        CourseFolder folder({{"test.gift", bank(count)}});
        TTestForm form;
        QVERIFY(showTest(form));
        QTRY_COMPARE(questionGroups(form).size(), count);

        QList<QWidget *> expected;
        for (QGroupBox *group : questionGroups(form))
            for (QWidget *control : group->findChildren<QWidget *>())
                if (control->focusPolicy() & Qt::TabFocus)
                    expected << control;
        expected << form.Button1;
        expected.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited = {QApplication::focusWidget()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            visited << focused;
            if (focused != form.Button1)
                QVERIFY2(form.Questions->viewport()->rect().intersects(
                             inside(focused, form.Questions->viewport())),
                         qPrintable(QString::number(i)));
        }
        QCOMPARE(visited, expected);
    }

    // After the check: colours, the result line, and what went wrong in words.
    void checkColoursAndExplains()
    {
        const int count = 12;
        CourseFolder folder({{"test.gift", bank(count)}});
        TTestForm form;
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        QVERIFY(form.Prepare());
        form.show();
        QTRY_COMPARE(questionGroups(form).size(), count);
        const QList<QGroupBox *> groups = questionGroups(form);
        int scored = 0, possible = 0;
        for (int i = 0; i < count; ++i) {
            const bool right = i % 2 == 0;
            answer(groups[i], i, right);
            scored += right ? 1 : 0;
            possible += 1;
        }
        Boxes boxes;
        form.Button1Click(form.Button1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Вы уверены?")});
        QCOMPARE(form.Label10->text(),
                 QStringLiteral("Количество баллов: %1 из %2").arg(scored).arg(possible));
        QVERIFY(form.Label10->isVisible() || !form.isVisible());
        QVERIFY(!form.Button1->isEnabled());
        for (int i = 0; i < count; ++i) {
            const bool right = i % 2 == 0;
            QCOMPARE(color(groups[i]), right ? clLime : clRed);
            const QString description =
                QAccessible::queryAccessibleInterface(groups[i])->text(QAccessible::Description);
            const QString general = QStringLiteral("Смотрите урок %1.").arg(i + 1);
            // The general feedback whatever the answer, as Moodle's review gives it, on the
            // window and not only in a tooltip.
            QVERIFY2(description.contains(general), qPrintable(description));
            QVERIFY(groups[i]->toolTip().isEmpty());
            QVERIFY2(description.startsWith(right ? QStringLiteral("Верно: 1 балл из 1")
                                                  : QStringLiteral("Неверно: 0 баллов из 1")),
                     qPrintable(description));
            QLabel *review = reviewOf(groups[i]);
            QVERIFY(review);
            QCOMPARE(spoken(review), description);
            QVERIFY(review->isVisible() || !form.isVisible());
            if (!right && (i % Kinds == Single || i % Kinds == Multiple))
                QVERIFY2(description.contains(i % Kinds == Single
                                                  ? QStringLiteral("Не тот ответ.")
                                                  : QStringLiteral("Лишний ответ.")),
                         qPrintable(description));
        }
    }

    // A long test is checked whole even when it is checked before all of it was laid out.
    void checkRightAwayCountsEveryQuestion()
    {
        const int count = 300;
        CourseFolder folder({{"test.gift", bank(count)}});
        TTestForm form;
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        QVERIFY(form.Prepare());
        QVERIFY(questionGroups(form).size() < count);
        const int possible = count;
        Boxes boxes;
        form.Button1Click(form.Button1);
        QCOMPARE(form.Label10->text(), QStringLiteral("Количество баллов: 0 из %1").arg(possible));
        const QList<QGroupBox *> groups = questionGroups(form);
        QCOMPARE(groups.size(), count);
        QCOMPARE(color(groups.last()), clRed);
    }

    void formatsOfTheQuestionText_data()
    {
        QTest::addColumn<QByteArray>("gift");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("bold");
        QTest::newRow("plain") << QByteArray("Просто <b>так</b> {T}") << "1. Просто <b>так</b>"
                               << false;
        QTest::newRow("html") << QByteArray("[html]Это <b>жирно</b> {T}") << "1. Это жирно" << true;
        QTest::newRow("markdown") << QByteArray("[markdown]Это **жирно** {T}") << "1. Это жирно"
                                  << true;
    }
    void formatsOfTheQuestionText()
    {
        QFETCH(QByteArray, gift);
        QFETCH(QString, spoken);
        QFETCH(bool, bold);
        CourseFolder folder({{"test.gift", gift}});
        TTestForm form;
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        QVERIFY(form.Prepare());
        QGroupBox *group = questionGroups(form).value(0);
        QCOMPARE(QAccessible::queryAccessibleInterface(group)->text(QAccessible::Name), spoken);
        const QImage normal = group->findChild<QLabel *>()->grab().toImage();
        // Bold strokes darken more pixels than the same words in regular weight would.
        int dark = 0;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x)
                dark += qGray(normal.pixel(x, y)) < 100;
        QVERIFY(dark > 0);
        QCOMPARE(group->findChild<QLabel *>()->textFormat() != Qt::PlainText &&
                     group->findChild<QLabel *>()->textFormat() != Qt::AutoText,
                 bold);
    }

    void testThatCannotBeShown_data()
    {
        QTest::addColumn<Files>("files");
        QTest::newRow("missing") << Files{};
        QTest::newRow("no question it can ask")
            << Files{{"test.gift", "Сопоставьте {=a -> 1 =b -> 2 =c -> 3}"}};
        QTest::newRow("a link out of the folder")
            << Files{{"test.gift", "->outside.gift"}, {"../outside.gift", "Да? {T}"}};
    }
    void testThatCannotBeShown()
    {
        QFETCH(Files, files);
        CourseFolder folder(files);
        Windows windows;
        Boxes boxes;
        windows.test.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        windows.main.CategoryButtons1Categories0Items9Click(nullptr);
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("Перейти к выполнению теста?"),
                                             QStringLiteral("Отсутствуют необходимые файлы")}));
        QVERIFY(!windows.test.isVisible());
    }

    void contentsComeFromTheCourse_data()
    {
        QTest::addColumn<QByteArray>("toml");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("with a test")
            << kCourse << QStringList{"Введение", "Второй урок", "Проверочный тест"};
        QTest::newRow("without a test") << QByteArray(kCourse).replace("test = \"test.gift\"\n", "")
                                        << QStringList{"Введение", "Второй урок"};
    }
    void contentsComeFromTheCourse()
    {
        QFETCH(QByteArray, toml);
        QFETCH(QStringList, captions);
        Files files = wholeCourse();
        files.insert(QStringLiteral("course.toml"), toml);
        CourseFolder folder(files);
        Windows windows;
        Boxes boxes;
        UseCourse(QStringLiteral("files"));
        QCOMPARE(boxes.asked.size(), 0);
        TCategoryButtons *contents = windows.main.CategoryButtons1;
        QStringList shown;
        for (int i = 0; i < contents->count(); ++i) {
            shown << contents->item(i).caption;
            QCOMPARE(contents->item(i).imageIndex,
                     contents->item(i).caption == QStringLiteral("Проверочный тест") ? 6 : 3);
        }
        QCOMPARE(shown, captions);
        QCOMPARE(contents->categoryCaption(), QStringLiteral("Основы"));
        QCOMPARE(windows.main.windowTitle(), QStringLiteral("Основы"));
        QCOMPARE(windows.about.Label1->text(),
                 QStringLiteral("Электронное учебное пособие «Основы»"));
        QCOMPARE(windows.about.Label2->text(),
                 QStringLiteral("Разработчик: И.\u00a0И.\u00a0Петрова"));
    }

    // Lessons open by their paths; a missing one, or one leading out, is an error at start-up
    // and gives the notice naming the file when chosen.
    void lessonsOpenOrGiveTheNotice_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("shown");  // empty: the notice
        QTest::addColumn<QString>("notice"); // the notice's reason
        const QByteArray lesson = fixture::rtf(QStringLiteral("Текст введения"));
        QTest::newRow("present") << Files{{"intro.rtf", lesson}} << "Текст введения"
                                 << "";
        QTest::newRow("missing") << Files{{"intro.rtf", {}}} << ""
                                 << "Нет файла урока «intro.rtf»";
        QTest::newRow("link inside")
            << Files{{"real.rtf", lesson}, {"intro.rtf", "->files/real.rtf"}} << "Текст введения"
            << "";
        QTest::newRow("link out") << Files{{"../out.rtf", lesson}, {"intro.rtf", "->out.rtf"}} << ""
                                  << "Файл урока «intro.rtf» ведёт вне папки курса: указывайте "
                                     "файлы, которые лежат в ней самой или в её подпапках";
    }
    void lessonsOpenOrGiveTheNotice()
    {
        QFETCH(Files, files);
        QFETCH(QString, shown);
        QFETCH(QString, notice);
        Files course = wholeCourse();
        course.remove(QStringLiteral("intro.rtf"));
        for (auto it = files.begin(); it != files.end(); ++it)
            if (!it.value().isNull())
                course.insert(it.key(), it.value());
        CourseFolder folder(course);
        Windows windows;
        Boxes boxes;
        UseCourse(QStringLiteral("files"));
        QCOMPARE(boxes.asked.size(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty())
            QVERIFY2(boxes.texts()[0].contains(QStringLiteral("files/course.toml:6: ") + notice),
                     qPrintable(boxes.texts()[0]));
        windows.main.CategoryButtons1->click(0);
        QVERIFY(lessonRead());
        QCOMPARE(boxes.texts().mid(1),
                 notice.isEmpty()
                     ? QStringList()
                     : QStringList{QStringLiteral("Отсутствуют необходимые файлы\n\n") + notice});
        QCOMPARE(windows.main.JvRichEdit1->toPlainText().trimmed(), shown);
    }

    // A course file that cannot be used: one box naming file, line and problem, and the
    // built-in course as it always was.
    void brokenCourseFileKeepsTheBuiltInCourse_data()
    {
        QTest::addColumn<QByteArray>("toml");
        QTest::addColumn<QString>("named");
        QTest::newRow("bad TOML") << QByteArray("title = \"Т\"\nauthor = \n")
                                  << "files/course.toml:2: Ошибка записи TOML";
        QTest::newRow("no title") << QByteArray("[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n")
                                  << "files/course.toml:1: Не задан ключ «title»";
        QTest::newRow("lesson outside")
            << QByteArray("title = \"Т\"\n[[lesson]]\ncaption = \"У\"\nfile = \"../a.rtf\"\n")
            << "files/course.toml:4: Файл «../a.rtf» лежит вне папки files";
    }
    void brokenCourseFileKeepsTheBuiltInCourse()
    {
        QFETCH(QByteArray, toml);
        QFETCH(QString, named);
        Files files{{"course.toml", toml}};
        for (const char *lesson : {"0vvedeniye", "1", "2", "3", "4", "5", "6", "7", "8"})
            files.insert(QString::fromLatin1(lesson) + QStringLiteral(".rtf"), "Урок");
        CourseFolder folder(files);
        Windows windows;
        Boxes boxes;
        UseCourse(QStringLiteral("files"));
        QCOMPARE(boxes.asked.size(), 1);
        QVERIFY2(boxes.asked[0].text.contains(QStringLiteral("Открыт встроенный курс.")),
                 qPrintable(boxes.asked[0].text));
        QCOMPARE(boxes.asked[0].caption, QStringLiteral("Ошибка в описании курса"));
        QCOMPARE(boxes.asked[0].style, unsigned(MB_ICONERROR));
        QVERIFY2(boxes.asked[0].text.contains(named), qPrintable(boxes.asked[0].text));
        QCOMPARE(windows.main.windowTitle(), QStringLiteral("Зелтравин"));
        QCOMPARE(windows.main.CategoryButtons1->count(), 10);
        QCOMPARE(windows.main.CategoryButtons1->categoryCaption(), QStringLiteral("Содержание"));
        QCOMPARE(windows.about.Label2->text(), QStringLiteral("Разработчик: Ормелд"));
        QVERIFY(windows.test.Prepare());
        QVERIFY(!windows.test.Questions);
    }

    // After the check each question says in its group what it earned and why.
    void reviewOfATeachersTest_data()
    {
        QTest::addColumn<bool>("show");
        QTest::newRow("right answers shown") << true;
        QTest::newRow("right answers hidden") << false;
    }
    void reviewOfATeachersTest()
    {
        QFETCH(bool, show);
        CourseFolder folder({{"test.gift", kSix}});
        TTestForm form;
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"),
                     fiveFourThree(show));
        QVERIFY(form.Prepare());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<QGroupBox *> groups = questionGroups(form);
        answerSix(groups);
        Boxes boxes;
        form.Button1Click(form.Button1);
        QCOMPARE(form.Label10->text(), QStringLiteral("Количество баллов: 2,5 из 6. Оценка: 3"));
        QVERIFY(form.outcome().has_value());
        QCOMPARE(form.outcome()->mark, QStringLiteral("3"));
        QCOMPARE(form.outcome()->questions[0].earned, 0.5);
        // The result takes focus with no caret in it.
        QVERIFY(!(form.Label10->textInteractionFlags() & Qt::TextSelectableByKeyboard));
        QVERIFY(form.Label10->focusPolicy() & Qt::TabFocus);

        const QString right = show ? QStringLiteral("\n") : QString();
        const QStringList reviews = {
            "Частично верно: 0,5 балла из 1\nнаполовину\nУрок 1" + right +
                (show ? "Правильный ответ: a" : ""),
            "Частично верно: 0,5 балла из 1" + right + (show ? "Правильные ответы: бит; байт" : ""),
            "Верно: 1 балл из 1" + right + (show ? "Правильный ответ: Верно" : ""),
            "Частично верно: 0,5 балла из 1\nЭто число, а не слово" + right +
                (show ? "Правильный ответ: восемь" : ""),
            "Неверно: 0 баллов из 1" + right + (show ? "Правильный ответ: 5" : ""),
            "Неверно: 0 баллов из 1" + right + (show ? "Правильный ответ: a" : "")};
        const TColor colours[] = {clWebOrange, clWebOrange, clLime, clWebOrange, clRed, clRed};
        for (int i = 0; i < 6; ++i) {
            QLabel *review = reviewOf(groups[i]);
            QVERIFY(review && review->isVisible());
            QCOMPARE(spoken(review), reviews[i]);
            QCOMPARE(color(groups[i]), colours[i]);
            QVERIFY(spoken(groups[i]).endsWith(reviews[i].section(u'\n', 0, 0)));
        }
        // At the option: what was chosen, and with the right answers shown, what was right.
        const QList<QAbstractButton *> first = groups[0]->findChildren<QAbstractButton *>();
        QCOMPARE(first[0]->accessibleDescription(),
                 show ? QStringLiteral("правильный ответ") : QString());
        QCOMPARE(first[1]->accessibleDescription(), QStringLiteral("засчитан"));
        QCOMPARE(first[2]->accessibleDescription(), QString());
        QCOMPARE(groups[5]->findChildren<QAbstractButton *>()[1]->accessibleDescription(),
                 QStringLiteral("не засчитан"));
        // The groups grew and the rows moved down to make room.
        verifyLayout(form);

        // Tab reaches each review after its question's answers.
        reviewOf(groups[0])->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), groups[1]->findChildren<QAbstractButton *>()[0]);
        groups[5]->findChildren<QAbstractButton *>()[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), reviewOf(groups[5]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.Retry);
    }

    // Back from «Пройти ещё раз» with Shift+Tab, the last review scrolls into view.
    void tabIntoTheQuestionsScrollsAlong()
    {
        CourseFolder folder({{"test.gift", bank(12)}});
        TTestForm form;
        QVERIFY(showTest(form));
        Boxes boxes;
        form.Button1Click(form.Button1);
        QLabel *last = reviewOf(questionGroups(form).constLast());
        form.Questions->verticalScrollBar()->setValue(0);
        QVERIFY(!form.Questions->viewport()->rect().intersects(
            inside(last, form.Questions->viewport())));
        form.Retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.Retry, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), last);
        QVERIFY(
            form.Questions->viewport()->rect().contains(inside(last, form.Questions->viewport())));
    }

    // A result with a long mark keeps clear of «Пройти ещё раз»: the mark goes under it.
    void longResultKeepsClearOfTheButton()
    {
        CourseFolder folder({{"test.gift", kSix}});
        TTestForm form;
        course::TestSettings settings;
        settings.marks = {{"удовлетворительно, можно и лучше", 40, 1}};
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"), settings);
        QVERIFY(form.Prepare());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        answerSix(questionGroups(form));
        Boxes boxes;
        form.Button1Click(form.Button1);
        QCOMPARE(form.Label10->text(),
                 QStringLiteral("Количество баллов: 2,5 из 6\nОценка: удовлетворительно, можно и "
                                "лучше"));
        QVERIFY(form.Label10->geometry().right() < form.Retry->x());
        QVERIFY(form.rect().contains(form.Label10->geometry()));
        QVERIFY(form.rect().contains(form.Retry->geometry()));
        QCOMPARE(form.Label10->pos(), QPoint(8, 334));
    }

    // The settings come from course.toml.
    void settingsComeFromTheCourseFile()
    {
        Files files = wholeCourse();
        files["course.toml"] = kCourse + "[marks]\n5 = 85\n4 = 65\n3 = 40\n";
        files["test.gift"] = kSix;
        CourseFolder folder(files);
        Windows windows;
        UseCourse(QStringLiteral("files"));
        QVERIFY(windows.test.Prepare());
        answerSix(questionGroups(windows.test));
        Boxes boxes;
        windows.test.Button1Click(windows.test.Button1);
        QCOMPARE(windows.test.Label10->text(),
                 QStringLiteral("Количество баллов: 2,5 из 6. Оценка: 3"));
    }

    // «Пройти ещё раз»: answers, colours and review gone, a new draw in a new order.
    void anotherAttempt()
    {
        CourseFolder folder({{"test.gift", kSix}});
        TTestForm form;
        course::TestSettings settings;
        settings.shuffleAnswers = true;
        settings.questions = 4;
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"), settings);
        form.setRandomSeed(3);
        QVERIFY(form.Prepare());
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QStringList all = {"Один?", "Два?", "Три?", "Четыре?", "Пять?", "Шесть?"};
        QSet<QString> asked;
        QSet<QString> orders;
        for (int attempt = 0; attempt < 12; ++attempt) {
            const QList<QGroupBox *> groups = questionGroups(form);
            QCOMPARE(groups.size(), 4);
            QCOMPARE(form.askedQuestions().size(), size_t(4));
            for (int i = 0; i < 4; ++i) {
                const course::Question &q = form.askedQuestions()[size_t(i)];
                QVERIFY(all.contains(q.text));
                asked.insert(q.text);
                QCOMPARE(color(groups[i]), clWhite);
                QVERIFY(!reviewOf(groups[i]));
                QString order;
                for (QAbstractButton *option : groups[i]->findChildren<QAbstractButton *>()) {
                    QVERIFY(!option->isChecked());
                    order += option->text() + u' ';
                }
                orders.insert(q.text + order);
                if (auto *field = groups[i]->findChild<QLineEdit *>())
                    QVERIFY(field->text().isEmpty());
                groups[i]->findChildren<QWidget *>().constLast()->setFocus();
                if (auto *field = groups[i]->findChild<QLineEdit *>())
                    field->setText(QStringLiteral("8"));
                else
                    groups[i]->findChildren<QAbstractButton *>().constFirst()->setChecked(true);
            }
            QVERIFY(form.Label10->isHidden());
            QVERIFY(form.Button1->isVisible() && form.Button1->isEnabled());
            QVERIFY(form.Retry->isHidden());
            QVERIFY(!form.outcome());

            Boxes boxes;
            form.Button1Click(form.Button1);
            QVERIFY(form.outcome());
            QVERIFY(form.Retry->isVisible());
            QVERIFY(form.Button1->isHidden());
            QVERIFY(reviewOf(questionGroups(form)[0]));
            QTest::keyClick(form.Retry, Qt::Key_Space);
            // The learner starts again at the first question.
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && questionGroups(form)[0]->isAncestorOf(focused));
        }
        // Every question came up, each option of them in more than one order.
        QCOMPARE(asked.size(), 6);
        QVERIFY(orders.size() > 6);
    }

    // Radio buttons: one Tab stop a question, on the chosen one; the arrows choose. Check boxes:
    // a stop each.
    void radioButtonsTakeOneTabStop()
    {
        CourseFolder folder(
            {{"test.gift", "Один? {=a ~b ~c}\n\nДва? {~%50%a ~%50%b ~c}\n\nТри? {=a ~b}\n"}});
        TTestForm form;
        QVERIFY(showTest(form));
        const QList<QGroupBox *> groups = questionGroups(form);
        const QList<QAbstractButton *> one = groups[0]->findChildren<QAbstractButton *>();
        const QList<QAbstractButton *> two = groups[1]->findChildren<QAbstractButton *>();
        const QList<QAbstractButton *> three = groups[2]->findChildren<QAbstractButton *>();
        const auto tab = [](Qt::Key key = Qt::Key_Tab) {
            QTest::keyClick(QApplication::focusWidget(), key);
            return QApplication::focusWidget();
        };
        one[0]->setFocus(Qt::TabFocusReason);
        QCOMPARE(tab(), two[0]);
        QCOMPARE(tab(), two[1]);
        QCOMPARE(tab(), two[2]);
        QCOMPARE(tab(), three[0]);
        QCOMPARE(tab(), form.Button1);
        QVERIFY(!one[0]->isChecked());

        one[0]->setFocus(Qt::TabFocusReason);
        QCOMPARE(tab(Qt::Key_Down), one[1]);
        QVERIFY(one[1]->isChecked());
        QCOMPARE(tab(Qt::Key_Down), one[2]);
        QVERIFY(one[2]->isChecked() && !one[1]->isChecked());
        QCOMPARE(tab(Qt::Key_Up), one[1]);
        QVERIFY(one[1]->isChecked());
        QCOMPARE(tab(), two[0]);
        // Back into the question, on the chosen option.
        QCOMPARE(tab(Qt::Key_Backtab), one[1]);
        QVERIFY(!three[0]->isChecked() && !three[1]->isChecked());
    }

    // Moodle's question text: <p> around it, real emphasis, pictures from the course only.
    void questionTextAsMoodleWritesIt()
    {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QByteArray outside = QDir::tempPath().toUtf8() + "/zeltravin-outside.png";
        picture.save(QString::fromUtf8(outside));
        CourseFolder folder(
            {{"pictures/here.png", png},
             {"../outside.png", png},
             {"test.gift",
              "[html]<p dir=\"ltr\">Что на <b>рисунке</b>?</p>"
              "<p><img src=\"@@PLUGINFILE@@/here.png\" alt=\"Круг\"></p> {T}\n\n"
              "[html]<p>Нет</p><img src=\"@@PLUGINFILE@@/gone.png\" alt=\"Квадрат\"> {T}\n\n"
              "[html]<p>Путь</p><img src=\"" +
                  outside +
                  "\" alt=\"Снаружи\"> {T}\n\n"
                  "[html]<p>Выше</p><img src=\"../outside.png\"> {T}\n\n"
                  "[markdown]Текст ![Звезда](@@PLUGINFILE@@/star.png) *курсив* {T}\n"}});
        TTestForm form;
        form.setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        QVERIFY(form.Prepare());
        const QList<QGroupBox *> groups = questionGroups(form);
        const auto label = [&groups](int i) { return groups[i]->findChild<QLabel *>(); };
        // The number on the line of the text, the picture after it.
        QVERIFY2(spoken(label(0)).startsWith(QStringLiteral("1. Что на рисунке?\n\uFFFC")),
                 qPrintable(spoken(label(0))));
        QVERIFY2(spoken(label(1)).contains(QStringLiteral("[Квадрат]")),
                 qPrintable(spoken(label(1))));
        QVERIFY(spoken(label(2)).contains(QStringLiteral("[Снаружи]")));
        QVERIFY(!spoken(label(2)).contains(QChar(0xFFFC)));
        QVERIFY(spoken(label(3)).contains(QStringLiteral("[outside.png]")) ||
                spoken(label(3)).contains(QStringLiteral("[рисунок]")));
        QVERIFY(!spoken(label(3)).contains(QChar(0xFFFC)));
        QVERIFY2(spoken(label(4)).startsWith(QStringLiteral("5. Текст [Звезда] курсив")),
                 qPrintable(spoken(label(4))));
        // The picture found takes its room in the label.
        QVERIFY(label(0)->height() >= 20 + label(1)->fontMetrics().height());
        // Bold is the face's own bold: wider strokes, not letters set apart.
        const QFont bold = [&] {
            QFont f = label(0)->font();
            f.setBold(true);
            return f;
        }();
        QVERIFY(QFontInfo(bold).bold());
        QCOMPARE(QFontInfo(bold).styleName(), QStringLiteral("Bold"));
        QFile::remove(QString::fromUtf8(outside));
    }

    // Nor are the built-in course's lessons there: the window says so and lists nothing.
    void brokenCourseFileWithoutTheBuiltInLessonsOpensNothing()
    {
        CourseFolder folder({{"course.toml", "title = \"Т\"\nauthor = \"П\n"}, {"a.rtf", "x"}});
        Windows windows;
        Boxes boxes;
        UseCourse(QStringLiteral("files"));
        QCOMPARE(boxes.asked.size(), 1);
        const QString problem = QStringLiteral("files/course.toml:2: Ошибка записи TOML в столбце "
                                               "12: строка не закрыта: нет закрывающей кавычки до "
                                               "конца строки");
        QVERIFY2(boxes.asked[0].text.contains(problem + QStringLiteral("\n\nКурс не открыт.")),
                 qPrintable(boxes.asked[0].text));
        QCOMPARE(windows.main.CategoryButtons1->count(), 0);
        QCOMPARE(windows.main.CategoryButtons1->categoryCaption(),
                 QStringLiteral("Курс не открыт"));
        QVERIFY(windows.main.JvRichEdit1->toPlainText().contains(problem));
    }

    // Find in every lesson reads the teacher's lessons under their captions.
    void findSearchesTheTeachersLessons()
    {
        Files files = wholeCourse();
        files.insert(QStringLiteral("intro.rtf"), fixture::rtf(QStringLiteral("Абзац и строка.")));
        files.insert(QStringLiteral("2.rtf"), fixture::rtf(QStringLiteral("Новый абзац.")));
        CourseFolder folder(files);
        Windows windows;
        UseCourse(QStringLiteral("files"));
        windows.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.main));
        windows.main.findAction->trigger();
        FindBar *bar = windows.main.findBar;
        bar->allLessons()->setChecked(true);
        bar->field()->setText(QStringLiteral("абзац"));
        QTRY_COMPARE(bar->results()->count(), 2);
        QVERIFY(bar->results()->item(0)->text().contains(QStringLiteral("Введение")));
        QVERIFY(bar->results()->item(1)->text().contains(QStringLiteral("Второй урок")));
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    CourseFormsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_courseforms.moc"
