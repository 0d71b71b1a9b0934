// The two file stages of an export run: the system log (diagnosis records)
// and the transaction log (orders with their services, taxes and totals).

#include "LogExportRun.h"

#include "KVTool5.h"
#include "PrinterStatusTable.h"
#include "RecordDataInternal.h"
#include "StoredValueText.h"
#include "SystemDiagnosis.h"

#include "SqlStatement.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tessel::pricing {

using tessel::records::ConnectionSettings;
using tessel::records::PlainStatement;
using tessel::records::RunStatement;
using tessel::records::ToInt32;
using tessel::records::ToInt64;

namespace {

bool Taken(const LocalStamp& record, const LocalStamp& cutOff) { return cutOff.isValid() && record <= cutOff; }

LocalStamp StampOf(int iYear, int iMonth, int iDay, int iHour, int iMinute)
{
    return {QDate(iYear, iMonth, iDay), QTime(iHour, iMinute)};
}

// A date in a format; the empty text for an invalid date or format. The
// clock's own zone plays no part (no summer-time gap can hide a value).
QString FormatStamp(const QDate& date, const QTime& time, const QString& strFormat)
{
    if (strFormat.isEmpty() || !date.isValid() || !time.isValid())
        return QString();
    return QDateTime(date, time, Qt::UTC).toString(strFormat);
}

QString JoinFields(const QStringList& fields, const QString& strSeparator)
{
    return fields.join(strSeparator) + QLatin1Char('\n');
}

// The descriptions of "System.xml", read once per stage.
class CodeDescriptions
{
public:
    explicit CodeDescriptions(const QString& strFile) { m_bLoaded = m_tool.InitialReadProfile(&m_doc, strFile); }

    QString Of(const QString& strCode)
    {
        if (!m_bLoaded)
            return QString();
        auto it = m_cache.constFind(strCode);
        if (it != m_cache.constEnd())
            return *it;
        QString text;
        m_tool.ReadProfile(QStringLiteral("Description"), strCode, text, QString(), &m_doc);
        m_cache.insert(strCode, text);
        return text;
    }

private:
    CKVTool5 m_tool;
    QDomDocument m_doc;
    bool m_bLoaded = false;
    QHash<QString, QString> m_cache;
};

// The flag step of a file stage: one short write transaction, then the
// fault points; on any failure the day's file gets its earlier content.
bool FlagRecords(CallConnection& conn, const QString& strUpdate, const QList<qint64>& ids, const QString& strFile,
                 const QByteArray& old, bool bExisted, ExportFaultPoint commitPoint, ExportFaultPoint committedPoint)
{
    bool bOk = conn.begin();
    if (bOk) {
        QSqlQuery q(conn.db());
        bOk = q.prepare(strUpdate);
        for (int i = 0; bOk && i < ids.size(); ++i) {
            q.bindValue(0, ids.at(i));
            bOk = q.exec();
        }
    }
    bOk = bOk && PassExportFaultPoint(commitPoint) && conn.commit();
    if (!bOk) {
        conn.rollback();
        PutBackDayFile(strFile, old, bExisted);
        return false;
    }
    PassExportFaultPoint(committedPoint);
    return true;
}

struct DiagnosisRow
{
    qint64 iId = 0;
    int iType = 0;
    LocalStamp stamp;
};

struct DetailRow
{
    QVariant code;
    QVariant value1; // print errors: the error code; events: the note
    QVariant value2; // print errors: the page
};

bool ReadDetails(QSqlQuery& q, const QString& strSql, QHash<qint64, QList<DetailRow>>& out, int iColumns)
{
    if (!RunStatement(q, PlainStatement(strSql)))
        return false;
    while (q.next()) {
        DetailRow row;
        row.code = q.value(1);
        row.value1 = q.value(2);
        if (iColumns > 3)
            row.value2 = q.value(3);
        out[ToInt64(q.value(0))].append(row);
    }
    return q.lastError().type() == QSqlError::NoError;
}

const char* const kApplicationNames[] = {nullptr, "Photo",    "Print All", "Index",  "ID",     "Burn CD/DVD",
                                         nullptr, "Frame",    "Collage",   "Calendar", "TShirt", "Mug"};

QString ApplicationName(qint64 iId)
{
    if (iId < 1 || iId > 11 || !kApplicationNames[iId])
        return QString();
    return QString::fromLatin1(kApplicationNames[iId]);
}

QString PaperName(qint64 iId, unsigned char byMeasureUnit)
{
    static const char* const kMetric[] = {"10 X 15", "13 X 18", "15 X 20", "15 X 23", "9 X 13"};
    static const char* const kInches[] = {"4x6", "5x7", "6x8", "6x9", "3.5x5"};
    if (iId < 1 || iId > 5)
        return QString();
    return QString::fromLatin1(byMeasureUnit == 0 ? kMetric[iId - 1] : kInches[iId - 1]);
}

} // namespace

