// The record object's writers on fresh copies of the default databases:
// order and service rows of file and kiosk works, edit mode, printed
// quantities, print errors and system events, concurrent writers; and the
// order's taxes and totals.

#include "CRecordData.h"
#include "MinilabWork.h"
#include "RecordsClock.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The record object never reaches its owner; any non-null owner enables
// its writers.
char g_ownerStandIn;
C837MiniLab* Owner() { return reinterpret_cast<C837MiniLab*>(&g_ownerStandIn); }

QString RecordDb() { return tessel::UserDataFolder() + QStringLiteral("/Record.sqlite"); }

// Rows of a query on a database file, each row as a list of values.
QList<QVariantList> Rows(const QString& strFile, const QString& strSql)
{
    // The thread id in the connection name gives each thread its own connection, because Qt does
    // not allow one to be shared between threads. A file that cannot be opened gives an empty list
    // without a message, and a failing query gives one with a warning. Callers therefore check the
    // size or know that a row exists.
    QList<QVariantList> rows;
    const QString name = QStringLiteral("check-%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase is called. If either were still alive, Qt would warn that the connection
        // is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(strFile);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(strSql)) {
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row.append(q.value(i));
                    rows.append(row);
                }
            } else {
                qWarning() << "query failed" << strSql << q.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Runs one statement, as Qt's SQLite driver takes no more per call, and returns false if the file
// does not open or the statement fails. The connection name is fixed, so this helper must not run
// in two threads at once.
bool Exec(const QString& strFile, const QString& strSql)
{
    const QString name = QStringLiteral("exec");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(strFile);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(strSql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A job of a work, owned by the test.
struct Jobs
{
    // Keeps the jobs alive while works point at them. Each job is a heap block of its own, so the
    // pointers returned by Add and stored in the works survive growth of the vector. The object
    // has to live as long as a work is still being written or read.
    std::vector<std::unique_ptr<MINILAB_JOB_INFO>> owned;
    MINILAB_JOB_INFO* Add(MINILAB_WORK_INFO& work, int slot, bool bMatte, short q, float unit, float price)
    {
        owned.push_back(std::make_unique<MINILAB_JOB_INFO>());
        MINILAB_JOB_INFO* p = owned.back().get();
        // The size code is one bit per slot: slot 0 gives 1 and slot 3 gives 8. The work's array
        // is filled at the same slot, so code and position agree.
        p->iSizeCode = 1 << slot;
        p->shQuantity = q;
        p->fUnitPrice = unit;
        p->fPrice = price;
        p->pWork = &work;
        (bMatte ? work.pMatteJobs : work.pJobs)[slot] = p;
        return p;
    }
};

// Appends the item to the work's own list. The tests do not delete it and use the returned pointer
// to change the item or to read the service id that the writer stores in it.
MINILAB_ORDER_PAPER_INFO* AddKioskItem(MINILAB_WORK_INFO& work, int app, int paper, short q, float unit, float price)
{
    auto* p = new MINILAB_ORDER_PAPER_INFO;
    p->iApplicationId = app;
    p->iPaperKind = paper;
    p->shQuantity = q;
    p->fUnitPrice = unit;
    p->fPrice = price;
    work.lstOrderPapers.append(p);
    return p;
}

// Replaces the whole settings file, so all sections a test needs must come in one body. It has to
// run before the record object loads its settings.
void WriteSettings(const QString& body)
{
    QFile f(tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n" + body + "</Kelv>\n").toUtf8());
}

// Puts the value into the attribute and the key into the element text. The value is not escaped
// here, so callers with free text must do that themselves.
QString Key(const QString& k, const QString& v) { return QStringLiteral("<Key data=\"%1\">%2</Key>").arg(v, k); }

// Tax settings: inclusive or not, the first rate and name.
void WriteTaxSettings(bool bInclusive, const QString& rate1, const QString& name1, const QString& extra = QString())
{
    // Only the tax name is free text, so it is the part that gets escaped. extra is inserted as it
    // is and must already consist of complete Key elements in this same section.
    WriteSettings(QStringLiteral("<Section Name=\"TaxDlg\">") + Key("Tax_Inclusive", bInclusive ? "1" : "0") +
                  Key("Tax1_Percent", rate1) + Key("Tax1_Name", name1.toHtmlEscaped()) + extra +
                  QStringLiteral("</Section>\n"));
}

} // namespace

class TestPricingRecords : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Counts the copies so that each one gets a folder of its own: order1, order2 and so on.
    // QFile::copy does not overwrite, and a test may need two databases at the same time.
    int m_iFile = 0;

    // A fresh copy of the default client record database.
    QString FreshClientDb()
    {
        const QString target = m_dir.path() + QStringLiteral("/order%1/ClientRecord.sqlite").arg(++m_iFile);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Default/ClientRecord_Default.sqlite"), target))
            return QString();
        // A copy takes over the permissions of its source. If the default database is installed
        // read-only, the copy would refuse every write without this call.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }


private slots:
    void init()
    {
        QDir().mkpath(tessel::UserDataFolder());
        // QFile::copy fails when the target exists, so the database of the previous test has to go
        // first.
        QFile::remove(RecordDb());
        QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Record_Default.sqlite"), RecordDb()));
        QFile::setPermissions(RecordDb(), QFile::ReadOwner | QFile::WriteOwner);
        // No settings file is the starting point of each test: no taxes, no surcharge, no business
        // day. Tests that need settings write them afterwards.
        QFile::remove(tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"));
    }

    // Three jobs must become one order with two service rows, because the matte 4x6 copies share
    // the row of the plain 4x6 job.
    void fileWorkServiceRows()
    {
        const QString db = FreshClientDb();
        QVERIFY(!db.isEmpty());
        CRecordData rd(Owner());
        rd.LoadBackendSettings();
        MINILAB_WORK_INFO work;
        work.iPaperCode = 2;
        Jobs jobs;
        MINILAB_JOB_INFO* p4x6 = jobs.Add(work, 0, false, 10, 0.5f, 5.0f);
        MINILAB_JOB_INFO* p6x9 = jobs.Add(work, 3, false, 4, 1.25f, 5.0f);
        MINILAB_JOB_INFO* pMatte4x6 = jobs.Add(work, 0, true, 2, 0.5f, 1.0f);
        // The second argument comes back below as the order's PaymentId.
        QVERIFY(rd.WriteDatabase_Tessel(db, 1, &work));

        const auto orders = Rows(db, "Select OrderId, PaymentId, OrderType, Price, PriceWithoutTax, OrderSN, Export "
                                     "from OrderTable");
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0][1].toInt(), 1);
        QCOMPARE(orders[0][2].toInt(), 3);
        // 5.00 + 5.00 + 1.00 for the three jobs, the matte one included.
        QCOMPARE(orders[0][3].toDouble(), 11.0); // no taxes configured
        QCOMPARE(orders[0][4].toDouble(), 11.0);
        QCOMPARE(orders[0][5].toString(), QString());
        QCOMPARE(orders[0][6].toInt(), 0);

        const auto rows = Rows(db, "Select ServiceId, OrderId, ApplicationId, PaperId, Quantity, Price, RealQuantity, "
                                   "UnitPrice, Matte from ServiceTable Order By ServiceId");
        QCOMPARE(rows.size(), 2);
        // 4x6 first (its matte copies count into it), then 6x9.
        QCOMPARE(rows[0][1], orders[0][0]);
        QCOMPARE(rows[0][2].toInt(), 1);
        QCOMPARE(rows[0][3].toInt(), 2);
        // 10 plain and 2 matte copies.
        QCOMPARE(rows[0][4].toInt(), 12);
        // 5.00 for the plain and 1.00 for the matte copies, which equals 12 x 0.50.
        QCOMPARE(rows[0][5].toDouble(), 6.0);
        // Nothing is printed yet. This column grows later through WriteRealQuantity_Tessel.
        QCOMPARE(rows[0][6].toInt(), 0);
        QCOMPARE(rows[0][7].toDouble(), 0.5);
        // The shared row is marked as matte, although ten of its twelve copies are plain.
        QCOMPARE(rows[0][8].toInt(), 1);
        QCOMPARE(rows[1][4].toInt(), 4);
        QCOMPARE(rows[1][7].toDouble(), 1.25);
        QCOMPARE(p4x6->iServiceId, rows[0][0].toInt());
        QCOMPARE(p6x9->iServiceId, rows[1][0].toInt());
        // Both jobs get the id of the shared row, so printed copies of either one are counted in
        // the same place.
        QCOMPARE(pMatte4x6->iServiceId, rows[0][0].toInt());
    }

    // A matte job needs its own row when no plain job of its size exists. The plain 5x7 row comes
    // first, although the matte job has the lower slot.
    void matteJobWithoutPlainRow()
    {
        const QString db = FreshClientDb();
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        work.iPaperCode = 1;
        Jobs jobs;
        MINILAB_JOB_INFO* p5x7 = jobs.Add(work, 1, false, 3, 1.0f, 3.0f);
        MINILAB_JOB_INFO* pMatte = jobs.Add(work, 0, true, 6, 0.5f, 3.0f);
        // The mode is set to 2 to show that the row stores the job's mode and not a fixed 1.
        pMatte->iFinishMode = 2;
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &work));
        const auto rows = Rows(db, "Select ServiceId, Quantity, Matte from ServiceTable Order By ServiceId");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(p5x7->iServiceId, rows[0][0].toInt());
        QCOMPARE(rows[0][2].toInt(), 0);
        QCOMPARE(pMatte->iServiceId, rows[1][0].toInt());
        QCOMPARE(rows[1][1].toInt(), 6);
        QCOMPARE(rows[1][2].toInt(), 2); // the matte mode
    }

    // A kiosk order arrives with its amounts already worked out. The writer has to store them as
    // they are, without applying the station's own tax settings or clock.
    void kioskWorkServiceRows()
    {
        const QString db = FreshClientDb();
        CRecordData rd(Owner());
        WriteTaxSettings(false, "10", "VAT"); // the kiosk's own values win
        rd.LoadBackendSettings();
        MINILAB_WORK_INFO work;
        work.strKioskName = QStringLiteral("Kiosk 2");
        // The amounts contradict each other on purpose: the price is lower than the price without
        // tax. Any recalculation would change at least one of them.
        work.fPrice = 12.5f;
        work.fPriceWithoutTax = 20.0f;
        // Amounts are written with six significant digits, so 45678.91 reads back as 45678.9.
        work.fAdjust = 45678.91f;
        // A large round amount, which must read back as 3000000 even if it is written in exponent
        // form.
        work.fTotalTax = 3.0e6f;
        work.fTax1 = 1.5f;
        // The quote and the SQL words must end up as plain text in the column. They may neither
        // break the statement nor run as one.
        work.strTax1Name = QStringLiteral("O'Brien; DROP TABLE x");
        work.strTax2Name = QString();
        // Business day and order day differ, 4 and 5 March, so a mix-up of the two dates would
        // show.
        work.iBusinessYear = 2026;
        work.iBusinessMonth = 3;
        work.iBusinessDay = 4;
        work.iYear = 2026;
        work.iMonth = 3;
        work.iDay = 5;
        work.iHour = 9;
        work.iMinute = 7;
        MINILAB_ORDER_PAPER_INFO* a = AddKioskItem(work, 1, 5, 2, 0.25f, 0.5f);
        MINILAB_ORDER_PAPER_INFO* b = AddKioskItem(work, 7, 3, 1, 4.0f, 4.0f);
        MINILAB_ORDER_PAPER_INFO* c = AddKioskItem(work, 4, 7, 8, 1.0f, 8.0f);
        QVERIFY(rd.WriteDatabase_Tessel(db, 1, &work));

        const auto orders =
            Rows(db, "Select Price, PriceWithoutTax, Adjust, TotalTax, Tax1, Tax1Name, Tax2Name, Business_Year, "
                     "Business_Month, Business_Day, Year, Month, Day, Hour, Minute, typeof(Tax2Name) from OrderTable");
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0][0].toDouble(), 12.5);
        QCOMPARE(orders[0][1].toDouble(), 20.0);
        QCOMPARE(orders[0][2].toDouble(), 45678.9); // six significant digits
        QCOMPARE(orders[0][3].toDouble(), 3.0e6);
        QCOMPARE(orders[0][4].toDouble(), 1.5);
        QCOMPARE(orders[0][5].toString(), QStringLiteral("O'Brien; DROP TABLE x"));
        QCOMPARE(orders[0][6].toString(), QString(""));
        QCOMPARE(orders[0][15].toString(), QStringLiteral("text")); // an empty name, not NULL
        // Takes the eight date columns at once, from Business_Year at index 7 to Minute at index
        // 14.
        const QVariantList dates = orders[0].mid(7, 8);
        QCOMPARE(dates, (QVariantList{2026, 3, 4, 2026, 3, 5, 9, 7}));

        const auto rows = Rows(db, "Select ServiceId, ApplicationId, PaperId, Quantity, Price, UnitPrice, Matte, "
                                   "RealQuantity from ServiceTable Order By ServiceId");
        QCOMPARE(rows.size(), 3);
        // mid(1) leaves out the service id, which the database hands out. The rows follow the
        // order of the work's item list, not application or paper number.
        QCOMPARE(rows[0].mid(1), (QVariantList{1, 5, 2, 0.5, 0.25, 0, 0}));
        QCOMPARE(rows[1].mid(1), (QVariantList{7, 3, 1, 4.0, 4.0, 0, 0}));
        QCOMPARE(rows[2].mid(1), (QVariantList{4, 7, 8, 8.0, 1.0, 0, 0}));
        QCOMPARE(a->iServiceId, rows[0][0].toInt());
        QCOMPARE(b->iServiceId, rows[1][0].toInt());
        QCOMPARE(c->iServiceId, rows[2][0].toInt());
        // The other tables are still there.
        QCOMPARE(Rows(db, "Select count(*) from ImageTable")[0][0].toInt(), 0);
    }

    // Checks the service rows alone, on a connection the caller already holds. The work carries no
    // order id, yet the rows must end up under order 4, the one in the database.
    void kioskServicesOnAnOpenQuery()
    {
        const QString db = FreshClientDb();
        QVERIFY(Exec(db, "Insert Into OrderTable (OrderId, Price) Values(4, 1.0)"));
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        work.strKioskName = QStringLiteral("K");
        MINILAB_ORDER_PAPER_INFO* a = AddKioskItem(work, 1, 2, 3, 0.5f, 1.5f);
        MINILAB_ORDER_PAPER_INFO* b = AddKioskItem(work, 1, 6, 1, 2.0f, 2.0f);
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kiosk"));
            c.setDatabaseName(db);
            QVERIFY(c.open());
            QSqlQuery q(c);
            // The query is executed but not stepped to its first row. The writer must cope with it
            // in that state.
            QVERIFY(q.exec(QStringLiteral("Select OrderId from OrderTable")));
            QVERIFY(rd.WriteKioskServices(&q, &work));
        }
        // Allowed only now: the block above has already destroyed the query and the connection
        // object that used this name.
        QSqlDatabase::removeDatabase(QStringLiteral("kiosk"));
        // The expected rows use the ids stored in the items, so this also checks that each item
        // got the id of its own row.
        QCOMPARE(Rows(db, "Select ServiceId, OrderId, PaperId from ServiceTable Order By ServiceId"),
                 (QList<QVariantList>{{a->iServiceId, 4, 2}, {b->iServiceId, 4, 6}}));
    }

    // The station's copy in Record.sqlite covers one row of jobs per call: true takes the matte
    // jobs, false the plain ones. The plain job is left out here.
    void stationCopyTakesTheChosenRow()
    {
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        // A paper code that fits no slot. It must not appear in the station's row: the matte job
        // sits in slot 2, so its paper id is 3.
        work.iPaperCode = 14;
        Jobs jobs;
        MINILAB_JOB_INFO* plain = jobs.Add(work, 0, false, 2, 1.0f, 2.0f);
        MINILAB_JOB_INFO* matte = jobs.Add(work, 2, true, 3, 1.0f, 3.0f);
        QVERIFY(rd.WriteDatabase(true, &work));
        QCOMPARE(Rows(RecordDb(), "Select count(*) from OrderTable")[0][0].toInt(), 1);
        // The paper id is the slot plus one; no Matte is written.
        QCOMPARE(Rows(RecordDb(), "Select ServiceId, PaperId, Quantity, Matte from ServiceTable"),
                 (QList<QVariantList>{{matte->iServiceId, 3, 3, 0}}));
        // -1 is the value of a job that has not been recorded.
        QCOMPARE(plain->iServiceId, -1);
    }

    // An empty item list is no error: the order row is written and the call succeeds, with no
    // service rows below it.
    void kioskWorkWithoutItems()
    {
        const QString db = FreshClientDb();
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        work.strKioskName = QStringLiteral("K");
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &work));
        QCOMPARE(Rows(db, "Select count(*) from OrderTable")[0][0].toInt(), 1);
        QCOMPARE(Rows(db, "Select count(*) from ServiceTable")[0][0].toInt(), 0);
    }

    // Each row spoils one number of an otherwise good order, either in the order itself or in its
    // item. The whole order must be refused in every case.
    void kioskNumbersRefused_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<float>("value");
        QTest::newRow("price not a number") << 0 << std::nanf("");
        QTest::newRow("tax infinite") << 1 << float(INFINITY);
        // A finite number, so a check for infinity and not-a-number alone would let it through.
        QTest::newRow("surcharge out of range") << 2 << 5.0e12f;
        QTest::newRow("item price not a number") << 3 << std::nanf("");
        QTest::newRow("item quantity negative") << 4 << -3.0f;
    }
    void kioskNumbersRefused()
    {
        QFETCH(int, field);
        QFETCH(float, value);
        const QString db = FreshClientDb();
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        work.strKioskName = QStringLiteral("Kiosk 9");
        MINILAB_ORDER_PAPER_INFO* item = AddKioskItem(work, 1, 1, 2, 0.5f, 1.0f);
        // field picks the number to replace. The quantity takes its value through a cast, so -3.0
        // becomes -3.
        switch (field) {
        case 0: work.fPrice = value; break;
        case 1: work.fTax2 = value; break;
        case 2: work.fSurcharge = value; break;
        case 3: item->fPrice = value; break;
        case 4: item->shQuantity = static_cast<short>(value); break;
        }
        // The refusal must leave neither an order nor a service row, even when the faulty number
        // belongs to the item, whose row depends on the order.
        QVERIFY(!rd.WriteDatabase_Tessel(db, 0, &work));
        QCOMPARE(Rows(db, "Select count(*) from OrderTable")[0][0].toInt(), 0);
        QCOMPARE(Rows(db, "Select count(*) from ServiceTable")[0][0].toInt(), 0);
        // The item keeps -1, so it does not point to a row that was not written.
        QCOMPARE(item->iServiceId, -1);
        // The refusal is reported in the station's Record.sqlite, not in the client database that
        // was to receive the order. The join also proves that main row and system row belong
        // together.
        const auto diag = Rows(RecordDb(), "Select d.DiagnosisTypeId, s.SystemCodeId, s.Note from Diagnosis_Table d "
                                           "join System_Diagnosis_Table s on s.DiagnosisId = d.DiagnosisId");
        QCOMPARE(diag.size(), 1);
        QCOMPARE(diag[0][0].toInt(), 2);
        QCOMPARE(diag[0][1].toInt(), int(kSystemCodeKioskOrderRefused));
        // The note has to name the kiosk, so that the operator can tell where the refused order
        // came from.
        QVERIFY(diag[0][2].toString().contains(QStringLiteral("Kiosk 9")));
    }

    // Works the settings through to the stored order: two separate taxes, a surcharge and a name
    // full of SQL.
    void fileWorkTaxesAndNames()
    {
        const QString db = FreshClientDb();
        CRecordData rd(Owner());
        WriteTaxSettings(false, "5", "O'Brien; DROP TABLE x",
                         Key("EnableTax2", "1") + Key("PriceCaculateMethod", "1") + Key("Tax2_Percent", "8") +
                             Key("Tax2_Name", "PST") + Key("EnableSurcharge", "1") + Key("Surcharge", "0.5"));
        rd.LoadBackendSettings();
        MINILAB_WORK_INFO work;
        Jobs jobs;
        // The two jobs together make a net total of 24.00, the base for both taxes.
        jobs.Add(work, 0, false, 30, 0.4f, 12.0f);
        jobs.Add(work, 1, false, 10, 1.2f, 12.0f);
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &work));
        const auto o = Rows(db, "Select Tax1, Tax2, Tax3, TotalTax, Surcharge, PriceWithoutTax, Adjust, Price, "
                                "Tax1Name, Tax2Name from OrderTable");
        QCOMPARE(o.size(), 1);
        // 5% of 24.00.
        QCOMPARE(o[0][0].toDouble(), 1.2);
        // 8% of 24.00. Method 1 charges the second tax on the net price too, not on the price with
        // the first tax added.
        QCOMPARE(o[0][1].toDouble(), 1.92);
        QCOMPARE(o[0][2].toDouble(), 0.0);
        // 1.20 + 1.92. The surcharge has a column of its own and is not part of the tax total.
        QCOMPARE(o[0][3].toDouble(), 3.12);
        QCOMPARE(o[0][4].toDouble(), 0.5);
        QCOMPARE(o[0][5].toDouble(), 24.0);
        QCOMPARE(o[0][6].toDouble(), 0.0);
        // 24.00 net + 3.12 tax + 0.50 surcharge.
        QCOMPARE(o[0][7].toDouble(), 27.62);
        QCOMPARE(o[0][8].toString(), QStringLiteral("O'Brien; DROP TABLE x"));
        QCOMPARE(o[0][9].toString(), QStringLiteral("PST"));
        QCOMPARE(Rows(db, "Select count(*) from sqlite_master where name = 'x'")[0][0].toInt(), 0);
    }

    // When prices include tax, the database gets net prices while the work keeps what the customer
    // saw. Writing the same work twice must give the same rows.
    void inclusivePricesNettedOnACopy()
    {
        CRecordData rd(Owner());
        WriteTaxSettings(true, "5", "TAX");
        rd.LoadBackendSettings();
        MINILAB_WORK_INFO work;
        Jobs jobs;
        MINILAB_JOB_INFO* a = jobs.Add(work, 0, false, 30, 0.4f, 12.0f);
        MINILAB_JOB_INFO* b = jobs.Add(work, 1, false, 10, 1.2f, 12.0f);
        const QString first = FreshClientDb();
        const QString second = FreshClientDb();
        QVERIFY(rd.WriteDatabase_Tessel(first, 0, &work));
        // Had the first write changed the jobs, this one would take tax off again: 0.38 / 1.05
        // gives 0.36, and the rows would differ.
        QVERIFY(rd.WriteDatabase_Tessel(second, 0, &work));
        const QString sql = "Select s.UnitPrice, s.Price, o.PriceWithoutTax, o.Tax1, o.Adjust, o.Price from "
                            "ServiceTable s join OrderTable o on o.OrderId = s.OrderId Order By s.ServiceId";
        const auto one = Rows(first, sql);
        QCOMPARE(one.size(), 2);
        // 0.40 / 1.05 rounds to 0.38, and 30 x 0.38 = 11.40. Both jobs together are 22.80 net, the
        // tax is 1.14, and the 0.06 lost in rounding is the adjustment that brings the total back
        // to 24.00.
        QCOMPARE(one[0], (QVariantList{0.38, 11.4, 22.8, 1.14, 0.06, 24.0}));
        // 1.20 / 1.05 rounds to 1.14, and 10 x 1.14 = 11.40. The order columns repeat because both
        // service rows join the same order.
        QCOMPARE(one[1], (QVariantList{1.14, 11.4, 22.8, 1.14, 0.06, 24.0}));
        QCOMPARE(Rows(second, sql), one);
        // The work keeps its gross prices.
        QCOMPARE(a->fUnitPrice, 0.4f);
        QCOMPARE(a->fPrice, 12.0f);
        QCOMPARE(b->fUnitPrice, 1.2f);
        QCOMPARE(b->fPrice, 12.0f);
    }

    void businessDate_data()
    {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QVariantList>("expected");
        // A day is set but the feature is off, so all three parts are stored as 0.
        QTest::newRow("off") << "0" << "2012/5/31" << QVariantList{0, 0, 0};
        QTest::newRow("on") << "1" << "2012/5/31" << QVariantList{2012, 5, 31};
        // Only a value that says no switches the business day off: an empty one counts as on.
        QTest::newRow("empty is on") << "" << "2012/5/31" << QVariantList{2012, 5, 31};
        // A part that is not there becomes 0, and the parts before it are kept.
        QTest::newRow("short day") << "1" << "2012/5" << QVariantList{2012, 5, 0};
        // Parts that are not numbers become 0 as well. The order is still written.
        QTest::newRow("not numbers") << "1" << "x/y/z" << QVariantList{0, 0, 0};
    }
    void businessDate()
    {
        QFETCH(QString, enabled);
        QFETCH(QString, day);
        QFETCH(QVariantList, expected);
        WriteSettings(QStringLiteral("<Section Name=\"StoreInfo\">") + Key("EnableBusinessDay", enabled) +
                      QStringLiteral("</Section><Section Name=\"GeneralDlg\">") + Key("BusinessDay", day) +
                      QStringLiteral("</Section>\n"));
        // Fixes the time the writer sees, so that the order date can be compared exactly. It lasts
        // until the end of the test function.
        tessel::records::ScopedClock clock([] { return QDateTime(QDate(2026, 3, 3), QTime(9, 5, 30)); });
        const QString db = FreshClientDb();
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        // The work has no jobs and no kiosk name. It still gives one order row, which is all this
        // test needs.
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &work));
        const auto o =
            Rows(db, "Select Business_Year, Business_Month, Business_Day, Year, Month, Day, Hour, Minute from OrderTable");
        QCOMPARE(o.size(), 1);
        QCOMPARE(o[0].mid(0, 3), expected);
        // The order's own date comes from the clock and does not follow the business day. The 30
        // seconds are not stored.
        QCOMPARE(o[0].mid(3), (QVariantList{2026, 3, 3, 9, 5}));
    }

    // A database without the serial column must still take an order. The column has to be added on
    // the way, because the serial is stored and read back at the end.
    void olderClientDatabaseGainsOrderSerial()
    {
        const QString db = FreshClientDb();
        // The layout before the serial column.
        QVERIFY(Exec(db, "ALTER TABLE OrderTable DROP COLUMN OrderSN"));
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        Jobs jobs;
        MINILAB_JOB_INFO* j = jobs.Add(work, 0, false, 2, 1.0f, 2.0f);
        j->strOrderSN = QStringLiteral("20260303090500");
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &work));
        // The last argument asks for the job's serial to be written to its order. Without it the
        // count would rise but the column would stay empty.
        QVERIFY(rd.WriteRealQuantity_Tessel(db, j->iServiceId, j, 2, true));
        QCOMPARE(Rows(db, "Select OrderSN from OrderTable")[0][0].toString(), QStringLiteral("20260303090500"));
    }

    // Editing an order reuses its rows: the date and the quantities are renewed, while the amounts
    // and the business day stay as they were.
    void editModeResetsEachJobsRow()
    {
        const QString db = FreshClientDb();
        QVERIFY(Exec(db, "Insert Into OrderTable (OrderId, Price, Tax1, Business_Year, Year, Month, Day, Hour, Minute) "
                         "Values(1, 9.5, 0.5, 2020, 2020, 1, 2, 3, 4)"));
        // The ids have a gap and both rows have the same paper, so the jobs can be matched neither
        // by counting up from the first id nor by paper. The first job must get row 7 and the
        // second row 9.
        QVERIFY(Exec(db, "Insert Into ServiceTable (ServiceId, OrderId, PaperId, Quantity, RealQuantity) Values(7, 1, 1, "
                         "5, 5), (9, 1, 1, 6, 6)"));
        tessel::records::ScopedClock clock([] { return QDateTime(QDate(2026, 3, 3), QTime(9, 5)); });
        CRecordData rd(Owner());
        MINILAB_WORK_INFO work;
        // Run mode 1 selects editing. The writer must then add no order.
        work.iRunMode = 1;
        Jobs jobs;
        MINILAB_JOB_INFO* a = jobs.Add(work, 0, false, 2, 1.0f, 2.0f);
        MINILAB_JOB_INFO* b = jobs.Add(work, 2, false, 3, 1.0f, 3.0f);
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &work));
        QCOMPARE(Rows(db, "Select count(*) from OrderTable")[0][0].toInt(), 1);
        // 9.5, 0.5 and 2020 are the old values; the rest is the time of the fixed clock.
        QCOMPARE(Rows(db, "Select Price, Tax1, Business_Year, Year, Month, Day, Hour, Minute from OrderTable")[0],
                 (QVariantList{9.5, 0.5, 2020, 2026, 3, 3, 9, 5}));
        // The quantities 5 and 6 give way to the jobs' 2 and 3. The printed counts go back to 0,
        // because the edited order is printed anew.
        QCOMPARE(Rows(db, "Select ServiceId, Quantity, RealQuantity from ServiceTable Order By ServiceId"),
                 (QList<QVariantList>{{7, 2, 0}, {9, 3, 0}}));
        QCOMPARE(a->iServiceId, 7);
        QCOMPARE(b->iServiceId, 9);
    }

    // Without an owner every writer must return false and touch nothing, neither the client
    // database nor the station's records.
    void writersNeedAnOwner()
    {
        const QString db = FreshClientDb();
        // The content is read before any writer runs. The file object lives inside the lambda, so
        // it is closed again before the calls below.
        const QByteArray before = [&] {
            QFile f(db);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        CRecordData rd(nullptr);
        MINILAB_WORK_INFO work;
        Jobs jobs;
        MINILAB_JOB_INFO* j = jobs.Add(work, 0, false, 2, 1.0f, 2.0f);
        QVERIFY(!rd.WriteDatabase_Tessel(db, 0, &work));
        QVERIFY(!rd.WriteDatabase(false, &work));
        QVERIFY(!rd.WriteRealQuantity_Tessel(db, 1, j, 1, true));
        QVERIFY(!rd.WriteRealQuantity(1));
        QVERIFY(!rd.WritePrintError(1, 1, 1, 1));
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Comparing all bytes also catches changes that a query on rows would not show, such as an
        // added column.
        QCOMPARE(f.readAll(), before);
        QCOMPARE(Rows(RecordDb(), "Select count(*) from Diagnosis_Table")[0][0].toInt(), 0);
        QCOMPARE(j->iServiceId, -1);
        // A missing database is not created.
        const QString missing = m_dir.path() + QStringLiteral("/none/ClientRecord.sqlite");
        // This object has an owner, so the false result comes from the database that does not
        // exist.
        QVERIFY(!CRecordData(Owner()).WriteDatabase_Tessel(missing, 0, &work));
        QVERIFY(!QFile::exists(missing));
    }

    // Follows the printed count of one job through the client database, then through the station's
    // copy. A second order stands beside it to show that nothing spills over.
    void printedQuantities()
    {
        const QString db = FreshClientDb();
        CRecordData rd(Owner());
        MINILAB_WORK_INFO first, second;
        Jobs jobs;
        MINILAB_JOB_INFO* j1 = jobs.Add(first, 0, false, 5, 1.0f, 5.0f);
        MINILAB_JOB_INFO* j2 = jobs.Add(second, 0, false, 1, 1.0f, 1.0f);
        j1->strOrderSN = QStringLiteral("20260303090500");
        j2->strOrderSN = QStringLiteral("20260303090501");
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &first));
        QVERIFY(rd.WriteDatabase_Tessel(db, 0, &second));
        // Adds 2 copies without the request to store the serial, so both orders must still have an
        // empty one.
        QVERIFY(rd.WriteRealQuantity_Tessel(db, j1->iServiceId, j1, 2, false));
        QCOMPARE(Rows(db, "Select OrderSN from OrderTable Order By OrderId"),
                 (QList<QVariantList>{{QString("")}, {QString("")}}));
        // Adds 3 to the 2 already counted, which makes 5, and this time stores the serial.
        QVERIFY(rd.WriteRealQuantity_Tessel(db, j1->iServiceId, j1, 3, true));
        QCOMPARE(Rows(db, QStringLiteral("Select RealQuantity from ServiceTable where ServiceId = %1").arg(j1->iServiceId)),
                 (QList<QVariantList>{{5}}));
        // Stamped on the row's own order only.
        QCOMPARE(Rows(db, "Select OrderSN from OrderTable Order By OrderId"),
                 (QList<QVariantList>{{QString("20260303090500")}, {QString("")}}));
        // An id without a row changes nothing and is no failure.
        const auto before = Rows(db, "Select ServiceId, RealQuantity from ServiceTable");
        // j2 was recorded, but the call passes -1 instead of its service id. The id argument
        // decides which row is meant, so j2's own order must not get its serial.
        QVERIFY(rd.WriteRealQuantity_Tessel(db, -1, j2, 4, true));
        QCOMPARE(Rows(db, "Select ServiceId, RealQuantity from ServiceTable"), before);
        QCOMPARE(Rows(db, "Select OrderSN from OrderTable Order By OrderId")[1][0].toString(), QString(""));

        // The station copy counts one copy per call in Record.sqlite.
        QVERIFY(rd.WriteDatabase(false, &first));
        const int sid = j1->iServiceId;
        // Each call stands for one printed copy, so two calls make 2. The count starts at 0 in the
        // new row and does not take over the 5 from the client database.
        QVERIFY(rd.WriteRealQuantity(sid));
        QVERIFY(rd.WriteRealQuantity(sid));
        QCOMPARE(Rows(RecordDb(), QStringLiteral("Select RealQuantity, PaperId from ServiceTable where ServiceId = %1")
                                      .arg(sid)),
                 (QList<QVariantList>{{2, 1}}));
    }

    void printErrors()
    {
        tessel::records::ScopedClock clock([] { return QDateTime(QDate(2026, 3, 3), QTime(9, 5, 12)); });
        CRecordData rd(Owner());
        // The code has its top bit set: 0xF0000002 is 4026531842 unsigned and -268435454 as a
        // 32-bit int. The database must store the signed value.
        QVERIFY(rd.WritePrintError(int(0xF0000002u), 12, 3, 2));
        QVERIFY(rd.WritePrintError(196608, 13, 1, 1));
        const auto rows = Rows(RecordDb(),
                               "Select d.DiagnosisId, d.DiagnosisTypeId, d.Year, d.Month, d.Day, d.Hour, d.Minute, "
                               "d.Export, p.PrintErrorCode, p.ServiceId, p.ErrorPage, p.ClearTypeId, p.SystemCodeId "
                               "from Diagnosis_Table d join Print_Diagnosis_Table p on p.DiagnosisId = d.DiagnosisId "
                               "Order By d.DiagnosisId");
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0][0] != rows[1][0]);
        // After the code come service id 12, page 3 and clear type 2, in the order of the
        // arguments. The system code 2007 is added by the writer for both errors.
        QCOMPARE(rows[0].mid(1), (QVariantList{1, 2026, 3, 3, 9, 5, 0, -268435454, 12, 3, 2, 2007}));
        QCOMPARE(rows[1].mid(1), (QVariantList{1, 2026, 3, 3, 9, 5, 0, 196608, 13, 1, 1, 2007}));

        // A failed detail row leaves no main row behind.
        QVERIFY(Exec(RecordDb(), "DROP TABLE Print_Diagnosis_Table"));
        QVERIFY(!rd.WritePrintError(1, 1, 1, 1));
        // Still the 2 rows from above. Main row and detail row belong to one transaction, so the
        // main row of the failed call is undone.
        QCOMPARE(Rows(RecordDb(), "Select count(*) from Diagnosis_Table")[0][0].toInt(), 2);
    }

    void systemEvents()
    {
        tessel::records::ScopedClock clock([] { return QDateTime(QDate(2026, 3, 3), QTime(9, 5)); });
        // The note has quotes and an SQL comment sign, and must come back character for character.
        // The function takes the folder and finds Record.sqlite in it.
        QVERIFY(InsertSystemDiagnosis(tessel::UserDataFolder(), 1005, QStringLiteral("it's 'quoted'; --")));
        const auto rows = Rows(RecordDb(), "Select d.DiagnosisTypeId, d.Month, d.Day, d.Hour, d.Minute, s.SystemCodeId, "
                                           "s.Note from Diagnosis_Table d join System_Diagnosis_Table s on "
                                           "s.DiagnosisId = d.DiagnosisId");
        QCOMPARE(rows, (QList<QVariantList>{{2, 3, 3, 9, 5, 1005, QString("it's 'quoted'; --")}}));
        const QString empty = m_dir.path() + QStringLiteral("/nodb");
        // The folder is created, because SQLite could then make a new database file in it. The
        // checks below require that the call fails and leaves no file.
        QDir().mkpath(empty);
        QVERIFY(!InsertSystemDiagnosis(empty, 1006, QString()));
        QVERIFY(!QFile::exists(empty + QStringLiteral("/Record.sqlite")));
    }

    // Guards against three effects of writers running at once: lost rows, lost additions to a
    // count, and ids that end up at the wrong job.
    void concurrentWriters()
    {
        // Four print threads record orders into one database and count
        // their copies, while system events and print errors go into the
        // station's records.
        const QString db = FreshClientDb();
        // One record object serves all threads, as its writers must allow that. The settings are
        // loaded before the threads start.
        CRecordData rd(Owner());
        rd.LoadBackendSettings();
        constexpr int kThreads = 4;
        constexpr int kOrders = 5;
        // Everything one thread changes, so that the threads share no works or jobs. ok is a plain
        // bool: its own thread writes it, and the test reads it after that thread has ended.
        struct Lane
        {
            MINILAB_WORK_INFO works[kOrders];
            Jobs jobs;
            QList<MINILAB_JOB_INFO*> plain, matte;
            bool ok = true;
        };
        std::vector<std::unique_ptr<Lane>> lanes;
        for (int t = 0; t < kThreads; ++t) {
            // Held by pointer, because the works' addresses are stored in the jobs and must not
            // move when the vector grows.
            lanes.push_back(std::make_unique<Lane>());
            for (int o = 0; o < kOrders; ++o) {
                MINILAB_WORK_INFO& w = lanes[t]->works[o];
                w.iPaperCode = t + 1;
                // The plain job sits in slot t, from 0 to 3, and has o + 1 copies, so each row can
                // later be recognised by its lane and order.
                lanes[t]->plain.append(lanes[t]->jobs.Add(w, t, false, short(o + 1), 1.0f, float(o + 1)));
                // Slot 6 is used by no plain job here, so the matte job cannot merge into the
                // plain row. Each order gets exactly two service rows.
                lanes[t]->matte.append(lanes[t]->jobs.Add(w, 6, true, 1, 2.0f, 2.0f));
            }
        }
        QList<QThread*> threads;
        for (int t = 0; t < kThreads; ++t) {
            Lane* lane = lanes[t].get();
            // lane and t are copied, because they change or end with the loop. rd and db are taken
            // by reference and outlive the threads, which are waited for below.
            threads.append(QThread::create([&rd, &db, lane, t] {
                for (int o = 0; o < kOrders; ++o) {
                    lane->ok &= rd.WriteDatabase_Tessel(db, 0, &lane->works[o]);
                    lane->ok &= InsertSystemDiagnosis(tessel::UserDataFolder(), 1005, QString::number(t));
                }
                for (int o = 0; o < kOrders; ++o) {
                    MINILAB_JOB_INFO* p = lane->plain[o];
                    // Two additions of 1 and o make o + 1, the ordered quantity. With o = 3 that
                    // is 1 + 3 = 4, and a lost update would leave less.
                    lane->ok &= rd.WriteRealQuantity_Tessel(db, p->iServiceId, p, 1, false);
                    lane->ok &= rd.WriteRealQuantity_Tessel(db, p->iServiceId, p, o, false);
                }
            }));
        }
        for (QThread* th : threads)
            th->start();
        // The test's own thread writes print errors while the others are busy. Code and service id
        // are the same number, so a detail row with mixed values can be found by query later.
        for (int i = 0; i < 10; ++i)
            QVERIFY(rd.WritePrintError(i, i, 1, 1));
        // The timeout turns a deadlock between the writers into a failed check instead of a test
        // that hangs.
        for (QThread* th : threads) {
            QVERIFY(th->wait(60000));
            delete th;
        }
        for (const auto& lane : lanes)
            QVERIFY(lane->ok);

        // 4 threads with 5 orders each: 20 orders, and 40 service rows at two per order.
        QCOMPARE(Rows(db, "Select count(*) from OrderTable")[0][0].toInt(), kThreads * kOrders);
        QCOMPARE(Rows(db, "Select count(*) from ServiceTable")[0][0].toInt(), 2 * kThreads * kOrders);
        for (int t = 0; t < kThreads; ++t) {
            for (int o = 0; o < kOrders; ++o) {
                const MINILAB_JOB_INFO* p = lanes[t]->plain[o];
                const MINILAB_JOB_INFO* m = lanes[t]->matte[o];
                // The two jobs of an order have different sizes, so they must hold different ids,
                // both taken from real rows.
                QVERIFY(p->iServiceId > 0 && m->iServiceId > 0 && p->iServiceId != m->iServiceId);
                const auto row = Rows(db, QStringLiteral("Select PaperId, Quantity, RealQuantity, OrderId from "
                                                         "ServiceTable where ServiceId = %1")
                                              .arg(p->iServiceId));
                QCOMPARE(row.size(), 1);
                // Paper, ordered copies and printed copies of the lane's own order. An id that
                // belongs to another thread's row would show different numbers for at least one
                // order.
                QCOMPARE(row[0].mid(0, 3), (QVariantList{t + 1, o + 1, o + 1}));
                const auto mrow = Rows(db, QStringLiteral("Select Quantity, OrderId from ServiceTable where "
                                                          "ServiceId = %1")
                                               .arg(m->iServiceId));
                QCOMPARE(mrow.size(), 1);
                // Both service rows must hang on the same order. If an order id were picked up
                // while another thread inserts, they could be split between two orders.
                QCOMPARE(mrow[0], (QVariantList{1, row[0][3]}));
            }
        }
        // The join counts events whose main and system rows found each other: one per order
        // written, 20 in all.
        QCOMPARE(Rows(RecordDb(), "Select count(*) from Diagnosis_Table d join System_Diagnosis_Table s on "
                                  "s.DiagnosisId = d.DiagnosisId")[0][0].toInt(),
                 kThreads * kOrders);
        QCOMPARE(Rows(RecordDb(), "Select count(*) from Diagnosis_Table d join Print_Diagnosis_Table p on "
                                  "p.DiagnosisId = d.DiagnosisId and p.ServiceId = p.PrintErrorCode")[0][0].toInt(),
                 10);
        // 20 system events and 10 print errors. A higher number would mean main rows without their
        // detail.
        QCOMPARE(Rows(RecordDb(), "Select count(*) from Diagnosis_Table")[0][0].toInt(), kThreads * kOrders + 10);
        // Every connection of the writers is gone again.
        for (const QString& name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.contains(QLatin1Char('#')), qPrintable(name));
    }

    // All rows price the same two jobs, 30 x 0.40 and 10 x 1.20, together 24.00. They differ in
    // whether that sum includes tax and in the second tax and surcharge.
    void computeTax_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<float>("rate1");
        QTest::addColumn<float>("rate2");
        // -1 leaves the second tax off; 1 charges the taxes separately and 2 compounds them. 0
        // stands for a method the code does not know.
        QTest::addColumn<int>("method");
        QTest::addColumn<float>("surcharge");
        QTest::addColumn<QList<float>>("expected"); // Tax1, Tax2, Tax3, Adjust, PriceWithoutTax, Price
        QTest::addColumn<QList<float>>("units");    // the jobs' unit prices afterwards

        const QList<float> gross{0.4f, 1.2f};
        // 5% of 24.00 is 1.20, added on top. Net unit prices need no change, so the jobs keep
        // theirs.
        QTest::newRow("net, one tax") << true << 5.0f << 0.0f << -1 << 0.0f
                                      << QList<float>{1.2f, 0, 0, 0, 24.0f, 25.2f} << gross;
        QTest::newRow("net, two taxes separate") << true << 5.0f << 8.0f << 1 << 0.0f
                                                 << QList<float>{1.2f, 1.92f, 0, 0, 24.0f, 27.12f} << gross;
        // 24.00 x 1.05 x 1.08 = 27.216, so the taxes come to 3.22 after rounding. A compound tax
        // is reported as one sum in Tax3, with Tax1 and Tax2 at 0.
        QTest::newRow("net, two taxes compound") << true << 5.0f << 8.0f << 2 << 0.0f
                                                 << QList<float>{0, 0, 3.22f, 0, 24.0f, 27.22f} << gross;
        // 24.00 + 1.20 + 1.50. The surcharge is not taxed.
        QTest::newRow("net, surcharge") << true << 5.0f << 0.0f << -1 << 1.5f
                                        << QList<float>{1.2f, 0, 0, 0, 24.0f, 26.7f} << gross;
        QTest::newRow("second tax with unknown method: separate")
            << true << 5.0f << 8.0f << 0 << 0.0f << QList<float>{1.2f, 1.92f, 0, 0, 24.0f, 27.12f} << gross;
        // The unit prices are netted and rounded first: 0.38 and 1.14 give 22.80. With 1.14 tax
        // that makes 23.94, so 0.06 is the adjustment needed to reach 24.00.
        QTest::newRow("with tax, one tax") << false << 5.0f << 0.0f << -1 << 0.0f
                                           << QList<float>{1.14f, 0, 0, 0.06f, 22.8f, 24.0f}
                                           << QList<float>{0.38f, 1.14f};
        // Divided by 1.13 the units become 0.35 and 1.06, net 10.50 + 10.60 = 21.10. The second
        // tax fits the unrounded net sum: 24 / 1.13 x 8% = 1.699, so 1.70, while 8% of 21.10 would
        // be 1.69. The adjustment is 24.00 - 21.10 - 1.06 - 1.70 = 0.14.
        QTest::newRow("with tax, two taxes separate") << false << 5.0f << 8.0f << 1 << 0.0f
                                                      << QList<float>{1.06f, 1.7f, 0, 0.14f, 21.1f, 24.0f}
                                                      << QList<float>{0.35f, 1.06f};
        // The divisor is 1.05 x 1.08 = 1.134. 24 / 1.134 is 21.164, which leaves 2.836 or 2.84 as
        // tax. The rounded units again give 21.10, so 0.06 is left to adjust.
        QTest::newRow("with tax, two taxes compound") << false << 5.0f << 8.0f << 2 << 0.0f
                                                      << QList<float>{0, 0, 2.84f, 0.06f, 21.1f, 24.0f}
                                                      << QList<float>{0.35f, 1.06f};
        // The surcharge comes on top of the price with tax: 24.00 + 1.00. It changes neither the
        // tax nor the adjustment.
        QTest::newRow("with tax, surcharge") << false << 5.0f << 0.0f << -1 << 1.0f
                                             << QList<float>{1.14f, 0, 0, 0.06f, 22.8f, 25.0f}
                                             << QList<float>{0.38f, 1.14f};
    }
    void computeTax()
    {
        QFETCH(bool, exclusive);
        QFETCH(float, rate1);
        QFETCH(float, rate2);
        QFETCH(int, method);
        QFETCH(float, surcharge);
        QFETCH(QList<float>, expected);
        QFETCH(QList<float>, units);
        CRecordData rd(nullptr);
        MINILAB_TAX_INFO tax;
        tax.bTaxExclusive = exclusive;
        tax.fTax1Percent = rate1;
        tax.bEnableTax2 = method >= 0;
        // qMax turns -1 into 0 before the cast, since -1 would become 255 in an unsigned char. The
        // method has no effect in that case, because the second tax is off.
        tax.byPriceCalcMethod = static_cast<unsigned char>(qMax(method, 0));
        tax.fTax2Percent = rate2;
        tax.bEnableSurcharge = surcharge != 0.0f;
        tax.fSurcharge = surcharge;
        tax.iTaxDecimalNum = 2;
        tax.byTaxDecimalRoundMethod = 1;
        MINILAB_WORK_INFO work;
        Jobs jobs;
        MINILAB_JOB_INFO* a = jobs.Add(work, 0, false, 30, 0.4f, 12.0f);
        MINILAB_JOB_INFO* b = jobs.Add(work, 1, false, 10, 1.2f, 12.0f);
        float out[6] = {};
        // The outputs follow the order of the expected list, so out[3] is the adjustment and
        // out[5] the final price.
        QVERIFY(rd.ComputeTax(&work, tax, out[0], out[1], out[2], out[3], out[4], out[5]));
        for (int i = 0; i < 6; ++i)
            QVERIFY2(std::fabs(out[i] - expected[i]) < 1e-4f,
                     qPrintable(QStringLiteral("output %1: %2 vs %3").arg(i).arg(out[i]).arg(expected[i])));
        // ComputeTax writes the netted prices into the jobs of the work it is given. That is why a
        // writer that must keep the gross prices has to pass it a copy.
        QCOMPARE(a->fUnitPrice, units[0]);
        QCOMPARE(b->fUnitPrice, units[1]);
    }

    void computeTaxEdges()
    {
        CRecordData rd(nullptr);
        MINILAB_TAX_INFO tax;
        tax.bTaxExclusive = false;
        // Starts at 7 so that an output set by the refused call can be told from one left alone;
        // zeros would hide a reset to 0.
        float out[6] = {7, 7, 7, 7, 7, 7};
        QVERIFY(!rd.ComputeTax(nullptr, tax, out[0], out[1], out[2], out[3], out[4], out[5]));
        for (float f : out)
            QCOMPARE(f, 7.0f);

        // With tax and both rates 0: nothing charged, but unit prices rounded.
        MINILAB_WORK_INFO work;
        Jobs jobs;
        MINILAB_JOB_INFO* j = jobs.Add(work, 0, false, 10, 0.333f, 3.33f);
        float o[6] = {};
        // 0.333 is rounded to 0.33 and multiplied by 10 again, which gives 3.30. The final price
        // stays at 3.33, so 0.03 becomes the adjustment.
        QVERIFY(rd.ComputeTax(&work, tax, o[0], o[1], o[2], o[3], o[4], o[5]));
        QCOMPARE(j->fUnitPrice, 0.33f);
        QCOMPARE(j->fPrice, 3.3f);
        QCOMPARE(o[4], 3.3f);
        QCOMPARE(o[5], 3.33f);
        // A fixed tolerance, because the difference of two close floats carries a larger relative
        // error than QCOMPARE accepts.
        QVERIFY(std::fabs(o[3] - 0.03f) < 1e-6f);

        // Net prices and no jobs: the surcharge alone.
        MINILAB_WORK_INFO empty;
        // The tax settings from above are used again, now for net prices. A rate of 5% on no jobs
        // is still 0, so the surcharge of 2.00 is the whole price.
        tax.bTaxExclusive = true;
        tax.fTax1Percent = 5.0f;
        tax.fSurcharge = 2.0f;
        float e[6] = {};
        QVERIFY(rd.ComputeTax(&empty, tax, e[0], e[1], e[2], e[3], e[4], e[5]));
        QCOMPARE(QList<float>(e, e + 6), (QList<float>{0, 0, 0, 0, 0, 2.0f}));
    }
};

// The tests need an application object for Qt's SQL driver plugins but no window system, so the
// variant without a GUI is enough.
QTEST_GUILESS_MAIN(TestPricingRecords)
#include "tst_pricing_records.moc"
