/*
 * Computes crop-frame moves, zooms, edge contacts and quarter turns from plain values, with no
 * shared state. Frame and W x H box must use the same units; MoveCropFrame returns a new frame,
 * while ZoomCropFrame rewrites its argument on success.
 */
#include "WorkCropSteps.h"

#include <cmath>

CropFrameEdges EdgesOfCropFrame(const QRectF& frame, int W, int H)
{
    CropFrameEdges edges;
    edges.bLeft = frame.x() <= 0.0;
    // The far edges are rounded first, so a frame ending at 99.6 touches a box 100 wide.
    edges.bRight = W <= std::lround(frame.x() + frame.width());
    edges.bUp = frame.y() <= 0.0;
    edges.bDown = H <= std::lround(frame.y() + frame.height());
    return edges;
}

QRectF MoveCropFrame(const QRectF& frame, int iDirection, double dStep, int W, int H)
{
    double x = frame.x();
    double y = frame.y();
    const double w = frame.width();
    const double h = frame.height();
    const float s = float(dStep);
    switch (iDirection) {
    case 1:
        x = float(x) > s ? x - dStep : 0.0;
        break;
    case 2:
        x = float(x + w) + s < float(W) ? x + dStep : W - w;
        break;
    case 3:
        y = float(y) > s ? y - dStep : 0.0;
        break;
    case 4:
        y = float(y + h) + s < float(H) ? y + dStep : H - h;
        break;
    default:
        break;
    }
    return QRectF(x, y, w, h);
}

bool ZoomCropFrame(QRectF& frame, int iDirection, int W, int H)
{
    const double f = (100.0 - iDirection) / 100.0;
    const double cx = frame.x() + frame.width() / 2.0;
    const double cy = frame.y() + frame.height() / 2.0;
    const double w = frame.width() * f;
    const double h = frame.height() * f;
    // Tested before the frame is written; passing it also ensures that the shift below can bring
    // both sides inside.
    if (w > W || h > H)
        return false;
    double x = cx - w / 2.0;
    double y = cy - h / 2.0;
    // Shifted back inside the box.
    if (x < 0.0)
        x = 0.0;
    else if (x + w > W)
        x = W - w;
    if (y < 0.0)
        y = 0.0;
    else if (y + h > H)
        y = H - h;
    frame = QRectF(x, y, w, h);
    return true;
}

float NextQuarterTurn(float fAngle, bool bRight)
{
    if (bRight) {
        for (float a : {90.0f, 180.0f, 270.0f})
            if (a > fAngle)
                return a;
        return 0.0f;
    }
    // No entry of the list lies below 0, so the wrap to 270 needs its own case; 90 falls through
    // to 0.
    if (fAngle == 0.0f)
        return 270.0f;
    for (float a : {270.0f, 180.0f, 90.0f})
        if (a < fAngle)
            return a;
    return 0.0f;
}
