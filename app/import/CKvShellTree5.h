#ifndef CKV_SHELL_TREE5_H
#define CKV_SHELL_TREE5_H

// The folder tree at the side of the station's file dialogs: one root item
// for the desktop, below it Computer (the mounted volumes), Home, Network and
// the desktop's folders, and below those their sub-folders. Folders only;
// hidden ones only while the operator asks the file dialog for hidden files.
// A folder is read the first time it is expanded, only Computer is read again
// when what is mounted changes, and the folders read are read again when the
// hidden ones are asked for or put away. The tree follows the
// file dialog through SelectPath. GUI thread only.
//
// Item data: column 0 the display name (the desktop icon on the root only);
// column 1 the parsing name (a folder path or a virtual folder's token; on
// the root the home folder + "/Desktop"), with true under Qt::UserRole only
// on the root.

#include <QFileIconProvider>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class CKvFileDialog;

namespace tessel {
class IShellNamespace;
}

// What an item stands for.
struct tagSHELL_ITEM_DATA
{
    QString strDisplayName;
    QString strParsingName; // empty on the root
    bool boHidden = false;  // a hidden folder
};

class CKvTreeWidgetItem : public QTreeWidgetItem
{
public:
    CKvTreeWidgetItem();
    explicit CKvTreeWidgetItem(QTreeWidget* pParent);
    explicit CKvTreeWidgetItem(QTreeWidgetItem* pParent);
    ~CKvTreeWidgetItem() override;

    tagSHELL_ITEM_DATA* m_pItemData = nullptr; // owned
};

class CKvShellTree5 : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CKvShellTree5(QWidget* parent);
    ~CKvShellTree5() override;

    // Creates and expands the desktop root.
    void InitRoot();
    // One child item under the parent for every sub-folder of the folder.
    void PopulateFolder(const QString& strParsingName, QTreeWidgetItem* pParentItem);
    // Expands the tree down to a folder (native separators) and selects it.
    void SelectPath(const QString& strPath);
    // Whether the item's folder may be copied from; kept in m_boFileFolder.
    bool CheckFileFolder(QTreeWidgetItem* pItem);
    // The child whose parsing name is the given one, or null.
    QTreeWidgetItem* FindChildItem(QTreeWidgetItem* pParentItem, const QString& strParsingName);
    // Whether hidden folders are listed (false at first); the folders read
    // so far gain or lose theirs at once.
    void SetShowHidden(bool boShow);
    bool ShowsHidden() const { return m_boShowHidden; }

    QFileIconProvider m_IconProvider;
    bool m_boFileFolder;
    CKvFileDialog* m_pFileDialog; // not owned, not read by the tree

public slots:
    void OnItemExpanded(QTreeWidgetItem* pItem);

private:
    void RereadComputer();
    void ApplyHidden(QTreeWidgetItem* pItem);
    static tagSHELL_ITEM_DATA* Record(QTreeWidgetItem* pItem);

    tessel::IShellNamespace* m_pNamespace;
    bool m_boShowHidden = false;
};

#endif
