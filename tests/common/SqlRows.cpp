/*
 * Runs one statement on an SQLite file through a connection registered under a fresh name and
 * collects the rows as joined text. A failed open or statement gives an empty list, just as a
 * result without rows does.
 */
#include "SqlRows.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tessel::test {

QStringList QueryRows(const QString& strDb, const QString& strSql)
{
    static QAtomicInteger<int> s_calls;
    const QString strConnection = QStringLiteral("test_rows_%1").arg(s_calls.fetchAndAddRelaxed(1));
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(strDb);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(strSql)) {
                while (query.next()) {
                    QStringList cols;
                    for (int i = 0; i < query.record().count(); ++i)
                        cols << query.value(i).toString();
                    rows << cols.join(QLatin1Char('|'));
                }
            }
            query.clear();
            db.close();
        }
    }
    // The database handle and the query must be gone first, hence the inner block.
    QSqlDatabase::removeDatabase(strConnection);
    return rows;
}

} // namespace tessel::test
