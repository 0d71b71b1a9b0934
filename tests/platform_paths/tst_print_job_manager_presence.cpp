// Whether the print-job manager runs: the lock file it holds, as the
// station reads it (and never changes it).

#include "PrintJobManagerPresence.h"
#include "SpecialFolders.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Sets up the settings file, the lock file and, for some rows, a child process, then compares the
// answer of IsPrintJobManagerRunning with the expected one. The lock is taken by this process
// through QLockFile; RewriteLockLine then changes the process number or host in its text to play
// an ended, foreign or differently named manager. The order is fixed: settings first, then the
// lock, then the rewriting, then the question. Afterwards the lock file must be unchanged. A
// separate test covers the scoped fakes that replace the real answer.
void WriteStationSettings(const QString& strLockFile, const QString& strProcessName)
{
    QDir().mkpath(tessel::UserDataFolder());
    QFile file(tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString strXml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
                                    " <Section Name=\"PrintJobManager\">\n");
    // An empty argument leaves its key out altogether, instead of writing a key with empty data.
    if (!strLockFile.isEmpty())
        strXml += QStringLiteral("  <Key data=\"%1\">LockFile</Key>\n").arg(strLockFile.toHtmlEscaped());
    if (!strProcessName.isEmpty())
        strXml += QStringLiteral("  <Key data=\"%1\">ProcessName</Key>\n").arg(strProcessName.toHtmlEscaped());
    strXml += QStringLiteral(" </Section>\n</Kelv>\n");
    file.write(strXml.toUtf8());
}

// Replaces line iLine (0 pid, 2 host) of a lock file.
void RewriteLockLine(const QString& strLock, int iLine, const QByteArray& value)
{
    QFile file(strLock);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QVERIFY(lines.size() > iLine);
    lines[iLine] = value;
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
}

// The test program's own file name (longer than the kernel's 15-character
// short name of a process).
QString OwnProgramName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

} // namespace

class TestPrintJobManagerPresence : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void running_data();
    void running();
    void fakeAnswers();

private:
    // Held by pointer so that it can be made and destroyed around every data row, as Qt Test calls
    // init and cleanup for each of them.
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
};

void TestPrintJobManagerPresence::init()
{
    m_places = std::make_unique<tessel::test::TemporaryPlaces>();
    QDir().mkpath(tessel::SharedDocumentsFolder());
}

void TestPrintJobManagerPresence::cleanup() { m_places.reset(); }

void TestPrintJobManagerPresence::running_data()
{
    QTest::addColumn<QString>("lock");      // "held", "none", "dead", "other host"
    QTest::addColumn<bool>("configured");   // the lock path comes from the station settings
    QTest::addColumn<QString>("process");   // ProcessName: "", "own" or another name
    // The lock names a child instead: a copy of a waiting program ("copy:")
    // or a link to it ("link:") under the name given; empty: this process.
    QTest::addColumn<QString>("child");
    QTest::addColumn<bool>("running");
    // The process number in the lock is that of this test program, which is alive.
    QTest::newRow("held lock") << "held" << false << "" << "" << true;
    QTest::newRow("no lock file") << "none" << false << "" << "" << false;
    QTest::newRow("lock of an ended process") << "dead" << false << "" << "" << false;
    QTest::newRow("lock of another host") << "other host" << false << "" << "" << false;
    QTest::newRow("held, process name matches") << "held" << false << "own" << "" << true;
    // The process is alive here too; the name alone turns the answer to false.
    QTest::newRow("held, another process name") << "held" << false << "quenda" << "" << false;
    QTest::newRow("held at the configured path") << "held" << true << "" << "" << true;
    // Names past the kernel's 15 characters.
    QTest::newRow("long name, its own program file")
        << "held" << false << "QuendaPrintManager" << "copy:QuendaPrintManager" << true;
    // The program file behind the link is cat, so the match has to come from the name the process
    // was started under.
    QTest::newRow("long name, started through a link")
        << "held" << false << "QuendaPrintManager" << "link:QuendaPrintManager" << true;
    // Both names are cut to QuendaPrintMana, so comparing the short names would wrongly give true.
    QTest::newRow("long name, another program with the same first 15")
        << "held" << false << "QuendaPrintManager" << "copy:QuendaPrintManagerOld" << false;
    // The reverse case: the name asked equals the 15-character cut, but the program's full name
    // has 18 characters.
    QTest::newRow("only the cut of the name asked")
        << "held" << false << "QuendaPrintMana" << "copy:QuendaPrintManager" << false;
}

