/*
 * Lets the operator pick one template, from cascading lists read from the database or from a strip
 * of recent pictures, and hands the path and its paper bit back through the caller's
 * MINILAB_SELECT_TEMPLATE_INFO. Template type 1 loads the IdPhoto table into a linked tree of
 * papers, areas, applications and templates, then moves through it with three current pointers;
 * type 2 queries eFrame again as its lists change. A list decides what the ones below it hold, so
 * refills run from the paper size downwards. The selected table row supplies the file name for the
 * path that preview, OK button and result share.
 */
#include "CSelectTemplateDialog.h"

#include "CKvImgRW5.h"
#include "KVTool5.h"
#include "MessageSink.h"
#include "PromptLayer.h"
#include "RecordsConnection.h"
#include "SkinFiles.h"
#include "TemplatePaths.h"
#include "TesselPlaces.h"
#include "TranslateLookups.h"

#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

#include <algorithm>
#include <vector>

namespace {

// The paper sizes a template can be made for: database id, list text and
// the bit of the caller's paper mask. The folder of a size is "P" + text.
struct TemplatePaper
{
    int iPaperId;
    const char* pszText;
    quint32 uBit;
};

// The ids have gaps, so they are searched for and never used as an index. Each bit is distinct and
// several may be set in the caller's mask: 0x05 lets through 4x6 and 6x8.
constexpr TemplatePaper kTemplatePapers[] = {
    {1, "4x6", 0x01}, {2, "5x7", 0x02}, {3, "6x8", 0x04}, {4, "6x9", 0x08}, {12, "8x10", 0x10}, {13, "8x12", 0x20},
};

const TemplatePaper* PaperById(int iPaperId)
{
    for (const TemplatePaper& paper : kTemplatePapers)
        if (paper.iPaperId == iPaperId)
            return &paper;
    // An id outside the table gives null. Ids fresh from the database have to be tested for it
    // before use.
    return nullptr;
}

const TemplatePaper* PaperByBit(quint32 uBit)
{
    // The whole value is compared, so 0 or a mask with two bits set finds no paper.
    for (const TemplatePaper& paper : kTemplatePapers)
        if (paper.uBit == uBit)
            return &paper;
    return nullptr;
}

// A folder or file name taken from the database must name one entry inside
// its template folder.
bool IsPlainName(const QString& strName)
{
    // An empty name passes, which GetSelectedTemplatePath relies on for a frame whose group folder
    // is empty. Names that must not be empty go through IsPlainFileName.
    return !strName.contains(QLatin1Char('/')) && !strName.contains(QLatin1Char('\\')) &&
           strName != QLatin1String(".") && strName != QLatin1String("..");
}

bool IsPlainFileName(const QString& strName) { return !strName.isEmpty() && IsPlainName(strName); }

bool HasDotParts(const QString& strPath)
{
    // Only whole parts count: "P4x6/../b.jpg" is caught, "P4x6/a..b.jpg" is not. The separators
    // are converted first, so that a Windows path with backslashes is split as well.
    const QStringList parts = QDir::fromNativeSeparators(strPath).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."));
}

bool IsTemplateFile(const QString& strPath) { return !strPath.isEmpty() && QFileInfo(strPath).isFile(); }

// A line of the recent template's label: the name whole, or, when it is
// wider than the label, cut at the label's edge with an ellipsis.
QString FitLabelLine(QLabel* pLabel, const QString& strText)
{
    // The style sheet can change the label's font, and that font is set only when the label is
    // polished. Measured earlier, the text could be cut at the wrong place.
    pLabel->ensurePolished();
    return pLabel->fontMetrics().elidedText(strText, Qt::ElideRight, pLabel->contentsRect().width());
}

template <class T>
void DeleteWidget(T*& pWidget)
{
    // Deleting a child also takes it out of its parent's list of children, so the dialog's base
    // destructor does not delete it again. A null pointer is accepted, and the member is null
    // afterwards.
    delete pWidget;
    pWidget = nullptr;
}

} // namespace

QString CSelectTemplateDialog::ConnectionName() { return QStringLiteral("SelectTemplateDialog_Tessel"); }

