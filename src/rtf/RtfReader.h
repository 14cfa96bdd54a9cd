#pragma once

#include "rtf/TextReader.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class QTextDocument;

namespace rtf {

// Replaces the document's content with the bytes: RTF when they start with "{\rtf",
// otherwise plain text (UTF-8 when valid, else Windows-1251). Never throws for content.
// Links, both web addresses found in the text and HYPERLINK fields, are blue underlined runs
// with isAnchor() and anchorHref(): the address as written, or the field's target ("#name"
// for a bookmark). A bookmark names the run after it (anchorNames(), with no href).
// Pictures of every kind (PNG, JPEG, Windows and enhanced metafiles, DIBs and device bitmaps,
// including the pictures of picture frames and of OLE objects) are image objects named
// "rtfimg:N" whose width and height are the size the document shows them at. The document's
// resource provider decodes each into a QImage when it is first drawn: bitmaps at their stored
// resolution, metafiles at twice the shown size or the screen's device pixel ratio if higher
// (metafiles only in a GUI application). A picture's description, when the document has one,
// is the image format's QTextFormat::ImageAltText.
// `stopped`, when given, is asked as the document is built: once it says yes, the rest is left
// out quickly, for a caller that will drop the document.
void read(QTextDocument &doc, QByteArrayView bytes, const std::function<bool()> &stopped = {});

// Reads the file at path into the document; throws ReadError when it cannot be opened.
void loadFile(QTextDocument &doc, const QString &path);

} // namespace rtf
