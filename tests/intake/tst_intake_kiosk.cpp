// Kiosk orders: the checks of names and numbers, the order reader, and
// orders loaded into works by the main window (items, copies, service
// records, refused orders, the upload's removal, orders brought back from a
// backup).

#include "BackupSteps.h"
#include "C837MiniLab.h"
#include "FtpTestSupport.h"
#include "KVFtpServer.h"
#include "CCopyThread.h"
#include "CMonitorThread.h"
#include "CopyPlacement.h"
#include "CKvListItem5.h"
#include "HostilePictures.h"
#include "IntakeTestSupport.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskOrders.h"
#include "KioskPaths.h"
#include "KvPictureWhole.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "ProfileSnapshot.h"
#include "TestSupport.h"
#include "UploadRemoval.h"
#include "WorkPrintCounts.h"

#include <QDir>
#include <QLibrary>
#include <QScopeGuard>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using namespace tessel::test;
using namespace tessel::intake;

namespace {

QString Profile(const QString& strFile, const QString& strSection, const QString& strKey)
{
    CKVTool5 tool;
    QString v;
    tool.ReadProfile(strSection, strKey, v, QStringLiteral("<none>"), strFile);
    return v;
}

QVariant UserData(CKvListItem5* pList, int i, int iKey)
{
    QVariant v;
    return pList->GetItemUserData(i, iKey, &v) ? v : QVariant();
}

// The station in its test places, with its kiosk folders and works open to
// the test.
// The quiet time of the copy threads made while it lives.
struct QuietTime
{
    explicit QuietTime(qint64 llMs) { CCopyThread::SetDefaultQuietTime(llMs); }
    ~QuietTime() { CCopyThread::SetDefaultQuietTime(CCopyThread::kQuietMs); }
};

class KioskStation : public C837MiniLab
{
public:
    // Without bWatch the monitor is stopped, so that the orders a test
    // writes into the incoming folder are not copied behind its back.
    explicit KioskStation(bool bWatch = false) : C837MiniLab(0, 0, QString())
    {
        if (!bWatch && m_pMonitorThread)
            m_pMonitorThread->Stop();
    }
    ~KioskStation() override
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
    QString Incoming() const { return m_setting.m_strIncomeImgFolder; }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    QString Process() const { return m_setting.m_strProcessImgFolder; }
    QString Records() const { return m_strDataFolder; }
    const QList<MINILAB_WORK_INFO*>& Works() const { return m_lstEditWorks; }
    int CurrentWork() const { return m_iCurrentWork; }
    const QStringList& CopiedOrders() const { return m_lstWaitOrderXml; }
    int QueuedCopies() const { return m_pCopyThread ? m_pCopyThread->QueuedJobs() : 0; }
    // An order as the copy thread leaves it: the upload in the incoming
    // folder and its copy in the print-job folder.
    QString Arrive(const QString& strData, const QList<KioskJob>& jobs, const ProfileKeys& extra = {})
    {
        const QString strUpload = MakeKioskUpload(Incoming(), strData, jobs, extra);
        QDir().mkpath(Jobs() + "/" + strData);
        for (const QString& strName : QDir(Incoming() + "/" + strData).entryList(QDir::Files))
            QFile::copy(Incoming() + "/" + strData + "/" + strName, Jobs() + "/" + strData + "/" + strName);
        QFile::copy(strUpload, Jobs() + "/xml/" + strData + ".xml");
        return Jobs() + "/xml/" + strData + ".xml";
    }
    void SetQuota(int64_t llBytes) { m_setting.m_llMaxProcessDiskSpace = llBytes; }
    CCopyThread* Copy() const { return m_pCopyThread; }
    bool MoveThreadMade() const { return m_pMoveThread != nullptr; }
    void Load(const QString& strXml, const QList<MINILAB_SELECT_PRINTER_INFO>& printers = {})
    {
        loadOXM({{strXml, printers}}, 0);
    }
    // The work dialog's Close: the work goes from the list; the last one
    // closes the dialog.
    void CloseWorkInDialog(int iWork)
    {
        delete m_lstEditWorks.takeAt(iWork);
        if (m_lstEditWorks.isEmpty())
            closeWorkImageDialog();
    }
    bool DialogSwitchPending() const { return m_dialogTimer.isActive(); }
};

// Every file of the kiosk's data folder "ord" sent into the station's
// incoming folder, in name order; their names.
QStringList SendDataFolder(const QString& strKiosk, const QString& strIncoming)
{
    const QStringList names = QDir(strKiosk + "/ord").entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (!Write(strIncoming + "/ord/" + name, Read(strKiosk + "/ord/" + name)))
            return {};
    return names;
}

KioskJob PhotoJob(int iPaperId, QList<int> copies, int iOverCoat = 0)
{
    KioskJob job;
    job.iPaperId = iPaperId;
    job.iOverCoatType = iOverCoat;
    static int s_iName = 0;
    for (int c : copies)
        job.pictures << KioskPicture{QStringLiteral("pic%1.jpg").arg(++s_iName), c};
    return job;
}

// The process's resident size and its peak since the last reset, in bytes
// (the kernel's VmRSS and VmHWM); the reset sets the peak to now.
qint64 StatusBytes(const char* pszField)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression field(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(pszField)),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = field.match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

bool ResetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// A step of the copy thread held until the test lets it go on: the hook
// that reaches it waits (at most 20 s) while the test does what it does
// there. Shared with the hook, which runs in the copy thread.
struct HeldStep
{
    std::mutex mutex;
    std::condition_variable changed;
    bool bReached = false;
    bool bGo = false;
    bool Reached()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bReached;
    }
    void Hold()
    {
        std::unique_lock<std::mutex> lock(mutex);
        bReached = true;
        changed.wait_for(lock, std::chrono::seconds(20), [this] { return bGo; });
    }
    void Go()
    {
        std::lock_guard<std::mutex> lock(mutex);
        bGo = true;
        changed.notify_all();
    }
};

// The station's kiosk FTP server (the library the file server plug-in
// runs), serving strRoot on a free port of 127.0.0.1 with the station's
// default account.
class KioskFtpServer
{
public:
    ~KioskFtpServer()
    {
        if (m_stop)
            m_stop();
    }
    bool Start(const QString& strRoot)
    {
        m_lib.setFileName(BuiltProgramFolder() + QStringLiteral("/KVFtpServer.so"));
        if (!m_lib.load())
            return false;
        auto set = reinterpret_cast<PFN_KV_SET_FTP_DATA>(m_lib.resolve("SetFtpData"));
        auto start = reinterpret_cast<PFN_KV_START_FTP_SERVER>(m_lib.resolve("StartFtpServer"));
        m_stop = reinterpret_cast<PFN_KV_STOP_FTP_SERVER>(m_lib.resolve("StopFtpServer"));
        if (!set || !start || !m_stop)
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            tagKV_FTP_SERVER server;
            tagKV_FTP_ACCOUNT account;
            std::memset(&server, 0, sizeof server);
            std::memset(&account, 0, sizeof account);
            account.dwSize = KV_FTP_ACCOUNT_RECORD_SIZE;
            account.dwVersion = 1;
            account.bOption0 = 1;
            account.bOption4 = 1;
            std::strcpy(account.szUser, "Kelv");
            std::strcpy(account.szPassword, "9617");
            const QByteArray root = strRoot.toUtf8();
            if (size_t(root.size()) >= sizeof account.szRootFolder)
                return false;
            std::memcpy(account.szRootFolder, root.constData(), size_t(root.size()));
            m_port = ftptest::FreeTcpPort();
            server.dwSize = KV_FTP_SERVER_RECORD_SIZE;
            server.dwVersion = 1;
            server.iPort = m_port;
            server.iMaxSessions = 10;
            server.iIdleMinutes = 5;
            server.iOne = 1;
            std::strcpy(server.szListenAddress, "127.0.0.1");
            server.qwAccount = reinterpret_cast<uintptr_t>(&account);
            tagKV_FTP_LIMITS limits = {24, 1, 5, 5, 0, 0};
            if (set(&server, &limits) == KV_FTP_OK && start() == KV_FTP_OK)
                return true;
        }
        return false;
    }
    quint16 Port() const { return m_port; }

private:
    QLibrary m_lib;
    PFN_KV_STOP_FTP_SERVER m_stop = nullptr;
    quint16 m_port = 0;
};

// A kiosk's upload sent through one FTP session: the files of its data
// folder (strKiosk + "/" + strData) into a folder of that name, then its
// order file into "xml" under strXmlName. False when a reply is not 226.
bool SendThroughFtp(ftptest::RawFtp& session, const QString& strKiosk, const QString& strData,
                    const QString& strOrderFile, const QString& strXmlName)
{
    session.Command("MKD " + strData.toUtf8());
    for (const QString& strName : QDir(strKiosk + "/" + strData).entryList(QDir::Files, QDir::Name))
        if (!session.Store((strData + "/" + strName).toUtf8(), Read(strKiosk + "/" + strData + "/" + strName))
                 .startsWith("226"))
            return false;
    return session.Store(("xml/" + strXmlName).toUtf8(), Read(strOrderFile)).startsWith("226");
}

} // namespace

class TestIntakeKiosk : public QObject
{
    Q_OBJECT
    // Error boxes (a plug-in that does not load) are recorded, never shown.
    MessageRecorderScope m_messages;

private slots:
    void init();
    void plainNames_data();
    void plainNames();
    void resolveInsideRefusesLinks();
    void numbers_data();
    void numbers();
    void wholePictures();
    void lackRibbon_data();
    void lackRibbon();
    void readerValues();
    void loadOrderIntoWork();
    void loadSkipsLackingRibbonAndKeepsIndexes();
    void loadUserDataAndPrinters();
    void uploadRemovedOnlyWhenCopied();
    void uploadRemovedOnlyWhenItEqualsItsCopy_data();
    void uploadRemovedOnlyWhenItEqualsItsCopy();
    void reSendDuringTheLoadStays_data();
    void reSendDuringTheLoadStays();
    void uploadFoundAfterTheLoadLookedIsComparedOffTheGuiThread();
    void reSendPutInPlaceWholeOrNotAtAll_data();
    void reSendPutInPlaceWholeOrNotAtAll();
    void filesEqualByteForByte_data();
    void filesEqualByteForByte();
    void copyVerifiedAgainstItsSource();
    void missingPicturesNoteStaysShort();
    void hostileOrders_data();
    void hostileOrders();
    void arrivedOrderIsCopiedOnce();
    void stationNamesAreRefusedOnArrival();
    void refusedUploadIsNeitherCopiedNorRetried_data();
    void refusedUploadIsNeitherCopiedNorRetried();
    void orderBroughtBackFromBackup();
    void uploadCopiedOnceWhole_data();
    void uploadCopiedOnceWhole();
    void picturesThatNeverArrive();
    void lastFileBesideTheOrderFile_data();
    void lastFileBesideTheOrderFile();
    void fileReplacedWhileItIsCopied_data();
    void fileReplacedWhileItIsCopied();
    void orderFileRewrittenWhileItIsRead();
    void refusalTriedAgainWhenItsUploadChanges_data();
    void refusalTriedAgainWhenItsUploadChanges();
    void reSentOrder_data();
    void reSentOrder();
    void printedAgainReachesItsBackup_data();
    void printedAgainReachesItsBackup();
    void reSentWhileTheStationWasOff();
    void copyListedWhenItsUploadBringsNoPicture_data();
    void copyListedWhenItsUploadBringsNoPicture();
    void kioskValuesOfStationKeysAreNotCopied();
    void orderFileReadOneWay_data();
    void orderWithoutAPicture_data();
    void orderWithoutAPicture();
    void orderFileReadOneWay();
    void twoKiosksUnderOneOrderFileName_data();
    void twoKiosksUnderOneOrderFileName();
    void secondKioskOrderAfterTheFirstLeft();
    void loadDuringAReSentCopy_data();
    void loadDuringAReSentCopy();
    void stopEndsTheJudging_data();
    void stopEndsTheJudging();
    void orderThatCannotComplete_data();
    void orderThatCannotComplete();
    void changingUploadKeepsWaiting();
    void pictureAfterTheQuietTime_data();
    void pictureAfterTheQuietTime();
    void fileJudgedOncePerChange();
    void goneUploadLeavesTheWaitList();
    void hostilePictureInAnOrder_data();
    void hostilePictureInAnOrder();
    void loadTurnsTheEventLoop_data();
    void loadTurnsTheEventLoop();
    void quotaRemovalsLeaveTheGuiThread();
    void manyOrdersUnderOneOrderFileName();
    void renamedOrderFile_data();
    void renamedOrderFile();
    void oneDataFolderUnderTwoNames_data();
    void oneDataFolderUnderTwoNames();
    void unnamedDataFolderIsToldOnce();
    void orderFilesComparedAsTheReaderReadsThem_data();
    void orderFilesComparedAsTheReaderReadsThem();
    void rowsOncePerUploadState();
};

void TestIntakeKiosk::init()
{
    // Every test starts from a station that has never run: the places of
    // the test home are emptied.
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    for (const char* place : {"/data", "/shared", "/victim"})
        QDir(home + place).removeRecursively();
}

void TestIntakeKiosk::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("name") << "ord_20261217" << true;
    QTest::newRow("quotes and sql") << "o'r\"d; DROP TABLE OrderTable;--" << true;
    QTest::newRow("spaces and unicode") << "Bestellung März 7" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("up") << "../x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("two levels") << "a/b" << false;
    QTest::newRow("backslash") << "..\\..\\x" << false;
    QTest::newRow("drive") << "C:x" << false;
    QTest::newRow("control") << QString("a\nb") << false;
}

void TestIntakeKiosk::plainNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(IsPlainPathComponent(name), plain);
}

void TestIntakeKiosk::resolveInsideRefusesLinks()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("root/inside")));
    QVERIFY(QDir().mkpath(dir.filePath("outside")));
    QVERIFY(QFile::link(dir.filePath("outside"), dir.filePath("root/out")));
    const QString root = dir.filePath("root");
    QCOMPARE(ResolveInside(root, "inside"), root + "/inside");
    QCOMPARE(ResolveInside(root, "not-yet"), root + "/not-yet");
    QString why;
    QVERIFY(ResolveInside(root, "out", &why).isEmpty());
    QVERIFY(why.contains("symbolic link"));
    QVERIFY(ResolveInside(root, "../outside").isEmpty());
    QVERIFY(PathIsInside(root, root + "/inside/x.jpg"));
    QVERIFY(!PathIsInside(root, root + "/out/x.jpg"));
}

void TestIntakeKiosk::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("finite");
    QTest::newRow("integer") << "12" << qint64(12) << 12.0 << true;
    QTest::newRow("fraction") << "12.5" << qint64(0) << 12.5 << true;
    QTest::newRow("negative") << "-3" << qint64(-3) << -3.0 << true;
    QTest::newRow("billion") << "1000000000" << qint64(1000000000) << 1e9 << true;
    QTest::newRow("text") << "abc" << qint64(0) << 0.0 << true;
    QTest::newRow("empty") << "" << qint64(0) << 0.0 << true;
    QTest::newRow("nan") << "nan" << qint64(0) << 0.0 << false;
    QTest::newRow("infinity") << "-inf" << qint64(0) << 0.0 << false;
    QTest::newRow("beyond float") << "1e40" << qint64(0) << 0.0 << false;
    QTest::newRow("beyond double") << "1e999" << qint64(0) << 0.0 << false;
}

void TestIntakeKiosk::numbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(double, number);
    QFETCH(bool, finite);
    QCOMPARE(OrderInteger(text), integer);
    bool bFinite = !finite;
    QCOMPARE(OrderNumber(text, &bFinite), number);
    QCOMPARE(bFinite, finite);
}

void TestIntakeKiosk::wholePictures()
{
    QTemporaryDir dir;
    const QByteArray jpeg = EncodeJpeg(MakePicture(80, 60, Qt::red));
    QVERIFY(Write(dir.filePath("whole.jpg"), jpeg));
    QVERIFY(Write(dir.filePath("cut.jpg"), jpeg.left(jpeg.size() / 2)));
    QVERIFY(Write(dir.filePath("empty.jpg"), QByteArray()));
    QVERIFY(Write(dir.filePath("text.jpg"), "not a picture at all"));
    QVERIFY(MakePicture(40, 30, Qt::blue).save(dir.filePath("whole.png")));
    QVERIFY(Write(dir.filePath("cut.png"), Read(dir.filePath("whole.png")).chopped(20)));
    QVERIFY(kvimaging::PictureFileIsWhole(dir.filePath("whole.jpg")));
    QVERIFY(kvimaging::PictureFileIsWhole(dir.filePath("whole.png")));
    for (const char* name : {"cut.jpg", "empty.jpg", "text.jpg", "cut.png", "missing.jpg"})
        QVERIFY2(!kvimaging::PictureFileIsWhole(dir.filePath(name)), name);
}

void TestIntakeKiosk::lackRibbon_data()
{
    QTest::addColumn<QString>("lack");
    QTest::addColumn<QList<int>>("skipped"); // paper ids 1 to 7 that are skipped
    QTest::newRow("6x8 lacking") << "4" << QList<int>{3};
    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("zero") << "0" << QList<int>{};
    QTest::newRow("4x6 and 6xN") << "65" << QList<int>{1, 7};
    QTest::newRow("every size") << "127" << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("text") << "all" << QList<int>{};
}

void TestIntakeKiosk::lackRibbon()
{
    QFETCH(QString, lack);
    QFETCH(QList<int>, skipped);
    for (int p = 1; p <= 7; ++p)
        QCOMPARE(PaperLacksRibbon(lack, p), skipped.contains(p));
    // Papers without a size are never skipped.
    for (int p : {0, 8, 33, -1})
        QVERIFY(!PaperLacksRibbon("4294967295", p));
}

