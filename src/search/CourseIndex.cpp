#include "search/CourseIndex.h"

#include "rtf/TextReader.h"

#include <QDir>
#include <QFileInfo>

namespace search {
namespace {

QString resolve(const QString &path)
{
    return QDir::current().absoluteFilePath(QString(path).replace(u'\\', u'/'));
}

} // namespace

std::optional<QString> readLessonText(const QString &path)
{
    try {
        return rtf::loadText(resolve(path));
    } catch (const rtf::ReadError &) {
        return std::nullopt;
    }
}

CourseIndex::CourseIndex(std::vector<Lesson> lessons, LessonReader reader)
    : m_lessons(std::move(lessons)), m_reader(std::move(reader)), m_cache(m_lessons.size())
{
}

const IndexedText *CourseIndex::textOf(size_t lesson)
{
    // A look at the file's date and size is all a repeated search costs per lesson.
    const QFileInfo info(resolve(m_lessons[lesson].path));
    Cached &cached = m_cache[lesson];
    const QDateTime modified = info.lastModified();
    const qint64 size = info.exists() ? info.size() : -1;
    if (!cached.read || cached.file != info.absoluteFilePath() || cached.modified != modified ||
        cached.size != size) {
        cached.file = info.absoluteFilePath();
        cached.modified = modified;
        cached.size = size;
        cached.read = true;
        cached.text.reset();
        if (std::optional<QString> text = m_reader(m_lessons[lesson].path))
            cached.text.emplace(*text);
    }
    return cached.text ? &*cached.text : nullptr;
}

std::vector<CourseIndex::Hit> CourseIndex::search(const Query &query)
{
    std::vector<Hit> hits;
    if (query.isEmpty())
        return hits;
    for (size_t i = 0; i < m_lessons.size(); ++i) {
        const IndexedText *text = textOf(i);
        if (!text)
            continue;
        const QList<Range> found = text->find(query);
        if (!found.isEmpty())
            hits.push_back({int(i), int(found.size()), found.first()});
    }
    return hits;
}

} // namespace search
