#include "platform/CategoryButtons.h"

#include "platform/ImageList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

namespace {
constexpr int kHeaderHeight = 22;
constexpr int kIndent = 14; // the category's band left of its entries
constexpr int kRightMargin = 2;
constexpr int kBottomMargin = 4;
constexpr int kIconSize = 16;
} // namespace

TCategoryButtons::TCategoryButtons(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(ButtonHeight);
}

void TCategoryButtons::setImages(const TImageList *images)
{
    m_images = images;
    viewport()->update();
}

void TCategoryButtons::setCategory(const QString &caption, TColor color, std::vector<Item> items)
{
    m_caption = caption;
    m_color = color;
    m_items = std::move(items);
    m_selected = m_hot = m_pressed = -1;
    updateScrollBar();
    viewport()->update();
}

void TCategoryButtons::setSelectedIndex(int index)
{
    if (index < -1 || index >= count() || index == m_selected)
        return;
    m_selected = index;
    if (index >= 0) {
        const QRect r = itemRect(index);
        if (r.top() < 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
        else if (r.bottom() > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() -
                                          viewport()->height());
    }
    viewport()->update();
    emit selectionChanged(index);
    if (index >= 0 && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}

void TCategoryButtons::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_hot = -1;
    updateScrollBar();
    viewport()->update();
}

QRect TCategoryButtons::headerRect() const
{
    return {0, -verticalScrollBar()->value(), viewport()->width(), kHeaderHeight};
}

QRect TCategoryButtons::itemRect(int index) const
{
    if (m_collapsed || index < 0 || index >= count())
        return {};
    return {kIndent, headerRect().bottom() + 1 + index * ButtonHeight,
            viewport()->width() - kIndent - kRightMargin, ButtonHeight};
}

int TCategoryButtons::itemAt(const QPoint &pos) const
{
    for (int i = 0; i < count(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

void TCategoryButtons::click(int index)
{
    if (index >= 0 && index < count() && m_items[size_t(index)].onClick)
        m_items[size_t(index)].onClick(this);
}

int TCategoryButtons::contentHeight() const
{
    return kHeaderHeight + (m_collapsed ? 0 : count() * ButtonHeight) + kBottomMargin;
}

void TCategoryButtons::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void TCategoryButtons::setHot(int index)
{
    if (index != m_hot) {
        m_hot = index;
        viewport()->update();
    }
}

void TCategoryButtons::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QColor window = toQColor(clWindow);
    painter.fillRect(viewport()->rect(), window);

    const QColor category = toQColor(m_color);
    const QRect area(0, headerRect().top(), viewport()->width(), contentHeight());
    QLinearGradient gradient(area.topLeft(), area.topRight());
    gradient.setColorAt(0, category);
    gradient.setColorAt(1, window);
    painter.fillRect(area, gradient);
    painter.setPen(category.darker(130));
    painter.drawRect(area.adjusted(0, 0, -1, -1));

    // The expand button: a triangle pointing down while the entries show, right when hidden.
    const QRect header = headerRect();
    const QPointF c(7.5, header.center().y() + 0.5);
    QPolygonF arrow = m_collapsed
                          ? QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)})
                          : QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 2)});
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::WindowText));
    painter.drawPolygon(arrow);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(header.adjusted(kIndent + 2, 0, -kRightMargin, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    painter.setFont(font());

    if (!m_collapsed)
        for (int i = 0; i < count(); ++i)
            paintItem(painter, i);
}

void TCategoryButtons::paintItem(QPainter &painter, int index)
{
    const QRect r = itemRect(index);
    if (!r.intersects(viewport()->rect()))
        return;
    QColor fill = toQColor(RegularButtonColor);
    if (index == m_selected && index == m_hot)
        fill = toQColor(SelectedButtonColor).darker(115);
    else if (index == m_selected)
        fill = toQColor(SelectedButtonColor);
    else if (index == m_hot)
        fill = toQColor(HotButtonColor);
    painter.fillRect(r, fill);
    painter.setPen(fill.darker(135));
    painter.drawRect(r.adjusted(0, 0, -1, -1));

    const Item &entry = m_items[size_t(index)];
    int textLeft = r.left() + 4;
    if (m_images) {
        const QIcon icon = m_images->icon(entry.imageIndex);
        if (!icon.isNull()) {
            const QRect iconRect(r.left() + 4, r.top() + (r.height() - kIconSize) / 2, kIconSize,
                                 kIconSize);
            icon.paint(&painter, iconRect);
            textLeft = iconRect.right() + 5;
        }
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect textRect(textLeft, r.top(), r.right() - textLeft - 2, r.height());
    painter.drawText(
        textRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(entry.caption, Qt::ElideRight, textRect.width()));

    if (index == m_selected && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r.adjusted(2, 2, -2, -2);
        option.backgroundColor = fill;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TCategoryButtons::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void TCategoryButtons::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (headerRect().contains(pos)) {
        setCollapsed(!m_collapsed);
        return;
    }
    m_pressed = itemAt(pos);
    if (m_pressed >= 0)
        setSelectedIndex(m_pressed);
}

void TCategoryButtons::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && itemAt(event->position().toPoint()) == pressed)
        click(pressed);
}

void TCategoryButtons::mouseMoveEvent(QMouseEvent *event)
{
    setHot(itemAt(event->position().toPoint()));
}

void TCategoryButtons::leaveEvent(QEvent *event)
{
    setHot(-1);
    QAbstractScrollArea::leaveEvent(event);
}

void TCategoryButtons::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        if (!m_collapsed && count())
            setSelectedIndex(std::max(0, m_selected - 1));
        break;
    case Qt::Key_Down:
        if (!m_collapsed && count())
            setSelectedIndex(std::min(count() - 1, m_selected + 1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_collapsed)
            click(m_selected);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TCategoryButtons::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TCategoryButtons::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

namespace {

class EntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    EntryAccessible(TCategoryButtons *panel, int index) : m_panel(panel), m_index(index) {}

    bool isValid() const override { return m_panel && m_index < m_panel->count(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_panel);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_panel->item(m_index).caption : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QRect r = m_panel->itemRect(m_index);
        return QRect(m_panel->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = s.focusable = true;
        s.selected = m_panel->selectedIndex() == m_index;
        s.focused = s.selected && m_panel->hasFocus();
        s.invisible = m_panel->isCollapsed();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_panel->click(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TCategoryButtons> m_panel;
    int m_index;
};

class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(TCategoryButtons *panel) : QAccessibleWidget(panel, QAccessible::List)
    {
    }
    ~PanelAccessible() override
    {
        for (QAccessible::Id id : m_entries)
            QAccessible::deleteAccessibleInterface(id);
    }

    TCategoryButtons *panel() const { return static_cast<TCategoryButtons *>(widget()); }
    int childCount() const override { return panel()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (int(m_entries.size()) <= index)
            m_entries.push_back(QAccessible::registerAccessibleInterface(
                new EntryAccessible(panel(), int(m_entries.size()))));
        return QAccessible::accessibleInterface(m_entries[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return child(panel()->itemAt(panel()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        return panel()->hasFocus() ? child(panel()->selectedIndex()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? panel()->categoryCaption() : QAccessibleWidget::text(t);
    }

private:
    mutable std::vector<QAccessible::Id> m_entries;
};

QAccessibleInterface *panelFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TCategoryButtons") && object && object->isWidgetType())
        return new PanelAccessible(static_cast<TCategoryButtons *>(object));
    return nullptr;
}

} // namespace

void installCategoryButtonsAccessibility()
{
    QAccessible::installFactory(panelFactory);
}
