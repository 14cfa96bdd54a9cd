#include "MainUnit.h"
#include "TestUnit.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/Tag.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {
const QString kCheckQuestion = QStringLiteral("Вы уверены?");
const QString kStartQuestion = QStringLiteral("Перейти к выполнению теста?");

QList<QGroupBox *> groupsOf(const TTestForm &form)
{
    QList<QGroupBox *> groups;
    for (QObject *child : form.children())
        if (auto *group = qobject_cast<QGroupBox *>(child))
            groups << group;
    return groups;
}

QList<QAbstractButton *> optionsOf(const QGroupBox *group)
{
    QList<QAbstractButton *> options;
    for (QObject *child : group->children())
        if (auto *option = qobject_cast<QAbstractButton *>(child))
            options << option;
    return options;
}

QAbstractButton *option(const TTestForm &form, const QString &name)
{
    auto *found = form.findChild<QAbstractButton *>(name);
    if (!found)
        qFatal("no option %s", qPrintable(name));
    return found;
}

QStringList checkedOptions(const TTestForm &form)
{
    QStringList names;
    for (QAbstractButton *o : form.findChildren<QAbstractButton *>())
        if (o->isChecked())
            names << o->objectName();
    return names;
}

// One letter per group: W white, G green, R red; '!' when a child of the group does not
// show the group's colour.
QString verdicts(const TTestForm &form)
{
    QString letters;
    for (QGroupBox *group : groupsOf(form)) {
        const TColor c = color(group);
        letters += c == clLime ? u'G' : c == clRed ? u'R' : c == clWhite ? u'W' : u'?';
        for (QObject *child : group->children())
            if (auto *w = qobject_cast<QWidget *>(child); !parentColor(w) || color(w) != c)
                letters += u'!';
    }
    return letters;
}

// One letter per group from what a screen reader is told: G "верно", P "частично верно",
// R "неверно", each followed by the points, '-' no verdict yet; '!' when the group's name no
// longer starts with its question.
QString spokenVerdicts(const TTestForm &form)
{
    static const QRegularExpression told(
        QStringLiteral("^(верно|частично верно|неверно), \\d+ балл(|а|ов) из [12]$"));
    QString letters;
    for (QGroupBox *group : groupsOf(form)) {
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(group);
        const QString name = spoken->text(QAccessible::Name);
        const QString description = spoken->text(QAccessible::Description);
        const QString question = qobject_cast<QLabel *>(group->children().value(0))->text();
        const QRegularExpressionMatch verdict = told.match(description);
        if (description.isEmpty())
            letters += name == question ? u'-' : u'?';
        else if (!verdict.hasMatch() || !name.endsWith(QStringLiteral(" — ") + description))
            letters += u'?';
        else
            letters += verdict.captured(1) == QStringLiteral("верно")            ? u'G'
                       : verdict.captured(1) == QStringLiteral("частично верно") ? u'P'
                                                                                 : u'R';
        if (!name.startsWith(question))
            letters += u'!';
    }
    return letters;
}

// The dark pixels where a group's verdict mark goes, in the band left of its options and
// halfway down them, one character per pixel.
QString cornerMark(QGroupBox *group)
{
    QRect span;
    for (QAbstractButton *o : optionsOf(group))
        span |= o->geometry();
    const QImage image = group->grab().toImage();
    QString mask;
    for (int y = span.center().y() - 8; y < span.center().y() + 8; ++y)
        for (int x = 3; x < 19; ++x)
            mask += qGray(image.pixel(x, y)) < 96 ? u'#' : u'.';
    return mask;
}

// The places of a group's black pixels (text, the mark), in device pixels.
QList<QPoint> inkOf(QGroupBox *group)
{
    const QImage image = group->grab().toImage();
    QList<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb p = image.pixel(x, y); std::max({qRed(p), qGreen(p), qBlue(p)}) < 80)
                ink << QPoint(x, y);
    return ink;
}

// Answers every message box, recording what was asked.
struct Answers
{
    QList<MessageBoxRequest> asked;
    int startTest = IDYES;
    int checkAnswers = IDYES;

    Answers()
    {
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            asked << request;
            if (request.text == kStartQuestion)
                return startTest;
            if (request.text == kCheckQuestion)
                return checkAnswers;
            return int(IDOK);
        });
    }
    ~Answers() { setMessageBoxHandler({}); }
};

