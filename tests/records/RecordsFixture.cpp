#include "RecordsFixture.h"

#include "RecordsConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

using tessel::records::ConnectionSettings;
using tessel::records::ScopedConnection;

namespace fixture {

QString SchemaFolder() { return QStringLiteral(TESSEL_RECORDS_SCHEMA_DIR); }

QString FixtureFolder() { return QStringLiteral(TESSEL_RECORDS_FIXTURE_DIR); }

namespace {

// The statements of a script, with those of the scripts it reads (".read
// <file>" on a line of its own, beside the reading script) in their place.
bool ReadStatements(const QString& strScriptFile, QStringList* pStatements, int iDepth = 0)
{
    QFile f(strScriptFile);
    if (iDepth > 4 || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString current;
    for (const QString& rawLine : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (current.isEmpty() && line.startsWith(QLatin1String(".read "))) {
            const QString strRead = QFileInfo(strScriptFile).dir().filePath(line.mid(6).trimmed());
            if (!ReadStatements(strRead, pStatements, iDepth + 1))
                return false;
            continue;
        }
        current += rawLine + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            *pStatements << current;
            current.clear();
        }
    }
    return true;
}

} // namespace

bool RunScript(const QString& strDbFile, const QString& strScriptFile)
{
    QStringList statements;
    if (!ReadStatements(strScriptFile, &statements))
        return false;
    ScopedConnection conn(QStringLiteral("fixture"), strDbFile, ConnectionSettings::None);
    if (!conn.isOpen())
        return false;
    bool ok = true;
    {
        QSqlQuery q(conn.db());
        for (const QString& s : statements) {
            if (!q.exec(s)) {
                qWarning("fixture statement failed: %s", qPrintable(s));
                ok = false;
                break;
            }
        }
    }
    return ok;
}

bool MakeFromSchema(const QString& strDbFile, const QString& strSchemaName)
{
    QFile::remove(strDbFile);
    return RunScript(strDbFile, SchemaFolder() + QLatin1Char('/') + strSchemaName);
}

bool MakeFromFixture(const QString& strDbFile, const QString& strFixtureName)
{
    QFile::remove(strDbFile);
    return RunScript(strDbFile, FixtureFolder() + QLatin1Char('/') + strFixtureName);
}

bool Exec(const QString& strDbFile, const QString& strSql)
{
    ScopedConnection conn(QStringLiteral("fixture"), strDbFile, ConnectionSettings::None);
    if (!conn.isOpen())
        return false;
    QSqlQuery q(conn.db());
    const bool ok = q.exec(strSql);
    if (!ok)
        qWarning("fixture statement failed: %s", qPrintable(strSql));
    return ok;
}

QList<QVariantList> Rows(const QString& strDbFile, const QString& strSql)
{
    QList<QVariantList> out;
    if (!QFileInfo::exists(strDbFile))
        return out;
    ScopedConnection conn(QStringLiteral("fixture"), strDbFile, ConnectionSettings::None);
    if (!conn.isOpen())
        return out;
    QSqlQuery q(conn.db());
    if (!q.exec(strSql))
        return out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QVariant Value(const QString& strDbFile, const QString& strSql)
{
    const QList<QVariantList> rows = Rows(strDbFile, strSql);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QStringList Columns(const QString& strDbFile, const QString& strTable)
{
    QStringList out;
    for (const QVariantList& row : Rows(strDbFile, QStringLiteral("PRAGMA table_info(%1)").arg(strTable)))
        out << row.value(1).toString();
    return out;
}

bool WriteFile(const QString& strFile, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    QFile f(strFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QByteArray ReadFile(const QString& strFile)
{
    QFile f(strFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fixture
