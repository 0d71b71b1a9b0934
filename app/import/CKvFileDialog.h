#ifndef CKV_FILE_DIALOG_H
#define CKV_FILE_DIALOG_H

// The file half of the station's file dialog: Qt's widget file dialog
// reshaped. Its button box, file-name field, sidebar and new-folder button
// are hidden; the look-in row gets its own "Look in:" label and a thumbnail
// mode button; a thumbnail page joins its view stack and a "ScanSubFolder"
// check box sits under the row. accept() does nothing: the embedding dialog
// ends the choice with its own buttons.
//
// The thumbnail page lists the current folder's sub-folders, drives and
// matching files as icon cells; files start with a placeholder and a worker
// thread draws their pictures, the visible ones first. The page, the list
// and the detail view list a folder in one order: folders first, then by
// the station's one order of names (FileNameOrder.h).
//
// The computer level (the list of volumes) is the empty path: the dialog's
// own navigation reports it as "Computer" or "My Computer", and there the
// dialog's current directory is the empty path, never the process's current
// folder.

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QIcon>
#include <QModelIndex>
#include <QPixmap>
#include <QSize>
#include <QStringList>

class CDrawThumbThread;
class CKvImgRW5;
class CKvListView;
class QCheckBox;
class QFileSystemModel;
class QSortFilterProxyModel;
class QStandardItemModel;

class CKvFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    CKvFileDialog(QWidget* parent, Qt::WindowFlags flags);
    ~CKvFileDialog() override;

    bool eventFilter(QObject* obj, QEvent* ev) override;
    // Does nothing: the embedded dialog never accepts or closes itself.
    void accept() override;

    void SetThumbnailSize(int w, int h);
    void PauseThumbDrawing(bool bPause);
    void FillThumbnailView(QString& strDir);
    void ShowThumbnailPage();
    void EnterDirectory(const QString& strDir);
    void CopyThumbnailSelection(bool bForce);
    bool IsInnerView(QObject* obj);
    void SyncFileDialogSelection();

    void SetMemberButtonChecked(bool bChecked);
    bool IsMemberButtonChecked() const;

    // The picture painters of the thumbnail cells: the picture centred on a
    // canvas of the size (negative offsets clip), with the grey 1-pixel frame
    // (Normal) or the blue 3-pixel frame (other modes) when frame is set.
    static void PaintThumbIcon(QIcon& icon, const QPixmap& picture, const QColor& background, QSize size,
                               QIcon::Mode mode, bool frame);
    static void PaintThumbIcon(QIcon& icon, const QImage& picture, const QColor& background, QSize size,
                               QIcon::Mode mode, bool frame);
    // The Selected picture: centred, the blue mitred frame and a tint.
    static void PaintSelectedThumbIcon(QIcon& icon, const QPixmap& picture, const QColor& background, QSize size);
    static void PaintSelectedThumbIcon(QIcon& icon, const QImage& picture, const QColor& background, QSize size);

    // Whether a text names the computer level: "", "My Computer", or the
    // dialog's own name of it ("Computer").
    bool IsComputerLevel(const QString& strDir) const;
    // The current directory's absolute path; empty at the computer level.
    QString CurrentDirectoryPath();
    bool IsThumbnailPageShowing();
    // The paths of the cells selected on the thumbnail page, in row order.
    QStringList ThumbnailSelection() const;
    CDrawThumbThread* DrawThumbThread() const { return m_pDrawThumbThread; }
    CKvListView* ThumbnailListView() const { return m_pThumbnailListView; }
    QCheckBox* ScanSubFolderCheckBox() const { return m_pScanSubFolderCheckBox; }
    // The view of the page showing (list, detail or thumbnail).
    QWidget* CurrentView();
    // The model that the list and the detail view show the folder from
    // (through the model that puts its entries in the one order of names).
    QFileSystemModel* FileSystemModel() const;
    // The index of a path in the list and the detail view's model; invalid
    // when it is not listed.
    QModelIndex ViewIndex(const QString& strPath) const;

    // Whether hidden entries are listed (the thumbnail page's and the
    // base dialog's hidden-files choice).
    bool ShowsHiddenEntries() const { return m_thumbnailFilters.testFlag(QDir::Hidden); }

signals:
    void backForward();
    void myDirectoryEntered(QString);
    // The operator asked for hidden entries, or put them away.
    void hiddenEntriesShown(bool boShown);

private slots:
    void showThumbnail();
    void showDetail();
    void showList();
    void enterFolderThmbLV(QModelIndex index);
    void directoryEntered(QString);
    void backForwardAllMode();
    void drawItem(int iIndex);
    void filterSelected(QString filter);
    void showHiddenFilesAction(bool bHide);
    void filedialogHideFilesAction();

private:
    template <typename T>
    T* Named(const char* pName);
    QStandardItemModel* ThumbnailModel() const;
    void ShowOwnPage(QFileDialog::ViewMode mode);
    void SelectInListView(const QStringList& paths);
    void OnDirectoryLoaded(const QString& strPath);

    QCheckBox* m_pScanSubFolderCheckBox;
    QWidget* m_pParentWidget;
    CKvListView* m_pThumbnailListView;
    QSize m_thumbnailSize;
    QFileIconProvider m_iconProvider;
    QIcon m_itemIcon;
    QPixmap m_defaultThumbnail;
    QDir::Filters m_thumbnailFilters;
    CDrawThumbThread* m_pDrawThumbThread;
    QSortFilterProxyModel* m_pOrderModel = nullptr; // owned by the base dialog

    CKvImgRW5* m_pImageReader = nullptr; // the drawing thread's; released after it
    QStringList m_lstCopiedPaths;        // copied into the list view, applied again once listed
    QString m_strCopiedFolder;
};

#endif
