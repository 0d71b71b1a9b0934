// The kiosk FTP server library, driven through its three entries with real
// clients (curl and a small raw client) over 127.0.0.1.

#include "FtpTestSupport.h"
#include "KVFtpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTcpServer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

using namespace ftptest;

namespace {

// Loads the built server library, configures and starts it through its exported functions, and
// checks replies, stored files and left-over temporaries while real clients upload over loopback.
// A ServerSetup describes one configuration in Qt types; Records turns it into the plain
// structures the library reads, and Start hands those over and starts the server. init makes a new
// folder tree for each test, and cleanup stops the server before removing that tree, so files are
// not shared between tests while the loaded library is.
struct ServerSetup
{
    // Null means the test's own incoming folder, which Start fills in. Records used without Start
    // writes a null root as an empty text, and the library refuses that.
    QString root;
    QString user = QStringLiteral("Kelv");
    QString password = QStringLiteral("9617");
    // Zero asks Start to pick a free port and to try again with another if listening fails; a port
    // given here is tried once.
    quint16 port = 0;
    int maxSessions = 10;
    int idleMinutes = 5;
    int perAddress = 5;
    int failedLogins = 5;
    // Zero in the ordinary setup. The tests of time limits put one or two seconds here, because
    // idleMinutes cannot express a wait short enough for a test.
    int idleSeconds = 0;
    int dataWaitSeconds = 0;
    bool enabled = true;
    bool mayWrite = true;
    QString listen = QStringLiteral("127.0.0.1");
};

// The text must be shorter than the field, so that at least one byte stays for the terminator. No
// terminator is written here: the caller has zeroed the record before. A text that is too long
// fails the running test, but QVERIFY returns from this function alone, so the caller goes on with
// an empty field.
void CopyText(char* field, size_t size, const QString& text)
{
    const QByteArray u = text.toUtf8();
    QVERIFY(size_t(u.size()) < size);
    std::memcpy(field, u.constData(), size_t(u.size()));
}

// The three records for one call of the library's set function. The server record points at the
// account record beside it, so the object has to stay alive, and where it is, until that call has
// returned; a copy would still point into the first object.
struct Records
{
    tagKV_FTP_SERVER server;
    tagKV_FTP_ACCOUNT account;
    tagKV_FTP_LIMITS limits;

    explicit Records(const ServerSetup& s)
    {
        // CopyText depends on this zeroing for its terminators, and the fields not named below go
        // to the library as zero.
        std::memset(&server, 0, sizeof server);
        std::memset(&account, 0, sizeof account);
        account.dwSize = KV_FTP_ACCOUNT_RECORD_SIZE;
        account.dwVersion = 1;
        account.bOption0 = s.enabled ? 1 : 0;
        // Option 4 carries the right to write: accountWithoutWriteRight clears it and then expects
        // MKD and STOR to be refused. Option 0 enables the account at all; with it cleared even
        // the right password is refused.
        account.bOption4 = s.mayWrite ? 1 : 0;
        CopyText(account.szUser, sizeof account.szUser, s.user);
        CopyText(account.szPassword, sizeof account.szPassword, s.password);
        CopyText(account.szRootFolder, sizeof account.szRootFolder, s.root);
        server.dwSize = KV_FTP_SERVER_RECORD_SIZE;
        server.dwVersion = 1;
        server.iPort = s.port;
        server.iMaxSessions = s.maxSessions;
        server.iIdleMinutes = s.idleMinutes;
        server.iOne = 1;
        CopyText(server.szListenAddress, sizeof server.szListenAddress, s.listen);
        CopyText(server.szGreeting, sizeof server.szGreeting, QStringLiteral("Welcome!!!"));
        CopyText(server.szFarewell, sizeof server.szFarewell, QStringLiteral("Goodbye!!!"));
        // The address travels as a 64-bit number. refusesBadSettings sets it to 0 to stand for a
        // missing account record.
        server.qwAccount = reinterpret_cast<uintptr_t>(&account);
        // The order matters, since the values are given by position: record size in bytes (six
        // 32-bit numbers, 24), version, sessions per address, failed log-ins, idle seconds, data
        // wait seconds.
        limits = {24, 1, s.perAddress, s.failedLogins, s.idleSeconds, s.dataWaitSeconds};
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and pairs a test with the _data
// slot of the same name. initTestCase runs once; init and cleanup run around every single data
// row, so each row gets an empty root folder and a stopped server. A new test therefore needs its
// declaration here and its own call of Start.
class TestKvFtpServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void uploadsKioskOrderFolder();
    void refusesWrongLogin_data();
    void refusesWrongLogin();
    void endsSessionAfterTooManyFailedLogins();
    void refusesPathsOutsideRoot_data();
    void refusesPathsOutsideRoot();
    void absolutePathsStayInsideRoot();
    void killedUploadLeavesNoFile();
    void abortedUploadLeavesNoFile_data();
    void abortedUploadLeavesNoFile();
    void unreadReplyTakesUploadBack_data();
    void unreadReplyTakesUploadBack();
    void dataPortServesTheSession();
    void appendKeepsFileWhole();
    void answeredUploadIsNotHeldOpen_data();
    void answeredUploadIsNotHeldOpen();
    void secondWriterOfAFileWaits();
    void refusedNames_data();
    void refusedNames();
    void overlongLines_data();
    void overlongLines();
    void manyCommandsInOneRead();
    void folderRenamedDuringUpload();
    void startRemovesLeftTemporaries();
    void idleConnectionsDoNotKeepKiosksOut();
    void loginTimeLimit();
    void failedLoginsCountPerAddress();
    void twoKiosksAtOnce();
    void sessionLimits_data();
    void sessionLimits();
    void idleSessionIsClosed();
    void commandsOfAnUploadSession();
    void accountWithoutWriteRight();
    void stopClosesThePort();
    void refusesBadSettings_data();
    void refusesBadSettings();
    void refusesBusyPort();
    void pipelinedUploadsReleaseTheirClaims_data();
    void restartedUpload_data();
    void restartedUpload();
    void restartedUploadThatFailsIsCutBack_data();
    void restartedUploadThatFailsIsCutBack();
    void restartWithLftp();
    void stationFoldersStay_data();
    void stationFoldersStay();
    void pipelinedUploadsReleaseTheirClaims();
    void replacedOrderFile_data();
    void replacedOrderFile();

private:
    // Gives the result of the first library call that failed, or that of the start function. Tests
    // compare it with a KV_FTP_ code.
    int Start(ServerSetup s);
    // The defaults match those of ServerSetup, so a test that changes the account there must pass
    // the same values here.
    QStringList CurlLogin(const QString& user = QStringLiteral("Kelv"),
                          const QString& password = QStringLiteral("9617")) const
    {
        return {QStringLiteral("-u"), user + QLatin1Char(':') + password};
    }

    QLibrary m_lib;
    // Entries of m_lib, valid as long as the library stays loaded. initTestCase fills them once
    // for all tests.
    PFN_KV_SET_FTP_DATA m_set = nullptr;
    PFN_KV_START_FTP_SERVER m_start = nullptr;
    PFN_KV_STOP_FTP_SERVER m_stop = nullptr;
    // Owned by the fixture: made in init and deleted in cleanup. It is a pointer so that every
    // test gets a new folder.
    QTemporaryDir* m_pDir = nullptr;
    QString m_root, m_outside, m_src;
    // The port of the last Start call, also when that call failed. Clients must read it after
    // Start, since it changes from test to test.
    quint16 m_port = 0;
};

void TestKvFtpServer::initTestCase()
{
    // The tests load the library file that was built rather than linking against it, so the
    // exported names themselves are tested too: a renamed entry fails at the resolve calls and
    // ends the run here.
    m_lib.setFileName(tessel::test::BuiltProgramFolder() + QStringLiteral("/KVFtpServer.so"));
    QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
    m_set = reinterpret_cast<PFN_KV_SET_FTP_DATA>(m_lib.resolve("SetFtpData"));
    m_start = reinterpret_cast<PFN_KV_START_FTP_SERVER>(m_lib.resolve("StartFtpServer"));
    m_stop = reinterpret_cast<PFN_KV_STOP_FTP_SERVER>(m_lib.resolve("StopFtpServer"));
    QVERIFY(m_set && m_start && m_stop);
}

void TestKvFtpServer::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // Three sister folders: the server's root, a folder outside it that must stay untouched, and
    // the files the clients send. Keeping them side by side lets a test tell a write that left the
    // root from one that stayed in it.
    m_root = m_pDir->filePath(QStringLiteral("incoming"));
    m_outside = m_pDir->filePath(QStringLiteral("outside"));
    m_src = m_pDir->filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(m_root) && QDir().mkpath(m_outside) && QDir().mkpath(m_src));
}

void TestKvFtpServer::cleanup()
{
    // The server goes first, since it may still hold sessions and temporaries in the folder
    // deleted next. Tests that never started it, or stopped it themselves, get KV_FTP_NOT_RUNNING
    // here, which is ignored.
    m_stop();
    delete m_pDir;
    m_pDir = nullptr;
}

// Configures and starts the server with up to three free ports. Another process can take a port
// between FreeTcpPort and the listen, so a failed listen is tried again with a new port, while a
// refused setting ends the loop at once because another port would not change it.
int TestKvFtpServer::Start(ServerSetup s)
{
    if (s.root.isNull())
        s.root = m_root;
    // This start value lets the loop run its first round; it is also the one result that allows
    // another.
    int r = KV_FTP_LISTEN_FAILED;
    for (int attempt = 0; attempt < 3 && r == KV_FTP_LISTEN_FAILED; ++attempt) {
        m_port = s.port ? s.port : FreeTcpPort();
        ServerSetup withPort = s;
        withPort.port = m_port;
        // The records live for one round. Starting the server after m_set works because
        // stopClosesThePort shows the library starting again from its own configuration.
        Records rec(withPort);
        r = m_set(&rec.server, &rec.limits);
        if (r == KV_FTP_OK)
            r = m_start();
        // With a port asked for by the test, a second try would hide the very failure that
        // refusesBusyPort looks for.
        if (s.port)
            break;
    }
    return r;
}

