#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;
class QTextImageFormat;

// Draws a lesson's pictures in place of Qt's own image handler: each at its goal size, scaled
// down (keeping its aspect) to the width it has in the view, and from the picture's own
// pixels, so one stored finer than its goal size stays crisp on a high-density screen.
class LessonPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Makes the handler draw the document's pictures; it lives as long as the document.
    static void install(QTextDocument &doc);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

    // The size the picture has in the document, before any fitting.
    static QSizeF goalSize(QTextDocument &doc, const QTextImageFormat &format);
    // The picture's pixels, decoded once and kept with the document; null when undecodable.
    static QImage image(QTextDocument &doc, const QTextImageFormat &format);
    // What a screen reader says for the picture.
    static QString accessibleName(const QTextImageFormat &format);

private:
    explicit LessonPictures(QObject *parent);

    // Tells this document's pictures apart from another's of the same name in the cache.
    const quint64 m_serial;
};
