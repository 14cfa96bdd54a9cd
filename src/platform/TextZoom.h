#pragma once

#include <memory>

class QTextDocument;

// Shows the document's text at a share of its own size (1.0 for its own size). Runs with a
// size of their own are scaled here and keep that size aside, so going back is exact; the
// rest follow the document's default font, which its view scales alike.
void setTextZoom(QTextDocument &document, double factor);

// The share last set with setTextZoom, 1.0 when none was.
double textZoom(const QTextDocument &document);

// A copy of the document at its own size, default font included, as for printing.
std::unique_ptr<QTextDocument> unzoomedCopy(const QTextDocument &document);
