#include "platform/CategoryButtons.h"

#include <QApplication>
#include <QTest>

namespace {
// Colours of an entry's inside, by its state, from the panel's own settings.
QColor regular()
{
    return toQColor(clWhite);
}
QColor selected()
{
    return QColor(0xC6, 0xD3, 0xEF);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3;
}
} // namespace

// The contents panel on its own: its look in each state and what the mouse does.
class TestCategoryButtons : public QObject
{
    Q_OBJECT
private:
    TCategoryButtons *m_panel = nullptr;
    QList<int> m_clicks;

    // A spot inside the entry, right of its caption and away from its outline.
    QColor entryColour(int index)
    {
        const QRect r = m_panel->itemRect(index);
        return m_panel->viewport()->grab().toImage().pixelColor(r.right() - 6, r.center().y());
    }

private slots:
    void init()
    {
        m_clicks.clear();
        m_panel = new TCategoryButtons;
        std::vector<TCategoryButtons::Item> items;
        for (int i = 0; i < 4; ++i)
            items.push_back({QStringLiteral("Пункт %1").arg(i), -1, [this, i](QObject *sender) {
                                 QCOMPARE(sender, m_panel);
                                 m_clicks << i;
                             }});
        m_panel->setCategory(QStringLiteral("Содержание"), 16771818, std::move(items));
        m_panel->resize(265, 200);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel));
    }
    void cleanup() { delete m_panel; }

    void sizes()
    {
        QCOMPARE(m_panel->headerRect().height(), 22);
        for (int i = 0; i < m_panel->count(); ++i) {
            QCOMPARE(m_panel->itemRect(i).height(), 24);
            QCOMPARE(m_panel->itemRect(i).left(), 14);
            QCOMPARE(m_panel->itemRect(i).right(), m_panel->viewport()->width() - 3);
        }
        QCOMPARE(m_panel->itemRect(1).top(), m_panel->itemRect(0).bottom() + 1);
    }

    void entryColours_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<int>("hover");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("regular") << -1 << -1 << regular();
        QTest::newRow("selected") << 1 << -1 << selected();
        QTest::newRow("under the pointer") << -1 << 1 << selected();
        QTest::newRow("selected and under the pointer") << 1 << 1 << selected().darker(115);
        QTest::newRow("pointer on another entry") << 2 << 1 << selected();
    }
    void entryColours()
    {
        QFETCH(int, select);
        QFETCH(int, hover);
        QFETCH(QColor, colour);
        m_panel->clearFocus(); // the focus mark tints the entry
        m_panel->setSelectedIndex(select);
        QTest::mouseMove(m_panel->viewport(), QPoint(100, m_panel->itemRect(3).bottom() + 20));
        if (hover >= 0)
            QTest::mouseMove(m_panel->viewport(), m_panel->itemRect(hover).center());
        QTRY_COMPARE(m_panel->hotIndex(), hover);
        const QColor seen = entryColour(1);
        QVERIFY2(near(seen, colour),
                 qPrintable(seen.name() + QStringLiteral(" for ") + colour.name()));
    }

    void categoryGradient()
    {
        const QImage image = m_panel->viewport()->grab().toImage();
        const int y = m_panel->headerRect().center().y();
        QVERIFY(near(image.pixelColor(2, y + 30), QColor(0xEA, 0xEA, 0xFF)));
        QVERIFY(near(image.pixelColor(m_panel->viewport()->width() - 2, y), toQColor(clWindow)));
        // Below the category's area the panel shows its plain background.
        QVERIFY(near(image.pixelColor(2, m_panel->itemRect(3).bottom() + 10), toQColor(clWindow)));
    }

    void focusMarkShowsOnTheCurrentEntry()
    {
        m_panel->clearFocus();
        m_panel->setSelectedIndex(2);
        const QImage unfocused = m_panel->viewport()->grab(m_panel->itemRect(2)).toImage();
        m_panel->activateWindow();
        m_panel->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_panel->hasFocus());
        const QImage focused = m_panel->viewport()->grab(m_panel->itemRect(2)).toImage();
        QVERIFY(focused != unfocused);
    }

    void mouse_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("selected");
        QTest::newRow("left click") << "click 2" << QList<int>{2} << 2;
        QTest::newRow("right click") << "right 2" << QList<int>{} << -1;
        QTest::newRow("release elsewhere") << "press 1 release 3" << QList<int>{} << 1;
        QTest::newRow("double click is two") << "double 3" << QList<int>{3, 3} << 3;
        QTest::newRow("band left of the entries") << "band 0" << QList<int>{} << -1;
        QTest::newRow("below the entries") << "below" << QList<int>{} << -1;
        QTest::newRow("header folds") << "header" << QList<int>{} << -1;
        QTest::newRow("header double click folds and unfolds")
            << "double header" << QList<int>{} << -1;
    }
    void mouse()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, clicks);
        QFETCH(int, selected);
        QWidget *viewport = m_panel->viewport();
        const QStringList words = action.split(QLatin1Char(' '));
        const auto at = [this](const QString &word) {
            return word == QLatin1String("header") ? m_panel->headerRect().center()
                                                   : m_panel->itemRect(word.toInt()).center();
        };
        if (words[0] == QLatin1String("click"))
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at(words[1]));
        else if (words[0] == QLatin1String("right"))
            QTest::mouseClick(viewport, Qt::RightButton, {}, at(words[1]));
        else if (words[0] == QLatin1String("double")) {
            // As the window system delivers it: the second press comes with a double click.
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at(words[1]));
            QTest::mousePress(viewport, Qt::LeftButton, {}, at(words[1]));
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(words[1]));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(words[1]));
        } else if (words[0] == QLatin1String("press")) {
            QTest::mousePress(viewport, Qt::LeftButton, {}, at(words[1]));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(words[3]));
        } else if (words[0] == QLatin1String("band"))
            QTest::mouseClick(viewport, Qt::LeftButton, {},
                              QPoint(5, m_panel->itemRect(words[1].toInt()).center().y()));
        else if (words[0] == QLatin1String("below"))
            QTest::mouseClick(viewport, Qt::LeftButton, {},
                              QPoint(100, m_panel->itemRect(3).bottom() + 20));
        else
            QTest::mouseClick(viewport, Qt::LeftButton, {}, m_panel->headerRect().center());
        QCOMPARE(m_clicks, clicks);
        QCOMPARE(m_panel->selectedIndex(), selected);
        QCOMPARE(m_panel->isCollapsed(), action == QLatin1String("header"));
    }
};

QTEST_MAIN(TestCategoryButtons)
#include "tst_categorybuttons.moc"
