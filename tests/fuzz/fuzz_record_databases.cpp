// The station's record databases as a damaged disk, an older version or a
// hand edit leaves them. The input is not a database file but a program of
// rows: each step picks one of four databases (the station's Record.sqlite,
// the older RecordDb.sqlite beside it, an edit-mode order's
// ClientRecord.sqlite and the daily database's default), one of its tables,
// and a value for every column (null, small or 64-bit integers, reals up to
// infinities and 1e300, texts, blobs), and inserts (or replaces) that row;
// a step may also drop a table. The databases start as the station's own
// defaults. Then the station runs its start-up check (upgrade, older records
// taken over), its daily export (Record.sqlite into a copy of the daily
// default) and the edit-mode copy counts of the order's pictures.
//
// Whatever the rows hold, nothing undefined happens and every copy count the
// station takes from the order lies within the order's limits.

#include "FuzzSupport.h"

#include "CKvListItem5.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "RecordDatabase.h"
#include "RecordsClock.h"
#include "RecordsFixture.h"
#include "WorkPrintCounts.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace tessel::records;

namespace {

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "records: %s\n", pszWhat);
        std::abort();
    }
}

enum Db { RecordDb, OlderRecordDb, ClientRecordDb, DailyDb, DbCount };

struct Table
{
    QString strName;
    QStringList lstColumns;
};

// The pristine databases and their tables, made once.
struct Templates
{
    QString strFile[DbCount];
    QList<Table> tables[DbCount];
};

QList<Table> TablesOf(const QString& strFile)
{
    QList<Table> tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz_tables"));
        db.setDatabaseName(strFile);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            QStringList names;
            while (query.next())
                names << query.value(0).toString();
            for (const QString& strName : names) {
                Table table{strName, {}};
                const QSqlRecord record = db.record(strName);
                for (int i = 0; i < record.count(); ++i)
                    table.lstColumns << record.fieldName(i);
                tables << table;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fuzz_tables"));
    return tables;
}

const Templates& Pristine()
{
    static const Templates s_templates = [] {
        Templates t;
        const QString strBin = tessel::fuzz::ProgramFolder();
        const QString strFolder = tessel::fuzz::WorkPath(QStringLiteral("templates"));
        QDir().mkpath(strFolder);
        t.strFile[RecordDb] = strFolder + QStringLiteral("/Record.sqlite");
        t.strFile[OlderRecordDb] = strFolder + QStringLiteral("/RecordDb.sqlite");
        t.strFile[ClientRecordDb] = strFolder + QStringLiteral("/ClientRecord.sqlite");
        t.strFile[DailyDb] = strFolder + QStringLiteral("/Daily_Default.sqlite");
        QFile::copy(strBin + QStringLiteral("/Record_Default.sqlite"), t.strFile[RecordDb]);
        fixture::MakeFromFixture(t.strFile[OlderRecordDb], QStringLiteral("RecordDb_Default.sql"));
        QFile::copy(strBin + QStringLiteral("/Default/ClientRecord_Default.sqlite"), t.strFile[ClientRecordDb]);
        QFile::copy(strBin + QStringLiteral("/Daily_Default.sqlite"), t.strFile[DailyDb]);
        for (int i = 0; i < DbCount; ++i) {
            QFile::setPermissions(t.strFile[i], QFile::ReadOwner | QFile::WriteOwner);
            t.tables[i] = TablesOf(t.strFile[i]);
        }
        // The defaults the start-up check takes missing files from.
        const QString strDefaults = tessel::fuzz::WorkPath(QStringLiteral("defaults"));
        QDir().mkpath(strDefaults + QStringLiteral("/Default"));
        for (const char* pszName : {"Printer_Default.sqlite", "Setting_Default.sqlite", "Record_Default.sqlite",
                                    "Parameter_Default.sqlite", "N480BackendSet_Default.xml"})
            QFile::copy(strBin + QLatin1Char('/') + QLatin1String(pszName),
                        strDefaults + QLatin1Char('/') + QLatin1String(pszName));
        SetNetworkAdapterSource([] {
            return QList<tessel::NetworkAdapter>{{QStringLiteral("eth0"), QStringLiteral("00:1A:2B:3C:4D:5E"), true, false}};
        });
        static ScopedClock s_clock([] { return QDateTime(QDate(2024, 3, 16), QTime(8, 0, 1)); });
        return t;
    }();
    return s_templates;
}

// Reads the input's bytes in order; past the end everything is 0.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    QByteArray Bytes(size_t n)
    {
        n = std::min(n, m_size - std::min(m_pos, m_size));
        const QByteArray bytes(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return bytes;
    }
    template <class T>
    T Raw()
    {
        T value{};
        const QByteArray bytes = Bytes(sizeof(T));
        std::memcpy(&value, bytes.constData(), size_t(bytes.size()));
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

QVariant Value(Reader& in)
{
    static const double kReals[] = {1e300,
                                    -1e300,
                                    9.2e18,
                                    -9.3e18,
                                    9223372036854775808.0,
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    2147483648.0,
                                    -2147483649.0,
                                    0.5,
                                    -0.5,
                                    1e-300};
    static const qint64 kWholes[] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                                     2147483647,  2147483648LL, -2147483648LL, 2000000000, 65536, 10000, -1, 0,
                                     2024};
    switch (in.Byte() % 8) {
    case 0:
        return QVariant();
    case 1:
        return QVariant::fromValue<qint64>(qint8(in.Byte()));
    case 2:
        return QVariant::fromValue<qint64>(in.Raw<qint64>());
    case 3:
        return QVariant(kReals[in.Byte() % std::size(kReals)]);
    case 4:
        return QVariant::fromValue<qint64>(kWholes[in.Byte() % std::size(kWholes)]);
    case 5: {
        const double d = in.Raw<double>();
        return std::isnan(d) ? QVariant() : QVariant(d);
    }
    case 6:
        return QString::fromUtf8(in.Bytes(in.Byte() % 32));
    default:
        return in.Bytes(in.Byte() % 16);
    }
}

// Applies the input's steps to the four databases of the run.
void ApplySteps(Reader& in, const QString (&files)[DbCount])
{
    const Templates& t = Pristine();
    QSqlDatabase dbs[DbCount];
    for (int i = 0; i < DbCount; ++i) {
        dbs[i] = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz_rows%1").arg(i));
        dbs[i].setDatabaseName(files[i]);
        dbs[i].open();
        dbs[i].transaction();
    }
    for (int iStep = 0; iStep < 64 && !in.AtEnd(); ++iStep) {
        const uint8_t byOp = in.Byte();
        const int iDb = byOp % DbCount;
        const QList<Table>& tables = t.tables[iDb];
        if (tables.isEmpty())
            continue;
        const Table& table = tables.at(in.Byte() % tables.size());
        QSqlQuery query(dbs[iDb]);
        if ((byOp >> 2) % 16 == 15) {
            query.exec(QStringLiteral("DROP TABLE \"%1\"").arg(table.strName));
            continue;
        }
        QStringList marks;
        for (int c = 0; c < table.lstColumns.size(); ++c)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO \"%1\" VALUES (%2)").arg(table.strName, marks.join(',')));
        for (int c = 0; c < table.lstColumns.size(); ++c)
            query.addBindValue(Value(in));
        query.exec();
    }
    for (int i = 0; i < DbCount; ++i) {
        dbs[i].commit();
        dbs[i].close();
        dbs[i] = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fuzz_rows%1").arg(i));
    }
}

