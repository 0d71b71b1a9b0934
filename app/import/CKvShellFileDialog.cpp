/*
 * Joins a folder tree and an embedded file dialog so that a move in either one is repeated in the
 * other. A click in the tree opens the folder through EnterDirectory, while the file dialog's
 * signals come back through directoryEntered to SelectPath. An empty path stands for the computer
 * level on both roads. The event filter sees the keys of both halves first, and selectedFiles
 * turns the current picks into one sorted list.
 */
#include "CKvShellFileDialog.h"

#include "CKvFileDialog.h"
#include "CKvShellTree5.h"
#include "FileNameOrder.h"
#include "ShellNamespace.h"
#include "SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

#include <algorithm>

CKvShellFileDialog::CKvShellFileDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pFileDialog(nullptr), m_pShellTree(nullptr)
{
    // Qt::SubWindow keeps the nested dialog a widget inside this one; without it a QDialog would
    // open as a window of its own.
    m_pFileDialog = new CKvFileDialog(this, Qt::SubWindow);
    m_pFileDialog->setSizeGripEnabled(false);
    m_pFileDialog->show();
    connect(m_pFileDialog, &CKvFileDialog::myDirectoryEntered, this, &CKvShellFileDialog::directoryEntered);
    connect(m_pFileDialog, &CKvFileDialog::backForward, this, &CKvShellFileDialog::backForward);
    m_pFileDialog->installEventFilter(this);

    m_pShellTree = new CKvShellTree5(this);
    m_pShellTree->m_pFileDialog = m_pFileDialog;
    m_pShellTree->setObjectName(QStringLiteral("ShellTreeWidget"));
    // Hidden folders only while the file dialog lists hidden entries.
    m_pShellTree->SetShowHidden(m_pFileDialog->ShowsHiddenEntries());
    connect(m_pFileDialog, &CKvFileDialog::hiddenEntriesShown, m_pShellTree, &CKvShellTree5::SetShowHidden);
    // Comes after SetShowHidden because InitRoot reads the desktop's folders at once, and that
    // first listing must already follow the hidden setting.
    m_pShellTree->InitRoot();
    connect(m_pShellTree, &QTreeWidget::itemClicked, this, &CKvShellFileDialog::OnShellTreeItemClick);
    m_pShellTree->installEventFilter(this);
}

CKvShellFileDialog::~CKvShellFileDialog()
{
    // Both pointers are cleared after the delete, since the slots and the event filter test them
    // before use.
    delete m_pFileDialog;
    m_pFileDialog = nullptr;
    delete m_pShellTree;
    m_pShellTree = nullptr;
}

// ---- Tree and file dialog in step ---------------------------------------------------

void CKvShellFileDialog::OnShellTreeItemClick(QTreeWidgetItem* item, int)
{
    if (!item || !m_pFileDialog)
        return;
    // On the root, column 1 is not the path to open, so the root's flag under Qt::UserRole swaps
    // in the real desktop folder.
    QString path = item->text(1);
    if (item->data(1, Qt::UserRole).toBool())
        path = tessel::DesktopFolder();
    if (path == QLatin1String(tessel::kShellComputerToken))
        path.clear();
    // EnterDirectory emits nothing, so the tree is not moved again.
    m_pFileDialog->EnterDirectory(path);
    // This road does not pass through SelectPath, so the copy state that IsTreeItemCopyable
    // reports has to be renewed here.
    if (m_pShellTree)
        m_pShellTree->CheckFileFolder(item);
}

void CKvShellFileDialog::directoryEntered(QString directory)
{
    if (!m_pShellTree || !m_pFileDialog)
        return;
    m_pShellTree->SelectPath(m_pFileDialog->IsComputerLevel(directory) ? QString()
                                                                       : QDir::toNativeSeparators(directory));
}

void CKvShellFileDialog::backForward()
{
    if (!m_pShellTree || !m_pFileDialog)
        return;
    // The signal's slot gets no path, so the folder now shown is asked for and handled like one
    // just entered.
    directoryEntered(m_pFileDialog->CurrentDirectoryPath());
}

