#pragma once

#include <QTextEdit>

// The lesson view: a read-only rich-text view that loads RTF files, shows web links
// and reports a click on one (left or right button pressed and released over it).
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
    void wheelEvent(QWheelEvent *event) override;

private:
    QString m_pressedLink;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    void setZoomSteps(int steps);
    int m_zoomSteps = 0;
    qreal m_ownFontSize = 0;
};
