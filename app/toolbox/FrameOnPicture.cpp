/*
 * Keeps a crop frame on the visible part of a placed, possibly turned picture, and keeps a picture
 * under a fixed frame. Both tasks become a question about one point: PictureArea describes the
 * usable area as half-planes, FrameCentres shrinks it to the positions allowed for the frame's
 * centre, and PictureCentres gives those allowed for the picture's centre. Region then answers
 * whether the point is allowed, how far it may move and which allowed point is nearest. The
 * functions hold no state; placements and frames must be in the same box units.
 */
#include "FrameOnPicture.h"

#include "CropGeometry.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PageComposition.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Geometry is in box units (a few hundred): a point this close to an edge
// counts as on it, so that a frame flush with the picture's edge is on it.
constexpr double kEps = 1e-7;

// One straight limit. The normals used here have length 1, so d and kEps are distances in box
// units; n (-1, 0) with d 0 means x >= 0.
struct HalfPlane
{
    QPointF n; // n . p <= d
    double d;
};

double Dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The axes of a turned rectangle: exact for quarter turns.
void TurnAxes(float fAngle, QPointF* pU, QPointF* pV)
{
    // The angle is brought into 0 to 360 so that the exact comparisons find every quarter turn:
    // -90 becomes 270 and 450 becomes 90. Computed in doubles, the cosine of 90 degrees would not
    // be exactly 0.
    double a = std::fmod(double(fAngle), 360.0);
    if (a < 0)
        a += 360.0;
    double c = 0, s = 0;
    if (a == 0.0) {
        c = 1;
    } else if (a == 90.0) {
        s = 1;
    } else if (a == 180.0) {
        c = -1;
    } else if (a == 270.0) {
        s = -1;
    } else {
        const double r = a * M_PI / 180.0;
        c = std::cos(r);
        s = std::sin(r);
    }
    *pU = QPointF(c, s);
    *pV = QPointF(-s, c);
}

bool IsQuarterTurn(float fAngle)
{
    return std::fmod(double(fAngle), 90.0) == 0.0;
}

// A convex region as the points meeting every half-plane.
class Region
{
public:
    QVector<HalfPlane> planes;

    void Add(QPointF n, double d) { planes.append(HalfPlane{n, d}); }

    bool Contains(QPointF p) const
    {
        for (const HalfPlane& h : planes)
            if (Dot(h.n, p) > h.d + kEps)
                return false;
        return true;
    }

    // The largest t >= 0 with p + t * dir in the region (p in it).
    double Room(QPointF p, QPointF dir) const
    {
        double t = std::numeric_limits<double>::infinity();
        // Only limits that the direction runs towards count. With x <= 100, p at x 90 and dir (20,
        // 0), t is 0.5: a share of dir, and a distance only when dir has length 1. A zero dir
        // meets no limit and gives infinity, so callers cap the result.
        for (const HalfPlane& h : planes) {
            const double nd = Dot(h.n, dir);
            if (nd > 1e-12)
                t = std::min(t, (h.d - Dot(h.n, p)) / nd);
        }
        // A point accepted through kEps may lie just past a limit, which would give a small
        // negative t.
        return std::max(0.0, t);
    }

    // The region's corners (a large square clipped by every half-plane);
    // empty when the region is.
    QVector<QPointF> Polygon() const
    {
        const double big = 1e7;
        QVector<QPointF> poly = {QPointF(-big, -big), QPointF(big, -big), QPointF(big, big), QPointF(-big, big)};
        // Each half-plane cuts the polygon left by the ones before: corners inside stay, and every
        // edge that crosses the limit adds its crossing point. The tolerance keeps a region that
        // has shrunk to a line or a point from counting as empty, as when a frame is exactly as
        // wide as its area.
        for (const HalfPlane& h : planes) {
            QVector<QPointF> out;
            const int n = poly.size();
            for (int i = 0; i < n; ++i) {
                const QPointF a = poly[i];
                const QPointF b = poly[(i + 1) % n];
                const double fa = Dot(h.n, a) - h.d;
                const double fb = Dot(h.n, b) - h.d;
                const bool ina = fa <= kEps;
                const bool inb = fb <= kEps;
                if (ina)
                    out.append(a);
                if (ina != inb) {
                    // The two ends lie on different sides of kEps, so fa and fb differ and the
                    // divisor is not 0.
                    const double t = fa / (fa - fb);
                    out.append(a + t * (b - a));
                }
            }
            poly = out;
            if (poly.isEmpty())
                break;
        }
        return poly;
    }

