/*
 * Draws GDI-style calls onto an image through a QPainter. Setters change a drawing state that
 * saveDC and restoreDC stack, and selecting an entry of the object table copies its pen, brush or
 * font into that state. Shape methods build a QPainterPath in logical units and pass it to draw,
 * which either adds it to an open path or has prepare check the mapping, charge the cost and set
 * clip and transform before painting. Text and bitmaps call prepare themselves. Once a budget is
 * spent, prepare refuses everything that follows.
 */
#include "rtf/pictures/GdiCanvas.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace rtf::pictures {

namespace {

// Bounds the memory that saveDC can take, since every saved entry is a full copy of the state.
constexpr int kMaxSavedStates = 1024;
constexpr int kMaxObjects = 65536;
// Device coordinates beyond this are out of any sane picture; shapes reaching them are skipped.
constexpr double kCoordinateLimit = 1 << 22;
// Cost in deviceRegion is the square of the element count, so the longest path accepted is charged
// 4096 * 4096 = 16,777,216.
constexpr int kMaxClipPathElements = 4096;
// Cost and records are taken from the document's budget in batches, to keep threads decoding
// other pictures of it from waiting on each other.
constexpr qint64 kCostBatch = 1 << 16;
constexpr qint64 kRecordBatch = 256;

bool finite(const QTransform &t)
{
    const double values[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(),
                             t.m23(), t.m31(), t.m32(), t.m33()};
    return std::all_of(std::begin(values), std::end(values),
                       [](double v) { return std::isfinite(v); });
}

// Comparisons with NaN are false and infinity fails isfinite, so a rectangle that passes can be
// intersected and turned into integers without overflow.
bool sane(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom()) && std::abs(r.left()) < kCoordinateLimit &&
           std::abs(r.right()) < kCoordinateLimit && std::abs(r.top()) < kCoordinateLimit &&
           std::abs(r.bottom()) < kCoordinateLimit;
}

// Millimetres per logical unit for the fixed-scale modes; a twip is 1/1440 inch, about 0.0176 mm.
// The 0 for other modes would flatten the picture, so pageTransform handles those modes before it
// asks here.
double unitMm(int mapMode)
{
    switch (mapMode) {
    case GdiCanvas::LoMetric:
        return 0.1;
    case GdiCanvas::HiMetric:
        return 0.01;
    case GdiCanvas::LoEnglish:
        return 0.254;
    case GdiCanvas::HiEnglish:
        return 0.0254;
    case GdiCanvas::Twips:
        return 25.4 / 1440;
    default:
        return 0;
    }
}

// Rounds a double of any size, NaN included, into [low, high].
int clampedRound(double v, int low, int high)
{
    // Written as a negation so that NaN, which fails every comparison, lands on low. The test
    // against high comes before the cast, as converting an out-of-range double to int is
    // undefined.
    if (!(v >= low))
        return low;
    return v >= high ? high : int(std::lround(v));
}

double length(QPointF p)
{
    return std::sqrt(p.x() * p.x() + p.y() * p.y());
}

// The parametric angle (degrees, counter-clockwise on screen) where the ray from the centre of
// `box` through `p` meets its ellipse.
double ellipseAngle(const QRectF &box, QPointF p)
{
    const QPointF c = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    if (rx == 0 || ry == 0)
        return 0;
    // Dividing by the radii turns the ellipse into a circle first, and the minus sign turns y
    // upwards. In a 200 by 100 box at the origin, the point (150, 25) gives atan2(0.5, 0.5) = 45
    // degrees, the angle QPainterPath's arcs expect, although the ray itself rises by only about
    // 27.
    return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx));
}

Qt::BrushStyle hatchStyle(int hatch)
{
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

} // namespace

// The painter stays open on the target for the canvas's whole life, so the target must outlive the
// canvas.
GdiCanvas::GdiCanvas(QImage &target, PictureBudget &document)
    : m_image(target), m_painter(&target), m_document(document)
{
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    // Widened before multiplying so that a large picture cannot overflow int. A 1000 by 500 image
    // gets 500,000 * 64 + 50,000,000 = 82,000,000 units.
    const qint64 area = qint64(target.width()) * target.height();
    // About 64 times over the whole picture, plus room for many small marks.
    m_budget = area * 64 + 50'000'000;
}

