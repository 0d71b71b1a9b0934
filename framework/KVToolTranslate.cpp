// Interface translation from per-language profile files.

#include "KVTool5.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>

namespace {

#ifndef KV_TRANSLATE_REDUCED
// Highest language code that has a suffix; it must stay a valid index into kSuffixes, whose last
// index is 22.
const int kLastLanguage = 22;
#else
// The reduced build stops at code 19 (_ind), so it does not reach the table's last three suffixes.
const int kLastLanguage = 19;
#endif

// Indexed directly by language code, so the order is fixed: 1 gives _eng, 3 gives _fre. Entry 0
// only keeps the codes aligned, since GetMultiApendString starts at 1.
const char* const kSuffixes[] = {"",     "_eng", "_ger", "_fre", "_jap", "_spa", "_por", "_ita",
                                 "_dut", "_rus", "_pol", "_sch", "_tch", "_kor", "_ara", "_heb",
                                 "_per", "_tur", "_vie", "_ind", "_tha", "_swe", "_gre"};

// One lookup with the fixed presets, and the font its entry names.
struct Lookup
{
    CKVTool5* pTool;
    QDomDocument* pDoc;
    QString strSection;
    float fScale;
    // The font of the last successful Find. A miss leaves it alone, so it is meant to be read only
    // after Find returned true.
    QFont font;

