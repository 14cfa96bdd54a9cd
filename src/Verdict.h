#pragma once

#include <QString>

// "1 балл", "2 балла", "5 баллов": a count of points with the noun in its Russian plural form.
QString pointsText(int points);
// The same for points that may be a share: "0,5 балла", "2,5 балла", "1 балл".
QString pointsText(double points);

// What a question earned, in words and points: "верно, 2 балла из 2", "частично верно, 1 балл
// из 2", "неверно, 0 баллов из 1".
QString verdictText(int scored, int possible);

// The same as a teacher's test reviews it: "Верно: 1 балл из 1", "Частично верно: 0,5 балла
// из 1", "Неверно: 0 баллов из 1".
QString reviewVerdictText(double earned, double possible);

// "Количество баллов: 2,5 из 6", and ". Оценка: 3" after it when there is a mark.
QString resultText(double scored, double possible, const QString &mark = {});
