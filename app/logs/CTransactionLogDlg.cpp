// The transaction log viewer: its window, query, clearing and export.

#include "CTransactionLogDlg.h"

#include "LogViewerSupport.h"
#include "StoredValueText.h"
#include "TesselPlaces.h"
#include "TransactionLogForm.h"
#include "TranslateLookups.h"

#include "SqlStatement.h"

#include <QHash>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlError>

using namespace tessel::logs;
using tessel::records::ConnectionSettings;
using tessel::records::ToInt32;
using tessel::records::ToReal;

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
    m_orders.clear();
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

void CTransactionLogDlg::ClearOrderList() { m_orders.clear(); }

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
    // A width of 0 hides a column (its texts stay, and are exported).
    m_pDBTreeWidget->header()->setMinimumSectionSize(0);
    for (int c = 0; c < titles.size(); ++c)
        m_pDBTreeWidget->setColumnWidth(c, 100);
    m_pDBTreeWidget->setColumnWidth(0, m_boBusinessDay ? 0 : 100);
    m_pDBTreeWidget->setColumnWidth(1, m_boBusinessDay ? 100 : 0);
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
    QString sql = QStringLiteral("SELECT OrderId,Year,Month,Day,Hour,Minute,Business_Year,Business_Month,Business_Day,"
                                 "Tax1,Tax1Name,Tax2,Tax2Name,Tax3,TotalTax,PriceWithoutTax,Surcharge,Price,Adjust "
                                 "FROM OrderTable");
    QVariantList values;
    if (!m_pAllRadioButton->isChecked()) {
        sql += QStringLiteral(" WHERE ") + DateRangeCondition(m_boBusinessDay ? QStringLiteral("Business_") : QString());
        values = DateRangeValues(m_dtStart, m_dtEnd);
    }
    if (m_db.isOpen()) {
        QSqlQuery orders(m_db);
        orders.setForwardOnly(true);
        bool bOk = orders.prepare(sql);
        for (int i = 0; bOk && i < values.size(); ++i)
            orders.bindValue(i, values.at(i));
        if (bOk && orders.exec()) {
            while (orders.next()) {
                auto p = std::make_unique<tagTRANSACTION_ORDER>();
                int* ints[] = {&p->OrderId,       &p->Year,           &p->Month,        &p->Day,         &p->Hour,
                               &p->Minute,        &p->Business_Year,  &p->Business_Month, &p->Business_Day};
                for (int c = 0; c < 9; ++c)
                    *ints[c] = ToInt32(orders.value(c));
                p->Tax1 = StoredValueText(orders.value(9));
                p->Tax1Name = StoredValueText(orders.value(10));
                p->Tax2 = StoredValueText(orders.value(11));
                p->Tax2Name = StoredValueText(orders.value(12));
                p->Tax3 = StoredValueText(orders.value(13));
                p->TotalTax = StoredValueText(orders.value(14));
                p->PriceWithoutTax = StoredValueText(orders.value(15));
                p->Surcharge = StoredValueText(orders.value(16));
                p->Price = StoredValueText(orders.value(17));
                p->Adjust = StoredValueText(orders.value(18));
                if (ToReal(orders.value(13)) != 0.0)
                    p->Tax3Name = QStringLiteral("%1 & %2").arg(p->Tax1Name, p->Tax2Name);
                m_orders.push_back(std::move(p));
            }
        }
        orders.finish();
        // The services of every listed order in one pass, in table order.
        QHash<int, tagTRANSACTION_ORDER*> byId;
        for (const auto& p : m_orders)
            byId.insert(p->OrderId, p.get());
        QSqlQuery services(m_db);
        services.setForwardOnly(true);
        QString serviceSql = QStringLiteral("SELECT ServiceId,OrderId,ApplicationId,PaperId,Quantity,RealQuantity,"
                                            "UnitPrice,Price FROM ServiceTable WHERE 1");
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
        bool bServices = !m_orders.empty() && services.prepare(serviceSql);
        for (int i = 0; bServices && i < serviceValues.size(); ++i)
            services.bindValue(i, serviceValues.at(i));
        if (bServices && services.exec()) {
            while (services.next()) {
                tagTRANSACTION_ORDER* pOrder = byId.value(ToInt32(services.value(1)));
                if (!pOrder)
                    continue;
                tagTRANSACTION_SERVICE s;
                s.ServiceId = ToInt32(services.value(0));
                s.ApplicationId = ToInt32(services.value(2));
                s.PaperId = ToInt32(services.value(3));
                s.Quantity = ToInt32(services.value(4));
                s.RealQuantity = ToInt32(services.value(5));
                s.UnitPrice = StoredValueText(services.value(6));
                s.Price = StoredValueText(services.value(7));
                pOrder->services.push_back(std::move(s));
            }
        }
        services.finish();
    }
    if (m_iIntervalMode != 0)
        return;
    auto present = [](const QString& amount, const QString& name) {
        bool ok = false;
        const double v = amount.toDouble(&ok);
        return (ok && v != 0.0) || !name.isEmpty();
    };
    // The rows go into the tree in one insertion.
    QList<QTreeWidgetItem*> items;
    m_pPendingItems = &items;
    for (const auto& p : m_orders) {
        for (const tagTRANSACTION_SERVICE& s : p->services)
            AddTreeItem(1, p.get(), &s, m_pDBTreeWidget);
        if (present(p->Tax1, p->Tax1Name))
            AddTreeItem(2, p.get(), nullptr, m_pDBTreeWidget);
        if (present(p->Tax2, p->Tax2Name))
            AddTreeItem(3, p.get(), nullptr, m_pDBTreeWidget);
        if (present(p->Tax3, p->Tax3Name))
            AddTreeItem(4, p.get(), nullptr, m_pDBTreeWidget);
        AddTreeItem(5, p.get(), nullptr, m_pDBTreeWidget);
    }
    m_pPendingItems = nullptr;
    m_pDBTreeWidget->addTopLevelItems(items);
}

