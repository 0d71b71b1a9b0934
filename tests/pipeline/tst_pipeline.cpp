// The effect pipeline of the bitmap document and its record, against
// recording stand-ins of the effect plug-ins (call order, exclusions,
// red-eye handling, threads, stops) and the real face-smoothing plug-in.

#include "CKvBmpDoc5.h"
#include "KVTool5.h"
#include "KvFileFormat.h"
#include "TesselPlaces.h"
#include "TestSupport.h"

#include "CKVBR5.h"
#include "CKVFaceSmooth5.h"
#include "CKVRedEye5.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <set>

namespace {

// Only the address matters: it is the handle passed to every document these tests construct.
int g_dll = 0;

// Comes back empty when the variable is unset; initTestCase then looks for the plug-in in the root
// folder and stops the run there.
QString FakeDir()
{
    return QString::fromLocal8Bit(qgetenv("TESSEL_FAKE_DIR"));
}

// The struct is zeroed first so that fields not set here have known bytes; recordRoundTrip
// compares whole circles with memcmp.
tagKV_RedEyePara Circle(uint32_t cx, uint32_t cy, uint32_t r)
{
    tagKV_RedEyePara c;
    std::memset(&c, 0, sizeof c);
    c.lVersion = 1;
    c.lRedEyeCenterX = cx;
    c.lRedEyeCenterY = cy;
    c.lRedEyeRadius = r;
    return c;
}

// Indexed by effect id. These are the sizes passed to SetIP and GetIP, for example 4 bytes for id
// 15 and 148 for id 19.
const unsigned long kBlockBytes[KV_IP_TYPE_COUNT] = {128, 64, 64, 64, 64, 64, 64, 136, 128, 128, 128,
                                                     128, 128, 128, 128, 4, 128, 128, 148, 148, 20};

} // namespace

// Each test drives a document and then checks the log written by the fakes, the ImageChanged count
// and the return codes. The log file and the environment variables are shared by all tests, so
// init resets them before each one. Slots ending in _data supply the rows for the slot of the same
// name.
class TestPipeline : public QObject
{
    Q_OBJECT

private:
    // Holds the call log and the record files, and is deleted with the test object. Several tests
    // write here, so file names must stay distinct unless overwriting is intended.
    QTemporaryDir m_dir;
    // Set once in initTestCase, which also exports it to the fakes as TESSEL_FAKE_LOG.
    QString m_strLog;

    // Creation, release and working-folder lines are dropped unless asked for, because they depend
    // on when a plug-in is loaded and would disturb comparisons of effect order.
    QStringList Log(bool boWithLifecycle = false) const
    {
        QFile f(m_strLog);
        // A missing file means that nothing was logged since ClearLog, so an empty list is the
        // right answer.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!boWithLifecycle) {
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QString& s) {
                                           return s.endsWith(QLatin1String("::create"))
                                                  || s.endsWith(QLatin1String("::release"))
                                                  || s.endsWith(QLatin1String("::setWorkingFolder"));
                                       }),
                        lines.end());
        }
        return lines;
    }
    // The fakes reopen the file in append mode for every line, so removing it is enough; the next
    // call creates it again.
    void ClearLog() { QFile::remove(m_strLog); }

    // A document on a small picture, loading its plug-ins from strFolder.
    CKvBmpDoc5* NewDoc(const QString& strFolder, int w = 128, int h = 64)
    {
        // The caller owns the document, and the tests wrap it in a QScopedPointer at once.
        CKvBmpDoc5* pDoc = new CKvBmpDoc5(&g_dll);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(90, 60, 30));
        pDoc->CreateFromImage(&img);
        pDoc->SetWorkingFolder(strFolder);
        return pDoc;
    }
    // Every byte of a block but the first is bFill + id, so blocks of different effects cannot be
    // mistaken for each other: with bFill 30, id 19 is filled with 49. A failed QCOMPARE leaves
    // only this helper, and the calling test goes on.
    static void Activate(CKvBmpDoc5* pDoc, std::initializer_list<int> ids, unsigned char bFill = 0)
    {
        for (int id : ids) {
            QByteArray block(int(kBlockBytes[id]), char(bFill + id));
            // The first byte is 1 whatever the fill is, so the blocks read back later must be
            // compared with this byte set too.
            block[0] = 1;
            QCOMPARE(pDoc->SetIP(uint8_t(id), block.data(), kBlockBytes[id]), 1);
        }
    }