    // The key is the text shown now, so a pass expects source texts: once Cancel has become
    // Abbruch, another pass looks for Abbruch.
    bool Find(const QString& strOrg, QString* pTranslated)
    {
        QString strFont;
        int iSize = 12;
        if (!pTool->GetTranslateData(pDoc, strSection, strOrg, pTranslated, &strFont, &iSize,
                                     QStringLiteral("Arial"), 12))
            return false;
        font.setFamily(strFont);
#ifndef KV_TRANSLATE_REDUCED
        // The cast drops the fraction: size 13 at scale 1.5 is 19.5 and becomes 19 pixels.
        font.setPixelSize(static_cast<int>(fScale * static_cast<float>(iSize)));
#else
        font.setPixelSize(iSize);
#endif
        return true;
    }
};

// Translates an item and then everything below it, each column on its own with its own font. Tree
// items are not QObjects, so TranslateAll cannot reach them through child lists and relies on this
// recursion.
void TranslateTree(Lookup& look, QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    const int iColumns = pItem->columnCount();
    for (int c = 0; c < iColumns; ++c) {
        QString strText;
        if (look.Find(pItem->text(c), &strText)) {
            pItem->setText(c, strText);
            pItem->setFont(c, look.font);
        }
    }
    for (int i = 0; i < pItem->childCount(); ++i)
        TranslateTree(look, pItem->child(i));
}

// Accepts null because a table returns no item for a cell or header that was never set.
void TranslateTableItem(Lookup& look, QTableWidgetItem* pItem)
{
    QString strText;
    if (pItem && look.Find(pItem->text(), &strText)) {
        pItem->setText(strText);
        pItem->setFont(look.font);
    }
}

// Translates one object without its children. The casts form a chain in which the first matching
// class decides which texts are looked up; each text without an entry keeps both its wording and
// its font.
void TranslateObject(Lookup& look, QObject* pObject)
{
    QWidget* pWidget = qobject_cast<QWidget*>(pObject);
    // Layouts, actions and other non-widgets carry no text handled here, but TranslateAll still
    // walks on into their children.
    if (!pWidget)
        return;
    QString strText;
#ifndef KV_TRANSLATE_REDUCED
    // Only the text changes here; GetTranslateData is asked directly so that
    // the shared font is left as it was.
    if (!pWidget->toolTip().isEmpty()
        && look.pTool->GetTranslateData(look.pDoc, look.strSection, pWidget->toolTip(), &strText, nullptr,
                                        nullptr, QStringLiteral("Arial"), 12))
        pWidget->setToolTip(strText);
#endif
    // Matches through the base class, so push buttons, check boxes, radio buttons and tool buttons
    // all end here.
    if (auto* p = qobject_cast<QAbstractButton*>(pWidget)) {
        if (look.Find(p->text(), &strText)) {
            p->setText(strText);
            p->setFont(look.font);
        }
    } else if (auto* p = qobject_cast<QLabel*>(pWidget)) {
        if (look.Find(p->text(), &strText)) {
            p->setText(strText);
            p->setFont(look.font);
        }
    } else if (auto* p = qobject_cast<QComboBox*>(pWidget)) {
        for (int i = 0; i < p->count(); ++i) {
            if (look.Find(p->itemText(i), &strText)) {
                p->setItemText(i, strText);
                // The font belongs to the whole box, so only the first item's entry sets it; if
                // item 0 has no entry, the box keeps its font even when later items are
                // translated.
                if (i == 0)
                    p->setFont(look.font);
            }
        }
    } else if (auto* p = qobject_cast<QGroupBox*>(pWidget)) {
        if (look.Find(p->title(), &strText)) {
            p->setTitle(strText);
            // Qt hands a widget's font down to its child widgets, so contents without a font of
            // their own can take on the title's.
            p->setFont(look.font);
        }
    } else if (auto* p = qobject_cast<QTextEdit*>(pWidget)) {
        if (look.Find(p->toPlainText(), &strText)) {
            // The lookup uses the plain text, so earlier formatting is lost on a hit; setText then
            // detects whether the translation is rich text.
            p->setText(strText);
            p->setFont(look.font);
        }
    } else if (auto* p = qobject_cast<QLineEdit*>(pWidget)) {
        if (look.Find(p->text(), &strText)) {
            p->setText(strText);
            p->setFont(look.font);
        }
    } else if (auto* p = qobject_cast<QTreeWidget*>(pWidget)) {
        // The header item is not among the top-level items, so its columns need a pass of their
        // own.
        QTreeWidgetItem* pHeader = p->headerItem();
        for (int c = 0; pHeader && c < pHeader->columnCount(); ++c) {
            if (look.Find(pHeader->text(c), &strText)) {
                pHeader->setText(c, strText);
                pHeader->setFont(c, look.font);
            }
        }
        for (int i = 0; i < p->topLevelItemCount(); ++i)
            TranslateTree(look, p->topLevelItem(i));
    } else if (auto* p = qobject_cast<QListWidget*>(pWidget)) {
        for (int i = 0; i < p->count(); ++i) {
            QListWidgetItem* pItem = p->item(i);
            if (pItem && look.Find(pItem->text(), &strText)) {
                pItem->setText(strText);
                pItem->setFont(look.font);
            }
        }
    } else if (auto* p = qobject_cast<QTabWidget*>(pWidget)) {
        for (int i = 0; i < p->count(); ++i) {
            if (look.Find(p->tabText(i), &strText)) {
                p->setTabText(i, strText);
                // One font serves all the tabs and each hit replaces it, so the last tab with an
                // entry decides.
                p->setFont(look.font);
            }
        }
    } else if (auto* p = qobject_cast<QTableWidget*>(pWidget)) {
        for (int c = 0; c < p->columnCount(); ++c)
            TranslateTableItem(look, p->horizontalHeaderItem(c));
        for (int r = 0; r < p->rowCount(); ++r)
            TranslateTableItem(look, p->verticalHeaderItem(r));
        for (int c = 0; c < p->columnCount(); ++c)
            for (int r = 0; r < p->rowCount(); ++r)
                TranslateTableItem(look, p->item(r, c));
    } else if (auto* p = qobject_cast<QToolBox*>(pWidget)) {
        for (int i = 0; i < p->count(); ++i) {
            if (look.Find(p->itemText(i), &strText)) {
                p->setItemText(i, strText);
                if (i == 0)
                    p->setFont(look.font);
            }
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(pWidget)) {
        // QPlainTextEdit does not derive from QTextEdit and so needs its own branch; here the
        // translation is inserted literally, never read as rich text.
        if (look.Find(p->toPlainText(), &strText)) {
            p->setPlainText(strText);
            p->setFont(look.font);
        }
    } else if (auto* p = qobject_cast<QTabBar*>(pWidget)) {
        for (int i = 0; i < p->count(); ++i) {
            if (look.Find(p->tabText(i), &strText)) {
                p->setTabText(i, strText);
                if (i == 0)
                    p->setFont(look.font);
            }
        }
    } else {
        // Any other widget, such as a dialog or main window, has only its window title translated.
        if (look.Find(pWidget->windowTitle(), &strText)) {
            pWidget->setWindowTitle(strText);
            pWidget->setFont(look.font);
        }
    }
}

// Each object before its children, depth first, over a copy of each child
// list; every object gets a font of its own, as TranslateItem would.
void TranslateAll(CKVTool5* pTool, QDomDocument* pDoc, QObject* pObject, const QString& strSection, float fScale)
{
    // Built anew at each level of the recursion, so a font found for a parent is not carried into
    // its children's lookups.
    Lookup look{pTool, pDoc, strSection, fScale, QFont()};
    TranslateObject(look, pObject);
    const QObjectList children = pObject->children();
    for (QObject* pChild : children)
        TranslateAll(pTool, pDoc, pChild, strSection, fScale);
}

} // namespace

// Code 2 gives _ger. Code 0 and codes outside the known range give an empty string, which makes
// InitialTranslateDate open the file without a suffix.
QString CKVTool5::GetMultiApendString(unsigned char bLanguage)
{
    if (bLanguage >= 1 && bLanguage <= kLastLanguage)
        return QString::fromLatin1(kSuffixes[bLanguage]);
#ifndef KV_TRANSLATE_REDUCED
    if (bLanguage == 99)
        return QStringLiteral("_us1");
#endif
    return QString();
}

// Loads the profile that the other methods search: folder "lang", name "Main" and code 2 open
// lang/Main_ger.xml. Returns false for a null document, a file that cannot be opened or malformed
// XML; there is no fallback to another language.
bool CKVTool5::InitialTranslateDate(unsigned char bLanguage, QString strWorkingFolder, QString strXmlName,
                                    QDomDocument* pDoc)
{
    if (!pDoc)
        return false;
    QFile f(strWorkingFolder + QLatin1Char('/') + strXmlName + GetMultiApendString(bLanguage)
            + QStringLiteral(".xml"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const bool bOk = pDoc->setContent(&f);
    f.close();
    return bOk;
}

// Finds the Key in the named Section whose text equals strOrgData. The outputs are filled with the
// original text and the defaults before the search, so after a miss they are still usable; only a
// null pDoc or pstrTranslate leaves them untouched. The font outputs may be null.
bool CKVTool5::GetTranslateData(QDomDocument* pDoc, QString strSection, QString strOrgData, QString* pstrTranslate,
                                QString* pstrFont, int* piFontSize, QString strDefaultFont, int iDefualtFontSize)
{
    if (!pDoc || !pstrTranslate)
        return false;
    *pstrTranslate = strOrgData;
    if (pstrFont)
        *pstrFont = strDefaultFont;
    if (piFontSize)
        *piFontSize = iDefualtFontSize;
    const QDomElement root = pDoc->documentElement();
    // An empty document has a null root with an empty tag name, so it is turned away here too.
    if (root.tagName() != QLatin1String("Kelv"))
        return false;
    QDomElement section;
    for (QDomElement s = root.firstChildElement(QStringLiteral("Section")); !s.isNull();
         s = s.nextSiblingElement(QStringLiteral("Section"))) {
        // The first section of that name is the only one searched; keys in a later duplicate are
        // not seen.
        if (s.attribute(QStringLiteral("Name")) == strSection) {
            section = s;
            break;
        }
    }
    if (section.isNull())
        return false;
    for (QDomElement k = section.firstChildElement(QStringLiteral("Key")); !k.isNull();
         k = k.nextSiblingElement(QStringLiteral("Key"))) {
        for (QDomNode c = k.firstChild(); !c.isNull(); c = c.nextSibling()) {
            // The match is exact, including case and spaces, and the first matching key wins.
            if (!c.isText() || c.nodeValue() != strOrgData)
                continue;
            *pstrTranslate = k.attribute(QStringLiteral("data"));
            if (pstrFont)
                *pstrFont = k.attribute(QStringLiteral("font"));
            // On a hit the attributes replace the defaults outright; a missing or non-numeric
            // fontsize gives 0.
            if (piFontSize)
                *piFontSize = k.attribute(QStringLiteral("fontsize")).toInt();
            return true;
        }
    }
    return false;
}

#ifndef KV_TRANSLATE_REDUCED

// Translates this object alone, leaving its children as they are. The unnamed font and size are
// not consulted: Lookup's presets apply.
void CKVTool5::TranslateItem(QDomDocument* pDoc, QObject* pObject, QString strSection, QString, int, float fScale)
{
    if (!pDoc || !pObject)
        return;
    Lookup look{this, pDoc, strSection, fScale, QFont()};
    TranslateObject(look, pObject);
}

// True means that the walk over the object and its descendants ran, not that any text had an
// entry.
bool CKVTool5::TranslateAllItems(QDomDocument* pDoc, QObject* pBaseOjbect, QString strSection, QString, int,
                                 float fScale)
{
    if (!pDoc || !pBaseOjbect)
        return false;
    TranslateAll(this, pDoc, pBaseOjbect, strSection, fScale);
    return true;
}

bool CKVTool5::TranslateAllItems(QDomDocument* pDoc, QObject* pBaseOjbect, QString strSection,
                                 QString strDefaultFont, int iDefaultFontSize)
{
    // Scale 1.0 keeps the pixel sizes as the profile states them.
    return TranslateAllItems(pDoc, pBaseOjbect, strSection, strDefaultFont, iDefaultFontSize, 1.0f);
}

// Covers one item and its subtree but not the tree's header; a null item is ignored by
// TranslateTree.
void CKVTool5::TranslateTreeWidgetItem(QTreeWidgetItem* pTreeWidgetItem, QString strSection,
                                       QDomDocument* plTranslateDoc, float fScale)
{
    if (!plTranslateDoc)
        return;
    Lookup look{this, plTranslateDoc, strSection, fScale, QFont()};
    TranslateTree(look, pTreeWidgetItem);
}

#else

void CKVTool5::TranslateItem(QDomDocument* pDoc, QObject* pObject, QString strSection, QString, int)
{
    if (!pDoc || !pObject)
        return;
    // The scale only fills the field: in this build Find takes the profile's size unscaled.
    Lookup look{this, pDoc, strSection, 1.0f, QFont()};
    TranslateObject(look, pObject);
}

bool CKVTool5::TranslateAllItems(QDomDocument* pDoc, QObject* pBaseOjbect, QString strSection, QString, int)
{
    if (!pDoc || !pBaseOjbect)
        return false;
    TranslateAll(this, pDoc, pBaseOjbect, strSection, 1.0f);
    return true;
}

void CKVTool5::TranslateTreeWidgetItem(QTreeWidgetItem* pTreeWidgetItem, QString strSection,
                                       QDomDocument* plTranslateDoc)
{
    if (!plTranslateDoc)
        return;
    Lookup look{this, plTranslateDoc, strSection, 1.0f, QFont()};
    TranslateTree(look, pTreeWidgetItem);
}

#endif
