#ifndef TESSEL_THUMB_NAMES_H
#define TESSEL_THUMB_NAMES_H

// The short file names that the pool's cells and the index print sheets
// show, shared by the item list and the pool plug-ins (header only: each
// library keeps its own copy). The suffixes come translated from the caller,
// in the caller's own translation context.

#include <QString>

namespace tessel::thumbs {

// The part after the last slash (the whole text when it has none).
inline QString NameAfterLastSlash(const QString& strPath)
{
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

// The name up to its first dot (the whole name when it has none).
inline QString BaseBeforeFirstDot(const QString& strName)
{
    const int iDot = strName.indexOf(QLatin1Char('.'));
    return iDot < 0 ? strName : strName.left(iDot);
}

// The name after its last dot (the whole name when it has none).
inline QString ExtensionAfterLastDot(const QString& strName)
{
    const int iDot = strName.lastIndexOf(QLatin1Char('.'));
    return iDot < 0 ? strName : strName.mid(iDot + 1);
}

// A text longer than iLimit characters becomes its first six followed by
// the suffix ("~1" for a base name, "..." for a whole name).
inline QString CutToSix(const QString& strText, int iLimit, const QString& strSuffix)
{
    return strText.size() > iLimit ? strText.left(6) + strSuffix : strText;
}

// The name an index print cell shows for a file: the file name up to its
// first dot, a base over eight characters cut to six and the suffix.
inline QString IndexCellName(const QString& strPath, const QString& strSuffix)
{
    return CutToSix(BaseBeforeFirstDot(NameAfterLastSlash(strPath)), 8, strSuffix);
}

} // namespace tessel::thumbs

#endif