void TestIntakeKiosk::readerValues()
{
    QTemporaryDir dir;
    KioskJob job0 = PhotoJob(1, {2});
    job0.extra = {{"DatePrintedType", "1"}, {"DataFormat", "9"}, {"Price", "12"}, {"Unitrice", "6"}, {"BorderType", "1"}};
    KioskJob job1 = PhotoJob(2, {1});
    job1.extra = {{"DatePrintedType", "2"}, {"DataFormat", "9"}, {"Price", "12.5"}};
    KioskJob job2 = PhotoJob(3, {1});
    const QString xml = MakeKioskUpload(dir.path(), "ord", {job0, job1, job2},
                                        {{"Price", "12.75"}, {"Tax1", "0.5"}, {"Tax1Name", "VAT"}, {"Year", "2026"}});
    KIOSK_ORDER order;
    QString why;
    QCOMPARE(ReadKioskOrder(xml, dir.path(), &order, &why), KioskOrderRead::Loaded);
    QCOMPARE(order.lstJobs.size(), 3);
    QCOMPARE(order.lstJobs.at(0).strSection, QString("Job0"));
    QCOMPARE(order.lstJobs.at(0).iDateFormat, 9);
    QCOMPARE(order.lstJobs.at(1).iDateFormat, 2);
    QCOMPARE(order.lstJobs.at(2).iDateFormat, 0);
    QCOMPARE(order.lstJobs.at(0).iPrice, 12);
    QCOMPARE(order.lstJobs.at(1).iPrice, 0);
    QCOMPARE(order.lstJobs.at(0).iBorderType, 1);
    QCOMPARE(order.lstJobs.at(0).lstPictures.at(0).strCopyKey, QString("Order_Copy1"));
    QCOMPARE(order.fPrice, 12.75f);
    QCOMPARE(order.strTax1Name, QString("VAT"));
    QCOMPARE(order.iYear, 2026);
    QCOMPARE(order.strOrderFolder, dir.path() + "/ord/");
    // The scene settings strings the station writes back are read as they are:
    // a placed and cropped picture, one without copies (no crop text), a
    // far-off placement.
    MINILAB_IMAGE_INFO info;
    InitImageProcessParam(&info);
    const QString strNone = BuildSaveKvsValue(&info);
    info.iPrintCount[2] = 1;
    info.stImageRegion[2] = MINILAB_IMAGE_REGION{-1843.5, 999999.0, 2434.0, 1844.0, -270.0f};
    CropRect(info, 2) = QRectF(0.25, 0.125, 4000, 3000);
    info.szDownScale = QSize(30000, 8000);
    const QString strPlaced = BuildSaveKvsValue(&info);
    ClearImageRecord(&info);
    KioskJob placed = PhotoJob(1, {1, 1});
    placed.extra = {{"SaveKVS1", strPlaced}, {"SaveKVS2", strNone}};
    const QString placedXml = MakeKioskUpload(dir.path(), "placed", {placed});
    QVERIFY2(ReadKioskOrder(placedXml, dir.path(), &order, &why) == KioskOrderRead::Loaded, qPrintable(why));
    QCOMPARE(order.lstJobs.at(0).lstPictures.at(0).strSettings, strPlaced);
    QCOMPARE(order.lstJobs.at(0).lstPictures.at(1).strSettings, strNone);
    // Not an order to load: no pages, no data folder, no kiosk, no jobs.
    for (const ProfileKeys& keys : {ProfileKeys{{"Total_Pages", "0"}}, ProfileKeys{{"Data_Folder", ""}},
                                    ProfileKeys{{"KioskName", ""}}, ProfileKeys{{"Job_No", "0"}}}) {
        const QString x = MakeKioskUpload(dir.path(), "ord", {job0}, keys);
        QCOMPARE(ReadKioskOrder(x, dir.path(), &order, &why), KioskOrderRead::Unusable);
    }
}

void TestIntakeKiosk::loadOrderIntoWork()
{
    KioskStation station;
    // Job 0: 4x6 matte, two pictures with 3 and 1 copies; job 1: 6x8, one.
    const QString xml = station.Arrive("ord", {PhotoJob(1, {3, 1}, 1), PhotoJob(3, {1})});
    station.Load(xml);
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    QCOMPARE(pWork->pItemList->GetItemCnt(), 3);
    QCOMPARE(WorkItemRecord(pWork, 0)->iMattePrintCount[0], 3);
    QCOMPARE(WorkItemRecord(pWork, 0)->iPrintCount[0], 0);
    QCOMPARE(WorkItemRecord(pWork, 1)->iMattePrintCount[0], 1);
    QCOMPARE(WorkItemRecord(pWork, 2)->iPrintCount[2], 1);
    QCOMPARE(WorkItemRecord(pWork, 2)->iMattePrintCount[2], 0);
    QCOMPARE(pWork->lstOrderPapers.size(), 2);
    QCOMPARE(pWork->lstOrderPapers.at(0)->iEndItem, 2);
    QCOMPARE(pWork->lstOrderPapers.at(1)->iEndItem, 3);
    QCOMPARE(pWork->lstOrderPapers.at(1)->iPaperKind, 3);
    QVERIFY(pWork->boSize[0] && pWork->boSize[2]);
    QVERIFY(!pWork->boSize[1] && !pWork->boSize[3]);
    QCOMPARE(pWork->strKioskName, QString("Kiosk1"));
    QCOMPARE(pWork->strOrderXml, xml);
    QCOMPARE(pWork->strOrderFolder, station.Jobs() + "/ord/");
    QVariant selected;
    QVERIFY(pWork->pItemList->GetItemAttribute(0, ITEM_ATTRI_SELECT, &selected) && selected.toBool());
    // A second order: a second work, which becomes the current one.
    station.Load(station.Arrive("ord2", {PhotoJob(2, {1})}));
    QCOMPARE(station.Works().size(), 2);
    QCOMPARE(station.CurrentWork(), 1);
}

void TestIntakeKiosk::loadSkipsLackingRibbonAndKeepsIndexes()
{
    KioskStation station;
    KioskJob job0 = PhotoJob(1, {3, 2, 1});
    job0.pictures[0].bMakeFile = false;    // missing: skipped
    job0.pictures[1].strImage = "pic.tiff"; // exists but of a type the list refuses
    Write(station.Incoming() + "/ord/pic.tiff", "tiff");
    KioskJob job1 = PhotoJob(3, {1});       // 6x8: lacking ribbon
    KioskJob job2;                          // scene job naming a photo: refused by the list
    job2.iApplicationId = 5;
    job2.iPaperId = 2;
    job2.pictures = {KioskPicture{"photo.jpg", 1}};
    Write(station.Incoming() + "/ord/photo.jpg", EncodeJpeg(MakePicture(40, 30, Qt::green)));
    KioskJob job3 = PhotoJob(2, {4});
    const QString xml = station.Arrive("ord", {job0, job1, job2, job3}, {{"Data_Folder", "ord"}});
    WriteProfileFile(xml, KioskOrderSections("ord", {job0, job1, job2, job3}));
    CKVTool5().WriteProfile("MinilabKiosk", "LackRibbonType", "4", xml);
    station.Load(xml);
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    // The third picture of job 0 and job 3's picture, at indexes 0 and 1.
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QCOMPARE(WorkItemRecord(pWork, 0)->iPrintCount[0], 1);
    QCOMPARE(UserData(pWork->pItemList, 0, ITEM_UDATA_COPY_KEY).toString(), QString("Order_Copy3"));
    QCOMPARE(WorkItemRecord(pWork, 1)->iPrintCount[1], 4);
    QCOMPARE(UserData(pWork->pItemList, 1, ITEM_UDATA_JOB_SECTION).toString(), QString("Job3"));
    // The skipped job leaves no service record; the others end at 1, 1, 2.
    QCOMPARE(pWork->lstOrderPapers.size(), 3);
    QCOMPARE(pWork->lstOrderPapers.at(0)->iEndItem, 1);
    QCOMPARE(pWork->lstOrderPapers.at(1)->iEndItem, 1);
    QCOMPARE(pWork->lstOrderPapers.at(2)->iEndItem, 2);
    QVERIFY(!pWork->boSize[2]);
    QVERIFY(DiagnosisNotes(station.Records()).join(" ").contains("pic.tiff"));
}

void TestIntakeKiosk::loadUserDataAndPrinters()
{
    KioskStation station;
    KioskJob job = PhotoJob(1, {2});
    job.pictures[0].strName = "pic.kvs";
    job.extra = {{"DatePrintedType", "1"}, {"DataFormat", "9"}, {"BorderType", "1"}, {"SaveKVS1", "1;2;3"},
                 {"Price", "12"}, {"Unitrice", "6"}};
    job.iQuantity = 2;
    const QString xml = station.Arrive("ord", {job}, {{"Barcode", "B-17"}, {"Price", "12.75"}, {"Tax2", "1.5"}});
    MINILAB_SELECT_PRINTER_INFO a{"SN-A", 1, 2, true};
    MINILAB_SELECT_PRINTER_INFO b{"SN-B", 4, 0, false};
    station.Load(xml, {a, b});
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    CKvListItem5* pList = pWork->pItemList;
    QCOMPARE(UserData(pList, 0, ITEM_UDATA_DATE_FORMAT).toInt(), 9);
    QCOMPARE(UserData(pList, 0, ITEM_UDATA_BORDER_TYPE).toInt(), 1);
    QCOMPARE(UserData(pList, 0, ITEM_UDATA_APPLICATION_ID).toInt(), 1);
    QCOMPARE(UserData(pList, 0, ITEM_UDATA_ORDER_FILE).toString(), station.Jobs() + "/ord/pic.kvs");
    QCOMPARE(UserData(pList, 0, ITEM_UDATA_KVS_SETTINGS).toString(), QString("1;2;3"));
    QCOMPARE(pWork->lstOrderPapers.at(0)->fPrice, 12.0f);
    QCOMPARE(pWork->lstOrderPapers.at(0)->fUnitPrice, 6.0f);
    QCOMPARE(pWork->lstOrderPapers.at(0)->shQuantity, short(2));
    QCOMPARE(pWork->strBarcode, QString("B-17"));
    QCOMPARE(pWork->fPrice, 12.75f);
    QCOMPARE(pWork->fTax2, 1.5f);
    QVERIFY(pWork->boTwoUp);
    QCOMPARE(pWork->lstPrinters.size(), 2);
    QCOMPARE(pWork->lstPrinters.at(0).strPrinterKey, QString("SN-A"));
    QCOMPARE(pWork->lstPrinters.at(0).iPaperGroup, 1);
    QCOMPARE(pWork->lstPrinters.at(0).iPrintLayout, 0);
    QCOMPARE(pWork->lstPrinters.at(1).bPrinterFlag, false);
}

void TestIntakeKiosk::uploadRemovedOnlyWhenCopied()
{
    KioskStation station;
    // Verified copy: the upload goes.
    station.Load(station.Arrive("good", {PhotoJob(1, {1, 1})}));
    QVERIFY(!QFileInfo::exists(station.Incoming() + "/good"));
    QVERIFY(!QFileInfo::exists(station.Incoming() + "/xml/good.xml"));
    // A copy that differs from its upload: the upload stays.
    const QString xml = station.Arrive("changed", {PhotoJob(1, {1})});
    const QString strPicture = QDir(station.Jobs() + "/changed").entryList(QDir::Files).first();
    Write(station.Incoming() + "/changed/" + strPicture, EncodeJpeg(MakePicture(30, 20, Qt::black)));
    station.Load(xml);
    QVERIFY(QFileInfo::exists(station.Incoming() + "/changed/" + strPicture));
    QVERIFY(QFileInfo::exists(station.Incoming() + "/xml/changed.xml"));
    // No picture found: the order becomes an empty work, the upload stays.
    KioskJob none = PhotoJob(1, {1});
    none.pictures[0].bMakeFile = false;
    station.Load(station.Arrive("none", {none}));
    QCOMPARE(station.Works().size(), 3);
    QCOMPARE(station.Works().last()->pItemList->GetItemCnt(), 0);
    QVERIFY(QFileInfo::exists(station.Incoming() + "/xml/none.xml"));
    QVERIFY(DiagnosisNotes(station.Records()).join(" ").contains("stays in the incoming folder"));
}

// The load removes the upload it loaded (its order file, whatever its name,
// and its data folder) only when the upload equals its copy whole: the
// order file too, the keys the station writes into its copies left out; a
// copy made as it stood equals its upload while the pictures that had not
// arrived are still not there (one that arrived since is not in the copy).
// Otherwise the upload stays, with a row.
void TestIntakeKiosk::uploadRemovedOnlyWhenItEqualsItsCopy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("bRemoved");
    QTest::newRow("equal") << "" << true;
    QTest::newRow("equal but for the station's keys") << "station keys" << true;
    QTest::newRow("order file not named after its data folder") << "named otherwise" << true;
    QTest::newRow("copied as it stood, its missing picture never came") << "never came" << true;
    QTest::newRow("copied as it stood, its missing picture came later") << "came later" << false;
    QTest::newRow("its order file corrected") << "order file" << false;
    QTest::newRow("a file more in the upload") << "file more" << false;
    QTest::newRow("a picture sent again without its order file") << "picture again" << false;
}

void TestIntakeKiosk::uploadRemovedOnlyWhenItEqualsItsCopy()
{
    QFETCH(QString, change);
    QFETCH(bool, bRemoved);
    KioskStation station;
    KioskJob job = PhotoJob(1, {2, 1});
    if (change == "came later" || change == "never came")
        job.pictures[1].bMakeFile = false;
    QString copy = station.Arrive("ord", {job});
    QString upload = station.Incoming() + "/xml/ord.xml";
    const QString data = station.Incoming() + "/ord";
    if (change == "named otherwise") {
        QVERIFY(QFile::rename(upload, station.Incoming() + "/xml/k7-0042.xml"));
        QVERIFY(QFile::rename(copy, station.Jobs() + "/xml/k7-0042.xml"));
        upload = station.Incoming() + "/xml/k7-0042.xml";
        copy = station.Jobs() + "/xml/k7-0042.xml";
    }
    if (change == "station keys")
        QVERIFY(CKVTool5().WriteProfiles({{"BackupKiosk", "JobAttributeType", "0"},
                                          {"BackupKiosk", "SelectJob", "1"},
                                          {"MinilabKiosk", "LackRibbonType", "4"}},
                                         copy));
    if (change == "came later" || change == "never came")
        QVERIFY(CKVTool5().WriteProfile("MinilabKiosk", "NotArrived", job.pictures[1].strImage, copy));
    if (change == "came later") {
        QVERIFY(Write(data + "/" + job.pictures[1].strImage, EncodeJpeg(MakePicture(40, 30, Qt::darkGreen))));
    }
    if (change == "order file") {
        QByteArray corrected = Read(upload);
        QVERIFY(corrected.contains("<Key data=\"2\">Order_Copy1</Key>"));
        corrected.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"9\">Order_Copy1</Key>");
        QVERIFY(Write(upload, corrected));
    }
    if (change == "file more")
        QVERIFY(Write(data + "/extra.jpg", EncodeJpeg(MakePicture(40, 30, Qt::darkGreen))));
    if (change == "picture again")
        QVERIFY(Write(data + "/" + job.pictures[0].strImage, EncodeJpeg(MakePicture(44, 30, Qt::red))));
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    const QStringList rows = DiagnosisNotes(station.Records()).filter("stays in the incoming folder");
    if (bRemoved) {
        QVERIFY2(!QFileInfo::exists(upload) && !QFileInfo::exists(data),
                 qPrintable(FilesBelow(station.Incoming()).join(",") + "\n" + rows.join("\n")));
        QVERIFY2(rows.isEmpty(), qPrintable(rows.join("\n")));
    } else {
        QVERIFY2(QFileInfo::exists(upload) && QFileInfo::exists(data), qPrintable(FilesBelow(station.Incoming()).join(",")));
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().contains("differs"), qPrintable(rows.first()));
        // The order sent again: the copy thread holds it while the work
        // holds the earlier copy, whether its order file came again or not.
        QTRY_VERIFY2_WITH_TIMEOUT(!DiagnosisNotes(station.Records()).filter(QFileInfo(upload).fileName() +
                                                                           " was sent again while").isEmpty(),
                                  qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
        QVERIFY(station.CopiedOrders().isEmpty());
    }
}

// The kiosk sends the order again while the station loads it: between the
// load's comparison of upload and copy and the work, between the work and
// the upload's removal, or while the upload is being removed; all of it or
// only a changed picture with its order file. The re-send stays in the
// incoming folder whole, as sent (with the pictures it did not send again),
// with a row, and the copy thread takes it as the order sent again after
// its load.
void TestIntakeKiosk::reSendDuringTheLoadStays_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("bWhole"); // every file sent again, else one picture and the order file
    const struct
    {
        const char* pszName;
        UploadRemovalStep step;
    } points[] = {{"after the comparison", UploadRemovalStep::Compared},
                  {"before the removal", UploadRemovalStep::Removing},
                  {"after the first file was taken away", UploadRemovalStep::SetAside}};
    for (const auto& point : points)
        for (bool bWhole : {true, false})
            QTest::newRow(qPrintable(QStringLiteral("%1 sent again %2").arg(bWhole ? "all" : "one picture", point.pszName)))
                << int(point.step) << bWhole;
}

void TestIntakeKiosk::reSendDuringTheLoadStays()
{
    QFETCH(int, step);
    QFETCH(bool, bWhole);
    KioskStation station;
    const KioskJob job = PhotoJob(1, {2, 1, 1});
    const QString copy = station.Arrive("ord", {job});
    const QString upload = station.Incoming() + "/xml/ord.xml";
    const QString data = station.Incoming() + "/ord/";
    QMap<QString, QByteArray> sent; // what the upload holds once the kiosk is done
    for (const QString& name : QDir(data).entryList(QDir::Files))
        sent.insert(data + name, Read(data + name));
    QMap<QString, QByteArray> resend;
    for (int i = 0; i < job.pictures.size(); ++i)
        if (bWhole || i == 1)
            resend.insert(data + job.pictures[i].strImage, EncodeJpeg(MakePicture(50 + i, 40, Qt::red)));
    QByteArray xml = Read(upload);
    QVERIFY(xml.contains("<Key data=\"2\">Order_Copy1</Key>"));
    xml.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"7\">Order_Copy1</Key>");
    resend.insert(upload, xml);
    for (auto it = resend.cbegin(); it != resend.cend(); ++it)
        sent.insert(it.key(), it.value());
    // The hook runs in the load's worker thread: it holds copies.
    const auto pLanded = std::make_shared<std::atomic_bool>(false);
    SetUploadRemovalHook([=](UploadRemovalStep at, const QString&) {
        if (int(at) != step || pLanded->exchange(true))
            return;
        for (auto it = resend.cbegin(); it != resend.cend(); ++it)
            Write(it.key(), it.value());
    });
    const auto unhook = qScopeGuard([] { SetUploadRemovalHook({}); });
    station.Load(copy);
    QVERIFY(*pLanded);
    QCOMPARE(station.Works().size(), 1);
    QStringList names;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        if (it.key() != upload)
            names << QFileInfo(it.key()).fileName();
    names.sort();
    QCOMPARE(FilesBelow(data), names);
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        QVERIFY2(Read(it.key()) == it.value(), qPrintable(it.key()));
    const QStringList rows = DiagnosisNotes(station.Records()).filter("stays in the incoming folder");
    QCOMPARE(rows.size(), 1);
    // Taken as the order sent again after its load: it waits for the work.
    QTRY_VERIFY2_WITH_TIMEOUT(!DiagnosisNotes(station.Records()).filter("ord.xml was sent again while").isEmpty(),
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    QVERIFY(station.CopiedOrders().isEmpty());
}

