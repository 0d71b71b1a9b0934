// Money rounding, the back-end, price and tax settings of the record
// object, and the quantity tiers of its price lists.

#include "CRecordData.h"
#include "CStationTool.h"
#include "CursorDisplay.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>

using Keys = QList<QPair<QString, QString>>;
using Sections = QList<QPair<QString, Keys>>;

Q_DECLARE_METATYPE(Sections)

namespace {

// Each test that needs settings goes through this one path: init() deletes the file,
// WriteSettings() fills it, and LoadBackendSettings() picks it up from there. Two runs sharing a
// user data folder would overwrite each other's input.
QString SettingsFile() { return tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"); }

// Writes the settings file with the given sections and keys.
void WriteSettings(const Sections& sections)
{
    // QFile::open() creates a file but no missing folders, so the folder has to exist first.
    // mkpath() also succeeds when it is already there.
    QDir().mkpath(tessel::UserDataFolder());
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n");
    for (const auto& s : sections) {
        xml += QStringLiteral("  <Section Name=\"%1\">\n").arg(s.first);
        // The value goes into the data attribute and the key name becomes the element text, so
        // {"StoreCode", "001"} turns into <Key data="001">StoreCode</Key>. Only the value is
        // escaped, so section and key names must be free of XML special characters. The
        // two-argument arg() substitutes in one pass, so a value containing "%2" is left as it is.
        for (const auto& k : s.second)
            xml += QStringLiteral("    <Key data=\"%1\">%2</Key>\n").arg(k.second.toHtmlEscaped(), k.first);
        xml += QStringLiteral("  </Section>\n");
    }
    xml += QStringLiteral("</Kelv>\n");
    QFile f(SettingsFile());
    // On failure QVERIFY marks the running test as failed but returns from this helper only, so
    // the calling test still goes on to its load. The macro also needs the function to return
    // void.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes have to be UTF-8 to match the XML header. The destructor of f flushes and closes
    // the file on return, so a load that follows sees the whole text.
    f.write(xml.toUtf8());
}

// Shorthand for a file with a single section. Keys stay in the order given, and a key listed twice
// would be written twice, because the containers are lists and not maps.
Sections Section(const QString& name, const Keys& keys) { return {{name, keys}}; }

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data supplies the rows for the slot
// of the same name without that ending, which then runs once per row.
class TestPricingSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so no row sees the file of
    // the one before. A missing file makes remove() return false, which is fine here.
    void init() { QFile::remove(SettingsFile()); }

    // Rows for the three rounding methods: 0 cuts off, 1 rounds halves up, 2 rounds up once the
    // dropped part reaches a tenth of the last kept unit. The sign does not change the size of the
    // result, so 1.236 and -1.236 become 1.24 and -1.24.
    void roundPrice_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<float>("expected");

        // Decimal values that binary floats hold just below themselves.
        QTest::newRow("4.35 kept, cut off") << 4.35f << 0 << 2 << 4.35f;
        QTest::newRow("19.99 kept, cut off") << 19.99f << 0 << 2 << 19.99f;
        QTest::newRow("0.29 kept, cut off") << 0.29f << 0 << 2 << 0.29f;
        QTest::newRow("-4.35 kept, cut off") << -4.35f << 0 << 2 << -4.35f;
        QTest::newRow("cut off 1.239") << 1.239f << 0 << 2 << 1.23f;
        // Cutting off goes towards zero: -123.9 hundredths become -123. Rounding down with floor
        // would give -1.24 and fail this row.
        QTest::newRow("cut off -1.239") << -1.239f << 0 << 2 << -1.23f;
        QTest::newRow("half up 1.236") << 1.236f << 1 << 2 << 1.24f;
        QTest::newRow("half up 1.234") << 1.234f << 1 << 2 << 1.23f;
        QTest::newRow("half up -1.236") << -1.236f << 1 << 2 << -1.24f;
        QTest::newRow("half up 1.235 exactly") << 1.235f << 1 << 2 << 1.24f;
        // In hundredths this is 123.12, and the leftover 0.12 is at least 0.1, so the result is
        // 124. The next row leaves only 0.05 and stays at 123.
        QTest::newRow("tenth up 1.2312") << 1.2312f << 2 << 2 << 1.24f;
        QTest::newRow("tenth up 1.2305") << 1.2305f << 2 << 2 << 1.23f;
        // This row and the next two send one value through all the methods: 123.49 hundredths is
        // below the half, so methods 0 and 1 keep 123, while method 2 goes up to 124.
        QTest::newRow("1.2349 cut off") << 1.2349f << 0 << 2 << 1.23f;
        QTest::newRow("1.2349 half up") << 1.2349f << 1 << 2 << 1.23f;
        QTest::newRow("1.2349 tenth up") << 1.2349f << 2 << 2 << 1.24f;
        QTest::newRow("1.2305 cut off") << 1.2305f << 0 << 2 << 1.23f;
        QTest::newRow("1.2305 half up") << 1.2305f << 1 << 2 << 1.23f;
        QTest::newRow("2.5 whole, cut off") << 2.5f << 0 << 0 << 2.0f;
        QTest::newRow("2.5 whole, half up") << 2.5f << 1 << 0 << 3.0f;
        QTest::newRow("2.5 whole, tenth up") << 2.5f << 2 << 0 << 3.0f;
        QTest::newRow("-2.5 whole, half up") << -2.5f << 1 << 0 << -3.0f;
        QTest::newRow("2.4 whole, half up") << 2.4f << 1 << 0 << 2.0f;
        // The leftover is exactly the tenth, which already counts as enough to go up; 2.05 in the
        // next row is not.
        QTest::newRow("2.1 whole, tenth up") << 2.1f << 2 << 0 << 3.0f;
        QTest::newRow("2.05 whole, tenth up") << 2.05f << 2 << 0 << 2.0f;
        // A method number outside 0 to 2 falls back to cutting off instead of failing.
        QTest::newRow("method 3 cuts off") << 1.239f << 3 << 2 << 1.23f;
        QTest::newRow("zero stays zero") << 0.0f << 1 << 2 << 0.0f;
        QTest::newRow("whole value, no decimals to drop") << 3000000.0f << 1 << 2 << 3000000.0f;
        QTest::newRow("product of float steps") << 0.333f * 10 << 1 << 2 << 3.33f;
        // Negative decimals round to the left of the point: with -1 the unit is ten, so 1234 is
        // 123.4 tens, which rounds to 123 tens or 1230.
        QTest::newRow("tens, negative decimals") << 1234.0f << 1 << -1 << 1230.0f;
        QTest::newRow("large amount, 2 decimals") << 45678.91f << 1 << 2 << 45678.91f;
        // Scaled by 100 this is 9876543200, above the 32-bit limit of 2147483647, so an
        // implementation going through a 32-bit integer would break here.
        QTest::newRow("value beyond 32-bit scaling") << 98765432.0f << 1 << 2 << 98765432.0f;
    }
    void roundPrice()
    {
        // The names and types must match the columns added in the _data slot exactly, otherwise Qt
        // Test aborts at run time; the compiler cannot notice.
        QFETCH(float, value);
        QFETCH(int, method);
        QFETCH(int, decimals);
        QFETCH(float, expected);
        // For floats QCOMPARE allows a relative difference of about 1 in 100000. A cent lost on
        // 4.35 is far outside that, but an expected 0 is met only by an exact 0.
        QCOMPARE(CStationTool::RoundPrice(value, static_cast<unsigned char>(method), decimals), expected);
    }