void CTransactionLogDlg::AddTreeItem(int iKind, const tagTRANSACTION_ORDER* pOrder,
                                     const tagTRANSACTION_SERVICE* pService, QTreeWidget* pTree)
{
    QStringList t(16);
    t[0] = DayText(pOrder->Day, pOrder->Month, pOrder->Year);
    t[1] = m_boBusinessDay ? DayText(pOrder->Business_Day, pOrder->Business_Month, pOrder->Business_Year) : QString();
    t[2] = QString::number(pOrder->OrderId);
    switch (iKind) {
    case 1:
        if (!pService)
            return;
        t[3] = QString::number(pService->ApplicationId);
        t[4] = GetApplicationName(pService->ApplicationId);
        t[5] = QString::number(pService->PaperId);
        t[6] = GetPaperName(pService->PaperId);
        t[7] = QString::number(pService->Quantity);
        t[8] = QString::number(pService->RealQuantity);
        t[9] = pService->UnitPrice;
        t[10] = pService->Price;
        break;
    case 2:
    case 3:
    case 4: {
        t[3] = QString::number(98 + iKind); // 100, 101, 102
        t[4] = iKind == 2 ? pOrder->Tax1Name : iKind == 3 ? pOrder->Tax2Name : pOrder->Tax3Name;
        t[10] = iKind == 2 ? pOrder->Tax1 : iKind == 3 ? pOrder->Tax2 : pOrder->Tax3;
        break;
    }
    case 5:
        t[3] = QStringLiteral("103");
        t[4] = GetApplicationName(103);
        t[11] = pOrder->Adjust;
        t[12] = pOrder->PriceWithoutTax;
        t[13] = pOrder->TotalTax;
        t[14] = pOrder->Surcharge;
        t[15] = pOrder->Price;
        break;
    default:
        return;
    }
    auto* pItem = new QTreeWidgetItem(t);
    if (m_pPendingItems && pTree == m_pDBTreeWidget)
        m_pPendingItems->append(pItem);
    else
        pTree->addTopLevelItem(pItem);
}

QString CTransactionLogDlg::GetApplicationName(int iId) const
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

QString CTransactionLogDlg::GetPaperName(int iId) const
{
    static const char* const kInches[] = {"4x6", "5x7", "6x8", "6x9", "3.5x5"};
    static const char* const kMetric[] = {"10 X 15", "13 X 18", "15 X 20", "15 X 23", "9 X 13"};
    if (iId < 1 || iId > 5)
        return QString();
    return QString::fromLatin1(m_iMeasureUnit ? kInches[iId - 1] : kMetric[iId - 1]);
}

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
