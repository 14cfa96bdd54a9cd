#include "platform/TextZoom.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace {
constexpr int kOwnSize = QTextFormat::UserProperty + 0x200; // a run's size before any zoom
constexpr char kZoomProperty[] = "textZoom";
} // namespace

void setTextZoom(QTextDocument &document, double factor)
{
    struct Run
    {
        int start, end;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(QTextFormat::FontPointSize))
                runs.push_back({it.fragment().position(),
                                it.fragment().position() + it.fragment().length(),
                                it.fragment().charFormat()});

    // Changing sizes is no edit of the learner's: nothing goes on the undo stack.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (Run &run : runs) {
        if (!run.format.hasProperty(kOwnSize))
            run.format.setProperty(kOwnSize, run.format.fontPointSize());
        run.format.setFontPointSize(run.format.doubleProperty(kOwnSize) * factor);
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    document.setProperty(kZoomProperty, factor);
}

double textZoom(const QTextDocument &document)
{
    const double factor = document.property(kZoomProperty).toDouble();
    return factor > 0 ? factor : 1.0;
}

std::unique_ptr<QTextDocument> unzoomedCopy(const QTextDocument &document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    const double factor = textZoom(document);
    if (factor != 1.0) {
        setTextZoom(*copy, 1.0);
        QFont font = copy->defaultFont();
        font.setPointSizeF(font.pointSizeF() / factor);
        copy->setDefaultFont(font);
    }
    return copy;
}
