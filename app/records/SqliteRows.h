#ifndef TESSEL_SQLITE_ROWS_H
#define TESSEL_SQLITE_ROWS_H

// The rows of one select on an open SQLite connection of the station, read
// through SQLite itself on the connection's own handle: every value as the
// Qt driver gives it (a whole number as a 64-bit integer, a real as a
// double, a text as a string, a blob as bytes, NULL as a null string), but
// without the driver's row cache and a QVariant per value for the whole
// numbers. For the readers of many rows (the log viewers over a year of
// records). Values are bound to "?" markers, never put into the text.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <limits>
#include <vector>

struct sqlite3_mutex;
struct sqlite3_stmt;
struct sqlite3_value;

namespace tessel::records {

// The object must be gone before its connection closes (the driver
// finalizes only its own statements).
class SqliteRows
{
public:
    // Prepares one statement on the connection (open, of the SQLite
    // driver) and binds the values in order: whole numbers, reals, texts,
    // NULL for a null value. A statement that does not prepare or bind, or
    // a connection that is not an open SQLite one, reads no row.
    SqliteRows(const QSqlDatabase& db, const QString& strSql, const QVariantList& values = {});
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Steps to the next row; false at the end and when a step fails.
    bool Next();
    // False when the statement did not prepare or bind or a step failed.
    bool Succeeded() const { return m_bOk; }

    // The value of a column of the current row, as QSqlQuery::value gives
    // it. A text equal to the one the column gave last shares its string.
    QVariant Value(int iColumn) const;

    // What Value(iColumn) would give, told without making it: a 64-bit
    // whole number (Integer(iColumn) is it), a double (Real(iColumn) is
    // it), a null string (also without a current row), a text (Text), or
    // anything else (a blob, a real under a low-precision policy, or no
    // value at all after a failure), for which Value is to be asked.
    enum class Kind : unsigned char { Integer, Real, Null, Text, Other };
    Kind KindOf(int iColumn) const
    {
        return m_bOk && iColumn >= 0 && size_t(iColumn) < m_row.size() ? m_row[size_t(iColumn)].kind : Kind::Other;
    }
    // The string of a column of the kind Text (Value(iColumn).toString());
    // a null string otherwise.
    QString Text(int iColumn) const { return KindOf(iColumn) == Kind::Text ? TextValue(iColumn) : QString(); }
    // The number of a column of the kind Integer or Real; 0 otherwise.
    qint64 Integer(int iColumn) const { return KindOf(iColumn) == Kind::Integer ? m_row[size_t(iColumn)].u.i : 0; }
    double Real(int iColumn) const { return KindOf(iColumn) == Kind::Real ? m_row[size_t(iColumn)].u.d : 0.0; }

    // ToInt32(Value(iColumn)): the same number.
    qint32 Int32(int iColumn) const
    {
        switch (KindOf(iColumn)) {
        case Kind::Integer: {
            const qint64 v = m_row[size_t(iColumn)].u.i;
            return v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max() ? 0 : qint32(v);
        }
        case Kind::Null: return 0;
        default: return OtherInt32(iColumn);
        }
    }

private:
    // A column of the current row: SQLite's value, and what it holds,
    // read once when the row is reached.
    struct Cell
    {
        sqlite3_value* pValue = nullptr;
        Kind kind = Kind::Null;
        union {
            qint64 i;
            double d;
        } u = {0};
    };
    void ClearRow();
    QString TextValue(int iColumn) const;
    qint32 OtherInt32(int iColumn) const;

    sqlite3_stmt* m_pStmt = nullptr;
    // Held while the statement lives, where the connection has one, so
    // that the row's value objects read after the step are protected ones.
    sqlite3_mutex* m_pMutex = nullptr;
    bool m_bOk = false;
    // The database keeps its texts as UTF-8.
    bool m_bUtf8 = false;
    QSql::NumericalPrecisionPolicy m_policy = QSql::LowPrecisionDouble;
    std::vector<Cell> m_row;
    mutable QList<QString> m_lastTexts;
    mutable QList<QByteArray> m_lastUtf8;
};

} // namespace tessel::records

#endif
