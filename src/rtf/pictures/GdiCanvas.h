#pragma once

#include "rtf/pictures/PictureBudget.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <vector>

namespace rtf::pictures {

// A COLORREF as both metafile kinds store it: 0x00BBGGRR.
inline QColor colorRef(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

struct LogPen
{
    int style = 0; // PS_* with end cap and join bits
    double width = 0;
    QColor color = Qt::black;
};

struct LogBrush
{
    enum Style
    {
        Solid = 0,
        Null = 1,
        Hatched = 2,
        Pattern = 3,
    };
    int style = Solid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct LogFont
{
    int height = 0;
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1;
    QString face;
};

// The drawing state of a GDI device context, played onto a QPainter over an image. Metafile
// players feed it records in logical coordinates; it maps them through the world transform,
// the window/viewport mapping and a final device-to-image transform. Work is budgeted, for the
// picture and against its document's budget, so a hostile picture cannot keep it busy for long.
class GdiCanvas
{
public:
    enum MapMode
    {
        Text = 1,
        LoMetric = 2,
        HiMetric = 3,
        LoEnglish = 4,
        HiEnglish = 5,
        Twips = 6,
        Isotropic = 7,
        Anisotropic = 8,
    };
    enum ArcKind
    {
        Arc,
        ArcTo,
        Chord,
        Pie,
    };
    enum TextOption : quint32
    {
        Opaque = 0x2,
        Clipped = 0x4,
    };

    GdiCanvas(QImage &target, PictureBudget &document);
    ~GdiCanvas();
    GdiCanvas(const GdiCanvas &) = delete;
    GdiCanvas &operator=(const GdiCanvas &) = delete;

    // Set once by the player: how device units land on the image, and their size.
    void setDeviceToImage(const QTransform &transform);
    void setDeviceUnitsPerMm(QSizeF units);
    // Counts work done outside the canvas (decoding a bitmap, say) against the budget, before
    // it is done; false once it is spent.
    bool charge(qint64 cost);
    // Counts one record played against the document's budget; false once it is spent.
    bool playRecord();
    // The document's budget ran out while drawing: the picture is left out, not shown in part.
    bool documentSpent() const { return m_documentSpent; }

    // Mapping.
    void setMapMode(int mode);
    void setWindowOrg(QPointF org) { m_state.winOrg = org; }
    void setWindowExt(QSizeF ext);
    void setViewportOrg(QPointF org) { m_state.vpOrg = org; }
    void setViewportExt(QSizeF ext);
    QPointF windowOrg() const { return m_state.winOrg; }
    QSizeF windowExt() const { return m_state.winExt; }
    QSizeF viewportExt() const { return m_state.vpExt; }
    void setWorldTransform(const QTransform &world) { m_state.world = world; }
    const QTransform &worldTransform() const { return m_state.world; }

    // Objects: the table holds `size` slots; players address them by index.
    void resizeObjects(int size);
    int firstFreeObject();
    void createPen(int index, const LogPen &pen);
    void createBrush(int index, const LogBrush &brush);
    void createFont(int index, const LogFont &font);
    void createOther(int index); // palettes, regions: they take a slot, nothing more
    void selectObject(int index);
    void selectStockObject(int stock);
    void deleteObject(int index);

    // Attributes.
    void setTextColor(QColor color) { m_state.textColor = color; }
    void setBkColor(QColor color) { m_state.bkColor = color; }
    void setBkMode(int mode) { m_state.opaqueBk = mode == 2; }
    void setTextAlign(int align) { m_state.textAlign = align; }
    void setPolyFillMode(int mode);
    void setArcDirection(int direction) { m_state.clockwise = direction == 2; }
    const LogFont &font() const { return m_state.font; }
    void saveDC();
    void restoreDC(int which);

    // Clipping, in logical coordinates.
    void intersectClipRect(const QRectF &rect);
    void excludeClipRect(const QRectF &rect);
    void resetClip();
    void setClipRects(const std::vector<QRectF> &deviceRects, int mode);

    // Drawing, in logical coordinates.
    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void polyline(const QPolygonF &points);
    void polylineTo(const QPolygonF &points);
    void polygon(const QPolygonF &points);
    void polyPolygon(const std::vector<QPolygonF> &polygons);
    void polyPolyline(const std::vector<QPolygonF> &polylines);
    void polyBezier(const QPolygonF &points, bool fromCurrent);
    void rectangle(const QRectF &rect);
    void roundRect(const QRectF &rect, QSizeF corner);
    void ellipse(const QRectF &rect);
    void arc(ArcKind kind, const QRectF &box, QPointF start, QPointF end);
    void setPixel(QPointF point, QColor color);
    void text(QPointF reference, const QString &text, const std::vector<double> &dx,
              quint32 options, const QRectF &rect);
    // A raster operation on `dest`: with an image its `source` part is drawn, without one the
    // brush or a constant fills it, as the operation says.
    void bitBlt(const QRectF &dest, const QImage &image, QRectF source, quint32 rop);

    // Paths.
    void beginPath();
    void endPath() { m_inPath = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void selectClipPath(int mode);

private:
    struct Object
    {
        enum Type
        {
            Empty,
            Pen,
            Brush,
            Font,
            Other,
        } type = Empty;
        LogPen pen;
        LogBrush brush;
        LogFont font;
    };
    struct State
    {
        LogPen pen;
        LogBrush brush;
        LogFont font;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        bool opaqueBk = true;
        int textAlign = 0;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        bool clockwise = false;
        int mapMode = Text;
        QPointF winOrg;
        QPointF vpOrg;
        QSizeF winExt{1, 1};
        QSizeF vpExt{1, 1};
        QTransform world;
        QPointF position;
        bool clipped = false;
        QRegion clip; // image pixels
    };

    bool slot(int index);
    QTransform pageTransform() const;
    bool prepare(QTransform &full, const QRectF &logicalBounds, qint64 extraCost,
                 bool chargeArea = true);
    void draw(const QPainterPath &path, bool fill, bool stroke);
    void applyClip();
    void combineClip(const QRegion &region, int mode);
    QRegion deviceRegion(const QPainterPath &logical);
    QPen makePen(const QTransform &full) const;
    QBrush makeBrush(const QTransform &full) const;
    QPainterPath arcPath(ArcKind kind, const QRectF &box, QPointF start, QPointF end) const;

    QImage &m_image;
    QPainter m_painter;
    QTransform m_deviceToImage;
    QSizeF m_unitsPerMm{96 / 25.4, 96 / 25.4};
    State m_state;
    std::vector<State> m_saved;
    std::vector<Object> m_objects;
    int m_freeHint = 0;
    QPainterPath m_path;
    bool m_inPath = false;
    bool m_clipDirty = true;
    qint64 m_cost = 0;
    qint64 m_budget = 0;
    PictureBudget &m_document;
    qint64 m_untaken = 0; // cost not yet taken from the document's budget
    qint64 m_records = 0;
    bool m_documentSpent = false;
    bool m_exhausted = false;
};

} // namespace rtf::pictures