QString LogDateFormat(unsigned char byDateType)
{
    static const char* const kFormats[] = {"dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "MM/dd/yy",
                                           "yy/MM/dd",   "d/M/yy",     "dd/MM yyyy", "dd-MM-yyyy",
                                           "yyyy-MM-dd", "yyyy MM dd", "dd.MM.yyyy", "d.M.yyyy"};
    if (byDateType < 1 || byDateType > 12)
        return QString();
    return QString::fromLatin1(kFormats[byDateType - 1]);
}

bool ExportSystemLog(const ExportRunContext& run)
{
    if (!run.files.bFolderUsable)
        return false;
    const QString strDb = run.strDataFolder + QStringLiteral("/Record.sqlite");
    if (!QFileInfo::exists(strDb))
        return false;
    const QString sep = run.info.strDataIntervalSymbol;
    const QString strDateFormat = LogDateFormat(run.info.byDateType);
    const QString strStampFormat = strDateFormat.isEmpty() ? QString() : strDateFormat + QStringLiteral(" hh:mm");

    CallConnection conn(QStringLiteral("savelog"), strDb, ConnectionSettings::None, CallName::Exact);
    if (!conn.isOpen())
        return false;

    // 1: read.
    QList<DiagnosisRow> taken;
    QHash<qint64, QList<DetailRow>> printRows, eventRows;
    if (!conn.beginRead())
        return false;
    {
        QSqlQuery q(conn.db());
        q.setForwardOnly(true);
        bool bOk = RunStatement(q, PlainStatement(QStringLiteral(
                                       "Select DiagnosisId, DiagnosisTypeId, Year, Month, Day, Hour, Minute "
                                       "from Diagnosis_Table where Export = 0 order by DiagnosisId")));
        if (bOk) {
            while (q.next()) {
                DiagnosisRow row;
                row.stamp = StampOf(ToInt32(q.value(2)), ToInt32(q.value(3)), ToInt32(q.value(4)),
                                    ToInt32(q.value(5)), ToInt32(q.value(6)));
                if (!Taken(row.stamp, run.cutOffs.calendar))
                    continue;
                row.iId = ToInt64(q.value(0));
                row.iType = ToInt32(q.value(1));
                taken.append(row);
            }
            bOk = q.lastError().type() == QSqlError::NoError;
        }
        const QString unexported = QStringLiteral("DiagnosisId in (Select DiagnosisId from Diagnosis_Table "
                                                  "where Export = 0)");
        bOk = bOk && !taken.isEmpty() &&
              ReadDetails(q, QStringLiteral("Select DiagnosisId, SystemCodeId, PrintErrorCode, ErrorPage from "
                                            "Print_Diagnosis_Table where ") +
                                 unexported + QStringLiteral(" order by PrintErrorId"),
                          printRows, 4) &&
              ReadDetails(q, QStringLiteral("Select DiagnosisId, SystemCodeId, Note from System_Diagnosis_Table "
                                            "where ") +
                                 unexported + QStringLiteral(" order by SystemDiagnosisId"),
                          eventRows, 3);
        q.finish();
        conn.commit();
        if (!bOk)
            return false;
    }

    // 2: the lines, then the day's file.
    CodeDescriptions descriptions(run.strProgramFolder + QStringLiteral("/System.xml"));
    const QByteArray header = Latin1WithQuestionMarks(
        JoinFields({QStringLiteral("Date"), QStringLiteral("Code"), QStringLiteral("Code Description"),
                    QStringLiteral("Note")},
                   sep));
    QByteArray lines;
    QList<qint64> ids;
    ids.reserve(taken.size());
    const QString strPrintCode = QString::number(kSystemCodePrintError);
    for (const DiagnosisRow& row : taken) {
        ids.append(row.iId);
        const QString date = FormatStamp(row.stamp.date, row.stamp.time, strStampFormat);
        if (row.iType == 1) {
            const QString description = descriptions.Of(strPrintCode);
            for (const DetailRow& d : printRows.value(row.iId)) {
                // The code is an unsigned 32-bit value; stored as its
                // signed form or as itself, both read the same. A value
                // that 32 bits cannot hold has no message.
                const qint64 iStored = ToInt64(d.value1);
                const bool bCode = iStored >= -qint64(0x80000000LL) && iStored <= qint64(0xFFFFFFFFLL);
                const char16_t* pMessage = bCode ? FindPrinterStatusMessage(quint32(iStored)) : nullptr;
                const QString note = QStringLiteral("%1(%2) Page:%3")
                                         .arg(pMessage ? QString::fromUtf16(pMessage) : QString(),
                                              StoredValueText(d.value1), StoredValueText(d.value2));
                lines += Latin1WithQuestionMarks(JoinFields({date, StoredValueText(d.code), description, note}, sep));
            }
        } else if (row.iType == 2) {
            for (const DetailRow& d : eventRows.value(row.iId)) {
                const QString code = StoredValueText(d.code);
                lines += Latin1WithQuestionMarks(
                    JoinFields({date, code, descriptions.Of(code), StoredValueText(d.value1)}, sep));
            }
        }
    }
    QByteArray old;
    bool bExisted = false;
    if (!AppendDayFile(run.files.strSystemLog, header, lines, &old, &bExisted))
        return false;
    if (!PassExportFaultPoint(ExportFaultPoint::SystemLogFileInPlace)) {
        PutBackDayFile(run.files.strSystemLog, old, bExisted);
        return false;
    }

    // 3: flags.
    return FlagRecords(conn, QStringLiteral("Update Diagnosis_Table Set Export = 1 where DiagnosisId = ? and Export = 0"),
                       ids, run.files.strSystemLog, old, bExisted, ExportFaultPoint::SystemLogFlagsCommit,
                       ExportFaultPoint::SystemLogFlagsCommitted);
}

