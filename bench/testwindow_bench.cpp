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

// A teacher's bank as Moodle exports one: the kinds in turn, feedback, some long questions.
QByteArray bank(int count)
{
    static const char *const kinds[] = {
        "{=Табличный процессор ~Текстовый редактор#Нет. ~Графический редактор "
        "####См. введение.}",
        "{~%50%Ячейку ~%50%Диапазон ~%-100%Формулу#Формулу не выделяют. ####См. урок 2.}",
        "{T####Верно: так и есть.}",
        "{=Ctrl+Z =Ctrl+Я ####Отмена действия.}",
        "{#3.14:0.01 ####Число пи.}",
    };
    QByteArray gift = "$CATEGORY: $course$/Банк\n\n";
    for (int i = 0; i < count; ++i) {
        gift +=
            "::Вопрос " + QByteArray::number(i + 1) + "::Вопрос номер " + QByteArray::number(i + 1);
        if (i % 4 == 3)
            gift += ", сформулированный подробно, чтобы он занял в окне несколько строк текста";
        gift += "? " + QByteArray(kinds[i % 5]) + "\n\n";
    }
    return gift;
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
    QFile file(dir.filePath(QStringLiteral("files/test.gift")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the bank");
        return;
    }
    file.write(bank(int(state.range(0))));
    file.close();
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
BENCHMARK(BM_TeacherBankPreparedAndShown)->Arg(9)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_TeacherBankPreparedOnly(benchmark::State &state)
{
    teacherBank(state, false);
}
BENCHMARK(BM_TeacherBankPreparedOnly)->Arg(300)->Unit(benchmark::kMillisecond);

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
