#include "rtf/Bookmarks.h"

namespace rtf {

void Bookmarks::endName()
{
    if (const QString name = std::exchange(m_name, {}).trimmed(); !name.isEmpty())
        m_pending << name;
}

} // namespace rtf
