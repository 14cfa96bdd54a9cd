#include "MainUnit.h"

#include "AboutUnit.h"
#include "CourseStart.h"
#include "FindBar.h"
#include "MessageBoxes.h"
#include "TestUnit.h"
#include "coursefile/CourseFile.h"
#include "coursefile/Limits.h"
#include "coursefile/SafeFile.h"
#include "platform/CategoryButtons.h"
#include "platform/Colors.h"
#include "platform/Exception.h"
#include "platform/ImageList.h"
#include "platform/LinkOpener.h"
#include "platform/MainMenu.h"
#include "platform/RichEdit.h"
#include "print/LessonPrinter.h"
#include "rtf/TextReader.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTextDocument>

TMainForm *MainForm = nullptr;

namespace {
constexpr int kClientWidth = 792;
constexpr int kClientHeight = 474;
constexpr int kContentsWidth = 265;
constexpr TColor kCategoryColor = 16771818;

using Handler = TMainForm::Handler;

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
using Dispatch = TMainForm::Dispatch;

// The contents, top to bottom. Positions 1 and 2 are served by the handlers numbered 2 and 1.
struct ContentsEntry
{
    const char16_t *caption;
    int imageIndex;
    Handler onClick;
    Dispatch dispatch = Dispatch::Direct;
};
const ContentsEntry kContents[] = {
    {u"Введение", 3, &TMainForm::CategoryButtons1Categories0Items0Click},
    {u"Экранный интерфейс Microsoft Excel", 3, &TMainForm::CategoryButtons1Categories0Items2Click},
    {u"Основные элементы электронной таблицы", 3,
     &TMainForm::CategoryButtons1Categories0Items1Click},
    {u"Создание рабочей книги", 3, &TMainForm::CategoryButtons1Categories0Items3Click},
    {u"Выполнение операций с книгами", 3, &TMainForm::CategoryButtons1Categories0Items4Click},
    {u"Операции с листами рабочей книги", 3, &TMainForm::CategoryButtons1Categories0Items5Click},
    {u"Печать таблицы Excel", 3, &TMainForm::CategoryButtons1Categories0Items6Click},
    {u"Печать рабочих листов книги Excel", 3, &TMainForm::CategoryButtons1Categories0Items7Click},
    {u"Литература", 3, &TMainForm::CategoryButtons1Categories0Items8Click},
    {u"Проверочный тест", 6, &TMainForm::CategoryButtons1Categories0Items9Click,
     Dispatch::Deferred},
};

// The menu bar, left to right; "&" marks the letter that opens a menu or picks an item.
struct MenuEntry
{
    QMenu *TMainForm::*menu;
    const char *name;
    const char16_t *caption;
};
const MenuEntry kMenus[] = {
    {&TMainForm::N1, "N1", u"&Файл"},
    {&TMainForm::N2, "N2", u"&Справка"},
};

// The items, each in its menu, top to bottom.
struct MenuItemEntry
{
    QMenu *TMainForm::*menu;
    QAction *TMainForm::*item;
    const char *name;
    const char16_t *caption;
    int imageIndex;
    QKeyCombination shortcut;
    Handler onClick;
    Dispatch dispatch;
};
const MenuItemEntry kMenuItems[] = {
    {&TMainForm::N1, &TMainForm::openCourseAction, "openCourseAction", u"&Открыть курс…", -1,
     Qt::CTRL | Qt::Key_O, &TMainForm::OpenCourseClick, Dispatch::Deferred},
    {&TMainForm::N1, &TMainForm::N4, "N4", u"&Выход", 0, Qt::CTRL | Qt::Key_Q, &TMainForm::N4Click,
     Dispatch::Direct},
    {&TMainForm::N2, &TMainForm::N3, "N3", u"&О программе", 2, QKeyCombination(),
     &TMainForm::N3Click, Dispatch::Deferred},
};

QStringList imageFiles()
{
    QStringList files;
    for (int i = 0; i < 7; ++i)
        files << QStringLiteral(":/images/icon%1.png").arg(i);
    return files;
}
} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), ImageList1(std::make_unique<TImageList>(imageFiles()))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Зелтравин"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto *client = new QWidget(this);
    client->setAutoFillBackground(true);
    setColor(client, clBtnFace);
    // The find bar, when shown, sits under the lesson view in the second row.
    auto *layout = new QGridLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CategoryButtons1 = new TCategoryButtons(client);
    CategoryButtons1->setObjectName(QStringLiteral("CategoryButtons1"));
    CategoryButtons1->setFixedWidth(kContentsWidth);
    CategoryButtons1->setImages(ImageList1.get());
    CategoryButtons1->setAccessibleName(QStringLiteral("Содержание"));
    layout->addWidget(CategoryButtons1, 0, 0, 2, 1);

    JvRichEdit1 = new TRichEdit(client);
    JvRichEdit1->setObjectName(QStringLiteral("JvRichEdit1"));
    JvRichEdit1->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    JvRichEdit1->setPlainText(QStringLiteral("Выберите тему"));
    JvRichEdit1->setAccessibleName(QStringLiteral("Текст урока"));
    layout->addWidget(JvRichEdit1, 0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);
    connect(JvRichEdit1, &TRichEdit::urlClicked, this,
            [this](const QString &url, Qt::MouseButton button) {
                JvRichEdit1URLClick(JvRichEdit1, url, button);
            });

    setCentralWidget(client);
    buildMenu();
    buildReadingTools();
    resetCourse(QString());
    setAcceptDrops(true);
    setTabOrder(CategoryButtons1, JvRichEdit1);

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    // A lesson still being read goes unseen; its reader ends before the window does.
    ++*m_lessonTicket;
    m_lessonReaders.waitForDone();
}

