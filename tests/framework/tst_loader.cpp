/*
 * Drives CKVTool5 against small real plug-in libraries and checks both the objects it returns and
 * whether the library stays mapped in the process. Tests create an object by path, use it through
 * CTestPlugin5, then release it through the address of their pointer, which is set to null. A
 * MessageRecorderScope collects the loader's messages where a test expects or rules them out; one
 * test leaves it out to see the real box. The rest covers path resolution, byte order helpers and
 * the mutex of each source file.
 */
#include "KVTool5.h"
#include "PluginPath.h"
#include "TesselPlaces.h"
#include "TestPlugin5.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

QMutex* OtherFileMutex();

using tessel::test::MessageRecorderScope;

namespace {

// The test run must set TEST_PLUGIN_DIR. Unset, it gives an empty string, and "/TestGood" would
// then resolve to the program folder.
QString PluginDir() { return QString::fromLocal8Bit(qgetenv("TEST_PLUGIN_DIR")); }

// Whether the library file is mapped into this process.
bool IsMapped(const QString& strFile)
{
    // Linux lists each mapped file here with its full path, so finding the path means the library
    // is still loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The list holds real paths, so symbolic links are resolved first. The file must exist: a
    // missing one gives an empty string, which is found in any text.
    const QByteArray want = QFileInfo(strFile).canonicalFilePath().toLocal8Bit();
    return maps.readAll().contains(want);
}

} // namespace

class TestLoader : public QObject
{
    Q_OBJECT

private slots:
    void missingLibraryShowsErrorThenValidLoads();
    void libraryWithoutFactory();
    void factoryReturningNull();
    void factoryOutOfMemory();
    void independentObjectsShareTheLibrary();
    void sharedObjectSurvivesFirstRelease();
    void releaseOfNullDoesNothing();
    void resolvesRequestedNames_data();
    void resolvesRequestedNames();
    void neverLoadsFromCurrentFolder();
    void failureOnWorkerThreadReachesGuiThread();
    void threadsLoadAndReleaseOneLibrary();
    void byteSwap_data();
    void byteSwap();
    void systemEndian();
    void mutexPerSourceFile();
};

void TestLoader::missingLibraryShowsErrorThenValidLoads()
{
    MessageRecorderScope rec;
    CKVTool5 tool;
    void* p = tool.CreateRZ7Class(PluginDir() + QStringLiteral("/NoSuchPlugin.dll"));
    QVERIFY(!p);
    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.messages().at(0).strTitle, QStringLiteral("Error"));
    QVERIFY(rec.messages().at(0).kind == tessel::MessageKind::About);
    QVERIFY(rec.texts().at(0).contains(QStringLiteral("NoSuchPlugin")));

    auto* pGood = static_cast<CTestPlugin5*>(tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestGood")));
    QVERIFY(pGood);
    QCOMPARE(pGood->Value(), 42);
    // A new object starts with one reference, held by its creator.
    QCOMPARE(pGood->Counter(), 1);
    tool.ReleaseRZ7Class(&pGood);
    QVERIFY(!pGood);
    // Still the one message from the failed load; a successful load adds none.
    QCOMPARE(rec.count(), 1);
}

