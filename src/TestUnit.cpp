#include "TestUnit.h"

#include "Attempts.h"
#include "LearnerBox.h"
#include "MessageBoxes.h"
#include "Verdict.h"
#include "course/Review.h"
#include "coursefile/CourseCheck.h"
#include "platform/Colors.h"
#include "platform/Tag.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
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
#include <QTextBlock>
#include <QTextCursor>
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
// A one-line option's height, and a typed answer's field.
constexpr int kOptionLine = 17;
constexpr int kFieldHeight = 21;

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

    // A teacher's question, reviewed: a mark beside each answer that has one, and no
    // bracket, since the verdict stands in words under the answers.
    void setAnswerMarks(std::vector<std::pair<QWidget *, course::OptionMark>> marks)
    {
        m_marks = std::move(marks);
        m_reviewed = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const TColor verdict = color(this);
        if (m_reviewed) {
            for (const auto &[answer, mark] : m_marks) {
                if (mark == course::OptionMark::None)
                    continue;
                // Halfway down the answer's first line.
                const int line = qobject_cast<QLineEdit *>(answer) ? kFieldHeight : kOptionLine;
                const QRect box(kMarkLeft, answer->y() + (line - kMarkSize) / 2, kMarkSize,
                                kMarkSize);
                drawMark(painter, box, mark != course::OptionMark::Loses);
            }
        } else if (verdict == clLime || verdict == clRed) {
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

    std::vector<std::pair<QWidget *, course::OptionMark>> m_marks;
    bool m_reviewed = false;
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

// Radio buttons follow Windows' rule: one Tab stop in a question, on the chosen option (Qt
// keeps it on the focused one), and the arrow keys move and choose within it.
class TRadioButton : public TWrappingButton<QRadioButton>
{
public:
    using TWrappingButton::TWrappingButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QRadioButton::keyPressEvent(event);
        const int key = event->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)
            return;
        // Qt moves the focus only; the option it lands on is chosen as well.
        auto *next = qobject_cast<QRadioButton *>(window()->focusWidget());
        if (next && next != this && next->parentWidget() == parentWidget())
            next->setChecked(true);
    }
};

// A teacher's text, whose pictures come from the course's own folder and from nowhere else:
// what the document would read on its own (a path, a link out, a web address) it never reads.
class TTeacherDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// A picture larger than this in either direction is refused unread.
constexpr int kLargestPicture = 4096;