CSelectTemplateDialog::CSelectTemplateDialog(MINILAB_SELECT_TEMPLATE_INFO* pInfo, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_pTemplateInfo(pInfo)
{
    // pInfo must not be null and has to outlive the dialog: the slots read it while the dialog is
    // open, and ok and cancel write the result into it.
    setFixedSize(560, 600);

    // This title stays when either the translation file or its entry for the dialog title cannot
    // be read.
    QString strTitle = QStringLiteral("Template");
    {
        CKVTool5 tool;
        QDomDocument doc;
        if (tool.InitialTranslateDate(pInfo->bLanguage, pInfo->strAppFolder + QStringLiteral("/Translate"),
                                      QStringLiteral("Zelvio_Minilab"), &doc)) {
            QString strText, strFont;
            int iFontSize = 12;
            if (tool.GetTranslateData(&doc, QStringLiteral("CSelectTemplateDialog"), QStringLiteral("DialogTitle"),
                                      &strText, &strFont, &iFontSize, QStringLiteral("Arial"), 12))
                strTitle = strText;
        }
    }
    setWindowTitle(strTitle);

    // Type 2 gets one topic list, other types get a region and an application list. The set that
    // does not apply is never created, which is why the functions filling these lists test their
    // pointer first.
    const bool boFrame = pInfo->bTemplateType == 2;
    // The helper returns a plain QWidget pointer, so each call casts back to the type it has just
    // created. The object names are what id selectors in a style sheet match.
    auto named = [](QWidget* pWidget, const char* pszName) {
        pWidget->setObjectName(QString::fromLatin1(pszName));
        return pWidget;
    };
    m_pOkButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Ok"), this), "OkButton"));
    m_pCancelButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton"));
    m_pRecentlyGroupBox = static_cast<QGroupBox*>(named(new QGroupBox(QString(), this), "RecentlyGroupBox"));
    m_pRecentlyLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Recently"), this), "RecentlyLabel"));
    m_pTemplateGroupBox = static_cast<QGroupBox*>(named(new QGroupBox(QString(), this), "TemplateGroupBox"));
    m_pRecentlyListWidget = static_cast<QListWidget*>(named(new QListWidget(this), "RecentlyListWidget"));
    m_pPhotoSizeLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Photo Size"), this), "PhotoSizeLabel"));
    m_pPhotoSizeComboBox = static_cast<QComboBox*>(named(new QComboBox(this), "PhotoSizeComboBox"));
    m_pTemplatePaperSizeLabel = static_cast<QLabel*>(named(new QLabel(QString(), this), "TemplatePaperSizeLabel"));
    if (boFrame) {
        m_pTopicNameComboBox = static_cast<QComboBox*>(named(new QComboBox(this), "TopicNameComboBox"));
    } else {
        m_pRegionNameComboBox = static_cast<QComboBox*>(named(new QComboBox(this), "RegionNameComboBox"));
        m_pApplicationComboBox = static_cast<QComboBox*>(named(new QComboBox(this), "ApplicationComboBox"));
        m_pApplicationComboBox->setMaxVisibleItems(20);
    }
    m_pTemplateTableWidget = static_cast<QTableWidget*>(named(new QTableWidget(this), "TemplateTableWidget"));
    m_pShowTemplateLabel = static_cast<QLabel*>(named(new QLabel(QString(), this), "ShowTemplateLabel"));

    // Both buttons are connected ahead of the early return for a database that does not open, so
    // Cancel has its slot in that case too.
    connect(m_pOkButton, &QPushButton::clicked, this, &CSelectTemplateDialog::ok);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CSelectTemplateDialog::cancel);

    LoadSkin();
    // This has to follow LoadSkin, because the grey pixmap is made in the size the label has at
    // this moment.
    ShowBlankPreview();

    m_pRecentlyListWidget->setDragEnabled(false);
    m_pRecentlyListWidget->setViewMode(QListView::IconMode);
    m_pRecentlyListWidget->setUniformItemSizes(true);
    m_pRecentlyListWidget->setIconSize(QSize(80, 80));
    m_pRecentlyListWidget->setSpacing(15);
    m_pRecentlyListWidget->setFlow(QListView::LeftToRight);
    m_pRecentlyListWidget->setMovement(QListView::Static);
    m_pRecentlyListWidget->setAcceptDrops(false);
    m_pRecentlyListWidget->setSelectionMode(QAbstractItemView::SingleSelection);

    // The picture reader comes from the program folder, never from a folder
    // the request names.
    {
        CKVTool5 tool;
        // The reader may be null, and each use tests for it. Without one the preview stays grey,
        // the recent strip stays empty, and an ID template counts as usable as soon as its file
        // exists.
        m_pImgRW = static_cast<CKvImgRW5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvImgRW5")));
    }

    // A connection of the chooser's own: whatever connection other code
    // holds stays as it is. The chooser only reads, so a missing database
    // file is not created.
    m_db = tessel::records::RegisterConnection(ConnectionName(), pInfo->strDbFile,
                                               tessel::records::ConnectionSettings::None);
    // Qt applies connect options only when the connection is opened, so they are set before open.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!m_db.open()) {
        tessel::ShowMessage(tessel::MessageKind::About, QString(), QStringLiteral("Open database fail!!"));
        m_pOkButton->setEnabled(false); // nothing can be chosen; Cancel still closes
        return;
    }
    m_boDbOpen = true;

    // These three point into the tree that starts at m_pIdPaperList and own nothing. They are
    // valid only as long as that tree is.
    m_pCurIdPaper = nullptr;
    m_pCurIdApplication = nullptr;
    m_pCurIdArea = nullptr;

    m_pTemplateTableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTemplateTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTemplateTableWidget->verticalHeader()->setVisible(false);
    m_pTemplateTableWidget->verticalHeader()->setDefaultSectionSize(30);
    m_pTemplateTableWidget->horizontalHeader()->setVisible(false);
    m_pTemplateTableWidget->horizontalHeader()->setStretchLastSection(true);
    m_pTemplateTableWidget->setColumnCount(1);

    // The tree comes first, since for type 1 the paper list is filled from it. For other types the
    // call returns at once.
    LoadIdPhotoTree(pInfo->bTemplateType);
    FillPhotoSizeComboBox(pInfo->bTemplateType);

    // A recent path is offered only when its paper bit is in the caller's mask. AddRecentlyItem
    // also drops a path whose picture cannot be read, so the strip can be shorter than
    // lstRecently.
    for (const QString& strPath : pInfo->lstRecently)
        if ((quint32(TemplatePaperCode(strPath, pInfo->bTemplateType)) & pInfo->dwPaperSize) && !HasDotParts(strPath))
            AddRecentlyItem(m_pRecentlyListWidget, strPath, QSize(70, 70));

    // The list signals are connected between two steps that need opposite things. The first fill
    // above sets up all levels by itself and needs no slots, while SelectTemplateByPath below only
    // sets list indexes and depends on the slots to refill the levels underneath.
    connect(m_pPhotoSizeComboBox, &QComboBox::currentIndexChanged, this, &CSelectTemplateDialog::PaperSizeChanged);
    if (pInfo->bTemplateType == 1) {
        connect(m_pRegionNameComboBox, &QComboBox::currentIndexChanged, this, &CSelectTemplateDialog::IdRegionChanged);
        connect(m_pApplicationComboBox, &QComboBox::currentIndexChanged, this,
                &CSelectTemplateDialog::ApplicationChanged);
    } else if (boFrame) {
        connect(m_pTopicNameComboBox, &QComboBox::currentIndexChanged, this,
                &CSelectTemplateDialog::EFrameRegionChanged);
    }
    connect(m_pTemplateTableWidget, &QTableWidget::itemClicked, this, &CSelectTemplateDialog::temlpateItemClicked);
    connect(m_pRecentlyListWidget, &QListWidget::itemClicked, this, &CSelectTemplateDialog::recentlyItemClicked);

    // Selecting a row from code does not emit itemClicked, so the preview and the OK button are
    // brought up to date by hand. The button comes last because for type 1 UpdateOkButton may also
    // turn the preview grey again.
    SelectTemplateByPath();
    UpdatePreview();
    TranslateDialog(this, pInfo->bLanguage, pInfo->strAppFolder, QStringLiteral("CSelectTemplateDialog"));
    UpdateOkButton();
}

