#include "MessageBoxes.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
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
        QTest::newRow("missing files")
            << int(Message::MissingFiles) << "Отсутствуют необходимые файлы"
            << "Ошибка загрузки файлов" << 0x10u;
        QTest::newRow("start test") << int(Message::StartTest) << "Перейти к выполнению теста?"
                                    << "Тест" << 0x24u;
        QTest::newRow("check answers") << int(Message::CheckAnswers) << "Вы уверены?"
                                       << "Проверка ответов" << 0x24u;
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

    // Real boxes, answered from here. Their buttons speak Russian whatever the locale (this
    // suite also runs under C.UTF-8 and at 200 %), their caption fits, their icon is drawn
    // for the screen's density.
    void realBoxes_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("missing files") << int(Message::MissingFiles) << "Ошибка загрузки файлов"
                                       << int(QMessageBox::Critical) << QStringList{"ОК"};
        QTest::newRow("start test") << int(Message::StartTest) << "Тест"
                                    << int(QMessageBox::Question) << QStringList{"Да", "Нет"};
        QTest::newRow("check answers") << int(Message::CheckAnswers) << "Проверка ответов"
                                       << int(QMessageBox::Question) << QStringList{"Да", "Нет"};
    }
    void realBoxes()
    {
        QFETCH(int, message);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QStringList, labels);
        const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        QStringList seen;
        QString title;
        int shownIcon = -1;
        int width = 0;
        QPixmap picture;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            shownIcon = box->icon();
            // A box never grows beyond its screen (400 pixels wide here at 200 %).
            width = box->width() + std::max(0, captionFitWidth(caption, titleFont) -
                                                   box->screen()->availableGeometry().width());
            picture = box->iconPixmap();
            for (QAbstractButton *button : box->buttons())
                seen << button->text().remove(QLatin1Char('&'));
            QAbstractButton *no = box->button(QMessageBox::No);
            (no ? no : box->buttons().first())->click();
        });
        ShowMessage(Message(message), nullptr);
        seen.sort();
        labels.sort();
        QCOMPARE(seen, labels);
        QCOMPARE(title, caption);
        QCOMPARE(shownIcon, icon);
        QVERIFY2(width >= captionFitWidth(caption, titleFont), qPrintable(QString::number(width)));
        const qreal density = qApp->devicePixelRatio();
        QCOMPARE(picture.devicePixelRatio(), density);
        QVERIFY(picture.width() >= 32 * density);
    }

    void linkNotice()
    {
        QWidget owner;
        QList<MessageBoxRequest> seen;
        setMessageBoxHandler([&seen](const MessageBoxRequest &r) {
            seen << r;
            return int(IDOK);
        });
        ShowLinkNotOpened(QStringLiteral(" https://example.com/путь "), &owner);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].owner, &owner);
        QCOMPARE(seen[0].caption, QStringLiteral("Ссылка не открыта"));
        QCOMPARE(seen[0].text, QStringLiteral("Не удалось открыть ссылку: на компьютере нет "
                                              "программы для таких адресов.\n\n"
                                              "https://example.com/путь"));
        QCOMPARE(seen[0].style, 0x10u);
    }

    // A notice's text is copied with the keyboard alone; a question's text takes no focus.
    void noticeTextCanBeCopied_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<bool>("copied");
        QTest::newRow("notice") << "Адрес: https://example.com" << unsigned(MB_OK | MB_ICONERROR)
                                << true;
        QTest::newRow("question") << "Вы уверены?" << unsigned(MB_YESNO | MB_ICONQUESTION) << false;
    }
    void noticeTextCanBeCopied()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, style);
        QFETCH(bool, copied);
        QApplication::clipboard()->clear();
        bool found = false;
        bool focusable = false;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (label->text() != text)
                    continue;
                found = true;
                focusable = label->focusPolicy() & Qt::TabFocus;
                label->setFocus(Qt::TabFocusReason);
                QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            }
            box->buttons().constLast()->click();
        });
        MessageBox(nullptr, text, QStringLiteral("Заголовок"), style);
        QVERIFY(found);
        QCOMPARE(focusable, copied);
        QCOMPARE(QApplication::clipboard()->text(), copied ? text : QString());
    }

    // The room asked for: the caption in a bold title face a size larger than the given one,
    // beside at least a window-menu icon and three buttons each a line high.
    void captionRoom_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("short") << "Тест";
        QTest::newRow("check question") << "Проверка ответов";
        QTest::newRow("error box") << "Ошибка загрузки файлов";
        QTest::newRow("empty") << "";
    }
    void captionRoom()
    {
        QFETCH(QString, caption);
        const QFont font = QApplication::font("QMdiSubWindowTitleBar");
        QFont bold = font;
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const int room = captionFitWidth(caption, font);
        QVERIFY(room >= metrics.horizontalAdvance(caption) + 4 * metrics.height());
        QVERIFY(captionFitWidth(caption + QStringLiteral(" ответов"), font) > room);
    }

    void iconsDrawnForTheDensity_data()
    {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<qreal>("density");
        QTest::newRow("question, 100 %") << unsigned(MB_ICONQUESTION | MB_YESNO) << 1.0;
        QTest::newRow("question, 200 %") << unsigned(MB_ICONQUESTION | MB_YESNO) << 2.0;
        QTest::newRow("error, 150 %") << unsigned(MB_ICONERROR) << 1.5;
        QTest::newRow("error, 300 %") << unsigned(MB_ICONERROR) << 3.0;
    }
    void iconsDrawnForTheDensity()
    {
        QFETCH(unsigned, style);
        QFETCH(qreal, density);
        const QPixmap picture = messageBoxIcon(style).pixmap(QSize(32, 32), density);
        QCOMPARE(picture.size(), QSize(32, 32) * density);
        QCOMPARE(picture.devicePixelRatio(), density);
        // Drawn, not enlarged: the round badge's edge blends over about one physical pixel
        // at every density, so the half-transparent ring stays as thin as at 100 %.
        const QImage image = picture.toImage();
        int blended = 0;
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, image.height() / 2));
            if (alpha > 0 && alpha < 255)
                ++blended;
        }
        QVERIFY2(blended <= 4, qPrintable(QString::number(blended)));
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 8)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void noIconForOtherStyles() { QVERIFY(messageBoxIcon(MB_OK).isNull()); }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TestMessageBoxes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messageboxes.moc"
