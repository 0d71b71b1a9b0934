// System diagnosis entries: a Diagnosis_Table row of type 2 and its
// System_Diagnosis_Table detail row, written in one transaction.

#include "RecordDatabase.h"

#include "RecordsClock.h"
#include "RecordsConnection.h"
#include "TesselPlaces.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace tessel::records {

namespace {

bool WriteEntry(const QString& strConnection, const QString& strDbFile, int iCode, const QString& strNote)
{
    if (!QFileInfo::exists(strDbFile))
        return false;
    ScopedConnection conn(strConnection, strDbFile, ConnectionSettings::All);
    if (!conn.isOpen())
        return false;
    const QDateTime now = CurrentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    if (!conn.db().transaction())
        return false;
    bool bOk = false;
    {
        QSqlQuery query(conn.db());
        if (RunStatement(query, BuildStatement(QStringLiteral("Insert Into Diagnosis_Table (DiagnosisTypeId, Year, "
                                                              "Month, Day, Hour, Minute, Second) "
                                                              "Values(2, %1, %2, %3, %4, %5, %6)"),
                                               {SqlArg::I(d.year()), SqlArg::I(d.month()), SqlArg::I(d.day()),
                                                SqlArg::I(t.hour()), SqlArg::I(t.minute()),
                                                SqlArg::I(t.second())}))) {
            // The new row's identifier, from the insert itself.
            const QVariant id = query.lastInsertId();
            if (id.isValid())
                bOk = RunStatement(query, BuildStatement(QStringLiteral("Insert Into System_Diagnosis_Table "
                                                                        "(DiagnosisId, SystemCodeId, Note) "
                                                                        "Values(%1, %2, '%3')"),
                                                         {SqlArg::I64(id), SqlArg::I(iCode), SqlArg::T(strNote)}));
        }
        query.clear();
    }
    if (bOk && conn.db().commit())
        return true;
    conn.db().rollback();
    return false;
}

} // namespace

bool CRecordDatabase::WriteSystemDiagnosis(int iCode, QString strNote)
{
    return WriteEntry(QString(), tessel::KioskFolder() + QStringLiteral("/RecordDb.sqlite"), iCode, strNote);
}

bool CRecordDatabase::WriteSystemLog(QString strDbFile, int iCode, QString strNote)
{
    return WriteEntry(QStringLiteral("SystemLog"), strDbFile, iCode, strNote);
}

} // namespace tessel::records