// Gives the document's pictures: Moodle's `@@PLUGINFILE@@/name` from the folder, scaled down
// to the width; any other, or one that is missing, becomes its alternative text.
void resolvePictures(TTeacherDocument &document, course::PictureFolder &folder, int width)
{
    struct Picture
    {
        int position;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    pictures.push_back(
                        {it.fragment().position() + i, it.fragment().charFormat().toImageFormat()});
    // From the end, so that a picture replaced by words leaves the others where they were.
    for (auto picture = pictures.rbegin(); picture != pictures.rend(); ++picture) {
        QTextCursor cursor(&document);
        cursor.setPosition(picture->position);
        cursor.setPosition(picture->position + 1, QTextCursor::KeepAnchor);
        const QString name = picture->format.name();
        const QStringList names = course::pictureNames(name);
        QByteArray bytes = name.startsWith(QLatin1String("@@PLUGINFILE@@/")) && !names.isEmpty()
                               ? folder.read(names.first())
                               : QByteArray();
        QBuffer buffer(&bytes);
        // The file's ending names its format first, as when a reader opens the file itself.
        QImageReader reader(&buffer, QFileInfo(names.value(0)).suffix().toLatin1());
        const QSize size = reader.size();
        QImage image;
        if (!bytes.isEmpty() && size.width() <= kLargestPicture && size.height() <= kLargestPicture)
            image = reader.read();
        if (image.isNull()) {
            QString alt = picture->format.property(QTextFormat::ImageAltText).toString();
            if (alt.isEmpty())
                alt = names.value(0, QStringLiteral("рисунок"));
            cursor.insertText(QStringLiteral("[") + alt + QStringLiteral("]"), QTextCharFormat());
            continue;
        }
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format = picture->format;
        const qreal shown = format.width() > 0 ? format.width() : image.width();
        if (shown > width) {
            format.setWidth(width);
            format.setHeight(image.height() * qreal(width) / image.width());
        }
        cursor.setCharFormat(format);
    }
}

// Adds a teacher's text at the cursor, in its format.
void insertText(QTextCursor &cursor, const course::Text &text)
{
    switch (text.format) {
    case course::TextFormat::Html:
        cursor.insertFragment(QTextDocumentFragment::fromHtml(text.text));
        break;
    case course::TextFormat::Markdown:
        cursor.insertFragment(QTextDocumentFragment::fromMarkdown(text.text));
        break;
    case course::TextFormat::Plain:
        cursor.insertText(text.text, QTextCharFormat());
        break;
    }
}

// Rich text a teacher wrote (a question in HTML or markdown, the review under it), drawn from
// a document of its own: no caret, no links, nothing read from outside the course.
class TRichText : public QLabel
{
public:
    explicit TRichText(QWidget *parent) : QLabel(parent), m_document(this)
    {
        setTextFormat(Qt::RichText);
        m_document.setDocumentMargin(0);
        m_document.setUndoRedoEnabled(false);
    }

    TTeacherDocument &document() { return m_document; }

    // Lays the text out at the width: the paragraphs' outer margins go, the pictures are
    // read, the height follows the text.
    void fit(course::PictureFolder &pictures, int width)
    {
        QTextCursor cursor(&m_document);
        QTextBlockFormat first = m_document.begin().blockFormat();
        first.setTopMargin(0);
        cursor.setBlockFormat(first);
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat last = cursor.blockFormat();
        last.setBottomMargin(0);
        cursor.setBlockFormat(last);
        resolvePictures(m_document, pictures, width);
        m_document.setDefaultFont(font());
        m_document.setTextWidth(width);
        setAccessibleName(m_document.toPlainText());
        resize(width, int(std::ceil(m_document.size().height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        m_document.documentLayout()->draw(&painter, context);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

private:
    TTeacherDocument m_document;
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

QLabel *questionLabel(const QString &number, const course::Question &q, QWidget *group,
                      course::PictureFolder &pictures)
{
    const QPoint place(kInner, kInner);
    const int width = kFirstGroup.width() - 2 * kInner;
    if (q.format == course::TextFormat::Plain) {
        auto *label = new TQuestionLabel(number + q.text, group);
        placeAutoSizedLabel(label, place, width);
        return label;
    }
    auto *label = new TRichText(group);
    QTextCursor cursor(&label->document());
    insertText(cursor, {q.text, q.format});
    // The number goes on the line of the text, also before Moodle's <p>, in the plain face.
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(number, QTextCharFormat());
    label->move(place);
    label->fit(pictures, width);
    return label;
}

// The review under a question: the verdict with its points, the feedback, the right answers.
QLabel *reviewLabel(const course::QuestionReview &r, QWidget *group,
                    course::PictureFolder &pictures)
{
    auto *label = new TRichText(group);
    QTextCursor cursor(&label->document());
    cursor.insertText(reviewVerdictText(r.earned, r.possible));
    for (const course::Text &feedback : r.feedback) {
        cursor.insertBlock();
        insertText(cursor, feedback);
    }
    if (!r.right.empty()) {
        cursor.insertBlock();
        cursor.insertText(r.right.size() > 1 ? QStringLiteral("Правильные ответы: ")
                                             : QStringLiteral("Правильный ответ: "),
                          QTextCharFormat());
        for (std::size_t i = 0; i < r.right.size(); ++i) {
            if (i > 0)
                cursor.insertText(QStringLiteral("; "), QTextCharFormat());
            insertText(cursor, r.right[i]);
        }
    }
    // Tab reaches it, so that a screen reader reads each question's review in turn.
    label->setFocusPolicy(Qt::StrongFocus);
    label->fit(pictures, kFirstGroup.width() - 2 * kInner);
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

// The nine questions in the model a teacher's test is read into: the tables above give their
// texts and their right options (Tag 1), in child order.
std::vector<course::Question> builtInTest()
{
    std::vector<course::Question> test;
    for (const QuestionGroup &g : kGroups) {
        course::Question q;
        q.text = QString::fromUtf16(g.question);
        test.push_back(std::move(q));
    }
    for (const AnswerOption &o : kOptions) {
        course::Question &q = test[size_t(o.group - 1)];
        q.kind = o.kind == Kind::Radio ? course::Kind::Single : course::Kind::Multiple;
        course::Option answer;
        answer.text = QString::fromUtf16(o.caption);
        answer.weight = o.tag * 100;
        q.options.push_back(std::move(answer));
    }
    return test;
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
    // Focus can rest on the result, so that Tab reaches it and a screen reader reads it out;
    // it is no text to edit, so no caret shows in it.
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
    m_questions = builtInTest();
    m_asked.resize(m_questions.size());
    for (size_t i = 0; i < m_questions.size(); ++i) {
        const QuestionGroup &g = kGroups[i];
        const int number = int(i) + 1;
        Asked &asked = m_asked[i];
        asked.spoken = m_questions[i].text;
        asked.group = new TGroupBox(this);
        asked.group->setObjectName(QStringLiteral("GroupBox%1").arg(number));
        asked.group->setGeometry(g.place);
        asked.group->setAccessibleName(asked.spoken);
        setColor(asked.group, clWhite);

        auto *label = new TQuestionLabel(asked.spoken, asked.group);
        label->setObjectName(QStringLiteral("Label%1").arg(number));
        // Our fonts run a few pixels wider than those the design widths were fitted to; a
        // label may fill its group's inner width so that a one-line question stays on one line.
        const QPoint place(8, 8);
        placeAutoSizedLabel(label, place, std::max(g.labelWidth, g.place.width() - 2 * place.x()));
    }

    for (const AnswerOption &o : kOptions) {
        Asked &asked = m_asked[size_t(o.group - 1)];
        const course::Option &answer =
            m_questions[size_t(o.group - 1)].options[asked.options.size()];
        QAbstractButton *option =
            o.kind == Kind::Radio
                ? static_cast<QAbstractButton *>(new TRadioButton(answer.text, asked.group, o.wrap))
                : new TCheckBox(answer.text, asked.group, o.wrap);
        option->setObjectName(QLatin1String(o.name));
        option->setGeometry(kOptionLeft, o.top, o.width, o.height);
        setTag(option, answer.right() ? 1 : 0);
        // One Tab stop for a question's radio buttons, the first until one is chosen.
        if (o.kind == Kind::Radio && !asked.options.empty())
            option->setFocusPolicy(Qt::ClickFocus);
        asked.options.push_back(option);
    }
    m_built = m_asked.size();
}

std::vector<course::Response> TTestForm::responses() const
{
    std::vector<course::Response> out;
    for (const Asked &asked : m_asked) {
        course::Response response;
        for (const QAbstractButton *option : asked.options)
            response.checked.push_back(option->isChecked());
        if (asked.field)
            response.typed = asked.field->text();
        out.push_back(std::move(response));
    }
    return out;
}

TTestForm::Points TTestForm::CheckAnswers()
{
    course::TestSettings builtIn;
    builtIn.scoring = course::Scoring::RightOptions;
    m_outcome = course::check(m_questions, responses(), builtIn);
    for (size_t i = 0; i < m_asked.size(); ++i) {
        const course::QuestionReview &r = m_outcome->questions[i];
        const Asked &asked = m_asked[i];
        setColor(asked.group, r.earned > 0 ? clLime : clRed);
        for (QAbstractButton *option : asked.options)
            setParentColor(option, true);
        announceVerdict(asked.group, asked.spoken, int(r.earned), int(r.possible));
    }
    return {int(m_outcome->scored), int(m_outcome->possible)};
}

void TTestForm::Button1Click(QObject *)
{
    if (!Confirm(Message::CheckAnswers, this))
        return;
    if (m_test.empty()) {
        const Points points = CheckAnswers();
        Label10->setText(resultText(points.scored, points.possible));
    } else {
        Label10->setText(checkTest());
    }
    // One line, sized to the caption from the same left and top.
    Label10->adjustSize();
    Label10->show();
    Button1->setEnabled(false);
    if (Retry) {
        // Another attempt stands where "Готово" stood; a result too long for the room left of
        // it gives the mark a line of its own.
        Button1->hide();
        Retry->show();
        if (Label10->geometry().right() >= Retry->x() - kInner) {
            Label10->setText(Label10->text().replace(QStringLiteral(". Оценка: "),
                                                     QStringLiteral("\nОценка: ")));
            Label10->adjustSize();
            setClientSize(width(), std::max(height(), Label10->geometry().bottom() + kInner));
        }
    }
    // Moving the focus to the result is what makes screen readers say it.
    Label10->setFocus(Qt::OtherFocusReason);
    saveAttempt();
}

void TTestForm::RetryClick()
{
    m_outcome.reset();
    m_started = QDateTime::currentDateTime();
    Label10->hide();
    Retry->hide();
    Button1->setEnabled(true);
    Button1->show();
    startAttempt();
    Questions->verticalScrollBar()->setValue(0);
    if (!m_asked.empty()) {
        const Asked &first = m_asked.front();
        QWidget *answer = first.field             ? static_cast<QWidget *>(first.field)
                          : first.options.empty() ? nullptr
                                                  : first.options.front();
        if (answer)
            answer->setFocus(Qt::TabFocusReason);
    }
}

void TTestForm::setTest(const QString &path, const QString &folder,
                        const course::TestSettings &settings)
{
    m_testPath = path;
    m_testFolder = folder;
    m_pictures = course::PictureFolder(folder);
    m_settings = settings;
    m_reading = {};
}

void TTestForm::setRandomSeed(quint32 seed)
{
    m_random.seed(seed);
}

void TTestForm::Preload()
{
    if (m_testPath.isEmpty() || !m_test.empty() || m_reading.isValid())
        return;
    m_reading = QtConcurrent::run(
        [folder = m_testFolder, path = m_testPath] { return course::loadTest(folder, path); });
}

bool TTestForm::Prepare()
{
    if (m_testPath.isEmpty() || !m_test.empty())
        return true;
    // The reading refuses a test that leads out of its folder, as any file the course names.
    std::optional<course::GiftFile> test = m_reading.isValid()
                                               ? std::exchange(m_reading, {}).takeResult()
                                               : course::loadTest(m_testFolder, m_testPath);
    if (!test)
        return false;
    for (course::Question &q : test->questions)
        if (q.kind != course::Kind::Skipped)
            m_test.push_back(std::move(q));
    if (m_test.empty())
        return false;
    buildArea();
    startAttempt();
    return true;
}

QGroupBox *TTestForm::buildQuestion(Asked &asked, const course::Question &q, int number,
                                    QWidget *parent)
{
    auto *group = new TGroupBox(parent);
    group->setObjectName(QStringLiteral("GroupBox%1").arg(number));
    setColor(group, clWhite);
    const QString prefix = QString::number(number) + QStringLiteral(". ");
    QLabel *label = questionLabel(prefix, q, group, m_pictures);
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
            const QString caption = plainText(o.text, o.format);
            QAbstractButton *option =
                q.kind == course::Kind::Multiple
                    ? static_cast<QAbstractButton *>(answerOption<TCheckBox>(caption, group, top))
                    : answerOption<TRadioButton>(caption, group, top);
            // One Tab stop for a question's radio buttons, the first until one is chosen.
            if (q.kind != course::Kind::Multiple && !asked.options.empty())
                option->setFocusPolicy(Qt::ClickFocus);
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

void TTestForm::buildArea()
{
    Questions = new QScrollArea(this);
    Questions->setObjectName(QStringLiteral("Questions"));
    Questions->setFrameShape(QFrame::NoFrame);
    Questions->setFocusPolicy(Qt::NoFocus);
    Questions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Questions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Questions->viewport()->setAutoFillBackground(false);
    // Made inside the window, so that the questions are measured in the window's font, but in
    // a face whose bold and italic are real ones: Wine's Tahoma Bold draws as a spaced-out
    // regular at this size, and it has no italic at all.
    auto *sheet = new QWidget(Questions);
    sheet->setAutoFillBackground(false);
    QFont face = font();
    face.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("DejaVu Sans")});
    sheet->setFont(face);
    sheet->resize(width(), 0);
    Questions->setWidget(sheet);
    Questions->setGeometry(0, 0, sheet->width(), Label10->y() - kRowGap / 2);
    // Whatever takes the focus among the questions is scrolled into view, also when Tab comes
    // back into them from the buttons below, which the scroll area alone does not follow.
    connect(qApp, &QApplication::focusChanged, Questions, [this](QWidget *, QWidget *now) {
        if (now && Questions->widget()->isAncestorOf(now))
            Questions->ensureWidgetVisible(now, 0, kRowGap);
    });
    Questions->stackUnder(Button1);

    Retry = new QPushButton(QStringLiteral("Пройти ещё раз"), this);
    Retry->setObjectName(QStringLiteral("Retry"));
    Retry->setAutoDefault(false);
    const int retryWidth = std::max(Button1->width(), Retry->sizeHint().width());
    Retry->setGeometry(Button1->geometry().right() + 1 - retryWidth, Button1->y(), retryWidth,
                       Button1->height());
    Retry->hide();
    connect(Retry, &QPushButton::clicked, this, [this] { RetryClick(); });
}

void TTestForm::startAttempt()
{
    for (Asked &asked : m_asked)
        delete asked.group;
    m_asked.clear();
    m_built = 0;
    m_questions = course::drawAttempt(m_test, m_settings, m_random);
    m_asked.resize(m_questions.size());

    // What fills the window is built at once; the questions below it follow once the window
    // has been painted, a few at a time, so that a long test opens as quickly as a short one.
    const int areaHeight = Questions->height();
    m_rowTop = kFirstGroup.top();
    m_rowHeight = 0;
    while (m_built < m_asked.size() &&
           (m_built % kColumns != 0 || m_rowTop + m_rowHeight <= areaHeight))
        buildMore(1);
    fitArea();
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
        QGroupBox *group =
            buildQuestion(m_asked[m_built], m_questions[m_built], int(m_built) + 1, sheet);
        if (sheet->isVisible())
            group->show();
    }
    placeGroups();
    chainTabs();
}

void TTestForm::placeGroups()
{
    int top = kFirstGroup.top();
    int rowHeight = 0;
    for (size_t i = 0; i < m_built; ++i) {
        const int column = int(i) % kColumns;
        if (column == 0 && i > 0) {
            top += rowHeight + kRowGap;
            rowHeight = 0;
        }
        QGroupBox *group = m_asked[i].group;
        group->move(kFirstGroup.left() + column * (kFirstGroup.width() + kColumnGap), top);
        rowHeight = std::max(rowHeight, group->height());
    }
    m_rowTop = top;
    m_rowHeight = rowHeight;
    QWidget *sheet = Questions->widget();
    sheet->resize(sheet->width(), top + rowHeight + kRowGap);
}

void TTestForm::fitArea()
{
    // Once there, the scroll bar stays, so that the window keeps its width between attempts.
    const bool scrolls = m_bar > 0 || m_built < m_asked.size() ||
                         Questions->widget()->height() > Questions->height();
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    if (bar == m_bar)
        return;
    Questions->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int sheetWidth = Questions->widget()->width();
    setClientSize(sheetWidth + bar, height());
    Questions->resize(sheetWidth + bar, Questions->height());
    for (QWidget *button : {static_cast<QWidget *>(Button1), static_cast<QWidget *>(Retry)})
        button->move(button->x() + bar - m_bar, button->y());
    m_bar = bar;
}

void TTestForm::chainTabs()
{
    // Tab goes through the answers question by question, each followed by its review once
    // checked, then to "Готово" or «Пройти ещё раз» and to the result.
    QWidget *previous = nullptr;
    const auto chain = [&previous, this](QWidget *next) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    };
    for (size_t i = 0; i < m_built; ++i) {
        for (QAbstractButton *option : m_asked[i].options)
            chain(option);
        if (m_asked[i].field)
            chain(m_asked[i].field);
        if (m_asked[i].review)
            chain(m_asked[i].review);
    }
    chain(Button1);
    chain(Retry);
    chain(Label10);
}

QString TTestForm::checkTest()
{
    buildMore(m_asked.size());
    m_outcome = course::check(m_questions, responses(), m_settings);
    for (size_t i = 0; i < m_asked.size(); ++i)
        showReview(m_asked[i], m_outcome->questions[i]);
    placeGroups();
    fitArea();
    chainTabs();
    return resultText(m_outcome->scored, m_outcome->possible, m_outcome->mark);
}

void TTestForm::showReview(Asked &asked, const course::QuestionReview &r)
{
    const course::Verdict verdict = course::verdictOf(r.possible > 0 ? r.earned / r.possible : 0);
    setColor(asked.group, verdict == course::Verdict::Right     ? clLime
                          : verdict == course::Verdict::Partial ? clWebOrange
                                                                : clRed);
    std::vector<std::pair<QWidget *, course::OptionMark>> marks;
    if (asked.field)
        marks.emplace_back(asked.field, r.marks.front());
    for (size_t i = 0; i < asked.options.size(); ++i) {
        QAbstractButton *option = asked.options[i];
        setParentColor(option, true);
        const course::OptionMark mark = r.marks[i];
        marks.emplace_back(option, mark);
        option->setAccessibleDescription(
            mark == course::OptionMark::Earns         ? QStringLiteral("засчитан")
            : mark == course::OptionMark::Loses       ? QStringLiteral("не засчитан")
            : mark == course::OptionMark::RightMissed ? QStringLiteral("правильный ответ")
                                                      : QString());
    }
    static_cast<TGroupBox *>(asked.group)->setAnswerMarks(std::move(marks));

    QWidget *last = asked.field;
    if (!last)
        last = asked.options.empty() ? static_cast<QWidget *>(asked.group->findChild<QLabel *>())
                                     : asked.options.back();
    asked.review = reviewLabel(r, asked.group, m_pictures);
    asked.review->setObjectName(asked.group->objectName() + QStringLiteral("Review"));
    asked.review->move(kInner, last->geometry().bottom() + 1 + kInner / 2);
    asked.review->setVisible(asked.group->isVisible());
    // The review's last line keeps the same margin from the frame as the question's first.
    asked.group->resize(asked.group->width(), asked.review->geometry().bottom() + 1 + kInner);
    const QString verdictWords = reviewVerdictText(r.earned, r.possible);
    asked.group->setAccessibleName(asked.spoken + QStringLiteral(" — ") + verdictWords);
    asked.group->setAccessibleDescription(asked.review->accessibleName());
}

void TTestForm::setResults(const QString &courseTitle, const QString &folder)
{
    m_courseTitle = courseTitle;
    m_resultsFolder = folder;
}

bool TTestForm::AskLearner(QWidget *owner)
{
    // The learner named once goes on taking the test, another attempt included.
    if (m_resultsFolder.isEmpty() || m_testPath.isEmpty() || !m_learner.isEmpty())
        return true;
    const std::optional<Learner> learner = ::AskLearner(owner);
    if (!learner)
        return false;
    m_learner = learner->name;
    m_group = learner->group;
    m_started = QDateTime::currentDateTime();
    setWindowTitle(QStringLiteral("Проверочный тест — ") + m_learner +
                   (m_group.isEmpty() ? QString() : QStringLiteral(", ") + m_group));
    return true;
}

void TTestForm::saveAttempt()
{
    if (m_resultsFolder.isEmpty() || m_test.empty() || m_learner.isEmpty() || !m_outcome)
        return;
    results::Attempt attempt;
    attempt.course = m_courseTitle;
    attempt.learner = m_learner;
    attempt.group = m_group;
    attempt.started = m_started;
    attempt.finished = QDateTime::currentDateTime();
    attempt.points = m_outcome->scored;
    attempt.possible = m_outcome->possible;
    attempt.mark = m_outcome->mark;
    for (size_t i = 0; i < m_asked.size(); ++i) {
        const course::QuestionReview &review = m_outcome->questions[i];
        results::AnsweredQuestion answered;
        answered.number = int(i) + 1;
        answered.title = m_questions[i].title;
        answered.points = review.earned;
        answered.possible = review.possible;
        // Without a title of its own a question is known by the start of its text.
        if (answered.title.isEmpty())
            answered.title = m_asked[i].spoken.section(QStringLiteral(". "), 1).left(80);
        for (const course::Text &answer : review.answers)
            if (!answer.text.isEmpty())
                answered.answers << plainText(answer.text, answer.format);
        attempt.questions.push_back(std::move(answered));
    }
    SaveAttempt(attempt, m_resultsFolder, this);
}
