// The station's records: the per-image record's release and deep copy, the
// work's teardown, job ids, the printer slot's start values, its control
// operations, counters and unit handshake, and the main window's slot order.

#include "C837MiniLab.h"
#include "CKVRedEye5.h"
#include "CKVTextDoc5.h"
#include "KvIDPhotoRecords.h"
#include "MinilabImageInfo.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"

#include <QMetaMethod>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// A record with effect blocks 0, 9 and 15, three red-eye circles and two
// text layers with their strings.
void FillRecord(MINILAB_IMAGE_INFO* p)
{
    // Init writes the start values without releasing anything, so a record that still holds blocks
    // must go through ClearImageRecord before it is filled again; otherwise its old blocks leak.
    InitImageProcessParam(p);
    // The buffer has the full size of the sharpen block, 128 bytes, because the call takes a bare
    // pointer and no length. The gamma block below is 4 bytes, one float.
    unsigned char sharpen[128];
    std::memset(sharpen, 0x5a, sizeof(sharpen));
    SetImageEffectBlock(p, IP_SHARPEN, sharpen);
    SetImageEffectBlock(p, IP_BRIGHTNESS);
    const float gamma = 1.8f;
    SetImageEffectBlock(p, IP_GAMMA, &gamma);
    // The allocation also sets bRedEyeCount, and the one for text layers sets bTextCount, so the
    // loops must stay within the numbers passed here.
    AllocImageRedEyes(p, 3);
    for (int i = 0; i < 3; ++i)
        p->pRedEyePara[i].lRedEyeRadius = uint32_t(10 + i);
    AllocImageTextLayers(p, 2);
    for (int i = 0; i < 2; ++i) {
        p->pdTextCenterX[i] = 100.0 + i;
        p->pfTextAngle[i] = 15.0f * float(i);
        p->pTextDoc[i].strFaceName = QStringLiteral("Serif");
        // The length matters for the deep copy test: the characters then live in a heap buffer,
        // and a copy that took the bytes of the string object alone would point into released
        // memory.
        p->pTextDoc[i].strText = QStringLiteral("layer %1, long enough not to fit a short string").arg(i);
    }
    // Slot 6 is the 6xN size. Its count, crop and region are filled so that a copy which stops one
    // slot short is noticed.
    p->iPrintCount[6] = 4;
    p->iMattePrintCount[1] = 2;
    p->rc6xN = QRectF(1, 2, 300, 100);
    p->stImageRegion[6] = MINILAB_IMAGE_REGION{240, 160, 480, 160, 90.0f};
    p->szDownScale = QSize(640, 480);
    p->iD = -5;
    p->iBrightness = 7;
}

// Checks that a record owns nothing and that its counts, crops and regions are zero. The reference
// size is a parameter because it differs by origin: a record fresh from Init has (-1, -1), a
// cleared one (0, 0). A failing check returns from this helper alone; the test is marked as
// failed, but its next lines still run.
void VerifyEmpty(const MINILAB_IMAGE_INFO& r, QSize expectedRef)
{
    for (void* block : r.pIPParam)
        QVERIFY(!block);
    QVERIFY(!r.pRedEyePara);
    QCOMPARE(int(r.bRedEyeCount), 0);
    QCOMPARE(int(r.bTextCount), 0);
    QVERIFY(!r.pdTextCenterX && !r.pdTextCenterY && !r.pdTextWidth && !r.pdTextHeight);
    QVERIFY(!r.pfTextAngle && !r.pTextDoc);
    QVERIFY(!r.bPass);
    QCOMPARE(r.szDownScale, expectedRef);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        QCOMPARE(r.iPrintCount[k], 0);
        QCOMPARE(r.iMattePrintCount[k], 0);
        QCOMPARE(CropRect(r, k), QRectF(0, 0, 0, 0));
        QCOMPARE(r.stImageRegion[k].dWidth, 0.0);
    }
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the one it is named after. There is no shared fixture: a test builds its
// own records and has to release them itself with ClearImageRecord.
class TestStationRecords : public QObject
{
    Q_OBJECT

private slots:
    void freshRecordIsEmpty();
    void effectBlockSizes_data();
    void effectBlockSizes();
    void clearReleasesEverythingTwice();
    void deepCopyOutlivesItsSource();
    void copyAdjustments();
    void cropAccessorReachesTheSevenCrops();
    void workTeardownReleasesWhatItOwns();
    void jobIdsAreUniqueAndResolve();
    void freshPrinterSlot();
    void printThreadControl_data();
    void printThreadControl();
    void resumeMarksWake();
    void lookupPageIndex();
    void pageAndPositionCounters();
    void unitHandshakeAcrossThreads();
    void mainWindowSlotsInOrder();
};

