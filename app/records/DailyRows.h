#ifndef TESSEL_DAILY_ROWS_H
#define TESSEL_DAILY_ROWS_H

// The rows of a daily database, formed from the rows of a source record
// database read by position.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tessel::records {

// One daily row: its table, its columns in insert order and their values.
struct DailyRow
{
    QString strTable;
    QStringList columns;
    QVariantList values;
};

// A daily order row. bPlatform: the source result has a column "Platform".
// False when the order's date or time is not valid. *pstrDailyId receives
// the order's daily identifier ("yyMMddhhmmss").
bool FormDailyOrderRow(const QVariantList& source, bool bPlatform, DailyRow* pRow, QString* pstrDailyId);

// A daily service row of the order strDailyId. bPromo: the service result
// has a column "Promo_ItemID".
DailyRow FormDailyServiceRow(const QVariantList& source, const QString& strDailyId, bool bPromo);

DailyRow FormDailyRepairRow(const QVariantList& source);
DailyRow FormDailyAdvertisementRow(const QVariantList& source);

// "yyyy-MM-dd hh:mm:ss" of an ISO 8601 date-time text, else the empty text.
QString DailyDateTimeText(const QVariant& value);

// The insert statement text of a daily row ("?" per value).
QString DailyInsertText(const DailyRow& row);

} // namespace tessel::records

#endif
