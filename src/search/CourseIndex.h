#pragma once

#include "search/TextSearch.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace search {

// The plain text of a lesson file, or nothing when it cannot be read.
using LessonReader = std::function<std::optional<QString>(const QString &path)>;

// Reads a lesson as the lesson view does: the path relative to the working directory, with
// either separator, read as RTF.
std::optional<QString> readLessonText(const QString &path);

// The course searched as a whole. A lesson is read the first time a search needs it and read
// again only when its file changes; one that cannot be read has no matches.
class CourseIndex
{
public:
    struct Lesson
    {
        QString caption;
        QString path;
    };
    struct Hit
    {
        int lesson = 0; // index into lessons()
        int count = 0;
        Range first;
    };

    explicit CourseIndex(std::vector<Lesson> lessons, LessonReader reader = readLessonText);

    const std::vector<Lesson> &lessons() const { return m_lessons; }
    // The lessons that hold a match, in course order.
    std::vector<Hit> search(const Query &query);

private:
    struct Cached
    {
        QString file; // absolute path it was read from
        QDateTime modified;
        qint64 size = -1;
        bool read = false;
        std::optional<IndexedText> text;
    };
    const IndexedText *textOf(size_t lesson);

    std::vector<Lesson> m_lessons;
    LessonReader m_reader;
    std::vector<Cached> m_cache;
};

} // namespace search