// Two orders loaded together; the upload of the one the load's worker looks
// at first is not there then, and arrives (as it was copied) while the
// worker compares the other. It is compared with its copy when its work is
// made, off the GUI thread as well, and removed as it equals its copy.
void TestIntakeKiosk::uploadFoundAfterTheLoadLookedIsComparedOffTheGuiThread()
{
    KioskStation station;
    const QString copyA = station.Arrive("orda", {PhotoJob(1, {1, 2})});
    const QString copyB = station.Arrive("ordb", {PhotoJob(1, {1})});
    const QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> orders{{copyA, {}}, {copyB, {}}};
    // The load looks at the orders in the hash's order.
    const QString late = QFileInfo(orders.cbegin().key()).completeBaseName();
    const QString other = QFileInfo(std::next(orders.cbegin()).key()).completeBaseName();
    const QString lateXml = station.Incoming() + "/xml/" + late + ".xml";
    const QString lateData = station.Incoming() + "/" + late;
    QMap<QString, QByteArray> upload;
    upload.insert(lateXml, Read(lateXml));
    for (const QString& name : QDir(lateData).entryList(QDir::Files))
        upload.insert(lateData + "/" + name, Read(lateData + "/" + name));
    QVERIFY(QDir(lateData).removeRecursively());
    QVERIFY(QFile::remove(lateXml));
    struct Compared
    {
        QString strWhat;
        bool bGuiThread;
    };
    std::mutex mutex;
    QList<Compared> compared;
    QThread* pGui = QThread::currentThread();
    SetUploadRemovalHook([&](UploadRemovalStep step, const QString& strWhat) {
        if (step != UploadRemovalStep::Compared)
            return;
        if (strWhat.endsWith("/" + other)) {
            QDir().mkpath(lateData);
            for (auto it = upload.cbegin(); it != upload.cend(); ++it)
                Write(it.key(), it.value());
        }
        std::lock_guard<std::mutex> lock(mutex);
        compared.append({QFileInfo(strWhat).fileName(), QThread::currentThread() == pGui});
    });
    const auto unhook = qScopeGuard([] { SetUploadRemovalHook({}); });
    station.loadOXM(orders, 0);
    QCOMPARE(station.Works().size(), 2);
    QStringList seen;
    for (const Compared& c : compared)
        seen << c.strWhat + (c.bGuiThread ? " on the GUI thread" : "");
    QCOMPARE(seen, (QStringList{other, late}));
    // Equal to its copy: removed, as the other upload.
    QVERIFY2(!QFileInfo::exists(lateXml) && !QFileInfo::exists(lateData),
             qPrintable(FilesBelow(station.Incoming()).join(",") + "\n" + DiagnosisNotes(station.Records()).join("\n")));
    QVERIFY(!QFileInfo::exists(station.Incoming() + "/" + other));
}

// A re-send of a listed order whose put-in-place fails at one of its
// renames: its copy stays the earlier order whole (order file and
// pictures, nothing left beside them); tried again, the re-send is put in
// place whole. A row without a failure (more renames than the placement
// makes) puts it in place at once.
void TestIntakeKiosk::reSendPutInPlaceWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("iFailing"); // the rename that fails, from 1
    for (int i = 1; i <= 7; ++i)
        QTest::newRow(qPrintable(QStringLiteral("rename %1 fails").arg(i))) << i;
}

void TestIntakeKiosk::reSendPutInPlaceWholeOrNotAtAll()
{
    QFETCH(int, iFailing);
    QTemporaryDir kiosk;
    const KioskJob job = PhotoJob(1, {2, 1, 1});
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    KioskStation station(true);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QVERIFY(!SendDataFolder(kiosk.path(), station.Incoming()).isEmpty());
    QVERIFY(Write(xml, Read(sent)));
    QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders().contains(copy) && station.Copy()->WaitingJobs() == 0 &&
                                 station.Copy()->QueuedJobs() == 0,
                             10000);
    // The copy as it is: every file of its data folder and its "xml".
    auto state = [&] {
        QMap<QString, QByteArray> files;
        for (const QString& name : FilesBelow(station.Jobs() + "/ord"))
            files.insert("ord/" + name, Read(station.Jobs() + "/ord/" + name));
        for (const QString& name : FilesBelow(station.Jobs() + "/xml"))
            files.insert("xml/" + name, ProfileValue(station.Jobs() + "/xml/" + name, "Job0", "Order_Copy1").toUtf8());
        return files;
    };
    const QMap<QString, QByteArray> before = state();
    // The renames from now on go through the test; the iFailing-th fails,
    // and so does every later one until the test lets them be.
    const auto pCalls = std::make_shared<std::atomic_int>(0);
    SetPlacementRenameHook([=](const QString& strFrom, const QString& strTo, bool bNoReplace) {
        if (++*pCalls >= iFailing)
            return false;
        return ::renameat2(AT_FDCWD, QFile::encodeName(strFrom).constData(), AT_FDCWD,
                           QFile::encodeName(strTo).constData(), bNoReplace ? RENAME_NOREPLACE : 0) == 0;
    });
    const auto unhook = qScopeGuard([] { SetPlacementRenameHook({}); });
    // The failed copy's warning is answered by closing it.
    tessel::ScopedPromptScript boxes([](QDialog*) {});
    // Sent again: two pictures changed, the third as it was, other copies.
    QMap<QString, QByteArray> after = before;
    for (int i : {0, 1}) {
        const QByteArray bytes = EncodeJpeg(MakePicture(60 + i, 40, Qt::red));
        QVERIFY(Write(station.Incoming() + "/ord/" + job.pictures[i].strImage, bytes));
        after.insert("ord/" + job.pictures[i].strImage, bytes);
    }
    QByteArray resent = Read(sent);
    QVERIFY(resent.contains("<Key data=\"2\">Order_Copy1</Key>"));
    resent.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"5\">Order_Copy1</Key>");
    after.insert("xml/ord.xml", "5");
    QVERIFY(Write(xml, resent));
    QTRY_VERIFY2_WITH_TIMEOUT(station.Copy()->FailedJobs() == 1 || state() == after,
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    if (station.Copy()->FailedJobs() == 1) {
        QVERIFY2(*pCalls >= iFailing, "a put-in-place failed without a failing rename");
        const QMap<QString, QByteArray> now = state();
        QCOMPARE(now.keys(), before.keys());
        QVERIFY2(now == before, "the copy is a mix of the earlier order and its re-send");
        // Tried again with the next arrival (the order file written again).
        SetPlacementRenameHook({});
        QVERIFY(Write(xml, resent));
        QTRY_VERIFY2_WITH_TIMEOUT(state() == after, qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    } else {
        QVERIFY(*pCalls < iFailing);
    }
    QCOMPARE(station.CopiedOrders(), QStringList{copy});
}

void TestIntakeKiosk::filesEqualByteForByte_data()
{
    QTest::addColumn<int>("iSize");
    QTest::addColumn<int>("iChanged"); // the byte of the second file flipped, -1 none, -2 one byte more
    QTest::addColumn<bool>("bEqual");
    const int kTwoBlocks = (1 << 21) + 17;
    QTest::newRow("equal, several blocks") << kTwoBlocks << -1 << true;
    QTest::newRow("first byte") << kTwoBlocks << 0 << false;
    QTest::newRow("second block") << kTwoBlocks << (1 << 20) + 5 << false;
    QTest::newRow("last byte") << kTwoBlocks << kTwoBlocks - 1 << false;
    QTest::newRow("one byte longer") << 1000 << -2 << false;
    QTest::newRow("both empty") << 0 << -1 << true;
}

void TestIntakeKiosk::filesEqualByteForByte()
{
    QFETCH(int, iSize);
    QFETCH(int, iChanged);
    QFETCH(bool, bEqual);
    QTemporaryDir dir;
    QByteArray data(iSize, Qt::Uninitialized);
    for (int i = 0; i < iSize; ++i)
        data[i] = char((i * 131 + 7) & 0xff);
    QByteArray other = data;
    if (iChanged >= 0)
        other[iChanged] = char(~other[iChanged]);
    else if (iChanged == -2)
        other.append('x');
    Write(dir.filePath("a"), data);
    Write(dir.filePath("b"), other);
    QCOMPARE(FilesEqual(dir.filePath("a"), dir.filePath("b")), bEqual);
    QCOMPARE(FilesEqual(dir.filePath("b"), dir.filePath("a")), bEqual);
    QVERIFY(!FilesEqual(dir.filePath("a"), dir.filePath("missing")));
    QVERIFY(!FilesEqual(dir.filePath("a"), dir.path()));
}

void TestIntakeKiosk::copyVerifiedAgainstItsSource()
{
    QTemporaryDir dir;
    QByteArray data(3 << 20, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 97 + 3) & 0xff);
    Write(dir.filePath("source"), data);
    // A new copy holds the source's bytes.
    QVERIFY(CopyFileVerified(dir.filePath("source"), dir.filePath("copy"), false, nullptr));
    QVERIFY(FilesEqual(dir.filePath("source"), dir.filePath("copy")));
    // An existing target that is kept counts only when it holds the same bytes.
    QVERIFY(CopyFileVerified(dir.filePath("source"), dir.filePath("copy"), false, nullptr));
    QByteArray changed = data;
    changed[changed.size() / 2] = char(~changed[changed.size() / 2]);
    Write(dir.filePath("other"), changed);
    QVERIFY(!CopyFileVerified(dir.filePath("source"), dir.filePath("other"), false, nullptr));
    QCOMPARE(Read(dir.filePath("other")), changed);
    // Replacing it writes the source's bytes.
    QVERIFY(CopyFileVerified(dir.filePath("source"), dir.filePath("other"), true, nullptr));
    QVERIFY(FilesEqual(dir.filePath("source"), dir.filePath("other")));
    // A stop request leaves no copy behind.
    const std::atomic_bool boStop{true};
    QVERIFY(!CopyFileVerified(dir.filePath("source"), dir.filePath("stopped"), false, &boStop));
    QVERIFY(!QFileInfo::exists(dir.filePath("stopped")));
}

void TestIntakeKiosk::missingPicturesNoteStaysShort()
{
    KioskStation station;
    // One picture of 500 is there; the others have no file name.
    KioskJob job = PhotoJob(1, QList<int>(500, 1));
    for (int i = 1; i < job.pictures.size(); ++i) {
        job.pictures[i].strImage.clear();
        job.pictures[i].bMakeFile = false;
    }
    station.Load(station.Arrive("many", {job}));
    QCOMPARE(station.Works().size(), 1);
    QStringList notes = DiagnosisNotes(station.Records()).filter("not found or not taken");
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().size() < 400, qPrintable(notes.first().left(400)));
    QVERIFY2(notes.first().contains("Job0/(picture 2 has no file name)") && notes.first().contains("and 494 more"),
             qPrintable(notes.first()));
}

// Hostile orders: each is refused with a diagnosis row, adds no work, and
// leaves every file of the station's folders and beside them as it was.
void TestIntakeKiosk::hostileOrders_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("data folder up") << "../../victim" << "" << "" << "" << "Data_Folder";
    QTest::newRow("data folder absolute") << "/tmp" << "" << "" << "" << "Data_Folder";
    QTest::newRow("data folder link out") << "link" << "" << "" << "" << "symbolic link";
    // The names of the station's own folders and files are no order's.
    for (const char* pszName : {"xml", "Restore", "clientdata", "BackupJobPrinted", "Queue2"})
        QTest::newRow(qPrintable(QStringLiteral("data folder %1").arg(QLatin1String(pszName))))
            << QString::fromLatin1(pszName) << "" << "" << "" << "Data_Folder";
    QTest::newRow("picture named xml") << "ord" << "Job0" << "Order_Image1" << "xml" << "picture 1";
    QTest::newRow("scene named ClientRecord.sqlite")
        << "ord" << "Job0" << "Order_Name1" << "ClientRecord.sqlite" << "picture 1";
    QTest::newRow("barcode png") << "ord" << "JobInfo" << "Barcode" << "png" << "Barcode";
    QTest::newRow("picture up") << "ord" << "Job0" << "Order_Image1" << "../../victim/keep.jpg" << "picture 1";
    QTest::newRow("picture absolute") << "ord" << "Job0" << "Order_Image1" << "/etc/hostname" << "picture 1";
    QTest::newRow("scene name up") << "ord" << "Job0" << "Order_Name1" << "../x.kvs" << "picture 1";
    QTest::newRow("barcode") << "ord" << "JobInfo" << "Barcode" << "../../victim" << "Barcode";
    QTest::newRow("copies 10^9") << "ord" << "Job0" << "Order_Copy1" << "1000000000" << "copies";
    QTest::newRow("negative copies") << "ord" << "Job0" << "Order_Copy1" << "-2" << "copies";
    QTest::newRow("quantity beyond 16 bits") << "ord" << "Job0" << "Quantity" << "70000" << "Quantity";
    QTest::newRow("price nan") << "ord" << "JobInfo" << "Price" << "nan" << "Price";
    QTest::newRow("tax infinite") << "ord" << "JobInfo" << "Tax1" << "1e39" << "Tax1";
    QTest::newRow("job count 10^9") << "ord" << "JobInfo" << "Job_No" << "1000000000" << "Job_No";
    QTest::newRow("picture count huge") << "ord" << "Job0" << "Total_Orders" << "2000000000" << "Total_Orders";
    QTest::newRow("placement width negative") << "ord" << "Job0" << "SaveKVS1" << "1;922;620;-1240;1240;0;0;0;64;43;64;43" << "SaveKVS1 field 4";
    QTest::newRow("placement nan") << "ord" << "Job0" << "SaveKVS1" << "1;nan;620;1844;1240;0;0;0;64;43;64;43" << "SaveKVS1 field 2";
    QTest::newRow("crop beyond coordinates") << "ord" << "Job0" << "SaveKVS1" << "1;922;620;1844;1240;0;-2e300;0;64;43;64;43" << "SaveKVS1 field 7";
    QTest::newRow("reference size huge") << "ord" << "Job0" << "SaveKVS1" << "1;922;620;1844;1240;0;0;0;64;43;1e10;43" << "SaveKVS1 field 11";
    QTest::newRow("field no number") << "ord" << "Job0" << "SaveKVS1" << "1;x" << "SaveKVS1 field 2";
    QTest::newRow("truncated jpeg") << "ord" << "" << "truncate" << "" << "truncated";
    QTest::newRow("malformed xml") << "ord" << "" << "malformed" << "" << "malformed";
}

void TestIntakeKiosk::hostileOrders()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    KioskStation station;
    const QString root = station.Records();
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    Write(home + "/victim/keep.jpg", "keep");
    // A good order beside the hostile one loses nothing.
    const QString good = station.Arrive("good", {PhotoJob(1, {1})});
    QVERIFY(QFile::link(home + "/victim", station.Jobs() + "/link"));
    const QString xml = station.Arrive("ord", {PhotoJob(1, {2, 1})});
    ProfileSections sections = KioskOrderSections(dataFolder, {PhotoJob(1, {2, 1})});
    // The pictures of the order as written in the upload.
    const QStringList pictures = QDir(station.Jobs() + "/ord").entryList(QDir::Files, QDir::Name);
    for (auto& s : sections)
        for (auto& k : s.second)
            if (k.first.startsWith("Order_Image"))
                k.second = pictures.value(k.first.mid(11).toInt() - 1);
    for (auto& s : sections)
        if (s.first == section) {
            bool bSet = false;
            for (auto& k : s.second)
                if (k.first == key) {
                    k.second = value;
                    bSet = true;
                }
            if (!bSet)
                s.second.append({key, value});
        }
    QVERIFY(WriteProfileFile(xml, sections));
    if (key == "truncate")
        Write(station.Jobs() + "/ord/" + pictures.first(), Read(station.Jobs() + "/ord/" + pictures.first()).left(300));
    if (key == "malformed")
        Write(xml, Read(xml).left(Read(xml).size() / 2));
    const QStringList before = FilesBelow(home);
    station.loadOXM({{xml, {}}, {good, {}}}, 0);
    // Only the good order became a work; its upload alone went away.
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->strOrderXml, good);
    QStringList after = FilesBelow(home);
    QStringList expected = before;
    expected.removeIf([](const QString& s) { return s.contains("ReceiverFile/good") || s.contains("ReceiverFile/xml/good.xml"); });
    after.removeIf([](const QString& s) { return s.contains("Record.sqlite"); });
    expected.removeIf([](const QString& s) { return s.contains("Record.sqlite"); });
    QCOMPARE(after, expected);
    const QString notes = DiagnosisNotes(station.Records()).join("\n");
    QVERIFY2(notes.contains("ord.xml was refused") && notes.contains(reason), qPrintable(notes));
}

void TestIntakeKiosk::arrivedOrderIsCopiedOnce()
{
    KioskStation station(true);
    const QString upload = MakeKioskUpload(station.Incoming(), "ord", {PhotoJob(1, {1, 2})});
    // Not orders: a file without JobInfo, one that is not XML, a hostile one.
    Write(station.Incoming() + "/xml/notes.xml", "<Kelv><Section Name=\"Other\"/></Kelv>");
    Write(station.Incoming() + "/xml/junk.xml", "\x01\x02 no xml");
    WriteProfileFile(station.Incoming() + "/xml/evil.xml", {{"JobInfo", {{"Data_Folder", "../../.."}}}});
    QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders().size(), 1, 10000);
    QCOMPARE(station.CopiedOrders().first(), station.Jobs() + "/xml/ord.xml");
    QCOMPARE(Profile(station.Jobs() + "/xml/ord.xml", "BackupKiosk", "JobAttributeType"), QString("0"));
    QCOMPARE(FilesBelow(station.Jobs() + "/ord").size(), 2);
    QVERIFY(QFileInfo::exists(upload));
    // The copy thread looks at the others beside the order, in its own time.
    QTRY_VERIFY2_WITH_TIMEOUT(DiagnosisNotes(station.Records()).join("\n").contains("junk.xml is not a readable order") &&
                                  DiagnosisNotes(station.Records()).join("\n").contains("evil.xml was refused"),
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    const QString notes = DiagnosisNotes(station.Records()).join("\n");
    QVERIFY(!notes.contains("notes.xml"));
    QCOMPARE(station.CopiedOrders().size(), 1);
}

// Orders that name one of the station's own folders or files as their data
// folder are refused as they arrive: nothing of them is copied, and the
// station's folders keep what they hold.
void TestIntakeKiosk::stationNamesAreRefusedOnArrival()
{
    const QStringList names = {"xml", "Restore", "clientdata", "BackupJobClose", "PrintedInfo", "DiskSpace.xml",
                               "Queue3"};
    QString incoming, jobs, records;
    {
        KioskStation paths;
        incoming = paths.Incoming();
        jobs = paths.Jobs();
        records = paths.Records();
    }
    for (const QString& name : names)
        MakeKioskUpload(incoming, name, {PhotoJob(1, {1})});
    MakeKioskUpload(incoming, "zgood", {PhotoJob(1, {1})});
    const QStringList jobsBefore = FilesBelow(jobs);
    KioskStation station(true);
    auto refused = [&] {
        const QString notes = DiagnosisNotes(records).join("\n");
        for (const QString& name : names)
            if (!notes.contains("/xml/" + name + ".xml was refused"))
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders().contains(jobs + "/xml/zgood.xml") && station.QueuedCopies() == 0,
                             10000);
    QTRY_VERIFY2_WITH_TIMEOUT(refused(), qPrintable(DiagnosisNotes(records).join("\n")), 10000);
    QCOMPARE(station.CopiedOrders(), QStringList{jobs + "/xml/zgood.xml"});
    // The print-job folder holds the good order's copy and nothing more.
    QStringList jobsAfter = FilesBelow(jobs);
    jobsAfter.removeAll("xml/zgood.xml");
    jobsAfter.removeIf([](const QString& s) { return s.startsWith("zgood/"); });
    QCOMPARE(jobsAfter, jobsBefore);
    for (const QString& name : names)
        QVERIFY2(QFileInfo::exists(incoming + "/xml/" + name + ".xml"), qPrintable(name));
}

