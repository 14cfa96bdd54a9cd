#include "platform/ImageList.h"

TImageList::TImageList(QStringList files)
    : m_files(std::move(files)), m_icons(size_t(m_files.size()))
{
}

QIcon TImageList::icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    std::optional<QIcon> &icon = m_icons[size_t(index)];
    if (!icon)
        icon.emplace(m_files[index]);
    return *icon;
}
