#include "platform/ImageList.h"

TImageList::TImageList(const QStringList &files)
{
    m_icons.reserve(files.size());
    for (const QString &file : files)
        m_icons.emplace_back(file);
}

QIcon TImageList::icon(int index) const
{
    return index >= 0 && index < Count() ? m_icons[size_t(index)] : QIcon();
}
