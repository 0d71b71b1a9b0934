#ifndef TESSEL_STORED_VALUE_TEXT_H
#define TESSEL_STORED_VALUE_TEXT_H

// How the record logs write a value read from the records database: the
// day's transaction log file and the log viewers' money texts.

#include <QString>
#include <QVariant>

// An integer in plain decimal, a real in general notation with at most 15
// significant digits (0.0 gives "0"), a text as stored, NULL (or no value)
// as the empty text.
QString StoredValueText(const QVariant& value);

// A text as single bytes in Latin-1: every character outside Latin-1
// becomes one "?" (a character beyond 16 bits too).
QByteArray Latin1WithQuestionMarks(const QString& strText);

#endif
