// The bitmap document: reading with size limits, images from memory, effect
// slots, the red-eye list, folders and stored path resolution. An embedded
// picture whose header claims more than the memory bound is left out of
// the record's load at once, with the document's box.

#include "CKvBmpDoc5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"
#include "TestSupport.h"

#include <QColor>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QColorSpace>
#include <QtTest>

#include <cstring>
#include <limits>

namespace {

// A red-eye circle as the document reads it: version, centre x, y, radius.
QByteArray Circle(uint32_t cx, uint32_t cy, uint32_t r)
{
    QByteArray b(68, '\0');
    const uint32_t v[4] = {1, cx, cy, r};
    std::memcpy(b.data(), v, sizeof v);
    return b;
}

int g_dll = 0;

// The most the process has held resident, in bytes, since the last reset.
qint64 PeakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace

class TestBmpDoc : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString WriteImage(const QString& name, int w, int h, const char* format = "JPG")
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(200, 120, 40));
        const QString path = m_dir.filePath(name);
        if (!img.save(path, format))
            return QString();
        return path;
    }

    QByteArray SavedRecord(CKvBmpDoc5* pDoc, bool boImageSource)
    {
        QFile f(m_dir.filePath(QStringLiteral("record.kvs")));
        if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate) || pDoc->Save(&f, boImageSource) != 1)
            return QByteArray();
        f.seek(0);
        return f.readAll();
    }
    int LoadRecord(CKvBmpDoc5* pDoc, const QByteArray& bytes, unsigned long lMaxWH)
    {
        QFile f(m_dir.filePath(QStringLiteral("crafted.kvs")));
        if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate))
            return -100;
        f.write(bytes);
        f.seek(0);
        return pDoc->Load(&f, 0, lMaxWH);
    }
    // Sets the value of a TAG2 entry of the record at the start of bytes.
    static void PatchTag2(QByteArray* pBytes, uint16_t sID, float fValue)
    {
        uint16_t n1 = 0, n2 = 0;
        std::memcpy(&n1, pBytes->constData() + 6, 2);
        std::memcpy(&n2, pBytes->constData() + 8, 2);
        for (int i = 0; i < n2; ++i) {
            const int at = 10 + 8 * (n1 + i);
            uint16_t id = 0;
            std::memcpy(&id, pBytes->constData() + at, 2);
            if (id == sID)
                std::memcpy(pBytes->data() + at + 4, &fValue, 4);
        }
    }

