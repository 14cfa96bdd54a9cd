#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;
class QTextImageFormat;
class QThreadPool;

// Draws a lesson's pictures in place of Qt's own image handler: each at its goal size, scaled
// down (keeping its aspect) to the width it has in the view, and from the picture's own
// pixels, so one stored finer than its goal size stays crisp on a high-density screen.
// Pictures read from RTF are decoded off the window's thread: until one is ready, or when it
// cannot be drawn, an empty frame of its goal size stands in its place.
class LessonPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Makes the handler draw the document's pictures; it lives as long as the document.
    static void install(QTextDocument &doc);
    // The handler drawing the document's pictures; null when none is installed.
    static LessonPictures *of(const QTextDocument &doc);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

    // The size the picture has in the document, before any fitting.
    QSizeF goalSize(QTextDocument &doc, const QTextImageFormat &format, int position);
    // The picture's pixels; null while they are still being decoded (which this starts) and
    // when they cannot be.
    QImage image(QTextDocument &doc, const QTextImageFormat &format, int position);
    // How many pictures are being decoded.
    int loading() const { return m_loading; }
    // What a screen reader says for the picture.
    static QString accessibleName(const QTextImageFormat &format);

signals:
    // A picture has been decoded (or found undecodable) and is drawn from now on.
    void pictureReady();

private:
    explicit LessonPictures(QTextDocument &doc);
    void finished(const QString &name, const QImage &image);
    static QThreadPool &pool();

    struct Decoded
    {
        bool ready = false;
        QImage image;
        int position = 0; // where the picture was first asked for, laid out again when ready
        bool sized = false; // the document gives its size
    };
    QTextDocument &m_doc;
    QHash<QString, Decoded> m_decoded;
    int m_loading = 0;
    // Tells this document's pictures apart from another's of the same name in the cache.
    const quint64 m_serial;
};
