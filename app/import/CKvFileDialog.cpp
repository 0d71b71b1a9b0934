/*
 * Reshapes the widget-based QFileDialog into a panel for an embedding dialog: it hides the
 * buttons, name field and sidebar and adds a thumbnail page to the view stack. Navigation and
 * filter changes lead to FillThumbnailView, which lists the folder only while the page shows and
 * otherwise empties it; ShowThumbnailPage takes an empty model as the sign to list again. Row i of
 * the page and entry i of the drawing thread are the same path, and the thread reports finished
 * rows to drawItem. Picks travel between the page and the dialog's own views as paths. The thread
 * must be stopped before its list changes.
 */
#include "CKvFileDialog.h"

#include "CDrawThumbThread.h"
#include "CKvImgRW5.h"
#include "CKvListView.h"
#include "FileNameOrder.h"
#include "KVTool5.h"
#include "ShellNamespace.h"
#include "TesselPlaces.h"
#include "ToolboxUtilities.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Data kept on each row of the page. The path ties a row to the thread's entry and to the other
// views; the drawn flag turns true once the real thumbnail has replaced the placeholder.
enum ThumbRole {
    kPathRole = Qt::UserRole + 3,
    kDrawnRole = Qt::UserRole + 4,
    kRowRole = Qt::UserRole + 5,
    kKindRole = Qt::UserRole + 6
};
enum { kFolderKind = 1, kFileKind = 2 };

const QColor kFileCanvas(190, 190, 190, 255);
const QColor kFrameGrey(172, 172, 172);
const QColor kFrameBlue(0, 0, 207);
const QColor kTintBlue(0, 78, 152);

// Centres the picture without scaling it: an 80x60 picture on an 80x80 canvas lands at (0, 10). A
// picture larger than the canvas gets a negative offset and loses its outer edges.
void DrawPicture(QPainter& painter, QSize canvas, const QPixmap& picture)
{
    painter.drawPixmap((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2, picture);
}

void DrawPicture(QPainter& painter, QSize canvas, const QImage& picture)
{
    painter.drawImage((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2, picture);
}

// Adds the pixmap of one icon mode. The icon keeps what it already holds, so a caller builds a
// complete icon by calling once for each mode it needs.
template <typename Picture>
void PaintThumb(QIcon& icon, const Picture& picture, const QColor& background, QSize size, QIcon::Mode mode,
                bool frame)
{
    QPixmap canvas(size);
    canvas.fill(background);
    {
        // The inner block ends the painter before the canvas is handed to the icon; a pixmap
        // should not be copied while a painter is still active on it.
        QPainter painter(&canvas);
        DrawPicture(painter, size, picture);
        if (frame) {
            painter.setBrush(Qt::NoBrush);
            if (mode == QIcon::Normal) {
                painter.setPen(QPen(kFrameGrey, 1));
                // A one-pixel outline covers one pixel more than the rectangle's width and height.
                // For an 80 pixel canvas the 79 pixel rectangle fills columns 0 to 79; with the
                // full size the right and bottom edges would be cut off.
                painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
            } else {
                painter.setPen(QPen(kFrameBlue, 3));
                // The three-pixel pen reaches one pixel to each side of its line, so the rectangle
                // starts at 1 and is 3 smaller: for 80 pixels it is 77 wide and the stroke again
                // covers 0 to 79 exactly.
                painter.drawRect(QRect(1, 1, size.width() - 3, size.height() - 3));
            }
        }
    }
    icon.addPixmap(canvas, mode, QIcon::Off);
}

template <typename Picture>
void PaintSelected(QIcon& icon, const Picture& picture, const QColor& background, QSize size)
{
    QPixmap canvas(size);
    canvas.fill(background);
    {
        QPainter painter(&canvas);
        DrawPicture(painter, size, picture);
        QPen pen(kFrameBlue, 3);
        // The default bevel join would cut the corners of the thick frame; the miter join keeps
        // them square.
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // The dense pattern fills only part of the pixels and leaves the rest untouched, so the
        // picture stays visible through the blue tint.
        painter.setBrush(QBrush(kTintBlue, Qt::Dense4Pattern));
        painter.drawRect(QRect(1, 1, size.width() - 3, size.height() - 3));
    }
    icon.addPixmap(canvas, QIcon::Selected, QIcon::Off);
}

// The list and the detail view show the folder through this model: by name
// in the station's one order of names, folders first; by size, type or date
// as the file system model orders them, equal ones by name.
class FileOrderModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Receives indexes of the source model, not of this proxy. Equal sizes, types or dates fall
    // back to the name, so the order does not depend on how the entries were loaded: two files of
    // 1000 bytes, a.jpg and b.jpg, stay in that order. A descending sort swaps the two sides,
    // which then puts the folders last under name and size.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        auto* pModel = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!pModel)
            return QSortFilterProxyModel::lessThan(left, right);
        const bool bLeftDir = pModel->isDir(left);
        const bool bRightDir = pModel->isDir(right);
        const int iByName = tessel::CompareFileNames(pModel->fileName(left), pModel->fileName(right));
        switch (left.column()) {
        case 1: {
            if (bLeftDir != bRightDir)
                return bLeftDir;
            const qint64 llLeft = pModel->size(left), llRight = pModel->size(right);
            return llLeft != llRight ? llLeft < llRight : iByName < 0;
        }
        case 2: {
            // Folders are not split off here: they sort by their type text among the files.
            const int iByType = tessel::CompareFileNames(pModel->type(left), pModel->type(right));
            return iByType != 0 ? iByType < 0 : iByName < 0;
        }
        case 3: {
            const QDateTime left3 = pModel->lastModified(left), right3 = pModel->lastModified(right);
            return left3 != right3 ? left3 < right3 : iByName < 0;
        }
        default:
            if (bLeftDir != bRightDir)
                return bLeftDir;
            return iByName < 0;
        }
    }
};

} // namespace

