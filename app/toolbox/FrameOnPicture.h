#ifndef FRAME_ON_PICTURE_H
#define FRAME_ON_PICTURE_H

// Keeping a crop frame on its picture. The picture is placed in a box (a
// dialog's picture box) by a placement: centre, size and turn. The part of
// the box that shows picture is the turned rectangle clipped to the box; a
// frame prints only picture when it lies wholly in that part. The helpers
// below move a frame, grow it, or move the picture under it, and stop where
// the frame meets the picture's edge (or the box's), at any turn.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

struct MINILAB_IMAGE_REGION;
struct MINILAB_WORK_INFO;

// The placement of a picture of proportions pictureW : pictureH fitted
// whole into the box and centred, unturned: how a picture without a stored
// placement is shown.
MINILAB_IMAGE_REGION FittedPlacement(double pictureW, double pictureH, QSizeF box);

// The picture area of a placement in the box: its turned rectangle clipped
// to the box, as the axis-parallel rectangle it is for a quarter turn (the
// null rectangle for a placement without size, or for another turn, its
// bounding box).
QRectF PictureAreaRect(const MINILAB_IMAGE_REGION& place, QSizeF box);

// Whether the frame lies on the picture (a frame without size never does).
bool FrameOnPicture(const QRectF& frame, const MINILAB_IMAGE_REGION& place, QSizeF box);

// How far the frame can move each way and stay on the picture; 0 each way
// for a frame that is not on it.
struct FrameRoom
{
    double dLeft = 0.0;
    double dRight = 0.0;
    double dUp = 0.0;
    double dDown = 0.0;
};
FrameRoom RoomOfFrame(const QRectF& frame, const MINILAB_IMAGE_REGION& place, QSizeF box);

// The frame brought onto the picture: shrunk about its centre by the least
// factor that lets it fit (its proportions kept), then moved the shortest
// way onto it. A frame on the picture is returned as it is; a placement or
// a frame without size leaves the frame.
QRectF KeepFrameOnPicture(const QRectF& frame, const MINILAB_IMAGE_REGION& place, QSizeF box);

// The frame moved by delta and stopped where it meets the edge on the way:
// the furthest point of the segment that keeps it on the picture. A frame
// not on the picture is first brought onto it. *pApplied (when given) gets
// the part of delta carried out.
QRectF MoveFrameOnPicture(const QRectF& frame, QPointF delta, const MINILAB_IMAGE_REGION& place, QSizeF box,
                          QPointF* pApplied = nullptr);

// The frame scaled by factor about its centre, then kept on the picture
// without becoming smaller than it was: a larger frame stops where it
// meets the picture's edges (moved on where there is room, grown only as
// far as the picture allows).
QRectF ScaleFrameOnPicture(const QRectF& frame, double factor, const MINILAB_IMAGE_REGION& place, QSizeF box);

// The largest frame of proportions a : b (its long side along the
// picture's longer side, as a new picture's frame is) centred on the
// picture's part of the box and lying on it.
QRectF LargestFrameOnPicture(double a, double b, const MINILAB_IMAGE_REGION& place, QSizeF box);

// The part of a frame that prints at size slot iSlot (0 4x6 .. 5 8x12):
// the frame's width at its page's proportions, from its top left corner,
// as the print units take it; the frame itself for slot 6 (6xN) or a
// negative slot (a template's window).
QRectF PrintedPart(const QRectF& frame, int iSlot);
// The size slot whose page proportions a print of checked size c (1 to the
// number of size slots) takes from the frame's width; -1 (the frame
// itself) under a template, or for a size out of range.
int PrintedSlot(const MINILAB_WORK_INFO* pWork, int c);
// The frame whose printed part is newPart, where frame's was oldPart: moved
// with it and scaled alike.
QRectF FrameOfPart(const QRectF& frame, const QRectF& oldPart, const QRectF& newPart);

// Moving the picture under a frame. The centre moved by delta and stopped
// where the picture's edge meets the frame (the box plays no part): the
// furthest point of the segment on which the picture still covers the
// frame. A picture that does not cover the frame where it is moves as
// asked.
QPointF MovePictureUnderFrame(const MINILAB_IMAGE_REGION& place, QPointF delta, const QRectF& frame);
// The picture's centre moved the shortest way to where the picture covers
// the frame; the centre as it is when it already does, or when the picture
// is too small to cover the frame anywhere.
QPointF KeepPictureUnderFrame(const MINILAB_IMAGE_REGION& place, const QRectF& frame);
// Whether the picture covers the frame (the box plays no part).
bool PictureCoversFrame(const MINILAB_IMAGE_REGION& place, const QRectF& frame);

#endif