    void roundPriceLeavesNonFiniteValues()
    {
        // NaN is not equal even to itself, so the result is tested by its class and not against an
        // expected value.
        QVERIFY(std::isnan(CStationTool::RoundPrice(std::nanf(""), 1, 2)));
        QVERIFY(std::isinf(CStationTool::RoundPrice(INFINITY, 1, 2)));
    }

    void defaultsWithoutFile()
    {
        CRecordData rd(nullptr);
        // The display count outlives a single CRecordData and carries over between tests, so only
        // the difference from this starting value is meaningful.
        const int cursor = tessel::CursorDisplayCount();
        rd.LoadBackendSettings();
        QCOMPARE(tessel::CursorDisplayCount(), cursor + 1); // shown once
        // Both sides of QCOMPARE need the same type, hence the cast of the byte fields to int,
        // which also makes a failure print a number.
        QCOMPARE(int(rd.m_byMeasureUnit), 0);
        QCOMPARE(int(rd.m_byDateType), 9);
        QCOMPARE(rd.m_strStoreName, QString());
        QCOMPARE(rd.m_strStoreCode, QStringLiteral("001"));
        QCOMPARE(rd.m_boEnableBusinessDay, false);
        // Null means no time at all and differs from midnight, which is a valid time. The export
        // time below defaults to midnight, not to null.
        QVERIFY(rd.m_tmBusinessDayTime.isNull());
        QCOMPARE(int(rd.m_byExportPeriodUnit), 1);
        QCOMPARE(int(rd.m_byExportPeriodDay), 1);
        QCOMPARE(rd.m_strDataIntervalSymbol, QStringLiteral(","));
        QCOMPARE(rd.m_iFileKeepPeriodDay, 180);
        QCOMPARE(rd.m_iKeepPeriodDay, 365);
        QCOMPARE(rd.m_tmExportTime, QTime(0, 0));

        for (const auto* list : {&rd.m_lstPhotoPrice, &rd.m_lstIdPhotoPrice, &rd.m_lstFunPhotoPrice}) {
            QCOMPARE(list->size(), 5);
            for (int i = 0; i < 5; ++i) {
                // The paper index counts from 1 while the list position counts from 0.
                QCOMPARE(list->at(i).iPaperIndex, i + 1);
                QCOMPARE(list->at(i).dUnitPrice, 0.0);
                // -1 marks a tier without an upper bound, so by default the first price applies to
                // any quantity.
                QCOMPARE(list->at(i).iQuantityMax, -1);
                QCOMPARE(list->at(i).iQuantityMax2, -1);
            }
        }
        const MINILAB_TAX_INFO tax = rd.TaxInfo();
        QCOMPARE(tax.bTaxExclusive, false);
        QCOMPARE(tax.fTax1Percent, 0.0f);
        QCOMPARE(tax.strTax1Name, QString()); // "TAX" emptied by the rate 0
        QCOMPARE(tax.bEnableTax2, false);
        QCOMPARE(int(tax.byPriceCalcMethod), 0);
        QCOMPARE(tax.strTax2Name, QString());
        QCOMPARE(tax.bEnableSurcharge, false);
        QCOMPARE(tax.fSurcharge, 0.0f);
        QCOMPARE(tax.iTaxDecimalNum, 2);
        QCOMPARE(int(tax.byTaxDecimalRoundMethod), 1);
    }

