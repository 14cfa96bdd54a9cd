#include "MessageBoxes.h"

#include "platform/MessageBox.h"

#include <QString>
#include <QStringList>

namespace {
struct MessageText
{
    const char16_t *text;
    const char16_t *caption;
    unsigned style;
};

const MessageText &textOf(Message message)
{
    static const MessageText texts[] = {
        {u"Отсутствуют необходимые файлы", u"Ошибка загрузки файлов", MB_ICONERROR},
        {u"Перейти к выполнению теста?", u"Тест", MB_ICONQUESTION | MB_YESNO},
        {u"Вы уверены?", u"Проверка ответов", MB_ICONQUESTION | MB_YESNO},
        {u"Результат сохранён на этом компьютере и будет передан учителю, когда папка станет "
         u"доступна",
         u"Результат теста", MB_OK},
        {u"Результат не удалось сохранить ни в папке учителя, ни на этом компьютере. Покажите "
         u"его учителю, пока окно теста открыто.",
         u"Результат теста", MB_ICONERROR},
    };
    return texts[int(message)];
}

int show(Message message, QWidget *owner)
{
    const MessageText &m = textOf(message);
    return MessageBox(owner, QString::fromUtf16(m.text), QString::fromUtf16(m.caption), m.style);
}
} // namespace

void ShowMessage(Message message, QWidget *owner)
{
    show(message, owner);
}

void ShowCourseProblems(const QStringList &problems, CourseOutcome outcome, QWidget *owner)
{
    // A box taller than the screen hides its buttons: the rest is the checker's to print.
    constexpr qsizetype kShownLines = 25;
    QStringList shown = problems.mid(0, kShownLines);
    if (problems.size() > kShownLines)
        shown << QStringLiteral("… и ещё %1").arg(problems.size() - kShownLines);
    const char16_t *const outcomes[] = {
        u"Курс открыт без того, что в нём не работает.",
        u"Открыт встроенный курс.",
        u"Курс не открыт.",
    };
    const QString text = QStringLiteral("Описание курса содержит ошибки:\n") + shown.join(u'\n') +
                         QStringLiteral("\n\n") + QString::fromUtf16(outcomes[int(outcome)]) +
                         QStringLiteral(" Весь список покажет команда zeltravin --check-course.");
    MessageBox(owner, text, QStringLiteral("Ошибка в описании курса"), MB_ICONERROR);
}

void ShowCourseNotOpened(const QString &path, const QStringList &problems, QWidget *owner)
{
    MessageBox(owner,
               QStringLiteral("Курс «%1» не открыт.\n\n%2").arg(path, problems.join(u'\n')),
               QStringLiteral("Курс не открыт"), MB_OK | MB_ICONERROR);
}

void ShowLessonMissing(const QString &reason, QWidget *owner)
{
    const MessageText &m = textOf(Message::MissingFiles);
    MessageBox(owner, QString::fromUtf16(m.text) + QStringLiteral("\n\n") + reason,
               QString::fromUtf16(m.caption), m.style);
}

void ShowLinkNotOpened(const QString &address, QWidget *owner)
{
    MessageBox(owner,
               QStringLiteral("Не удалось открыть ссылку: на компьютере нет программы для "
                              "таких адресов.\n\n%1")
                   .arg(address.trimmed()),
               QStringLiteral("Ссылка не открыта"), MB_OK | MB_ICONERROR);
}

bool Confirm(Message message, QWidget *owner)
{
    return show(message, owner) == IDYES;
}
