/*
 * Turns templates with numbered placeholders into statement text with question marks and a
 * matching list of values, and runs the result. BuildStatement scans the template once, converts
 * arguments by their kind through the same functions that serve values read from a query, and lets
 * only names from two fixed lists into the text. Text and values grow together, because
 * RunStatement binds by position. A failed build comes back with empty text, which RunStatement
 * refuses, so building and running can be chained without a check in between.
 */
#include "SqlStatement.h"

#include "../../plugins/common/fileformat/KvCheckedNumbers.h"

#include <QSet>
#include <QtMath>

#include <cmath>
#include <limits>

namespace tessel::records {

namespace {

// T must be a signed type no wider than qlonglong, since its limits are cast to that for the range
// tests. A number that does not fit gives 0 and is never cut off: the 64-bit whole number
// 3000000000 gives 0 as qint32 and itself as qint64.
template <typename T>
T RoundedWhole(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Not finite or beyond T once rounded: 0.
        T out = 0;
        // std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
        return kv::ToInt(std::round(value.toDouble()), &out) ? out : T(0);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: {
        const qlonglong v = value.toLongLong();
        if (v < qlonglong(std::numeric_limits<T>::min()) || v > qlonglong(std::numeric_limits<T>::max()))
            return 0;
        return T(v);
    }
    default: {
        // Other types go through their text, which must be a whole number as written: " 12 " gives
        // 12, but the text "12.0" gives 0, although the real 12.0 gives 12.
        bool ok = false;
        const qlonglong v = value.toString().trimmed().toLongLong(&ok);
        if (!ok || v < qlonglong(std::numeric_limits<T>::min()) || v > qlonglong(std::numeric_limits<T>::max()))
            return 0;
        return T(v);
    }
    }
}

const QSet<QString>& KnownTables()
{
    // The lookup is case-sensitive. A table missing here makes BuildStatement fail when its name
    // is passed as a Name argument, so a new table has to be added first.
    static const QSet<QString> s = {
        QStringLiteral("Printer"), QStringLiteral("eFrame"), QStringLiteral("IdPhoto"),
        QStringLiteral("Collage"), QStringLiteral("IndexPhoto"), QStringLiteral("ItemTable"),
        QStringLiteral("FunctionTable"), QStringLiteral("DBVersion"), QStringLiteral("DB_Version_Table"),
        QStringLiteral("OrderTable"), QStringLiteral("ServiceTable"), QStringLiteral("ImageTable"),
        QStringLiteral("Diagnosis_Table"), QStringLiteral("Print_Diagnosis_Table"),
        QStringLiteral("System_Diagnosis_Table"), QStringLiteral("OperationTable"),
        QStringLiteral("RepairServiceTable"), QStringLiteral("AdvertisementTable"),
    };
    return s;
}

const QSet<QString>& KnownColumns()
{
    // The same holds for columns passed as Name arguments; a column written out in the template
    // itself is not looked up.
    static const QSet<QString> s = {
        // identifiers
        QStringLiteral("PrinterIdNo"), QStringLiteral("eFrameIdNo"), QStringLiteral("IdNo"),
        QStringLiteral("CollageIdNo"), QStringLiteral("IndexIdNo"), QStringLiteral("ItemID"),
        QStringLiteral("FunctionID"), QStringLiteral("TableID"), QStringLiteral("VerIdNo"),
        QStringLiteral("OrderId"), QStringLiteral("ServiceId"), QStringLiteral("ImageId"),
        QStringLiteral("DiagnosisId"), QStringLiteral("PrintErrorId"), QStringLiteral("SystemDiagnosisId"),
        QStringLiteral("OperationLocalID"),
        // other whole-number columns
        QStringLiteral("Version"), QStringLiteral("Enable"), QStringLiteral("Used"),
        QStringLiteral("UserDefine"), QStringLiteral("PaperId"), QStringLiteral("SortIndex"),
        QStringLiteral("Export"), QStringLiteral("Quantity"), QStringLiteral("RealQuantity"),
        QStringLiteral("PrintMode"), QStringLiteral("RibbonType"),
    };
    return s;
}

} // namespace

qint32 ToInt32(const QVariant& value) { return RoundedWhole<qint32>(value); }

qint64 ToInt64(const QVariant& value) { return RoundedWhole<qint64>(value); }

