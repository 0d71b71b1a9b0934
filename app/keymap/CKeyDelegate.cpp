/*
 * Lends a shortcut cell a key-catching editor and carries the outcome back. createEditor copies
 * key, group, label and share class from the item into the CKeyEdit, and setEditorData then shows
 * the key's text. On commit, setModelData refiles the owner's entry in the group's table before it
 * writes the item.
 */
#include "CKeyDelegate.h"

#include "CKeyEdit.h"
#include "KeyMapShared.h"

CKeyDelegate::CKeyDelegate(QObject* parent) : QItemDelegate(parent) {}

QWidget* CKeyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The rows are editable as a whole, so the action column is kept out here.
    if (index.column() != 1)
        return nullptr;
    auto* pEditor = new CKeyEdit(index.data(Qt::UserRole + 1).toInt(), parent);
    pEditor->m_strActionName = index.data(Qt::UserRole + 2).toString();
    pEditor->m_iShareClass = index.data(Qt::UserRole + 3).toInt();
    pEditor->m_uiKeyCode = index.data(Qt::UserRole).toUInt();
    connect(pEditor, &QLineEdit::textChanged, pEditor, &QLineEdit::selectAll);
    return pEditor;
}

void CKeyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* pEdit = static_cast<QLineEdit*>(editor))
        pEdit->setText(index.data(Qt::DisplayRole).toString());
}

void CKeyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* pEdit = dynamic_cast<CKeyEdit*>(editor);
    if (!pEdit || !model)
        return;
    GroupShortcutTable* pTable = ShortcutTableOfGroup(index.data(Qt::UserRole + 1).toInt());
    if (!pTable)
        return;
    const SHORTCUT_OWNER_INFO owner{pEdit->m_iShareClass, pEdit->m_strActionName};
    // The item still holds the old key at this point; were its data written first, the old entry
    // could no longer be looked up.
    pTable->remove(index.data(Qt::UserRole).toUInt(), owner);
    pTable->add(pEdit->m_uiKeyCode, owner);
    model->setData(index, pEdit->text(), Qt::DisplayRole);
    model->setData(index, static_cast<uint>(pEdit->m_uiKeyCode), Qt::UserRole);
}

void CKeyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const
{
    if (editor)
        editor->setGeometry(option.rect);
}
