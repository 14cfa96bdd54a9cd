#include "platform/LinkOpener.h"

#include <QDesktopServices>

namespace {
UrlOpener &opener()
{
    static UrlOpener o;
    return o;
}
} // namespace

void setUrlOpener(UrlOpener o)
{
    opener() = std::move(o);
}

std::optional<QUrl> webAddressOf(const QString &linkText)
{
    const QString text = linkText.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char(' ')))
        return std::nullopt;
    const QString candidate = text.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
                                  ? QStringLiteral("http://") + text
                                  : text;
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("ftp"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    return std::nullopt;
}

bool ShellOpen(const QString &linkText)
{
    const std::optional<QUrl> url = webAddressOf(linkText);
    if (!url)
        return true;
    return opener() ? opener()(*url) : QDesktopServices::openUrl(*url);
}