// ---- Construction ---------------------------------------------------------------

template <typename T>
T* CKvFileDialog::Named(const char* pName)
{
    // Searches all descendants, not just direct children, by the object names Qt gives the
    // dialog's inner widgets. A null result is allowed for: the constructor tests each one and
    // goes on without that widget.
    T* pObject = findChild<T*>(QLatin1String(pName));
    if (!pObject)
        qWarning("CKvFileDialog: the file dialog has no \"%s\"; the step that needs it is skipped", pName);
    return pObject;
}

CKvFileDialog::CKvFileDialog(QWidget* parent, Qt::WindowFlags flags)
    : QFileDialog(parent, flags), m_pScanSubFolderCheckBox(nullptr), m_pParentWidget(parent),
      m_pThumbnailListView(nullptr), m_thumbnailSize(80, 80),
      m_thumbnailFilters(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot), m_pDrawThumbThread(nullptr)
{
    // Only the widget-based dialog has the inner widgets reshaped here.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The list and the detail view in the order of the other views.
    m_pOrderModel = new FileOrderModel(this);
    // Makes the dialog's file system model the source of the proxy. FileSystemModel and ViewIndex
    // rely on this link, and from here on the inner views work with proxy indexes.
    setProxyModel(m_pOrderModel);
    // One call is enough: the proxy sorts dynamically by default, so entries that the file system
    // model loads later are put in their place.
    m_pOrderModel->sort(0, Qt::AscendingOrder);

    // 2. What the embedding dialog does itself.
    if (auto* p = Named<QDialogButtonBox>("buttonBox"))
        p->hide();
    if (auto* p = Named<QLabel>("fileNameLabel"))
        p->hide();
    if (auto* p = Named<QLineEdit>("fileNameEdit"))
        p->hide();
    if (auto* p = Named<QListView>("sidebar"))
        p->hide();
    if (auto* p = Named<QToolButton>("newFolderButton"))
        p->hide();

    // 3.-5. The dialog's own views: no dragging, keys through this filter.
    QTreeView* pTreeView = Named<QTreeView>("treeView");
    QListView* pListView = Named<QListView>("listView");
    for (QAbstractItemView* pView : {static_cast<QAbstractItemView*>(pTreeView),
                                     static_cast<QAbstractItemView*>(pListView)}) {
        if (pView)
            pView->setDragEnabled(false);
    }
    // The base navigation is connected first and so runs first.
    for (const char* pName : {"backButton", "forwardButton"})
        if (auto* pButton = Named<QToolButton>(pName))
            connect(pButton, &QToolButton::clicked, this, &CKvFileDialog::backForwardAllMode);
    if (pTreeView)
        pTreeView->installEventFilter(this);
    if (pListView)
        pListView->installEventFilter(this);
    // The detail view's size, type and date columns fit their widest text
    // (the base dialog sizes them for sample texts shorter than what it
    // shows); the name column takes what is left and elides.
    if (pTreeView) {
        QHeaderView* pHeader = pTreeView->header();
        // Otherwise the last column would take the spare width that is meant for the name column.
        pHeader->setStretchLastSection(false);
        pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int iColumn = 1; iColumn < pHeader->count(); ++iColumn)
            pHeader->setSectionResizeMode(iColumn, QHeaderView::ResizeToContents);
        pTreeView->setTextElideMode(Qt::ElideRight);
    }

    // 6.-9. The look-in row: own label first, thumbnail button last; the
    // list and detail buttons run only this dialog's slots.
    QHBoxLayout* pRow = Named<QHBoxLayout>("hboxLayout");
    QGridLayout* pGrid = Named<QGridLayout>("gridLayout");
    auto* pLookIn = new QLabel(QStringLiteral("Look in:"), this);
    pLookIn->setObjectName(QStringLiteral("MylookInLabel"));
    if (pRow) {
        pRow->insertWidget(0, pLookIn, 0);
        if (pGrid)
            pGrid->removeItem(pRow);
        // A layout that still has a parent is refused by addLayout. Removing the row from the grid
        // and clearing its parent lets it be placed in the new column below.
        pRow->setParent(nullptr);
    }
    auto* pThumbButton = new QToolButton(this);
    pThumbButton->setObjectName(QStringLiteral("ThumbnailModeBtn"));
    pThumbButton->setText(QStringLiteral("0"));
    pThumbButton->setFixedSize(20, 20);
    pThumbButton->setAutoRaise(true);
    pThumbButton->setToolTip(QStringLiteral("Thumbnail View"));
    pThumbButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView, nullptr, this));
    if (pRow)
        pRow->addWidget(pThumbButton, 0);
    connect(pThumbButton, &QToolButton::clicked, this, &CKvFileDialog::showThumbnail);
    if (auto* pDetail = Named<QToolButton>("detailModeButton")) {
        // Drops every connection made from the button's signals, the base dialog's own mode switch
        // included. It has to come before the connect, which it would otherwise undo; the slot
        // calls setViewMode itself.
        disconnect(pDetail, nullptr, nullptr, nullptr);
        connect(pDetail, &QToolButton::clicked, this, &CKvFileDialog::showDetail);
    }
    if (auto* pList = Named<QToolButton>("listModeButton")) {
        disconnect(pList, nullptr, nullptr, nullptr);
        connect(pList, &QToolButton::clicked, this, &CKvFileDialog::showList);
    }

    // 10.-13. The thumbnail page, third page of the view stack.
    m_pThumbnailListView = new CKvListView(this);
    m_pThumbnailListView->setObjectName(QStringLiteral("ThumbnailListView"));
    m_pThumbnailListView->hide();
    m_pThumbnailListView->setDragEnabled(false);
    m_pThumbnailListView->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_pThumbnailListView->setViewMode(QListView::IconMode);
    auto* pModel = new QStandardItemModel(m_pThumbnailListView);
    m_pThumbnailListView->setModel(pModel);
    // The grid cell is 20 pixels larger than the icon each way, so 80x80 icons sit in 100x100
    // cells with room for the name. SetThumbnailSize keeps the same margin.
    m_pThumbnailListView->setGridSize(m_thumbnailSize + QSize(20, 20));
    m_pThumbnailListView->setIconSize(m_thumbnailSize);
    m_pThumbnailListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pThumbnailListView->setWrapping(true);
    m_pThumbnailListView->setMovement(QListView::Static);
    m_pThumbnailListView->setFlow(QListView::LeftToRight);
    m_pThumbnailListView->installEventFilter(this);
    m_pThumbnailListView->setUniformItemSizes(true);
    m_pThumbnailListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pThumbnailListView->setLayoutMode(QListView::SinglePass);
    // Setting a new selection model does not delete the old one, so it is remembered here and
    // deleted once the view has let go of it.
    QItemSelectionModel* pOldSelection = m_pThumbnailListView->selectionModel();
    m_pThumbnailListView->setSelectionModel(new QItemSelectionModel(pModel, m_pThumbnailListView));
    delete pOldSelection;
    m_pThumbnailListView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_defaultThumbnail.load(tessel::ProgramFolder() + QStringLiteral("/DefaultThumb.PNG"));
    connect(m_pThumbnailListView, &QAbstractItemView::doubleClicked, this, &CKvFileDialog::enterFolderThmbLV);
    connect(m_pThumbnailListView, &CKvListView::showHiddenFilesAction, this, &CKvFileDialog::showHiddenFilesAction);
    if (auto* pStack = Named<QStackedWidget>("stackedWidget"))
        pStack->addWidget(m_pThumbnailListView);

    // 14. Following the dialog's own navigation and filter choice.
    connect(this, &QFileDialog::directoryEntered, this, &CKvFileDialog::directoryEntered);
    connect(this, &QFileDialog::filterSelected, this, &CKvFileDialog::filterSelected);
    // A medium put in or pulled while the computer level shows: its list of
    // volumes is listed again.
    connect(tessel::CurrentShellNamespace(), &tessel::IShellNamespace::volumesChanged, this, [this] {
        if (!CurrentDirectoryPath().isEmpty())
            return;
        QString strComputer;
        FillThumbnailView(strComputer);
    });

    // 15.-16. The check box under the row, on its right.
    m_pScanSubFolderCheckBox = new QCheckBox(QStringLiteral("ScanSubFolder"), this);
    auto* pColumn = new QVBoxLayout();
    // The column, holding the look-in row above the check box, goes to row 0 of the grid and spans
    // columns 0 and 1.
    if (pRow)
        pColumn->addLayout(pRow, 0);
    pColumn->addWidget(m_pScanSubFolderCheckBox, 30, Qt::AlignRight);
    if (auto* pOldLabel = Named<QLabel>("lookInLabel"))
        pOldLabel->hide();
    if (pGrid)
        pGrid->addLayout(pColumn, 0, 0, 1, 2);
    else
        delete pColumn;

    // 17. Keys of every direct child come to this filter first.
    const QObjectList children = this->children();
    // This reaches direct children only, which is why the tree, list and thumbnail views, kept
    // deeper in the view stack, had the filter installed on their own. Installing the same filter
    // twice on an object does not make it run twice.
    for (QObject* pChild : children)
        pChild->installEventFilter(this);

    // 18.-19.
    m_pDrawThumbThread = nullptr;
    m_thumbnailFilters = QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot;
    if (auto* pAction = findChild<QAction*>(QStringLiteral("qt_show_hidden_action")))
        connect(pAction, &QAction::triggered, this, &CKvFileDialog::filedialogHideFilesAction);

    // Picks copied into the list view are applied again once the dialog's
    // model has listed the folder.
    if (QFileSystemModel* pFileModel = FileSystemModel())
        connect(pFileModel, &QFileSystemModel::directoryLoaded, this, &CKvFileDialog::OnDirectoryLoaded);
}