void TMainForm::showCourseFailure(const QString &reason)
{
    setWindowTitle(QStringLiteral("Зелтравин"));
    buildContents(QStringLiteral("Курс не открыт"), {});
    JvRichEdit1->Clear();
    JvRichEdit1->setPlainText(QStringLiteral("Курс не удалось открыть.\n\n") + reason);
}

QString TMainForm::lessonsFolder() const
{
    // The built-in lessons lie in "files" as a teacher's lie in the course's folder.
    return QDir(m_root).absoluteFilePath(m_lessonsFolder.isEmpty() ? QStringLiteral("files")
                                                                   : m_lessonsFolder);
}

bool TMainForm::lessonsPresent()
{
    const QString folder = lessonsFolder();
    for (const search::CourseIndex::Lesson &lesson : courseLessons()) {
        const QString path = QString(lesson.path).replace(u'\\', u'/');
        if (course::lookAtFile(folder, path, course::limits::kLessonBytes).refusal !=
            course::Refusal::None)
            return false;
    }
    return true;
}

void TMainForm::setCourse(const course::Course &course)
{
    setWindowTitle(course.title);
    m_lessonsFolder = course.folder;
    // The icons and the test entry are the built-in contents' own.
    std::vector<Entry> contents;
    for (const course::Lesson &lesson : course.lessons)
        contents.push_back(
            {lesson.caption, kContents[0].imageIndex, nullptr, Dispatch::Direct, lesson.path});
    if (!course.testPath.isEmpty()) {
        const ContentsEntry &test = kContents[std::size(kContents) - 1];
        contents.push_back({QString::fromUtf16(test.caption), test.imageIndex, test.onClick,
                            test.dispatch, QString()});
    }
    buildContents(course.title, std::move(contents));
}

void TMainForm::resetCourse(const QString &root)
{
    m_root = root;
    m_lessonsFolder.clear();
    setWindowTitle(QStringLiteral("Зелтравин"));
    std::vector<Entry> contents;
    for (const ContentsEntry &entry : kContents)
        contents.push_back({QString::fromUtf16(entry.caption), entry.imageIndex, entry.onClick,
                            entry.dispatch, QString()});
    buildContents(QStringLiteral("Содержание"), std::move(contents));
    delete findBar;
    findBar = nullptr;
    JvRichEdit1->setPlainText(QStringLiteral("Выберите тему"));
    // A lesson of the previous course still being read is never shown.
    ++*m_lessonTicket;
    m_lessonPath.clear();
    m_lessonChosen.clear();
    printAction->setEnabled(false);
}

