#!/usr/bin/env python3
"""Writes a GIFT question bank of the size asked for, for benchmarks and trying the test window.

Usage: giftgen.py COUNT [SEED] > bank.gift

The questions mix the kinds a teacher's bank holds (single and multiple choice, true/false,
short answer, numerical) in realistic Russian, with titles, feedback, comments, categories
and escaped characters here and there. The same COUNT and SEED give the same file.
"""

import random
import sys

SUBJECTS = ["текстовый редактор", "абзац", "шрифт", "колонтитул", "таблица", "стиль заголовка",
            "поле страницы", "маркированный список", "буфер обмена", "разрыв страницы",
            "оглавление", "сноска", "рисунок", "панель инструментов", "строка состояния"]
VERBS = ["изменяет", "задаёт", "показывает", "сохраняет", "выравнивает", "удаляет", "копирует",
         "вставляет", "форматирует", "проверяет"]
OBJECTS = ["отступ первой строки", "размер букв", "междустрочный интервал", "номер страницы",
           "границы ячеек", "ориентацию листа", "цвет текста", "выделенный фрагмент",
           "орфографию документа", "положение табуляции"]
ANSWERS = ["Формат", "Вставка", "Правка", "Вид", "Сервис", "Файл", "Таблица", "Окно", "Справка",
           "Ctrl+C", "Ctrl+V", "Ctrl+Z", "Shift+Enter", "Alt+F4"]
WORDS = ["курсор", "абзац", "шрифт", "таблица", "документ", "страница", "строка", "символ"]


def sentence(rng):
    return f"{rng.choice(SUBJECTS).capitalize()} {rng.choice(VERBS)} {rng.choice(OBJECTS)}"


def question(rng, number):
    title = f"::Вопрос {number}\\: {rng.choice(SUBJECTS)}::"
    kind = rng.random()
    if kind < 0.4:
        options = rng.sample(ANSWERS, 4)
        lines = [f"    ={options[0]}#Верно, это пункт «{options[0]}»."]
        lines += [f"    ~{o}#Нет, подумайте ещё." for o in options[1:]]
        return (f"{title}В каком меню {rng.choice(OBJECTS)} и {rng.choice(OBJECTS)}? {{\n"
                + "\n".join(lines) + f"\n    ####См. урок {rng.randint(1, 9)}.\n}}")
    if kind < 0.6:
        options = rng.sample(ANSWERS, 5)
        return (f"{title}Что из этого {rng.choice(VERBS)} {rng.choice(OBJECTS)}? {{\n"
                f"    ~%50%{options[0]}\n    ~%50%{options[1]}\n"
                + "\n".join(f"    ~%-100%{o}" for o in options[2:]) + "\n}")
    if kind < 0.75:
        answer = rng.choice(["T", "TRUE", "F", "FALSE"])
        return (f"{title}{sentence(rng)}, а знак \\= ставят перед верным ответом."
                f" {{{answer}#Перечитайте урок.#Правильно.}}")
    if kind < 0.9:
        word = rng.choice(WORDS)
        return (f"{title}Как называется {rng.choice(OBJECTS)} одним словом? "
                f"{{={word} =%50%{word}и#Почти. ####Ответ: {word}.}}")
    value = rng.randint(1, 100)
    return (f"{title}Сколько пунктов в {rng.choice(OBJECTS)}, если {sentence(rng).lower()}? "
            f"{{#{value},5:0,5#Точно. =%50%{value - 5}..{value + 5} ~#Посчитайте ещё раз.}}")


def main():
    count = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = ["// Банк вопросов по работе с текстовым редактором\n"]
    for number in range(1, count + 1):
        if number % 50 == 1:
            out.append(f"$CATEGORY: $course$/Тема {number // 50 + 1}\n")
        out.append(f"// question: {number}\n{question(rng, number)}\n")
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
