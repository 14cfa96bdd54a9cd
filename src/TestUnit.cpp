#include "TestUnit.h"

#include "MessageBoxes.h"
#include "Verdict.h"
#include "coursefile/CourseCheck.h"
#include "platform/Colors.h"
#include "platform/Tag.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <type_traits>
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
        // The answers: options, or the field of a question answered in words or a number.
        QRect span;
        for (const QWidget *answer : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<const QLabel *>(answer))
                span |= answer->geometry();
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

// A radio button or check box whose caption may wrap onto further lines, which Qt's own
// cannot do.
template <class Button> class TWrappingButton : public Button
{
    static constexpr bool kRadio = std::is_base_of_v<QRadioButton, Button>;

public:
    TWrappingButton(const QString &caption, QWidget *parent, Wrap wrap)
        : Button(caption, parent), m_wrap(wrap)
    {
    }

    // The height the caption needs at the width, wrapped; one line's design height at least.
    int heightForWidth(int width) const override
    {
        QStyleOptionButton option;
        this->initStyleOption(&option);
        option.rect = QRect(0, 0, width, kOneLine);
        const QRect contents = this->style()->subElementRect(kContents, &option, this);
        const QRect text = option.fontMetrics.boundingRect(
            QRect(0, 0, contents.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, this->text());
        return std::max(kOneLine, text.height() + 2);
    }

    static constexpr int kOneLine = 17;

protected:
    static constexpr QStyle::SubElement kIndicator =
        kRadio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    static constexpr QStyle::SubElement kContents =
        kRadio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;

    void paintEvent(QPaintEvent *event) override
    {
        if (!m_wrap) {
            Button::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        this->initStyleOption(&option);
        QStyleOptionButton indicator = option;
        indicator.rect = this->style()->subElementRect(kIndicator, &option, this);
        painter.drawPrimitive(
            kRadio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, indicator);

        const QRect contents = this->style()->subElementRect(kContents, &option, this);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        painter.drawItemText(contents, flags, option.palette, this->isEnabled(), this->text(),
                             QPalette::WindowText);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = option.fontMetrics.boundingRect(contents, flags, this->text()) & contents;
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

    // The whole box answers clicks, also on the caption's later lines.
    bool hitButton(const QPoint &pos) const override
    {
        return m_wrap ? this->rect().contains(pos) : Button::hitButton(pos);
    }

private:
    Wrap m_wrap;
};

using TCheckBox = TWrappingButton<QCheckBox>;

class TRadioButton : public TWrappingButton<QRadioButton>
{
public:
    using TWrappingButton::TWrappingButton;

protected:
    // Qt keeps only the focused button of an exclusive set in the Tab chain; here every
    // option stays reachable with Tab (the arrow keys still move within the group).
    void focusInEvent(QFocusEvent *event) override
    {
        QRadioButton::focusInEvent(event);
        for (QRadioButton *sibling :
             parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            sibling->setFocusPolicy(Qt::StrongFocus);
    }
};

// The distance between lines the font's designers meant: the horizontal header's ascent,
// descent and gap. Some faces (Wine's Tahoma among them) ask for much tighter typographic
// metrics, which Qt follows, leaving wrapped lines touching each other.
qreal measureLineSpacing(const QFont &font)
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

// Looking into the font's tables is slow next to laying out a line; a teacher's test asks
// for the same font hundreds of times.
qreal normalLineSpacing(const QFont &font)
{
    static QHash<QString, qreal> known;
    const QString key = font.key();
    const auto found = known.constFind(key);
    return found != known.constEnd() ? *found : *known.insert(key, measureLineSpacing(font));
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

// A teacher's questions go in the built-in columns, row by row, as tall as their text.
const QRect kFirstGroup = kGroups[0].place;
const int kColumnGap = kGroups[3].place.left() - kFirstGroup.right() - 1;
const int kRowGap = kGroups[1].place.top() - kFirstGroup.bottom() - 1;
constexpr int kColumns = 3;
constexpr int kInner = 8; // the question's margin inside its group
const int kOptionWidth = kFirstGroup.width() - kOptionLeft - kInner;
constexpr int kFieldHeight = 21;
// How many questions of a long test are built at a time once its window is up.
constexpr size_t kQuestionsAtOnce = 12;
// Below the last answer, as in the built-in groups.
const int kBottom = kFirstGroup.height() - (kOptions[3].top + kOptions[3].height);

// The text a teacher wrote, as plain text and as the label shows it.
QString plainText(const QString &text, course::TextFormat format)
{
    switch (format) {
    case course::TextFormat::Html:
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    case course::TextFormat::Markdown: {
        QTextDocument document;
        document.setMarkdown(text);
        return document.toPlainText();
    }
    case course::TextFormat::Plain:
        break;
    }
    return text;
}

QLabel *questionLabel(const QString &number, const course::Question &q, QWidget *group)
{
    const QPoint place(kInner, kInner);
    const int width = kFirstGroup.width() - 2 * kInner;
    if (q.format == course::TextFormat::Plain) {
        auto *label = new TQuestionLabel(number + q.text, group);
        placeAutoSizedLabel(label, place, width);
        return label;
    }
    auto *label = new QLabel(group);
    if (q.format == course::TextFormat::Html) {
        label->setTextFormat(Qt::RichText);
        label->setText(number.toHtmlEscaped() + q.text);
    } else {
        // Escaped, so that "1. " does not start a numbered list.
        label->setTextFormat(Qt::MarkdownText);
        label->setText(QString(number).replace(QStringLiteral(". "), QStringLiteral("\\. ")) +
                       q.text);
    }
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeAutoSizedLabel(label, place, width);
    return label;
}

template <class Button> Button *answerOption(const QString &caption, QWidget *group, int top)
{
    auto *option = new Button(caption, group, OneLine);
    const int height = option->heightForWidth(kOptionWidth);
    if (height > Button::kOneLine) {
        delete option;
        option = new Button(caption, group, WordWrap);
    }
    option->setGeometry(kOptionLeft, top, kOptionWidth, height);
    return option;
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
                : new TCheckBox(caption, group, o.wrap);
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
    Label10->setText(resultLine(m_asked.empty() ? CheckAnswers() : checkTest()));
    // One line, sized to the caption from the same left and top.
    Label10->adjustSize();
    Label10->show();
    Button1->setEnabled(false);
    // Moving the focus to the result is what makes screen readers say it.
    Label10->setFocus(Qt::OtherFocusReason);
}

void TTestForm::setTest(const QString &path, const QString &folder)
{
    m_testPath = path;
    m_testFolder = folder;
    m_reading = {};
}

void TTestForm::Preload()
{
    if (m_testPath.isEmpty() || !m_asked.empty() || m_reading.isValid() ||
        !course::staysInside(m_testFolder, m_testPath))
        return;
    m_reading = QtConcurrent::run(
        [folder = m_testFolder, path = m_testPath] { return course::loadTest(folder, path); });
}

bool TTestForm::Prepare()
{
    if (m_testPath.isEmpty() || !m_asked.empty())
        return true;
    if (!course::staysInside(m_testFolder, m_testPath))
        return false;
    std::optional<course::GiftFile> test = m_reading.isValid()
                                               ? std::exchange(m_reading, {}).takeResult()
                                               : course::loadTest(m_testFolder, m_testPath);
    if (!test)
        return false;
    std::vector<course::Question> questions;
    for (course::Question &q : test->questions)
        if (q.kind != course::Kind::Skipped)
            questions.push_back(std::move(q));
    if (questions.empty())
        return false;
    buildTest(std::move(questions));
    return true;
}

QGroupBox *TTestForm::buildQuestion(Asked &asked, int number, QWidget *parent)
{
    const course::Question &q = asked.question;
    auto *group = new TGroupBox(parent);
    group->setObjectName(QStringLiteral("GroupBox%1").arg(number));
    setColor(group, clWhite);
    const QString prefix = QString::number(number) + QStringLiteral(". ");
    QLabel *label = questionLabel(prefix, q, group);
    label->setObjectName(QStringLiteral("Label%1").arg(number));
    asked.spoken = prefix + plainText(q.text, q.format);
    group->setAccessibleName(asked.spoken);

    int top = label->geometry().bottom() + 4;
    if (q.kind == course::Kind::Short || q.kind == course::Kind::Numerical) {
        asked.field = new QLineEdit(group);
        asked.field->setGeometry(kOptionLeft, top, kOptionWidth, kFieldHeight);
        asked.field->setAccessibleName(asked.spoken);
    } else {
        for (const course::Option &o : q.options) {
            const QString caption = plainText(o.text, q.format);
            QAbstractButton *option =
                q.kind == course::Kind::Multiple
                    ? static_cast<QAbstractButton *>(answerOption<TCheckBox>(caption, group, top))
                    : answerOption<TRadioButton>(caption, group, top);
            asked.options.push_back(option);
            top = option->geometry().bottom();
        }
    }
    QWidget *last = label;
    if (asked.field)
        last = asked.field;
    else if (!asked.options.empty())
        last = asked.options.back();
    group->resize(kFirstGroup.width(), last->y() + last->height() + kBottom);
    asked.group = group;
    return group;
}

void TTestForm::buildTest(std::vector<course::Question> questions)
{
    for (QGroupBox *group : findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
        delete group;

    Questions = new QScrollArea(this);
    Questions->setObjectName(QStringLiteral("Questions"));
    Questions->setFrameShape(QFrame::NoFrame);
    Questions->setFocusPolicy(Qt::NoFocus);
    Questions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Questions->viewport()->setAutoFillBackground(false);
    // Made inside the window, so that the questions are measured in the window's font.
    auto *sheet = new QWidget(Questions);
    sheet->setAutoFillBackground(false);
    sheet->resize(width(), 0);
    Questions->setWidget(sheet);

    m_asked.resize(questions.size());
    for (size_t i = 0; i < questions.size(); ++i)
        m_asked[i].question = std::move(questions[i]);

    // What fills the window is built at once; the questions below it follow once the window
    // has been painted, a few at a time, so that a long test opens as quickly as a short one.
    const int areaHeight = Label10->y() - kRowGap / 2;
    m_rowTop = kFirstGroup.top();
    while (m_built < m_asked.size() &&
           (m_built % kColumns != 0 || m_rowTop + m_rowHeight <= areaHeight))
        buildMore(1);
    const bool scrolls = m_built < m_asked.size() || sheet->height() > areaHeight;
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    Questions->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setClientSize(sheet->width() + bar, height());
    Questions->setGeometry(0, 0, sheet->width() + bar, areaHeight);
    Button1->move(Button1->x() + bar, Button1->y());
    Questions->stackUnder(Button1);
}

void TTestForm::paintEvent(QPaintEvent *event)
{
    TForm::paintEvent(event);
    buildLater();
}

void TTestForm::buildLater()
{
    if (m_buildPending || m_built == m_asked.size())
        return;
    m_buildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_buildPending = false;
            buildMore(kQuestionsAtOnce);
            buildLater();
        },
        Qt::QueuedConnection);
}

void TTestForm::buildMore(size_t count)
{
    QWidget *sheet = Questions->widget();
    for (const size_t end = std::min(m_asked.size(), m_built + count); m_built < end; ++m_built) {
        Asked &asked = m_asked[m_built];
        QGroupBox *group = buildQuestion(asked, int(m_built) + 1, sheet);
        const int column = int(m_built) % kColumns;
        if (column == 0 && m_built > 0) {
            m_rowTop += m_rowHeight + kRowGap;
            m_rowHeight = 0;
        }
        group->move(kFirstGroup.left() + column * (kFirstGroup.width() + kColumnGap), m_rowTop);
        m_rowHeight = std::max(m_rowHeight, group->height());
        if (sheet->isVisible())
            group->show();

        // Tab goes on from the answers before to these, and from the last to "Готово".
        std::vector<QWidget *> controls(asked.options.begin(), asked.options.end());
        if (asked.field)
            controls.push_back(asked.field);
        for (QWidget *control : controls) {
            if (m_lastAnswer)
                setTabOrder(m_lastAnswer, control);
            m_lastAnswer = control;
        }
        setTabOrder(m_lastAnswer, Button1);
    }
    sheet->resize(sheet->width(), m_rowTop + m_rowHeight + kRowGap);
}

TTestForm::Points TTestForm::checkTest()
{
    buildMore(m_asked.size());
    Points points;
    for (const Asked &asked : m_asked) {
        course::Response response;
        for (const QAbstractButton *option : asked.options)
            response.checked.push_back(option->isChecked());
        if (asked.field)
            response.typed = asked.field->text();
        const int scored = course::score(asked.question, response);
        points.scored += scored;
        points.possible += asked.question.points();
        setColor(asked.group, scored > 0 ? clLime : clRed);
        for (QAbstractButton *option : asked.options)
            setParentColor(option, true);
        announceVerdict(asked.group, asked.spoken, scored, asked.question.points());
        // What went wrong, in words, for the tooltip and for screen readers alike.
        const QString feedback = course::feedbackFor(asked.question, response);
        if (!feedback.isEmpty()) {
            asked.group->setToolTip(feedback);
            asked.group->setAccessibleDescription(asked.group->accessibleDescription() +
                                                  QStringLiteral(". ") + feedback);
        }
    }
    return points;
}
