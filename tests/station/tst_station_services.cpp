// Services asked after by name, and programs of the program folder started
// detached or watched until they end.

#include "ProgramLaunch.h"
#include "ServiceControl.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace tessel;

namespace {

// Writes an executable shell script into the folder; returns its path.
QString WriteScript(const QString& strFolder, const QString& strName, const QByteArray& body,
                    bool bExecutable = true)
{
    // mkpath creates missing parent folders too and succeeds if the folder exists, so several
    // scripts can go into one folder.
    QDir().mkpath(strFolder);
    const QString strPath = strFolder + QLatin1Char('/') + strName;
    QFile file(strPath);
    // A script that cannot be written gives an empty path. The callers do not check for it; their
    // later checks fail instead.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n" + body);
    // Closed before it is made executable and run: this flushes the text, and Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    // setPermissions replaces the whole set, so a script written with bExecutable false ends up
    // without any execute bit.
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (bExecutable)
        perms |= QFile::ExeOwner;
    file.setPermissions(perms);
    return strPath;
}

// Gives an empty string for a file that cannot be opened, the same as for an empty file.
QString ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The tests write small shell scripts into temporary folders and run those in place of real
// programs. Fakes and recorders stand in where a real service, start or pause is not wanted.
class TestStationServices : public QObject
{
    Q_OBJECT

private slots:
    void unitNames_data();
    void unitNames();
    void fakeServiceStartsAfterPolls();
    void probeService();
    void startAllowed_data();
    void startAllowed();
    void launchDetachedPassesArgumentsAsTheyAre();
    void runnerReportsTheEnd();
    void recordersReplaceStartsAndPauses();
};

void TestStationServices::unitNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::newRow("print service") << "Kelv Print Service" << "kelv-print-service.service";
    // A run of unusable characters becomes one hyphen, and none is left at either end: "Kelv",
    // "Print" and "x" remain, joined and in lower case.
    QTest::newRow("runs of odd characters") << "  Kelv//Print  $(x) " << "kelv-print-x.service";
    QTest::newRow("kept characters") << "a_b.c-d" << "a_b.c-d.service";
    // Dots are kept but slashes are not, so the result is one file name and not a path. A name of
    // dots alone gives no unit at all.
    QTest::newRow("path climbing") << "../../etc" << "..-..-etc.service";
    QTest::newRow("dots alone") << ".." << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("nothing usable") << "$$ //" << "";
}

void TestStationServices::unitNames()
{
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QCOMPARE(ServiceUnitName(name), unit);
}

void TestStationServices::fakeServiceStartsAfterPolls()
{
    ScopedFakeServices fake;
    // After the start, the fake reports running on the third poll.
    fake.script().iRunningAfterPolls = 3;
    std::unique_ptr<IServiceController> pService = CreateServiceController(QStringLiteral("Kelv Print Service"));
    QCOMPARE(fake.script().iCreated, 1);
    QCOMPARE(fake.script().strLastName, QStringLiteral("Kelv Print Service"));
    QVERIFY(pService->isInstalled());
    // This poll comes before the start, so it does not use up one of the three; it is still
    // counted, which makes four polls in total below.
    QVERIFY(!pService->isRunning()); // no start asked yet
    QVERIFY(pService->start());
    QVERIFY(!pService->isRunning());
    QVERIFY(!pService->isRunning());
    QVERIFY(pService->isRunning());
    QCOMPARE(fake.script().iPolls, 4);
    QCOMPARE(fake.script().iStarts, 1);

    // Assigning a new script resets the counters as well as the settings of the first half.
    fake.script() = FakeServiceScript();
    fake.script().bInstalled = false;
    pService = CreateServiceController(QStringLiteral("Kelv Print Service"));
    QVERIFY(!pService->isInstalled());
    // A service that is not installed refuses the start and never counts as running.
    QVERIFY(!pService->start());
    QVERIFY(!pService->isRunning());
}