class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

const QStringList kAllCorrect = {"RadioButton4",  "RadioButton6",  "RadioButton9", "RadioButton13",
                                 "RadioButton19", "RadioButton22", "CheckBox1",    "CheckBox3",
                                 "RadioButton25", "CheckBox5",     "CheckBox6"};
} // namespace

class TestFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void childOrderIsTheCheckingOrder();
    void bankInvariants();
    void scoring_data();
    void scoring();
    void checkCountsAfresh();
    void radioButtonsExclusiveWithinTheirGroupOnly();
    void verdictColourFillsTheGroup();
    void verdictMarkNeedsNoColourVision();
    void verdictIsAnnounced();
    void verdictsSayThePoints_data();
    void verdictsSayThePoints();
    void verdictMarkTouchesNoText();
    void resultIsFocusedAndReachable();
    void questionLinesAtTheFontsNormalSpacing();
    void resultLabelSizesToItsLine();
    void anythingButYesChangesNothing_data();
    void anythingButYesChangesNothing();
    void answersChangedAfterTheCheckChangeNothing();
    void closingAndReopeningKeepsEverything();
    void closeRightAfterTheBoxHidesTheWindow();
    void keyboardReachesAndTogglesEveryOption();
    void noToTheTestQuestionNeverShowsTheTest_data();
    void noToTheTestQuestionNeverShowsTheTest();
    void testRunsFromTheMainWindow();
};

void TestFormTest::childOrderIsTheCheckingOrder()
{
    TTestForm form;
    QStringList top;
    for (QObject *child : form.children())
        top << child->objectName();
    QStringList expected = {"Label10"};
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("GroupBox%1").arg(i);
    expected << "Button1";
    QCOMPARE(top, expected);

    const QList<QGroupBox *> groups = groupsOf(form);
    for (int i = 0; i < groups.size(); ++i) {
        auto *label = qobject_cast<QLabel *>(groups[i]->children().value(0));
        QVERIFY(label);
        QCOMPARE(label->objectName(), QStringLiteral("Label%1").arg(i + 1));
        QVERIFY(label->text().startsWith(QStringLiteral("%1. ").arg(i + 1)));
        QCOMPARE(QAccessible::queryAccessibleInterface(groups[i])->text(QAccessible::Name),
                 label->text());
        int previousTop = -1;
        for (QAbstractButton *o : optionsOf(groups[i])) {
            QCOMPARE(o->x(), 24);
            QVERIFY2(o->y() > previousTop, qPrintable(o->objectName()));
            QVERIFY2(o->y() >= label->geometry().bottom(), qPrintable(o->objectName()));
            previousTop = o->y();
        }
    }

    QStringList group5;
    for (QAbstractButton *o : optionsOf(groups[4]))
        group5 << o->objectName() + "=" + o->text();
    QCOMPARE(group5, QStringList({"RadioButton16=Esc", "RadioButton18=Shift", "RadioButton19=Ctrl",
                                  "RadioButton17=Alt"}));
}

void TestFormTest::bankInvariants()
{
    TTestForm form;
    const QList<QGroupBox *> groups = groupsOf(form);
    QCOMPARE(groups.size(), 9);
    int possible = 0;
    for (int i = 0; i < groups.size(); ++i) {
        const bool multipleChoice = i == 6 || i == 8;
        int correct = 0;
        const QList<QAbstractButton *> options = optionsOf(groups[i]);
        QVERIFY(options.size() == 3 || options.size() == 4);
        for (QAbstractButton *o : options) {
            QVERIFY2(tag(o) == 0 || tag(o) == 1, qPrintable(o->objectName()));
            QCOMPARE(bool(qobject_cast<QCheckBox *>(o)), multipleChoice);
            QCOMPARE(bool(qobject_cast<QRadioButton *>(o)), !multipleChoice);
            QVERIFY(!o->isChecked());
            QVERIFY(parentColor(o));
            correct += tag(o);
        }
        QCOMPARE(correct, multipleChoice ? 2 : 1);
        QVERIFY(!parentColor(groups[i]));
        possible += correct;
    }
    QCOMPARE(possible, 11);
    QCOMPARE(verdicts(form), QString(9, u'W'));
    QCOMPARE(spokenVerdicts(form), QString(9, u'-'));
    QVERIFY(form.Label10->isHidden());
    QVERIFY(form.Button1->isEnabled());
}

