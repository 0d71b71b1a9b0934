// The bitmap document with the real effect plug-ins: a pass over several
// effects and red-eye circles, threaded and synchronous, and a record round
// trip written and read by the plug-ins themselves.

#include "CKvBmpDoc5.h"
#include "TestSupport.h"

#include "CKVBIP5.h"
#include "CKVFaceSmooth5.h"
#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Drives whole documents from a painted portrait through a set of effects, then checks the outcome
// by pixels and by parameters read back. Portrait and Circle make the input, and Configure loads
// the effects into a document before that document runs its pass or is saved. The record tests
// save one document to a file in the shared temporary folder, load it into a second document and
// question the second one. All the documents are given the address of this one int.
int g_dll = 0;

QImage Portrait()
{
    QImage img(160, 120, QImage::Format_RGB32);
    // Red runs from 180 to 186, green from 130 to 134 and blue from 110 to 118, so neighbouring
    // pixels differ a little instead of forming a flat area.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(180 + (x % 7), 130 + (y % 5), 110 + ((x + y) % 9)));
    // Two red pupils.
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x)
            if (x * x + y * y <= 16) {
                // passes() reads the pixel at 50,60 back and accepts red below 200 or green above
                // 60. The starting colour meets neither condition, so an untouched pupil fails
                // there.
                img.setPixel(50 + x, 60 + y, qRgb(220, 20, 30));
                img.setPixel(110 + x, 60 + y, qRgb(220, 20, 30));
            }
    return img;
}

tagKV_RedEyePara Circle(uint32_t cx, uint32_t cy, uint32_t r)
{
    tagKV_RedEyePara c;
    // Clears the fields not set below, so no stack contents reach the document.
    std::memset(&c, 0, sizeof c);
    c.lVersion = 1;
    c.lRedEyeCenterX = cx;
    c.lRedEyeCenterY = cy;
    c.lRedEyeRadius = r;
    c.lApplyCount = 1;
    return c;
}

} // namespace

class TestPipelineReal : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Must stay void, because a failing QCOMPARE returns from the function it stands in. Such a
    // failure ends Configure but not the calling test, which runs on with the effects set so far.
    void Configure(CKvBmpDoc5* pDoc)
    {
        tagKVSHARPEN_PARAM sharpen;
        std::memset(&sharpen, 0, sizeof sharpen);
        sharpen.Version = 1;
        sharpen.Mode = 1;
        sharpen.nMax = 100;
        sharpen.nVal = 60;
        QCOMPARE(pDoc->SetIP(IP_SHARPEN, &sharpen, sizeof sharpen), 1);
        tagKVTBMAP_PARAM bright;
        std::memset(&bright, 0, sizeof bright);
        bright.nVersion = 1;
        bright.nMin = -100;
        bright.nMax = 100;
        bright.nVal = 40;
        QCOMPARE(pDoc->SetIP(IP_BRIGHTNESS, &bright, sizeof bright), 1);
        tagKV_OLD_EFFECT old;
        std::memset(&old, 0, sizeof old);
        old.Version = 1000;
        old.bType = 1;
        old.bLevel = 50;
        QCOMPARE(pDoc->SetIP(IP_OLD_EFFECT, &old, sizeof old), 1);
        // This effect is handed over as a bare block of 128 bytes in which the first byte alone is
        // not zero.
        QByteArray smooth(128, '\0');
        smooth[0] = 1;
        QCOMPARE(pDoc->SetIP(IP_FACE_SMOOTH, smooth.data(), 128), 1);
        // Radius 6 around the painted centres leaves two pixels of skin around pupils of radius 4.
        // The order matters: recordRoundTrip expects the circle at x 110 at index 1.
        const tagKV_RedEyePara a = Circle(50, 60, 6), b = Circle(110, 60, 6);
        QCOMPARE(pDoc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&a), sizeof a), 1);
        QCOMPARE(pDoc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&b), sizeof b), 1);
    }