void TestKvFtpServer::uploadsKioskOrderFolder()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    const QString xml = m_src + QStringLiteral("/order.xml");
    QFile f(xml);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\r\n<Order><Image>IMG_0001.jpg</Image><Image>IMG_0002.jpg</Image></Order>\r\n");
    f.close();
    QVERIFY(WriteFile(m_src + QStringLiteral("/IMG_0001.jpg"), 300 * 1024, 1));
    QVERIFY(WriteFile(m_src + QStringLiteral("/IMG_0002.jpg"), 700 * 1024 + 13, 2));

    // The braces make curl send the three files one after the other to the same address, as a
    // kiosk sends an order. --ftp-create-dirs makes it create the order folder, which does not
    // exist yet.
    const CurlResult r = RunCurl(CurlLogin() + QStringList{
        QStringLiteral("--ftp-create-dirs"),
        QStringLiteral("-T"), QStringLiteral("{%1/order.xml,%1/IMG_0001.jpg,%1/IMG_0002.jpg}").arg(m_src),
        Url(m_port, QStringLiteral("/K01_20261216/"))});
    QVERIFY2(r.iExitCode == 0, r.err.constData());

    const QString order = m_root + QStringLiteral("/K01_20261216");
    // The whole list is compared, so a temporary left beside the three files would fail the test
    // as well as a missing file.
    QCOMPARE(Entries(order), (QStringList{"IMG_0001.jpg", "IMG_0002.jpg", "order.xml"}));
    for (const QString& name : Entries(order))
        QCOMPARE(ReadAll(order + QLatin1Char('/') + name), ReadAll(m_src + QLatin1Char('/') + name));
    QCOMPARE(Entries(m_root), QStringList{"K01_20261216"});
}

// The rows near the right log-in guard against loose comparison: a prefix of the password must not
// pass, and the user name differs just in the case of its first letter. The last row uses the
// right log-in on a disabled account.
void TestKvFtpServer::refusesWrongLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("wrong password") << "Kelv" << "9618" << true;
    QTest::newRow("empty password") << "Kelv" << "" << true;
    QTest::newRow("password prefix") << "Kelv" << "961" << true;
    QTest::newRow("wrong user") << "kelv" << "9617" << true;
    QTest::newRow("account disabled") << "Kelv" << "9617" << false;
}

void TestKvFtpServer::refusesWrongLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    ServerSetup s;
    s.enabled = enabled;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    QVERIFY(WriteFile(m_src + QStringLiteral("/a.jpg"), 1000));
    const CurlResult r = RunCurl(CurlLogin(user, password) +
                                 QStringList{QStringLiteral("-T"), m_src + QStringLiteral("/a.jpg"),
                                             Url(m_port, QStringLiteral("/a.jpg"))});
    QCOMPARE(r.iExitCode, 67); // curl: the log-in was denied
    // The exit code tells what curl was answered; the empty folder tells that no upload was taken
    // all the same.
    QVERIFY(Entries(m_root).isEmpty());
}

void TestKvFtpServer::endsSessionAfterTooManyFailedLogins()
{
    ServerSetup s;
    // Two failures are allowed, and the second one is still answered with 530 before the
    // connection closes. Each try sends USER again, so the count must outlast a new USER.
    s.failedLogins = 2;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220 Welcome!!!"));
    QVERIFY(c.Command("USER Kelv").startsWith("331"));
    QVERIFY(c.Command("PASS 0000").startsWith("530"));
    QVERIFY(c.Command("USER Kelv").startsWith("331"));
    QVERIFY(c.Command("PASS 1111").startsWith("530"));
    QVERIFY(c.WaitClosed(5000));
}

void TestKvFtpServer::refusesPathsOutsideRoot_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("path");
    // --path-as-is stops curl from folding "/../" away before it is sent; without it the server
    // would never see these paths.
    const QStringList asIs{QStringLiteral("--path-as-is"), QStringLiteral("--ftp-create-dirs")};
    // With nocwd curl puts the whole path into STOR instead of walking there with CWD. The two
    // options together send the same kind of path through both commands.
    const QStringList noCwd{QStringLiteral("--path-as-is"), QStringLiteral("--ftp-method"), QStringLiteral("nocwd")};
    QTest::newRow("parent by CWD") << asIs << "/../x.txt";
    QTest::newRow("parent in STOR") << noCwd << "/../x.txt";
    QTest::newRow("parent of a sub-folder") << noCwd << "/sub/../../x.txt";
    QTest::newRow("parent to outside") << noCwd << "/../outside/x.txt";
    // %2F makes curl send a leading slash, so the path reaches the server as an absolute one.
    // @OUTSIDE@ is replaced in the test, since the folder's name is not known while the rows are
    // made.
    QTest::newRow("absolute path") << noCwd << "/%2F@OUTSIDE@/x.txt";
    QTest::newRow("absolute path by CWD") << QStringList{QStringLiteral("--path-as-is")} << "/%2F@OUTSIDE@/x.txt";
    QTest::newRow("link to a folder outside, CWD") << asIs << "/out/x.txt";
    QTest::newRow("link to a folder outside, STOR") << noCwd << "/out/x.txt";
    QTest::newRow("dangling link to outside") << noCwd << "/dangling";
    QTest::newRow("link to a file outside") << noCwd << "/secret";
}

void TestKvFtpServer::refusesPathsOutsideRoot()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, path);
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/sub")));
    // Three links lead out of the root: to a folder, to a file that does not exist yet, and to a
    // file with content. The second would create a file outside the root if a store followed it.
    QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/out")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("/created-through-link"), m_root + QStringLiteral("/dangling")));
    const QString secretFolder = m_pDir->filePath(QStringLiteral("secret"));
    QVERIFY(QDir().mkpath(secretFolder));
    QFile secret(secretFolder + QStringLiteral("/secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("keep") == 4);
    secret.close();
    QVERIFY(QFile::link(secret.fileName(), m_root + QStringLiteral("/secret")));
    // Taken after the links are made and before the server starts, so the later comparison covers
    // the links themselves: a store must not replace them either.
    const QStringList before = Entries(m_root);

    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QVERIFY(WriteFile(m_src + QStringLiteral("/x.txt"), 5000));
    // The slash at the front is cut off because %2F in the path already stands for it.
    path.replace(QStringLiteral("@OUTSIDE@"), m_outside.mid(1));
    const CurlResult r = RunCurl(CurlLogin() + extra +
                                 QStringList{QStringLiteral("-T"), m_src + QStringLiteral("/x.txt"), Url(m_port, path)});
    QVERIFY2(r.iExitCode != 0, "the upload was taken");
    QVERIFY(Entries(m_outside).isEmpty());
    // A file written one level above the root would land beside these four folders, where the
    // check of the outside folder would miss it.
    QCOMPARE(Entries(m_pDir->path()), (QStringList{"incoming", "outside", "secret", "src"}));
    QCOMPARE(ReadAll(secret.fileName()), QByteArray("keep"));
    QCOMPARE(Entries(m_root), before);
    QVERIFY(Entries(m_root + QStringLiteral("/sub")).isEmpty());
}

void TestKvFtpServer::absolutePathsStayInsideRoot()
{
    // "/" is the root folder: a client that names a path of this machine
    // only makes folders of that name inside the root.
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QVERIFY(WriteFile(m_src + QStringLiteral("/x.txt"), 5000));
    // The difference from the refused absolute paths is --ftp-create-dirs: curl may make the
    // missing folders. An outside folder of /tmp/t/outside then becomes <root>/tmp/t/outside,
    // which is the path read back at the end.
    const CurlResult r = RunCurl(CurlLogin() + QStringList{QStringLiteral("--ftp-create-dirs"), QStringLiteral("-T"),
                                                           m_src + QStringLiteral("/x.txt"),
                                                           Url(m_port, QStringLiteral("/%2F") + m_outside.mid(1) +
                                                                           QStringLiteral("/x.txt"))});
    QVERIFY2(r.iExitCode == 0, r.err.constData());
    QVERIFY(Entries(m_outside).isEmpty());
    QCOMPARE(ReadAll(m_root + m_outside + QStringLiteral("/x.txt")), ReadAll(m_src + QStringLiteral("/x.txt")));
}

void TestKvFtpServer::killedUploadLeavesNoFile()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QVERIFY(WriteFile(m_src + QStringLiteral("/big.jpg"), 4 * 1024 * 1024));
    QProcess curl;
    // 4 MiB at 256 KiB a second take about 16 seconds, so the kill below falls in the middle of
    // the transfer.
    StartCurl(curl, CurlLogin() + QStringList{QStringLiteral("--limit-rate"), QStringLiteral("256k"),
                                              QStringLiteral("-T"), m_src + QStringLiteral("/big.jpg"),
                                              Url(m_port, QStringLiteral("/big.jpg"))});
    // The upload is under way: its temporary file has data.
    QTRY_VERIFY_WITH_TIMEOUT(!UploadTemporaries(m_root).isEmpty() &&
                                 QFileInfo(UploadTemporaries(m_root).value(0)).size() > 0,
                             10000);
    // The final name must not appear while data is still coming, or a reader could take a half
    // file for a whole one.
    QVERIFY(!QFile::exists(m_root + QStringLiteral("/big.jpg")));
    curl.kill();
    QVERIFY(curl.waitForFinished(5000));
    // The server has seen the data end (the temporary is gone, stored or
    // not); a file stored before the control connection ended is taken back
    // when it ends.
    QTRY_VERIFY_WITH_TIMEOUT(UploadTemporaries(m_root).isEmpty(), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(Entries(m_root).isEmpty(),
                              qPrintable(Entries(m_root).join(QLatin1Char(',')) + QLatin1Char(' ') +
                                         QString::number(QFileInfo(m_root + QStringLiteral("/big.jpg")).size())),
                              5000);
}

// Three ways to break off a transfer half-way, and one that ends it in order. The last row shows
// that the same sequence does store the file when nothing is broken off.
void TestKvFtpServer::abortedUploadLeavesNoFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("ABOR") << "abor";
    QTest::newRow("control connection lost first") << "control";
    QTest::newRow("data connection reset") << "reset";
    QTest::newRow("finished normally") << "complete";
}