private slots:
    void initTestCase()
    {
        // Without the fakes every later test would fail for an unclear reason, so their absence is
        // caught here.
        QVERIFY(QFile::exists(FakeDir() + QStringLiteral("/CKVBIP5.so")));
        m_strLog = m_dir.filePath(QStringLiteral("calls.log"));
        // Must be set before a document loads a plug-in, or the creation lines would be missing
        // from the log.
        qputenv("TESSEL_FAKE_LOG", m_strLog.toLocal8Bit());
    }
    // Qt Test runs this before every test and every data row. The variables belong to the process,
    // so a test that ended early would otherwise pass its failing or slow mode on to the next.
    void init()
    {
        ClearLog();
        qunsetenv("TESSEL_FAKE_FAIL");
        qunsetenv("TESSEL_FAKE_SLOW");
        qunsetenv("TESSEL_DIAGNOSTICS");
    }

    // The ids are listed in the order they are activated, and the calls in the order the pipeline
    // must make them. The two differ on purpose, since the order of activation must not matter.
    void order_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("calls");
        // The first image step reads the original and writes another image, hence in=src; later
        // steps that work on the result log in=dst.
        QTest::newRow("sharpen only") << QList<int>{0} << QStringList{"CKVBIP5::ApplySharpeImage in=src"};
        // Id 9 alone would add SetTBMapParam 1; with auto colour set, only type 11 reaches the
        // tables.
        QTest::newRow("auto colour suppresses brightness")
            << QList<int>{7, 9}
            << QStringList{"CKVTBMap5::ResetAll", "CKVTBMap5::SetTBMapParam 11 image",
                           "CKVTBMap5::ApplyTBMap2Image in=src"};
        // The tables are still reset because id 9 is set, but nothing is added to them and
        // ApplyTBMap2Image is left out.
        QTest::newRow("light enhancement suppresses the tables")
            << QList<int>{14, 9} << QStringList{"CKVTBMap5::ResetAll", "CKVBIP5::ApplyLightEnhanceImage in=src"};
        // Saturation, id 13, was activated first and is still dropped, so the exclusion does not
        // depend on the order of activation.
        QTest::newRow("auto colour suppresses saturation")
            << QList<int>{13, 7}
            << QStringList{"CKVTBMap5::ResetAll", "CKVTBMap5::SetTBMapParam 11 image",
                           "CKVTBMap5::ApplyTBMap2Image in=src"};
        // There is no ResetAll here, unlike the row with ids 14 and 9, because no table effect is
        // set.
        QTest::newRow("light enhancement suppresses saturation")
            << QList<int>{13, 14} << QStringList{"CKVBIP5::ApplyLightEnhanceImage in=src"};
        // Six table effects cost one pass over the pixels. They are activated from 15 down to 8,
        // yet the tables are set from id 8 upwards: type 2 for id 8, type 1 for id 9, type 3 for
        // 10 to 12 and type 5 for 15.
        QTest::newRow("tables folded, then saturation")
            << QList<int>{15, 12, 11, 10, 9, 8, 13}
            << QStringList{"CKVTBMap5::ResetAll", "CKVTBMap5::SetTBMapParam 2", "CKVTBMap5::SetTBMapParam 1",
                           "CKVTBMap5::SetTBMapParam 3", "CKVTBMap5::SetTBMapParam 3",
                           "CKVTBMap5::SetTBMapParam 3", "CKVTBMap5::SetTBMapParam 5",
                           "CKVTBMap5::ApplyTBMap2Image in=src", "CKVBIP5::ApplySaturateImage in=dst"};
        // Background removal and red-eye both read one image and write another; from the ID-photo
        // steps on, the work is done in place. The multi-effects are numbered from 0, so ids 1, 3
        // and 6 arrive as 0, 2 and 5, and all three run in a single DoEffect. Sharpening comes
        // last although id 0 is the lowest.
        QTest::newRow("everything")
            << QList<int>{0, 1, 3, 6, 7, 14, 16, 17, 18, 19, 20}
            << QStringList{"CKVBR5::Background_Removal_Image in=src",
                           "CKVRedEye5::doRedEyeRemove 20,20,4 in=src",
                           "CKVRedEye5::clearAlphaMask",
                           "CKVMultiEffect5::ClearAllEffect",
                           "CKVTBMap5::ResetAll",
                           "CKVBR5::ID_Background_AutoLevel in=dst",
                           "CKVBR5::ID_Background_Removal_Image in=dst",
                           "CKVBR5::ID_Background_Brightness_Image in=dst",
                           "CKVTBMap5::SetTBMapParam 11 image",
                           "CKVBIP5::ApplyLightEnhanceImage in=dst",
                           "CKVTBMap5::ApplyTBMap2Image in=dst",
                           "CKVMultiEffect5::setDoEffect 0",
                           "CKVMultiEffect5::setDoEffect 2",
                           "CKVMultiEffect5::setDoEffect 5",
                           "CKVMultiEffect5::DoEffect in=dst",
                           "CKVFaceSmooth5::ApplyFaceSmooth in=dst",
                           "CKVBIP5::ApplySharpeImage in=dst"};
    }
    void order()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, calls);
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        // Each id is set by its own call, so the document sees them in the order of the row.
        for (int id : ids)
            Activate(doc.data(), {id});
        // Circles are not switched on by an id, so the expected calls decide whether this row
        // needs one.
        if (calls.join(QString()).contains(QLatin1String("doRedEyeRemove"))) {
            tagKV_RedEyePara c = Circle(20, 20, 4);
            QCOMPARE(doc->AddIPList(0, &c, sizeof c), 1);
        }
        QSignalSpy changed(doc.data(), SIGNAL(ImageChanged()));
        // With false the pass runs inside the call, so the log and the signal count can be checked
        // right away.
        QCOMPARE(doc->DoIP(false, nullptr), 1);
        QCOMPARE(Log(), calls);
        QCOMPARE(changed.count(), 1);
        // The result lives in an image of its own; the original has to survive so that the next
        // pass can start from it.
        QVERIFY(doc->GetImage() != doc->GetOriginalImage());
    }

    // Adding a, b, a must run b and then a: a repeated circle is applied once, at its latest
    // place. The mask is cleared once, after the last circle.
    void redEyeDuplicatesAndFailure()
    {
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        const tagKV_RedEyePara a = Circle(5, 5, 2), b = Circle(8, 8, 2);
        doc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&a), sizeof a);
        doc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&b), sizeof b);
        doc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&a), sizeof a);
        QSignalSpy changed(doc.data(), SIGNAL(ImageChanged()));
        QCOMPARE(doc->DoIP(false, nullptr), 1);
        QCOMPARE(Log(), (QStringList{"CKVRedEye5::doRedEyeRemove 8,8,2 in=src", "CKVRedEye5::doRedEyeRemove 5,5,2 in=src",
                                     "CKVRedEye5::clearAlphaMask"}));
        QCOMPARE(changed.count(), 1);

        // A failing circle clears the mask and ends the pass unannounced.
        ClearLog();
        qputenv("TESSEL_FAKE_FAIL", "CKVRedEye5::doRedEyeRemove");
        // Sharpening is set so that the log would show a pass that went on. It stays absent, as
        // does the second circle, while DoIP still returns 1 and the signal count stays at 1.
        Activate(doc.data(), {0});
        QCOMPARE(doc->DoIP(false, nullptr), 1);
        QCOMPARE(Log(), (QStringList{"CKVRedEye5::doRedEyeRemove 8,8,2 in=src", "CKVRedEye5::clearAlphaMask"}));
        QCOMPARE(changed.count(), 1);
    }

    // Previews run part of the pipeline on a picture supplied by the caller, with circles scaled
    // to it. At 0.5 the circle 101,40,7 becomes 50,20,3, because 50.5 and 3.5 are cut down and not
    // rounded up.
    void previews()
    {
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir(), 240, 100));
        const tagKV_RedEyePara c = Circle(101, 40, 7);
        QCOMPARE(doc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&c), sizeof c), 1);
        Activate(doc.data(), {14, 19, 20});
        QSignalSpy changed(doc.data(), SIGNAL(ImageChanged()));
        // Half of the 240 by 100 document, to match the scale of 0.5 passed below.
        QImage half(120, 50, QImage::Format_ARGB32);
        half.fill(Qt::gray);
        // This flag stops after red-eye removal, although three other effects are set.
        QCOMPARE(doc->GetIPImage(0x4000, &half, 0.5f), 1);
        QCOMPARE(Log(), (QStringList{"CKVRedEye5::doRedEyeRemove 50,20,3 in=src", "CKVRedEye5::clearAlphaMask"}));
        ClearLog();
        // This one adds light enhancement but leaves out the ID-photo steps, ids 19 and 20.
        QCOMPARE(doc->GetIPImage(0x8000, &half, 0.5f), 1);
        QCOMPARE(Log(), (QStringList{"CKVRedEye5::doRedEyeRemove 50,20,3 in=src", "CKVRedEye5::clearAlphaMask",
                                     "CKVBIP5::ApplyLightEnhanceImage in=dst"}));
        ClearLog();
        // With no flag all the effects set here run, the ID-photo steps before light enhancement.
        QCOMPARE(doc->GetIPImage(0, &half, 0.5f), 1);
        QCOMPARE(Log(), (QStringList{"CKVRedEye5::doRedEyeRemove 50,20,3 in=src", "CKVRedEye5::clearAlphaMask",
                                     "CKVBR5::ID_Background_AutoLevel in=dst",
                                     "CKVBR5::ID_Background_Removal_Image in=dst",
                                     "CKVBIP5::ApplyLightEnhanceImage in=dst"}));
        // A preview must not announce a change, since the document's own image is not what was
        // worked on.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(doc->GetIPImage(0, nullptr, 1.0f), -2);
    }

    // The folder holds only CKVBIP5, while id 18 needs CKVBR5. The pass must then do nothing at
    // all: sharpening is skipped although its own plug-in is present, and the user gets one
    // message, not one per effect.
    void missingPlugin()
    {
        tessel::test::MessageRecorderScope messages;
        QTemporaryDir onlyBip;
        QVERIFY(QFile::copy(FakeDir() + QStringLiteral("/CKVBIP5.so"), onlyBip.filePath(QStringLiteral("CKVBIP5.so"))));
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(onlyBip.path()));
        Activate(doc.data(), {0, 18});
        QSignalSpy changed(doc.data(), SIGNAL(ImageChanged()));
        // The return value does not tell that the pass failed; the missing signal and the message
        // do.
        QCOMPARE(doc->DoIP(false, nullptr), 1);
        QCOMPARE(changed.count(), 0);
        QVERIFY(Log().isEmpty());
        QCOMPARE(messages.count(), 1);

        // A new image is still announced once when its pass fails.
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QCOMPARE(doc->CreateBmapFromQImage(&img, 0, 0), 1);
        QCOMPARE(changed.count(), 1);
        // And once when the pass succeeds.
        doc->ClearIP(18);
        // With id 18 cleared, sharpening is the only effect left and its plug-in is there, so this
        // pass goes through.
        QCOMPARE(doc->CreateBmapFromQImage(&img, 0, 0), 1);
        QCOMPARE(changed.count(), 2);
        // A single line covers the whole test, which shows that neither failed pass reached an
        // image step.
        QCOMPARE(Log(), QStringList{"CKVBIP5::ApplySharpeImage in=src"});
    }

    // The ID-photo removal result is a customer's photo: kept only with
    // diagnostics on.
    void removalDiagnostics()
    {
        const QString file = tessel::DiagnosticsFile(QStringLiteral("c:/BR.png"));
        // A file left by an earlier run would make the first check fail, so it is removed
        // beforehand.
        QFile::remove(file);
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        Activate(doc.data(), {20});
        QCOMPARE(doc->DoIP(false, nullptr), 1);
        QVERIFY(!QFile::exists(file));
        // Set while the document already exists and has run a pass, so the switch has to be looked
        // up again for each pass.
        qputenv("TESSEL_DIAGNOSTICS", "1");
        QCOMPARE(doc->DoIP(false, nullptr), 1);
        QVERIFY(QFile::exists(file));
        // The picture kept has the full size of the document, 128 by 64 from NewDoc.
        QCOMPARE(QImage(file).size(), QSize(128, 64));
        QFile::remove(file);
    }

    // With true the pass runs on a worker thread. Each wait sees only a signal that arrives while
    // it runs, so ImageChanged must come through the event loop after DoIP has returned.
    void threadedPasses()
    {
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        Activate(doc.data(), {0});
        QSignalSpy changed(doc.data(), SIGNAL(ImageChanged()));
        QCOMPARE(doc->DoIP(true, nullptr), 1);
        QVERIFY(changed.wait(5000));
        QVERIFY(doc->GetImage() != doc->GetOriginalImage());
        QCOMPARE(doc->DoIP(true, nullptr), 1);
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.count(), 2);
        // One worker, plug-ins loaded once and kept.
        QCOMPARE(Log(true).count(QStringLiteral("CKVBIP5::create")), 1);
        QCOMPARE(Log(true).count(QStringLiteral("CKVBIP5::release")), 0);
        QCOMPARE(Log().count(QStringLiteral("CKVBIP5::ApplySharpeImage in=src")), 2);
        bool done = false;
        // The comma expression calls IfIPThreadDone on every retry and then tests what it wrote;
        // its return value is dropped. The extra parentheses keep the comma from splitting the
        // macro argument.
        QTRY_VERIFY((doc->IfIPThreadDone(&done), done));
        // Destroying the document is what releases the plug-ins, and it must do so exactly once.
        doc.reset();
        QCOMPARE(Log(true).count(QStringLiteral("CKVBIP5::release")), 1);
    }

    // A new request while a long pass runs stops it and always gets its pass.
    void stopDuringLongPass()
    {
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        Activate(doc.data(), {0});
        QSignalSpy changed(doc.data(), SIGNAL(ImageChanged()));
        // A slow step loops for 20000 sleeps of at least 1 ms, so it takes 20 seconds or more
        // unless it is stopped.
        qputenv("TESSEL_FAKE_SLOW", "CKVBIP5::ApplySharpeImage");
        QCOMPARE(doc->DoIP(true, nullptr), 1);
        // The line is logged when the step is entered, so from here on the pass is known to be
        // under way.
        QTRY_VERIFY(Log().contains(QStringLiteral("CKVBIP5::ApplySharpeImage in=src")));
        // The fake reads the variable for each step, so the second pass will run at full speed.
        qunsetenv("TESSEL_FAKE_SLOW");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(doc->DoIP(true, nullptr), 1);
        // Well below the 20 seconds of an unstopped step, so DoIP cannot have waited for the first
        // pass to finish by itself.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(changed.wait(5000));
        bool done = false;
        QTRY_VERIFY((doc->IfIPThreadDone(&done), done));
        // Delivers signals still queued, so that a second announcement would show up in the count
        // below.
        QCoreApplication::processEvents();
        // Two passes were started, but the stopped one must stay silent.
        QCOMPARE(changed.count(), 1);
        const QStringList log = Log();
        QVERIFY(log.contains(QStringLiteral("CKVBIP5::StopProcess")));
        QVERIFY(log.contains(QStringLiteral("CKVBIP5::ApplySharpeImage stopped")));
        // One entry is the stopped step, the other the pass that replaced it.
        QCOMPARE(log.count(QStringLiteral("CKVBIP5::ApplySharpeImage in=src")), 2);
    }

    // Changing settings or going away while a pass runs waits for it safely.
    void changesDuringLongPass()
    {
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        Activate(doc.data(), {0});
        qputenv("TESSEL_FAKE_SLOW", "CKVBIP5::ApplySharpeImage");
        QCOMPARE(doc->DoIP(true, nullptr), 1);
        QTRY_VERIFY(Log().contains(QStringLiteral("CKVBIP5::ApplySharpeImage in=src")));
        QElapsedTimer timer;
        timer.start();
        // ClearIP has to stop the worker and wait for it before it changes the settings. The log
        // is therefore checked without retries: the stopped line must be there when the call
        // returns.
        QCOMPARE(doc->ClearIP(0), 1);
        QVERIFY(Log().contains(QStringLiteral("CKVBIP5::ApplySharpeImage stopped")));
        bool done = false;
        QCOMPARE(doc->IfIPThreadDone(&done), 1);
        QVERIFY(done);

        // ClearIP removed the effect, so it is set again for the second half. The slow mode is
        // still on.
        Activate(doc.data(), {0});
        // Otherwise the wait below would be satisfied by the line from the first pass.
        ClearLog();
        QCOMPARE(doc->DoIP(true, nullptr), 1);
        QTRY_VERIFY(Log().contains(QStringLiteral("CKVBIP5::ApplySharpeImage in=src")));
        // The destructor must also stop and join the running pass; the log file outlives the
        // document and can still be read.
        doc.reset();
        // The timer covers both halves, so even one pass left to run its full 20 seconds would
        // fail here.
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(Log().contains(QStringLiteral("CKVBIP5::ApplySharpeImage stopped")));
    }

    // The real face-smoothing plug-in softens skin and keeps other colours.
    void faceSmoothing()
    {
        // NewDoc is not used, so no working folder points at the fakes.
        QScopedPointer<CKvBmpDoc5> doc(new CKvBmpDoc5(&g_dll));
        QImage img(64, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // Runs from -4 to 4; at x = 1, y = 1 it is 20 % 9 - 4 = -2. Red therefore varies
                // from 196 to 204 in the skin-coloured left half and from 24 to 56 in the blue
                // right half.
                const int n = ((x * 7 + y * 13) % 9) - 4; // small texture
                img.setPixel(x, y, x < 32 ? qRgb(200 + n, 150 + n, 120 + n) : qRgb(40 + 4 * n, 90, 200));
            }
        doc->CreateFromImage(&img);
        QByteArray block(128, '\0');
        block[0] = 1;
        QCOMPARE(doc->SetIP(17, block.data(), 128), 1);
        QSignalSpy changed(doc.data(), SIGNAL(ImageChanged()));
        QCOMPARE(doc->DoIP(false, nullptr), 1);
        QCOMPARE(changed.count(), 1);
        const QImage out = *doc->GetImage();
        // Measures the range of red in a 24 by 24 area that keeps 4 pixels away from the edges and
        // from the border between the halves, where smoothing could mix the two colours.
        auto spread = [](const QImage& im, int x0) {
            int lo = 255, hi = 0;
            for (int y = 4; y < 28; ++y)
                for (int x = x0 + 4; x < x0 + 28; ++x) {
                    lo = qMin(lo, qRed(im.pixel(x, y)));
                    hi = qMax(hi, qRed(im.pixel(x, y)));
                }
            return hi - lo;
        };
        // The input has a spread of 8 here, so the output must come out below that.
        QVERIFY(spread(out, 0) < spread(img, 0));
        // The stronger texture of the right half, a spread of 32, must be left as it was.
        QCOMPARE(spread(out, 32), spread(img, 32));
        QCOMPARE(out.pixel(40, 10), img.pixel(40, 10));
    }

    // ---- The record -------------------------------------------------------

    void recordPathOnly()
    {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::green);
        const QString path = m_dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(img.save(path));
        CKvBmpDoc5 doc(&g_dll);
        QCOMPARE(doc.ReadBmapFromImgFile(path, 0, 0), 1);
        QFile f(m_dir.filePath(QStringLiteral("path.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // The picture can be read again from its path, so only the path is stored and not the
        // pixels.
        QCOMPARE(doc.Save(&f, false), 1);
        // A 10-byte header and three 8-byte entries make 34 bytes; the UTF-8 path follows
        // directly.
        QCOMPARE(f.size(), qint64(34 + path.toUtf8().size()));
        f.seek(0);
        const QByteArray b = f.readAll();
        // II marks little-endian, so the record kind 4 is stored as 04 00. The length is given
        // because the text ends in a zero byte.
        QCOMPARE(b.left(6), QByteArray("IIKV\x04\x00", 6));
        // This count of 2 and the 1 at byte 8 add up to the three entries after the header.
        QCOMPARE(uint8_t(b[6]), 2);
        QCOMPARE(uint8_t(b[8]), 1);
        QCOMPARE(b.mid(34), path.toUtf8());

        CKvBmpDoc5 back(&g_dll);
        f.seek(0);
        QCOMPARE(back.Load(&f, 0, 0), 1);
        QCOMPARE(back.GetImageWidth(), 20);
        QString stored;
        back.GetImagePath(&stored);
        QCOMPARE(stored, path);
        // A null file gives -2, which differs from the -1 of a failed read or write.
        QCOMPARE(back.Save(nullptr, false), -2);
        QCOMPARE(back.Load(nullptr, 0, 0), -2);

        // Its big-endian twin reads back the same.
        QByteArray be = b;
        CKVTool5 tool;
        // Works on be alone: data() detaches the copy, so b keeps the little-endian bytes.
        auto swap = [&](int at, int n) { tool.ByteSwap(reinterpret_cast<unsigned char*>(be.data() + at), n); };
        be[0] = 'M';
        be[1] = 'M';
        for (int at : {4, 6, 8})
            swap(at, 2);
        // Each entry is swapped field by field as 2, 2 and 4 bytes; the second one has its fields
        // at 18, 20 and 22. The path is plain bytes and keeps its order.
        for (int i = 0; i < 3; ++i) {
            swap(10 + 8 * i, 2);
            swap(12 + 8 * i, 2);
            swap(14 + 8 * i, 4);
        }
        QFile g(m_dir.filePath(QStringLiteral("path_be.kvs")));
        QVERIFY(g.open(QIODevice::ReadWrite | QIODevice::Truncate));
        g.write(be);
        g.seek(0);
        CKvBmpDoc5 twin(&g_dll);
        QCOMPARE(twin.Load(&g, 0, 0), 1);
        QCOMPARE(twin.GetImageWidth(), 20);
        twin.GetImagePath(&stored);
        QCOMPARE(stored, path);
    }

    void recordEmbedding()
    {
        QImage img(20, 10, QImage::Format_ARGB32);
        img.fill(QColor(10, 20, 30, 200));
        const QString path = m_dir.filePath(QStringLiteral("embed.png"));
        QVERIFY(img.save(path));
        // Saving the source: image tags, no path tags, and the path is gone.
        CKvBmpDoc5 doc(&g_dll);
        QCOMPARE(doc.ReadBmapFromImgFile(path, 0, 0), 1);
        QFile f(m_dir.filePath(QStringLiteral("embed.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc.Save(&f, true), 1);
        f.seek(0);
        QCOMPARE(uint8_t(f.read(10)[6]), 2);
        // Filled beforehand so that an empty result proves that GetImagePath wrote to it.
        QString stored = QStringLiteral("x");
        doc.GetImagePath(&stored);
        QVERIFY(stored.isEmpty());
        CKvBmpDoc5 back(&g_dll);
        f.seek(0);
        QCOMPARE(back.Load(&f, 0, 0), 1);
        // QImage treats pictures of different formats as unequal, so the source is converted
        // before the comparison.
        QVERIFY(*back.GetOriginalImage() == img.convertToFormat(back.GetOriginalImage()->format()));

        // An absolute path whose file is gone: both path and image, and on
        // loading the embedded image wins and the path is cleared.
        CKvBmpDoc5 gone(&g_dll);
        gone.CreateFromImage(&img);
        gone.SetImagePath(m_dir.filePath(QStringLiteral("gone/away.png")));
        QFile g(m_dir.filePath(QStringLiteral("gone.kvs")));
        QVERIFY(g.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // Embedding was not asked for, but the path leads nowhere and the pixels would be lost
        // without it.
        QCOMPARE(gone.Save(&g, false), 1);
        g.seek(0);
        // Two path tags and two image tags, against 2 in the records that hold only one of them.
        QCOMPARE(uint8_t(g.read(10)[6]), 4);
        CKvBmpDoc5 back2(&g_dll);
        g.seek(0);
        QCOMPARE(back2.Load(&g, 0, 0), 1);
        QCOMPARE(back2.GetImageWidth(), 20);
        back2.GetImagePath(&stored);
        QVERIFY(stored.isEmpty());
    }

    void recordRoundTrip()
    {
        tessel::test::MessageRecorderScope messages;
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        // The ids are given out of order, while the stored list and the calls below must come out
        // ascending.
        Activate(doc.data(), {0, 8, 13, 19, 2, 15, 17}, 30);
        const tagKV_RedEyePara a = Circle(10, 10, 3), b = Circle(40, 20, 5);
        doc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&a), sizeof a);
        doc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&b), sizeof b);
        ClearLog();
        QFile f(m_dir.filePath(QStringLiteral("effects.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(QByteArray(50, 'x')); // nested: positions are absolute
        QCOMPARE(doc->Save(&f, false), 1);
        // Save must leave the position at the end, so that an enclosing record can go on writing
        // there.
        QCOMPARE(f.pos(), f.size());
        // Ascending by id: 0, 2, 8, 13, 15 and 19, then one call per circle. Id 17 is saved too,
        // but its fake does not log Save.
        QCOMPARE(Log(), (QStringList{"CKVBIP5::Save 1", "CKVMultiEffect5::Save 1", "CKVTBMap5::Save 2",
                                     "CKVBIP5::Save 2", "CKVTBMap5::Save 5", "CKVBR5::Save 2", "CKVRedEye5::Save",
                                     "CKVRedEye5::Save"}));
        // The effect ids as stored.
        f.seek(50);
        CKvFileRecordReader r(&f, KV_FILE_ID_BMP_DOC, KvFileMessages::ForPrefix(QStringLiteral("t")));
        QCOMPARE(r.ReadRecord(), 1);
        // Tag 5 holds the number of effects, and tag 6 the position of their ids, one byte each.
        QCOMPARE(r.Tag1Value(5), 7);
        QByteArray ids;
        QVERIFY(r.ReadBytes(r.Tag1Value(6), 7, &ids));
        // These are 0, 2, 8, 13, 15, 17 and 19 in hexadecimal. The length is needed because the
        // first byte is zero.
        QCOMPARE(ids, QByteArray("\x00\x02\x08\x0d\x0f\x11\x13", 7));

        ClearLog();
        QScopedPointer<CKvBmpDoc5> back(new CKvBmpDoc5(&g_dll));
        back->SetWorkingFolder(FakeDir());
        f.seek(50);
        QCOMPARE(back->Load(&f, 0, 0), 1);
        const QStringList log = Log();
        // The fake logs the version it finds before reading, so the document has to preset 1000 in
        // the block. For a circle it presets 1.
        QVERIFY(log.contains(QStringLiteral("CKVMultiEffect5::Load 1 version 1000")));
        QVERIFY(log.contains(QStringLiteral("CKVRedEye5::Load version 1")));
        QVERIFY(log.contains(QStringLiteral("CKVBR5::Load 2")));
        for (int id = 0; id < KV_IP_TYPE_COUNT; ++id) {
            bool has = false;
            back->HasIP(uint8_t(id), &has);
            const bool expected = std::set<int>{0, 2, 8, 13, 15, 17, 19}.count(id) == 1;
            QCOMPARE(has, expected);
            if (!has)
                continue;
            QByteArray got(int(kBlockBytes[id]), '\0');
            QCOMPARE(back->GetIP(uint8_t(id), got.data(), kBlockBytes[id]), 1);
            // Rebuilds what Activate stored, so id 17 must come back as a 1 followed by bytes of
            // 47.
            QByteArray want(int(kBlockBytes[id]), char(30 + id));
            want[0] = 1;
            QCOMPARE(got, want);
        }
        unsigned char count = 0;
        back->GetIPListCount(0, &count);
        QCOMPARE(count, 2);
        QByteArray circles(2 * 68, '\0');
        // The size is that of one circle, but all circles are written one after another, so the
        // buffer must have room for the full count.
        QCOMPARE(back->GetIPListParam(0, circles.data(), 68), 1);
        QCOMPARE(std::memcmp(circles.constData(), &a, 68), 0);
        QCOMPARE(std::memcmp(circles.constData() + 68, &b, 68), 0);
        // Loading ran the pipeline once, synchronously.
        QVERIFY(back->GetImage() != back->GetOriginalImage());
        QVERIFY(messages.texts().isEmpty());
    }

    // Without its plug-in an effect record is kept and written back as it was.
    void recordMissingPlugin()
    {
        tessel::test::MessageRecorderScope messages;
        QScopedPointer<CKvBmpDoc5> doc(NewDoc(FakeDir()));
        Activate(doc.data(), {0, 16}, 50);
        QFile f(m_dir.filePath(QStringLiteral("first.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc->Save(&f, false), 1);

        // An empty folder, so the second document can load none of the plug-ins.
        QTemporaryDir empty;
        QScopedPointer<CKvBmpDoc5> without(new CKvBmpDoc5(&g_dll));
        without->SetWorkingFolder(empty.path());
        f.seek(0);
        QCOMPARE(without->Load(&f, 0, 0), 1);
        bool has = true;
        without->HasIP(0, &has);
        // An effect that could not be loaded is not reported as set, even though its record is
        // held for saving.
        QVERIFY(!has);
        QVERIFY(messages.count() > 0); // the loader's reports

        QFile g(m_dir.filePath(QStringLiteral("second.kvs")));
        QVERIFY(g.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // Moves the record from offset 0 to 333. Positions in the file are absolute, so the kept
        // effect records must be adjusted when they are written back, not just copied.
        g.write(QByteArray(333, 'y'));
        QCOMPARE(without->Save(&g, false), 1);

        QScopedPointer<CKvBmpDoc5> back(new CKvBmpDoc5(&g_dll));
        back->SetWorkingFolder(FakeDir());
        g.seek(333);
        QCOMPARE(back->Load(&g, 0, 0), 1);
        // Both effects have 128-byte blocks, filled with 50 and 66 after the first byte.
        for (int id : {0, 16}) {
            back->HasIP(uint8_t(id), &has);
            QVERIFY(has);
            QByteArray got(128, '\0');
            QCOMPARE(back->GetIP(uint8_t(id), got.data(), 128), 1);
            QByteArray want(128, char(50 + id));
            want[0] = 1;
            QCOMPARE(got, want);
        }
    }

    // Parameters saved at one scale follow the picture to another scale, on
    // the full-size and on the scaled-reader paths.
    void recordRescale_data()
    {
        // QFETCH needs exactly the type named here, hence the UL suffixes.
        QTest::addColumn<unsigned long>("flag");
        QTest::newRow("bit 0 set, scaled after loading") << 1UL;
        QTest::newRow("bit 0 clear, scaled reader") << 0UL;
    }
    // The picture is 400 wide. It is edited at 200, scale 0.5, and loaded at 100, scale 0.25, so
    // the coordinates must be multiplied by 0.25 / 0.5 = 0.5.
    void recordRescale()
    {
        QFETCH(unsigned long, flag);
        QImage img(400, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QString path = m_dir.filePath(QStringLiteral("scaled.jpg"));
        QVERIFY(img.save(path));
        QScopedPointer<CKvBmpDoc5> doc(new CKvBmpDoc5(&g_dll));
        // The effect blocks and circles are written and read by the fakes, so both documents need
        // this folder.
        doc->SetWorkingFolder(FakeDir());
        QCOMPARE(doc->ReadBmapFromImgFile(path, 200, 1), 1); // scale 0.5
        tagKV_IDBBI_PARAM bbi;
        std::memset(&bbi, 0, sizeof bbi);
        bbi.Version = 1;
        bbi.Rect_Left = 100;
        // Odd values show how halves are treated: 41 becomes 20.5 and must be read back as 20.
        bbi.Rect_Top = 41;
        bbi.Rect_Width = 60;
        bbi.Rect_Height = 80;
        bbi.FaceCoord_Face_fLeft = 10.0f;
        bbi.FaceCoord_Face_fHeight = 7.0f;
        tagKV_IDBR_PARAM br;
        std::memset(&br, 0, sizeof br);
        br.Version = 1;
        br.left_eye_x = 100;
        br.left_eye_y = 51;
        br.right_eye_x = 140;
        br.right_eye_y = 50;
        QCOMPARE(doc->SetIP(19, &bbi, sizeof bbi), 1);
        QCOMPARE(doc->SetIP(20, &br, sizeof br), 1);
        const tagKV_RedEyePara c = Circle(100, 61, 10);
        QCOMPARE(doc->AddIPList(0, const_cast<tagKV_RedEyePara*>(&c), sizeof c), 1);
        QFile f(m_dir.filePath(QStringLiteral("scale.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc->Save(&f, false), 1);

        QScopedPointer<CKvBmpDoc5> back(new CKvBmpDoc5(&g_dll));
        back->SetWorkingFolder(FakeDir());
        f.seek(0);
        QCOMPARE(back->Load(&f, flag, 100), 1);
        QCOMPARE(back->GetImageWidth(), 100);
        float scale = 0;
        back->GetOriginalDownScale(&scale);
        // The scale is relative to the 400-pixel original, not to the size at which the record was
        // saved.
        QCOMPARE(scale, 0.25f);
        tagKV_IDBBI_PARAM gotBbi;
        QCOMPARE(back->GetIP(19, &gotBbi, sizeof gotBbi), 1);
        QCOMPARE(gotBbi.Rect_Left, 50);
        QCOMPARE(gotBbi.Rect_Top, 20);
        QCOMPARE(gotBbi.Rect_Width, 30);
        QCOMPARE(gotBbi.Rect_Height, 40);
        QCOMPARE(gotBbi.FaceCoord_Face_fLeft, 5.0f);
        // Float fields keep their fraction, so 7 becomes 3.5.
        QCOMPARE(gotBbi.FaceCoord_Face_fHeight, 3.5f);
        tagKV_IDBR_PARAM gotBr;
        QCOMPARE(back->GetIP(20, &gotBr, sizeof gotBr), 1);
        QCOMPARE(gotBr.left_eye_x, 50);
        QCOMPARE(gotBr.left_eye_y, 25);
        QCOMPARE(gotBr.right_eye_x, 70);
        QCOMPARE(gotBr.right_eye_y, 25);
        tagKV_RedEyePara gotC;
        QCOMPARE(back->GetIPListParam(0, &gotC, sizeof gotC), 1);
        QCOMPARE(gotC.lRedEyeCenterX, 50u);
        // 61 becomes 30.5 and is cut to 30, as in the integer fields above.
        QCOMPARE(gotC.lRedEyeCenterY, 30u);
        QCOMPARE(gotC.lRedEyeRadius, 5u);
    }

    // Damages a good record in five ways and expects each to end in -1 with exactly one message
    // naming the part that failed.
    void recordFailures()
    {
        tessel::test::MessageRecorderScope messages;
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(Qt::red);
        CKvBmpDoc5 doc(&g_dll);
        doc.CreateFromImage(&img);
        QFile f(m_dir.filePath(QStringLiteral("fail.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc.Save(&f, false), 1);
        f.seek(0);
        const QByteArray good = f.readAll();
        QByteArray kind = good;
        // Byte 4 holds the record kind, which is 4 in a good file.
        kind[4] = 5;
        QByteArray image = good;
        // Spoils a byte that is still inside the image after the last 10 bytes are cut off, so the
        // data is both altered and too short.
        image[image.size() - 20] = char(image[image.size() - 20] ^ 0x5A);
        image.truncate(image.size() - 10);
        struct Case { QByteArray data; QString text; };
        // The cuts follow the layout: 9 bytes is one short of the header, 20 ends inside the
        // second 8-byte entry, and 30 ends halfway through the third.
        const QList<Case> cases = {
            {good.left(9), QStringLiteral("CKvBmpDoc5: Can't Read KV_FILE_HEADER!")},
            {kind, QStringLiteral("CKvBmpDoc5: File format error!")},
            {good.left(20), QStringLiteral("CKvBmpDoc5: Can't Read KV_FILE_TAG1!")},
            {good.left(10 + 16 + 4), QStringLiteral("CKvBmpDoc5: Can't Read KV_FILE_TAG1!")},
            {image, QStringLiteral("CKvBmpDoc5: Can't Read Image!")},
        };
        for (const Case& c : cases) {
            messages.clear();
            QFile bad(m_dir.filePath(QStringLiteral("bad.kvs")));
            QVERIFY(bad.open(QIODevice::ReadWrite | QIODevice::Truncate));
            bad.write(c.data);
            bad.seek(0);
            CKvBmpDoc5 back(&g_dll);
            QCOMPARE(back.Load(&bad, 0, 0), -1);
            // The whole list is compared, so a second message for the same fault would fail as
            // well.
            QCOMPARE(messages.texts(), QStringList{c.text});
        }
        messages.clear();
        QFile readOnly(f.fileName());
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QCOMPARE(doc.Save(&readOnly, false), -1);
        // value(0) gives an empty string when there is no message, so the check fails cleanly.
        // Only the first text is compared.
        QCOMPARE(messages.texts().value(0), QStringLiteral("CKvMonItem: Write KV_FILE_HEADER error!"));
    }

    // The real plug-in's record round-trips through the document.
    void faceSmoothRecord()
    {
        QScopedPointer<CKvBmpDoc5> doc(new CKvBmpDoc5(&g_dll));
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(QColor(200, 150, 120));
        doc->CreateFromImage(&img);
        tagKV_FaceSmooth_PARAM p;
        // Zeroed first, because the whole struct is compared with memcmp at the end.
        std::memset(&p, 0, sizeof p);
        p.Version = 1;
        p.Mode = 1;
        p.X = 2;
        p.Y = 3;
        p.W = 10;
        p.H = 9;
        p.MaskSize = 4;
        // A negative value in a reserved field shows that the entire block is carried, not just
        // the fields with a known use.
        p.lReserved[15] = -7;
        QCOMPARE(doc->SetIP(17, &p, sizeof p), 1);
        QFile f(m_dir.filePath(QStringLiteral("smooth.kvs")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc->Save(&f, false), 1);
        QScopedPointer<CKvBmpDoc5> back(new CKvBmpDoc5(&g_dll));
        f.seek(0);
        QCOMPARE(back->Load(&f, 0, 0), 1);
        tagKV_FaceSmooth_PARAM got;
        QCOMPARE(back->GetIP(17, &got, sizeof got), 1);
        QCOMPARE(std::memcmp(&got, &p, sizeof p), 0);
    }
};

// Supplies main(), which creates the application and runs the private slots. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPipeline)
#include "tst_pipeline.moc"
