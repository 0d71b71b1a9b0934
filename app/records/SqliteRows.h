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
    // ToInt32(Value(iColumn)): the same number.
    qint32 Int32(int iColumn) const;

    // What Value(iColumn) would give, told without making it: a 64-bit
    // whole number (Integer(iColumn) is it), a double (Real(iColumn) is
    // it), a null string, or anything else (invalid, text, blob, or a
    // real under a low-precision policy), for which Value is to be asked.
    enum class Kind { Integer, Real, Null, Other };
    Kind KindOf(int iColumn) const;
    qint64 Integer(int iColumn) const;
    double Real(int iColumn) const;

private:
    sqlite3_value* Column(int iColumn) const;

    sqlite3_stmt* m_pStmt = nullptr;
    // Held while the statement lives, where the connection has one: the
    // values of the current row are then read without the API's locking
    // for each of them.
    sqlite3_mutex* m_pMutex = nullptr;
    bool m_bOk = false;
    bool m_bRow = false; // Next() gave a row
    // The database keeps its texts as UTF-8.
    bool m_bUtf8 = false;
    QSql::NumericalPrecisionPolicy m_policy = QSql::LowPrecisionDouble;
    // The values of the current row, fetched by Next().
    std::vector<sqlite3_value*> m_row;
    mutable QList<QString> m_lastTexts;
    mutable QList<QByteArray> m_lastUtf8;
};

} // namespace tessel::records

#endif
