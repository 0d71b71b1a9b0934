#ifndef TOOLBOX_UTILITIES_H
#define TOOLBOX_UTILITIES_H

// Small operations of the station's toolbox: whether a path is on a USB
// drive, whether a device reports at least a version, the file patterns of
// a file-dialog name filter, and the text form of a rectangle.

#include <QRectF>
#include <QString>
#include <QStringList>

// True when the path lies on a storage device attached through USB; false
// for an empty or missing path and on any failure.
bool IsUsbDrive(const QString& strPath);

// A device that answers text queries: it fills the zeroed buffer of
// iCapacity 16-bit characters with a zero-terminated text for (key, item).
class IVersionTextSource
{
public:
    virtual ~IVersionTextSource() = default;
    virtual void queryText(const QString& strKey, int iItem, char16_t* pBuffer, int iCapacity) = 0;
};

// True when the version text that the device reports for (key, item 7),
// "major.minor.more", is at least iMajor.iMinor. Text of fewer than three
// parts, or a null device, gives false; a part that is no number reads 0.
bool IsVersionAtLeast(IVersionTextSource* pDevice, const QString& strKey, int iMajor, int iMinor);

// The file patterns of one name filter: the blank-separated patterns inside
// the parentheses of "Description (patterns)", or of the whole filter when
// it has not that form.
QStringList ParseFileFilter(const QString& strFilter);

// The text form "x,y,width,height" of a rectangle, each number in the C
// locale's general notation with six significant digits (as printf's %g).
QString RectToString(QRectF rect);
// The rectangle of a text form: exactly four ","-separated parts, each read
// as a C-locale number (a part that is no finite number reads 0); any other
// text gives the all-zero rectangle.
QRectF StringToRect(const QString& strText);

#endif
