#include "search/CourseIndex.h"

#include "rtf/RtfReader.h"

#include <QDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

// Course-wide search over the lessons in files/, and over a course ten times as long made
// by listing each of them ten times. Run from anywhere: the lessons are found by the source path.
namespace {

const char *const kLessonPaths[] = {"files\\0vvedeniye.rtf", "files\\2.rtf", "files\\1.rtf",
                                    "files\\3.rtf",          "files\\4.rtf", "files\\5.rtf",
                                    "files\\6.rtf",          "files\\7.rtf", "files\\8.rtf"};
const QString kQueries[] = {QStringLiteral("лист"), QStringLiteral("рабочая книга"),
                            QStringLiteral("\"рабочий лист\""), QStringLiteral("печать"),
                            QStringLiteral("ячейки")};

std::vector<search::CourseIndex::Lesson> course(int lessons)
{
    QDir::setCurrent(QStringLiteral(ZELTRAVIN_SOURCE_DIR));
    std::vector<search::CourseIndex::Lesson> result;
    for (int i = 0; i < lessons; ++i)
        result.push_back({QStringLiteral("Урок %1").arg(i + 1),
                          QString::fromLatin1(kLessonPaths[i % std::size(kLessonPaths)])});
    return result;
}

void checkFound(benchmark::State &state, const std::vector<search::CourseIndex::Hit> &hits)
{
    if (hits.empty())
        state.SkipWithError("no lesson found: are the lessons in files/?");
}

// The very first search of a run, once: the stemmer is made and every word met is new.
void BM_ColdFirstCourseSearch(benchmark::State &state)
{
    const std::vector<search::CourseIndex::Lesson> lessons = course(9);
    for (auto _ : state) {
        search::CourseIndex index(lessons);
        checkFound(state, index.search(search::Query(kQueries[0])));
    }
}
BENCHMARK(BM_ColdFirstCourseSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first search of a run: every lesson is read from its file and broken into words.
void BM_FirstCourseSearch(benchmark::State &state)
{
    const std::vector<search::CourseIndex::Lesson> lessons = course(int(state.range(0)));
    for (auto _ : state) {
        search::CourseIndex index(lessons);
        const auto hits = index.search(search::Query(kQueries[0]));
        checkFound(state, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_FirstCourseSearch)->Arg(9)->Arg(90)->Unit(benchmark::kMillisecond);

// Every later search: the lessons are in memory; only their files' dates are looked at.
void BM_LaterCourseSearch(benchmark::State &state)
{
    search::CourseIndex index(course(int(state.range(0))));
    checkFound(state, index.search(search::Query(kQueries[0])));
    size_t next = 0;
    for (auto _ : state) {
        const search::Query query(kQueries[next++ % std::size(kQueries)]);
        benchmark::DoNotOptimize(index.search(query).data());
    }
}
BENCHMARK(BM_LaterCourseSearch)->Arg(9)->Arg(90)->Unit(benchmark::kMillisecond);

// Each letter typed in the find bar searches the open lesson afresh; here the longest one.
void BM_FindInOpenLesson(benchmark::State &state)
{
    QDir::setCurrent(QStringLiteral(ZELTRAVIN_SOURCE_DIR));
    QTextDocument lesson;
    rtf::loadFile(lesson, QStringLiteral("files/2.rtf"));
    size_t next = 0;
    for (auto _ : state) {
        const search::Query query(kQueries[next++ % std::size(kQueries)]);
        benchmark::DoNotOptimize(search::findAll(lesson, query).size());
    }
}
BENCHMARK(BM_FindInOpenLesson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
