#ifndef TESSEL_DATE_IMPRINT_H
#define TESSEL_DATE_IMPRINT_H

// The capture-date imprint of photo pages and the white border around them.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class CKvListItem5;
class CKvMonScene5;

// The date of an EXIF date-time text ("YYYY:MM:DD HH:MM:SS") in the
// station's date format 1 .. 12; empty for 0, above 12, or a date that does
// not exist (digits that are no number count as 0).
QString DateImprintText(const QString& strExifDateTime, int iDateType);

// The EXIF capture date of a picture file through the image reader plug-in
// of strPlugInFolder; false when the reader cannot be made or the file has
// no EXIF data.
bool ReadCaptureDate(const QString& strPlugInFolder, const QString& strFile, QString* pstrDateTime);

// Draws the text so that it ends 17 pixels left of the area's right edge
// and 17 pixels above its bottom edge.
void DrawDateText(QImage* pImage, const QRectF& rcArea, const QString& strText, const QFont& font);

// The item's page gets a white border (user data 37 = 1) and its capture
// date (user data 38 = the date format, 0 none) in the lower right corner
// of the photo as it lies on the page. The image reader is made from
// strPlugInFolder (the program folder).
void ImprintBorderAndDate(CKvListItem5* pList, int iItemIndex, CKvMonScene5* pScene, QImage* pImage,
                          const QString& strPlugInFolder);

#endif