void TestKvFtpServer::abortedUploadLeavesNoFile()
{
    QFETCH(QString, how);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.Command("TYPE I").startsWith("200"));
    QVERIFY(c.OpenData());
    QVERIFY(c.Command("STOR part.jpg").startsWith("150"));
    const QByteArray half(100000, 'x');
    c.data->write(half);
    QVERIFY(c.data->waitForBytesWritten(5000));
    // Waiting until the temporary holds all 100000 bytes makes sure the server has something to
    // take away; an abort before that could pass without testing it.
    QTRY_VERIFY_WITH_TIMEOUT(!UploadTemporaries(m_root).isEmpty() &&
                                 QFileInfo(UploadTemporaries(m_root).value(0)).size() == half.size(),
                             5000);
    QVERIFY(!QFile::exists(m_root + QStringLiteral("/part.jpg")));
    if (how == QLatin1String("abor")) {
        const QByteArray r = c.Command("ABOR");
        // Two answers are right. If the transfer was still running, 426 reports its end and a 226
        // for ABOR follows; otherwise a single 226 comes. The second reply has to be read, or NOOP
        // would be matched with it.
        QVERIFY2(r.startsWith("426") || r.startsWith("226"), r.constData());
        if (r.startsWith("426"))
            QVERIFY(c.ReadReply().startsWith("226"));
        QVERIFY(c.Command("NOOP").startsWith("200"));
    } else if (how == QLatin1String("control")) {
        // The control connection goes first and the data connection then closes in order. The end
        // of the data alone looks like a finished upload, so the server has to take the lost
        // session into account.
        c.control.abort();
        c.data->disconnectFromHost();
    } else if (how == QLatin1String("reset")) {
        // The data connection ends with a reset while the client stays: a
        // failed transfer, not a short file.
        const struct linger hard = {1, 0};
        QVERIFY(::setsockopt(int(c.data->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard) == 0);
        c.data->abort();
        const QByteArray r = c.ReadReply();
        QVERIFY2(r.startsWith("426") || r.startsWith("451"), r.constData());
        QVERIFY(c.Command("NOOP").startsWith("200"));
    } else {
        c.data->disconnectFromHost();
        QVERIFY(c.ReadReply().startsWith("226"));
        QCOMPARE(ReadAll(m_root + QStringLiteral("/part.jpg")), half);
        QVERIFY(UploadTemporaries(m_root).isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(UploadTemporaries(m_root).isEmpty(), 5000);
    // Checked after the temporaries are gone, so a file that was moved to its final name instead
    // of being dropped is found here.
    QVERIFY(Entries(m_root).isEmpty());
}

void TestKvFtpServer::unreadReplyTakesUploadBack_data()
{
    // A client killed at the end of its data: the reply reaches a control
    // connection that is closed unread. One that read the reply keeps its
    // file, whether it ends in order or says more.
    QTest::addColumn<QByteArray>("command");
    // Null and empty are different here: a null array stands for no file at all, and the test asks
    // isNull for it.
    QTest::addColumn<QByteArray>("before");  // the file before; null: none
    QTest::addColumn<QString>("client");     // after the data: "unread", "read and left", "read and spoke"
    QTest::addColumn<QByteArray>("after");   // null: no file
    const QByteArray body(100000, 'n');
    QTest::newRow("new file, reply unread") << QByteArray("STOR") << QByteArray() << "unread" << QByteArray();
    // A replaced file must come back with its old content, so the server cannot drop the old one
    // when it answers 226.
    QTest::newRow("replacing, reply unread") << QByteArray("STOR") << QByteArray("old;") << "unread"
                                             << QByteArray("old;");
    QTest::newRow("append, reply unread") << QByteArray("APPE") << QByteArray("old;") << "unread"
                                          << QByteArray("old;");
    QTest::newRow("new file, read and left") << QByteArray("STOR") << QByteArray() << "read and left" << body;
    QTest::newRow("replacing, read and left") << QByteArray("STOR") << QByteArray("old;") << "read and left" << body;
    QTest::newRow("append, read and spoke") << QByteArray("APPE") << QByteArray("old;") << "read and spoke"
                                            << "old;" + body;
}

void TestKvFtpServer::unreadReplyTakesUploadBack()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, before);
    QFETCH(QString, client);
    QFETCH(QByteArray, after);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    const QString path = m_root + QStringLiteral("/photo.jpg");
    if (!before.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.OpenData());
    QVERIFY(c.Command(command + " photo.jpg").startsWith("150"));
    c.data->write(QByteArray(100000, 'n'));
    QVERIFY(c.data->waitForBytesWritten(5000));
    c.data->disconnectFromHost();
    // The socket may already be unconnected after the call above, and waitForDisconnected fails on
    // such a socket, so the state is asked first.
    if (c.data->state() != QAbstractSocket::UnconnectedState)
        QVERIFY(c.data->waitForDisconnected(5000));
    // The reply has arrived; the socket object has not taken it in.
    pollfd p = {int(c.control.socketDescriptor()), POLLIN, 0};
    QCOMPARE(::poll(&p, 1, 10000), 1);
    if (client == QLatin1String("unread")) {
        // Closing a TCP socket that still holds unread data sends a reset, which is how the server
        // learns that its reply was not read.
        c.control.abort(); // closed with the reply unread: a reset
    } else {
        QVERIFY(c.ReadReply().startsWith("226"));
        if (client == QLatin1String("read and spoke"))
            QVERIFY(c.Command("NOOP").startsWith("200"));
        c.control.disconnectFromHost();
    }
    // Once another session has been served the end of this one has been seen.
    RawFtp other;
    // No retry loop is needed: by the time this session is answered the first one has been
    // settled, so the file can be checked once.
    QVERIFY(other.Connect(m_port).startsWith("220"));
    QVERIFY(other.Command("NOOP").startsWith("200"));
    if (after.isNull())
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(ReadAll(path), after);
    // The list also shows that neither the hidden old file nor a temporary is left once the
    // session is over.
    QCOMPARE(Entries(m_root), after.isNull() ? QStringList() : QStringList{"photo.jpg"});
}

void TestKvFtpServer::dataPortServesTheSession()
{
    // One listening port for all transfers of a session; it takes a
    // connection only after PASV/EPSV, from the session's client.
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    const QByteArray first = c.Command("EPSV");
    QVERIFY2(first.startsWith("229"), first.constData());
    // EPSV answers with the port between bars, as in (|||40123|), and the brackets and bars have
    // to be escaped for the pattern.
    const QRegularExpression portOf(QStringLiteral("\\(\\|\\|\\|(\\d+)\\|\\)"));
    const quint16 port = quint16(portOf.match(QString::fromLatin1(first)).captured(1).toUInt());
    QVERIFY(port != 0);
    QVERIFY(c.Store("a.jpg", QByteArray(5000, 'a')).startsWith("226"));
    QVERIFY(c.Store("b.jpg", QByteArray(6000, 'b')).startsWith("226"));
    // Between transfers the port is there but takes nothing.
    QTcpSocket stray;
    stray.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(stray.waitForConnected(5000));
    // The system completes the connection by itself, so connecting succeeds; the server then has
    // to close it, since no EPSV or PASV has asked for one.
    if (stray.state() == QAbstractSocket::ConnectedState)
        QVERIFY(stray.waitForDisconnected(5000));
    // The stray connection must not have been kept as the data connection of the next transfer.
    // Had it been, this STOR would be answered with 150.
    QVERIFY(c.Command("STOR c.jpg").startsWith("425"));
    const QByteArray again = c.Command("EPSV");
    // The port is compared with the first one after two transfers and a refused STOR, so it
    // belongs to the session and not to a transfer.
    QCOMPARE(quint16(portOf.match(QString::fromLatin1(again)).captured(1).toUInt()), port);
    QCOMPARE(ReadAll(m_root + QStringLiteral("/a.jpg")), QByteArray(5000, 'a'));
    QCOMPARE(ReadAll(m_root + QStringLiteral("/b.jpg")), QByteArray(6000, 'b'));
}

