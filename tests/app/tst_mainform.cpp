#include "AboutUnit.h"
#include "MainUnit.h"
#include "MessageBoxes.h"
#include "TestUnit.h"
#include "platform/Application.h"
#include "platform/CategoryButtons.h"
#include "platform/Exception.h"
#include "platform/LinkOpener.h"
#include "platform/MessageBox.h"
#include "platform/RichEdit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

// Each lesson file holds a line naming the path it was opened from.
const char *const kLessonFiles[] = {"0vvedeniye.rtf", "1.rtf", "2.rtf", "3.rtf", "4.rtf",
                                    "5.rtf",          "6.rtf", "7.rtf", "8.rtf"};

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Clicks like a person: press and release over the entry.
void clickEntry(int position)
{
    QWidget *viewport = MainForm->CategoryButtons1->viewport();
    const QPoint at = MainForm->CategoryButtons1->itemRect(position).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
}

QString viewText()
{
    return MainForm->JvRichEdit1->toPlainText();
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_course;
    QString m_startDir;
    QList<MessageBoxRequest> m_boxes;
    int m_answer = IDYES;
    QList<QUrl> m_opened;

private slots:
    void initTestCase()
    {
        QVERIFY(m_course.isValid());
        QDir(m_course.path()).mkdir(QStringLiteral("files"));
        for (const char *name : kLessonFiles)
            writeFile(m_course.filePath(QStringLiteral("files/") + QLatin1String(name)),
                      "Урок " + QByteArray(name));
        m_startDir = QDir::currentPath();

        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            m_boxes << request;
            return m_answer;
        });
        setUrlOpener([this](const QUrl &url) { m_opened << url; });

        Application->Initialize();
        Application->CreateForm(MainForm);
        Application->CreateForm(TestForm);
        Application->CreateForm(AboutForm);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

    void init()
    {
        QVERIFY(QDir::setCurrent(m_course.path()));
        m_boxes.clear();
        m_opened.clear();
        m_answer = IDYES;
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_startDir);
        setMessageBoxHandler({});
        setUrlOpener({});
    }

    void startUpCreatesThreeWindowsAndShowsTheMainOne()
    {
        QCOMPARE(Application->MainForm(), MainForm);
        QVERIFY(TestForm && AboutForm);
        QVERIFY(!TestForm->isVisible());
        QVERIFY(!AboutForm->isVisible());
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Зелтравин"));
        QCOMPARE(MainForm->centralWidget()->size(), QSize(792, 474));
        QCOMPARE(viewText(), QStringLiteral("Выберите тему"));
        QCOMPARE(MainForm->CategoryButtons1->count(), 10);
    }

    void layoutKeepsTheContentsWidth()
    {
        const QSize start = MainForm->size();
        MainForm->resize(1000, 600);
        QTRY_COMPARE(MainForm->CategoryButtons1->width(), 265);
        QCOMPARE(MainForm->JvRichEdit1->geometry().left(), 265);
        QCOMPARE(MainForm->JvRichEdit1->geometry().right(), MainForm->centralWidget()->width() - 1);
        QCOMPARE(MainForm->JvRichEdit1->height(), MainForm->centralWidget()->height());
        MainForm->resize(start);
    }

    void entriesOpenTheirLessons_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("file");
        QTest::newRow("Введение") << 0 << "0vvedeniye.rtf";
        QTest::newRow("Экранный интерфейс (crossed)") << 1 << "2.rtf";
        QTest::newRow("Основные элементы (crossed)") << 2 << "1.rtf";
        for (int i = 3; i <= 8; ++i)
            QTest::addRow("position %d", i) << i << QStringLiteral("%1.rtf").arg(i);
    }
    void entriesOpenTheirLessons()
    {
        QFETCH(int, position);
        QFETCH(QString, file);
        clickEntry(position);
        QCOMPARE(viewText(), QStringLiteral("Урок ") + file);
        QCOMPARE(MainForm->CategoryButtons1->selectedIndex(), position);
        QVERIFY(m_boxes.isEmpty());
    }

    void releaseOverAnotherEntryDoesNothing()
    {
        clickEntry(0);
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        QTest::mousePress(panel->viewport(), Qt::LeftButton, {}, panel->itemRect(3).center());
        QCOMPARE(panel->selectedIndex(), 3);
        QTest::mouseRelease(panel->viewport(), Qt::LeftButton, {}, panel->itemRect(4).center());
        QCOMPARE(viewText(), QStringLiteral("Урок 0vvedeniye.rtf"));
    }

    void keyboardMovesAndOpens()
    {
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        panel->setFocus();
        panel->setSelectedIndex(0);
        QTest::keyClick(panel, Qt::Key_Down);
        QTest::keyClick(panel, Qt::Key_Down);
        QCOMPARE(panel->selectedIndex(), 2);
        QCOMPARE(viewText(), QStringLiteral("Урок 0vvedeniye.rtf")); // moving alone opens nothing
        QTest::keyClick(panel, Qt::Key_Return);
        QCOMPARE(viewText(), QStringLiteral("Урок 1.rtf"));
        QTest::keyClick(panel, Qt::Key_Up);
        QTest::keyClick(panel, Qt::Key_Enter);
        QCOMPARE(viewText(), QStringLiteral("Урок 2.rtf"));
    }

    void collapsedCategoryHidesEntries()
    {
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->headerRect().center());
        QVERIFY(panel->isCollapsed());
        QCOMPARE(panel->itemAt(QPoint(100, panel->headerRect().bottom() + 10)), -1);
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->headerRect().center());
        QVERIFY(!panel->isCollapsed());
    }

    void missingFileEmptiesTheViewAndShowsTheNoticeOnce()
    {
        const QString path = m_course.filePath(QStringLiteral("files/3.rtf"));
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        clickEntry(3);
        QFile::rename(path + QStringLiteral(".away"), path);

        QCOMPARE(viewText(), QString());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Отсутствуют необходимые файлы"));
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка загрузки файлов"));
        QCOMPARE(m_boxes[0].style, unsigned(MB_ICONERROR));
        QCOMPARE(m_boxes[0].owner, MainForm);

        clickEntry(4);
        QCOMPARE(viewText(), QStringLiteral("Урок 4.rtf"));
        QCOMPARE(m_boxes.size(), 1);
    }

    void aFolderInPlaceOfTheFileIsMissingToo()
    {
        const QString path = m_course.filePath(QStringLiteral("files/5.rtf"));
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        QVERIFY(QDir().mkdir(path));
        clickEntry(5);
        QDir().rmdir(path);
        QFile::rename(path + QStringLiteral(".away"), path);
        QCOMPARE(viewText(), QString());
        QCOMPARE(m_boxes.size(), 1);
    }

    void sameEntryTwiceReloads()
    {
        const QString path = m_course.filePath(QStringLiteral("files/6.rtf"));
        clickEntry(6);
        writeFile(path, "Новый текст");
        clickEntry(6);
        QCOMPARE(viewText(), QStringLiteral("Новый текст"));
        writeFile(path, "Урок 6.rtf");
    }

    void anotherWorkingDirectoryMissesEveryLesson()
    {
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        for (int position = 0; position <= 8; ++position)
            clickEntry(position);
        QCOMPARE(m_boxes.size(), 9);
        QCOMPARE(viewText(), QString());
    }

    void nothingCanBeTypedIntoTheView()
    {
        clickEntry(0);
        TRichEdit *view = MainForm->JvRichEdit1;
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("abc"));
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(viewText(), QStringLiteral("Урок 0vvedeniye.rtf"));
        QVERIFY(view->isReadOnly());
    }

    void ctrlWheelZoomsTheText()
    {
        TRichEdit *view = MainForm->JvRichEdit1;
        view->setPlainText(QStringLiteral("Текст"));
        const qreal before = view->font().pointSizeF();
        const QPointF at = view->viewport()->rect().center();
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QVERIFY(view->font().pointSizeF() > before);
        view->zoomOut(int(view->font().pointSizeF() - before));
    }

    void contextMenuOffersOnlyHarmlessCommands()
    {
        TRichEdit *view = MainForm->JvRichEdit1;
        view->setPlainText(QStringLiteral("Текст урока"));
        view->selectAll();
        QStringList enabled, disabled;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    (action->isEnabled() ? enabled : disabled) << action->text();
            menu->close();
        });
        const QPoint at = view->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        // Copy and select all, then the reading tools; undo, cut, paste and delete greyed out.
        QCOMPARE(enabled.size(), 4);
        QCOMPARE(enabled.mid(2), (QStringList{"Найти…", "Печать…"}));
        QCOMPARE(disabled.size(), 4);
        QCOMPARE(view->toPlainText(), QStringLiteral("Текст урока"));
    }

    void scrollBarIsDisabledWhileTheLessonFits()
    {
        TRichEdit *view = MainForm->JvRichEdit1;
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        view->setPlainText(QStringLiteral("Одна строка"));
        QTRY_VERIFY(!view->verticalScrollBar()->isEnabled());
        view->setPlainText(QString(QStringLiteral("Строка\n")).repeated(300));
        QTRY_VERIFY(view->verticalScrollBar()->isEnabled());
    }

    void linkClicksHandTheLinkOver_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("opened");
        QTest::newRow("left") << "https://example.com/a" << int(Qt::LeftButton) << "https://example.com/a";
        QTest::newRow("right") << "https://example.com/a" << int(Qt::RightButton) << "https://example.com/a";
        QTest::newRow("www") << "www.example.ru" << int(Qt::LeftButton) << "http://www.example.ru";
        QTest::newRow("local path") << "/usr/bin/xterm" << int(Qt::LeftButton) << "";
        QTest::newRow("file url") << "file:///etc/passwd" << int(Qt::RightButton) << "";
        QTest::newRow("middle button") << "https://example.com/a" << int(Qt::MiddleButton) << "";
    }
    void linkClicksHandTheLinkOver()
    {
        QFETCH(QString, href);
        QFETCH(int, button);
        QFETCH(QString, opened);
        TRichEdit *view = MainForm->JvRichEdit1;
        view->setHtml(QStringLiteral("<p>Смотрите <a href=\"%1\">ссылку</a> здесь</p>").arg(href));
        QTextCursor cursor(view->document());
        cursor.setPosition(12);
        const QPoint onLink = view->cursorRect(cursor).center();
        QCOMPARE(view->anchorAt(onLink), href);

        QTest::mouseClick(view->viewport(), Qt::MouseButton(button), {}, onLink);
        QCOMPARE(m_opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(m_opened[0].toString(), opened);
        QVERIFY(m_boxes.isEmpty());
    }

    // The course's own references lesson: every address the view shows opens on a click.
    void referencesLessonLinksOpen()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(ZELTRAVIN_SOURCE_DIR)));
        clickEntry(8);
        QVERIFY(m_boxes.isEmpty());
        TRichEdit *view = MainForm->JvRichEdit1;
        QStringList links;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) {
                    const int middle = it.fragment().position() + it.fragment().length() / 2;
                    QTextCursor cursor(view->document());
                    cursor.setPosition(middle);
                    view->setTextCursor(cursor);
                    view->ensureCursorVisible();
                    const QPoint at = view->cursorRect(cursor).center();
                    links << view->anchorAt(at);
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                }
        QVERIFY(links.size() >= 3);
        QCOMPARE(m_opened.size(), links.size());
        for (qsizetype i = 0; i < links.size(); ++i)
            QCOMPARE(m_opened[i], QUrl(links[i]));
    }

    void pressOnALinkAndReleaseElsewhereOpensNothing()
    {
        TRichEdit *view = MainForm->JvRichEdit1;
        view->setHtml(QStringLiteral("<p><a href=\"https://example.com\">ссылка</a></p><p>дальше текст</p>"));
        QTextCursor cursor(view->document());
        cursor.setPosition(2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
        cursor.setPosition(12);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
        QVERIFY(m_opened.isEmpty());
    }

    void decliningTheTestTouchesNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(IDNO);
        QTest::newRow("box failed") << 0;
        QTest::newRow("dismissed") << int(IDCANCEL);
    }
    void decliningTheTestTouchesNothing()
    {
        QFETCH(int, answer);
        clickEntry(0);
        m_answer = answer;
        bool shown = false;
        TestForm->installEventFilter(this);
        connect(this, &TestMainForm::testShown, this, [&shown] { shown = true; });
        clickEntry(9);
        disconnect(this, &TestMainForm::testShown, nullptr, nullptr);
        TestForm->removeEventFilter(this);

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Перейти к выполнению теста?"));
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Тест"));
        QCOMPARE(m_boxes[0].style, unsigned(MB_ICONQUESTION | MB_YESNO));
        QCOMPARE(m_boxes[0].owner, MainForm);
        QVERIFY(!shown);
        QCOMPARE(viewText(), QStringLiteral("Урок 0vvedeniye.rtf"));
    }

    void acceptingTheTestShowsItModally()
    {
        clickEntry(0);
        bool wasModal = false;
        QTimer::singleShot(0, this, [&wasModal] {
            wasModal = TestForm->isVisible() && QApplication::activeModalWidget() == TestForm;
            TestForm->close();
        });
        clickEntry(9);
        QVERIFY(wasModal);
        QVERIFY(!TestForm->isVisible());
        QCOMPARE(viewText(), QStringLiteral("Урок 0vvedeniye.rtf"));
    }

    void accessibleNames()
    {
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(MainForm->CategoryButtons1);
        QVERIFY(panel);
        QCOMPARE(panel->childCount(), 10);
        QCOMPARE(panel->child(1)->text(QAccessible::Name), QStringLiteral("Экранный интерфейс Microsoft Excel"));
        QCOMPARE(panel->child(9)->text(QAccessible::Name), QStringLiteral("Проверочный тест"));
        QVERIFY(!MainForm->JvRichEdit1->accessibleName().isEmpty());
        QCOMPARE(MainForm->N4->text(), QStringLiteral("Выход"));
        QCOMPARE(MainForm->N3->text(), QStringLiteral("О программе"));
    }

    void exceptionInAHandlerIsShownAndTheLoopGoesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("text");
        QTest::newRow("exception") << 0 << 1 << "Сбой в обработчике.";
        QTest::newRow("standard exception") << 1 << 1 << "bad thing.";
        QTest::newRow("other object") << 2 << 1 << "";
        QTest::newRow("silent abort") << 3 << 0 << "";
    }
    void exceptionInAHandlerIsShownAndTheLoopGoesOn()
    {
        QFETCH(int, kind);
        QFETCH(int, boxes);
        QFETCH(QString, text);
        auto *throwing = new QPushButton(MainForm->centralWidget());
        throwing->setGeometry(300, 300, 40, 20);
        throwing->show();
        connect(throwing, &QPushButton::clicked, this, [kind] {
            switch (kind) {
            case 0:
                throw Exception(QStringLiteral("Сбой в обработчике"));
            case 1:
                throw std::runtime_error("bad thing");
            case 2:
                throw 42;
            default:
                throw EAbort();
            }
        });
        bool loopWentOn = false;
        QTimer::singleShot(0, this, [&] {
            QTest::mouseClick(throwing, Qt::LeftButton);
            QTimer::singleShot(0, this, [&] {
                loopWentOn = true;
                QApplication::exit(5);
            });
        });
        QCOMPARE(QApplication::exec(), 5);
        delete throwing;
        QVERIFY(loopWentOn);
        QCOMPARE(m_boxes.size(), boxes);
        if (boxes) {
            QCOMPARE(m_boxes[0].text, text);
            QCOMPARE(m_boxes[0].caption, Application->Title());
            QCOMPARE(m_boxes[0].style, unsigned(MB_OK | MB_ICONERROR));
        }
    }

    void failedStartUpShowsOneBoxAndReturnsZero()
    {
        struct Broken : QWidget
        {
            Broken() { throw Exception(QStringLiteral("Не удалось создать окно")); }
        };
        Broken *broken = nullptr;
        const int result = Application->Guard([&broken] { Application->CreateForm(broken); });
        QCOMPARE(result, 0);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Не удалось создать окно."));
        QVERIFY(!broken);
    }

    void secondaryWindowsNeverEndTheProgram()
    {
        bool stillRunning = false;
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(0, TestForm, &QWidget::close);
            TestForm->ShowModal();
            QTimer::singleShot(0, AboutForm, &QWidget::close);
            AboutForm->ShowModal();
            QTimer::singleShot(50, this, [&] {
                stillRunning = MainForm->isVisible();
                QApplication::exit(7);
            });
        });
        QCOMPARE(QApplication::exec(), 7);
        QVERIFY(stillRunning);
    }

    // The last two end the event loop the way a person ends the program.
    void exitMenuEndsTheProgram()
    {
        QTimer::singleShot(0, MainForm->N4, &QAction::trigger);
        QCOMPARE(Application->Guard([] { Application->Run(); }), 0);
        QVERIFY(!MainForm->isVisible());
    }

    void closingTheWindowEndsTheProgram()
    {
        QTimer::singleShot(0, MainForm, &QWidget::close);
        QCOMPARE(Application->Guard([] { Application->Run(); }), 0);
        QVERIFY(!MainForm->isVisible());
    }

signals:
    void testShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == TestForm && event->type() == QEvent::Show)
            emit testShown();
        return false;
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TestMainForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