QString Picture()
{
    static const QString strPath = [] {
        const QString strFile = tessel::fuzz::WorkPath(QStringLiteral("p1.jpg"));
        tessel::test::WriteBytes(strFile, tessel::test::EncodeJpeg(tessel::test::MakePicture(40, 30, Qt::gray)));
        return strFile;
    }();
    return strPath;
}

// The copies of an edit-mode order's pictures, from its ClientRecord.sqlite.
void CountEditModeCopies(const QString& strOrderFolder)
{
    MINILAB_WORK_INFO work;
    work.iRunMode = 1;
    work.strClientRecordFolder = strOrderFolder;
    CKVTool5 tool;
    work.pItemList =
        static_cast<CKvListItem5*>(tool.CreateRZ7Class(tessel::fuzz::ProgramFolder() + QStringLiteral("/CKVListItem5")));
    if (!work.pItemList)
        return;
    work.pItemList->SetAutoReadThumb(false);
    for (int i = 0; i < 3; ++i)
        work.pItemList->AddFile(Picture());
    for (int iCode : {1, 2, 3, 4, 14, 23}) {
        work.iPaperCode = iCode;
        for (int i = 0; i < 3; ++i) {
            MINILAB_IMAGE_INFO info;
            InitImageProcessParam(&info);
            MINILAB_IMAGE_INFO* pInfo = &info;
            GetItemImageInfo(&pInfo, &work, i);
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                Require(pInfo->iPrintCount[k] >= 0 && pInfo->iPrintCount[k] <= tessel::intake::kMaxKioskCopies,
                        "edit-mode copies");
            ClearImageRecord(&info);
        }
        int c[7] = {};
        CountWorkPrints(&work, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Templates& t = Pristine();
    const QString strRun = tessel::fuzz::WorkPath(QStringLiteral("run"));
    QDir(strRun).removeRecursively();
    const QString strUser = strRun + QStringLiteral("/user");
    const QString strOrder = strRun + QStringLiteral("/order");
    const QString strDefaults = strRun + QStringLiteral("/defaults");
    for (const QString& strFolder : {strUser, strOrder, strDefaults, strRun + QStringLiteral("/export")})
        QDir().mkpath(strFolder);
    const QString files[DbCount] = {strUser + QStringLiteral("/Record.sqlite"), strUser + QStringLiteral("/RecordDb.sqlite"),
                                    strOrder + QStringLiteral("/ClientRecord.sqlite"),
                                    strDefaults + QStringLiteral("/Daily_Default.sqlite")};
    for (int i = 0; i < DbCount; ++i)
        QFile::copy(t.strFile[i], files[i]);
    Reader in(data, size);
    ApplySteps(in, files);

    // The start-up check takes its defaults from the run's own copies.
    const QString strProgramDefaults = tessel::fuzz::WorkPath(QStringLiteral("defaults"));
    for (const QString& strName : QDir(strProgramDefaults).entryList(QDir::Files))
        QFile::copy(strProgramDefaults + QLatin1Char('/') + strName, strDefaults + QLatin1Char('/') + strName);
    CRecordDatabase().UpgradeDatabases(strDefaults, strUser);

    const QString strIdentity = strRun + QStringLiteral("/identity.xml");
    fixture::WriteFile(strIdentity, QStringLiteral("<?xml version=\"1.0\"?><Kelv><Result><StoreCode>S01</StoreCode>"
                                                   "<MachineCode>M7</MachineCode><StoreID>9</StoreID></Result>"
                                                   "<Config><UserFolder>%1</UserFolder></Config></Kelv>")
                                        .arg(strUser)
                                        .toUtf8());
    CRecordDatabase().ExportDailyRecords(strDefaults, strIdentity, strRun + QStringLiteral("/export"));

    CountEditModeCopies(strOrder);
    return 0;
}

void FuzzWarmUp()
{
    Pristine();
    CountEditModeCopies(tessel::fuzz::WorkPath(QStringLiteral("no-order")));
}

int FuzzMakeSeeds(const QString& strFolder)
{
    // Steps are: database/kind byte, table byte, then one value per column.
    // An empty program runs the defaults as they are.
    bool bOk = tessel::fuzz::WriteSeed(strFolder, QStringLiteral("defaults.bin"), QByteArray());
    // A few rows of each database, with the values of damaged files.
    QByteArray rows;
    for (int iDb = 0; iDb < DbCount; ++iDb)
        for (int iTable = 0; iTable < Pristine().tables[iDb].size(); ++iTable) {
            rows += char(iDb);
            rows += char(iTable);
            for (int c = 0; c < Pristine().tables[iDb].at(iTable).lstColumns.size(); ++c) {
                // A small whole number, 1e300, 9.2e18 or a 64-bit extreme in turn.
                switch (c % 4) {
                case 0: rows += char(1); rows += char(c + 1); break;
                case 1: rows += char(3); rows += char(0); break;
                case 2: rows += char(3); rows += char(2); break;
                default: rows += char(4); rows += char(iTable % 3); break;
                }
            }
        }
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("rows.bin"), rows);
    // One row of a table: its id (and order id) iId, every other column 0,
    // every third a real beyond 64 bits; in the order table a date and time
    // of month iMonth and the business day.
    auto row = [](int iDb, const char* pszTable, int iId, int iMonth) {
        QByteArray step;
        const QList<Table>& tables = Pristine().tables[iDb];
        for (int iTable = 0; iTable < tables.size(); ++iTable) {
            if (tables.at(iTable).strName != QLatin1String(pszTable))
                continue;
            step += char(iDb);
            step += char(iTable);
            for (int c = 0; c < tables.at(iTable).lstColumns.size(); ++c) {
                const QString& strColumn = tables.at(iTable).lstColumns.at(c);
                if (c == 0 || strColumn == QLatin1String("OrderId")) {
                    step += char(1);
                    step += char(iId);
                } else if (strColumn.endsWith(QLatin1String("Year"))) {
                    step += char(4);
                    step += char(10); // 2024
                } else if (strColumn == QLatin1String("Month")) {
                    step += char(1);
                    step += char(iMonth);
                } else if (strColumn.endsWith(QLatin1String("Month")) || strColumn.endsWith(QLatin1String("Day"))) {
                    step += char(1);
                    step += char(3);
                } else if (strColumn == QLatin1String("Hour") || strColumn == QLatin1String("Minute") ||
                           strColumn == QLatin1String("Second")) {
                    step += char(1);
                    step += char(10);
                } else if (c % 3 == 2 && strColumn != QLatin1String("Export")) {
                    step += char(3);
                    step += char(2);
                } else {
                    step += char(1);
                    step += char(0);
                }
            }
        }
        return step;
    };
    // Order 1 of Record.sqlite and of the older records, not exported yet,
    // with a service row of its own.
    QByteArray order;
    for (int iDb : {int(RecordDb), int(OlderRecordDb)})
        for (const char* pszTable : {"OrderTable", "ServiceTable", "RepairServiceTable"})
            order += row(iDb, pszTable, 1, 3);
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("order-and-service.bin"), order);
    // Order 1 of Record.sqlite without a real date (month 13) beside order 2:
    // the export leaves order 1 out as stored, with a diagnosis row.
    const QByteArray dates = row(RecordDb, "OrderTable", 1, 13) + row(RecordDb, "ServiceTable", 1, 3) +
                             row(RecordDb, "OrderTable", 2, 3) + row(RecordDb, "ServiceTable", 2, 3);
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("bad-date.bin"), dates);
    return bOk ? 0 : 1;
}