void TestKvFtpServer::appendKeepsFileWhole()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QFile existing(m_root + QStringLiteral("/log.txt"));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("first;") == 6);
    existing.close();
    QFile more(m_src + QStringLiteral("/more.txt"));
    QVERIFY(more.open(QIODevice::WriteOnly) && more.write("second") == 6);
    more.close();
    const CurlResult r = RunCurl(CurlLogin() + QStringList{QStringLiteral("-a"), QStringLiteral("-T"), more.fileName(),
                                                           Url(m_port, QStringLiteral("/log.txt"))});
    QVERIFY2(r.iExitCode == 0, r.err.constData());
    QCOMPARE(ReadAll(existing.fileName()), QByteArray("first;second"));
    QCOMPARE(Entries(m_root), QStringList{"log.txt"});
    // Appended in place: the same file, not a copy put over it, so nothing
    // that grows with the file's size runs while the other sessions wait.
    struct stat before, after;
    // The inode number stays the same when a file is written in place and changes when another
    // file is renamed over it. Equal content alone could not tell the two apart.
    QVERIFY(::stat(QFile::encodeName(existing.fileName()).constData(), &before) == 0);
    QVERIFY(RunCurl(CurlLogin() + QStringList{QStringLiteral("-a"), QStringLiteral("-T"), more.fileName(),
                                              Url(m_port, QStringLiteral("/log.txt"))}).iExitCode == 0);
    QVERIFY(::stat(QFile::encodeName(existing.fileName()).constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(ReadAll(existing.fileName()), QByteArray("first;secondsecond"));
}

// Once "226 Transfer complete" is sent the server holds the file no more,
// while the session stays connected and says nothing (a kiosk that keeps
// its session for the next order): a reader that waits for a file's
// writers to let go takes it at once. An append, kept open before so that
// it could be cut back, too.
void TestKvFtpServer::answeredUploadIsNotHeldOpen_data()
{
    // Four cases, since an append works on the file itself while a store goes through a temporary.
    // An append to a file that does not exist must create it and let it go as well.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("before"); // the file before; null: none
    QTest::newRow("new file") << QByteArray("STOR") << QByteArray();
    QTest::newRow("replacing a file") << QByteArray("STOR") << QByteArray("old;");
    QTest::newRow("append to a file") << QByteArray("APPE") << QByteArray("old;");
    QTest::newRow("append to no file") << QByteArray("APPE") << QByteArray();
}

void TestKvFtpServer::answeredUploadIsNotHeldOpen()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, before);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    const QString path = m_root + QStringLiteral("/photo.jpg");
    if (!before.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    const QByteArray body(200000, 'n');
    // An append keeps what was there before. A null array adds nothing, so the row without a file
    // expects just the body.
    const QByteArray after = command == "APPE" ? before + body : body;
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    const QByteArray reply = c.Upload(command, "photo.jpg", body);
    QVERIFY2(reply.startsWith("226"), reply.constData());
    // The client is silent now, its session open.
    QVERIFY(c.control.state() == QAbstractSocket::ConnectedState);
    // Looked up before the client says anything more. A NOOP sent first would settle the upload,
    // and a file held until then would go unnoticed.
    const QStringList holders = OpenHolders(path);
    QVERIFY2(holders.isEmpty(), qPrintable(holders.join(QStringLiteral(", "))));
    QCOMPARE(ReadAll(path), after);
    // Still the same session, and the file is kept when it speaks again.
    QVERIFY(c.Command("NOOP").startsWith("200"));
    QCOMPARE(ReadAll(path), after);
}

void TestKvFtpServer::secondWriterOfAFileWaits()
{
    // Two appends to one file at once: the second writer is told to come
    // back, and no append is lost.
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QFile existing(m_root + QStringLiteral("/log.txt"));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("first;") == 6);
    existing.close();
    RawFtp a, b;
    QVERIFY(a.Connect(m_port).startsWith("220") && a.Login("Kelv", "9617"));
    QVERIFY(b.Connect(m_port).startsWith("220") && b.Login("Kelv", "9617"));
    QVERIFY(a.OpenData());
    QVERIFY(a.Command("APPE log.txt").startsWith("150"));
    a.data->write("A-part;");
    QVERIFY(a.data->waitForBytesWritten(5000));
    QVERIFY(b.OpenData());
    // The refusal comes in place of the 150, so b has sent no data yet. Its data connection is
    // opened anew for each try, as the earlier one was not used.
    QVERIFY(b.Command("APPE log.txt").startsWith("450"));
    QVERIFY(b.OpenData());
    QVERIFY(b.Command("STOR log.txt").startsWith("450"));
    a.data->disconnectFromHost();
    QVERIFY(a.ReadReply().startsWith("226"));
    QVERIFY(b.OpenData());
    // The claim on the name ends with a's 226; no waiting is needed between that reply and this
    // command.
    QVERIFY(b.Command("APPE log.txt").startsWith("150"));
    b.data->write("B-part");
    QVERIFY(b.data->waitForBytesWritten(5000));
    b.data->disconnectFromHost();
    QVERIFY(b.ReadReply().startsWith("226"));
    // The order of the parts shows that b appended to what a had left, not to the file as it was
    // when b was first refused.
    QCOMPARE(ReadAll(existing.fileName()), QByteArray("first;A-part;B-part"));
    QVERIFY(UploadTemporaries(m_root).isEmpty());
}

// Names that cannot be stored as they are sent. The two names with a lone CR are also a test of
// the replies: one that repeated the name would carry the CR to the client, and "226 b" after it
// could be taken for a reply of its own.
void TestKvFtpServer::refusedNames_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("STOR, not UTF-8") << QByteArray("STOR caf\xe9.jpg") << QByteArray("553");
    QTest::newRow("APPE, not UTF-8") << QByteArray("APPE caf\xe8.jpg") << QByteArray("553");
    QTest::newRow("MKD, not UTF-8") << QByteArray("MKD caf\xe9") << QByteArray("553");
    QTest::newRow("STOR, CR in the name") << QByteArray("STOR a\rb.jpg") << QByteArray("553");
    QTest::newRow("MKD, CR in the name") << QByteArray("MKD a\r226 b") << QByteArray("553");
    QTest::newRow("STOR, name too long") << "STOR " + QByteArray(300, 'n') + ".jpg" << QByteArray("553");
    // 130 characters of two bytes and the ending make 264 bytes but just 134 characters, so a
    // limit counted in characters would let this name through.
    QTest::newRow("STOR, long name of long characters") << "STOR " + QString(130, QChar(0x00E9)).toUtf8() + ".jpg"
                                                        << QByteArray("553");
    QTest::newRow("MKD, name too long") << "MKD " + QByteArray(300, 'n') << QByteArray("550");
}

void TestKvFtpServer::refusedNames()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    // A valid name close to the refused ones. The list below must still show this single file, so
    // nothing was added under a changed name and nothing replaced it.
    QVERIFY(WriteFile(m_root + QStringLiteral("/caf\u00e9.jpg"), 100));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.OpenData());
    // Refused before any data is taken.
    const QByteArray r = c.Command(command);
    QVERIFY2(r.startsWith(reply), r.constData());
    // A CR may stand just in front of the final line feed, as the last but one byte of the reply.
    QVERIFY(!r.contains('\r') || r.indexOf('\r') == r.size() - 2);
    QCOMPARE(Entries(m_root), QStringList{QString::fromUtf8("caf\u00e9.jpg")});
    QVERIFY(c.Command("NOOP").startsWith("200"));
}

// One row before the log-in and two after it, so the limit holds in both states. The shortest
// line, 9004 bytes, is past the limit as well.
void TestKvFtpServer::overlongLines_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("64 KiB USER") << false << "USER " + QByteArray(64 * 1024, 'u');
    QTest::newRow("60 KB CWD") << true << "CWD " + QByteArray(60000, 'd');
    QTest::newRow("9000 byte MKD") << true << "MKD " + QByteArray(9000, 'm');
}

void TestKvFtpServer::overlongLines()
{
    QFETCH(bool, login);
    QFETCH(QByteArray, line);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    if (login)
        QVERIFY(c.Login("Kelv", "9617"));
    // One write holding the whole line and the next command.
    const QByteArray r = c.Command(line + "\r\nNOOP");
    QVERIFY2(r.startsWith("500"), r.left(80).constData());
    QVERIFY(c.WaitClosed(5000));
    QVERIFY(Entries(m_root).isEmpty());
}

void TestKvFtpServer::manyCommandsInOneRead()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QByteArray burst;
    for (int i = 0; i < 200; ++i)
        burst += "NOOP\r\n";
    // Without a line end, because Command adds it. A different command at the end shows that the
    // replies kept their order and that none was lost or doubled.
    burst += "PWD";
    const QByteArray first = c.Command(burst);
    QVERIFY2(first.startsWith("200"), first.constData());
    // Starts at 1, since the first of the 200 replies was returned by Command above.
    for (int i = 1; i < 200; ++i)
        QVERIFY(c.ReadReply().startsWith("200"));
    QVERIFY(c.ReadReply().startsWith("257"));
}

void TestKvFtpServer::folderRenamedDuringUpload()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp a, b;
    QVERIFY(a.Connect(m_port).startsWith("220") && a.Login("Kelv", "9617"));
    QVERIFY(b.Connect(m_port).startsWith("220") && b.Login("Kelv", "9617"));
    QVERIFY(a.Command("MKD order").startsWith("257"));
    QVERIFY(a.OpenData());
    QVERIFY(a.Command("STOR order/a.jpg").startsWith("150"));
    const QByteArray bytes(50000, 'z');
    a.data->write(bytes);
    QVERIFY(a.data->waitForBytesWritten(5000));
    // The rename must come after the temporary exists in the old folder; otherwise the test would
    // not cover an open upload being moved along with it.
    QTRY_VERIFY_WITH_TIMEOUT(!UploadTemporaries(m_root).isEmpty(), 5000);
    QVERIFY(b.Command("RNFR order").startsWith("350"));
    QVERIFY(b.Command("RNTO renamed").startsWith("250"));
    a.data->disconnectFromHost();
    // The upload follows its folder and leaves nothing hidden behind.
    QVERIFY(a.ReadReply().startsWith("226"));
    // The file is found under the new folder name although STOR named the old one. A server that
    // built the final path again from the command's text would fail here or make the old folder
    // anew.
    QCOMPARE(ReadAll(m_root + QStringLiteral("/renamed/a.jpg")), bytes);
    QVERIFY(UploadTemporaries(m_root).isEmpty());
    QCOMPARE(Entries(m_root), QStringList{"renamed"});
}

void TestKvFtpServer::startRemovesLeftTemporaries()
{
    // What a server killed during two uploads leaves behind.
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/order")));
    // A temporary's name is a dot, the file's name, eight hexadecimal digits and ".part". The two
    // that match lie in the root and in a sub-folder, so the search has to go down the tree.
    QVERIFY(WriteFile(m_root + QStringLiteral("/.a.jpg.0123abcd.part"), 10));
    QVERIFY(WriteFile(m_root + QStringLiteral("/order/.b.jpg.fedc4321.part"), 10));
    // Two near misses that must stay: this one is hidden but lacks the ending, and the next has
    // the ending but no dot in front.
    QVERIFY(WriteFile(m_root + QStringLiteral("/order/.kept"), 10));
    QVERIFY(WriteFile(m_root + QStringLiteral("/order/c.jpg.0123abcd.part"), 10));
    QVERIFY(WriteFile(m_outside + QStringLiteral("/.d.jpg.0123abcd.part"), 10));
    QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/out")));
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QVERIFY(UploadTemporaries(m_root).isEmpty());
    QCOMPARE(Entries(m_root + QStringLiteral("/order")), (QStringList{".kept", "c.jpg.0123abcd.part"}));
    // Nothing outside the root is touched, not even through a link.
    QCOMPARE(Entries(m_outside), QStringList{".d.jpg.0123abcd.part"});
}