private slots:
    void readScaled_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("ew");
        QTest::addColumn<int>("eh");
        QTest::addColumn<float>("scale");
        QTest::newRow("landscape") << 4000 << 3000 << 1000 << 1000 << 750 << 0.25f;
        QTest::newRow("portrait") << 3000 << 4000 << 1000 << 750 << 1000 << 0.25f;
        QTest::newRow("fits") << 800 << 600 << 1000 << 800 << 600 << 1.0f;
        QTest::newRow("no limit") << 800 << 600 << 0 << 800 << 600 << 1.0f;
    }
    void readScaled()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, limit);
        QFETCH(int, ew);
        QFETCH(int, eh);
        QFETCH(float, scale);
        const QString path = WriteImage(QStringLiteral("r_%1x%2.jpg").arg(w).arg(h), w, h);
        QVERIFY(!path.isEmpty());
        for (int fast = 0; fast < 2; ++fast) {
            CKvBmpDoc5 doc(&g_dll);
            QSignalSpy changed(&doc, SIGNAL(ImageChanged()));
            const int r = fast ? doc.FastReadBmapFromImgFile(path, limit, 1)
                               : doc.ReadBmapFromImgFile(path, static_cast<unsigned long>(limit), 1);
            QCOMPARE(r, 1);
            QCOMPARE(doc.GetImageWidth(), ew);
            QCOMPARE(doc.GetImageHeight(), eh);
            float f = 0;
            QCOMPARE(doc.GetOriginalDownScale(&f), 1);
            QCOMPARE(f, scale);
            QString stored;
            doc.GetImagePath(&stored);
            QCOMPARE(stored, path);
            // Nothing active: the image is announced once and no glue image is made.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(doc.GetImage(), doc.GetOriginalImage());
        }
    }

    // A 16-bit PNG with alpha read at a limit, by either read, is the
    // picture over white as its 8-bit form shows it (the image reader's
    // reduced read of one weighed its colours by their alpha twice).
    void deepTranslucentPictureReadsAsItShows()
    {
        QImage bands(1500, 1000, QImage::Format_ARGB32);
        for (int y = 0; y < bands.height(); ++y)
            for (int x = 0; x < bands.width(); ++x)
                bands.setPixel(x, y, qRgba(((x / 187 + y / 167) & 1) ? 220 : 30, x * 255 / 1500, y * 255 / 1000,
                                           255 - x * 200 / 1500));
        const QString path = m_dir.filePath(QStringLiteral("deep.png"));
        QVERIFY(bands.convertToFormat(QImage::Format_RGBA64).save(path, "PNG"));
        const auto onPaper = [](const QImage& image) {
            QImage paper(image.size(), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter(&paper).drawImage(0, 0, image);
            return paper;
        };
        const QImage expected =
            onPaper(bands.convertToFormat(QImage::Format_ARGB32_Premultiplied).scaled(750, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        for (int fast = 0; fast < 2; ++fast) {
            CKvBmpDoc5 doc(&g_dll);
            QCOMPARE(fast ? doc.FastReadBmapFromImgFile(path, 750, 1) : doc.ReadBmapFromImgFile(path, 750, 1), 1);
            QVERIFY(doc.GetImage());
            const QImage shown = onPaper(*doc.GetImage());
            QCOMPARE(shown.size(), expected.size());
            const double dMean = tessel::test::MeanDifference(shown, expected);
            QVERIFY2(dMean < 2.0, qPrintable(QStringLiteral("%1 read: mean difference %2").arg(fast ? "fast" : "plain").arg(dMean)));
        }
    }

    // A read that fails keeps the image and the scale the document had.
    void failedReadKeepsImage()
    {
        const QString good = WriteImage(QStringLiteral("keep.jpg"), 400, 200);
        QFile bad(m_dir.filePath(QStringLiteral("bad.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not an image at all");
        bad.close();
        CKvBmpDoc5 doc(&g_dll);
        QCOMPARE(doc.ReadBmapFromImgFile(good, 100, 0), 1);
        QImage* pBefore = doc.GetOriginalImage();
        QCOMPARE(doc.ReadBmapFromImgFile(bad.fileName(), 0, 0), -2);
        QCOMPARE(doc.ReadBmapFromImgFile(bad.fileName(), 100, 0), -2);
        QCOMPARE(doc.FastReadBmapFromImgFile(bad.fileName(), 100, 0), -2);
        QCOMPARE(doc.ReadBmapFromImgFile(m_dir.filePath(QStringLiteral("missing.jpg")), 100, 0), -2);
        QCOMPARE(doc.GetOriginalImage(), pBefore);
        QCOMPARE(doc.GetImageWidth(), 100);
        float f = 0;
        doc.GetOriginalDownScale(&f);
        QCOMPARE(f, 0.25f);
        QString stored;
        doc.GetImagePath(&stored);
        QCOMPARE(stored, good);
    }

    void fromMemory()
    {
        CKvBmpDoc5 doc(&g_dll);
        QCOMPARE(doc.CreateBmapFromQImage(nullptr, 0, 0), -2);
        QImage big(2000, 1000, QImage::Format_RGB32);
        big.fill(Qt::red);
        QCOMPARE(doc.CreateBmapFromQImage(&big, 500, 1), 1);
        QCOMPARE(doc.GetImageWidth(), 500);
        QCOMPARE(doc.GetImageHeight(), 250);
        float f = 0;
        doc.GetOriginalDownScale(&f);
        QCOMPARE(f, 0.25f);
        QString stored = QStringLiteral("x");
        doc.GetImagePath(&stored);
        QVERIFY(stored.isEmpty());
        // Without a limit the scale is 1.0 again, not the stale 0.25.
        QCOMPARE(doc.CreateBmapFromQImage(&big, 0, 1), 1);
        doc.GetOriginalDownScale(&f);
        QCOMPARE(f, 1.0f);
        QCOMPARE(doc.GetImageWidth(), 2000);

        // CreateFromImage copies without scaling and keeps scale and path.
        doc.SetImagePath(QStringLiteral("kept.jpg"));
        QCOMPARE(doc.CreateBmapFromQImage(&big, 1000, 1), 1);
        doc.SetImagePath(QStringLiteral("kept.jpg"));
        QSignalSpy changed(&doc, SIGNAL(ImageChanged()));
        QImage small(30, 20, QImage::Format_ARGB32);
        small.fill(Qt::blue);
        QCOMPARE(doc.CreateFromImage(&small), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(doc.GetImageWidth(), 30);
        doc.GetOriginalDownScale(&f);
        QCOMPARE(f, 0.5f);
        doc.GetImagePath(&stored);
        QCOMPARE(stored, QStringLiteral("kept.jpg"));
        QVERIFY(*doc.GetImage() == small);
    }

    void effectSlots()
    {
        CKvBmpDoc5 doc(&g_dll);
        unsigned char block[128];
        std::memset(block, 7, sizeof block);
        QCOMPARE(doc.SetIP(21, block, 128), -2);
        QCOMPARE(doc.SetIP(0, nullptr, 128), -2);
        QCOMPARE(doc.SetIP(0, block, 0), -2);
        bool has = true;
        QCOMPARE(doc.HasIP(3, &has), 1);
        QVERIFY(!has);
        QCOMPARE(doc.HasIP(21, &has), -2);
        QCOMPARE(doc.HasIP(3, nullptr), -2);
        QCOMPARE(doc.ClearIP(3), 1); // inactive
        QCOMPARE(doc.ClearIP(21), -2);
        QCOMPARE(doc.GetIP(3, block, 128), -2); // inactive

        QCOMPARE(doc.SetIP(3, block, 64), 1);
        QCOMPARE(doc.HasIP(3, &has), 1);
        QVERIFY(has);
        unsigned char out[128];
        std::memset(out, 0, sizeof out);
        QCOMPARE(doc.GetIP(3, out, 64), 1);
        QCOMPARE(std::memcmp(out, block, 64), 0);
        // A smaller buffer gets only that many bytes and -2.
        std::memset(out, 0, sizeof out);
        QCOMPARE(doc.GetIP(3, out, 10), -2);
        QCOMPARE(out[9], 7);
        QCOMPARE(out[10], 0);
        // A new size replaces the block.
        unsigned char bigger[100];
        std::memset(bigger, 9, sizeof bigger);
        QCOMPARE(doc.SetIP(3, bigger, 100), 1);
        QCOMPARE(doc.GetIP(3, out, 64), -2);
        QCOMPARE(doc.GetIP(3, out, 100), 1);
        QCOMPARE(out[99], 9);
        QCOMPARE(doc.ClearIP(3), 1);
        QCOMPARE(doc.HasIP(3, &has), 1);
        QVERIFY(!has);
    }

    void redEyeList()
    {
        CKvBmpDoc5 doc(&g_dll);
        QByteArray c = Circle(60, 20, 5);
        QCOMPARE(doc.AddIPList(0, c.data(), 68), -2); // no base image
        QImage img(40, 30, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QCOMPARE(doc.CreateFromImage(&img), 1);

        c = Circle(5, 50, 10); // radius beyond centre x
        QCOMPARE(doc.AddIPList(0, c.data(), 68), -2);
        c = Circle(50, 20, 10); // 40 is not greater than the width 40
        QCOMPARE(doc.AddIPList(0, c.data(), 68), 1);
        c = Circle(51, 20, 10);
        QCOMPARE(doc.AddIPList(0, c.data(), 68), -2);
        c = Circle(20, 45, 10); // 35 > 30
        QCOMPARE(doc.AddIPList(0, c.data(), 68), -2);
        QCOMPARE(doc.AddIPList(1, c.data(), 68), -2);
        QCOMPARE(doc.AddIPList(0, nullptr, 68), -2);
        QCOMPARE(doc.AddIPList(0, c.data(), 0), -2);
        c = Circle(10, 10, 3);
        QCOMPARE(doc.AddIPList(0, c.data(), 68), 1);

        unsigned char count = 0;
        QCOMPARE(doc.GetIPListCount(0, &count), 1);
        QCOMPARE(count, 2);
        QCOMPARE(doc.GetIPListCount(1, &count), -2);
        QByteArray all(2 * 68, '\0');
        QCOMPARE(doc.GetIPListParam(0, all.data(), 68), 1);
        QCOMPARE(all.mid(0, 68), Circle(50, 20, 10));
        QCOMPARE(all.mid(68, 68), Circle(10, 10, 3));
        QCOMPARE(doc.GetIPListParam(0, all.data(), 60), -2); // sizes differ

        // The most recent circle goes first.
        QCOMPARE(doc.DeleteIPList(0), 1);
        QCOMPARE(doc.GetIPListParam(0, all.data(), 68), 1);
        QCOMPARE(all.mid(0, 68), Circle(50, 20, 10));
        QCOMPARE(doc.DeleteIPList(0), 1);
        QCOMPARE(doc.DeleteIPList(0), 0);
        QCOMPARE(doc.DeleteIPList(1), -2);
        doc.GetIPListCount(0, &count);
        QCOMPARE(count, 0);

        // The count is one byte: 255 entries at most.
        c = Circle(10, 10, 3);
        for (int i = 0; i < 255; ++i)
            QCOMPARE(doc.AddIPList(0, c.data(), 68), 1);
        QCOMPARE(doc.AddIPList(0, c.data(), 68), -2);
        doc.GetIPListCount(0, &count);
        QCOMPARE(count, 255);
    }

    void accessors()
    {
        CKvBmpDoc5 doc(&g_dll);
        bool done = false;
        QCOMPARE(doc.IfIPThreadDone(&done), 1);
        QVERIFY(done);
        QCOMPARE(doc.IfIPThreadDone(nullptr), -2);
        QCOMPARE(doc.GetImageWidth(), 0);
        QCOMPARE(doc.GetImageHeight(), 0);
        QVERIFY(!doc.GetImage());
        QCOMPARE(doc.DoIP(false, nullptr), -2);
        QImage probe(4, 4, QImage::Format_ARGB32);
        QCOMPARE(doc.GetIPImage(0, &probe, 1.0f), -2);
        QCOMPARE(doc.DoRedEye(nullptr), -2);
        QCOMPARE(doc.GetRedEyeParam(nullptr), -2);
        QCOMPARE(doc.GetOriginalDownScale(nullptr), -2);
        QCOMPARE(doc.GetImagePath(nullptr), -2);
        QCOMPARE(doc.SetWorkingFolder(m_dir.path()), 1);
        QCOMPARE(doc.SetWorkingFolder(m_dir.filePath(QStringLiteral("nope"))), -2);
        QCOMPARE(doc.SetRelativeLoadFolder(QStringLiteral("D:/orders")), 1);
    }

    void fullFilePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "D:/orders" << "a.jpg" << "D:/orders/a.jpg";
        QTest::newRow("dot") << "D:/orders" << "./a.jpg" << "D:/orders/a.jpg";
        QTest::newRow("slash") << "D:/orders" << "/a.jpg" << "D:/orders/a.jpg";
        QTest::newRow("drive") << "D:/orders" << "C:/x/a.jpg" << "C:/x/a.jpg";
        QTest::newRow("unc") << "D:/orders" << "//server/a.jpg" << "//server/a.jpg";
        QTest::newRow("no folder") << "" << "a.jpg" << "a.jpg";
        QTest::newRow("no folder slash") << "" << "/a.jpg" << "/a.jpg";
        QTest::newRow("backslash") << "D:/orders" << "\\sub\\a.jpg" << "D:/orders/sub/a.jpg";
        QTest::newRow("out of the folder") << "D:/orders" << "../secret/a.jpg" << "";
    }
    void fullFilePath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        CKvBmpDoc5 doc(&g_dll);
        doc.SetRelativeLoadFolder(folder);
        QCOMPARE(doc.GetFullFilePath(path), expected);
    }

    // The library itself: created through the framework, used through its
    // virtual operations, released through the framework.
    // The scale an image was saved at, as a crafted record may store it:
    // the record does not load and the document keeps its image.
    void savedScaleOutOfBounds_data()
    {
        QTest::addColumn<float>("fScale");
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity();
        QTest::newRow("zero") << 0.0f;
        QTest::newRow("negative") << -0.5f;
        QTest::newRow("huge") << 1.0e9f;
        QTest::newRow("scaled image beyond a side") << 5000.0f; // 40 x 5000 px wide
    }
    void savedScaleOutOfBounds()
    {
        QFETCH(float, fScale);
        tessel::test::MessageRecorderScope messages;
        const QString path = WriteImage(QStringLiteral("scale.png"), 40, 30, "PNG");
        CKvBmpDoc5 doc(&g_dll);
        doc.SetWorkingFolder(tessel::test::BuiltProgramFolder());
        QCOMPARE(doc.ReadBmapFromImgFile(path, 0, 0), 1);
        QByteArray bytes = SavedRecord(&doc, false);
        PatchTag2(&bytes, 4, fScale);

        CKvBmpDoc5 target(&g_dll);
        QImage keep(7, 5, QImage::Format_RGB32);
        keep.fill(Qt::blue);
        QCOMPARE(target.CreateFromImage(&keep), 1);
        QCOMPARE(LoadRecord(&target, bytes, 0), -1);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("CKvBmpDoc5: File format error!")});
        QCOMPARE(target.GetImageWidth(), 7);
        QString stored;
        target.GetImagePath(&stored);
        QVERIFY(stored.isEmpty());
    }

    // Eye points of the ID-photo removal follow an image read at another
    // scale than it was saved at; points that no longer fit their type are
    // not applied.
    void scaledEyePoints_data()
    {
        QTest::addColumn<int32_t>("lEyeX");
        QTest::addColumn<bool>("boApplied");
        QTest::newRow("fits after scaling") << 30 << true;
        QTest::newRow("overflows after scaling") << 3000000 << false;
    }
    void scaledEyePoints()
    {
        QFETCH(int32_t, lEyeX);
        QFETCH(bool, boApplied);
        tessel::test::MessageRecorderScope messages;
        const QString path = WriteImage(QStringLiteral("eyes.png"), 40, 30, "PNG");
        CKvBmpDoc5 doc(&g_dll);
        doc.SetWorkingFolder(tessel::test::BuiltProgramFolder());
        QCOMPARE(doc.ReadBmapFromImgFile(path, 0, 0), 1);
        unsigned char idbr[20] = {1, 0};
        const int32_t eyes[4] = {lEyeX, 10, 25, 10};
        std::memcpy(idbr + 4, eyes, sizeof eyes);
        QCOMPARE(doc.SetIP(IP_ID_BACKGROUND_REMOVAL, idbr, sizeof idbr), 1);
        QByteArray bytes = SavedRecord(&doc, false);
        // Saved at a thousandth: read whole, the points grow a thousandfold.
        PatchTag2(&bytes, 4, 0.001f);

        CKvBmpDoc5 target(&g_dll);
        target.SetWorkingFolder(tessel::test::BuiltProgramFolder());
        QCOMPARE(LoadRecord(&target, bytes, 100), 1);
        bool boHas = !boApplied;
        QCOMPARE(target.HasIP(IP_ID_BACKGROUND_REMOVAL, &boHas), 1);
        QCOMPARE(boHas, boApplied);
        if (boApplied) {
            unsigned char back[20] = {};
            QCOMPARE(target.GetIP(IP_ID_BACKGROUND_REMOVAL, back, sizeof back), 1);
            int32_t x = 0;
            std::memcpy(&x, back + 4, 4);
            QVERIFY2(qAbs(x - lEyeX * 1000) <= 1, qPrintable(QString::number(x))); // single-precision ratio
        }
        QVERIFY(messages.texts().isEmpty());
    }

    void embeddedPictureBeyondTheBound_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("20000 x 20000") << 20000;
        QTest::newRow("65000 x 65000") << 65000;
    }
    // A record whose embedded picture is a progressive JPEG of a few
    // hundred bytes claiming side x side pixels (its decode would hold
    // gigabytes): the record is refused with the document's box, without
    // the memory that picture would take.
    void embeddedPictureBeyondTheBound()
    {
        QFETCH(int, side);
        tessel::test::MessageRecorderScope messages;
        CKvBmpDoc5 doc(&g_dll);
        QImage noise = tessel::test::MakeNoisePicture(96, 96);
        QCOMPARE(doc.CreateBmapFromQImage(&noise, 0, 0), 1);
        QByteArray bytes = SavedRecord(&doc, true);
        const int iStart = bytes.indexOf("\xff\xd8\xff");
        const int iEnd = bytes.lastIndexOf("\xff\xd9");
        QVERIFY(iStart > 0 && iEnd > iStart);
        QByteArray claim = tessel::test::EncodeJpegKind(tessel::test::MakePicture(16, 16, Qt::darkRed), 3, true);
        const int iFrame = claim.indexOf("\xff\xc2");
        QVERIFY(iFrame > 0);
        claim[iFrame + 5] = char(side >> 8);
        claim[iFrame + 6] = char(side & 0xff);
        claim[iFrame + 7] = char(side >> 8);
        claim[iFrame + 8] = char(side & 0xff);
        const int iBlob = iEnd + 2 - iStart;
        QVERIFY(claim.size() <= iBlob);
        claim.append(QByteArray(iBlob - claim.size(), '\0')); // after its end marker
        bytes.replace(iStart, iBlob, claim);
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        refs.close();
        const qint64 llBefore = PeakResident();
        CKvBmpDoc5 target(&g_dll);
        QVERIFY(LoadRecord(&target, bytes, 0) != 1);
        const qint64 llGrown = PeakResident() - llBefore;
        QVERIFY2(llGrown < (qint64(64) << 20), qPrintable(QString("held %1 MB more").arg(llGrown >> 20)));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("CKvBmpDoc5: Can't Read Image!")});
    }

    // A record whose embedded picture is a camera-sized JPEG, larger than a
    // general-purpose reader's default limit but within the station's one
    // bound for pictures: it loads whole, with no box.
    void embeddedCameraPictureLoads()
    {
        tessel::test::MessageRecorderScope messages;
        CKvBmpDoc5 doc(&g_dll);
        // 36 megapixels, beyond a default limit of 128 MB at four bytes a pixel.
        QImage camera(9000, 4000, QImage::Format_RGB32);
        QVERIFY(!camera.isNull());
        camera.fill(QColor(90, 140, 60));
        QCOMPARE(doc.CreateBmapFromQImage(&camera, 0, 0), 1);
        camera = QImage();
        const QByteArray bytes = SavedRecord(&doc, true);
        QVERIFY(!bytes.isEmpty());
        CKvBmpDoc5 target(&g_dll);
        QCOMPARE(LoadRecord(&target, bytes, 0), 1);
        QCOMPARE(target.GetImageWidth(), 9000);
        QCOMPARE(target.GetImageHeight(), 4000);
        QCOMPARE(messages.texts(), QStringList());
    }

    void embeddedGreyPictureLoads_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("36 MP") << QSize(6000, 6000);
        QTest::newRow("120 MP") << QSize(12000, 10000);
    }
    // A record whose embedded picture is a grey JPEG of a scanner's or a
    // black-and-white camera's size (beyond a general-purpose reader's
    // default limit at four bytes a pixel, within the station's bound at
    // one): its layer loads whole, grey, with no box.
    void embeddedGreyPictureLoads()
    {
        QFETCH(QSize, size);
        tessel::test::MessageRecorderScope messages;
        QByteArray bytes;
        {
            CKvBmpDoc5 doc(&g_dll);
            QImage grey(size, QImage::Format_Grayscale8);
            QVERIFY(!grey.isNull());
            grey.fill(QColor(120, 120, 120));
            QCOMPARE(doc.CreateBmapFromQImage(&grey, 0, 0), 1);
            grey = QImage();
            bytes = SavedRecord(&doc, true);
        }
        // The record holds a JPEG of one component.
        const int iFrame = bytes.indexOf("\xff\xc0", bytes.indexOf("\xff\xd8\xff"));
        QVERIFY(iFrame > 0 && iFrame + 9 < bytes.size());
        QCOMPARE(int(uchar(bytes.at(iFrame + 9))), 1);
        CKvBmpDoc5 target(&g_dll);
        QCOMPARE(LoadRecord(&target, bytes, 0), 1);
        QCOMPARE(target.GetImageWidth(), size.width());
        QCOMPARE(target.GetImageHeight(), size.height());
        QVERIFY(target.GetOriginalImage());
        QCOMPARE(qGray(target.GetOriginalImage()->pixel(size.width() / 2, size.height() / 2)), 120);
        QCOMPARE(messages.texts(), QStringList());
    }

    // The same picture as a camera or an editor writes it, with a comment or
    // a colour profile: the general reader would attach those but refuses
    // the size, so it is read here too, with no box.
    void embeddedCameraPictureWithMetadataLoads_data()
    {
        QTest::addColumn<QString>("strComment");
        QTest::addColumn<bool>("boProfile");
        QTest::addColumn<QByteArray>("marker");
        QTest::newRow("comment") << QStringLiteral("Kiosk 3 print") << false << QByteArray("Kiosk 3 print");
        QTest::newRow("colour profile") << QString() << true << QByteArray("ICC_PROFILE");
        QTest::newRow("both") << QStringLiteral("Kiosk 3 print") << true << QByteArray("ICC_PROFILE");
    }
    void embeddedCameraPictureWithMetadataLoads()
    {
        QFETCH(QString, strComment);
        QFETCH(bool, boProfile);
        QFETCH(QByteArray, marker);
        tessel::test::MessageRecorderScope messages;
        CKvBmpDoc5 doc(&g_dll);
        QImage camera(9000, 4000, QImage::Format_RGB32);
        QVERIFY(!camera.isNull());
        camera.fill(QColor(90, 140, 60));
        if (!strComment.isEmpty())
            camera.setText(QStringLiteral("Description"), strComment);
        if (boProfile)
            camera.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QCOMPARE(doc.CreateBmapFromQImage(&camera, 0, 0), 1);
        camera = QImage();
        const QByteArray bytes = SavedRecord(&doc, true);
        QVERIFY(bytes.contains(marker));
        CKvBmpDoc5 target(&g_dll);
        QCOMPARE(LoadRecord(&target, bytes, 0), 1);
        QCOMPARE(target.GetImageWidth(), 9000);
        QCOMPARE(target.GetImageHeight(), 4000);
        // What the general reader attaches comes with it.
        QVERIFY(target.GetOriginalImage());
        QCOMPARE(target.GetOriginalImage()->text(QStringLiteral("Description")), strComment);
        QCOMPARE(target.GetOriginalImage()->colorSpace().isValid(), boProfile);
        QCOMPARE(messages.texts(), QStringList());
    }

    void throughFramework()
    {
        tessel::test::MessageRecorderScope messages;
        CKVTool5 tool;
        CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(
            tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvBmpDoc5")));
        QVERIFY2(pDoc, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        const QString path = WriteImage(QStringLiteral("fw.png"), 300, 100, "PNG");
        QSignalSpy changed(pDoc, SIGNAL(ImageChanged()));
        QCOMPARE(pDoc->ReadBmapFromImgFile(path, 150, 1), 1);
        QCOMPARE(pDoc->GetImageWidth(), 150);
        QCOMPARE(pDoc->GetImageHeight(), 50);
        QCOMPARE(changed.count(), 1);
        tool.ReleaseRZ7Class(&pDoc);
        QVERIFY(!pDoc);
    }
};

QTEST_MAIN(TestBmpDoc)
#include "tst_bmpdoc.moc"