// A hostile upload is refused before anything of it is copied, and is not
// tried again at the next start; once its upload changes it is tried again.
void TestIntakeKiosk::refusedUploadIsNeitherCopiedNorRetried_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("picture up") << "Job0" << "Order_Image1" << "../../victim/keep.jpg";
    QTest::newRow("scene name up") << "Job0" << "Order_Name1" << "../x.kvs";
    QTest::newRow("price nan") << "JobInfo" << "Price" << "nan";
    QTest::newRow("copies 10^9") << "Job0" << "Order_Copy1" << "1000000000";
}

void TestIntakeKiosk::refusedUploadIsNeitherCopiedNorRetried()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QString upload, incoming, jobs, records;
    {
        KioskStation paths;
        incoming = paths.Incoming();
        jobs = paths.Jobs();
        records = paths.Records();
    }
    upload = MakeKioskUpload(incoming, "ord", {PhotoJob(1, {1, 2})});
    CKVTool5().WriteProfile(section, key, value, upload);
    auto refusals = [&] { return DiagnosisNotes(records).filter("ord.xml was refused").size(); };
    for (int iStart = 1; iStart <= 3; ++iStart) {
        if (iStart == 3)
            CKVTool5().WriteProfile("JobInfo", "Comment", "sent again", upload);
        // A good order arriving beside it shows that the station has looked.
        const QString good = QStringLiteral("zgood%1").arg(iStart);
        MakeKioskUpload(incoming, good, {PhotoJob(1, {1})});
        KioskStation station(true);
        QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders().contains(jobs + "/xml/" + good + ".xml") &&
                                     station.QueuedCopies() == 0,
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(refusals(), iStart == 1 ? 1 : iStart == 2 ? 1 : 2, 10000);
        QVERIFY(!station.CopiedOrders().contains(jobs + "/xml/ord.xml"));
        QVERIFY(!QFileInfo::exists(jobs + "/xml/ord.xml"));
        QVERIFY(!QFileInfo::exists(jobs + "/ord"));
        QVERIFY(QFileInfo::exists(upload));
    }
    const QString note = DiagnosisNotes(records).filter("ord.xml was refused").first();
    QVERIFY2(note.contains("Nothing of it was copied"), qPrintable(note));
}

void TestIntakeKiosk::orderBroughtBackFromBackup()
{
    KioskStation station;
    const QString backup = station.Process() + "/BackupJobClose";
    const QString xml = MakeKioskUpload(backup, "ord", {PhotoJob(1, {1, 1})});
    station.loadOXM({{xml, {}}}, 2);
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    QCOMPARE(pWork->strOrderXml, station.Jobs() + "/xml/ord.xml");
    QCOMPARE(Profile(pWork->strOrderXml, "BackupKiosk", "JobAttributeType"), QString("2"));
    QCOMPARE(pWork->strOrderFolder, station.Jobs() + "/ord/");
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QCOMPARE(FilesBelow(backup), QStringList());
}

// An upload that reaches the incoming folder in two steps, as kiosks send
// them: the first leaves an order that cannot be copied yet (its order file
// before its pictures, a picture cut short, an order file naming a picture
// that is not there, a hostile order file), the second completes or
// corrects it under the same names. The order is copied once, whole, and
// loads into a work with all its prints; the first step gets one row.
void TestIntakeKiosk::uploadCopiedOnceWhole_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("row");
    QTest::newRow("order file before its pictures") << "no pictures" << "ord.xml waits for its upload";
    QTest::newRow("a picture cut short") << "cut picture" << "ord.xml waits for its upload";
    QTest::newRow("order corrected under its name") << "wrong picture" << "ord.xml waits for its upload";
    QTest::newRow("refused order corrected") << "nan price" << "ord.xml was refused";
}

void TestIntakeKiosk::uploadCopiedOnceWhole()
{
    QFETCH(QString, first);
    QFETCH(QString, row);
    // The kiosk's side: the whole upload, sent piece by piece.
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {2, 1});
    job.pictures[1].strName = "scene.kvs";
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    QVERIFY(Write(kiosk.path() + "/ord/scene.kvs", "a scene file of the kiosk"));
    const QStringList pictures = QDir(kiosk.path() + "/ord").entryList(QDir::Files, QDir::Name);
    QCOMPARE(pictures.size(), 3);
    KioskStation station(true);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QString data = station.Incoming() + "/ord/";
    auto sendPicture = [&](const QString& name) { QVERIFY(Write(data + name, Read(kiosk.path() + "/ord/" + name))); };
    if (first != "no pictures")
        for (const QString& name : pictures)
            sendPicture(name);
    if (first == "cut picture")
        QVERIFY(Write(data + pictures.first(), Read(kiosk.path() + "/ord/" + pictures.first()).left(200)));
    QByteArray firstXml = Read(sent);
    if (first == "wrong picture")
        firstXml.replace(job.pictures[0].strImage.toUtf8(), "absent.jpg");
    if (first == "nan price")
        firstXml.replace("</Section>", "<Key data=\"nan\">Price</Key></Section>");
    QVERIFY(Write(xml, firstXml));
    // The station has looked at the first step and holds the order back.
    auto rows = [&] { return DiagnosisNotes(station.Records()).filter("/xml/ord.xml").size(); };
    QTRY_VERIFY2_WITH_TIMEOUT(DiagnosisNotes(station.Records()).join("\n").contains(row),
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    QVERIFY(station.CopiedOrders().isEmpty());
    QVERIFY(!QFileInfo::exists(station.Jobs() + "/xml/ord.xml"));
    // The second step, one file at a time.
    if (first == "no pictures" || first == "cut picture")
        for (const QString& name : pictures)
            sendPicture(name);
    else
        QVERIFY(Write(xml, Read(sent)));
    QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders().contains(station.Jobs() + "/xml/ord.xml"), 10000);
    QCOMPARE(station.CopiedOrders(), QStringList{station.Jobs() + "/xml/ord.xml"});
    QCOMPARE(FilesBelow(station.Jobs() + "/ord"), pictures);
    for (const QString& name : pictures)
        QCOMPARE(Read(station.Jobs() + "/ord/" + name), Read(kiosk.path() + "/ord/" + name));
    QVERIFY2(rows() == 1, qPrintable(DiagnosisNotes(station.Records()).join("\n")));
    // Loaded, it is a work of every picture with its copies.
    station.Load(station.CopiedOrders().first());
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    int prints[MINILAB_SIZE_SLOTS] = {};
    CountWorkPrints(pWork, &prints[0], &prints[1], &prints[2], &prints[3], &prints[4], &prints[5], &prints[6], false);
    QCOMPARE(prints[0], 3);
    QCOMPARE(UserData(pWork->pItemList, 1, ITEM_UDATA_ORDER_FILE).toString(), station.Jobs() + "/ord/scene.kvs");
    QCOMPARE(rows(), 1);
}

// An order file whose pictures never come is never listed, whatever else
// arrives beside it, and is noted once.
void TestIntakeKiosk::picturesThatNeverArrive()
{
    KioskStation station(true);
    KioskJob job = PhotoJob(1, {1, 1});
    for (KioskPicture& picture : job.pictures)
        picture.bMakeFile = false;
    MakeKioskUpload(station.Incoming(), "lost", {job});
    auto noted = [&] { return DiagnosisNotes(station.Records()).filter("/xml/lost.xml waits for its upload").size(); };
    QTRY_COMPARE_WITH_TIMEOUT(noted(), 1, 10000);
    // Something else lands in its data folder, and other orders come.
    QVERIFY(Write(station.Incoming() + "/lost/readme.txt", "not a picture of the order"));
    for (const QString& name : QStringList{"next1", "next2"}) {
        MakeKioskUpload(station.Incoming(), name, {PhotoJob(1, {1})});
        QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders().contains(station.Jobs() + "/xml/" + name + ".xml"), 10000);
    }
    QCOMPARE(station.CopiedOrders().size(), 2);
    QVERIFY(!QFileInfo::exists(station.Jobs() + "/xml/lost.xml"));
    QVERIFY(!QFileInfo::exists(station.Jobs() + "/lost"));
    QCOMPARE(noted(), 1);
    const QString note = DiagnosisNotes(station.Records()).filter("/xml/lost.xml").first();
    QVERIFY2(note.contains(job.pictures[0].strImage) && note.contains(job.pictures[1].strImage), qPrintable(note));
}

// A kiosk sends every file of an order but one, then the order file, and a
// second session the last picture or scene file a moment later: it lands at
// each point of the copy thread's work on the order (or, once everything
// was there, is sent again with other bytes just after its copy). The
// order is copied once, and its copy holds every file as the kiosk sent it
// last.
void TestIntakeKiosk::lastFileBesideTheOrderFile_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("bScene");  // the last file is the scene file, else the picture
    QTest::addColumn<bool>("bResent"); // every file was there; the last one changes after the copy
    struct Point { const char* pszName; CCopyThread::CopyStep step; };
    const Point points[] = {{"when the job is taken", CCopyThread::CopyStep::Begun},
                            {"after the look at the upload", CCopyThread::CopyStep::Looked},
                            {"after the judgement", CCopyThread::CopyStep::Judged}};
    for (const Point& point : points)
        for (bool bScene : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1 lands %2").arg(bScene ? "scene file" : "picture", point.pszName)))
                << int(point.step) << bScene << false;
    for (bool bScene : {false, true})
        QTest::newRow(qPrintable(QStringLiteral("%1 sent again after the copy").arg(bScene ? "scene file" : "picture")))
            << int(CCopyThread::CopyStep::Copied) << bScene << true;
}

void TestIntakeKiosk::lastFileBesideTheOrderFile()
{
    QFETCH(int, step);
    QFETCH(bool, bScene);
    QFETCH(bool, bResent);
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {1, 2, 1});
    job.pictures[2].strName = "scene.kvs";
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job}, {}, 600);
    QVERIFY(Write(kiosk.path() + "/ord/scene.kvs", QByteArray(3000, 's')));
    const QString last = bScene ? QStringLiteral("scene.kvs") : job.pictures[2].strImage;
    const QStringList files = QDir(kiosk.path() + "/ord").entryList(QDir::Files, QDir::Name);
    KioskStation station(true);
    const QString data = station.Incoming() + "/ord/";
    const QString xml = station.Incoming() + "/xml/ord.xml";
    // The hook runs in the copy thread and may outlive this function's
    // locals: it holds copies.
    const auto pLanded = std::make_shared<std::atomic_bool>(false);
    const QByteArray lastBytes = Read(kiosk.path() + "/ord/" + last);
    station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
        if (int(at) != step || strXml != xml || pLanded->exchange(true))
            return;
        Write(data + last, lastBytes);
    });
    for (const QString& name : files) {
        if (name != last)
            QVERIFY(Write(data + name, Read(kiosk.path() + "/ord/" + name)));
        else if (bResent)
            QVERIFY(Write(data + name, bScene ? QByteArray(2000, 'o') : EncodeJpeg(MakePicture(300, 200, Qt::gray))));
    }
    QVERIFY(Write(xml, Read(sent)));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto whole = [&] {
        if (FilesBelow(station.Jobs() + "/ord") != files)
            return false;
        for (const QString& name : files)
            if (Read(station.Jobs() + "/ord/" + name) != Read(kiosk.path() + "/ord/" + name))
                return false;
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().contains(copy) && whole() && station.Copy()->WaitingJobs() == 0,
                              qPrintable(QStringLiteral("copied %1, its files %2, waiting %3; %4")
                                             .arg(station.CopiedOrders().join(","), FilesBelow(station.Jobs() + "/ord").join(","))
                                             .arg(station.Copy()->WaitingJobs())
                                             .arg(DiagnosisNotes(station.Records()).join("\n"))),
                              10000);
    QVERIFY(*pLanded);
    QCOMPARE(station.CopiedOrders(), QStringList{copy});
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 3);
    QCOMPARE(UserData(station.Works().first()->pItemList, 2, ITEM_UDATA_ORDER_FILE).toString(),
             station.Jobs() + "/ord/scene.kvs");
}

// A kiosk replaces a file of an order while the station copies it (its
// client removes the file and sends it again): the copy that finds the file
// gone is no copy failure to tell, the order waits again without a row and
// is copied once, whole, when the file is back.
void TestIntakeKiosk::fileReplacedWhileItIsCopied_data()
{
    QTest::addColumn<bool>("bScene"); // the scene file is replaced, else a picture
    QTest::newRow("scene file") << true;
    QTest::newRow("picture") << false;
}

void TestIntakeKiosk::fileReplacedWhileItIsCopied()
{
    QFETCH(bool, bScene);
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {2, 1});
    job.pictures[1].strName = "scene.kvs";
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    QVERIFY(Write(kiosk.path() + "/ord/scene.kvs", "a scene file of the kiosk"));
    const QStringList files = QDir(kiosk.path() + "/ord").entryList(QDir::Files, QDir::Name);
    const QString replaced = bScene ? QStringLiteral("scene.kvs") : job.pictures[0].strImage;
    QVERIFY(files.contains(replaced));
    KioskStation station(true);
    const QString data = station.Incoming() + "/ord/";
    const QString xml = station.Incoming() + "/xml/ord.xml";
    for (const QString& name : files)
        QVERIFY(Write(data + name, Read(kiosk.path() + "/ord/" + name)));
    // Once judged, the file goes before the copy reads it; it is back when
    // the copy thread takes the order again. The hook holds copies: it runs
    // in the copy thread.
    const auto pGone = std::make_shared<std::atomic_bool>(false);
    const auto pBack = std::make_shared<std::atomic_bool>(false);
    const QByteArray bytes = Read(kiosk.path() + "/ord/" + replaced);
    station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
        if (strXml != xml)
            return;
        if (at == CCopyThread::CopyStep::Judged && !pGone->exchange(true))
            QFile::remove(data + replaced);
        else if (at == CCopyThread::CopyStep::Begun && *pGone && !pBack->exchange(true))
            Write(data + replaced, bytes);
    });
    QVERIFY(Write(xml, Read(sent)));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto notes = [&] { return DiagnosisNotes(station.Records()).filter("/xml/ord.xml"); };
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().contains(copy) && station.Copy()->WaitingJobs() == 0,
                              qPrintable(QStringLiteral("copied %1, failed %2; %3")
                                             .arg(station.CopiedOrders().join(","))
                                             .arg(station.Copy()->FailedJobs())
                                             .arg(notes().join("\n"))),
                              10000);
    QVERIFY(*pBack);
    QCOMPARE(station.CopiedOrders(), QStringList{copy});
    QCOMPARE(FilesBelow(station.Jobs() + "/ord"), files);
    for (const QString& name : files)
        QCOMPARE(Read(station.Jobs() + "/ord/" + name), Read(kiosk.path() + "/ord/" + name));
    QCOMPARE(station.Copy()->FailedJobs(), 0);
    QVERIFY2(notes().isEmpty(), qPrintable(notes().join("\n")));
}

// The kiosk sends the order file again while the station reads it: the
// half it finds is no refusal to tell. The order waits without a row while
// the file is being written and is copied once, whole, when it is done.
void TestIntakeKiosk::orderFileRewrittenWhileItIsRead()
{
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {PhotoJob(1, {2, 1})});
    KioskStation station(true);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QStringList pictures = SendDataFolder(kiosk.path(), station.Incoming());
    QVERIFY(!pictures.isEmpty());
    // Once the upload has been looked at, the kiosk starts writing the order
    // file again and has sent half of it; the writer keeps it open. The hook
    // holds copies: it runs in the copy thread.
    const QByteArray bytes = Read(sent);
    const auto pWriter = std::make_shared<std::atomic_int>(-1);
    station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
        if (at != CCopyThread::CopyStep::Looked || strXml != xml || *pWriter != -1)
            return;
        const int fd = ::open(QFile::encodeName(xml).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size() / 2)) != bytes.size() / 2) {
            ::close(fd);
            return;
        }
        *pWriter = fd;
    });
    QVERIFY(Write(xml, bytes));
    auto notes = [&] { return DiagnosisNotes(station.Records()).filter("/xml/ord.xml"); };
    QTRY_VERIFY2_WITH_TIMEOUT(*pWriter >= 0 && station.Copy()->WaitingJobs() == 1,
                              qPrintable(QStringLiteral("writer %1, waiting %2; %3")
                                             .arg(int(*pWriter))
                                             .arg(station.Copy()->WaitingJobs())
                                             .arg(notes().join("\n"))),
                              10000);
    QVERIFY2(notes().isEmpty(), qPrintable(notes().join("\n")));
    QVERIFY(station.CopiedOrders().isEmpty());
    // The rest of the order file, and the writer is done.
    const qint64 llRest = bytes.size() - bytes.size() / 2;
    QCOMPARE(qint64(::write(*pWriter, bytes.constData() + bytes.size() / 2, size_t(llRest))), llRest);
    QCOMPARE(::close(*pWriter), 0);
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders().contains(copy) && station.Copy()->WaitingJobs() == 0, 10000);
    QCOMPARE(station.CopiedOrders(), QStringList{copy});
    QCOMPARE(FilesBelow(station.Jobs() + "/ord"), pictures);
    QVERIFY2(notes().isEmpty(), qPrintable(notes().join("\n")));
}

// A refused upload is looked at again as soon as it changes, whatever the
// refusal: a cut order file corrected, a symbolic link taken out of its data
// folder.
void TestIntakeKiosk::refusalTriedAgainWhenItsUploadChanges_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("row");
    QTest::newRow("cut order file") << "cut" << "ord.xml is not a readable order";
    QTest::newRow("copies -5") << "copies" << "ord.xml was refused";
    QTest::newRow("a symbolic link in its data folder") << "link" << "ord.xml was not copied";
}