void TestKvFtpServer::idleConnectionsDoNotKeepKiosksOut()
{
    ServerSetup s;
    // Ten connections that never log in stand against two sessions. Were they counted as sessions,
    // the kiosk's upload could not get in.
    s.maxSessions = 2;
    // With 0 the eleven connections from this one address are let in; the usual value of 5 would
    // turn some of them away before the limit under test mattered.
    s.perAddress = 0;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    QList<RawFtp*> idle;
    // The connections stay open until curl has finished. They are deleted before the first check,
    // because a failed check returns from the test at once.
    for (int i = 0; i < 10; ++i) {
        idle << new RawFtp;
        idle.last()->Connect(m_port);
    }
    QVERIFY(WriteFile(m_src + QStringLiteral("/a.jpg"), 1000));
    const CurlResult r = RunCurl(CurlLogin() + QStringList{QStringLiteral("-T"), m_src + QStringLiteral("/a.jpg"),
                                                           Url(m_port, QStringLiteral("/a.jpg"))});
    qDeleteAll(idle);
    QVERIFY2(r.iExitCode == 0, r.err.constData());
    QCOMPARE(ReadAll(m_root + QStringLiteral("/a.jpg")), ReadAll(m_src + QStringLiteral("/a.jpg")));
}

void TestKvFtpServer::loginTimeLimit()
{
    // A connection that never logs in is closed after its log-in time, even
    // while it keeps sending commands.
    ServerSetup s;
    s.idleSeconds = 2;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    // Each round sends another NOOP, so the session is never idle for the two seconds. It can end
    // just by the limit on the time until log-in, seen either as a closed connection or as a 421.
    QTRY_VERIFY_WITH_TIMEOUT(c.WaitClosed(0) || c.Command("NOOP").startsWith("421"), 15000);
}

void TestKvFtpServer::failedLoginsCountPerAddress()
{
    ServerSetup s;
    // The count runs across sessions: one failure in a, one in b, and b is closed on reaching 2.
    // With a count for each session neither would have reached it.
    s.failedLogins = 2;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    RawFtp a;
    QVERIFY(a.Connect(m_port).startsWith("220"));
    QVERIFY(a.Command("USER Kelv").startsWith("331"));
    QVERIFY(a.Command("PASS 0000").startsWith("530"));
    // A new session does not start the count again.
    RawFtp b;
    QVERIFY(b.Connect(m_port).startsWith("220"));
    QVERIFY(b.Command("USER Kelv").startsWith("331"));
    QVERIFY(b.Command("PASS 1111").startsWith("530"));
    QVERIFY(b.WaitClosed(5000));
    // The address is refused for a while, the right password included.
    RawFtp c;
    const QByteArray refused = c.Connect(m_port);
    QVERIFY2(refused.startsWith("421"), refused.constData());
    // A session opened before the limit was reached is held to it too: the right password is
    // refused here while the address is shut out.
    QVERIFY(a.Command("USER Kelv").startsWith("331"));
    QVERIFY(a.Command("PASS 9617").startsWith("530"));
    // Then it may try again, and a log-in clears the count.
    RawFtp d;
    // Tries to connect again and again, as the time of refusal has no signal to wait for. The
    // limit of 15 seconds is for the test alone.
    QTRY_VERIFY_WITH_TIMEOUT(d.Connect(m_port).startsWith("220"), 15000);
    QVERIFY(d.Login("Kelv", "9617"));
}

void TestKvFtpServer::twoKiosksAtOnce()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QVERIFY(WriteFile(m_src + QStringLiteral("/slow.jpg"), 1536 * 1024, 3));
    QVERIFY(WriteFile(m_src + QStringLiteral("/fast.jpg"), 1024 * 1024, 4));
    QProcess slow;
    // 1.5 MiB at 512 KiB a second take about three seconds, while the second upload runs without a
    // limit and should be done well before.
    StartCurl(slow, CurlLogin() + QStringList{QStringLiteral("--ftp-create-dirs"), QStringLiteral("--limit-rate"),
                                              QStringLiteral("512k"), QStringLiteral("-T"), m_src + QStringLiteral("/slow.jpg"),
                                              Url(m_port, QStringLiteral("/kioskA/slow.jpg"))});
    QTRY_VERIFY_WITH_TIMEOUT(!UploadTemporaries(m_root).isEmpty(), 10000);
    // The second kiosk uploads completely while the first is still sending.
    const CurlResult fast = RunCurl(CurlLogin() + QStringList{QStringLiteral("--ftp-create-dirs"), QStringLiteral("-T"),
                                                              m_src + QStringLiteral("/fast.jpg"),
                                                              Url(m_port, QStringLiteral("/kioskB/fast.jpg"))});
    QVERIFY2(fast.iExitCode == 0, fast.err.constData());
    // Without this check the test could pass with the two uploads running one after the other.
    QVERIFY(slow.state() != QProcess::NotRunning);
    QVERIFY(!QFile::exists(m_root + QStringLiteral("/kioskA/slow.jpg")));
    QVERIFY(slow.waitForFinished(20000));
    QCOMPARE(slow.exitCode(), 0);
    QCOMPARE(ReadAll(m_root + QStringLiteral("/kioskA/slow.jpg")), ReadAll(m_src + QStringLiteral("/slow.jpg")));
    QCOMPARE(ReadAll(m_root + QStringLiteral("/kioskB/fast.jpg")), ReadAll(m_src + QStringLiteral("/fast.jpg")));
}

void TestKvFtpServer::sessionLimits_data()
{
    QTest::addColumn<int>("maxSessions");
    QTest::addColumn<int>("perAddress");
    // Each row keeps the other limit high enough not to interfere: three connections stay below 5
    // for an address, and below 10 for the server.
    QTest::newRow("logged-in sessions of the server") << 2 << 5;
    QTest::newRow("sessions from one address") << 10 << 2;
}

void TestKvFtpServer::sessionLimits()
{
    QFETCH(int, maxSessions);
    QFETCH(int, perAddress);
    ServerSetup s;
    s.maxSessions = maxSessions;
    s.perAddress = perAddress;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    // Tells the two rows apart by their value: the server's limit is met at PASS, the limit for an
    // address already at the greeting.
    const bool atLogin = maxSessions == 2;
    RawFtp a, b, c;
    QVERIFY(a.Connect(m_port).startsWith("220"));
    QVERIFY(b.Connect(m_port).startsWith("220"));
    if (atLogin) {
        // The server's limit counts sessions that have logged in.
        QVERIFY(a.Login("Kelv", "9617") && b.Login("Kelv", "9617"));
        QVERIFY(c.Connect(m_port).startsWith("220"));
        QVERIFY(c.Command("USER Kelv").startsWith("331"));
        QVERIFY(c.Command("PASS 9617").startsWith("421"));
    } else {
        QVERIFY(c.Connect(m_port).startsWith("421"));
    }
    QVERIFY(c.WaitClosed(5000));
    // A session that ends frees its place.
    QVERIFY(a.Command("QUIT").startsWith("221 Goodbye!!!"));
    QVERIFY(a.WaitClosed(5000));
    RawFtp d;
    bool bAccepted = false;
    // The place becomes free shortly after the QUIT, so connecting is tried again until it works.
    // The macro may evaluate its expression once more after a success; the flag keeps that from
    // opening another connection and taking another place.
    auto tryOnce = [&] {
        if (!bAccepted)
            bAccepted = d.Connect(m_port).startsWith("220") && (!atLogin || d.Login("Kelv", "9617"));
        return bAccepted;
    };
    QTRY_VERIFY_WITH_TIMEOUT(tryOnce(), 5000);
}

void TestKvFtpServer::idleSessionIsClosed()
{
    ServerSetup s;
    s.idleSeconds = 1;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    // The client sends nothing after its log-in. The server speaks first here: it announces the
    // end with 421 and then closes.
    QVERIFY(c.ReadReply(5000).startsWith("421"));
    QVERIFY(c.WaitClosed(5000));
}

