#include "MessageBoxes.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestMessageBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Application->Initialize(); }
    void cleanup() { setMessageBoxHandler({}); }

    void cases_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<unsigned>("style");
        QTest::newRow("missing files") << int(Message::MissingFiles) << "Отсутствуют необходимые файлы"
                                       << "Ошибка загрузки файлов" << 0x10u;
        QTest::newRow("start test") << int(Message::StartTest) << "Перейти к выполнению теста?" << "Тест" << 0x24u;
        QTest::newRow("check answers") << int(Message::CheckAnswers) << "Вы уверены?" << "Проверка ответов" << 0x24u;
    }
    void cases()
    {
        QFETCH(int, message);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(unsigned, style);
        QWidget owner;
        QList<MessageBoxRequest> seen;
        setMessageBoxHandler([&seen](const MessageBoxRequest &r) {
            seen << r;
            return int(IDYES);
        });
        ShowMessage(Message(message), &owner);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].owner, &owner);
        QCOMPARE(seen[0].text, text);
        QCOMPARE(seen[0].caption, caption);
        QCOMPARE(seen[0].style, style);
    }

    void onlyYesGoesOn_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("Yes") << int(IDYES) << true;
        QTest::newRow("No") << int(IDNO) << false;
        QTest::newRow("OK") << int(IDOK) << false;
        QTest::newRow("Cancel") << int(IDCANCEL) << false;
        QTest::newRow("failed call") << 0 << false;
    }
    void onlyYesGoesOn()
    {
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        setMessageBoxHandler([answer](const MessageBoxRequest &) { return answer; });
        QCOMPARE(Confirm(Message::StartTest, nullptr), goesOn);
        QCOMPARE(Confirm(Message::CheckAnswers, nullptr), goesOn);
    }

    // A real box, answered from here: under a Russian locale Qt's own translation labels it.
    void realQuestionBoxSpeaksRussian()
    {
        QStringList labels;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            icon = box->icon();
            title = box->windowTitle();
            for (QAbstractButton *button : box->buttons())
                labels << button->text().remove(QLatin1Char('&'));
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!Confirm(Message::StartTest, nullptr));
        labels.sort();
        QCOMPARE(labels, QStringList({QStringLiteral("Да"), QStringLiteral("Нет")}));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(title, QStringLiteral("Тест"));
    }

    void realNoticeHasOneButton()
    {
        int buttons = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            icon = box->icon();
            buttons = int(box->buttons().size());
            box->buttons().first()->click();
        });
        ShowMessage(Message::MissingFiles, nullptr);
        QCOMPARE(buttons, 1);
        QCOMPARE(icon, QMessageBox::Critical);
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TestMessageBoxes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messageboxes.moc"