void TestFormTest::scoring_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("scored");
    // What a screen reader says differs from the colour where a group earned part of its points.
    QTest::addColumn<QString>("spoken");

    QStringList allButQuestion7 = kAllCorrect;
    allButQuestion7.removeAll("CheckBox1");
    allButQuestion7.removeAll("CheckBox3");

    QTest::newRow("nothing answered") << QStringList() << "RRRRRRRRR" << 0 << "RRRRRRRRR";
    QTest::newRow("all correct") << kAllCorrect << "GGGGGGGGG" << 11 << "GGGGGGGGG";
    QTest::newRow("question 7, all four boxes")
        << QStringList({"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"}) << "RRRRRRRRR" << 0
        << "RRRRRRRRR";
    QTest::newRow("question 7, all four boxes, the rest correct")
        << allButQuestion7 + QStringList({"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
        << "GGGGGGRGG" << 9 << "GGGGGGRGG";
    QTest::newRow("question 7, one correct box")
        << QStringList({"CheckBox3"}) << "RRRRRRGRR" << 1 << "RRRRRRPRR";
    QTest::newRow("question 7, a wrong box before a correct one")
        << QStringList({"CheckBox2", "CheckBox3"}) << "RRRRRRRRR" << 0 << "RRRRRRRRR";
    QTest::newRow("question 7, a correct box before a wrong one")
        << QStringList({"CheckBox1", "CheckBox2"}) << "RRRRRRRRR" << 0 << "RRRRRRRRR";
    QTest::newRow("question 9, the mouse alone")
        << QStringList({"CheckBox5"}) << "RRRRRRRRG" << 1 << "RRRRRRRRP";
    QTest::newRow("question 9, both correct boxes and a wrong one")
        << QStringList({"CheckBox5", "CheckBox6", "CheckBox8"}) << "RRRRRRRRR" << 0 << "RRRRRRRRR";
    QTest::newRow("wrong single choice")
        << QStringList({"RadioButton1"}) << "RRRRRRRRR" << 0 << "RRRRRRRRR";
    QTest::newRow("single choice changed to the right one")
        << QStringList({"RadioButton1", "RadioButton4"}) << "GRRRRRRRR" << 1 << "GRRRRRRRR";
    QTest::newRow("question 5, Ctrl")
        << QStringList({"RadioButton19"}) << "RRRRGRRRR" << 1 << "RRRRGRRRR";
    QTest::newRow("question 5, Alt")
        << QStringList({"RadioButton17"}) << "RRRRRRRRR" << 0 << "RRRRRRRRR";
    QTest::newRow("seven of eleven")
        << QStringList({"RadioButton4", "RadioButton5", "RadioButton9", "RadioButton13",
                        "RadioButton19", "RadioButton22", "CheckBox1", "CheckBox4", "RadioButton24",
                        "CheckBox5", "CheckBox6"})
        << "GRGGGGRRG" << 7 << "GRGGGGRRG";
}

void TestFormTest::scoring()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, expected);
    QFETCH(int, scored);
    QFETCH(QString, spoken);

    TTestForm form;
    for (const QString &name : answers)
        option(form, name)->click();
    const QStringList checkedBefore = checkedOptions(form);

    Answers answer;
    form.Button1->click();

    QCOMPARE(answer.asked.size(), 1);
    QCOMPARE(answer.asked[0].text, kCheckQuestion);
    QCOMPARE(answer.asked[0].caption, QStringLiteral("Проверка ответов"));
    QCOMPARE(answer.asked[0].owner, &form);
    QCOMPARE(verdicts(form), expected);
    QCOMPARE(spokenVerdicts(form), spoken);
    QCOMPARE(form.Label10->text(), QStringLiteral("Количество баллов: %1 из 11").arg(scored));
    QVERIFY(form.Label10->isVisibleTo(&form));
    QVERIFY(!form.Button1->isEnabled());
    QCOMPARE(checkedOptions(form), checkedBefore);
}

