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

struct sqlite3_stmt;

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

private:
    sqlite3_stmt* m_pStmt = nullptr;
    bool m_bOk = false;
    QSql::NumericalPrecisionPolicy m_policy = QSql::LowPrecisionDouble;
    mutable QList<QString> m_lastTexts;
};

} // namespace tessel::records

#endif