    void hiddenMouse()
    {
        WriteSettings(Section("SystemInfo", {{"ShowMouse", "0"}}));
        CRecordData rd(nullptr);
        const int cursor = tessel::CursorDisplayCount();
        rd.LoadBackendSettings();
        rd.LoadBackendSettings();
        QCOMPARE(tessel::CursorDisplayCount(), cursor - 2); // the calls add up
        // Two loads hid the cursor twice, so two calls are needed to bring the count back for the
        // tests that follow.
        tessel::ShowCursor(true);
        tessel::ShowCursor(true);
    }

    void storeAndLogKeys()
    {
        // The values probe the parsing: 257 and 258 overflow a byte, "abc" is no number, and
        // StoreCode and EnableBusinessDay are present but empty. The 22:00 export time must lose
        // to the business-day time while business days are on.
        WriteSettings(Sections{
            {"SystemInfo", {{"MeasureUnit", "2"}, {"DateType", "257"}}},
            {"StoreInfo", {{"StoreName", "Corner Lab"}, {"StoreCode", ""}, {"EnableBusinessDay", ""},
                           {"BusinessDayTime", "06:15"}}},
            {"LogData", {{"ExportFolder", "/tmp/x"}, {"ExportPeriodUnit", "258"}, {"ExportPeriodDay", "abc"},
                         {"DataIntervalSymbol", ";"}, {"FileKeepPeriodDay", "30"}, {"KeepPeriodDay", "-1"},
                         {"ExportLogInSpecificTime", "22:00"}}},
        });
        CRecordData rd(nullptr);
        rd.LoadBackendSettings();
        QCOMPARE(int(rd.m_byMeasureUnit), 2);
        QCOMPARE(int(rd.m_byDateType), 1); // low 8 bits
        QCOMPARE(rd.m_strStoreName, QStringLiteral("Corner Lab"));
        QCOMPARE(rd.m_strStoreCode, QString("")); // present and empty
        QCOMPARE(rd.m_boEnableBusinessDay, true); // empty is not "0"
        QCOMPARE(rd.m_tmBusinessDayTime, QTime(6, 15));
        QCOMPARE(rd.m_tmExportTime, QTime(6, 15)); // from the business-day time
        QCOMPARE(rd.m_strExportFolder, QStringLiteral("/tmp/x"));
        QCOMPARE(int(rd.m_byExportPeriodUnit), 2);
        // Text that is not a number reads as 0; the default of 1 is only for a key that is absent.
        QCOMPARE(int(rd.m_byExportPeriodDay), 0);
        QCOMPARE(rd.m_strDataIntervalSymbol, QStringLiteral(";"));
        QCOMPARE(rd.m_iFileKeepPeriodDay, 30);
        // Negative periods are kept as they are, without clamping or a fallback to 365.
        QCOMPARE(rd.m_iKeepPeriodDay, -1);

        // The same file again leaves everything as it was.
        const MINILAB_LOG_EXPORT_INFO first = rd.LogExportInfo("/home/op");
        rd.LoadBackendSettings();
        const MINILAB_LOG_EXPORT_INFO second = rd.LogExportInfo("/home/op");
        QCOMPARE(second.tmBusinessDayTime, first.tmBusinessDayTime);
        QCOMPARE(second.strStoreCode, first.strStoreCode);
        QCOMPARE(second.byExportPeriodUnit, first.byExportPeriodUnit);
        // Loading settings sets no current business day, so the date stays null although business
        // days are on.
        QVERIFY(second.dtBusinessDay.isNull());
        QCOMPARE(second.strHomeFolder, QStringLiteral("/home/op"));

        // Business days off: the flag clears, the business-day time stays
        // from the last load that had them on, the export time comes from
        // the log section.
        WriteSettings(Sections{
            {"StoreInfo", {{"EnableBusinessDay", "0"}, {"BusinessDayTime", "09:00"}}},
            {"LogData", {{"ExportLogInSpecificTime", "22:00"}}},
        });
        rd.LoadBackendSettings();
        QCOMPARE(rd.m_boEnableBusinessDay, false);
        QCOMPARE(rd.m_tmBusinessDayTime, QTime(6, 15));
        QCOMPARE(rd.m_tmExportTime, QTime(22, 0));
        const MINILAB_LOG_EXPORT_INFO off = rd.LogExportInfo("/home/op");
        QCOMPARE(off.boEnableBusinessDay, false);
        // The exported time is filled even with business days off, so only the flag tells whether
        // it applies.
        QCOMPARE(off.tmBusinessDayTime, QTime(6, 15));
    }