void TestLoader::libraryWithoutFactory()
{
    MessageRecorderScope rec;
    CKVTool5 tool;
    // The request says .dll but the file on disk is .so, and IsMapped needs the name of the real
    // file.
    const QString path = PluginDir() + QStringLiteral("/TestNoExport.so");
    QVERIFY(!tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestNoExport.dll")));
    QCOMPARE(rec.count(), 1);
    QVERIFY(rec.texts().at(0).contains(QStringLiteral("CreateClassOnce")));
    // The library did open, so the loader has to close it again once the factory is not found.
    QVERIFY(!IsMapped(path));
}

void TestLoader::factoryReturningNull()
{
    MessageRecorderScope rec;
    CKVTool5 tool;
    QVERIFY(!tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestNullFactory")));
    // A null from the factory is passed on silently, unlike a missing file or a missing export.
    QCOMPARE(rec.count(), 0);
    QVERIFY(!IsMapped(PluginDir() + QStringLiteral("/TestNullFactory.so")));
}

void TestLoader::factoryOutOfMemory()
{
    MessageRecorderScope rec;
    CKVTool5 tool;
    // Both forms of operator new in this plug-in fail, one by throwing and one by null. An
    // exception leaving this call would fail the test.
    QVERIFY(!tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestNoMemory")));
    QVERIFY(!IsMapped(PluginDir() + QStringLiteral("/TestNoMemory.so")));
}

void TestLoader::independentObjectsShareTheLibrary()
{
    CKVTool5 tool;
    const QString path = PluginDir() + QStringLiteral("/TestGood.so");
    int iFirst = 0, iSecond = 0;
    auto* a = static_cast<CTestPlugin5*>(tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestGood")));
    // Another spelling of the same file: both requests resolve to TestGood.so, yet each makes a
    // new object.
    auto* b = static_cast<CTestPlugin5*>(tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestGood.dll")));
    QVERIFY(a && b && a != b);
    a->SetDestroyCounter(&iFirst);
    b->SetDestroyCounter(&iSecond);
    tool.ReleaseRZ7Class(&a);
    QCOMPARE(iFirst, 1);
    QCOMPARE(iSecond, 0);
    // The code of b lies in the library, so unloading it with a would make the next call crash.
    QVERIFY(IsMapped(path));
    QCOMPARE(b->Value(), 42);
    tool.ReleaseRZ7Class(&b);
    QCOMPARE(iSecond, 1);
    QVERIFY(!IsMapped(path));
}

void TestLoader::sharedObjectSurvivesFirstRelease()
{
    CKVTool5 tool;
    int iDestroyed = 0;
    auto* pCreator = static_cast<CTestPlugin5*>(tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestGood")));
    QVERIFY(pCreator);
    pCreator->SetDestroyCounter(&iDestroyed);
    CTestPlugin5* pHolder = pCreator;
    // Adds a reference for the second pointer, taking the count from 1 to 2. Without it the first
    // release would destroy the object under pHolder.
    QVERIFY(pHolder->QueryClassOnce());
    QCOMPARE(pHolder->Counter(), 2);
    // Clears only the pointer passed in; pHolder keeps its address and the remaining reference.
    tool.ReleaseRZ7Class(&pCreator);
    QVERIFY(!pCreator);
    QCOMPARE(iDestroyed, 0);
    QCOMPARE(pHolder->Value(), 42);
    tool.ReleaseRZ7Class(&pHolder);
    QVERIFY(!pHolder);
    QCOMPARE(iDestroyed, 1);
}

void TestLoader::releaseOfNullDoesNothing()
{
    CKVTool5 tool;
    CTestPlugin5* p = nullptr;
    tool.ReleaseRZ7Class(&p);
    QVERIFY(!p);
    // A null address gives the template nothing to deduce its type from, so it is named here.
    tool.ReleaseRZ7Class<CTestPlugin5>(nullptr);
}

void TestLoader::resolvesRequestedNames_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("resolved");
    const QString prog = tessel::ProgramFolder();
    QTest::newRow("folder/Name") << "/opt/x/CKvBmpDoc5" << "/opt/x/CKvBmpDoc5.so";
    QTest::newRow("folder/Name.dll") << "/opt/x/CKvBmpDoc5.dll" << "/opt/x/CKvBmpDoc5.so";
    QTest::newRow("folder/Name.DLL") << "/opt/x/CKvBmpDoc5.DLL" << "/opt/x/CKvBmpDoc5.so";
    // Backslashes become slashes and ".." is folded: \opt\x\..\y turns into /opt/y.
    QTest::newRow("backslashes") << "\\opt\\x\\..\\y\\CKvBmpDoc5.dll" << "/opt/y/CKvBmpDoc5.so";
    QTest::newRow("./Name.dll") << "./CKvImgRW5.dll" << prog + "/CKvImgRW5.so";
    QTest::newRow("bare") << "KVFtpServer" << prog + "/KVFtpServer.so";
    // A lone leading slash means the program folder, not the root of the file system.
    QTest::newRow("empty folder") << "/CKvTextDoc5" << prog + "/CKvTextDoc5.so";
    QTest::newRow("relative folder") << "sub/CKvTextDoc5" << prog + "/sub/CKvTextDoc5.so";
}

void TestLoader::resolvesRequestedNames()
{
    QFETCH(QString, requested);
    QFETCH(QString, resolved);
    QCOMPARE(tessel::ResolvePluginPath(requested), resolved);
}

void TestLoader::neverLoadsFromCurrentFolder()
{
    QTemporaryDir cwd;
    // A loadable copy must lie in the current folder, or the failed load below would prove
    // nothing.
    QVERIFY(QFile::copy(PluginDir() + QStringLiteral("/TestGood.so"), cwd.path() + QStringLiteral("/TestGood.so")));
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    MessageRecorderScope rec;
    CKVTool5 tool;
    void* p = tool.CreateRZ7Class(QStringLiteral("./TestGood.dll"));
    // Restored before the checks, because a failing QVERIFY returns at once and would leave later
    // tests in the temporary folder.
    QDir::setCurrent(old);
    QVERIFY(!p);
    QCOMPARE(rec.count(), 1);
    QVERIFY(!IsMapped(cwd.path() + QStringLiteral("/TestGood.so")));
}

void TestLoader::failureOnWorkerThreadReachesGuiThread()
{
    // No recorder: the real box must appear, in the GUI thread, while the
    // worker gets its null at once.
    QString strShown;
    bool bShownInGui = false;
    QTimer closer;
    closer.setInterval(20);
    // A modal box runs its own event loop, in which this timer still fires. It polls every 20 ms,
    // notes the box's text and thread, and closes it so the test can go on.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strShown = box->windowTitle() + QLatin1Char('|') + box->text();
            bShownInGui = QThread::currentThread() == qApp->thread();
            box->accept();
        }
    });
    closer.start();

    // Starts as non-null, so a null afterwards shows that the worker really stored its result.
    void* pResult = reinterpret_cast<void*>(1);
    QThread* pWorker = QThread::create([&] {
        CKVTool5 tool;
        pResult = tool.CreateRZ7Class(PluginDir() + QStringLiteral("/Missing.dll"));
    });
    pWorker->start();
    // This wait runs no event loop in the GUI thread, so no box can be closed meanwhile; a worker
    // that waited for the user would time out here.
    QVERIFY(pWorker->wait(10000));
    delete pWorker;
    QVERIFY(!pResult);
    // Runs the event loop until the timer has seen the box.
    QTRY_VERIFY_WITH_TIMEOUT(!strShown.isEmpty(), 10000);
    QVERIFY(bShownInGui);
    QVERIFY(strShown.startsWith(QStringLiteral("Error|")));
    QVERIFY(strShown.contains(QStringLiteral("Missing")));
}

// Print threads and the window make and release objects of the same library
// at once, the last release unloading it while another thread has just loaded
// it: every object must still be made.
void TestLoader::threadsLoadAndReleaseOneLibrary()
{
    MessageRecorderScope rec;
    // Counted from four threads at once, hence atomic.
    QAtomicInt iFailed;
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&] {
            CKVTool5 tool;
            for (int i = 0; i < 1500; ++i) {
                // Each thread has its own tool; what they contend for is the library, over 4 x
                // 1500 = 6000 loads.
                auto* p = static_cast<CTestPlugin5*>(tool.CreateRZ7Class(PluginDir() + QStringLiteral("/TestGood")));
                if (!p || p->Value() != 42) {
                    iFailed.ref();
                    continue;
                }
                tool.ReleaseRZ7Class(&p);
            }
        });
        threads.last()->start();
    }
    // The threads use iFailed by reference, so they must end before this function returns.
    for (QThread* pThread : threads) {
        QVERIFY(pThread->wait(120000));
        delete pThread;
    }
    // Checked before the count, so that a failure prints the loader's own messages.
    QVERIFY2(rec.texts().isEmpty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
    QCOMPARE(iFailed.loadRelaxed(), 0);
}

