#ifndef TESSEL_SQL_STATEMENT_H
#define TESSEL_SQL_STATEMENT_H

// Statements built from templates with numbered placeholders %1 to %99.
// Every value goes into the statement as a bound parameter: a placeholder
// (with the quotes that the template puts around it) becomes "?", and the
// value, converted by its kind, is bound in its place. Only table and
// column names that the station itself uses may be put into the text.

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tessel::records {

// Value conversions of values read from a query.
// Whole number: signed 32 bits; a real is rounded to the nearest whole
// number; NULL or a text that is not a whole number gives 0.
qint32 ToInt32(const QVariant& value);
// 64-bit whole number, same rules.
qint64 ToInt64(const QVariant& value);
// Real at full precision; NULL or a text that is no number gives 0.
double ToReal(const QVariant& value);
// Text; NULL gives the empty text (never NULL).
QString ToText(const QVariant& value);
// The empty text as a value that binds as '' rather than NULL.
QString EmptyText();

struct SqlArg
{
    enum Kind
    {
        Int,   // bound as a signed 32-bit whole number
        Int64, // bound as a signed 64-bit whole number
        Real,  // bound as a double
        Text,  // bound as text, never NULL
        Keep,  // bound as read: integer, real or text (NULL stays NULL)
        Name,  // a table or column name put into the text; must be known
    };
    Kind kind = Text;
    QVariant value;

    static SqlArg I(const QVariant& v) { return {Int, v}; }
    static SqlArg I64(const QVariant& v) { return {Int64, v}; }
    static SqlArg R(const QVariant& v) { return {Real, v}; }
    static SqlArg T(const QVariant& v) { return {Text, v}; }
    static SqlArg K(const QVariant& v) { return {Keep, v}; }
    static SqlArg N(const QString& v) { return {Name, v}; }
};

// One complete statement: its text with "?" markers and the values bound
// to them in order.
struct SqlStatement
{
    QString strText;
    QVariantList values;

    bool isValid() const { return !strText.isEmpty(); }
    bool operator==(const SqlStatement& o) const { return strText == o.strText && values == o.values; }
};

using SqlStatementList = QList<SqlStatement>;

// Builds a statement from a template in one pass. A placeholder enclosed in
// quotes of one kind ('%3' or "%3") loses its quotes. Each occurrence of a
// placeholder binds its value again. An unknown name, or a placeholder
// without a value, gives an invalid statement (empty text).
SqlStatement BuildStatement(const QString& strTemplate, const QList<SqlArg>& args);

// A statement without values.
inline SqlStatement PlainStatement(const QString& strText) { return {strText, {}}; }

// Prepares and runs a statement on the query; true on success.
bool RunStatement(QSqlQuery& query, const SqlStatement& statement);

// Table and column names the station's statements use.
bool IsKnownTableName(const QString& strName);
bool IsKnownColumnName(const QString& strName);

} // namespace tessel::records

#endif
