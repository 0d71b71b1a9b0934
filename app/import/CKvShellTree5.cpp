/*
 * Shows the folders that the shell namespace lists as a tree that is filled step by step.
 * Expanding an item calls OnItemExpanded, which passes the parsing name in the item's record to
 * PopulateFolder. SelectPath walks the same road by code, reading each level before it looks for
 * the next. Later changes do not rebuild the tree: ApplyHidden and RereadComputer compare a fresh
 * listing with the existing items by parsing name and add or remove only the difference. An item
 * without a record is passed over by these steps.
 */
#include "CKvShellTree5.h"

#include "ShellNamespace.h"

#include <QDir>
#include <QHeaderView>
#include <QSet>

// ---- Items ---------------------------------------------------------------------

CKvTreeWidgetItem::CKvTreeWidgetItem(QTreeWidget* pParent) : QTreeWidgetItem(pParent, 0) {}

CKvTreeWidgetItem::CKvTreeWidgetItem(QTreeWidgetItem* pParent) : QTreeWidgetItem(pParent, 0) {}

CKvTreeWidgetItem::~CKvTreeWidgetItem()
{
    // The record goes with its item, so deleting an item taken from the tree also frees the
    // records of everything below it.
    delete m_pItemData;
    m_pItemData = nullptr;
}

CKvTreeWidgetItem::CKvTreeWidgetItem() : QTreeWidgetItem(0) {}

namespace {

// Returns an item with no parent; the caller must put it into the tree, which then owns it.
CKvTreeWidgetItem* NewFolderItem(const tessel::ShellNode& node)
{
    auto* pItem = new CKvTreeWidgetItem();
    pItem->setText(0, node.displayName);
    pItem->setText(1, node.parsingName);
    pItem->setData(1, Qt::UserRole, false);
    // The hidden mark is kept in the record so that ApplyHidden can later remove the folder
    // without listing its parent again.
    pItem->m_pItemData = new tagSHELL_ITEM_DATA{node.displayName, node.parsingName, node.hidden};
    // Without sub-folders the item shows no expand mark while childless.
    if (node.hasSubfolders)
        pItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return pItem;
}

} // namespace

// ---- The tree ------------------------------------------------------------------

CKvShellTree5::CKvShellTree5(QWidget* parent)
    : QTreeWidget(parent), m_boFileFolder(false), m_pFileDialog(nullptr),
      m_pNamespace(tessel::CurrentShellNamespace())
{
    connect(this, &QTreeWidget::itemExpanded, this, &CKvShellTree5::OnItemExpanded);
    header()->setVisible(false);
    setAutoScroll(true);
    connect(m_pNamespace, &tessel::IShellNamespace::volumesChanged, this, &CKvShellTree5::RereadComputer);
}

CKvShellTree5::~CKvShellTree5() { clear(); }

tagSHELL_ITEM_DATA* CKvShellTree5::Record(QTreeWidgetItem* pItem)
{
    // The cast gives null for a null item as well as for one of another class, so callers may pass
    // either.
    auto* pShellItem = dynamic_cast<CKvTreeWidgetItem*>(pItem);
    return pShellItem ? pShellItem->m_pItemData : nullptr;
}

void CKvShellTree5::InitRoot()
{
    const QString name = m_pNamespace->rootDisplayName();
    // Without a desktop the tree stays empty, and SelectPath then returns at once for want of a
    // root.
    if (name.isEmpty() || m_pNamespace->rootPath().isEmpty())
        return;
    auto* pRoot = new CKvTreeWidgetItem(this);
    pRoot->setText(0, name);
    pRoot->setText(1, QDir::homePath() + QLatin1Char('/') + name);
    pRoot->setData(1, Qt::UserRole, true);
    pRoot->setIcon(0, m_IconProvider.icon(QFileIconProvider::Desktop));
    // The empty parsing name is what children() gets for the desktop; CheckFileFolder puts the
    // root path in its place.
    pRoot->m_pItemData = new tagSHELL_ITEM_DATA{name, QString()};
    expandItem(pRoot);
    // Reads the folders whether or not the expansion sent its signal. If it did, the child count
    // stops this second call from adding them twice.
    OnItemExpanded(pRoot);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
}