void TestStationRecords::freshRecordIsEmpty()
{
    MINILAB_IMAGE_INFO r;
    std::memset(static_cast<void*>(&r), 0x7f, sizeof(r)); // whatever the memory held before
    // With 0x7f in every byte the pointers are non-null and invalid, so Init may neither free nor
    // follow them. A member it forgot would show up as a non-empty value below.
    InitImageProcessParam(&r);
    VerifyEmpty(r, QSize(-1, -1));
    ClearImageRecord(&r); // frees nothing
    VerifyEmpty(r, QSize(0, 0));
}

void TestStationRecords::effectBlockSizes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("bytes");
    // The index is the effect id. A size of 0 marks an id without a block, here 7 and 16 to 20; id
    // 15 takes 4 bytes.
    const int sizes[MINILAB_EFFECT_SLOTS] = {128, 64, 64, 64, 64, 64, 64, 0, 128, 128, 128,
                                             128, 128, 128, 128, 4,  0,  0,  0, 0,   0};
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id)
        QTest::addRow("id %d", id) << id << sizes[id];
    // The two rows next to the valid range 0 to 20 must give size 0, not a read outside the size
    // table.
    QTest::newRow("below") << -1 << 0;
    QTest::newRow("above") << 21 << 0;
}

void TestStationRecords::effectBlockSizes()
{
    QFETCH(int, id);
    QFETCH(int, bytes);
    QCOMPARE(ImageEffectBlockSize(id), bytes);
    MINILAB_IMAGE_INFO r;
    InitImageProcessParam(&r);
    // Without source data the call still allocates the block and returns it. For an id of size 0,
    // or one out of range, it returns null and the record stays as it was.
    void* block = SetImageEffectBlock(&r, id);
    QCOMPARE(block != nullptr, bytes > 0);
    ClearImageRecord(&r);
    VerifyEmpty(r, QSize(0, 0));
}

void TestStationRecords::clearReleasesEverythingTwice()
{
    MINILAB_IMAGE_INFO r;
    FillRecord(&r);
    // FillRecord leaves this flag off, so it is raised here to show that the clear resets it.
    r.bPass = true;
    QVERIFY(r.pIPParam[IP_SHARPEN] && r.pIPParam[IP_BRIGHTNESS] && r.pIPParam[IP_GAMMA]);
    QCOMPARE(int(r.bRedEyeCount), 3);
    QCOMPARE(int(r.bTextCount), 2);
    ClearImageRecord(&r);
    VerifyEmpty(r, QSize(0, 0));
    // VerifyEmpty does not look at the adjustment values, so these two, filled with -5 and 7, are
    // checked on their own.
    QCOMPARE(r.iD, 0);
    QCOMPARE(r.iBrightness, 0);
    // A second clear frees nothing again (the sanitizer builds would report
    // a double free), and the record can be filled again.
    ClearImageRecord(&r);
    VerifyEmpty(r, QSize(0, 0));
    FillRecord(&r);
    ClearImageRecord(&r);
    VerifyEmpty(r, QSize(0, 0));
}

