// `zeltravin --results` on a class's worth of attempt files, ten thousand of them: reading the
// folder, then each form of the table. `results_bench --make DIR` only writes the files, for
// timing the program itself (`/usr/bin/time -v zeltravin --results DIR ...`).
#include "results/Attempt.h"
#include "results/Report.h"
#include "results/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {
constexpr int kAttempts = 10000;
constexpr int kQuestions = 20;

// Attempts as the test window writes them: twenty questions, some answered in words.
void makeAttempts(const QString &folder)
{
    QDir().mkpath(folder);
    const QDateTime start(QDate(2026, 5, 14), QTime(8, 0), Qt::OffsetFromUTC, 3 * 3600);
    for (int i = 0; i < kAttempts; ++i) {
        results::Attempt a;
        a.course = QStringLiteral("Основы работы с электронными таблицами");
        a.learner = QStringLiteral("Ученик %1 Фамилия").arg(i);
        a.group = QStringLiteral("%1%2").arg(5 + i % 7).arg(QChar(u'А' + i % 4));
        a.started = start.addSecs(i * 60);
        a.finished = a.started.addSecs(900);
        for (int q = 1; q <= kQuestions; ++q) {
            const double points = (i * 7 + q * 3) % 5 ? 1 : 0;
            a.questions.push_back({q,
                                   QStringLiteral("Вопрос о листах книги %1").arg(q),
                                   points,
                                   1,
                                   {QStringLiteral("Несколько рабочих листов, образующих книгу")}});
            a.points += points;
            a.possible += 1;
        }
        QFile file(QDir(folder).filePath(results::attemptFileName(a)));
        if (file.open(QIODevice::WriteOnly))
            file.write(results::toJson(a));
    }
}

// Made once, on first use, for every benchmark of the run.
QString folder()
{
    static QTemporaryDir dir;
    static const QString path = (makeAttempts(dir.path()), dir.path());
    return path;
}

results::Table table()
{
    return *results::readFolder(folder(), [](const QString &, const QString &) {});
}

void BM_ReadFolder(benchmark::State &state)
{
    const QString made = folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(table().rows.size());
}
BENCHMARK(BM_ReadFolder)->Unit(benchmark::kMillisecond);

void BM_TerminalLines(benchmark::State &state)
{
    const results::Table t = table();
    for (auto _ : state)
        benchmark::DoNotOptimize(results::terminalLines(t).size());
}
BENCHMARK(BM_TerminalLines)->Unit(benchmark::kMillisecond);

void BM_Csv(benchmark::State &state)
{
    const results::Table t = table();
    for (auto _ : state)
        benchmark::DoNotOptimize(results::csv(t).size());
}
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond);

void BM_Html(benchmark::State &state)
{
    const results::Table t = table();
    for (auto _ : state)
        benchmark::DoNotOptimize(results::html(t).size());
}
BENCHMARK(BM_Html)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        makeAttempts(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
