#include "platform/CategoryButtons.h"

#include "platform/ImageList.h"
#include "platform/LeafAccessible.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kHeaderHeight = 22;
constexpr int kIndent = 14; // the category's band left of its entries
constexpr int kRightMargin = 2;
constexpr int kBottomMargin = 4;
constexpr int kIconSize = 16;

// Draws the category's caption with its expand button, and each entry as a flat button.
class CategoryDelegate : public QStyledItemDelegate
{
public:
    explicit CategoryDelegate(TCategoryButtons *panel) : QStyledItemDelegate(panel), m_panel(panel)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {m_panel->viewport()->width(),
                index.parent().isValid() ? m_panel->ButtonHeight : kHeaderHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        if (index.parent().isValid())
            paintEntry(painter, option, index);
        else
            paintCategory(painter, option, index);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(m_panel);
            // Arrow keys move the focus too, so the mark shows whatever moved it there.
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.rect = option.rect.adjusted(2, 2, -2, -2);
            focus.backgroundColor = option.backgroundBrush.color();
            m_panel->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_panel);
        }
        painter->restore();
    }

private:
    void paintCategory(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const
    {
        const QRect r = option.rect;
        // A triangle pointing down while the entries show, right while they are hidden.
        const QPointF c(r.left() + 7.5, r.center().y() + 0.5);
        const QPolygonF arrow =
            m_panel->isExpanded(index)
                ? QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 2)})
                : QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)});
        const QColor text = option.palette.color(QPalette::WindowText);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(text);
        painter->drawPolygon(arrow);
        painter->setRenderHint(QPainter::Antialiasing, false);

        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(text);
        painter->drawText(r.adjusted(kIndent + 2, 0, -kRightMargin, 0),
                          Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    }

    void paintEntry(QPainter *painter, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const bool hot = option.state & QStyle::State_MouseOver;
        QColor fill = toQColor(m_panel->RegularButtonColor);
        if (selected && hot)
            fill = toQColor(m_panel->SelectedButtonColor).darker(115);
        else if (selected)
            fill = toQColor(m_panel->SelectedButtonColor);
        else if (hot)
            fill = toQColor(m_panel->HotButtonColor);
        painter->fillRect(r, fill);
        painter->setPen(fill.darker(135));
        painter->drawRect(r.adjusted(0, 0, -1, -1));

        int textLeft = r.left() + 4;
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            const QRect iconRect(r.left() + 4, r.top() + (r.height() - kIconSize) / 2, kIconSize,
                                 kIconSize);
            icon.paint(painter, iconRect);
            textLeft = iconRect.right() + 5;
        }
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::WindowText));
        const QRect textRect(textLeft, r.top(), r.right() - textLeft - 2, r.height());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                            textRect.width()));
    }

    TCategoryButtons *m_panel;
};

// A row of the panel as screen readers get it: the category (row -1), which expands and
// collapses, or an entry, whose press runs it as Enter does.
class RowAccessible : public LeafAccessible<TCategoryButtons>, public QAccessibleActionInterface
{
public:
    RowAccessible(TCategoryButtons *panel, int row) : LeafAccessible(panel), m_row(row) {}