    bool Empty() const { return Polygon().isEmpty(); }

    // The region's point nearest to p; p itself when the region is empty.
    QPointF Nearest(QPointF p) const
    {
        // Tested first because the search below looks only at the outline and would pull an inner
        // point to the edge.
        if (Contains(p))
            return p;
        const QVector<QPointF> poly = Polygon();
        if (poly.isEmpty())
            return p;
        QPointF best = poly.first();
        double bestD = std::numeric_limits<double>::infinity();
        const int n = poly.size();
        for (int i = 0; i < n; ++i) {
            const QPointF a = poly[i];
            const QPointF b = poly[(i + 1) % n];
            const QPointF ab = b - a;
            const double len = Dot(ab, ab);
            // Clamping keeps the foot of the perpendicular on the edge itself. Corners that
            // coincide give len 0, and then the corner is the candidate.
            const double t = len > 0 ? std::clamp(Dot(p - a, ab) / len, 0.0, 1.0) : 0.0;
            const QPointF q = a + t * ab;
            const double dd = Dot(p - q, p - q);
            if (dd < bestD) {
                bestD = dd;
                best = q;
            }
        }
        return best;
    }

    // True when every limit is upright or level, as for quarter turns; the region is then a plain
    // rectangle and FittingFactor can calculate directly.
    bool AxisParallel() const
    {
        for (const HalfPlane& h : planes)
            if (std::abs(h.n.x()) > 1e-12 && std::abs(h.n.y()) > 1e-12)
                return false;
        return true;
    }
};

bool HasSize(const MINILAB_IMAGE_REGION& place)
{
    return place.dWidth > 0 && place.dHeight > 0;
}

// A picture's edge inside the box is taken this much further in (in box
// units): a print scales the box by several pixels per unit, and a frame
// on the very edge would leave the print's last row or column partly
// paper.
double EdgeInset(QSizeF box)
{
    // The width sets the inset for both axes: a box 600 wide gives 0.3.
    return box.width() / 2000.0;
}

// The picture's part of the box, its edges inside the box taken in by
// EdgeInset.
Region PictureArea(const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    Region r;
    QPointF u, v;
    TurnAxes(place.fAngle, &u, &v);
    const QPointF c(place.dCenterX, place.dCenterY);
    const double inset = EdgeInset(box);
    // The box's own edge as a limit in direction n (n axis-parallel), or
    // none for another direction.
    auto boxLimit = [&](QPointF n) {
        if (std::abs(n.y()) < 1e-12)
            return n.x() > 0 ? box.width() : 0.0;
        if (std::abs(n.x()) < 1e-12)
            return n.y() > 0 ? box.height() : 0.0;
        return std::numeric_limits<double>::quiet_NaN();
    };
    // Takes an edge in only where it lies inside the box. In a 600 x 400 box a centred 500 x 400
    // picture has its right edge at 550, which becomes 549.7, while its bottom edge at 400
    // coincides with the box and stays. A slanted edge has no box limit to compare with and is
    // always taken in.
    auto addEdge = [&](QPointF n, double d) {
        const double limit = boxLimit(n);
        // Inside the box when it is tighter than the box's edge there.
        const bool bInside = std::isnan(limit) || d < Dot(n, QPointF(limit * std::abs(n.x()), limit * std::abs(n.y()))) - 1e-6;
        r.Add(n, bInside ? d - inset : d);
    };
    addEdge(u, Dot(u, c) + place.dWidth / 2);
    addEdge(-u, -Dot(u, c) + place.dWidth / 2);
    addEdge(v, Dot(v, c) + place.dHeight / 2);
    addEdge(-v, -Dot(v, c) + place.dHeight / 2);
    // The box's own sides are added without an inset, so parts of the picture outside the box do
    // not count.
    r.Add(QPointF(1, 0), box.width());
    r.Add(QPointF(-1, 0), 0.0);
    r.Add(QPointF(0, 1), box.height());
    r.Add(QPointF(0, -1), 0.0);
    return r;
}