void TestKvFtpServer::commandsOfAnUploadSession()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    // Commands that need a log-in are refused with 530, while PASS without a USER before it is a
    // wrong order and gets 503.
    QVERIFY(c.Command("PWD").startsWith("530"));
    QVERIFY(c.Command("MKD x").startsWith("530"));
    QVERIFY(!QFile::exists(m_root + QStringLiteral("/x")));
    QVERIFY(c.Command("PASS 9617").startsWith("503"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.Command("SYST").startsWith("215"));
    const QByteArray feat = c.Command("FEAT");
    // A reply of several lines starts with the code and a hyphen, has its features on lines that
    // begin with a space, and ends with the code and a space.
    QVERIFY(feat.startsWith("211-") && feat.contains(" EPSV\r\n") && feat.contains(" PASV\r\n") &&
            feat.contains(" SIZE\r\n") && feat.endsWith("211 End\r\n"));
    QCOMPARE(c.Command("PWD"), QByteArray("257 \"/\" is the current directory\r\n"));
    // In the root there is no parent to go to, so both spellings are refused instead of silently
    // staying where they are.
    QVERIFY(c.Command("CDUP").startsWith("550"));
    QVERIFY(c.Command("CWD ..").startsWith("550"));
    // The name holds a space, so everything after the command word belongs to it. The reply gives
    // the full path from the root, not the name as it was sent.
    QCOMPARE(c.Command("MKD order 1"), QByteArray("257 \"/order 1\" created\r\n"));
    QVERIFY(c.Command("MKD order 1").startsWith("550"));
    QVERIFY(c.Command("CWD order 1").startsWith("250"));
    QCOMPARE(c.Command("PWD"), QByteArray("257 \"/order 1\" is the current directory\r\n"));
    QVERIFY(c.Command("TYPE I").startsWith("200"));
    QVERIFY(c.Command("TYPE X").startsWith("504"));
    QVERIFY(c.Command("PORT 127,0,0,1,4,1").startsWith("502"));
    QVERIFY(c.Command("STOR a.jpg").startsWith("425")); // no passive connection yet
    QVERIFY(c.Store("a.jpg", QByteArray(1234, 'a')).startsWith("226"));
    // An upload without a single byte is a whole file too; the SIZE of 0 below relies on it.
    QVERIFY(c.Store("b.jpg", QByteArray()).startsWith("226"));
    QCOMPARE(c.Command("SIZE a.jpg"), QByteArray("213 1234\r\n"));
    // The absolute path starts at the server's root and gives the same folder the session is in.
    QCOMPARE(c.Command("SIZE /order 1/b.jpg"), QByteArray("213 0\r\n"));
    QVERIFY(c.Command("SIZE missing.jpg").startsWith("550"));
    // The time in the reply starts with the year, so a leading 2 is enough to tell a time from an
    // error text.
    QVERIFY(c.Command("MDTM a.jpg").startsWith("213 2"));

    // PASV works as well as EPSV.
    const QByteArray pasv = c.Command("PASV");
    QVERIFY2(pasv.startsWith("227 Entering Passive Mode (127,0,0,1,"), pasv.constData());
    QVERIFY(c.Command("EPSV ALL").startsWith("200"));

    QByteArray final;
    QCOMPARE(c.DataCommand("NLST", &final), QByteArray("a.jpg\r\nb.jpg\r\n"));
    QVERIFY(final.startsWith("226"));
    // Some clients send options for ls with LIST. "-la" must not be looked up as a file name: the
    // listing still shows the current folder.
    const QByteArray list = c.DataCommand("LIST -la", &final);
    QVERIFY(final.startsWith("226"));
    // Exactly the two files: no line with a total, and no entries for "." and "..".
    QCOMPARE(list.count("\r\n"), 2);
    QVERIFY(list.startsWith("-rw") && list.contains(" 1234 ") && list.contains(" a.jpg\r\n"));
    QCOMPARE(c.DataCommand("NLST /", &final), QByteArray("order 1\r\n"));

    QVERIFY(c.Command("RNTO c.jpg").startsWith("503"));
    // RNFR is needed again before the next RNTO, as it was before this one: a refused RNTO uses up
    // the name it was given.
    QVERIFY(c.Command("RNFR a.jpg").startsWith("350"));
    QVERIFY(c.Command("RNTO ../../c.jpg").startsWith("553"));
    QVERIFY(c.Command("RNFR a.jpg").startsWith("350"));
    QVERIFY(c.Command("RNTO /c.jpg").startsWith("250"));
    QCOMPARE(ReadAll(m_root + QStringLiteral("/c.jpg")), QByteArray(1234, 'a'));
    QVERIFY(c.Command("DELE b.jpg").startsWith("250"));
    QVERIFY(c.Command("DELE b.jpg").startsWith("550"));
    QVERIFY(c.Command("CDUP").startsWith("250"));
    // RMD works here because the folder is empty by now: a.jpg was moved to the root and b.jpg
    // deleted. The CDUP before it makes the relative name right and leaves the folder that is to
    // be removed.
    QVERIFY(c.Command("RMD order 1").startsWith("250"));
    QVERIFY(c.Command("NOOP").startsWith("200"));
    QVERIFY(c.Command("OPTS UTF8 ON").startsWith("200"));
    QVERIFY(c.Command("XYZZY").startsWith("502"));
    QCOMPARE(c.Command("QUIT"), QByteArray("221 Goodbye!!!\r\n"));
    QVERIFY(c.WaitClosed(5000));
    QCOMPARE(Entries(m_root), QStringList{"c.jpg"});
}

void TestKvFtpServer::accountWithoutWriteRight()
{
    ServerSetup s;
    s.mayWrite = false;
    QCOMPARE(Start(s), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    // The log-in itself succeeds. MKD and STOR are then refused with 550, the second even with a
    // data connection ready, so the cause is not the 425 of a missing one.
    QVERIFY(c.Command("MKD a").startsWith("550"));
    QVERIFY(c.OpenData());
    QVERIFY(c.Command("STOR a.jpg").startsWith("550"));
    QVERIFY(Entries(m_root).isEmpty());
}

void TestKvFtpServer::stopClosesThePort()
{
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    // Starting a running server succeeds and changes nothing: the session of c is still open and
    // ends just at the stop below.
    QCOMPARE(m_start(), int(KV_FTP_OK)); // already running
    QCOMPARE(m_stop(), int(KV_FTP_OK));
    QVERIFY(c.WaitClosed(5000));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(!probe.waitForConnected(5000));
    // Refused, and not merely timed out, means that no socket listens on the port any more.
    QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(m_stop(), int(KV_FTP_NOT_RUNNING));
    // It starts again with the configuration it was given.
    QCOMPARE(m_start(), int(KV_FTP_OK));
    RawFtp again;
    QVERIFY(again.Connect(m_port).startsWith("220"));
}

// The two results show when a setting is checked. Whatever can be judged from the records alone is
// refused by the set call; whether the root folder is there and is a folder is looked at when the
// server starts, so those two rows pass the first call.
void TestKvFtpServer::refusesBadSettings_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("setResult");
    QTest::addColumn<int>("startResult");
    QTest::newRow("empty root folder") << "empty root" << int(KV_FTP_BAD_SETTING) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("missing root folder") << "missing root" << int(KV_FTP_OK) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("root is a file") << "file root" << int(KV_FTP_OK) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("port 0") << "port 0" << int(KV_FTP_BAD_SETTING) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("empty user") << "empty user" << int(KV_FTP_BAD_SETTING) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("user without terminator") << "unterminated" << int(KV_FTP_BAD_SETTING) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("wrong record size") << "size" << int(KV_FTP_BAD_SETTING) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("no account record") << "no account" << int(KV_FTP_BAD_SETTING) << int(KV_FTP_BAD_SETTING);
    QTest::newRow("bad listen address") << "listen" << int(KV_FTP_BAD_SETTING) << int(KV_FTP_BAD_SETTING);
}

void TestKvFtpServer::refusesBadSettings()
{
    QFETCH(QString, what);
    QFETCH(int, setResult);
    QFETCH(int, startResult);
    ServerSetup s;
    // Start is not used here, since it would replace an empty root and a port of 0 with good
    // values and hide the setting under test.
    s.root = m_root;
    // Found before the setting is spoilt, so the probe at the end has a real port to try in the
    // rows that keep it.
    s.port = FreeTcpPort();
    if (what == QLatin1String("empty root"))
        s.root = QString();
    else if (what == QLatin1String("missing root"))
        s.root = m_root + QStringLiteral("/not-there");
    else if (what == QLatin1String("file root")) {
        s.root = m_src + QStringLiteral("/file");
        QVERIFY(WriteFile(s.root, 10));
    }
    else if (what == QLatin1String("port 0"))
        s.port = 0;
    else if (what == QLatin1String("empty user"))
        s.user = QString();
    else if (what == QLatin1String("listen"))
        s.listen = QStringLiteral("not-an-address");
    // The object lives to the end of the test, as its records are passed in three times. The
    // changes below are made to the finished records, because a ServerSetup cannot express them.
    Records rec(s);
    if (what == QLatin1String("port 0"))
        rec.server.iPort = 0;
    else if (what == QLatin1String("unterminated"))
        std::memset(rec.account.szUser, 'k', sizeof rec.account.szUser);
    else if (what == QLatin1String("size"))
        rec.server.dwSize = 952;
    else if (what == QLatin1String("no account"))
        rec.server.qwAccount = 0;
    QCOMPARE(m_set(&rec.server, &rec.limits), setResult);
    // Missing limits are refused whatever the rest holds. The good call is repeated after it
    // because the start below has to be judged by the configuration under test.
    QCOMPARE(m_set(&rec.server, nullptr), int(KV_FTP_BAD_SETTING));
    QCOMPARE(m_set(&rec.server, &rec.limits), setResult);
    // Rows refused by the set call expect the start to be refused too, so an earlier test's good
    // configuration must not be used in its place.
    QCOMPARE(m_start(), startResult);
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, s.port);
    QVERIFY(!probe.waitForConnected(3000));
}

void TestKvFtpServer::refusesBusyPort()
{
    // Holds the port with a listener of its own for the whole test; port 0 lets the system choose
    // it.
    QTcpServer busy;
    QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
    ServerSetup s;
    s.port = busy.serverPort();
    QCOMPARE(Start(s), int(KV_FTP_LISTEN_FAILED));
    // A start that failed must leave nothing half running, so the stop finds no server.
    QCOMPARE(m_stop(), int(KV_FTP_NOT_RUNNING));
}

// A client that sends its commands without waiting for the replies: two
// uploads asked for in one write. Each file the session claims is let go
// exactly once, so a later session stores the same names.
void TestKvFtpServer::pipelinedUploadsReleaseTheirClaims_data()
{
    // The row with one name twice has the session claim the same file again right after its first
    // upload, which must not be taken for another writer.
    QTest::addColumn<QByteArray>("second");  // the second upload's name
    QTest::addColumn<bool>("quit");          // the session ends before the later one
    QTest::newRow("two files, session ends") << QByteArray("f.txt") << true;
    QTest::newRow("two files, session stays") << QByteArray("f.txt") << false;
    QTest::newRow("one file twice, session ends") << QByteArray("e.txt") << true;
}

