/*
 * Builds the key-map dialog, keeps the edits in its own widgets and hands them to the caller's
 * record on Ok. The constructor loads the actions and their keys, refills the shared shortcut
 * tables and creates one tree row per action, whose item data the delegate and its CKeyEdit work
 * on. Rows carry no action index: ok and reset count them from the top, so tree order has to stay
 * action order. The skin is applied after the widgets exist, and the key texts and button names
 * are written again after it.
 */
#include "CKeyMapDialog.h"

#include "CKeyDelegate.h"
#include "CKeyEdit.h"
#include "KVTool5.h"
#include "KeyBindings.h"

#include <QComboBox>
#include <QDomDocument>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// A group of the tree with the inclusive range of actions it shows; iKeyGroup picks the shortcut
// table in which those actions' keys must not collide.
struct KEY_GROUP_SPAN
{
    const char* pszName;
    int iKeyGroup;
    int iFirst; // first action
    int iLast;  // last action
};

// The ranges have to follow each other from 0 without gap or overlap, or the row counts in ok and
// reset would hit the wrong action. With 51 bindings the groups hold 1, 20 and 30 rows.
const KEY_GROUP_SPAN kGroups[] = {{QT_TRANSLATE_NOOP("CKeyMapDialog", "Main Dialog"), 2, 0, 0},
                                  {QT_TRANSLATE_NOOP("CKeyMapDialog", "Photo preview Mode"), 3, 1, 20},
                                  {QT_TRANSLATE_NOOP("CKeyMapDialog", "Photo Editing Mode"), 4, 21, KEY_BINDING_COUNT - 1}};

// Every action item of the tree in tree order, which is action order.
QList<QTreeWidgetItem*> ActionItems(QTreeWidget* pTree)
{
    QList<QTreeWidgetItem*> lst;
    for (int g = 0; g < pTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* pGroup = pTree->topLevelItem(g);
        for (int c = 0; c < pGroup->childCount(); ++c)
            lst << pGroup->child(c);
    }
    return lst;
}

} // namespace

