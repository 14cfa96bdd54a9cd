#pragma once

#include "search/CourseIndex.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextEdit;
class QToolButton;

// The find bar under the lesson view: finds as the learner types, in the open lesson or,
// with «Во всех уроках» (always when no lesson is open), in every lesson of the course.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    // What the bar needs from the window: whether the view shows a lesson, the course's
    // lessons in contents order, a way to open one of them as the contents would, and the
    // text of a lesson read as the view reads it.
    struct Window
    {
        std::function<bool()> lessonShown;
        std::function<std::vector<search::CourseIndex::Lesson>()> lessons;
        std::function<void(int lesson)> openLesson;
        search::LessonReader readLesson;
    };

    FindBar(QTextEdit *view, Window window, QWidget *parent = nullptr);
    ~FindBar() override;

    // Shows the bar with the field focused, taking the view's selected text as the query.
    void start();
    // Hides the bar and takes the highlights away, leaving the lesson as it was.
    void finish();
    // Goes to the next or previous match; in the whole course, to the next or previous lesson.
    void next();
    void previous();
    // The view has just loaded a lesson (or failed to).
    void lessonChanged();

    QLineEdit *field() const { return m_field; }
    QLabel *status() const { return m_status; }
    QCheckBox *allLessons() const { return m_allLessons; }
    QListWidget *results() const { return m_results; }
    const QList<search::Range> &matches() const { return m_matches; }
    int current() const { return m_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void findInLesson(bool fromStart);
    void findInCourse();
    void showCurrent();
    void step(int by);
    void openResult(int row);
    void setStatus(const QString &text);

    QTextEdit *m_view;
    Window m_window;
    std::unique_ptr<search::CourseIndex> m_course;
    std::vector<search::CourseIndex::Hit> m_hits;
    search::Query m_query;
    QList<search::Range> m_matches;
    int m_current = -1;
    int m_anchor = 0; // where the learner was when the bar opened

    QLineEdit *m_field;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_status;
    QCheckBox *m_allLessons;
    QToolButton *m_close;
    QListWidget *m_results;
};
