#include "rtf/DocumentPictures.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QUrl>
#include <QtMath>

namespace rtf {

namespace {

constexpr int kMaxRenderPixels = 8192; // a side of a drawn metafile

QImage decode(Picture picture, qreal deviceRatio, PictureBudget &budget)
{
    picture.decodeHex();
    // Metafiles are drawn for a screen of twice the density at least, so they stay sharp.
    // They may hold text, which Qt draws only in a GUI application.
    const bool vector =
        picture.data.kind == PictureData::Wmf || picture.data.kind == PictureData::Emf;
    if (vector && !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    const QSizeF size = picture.size() * std::max(2.0, deviceRatio);
    const QSize pixels(std::min(qCeil(size.width()), kMaxRenderPixels),
                       std::min(qCeil(size.height()), kMaxRenderPixels));
    return decodePicture(picture.data, pixels, budget);
}

qreal screenRatio()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? app->devicePixelRatio() : 1.0;
}

} // namespace

struct DocumentPictures::Shared
{
    QHash<QString, Picture> pictures; // not changed once the document is read
    PictureBudget budget;
};

DocumentPictures::DocumentPictures(QTextDocument &doc)
    : QObject(&doc), m_shared(std::make_shared<Shared>())
{
    doc.setResourceProvider([shared = m_shared](const QUrl &url) -> QVariant {
        const auto found = shared->pictures.constFind(url.toString());
        if (found == shared->pictures.cend())
            return {};
        const QImage image = decode(*found, screenRatio(), shared->budget);
        return image.isNull() ? QVariant() : QVariant(image);
    });
}

DocumentPictures::~DocumentPictures()
{
    cancel();
}

DocumentPictures *DocumentPictures::of(const QTextDocument &doc)
{
    return doc.findChild<DocumentPictures *>(QString(), Qt::FindDirectChildrenOnly);
}

void DocumentPictures::add(const QString &name, Picture picture)
{
    m_shared->pictures.insert(name, std::move(picture));
}

bool DocumentPictures::contains(const QString &name) const
{
    return m_shared->pictures.contains(name);
}

std::function<QImage()> DocumentPictures::decoder(const QString &name, qreal deviceRatio) const
{
    return [shared = m_shared, picture = m_shared->pictures.value(name), deviceRatio] {
        return decode(picture, deviceRatio, shared->budget);
    };
}

void DocumentPictures::cancel()
{
    m_shared->budget.cancel();
}

} // namespace rtf
