#include "platform/Fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void installFontSubstitutions()
{
    // Debian's fonts-wine ships Tahoma outside fontconfig's search path. The family list is
    // asked rather than hasFamily(), whose alias look-up for a missing face costs start-up time.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        for (const char *file :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            if (QFile::exists(QString::fromLatin1(file)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(
        QStringLiteral("Segoe Print"),
        {QStringLiteral("Z003"), QStringLiteral("Steve"), QStringLiteral("DejaVu Sans")});
}