    void timesOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("23:59") << "23:59" << QTime(23, 59);
        QTest::newRow("24:00 out of range") << "24:00" << QTime();
        // Leading zeros are not required.
        QTest::newRow("7:5") << "7:5" << QTime(7, 5);
        QTest::newRow("seconds ignored") << "08:30:45" << QTime(8, 30);
        QTest::newRow("minutes out of range") << "08:60" << QTime();
        // Without a colon there are no minutes to read, and the result is null.
        QTest::newRow("no minutes part") << "0830" << QTime();
        // Both sides of the colon are empty and count as 0, so this is a valid midnight and not a
        // null time.
        QTest::newRow("empty parts") << ":" << QTime(0, 0);
    }
    void timesOfDay()
    {
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        // The flag must be on, because the time is not read while business days are off.
        WriteSettings(Section("StoreInfo", {{"EnableBusinessDay", "1"}, {"BusinessDayTime", text}}));
        CRecordData rd(nullptr);
        rd.LoadBackendSettings();
        QCOMPARE(rd.m_tmBusinessDayTime, expected);
        // An unreadable time is passed on as well: the export time becomes null too and does not
        // fall back to midnight.
        QCOMPARE(rd.m_tmExportTime, expected);
        QCOMPARE(rd.m_tmBusinessDayTime.isNull(), expected.isNull());
    }

    void priceTiersRead_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<double>("price1");
        QTest::addColumn<int>("max1");
        QTest::addColumn<int>("max2");
        // Once the tier is switched on, a missing bound reads as 0, not as the -1 of a tier that
        // is off.
        QTest::newRow("second tier on without bound")
            << Keys{{"P5x7UnitPrice", "1.25"}, {"P5x7Check_2", "1"}} << 1.25 << 0 << -1;
        // These check keys are stricter than EnableTax2: "on" leaves the tier off, and so does "
        // 1" in the next row. The bound of 20 is then ignored.
        QTest::newRow("second tier word") << Keys{{"P5x7Check_2", "on"}, {"P5x7QuantityMax", "20"}} << 0.0 << -1 << -1;
        QTest::newRow("second tier leading blank")
            << Keys{{"P5x7Check_2", " 1"}, {"P5x7QuantityMax", "20"}} << 0.0 << -1 << -1;
        // The two checks are independent, so the second bound can be set while the first stays
        // open.
        QTest::newRow("third tier without second")
            << Keys{{"P5x7Check_3", "1"}, {"P5x7QuantityMax_2", "50"}, {"P5x7QuantityMax", "20"}} << 0.0 << -1
            << 50;
        QTest::newRow("both tiers") << Keys{{"P5x7UnitPrice", "x"}, {"P5x7Check_2", "1"}, {"P5x7QuantityMax", "20"},
                                            {"P5x7Check_3", "1"}, {"P5x7QuantityMax_2", "50"}}
                                    << 0.0 << 20 << 50;
    }
    void priceTiersRead()
    {
        QFETCH(Keys, keys);
        QFETCH(double, price1);
        QFETCH(int, max1);
        QFETCH(int, max2);
        WriteSettings(Section("PriceIdPhoto", keys));
        CRecordData rd(nullptr);
        rd.LoadBackendSettings();
        // P5x7 is the second paper, so it sits at position 1 with index 2.
        const MINILAB_PRICE_INFO& p = rd.m_lstIdPhotoPrice.at(1);
        QCOMPARE(p.iPaperIndex, 2);
        QCOMPARE(p.dUnitPrice, price1);
        QCOMPARE(p.iQuantityMax, max1);
        QCOMPARE(p.iQuantityMax2, max2);
        // Each section has its own values.
        QCOMPARE(rd.m_lstPhotoPrice.at(1).iQuantityMax, -1);
        QCOMPARE(rd.m_lstPhotoPrice.at(1).dUnitPrice, 0.0);
    }

    // The teardown empties what a load filled, and a later load fills it anew.
    void releaseSettingsBlock()
    {
        WriteSettings(Section("StoreInfo", Keys{{"StoreName", "Corner"}}));
        CRecordData rd(nullptr);
        // Gives the app folder a value before the release, so that finding it empty afterwards
        // means something.
        rd.SetPaths(QStringLiteral("/app"), QStringLiteral("/home"));
        rd.LoadBackendSettings();
        QVERIFY(!rd.m_lstPhotoPrice.isEmpty());
        QCOMPARE(rd.m_strStoreName, QStringLiteral("Corner"));
        rd.ReleaseSettingsBlock();
        QVERIFY(rd.m_lstPhotoPrice.isEmpty());
        QVERIFY(rd.m_lstFunPhotoPrice.isEmpty());
        QVERIFY(rd.m_lstIdPhotoPrice.isEmpty());
        QVERIFY(rd.m_strStoreName.isEmpty());
        QVERIFY(rd.m_strAppFolder.isEmpty());
        rd.LoadBackendSettings();
        QVERIFY(!rd.m_lstPhotoPrice.isEmpty());
        QCOMPARE(rd.m_strStoreName, QStringLiteral("Corner"));
    }

    void taxSettings_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<bool>("tax2");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<float>("surcharge");

        // The stored key says inclusive while the field says exclusive, so "1" becomes false. An
        // absent key also means inclusive, but any present text other than "1" in these rows, even
        // an empty one, means net.
        QTest::newRow("inclusive") << Keys{{"Tax_Inclusive", "1"}, {"Tax1_Percent", "5"}} << false << false << 0
                                   << "TAX" << "" << 0.0f;
        QTest::newRow("inclusive 0 means net") << Keys{{"Tax_Inclusive", "0"}, {"Tax1_Percent", "5"},
                                                       {"Tax1_Name", "GST"}}
                                               << true << false << 0 << "GST" << "" << 0.0f;
        QTest::newRow("inclusive empty means net") << Keys{{"Tax_Inclusive", ""}} << true << false << 0 << "" << ""
                                                   << 0.0f;
        QTest::newRow("inclusive word means net") << Keys{{"Tax_Inclusive", "yes"}} << true << false << 0 << "" << ""
                                                  << 0.0f;
        // 258 keeps its low 8 bits, 258 - 256 = 2. With a non-zero rate and no name in the file
        // the second tax is called "PST".
        QTest::newRow("second tax on by any text")
            << Keys{{"EnableTax2", "on"}, {"PriceCaculateMethod", "258"}, {"Tax2_Percent", "8"}} << false << true << 2
            << "" << "PST" << 0.0f;
        QTest::newRow("second tax without method")
            << Keys{{"EnableTax2", "1"}, {"Tax2_Percent", "8"}, {"Tax2_Name", "QST"}} << false << true << 0 << ""
            << "QST" << 0.0f;
        // A zero rate clears only the name; the tax stays enabled and its method is still read.
        QTest::newRow("second tax rate 0 empties its name")
            << Keys{{"EnableTax2", "1"}, {"Tax2_Percent", "0"}, {"Tax2_Name", "QST"}, {"PriceCaculateMethod", "1"}}
            << false << true << 1 << "" << "" << 0.0f;
        QTest::newRow("second tax off ignores its keys")
            << Keys{{"EnableTax2", "0"}, {"Tax2_Percent", "8"}, {"Tax2_Name", "QST"}, {"PriceCaculateMethod", "1"}}
            << false << false << 0 << "" << "" << 0.0f;
        // The surcharge is rounded on loading with the tax decimals and tax rounding method, so
        // 2.5 becomes 2, 3 and 3 in this and the next two rows.
        QTest::newRow("surcharge 2.5, 0 decimals, cut off")
            << Keys{{"EnableSurcharge", "1"}, {"Surcharge", "2.5"}, {"TaxDecimalNum", "0"},
                    {"TaxDecimalRoundMethod", "0"}}
            << false << false << 0 << "" << "" << 2.0f;
        QTest::newRow("surcharge 2.5, 0 decimals, half up")
            << Keys{{"EnableSurcharge", "x"}, {"Surcharge", "2.5"}, {"TaxDecimalNum", "0"},
                    {"TaxDecimalRoundMethod", "1"}}
            << false << false << 0 << "" << "" << 3.0f;
        QTest::newRow("surcharge 2.5, 0 decimals, tenth up")
            << Keys{{"EnableSurcharge", "1"}, {"Surcharge", "2.5"}, {"TaxDecimalNum", "0"},
                    {"TaxDecimalRoundMethod", "2"}}
            << false << false << 0 << "" << "" << 3.0f;
        QTest::newRow("surcharge off") << Keys{{"EnableSurcharge", "0"}, {"Surcharge", "2.5"}} << false << false << 0
                                       << "" << "" << 0.0f;
    }
    void taxSettings()
    {
        QFETCH(Keys, keys);
        QFETCH(bool, exclusive);
        QFETCH(bool, tax2);
        QFETCH(int, method);
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(float, surcharge);
        WriteSettings(Section("TaxDlg", keys));
        CRecordData rd(nullptr);
        rd.LoadBackendSettings();
        const MINILAB_TAX_INFO tax = rd.TaxInfo();
        QCOMPARE(tax.bTaxExclusive, exclusive);
        QCOMPARE(tax.bEnableTax2, tax2);
        QCOMPARE(int(tax.byPriceCalcMethod), method);
        QCOMPARE(tax.strTax1Name, name1);
        QCOMPARE(tax.strTax2Name, name2);
        QCOMPARE(tax.fSurcharge, surcharge);
        if (!tax2)
            QCOMPARE(tax.fTax2Percent, 0.0f);
    }

    void unitPriceTiers_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<int>("application");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<float>("expected");
        // Bounds are inclusive: up to 20 costs 0.5, 21 to 50 costs 0.4, and from 51 on 0.3.
        const Keys tiers2050{{"P4x6UnitPrice", "0.5"},   {"P4x6UnitPrice_2", "0.4"},  {"P4x6UnitPrice_3", "0.3"},
                             {"P4x6Check_2", "1"},       {"P4x6QuantityMax", "20"},   {"P4x6Check_3", "1"},
                             {"P4x6QuantityMax_2", "50"}};
        QTest::newRow("20: first tier") << tiers2050 << 1 << 1 << 20 << 0.5f;
        QTest::newRow("21: second tier") << tiers2050 << 1 << 1 << 21 << 0.4f;
        QTest::newRow("50: second tier") << tiers2050 << 1 << 1 << 50 << 0.4f;
        QTest::newRow("51: third tier") << tiers2050 << 1 << 1 << 51 << 0.3f;
        QTest::newRow("0: first tier") << tiers2050 << 1 << 1 << 0 << 0.5f;
        // Valid paper indexes run from 1 to 5. Anything outside, like an unknown application,
        // yields a price of 0 instead of an error.
        QTest::newRow("paper index 0") << tiers2050 << 1 << 0 << 5 << 0.0f;
        QTest::newRow("paper index 6") << tiers2050 << 1 << 6 << 5 << 0.0f;
        QTest::newRow("application 2") << tiers2050 << 2 << 1 << 5 << 0.0f;
        // Only the PricePhoto section is written, so another list still has its default price of
        // 0.
        QTest::newRow("other list") << tiers2050 << 4 << 1 << 5 << 0.0f;
        // Check_2 is absent, so the first bound stays -1 and the first tier takes every quantity;
        // the second bound of 50 is never reached.
        const Keys open50{{"P4x6UnitPrice", "0.5"}, {"P4x6UnitPrice_2", "0.4"}, {"P4x6Check_3", "1"},
                          {"P4x6QuantityMax_2", "50"}};
        QTest::newRow("first bound open: 51 still first") << open50 << 1 << 1 << 51 << 0.5f;
        // With the bounds swapped, 51 is above both 50 and 20 and so ends in the third tier.
        const Keys reversed{{"P4x6UnitPrice", "0.5"}, {"P4x6UnitPrice_2", "0.4"}, {"P4x6UnitPrice_3", "0.3"},
                            {"P4x6Check_2", "1"},     {"P4x6QuantityMax", "50"},  {"P4x6Check_3", "1"},
                            {"P4x6QuantityMax_2", "20"}};
        QTest::newRow("second bound below first: 51 third") << reversed << 1 << 1 << 51 << 0.3f;
    }
    void unitPriceTiers()
    {
        QFETCH(Keys, keys);
        QFETCH(int, application);
        QFETCH(int, paper);
        QFETCH(int, quantity);
        QFETCH(float, expected);
        WriteSettings(Section("PricePhoto", keys));
        CRecordData rd(nullptr);
        rd.LoadBackendSettings();
        QCOMPARE(rd.GetUnitPrice(static_cast<unsigned char>(application), static_cast<unsigned char>(paper),
                                 static_cast<short>(quantity)),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestPricingSettings)
#include "tst_pricing_settings.moc"
