/*
 * Runs one select through SQLite's C interface on the handle that the Qt connection already holds.
 * The constructor locks the connection, prepares the statement and binds the values; Next steps
 * and notes the kind of each cell, and Value, TextValue and the header's inline readers then fetch
 * only what is asked for. The cells point into SQLite's current row, so they must be read before
 * the next step. Texts are remembered per column, so that repeated ones share one string.
 */
#include "SqliteRows.h"

#include "SqlStatement.h"

#include <QSqlDriver>
#include <QStringView>

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace tessel::records {

namespace {

// The SQLite handle of an open connection of the SQLite driver, or null.
sqlite3* Handle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The type name is compared before the cast below, which would otherwise read a foreign handle
    // as an sqlite3 pointer.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() is the address of a pointer and needs
    // one more dereference.
    return *static_cast<sqlite3* const*>(v.constData());
}

// Only blanks may follow the one statement.
bool OnlyBlanks(const void* pTail)
{
    // The tail starts after the first statement's semicolon: "SELECT 1; " leaves a blank and
    // passes, "SELECT 1; SELECT 2" leaves " SELECT 2" and fails. A null tail passes.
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
        // The length is in bytes, 6 for a text of 3 UTF-16 units. SQLITE_TRANSIENT makes SQLite
        // copy them, since s is gone before the first step.
        return sqlite3_bind_text16(pStmt, iIndex, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    // Any other type, a QByteArray for instance, is refused, and the constructor then leaves the
    // object failed.
    default:
        return false;
    }
}

// Whether the connection's main database keeps its texts as UTF-8 (then a
// text is read as stored, without a conversion).
bool TextsAreUtf8(sqlite3* pDb)
{
    // When the probe fails the answer is false, and TextValue then reads every text as UTF-16.
    sqlite3_stmt* pStmt = nullptr;
    bool bUtf8 = false;
    if (sqlite3_prepare_v2(pDb, "PRAGMA encoding", -1, &pStmt, nullptr) == SQLITE_OK && pStmt &&
        sqlite3_step(pStmt) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
        bUtf8 = p && qstrcmp(p, "UTF-8") == 0;
    }
    sqlite3_finalize(pStmt);
    return bUtf8;
}

bool IsAscii(const char* p, int n)
{
    // Without the cast, a byte such as 0xC3 would be negative where char is signed and would pass
    // as ASCII.
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

SqliteRows::SqliteRows(const QSqlDatabase& db, const QString& strSql, const QVariantList& values)
{
    sqlite3* pDb = Handle(db);
    if (!pDb)
        return;
    // Entered before the first statement and left in the destructor, also after an early return
    // below. The mutex belongs to the thread that entered it, so the object must be destroyed on
    // that thread.
    m_pMutex = sqlite3_db_mutex(pDb);
    if (m_pMutex)
        sqlite3_mutex_enter(m_pMutex);
    m_policy = db.numericalPrecisionPolicy();
    m_bUtf8 = TextsAreUtf8(pDb);
    const void* pTail = nullptr;
    // A text without a statement gives SQLITE_OK and a null m_pStmt, hence the separate test. A
    // count of values that differs from the markers is refused, as SQLite would read an unbound
    // marker as NULL.
    if (sqlite3_prepare16_v2(pDb, strSql.utf16(), int(strSql.size() * sizeof(QChar)), &m_pStmt, &pTail) !=
            SQLITE_OK ||
        !m_pStmt || !OnlyBlanks(pTail) || sqlite3_bind_parameter_count(m_pStmt) != values.size())
        return;
    for (int i = 0; i < values.size(); ++i)
        if (!Bind(m_pStmt, i + 1, values.at(i)))
            return;
    const int nColumns = sqlite3_column_count(m_pStmt);
    m_lastTexts.resize(nColumns);
    m_lastUtf8.resize(nColumns);
    // Fresh cells are of the kind Null, so a column read before the first Next gives a null string
    // and touches no SQLite value.
    m_row.assign(size_t(nColumns), Cell());
    m_bOk = true;
}

SqliteRows::~SqliteRows()
{
    // The statement goes while the mutex is still held.
    if (m_pStmt)
        sqlite3_finalize(m_pStmt);
    if (m_pMutex)
        sqlite3_mutex_leave(m_pMutex);
}

// The value pointers are no longer valid once the row is left; cells of the kind Null keep the
// readers away from them.
void SqliteRows::ClearRow()
{
    for (Cell& cell : m_row)
        cell = Cell();
}

bool SqliteRows::Next()
{
    if (!m_bOk)
        return false;
    switch (sqlite3_step(m_pStmt)) {
    case SQLITE_ROW:
        break;
    // m_bOk stays true here, so Succeeded() tells the end of the rows from a failed step.
    case SQLITE_DONE:
        ClearRow();
        return false;
    default:
        ClearRow();
        m_bOk = false;
        return false;
    }
    const bool bRealsAsDouble = m_policy != QSql::LowPrecisionInt32 && m_policy != QSql::LowPrecisionInt64;
    for (size_t c = 0; c < m_row.size(); ++c) {
        Cell& cell = m_row[c];
        // The type is read before any text conversion, after which SQLite no longer defines it.
        cell.pValue = sqlite3_column_value(m_pStmt, int(c));
        switch (sqlite3_value_type(cell.pValue)) {
        case SQLITE_INTEGER:
            cell.kind = Kind::Integer;
            cell.u.i = sqlite3_value_int64(cell.pValue);
            break;
        case SQLITE_FLOAT:
            if (bRealsAsDouble) {
                cell.kind = Kind::Real;
                cell.u.d = sqlite3_value_double(cell.pValue);
            } else {
                cell.kind = Kind::Other;
            }
            break;
        case SQLITE_NULL:
            cell.kind = Kind::Null;
            break;
        case SQLITE_TEXT:
            cell.kind = Kind::Text;
            break;
        default:
            cell.kind = Kind::Other;
            break;
        }
    }
    return true;
}

QVariant SqliteRows::Value(int iColumn) const
{
    // An invalid variant marks a failure or a column out of range, while a NULL in the row gives a
    // valid variant with a null string.
    if (!m_bOk || iColumn < 0 || iColumn >= m_lastTexts.size())
        return QVariant();
    const Cell& cell = m_row[size_t(iColumn)];
    switch (cell.kind) {
    case Kind::Integer: return QVariant(qlonglong(cell.u.i));
    case Kind::Real: return QVariant(cell.u.d);
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Text: return TextValue(iColumn);
    case Kind::Other: break;
    }
    sqlite3_value* pValue = cell.pValue;
    switch (sqlite3_value_type(pValue)) {
    case SQLITE_BLOB:
        // The bytes are copied, since SQLite's buffer lasts only as long as the row.
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(pValue)), sqlite3_value_bytes(pValue));
    case SQLITE_FLOAT:
        // Under a low-precision policy.
        if (m_policy == QSql::LowPrecisionInt32)
            return QVariant(sqlite3_value_int(pValue));
        return QVariant(qlonglong(sqlite3_value_int64(pValue)));
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

// While lastUtf8 is not empty, it holds the bytes of last. With "A1", "A1", "Zürich", "A1" in a
// UTF-8 database, the second row shares the first's string, the third replaces last and clears
// lastUtf8, and the fourth finds 2 bytes against 0 and builds "A1" anew.
QString SqliteRows::TextValue(int iColumn) const
{
    sqlite3_value* pValue = m_row[size_t(iColumn)].pValue;
    QString& last = m_lastTexts[iColumn];
    QByteArray& lastUtf8 = m_lastUtf8[iColumn];
    if (m_bUtf8) {
        // The stored bytes as they are; a text of ASCII alone becomes the
        // same characters as SQLite's own conversion gives.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(pValue));
        // Asked after sqlite3_value_text, so that the count is that of the UTF-8 form.
        const int n = sqlite3_value_bytes(pValue);
        if (p && n == 0)
            return QStringLiteral(""); // empty, not null
        if (p && IsAscii(p, n)) {
            if (n != lastUtf8.size() || std::memcmp(p, lastUtf8.constData(), size_t(n)) != 0) {
                last = QString::fromLatin1(p, n);
                lastUtf8 = QByteArray(p, n);
            }
            return last;
        }
    }
    const auto* p = static_cast<const QChar*>(sqlite3_value_text16(pValue));
    const qsizetype n = sqlite3_value_bytes16(pValue) / qsizetype(sizeof(QChar));
    // An empty text compares equal to a null one: only a text with
    // characters is shared.
    if (!p || n == 0 || QStringView(p, n) != last) {
        last = QString(p, n);
        // Kept bytes would make a later "A1" match them and return the other text now in last.
        lastUtf8.clear();
    }
    return last;
}

// Int32 answers Integer and Null itself; reals, texts and the kind Other come here and go through
// a QVariant.
qint32 SqliteRows::OtherInt32(int iColumn) const { return ToInt32(Value(iColumn)); }

} // namespace tessel::records
