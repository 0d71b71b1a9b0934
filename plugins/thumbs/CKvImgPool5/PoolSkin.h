#ifndef POOL_SKIN_H
#define POOL_SKIN_H

// Reading the pool's skin file ("ImgPool5.ini", an XML file whose root is
// "kelv"; sections at any depth, one child element per key). Every call
// opens and parses the file anew, so the pool reads its skin only while it
// sets itself up and keeps the values it needs.

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

QString ReadSkinString(const QString& strDir, const QString& strFile, const QString& strSection,
                       const QString& strKey);
int ReadSkinInt(const QString& strDir, const QString& strFile, const QString& strSection, const QString& strKey);
QRect ReadSkinRect(const QString& strDir, const QString& strFile, const QString& strSection,
                   const QString& strKey);

namespace poolskin {

inline const QString& FileName()
{
    static const QString s(QStringLiteral("ImgPool5.ini"));
    return s;
}

// The four-number form of a text: four fields of four characters at
// positions 0, 5, 10 and 15, a minus sign at 4 or 9 negating the first or
// the second number; an empty text gives (0, 0, -1, -1).
QRect ParseFourNumbers(const QString& strText);

// A colour value: red, green and blue from the first three numbers; false
// (the colour unchanged) when the key is missing or a field is negative.
bool ReadColor(const QString& strDir, const QString& strSection, const QString& strKey, QColor* pColor);

// A picture named relative to the skin folder; null when the name is empty,
// the file does not exist or does not load.
QPixmap ReadPicture(const QString& strDir, const QString& strSection, const QString& strKey);

} // namespace poolskin

#endif