void TestIntakeKiosk::refusalTriedAgainWhenItsUploadChanges()
{
    QFETCH(QString, fault);
    QFETCH(QString, row);
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {PhotoJob(1, {2, 1})});
    KioskStation station(true);
    const QString data = station.Incoming() + "/ord/";
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QStringList pictures = SendDataFolder(kiosk.path(), station.Incoming());
    QVERIFY(!pictures.isEmpty());
    if (fault == "link")
        QVERIFY(QFile::link(kiosk.path() + "/ord/" + pictures.first(), data + "linked.jpg"));
    QByteArray bad = Read(sent);
    if (fault == "cut")
        bad = bad.left(bad.size() / 2);
    if (fault == "copies")
        bad.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"-5\">Order_Copy1</Key>");
    QVERIFY(Write(xml, bad));
    QTRY_VERIFY2_WITH_TIMEOUT(DiagnosisNotes(station.Records()).join("\n").contains(row),
                              qPrintable(DiagnosisNotes(station.Records()).join("\n") + " copied: " +
                                         station.CopiedOrders().join(",") + " " + xml + " " +
                                         QString::number(station.Copy()->WaitingJobs()) +
                                         QString::number(station.Copy()->QueuedJobs())),
                              10000);
    QVERIFY(station.CopiedOrders().isEmpty());
    // The kiosk corrects its upload.
    if (fault == "link")
        QVERIFY(QFile::remove(data + "linked.jpg"));
    else
        QVERIFY(Write(xml, Read(sent)));
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{station.Jobs() + "/xml/ord.xml"},
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    QCOMPARE(FilesBelow(station.Jobs() + "/ord"), pictures);
    QCOMPARE(Profile(station.Jobs() + "/xml/ord.xml", "Job0", "Order_Copy1"), QString("2"));
}

// A customer's corrected order (2 copies changed to 7) sent again while the
// station runs: before its load it replaces the listed copy, listed once;
// after its load it is listed as an order of its own once the earlier copy
// has left the print-job folder, with a row that names the re-send.
void TestIntakeKiosk::reSentOrder_data()
{
    QTest::addColumn<QString>("after"); // what became of the earlier copy's work
    QTest::newRow("before its load") << "";
    QTest::newRow("after its load, its copy backed up") << "backed up";
    QTest::newRow("after its load, its work closed") << "closed";
    QTest::newRow("after its print, before its move") << "printed";
}

void TestIntakeKiosk::reSentOrder()
{
    QFETCH(QString, after);
    const bool bLoaded = !after.isEmpty();
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {PhotoJob(1, {2, 1})});
    const QStringList pictures = QDir(kiosk.path() + "/ord").entryList(QDir::Files, QDir::Name);
    KioskStation station(true);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto upload = [&](const QByteArray& order) {
        for (const QString& name : pictures)
            QVERIFY(Write(station.Incoming() + "/ord/" + name, Read(kiosk.path() + "/ord/" + name)));
        QVERIFY(Write(xml, order));
    };
    upload(Read(sent));
    QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
    QCOMPARE(Profile(copy, "Job0", "Order_Copy1"), QString("2"));
    QByteArray corrected = Read(sent);
    corrected.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"7\">Order_Copy1</Key>");
    if (bLoaded) {
        station.Load(copy);
        station.TakeWaitingKioskOrder(copy);
        QCOMPARE(station.Works().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(xml), 10000);
        upload(corrected);
        // Told at once, and listed once the earlier copy has gone to its
        // backup (the work is closed).
        QTRY_VERIFY2_WITH_TIMEOUT(DiagnosisNotes(station.Records()).join("\n").contains("ord.xml was sent again"),
                                  qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
        QVERIFY(station.CopiedOrders().isEmpty());
        QCOMPARE(Profile(copy, "Job0", "Order_Copy1"), QString("2"));
        if (after == "backed up") {
            station.closeCurrentJob(0);
        } else if (after == "printed") {
            // Printed: the work is gone and its order file names its backup
            // until the move is done. The re-send waits for the move.
            const auto pJudged = std::make_shared<std::atomic_int>(0);
            station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
                if (at == CCopyThread::CopyStep::Judged && strXml == xml)
                    ++*pJudged;
            });
            QVERIFY(CKVTool5().WriteProfile("MinilabKiosk", "MoveTo", station.Process() + "/BackupJobPrinted", copy));
            const int iJudged = *pJudged;
            station.CloseWorkInDialog(0);
            QTRY_VERIFY_WITH_TIMEOUT(*pJudged > iJudged && station.Copy()->WaitingJobs() == 1, 10000);
            QVERIFY(station.CopiedOrders().isEmpty());
            QCOMPARE(Profile(copy, "Job0", "Order_Copy1"), QString("2"));
            // The move takes the earlier copy into its backup.
            QVERIFY(QFile::remove(copy));
            QVERIFY(QDir(station.Jobs() + "/ord").removeRecursively());
        } else {
            // Closed in the work dialog: the copy stays where it is, held
            // by no work, with what its load wrote beside its files.
            QVERIFY(Write(station.Jobs() + "/ord/" + UntouchedScenePath("scene.kvs"), "the earlier scene"));
            station.CloseWorkInDialog(0);
            QTRY_VERIFY(!station.DialogSwitchPending());
            QVERIFY(QFileInfo::exists(copy));
        }
    } else {
        upload(corrected);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy} && Profile(copy, "Job0", "Order_Copy1") == "7",
                              qPrintable(station.CopiedOrders().join(",") + " " + Profile(copy, "Job0", "Order_Copy1") +
                                         "\n" + DiagnosisNotes(station.Records()).join("\n")),
                              10000);
    QCOMPARE(FilesBelow(station.Jobs() + "/ord"), pictures);
    if (bLoaded)
        QCOMPARE(DiagnosisNotes(station.Records()).filter("is listed as an order of its own").size(), 1);
    station.Load(copy);
    QCOMPARE(station.Works().size(), after == "backed up" ? 2 : 1);
    QCOMPARE(WorkItemRecord(station.Works().last(), 0)->iPrintCount[0], 7);
}

// An order printed, sent again corrected (a picture and its copies), printed
// again, and sent a third time. The second print's backup replaces the
// first's as a whole (with the quota on, the books count the second only),
// the print-job folder is left empty of it, and the third send is listed.
void TestIntakeKiosk::printedAgainReachesItsBackup_data()
{
    QTest::addColumn<bool>("bQuota");
    QTest::newRow("quota off") << false;
    QTest::newRow("quota on") << true;
}

void TestIntakeKiosk::printedAgainReachesItsBackup()
{
    QFETCH(bool, bQuota);
    QTemporaryDir kiosk;
    const KioskJob job = PhotoJob(1, {2, 1});
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    const QStringList pictures = QDir(kiosk.path() + "/ord").entryList(QDir::Files, QDir::Name);
    KioskStation station(true);
    if (bQuota)
        station.SetQuota(int64_t(1) << 30);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QString copy = station.Jobs() + "/xml/ord.xml";
    const QString backup = station.Process() + "/BackupJobPrinted";
    auto notes = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
    // One send: the kiosk's pictures (the first one as given, when given)
    // and its order file with the first picture's copies.
    auto send = [&](const QByteArray& first, int iCopies) {
        for (const QString& name : pictures)
            QVERIFY(Write(station.Incoming() + "/ord/" + name,
                          name == job.pictures[0].strImage && !first.isEmpty() ? first
                                                                               : Read(kiosk.path() + "/ord/" + name)));
        QByteArray order = Read(sent);
        order.replace("<Key data=\"2\">Order_Copy1</Key>",
                      QStringLiteral("<Key data=\"%1\">Order_Copy1</Key>").arg(iCopies).toUtf8());
        QVERIFY(Write(xml, order));
    };
    auto listedWith = [&](int iCopies) {
        return station.CopiedOrders() == QStringList{copy} &&
               Profile(copy, "Job0", "Order_Copy1") == QString::number(iCopies);
    };
    // Loaded and printed: the console asks for its move into the printed
    // backup, and the work leaves.
    auto loadAndPrint = [&] {
        station.Load(copy);
        station.TakeWaitingKioskOrder(copy);
        QCOMPARE(station.Works().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(xml), 10000);
        station.moveXmlToFolder(copy, backup, false);
        station.CloseWorkInDialog(0);
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(copy) && !QFileInfo::exists(station.Jobs() + "/ord"),
                                  qPrintable(FilesBelow(station.Jobs()).join(",") + "\n" + notes()), 10000);
    };
    send(QByteArray(), 2);
    QTRY_VERIFY2_WITH_TIMEOUT(listedWith(2), qPrintable(notes()), 10000);
    loadAndPrint();
    const QByteArray corrected = EncodeJpeg(MakePicture(70, 50, Qt::red));
    send(corrected, 7);
    QTRY_VERIFY2_WITH_TIMEOUT(listedWith(7), qPrintable(notes()), 10000);
    loadAndPrint();
    // The backup is the second print's, whole.
    QCOMPARE(FilesBelow(backup + "/ord"), pictures);
    QCOMPARE(Read(backup + "/ord/" + job.pictures[0].strImage), corrected);
    QCOMPARE(Profile(backup + "/xml/ord.xml", "Job0", "Order_Copy1"), QString("7"));
    if (bQuota) {
        const QString ring = backup + "/DiskSpace.xml";
        const int iQueue = Profile(ring, "Info", "JobQueueIndex").toInt();
        QStringList live;
        qint64 llSizes = 0;
        for (int n = Profile(ring, "Info", "JobReplaceIndex").toInt(); n < iQueue; ++n)
            if (!Profile(ring, QString::number(n), "KioskFolderName").isEmpty()) {
                live << Profile(ring, QString::number(n), "KioskFolderName");
                llSizes += Profile(ring, QString::number(n), "FolderSize").toLongLong();
            }
        QCOMPARE(live, QStringList{"ord"});
        QCOMPARE(Profile(station.Process() + "/DiskSpace.xml", "Info", "DiskSpaceSum").toLongLong(), llSizes);
    }
    // Sent a third time: listed.
    send(EncodeJpeg(MakePicture(80, 50, Qt::blue)), 9);
    QTRY_VERIFY2_WITH_TIMEOUT(listedWith(9), qPrintable(notes()), 10000);
}

// An order is copied; the station stops; the kiosk sends it again
// corrected (its first picture another, that picture's 2 copies now 9);
// the station starts again on the same folders. The re-send replaces the
// copy whole and is listed once, with a row naming the re-send; the load
// makes a work of the corrected order and removes the upload, which equals
// its copy.
void TestIntakeKiosk::reSentWhileTheStationWasOff()
{
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {2, 1});
    const QString first = job.pictures[0].strImage;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    QString xml, copy;
    {
        KioskStation station(true);
        xml = station.Incoming() + "/xml/ord.xml";
        copy = station.Jobs() + "/xml/ord.xml";
        QVERIFY(!SendDataFolder(kiosk.path(), station.Incoming()).isEmpty());
        QVERIFY(Write(xml, Read(sent)));
        QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
    }
    const QByteArray other = EncodeJpeg(MakePicture(48, 32, Qt::darkRed));
    QByteArray corrected = Read(sent);
    corrected.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"9\">Order_Copy1</Key>");
    const QString incoming = QFileInfo(QFileInfo(xml).path()).path();
    QVERIFY(Write(incoming + "/ord/" + first, other));
    QVERIFY(Write(xml, corrected));
    KioskStation station(true);
    auto resent = [&] { return DiagnosisNotes(station.Records()).filter("sent again"); };
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy} && Profile(copy, "Job0", "Order_Copy1") == "9" &&
                                  !resent().isEmpty() && station.Copy()->WaitingJobs() == 0,
                              qPrintable(station.CopiedOrders().join(",") + " copies " + Profile(copy, "Job0", "Order_Copy1") +
                                         "\n" + DiagnosisNotes(station.Records()).join("\n")),
                              10000);
    QCOMPARE(Read(station.Jobs() + "/ord/" + first), other);
    QCOMPARE(resent().size(), 1);
    QVERIFY2(resent().first().contains(xml) && resent().first().contains(copy), qPrintable(resent().first()));
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(WorkItemRecord(station.Works().first(), 0)->iPrintCount[0], 9);
    QVERIFY2(!QFileInfo::exists(xml) && !QFileInfo::exists(incoming + "/ord"),
             qPrintable(DiagnosisNotes(station.Records()).join("\n")));
}

// A listed order whose kiosk then takes its pictures out of the upload (its
// data folder renamed, or its files removed) while its order file stays:
// the copy in the print-job folder is the order, whole. After a restart the
// upload, once quiet, brings no picture and replaces nothing, so the copy is
// listed again (with a row) and loads with every picture; the upload stays.
// Also after its work was closed, which leaves the copy unlisted until the
// next start.
void TestIntakeKiosk::copyListedWhenItsUploadBringsNoPicture_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("bClosedWork");
    QTest::newRow("data folder renamed, its work closed") << "rename" << true;
    QTest::newRow("data folder renamed while the station was off") << "rename" << false;
    QTest::newRow("pictures removed while the station was off") << "remove" << false;
}

void TestIntakeKiosk::copyListedWhenItsUploadBringsNoPicture()
{
    QFETCH(QString, how);
    QFETCH(bool, bClosedWork);
    const QuietTime quiet(1000);
    QTemporaryDir kiosk;
    const KioskJob job = PhotoJob(1, {1, 2});
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    QString xml, copy, incoming;
    auto takePictures = [&] {
        if (how == "rename")
            return QDir().rename(incoming + "/ord", incoming + "/ord_moved");
        bool bRemoved = true;
        for (const KioskPicture& picture : job.pictures)
            bRemoved = QFile::remove(incoming + "/ord/" + picture.strImage) && bRemoved;
        return bRemoved;
    };
    {
        KioskStation station(true);
        incoming = station.Incoming();
        xml = incoming + "/xml/ord.xml";
        copy = station.Jobs() + "/xml/ord.xml";
        QVERIFY(!SendDataFolder(kiosk.path(), incoming).isEmpty());
        QVERIFY(Write(xml, Read(sent)));
        QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
        if (bClosedWork) {
            QVERIFY(takePictures());
            station.Load(copy);
            QCOMPARE(station.Works().size(), 1);
            // Quiet while the work holds the copy: the upload is not listed.
            QTRY_VERIFY_WITH_TIMEOUT(DiagnosisNotes(station.Records()).join("\n").contains("ord.xml is not listed"),
                                     10000);
            station.CloseWorkInDialog(0);
            QVERIFY(QFileInfo::exists(xml)); // it differs from its copy: it stays
        }
    }
    if (!bClosedWork)
        QVERIFY(takePictures());
    KioskStation station(true);
    auto notes = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
    auto notListed = [&] { return notes().count("ord.xml is not listed"); };
    const int iNotListed = notListed();
    QTRY_VERIFY2_WITH_TIMEOUT(!station.CopiedOrders().isEmpty() || notListed() > iNotListed, qPrintable(notes()),
                              15000);
    QVERIFY2(station.CopiedOrders() == QStringList{copy}, qPrintable(notes()));
    QVERIFY2(notes().contains("ord.xml brings none of its pictures") && notes().contains("holds the order whole"),
             qPrintable(notes()));
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 2);
    QVERIFY(QFileInfo::exists(xml));
}

// An order file that carries values under the keys the station writes into
// its copies (a backup to move it into, its deletion from the listing) is
// copied without them: the order is listed, not moved or hidden.
void TestIntakeKiosk::kioskValuesOfStationKeysAreNotCopied()
{
    KioskStation station(true);
    const QString upload = MakeKioskUpload(station.Incoming(), "ord", {PhotoJob(1, {1})});
    QVERIFY(CKVTool5().WriteProfiles({{"MinilabKiosk", "MoveTo", station.Process() + "/BackupJobPrinted"},
                                      {"MinilabKiosk", "MoveId", "kiosk"},
                                      {"MinilabKiosk", "LackRibbonType", "127"},
                                      {"MinilabKiosk", "KioskOwnKey", "x"},
                                      {"BackupKiosk", "DelJob", "1"},
                                      {"BackupKiosk", "JobAttributeType", "3"}},
                                     upload));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
    QCOMPARE(Profile(copy, "MinilabKiosk", "MoveTo"), QString());
    QCOMPARE(Profile(copy, "MinilabKiosk", "MoveId"), QString());
    QCOMPARE(Profile(copy, "BackupKiosk", "DelJob"), QString());
    QCOMPARE(Profile(copy, "MinilabKiosk", "LackRibbonType"), QString());
    QCOMPARE(Profile(copy, "MinilabKiosk", "KioskOwnKey"), QString());
    QCOMPARE(Profile(copy, "JobInfo", "Data_Folder"), QString("ord"));
    // Its pictures print: no paper is skipped for the kiosk's value.
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 1);
}

// Carriage returns in an order file's bytes (a kiosk that writes them
// anywhere, not only at line ends): the copy thread judges, blanks and
// copies the order as its load reads it, so the keys and values that decide
// the copy are those the load finds. A station section whose name a CR
// splits is blanked as the station's; a picture key split by a CR is waited
// for; a data folder split by one is the folder the load takes. The papers
// a kiosk marks as lacking in the station's own section skip nothing at the
// copy either: the copy waits for every picture its load loads.
void TestIntakeKiosk::orderFileReadOneWay_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("bWaits"); // the copy waits for the late picture first
    QTest::newRow("line ends of CR and LF") << "crlf" << false;
    QTest::newRow("the kiosk's own value of the papers lacking") << "lacking" << true;
    QTest::newRow("a CR in the name of the station's section") << "section" << false;
    QTest::newRow("a CR in a picture's key") << "key" << true;
    QTest::newRow("a CR in the data folder's name") << "value" << false;
}

void TestIntakeKiosk::orderFileReadOneWay()
{
    QFETCH(QString, what);
    QFETCH(bool, bWaits);
    KioskStation station(true);
    QVERIFY(station.Copy());
    // Built aside, then put in place at once: the copy thread sees it whole.
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {1, 1});
    job.pictures[1].strImage = "late.jpg";
    job.pictures[1].bMakeFile = !bWaits;
    const QString made = MakeKioskUpload(kiosk.path(), "ord", {job});
    // The station's own key, which a copy blanks: not the kiosk's to set,
    // at the copy as at the load.
    if (what == "crlf" || what == "section" || what == "lacking")
        QVERIFY(CKVTool5().WriteProfile("MinilabKiosk", "LackRibbonType", "127", made));
    QByteArray bytes = Read(made);
    auto edit = [&bytes](const QByteArray& from, const QByteArray& to) {
        const bool bFound = bytes.contains(from);
        bytes.replace(from, to);
        return bFound;
    };
    if (what == "crlf")
        QVERIFY(edit("\n", "\r\n") && edit("Name=\"MinilabKiosk\"", "Name=\"MinilabKiosk\""));
    else if (what == "section")
        QVERIFY(edit("Name=\"MinilabKiosk\"", "Name=\"Minilab\rKiosk\""));
    else if (what == "key")
        QVERIFY(edit(">Order_Image2<", ">Order_Ima\rge2<"));
    else if (what == "value")
        QVERIFY(edit("data=\"ord\"", "data=\"o\rrd\""));
    for (const QString& name : QDir(kiosk.path() + "/ord").entryList(QDir::Files))
        QVERIFY(Write(station.Incoming() + "/ord/" + name, Read(kiosk.path() + "/ord/" + name)));
    const QString upload = station.Incoming() + "/xml/ord.xml";
    QVERIFY(Write(upload + ".tmp", bytes) && QFile::rename(upload + ".tmp", upload));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    if (bWaits) {
        QTRY_VERIFY2_WITH_TIMEOUT(station.Copy()->WaitingJobs() == 1 || !station.CopiedOrders().isEmpty(),
                                  qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
        QVERIFY2(station.CopiedOrders().isEmpty(), "copied before the picture its load reads arrived");
        QVERIFY(Write(station.Incoming() + "/ord/late.jpg", EncodeJpeg(MakePicture(48, 32, Qt::blue))));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy},
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    // Every reader takes the copy alike: no paper skipped for the kiosk's
    // value, both pictures there and loaded.
    QVERIFY2(Profile(copy, "MinilabKiosk", "LackRibbonType") != "127", qPrintable(QString(Read(copy))));
    QCOMPARE(ProfileSnapshot(copy).Read("MinilabKiosk", "LackRibbonType"), QString());
    QCOMPARE(Read(station.Jobs() + "/ord/late.jpg"), Read(station.Incoming() + "/ord/late.jpg"));
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 2);
}