CKeyMapDialog::CKeyMapDialog(KEYMAP_SETTING_INFO* pKeyMapInfo, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pKeyMapInfo(pKeyMapInfo)
{
    // Stands in for a missing record, so that the rest of the class can use m_pKeyMapInfo
    // unchecked. Being static it outlives the dialog, and it is emptied each time so that no keys
    // of an earlier dialog show up.
    static KEYMAP_SETTING_INFO s_empty;
    if (!m_pKeyMapInfo) {
        s_empty = KEYMAP_SETTING_INFO();
        m_pKeyMapInfo = &s_empty;
    }
    KEYMAP_SETTING_INFO& info = *m_pKeyMapInfo;
    // 2
    KeyMapLanguage = info.bLanguage;
    // The language and folder are shared values: CKeyEdit reads them when it words its warning
    // about a key already taken.
    KeyMapAppPath = info.strAppFolder;
    // One read of the translation document serves the whole construction.
    const KeyMapTranslationScope scope(info.bLanguage, info.strAppFolder);
    // 3
    setFixedSize(560, 650);
    // 4
    {
        CKVTool5 tool;
        QString strTitle;
        QString strFont;
        int iSize = 0;
        if (!tool.GetTranslateData(scope.document(), QStringLiteral("CKeyMapDialog"), QStringLiteral("DialogTitle"),
                                   &strTitle, &strFont, &iSize, QStringLiteral("Arial"), 12))
            strTitle = QStringLiteral("Key mapping");
        setWindowTitle(strTitle);
    }
    // 5
    m_pOkButton = new QPushButton(QStringLiteral("Ok"), this);
    m_pOkButton->setObjectName(QStringLiteral("OkButton"));
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_pDefaultButton = new QPushButton(QStringLiteral("Default"), this);
    m_pDefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    // 6
    CKeyEdit::InitKeyNames();
    // 7
    m_pKeyTreeWidget = new QTreeWidget(this);
    m_pKeyTreeWidget->setObjectName(QStringLiteral("KeyTreeWidget"));
    m_pKeyTreeWidget->setColumnCount(2);
    m_pKeyTreeWidget->setColumnWidth(0, 200);
    m_pKeyTreeWidget->setHeaderLabels({QStringLiteral("Action"), QStringLiteral("ShortCut")});
    // 8
    for (int i = 0; i < KEY_BINDING_COUNT; ++i)
        m_lstKeyAction << KEYMAP_ACTION_INFO{DefaultKeyBinding(i), QString::fromLatin1(KeyBindingName(i)),
                                             KeyBindingShareClass(i)};
    // 9
    for (int i = 0; i < m_lstKeyAction.size() && i < MINILAB_KEYMAP_SIZE; ++i) {
        // A stored 0 counts as no key, and the action falls back to its default before the rows
        // and tables are filled from the record.
        if (info.lKeyMap[i] == 0)
            info.lKeyMap[i] = m_lstKeyAction.at(i).uiDefaultKey;
    }
    // 10
    ClearShortcutTables();
    // 11
    for (const KEY_GROUP_SPAN& span : kGroups) {
        auto* pGroup = new QTreeWidgetItem(m_pKeyTreeWidget);
        pGroup->setText(0, tr(span.pszName));
        // Kept on the group's item so that reset can find the table that belongs to its rows.
        pGroup->setData(0, Qt::UserRole, span.iKeyGroup);
        GroupShortcutTable* pTable = ShortcutTableOfGroup(span.iKeyGroup);
        for (int i = span.iFirst; i <= span.iLast && i < m_lstKeyAction.size(); ++i) {
            const KEYMAP_ACTION_INFO& action = m_lstKeyAction.at(i);
            const uint32_t uiKey = info.lKeyMap[i];
            auto* pItem = new QTreeWidgetItem(pGroup);
            // The flag covers both columns; CKeyDelegate gives an editor to column 1 only.
            pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
            pItem->setText(0, action.strLabel);
            pItem->setText(1, CKeyEdit::KeyToText(static_cast<int>(uiKey)));
            // The value in the item data is what counts: the delegate and ok read the key from
            // here, while column 1's text is only its display.
            pItem->setData(1, Qt::UserRole, static_cast<uint>(uiKey));
            pItem->setData(1, Qt::UserRole + 1, span.iKeyGroup);
            pItem->setData(1, Qt::UserRole + 2, action.strLabel);
            pItem->setData(1, Qt::UserRole + 3, action.iShareClass);
            // Label and share class together identify the owner. The delegate builds the same pair
            // from the item data to find this entry again, so the two must not drift apart.
            pTable->add(uiKey, SHORTCUT_OWNER_INFO{action.iShareClass, action.strLabel});
        }
    }
    // 12
    m_pKeyTreeWidget->header()->setStyleSheet(
        QStringLiteral("border: none;border-image: url(Skins/CKeyMapDialog/Common/headerViewBG.png) 5;border-width: 0;"));
    // 13
    m_pKeyTreeWidget->expandAll();
    // 14
    m_pKeyDelegate = new CKeyDelegate(this);
    // A view does not take ownership of its delegate; the dialog is its parent and deletes it.
    m_pKeyTreeWidget->setItemDelegate(m_pKeyDelegate);
    // 15
    connect(m_pOkButton, &QPushButton::clicked, this, &CKeyMapDialog::ok);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CKeyMapDialog::cancel);
    connect(m_pDefaultButton, &QPushButton::clicked, this, &CKeyMapDialog::reset);
    // 16: the function buttons, then the style sheet and the captions in the
    // operator's language.
    buildFunctionButtons();
    // The function rows' widgets must exist by now, since their pointers are used unchecked.
    placeWidgets();
    LoadKeyMapSkin(this, QStringLiteral("CKeyMapDialog"), info.bLanguage, info.strAppFolder, &scope);
    // The closing translation covers captions only: what is data (the key
    // texts, the rows' action texts by which they recognise their actions,
    // the buttons' names) is shown again as it is.
    for (QTreeWidgetItem* pItem : ActionItems(m_pKeyTreeWidget))
        pItem->setText(1, CKeyEdit::KeyToText(static_cast<int>(pItem->data(1, Qt::UserRole).toUInt())));
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        refreshFunctionComboBox(m_FunctionRow[i].pComboBox, i);
        ShowFunctionCaption(m_FunctionRow[i].pLabel, m_FunctionButton[i].strText);
    }
}

