// Version merges of the settings tables, the copies of a user's own rows
// from an older settings database, and the record copy between record
// databases. Each reads a source table by position and appends statements.

#include "RecordDatabase.h"

#include "RecordsConnection.h"
#include "../../plugins/common/fileformat/KvCheckedNumbers.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace tessel::records {

namespace {

// One position of a source row and how it is written.
struct Column
{
    int iPosition; // -1: the next identifier
    SqlArg::Kind kind;
};

struct MergeSpec
{
    const char* szConnection; // nullptr: the default connection
    const char* szSelect;     // with %1 the old version when bVersioned
    const char* szVersionStatement;
    const char* szInsert;
    QList<Column> columns;
    bool bVersioned;
};

QVariant ValueAt(const QSqlQuery& query, int iPosition)
{
    return iPosition < query.record().count() ? query.value(iPosition) : QVariant();
}

// Reads the source rows and appends one insert per row. iLastId is the
// highest identifier of the target (the first row takes iLastId + 1).
bool RunMerge(const MergeSpec& spec, const QString& strSrcDb, SqlStatementList& list, qint64 iLastId,
              int iOldVersion, int iNewVersion)
{
    if (!QFileInfo::exists(strSrcDb))
        return false;
    if (spec.bVersioned)
        list.append(BuildStatement(QLatin1String(spec.szVersionStatement), {SqlArg::I(iNewVersion)}));
    ScopedConnection conn(spec.szConnection ? QLatin1String(spec.szConnection) : QString(), strSrcDb,
                          ConnectionSettings::All);
    if (!conn.isOpen())
        return false;
    QSqlQuery query(conn.db());
    const SqlStatement select = spec.bVersioned
                                    ? BuildStatement(QLatin1String(spec.szSelect), {SqlArg::I(iOldVersion)})
                                    : PlainStatement(QLatin1String(spec.szSelect));
    if (RunStatement(query, select)) {
        qint64 iNextId = iLastId + 1;
        while (query.next()) {
            QList<SqlArg> args;
            for (const Column& c : spec.columns) {
                if (c.iPosition < 0)
                    args.append(SqlArg::I64(iNextId));
                else
                    args.append({c.kind, ValueAt(query, c.iPosition)});
            }
            ++iNextId;
            list.append(BuildStatement(QLatin1String(spec.szInsert), args));
        }
    }
    query.clear();
    return true;
}

QList<Column> Positions(std::initializer_list<std::pair<int, SqlArg::Kind>> l)
{
    QList<Column> out;
    for (const auto& p : l)
        out.append({p.first, p.second});
    return out;
}

constexpr SqlArg::Kind I = SqlArg::Int;
constexpr SqlArg::Kind R = SqlArg::Real;
constexpr SqlArg::Kind T = SqlArg::Text;
constexpr SqlArg::Kind K = SqlArg::Keep;

const char* kIdPhotoInsert =
    "Insert Into IdPhoto (IdNo, PaperId, Region, Name, FileName, mm, inch, GroupName, Id1Width, Id1Height, "
    "Id2Width, Id2Height, IdUnit, UserDefine, Enable, Used, Area, RegionName, ApplicationName, IdSN, Version) "
    "Values(%1, %2, '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', '%11', '%12', %13, %14, %15, %16, '%17', "
    "'%18', '%19', '%20', %21)";

QList<Column> IdPhotoColumns()
{
    return Positions({{-1, I}, {1, I}, {2, T}, {3, T}, {4, T}, {5, T}, {6, T}, {7, T}, {8, T}, {9, T},
                      {10, T}, {11, T}, {12, I}, {13, I}, {14, I}, {15, I}, {16, T}, {17, T}, {18, T},
                      {19, T}, {20, I}});
}

const char* kEFrameInsert =
    "Insert Into eFrame (eFrameIdNo, PaperId, GroupName, Name, FileName, Enable, Used, UserDefine, Area, "
    "GroupFolderName, eFrameSN, Version) Values(%1, %2, '%3', '%4', '%5', %6, %7, %8, '%9', '%10', '%11', %12)";

QList<Column> EFrameColumns()
{
    return Positions({{-1, I}, {1, I}, {2, T}, {3, T}, {4, T}, {5, I}, {6, I}, {7, I}, {8, T}, {9, T},
                      {10, T}, {11, I}});
}

} // namespace

bool CRecordDatabase::FunctionInsert(QString strSrcDb, SqlStatementList& list, int iOldVersion, int iNewVersion)
{
    const MergeSpec spec{
        "FunctionInsert", "SELECT * FROM FunctionTable WHERE Version > %1",
        "Update DBVersion Set Version = %1 where TableID = 1",
        "Insert Into FunctionTable (FunctionID, FunctionName, SortIndex, Skin, Version, Enable) "
        "Values(%1, '%2', %3, '%4', %5, %6)",
        Positions({{0, I}, {1, T}, {2, I}, {3, T}, {4, I}, {5, I}}), true};
    return RunMerge(spec, strSrcDb, list, 0, iOldVersion, iNewVersion);
}

