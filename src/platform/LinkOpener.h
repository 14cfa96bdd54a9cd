#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The address a clicked link text stands for, when it is one the program may hand to the
// desktop: web and mail addresses only ("www." reads as http). Anything else, such as a
// local path, a program or a file: URL, has none.
std::optional<QUrl> webAddressOf(const QString &linkText);

// Hands a link's text to the desktop's default handler, if it is a web or mail address, other
// texts are ignored. False when the text is such an address and no handler took it.
bool ShellOpen(const QString &linkText);

// Tests take the place of the desktop: while set, ShellOpen calls this instead; it tells
// whether a handler took the address.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
