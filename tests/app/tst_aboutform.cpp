#include "AboutUnit.h"
#include "platform/Application.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Shows the window modally, runs whileOpen inside its modal loop and returns whether the
// window closed by itself; a window still open after a few seconds is closed so that a
// failing test never hangs.
bool showModal(TAboutForm &form, const std::function<void()> &whileOpen)
{
    bool forced = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &form, [&] {
        forced = true;
        form.close();
    });
    QTimer::singleShot(0, &form, [&] {
        // Focus arrives with activation, which the window system reports a moment later.
        if (QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }))
            whileOpen();
        watchdog.start(3000);
    });
    form.ShowModal();
    return !forced;
}

} // namespace

class TestAboutForm : public QObject
{
    Q_OBJECT

    QWidget *mainWindow = nullptr;

    // Places the main window's frame, title bar and borders included.
    void showMainWindow(const QRect &frame)
    {
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
        const QMargins margins = frameMargins(mainWindow);
        mainWindow->move(frame.topLeft());
        mainWindow->resize(frame.size().shrunkBy(margins));
        QTRY_COMPARE(mainWindow->frameGeometry(), frame);
    }

    static QMargins frameMargins(const QWidget *window)
    {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        return {client.left() - frame.left(), client.top() - frame.top(),
                frame.right() - client.right(), frame.bottom() - client.bottom()};
    }

private slots:
    void initTestCase()
    {
        Application->CreateForm(mainWindow);
        Application->CreateForm(AboutForm);
        showMainWindow({200, 150, 640, 400});
        // The places expected below count the offscreen platform's 2-pixel frame: the
        // dialog's frame is 377 x 147.
        QCOMPARE(frameMargins(mainWindow), QMargins(2, 2, 2, 2));
    }

    void windowProperties()
    {
        QCOMPARE(AboutForm->windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(AboutForm->minimumSize(), QSize(373, 143));
        QCOMPARE(AboutForm->maximumSize(), QSize(373, 143));
        const Qt::WindowFlags flags = AboutForm->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!AboutForm->isVisible());
    }