CSelectTemplateDialog::~CSelectTemplateDialog()
{
    // No list change of the teardown reaches a slot.
    for (QObject* pChild : children())
        pChild->disconnect(this);

    if (m_pRecentlyListWidget)
        m_pRecentlyListWidget->clear();
    DeleteWidget(m_pOkButton);
    DeleteWidget(m_pCancelButton);
    DeleteWidget(m_pRecentlyListWidget);
    DeleteWidget(m_pRecentlyGroupBox);
    DeleteWidget(m_pRecentlyLabel);
    DeleteWidget(m_pTemplateGroupBox);
    if (m_pTemplateTableWidget)
        m_pTemplateTableWidget->clearContents();
    DeleteWidget(m_pPhotoSizeLabel);
    DeleteWidget(m_pPhotoSizeComboBox);
    DeleteWidget(m_pRegionNameComboBox);
    DeleteWidget(m_pApplicationComboBox);
    DeleteWidget(m_pTopicNameComboBox);
    DeleteWidget(m_pTemplateTableWidget);
    DeleteWidget(m_pShowTemplateLabel);
    DeleteWidget(m_pTemplatePaperSizeLabel);

    CKVTool5 tool;
    // Given back through CKVTool5 as the counterpart of CreateRZ7Class; the constructor's tool
    // object was a local one and is long gone.
    tool.ReleaseRZ7Class(&m_pImgRW);

    // The connection goes with the dialog: every query was local, so none
    // holds it any more.
    const QString strConnection = m_db.connectionName();
    if (m_db.isOpen())
        m_db.close();
    // m_db is itself a handle on the connection, and Qt reports a connection as still in use if
    // removeDatabase is called while a handle remains. The name had to be read before this,
    // because an empty handle has none.
    m_db = QSqlDatabase();
    if (!strConnection.isEmpty())
        QSqlDatabase::removeDatabase(strConnection);

    // By now the slots that walk the tree are disconnected and the widgets that showed it are
    // deleted.
    FreeIdPhotoTree();
}

