#include "Verdict.h"

#include "course/Review.h"

#include <cmath>

QString pointsText(int points)
{
    const int lastTwo = points % 100;
    const int last = points % 10;
    const bool teens = lastTwo >= 11 && lastTwo <= 14;
    const char16_t *noun = !teens && last == 1                ? u"балл"
                           : !teens && last >= 2 && last <= 4 ? u"балла"
                                                              : u"баллов";
    return QString::number(points) + u' ' + QString::fromUtf16(noun);
}

QString pointsText(double points)
{
    const QString number = course::decimalText(points);
    // A fraction takes the genitive singular whatever its last digit: "0,5 балла", "2,25 балла".
    if (number.contains(u','))
        return number + QStringLiteral(" балла");
    return pointsText(int(std::lround(points)));
}

QString verdictText(int scored, int possible)
{
    const QString words = scored <= 0         ? QStringLiteral("неверно")
                          : scored < possible ? QStringLiteral("частично верно")
                                              : QStringLiteral("верно");
    return words + QStringLiteral(", ") + pointsText(scored) + QStringLiteral(" из ") +
           QString::number(possible);
}

QString reviewVerdictText(double earned, double possible)
{
    const course::Verdict verdict = course::verdictOf(possible > 0 ? earned / possible : 0);
    const QString words = verdict == course::Verdict::Right ? QStringLiteral("Верно")
                          : verdict == course::Verdict::Partial ? QStringLiteral("Частично верно")
                                                                : QStringLiteral("Неверно");
    return words + QStringLiteral(": ") + pointsText(earned) + QStringLiteral(" из ") +
           course::decimalText(possible);
}

QString resultText(double scored, double possible, const QString &mark)
{
    QString line = QStringLiteral("Количество баллов: ") + course::decimalText(scored) +
                   QStringLiteral(" из ") + course::decimalText(possible);
    if (!mark.isEmpty())
        line += QStringLiteral(". Оценка: ") + mark;
    return line;
}
