#include "TestUnit.h"
#include "platform/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// From choosing the test entry (after the question box) to the test window painted: the
// built-in window, made at start-up and only shown here, against a teacher's bank, read and
// laid out when chosen. Side by side in one run.
namespace {

// Counts the window's paints, so a showing is timed through to the first one.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

void showAndPaint(TTestForm &form)
{
    PaintCounter counter;
    form.installEventFilter(&counter);
    form.show();
    while (counter.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    form.removeEventFilter(&counter);
}

void BM_BuiltInTestWindowShown(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TTestForm>();
        state.ResumeTiming();
        showAndPaint(*form);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuiltInTestWindowShown)->Unit(benchmark::kMillisecond);

// The bank read and laid out, shown or not.
void teacherBank(benchmark::State &state, bool shown)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("files"));
    if (!QFile::copy(QStringLiteral(ZELTRAVIN_GIFT_BANK),
                     dir.filePath(QStringLiteral("files/test.gift")))) {
        state.SkipWithError("the generated bank is not there");
        return;
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TTestForm>();
        form->setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        state.ResumeTiming();
        if (!form->Prepare()) {
            state.SkipWithError("the bank was not read");
            break;
        }
        if (shown)
            showAndPaint(*form);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
}

void BM_TeacherBankPreparedAndShown(benchmark::State &state)
{
    teacherBank(state, true);
}
BENCHMARK(BM_TeacherBankPreparedAndShown)->Unit(benchmark::kMillisecond);

void BM_TeacherBankPreparedOnly(benchmark::State &state)
{
    teacherBank(state, false);
}
BENCHMARK(BM_TeacherBankPreparedOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    Application->Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