void CKvShellTree5::OnItemExpanded(QTreeWidgetItem* pItem)
{
    // A folder is read once, at its first expansion; one that listed nothing
    // is tried again at the next.
    if (!pItem || pItem->childCount() > 0)
        return;
    const tagSHELL_ITEM_DATA* pData = Record(pItem);
    if (!pData)
        return;
    PopulateFolder(pData->strParsingName, pItem);
}

void CKvShellTree5::PopulateFolder(const QString& strParsingName, QTreeWidgetItem* pParentItem)
{
    if (!pParentItem)
        return;
    for (const tessel::ShellNode& node : m_pNamespace->children(strParsingName))
        if (m_boShowHidden || !node.hidden)
            pParentItem->addChild(NewFolderItem(node));
}

void CKvShellTree5::SetShowHidden(bool boShow)
{
    // An unchanged setting must not cost a new listing of every folder read so far.
    if (boShow == m_boShowHidden)
        return;
    m_boShowHidden = boShow;
    for (int i = 0; i < topLevelItemCount(); ++i)
        ApplyHidden(topLevelItem(i));
}

void CKvShellTree5::ApplyHidden(QTreeWidgetItem* pItem)
{
    // Only folders already read change; the others read the new way when
    // they are first expanded.
    const tagSHELL_ITEM_DATA* pData = Record(pItem);
    if (!pItem || !pData || pItem->childCount() == 0)
        return;
    if (!m_boShowHidden) {
        // Runs from the end because takeChild moves the later children down by one. A hidden
        // folder goes with its whole sub-tree and comes back unread.
        for (int i = pItem->childCount() - 1; i >= 0; --i) {
            const tagSHELL_ITEM_DATA* pChild = Record(pItem->child(i));
            if (pChild && pChild->boHidden)
                delete pItem->takeChild(i);
        }
    } else {
        // The hidden folders go in at their places in the listing.
        const QList<tessel::ShellNode> nodes = m_pNamespace->children(pData->strParsingName);
        // iAt is the place just after the last listed folder that was found or inserted. With A
        // and C in the tree and A, .b, C, .d listed, A sets it to 1, .b goes in at 1, C is found
        // at 2, and .d goes in at 3.
        int iAt = 0;
        for (const tessel::ShellNode& node : nodes) {
            if (QTreeWidgetItem* pExisting = FindChildItem(pItem, node.parsingName)) {
                iAt = pItem->indexOfChild(pExisting) + 1;
                continue;
            }
            // A folder that is not hidden and has no item appeared after the first reading; it is
            // left out, as this step only brings in hidden ones.
            if (!node.hidden)
                continue;
            pItem->insertChild(qMin(iAt, pItem->childCount()), NewFolderItem(node));
            ++iAt;
        }
    }
    // Goes on into the sub-folders; items just inserted have no children and return at once.
    for (int i = 0; i < pItem->childCount(); ++i)
        ApplyHidden(pItem->child(i));
}

QTreeWidgetItem* CKvShellTree5::FindChildItem(QTreeWidgetItem* pParentItem, const QString& strParsingName)
{
    if (!pParentItem)
        return nullptr;
    // Compares the whole parsing name, case included, and looks only at direct children.
    for (int i = 0; i < pParentItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = pParentItem->child(i);
        const tagSHELL_ITEM_DATA* pData = Record(pChild);
        if (pData && pData->strParsingName == strParsingName)
            return pChild;
    }
    return nullptr;
}

