// The daily export, the machine identity and the stamping of daily databases.

#include "RecordDatabase.h"

#include "DailyRows.h"
#include "KVTool5.h"
#include "RecordsClock.h"
#include "RecordsConnection.h"
#include "RecordsPlatform.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace tessel::records {

namespace {

QVariantList RowValues(const QSqlQuery& query)
{
    QVariantList row;
    const int n = query.record().count();
    for (int i = 0; i < n; ++i)
        row << query.value(i);
    return row;
}

// Runs a select and takes all its rows, so that the source can be flagged
// without changing a result still being read.
bool SelectAll(QSqlQuery& query, const SqlStatement& statement, QList<QVariantList>* pRows,
               QStringList* pColumns)
{
    if (!RunStatement(query, statement))
        return false;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        pColumns->append(rec.fieldName(i));
    while (query.next())
        pRows->append(RowValues(query));
    query.finish();
    return true;
}

// An order the export leaves out, as a diagnosis note shows it: its
// identifier and its date and time as stored.
QString LeftOutOrderText(const QVariantList& order)
{
    auto at = [&](int i) { return i < order.size() ? ToText(order.at(i)) : QString(); };
    return QStringLiteral("%1 (%2-%3-%4 %5:%6:%7)")
        .arg(at(0), at(3), at(4), at(5), at(6), at(7), at(21));
}

// The note names the first few orders and how many more there are, so that
// it stays short whatever the database holds.
QString LeftOutNote(const QStringList& lstOrders)
{
    constexpr int kShown = 5;
    QString strNote = QStringLiteral("Orders left out of the daily export, their date or time is not valid: ") +
                      QStringList(lstOrders.mid(0, kShown)).join(QStringLiteral(", "));
    if (lstOrders.size() > kShown)
        strNote += QStringLiteral(" and %1 more").arg(lstOrders.size() - kShown);
    return strNote;
}

bool InsertDailyRow(QSqlQuery& query, const DailyRow& row)
{
    return RunStatement(query, SqlStatement{DailyInsertText(row), row.values});
}

} // namespace

bool IsSinglePathComponent(const QString& strName)
{
    return !strName.isEmpty() && strName != QLatin1String(".") && strName != QLatin1String("..") &&
           !strName.contains(QLatin1Char('/')) && !strName.contains(QLatin1Char('\\')) &&
           !strName.contains(QLatin1Char(':')) && !strName.contains(QChar(0));
}

bool PickMacAddress(const QStringList& addresses, QString* pstrMacAddress)
{
    if (!pstrMacAddress)
        return false;
    QStringList found;
    for (const QString& a : addresses) {
        if (a.size() == 12 && a != QLatin1String("000000000000"))
            found << a;
    }
    std::sort(found.begin(), found.end());
    *pstrMacAddress = found.isEmpty() ? EmptyText() : found.first();
    return !found.isEmpty();
}

namespace {
std::function<QList<tessel::NetworkAdapter>()>& AdapterSource()
{
    static std::function<QList<tessel::NetworkAdapter>()> s_source;
    return s_source;
}
} // namespace

void SetNetworkAdapterSource(std::function<QList<tessel::NetworkAdapter>()> source)
{
    AdapterSource() = std::move(source);
}

bool CRecordDatabase::GetMacAddress(QString* pstrMacAddress)
{
    if (!pstrMacAddress)
        return false;
    const QList<tessel::NetworkAdapter> adapters = AdapterSource() ? AdapterSource()() : tessel::NetworkAdapters();
    return PickMacAddress(tessel::WiredAdapterAddresses(adapters), pstrMacAddress);
}

