#ifndef TESSEL_CURSOR_FILE_H
#define TESSEL_CURSOR_FILE_H

// Cursor files: static cursors and icons (".cur", ".ico") and animated
// cursors (".ani", of which the first frame is shown). The hot spot of a
// cursor comes from its file; an icon's is its centre.

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <QString>

class QImage;

namespace tessel {

// The cursor of a cursor file, or the standard shape fallback when the
// file cannot be read or decoded.
QCursor LoadCursorFile(const QString& strPath, Qt::CursorShape fallback);

// The same from the file's bytes; false when they hold no picture.
bool DecodeCursorBytes(const QByteArray& data, QImage* pImage, QPoint* pHotSpot);

} // namespace tessel

#endif