    void initialsStayWithTheSurname_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("kept"); // "~" for a space that does not break
        QTest::newRow("initials first") << "М. А. Соколова" << "М.~А.~Соколова";
        QTest::newRow("surname first") << "Соколова М. А." << "Соколова~М.~А.";
        QTest::newRow("initials run together") << "М.А. Соколова" << "М.А.~Соколова";
        QTest::newRow("two authors") << "М. А. Соколова, И. И. Петров"
                                     << "М.~А.~Соколова, И.~И.~Петров";
        QTest::newRow("an organisation") << "Школа № 5 г. Тверь" << "Школа № 5~г.~Тверь";
    }
    void initialsStayWithTheSurname()
    {
        QFETCH(QString, author);
        QFETCH(QString, kept);
        QCOMPARE(TAboutForm::keepInitials(author), kept.replace(u'~', QChar::Nbsp));
        // Where the line must break, it breaks before the initials, not inside them.
        TAboutForm form;
        form.setCourse(QStringLiteral("Курс"), QStringLiteral("Очень длинное имя ") + author);
        const QFontMetrics metrics(form.Label2->font());
        for (const QString &part : TAboutForm::keepInitials(author).split(u' '))
            if (part.contains(QChar::Nbsp))
                QVERIFY(metrics.horizontalAdvance(part) <= form.Label2->width());
        QCOMPARE(form.Label1->text(), QStringLiteral("Электронное учебное пособие «Курс»"));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken"); // what a screen reader says for the control
        // A height of 0 stands for "follows the text" (word-wrapped labels).
        const QString title = QStringLiteral("Электронное учебное пособие \"Зелтравин\"");
        const QString author = QStringLiteral("Разработчик: Ормелд");
        QTest::newRow("Image1") << "Image1" << QRect(8, 8, 122, 126) << QString()
                                << QStringLiteral("Глобус над раскрытой книгой с пером");
        QTest::newRow("Label1") << "Label1" << QRect(144, 8, 225, 0) << title << title;
        QTest::newRow("Label2") << "Label2" << QRect(144, 71, 136, 0) << author << author;
        QTest::newRow("Button1") << "Button1" << QRect(290, 110, 75, 25) << "OK"
                                 << "OK";
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        auto *control = AboutForm->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), spoken);
        QCOMPARE(control->pos(), place.topLeft());
        QCOMPARE(control->width(), place.width());
        if (place.height() > 0)
            QCOMPARE(control->height(), place.height());
        if (auto *label = qobject_cast<QLabel *>(control); label && text.isEmpty()) {
            // The picture is read when the window first shows.
            AboutForm->show();
            QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
            QCOMPARE(label->pixmap().deviceIndependentSize().toSize(), QSize(122, 126));
            AboutForm->hide();
        } else if (label) {
            QCOMPARE(label->text(), text);
            QVERIFY(label->wordWrap());
            QCOMPARE(label->height(), label->heightForWidth(label->width()));
        } else {
            QCOMPARE(qobject_cast<QPushButton *>(control)->text(), text);
        }
    }

    void placementFormula_data()
    {
        QTest::addColumn<QRect>("mainFrame");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QPoint>("expected");
        const QRect desktop(0, 0, 1280, 800);
        QTest::newRow("even differences")
            << QRect(100, 50, 800, 600) << QSize(390, 170) << desktop << QPoint(305, 265);
        QTest::newRow("odd differences round down")
            << QRect(100, 50, 801, 601) << QSize(390, 170) << desktop << QPoint(305, 265);
        QTest::newRow("smaller main window rounds toward zero")
            << QRect(300, 300, 200, 100) << QSize(389, 171) << desktop << QPoint(206, 265);
        QTest::newRow("near the top-left corner")
            << QRect(5, 3, 300, 120) << QSize(389, 172) << desktop << QPoint(0, 0);
        QTest::newRow("main window beyond the top-left corner")
            << QRect(-400, -300, 800, 500) << QSize(389, 172) << desktop << QPoint(0, 0);
        QTest::newRow("only the top clamps")
            << QRect(500, 10, 400, 100) << QSize(380, 170) << desktop << QPoint(510, 0);
        QTest::newRow("desktop below a top panel") << QRect(40, 30, 400, 120) << QSize(380, 170)
                                                   << QRect(0, 30, 1280, 770) << QPoint(50, 30);
        QTest::newRow("desktop right of a side panel")
            << QRect(60, 200, 300, 400) << QSize(380, 170) << QRect(64, 0, 1216, 800)
            << QPoint(64, 315);
        QTest::newRow("main window on a second screen")
            << QRect(1500, 100, 800, 600) << QSize(390, 170) << desktop << QPoint(1705, 315);
    }

    void placementFormula()
    {
        QFETCH(QRect, mainFrame);
        QFETCH(QSize, frame);
        QFETCH(QRect, desktop);
        QFETCH(QPoint, expected);
        QCOMPARE(TForm::mainFormCenter(mainFrame, frame, desktop), expected);
    }

    void firstOpeningCentresOnMainWindow_data()
    {
        QTest::addColumn<QRect>("mainPlace");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("large main window") << QRect(100, 80, 600, 400) << QPoint(211, 206);
        QTest::newRow("odd sizes") << QRect(101, 81, 600, 401) << QPoint(212, 208);
        QTest::newRow("main window smaller than the dialog")
            << QRect(300, 250, 200, 100) << QPoint(212, 227);
        QTest::newRow("near the top-left corner") << QRect(4, 6, 300, 120) << QPoint(0, 0);
    }

    void firstOpeningCentresOnMainWindow()
    {
        QFETCH(QRect, mainPlace);
        QFETCH(QPoint, expected);
        showMainWindow(mainPlace);
        TAboutForm form;
        QPoint opened;
        QVERIFY(showModal(form, [&] {
            opened = form.pos();
            form.Button1->click();
        }));
        QCOMPARE(opened, expected);
    }

    void laterOpeningsReturnToTheLastPlace()
    {
        showMainWindow({100, 80, 600, 400});
        TAboutForm form;
        QVERIFY(showModal(form, [&] {
            form.move(150, 90); // dragged by the user
            form.Button1->click();
        }));
        // The main window moves, the dialog does not follow it.
        showMainWindow({20, 30, 700, 500});
        QPoint reopened;
        QVERIFY(showModal(form, [&] {
            reopened = form.pos();
            form.close(); // the title bar's close button
        }));
        QCOMPARE(reopened, QPoint(150, 90));
        QVERIFY(showModal(form, [&] {
            reopened = form.pos();
            form.Button1->click();
        }));
        QCOMPARE(reopened, QPoint(150, 90));
    }

    void okHasFocusWheneverOpen()
    {
        for (int opening = 0; opening < 2; ++opening) {
            QWidget *focused = nullptr;
            QVERIFY(showModal(*AboutForm, [&] {
                focused = QApplication::focusWidget();
                AboutForm->Button1->clearFocus();
                AboutForm->Button1->click();
            }));
            QCOMPARE(focused, AboutForm->Button1);
        }
    }

    void keysPressOk_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("keypad Enter") << Qt::Key_Enter;
        QTest::newRow("Space") << Qt::Key_Space;
    }

    void keysPressOk()
    {
        QFETCH(Qt::Key, key);
        int clicks = 0;
        const auto connection =
            connect(AboutForm->Button1, &QPushButton::clicked, this, [&] { ++clicks; });
        // Keys go through the window, as typed, and reach whatever has the focus.
        QVERIFY(showModal(*AboutForm, [&] { QTest::keyClick(AboutForm->windowHandle(), key); }));
        disconnect(connection);
        QCOMPARE(clicks, 1);
        QVERIFY(!AboutForm->isVisible());
    }

    void escapeDoesNotClose()
    {
        bool openAfterEscape = false;
        QVERIFY(showModal(*AboutForm, [&] {
            QTest::keyClick(AboutForm->windowHandle(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            openAfterEscape = AboutForm->isVisible();
            AboutForm->Button1->click();
        }));
        QVERIFY(openAfterEscape);
    }

    void programGoesOnAfterClosing()
    {
        showMainWindow({100, 80, 600, 400});
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        bool quitting = false;
        const auto connection =
            connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { quitting = true; });
        QVERIFY(showModal(*AboutForm, [] { AboutForm->Button1->click(); }));
        QVERIFY(showModal(*AboutForm, [] { AboutForm->close(); }));
        QTest::qWait(50);
        disconnect(connection);
        QVERIFY(!quitting);
        QVERIFY(mainWindow->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow);
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TestAboutForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutform.moc"
