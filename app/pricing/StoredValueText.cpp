// Stored values as the record logs write them.

#include "StoredValueText.h"

QString StoredValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // The SQLite driver hands out integers as 64-bit numbers and texts as
    // strings, whose own text is what the logs write.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QByteArray Latin1WithQuestionMarks(const QString& strText)
{
    QByteArray out;
    out.reserve(strText.size());
    const QList<uint> codePoints = strText.toUcs4();
    for (uint c : codePoints)
        out.append(c <= 0xFF ? char(c) : '?');
    return out;
}
