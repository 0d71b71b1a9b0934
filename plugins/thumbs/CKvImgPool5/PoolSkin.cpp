/*
 * Looks up a key's text by walking the skin's XML as a stream, and turns that text into numbers,
 * colours or pictures. The typed readers all go through ReadSkinString, so a missing file, section
 * or key reaches them as an empty text, which each turns into its own fallback value.
 */
#include "PoolSkin.h"

#include <QFile>
#include <QXmlStreamReader>

QString ReadSkinString(const QString& strDir, const QString& strFile, const QString& strSection,
                       const QString& strKey)
{
    QFile file(strDir + QLatin1Char('/') + strFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QXmlStreamReader xml(&file);
    xml.readNext(); // the document start
    xml.readNext();
    // The root has to come right after the document start; a comment in front of it makes the read
    // return an empty text.
    if (!xml.isStartElement() || xml.name() != QLatin1String("kelv"))
        return QString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != strSection)
            continue;
        // Inside the section: its keys, up to the section's end.
        while (true) {
            xml.readNext();
            if (xml.atEnd())
                break;
            // readElementText has already consumed the end tags of the keys, so this one closes
            // the section. The outer loop then goes on and also searches later sections of the
            // same name.
            if (xml.isEndElement()) {
                xml.readNext();
                break;
            }
            if (xml.isStartElement()) {
                if (xml.name() == strKey)
                    return xml.readElementText();
                // Another key: its text moves past its end; after an empty
                // one the node that follows (a line break) is skipped too.
                if (xml.readElementText().isEmpty())
                    xml.readNext();
            }
        }
    }
    return QString();
}

int ReadSkinInt(const QString& strDir, const QString& strFile, const QString& strSection, const QString& strKey)
{
    // A missing or unreadable number gives 0, which callers cannot tell from a stored 0.
    return ReadSkinString(strDir, strFile, strSection, strKey).toInt();
}

QRect ReadSkinRect(const QString& strDir, const QString& strFile, const QString& strSection,
                   const QString& strKey)
{
    return poolskin::ParseFourNumbers(ReadSkinString(strDir, strFile, strSection, strKey));
}

namespace poolskin {

QRect ParseFourNumbers(const QString& strText)
{
    if (strText.isEmpty())
        return QRect(0, 0, -1, -1);
    // For example "0010-0020 0100 0050" gives (-10, 20, 100, 50). Fields past the end of a short
    // text are empty and count as 0.
    int v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = strText.mid(5 * k, 4).toInt();
    if (strText.size() > 4 && strText.at(4) == QLatin1Char('-'))
        v[0] = -v[0];
    if (strText.size() > 9 && strText.at(9) == QLatin1Char('-'))
        v[1] = -v[1];
    return QRect(v[0], v[1], v[2], v[3]);
}

bool ReadColor(const QString& strDir, const QString& strSection, const QString& strKey, QColor* pColor)
{
    const QRect r = ReadSkinRect(strDir, FileName(), strSection, strKey);
    // A missing key arrives as width -1 and fails here. Larger values are cut to 255, so "0255
    // 0128 0300" gives 255, 128, 255.
    if (r.x() < 0 || r.y() < 0 || r.width() < 0)
        return false;
    if (pColor)
        *pColor = QColor(qMin(r.x(), 255), qMin(r.y(), 255), qMin(r.width(), 255), 255);
    return true;
}

QPixmap ReadPicture(const QString& strDir, const QString& strSection, const QString& strKey)
{
    const QString strName = ReadSkinString(strDir, FileName(), strSection, strKey);
    // Without this check the path would name the skin folder itself, which exists.
    if (strName.isEmpty())
        return QPixmap();
    const QString strPath = strDir + QLatin1Char('/') + strName;
    if (!QFile::exists(strPath))
        return QPixmap();
    return QPixmap(strPath);
}

} // namespace poolskin