void TMainForm::buildContents(const QString &caption, std::vector<Entry> entries)
{
    m_contents = std::move(entries);
    std::vector<TCategoryButtons::Item> items;
    for (size_t i = 0; i < m_contents.size(); ++i)
        items.push_back({m_contents[i].caption, m_contents[i].imageIndex,
                         [this, i](QObject *sender) { activate(m_contents[i], sender); }});
    CategoryButtons1->setCategory(caption, kCategoryColor, std::move(items));
}

void TMainForm::activate(const Entry &entry, QObject *sender)
{
    if (entry.onClick)
        run(entry.onClick, sender, entry.dispatch);
    else
        OpenLesson(entry.lesson);
}

// The contents positions of the lessons, top to bottom: every entry but the test's.
std::vector<int> TMainForm::lessonPositions() const
{
    std::vector<int> positions;
    for (size_t i = 0; i < m_contents.size(); ++i)
        if (m_contents[i].onClick != &TMainForm::CategoryButtons1Categories0Items9Click)
            positions.push_back(int(i));
    return positions;
}

void TMainForm::buildMenu()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    for (const MenuEntry &entry : kMenus) {
        QMenu *menu = MainMenu1->addMenu(QString::fromUtf16(entry.caption));
        menu->setObjectName(QLatin1String(entry.name));
        this->*entry.menu = menu;
    }
    for (const MenuItemEntry &item : kMenuItems) {
        QAction *action =
            (this->*item.menu)
                ->addAction(ImageList1->icon(item.imageIndex), QString::fromUtf16(item.caption));
        action->setObjectName(QLatin1String(item.name));
        if (item.shortcut != QKeyCombination())
            action->setShortcut(QKeySequence(item.shortcut));
        connect(action, &QAction::triggered, this,
                [this, action, item] { run(item.onClick, action, item.dispatch); });
        this->*item.item = action;
    }
    // The recent courses come between opening one and leaving, looked at afresh whenever the
    // menu opens.
    recentMenu = new QMenu(QStringLiteral("&Недавние курсы"), N1);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    recentMenu->setToolTipsVisible(true);
    N1->insertMenu(N4, recentMenu);
    N1->insertSeparator(N4);
    connect(N1, &QMenu::aboutToShow, this, &TMainForm::fillRecentMenu);
}

void TMainForm::fillRecentMenu()
{
    recentMenu->clear();
    const QStringList recent = RecentCourses();
    for (const QString &path : recent) {
        // "&" in a name is no menu letter.
        QAction *action = recentMenu->addAction(
            QFileInfo(path).fileName().replace(u'&', QLatin1String("&&")));
        action->setToolTip(path);
        action->setEnabled(QFileInfo::exists(path));
        connect(action, &QAction::triggered, this, [path] { OpenCourse(path); },
                Qt::QueuedConnection);
    }
    recentMenu->setEnabled(!recent.isEmpty());
}

void TMainForm::run(Handler handler, QObject *sender, Dispatch dispatch)
{
    if (dispatch == Dispatch::Direct) {
        (this->*handler)(sender);
        return;
    }
    // A screen reader that pressed the control waits for the call to return; a modal window
    // opened inside it would hold that reply until the window closes. While one such handler
    // waits or runs, another press is ignored: its window is already on the way.
    if (m_deferredBusy)
        return;
    m_deferredBusy = true;
    QMetaObject::invokeMethod(
        this,
        [this, handler, sender = QPointer<QObject>(sender)] {
            const auto done = qScopeGuard([this] { m_deferredBusy = false; });
            (this->*handler)(sender);
        },
        Qt::QueuedConnection);
}