GdiCanvas::~GdiCanvas() = default;

void GdiCanvas::setDeviceToImage(const QTransform &transform)
{
    m_deviceToImage = transform;
}

void GdiCanvas::setDeviceUnitsPerMm(QSizeF units)
{
    m_unitsPerMm = units;
}

// Adds to the canvas's own total and to an amount not yet taken from the document. With charges of
// 7,000, nine leave 63,000 waiting and the tenth takes 70,000 at once. Running out of either
// budget sets m_exhausted, which is not cleared again, so a false result means that drawing is
// over for this canvas.
bool GdiCanvas::charge(qint64 cost)
{
    m_cost += cost;
    m_untaken += cost;
    if (m_untaken >= kCostBatch) {
        if (!m_document.takePixels(m_untaken))
            m_documentSpent = true;
        m_untaken = 0;
    }
    if (m_cost > m_budget || m_documentSpent)
        m_exhausted = true;
    return !m_exhausted;
}

// Meant to be called once per record: it counts them and takes 256 from the document at every
// 256th. It also returns false when drawing costs have used up the budget, so a player can stop
// early.
bool GdiCanvas::playRecord()
{
    if (++m_records % kRecordBatch == 0 && !m_document.takeRecords(kRecordBatch))
        m_documentSpent = m_exhausted = true;
    return !m_exhausted;
}

void GdiCanvas::setMapMode(int mode)
{
    if (mode >= Text && mode <= Anisotropic)
        m_state.mapMode = mode;
}

void GdiCanvas::setWindowExt(QSizeF ext)
{
    // A zero extent is ignored and the former one kept, because pageTransform divides by the
    // window extent.
    if (ext.width() != 0 && ext.height() != 0)
        m_state.winExt = ext;
}

void GdiCanvas::setViewportExt(QSizeF ext)
{
    if (ext.width() != 0 && ext.height() != 0)
        m_state.vpExt = ext;
}

