// What ships in the program folder is enough to set up a fresh data folder.
#include "RecordDatabase.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QtTest>

class TestShippedDefaults : public QObject
{
    Q_OBJECT

private slots:
    void freshDataFolderIsSetUpFromTheShippedDefaults();
};

void TestShippedDefaults::freshDataFolderIsSetUpFromTheShippedDefaults()
{
    tessel::test::TemporaryPlaces places;
    const QString data = places.root() + QStringLiteral("/data/Kelv/Tessel");
    tessel::records::CRecordDatabase db;
    QVERIFY(db.UpgradeDatabases(tessel::test::BuiltProgramFolder(), data));
    for (const char* name : {"N480BackendSet.xml", "Parameter.sqlite", "Printer.sqlite", "Setting.sqlite",
                             "Record.sqlite"})
        QVERIFY2(QFileInfo(data + QLatin1Char('/') + QLatin1String(name)).size() > 0, name);
    // A second start finds everything current and keeps it.
    QVERIFY(db.UpgradeDatabases(tessel::test::BuiltProgramFolder(), data));
}

QTEST_GUILESS_MAIN(TestShippedDefaults)
#include "tst_shipped_defaults.moc"
