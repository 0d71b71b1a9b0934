// The face detector: the largest frontal face of a photo and its eyes, found
// with the cascade classifiers of the system's OpenCV data.

#include "CKVFaceDetect5.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char kDefaultCascadeFolder[] = "/usr/share/opencv4/haarcascades";
const char kFaceCascade[] = "haarcascade_frontalface_alt2.xml";
const char kEyeCascade[] = "haarcascade_eye.xml";

// Proportions of a head against the frontal-face box of the cascade, which
// runs from about the middle of the forehead to just below the mouth.
const double kHairAbove = 0.30; // top of the hair above the box, in box heights
const double kChinBelow = 0.02; // chin below the box
const double kEyeLine = 0.38;   // estimated eye line inside the box
const double kEyeLeft = 0.30;   // estimated eye columns inside the box
const double kEyeRight = 0.70;

// Rectangles that do not overlap give an empty result of 0 by 0, so callers test the size before
// using it.
cv::Rect Intersect(const cv::Rect& a, const cv::Rect& b)
{
    return a & b;
}

} // namespace

// The zeroed record reads as "no coordinates" until a detection has filled it.
CKVFaceDetect5::CKVFaceDetect5(void* hDll) : CKvDllBase5(hDll), m_iHasFace(0), m_boEyesFound(false)
{
    std::memset(&m_FaceCoord, 0, sizeof(m_FaceCoord));
}

CKVFaceDetect5::~CKVFaceDetect5() {}

// The folder is kept even when the answer is false; DetectFace then fails when it cannot load the
// face cascade from it.
bool CKVFaceDetect5::setWorkingFolder(QString strFolder)
{
    m_strCascadeFolder = strFolder;
    return strFolder.isEmpty() || QFileInfo(strFolder).isDir();
}