void TMainForm::buildReadingTools()
{
    // Find and print also stand in the lesson view's context menu; zoom keys act window-wide.
    struct Tool
    {
        QAction **action;
        const char16_t *text;
        QList<QKeySequence> keys;
        QWidget *holder;
    };
    const Tool tools[] = {
        {&findAction, u"Найти…", {QKeySequence::Find}, JvRichEdit1},
        {&printAction, u"Печать…", {QKeySequence::Print}, JvRichEdit1},
        {&zoomInAction, u"Крупнее", {Qt::CTRL | Qt::Key_Equal, QKeySequence::ZoomIn}, this},
        {&zoomOutAction, u"Мельче", {Qt::CTRL | Qt::Key_Minus}, this},
        {&zoomResetAction, u"Обычный размер", {Qt::CTRL | Qt::Key_0}, this},
    };
    for (const Tool &tool : tools) {
        *tool.action = new QAction(QString::fromUtf16(tool.text), tool.holder);
        (*tool.action)->setShortcuts(tool.keys);
        tool.holder->addAction(*tool.action);
    }
    connect(findAction, &QAction::triggered, this, [this] {
        // Made when first asked for, so that start-up builds no more than before.
        if (!findBar) {
            findBar = new FindBar(JvRichEdit1,
                                  {[this] { return !m_lessonPath.isEmpty(); },
                                   [this] { return courseLessons(); },
                                   [this](int lesson) { openCourseLesson(lesson); },
                                   [this](const QString &path) { return lessonText(path); }},
                                  centralWidget());
            static_cast<QGridLayout *>(centralWidget()->layout())->addWidget(findBar, 1, 1);
        }
        findBar->start();
    });
    connect(printAction, &QAction::triggered, this, &TMainForm::printLesson);
    printAction->setEnabled(false);
    connect(zoomInAction, &QAction::triggered, JvRichEdit1, &TRichEdit::ZoomIn);
    connect(zoomOutAction, &QAction::triggered, JvRichEdit1, &TRichEdit::ZoomOut);
    connect(zoomResetAction, &QAction::triggered, JvRichEdit1, &TRichEdit::ZoomReset);
}

std::vector<search::CourseIndex::Lesson> TMainForm::courseLessons()
{
    // The handlers alone know the paths: each is asked for its path without loading it.
    std::vector<search::CourseIndex::Lesson> lessons;
    for (const int position : lessonPositions()) {
        QString path;
        m_lessonPathProbe = &path;
        activate(m_contents[size_t(position)], this);
        m_lessonPathProbe = nullptr;
        lessons.push_back({m_contents[size_t(position)].caption, path});
    }
    return lessons;
}

std::optional<QString> TMainForm::lessonText(const QString &path) const
{
    // Only what the view would show is searched: a regular file in the lessons' folder, within
    // the lessons' size.
    const course::FileRead read =
        course::readInside(lessonsFolder(), path, course::limits::kLessonBytes);
    if (read.look.refusal != course::Refusal::None)
        return std::nullopt;
    return rtf::readText(read.bytes);
}

void TMainForm::openCourseLesson(int lesson)
{
    const std::vector<int> positions = lessonPositions();
    if (lesson < 0 || size_t(lesson) >= positions.size())
        return;
    // The panel marks the lesson shown, as a click on its entry would.
    const int position = positions[size_t(lesson)];
    CategoryButtons1->setSelectedIndex(position);
    activate(m_contents[size_t(position)], this);
}

void TMainForm::printLesson()
{
    if (m_lessonPath.isEmpty())
        return;
    QString caption;
    for (const search::CourseIndex::Lesson &lesson : courseLessons())
        if (lesson.path == m_lessonPath)
            caption = lesson.caption;
    previewLesson(*JvRichEdit1->document(), caption, this);
}

