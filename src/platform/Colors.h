#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

// A colour as the windows' layouts give it: 0x00BBGGRR, or a system colour
// (high byte 0xFF, low byte the palette entry), as in the original class library.
using TColor = std::uint32_t;

inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clLime = 0x0000FF00;
inline constexpr TColor clWebOrange = 0x0000A5FF;

// The QColor for a colour value; system colours come from the application palette.
QColor toQColor(TColor color);

// Fills the widget's background with the colour; its children that keep ParentColor
// (setParentColor(child, true), the default) show the same colour behind them.
void setColor(QWidget *widget, TColor color);

// The colour the widget shows: its own, else its nearest parent's, else clBtnFace.
TColor color(const QWidget *widget);

// With true the widget drops a colour of its own and shows its parent's.
void setParentColor(QWidget *widget, bool parentColor);
bool parentColor(const QWidget *widget);