void TestStationRecords::deepCopyOutlivesItsSource()
{
    auto src = std::make_unique<MINILAB_IMAGE_INFO>();
    FillRecord(src.get());
    // No red-eye circles in this source.
    AllocImageRedEyes(src.get(), 0);
    MINILAB_IMAGE_INFO copy;
    // The target must be initialised first: the copy replaces the blocks it finds there, and in
    // raw memory it would take stray bytes for blocks to release.
    InitImageProcessParam(&copy);
    CopyImageRecord(src.get(), &copy);

    QCOMPARE(int(copy.bTextCount), 2);
    QCOMPARE(int(copy.bRedEyeCount), 0);
    QVERIFY(!copy.pRedEyePara);
    for (int id : {IP_SHARPEN, IP_BRIGHTNESS, IP_GAMMA}) {
        QVERIFY(copy.pIPParam[id]);
        // Equal pointers would mean a shared block, which the two clears would then free twice.
        // The bytes must match over the whole size of the block, 128, 128 and 4 for these ids.
        QVERIFY(copy.pIPParam[id] != src->pIPParam[id]);
        QCOMPARE(std::memcmp(copy.pIPParam[id], src->pIPParam[id], size_t(ImageEffectBlockSize(id))), 0);
    }
    QVERIFY(copy.pTextDoc != src->pTextDoc);
    const QString text1 = src->pTextDoc[1].strText;
    // The source is cleared, overwritten and then deleted, in that order. Anything the copy still
    // shared with it would now be freed memory or 0xdd bytes, and the checks below would fail on
    // it. It also means that deleting a record must not follow its pointers; ClearImageRecord does
    // the releasing.
    ClearImageRecord(src.get());
    std::memset(static_cast<void*>(src.get()), 0xdd, sizeof(MINILAB_IMAGE_INFO));
    src.reset();

    QCOMPARE(copy.pTextDoc[1].strText, text1);
    QCOMPARE(copy.pTextDoc[0].strFaceName, QStringLiteral("Serif"));
    // Layer 1 was filled with 100.0 + 1 as its centre and 15.0 * 1 as its angle.
    QCOMPARE(copy.pdTextCenterX[1], 101.0);
    QCOMPARE(copy.pfTextAngle[1], 15.0f);
    QCOMPARE(*static_cast<float*>(copy.pIPParam[IP_GAMMA]), 1.8f);
    // The 6xN count, crop and placement came along.
    QCOMPARE(copy.iPrintCount[6], 4);
    QCOMPARE(copy.iMattePrintCount[1], 2);
    QCOMPARE(copy.rc6xN, QRectF(1, 2, 300, 100));
    QCOMPARE(copy.stImageRegion[6].dCenterX, 240.0);
    QCOMPARE(copy.stImageRegion[6].fAngle, 90.0f);
    QCOMPARE(copy.szDownScale, QSize(640, 480));
    QCOMPARE(copy.iD, -5);
    ClearImageRecord(&copy);

    // Copying onto a record that holds blocks replaces them without a leak;
    // null and self copies do nothing.
    MINILAB_IMAGE_INFO a, b;
    // FillRecord initialises the records itself, so a and b need no Init of their own before it.
    FillRecord(&a);
    FillRecord(&b);
    CopyImageRecord(&a, &b);
    QCOMPARE(int(b.bRedEyeCount), 3);
    // A self copy has to be recognised before the target is released, or it would free the very
    // blocks it is about to read.
    CopyImageRecord(&a, &a);
    CopyImageRecord(nullptr, &a);
    CopyImageRecord(&a, nullptr);
    QCOMPARE(int(a.bTextCount), 2);
    ClearImageRecord(&a);
    ClearImageRecord(&b);
}