QTransform GdiCanvas::pageTransform() const
{
    const State &s = m_state;
    double sx = 1;
    double sy = 1;
    if (s.mapMode == Isotropic || s.mapMode == Anisotropic) {
        sx = s.vpExt.width() / s.winExt.width();
        sy = s.vpExt.height() / s.winExt.height();
        if (s.mapMode == Isotropic) {
            // Both axes take the smaller scale but keep their own sign, so a flipped axis stays
            // flipped: 0.5 and -0.25 become 0.25 and -0.25.
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
    } else if (s.mapMode != Text) {
        sx = unitMm(s.mapMode) * m_unitsPerMm.width();
        // Negative because y grows upwards in the fixed-scale modes and downwards on the device.
        sy = -unitMm(s.mapMode) * m_unitsPerMm.height();
    }
    return QTransform(sx, 0, 0, sy, s.vpOrg.x() - s.winOrg.x() * sx,
                      s.vpOrg.y() - s.winOrg.y() * sy);
}

// The gate in front of painting. It returns false when the budget is spent or the mapping or
// bounds are unusable, and the caller must then draw nothing. On true, the painter has the current
// clip and the full transform, and `full` holds that transform; callers that paint in image pixels
// must reset it first.
bool GdiCanvas::prepare(QTransform &full, const QRectF &logicalBounds, qint64 extraCost,
                        bool chargeArea)
{
    if (m_exhausted)
        return false;
    // Qt applies the left factor first: world, then page, then device to image.
    full = m_state.world * pageTransform() * m_deviceToImage;
    // A mapping that collapses the plane to a line or point has a determinant near zero. Stopping
    // here also keeps makeBrush from inverting such a matrix.
    if (!finite(full) || std::abs(full.determinant()) < 1e-12)
        return false;
    const QRectF device = full.mapRect(logicalBounds);
    if (!sane(device))
        return false;
    const QRectF visible = device.intersected(QRectF(m_image.rect()));
    // Only the part inside the image is charged: a 4000 by 4000 rectangle of which 100 by 50
    // pixels show costs 5,000 plus extras. The fixed 16 makes shapes that are tiny or wholly
    // outside cost something too.
    if (!charge((chargeArea ? qint64(visible.width() * visible.height()) : 0) + extraCost + 16))
        return false;
    applyClip();
    m_painter.setTransform(full);
    return true;
}

// The stored region is in image pixels, while QPainter reads a clip in its current coordinates.
// The transform is therefore reset first, and prepare must set its own transform after this call.
// The dirty flag spares setting the same clip for every shape.
void GdiCanvas::applyClip()
{
    if (!m_clipDirty)
        return;
    m_painter.resetTransform();
    if (m_state.clipped)
        m_painter.setClipRegion(m_state.clip);
    else
        m_painter.setClipping(false);
    m_clipDirty = false;
}

// Builds the pen in logical units, since the painter's transform scales it. The low four bits of
// the style choose the dash pattern, 0x0F00 the cap and 0xF000 the join; unlisted values mean
// solid, round cap and round join.
QPen GdiCanvas::makePen(const QTransform &full) const
{
    const LogPen &p = m_state.pen;
    const int kind = p.style & 0x0F;
    if (kind == 5)
        return Qt::NoPen;
    QPen pen(p.color);
    // The square root of the determinant is the mean scale of both axes. A width of 10 at scale
    // 0.05 would be half a pixel, so it becomes a cosmetic one-pixel line instead of fading away.
    // The division by scale below is reached only when the scale is above zero.
    const double scale = std::sqrt(std::abs(full.determinant()));
    // Twice the longer image side, in pixels: 1,600 for an 800 by 600 image. Wider pens are cut to
    // this.
    const double limit = 2.0 * std::max(m_image.width(), m_image.height());
    if (p.width <= 0 || p.width * scale < 1) {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    } else {
        pen.setWidthF(std::min(p.width, limit / scale));
    }
    switch (kind) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        break;
    }
    switch (p.style & 0x0F00) {
    case 0x100:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case 0x200:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
    }
    switch (p.style & 0xF000) {
    case 0x1000:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush GdiCanvas::makeBrush(const QTransform &full) const
{
    const LogBrush &b = m_state.brush;
    switch (b.style) {
    case LogBrush::Null:
        return Qt::NoBrush;
    case LogBrush::Hatched:
        return QBrush(b.color, hatchStyle(b.hatch));
    case LogBrush::Pattern: {
        if (b.pattern.isNull())
            return QBrush(b.color);
        QBrush brush(b.pattern);
        // Patterns stay aligned with device pixels whatever the mapping.
        brush.setTransform(full.inverted());
        return brush;
    }
    default:
        return QBrush(b.color);
    }
}

// Every outline shape ends here. While a path is open the shape is only collected, without charge
// or painting; otherwise it is painted with the current pen, brush and fill rule.
void GdiCanvas::draw(const QPainterPath &path, bool fill, bool stroke)
{
    if (m_inPath) {
        m_path.addPath(path);
        return;
    }
    // A stroke costs its length times its width, a fill its area.
    const QTransform page = m_state.world * pageTransform() * m_deviceToImage;
    double strokeCost = 0;
    if (stroke && finite(page)) {
        QPointF previous;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF p = page.map(QPointF(e.x, e.y));
            // The control points of curves are measured as well, and their polygon is never
            // shorter than the curve, so the estimate errs upwards. A 200 pixel line with a 5
            // pixel pen costs 1,000, plus its two elements and the fixed 16.
            if (!e.isMoveTo())
                strokeCost += length(p - previous);
            previous = p;
        }
        const QPen pen = makePen(page);
        const double width =
            pen.isCosmetic() ? 1 : pen.widthF() * std::sqrt(std::abs(page.determinant()));
        strokeCost *= std::max(1.0, width);
        if (!std::isfinite(strokeCost))
            return;
    }
    QTransform full;
    if (!prepare(full, path.controlPointRect(),
                 path.elementCount() + qint64(std::min(strokeCost, 1e15)), fill))
        return;
    m_painter.setPen(stroke ? makePen(full) : QPen(Qt::NoPen));
    m_painter.setBrush(fill ? makeBrush(full) : QBrush(Qt::NoBrush));
    // In opaque mode the gaps of dashed lines and hatched brushes are filled with the background
    // colour.
    m_painter.setBackgroundMode(m_state.opaqueBk ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(m_state.bkColor);
    QPainterPath filled = path;
    filled.setFillRule(m_state.fillRule);
    m_painter.drawPath(filled);
}

void GdiCanvas::resizeObjects(int size)
{
    m_objects.resize(size_t(std::clamp(size, 0, kMaxObjects)));
}

// Finds the lowest empty slot at or after the hint, or -1 when the table is full. The hint moves
// past the slot at once, so the caller should create an object in it straight away; deleteObject
// moves the hint back.
int GdiCanvas::firstFreeObject()
{
    for (int i = m_freeHint; i < int(m_objects.size()); ++i) {
        if (m_objects[size_t(i)].type == Object::Empty) {
            m_freeHint = i + 1;
            return i;
        }
    }
    // Some writers count their objects short; the table grows rather than losing one.
    if (m_objects.size() >= size_t(kMaxObjects))
        return -1;
    m_objects.emplace_back();
    m_freeHint = int(m_objects.size());
    return m_freeHint - 1;
}

// Makes an index usable by growing the table up to it. A false result, as for the -1 from
// firstFreeObject, makes the create methods do nothing.
bool GdiCanvas::slot(int index)
{
    // Enhanced metafiles name their slots; a header that counts too few should not lose them.
    if (index < 0 || index >= kMaxObjects)
        return false;
    if (size_t(index) >= m_objects.size())
        m_objects.resize(size_t(index) + 1);
    return true;
}

void GdiCanvas::createPen(int index, const LogPen &pen)
{
    if (slot(index))
        m_objects[size_t(index)] = {Object::Pen, pen, {}, {}};
}

void GdiCanvas::createBrush(int index, const LogBrush &brush)
{
    if (slot(index))
        m_objects[size_t(index)] = {Object::Brush, {}, brush, {}};
}

void GdiCanvas::createFont(int index, const LogFont &font)
{
    if (slot(index))
        m_objects[size_t(index)] = {Object::Font, {}, {}, font};
}

void GdiCanvas::createOther(int index)
{
    if (slot(index))
        m_objects[size_t(index)] = {Object::Other, {}, {}, {}};
}

// Copies the object into the state, so deleting or replacing the table entry later does not affect
// what is already selected. Empty slots, other objects and bad indexes leave the state as it was.
void GdiCanvas::selectObject(int index)
{
    if (index < 0 || index >= int(m_objects.size()))
        return;
    const Object &o = m_objects[size_t(index)];
    switch (o.type) {
    case Object::Pen:
        m_state.pen = o.pen;
        break;
    case Object::Brush:
        m_state.brush = o.brush;
        break;
    case Object::Font:
        m_state.font = o.font;
        break;
    default:
        break;
    }
}

// Numbers 0 to 4 are brushes from white to black, 5 the empty brush, 6 and 7 the white and the
// default pen, and 8 the empty pen. All listed fonts become the default font, and unknown numbers
// change nothing.
void GdiCanvas::selectStockObject(int stock)
{
    LogBrush brush;
    LogPen pen;
    switch (stock) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
        static const int greys[] = {255, 192, 128, 64, 0};
        brush.color = QColor(greys[stock], greys[stock], greys[stock]);
        m_state.brush = brush;
        break;
    }
    case 5:
        brush.style = LogBrush::Null;
        m_state.brush = brush;
        break;
    case 6:
        pen.color = Qt::white;
        m_state.pen = pen;
        break;
    case 7:
        m_state.pen = pen;
        break;
    case 8:
        pen.style = 5;
        m_state.pen = pen;
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        m_state.font = LogFont();
        break;
    default:
        break;
    }
}

