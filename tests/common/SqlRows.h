#ifndef TESSEL_SQL_ROWS_H
#define TESSEL_SQL_ROWS_H

// Reading a database file in a test: the rows of one statement, each row's
// columns joined by "|", through a connection of its own that is removed
// before the call returns (usable from any thread).

#include <QString>
#include <QStringList>

namespace tessel::test {

QStringList QueryRows(const QString& strDb, const QString& strSql);

} // namespace tessel::test

#endif
