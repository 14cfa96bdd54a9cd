#include "platform/RichEdit.h"
#include "rtf/RtfReader.h"

#include <QApplication>
#include <QFile>
#include <QTextDocument>
#include <benchmark/benchmark.h>

// The lesson view's load, from the call to the first paint of its viewport, against the
// reader's own time on the same file into a document no view shows.
namespace {

const QString kFile = QStringLiteral(ZELTRAVIN_BENCH_DIR "/wordprocessor.rtf");

bool fileThere(benchmark::State &state)
{
    if (QFile::exists(kFile))
        return true;
    state.SkipWithError("../shared/bench/wordprocessor.rtf is not there");
    return false;
}

void BM_ReaderIntoDetachedDocument(benchmark::State &state)
{
    if (!fileThere(state))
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

void BM_ViewLoadToFirstPaint(benchmark::State &state)
{
    if (!fileThere(state))
        return;
    TRichEdit view;
    view.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    view.resize(527, 474);
    view.show();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.Clear();
        counter.paints = 0;
        view.LoadFromFile(kFile);
        while (counter.paints == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

BENCHMARK(BM_ReaderIntoDetachedDocument)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ViewLoadToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
