#ifndef WORK_CELL_GEOMETRY_H
#define WORK_CELL_GEOMETRY_H

// The arithmetic of the work dialog's cells, apart from any painting: the
// print-size class table, the 6xN radio's text and the size checked by a
// work's print-size code, the fit of a picture into a cell's picture area
// and the shortened file name of the cell caption.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

// One print-size class of a cell: the preview key, the crop frame colour and
// the print size in pixels (empty for the 6xN class, whose size follows the
// picture and the work's code).
struct WorkSizeClassInfo
{
    const char* pszKey;
    QColor colour;
    QSize printSize;
};

// Class 0 to 6 (4x6 .. 6xN); any other value (no radio checked) gives the
// "none checked" row: key "s4x6", the 4x6 colour, printed as class 6.
const WorkSizeClassInfo& WorkSizeClass(int iClass);

// Codes 15 to 22: one large cell per page.
inline bool IsPanoramaWorkCode(int iCode) { return iCode >= 15 && iCode <= 22; }
// The size class whose radio a work of this code starts with checked, -1
// for none.
int FirstSizeClassOfCode(int iCode);
// The text of the 6xN radio for a work of this code.
QString SixByNRadioText(int iCode);

// The picture pw x ph fitted into the area aw x ah, centred on the axis with
// room to spare (integer arithmetic). An empty picture or area gives an
// empty rectangle.
QRect FitIntoArea(int aw, int ah, int pw, int ph);

// The file name of a path (after its last "/"), cut to its first 18
// characters and "..." when longer.
QString CellCaptionName(const QString& strPath);

// Where a page button goes: x kept inside 0 .. W - width.
int ClampIntoWidth(int x, int iWidth, int W);

#endif