void TMainForm::OpenLesson(const QString &path)
{
    // A teacher's lesson that leads out of its folder is as good as missing.
    const bool allowed = m_lessonsFolder.isEmpty() || course::staysInside(m_lessonsFolder, path);
    const QString file =
        QDir(m_root).filePath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (m_lessonPathProbe) {
        if (allowed)
            *m_lessonPathProbe = file;
        return;
    }
    const int ticket = ++*m_lessonTicket;
    m_lessonPath.clear();
    m_lessonChosen = file;
    printAction->setEnabled(false);
    JvRichEdit1->showLoading();

    const QDir root(m_root);
    const QString folder = lessonsFolder();
    const QString name = QDir(folder).relativeFilePath(root.absoluteFilePath(file));
    m_lessonReaders.start([this, ticket, latest = m_lessonTicket, folder,
                           file = root.absoluteFilePath(file), name, shown = file,
                           style = JvRichEdit1->lessonStyle(), owner = thread()] {
        if (*latest != ticket)
            return;
        course::FileRead read = course::readInside(folder, file, course::limits::kLessonBytes);
        // Shared, so that the call below can be copied; a document nobody shows is deleted
        // on the thread it belongs to.
        auto doc = std::make_shared<std::unique_ptr<QTextDocument, LaterDeleter>>();
        if (read.look.refusal == course::Refusal::None && *latest == ticket)
            doc->reset(TRichEdit::buildLesson(read.bytes, style, owner, [&] {
                           return *latest != ticket;
                       }).release());
        read.bytes.clear();
        const QString reason = course::refusalText(read.look, QStringLiteral("урока"), name,
                                                   course::limits::kLessonBytes);
        if (*latest != ticket)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, ticket, doc, reason, shown]() mutable {
                if (*m_lessonTicket != ticket)
                    return;
                if (!*doc)
                    return lessonFailed(reason);
                JvRichEdit1->showLesson(std::unique_ptr<QTextDocument>(doc->release()));
                m_lessonPath = shown;
                printAction->setEnabled(true);
                if (findBar)
                    findBar->lessonChanged();
            },
            Qt::QueuedConnection);
    });
}

void TMainForm::lessonFailed(const QString &reason)
{
    m_lessonChosen.clear();
    JvRichEdit1->Clear();
    if (findBar)
        findBar->lessonChanged();
    // The built-in course keeps its own notice; a teacher's course says which file and why.
    if (m_lessonsFolder.isEmpty())
        ShowMessage(Message::MissingFiles, this);
    else
        ShowLessonMissing(reason, this);
}

void TMainForm::CategoryButtons1Categories0Items0Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\0vvedeniye.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items1Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\1.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items2Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\2.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items3Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\3.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items4Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\4.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items5Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\5.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items6Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\6.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items7Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\7.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items8Click(QObject *)
{
    OpenLesson(QStringLiteral("files\\8.rtf"));
}

void TMainForm::CategoryButtons1Categories0Items9Click(QObject *)
{
    // The test entry is marked only while the test is asked for or open.
    const auto unmark = qScopeGuard([this] { selectShownLesson(); });
    TestForm->Preload();
    if (!Confirm(Message::StartTest, this))
        return;
    if (!TestForm->Prepare())
        ShowMessage(Message::MissingFiles, this);
    else if (TestForm->AskLearner(this))
        TestForm->ShowModal();
}

void TMainForm::selectShownLesson()
{
    const std::vector<int> positions = lessonPositions();
    const std::vector<search::CourseIndex::Lesson> lessons = courseLessons();
    int shown = -1;
    for (size_t i = 0; i < lessons.size(); ++i)
        if (!m_lessonChosen.isEmpty() && lessons[i].path == m_lessonChosen)
            shown = positions[i];
    // Only the mark moves: the keyboard stays on the entry it was on.
    if (shown < 0)
        CategoryButtons1->selectionModel()->clearSelection();
    else
        CategoryButtons1->selectionModel()->select(CategoryButtons1->entryIndex(shown),
                                                   QItemSelectionModel::ClearAndSelect);
}

void TMainForm::JvRichEdit1URLClick(QObject *, const QString &URL, Qt::MouseButton)
{
    if (!ShellOpen(URL))
        ShowLinkNotOpened(URL, this);
}

void TMainForm::N3Click(QObject *)
{
    AboutForm->ShowModal();
}

void TMainForm::OpenCourseClick(QObject *)
{
    const QString path = ChooseCourse(this);
    if (!path.isEmpty())
        OpenCourse(path);
}

void TMainForm::N4Click(QObject *)
{
    close();
}

void TMainForm::FormResize(QObject *)
{
    // Nothing to do: the panel keeps its width and the view takes the rest by layout alone.
}

namespace {
// The one local file or folder a drag carries, or nothing.
QString droppedPath(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}
} // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    const QString path = droppedPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to return; a box about the course must not hold it.
    QMetaObject::invokeMethod(this, [path] { OpenCourse(path); }, Qt::QueuedConnection);
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize(this);
}