// An order whose files are no pictures (text under picture names): a load
// of it would make a work of nothing to print. Not listed, one row naming
// its files, none per file; one real picture among them lists the order,
// the others left out by name.
void TestIntakeKiosk::orderWithoutAPicture_data()
{
    QTest::addColumn<bool>("bOnePicture");
    QTest::newRow("every file is text") << false;
    QTest::newRow("one picture among text files") << true;
}

void TestIntakeKiosk::orderWithoutAPicture()
{
    QFETCH(bool, bOnePicture);
    constexpr int kFiles = 40;
    QTemporaryDir kiosk;
    const KioskJob job = PhotoJob(1, QList<int>(kFiles, 1));
    const QString made = MakeKioskUpload(kiosk.path(), "ord", {job});
    for (int i = 0; i < kFiles; ++i)
        if (!bOnePicture || i != 7)
            QVERIFY(Write(kiosk.path() + "/ord/" + job.pictures[i].strImage,
                          QByteArray("this is a text, written under a picture's name\n").repeated(3)));
    KioskStation station(true);
    QVERIFY(!SendDataFolder(kiosk.path(), station.Incoming()).isEmpty());
    const QString upload = station.Incoming() + "/xml/ord.xml";
    QVERIFY(Write(upload + ".tmp", Read(made)) && QFile::rename(upload + ".tmp", upload));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto notes = [&] { return DiagnosisNotes(station.Records()); };
    if (bOnePicture) {
        QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy}, qPrintable(notes().join("\n")), 10000);
        station.Load(copy);
        QCOMPARE(station.Works().size(), 1);
        QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 1);
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!notes().filter("is not listed").isEmpty() || !station.CopiedOrders().isEmpty(),
                              qPrintable(notes().join("\n")), 10000);
    QVERIFY2(station.CopiedOrders().isEmpty(), qPrintable(notes().join("\n")));
    QVERIFY(!QFileInfo::exists(copy));
    const QStringList rows = notes().filter("ord.xml");
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().contains("not one file it names is a picture the station takes") &&
                 rows.first().contains(job.pictures[0].strImage),
             qPrintable(rows.first()));
    QVERIFY(QFileInfo::exists(upload)); // the upload stays for the kiosk to send again
}

// Kiosk B sends an order under the order-file name of kiosk A's listed
// order, with a data folder of its own: it is a new order, listed beside
// A's under a copy name of its own, with a row. A re-send of B's order
// replaces B's copy only. Sent by the copy thread's own hand, or by two
// kiosks' sessions through the station's FTP server at once.
void TestIntakeKiosk::twoKiosksUnderOneOrderFileName_data()
{
    QTest::addColumn<bool>("bFtp");
    QTest::newRow("written into the incoming folder") << false;
    QTest::newRow("two FTP sessions") << true;
}

void TestIntakeKiosk::twoKiosksUnderOneOrderFileName()
{
    QFETCH(bool, bFtp);
    QTemporaryDir kiosks;
    const QString sentA = MakeKioskUpload(kiosks.path(), "A", {PhotoJob(1, {2})});
    const QString sentB = MakeKioskUpload(kiosks.path(), "B", {PhotoJob(1, {3, 1})});
    KioskStation station(true);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    KioskFtpServer server;
    ftptest::RawFtp kioskA, kioskB;
    if (bFtp) {
        QVERIFY(server.Start(station.Incoming()));
        QVERIFY(kioskA.Connect(server.Port()).startsWith("220") && kioskA.Login("Kelv", "9617"));
        QVERIFY(kioskB.Connect(server.Port()).startsWith("220") && kioskB.Login("Kelv", "9617"));
    }
    auto send = [&](ftptest::RawFtp& session, const QString& strData, const QString& strSent) {
        if (bFtp)
            return SendThroughFtp(session, kiosks.path(), strData, strSent, "ord.xml");
        for (const QString& strName : QDir(kiosks.path() + "/" + strData).entryList(QDir::Files))
            if (!Write(station.Incoming() + "/" + strData + "/" + strName, Read(kiosks.path() + "/" + strData + "/" + strName)))
                return false;
        return Write(xml, Read(strSent));
    };
    auto rows = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
    QVERIFY(send(kioskA, "A", sentA));
    const QString copyA = station.Jobs() + "/xml/ord.xml";
    QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copyA}, 10000);
    QVERIFY(send(kioskB, "B", sentB));
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().size() == 2,
                              qPrintable(station.CopiedOrders().join(",") + "\n" + rows()), 10000);
    QCOMPARE(station.CopiedOrders().first(), copyA);
    const QString copyB = station.CopiedOrders().last();
    QCOMPARE(QFileInfo(copyB).path(), station.Jobs() + "/xml");
    QCOMPARE(Profile(copyA, "JobInfo", "Data_Folder"), QString("A"));
    QCOMPARE(Profile(copyB, "JobInfo", "Data_Folder"), QString("B"));
    const QStringList told = DiagnosisNotes(station.Records()).filter("a new order");
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(xml) && told.first().contains(copyA) && told.first().contains(copyB),
             qPrintable(told.first()));
    // Kiosk B corrects its order: its copy is replaced, A's is not.
    QByteArray corrected = Read(sentB);
    corrected.replace("<Key data=\"3\">Order_Copy1</Key>", "<Key data=\"5\">Order_Copy1</Key>");
    QVERIFY(Write(sentB, corrected));
    QVERIFY(send(kioskB, "B", sentB));
    QTRY_VERIFY2_WITH_TIMEOUT(Profile(copyB, "Job0", "Order_Copy1") == "5", qPrintable(rows()), 10000);
    QCOMPARE(station.CopiedOrders(), (QStringList{copyA, copyB}));
    QCOMPARE(Profile(copyA, "Job0", "Order_Copy1"), QString("2"));
    QCOMPARE(Profile(copyA, "JobInfo", "Data_Folder"), QString("A"));
    // Each is a work of its own pictures, and each upload goes with its load.
    station.Load(copyA);
    station.Load(copyB);
    QCOMPARE(station.Works().size(), 2);
    QCOMPARE(station.Works().at(0)->pItemList->GetItemCnt(), 1);
    QCOMPARE(WorkItemRecord(station.Works().at(0), 0)->iPrintCount[0], 2);
    QCOMPARE(station.Works().at(1)->pItemList->GetItemCnt(), 2);
    QCOMPARE(WorkItemRecord(station.Works().at(1), 0)->iPrintCount[0], 5);
    QVERIFY2(!QFileInfo::exists(station.Incoming() + "/A") && !QFileInfo::exists(station.Incoming() + "/B") &&
                 !QFileInfo::exists(xml),
             qPrintable(FilesBelow(station.Incoming()).join(",") + "\n" + rows()));
}

// Kiosk B's order, listed as "ord_2.xml" beside kiosk A's "ord.xml", keeps
// its upload in the incoming folder under "ord.xml" (B's order file replaced
// A's there). Once A's copy has left the print-job folder (printed and moved
// into its backup), the station starts again: B's upload is the order listed
// as "ord_2.xml", not a new one copied under the free name "ord.xml" beside
// it, two copies of one data folder.
void TestIntakeKiosk::secondKioskOrderAfterTheFirstLeft()
{
    QTemporaryDir kiosks;
    const QString sentA = MakeKioskUpload(kiosks.path(), "A", {PhotoJob(1, {2})});
    const QString sentB = MakeKioskUpload(kiosks.path(), "B", {PhotoJob(1, {3, 1})});
    // The data folder first, then the order file under the name given.
    auto send = [&](const QString& strIncoming, const QString& strData, const QString& strSent, const QString& strXml) {
        for (const QString& strName : QDir(kiosks.path() + "/" + strData).entryList(QDir::Files))
            if (!Write(strIncoming + "/" + strData + "/" + strName, Read(kiosks.path() + "/" + strData + "/" + strName)))
                return false;
        return Write(strIncoming + "/xml/" + strXml, Read(strSent));
    };
    QString copyB;
    {
        KioskStation station(true);
        QVERIFY(send(station.Incoming(), "A", sentA, "ord.xml"));
        const QString copyA = station.Jobs() + "/xml/ord.xml";
        QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copyA}, 10000);
        QVERIFY(send(station.Incoming(), "B", sentB, "ord.xml"));
        QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders().size(), 2, 10000);
        copyB = station.CopiedOrders().last();
        QCOMPARE(QFileInfo(copyB).fileName(), QString("ord_2.xml"));
        // A's order printed: its copy goes into its backup, as the move does.
        QVERIFY(QFile::remove(copyA) && QDir(station.Jobs() + "/A").removeRecursively());
    }
    KioskStation station(true);
    auto seen = [&] {
        return station.CopiedOrders().join(",") + " in " +
               QDir(station.Jobs() + "/xml").entryList(QDir::Files, QDir::Name).join(",");
    };
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().contains(copyB), qPrintable(seen()), 10000);
    // A later order is copied after what the start found in the incoming folder.
    const QString later = station.Jobs() + "/xml/later.xml";
    const QString sentLater = MakeKioskUpload(kiosks.path(), "later", {PhotoJob(1, {1})});
    QVERIFY(send(station.Incoming(), "later", sentLater, "later.xml"));
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().contains(later) && station.Copy()->WaitingJobs() == 0,
                              qPrintable(seen()), 10000);
    QCOMPARE(QDir(station.Jobs() + "/xml").entryList(QDir::Files, QDir::Name), (QStringList{"later.xml", "ord_2.xml"}));
    QCOMPARE(station.CopiedOrders(), (QStringList{copyB, later}));
    QCOMPARE(Profile(copyB, "JobInfo", "Data_Folder"), QString("B"));
}

// The operator loads a listed order while its re-send (the first picture
// another, its 2 copies now 9) is being copied over it: at each step of
// that copy the load makes a work of one whole order, the earlier or the
// re-sent one, and the copy then stays as the work was made of it (the
// re-send waits for it, with a row), and an order in a work is not listed.
void TestIntakeKiosk::loadDuringAReSentCopy_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("when the job is taken") << int(CCopyThread::CopyStep::Begun);
    QTest::newRow("after the look at the upload") << int(CCopyThread::CopyStep::Looked);
    QTest::newRow("after the judgement") << int(CCopyThread::CopyStep::Judged);
    QTest::newRow("after its first file is written") << int(CCopyThread::CopyStep::FileWritten);
    QTest::newRow("after its files are written") << int(CCopyThread::CopyStep::Copied);
    QTest::newRow("after its files are in place") << int(CCopyThread::CopyStep::Placed);
}

void TestIntakeKiosk::loadDuringAReSentCopy()
{
    QFETCH(int, step);
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {2, 1});
    const QString first = job.pictures[0].strImage;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    KioskStation station(true);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QVERIFY(!SendDataFolder(kiosk.path(), station.Incoming()).isEmpty());
    QVERIFY(Write(xml, Read(sent)));
    QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
    const QByteArray before = Read(station.Jobs() + "/ord/" + first);
    const QByteArray after = EncodeJpeg(MakePicture(48, 32, Qt::darkRed));
    QVERIFY(!before.isEmpty() && before != after);
    // The hook holds copies: it runs in the copy thread.
    const auto pHeld = std::make_shared<HeldStep>();
    const auto pTaken = std::make_shared<std::atomic_bool>(false);
    station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
        if (int(at) == step && strXml == xml && !pTaken->exchange(true))
            pHeld->Hold();
    });
    QByteArray corrected = Read(sent);
    corrected.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"9\">Order_Copy1</Key>");
    QVERIFY(Write(station.Incoming() + "/ord/" + first, after));
    QVERIFY(Write(xml, corrected));
    QTRY_VERIFY_WITH_TIMEOUT(pHeld->Reached(), 10000);
    station.Load(copy);
    station.TakeWaitingKioskOrder(copy);
    pHeld->Go();
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    const int iCopies = WorkItemRecord(pWork, 0)->iPrintCount[0];
    QVERIFY2(iCopies == 2 || iCopies == 9, qPrintable(QString::number(iCopies)));
    const bool bEarlier = iCopies == 2;
    auto state = [&] {
        return QStringLiteral("work of %1 copies; copy %2 copies, first picture %3; queued %4, waiting %5, listed %6\n%7")
            .arg(iCopies)
            .arg(Profile(copy, "Job0", "Order_Copy1"))
            .arg(Read(station.Jobs() + "/ord/" + first) == before  ? "as before"
                 : Read(station.Jobs() + "/ord/" + first) == after ? "re-sent"
                                                                   : "other")
            .arg(station.Copy()->QueuedJobs())
            .arg(station.Copy()->WaitingJobs())
            .arg(station.CopiedOrders().join(","))
            .arg(DiagnosisNotes(station.Records()).join("\n"));
    };
    // The earlier order's work: the re-send waits for it, named in a row.
    // The re-sent order's work: nothing is left to copy.
    QTRY_VERIFY2_WITH_TIMEOUT(station.Copy()->QueuedJobs() == 0 &&
                                  station.Copy()->WaitingJobs() == (bEarlier ? 1 : 0) &&
                                  (!bEarlier || DiagnosisNotes(station.Records()).join("\n").contains("ord.xml was sent again")),
                              qPrintable(state()), 10000);
    QVERIFY2(Profile(copy, "Job0", "Order_Copy1") == (bEarlier ? "2" : "9"), qPrintable(state()));
    QVERIFY2(Read(station.Jobs() + "/ord/" + first) == (bEarlier ? before : after), qPrintable(state()));
    QVERIFY2(station.CopiedOrders().isEmpty(), qPrintable(state()));
}

// The station ends while an order of 200 pictures is about to be judged:
// the judging stops between two files, on one core (where the judging of
// the pictures side by side does nothing) as on every core, and the copy
// thread ends within the end's bound.
void TestIntakeKiosk::stopEndsTheJudging_data()
{
    QTest::addColumn<bool>("bOneCore");
    QTest::newRow("one core") << true;
    QTest::newRow("every core") << false;
}

void TestIntakeKiosk::stopEndsTheJudging()
{
    QFETCH(bool, bOneCore);
    cpu_set_t cores;
    QCOMPARE(::sched_getaffinity(0, sizeof cores, &cores), 0);
    const auto restore = qScopeGuard([cores] { ::sched_setaffinity(0, sizeof cores, &cores); });
    if (bOneCore) {
        // The threads started from here on inherit the test thread's core.
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &cores)) {
                CPU_SET(c, &one);
                break;
            }
        QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
        QCOMPARE(QThread::idealThreadCount(), 1);
    }
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {PhotoJob(1, QList<int>(200, 1))});
    KioskStation station(true);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const auto pHeld = std::make_shared<HeldStep>();
    const auto pTaken = std::make_shared<std::atomic_bool>(false);
    station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
        if (at == CCopyThread::CopyStep::Looked && strXml == xml && !pTaken->exchange(true))
            pHeld->Hold();
    });
    QCOMPARE(SendDataFolder(kiosk.path(), station.Incoming()).size(), 200);
    QVERIFY(Write(xml, Read(sent)));
    QTRY_VERIFY_WITH_TIMEOUT(pHeld->Reached(), 20000);
    // The end is asked for once the upload has been looked at, before any
    // of its pictures is judged.
    QVERIFY(!station.Copy()->StopAndWait(0));
    const qint64 llDecodes = station.Copy()->Decodes();
    pHeld->Go();
    // The station's end gives its threads 10 s.
    QVERIFY(station.Copy()->StopAndWait(10000));
    QVERIFY2(station.Copy()->Decodes() - llDecodes <= 1,
             qPrintable(QStringLiteral("%1 pictures judged after the stop").arg(station.Copy()->Decodes() - llDecodes)));
    QVERIFY(!QFileInfo::exists(station.Jobs() + "/xml/ord.xml"));
}

// An order whose named files never all arrive whole is copied as it stands
// once its upload has not changed for the quiet time, and its load prints
// the rest and names what is left out.
void TestIntakeKiosk::orderThatCannotComplete_data()
{
    QTest::addColumn<QString>("bad");
    QTest::newRow("a picture never sent") << "never";
    QTest::newRow("an empty picture") << "empty";
    QTest::newRow("a text file named .jpg") << "text";
    QTest::newRow("a cut JPEG") << "cut";
}

void TestIntakeKiosk::orderThatCannotComplete()
{
    QFETCH(QString, bad);
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {1, 2, 1});
    const QString name = job.pictures[1].strImage;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    const QString sentData = kiosk.path() + "/ord/";
    const QByteArray jpeg = Read(sentData + name);
    if (bad == "never")
        QVERIFY(QFile::remove(sentData + name));
    if (bad == "empty")
        QVERIFY(Write(sentData + name, QByteArray()));
    if (bad == "text")
        QVERIFY(Write(sentData + name, "this is no picture"));
    if (bad == "cut")
        QVERIFY(Write(sentData + name, jpeg.left(jpeg.size() / 2)));
    KioskStation station(true);
    station.Copy()->SetQuietTime(1000);
    for (const QString& f : QDir(sentData).entryList(QDir::Files))
        QVERIFY(Write(station.Incoming() + "/ord/" + f, Read(sentData + f)));
    QVERIFY(Write(station.Incoming() + "/xml/ord.xml", Read(sent)));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy},
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 10000);
    const QString notes = DiagnosisNotes(station.Records()).join("\n");
    // A file whose content is no picture is named at once and not waited for.
    if (bad == "text")
        QVERIFY2(notes.contains(name + " is not a picture") && !notes.contains("ord.xml waits for its upload"),
                 qPrintable(notes));
    else
        QVERIFY2(notes.contains("ord.xml waits for its upload") && notes.contains("copied as it stands"), qPrintable(notes));
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QCOMPARE(WorkItemRecord(pWork, 0)->iPrintCount[0], 1);
    QCOMPARE(WorkItemRecord(pWork, 1)->iPrintCount[0], 1);
    const QStringList missing = DiagnosisNotes(station.Records()).filter("not found or not taken");
    QCOMPARE(missing.size(), 1);
    QVERIFY2(missing.first().contains("Job0/" + name), qPrintable(missing.first()));
}

