#pragma once

// What screen readers get of the lesson view: its text, with each picture in it as the
// object replacement character, and each picture as a graphic child of the view named by its
// description ("Рисунок" when the document gives none), where it is drawn.
namespace lesson {

// Makes Qt's accessibility ask this module for the lesson view's interface; once is enough.
void installAccessibility();

} // namespace lesson
