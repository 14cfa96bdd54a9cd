#pragma once

#include "course/Question.h"
#include "platform/Form.h"

#include <QDateTime>
#include <QFuture>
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

    // Colours every question group by its verdict and counts the points afresh.
    Points CheckAnswers();

    // A teacher's test in place of the nine questions, read from the file only once the
    // learner chooses the test.
    void setTest(const QString &path, const QString &folder);
    // Starts reading a teacher's test in the background, while the learner answers the
    // question box; Prepare takes what it read.
    void Preload();
    // Readies the window to be shown: false when a teacher's test cannot be read or holds
    // no question the window can ask.
    bool Prepare();

    // The questions of a teacher's test, scrolled in columns above the result and "Готово".
    QScrollArea *Questions = nullptr;

    // A teacher's test whose attempts go to the results folder; none when it is empty.
    void setResults(const QString &courseTitle, const QString &folder);
    // Asks who takes the test, when its attempts are collected and it has not been taken
    // yet: false when the learner goes back.
    bool AskLearner(QWidget *owner);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildQuestions();

    struct Asked
    {
        course::Question question;
        QGroupBox *group = nullptr;
        QString spoken; // the question as a screen reader reads it
        std::vector<QAbstractButton *> options;
        QLineEdit *field = nullptr;
    };
    void buildTest(std::vector<course::Question> questions);
    // Builds the next questions of the test, placed row by row, in the Tab order.
    void buildMore(size_t count);
    void buildLater();
    QGroupBox *buildQuestion(Asked &asked, int number, QWidget *parent);
    Points checkTest();
    static course::Response responseOf(const Asked &asked);
    // Hands the attempt just checked to the results folder.
    void saveAttempt(const Points &points);

    QString m_testPath;
    QString m_testFolder;
    QFuture<std::optional<course::GiftFile>> m_reading;
    std::vector<Asked> m_asked;
    size_t m_built = 0;
    int m_rowTop = 0;
    int m_rowHeight = 0;
    QWidget *m_lastAnswer = nullptr;
    bool m_buildPending = false;

    QString m_courseTitle;
    QString m_resultsFolder;
    QString m_learner;
    QString m_group;
    QDateTime m_started;
};

extern TTestForm *TestForm;
