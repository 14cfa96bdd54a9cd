#include "platform/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIconEngine>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

namespace {
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}

unsigned iconKind(unsigned style)
{
    return style & 0xF0;
}

// A round badge: white question mark on blue, or white cross on red. Drawn with paths, so
// a 200 % screen gets twice the pixels instead of an enlarged 32-pixel picture.
class MessageIconEngine : public QIconEngine
{
public:
    explicit MessageIconEngine(unsigned kind) : m_kind(kind) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const qreal side = std::min(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2,
                            rect.y() + (rect.height() - side) / 2, side, side);
        const bool error = m_kind == MB_ICONERROR;
        const QColor fill = error ? QColor(0xd3, 0x2f, 0x2f) : QColor(0x1e, 0x6a, 0xc8);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(fill.darker(130), side / 32));
        painter->setBrush(fill);
        painter->drawEllipse(square.adjusted(side / 32, side / 32, -side / 32, -side / 32));

        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::white, side * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const auto at = [&square, side](qreal x, qreal y) {
            return QPointF(square.x() + x * side, square.y() + y * side);
        };
        if (error) {
            painter->drawLine(at(0.34, 0.34), at(0.66, 0.66));
            painter->drawLine(at(0.66, 0.34), at(0.34, 0.66));
        } else {
            QPainterPath hook(at(0.36, 0.38));
            hook.cubicTo(at(0.36, 0.18), at(0.66, 0.18), at(0.65, 0.38));
            hook.cubicTo(at(0.64, 0.50), at(0.50, 0.50), at(0.50, 0.60));
            painter->drawPath(hook);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::white);
            painter->drawEllipse(at(0.50, 0.76), side * 0.07, side * 0.07);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return picture;
    }

    QIconEngine *clone() const override { return new MessageIconEngine(m_kind); }

private:
    unsigned m_kind;
};

// The box's own style: the application's, with our icons in place of the built-in pictures.
class BoxStyle : public QProxyStyle
{
public:
    BoxStyle(QObject *owner, Qt::TextInteractionFlags textFlags)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_textFlags(textFlags)
    {
        setParent(owner);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_MessageBox_TextInteractionFlags)
            return int(m_textFlags);
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        switch (icon) {
        case SP_MessageBoxQuestion:
            return messageBoxIcon(MB_ICONQUESTION);
        case SP_MessageBoxCritical:
            return messageBoxIcon(MB_ICONERROR);
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
        }
    }

private:
    Qt::TextInteractionFlags m_textFlags;
};

struct ButtonLabel
{
    QMessageBox::StandardButton button;
    const char16_t *text;
};

// Russian in every locale, with no translation files needed.
const ButtonLabel kButtonLabels[] = {
    {QMessageBox::Yes, u"&Да"},
    {QMessageBox::No, u"&Нет"},
    {QMessageBox::Ok, u"ОК"},
};

// Qt sizes the box from its layout's minimum width, so a strut spanning the grid keeps
// the caption from being cut.
void fitCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width =
        captionFitWidth(box.windowTitle(), QApplication::font("QMdiSubWindowTitleBar")) -
        margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
} // namespace

void setMessageBoxHandler(MessageBoxHandler h)
{
    handler() = std::move(h);
}

int captionFitWidth(const QString &caption, const QFont &titleFont)
{
    QFont font = titleFont;
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    const QFontMetrics metrics(font);
    // Window-menu icon plus minimise, maximise and close, each about two lines square,
    // and the frame's padding.
    const int buttons = 4 * 2 * metrics.height();
    return metrics.horizontalAdvance(caption) + buttons + 2 * metrics.height();
}

QIcon messageBoxIcon(unsigned style)
{
    const unsigned kind = iconKind(style);
    if (kind != MB_ICONQUESTION && kind != MB_ICONERROR)
        return QIcon();
    return QIcon(new MessageIconEngine(kind));
}

int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned style)
{
    if (handler())
        return handler()({owner, text, caption, style});

    const bool yesNo = (style & 0x0F) == MB_YESNO;
    QMessageBox box(owner);
    // Modal to its owner alone, as the platform's box is, rather than to the whole program.
    if (owner)
        box.setWindowModality(Qt::WindowModal);
    // A notice's text can be selected and copied (an address, say); in a question the text
    // would only come between the keyboard and the buttons.
    box.setStyle(
        new BoxStyle(&box, yesNo ? Qt::NoTextInteraction
                                 : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
    box.setWindowTitle(caption);
    box.setText(text);
    // Qt leaves selectable text to the mouse's focus alone; here Tab reaches it too.
    if (!yesNo)
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            label->setFocusPolicy(Qt::StrongFocus);
    box.setIcon(iconKind(style) == MB_ICONQUESTION ? QMessageBox::Question
                : iconKind(style) == MB_ICONERROR  ? QMessageBox::Critical
                                                   : QMessageBox::NoIcon);
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // Plain captions, as the platform's boxes have: the style's little button pictures are
    // 16-pixel bitmaps that blur when enlarged.
    for (const ButtonLabel &label : kButtonLabels) {
        if (QAbstractButton *button = box.button(label.button)) {
            button->setText(QString::fromUtf16(label.text));
            button->setIcon(QIcon());
        }
    }
    fitCaption(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        return IDCANCEL;
    }
}
