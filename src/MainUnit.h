#pragma once

#include <QMainWindow>
#include <memory>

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

    TCategoryButtons *CategoryButtons1 = nullptr;
    TRichEdit *JvRichEdit1 = nullptr;
    TMainMenu *MainMenu1 = nullptr;
    QMenu *N1 = nullptr;
    QAction *N4 = nullptr;
    QMenu *N2 = nullptr;
    QAction *N3 = nullptr;
    std::unique_ptr<TImageList> ImageList1;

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
    void N4Click(QObject *Sender);
    void FormResize(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildContents();
    void buildMenu();
    void run(Handler handler, QObject *sender, Dispatch dispatch);
    // Loads a lesson given by its path relative to the working directory.
    void OpenLesson(const QString &path);

    bool m_deferredBusy = false;
};

extern TMainForm *MainForm;