private slots:
    void passes()
    {
        tessel::test::MessageRecorderScope messages;
        CKvBmpDoc5 doc(&g_dll);
        QImage img = Portrait();
        QCOMPARE(doc.CreateFromImage(&img), 1);
        Configure(&doc);
        // Connected after the setup, so the count of 1 below belongs to the synchronous pass
        // alone.
        QSignalSpy changed(&doc, SIGNAL(ImageChanged()));
        QCOMPARE(doc.DoIP(false, nullptr), 1);
        QVERIFY2(changed.count() == 1, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        const QImage sync = *doc.GetImage();
        // QImage counts pictures of different formats as unequal, so without the conversion this
        // check could pass on the format alone.
        QVERIFY(sync != img.convertToFormat(sync.format()));
        // The pupils are no longer red.
        QVERIFY(qRed(sync.pixel(50, 60)) < 200 || qGreen(sync.pixel(50, 60)) > 60);

        // The same pass on the worker gives the same picture.
        QCOMPARE(doc.DoIP(true, nullptr), 1);
        // Runs the event loop until one more signal arrives, for at most ten seconds; the result
        // may not be read before that.
        QVERIFY(changed.wait(10000));
        QCOMPARE(*doc.GetImage(), sync);
        QVERIFY(messages.texts().isEmpty());
    }

    void recordRoundTrip()
    {
        tessel::test::MessageRecorderScope messages;
        CKvBmpDoc5 doc(&g_dll);
        QImage img = Portrait();
        QCOMPARE(doc.CreateFromImage(&img), 1);
        Configure(&doc);
        QFile f(m_dir.filePath(QStringLiteral("real.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // Puts the record at offset 17, so Save and Load have to work from the file's current
        // position and not from its start.
        f.write(QByteArray(17, 'z'));
        QCOMPARE(doc.Save(&f, false), 1);

        CKvBmpDoc5 back(&g_dll);
        f.seek(17);
        QCOMPARE(back.Load(&f, 0, 0), 1);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        // Left unset on purpose of the check: the values compared below can come from GetIP alone.
        tagKVSHARPEN_PARAM sharpen;
        QCOMPARE(back.GetIP(IP_SHARPEN, &sharpen, sizeof sharpen), 1);
        QCOMPARE(int(sharpen.Mode), 1);
        QCOMPARE(int(sharpen.nVal), 60);
        tagKVTBMAP_PARAM bright;
        QCOMPARE(back.GetIP(IP_BRIGHTNESS, &bright, sizeof bright), 1);
        QCOMPARE(int(bright.nVal), 40);
        tagKV_OLD_EFFECT old;
        QCOMPARE(back.GetIP(IP_OLD_EFFECT, &old, sizeof old), 1);
        QCOMPARE(old.Version, 1000u);
        QCOMPARE(int(old.bType), 1); // the multi-effect record keeps version and sub-type
        bool has = false;
        back.HasIP(IP_FACE_SMOOTH, &has);
        QVERIFY(has);
        unsigned char count = 0;
        back.GetIPListCount(0, &count);
        QCOMPARE(count, 2);
        // The array holds two entries, which the count check above has confirmed; the size passed
        // is that of one entry.
        tagKV_RedEyePara circles[2];
        QCOMPARE(back.GetIPListParam(0, circles, sizeof(tagKV_RedEyePara)), 1);
        QCOMPARE(circles[1].lRedEyeCenterX, 110u);
        QCOMPARE(circles[1].lRedEyeRadius, 6u);
        // The loaded document ran its pass.
        QVERIFY(back.GetImage() != back.GetOriginalImage());
    }

    void olderRecordIsApplied()
    {
        // A record written by an older version of the plug-in comes back from
        // its load as "older" with the values filled in: the effect is kept.
        tessel::test::MessageRecorderScope messages;
        CKvBmpDoc5 doc(&g_dll);
        QImage img = Portrait();
        QCOMPARE(doc.CreateFromImage(&img), 1);
        tagKVTBMAP_PARAM bright;
        std::memset(&bright, 0, sizeof bright);
        // Configure uses version 1 for the same effect; range and value are equal to those there.
        bright.nVersion = 0;
        bright.nMin = -100;
        bright.nMax = 100;
        bright.nVal = 40;
        QCOMPARE(doc.SetIP(IP_BRIGHTNESS, &bright, sizeof bright), 1);
        QFile f(m_dir.filePath(QStringLiteral("older.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc.Save(&f, false), 1);

        CKvBmpDoc5 back(&g_dll);
        f.seek(0);
        QCOMPARE(back.Load(&f, 0, 0), 1);
        tagKVTBMAP_PARAM got;
        // With the structure cleared, a GetIP that reports success but fills in nothing shows 0
        // and not 40.
        std::memset(&got, 0, sizeof got);
        QCOMPARE(back.GetIP(IP_BRIGHTNESS, &got, sizeof got), 1);
        QCOMPARE(int(got.nVal), 40);
        QVERIFY(back.GetImage() != back.GetOriginalImage());
    }
};

QTEST_MAIN(TestPipelineReal)
#include "tst_pipeline_real.moc"