    bool isValid() const override
    {
        return m_owner && (m_row == -1 || (m_row < m_owner->count() && !m_owner->isCollapsed()));
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return m_row == -1 ? m_owner->categoryCaption() : m_owner->item(m_row).caption;
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        // Focused as Qt's item views have it: the current row, where the keys act.
        state.focused = m_owner->currentIndex() == index();
        if (m_row == -1) {
            state.expandable = true;
            state.expanded = !m_owner->isCollapsed();
            state.collapsed = m_owner->isCollapsed();
        } else {
            state.selectable = true;
            state.selected = m_owner->selectedIndex() == m_row;
        }
        return state;
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_row == -1 ? m_owner->headerRect() : m_owner->itemRect(m_row);
        return QRect(m_owner->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override
    {
        if (m_row == -1)
            return {toggleAction()};
        return {pressAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        return action == pressAction() || action == toggleAction() ? QStringList{"Return"}
                                                                   : QStringList();
    }
    void doAction(const QString &action) override
    {
        if (!isValid())
            return;
        if (action == toggleAction() && m_row == -1) {
            m_owner->setCollapsed(!m_owner->isCollapsed());
        } else if (action == setFocusAction() && m_row >= 0) {
            m_owner->setFocus(Qt::OtherFocusReason);
            m_owner->setSelectedIndex(m_row);
        } else if (action == pressAction() && m_row >= 0) {
            m_owner->setSelectedIndex(m_row);
            m_owner->click(m_row);
        }
    }

private:
    QModelIndex index() const
    {
        return m_row == -1 ? m_owner->categoryIndex() : m_owner->entryIndex(m_row);
    }

    int m_row;
};

// The panel as a tree whose children are, as Qt numbers them for its focus events, the
// hidden header and then the rows shown, top to bottom.
class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(TCategoryButtons *panel) : QAccessibleWidget(panel, QAccessible::Tree)
    {
    }
    ~PanelAccessible() override
    {
        for (QAccessibleInterface *row : std::as_const(m_rows))
            if (row)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(row));
    }

    int childCount() const override { return 2 + (panel()->isCollapsed() ? 0 : panel()->count()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(panel()->header());
        if (index < 1 || index >= childCount())
            return nullptr;
        if (m_rows.size() != panel()->count() + 1)
            m_rows.resize(panel()->count() + 1, nullptr);
        QAccessibleInterface *&row = m_rows[index - 1];
        if (!row)
            row = new RowAccessible(panel(), index - 2);
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() == panel()->header())
            return 0;
        const qsizetype row = m_rows.indexOf(child);
        return row >= 0 && row + 1 < childCount() ? int(row) + 1 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 1; i < childCount(); ++i)
            if (QAccessibleInterface *row = child(i); row->rect().contains(x, y))
                return row;
        return nullptr;
    }

private:
    TCategoryButtons *panel() const { return static_cast<TCategoryButtons *>(widget()); }

    mutable QList<QAccessibleInterface *> m_rows;
};

QAccessibleInterface *panelFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TCategoryButtons"))
        if (auto *panel = qobject_cast<TCategoryButtons *>(object))
            return new PanelAccessible(panel);
    return nullptr;
}
} // namespace

TCategoryButtons::TCategoryButtons(QWidget *parent) : QTreeView(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(panelFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameStyle(QFrame::NoFrame);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(kIndent);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    setAnimated(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(ScrollPerPixel);
    header()->setStretchLastSection(true);
    viewport()->setMouseTracking(true);
    setItemDelegate(new CategoryDelegate(this));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, toQColor(clWindow));
    setPalette(colours);
    setModel(&m_model);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (const int row = entryRow(index); row >= 0)
            click(row);
    });
}

void TCategoryButtons::setImages(const TImageList *images)
{
    m_images = images;
    for (int i = 0; i < count(); ++i)
        m_model.itemFromIndex(entryIndex(i))
            ->setIcon(m_images ? m_images->icon(item(i).imageIndex) : QIcon());
}

void TCategoryButtons::setCategory(const QString &caption, TColor color, std::vector<Item> items)
{
    m_color = color;
    m_items = std::move(items);
    m_hot = -1;
    m_model.clear();
    auto *category = new QStandardItem(caption);
    // Only entries can be selected; the category is reached for its expand button alone.
    category->setFlags(Qt::ItemIsEnabled);
    for (const Item &entry : m_items) {
        auto *child = new QStandardItem(entry.caption);
        child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        category->appendRow(child);
    }
    m_model.appendRow(category);
    setImages(m_images);
    setExpanded(category->index(), true);
}

QString TCategoryButtons::categoryCaption() const
{
    return categoryIndex().data().toString();
}

QModelIndex TCategoryButtons::categoryIndex() const
{
    return m_model.index(0, 0);
}

QModelIndex TCategoryButtons::entryIndex(int index) const
{
    return m_model.index(index, 0, categoryIndex());
}