// Where the centre of a w x h frame may lie for the frame to lie in area.
Region FrameCentres(const Region& area, double w, double h)
{
    Region r;
    // Each limit moves in by the frame's half extent along its normal: with x <= 549.7 a frame 100
    // wide may have its centre up to 499.7. For a slanted limit both width and height contribute.
    for (const HalfPlane& p : area.planes)
        r.Add(p.n, p.d - (std::abs(p.n.x()) * w + std::abs(p.n.y()) * h) / 2);
    return r;
}

// Where the picture's centre may lie for the picture to cover the frame.
Region PictureCentres(const MINILAB_IMAGE_REGION& place, const QRectF& frame)
{
    Region r;
    QPointF u, v;
    TurnAxes(place.fAngle, &u, &v);
    const QPointF corners[4] = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
    for (int axis = 0; axis < 2; ++axis) {
        const QPointF a = axis == 0 ? u : v;
        const double half = (axis == 0 ? place.dWidth : place.dHeight) / 2;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const QPointF& f : corners) {
            lo = std::min(lo, Dot(a, f));
            hi = std::max(hi, Dot(a, f));
        }
        // Along each picture axis the centre may lie from hi - half to lo + half. A picture 500
        // wide over a frame from 100 to 400 allows 150 to 350. If the frame is longer than the
        // picture on an axis, the two limits exclude each other and the region is empty.
        r.Add(a, lo + half);
        r.Add(-a, -(hi - half));
    }
    return r;
}