void CSelectTemplateDialog::LoadSkin()
{
    setStyleSheet(LoadDialogSkin(QStringLiteral("CSelectTemplateDialog"), m_pTemplateInfo->bLanguage));
    // The skin places the widgets; polish them now so their sizes are known.
    for (QWidget* pChild : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        pChild->ensurePolished();
}

void CSelectTemplateDialog::ShowBlankPreview()
{
    if (!m_pShowTemplateLabel)
        return;
    QPixmap blank(m_pShowTemplateLabel->size());
    blank.fill(Qt::gray);
    m_pShowTemplateLabel->setPixmap(blank);
}

// ---- the ID-photo tree ----

void CSelectTemplateDialog::LoadIdPhotoTree(int iTemplateType)
{
    // The tree is built in four passes, one for each level, with a query for each parent node from
    // the second pass on. Every result is read to its end before the same query object is prepared
    // again. A failed query leaves that one parent without children, while a failure of the first
    // leaves the whole tree empty.
    if (iTemplateType != 1)
        return;
    const quint32 uMask = m_pTemplateInfo->dwPaperSize;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT DISTINCT PaperId FROM IdPhoto WHERE UserDefine=1 OR UserDefine=0")))
        return;
    std::vector<int> ids;
    while (query.next())
        ids.push_back(query.value(0).toInt());
    m_iIdPaperCount = 0;
    // The tail pointer holds the address of the link to fill next: first the list head, then the
    // pNext of the node just added. Nodes keep the order of the query, and the first one needs no
    // special case. The lower levels are linked in the same way.
    ID_PAPER_INFO** ppPaperTail = &m_pIdPaperList;
    for (const int iPaperId : ids) {
        const TemplatePaper* pPaper = PaperById(iPaperId);
        // Papers that are unknown or outside the mask never enter the tree, so PaperById finds an
        // entry for every paper in it.
        if (!pPaper || !(pPaper->uBit & uMask))
            continue;
        auto* pNew = new ID_PAPER_INFO;
        pNew->iPaperId = iPaperId;
        pNew->strPaperKey = QStringLiteral("P") + QString::fromLatin1(pPaper->pszText);
        *ppPaperTail = pNew;
        ppPaperTail = &pNew->pNext;
        ++m_iIdPaperCount;
    }

    for (ID_PAPER_INFO* pPaper = m_pIdPaperList; pPaper; pPaper = pPaper->pNext) {
        query.prepare(QStringLiteral("SELECT DISTINCT Area FROM IdPhoto WHERE PaperId=? AND UserDefine<>99"));
        query.addBindValue(pPaper->iPaperId);
        if (!query.exec())
            continue;
        ID_AREA_INFO** ppAreaTail = &pPaper->pFirstArea;
        while (query.next()) {
            auto* pArea = new ID_AREA_INFO;
            pArea->strArea = query.value(0).toString();
            *ppAreaTail = pArea;
            ppAreaTail = &pArea->pNext;
            ++pPaper->iAreaCount;
        }
    }

    for (ID_PAPER_INFO* pPaper = m_pIdPaperList; pPaper; pPaper = pPaper->pNext) {
        for (ID_AREA_INFO* pArea = pPaper->pFirstArea; pArea; pArea = pArea->pNext) {
            // DISTINCT covers all eleven columns. Two rows that differ only in mm therefore give
            // two applications, and the next pass gives each its own copy of the same template
            // list.
            query.prepare(QStringLiteral(
                "SELECT DISTINCT Region, RegionName, Name, ApplicationName, mm, inch, Id1Width, Id1Height, Id2Width, "
                "Id2Height, IdUnit FROM IdPhoto WHERE PaperId=? AND Area=? AND UserDefine<>99"));
            query.addBindValue(pPaper->iPaperId);
            query.addBindValue(pArea->strArea);
            if (!query.exec())
                continue;
            ID_APPLICATION_INFO** ppAppTail = &pArea->pFirstApplication;
            while (query.next()) {
                auto* pApp = new ID_APPLICATION_INFO;
                pApp->strRegion = query.value(0).toString();
                pApp->strRegionName = query.value(1).toString();
                pApp->strName = query.value(2).toString();
                pApp->strApplicationName = query.value(3).toString();
                pApp->strMm = query.value(4).toString();
                pApp->strInch = query.value(5).toString();
                pApp->strId1Width = query.value(6).toString();
                pApp->strId1Height = query.value(7).toString();
                pApp->strId2Width = query.value(8).toString();
                pApp->strId2Height = query.value(9).toString();
                pApp->iIdUnit = query.value(10).toInt();
                *ppAppTail = pApp;
                ppAppTail = &pApp->pNext;
                ++pArea->iApplicationCount;
            }
        }
    }

    // Each application lists the templates of its own folder (Region and
    // Name), also when another one shows the same names.
    for (ID_PAPER_INFO* pPaper = m_pIdPaperList; pPaper; pPaper = pPaper->pNext) {
        for (ID_AREA_INFO* pArea = pPaper->pFirstArea; pArea; pArea = pArea->pNext) {
            for (ID_APPLICATION_INFO* pApp = pArea->pFirstApplication; pApp; pApp = pApp->pNext) {
                query.prepare(QStringLiteral("SELECT GroupName, UserDefine, FileName FROM IdPhoto WHERE PaperId=? AND "
                                             "Area=? AND RegionName=? AND ApplicationName=? AND Region=? AND Name=?"));
                query.addBindValue(pPaper->iPaperId);
                query.addBindValue(pArea->strArea);
                query.addBindValue(pApp->strRegionName);
                query.addBindValue(pApp->strApplicationName);
                query.addBindValue(pApp->strRegion);
                query.addBindValue(pApp->strName);
                if (!query.exec())
                    continue;
                ID_TEMPLATE_INFO** ppTail = &pApp->pFirstTemplate;
                while (query.next()) {
                    const int iUserDefine = query.value(1).toInt();
                    // Rows marked 99 were already kept out of the passes above, but 999 is dropped
                    // only here. An application whose rows are all 999 stays in its list with no
                    // templates, and choosing it shows an empty table.
                    if (iUserDefine == 99 || iUserDefine == 999)
                        continue;
                    auto* pTemplate = new ID_TEMPLATE_INFO;
                    pTemplate->iUserDefine = iUserDefine;
                    pTemplate->strGroupName = query.value(0).toString();
                    pTemplate->strFileName = query.value(2).toString();
                    pTemplate->strCaption = pApp->strMm + QLatin1Char(' ') + pTemplate->strGroupName;
                    *ppTail = pTemplate;
                    ppTail = &pTemplate->pNext;
                    // FillIdTemplateTable sizes its table by this count, so it must equal the
                    // length of the list.
                    ++pApp->iTemplateCount;
                }
            }
        }
    }
}

void CSelectTemplateDialog::FreeIdPhotoTree()
{
    // Each list is emptied from its head, children before their parent. The next link is saved in
    // the parent before the node is deleted, so no freed node is read. An empty tree passes
    // straight through.
    while (ID_PAPER_INFO* pPaper = m_pIdPaperList) {
        while (ID_AREA_INFO* pArea = pPaper->pFirstArea) {
            while (ID_APPLICATION_INFO* pApp = pArea->pFirstApplication) {
                while (ID_TEMPLATE_INFO* pTemplate = pApp->pFirstTemplate) {
                    pApp->pFirstTemplate = pTemplate->pNext;
                    delete pTemplate;
                }
                pArea->pFirstApplication = pApp->pNext;
                delete pApp;
            }
            pPaper->pFirstArea = pArea->pNext;
            delete pArea;
        }
        m_pIdPaperList = pPaper->pNext;
        delete pPaper;
    }
    // All pointers into the tree are cleared with it, so a later fill finds null and not a deleted
    // node.
    m_iIdPaperCount = 0;
    m_pIdPaperList = nullptr;
    m_pCurIdPaper = nullptr;
    m_pCurIdArea = nullptr;
    m_pCurIdApplication = nullptr;
}

// ---- the lists ----

void CSelectTemplateDialog::FillPhotoSizeComboBox(unsigned char bTemplateType)
{
    const quint32 uMask = m_pTemplateInfo->dwPaperSize;
    if (bTemplateType == 1) {
        // The ID papers are the ID templates' own, linked by their id.
        std::vector<int> ids;
        for (ID_PAPER_INFO* pPaper = m_pIdPaperList; pPaper; pPaper = pPaper->pNext)
            ids.push_back(pPaper->iPaperId);
        // The query that supplied the papers has no ORDER BY, so the order shown is made here.
        // Each entry carries its paper id as item data, and the tree node is found again by that
        // id.
        std::sort(ids.begin(), ids.end());
        m_pPhotoSizeComboBox->clear();
        for (const int iPaperId : ids)
            m_pPhotoSizeComboBox->addItem(QString::fromLatin1(PaperById(iPaperId)->pszText), iPaperId);
        // With no entries the index stays at -1. m_pCurIdPaper is then null, and the three fills
        // below empty their lists.
        m_pPhotoSizeComboBox->setCurrentIndex(0);
        m_pCurIdPaper = nullptr;
        if (m_pPhotoSizeComboBox->currentIndex() >= 0) {
            const int iPaperId = m_pPhotoSizeComboBox->currentData().toInt();
            for (ID_PAPER_INFO* pPaper = m_pIdPaperList; pPaper; pPaper = pPaper->pNext)
                if (pPaper->iPaperId == iPaperId) {
                    m_pCurIdPaper = pPaper;
                    break;
                }
        }
        // The order matters: each fill reads the current pointer set by the one before it, from
        // paper to area to application to template.
        FillRegionNameComboBox();
        FillApplicationComboBox();
        FillIdTemplateTable();
        return;
    }
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT DISTINCT PaperId FROM eFrame ORDER BY PaperId ASC"))) {
        m_pPhotoSizeComboBox->clear();
        while (query.next()) {
            const TemplatePaper* pPaper = PaperById(query.value(0).toInt());
            if (pPaper && (pPaper->uBit & uMask))
                m_pPhotoSizeComboBox->addItem(QString::fromLatin1(pPaper->pszText), pPaper->iPaperId);
        }
    }
    // The first paper has to be current before the topics are read, because their query takes its
    // id.
    m_pPhotoSizeComboBox->setCurrentIndex(0);
    if (bTemplateType == 2) {
        FillTopicNameComboBox();
        FillFrameTemplateTable();
    }
}