void GdiCanvas::deleteObject(int index)
{
    if (index < 0 || index >= int(m_objects.size()))
        return;
    m_objects[size_t(index)] = Object();
    // Keeps the lowest free slot first in line for firstFreeObject.
    m_freeHint = std::min(m_freeHint, index);
}

void GdiCanvas::setPolyFillMode(int mode)
{
    m_state.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
}

void GdiCanvas::saveDC()
{
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back(m_state);
}

void GdiCanvas::restoreDC(int which)
{
    // Negative: that many steps back; positive: the state saved that many saves from the start.
    const qint64 target = which < 0 ? qint64(m_saved.size()) + which : qint64(which) - 1;
    if (target < 0 || target >= qint64(m_saved.size()))
        return;
    m_state = m_saved[size_t(target)];
    // Drops the restored entry and all saved after it, which is why the state is copied out
    // beforehand. An open path is not part of the state and survives.
    m_saved.resize(size_t(target));
    m_clipDirty = true;
}

// Turns a logical path into a region of image pixels for combineClip. A mapping or path that is
// not finite gives an empty region.
QRegion GdiCanvas::deviceRegion(const QPainterPath &logical)
{
    const QTransform full = m_state.world * pageTransform() * m_deviceToImage;
    if (!finite(full))
        return {};
    // The margin of two pixels puts edges created by the cut outside the visible image.
    const QRectF bounds(-2, -2, m_image.width() + 4, m_image.height() + 4);
    const QPainterPath device = full.map(logical);
    const QRectF r = device.controlPointRect();
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
        !std::isfinite(r.bottom()))
        return {};
    if (full.type() <= QTransform::TxScale && logical.elementCount() == 5)
        return QRegion(r.intersected(bounds).toAlignedRect());
    // Path intersection grows faster than linearly; a clip path that long is left out.
    if (logical.elementCount() > kMaxClipPathElements ||
        !charge(qint64(logical.elementCount()) * logical.elementCount()))
        return QRegion(m_image.rect());
    QPainterPath frame;
    frame.addRect(bounds);
    return QRegion(device.intersected(frame).toFillPolygon().toPolygon());
}