bool CRecordDatabase::ItemInsert(QString strSrcDb, SqlStatementList& list, int iOldVersion, int iNewVersion)
{
    // Prices at full precision.
    const MergeSpec spec{
        "ItemInsert", "SELECT * FROM ItemTable WHERE Version > %1",
        "Update DBVersion Set Version = %1 where TableID = 2",
        "Insert Into ItemTable (ItemID, ItemName, FunctionID, PaperId, GloosyId, SortIndex, Skin, ItemSN, "
        "Price1, Price2, Price3, Limit1, Limit2, Enable, Control_sID, Version, Barcode, Type) "
        "Values('%1', '%2', %3, %4, %5, %6, '%7', '%8', %9, %10, %11, %12, %13, %14, %15, %16, '%17', %18)",
        Positions({{0, T}, {1, T}, {2, I}, {3, I}, {4, I}, {5, I}, {6, T}, {7, T}, {8, R}, {9, R}, {10, R},
                   {11, I}, {12, I}, {13, I}, {14, I}, {15, I}, {16, T}, {17, I}}),
        true};
    return RunMerge(spec, strSrcDb, list, 0, iOldVersion, iNewVersion);
}

bool CRecordDatabase::CollageInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion,
                                    int iNewVersion)
{
    // Position 5 is not carried: that column of the target keeps its default.
    const MergeSpec spec{
        "CollageInsert", "SELECT * FROM Collage WHERE Version > %1",
        "Update DBVersion Set Version = %1 where TableID = 3",
        "Insert Into Collage (CollageIdNo, PaperId, Name, FileName, Enable, CollageSN, Version, UserDefine) "
        "Values(%1, %2, '%3', '%4', %5, '%6', %7, %8)",
        Positions({{-1, I}, {1, I}, {2, T}, {3, T}, {4, I}, {6, T}, {7, I}, {8, I}}), true};
    return RunMerge(spec, strSrcDb, list, iLastId, iOldVersion, iNewVersion);
}

bool CRecordDatabase::IndexPhotoInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion,
                                       int iNewVersion)
{
    const MergeSpec spec{
        nullptr, "SELECT * FROM IndexPhoto WHERE Version > %1",
        "Update DBVersion Set Version = %1 where VerIdNo = 3",
        "Insert Into IndexPhoto (IndexIdNo, PaperId, Name, FileName, Enable, Used, UserDefine, Area, IndexSN, "
        "Version) Values(%1, %2, '%3', '%4', %5, %6, %7, '%8', '%9', %10)",
        Positions({{-1, I}, {1, I}, {2, T}, {3, T}, {4, I}, {5, I}, {6, I}, {7, T}, {8, T}, {9, I}}), true};
    return RunMerge(spec, strSrcDb, list, iLastId, iOldVersion, iNewVersion);
}

bool CRecordDatabase::IdPhotoInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion,
                                    int iNewVersion, VersionRow row)
{
    const MergeSpec spec{nullptr, "SELECT * FROM IdPhoto WHERE Version > %1",
                         row == VersionRow::CurrentLayout ? "Update DBVersion Set Version = %1 where TableID = 4"
                                                          : "Update DBVersion Set Version = %1 where VerIdNo = 4",
                         kIdPhotoInsert, IdPhotoColumns(), true};
    return RunMerge(spec, strSrcDb, list, iLastId, iOldVersion, iNewVersion);
}

bool CRecordDatabase::eFrameInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion,
                                   int iNewVersion, VersionRow row)
{
    const MergeSpec spec{nullptr, "SELECT * FROM eFrame WHERE Version > %1",
                         row == VersionRow::CurrentLayout ? "Update DBVersion Set Version = %1 where TableID = 5"
                                                          : "Update DBVersion Set Version = %1 where VerIdNo = 7",
                         kEFrameInsert, EFrameColumns(), true};
    return RunMerge(spec, strSrcDb, list, iLastId, iOldVersion, iNewVersion);
}

bool CRecordDatabase::UserIdPhotoInsert(QString strSrcDb, SqlStatementList& list, int iLastId)
{
    const MergeSpec spec{
        nullptr, "SELECT * FROM IdPhoto WHERE UserDefine != 0", nullptr,
        "Insert Into IdPhoto (IdNo, PaperId, Region, Name, FileName, mm, inch, GroupName, Id1Width, Id1Height, "
        "Id2Width, Id2Height, IdUnit, UserDefine, Enable, Used, Area, RegionName, ApplicationName) "
        "Values(%1, %2, '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', '%11', '%12', %13, %14, %15, %16, "
        "'User', '%3', '%4')",
        Positions({{-1, I}, {1, I}, {2, T}, {3, T}, {4, T}, {5, T}, {6, T}, {7, T}, {8, T}, {9, T}, {10, T},
                   {11, T}, {12, I}, {13, I}, {14, I}, {15, I}}),
        false};
    return RunMerge(spec, strSrcDb, list, iLastId, 0, 0);
}