void CSelectTemplateDialog::FillTopicNameComboBox()
{
    if (!m_pTopicNameComboBox)
        return;
    m_pTopicNameComboBox->clear();
    if (m_pPhotoSizeComboBox->currentIndex() < 0)
        return;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT DISTINCT GroupName, GroupFolderName FROM eFrame WHERE PaperId=? AND "
                                 "(UserDefine=0 OR UserDefine=1)"));
    query.addBindValue(m_pPhotoSizeComboBox->currentData().toInt());
    if (!query.exec())
        return;
    std::vector<std::pair<QString, QString>> groups;
    while (query.next())
        groups.emplace_back(query.value(0).toString(), query.value(1).toString());
    // The text shown is the group name and the item data its folder. The table is filled by name,
    // while SelectTemplateByPath, which has only a path to go by, searches by folder.
    for (const auto& group : groups)
        m_pTopicNameComboBox->addItem(group.first, group.second);
}

void CSelectTemplateDialog::FillFrameTemplateTable()
{
    const int p = m_pPhotoSizeComboBox->currentIndex();
    const int g = m_pTopicNameComboBox ? m_pTopicNameComboBox->currentIndex() : -1;
    // The old rows go before the test, so a missing paper or topic leaves an empty table and not
    // the files of the earlier choice.
    m_pTemplateTableWidget->clearContents();
    m_pTemplateTableWidget->setRowCount(0);
    if (p < 0 || g < 0)
        return;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT FileName, UserDefine FROM eFrame WHERE PaperId=? AND GroupName=? AND "
                                 "UserDefine<>99 AND UserDefine<>999"));
    query.addBindValue(m_pPhotoSizeComboBox->itemData(p).toInt());
    query.addBindValue(m_pTopicNameComboBox->itemText(g));
    if (!query.exec())
        return;
    // The SQLite driver does not tell the number of rows in advance, so they are collected first
    // and the table is sized once.
    std::vector<std::pair<QString, int>> rows;
    while (query.next())
        rows.emplace_back(query.value(0).toString(), query.value(1).toInt());
    m_pTemplateTableWidget->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* pItem = new QTableWidgetItem(rows[i].first);
        // GetSelectedTemplatePath reads both values back: role +1 is the file name, role +2 the
        // UserDefine number that decides between the program's folder and the user's. Leaving out
        // the editable flag keeps the name from being changed in the table.
        pItem->setData(Qt::UserRole + 1, rows[i].first);
        pItem->setData(Qt::UserRole + 2, rows[i].second);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_pTemplateTableWidget->setItem(i, 0, pItem);
    }
}

void CSelectTemplateDialog::FillRegionNameComboBox()
{
    if (!m_pRegionNameComboBox)
        return;
    m_pRegionNameComboBox->clear();
    if (!m_pCurIdPaper || !m_pCurIdPaper->pFirstArea) {
        m_pCurIdArea = nullptr;
        return;
    }
    for (ID_AREA_INFO* pArea = m_pCurIdPaper->pFirstArea; pArea; pArea = pArea->pNext)
        m_pRegionNameComboBox->addItem(pArea->strArea);
    m_pRegionNameComboBox->setCurrentIndex(0);
    // Set after the list is filled, because clear can run IdRegionChanged with -1, which nulls
    // this pointer. During construction no slot is connected yet, so nothing else would set it.
    m_pCurIdArea = m_pCurIdPaper->pFirstArea;
}

void CSelectTemplateDialog::FillApplicationComboBox()
{
    if (!m_pApplicationComboBox)
        return;
    m_pApplicationComboBox->clear();
    if (!m_pCurIdArea || !m_pCurIdArea->pFirstApplication) {
        m_pCurIdApplication = nullptr;
        return;
    }
    for (ID_APPLICATION_INFO* pApp = m_pCurIdArea->pFirstApplication; pApp; pApp = pApp->pNext)
        m_pApplicationComboBox->addItem(pApp->strRegionName + QLatin1Char('-') + pApp->strApplicationName);
    m_pApplicationComboBox->setCurrentIndex(0);
    // As with the area, this is set after the fill, since clear may have run ApplicationChanged
    // with -1.
    m_pCurIdApplication = m_pCurIdArea->pFirstApplication;
}

void CSelectTemplateDialog::FillIdTemplateTable()
{
    m_pTemplateTableWidget->clearContents();
    m_pTemplateTableWidget->setRowCount(0);
    if (!m_pCurIdApplication || !m_pCurIdApplication->pFirstTemplate)
        return;
    m_pTemplateTableWidget->setRowCount(m_pCurIdApplication->iTemplateCount);
    int i = 0;
    for (ID_TEMPLATE_INFO* pTemplate = m_pCurIdApplication->pFirstTemplate; pTemplate; pTemplate = pTemplate->pNext) {
        // The caption already holds mm and group name. With the application "Visa", mm "35x45" and
        // group "A", the row reads "Visa 35x45 A". The roles are the same as in the frame table.
        auto* pItem = new QTableWidgetItem(
            QStringLiteral("%1 %2").arg(m_pCurIdApplication->strApplicationName, pTemplate->strCaption));
        pItem->setData(Qt::UserRole + 1, pTemplate->strFileName);
        pItem->setData(Qt::UserRole + 2, pTemplate->iUserDefine);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_pTemplateTableWidget->setItem(i++, 0, pItem);
    }
}

