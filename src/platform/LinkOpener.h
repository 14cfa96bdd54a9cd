#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The address a clicked link text stands for, when it is one the program may hand to the
// desktop: web and mail addresses only ("www." reads as http). Anything else, such as a
// local path, a program or a file: URL, has none.
std::optional<QUrl> webAddressOf(const QString &linkText);

// Hands a link's text to the desktop's default handler, if it is a web or mail address;
// other texts, and a handler that fails, are ignored silently.
void ShellOpen(const QString &linkText);

// Tests take the place of the desktop: while set, ShellOpen calls this instead.
using UrlOpener = std::function<void(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