bool ExportTransactionLog(const ExportRunContext& run)
{
    if (!run.files.bFolderUsable)
        return false;
    const QString strDb = run.strDataFolder + QStringLiteral("/Record.sqlite");
    if (!QFileInfo::exists(strDb))
        return false;
    const MINILAB_LOG_EXPORT_INFO& info = run.info;
    const QString sep = info.strDataIntervalSymbol;
    const QString strDateFormat = LogDateFormat(info.byDateType);

    CallConnection conn(QStringLiteral("savelog2"), strDb, ConnectionSettings::None, CallName::Exact);
    if (!conn.isOpen())
        return false;

    QByteArray lines;
    QList<qint64> ids;
    if (!conn.beginRead())
        return false;
    {
        QSqlQuery orders(conn.db());
        orders.setForwardOnly(true);
        QSqlQuery services(conn.db());
        services.setForwardOnly(true);
        bool bOk = RunStatement(orders, PlainStatement(QStringLiteral(
                                            "Select OrderId, Year, Month, Day, Hour, Minute, Business_Year, "
                                            "Business_Month, Business_Day, PriceWithoutTax, Tax1, Tax2, Tax3, "
                                            "TotalTax, Tax1Name, Tax2Name, Surcharge, Adjust, Price "
                                            "from OrderTable where Export = 0 order by OrderId"))) &&
                   services.prepare(QStringLiteral("Select ApplicationId, PaperId, Quantity, RealQuantity, "
                                                   "UnitPrice, Price from ServiceTable where OrderId = ? "
                                                   "order by ServiceId"));
        while (bOk && orders.next()) {
            const qint64 iOrderId = ToInt64(orders.value(0));
            const LocalStamp stamp = StampOf(ToInt32(orders.value(1)), ToInt32(orders.value(2)),
                                             ToInt32(orders.value(3)), ToInt32(orders.value(4)),
                                             ToInt32(orders.value(5)));
            const QDate businessDate(ToInt32(orders.value(6)), ToInt32(orders.value(7)), ToInt32(orders.value(8)));
            const bool bTaken = info.boEnableBusinessDay
                                    ? Taken({businessDate, QTime(0, 0)}, run.cutOffs.business)
                                    : Taken(stamp, run.cutOffs.calendar);
            if (!bTaken)
                continue;
            // Fields 1 to 4, once per order.
            QStringList f(4);
            f[0] = FormatStamp(stamp.date, stamp.time, strDateFormat);
            f[1] = FormatStamp(stamp.date, stamp.time, QStringLiteral("hh:mm"));
            f[2] = FormatStamp(businessDate, QTime(0, 0), strDateFormat);
            f[3] = FormatStamp(stamp.date, stamp.time, QStringLiteral("yyyyMMddHHmm"));
            auto line = [&](const QStringList& rest) {
                const QStringList all = f + rest;
                lines += Latin1WithQuestionMarks(JoinFields(all, sep));
            };
            services.bindValue(0, iOrderId);
            if (!services.exec()) {
                bOk = false;
                break;
            }
            while (services.next()) {
                const qint64 iApp = ToInt64(services.value(0));
                const qint64 iPaper = ToInt64(services.value(1));
                line({StoredValueText(services.value(0)), ApplicationName(iApp), StoredValueText(services.value(1)),
                      PaperName(iPaper, info.byMeasureUnit), StoredValueText(services.value(2)),
                      StoredValueText(services.value(3)), StoredValueText(services.value(4)),
                      StoredValueText(services.value(5)), QString(), QString(), QString(), QString(), QString()});
            }
            if (services.lastError().type() != QSqlError::NoError) {
                bOk = false;
                break;
            }
            services.finish();
            const QString tax1 = StoredValueText(orders.value(10));
            const QString tax2 = StoredValueText(orders.value(11));
            const QString tax3 = StoredValueText(orders.value(12));
            const QString totalTax = StoredValueText(orders.value(13));
            const QString name1 = StoredValueText(orders.value(14));
            const QString name2 = StoredValueText(orders.value(15));
            auto taxLine = [&](const char* pszId, const QString& name, const QString& amount) {
                line({QString::fromLatin1(pszId), name, QString(), QString(), QString(), QString(), QString(), amount,
                      QString(), QString(), QString(), QString(), QString()});
            };
            if (tax3 != QLatin1String("0")) {
                taxLine("102", name1 + QStringLiteral(" & ") + name2, totalTax);
            } else {
                if (!(tax1 == QLatin1String("0") && name1.isEmpty()))
                    taxLine("100", name1, tax1);
                if (!(tax2 == QLatin1String("0") && name2.isEmpty()))
                    taxLine("101", name2, tax2);
            }
            line({QStringLiteral("103"), QStringLiteral("Total"), QString(), QString(), QString(), QString(),
                  QString(), QString(), StoredValueText(orders.value(9)), totalTax,
                  StoredValueText(orders.value(16)), StoredValueText(orders.value(17)),
                  StoredValueText(orders.value(18))});
            ids.append(iOrderId);
        }
        if (bOk && orders.lastError().type() != QSqlError::NoError)
            bOk = false;
        orders.finish();
        services.finish();
        conn.commit();
        if (!bOk || ids.isEmpty())
            return false;
    }

    static const QStringList kHeader = {
        QStringLiteral("System Date"),   QStringLiteral("System Time"),       QStringLiteral("Business Date"),
        QStringLiteral("Serial Number"), QStringLiteral("Function ID"),       QStringLiteral("Function"),
        QStringLiteral("Paper Size ID"), QStringLiteral("Paper Size"),        QStringLiteral("Quantity"),
        QStringLiteral("Print Quantity"), QStringLiteral("Unit Price"),       QStringLiteral("Sub Total"),
        QStringLiteral("Price Without Tax"), QStringLiteral("Total Tax"),     QStringLiteral("Surcharge"),
        QStringLiteral("Adjust"),        QStringLiteral("Total Price")};
    const QByteArray header = Latin1WithQuestionMarks(JoinFields(kHeader, sep));
    QByteArray old;
    bool bExisted = false;
    if (!AppendDayFile(run.files.strTransactionLog, header, lines, &old, &bExisted))
        return false;
    if (!PassExportFaultPoint(ExportFaultPoint::TransactionLogFileInPlace)) {
        PutBackDayFile(run.files.strTransactionLog, old, bExisted);
        return false;
    }
    if (!FlagRecords(conn, QStringLiteral("Update OrderTable Set Export = 1 where OrderId = ? and Export = 0"), ids,
                     run.files.strTransactionLog, old, bExisted, ExportFaultPoint::TransactionLogFlagsCommit,
                     ExportFaultPoint::TransactionLogFlagsCommitted))
        return false;
    InsertSystemDiagnosis(run.strDataFolder, kSystemCodeTransactionLogExported, QString());
    return true;
}

} // namespace tessel::pricing
