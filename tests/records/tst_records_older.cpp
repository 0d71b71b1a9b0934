// The upgrade of a data folder of the older layout; fixtures built from the
// older-layout scripts at layout versions 1 to 3 and from unreadable files.

#include "KVTool5.h"
#include "RecordDatabase.h"
#include "RecordsClock.h"
#include "RecordsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::records;

// Each test lays files in a data folder, runs the upgrade against a folder of defaults, and then
// checks the returned bool, the resulting rows or bytes, and in several cases the backups. The two
// folders are built afresh under a temporary directory before every test function and data row, so
// no state passes between tests. The clock is pinned as well, because backup file names carry the
// time to the minute. Where a file must stay untouched or be copied whole, the tests compare bytes
// rather than rows, so a stray write shows up too.
class TestRecordsOlder : public QObject
{
    Q_OBJECT

private:
    // Owns the directory on disk: deleting the object removes both folders, so resetting it in
    // init also clears the files of the previous test.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<ScopedClock> m_clock;
    // Held without a trailing slash. D() and U() add it, and emptyDataFolder expects the plain
    // m_data string as a value in the settings file.
    QString m_defaults, m_data;

    QString D(const QString& n) const { return m_defaults + '/' + n; }
    QString U(const QString& n) const { return m_data + '/' + n; }
    // Builds a new CRecordDatabase for each call, so a test that upgrades twice shows what the
    // files alone carry from one run to the next.
    bool Upgrade()
    {
        return CRecordDatabase().UpgradeOldDatabases(D("N480BackendSet_Default.xml"), D("SettingDb_Default.sqlite"),
                                                     D("RecordDb_Default.sqlite"), m_data);
    }
    QStringList Backups() const { return QDir(U("DB_Backup")).entryList(QDir::Files, QDir::Name); }
    // Puts the version rows into one string, such as "1=4,3=2,4=2,7=2" for VerIdNo 1, 3, 4 and 7.
    // The inner ORDER BY matters because group_concat has no order of its own to rely on.
    QString Versions(const QString& db) const
    {
        return fixture::Value(db, "SELECT group_concat(VerIdNo || '=' || Version) FROM (SELECT * FROM DBVersion ORDER BY VerIdNo)").toString();
    }

private slots:
    // Qt Test calls this before every test function and every data row. If a QVERIFY fails here,
    // that test's body is skipped.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        m_defaults = m_dir->path() + "/defaults";
        m_data = m_dir->path() + "/data";
        QVERIFY(QDir().mkpath(m_defaults));
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(fixture::MakeFromFixture(D("SettingDb_Default.sqlite"), "SettingDb_Default.sql"));
        QVERIFY(fixture::MakeFromFixture(D("RecordDb_Default.sqlite"), "RecordDb_Default.sql"));
        // TempDiskFolder starts as "x" and there is no LogData section, so emptyDataFolder sees
        // one value overwritten and one section added.
        QVERIFY(fixture::WriteFile(D("N480BackendSet_Default.xml"),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n    <Section Name=\"SystemInfo\">\n"
                                   "        <Key data=\"x\">TempDiskFolder</Key>\n    </Section>\n</Kelv>\n"));
        m_clock.reset(new ScopedClock([] { return QDateTime(QDate(2012, 5, 3), QTime(14, 7)); }));
    }
    // Drops the clock before the next init. Otherwise reset() there would construct the new
    // ScopedClock while the old one was still alive.
    void cleanup() { m_clock.reset(); }

    void emptyDataFolder()
    {
        // Removes the folder itself, not just its contents, so the upgrade has to create it.
        QVERIFY(QDir(m_data).removeRecursively());
        QVERIFY(Upgrade());
        QString v;
        CKVTool5().ReadProfile("SystemInfo", "TempDiskFolder", v, "", U("N480BackendSet.xml"));
        QCOMPARE(v, m_data);
        CKVTool5().ReadProfile("LogData", "ExportFolder", v, "", U("N480BackendSet.xml"));
        QCOMPARE(v, m_data + "/log");
        QCOMPARE(fixture::ReadFile(U("SettingDb.sqlite")), fixture::ReadFile(D("SettingDb_Default.sqlite")));
        QCOMPARE(fixture::ReadFile(U("RecordDb.sqlite")), fixture::ReadFile(D("RecordDb_Default.sqlite")));
        // Nothing was there to replace, so not even an empty backup folder may appear.
        QVERIFY(!QFileInfo::exists(U("DB_Backup")));
    }

    void unreadableDefaults()
    {
        QVERIFY(fixture::Exec(D("SettingDb_Default.sqlite"), "DELETE FROM DBVersion WHERE VerIdNo = 1"));
        QVERIFY(!Upgrade());
        // The folder stays empty although the backend settings file has nothing to do with either
        // database: both defaults must be found readable before the first write. The second half
        // repeats this with the settings default restored and the record default broken.
        QVERIFY(QDir(m_data).isEmpty());
        QVERIFY(fixture::MakeFromFixture(D("SettingDb_Default.sqlite"), "SettingDb_Default.sql"));
        QVERIFY(fixture::Exec(D("RecordDb_Default.sqlite"), "DROP TABLE DB_Version_Table"));
        QVERIFY(!Upgrade());
        QVERIFY(QDir(m_data).isEmpty());
    }

    void backendSettingsFile()
    {
        const QByteArray valid = "<?xml version=\"1.0\"?><Kelv><Section Name=\"Mine\"><Key data=\"1\">K</Key></Section></Kelv>";
        QVERIFY(fixture::WriteFile(U("N480BackendSet.xml"), valid));
        QVERIFY(Upgrade());
        // A well-formed file with the Kelv root is kept byte for byte, even though it lacks the
        // LogData section. The file with the root Other is replaced below.
        QCOMPARE(fixture::ReadFile(U("N480BackendSet.xml")), valid);
        QVERIFY(fixture::WriteFile(U("N480BackendSet.xml"), "<?xml version=\"1.0\"?><Other/>"));
        QVERIFY(Upgrade());
        QString v;
        QVERIFY(CKVTool5().ReadProfile("LogData", "ExportFolder", v, "", U("N480BackendSet.xml")));
        QCOMPARE(v, m_data + "/log");
    }

    void settingsNotADatabaseIsReplaced()
    {
        QVERIFY(fixture::WriteFile(U("SettingDb.sqlite"), QByteArray("not a database, only text\n").repeated(50)));
        const QByteArray old = fixture::ReadFile(U("SettingDb.sqlite"));
        QVERIFY(Upgrade());
        // The name is a version prefix, the pinned time and the file name. An unreadable file has
        // no version to give and gets 999; rebuildRoute and recordReplaced show the prefixes 2 and
        // 1 for readable ones.
        QCOMPARE(Backups(), QStringList{"999_2012_05_03_14_07_SettingDb.sqlite"});
        QCOMPARE(fixture::ReadFile(U("DB_Backup/999_2012_05_03_14_07_SettingDb.sqlite")), old);
        QCOMPARE(fixture::ReadFile(U("SettingDb.sqlite")), fixture::ReadFile(D("SettingDb_Default.sqlite")));
    }

    void serialColumnRoute()
    {
        QVERIFY(fixture::MakeFromFixture(U("SettingDb.sqlite"), "SettingDb_v1.sql"));
        // Fills SerialNum alone; the value must turn up in SerialNum_40, the column this route
        // adds.
        QVERIFY(fixture::Exec(U("SettingDb.sqlite"), "INSERT INTO Printer (PrinterIdNo, PrinterName, SerialNum) VALUES (1, 'P', 'SN-1')"));
        QVERIFY(Upgrade());
        QCOMPARE(fixture::Value(U("SettingDb.sqlite"), "SELECT SerialNum_40 FROM Printer").toString(), QString("SN-1"));
        // Only the layout's own row takes the new version; no family merge ran.
        QCOMPARE(Versions(U("SettingDb.sqlite")), QString("1=4,3=1,4=1,7=1"));
        QCOMPARE(fixture::Value(U("SettingDb.sqlite"), "SELECT count(*) FROM IdPhoto").toInt(), 0);
        QVERIFY(QFileInfo::exists(U("RecordDb.sqlite")));
    }

    // The version 2 fixture already has SerialNum_40, so marking it as version 1 sends it down the
    // route that adds that column. The upgrade then returns false and stops before the record
    // database, which would otherwise have been created.
    void serialColumnThereAlready()
    {
        QVERIFY(fixture::MakeFromFixture(U("SettingDb.sqlite"), "SettingDb_v2.sql"));
        QVERIFY(fixture::Exec(U("SettingDb.sqlite"), "UPDATE DBVersion SET Version = 1 WHERE VerIdNo = 1"));
        QVERIFY(!Upgrade());
        QVERIFY(!QFileInfo::exists(U("RecordDb.sqlite")));
    }

    void rebuildRoute()
    {
        const QString db = U("SettingDb.sqlite");
        QVERIFY(fixture::MakeFromFixture(db, "SettingDb_v2.sql"));
        // The doubled quote is SQL escaping for "Own's size"; this row and "Lab's" below check
        // that a quote inside a value survives the copy into the rebuilt database.
        QVERIFY(fixture::Exec(db, "INSERT INTO IdPhoto (IdNo, PaperId, Region, Name, UserDefine, Enable, Used) VALUES (5, 1, 'Home', 'Own''s size', 1, 1, 0)"));
        QVERIFY(fixture::Exec(db, "INSERT INTO IdPhoto (IdNo, PaperId, Region, Name, UserDefine) VALUES (6, 1, 'US', 'std', 0)"));
        QVERIFY(fixture::Exec(db, "INSERT INTO Printer (PrinterIdNo, PrinterName, SerialNum, SerialNum_40, VidPid) VALUES (1, 'Lab''s', 'S', 'S', '457637897')"));
        QVERIFY(Upgrade());
        QCOMPARE(Backups(), QStringList{"2_2012_05_03_14_07_SettingDb.sqlite"});
        // The rebuild must leave no working file beside the finished database.
        QVERIFY(!QFileInfo::exists(U("SettingTmp.sqlite")));
        QCOMPARE(Versions(db), QString("1=4,3=2,4=2,7=2"));
        // The user's row 5 comes back as number 3, with its Name now in ApplicationName and "User"
        // as its Area. Row 6 has UserDefine 0 and so does not match this query.
        QCOMPARE(fixture::Rows(db, "SELECT IdNo, Region, Area, RegionName, ApplicationName FROM IdPhoto WHERE UserDefine != 0"),
                 (QList<QVariantList>{{3, "Home", "User", "Home", "Own's size"}}));
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM IdPhoto").toInt(), 3);
        QCOMPARE(fixture::Rows(db, "SELECT PrinterName, PrinterMode FROM Printer"), (QList<QVariantList>{{"Lab's", 2}}));
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM eFrame").toInt(), 1);
    }

    void familyMerges()
    {
        const QString db = U("SettingDb.sqlite");
        QVERIFY(fixture::MakeFromFixture(db, "SettingDb_v3.sql"));
        QVERIFY(fixture::Exec(db, "INSERT INTO IdPhoto (IdNo, Name, Version) VALUES (10, 'mine', 1)"));
        // Row 7 is the eFrame family. At 2 it equals the default's version, while rows 3 and 4
        // stay behind and get merged.
        QVERIFY(fixture::Exec(db, "UPDATE DBVersion SET Version = 2 WHERE VerIdNo = 7"));
        QVERIFY(Upgrade());
        // IdPhoto and IndexPhoto were behind; eFrame was not.
        QCOMPARE(fixture::Value(db, "SELECT group_concat(IdNo || ':' || Name) FROM (SELECT * FROM IdPhoto ORDER BY IdNo)").toString(),
                 QString("10:mine,11:35x45mm"));
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM eFrame").toInt(), 0);
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM IndexPhoto").toInt(), 1);
        // Row 1 keeps 3 although the defaults are at 4: a merge raises the family rows and leaves
        // the layout row alone.
        QCOMPARE(Versions(db), QString("1=3,3=2,4=2,7=2"));
        // A second run adds nothing.
        const QByteArray after = fixture::ReadFile(db);
        QVERIFY(Upgrade());
        QCOMPARE(fixture::ReadFile(db), after);
    }

    // With the families already at 2, none of these layout values may cause a write. The negative
    // one checks that a number below 1 is not taken for an old layout to convert.
    void settingsLeftAlone_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("3, families equal") << 3;
        QTest::newRow("4") << 4;
        QTest::newRow("negative") << -1;
    }

    void settingsLeftAlone()
    {
        QFETCH(int, layout);
        const QString db = U("SettingDb.sqlite");
        QVERIFY(fixture::MakeFromFixture(db, "SettingDb_v3.sql"));
        QVERIFY(fixture::Exec(db, QString("UPDATE DBVersion SET Version = %1 WHERE VerIdNo = 1").arg(layout)));
        QVERIFY(fixture::Exec(db, "UPDATE DBVersion SET Version = 2 WHERE VerIdNo != 1"));
        // Taken after the fixture's own updates, so any difference later comes from the upgrade.
        const QByteArray before = fixture::ReadFile(db);
        QVERIFY(Upgrade());
        QCOMPARE(fixture::ReadFile(db), before);
    }

    void secondsColumns()
    {
        const QString db = U("RecordDb.sqlite");
        QVERIFY(fixture::MakeFromFixture(db, "RecordDb_v1.sql"));
        QVERIFY(Upgrade());
        QVERIFY(fixture::Columns(db, "OrderTable").contains("Second"));
        QVERIFY(fixture::Columns(db, "Diagnosis_Table").contains("Second"));
        QCOMPARE(fixture::Value(db, "SELECT Version FROM DB_Version_Table").toInt(), 2);
    }

    void secondsColumnsHalfThere()
    {
        // OrderTable has Second already: nothing changes, the result is true.
        const QString db = U("RecordDb.sqlite");
        QVERIFY(fixture::MakeFromFixture(db, "RecordDb_v1.sql"));
        QVERIFY(fixture::Exec(db, "ALTER TABLE OrderTable ADD Second Integer"));
        const QByteArray before = fixture::ReadFile(db);
        // True here, unlike serialColumnThereAlready, where a column that already exists makes the
        // upgrade return false.
        QVERIFY(Upgrade());
        QCOMPARE(fixture::ReadFile(db), before);
        // Diagnosis_Table has it: the order column is not added alone either.
        QVERIFY(fixture::MakeFromFixture(db, "RecordDb_v1.sql"));
        QVERIFY(fixture::Exec(db, "ALTER TABLE Diagnosis_Table ADD Second Integer"));
        QVERIFY(Upgrade());
        QVERIFY(!fixture::Columns(db, "OrderTable").contains("Second"));
        // The version stays at 1 because the two columns and the new number go in together or not
        // at all.
        QCOMPARE(fixture::Value(db, "SELECT Version FROM DB_Version_Table").toInt(), 1);
    }

    // The backup prefix tells the two cases apart: 1 is the version read from the old database,
    // 999 marks one that could not be read.
    void recordReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("backup");
        QTest::newRow("empty default version table") << "emptydefault" << "1_2012_05_03_14_07_RecordDb.sqlite";
        QTest::newRow("unreadable folder database") << "text" << "999_2012_05_03_14_07_RecordDb.sqlite";
    }

    void recordReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(QString, backup);
        const QString db = U("RecordDb.sqlite");
        if (kind == "emptydefault") {
            // Empties the table but keeps it. unreadableDefaults drops it and gets false; here the
            // upgrade succeeds and replaces the version 1 database instead of adding columns to
            // it.
            QVERIFY(fixture::Exec(D("RecordDb_Default.sqlite"), "DELETE FROM DB_Version_Table"));
            QVERIFY(fixture::MakeFromFixture(db, "RecordDb_v1.sql"));
        } else {
            QVERIFY(fixture::WriteFile(db, QByteArray("not a database\n").repeated(80)));
        }
        const QByteArray old = fixture::ReadFile(db);
        QVERIFY(Upgrade());
        QCOMPARE(Backups(), QStringList{backup});
        QCOMPARE(fixture::ReadFile(U("DB_Backup/" + backup)), old);
        QCOMPARE(fixture::ReadFile(db), fixture::ReadFile(D("RecordDb_Default.sqlite")));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordsOlder)
#include "tst_records_older.moc"
