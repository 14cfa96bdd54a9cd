#include "rtf/RtfReader.h"

#include <QFile>
#include <QTextDocument>
#include <benchmark/benchmark.h>

// Reader throughput on a large word-processor document and on a text-heavy cp1251 one.
namespace {

void readAll(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        QTextDocument doc;
        rtf::read(doc, bytes);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadWordProcessorDocument(benchmark::State &state)
{
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(ZELTRAVIN_BENCH_DIR "/wordprocessor.rtf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    if (bytes.isEmpty()) {
        state.SkipWithError("../shared/bench/wordprocessor.rtf is not there");
        return;
    }
    readAll(state, bytes);
}

// About 4 MB of Russian text as \'hh escapes, with a bold or italic run and a link now and then.
QByteArray cp1251Document()
{
    const QByteArray words[] = {
        "\\'ea\\'ed\\'e8\\'e3\\'e0", "\\'eb\\'e8\\'f1\\'f2", "\\'df\\'f7\\'e5\\'e9\\'ea\\'e0",
        "\\'f4\\'ee\\'f0\\'ec\\'f3\\'eb\\'e0", "\\'f2\\'e0\\'e1\\'eb\\'e8\\'f6\\'e0"};
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times "
                     "New Roman;}}\\f0\\fs24 ";
    for (int paragraph = 0; rtf.size() < 4'000'000; ++paragraph) {
        rtf += "\\pard\\qj\\fi567\\sa120 ";
        for (int w = 0; w < 60; ++w) {
            const QByteArray &word = words[(paragraph + w * 7) % 5];
            if (w % 17 == 5)
                rtf += "{\\b " + word + "} ";
            else if (w % 23 == 9)
                rtf += "{\\i " + word + "}, ";
            else
                rtf += word + ' ';
        }
        rtf += "www.example.ru/" + QByteArray::number(paragraph) + ".\\par\n";
    }
    return rtf + '}';
}

void BM_ReadCp1251TextDocument(benchmark::State &state)
{
    static const QByteArray bytes = cp1251Document();
    readAll(state, bytes);
}

} // namespace

BENCHMARK(BM_ReadWordProcessorDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCp1251TextDocument)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
