// Daily rows, the daily export, the record stamping, the machine address
// rule and the quantity-tier pricing.

#include "DailyRows.h"
#include "KVTool5.h"
#include "PriceTiers.h"
#include "RecordDatabase.h"
#include "RecordsClock.h"
#include "RecordsFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::records;

namespace {
QVariantList SourceOrder(int id, int y, int mo, int d, int h, int mi, int s)
{
    QVariantList r(40);
    r[0] = id; r[1] = 1; r[2] = 9.99; r[3] = y; r[4] = mo; r[5] = d; r[6] = h; r[7] = mi;
    r[8] = 0.5; r[9] = "Lab's tax"; r[16] = 2024; r[17] = 3; r[18] = 14; r[19] = 0.5; r[21] = s; r[22] = 3;
    r[23] = "RT1"; r[26] = 1; r[27] = "RF"; r[28] = "4"; r[37] = 2; r[38] = 5; r[39] = 7;
    return r;
}

QString Identity(const QString& store, const QString& machine, const QString& storeId, const QString& user)
{
    QString x = "<?xml version=\"1.0\"?><Kelv><Result>";
    if (!store.isNull()) x += "<StoreCode>" + store + "</StoreCode>";
    if (!machine.isNull()) x += "<MachineCode>" + machine + "</MachineCode>";
    if (!storeId.isNull()) x += "<StoreID>" + storeId + "</StoreID>";
    return x + "</Result><Config><UserFolder>" + user + "</UserFolder></Config></Kelv>";
}
} // namespace