void TestFormTest::checkCountsAfresh()
{
    TTestForm form;
    for (const QString &name : kAllCorrect)
        option(form, name)->click();
    const TTestForm::Points first = form.CheckAnswers();
    option(form, "CheckBox8")->click();
    const TTestForm::Points second = form.CheckAnswers();
    QCOMPARE(first.scored, 11);
    QCOMPARE(first.possible, 11);
    QCOMPARE(second.scored, 9);
    QCOMPARE(second.possible, 11);
    QCOMPARE(verdicts(form), QStringLiteral("GGGGGGGGR"));
}

void TestFormTest::radioButtonsExclusiveWithinTheirGroupOnly()
{
    TTestForm form;
    QList<QAbstractButton *> firsts;
    for (QGroupBox *group : groupsOf(form)) {
        QAbstractButton *first = optionsOf(group).first();
        if (qobject_cast<QRadioButton *>(first)) {
            first->click();
            firsts << first;
        }
    }
    QCOMPARE(firsts.size(), 7);
    for (QAbstractButton *first : firsts)
        QVERIFY2(first->isChecked(), qPrintable(first->objectName()));

    option(form, "RadioButton2")->click();
    QVERIFY(!option(form, "RadioButton1")->isChecked());
    for (QAbstractButton *first : firsts.mid(1))
        QVERIFY2(first->isChecked(), qPrintable(first->objectName()));
}

void TestFormTest::verdictColourFillsTheGroup()
{
    TTestForm form;
    option(form, "RadioButton4")->click();
    // Places where nothing but the group's background shows: its inner corners and the
    // ends of its option rows beyond their captions.
    auto backgroundAt = [&form](QGroupBox *group) {
        const QImage image = group->grab().toImage();
        QSet<QRgb> colours = {image.pixel(2, 2), image.pixel(group->width() - 3, 2),
                              image.pixel(2, group->height() - 3)};
        for (QAbstractButton *o : optionsOf(group))
            colours << image.pixel(std::min(o->geometry().right(), group->width() - 3),
                                   o->geometry().bottom());
        return colours;
    };
    const QList<QGroupBox *> groups = groupsOf(form);
    QCOMPARE(backgroundAt(groups[0]), QSet<QRgb>{toQColor(clWhite).rgb()});

    Answers answer;
    form.Button1->click();
    QCOMPARE(backgroundAt(groups[0]), QSet<QRgb>{toQColor(clLime).rgb()});
    for (QGroupBox *group : groups.mid(1))
        QCOMPARE(backgroundAt(group), QSet<QRgb>{toQColor(clRed).rgb()});
}

void TestFormTest::verdictMarkNeedsNoColourVision()
{
    TTestForm form;
    const QList<QGroupBox *> groups = groupsOf(form);
    const QString unmarked = cornerMark(groups[0]);
    QVERIFY(!unmarked.contains(u'#'));
    for (QGroupBox *group : groups)
        QCOMPARE(cornerMark(group), unmarked);

    option(form, "RadioButton4")->click();
    option(form, "CheckBox5")->click();
    Answers answer;
    form.Button1->click();
    QCOMPARE(verdicts(form), QStringLiteral("GRRRRRRRG"));

    // Every group is marked, by a shape that tells right from wrong without its colour:
    // the same for every right group and for every wrong one.
    const QString right = cornerMark(groups[0]);
    const QString wrong = cornerMark(groups[1]);
    QVERIFY(right.count(u'#') >= 10);
    QVERIFY(wrong.count(u'#') >= 10);
    QVERIFY(right != wrong);
    QCOMPARE(cornerMark(groups[8]), right);
    for (QGroupBox *group : groups.mid(1, 7))
        QCOMPARE(cornerMark(group), wrong);
}

namespace {
QList<QPair<QObject *, QAccessible::Event>> announced;
void recordAnnouncement(QAccessibleEvent *event)
{
    announced << qMakePair(event->object(), event->type());
}
} // namespace

