#include "platform/Application.h"
#include "print/LessonPrinter.h"

#include <QAction>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

QToolBar *toolBarOf(QWidget *dialog)
{
    return dialog->findChild<QToolBar *>();
}

QWidget *printButton(QToolBar *bar)
{
    for (QAction *action : bar->actions())
        if (action->text() == QStringLiteral("Печать"))
            return bar->widgetForAction(action);
    return nullptr;
}

// What a key leads to: the window a key opened over the preview, or "closed".
QString outcomeAfter(QDialog *preview, const QString &key)
{
    QString outcome;
    // A window a key opens runs its own loop: look at it from inside, then close it.
    QTimer::singleShot(100, preview, [&] {
        QWidget *top = QApplication::activeModalWidget();
        if (top && top != preview) {
            outcome = QString::fromLatin1(top->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialog->reject();
        }
    });
    const QKeyCombination combination = QKeySequence(key)[0];
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preview,
                    combination.key(), combination.keyboardModifiers());
    QTest::qWait(200);
    if (outcome.isEmpty() && !preview->isVisible())
        outcome = QStringLiteral("closed");
    return outcome;
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT
    QTextDocument m_lesson;

    // Runs the preview of a short lesson, calling the check with it once it is up.
    void withPreview(const std::function<void(QPrintPreviewDialog *)> &check)
    {
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            QVERIFY(preview);
            QVERIFY(QTest::qWaitForWindowActive(preview));
            check(preview);
            checked = true;
            if (preview->isVisible())
                preview->reject();
        });
        QWidget owner;
        previewLesson(m_lesson, QStringLiteral("Печать таблицы Excel"), &owner);
        QVERIFY(checked);
    }

private slots:
    void initTestCase()
    {
        Application->Initialize();
        m_lesson.setPlainText(QStringLiteral("Строка урока"));
    }

    // Keys pressed in the preview, each where the focus has gone by then.
    void keys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Esc") << QStringList{"Esc"} << "closed";
        QTest::newRow("Ctrl+P") << QStringList{"Ctrl+P"} << "asks";
        QTest::newRow("Ctrl+P on a tool button")
            << QStringList{"Tab", "Tab", "Tab", "Ctrl+P"} << "asks";
        QTest::newRow("Esc on a tool button") << QStringList{"Tab", "Tab", "Esc"} << "closed";
    }
    void keys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, outcome);
        withPreview([&](QPrintPreviewDialog *preview) {
            QString last;
            for (const QString &key : keys)
                last = outcomeAfter(preview, key);
            // Printing asks where to: Qt's print dialog, or a file dialog with no printer.
            const bool asks = last.endsWith(QLatin1String("Dialog"));
            QCOMPARE(asks ? QStringLiteral("asks") : last, outcome);
        });
    }

    // Tab goes round every command of the tool bar that can be used, printing first of all.
    void tabReachesEveryButton()
    {
        withPreview([](QPrintPreviewDialog *preview) {
            QToolBar *bar = toolBarOf(preview);
            QVERIFY(bar);
            QSet<QWidget *> buttons;
            for (auto *button : bar->findChildren<QToolButton *>())
                if (button->isVisible() && button->isEnabled())
                    buttons << button;
            QVERIFY(buttons.size() >= 10);
            QWidget *print = printButton(bar);
            QVERIFY(buttons.contains(print));

            QList<QWidget *> reached;
            for (int i = 0; i < 3 * buttons.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                reached << QApplication::focusWidget();
            }
            for (QWidget *button : std::as_const(buttons))
                QVERIFY2(reached.contains(button), qPrintable(button->toolTip()));
            QWidget *firstButton = nullptr;
            for (QWidget *w : std::as_const(reached))
                if (buttons.contains(w) && !firstButton)
                    firstButton = w;
            QCOMPARE(firstButton, print);
        });
    }

    // On a full-HD screen at 200 % (this suite also runs so), printing stays in sight.
    void printStaysInSight()
    {
        withPreview([](QPrintPreviewDialog *preview) {
            QToolBar *bar = toolBarOf(preview);
            QWidget *print = printButton(bar);
            QVERIFY(print);
            QVERIFY(print->isVisible());
            QVERIFY(bar->rect().contains(print->geometry()));
            QVERIFY(preview->frameGeometry().width() <=
                    preview->screen()->availableGeometry().width());
        });
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TestPrintPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printpreview.moc"
