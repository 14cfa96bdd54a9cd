#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// A part of a widget that screen readers list as the widget's child: no object of its own,
// no children, text that cannot be set. Rows of the contents panel, pictures and links of a
// lesson; each says what it is, where and in what state.
template <class Owner> class LeafAccessible : public QAccessibleInterface
{
public:
    explicit LeafAccessible(Owner *owner) : m_owner(owner) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_owner);
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    QPointer<Owner> m_owner;
};