void TestFormTest::verdictIsAnnounced()
{
    // Qt delivers accessibility events only through a platform with a bridge for them (xcb
    // with an AT-SPI bus, Windows); the offscreen one has none. The bridge comes up a
    // moment after it is first asked for.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        !QTest::qWaitFor([] { return QAccessible::isActive(); }, 3000))
        QSKIP("no accessibility bridge on this platform");

    TTestForm form;
    option(form, "RadioButton4")->click();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    announced.clear();
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler(recordAnnouncement);
    Answers answer;
    form.Button1->click();
    QAccessible::installUpdateHandler(previous);

    for (QGroupBox *group : groupsOf(form)) {
        const bool told =
            announced.contains(qMakePair<QObject *>(group, QAccessible::NameChanged)) ||
            announced.contains(qMakePair<QObject *>(group, QAccessible::DescriptionChanged));
        QVERIFY2(told, qPrintable(group->objectName()));
    }
    // The result line is shown and takes the focus, which is what screen readers speak.
    QVERIFY(announced.contains(qMakePair<QObject *>(form.Label10, QAccessible::ObjectShow)));
    QVERIFY(announced.contains(qMakePair<QObject *>(form.Label10, QAccessible::Focus)));
}

void TestFormTest::verdictsSayThePoints_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("said");
    QTest::newRow("question 7, both right boxes")
        << QStringList({"CheckBox1", "CheckBox3"}) << 7 << QStringLiteral("верно, 2 балла из 2");
    QTest::newRow("question 7, one right box")
        << QStringList({"CheckBox3"}) << 7 << QStringLiteral("частично верно, 1 балл из 2");
    QTest::newRow("question 7, a right and a wrong box")
        << QStringList({"CheckBox1", "CheckBox4"}) << 7 << QStringLiteral("неверно, 0 баллов из 2");
    QTest::newRow("question 9, nothing")
        << QStringList() << 9 << QStringLiteral("неверно, 0 баллов из 2");
    QTest::newRow("question 1, right")
        << QStringList({"RadioButton4"}) << 1 << QStringLiteral("верно, 1 балл из 1");
    QTest::newRow("question 1, wrong")
        << QStringList({"RadioButton1"}) << 1 << QStringLiteral("неверно, 0 баллов из 1");
}

void TestFormTest::verdictsSayThePoints()
{
    QFETCH(QStringList, answers);
    QFETCH(int, group);
    QFETCH(QString, said);
    TTestForm form;
    for (const QString &name : answers)
        option(form, name)->click();
    Answers answer;
    form.Button1->click();

    QGroupBox *box = groupsOf(form)[group - 1];
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(box);
    const QString question = qobject_cast<QLabel *>(box->children().value(0))->text();
    QCOMPARE(spoken->text(QAccessible::Description), said);
    QCOMPARE(spoken->text(QAccessible::Name), question + QStringLiteral(" — ") + said);
}

void TestFormTest::verdictMarkTouchesNoText()
{
    // Run at several scales by the build: fonts do not grow exactly with the rest.
    TTestForm form;
    const QList<QGroupBox *> groups = groupsOf(form);
    // Long options checked, so that their groups are marked beside their longest captions.
    for (const char *name : {"RadioButton4", "CheckBox4", "RadioButton26", "CheckBox7",
                             "RadioButton22", "RadioButton6"})
        option(form, name)->click();
    QList<QList<QPoint>> textInk;
    for (QGroupBox *group : groups)
        textInk << inkOf(group);
    Answers answer;
    form.Button1->click();

    for (int i = 0; i < groups.size(); ++i) {
        const QList<QPoint> after = inkOf(groups[i]);
        const QSet<QPoint> before(textInk[i].cbegin(), textInk[i].cend());
        QRect mark;
        for (const QPoint &p : after)
            if (!before.contains(p))
                mark |= QRect(p, QSize(1, 1));
        QVERIFY2(mark.width() >= 6 && mark.height() >= 6, qPrintable(groups[i]->objectName()));
        // Two pixels of background at least between the mark and any letter.
        const int clearance = int(std::ceil(2 * groups[i]->devicePixelRatioF()));
        const QRect around = mark.adjusted(-clearance, -clearance, clearance, clearance);
        for (const QPoint &p : textInk[i])
            QVERIFY2(!around.contains(p), qPrintable(QStringLiteral("%1 at %2,%3")
                                                         .arg(groups[i]->objectName())
                                                         .arg(p.x())
                                                         .arg(p.y())));
        // Nor within any option's box, where its caption may reach with other fonts.
        const qreal ratio = groups[i]->devicePixelRatioF();
        for (QAbstractButton *o : optionsOf(groups[i])) {
            const QRectF box(QPointF(o->geometry().topLeft()) * ratio,
                             QSizeF(o->geometry().size()) * ratio);
            QVERIFY2(!box.intersects(QRectF(mark)), qPrintable(o->objectName()));
        }
    }
}

