#include "SqliteRows.h"

#include "SqlStatement.h"

#include <QSqlDriver>
#include <QStringView>

#include <sqlite3.h>

#include <limits>

namespace tessel::records {

namespace {

// The SQLite handle of an open connection of the SQLite driver, or null.
sqlite3* Handle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Only blanks may follow the one statement.
bool OnlyBlanks(const void* pTail)
{
    for (const char16_t* p = static_cast<const char16_t*>(pTail); p && *p; ++p)
        if (!QChar(*p).isSpace())
            return false;
    return true;
}

bool Bind(sqlite3_stmt* pStmt, int iIndex, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(pStmt, iIndex) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(pStmt, iIndex, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(pStmt, iIndex, value.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        const QString s = value.toString();
        return sqlite3_bind_text16(pStmt, iIndex, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    default:
        return false;
    }
}

} // namespace

SqliteRows::SqliteRows(const QSqlDatabase& db, const QString& strSql, const QVariantList& values)
{
    sqlite3* pDb = Handle(db);
    if (!pDb)
        return;
    m_policy = db.numericalPrecisionPolicy();
    const void* pTail = nullptr;
    if (sqlite3_prepare16_v2(pDb, strSql.utf16(), int(strSql.size() * sizeof(QChar)), &m_pStmt, &pTail) !=
            SQLITE_OK ||
        !m_pStmt || !OnlyBlanks(pTail) || sqlite3_bind_parameter_count(m_pStmt) != values.size())
        return;
    for (int i = 0; i < values.size(); ++i)
        if (!Bind(m_pStmt, i + 1, values.at(i)))
            return;
    m_lastTexts.resize(sqlite3_column_count(m_pStmt));
    m_bOk = true;
}

SqliteRows::~SqliteRows()
{
    if (m_pStmt)
        sqlite3_finalize(m_pStmt);
}

bool SqliteRows::Next()
{
    if (!m_bOk)
        return false;
    switch (sqlite3_step(m_pStmt)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        m_bOk = false;
        return false;
    }
}

QVariant SqliteRows::Value(int iColumn) const
{
    if (!m_bOk || iColumn < 0 || iColumn >= m_lastTexts.size())
        return QVariant();
    switch (sqlite3_column_type(m_pStmt, iColumn)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_pStmt, iColumn)),
                          sqlite3_column_bytes(m_pStmt, iColumn));
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_pStmt, iColumn)));
    case SQLITE_FLOAT:
        switch (m_policy) {
        case QSql::LowPrecisionInt32: return QVariant(sqlite3_column_int(m_pStmt, iColumn));
        case QSql::LowPrecisionInt64: return QVariant(qlonglong(sqlite3_column_int64(m_pStmt, iColumn)));
        default: return QVariant(sqlite3_column_double(m_pStmt, iColumn));
        }
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto* p = static_cast<const QChar*>(sqlite3_column_text16(m_pStmt, iColumn));
        const qsizetype n = sqlite3_column_bytes16(m_pStmt, iColumn) / qsizetype(sizeof(QChar));
        QString& last = m_lastTexts[iColumn];
        // An empty text compares equal to a null one: only a text with
        // characters is shared.
        if (!p || n == 0 || QStringView(p, n) != last)
            last = QString(p, n);
        return last;
    }
    }
}

qint32 SqliteRows::Int32(int iColumn) const
{
    if (m_bOk && iColumn >= 0 && iColumn < m_lastTexts.size()) {
        switch (sqlite3_column_type(m_pStmt, iColumn)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(m_pStmt, iColumn);
            return v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max() ? 0 : qint32(v);
        }
        case SQLITE_NULL: return 0;
        default: break;
        }
    }
    return ToInt32(Value(iColumn));
}

} // namespace tessel::records
