#include "platform/RichEdit.h"
#include "rtf/RtfReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextDocument>
#include <QTimer>
#include <QtEndian>
#include <benchmark/benchmark.h>

// The lesson view's load, from the call to the first paint of its viewport, against the
// reader's own time on the same file into a document no view shows; and how long the window
// leaves events waiting while a lesson's pictures are still being decoded.
namespace {

const QString kFile = QStringLiteral(ZELTRAVIN_BENCH_DIR "/wordprocessor.rtf");

bool fileThere(benchmark::State &state, const QString &path)
{
    if (QFile::exists(path))
        return true;
    state.SkipWithError(qPrintable(path + QStringLiteral(" is not there")));
    return false;
}

void BM_ReaderIntoDetachedDocument(benchmark::State &state)
{
    if (!fileThere(state, kFile))
        return;
    for (auto _ : state) {
        QTextDocument doc;
        rtf::loadFile(doc, kFile);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

// Counts the viewport's paints, so a load is timed through to the first one.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A device-independent bitmap that declares 32768 × 1024 run-length pixels and holds only the
// end-of-bitmap mark.
QByteArray runLengthBomb()
{
    QByteArray dib(40, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, dib.data() + at); };
    put32(0, 40);
    put32(4, 32768);
    put32(8, 1024);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(8, dib.data() + 14);
    put32(16, 1); // BI_RLE8
    put32(32, 1); // one colour
    dib += QByteArray::fromHex("ffffff00") + QByteArray::fromHex("0001");
    return dib;
}

// A lesson of text between fifty pictures that each decode to a huge bitmap.
QString hostileLesson()
{
    const QString path = QDir::temp().filePath(QStringLiteral("view_bench_hostile.rtf"));
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs24 ";
    const QByteArray picture = "{\\pict\\dibitmap0\\picw32768\\pich1024\\picwgoal2000"
                               "\\pichgoal1000 " +
                               runLengthBomb().toHex() + "}";
    for (int i = 0; i < 50; ++i)
        rtf += "\\par Paragraph " + QByteArray::number(i) + " of the lesson. " + picture;
    rtf += "}";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(rtf);
    return path;
}

void BM_ViewLoadToFirstPaint(benchmark::State &state, const QString &path)
{
    if (!fileThere(state, path))
        return;
    TRichEdit view;
    view.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    view.resize(527, 474);
    view.show();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    qint64 longestWait = 0;
    for (auto _ : state) {
        view.Clear();
        counter.paints = 0;
        view.LoadFromFile(path);
        while (counter.paints == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        // For a while after the first paint, a timer every 10 ms: the longest gap between two
        // of its ticks is how long the window kept events waiting.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestWait = std::max(longestWait, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start();
        while (clock.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            20);
        state.ResumeTiming();
    }
    state.counters["longest_wait_ms"] = double(longestWait);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_ReaderIntoDetachedDocument", BM_ReaderIntoDetachedDocument)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    benchmark::RegisterBenchmark("BM_ViewLoadToFirstPaint/wordprocessor", BM_ViewLoadToFirstPaint,
                                 kFile)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    // The lessons with pictures.
    for (const char *name : {"1", "5", "6", "7"})
        benchmark::RegisterBenchmark(
            (QByteArray("BM_ViewLoadToFirstPaint/lesson") + name).constData(),
            BM_ViewLoadToFirstPaint,
            QStringLiteral(ZELTRAVIN_SOURCE_DIR "/files/%1.rtf").arg(QLatin1String(name)))
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1);
    benchmark::RegisterBenchmark("BM_ViewLoadToFirstPaint/hostile50", BM_ViewLoadToFirstPaint,
                                 hostileLesson())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