void TestFormTest::resultIsFocusedAndReachable()
{
    TTestForm form;
    option(form, "RadioButton4")->click();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Button1->setFocus(Qt::TabFocusReason);
    Answers answer;
    QTest::keyClick(form.Button1, Qt::Key_Space);

    // The result takes the focus from the disabled button, keeping its place.
    QCOMPARE(QApplication::focusWidget(), form.Label10);
    QCOMPARE(form.Label10->pos(), QPoint(8, 334));
    QAccessibleInterface *result = QAccessible::queryAccessibleInterface(form.Label10);
    QCOMPARE(result->text(QAccessible::Name), QStringLiteral("Количество баллов: 1 из 11"));
    QVERIFY(result->state().focusable);
    QVERIFY(result->state().focused);

    // Tab leaves it for the first option and comes back to it after the last one.
    QTest::keyClick(form.Label10, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), option(form, "RadioButton1"));
    option(form, "CheckBox8")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Label10);
    QTest::keyClick(form.Label10, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), option(form, "CheckBox8"));
}

void TestFormTest::questionLinesAtTheFontsNormalSpacing()
{
    TTestForm form;
    QList<QLabel *> questions;
    for (QGroupBox *group : groupsOf(form))
        questions << qobject_cast<QLabel *>(group->children().value(0));

    // "1. Microsoft Excel - это" takes one line: its height is the spacing of lines, which
    // must leave room between them (the face's em plus some 15 %).
    const int spacing = questions[0]->height();
    QVERIFY2(spacing >= 1.15 * QFontInfo(questions[0]->font()).pixelSize(),
             qPrintable(QString::number(spacing)));
    int multiLine = 0;
    for (QLabel *question : questions) {
        QCOMPARE(question->height() % spacing, 0);
        if (question->height() > spacing)
            ++multiLine;
        // The taller lines fit above the options, which keep their places.
        for (QAbstractButton *o : optionsOf(qobject_cast<QGroupBox *>(question->parent())))
            QVERIFY2(question->geometry().bottom() < o->y(), qPrintable(question->objectName()));
    }
    QVERIFY(multiLine >= 4);
    QCOMPARE(option(form, "RadioButton16")->geometry(), QRect(24, 34, 41, 17));
    QCOMPARE(option(form, "RadioButton24")->geometry(), QRect(24, 50, 41, 17));

    // Each line is drawn in its own slot: a two-line question shows ink in both halves.
    QLabel *two = questions[3];
    QCOMPARE(two->height(), 2 * spacing);
    const QImage image = two->grab().toImage();
    auto inkRows = [&image](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
        return rows;
    };
    QVERIFY(inkRows(0, spacing) > 0);
    QVERIFY(inkRows(spacing, 2 * spacing) > 0);
}

void TestFormTest::resultLabelSizesToItsLine()
{
    TTestForm form;
    QVERIFY(form.Label10->isHidden());
    Answers answer;
    form.Button1->click();
    const QFontMetrics metrics(form.Label10->font());
    QCOMPARE(form.Label10->pos(), QPoint(8, 334));
    QVERIFY(form.Label10->width() >= metrics.horizontalAdvance(form.Label10->text()));
    QVERIFY(form.Label10->height() >= metrics.height());
    QVERIFY(form.Label10->geometry().right() < form.Button1->x());
}

void TestFormTest::anythingButYesChangesNothing_data()
{
    QTest::addColumn<int>("reply");
    QTest::newRow("No") << int(IDNO);
    QTest::newRow("box closed") << int(IDCANCEL);
}

void TestFormTest::anythingButYesChangesNothing()
{
    QFETCH(int, reply);
    TTestForm form;
    option(form, "RadioButton4")->click();
    Answers answer;
    answer.checkAnswers = reply;
    form.Button1->click();

    QCOMPARE(answer.asked.size(), 1);
    QCOMPARE(verdicts(form), QString(9, u'W'));
    QCOMPARE(spokenVerdicts(form), QString(9, u'-'));
    for (QGroupBox *group : groupsOf(form))
        QCOMPARE(cornerMark(group), cornerMark(groupsOf(form).first()));
    QVERIFY(form.Label10->isHidden());
    QVERIFY(form.Label10->text().isEmpty());
    QVERIFY(form.Button1->isEnabled());
    QCOMPARE(checkedOptions(form), QStringList{"RadioButton4"});
}