// ---- list changes ----

void CSelectTemplateDialog::PaperSizeChanged(int i)
{
    // Refilling the table drops its selected row, so the preview turns grey and OK is off until a
    // template is chosen again.
    if (m_pTemplateInfo->bTemplateType == 2) {
        FillTopicNameComboBox();
        FillFrameTemplateTable();
        ShowBlankPreview();
        m_pOkButton->setEnabled(false);
        return;
    }
    if (m_pTemplateInfo->bTemplateType != 1)
        return;
    // The index is -1 when the list has no current entry, for instance after it was cleared.
    if (i == -1) {
        m_pCurIdPaper = nullptr;
        return;
    }
    if (!m_pIdPaperList)
        return;
    m_pCurIdPaper = nullptr;
    const int iPaperId = m_pPhotoSizeComboBox->itemData(i).toInt();
    for (ID_PAPER_INFO* pPaper = m_pIdPaperList; pPaper; pPaper = pPaper->pNext)
        if (pPaper->iPaperId == iPaperId) {
            m_pCurIdPaper = pPaper;
            break;
        }
    // Refilling a list moves its index, so the slots of the lower lists may already run inside
    // these calls. The explicit sequence ends in the same state, and it also covers a list that
    // turns out empty and whose slot returns early.
    FillRegionNameComboBox();
    FillApplicationComboBox();
    FillIdTemplateTable();
    UpdateOkButton();
}

void CSelectTemplateDialog::IdRegionChanged(int i)
{
    m_pCurIdArea = nullptr;
    if (i == -1 || !m_pCurIdPaper || !m_pCurIdPaper->pFirstArea)
        return;
    // The list was filled in the order of the nodes, so its index is a position in the chain:
    // index 2 follows pNext twice. Should the chain end sooner, the pointer becomes null and the
    // fills below clear their lists.
    ID_AREA_INFO* pArea = m_pCurIdPaper->pFirstArea;
    for (int n = 0; pArea && n < i; ++n)
        pArea = pArea->pNext;
    m_pCurIdArea = pArea;
    FillApplicationComboBox();
    FillIdTemplateTable();
    UpdateOkButton();
}

void CSelectTemplateDialog::ApplicationChanged(int i)
{
    m_pCurIdApplication = nullptr;
    if (i == -1 || !m_pCurIdArea || !m_pCurIdArea->pFirstApplication)
        return;
    // The node is found by position and not by text, because two applications can show the same
    // caption.
    ID_APPLICATION_INFO* pApp = m_pCurIdArea->pFirstApplication;
    for (int n = 0; pApp && n < i; ++n)
        pApp = pApp->pNext;
    m_pCurIdApplication = pApp;
    FillIdTemplateTable();
    UpdateOkButton();
}

void CSelectTemplateDialog::EFrameRegionChanged(int)
{
    FillFrameTemplateTable();
    ShowBlankPreview();
    m_pOkButton->setEnabled(false);
}

// ---- the chosen template ----

QString CSelectTemplateDialog::GetSelectedTemplatePath()
{
    // An empty result means there is no usable choice, and the callers test for that. The table
    // has one column and single selection, so a chosen row is exactly one item.
    const QList<QTableWidgetItem*> selected = m_pTemplateTableWidget->selectedItems();
    if (selected.size() != 1)
        return QString();
    const QTableWidgetItem* pItem = selected.first();
    const QString strFile = pItem->data(Qt::UserRole + 1).toString();
    if (!IsPlainFileName(strFile))
        return QString();
    const QString strFolder =
        pItem->data(Qt::UserRole + 2).toInt() == 0 ? m_pTemplateInfo->strAppFolder : m_pTemplateInfo->strUserFolder;
    const unsigned char bType = m_pTemplateInfo->bTemplateType;
    // For an ID template of paper 4x6 with UserDefine 0 the path is strAppFolder +
    // "/Template/ID/P4x6/" + Region + "/" + Name + "/" + file. Region and Name are folder names
    // here; the lists show RegionName and ApplicationName instead.
    if (bType == 1 && m_pCurIdPaper && m_pCurIdArea && m_pCurIdApplication && m_pCurIdApplication->iTemplateCount > 0) {
        if (!IsPlainFileName(m_pCurIdApplication->strRegion) || !IsPlainFileName(m_pCurIdApplication->strName))
            return QString();
        return strFolder + QStringLiteral("/Template/ID/") + m_pCurIdPaper->strPaperKey + QLatin1Char('/') +
               m_pCurIdApplication->strRegion + QLatin1Char('/') + m_pCurIdApplication->strName + QLatin1Char('/') +
               strFile;
    }
    if (bType == 2 && m_pTopicNameComboBox) {
        // The folder is looked up for this very file, by paper, group name and file name, and not
        // taken from the topic list's item data.
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("SELECT DISTINCT GroupFolderName FROM eFrame WHERE PaperId=? AND GroupName=? AND "
                                     "FileName=? AND (UserDefine=0 OR UserDefine=1)"));
        query.addBindValue(m_pPhotoSizeComboBox->currentData().toInt());
        query.addBindValue(m_pTopicNameComboBox->currentText());
        query.addBindValue(strFile);
        if (!query.exec())
            return QString();
        // No row leaves the group folder empty (two separators in a row).
        const QString strGroupFolder = query.next() ? query.value(0).toString() : QString();
        if (!IsPlainName(strGroupFolder))
            return QString();
        return strFolder + QStringLiteral("/Template/Frame/P") + m_pPhotoSizeComboBox->currentText() +
               QLatin1Char('/') + strGroupFolder + QLatin1Char('/') + strFile;
    }
    return QLatin1Char('/') + strFile;
}

