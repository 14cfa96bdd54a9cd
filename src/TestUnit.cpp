#include "TestUnit.h"

#include "MessageBoxes.h"
#include "Verdict.h"
#include "platform/Colors.h"
#include "platform/Tag.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

TTestForm *TestForm = nullptr;

namespace {
// Places are left, top, width, height in the parent's client coordinates.
struct QuestionGroup
{
    QRect place;
    int labelWidth;
    const char16_t *question;
};

// GroupBox1 to GroupBox9 with Label1 to Label9; three columns of three.
const QuestionGroup kGroups[] = {
    {{8, 8, 233, 93}, 112, u"1. Microsoft Excel - это"},
    {{8, 107, 233, 106}, 190, u"2. Файл с расширением XLS содержит"},
    {{8, 219, 233, 109}, 241, u"3. При выделении одного фрагмента на рабочем листе, выделяется"},
    {{256, 8, 233, 93}, 222, u"4. Можно ли выделить на рабочем листе несколько фрагментов?"},
    {{256, 107, 233, 106},
     222,
     u"5. Для выделения мышкой нескольких областей следует прижать клавишу"},
    {{256, 219, 233, 109},
     218,
     u"6. Можно ли изменить имя рабочего листа и названия рабочей книги?"},
    {{504, 8, 233, 93}, 169, u"7. В Excel можно открыть "},
    {{504, 107, 233, 106},
     222,
     u"8. Можно ли сохранить в файле на диске отдельно созданную таблицу, не сохраняя при этом "
     u"всю рабочую книгу?"},
    {{504, 219, 233, 109}, 217, u"9. Как можно изменить ширину столбца?"},
};

enum class Kind
{
    Radio,
    Check
};
enum Wrap : bool
{
    OneLine = false,
    WordWrap = true
};

struct AnswerOption
{
    int group;
    const char *name;
    Kind kind;
    int top, width, height;
    const char16_t *caption;
    int tag;
    Wrap wrap;
};

constexpr int kOptionLeft = 24;
// The verdict mark, in the band left of the options.
constexpr int kMarkLeft = 5;
constexpr int kMarkSize = 13;

// Every option in its group's child order, which is also top-to-bottom order;
// Tag 1 marks a correct answer.
const AnswerOption kOptions[] = {
    {1, "RadioButton1", Kind::Radio, 24, 145, 17, u"Графический редактор", 0, OneLine},
    {1, "RadioButton2", Kind::Radio, 40, 145, 17, u"Текстовый процессор", 0, OneLine},
    {1, "RadioButton3", Kind::Radio, 56, 145, 17, u"Операционная система", 0, OneLine},
    {1, "RadioButton4", Kind::Radio, 72, 145, 17, u"Табличный процессор", 1, OneLine},
    {2, "RadioButton5", Kind::Radio, 24, 145, 17, u"Только одну таблицу", 0, OneLine},
    {2, "RadioButton6", Kind::Radio, 40, 214, 28,
     u"Несколько рабочих листов, образующих рабочую книгу", 1, WordWrap},
    {2, "RadioButton7", Kind::Radio, 69, 145, 17, u"Лист с диаграммой", 0, OneLine},
    {2, "RadioButton8", Kind::Radio, 85, 145, 17, u"Несколько таблиц", 0, OneLine},
    {3, "RadioButton9", Kind::Radio, 40, 145, 17, u"Прямоугольная область", 1, OneLine},
    {3, "RadioButton10", Kind::Radio, 56, 190, 18, u"Область произвольной формы", 0, WordWrap},
    {3, "RadioButton11", Kind::Radio, 72, 145, 17, u"Только столбец", 0, OneLine},
    {3, "RadioButton12", Kind::Radio, 88, 145, 17, u"Только строка", 0, OneLine},
    {4, "RadioButton13", Kind::Radio, 40, 145, 17, u"Да", 1, OneLine},
    {4, "RadioButton14", Kind::Radio, 56, 190, 18, u"Нет", 0, WordWrap},
    {4, "RadioButton15", Kind::Radio, 72, 145, 17, u"Вопрос лишен смысла", 0, OneLine},
    {5, "RadioButton16", Kind::Radio, 34, 41, 17, u"Esc", 0, OneLine},
    {5, "RadioButton18", Kind::Radio, 50, 49, 17, u"Shift", 0, OneLine},
    {5, "RadioButton19", Kind::Radio, 66, 49, 17, u"Ctrl", 1, OneLine},
    {5, "RadioButton17", Kind::Radio, 82, 49, 17, u"Alt", 0, OneLine},
    {6, "RadioButton20", Kind::Radio, 40, 145, 17, u"Рабочего листа", 0, OneLine},
    {6, "RadioButton21", Kind::Radio, 56, 190, 18, u"Только рабочей книги", 0, WordWrap},
    {6, "RadioButton22", Kind::Radio, 72, 206, 17, u"И рабочего листа, и рабочей книги", 1,
     OneLine},
    {6, "RadioButton23", Kind::Radio, 88, 193, 17, u"Нельзя ни при каких случаях", 0, OneLine},
    {7, "CheckBox1", Kind::Check, 24, 169, 17, u"Более одной рабочей книги", 1, OneLine},
    {7, "CheckBox2", Kind::Check, 40, 177, 17, u"Не более одной рабочей книги", 0, OneLine},
    {7, "CheckBox3", Kind::Check, 56, 169, 17, u"Более одного рабочего листа", 1, OneLine},
    {7, "CheckBox4", Kind::Check, 73, 193, 17, u"Не более одного рабочего листа", 0, OneLine},
    {8, "RadioButton24", Kind::Radio, 50, 41, 17, u"Да", 0, OneLine},
    {8, "RadioButton25", Kind::Radio, 66, 49, 17, u"Нет", 1, OneLine},
    {8, "RadioButton26", Kind::Radio, 82, 206, 17, u"Можно, если нажать клавишу Ctrl", 0, OneLine},
    {9, "CheckBox5", Kind::Check, 24, 129, 17, u"С помощью мыши", 1, OneLine},
    {9, "CheckBox6", Kind::Check, 40, 129, 17, u"Через меню Формат", 1, OneLine},
    {9, "CheckBox7", Kind::Check, 56, 206, 17, u"С помощью использования формул", 0, OneLine},
    {9, "CheckBox8", Kind::Check, 72, 121, 17, u"Через меню Файл", 0, OneLine},
};

// A captionless group: a thin frame over its own colour, which fills the whole box. Once
// the check has coloured it, a tick or a cross in its corner says the same to those who
// cannot tell the two colours apart.
class TGroupBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

