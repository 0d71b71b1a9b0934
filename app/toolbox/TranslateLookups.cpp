#include "TranslateLookups.h"

#include "KVTool5.h"

#include <QDomDocument>

namespace {

const char kDocumentName[] = "Zelvio_Minilab";
const char kDefaultFont[] = "Arial";
constexpr int kDefaultFontSize = 12;

} // namespace

bool LoadTranslationDocument(unsigned char bLanguage, const QString& strProgramFolder, QDomDocument* pDoc)
{
    CKVTool5 tool;
    return tool.InitialTranslateDate(bLanguage, strProgramFolder + QStringLiteral("/Translate"),
                                     QString::fromLatin1(kDocumentName), pDoc);
}

QString LookupTranslation(QDomDocument* pDoc, const QString& strSection, const QString& strText)
{
    CKVTool5 tool;
    QString strOut = strText;
    QString strFont;
    int iSize = 0;
    tool.GetTranslateData(pDoc, strSection, strText, &strOut, &strFont, &iSize, QString::fromLatin1(kDefaultFont),
                          kDefaultFontSize);
    return strOut;
}

QString TranslateLabelValue(unsigned char bLanguage, const QString& strProgramFolder, const QString& strLabel,
                            const QString& strValue)
{
    QDomDocument doc;
    LoadTranslationDocument(bLanguage, strProgramFolder, &doc);
    return LookupTranslation(&doc, QStringLiteral("CMainCtrlDialog"), strLabel)
           + LookupTranslation(&doc, QStringLiteral("CPrintErrorDialog"), strValue);
}

void TranslateMessageTexts(unsigned char bLanguage, const QString& strProgramFolder, const QString& strContext,
                           QString& strTitle, QString& strText, QString& strButton1, QString& strButton2)
{
    QDomDocument doc;
    LoadTranslationDocument(bLanguage, strProgramFolder, &doc);
    strTitle = LookupTranslation(&doc, strContext, strTitle);
    const QStringList parts = strText.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    strText.clear();
    for (const QString& strPart : parts)
        strText += LookupTranslation(&doc, strContext, strPart) + QLatin1Char('\n');
    if (!strButton1.isEmpty())
        strButton1 = LookupTranslation(&doc, strContext, strButton1);
    if (!strButton2.isEmpty())
        strButton2 = LookupTranslation(&doc, strContext, strButton2);
}

bool TranslateDialog(QObject* pDialog, unsigned char bLanguage, const QString& strProgramFolder,
                     const QString& strClassName)
{
    if (!pDialog)
        return false;
    QDomDocument doc;
    LoadTranslationDocument(bLanguage, strProgramFolder, &doc);
    CKVTool5 tool;
    tool.TranslateAllItems(&doc, pDialog, strClassName, QString::fromLatin1(kDefaultFont), kDefaultFontSize, 1.0f);
    return true;
}
