#include "LearnerBox.h"
#include "TestUnit.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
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

// The question box comes first, and no learner answers it within a tenth of a second: the
// machine has been idle that long when the window is asked for.
void answerQuestionBox()
{
    QThread::msleep(100);
}

void BM_BuiltInTestWindowShown(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TTestForm>();
        answerQuestionBox();
        state.ResumeTiming();
        showAndPaint(*form);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuiltInTestWindowShown)->Unit(benchmark::kMillisecond);

enum class Bank
{
    ReadAndShown,    // read when the question box is answered
    ReadOnly,        // read and laid out, not shown
    ShownAfterReply, // read while the question box is up, as the program does
};

void teacherBank(benchmark::State &state, Bank bank)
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
        if (bank == Bank::ShownAfterReply)
            form->Preload();
        answerQuestionBox();
        state.ResumeTiming();
        if (!form->Prepare()) {
            state.SkipWithError("the bank was not read");
            break;
        }
        if (bank != Bank::ReadOnly)
            showAndPaint(*form);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
}

void BM_TeacherBankShown(benchmark::State &state)
{
    teacherBank(state, Bank::ShownAfterReply);
}
BENCHMARK(BM_TeacherBankShown)->Unit(benchmark::kMillisecond);

void BM_TeacherBankReadAndShown(benchmark::State &state)
{
    teacherBank(state, Bank::ReadAndShown);
}
BENCHMARK(BM_TeacherBankReadAndShown)->Unit(benchmark::kMillisecond);

void BM_TeacherBankReadOnly(benchmark::State &state)
{
    teacherBank(state, Bank::ReadOnly);
}
BENCHMARK(BM_TeacherBankReadOnly)->Unit(benchmark::kMillisecond);

// From «Да» under «Вы уверены?» to the result shown, the bank's answers checked: without
// results, and with the attempt handed to the results folder (written in the background).
void checkedBank(benchmark::State &state, bool results)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("files"));
    QFile::copy(QStringLiteral(ZELTRAVIN_GIFT_BANK), dir.filePath(QStringLiteral("files/test.gift")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    setMessageBoxHandler([](const MessageBoxRequest &) { return int(IDYES); });
    setLearnerBoxHandler([](QWidget *) { return Learner{QStringLiteral("Иванов Иван"), {}}; });
    const QDir journal(dir.filePath(QStringLiteral("journal")));
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TTestForm>();
        form->setTest(QStringLiteral("files/test.gift"), QStringLiteral("files"));
        if (results)
            form->setResults(QStringLiteral("Курс"), journal.path());
        const qsizetype written = journal.entryList(QDir::Files).size();
        if (!form->Prepare() || !form->AskLearner(nullptr)) {
            state.SkipWithError("the bank was not read");
            break;
        }
        showAndPaint(*form);
        state.ResumeTiming();
        form->Button1Click(nullptr);
        state.PauseTiming();
        // The write is over before the next round, so that rounds do not overlap.
        while (results && journal.entryList(QDir::Files).size() == written)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        form.reset();
        state.ResumeTiming();
    }
    setMessageBoxHandler({});
    setLearnerBoxHandler({});
    QDir::setCurrent(previous);
}

void BM_TeacherBankChecked(benchmark::State &state)
{
    checkedBank(state, false);
}
BENCHMARK(BM_TeacherBankChecked)->Unit(benchmark::kMillisecond);

void BM_TeacherBankCheckedAndSaved(benchmark::State &state)
{
    checkedBank(state, true);
}
BENCHMARK(BM_TeacherBankCheckedAndSaved)->Unit(benchmark::kMillisecond);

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
