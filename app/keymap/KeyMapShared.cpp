#include "KeyMapShared.h"

#include "KVTool5.h"
#include "SkinFiles.h"
#include "SkinnedMessageBox.h"
#include "TranslateLookups.h"

#include <QDomDocument>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

unsigned char KeyMapLanguage = 0;
QString KeyMapAppPath;

namespace {

GroupShortcutTable g_tables[4];

// The scope alive now, with what it was made for.
struct ActiveScope
{
    const KeyMapTranslationScope* pScope = nullptr;
    unsigned char bLanguage = 0;
    QString strFolder;
};
ActiveScope g_active;

QString TranslateIn(const char* pszSection, unsigned char bLanguage, const QString& strFolder, const QString& strText)
{
    const QString strSection = QString::fromLatin1(pszSection);
    if (g_active.pScope && g_active.bLanguage == bLanguage && g_active.strFolder == strFolder)
        return LookupTranslation(g_active.pScope->document(), strSection, strText);
    QDomDocument doc;
    LoadTranslationDocument(bLanguage, strFolder, &doc);
    return LookupTranslation(&doc, strSection, strText);
}

} // namespace

GroupShortcutTable* ShortcutTableOfGroup(int iKeyGroup)
{
    return iKeyGroup >= 1 && iKeyGroup <= 4 ? &g_tables[iKeyGroup - 1] : nullptr;
}

void ClearShortcutTables()
{
    for (GroupShortcutTable& table : g_tables)
        table.clear();
}

int KeyMapMessageBox(QWidget* parent, int icon, const QString& title, const QString& text,
                     const QString& plainText, bool withCancel)
{
    MINILAB_MESSAGE_BOX_INFO request;
    request.language = KeyMapLanguage;
    request.icon = icon;
    request.parent = parent;
    request.programFolder = KeyMapAppPath;
    request.context = QStringLiteral("CKeyMapDialog");
    request.title = title;
    request.text = text;
    request.plainText = plainText;
    request.button1 = QStringLiteral("Ok");
    if (withCancel)
        request.button2 = QStringLiteral("Cancel");
    return ShowSkinnedMessageBox(&request);
}

QString TranslateKeyMapText(unsigned char bLanguage, const QString& strFolder, const QString& strText)
{
    return TranslateIn("CKeyMapDialog", bLanguage, strFolder, strText);
}

QString TranslateFunctionText(unsigned char bLanguage, const QString& strFolder, const QString& strText)
{
    return TranslateIn("CKeyMapDialog_Function", bLanguage, strFolder, strText);
}

KeyMapTranslationScope::KeyMapTranslationScope(unsigned char bLanguage, const QString& strFolder)
    : m_pDoc(std::make_unique<QDomDocument>())
{
    m_bLoaded = LoadTranslationDocument(bLanguage, strFolder, m_pDoc.get());
    if (!g_active.pScope) {
        g_active.pScope = this;
        g_active.bLanguage = bLanguage;
        g_active.strFolder = strFolder;
    }
}

KeyMapTranslationScope::~KeyMapTranslationScope()
{
    if (g_active.pScope == this)
        g_active = ActiveScope();
}

void LoadKeyMapSkin(QWidget* pDialog, const QString& strClassName, unsigned char bLanguage,
                    const QString& strFolder, const KeyMapTranslationScope* pScope)
{
    if (!pDialog)
        return;
    pDialog->setStyleSheet(LoadDialogSkin(strClassName, bLanguage));
    if (!pScope) {
        TranslateDialog(pDialog, bLanguage, strFolder, strClassName);
        return;
    }
    CKVTool5 tool;
    tool.TranslateAllItems(pScope->document(), pDialog, strClassName, QStringLiteral("Arial"), 12, 1.0f);
}

void ShowFunctionCaption(QLabel* pLabel, const QString& strText)
{
    if (!pLabel)
        return;
    // The style sheet's font, not the one before it was applied.
    pLabel->ensurePolished();
    const int iWidth = pLabel->contentsRect().width() - 2 * pLabel->margin() - 2 * pLabel->indent();
    const QFontMetrics fm(pLabel->font());
    const bool bFits = iWidth <= 0 || fm.horizontalAdvance(strText) <= iWidth;
    pLabel->setText(bFits ? strText : fm.elidedText(strText, Qt::ElideRight, iWidth));
    pLabel->setToolTip(bFits ? QString() : strText);
}