CKvFileDialog::~CKvFileDialog()
{
    // From the view's deletion on, ThumbnailModel answers null, so a drawItem call that still came
    // in would return at its first test.
    if (QStandardItemModel* pModel = ThumbnailModel())
        pModel->clear();
    delete m_pThumbnailListView;
    m_pThumbnailListView = nullptr;
    // The thread object has no parent and is owned here. Its destructor stops the loop and waits,
    // so closing can take as long as the file being read at that moment.
    delete m_pDrawThumbThread;
    m_pDrawThumbThread = nullptr;
    // The reader goes once the only thread that used it has ended.
    if (m_pImageReader) {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_pImageReader);
    }
}

// Left empty so that a double click on a file or the Enter key does not close the dialog, as the
// base class's version would.
void CKvFileDialog::accept() {}

void CKvFileDialog::SetMemberButtonChecked(bool bChecked)
{
    if (m_pScanSubFolderCheckBox)
        m_pScanSubFolderCheckBox->setChecked(bChecked);
}

bool CKvFileDialog::IsMemberButtonChecked() const
{
    return m_pScanSubFolderCheckBox && m_pScanSubFolderCheckBox->isChecked();
}

// ---- Painters -------------------------------------------------------------------

void CKvFileDialog::PaintThumbIcon(QIcon& icon, const QPixmap& picture, const QColor& background, QSize size,
                                   QIcon::Mode mode, bool frame)
{
    PaintThumb(icon, picture, background, size, mode, frame);
}