void TestLoader::byteSwap_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("4") << QByteArray::fromHex("01020304") << QByteArray::fromHex("04030201");
    QTest::newRow("3") << QByteArray::fromHex("010203") << QByteArray::fromHex("030201");
    QTest::newRow("2") << QByteArray::fromHex("0102") << QByteArray::fromHex("0201");
    QTest::newRow("1") << QByteArray::fromHex("01") << QByteArray::fromHex("01");
    // With length zero the buffer holds only the guard byte, which must stay as it is.
    QTest::newRow("0") << QByteArray() << QByteArray();
}

void TestLoader::byteSwap()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QByteArray buf = in;
    buf.append('\xEE'); // a guard byte beyond the swapped range
    // Reverses the whole range in place, odd lengths too: 01 02 03 becomes 03 02 01.
    CKVTool5().ByteSwap(reinterpret_cast<unsigned char*>(buf.data()), in.size());
    QCOMPARE(buf.left(in.size()), out);
    QCOMPARE(buf.at(in.size()), '\xEE');
}

void TestLoader::systemEndian()
{
    // The expected value follows the byte order Qt was built for, so the test holds on either kind
    // of machine.
    QCOMPARE(CKVTool5().SystemEndian(), Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0x4949 : 0x4D4D);
}

void TestLoader::mutexPerSourceFile()
{
    QMutex* mine = Kelv_RZ7_Mutex();
    QVERIFY(mine);
    // Repeated calls within one source file must give the same mutex, or locking it would exclude
    // nobody.
    QCOMPARE(Kelv_RZ7_Mutex(), mine);
    QVERIFY(OtherFileMutex());
    // OtherFileMutex makes the same call from mutex_probe.cpp and must get a different one.
    QVERIFY(OtherFileMutex() != mine);
}

// Creates a full QApplication, which the message box test needs.
QTEST_MAIN(TestLoader)
#include "tst_loader.moc"