// An order copied as it stood after the quiet time, its third picture not
// arrived; then the picture arrives whole, in the same run. Seen before the
// load, it replaces the copy whole (the load prints it and removes the
// upload). Loaded first, the load keeps the upload, with a row (it differs
// from its copy), and the upload waits as an order sent again after its
// load, listed as an order of its own with the picture once the first copy
// is printed.
void TestIntakeKiosk::pictureAfterTheQuietTime_data()
{
    QTest::addColumn<bool>("bLoadFirst");
    QTest::newRow("seen before the load") << false;
    QTest::newRow("the load comes first") << true;
}

void TestIntakeKiosk::pictureAfterTheQuietTime()
{
    QFETCH(bool, bLoadFirst);
    QTemporaryDir kiosk;
    const KioskJob job = PhotoJob(1, {1, 1, 3});
    const QString late = job.pictures[2].strImage;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    const QByteArray lateBytes = Read(kiosk.path() + "/ord/" + late);
    QVERIFY(QFile::remove(kiosk.path() + "/ord/" + late));
    KioskStation station(true);
    station.Copy()->SetQuietTime(1000);
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto notes = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
    QVERIFY(!SendDataFolder(kiosk.path(), station.Incoming()).isEmpty());
    QVERIFY(Write(xml, Read(sent)));
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy} && notes().contains("copied as it stands"),
                              qPrintable(notes()), 10000);
    QCOMPARE(Profile(copy, "MinilabKiosk", "NotArrived"), late);
    // With the load first, the copy thread's next look at the order waits
    // for the load's end (the hook holds copies: it runs in the copy thread).
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool bOpen = false;
    };
    const auto pGate = std::make_shared<Gate>();
    if (bLoadFirst)
        station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
            if (at != CCopyThread::CopyStep::Begun || strXml != xml)
                return;
            std::unique_lock<std::mutex> lock(pGate->mutex);
            pGate->opened.wait_for(lock, std::chrono::seconds(10), [&] { return pGate->bOpen; });
        });
    auto open = [pGate] {
        std::lock_guard<std::mutex> lock(pGate->mutex);
        pGate->bOpen = true;
        pGate->opened.notify_all();
    };
    const auto opened = qScopeGuard(open);
    QVERIFY(Write(station.Incoming() + "/ord/" + late, lateBytes));
    if (!bLoadFirst) {
        QTRY_VERIFY2_WITH_TIMEOUT(Read(station.Jobs() + "/ord/" + late) == lateBytes &&
                                      Profile(copy, "MinilabKiosk", "NotArrived").isEmpty() &&
                                      station.Copy()->QueuedJobs() == 0,
                                  qPrintable(FilesBelow(station.Jobs()).join(",") + "\n" + notes()), 10000);
        station.Load(copy);
        QCOMPARE(station.Works().size(), 1);
        QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 3);
        QCOMPARE(WorkItemRecord(station.Works().first(), 2)->iPrintCount[0], 3);
        QVERIFY2(!QFileInfo::exists(xml) && !QFileInfo::exists(station.Incoming() + "/ord"), qPrintable(notes()));
        return;
    }
    station.Load(copy);
    station.TakeWaitingKioskOrder(copy);
    open();
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 2);
    QVERIFY2(notes().contains("ord.xml: its upload") && notes().contains("stays in the incoming folder"), qPrintable(notes()));
    QCOMPARE(Read(station.Incoming() + "/ord/" + late), lateBytes);
    QTRY_VERIFY2_WITH_TIMEOUT(notes().contains("ord.xml was sent again while"), qPrintable(notes()), 10000);
    // Printed: the first copy goes into its backup, and the upload with the
    // picture is listed as an order of its own.
    station.moveXmlToFolder(copy, station.Process() + "/BackupJobPrinted", false);
    station.CloseWorkInDialog(0);
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy} && Read(station.Jobs() + "/ord/" + late) == lateBytes,
                              qPrintable(FilesBelow(station.Jobs()).join(",") + "\n" + notes()), 10000);
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 3);
}

// An upload that is still changing is not copied as it stands: it waits for
// as long as it changes, and is copied once it has been quiet.
void TestIntakeKiosk::changingUploadKeepsWaiting()
{
    KioskStation station(true);
    station.Copy()->SetQuietTime(1000);
    KioskJob job = PhotoJob(1, {1, 1});
    job.pictures[1].bMakeFile = false;
    MakeKioskUpload(station.Incoming(), "slow", {job});
    QTRY_VERIFY_WITH_TIMEOUT(station.Copy()->WaitingJobs() == 1, 10000);
    // The kiosk's session goes on writing into the data folder, a little
    // every 250 ms, for four quiet times.
    int iWrites = 0;
    // A JPEG's opening, and more of its data at every write.
    QByteArray growing = EncodeJpeg(MakePicture(48, 32, Qt::darkBlue)).left(20);
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        growing += QByteArray(1000, 'x');
        Write(station.Incoming() + "/slow/" + job.pictures[1].strImage, growing);
        ++iWrites;
    });
    timer.start(250);
    QVERIFY(QTest::qWaitFor([&] { return iWrites >= 16; }, 20000));
    timer.stop();
    QVERIFY2(station.CopiedOrders().isEmpty(), "an upload still being written was copied as it stands");
    QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{station.Jobs() + "/xml/slow.xml"}, 10000);
}

// A picture is judged once per change of it: an order whose last picture is
// cut short and sent again several times costs one decode per picture and
// one per change of the last, not one for every picture at every change.
void TestIntakeKiosk::fileJudgedOncePerChange()
{
    QTemporaryDir kiosk;
    const int kPictures = 20;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {PhotoJob(1, QList<int>(kPictures, 1))});
    const QStringList pictures = QDir(kiosk.path() + "/ord").entryList(QDir::Files, QDir::Name);
    KioskStation station(true);
    const QString data = station.Incoming() + "/ord/";
    const QByteArray last = Read(kiosk.path() + "/ord/" + pictures.last());
    for (const QString& name : pictures)
        QVERIFY(Write(data + name, name == pictures.last() ? last.left(100) : Read(kiosk.path() + "/ord/" + name)));
    QVERIFY(Write(station.Incoming() + "/xml/ord.xml", Read(sent)));
    QTRY_VERIFY_WITH_TIMEOUT(station.Copy()->WaitingJobs() == 1 && station.Copy()->Decodes() >= kPictures, 10000);
    const int kChanges = 4;
    for (int r = 1; r <= kChanges; ++r) {
        QVERIFY(Write(data + pictures.last(), last.left(100 + 50 * r)));
        QTRY_VERIFY_WITH_TIMEOUT(station.Copy()->Decodes() >= kPictures + r, 10000);
    }
    QVERIFY(Write(data + pictures.last(), last));
    QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{station.Jobs() + "/xml/ord.xml"}, 10000);
    QVERIFY2(station.Copy()->Decodes() <= kPictures + kChanges + 2, qPrintable(QString::number(station.Copy()->Decodes())));
}

// A waiting order whose upload is taken away leaves the wait list.
void TestIntakeKiosk::goneUploadLeavesTheWaitList()
{
    KioskStation station(true);
    KioskJob job = PhotoJob(1, {1, 1});
    job.pictures[1].bMakeFile = false;
    const QString xml = MakeKioskUpload(station.Incoming(), "gone", {job});
    QTRY_COMPARE_WITH_TIMEOUT(station.Copy()->WaitingJobs(), 1, 10000);
    QVERIFY(QFile::remove(xml));
    QVERIFY(QDir(station.Incoming() + "/gone").removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(station.Copy()->WaitingJobs(), 0, 10000);
    QVERIFY(station.CopiedOrders().isEmpty());
}

// The wholeness check's hostile pictures and their whole twins, each sent as
// one picture of a kiosk order through the monitor and the copy thread. A
// picture too large for the station is named with its size at once and the
// order is copied without waiting for the quiet time (here longer than the
// test); a damaged one keeps the order waiting until its upload has been
// quiet (here shortened), and is then copied as it stands; a whole twin is
// copied whole. The copy thread's judgement stays within the check's memory
// bound, and the load prints the other pictures and names the hostile one.
void TestIntakeKiosk::hostilePictureInAnOrder_data()
{
    using namespace picturetest;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");   // "whole", "damaged" or "too large"
    QTest::addColumn<QString>("reason"); // too large: what its row and the load's note tell

    const QImage photo = MakePicture(320, 240, Qt::darkYellow);
    const QByteArray baseline = EncodeJpegKind(photo, 3, false);
    const QByteArray progressive = EncodeJpegKind(photo, 3, true);
    const QByteArray tinyProgressive = EncodeJpegKind(MakePicture(16, 16, Qt::darkRed), 3, true);
    const QByteArray noisePng = Encoded(MakeNoisePicture(160, 120), "PNG");
    // (a) a BMP header whose sizes overflow the sum of its pixel data
    QTest::newRow("BMP claiming 2^31 x 2^31 at 65535 bits")
        << "hostile.bmp" << BmpClaiming(0x7fffffff, 0x7fffffff, 0xffff) << "damaged" << QString();
    QTest::newRow("BMP claiming 2^31 x -2^31 at 32 bits")
        << "hostile.bmp" << BmpClaiming(0x7fffffff, -0x7fffffff, 32) << "too large"
        << "2147483647 x 2147483647 pixels";
    QTest::newRow("BMP top-down") << "twin.bmp" << TopDownBmp(Encoded(photo, "BMP")) << "whole" << QString();
    // (b) a progressive JPEG of a few hundred bytes claiming a huge picture
    QTest::newRow("progressive claiming 65317 x 65430")
        << "hostile.jpg" << JpegClaiming(tinyProgressive, 65317, 65430) << "too large" << "65317 x 65430 pixels";
    QTest::newRow("progressive claiming 20000 x 20000")
        << "hostile.jpg" << JpegClaiming(tinyProgressive, 20000, 20000) << "too large"
        << "20000 x 20000 pixels, larger than the station takes";
    QTest::newRow("progressive 16 x 16") << "twin.jpg" << tinyProgressive << "whole" << QString();
    // (c) a picture judged by its content, not its name
    QTest::newRow("cut JPEG named .tif") << "hostile.tif" << CutShort(progressive, 90) << "damaged" << QString();
    QTest::newRow("JPEG named .tif") << "twin.tif" << baseline << "whole" << QString();
    QTest::newRow("text named .jpg") << "hostile.jpg" << QByteArray("a text file named as a picture, and no picture")
                                     << "too large" << "not a picture";
    // (d) a GIF read by its blocks
    QTest::newRow("GIF of 44 bytes claiming 16383 x 16383")
        << "hostile.gif" << GifClaiming(16383, 16383) << "too large" << "16383 x 16383 pixels";
    QTest::newRow("GIF of 44 bytes claiming 2 x 7") << "twin.gif" << GifClaiming(2, 7) << "whole" << QString();
    QTest::newRow("GIF") << "twin.gif" << MakeGif(160, 120) << "whole" << QString();
    // (e) a PNG whose picture data are damaged behind an intact end
    QTest::newRow("PNG with a byte of its data changed")
        << "hostile.png" << DamagedPng(noisePng, PngDamage::ByteFlipped) << "damaged" << QString();
    QTest::newRow("PNG of noise") << "twin.png" << noisePng << "whole" << QString();
}

void TestIntakeKiosk::hostilePictureInAnOrder()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {1, 2, 1});
    job.pictures[1].strImage = name;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    const QString sentData = kiosk.path() + "/ord/";
    QVERIFY(Write(sentData + name, bytes));
    const QStringList files = QDir(sentData).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    KioskStation station(true);
    // Only a damaged picture may wait for the quiet time; the others are
    // copied long before the station's own.
    station.Copy()->SetQuietTime(kind == "damaged" ? 1000 : CCopyThread::kQuietMs);
    const bool bPeak = ResetPeak();
    const qint64 llBefore = StatusBytes("VmRSS");
    for (const QString& f : files)
        QVERIFY(Write(station.Incoming() + "/ord/" + f, Read(sentData + f)));
    QVERIFY(Write(station.Incoming() + "/xml/ord.xml", Read(sent)));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto notes = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy},
                              qPrintable("not copied; rows:\n" + notes()), 20000);
    if (bPeak && llBefore > 0) {
        const qint64 llGrowth = StatusBytes("VmHWM") - llBefore;
        QVERIFY2(llGrowth < kvimaging::kPictureCheckBytes + (qint64(32) << 20),
                 qPrintable(QStringLiteral("the station's peak grew by %1 MB while it took the order in")
                                .arg(llGrowth >> 20)));
    }
    // The copy holds every file as it was sent.
    QCOMPARE(FilesBelow(station.Jobs() + "/ord"), files);
    for (const QString& f : files)
        QVERIFY2(Read(station.Jobs() + "/ord/" + f) == Read(sentData + f), qPrintable(f));
    const QString rows = notes();
    const QString waits = "ord.xml waits for its upload";
    const QStringList cannot = DiagnosisNotes(station.Records()).filter("the station cannot take it");
    if (kind == "whole") {
        QVERIFY2(!rows.contains("ord.xml"), qPrintable(rows));
    } else if (kind == "damaged") {
        QVERIFY2(rows.contains(waits) && rows.contains("copied as it stands") && cannot.isEmpty(), qPrintable(rows));
    } else {
        QVERIFY2(!rows.contains(waits) && !rows.contains("copied as it stands"), qPrintable(rows));
        QCOMPARE(cannot.size(), 1);
        QVERIFY2(cannot.first().contains("ord.xml") && cannot.first().contains(name) &&
                     cannot.first().contains(reason),
                 qPrintable(cannot.first()));
    }
    // Loaded: the other pictures print, the hostile one is named.
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    const QStringList missing = DiagnosisNotes(station.Records()).filter("not found or not taken");
    if (kind == "whole") {
        QCOMPARE(pWork->pItemList->GetItemCnt(), 3);
        QCOMPARE(WorkItemRecord(pWork, 1)->iPrintCount[0], 2);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join("\n")));
        return;
    }
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QCOMPARE(WorkItemRecord(pWork, 0)->iPrintCount[0], 1);
    QCOMPARE(WorkItemRecord(pWork, 1)->iPrintCount[0], 1);
    QCOMPARE(missing.size(), 1);
    const QString told = kind == "damaged" ? QStringLiteral("Job0/%1 (not arrived whole)").arg(name)
                                           : QStringLiteral("Job0/%1 (%2").arg(name, reason);
    QVERIFY2(missing.first().contains(told), qPrintable(missing.first()));
}

// A load reads the orders' files off the GUI thread: the event loop turns
// while it runs (a timer due when the load starts fires before the load
// returns, with no work open yet), its progress reaches its end, and the
// works open when it ends. A second load asked for meanwhile follows the
// first instead of running inside it.
void TestIntakeKiosk::loadTurnsTheEventLoop_data()
{
    QTest::addColumn<int>("attribute");
    QTest::newRow("waiting order") << 0;
    QTest::newRow("closed backup") << 2;
}

void TestIntakeKiosk::loadTurnsTheEventLoop()
{
    QFETCH(int, attribute);
    KioskStation station;
    const QString backup = station.Process() + "/BackupJobClose";
    const QString xml = attribute == 0 ? station.Arrive("ord", {PhotoJob(1, {1, 2, 1})})
                                       : MakeKioskUpload(backup, "ord", {PhotoJob(1, {1, 2, 1})});
    const QString second = station.Arrive("second", {PhotoJob(1, {1})});
    QSignalSpy progress(&station, SIGNAL(kioskLoadProgress(QString,int,int)));
    bool bReturned = false, bTurned = false;
    int iWorksWhenTurned = -1;
    QTimer::singleShot(0, &station, [&] {
        bTurned = !bReturned;
        iWorksWhenTurned = int(station.Works().size());
        station.loadOXM({{second, {}}}, 0);
        // The second load waits for the first.
        QCOMPARE(int(station.Works().size()), iWorksWhenTurned);
    });
    station.loadOXM({{xml, {}}}, attribute);
    bReturned = true;
    QVERIFY2(bTurned, "the event loop stood still while the order was loaded");
    QCOMPARE(iWorksWhenTurned, 0);
    QVERIFY2(progress.isValid(), "the station signals no load progress");
    QCOMPARE(station.Works().size(), 2);
    QCOMPARE(station.Works().at(0)->strOrderXml, station.Jobs() + "/xml/ord.xml");
    QCOMPARE(station.Works().at(0)->pItemList->GetItemCnt(), 3);
    QCOMPARE(station.Works().at(1)->strOrderXml, second);
    QCOMPARE(station.CurrentWork(), 1);
    // The last progress of the first load is its end, for its order.
    QVERIFY(!progress.isEmpty());
    QList<QVariant> last;
    for (const QList<QVariant>& p : qAsConst(progress))
        if (p.at(0).toString() == "ord")
            last = p;
    QVERIFY(!last.isEmpty());
    QCOMPARE(last.at(1).toInt(), last.at(2).toInt());
    if (attribute == 0) {
        QVERIFY(last.at(2).toInt() > 0);
        QVERIFY(!QFileInfo::exists(station.Incoming() + "/ord"));
    } else {
        QCOMPARE(FilesBelow(backup + "/ord"), QStringList());
    }
    QVERIFY(!QFileInfo::exists(station.Incoming() + "/second"));
}

// The backup quota's bookkeeping and the deletion of the oldest backed-up
// orders run off the GUI thread: the move is not yet queued when
// moveXmlToFolder returns (the order file already names its backup), and
// follows once the old order is gone.
void TestIntakeKiosk::quotaRemovalsLeaveTheGuiThread()
{
    KioskStation station;
    // What the start does (the resume of moves a crash cut off) is done
    // before the order is asked for.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString backup = station.Process() + "/BackupJobClose";
    QDir().mkpath(backup + "/xml");
    MakeKioskUpload(backup, "old", {PhotoJob(1, {1, 1})});
    const qint64 llOld = 1 << 20;
    QVERIFY(WriteProfileFile(backup + "/DiskSpace.xml", {{"Info", {{"JobQueueIndex", "1"}, {"JobReplaceIndex", "0"}}},
                                                         {"0", {{"FolderSize", QString::number(llOld)},
                                                                {"KioskFolderName", "old"}}}}));
    QVERIFY(WriteProfileFile(station.Process() + "/DiskSpace.xml", {{"Info", {{"DiskSpaceSum", QString::number(llOld)}}}}));
    station.SetQuota(llOld + 10);
    const QString xml = station.Arrive("ord", {PhotoJob(1, {1, 1})});
    // The thread on which the quota's bookkeeping of the order begins.
    std::atomic<QThread*> pCountThread{nullptr};
    SetBackupStepHook([&pCountThread](BackupStep step, const QString& strWhat, int) {
        if (step == BackupStep::CountBegin && strWhat.endsWith("/xml/ord.xml"))
            pCountThread = QThread::currentThread();
    });
    const auto unhook = qScopeGuard([] { SetBackupStepHook({}); });
    station.moveXmlToFolder(xml, backup, false);
    QCOMPARE(Profile(xml, "MinilabKiosk", "MoveTo"), backup);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backup + "/xml/ord.xml") && !QFileInfo::exists(xml) &&
                                 !QFileInfo::exists(station.Jobs() + "/ord"),
                             10000);
    QVERIFY(pCountThread.load() != nullptr);
    QVERIFY2(pCountThread.load() != QThread::currentThread(), "the quota's bookkeeping ran in the GUI thread");
    QVERIFY(!QFileInfo::exists(backup + "/old"));
    QVERIFY(!QFileInfo::exists(backup + "/xml/old.xml"));
    QCOMPARE(FilesBelow(backup + "/ord").size(), 2);
    QCOMPARE(Profile(backup + "/DiskSpace.xml", "1", "KioskFolderName"), QString("ord"));
}