double ToReal(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    bool ok = false;
    // Text is trimmed before it is parsed.
    const double d = (value.typeId() == QMetaType::QString) ? value.toString().trimmed().toDouble(&ok)
                                                             : value.toDouble(&ok);
    // Qt also parses "inf" and "nan" as numbers, so a successful conversion still has to be
    // finite.
    return (ok && std::isfinite(d)) ? d : 0.0;
}

QString EmptyText() { return QString(""); }

QString ToText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return EmptyText();
    const QString s = value.toString();
    // A variant that is not null itself can still hold a null QString, which would bind as NULL.
    return s.isNull() ? EmptyText() : s;
}

bool IsKnownTableName(const QString& strName) { return KnownTables().contains(strName); }

bool IsKnownColumnName(const QString& strName) { return KnownColumns().contains(strName); }

SqlStatement BuildStatement(const QString& strTemplate, const QList<SqlArg>& args)
{
    // For example, "ImageId='%1' AND Used=%2" becomes "ImageId=? AND Used=?" with two values.
    SqlStatement out;
    QString text;
    text.reserve(strTemplate.size());
    const int n = strTemplate.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = strTemplate.at(i);
        const bool quoteOpen = (c == QLatin1Char('\'') || c == QLatin1Char('"'));
        // This is where the percent sign would stand: after an opening quote, or at the current
        // character.
        int at = quoteOpen ? i + 1 : i;
        // A percent sign without a digit after it is ordinary text, so a pattern such as '%abc'
        // passes through unchanged.
        if (at >= n || strTemplate.at(at) != QLatin1Char('%') || at + 1 >= n || !strTemplate.at(at + 1).isDigit()) {
            text += c;
            continue;
        }
        // Two digits at most; the longer number only when it names a value.
        int digits = 1;
        int number = strTemplate.at(at + 1).digitValue();
        if (at + 2 < n && strTemplate.at(at + 2).isDigit()) {
            // With 12 arguments %12 means the twelfth; with 3 it means the first, followed by the
            // character 2.
            const int two = number * 10 + strTemplate.at(at + 2).digitValue();
            if (two >= 1 && two <= args.size()) {
                number = two;
                digits = 2;
            }
        }
        int end = at + 1 + digits; // one past the placeholder
        bool quoted = false;
        if (quoteOpen) {
            if (end < n && strTemplate.at(end) == c) {
                quoted = true;
                ++end;
            } else {
                // A quote that does not enclose the placeholder stays as text.
                text += c;
                continue;
            }
        }
        // Numbers count from 1, so %0 fails here, while %01 has been read above as 1.
        if (number < 1 || number > args.size())
            return SqlStatement();
        const SqlArg& arg = args.at(number - 1);
        switch (arg.kind) {
        case SqlArg::Name: {
            const QString name = arg.value.toString();
            // SQL parameters stand for values only, so a name has to go in as text, and this
            // lookup decides which names may. A quoted name is refused.
            if (quoted || !(IsKnownTableName(name) || IsKnownColumnName(name)))
                return SqlStatement();
            text += name;
            break;
        }
        case SqlArg::Int:
            text += QLatin1Char('?');
            out.values.append(QVariant::fromValue<qint32>(ToInt32(arg.value)));
            break;
        case SqlArg::Int64:
            text += QLatin1Char('?');
            out.values.append(QVariant::fromValue<qint64>(ToInt64(arg.value)));
            break;
        case SqlArg::Real:
            text += QLatin1Char('?');
            out.values.append(QVariant::fromValue<double>(ToReal(arg.value)));
            break;
        case SqlArg::Text:
            text += QLatin1Char('?');
            out.values.append(ToText(arg.value));
            break;
        case SqlArg::Keep:
            text += QLatin1Char('?');
            out.values.append(arg.value);
            break;
        }
        // The loop's own increment then lands on the first character after the placeholder and its
        // closing quote.
        i = end - 1;
    }
    out.strText = text;
    return out;
}

bool RunStatement(QSqlQuery& query, const SqlStatement& statement)
{
    if (!statement.isValid())
        return false;
    if (statement.values.isEmpty())
        return query.exec(statement.strText);
    if (!query.prepare(statement.strText))
        return false;
    // Positions count from 0 in the order of the question marks, not of the arguments: a template
    // with %2, %1, %2 binds three values, the second argument first and last.
    for (int i = 0; i < statement.values.size(); ++i)
        query.bindValue(i, statement.values.at(i));
    return query.exec();
}

} // namespace tessel::records