QRectF Centred(QPointF c, double w, double h)
{
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

// The largest factor s <= 1 for which an s w x s h frame fits the area.
double FittingFactor(const Region& area, double w, double h)
{
    if (!FrameCentres(area, w, h).Empty())
        return 1.0;
    if (area.AxisParallel()) {
        // The area is a rectangle: the factor is exact.
        double x0 = -std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = x1;
        for (const HalfPlane& p : area.planes) {
            // Dividing by a negative normal turns an upper limit into a lower one: -x <= -50.3
            // becomes x >= 50.3.
            if (p.n.x() > 0)
                x1 = std::min(x1, p.d / p.n.x());
            else if (p.n.x() < 0)
                x0 = std::max(x0, p.d / p.n.x());
            else if (p.n.y() > 0)
                y1 = std::min(y1, p.d / p.n.y());
            else if (p.n.y() < 0)
                y0 = std::max(y0, p.d / p.n.y());
        }
        if (x1 <= x0 || y1 <= y0)
            return 0.0;
        return std::min({1.0, (x1 - x0) / w, (y1 - y0) / h});
    }
    // Halving keeps lo as a factor that fits, or 0 when none has yet, and hi as one that does not;
    // full size was ruled out above. Returning lo therefore never gives a frame found too large.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if (FrameCentres(area, w * mid, h * mid).Empty())
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

} // namespace

MINILAB_IMAGE_REGION FittedPlacement(double pictureW, double pictureH, QSizeF box)
{
    MINILAB_IMAGE_REGION place{box.width() / 2, box.height() / 2, 0.0, 0.0, 0.0f};
    if (!(pictureW > 0) || !(pictureH > 0))
        return place;
    // The smaller factor shows the whole picture: 4000 x 3000 in a 600 x 600 box gives 0.15 and a
    // size of 600 x 450. Without a picture size the placement stays 0 x 0, which HasSize turns
    // away in the functions below.
    const double f = std::min(box.width() / pictureW, box.height() / pictureH);
    place.dWidth = pictureW * f;
    place.dHeight = pictureH * f;
    return place;
}

QRectF PictureAreaRect(const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    if (!HasSize(place))
        return QRectF();
    const QRectF bound = RotateRect(place.dCenterX, place.dCenterY, place.dWidth, place.dHeight, place.fAngle);
    QRectF exact = bound;
    // For quarter turns the bounds are worked out again with plain sums, the sides swapped for 90
    // and 270, so that edges meant to be flush with the box really are. For other angles the
    // result is the bounding box, which is larger than the picture itself.
    if (IsQuarterTurn(place.fAngle)) {
        const bool bSide = std::fmod(std::abs(double(place.fAngle)), 180.0) == 90.0;
        const double w = bSide ? place.dHeight : place.dWidth;
        const double h = bSide ? place.dWidth : place.dHeight;
        exact = QRectF(place.dCenterX - w / 2, place.dCenterY - h / 2, w, h);
    }
    return exact.intersected(QRectF(QPointF(0, 0), box));
}

bool FrameOnPicture(const QRectF& frame, const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    if (!HasSize(place) || !(frame.width() > 0) || !(frame.height() > 0))
        return false;
    // The frame lies in the area exactly when its centre lies in the shrunken region. The inset
    // applies here too, so a frame right on a picture edge inside the box does not count as on the
    // picture.
    return FrameCentres(PictureArea(place, box), frame.width(), frame.height()).Contains(frame.center());
}

FrameRoom RoomOfFrame(const QRectF& frame, const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    FrameRoom room;
    if (!FrameOnPicture(frame, place, box))
        return room;
    const Region r = FrameCentres(PictureArea(place, box), frame.width(), frame.height());
    const QPointF c = frame.center();
    // The directions have length 1, so each result is a distance in box units.
    room.dLeft = r.Room(c, QPointF(-1, 0));
    room.dRight = r.Room(c, QPointF(1, 0));
    room.dUp = r.Room(c, QPointF(0, -1));
    room.dDown = r.Room(c, QPointF(0, 1));
    return room;
}

QRectF KeepFrameOnPicture(const QRectF& frame, const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    if (!HasSize(place) || !(frame.width() > 0) || !(frame.height() > 0))
        return frame;
    const Region area = PictureArea(place, box);
    double w = frame.width();
    double h = frame.height();
    // A frame already on the picture comes back unchanged, without rounding from a new
    // calculation.
    if (FrameCentres(area, w, h).Contains(frame.center()))
        return frame;
    const double s = FittingFactor(area, w, h);
    // With no room for any size the frame is returned as it came, so callers cannot take the
    // result as lying on the picture.
    if (!(s > 0))
        return frame;
    if (s < 1.0) {
        w *= s;
        h *= s;
    }
    // Shrinking comes before moving: at full size the region of allowed centres may be empty, and
    // Nearest would then leave the centre where it was.
    return Centred(FrameCentres(area, w, h).Nearest(frame.center()), w, h);
}

QRectF MoveFrameOnPicture(const QRectF& frame, QPointF delta, const MINILAB_IMAGE_REGION& place, QSizeF box,
                          QPointF* pApplied)
{
    if (pApplied)
        *pApplied = QPointF();
    if (!HasSize(place) || !(frame.width() > 0) || !(frame.height() > 0))
        return frame.translated(delta);
    // A frame that is off the picture is brought back first and the move starts from there.
    // pApplied reports only the move, not this correction.
    const QRectF on = KeepFrameOnPicture(frame, place, box);
    const Region r = FrameCentres(PictureArea(place, box), on.width(), on.height());
    const QPointF c = on.center();
    if (!r.Contains(c))
        return on;
    // The whole move is cut at the first limit, with no sliding along the edge: a delta of (40,
    // 10) with 20 units of room to the right becomes (20, 5).
    const double t = std::min(1.0, r.Room(c, delta));
    if (pApplied)
        *pApplied = t * delta;
    return Centred(c + t * delta, on.width(), on.height());
}

QRectF ScaleFrameOnPicture(const QRectF& frame, double factor, const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    const QPointF c = frame.center();
    const QRectF scaled = Centred(c, frame.width() * factor, frame.height() * factor);
    // Growth past the edge is partly taken back here: the frame is shrunk to what fits and
    // shifted, so its centre may change.
    return KeepFrameOnPicture(scaled, place, box);
}

QRectF LargestFrameOnPicture(double a, double b, const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    const QRectF area = PictureAreaRect(place, box);
    if (area.isEmpty())
        return QRectF();
    if (IsQuarterTurn(place.fAngle)) {
        // The same insets as in PictureArea, again only on sides inside the box, so that
        // FrameOnPicture accepts the resulting frame.
        const double inset = EdgeInset(box);
        QRectF in = area;
        if (in.left() > 1e-6)
            in.setLeft(in.left() + inset);
        if (in.top() > 1e-6)
            in.setTop(in.top() + inset);
        if (in.right() < box.width() - 1e-6)
            in.setRight(in.right() - inset);
        if (in.bottom() < box.height() - 1e-6)
            in.setBottom(in.bottom() - inset);
        return CentredCropRect(in.size(), a, b).translated(in.topLeft());
    }
    // Another turn: the largest such frame about the area's middle.
    const QRectF unit = CentredCropRect(area.size(), a, b);
    const Region region = PictureArea(place, box);
    const QVector<QPointF> poly = region.Polygon();
    // The area is convex, so the mean of its corners lies inside it and can serve as the frame's
    // centre.
    QPointF c;
    for (const QPointF& p : poly)
        c += p;
    if (!poly.isEmpty())
        c /= poly.size();
    // The frame is sought between nothing and the largest crop of the bounding box, which no frame
    // on the turned picture can exceed. lo stays the largest factor found to fit about c.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if (FrameCentres(region, unit.width() * mid, unit.height() * mid).Contains(c))
            lo = mid;
        else
            hi = mid;
    }
    return Centred(c, unit.width() * lo, unit.height() * lo);
}

