#pragma once

#include <QString>
#include <QStringList>

namespace rtf {

// \bkmkstart names: a bookmark names the run that follows it.
class Bookmarks
{
public:
    void appendName(QStringView text) { m_name += text; }
    // The name's group has ended.
    void endName();
    bool hasPending() const { return !m_pending.isEmpty(); }
    QStringList takePending() { return std::exchange(m_pending, {}); }

private:
    QString m_name;
    QStringList m_pending;
};

} // namespace rtf
