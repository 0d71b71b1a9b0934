// Pricing of a work's jobs from the pictures' copies in its item list and
// the price lists of the settings file.

#include "CRecordData.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <vector>

// One picture's plain and matte copies per size (4x6 .. 6xN).
struct PictureCopies
{
    // Indexed by size slot, with slot 0 for 4x6, 1 for 5x7 and 4 for 8x10. A list may be shorter
    // than the number of sizes, or empty: the test reads it with value(k), which gives 0 past the
    // end.
    QList<int> plain;
    QList<int> matte;
};
struct JobCase
{
    // The slot is the index into the work's job array, kept apart from the size code so that a row
    // can pair a slot with a code that does not belong to it.
    int iSlot;
    bool bMatteRow;
    int iSizeCode;
    // The quantity the job holds before pricing. It matters where pricing must leave the quantity
    // alone.
    short shQuantityBefore;
};
struct JobResult
{
    short shQuantity;
    float fUnitPrice;
    float fPrice;
};

// QFETCH and addColumn need these list types known to the meta-type system. The structs stand
// outside the unnamed namespace so that the macros can name them at global scope.
Q_DECLARE_METATYPE(QList<PictureCopies>)
Q_DECLARE_METATYPE(QList<JobCase>)
Q_DECLARE_METATYPE(QList<JobResult>)

namespace {

// The value goes into the attribute and the key name into the element text: Key("P5x7UnitPrice",
// "1.20") gives <Key data="1.20">P5x7UnitPrice</Key>. Nothing is escaped, so the values must be
// plain text.
QString Key(const QString& k, const QString& v) { return QStringLiteral("<Key data=\"%1\">%2</Key>").arg(v, k); }

// Photo prices: 4x6 tiers 0.50 up to 20, 0.40 up to 50, 0.30 above; 5x7 a
// single tier of 1.20. ID photos: 4x6 at 2.00.
void WritePriceSettings()
{
    QDir().mkpath(tessel::UserDataFolder());
    QFile f(tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // P4x6QuantityMax closes the first tier at 20 and P4x6QuantityMax_2 the second at 50. No price
    // is given for 8x10, which one of the data rows relies on.
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n<Section Name=\"PricePhoto\">") +
        Key("P4x6UnitPrice", "0.50") + Key("P4x6UnitPrice_2", "0.40") + Key("P4x6UnitPrice_3", "0.30") +
        Key("P4x6Check_2", "1") + Key("P4x6QuantityMax", "20") + Key("P4x6Check_3", "1") +
        Key("P4x6QuantityMax_2", "50") + Key("P5x7UnitPrice", "1.20") +
        QStringLiteral("</Section><Section Name=\"PriceIdPhoto\">") + Key("P4x6UnitPrice", "2.00") +
        QStringLiteral("</Section>\n</Kelv>\n");
    f.write(xml.toUtf8());
}

} // namespace