void CKvShellFileDialog::directoryPath(const QString& strPath)
{
    if (!m_pFileDialog)
        return;
    // The card of last time may have been pulled: then the volumes show.
    const bool boGone = !strPath.isEmpty() && !m_pFileDialog->IsComputerLevel(strPath) && !QFileInfo(strPath).isDir();
    // The tree is then moved to the folder the file dialog reports, not to strPath, so the two
    // agree after the fall back to the computer level too.
    m_pFileDialog->EnterDirectory(boGone ? QString() : strPath);
    if (m_pShellTree)
        m_pShellTree->SelectPath(QDir::toNativeSeparators(m_pFileDialog->CurrentDirectoryPath()));
}

QStringList CKvShellFileDialog::selectedFiles()
{
    if (!m_pFileDialog)
        return QStringList();
    m_pFileDialog->CopyThumbnailSelection(false);
    // The page's own picks: the dialog's model may not have listed a large
    // folder yet.
    QStringList lstPaths = m_pFileDialog->IsThumbnailPageShowing() ? m_pFileDialog->ThumbnailSelection()
                                                                   : m_pFileDialog->selectedFiles();
    // The dialog's own selection comes in the order it was picked.
    struct Chosen
    {
        QString strPath;
        QString strName;
        bool bFolder;
    };
    QList<Chosen> chosen;
    chosen.reserve(lstPaths.size());
    for (const QString& strPath : qAsConst(lstPaths)) {
        // Name and kind are read once per path here, so the sort need not go to the disk at each
        // comparison.
        const QFileInfo info(strPath);
        chosen.append({strPath, info.fileName(), info.isDir()});
    }
    // A folder goes before a file whatever their names; FileNameLess decides only within one kind.
    // Equal names, such as a.jpg picked from two folders, keep the order they came in.
    std::stable_sort(chosen.begin(), chosen.end(), [](const Chosen& a, const Chosen& b) {
        if (a.bFolder != b.bFolder)
            return a.bFolder;
        return tessel::FileNameLess(a.strName, b.strName);
    });
    lstPaths.clear();
    for (const Chosen& c : qAsConst(chosen))
        lstPaths.append(c.strPath);
    return lstPaths;
}

// ---- Keys ---------------------------------------------------------------------------

bool CKvShellFileDialog::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj != m_pFileDialog && obj != m_pShellTree && !(m_pFileDialog && m_pFileDialog->IsInnerView(obj)))
        return QDialog::eventFilter(obj, ev);
    // False lets the event go on to the widget it was meant for.
    if (ev->type() != QEvent::KeyPress)
        return false;
    const auto* pKey = static_cast<QKeyEvent*>(ev);
    const Qt::KeyboardModifiers modifiers = pKey->modifiers();
    // The embedded file dialog is itself a QDialog and would close only itself on Escape; caught
    // here, the key ends the whole dialog.
    if (pKey->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        reject();
        return true;
    }
    // Enter on the number pad carries KeypadModifier, so that one is masked out; with Ctrl, Shift
    // or Alt neither key counts.
    const bool boReturn = (pKey->key() == Qt::Key_Return && modifiers == Qt::NoModifier) ||
                          (pKey->key() == Qt::Key_Enter && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier);
    if (boReturn && obj == m_pShellTree && m_pShellTree) {
        const QList<QTreeWidgetItem*> selected = m_pShellTree->selectedItems();
        // Return acts as a click on the selected folder. With none selected, or in the file
        // dialog's views, the key passes through.
        if (selected.size() == 1) {
            OnShellTreeItemClick(selected.first(), 0);
            return true;
        }
    }
    return false;
}

// ---- Accessors ----------------------------------------------------------------------

void CKvShellFileDialog::SetFileDialogVisible(bool visible)
{
    if (m_pFileDialog)
        m_pFileDialog->setVisible(visible);
}

bool CKvShellFileDialog::IsTreeItemCopyable() const { return m_pShellTree && m_pShellTree->m_boFileFolder; }

void CKvShellFileDialog::SetShellTreeGeometry(int x, int y, int w, int h)
{
    if (m_pShellTree)
        m_pShellTree->setGeometry(QRect(x, y, w, h));
}
