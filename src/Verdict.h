#pragma once

#include <QString>

// "1 балл", "2 балла", "5 баллов": a count of points with the noun in its Russian plural form.
QString pointsText(int points);

// What a question earned, in words and points: "верно, 2 балла из 2", "частично верно, 1 балл
// из 2", "неверно, 0 баллов из 1".
QString verdictText(int scored, int possible);
