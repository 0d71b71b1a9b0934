/*
 * Assembles a dialog's style sheet from a common file and a language file, both read through
 * ReadSkinText.
 */
#include "SkinFiles.h"

#include "KVTool5.h"

#include <QFile>

bool ReadSkinText(const QString& strFile, QString* pstrText)
{
    if (pstrText)
        pstrText->clear();
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    // Bytes after the first NUL are dropped, so "ab", NUL, "cd" gives "ab".
    const int iZero = bytes.indexOf('\0');
    if (iZero >= 0)
        bytes.truncate(iZero);
    if (pstrText)
        *pstrText = QString::fromLatin1(bytes);
    return true;
}

QString SkinLanguageCode(unsigned char bLanguage)
{
    if (bLanguage >= 2 && bLanguage <= 17) {
        CKVTool5 tool;
        // The first character of the returned string is cut off to leave the code.
        return tool.GetMultiApendString(bLanguage).mid(1);
    }
    return QStringLiteral("eng");
}

QString LoadDialogSkin(const QString& strClassName, unsigned char bLanguage)
{
    const QString strFolder = QStringLiteral("Skins/") + strClassName + QLatin1Char('/');
    QString strSheet;
    // The result can be ignored because a failed read leaves the text empty.
    ReadSkinText(strFolder + QStringLiteral("common.qss"), &strSheet);
    strSheet += QLatin1Char('\n');
    QString strLanguage;
    ReadSkinText(strFolder + QStringLiteral("skin_") + SkinLanguageCode(bLanguage) + QStringLiteral(".qss"),
                 &strLanguage);
    // The language sheet comes last, so its rules win over equally specific common ones.
    return strSheet + strLanguage;
}