    // Where the mark goes: in the band left of the options, which no text reaches at any
    // scale, halfway down a bracket that spans all the options, so that it reads as said of
    // the whole group rather than of the option beside it.
    QRect markRect() const
    {
        const QRect span = optionsSpan();
        return QRect(kMarkLeft, span.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const TColor verdict = color(this);
        if (verdict == clLime || verdict == clRed) {
            drawBracket(painter);
            drawMark(painter, markRect(), verdict == clLime);
        }
    }

private:
    QRect optionsSpan() const
    {
        QRect span;
        for (const QAbstractButton *option :
             findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            span |= option->geometry();
        return span;
    }

    // A thin line down the band from the first option to the last, broken for the mark,
    // with a short tick towards the options at either end.
    void drawBracket(QPainter &painter) const
    {
        const QRect span = optionsSpan();
        const QRect mark = markRect();
        const int x = mark.center().x();
        const int top = span.top() + 3;
        const int bottom = span.bottom() - 3;
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(x, top, x, mark.top() - 3);
        painter.drawLine(x, mark.bottom() + 3, x, bottom);
        painter.drawLine(x, top, x + 4, top);
        painter.drawLine(x, bottom, x + 4, bottom);
    }

    static void drawMark(QPainter &painter, const QRectF &box, bool right)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(Qt::black, box.width() / 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const auto at = [&box](qreal x, qreal y) {
            return QPointF(box.x() + x * box.width(), box.y() + y * box.height());
        };
        if (right) {
            const QPointF tick[] = {at(0.12, 0.55), at(0.4, 0.85), at(0.9, 0.15)};
            painter.drawPolyline(tick, 3);
        } else {
            painter.drawLine(at(0.15, 0.15), at(0.85, 0.85));
            painter.drawLine(at(0.85, 0.15), at(0.15, 0.85));
        }
    }
};

// What a screen reader says of a group: its question, and after the check the verdict with
// the points, which tell a half-answered question from a fully answered one.
void announceVerdict(QGroupBox *group, const QString &question, int scored, int possible)
{
    const QString verdict = verdictText(scored, possible);
    group->setAccessibleName(question + QStringLiteral(" — ") + verdict);
    group->setAccessibleDescription(verdict);
}

// A radio button whose caption may wrap onto further lines, which QRadioButton cannot do.
class TRadioButton : public QRadioButton
{
public:
    TRadioButton(const QString &caption, QWidget *parent, Wrap wrap)
        : QRadioButton(caption, parent), m_wrap(wrap)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_wrap) {
            QRadioButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        QStyleOptionButton indicator = option;
        indicator.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
        painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);

        const QRect contents =
            style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        painter.drawItemText(contents, flags, option.palette, isEnabled(), text(),
                             QPalette::WindowText);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = option.fontMetrics.boundingRect(contents, flags, text()) & contents;
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

    // Qt keeps only the focused button of an exclusive set in the Tab chain; here every
    // option stays reachable with Tab (the arrow keys still move within the group).
    void focusInEvent(QFocusEvent *event) override
    {
        QRadioButton::focusInEvent(event);
        for (QRadioButton *sibling :
             parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            sibling->setFocusPolicy(Qt::StrongFocus);
    }

    // The whole box answers clicks, also on the caption's later lines.
    bool hitButton(const QPoint &pos) const override
    {
        return m_wrap ? rect().contains(pos) : QRadioButton::hitButton(pos);
    }

private:
    Wrap m_wrap;
};

// The distance between lines the font's designers meant: the horizontal header's ascent,
// descent and gap. Some faces (Wine's Tahoma among them) ask for much tighter typographic
// metrics, which Qt follows, leaving wrapped lines touching each other.
qreal normalLineSpacing(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray hhea = raw.fontTable("hhea");
    if (hhea.size() < 10 || raw.unitsPerEm() <= 0)
        return metrics.lineSpacing();
    const auto field = [&hhea](int offset) {
        return qint16(quint16(quint8(hhea[offset]) << 8 | quint8(hhea[offset + 1])));
    };
    const qreal units = field(4) - field(6) + field(8); // ascender - descender + line gap
    return std::max(metrics.lineSpacing(), std::round(units * raw.pixelSize() / raw.unitsPerEm()));
}

// A question: word-wrapped at its width, lines at the font's normal spacing, its height
// following the text (AutoSize) from the same top.
class TQuestionLabel : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        return int(std::ceil(layOut(width) * normalLineSpacing(font())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        layOut(width());
        m_layout.draw(&painter, QPointF());
    }

private:
    // Breaks the text into lines of the width, each in the middle of its slot; returns
    // the number of lines.
    int layOut(int width) const
    {
        const qreal spacing = normalLineSpacing(font());
        m_layout.setText(text());
        m_layout.setFont(font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        m_layout.setTextOption(option);
        int count = 0;
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, count++ * spacing + (spacing - line.height()) / 2));
        }
        m_layout.endLayout();
        return count;
    }