void CKvFileDialog::PaintThumbIcon(QIcon& icon, const QImage& picture, const QColor& background, QSize size,
                                   QIcon::Mode mode, bool frame)
{
    PaintThumb(icon, picture, background, size, mode, frame);
}

void CKvFileDialog::PaintSelectedThumbIcon(QIcon& icon, const QPixmap& picture, const QColor& background, QSize size)
{
    PaintSelected(icon, picture, background, size);
}

void CKvFileDialog::PaintSelectedThumbIcon(QIcon& icon, const QImage& picture, const QColor& background, QSize size)
{
    PaintSelected(icon, picture, background, size);
}

// ---- Where the dialog is ----------------------------------------------------------

bool CKvFileDialog::IsComputerLevel(const QString& strDir) const
{
    // The computer level has three spellings: an empty path, the fixed text, and the name the file
    // system model gives it, which can depend on the system's language.
    if (strDir.isEmpty() || strDir == QLatin1String("My Computer"))
        return true;
    QFileSystemModel* pFileModel = FileSystemModel();
    return pFileModel && strDir == pFileModel->myComputer().toString();
}

QFileSystemModel* CKvFileDialog::FileSystemModel() const
{
    return m_pOrderModel ? qobject_cast<QFileSystemModel*>(m_pOrderModel->sourceModel()) : nullptr;
}

QModelIndex CKvFileDialog::ViewIndex(const QString& strPath) const
{
    QFileSystemModel* pFileModel = FileSystemModel();
    // The inner views show the proxy, so an index of the file system model must be mapped before
    // it is used for selecting there. A path the model cannot resolve gives an invalid index,
    // which callers have to test.
    return pFileModel ? m_pOrderModel->mapFromSource(pFileModel->index(strPath, 0)) : QModelIndex();
}

// An empty result stands for the computer level, and FillThumbnailView takes it in that sense. The
// list view's root is what decides, also while another view is in front.
QString CKvFileDialog::CurrentDirectoryPath()
{
    // At the computer level the dialog's own views show no folder: the
    // dialog's directory() would answer the process's current folder.
    if (auto* pListView = findChild<QListView*>(QStringLiteral("listView")))
        if (!pListView->rootIndex().isValid())
            return QString();
    return directory().absolutePath();
}