bool CSelectTemplateDialog::TemplateUsable(const QString& strPath)
{
    // The file test comes first, so the reader is never asked for a path that names no file.
    return IsTemplateFile(strPath) && (!m_pImgRW || !m_pImgRW->GetThumbnail(strPath).isNull());
}

void CSelectTemplateDialog::UpdatePreview()
{
    const QString strPath = GetSelectedTemplatePath();
    if (!IsTemplateFile(strPath) || !m_pImgRW) {
        ShowBlankPreview();
        return;
    }
    const QImage image = m_pImgRW->GetThumbnail(strPath);
    if (image.isNull())
        return; // what is shown stays
    const QSize size = m_pShowTemplateLabel->size();
    // The picture is scaled to fit and centred on a grey pixmap of the label's size. In a label of
    // 200 by 200, a picture of 400 by 300 becomes 200 by 150 and is drawn at (0, 25).
    QPixmap preview(size);
    preview.fill(Qt::gray);
    const QPixmap picture = QPixmap::fromImage(image).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&preview);
    painter.drawPixmap((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2, picture);
    painter.end();
    m_pShowTemplateLabel->setPixmap(preview);
}

void CSelectTemplateDialog::UpdateOkButton()
{
    if (!m_boDbOpen) {
        m_pOkButton->setEnabled(false);
        return;
    }
    const bool boSelected = !m_pTemplateTableWidget->selectedItems().isEmpty();
    // The two types apply different tests. A frame needs only a path that can be built, while an
    // ID template must also be an existing file and, when there is a reader, one that yields a
    // picture.
    if (m_pTemplateInfo->bTemplateType == 2) {
        // A row whose path cannot be built cannot be chosen.
        m_pOkButton->setEnabled(boSelected && !GetSelectedTemplatePath().isEmpty());
    } else if (m_pTemplateInfo->bTemplateType == 1) {
        const bool boUsable = TemplateUsable(GetSelectedTemplatePath());
        m_pOkButton->setEnabled(boUsable && boSelected);
        if (!boUsable)
            ShowBlankPreview();
    }
}

void CSelectTemplateDialog::AddRecentlyItem(QListWidget* pList, const QString& strPath, const QSize& size)
{
    if (!m_pImgRW)
        return;
    const QImage image = m_pImgRW->GetThumbnail(strPath);
    if (image.isNull())
        return;
    auto* pItem = new QListWidgetItem(QString(), nullptr, QListWidgetItem::Type);
    // The item has no text; the path kept here is what recentlyItemClicked and ok read back.
    pItem->setData(Qt::UserRole, strPath);
    pList->addItem(pItem);

    QPixmap normal(size);
    // The rest of the square is transparent, so the list's background shows around a picture that
    // is not square. At 70 by 70, a picture of 140 by 100 becomes 70 by 50 and starts at y = 10.
    normal.fill(QColor(0, 0, 0, 0));
    const QImage picture = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&normal);
    painter.drawImage((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2, picture);
    painter.end();
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    // The copy shares its pixels only until it is painted on, so the tint below does not reach the
    // normal picture. The painter was ended above and can be started again on the copy.
    QPixmap selected = normal;
    painter.begin(&selected);
    painter.fillRect(selected.rect(), QColor(0, 0, 180, 30));
    painter.end();
    icon.addPixmap(selected, QIcon::Selected, QIcon::Off);
    pItem->setData(Qt::DecorationRole, icon);
}

void CSelectTemplateDialog::temlpateItemClicked(QTableWidgetItem*)
{
    UpdatePreview();
    // ok takes a selected recent picture before the table row. If the strip kept its selection, a
    // click in the table would still hand over the recent template.
    m_pRecentlyListWidget->clearSelection();
    m_pTemplatePaperSizeLabel->setText(QString());
    m_pTemplatePaperSizeLabel->setToolTip(QString());
    UpdateOkButton();
}

void CSelectTemplateDialog::recentlyItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString strPath = item->data(Qt::UserRole).toString();
    const unsigned char bType = m_pTemplateInfo->bTemplateType;
    const quint32 uBit = quint32(TemplatePaperCode(strPath, bType));
    const TemplatePaper* pPaper = PaperByBit(uBit);
    const QString strPaperText = pPaper ? QString::fromLatin1(pPaper->pszText) : QString();
    const int iPaperId = pPaper ? pPaper->iPaperId : 0;
    QString strLabel, strWhole;
    // Both strings start empty, so a path whose file no longer exists clears the label and its
    // tooltip.
    if (IsTemplateFile(strPath)) {
        strLabel = strPaperText;
        if (bType == 1) {
            // The parts are counted from the end, as the folder in front can have any depth: in
            // ".../P4x6/R/N/a.jpg" the last three are region "R", name "N" and the file. split
            // returns at least one part, so the last one always exists.
            const QStringList parts = QDir::fromNativeSeparators(strPath).split(QLatin1Char('/'));
            const int n = int(parts.size());
            const QString strRegion = n >= 3 ? parts[n - 3] : QString();
            const QString strName = n >= 2 ? parts[n - 2] : QString();
            const QString strFile = parts[n - 1];
            QString strArea, strApplication;
            QSqlQuery query(m_db);
            query.prepare(QStringLiteral("SELECT Area, ApplicationName FROM IdPhoto WHERE PaperId=? AND Region=? AND "
                                         "Name=? AND FileName=? LIMIT 1"));
            query.addBindValue(iPaperId);
            query.addBindValue(strRegion);
            query.addBindValue(strName);
            query.addBindValue(strFile);
            // A matching row supplies the display names. No row leaves both lines blank, and a
            // query that fails falls back on the folder names from the path.
            if (query.exec()) {
                if (query.next()) {
                    strArea = query.value(0).toString();
                    strApplication = query.value(1).toString();
                }
            } else {
                strArea = strRegion;
                strApplication = strName;
            }
            // The tooltip text is put together before the label text grows, because strLabel still
            // holds only the paper size at this point.
            strWhole = strLabel + QLatin1Char('\n') + strArea + QLatin1Char('\n') + strApplication;
            strLabel += QLatin1Char('\n') + FitLabelLine(m_pTemplatePaperSizeLabel, strArea) + QLatin1Char('\n') +
                        FitLabelLine(m_pTemplatePaperSizeLabel, strApplication);
        }
        m_pOkButton->setEnabled(m_boDbOpen);
    }
    m_pTemplatePaperSizeLabel->setText(strLabel);
    // The names whole, also where the label cuts one.
    m_pTemplatePaperSizeLabel->setToolTip(strWhole);
}

