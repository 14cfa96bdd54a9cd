#include "course/Question.h"
#include "course/Review.h"

#include <QFile>
#include <QStringEncoder>
#include <benchmark/benchmark.h>

// Reading a teacher's 1,000-question bank (tools/giftgen.py), as UTF-8 and as Windows-1251,
// and scoring every question of it once.
namespace {

QByteArray bank()
{
    QFile file(QStringLiteral(ZELTRAVIN_GIFT_BANK));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void checkRead(benchmark::State &state, const course::GiftFile &file)
{
    if (file.questions.size() != 1000)
        state.SkipWithError("the bank did not read as 1,000 questions: is it generated?");
}

void BM_ReadBank(benchmark::State &state)
{
    const QByteArray bytes = bank();
    for (auto _ : state) {
        const course::GiftFile file = course::readGift(bytes);
        checkRead(state, file);
        benchmark::DoNotOptimize(file.questions.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ReadBank)->Unit(benchmark::kMillisecond);

// Notepad's Windows-1251: the UTF-8 check fails first, then the file is read again.
void BM_ReadBankCp1251(benchmark::State &state)
{
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder(QString::fromUtf8(bank()));
    for (auto _ : state) {
        const course::GiftFile file = course::readGift(bytes);
        checkRead(state, file);
        if (!file.cp1251)
            state.SkipWithError("the bank was not taken for Windows-1251");
        benchmark::DoNotOptimize(file.questions.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ReadBankCp1251)->Unit(benchmark::kMillisecond);

// The check after «Готово»: every question scored and reviewed (feedback, right answers), short
// answers typed.
void BM_ScoreBank(benchmark::State &state)
{
    const course::GiftFile file = course::readGift(bank());
    checkRead(state, file);
    std::vector<course::Response> responses;
    for (const course::Question &q : file.questions) {
        course::Response r;
        r.checked.assign(q.options.size(), false);
        if (!r.checked.empty())
            r.checked.back() = true;
        r.typed = QStringLiteral(" Абзац ");
        responses.push_back(r);
    }
    course::TestSettings settings;
    settings.showAnswers = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(course::check(file.questions, responses, settings));
}
BENCHMARK(BM_ScoreBank)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
