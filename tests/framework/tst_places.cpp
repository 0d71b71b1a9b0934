/*
 * Checks which folders and diagnostics paths the framework reports under a temporary root, and
 * what switches the diagnostics log on and off. Each test builds its TemporaryPlaces object first,
 * because the paths asked for afterwards are expected below that object's root. The switch test
 * passes through its states in order: the settings file written midway stays there for the last
 * check.
 */
#include "TesselPlaces.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestPlaces : public QObject
{
    Q_OBJECT

private slots:
    void placesFollowTheEnvironment();
    void diagnosticsAreOffByDefault();
};

void TestPlaces::placesFollowTheEnvironment()
{
    tessel::test::TemporaryPlaces places(true);
    const QString root = places.root();
    QCOMPARE(tessel::ProgramFolder(), root + QStringLiteral("/program"));
    QCOMPARE(tessel::UserDataFolder(), root + QStringLiteral("/data/Kelv/Tessel"));
    QCOMPARE(tessel::KioskFolder(), root + QStringLiteral("/data/Kelv/OXM"));
    QCOMPARE(tessel::SharedDocumentsFolder(), root + QStringLiteral("/shared"));
    QCOMPARE(tessel::DiagnosticsFolder(), root + QStringLiteral("/data/Kelv/Tessel/Diagnostics"));
    QCOMPARE(tessel::DiagnosticsFile(QStringLiteral("c:/OXM_Debug.txt")),
             root + QStringLiteral("/data/Kelv/Tessel/Diagnostics/OXM_Debug.txt"));
    // Only the name after the last separator counts, with backslashes and another drive too:
    // D:\dump\BR.png ends as BR.png.
    QCOMPARE(tessel::DiagnosticsFile(QStringLiteral("D:\\dump\\BR.png")),
             root + QStringLiteral("/data/Kelv/Tessel/Diagnostics/BR.png"));
    // Nothing follows the last separator here, so the result is empty and not the bare folder.
    QCOMPARE(tessel::DiagnosticsFile(QStringLiteral("c:/")), QString());
}

void TestPlaces::diagnosticsAreOffByDefault()
{
    tessel::test::TemporaryPlaces places;
    // A set variable would decide the answer before the settings file could.
    qunsetenv("TESSEL_DIAGNOSTICS");
    QVERIFY(!tessel::DiagnosticsEnabled());
    tessel::AppendDiagnosticLog(QStringLiteral("c:/OXM_Debug.txt"), QStringLiteral("line"));
    QVERIFY(!QFile::exists(tessel::DiagnosticsFolder() + QStringLiteral("/OXM_Debug.txt")));

    // Switched on by the station's settings file.
    QVERIFY(QDir().mkpath(tessel::UserDataFolder()));
    QFile f(tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv><Section Name=\"Diagnostics\">"
            "<Key data=\"1\">Enabled</Key></Section></Kelv>\n");
    f.close();
    QVERIFY(tessel::DiagnosticsEnabled());
    tessel::AppendDiagnosticLog(QStringLiteral("c:/OXM_Debug.txt"), QStringLiteral("line"));
    QFile log(tessel::DiagnosticsFolder() + QStringLiteral("/OXM_Debug.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().endsWith(" line\n"));

    // The file still says 1, so a false answer shows that the variable overrides it.
    qputenv("TESSEL_DIAGNOSTICS", "0");
    QVERIFY(!tessel::DiagnosticsEnabled());
    qunsetenv("TESSEL_DIAGNOSTICS");
}

QTEST_GUILESS_MAIN(TestPlaces)
#include "tst_places.moc"