void CSelectTemplateDialog::SelectTemplateByPath()
{
    // The least number of parts matches a template folder one level below the drive.
    // "C:/App/Template/ID/P4x6/R/N/a.jpg" has 8 parts and "C:/App/Template/Frame/P4x6/G/a.jpg" has
    // 7. A shorter path selects nothing.
    const QStringList parts = QDir::fromNativeSeparators(m_pTemplateInfo->strTemplatePath).split(QLatin1Char('/'));
    const int n = int(parts.size());
    const unsigned char bType = m_pTemplateInfo->bTemplateType;
    QString strFile;
    if (bType == 1 && n >= 8) {
        // mid(1) drops the "P" of the folder, so "P4x6" becomes the list text "4x6".
        const QString strPaperText = parts[n - 4].mid(1);
        const QString strRegion = parts[n - 3];
        const QString strName = parts[n - 2];
        strFile = parts[n - 1];
        // Paper, region and application are set in this order, because each change of index runs
        // the slot that refills the lists below. An index that is already current emits nothing,
        // but then the lists below already belong to it.
        const int iPaper = m_pPhotoSizeComboBox->findText(strPaperText, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (iPaper >= 0)
            m_pPhotoSizeComboBox->setCurrentIndex(iPaper);
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("SELECT Area, RegionName, ApplicationName FROM IdPhoto WHERE PaperId=? AND "
                                     "Region=? AND Name=? AND FileName=? LIMIT 1"));
        query.addBindValue(m_pPhotoSizeComboBox->currentData().toInt());
        query.addBindValue(strRegion);
        query.addBindValue(strName);
        query.addBindValue(strFile);
        if (query.exec()) {
            QString strArea, strApplication = QStringLiteral("-");
            if (query.next()) {
                strArea = query.value(0).toString();
                // This has to be joined exactly as FillApplicationComboBox does it, since findText
                // compares the whole text.
                strApplication = query.value(1).toString() + QLatin1Char('-') + query.value(2).toString();
            }
            const int iArea = m_pRegionNameComboBox->findText(strArea, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (iArea >= 0)
                m_pRegionNameComboBox->setCurrentIndex(iArea);
            const int iApp =
                m_pApplicationComboBox->findText(strApplication, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (iApp >= 0)
                m_pApplicationComboBox->setCurrentIndex(iApp);
        }
    } else if (bType == 2 && n >= 7) {
        const QString strPaperText = parts[n - 3].mid(1);
        const QString strGroupFolder = parts[n - 2];
        strFile = parts[n - 1];
        const int iPaper = m_pPhotoSizeComboBox->findText(strPaperText, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (iPaper >= 0)
            m_pPhotoSizeComboBox->setCurrentIndex(iPaper);
        // The path holds the folder and not the group name, so the search goes by item data.
        const int iGroup = m_pTopicNameComboBox->findData(strGroupFolder);
        if (iGroup >= 0)
            m_pTopicNameComboBox->setCurrentIndex(iGroup);
    } else {
        return;
    }
    // The first row with this file name is selected. When none matches, the table stays without a
    // selection.
    for (int r = 0; r < m_pTemplateTableWidget->rowCount(); ++r) {
        QTableWidgetItem* pItem = m_pTemplateTableWidget->item(r, 0);
        if (pItem && pItem->data(Qt::UserRole + 1).toString() == strFile) {
            m_pTemplateTableWidget->setCurrentItem(pItem);
            break;
        }
    }
}

// ---- closing ----

void CSelectTemplateDialog::ok()
{
    QString strPath;
    bool boRecent = false;
    // A recent picture wins over a selected table row, because clicking the strip does not clear
    // the table's selection.
    const QList<QListWidgetItem*> recent = m_pRecentlyListWidget->selectedItems();
    if (recent.size() == 1) {
        strPath = recent.first()->data(Qt::UserRole).toString();
        boRecent = true;
    } else if (m_boDbOpen) {
        strPath = GetSelectedTemplatePath();
    }
    // Nothing to hand over: the dialog stays open.
    if (strPath.isEmpty()) {
        m_pOkButton->setEnabled(false);
        return;
    }
    m_pTemplateInfo->strTemplatePath = strPath;
    QStringList& recently = m_pTemplateInfo->lstRecently;
    // The list is kept oldest first. With a, b and c in it, choosing d drops a and leaves b, c, d.
    // A path already listed keeps its place, and so does one picked from the strip.
    if (!boRecent && !recently.contains(strPath)) {
        if (recently.size() > 2)
            recently.removeFirst();
        recently.append(strPath);
    }
    // The field changes its meaning here: it came in as the mask of allowed papers and goes out as
    // the code of the chosen template's paper.
    m_pTemplateInfo->dwPaperSize = quint32(TemplatePaperCode(strPath, m_pTemplateInfo->bTemplateType));
    done(1);
}

void CSelectTemplateDialog::cancel()
{
    done(0);
    // The mask is replaced by 0, while the template path and the recent list stay as the caller
    // passed them.
    m_pTemplateInfo->dwPaperSize = 0;
}

int RunSelectTemplateDialog(MINILAB_SELECT_TEMPLATE_INFO* pTemplate, QWidget* parent, Qt::WindowFlags flags)
{
    // -1 is kept for a null request; ok ends the dialog with 1 and cancel with 0.
    if (!pTemplate)
        return -1;
    // The dialog is local, so its database connection, picture reader and tree are released before
    // the caller gets the result.
    CSelectTemplateDialog dialog(pTemplate, parent, flags);
    return tessel::RunModalDialog(&dialog);
}
