#pragma once

#include <QIcon>
#include <QStringList>
#include <optional>
#include <vector>

// A numbered set of small icons shared by a window's menu and controls. An icon is read
// when first asked for, so pictures no control uses cost nothing at start-up.
class TImageList
{
public:
    // Each file may have a "@2x" twin beside it for high-density screens.
    explicit TImageList(QStringList files);

    int Count() const { return int(m_files.size()); }
    // An empty icon for an index out of range, as "no icon".
    QIcon icon(int index) const;

private:
    QStringList m_files;
    mutable std::vector<std::optional<QIcon>> m_icons;
};