void TestStationRecords::copyAdjustments()
{
    MINILAB_IMAGE_INFO src, dst;
    // Only src needs Init here, since FillRecord does it for dst. The source ends up with few
    // blocks and the target with many, so both adding and removing are exercised.
    InitImageProcessParam(&src);
    FillRecord(&dst);
    src.iD = 3;
    src.bPass = true;
    SetImageEffectBlock(&src, IP_SATURATION);
    SetImageEffectBlock(&src, IP_TINT_EFFECT); // not an adjustment
    src.stImageRegion[2].fAngle = 33.0f;
    dst.stImageRegion[2].fAngle = 10.0f;

    CopyImageAdjustments(&dst, &src);
    // The adjustment blocks of the target are made to match the source, which includes dropping
    // those the source lacks. Gamma and sharpen came from FillRecord and must be gone.
    QVERIFY(!dst.pIPParam[IP_GAMMA]); // the source has none: removed
    QVERIFY(!dst.pIPParam[IP_SHARPEN]);
    QVERIFY(dst.pIPParam[IP_SATURATION]);
    // The target gets a block of its own, because both records are cleared at the end of the test.
    QVERIFY(dst.pIPParam[IP_SATURATION] != src.pIPParam[IP_SATURATION]);
    QVERIFY(!dst.pIPParam[IP_TINT_EFFECT]);
    QCOMPARE(dst.iD, 3);
    QVERIFY(dst.bPass);
    QCOMPARE(int(dst.bTextCount), 2); // other fields stay
    // Without the third argument the angles in the regions stay as they are: 10 in the target,
    // although the source has 33. The call with true below takes the 33 over.
    QCOMPARE(dst.stImageRegion[2].fAngle, 10.0f);
    CopyImageAdjustments(&dst, &src, true);
    QCOMPARE(dst.stImageRegion[2].fAngle, 33.0f);
    ClearImageRecord(&src);
    ClearImageRecord(&dst);
}

void TestStationRecords::cropAccessorReachesTheSevenCrops()
{
    MINILAB_IMAGE_INFO r;
    InitImageProcessParam(&r);
    // CropRect returns a reference, so it can be assigned to. The slot number goes into x and
    // tells the seven rectangles apart.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        CropRect(r, k) = QRectF(k, 0, 1, 1);
    // The members are listed in slot order and copied after the writes. The loop below indexes
    // this array by slot, so it needs one entry for each of the MINILAB_SIZE_SLOTS.
    const QRectF named[] = {r.rc4x6, r.rc5x7, r.rc6x8, r.rc6x9, r.rc8x10, r.rc8x12, r.rc6xN};
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        QCOMPARE(named[k].x(), double(k));
}

void TestStationRecords::workTeardownReleasesWhatItOwns()
{
    // Run under the address sanitizer, a leak or a double free fails here.
    auto* work = new MINILAB_WORK_INFO;
    // These start values matter to code that tells "not set" from a real index: the held image and
    // the print width start at -1, as 0 would be a valid index.
    QCOMPARE(work->iState.load(), 1);
    QCOMPARE(work->iPriority, 10);
    QCOMPARE(work->iHoldImageIndex, -1);
    QCOMPARE(work->iPrintWidth, -1);
    // The work owns the held record together with the blocks inside it, so deleting the record
    // alone would leak what FillRecord allocated.
    work->pHoldParam = new MINILAB_IMAGE_INFO;
    FillRecord(work->pHoldParam);
    auto* photo = new MINILAB_IDPHOTO_INFO;
    photo->iLineCount = 2;
    // The line arrays are made with new[] and have to be released with delete[]. The second photo
    // in the list below has no lines, which covers the teardown of one that was never filled.
    photo->pLines = new tagKV_RefLine[2]();
    photo->pViewLines = new tagKV_RefLine[2]();
    work->lstIDPhotos << photo << new MINILAB_IDPHOTO_INFO;
    work->lstOrderPapers << new MINILAB_ORDER_PAPER_INFO << new MINILAB_ORDER_PAPER_INFO;
    // Nothing else is released by hand: the held record, both photos, their lines and both order
    // papers must go with the work.
    delete work;
}