QPointF MovePictureUnderFrame(const MINILAB_IMAGE_REGION& place, QPointF delta, const QRectF& frame)
{
    const QPointF c(place.dCenterX, place.dCenterY);
    if (!HasSize(place) || !(frame.width() > 0) || !(frame.height() > 0))
        return c + delta;
    const Region r = PictureCentres(place, frame);
    // A picture that does not cover the frame at the start moves freely; otherwise it could not be
    // moved from there at all. The result is the new centre, and place itself is not changed.
    if (!r.Contains(c))
        return c + delta;
    return c + std::min(1.0, r.Room(c, delta)) * delta;
}

QPointF KeepPictureUnderFrame(const MINILAB_IMAGE_REGION& place, const QRectF& frame)
{
    const QPointF c(place.dCenterX, place.dCenterY);
    if (!HasSize(place) || !(frame.width() > 0) || !(frame.height() > 0))
        return c;
    // When the picture is too small to cover the frame, no centre is allowed and Nearest returns
    // the present one.
    return PictureCentres(place, frame).Nearest(c);
}

bool PictureCoversFrame(const MINILAB_IMAGE_REGION& place, const QRectF& frame)
{
    if (!HasSize(place) || !(frame.width() > 0) || !(frame.height() > 0))
        return false;
    return PictureCentres(place, frame).Contains(QPointF(place.dCenterX, place.dCenterY));
}

QRectF PrintedPart(const QRectF& frame, int iSlot)
{
    // A negative slot, as PrintedSlot returns it, means that the whole frame counts as printed.
    return iSlot >= 0 ? KioskPrintedPart(frame, iSlot) : frame;
}

int PrintedSlot(const MINILAB_WORK_INFO* pWork, int c)
{
    if (!pWork || c < 1 || c > MINILAB_SIZE_SLOTS)
        return -1;
    // Works with templates but no kiosk name have no printed slot, whatever c is. Otherwise c
    // counts from 1 and slots from 0, so c 1 gives slot 0.
    if (pWork->strKioskName.isEmpty() && (!pWork->strIDTemplate.isEmpty() || !pWork->lstFunTemplates.isEmpty()))
        return -1;
    return c - 1;
}

QRectF FrameOfPart(const QRectF& frame, const QRectF& oldPart, const QRectF& newPart)
{
    // One factor from the widths scales both sides, so the frame keeps its proportions: parts 300
    // and 150 wide turn a 320 x 240 frame into 160 x 120, placed at the new part's top left
    // corner. An old part without width leaves the size alone.
    const double f = oldPart.width() > 0 ? newPart.width() / oldPart.width() : 1.0;
    return QRectF(newPart.topLeft(), frame.size() * f);
}
