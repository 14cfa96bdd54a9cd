#pragma once

#include "search/CourseIndex.h"

#include <QMainWindow>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <optional>

namespace course {
struct Course;
}
class FindBar;
class QAction;
class QMenu;
class TCategoryButtons;
class TMainMenu;
class TImageList;
class TRichEdit;

// The main window: the contents panel on the left, the lesson view beside it, and the menu.
class TMainForm : public QMainWindow
{
public:
    using Handler = void (TMainForm::*)(QObject *);
    // How a control runs its handler: at once, or once the event that fired it has returned,
    // for handlers that open a modal window.
    enum class Dispatch
    {
        Direct,
        Deferred
    };

    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // A teacher's course in place of the built-in one: its title, lessons and test entry.
    void setCourse(const course::Course &course);
    // Another course from its start: the built-in contents with their lessons under `root`
    // (the working directory when empty), no lesson shown and no find bar.
    void resetCourse(const QString &root);
    // No course could be opened: the contents list nothing and the view says why.
    void showCourseFailure(const QString &reason);
    // Whether every lesson of the contents is a file that can be read.
    bool lessonsPresent();
    // Whether a lesson chosen is still being read.
    bool lessonLoading() const { return m_lessonChosen != m_lessonPath; }

    TCategoryButtons *CategoryButtons1 = nullptr;
    TRichEdit *JvRichEdit1 = nullptr;
    TMainMenu *MainMenu1 = nullptr;
    QMenu *N1 = nullptr;
    QAction *N4 = nullptr;
    QAction *openCourseAction = nullptr;
    QMenu *recentMenu = nullptr;
    QMenu *N2 = nullptr;
    QAction *N3 = nullptr;
    std::unique_ptr<TImageList> ImageList1;

    // Reading tools: find (Ctrl+F), print (Ctrl+P) and text size by keyboard.
    FindBar *findBar = nullptr;
    QAction *findAction = nullptr;
    QAction *printAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    QAction *zoomResetAction = nullptr;

    void CategoryButtons1Categories0Items0Click(QObject *Sender);
    void CategoryButtons1Categories0Items1Click(QObject *Sender);
    void CategoryButtons1Categories0Items2Click(QObject *Sender);
    void CategoryButtons1Categories0Items3Click(QObject *Sender);
    void CategoryButtons1Categories0Items4Click(QObject *Sender);
    void CategoryButtons1Categories0Items5Click(QObject *Sender);
    void CategoryButtons1Categories0Items6Click(QObject *Sender);
    void CategoryButtons1Categories0Items7Click(QObject *Sender);
    void CategoryButtons1Categories0Items8Click(QObject *Sender);
    void CategoryButtons1Categories0Items9Click(QObject *Sender);
    void JvRichEdit1URLClick(QObject *Sender, const QString &URL, Qt::MouseButton Button);
    void N3Click(QObject *Sender);
    void OpenCourseClick(QObject *Sender);
    void N4Click(QObject *Sender);
    void FormResize(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A course folder or packed file dropped on the window opens.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // An entry of the contents: a handler of this window, or a teacher's lesson by its path.
    struct Entry
    {
        QString caption;
        int imageIndex;
        Handler onClick;
        Dispatch dispatch;
        QString lesson;
    };
    void buildContents(const QString &caption, std::vector<Entry> entries);
    std::vector<int> lessonPositions() const;
    void activate(const Entry &entry, QObject *sender);
    void buildMenu();
    void fillRecentMenu();
    // Marks the contents entry of the lesson shown, or none.
    void selectShownLesson();
    void run(Handler handler, QObject *sender, Dispatch dispatch);
    // Loads a lesson given by its path relative to the course's folder, off the window's
    // thread; a newer choice makes an older one's result go unseen.
    void OpenLesson(const QString &path);
    // Where the lessons lie, absolute.
    QString lessonsFolder() const;
    // The text of a lesson for the find bar; nothing when the view could not show it.
    std::optional<QString> lessonText(const QString &path) const;
    void lessonFailed(const QString &reason);

    bool m_deferredBusy = false;
    void buildReadingTools();
    // The lessons of the contents, each with the path its handler opens.
    std::vector<search::CourseIndex::Lesson> courseLessons();
    void openCourseLesson(int lesson);
    void printLesson();

    std::vector<Entry> m_contents;
    QString m_root;                       // the folder the built-in lessons' paths start from
    QString m_lessonsFolder;              // of a teacher's course; empty for the built-in one
    QString m_lessonPath;                 // of the lesson shown; empty when none is
    // The lesson shown or being read for the view; being read while it differs from the one
    // shown.
    QString m_lessonChosen;
    QString *m_lessonPathProbe = nullptr; // set while asking a handler for its path only
    // The latest lesson choice: a reading started for an older one drops its result.
    std::shared_ptr<std::atomic<int>> m_lessonTicket = std::make_shared<std::atomic<int>>(0);
    QThreadPool m_lessonReaders;
};

extern TMainForm *MainForm;
