#include "platform/Colors.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char colorProperty[] = "zeltravinColor";

QPalette::ColorRole systemRole(TColor color)
{
    switch (color & 0xFF) {
    case 0x05:
        return QPalette::Base;
    case 0x08:
        return QPalette::Text;
    default:
        return QPalette::Window;
    }
}
} // namespace

QColor toQColor(TColor color)
{
    if ((color & 0xFF000000) == 0xFF000000)
        return QApplication::palette().color(systemRole(color));
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void setColor(QWidget *widget, TColor color)
{
    widget->setProperty(colorProperty, QVariant::fromValue(color));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

TColor color(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(colorProperty);
        if (value.isValid())
            return value.value<TColor>();
    }
    return clBtnFace;
}

void setParentColor(QWidget *widget, bool parentColor)
{
    if (parentColor) {
        widget->setProperty(colorProperty, QVariant());
        // Dropping the resolved Window role lets the parent's colour propagate again.
        QPalette palette = widget->palette();
        palette.setResolveMask(palette.resolveMask() &
                               ~(QPalette::ResolveMask(1) << QPalette::Window));
        widget->setPalette(palette);
        widget->setAutoFillBackground(false);
    } else if (!widget->property(colorProperty).isValid()) {
        setColor(widget, color(widget));
    }
}

bool parentColor(const QWidget *widget)
{
    return !widget->property(colorProperty).isValid();
}
