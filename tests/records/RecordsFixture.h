#ifndef TESSEL_RECORDS_FIXTURE_H
#define TESSEL_RECORDS_FIXTURE_H

// Fixtures of the records tests: databases made from the project's schema
// scripts (the same scripts that build the default databases) and from the
// older-layout scripts beside the tests, plus small query helpers.

#include <QList>
#include <QString>
#include <QVariant>

namespace fixture {

// The folder of the station's schema scripts and of the tests' own scripts.
QString SchemaFolder();
QString FixtureFolder();

// Runs an SQL script (statements ending in ";" at a line end, "--"
// comments, ".read <file>" lines running a script beside it in their place)
// on a database file, creating it. False on the first failure.
bool RunScript(const QString& strDbFile, const QString& strScriptFile);

// Makes strDbFile from a schema script of the station ("Record_Default.sql").
bool MakeFromSchema(const QString& strDbFile, const QString& strSchemaName);
// Makes strDbFile from a script of the tests ("SettingDb_v2.sql").
bool MakeFromFixture(const QString& strDbFile, const QString& strFixtureName);

// Runs one statement; false on failure.
bool Exec(const QString& strDbFile, const QString& strSql);

// All rows of a select, each as its list of values.
QList<QVariantList> Rows(const QString& strDbFile, const QString& strSql);

// The first value of the first row, or an invalid value.
QVariant Value(const QString& strDbFile, const QString& strSql);

// Column names of a table.
QStringList Columns(const QString& strDbFile, const QString& strTable);

bool WriteFile(const QString& strFile, const QByteArray& data);
QByteArray ReadFile(const QString& strFile);

} // namespace fixture

#endif