int TCategoryButtons::entryRow(const QModelIndex &index) const
{
    return index.isValid() && index.parent() == categoryIndex() ? index.row() : -1;
}

int TCategoryButtons::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : entryRow(selected.first());
}

void TCategoryButtons::setSelectedIndex(int index)
{
    if (index == -1)
        selectionModel()->clearSelection();
    else if (index >= 0 && index < count())
        setCurrentIndex(entryIndex(index));
}

bool TCategoryButtons::isCollapsed() const
{
    return !isExpanded(categoryIndex());
}

void TCategoryButtons::setCollapsed(bool collapsed)
{
    setExpanded(categoryIndex(), !collapsed);
    setHot(-1);
}

QRect TCategoryButtons::headerRect() const
{
    return visualRect(categoryIndex());
}

QRect TCategoryButtons::itemRect(int index) const
{
    if (isCollapsed() || index < 0 || index >= count())
        return {};
    return visualRect(entryIndex(index)).adjusted(0, 0, -kRightMargin, 0);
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

void TCategoryButtons::paintEvent(QPaintEvent *event)
{
    // The category's area, under its rows: a gradient from its colour to the background.
    const QRect header = headerRect();
    if (header.isValid()) {
        int bottom = header.bottom();
        if (!isCollapsed() && count())
            bottom = visualRect(entryIndex(count() - 1)).bottom();
        const QRect area(0, header.top(), viewport()->width(),
                         bottom - header.top() + 1 + kBottomMargin);
        QPainter painter(viewport());
        const QColor category = toQColor(m_color);
        QLinearGradient gradient(area.topLeft(), area.topRight());
        gradient.setColorAt(0, category);
        gradient.setColorAt(1, toQColor(clWindow));
        painter.fillRect(area, gradient);
        painter.setPen(category.darker(130));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    QTreeView::paintEvent(event);
}

void TCategoryButtons::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    opt.rect = index.parent().isValid() ? itemRect(index.row()) : headerRect();
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (selectionModel()->isSelected(index))
        opt.state |= QStyle::State_Selected;
    if (index == currentIndex() && hasFocus())
        opt.state |= QStyle::State_HasFocus;
    if (entryRow(index) >= 0 && entryRow(index) == m_hot)
        opt.state |= QStyle::State_MouseOver;
    itemDelegate()->paint(painter, opt, index);
}

QItemSelectionModel::SelectionFlags TCategoryButtons::selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const
{
    // Moving onto the category keeps the entry selected, as the category cannot be.
    if (entryRow(index) < 0)
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void TCategoryButtons::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (headerRect().contains(pos)) {
        setCurrentIndex(categoryIndex());
        setCollapsed(!isCollapsed());
        event->accept();
        return;
    }
    // The band left of the entries and the space below them belong to no entry.
    if (itemAt(pos) < 0) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TCategoryButtons::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click has come as a press already: it is a click like the
    // first, and nothing more.
    event->accept();
}

void TCategoryButtons::mouseMoveEvent(QMouseEvent *event)
{
    setHot(itemAt(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

bool TCategoryButtons::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHot(-1);
    return QTreeView::viewportEvent(event);
}

void TCategoryButtons::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex() == categoryIndex())
            setCollapsed(!isCollapsed());
        else if (!isCollapsed())
            click(entryRow(currentIndex()));
        event->accept();
        return;
    case Qt::Key_Space:
        if (currentIndex() == categoryIndex()) {
            setCollapsed(!isCollapsed());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void TCategoryButtons::focusInEvent(QFocusEvent *event)
{
    // Focus from the keyboard lands on the category when nothing is current, so the focus
    // mark shows at once; a click makes its own entry current.
    if (!currentIndex().isValid() && event->reason() != Qt::MouseFocusReason)
        selectionModel()->setCurrentIndex(categoryIndex(), QItemSelectionModel::NoUpdate);
    QTreeView::focusInEvent(event);
}

void TCategoryButtons::setHot(int index)
{
    if (index != m_hot) {
        m_hot = index;
        viewport()->update();
    }
}