bool CRecordDatabase::PrinterInsert(QString strSrcDb, SqlStatementList& list)
{
    if (!QFileInfo::exists(strSrcDb))
        return false;
    ScopedConnection conn(QString(), strSrcDb, ConnectionSettings::All);
    if (!conn.isOpen())
        return false;
    QSqlQuery query(conn.db());
    if (query.exec(QStringLiteral("SELECT * FROM Printer"))) {
        static const SqlArg::Kind kinds[22] = {I, T, T, I, I, I, I, I, I, I, I, I, I, I, I, I, I, T, I, T, T, T};
        while (query.next()) {
            QList<SqlArg> args;
            for (int i = 0; i < 22; ++i)
                args.append({kinds[i], ValueAt(query, i)});
            const bool bVidPid = ToText(ValueAt(query, 21)).trimmed() == QLatin1String("457637897");
            args.append(SqlArg::I(bVidPid ? 2 : 1));
            list.append(BuildStatement(
                QStringLiteral("Insert Into Printer (PrinterIdNo, PrinterName, SerialNum, Enable, RibbonType, "
                               "P4x6, P5x7, P6x8, P6x9, P35x5, Brightness, Contrast, Sharpness, Saturation, "
                               "Cyan, Magenta, Yellow, Gamma, EdgeSharpEnable, Location, SerialNum_40, VidPid, "
                               "PrinterMode) Values(%1, '%2', '%3', %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, "
                               "%14, %15, %16, %17, '%18', %19, '%20', '%21', '%22', %23)"),
                args));
        }
    }
    query.clear();
    return true;
}

bool CRecordDatabase::RecordInsert(QString strSrcDb, SqlStatementList& list)
{
    ScopedConnection conn(QStringLiteral("RecordInsert"), strSrcDb, ConnectionSettings::All);
    if (!conn.isOpen())
        return false;
    struct Table
    {
        const char* szSelect;
        const char* szInsert;
        QList<SqlArg::Kind> kinds;
    };
    // Money at full precision; ItemID carried as stored (integer or text).
    const QList<Table> tables = {
        {"SELECT * FROM OrderTable",
         "Insert Into OrderTable (OrderId, PaymentId, Price, Year, Month, Day, Hour, Minute, Tax1, Tax1Name, Tax2, "
         "Tax2Name, Tax3, Surcharge, PriceWithoutTax, Adjust, Business_Year, Business_Month, Business_Day, "
         "TotalTax, Export, Second, NetAdjust) Values(%1, %2, %3, %4, %5, %6, %7, %8, %9, '%10', %11, '%12', "
         "%13, %14, %15, %16, %17, %18, %19, %20, %21, %22, %23)",
         {I, I, R, I, I, I, I, I, R, T, R, T, R, R, R, R, I, I, I, R, I, I, I}},
        {"SELECT * FROM ServiceTable",
         "Insert Into ServiceTable (ServiceId, OrderId, ApplicationId, PaperId, Quantity, Price, RealQuantity, "
         "UnitPrice, ItemID) Values(%1, %2, %3, %4, %5, %6, %7, %8, %9)",
         {I, I, I, I, I, R, I, R, K}},
        {"SELECT * FROM Diagnosis_Table",
         "Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Hour, Minute, Export, "
         "Second) Values(%1, %2, %3, %4, %5, %6, %7, %8, %9)",
         {I, I, I, I, I, I, I, I, I}},
        {"SELECT * FROM Print_Diagnosis_Table",
         "Insert Into Print_Diagnosis_Table (PrintErrorId, DiagnosisId, PrintErrorCode, ServiceId, ErrorPage, "
         "ClearTypeId, SystemCodeId) Values(%1, %2, %3, %4, %5, %6, %7)",
         {I, I, I, I, I, I, I}},
        {"SELECT * FROM System_Diagnosis_Table",
         "Insert Into System_Diagnosis_Table (SystemDiagnosisId, DiagnosisId, SystemCodeId, SubCode, Note) "
         "Values(%1, %2, %3, %4, '%5')",
         {I, I, I, I, T}},
        {"SELECT * FROM OperationTable",
         "Insert Into OperationTable (OperationLocalID, Operation, IfAppend, Export) Values(%1, '%2', %3, %4)",
         {I, T, I, I}},
    };
    QSqlQuery query(conn.db());
    for (const Table& t : tables) {
        if (!query.exec(QLatin1String(t.szSelect)))
            continue;
        while (query.next()) {
            QList<SqlArg> args;
            for (int i = 0; i < t.kinds.size(); ++i) {
                QVariant v = ValueAt(query, i);
                // An item id that is a whole real keeps its meaning without a
                // float detour; an empty one (NULL or blank) is 0 like every
                // other empty number.
                if (t.kinds.at(i) == K) {
                    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) {
                        v = QVariant::fromValue<qint64>(0);
                    } else if (v.typeId() == QMetaType::Double) {
                        // A whole real outside 64 bits (1e300 of a damaged
                        // file) stays a real.
                        const double d = v.toDouble();
                        qint64 ll = 0;
                        if (d == std::trunc(d) && kv::ToInt(d, &ll))
                            v = QVariant::fromValue<qint64>(ll);
                    }
                }
                args.append({t.kinds.at(i), v});
            }
            list.append(BuildStatement(QLatin1String(t.szInsert), args));
        }
    }
    query.clear();
    return true;
}

} // namespace tessel::records