bool CRecordDatabase::UpdateDb(QString strDbFile, QString strMacAddress, QString strStoreCode,
                               QString strMachineCode, QString strStoreID)
{
    if (!QFileInfo::exists(strDbFile))
        return false;
    ScopedConnection conn(QStringLiteral("UpdateDb"), strDbFile, ConnectionSettings::All);
    if (!conn.isOpen())
        return false;
    conn.db().transaction();
    const QList<SqlArg> four{SqlArg::T(strMacAddress), SqlArg::T(strStoreCode), SqlArg::T(strMachineCode),
                             SqlArg::T(strStoreID)};
    const QList<SqlArg> three{SqlArg::T(strStoreCode), SqlArg::T(strMachineCode), SqlArg::T(strStoreID)};
    QSqlQuery query(conn.db());
    auto stamped = [&](const char* szProbe) {
        if (!query.exec(QLatin1String(szProbe)))
            return false;
        const bool b = query.next() && !ToText(query.value(0)).isEmpty();
        query.finish();
        return b;
    };
    auto run = [&](const QList<SqlStatement>& statements) {
        for (const SqlStatement& s : statements) {
            if (!RunStatement(query, s))
                return false;
        }
        return true;
    };
    auto fail = [&] {
        query.clear();
        conn.db().rollback();
        return false;
    };
    auto alreadyStamped = [&] {
        query.clear();
        conn.db().rollback();
        return true;
    };

    if (stamped("Select MacAddress from OrderTable"))
        return alreadyStamped();
    if (!run({BuildStatement(QStringLiteral("Update OrderTable Set OrderId = '%2' || '%3' || '%4' || OrderId, "
                                            "MacAddress = '%1', StoreCode = '%2',  MachineCode= '%3', StoreID = '%4'"),
                             four),
              BuildStatement(QStringLiteral("Update ServiceTable Set OrderId = '%1' || '%2' || '%3' || OrderId"),
                             three)}))
        return fail();
    if (stamped("Select MacAddress from Diagnosis_Table"))
        return alreadyStamped();
    if (!run({BuildStatement(QStringLiteral("Update Diagnosis_Table Set DiagnosisId = '%2' || '%3' || '%4' || "
                                            "DiagnosisId, MacAddress = '%1', StoreCode = '%2',  MachineCode= '%3', "
                                            "StoreID = '%4'"),
                             four),
              BuildStatement(QStringLiteral("Update System_Diagnosis_Table Set DiagnosisId = '%1' || '%2' || '%3' "
                                            "|| DiagnosisId"),
                             three),
              BuildStatement(QStringLiteral("Update Print_Diagnosis_Table Set DiagnosisId = '%1' || '%2' || '%3' "
                                            "|| DiagnosisId, OrderId = '%1' || '%2' || '%3' || OrderId"),
                             three)}))
        return fail();
    if (stamped("Select MacAddress from OperationTable"))
        return alreadyStamped();
    if (!run({BuildStatement(QStringLiteral("Update OperationTable Set MacAddress = '%1', StoreCode = '%2',  "
                                            "MachineCode= '%3', StoreID = '%4' "),
                             four)}))
        return fail();
    query.clear();
    if (!conn.db().commit()) {
        conn.db().rollback();
        return false;
    }
    return true;
}

