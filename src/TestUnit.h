#pragma once

#include "course/Review.h"
#include "coursefile/CourseCheck.h"
#include "platform/Form.h"

#include <QDateTime>
#include <QFuture>
#include <QRandomGenerator>
#include <optional>
#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The self-test window: nine question groups, the result label and "Готово".
class TTestForm : public TForm
{
public:
    explicit TTestForm(QWidget *parent = nullptr);

    QLabel *Label10 = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click(QObject *Sender);

    struct Points
    {
        int scored = 0;
        int possible = 0;
    };

    // Colours every question group of the built-in test by its verdict and counts the points
    // afresh: a point for each right option chosen, none for a group with a wrong box checked.
    Points CheckAnswers();

    // A teacher's test in place of the nine questions, read from the file only once the
    // learner chooses the test.
    void setTest(const QString &path, const QString &folder,
                 const course::TestSettings &settings = {});
    // The draw and the shuffling of a teacher's test follow this seed (a test's own choice).
    void setRandomSeed(quint32 seed);
    // Starts reading a teacher's test in the background, while the learner answers the
    // question box; Prepare takes what it read.
    void Preload();
    // Readies the window to be shown: false when a teacher's test cannot be read or holds
    // no question the window can ask.
    bool Prepare();

    // The questions of a teacher's test, scrolled in columns above the result and "Готово".
    QScrollArea *Questions = nullptr;
    // «Пройти ещё раз»: a teacher's test offers it in place of "Готово" once checked.
    QPushButton *Retry = nullptr;
    void RetryClick();

    // The questions of this attempt (the nine built-in ones, or a teacher's), in the order
    // asked, with their options in the order shown; and once checked, what each earned and the
    // total.
    const std::vector<course::Question> &askedQuestions() const { return m_questions; }
    const std::optional<course::Outcome> &outcome() const { return m_outcome; }

    // A teacher's test whose attempts go to the results folder; none when it is empty.
    void setResults(const QString &courseTitle, const QString &folder);
    // Asks who takes the test, when its attempts are collected and no learner has given a
    // name yet: false when the learner goes back.
    bool AskLearner(QWidget *owner);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildQuestions();

    struct Asked
    {
        QGroupBox *group = nullptr;
        QString spoken; // the question as a screen reader reads it
        std::vector<QAbstractButton *> options;
        QLineEdit *field = nullptr;
        QLabel *review = nullptr; // after the check
    };
    void buildArea();
    // A new attempt: drawn, shuffled and built afresh.
    void startAttempt();
    // Builds the next questions of the test, placed row by row, in the Tab order.
    void buildMore(size_t count);
    void buildLater();
    QGroupBox *buildQuestion(Asked &asked, const course::Question &q, int number, QWidget *parent);
    // Places the groups built in rows, as tall as their tallest, and fits the area to them.
    void placeGroups();
    void fitArea();
    void chainTabs();
    // What the learner chose and typed, question by question.
    std::vector<course::Response> responses() const;
    QString checkTest();
    void showReview(Asked &asked, const course::QuestionReview &r);
    // Hands the attempt just checked to the results folder.
    void saveAttempt();

    QString m_testPath;
    QString m_testFolder;
    course::PictureFolder m_pictures{QString()}; // the pictures of a teacher's questions
    course::TestSettings m_settings;
    QRandomGenerator m_random = QRandomGenerator::securelySeeded();
    QFuture<std::optional<course::GiftFile>> m_reading;
    std::vector<course::Question> m_test; // every question the window can ask
    std::vector<course::Question> m_questions;
    std::optional<course::Outcome> m_outcome;
    std::vector<Asked> m_asked;
    size_t m_built = 0;
    int m_rowTop = 0;
    int m_rowHeight = 0;
    int m_bar = 0; // the scroll bar's width, once the questions need it
    bool m_buildPending = false;

    QString m_courseTitle;
    QString m_resultsFolder;
    QString m_learner;
    QString m_group;
    QDateTime m_started;
};

extern TTestForm *TestForm;
