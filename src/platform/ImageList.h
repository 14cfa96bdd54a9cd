#pragma once

#include <QIcon>
#include <QStringList>
#include <vector>

// A numbered set of small icons shared by a window's menu and controls.
class TImageList
{
public:
    // Each file may have a "@2x" twin beside it for high-density screens.
    explicit TImageList(const QStringList &files);

    int Count() const { return int(m_icons.size()); }
    // An empty icon for an index out of range, as "no icon".
    QIcon icon(int index) const;

private:
    std::vector<QIcon> m_icons;
};