bool CKvFileDialog::IsThumbnailPageShowing()
{
    auto* pStack = findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    // Tells which page the stack has in front, not whether the dialog is visible on the screen.
    return pStack && m_pThumbnailListView && pStack->currentWidget() == m_pThumbnailListView;
}

QWidget* CKvFileDialog::CurrentView()
{
    // viewMode knows only list and detail, so the thumbnail page has to be asked about first.
    if (IsThumbnailPageShowing())
        return m_pThumbnailListView;
    if (viewMode() == QFileDialog::Detail)
        return findChild<QTreeView*>(QStringLiteral("treeView"));
    return findChild<QListView*>(QStringLiteral("listView"));
}

QStandardItemModel* CKvFileDialog::ThumbnailModel() const
{
    return m_pThumbnailListView ? qobject_cast<QStandardItemModel*>(m_pThumbnailListView->model()) : nullptr;
}

bool CKvFileDialog::IsInnerView(QObject* obj)
{
    // The null test comes first because a view that is not found is null as well and would
    // otherwise match a null obj.
    return obj && (obj == findChild<QTreeView*>(QStringLiteral("treeView")) ||
                   obj == findChild<QListView*>(QStringLiteral("listView")));
}

// ---- The thumbnail page -------------------------------------------------------------

void CKvFileDialog::FillThumbnailView(QString& strDir)
{
    // Lists strDir on the page from scratch. The argument is changed for the caller: any spelling
    // of the computer level comes back as an empty string, so a caller that still needs the
    // original text must pass a copy.
    QStandardItemModel* pModel = ThumbnailModel();
    if (!pModel) {
        PauseThumbDrawing(true);
        return;
    }
    if (!IsThumbnailPageShowing()) {
        // Navigation in the other modes only stops drawing and empties the page.
        PauseThumbDrawing(true);
        pModel->clear();
        return;
    }
    pModel->clear();
    // A copy still waiting for the file system model belongs to earlier picks; kept, it could be
    // applied to the list view later by OnDirectoryLoaded.
    m_lstCopiedPaths.clear();

    // A null pixmap cannot be scaled. If the default picture did not load, file rows show the bare
    // grey canvas until their thumbnail is drawn.
    const QPixmap placeholder =
        m_defaultThumbnail.isNull()
            ? QPixmap()
            : m_defaultThumbnail.scaled(m_thumbnailSize, Qt::KeepAspectRatio, Qt::FastTransformation);

    if (!m_pDrawThumbThread) {
        m_pDrawThumbThread = new CDrawThumbThread();
        // The signal is emitted on the worker thread while this object lives in the GUI thread, so
        // the call is queued. It can therefore arrive after the page has been listed anew, which
        // drawItem has to allow for.
        connect(m_pDrawThumbThread, &CDrawThumbThread::drawItem, this, &CKvFileDialog::drawItem);
        CKVTool5 tool;
        m_pImageReader = static_cast<CKvImgRW5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvImgRW5")));
        // Set before the loop first starts, because the loop uses the pointer without a lock. The
        // reader stays the property of this dialog, and the destructor releases it.
        m_pDrawThumbThread->SetImageReader(m_pImageReader);
    }
    // From here to StartFrom the thread must stand still: AddFile appends without a lock, and the
    // loop takes the list's length and the thumbnail size once, when it starts. The call waits for
    // the file being read.
    m_pDrawThumbThread->StopAndClear();
    m_pDrawThumbThread->SetThumbSize(m_thumbnailSize.width(), m_thumbnailSize.height());

    if (IsComputerLevel(strDir))
        strDir.clear();
    QString filterText;
    if (auto* pCombo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        filterText = pCombo->currentText();

    // The entries: the volumes at the computer level, else the folder's
    // sub-folders first, then its matching files.
    struct Entry
    {
        QString name, path;
        bool folder;
        bool drive;
        QFileInfo info;
    };
    QList<Entry> entries;
    if (strDir.isEmpty()) {
        // Volumes keep the order in which they are delivered. They are marked as folders, so a
        // double click enters them and no thumbnail replaces their icon; their file info stays
        // empty, which is why the drive flag later picks a general drive icon.
        for (const tessel::ShellVolume& volume : tessel::CurrentShellNamespace()->volumes())
            entries.append({volume.displayName, volume.mountPoint, true, true, QFileInfo()});
    } else {
        // AllDirs in the filters exempts folders from the name patterns. Without it a pattern such
        // as *.jpg would hide the sub-folders and leave no way to step into them from the page.
        const QFileInfoList list =
            QDir(strDir).entryInfoList(ParseFileFilter(filterText), m_thumbnailFilters, QDir::Unsorted);
        entries.reserve(list.size());
        for (const QFileInfo& info : list)
            entries.append({info.fileName(), info.absoluteFilePath(), info.isDir(), false, info});
        // The order of the list and the detail view: folders first.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            // The kind decides before the name, so a folder "zoo" stands before a file "a.jpg".
            if (a.folder != b.folder)
                return a.folder;
            return tessel::FileNameLess(a.name, b.name);
        });
    }

    // The placeholder pair is painted once and shared by every file row;
    // every folder row gets an icon of its own.
    QIcon placeholderIcon;
    PaintThumbIcon(placeholderIcon, placeholder, kFileCanvas, m_thumbnailSize, QIcon::Normal, false);
    PaintSelectedThumbIcon(placeholderIcon, placeholder, kFileCanvas, m_thumbnailSize);

    QList<QStandardItem*> rows;
    rows.reserve(entries.size());
    bool boFileSeen = false;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        auto* pItem = new QStandardItem(entry.name);
        pItem->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
        pItem->setData(entry.path, kPathRole);
        pItem->setData(false, kDrawnRole);
        pItem->setData(i, kRowRole);
        pItem->setData(entry.folder ? kFolderKind : kFileKind, kKindRole);
        // A standard item is also editable and draggable by default; setting just these two flags
        // keeps names from being edited in place.
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Folders are added too, although drawItem ignores them, because the thread's index must
        // equal the row. With two folders and three files, the first file is entry 2 and row 2;
        // skipping the folders would make it entry 0.
        m_pDrawThumbThread->AddFile(entry.path);
        if (entry.folder) {
            const QIcon system = entry.drive ? m_iconProvider.icon(QFileIconProvider::Drive)
                                             : m_iconProvider.icon(entry.info);
            // Painting adds to whatever the icon holds, so each folder starts with an empty one;
            // otherwise the pictures of the previous row would stay in it.
            m_itemIcon = QIcon();
            // An icon may deliver a pixmap smaller than asked for, so it is scaled to a full
            // 32x32. On an 80x80 canvas it is then drawn at (24, 24).
            PaintThumbIcon(m_itemIcon, system.pixmap(32, 32, QIcon::Normal).scaled(32, 32), Qt::transparent,
                           m_thumbnailSize, QIcon::Normal, true);
            PaintThumbIcon(m_itemIcon, system.pixmap(32, 32, QIcon::Selected).scaled(32, 32), Qt::transparent,
                           m_thumbnailSize, QIcon::Selected, true);
            pItem->setData(m_itemIcon, Qt::DecorationRole);
        } else {
            boFileSeen = true;
            pItem->setData(placeholderIcon, Qt::DecorationRole);
        }
        rows.append(pItem);
    }
    m_itemIcon = QIcon();
    // All rows in one insertion.
    if (!rows.isEmpty())
        pModel->invisibleRootItem()->appendRows(rows);

    // A listing of folders alone has nothing to draw and does not start the thread. The start
    // comes after the last AddFile, since entries appended later would be missed by the running
    // pass.
    if (boFileSeen)
        m_pDrawThumbThread->StartFrom(0);
    // Needs the rows in place, as it looks up the selected paths among them.
    SyncFileDialogSelection();
}

