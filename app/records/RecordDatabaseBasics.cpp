// Database files, copies of the defaults, the largest value of a column and
// the statement batch.

#include "RecordDatabase.h"

#include "RecordsClock.h"
#include "RecordsConnection.h"
#include "RecordsPlatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace tessel::records {

namespace {
QByteArray FileHash(const QString& strFile)
{
    QFile f(strFile);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return QByteArray();
    return hash.result();
}
// SQLite's result for a row that a constraint refuses (primary key, unique,
// not null, check); extended codes carry it in their low byte.
bool IsConstraintRefusal(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xFF) == 19;
}
} // namespace

bool CopyVerified(const QString& strSource, const QString& strTarget)
{
    if (!QFile::copy(strSource, strTarget))
        return false;
    const QByteArray a = FileHash(strSource);
    if (!a.isEmpty() && a == FileHash(strTarget) && QFileInfo(strSource).size() == QFileInfo(strTarget).size())
        return true;
    QFile::remove(strTarget);
    return false;
}

QString BackupName(const QString& strDataFolder, int iVersion, const QString& strFileName)
{
    return QStringLiteral("%1/%2/%3_%4_%5")
        .arg(strDataFolder, QLatin1String(kBackupFolder), QString::number(iVersion),
             CurrentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm")), strFileName);
}

void CRecordDatabase::CopyMissingUserDatabases(const QString& strProgramFolder, const QString& strDataFolder)
{
    for (const char* name : {kParameterDb, kPrinterDb, kRecordDb, kSettingDb}) {
        const QString userFile = strDataFolder + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(userFile))
            continue;
        const QString defaultName = QFileInfo(QLatin1String(name)).completeBaseName() +
                                    QStringLiteral("_Default.sqlite");
        tessel::RemoveVirtualizedDefaultCopy(defaultName);
        QFile::copy(strProgramFolder + QLatin1Char('/') + defaultName, userFile);
    }
}

int CRecordDatabase::GetMaxColumnValue(QString strDbFile, QString strTable, QString strColumn)
{
    if (!QFileInfo::exists(strDbFile))
        return 0;
    const SqlStatement select = BuildStatement(QStringLiteral("SELECT %1 FROM %2"),
                                               {SqlArg::N(strColumn), SqlArg::N(strTable)});
    if (!select.isValid() || !IsKnownColumnName(strColumn) || !IsKnownTableName(strTable))
        return -1;
    ScopedConnection conn(QString(), strDbFile, ConnectionSettings::All);
    if (!conn.isOpen())
        return -1;
    int iResult = -1;
    {
        QSqlQuery query(conn.db());
        if (!RunStatement(query, select))
            return -1;
        while (query.next()) {
            const int v = ToInt32(query.value(0));
            if (v > iResult)
                iResult = v;
        }
    }
    return iResult;
}

bool CRecordDatabase::ExecSqlStatements(QString strDbFile, const SqlStatementList& statements, BatchMode mode)
{
    if (!QFileInfo::exists(strDbFile))
        return false;
    if (statements.isEmpty())
        return true;
    ScopedConnection conn(QString(), strDbFile, ConnectionSettings::All);
    if (!conn.isOpen())
        return false;
    if (!conn.db().transaction())
        return false;
    bool bAllRan = true;
    bool bRollBack = false;
    {
        QSqlQuery query(conn.db());
        for (const SqlStatement& s : statements) {
            if (RunStatement(query, s))
                continue;
            if (mode == BatchMode::RefusedRowsAlone && IsConstraintRefusal(query.lastError()))
                continue;
            bAllRan = false;
            if (mode != BatchMode::EachAlone) {
                bRollBack = true;
                break;
            }
        }
    }
    if (bRollBack) {
        conn.db().rollback();
        return false;
    }
    if (!conn.db().commit()) {
        conn.db().rollback();
        return false;
    }
    return bAllRan;
}

} // namespace tessel::records
