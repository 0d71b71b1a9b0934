/*
 * Turns a key press into a shortcut candidate, and key values into readable text. event keeps the
 * window's shortcuts from taking a press, then keyPressEvent sifts it against the editor's present
 * key and the group tables; only a press that passes every step changes the text and m_uiKeyCode.
 * The tables are shared with the dialogs and the delegate: an editor of group 1 updates its table
 * at once, the other groups wait for the delegate's commit. KeyToText finds its own key names only
 * after InitKeyNames has run.
 */
#include "CKeyEdit.h"

#include "KeyMapShared.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>

QHash<int, QString> CKeyEdit::m_KeyNames;

namespace {

// The bits follow Qt's layout of a combined key, modifiers above the key itself: Ctrl+Shift+A is
// 0x06000041.
constexpr uint32_t kCtrl = 0x04000000u;
constexpr uint32_t kAlt = 0x08000000u;
constexpr uint32_t kShift = 0x02000000u;
constexpr uint32_t kKeyMask = 0x01FFFFFFu;
constexpr uint32_t kReturn = 0x01000004u;
// Enter on the keypad carries the keypad bit 0x20000000 on top of Qt::Key_Enter, 0x01000005.
constexpr uint32_t kKeypadEnter = 0x21000005u;
constexpr uint32_t kFirstSpecialKey = 0x01000000u;

// The holder of the key in the table who keeps the key from the editor,
// or null: the one added last, passing over the editor's own entry.
bool FindConflict(const GroupShortcutTable& table, uint32_t uiKey, const SHORTCUT_OWNER_INFO& self,
                  SHORTCUT_OWNER_INFO* pHolder)
{
    const QList<SHORTCUT_OWNER_INFO> holders = table.find(uiKey);
    for (const SHORTCUT_OWNER_INFO& holder : holders) {
        if (holder == self)
            continue;
        // Class 0 shares with nobody. The first holder other than the editor itself decides: an
        // equal class ends the search without a look at the rest.
        if (self.iShareClass != 0 && self.iShareClass == holder.iShareClass)
            return false;
        *pHolder = holder;
        return true;
    }
    return false;
}

} // namespace

CKeyEdit::CKeyEdit(int iKeyGroup, QWidget* parent) : QLineEdit(parent), m_iKeyGroup(iKeyGroup) {}

CKeyEdit::~CKeyEdit() = default;

void CKeyEdit::InitKeyNames()
{
    if (!m_KeyNames.isEmpty())
        return;
    // Space needs its entry here, because its code 0x20 would otherwise show as a mere blank.
    static const struct
    {
        int iKey;
        const char* pszName;
    } kNames[] = {{Qt::Key_Left, "left"},      {Qt::Key_Right, "right"},
                  {Qt::Key_Up, "up"},          {Qt::Key_Down, "down"},
                  {Qt::Key_PageUp, "page up"}, {Qt::Key_PageDown, "page down"},
                  {Qt::Key_Tab, "tab"},        {Qt::Key_Escape, "esc"},
                  {Qt::Key_Home, "home"},      {Qt::Key_End, "end"},
                  {Qt::Key_Backspace, "back space"}, {Qt::Key_Space, "space"},
                  {Qt::Key_Insert, "insert"},  {Qt::Key_Delete, "delete"}};
    for (const auto& name : kNames)
        m_KeyNames.insert(name.iKey, QString::fromLatin1(name.pszName));
    // Qt numbers the function keys consecutively, so n = 12 gives Qt::Key_F12.
    for (int n = 1; n <= 35; ++n)
        m_KeyNames.insert(Qt::Key_F1 + n - 1, QStringLiteral("F%1").arg(n));
}

