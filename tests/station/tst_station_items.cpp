// The toolbox operations on the items of a work, with the real item list,
// scene and image reader plug-ins: record lookup and print counts (also on a
// worker thread against a client-record database), picture keys, the crop
// rectangle, kiosk item settings, the scene-file thumbnail callback and the
// default-setting refill, and the saved-picture log written and read back.

#include "C837MiniLab.h"
#include "CKVBIP5.h"
#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "ItemCropRect.h"
#include "ItemSavePaths.h"
#include "KVTool5.h"
#include "KioskItemSettings.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "RecordsConnection.h"
#include "SavePicAgent.h"
#include "SavePicLog.h"
#include "PhotoFiles.h"
#include "PrintCursor.h"
#include "TestSupport.h"
#include "WorkPrintCounts.h"

#include <QBuffer>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QWriteLocker>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// The folder that the plug-ins are loaded from. Class names are appended to it without a file
// extension, as in Bin() + "/CKVListItem5".
QString Bin() { return tessel::test::BuiltProgramFolder(); }

// Creates an item list through the tool's class loader and hands it to the caller. The result is
// null when the tool gives no object.
CKvListItem5* NewList()
{
    CKVTool5 tool;
    CKvListItem5* p = static_cast<CKvListItem5*>(tool.CreateRZ7Class(Bin() + "/CKVListItem5"));
    // Most tests add paths of files that do not exist, so the list must not begin reading
    // thumbnails by itself. Tests that want thumbnails call StartReadThumb.
    if (p)
        p->SetAutoReadThumb(false);
    return p;
}

// Creates a scene from its plug-in. The caller owns it and gives it back through ReleaseScene
// rather than with delete, since the tool made it.
CKvMonScene5* NewScene()
{
    CKVTool5 tool;
    return static_cast<CKvMonScene5*>(tool.CreateRZ7Class(Bin() + "/CKvMonScene5"));
}

