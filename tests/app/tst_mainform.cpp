#include "AboutUnit.h"
#include "MainUnit.h"
#include "MessageBoxes.h"
#include "TestUnit.h"
#include "common/Fixtures.h"
#include "common/Windows.h"
#include "platform/Application.h"
#include "platform/CategoryButtons.h"
#include "platform/Exception.h"
#include "platform/LinkOpener.h"
#include "platform/MainMenu.h"
#include "platform/MessageBox.h"
#include "platform/RichEdit.h"
#include "platform/TextZoom.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <sys/stat.h>

using fixture::lessonRead;

namespace {

// Each lesson file holds a line naming the path it was opened from.
const char *const kLessonFiles[] = {"0vvedeniye.rtf", "1.rtf", "2.rtf", "3.rtf", "4.rtf",
                                    "5.rtf",          "6.rtf", "7.rtf", "8.rtf"};

// Clicks like a person: press and release over the entry, and waits for the lesson.
void clickEntry(int position)
{
    QWidget *viewport = MainForm->CategoryButtons1->viewport();
    const QPoint at = MainForm->CategoryButtons1->itemRect(position).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QVERIFY(lessonRead());
}

QString viewText()
{
    lessonRead();
    return MainForm->JvRichEdit1->toPlainText();
}

// Presses keys as a person does, each to whatever has the keyboard: a space between presses,
// "Alt" alone for a lone Alt, other names as shortcuts are written ("Alt+Ф", "Ctrl+Q", "End").
void pressKeys(const QString &keys)
{
    for (const QString &name : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QCoreApplication::processEvents();
        // The offscreen platform leaves no window active once a menu closes; a window manager
        // hands the activation back to the window the menu belonged to.
        if (!QApplication::activePopupWidget() && !QApplication::activeWindow())
            MainForm->activateWindow();
        QWidget *target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::focusWidget();
        QVERIFY2(target, qPrintable(QStringLiteral("nothing has the keyboard before ") + name));
        if (name == QLatin1String("Alt")) {
            // Modifiers as held before each event, as the window system gives them.
            QTest::simulateEvent(target, true, Qt::Key_Alt, Qt::NoModifier, {}, false);
            QTest::simulateEvent(target, false, Qt::Key_Alt, Qt::AltModifier, {}, false);
            continue;
        }
        const QKeyCombination combination = QKeySequence(name)[0];
        QVERIFY2(combination.key() != Qt::Key_unknown, qPrintable(name));
        const bool typed = combination.keyboardModifiers() == Qt::NoModifier &&
                           combination.key() >= Qt::Key_Space && combination.key() < 0x10000 &&
                           name.size() == 1;
        QTest::sendKeyEvent(QTest::Click, target, combination.key(),
                            typed ? name.toLower() : QString(), combination.keyboardModifiers());
    }
}

// Where the keyboard is: an open menu by its name, the menu bar with its highlighted menu,
// the contents panel with its current item, or the focused widget's name.
QString keyboardPlace()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->objectName();
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing");
    if (focus == MainForm->MainMenu1) {
        const QAction *active = MainForm->MainMenu1->activeAction();
        return QStringLiteral("MainMenu1/") +
               (active && active->menu() ? active->menu()->objectName() : QStringLiteral("-"));
    }
    if (focus == MainForm->CategoryButtons1) {
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        const QModelIndex current = panel->currentIndex();
        return QStringLiteral("CategoryButtons1/") + (current == panel->categoryIndex()
                                                          ? panel->categoryCaption()
                                                          : QString::number(current.row()));
    }
    return focus->objectName();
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
    bool m_openerTakes = true; // whether the desktop has a program for the links handed over
    // The modal windows shown, by name, each with whether it was the modal one when it showed.
    QStringList m_shown;
    QList<bool> m_shownModal;
    QList<int> m_boxesBeforeShow;

private slots:
    void initTestCase()
    {
        QVERIFY(m_course.isValid());
        QDir(m_course.path()).mkdir(QStringLiteral("files"));
        for (const char *name : kLessonFiles)
            fixture::writeFile(m_course.filePath(QStringLiteral("files/") + QLatin1String(name)),
                               "Урок " + QByteArray(name));
        m_startDir = QDir::currentPath();

        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            m_boxes << request;
            return m_answer;
        });
        setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return m_openerTakes;
        });

        fixture::createProgramWindows();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        TestForm->installEventFilter(this);
        AboutForm->installEventFilter(this);
    }

    void init()
    {
        QVERIFY(QDir::setCurrent(m_course.path()));
        m_boxes.clear();
        m_opened.clear();
        m_openerTakes = true;
        m_shown.clear();
        m_shownModal.clear();
        m_boxesBeforeShow.clear();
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

    // The view says it is reading at once; a lesson chosen meanwhile is the one shown.
    void aNewerChoiceWinsOverAnOlderOne()
    {
        QWidget *viewport = MainForm->CategoryButtons1->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          MainForm->CategoryButtons1->itemRect(3).center());
        QCOMPARE(MainForm->JvRichEdit1->toPlainText(), QStringLiteral("Загрузка…"));
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          MainForm->CategoryButtons1->itemRect(4).center());
        QCOMPARE(viewText(), QStringLiteral("Урок 4.rtf"));
        // The older reading, done or not, never replaces it.
        QTest::qWait(50);
        QCOMPARE(viewText(), QStringLiteral("Урок 4.rtf"));
        QVERIFY(m_boxes.isEmpty());
    }

    // The text size set while a lesson is read is the size it is shown at.
    void zoomWhileReadingHolds()
    {
        TRichEdit *view = MainForm->JvRichEdit1;
        view->ZoomReset();
        QTest::mouseClick(MainForm->CategoryButtons1->viewport(), Qt::LeftButton, {},
                          MainForm->CategoryButtons1->itemRect(3).center());
        view->ZoomIn();
        view->ZoomIn();
        QVERIFY(lessonRead());
        QCOMPARE(textZoom(*view->document()), 1.2);
        QCOMPARE(view->document()->defaultFont(), view->font());
        view->ZoomReset();
        QCOMPARE(textZoom(*view->document()), 1.0);
    }

    // A named pipe in place of a lesson is never opened: the notice, at once.
    void aPipeInPlaceOfTheFileIsMissing()
    {
        const QString path = m_course.filePath(QStringLiteral("files/7.rtf"));
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        clickEntry(7);
        QFile::remove(path);
        QFile::rename(path + QStringLiteral(".away"), path);
        QCOMPARE(viewText(), QString());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Отсутствуют необходимые файлы"));
    }

    void sameEntryTwiceReloads()
    {
        const QString path = m_course.filePath(QStringLiteral("files/6.rtf"));
        clickEntry(6);
        fixture::writeFile(path, "Новый текст");
        clickEntry(6);
        QCOMPARE(viewText(), QStringLiteral("Новый текст"));
        fixture::writeFile(path, "Урок 6.rtf");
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
        // Russian whatever the system's language.
        QCOMPARE(enabled, (QStringList{"&Копировать", "Выделить &всё", "Найти…", "Печать…"}));
        QCOMPARE(disabled, (QStringList{"&Отменить", "&Вырезать", "Вст&авить", "&Удалить"}));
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
        QTest::newRow("left") << "https://example.com/a" << int(Qt::LeftButton)
                              << "https://example.com/a";
        QTest::newRow("right") << "https://example.com/a" << int(Qt::RightButton)
                               << "https://example.com/a";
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

    // With no program for an address, a notice names it; what is no address stays ignored.
    void aLinkNoProgramTakesIsNamed_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("named");
        QTest::newRow("web") << "https://example.com/a"
                             << "https://example.com/a";
        QTest::newRow("www") << "www.example.ru"
                             << "www.example.ru";
        QTest::newRow("mail") << "mailto:kniga@example.ru"
                              << "mailto:kniga@example.ru";
        QTest::newRow("local path") << "/usr/bin/xterm"
                                    << "";
    }
    void aLinkNoProgramTakesIsNamed()
    {
        QFETCH(QString, href);
        QFETCH(QString, named);
        m_openerTakes = false;
        TRichEdit *view = MainForm->JvRichEdit1;
        view->setHtml(QStringLiteral("<p>Смотрите <a href=\"%1\">ссылку</a> здесь</p>").arg(href));
        QTextCursor cursor(view->document());
        cursor.setPosition(12);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());

        if (named.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
            return;
        }
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].owner, MainForm);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ссылка не открыта"));
        QCOMPARE(m_boxes[0].style, unsigned(MB_OK | MB_ICONERROR));
        QVERIFY2(m_boxes[0].text.endsWith(QStringLiteral("\n\n") + named),
                 qPrintable(m_boxes[0].text));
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
        view->setHtml(
            QStringLiteral("<p><a href=\"https://example.com\">ссылка</a></p><p>дальше текст</p>"));
        QTextCursor cursor(view->document());
        cursor.setPosition(2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
        cursor.setPosition(12);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                            view->cursorRect(cursor).center());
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
        clickEntry(9);
        QTRY_COMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Перейти к выполнению теста?"));
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Тест"));
        QCOMPARE(m_boxes[0].style, unsigned(MB_ICONQUESTION | MB_YESNO));
        QCOMPARE(m_boxes[0].owner, MainForm);
        QTest::qWait(20);
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(viewText(), QStringLiteral("Урок 0vvedeniye.rtf"));
    }

    void acceptingTheTestShowsItModally()
    {
        clickEntry(0);
        clickEntry(9);
        QTRY_COMPARE(m_shown, QStringList{QStringLiteral("TestForm")});
        QCOMPARE(m_shownModal, QList<bool>{true});
        QCOMPARE(m_boxesBeforeShow, QList<int>{1}); // the question came first
        QTRY_VERIFY(!TestForm->isVisible());
        QCOMPARE(viewText(), QStringLiteral("Урок 0vvedeniye.rtf"));
    }

    // A quick second press while the first waits to run opens one question, not two.
    void aSecondPressWhileTheTestIsComingIsIgnored()
    {
        MainForm->CategoryButtons1->click(9);
        MainForm->CategoryButtons1->click(9);
        QTRY_COMPARE(m_shown.size(), 1);
        QTest::qWait(20);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_shown.size(), 1);
    }

    void keyboardReachesEverything_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("answer");

        const QString panel = QStringLiteral("CategoryButtons1/Содержание");
        QTest::newRow("F10") << panel << "F10"
                             << "MainMenu1/N1"
                             << "" << 0;
        QTest::newRow("lone Alt") << panel << "Alt"
                                  << "MainMenu1/N1"
                                  << "" << 0;
        QTest::newRow("Alt, right") << panel << "Alt Right"
                                    << "MainMenu1/N2"
                                    << "" << 0;
        QTest::newRow("Alt, left wraps") << panel << "Alt Left"
                                         << "MainMenu1/N2"
                                         << "" << 0;
        QTest::newRow("Alt, down opens") << panel << "Alt Down"
                                         << "N1"
                                         << "" << 0;
        QTest::newRow("F10, Enter opens") << panel << "F10 Return"
                                          << "N1"
                                          << "" << 0;
        QTest::newRow("Alt twice leaves") << panel << "Alt Alt" << panel << "" << 0;
        QTest::newRow("F10 twice leaves") << panel << "F10 F10" << panel << "" << 0;
        QTest::newRow("F10, Esc leaves") << panel << "F10 Esc" << panel << "" << 0;
        QTest::newRow("Alt from the view") << "JvRichEdit1"
                                           << "Alt Esc"
                                           << "JvRichEdit1"
                                           << "" << 0;
        QTest::newRow("Alt+Ф") << panel << "Alt+Ф"
                               << "N1"
                               << "" << 0;
        QTest::newRow("Alt+С") << panel << "Alt+С"
                               << "N2"
                               << "" << 0;
        QTest::newRow("menu, right") << panel << "Alt+Ф Right"
                                     << "N2"
                                     << "" << 0;
        QTest::newRow("menu, Esc to the bar") << panel << "Alt+Ф Esc"
                                              << "MainMenu1/N1"
                                              << "" << 0;
        QTest::newRow("menu, Esc twice") << panel << "Alt+Ф Esc Esc" << panel << "" << 0;
        QTest::newRow("About by Enter") << panel << "Alt+С Return" << panel << "AboutForm" << 0;
        QTest::newRow("About by letter") << panel << "Alt+С О" << panel << "AboutForm" << 0;
        QTest::newRow("About from F10")
            << panel << "F10 Left Down Return" << panel << "AboutForm" << 0;
        QTest::newRow("About from the view") << "JvRichEdit1"
                                             << "Alt+С Return"
                                             << "JvRichEdit1"
                                             << "AboutForm" << 0;
        QTest::newRow("Tab into the contents") << "JvRichEdit1"
                                               << "Tab" << panel << "" << 0;
        QTest::newRow("down to the first entry") << "JvRichEdit1"
                                                 << "Tab Down"
                                                 << "CategoryButtons1/0"
                                                 << "" << 0;
        QTest::newRow("End") << panel << "End"
                             << "CategoryButtons1/9"
                             << "" << 0;
        QTest::newRow("End, Home") << panel << "End Home" << panel << "" << 0;
        QTest::newRow("Page Down") << panel << "PgDown"
                                   << "CategoryButtons1/9"
                                   << "" << 0;
        QTest::newRow("Page Up") << panel << "End PgUp" << panel << "" << 0;
        QTest::newRow("up stops at the top") << panel << "Up Up" << panel << "" << 0;
        QTest::newRow("down stops at the bottom") << panel << "End Down"
                                                  << "CategoryButtons1/9"
                                                  << "" << 0;
        QTest::newRow("type a first letter") << panel << "Л"
                                             << "CategoryButtons1/8"
                                             << "" << 0;
        QTest::newRow("type it again") << panel << "П П"
                                       << "CategoryButtons1/7"
                                       << "" << 0;
        QTest::newRow("Enter opens a lesson") << panel << "Down Down Return"
                                              << "CategoryButtons1/1"
                                              << "Урок 2.rtf" << 0;
        QTest::newRow("Enter on the test, No") << panel << "End Return"
                                               << "CategoryButtons1/9"
                                               << "?" << int(IDNO);
        QTest::newRow("Enter on the test, Yes") << panel << "End Enter"
                                                << "CategoryButtons1/9"
                                                << "?TestForm" << int(IDYES);
        QTest::newRow("Esc in the contents") << panel << "End Esc"
                                             << "CategoryButtons1/9"
                                             << "" << 0;
    }
    void keyboardReachesEverything()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, place);
        QFETCH(QString, opened);
        QFETCH(int, answer);
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        panel->keyboardSearch({}); // typing starts afresh
        panel->setCurrentIndex({});
        panel->setSelectedIndex(-1);
        MainForm->JvRichEdit1->setPlainText(QStringLiteral("Выберите тему"));
        if (start.startsWith(QLatin1String("CategoryButtons1"))) {
            panel->setFocus(Qt::TabFocusReason);
            panel->setCurrentIndex(panel->categoryIndex());
        } else
            MainForm->findChild<QWidget *>(start)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(keyboardPlace(), start);
        m_answer = answer;

        pressKeys(keys);
        QTest::qWait(20); // whatever a key sets off runs now
        if (!QApplication::activePopupWidget() && !QApplication::activeWindow())
            MainForm->activateWindow();

        const bool asks = opened.startsWith(QLatin1Char('?'));
        const QString window = asks ? opened.mid(1) : opened;
        QCOMPARE(m_boxes.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(m_boxes[0].text, QStringLiteral("Перейти к выполнению теста?"));
        if (window.startsWith(QStringLiteral("Урок"))) {
            QCOMPARE(viewText(), window);
            QVERIFY(m_shown.isEmpty());
        } else {
            QCOMPARE(m_shown.join(QLatin1Char(',')), window);
            QCOMPARE(m_shownModal, QList<bool>(m_shown.size(), true));
            QTRY_VERIFY(!AboutForm->isVisible() && !TestForm->isVisible());
        }
        QTRY_COMPARE(keyboardPlace(), place);

        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (QApplication::focusWidget() == MainForm->MainMenu1)
            pressKeys(QStringLiteral("Esc"));
    }

    void keysOnTheCategoryFoldIt_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QString>("place");
        QTest::newRow("Enter") << "Return" << true << "CategoryButtons1/Содержание";
        QTest::newRow("Enter twice") << "Return Return" << false << "CategoryButtons1/Содержание";
        QTest::newRow("Space") << "Space" << true << "CategoryButtons1/Содержание";
        QTest::newRow("Left") << "Left" << true << "CategoryButtons1/Содержание";
        QTest::newRow("Left, Right") << "Left Right" << false << "CategoryButtons1/Содержание";
        QTest::newRow("from an entry") << "Down Left Left" << true << "CategoryButtons1/Содержание";
        QTest::newRow("folded, End") << "Return End" << true << "CategoryButtons1/Содержание";
    }
    void keysOnTheCategoryFoldIt()
    {
        QFETCH(QString, keys);
        QFETCH(bool, collapsed);
        QFETCH(QString, place);
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        panel->setCollapsed(false);
        panel->setCurrentIndex(panel->categoryIndex());
        panel->setFocus(Qt::TabFocusReason);
        pressKeys(keys);
        QCOMPARE(panel->isCollapsed(), collapsed);
        QCOMPARE(keyboardPlace(), place);
        QVERIFY(m_boxes.isEmpty());
        panel->setCollapsed(false);
    }

    // A screen reader's press returns at once; the window it opens then shows, modally.
    void accessibilityPressReturnsBeforeTheWindowCloses()
    {
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(MainForm->N2);
        QVERIFY(menu);
        QAccessibleInterface *item = nullptr;
        for (int i = 0; i < menu->childCount(); ++i)
            if (menu->child(i)->text(QAccessible::Name) == QStringLiteral("О программе"))
                item = menu->child(i);
        QVERIFY(item);
        QVERIFY(item->actionInterface());
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(m_shown.isEmpty()); // back here before the window even showed
        QTRY_COMPARE(m_shown, QStringList{QStringLiteral("AboutForm")});
        QCOMPARE(m_shownModal, QList<bool>{true});
        QTRY_VERIFY(!AboutForm->isVisible());
    }

    // The same for the test entry, pressed with Enter: the question first, then the window.
    void testEntryReturnsBeforeTheWindowCloses()
    {
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        panel->setFocus(Qt::TabFocusReason);
        panel->setSelectedIndex(9);
        QTest::keyClick(panel, Qt::Key_Return);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_shown.isEmpty());
        QTRY_COMPARE(m_shown, QStringList{QStringLiteral("TestForm")});
        QCOMPARE(m_boxesBeforeShow, QList<int>{1});
        QCOMPARE(m_shownModal, QList<bool>{true});
    }

    void accessibleEntriesComeFromTheView()
    {
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        panel->setFocus(Qt::TabFocusReason);
        panel->setSelectedIndex(3);
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(tree);
        QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Содержание"));
        QStringList names;
        QList<QAccessible::State> states;
        for (int i = 0; i < tree->childCount(); ++i)
            if (QAccessibleInterface *child = tree->child(i);
                child->role() == QAccessible::TreeItem) {
                names << child->text(QAccessible::Name);
                states << child->state();
            }
        const QStringList expected = {
            QStringLiteral("Содержание"),
            QStringLiteral("Введение"),
            QStringLiteral("Экранный интерфейс Microsoft Excel"),
            QStringLiteral("Основные элементы электронной таблицы"),
            QStringLiteral("Создание рабочей книги"),
            QStringLiteral("Выполнение операций с книгами"),
            QStringLiteral("Операции с листами рабочей книги"),
            QStringLiteral("Печать таблицы Excel"),
            QStringLiteral("Печать рабочих листов книги Excel"),
            QStringLiteral("Литература"),
            QStringLiteral("Проверочный тест"),
        };
        QCOMPARE(names, expected);
        QVERIFY(states[0].expandable && states[0].expanded);
        QVERIFY(states[4].selected && states[4].focused);
        QVERIFY(states[1].selectable && !states[1].selected && !states[1].focused);

        panel->setCollapsed(true);
        int visibleItems = 0;
        for (int i = 0; i < tree->childCount(); ++i)
            visibleItems += tree->child(i)->role() == QAccessible::TreeItem;
        QCOMPARE(visibleItems, 1);
        panel->setCollapsed(false);
    }

    // A screen reader's press on an entry does what Enter does; on the category it folds it.
    void screenReaderPressDoesWhatEnterDoes_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("collapsed");
        const QString press = QAccessibleActionInterface::pressAction();
        QTest::newRow("Введение") << "Введение" << press << "Урок 0vvedeniye.rtf" << QStringList()
                                  << false;
        QTest::newRow("crossed") << "Экранный интерфейс Microsoft Excel" << press << "Урок 2.rtf"
                                 << QStringList() << false;
        QTest::newRow("test") << "Проверочный тест" << press << "Урок 8.rtf"
                              << QStringList{"TestForm"} << false;
        QTest::newRow("category") << "Содержание" << QAccessibleActionInterface::toggleAction()
                                  << "Урок 8.rtf" << QStringList() << true;
    }
    void screenReaderPressDoesWhatEnterDoes()
    {
        QFETCH(QString, entry);
        QFETCH(QString, action);
        QFETCH(QString, lesson);
        QFETCH(QStringList, shown);
        QFETCH(bool, collapsed);
        TCategoryButtons *panel = MainForm->CategoryButtons1;
        clickEntry(8);
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(panel);
        QAccessibleInterface *item = nullptr;
        for (int i = 0; i < tree->childCount(); ++i)
            if (QAccessibleInterface *child = tree->child(i);
                child->role() == QAccessible::TreeItem && child->text(QAccessible::Name) == entry)
                item = child;
        QVERIFY(item);
        QCOMPARE(tree->child(tree->indexOfChild(item)), item);
        QVERIFY(item->actionInterface());
        QCOMPARE(item->actionInterface()->actionNames().value(0), action);
        QVERIFY(item->rect().intersects(
            QRect(panel->viewport()->mapToGlobal(QPoint()), panel->viewport()->size())));

        item->actionInterface()->doAction(action);
        QTRY_COMPARE(m_shown, shown);
        QTRY_VERIFY(!TestForm->isVisible());
        QCOMPARE(viewText(), lesson);
        QCOMPARE(panel->isCollapsed(), collapsed);
        panel->setCollapsed(false);
    }

    // Captions read as given: the letter marked for the keyboard adds no stray "&".
    void menuCaptionsReadAsGiven_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("N1") << "N1"
                            << "Файл";
        QTest::newRow("N4") << "N4"
                            << "Выход";
        QTest::newRow("N2") << "N2"
                            << "Справка";
        QTest::newRow("N3") << "N3"
                            << "О программе";
    }
    void menuCaptionsReadAsGiven()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QAction *action = MainForm->findChild<QAction *>(item);
        if (auto *menu = MainForm->findChild<QMenu *>(item))
            action = menu->menuAction();
        QVERIFY(action);
        QCOMPARE(action->iconText(), caption);
        QCOMPARE(QString(action->text()).remove(QLatin1Char('&')), caption);
        QCOMPARE(action->text().count(QLatin1Char('&')), 1);

        QWidget *owner = action->menu()
                             ? static_cast<QWidget *>(MainForm->MainMenu1)
                             : static_cast<QWidget *>(action->associatedObjects().constFirst());
        QAccessibleInterface *parent = QAccessible::queryAccessibleInterface(owner);
        QStringList names;
        for (int i = 0; i < parent->childCount(); ++i)
            names << parent->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains(caption), qPrintable(names.join(QLatin1Char(','))));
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

    // The last test ends the event loop each way a person ends the program.
    void everyWayOutEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu item") << "N4";
        QTest::newRow("close button") << "close";
        QTest::newRow("Ctrl+Q") << "Ctrl+Q";
        QTest::newRow("menu by keyboard") << "Alt+Ф Up Return";
        QTest::newRow("menu letter") << "Alt+Ф В";
        QTest::newRow("menu from F10") << "F10 Down Up Return";
    }
    void everyWayOutEndsTheProgram()
    {
        QFETCH(QString, how);
        QTimer::singleShot(0, MainForm, [how] {
            if (how == QLatin1String("N4")) {
                MainForm->N4->trigger();
            } else if (how == QLatin1String("close")) {
                MainForm->close();
            } else {
                QVERIFY(QTest::qWaitForWindowActive(MainForm));
                MainForm->CategoryButtons1->setFocus();
                pressKeys(how);
            }
        });
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, this, [] { QApplication::exit(1); });
        stuck.start(5000);
        QCOMPARE(Application->Guard([] { Application->Run(); }), 0);
        QVERIFY2(stuck.isActive(), "the program did not end");
        QVERIFY(!MainForm->isVisible());
    }

protected:
    // A modal window is noted as it shows and then closed as a person closes it: the About
    // window with its OK button, the test window with the title bar's close button.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && (watched == TestForm || watched == AboutForm)) {
            auto *window = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, this, [this, window] {
                if (!window->isVisible())
                    return;
                m_shown << window->objectName();
                m_shownModal << (QApplication::activeModalWidget() == window);
                m_boxesBeforeShow << int(m_boxes.size());
                if (window == AboutForm)
                    QTest::mouseClick(AboutForm->Button1, Qt::LeftButton);
                else
                    window->close();
            });
        }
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