namespace {

// The test thread, and every thread started from it, on one core.
struct OneCore
{
    cpu_set_t cores;
    bool bSet = false;
    OneCore()
    {
        if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &cores)) {
                CPU_SET(c, &one);
                break;
            }
        bSet = ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCore()
    {
        if (bSet)
            ::sched_setaffinity(0, sizeof cores, &cores);
    }
};

QStringList DataFoldersOf(const QStringList& lstCopies)
{
    QStringList lst;
    for (const QString& strCopy : lstCopies)
        lst << Profile(strCopy, "JobInfo", "Data_Folder");
    lst.sort();
    return lst;
}

} // namespace

// A kiosk sends 100 orders, each with a data folder of its own, all under
// the order-file name "O.xml" through the station's FTP server, each right
// after the one before is listed, the station on one core: every data
// folder is listed once, none replaces another's copy, and every data folder
// copied into the print-job folder is named by a listed copy.
void TestIntakeKiosk::manyOrdersUnderOneOrderFileName()
{
    const OneCore core;
    QVERIFY(core.bSet);
    QCOMPARE(QThread::idealThreadCount(), 1);
    constexpr int kOrders = 100;
    QTemporaryDir kiosk;
    QStringList sent, expected;
    // Every order's pictures are named as the kiosk names them all: 1.jpg.
    KioskJob job;
    job.pictures << KioskPicture{QStringLiteral("1.jpg"), 1};
    for (int i = 1; i <= kOrders; ++i) {
        expected << QStringLiteral("D%1").arg(i);
        sent << MakeKioskUpload(kiosk.path(), expected.last(), {job});
    }
    expected.sort();
    KioskStation station(true);
    KioskFtpServer server;
    QVERIFY(server.Start(station.Incoming()));
    ftptest::RawFtp session;
    QVERIFY(session.Connect(server.Port()).startsWith("220") && session.Login("Kelv", "9617"));
    auto rows = [&] { return DiagnosisNotes(station.Records()); };
    const QString xml = station.Incoming() + "/xml/O.xml";
    for (int i = 0; i < kOrders; ++i) {
        // The order file before is reported once more (as after a restart of
        // the monitor) just as the next order comes.
        if (i > 0)
            station.fileArrived(xml, xml);
        QVERIFY(SendThroughFtp(session, kiosk.path(), QStringLiteral("D%1").arg(i + 1), sent.at(i), "O.xml"));
        QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().size() == i + 1,
                                  qPrintable(QStringLiteral("order %1: %2 listed\n").arg(i + 1).arg(station.CopiedOrders().size()) +
                                             rows().join("\n")),
                                  20000);
    }
    QCOMPARE(DataFoldersOf(station.CopiedOrders()), expected);
    QStringList copied = QDir(station.Jobs()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    copied.removeIf([](const QString& strName) { return IsStationFolderName(strName); });
    copied.sort();
    QCOMPARE(copied, expected);
    QCOMPARE(rows().filter("replaces its copy").size(), 0);
}

// A kiosk renames its order file R1.xml to R1b.xml (RNFR/RNTO through the
// station's FTP server) after the copy, or sends it renamed after the load
// or after the print: the order is listed once and made a work once, its
// load removes the renamed upload, an order file whose data folder has left
// with its order is not listed (one row), and after a restart nothing more
// is listed or told.
void TestIntakeKiosk::renamedOrderFile_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("after the copy") << "copy";
    QTest::newRow("after the load") << "load";
    QTest::newRow("after the print") << "print";
}

void TestIntakeKiosk::renamedOrderFile()
{
    QFETCH(QString, when);
    const QuietTime quiet(1000);
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "D1", {PhotoJob(1, {2})});
    QString incoming, jobs, records;
    int iRows = 0;
    {
        KioskStation station(true);
        incoming = station.Incoming();
        jobs = station.Jobs();
        records = station.Records();
        KioskFtpServer server;
        QVERIFY(server.Start(incoming));
        ftptest::RawFtp session;
        QVERIFY(session.Connect(server.Port()).startsWith("220") && session.Login("Kelv", "9617"));
        auto rows = [&] { return DiagnosisNotes(records).join("\n"); };
        QVERIFY(SendThroughFtp(session, kiosk.path(), "D1", sent, "R1.xml"));
        const QString copy = jobs + "/xml/R1.xml";
        QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
        if (when == "copy") {
            QVERIFY(session.Command("RNFR xml/R1.xml").startsWith("350"));
            QVERIFY(session.Command("RNTO xml/R1b.xml").startsWith("250"));
            QTRY_VERIFY2_WITH_TIMEOUT(Profile(copy, "MinilabKiosk", "UploadFile") == "R1b.xml", qPrintable(rows()), 10000);
            QCOMPARE(station.CopiedOrders(), QStringList{copy});
            station.Load(copy);
            QCOMPARE(station.Works().size(), 1);
            QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 1);
            QVERIFY2(!QFileInfo::exists(incoming + "/xml/R1b.xml") && !QFileInfo::exists(incoming + "/D1"),
                     qPrintable(FilesBelow(incoming).join(",") + "\n" + rows()));
        } else {
            station.Load(copy);
            station.TakeWaitingKioskOrder(copy);
            QCOMPARE(station.Works().size(), 1);
            QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(incoming + "/xml/R1.xml"), 10000);
            if (when == "print") {
                // Printed: the order goes into its backup, as the move does.
                QVERIFY(QFile::remove(copy) && QDir(jobs + "/D1").removeRecursively());
                station.CloseWorkInDialog(0);
            }
            // The kiosk's rename finds no file; it sends its file renamed.
            QVERIFY(!session.Command("RNFR xml/R1.xml").startsWith("350"));
            QVERIFY(session.Store("xml/R1b.xml", Read(sent)).startsWith("226"));
            QTRY_VERIFY2_WITH_TIMEOUT(DiagnosisNotes(records).filter("R1b.xml is not listed").size() == 1,
                                      qPrintable(rows()), 10000);
            QVERIFY(station.CopiedOrders().isEmpty());
            QVERIFY(!QFileInfo::exists(jobs + "/xml/R1b.xml"));
        }
        iRows = int(DiagnosisNotes(records).size());
    }
    KioskStation station(true);
    if (when != "copy")
        QTRY_VERIFY_WITH_TIMEOUT(station.Copy()->WaitingJobs() == 1 && station.QueuedCopies() == 0, 10000);
    QCOMPARE(QDir(jobs + "/xml").entryList(QDir::Files), when == "print" ? QStringList() : QStringList{"R1.xml"});
    QVERIFY(!station.CopiedOrders().contains(jobs + "/xml/R1b.xml"));
    QCOMPARE(int(DiagnosisNotes(records).size()), iRows);
}

// One data folder under two order-file names (S2.xml sent after S1.xml's
// copy, or both before the copy): one order. The second is the same order
// when it does not differ, and a re-send that replaces the listed copy when
// it does; its load makes one work of the order's pictures and removes both
// order files; after a restart nothing is listed.
void TestIntakeKiosk::oneDataFolderUnderTwoNames_data()
{
    QTest::addColumn<bool>("bBeforeCopy");
    QTest::addColumn<bool>("bDiffers");
    QTest::newRow("S2 after S1's copy, the same") << false << false;
    QTest::newRow("S2 after S1's copy, copies changed") << false << true;
    QTest::newRow("both before the copy, the same") << true << false;
    QTest::newRow("both before the copy, copies changed") << true << true;
}

void TestIntakeKiosk::oneDataFolderUnderTwoNames()
{
    QFETCH(bool, bBeforeCopy);
    QFETCH(bool, bDiffers);
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {PhotoJob(1, {2})});
    const QByteArray first = Read(sent);
    QByteArray second = first;
    if (bDiffers)
        second.replace("<Key data=\"2\">Order_Copy1</Key>", "<Key data=\"7\">Order_Copy1</Key>");
    QString jobs;
    {
        KioskStation station(!bBeforeCopy);
        jobs = station.Jobs();
        const QString s1 = station.Incoming() + "/xml/S1.xml", s2 = station.Incoming() + "/xml/S2.xml";
        const QString copy = jobs + "/xml/S1.xml";
        auto rows = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
        QVERIFY(!SendDataFolder(kiosk.path(), station.Incoming()).isEmpty());
        QVERIFY(Write(s1, first));
        if (bBeforeCopy) {
            QVERIFY(Write(s2, second));
            station.fileArrived(s1, s1);
            station.fileArrived(s2, s2);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
            QVERIFY(Write(s2, second));
        }
        // S2 taken in by S1's copy: as its upload (a re-send), or as another
        // name of it.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (bDiffers ? Profile(copy, "MinilabKiosk", "UploadFile") == "S2.xml"
                      : Profile(copy, "MinilabKiosk", "OtherUploads").startsWith("S2.xml:")) &&
                station.QueuedCopies() == 0 && station.CopiedOrders() == QStringList{copy},
            qPrintable(station.CopiedOrders().join(",") + "\n" + rows()), 10000);
        QCOMPARE(QDir(jobs + "/xml").entryList(QDir::Files), QStringList{"S1.xml"});
        QCOMPARE(Profile(copy, "Job0", "Order_Copy1"), QString(bDiffers ? "7" : "2"));
        station.Load(copy);
        QCOMPARE(station.Works().size(), 1);
        QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 1);
        QCOMPARE(WorkItemRecord(station.Works().first(), 0)->iPrintCount[0], bDiffers ? 7 : 2);
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(s1) && !QFileInfo::exists(s2) &&
                                      !QFileInfo::exists(station.Incoming() + "/ord"),
                                  qPrintable(FilesBelow(station.Incoming()).join(",") + "\n" + rows()), 10000);
        station.CloseWorkInDialog(0);
    }
    KioskStation station(true);
    QCOMPARE(QDir(station.Incoming() + "/xml").entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(jobs + "/xml").entryList(QDir::Files), QStringList{"S1.xml"});
}

// Kiosk B's order file is written over kiosk A's before A's copy: B is
// copied; A's data folder, which no order file names any more, gets one row
// naming it and its files once it has been quiet, and no other row at the
// next start. Kiosk C's order, copied before under that name, is no such
// folder: its copy names it.
void TestIntakeKiosk::unnamedDataFolderIsToldOnce()
{
    const QuietTime quiet(1000);
    QTemporaryDir kiosks;
    KioskJob jobA = PhotoJob(1, {1, 1});
    const QString sentA = MakeKioskUpload(kiosks.path(), "A", {jobA});
    const QString sentB = MakeKioskUpload(kiosks.path(), "B", {PhotoJob(1, {3})});
    QString records, incoming, copy;
    auto told = [&] { return DiagnosisNotes(records).filter("which no order file names"); };
    {
        KioskStation station;
        records = station.Records();
        incoming = station.Incoming();
        copy = station.Jobs() + "/xml/O.xml";
        const QString xml = incoming + "/xml/O.xml";
        // Kiosk C's order under the same name came first and is listed: its
        // data folder is named by its copy.
        const QString sentC = MakeKioskUpload(kiosks.path(), "C", {PhotoJob(1, {1})});
        for (const QString& strName : QDir(kiosks.path() + "/C").entryList(QDir::Files))
            QVERIFY(Write(incoming + "/C/" + strName, Read(kiosks.path() + "/C/" + strName)));
        QVERIFY(Write(xml, Read(sentC)));
        station.fileArrived(xml, xml);
        QTRY_COMPARE_WITH_TIMEOUT(station.CopiedOrders(), QStringList{copy}, 10000);
        const QString copyB = station.Jobs() + "/xml/O_2.xml";
        for (const QString& strData : {QStringLiteral("A"), QStringLiteral("B")}) {
            for (const QString& strName : QDir(kiosks.path() + "/" + strData).entryList(QDir::Files))
                QVERIFY(Write(incoming + "/" + strData + "/" + strName, Read(kiosks.path() + "/" + strData + "/" + strName)));
            QVERIFY(Write(xml, Read(strData == "A" ? sentA : sentB)));
        }
        station.fileArrived(xml, xml);
        QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == (QStringList{copy, copyB}) && told().size() == 1,
                                  qPrintable(DiagnosisNotes(records).join("\n")), 10000);
        QCOMPARE(Profile(copyB, "JobInfo", "Data_Folder"), QString("B"));
        const QString row = told().first();
        QVERIFY2(row.contains(incoming + "/A") && row.contains(jobA.pictures[0].strImage) &&
                     row.contains(jobA.pictures[1].strImage),
                 qPrintable(row));
        QVERIFY(!QFileInfo::exists(station.Jobs() + "/A"));
    }
    KioskStation station(true);
    QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders().contains(copy.chopped(4) + "_2.xml") && !station.Copy()->isRunning(),
                             10000);
    QCOMPARE(told().size(), 1);
}

// Two order files are compared as the reader reads them: one key per text
// of a Key element, so a key name split by a comment or a CDATA section is
// two names, and only the first Key of a name counts.
void TestIntakeKiosk::orderFilesComparedAsTheReaderReadsThem_data()
{
    QTest::addColumn<QByteArray>("keys"); // the second file's keys of Job0
    QTest::addColumn<bool>("bSame");
    QTest::newRow("written alike") << QByteArray("<Key data=\"5\">Order_Copy1X</Key><Key data=\"1\">Order_Copy1</Key>")
                                   << true;
    QTest::newRow("split by a comment")
        << QByteArray("<Key data=\"5\">Order_Copy1<!---->X</Key><Key data=\"1\">Order_Copy1</Key>") << false;
    QTest::newRow("split by CDATA")
        << QByteArray("<Key data=\"5\">Order_Copy1<![CDATA[X]]></Key><Key data=\"1\">Order_Copy1</Key>") << false;
}

void TestIntakeKiosk::orderFilesComparedAsTheReaderReadsThem()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, bSame);
    QTemporaryDir dir;
    auto order = [](const QByteArray& job) {
        return "<?xml version=\"1.0\"?><Kelv><Section Name=\"JobInfo\"><Key data=\"ord\">Data_Folder</Key></Section>"
               "<Section Name=\"Job0\">" + job + "</Section></Kelv>";
    };
    QVERIFY(Write(dir.filePath("a.xml"), order("<Key data=\"5\">Order_Copy1X</Key><Key data=\"1\">Order_Copy1</Key>")));
    QVERIFY(Write(dir.filePath("b.xml"), order(keys)));
    QString why;
    QCOMPARE(SameOrderFile(dir.filePath("a.xml"), dir.filePath("b.xml"), &why), bSame);
    QCOMPARE(ProfileSnapshot(dir.filePath("a.xml")).Read("Job0", "Order_Copy1") ==
                 ProfileSnapshot(dir.filePath("b.xml")).Read("Job0", "Order_Copy1"),
             bSame);
    if (!bSame)
        QVERIFY2(why.contains("Job0/Order_Copy1"), qPrintable(why));
}

// Rows are told once per state of an upload, also across starts: a picture
// the station cannot take, and a text file named ".jpg" (named "not a
// picture" at once, the order copied without waiting). A re-send's row
// names every difference.
void TestIntakeKiosk::rowsOncePerUploadState()
{
    using namespace picturetest;
    QTemporaryDir kiosk;
    KioskJob job = PhotoJob(1, {1, 2, 1});
    job.pictures[1].strImage = "huge.jpg";
    job.pictures[2].strImage = "text.jpg";
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job});
    QVERIFY(Write(kiosk.path() + "/ord/huge.jpg",
                  JpegClaiming(EncodeJpegKind(MakePicture(16, 16, Qt::darkRed), 3, true), 20000, 20000)));
    QVERIFY(Write(kiosk.path() + "/ord/text.jpg", "this is a text file, and no picture at all"));
    QString records, copy, incoming;
    auto cannot = [&](const QString& strName) {
        return DiagnosisNotes(records).filter("the station cannot take it").filter(strName).size();
    };
    {
        KioskStation station(true);
        records = station.Records();
        incoming = station.Incoming();
        copy = station.Jobs() + "/xml/ord.xml";
        QVERIFY(!SendDataFolder(kiosk.path(), incoming).isEmpty());
        QVERIFY(Write(incoming + "/xml/ord.xml", Read(sent)));
        QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy},
                                  qPrintable(DiagnosisNotes(records).join("\n")), 20000);
        QCOMPARE(cannot("huge.jpg"), 1);
        QCOMPARE(cannot("text.jpg is not a picture"), 1);
        QCOMPARE(DiagnosisNotes(records).filter("waits for its upload").size(), 0);
    }
    {
        KioskStation station(true);
        QTRY_VERIFY_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy} && !station.Copy()->isRunning(), 20000);
        QCOMPARE(cannot("huge.jpg"), 1);
        QCOMPARE(cannot("text.jpg"), 1);
        // Sent again: its copies changed and its first picture another.
        QByteArray corrected = Read(sent);
        corrected.replace("<Key data=\"2\">Order_Copy2</Key>", "<Key data=\"4\">Order_Copy2</Key>");
        QVERIFY(Write(incoming + "/ord/" + job.pictures[0].strImage, EncodeJpeg(MakePicture(48, 32, Qt::darkGreen))));
        QVERIFY(Write(incoming + "/xml/ord.xml", corrected));
        QTRY_VERIFY2_WITH_TIMEOUT(DiagnosisNotes(records).filter("replaces its copy").size() == 1,
                                  qPrintable(DiagnosisNotes(records).join("\n")), 20000);
        const QString row = DiagnosisNotes(records).filter("replaces its copy").first();
        QVERIFY2(row.contains("Job0/Order_Copy2") && row.contains(job.pictures[0].strImage), qPrintable(row));
    }
}

QTEST_MAIN(TestIntakeKiosk)
#include "tst_intake_kiosk.moc"
