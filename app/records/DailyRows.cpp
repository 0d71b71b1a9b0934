#include "DailyRows.h"

#include "SqlStatement.h"

namespace tessel::records {

namespace {
QVariant At(const QVariantList& row, int i) { return i < row.size() ? row.at(i) : QVariant(); }
QVariant Int(const QVariantList& row, int i) { return QVariant::fromValue<qint32>(ToInt32(At(row, i))); }
QVariant Real(const QVariantList& row, int i) { return QVariant::fromValue<double>(ToReal(At(row, i))); }
QVariant Text(const QVariantList& row, int i) { return ToText(At(row, i)); }
} // namespace

QString DailyDateTimeText(const QVariant& value)
{
    const QString s = ToText(value).trimmed();
    if (s.size() < 19)
        return EmptyText();
    // date, one separator character, time
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(s.mid(11, 8), QStringLiteral("hh:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return EmptyText();
    return QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool FormDailyOrderRow(const QVariantList& s, bool bPlatform, DailyRow* pRow, QString* pstrDailyId)
{
    const QDate date(ToInt32(At(s, 3)), ToInt32(At(s, 4)), ToInt32(At(s, 5)));
    const QTime time(ToInt32(At(s, 6)), ToInt32(At(s, 7)), ToInt32(At(s, 21)), 0);
    if (!date.isValid() || !time.isValid())
        return false;
    const QDateTime when(date, time);
    const QDate business(ToInt32(At(s, 16)), ToInt32(At(s, 17)), ToInt32(At(s, 18)));
    *pstrDailyId = when.toString(QStringLiteral("yyMMddhhmmss"));

    DailyRow& r = *pRow;
    r.strTable = QStringLiteral("OrderTable");
    r.columns = QStringList{"OrderId", "PaymentId", "Price", "Tax1", "Tax1Name", "Tax2", "Tax2Name", "Tax3",
                            "Surcharge", "PriceWithoutTax", "Adjust", "TotalTax", "SystemDayTime",
                            "BusinessDayTime", "NetAdjust", "RealTimeSN", "Refund", "RefundSN",
                            "Ribbon4x6_1Paper4x6", "Ribbon5x7_1Paper5x7", "Ribbon6x8_1Paper6x8",
                            "Ribbon6x8_2Paper4x6", "Ribbon6x8_1Paper4x6", "Ribbon6x9_1Paper6x9",
                            "Ribbon6x9_1Paper6x8", "Ribbon6x9_2Paper4x6", "Ribbon6x9_1Paper4x6", "Bonus",
                            "OrderType"};
    r.values = QVariantList{QVariant::fromValue<qint64>(pstrDailyId->toLongLong()),
                            Int(s, 1), Real(s, 2), Real(s, 8), Text(s, 9), Real(s, 10), Text(s, 11), Real(s, 12),
                            Real(s, 13), Real(s, 14), Real(s, 15), Real(s, 19),
                            when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                            business.isValid() ? business.toString(QStringLiteral("yyyy-MM-dd")) : EmptyText(),
                            Int(s, 22), Text(s, 23), Int(s, 26), Text(s, 27)};
    for (int i = 28; i <= 36; ++i)
        r.values.append(Text(s, i));
    r.values << Int(s, 37) << Int(s, 38);
    if (bPlatform) {
        r.columns << QStringLiteral("Platform");
        r.values << Int(s, 39);
    }
    return true;
}

DailyRow FormDailyServiceRow(const QVariantList& s, const QString& strDailyId, bool bPromo)
{
    DailyRow r;
    r.strTable = QStringLiteral("ServiceTable");
    r.columns = QStringList{"ServiceId", "OrderId", "ApplicationId", "PaperId", "Quantity", "Price",
                            "RealQuantity", "UnitPrice"};
    r.values = QVariantList{Int(s, 0), strDailyId, Int(s, 2), Int(s, 3), Int(s, 4), Real(s, 5), Int(s, 6), Real(s, 7)};
    if (!ToText(At(s, 8)).isEmpty()) {
        // Item identifiers are whole numbers at full width.
        r.columns << QStringLiteral("ItemID");
        r.values << QVariant::fromValue<qint64>(ToInt64(At(s, 8)));
    } else {
        r.columns << QStringLiteral("NewItemID");
        r.values << Text(s, 17);
    }
    r.columns << QStringLiteral("SelNo") << QStringLiteral("ItemSN") << QStringLiteral("Source");
    r.values << Text(s, 9) << Text(s, 10) << Text(s, 13);
    if (bPromo) {
        r.columns << QStringLiteral("Promo_ItemID") << QStringLiteral("Fin_Flag");
        r.values << Text(s, 21) << Int(s, 22);
    }
    return r;
}

DailyRow FormDailyRepairRow(const QVariantList& s)
{
    DailyRow r;
    r.strTable = QStringLiteral("RepairServiceTable");
    r.columns = QStringList{"VendorId", "StationCode", "WorkItem", "Status", "CheckInTime", "CheckOutTime",
                            "PrintTime", "ServiceNo"};
    r.values = QVariantList{Int(s, 1), Text(s, 2), Text(s, 3), Text(s, 4), DailyDateTimeText(At(s, 5)),
                            DailyDateTimeText(At(s, 6)), DailyDateTimeText(At(s, 7)), Text(s, 9)};
    return r;
}

DailyRow FormDailyAdvertisementRow(const QVariantList& s)
{
    DailyRow r;
    r.strTable = QStringLiteral("AdvertisementTable");
    r.columns = QStringList{"REFNO", "FILEID", "PRINTDATE"};
    const QString ref = ToText(At(s, 0));
    const int dash = ref.indexOf(QLatin1Char('-'));
    const QString refNo = dash < 0 ? ref : ref.left(dash);
    const QString fileId = dash < 0 ? ref : ref.mid(dash + 1);
    r.values = QVariantList{refNo.isNull() ? EmptyText() : refNo, fileId.isNull() ? EmptyText() : fileId,
                            DailyDateTimeText(At(s, 1))};
    return r;
}

QString DailyInsertText(const DailyRow& row)
{
    QStringList marks;
    for (int i = 0; i < row.columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(row.strTable, row.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace tessel::records