void TestFormTest::answersChangedAfterTheCheckChangeNothing()
{
    TTestForm form;
    option(form, "RadioButton4")->click();
    option(form, "CheckBox5")->click();
    Answers answer;
    form.Button1->click();
    const QString line = form.Label10->text();
    QCOMPARE(verdicts(form), QStringLiteral("GRRRRRRRG"));

    option(form, "RadioButton1")->click();
    option(form, "CheckBox8")->click();
    option(form, "RadioButton13")->click();
    form.Button1->click();

    QVERIFY(option(form, "RadioButton1")->isChecked());
    QCOMPARE(verdicts(form), QStringLiteral("GRRRRRRRG"));
    QCOMPARE(spokenVerdicts(form), QStringLiteral("GRRRRRRRP"));
    QCOMPARE(form.Label10->text(), line);
    QCOMPARE(answer.asked.size(), 1);
}

void TestFormTest::closingAndReopeningKeepsEverything()
{
    TTestForm form;
    Answers answer;
    QPoint dragged;
    QTimer::singleShot(0, &form, [&] {
        option(form, "RadioButton4")->click();
        option(form, "CheckBox2")->click();
        form.Button1->click();
        dragged = form.pos() + QPoint(37, 21);
        form.move(dragged);
        form.close();
    });
    form.ShowModal();
    QVERIFY(form.isHidden());
    const QStringList checked = checkedOptions(form);
    const QString line = form.Label10->text();
    QCOMPARE(verdicts(form), QStringLiteral("GRRRRRRRR"));

    bool shown = false;
    QPoint reopenedAt;
    QTimer::singleShot(0, &form, [&] {
        shown = form.isVisible();
        reopenedAt = form.pos();
        form.close();
    });
    form.ShowModal();
    QVERIFY(shown);
    QCOMPARE(reopenedAt, dragged);
    QCOMPARE(checkedOptions(form), checked);
    QCOMPARE(verdicts(form), QStringLiteral("GRRRRRRRR"));
    QCOMPARE(form.Label10->text(), line);
    QVERIFY(form.Label10->isVisibleTo(&form));
    QVERIFY(!form.Button1->isEnabled());
}

// Records whether the window was last told it is blocked by another modal window.
class BlockedWatcher : public QObject
{
public:
    bool blocked = false;
    int unblocks = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        if (event->type() == QEvent::WindowUnblocked) {
            blocked = false;
            ++unblocks;
        }
        return false;
    }
};

// A real "Вы уверены?" box, answered Yes; then an answer changes and the window is asked
// to close at once. The closed box must leave nothing that still counts the window as
// blocked, or the window manager's close request would be dropped.
void TestFormTest::closeRightAfterTheBoxHidesTheWindow()
{
    TTestForm form;
    BlockedWatcher watcher;
    form.installEventFilter(&watcher);
    bool boxSeen = false;
    bool blockedAfterBox = true;
    QWindow *modalAfterBox = nullptr;
    QWidget *modalWidgetAfterBox = nullptr;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, &form, [&form] { form.hide(); });
    QTimer::singleShot(0, &form, [&] {
        watchdog.start(5000);
        option(form, "RadioButton4")->click();
        QTimer::singleShot(0, &form, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            boxSeen = box && box->parent() == &form && watcher.blocked;
            if (box)
                box->button(QMessageBox::Yes)->click();
        });
        form.Button1->click();
        // The box has closed and the check has run; nothing has been processed since.
        blockedAfterBox = watcher.blocked;
        modalAfterBox = QGuiApplication::modalWindow();
        modalWidgetAfterBox = QApplication::activeModalWidget();
        option(form, "RadioButton1")->click();
        // What Qt does with the window manager's request: drop it while the window is
        // blocked, else send the window a close event.
        if (!watcher.blocked) {
            QCloseEvent close;
            QCoreApplication::sendEvent(form.windowHandle(), &close);
        }
    });
    form.ShowModal();
    QVERIFY(boxSeen);
    QVERIFY(watcher.unblocks >= 1);
    QVERIFY(!blockedAfterBox);
    QCOMPARE(modalAfterBox, form.windowHandle());
    QCOMPARE(modalWidgetAfterBox, &form);
    QVERIFY(watchdog.isActive());
    QVERIFY(form.isHidden());
    QCOMPARE(verdicts(form), QStringLiteral("GRRRRRRRR"));
}