class TestRecordsDaily : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<ScopedClock> m_clock;
    QString m_user, m_export, m_defaults, m_identity;

    QString Source() const { return m_user + "/Record.sqlite"; }
    bool Export() { return CRecordDatabase().ExportDailyRecords(m_defaults, m_identity, m_export); }
    QStringList DailyFiles() const { return QDir(m_user + "/Database").entryList(QDir::Files, QDir::Name); }
    QStringList Published() const { return QDir(m_export + "/Database/S01M7").entryList(QDir::Files, QDir::Name); }
    void AddOrder(int id, const QString& time, int services = 1)
    {
        const QTime t = QTime::fromString(time, "hh:mm:ss");
        QVERIFY(fixture::Exec(Source(), QString("INSERT INTO OrderTable (OrderId, Price, Year, Month, Day, Hour, Minute, Second, "
                                                "Business_Year, Business_Month, Business_Day, Tax1Name) VALUES (%1, 12.5, 2024, 3, 15, %2, %3, %4, 2024, 3, 14, 'T''s')")
                                            .arg(id).arg(t.hour()).arg(t.minute()).arg(t.second())));
        for (int i = 0; i < services; ++i)
            QVERIFY(fixture::Exec(Source(), QString("INSERT INTO ServiceTable (OrderId, Quantity, Price, ItemID) VALUES (%1, 2, 1.25, %2)").arg(id).arg(100 + i)));
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        m_user = m_dir->path() + "/user";
        m_export = m_dir->path() + "/export";
        m_defaults = m_dir->path() + "/defaults";
        m_identity = m_dir->path() + "/identity.xml";
        for (const QString& f : {m_user, m_export, m_defaults})
            QVERIFY(QDir().mkpath(f));
        QVERIFY(QFile::copy(tessel::test::BuiltProgramFolder() + "/Daily_Default.sqlite", m_defaults + "/Daily_Default.sqlite"));
        QVERIFY(fixture::WriteFile(m_identity, Identity("S01", "M7", "9", m_user).toUtf8()));
        QVERIFY(fixture::MakeFromSchema(Source(), "Record_Default.sql"));
        SetNetworkAdapterSource([] {
            return QList<tessel::NetworkAdapter>{{"eth0", "00:1A:2B:3C:4D:5E", true, false}};
        });
        m_clock.reset(new ScopedClock([] { return QDateTime(QDate(2024, 3, 16), QTime(8, 0, 1)); }));
    }
    void cleanup()
    {
        m_clock.reset();
        SetNetworkAdapterSource({});
    }

    // ---- rows ----------------------------------------------------------
    void orderRow()
    {
        DailyRow row;
        QString id;
        QVERIFY(FormDailyOrderRow(SourceOrder(5, 2024, 3, 15, 14, 30, 5), false, &row, &id));
        QCOMPARE(id, QString("240315143005"));
        QCOMPARE(row.columns.size(), 29);
        QCOMPARE(row.values.size(), 29);
        QCOMPARE(row.values[0].toLongLong(), 240315143005LL);
        QCOMPARE(row.values[row.columns.indexOf("SystemDayTime")].toString(), QString("2024-03-15 14:30:05"));
        QCOMPARE(row.values[row.columns.indexOf("BusinessDayTime")].toString(), QString("2024-03-14"));
        QCOMPARE(row.values[row.columns.indexOf("Price")].toDouble(), 9.99);
        QCOMPARE(row.values[row.columns.indexOf("Tax1Name")].toString(), QString("Lab's tax"));
        QVERIFY(FormDailyOrderRow(SourceOrder(5, 2024, 3, 15, 14, 30, 5), true, &row, &id));
        QCOMPARE(row.columns.size(), 30);
        QCOMPARE(row.values.last().toInt(), 7);
        QVERIFY(!FormDailyOrderRow(SourceOrder(5, 2024, 2, 30, 14, 30, 5), false, &row, &id));
        QVERIFY(!FormDailyOrderRow(SourceOrder(5, 2024, 3, 15, 25, 30, 5), false, &row, &id));
    }

    void serviceRow_data()
    {
        QTest::addColumn<QVariant>("item");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("NULL item") << QVariant() << "NewItemID" << QVariant("N17");
        QTest::newRow("empty item") << QVariant("") << "NewItemID" << QVariant("N17");
        QTest::newRow("item 0") << QVariant(0) << "ItemID" << QVariant(qint64(0));
        QTest::newRow("large item") << QVariant(qint64(12345678901)) << "ItemID" << QVariant(qint64(12345678901));
    }

    void serviceRow()
    {
        QFETCH(QVariant, item);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QVariantList s(23);
        s[0] = 8; s[5] = 9.99; s[8] = item; s[17] = "N17"; s[21] = "P1"; s[22] = 1;
        const DailyRow r = FormDailyServiceRow(s, "240315143005", false);
        QCOMPARE(r.columns.size(), 12);
        QCOMPARE(r.values[1].toString(), QString("240315143005"));
        QCOMPARE(r.columns[8], column);
        QCOMPARE(r.values[8].toString(), value.toString());
        QCOMPARE(r.values[5].toDouble(), 9.99);
        const DailyRow p = FormDailyServiceRow(s, "x", true);
        QCOMPARE(p.columns.mid(12), (QStringList{"Promo_ItemID", "Fin_Flag"}));
        QCOMPARE(p.values[12].toString(), QString("P1"));
    }

    void repairAndAdvertisementRows()
    {
        const DailyRow r = FormDailyRepairRow({1, 44, "ST", "W", "OK", "2024-03-15T10:11:12", QVariant(), "2024-03-15 10:20:00", QVariant(), "SN9"});
        QCOMPARE(r.values, (QVariantList{44, "ST", "W", "OK", "2024-03-15 10:11:12", "", "2024-03-15 10:20:00", "SN9"}));
        QCOMPARE(FormDailyAdvertisementRow({"R001-F17-B", "2024-03-15T10:11:12"}).values,
                 (QVariantList{"R001", "F17-B", "2024-03-15 10:11:12"}));
        QCOMPARE(FormDailyAdvertisementRow({"R002", "x"}).values, (QVariantList{"R002", "R002", ""}));
    }

    // ---- export --------------------------------------------------------
    void nothingToExport()
    {
        // An older complete daily database is still stamped and published.
        QVERIFY(QDir().mkpath(m_user + "/Database"));
        QVERIFY(QFile::copy(m_defaults + "/Daily_Default.sqlite", m_user + "/Database/Daily_240301000000.sqlite"));
        QVERIFY(fixture::Exec(m_user + "/Database/Daily_240301000000.sqlite", "INSERT INTO OrderTable (OrderId) VALUES (517)"));
        QVERIFY(fixture::WriteFile(m_user + "/Database/Daily_240301000000.ini", ""));
        QVERIFY(Export());
        QCOMPARE(DailyFiles(), (QStringList{"Daily_240301000000.ini", "Daily_240301000000.sqlite"}));
        QCOMPARE(Published(), DailyFiles());
        QCOMPARE(fixture::Value(m_export + "/Database/S01M7/Daily_240301000000.sqlite", "SELECT OrderId || '|' || MacAddress FROM OrderTable").toString(),
                 QString("S01M79517|001A2B3C4D5E"));
    }

    void exportsOrdersAndFlagsThem()
    {
        AddOrder(1, "14:30:05", 2);
        AddOrder(2, "14:30:05", 1);
        QVERIFY(fixture::Exec(Source(), "INSERT INTO OrderTable (OrderId, Export) VALUES (3, 1)"));
        QVERIFY(fixture::Exec(Source(), "INSERT INTO RepairServiceTable (ServiceId, VendorId, CheckInTime) VALUES (4, 7, '2024-03-15 09:00:00')"));
        QVERIFY(fixture::Exec(Source(), "INSERT INTO AdvertisementTable (RefFileId, PrintDate) VALUES ('R1-F2', '2024-03-15T09:00:00')"));
        QVERIFY(Export());
        QCOMPARE(DailyFiles(), (QStringList{"Daily_240316080001.ini", "Daily_240316080001.sqlite"}));
        QCOMPARE(Published(), DailyFiles());
        const QString daily = m_user + "/Database/Daily_240316080001.sqlite";
        // Two orders of one second keep distinct identifiers; the stamp prefixes both.
        QCOMPARE(fixture::Value(daily, "SELECT group_concat(OrderId) FROM (SELECT OrderId FROM OrderTable ORDER BY OrderId)").toString(),
                 QString("S01M79240315143005,S01M7924031514300501"));
        QCOMPARE(fixture::Value(daily, "SELECT count(*) FROM ServiceTable WHERE OrderId = 'S01M79240315143005'").toInt(), 2);
        QCOMPARE(fixture::Value(daily, "SELECT count(*) FROM ServiceTable WHERE OrderId = 'S01M7924031514300501'").toInt(), 1);
        QCOMPARE(fixture::Value(daily, "SELECT Tax1Name FROM OrderTable LIMIT 1").toString(), QString("T's"));
        QCOMPARE(fixture::Value(daily, "SELECT VendorId || CheckInTime FROM RepairServiceTable").toString(), QString("72024-03-15 09:00:00"));
        QCOMPARE(fixture::Value(daily, "SELECT REFNO || FILEID FROM AdvertisementTable").toString(), QString("R1F2"));
        QCOMPARE(fixture::Value(Source(), "SELECT sum(Export) FROM OrderTable").toInt(), 3);
        QCOMPARE(fixture::Value(Source(), "SELECT Export FROM RepairServiceTable").toInt(), 1);
        QCOMPARE(fixture::Value(Source(), "SELECT Export FROM AdvertisementTable").toInt(), 1);
    }

    // An order whose stored date or time is no real one (a damaged or
    // hand-edited database) stays as stored; a diagnosis row names it and
    // the other orders go out.
    void orderWithoutRealDateIsLeftOut_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day 30 of February") << "2024, 2, 30, 10, 0, 0" << "7 (2024-2-30 10:0:0)";
        QTest::newRow("hour 25") << "2024, 3, 15, 25, 0, 0" << "7 (2024-3-15 25:0:0)";
        QTest::newRow("year beyond 64 bits") << "1e300, 3, 15, 10, 0, 0" << "7 (";
        QTest::newRow("no date") << "NULL, NULL, NULL, NULL, NULL, NULL" << "7 (-- ::)";
    }

    void orderWithoutRealDateIsLeftOut()
    {
        QFETCH(QString, values);
        QFETCH(QString, shown);
        AddOrder(1, "14:30:05", 2);
        QVERIFY(fixture::Exec(Source(), "INSERT INTO OrderTable (OrderId, Year, Month, Day, Hour, Minute, Second) VALUES (7, " + values + ")"));
        QVERIFY(fixture::Exec(Source(), "INSERT INTO ServiceTable (OrderId, Quantity, Price, ItemID) VALUES (7, 1, 2.5, 300)"));
        AddOrder(2, "15:00:00", 1);
        QVERIFY(Export());
        const QString daily = m_user + "/Database/Daily_240316080001.sqlite";
        QCOMPARE(Published(), (QStringList{"Daily_240316080001.ini", "Daily_240316080001.sqlite"}));
        QCOMPARE(fixture::Value(daily, "SELECT group_concat(OrderId) FROM (SELECT OrderId FROM OrderTable ORDER BY OrderId)").toString(),
                 QString("S01M79240315143005,S01M79240315150000"));
        QCOMPARE(fixture::Value(daily, "SELECT count(*) FROM ServiceTable").toInt(), 3);
        QCOMPARE(fixture::Value(Source(), "SELECT group_concat(OrderId || ':' || Export) FROM (SELECT * FROM OrderTable ORDER BY OrderId)").toString(),
                 QString("1:1,2:1,7:0"));
        QCOMPARE(fixture::Value(Source(), "SELECT count(*) FROM ServiceTable WHERE OrderId = 7").toInt(), 1);
        QCOMPARE(fixture::Value(Source(), "SELECT count(*) FROM System_Diagnosis_Table").toInt(), 1);
        QCOMPARE(fixture::Value(Source(), "SELECT SystemCodeId FROM System_Diagnosis_Table").toInt(), kSystemCodeOrderNotExported);
        const QString note = fixture::Value(Source(), "SELECT Note FROM System_Diagnosis_Table").toString();
        QVERIFY2(note.contains(shown), qPrintable(note));
    }

    // Orders alone without a real date: nothing to publish, each run says so.
    void onlyOrdersWithoutRealDate()
    {
        QVERIFY(fixture::Exec(Source(), "INSERT INTO OrderTable (OrderId, Year, Month, Day) VALUES (3, 2024, 13, 1)"));
        QVERIFY(fixture::Exec(Source(), "INSERT INTO OrderTable (OrderId, Year, Month, Day) VALUES (4, 0, 0, 0)"));
        QVERIFY(Export());
        QVERIFY(DailyFiles().isEmpty());
        QCOMPARE(fixture::Value(Source(), "SELECT sum(Export) FROM OrderTable").toInt(), 0);
        const QString note = fixture::Value(Source(), "SELECT Note FROM System_Diagnosis_Table").toString();
        QVERIFY2(note.contains("3 (2024-13-1") && note.contains("4 (0-0-0"), qPrintable(note));
    }

    void failuresRollBack_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("no repair-service table") << "DROP TABLE RepairServiceTable";
        QTest::newRow("no advertisement table") << "DROP TABLE AdvertisementTable";
        QTest::newRow("service insert fails") << "daily:DROP TABLE ServiceTable";
    }

    void failuresRollBack()
    {
        QFETCH(QString, breakage);
        AddOrder(1, "10:00:00");
        if (breakage.startsWith("daily:"))
            QVERIFY(fixture::Exec(m_defaults + "/Daily_Default.sqlite", breakage.mid(6)));
        else
            QVERIFY(fixture::Exec(Source(), breakage));
        QVERIFY(Export());
        QVERIFY(DailyFiles().isEmpty());
        QCOMPARE(fixture::Value(Source(), "SELECT Export FROM OrderTable").toInt(), 0);
    }

    void missingSourceIsNotCreated()
    {
        QVERIFY(QFile::remove(Source()));
        QVERIFY(Export());
        QVERIFY(!QFileInfo::exists(Source()));
        QVERIFY(DailyFiles().isEmpty());
    }

    void refusedIdentity_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("machine");
        QTest::newRow("empty store") << "" << "M7";
        QTest::newRow("missing machine") << "S01" << QString();
        QTest::newRow("store climbs up") << ".." << "M7";
        QTest::newRow("machine with a separator") << "S01" << "a/../../b";
    }

    void refusedIdentity()
    {
        QFETCH(QString, store);
        QFETCH(QString, machine);
        QVERIFY(fixture::WriteFile(m_identity, Identity(store, machine, "9", m_user).toUtf8()));
        AddOrder(1, "10:00:00");
        QVERIFY(!Export());
        QVERIFY(!QFileInfo::exists(m_user + "/Database"));
        QVERIFY(QDir(m_export).isEmpty());
    }

    void identityWithoutStoreId()
    {
        QVERIFY(fixture::WriteFile(m_identity, Identity("S01", "M7", QString(), m_user).toUtf8()));
        AddOrder(1, "10:00:00");
        QVERIFY(Export());
        QCOMPARE(fixture::Value(m_user + "/Database/Daily_240316080001.sqlite", "SELECT OrderId FROM OrderTable").toString(),
                 QString("S01M7240315100000"));
    }

    void noMacAddress()
    {
        SetNetworkAdapterSource([] { return QList<tessel::NetworkAdapter>{{"wlan0", "00:11:22:33:44:55", false, false}}; });
        AddOrder(1, "10:00:00");
        QVERIFY(!Export());
        QVERIFY(!QFileInfo::exists(m_user + "/Database"));
    }

    void publishedFileIsNotOverwritten()
    {
        AddOrder(1, "10:00:00");
        QVERIFY(fixture::WriteFile(m_export + "/Database/S01M7/Daily_240316080001.sqlite", "older"));
        QVERIFY(Export());
        QCOMPARE(fixture::ReadFile(m_export + "/Database/S01M7/Daily_240316080001.sqlite"), QByteArray("older"));
        QVERIFY(QFileInfo::exists(m_export + "/Database/S01M7/Daily_240316080001.ini"));
    }

    void machineTypeChoosesTheDefault()
    {
        tessel::test::TemporaryPlaces places(true);
        QVERIFY(fixture::WriteFile(places.programFolder() + "/Setting/Machine.xml",
                                   "<?xml version=\"1.0\"?><Kelv><Machine><MachineType>1</MachineType></Machine></Kelv>"));
        AddOrder(1, "10:00:00");
        // Only the "Default" folder's copy serves machine type 1.
        QVERIFY(!Export());
        QVERIFY(DailyFiles().isEmpty());
        QVERIFY(QDir().mkpath(m_defaults + "/Default"));
        QVERIFY(QFile::rename(m_defaults + "/Daily_Default.sqlite", m_defaults + "/Default/Daily_Default.sqlite"));
        QVERIFY(Export());
        QCOMPARE(DailyFiles(), (QStringList{"Daily_240316080001.ini", "Daily_240316080001.sqlite"}));
    }

    void databaseIsPublishedBeforeItsMarker()
    {
        AddOrder(1, "10:00:00");
        // The database cannot be published (its name is taken by a link that
        // leads nowhere): its marker must not go out either.
        QVERIFY(QDir().mkpath(m_export + "/Database/S01M7"));
        QVERIFY(QFile::link(m_dir->path() + "/no/such/folder/x", m_export + "/Database/S01M7/Daily_240316080001.sqlite"));
        QVERIFY(!Export());
        QVERIFY(!QFileInfo::exists(m_export + "/Database/S01M7/Daily_240316080001.ini"));
        QCOMPARE(fixture::Value(Source(), "SELECT Export FROM OrderTable").toInt(), 1);
    }

    // ---- stamping ------------------------------------------------------
    void stamping()
    {
        const QString db = m_dir->path() + "/stamp.sqlite";
        QVERIFY(QFile::copy(m_defaults + "/Daily_Default.sqlite", db));
        QVERIFY(fixture::Exec(db, "INSERT INTO OrderTable (OrderId) VALUES (517)"));
        QVERIFY(fixture::Exec(db, "INSERT INTO ServiceTable (OrderId) VALUES ('517')"));
        QVERIFY(fixture::Exec(db, "INSERT INTO Diagnosis_Table (DiagnosisId) VALUES (3)"));
        QVERIFY(fixture::Exec(db, "INSERT INTO Print_Diagnosis_Table (DiagnosisId, OrderId) VALUES ('3', '517')"));
        CRecordDatabase rdb;
        QVERIFY(!rdb.UpdateDb(m_dir->path() + "/none.sqlite", "M", "S", "C", "I"));
        QVERIFY(rdb.UpdateDb(db, "001A2B3C4D5E", "S'01", "M7", "9"));
        QCOMPARE(fixture::Value(db, "SELECT OrderId || StoreCode FROM OrderTable").toString(), QString("S'01M79517S'01"));
        QCOMPARE(fixture::Value(db, "SELECT OrderId FROM ServiceTable").toString(), QString("S'01M79517"));
        QCOMPARE(fixture::Value(db, "SELECT DiagnosisId || OrderId FROM Print_Diagnosis_Table").toString(), QString("S'01M793S'01M79517"));
        const QByteArray once = fixture::ReadFile(db);
        QVERIFY(rdb.UpdateDb(db, "001A2B3C4D5E", "X", "Y", "Z"));
        QCOMPARE(fixture::ReadFile(db), once);

        // A store code with a leading zero: the prefix stays text everywhere.
        const QString zero = m_dir->path() + "/stamp_zero.sqlite";
        QVERIFY(QFile::copy(m_defaults + "/Daily_Default.sqlite", zero));
        QVERIFY(fixture::Exec(zero, "INSERT INTO OrderTable (OrderId) VALUES (517)"));
        QVERIFY(fixture::Exec(zero, "INSERT INTO ServiceTable (OrderId) VALUES ('517')"));
        QVERIFY(fixture::Exec(zero, "INSERT INTO Diagnosis_Table (DiagnosisId) VALUES (3)"));
        QVERIFY(fixture::Exec(zero, "INSERT INTO System_Diagnosis_Table (DiagnosisId) VALUES ('3')"));
        QVERIFY(rdb.UpdateDb(zero, "001A2B3C4D5E", "01", "7", "9"));
        QCOMPARE(fixture::Value(zero, "SELECT OrderId FROM OrderTable").toString(), QString("0179517"));
        QCOMPARE(fixture::Value(zero, "SELECT OrderId FROM ServiceTable").toString(), QString("0179517"));
        QCOMPARE(fixture::Value(zero, "SELECT DiagnosisId FROM Diagnosis_Table").toString(), QString("01793"));
        QCOMPARE(fixture::Value(zero, "SELECT DiagnosisId FROM System_Diagnosis_Table").toString(), QString("01793"));
        QCOMPARE(fixture::Value(zero, "SELECT count(*) FROM OrderTable o JOIN ServiceTable s ON s.OrderId = o.OrderId").toInt(), 1);

        const QString noOps = m_dir->path() + "/noops.sqlite";
        QVERIFY(QFile::copy(m_defaults + "/Daily_Default.sqlite", noOps));
        QVERIFY(fixture::Exec(noOps, "INSERT INTO OrderTable (OrderId) VALUES (1)"));
        QVERIFY(fixture::Exec(noOps, "DROP TABLE OperationTable"));
        QVERIFY(!rdb.UpdateDb(noOps, "M", "S", "C", ""));
        QCOMPARE(fixture::Value(noOps, "SELECT OrderId FROM OrderTable").toString(), QString("1"));
    }

    // ---- machine address -------------------------------------------------
    void macRule_data()
    {
        QTest::addColumn<QList<tessel::NetworkAdapter>>("adapters");
        QTest::addColumn<QString>("mac");
        using A = tessel::NetworkAdapter;
        QTest::newRow("one wired") << QList<A>{{"eth0", "00:1A:2B:3C:4D:5E", true, false}} << "001A2B3C4D5E";
        QTest::newRow("smallest of two") << QList<A>{{"eth1", "00:1B:00:00:00:01", true, false}, {"eth0", "00:1A:FF:FF:FF:FF", true, false}} << "001AFFFFFFFF";
        QTest::newRow("all zero refused") << QList<A>{{"eth0", "00:00:00:00:00:00", true, false}} << "";
        QTest::newRow("wireless and loopback left out")
            << QList<A>{{"wlan0", "00:11:22:33:44:55", false, false}, {"lo", "00:00:00:00:00:01", true, true}} << "";
        QTest::newRow("not twelve digits") << QList<A>{{"tun0", "00:11:22", true, false}} << "";
        QTest::newRow("none") << QList<A>{} << "";
    }

    void macRule()
    {
        QFETCH(QList<tessel::NetworkAdapter>, adapters);
        QFETCH(QString, mac);
        SetNetworkAdapterSource([adapters] { return adapters; });
        QString out = "stale";
        QCOMPARE(CRecordDatabase().GetMacAddress(&out), !mac.isEmpty());
        QCOMPARE(out, mac);
        QVERIFY(!CRecordDatabase().GetMacAddress(nullptr));
    }

    // ---- pricing ---------------------------------------------------------
    void pricing()
    {
        const QString xml = m_dir->path() + "/prices.xml";
        QVERIFY(fixture::WriteFile(xml,
            "<?xml version=\"1.0\"?><Kelv><Section Name=\"PricePhoto\">"
            "<Key data=\"0.5\">P4x6UnitPrice</Key><Key data=\"0.4\">P4x6UnitPrice_2</Key><Key data=\"0.3\">P4x6UnitPrice_3</Key>"
            "<Key data=\"1\">P4x6Check_2</Key><Key data=\"10\">P4x6QuantityMax</Key>"
            "<Key data=\"1\">P4x6Check_3</Key><Key data=\"50000\">P4x6QuantityMax_2</Key>"
            "<Key data=\"1.5\">P5x7UnitPrice</Key><Key data=\"0\">P5x7Check_2</Key><Key data=\"1\">P5x7QuantityMax</Key>"
            "</Section><Section Name=\"PriceBurnCD\"><Key data=\"3\">CDUnitPrice</Key><Key data=\"5\">DVDUnitPrice</Key></Section></Kelv>"));
        CKVTool5 tool;
        QDomDocument doc;
        tool.InitialReadProfile(&doc, xml);
        QCOMPARE(GetTierUnitPrice(1, 1, 10, &doc), 0.5f);
        QCOMPARE(GetTierUnitPrice(1, 1, 11, &doc), 0.4f);
        QCOMPARE(GetTierUnitPrice(1, 1, 50001, &doc), 0.3f);
        QCOMPARE(GetTierUnitPrice(1, 2, 1000, &doc), 1.5f);
        QCOMPARE(GetTierUnitPrice(5, 0, 1, &doc), 3.0f);
        QCOMPARE(GetTierUnitPrice(5, 2, 1, &doc), 5.0f);
        bool bPriced = true;
        QCOMPARE(GetTierUnitPrice(6, 1, 1, &doc, &bPriced), 0.0f);
        QVERIFY(!bPriced);

        // Prices of a damaged file that no till charges read as no price
        // (3e300 was infinite once made a float).
        const QString bad = m_dir->path() + "/bad-prices.xml";
        QVERIFY(fixture::WriteFile(bad,
            "<?xml version=\"1.0\"?><Kelv><Section Name=\"PricePhoto\">"
            "<Key data=\"3e300\">P4x6UnitPrice</Key><Key data=\"-inf\">P5x7UnitPrice</Key>"
            "<Key data=\"1000000000\">P6x8UnitPrice</Key></Section></Kelv>"));
        QDomDocument badDoc;
        tool.InitialReadProfile(&badDoc, bad);
        QCOMPARE(GetTierUnitPrice(1, 1, 1, &badDoc), 0.0f);
        QCOMPARE(GetTierUnitPrice(1, 2, 1, &badDoc), 0.0f);
        QCOMPARE(GetTierUnitPrice(1, 3, 1, &badDoc), 1e9f);

        // 3 + 4 copies of one product share the tier of 7; 6 + 5 that of 11.
        PriceItem a, b, c, d, unselected, fixed, negative;
        a.bKind = b.bKind = c.bKind = d.bKind = unselected.bKind = fixed.bKind = 1;
        a.bSize = b.bSize = unselected.bSize = fixed.bSize = 1;
        c.bSize = d.bSize = 2;
        a.bSelected = b.bSelected = c.bSelected = d.bSelected = fixed.bSelected = negative.bSelected = 1;
        a.sQuantity = 3; b.sQuantity = 4; unselected.sQuantity = 20; unselected.fUnitPrice = 9.0f;
        fixed.sQuantity = 1; fixed.bFixedPrice = 1; fixed.fPrice = 7.0f;
        c.sQuantity = 2; d.sQuantity = 1;
        negative.strItemKey = "-2_x"; negative.fUnitPrice = 2.0f; negative.sQuantity = 3;
        a.pNext = &b; b.pNext = &unselected; unselected.pNext = &fixed; fixed.pNext = &c; c.pNext = &d; d.pNext = &negative;
        PriceItemList(&a, xml);
        QCOMPARE(SumGroupQuantity(&a, &a, true), 8);
        QCOMPARE(a.fUnitPrice, 0.5f);
        QCOMPARE(a.fPrice, 1.5f);
        QCOMPARE(b.fUnitPrice, 0.5f);
        QCOMPARE(unselected.fUnitPrice, 9.0f);
        QCOMPARE(fixed.fUnitPrice, 0.5f);
        QCOMPARE(fixed.fPrice, 7.0f);
        QCOMPARE(c.fUnitPrice, 1.5f);
        QCOMPARE(negative.fUnitPrice, 2.0f);
        QCOMPARE(negative.fPrice, 6.0f);
        b.sQuantity = 8;
        PriceItemList(&a, xml);
        QCOMPARE(a.fUnitPrice, 0.4f);

        // Quantities are summed in 32 bits.
        PriceItem big1, big2;
        big1.bKind = big2.bKind = 1; big1.bSize = big2.bSize = 1; big1.bSelected = big2.bSelected = 1;
        big1.sQuantity = big2.sQuantity = 30000;
        big1.pNext = &big2;
        PriceItemList(&big1, xml);
        QCOMPARE(SumGroupQuantity(&big1, &big1, true), 60000);
        QCOMPARE(big1.fUnitPrice, 0.3f);

        // A settings file that cannot be read prices at 0.
        PriceItemList(&a, m_dir->path() + "/missing.xml");
        QCOMPARE(a.fUnitPrice, 0.0f);
        QCOMPARE(a.fPrice, 0.0f);
    }

    void ownAndPairPrices()
    {
        OwnPriceList own;
        own.dPrice1 = 4; own.iLimit1 = 2; own.dPrice2 = 3; own.iLimit2 = 4; own.dPrice3 = 2; own.iLimit3 = 6; own.dPrice4 = 1;
        PriceItem x, y;
        x.strItemKey = y.strItemKey = "12_a";
        x.bSelected = y.bSelected = 1;
        x.stOwnPrices = y.stOwnPrices = own;
        x.sQuantity = 2; y.sQuantity = 3;
        x.pNext = &y;
        PriceItemList(&x, QString());
        QCOMPARE(x.fUnitPrice, 2.0f); // 5 copies: third tier
        y.bGroupClass = 1;            // another group class: priced alone
        PriceItemList(&x, QString());
        QCOMPARE(x.fUnitPrice, 4.0f);
        QCOMPARE(y.fUnitPrice, 3.0f);
        // Per pair: 7 copies are 4 pairs, 8 copies are 4 pairs as well.
        PriceItem p;
        p.strItemKey = "13"; p.bSelected = 1; p.bPairPrice = 1; p.stOwnPrices = own;
        for (short q : {7, 8}) {
            p.sQuantity = q;
            p.fUnitPrice = -1.0f;
            PriceItemList(&p, QString());
            QCOMPARE(p.fUnitPrice, 3.0f);
        }
    }
};



QTEST_GUILESS_MAIN(TestRecordsDaily)
#include "tst_records_daily.moc"