void GdiCanvas::combineClip(const QRegion &region, int mode)
{
    // Region operations grow with the rectangles involved: thousands of excluded rectangles
    // would otherwise cost quadratic time.
    if (!charge(16 * (qint64(m_state.clip.rectCount()) + region.rectCount())))
        return;
    // Without a clip, the whole image counts as the current one, so excluding a rectangle leaves
    // the rest of the image visible.
    const QRegion current = m_state.clipped ? m_state.clip : QRegion(m_image.rect());
    switch (mode) {
    case 2: // or
        m_state.clip = current.united(region);
        break;
    case 3: // xor
        m_state.clip = current.xored(region);
        break;
    case 4: // diff
        m_state.clip = current.subtracted(region);
        break;
    case 5: // copy
        m_state.clip = region;
        break;
    default: // and
        m_state.clip = current.intersected(region);
    }
    m_state.clipped = true;
    m_clipDirty = true;
}

void GdiCanvas::intersectClipRect(const QRectF &rect)
{
    QPainterPath path;
    // addRect makes five elements, so without rotation or shear deviceRegion returns a plain
    // rectangle widened to whole pixels.
    path.addRect(rect.normalized());
    combineClip(deviceRegion(path), 1);
}

void GdiCanvas::excludeClipRect(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    combineClip(deviceRegion(path), 4);
}

void GdiCanvas::resetClip()
{
    m_state.clipped = false;
    m_state.clip = QRegion();
    m_clipDirty = true;
}

void GdiCanvas::setClipRects(const std::vector<QRectF> &deviceRects, int mode)
{
    QRegion region;
    const QRectF bounds(-2, -2, m_image.width() + 4, m_image.height() + 4);
    for (const QRectF &r : deviceRects) {
        // These rectangles are in device units already, so the world and page mappings are left
        // out.
        const QRectF mapped = m_deviceToImage.mapRect(r);
        if (sane(mapped))
            region += mapped.intersected(bounds).toAlignedRect();
    }
    if (mode == 5 && deviceRects.empty())
        resetClip();
    else
        combineClip(region, mode);
}

void GdiCanvas::moveTo(QPointF point)
{
    m_state.position = point;
    if (m_inPath)
        m_path.moveTo(point);
}

void GdiCanvas::lineTo(QPointF point)
{
    if (m_inPath) {
        // QPainterPath starts an empty path at (0, 0). The position may have been set before
        // beginPath, so it has to be put in as the starting point.
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_state.position);
        m_path.lineTo(point);
    } else {
        QPainterPath path(m_state.position);
        path.lineTo(point);
        draw(path, false, true);
    }
    m_state.position = point;
}

void GdiCanvas::polyline(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    draw(path, false, true);
}

void GdiCanvas::polylineTo(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    if (m_inPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_state.position);
        for (const QPointF &p : points)
            m_path.lineTo(p);
    } else {
        QPainterPath path(m_state.position);
        for (const QPointF &p : points)
            path.lineTo(p);
        draw(path, false, true);
    }
    m_state.position = points.last();
}