void TestFormTest::keyboardReachesAndTogglesEveryOption()
{
    TTestForm form;
    Answers answer;
    // Windows' rule: a question's radio buttons are one Tab stop (the first, or once one is
    // chosen, that one), its check boxes one each.
    const auto isRadio = [](QAbstractButton *o) { return qobject_cast<QRadioButton *>(o); };
    const auto tabStops = [&](bool lastChosen) {
        QList<QWidget *> stops;
        for (QGroupBox *group : groupsOf(form)) {
            const QList<QAbstractButton *> options = optionsOf(group);
            for (QAbstractButton *o : options)
                if (!isRadio(o) || o == (lastChosen ? options.last() : options.first()))
                    stops << o;
        }
        return stops << form.Button1;
    };
    const auto tabFrom = [](const QList<QWidget *> &stops) {
        stops.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> reached = {QApplication::focusWidget()};
        while (reached.size() < stops.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        return reached;
    };

    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(tabFrom(tabStops(false)), tabStops(false));

    // Space checks a check box; the arrows go through a question's radio buttons and choose.
    for (QGroupBox *group : groupsOf(form)) {
        const QList<QAbstractButton *> options = optionsOf(group);
        options.first()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < options.size(); ++i) {
            QAbstractButton *o = options[i];
            if (isRadio(o) && i > 0) {
                QTest::keyClick(options[i - 1], Qt::Key_Down);
            } else {
                o->setFocus(Qt::TabFocusReason);
                QTest::keyClick(o, Qt::Key_Space);
            }
            QCOMPARE(QApplication::focusWidget(), o);
            QVERIFY2(o->isChecked(), qPrintable(o->objectName()));
            QTest::keyClick(o, Qt::Key_Return);
        }
    }
    QVERIFY(answer.asked.isEmpty());
    QCOMPARE(tabFrom(tabStops(true)), tabStops(true));

    form.Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.Button1, Qt::Key_Space);
    QCOMPARE(answer.asked.size(), 1);
    QVERIFY(!form.Button1->isEnabled());
}

void TestFormTest::noToTheTestQuestionNeverShowsTheTest_data()
{
    QTest::addColumn<int>("reply");
    QTest::newRow("No") << int(IDNO);
    QTest::newRow("box closed") << int(IDCANCEL);
}

void TestFormTest::noToTheTestQuestionNeverShowsTheTest()
{
    QFETCH(int, reply);
    Answers answer;
    answer.startTest = reply;
    TMainForm main;
    TTestForm test;
    MainForm = &main;
    TestForm = &test;
    ShowCounter counter;
    test.installEventFilter(&counter);
    answer.asked.clear();

    main.CategoryButtons1Categories0Items9Click(nullptr);
    MainForm = nullptr;
    TestForm = nullptr;

    QCOMPARE(answer.asked.size(), 1);
    QCOMPARE(answer.asked[0].text, kStartQuestion);
    QCOMPARE(counter.shows, 0);
}

void TestFormTest::testRunsFromTheMainWindow()
{
    Answers answer;
    TMainForm main;
    TTestForm test;
    MainForm = &main;
    TestForm = &test;
    bool modal = false;
    QTimer::singleShot(0, &test, [&] {
        modal = test.isVisible() && QApplication::activeModalWidget() == &test;
        option(test, "RadioButton4")->click();
        option(test, "CheckBox5")->click();
        test.Button1->click();
        test.close();
    });
    main.CategoryButtons1Categories0Items9Click(nullptr);
    MainForm = nullptr;
    TestForm = nullptr;

    QVERIFY(modal);
    QVERIFY(test.isHidden());
    QCOMPARE(verdicts(test), QStringLiteral("GRRRRRRRG"));
    QCOMPARE(test.Label10->text(), QStringLiteral("Количество баллов: 2 из 11"));
}

QTEST_MAIN(TestFormTest)
#include "tst_testform.moc"