CKeyMapDialog::~CKeyMapDialog()
{
    // Deleting a child takes it off the dialog's list of children, so QDialog does not delete it a
    // second time. The delegate is left to the dialog and thus outlives the tree that uses it.
    delete m_pOkButton;
    delete m_pCancelButton;
    delete m_pDefaultButton;
    delete m_pKeyTreeWidget;
    for (FUNCTION_BUTTON_ROW& row : m_FunctionRow) {
        delete row.pLabel;
        delete row.pComboBox;
        delete row.pSetButton;
        // Leaves no pointers to deleted widgets in the row.
        row = FUNCTION_BUTTON_ROW();
    }
}

void CKeyMapDialog::placeWidgets()
{
    // The tree over the full width; the nine rows below it in two columns
    // (1 to 5 left, 6 to 9 right), each the label over the column's width
    // (a name of twenty characters and the longest step fit), under it the
    // combo box and "Set"; the three buttons along the bottom.
    m_pKeyTreeWidget->setGeometry(10, 10, 540, 300);
    // Row 6 (the seventh) starts the right column's second line: x = 285, y = 318 + 1 * 55 = 373,
    // its combo box at 395. The lowest row, i = 4, ends at 538 + 22 + 28 = 588, just above the
    // buttons at 600.
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        const int x = i < 5 ? 10 : 285;
        const int y = 318 + (i < 5 ? i : i - 5) * 55;
        m_FunctionRow[i].pLabel->setGeometry(x, y, 265, 20);
        m_FunctionRow[i].pComboBox->setGeometry(x, y + 22, 209, 28);
        // The combo box, a gap of 6 and this button (209 + 6 + 50) fill the label's width of 265.
        m_FunctionRow[i].pSetButton->setGeometry(x + 215, y + 22, 50, 28);
    }
    m_pDefaultButton->setGeometry(10, 600, 100, 36);
    m_pOkButton->setGeometry(340, 600, 100, 36);
    m_pCancelButton->setGeometry(450, 600, 100, 36);
}

void CKeyMapDialog::ok()
{
    // The record first, then the end of the dialog.
    int k = 0;
    // The n-th row is action n, so the running count is also the index in the record. Group items
    // are not among the rows and do not count.
    for (QTreeWidgetItem* pItem : ActionItems(m_pKeyTreeWidget)) {
        if (k >= MINILAB_KEYMAP_SIZE)
            break;
        m_pKeyMapInfo->lKeyMap[k++] = pItem->data(1, Qt::UserRole).toUInt();
    }
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i)
        m_pKeyMapInfo->functionButton[i] = m_FunctionButton[i];
    done(1);
}

// The edited keys and buttons live in the tree's items and in m_FunctionButton, and are dropped
// with the dialog.
void CKeyMapDialog::cancel() { done(0); }

void CKeyMapDialog::reset()
{
    // Emptied before refilling, or the replaced keys would still count as taken. Group 1 holds the
    // function buttons' quick keys, which have no default here, and is left alone.
    for (int g = 2; g <= 4; ++g)
        ShortcutTableOfGroup(g)->clear();
    int k = 0;
    for (int g = 0; g < m_pKeyTreeWidget->topLevelItemCount(); ++g) {
        QTreeWidgetItem* pGroup = m_pKeyTreeWidget->topLevelItem(g);
        GroupShortcutTable* pTable = ShortcutTableOfGroup(pGroup->data(0, Qt::UserRole).toInt());
        // k runs on across the groups while c starts anew: the first row of the third group is c =
        // 0, k = 21.
        for (int c = 0; c < pGroup->childCount() && k < m_lstKeyAction.size(); ++c, ++k) {
            const KEYMAP_ACTION_INFO& action = m_lstKeyAction.at(k);
            QTreeWidgetItem* pItem = pGroup->child(c);
            // Value and text are set together, since ok reads the one and the operator sees the
            // other. The caller's record gets the defaults only with Ok.
            pItem->setData(1, Qt::UserRole, static_cast<uint>(action.uiDefaultKey));
            pItem->setText(1, CKeyEdit::KeyToText(static_cast<int>(action.uiDefaultKey)));
            if (pTable)
                pTable->add(action.uiDefaultKey, SHORTCUT_OWNER_INFO{action.iShareClass, action.strLabel});
        }
    }
}
