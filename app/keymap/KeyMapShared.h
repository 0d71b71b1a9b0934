#ifndef KEY_MAP_SHARED_H
#define KEY_MAP_SHARED_H

// What the key-map windows share: the record between the console and the
// key-map dialog, the shortcut tables of the four key groups, the language
// and program folder of the last key-map dialog, their message box and their
// two text lookups. Key values are the toolkit's modifier bits (mask
// 0xFE000000) ORed with the key (mask 0x01FFFFFF); 0 is no key.
// Key groups: 1 the function buttons' quick keys, 2 "Main Dialog", 3 "Photo
// preview Mode", 4 "Photo Editing Mode". Everything here belongs to the GUI
// thread; nothing is locked.

#include "MinilabSetting.h"

#include <QMultiHash>

class QLabel;
#include <QString>

#include <cstdint>
#include <memory>

class QDomDocument;
class QWidget;

// The console's key settings as the key-map dialog edits them.
struct KEYMAP_SETTING_INFO
{
    unsigned char bLanguage = 1;
    uint32_t lKeyMap[MINILAB_KEYMAP_SIZE] = {};
    QString strAppFolder;
    MINILAB_FUNCTION_BUTTON_INFO functionButton[MINILAB_FUNCTION_BUTTONS];
    int iQuickAdjustUnit = 0;
};

// One shortcut action of the key-map tree.
struct KEYMAP_ACTION_INFO
{
    uint32_t uiDefaultKey = 0;
    QString strLabel; // English; also its translation key
    int iShareClass = 0;
};

// Who holds a key in a group's table.
struct SHORTCUT_OWNER_INFO
{
    int iShareClass = 0;
    QString strActionName;
    bool operator==(const SHORTCUT_OWNER_INFO& other) const
    {
        return iShareClass == other.iShareClass && strActionName == other.strActionName;
    }
    bool operator!=(const SHORTCUT_OWNER_INFO& other) const { return !(*this == other); }
};

// The holders of the keys of one key group. A key may have several; the
// one added last comes first.
class GroupShortcutTable
{
public:
    // The holders of a key, the one added last first.
    QList<SHORTCUT_OWNER_INFO> find(uint32_t uiKey) const { return m_hash.values(uiKey); }
    bool contains(uint32_t uiKey) const { return m_hash.contains(uiKey); }
    // Adds a holder in front of those the key has.
    void add(uint32_t uiKey, const SHORTCUT_OWNER_INFO& owner) { m_hash.insert(uiKey, owner); }
    // Removes every holder of the key.
    void remove(uint32_t uiKey) { m_hash.remove(uiKey); }
    // Removes the holders of the key equal to owner.
    void remove(uint32_t uiKey, const SHORTCUT_OWNER_INFO& owner) { m_hash.remove(uiKey, owner); }
    void clear() { m_hash.clear(); }
    int size() const { return static_cast<int>(m_hash.size()); }
    const QMultiHash<uint32_t, SHORTCUT_OWNER_INFO>& entries() const { return m_hash; }

private:
    QMultiHash<uint32_t, SHORTCUT_OWNER_INFO> m_hash;
};

// The table of a key group 1 to 4; null for any other group.
GroupShortcutTable* ShortcutTableOfGroup(int iKeyGroup);
// Empties the tables of all four groups.
void ClearShortcutTables();

// The language and program folder of the last key-map dialog built; 0 and
// empty before the first.
extern unsigned char KeyMapLanguage;
extern QString KeyMapAppPath;

// The key-map windows' message box: the skinned box with the section
// "CKeyMapDialog", "Ok" and, with withCancel, "Cancel" at the default size,
// placed by the toolkit. 1 for "Ok", 0 for "Cancel", -1 otherwise.
int KeyMapMessageBox(QWidget* parent, int icon, const QString& title, const QString& text,
                     const QString& plainText, bool withCancel);

// A text of the section "CKeyMapDialog" (TranslateKeyMapText) or
// "CKeyMapDialog_Function" (TranslateFunctionText) of the translation
// document "Zelvio_Minilab" under folder + "/Translate"; the text itself
// when the document, the section or the entry is missing. Each call reads
// the document, unless a KeyMapTranslationScope of the same language and
// folder is alive.
QString TranslateKeyMapText(unsigned char bLanguage, const QString& strFolder, const QString& strText);
QString TranslateFunctionText(unsigned char bLanguage, const QString& strFolder, const QString& strText);

// While alive, the text lookups above (of its language and folder) and
// document() share one parsed translation document: a window's construction
// reads the file once. Scopes do not nest.
class KeyMapTranslationScope
{
public:
    KeyMapTranslationScope(unsigned char bLanguage, const QString& strFolder);
    ~KeyMapTranslationScope();
    KeyMapTranslationScope(const KeyMapTranslationScope&) = delete;
    KeyMapTranslationScope& operator=(const KeyMapTranslationScope&) = delete;
    QDomDocument* document() const { return m_pDoc.get(); }
    // Whether the document was read.
    bool loaded() const { return m_bLoaded; }

private:
    std::unique_ptr<QDomDocument> m_pDoc;
    bool m_bLoaded = false;
};

// The closing step of the key-map windows' construction: the style sheet
// "Skins/<class>/common.qss" and the language sheet, then the translation
// of the window's texts in the section named after the class (through the
// scope's document when one is given).
// A function button's caption on its row label: whole when it fits the
// label, otherwise cut with "..." and given whole as the tool tip.
void ShowFunctionCaption(QLabel* pLabel, const QString& strText);

void LoadKeyMapSkin(QWidget* pDialog, const QString& strClassName, unsigned char bLanguage,
                    const QString& strFolder, const KeyMapTranslationScope* pScope);

#endif
