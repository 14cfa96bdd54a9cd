#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// The application object: owns every window created through it, runs the event loop
// and reports exceptions that escape an event handler in the standard error box.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // Loads the system language's standard texts, the fonts the windows ask for and the icon.
    void Initialize();

    // Creates a window of class T, stores it in ref and keeps it until the program ends;
    // the first window created is the main window.
    template <class T> void CreateForm(T *&ref)
    {
        auto form = std::make_unique<T>();
        ref = form.get();
        adopt(std::move(form));
    }

    // Puts a new window of class T in place of the one CreateForm made for ref: the old one
    // closes and goes once the events under way are done.
    template <class T> void RecreateForm(T *&ref)
    {
        auto form = std::make_unique<T>();
        QWidget *old = ref;
        ref = form.get();
        replace(old, std::move(form));
    }

    QWidget *MainForm() const { return m_mainForm; }

    // Shows the main window and dispatches events until it has closed.
    void Run();

    // Runs the start-up block; an exception escaping it, or the event loop it runs, is
    // shown in the error box. The program's result is always 0.
    int Guard(const std::function<void()> &startUp);

    // The error box's caption: the executable's name up to its first full stop,
    // every character after the first in lower case.
    QString Title() const;

    // Shows the error box for the exception being handled (call from a catch block).
    void HandleException();
    void ShowException(const std::exception &error);

    bool notify(QObject *receiver, QEvent *event) override;

    // With true the main window owns the taskbar button and secondary windows stay above it.
    bool MainFormOnTaskBar = false;

    static QString titleFromExecutable(const QString &path);
    // The text for the error box: the message, with a full stop added where it ends in
    // a character after the full stop in code order.
    static QString errorBoxText(const QString &message);

private:
    void adopt(std::unique_ptr<QWidget> form);
    void replace(QWidget *old, std::unique_ptr<QWidget> form);

    std::vector<std::unique_ptr<QWidget>> m_forms;
    QWidget *m_mainForm = nullptr;
};

extern TApplication *Application;