void CKvShellTree5::SelectPath(const QString& strPath)
{
    QTreeWidgetItem* pRoot = topLevelItem(0);
    if (!pRoot || !Record(pRoot))
        return;
    const QString desktop = m_pNamespace->rootPath();
    if (desktop.isEmpty())
        return;
    // The desktop is the root item itself, so there is no chain of children to walk.
    if (strPath.compare(QDir::toNativeSeparators(desktop)) == 0) {
        pRoot->setSelected(true);
        return;
    }
    const QStringList chain = m_pNamespace->parse(strPath);
    if (chain.isEmpty())
        return;
    // Cleared before the walk, so that a step not found in the tree leaves nothing selected and
    // nothing marked as copyable.
    m_boFileFolder = false;
    clearSelection();
    QTreeWidgetItem* pCurrent = pRoot;
    // The chain holds one parsing name for each level below the root, outermost first.
    for (const QString& name : chain) {
        QTreeWidgetItem* pChild = FindChildItem(pCurrent, name);
        if (!pChild)
            return;
        // The children must be there before the next name is looked up, so each level is expanded
        // and read on the way down.
        expandItem(pChild);
        OnItemExpanded(pChild);
        pCurrent = pChild;
    }
    pCurrent->setSelected(true);
    CheckFileFolder(pCurrent);
}

bool CKvShellTree5::CheckFileFolder(QTreeWidgetItem* pItem)
{
    const tagSHELL_ITEM_DATA* pData = Record(pItem);
    if (!pData) {
        m_boFileFolder = false;
        return false;
    }
    const QString text = pItem->text(1);
    // Computer, Network and the library are tokens, not folders, so the namespace is not asked
    // about copying.
    if (text == QLatin1String(tessel::kShellComputerToken) || text == QLatin1String(tessel::kShellNetworkToken) ||
        text == QLatin1String(tessel::kShellLibraryToken)) {
        m_boFileFolder = false;
        return false;
    }
    const QString folder = pData->strParsingName.isEmpty() ? m_pNamespace->rootPath() : pData->strParsingName;
    m_boFileFolder = m_pNamespace->canCopy(folder);
    return m_boFileFolder;
}

void CKvShellTree5::RereadComputer()
{
    // Only Computer follows the mount table; every other folder keeps what
    // it read at its first expansion.
    QTreeWidgetItem* pComputer = FindChildItem(topLevelItem(0), QLatin1String(tessel::kShellComputerToken));
    // If Computer has no children yet, its first expansion will read the current volumes anyway.
    if (!pComputer || pComputer->childCount() == 0)
        return;
    const QList<tessel::ShellNode> nodes = m_pNamespace->children(QLatin1String(tessel::kShellComputerToken));
    QSet<QString> keep;
    for (const tessel::ShellNode& node : nodes)
        keep.insert(node.parsingName);
    // Volumes that are gone are removed first, so that the loop below only has to place and add.
    for (int i = pComputer->childCount() - 1; i >= 0; --i) {
        const tagSHELL_ITEM_DATA* pData = Record(pComputer->child(i));
        if (!pData || !keep.contains(pData->strParsingName))
            delete pComputer->takeChild(i);
    }
    // After step i the first i + 1 children stand as in nodes. With A and C left and A, B, C
    // listed, A stays at 0, B is inserted at 1 and C is then found at 2, already in place.
    for (int i = 0; i < nodes.size(); ++i) {
        const tessel::ShellNode& node = nodes[i];
        QTreeWidgetItem* pExisting = FindChildItem(pComputer, node.parsingName);
        if (pExisting) {
            pExisting->setText(0, node.displayName);
            const int iAt = pComputer->indexOfChild(pExisting);
            // Only an item out of place is taken out and put back; one that stands right is not
            // touched.
            if (iAt != i && i < pComputer->childCount())
                pComputer->insertChild(i, pComputer->takeChild(iAt));
            continue;
        }
        pComputer->insertChild(qMin(i, pComputer->childCount()), NewFolderItem(node));
    }
}