bool CRecordDatabase::ExportDailyRecords(const QString& strDefaultFolder, const QString& strIdentityFile,
                                         const QString& strExportFolder)
{
    // 1. The three argument paths.
    if (!QFileInfo::exists(strDefaultFolder) || !QFileInfo::exists(strIdentityFile) ||
        !QFileInfo::exists(strExportFolder))
        return false;

    // 2. Identity.
    CKVTool5 tool;
    QString strStoreCode, strMachineCode, strUserFolder, strStoreID;
    {
        QDomDocument doc;
        tool.InitialReadProfile(&doc, strIdentityFile);
        tool.ReadProfile2(QStringLiteral("Result"), QStringLiteral("StoreCode"), strStoreCode, QString(), &doc);
        tool.ReadProfile2(QStringLiteral("Result"), QStringLiteral("MachineCode"), strMachineCode, QString(), &doc);
        tool.ReadProfile2(QStringLiteral("Config"), QStringLiteral("UserFolder"), strUserFolder, QString(), &doc);
        tool.ReadProfile2(QStringLiteral("Result"), QStringLiteral("StoreID"), strStoreID, QString(), &doc);
    }
    // The codes name the publish folder: one path component each.
    if (strUserFolder.isEmpty() || !IsSinglePathComponent(strStoreCode) ||
        !IsSinglePathComponent(strMachineCode) || !IsSinglePathComponent(strStoreCode + strMachineCode))
        return false;
    if (strStoreID.isNull())
        strStoreID = EmptyText();

    // 3. MAC address.
    QString strMac;
    if (!GetMacAddress(&strMac))
        return false;

    // 4.-7. The daily database.
    const QString dailyFolder = strUserFolder + QStringLiteral("/Database");
    QDir().mkpath(dailyFolder);
    const QString stamp = CurrentDateTime().toString(QStringLiteral("yyMMddhhmmss"));
    const QString dailyDb = QStringLiteral("%1/Database/Daily_%2.sqlite").arg(strUserFolder, stamp);
    const QString marker = QStringLiteral("%1/Database/Daily_%2.ini").arg(strUserFolder, stamp);
    QString strMachineType;
    {
        QDomDocument doc;
        tool.InitialReadProfile(&doc, tessel::ProgramFolder() + QStringLiteral("/Setting/Machine.xml"));
        tool.ReadProfile2(QStringLiteral("Machine"), QStringLiteral("MachineType"), strMachineType,
                          QStringLiteral("0"), &doc);
    }
    const QString defaultDaily = strMachineType == QLatin1String("0")
                                     ? strDefaultFolder + QStringLiteral("/Daily_Default.sqlite")
                                     : strDefaultFolder + QStringLiteral("/Default/Daily_Default.sqlite");
    if (!QFile::copy(defaultDaily, dailyDb))
        return false;

    // 8.-15. Copy the rows; both databases are finished before publishing.
    {
        if (!QFileInfo::exists(dailyDb))
            return false;
        ScopedConnection dst(QStringLiteral("ConnectDst"), dailyDb, ConnectionSettings::None);
        if (!dst.isOpen()) {
            dst.close();
            QFile::remove(dailyDb);
            return false;
        }
        dst.db().transaction();

        bool bSuccess = false;
        int iRows = 0;
        QStringList lstLeftOut; // orders without a real date or time
        const QString sourceDb = strUserFolder + QStringLiteral("/Record.sqlite");
        // A missing source is not created by opening it.
        const bool bSourceExists = QFileInfo::exists(sourceDb);
        ScopedConnection src(QStringLiteral("ConnectSrc"), bSourceExists ? sourceDb : QString(),
                             ConnectionSettings::None);
        if (bSourceExists && src.isOpen()) {
            src.db().transaction();
            QSqlQuery qs(src.db());
            QSqlQuery qd(dst.db());
            QList<QVariantList> orders;
            QStringList orderColumns;
            if (SelectAll(qs, PlainStatement(QStringLiteral("Select * From OrderTable Where Export = 0")), &orders,
                          &orderColumns)) {
                bSuccess = true;
                const bool bPlatform = orderColumns.contains(QStringLiteral("Platform"));
                QSet<QString> usedIds;
                for (const QVariantList& order : orders) {
                    DailyRow row;
                    QString dailyId;
                    if (!FormDailyOrderRow(order, bPlatform, &row, &dailyId)) {
                        // A damaged or hand-edited database: the order has no
                        // daily identifier. It stays unexported as it is; the
                        // other orders still go out.
                        lstLeftOut << LeftOutOrderText(order);
                        continue;
                    }
                    ++iRows;
                    // Two orders of the same second: the later ones carry a
                    // running number behind the twelve digits.
                    if (usedIds.contains(dailyId)) {
                        int n = 1;
                        while (usedIds.contains(dailyId + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))))
                            ++n;
                        dailyId += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
                        row.values[0] = QVariant::fromValue<qint64>(dailyId.toLongLong());
                    }
                    usedIds.insert(dailyId);
                    if (!InsertDailyRow(qd, row)) {
                        bSuccess = false;
                        break;
                    }
                    const int iOrderId = ToInt32(order.value(0));
                    if (!RunStatement(qs, BuildStatement(QStringLiteral("Update OrderTable Set Export = '1' where "
                                                                        "OrderId = %1"),
                                                         {SqlArg::I(iOrderId)}))) {
                        bSuccess = false;
                        break;
                    }
                    QList<QVariantList> services;
                    QStringList serviceColumns;
                    if (!SelectAll(qs, BuildStatement(QStringLiteral("Select * From ServiceTable Where OrderId = %1"),
                                                      {SqlArg::I(iOrderId)}),
                                   &services, &serviceColumns)) {
                        bSuccess = false;
                        continue;
                    }
                    const bool bPromo = serviceColumns.contains(QStringLiteral("Promo_ItemID"));
                    for (const QVariantList& service : services) {
                        if (!InsertDailyRow(qd, FormDailyServiceRow(service, dailyId, bPromo))) {
                            bSuccess = false;
                            break;
                        }
                    }
                }
            }
            if (bSuccess) {
                QList<QVariantList> repairs;
                QStringList cols;
                bSuccess = SelectAll(qs, PlainStatement(QStringLiteral("Select * From RepairServiceTable Where Export = 0")),
                                     &repairs, &cols);
                for (int i = 0; bSuccess && i < repairs.size(); ++i) {
                    ++iRows;
                    bSuccess = InsertDailyRow(qd, FormDailyRepairRow(repairs.at(i))) &&
                               RunStatement(qs, BuildStatement(QStringLiteral("Update RepairServiceTable Set Export = "
                                                                              "'1' where ServiceId = %1"),
                                                               {SqlArg::I(repairs.at(i).value(0))}));
                }
            }
            if (bSuccess) {
                QList<QVariantList> ads;
                QStringList cols;
                bSuccess = SelectAll(qs, PlainStatement(QStringLiteral("Select * From AdvertisementTable Where Export = 0")),
                                     &ads, &cols);
                for (int i = 0; bSuccess && i < ads.size(); ++i) {
                    ++iRows;
                    bSuccess = InsertDailyRow(qd, FormDailyAdvertisementRow(ads.at(i)));
                }
                if (bSuccess)
                    bSuccess = qs.exec(QStringLiteral("Update AdvertisementTable Set Export = '1' where Export = '0'"));
            }
            qs.clear();
            qd.clear();
        }

        // The daily database is committed and checked first; only then are the
        // source rows flagged for good.
        bool bKept = false;
        if (bSuccess && iRows > 0 && dst.db().commit()) {
            QSqlQuery check(dst.db());
            const bool bVerified = check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
                                   check.value(0).toString() == QLatin1String("ok");
            check.clear();
            if (bVerified && src.db().commit())
                bKept = true;
        }
        if (!bKept) {
            if (src.isOpen())
                src.db().rollback();
            dst.db().rollback();
        }
        src.close();
        dst.close();
        if (bKept) {
            QFile f(marker);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        } else {
            QFile::remove(dailyDb);
        }
        if (!lstLeftOut.isEmpty())
            WriteSystemLog(sourceDb, kSystemCodeOrderNotExported, LeftOutNote(lstLeftOut));
    }

    // 16. Stamp complete daily databases and publish.
    const QStringList names = QDir(dailyFolder).entryList(QDir::Files, QDir::Time);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".ini")))
            continue;
        const QString db = name.left(name.size() - 4) + QStringLiteral(".sqlite");
        if (names.contains(db))
            UpdateDb(dailyFolder + QLatin1Char('/') + db, strMac, strStoreCode, strMachineCode, strStoreID);
    }
    const QString publish = QStringLiteral("%1/Database/%2%3").arg(strExportFolder, strStoreCode, strMachineCode);
    QDir().mkpath(publish);
    // A database goes out before its completion marker.
    QStringList order;
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(".ini"))) {
            const QString db = name.left(name.size() - 4) + QStringLiteral(".sqlite");
            if (names.contains(db) && !order.contains(db))
                order << db;
        }
        if (!order.contains(name))
            order << name;
    }
    for (const QString& name : order) {
        const QString target = publish + QLatin1Char('/') + name;
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(dailyFolder + QLatin1Char('/') + name, target))
            return false;
    }
    return true;
}

} // namespace tessel::records
