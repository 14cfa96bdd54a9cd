#include "platform/Application.h"

#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"

#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

TApplication *Application = nullptr;

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    // Secondary windows go before the main one, the reverse of their creation.
    while (!m_forms.empty())
        m_forms.pop_back();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    // The program speaks Russian only, so Qt's own texts (print dialog, text fields) do too.
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    installFontSubstitutions();
}

void TApplication::adopt(std::unique_ptr<QWidget> form)
{
    if (!m_mainForm)
        m_mainForm = form.get();
    else
        form->setAttribute(Qt::WA_QuitOnClose, false);
    m_forms.push_back(std::move(form));
}

void TApplication::replace(QWidget *old, std::unique_ptr<QWidget> form)
{
    form->setAttribute(Qt::WA_QuitOnClose, false);
    for (std::unique_ptr<QWidget> &kept : m_forms) {
        if (kept.get() != old)
            continue;
        // A modal window may be running its own loop: closing ends it, and the loop's
        // return comes before the deletion.
        old->close();
        kept.release()->deleteLater();
        kept = std::move(form);
        return;
    }
    adopt(std::move(form));
}

void TApplication::Run()
{
    if (!m_mainForm)
        return;
    m_mainForm->show();
    // The icon's picture is read once the window is on its way; the windows take it then.
    QMetaObject::invokeMethod(
        this, [this] { setWindowIcon(QIcon(QStringLiteral(":/images/mainicon.png"))); },
        Qt::QueuedConnection);
    exec();
}

int TApplication::Guard(const std::function<void()> &startUp)
{
    try {
        startUp();
    } catch (...) {
        HandleException();
    }
    return 0;
}

QString TApplication::titleFromExecutable(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::Title() const
{
    return titleFromExecutable(applicationFilePath());
}

QString TApplication::errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::ShowException(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    const auto *own = dynamic_cast<const Exception *>(&error);
    const QString message = own ? own->Message() : QString::fromUtf8(error.what());
    MessageBox(nullptr, errorBoxText(message), Title(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException()
{
    try {
        throw;
    } catch (const std::exception &error) {
        ShowException(error);
    } catch (...) {
        // Anything that is not an exception class reads as one with no message.
        ShowException(Exception());
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt's event loop must not be unwound: an escaping exception is reported here and the
    // loop, or the modal loop that runs, goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}
