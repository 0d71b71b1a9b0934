#ifndef CKV_SHELL_FILE_DIALOG_H
#define CKV_SHELL_FILE_DIALOG_H

// The station's file-picking dialog: the folder tree on the left and the
// embedded file dialog beside it, each following the other. The derived
// dialogs size it, place the two halves and end the choice with their own
// buttons; Escape rejects it, Return in the tree opens the selected folder.

#include <QDialog>
#include <QStringList>

class CKvFileDialog;
class CKvShellTree5;
class QTreeWidgetItem;

class CKvShellFileDialog : public QDialog
{
    Q_OBJECT

public:
    CKvShellFileDialog(QWidget* parent, Qt::WindowFlags flags);
    ~CKvShellFileDialog() override;

    bool eventFilter(QObject* obj, QEvent* ev) override;

    // The paths chosen: on the thumbnail page its selected cells, else the
    // file dialog's own selection; in the order the views list them
    // (folders first, then by the one order of names), however they were
    // picked.
    QStringList selectedFiles();
    // Opens a folder and moves the tree to it; a folder that no longer
    // exists opens the computer level.
    void directoryPath(const QString& strPath);

    CKvFileDialog* GetFileDialog() const { return m_pFileDialog; }
    CKvShellTree5* GetShellTree() const { return m_pShellTree; }
    void SetFileDialogVisible(bool visible);
    bool IsTreeItemCopyable() const;
    void SetShellTreeGeometry(int x, int y, int w, int h);

private slots:
    void backForward();
    void directoryEntered(QString directory);
    void OnShellTreeItemClick(QTreeWidgetItem* item, int column);

protected:
    CKvFileDialog* m_pFileDialog;
    CKvShellTree5* m_pShellTree;
};

#endif
