#pragma once

#include "platform/BlockDecorations.h"
#include "platform/LessonDocument.h"

#include <QFont>
#include <QTextEdit>
#include <QTextOption>
#include <memory>
#include <optional>

// The lesson view: a read-only rich-text view that loads RTF files, shows web links and
// reports a click on one (left or right button pressed and released over it) or Enter on the
// link that Tab has moved to. A link to a bookmark in the lesson scrolls there instead; a link
// the desktop may not open is shown as plain text. Wide tables and pictures are fitted to the
// view's width.
class TRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);

    // Removes all text.
    void Clear();
    // Replaces the content with the file's, read as rich text (plain text when it is not
    // RTF); throws rtf::ReadError when the file cannot be read.
    void LoadFromFile(const QString &path);

    // What a lesson's document is built with, taken from the view on the window's thread.
    struct LessonStyle
    {
        QFont font;
        QTextOption option;
        int zoomSteps = 0;
    };
    LessonStyle lessonStyle() const;
    // Builds a lesson's document from the file's bytes on any thread, leaving it to belong to
    // the thread `owner`: the view shows it there with showLesson. Reading, parsing and the
    // link pass are done here, so that the window's thread only lays the lesson out. Once
    // `stopped` says yes, the build ends early with a document nobody should show.
    static std::unique_ptr<QTextDocument> buildLesson(QByteArrayView bytes,
                                                      const LessonStyle &style, QThread *owner,
                                                      const std::function<bool()> &stopped = {});
    void showLesson(std::unique_ptr<QTextDocument> doc);
    // Says «Загрузка…» while a lesson is being read.
    void showLoading();

    // The document's links in reading order.
    const QList<lesson::Link> &links() const;
    // The link the keyboard is on: the one the selection covers.
    std::optional<lesson::Link> focusedLink() const;
    // Follows the link as a click on it does.
    void followLink(const lesson::Link &link) { follow(link.href, Qt::LeftButton); }
    // The positions of the document's pictures, in reading order.
    const QList<int> &pictures() const;
    // Text size in steps of a tenth, from half to twice the lesson's own; it holds across
    // lessons. The view's own actions (added with addAction) join its context menu.
    void ZoomIn();
    void ZoomOut();
    void ZoomReset();
    int zoomSteps() const { return m_zoomSteps; }

signals:
    void urlClicked(const QString &linkText, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watch(QTextDocument *doc);
    // Scrolls to the bookmark a "#name" link names, or reports the link.
    void follow(const QString &href, Qt::MouseButton button);
    // Selects the link after (or before) the selection; false when there is none.
    bool focusLink(bool next, int from);

    QString m_pressedLink;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    mutable QList<lesson::Link> m_links;
    mutable QList<int> m_pictures;
    mutable bool m_scanned = false;
    lesson::BlockDecorations m_decorations;
    void setZoomSteps(int steps);
    int m_zoomSteps = 0;
    qreal m_ownFontSize = 0;
};