void TestStationServices::probeService()
{
    test::TemporaryPlaces places(true);
    const QString strProgram = WriteScript(places.programFolder() + QStringLiteral("/KvService"),
                                           QStringLiteral("kelv-print-service"), "exit 0\n");
    QTcpServer server;
    // Port 0 lets the system pick a free one, so the number can be read only after listen.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 uiPort = server.serverPort();

    // The port answers here as well, but the program file is missing: installed depends on the
    // file, and without it a start is refused.
    ProbeServiceController missing(places.programFolder() + QStringLiteral("/KvService/none"), uiPort);
    QVERIFY(!missing.isInstalled());
    QVERIFY(!missing.start());

    ProbeServiceController service(strProgram, uiPort);
    QVERIFY(service.isInstalled());
    // Nothing has started the script. The open port alone makes the service count as running, and
    // closing the server ends that.
    QVERIFY(service.isRunning());
    server.close();
    QVERIFY(!service.isRunning());

    // Without systemd the station's own factory falls back to the probe of the
    // program folder's service program; a relative configured program is
    // never taken as installed.
    ProbeServiceController relative(QStringLiteral("KvService/kelv-print-service"), uiPort);
    // The relative path names the same script that was accepted above by its absolute path.
    QVERIFY(!relative.isInstalled());
}

void TestStationServices::startAllowed_data()
{
    QTest::addColumn<QString>("path"); // relative to the program folder unless absolute
    QTest::addColumn<bool>("allowed");
    QTest::newRow("executable inside") << "KvService/setup" << true;
    QTest::newRow("not executable") << "KvService/plain" << false;
    QTest::newRow("folder") << "KvService" << false;
    QTest::newRow("missing") << "KvService/none" << false;
    // The text of this path begins with the program folder, and so does that of the link below.
    // Both lead outside, so the check has to resolve the path and cannot just compare its
    // beginning.
    QTest::newRow("climbs out") << "KvService/../../outside/tool" << false;
    QTest::newRow("link to outside") << "KvService/link" << false;
    QTest::newRow("relative") << "@KvService/setup" << false;
    QTest::newRow("outside") << "@@" << false;
    QTest::newRow("empty") << "@" << false;
}

void TestStationServices::startAllowed()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    test::TemporaryPlaces places(true);
    const QString strFolder = places.programFolder();
    // The same files are created for every row, so the path is the one thing that differs between
    // them.
    WriteScript(strFolder + QStringLiteral("/KvService"), QStringLiteral("setup"), "exit 0\n");
    WriteScript(strFolder + QStringLiteral("/KvService"), QStringLiteral("plain"), "exit 0\n", false);
    const QString strOutside = WriteScript(places.root() + QStringLiteral("/outside"), QStringLiteral("tool"), "exit 0\n");
    QVERIFY(QFile::link(strOutside, strFolder + QStringLiteral("/KvService/link")));
    // '@' marks the rows that give the path as it stands: '@' + relative,
    // "@@" an executable outside the folder, "@" alone the empty path.
    QString strPath;
    // "@@" has to be tested first: it starts with '@' too and would otherwise be cut to the
    // relative path "@".
    if (path == QLatin1String("@@"))
        strPath = strOutside;
    else if (path.startsWith(QLatin1Char('@')))
        strPath = path.mid(1);
    else
        strPath = strFolder + QLatin1Char('/') + path;
    QCOMPARE(ProgramStartAllowed(strPath), allowed);
}

void TestStationServices::launchDetachedPassesArgumentsAsTheyAre()
{
    test::TemporaryPlaces places(true);
    const QString strOut = places.root() + QStringLiteral("/args.txt");
    // The script puts each argument in brackets, adds its working folder and renames the finished
    // file at the end. The test waits for the final name, so it cannot read a half-written file.
    const QString strProgram = WriteScript(places.programFolder() + QStringLiteral("/KvService"), QStringLiteral("setup"),
                                           "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$1.part\"\n"
                                           "pwd >> \"$1.part\"\nmv \"$1.part\" \"$1\"\n");
    // The third argument is full of characters a shell would act on. It must arrive as one
    // argument and unchanged, which shows that no shell comes between.
    const QStringList args{strOut, QStringLiteral("/V"), QStringLiteral("two words; $(rm -rf x) \"q\"")};
    QVERIFY(LaunchDetached(strProgram, args));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(strOut), 10000);
    // The program is expected to run in its own folder, given without symbolic links. The
    // arguments are followed directly by that folder, as in "[out][/V][...]folder".
    const QString strFolder = QFileInfo(strProgram).canonicalPath();
    QCOMPARE(ReadAll(strOut), QStringLiteral("[%1][/V][two words; $(rm -rf x) \"q\"]%2\n").arg(strOut, strFolder));
    QVERIFY(!LaunchDetached(places.root() + QStringLiteral("/outside"), {}));
}