// Swaps a row's placeholder for its thumbnail. The index may stem from a listing that is already
// gone, so range, kind and path are checked against the present rows before anything is painted.
void CKvFileDialog::drawItem(int iIndex)
{
    QStandardItemModel* pModel = ThumbnailModel();
    if (!m_pDrawThumbThread || !pModel || iIndex < 0 || iIndex >= pModel->rowCount())
        return;
    QStandardItem* pItem = pModel->item(iIndex);
    if (!pItem || pItem->data(kDrawnRole).toBool() || pItem->data(kKindRole).toInt() == kFolderKind)
        return;
    // The copy is taken under the thread's lock. A null image means an unreadable file, which
    // keeps its placeholder, or a new entry whose turn has not come; that row waits for its own
    // signal.
    const tagTHUMB_ITEM entry = m_pDrawThumbThread->TakeImage(iIndex);
    // A late picture of an earlier listing belongs to another path.
    if (entry.image.isNull() || entry.strPath != pItem->data(kPathRole).toString())
        return;
    m_itemIcon = QIcon();
    PaintThumbIcon(m_itemIcon, entry.image, kFileCanvas, m_thumbnailSize, QIcon::Normal, false);
    PaintSelectedThumbIcon(m_itemIcon, entry.image, kFileCanvas, m_thumbnailSize);
    pItem->setData(m_itemIcon, Qt::DecorationRole);
    pItem->setData(true, kDrawnRole);
    m_itemIcon = QIcon();
}