    mutable QTextLayout m_layout;
};

QString resultLine(const TTestForm::Points &points)
{
    return QStringLiteral("Количество баллов: ") + QString::number(points.scored) +
           QStringLiteral(" из ") + QString::number(points.possible);
}

void placeAutoSizedLabel(QLabel *label, const QPoint &topLeft, int width)
{
    // Word-wrapped and auto-sized: the width stays, the height follows the text.
    label->setWordWrap(true);
    label->setGeometry(QRect(topLeft, QSize(width, label->heightForWidth(width))));
}
} // namespace

TTestForm::TTestForm(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("TestForm"));
    setWindowTitle(QStringLiteral("Проверочный тест"));
    setBorderIcons(biSystemMenu | biMinimize);
    setClientSize(746, 387);

    // Creation order is child order, which the check walks: Label10, the groups, Button1.
    Label10 = new QLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setGeometry(8, 334, 407, 47);
    Label10->setFont(QFont(QStringLiteral("Segoe Print"), 20, QFont::Bold));
    QPalette resultPalette = Label10->palette();
    resultPalette.setColor(QPalette::WindowText, toQColor(clRed));
    Label10->setPalette(resultPalette);
    // Focus can rest on the result, so that Tab reaches it and a screen reader reads it out.
    Label10->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Label10->setFocusPolicy(Qt::StrongFocus);
    Label10->hide();

    buildQuestions();

    Button1 = new QPushButton(QStringLiteral("Готово"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(663, 354, 75, 25);
    // Enter must not press it from elsewhere in the window: it is no default button.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });

    // Tab runs through the options group by group, top to bottom, then to Button1
    // (findChildren lists them depth first, in child order).
    QWidget *previous = nullptr;
    for (QAbstractButton *control : findChildren<QAbstractButton *>()) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
    setTabOrder(Button1, Label10);
}

void TTestForm::buildQuestions()
{
    std::vector<QGroupBox *> groups;
    for (const QuestionGroup &g : kGroups) {
        const int number = int(groups.size()) + 1;
        auto *group = new TGroupBox(this);
        group->setObjectName(QStringLiteral("GroupBox%1").arg(number));
        group->setGeometry(g.place);
        group->setAccessibleName(QString::fromUtf16(g.question));
        setColor(group, clWhite);

        auto *label = new TQuestionLabel(QString::fromUtf16(g.question), group);
        label->setObjectName(QStringLiteral("Label%1").arg(number));
        // Our fonts run a few pixels wider than those the design widths were fitted to; a
        // label may fill its group's inner width so that a one-line question stays on one line.
        const QPoint place(8, 8);
        placeAutoSizedLabel(label, place, std::max(g.labelWidth, g.place.width() - 2 * place.x()));
        groups.push_back(group);
    }

    for (const AnswerOption &o : kOptions) {
        QGroupBox *group = groups[o.group - 1];
        const QString caption = QString::fromUtf16(o.caption);
        QAbstractButton *option =
            o.kind == Kind::Radio
                ? static_cast<QAbstractButton *>(new TRadioButton(caption, group, o.wrap))
                : new QCheckBox(caption, group);
        option->setObjectName(QLatin1String(o.name));
        option->setGeometry(kOptionLeft, o.top, o.width, o.height);
        setTag(option, o.tag);
    }
}

TTestForm::Points TTestForm::CheckAnswers()
{
    Points points;
    const QObjectList &controls = children();
    for (qsizetype i = 0; i < controls.size(); ++i) {
        auto *group = qobject_cast<QGroupBox *>(controls[i]);
        if (!group)
            continue;
        setColor(group, clRed);
        bool wrongBoxSeen = false;
        int boxPoints = 0;
        const Points before = points;
        const QObjectList &options = group->children();
        for (qsizetype j = 0; j < options.size(); ++j) {
            if (auto *radio = qobject_cast<QRadioButton *>(options[j])) {
                points.possible += tag(radio);
                setParentColor(radio, true);
                if (radio->isChecked()) {
                    points.scored += tag(radio);
                    if (tag(radio) == 1)
                        setColor(group, clLime);
                }
            } else if (auto *box = qobject_cast<QCheckBox *>(options[j])) {
                points.possible += tag(box);
                setParentColor(box, true);
                if (box->isChecked() && tag(box) == 0) {
                    wrongBoxSeen = true;
                    boxPoints = 0;
                } else if (box->isChecked() && tag(box) == 1 && !wrongBoxSeen) {
                    boxPoints += tag(box);
                }
            }
        }
        if (boxPoints != 0) {
            points.scored += boxPoints;
            setColor(group, clLime);
        }
        if (auto *question = qobject_cast<QLabel *>(options.value(0)))
            announceVerdict(group, question->text(), points.scored - before.scored,
                            points.possible - before.possible);
    }
    return points;
}

void TTestForm::Button1Click(QObject *)
{
    if (!Confirm(Message::CheckAnswers, this))
        return;
    Label10->setText(resultLine(CheckAnswers()));
    // One line, sized to the caption from the same left and top.
    Label10->adjustSize();
    Label10->show();
    Button1->setEnabled(false);
    // Moving the focus to the result is what makes screen readers say it.
    Label10->setFocus(Qt::OtherFocusReason);
}
