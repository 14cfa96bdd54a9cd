#pragma once

#include "platform/Colors.h"

#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <vector>

class TImageList;

// The contents panel: one category with a caption and an expand button, over a column of
// full-width entries, each with an icon and a caption. An entry's handler runs when the left
// button is released over the entry it was pressed on, or on Enter for the selected entry.
class TCategoryButtons : public QAbstractScrollArea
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
    QString categoryCaption() const { return m_caption; }

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    int hotIndex() const { return m_hot; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    // Places in viewport coordinates, for drawing, hit tests and tests; an entry of a
    // collapsed category has an empty rectangle.
    QRect headerRect() const;
    QRect itemRect(int index) const;
    int itemAt(const QPoint &pos) const;

    // Runs the entry's handler, as a click does.
    void click(int index);

    TColor RegularButtonColor = clWhite;
    TColor SelectedButtonColor = 15717318;
    TColor HotButtonColor = 15717318;
    int ButtonHeight = 24;

signals:
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int contentHeight() const;
    void updateScrollBar();
    void setHot(int index);
    void paintItem(QPainter &painter, int index);

    const TImageList *m_images = nullptr;
    QString m_caption;
    TColor m_color = clWindow;
    std::vector<Item> m_items;
    bool m_collapsed = false;
    int m_selected = -1;
    int m_hot = -1;
    int m_pressed = -1;
};

// Screen readers see the panel as a list whose entries are named by their captions.
void installCategoryButtonsAccessibility();
