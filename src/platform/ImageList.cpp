#include "platform/ImageList.h"

#include <QIconEngine>
#include <QPainter>

namespace {
// Reads its file when first drawn rather than when made: QIcon reads a picture file whole
// the moment it is given one, and the window maps before any icon shows.
class FileIconEngine : public QIconEngine
{
public:
    explicit FileIconEngine(QString file) : m_file(std::move(file)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return loaded().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }
    bool isNull() override { return loaded().isNull(); }
    QString key() const override { return QStringLiteral("TImageList"); }
    QIconEngine *clone() const override { return new FileIconEngine(m_file); }

private:
    const QIcon &loaded()
    {
        if (!m_icon)
            m_icon.emplace(m_file);
        return *m_icon;
    }

    QString m_file;
    std::optional<QIcon> m_icon;
};
} // namespace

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
        icon.emplace(new FileIconEngine(m_files[index]));
    return *icon;
}
