#pragma once

#include "rtf/PictureReader.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>

class QTextDocument;

namespace rtf {

// A document's pictures by resource name, kept with the document (as its child) and decoded
// only when they are drawn: at once through the document's resource provider, or by a job any
// thread may run. All of them share one budget, cancelled when the document goes, so work for a
// document no longer shown stops.
class DocumentPictures : public QObject
{
    Q_OBJECT
public:
    explicit DocumentPictures(QTextDocument &doc);
    ~DocumentPictures() override;

    // The pictures of `doc`, or null when it was not read from RTF.
    static DocumentPictures *of(const QTextDocument &doc);

    void add(const QString &name, Picture picture);
    bool contains(const QString &name) const;
    // Decodes the picture called `name` when called, on any thread, for a screen of
    // `deviceRatio`; it holds what it needs, so it may outlive the document.
    std::function<QImage()> decoder(const QString &name, qreal deviceRatio) const;
    // Stops all decoding of these pictures, running or to come.
    void cancel();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace rtf
