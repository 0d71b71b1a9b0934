// Whole montages through the scene plug-in's virtual interface: every kind
// of layer saved, loaded and saved again byte for byte, stored thumbnails,
// failures of truncated and corrupt files, and the montage picture.

#include "CKVBarcode5.h"
#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvImgRW5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "SceneIoFixtures.h"
#include "TestSupport.h"

#include <QBitmap>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <csignal>
#include <sys/resource.h>

namespace {

// The caller owns one reference to the returned document, or gets null when creation fails. Dots
// are laid over the plain fill at every fifth column and seventh row, with colours computed from x
// and y, so the picture is not uniform. Tests that sample a pixel have to allow for them: for
// example, (50, 49) is a dot and (51, 51) is plain fill.
CKvBmpDoc5* NewBmp(int iW, int iH, QColor color)
{
    CKvBmpDoc5* p = Create<CKvBmpDoc5>("CKvBmpDoc5");
    if (p) {
        p->SetWorkingFolder(Folder());
        // With an alpha channel: embedded as PNG, so its bytes survive a load.
        QImage image(iW, iH, QImage::Format_ARGB32);
        image.fill(color);
        for (int y = 0; y < iH; y += 7)
            for (int x = 0; x < iW; x += 5)
                image.setPixel(x, y, qRgba((x * 3) & 255, (y * 5) & 255, (x + y) & 255, 200));
        p->CreateFromImage(&image);
    }
    return p;
}

// Adds a document layer and drops the caller's reference.
template <class T>
int AddDoc(CKvMonScene5* p, T* pDoc, double dX, double dY, double dW, double dH, float fAngle, unsigned char bType,
           uint32_t lUI = 8, uint32_t lStyle = 0, const QString& strName = QString())
{
    // The position is the centre of the layer, unlike AddSubScene, which takes the top left
    // corner. For instance, 150, 125 with a size of 100 x 50 covers x 100 to 200 and y 100 to 150.
    // The reference is dropped whether or not the layer was added, so a document created right in
    // the call does not leak, and a caller should not use its pointer afterwards.
    const int iRet = p->AddLayerDoc(dX, dY, dW, dH, fAngle, bType, pDoc, lUI, lStyle, strName, 0);
    Release(pDoc);
    return iRet;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray ReadAll(const QString& strFile)
{
    QFile f(strFile);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Opening for writing truncates, so a shorter content fully replaces a longer one. The file is
// closed when f goes out of scope, so the scene can load it as soon as this returns.
void WriteAll(const QString& strFile, const QByteArray& bytes)
{
    QFile f(strFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives the layer types from the top layer down. Comparing two such lists therefore checks the
// stacking as well as the types. The info list has to go back through ReleaseLayersInfo, so the
// types are copied out first.
QList<unsigned char> DocTypes(CKvMonScene5* p)
{
    QList<unsigned char> types;
    tagKV_LAYER_INFO* pList = nullptr;
    p->GetLayersInfo(0, &pList);
    for (tagKV_LAYER_INFO* i = pList; i; i = i->pNextKV_LAYER_INFO)
        types << i->bDocType;
    if (pList)
        p->ReleaseLayersInfo(pList);
    return types;
}

// The filter 0x08 limits the list to sub-scene layers, again from the top down. The returned
// pointers refer to the scene's own layers, not to the released info list, so they can be used as
// long as the scene keeps those layers.
QList<void*> SubSceneLayers(CKvMonScene5* p)
{
    QList<void*> layers;
    tagKV_LAYER_INFO* pList = nullptr;
    p->GetLayersInfo(0x08, &pList);
    for (tagKV_LAYER_INFO* i = pList; i; i = i->pNextKV_LAYER_INFO)
        layers << i->pLayer;
    if (pList)
        p->ReleaseLayersInfo(pList);
    return layers;
}

// A page with every kind of layer: background, photo with effects and
// red-eye circles, text, barcode, garnish over and under the frame
// template, the frame template, and two nested scenes, one of them shown by
// two sub-scenes whose first item lies above the one that shares it.
void BuildMontage(CKvMonScene5* p)
{
    QVERIFY(AddDoc(p, NewBmp(90, 60, Qt::yellow), 900, 600, 1800, 1200, 0, 1, 0, 2));
    CKvBmpDoc5* pPhoto = NewBmp(120, 80, Qt::darkGreen);
    QVERIFY(pPhoto);
    QCOMPARE(AddDoc(p, pPhoto, 500, 400, 480, 320, 12.5f, 7, 8, 0, QString::fromUtf8("Photo ä")), 1);
    // Index 1 is the photo just added, on top of the background. In the tests with a single layer,
    // index 1 is that layer.
    void* pPhotoLayer = p->GetLayer(1);
    QVERIFY(pPhotoLayer);
    unsigned char sharpen[16] = {3, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    QCOMPARE(p->SetLayerIP(pPhotoLayer, IP_SHARPEN, sharpen, sizeof(sharpen)), 1);
    // The whole record is cleared before the first 16 of its 68 bytes are filled, so the other 52
    // are zero. Stray stack bytes in them could differ between runs and end up in the saved file.
    unsigned char redEye[68] = {};
    const uint32_t circle[4] = {1, 40, 30, 6}; // version, centre, radius
    std::memcpy(redEye, circle, sizeof(circle));
    QCOMPARE(p->AddLayerIPList(pPhotoLayer, 0, redEye, sizeof(redEye)), 1);

    CKVTextDoc5* pText = Create<CKVTextDoc5>("CKvTextDoc5");
    QVERIFY(pText);
    KV_TextDoc text;
    text.lFlags = KV_TEXTDOC_TEXT | KV_TEXTDOC_POINTSIZE;
    text.strText = QStringLiteral("Tessel");
    text.iPointSize = 24;
    pText->setProperty(&text);
    QCOMPARE(AddDoc(p, pText, 1200, 200, 300, 80, -5.0f, 2), 1);

    CKVBarcode5* pBar = Create<CKVBarcode5>("CKVBarcode5");
    QVERIFY(pBar);
    pBar->SetBarcodeText(QStringLiteral("4006381333931"));
    QCOMPARE(AddDoc(p, pBar, 1400, 1000, 300, 100, 0, 8), 1);

    QCOMPARE(AddDoc(p, NewBmp(40, 40, Qt::magenta), 200, 1000, 100, 100, 30, 5, 8, 4), 1);
    QCOMPARE(AddDoc(p, NewBmp(40, 20, Qt::cyan), 300, 1000, 100, 50, 0, 5, 8, 0), 1);
    QCOMPARE(AddDoc(p, NewBmp(180, 120, Qt::white), 900, 600, 1800, 1200, 0, 6, 0, 0), 1);

    CKvMonScene5* pShared = NewScene(600, 400);
    QVERIFY(pShared);
    QCOMPARE(AddDoc(pShared, NewBmp(60, 40, Qt::blue), 300, 200, 600, 400, 0, 7), 1);
    CKvMonScene5* pOther = NewScene(300, 300);
    QVERIFY(pOther);
    QCOMPARE(AddDoc(pOther, NewBmp(30, 30, Qt::red), 150, 150, 300, 300, 45, 7), 1);
    // The same scene object is handed over twice, so two sub-scene layers refer to one nested
    // scene. The round trip test counts on this when it expects three sub-scenes but two distinct
    // nested scenes.
    QCOMPARE(p->AddSubScene(100, 100, 600, 400, pShared, 8, false), 1);   // first item
    QCOMPARE(p->AddSubScene(1000, 100, 300, 200, pShared, 8, false), 1);  // shares it
    QCOMPARE(p->AddSubScene(1100, 700, 300, 300, pOther, 8, false), 1);
    // The local references can go now, because the sub-scenes keep the nested scenes alive for as
    // long as the page needs them.
    Release(pShared);
    Release(pOther);
    // Lift the first item above the one that shares its nested scene.
    const QList<void*> subs = SubSceneLayers(p);
    QCOMPARE(subs.size(), 3);
    // The list runs from the top down, so its last entry is the lowest sub-scene, the one added
    // first. Layer records are also stored from the top down, so lifting it changes which of the
    // two sharing layers comes first in the file.
    void* pFirst = subs.last();
    QCOMPARE(p->ChangeLayerLevel(pFirst, true), 1);

    QCOMPARE(p->SetMonName(QString::fromUtf8("Seite 1 – Passbild")), 1);
    QCOMPARE(p->AddReferenceLine(0, 1, 1.5f), 1);
    QCOMPARE(p->AddReferenceLine(1, 0, 300.0f), 1);
    p->AddReferenceCondition(1, 3, 2, 1, 3.5f, 3.0f); // result: the check's
    // These arrays die when the function returns, before the callers save the scene, so the scene
    // needs its own copy of the data. The 300 byte block is the one whose size the round trip test
    // reads back.
    QByteArray user1("order 17"), user2(300, char(0x5A));
    QCOMPARE(p->SetUserData(7, uint32_t(user1.size()), user1.data(), true), 1);
    QCOMPARE(p->SetUserData(9, uint32_t(user2.size()), user2.data(), true), 1);
    p->SetCuttingLine(true);
    p->SetWhiteBorder(0.125f, 1);
    p->SetPrinterType(3);
    p->SetPaperSize(2);
    p->SetSceneID(5);
}

} // namespace

// All tests share one temporary folder and one message recorder. Some file names are used by more
// than one test, such as c.kvs, so each test has to write a file before it reads it. Scenes are
// made and released inside each test.
class TestSceneIO : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Lives from initTestCase to cleanupTestCase. It stays null when the folder check fails first,
    // and deleting null does nothing.
    tessel::test::MessageRecorderScope* m_pRecorder = nullptr;

    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pRecorder = new tessel::test::MessageRecorderScope;
    }
    void cleanupTestCase() { delete m_pRecorder; }
    // Qt Test calls this before each test function and again before each data row, so message
    // counts and lists start from zero there. Tests that build or save a scene first may clear
    // once more, to see only the messages of the load.
    void init() { m_pRecorder->clear(); }

    void emptySceneIs130Bytes()
    {
        CKvMonScene5* p = NewScene(6, 4, 1);
        QVERIFY(p);
        QCOMPARE(p->SaveFile(Path("empty.kvs"), false, 0, false, false, 0), 1);
        const QByteArray bytes = ReadAll(Path("empty.kvs"));
        // The size follows from the header: 10 bytes, then two tag tables of 10 and 5 entries with
        // 8 bytes each, so 10 + 15 * 8 = 130. An empty scene therefore has nothing behind its
        // tables.
        QCOMPARE(bytes.size(), 130);
        // Byte order marker, magic, kind 1, then the two table counts 10 and 5 as 16-bit numbers.
        // The explicit length is needed because the literal contains zero bytes, which would
        // otherwise end it early.
        QCOMPARE(bytes.left(10), QByteArray("\x49\x49KV\x01\x00\x0A\x00\x05\x00", 10));
        CKvMonScene5* q = NewScene(0, 0);
        QCOMPARE(q->LoadFile(Path("empty.kvs"), 0), 1);
        double dW = 0, dH = 0;
        // Start values that differ from the expected unit 1, so an output that is never written
        // shows up.
        unsigned char bWU = 9, bHU = 9;
        q->GetMontWidthHeight(&dW, &dH, &bWU, &bHU);
        QCOMPARE(dW, 6.0);
        QCOMPARE(dH, 4.0);
        QCOMPARE(int(bWU), 1);
        // With unit 1 the scene has 300 pixels per unit: 6 * 300 = 1800 and 4 * 300 = 1200.
        QCOMPARE(q->sceneRect(), QRectF(0, 0, 1800, 1200));
        Release(p);
        Release(q);
    }

    // Saved, loaded and saved again: the same bytes, the same stacking.
    void wholeMontageRoundTrip()
    {
        CKvMonScene5* p = NewScene(6, 4, 1);
        QVERIFY(p);
        // A failed check inside BuildMontage only returns from that function, so the test has to
        // ask for the failure itself before it goes on with a half built page.
        BuildMontage(p);
        if (QTest::currentTestFailed())
            return;
        const QList<unsigned char> types = DocTypes(p);
        QCOMPARE(p->SaveFile(Path("a.kvs"), true, 0, true, true, 160), 1);

        CKvMonScene5* q = NewScene(0, 0);
        QVERIFY(q);
        QSignalSpy spy(q, SIGNAL(ContentChanged(QRectF)));
        QCOMPARE(q->LoadFile(Path("a.kvs"), 0), 1);
        // The whole load reports one change, not one for each layer.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(DocTypes(q), types);
        QCOMPARE(q->GetMonName(), QString::fromUtf8("Seite 1 – Passbild"));
        QCOMPARE(int(q->GetReferenceLineNo()), 2);
        QCOMPARE(int(q->GetReferenceConditionNo()), 1);
        uint32_t lSize = 0;
        void* pData = nullptr;
        bool boCopy = false;
        QCOMPARE(q->GetUserData(9, &lSize, &pData, &boCopy), 1);
        QCOMPARE(lSize, 300u);
        // Every sub-scene has its nested scene, the sharing one included.
        const QList<void*> subs = SubSceneLayers(q);
        QCOMPARE(subs.size(), 3);
        QList<CKvMonScene5*> nested;
        for (void* pLayer : subs) {
            CKvMonScene5* pSub = nullptr;
            short sIndex = -1;
            QCOMPARE(q->GetSubScene(pLayer, &pSub, &sIndex), 1);
            QVERIFY(pSub);
            nested << pSub;
        }
        // Three sub-scenes but two different nested scenes: the shared one must come back as a
        // single object, not as two equal copies.
        QCOMPARE(QSet<CKvMonScene5*>(nested.begin(), nested.end()).size(), 2);
        // The work layer is the top layer.
        tagKV_LAYER_INFO* pList = nullptr;
        q->GetLayersInfo(0, &pList);
        QVERIFY(pList);
        QCOMPARE(q->m_pWorkSceneLayer, static_cast<tagKV_SCENE_LAYER*>(pList->pLayer));
        q->ReleaseLayersInfo(pList);

        // The save arguments have to match those of the first save. The second asks for a
        // thumbnail, the fourth embeds the pictures and the last is the longest side of the
        // thumbnail, so a change to any of these would change the bytes.
        QCOMPARE(q->SaveFile(Path("b.kvs"), true, 0, true, true, 160), 1);
        const QByteArray a = ReadAll(Path("a.kvs"));
        const QByteArray b = ReadAll(Path("b.kvs"));
        QVERIFY(a.size() > 1000);
        // The scene record itself (header, tables and its own blocks up to
        // the first layer record) comes back as it was written.
        int iFirstLayer = 0;
        // The number of entries in the first tag table, put together from its low and high byte.
        // The table starts at offset 10, and each 8 byte entry holds its tag in the first two
        // bytes and a 32-bit value in the last four.
        const int iTags = int(uchar(a.at(6))) | (int(uchar(a.at(7))) << 8);
        for (int i = 0; i < iTags; ++i) {
            const char* pEntry = a.constData() + 10 + 8 * i;
            if (uchar(pEntry[0]) == 15 && pEntry[1] == 0)
                std::memcpy(&iFirstLayer, pEntry + 4, 4); // the layer positions array
        }
        // The start value 0 fails here when tag 15 was not found. A position above 130 also shows
        // that the scene wrote blocks of its own behind the tables.
        QVERIFY(iFirstLayer > 130);
        // Comparing this part before the whole file tells a difference in the scene record apart
        // from one in the layer records.
        QCOMPARE(b.left(iFirstLayer), a.left(iFirstLayer));
        QCOMPARE(b, a);
        // A loaded scene saved again gives the same bytes.
        CKvMonScene5* r = NewScene(0, 0);
        // The third generation starts from b.kvs in a fresh scene, so nothing left over in p or q
        // can hide a loss.
        QCOMPARE(r->LoadFile(Path("b.kvs"), 0), 1);
        QCOMPARE(r->SaveFile(Path("c.kvs"), true, 0, true, true, 160), 1);
        QCOMPARE(ReadAll(Path("c.kvs")), b);
        Release(r);
        // The montage pictures agree.
        QCOMPARE(q->GetMonImage(), p->GetMonImage());
        Release(p);
        Release(q);
    }

    void storedThumbnail()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(AddDoc(p, NewBmp(120, 80, Qt::darkGreen), 900, 600, 1800, 1200, 0, 7), 1);
        QCOMPARE(p->SaveFile(Path("thumb.kvs"), true, 0, true, false, 160), 1);
        QCOMPARE(p->SaveFile(Path("nothumb.kvs"), false, 0, true, false, 160), 1);
        CKvMonScene5* q = NewScene(0, 0);
        bool boThumb = false;
        QCOMPARE(q->HasThumbnail(Path("thumb.kvs"), &boThumb), 1);
        QVERIFY(boThumb);
        boThumb = false;
        // The result tells the cases apart: 1 for a stored thumbnail, -1 for a file without one
        // and -2 for a null output pointer. The flag is reset before the call because the previous
        // one set it to true.
        QCOMPARE(q->HasThumbnail(Path("nothumb.kvs"), &boThumb), -1);
        QVERIFY(!boThumb);
        QCOMPARE(q->HasThumbnail(Path("thumb.kvs"), nullptr), -2);
        QImage image;
        QCOMPARE(q->GetThumbnail(Path("thumb.kvs"), &image), 1);
        QVERIFY(!image.isNull());
        // 160 limits the longer side. The page is 1800 x 1200, so its width is the side that the
        // limit applies to.
        QVERIFY(qMax(image.width(), image.height()) <= 160);
        QCOMPARE(q->GetThumbnail(Path("nothumb.kvs"), &image), -1);
        QVERIFY(!q->HasAnyLayer()); // nothing was loaded
        // A file without a thumbnail is an ordinary answer and adds no message, unlike the damaged
        // entry in emptyThumbnail.
        QCOMPARE(m_pRecorder->count(), 0);

        // The image reader asks the scene plug-in for it.
        CKvImgRW5* pRW = Create<CKvImgRW5>("CKvImgRW5");
        QVERIFY(pRW);
        QVERIFY(pRW->SetWorkingFolder(Folder()));
        QVERIFY(pRW->HasThumbnail(Path("thumb.kvs")));
        QVERIFY(!pRW->HasThumbnail(Path("nothumb.kvs")));
        QCOMPARE(pRW->GetThumbnail(Path("thumb.kvs")).size(), image.size());
        Release(pRW);
        Release(p);
        Release(q);
    }

    void monImage_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("size");
        QTest::newRow("4x6 at 300 dpi") << 6.0 << 4.0 << QSize(1800, 1200);
        QTest::newRow("8x12 at 300 dpi") << 12.0 << 8.0 << QSize(3600, 2400);
    }
    void monImage()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, size);
        CKvMonScene5* p = NewScene(width, height, 1);
        QImage empty = p->GetMonImage();
        QCOMPARE(empty.size(), size);
        QCOMPARE(empty.format(), QImage::Format_RGB888);
        // The first and the last pixel together catch a background that is not filled to the far
        // edge.
        QCOMPARE(empty.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(empty.pixel(size.width() - 1, size.height() - 1), qRgb(255, 255, 255));
        // A red square layer in the middle; white around it.
        QCOMPARE(AddDoc(p, NewBmp(100, 100, Qt::red), size.width() / 2.0, size.height() / 2.0, 200, 200, 0, 7), 1);
        const QImage image = p->GetMonImage();
        // The 100 x 100 bitmap is shown at 200 x 200, so one source pixel covers two scene pixels.
        // Three pixels past the centre is offset 103 in the layer and source pixel 51, which is
        // plain red and keeps clear of the dot at (50, 49).
        QCOMPARE(image.pixel(size.width() / 2 + 3, size.height() / 2 + 3), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));
        Release(p);
    }

    void pixmapOfRectangle()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(AddDoc(p, NewBmp(100, 100, Qt::blue), 150, 125, 100, 50, 0, 7), 1);
        // The layer covers x 100 to 200 and y 100 to 150, so it fills the left half of this
        // rectangle. Pixel (50, 25) is scene point (150, 125), inside the layer, and pixel (150,
        // 25) is (250, 125), to the right of it.
        const QImage image = p->GetPixmap(QRectF(100, 100, 200, 50)).toImage();
        QCOMPARE(image.size(), QSize(200, 50));
        QCOMPARE(QColor(image.pixel(50, 25)).blue(), 255);
        QCOMPARE(image.pixel(150, 25), qRgb(255, 255, 255));
        Release(p);
    }

    void truncatedFiles_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("message");
        // The file header takes 10 bytes, so 5 cut it short, and exactly 10 leave it whole with no
        // table behind it. At 60 bytes the first table breaks off after six entries and two bytes
        // of the seventh.
        QTest::newRow("5 bytes") << 5 << "MonScene: Can't Read KV_FILE_HEADER!";
        QTest::newRow("header only") << 10 << "MonScene: Can't Read KV_FILE_TAG1!";
        QTest::newRow("in the tag table") << 60 << "MonScene: Can't Read KV_FILE_TAG1!";
        QTest::newRow("in the blocks") << 400 << QString();
        // Negative lengths stand for sizes known only after saving: -2 is half the file and -1 is
        // all but the last byte. An empty message means that only the failure is checked, not its
        // text.
        QTest::newRow("half") << -2 << QString();
        QTest::newRow("last byte missing") << -1 << QString();
    }
    // Truncated files fail with a message and no crash.
    void truncatedFiles()
    {
        QFETCH(int, length);
        QFETCH(QString, message);
        CKvMonScene5* p = NewScene(6, 4, 1);
        BuildMontage(p);
        QCOMPARE(p->SaveFile(Path("full.kvs"), true, 0, true, true, 160), 1);
        const QByteArray full = ReadAll(Path("full.kvs"));
        const int iLength = length == -2 ? full.size() / 2 : length == -1 ? full.size() - 1 : length;
        WriteAll(Path("cut.kvs"), full.left(iLength));
        // Drops what building and saving may have reported, so the texts below come from the load.
        m_pRecorder->clear();
        CKvMonScene5* q = NewScene(0, 0);
        QVERIFY(q->LoadFile(Path("cut.kvs"), 0) != 1);
        if (!message.isEmpty())
            QVERIFY2(m_pRecorder->texts().contains(message), qPrintable(m_pRecorder->texts().join(" | ")));
        Release(p);
        Release(q);
    }

    void corruptFiles_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The marker is two equal bytes, 0x49 twice for little-endian or 0x4D twice for
        // big-endian, so this mixture of both has to be refused.
        QTest::newRow("marker") << 0 << QByteArray("\x49\x4D", 2) << "MonScene: File format error!";
        QTest::newRow("magic") << 2 << QByteArray("KW") << "MonScene: File format error!";
        // Kind 2 is the one that layer records carry. A scene file has to start with kind 1.
        QTest::newRow("kind") << 4 << QByteArray("\x02\x00", 2) << "MonScene: File format error!";
    }
    void corruptFiles()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        CKvMonScene5* p = NewScene(6, 4, 1);
        QCOMPARE(p->SaveFile(Path("c.kvs"), false, 0, false, false, 0), 1);
        QByteArray data = ReadAll(Path("c.kvs"));
        // Replaces as many bytes as it inserts, so everything behind them keeps its position and
        // only the header field is wrong.
        data.replace(offset, bytes.size(), bytes);
        WriteAll(Path("c.kvs"), data);
        m_pRecorder->clear();
        QSignalSpy spy(p, SIGNAL(ContentChanged(QRectF)));
        QCOMPARE(p->LoadFile(Path("c.kvs"), 0), -1);
        QCOMPARE(m_pRecorder->texts(), QStringList() << message);
        // A file that opens but is refused still reports one change, whereas a missing file,
        // tested next, reports none.
        QCOMPARE(spy.count(), 1);
        Release(p);
    }

    void missingFile()
    {
        CKvMonScene5* p = NewScene(6, 4, 1);
        QSignalSpy spy(p, SIGNAL(ContentChanged(QRectF)));
        QCOMPARE(p->LoadFile(Path("absent.kvs"), 0), -1);
        QCOMPARE(spy.count(), 0);
        // A missing file is told by the result alone, with neither a message nor a change signal.
        QCOMPARE(m_pRecorder->count(), 0);
        Release(p);
    }

    // A layer that cannot be read fails the load even when layers above it load.
    void failedLowerLayerFailsTheLoad()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(AddDoc(p, NewBmp(50, 50, Qt::red), 300, 300, 100, 100, 0, 7), 1);
        QCOMPARE(AddDoc(p, NewBmp(50, 50, Qt::blue), 600, 300, 100, 100, 0, 7), 1);
        QCOMPARE(p->SaveFile(Path("two.kvs"), false, 0, true, false, 0), 1);
        QByteArray data = ReadAll(Path("two.kvs"));
        // The second layer record (the bottom one) gets a wrong kind.
        const int iFirst = data.indexOf(QByteArray("\x49\x49KV\x02\x00", 6));
        const int iSecond = data.indexOf(QByteArray("\x49\x49KV\x02\x00", 6), iFirst + 1);
        QVERIFY(iFirst > 0 && iSecond > iFirst);
        // Offset 4 of a record is the low byte of its kind. Marker and magic stay valid, so the
        // kind alone causes the refusal.
        data[iSecond + 4] = char(0x07);
        WriteAll(Path("two.kvs"), data);
        CKvMonScene5* q = NewScene(0, 0);
        QCOMPARE(q->LoadFile(Path("two.kvs"), 0), -1);
        QVERIFY(m_pRecorder->texts().contains("CKvMonItem: File format error!"));
        QCOMPARE(DocTypes(q).size(), 1); // the top layer still loaded
        Release(p);
        Release(q);
    }

    // A failed save leaves the previous file whole.
    void failedSaveKeepsPreviousFile()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(p->SaveFile(Path("keep.kvs"), false, 0, false, false, 0), 1);
        const QByteArray before = ReadAll(Path("keep.kvs"));
        // A scene that cannot be written whole (the file size limit cuts
        // the layer records off) reports -1 and leaves the old file.
        QCOMPARE(AddDoc(p, NewBmp(200, 150, Qt::green), 300, 300, 200, 150, 0, 7), 1);
        // The limit holds for the whole process. The result is therefore kept in iRet and the old
        // limit restored before any check, since a failed check returns at once and would leave
        // later tests unable to write files over 600 bytes.
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 600;
        // By default this signal ends the process when a write passes the limit. When it is
        // ignored, the write fails with an error, and SaveFile can report it.
        signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int iRet = p->SaveFile(Path("keep.kvs"), false, 0, true, false, 0);
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(iRet, -1);
        QCOMPARE(ReadAll(Path("keep.kvs")), before);
        // The pattern also matches names that only begin with keep.kvs, so a partly written file
        // left beside the target under such a name would be found.
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList() << "keep.kvs*"), QStringList() << "keep.kvs");
        // An unwritable place gives -1 as well.
        QCOMPARE(p->SaveFile(Path("no/such/folder/x.kvs"), false, 0, false, false, 0), -1);
        Release(p);
    }

    // A scene record written on a big-endian host reads like its twin.
    void bigEndianScene()
    {
        CKvMonScene5* p = NewScene(6, 4, 1);
        p->SetMonName(QStringLiteral("Big"));
        QCOMPARE(p->AddReferenceLine(0, 1, 1.5f), 1);
        QCOMPARE(p->AddReferenceLine(1, 2, 2.25f), 1);
        p->AddReferenceCondition(1, 3, 2, 1, 3.5f, 3.0f);
        QByteArray user("abcdef");
        QCOMPARE(p->SetUserData(4, uint32_t(user.size()), user.data(), true), 1);
        p->SetWhiteBorder(0.5f, 2);
        QCOMPARE(p->SaveFile(Path("le.kvs"), false, 0, false, true, 0), 1);
        QByteArray data = ReadAll(Path("le.kvs"));

        // Reverses a number in place by exchanging its outer bytes and moving inwards. With four
        // bytes it swaps 0 with 3 and then 1 with 2.
        auto swap = [&data](int iPos, int iBytes) {
            for (int i = 0, j = iBytes - 1; i < j; ++i, --j)
                std::swap(data[iPos + i], data[iPos + j]);
        };
        auto u16 = [&data](int iPos) { return int(uchar(data.at(iPos))) | (int(uchar(data.at(iPos + 1))) << 8); };
        auto i32 = [&data](int iPos) {
            int32_t v;
            std::memcpy(&v, data.constData() + iPos, 4);
            return v;
        };
        // Counts and tag values have to be read before anything is swapped, since the helpers read
        // the array as it is at that moment and would afterwards return reversed numbers.
        const int n1 = u16(6), n2 = u16(8);
        QMap<int, int32_t> tags;
        for (int i = 0; i < n1; ++i)
            tags[u16(10 + 8 * i)] = i32(10 + 8 * i + 4);
        data[0] = data[1] = char(0x4D);
        for (int pos : {4, 6, 8})
            swap(pos, 2);
        // The second table follows the first without a gap, so one loop covers both. Each entry
        // has two 16-bit fields and one 32-bit value.
        for (int i = 0; i < n1 + n2; ++i) {
            swap(10 + 8 * i, 2);
            swap(12 + 8 * i, 2);
            swap(14 + 8 * i, 4);
        }
        // The value of a tag is either a count or the position of an array in the file. Tags 20,
        // 24 and 28 give the counts, and the array tags say where the 4 byte elements start. A
        // missing count tag yields 0, so nothing is swapped.
        auto swapArray = [&](int iTag, int iCount) {
            for (int i = 0; i < iCount; ++i)
                swap(tags.value(iTag) + 4 * i, 4);
        };
        swapArray(22, tags.value(20)); // user data sizes
        swapArray(23, tags.value(20)); // user data positions
        swapArray(27, tags.value(24)); // line positions
        swapArray(33, tags.value(28)); // condition maxima
        swapArray(34, tags.value(28)); // condition minima
        WriteAll(Path("be.kvs"), data);

        CKvMonScene5* q = NewScene(0, 0);
        QCOMPARE(q->LoadFile(Path("be.kvs"), 0), 1);
        QCOMPARE(q->GetMonName(), QStringLiteral("Big"));
        QCOMPARE(q->sceneRect(), QRectF(0, 0, 1800, 1200));
        float fPos = 0, fMax = 0, fMin = 0, fBorder = 0;
        unsigned char bType = 0, bUnit = 0, bCond = 0, bPrio = 0;
        // Indexes start at 0, so 1 is the second line, added with unit 2 at 2.25.
        QCOMPARE(q->GetReferenceLineInfo(1, &bType, &bUnit, &fPos), 1);
        QCOMPARE(fPos, 2.25f);
        QCOMPARE(int(bUnit), 2);
        QCOMPARE(q->GetReferenceConditionInfo(0, &bType, &bCond, &bUnit, &bPrio, &fMax, &fMin), 1);
        QCOMPARE(fMax, 3.5f);
        QCOMPARE(fMin, 3.0f);
        q->GetWhiteBorder(&fBorder, &bUnit);
        QCOMPARE(fBorder, 0.5f);
        uint32_t lSize = 0;
        void* pData = nullptr;
        bool boCopy = false;
        QCOMPARE(q->GetUserData(4, &lSize, &pData, &boCopy), 1);
        QCOMPARE(QByteArray(static_cast<const char*>(pData), int(lSize)), user);
        // Saved again on this host: the little-endian bytes.
        QCOMPARE(q->SaveFile(Path("le2.kvs"), false, 0, false, true, 0), 1);
        QCOMPARE(ReadAll(Path("le2.kvs")), ReadAll(Path("le.kvs")));
        Release(p);
        Release(q);
    }

    // A stored thumbnail of size 0 counts as none and cannot be read.
    void emptyThumbnail()
    {
        CKvMonScene5* p = NewScene(100, 100);
        QCOMPARE(p->SaveFile(Path("t0.kvs"), true, 0, false, false, 50), 1);
        QByteArray data = ReadAll(Path("t0.kvs"));
        QCOMPARE(int(uchar(data.at(10))), 16); // the first entry is the size
        // The first entry starts at offset 10 and its value 4 bytes later, so this sets the
        // thumbnail size to 0 while the entry itself stays in the table.
        std::memset(data.data() + 14, 0, 4);
        WriteAll(Path("t0.kvs"), data);
        bool boThumb = false;
        QCOMPARE(p->HasThumbnail(Path("t0.kvs"), &boThumb), -1);
        QVERIFY(!boThumb);
        QImage image;
        QCOMPARE(p->GetThumbnail(Path("t0.kvs"), &image), -1);
        // HasThumbnail answers without a message. The single text comes from GetThumbnail, which
        // was asked for the picture itself.
        QCOMPARE(m_pRecorder->texts(), QStringList() << "MonScene: Can't Read Thumbnail!");
        Release(p);
    }

    // Hidden layers are in the montage image, not in the view's pixmap.
    void hiddenLayer()
    {
        CKvMonScene5* p = NewScene(400, 300);
        QCOMPARE(AddDoc(p, NewBmp(100, 100, Qt::blue), 200, 150, 100, 100, 0, 7), 1);
        QCOMPARE(p->ShowLayer(p->GetLayer(1), false), 1);
        QCOMPARE(QColor(p->GetMonImage().pixel(200, 150)).blue(), 255);
        // The view's pixmap starts at the scene origin, so both pictures are sampled at the same
        // scene point, the centre of the hidden layer.
        QCOMPARE(p->GetPixmap(QRectF(0, 0, 400, 300)).toImage().pixel(200, 150), qRgb(255, 255, 255));
        Release(p);
    }

    // A sub-scene with a mask shows its nested scene only through the mask.
    void maskedSubSceneInMontageImage()
    {
        CKvMonScene5* p = NewScene(300, 200);
        CKvMonScene5* pSub = NewScene(100, 100);
        QCOMPARE(AddDoc(pSub, NewBmp(100, 100, Qt::red), 50, 50, 100, 100, 0, 7), 1);
        QCOMPARE(p->AddSubScene(100, 50, 100, 100, pSub, 8, false), 1);
        // The page still draws the nested scene after this, so it must hold a reference of its
        // own.
        Release(pSub);
        QImage before = p->GetMonImage();
        // The sub-scene has its corner at (100, 50) and is 100 wide, so x 125 and x 175 are
        // columns 25 and 75 of the nested scene. Both are red before the mask is set.
        QCOMPARE(QColor(before.pixel(125, 100)).red(), 255);
        QCOMPARE(QColor(before.pixel(175, 100)).green() < 100, true);
        QBitmap mask(100, 100);
        // A new bitmap has undefined content, so it is cleared before the left half is set. Set
        // bits let the nested scene show and cleared bits hide it.
        mask.fill(Qt::color0);
        {
            // The inner block ends the painter before the mask is passed on, since a bitmap should
            // not be copied or used while it is being painted.
            QPainter painter(&mask);
            painter.fillRect(0, 0, 50, 100, Qt::color1);
        }
        QCOMPARE(p->SetSubSceneMask(0, mask), 1);
        const QImage image = p->GetMonImage();
        QCOMPARE(QColor(image.pixel(125, 100)).red(), 255);
        QCOMPARE(QColor(image.pixel(125, 100)).green() < 100, true);
        // Column 75 lies in the cleared half of the mask, so the white page shows instead of the
        // red that was there before.
        QCOMPARE(image.pixel(175, 100), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 255));
        Release(p);
    }

    // With load flag 1 a bitmap layer reads its photo at its displayed size.
    void loadFlagReducesImages()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QImage photo(1200, 800, QImage::Format_RGB32);
        photo.fill(Qt::gray);
        QVERIFY(photo.save(Path("big.png")));
        // The photo of 1200 x 800 is shown at 600 x 400, so its full size and its displayed size
        // can be told apart after loading.
        QCOMPARE(p->ReadImageFile(nullptr, Path("big.png"), 600, 400, 600, 400, 0, 0, 0, 8, QString(), 0), 1);
        // Because the pixels are not in the scene file, each load reads big.png again and can
        // choose the size at which it does so.
        QCOMPARE(p->SaveFile(Path("big.kvs"), false, 0, false, false, 0), 1); // the photo by its path
        CKvMonScene5* q = NewScene(0, 0);
        // Looks up the layer and its document on each call, because every load brings in new ones.
        // The result is the longer side in pixels, or -1 without a document or image.
        auto readSide = [q]() {
            void* pDoc = nullptr;
            if (q->GetLayerDoc(q->GetLayer(1), &pDoc) != 1 || !pDoc)
                return -1;
            QImage* pImage = static_cast<CKvBmpDoc5*>(pDoc)->GetOriginalImage();
            return pImage ? qMax(pImage->width(), pImage->height()) : -1;
        };
        QCOMPARE(q->LoadFile(Path("big.kvs"), 1), 1);
        QCOMPARE(readSide(), 600);
        QCOMPARE(q->LoadFile(Path("big.kvs"), 0), 1);
        QCOMPARE(readSide(), 1200);
        // The second argument takes the place of the displayed size as the limit, so the longer
        // side comes down from 1200 to 300.
        QCOMPARE(q->FastLoadFile(Path("big.kvs"), 300), 1);
        QCOMPARE(readSide(), 300);
        Release(p);
        Release(q);
    }

    // A kiosk scene file names its photos relative to the order folder; a
    // name that climbs out of it is refused, in nested scenes too.
    void storedPhotoNamesStayInTheOrderFolder()
    {
        QDir(m_dir.path()).mkpath("kiosk/order");
        const QString strOrder = Path("kiosk/order");
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::darkRed);
        QVERIFY(photo.save(strOrder + "/a.png"));
        // This photo really exists one level above the order folder. The later load of
        // ../secret.png therefore fails because the name is refused, not because the file is
        // missing.
        QVERIFY(photo.save(Path("kiosk/secret.png")));

        // Writes a page whose only photo sits in a nested scene and is stored under the given
        // name. The pixels come from a.png first and the path is replaced afterwards, so saving
        // succeeds with either name and the load has to judge it.
        auto page = [&](const QString& strStored) {
            CKvMonScene5* p = NewScene(400, 300);
            CKvMonScene5* pSub = NewScene(200, 200);
            CKvBmpDoc5* pDoc = Create<CKvBmpDoc5>("CKvBmpDoc5");
            pDoc->ReadBmapFromImgFile(strOrder + "/a.png", 0, 0);
            pDoc->SetImagePath(strStored);
            AddDoc(pSub, pDoc, 100, 100, 40, 30, 0, 7);
            p->AddSubScene(0, 0, 200, 200, pSub, 8, false);
            Release(pSub);
            const int iRet = p->SaveFile(Path("kiosk/page.kvs"), false, 0, false, false, 0);
            Release(p);
            return iRet;
        };
        QCOMPARE(page("a.png"), 1);
        CKvMonScene5* q = NewScene(0, 0);
        QCOMPARE(q->SetFileRelativeFolder(strOrder), 1);
        QCOMPARE(q->LoadFile(Path("kiosk/page.kvs"), 0), 1);
        CKvMonScene5* pNested = nullptr;
        QCOMPARE(q->GetSubScene(0, &pNested), 1);
        QVERIFY(pNested && pNested->GetLayer(1));

        // Overwrites page.kvs, which is possible here because q has already loaded the earlier
        // version.
        QCOMPARE(page("../secret.png"), 1);
        CKvMonScene5* r = NewScene(0, 0);
        QCOMPARE(r->SetFileRelativeFolder(strOrder), 1);
        QVERIFY(r->LoadFile(Path("kiosk/page.kvs"), 0) != 1);
        // The pointer still refers to the nested scene of q, so it is cleared in case GetSubScene
        // leaves it untouched.
        pNested = nullptr;
        r->GetSubScene(0, &pNested);
        // Either outcome is accepted, no nested scene or one without the layer, as long as the
        // refused photo has not come in.
        QVERIFY(!pNested || !pNested->GetLayer(1));
        Release(q);
        Release(r);
    }

    // Names stored in scene files stay inside the relative folder.
    void relativeNames()
    {
        QDir(m_dir.path()).mkpath("orders/17");
        const QString strOrders = Path("orders/17");
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(p->SetFileRelativeFolder(strOrders), 1);
        // A plain name is taken relative to the folder set above, so the file lands in orders/17.
        // The next loads reach the same file with a leading dot and slash or a leading backslash.
        QCOMPARE(p->SaveFile("page.kvs", false, 0, false, false, 0), 1);
        QVERIFY(QFile::exists(strOrders + "/page.kvs"));
        QCOMPARE(p->LoadFile("./page.kvs", 0), 1);
        QCOMPARE(p->LoadFile("\\page.kvs", 0), 1);
        QCOMPARE(p->SaveFile(Path("outside.kvs"), false, 0, false, false, 0), 1); // native absolute
        // Two levels up from orders/17 is the temporary folder, where outside.kvs has just been
        // written. The file is there, so -1 means that the climbing name was refused.
        QCOMPARE(p->LoadFile("../../outside.kvs", 0), -1);
        QCOMPARE(p->SaveFile("../escape.kvs", false, 0, false, false, 0), -1);
        // The folder orders exists, so the save could have created the file there. The check shows
        // that it was refused before anything was written.
        QVERIFY(!QFile::exists(Path("orders/escape.kvs")));
        Release(p);
    }
};

// Creates the application object before the tests run, which the pixmaps and bitmaps used here
// need.
QTEST_MAIN(TestSceneIO)
#include "tst_scene_io.moc"
