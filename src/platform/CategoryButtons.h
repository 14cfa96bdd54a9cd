#pragma once

#include "platform/Colors.h"

#include <QStandardItemModel>
#include <QString>
#include <QTreeView>
#include <functional>
#include <vector>

class TImageList;

// The contents panel: one category with a caption and an expand button, over a column of
// full-width entries, each with an icon and a caption. An entry's handler runs when the left
// button is released over the entry it was pressed on, or on Enter for the current entry.
// The category is the tree's one top-level item and the entries are its children, so keys,
// focus and what screen readers see come from the item view.
class TCategoryButtons : public QTreeView
{
    Q_OBJECT
public:
    struct Item
    {
        QString caption;
        int imageIndex = -1;
        std::function<void(QObject *sender)> onClick;
    };

    explicit TCategoryButtons(QWidget *parent = nullptr);

    void setImages(const TImageList *images);
    void setCategory(const QString &caption, TColor color, std::vector<Item> items);

    int count() const { return int(m_items.size()); }
    const Item &item(int index) const { return m_items[size_t(index)]; }
    QString categoryCaption() const;

    QModelIndex categoryIndex() const;
    QModelIndex entryIndex(int index) const;

    // The selected entry, or -1; selecting an entry makes it current too.
    int selectedIndex() const;
    void setSelectedIndex(int index);
    int hotIndex() const { return m_hot; }
    bool isCollapsed() const;
    void setCollapsed(bool collapsed);

    // Places in viewport coordinates; an entry of a collapsed category has an empty rectangle.
    QRect headerRect() const;
    QRect itemRect(int index) const;
    int itemAt(const QPoint &pos) const;

    // Runs the entry's handler, as a click does.
    void click(int index);

    TColor RegularButtonColor = clWhite;
    TColor SelectedButtonColor = 15717318;
    TColor HotButtonColor = 15717318;
    int ButtonHeight = 24;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override {}
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void setHot(int index);
    int entryRow(const QModelIndex &index) const;

    QStandardItemModel m_model;
    const TImageList *m_images = nullptr;
    TColor m_color = clWindow;
    std::vector<Item> m_items;
    int m_hot = -1;
};
