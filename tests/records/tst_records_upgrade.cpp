// The start-up check and upgrade of the per-user databases, on temporary
// program and data folders.

#include "KVTool5.h"
#include "RecordDatabase.h"
#include "RecordsClock.h"
#include "RecordsFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::records;

namespace {
// Runs the start-up upgrade of a user's databases and back-end settings against throwaway folders
// and checks which files it creates, merges, replaces, backs up or leaves alone. Before every test
// function and data row, init builds a program folder with the default files and names a data
// folder that does not exist yet. A test then puts the user's older, newer, empty or damaged files
// there, calls Upgrade, and compares the result by bytes or by SQL query. Several tests call
// Upgrade twice, the second call standing for the next start of the program. Where a file must
// stay as it is, its bytes are read after the test's last edit and before the upgrade.
const QByteArray kBackendDefault = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
                                   "    <Section Name=\"Version\">\n        <Key data=\"3\">No</Key>\n    </Section>\n"
                                   "    <Section Name=\"SystemInfo\">\n        <Key data=\"x\">TempDiskFolder</Key>\n    </Section>\n"
                                   "</Kelv>\n";
// Carries the same version 3 as kBackendDefault, plus a section the default lacks. Comparing the
// bytes therefore shows whether the user's file was kept or overwritten. The text data="3" must
// occur only once, because the "older version" row is made by replacing it.
const QByteArray kBackendUser3 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
                                 "    <Section Name=\"Version\">\n        <Key data=\"3\">No</Key>\n    </Section>\n"
                                 "    <Section Name=\"Mine\">\n        <Key data=\"keep\">Value</Key>\n    </Section>\n"
                                 "</Kelv>\n";
} // namespace

// The tests share no files: whatever one of them changes, in the program folder too, is gone when
// init runs for the next.
class TestRecordsUpgrade : public QObject
{
    Q_OBJECT

private:
    // Owns the folder on disk: destroying the QTemporaryDir removes it with everything in it.
    QScopedPointer<QTemporaryDir> m_dir;
    // Both are set by init, but only m_program is created there. A test that builds a database in
    // m_data with MakeFromSchema first makes the folder with mkpath.
    QString m_program, m_data;

    QString P(const QString& name) const { return m_program + '/' + name; }
    QString U(const QString& name) const { return m_data + '/' + name; }
    // Uses a new CRecordDatabase for each call, so a second call can know of the first only
    // through what lies on disk, as after a real restart.
    bool Upgrade() { return CRecordDatabase().UpgradeDatabases(m_program, m_data); }
    static QString Profile(const QString& file, const QString& section, const QString& key)
    {
        QString v;
        CKVTool5().ReadProfile(section, key, v, QStringLiteral("<none>"), file);
        return v;
    }
    // QDir lists nothing for a folder that does not exist, so an empty result means either no
    // DB_Backup folder or one without files. Sorting by name keeps comparisons with a fixed list
    // stable.
    QStringList Backups() const
    {
        return QDir(U("DB_Backup")).entryList(QDir::Files, QDir::Name);
    }

private slots:
    // Qt Test calls this before each test function and again for each data row. If a check fails
    // here, the test itself is not run.
    void init()
    {
        // The new folder is made before reset deletes the previous object, and with it the
        // previous test's files.
        m_dir.reset(new QTemporaryDir);
        m_program = m_dir->path() + "/program";
        m_data = m_dir->path() + "/data";
        QVERIFY(QDir().mkpath(m_program));
        for (const char* name : {"Printer_Default.sqlite", "Setting_Default.sqlite", "Record_Default.sqlite",
                                 "Parameter_Default.sqlite"})
            QVERIFY(QFile::copy(tessel::test::BuiltProgramFolder() + '/' + name, P(name)));
        // The back-end default is a fixed text rather than the built one, so the version 3 and the
        // "x" that the tests count on cannot shift.
        QVERIFY(fixture::WriteFile(P("N480BackendSet_Default.xml"), kBackendDefault));
    }

