#pragma once

#include <QString>
#include <exception>
#include <string>

// The base of the failures the program reports in its error box.
class Exception : public std::exception
{
public:
    explicit Exception(QString message = {})
        : m_message(std::move(message)), m_utf8(m_message.toStdString())
    {
    }
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Ends an action silently: never shown in the error box.
class EAbort : public Exception
{
public:
    using Exception::Exception;
};