void TestKvFtpServer::pipelinedUploadsReleaseTheirClaims()
{
    QFETCH(QByteArray, second);
    QFETCH(bool, quit);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    // Four commands in one write. The second PASV and STOR reach the server while the first upload
    // is still waiting for its data connection, so they must be held back and not mixed with it.
    c.control.write("PASV\r\nSTOR e.txt\r\nPASV\r\nSTOR " + second + "\r\n");
    QVERIFY(c.control.waitForBytesWritten(5000));
    // PASV gives the port as two numbers after the four of the address: (127,0,0,1,156,64) means
    // 156 * 256 + 64 = 40000.
    const QRegularExpression port(QStringLiteral("\\(\\d+,\\d+,\\d+,\\d+,(\\d+),(\\d+)\\)"));
    // The loop reads the replies in the order in which they must come: 227, 150 and 226 for one
    // upload, then the same for the next. The second 227 may not come before the first 226.
    for (const QByteArray& body : {QByteArray("first e;"), QByteArray("second;")}) {
        const QByteArray pasv = c.ReadReply();
        const QRegularExpressionMatch m = port.match(QString::fromLatin1(pasv));
        QVERIFY2(pasv.startsWith("227") && m.hasMatch(), pasv.constData());
        QTcpSocket data;
        data.connectToHost(QHostAddress::LocalHost, quint16(m.captured(1).toUInt() * 256 + m.captured(2).toUInt()));
        QVERIFY(data.waitForConnected(5000));
        const QByteArray ok = c.ReadReply();
        QVERIFY2(ok.startsWith("150"), ok.constData());
        data.write(body);
        QVERIFY(data.waitForBytesWritten(5000));
        data.disconnectFromHost();
        if (data.state() != QAbstractSocket::UnconnectedState)
            QVERIFY(data.waitForDisconnected(5000));
        const QByteArray done = c.ReadReply();
        QVERIFY2(done.startsWith("226"), done.constData());
    }
    // The session ends, and holds nothing of its connection after it.
    bool closed = true;
    if (quit) {
        QVERIFY(c.Command("QUIT").startsWith("221"));
        closed = c.WaitClosed(5000);
    }
    // With one name used twice the later upload wins; with two names both files have to be there.
    QCOMPARE(ReadAll(m_root + QStringLiteral("/e.txt")), second == "e.txt" ? QByteArray("second;") : QByteArray("first e;"));
    if (second != "e.txt")
        QCOMPARE(ReadAll(m_root + QLatin1Char('/') + QString::fromLatin1(second)), QByteArray("second;"));
    // A later session writes both names again.
    RawFtp later;
    QVERIFY(later.Connect(m_port).startsWith("220"));
    QVERIFY(later.Login("Kelv", "9617"));
    // A claim that was not released would be answered with 450 here, and one released twice could
    // harm a claim made since. In the row with one name the file is stored twice in a row.
    for (const QByteArray& name : {QByteArray("e.txt"), second}) {
        const QByteArray r = later.Store(name, "later " + name);
        QVERIFY2(r.startsWith("226"), r.constData());
        QCOMPARE(ReadAll(m_root + QLatin1Char('/') + QString::fromLatin1(name)), "later " + name);
    }
    QVERIFY(later.Command("QUIT").startsWith("221"));
    // The first session stayed open while another replaced its files, and it has to be usable
    // after that.
    if (!quit)
        QVERIFY(c.Command("NOOP").startsWith("200"));
    QVERIFY(closed);
    QVERIFY(UploadTemporaries(m_root).isEmpty());
}

// REST before STOR: the upload goes on where the file ends, in place,
// as an append does; any other marker is refused before data is taken.
void TestKvFtpServer::restartedUpload_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QByteArray>("rest");   // the REST line
    QTest::addColumn<QByteArray>("restReply");
    QTest::addColumn<QByteArray>("storReply");
    QTest::addColumn<QByteArray>("after");  // null: no file
    const QByteArray half("first half;");
    // "first half;" is 11 bytes long, so REST 11 points exactly at its end and the new data is
    // added there.
    QTest::newRow("at the file's end") << half << QByteArray("REST 11") << QByteArray("350") << QByteArray("226")
                                       << half + "second half";
    QTest::newRow("at 0: the whole file") << half << QByteArray("REST 0") << QByteArray("350") << QByteArray("226")
                                          << QByteArray("second half");
    QTest::newRow("at 0, no file") << QByteArray() << QByteArray("REST 0") << QByteArray("350") << QByteArray("226")
                                   << QByteArray("second half");
    // A marker within the file, or beyond its end by one byte, is accepted by REST itself, which
    // does not know the file yet. It is STOR that compares it with the file's size and refuses.
    QTest::newRow("short of the end") << half << QByteArray("REST 5") << QByteArray("350") << QByteArray("554") << half;
    QTest::newRow("beyond the end") << half << QByteArray("REST 12") << QByteArray("350") << QByteArray("554") << half;
    QTest::newRow("no file") << QByteArray() << QByteArray("REST 11") << QByteArray("350") << QByteArray("554")
                             << QByteArray();
    // A REST that was refused must leave no marker behind: the STOR after it replaces the whole
    // file as if no REST had been sent.
    QTest::newRow("not a number") << half << QByteArray("REST 1x") << QByteArray("501") << QByteArray("226")
                                  << QByteArray("second half");
    QTest::newRow("negative") << half << QByteArray("REST -1") << QByteArray("501") << QByteArray("226")
                              << QByteArray("second half");
    // Twenty nines are more than 64 bits can hold, so the number must be refused and not wrap
    // round to some other marker.
    QTest::newRow("huge") << half << QByteArray("REST 99999999999999999999") << QByteArray("501")
                          << QByteArray("226") << QByteArray("second half");
}

void TestKvFtpServer::restartedUpload()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, rest);
    QFETCH(QByteArray, restReply);
    QFETCH(QByteArray, storReply);
    QFETCH(QByteArray, after);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    const QString path = m_root + QStringLiteral("/photo.jpg");
    if (!before.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    struct stat was;
    // Kept for the comparison below: just a file that existed before has an inode number to
    // compare with.
    const bool existed = ::stat(QFile::encodeName(path).constData(), &was) == 0;
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.Command("FEAT").contains(" REST STREAM\r\n"));
    QVERIFY(c.Command("TYPE I").startsWith("200"));
    // The marker waits through the commands that open the data connection.
    const QByteArray r = c.Command(rest);
    QVERIFY2(r.startsWith(restReply), r.constData());
    const QByteArray stored = c.Upload("STOR", "photo.jpg", "second half");
    QVERIFY2(stored.startsWith(storReply), stored.constData());
    QVERIFY(c.Command("NOOP").startsWith("200"));
    if (after.isNull())
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(ReadAll(path), after);
    if (existed && rest == "REST 11") {
        // In place: the same file.
        struct stat now;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &now) == 0);
        QCOMPARE(now.st_ino, was.st_ino);
    }
    // A marker is for the next transfer only.
    QVERIFY(c.Store("photo.jpg", "whole").startsWith("226"));
    QVERIFY(c.Command("NOOP").startsWith("200"));
    QCOMPARE(ReadAll(path), QByteArray("whole"));
    QVERIFY(UploadTemporaries(m_root).isEmpty());
}

// A restarted upload that does not end whole leaves the file as it was,
// as a failed append does: cut, aborted, or answered to a client that has
// gone without reading the reply.
void TestKvFtpServer::restartedUploadThatFailsIsCutBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("data connection reset") << "reset";
    QTest::newRow("ABOR") << "abor";
    QTest::newRow("client killed, reply unread") << "unread";
}

void TestKvFtpServer::restartedUploadThatFailsIsCutBack()
{
    QFETCH(QString, how);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    const QString path = m_root + QStringLiteral("/photo.jpg");
    // The length is the marker in the REST command below; the two must be changed together.
    const QByteArray half(70000, 'h');
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(half) == half.size());
    }
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.OpenData());
    QVERIFY(c.Command("REST 70000").startsWith("350"));
    QVERIFY(c.Command("STOR photo.jpg").startsWith("150"));
    c.data->write(QByteArray(50000, 'r'));
    QVERIFY(c.data->waitForBytesWritten(5000));
    // The size grows under the final name, since a restarted upload writes into the file itself:
    // 70000 + 50000 = 120000. Waiting for it makes sure there is something to cut off again.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(120000), 5000);
    if (how == QLatin1String("reset")) {
        // As in abortedUploadLeavesNoFile, closing with a linger time of 0 sends a reset, so the
        // server sees a failed transfer.
        const struct linger hard = {1, 0};
        QVERIFY(::setsockopt(int(c.data->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard) == 0);
        c.data->abort();
        const QByteArray r = c.ReadReply();
        QVERIFY2(r.startsWith("426") || r.startsWith("451"), r.constData());
        QVERIFY(c.Command("NOOP").startsWith("200"));
    } else if (how == QLatin1String("abor")) {
        const QByteArray r = c.Command("ABOR");
        QVERIFY2(r.startsWith("426") || r.startsWith("226"), r.constData());
        if (r.startsWith("426"))
            QVERIFY(c.ReadReply().startsWith("226"));
        QVERIFY(c.Command("NOOP").startsWith("200"));
    } else {
        // Here the data ends in order and the server answers 226. The file is cut back just
        // because the reply stays unread in the control connection when it is closed.
        c.data->disconnectFromHost();
        if (c.data->state() != QAbstractSocket::UnconnectedState)
            QVERIFY(c.data->waitForDisconnected(5000));
        pollfd p = {int(c.control.socketDescriptor()), POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 10000), 1);
        c.control.abort();
        RawFtp other;
        QVERIFY(other.Connect(m_port).startsWith("220"));
        QVERIFY(other.Command("NOOP").startsWith("200"));
    }
    // Compared by content and not by size, so the first 70000 bytes are known to be untouched.
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(path), half, 5000);
    QVERIFY(UploadTemporaries(m_root).isEmpty());
}