QString CKeyEdit::KeyToText(int iKey)
{
    const uint32_t uiKey = static_cast<uint32_t>(iKey);
    QString strText;
    if (uiKey & kCtrl)
        strText += QStringLiteral("Ctrl + ");
    if (uiKey & kAlt)
        strText += QStringLiteral("Alt + ");
    if (uiKey & kShift)
        strText += QStringLiteral("Shift + ");
    // Only the key is left after the mask: 0x04000041 has added "Ctrl + " above and leaves 0x41,
    // which has no name and ends as the character "A".
    const int iCleared = static_cast<int>(uiKey & kKeyMask);
    const auto it = m_KeyNames.constFind(iCleared);
    if (it != m_KeyNames.constEnd())
        return strText + it.value();
    if (static_cast<uint32_t>(iCleared) >= kFirstSpecialKey) {
        // A special key without a name of ours: the toolkit's own name
        // ("CapsLock", "Meta", "Return"), never the character of its code.
        QString strName = QKeySequence(iCleared).toString(QKeySequence::PortableText);
        if (strName.isEmpty())
            strName = QStringLiteral("0x") + QString::number(iCleared, 16);
        return strText + strName;
    }
    return strText + QChar(static_cast<char16_t>(iCleared & 0xFFFF));
}

bool CKeyEdit::event(QEvent* e)
{
    // Every press belongs to the editor: a window's shortcut must not take
    // it first.
    if (e->type() == QEvent::ShortcutOverride) {
        // Qt then delivers the press as an ordinary key event, which reaches keyPressEvent.
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void CKeyEdit::refuse(const QString& strText, const QString& strPlainText)
{
    KeyMapMessageBox(this, QMessageBox::Information, QStringLiteral("Warning"), strText, strPlainText, false);
}

void CKeyEdit::keyPressEvent(QKeyEvent* e)
{
    // Handled on every path, even when ignored or refused below, so that Return does not travel on
    // to a parent dialog and press its default button.
    e->accept();
    // 1
    const uint32_t uiCode = static_cast<uint32_t>(e->keyCombination().toCombined());
    // 2
    if (uiCode == kReturn || uiCode == kKeypadEnter)
        return;
    // 3
    if ((uiCode >= 0x30 && uiCode <= 0x39) || uiCode == 0x2E) {
        // Only the bare key is refused: Ctrl+5 is 0x04000035, outside the range, and goes on.
        refuse(QStringLiteral("Can't only press number key or ."), QString());
        return;
    }
    // 4
    if (uiCode == m_uiKeyCode)
        return;
    // 5
    GroupShortcutTable* pTable = ShortcutTableOfGroup(m_iKeyGroup);
    if (!pTable)
        return;
    // 6, 7
    const SHORTCUT_OWNER_INFO self{m_iShareClass, m_strActionName};
    SHORTCUT_OWNER_INFO holder;
    bool bConflict = FindConflict(*pTable, uiCode, self, &holder);
    // Groups 1 and 3 must not hold the same key. In the other group's table neither the share
    // class nor the own entry excuses anything: whoever is found there blocks the key.
    if (!bConflict && (m_iKeyGroup == 1 || m_iKeyGroup == 3)) {
        const QList<SHORTCUT_OWNER_INFO> others = ShortcutTableOfGroup(m_iKeyGroup == 1 ? 3 : 1)->find(uiCode);
        if (!others.isEmpty()) {
            holder = others.first();
            bConflict = true;
        }
    }
    // 8
    if (bConflict) {
        // Both texts go into one arg call, so a "%2" inside an action name is not taken for the
        // second placeholder.
        const QString strText =
            QStringLiteral("\"%1\" %2")
                .arg(TranslateKeyMapText(KeyMapLanguage, KeyMapAppPath, holder.strActionName),
                     TranslateKeyMapText(KeyMapLanguage, KeyMapAppPath, QStringLiteral("Shortcut already exist!")));
        refuse(QString(), strText);
        return;
    }
    // 9
    const int iKey = e->key();
    // A modifier going down on the way to a combination is no shortcut yet: for Ctrl+A the press
    // of Ctrl ends here, the press of A continues.
    if (iKey == Qt::Key_Shift || iKey == Qt::Key_Control || iKey == Qt::Key_Alt)
        return;
    // 10
    setText(KeyToText(static_cast<int>(uiCode)));
    selectAll();
    // The old key is kept for the table update below, which must take away the entry filed under
    // it.
    const uint32_t uiPrevious = m_uiKeyCode;
    m_uiKeyCode = uiCode;
    // 11
    if (m_iKeyGroup == 1) {
        // No delegate commits a group 1 editor in the function property dialog, so the entry moves
        // now; that dialog puts the whole table back unless it ends by Ok.
        pTable->remove(uiPrevious);
        pTable->add(uiCode, self);
    }
}
