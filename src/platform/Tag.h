#pragma once

#include <QObject>
#include <QVariant>

// The free integer every control carries; 0 until set.
inline int tag(const QObject *control)
{
    return control->property("Tag").toInt();
}

inline void setTag(QObject *control, int value)
{
    control->setProperty("Tag", value);
}