void TestPrintJobManagerPresence::running()
{
    QFETCH(QString, lock);
    QFETCH(bool, configured);
    QFETCH(QString, process);
    QFETCH(QString, child);
    const QString strLock = configured ? m_places->root() + QStringLiteral("/elsewhere/manager.lock")
                                       : tessel::CommonDocumentsOrDataHome() + QStringLiteral("/Kelv/Quenda/Quenda.lock");
    WriteStationSettings(configured ? strLock : QString(),
                         process == QLatin1String("own") ? OwnProgramName() : process);
    // Settles the path before a lock is made there, so a wrong path fails here and not as a wrong
    // answer later.
    QCOMPARE(tessel::PrintJobManagerLockFile(), strLock);
    // QLockFile does not create missing folders.
    QDir().mkpath(QFileInfo(strLock).absolutePath());
    QLockFile held(strLock);
    if (lock != QLatin1String("none"))
        QVERIFY(held.tryLock(0));
    // Waiting for the end also collects the child, so its number no longer stands for a process.
    // The QLockFile object still holds the lock, so the answer has to come from the text of the
    // file.
    if (lock == QLatin1String("dead")) {
        QProcess child;
        child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
        QVERIFY(child.waitForStarted());
        const qint64 pid = child.processId();
        QVERIFY(child.waitForFinished());
        RewriteLockLine(strLock, 0, QByteArray::number(pid));
    } else if (lock == QLatin1String("other host")) {
        // The process number is still that of this live program, so the host is all that tells the
        // row apart.
        RewriteLockLine(strLock, 2, "another-host.example");
    }
    // The child waits on its input until the test closes it.
    QProcess manager;
    if (!child.isEmpty()) {
        // Takes what follows the first colon: "copy:QuendaPrintManager" gives
        // "QuendaPrintManager".
        const QString strName = child.section(QLatin1Char(':'), 1);
        const QString strProgram = m_places->root() + QStringLiteral("/bin/") + strName;
        QVERIFY(QDir().mkpath(m_places->root() + QStringLiteral("/bin")));
        const QString strCat = QStandardPaths::findExecutable(QStringLiteral("cat"));
        QVERIFY(!strCat.isEmpty());
        if (child.startsWith(QLatin1String("link:")))
            QVERIFY(QFile::link(strCat, strProgram));
        else
            QVERIFY(QFile::copy(strCat, strProgram));
        // Without arguments cat reads its standard input, so it stays alive as long as the write
        // channel is open.
        manager.start(strProgram, {});
        QVERIFY(manager.waitForStarted());
        // Possible only after the start, when the number is known.
        RewriteLockLine(strLock, 0, QByteArray::number(manager.processId()));
    }
    // A failing check returns from the test early, and the guard ends the child on that way too.
    // Being declared after the process and the lock, it runs before either is destroyed. In rows
    // without a child it does nothing.
    const auto endChild = qScopeGuard([&manager] {
        if (manager.state() != QProcess::NotRunning) {
            // The end of input lets cat finish by itself; kill is for a child that has not ended
            // within ten seconds.
            manager.closeWriteChannel();
            if (!manager.waitForFinished(10000))
                manager.kill();
            manager.waitForFinished();
        }
    });
    QFile file(strLock);
    // Read after the rewriting and right before the question, so a later difference can only come
    // from the question. In the row without a lock file the open fails and this stays empty.
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QTEST(tessel::IsPrintJobManagerRunning(), "running");
    // Read only: the lock stays as the manager left it.
    QCOMPARE(QFileInfo::exists(strLock), lock != QLatin1String("none"));
    // Without a lock file the comparison is skipped; the existence check above covers that row.
    if (file.open(QIODevice::ReadOnly))
        QCOMPARE(file.readAll(), before);
}

// No lock is made in this test, so the real answer is false, and a true can come from a fake
// alone.
void TestPrintJobManagerPresence::fakeAnswers()
{
    QVERIFY(!tessel::IsPrintJobManagerRunning());
    {
        tessel::ScopedFakePrintJobManager fake(true);
        QVERIFY(tessel::IsPrintJobManagerRunning());
        {
            // Fakes nest: the inner one hides the outer one, whose answer returns when the inner
            // scope ends.
            tessel::ScopedFakePrintJobManager inner(false);
            QVERIFY(!tessel::IsPrintJobManagerRunning());
        }
        QVERIFY(tessel::IsPrintJobManagerRunning());
    }
    QVERIFY(!tessel::IsPrintJobManagerRunning());
}

QTEST_GUILESS_MAIN(TestPrintJobManagerPresence)
#include "tst_print_job_manager_presence.moc"
