#include "platform/LessonPictures.h"

#include "platform/LessonDocument.h"
#include "platform/TextZoom.h"
#include "rtf/DocumentPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {
quint64 nextSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

// Pictures other than the document's own RTF ones (from HTML, say) come from its resources.
QImage resourceImage(QTextDocument &doc, const QUrl &url)
{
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
} // namespace

LessonPictures::LessonPictures(QTextDocument &doc)
    : QObject(&doc), m_doc(doc), m_serial(nextSerial())
{
}

void LessonPictures::install(QTextDocument &doc)
{
    doc.documentLayout()->registerHandler(QTextFormat::ImageObject, new LessonPictures(doc));
}

LessonPictures *LessonPictures::of(const QTextDocument &doc)
{
    return doc.findChild<LessonPictures *>(QString(), Qt::FindDirectChildrenOnly);
}

QThreadPool &LessonPictures::pool()
{
    // One core is left to the window.
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return p;
    }();
    return *threads;
}

QImage LessonPictures::image(QTextDocument &doc, const QTextImageFormat &format, int position)
{
    const QString name = format.name();
    const rtf::DocumentPictures *pictures = rtf::DocumentPictures::of(doc);
    if (!pictures || !pictures->contains(name))
        return resourceImage(doc, QUrl(name));
    if (const auto found = m_decoded.constFind(name); found != m_decoded.cend())
        return found->image;
    const bool sized =
        format.hasProperty(QTextFormat::ImageWidth) && format.hasProperty(QTextFormat::ImageHeight);
    m_decoded.insert(name, Decoded{false, {}, position, sized});
    ++m_loading;
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const qreal screen = app ? app->devicePixelRatio() : 1.0;
    const qreal ratio = std::max(2.0, screen);
    // A bitmap far finer than the picture is ever drawn comes back scaled, so that scaling
    // it for the view does not hold up the window; twice the size leaves room for zoom.
    const QSize finest =
        sized ? (QSizeF(format.width(), format.height()) * ratio * 2).toSize() : QSize();
    QtConcurrent::run(&pool(), [decode = pictures->decoder(name, screen), finest] {
        const QImage decoded = decode();
        if (finest.isEmpty() ||
            (decoded.width() <= finest.width() && decoded.height() <= finest.height()))
            return decoded;
        return decoded.scaled(finest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }).then(this, [this, name](const QImage &decoded) {
        // A job done before this is reached would run here, inside a paint: it waits for
        // the event loop instead.
        QMetaObject::invokeMethod(
            this, [this, name, decoded] { finished(name, decoded); }, Qt::QueuedConnection);
    });
    return {};
}

void LessonPictures::finished(const QString &name, const QImage &image)
{
    const auto found = m_decoded.find(name);
    if (found == m_decoded.end() || found->ready)
        return;
    found->ready = true;
    found->image = image;
    --m_loading;
    // Drawn again; laid out again only when the document gives it no size, so it takes its own.
    if (found->sized)
        emit m_doc.documentLayout()->update();
    else
        m_doc.markContentsDirty(found->position, 1);
    emit pictureReady();
}

QSizeF LessonPictures::goalSize(QTextDocument &doc, const QTextImageFormat &format, int position)
{
    const qreal width = format.hasProperty(QTextFormat::ImageWidth) ? format.width() : 0;
    const qreal height = format.hasProperty(QTextFormat::ImageHeight) ? format.height() : 0;
    if (width > 0 && height > 0)
        return {width, height};
    const QImage pixels = image(doc, format, position);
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
    // Pictures grow with the text, so that the words in a screenshot grow too; the finer
    // pixels a picture may hold are drawn then.
    const QSizeF goal = goalSize(*doc, format.toImageFormat(), posInDocument) * textZoom(*doc);
    const qreal room = lesson::availableWidth(*doc, posInDocument);
    if (room <= 0 || goal.width() <= room)
        return goal;
    return {room, goal.height() * room / goal.width()};
}

void LessonPictures::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc,
                                int posInDocument, const QTextFormat &format)
{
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
        const QImage source = image(*doc, imageFormat, posInDocument);
        if (source.isNull()) {
            // Its place, empty, while it is decoded or when it cannot be.
            painter->save();
            painter->setPen(QPen(QColor(0, 0, 0, 64), 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        pixmap = QPixmap::fromImage(
            source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, pixmap);
    }
    pixmap.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), pixmap);
}
