#include "platform/LessonPictures.h"

#include "platform/LessonDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {
quint64 nextSerial()
{
    static quint64 serial = 0;
    return ++serial;
}
} // namespace

LessonPictures::LessonPictures(QObject *parent) : QObject(parent), m_serial(nextSerial()) {}

void LessonPictures::install(QTextDocument &doc)
{
    doc.documentLayout()->registerHandler(QTextFormat::ImageObject, new LessonPictures(&doc));
}

QImage LessonPictures::image(QTextDocument &doc, const QTextImageFormat &format)
{
    const QUrl url(format.name());
    const QVariant data = doc.resource(QTextDocument::ImageResource, url);
    switch (data.typeId()) {
    case QMetaType::QImage:
        return data.value<QImage>();
    case QMetaType::QPixmap:
        return data.value<QPixmap>().toImage();
    case QMetaType::QByteArray: {
        // Decoded once; the document keeps the pixels in place of the encoded bytes.
        const QImage decoded = QImage::fromData(data.toByteArray());
        if (!decoded.isNull())
            doc.addResource(QTextDocument::ImageResource, url, decoded);
        return decoded;
    }
    default:
        return {};
    }
}

QSizeF LessonPictures::goalSize(QTextDocument &doc, const QTextImageFormat &format)
{
    const qreal width = format.hasProperty(QTextFormat::ImageWidth) ? format.width() : 0;
    const qreal height = format.hasProperty(QTextFormat::ImageHeight) ? format.height() : 0;
    if (width > 0 && height > 0)
        return {width, height};
    const QImage pixels = image(doc, format);
    if (pixels.isNull())
        return {width > 0 ? width : 16, height > 0 ? height : 16};
    const QSizeF own = pixels.deviceIndependentSize();
    if (width > 0)
        return {width, own.height() * width / own.width()};
    if (height > 0)
        return {own.width() * height / own.height(), height};
    return own;
}

QString LessonPictures::accessibleName(const QTextImageFormat &format)
{
    const QString alt = format.stringProperty(QTextFormat::ImageAltText).simplified();
    return alt.isEmpty() ? QStringLiteral("Рисунок") : alt;
}

QSizeF LessonPictures::intrinsicSize(QTextDocument *doc, int posInDocument,
                                     const QTextFormat &format)
{
    const QSizeF goal = goalSize(*doc, format.toImageFormat());
    const qreal room = lesson::availableWidth(*doc, posInDocument);
    if (room <= 0 || goal.width() <= room)
        return goal;
    return {room, goal.height() * room / goal.width()};
}

void LessonPictures::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc,
                                int posInDocument, const QTextFormat &format)
{
    Q_UNUSED(posInDocument);
    const QTextImageFormat imageFormat = format.toImageFormat();
    // The density of what is really painted on: a widget rendered into an image reports the
    // widget's own.
    qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (const QPaintEngine *engine = painter->paintEngine(); engine && engine->paintDevice())
        ratio = std::max(ratio, engine->paintDevice()->devicePixelRatioF());
    const QSize pixels = (rect.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // Scaled once per size from the full picture, at the screen's own density.
    const QString key = QStringLiteral("lesson:%1:%2:%3x%4")
                            .arg(m_serial)
                            .arg(imageFormat.name())
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        const QImage source = image(*doc, imageFormat);
        if (source.isNull())
            return;
        pixmap = QPixmap::fromImage(
            source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, pixmap);
    }
    pixmap.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), pixmap);
}