void CKvFileDialog::SyncFileDialogSelection()
{
    QStandardItemModel* pModel = ThumbnailModel();
    QItemSelectionModel* pSelection = m_pThumbnailListView ? m_pThumbnailListView->selectionModel() : nullptr;
    if (!pModel || !pSelection)
        return;
    // Cleared before the early return below, so the page ends up without picks when the dialog has
    // none.
    pSelection->clearSelection();
    const QStringList selected = selectedFiles();
    if (selected.isEmpty())
        return;
    for (int row = 0; row < pModel->rowCount(); ++row) {
        const QModelIndex index = pModel->index(row, 0);
        if (selected.contains(index.data(kPathRole).toString()))
            pSelection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QStringList CKvFileDialog::ThumbnailSelection() const
{
    QStringList paths;
    if (!m_pThumbnailListView || !m_pThumbnailListView->selectionModel())
        return paths;
    QModelIndexList rows = m_pThumbnailListView->selectionModel()->selectedRows(0);
    // The selection model promises no useful order, so the paths are sorted by row: picking row 5
    // and then row 2 returns row 2 first.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        paths.append(index.data(kPathRole).toString());
    return paths;
}

void CKvFileDialog::SelectInListView(const QStringList& paths)
{
    auto* pListView = findChild<QListView*>(QStringLiteral("listView"));
    if (!pListView || !pListView->selectionModel())
        return;
    // The former selection is replaced, not extended, so an empty list deselects everything. Paths
    // the model does not know yet are skipped; OnDirectoryLoaded repeats the call when the folder
    // has been listed.
    pListView->selectionModel()->clearSelection();
    for (const QString& path : paths) {
        const QModelIndex index = ViewIndex(path);
        if (index.isValid())
            pListView->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void CKvFileDialog::CopyThumbnailSelection(bool bForce)
{
    // bForce is for a caller that has already changed the page, such as ShowOwnPage: by then the
    // thumbnail page is no longer in front and the test would drop the picks.
    if (!bForce && !IsThumbnailPageShowing())
        return;
    m_lstCopiedPaths = ThumbnailSelection();
    m_strCopiedFolder = CurrentDirectoryPath();
    SelectInListView(m_lstCopiedPaths);
}

void CKvFileDialog::OnDirectoryLoaded(const QString& strPath)
{
    // Both paths are cleaned because their spelling can differ: "/photos/" and "/photos" count as
    // the same folder. Loads of other folders leave the waiting picks alone.
    if (m_lstCopiedPaths.isEmpty() || QDir::cleanPath(strPath) != QDir::cleanPath(m_strCopiedFolder))
        return;
    SelectInListView(m_lstCopiedPaths);
    // Applied once only; a later reload of the folder must not overwrite what the operator has
    // selected since.
    m_lstCopiedPaths.clear();
}

void CKvFileDialog::ShowThumbnailPage()
{
    auto* pStack = findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    if (!pStack || !m_pThumbnailListView)
        return;
    // The picks of the view the operator used last carry over; the page
    // showing already keeps its own.
    const bool bWasShowing = IsThumbnailPageShowing();
    pStack->setCurrentWidget(m_pThumbnailListView);
    m_pThumbnailListView->show();
    QStandardItemModel* pModel = ThumbnailModel();
    // Rows that are still there belong to the current folder, since navigation empties the model.
    // They are reused, and the thread goes on with the entries that have no picture yet.
    if (pModel && pModel->rowCount() > 0) {
        if (m_pDrawThumbThread)
            m_pDrawThumbThread->Resume();
        if (!bWasShowing)
            SyncFileDialogSelection();
        return;
    }
    QString dir = CurrentDirectoryPath();
    FillThumbnailView(dir);
}

void CKvFileDialog::showThumbnail()
{
    // The pressed look is what marks the active mode, so the other two buttons are released along
    // with it.
    if (auto* p = findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn")))
        p->setDown(true);
    if (auto* p = findChild<QToolButton*>(QStringLiteral("detailModeButton")))
        p->setDown(false);
    if (auto* p = findChild<QToolButton*>(QStringLiteral("listModeButton")))
        p->setDown(false);
    ShowThumbnailPage();
}

void CKvFileDialog::ShowOwnPage(QFileDialog::ViewMode mode)
{
    // Only a switch from the thumbnail page brings its picks: the list and
    // the detail view share one selection, which a switch between them keeps.
    const bool bFromThumbnails = IsThumbnailPageShowing();
    // This brings one of the base dialog's pages to the front, so the question whether the
    // thumbnails were showing has to be answered before it.
    setViewMode(mode);
    if (auto* p = findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn")))
        p->setDown(false);
    // Stops the drawing but keeps the rows and finished pictures, so a return to the page does not
    // start over.
    PauseThumbDrawing(true);
    if (bFromThumbnails)
        CopyThumbnailSelection(true);
}

void CKvFileDialog::showDetail() { ShowOwnPage(QFileDialog::Detail); }

void CKvFileDialog::showList() { ShowOwnPage(QFileDialog::List); }

// ---- Navigation ---------------------------------------------------------------------

void CKvFileDialog::enterFolderThmbLV(QModelIndex index)
{
    // A double click on a file does nothing; only folders and volumes are entered.
    if (!index.isValid() || index.data(kKindRole).toInt() != kFolderKind)
        return;
    const QString path = index.data(kPathRole).toString();
    EnterDirectory(path);
    // setDirectory does not raise the base dialog's directoryEntered signal, so the slot is called
    // directly; it is the one that emits myDirectoryEntered.
    directoryEntered(path);
}

void CKvFileDialog::directoryEntered(QString dir)
{
    // FillThumbnailView may clear its argument, while the signal has to carry the path as it was
    // received.
    QString copy = dir;
    FillThumbnailView(copy);
    emit myDirectoryEntered(dir);
}

void CKvFileDialog::backForwardAllMode()
{
    // The click carries no path, so the folder is read back from the dialog, which has moved by
    // then.
    QString dir = CurrentDirectoryPath();
    FillThumbnailView(dir);
    emit backForward();
}

void CKvFileDialog::filterSelected(QString)
{
    // The argument is not needed: FillThumbnailView reads the filter from the type box itself.
    QString dir = CurrentDirectoryPath();
    FillThumbnailView(dir);
}

void CKvFileDialog::EnterDirectory(const QString& strDir)
{
    // The base dialog would take a text such as "My Computer" for a folder name, so every spelling
    // of the computer level is turned into an empty path first.
    QString copy = IsComputerLevel(strDir) ? QString() : strDir;
    setDirectory(copy);
    FillThumbnailView(copy);
}

// ---- Hidden entries -----------------------------------------------------------------

void CKvFileDialog::showHiddenFilesAction(bool bHide)
{
    if (!IsThumbnailPageShowing())
        return;
    // Contrary to its name, a true bHide makes hidden entries visible: it adds the Hidden flag to
    // the base dialog's filter and, below, to the page's own.
    setFilter(bHide ? (filter() | QDir::Hidden) : (filter() & ~QDir::Hidden));
    // Compared before the flag is set, so that the signal goes out only on a real change, while
    // the page is listed again in either case.
    const bool boChanged = m_thumbnailFilters.testFlag(QDir::Hidden) != bHide;
    m_thumbnailFilters.setFlag(QDir::Hidden, bHide);
    QString dir = CurrentDirectoryPath();
    FillThumbnailView(dir);
    if (boChanged)
        emit hiddenEntriesShown(bHide);
}

void CKvFileDialog::filedialogHideFilesAction()
{
    auto* pAction = findChild<QAction*>(QStringLiteral("qt_show_hidden_action"));
    if (!pAction || IsThumbnailPageShowing())
        return;
    // The action has already toggled when this runs. If the page's flag agrees with it, nothing
    // changed and no signal is sent.
    if (m_thumbnailFilters.testFlag(QDir::Hidden) == pAction->isChecked())
        return;
    m_thumbnailFilters.setFlag(QDir::Hidden, pAction->isChecked());
    // The page lists again with the new filter when it comes back.
    if (QStandardItemModel* pModel = ThumbnailModel())
        pModel->clear();
    emit hiddenEntriesShown(pAction->isChecked());
}

// ---- Drawing and keys ---------------------------------------------------------------

void CKvFileDialog::PauseThumbDrawing(bool bPause)
{
    // There is no thread until the page has been listed for the first time. Pausing waits for the
    // file being read; resuming begins at the last start index and skips what is already drawn.
    if (!m_pDrawThumbThread)
        return;
    if (bPause)
        m_pDrawThumbThread->Stop();
    else
        m_pDrawThumbThread->Resume();
}

void CKvFileDialog::SetThumbnailSize(int w, int h)
{
    // Icons already painted and the thread's box keep the old size until the next
    // FillThumbnailView; only the view's grid and icon size change at once.
    m_thumbnailSize = QSize(w, h);
    if (m_pThumbnailListView) {
        m_pThumbnailListView->setGridSize(QSize(w + 20, h + 20));
        m_pThumbnailListView->setIconSize(QSize(w, h));
    }
}

bool CKvFileDialog::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress && m_pParentWidget) {
        const auto* pKey = static_cast<QKeyEvent*>(ev);
        const QKeyCombination combined = pKey->keyCombination();
        // Leaving and moving the focus are the embedding dialog's to decide.
        if (combined == QKeyCombination(Qt::Key_Escape) || combined == QKeyCombination(Qt::Key_Tab) ||
            combined == QKeyCombination(Qt::ControlModifier, Qt::Key_Tab) ||
            combined == QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab))
            return m_pParentWidget->eventFilter(obj, ev);
    }
    return QFileDialog::eventFilter(obj, ev);
}