bool CKVFaceDetect5::DetectFace(QPixmap* pPhoto, tagKV_Rect* pDefaultFace, int iFlags, int iMinFacePermille,
                                int iWorkSide, float fMinNeighbours)
{
    // The old result goes before the first early return, so a failed call never leaves the face of
    // an earlier photo behind.
    std::memset(&m_FaceCoord, 0, sizeof(m_FaceCoord));
    m_iHasFace = 0;
    m_boEyesFound = false;
    if (!pPhoto || pPhoto->isNull())
        return false;

    const QString strFolder = m_strCascadeFolder.isEmpty() ? QString::fromLatin1(kDefaultCascadeFolder)
                                                           : m_strCascadeFolder;
    // Both cascades are loaded anew in this call, so a changed folder takes effect at the next
    // detection.
    cv::CascadeClassifier face;
    if (!face.load(QDir(strFolder).filePath(QString::fromLatin1(kFaceCascade)).toStdString()))
        return false;
    cv::CascadeClassifier eye;
    // A missing eye cascade is no failure: the eyes are then estimated, as with bit 0 of iFlags.
    const bool boEyes = !(iFlags & 1) &&
                        eye.load(QDir(strFolder).filePath(QString::fromLatin1(kEyeCascade)).toStdString());

    QImage grey = pPhoto->toImage().convertToFormat(QImage::Format_Grayscale8);
    const int iShorter = std::min(grey.width(), grey.height());
    double dScale = 1.0; // work pixels per photo pixel
    // With iWorkSide 300 a photo of 3000 x 4000 gets the scale 600 / 3000 = 0.2 and is examined at
    // 600 x 800; one whose shorter side is 600 or less keeps its size.
    if (iWorkSide > 0 && iShorter > 2 * iWorkSide) {
        dScale = double(2 * iWorkSide) / double(iShorter);
        grey = grey.scaled(std::max(1, int(grey.width() * dScale + 0.5)), std::max(1, int(grey.height() * dScale + 0.5)),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The matrix borrows the pixels of grey, which must outlive it and stay unchanged. QImage pads
    // its rows, hence the explicit row length.
    cv::Mat mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                size_t(grey.bytesPerLine()));
    cv::Mat equalised;
    cv::equalizeHist(mat, equalised);

    cv::Rect area(0, 0, equalised.cols, equalised.rows);
    if (pDefaultFace && pDefaultFace->fWidth > 0 && pDefaultFace->fHeight > 0) {
        // A quarter of the size is taken off the near edge and 1.5 times the size is searched. At
        // scale 0.5 a face at 400 with width 200 gives a start of 175 and a width of 150.
        const double l = (pDefaultFace->fLeft - pDefaultFace->fWidth / 4) * dScale;
        const double t = (pDefaultFace->fTop - pDefaultFace->fHeight / 4) * dScale;
        cv::Rect wanted(int(l), int(t), int(pDefaultFace->fWidth * 1.5 * dScale),
                        int(pDefaultFace->fHeight * 1.5 * dScale));
        cv::Rect clipped = Intersect(wanted, area);
        // A clipped area under 24 pixels on a side is ignored and the whole photo is searched.
        if (clipped.width >= 24 && clipped.height >= 24)
            area = clipped;
    }
    const int iWorkShorter = std::min(equalised.cols, equalised.rows);
    // The limit comes from the whole work image, not from the search area: 600 pixels at 100 per
    // mille give 60.
    const int iMinFace = std::max(24, iWorkShorter * std::max(0, iMinFacePermille) / 1000);
    const int iNeighbours = std::max(1, int(std::lround(fMinNeighbours)));

    std::vector<cv::Rect> faces;
    face.detectMultiScale(equalised(area), faces, 1.1, iNeighbours, cv::CASCADE_SCALE_IMAGE,
                          cv::Size(iMinFace, iMinFace));
    // No face still counts as a detection that ran; callers have to ask HasFace.
    if (faces.empty())
        return true;
    cv::Rect best = *std::max_element(faces.begin(), faces.end(),
                                      [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
    // The finds are relative to the search area and must be moved into the whole work image before
    // anything else uses them.
    best.x += area.x;
    best.y += area.y;

    // Eyes: the cascade's two best finds in the upper part of the face, one
    // in each half; otherwise their usual places.
    double ex1 = best.x + kEyeLeft * best.width, ex2 = best.x + kEyeRight * best.width;
    // A box of 200 x 200 at (100, 100) puts the estimated eyes at (160, 176) and (240, 176).
    double ey1 = best.y + kEyeLine * best.height, ey2 = ey1;
    if (boEyes) {
        cv::Rect upper(best.x, best.y, best.width, int(best.height * 0.6));
        // A region reaching outside the matrix makes OpenCV throw, so the part is clipped first.
        upper = Intersect(upper, cv::Rect(0, 0, equalised.cols, equalised.rows));
        std::vector<cv::Rect> eyes;
        eye.detectMultiScale(equalised(upper), eyes, 1.1, 3, cv::CASCADE_SCALE_IMAGE,
                             cv::Size(std::max(8, best.width / 10), std::max(8, best.width / 10)));
        // Both point into the vector eyes, which must not change while they are in use.
        const cv::Rect* pLeft = nullptr;
        const cv::Rect* pRight = nullptr;
        for (const cv::Rect& e : eyes) {
            const double cx = e.x + e.width / 2.0;
            // Left means left in the picture. Of several finds in one half the largest wins.
            if (cx < upper.width / 2.0) {
                if (!pLeft || e.area() > pLeft->area())
                    pLeft = &e;
            } else if (!pRight || e.area() > pRight->area()) {
                pRight = &e;
            }
        }
        // A single find is dropped and both estimates stay, so the pair is either wholly detected
        // or wholly estimated.
        if (pLeft && pRight) {
            ex1 = upper.x + pLeft->x + pLeft->width / 2.0;
            ey1 = upper.y + pLeft->y + pLeft->height / 2.0;
            ex2 = upper.x + pRight->x + pRight->width / 2.0;
            ey2 = upper.y + pRight->y + pRight->height / 2.0;
            m_boEyesFound = true;
        }
    }

    const double k = 1.0 / dScale; // back to photo pixels
    const double dPhotoH = pPhoto->height();
    const double dLeft = best.x * k, dRight = (best.x + best.width) * k;
    const double dBoxTop = best.y * k, dBoxH = best.height * k;
    // The top stays at 1 or more because 0 means "no coordinates". A box at 200 with height 400
    // gives a top of 80 and a chin at 608.
    const double dTop = std::max(1.0, dBoxTop - kHairAbove * dBoxH);
    const double dDown = std::min(dPhotoH, dBoxTop + (1.0 + kChinBelow) * dBoxH);
    const double dCentreX = (dLeft + dRight) / 2.0;

    tagKV_FaceCoord& f = m_FaceCoord;
    f.Face.fLeft = float(dLeft);
    f.Face.fTop = float(dTop);
    f.Face.fRight = float(dRight);
    f.Face.fDown = float(dDown);
    f.Face.fWidth = float(dRight - dLeft);
    f.Face.fHeight = float(dDown - dTop);
    f.LeftEye = {float(ex1 * k), float(ey1 * k)};
    f.RightEye = {float(ex2 * k), float(ey2 * k)};
    const double dEyeY = (f.LeftEye.y + f.RightEye.y) / 2.0;
    // Forehead and crown both take the top of the cascade's box, while Face.fTop lies higher, at
    // the estimated top of the hair.
    f.ForeHead = {float(dCentreX), float(dBoxTop)};
    f.Crown = {float(dCentreX), float(dBoxTop)};
    f.Jaw = {float(dCentreX), float(dDown)};
    f.MiddleFace = {float((f.LeftEye.x + f.RightEye.x) / 2.0), float((dEyeY + dDown) / 2.0)};
    // The area uses the height of the cascade's box without the added hair, so it is not fWidth
    // times fHeight.
    f.lFaceArea = int32_t((dRight - dLeft) * dBoxH);
    m_iHasFace = 1;
    return true;
}

// The coordinates are pixels of the photo given to DetectFace, so the pixmap must have that
// photo's size.
bool CKVFaceDetect5::DrawFace(QPixmap* pPhoto)
{
    if (!pPhoto || pPhoto->isNull() || !m_iHasFace)
        return false;
    const tagKV_FaceCoord& f = m_FaceCoord;
    QPainter painter(pPhoto);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen grows with the face: a width of 1200 gives 20 pixels, and small faces keep at least
    // 2.
    const qreal w = std::max<qreal>(2.0, f.Face.fWidth / 60.0);
    painter.setPen(QPen(Qt::green, w));
    painter.drawRect(QRectF(f.Face.fLeft, f.Face.fTop, f.Face.fWidth, f.Face.fHeight));
    painter.setPen(QPen(Qt::cyan, w, Qt::DashLine));
    painter.drawLine(QPointF(f.Face.fLeft, f.Crown.y), QPointF(f.Face.fRight, f.Crown.y));
    painter.drawLine(QPointF(f.Face.fLeft, f.Jaw.y), QPointF(f.Face.fRight, f.Jaw.y));
    // Red circles are detected eyes, yellow ones estimates.
    painter.setPen(QPen(m_boEyesFound ? Qt::red : Qt::yellow, w));
    const qreal r = std::max<qreal>(3.0, f.Face.fWidth / 20.0);
    painter.drawEllipse(QPointF(f.LeftEye.x, f.LeftEye.y), r, r);
    painter.drawEllipse(QPointF(f.RightEye.x, f.RightEye.y), r, r);
    painter.drawPoint(QPointF(f.MiddleFace.x, f.MiddleFace.y));
    return true;
}

int32_t CKVFaceDetect5::HasFace()
{
    return m_iHasFace;
}