// lftp resumes an upload with REST and STOR ("put -c"): the file is whole.
void TestKvFtpServer::restartWithLftp()
{
    const QString lftp = QStandardPaths::findExecutable(QStringLiteral("lftp"));
    if (lftp.isEmpty())
        QSKIP("lftp is not installed");
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QVERIFY(WriteFile(m_src + QStringLiteral("/big.jpg"), 3 * 1024 * 1024 + 17, 5));
    const QByteArray whole = ReadAll(m_src + QStringLiteral("/big.jpg"));
    {
        QFile f(m_root + QStringLiteral("/big.jpg"));
        // The file starts out as the first 1234567 of its 3145745 bytes, cut at a place that is no
        // round block size.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(whole.left(1234567)) == 1234567);
    }
    QProcess p;
    // The debug output and the error output go into one log, so a failure can show the whole
    // exchange.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(lftp, {QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("Kelv,9617"), QStringLiteral("-p"),
                   QString::number(m_port), QStringLiteral("-e"),
                   QStringLiteral("set net:max-retries 1; set ftp:ssl-allow no; put -c %1; bye")
                       .arg(m_src + QStringLiteral("/big.jpg")),
                   QStringLiteral("127.0.0.1")});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray log = p.readAll();
    QVERIFY2(p.exitCode() == 0, log.constData());
    // A client that gave up on resuming and sent the file from the start would also end with a
    // whole file. The log proves that the marker was sent and that a 350 was among the replies.
    QVERIFY2(log.contains("REST 1234567") && log.contains("<--- 350") && log.contains("STOR big.jpg"),
             log.constData());
    QCOMPARE(ReadAll(m_root + QStringLiteral("/big.jpg")), whole);
}

// The incoming folder's own folders ("xml", where order files arrive, and
// the station's other names) are not the clients' to rename, remove or
// write over; what is in them is.
void TestKvFtpServer::stationFoldersStay_data()
{
    // The last command of each row is the one under test; those before it bring the session into
    // place or are refused on the way. Names count as the station's own in other letter cases as
    // well, as "XML" shows, and by whatever path they are reached.
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArray>("reply"); // of the last command
    QTest::newRow("rename xml") << QByteArrayList{"RNFR xml"} << QByteArray("550");
    QTest::newRow("rename xml by another path") << QByteArrayList{"CWD order", "RNFR ../xml"} << QByteArray("550");
    // RMD xml is refused too, so the rename is tried with the folder still there.
    QTest::newRow("rename onto xml") << QByteArrayList{"RMD xml", "RNFR order", "RNTO xml"} << QByteArray("550");
    QTest::newRow("rename onto XML") << QByteArrayList{"RNFR order", "RNTO XML"} << QByteArray("550");
    QTest::newRow("rename onto Restore") << QByteArrayList{"RNFR order", "RNTO Restore"} << QByteArray("550");
    QTest::newRow("remove xml") << QByteArrayList{"RMD xml"} << QByteArray("550");
    QTest::newRow("remove /xml/") << QByteArrayList{"RMD /order/../xml/"} << QByteArray("550");
    QTest::newRow("delete xml") << QByteArrayList{"DELE xml"} << QByteArray("550");
    QTest::newRow("store xml") << QByteArrayList{"RMD xml", "STOR xml"} << QByteArray("550");
    QTest::newRow("store over clientdata") << QByteArrayList{"STOR clientdata"} << QByteArray("550");
    QTest::newRow("store Queue2") << QByteArrayList{"STOR Queue2"} << QByteArray("550");
    QTest::newRow("append to DiskSpace.xml") << QByteArrayList{"APPE DiskSpace.xml"} << QByteArray("550");
}

void TestKvFtpServer::stationFoldersStay()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, reply);
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/xml")));
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/order")));
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QByteArray r;
    for (const QByteArray& command : commands) {
        if (command.startsWith("STOR") || command.startsWith("APPE"))
            QVERIFY(c.OpenData());
        r = c.Command(command);
        // These commands have to fail wherever they stand in the row, also as a step before the
        // last, where the reply would otherwise go unchecked.
        if (command.startsWith("RMD xml") || command.startsWith("RNFR xml") || command.startsWith("RNFR ../xml"))
            QVERIFY2(r.startsWith("550"), r.constData());
    }
    QVERIFY2(r.startsWith(reply), r.constData());
    // 550 has many causes. The text makes sure that the reason is the reserved name and not, say,
    // a folder that is not empty or a missing file.
    QVERIFY2(r.contains("station's own"), r.constData());
    QVERIFY(QFileInfo(m_root + QStringLiteral("/xml")).isDir());
    QCOMPARE(Entries(m_root), (QStringList{"order", "xml"}));
    // The folders may still be made, and what arrives in them is the clients'.
    QVERIFY(c.Command("CWD /").startsWith("250"));
    QVERIFY(c.Command("MKD png").startsWith("257"));
    QVERIFY(c.Store("xml/order.xml", "<Kelv/>").startsWith("226"));
    QVERIFY(c.Command("RNFR xml/order.xml").startsWith("350"));
    QVERIFY(c.Command("RNTO xml/renamed.xml").startsWith("250"));
    QVERIFY(c.Command("RNFR xml/renamed.xml").startsWith("350"));
    // The names are reserved directly under the root alone: a file called xml inside order is the
    // client's to make and to delete.
    QVERIFY(c.Command("RNTO order/xml").startsWith("250"));
    QVERIFY(c.Command("DELE order/xml").startsWith("250"));
    QVERIFY(c.Command("MKD order/Restore").startsWith("257"));
    QVERIFY(c.Command("RMD order/Restore").startsWith("250"));
    // Making a missing station folder is allowed, but from then on it is protected like the
    // others, even though it is empty.
    QVERIFY(c.Command("RMD png").startsWith("550"));
    QCOMPARE(Entries(m_root), (QStringList{"order", "png", "xml"}));
}

// An order file replaced by an upload of the same name. One that names
// another data folder is another kiosk order: it is handed on under a name
// of its own beside it at once, as it was stored. One that names the same
// data folder (a correction), or that is no order, is kept hidden for a
// take-back while the session is silent, and goes once the session speaks,
// or once the upload that replaced it has been taken away (the station
// loaded the order and removed its upload) while the session stays silent.
// Files replaced outside the order-file folder are never handed on.
void TestKvFtpServer::replacedOrderFile_data()
{
    // "Handed on" means that the replaced file appears as a file of its own beside the new one.
    // That needs three things together: the order-file folder, a replaced file that names a data
    // folder, and a new file that does not name the same one.
    QTest::addColumn<QString>("folder");  // where the file is stored
    QTest::addColumn<QString>("first");   // the data folder the first file names; empty: no order
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("end");     // how the silent session's kept file is let go
    QTest::addColumn<bool>("bHandedOn");
    QTest::newRow("another data folder") << "xml" << "K1" << "K2" << "speaks" << true;
    // What decides is the file being replaced: its order would be lost, whatever the new file
    // holds.
    QTest::newRow("another data folder, the second no order") << "xml" << "K1" << "" << "speaks" << true;
    QTest::newRow("the same data folder, the session speaks") << "xml" << "K1" << "K1" << "speaks" << false;
    QTest::newRow("the same data folder, its upload taken away") << "xml" << "K1" << "K1" << "removed" << false;
    // The file replaced is no order, so it is dropped in the end even though the new one is.
    QTest::newRow("no order file replaced, its upload taken away") << "xml" << "" << "K1" << "removed" << false;
    QTest::newRow("outside the order-file folder") << "K0" << "K1" << "K2" << "removed" << false;
}

void TestKvFtpServer::replacedOrderFile()
{
    QFETCH(QString, folder);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, end);
    QFETCH(bool, bHandedOn);
    QCOMPARE(Start(ServerSetup()), int(KV_FTP_OK));
    QVERIFY(QDir().mkpath(m_root + "/" + folder));
    // Builds the smallest order file with a data folder and a page count, or a plain text if no
    // folder is given.
    auto order = [](const QString& data, int iPages) {
        if (data.isEmpty())
            return QByteArray("not an order file\n");
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kelv>\r\n <Section Name=\"JobInfo\">\r\n"
                              "  <Key data=\"%1\">Data_Folder</Key>\r\n  <Key data=\"%2\">Total_Pages</Key>\r\n"
                              " </Section>\r\n</Kelv>\r\n")
            .arg(data)
            .arg(iPages)
            .toUtf8();
    };
    // The page counts differ, so the two files have different content even when they name the same
    // data folder, and the checks can tell which of them was kept.
    const QByteArray one = order(first, 1), two = order(second, 2);
    RawFtp c;
    QVERIFY(c.Connect(m_port).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    const QByteArray path = (folder + "/O.xml").toUtf8();
    QVERIFY(c.Store(path, one).startsWith("226"));
    QVERIFY(c.Store(path, two).startsWith("226"));
    const QString stored = m_root + "/" + folder + "/O.xml";
    const QString handed = m_root + "/" + folder + "/O_2.xml";
    QCOMPARE(ReadAll(stored), two);
    // The session is silent now: its last upload is not settled.
    if (bHandedOn) {
        QCOMPARE(ReadAll(handed), one);
        QCOMPARE(UploadTemporaries(m_root), QStringList());
        // Speaking settles the last upload. The file handed on must outlast that, since it is no
        // longer a copy kept for a take-back.
        QVERIFY(c.Command("NOOP").startsWith("200"));
        QCOMPARE(ReadAll(handed), one);
        QCOMPARE(ReadAll(stored), two);
        return;
    }
    QVERIFY(!QFileInfo::exists(handed));
    // The one temporary is the replaced file, kept hidden so that it can be put back if the client
    // turns out not to have read the reply.
    QCOMPARE(UploadTemporaries(m_root).size(), 1);
    if (end == "speaks")
        QVERIFY(c.Command("NOOP").startsWith("200"));
    else
        QVERIFY(QFile::remove(stored));
    QTRY_COMPARE_WITH_TIMEOUT(UploadTemporaries(m_root), QStringList(), 5000);
    QVERIFY(!QFileInfo::exists(handed));
    // With the upload taken away the folder must be empty: putting the old file back now would
    // bring a finished order in again.
    QCOMPARE(Entries(m_root + "/" + folder), end == "speaks" ? QStringList{"O.xml"} : QStringList());
    QVERIFY(c.Command("NOOP").startsWith("200"));
}

QTEST_GUILESS_MAIN(TestKvFtpServer)
#include "tst_kvftpserver.moc"