// Takes the pointer by reference because the tool's release call wants the address of the caller's
// own pointer, not of a copy.
void ReleaseScene(CKvMonScene5*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

// A work whose list holds the given paths; owned records are released with
// the work.
MINILAB_WORK_INFO* NewWork(const QStringList& paths)
{
    // The caller deletes the work, unless it is handed to MainWindowProbe::SetWork, whose window
    // then deletes it.
    MINILAB_WORK_INFO* pWork = new MINILAB_WORK_INFO;
    pWork->pItemList = NewList();
    for (const QString& p : paths)
        pWork->pItemList->AddFile(p);
    return pWork;
}

// Puts an initialised record on item i and returns it for filling in. The work owns it from here
// on, so callers must not clear or delete it.
MINILAB_IMAGE_INFO* AttachRecord(MINILAB_WORK_INFO* pWork, int i)
{
    MINILAB_IMAGE_INFO* p = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(p);
    pWork->pItemList->SetItemData(i, p);
    return p;
}

// A file that cannot be opened reads as empty, so two unreadable files would compare equal.
// Callers that compare contents check that the file exists first.
QByteArray ReadAll(const QString& strFile)
{
    QFile f(strFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window with access to what defaultFillStruct reads.
class MainWindowProbe : public C837MiniLab
{
public:
    MainWindowProbe() : C837MiniLab(0, 0, QString()) {}
    // Works first, then the scene. The list is emptied after the deletes so that the base
    // destructor, which runs afterwards, finds no dangling pointers. The scene came from a plug-in
    // and so goes back through the tool.
    ~MainWindowProbe() override
    {
        // The works go before the window, which must not see them again.
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_pMonScene);
    }
    // Deletes the composed pages while holding the page lock for writing, so no reader of the list
    // can meet a page being deleted. The list is left empty for the base destructor.
    void DropPages()
    {
        QWriteLocker locker(&m_pageLock);
        qDeleteAll(m_lstPages);
        m_lstPages.clear();
    }
    // The window takes ownership of the work and makes it current: the first work gets index 0, a
    // second one index 1. The scene is created on the first call and kept for later ones.
    void SetWork(MINILAB_WORK_INFO* pWork)
    {
        m_lstEditWorks.append(pWork);
        m_iCurrentWork = int(m_lstEditWorks.size()) - 1;
        if (!m_pMonScene)
            m_pMonScene = NewScene();
    }
};

// A scene file of one photo layer of w x h, with a stored thumbnail. Pictures and the stored thumbnail stay
// small: the toolkit paints and scales larger ones on threads of its own,
// whose synchronisation the thread sanitizer cannot follow.
bool MakeSceneFile(const QString& strPath, int w, int h)
{
    // The scene is released before the save result is looked at, so a failed save leaks nothing.
    // Only a SaveFile result of 1 counts as success.
    CKvMonScene5* pScene = NewScene();
    if (!pScene)
        return false;
    pScene->InitialMont(300, 0, w, h, 0, 0);
    // A QImage made from a size has undefined pixels until it is filled. The dark yellow has no
    // blue in it, which lets a test tell a scene page from a blue photo.
    QImage photo(w, h, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    const int r = pScene->SaveFile(strPath, true, 0, true, false, 40);
    ReleaseScene(pScene);
    return r == 1;
}

// A scene whose working layer carries given effect blocks: what the kiosk
// reader asks of a loaded scene file, without painting anything.
class EffectSceneStandIn : public CKvMonScene5
{
public:
    EffectSceneStandIn() : CKvMonScene5(nullptr) {}
    // Notes the path and reports success without opening the file, so the file's content does not
    // matter to tests that use this class.
    int LoadFile(QString strFile, uint32_t) override
    {
        m_strLoaded = strFile;
        return 1;
    }
    // Answers only for the working layer (a null layer), for a block type that was put in
    // m_blocks, and for a buffer of exactly the block's size. Anything else gives -2 and leaves
    // the buffer alone, which is how a scene without that effect looks to the reader.
    int GetLayerIP(void* pLayer, unsigned char bIPType, void* pParam, uint32_t lBytes) override
    {
        // The contains check has to come before the index operator, which on a non-const QHash
        // inserts an empty entry for an unknown key.
        if (pLayer || !m_blocks.contains(bIPType) || uint32_t(m_blocks[bIPType].size()) != lBytes)
            return -2;
        std::memcpy(pParam, m_blocks[bIPType].constData(), lBytes);
        return 1;
    }
    // Effect blocks by IP_ number, each the raw bytes of its parameter structure.
    QHash<int, QByteArray> m_blocks;
    QString m_strLoaded;
};

// The raw bytes of a brightness-style block with the given value in a range of -100 to 100.
// Zeroing the structure first gives the remaining members defined values, and the length is the
// structure's size, which GetLayerIP compares against.
QByteArray TbMapBlock(int iVal)
{
    tagKVTBMAP_PARAM p = {};
    p.nVersion = 1;
    p.nMin = -100;
    p.nMax = 100;
    p.nVal = int16_t(iVal);
    return QByteArray(reinterpret_cast<const char*>(&p), sizeof(p));
}

} // namespace

// A thumbnail callback shaped as the kiosk's: it takes its item's record as
// it starts and writes the scene file's settings into it at the end of a
// scene load; the test learns when it holds the record, and counts runs
// whose record was taken from the item while they wrote it.
QSemaphore* g_pRecordHeld = nullptr;
// The counters are atomic because the list's reading thread raises them while the test thread
// resets and reads them.
std::atomic<int> g_iCallbacksStarted{0};
std::atomic<int> g_iCallbacksDone{0};
// Runs that found their item without its record, or with another one, after the scene had been
// loaded.
std::atomic<int> g_iRecordsLost{0};

// Runs on the list's reading thread. It fetches the record, signals the test, loads the scene into
// the record and then looks the record up again. The gap between signal and second lookup is where
// the test deletes the work.
void HoldingSceneCallback(QString* pstrPath, tagLIST_ITEM* pItem, CKvListItem5* pList, void* pContext,
                          int iItemIndex)
{
    Q_UNUSED(pstrPath);
    Q_UNUSED(pContext);
    Q_UNUSED(iItemIndex);
    void* pData = nullptr;
    QVariant scene;
    // An item without a record or without an order file leaves here uncounted, so the started
    // counter covers only runs that hold a record.
    if (!pList->GetItemData(pItem, &pData) || !pData || !pList->GetItemUserData(pItem, ITEM_UDATA_ORDER_FILE, &scene))
        return;
    // Counted before the semaphore is released, so once the test has acquired it the started
    // counter is at least 1.
    ++g_iCallbacksStarted;
    if (g_pRecordHeld)
        g_pRecordHeld->release();
    // Each run loads into a scene of its own, so nothing is shared with scenes used on other
    // threads.
    CKvMonScene5* pScene = NewScene();
    double w = 0, h = 0;
    LoadKvsIntoItemRecord(scene.toString(), true, static_cast<MINILAB_IMAGE_INFO*>(pData), pScene, &w, &h);
    ReleaseScene(pScene);
    // The same lookup as at the start. If the work had taken the record off the item meanwhile,
    // this would fail or give another pointer, and the run is counted as having lost its record.
    void* pNow = nullptr;
    if (!pList->GetItemData(pItem, &pNow) || pNow != pData)
        ++g_iRecordsLost;
    // Raised last, after the lost counter, so equal started and done counts mean that the lost
    // counter is final too.
    ++g_iCallbacksDone;
}

// The test functions share one temporary folder and keep apart by using subfolders or file names
// of their own in it. The rows of one data-driven test do share files, so such tests must cope
// with what an earlier row left behind.
class TestStationItems : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Qt Test runs no test function when initTestCase fails, so the others may rely on the folder
    // being there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Default copies by run mode; an item's own record is handed back.
    void itemImageInfo()
    {
        MINILAB_WORK_INFO* pWork = NewWork({"C:/w/a.jpg", "C:/w/b.jpg"});
        const int copies[7] = {2, 0, 1, 0, 0, 0, 0};
        std::memcpy(pWork->iCopies, copies, sizeof(copies));
        // Size 2 stays off although it has one copy, so its count must come out as 0 while size 0
        // gives its 2 copies.
        pWork->boSize[0] = pWork->boSize[1] = true;
        MINILAB_IMAGE_INFO* pOwn = AttachRecord(pWork, 1);
        MINILAB_IMAGE_INFO local;
        InitImageProcessParam(&local);
        // The pointer works both ways: it goes in naming a record to be filled with the work's
        // defaults, and comes out naming the item's own record if there is one.
        MINILAB_IMAGE_INFO* p = &local;
        // False means that the caller's record was filled in, true that the pointer now names the
        // item's own record, which the caller does not own.
        QVERIFY(!GetItemImageInfo(&p, pWork, 0));
        QCOMPARE(p, &local);
        QCOMPARE(local.iPrintCount[0], 2);
        QCOMPARE(local.iPrintCount[1], 0);
        QCOMPARE(local.iPrintCount[2], 0);
        QVERIFY(GetItemImageInfo(&p, pWork, 1));
        QCOMPARE(p, pOwn);
        // With no record to fill and none on the item, the pointer stays null, so callers passing
        // null must check it.
        MINILAB_IMAGE_INFO* pNull = nullptr;
        QVERIFY(!GetItemImageInfo(&pNull, pWork, 0));
        QVERIFY(!pNull);
        // In run mode 2 the work's copies are not taken as defaults. The 9 set beforehand shows
        // that the count is overwritten with 0 and not just left alone.
        pWork->iRunMode = 2;
        p = &local;
        local.iPrintCount[0] = 9;
        QVERIFY(!GetItemImageInfo(&p, pWork, 0));
        QCOMPARE(local.iPrintCount[0], 0);
        // The local record lives on the stack and no work owns it, so what hangs on it is released
        // by hand.
        ClearImageRecord(&local);
        delete pWork;
    }

    // Under the edit option the copies come from the order folder's
    // ImageTable, read on a worker thread with a connection of its own.
    void editModeCopies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("copies");
        // The picture's row is its index plus one: index 0 reads ImageId 1, whose Copy is 4. Paper
        // code 3 puts that into slot 2, the other six slots stay at 0.
        QTest::newRow("6x8 row of Copy 4") << 3 << 0 << 2 << 4;
        // Slot -1 matches no k in the checking loop, so all seven counts are expected to be 0.
        QTest::newRow("code without a slot") << 6 << 0 << -1 << 0;
        // Index 1 reads ImageId 2 with 2 copies, and paper code 17 goes to slot 6.
        QTest::newRow("panorama") << 17 << 1 << 6 << 2;
        // Index 5 would be ImageId 6, which the table does not have. The picture itself is in the
        // list, so only the row lookup comes up empty.
        QTest::newRow("no such row") << 3 << 5 << 2 << 0;
        // A damaged or hand-edited order folder: counts beyond an order's
        // limit are read as none.
        QTest::newRow("two billion copies") << 3 << 2 << 2 << 0;
        QTest::newRow("negative copies") << 3 << 3 << 2 << 0;
    }
    void editModeCopies()
    {
        QFETCH(int, code);
        QFETCH(int, index);
        QFETCH(int, slot);
        QFETCH(int, copies);
        const QString folder = m_dir.filePath("order");
        QDir().mkpath(folder);
        {
            // The connection lives in a block of its own and is closed before the worker opens the
            // same database. The query is declared after it and therefore goes first, as Qt
            // requires of queries on a connection.
            tessel::records::ScopedConnection c("fixture", folder + "/ClientRecord.sqlite",
                                                tessel::records::ConnectionSettings::None);
            QVERIFY(c.isOpen());
            QSqlQuery q(c.db());
            // The rows of this test share the order folder, so from the second row on the table
            // and its records exist already. IF NOT EXISTS and OR REPLACE make the setup
            // repeatable.
            q.exec("CREATE TABLE IF NOT EXISTS ImageTable (ImageId INTEGER PRIMARY KEY, Copy INTEGER)");
            q.exec("INSERT OR REPLACE INTO ImageTable VALUES (1, 4), (2, 2), (3, 2000000000), (4, -5)");
        }
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << QString("C:/o/%1.jpg").arg(i);
        MINILAB_WORK_INFO* pWork = NewWork(paths);
        pWork->iRunMode = 1;
        pWork->iPaperCode = code;
        pWork->strClientRecordFolder = folder;
        MINILAB_IMAGE_INFO local;
        InitImageProcessParam(&local);
        // A leftover matte count. The call has to reset the matte counts too, which the loop below
        // checks.
        local.iMattePrintCount[3] = 7;
        bool bResult = true;
        // A Qt database connection may only be used in the thread that created it, so this fails
        // if the lookup leaned on a connection of the main thread. The result is checked after the
        // join, which also makes the worker's writes visible here.
        std::thread worker([&] {
            MINILAB_IMAGE_INFO* p = &local;
            bResult = GetItemImageInfo(&p, pWork, index);
        });
        worker.join();
        QVERIFY(!bResult);
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(local.iPrintCount[k], k == slot ? copies : 0);
            QCOMPARE(local.iMattePrintCount[k], 0);
        }
        ClearImageRecord(&local);
        delete pWork;
    }

    void countWorkPrints_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("twoUp");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("copies");
        // The expected return value, the number of template sheets (0 without a template). The
        // next column is the count written through the first pointer, the sheets of size 0.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("count4x6");
        // 3 pictures of 3 copies are 9 prints. Two share a sheet, and the odd one still needs its
        // own, so 5 sheets.
        QTest::newRow("two-up, no template") << "" << 0 << true << 3 << 3 << 0 << 5;
        QTest::newRow("plain, no template") << "" << 0 << false << 3 << 3 << 0 << 9;
        // 7 pictures on a template of 4 windows fill 2 templates, the second one partly. Two-up
        // puts both on 1 sheet.
        QTest::newRow("template of 4, two-up") << "C:/t/x.kvs" << 4 << true << 7 << 1 << 2 << 1;
        QTest::newRow("template of 4") << "C:/t/x.kvs" << 4 << false << 7 << 1 << 2 << 2;
        // A window count of 0 must not be divided by. Each picture then takes a template of its
        // own, so 7.
        QTest::newRow("template without a window count") << "C:/t/x.kvs" << 0 << false << 7 << 1 << 7 << 7;
        QTest::newRow("template, no prints") << "C:/t/x.kvs" << 4 << false << 3 << 0 << 0 << 0;
        // Copies beyond an order's limit (a damaged record) count nothing
        // rather than overflow the sums.
        QTest::newRow("two billion copies each") << "" << 0 << false << 3 << 2000000000 << 0 << 0;
    }
    void countWorkPrints()
    {
        QFETCH(QString, templ);
        QFETCH(int, windows);
        QFETCH(bool, twoUp);
        QFETCH(int, pictures);
        QFETCH(int, copies);
        QFETCH(int, result);
        QFETCH(int, count4x6);
        QStringList paths;
        // One picture more than the row asks for; the extra last one becomes the passed picture.
        for (int i = 0; i < pictures + 1; ++i)
            paths << QString("C:/c/%1.jpg").arg(i);
        MINILAB_WORK_INFO* pWork = NewWork(paths);
        pWork->iCopies[0] = copies;
        pWork->iCopies[1] = 5; // a size the work does not use
        pWork->boSize[0] = true;
        pWork->boTwoUp = twoUp;
        pWork->strIDTemplate = templ;
        pWork->iIDPhotoCount = windows;
        // The extra picture is passed over and counts nothing.
        MINILAB_IMAGE_INFO* pPassed = AttachRecord(pWork, pictures);
        // The 100 copies would show up in the sums at once if the passed mark were ignored.
        pPassed->iPrintCount[0] = 100;
        pPassed->bPass = true;
        // -1 tells a slot that was not written from one counted as 0. Slot 5 is passed as a null
        // pointer and must keep its -1, while slot 1 is written and must be 0 because its size is
        // off.
        int c[7] = {-1, -1, -1, -1, -1, -1, -1};
        QCOMPARE(CountWorkPrints(pWork, &c[0], &c[1], &c[2], &c[3], &c[4], nullptr, &c[6], false), result);
        QCOMPARE(c[0], count4x6);
        QCOMPARE(c[1], 0);
        QCOMPARE(c[5], -1);
        // The work is not a matte one, so its default copies count as plain prints and the matte
        // count is 0.
        int m = -1;
        CountWorkPrints(pWork, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true);
        QCOMPARE(m, 0);
        delete pWork;
        QCOMPARE(CountWorkPrints(nullptr, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false), 0);
    }

    // Both kinds counted in one pass give what the two counts of one kind
    // give, pictures with records of their own (plain and matte copies, a
    // passed one) among the default ones.
    void countWorkPrintsBoth_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("twoUp");
        QTest::addColumn<int>("runMode");
        QTest::newRow("plain") << "" << 0 << false << 0;
        QTest::newRow("two-up") << "" << 0 << true << 0;
        QTest::newRow("template of 4, two-up") << "C:/t/x.kvs" << 4 << true << 0;
        QTest::newRow("template without a window count") << "C:/t/x.kvs" << 0 << false << 0;
        QTest::newRow("run mode 2") << "" << 0 << false << 2;
    }
    void countWorkPrintsBoth()
    {
        QFETCH(QString, templ);
        QFETCH(int, windows);
        QFETCH(bool, twoUp);
        QFETCH(int, runMode);
        QStringList paths;
        for (int i = 0; i < 9; ++i)
            paths << QString("C:/c/%1.jpg").arg(i);
        MINILAB_WORK_INFO* pWork = NewWork(paths);
        pWork->iRunMode = runMode;
        pWork->boSize[0] = pWork->boSize[2] = true;
        pWork->iCopies[0] = 2;
        pWork->iCopies[2] = 1;
        pWork->boTwoUp = twoUp;
        pWork->strIDTemplate = templ;
        pWork->iIDPhotoCount = windows;
        // Seven of the nine pictures take the work's defaults. This one mixes plain copies in slot
        // 0 with matte copies in slots 0 and 2, so swapping the two kinds would change the sums.
        MINILAB_IMAGE_INFO* pOwn = AttachRecord(pWork, 3);
        pOwn->iPrintCount[0] = 4;
        pOwn->iMattePrintCount[0] = 3;
        pOwn->iMattePrintCount[2] = 5;
        // Fifty matte copies on a passed picture. They must appear in neither way of counting.
        MINILAB_IMAGE_INFO* pPassed = AttachRecord(pWork, 5);
        pPassed->iMattePrintCount[0] = 50;
        pPassed->bPass = true;
        int plain[7] = {-1, -1, -1, -1, -1, -1, -1};
        int matte[7] = {-1, -1, -1, -1, -1, -1, -1};
        // The default-made EditModeCopies carries no counts from an order database; the rows here
        // use run modes 0 and 2, not the edit mode 1.
        CountWorkPrintsBoth(pWork, plain, matte, EditModeCopies());
        // The single counts run on the same work afterwards, so the comparison also needs counting
        // to leave the work unchanged.
        for (const bool boMatte : {false, true}) {
            int c[7] = {-1, -1, -1, -1, -1, -1, -1};
            CountWorkPrints(pWork, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], boMatte);
            for (int k = 0; k < 7; ++k)
                QCOMPARE((boMatte ? matte : plain)[k], c[k]);
        }
        // Keeps the comparison from passing on zeros alone: without a template the matte copies of
        // picture 3 must have been counted. The template rows are exempt.
        QVERIFY(matte[0] > 0 || !templ.isEmpty());
        delete pWork;
    }

    void itemTemplatePath()
    {
        MINILAB_WORK_INFO work;
        work.strIDTemplate = "W";
        // Without item ranges the work's template holds for any index.
        QCOMPARE(GetItemTemplatePath(&work, 3), QString("W"));
        // Each pair is the last item index of a range and its template. The first range whose end
        // is not below the index wins: 4 still belongs to A, 5 falls to B, and 10 lies behind both
        // ranges. Once there are ranges, the work's template is no fallback, so 10 gives an empty
        // path.
        work.lstFunTemplates = {{4, "A"}, {9, "B"}};
        QCOMPARE(GetItemTemplatePath(&work, 4), QString("A"));
        QCOMPARE(GetItemTemplatePath(&work, 5), QString("B"));
        QCOMPARE(GetItemTemplatePath(&work, 10), QString());
        QCOMPARE(GetItemTemplatePath(nullptr, 0), QString());
    }

    void buildItemPath_data()
    {
        QTest::addColumn<QString>("workTemplate");
        QTest::addColumn<QString>("itemTemplate");
        QTest::addColumn<int>("lastItem");
        QTest::addColumn<QString>("key");
        // Split at the separators this path has 8 parts. The last five, joined by underscores,
        // follow the picture's path, so that one picture has a separate key for each template.
        QTest::newRow("work template of 8 parts")
            << "C:/app/Template/Work/Border/P4x6/L/x.png" << "" << 0 << "D:/photos/a.jpg/Work_Border_P4x6_L_x.png";
        QTest::newRow("work template of 7 parts") << "C:/app/Template/Border/P4x6/L/x.png" << "" << 0 << "D:/photos/a.jpg";
        QTest::newRow("work template of 6 parts") << "C:/app/Template/Border/P4x6/x.png" << "" << 0 << "D:/photos/a.jpg";
        // The trailing separator makes an empty eighth part. The last five parts are then c, d, e,
        // f and the empty one, which explains the underscore at the end of the key.
        QTest::newRow("work template ending in a separator") << "C:/a/b/c/d/e/f/" << "" << 0 << "D:/photos/a.jpg/c_d_e_f_";
        // An item template needs only 7 parts and gives its last four. Backslashes count as
        // separators here just as slashes do.
        QTest::newRow("item template of 7 parts")
            << "" << "C:\\app\\Template\\Border\\P4x6\\L\\y.png" << 3 << "D:/photos/a.jpg/Border_P4x6_L_y.png";
        QTest::newRow("item template of 6 parts") << "" << "C:/app/Template/P4x6/L/y.png" << 3 << "D:/photos/a.jpg";
        // The range ends at index 1 and the picture tested is index 2, so no template applies and
        // the key is the bare path.
        QTest::newRow("item range ends before the item") << "" << "C:/app/Template/Border/P4x6/L/y.png" << 1 << "D:/photos/a.jpg";
        QTest::newRow("no template") << "" << "" << 0 << "D:/photos/a.jpg";
    }
    void buildItemPath()
    {
        QFETCH(QString, workTemplate);
        QFETCH(QString, itemTemplate);
        QFETCH(int, lastItem);
        QFETCH(QString, key);
        MINILAB_WORK_INFO* pWork = NewWork({"D:/x/0.jpg", "D:/x/1.jpg", "D:/photos/a.jpg"});
        pWork->strIDTemplate = workTemplate;
        if (!itemTemplate.isEmpty())
            pWork->lstFunTemplates = {{lastItem, itemTemplate}};
        // Index 2 is the third picture, the only one whose path appears in the expected keys.
        QCOMPARE(BuildItemPath(pWork, 2), key);
        // An index outside the list gives the suffix alone (no item range
        // reaches it).
        QCOMPARE(BuildItemPath(pWork, 7), itemTemplate.isEmpty() ? key.mid(QString("D:/photos/a.jpg").size()) : QString());
        delete pWork;
        QCOMPARE(BuildItemPath(nullptr, 0), QString());
    }

    // The stored crop, rescaled to the view, or the default crop cut from
    // the picture fitted into the view.
    void itemCropRect_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("printW");
        QTest::addColumn<int>("printH");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("ref");
        QTest::addColumn<QRectF>("expected");
        // Whether the default crop is worked out in the scene, which resizes it to the view. A
        // stored crop and an empty view must leave the scene alone.
        QTest::addColumn<bool>("sceneUsed");
        // The view is twice as wide as the 480 x 480 reference and equally high, so x and width of
        // (10, 20, 300, 200) double and y and height stay: (20, 20, 600, 200).
        QTest::newRow("stored 5x7 crop") << 1 << 2140 << 1548 << QSize(400, 300) << QSize(960, 480) << QSize(480, 480)
                                         << QRectF(20, 20, 600, 200) << false;
        // The 400 x 300 picture fits the view as 480 x 360, starting at y 60. A full-width crop in
        // the print's ratio is 480 * 1240 / 1844 = 322.8 high, and centred it starts at 78.6,
        // rounded to 79 and 323.
        QTest::newRow("4x6 crop not set") << 1 << 1844 << 1240 << QSize(400, 300) << QSize(480, 480)
                                          << QSize(480, 480) << QRectF(0, 79, 480, 323) << true;
        // Same sizes as a 5x7 print, but the stored crop is passed over for this paper code. 480 *
        // 1548 / 2140 gives 347.2, centred at 66.4.
        QTest::newRow("panorama ignores stored crops") << 17 << 2140 << 1548 << QSize(400, 300) << QSize(480, 480)
                                                       << QSize(480, 480) << QRectF(0, 66, 480, 347) << true;
        // A picture higher than wide turns the print's sides round: the crop takes the full height
        // of 480 and a width of 323.
        QTest::newRow("portrait picture") << 1 << 1844 << 1240 << QSize(300, 400) << QSize(480, 480)
                                          << QSize(480, 480) << QRectF(79, 0, 323, 480) << true;
        // A stored crop means nothing without the size it was measured in, so an invalid reference
        // size leads to the default crop.
        QTest::newRow("crop without reference size") << 1 << 2140 << 1548 << QSize(400, 300) << QSize(480, 480)
                                                     << QSize(-1, -1) << QRectF(0, 66, 480, 347) << true;
        QTest::newRow("empty view") << 1 << 2140 << 1548 << QSize(400, 300) << QSize(0, 480) << QSize(480, 480)
                                    << QRectF(0, 0, 0, 0) << false;
    }
    void itemCropRect()
    {
        QFETCH(int, code);
        QFETCH(int, printW);
        QFETCH(int, printH);
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(QSize, ref);
        QFETCH(QRectF, expected);
        QFETCH(bool, sceneUsed);
        MINILAB_WORK_INFO* pWork = NewWork({"C:/crop/a.jpg"});
        pWork->iPaperCode = code;
        MINILAB_IMAGE_INFO* pRecord = AttachRecord(pWork, 0);
        // Only the 5x7 crop is stored, so the 4x6 rows have nothing to rescale and take the
        // default.
        pRecord->rc5x7 = QRectF(10, 20, 300, 200);
        pRecord->szDownScale = ref;
        CKvMonScene5* pScene = NewScene();
        QVERIFY(pScene);
        // An odd size that no row uses as its view, so finding it again after the call proves that
        // the scene was not touched.
        pScene->ChangeMontWidthHeight(77, 55, 0, 0, true, 0);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::green);
        // The picture is given: the item list's pictures are not read (the
        // item's file does not exist).
        const QRectF r = GetItemCropRect(pScene, pWork, 0, false, view.width(), view.height(), printW, printH, image);
        QCOMPARE(r, expected);
        double w = 0, h = 0;
        uchar u1, u2;
        pScene->GetMontWidthHeight(&w, &h, &u1, &u2);
        QCOMPARE(QSizeF(w, h), sceneUsed ? QSizeF(view) : QSizeF(77, 55));
        ReleaseScene(pScene);
        delete pWork;
    }

    // Effects of the kiosk's scene file and circles of its item description.
    void kioskItemSettings_data()
    {
        QTest::addColumn<QString>("itemInfo");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("circle1");
        // Fifteen leading fields, so that the circle count lands in field 15 and the circles
        // follow as x, y and radius.
        QString head;
        for (int i = 0; i < 15; ++i)
            head += QString::number(i) + ";";
        QTest::newRow("two circles") << head + "2;10;20;5;30;40;6" << 2 << QList<int>{30, 40, 6};
        // The count stays at 2 although only one circle is complete; the second entry must exist
        // and read as zeros.
        QTest::newRow("second circle incomplete") << head + "2;10;20;5" << 2 << QList<int>{0, 0, 0};
        QTest::newRow("no circles") << head + "0" << 0 << QList<int>();
        QTest::newRow("too few fields") << "1;2;3" << 0 << QList<int>();
        // The count is kept in one byte, so 300 becomes 300 - 256 = 44. The two circles given are
        // still read.
        QTest::newRow("count of 300") << head + "300;10;20;5;30;40;6" << 44 << QList<int>{30, 40, 6};
    }
    void kioskItemSettings()
    {
        QFETCH(QString, itemInfo);
        QFETCH(int, count);
        QFETCH(QList<int>, circle1);
        const QString folder = m_dir.filePath("kiosk");
        QDir().mkpath(folder);
        // The file has to exist for the reader to go on, but its content is free because the scene
        // below does not parse it.
        QVERIFY(tessel::test::WriteBytes(folder + "/3.kvs", "scene"));
        CKVTool5 tool;
        QVERIFY(tool.WriteProfile("Item3", "itemInfo", itemInfo, folder + "/item.xml"));
        MINILAB_IMAGE_INFO info;
        InitImageProcessParam(&info);
        // A leftover effect that the scene does not have. The reader must remove it, not merely
        // add the effects it finds.
        SetImageEffectBlock(&info, IP_SATURATION);
        EffectSceneStandIn scene;
        scene.m_blocks.insert(IP_BRIGHTNESS, TbMapBlock(-12));
        CKvMonScene5* pScene = &scene;
        ReadKioskItemSettings(pScene, &info, folder, 3);
        QCOMPARE(scene.m_strLoaded, folder + "/3.kvs");
        QVERIFY(!info.pIPParam[IP_SATURATION]);
        QVERIFY(info.pIPParam[IP_BRIGHTNESS]);
        // The brightness value is taken over as it is, and iD gets it with the sign turned: -12
        // gives 12.
        QCOMPARE(info.iBrightness, -12);
        QCOMPARE(info.iD, 12);
        QCOMPARE(int(info.bRedEyeCount), count);
        QCOMPARE(info.pRedEyePara != nullptr, count > 0);
        // Without circles there is no array, so the entries may only be looked at when the count
        // is not zero.
        if (count) {
            QCOMPARE(int(info.pRedEyePara[0].lRedEyeCenterX), 10);
            QCOMPARE(int(info.pRedEyePara[0].lRedEyeRadius), 5);
            QCOMPARE(int(info.pRedEyePara[1].lRedEyeCenterX), circle1[0]);
            QCOMPARE(int(info.pRedEyePara[1].lRedEyeCenterY), circle1[1]);
            QCOMPARE(int(info.pRedEyePara[1].lRedEyeRadius), circle1[2]);
        }
        // A picture without scene file changes nothing.
        info.iD = 99;
        ReadKioskItemSettings(pScene, &info, folder, 4);
        QCOMPARE(info.iD, 99);
        ClearImageRecord(&info);
    }

    // The thumbnail callback on the reading thread: the untouched copy, the
    // scene size and the settings string; then the default-setting refill.
    void sceneItemCallback()
    {
        const QString folder = m_dir.filePath("kvsitem");
        QDir().mkpath(folder);
        // The upper-case extension is deliberate: the untouched copy is expected with a lower-case
        // one, as IMG_7_org.kvs.
        const QString scene = folder + "/IMG_7.KVS";
        QVERIFY(MakeSceneFile(scene, 64, 48));
        const QString photo = folder + "/IMG_8.jpg";
        {
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(photo, "JPG"));
        }
        MainWindowProbe window;
        MINILAB_WORK_INFO* pWork = NewWork({folder + "/item7.jpg", photo});
        // The window owns the work from here and deletes it in its destructor, so this test has no
        // delete of its own.
        window.SetWork(pWork);
        CKvListItem5* pList = pWork->pItemList;
        QVERIFY(pList->Initial(folder, Bin() + "/CKvImgRW5"));
        pList->SetItemUserData(0, ITEM_UDATA_ORDER_FILE, scene);
        // The checks below show where the fields go: 300 in the second is the centre x, 5 in the
        // sixth the angle, 10;20;400;300 the crop rectangle and 800;600 the reference size.
        pList->SetItemUserData(0, ITEM_UDATA_KVS_SETTINGS, QString("1;300;200;500;300;5;10;20;400;300;800;600"));
        MINILAB_IMAGE_INFO* pRecord = AttachRecord(pWork, 0);
        // Slot 2 is the size that has copies here, and the settings are looked for in its crop
        // rectangle rc6x8 and its image region 2.
        pRecord->iPrintCount[2] = 1;
        MINILAB_IMAGE_INFO* pPhotoRecord = AttachRecord(pWork, 1);
        pPhotoRecord->iPrintCount[0] = 1;
        // Set before reading starts, so that the first thumbnail built already goes through the
        // callback.
        pList->SetThumbCallback(KvsItemThumbCallback);
        // The item's own file does not exist; its thumbnail is the scene's.
        pList->SetItemAttribute(0, ITEM_ATTRI_PATH, scene);

        QVERIFY(pList->StartReadThumb());
        // Thumbnails arrive from the reading thread, so the test polls for them while events are
        // processed, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!pList->GetItemThumb(0).isNull() && !pList->GetItemThumb(1).isNull(), 20000);
        // Reading is stopped before the records are looked at, as the callback writes to them on
        // its own thread.
        QVERIFY(pList->StopReadThumb());
        const QString copy = folder + "/IMG_7_org.kvs";
        QVERIFY(QFile::exists(copy));
        // The copy must equal the scene file byte for byte; a scene loaded and saved again would
        // not do.
        QCOMPARE(ReadAll(copy), ReadAll(scene));
        // The plain photo passes through the same callback but has no scene file, so it gets
        // neither a copy nor, as checked below, a scene size.
        QVERIFY(!QFile::exists(folder + "/IMG_8_org.kvs"));
        QVariant v;
        QVERIFY(pList->GetItemUserData(0, ITEM_UDATA_SCENE_SIZE, &v));
        QCOMPARE(v.toSize(), QSize(64, 48));
        QVERIFY(pList->GetItemUserData(0, ITEM_UDATA_PLACEMENT_SET, &v));
        QVERIFY(v.toBool());
        QCOMPARE(pRecord->rc6x8, QRectF(10, 20, 400, 300));
        QCOMPARE(pRecord->stImageRegion[2].dCenterX, 300.0);
        QCOMPARE(pRecord->stImageRegion[2].fAngle, 5.0f);
        QCOMPARE(pRecord->szDownScale, QSize(800, 600));
        QVERIFY(!pList->GetItemUserData(1, ITEM_UDATA_SCENE_SIZE, &v));

        // Settled: a second build does nothing, not even the copy.
        QVERIFY(QFile::remove(copy));
        pList->ReleaseItemThumb(0);
        pList->LoadItemThumb(0);
        QVERIFY(!QFile::exists(copy));

        // The default-setting action unsettles the item; the next build reads
        // the scene file and applies the string again.
        QVERIFY(MakeSceneFile(copy, 60, 30));
        // A marker value that the settings string has to replace with 800 x 600 at the next build.
        pRecord->szDownScale = QSize(1, 1);
        window.defaultFillStruct(0);
        QVERIFY(pList->GetItemUserData(0, ITEM_UDATA_PLACEMENT_SET, &v));
        QVERIFY(!v.toBool());
        QVERIFY(pList->GetItemUserData(0, ITEM_UDATA_SCENE_SIZE, &v));
        QCOMPARE(v.toSize(), QSize(60, 30));
        // With the placement mark cleared, this build does the full work again: it takes the size
        // from the scene file, back to 64 x 48, and applies the settings string.
        pList->ReleaseItemThumb(0);
        pList->LoadItemThumb(0);
        QCOMPARE(pRecord->szDownScale, QSize(800, 600));
        QVERIFY(pList->GetItemUserData(0, ITEM_UDATA_SCENE_SIZE, &v));
        QCOMPARE(v.toSize(), QSize(64, 48));
        // An index outside the works' list changes nothing.
        window.defaultFillStruct(9);
    }

    // A work is destroyed (a finished kiosk work, a closed one) while its
    // list's reading thread runs the scene callback on one of its items:
    // the callback ends on a live record before the records go.
    void workGoesWhileItsSceneCallbackRuns()
    {
        const QString folder = m_dir.filePath("callbackwork");
        QDir().mkpath(folder);
        const QString scene = folder + "/k0.kvs";
        // Loading has to last long enough for the deletion to fall into it, so this scene is
        // larger than those of the other tests.
        QVERIFY(MakeSceneFile(scene, 600, 400));
        QStringList photos;
        for (int i = 0; i < 3; ++i) {
            photos << folder + QString("/k%1.jpg").arg(i);
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(Qt::green);
            QVERIFY(image.save(photos.last(), "JPG"));
        }
        // Where the deletion meets the callback differs from run to run, so it is tried three
        // times, each with a fresh work on the same files.
        for (int round = 0; round < 3; ++round) {
            MINILAB_WORK_INFO* pWork = NewWork(photos);
            CKvListItem5* pList = pWork->pItemList;
            QVERIFY(pList->Initial(folder, Bin() + "/CKvImgRW5"));
            for (int i = 0; i < photos.size(); ++i) {
                pList->SetItemUserData(i, ITEM_UDATA_ORDER_FILE, scene);
                AttachRecord(pWork, i)->iPrintCount[0] = 1;
            }
            // Must outlive the callbacks that release it. It lasts until the end of the round, and
            // the work, with its reading thread, is deleted before that.
            QSemaphore held;
            g_pRecordHeld = &held;
            // Reset while no reading thread exists yet, so no count from the previous round can
            // slip in.
            g_iCallbacksStarted = 0;
            g_iCallbacksDone = 0;
            g_iRecordsLost = 0;
            pList->SetThumbCallback(HoldingSceneCallback);
            pList->SetAutoReadThumb(true);
            QVERIFY(pList->StartReadThumb());
            // Waits until a callback has taken its record, then the work is deleted straight away,
            // most likely in the middle of the scene load.
            QVERIFY(held.tryAcquire(1, 20000));
            delete pWork;
            // The pointer is not atomic. It may be changed here because no callback runs any more
            // once the work is gone.
            g_pRecordHeld = nullptr;
            // Every callback that held a record (it may have ended before
            // the work went, or still run then) ended, on its record, before
            // the work let the records go.
            QVERIFY2(g_iCallbacksStarted > 0 && g_iCallbacksDone == g_iCallbacksStarted,
                     qPrintable(QString("round %1").arg(round)));
            QVERIFY2(g_iRecordsLost == 0, qPrintable(QString("round %1").arg(round)));
        }
    }

    // A kiosk picture printed whole is its order's scene file; one whose
    // order names no scene file, or names one that does not load, prints as
    // itself filling the print size, and never as the page the slot's scene
    // composed before.
    void kioskUnitWithoutSceneFile()
    {
        const QString folder = m_dir.filePath("kioskunits");
        QDir().mkpath(folder);
        const QString scene = folder + "/a.kvs";
        // 300 x 200 differs from the photos and from the 1844 x 1240 print, so a unit's size alone
        // tells where it came from.
        QVERIFY(MakeSceneFile(scene, 300, 200));
        const QStringList photos{folder + "/a.jpg", folder + "/b.jpg", folder + "/c.jpg"};
        for (const QString& photo : photos) {
            QImage image(50, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(photo, "JPG"));
        }
        MainWindowProbe window;
        MINILAB_WORK_INFO* pWork = NewWork(photos);
        window.SetWork(pWork);
        // The name is what makes this a kiosk work.
        pWork->strKioskName = "Kiosk1";
        CKvListItem5* pList = pWork->pItemList;
        QVERIFY(pList->Initial(folder, Bin() + "/CKvImgRW5"));
        // Picture 0 names a scene file that loads, picture 1 names none, and picture 2 names one
        // that does not exist.
        pList->SetItemUserData(0, ITEM_UDATA_ORDER_FILE, scene);
        pList->SetItemUserData(2, ITEM_UDATA_ORDER_FILE, folder + "/gone.kvs");
        for (int i = 0; i < photos.size(); ++i) {
            MINILAB_IMAGE_INFO* pRecord = AttachRecord(pWork, i);
            pRecord->iPrintCount[0] = 1;
            CropRect(*pRecord, 0) = QRectF(0, 0, 1, 1);
        }
        // A reference into the window's own slot. The test creates the slot's scene and releases
        // it itself before the window goes.
        MINILAB_PRINTER_SLOT& slot = window.PrinterSlot(0);
        slot.pMonScene = NewScene();
        QVERIFY(slot.pMonScene);
        slot.pMonScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
        QList<QImage> units;
        // The order matters: picture 0 leaves its scene page in the slot's scene, which pictures 1
        // and 2 would show if it were not replaced.
        for (int i = 0; i < photos.size(); ++i) {
            MINILAB_JOB_INFO job;
            job.iPrinterIndex = 0;
            job.iSizeCode = 1;
            job.iImageIndex = i;
            job.pWork = pWork;
            KELV_JOB_PROPERTY5 property{};
            MINILAB_PRINT_CURSOR cursor;
            cursor.pJob = &job;
            cursor.pWork = pWork;
            cursor.pItemList = pList;
            cursor.pJobProperty = &property;
            QCOMPARE(window.ComposePrintUnit(&cursor), 1);
            // A QImage shares its pixels by reference count, so the unit outlasts the cursor that
            // goes at the end of each turn.
            units << cursor.imgUnit;
        }
        // The pages go before the slot's scene, and both before the window is destroyed.
        window.DropPages();
        ReleaseScene(slot.pMonScene);
        QCOMPARE(units.at(0).size(), QSize(300, 200));
        for (int i : {1, 2}) {
            // A 4x6 print at 300 dpi, the picture laid across it.
            QCOMPARE(units.at(i).size(), QSize(1844, 1240));
            // The middle of 1844 x 1240. JPEG does not keep colours exactly, so blue is tested
            // with limits; the scene's dark yellow would fail both of them.
            const QColor centre = units.at(i).pixelColor(922, 620);
            QVERIFY2(centre.blue() > 200 && centre.red() < 60, qPrintable(centre.name()));
        }
    }

    void paths()
    {
        // The extension is replaced whatever its case, and the folder and name stay as they are.
        QCOMPARE(UntouchedScenePath("D:/in/A1/IMG_7.KVS"), QString("D:/in/A1/IMG_7_org.kvs"));
        QVERIFY(IsKvsScenePath("a.KvS"));
        // Only the last extension decides, so a picture with .kvs inside its name is no scene.
        QVERIFY(!IsKvsScenePath("a.kvs.jpg"));
    }

    // The log written for an item reads back into a record that equals the
    // item's, field for field, under the same picture key.
    void savePicLogRoundTrip()
    {
        const QString agentFolder = m_dir.filePath("SavePic");
        QDir().mkpath(agentFolder);
        CSavePicAgent agent;
        agent.SetFolder(agentFolder);
        // The ampersand, angle brackets and quotes have a meaning in XML, so the path survives the
        // round trip only if it is escaped on writing and decoded on reading.
        const QString photo = m_dir.filePath("a&b <\"x\">.jpg");
        QVERIFY(tessel::test::WriteBytes(photo, QByteArray(1234, 'x')));
        MINILAB_WORK_INFO* pWork = NewWork({photo, m_dir.filePath("plain.jpg")});
        // An eight-part template, so the picture key carries a suffix and differs from the plain
        // path.
        pWork->strIDTemplate = "C:/app/Template/Work/Border/P4x6/L/x.png";
        pWork->iCopies[0] = 3;
        pWork->iCopies[2] = 2;
        pWork->boSize[0] = pWork->boSize[2] = true;

        MINILAB_IMAGE_INFO* p = AttachRecord(pWork, 0);
        for (int k = 0; k < 7; ++k) {
            // The values need no more than six significant digits, the precision seen in the log
            // text, so they read back exactly. The large and the small one cover exponents, as
            // 1.5e+06 and 1e-05.
            p->stImageRegion[k] = {100.5 + k, 200.25, 1.5e6, 1e-05, float(k) * 1.5f};
            CropRect(*p, k) = QRectF(k, 2 * k, 300 + k, 200.125);
            p->iPrintCount[k] = 9; // copies come from the work when read back
        }
        p->szDownScale = QSize(1800, 1200);
        p->iD = -7;
        p->iBrightness = 14;
        // SetImageEffectBlock returns an untyped block, and the id decides which structure it
        // holds. Cast and id must therefore match on each of these lines.
        static_cast<tagKVSHARPEN_PARAM*>(SetImageEffectBlock(p, IP_SHARPEN))->nVal = 55;
        static_cast<tagKV_Black_EFFECT*>(SetImageEffectBlock(p, IP_BLACK_EFFECT))->bType = 3;
        // Each value is the negative of its id, so in the log the entry's position and its value
        // confirm each other: entry 8 is -8, entry 12 is -12.
        for (int id : {IP_CONTRAST, IP_BRIGHTNESS, IP_CHANNEL_LEVEL_1, IP_CHANNEL_LEVEL_2, IP_CHANNEL_LEVEL_3})
            static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(p, id))->nVal = int16_t(-id);
        static_cast<tagKVBIP_PARAM*>(SetImageEffectBlock(p, IP_SATURATION))->nVal = 33;
        SetImageEffectBlock(p, IP_LIGHT_ENHANCE);
        SetImageEffectBlock(p, IP_OLD_EFFECT);
        const float gamma = 1.25f;
        // The gamma block is a bare float and is filled by copying bytes. 1.25 is exact in binary,
        // so it can be compared without a tolerance.
        std::memcpy(SetImageEffectBlock(p, IP_GAMMA), &gamma, sizeof(gamma));
        // The array has to be allocated for both circles before its entries are written.
        AllocImageRedEyes(p, 2);
        p->pRedEyePara[0] = {0, 10, 20, 5, 1, 2, 0, {}, {}};
        p->pRedEyePara[1] = {0, 30, 40, 6, 0, 1, 0, {}, {}};

        QString strLog;
        QVERIFY(WriteSavePicLog(pWork, 0, &agent, strLog));
        QVERIFY(QFile::exists(strLog));
        QCOMPARE(QFileInfo(strLog).fileName(), QString("savePicLog.xml"));
        const QString text = QString::fromUtf8(ReadAll(strLog));
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(text.contains("100.5,200.25,1.5e+06,1e-05;"));
        // One entry for each of the 21 effect ids, in the order of the ids, with E where the
        // record has no block.
        QVERIFY(text.contains("data=\"55;1;3;E;E;E;E;E;-8;-9;-10;-11;-12;33;1;1.25;E;E;E;E;E\""));
        // The reference size is written as a rectangle at 0,0, so reading takes it from the last
        // two numbers.
        QVERIFY(text.contains("data=\"0,0,1800,1200\""));
        QVERIFY(text.contains("data=\"10,20,5,1,2;30,40,6,0,1\""));
        QVERIFY(text.contains("\n        <Key data=")); // four spaces per level
        // Keys of the picture's section in the order of the writes.
        int at = 0;
        for (const char* key : {">OriginFilePath<", ">FileSize<", ">ImageRegion<", ">ImageAngle<", ">PrintCount<",
                                ">MattePrintCount<", ">rc4x6<", ">rc6xN<", ">szDownScale<", ">iD<", ">iBrightness<",
                                ">IP<", ">RedEyeInfo<", ">RedEyeCount<"}) {
            const int i = text.indexOf(key);
            QVERIFY2(i > at, key);
            at = i;
        }
        // The picture key is the one rule's key; special characters survive.
        CKVTool5 tool;
        QString key;
        QVERIFY(tool.ReadProfile("Key", "Path", key, QString(), strLog));
        QCOMPARE(key, BuildItemPath(pWork, 0));
        QString origin;
        QVERIFY(tool.ReadProfile(key, "OriginFilePath", origin, QString(), strLog));
        QCOMPARE(origin, photo);

        // Read back into a fresh record on the second item.
        QVERIFY(ReadSavePicLog(pWork, 1, &agent, strLog));
        MINILAB_IMAGE_INFO* q = WorkItemRecord(pWork, 1);
        QVERIFY(q);
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(q->stImageRegion[k].dCenterX, p->stImageRegion[k].dCenterX);
            QCOMPARE(q->stImageRegion[k].dWidth, p->stImageRegion[k].dWidth);
            QCOMPARE(q->stImageRegion[k].dHeight, p->stImageRegion[k].dHeight);
            QCOMPARE(q->stImageRegion[k].fAngle, p->stImageRegion[k].fAngle);
            QCOMPARE(CropRect(*q, k), CropRect(*p, k));
            // The log holds 9 for each slot, but the work decides: 3 in slot 0, 2 in slot 2, and 0
            // for the sizes that are off.
            QCOMPARE(q->iPrintCount[k], pWork->boSize[k] ? pWork->iCopies[k] : 0);
            QCOMPARE(q->iMattePrintCount[k], 0);
        }
        QCOMPARE(q->szDownScale, p->szDownScale);
        QCOMPARE(q->iD, p->iD);
        QCOMPARE(q->iBrightness, p->iBrightness);
        for (int id = 0; id < 21; ++id) {
            // The ids that come back as blocks. Entry 1 stands as 1 in the log but makes no block
            // on reading, so this record has one effect fewer than the one written.
            const bool restored = id == 0 || id == 2 || (id >= 8 && id <= 15);
            QCOMPARE(q->pIPParam[id] != nullptr, restored);
        }
        QCOMPARE(int(static_cast<tagKVSHARPEN_PARAM*>(q->pIPParam[IP_SHARPEN])->nVal), 55);
        QCOMPARE(int(static_cast<tagKV_Black_EFFECT*>(q->pIPParam[IP_BLACK_EFFECT])->bType), 3);
        QCOMPARE(int(static_cast<tagKVTBMAP_PARAM*>(q->pIPParam[IP_CHANNEL_LEVEL_3])->nVal), -12);
        // The channel is not in the log. It follows from the id, counted from 0, so the third
        // channel level gets 2.
        QCOMPARE(int(static_cast<tagKVTBMAP_PARAM*>(q->pIPParam[IP_CHANNEL_LEVEL_3])->nChannel), 2);
        QCOMPARE(int(static_cast<tagKVBIP_PARAM*>(q->pIPParam[IP_SATURATION])->nVal), 33);
        float g = 0;
        std::memcpy(&g, q->pIPParam[IP_GAMMA], sizeof(g));
        QCOMPARE(g, gamma);
        QCOMPARE(int(q->bRedEyeCount), 2);
        QCOMPARE(int(q->pRedEyePara[1].lRedEyeCenterY), 40);
        QCOMPARE(int(q->pRedEyePara[0].lApplyCount), 2);

        // A second write keeps the file and its key order; a record without
        // a red-eye array leaves the earlier circles alone.
        AllocImageRedEyes(p, 0);
        p->iD = 5;
        QString strLog2;
        QVERIFY(WriteSavePicLog(pWork, 0, &agent, strLog2));
        QCOMPARE(strLog2, strLog);
        const QString text2 = QString::fromUtf8(ReadAll(strLog));
        QVERIFY(text2.contains("data=\"10,20,5,1,2;30,40,6,0,1\""));
        QVERIFY(text2.indexOf(">RedEyeInfo<") < text2.indexOf(">RedEyeCount<"));

        // Refusals, and a picture without a record of its own.
        QString untouched("unchanged");
        // The list has two items, so 2 is the first index beyond it. None of the refusals may
        // touch the path string.
        QVERIFY(!WriteSavePicLog(pWork, 2, &agent, untouched));
        QVERIFY(!WriteSavePicLog(pWork, -1, &agent, untouched));
        QVERIFY(!WriteSavePicLog(pWork, 0, nullptr, untouched));
        QCOMPARE(untouched, QString("unchanged"));
        MINILAB_WORK_INFO* pBare = NewWork({m_dir.filePath("bare.jpg")});
        // A picture without a record counts as success although nothing is logged, so a true
        // result does not mean that the path was set.
        QVERIFY(WriteSavePicLog(pBare, 0, &agent, untouched));
        QCOMPARE(untouched, QString("unchanged"));
        delete pBare;

        // Closing the work drops its logs; a kiosk work's stay.
        pWork->strKioskName = "K1";
        QVERIFY(!WriteSavePicLog(pWork, 0, &agent, untouched));
        ClearWorkSavedPictures(pWork, &agent);
        QVERIFY(QFile::exists(strLog));
        pWork->strKioskName.clear();
        ClearWorkSavedPictures(pWork, &agent);
        QVERIFY(!QFile::exists(strLog));
        delete pWork;
    }

    // The reader's lenient rules on logs written by hand.
    void savePicLogReader_data()
    {
        QTest::addColumn<QStringList>("keys"); // name=value pairs of the picture's section
        QTest::addColumn<QString>("check");
        QTest::newRow("five regions write none") << QStringList{"ImageRegion=1,2,3,4;1,2,3,4;1,2,3,4;1,2,3,4;1,2,3,4"} << "noRegion";
        // Four regions are enough to be taken, and the angles are read on their own: angle 7
        // reaches slot 6 while region 4 stays empty.
        QTest::newRow("four regions and seven angles")
            << QStringList{"ImageRegion=1,2,3,4;1,2,3,4;1,2,3,4;1,2,3,4", "ImageAngle=1;2;3;4;5;6;7"} << "fourRegions";
        QTest::newRow("missing IP makes a sharpen block") << QStringList{} << "sharpenZero";
        // The sharpen value is cut to one byte, 300 - 256 = 44, while the contrast value is wider
        // and keeps its 300.
        QTest::newRow("IP of 300") << QStringList{"IP=300;E;E;E;E;E;E;E;300"} << "ip300";
        // Entries 16 to 20 are valid ids but make no block, and entries 21 to 24 lie beyond the
        // ids and must be ignored.
        QTest::newRow("IP of 25 entries") << QStringList{"IP=E;E;E;E;E;E;E;E;E;E;E;E;E;E;E;E;1;1;1;1;1;1;1;1;1"} << "noBlocks";
        // Rounded to the nearest whole number: 1799.5 gives 1800 and 1200.4 gives 1200.
        QTest::newRow("reference size rounded") << QStringList{"szDownScale=0,0,1799.5,1200.4"} << "ref1800";
        // A damaged log: a working size no scene renders reads as none.
        QTest::newRow("reference size beyond a scene") << QStringList{"szDownScale=5,0,0,1e+10"} << "refNone";
        QTest::newRow("reference size negative") << QStringList{"szDownScale=0,0,-4,300"} << "refNone";
        // The count wraps in its byte, 257 - 256 = 1, so exactly one circle is expected.
        QTest::newRow("circle count of 257") << QStringList{"RedEyeCount=257", "RedEyeInfo=1,2,3,4,5"} << "oneCircle";
        QTest::newRow("short circle entry") << QStringList{"RedEyeCount=2", "RedEyeInfo=1,2,3,4,5;7,8"} << "secondZero";
        // The count decides the length of the array, and the entries without text are zero.
        QTest::newRow("more circles than entries") << QStringList{"RedEyeCount=3", "RedEyeInfo=1,2,3,4,5"} << "threeCircles";
    }
    void savePicLogReader()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, check);
        const QString log = m_dir.filePath(QString("log_%1.xml").arg(check));
        // Two rows share the check refNone and with it the log's name. Without the removal the
        // second would write into the first one's file.
        QFile::remove(log);
        CKVTool5 tool;
        QVERIFY(tool.WriteProfile("Key", "Path", "P", log));
        // Split at the first equals sign only; the rest of the pair is the value as it stands.
        for (const QString& kv : keys)
            QVERIFY(tool.WriteProfile("P", kv.section('=', 0, 0), kv.section('=', 1), log));
        CSavePicAgent agent;
        MINILAB_WORK_INFO* pWork = NewWork({"C:/r/a.jpg"});
        pWork->boMatte = true;
        pWork->boSize[0] = pWork->boSize[2] = true;
        pWork->iCopies[0] = 2;
        pWork->iCopies[2] = 1;
        // Copies for a size that is off. They must not reach the record, so matte slot 3 is
        // expected to be 0.
        pWork->iCopies[3] = 4;
        QVERIFY(ReadSavePicLog(pWork, 0, &agent, log));
        MINILAB_IMAGE_INFO* q = WorkItemRecord(pWork, 0);
        QVERIFY(q);
        // Matte works take the copies as matte copies.
        QCOMPARE(q->iMattePrintCount[0], 2);
        QCOMPARE(q->iMattePrintCount[2], 1);
        QCOMPARE(q->iMattePrintCount[3], 0);
        QCOMPARE(q->iPrintCount[0], 0);
        // The log has no entry for this crop, which reads as an empty rectangle.
        QCOMPARE(q->rc6x9, QRectF());
        if (check == "noRegion") {
            QCOMPARE(q->stImageRegion[0].dWidth, 0.0);
        } else if (check == "fourRegions") {
            // The third of a region's four numbers is the width, so 1,2,3,4 gives 3.
            QCOMPARE(q->stImageRegion[3].dWidth, 3.0);
            QCOMPARE(q->stImageRegion[4].dWidth, 0.0);
            QCOMPARE(q->stImageRegion[6].fAngle, 7.0f);
        } else if (check == "sharpenZero") {
            QVERIFY(q->pIPParam[IP_SHARPEN]);
            QCOMPARE(int(static_cast<tagKVSHARPEN_PARAM*>(q->pIPParam[IP_SHARPEN])->nVal), 0);
            QCOMPARE(q->szDownScale, QSize(0, 0));
            QVERIFY(!q->pRedEyePara);
        } else if (check == "ip300") {
            QCOMPARE(int(static_cast<tagKVSHARPEN_PARAM*>(q->pIPParam[IP_SHARPEN])->nVal), 44);
            QCOMPARE(int(static_cast<tagKVTBMAP_PARAM*>(q->pIPParam[IP_CONTRAST])->nVal), 300);
        } else if (check == "noBlocks") {
            for (int id = 0; id < 21; ++id)
                QVERIFY(!q->pIPParam[id]);
        } else if (check == "ref1800") {
            QCOMPARE(q->szDownScale, QSize(1800, 1200));
        } else if (check == "refNone") {
            QCOMPARE(q->szDownScale, QSize(0, 0));
        } else if (check == "oneCircle") {
            QCOMPARE(int(q->bRedEyeCount), 1);
            QCOMPARE(int(q->pRedEyePara[0].lApplyCount), 5);
        } else if (check == "secondZero") {
            QCOMPARE(int(q->bRedEyeCount), 2);
            QCOMPARE(int(q->pRedEyePara[0].lRedEyeCenterX), 1);
            QCOMPARE(int(q->pRedEyePara[1].lRedEyeCenterX), 0);
        } else if (check == "threeCircles") {
            QCOMPARE(int(q->bRedEyeCount), 3);
            QCOMPARE(int(q->pRedEyePara[2].lRedEyeRadius), 0);
        }
        // A log without a picture key attaches nothing.
        QVERIFY(ReadSavePicLog(pWork, 0, &agent, m_dir.filePath("missing.xml")));
        QCOMPARE(WorkItemRecord(pWork, 0), q);
        // The list has one item, so index 1 lies outside it; a null agent is refused as well.
        QVERIFY(!ReadSavePicLog(pWork, 1, &agent, log));
        QVERIFY(!ReadSavePicLog(pWork, 0, nullptr, log));
        delete pWork;
    }
};

// Creates the application object that event handling and the plug-in classes rely on before the
// tests run. The class is declared in a source file, so its moc output has to be included below.
QTEST_MAIN(TestStationItems)
#include "tst_station_items.moc"
