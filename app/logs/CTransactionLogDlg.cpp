// The transaction log viewer: its window, query, clearing and export.

#include "CTransactionLogDlg.h"

#include "LogViewerSupport.h"
#include "StoredValueText.h"
#include "TesselPlaces.h"
#include "TransactionLogForm.h"
#include "TranslateLookups.h"

#include "SqlStatement.h"
#include "SqliteRows.h"

#include <QHash>
#include <QHeaderView>

#include <algorithm>

using namespace tessel::logs;
using tessel::records::ConnectionSettings;

namespace {

const QString kConnection = QStringLiteral("opendatabase1");
constexpr const char* kContext = "CTransactionLogDlg";

QString DayText(int iDay, int iMonth, int iYear)
{
    return QStringLiteral("%1/%2/%3").arg(iDay, 2, 10, QLatin1Char('0')).arg(iMonth, 2, 10, QLatin1Char('0')).arg(iYear);
}

// A decimal number, or 0 for anything else.
int DecimalOrZero(const QString& strText)
{
    bool ok = false;
    const int v = strText.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

QString ApplicationName(int iId)
{
    switch (iId) {
    case 1: return QStringLiteral("Photo");
    case 2: return QStringLiteral("Print All");
    case 3: return QStringLiteral("Index Photo");
    case 4: return QStringLiteral("Id Photo");
    case 5: return QStringLiteral("burn CD");
    case 7: return QStringLiteral("Photo Frame");
    case 8: return QStringLiteral("Collage");
    case 9: return QStringLiteral("Calendar");
    case 10: return QStringLiteral("T-shirt");
    case 11: return QStringLiteral("Mug");
    case 100: return QStringLiteral("Tax1");
    case 101: return QStringLiteral("Tax2");
    case 102: return QStringLiteral("Tax3");
    case 103: return QStringLiteral("Total");
    default: return QString();
    }
}

QString PaperName(int iId, int iMeasureUnit)
{
    static const char* const kInches[] = {"4x6", "5x7", "6x8", "6x9", "3.5x5"};
    static const char* const kMetric[] = {"10 X 15", "13 X 18", "15 X 20", "15 X 23", "9 X 13"};
    if (iId < 1 || iId > 5)
        return QString();
    return QString::fromLatin1(iMeasureUnit ? kInches[iId - 1] : kMetric[iId - 1]);
}

// The text of one cell of a row of the given kind (1 service, 2 to 4 the
// taxes, 5 the total); empty where the kind has nothing.
QString CellText(int iKind, const tagTRANSACTION_ORDER& order, const tagTRANSACTION_SERVICE* pService, int iColumn,
                 bool boBusinessDay, int iMeasureUnit)
{
    switch (iColumn) {
    case 0: return DayText(order.Day, order.Month, order.Year);
    case 1: return boBusinessDay ? DayText(order.Business_Day, order.Business_Month, order.Business_Year) : QString();
    case 2: return QString::number(order.OrderId);
    default: break;
    }
    switch (iKind) {
    case 1:
        switch (iColumn) {
        case 3: return QString::number(pService->ApplicationId);
        case 4: return ApplicationName(pService->ApplicationId);
        case 5: return QString::number(pService->PaperId);
        case 6: return PaperName(pService->PaperId, iMeasureUnit);
        case 7: return QString::number(pService->Quantity);
        case 8: return QString::number(pService->RealQuantity);
        case 9: return pService->UnitPrice.Text();
        case 10: return pService->Price.Text();
        default: return QString();
        }
    case 2:
    case 3:
    case 4:
        switch (iColumn) {
        case 3: return QString::number(98 + iKind); // 100, 101, 102
        case 4: return iKind == 2 ? order.Tax1Name : iKind == 3 ? order.Tax2Name : order.Tax3Name;
        case 10: return (iKind == 2 ? order.Tax1 : iKind == 3 ? order.Tax2 : order.Tax3).Text();
        default: return QString();
        }
    case 5:
        switch (iColumn) {
        case 3: return QStringLiteral("103");
        case 4: return ApplicationName(103);
        case 11: return order.Adjust.Text();
        case 12: return order.PriceWithoutTax.Text();
        case 13: return order.TotalTax.Text();
        case 14: return order.Surcharge.Text();
        case 15: return order.Price.Text();
        default: return QString();
        }
    default: return QString();
    }
}

constexpr int kColumns = 16;

// A tax name as the query reads it: the stored text, or the text of
// another value (MoneyText; empty for NULL).
QString TaxName(const tessel::records::SqliteRows& rows, int iColumn)
{
    switch (rows.KindOf(iColumn)) {
    case tessel::records::SqliteRows::Kind::Text: return rows.Text(iColumn);
    case tessel::records::SqliteRows::Kind::Null: return QString();
    default: return MoneyText(rows.Value(iColumn));
    }
}

// The rows of one Detail query: its orders, shared with the viewer until
// its next query, and per row which order, service and kind it shows.
class TransactionRows : public QueryRows
{
public:
    struct Row
    {
        int iOrder;
        int iService; // in the list's services; -1 for the tax and total rows
        int iKind;
    };
    std::shared_ptr<const TransactionOrderList> list;
    std::vector<Row> rows;
    bool boBusinessDay = false;
    int iMeasureUnit = 0;

    QString Text(int iRow, int iColumn) const override
    {
        const Row& r = rows[size_t(iRow)];
        const tagTRANSACTION_ORDER& order = list->orders[size_t(r.iOrder)];
        return CellText(r.iKind, order, r.iService < 0 ? nullptr : &list->services[size_t(r.iService)], iColumn,
                        boBusinessDay, iMeasureUnit);
    }
};

template <typename W>
W* Find(QObject* pRoot, const char* pszName)
{
    return pRoot->findChild<W*>(QString::fromLatin1(pszName));
}

} // namespace

CTransactionLogDlg::CTransactionLogDlg(LOG_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // 2, 3
    m_pUi = new Ui_CTransactionLogDlg;
    m_iLanguage = pInfo ? pInfo->bLanguage : 1;
    m_pUi->setupUi(this);
    m_pTransactionLabel = Find<QLabel>(this, "TransactionLabel");
    m_pFunctionComboBox = Find<QComboBox>(this, "FunctionComboBox");
    m_pQueryPushButton = Find<QPushButton>(this, "QueryPushButton");
    m_pClearPushButton = Find<QPushButton>(this, "ClearPushButton");
    m_pSavePushButton = Find<QPushButton>(this, "SavePushButton");
    m_pDateGroupBox = Find<QGroupBox>(this, "DateGroupBox");
    m_pAllRadioButton = Find<QRadioButton>(this, "AllRadioButton");
    m_pDateRadioButton = Find<QRadioButton>(this, "DateRadioButton");
    m_pStartDateTimeEdit = Find<QDateTimeEdit>(this, "StartDateTimeEdit");
    m_pEndDateTimeEdit = Find<QDateTimeEdit>(this, "EndDateTimeEdit");
    m_pAllRadioButton->setChecked(true);
    m_pStartDateTimeEdit->setEnabled(false);
    m_pEndDateTimeEdit->setEnabled(false);
    m_pIntervalGroupBox = Find<QGroupBox>(this, "IntervalGroupBox");
    m_pDetailRadioButton = Find<QRadioButton>(this, "DetailRadioButton");
    m_pMonthlyRadioButton = Find<QRadioButton>(this, "MonthlyRadioButton");
    m_pYearlyRadioButton = Find<QRadioButton>(this, "YearlyRadioButton");
    m_pDetailRadioButton->setChecked(true);
    m_pDBTreeWidget = Find<QTreeWidget>(this, "DBTreeWidget");
    // 4 to 11
    ClearOrderList();
    m_strDataFolder = pInfo ? pInfo->strDataFolder : QString();
    OpenDatabase();
    ReadBackendSettings();
    m_iIntervalMode = 0;
    FillFunctionComboBox();
    LoadDateCaptions();
    InitTreeHeader();
    SetCurrentDate();
    // 12
    connect(m_pQueryPushButton, &QPushButton::clicked, this, &CTransactionLogDlg::QueryButtonClicked);
    connect(m_pClearPushButton, &QPushButton::clicked, this, &CTransactionLogDlg::ClearButtonClicked);
    connect(m_pSavePushButton, &QPushButton::clicked, this, &CTransactionLogDlg::SaveButtonClicked);
    connect(m_pAllRadioButton, &QRadioButton::clicked, this, &CTransactionLogDlg::AllRadioBtnClicked);
    connect(m_pDateRadioButton, &QRadioButton::clicked, this, &CTransactionLogDlg::DateRadioBtnClicked);
    // 13
    m_pFunctionComboBox->hide();
    m_pIntervalGroupBox->hide();
    m_pClearPushButton->hide();
    m_pSavePushButton->hide();
    m_pSavePushButton->setEnabled(false);
    // 14
    TranslateDialog(this, static_cast<unsigned char>(m_iLanguage), pInfo ? pInfo->strAppFolder : QString(),
                    QString::fromLatin1(kContext));
}

CTransactionLogDlg::~CTransactionLogDlg()
{
    // The rows go before the memory kept for rows is given back.
    m_pDBTreeWidget->clear();
    QueryRowItem::ReleaseSpareMemory();
    ClearOrderList();
    if (m_db.isOpen())
        m_db.close();
    delete m_pUi;
    m_pUi = nullptr;
}

void CTransactionLogDlg::OpenDatabase()
{
    OpenViewerDatabase(m_db, kConnection, m_strDataFolder + QStringLiteral("/Record.sqlite"),
                       ConnectionSettings::HostName);
}

void CTransactionLogDlg::ReadBackendSettings()
{
    QDomDocument doc;
    m_tool.InitialReadProfile(&doc, m_strDataFolder + QStringLiteral("/N480BackendSet.xml"));
    QString unit, business;
    m_tool.ReadProfile(QStringLiteral("SystemInfo"), QStringLiteral("MeasureUnit"), unit, QStringLiteral("0"), &doc);
    m_tool.ReadProfile(QStringLiteral("StoreInfo"), QStringLiteral("EnableBusinessDay"), business, QStringLiteral("0"),
                       &doc);
    m_iMeasureUnit = DecimalOrZero(unit) != 0 ? 1 : 0;
    m_boBusinessDay = DecimalOrZero(business) > 0;
}

void CTransactionLogDlg::FillFunctionComboBox()
{
    static const char* const kEntries[] = {"All",
                                           "Photo",
                                           "Print All",
                                           "Index",
                                           "ID Photo",
                                           "CD/DVD",
                                           "Fun Photo-All",
                                           "Fun Photo:Template",
                                           "Fun Photo:Collage",
                                           "Fun Photo:Calendar",
                                           "Fun Photo:T-Shirt",
                                           "Fun Photo:Mugs"};
    m_pFunctionComboBox->clear();
    for (const char* pszEntry : kEntries)
        m_pFunctionComboBox->addItem(tr(pszEntry));
    m_pFunctionComboBox->setCurrentIndex(0);
}

void CTransactionLogDlg::LoadDateCaptions()
{
    QDomDocument doc;
    m_tool.InitialTranslateDate(static_cast<unsigned char>(m_iLanguage), tessel::ProgramFolder() + QStringLiteral("/Translate"),
                                QStringLiteral("Zelvio_Minilab"), &doc);
    auto caption = [&](const QString& strText) {
        QString translated, font;
        int iSize = 0;
        if (m_tool.GetTranslateData(&doc, QString::fromLatin1(kContext), strText, &translated, &font, &iSize,
                                    QStringLiteral("Arial"), 12) &&
            !translated.isEmpty())
            return translated;
        return strText;
    };
    m_strSystemTimeCaption = caption(QStringLiteral("System Time"));
    m_strBusinessDateCaption = caption(QStringLiteral("Business Date"));
}

void CTransactionLogDlg::SetCurrentDate()
{
    const QDate today = QDate::currentDate();
    m_pStartDateTimeEdit->setDate(today);
    m_pEndDateTimeEdit->setDate(today);
}

void CTransactionLogDlg::ClearOrderList()
{
    // The rows of a query hold on to its list; the viewer starts a new one.
    if (m_orders.use_count() == 1) {
        m_orders->orders.clear();
        m_orders->services.clear();
    } else {
        m_orders = std::make_shared<TransactionOrderList>();
    }
}

void CTransactionLogDlg::InitTreeHeader()
{
    m_pDBTreeWidget->clear();
    const QStringList titles = {m_strSystemTimeCaption + QStringLiteral("(dd/mm/yyyy)"),
                                m_strBusinessDateCaption + QStringLiteral("(dd/mm/yyyy)"),
                                QStringLiteral("Order Id"),
                                QStringLiteral("Application Id"),
                                QStringLiteral("Application Name"),
                                QStringLiteral("Paper Id"),
                                QStringLiteral("Paper Name"),
                                QStringLiteral("Quantity"),
                                QStringLiteral("Real Quantity"),
                                QStringLiteral("Unit Price"),
                                QStringLiteral("Service Price"),
                                QStringLiteral("Adjust"),
                                QStringLiteral("Total Price without Tax"),
                                QStringLiteral("Tax"),
                                QStringLiteral("Surcharge"),
                                QStringLiteral("Total Price")};
    auto* pHeader = new QTreeWidgetItem(titles);
    m_pDBTreeWidget->setHeaderItem(pHeader);
    // A width of 0 hides a column (its texts stay, and are exported). A
    // column that shows is 100 pixels wide, or as wide as its header text
    // needs ("System Time(dd/mm/yyyy)", "Total Price without Tax").
    QHeaderView* pHeaderView = m_pDBTreeWidget->header();
    pHeaderView->setMinimumSectionSize(0);
    for (int c = 0; c < titles.size(); ++c)
        m_pDBTreeWidget->setColumnWidth(c, std::max(100, pHeaderView->sectionSizeHint(c)));
    m_pDBTreeWidget->setColumnWidth(m_boBusinessDay ? 0 : 1, 0);
    m_pDBTreeWidget->setColumnWidth(3, 0);
    m_pDBTreeWidget->setColumnWidth(5, 0);
    m_pDBTreeWidget->setRootIsDecorated(false);
}

void CTransactionLogDlg::QueryButtonClicked()
{
    if (!AcceptDateRange(m_pDateRadioButton, m_pStartDateTimeEdit, m_pEndDateTimeEdit, m_dtStart, m_dtEnd))
        return;
    m_pDBTreeWidget->clear();
    QueryLog();
}

void CTransactionLogDlg::QueryLog()
{
    ClearOrderList();
    const int iFunction = m_pFunctionComboBox->currentIndex();
    // The columns that the rows show (a year of records is millions of
    // values): the business date where it is shown.
    QString sql = QStringLiteral("SELECT Tax1,Tax1Name,Tax2,Tax2Name,Tax3,TotalTax,PriceWithoutTax,Surcharge,Price,"
                                 "Adjust,OrderId,Year,Month,Day");
    if (m_boBusinessDay)
        sql += QStringLiteral(",Business_Year,Business_Month,Business_Day");
    sql += QStringLiteral(" FROM OrderTable");
    QVariantList values;
    if (!m_pAllRadioButton->isChecked()) {
        sql += QStringLiteral(" WHERE ") + DateRangeCondition(m_boBusinessDay ? QStringLiteral("Business_") : QString());
        values = DateRangeValues(m_dtStart, m_dtEnd);
    }
    std::vector<tagTRANSACTION_ORDER>& orders = m_orders->orders;
    std::vector<tagTRANSACTION_SERVICE>& services = m_orders->services;
    if (m_db.isOpen()) {
        // A year of records is some three million values: they are read
        // through SQLite itself, the amounts kept as read.
        {
            tessel::records::SqliteRows rows(m_db, sql, values);
            while (rows.Next()) {
                tagTRANSACTION_ORDER& o = orders.emplace_back();
                o.Tax1 = StoredMoney::Read(rows, 0);
                o.Tax1Name = TaxName(rows, 1);
                o.Tax2 = StoredMoney::Read(rows, 2);
                o.Tax2Name = TaxName(rows, 3);
                o.Tax3 = StoredMoney::Read(rows, 4);
                o.TotalTax = StoredMoney::Read(rows, 5);
                o.PriceWithoutTax = StoredMoney::Read(rows, 6);
                o.Surcharge = StoredMoney::Read(rows, 7);
                o.Price = StoredMoney::Read(rows, 8);
                o.Adjust = StoredMoney::Read(rows, 9);
                o.OrderId = rows.Int32(10);
                o.Year = rows.Int32(11);
                o.Month = rows.Int32(12);
                o.Day = rows.Int32(13);
                if (m_boBusinessDay) {
                    o.Business_Year = rows.Int32(14);
                    o.Business_Month = rows.Int32(15);
                    o.Business_Day = rows.Int32(16);
                }
                if (o.Tax3.Number() != 0.0)
                    o.Tax3Name = QStringLiteral("%1 & %2").arg(o.Tax1Name, o.Tax2Name);
            }
        }
        // The services of every listed order in one pass, in table order.
        // The orders come by their ids (the table's key) as a rule; a hash
        // finds them otherwise (the last of equal ids).
        bool bAscending = true;
        for (size_t i = 1; bAscending && i < orders.size(); ++i)
            bAscending = orders[i - 1].OrderId < orders[i].OrderId;
        QHash<int, int> byId;
        if (!bAscending)
            for (int i = 0; i < int(orders.size()); ++i)
                byId.insert(orders[size_t(i)].OrderId, i);
        size_t iNext = 0; // where the order after the last one found lies
        auto find = [&](int iOrderId) -> int {
            if (!bAscending) {
                const auto it = byId.constFind(iOrderId);
                return it == byId.constEnd() ? -1 : *it;
            }
            size_t i = iNext;
            if (i > 0 && orders[i - 1].OrderId == iOrderId)
                --i;
            else if (i >= orders.size() || orders[i].OrderId != iOrderId)
                i = size_t(std::lower_bound(orders.begin(), orders.end(), iOrderId,
                                            [](const tagTRANSACTION_ORDER& o, int id) { return o.OrderId < id; }) -
                           orders.begin());
            if (i >= orders.size() || orders[i].OrderId != iOrderId)
                return -1;
            iNext = i + 1;
            return int(i);
        };
        QString serviceSql = QStringLiteral("SELECT OrderId,ApplicationId,PaperId,Quantity,RealQuantity,UnitPrice,"
                                            "Price FROM ServiceTable WHERE 1");
        QVariantList serviceValues;
        if (!values.isEmpty()) {
            serviceSql += QStringLiteral(" AND OrderId IN (SELECT OrderId FROM OrderTable WHERE ") +
                          DateRangeCondition(m_boBusinessDay ? QStringLiteral("Business_") : QString()) +
                          QLatin1Char(')');
            serviceValues = values;
        }
        if (iFunction > 0) {
            serviceSql += QStringLiteral(" AND ApplicationId=?");
            serviceValues << iFunction;
        }
        serviceSql += QStringLiteral(" ORDER BY ServiceId");
        // Each service with the index of its order; an order's services lie
        // side by side in the list, in table order.
        std::vector<int> owners;
        bool bGrouped = true; // no service of an earlier order after a later one's
        if (!orders.empty()) {
            tessel::records::SqliteRows rows(m_db, serviceSql, serviceValues);
            while (rows.Next()) {
                const int iOrder = find(rows.Int32(0));
                if (iOrder < 0)
                    continue;
                bGrouped = bGrouped && (owners.empty() || owners.back() <= iOrder);
                owners.push_back(iOrder);
                tagTRANSACTION_SERVICE& s = services.emplace_back();
                s.ApplicationId = rows.Int32(1);
                s.PaperId = rows.Int32(2);
                s.Quantity = rows.Int32(3);
                s.RealQuantity = rows.Int32(4);
                s.UnitPrice = StoredMoney::Read(rows, 5);
                s.Price = StoredMoney::Read(rows, 6);
            }
        }
        for (const int iOrder : owners)
            ++orders[size_t(iOrder)].nServices;
        int iFirst = 0;
        for (tagTRANSACTION_ORDER& o : orders) {
            o.iFirstService = iFirst;
            iFirst += o.nServices;
        }
        if (!bGrouped) {
            // Stable: each order's services keep their table order.
            std::vector<tagTRANSACTION_SERVICE> sorted(services.size());
            std::vector<int> next(orders.size());
            for (size_t i = 0; i < orders.size(); ++i)
                next[i] = orders[i].iFirstService;
            for (size_t i = 0; i < services.size(); ++i)
                sorted[size_t(next[size_t(owners[i])]++)] = std::move(services[i]);
            services.swap(sorted);
        }
    }
    if (m_iIntervalMode != 0)
        return;
    auto present = [](const StoredMoney& amount, const QString& name) {
        return amount.TextIsNonZero() || !name.isEmpty();
    };
    // The rows, in the order AddTreeItem would add them, go into the tree in
    // one insertion; their texts are made from the orders when they are
    // read.
    auto pRows = std::make_shared<TransactionRows>();
    pRows->boBusinessDay = m_boBusinessDay;
    pRows->iMeasureUnit = m_iMeasureUnit;
    pRows->list = m_orders;
    pRows->rows.reserve(services.size() + 4 * orders.size());
    for (int iOrder = 0; iOrder < int(orders.size()); ++iOrder) {
        const tagTRANSACTION_ORDER& o = orders[size_t(iOrder)];
        for (int i = 0; i < o.nServices; ++i)
            pRows->rows.push_back({iOrder, o.iFirstService + i, 1});
        if (present(o.Tax1, o.Tax1Name))
            pRows->rows.push_back({iOrder, -1, 2});
        if (present(o.Tax2, o.Tax2Name))
            pRows->rows.push_back({iOrder, -1, 3});
        if (present(o.Tax3, o.Tax3Name))
            pRows->rows.push_back({iOrder, -1, 4});
        pRows->rows.push_back({iOrder, -1, 5});
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(int(pRows->rows.size()));
    const std::shared_ptr<const QueryRows> pShared = pRows;
    for (int i = 0; i < int(pRows->rows.size()); ++i)
        items.append(new QueryRowItem(pShared, i, kColumns));
    m_pDBTreeWidget->addTopLevelItems(items);
}

void CTransactionLogDlg::AddTreeItem(int iKind, const tagTRANSACTION_ORDER* pOrder,
                                     const tagTRANSACTION_SERVICE* pService, QTreeWidget* pTree)
{
    if (!pOrder || !pTree || iKind < 1 || iKind > 5 || (iKind == 1 && !pService))
        return;
    QStringList t;
    t.reserve(kColumns);
    for (int c = 0; c < kColumns; ++c)
        t << CellText(iKind, *pOrder, pService, c, m_boBusinessDay, m_iMeasureUnit);
    pTree->addTopLevelItem(new QTreeWidgetItem(t));
}

QString CTransactionLogDlg::GetApplicationName(int iId) const { return ApplicationName(iId); }

QString CTransactionLogDlg::GetPaperName(int iId) const { return PaperName(iId, m_iMeasureUnit); }

void CTransactionLogDlg::ClearButtonClicked()
{
    const bool bAll = m_pAllRadioButton->isChecked();
    const int iFunction = m_pFunctionComboBox->currentIndex();
    // A range before any accepted one selects nothing.
    const bool bRange = !bAll && m_dtStart.isValid() && m_dtEnd.isValid();
    bool bOk = false;
    if (m_db.isOpen() && (bAll || bRange)) {
        const QString range =
            bAll ? QStringLiteral("1") : DateRangeCondition(m_boBusinessDay ? QStringLiteral("Business_") : QString());
        const QVariantList rangeValues = bAll ? QVariantList() : DateRangeValues(m_dtStart, m_dtEnd);
        QStringList statements;
        QList<QVariantList> values;
        const QString inRange = QStringLiteral("SELECT OrderId FROM OrderTable WHERE ") + range;
        if (iFunction == 0) {
            // All empties the service table, rows of orders gone before
            // included.
            statements << (bAll ? QStringLiteral("DELETE FROM ServiceTable")
                                : QStringLiteral("DELETE FROM ServiceTable WHERE OrderId IN (") + inRange +
                                      QLatin1Char(')'))
                       << QStringLiteral("DELETE FROM OrderTable WHERE ") + range;
            values << rangeValues << rangeValues;
        } else {
            // Only the function's services go; an order goes with its last one.
            statements << QStringLiteral("CREATE TEMP TABLE ClearOrders AS SELECT OrderId FROM OrderTable WHERE ") +
                              range +
                              QStringLiteral(" AND EXISTS (SELECT 1 FROM ServiceTable s WHERE s.OrderId = "
                                             "OrderTable.OrderId AND s.ApplicationId = ?) AND NOT EXISTS (SELECT 1 "
                                             "FROM ServiceTable s WHERE s.OrderId = OrderTable.OrderId AND "
                                             "s.ApplicationId <> ?)")
                       << (bAll ? QStringLiteral("DELETE FROM ServiceTable WHERE ApplicationId = ?")
                                : QStringLiteral("DELETE FROM ServiceTable WHERE ApplicationId = ? AND OrderId IN (") +
                                      inRange + QLatin1Char(')'))
                       << QStringLiteral("DELETE FROM OrderTable WHERE OrderId IN (SELECT OrderId FROM temp.ClearOrders)")
                       << QStringLiteral("DROP TABLE temp.ClearOrders");
            values << (rangeValues + QVariantList{iFunction, iFunction}) << (QVariantList{iFunction} + rangeValues)
                   << QVariantList() << QVariantList();
        }
        bOk = RunInTransaction(m_db, statements, values);
    }
    ClearOrderList();
    m_pDBTreeWidget->clear();
    if (bOk)
        RecordViewerEvent(m_db, kConnection, m_strDataFolder + QStringLiteral("/Record.sqlite"),
                          ConnectionSettings::HostName, 1011);
}

void CTransactionLogDlg::SaveButtonClicked()
{
    ExportViewerTree(this, kContext, m_pDBTreeWidget, m_strDataFolder, QStringLiteral("TranactionLog"), 1009, m_db,
                     kConnection, ConnectionSettings::HostName);
}

void CTransactionLogDlg::SetIntervalMode(int iMode)
{
    if (m_iIntervalMode == iMode)
        return;
    m_iIntervalMode = iMode;
    m_pClearPushButton->setEnabled(iMode == 0);
}

void CTransactionLogDlg::DetailRadioButtonClick() { SetIntervalMode(0); }
void CTransactionLogDlg::MonthlyRadioButtonClick() { SetIntervalMode(2); }
void CTransactionLogDlg::YearlyRadioButtonClick() { SetIntervalMode(3); }

void CTransactionLogDlg::AllRadioBtnClicked()
{
    m_pStartDateTimeEdit->setEnabled(false);
    m_pEndDateTimeEdit->setEnabled(false);
}

void CTransactionLogDlg::DateRadioBtnClicked()
{
    m_pStartDateTimeEdit->setEnabled(true);
    m_pEndDateTimeEdit->setEnabled(true);
}

void CTransactionLogDlg::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange && m_pUi)
        m_pUi->retranslateUi(this);
}