void TestStationRecords::jobIdsAreUniqueAndResolve()
{
    QSet<uint32_t> ids;
    std::vector<std::unique_ptr<MINILAB_JOB_INFO>> jobs;
    for (int i = 0; i < 50; ++i) {
        // The jobs sit on the heap and stay alive together. Their addresses do not change when the
        // vector grows, which the pointer comparison below depends on.
        jobs.push_back(std::make_unique<MINILAB_JOB_INFO>());
        QVERIFY(jobs.back()->uiJobId != 0);
        ids.insert(jobs.back()->uiJobId);
        QCOMPARE(FindJobById(jobs.back()->uiJobId), jobs.back().get());
    }
    // The set drops duplicates, so 50 entries prove 50 distinct ids.
    QCOMPARE(ids.size(), 50);
    // The id is saved first because the job is destroyed by the erase. Destroying a job must also
    // take it out of the lookup, or FindJobById would return a dangling pointer.
    const uint32_t gone = jobs.front()->uiJobId;
    jobs.erase(jobs.begin());
    QVERIFY(!FindJobById(gone)); // a message that outlives its job resolves to nothing
    QVERIFY(!FindJobById(0));
    // A fresh job's start values.
    MINILAB_JOB_INFO job;
    QCOMPARE(job.iPrinterIndex, -1);
    QCOMPARE(job.iPriority, 10);
    QCOMPARE(job.iServiceId, -1);
    // The set still contains the id of the erased job, so this also shows that the new job was not
    // given an id that had just become free.
    QVERIFY(!ids.contains(job.uiJobId));

    // Jobs made on several threads at once still get distinct ids.
    std::atomic<int> clashes{0};
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread creates and destroys 200 jobs in turn, 800 over the four, so entering,
        // finding and removing ids overlap. The workers count mismatches in an atomic, and the
        // test thread compares the total once they are done.
        threads << QThread::create([&clashes] {
            for (int i = 0; i < 200; ++i) {
                MINILAB_JOB_INFO j;
                if (FindJobById(j.uiJobId) != &j)
                    ++clashes;
            }
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        // A QThread must have finished before it is deleted, and the workers hold a reference to
        // the counter, which has to outlive them.
        QVERIFY(t->wait(30000));
        delete t;
    }
    QCOMPARE(clashes.load(), 0);
}

void TestStationRecords::freshPrinterSlot()
{
    MINILAB_PRINTER_SLOT slot;
    QCOMPARE(slot.jobProperty.dwSize, 4096u);
    QCOMPARE(slot.jobProperty.dwSplEventId, 999u);
    QCOMPARE(int(slot.jobProperty.shCopies), 1);
    KELV_JOB_PROPERTY5 expected;
    // memcmp also compares padding bytes, so the expected structure is zeroed as a whole before
    // three fields are set. The slot must zero its own structure in the same way.
    std::memset(&expected, 0, sizeof(expected));
    expected.dwSize = 4096;
    expected.dwSplEventId = 999;
    expected.shCopies = 1;
    QCOMPARE(std::memcmp(&expected, &slot.jobProperty, sizeof(expected)), 0);
    // A fresh slot can take a unit at once: it is ready and none is pending.
    QVERIFY(slot.boReadyForUnit);
    QVERIFY(!slot.boUnitPending);
    QCOMPARE(slot.iPrinterIndex, -1);
    QCOMPARE(slot.iLastThumbItem, -1);
    QCOMPARE(slot.iIndexPageCount, 1);
    QCOMPARE(slot.iIndexPage, 0);
    QCOMPARE(slot.uiTicketID, 0u);
    QVERIFY(!slot.pCurrentJob && !slot.pPrintThread && !slot.pMonScene);
    // Operations 1 and 3 are queries and return the stop and hold request; neither is set on a
    // fresh slot.
    QVERIFY(!PrinterSlotControl(slot, 1));
    QVERIFY(!PrinterSlotControl(slot, 3));
}

void TestStationRecords::printThreadControl_data()
{
    // The operations run from left to right: 0 requests a stop, 2 a hold, 4 clears both, and 1 and
    // 3 ask for them. The other two columns give the state expected at the end.
    QTest::addColumn<QList<int>>("ops");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("hold");
    QTest::newRow("fresh") << QList<int>{} << false << false;
    QTest::newRow("stop") << QList<int>{0} << true << false;
    QTest::newRow("hold") << QList<int>{2} << false << true;
    QTest::newRow("stop and hold cleared by 4") << QList<int>{0, 2, 4} << false << false;
    // Clearing is not lasting: a hold that comes after the resume counts, so the order of the
    // operations decides.
    QTest::newRow("hold after resume") << QList<int>{4, 2} << false << true;
    QTest::newRow("queries change nothing") << QList<int>{0, 1, 3, 1} << true << false;
    QTest::newRow("unknown ops change nothing") << QList<int>{2, 7, 5, -1} << false << true;
}

void TestStationRecords::printThreadControl()
{
    QFETCH(QList<int>, ops);
    QFETCH(bool, stop);
    QFETCH(bool, hold);
    MINILAB_PRINTER_SLOT slot;
    for (int op : ops) {
        const bool result = PrinterSlotControl(slot, op);
        // The answer of a query is the state itself and may be false, so it cannot be checked as a
        // success here.
        if (op != 1 && op != 3)
            QVERIFY(result); // setting and unknown operations answer true
    }
    QCOMPARE(PrinterSlotControl(slot, 1), stop);
    QCOMPARE(PrinterSlotControl(slot, 3), hold);
    // The flags are read directly as well, so that a query answering from somewhere else would be
    // noticed.
    QCOMPARE(slot.boStopRequest.load(), stop);
    QCOMPARE(slot.boHoldRequest.load(), hold);
}

void TestStationRecords::resumeMarksWake()
{
    MINILAB_PRINTER_SLOT slot;
    QVERIFY(!TakePrinterSlotWake(slot));
    PrinterSlotControl(slot, 2);
    // A hold leaves no wake behind. Only the resume below does, and taking it resets the mark, so
    // one resume wakes once.
    QVERIFY(!TakePrinterSlotWake(slot));
    PrinterSlotControl(slot, 4);
    QVERIFY(TakePrinterSlotWake(slot));
    QVERIFY(!TakePrinterSlotWake(slot)); // taken once
}

void TestStationRecords::lookupPageIndex()
{
    MINILAB_PRINTER_SLOT slot;
    QCOMPARE(LookupPageIndex(slot), -1); // no current job
    // The map is keyed by the printed count of the current job. An entry for 0 is not enough while
    // the slot has no job.
    slot.hashJobMap.insert(0, 3);
    QCOMPARE(LookupPageIndex(slot), -1);
    MINILAB_JOB_INFO job;
    slot.pCurrentJob = &job;
    // A fresh job has printed 0, so the lookup finds the entry 0 -> 3. With 2 printed it needs an
    // entry for 2, and gets -1 until 2 -> 17 is added.
    QCOMPARE(LookupPageIndex(slot), 3);
    job.iPrinted = 2;
    QCOMPARE(LookupPageIndex(slot), -1); // no entry for the printed count
    slot.hashJobMap.insert(2, 17);
    QCOMPARE(LookupPageIndex(slot), 17);
}

void TestStationRecords::pageAndPositionCounters()
{
    MINILAB_PRINTER_SLOT slot;
    MINILAB_JOB_INFO job;
    CountJobAttempt(slot, nullptr, true); // nothing
    // Starting at 4 shows that the count is raised and not set: 4 becomes 5 when the unit ends.
    job.iUnitsDone = 4;
    for (int i = 0; i < 3; ++i)
        CountJobAttempt(slot, &job, false);
    QCOMPARE(job.iPagesInUnit, 3);
    // The attempt that ends a unit raises the unit count and sets the pages back to 0; it is not
    // counted as a fourth page.
    CountJobAttempt(slot, &job, true);
    QCOMPARE(job.iUnitsDone, 5);
    QCOMPARE(job.iPagesInUnit, 0);

    // The slot keeps counters of its own. Two pages after two calls also show that the job
    // attempts above did not add to them.
    CountPrinterAttempt(slot, false);
    CountPrinterAttempt(slot, false);
    QCOMPARE(slot.iPagesInUnit, 2);
    CountPrinterAttempt(slot, true);
    QCOMPARE(slot.iUnitsDone, 1);
    QCOMPARE(slot.iPagesInUnit, 0);

    AdvanceJobPosition(slot, nullptr, true);
    // false moves on to the next copy, true to the next image with the copy starting again at 0.
    // From image 0, copy 0 the three calls lead to copy 1, copy 2, then image 1, copy 0.
    AdvanceJobPosition(slot, &job, false);
    AdvanceJobPosition(slot, &job, false);
    QCOMPARE(job.iCopyIndex, 2);
    AdvanceJobPosition(slot, &job, true);
    QCOMPARE(job.iImageIndex, 1);
    QCOMPARE(job.iCopyIndex, 0);
    // The saved position follows the same rule but lives in the slot: copy 1, then image 1 with
    // copy 0, then copy 1.
    AdvanceSavedPosition(slot, false);
    AdvanceSavedPosition(slot, true);
    AdvanceSavedPosition(slot, false);
    QCOMPARE(slot.iSavedImageIndex, 1);
    QCOMPARE(slot.iSavedCopyIndex, 1);

    SetPrinterSlotValue(slot, 9);
    QCOMPARE(GetLastPageIndex(slot), 9);
}

// A producer thread and the GUI thread run the unit handshake over the
// slot's flags for a number of units: each unit is composed only after the
// previous one was acknowledged, and none is lost.
void TestStationRecords::unitHandshakeAcrossThreads()
{
    constexpr int units = 40;
    MINILAB_PRINTER_SLOT slot;
    std::atomic_bool abort{false};
    std::atomic<int> composed{0};
    std::atomic<int> overlaps{0};
    // A queued call runs in the thread its receiver belongs to, which makes this object the link
    // from the producer to the GUI thread.
    QObject receiver; // lives in the GUI thread
    // A plain int is enough: it is changed in the queued call and read by the wait below, both in
    // the GUI thread.
    int acknowledged = 0;

    // Yields until the condition holds. It gives up with false once abort is set, so the producer
    // can leave its loop when no acknowledgement comes any more.
    auto waitFor = [&abort](auto condition) {
        while (!condition()) {
            if (abort)
                return false;
            QThread::yieldCurrentThread();
        }
        return true;
    };

    QThread* producer = QThread::create([&] {
        // The start state of the handshake: no unit is under way (flag 1 off) and composing is
        // allowed (flag 2 on).
        SetPrinterSlotFlag1(slot, false);
        SetPrinterSlotFlag2(slot, true);
        for (int i = 0; i < units; ++i) {
            if (!waitFor([&] { return !IsPrinterSlotFlag1(slot); }))
                return;
            // Flag 1 claims the unit and stays on until the GUI thread acknowledges it, which
            // holds back the next round of the loop.
            SetPrinterSlotFlag1(slot, true);
            if (!waitFor([&] { return IsPrinterSlotFlag2(slot); }))
                return;
            if (composed.load() != i)
                ++overlaps;
            ++composed;
            // Flag 2 and the page value must be written before the call is posted. If the flag
            // were lowered afterwards, the GUI thread might already have raised it, the
            // acknowledgement would be overwritten, and the next round would wait for good.
            SetPrinterSlotFlag2(slot, false);
            SetPrinterSlotValue(slot, i);
            QMetaObject::invokeMethod(
                &receiver,
                [&] {
                    // The acknowledgement of the GUI thread.
                    if (GetLastPageIndex(slot) != acknowledged)
                        ++overlaps;
                    // Unit i carries the value i, and before it is acknowledged i units have been
                    // counted. The first one compares 0 with 0; a lost or doubled unit would break
                    // the match from there on.
                    ++acknowledged;
                    // Flag 1 goes down last because the producer waits for it first: when it sees
                    // flag 1 off, flag 2 is already on again.
                    SetPrinterSlotFlag2(slot, true);
                    SetPrinterSlotFlag1(slot, false);
                },
                Qt::QueuedConnection);
        }
    });
    producer->start();
    // The wait keeps the event loop of this thread running, which is what delivers the queued
    // calls. A plain blocking wait would stop the producer after its first unit.
    QTRY_COMPARE_WITH_TIMEOUT(acknowledged, units, 20000);
    abort = true;
    QVERIFY(producer->wait(10000));
    delete producer;
    QCOMPARE(composed.load(), units);
    QCOMPARE(overlaps.load(), 0);
}

void TestStationRecords::mainWindowSlotsInOrder()
{
    // Signatures in the normalised form Qt stores: no spaces, no parameter names, and const
    // references written as plain types. A default argument would add a further, shorter entry to
    // the list.
    const QStringList expected = {
        "loadFiles_Edit_Mode(QStringList,bool)",
        "loadFiles(QStringList,bool,int,QString)",
        "loadFiles(QStringList,QList<MINILAB_SELECT_PRINTER_INFO>,bool)",
        "loadOXM(QHash<QString,QList<MINILAB_SELECT_PRINTER_INFO>>,int)",
        "priorityPrint(bool,MINILAB_WORK_INFO*)",
        "closeWorkImageDialog()",
        "nextWorkImageDialog(int)",
        "showCWorkImageDialog()",
        "changeJobTable(int,MINILAB_JOB_INFO*,int)",
        "changePrinter(int,int,QString,bool)",
        "pausePrinter(QString,int,int,int)",
        "fileArrived(QString,QString)",
        "defaultFillStruct(int)",
        "copyFinish(QString,QString)",
        "moveJob(int,QString,int,QString,int,QList<MINILAB_JOB_INFO*>)",
        "editTask(MINILAB_WORK_INFO*)",
        "loadBackendSetting()",
        "quitAPForButton()",
        "quitAP()",
        "reprintItem(int,MINILAB_JOB_INFO*)",
        "closeCurrentJob(int)",
        "moveFileFinish(QString)",
        "moveXmlToFolder(QString,QString,bool)",
        "destroyedPriorityPrinterMenu(MINILAB_JOB_INFO*,bool)",
        "preShowPriorityPrinterMenu(MINILAB_JOB_INFO*)",
        "resolutionTimer()",
        "quitAPTimer()",
        "showImageDlg()",
        "CheckPrintJobTimer()",
        "serviceProtocolVerRes(uint,uint)",
        "disconnected(uint)",
        "ticketRes(uint,bool)",
        "LaunchQuery(uint)",
        "checkQuery(uint,bool)",
        "tcpError(uint,int)",
        "ticketStatusChanged(uint,uint,uint)",
    };
    const QMetaObject& meta = C837MiniLab::staticMetaObject;
    QStringList slotList;
    // Starting at methodOffset leaves out the slots inherited from the base classes. The indexes
    // follow the declaration, so moving, adding or renaming a slot in the class changes this list.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() == QMetaMethod::Slot)
            slotList << QString::fromLatin1(m.methodSignature());
    }
    QCOMPARE(slotList, expected);

    // The main window's accessors reach their own slot.
    C837MiniLab window(0, 0, QString());
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
        // Even slots get a hold and odd ones a stop, so neighbours differ: slot 0 must answer hold
        // without stop, slot 1 stop without hold. An index off by one would show at once.
        QVERIFY(window.PrintThreadControl(i, i % 2 ? 0 : 2));
        QCOMPARE(window.PrintThreadControl(i, 1), i % 2 == 1);
        QCOMPARE(window.PrintThreadControl(i, 3), i % 2 == 0);
        window.SetPrinterSlotValue(i, 10 + i);
    }
    // Read back in a second loop, after all values are written, so that a later write landing in
    // an earlier slot is caught.
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i)
        QCOMPARE(window.GetLastPageIndex(i), 10 + i);
}

// Supplies the application object that the window and the queued calls need. The test class is
// declared in a source file, hence the moc include at the end.
QTEST_MAIN(TestStationRecords)
#include "tst_station_records.moc"
