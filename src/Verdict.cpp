#include "Verdict.h"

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

QString verdictText(int scored, int possible)
{
    const QString words = scored <= 0         ? QStringLiteral("неверно")
                          : scored < possible ? QStringLiteral("частично верно")
                                              : QStringLiteral("верно");
    return words + QStringLiteral(", ") + pointsText(scored) + QStringLiteral(" из ") +
           QString::number(possible);
}
