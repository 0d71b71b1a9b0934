// Handle cursors: the cursor files callers may give, the cursor for a
// handle code turned with the object, and the view's debug log.

#include "CKvMonView5.h"

#include "CursorFile.h"
#include "TesselPlaces.h"

#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QImage>

#include <cmath>

int CKvMonView5::SetMoveCursor(QString strMove, QString strFDiag, QString strVer, QString strBDiag, QString strHor,
                               QString strRotate, QString strNormal)
{
    // The empty border name keeps the present border cursor, whereas the empty image name drops
    // the present rotate image.
    return SetMoveCursor(strMove, strFDiag, strVer, strBDiag, strHor, strRotate, strNormal, QString(), QString());
}

int CKvMonView5::SetMoveCursor(QString strMove, QString strFDiag, QString strVer, QString strBDiag, QString strHor,
                               QString strRotate, QString strNormal, QString strBorder, QString strRotateImage)
{
    // The old image goes in every case, so an empty name is the way to remove it.
    delete m_pRotateImage;
    m_pRotateImage = nullptr;
    if (!strRotateImage.isEmpty())
        m_pRotateImage = new QImage(strRotateImage); // a file that fails gives a null image, drawn as nothing

    // Ties a file name to the member it replaces and to the standard shape for that handle.
    struct Slot
    {
        const QString* pstrFile;
        QCursor** ppCursor;
        Qt::CursorShape shape;
    };
    const Slot kSlots[] = {
        {&strBorder, &m_pCursorBorder, Qt::SizeAllCursor},    {&strMove, &m_pCursorMove, Qt::SizeAllCursor},
        {&strFDiag, &m_pCursorSizeFDiag, Qt::SizeFDiagCursor}, {&strVer, &m_pCursorSizeVer, Qt::SizeVerCursor},
        {&strBDiag, &m_pCursorSizeBDiag, Qt::SizeBDiagCursor}, {&strHor, &m_pCursorSizeHor, Qt::SizeHorCursor},
        {&strRotate, &m_pCursorRotate, Qt::PointingHandCursor}, {&strNormal, &m_pCursorNormal, Qt::ArrowCursor},
    };
    // An empty name leaves that cursor as it is, so callers can replace single cursors.
    for (const Slot& slot : kSlots) {
        // Paths of 255 characters or more are not loaded.
        if (slot.pstrFile->isEmpty() || slot.pstrFile->size() > 254)
            continue;
        // The new cursor is built before the old one is deleted. A widget holds its own QCursor
        // value, so the one on show survives the delete and changes at the next SetCursor.
        QCursor* pCursor = new QCursor(tessel::LoadCursorFile(*slot.pstrFile, slot.shape));
        delete *slot.ppCursor;
        *slot.ppCursor = pCursor;
    }
    return 1;
}

// Turns the handle code with the object, then shows the caller's cursor for it or the standard
// shape. One code step is 45 degrees.
void CKvMonView5::SetCursor(unsigned int bCorner, float fAngle, QPointF ptCenter, QPointF ptCorner)
{
    unsigned int c = bCorner;
    // The body, the rotation grip and the border band look the same at any
    // angle; only the resize handles turn with the object.
    if (c >= 1 && c <= 8) {
        // Exact quarter turns need no corner point: 90 degrees is two codes on, so handle 1 shows
        // the cursor of 3, and at -90 handle 4 becomes 10 and wraps to 2.
        if (fAngle - 90.0f * std::trunc(fAngle / 90.0f) == 0.0f) {
            const int k = int(fAngle);
            if (k == 90 || k == -270)
                c += 2;
            else if (k == 180 || k == -180)
                c += 4;
            else if (k == 270 || k == -90)
                c += 6;
            if (fAngle != 0)
                while (c > 8)
                    c -= 8;
        } else {
            const double dx = ptCorner.x() - ptCenter.x();
            const double dy = ptCorner.y() - ptCenter.y();
            const float len = float(std::sqrt(dx * dx + dy * dy));
            // With corner and centre at the same point there is no direction, and dividing by the
            // length would fail; the code then stays unturned.
            if (len != 0) {
                const double deg = std::asin(dy / len) * 180.0 / 3.14159265359;
                // Bearing of the top-right corner, clockwise from straight up. The arcsine alone
                // cannot tell left from right, hence the two cases: a corner pointing right gives
                // 90, one pointing left 270.
                const double b = dx / len > 0 ? 90.0 + deg : 270.0 - deg;
                // Sectors of 45 degrees, the first from 22.5 to 67.5. An unturned square has
                // bearing 45 and shift 0; turned by 45 it has 90 and shift 1. Below 22.5 is the
                // last sector, 7.
                const int m = b >= 22.5 ? int((b - 22.5) / 45.0) : 7;
                c += unsigned(m);
                while (c > 8)
                    c -= 8;
            }
        }
    }
    // An unknown code leaves the present cursor in place.
    if (c > 11)
        return;

    QCursor* pFile = nullptr;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (c) {
    case 0:
        pFile = m_pCursorNormal;
        shape = Qt::ArrowCursor;
        break;
    // Opposite handles share a cursor, so eight codes need four.
    case 1:
    case 5:
        pFile = m_pCursorSizeFDiag;
        shape = Qt::SizeFDiagCursor;
        break;
    case 2:
    case 6:
        pFile = m_pCursorSizeVer;
        shape = Qt::SizeVerCursor;
        break;
    case 3:
    case 7:
        pFile = m_pCursorSizeBDiag;
        shape = Qt::SizeBDiagCursor;
        break;
    case 4:
    case 8:
        pFile = m_pCursorSizeHor;
        shape = Qt::SizeHorCursor;
        break;
    case 9:
        pFile = m_pCursorMove;
        shape = Qt::SizeAllCursor;
        break;
    case 10:
        pFile = m_pCursorRotate;
        shape = Qt::PointingHandCursor;
        break;
    case 11:
        pFile = m_pCursorBorder;
        shape = Qt::SizeAllCursor;
        break;
    default:
        break;
    }
    if (pFile)
        setCursor(*pFile);
    else
        setCursor(shape);
}

// Opens, appends and closes on each call, so no handle stays open between entries. Each failure is
// silent and the text is dropped.
void CKvMonView5::WriteDebug(QString strDebug)
{
    // The log holds what the operator did: written only with diagnostics on,
    // into the diagnostics folder.
    if (!tessel::DiagnosticsEnabled())
        return;
    const QString strFile = tessel::DiagnosticsFile(QStringLiteral("c:/OXM_Debug.txt"));
    if (strFile.isEmpty())
        return;
    QFile file(strFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The line break comes first, so an entry looks like 14:03:07.250:text on a new line and the
    // file ends without a break. The file is not opened in text mode, so the break is written as
    // it stands.
    const QString strEntry =
        QStringLiteral("\r\n") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(':') + strDebug;
    file.write(strEntry.toUtf8());
    file.close();
}
