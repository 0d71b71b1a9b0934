#ifndef CKEY_DELEGATE_H
#define CKEY_DELEGATE_H

// The key-map tree's delegate: a shortcut cell (column 1) is edited in a
// CKeyEdit laid over it; the commit moves the action's entry in its key
// group's table to the new key and writes the key's text and value into the
// item. Item data of a shortcut cell: Qt::UserRole the key value,
// Qt::UserRole + 1 the key group, + 2 the action label, + 3 the share class.
// Tab, Backtab, Escape, Return and Enter keep the base delegate's handling.

#include <QItemDelegate>

class CKeyDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit CKeyDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

#endif
