// The settings-reset utility: exactly the shared settings file goes, nothing
// shows, and the program ends by itself with status 0.

#include "ResetSettingsWindow.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

void Touch(const QString& strPath)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile f(strPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<Kelv/>");
}

} // namespace

class TestResetSettings : public QObject
{
    Q_OBJECT

private slots:
    void deletesOnlyTheSettingsFile();
    void withoutSharedFolderDeletesNothing();
    void programEndsByItself();
};

void TestResetSettings::deletesOnlyTheSettingsFile()
{
    tessel::test::TemporaryPlaces places;
    const QString strFolder = qEnvironmentVariable("TESSEL_SHARED_DOCS") + QStringLiteral("/Kelv/tessel");
    Touch(strFolder + QStringLiteral("/Setting.xml"));
    Touch(strFolder + QStringLiteral("/Other.xml"));
    QCOMPARE(MainWindow::SettingsFile(), strFolder + QStringLiteral("/Setting.xml"));

    MainWindow window;
    QVERIFY(!QFile::exists(strFolder + QStringLiteral("/Setting.xml")));
    QVERIFY(QFile::exists(strFolder + QStringLiteral("/Other.xml")));
    QVERIFY(QDir(strFolder).exists());
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("MainWindow"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    QCOMPARE(window.windowTitle(), QStringLiteral("MainWindow"));
    QVERIFY(!window.isVisible());
}

void TestResetSettings::withoutSharedFolderDeletesNothing()
{
    tessel::test::TemporaryPlaces places;
    qputenv("TESSEL_SHARED_DOCS", QFile::encodeName(places.root() + QStringLiteral("/no-such-folder")));
    QVERIFY(MainWindow::SettingsFile().isEmpty());
    MainWindow window; // nothing to delete, and no failure
    QVERIFY(!window.isVisible());
}

void TestResetSettings::programEndsByItself()
{
    tessel::test::TemporaryPlaces places;
    const QString strFile = qEnvironmentVariable("TESSEL_SHARED_DOCS") + QStringLiteral("/Kelv/tessel/Setting.xml");
    Touch(strFile);
    QProcess process;
    process.start(tessel::test::BuiltProgramFolder() + QStringLiteral("/ResetSettings"), {});
    QVERIFY(process.waitForStarted(2000));
    // It ends by itself three seconds after it starts; the wait leaves room
    // for slow start-ups (sanitizer builds, a loaded machine).
    QVERIFY2(process.waitForFinished(15000), "the utility did not end by itself");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QFile::exists(strFile));

    // Without the file it behaves the same, silently.
    process.start(tessel::test::BuiltProgramFolder() + QStringLiteral("/ResetSettings"), {});
    QVERIFY(process.waitForFinished(15000));
    QCOMPARE(process.exitCode(), 0);
}

QTEST_MAIN(TestResetSettings)
#include "tst_resetsettings.moc"