void GdiCanvas::polygon(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    draw(path, true, true);
}

// All polygons share one path, so the fill rule sees them together and an inner polygon can cut a
// hole in an outer one.
void GdiCanvas::polyPolygon(const std::vector<QPolygonF> &polygons)
{
    QPainterPath path;
    for (const QPolygonF &p : polygons) {
        if (p.size() < 2)
            continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    if (!path.isEmpty())
        draw(path, true, true);
}

void GdiCanvas::polyPolyline(const std::vector<QPolygonF> &polylines)
{
    QPainterPath path;
    for (const QPolygonF &p : polylines) {
        if (p.size() >= 2)
            path.addPolygon(p);
    }
    if (!path.isEmpty())
        draw(path, false, true);
}

void GdiCanvas::polyBezier(const QPolygonF &points, bool fromCurrent)
{
    QPainterPath path;
    qsizetype i = 0;
    if (fromCurrent) {
        path.moveTo(m_state.position);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    // Each curve takes two control points and an end point. Seven points without fromCurrent make
    // a start and two curves; leftover points that do not fill a group of three are ignored.
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (path.elementCount() < 2)
        return;
    m_state.position = path.currentPosition();
    if (m_inPath) {
        if (fromCurrent && m_path.elementCount() > 0)
            m_path.connectPath(path);
        else
            m_path.addPath(path);
        return;
    }
    draw(path, false, true);
}

void GdiCanvas::rectangle(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    draw(path, true, true);
}

void GdiCanvas::roundRect(const QRectF &rect, QSizeF corner)
{
    QPainterPath path;
    // The corner size is that of the whole corner ellipse, hence the halves: 20 by 10 gives radii
    // 10 and 5.
    path.addRoundedRect(rect.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    draw(path, true, true);
}

void GdiCanvas::ellipse(const QRectF &rect)
{
    QPainterPath path;
    path.addEllipse(rect.normalized());
    draw(path, true, true);
}

QPainterPath GdiCanvas::arcPath(ArcKind kind, const QRectF &box, QPointF start, QPointF end) const
{
    const QRectF r = box.normalized();
    const double a0 = ellipseAngle(r, start);
    const double a1 = ellipseAngle(r, end);
    double sweep = a1 - a0;
    // Qt's positive sweep runs counter-clockwise. From 90 to 0 degrees the difference is -90,
    // which stays for clockwise and becomes 270 otherwise. Equal angles give a full turn, never an
    // empty arc.
    if (m_state.clockwise) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath path;
    if (kind == Pie) {
        path.moveTo(r.center());
    } else if (kind == ArcTo) {
        path.moveTo(m_state.position); // arcTo joins it to the arc's start with a line
    } else {
        path.arcMoveTo(r, a0);
    }
    path.arcTo(r, a0, sweep);
    if (kind == Pie || kind == Chord)
        path.closeSubpath();
    return path;
}

void GdiCanvas::arc(ArcKind kind, const QRectF &box, QPointF start, QPointF end)
{
    if (box.width() == 0 || box.height() == 0)
        return;
    // Built before the position changes, since arcPath starts an ArcTo from the old position.
    const QPainterPath path = arcPath(kind, box, start, end);
    if (kind == ArcTo)
        m_state.position = path.currentPosition();
    const bool closed = kind == Chord || kind == Pie;
    draw(path, closed, true);
}

void GdiCanvas::setPixel(QPointF point, QColor color)
{
    QTransform full;
    if (m_inPath || !prepare(full, QRectF(point, QSizeF(1, 1)), 0))
        return;
    // The point is mapped by hand and painted as one image pixel, whatever the scale of the
    // mapping.
    m_painter.resetTransform();
    m_painter.fillRect(QRectF(full.map(point), QSizeF(1, 1)), color);
}

// Places text in image pixels: the reference point is mapped, the font size and advances are
// scaled by hand, and the painter is then moved and rotated there. With bit 1 of textAlign set,
// the text starts at the current position and moves it on afterwards.
void GdiCanvas::text(QPointF reference, const QString &text, const std::vector<double> &dx,
                     quint32 options, const QRectF &rect)
{
    // Fonts need a GUI application; without one (command-line tools) text is left out.
    if (m_inPath || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const State &s = m_state;
    if (s.textAlign & 1)
        reference = s.position;
    QTransform full;
    QRectF bounds(reference, QSizeF(1, 1));
    if (options & (Opaque | Clipped))
        bounds = bounds.united(rect.normalized());
    if (!prepare(full, bounds, text.size() * 64))
        return;
    // Done before the test for empty text, so a call without characters still fills its rectangle.
    if ((options & Opaque) && !rect.normalized().isEmpty())
        m_painter.fillRect(rect.normalized(), s.bkColor);
    if (text.isEmpty())
        return;

    const QPointF origin = full.map(reference);
    // Image pixels per logical unit along each axis, measured on mapped unit vectors so that
    // rotation does not distort them.
    const double alongX = length(full.map(QPointF(1, 0)) - full.map(QPointF(0, 0)));
    const double alongY = length(full.map(QPointF(0, 1)) - full.map(QPointF(0, 0)));

    QFont font(s.font.face.isEmpty() ? QStringLiteral("Arial") : s.font.face);
    font.setWeight(QFont::Weight(std::clamp(s.font.weight == 0 ? 400 : s.font.weight, 1, 1000)));
    font.setItalic(s.font.italic);
    font.setUnderline(s.font.underline);
    font.setStrikeOut(s.font.strikeOut);
    font.setPixelSize(100);
    // Used when the height is zero: 12 device units, scaled to the image.
    double pixels = 12 * std::sqrt(std::abs(m_deviceToImage.determinant()));
    if (s.font.height < 0) {
        pixels = -double(s.font.height) * alongY;
    } else if (s.font.height > 0) {
        // A positive height counts the internal leading too.
        const QFontMetricsF probe(font, &m_image);
        const double cell = probe.ascent() + probe.descent();
        // The probe measures the cell of a 100 pixel font. For height 12 at 2 pixels per unit and
        // a cell of 115, the font size is 24 * 100 / 115, about 20.9; a height of -12 would give
        // 24.
        pixels = double(s.font.height) * alongY * (cell > 0 ? 100 / cell : 1);
    }
    if (!std::isfinite(pixels) || pixels < 0.5)
        return;
    font.setPixelSize(clampedRound(pixels, 1, 4096));
    const qint64 glyphArea = qint64(font.pixelSize()) * font.pixelSize();
    // Each character costs the square of the font size, at most the image area: ten characters at
    // 20 pixels cost 4,000.
    if (!charge(std::min(glyphArea, qint64(m_image.width()) * m_image.height()) * text.size()))
        return;
    if (s.font.width > 0) {
        const QFontMetricsF natural(font, &m_image);
        const double wanted = s.font.width * alongX;
        if (natural.averageCharWidth() > 0)
            // Qt's glyph cache fails on glyphs stretched to dozens of times their width.
            font.setStretch(clampedRound(wanted * 100 / natural.averageCharWidth(), 25, 400));
    }
    const QFontMetricsF metrics(font, &m_image);

    std::vector<double> advances;
    // The given spacing is used only when it covers the whole text; a shorter list falls back to
    // the font's own advances.
    const bool perCharacter = !dx.empty() && dx.size() >= size_t(text.size());
    double width = 0;
    if (perCharacter) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            advances.push_back(dx[size_t(i)] * alongX);
            width += advances.back();
        }
    } else {
        width = metrics.horizontalAdvance(text);
    }
    double x = 0;
    switch (s.textAlign & 6) {
    case 6:
        x = -width / 2;
        break;
    case 2:
        x = -width;
        break;
    default:
        break;
    }
    // x and y are offsets from the reference point, and y is that of the baseline. By default the
    // reference is the top of the text, so the baseline lies one ascent below; 8 puts it at the
    // bottom and 24 on the baseline itself.
    double y = metrics.ascent();
    switch (s.textAlign & 24) {
    case 8:
        y = -metrics.descent();
        break;
    case 24:
        y = 0;
        break;
    default:
        break;
    }
    const double angle =
        qRadiansToDegrees(std::atan2(s.world.m12(), s.world.m11())) - s.font.escapement / 10.0;

    m_painter.resetTransform();
    if (options & Clipped) {
        m_painter.setClipRegion(deviceRegion([&] {
                                    QPainterPath p;
                                    p.addRect(rect.normalized());
                                    return p;
                                }()),
                                m_state.clipped ? Qt::IntersectClip : Qt::ReplaceClip);
        // The painter's clip now differs from the state's, so the next prepare has to set it
        // again.
        m_clipDirty = true;
    }
    m_painter.translate(origin);
    m_painter.rotate(std::isfinite(angle) ? angle : 0);
    if (s.opaqueBk)
        m_painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), s.bkColor);
    m_painter.setFont(font);
    m_painter.setPen(s.textColor);
    m_painter.setBackgroundMode(Qt::TransparentMode); // the box above is the only background
    if (perCharacter) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_painter.drawText(QPointF(x, y), QString(text[i]));
            x += advances[size_t(i)];
        }
    } else {
        m_painter.drawText(QPointF(x, y), text);
    }
    if ((s.textAlign & 1) && alongX > 0)
        m_state.position.rx() += width / alongX;
}