    void emptyDataFolder()
    {
        QVERIFY(Upgrade());
        // Each user file must equal its default byte for byte: Printer.sqlite is compared with
        // Printer_Default.sqlite, and so on.
        for (const char* name : {"Printer.sqlite", "Setting.sqlite", "Record.sqlite", "Parameter.sqlite"})
            QCOMPARE(fixture::ReadFile(U(name)), fixture::ReadFile(P(QString(name).replace(".sqlite", "_Default.sqlite"))));
        const QString xml = U("N480BackendSet.xml");
        // The default holds "x" here, so the data folder's path shows that the upgrade fills the
        // value in after copying.
        QCOMPARE(Profile(xml, "SystemInfo", "TempDiskFolder"), m_data);
        // The default has no LogData section at all; the upgrade has to add it.
        QCOMPARE(Profile(xml, "LogData", "ExportFolder"), m_data + "/log");
        // Nothing of the user's was replaced, so not even the backup folder may appear.
        QVERIFY(!QFileInfo::exists(U("DB_Backup")));
        // A second start changes nothing.
        const QByteArray before = fixture::ReadFile(U("Setting.sqlite"));
        QVERIFY(Upgrade());
        QCOMPARE(fixture::ReadFile(U("Setting.sqlite")), before);
    }

    // The replaced column says whether the default must take the place of the user's file. Only
    // the first row keeps it; the last two have no version that could be read.
    void backendSettings_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("equal version stays") << kBackendUser3 << false;
        // The copy is what gets changed, from version 3 to 2; the constant stays as it is for the
        // other rows.
        QTest::newRow("older version") << QByteArray(kBackendUser3).replace("data=\"3\"", "data=\"2\"") << true;
        QTest::newRow("root other than Kelv") << QByteArray("<?xml version=\"1.0\"?><Other/>") << true;
        QTest::newRow("does not parse") << QByteArray("<Kelv><Section") << true;
    }

    void backendSettings()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, replaced);
        QVERIFY(fixture::WriteFile(U("N480BackendSet.xml"), user));
        QVERIFY(Upgrade());
        const QString xml = U("N480BackendSet.xml");
        if (!replaced) {
            // Kept means untouched: the folder values written into a replaced file must not be
            // written into this one either.
            QCOMPARE(fixture::ReadFile(xml), user);
        } else {
            // None of the replaced texts holds version 3, so this value can only have come from
            // the default.
            QCOMPARE(Profile(xml, "Version", "No"), QString("3"));
            QCOMPARE(Profile(xml, "SystemInfo", "TempDiskFolder"), m_data);
            QCOMPARE(Profile(xml, "LogData", "ExportFolder"), m_data + "/log");
        }
    }

    // Without the back-end default the upgrade fails before it creates Printer.sqlite. The order
    // matters: the settings file is dealt with ahead of the databases.
    void missingBackendDefault()
    {
        QVERIFY(QFile::remove(P("N480BackendSet_Default.xml")));
        QVERIFY(!Upgrade());
        QVERIFY(!QFileInfo::exists(U("Printer.sqlite")));
    }

    // A file of zero length counts as missing: the default is copied over it, and no backup is
    // made because there is nothing to keep.
    void emptyPrinterDatabase()
    {
        QVERIFY(fixture::WriteFile(U("Printer.sqlite"), QByteArray()));
        QVERIFY(Upgrade());
        QCOMPARE(fixture::ReadFile(U("Printer.sqlite")), fixture::ReadFile(P("Printer_Default.sqlite")));
        QVERIFY(Backups().isEmpty());
    }

    // The printer database is neither merged nor replaced when the default's version is raised to
    // 5. The user's added row and every other byte stay, and the upgrade still reports success.
    void olderPrinterStays()
    {
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(fixture::MakeFromSchema(U("Printer.sqlite"), "Printer_Default.sql"));
        QVERIFY(fixture::Exec(P("Printer_Default.sqlite"), "UPDATE DBVersion SET Version = 5"));
        QVERIFY(fixture::Exec(U("Printer.sqlite"), "INSERT INTO Printer (PrinterIdNo, PrinterName) VALUES (1, 'Mine')"));
        const QByteArray before = fixture::ReadFile(U("Printer.sqlite"));
        QVERIFY(Upgrade());
        QCOMPARE(fixture::ReadFile(U("Printer.sqlite")), before);
    }

    void newerSettingIsBackedUpAndReplaced()
    {
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(fixture::MakeFromSchema(U("Setting.sqlite"), "Setting_Default.sql"));
        // Newer in TableID 1 and older in TableID 4: replaced, no merge.
        QVERIFY(fixture::Exec(U("Setting.sqlite"), "UPDATE DBVersion SET Version = 7 WHERE TableID IN (0, 1)"));
        QVERIFY(fixture::Exec(U("Setting.sqlite"), "UPDATE DBVersion SET Version = 0 WHERE TableID = 4"));
        // A row of the user's own, which a merge would have kept. The final comparison with the
        // default shows that it is gone from the live file and survives only in the backup.
        QVERIFY(fixture::Exec(U("Setting.sqlite"), "INSERT INTO Collage (CollageIdNo, Name) VALUES (1, 'mine')"));
        const QByteArray old = fixture::ReadFile(U("Setting.sqlite"));
        // Fixes the time so that the backup's name is known beforehand. The name stops at the
        // minute: 14:07:33 gives 7_2012_05_03_14_07_Setting.sqlite, where the leading 7 is the
        // replaced file's version.
        ScopedClock clock([] { return QDateTime(QDate(2012, 5, 3), QTime(14, 7, 33)); });
        QVERIFY(Upgrade());
        QCOMPARE(Backups(), QStringList{"7_2012_05_03_14_07_Setting.sqlite"});
        QCOMPARE(fixture::ReadFile(U("DB_Backup/7_2012_05_03_14_07_Setting.sqlite")), old);
        QCOMPARE(fixture::ReadFile(U("Setting.sqlite")), fixture::ReadFile(P("Setting_Default.sqlite")));
    }

    // A newer database may be replaced only once its backup exists. Here the backup's name is
    // already taken, so the upgrade must fail and leave both the user's database and the file in
    // the way unchanged.
    void backupThatCannotBeMadeKeepsTheFile()
    {
        // mkpath creates m_data as the parent on the way.
        QVERIFY(QDir().mkpath(U("DB_Backup")));
        QVERIFY(fixture::MakeFromSchema(U("Record.sqlite"), "Record_Default.sql"));
        // Only TableID 0 is raised, and the occupied name begins with 9, so the version in a
        // backup's name is the one of TableID 0.
        QVERIFY(fixture::Exec(U("Record.sqlite"), "UPDATE DBVersion SET Version = 9 WHERE TableID = 0"));
        ScopedClock clock([] { return QDateTime(QDate(2012, 5, 3), QTime(14, 7)); });
        // Must match the name the upgrade will choose, with version 9 and the minute 14:07 of the
        // clock above; otherwise the backup would succeed and the test would check nothing.
        QVERIFY(fixture::WriteFile(U("DB_Backup/9_2012_05_03_14_07_Record.sqlite"), "occupied"));
        const QByteArray old = fixture::ReadFile(U("Record.sqlite"));
        QVERIFY(!Upgrade());
        QCOMPARE(fixture::ReadFile(U("Record.sqlite")), old);
        QCOMPARE(fixture::ReadFile(U("DB_Backup/9_2012_05_03_14_07_Record.sqlite")), QByteArray("occupied"));
    }

    // When the default's versions cannot be read, there is nothing to compare with, so the user's
    // file must be neither replaced nor backed up, and the upgrade reports failure.
    void unreadableDefaultReplacesNothing()
    {
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(fixture::MakeFromSchema(U("Setting.sqlite"), "Setting_Default.sql"));
        QVERIFY(fixture::Exec(U("Setting.sqlite"), "UPDATE DBVersion SET Version = 2"));
        QVERIFY(fixture::Exec(P("Setting_Default.sqlite"), "DROP TABLE DBVersion"));
        const QByteArray old = fixture::ReadFile(U("Setting.sqlite"));
        QVERIFY(!Upgrade());
        QCOMPARE(fixture::ReadFile(U("Setting.sqlite")), old);
        QVERIFY(Backups().isEmpty());
        // The failure at the setting database does not keep the record database from being
        // created.
        QVERIFY(QFileInfo::exists(U("Record.sqlite")));
    }

    void olderSettingIsMergedOnce()
    {
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(fixture::MakeFromSchema(U("Setting.sqlite"), "Setting_Default.sql"));
        const QString def = P("Setting_Default.sqlite");
        // Without the templates the station ships, so only the rows below count.
        for (const QString& db : {def, U("Setting.sqlite")})
            for (const char* table : {"IdPhoto", "eFrame"})
                QVERIFY(fixture::Exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        // The default's three tables go to version 5. The user's file gets version 2 for TableID 3
        // below, and keeps the schema's versions for 4 and 5.
        QVERIFY(fixture::Exec(def, "UPDATE DBVersion SET Version = 5 WHERE TableID IN (3, 4, 5)"));
        // Only rows newer than the user's version are brought over. With the user at 2, this row
        // of version 2 stays out, while the next two, of versions 3 and 5, go in.
        QVERIFY(fixture::Exec(def, "INSERT INTO Collage (CollageIdNo, Name, Version) VALUES (1, 'old', 2)"));
        QVERIFY(fixture::Exec(def, "INSERT INTO Collage (CollageIdNo, Name, Version) VALUES (2, 'new A', 3)"));
        QVERIFY(fixture::Exec(def, "INSERT INTO Collage (CollageIdNo, Name, Version) VALUES (3, 'new B', 5)"));
        QVERIFY(fixture::Exec(def, "INSERT INTO IdPhoto (IdNo, Name, Version) VALUES (1, 'id', 5)"));
        QVERIFY(fixture::Exec(def, "INSERT INTO eFrame (eFrameIdNo, Name, Version) VALUES (1, 'frame', 4)"));
        const QString user = U("Setting.sqlite");
        QVERIFY(fixture::Exec(user, "UPDATE DBVersion SET Version = 2 WHERE TableID = 3"));
        // The high identifier shows how merged rows are numbered: they continue after the user's
        // largest, so the default's 2 and 3 become 41 and 42.
        QVERIFY(fixture::Exec(user, "INSERT INTO Collage (CollageIdNo, Name, Version) VALUES (40, 'mine', 1)"));
        QVERIFY(Upgrade());
        // The inner query sorts first, so that group_concat joins the rows in the order of their
        // identifiers.
        QCOMPARE(fixture::Value(user, "SELECT group_concat(CollageIdNo || ':' || Name, ';') FROM (SELECT * FROM Collage ORDER BY CollageIdNo)").toString(),
                 QString("40:mine;41:new A;42:new B"));
        // After the merge the user's versions equal the default's, which is what keeps the next
        // start from adding the same rows again.
        QCOMPARE(fixture::Value(user, "SELECT group_concat(Version) FROM (SELECT Version FROM DBVersion WHERE TableID IN (3, 4, 5) ORDER BY TableID)").toString(),
                 QString("5,5,5"));
        QCOMPARE(fixture::Value(user, "SELECT count(*) FROM IdPhoto").toInt(), 1);
        QCOMPARE(fixture::Value(user, "SELECT count(*) FROM eFrame").toInt(), 1);
        // The next start adds nothing.
        QVERIFY(Upgrade());
        // Still three: the user's own row and the two merged ones. As the rows get new
        // identifiers, a repeated merge would not collide but would add them twice.
        QCOMPARE(fixture::Value(user, "SELECT count(*) FROM Collage").toInt(), 3);
        QCOMPARE(fixture::Value(user, "SELECT count(*) FROM IdPhoto").toInt(), 1);
        QCOMPARE(fixture::Value(user, "SELECT count(*) FROM eFrame").toInt(), 1);
        // A merge changes the file in place and makes no backup.
        QVERIFY(Backups().isEmpty());
    }

    void mergeKeepsRefusedIdentifier()
    {
        // The user's table holds an identifier that the default brings again:
        // that row fails alone, the others arrive and the version rises.
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(fixture::MakeFromSchema(U("Setting.sqlite"), "Setting_Default.sql"));
        const QString def = P("Setting_Default.sqlite");
        QVERIFY(fixture::Exec(def, "UPDATE DBVersion SET Version = 3 WHERE TableID = 1"));
        // Takes the identifier 4 that the user's table holds as 'mine', so the insert is refused.
        // Unlike in Collage, rows here keep the default's identifier: 5 arrives as 5.
        QVERIFY(fixture::Exec(def, "INSERT INTO FunctionTable (FunctionID, FunctionName, Version) VALUES (4, 'new four', 3)"));
        QVERIFY(fixture::Exec(def, "INSERT INTO FunctionTable (FunctionID, FunctionName, Version) VALUES (5, 'five', 3)"));
        const QString user = U("Setting.sqlite");
        QVERIFY(fixture::Exec(user, "UPDATE DBVersion SET Version = 1 WHERE TableID = 1"));
        QVERIFY(fixture::Exec(user, "INSERT INTO FunctionTable (FunctionID, FunctionName, Version) VALUES (4, 'mine', 1)"));
        QVERIFY(Upgrade());
        QCOMPARE(fixture::Value(user, "SELECT group_concat(FunctionID || ':' || FunctionName, ';') FROM (SELECT * FROM FunctionTable ORDER BY FunctionID)").toString(),
                 QString("4:mine;5:five"));
        // The version rises from 1 to 3 although one row was refused.
        QCOMPARE(fixture::Value(user, "SELECT Version FROM DBVersion WHERE TableID = 1").toInt(), 3);
    }

    // Takes one record database through three starts: the missing column is added, then it is
    // there already, then only TableID 0 is older. Each step builds on the file the one before
    // left.
    void recordServiceColumn()
    {
        QVERIFY(QDir().mkpath(m_data));
        const QString rec = U("Record.sqlite");
        // A service table of the older layout without ItemSN.
        QVERIFY(fixture::MakeFromSchema(rec, "Record_Default.sql"));
        QVERIFY(fixture::Exec(rec, "DROP TABLE ServiceTable"));
        QVERIFY(fixture::Exec(rec, "CREATE TABLE ServiceTable (ServiceId INTEGER PRIMARY KEY, OrderId INTEGER, ApplicationId INTEGER, PaperId INTEGER, Quantity INTEGER, Price REAL, RealQuantity INTEGER, UnitPrice REAL, ItemID)"));
        QVERIFY(fixture::Exec(rec, "UPDATE DBVersion SET Version = 1 WHERE TableID = 2"));
        QVERIFY(Upgrade());
        QVERIFY(fixture::Columns(rec, "ServiceTable").contains("ItemSN"));
        QCOMPARE(fixture::Value(rec, "SELECT Version FROM DBVersion WHERE TableID = 2").toInt(), 2);
        // The column there already: the version stays and the next start tries again.
        QVERIFY(fixture::Exec(rec, "UPDATE DBVersion SET Version = 1 WHERE TableID = 2"));
        // A column that cannot be added again is no failure of the whole upgrade: it still returns
        // true.
        QVERIFY(Upgrade());
        QCOMPARE(fixture::Value(rec, "SELECT Version FROM DBVersion WHERE TableID = 2").toInt(), 1);
        // Older only in TableID 0: nothing happens.
        QVERIFY(fixture::Exec(rec, "UPDATE DBVersion SET Version = 2 WHERE TableID = 2"));
        QVERIFY(fixture::Exec(P("Record_Default.sqlite"), "UPDATE DBVersion SET Version = 4 WHERE TableID = 0"));
        // Read after the version was set back to 2, so the comparison covers only what the upgrade
        // does.
        const QByteArray before = fixture::ReadFile(rec);
        QVERIFY(Upgrade());
        QCOMPARE(fixture::ReadFile(rec), before);
    }

    // existingId is the identifier of a printer already in the new database, 0 for none. With 2,
    // the older file's second printer collides and that file must stay.
    void olderPrinters_data()
    {
        QTest::addColumn<int>("existingId");
        QTest::addColumn<bool>("removed");
        QTest::newRow("both new") << 0 << true;
        QTest::newRow("one already there") << 2 << false;
    }

    void olderPrinters()
    {
        QFETCH(int, existingId);
        QFETCH(bool, removed);
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(fixture::MakeFromSchema(U("Printer.sqlite"), "Printer_Default.sql"));
        if (existingId)
            QVERIFY(fixture::Exec(U("Printer.sqlite"), QString("INSERT INTO Printer (PrinterIdNo, PrinterName) VALUES (%1, 'there')").arg(existingId)));
        const QString old = U("SettingDb.sqlite");
        QVERIFY(fixture::MakeFromFixture(old, "SettingDb_v3.sql"));
        // The doubled quote is SQL's way to write one, so the stored name is Lab's printer; a
        // transfer that pasted the name into its SQL unescaped would fail on it.
        QVERIFY(fixture::Exec(old, "INSERT INTO Printer (PrinterIdNo, PrinterName, SerialNum_40, VidPid, Gamma, PrinterMode) VALUES (1, 'Lab''s printer', 'A1', '457637897', '2.2', 2)"));
        QVERIFY(fixture::Exec(old, "INSERT INTO Printer (PrinterIdNo, PrinterName, SerialNum_40, PrinterMode) VALUES (2, 'Second', 'B2', 1)"));
        // A printer the new database refuses keeps the older file for the next start.
        QCOMPARE(Upgrade(), removed);
        // The older file goes only when all its printers have been taken over.
        QCOMPARE(QFileInfo::exists(old), !removed);
        // Printer 1 must arrive in both rows, so a refused printer 2 does not hold it back. The
        // older PrinterMode lands in PrintMode, and Gamma, given as the text '2.2', is read back
        // as a number. If no row is found, value(0) gives an empty list and the comparison fails.
        const QVariantList p = fixture::Rows(U("Printer.sqlite"), "SELECT PrinterName, SerialNum_40, PrintMode, Gamma FROM Printer WHERE PrinterIdNo = 1").value(0);
        QCOMPARE(p, (QVariantList{"Lab's printer", "A1", 2, 2.2}));
    }

    void olderRecordsTakenOverOnce()
    {
        QVERIFY(QDir().mkpath(m_data));
        const QString old = U("RecordDb.sqlite");
        QVERIFY(fixture::MakeFromFixture(old, "RecordDb_Default.sql"));
        QVERIFY(fixture::Exec(old, "INSERT INTO OrderTable (OrderId, Price, Tax1Name, Second) VALUES (3, 9.99, 'VAT', 4)"));
        QVERIFY(fixture::Exec(old, "INSERT INTO Diagnosis_Table (DiagnosisId, DiagnosisTypeId) VALUES (57, 2)"));
        QVERIFY(fixture::Exec(old, "INSERT INTO System_Diagnosis_Table (SystemDiagnosisId, DiagnosisId, SystemCodeId) VALUES (1, 57, 1010)"));
        QVERIFY(Upgrade());
        const QString rec = U("Record.sqlite");
        QCOMPARE(fixture::Value(rec, "SELECT Price FROM OrderTable WHERE OrderId = 3").toDouble(), 9.99);
        // The link to diagnosis 57 comes over with its number unchanged.
        QCOMPARE(fixture::Value(rec, "SELECT DiagnosisId FROM System_Diagnosis_Table").toInt(), 57);
        // Unlike the older printer file, this one stays on disk, so its presence alone must not
        // cause another takeover.
        QVERIFY(QFileInfo::exists(old));
        // The business day purges the rows; the next start does not bring them back.
        QVERIFY(fixture::Exec(rec, "DELETE FROM OrderTable"));
        QVERIFY(Upgrade());
        QCOMPARE(fixture::Value(rec, "SELECT count(*) FROM OrderTable").toInt(), 0);
    }

    // Shows how far a failure reaches: without the printer default, Parameter.sqlite is still
    // created, but Setting.sqlite and Record.sqlite are not.
    void missingPrinterDefault()
    {
        QVERIFY(QFile::remove(P("Printer_Default.sqlite")));
        QVERIFY(!Upgrade());
        QVERIFY(QFileInfo::exists(U("Parameter.sqlite")));
        QVERIFY(!QFileInfo::exists(U("Setting.sqlite")));
        QVERIFY(!QFileInfo::exists(U("Record.sqlite")));
    }

    void copyMissingUserDatabases()
    {
        QVERIFY(QDir().mkpath(m_data));
        // Four bytes that are no database at all. That they stay shows that
        // CopyMissingUserDatabases goes by the file being there and leaves its content alone.
        QVERIFY(fixture::WriteFile(U("Record.sqlite"), "mine"));
        CRecordDatabase().CopyMissingUserDatabases(m_program, m_data);
        QCOMPARE(fixture::ReadFile(U("Record.sqlite")), QByteArray("mine"));
        QCOMPARE(fixture::ReadFile(U("Printer.sqlite")), fixture::ReadFile(P("Printer_Default.sqlite")));
        QVERIFY(QFileInfo::exists(U("Parameter.sqlite")) && QFileInfo::exists(U("Setting.sqlite")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after the class, because a class with Q_OBJECT defined in a .cpp file gets its meta-object code
// from there.
QTEST_GUILESS_MAIN(TestRecordsUpgrade)
#include "tst_records_upgrade.moc"