class TestPricingJobs : public QObject
{
    Q_OBJECT
    CKVTool5 m_tool;

private slots:
    void computeJobPrice_data()
    {
        QTest::addColumn<QList<PictureCopies>>("pictures");
        QTest::addColumn<bool>("twoUp");
        QTest::addColumn<QString>("idTemplate");
        QTest::addColumn<QList<JobCase>>("jobs");
        QTest::addColumn<QList<JobResult>>("expected");

        // Summed over the three pictures: 30 plain 4x6 (10 + 10 + 10), 10 plain 5x7 (5 + 5), 2
        // plain 8x10 and 4 matte 4x6 (3 + 1).
        const QList<PictureCopies> thirtyAndTen{{{10, 5, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
                                                {{10, 5, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}},
                                                {{10, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}}};
        // The tier reached applies to all copies: 30 x 0.40 = 12.00. Charging the first 20 at 0.50
        // and the other 10 at 0.40 would give 14.00.
        QTest::newRow("second tier, single tier")
            << thirtyAndTen << false << QString() << QList<JobCase>{{0, false, 1, 0}, {1, false, 2, 0}}
            << QList<JobResult>{{30, 0.4f, 12.0f}, {10, 1.2f, 12.0f}};
        // The 4 matte copies pick their tier on their own and stay in the first one. Added to the
        // 30 plain copies they would cost 0.40 each.
        QTest::newRow("matte row counts the matte copies")
            << thirtyAndTen << false << QString() << QList<JobCase>{{0, true, 1, 0}}
            << QList<JobResult>{{4, 0.5f, 2.0f}};
        // 3 + 2 copies are expected as 3 sheets at 0.50, together 1.50. The empty matte lists
        // count as zeros.
        QTest::newRow("two per sheet halves 4x6, rounding up")
            << QList<PictureCopies>{{{3, 0, 0, 0, 0, 0, 0}, {}}, {{2, 0, 0, 0, 0, 0, 0}, {}}} << true << QString()
            << QList<JobCase>{{0, false, 1, 0}} << QList<JobResult>{{3, 0.5f, 1.5f}};
        QTest::newRow("8x10 counts but has no price")
            << thirtyAndTen << false << QString() << QList<JobCase>{{4, false, 16, 0}}
            << QList<JobResult>{{2, 0.0f, 0.0f}};
        // Known codes are single bits, 1 shifted left by the slot, and 3 is none of them. The job
        // keeps its 7 and gets price 0 instead of a sum taken from slot 2.
        QTest::newRow("unknown size code keeps its quantity")
            << thirtyAndTen << false << QString() << QList<JobCase>{{2, false, 3, 7}}
            << QList<JobResult>{{7, 0.0f, 0.0f}};
        // A template name selects the ID photo list: 4 x 2.00 = 8.00, where the ordinary list
        // would give 4 x 0.50 = 2.00.
        QTest::newRow("ID photos use their own list")
            << QList<PictureCopies>{{{4, 0, 0, 0, 0, 0, 0}, {}}} << false << QStringLiteral("id.kvs")
            << QList<JobCase>{{0, false, 1, 0}} << QList<JobResult>{{4, 2.0f, 8.0f}};
    }
    void computeJobPrice()
    {
        QFETCH(QList<PictureCopies>, pictures);
        QFETCH(bool, twoUp);
        QFETCH(QString, idTemplate);
        QFETCH(QList<JobCase>, jobs);
        QFETCH(QList<JobResult>, expected);
        // The file has to exist before LoadBackendSettings reads the prices from it.
        WritePriceSettings();
        CRecordData rd(nullptr);
        rd.LoadBackendSettings();

        MINILAB_WORK_INFO work;
        work.boTwoUp = twoUp;
        work.strIDTemplate = idTemplate;
        // Set in every row, so the template name is what separates ID photos from ordinary ones.
        work.iIDPhotoCount = 1;
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            work.boSize[k] = true;
        work.pItemList = static_cast<CKvListItem5*>(
            m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKVListItem5")));
        QVERIFY(work.pItemList);
        // Turned off before the first AddFile, because the test adds made-up picture names and
        // creates no such files.
        work.pItemList->SetAutoReadThumb(false);
        for (int i = 0; i < pictures.size(); ++i) {
            work.pItemList->AddFile(QStringLiteral("C:/photos/%1.jpg").arg(i));
            auto* info = new MINILAB_IMAGE_INFO;
            // The counts are set after this call, so nothing it initialises can overwrite them.
            InitImageProcessParam(info);
            for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
                info->iPrintCount[k] = pictures[i].plain.value(k);
                info->iMattePrintCount[k] = pictures[i].matte.value(k);
            }
            QVERIFY(work.pItemList->SetItemData(i, info));
        }
        // The work holds plain pointers to the jobs. Each job has its own heap block, so those
        // pointers stay valid when the vector grows, and owned[i] belongs to jobs[i].
        std::vector<std::unique_ptr<MINILAB_JOB_INFO>> owned;
        for (const JobCase& c : jobs) {
            owned.push_back(std::make_unique<MINILAB_JOB_INFO>());
            owned.back()->iSizeCode = c.iSizeCode;
            owned.back()->shQuantity = c.shQuantityBefore;
            (c.bMatteRow ? work.pMatteJobs : work.pJobs)[c.iSlot] = owned.back().get();
        }
        rd.ComputeJobPrice(&work);
        for (int i = 0; i < jobs.size(); ++i) {
            QCOMPARE(owned[i]->shQuantity, expected[i].shQuantity);
            // QCOMPARE compares floats with a relative tolerance, so the rounding of 30 x 0.4f
            // does no harm.
            QCOMPARE(owned[i]->fUnitPrice, expected[i].fUnitPrice);
            QCOMPARE(owned[i]->fPrice, expected[i].fPrice);
        }
    }

    // Without an item list there are no copies to count, so quantity and price must keep their
    // earlier values and not drop to 0. A null work must be accepted as well.
    void workWithoutItemListIsNotPriced()
    {
        CRecordData rd(nullptr);
        rd.LoadBackendSettings();
        MINILAB_WORK_INFO work;
        MINILAB_JOB_INFO job;
        job.iSizeCode = 1;
        job.shQuantity = 5;
        job.fPrice = 9.0f;
        work.pJobs[0] = &job;
        rd.ComputeJobPrice(&work);
        rd.ComputeJobPrice(nullptr);
        QCOMPARE(job.shQuantity, short(5));
        QCOMPARE(job.fPrice, 9.0f);
        // job is declared after work and is destroyed first, so the work must not keep the
        // pointer.
        work.pJobs[0] = nullptr;
    }
};

QTEST_MAIN(TestPricingJobs)
#include "tst_pricing_jobs.moc"