// Paints a bitmap, or just a fill when the operation or a null image calls for it. Raster
// operations without a case of their own paint the picture as a plain copy, and nothing is painted
// while a path is open.
void GdiCanvas::bitBlt(const QRectF &dest, const QImage &image, QRectF source, quint32 rop)
{
    QTransform full;
    if (m_inPath || !prepare(full, dest.normalized(), 0))
        return;
    const QRectF target = dest.normalized();
    switch (rop) {
    case 0x00000042: // BLACKNESS
        m_painter.fillRect(target, Qt::black);
        return;
    case 0x00FF0062: // WHITENESS
        m_painter.fillRect(target, Qt::white);
        return;
    case 0x00AA0029: // the destination unchanged
        return;
    case 0x00550009: // DSTINVERT
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        m_painter.fillRect(target, Qt::black);
        // The painter is shared by all later drawing, so each branch that changes the composition
        // mode has to put it back.
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    default:
        break;
    }
    if (image.isNull()) {
        // Only the brush takes part (PATCOPY and its kin).
        m_painter.fillRect(target, makeBrush(full));
        return;
    }
    QImage picture = image;
    if (dest.width() < 0 || dest.height() < 0)
        picture = picture.mirrored(dest.width() < 0, dest.height() < 0);
    source = source.normalized().intersected(QRectF(picture.rect()));
    // A source that is empty or misses the picture falls back to the whole picture.
    if (source.isEmpty())
        source = QRectF(picture.rect());
    if (dest.width() < 0)
        source.moveLeft(picture.width() - source.right());
    if (dest.height() < 0)
        source.moveTop(picture.height() - source.bottom());
    switch (rop) {
    case 0x008800C6: // SRCAND
        m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case 0x00EE0086: // SRCPAINT
        m_painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    case 0x00660046: // SRCINVERT
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        break;
    }
    m_painter.drawImage(target, picture, source);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void GdiCanvas::beginPath()
{
    m_path = QPainterPath();
    m_inPath = true;
}

void GdiCanvas::abortPath()
{
    m_path = QPainterPath();
    m_inPath = false;
}

void GdiCanvas::closeFigure()
{
    if (m_inPath)
        m_path.closeSubpath();
}

void GdiCanvas::fillPath()
{
    // Cleared before draw, which would otherwise add the path to itself instead of painting it.
    // The path is emptied only afterwards because draw takes it by reference. The two methods
    // below rely on the same order.
    m_inPath = false;
    draw(m_path, true, false);
    m_path = QPainterPath();
}

void GdiCanvas::strokePath()
{
    m_inPath = false;
    draw(m_path, false, true);
    m_path = QPainterPath();
}

void GdiCanvas::strokeAndFillPath()
{
    m_inPath = false;
    draw(m_path, true, true);
    m_path = QPainterPath();
}

// Ends the open path and uses it as a clip instead of painting it; the current fill rule decides
// what counts as inside, and mode is passed on to combineClip.
void GdiCanvas::selectClipPath(int mode)
{
    m_inPath = false;
    QPainterPath path = m_path;
    path.setFillRule(m_state.fillRule);
    combineClip(deviceRegion(path), mode);
    m_path = QPainterPath();
}

} // namespace rtf::pictures