void TestStationServices::runnerReportsTheEnd()
{
    test::TemporaryPlaces places(true);
    // The exit code is worked out from the arguments: with -version 2 -user 1 it is 2 + 1 = 3,
    // with anything else 99.
    const QString strProgram = WriteScript(places.programFolder(), QStringLiteral("BenchSetup"),
                                           "[ \"$1\" = -version ] && [ \"$3\" = -user ] && exit $(( $2 + $4 ))\nexit 99\n");
    ProgramRunner runner;
    // The spy is connected before the start so that an early end is not missed.
    QSignalSpy spy(&runner, &ProgramRunner::finished);
    QVERIFY(runner.start(strProgram, {QStringLiteral("-version"), QStringLiteral("2"), QStringLiteral("-user"),
                                      QStringLiteral("1")}));
    QVERIFY(runner.isRunning());
    // The refused call must leave the first run alone. Without arguments the script would have
    // ended with 99, but the spy receives 3.
    QVERIFY(!runner.start(strProgram, {})); // one run at a time
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.takeFirst().at(0).toInt(), 3);
    QVERIFY(!runner.isRunning());

    // A program that is not allowed reports no end.
    QVERIFY(!runner.start(QStringLiteral("/bin/true"), {}));
    QVERIFY(!runner.isRunning());
}

void TestStationServices::recordersReplaceStartsAndPauses()
{
    test::TemporaryPlaces places(true);
    const QString strProgram = WriteScript(places.programFolder(), QStringLiteral("BenchSetup"), "exit 1\n");
    QList<LaunchRecord> launched;
    QList<int> pauses;
    // The recorder takes the place of the real start, and its return value becomes the result of
    // the call: true here, so LaunchDetached reports success.
    SetLaunchRecorder([&](const LaunchRecord& record) {
        launched.append(record);
        return true;
    });
    SetPauseRecorder([&](int iMs) { pauses.append(iMs); });

    QVERIFY(LaunchDetached(strProgram, {QStringLiteral("/V")}));
    QVERIFY(!LaunchDetached(QStringLiteral("/bin/sh"), {})); // the check comes first
    ProgramRunner runner;
    QSignalSpy spy(&runner, &ProgramRunner::finished);
    // With a recorder set, the runner counts as running until finishRecorded ends the run. The
    // script itself would exit with 1, so the 0 received below comes from the recorder path.
    QVERIFY(runner.start(strProgram, {QStringLiteral("-user"), QStringLiteral("x")}));
    QVERIFY(runner.isRunning());
    runner.finishRecorded(0);
    // The spy waits for a signal that arrives after this point, so finished has to come through
    // the event loop and not from inside finishRecorded.
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.takeFirst().at(0).toInt(), 0);
    PauseMs(20);
    PauseMs(500);

    // Empty recorders bring the real behaviour back. This must happen before the function returns,
    // because both lambdas refer to its local lists.
    SetLaunchRecorder(LaunchRecorder());
    SetPauseRecorder(PauseRecorder());
    // One record from LaunchDetached and one from the runner; the refused /bin/sh left none. The
    // program is recorded by its canonical path.
    QCOMPARE(launched.size(), 2);
    QCOMPARE(launched[0].strProgram, QFileInfo(strProgram).canonicalFilePath());
    QCOMPARE(launched[0].args, QStringList{QStringLiteral("/V")});
    QCOMPARE(launched[1].args, (QStringList{QStringLiteral("-user"), QStringLiteral("x")}));
    QCOMPARE(pauses, (QList<int>{20, 500}));
}

// No window is needed here; the core application supplies the event loop that the signal spies and
// timed waits run on.
QTEST_GUILESS_MAIN(TestStationServices)
#include "tst_station_services.moc"
