#ifndef WORK_CROP_STEPS_H
#define WORK_CROP_STEPS_H

// The arithmetic of the work dialog's crop steps, apart from any record or
// widget: a move of the crop frame by a step, its clamp into the picture
// box, the edges it touches (which disable the move buttons), a zoom step
// about its centre and the next quarter turn.

#include <QRectF>

// Which edges of the W x H picture box the frame touches or passes: the
// move button of that direction is disabled. Zoom Out is disabled when any
// of them holds.
struct CropFrameEdges
{
    bool bLeft = false;
    bool bRight = false;
    bool bUp = false;
    bool bDown = false;
    bool Any() const { return bLeft || bRight || bUp || bDown; }
};
CropFrameEdges EdgesOfCropFrame(const QRectF& frame, int W, int H);

// The frame moved by dStep in a direction (1 left, 2 right, 3 up, 4 down);
// a step that would pass an edge stops the frame at it. The comparisons
// are made in single precision. Any other direction leaves the frame. The
// size never changes.
QRectF MoveCropFrame(const QRectF& frame, int iDirection, double dStep, int W, int H);

// One zoom step: the frame scaled by (100 - iDirection) / 100 about its
// centre (1 Zoom In, -1 Zoom Out) and shifted back into the box where it
// left it. False, the frame unchanged, when the scaled frame would be wider
// or higher than the box.
bool ZoomCropFrame(QRectF& frame, int iDirection, int W, int H);

// The next quarter turn (0, 90, 180, 270) to the right or the left of an
// angle in degrees.
float NextQuarterTurn(float fAngle, bool bRight);

#endif
